// The styled text view on a real rich edit control: held newlines, links,
// visited state, the line cap, fonts, alignment and redraw nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "views/text/ElemFont.h"
#include "views/text/VTQTCtrl.h"

namespace {

// The view with its protected operations opened for the tests.
class TestView : public CVTQTCtrl {
public:
    using CVTQTCtrl::FindFont;
    using CVTQTCtrl::GetDefaultFont;
    using CVTQTCtrl::GetLinkAt;
    using CVTQTCtrl::GetLinkCount;
    using CVTQTCtrl::GetRedrawDepth;
    using CVTQTCtrl::PendingCharFormat;
    using CVTQTCtrl::PendingParaFormat;
    using CVTQTCtrl::PutAlignment;
    using CVTQTCtrl::PutDefaultFont;
    using CVTQTCtrl::PutFont;
    using CVTQTCtrl::PutLink;
    using CVTQTCtrl::PutMargins;
    using CVTQTCtrl::PutText;
    using CVTQTCtrl::TextLength;
    CMenu& Menu() { return LoadedMenu(); }

    explicit TestView(CWnd* parent, int width = 600, int height = 300)
    {
        Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE | ES_READONLY,
               CRect(0, 0, width, height), parent, 2001);
    }

    // The text with paragraph marks as "\n".
    std::string Text()
    {
        CString s;
        GetTextRange(0, static_cast<int>(TextLength()), s);
        std::string out = static_cast<const char*>(s);
        for (char& c : out)
            if (c == '\r') c = '\n';
        return out;
    }
    std::string Range(int a, int b)
    {
        std::string t = Text();
        return t.substr(a, b - a);
    }
    CHARFORMATA FormatAt(int a, int b)
    {
        CHARFORMATA cf = {};
        cf.cbSize = sizeof cf;
        SetSel(a, b);
        GetSelectionCharFormat(cf);
        return cf;
    }
    WORD AlignmentAt(int pos)
    {
        PARAFORMAT pf = {};
        pf.cbSize = sizeof pf;
        SetSel(pos, pos);
        GetParaFormat(pf);
        return pf.wAlignment;
    }
    std::string LinkText(int i)
    {
        const MessageLink& l = GetLinkAt(i);
        return Range(l.start, l.end);
    }
};

TEST(TextView, CreatesOnce)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    ASSERT_TRUE(view.GetSafeHwnd());
    EXPECT_EQ(0, view.Create(WS_CHILD, CRect(0, 0, 10, 10), top.Wnd(), 2002));
}

TEST(TextView, TrailingNewlineIsHeldUntilMoreText)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    view.PutText("one\ntwo\n");
    EXPECT_EQ("one\ntwo", view.Text());
    view.PutText("three");
    EXPECT_EQ("one\ntwo\nthree", view.Text());
    view.PutText("\n");
    view.PutText("\n");  // the held one goes in, the new one is held
    EXPECT_EQ("one\ntwo\nthree\n", view.Text());
    view.PutText("");
    view.PutText(nullptr);
    EXPECT_EQ("one\ntwo\nthree\n", view.Text());

    view.PutText("x\n");
    view.Clear();  // the held newline goes with the text
    view.PutText("y");
    EXPECT_EQ("y", view.Text());

    // Through the markup parser: <br> and line feeds alike.
    view.Clear();
    view.PrintText("a<br>b\n");
    EXPECT_EQ("a\nb", view.Text());
    view.PrintText("c");
    EXPECT_EQ("a\nb\nc", view.Text());
}

