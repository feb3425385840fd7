#pragma once
// Resource ids of the client program.

// Dialog templates.
#define IDD_WCLIENT_DIALOG 129   // the main dialog, never shown
#define IDD_OPTIONS 133          // "Options and Messages"
#define IDD_PREFS 147            // "Preferences"
#define IDD_COMMAND 148          // the command dialog ("Enter Command")

// Strings.
#define IDS_SOCKETS_INIT_FAILED 103

// Icons.
#define IDR_MAINFRAME 137        // the application icon
#define IDI_CANCEL_TRANSFER 138  // the options window's cancel button

// Accelerators.
#define IDR_OPTIONS_ACCEL 134    // the options window: Ctrl+C copies

// Controls of the options window.
#define IDC_OPTIONS_MESSAGES 1006
#define IDC_OPTIONS_STATUS 1008
#define IDC_OPTIONS_POPUP 1009

// Panes of the options window's status bar.
#define IDS_OPTIONS_PANE_TEXT 200
#define IDC_OPTIONS_PROGRESS 201
#define IDC_OPTIONS_CANCEL 202

// Check boxes of the preferences.
#define IDC_PREFS_SOUND 1247
#define IDC_PREFS_GUEST 1249
#define IDC_PREFS_HWMODE 1250

// The command dialog.
#define IDC_COMMAND_HELP 1301
#define IDC_COMMAND_TEXT 1302

// Menus.
#define IDR_CLIENT_MENU 135      // the options window's menu; also copied into skin windows' system menus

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
