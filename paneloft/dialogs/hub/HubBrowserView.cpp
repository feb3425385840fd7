/*
 * Hosts the window library's HTML control inside a splash and passes its events back. The
 * control's callbacks are plain functions that are given only the control, so they find their
 * splash through its parent window. Callbacks and display settings are put in place before the
 * control is shown or asked to navigate. Until CreateIn succeeds m_view is null, and the methods
 * that use it then do nothing or give null.
 */
#include "dialogs/hub/HubBrowserView.h"

#include "views/browser/VHTMLCtrl.h"

namespace {

CHubSplash* SplashOf(CWnd* view)
{
    CWnd* parent = view ? view->GetParent() : nullptr;
    return parent ? dynamic_cast<CHubSplash*>(parent) : nullptr;
}

int OnLink(CWnd* view, const char* url)
{
    CHubSplash* splash = SplashOf(view);
    // 1 means handled, so a control without a splash parent follows no link.
    return splash ? splash->OnLink(url, 0) : 1;
}

// No status text is shown anywhere.
int OnStatus(CWnd*, const char*) { return 1; }

int OnComplete(CWnd* view, const char*)
{
    if (CHubSplash* splash = SplashOf(view))
        splash->OnComplete();
    return 0;
}

} // namespace

HubBrowserView::HubBrowserView() : m_view(nullptr) {}

HubBrowserView::~HubBrowserView()
{
    // The handle test skips a control whose window is already gone.
    if (m_view && m_view->m_hWnd)
        m_view->DestroyWindow();
    delete m_view;
}

bool HubBrowserView::CreateIn(CHubSplash* splash, const RECT& rect)
{
    m_view = new CVHTMLCtrl();
    if (!m_view->Create(splash)) {
        delete m_view;
        m_view = nullptr;
        return false;
    }
    m_view->SetLinkCallback(::OnLink);
    m_view->SetStatusCallback(OnStatus);
    m_view->SetCompleteCallback(::OnComplete);
    m_view->HandleOrvaneUrls(1);
    m_view->SetShowTitle(1);
    m_view->SetShowStatus(0);
    m_view->SetShowURL(0);
    m_view->SetShowArrows(0);
    m_view->SetShowBorder(0);
    m_view->ShowSizeGrip(FALSE);
    m_view->MoveWindow(&rect);
    m_view->ShowWindow(SW_SHOW);
    return true;
}

HWND HubBrowserView::GetHwnd() { return m_view ? m_view->m_hWnd : nullptr; }

void HubBrowserView::Navigate(const char* url)
{
    if (m_view)
        m_view->Navigate(url, nullptr, 1, 1);
}

void HubBrowserView::InvokeScript(const char* script)
{
    if (m_view)
        m_view->InvokeScript(script);
}

HubPageView* HubBrowserView::Make(CHubSplash*) { return new HubBrowserView(); }