TEST(TextView, LinkRanges)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());

    // A plain link: its range covers its text, both ends included.
    view.PutText("see ");
    view.PutLink("http://a/", "", RGB(1, 2, 3));
    view.PutText("here");
    view.PutLink(nullptr, nullptr, 0);
    view.PutText(" after");
    ASSERT_EQ(1, view.GetLinkCount());
    EXPECT_EQ(4, view.GetLinkAt(0).start);
    EXPECT_EQ(8, view.GetLinkAt(0).end);
    EXPECT_EQ("here", view.LinkText(0));

    // A link after a held newline starts on the new line.
    view.PutText("\n");
    view.PutLink("http://b/", "title b", RGB(1, 2, 3));
    view.PutText("bee");
    view.PutLink(nullptr, nullptr, 0);
    ASSERT_EQ(2, view.GetLinkCount());
    EXPECT_EQ("bee", view.LinkText(1));
    EXPECT_EQ("see here after\nbee", view.Text());

    // Next text starting with a newline: one blank follows the link first.
    view.PutText("\nnext");
    EXPECT_EQ("see here after\nbee \nnext", view.Text());

    // Link text ending in newlines: a blank after the link, the newline held.
    view.PutText(" ");
    view.PutLink("http://c/", "", RGB(1, 2, 3));
    view.PutText("sea\n");
    view.PutLink(nullptr, nullptr, 0);
    EXPECT_EQ("see here after\nbee \nnext sea ", view.Text());
    view.PutText("end");
    EXPECT_EQ("see here after\nbee \nnext sea \nend", view.Text());
    EXPECT_EQ("sea", view.LinkText(2));

    // A link end without a start changes nothing.
    view.PutLink(nullptr, nullptr, 0);
    EXPECT_EQ(3, view.GetLinkCount());

    // The same through the markup parser.
    view.Clear();
    EXPECT_EQ(0, view.GetLinkCount());
    view.PrintText("go <a href=\"#x\">there</a> now\n<a href=\"#y\">line</a>");
    ASSERT_EQ(2, view.GetLinkCount());
    EXPECT_EQ("there", view.LinkText(0));
    EXPECT_EQ("line", view.LinkText(1));
    EXPECT_STREQ("#y", view.GetLinkAt(1).href);
}

struct Clicks {
    std::vector<std::string> links;
    std::vector<std::string> status;
};
Clicks* g_clicks = nullptr;
int OnLink(CWnd*, const char* href)
{
    g_clicks->links.push_back(href ? href : "(null)");
    return 1;
}
int OnStatus(CWnd*, const char* text)
{
    g_clicks->status.push_back(text ? text : "(null)");
    return 0;
}

TEST(TextView, VisitedStateSpreadsToTheSameTargetWhateverItsCase)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    Clicks clicks;
    g_clicks = &clicks;
    view.SetLinkCallback(OnLink);
    view.SetStatusCallback(OnStatus);

    const COLORREF red = RGB(200, 0, 0), green = RGB(0, 150, 0), blue = RGB(0, 0, 210);
    view.PutText("first ");
    view.PutLink("http://Example.com/Page", "", red);
    view.PutText("alpha");
    view.PutLink(nullptr, nullptr, 0);
    view.PutText(" second ");
    view.PutLink("http://example.COM/page", "", green);
    view.PutText("beta");
    view.PutLink(nullptr, nullptr, 0);
    view.PutText(" third ");
    view.PutLink("http://other/", "", blue);
    view.PutText("gamma");
    view.PutLink(nullptr, nullptr, 0);
    view.PutText(" tail");
    ASSERT_EQ(3, view.GetLinkCount());

    // Click in the middle of the first link's text.
    const MessageLink& first = view.GetLinkAt(0);
    CPoint pt = view.GetCharPos(first.start + 2);
    pt.Offset(1, 3);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    ASSERT_EQ(1u, clicks.links.size());
    EXPECT_EQ("http://Example.com/Page", clicks.links[0]);

    EXPECT_EQ(1, view.GetLinkAt(0).visited);
    EXPECT_EQ(1, view.GetLinkAt(1).visited);
    EXPECT_EQ(0, view.GetLinkAt(2).visited);
    EXPECT_EQ(red, view.FormatAt(view.GetLinkAt(0).start, view.GetLinkAt(0).end).crTextColor);
    EXPECT_EQ(green, view.FormatAt(view.GetLinkAt(1).start, view.GetLinkAt(1).end).crTextColor);
    EXPECT_NE(blue, view.FormatAt(view.GetLinkAt(2).start, view.GetLinkAt(2).end).crTextColor);

    // A later link to the same target is visited as soon as it closes.
    view.PutText(" again ");
    view.PutLink("HTTP://EXAMPLE.COM/PAGE", "", blue);
    view.PutText("delta");
    view.PutLink(nullptr, nullptr, 0);
    ASSERT_EQ(4, view.GetLinkCount());
    EXPECT_EQ(1, view.GetLinkAt(3).visited);
    EXPECT_EQ(blue, view.FormatAt(view.GetLinkAt(3).start, view.GetLinkAt(3).end).crTextColor);

    // Clicking plain text follows nothing.
    CPoint plain = view.GetCharPos(1);
    plain.Offset(1, 3);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(plain.x, plain.y));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(plain.x, plain.y));
    EXPECT_EQ(1u, clicks.links.size());
    g_clicks = nullptr;
}

