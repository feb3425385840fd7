/*
 * Joins the browser view to the skin's settings, which are kept in an IBrowserElem the control
 * makes for itself. The constructor creates the view, puts that element in place and runs a forced
 * Update; later Updates compare a new element with the stored one and call the setters for what
 * differs. Text without a target takes two steps: PutText asks the program to load what the text
 * refers to, and PutTextCallback then has the page written and opens it.
 */
#include "controls/browser/IBrowserCtrl.h"

#include "mirelith/orvanelib.h"
#include "views/browser/VHTMLRules.h"

#include <cstring>

namespace {

// A page text waiting for the program's resources.
struct PageRequest {
    CString text;
    CString second;
    int autoFormat;
};

// A null text equals an empty one here, and strcmp is kept from getting a null pointer.
bool SameText(const IString& a, const IString& b)
{
    const char* x = a.Get() ? a.Get() : "";
    const char* y = b.Get() ? b.Get() : "";
    return strcmp(x, y) == 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CIBrowserCtrl, CVHTMLCtrl)
END_MESSAGE_MAP()

CIBrowserCtrl::CIBrowserCtrl(int, CWnd* parent, IBrowserElem* elem) : CVHTMLCtrl(nullptr)
{
    // 1.
    SetShowStatus(0);
    SetShowTitle(0);
    CVHTMLCtrl::Create(parent);
    if (m_hWnd)
        ModifyStyle(0, WS_CLIPSIBLINGS);
    // 2.
    IBrowserElem* own = new IBrowserElem();
    own->type = CTRL_TYPE_BROWSER;
    own->size = ISize(200, 200);
    SetWnd(this);
    SetWindowElem(own);
    // 3.
    Update(elem, 1);
}

// The address must be the same one PutText gives as the call-back's owner. This class has several
// bases, and a pointer to another of them can have a different value.
CIBrowserCtrl::~CIBrowserCtrl() { ClassyCallback::DeletingObject(this); }

IBrowserElem* CIBrowserCtrl::BrowserElem() { return dynamic_cast<IBrowserElem*>(GetWindowElem()); }

void CIBrowserCtrl::Update(IElem* elem, int force)
{
    if (!elem)
        return;
    CIWindowCtrl::Update(elem, force);
    // An element of another type still gets the shared window settings applied above, but none of
    // the browser's own.
    IBrowserElem* n = dynamic_cast<IBrowserElem*>(elem);
    IBrowserElem* o = BrowserElem();
    if (!n || !o)
        return;
    // With force the setters run even for equal values, so that a new view takes on the settings
    // its element already happens to hold.
    if (force || n->showHistory != o->showHistory)
        SetShowHistory(n->showHistory);
    if (force || n->showUrl != o->showUrl)
        SetShowUrl(n->showUrl);
    if (force || n->autoFormat != o->autoFormat)
        SetAutoFormat(n->autoFormat);
    if (force || n->useTitle != o->useTitle)
        SetUseTitle(n->useTitle);
    if (force || !SameText(n->onShow, o->onShow))
        SetOnShow(CString(n->onShow.Get()));
    if (force || !SameText(n->onHide, o->onHide))
        SetOnHide(CString(n->onHide.Get()));
}

void CIBrowserCtrl::GetShowHistory(int& out) { out = BrowserElem() ? BrowserElem()->showHistory : 0; }
void CIBrowserCtrl::GetShowUrl(int& out) { out = BrowserElem() ? BrowserElem()->showUrl : 0; }
void CIBrowserCtrl::GetUseTitle(int& out) { out = BrowserElem() ? BrowserElem()->useTitle : 0; }
// Without an element auto-format reads as on, while the other flags read as off.
void CIBrowserCtrl::GetAutoFormat(int& out) { out = BrowserElem() ? BrowserElem()->autoFormat : 1; }
void CIBrowserCtrl::GetOnShow(CString& out)
{
    out = BrowserElem() && BrowserElem()->onShow.Get() ? BrowserElem()->onShow.Get() : "";
}
void CIBrowserCtrl::GetOnHide(CString& out)
{
    out = BrowserElem() && BrowserElem()->onHide.Get() ? BrowserElem()->onHide.Get() : "";
}

void CIBrowserCtrl::SetShowHistory(int on)
{
    if (IBrowserElem* e = BrowserElem())
        e->showHistory = (uint8_t)(on ? 1 : 0);
    SetShowArrows(on);
}

void CIBrowserCtrl::SetShowUrl(int on)
{
    if (IBrowserElem* e = BrowserElem())
        e->showUrl = (uint8_t)(on ? 1 : 0);
    SetShowURL(on);
}

void CIBrowserCtrl::SetUseTitle(int on)
{
    if (IBrowserElem* e = BrowserElem())
        e->useTitle = (uint8_t)(on ? 1 : 0);
    m_showTitle = on;  // without a re-layout
}

void CIBrowserCtrl::SetAutoFormat(int on)
{
    if (IBrowserElem* e = BrowserElem())
        e->autoFormat = (uint8_t)(on ? 1 : 0);
}

void CIBrowserCtrl::SetOnShow(CString command)
{
    if (IBrowserElem* e = BrowserElem())
        e->onShow = IString(command);
}

void CIBrowserCtrl::SetOnHide(CString command)
{
    if (IBrowserElem* e = BrowserElem())
        e->onHide = IString(command);
}

void CIBrowserCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    unsigned long now = 0;
    int def = 0;
    // The colour is read back after the base has stored it, so the view follows the element rather
    // than the arguments. A default colour becomes the system's button face.
    GetBgCol(now, def);
    COLORREF c = def ? ::GetSysColor(COLOR_BTNFACE) : (COLORREF)now;
    SetBackgroundColor(c);
    // The tool buttons paint their own background in three states; one left out would show the old
    // colour in that state.
    for (CImageButton* b : {&m_back, &m_forward, &m_go, &m_stop}) {
        b->SetColor(IMGBTN_COLOR_BK_IN, c);
        b->SetColor(IMGBTN_COLOR_BK_OUT, c);
        b->SetColor(IMGBTN_COLOR_BK_FOCUS, c);
    }
    if (m_hWnd)
        Invalidate();
}

