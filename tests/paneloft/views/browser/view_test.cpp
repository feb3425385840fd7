// The browser view on real windows with the browser control stand-in: pages
// shown, the navigation filter deciding for real, history, titles, status
// texts, script calls, edit commands, the wheel and the host's site.
#include <gtest/gtest.h>

#include <exdisp.h>
#include <mshtml.h>

#include <string>
#include <vector>

#include "browser_probe.h"
#include "classlib.h"
#include "views/browser/BrowserHost.h"
#include "views/browser/VHTMLCtrl.h"

namespace {

struct Record {
    std::vector<std::string> links;
    std::vector<std::string> statuses;
    std::vector<std::string> completes;
    int linkAnswer = 1;
};
Record g_rec;

int LinkCb(CWnd*, const char* url)
{
    g_rec.links.push_back(url ? url : "");
    return g_rec.linkAnswer;
}
int StatusCb(CWnd*, const char* text)
{
    g_rec.statuses.push_back(text ? text : "");
    return 0;
}
int CompleteCb(CWnd*, const char* url)
{
    g_rec.completes.push_back(url ? url : "");
    return 0;
}

// A view that keeps the titles it is given.
class TitleView : public CVHTMLCtrl {
public:
    std::vector<std::string> titles;
    void ChangeTitle(const char* title) override { titles.push_back(title ? title : ""); }
};

// One shown top-level window holding a view.
class ViewHost {
public:
    explicit ViewHost(TitleView& view, int w = 500, int h = 400)
    {
        m_frame.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1)),
                         "browser test", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, w, h, nullptr,
                         nullptr);
        g_rec = Record();
        created = view.Create(&m_frame);
        if (created) {
            CRect r;
            m_frame.GetClientRect(&r);
            view.MoveWindow(r);
            view.SetLinkCallback(LinkCb);
            view.SetCompleteCallback(CompleteCb);
        }
    }
    ~ViewHost() { m_frame.DestroyWindow(); }
    CWnd& Frame() { return m_frame; }
    int created = 0;

private:
    CWnd m_frame;
};

std::string FileUrl(const std::string& path)
{
    std::string u = "file:///";
    for (char c : path)
        u.push_back(c == '\\' ? '/' : c);
    return u;
}

bool WaitComplete(size_t count) { return probe::PumpUntil([&] { return g_rec.completes.size() >= count; }); }

// The colour at (x, y) of a window as its own painting draws it (no screen read).
COLORREF PaintedPixel(CWnd& wnd, int x, int y)
{
    CRect r;
    wnd.GetClientRect(&r);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.Width(), r.Height());
    HGDIOBJ old = SelectObject(dc, bitmap);
    PrintWindow(wnd.m_hWnd, dc, PW_CLIENTONLY);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c;
}

std::string RectText(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
           std::to_string(r.Height());
}

CRect ChildRect(CWnd& parent, CWnd& child)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

} // namespace

TEST(BrowserView, ShowsALocalPageAsStyledText)
{
    TitleView view;
    ViewHost host(view);
    ASSERT_TRUE(host.created) << view.GetErrorMessage();
    ASSERT_NE(view.GetBrowserWindow(), nullptr);
    std::string page = probe::WritePage("first.htm",
                                        "<html><head><title>First page</title></head><body><h1>Welcome</h1>"
                                        "<p>Some <b>bold</b> text.</p><ul><li>one<li>two</ul>"
                                        "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"
                                        "</body></html>");
    view.Navigate(page.c_str(), nullptr, 0, 0);
    ASSERT_TRUE(WaitComplete(1));
    std::string text = probe::PageText(view.GetBrowserWindow());
    EXPECT_NE(text.find("Welcome"), std::string::npos) << text;
    EXPECT_NE(text.find("Some bold text."), std::string::npos) << text;
    EXPECT_NE(text.find("\x95 one\r\n\x95 two"), std::string::npos) << text;
    EXPECT_NE(text.find("a | b\r\nc"), std::string::npos) << text;
    EXPECT_STREQ(view.GetURL(), page.c_str());
    EXPECT_STREQ(view.GetPendingURL(), "");
    EXPECT_EQ(view.IsPageComplete(), 1);
    ASSERT_FALSE(view.titles.empty());
    EXPECT_EQ(view.titles.back(), "First page");
}

