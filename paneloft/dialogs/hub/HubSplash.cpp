/*
 * Shows a hub's generated page in a browser view and carries messages between that page and the
 * client. The constructor reads the hub's settings and creates the window; OnInitDialog then makes
 * the view, and SetHubPath has the page built when needed and navigates to it. Links come back
 * through OnLink, which decides between the client, the view and the user's web browser, and
 * OnComplete refreshes the page after a load. m_local ties the two directions together: client
 * links and the account, login and message scripts pass only while it is set.
 */
#include "dialogs/hub/HubSplash.h"

#include "controls/base/ModuleRes.h"
#include "dialogs/hub/HubBrowserView.h"
#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "views/link/Link.h"

#include <cstdio>
#include <cstring>

// ---- HubSplashInterface: the defaults do nothing ----

const char* HubSplashInterface::GetLoginKey() { return nullptr; }
const char* HubSplashInterface::GetDefaultLoginKey() { return nullptr; }
void HubSplashInterface::RefreshLogins() {}
void HubSplashInterface::OpenedHubSplash(CHubSplash*) {}
void HubSplashInterface::ClosedHubSplash(CHubSplash*) {}
void HubSplashInterface::HubSplashLink(const char*, CWnd*) {}
void HubSplashInterface::FirstLogin(int) {}

// ---- files ----

const char* HubSkinFile(const char* name, const char* hubPath)
{
    return GetSkinFile(name ? name : "", hubPath && *hubPath ? hubPath : "ORVANE.default");
}

std::string ReadWholeFile(const char* path)
{
    std::string text;
    // Text mode turns CR LF into a single LF on reading, and WriteWholeFile turns LF back into CR
    // LF, so a page built from these files keeps ordinary Windows line ends.
    FILE* f = path && *path ? std::fopen(path, "r") : nullptr;
    if (!f)
        return text;
    char block[1024];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        text.append(block, n);
    std::fclose(f);
    return text;
}

void WriteWholeFile(const char* path, const char* text)
{
    if (!path || !*path)
        return;
    if (!text) {
        ::DeleteFileA(path);
        return;
    }
    FILE* f = std::fopen(path, "w");
    if (!f)
        return;
    std::fwrite(text, 1, std::strlen(text), f);
    std::fclose(f);
}

