// The skin's browser control: pages written by the program from placed text,
// script calls for text with a function name, titles, borders and button
// colours, on real windows with the browser control stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "browser_probe.h"
#include "controls/browser/IBrowserCtrl.h"
#include "fixture.h"
#include "mirelith/orvanelib.h"

namespace {

// A handler that writes each page text to a file, as the program does.
class PageEvents : public RecEvents {
public:
    int pages = 0;
    std::string last;
    void LoadPageResources(ClassyCallback* callback) override
    {
        RecEvents::LoadPageResources(callback);
        callback->function(callback);
        delete callback;
    }
    const char* MakeBrowserPage(const char* text, CMapStringToString*, int autoFormat) override
    {
        calls.push_back("MakeBrowserPage autoFormat=" + std::to_string(autoFormat));
        last = probe::WritePage("ctrl" + std::to_string(++pages) + ".htm", text ? text : "");
        return last.c_str();
    }
};

class Browser : public CIBrowserCtrl {
public:
    using CIBrowserCtrl::CIBrowserCtrl;
};

IBrowserElem* NewBrowser()
{
    IBrowserElem* e = new IBrowserElem("b");
    e->pos = IPosition(0, 0);
    e->size = ISize(300, 200);
    e->useTitle = 1;
    return e;
}

bool WaitText(HWND control, const char* needle)
{
    return probe::PumpUntil([&] { return probe::PageText(control).find(needle) != std::string::npos; });
}

} // namespace

TEST(BrowserCtrl, PlacedTextBecomesAPageOrAScriptCall)
{
    ParentWindow parent(320, 220);
    IBrowserElem* elem = NewBrowser();
    elem->autoFormat = 0;
    Browser b(7, parent.Wnd(), elem);
    PageEvents events;
    b.SetClientEventHandler(&events);
    ASSERT_NE(b.GetSafeHwnd(), nullptr) << b.GetErrorMessage();
    HWND control = b.GetBrowserWindow();

    // Text without a target: a page the program writes, with the element's auto-format flag.
    EXPECT_EQ(b.PutText("<title>Page one</title><p>hello page</p>", ""), 1);
    ASSERT_TRUE(WaitText(control, "hello page"));
    EXPECT_NE(std::find(events.calls.begin(), events.calls.end(), "MakeBrowserPage autoFormat=0"), events.calls.end());
    // The title reaches the handler while use-title is set.
    EXPECT_TRUE(probe::PumpUntil([&] {
        return std::find(events.calls.begin(), events.calls.end(), "TitleChanged Page one") != events.calls.end();
    }));

    // Text with a function name: a script call in the page, pieces decoded and quoted.
    struct Case {
        const char* text;
        const char* where;
        const char* call;  // null: no call
    } cases[] = {
        {"a%20b&c;d", "f", "f(\"a b\",\"c\",\"d\")"},
        {"say \"hi\" \\o/", "f", "f(\"say \\\"hi\\\" \\\\o/\")"},
        {"x&", "f", "f(\"x\")"},
        {"x&&y", "f", "f(\"x\",\"\",\"y\")"},
        {"", "f", "f()"},
        {"x", "f);alert(1", nullptr},
    };
    int calls = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(b.PutText(c.text, c.where), 1);
        if (c.call) {
            ASSERT_EQ(probe::ScriptCallCount(control), calls + 1) << c.text;
            EXPECT_EQ(probe::ScriptCall(control, calls), c.call);
            ++calls;
        } else {
            EXPECT_EQ(probe::ScriptCallCount(control), calls) << c.where;
        }
    }

    // Use-title off: no more title reports.
    size_t before = events.calls.size();
    IBrowserElem off = *elem;
    off.useTitle = 0;
    b.Update(&off, 0);
    b.PutText("<title>Page two</title><p>second</p>", "");
    ASSERT_TRUE(WaitText(control, "second"));
    probe::Pump(100);
    for (size_t i = before; i < events.calls.size(); ++i)
        EXPECT_EQ(events.calls[i].find("TitleChanged"), std::string::npos) << events.calls[i];

    // A file shows as it is; the same file again is only refreshed.
    std::string file = probe::WritePage("ctrlfile.htm", "<p>from a file</p>");
    EXPECT_EQ(b.PutFile(file.c_str(), ""), 1);
    ASSERT_TRUE(WaitText(control, "from a file"));
    EXPECT_STREQ(b.GetURL(), file.c_str());
    delete elem;
}

TEST(BrowserCtrl, BorderHistoryUrlAndColours)
{
    ParentWindow parent(320, 220);
    IBrowserElem* elem = NewBrowser();
    elem->showHistory = 1;
    elem->showUrl = 1;
    Browser b(7, parent.Wnd(), elem);
    ASSERT_NE(b.GetSafeHwnd(), nullptr);
    EXPECT_EQ(b.GetShowArrows(), 1);
    EXPECT_EQ(b.GetShowURL(), 1);
    EXPECT_EQ(b.GetShowStatus(), 0);
    EXPECT_TRUE(b.BackButton().IsWindowVisible());
    // Border 2 (sunken) alone gives the view its client edge.
    struct Case {
        int border;
        bool edge;
    } cases[] = {{1, false}, {2, true}, {0, false}};
    for (const Case& c : cases) {
        b.SetBorder(c.border);
        EXPECT_EQ((b.GetExStyle() & WS_EX_CLIENTEDGE) != 0, c.edge) << c.border;
    }
    // The background colour reaches the dialog and every navigation button.
    b.SetBgCol(RGB(10, 20, 30), 0);
    EXPECT_EQ(b.GetBackgroundColor(), RGB(10, 20, 30));
    for (CImageButton* nb : {&b.BackButton(), &b.ForwardButton(), &b.GoButton(), &b.StopButton()})
        for (unsigned char i : {IMGBTN_COLOR_BK_IN, IMGBTN_COLOR_BK_OUT, IMGBTN_COLOR_BK_FOCUS}) {
            COLORREF colour = 0;
            EXPECT_EQ(nb->GetColor(i, &colour), IMGBTN_OK);
            EXPECT_EQ(colour, RGB(10, 20, 30));
        }
    int v = -1;
    b.GetShowHistory(v);
    EXPECT_EQ(v, 1);
    CString s = "x";
    b.GetOnShow(s);
    EXPECT_STREQ(s, "");
    delete elem;
}
