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

// Commands of the client menu.
#define ID_OPTIONS_QUIT 32774
