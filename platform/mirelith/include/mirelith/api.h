#pragma once
// Export/import marker. Outside Windows (native parser and fuzz builds) it is empty.
#if defined(_WIN32)
#ifdef MIRELITH_BUILD
#define MIRELITH_API __declspec(dllexport)
#else
#define MIRELITH_API __declspec(dllimport)
#endif
#else
#define MIRELITH_API
#endif
