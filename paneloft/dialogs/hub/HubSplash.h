#pragma once
// The login splash of a packaged game (template 160): a fixed-size window
// with a browser view showing the page generated from the game's hub files
// (LoadPage). "pager:" and "orvane:" links of the local hub page go to the
// client through HubSplashInterface; a few pages of the platform site stay
// inside the splash (HubLocalLink), every other link opens in the user's web
// browser. The client drives the page through its script calls.
#include "classlib.h"
#include "controls/base/DialogSK.h"
#include "dialogs/hub/HubText.h"
#include "paneloft/api.h"

#include <string>

class CHubSplash;

// What the client gives the splash; seven operations in this order.
class PANELOFT_API HubSplashInterface {
public:
    HubSplashInterface() {}
    HubSplashInterface(const HubSplashInterface&) {}
    HubSplashInterface& operator=(const HubSplashInterface&) { return *this; }

    virtual const char* GetLoginKey();
    virtual const char* GetDefaultLoginKey();
    virtual void RefreshLogins();
    virtual void OpenedHubSplash(CHubSplash* splash);
    virtual void ClosedHubSplash(CHubSplash* splash);
    virtual void HubSplashLink(const char* url, CWnd* splash);
    virtual void FirstLogin(int loginFirst);
};

// What the splash needs of its browser view. The view asks the splash before
// it follows a link (CHubSplash::OnLink) and tells it when a page has loaded
// (CHubSplash::OnComplete).
class PANELOFT_API HubPageView {
public:
    virtual ~HubPageView() {}
    // Creates the view's window filling rect of the splash; false on failure.
    virtual bool CreateIn(CHubSplash* splash, const RECT& rect) = 0;
    virtual HWND GetHwnd() = 0;
    virtual void Navigate(const char* url) = 0;
    virtual void InvokeScript(const char* script) = 0;
};

class PANELOFT_API CHubSplash : public CDialogSK {
public:
    enum { IDD = 160 };

    CHubSplash(CWnd* parent, HubSplashInterface* iface, const char* hubPath);
    ~CHubSplash() override;

    HubSplashInterface* GetInterface() const { return m_interface; }
    const char* GetHubPath() const { return m_hubPath.c_str(); }
    void SetLocal(int local) { m_local = local; }
    int IsLocal() const { return m_local; }
    int IsLoaded() const { return m_loaded; }
    HubPageView* GetBrowser() const { return m_browser; }
    const std::string& GetGamesUrl() const { return m_gamesUrl; }
    const HubSettings& GetSettings() const { return m_settings; }

    void SetHubPath(const char* path, int load);
    int LocalLink(const char* url);

    // The browser view's call-backs: a link about to be followed (frame: it
    // comes from a frame inside the page), nonzero when handled here; a page
    // loaded.
    int OnLink(const char* url, int frame);
    void OnComplete();
    void RefreshAccounts();

    // Script calls.
    void FillAccounts(const char* list, const char* selected);
    void SetAccount(const char* name, int remember);
    void OpenLogin(const char* key);
    void OpenFrame(const char* url);
    void CloseFrame();
    void SetMessage(const char* text);
    void Progress(const char* text, unsigned long done, unsigned long total);
    void InvokeScript(const char* script);
    void Navigate(const char* url);

    // The platform site's roots (settings "hub-site" and "hub-secure-site" of
    // set 1), each ending in "/".
    static const char* SiteUrl(int secure);
    static HubSite Site();
    // Makes sure the generated page of the hub is current; its path (one
    // static text, valid until the next call).
    const char* LoadPage(const char* hubPath);

    // What makes the splash's page view: the browser view (HubBrowserView)
    // unless a test sets its own; null restores it. A factory that gives
    // null, or a view that cannot be created, leaves the splash empty.
    typedef HubPageView* (*ViewFactory)(CHubSplash* splash);
    static void SetViewFactory(ViewFactory make);

    std::string m_hubPath;
    std::string m_progressText;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // Whether a "file://" link names the generated page.
    bool IsGeneratedPage(const char* url) const;

    CWnd* m_parent;
    HubSplashInterface* m_interface;
    HubPageView* m_browser;
    int m_local;
    int m_loaded;
    std::string m_account;
    std::string m_gamesUrl;
    std::string m_pagePath;
    HubSettings m_settings;
};

// The hub's files: GetSkinFile(name, hub path), the folder "ORVANE.default"
// for an empty path; an empty name gives the folder.
PANELOFT_API const char* HubSkinFile(const char* name, const char* hubPath);
// The whole file, "" when it cannot be read.
PANELOFT_API std::string ReadWholeFile(const char* path);
// Writes the whole text (a null text deletes the file); failures are silent.
PANELOFT_API void WriteWholeFile(const char* path, const char* text);
