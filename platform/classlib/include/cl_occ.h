#pragma once
// Hosting ActiveX controls in windows and dialogs.
//
// A dialog template may name a control by its class id ("{...}" as the
// control's class). While a control-container manager is enabled
// (AfxEnableControlContainer), such a dialog is created without those items
// and the manager then creates each control in place, with a control site of
// its own (COleControlSite, made by COccManager::CreateSite), before
// OnInitDialog runs. The site answers the control's client-site and in-place
// questions, and connects to the control's default event interface: each
// event is looked up in the dialog's event-sink map (ON_EVENT) and the
// handler is called with the event's arguments. A window's controls live in
// its COleControlContainer, destroyed with the window.
//
// Interface maps (BEGIN_INTERFACE_MAP, INTERFACE_PART, BEGIN_INTERFACE_PART,
// METHOD_PROLOGUE) let a CCmdTarget-derived class answer COM interfaces
// through nested objects that share the object's reference count.
#ifndef RC_INVOKED // resource scripts see none of this
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <vector>
#include "cl_wnd.h"

class COleControlContainer;
class COleControlSite;

// One OLE control item taken out of a dialog template.
struct AFX_OCC_ITEM {
    CLSID clsid;
    UINT nID;
    DWORD dwStyle;
    DWORD dwExStyle;
    RECT rcDialogUnits;
    CString strName;
};

// What PreCreateDialog took out of a template, for CreateDlgControls.
struct AFX_OCC_DIALOG_INFO {
    std::vector<BYTE> newTemplate;  // the template without the OLE items
    std::vector<AFX_OCC_ITEM> items;
};

// Splits a dialog template (DIALOG or DIALOGEX form) into one without its
// OLE control items and the list of those items. FALSE when the template has
// none (info is left empty) or cannot be read.
CLASSLIB_API BOOL AfxSplitDialogTemplate(LPCDLGTEMPLATE tmpl, AFX_OCC_DIALOG_INFO* info);

class CLASSLIB_API COccManager {
public:
    COccManager() = default;
    virtual ~COccManager();
    COccManager(const COccManager&) = delete;
    COccManager& operator=(const COccManager&) = delete;

    // A new site for a control of the container; the container owns it.
    virtual COleControlSite* CreateSite(COleControlContainer* pCtrlCont);
    virtual COleControlContainer* CreateContainer(CWnd* pWnd);
    // The template the dialog is created from: tmpl itself when it holds no
    // OLE control, else info's copy without them.
    virtual LPCDLGTEMPLATE PreCreateDialog(AFX_OCC_DIALOG_INFO* info, LPCDLGTEMPLATE tmpl);
    // Creates the items of info in the dialog (rectangles in its dialog units).
    // FALSE when a control could not be made (the others are kept).
    virtual BOOL CreateDlgControls(CWnd* pWndParent, AFX_OCC_DIALOG_INFO* info);
};

// Installs the manager used for dialogs and CWnd::CreateControl; null
// installs the library's default one. The caller keeps ownership of its own.
CLASSLIB_API void AfxEnableControlContainer(COccManager* pManager = nullptr);
// The installed manager, or null before the first AfxEnableControlContainer.
CLASSLIB_API COccManager* AfxGetOccManager();

// ---- interface maps ----
struct AFX_INTERFACEMAP_ENTRY {
    const IID* piid;   // null ends the map
    size_t nOffset;    // of the nested interface object in the class
};

struct AFX_INTERFACEMAP {
    const AFX_INTERFACEMAP* (*pfnGetBaseMap)();
    const AFX_INTERFACEMAP_ENTRY* pEntry;
};

#define DECLARE_INTERFACE_MAP()                                                                    \
public:                                                                                            \
    static const AFX_INTERFACEMAP* GetThisInterfaceMap();                                          \
    const AFX_INTERFACEMAP* GetInterfaceMap() const override;