namespace {

// Clicks the middle of a link of the page with real mouse input.
bool ClickLink(TitleView& view, const char* href)
{
    RECT r;
    if (!probe::LinkRect(view.GetBrowserWindow(), href, &r))
        return false;
    probe::ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return true;
}

std::string Url(TitleView& view) { return probe::PageUrl(view.GetBrowserWindow()); }

} // namespace

// Links followed with the mouse are offered to the owner, whose answer decides.
TEST(BrowserView, ClickedLinksGoThroughTheFilter)
{
    TitleView view;
    ViewHost host(view);
    ASSERT_TRUE(host.created);
    std::string second = probe::WritePage("second.htm", "<title>Second</title><p>The second page.</p>");
    std::string page = probe::WritePage("links.htm", "<p><a href=\"?look\">look</a></p>"
                                                     "<p><a href=\"second.htm\">next</a></p>"
                                                     "<p><a href=\"http://example.org/\">web</a></p>");
    view.Navigate(page.c_str(), nullptr, 0, 0);
    ASSERT_TRUE(WaitComplete(1));
    host.Frame().SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // A query out of the local page: a platform command; the owner takes it.
    ASSERT_TRUE(ClickLink(view, "?look"));
    ASSERT_TRUE(probe::PumpUntil([] { return !g_rec.links.empty(); }));
    EXPECT_EQ(g_rec.links[0], "orvane://?look");
    probe::Pump(200);
    EXPECT_EQ(Url(view), page);

    // Another local page: offered; the owner lets it go, so it loads.
    g_rec.linkAnswer = 0;
    ASSERT_TRUE(ClickLink(view, "second.htm"));
    ASSERT_TRUE(WaitComplete(2));
    ASSERT_EQ(g_rec.links.size(), 2u);
    EXPECT_EQ(g_rec.links[1], FileUrl(second));
    EXPECT_NE(probe::PageText(view.GetBrowserWindow()).find("The second page."), std::string::npos);
    EXPECT_EQ(view.titles.back(), "Second");

    // A web page is not reachable here and says so.
    view.Navigate(page.c_str(), nullptr, 0, 0);
    ASSERT_TRUE(WaitComplete(3));
    ASSERT_TRUE(ClickLink(view, "http://example.org/"));
    ASSERT_TRUE(WaitComplete(4));
    EXPECT_EQ(g_rec.links.back(), "http://example.org/");
    EXPECT_NE(probe::PageText(view.GetBrowserWindow()).find("not reachable"), std::string::npos);
}

TEST(BrowserView, FormsSubmitThroughTheFilter)
{
    TitleView view;
    ViewHost host(view);
    ASSERT_TRUE(host.created);
    std::string page = probe::WritePage(
        "form.htm", "<form><input name=who value=\"\"><input type=hidden name=kind value=\"a&amp;b\">"
                    "<input type=submit name=go value=Send></form>"
                    "<form method=post action=\"http://example.org/post\"><input type=password name=pw>"
                    "<input type=submit value=Post></form>");
    view.Navigate(page.c_str(), nullptr, 0, 0);
    ASSERT_TRUE(WaitComplete(1));
    HWND who = probe::FieldWindow(view.GetBrowserWindow(), 0);
    HWND send = probe::FieldWindow(view.GetBrowserWindow(), 2);
    HWND pw = probe::FieldWindow(view.GetBrowserWindow(), 3);
    HWND post = probe::FieldWindow(view.GetBrowserWindow(), 4);
    ASSERT_TRUE(who && send && pw && post);
    EXPECT_TRUE(GetWindowLongA(pw, GWL_STYLE) & ES_PASSWORD);
    SetWindowTextA(who, "Ann Lee");
    SendMessageA(send, BM_CLICK, 0, 0);
    ASSERT_TRUE(probe::PumpUntil([] { return !g_rec.links.empty(); }));
    // A query out of a local page becomes a platform command.
    EXPECT_EQ(g_rec.links[0], "orvane://?who=Ann+Lee&kind=a%26b&go=Send");
    // Post data follow the action after a "?".
    SetWindowTextA(pw, "pass word");
    SendMessageA(post, BM_CLICK, 0, 0);
    ASSERT_TRUE(probe::PumpUntil([] { return g_rec.links.size() >= 2; }));
    EXPECT_EQ(g_rec.links[1], "http://example.org/post?pw=pass+word");
}

