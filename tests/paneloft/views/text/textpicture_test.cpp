// Pictures in the styled text view from the core's resources (files in a
// cache and a skin folder), checked by the objects in the rich edit and by
// pixels read back from the window; the tiled background; the HTML log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "mirelith/config.h"
#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"
#include "mirelith/pixels.h"
#include "views/picture/Pixels.h"
#include "views/text/InertMarkup.h"
#include "views/text/VTQTCtrl.h"

namespace {

std::string TempDir(const char* leaf)
{
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    std::string d = std::string(dir) + leaf;
    ::CreateDirectoryA(d.c_str(), nullptr);
    return d + "\\";
}

// A w x h picture file of one colour (alpha a) registered as a resource.
std::string AddPicture(const std::string& folder, const char* name, int w, int h, ColRGBA c)
{
    std::vector<ColRGBA> px(static_cast<size_t>(w) * h, c);
    std::string path = folder + name;
    EXPECT_TRUE(writePixels(path.c_str(), ICON_PNG, px.data(), w, h));
    EXPECT_TRUE(orvanelib.AddResource(name, path.c_str(), 0));
    return path;
}

void RunCallbacks()
{
    for (int i = 0; i < 400 && ClassyCallback::PendingCount() > 0; ++i) {
        PumpMessages();
        ::Sleep(2);
    }
    PumpMessages();
}

class PictureView : public CVTQTCtrl {
public:
    using CVTQTCtrl::GetImageCount;
    using CVTQTCtrl::GetPendingImageCount;
    using CVTQTCtrl::GetUrlImageCount;
    using CVTQTCtrl::PutText;
    using CVTQTCtrl::TextLength;

    explicit PictureView(CWnd* parent, int width = 400, int height = 200)
    {
        Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE | ES_READONLY,
               CRect(0, 0, width, height), parent, 2101);
    }
    int Objects()
    {
        IRichEditOle* ole = GetIRichEditOle();
        if (!ole) return -1;
        int n = ole->GetObjectCount();
        ole->Release();
        return n;
    }
    // Character positions of the objects, in order.
    std::vector<int> ObjectPositions()
    {
        std::vector<int> out;
        IRichEditOle* ole = GetIRichEditOle();
        if (!ole) return out;
        for (int i = 0; i < ole->GetObjectCount(); ++i) {
            REOBJECT re = {};
            re.cbStruct = sizeof re;
            if (SUCCEEDED(ole->GetObject(i, &re, REO_GETOBJ_NO_INTERFACES))) out.push_back(re.cp);
        }
        ole->Release();
        return out;
    }
    // The text with objects as '*' and paragraph marks as '\n'.
    std::string Shown()
    {
        std::string out;
        long n = TextLength();
        std::vector<int> objects = ObjectPositions();
        for (long i = 0; i < n; ++i) {
            bool object = false;
            for (int p : objects) object = object || p == i;
            if (object) {
                out += '*';
                continue;
            }
            CString c;
            GetTextRange(static_cast<int>(i), static_cast<int>(i + 1), c);
            out += c.IsEmpty() ? '?' : (c[0] == '\r' ? '\n' : c[0]);
        }
        return out;
    }
    // The window's pixel at a client point, after a full repaint.
    COLORREF PixelAt(int x, int y)
    {
        ::RedrawWindow(GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        PumpMessages();
        HDC dc = ::GetDC(GetSafeHwnd());
        COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(GetSafeHwnd(), dc);
        return c;
    }
    int LoggingNow() { return IsLogging(); }
    // Whether a pixel near the colour lies in the box right of and below a
    // character's place (the height of a line).
    bool ColourNear(int pos, COLORREF want, int tolerance = 3)
    {
        CPoint at = GetCharPos(pos);
        PixelAt(0, 0);
        HDC dc = ::GetDC(GetSafeHwnd());
        bool found = false;
        for (int y = at.y; y < at.y + 24 && !found; ++y)
            for (int x = at.x; x < at.x + 16 && !found; ++x) {
                COLORREF c = ::GetPixel(dc, x, y);
                found = std::abs(GetRValue(c) - GetRValue(want)) <= tolerance &&
                        std::abs(GetGValue(c) - GetGValue(want)) <= tolerance &&
                        std::abs(GetBValue(c) - GetBValue(want)) <= tolerance;
            }
        ::ReleaseDC(GetSafeHwnd(), dc);
        return found;
    }

    // The save dialog's answer, for "Log...".
    CString chosen;
    int ChooseLogFile(CString& path) override
    {
        path = chosen;
        return chosen.IsEmpty() ? 0 : 1;
    }
};

class TextPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache = TempDir("textpic_cache");
        skin = TempDir("textpic_skin");
        AddPicture(cache, "red.png", 12, 12, {255, 0, 0, 255});
        AddPicture(skin, "blue.png", 10, 10, {0, 0, 255, 255});
        AddPicture(cache, "half.png", 8, 8, {0, 0, 0, 128});
    }
    void TearDown() override
    {
        orvanelib.ClearResources();
        RunCallbacks();
    }
    std::string cache, skin;
};