TEST(TextView, HoverReportsTheLinkAndLeavingReportsNull)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    Clicks clicks;
    g_clicks = &clicks;
    view.SetStatusCallback(OnStatus);
    view.PutText("plain text ");
    view.PutLink("#target", "", 0);
    view.PutText("untitled");
    view.PutLink(nullptr, nullptr, 0);
    view.PutText(" and ");
    view.PutLink("#other", "Hover title", 0);
    view.PutText("titled");
    view.PutLink(nullptr, nullptr, 0);

    auto hoverAt = [&](int ch) {
        CPoint pt = view.GetCharPos(ch);
        pt.Offset(2, 4);
        view.ClientToScreen(&pt);
        ::SetCursorPos(pt.x, pt.y);
        return view.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view.GetSafeHwnd()),
                                MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    EXPECT_TRUE(hoverAt(view.GetLinkAt(0).start + 2));
    ASSERT_FALSE(clicks.status.empty());
    EXPECT_EQ("#target", clicks.status.back());  // no title: the target
    EXPECT_TRUE(hoverAt(view.GetLinkAt(1).start + 2));
    EXPECT_EQ("Hover title", clicks.status.back());
    hoverAt(2);
    EXPECT_EQ("(null)", clicks.status.back());

    // Leaving the view after a move reports null once.
    clicks.status.clear();
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    view.SendMessage(WM_MOUSELEAVE);
    view.SendMessage(WM_MOUSELEAVE);
    ASSERT_EQ(1u, clicks.status.size());
    EXPECT_EQ("(null)", clicks.status[0]);
    g_clicks = nullptr;
}

TEST(TextView, ContextMenuItemsFollowTheText)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    ASSERT_TRUE(view.Menu().GetSafeHmenu());  // from the library's resources
    CMenu* popup = view.Menu().GetSubMenu(0);
    ASSERT_TRUE(popup);
    HMENU h = popup->GetSafeHmenu();
    auto update = [&] { view.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), 0); };
    auto enabled = [&](UINT id) { return !(::GetMenuState(h, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)); };

    update();
    EXPECT_FALSE(enabled(ID_TEXTVIEW_COPY));
    EXPECT_FALSE(enabled(ID_TEXTVIEW_SELECT_ALL));
    EXPECT_FALSE(::GetMenuState(h, ID_TEXTVIEW_LOG, MF_BYCOMMAND) & MF_CHECKED);

    view.PutText("some text");
    update();
    EXPECT_FALSE(enabled(ID_TEXTVIEW_COPY));
    EXPECT_TRUE(enabled(ID_TEXTVIEW_SELECT_ALL));

    // Select All through its command, then Copy is offered.
    view.SendMessage(WM_COMMAND, ID_TEXTVIEW_SELECT_ALL, 0);
    long a = -1, b = -1;
    view.GetSel(a, b);
    EXPECT_EQ(0, a);
    EXPECT_GE(b, 9);  // the end-of-text mark may count too
    update();
    EXPECT_TRUE(enabled(ID_TEXTVIEW_COPY));
}

void PutLines(TestView& view, int from, int to)
{
    for (int i = from; i <= to; ++i) {
        CString line;
        line.Format("line %d\n", i);
        view.PutText(line);
    }
}

