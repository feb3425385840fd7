#pragma once
// The browser control's objects: the control (automation, in-place
// embedding, events), the page window, and the document with its body and
// script objects.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <mshtmhst.h>
#include <docobj.h>

#include <memory>
#include <string>
#include <vector>

#include "com_stubs.h"
#include "page/html_page.h"
#include "page/page_text.h"

class BrowserControl;
class PageView;

// CLSID of the control and the event interface it fires.
extern const CLSID kBrowserClsid;
extern const IID kBrowserEventsIid;

// ANSI <-> wide text (the ANSI code page).
std::string Narrow(const wchar_t* text, int length = -1);
std::wstring Widen(const std::string& text);
BSTR NewBstr(const std::string& text);

// The page's body: IHTMLElement and IHTMLBodyElement on one object.
class PageBody : public IHTMLElement, public IHTMLBodyElement {
public:
    explicit PageBody(BrowserControl* control) : m_control(control) {}
    // IUnknown / IDispatch (shared by both interfaces)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { if (n) *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_tagName(BSTR* p) override;
    HRESULT STDMETHODCALLTYPE get_innerText(BSTR* p) override;
    HRESULT STDMETHODCALLTYPE put_scroll(BSTR v) override;
    HRESULT STDMETHODCALLTYPE get_scroll(BSTR* p) override;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
    STUBS_IHTMLElement
    STUBS_IHTMLBodyElement
#pragma GCC diagnostic pop
    void Detach() { m_control = nullptr; }

private:
    virtual ~PageBody() = default;
    LONG m_ref = 1;
    BrowserControl* m_control;
};

// The script object: "eval" is the one name; its calls are recorded, not run.
class PageScript : public IDispatch {
public:
    explicit PageScript(BrowserControl* control) : m_control(control) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { if (n) *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;
    void Detach() { m_control = nullptr; }

private:
    virtual ~PageScript() = default;
    LONG m_ref = 1;
    BrowserControl* m_control;
};

// The document of the page shown; its command target runs the edit commands.
class PageDocument : public IHTMLDocument2, public IOleCommandTarget {
public:
    explicit PageDocument(BrowserControl* control);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { if (n) *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // IHTMLDocument2
    HRESULT STDMETHODCALLTYPE get_Script(IDispatch** p) override;
    HRESULT STDMETHODCALLTYPE get_body(IHTMLElement** p) override;
    HRESULT STDMETHODCALLTYPE get_title(BSTR* p) override;
    HRESULT STDMETHODCALLTYPE put_title(BSTR v) override;
    HRESULT STDMETHODCALLTYPE get_URL(BSTR* p) override;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
    STUBS_IHTMLDocument2
#pragma GCC diagnostic pop
    // IOleCommandTarget
    HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* group, ULONG count, OLECMD* cmds, OLECMDTEXT* text) override;
    HRESULT STDMETHODCALLTYPE Exec(const GUID* group, DWORD id, DWORD options, VARIANT* in, VARIANT* out) override;
    void Detach();

private:
    virtual ~PageDocument();
    LONG m_ref = 1;
    BrowserControl* m_control;
    PageBody* m_body;
    PageScript* m_script;
};

// One entry of the back and forward list.
struct HistoryEntry {
    std::string url;
    std::string post;
};

class BrowserControl : public IWebBrowser2,
                       public IOleObject,
                       public IOleInPlaceObject,
                       public IConnectionPointContainer,
                       public IConnectionPoint,
                       public IProvideClassInfo2 {
public:
    BrowserControl();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch (the members are reached through the interface only)
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { if (n) *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // IWebBrowser2 (the members used; the rest answer E_NOTIMPL)
    HRESULT STDMETHODCALLTYPE GoBack() override;
    HRESULT STDMETHODCALLTYPE GoForward() override;
    HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* post, VARIANT* headers) override;
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* url, VARIANT* flags, VARIANT* frame, VARIANT* post,
                                        VARIANT* headers) override;
    HRESULT STDMETHODCALLTYPE Refresh() override;
    HRESULT STDMETHODCALLTYPE Refresh2(VARIANT*) override { return Refresh(); }
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch** p) override;
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* p) override;
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL v) override;
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* p) override;
    HRESULT STDMETHODCALLTYPE get_LocationName(BSTR* p) override;
    HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* p) override;
    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* p) override;
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE* p) override;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
    STUBS_IWebBrowser2