TEST(BrowserView, BackAndForwardFollowTheHistoryRules)
{
    TitleView view;
    ViewHost host(view);
    ASSERT_TRUE(host.created);
    view.SetShowArrows(1);
    g_rec.linkAnswer = 0;
    std::string one = probe::WritePage("h1.htm", "<p>page one</p>");
    std::string two = probe::WritePage("h2.htm", "<p>page two</p>");
    std::string three = probe::WritePage("h3.htm", "<p>page three</p>");
    view.Navigate(one.c_str(), "One", 1, 0);
    ASSERT_TRUE(WaitComplete(1));
    EXPECT_FALSE(view.BackButton().IsWindowEnabled());
    view.Navigate(two.c_str(), nullptr, 1, 0);
    ASSERT_TRUE(WaitComplete(2));
    EXPECT_TRUE(view.BackButton().IsWindowEnabled());
    EXPECT_FALSE(view.ForwardButton().IsWindowEnabled());
    EXPECT_EQ(view.GetControlState(), 2);

    // Back returns to page one with its own title; forward is then possible.
    view.BackButton().SendMessage(BM_CLICK);
    ASSERT_TRUE(WaitComplete(3));
    EXPECT_EQ(Url(view), one);
    EXPECT_STREQ(view.GetTitle(), "One");
    EXPECT_TRUE(view.ForwardButton().IsWindowEnabled());
    EXPECT_FALSE(view.BackButton().IsWindowEnabled());
    view.ForwardButton().SendMessage(BM_CLICK);
    ASSERT_TRUE(WaitComplete(4));
    EXPECT_EQ(Url(view), two);

    // A page without history after pages with history: the control is made
    // again, so its history is gone.
    HWND before = view.GetBrowserWindow();
    view.Navigate(three.c_str(), nullptr, 0, 0);
    ASSERT_TRUE(WaitComplete(5));
    EXPECT_NE(view.GetBrowserWindow(), before);
    EXPECT_EQ(view.GetControlState(), 1);
    EXPECT_FALSE(view.BackButton().IsWindowEnabled());
    EXPECT_EQ(view.GetDisplayedURL(), nullptr);  // not an ordinary page
    EXPECT_STREQ(view.GetURL(), three.c_str());

    // The same page again with refresh: nothing of the view changes.
    size_t completes = g_rec.completes.size();
    view.Navigate(three.c_str(), "ignored", 1, 1);
    probe::Pump(300);
    EXPECT_EQ(g_rec.completes.size(), completes);
    EXPECT_EQ(view.GetControlState(), 1);
    EXPECT_STREQ(view.GetTitle(), "");

    // Without arrows nothing is kept: Clear drops the control.
    view.Clear();
    EXPECT_EQ(view.GetControlState(), 0);
}

