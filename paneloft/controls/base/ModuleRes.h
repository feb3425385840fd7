#pragma once
// The window library's own module, for its resources.
#include <windows.h>

// The instance handle of paneloft.dll.
HINSTANCE PaneloftInstance();

// Switches the class library's resource handle to paneloft's resources for its
// lifetime; afterwards the handle is the program's own instance.
class PaneloftResources {
public:
    PaneloftResources();
    ~PaneloftResources();
    PaneloftResources(const PaneloftResources&) = delete;
    PaneloftResources& operator=(const PaneloftResources&) = delete;
};
