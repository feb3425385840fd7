#include "controls/base/ClientEvents.h"

// The three operations with empty default bodies.
void ClientEvents::FocusChanged(CWnd*, CWnd*) {}
void ClientEvents::SystemMenu(CMenu*) {}
void ClientEvents::SysCommand(UINT, LPARAM) {}