void CIBrowserCtrl::SetBorder(int border)
{
    if (IWindowElem* e = GetWindowElem())
        e->border.value = border;
    // Only the value 2 turns the view's border on. With 1 the element keeps the 1, but the view
    // gets 0.
    SetShowBorder(border == 2 ? 1 : 0);
    ForceRedraw();
}

int CIBrowserCtrl::PutText(CString text, const char* where)
{
    // With a target the text never becomes a page: if no call can be built from the name, the text
    // is dropped and the result is still 1.
    if (where && *where) {
        CString call;
        // The function name comes from the world: only a plain identifier is called.
        if (vhtml::BuildScriptCall(where, text, call))
            InvokeScript(call);
        return 1;
    }
    ClientEvents* events = GetClientEventHandler();
    if (!events)
        return 1;
    // The text and the auto-format flag are copied now, so a SetAutoFormat made while the
    // resources load does not change a page already asked for. PutTextCallback deletes the
    // request.
    PageRequest* request = new PageRequest;
    request->text = text;
    int autoFormat = 1;
    GetAutoFormat(autoFormat);
    request->autoFormat = autoFormat;
    events->LoadPageResources(new ClassyCallback(PutTextCallback, this, request));
    return 1;
}

void CIBrowserCtrl::PutTextCallback(ClassyCallback* callback)
{
    if (!callback)
        return;
    CIBrowserCtrl* self = static_cast<CIBrowserCtrl*>(callback->owner);
    PageRequest* request = static_cast<PageRequest*>(callback->data);
    // This function deletes the request below, so the call-back must not keep a pointer to it.
    callback->data = nullptr;
    // The handler is asked for again because it may have changed or gone since PutText; without
    // one, or without a page name, nothing is opened and the request is just deleted.
    if (self && request)
        if (ClientEvents* events = self->GetClientEventHandler())
            if (const char* name = events->MakeBrowserPage(request->text, nullptr, request->autoFormat))
                self->Navigate(name, nullptr, 0, 1);
    delete request;
}

int CIBrowserCtrl::PutFile(CString name, const char*)
{
    Navigate(name, nullptr, 0, 1);
    return 1;
}

void CIBrowserCtrl::ChangeTitle(const char* title)
{
    IBrowserElem* e = BrowserElem();
    ClientEvents* events = GetClientEventHandler();
    if (e && e->useTitle && events)
        events->TitleChanged(this, title);
}
