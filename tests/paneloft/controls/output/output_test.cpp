// The output control: its generated style sheet, parameters, verbs and log name.
#include <gtest/gtest.h>

#include <string>

#include "background.h"
#include "controls/text/IOutputCtrl.h"
#include "fixture.h"
#include "mirelith/pixels.h"
#include "views/text/ElemFont.h"

namespace {

class TestOutput : public CIOutputCtrl {
public:
    TestOutput(CWnd* parent, IOutputElem* elem) : CIOutputCtrl(1005, parent, elem)
    {
        SetPos(CRect(0, 0, 500, 200));
        SetVisibleFlag(1);
    }
    const CString& Sheet() const { return m_styleSheet; }
    void MarkSheet() { m_styleSheet = "marker"; }
    using CVTQTCtrl::GetMaxLines;
    std::string Text()
    {
        CString s;
        GetTextRange(0, static_cast<int>(GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE)), s);
        std::string out = static_cast<const char*>(s);
        for (char& c : out)
            if (c == '\r') c = '\n';
        return out;
    }
    HBITMAP Background() const { return m_background; }
    IOutputElem* OutputElemForTest() { return OutputElem(); }
};

const char* const kRules =
    "a:link {color: %s; text-decoration: underline}\na:visited {color: %s}\n"
    "img.icon {width: 16px; height: 16px}\n";

std::string Sheet(const std::string& font, const char* bg, const char* fg, const char* link,
                  const char* visited, const char* extra)
{
    CString rules;
    rules.Format(kRules, link, visited);
    CString s;
    s.Format("body {%sbackground: %s; color: %s}\n%s%s", font.c_str(), bg, fg,
             static_cast<const char*>(rules), extra);
    return static_cast<const char*>(s);
}

// Without a font of its own the control writes in the system's
// variable-pitch font, at that font's size, and its text shows so.
TEST(OutputCtrl, DefaultStyleSheet)
{
    ParentWindow top(520, 220);
    IOutputElem elem("out");
    TestOutput out(top.Wnd(), &elem);
    std::string sheet = static_cast<const char*>(out.Sheet());
    char face[LF_FACESIZE] = "";
    int points = 0;
    ASSERT_EQ(2, sscanf(sheet.c_str(), "body {font-family: '%31[^']'; font-size: %dpt; ", face, &points)) << sheet;
    EXPECT_EQ(Sheet(std::string("font-family: '") + face + "'; font-size: " + std::to_string(points) + "pt; ",
                    "#ffffff", "#000000", "#0000ff", "#ff00ff", ""),
              sheet);
    // The font as a device context shows it.
    CDC* dc = out.GetDC();
    CFont* old = dc->SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT))));
    char shownFace[LF_FACESIZE] = "";
    ::GetTextFaceA(dc->GetSafeHdc(), sizeof shownFace, shownFace);
    dc->SelectObject(old);
    out.ReleaseDC(dc);
    EXPECT_STREQ(shownFace, face);
    EXPECT_GE(points, 6);
    EXPECT_LE(points, 16);
    // The text takes that face and size.
    out.PutText(CString("x"), nullptr);
    CHARFORMATA cf = {};
    cf.cbSize = sizeof cf;
    out.SetSel(0, 1);
    out.GetSelectionCharFormat(cf);
    EXPECT_STREQ(face, cf.szFaceName);
    EXPECT_EQ(points * 20, cf.yHeight);
    EXPECT_EQ(1000, out.GetMaxLines());
    int lines = 0;
    out.GetLines(lines);
    EXPECT_EQ(1000, lines);
}