namespace {

CHubSplash::ViewFactory g_viewFactory = &HubBrowserView::Make;

bool Exists(const std::string& path)
{
    DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Begins(const char* s, const char* prefix) { return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

} // namespace

void CHubSplash::SetViewFactory(ViewFactory make) { g_viewFactory = make ? make : &HubBrowserView::Make; }

// ---- the site ----

const char* CHubSplash::SiteUrl(int secure)
{
    // One buffer for each root, so the plain address stays valid while the secure one is fetched;
    // a further call for the same root overwrites it.
    static std::string plain, safe;
    const char* p = GetConfig(secure ? "hub-secure-site" : "hub-site",
                              secure ? "https://www.orvane.example/" : "http://www.orvane.example/", 1);
    std::string& out = secure ? safe : plain;
    out = p ? p : "";
    // An empty setting stays empty instead of becoming a lone slash, since HubLocalLink tests for
    // an empty secure root.
    if (!out.empty() && out.back() != '/')
        out += '/';
    return out.c_str();
}

HubSite CHubSplash::Site()
{
    HubSite s;
    s.plainRoot = SiteUrl(0);
    s.secureRoot = SiteUrl(1);
    return s;
}

// ---- the page ----

const char* CHubSplash::LoadPage(const char* hubPath)
{
    static std::string out;
    std::string p = SanitizeHubPath(hubPath);
    const char* o = HubSkinFile("hubstub-out.html", p.c_str());
    out = o ? o : "";
    auto file = [&](const char* name) {
        const char* f = HubSkinFile(name, p.c_str());
        return std::string(f ? f : "");
    };
    // The page is rebuilt when it is missing or when one of the five sources has a later time than
    // it. An equal time leaves it as it is, and a source that does not exist has no say.
    bool stale = !Exists(out);
    if (!stale) {
        time_t made = FileModTime(out.c_str());
        for (const char* name : {"hubstub.html", "orvane.js", "jquery.js", "hub.css", "hub.html"}) {
            std::string f = file(name);
            if (Exists(f) && FileModTime(f.c_str()) > made)
                stale = true;
        }
    }
    if (!stale)
        return out.c_str();
    CreatePathTo(out.c_str());
    HubSources src;
    src.stub = ReadWholeFile(file("hubstub.html").c_str());
    src.hasCss = Exists(file("hub.css"));
    if (src.hasCss)
        src.css = ReadWholeFile(file("hub.css").c_str());
    src.hasHtml = Exists(file("hub.html"));
    if (src.hasHtml)
        src.html = ReadWholeFile(file("hub.html").c_str());
    std::string page = BuildHubPage(src, p, Site(), m_gamesUrl);
    WriteWholeFile(out.c_str(), page.c_str());
    return out.c_str();
}

// ---- the window ----

BEGIN_MESSAGE_MAP(CHubSplash, CDialogSK)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CHubSplash::CHubSplash(CWnd* parent, HubSplashInterface* iface, const char* hubPath)
    : m_parent(parent), m_interface(iface), m_browser(nullptr), m_local(0), m_loaded(0)
{
    // All of this comes before Create, since OnInitDialog runs inside that call and already uses
    // m_hubPath.
    m_hubPath = SanitizeHubPath(hubPath);
    m_gamesUrl = GamesPageUrl(Site(), m_hubPath);
    std::string ini = HubSkinFile("hub.ini", m_hubPath.c_str());
    if (Exists(ini))
        ParseHubIni(ReadWholeFile(ini.c_str()), m_settings);
    int width, height;
    auto size = m_settings.find("WindowSize");
    ParseWindowSize(size == m_settings.end() ? nullptr : size->second.c_str(), width, height);

    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // r is first the wanted client area, centred in the work area: 600 by 450 in a work area of
    // 1920 by 1040 from 0,0 starts at 660,295. AdjustWindowRectEx below then grows it by the
    // frame.
    CRect r(0, 0, width, height);
    r.OffsetRect(work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2);
    {
        PaneloftResources resources;
        Create(static_cast<UINT>(IDD), nullptr);
    }
    if (!m_hWnd)
        return;
    // The styles change first because the frame size is worked out from them, and SWP_FRAMECHANGED
    // below makes the window apply them.
    ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, 0);
    ModifyStyleEx(0, WS_EX_APPWINDOW);
    ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
    if (r.left < work.left)
        r.OffsetRect(work.left - r.left, 0);
    if (r.top < work.top)
        r.OffsetRect(0, work.top - r.top);
    if (r.right > work.right && r.Width() > work.right - work.left)
        r.right = work.right;
    if (r.bottom > work.bottom && r.Height() > work.bottom - work.top)
        r.bottom = work.bottom;
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // A window of fixed size has no grip.
    ShowSizeGrip(FALSE);
}

CHubSplash::~CHubSplash()
{
    if (m_interface)
        m_interface->ClosedHubSplash(this);
    if (m_hWnd)
        DestroyWindow();
    delete m_browser;
    m_browser = nullptr;
}

BOOL CHubSplash::OnInitDialog()
{
    CDialogSK::OnInitDialog();
    ShowSizeGrip(FALSE);
    if (m_parent && m_parent->GetSafeHwnd()) {
        HICON icon = (HICON)m_parent->SendMessage(WM_GETICON, ICON_BIG, 0);
        if (icon)
            SetIcon(icon, TRUE);
    }
    // m_browser is set only for a view that has a window, so the other methods need just a null
    // test. It must be set before SetHubPath, whose Navigate would otherwise do nothing.
    HubPageView* view = g_viewFactory ? g_viewFactory(this) : nullptr;
    if (view) {
        RECT client;
        GetClientRect(&client);
        if (view->CreateIn(this, client) && view->GetHwnd()) {
            m_browser = view;
            AddAnchor(view->GetHwnd(), ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
        } else {
            delete view;
        }
    }
    if (!m_browser)
        return TRUE;
    if (m_interface)
        m_interface->OpenedHubSplash(this);
    SetHubPath(m_hubPath.c_str(), 1);
    return TRUE;
}

void CHubSplash::OnClose()
{
    if (m_interface)
        m_interface->ClosedHubSplash(this);
    DestroyWindow();
}

// A modeless dialog has to be destroyed, not ended, so Escape takes the same path as the close
// button.
void CHubSplash::OnCancel() { OnClose(); }

void CHubSplash::SetHubPath(const char* path, int load)
{
    // path may be m_hubPath's own text, as in OnInitDialog: the cleaned copy is complete before
    // the assignment.
    m_hubPath = SanitizeHubPath(path);
    // LoadPage writes m_gamesUrl into the page, so it is brought up to date first.
    m_gamesUrl = GamesPageUrl(Site(), m_hubPath);
    if (!load)
        return;
    m_local = 1;
    const char* page = LoadPage(m_hubPath.c_str());
    m_pagePath = page ? page : "";
    Navigate(page);
}

int CHubSplash::LocalLink(const char* url) { return HubLocalLink(url, Site(), m_gamesUrl); }

bool CHubSplash::IsGeneratedPage(const char* url) const
{
    if (!Begins(url, "file://") || m_pagePath.empty())
        return false;
    std::string path(url + 7);
    while (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return _stricmp(path.c_str(), m_pagePath.c_str()) == 0;
}

// The order of the tests decides. Client links end here even when they are not passed on, so the
// view never tries to follow them. A local link returns 0 and the view follows it; m_local is set
// beforehand, so it already matches the page that is about to load. Everything else goes to the
// web browser.
int CHubSplash::OnLink(const char* url, int frame)
{
    if (!url)
        return 1;
    if (Begins(url, "pager:") || Begins(url, "orvane:")) {
        // Only the local hub page itself speaks to the client: a remote page
        // or a frame inside the page cannot log in, delete keys or join worlds.
        if (m_local && !frame && m_interface)
            m_interface->HubSplashLink(url, this);
        return 1;
    }
    if (LocalLink(url)) {
        if (!frame)
            m_local = IsGeneratedPage(url) ? 1 : 0;
        return 0;
    }
    CLink().BrowseLink(url);
    return 1;
}

void CHubSplash::OnComplete()
{
    // Read before m_loaded is set, so FirstLogin is called at most once for the splash, however
    // many pages it loads later.
    int first = !m_loaded;
    m_loaded = 1;
    RefreshAccounts();
    InvokeScript("settitle()");
    if (first && m_interface)
        m_interface->FirstLogin(GetIniBool(m_settings, "LoginFirst", 0));
}

void CHubSplash::RefreshAccounts()
{
    if (!m_interface)
        return;
    const char* key = m_interface->GetLoginKey();
    // Copied before RefreshLogins, which may change the text that key points to; afterwards key is
    // only tested for null.
    std::string name = key ? key : std::string();
    m_interface->RefreshLogins();
    if (key)
        SetAccount(name.c_str(), 0);
    else
        SetAccount(m_account.empty() ? nullptr : m_account.c_str(), 0);
}

void CHubSplash::FillAccounts(const char* list, const char* selected)
{
    if (!m_browser || !m_local)
        return;
    // A remembered account wins over selected. FillAccountsScript adds the name as it is, so
    // m_account is escaped here and selected must arrive escaped.
    std::string sel = m_account.empty() ? std::string(selected ? selected : "")
                                        : EscapeScriptString(m_account.c_str());
    InvokeScript(FillAccountsScript(list, sel.c_str()).c_str());
}

void CHubSplash::SetAccount(const char* name, int remember)
{
    // Kept even when no script can run now, so that RefreshAccounts can apply the name after a
    // later load.
    if (remember)
        m_account = name ? name : "";
    if (!m_browser || !m_local)
        return;
    InvokeScript(SetAccountScript(remember ? m_account.c_str() : name, remember).c_str());
}

void CHubSplash::OpenLogin(const char* key)
{
    if (m_browser && m_local)
        InvokeScript(OpenLoginScript(key).c_str());
}

void CHubSplash::OpenFrame(const char* url)
{
    if (m_browser)
        InvokeScript(OpenFrameScript(url).c_str());
}

void CHubSplash::CloseFrame()
{
    if (m_browser)
        InvokeScript("closepop()");
}

void CHubSplash::SetMessage(const char* text)
{
    // Login replies and key names are for the local hub page only.
    if (m_browser && m_local)
        InvokeScript(SetMessageScript(text).c_str());
}

void CHubSplash::Progress(const char* text, unsigned long done, unsigned long total)
{
    m_progressText = text ? text : "";
    if (m_browser)
        InvokeScript(ProgressScript(text, done, total).c_str());
}

void CHubSplash::InvokeScript(const char* script)
{
    if (m_browser && script)
        m_browser->InvokeScript(script);
}

void CHubSplash::Navigate(const char* url)
{
    if (m_browser && url)
        m_browser->Navigate(url);
}