TEST_F(TextPictures, PicturesShowInPlace)
{
    ParentWindow top(400, 200);
    PictureView view(top.Wnd());
    view.PrintText("A<img src=\"red.png\">B<img src=\"blue.png\">C");
    EXPECT_EQ("A B C", view.Shown());  // placeholders until the core answers
    RunCallbacks();
    EXPECT_EQ("A*B*C", view.Shown());
    ASSERT_EQ((std::vector<int>{1, 3}), view.ObjectPositions());
    EXPECT_EQ(0, view.GetPendingImageCount());

    // Each picture's pixels are where its character is drawn.
    CPoint red = view.GetCharPos(1), blue = view.GetCharPos(3);
    EXPECT_EQ(RGB(255, 0, 0), view.PixelAt(red.x + 4, red.y + 4));
    EXPECT_EQ(RGB(0, 0, 255), view.PixelAt(blue.x + 4, blue.y + 4));
}

TEST_F(TextPictures, PlainNamesComeFromTheWorldsSkinFolderAndTheCache)
{
    // Not the core's resources: files the one picture-name rule finds.
    std::string inCache = GetRscFile("cachedpic.png");
    std::string inSkin = GetSkinFile("skinpic.png", "Picture World");
    ASSERT_TRUE(CreatePathTo(inCache.c_str()));
    ASSERT_TRUE(CreatePathTo(inSkin.c_str()));
    std::vector<ColRGBA> green(100, ColRGBA{0, 200, 0, 255}), magenta(100, ColRGBA{200, 0, 200, 255});
    ASSERT_TRUE(writePixels(inCache.c_str(), ICON_PNG, green.data(), 10, 10));
    ASSERT_TRUE(writePixels(inSkin.c_str(), ICON_PNG, magenta.data(), 10, 10));
    SetPictureWorld("Picture World");

    ParentWindow top(400, 200);
    PictureView view(top.Wnd());
    view.PrintText("a<img src=\"cachedpic.png\">b<img src=\"skinpic.png\">c<img src=\"nowhere.png\">d");
    RunCallbacks();
    EXPECT_EQ("a*b*c d", view.Shown());
    EXPECT_TRUE(view.ColourNear(1, RGB(0, 200, 0)));
    EXPECT_TRUE(view.ColourNear(3, RGB(200, 0, 200)));
    // Names that leave the folders are never opened: the alt text shows.
    view.Clear();
    view.PrintText("<img src=\"../cachedpic.png\" alt=\"up\"><img src=\"C:\\x.png\" alt=\"abs\">");
    RunCallbacks();
    EXPECT_EQ("upabs", view.Shown());
    SetPictureWorld(nullptr);
    std::remove(inCache.c_str());
    std::remove(inSkin.c_str());
}

TEST_F(TextPictures, ALatePictureLandsOnItsOwnPlace)
{
    ParentWindow top(400, 200);
    PictureView view(top.Wnd());
    // Arriving after more text, and at a line end while the newline is held.
    view.PrintText("x<img src=\"red.png\">more text, and");
    view.PrintText(" a line<img src=\"blue.png\">\n");
    RunCallbacks();
    // The newline held when the picture came stays after it.
    EXPECT_EQ("x*more text, and a line*\n", view.Shown());
    view.PrintText("next");
    EXPECT_EQ("x*more text, and a line*\nnext", view.Shown());

    // A name the core does not have keeps its blank.
    view.PrintText("<img src=\"missing.png\">end");
    RunCallbacks();
    EXPECT_EQ("x*more text, and a line*\nnext end", view.Shown());

    // "http:" names are ignored whatever their case unless enabled.
    long before = view.TextLength();
    view.PutUrlImage("HTTP://example/pic.png", 0, 0, "", VALIGN_BASELINE, "pic.png", 0, 0);
    EXPECT_EQ(before, view.TextLength());
}

TEST_F(TextPictures, APictureWhosePlaceWasCutOrClearedInsertsNothing)
{
    ParentWindow top(400, 200);
    PictureView view(top.Wnd());
    view.SetMaxLines(10);
    view.PrintText("first<img src=\"red.png\">\n");
    for (int i = 0; i < 12; ++i) view.PrintText("filler line\n");
    view.PrintText("last<img src=\"blue.png\">\n");
    view.PrintText("tail");
    std::string before = view.Shown();
    ASSERT_EQ(std::string::npos, before.find("first"));  // the first line went with the trim
    RunCallbacks();
    std::string after = view.Shown();
    // Only the picture whose line stayed went in, on its own blank.
    EXPECT_EQ(1, view.Objects());
    EXPECT_NE(std::string::npos, after.find("last*\ntail"));
    EXPECT_EQ(before.size(), after.size());
    EXPECT_EQ(std::string::npos, after.find("filler*"));

    view.PrintText("<img src=\"red.png\">");
    view.Clear();
    view.PrintText("abc");
    RunCallbacks();
    EXPECT_EQ("abc", view.Shown());
    EXPECT_EQ(0, view.Objects());
}

