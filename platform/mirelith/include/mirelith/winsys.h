#pragma once
// The system headers the core's Win32 interfaces use. Sockets' header comes
// first unless the caller already has the older one.
#if !defined(_WINSOCKAPI_)
#include <winsock2.h>
#endif
#include <windows.h>
