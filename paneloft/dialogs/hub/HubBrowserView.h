#pragma once
// The hub splash's page view on the window library's browser view: no status
// line, address bar, arrows or border; the page title becomes the splash's
// caption; every "orvane:" link and every link the view offers goes to the
// splash, and loaded pages are reported to it. The view shows no status text,
// so no link of the page (a "pager://login" one with its password) reaches a
// status line.
#include "dialogs/hub/HubSplash.h"

class CVHTMLCtrl;

class HubBrowserView : public HubPageView {
public:
    HubBrowserView();
    ~HubBrowserView() override;

    bool CreateIn(CHubSplash* splash, const RECT& rect) override;
    HWND GetHwnd() override;
    void Navigate(const char* url) override;
    void InvokeScript(const char* script) override;

    CVHTMLCtrl* GetView() const { return m_view; }
    // The page view every splash gets unless a test sets its own.
    static HubPageView* Make(CHubSplash* splash);

private:
    CVHTMLCtrl* m_view;
};