TEST_F(TextPictures, RepeatedPicturesComeFromTheCacheUntilTheCanvasChanges)
{
    ParentWindow top(400, 200);
    PictureView view(top.Wnd());
    view.PrintText("<img src=\"half.png\"><img src=\"half.png\">");
    RunCallbacks();
    EXPECT_EQ(2, view.Objects());
    EXPECT_EQ(1, view.GetUrlImageCount());
    EXPECT_EQ(1, view.GetImageCount());
    // Another wanted size is read and scaled again.
    view.PrintText("<img src=\"half.png\" style=\"width: 4px\">");
    RunCallbacks();
    EXPECT_EQ(3, view.Objects());
    EXPECT_EQ(2, view.GetUrlImageCount());

    // Blended on white: half-grey; after a canvas change the picture is read
    // again, blended on the new colour, and shown.
    EXPECT_TRUE(view.ColourNear(0, RGB(127, 127, 127)));
    view.SetCanvasColor(0, 0, 255, 255);
    view.PrintText("<img src=\"half.png\">");
    RunCallbacks();
    EXPECT_EQ(4, view.Objects());
    EXPECT_EQ(3, view.GetImageCount());
    EXPECT_EQ(2, view.GetUrlImageCount());
    std::vector<int> at = view.ObjectPositions();
    ASSERT_EQ(4u, at.size());
    EXPECT_TRUE(view.ColourNear(at[3], RGB(0, 0, 128)));
    EXPECT_TRUE(view.ColourNear(at[0], RGB(127, 127, 127)));  // shown pictures stay as they were
}