#define BEGIN_INTERFACE_MAP(theClass, theBase)                                                     \
    const AFX_INTERFACEMAP* theClass::GetInterfaceMap() const { return GetThisInterfaceMap(); }    \
    const AFX_INTERFACEMAP* theClass::GetThisInterfaceMap()                                        \
    {                                                                                              \
        typedef theClass ThisClass;                                                                \
        typedef theBase TheBaseClass;                                                              \
        _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")    \
        static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[] = {

#define INTERFACE_PART(theClass, iid, localClass) {&(iid), offsetof(theClass, m_x##localClass)},

#define END_INTERFACE_MAP()                                                                        \
    {nullptr, 0}                                                                                   \
    }                                                                                              \
    ;                                                                                              \
    _Pragma("GCC diagnostic pop")                                                                  \
    static const AFX_INTERFACEMAP interfaceMap = {&TheBaseClass::GetThisInterfaceMap,              \
                                                  &_interfaceEntries[0]};                          \
    return &interfaceMap;                                                                          \
    }

// A nested interface object; its IUnknown members go to the outer object's
// External* members (METHOD_PROLOGUE reaches the outer object as pThis).
#define BEGIN_INTERFACE_PART(localClass, baseInterface)                                            \
    class X##localClass : public baseInterface {                                                   \
    public:                                                                                        \
        STDMETHOD_(ULONG, AddRef)() override;                                                      \
        STDMETHOD_(ULONG, Release)() override;                                                     \
        STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override;

#define END_INTERFACE_PART(localClass)                                                             \
    } m_x##localClass;                                                                             \
    friend class X##localClass;