TEST(OutputCtrl, StyleSheetFromTheSkin)
{
    ParentWindow top(520, 220);
    IOutputElem elem("out");
    elem.fontFamily = "Courier New";
    elem.fontSize = IValue(10.5);
    elem.fontStyle = "underline strike";
    elem.textColor = IColor(10, 11, 12);
    elem.backColor = IColor(0xAB, 0xCD, 0xEF);
    elem.linkColor = IColor(1, 2, 3);
    elem.visitedColor = IColor(0xF0, 0xE0, 0xD0);
    elem.style = ".system {color: red}";
    TestOutput out(top.Wnd(), &elem);
    EXPECT_EQ(Sheet("font-family: 'Courier New'; text-decoration: underline line-through; font-size: 11pt; ",
                    "#abcdef", "#0a0b0c", "#010203", "#f0e0d0", ".system {color: red}"),
              std::string(out.Sheet()));

    // Every change of font, colours or style rebuilds it.
    out.SetFont("Verdana,sans-serif", 14, "bold italic");
    out.SetLinkCol(RGB(0, 0x80, 0), 1);
    out.SetStyle("");
    EXPECT_EQ(Sheet("font-family: 'Verdana,sans-serif'; font-weight: bold; font-style: italic; font-size: 14pt; ",
                    "#abcdef", "#0a0b0c", "#008000", "#f0e0d0", ""),
              std::string(out.Sheet()));
    unsigned long colour = 0;
    int flag = -1;
    out.GetLinkCol(colour, flag);
    EXPECT_EQ(RGB(0, 0x80, 0), colour);
    EXPECT_EQ(0, flag);

    // The sheet reaches the text: the body's background is the control's.
    out.PutText(CString("x"), nullptr);
    COLORREF old = out.SetBackgroundColor(FALSE, RGB(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(RGB(0xAB, 0xCD, 0xEF), old);
}

TEST(OutputCtrl, UpdateAppliesTheOutputParameters)
{
    ParentWindow top(520, 220);
    IOutputElem elem("out");
    TestOutput out(top.Wnd(), &elem);
    IOutputElem changed("out");
    changed.maxLines = IValue(99.6);
    changed.httpImages = 1;
    changed.style = "b {color: #123456}";
    out.Update(&changed, 0);
    EXPECT_EQ(100, out.GetMaxLines());
    int on = 0;
    out.GetHttpImagesEnabled(on);
    EXPECT_EQ(1, on);
    CString style;
    out.GetStyle(style);
    EXPECT_STREQ("b {color: #123456}", style);
    EXPECT_NE(std::string::npos, std::string(out.Sheet()).find("b {color: #123456}"));
    out.SetLines(0);
    EXPECT_EQ(0, out.GetMaxLines());

    // An unforced update with nothing changed rebuilds nothing; a forced one
    // applies everything, defaults included.
    IOutputElem same("out");
    out.Update(&same, 1);
    std::string rebuilt = static_cast<const char*>(out.Sheet());
    out.MarkSheet();
    out.Update(&same, 0);
    EXPECT_STREQ("marker", out.Sheet());
    out.Update(&same, 1);
    EXPECT_EQ(rebuilt, std::string(out.Sheet()));
    EXPECT_EQ(1000, out.GetMaxLines());
    out.GetHttpImagesEnabled(on);
    EXPECT_EQ(0, on);
}

// A control is built hidden and shown once, with its frame, at the end: a
// hidden element stays hidden through the reprints its settings make.
TEST(OutputCtrl, BuiltFromItsElementShowsOnlyIfTheElementDoes)
{
    ParentWindow top(520, 220);
    for (int visible : {0, 1}) {
        IOutputElem elem("out");
        elem.isVisible = static_cast<uint8_t>(visible);
        elem.border.value = 1;
        elem.fontFamily = "Tahoma";
        elem.fontSize = IValue(12);
        elem.style = ".system {color: #008000}";
        elem.backColor = IColor(250, 248, 240);
        CIOutputCtrl out(1006, top.Wnd(), &elem);
        LONG_PTR style = ::GetWindowLongPtrA(out.GetSafeHwnd(), GWL_STYLE);
        EXPECT_EQ(visible != 0, (style & WS_VISIBLE) != 0) << visible;
        EXPECT_NE(0, style & WS_BORDER) << visible;
        int shown = -1;
        out.GetVisibleFlag(shown);
        EXPECT_EQ(visible, shown);
        // Text written to the hidden one does not show it either.
        out.PutText(CString("<b>hello</b>\n"), nullptr);
        PumpMessages();
        EXPECT_EQ(visible != 0, (::GetWindowLongPtrA(out.GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0) << visible;
        CString text;
        out.GetTextRange(0, 5, text);
        EXPECT_STREQ("hello", text);
    }
}

TEST(OutputCtrl, TextAndClear)
{
    ParentWindow top(520, 220);
    IOutputElem elem("out");
    TestOutput out(top.Wnd(), &elem);
    EXPECT_EQ(1, out.PutText(CString("<b>hello</b> world\n"), "anything"));
    EXPECT_EQ("hello world", out.Text());
    EXPECT_EQ(1, out.PutText(CString("again"), nullptr));
    EXPECT_EQ("hello world\nagain", out.Text());
    EXPECT_EQ(1, out.PutClear(nullptr));
    EXPECT_EQ("", out.Text());
}

TEST(OutputCtrl, FollowsTheEndUnlessScrolledBack)
{
    ParentWindow top(520, 220);
    IOutputElem elem("out");
    TestOutput out(top.Wnd(), &elem);
    for (int i = 0; i < 200; ++i) {
        CString line;
        line.Format("<b>line</b> %d\n", i);
        out.PutText(line, nullptr);
    }
    PumpMessages();
    EXPECT_GT(out.GetFirstVisibleLine(), 150);

    // Scrolled back to the top, the view stays there while text arrives.
    out.SendMessage(WM_VSCROLL, SB_TOP, 0);
    PumpMessages();
    ASSERT_EQ(0, out.GetFirstVisibleLine());
    for (int i = 0; i < 20; ++i) out.PutText(CString("more\n"), nullptr);
    PumpMessages();
    EXPECT_EQ(0, out.GetFirstVisibleLine());

    // Back at the end, it follows again.
    out.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    PumpMessages();
    int bottom = out.GetFirstVisibleLine();
    for (int i = 0; i < 20; ++i) out.PutText(CString("again\n"), nullptr);
    PumpMessages();
    EXPECT_GE(out.GetFirstVisibleLine(), bottom + 15);
}

TEST(OutputCtrl, AReaderScrolledBackKeepsTheLineAcrossACut)
{
    ParentWindow top(520, 220);
    IOutputElem elem("out");
    elem.maxLines = IValue(100);
    TestOutput out(top.Wnd(), &elem);
    for (int i = 0; i < 100; ++i) {
        CString line;
        line.Format("row %d\n", i);
        out.PutText(line, nullptr);
    }
    // Row 40 to the top, by pixels: Wine scrolls a line by the default
    // font's height, which need not be the height of these lines.
    out.SendMessage(WM_VSCROLL, SB_TOP, 0);
    POINTL at = {};
    out.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), out.LineIndex(40));
    POINT to = {0, at.y};
    out.SendMessage(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&to));
    PumpMessages();
    auto firstShown = [&] {
        int first = out.LineIndex(out.GetFirstVisibleLine());
        return out.Text().substr(first, out.Text().find('\n', first) - first);
    };
    ASSERT_EQ("row 40", firstShown());
    for (int i = 100; i < 110; ++i) {
        CString line;
        line.Format("row %d\n", i);
        out.PutText(line, nullptr);
    }
    PumpMessages();
    EXPECT_EQ(0, out.Text().find("row 6\n"));  // the first six went
    EXPECT_EQ("row 40", firstShown());
}

// A handler in the program's place that knows one object and a log base name.
class ObjectEvents : public RecEvents {
public:
    CImageList* list = nullptr;
    int index = -1;
    CString name = "Sword";
    const char* base = nullptr;
    Cid asked;
    int askedSmall = -1;

    void GetObjectInfo(ObjectInfoRequest* request) override
    {
        asked = request->cid;
        askedSmall = request->smallIcons;
        request->imageList = list;
        request->imageIndex = index;
        request->name = name;
    }
    const char* GetLogBaseName() override { return base; }
};

TEST(OutputCtrl, PutObjectPrintsIconAndName)
{
    ParentWindow top(520, 220);
    IOutputElem elem("out");
    TestOutput out(top.Wnd(), &elem);
    Cid cid;
    cid.id = 42;
    cid.type = 7;
    EXPECT_EQ(0, out.PutObject(cid, nullptr));  // no handler
    EXPECT_EQ("", out.Text());

    ObjectEvents events;
    out.SetClientEventHandler(&events);
    EXPECT_EQ(1, out.PutObject(cid, nullptr));
    EXPECT_TRUE(events.asked == cid);
    EXPECT_EQ(1, events.askedSmall);
    EXPECT_EQ("Sword", out.Text());  // no icon: the name, its newline held

    // Markup in the name applies.
    events.name = "<b>Orb</b>";
    out.PutObject(cid, nullptr);
    EXPECT_EQ("Sword\nOrb", out.Text());
    CHARFORMATA cf = {};
    cf.cbSize = sizeof cf;
    out.SetSel(6, 9);
    out.GetSelectionCharFormat(cf);
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);

    // With an icon: the picture's place and a blank come first.
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
    ASSERT_EQ(0, list.Add(::LoadIcon(nullptr, IDI_APPLICATION)));
    events.list = &list;
    events.index = 0;
    events.name = "Gem";
    out.PutObject(cid, nullptr);
    std::string text = out.Text();
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ("Gem", text.substr(text.size() - 3));
    EXPECT_EQ("Sword\nOrb\n", text.substr(0, 10));
    out.SetClientEventHandler(nullptr);
}

