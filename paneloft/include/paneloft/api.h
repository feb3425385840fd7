#pragma once
// Export/import marker. Outside Windows (native parser and fuzz builds) it is empty.
#if defined(_WIN32)
#ifdef PANELOFT_BUILD
#define PANELOFT_API __declspec(dllexport)
#else
#define PANELOFT_API __declspec(dllimport)
#endif
#else
#define PANELOFT_API
#endif
