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