TEST(TextView, TrimsAtTheCap)
{
    ParentWindow top(700, 300);
    {
        TestView view(top.Wnd(), 700, 300);
        view.SetMaxLines(100);
        PutLines(view, 1, 2);
        view.PutLink("#early", "", 0);
        view.PutText("early");
        view.PutLink(nullptr, nullptr, 0);
        view.PutText("\n");
        PutLines(view, 4, 49);
        view.PutLink("#late", "", 0);
        view.PutText("late");
        view.PutLink(nullptr, nullptr, 0);
        view.PutText("\n");
        PutLines(view, 51, 105);
        // 105 lines stay: the excess of 5 is not above 100 / 20.
        EXPECT_EQ(105, view.GetLineCount());
        EXPECT_EQ(0, view.Text().find("line 1\n"));
        ASSERT_EQ(2, view.GetLinkCount());

        // The 106th line cuts the first 6.
        PutLines(view, 106, 106);
        EXPECT_EQ(100, view.GetLineCount());
        EXPECT_EQ(0, view.Text().find("line 7\n"));
        EXPECT_NE(std::string::npos, view.Text().rfind("\nline 106"));
        // The link on a cut line is gone, the other moved with its text.
        ASSERT_EQ(1, view.GetLinkCount());
        EXPECT_STREQ("#late", view.GetLinkAt(0).href);
        EXPECT_EQ("late", view.LinkText(0));
    }
    {
        // No cap: the text is never cut.
        TestView view(top.Wnd(), 700, 300);
        view.SetMaxLines(0);
        PutLines(view, 1, 1200);
        EXPECT_EQ(1200, view.GetLineCount());
    }
    {
        // The default cap of 1000 lets the text grow to 1050 lines at most.
        TestView view(top.Wnd(), 700, 300);
        PutLines(view, 1, 1051);
        EXPECT_EQ(1000, view.GetLineCount());
        EXPECT_EQ(0, view.Text().find("line 52\n"));
        PutLines(view, 1052, 1100);
        EXPECT_EQ(1049, view.GetLineCount());
        // The view follows the end of the text.
        EXPECT_GT(view.GetFirstVisibleLine(), 900);
    }
}

TEST(TextView, AlignmentStartsANewLine)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    view.PutText("abc");
    view.PutAlignment(1);
    EXPECT_EQ("abc\n", view.Text());
    view.PutAlignment(1);  // the same code again: nothing
    EXPECT_EQ("abc\n", view.Text());
    view.PutText("\ndef");  // its leading newline is already there
    EXPECT_EQ("abc\ndef", view.Text());
    EXPECT_EQ(PFA_LEFT, view.AlignmentAt(1));
    EXPECT_EQ(PFA_CENTER, view.AlignmentAt(5));

    // At a line start no newline is added; right alignment follows.
    view.PutText("\n");
    view.PutAlignment(2);
    view.PutText("ghi");
    EXPECT_EQ("abc\ndef\nghi", view.Text());
    EXPECT_EQ(PFA_RIGHT, view.AlignmentAt(9));
    EXPECT_EQ(PFA_CENTER, view.AlignmentAt(5));

    // Margins wait for the next line start too.
    view.PutMargins(10, 5, 7, 0, 0);
    view.PutText("\nindented");
    PARAFORMAT pf = {};
    pf.cbSize = sizeof pf;
    view.SetSel(13, 13);
    view.GetParaFormat(pf);
    EXPECT_EQ(15 * 20, pf.dxStartIndent);
    EXPECT_EQ(7 * 20, pf.dxRightIndent);
    EXPECT_EQ(-10 * 20, pf.dxOffset);

    // <hr>: a centred "***" line, then the alignment in force before.
    view.Clear();
    view.PutAlignment(0);
    view.PrintText("x<hr>y");
    EXPECT_EQ("x\n***\ny", view.Text());
    EXPECT_EQ(PFA_CENTER, view.AlignmentAt(3));
    EXPECT_EQ(PFA_LEFT, view.AlignmentAt(6));
}