TEST_F(TextPictures, TiledBackgroundUnderTheText)
{
    ParentWindow top(300, 160);
    PictureView view(top.Wnd(), 300, 160);
    // 16 x 16 tiles: a green square in the top-left quarter, the rest yellow.
    std::vector<ColRGBA> px(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px[y * 16 + x] = (x < 8 && y < 8) ? ColRGBA{0, 160, 0, 255} : ColRGBA{255, 255, 0, 255};
    HDC screen = ::GetDC(nullptr);
    HBITMAP tile = pixelsToBitmap(screen, px.data(), 16, 16, RGB(255, 255, 255));
    ::ReleaseDC(nullptr, screen);
    view.PutText("WWWWWWWW");
    view.SetBackgroundImage(tile);
    PumpMessages();
    // Tiles repeat across and down, far from the text.
    struct Probe {
        int x, y;
        COLORREF want;
    } probes[] = {{2, 138, RGB(255, 255, 0)}, {18, 114, RGB(0, 160, 0)}, {34, 146, RGB(0, 160, 0)},
                  {42, 146, RGB(255, 255, 0)}, {258, 98, RGB(0, 160, 0)}};
    for (const Probe& p : probes) EXPECT_EQ(p.want, view.PixelAt(p.x, p.y)) << p.x << "," << p.y;
    // The text is drawn over the tiles: dark pixels on its line.
    CPoint at = view.GetCharPos(0);
    int dark = 0;
    view.PixelAt(0, 0);
    HDC dc = ::GetDC(view.GetSafeHwnd());
    for (int y = at.y; y < at.y + 14; ++y)
        for (int x = at.x; x < at.x + 80; ++x) {
            COLORREF c = ::GetPixel(dc, x, y);
            if (GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60) ++dark;
        }
    ::ReleaseDC(view.GetSafeHwnd(), dc);
    EXPECT_GT(dark, 20);

    // Cleared: the plain canvas again.
    view.SetBackgroundImage(nullptr);
    EXPECT_EQ(RGB(255, 255, 255), view.PixelAt(18, 114));
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string out;
    for (char c : s.str())
        if (c != '\r') out += c;  // the log is a text-mode file
    return out;
}

TEST(TextLog, StartedFromTheMenuHoldsTheTextAndNoScript)
{
    ParentWindow top(400, 200);
    PictureView view(top.Wnd());
    std::string dir = TempDir("textview_log");
    std::string path = dir + "session";
    std::remove((path + ".htm").c_str());

    view.SetDefaultStyleSheet("body {color: red}");
    view.PrintText("<b>bold</b> one\n");
    view.PrintText("<script>alert(1)</script>two\n");
    view.PrintText("<a href=\"javascript:alert(2)\" onclick=\"steal()\">three</a>\n");
    view.PrintText("<span style=\"color:blue\">part");
    view.chosen = path.c_str();
    view.SendMessage(WM_COMMAND, ID_TEXTVIEW_LOG, 0);
    ASSERT_TRUE(view.LoggingNow());
    view.PrintText("ial</span> four\n<img src=x onerror=alert(3)>five");
    view.SetDefaultStyleSheet("b {color: green}</style><script>alert(4)</script>");
    view.SendMessage(WM_COMMAND, ID_TEXTVIEW_LOG, 0);
    EXPECT_FALSE(view.LoggingNow());

    std::string log = ReadAll(path + ".htm");
    EXPECT_EQ(
        "<html>\n<style>body {color: red}</style>\n"
        "<b>bold</b> one<br>\n"
        "&lt;script>alert(1)&lt;/script>two<br>\n"
        "<a href=\"#\" data-inert-onclick=\"steal()\">three</a><br>\n"
        "<span style=\"color:blue\">part"
        "ial</span> four<br>\n<img src=x data-inert-onerror=alert(3)>five"
        "<style>b {color: green}\\3c /style>\\3c script>alert(4)\\3c /script></style>\n"
        "</html>\n",
        log);
    // The folder is remembered for the next log.
    EXPECT_EQ(dir.substr(0, dir.size() - 1), std::string(GetConfig("log-dir", "", 13)));

    // A chosen name ending in .html keeps it.
    std::string html = dir + "other.html";
    view.chosen = html.c_str();
    view.SendMessage(WM_COMMAND, ID_TEXTVIEW_LOG, 0);
    EXPECT_TRUE(view.LoggingNow());
    view.SendMessage(WM_COMMAND, ID_TEXTVIEW_LOG, 0);
    EXPECT_EQ(0u, ReadAll(html).find("<html>\n<style>b {color: green}"));
    // A log that cannot be opened: no log.
    view.chosen = (dir + "no\\such\\folder\\x").c_str();
    view.SendMessage(WM_COMMAND, ID_TEXTVIEW_LOG, 0);
    EXPECT_FALSE(view.LoggingNow());
}

TEST(TextLog, LinesBeforeTheLogAreKeptUpToTheCap)
{
    ParentWindow top(400, 200);
    PictureView view(top.Wnd());
    view.SetMaxLines(4);
    for (int i = 0; i < 10; ++i) {
        CString line;
        line.Format("line %d\n", i);
        view.PrintText(line);
    }
    std::string path = TempDir("textview_log") + "capped.htm";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    view.SetLog(f, 1);
    view.SetLog(nullptr, 1);
    std::fclose(f);
    EXPECT_EQ("<html>\nline 6<br>\nline 7<br>\nline 8<br>\nline 9<br>\n", ReadAll(path));
}

TEST(TextLog, MarkupIsMadeInert)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain <b>bold</b> &amp; <i class=x>it</i>", "plain <b>bold</b> &amp; <i class=x>it</i>"},
        {"<SCRIPT src=a.js></SCRIPT>", "&lt;SCRIPT src=a.js>&lt;/SCRIPT>"},
        {"<iframe src=x></iframe><object><embed><meta http-equiv=refresh><base href=x><link rel=x>",
         "&lt;iframe src=x>&lt;/iframe>&lt;object>&lt;embed>&lt;meta http-equiv=refresh>&lt;base href=x>&lt;link rel=x>"},
        {"<a href='java\tscript:x()'>a</a>", "<a href=\"#\">a</a>"},
        {"<a href=\"&#106;avascript:x\">a</a>", "<a href=\"#\">a</a>"},
        {"<img src=\"data:image/png;base64,xx\">", "<img src=\"#\">"},
        {"<a href=\"http://ok/\" title='one > two'>a</a>", "<a href=\"http://ok/\" title='one &gt; two'>a</a>"},
        {"<a title=\"<script>x\">a</a>", "<a title=\"&lt;script&gt;x\">a</a>"},
        {"<scr\xb7pt>", "<scr-pt>"},
        {"<body OnLoad=go()>", "<body data-inert-OnLoad=go()>"},
        {"<svg/onload=x>", "&lt;svg/onload=x>"},
        {"<!-- c --><!doctype x><?php ?>", "&lt;!-- c -->&lt;!doctype x>&lt;?php ?>"},
        {"unfinished <b", "unfinished &lt;b"},
        {"<b <script>x", "&lt;b &lt;script>x"},
        {"<p style=\"background:url(javascript:x)\">", "<p style=\"#\">"},
        {"<font xlink:href=x>", "<font data-inert-xlink-href=x>"},
        {"a < b > c", "a &lt; b > c"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, logmarkup::Inert(c.in)) << c.in;
}

}  // namespace
