#include "paneloft/api.h"

extern "C" __declspec(dllimport) const char* ClasslibVersion();
extern "C" __declspec(dllimport) const char* MirelithVersion();

extern "C" PANELOFT_API const char* PaneloftVersion()
{
    // Touch both dependencies so the import table really names them.
    return ClasslibVersion() && MirelithVersion() ? "paneloft 0.1" : "paneloft";
}