TEST(TextView, RedrawSuspensionNests)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    HWND h = view.GetSafeHwnd();
    ASSERT_TRUE(::IsWindowVisible(h));
    view.SetRedraw(0);
    view.SetRedraw(0);
    view.SetRedraw(1);
    EXPECT_EQ(1, view.GetRedrawDepth());
    // Drawing is still off: the window does not count as visible.
    EXPECT_FALSE(::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE);
    view.SetRedraw(1);
    EXPECT_EQ(0, view.GetRedrawDepth());
    EXPECT_TRUE(::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE);
}

TEST(TextView, FontListsFollowTheElementFontRules)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    CString def;
    GetDefaultElemFontName(def);
    ASSERT_TRUE(view.FindFont(def));
    EXPECT_FALSE(view.FindFont("No Such Face 4321"));
    EXPECT_FALSE(view.FindFont(""));

    // A face quoted whole loses its quotes; "+3" becomes 20 points, "+100" 72.
    CString quoted;
    quoted.Format("No Such Face 4321, '%s'", static_cast<const char*>(def));
    CString eleven;
    eleven.Format("%s+11", static_cast<const char*>(def));
    view.PutFont(eleven);
    view.PutFont(quoted);
    EXPECT_STREQ(def, view.PendingCharFormat().szFaceName);
    EXPECT_EQ(11 * 20, view.PendingCharFormat().yHeight);  // no size: the size stays
    CString sized;
    sized.Format("%s+3", static_cast<const char*>(def));
    view.PutFont(sized);
    EXPECT_EQ(20 * 20, view.PendingCharFormat().yHeight);
    sized.Format(" %s + 100 ", static_cast<const char*>(def));
    view.PutFont(sized);
    EXPECT_EQ(72 * 20, view.PendingCharFormat().yHeight);
    // Quotes stay on an item that is not quoted whole: no such face.
    sized.Format("'%s'+30", static_cast<const char*>(def));
    view.PutFont(sized);
    EXPECT_EQ(72 * 20, view.PendingCharFormat().yHeight);

    // A generic family keeps its size under its replacement face.
    if (view.FindFont("courier")) {
        view.PutFont("No Such Face 4321, monospace+12");
        EXPECT_STREQ("courier", view.PendingCharFormat().szFaceName);
        EXPECT_EQ(12 * 20, view.PendingCharFormat().yHeight);
    }

    // Nothing installed: the pending format stays.
    CHARFORMATA before = view.PendingCharFormat();
    view.PutFont("No Such Face 4321+30, Neither 8765");
    EXPECT_STREQ(before.szFaceName, view.PendingCharFormat().szFaceName);
    EXPECT_EQ(before.yHeight, view.PendingCharFormat().yHeight);

    // The default font: "face+points".
    view.PutDefaultFont(def, 9);
    CString expect;
    expect.Format("%s+9", static_cast<const char*>(def));
    EXPECT_STREQ(expect, view.GetDefaultFont());
    EXPECT_EQ(9 * 20, view.PendingCharFormat().yHeight);
}

TEST(TextView, MarkupStylesReachTheText)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    view.PrintText("<b>bold</b> <i>it</i> <u>un</u> <s>st</s> <font color=#ff0000>red</font> plain");
    EXPECT_EQ("bold it un st red plain", view.Text());
    EXPECT_TRUE(view.FormatAt(0, 4).dwEffects & CFE_BOLD);
    EXPECT_TRUE(view.FormatAt(5, 7).dwEffects & CFE_ITALIC);
    EXPECT_TRUE(view.FormatAt(8, 10).dwEffects & CFE_UNDERLINE);
    EXPECT_TRUE(view.FormatAt(11, 13).dwEffects & CFE_STRIKEOUT);
    EXPECT_EQ(RGB(255, 0, 0), view.FormatAt(14, 17).crTextColor);
    CHARFORMATA plain = view.FormatAt(18, 23);
    EXPECT_FALSE(plain.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT));
    EXPECT_EQ(RGB(0, 0, 0), plain.crTextColor);

    // The body's background becomes the control's.
    view.SetDefaultStyleSheet("body {background: #102030}");
    view.PrintText("");
    COLORREF old = view.SetBackgroundColor(FALSE, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(RGB(0x10, 0x20, 0x30), old);
}

