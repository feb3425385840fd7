#pragma once
// Hosting the browser control: the library's start-up of COM and of its
// control-container manager, the control site that answers the browser's
// host questions (no 3-D border, no menus of its own, the library's context
// menu 137, the external object) and the external object page script sees.
#include <windows.h>
#include <ole2.h>
#include <mshtmhst.h>

#include "classlib.h"
#include "cl_occ.h"
#include "paneloft/api.h"

// Starts COM on this thread, installs the library's control-container
// manager and makes the browser control's class available. Runs on the first
// browser view's creation (or when the program calls it first); 1 when the
// container is ready. Idempotent.
PANELOFT_API int VHTMLStartup();
// Undoes VHTMLStartup (the program calls it before it ends, outside the
// loader lock): the default manager returns, the class is revoked, COM ends.
PANELOFT_API void VHTMLShutdown();

// The object page script reaches as the host's external object: one
// property (DISPID 12345) whose value is "Wibble". Counted, never deleted by
// Release: it lives from start-up to shutdown.
class PANELOFT_API CVHTMLExternal : public IDispatch {
public:
    enum { DISPID_PROPERTY = 12345 };
    CVHTMLExternal() = default;
    virtual ~CVHTMLExternal() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;
    LONG RefCount() const { return m_ref; }

private:
    LONG m_ref = 0;
};

// The external object of the library (null before start-up).
PANELOFT_API CVHTMLExternal* VHTMLGetExternal();

class PANELOFT_API CCustomControlSite : public COleControlSite {
public:
    explicit CCustomControlSite(COleControlContainer* container);

    // The browser view a context menu of the control window belongs to: the
    // nearest ancestor of the control's parent that is a view; null when none.
    static HWND FindMenuOwner(HWND controlWindow);

    DECLARE_INTERFACE_MAP()

    BEGIN_INTERFACE_PART(DocHostUIHandler, IDocHostUIHandler)
        STDMETHOD(ShowContextMenu)(DWORD id, POINT* pt, IUnknown* target, IDispatch* object) override;
        STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* info) override;
        STDMETHOD(ShowUI)(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                          IOleInPlaceUIWindow*) override;
        STDMETHOD(HideUI)() override;
        STDMETHOD(UpdateUI)() override;
        STDMETHOD(EnableModeless)(BOOL) override;
        STDMETHOD(OnDocWindowActivate)(BOOL) override;
        STDMETHOD(OnFrameWindowActivate)(BOOL) override;
        STDMETHOD(ResizeBorder)(LPCRECT, IOleInPlaceUIWindow*, BOOL) override;
        STDMETHOD(TranslateAccelerator)(LPMSG, const GUID*, DWORD) override;
        STDMETHOD(GetOptionKeyPath)(LPOLESTR*, DWORD) override;
        STDMETHOD(GetDropTarget)(IDropTarget*, IDropTarget**) override;
        STDMETHOD(GetExternal)(IDispatch** out) override;
        STDMETHOD(TranslateUrl)(DWORD, LPWSTR, LPWSTR*) override;
        STDMETHOD(FilterDataObject)(IDataObject*, IDataObject**) override;
    END_INTERFACE_PART(DocHostUIHandler)
};

class PANELOFT_API CVHTMLOccManager : public COccManager {
public:
    ~CVHTMLOccManager() override = default;
    COleControlSite* CreateSite(COleControlContainer* container) override;
};
