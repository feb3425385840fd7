#pragma once
// Export/import marker. Outside Windows (native parser and fuzz builds) it is empty.
#if defined(_WIN32)
#ifdef CLASSLIB_BUILD
#define CLASSLIB_API __declspec(dllexport)
#else
#define CLASSLIB_API __declspec(dllimport)
#endif
#else
#define CLASSLIB_API
#endif