// The dark pixels of a view's client area between two columns, after a full
// repaint: for each row with any, the columns that are dark.
std::vector<std::vector<int>> InkBetween(TestView& view, int left, int right)
{
    ::RedrawWindow(view.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpMessages();
    CRect client;
    view.GetClientRect(&client);
    HDC dc = ::GetDC(view.GetSafeHwnd());
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < std::min(40, static_cast<int>(client.bottom)); ++y) {
        std::vector<int> row;
        for (int x = left; x < right; ++x) {
            COLORREF c = ::GetPixel(dc, x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) row.push_back(x);
        }
        if (!row.empty()) rows.push_back(row);
    }
    ::ReleaseDC(view.GetSafeHwnd(), dc);
    return rows;
}

// The prefix's default face has real italic and bold faces (tools/winerun).
TEST(TextView, ItalicAndBoldTextIsDrawnSo)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    // Strokes of "l" in the default face: upright, italic, bold; then spaces
    // after plain and after bold text.
    view.PrintText("l  <i>l</i>  <b>l</b>  l l  <b>l l</b>");
    ASSERT_EQ("l  l  l  l l  l l", view.Text());
    ASSERT_TRUE(view.FormatAt(3, 4).dwEffects & CFE_ITALIC);
    ASSERT_TRUE(view.FormatAt(6, 7).dwEffects & CFE_BOLD);
    const char* face = view.FormatAt(3, 4).szFaceName;
    auto x = [&](long ch) { return static_cast<int>(view.GetCharPos(ch).x); };
    auto glyph = [&](long ch) { return InkBetween(view, x(ch) - 1, x(ch + 1) + 3); };

    // An upright stroke starts in one column from top to bottom; an italic
    // one leans to the right.
    auto lean = [](const std::vector<std::vector<int>>& rows) {
        return rows.empty() ? 0 : rows.front().front() - rows.back().front();
    };
    auto upright = glyph(0), italic = glyph(3), bold = glyph(6);
    ASSERT_GE(upright.size(), 6u);
    ASSERT_GE(italic.size(), 6u);
    EXPECT_EQ(0, lean(upright));
    EXPECT_GE(lean(italic), 2) << "italic text is drawn upright in " << face;

    // A bold stroke is heavier: more ink, smoothing or not.
    auto ink = [&](long ch) {
        ::RedrawWindow(view.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        PumpMessages();
        HDC dc = ::GetDC(view.GetSafeHwnd());
        long sum = 0;
        for (int y = 0; y < 40; ++y)
            for (int c = x(ch) - 1; c < x(ch + 1) + 3; ++c) {
                COLORREF p = ::GetPixel(dc, c, y);
                sum += 3 * 255 - GetRValue(p) - GetGValue(p) - GetBValue(p);
            }
        ::ReleaseDC(view.GetSafeHwnd(), dc);
        return sum;
    };
    EXPECT_GT(ink(6) * 10, ink(0) * 13) << "bold text is not heavier in " << face;
    // The blank columns between a stroke and the next keep their width after
    // bold text.
    auto gap = [&](long first) {
        auto rows = InkBetween(view, x(first) - 1, x(first + 3) + 3);
        int right = -1, left = 1 << 30;
        for (const auto& r : rows)
            for (int c : r)
                if (c < x(first + 1)) right = std::max(right, c);
                else left = std::min(left, c);
        return left - right - 1;
    };
    int plainGap = gap(9), boldGap = gap(14);
    EXPECT_GE(plainGap, 2);
    EXPECT_GE(boldGap, plainGap - 1) << "the space after bold text shrinks in " << face;
}

TEST(TextView, HttpPicturesAreSkippedUnlessEnabled)
{
    ParentWindow top(600, 300);
    TestView view(top.Wnd());
    view.PrintText("a<img src=\"HTTP://x/p.png\">b");
    EXPECT_EQ("ab", view.Text());
    view.SetHttpImagesEnabled(1);
    view.PrintText("<img src=\"http://x/p.png\">c");
    EXPECT_EQ("ab c", view.Text());  // the picture's place
}

}  // namespace