TEST(BrowserView, NavigationButtonsAreImageButtonsThatFollowTheBrowser)
{
    TitleView view;
    ViewHost host(view);
    ASSERT_TRUE(host.created);
    host.Frame().SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    view.SetShowArrows(1);
    view.SetShowURL(1);
    g_rec.linkAnswer = 0;
    CImageButton& back = view.BackButton();
    CImageButton& forward = view.ForwardButton();
    CImageButton& go = view.GoButton();
    CImageButton& stop = view.StopButton();

    // The button kit's image buttons: owner-drawn and flat, the arrows with a
    // hot and a rest icon of 32 x 32, go and stop with one of 16 x 16.
    for (CImageButton* b : {&back, &forward, &go, &stop}) {
        EXPECT_EQ(b->GetStyle() & 0x1F, static_cast<DWORD>(BS_OWNERDRAW));
        EXPECT_TRUE(b->IsFlat());
        ASSERT_NE(b->Icon(0).icon, nullptr);
    }
    for (CImageButton* b : {&back, &forward}) {
        EXPECT_EQ(b->Icon(0).width, 32u);
        EXPECT_NE(b->Icon(1).icon, nullptr);
    }
    for (CImageButton* b : {&go, &stop}) {
        EXPECT_EQ(b->Icon(0).width, 16u);
        EXPECT_EQ(b->Icon(1).icon, nullptr);
    }
    // Their places in the bar (go's bottom lines up with the edit's).
    EXPECT_EQ(RectText(ChildRect(view, back)), "4,4 32x22");
    EXPECT_EQ(RectText(ChildRect(view, forward)), "41,4 32x22");
    CRect goRect = ChildRect(view, go), editRect = ChildRect(view, *view.GetDlgItem(1015));
    EXPECT_EQ(RectText(CRect(goRect.left, 0, goRect.right, goRect.Height())), "83,0 22x22");
    EXPECT_EQ(goRect.top, editRect.top);
    EXPECT_TRUE(go.IsWindowVisible());
    EXPECT_FALSE(stop.IsWindowVisible());

    // Disabled until there is somewhere to go: the arrow is drawn embossed,
    // not in its grey.
    const COLORREF grey = RGB(128, 128, 128), green = RGB(0, 160, 0);
    EXPECT_FALSE(back.IsWindowEnabled());
    EXPECT_NE(PaintedPixel(back, 20, 10), grey);
    std::string one = probe::WritePage("b1.htm", "<p>page one</p>");
    std::string two = probe::WritePage("b2.htm", "<p>page two</p>");
    view.Navigate(one.c_str(), nullptr, 1, 0);
    ASSERT_TRUE(WaitComplete(1));
    view.Navigate(two.c_str(), nullptr, 1, 0);
    ASSERT_TRUE(WaitComplete(2));
    ASSERT_TRUE(back.IsWindowEnabled());
    EXPECT_FALSE(forward.IsWindowEnabled());
    // At rest the grey arrow; with the pointer over it the green one.
    EXPECT_EQ(PaintedPixel(back, 20, 10), grey);
    EXPECT_EQ(PaintedPixel(go, 6, 10), RGB(0, 150, 0));
    CRect screen;
    back.GetWindowRect(&screen);
    SetCursorPos(screen.CenterPoint().x, screen.CenterPoint().y);
    back.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(16, 11));
    EXPECT_TRUE(back.IsHovering());
    EXPECT_EQ(PaintedPixel(back, 20, 10), green);
    SetCursorPos(0, 0);
    back.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(back.IsHovering());
    EXPECT_EQ(PaintedPixel(back, 20, 10), grey);

    // A click on back reaches the view (the button lets its parent have the
    // click) and the browser's command states enable forward.
    back.SendMessage(BM_CLICK);
    ASSERT_TRUE(WaitComplete(3));
    EXPECT_EQ(Url(view), one);
    EXPECT_TRUE(forward.IsWindowEnabled());
    EXPECT_FALSE(back.IsWindowEnabled());
    forward.SendMessage(BM_CLICK);
    ASSERT_TRUE(WaitComplete(4));
    EXPECT_EQ(Url(view), two);

    // Go loads the address typed into the edit.
    CWnd* edit = view.GetDlgItem(1015);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(one.c_str());
    go.SendMessage(BM_CLICK);
    ASSERT_TRUE(WaitComplete(5));
    EXPECT_EQ(Url(view), one);

    // While a page loads stop stands in for go (its red sign drawn); stop
    // ends the load and go comes back.
    view.Navigate(two.c_str(), nullptr, 1, 0);
    EXPECT_TRUE(view.IsBusy());
    EXPECT_TRUE(stop.IsWindowVisible());
    EXPECT_FALSE(go.IsWindowVisible());
    EXPECT_EQ(PaintedPixel(stop, 10, 6), RGB(204, 0, 0));
    stop.SendMessage(BM_CLICK);
    EXPECT_FALSE(view.IsBusy());
    EXPECT_TRUE(go.IsWindowVisible());
    EXPECT_FALSE(stop.IsWindowVisible());
    probe::Pump(300);
    EXPECT_EQ(g_rec.completes.size(), 5u) << "the stopped load never completes";
    EXPECT_EQ(Url(view), one);
}