#define METHOD_PROLOGUE(theClass, localClass)                                                      \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")        \
    theClass* pThis = reinterpret_cast<theClass*>(reinterpret_cast<BYTE*>(this) -                  \
                                                  offsetof(theClass, m_x##localClass));            \
    _Pragma("GCC diagnostic pop")(void) pThis;

// The IUnknown members of a nested object, defined through the outer object.
#define IMPLEMENT_INTERFACE_UNKNOWN(theClass, localClass)                                          \
    ULONG STDMETHODCALLTYPE theClass::X##localClass::AddRef()                                      \
    {                                                                                              \
        METHOD_PROLOGUE(theClass, localClass)                                                      \
        return pThis->ExternalAddRef();                                                            \
    }                                                                                              \
    ULONG STDMETHODCALLTYPE theClass::X##localClass::Release()                                     \
    {                                                                                              \
        METHOD_PROLOGUE(theClass, localClass)                                                      \
        return pThis->ExternalRelease();                                                           \
    }                                                                                              \
    HRESULT STDMETHODCALLTYPE theClass::X##localClass::QueryInterface(REFIID iid, LPVOID* ppvObj)  \
    {                                                                                              \
        METHOD_PROLOGUE(theClass, localClass)                                                      \
        return pThis->ExternalQueryInterface(&iid, ppvObj);                                        \
    }

// The container of one window's hosted controls.
class CLASSLIB_API COleControlContainer {
public:
    explicit COleControlContainer(CWnd* pWnd);
    virtual ~COleControlContainer();  // destroys every site and its control
    COleControlContainer(const COleControlContainer&) = delete;
    COleControlContainer& operator=(const COleControlContainer&) = delete;

    // Creates a control through the manager's site; the site, or null.
    COleControlSite* CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle,
                                   const RECT& rect, UINT nID, DWORD dwExStyle = 0);
    COleControlSite* FindItem(UINT nID) const;
    COleControlSite* FindSiteByWindow(HWND hWnd) const;
    // Closes the site's control and deletes the site.
    void DestroySite(COleControlSite* pSite);
    // Routes an event of the control nID to the window's event-sink map; TRUE
    // when a handler ran.
    virtual BOOL OnEvent(UINT nID, DISPID dispid, DISPPARAMS* pParams, HRESULT* phr);
    int GetSiteCount() const { return (int)m_sites.size(); }

    CWnd* m_pWnd;

private:
    std::vector<COleControlSite*> m_sites;
};

// One hosted control: its client site, in-place site and event sink.
class CLASSLIB_API COleControlSite : public CCmdTarget {
public:
    explicit COleControlSite(COleControlContainer* pCtrlCont);
    ~COleControlSite() override;

    // Creates the control, activates it in place under the container's
    // window and connects its events. S_OK, or the failing call's result.
    virtual HRESULT CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle,
                                  const RECT& rect, UINT nID, DWORD dwExStyle = 0);
    // Disconnects, closes and releases the control (its window goes with it).
    virtual void DestroyControl();

    HWND GetWindow() const { return m_hWnd; }
    UINT GetID() const { return m_nID; }
    // The control's IUnknown (not AddRef'ed), null when none.
    IUnknown* GetControlUnknown() const { return m_pObject; }
    void MoveWindow(const RECT& rect);

    ULONG ExternalAddRef();
    ULONG ExternalRelease();
    HRESULT ExternalQueryInterface(const IID* iid, void** ppv);
    // The interface map's object for iid (IUnknown: the first entry), or null.
    void* GetInterface(const IID* iid);

    COleControlContainer* m_pCtrlCont;
    CWnd* m_pWndCtrl;  // the CWnd bound to the control's window, or null
    HWND m_hWnd;
    UINT m_nID;
    CLSID m_clsid;
    IOleObject* m_pObject;
    IOleInPlaceObject* m_pInPlaceObject;
    IID m_iidEvents;
    DWORD m_dwEventSink;
    IConnectionPoint* m_pEventPoint;
    CRect m_rect;
    LONG m_dwRef;

    virtual const AFX_INTERFACEMAP* GetInterfaceMap() const;
    static const AFX_INTERFACEMAP* GetThisInterfaceMap();

protected:
    BEGIN_INTERFACE_PART(OleClientSite, IOleClientSite)
        STDMETHOD(SaveObject)() override;
        STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker**) override;
        STDMETHOD(GetContainer)(IOleContainer**) override;
        STDMETHOD(ShowObject)() override;
        STDMETHOD(OnShowWindow)(BOOL) override;
        STDMETHOD(RequestNewObjectLayout)() override;
    END_INTERFACE_PART(OleClientSite)

    BEGIN_INTERFACE_PART(OleIPSite, IOleInPlaceSite)
        STDMETHOD(GetWindow)(HWND*) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL) override;
        STDMETHOD(CanInPlaceActivate)() override;
        STDMETHOD(OnInPlaceActivate)() override;
        STDMETHOD(OnUIActivate)() override;
        STDMETHOD(GetWindowContext)(IOleInPlaceFrame**, IOleInPlaceUIWindow**, LPRECT, LPRECT,
                                    LPOLEINPLACEFRAMEINFO) override;
        STDMETHOD(Scroll)(SIZE) override;
        STDMETHOD(OnUIDeactivate)(BOOL) override;
        STDMETHOD(OnInPlaceDeactivate)() override;
        STDMETHOD(DiscardUndoState)() override;
        STDMETHOD(DeactivateAndUndo)() override;
        STDMETHOD(OnPosRectChange)(LPCRECT) override;
    END_INTERFACE_PART(OleIPSite)

    // The control's events; not in the interface map (the control is given
    // this object through Advise).
    BEGIN_INTERFACE_PART(EventSink, IDispatch)
        STDMETHOD(GetTypeInfoCount)(UINT*) override;
        STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override;
        STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
        STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    END_INTERFACE_PART(EventSink)

    void ConnectEvents();
};

// Calls an event-sink entry's handler on target with the event's arguments
// (DISPPARAMS order: last argument first). DISP_E_BADPARAMCOUNT when the
// count differs from the handler's, DISP_E_TYPEMISMATCH when an argument
// cannot be converted; out-parameters are written back.
CLASSLIB_API HRESULT AfxInvokeEventHandler(CCmdTarget* target, const AFX_EVENTSINKMAP_ENTRY* entry,
                                           DISPPARAMS* params);
#endif // RC_INVOKED
