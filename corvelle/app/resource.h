#pragma once
// Resource ids of the client program.

// Dialog templates.
#define IDD_WCLIENT_DIALOG 129   // the main dialog, never shown
#define IDD_OPTIONS 133          // "Options and Messages"

// Strings.
#define IDS_SOCKETS_INIT_FAILED 103

// Icons.
#define IDR_MAINFRAME 137        // the application icon

// Controls of the options window.
#define IDC_OPTIONS_MESSAGES 1006
#define IDC_OPTIONS_STATUS 1008
#define IDC_OPTIONS_POPUP 1009

// Menus.
#define IDR_CLIENT_MENU 135      // the client's items of every skin window's system menu

// Commands of the client menu.
#define ID_CLIENT_PROFILE 32771
#define ID_CLIENT_SCREENSHOT 32772
#define ID_CLIENT_REBOOT 32773
#define ID_OPTIONS_QUIT 32774
#define ID_CLIENT_HOST 32775
#define ID_CLIENT_RECONNECT 32777
#define ID_CLIENT_PREFERENCES 32778
#define ID_CLIENT_MACROS 32779
#define ID_CLIENT_EDIT_SKIN 32780
#define ID_CLIENT_ABOUT 32781
#define ID_CLIENT_GENERAL 32782
#define ID_CLIENT_COMMAND 32783
#define ID_CLIENT_OPTIONS 17476  // "Options && Messages"
