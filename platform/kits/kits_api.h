#pragma once
// Export marker of the kits. Their code is compiled into paneloft.dll, so it
// is exported while paneloft is built and imported by everything else.
#if defined(_WIN32)
#ifdef PANELOFT_BUILD
#define KITS_API __declspec(dllexport)
#else
#define KITS_API __declspec(dllimport)
#endif
#else
#define KITS_API
#endif
