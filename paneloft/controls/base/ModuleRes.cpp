/*
 * Finds the module that holds this code from the address of one of its own functions, and points
 * the class library's resource look-ups there while a scoped object lives.
 */
#include "controls/base/ModuleRes.h"

#include "classlib.h"

HINSTANCE PaneloftInstance()
{
    static HINSTANCE self = nullptr;
    if (!self) {
        HMODULE m = nullptr;
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCSTR>(&PaneloftInstance), &m);
        self = m;
    }
    return self;
}

PaneloftResources::PaneloftResources() { AfxSetResourceHandle(PaneloftInstance()); }

PaneloftResources::~PaneloftResources() { AfxSetResourceHandle(AfxGetInstanceHandle()); }