TEST(OutputCtrl, LogNameTakesTheFilteredBaseName)
{
    ParentWindow top(520, 220);
    IOutputElem elem("out");
    TestOutput out(top.Wnd(), &elem);
    CString plain;
    out.CVTQTCtrl::GetLogName(plain);
    ASSERT_EQ(0, plain.Find("log "));
    std::string rest = static_cast<const char*>(plain.Mid(3));  // from the first blank on

    struct Case {
        const char* base;
        std::string expect;
    } cases[] = {
        {"My World!", "My World" + rest},
        {"a/b\\c:d*e?", "abcde" + rest},
        {"It's v1.2_beta", "It's v1.2_beta" + rest},
        {"!!!", std::string(plain)},
        {"", std::string(plain)},
        {nullptr, std::string(plain)},
    };
    ObjectEvents events;
    out.SetClientEventHandler(&events);
    for (const Case& c : cases) {
        events.base = c.base;
        CString name;
        out.GetLogName(name);
        EXPECT_EQ(c.expect, std::string(name)) << (c.base ? c.base : "(null)");
    }
    out.SetClientEventHandler(nullptr);
    CString name;
    out.GetLogName(name);
    EXPECT_EQ(std::string(plain), std::string(name));
}

TEST(OutputCtrl, FilesAndBackgroundPictures)
{
    ParentWindow top(520, 220);
    IOutputElem elem("out");
    TestOutput out(top.Wnd(), &elem);
    std::string dir = testsupport::TempDir("output_ctrl");
    std::string pic = dir + "tile.bmp";
    ColRGBA pixels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}};
    ASSERT_TRUE(writePixels(pic.c_str(), ICON_BMP, pixels, 2, 2));
    // The same picture in the resource cache, where skin picture names resolve.
    std::string cache = UsePictureFolders();
    ASSERT_TRUE(writePixels((cache + "tile.bmp").c_str(), ICON_BMP, pixels, 2, 2));

    // Missing and empty names do nothing and still count as handled.
    EXPECT_EQ(1, out.PutFile(CString((dir + "missing.png").c_str()), nullptr));
    EXPECT_EQ(1, out.PutFile(CString(""), nullptr));
    EXPECT_EQ("", out.Text());
    EXPECT_EQ(1, out.PutFile(CString(pic.c_str()), nullptr));

    // A picture the core does not know is opened by its plain name from the
    // world's folders; any other name opens nothing.
    for (const std::string& hostile : {pic, std::string("..\\picture_folders\\cache\\tile.bmp"),
                                       std::string("C:tile.bmp")}) {
        out.SetImage(CString(hostile.c_str()));
        EXPECT_FALSE(out.Background()) << hostile;
    }
    EXPECT_FALSE(OpensNamedPipe([&](const char* name) { out.SetImage(CString(name)); }));
    out.SetImage(CString("tile.bmp"));
    EXPECT_TRUE(out.Background());
    CString name;
    out.GetImage(name);
    EXPECT_STREQ("tile.bmp", name);
    EXPECT_EQ(IString::KindPicture, out.OutputElemForTest()->image.kind);
    EXPECT_TRUE(::GetWindowLongA(out.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);

    // An empty name clears both the picture and the element's image.
    out.SetImage(CString(""));
    EXPECT_FALSE(out.Background());
    out.GetImage(name);
    EXPECT_STREQ("", name);
    EXPECT_EQ(IString::KindText, out.OutputElemForTest()->image.kind);
    EXPECT_FALSE(::GetWindowLongA(out.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);

    // A file that is no picture clears it too.
    std::string junk = dir + "junk.png";
    FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("not a picture", f);
    std::fclose(f);
    out.SetImage(CString("tile.bmp"));
    EXPECT_TRUE(out.Background());
    f = std::fopen(junk.c_str(), "rb");
    out.SetImage(f, CString(junk.c_str()));
    std::fclose(f);
    EXPECT_FALSE(out.Background());
}

}  // namespace