TEST(BrowserView, TitlesAndStatusTexts)
{
    TitleView view;
    ViewHost host(view);
    ASSERT_TRUE(host.created);
    view.SetStatusCallback(StatusCb);
    std::string untitled = probe::WritePage("untitled.htm", "<p><a href=\"x.htm\">a link</a></p>");
    std::string titled = probe::WritePage("titled.htm", "<title>Own title</title><p>x</p>");
    // A page without a title of its own gives an empty title.
    view.Navigate(untitled.c_str(), nullptr, 0, 0);
    ASSERT_TRUE(WaitComplete(1));
    ASSERT_FALSE(view.titles.empty());
    EXPECT_EQ(view.titles.back(), "");
    // "Done" shows as an empty status.
    ASSERT_FALSE(g_rec.statuses.empty());
    EXPECT_EQ(g_rec.statuses.back(), "");
    // Hovering a link shows its address, a local file by its name.
    RECT r;
    ASSERT_TRUE(probe::LinkRect(view.GetBrowserWindow(), "x.htm", &r));
    host.Frame().SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetCursorPos(r.left + 2, r.top + 2);
    EXPECT_TRUE(probe::PumpUntil([] { return !g_rec.statuses.empty() && g_rec.statuses.back() == "x.htm"; }))
        << (g_rec.statuses.empty() ? "" : g_rec.statuses.back());
    SetCursorPos(0, 0);
    // The title given with Navigate wins over the page's; title reports can be off.
    view.Navigate(titled.c_str(), "Given", 0, 0);
    ASSERT_TRUE(WaitComplete(2));
    EXPECT_EQ(view.titles.back(), "Given");
    size_t count = view.titles.size();
    view.SetShowTitle(0);
    view.Navigate(untitled.c_str(), nullptr, 0, 0);
    ASSERT_TRUE(WaitComplete(3));
    EXPECT_EQ(view.titles.size(), count);
}

TEST(BrowserView, ScriptEditCommandsWheelAndSite)
{
    TitleView view;
    ViewHost host(view, 400, 200);
    ASSERT_TRUE(host.created);
    HWND control = view.GetBrowserWindow();
    // No page, no document: no call.
    EXPECT_EQ(view.InvokeScript("early()"), 0);
    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "<p>line " + std::to_string(i) + "</p>";
    std::string page = probe::WritePage("long.htm", "<title>Long</title>" + lines);
    view.Navigate(page.c_str(), nullptr, 0, 0);
    ASSERT_TRUE(WaitComplete(1));

    // Script calls are kept in order, not run.
    EXPECT_EQ(view.InvokeScript("show(\"a\")"), 1);
    EXPECT_EQ(view.InvokeScript("show(\"b\")"), 1);
    ASSERT_EQ(probe::ScriptCallCount(control), 2);
    EXPECT_EQ(probe::ScriptCall(control, 0), "show(\"a\")");
    EXPECT_EQ(probe::ScriptCall(control, 1), "show(\"b\")");

    // Select all and copy put the page's text on the clipboard.
    view.SelectAll();
    view.Copy();
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    std::string copied = data ? static_cast<const char*>(GlobalLock(data)) : "";
    if (data)
        GlobalUnlock(data);
    CloseClipboard();
    EXPECT_NE(copied.find("line 0\r\n"), std::string::npos);
    EXPECT_NE(copied.find("line 59"), std::string::npos);

    // The wheel: two notches toward the user scroll two lines down; half a
    // notch does nothing until the other half comes.
    HWND docView = FindWindowExA(control, nullptr, "Shell DocObject View", nullptr);
    HWND pageWnd = FindWindowExA(docView, nullptr, "Internet Explorer_Server", nullptr);
    ASSERT_NE(pageWnd, nullptr);
    CVHTMLCtrl::WheelRemainder() = 0;
    int start = GetScrollPos(pageWnd, SB_VERT);
    view.ForceMouseWheel(MAKEWPARAM(0, (WORD)(short)-240), 0);
    int down = GetScrollPos(pageWnd, SB_VERT);
    EXPECT_GT(down, start);
    view.ForceMouseWheel(MAKEWPARAM(0, 60), 0);
    EXPECT_EQ(GetScrollPos(pageWnd, SB_VERT), down);
    view.ForceMouseWheel(MAKEWPARAM(0, 60), 0);
    EXPECT_LT(GetScrollPos(pageWnd, SB_VERT), down);
    // The body scrolls only as needed, and the page has no 3-D border.
    EXPECT_FALSE(GetWindowLongA(pageWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    // The context menu belongs to the view; a control hosted elsewhere has none.
    EXPECT_EQ(CCustomControlSite::FindMenuOwner(control), view.GetSafeHwnd());
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, host.Frame().m_hWnd, nullptr));
    CWnd other;
    const CLSID browserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
    ASSERT_TRUE(other.CreateControl(browserClsid, "other", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &plain, 5));
    EXPECT_EQ(CCustomControlSite::FindMenuOwner(other.m_hWnd), nullptr);
    plain.DestroyWindow();
}