#pragma GCC diagnostic pop

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD) override;
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override;
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
    // IOleObject::Unadvise and IConnectionPoint::Unadvise share a signature:
    // one body, for the event connections.
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;

    // IOleWindow / IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT clip) override;
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** cp) override;
    // IConnectionPoint
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** c) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
    // IProvideClassInfo2
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    // ---- used by the page window and the document ----
    // A link followed or a form submitted in the page: offered to the
    // owner through BeforeNavigate2 like any navigation.
    void FollowLink(const std::string& href);
    void SubmitForm(const browserpage::Page& page, int form, int pressedField,
                    const std::vector<std::string>& values);
    void ShowStatus(const std::string& text);
    // The host's context menu at a screen point; TRUE when the host showed one.
    bool ShowHostMenu(POINT screen);
    void RecordScript(const std::string& text);
    PageView* View() { return m_view.get(); }
    const std::string& CurrentUrl() const { return m_url; }
    const std::string& Title() const { return m_title; }
    std::string BodyScroll() const { return m_bodyScroll; }
    void SetBodyScroll(const std::string& value);
    PageDocument* Document() { return m_document; }
    const std::vector<std::string>& ScriptCalls() const { return m_scriptCalls; }
    HWND Frame() const { return m_frame; }
    void OnLoadMessage(WPARAM seq);

private:
    virtual ~BrowserControl();
    struct Sink {
        DWORD cookie;
        IDispatch* sink;
    };
    void Fire(DISPID id, std::vector<VARIANT>& args);
    void FireNoArgs(DISPID id);
    void FireText(DISPID id, const std::string& text);
    void FireUrl(DISPID id, const std::string& url);
    // BeforeNavigate2 and, unless cancelled, the load. historyIndex >= 0 moves in the history.
    void StartNavigation(const std::string& url, const std::string& post, bool noHistory, int historyIndex);
    void LoadPage(const std::string& url, std::string& html);
    void ApplyHostInfo();
    void Destroy();

    LONG m_ref = 1;
    IOleClientSite* m_site = nullptr;
    HWND m_parent = nullptr;
    HWND m_frame = nullptr;    // the control's window
    HWND m_docView = nullptr;  // its one child, which holds the page window
    std::unique_ptr<PageView> m_view;
    std::vector<Sink> m_sinks;
    DWORD m_nextCookie = 1;
    bool m_closed = false;
    bool m_visible = true;
    // The navigation under way: its sequence number (a newer one or Stop drops it).
    unsigned m_seq = 0;
    bool m_loading = false;
    struct Pending {
        std::string url, post;
        bool noHistory = false;
        int historyIndex = -1;
    } m_pending;
    std::vector<HistoryEntry> m_history;
    int m_historyIndex = -1;
    std::string m_url;
    std::string m_title;
    std::string m_bodyScroll;
    PageDocument* m_document = nullptr;
    std::vector<std::string> m_scriptCalls;
};

// The page window ("Internet Explorer_Server"): lays out and paints the
// page's text, scrolls, and turns clicks on links and form buttons into
// navigations of its control.
class PageView {
public:
    PageView(BrowserControl* control, HWND parent);
    ~PageView();
    HWND Handle() const { return m_hwnd; }
    void SetPage(browserpage::Page page, browserpage::PageText text);
    void SetBorder(bool border);
    // "auto": scroll bar only when needed; "no": none; anything else: always.
    void SetScrollMode(const std::string& mode);
    void SelectAll();
    void Copy();
    void Cut() { Copy(); }
    void Paste();
    std::string Text() const { return m_text.PlainText(); }
    // The page-window rectangle of the first piece of the link whose href
    // (as written) is href; false when none is in the page.
    bool LinkRect(const std::string& href, RECT* out);
    // The field window of field index, or null.
    HWND FieldWindow(int field) const;
    int ScrollPos() const { return m_scrollY; }
    // The address links of the page are resolved against.
    std::string Base() const;

    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK FieldProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

private:
    struct Box {
        int item;
        int x, y, w, h;  // y relative to the page top
        int line;
    };
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Layout();
    void UpdateScroll();
    void ScrollTo(int y);
    void Paint(HDC dc);
    HFONT FontFor(int style);
    int LinkAt(POINT pt) const;
    void Submit(int field);
    void PlaceFields();

    BrowserControl* m_control;
    HWND m_hwnd = nullptr;
    browserpage::Page m_page;
    browserpage::PageText m_text;
    std::vector<Box> m_boxes;
    std::vector<HFONT> m_fonts;
    std::vector<HWND> m_fieldWindows;
    int m_height = 0;
    int m_scrollY = 0;
    std::string m_scrollMode;
    bool m_allSelected = false;
    int m_hoverLink = -1;
    int m_downLink = -1;
    bool m_tracking = false;
};
