// Image buttons: setter results, colour offsets, derived images (masks, grey
// and darker copies) as pixels, the border and background of each state
// drawn into a memory context, the disabled caption, check mode, double
// clicks, system colour changes and the click actions (a web address only);
// the skin button control: check bitmaps, captions, group notices, a picture
// set aside for a check box and given back with its transparent areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "controls/button/IButtonCtrl.h"
#include "controls/button/ImageButton.h"
#include "fixture.h"
#include "canvas.h"
#include "views/link/Link.h"
#include "views/picture/Shades.h"
#include "background.h"
#include "mirelith/pixels.h"

namespace {

// Reads one pixel through a temporary memory context. The bitmap is selected out again before the
// context goes, because a bitmap can be in only one context at a time and the callers go on to use
// or delete it. A monochrome bitmap reads as white for 1 and black for 0.
COLORREF PixelOf(HBITMAP b, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

// A screen-compatible bitmap: blue with a red square in its middle.
HBITMAP BlueWithRedMiddle(int w, int h)
{
    HDC screen = GetDC(nullptr);
    // Made from the screen context on purpose: a fresh memory context holds a monochrome bitmap,
    // and a bitmap compatible with that would have no colours.
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, b);
    // The middle spans a quarter to three quarters of each side. At 8 x 8 that is pixels 2 to 5,
    // so (4, 4) is red and (0, 0) is blue.
    RECT all = {0, 0, w, h}, mid = {w / 4, h / 4, w * 3 / 4, h * 3 / 4};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255)), red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, blue);
    FillRect(dc, &mid, red);
    DeleteObject(blue);
    DeleteObject(red);
    // The bitmap has to leave the context before it is returned; the caller then owns it, or hands
    // it to a button.
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

// Gives the tests direct access to drawing and to the hover flag, so that each look can be checked
// without a real pointer or a screen repaint.
class TestButton : public CImageButton {
public:
    void Make(CWnd* parent, const char* text, RECT r = RECT{0, 0, 80, 30}, DWORD style = 0)
    {
        Create(text, WS_CHILD | WS_VISIBLE | style, r, parent, 1001);
    }
    // Draws the button into the canvas in the given item state.
    void DrawInto(Canvas& c, UINT state)
    {
        // Fills in what Windows would send with an owner-draw request and calls DrawItem directly.
        // The item rectangle is the whole canvas, so the canvas size and not the window size
        // decides the layout.
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.hwndItem = GetSafeHwnd();
        dis.hDC = c.dc;
        dis.rcItem = RECT{0, 0, c.w, c.h};
        dis.itemState = state;
        DrawItem(&dis);
    }
    // Sets the flag alone; no pointer tracking is started, so nothing clears it behind the test's
    // back.
    void Hover(int on) { m_hover = on; }
    using CImageButton::PreTranslateMessage;
};

} // namespace

TEST(ImageButton, ResultCodes)
{
    TestButton b;
    Canvas c(10, 10, 0);
    CDC* dc = CDC::FromHandle(c.dc);
    COLORREF colour = 0;
    // The calls run while the table is being filled, from top to bottom, on a button that has no
    // window. A missing bitmap resource is accepted, unlike a missing cursor or menu, which are
    // reported as invalid resources.
    struct Case {
        const char* what;
        unsigned long got, expected;
    } cases[] = {
        {"SetAlign(5)", b.SetAlign(5, 0), IMGBTN_INVALIDALIGN},
        {"SetAlign(4)", b.SetAlign(4, 0), IMGBTN_OK},
        {"SetColor(6)", b.SetColor(6, 0, 0), IMGBTN_INVALIDINDEX},
        {"GetColor(9)", b.GetColor(9, &colour), IMGBTN_INVALIDINDEX},
        {"OffsetColor(6, 1)", b.OffsetColor(6, 1, 0), IMGBTN_INVALIDINDEX},
        {"OffsetColor(0, 300)", b.OffsetColor(0, 300, 0), IMGBTN_BADPARAM},
        {"OffsetColor(0, -256)", b.OffsetColor(0, -256, 0), IMGBTN_BADPARAM},
        {"SetPressedStyle(2)", b.SetPressedStyle(2, 0), IMGBTN_INVALIDPRESSEDSTYLE},
        {"SetPressedStyle(1)", b.SetPressedStyle(1, 0), IMGBTN_OK},
        {"SetBk outside transparent mode", b.SetBk(dc), IMGBTN_BADPARAM},
        {"SetBtnCursor of a missing cursor", b.SetBtnCursor(31999, 0), IMGBTN_INVALIDRESOURCE},
        {"SetBitmaps of a missing bitmap", b.SetBitmaps(31999, 0, 0, 0), IMGBTN_OK},
        {"SetMenu of a missing menu", b.SetMenu(31999, nullptr), IMGBTN_INVALIDRESOURCE},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.expected, k.got) << k.what;
    EXPECT_EQ(4, b.GetAlign()) << "a refused alignment keeps the last one";
    EXPECT_EQ(39, CImageButton::GetVersionI());
    EXPECT_STREQ("3.9", CImageButton::GetVersionC());
}

TEST(ImageButton, OffsetColourMovesEveryChannelAlike)
{
    // The offset is cut to what the channels can take, and the cut offset is then applied to all
    // three. For (250, 10, 10) and 50 only 5 is left before 255, giving (255, 15, 15). For (30,
    // 100, 200) and -50 only 30 can be taken off, giving (0, 70, 170). The differences between
    // channels are kept.
    struct Case {
        COLORREF in;
        short offset;
        COLORREF out;
    } cases[] = {
        {RGB(250, 10, 10), 50, RGB(255, 15, 15)},
        {RGB(30, 100, 200), -50, RGB(0, 70, 170)},
        {RGB(0, 0, 0), 10, RGB(10, 10, 10)},
        {RGB(255, 255, 255), 10, RGB(255, 255, 255)},
        {RGB(100, 100, 100), -255, RGB(0, 0, 0)},
        {RGB(1, 2, 3), 0, RGB(1, 2, 3)},
    };
    TestButton b;
    for (const Case& k : cases) {
        b.SetColor(IMGBTN_COLOR_BK_IN, k.in, 0);
        EXPECT_EQ(IMGBTN_OK, b.OffsetColor(IMGBTN_COLOR_BK_IN, k.offset, 0));
        COLORREF got = 0;
        b.GetColor(IMGBTN_COLOR_BK_IN, &got);
        EXPECT_EQ(k.out, got) << k.offset;
    }
    // A quarter is taken off each channel and the fraction dropped: 250 * 0.75 = 187.5 becomes
    // 187. A factor of 0 or one above 1 leaves the colour as it is.
    EXPECT_EQ(RGB(75, 150, 187), btnimg::DarkenColor(RGB(100, 200, 250), 0.25));
    EXPECT_EQ(RGB(100, 200, 250), btnimg::DarkenColor(RGB(100, 200, 250), 1.5));
    EXPECT_EQ(RGB(100, 200, 250), btnimg::DarkenColor(RGB(100, 200, 250), 0));
    // Weighted brightness, cut to a whole number: 29.9 + 117.4 + 28.5 = 175.8 gives 175 in every
    // channel.
    const int g = (int)(0.299 * 100 + 0.587 * 200 + 0.114 * 250);
    EXPECT_EQ(RGB(g, g, g), btnimg::GrayColor(RGB(100, 200, 250)));
}

TEST(ImageButton, MasksGreyAndDarkerCopies)
{
    HBITMAP source = BlueWithRedMiddle(8, 8);
    // Building the mask changes the source bitmap, so the grey and darker copies further down
    // start from a new one.
    HBITMAP mask = btnimg::CreateBitmapMask(source, 8, 8, RGB(255, 0, 0));
    ASSERT_NE(nullptr, mask);
    BITMAP bm = {};
    GetObjectA(mask, sizeof bm, &bm);
    EXPECT_EQ(1, bm.bmBitsPixel);
    EXPECT_EQ(RGB(255, 255, 255), PixelOf(mask, 4, 4)) << "1 where the key was";
    EXPECT_EQ(RGB(0, 0, 0), PixelOf(mask, 0, 0));
    EXPECT_EQ(RGB(0, 0, 0), PixelOf(source, 4, 4)) << "the key pixels of the source are blackened";
    EXPECT_EQ(RGB(0, 0, 255), PixelOf(source, 0, 0));
    DeleteObject(mask);
    DeleteObject(source);

    source = BlueWithRedMiddle(8, 8);
    HBITMAP grey = btnimg::CreateGrayscaleBitmap(source, 8, 8, RGB(255, 0, 0));
    HBITMAP darker = btnimg::CreateDarkerBitmap(source, 8, 8, RGB(255, 0, 0));
    // Pure blue has only the last weight: 0.114 * 255 = 29.07 gives 29. The darker copy keeps
    // three quarters of it, 191.25, cut to 191.
    const int g = (int)(0.114 * 255);
    EXPECT_EQ(RGB(g, g, g), PixelOf(grey, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(grey, 4, 4)) << "transparent pixels stay";
    EXPECT_EQ(RGB(0, 0, 191), PixelOf(darker, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(darker, 4, 4));
    EXPECT_EQ(RGB(0, 0, 255), PixelOf(source, 0, 0)) << "the source is left alone";
    DeleteObject(grey);
    DeleteObject(darker);

    // Through the button: -3 makes a darker rest bitmap with the active
    // bitmap's transparent colour; -2 a grey one.
    TestButton b;
    // The constant is cast to a bitmap handle but is a request, not a handle: the button makes the
    // rest bitmap itself. The source is not deleted by the test from here on, because the button
    // now holds it.
    ASSERT_EQ(IMGBTN_OK, b.SetBitmaps(source, RGB(255, 0, 0), (HBITMAP)IMGBTN_AUTO_DARKER, 0));
    EXPECT_EQ(RGB(255, 0, 0), b.Bitmap(1).transparent);
    EXPECT_EQ(RGB(0, 0, 191), PixelOf(b.Bitmap(1).bitmap, 0, 0));
    ASSERT_EQ(IMGBTN_OK, b.SetBitmaps(BlueWithRedMiddle(8, 8), RGB(255, 0, 0), (HBITMAP)IMGBTN_AUTO_GRAY, 0));
    EXPECT_EQ(RGB(g, g, g), PixelOf(b.Bitmap(1).bitmap, 0, 0));
    EXPECT_EQ(8u, b.Bitmap(1).width);

    // A picture handed out keeps its transparent colour; the button frees its mask.
    CImageButton::BitmapRecord taken = b.TakeActiveBitmap();
    ASSERT_NE(nullptr, taken.bitmap);
    EXPECT_EQ(nullptr, taken.mask);
    // Making a mask blackens the key pixels, so red here means that the key colour was painted
    // back before the picture was handed out. The test owns the bitmap from now on and deletes it.
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(taken.bitmap, 4, 4));
    EXPECT_EQ(nullptr, b.Bitmap(0).bitmap);
    DeleteObject(taken.bitmap);

    // Icons: a grey copy keeps black and greys the rest.
    ICONINFO ii = {};
    ii.fIcon = TRUE;
    ii.hbmColor = BlueWithRedMiddle(16, 16);
    ii.hbmMask = CreateBitmap(16, 16, 1, 1, nullptr);
    // CreateIconIndirect copies both bitmaps, so the originals can be deleted at once.
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    ASSERT_EQ(IMGBTN_OK, b.SetIcon(icon, (HICON)IMGBTN_AUTO_GRAY));
    EXPECT_EQ(16u, b.Icon(0).width);
    ASSERT_NE(nullptr, b.Icon(1).icon);
    ICONINFO gi = {};
    // GetIconInfo creates new bitmaps on each call, which the caller has to delete.
    ASSERT_TRUE(GetIconInfo(b.Icon(1).icon, &gi));
    EXPECT_EQ(RGB(g, g, g), PixelOf(gi.hbmColor, 0, 0));
    DeleteObject(gi.hbmColor);
    DeleteObject(gi.hbmMask);
}

TEST(ImageButton, BackgroundAndBorderOfEachState)
{
    ParentWindow top(200, 60);
    TestButton b;
    b.Make(top.Wnd(), "");
    // Setting every second colour index to one colour gives the background the same known value in
    // each state, so every expected shade can be worked out from face.
    const COLORREF face = RGB(100, 150, 200);
    for (int i = 0; i < IMGBTN_MAX_COLORS; i += 2)
        b.SetColor((unsigned char)i, face, 0);
    const COLORREF light1 = LighterShade(face, 1.5f), dark1 = DarkerShade(face, 0.75f);
    const COLORREF light2 = LighterShade(face, 1.25f), dark2 = DarkerShade(face, 0.5f);
    // The corners tell the border apart: light at the top left and dark at the bottom right looks
    // raised, the reverse sunken. The inner pixel (1, 1) shows whether a second ring lies inside
    // the first, as for the bevelled button at rest, where it is light2.
    struct Case {
        const char* what;
        int flat, hover;
        UINT state;
        COLORREF topLeft, bottomRight, inner;
    } cases[] = {
        {"flat at rest: only the background", 1, 0, 0, face, face, face},
        {"flat, hovered: raised", 1, 1, 0, light1, dark1, face},
        {"flat, pressed: sunken", 1, 1, ODS_SELECTED, dark1, light1, face},
        {"bevelled at rest", 0, 0, 0, light1, dark2, light2},
        {"bevelled, pressed: one dark frame", 0, 0, ODS_SELECTED, dark1, dark1, face},
        {"bevelled, focused: a black frame", 0, 0, ODS_FOCUS, RGB(0, 0, 0), RGB(0, 0, 0), light1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        b.SetFlat(k.flat, 0);
        b.Hover(k.hover);
        // The canvas starts in a colour that none of the rows expects, so a pixel the button fails
        // to paint cannot pass by accident.
        Canvas c(80, 30, RGB(1, 1, 1));
        b.DrawInto(c, k.state);
        EXPECT_EQ(k.topLeft, c.At(0, 0));
        EXPECT_EQ(k.bottomRight, c.At(79, 29));
        EXPECT_EQ(k.inner, c.At(1, 1));
        EXPECT_EQ(face, c.At(40, 15)) << "the middle";
    }
    // The focused bevelled button: the dotted focus rectangle 3 pixels in.
    b.SetFlat(0, 0);
    b.Hover(0);
    Canvas f(80, 30, RGB(1, 1, 1));
    b.DrawInto(f, ODS_FOCUS);
    // A dotted line leaves gaps, so only some of the 74 pixels on this row differ from the
    // background; more than 20 is enough to prove that it is there.
    int dots = 0;
    for (int x = 3; x < 77; ++x)
        dots += f.At(x, 3) != face;
    EXPECT_GT(dots, 20);
    // Check mode with the borderless look: no border and no frame, even focused.
    b.SetCheckMode(2, 0);
    Canvas chk(80, 30, RGB(1, 1, 1));
    b.DrawInto(chk, ODS_FOCUS);
    EXPECT_EQ(face, chk.At(0, 0));
    EXPECT_EQ(face, chk.At(79, 29));
    EXPECT_EQ(face, chk.At(1, 1));
}

TEST(ImageButton, DisabledCaptionInTheButtonsOwnShades)
{
    ParentWindow top(200, 60);
    TestButton b;
    b.Make(top.Wnd(), "Lamp");
    // The three channels differ, so the lighter and darker shades cannot be mistaken for a plain
    // grey of the system.
    const COLORREF face = RGB(200, 120, 60);
    for (int i = 0; i < IMGBTN_MAX_COLORS; i += 2)
        b.SetColor((unsigned char)i, face, 0);
    Canvas c(80, 30, RGB(1, 1, 1));
    b.DrawInto(c, ODS_DISABLED);
    EXPECT_GT(c.Count(LighterShade(face, 1.5f)), 5) << "the light copy down and right";
    EXPECT_GT(c.Count(DarkerShade(face, 0.75f)), 5) << "the dark text on top";
    // Enabled: the chosen text colour.
    b.SetColor(IMGBTN_COLOR_FG_OUT, RGB(0, 0, 0), 0);
    Canvas e(80, 30, RGB(1, 1, 1));
    b.DrawInto(e, 0);
    EXPECT_GT(e.Count(RGB(0, 0, 0)), 5);
    EXPECT_EQ(0, e.Count(DarkerShade(face, 0.75f))) << "no disabled look";

    // A disabled bitmap is embossed: its red middle does not show.
    b.SetWindowText("");
    b.SetBitmaps(BlueWithRedMiddle(16, 16), RGB(0, 0, 255), nullptr, 0);
    b.SetAlign(IMGBTN_ALIGN_CENTER, 0);
    Canvas d(80, 30, RGB(1, 1, 1));
    b.DrawInto(d, ODS_DISABLED);
    EXPECT_EQ(0, d.Count(RGB(255, 0, 0)));
    EXPECT_EQ(face, d.At(40 - 8 - 2, 15)) << "the blue key shows the background";
    // Centred on 80 x 30, the 16 x 16 picture covers x 32 to 47 and y 7 to 22, with its red part
    // at x 36 to 43 and y 11 to 18. So (40, 15) is red, and (33, 8) lies in the transparent blue.
    Canvas n(80, 30, RGB(1, 1, 1));
    b.DrawInto(n, 0);
    EXPECT_EQ(RGB(255, 0, 0), n.At(40, 15)) << "enabled: the picture centred";
    EXPECT_EQ(face, n.At(32 + 1, 7 + 1)) << "its transparent blue shows the background";
}

TEST(ImageButton, CheckModeDoubleClicksAndSystemColours)
{
    ParentWindow top(200, 60);
    TestButton b;
    b.Make(top.Wnd(), "Box");
    // Outside check mode SetCheck changes nothing.
    b.SetCheck(1);
    EXPECT_EQ(0, b.GetCheck());
    b.SetCheckMode(1);
    struct Step {
        UINT message;
        WPARAM wParam;
        int checked;
    } steps[] = {
        {BM_SETCHECK, BST_CHECKED, 1}, {BM_SETCHECK, BST_UNCHECKED, 0}, {BM_SETCHECK, BST_INDETERMINATE, 1},
        {BM_SETCHECK, 7, 0},
    };
    for (const Step& s : steps) {
        SendMessageA(b.GetSafeHwnd(), s.message, s.wParam, 0);
        EXPECT_EQ(s.checked, (int)SendMessageA(b.GetSafeHwnd(), BM_GETCHECK, 0, 0)) << s.wParam;
    }
    // A click toggles the check.
    for (int expected : {1, 0, 1}) {
        SendMessageA(b.GetSafeHwnd(), BM_CLICK, 0, 0);
        PumpMessages();
        EXPECT_EQ(expected, b.GetCheck());
    }
    // The button stays owner-drawn whatever style it is given.
    SendMessageA(b.GetSafeHwnd(), BM_SETSTYLE, BS_DEFPUSHBUTTON, 0);
    EXPECT_EQ(BS_OWNERDRAW, GetWindowLongA(b.GetSafeHwnd(), GWL_STYLE) & BS_TYPEMASK);
    EXPECT_EQ(1, b.GetDefault());
    EXPECT_TRUE(SendMessageA(b.GetSafeHwnd(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);

    // A fast second click presses the button again.
    MSG msg = {};
    msg.hwnd = b.GetSafeHwnd();
    msg.message = WM_LBUTTONDBLCLK;
    b.PreTranslateMessage(&msg);
    EXPECT_EQ((UINT)WM_LBUTTONDOWN, msg.message);

    // A system colour change brings back the default colours.
    b.SetColor(IMGBTN_COLOR_BK_OUT, RGB(9, 9, 9));
    SendMessageA(b.GetSafeHwnd(), WM_SYSCOLORCHANGE, 0, 0);
    COLORREF c = 0;
    b.GetColor(IMGBTN_COLOR_BK_OUT, &c);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), c);

    // A new button is flat, bordered on hover, and a subclassed check box is in check mode.
    TestButton fresh;
    EXPECT_EQ(1, fresh.IsFlat());
    TestButton box;
    // The window is created as a real check box. The button takes check mode from that style and
    // then replaces it with the owner-drawn one.
    box.Make(top.Wnd(), "x", RECT{0, 30, 60, 50}, BS_AUTOCHECKBOX);
    EXPECT_EQ(1, box.GetCheckMode());
    EXPECT_EQ(BS_OWNERDRAW, GetWindowLongA(box.GetSafeHwnd(), GWL_STYLE) & BS_TYPEMASK);
}

// ---- click actions ----

namespace {

// The launcher is a plain function pointer and carries no state, so the command lines it receives
// are collected in a global. RecordStart starts no program and returns 1 as if it had.
std::vector<std::string> g_started;
int RecordStart(const char*, const char* line)
{
    g_started.push_back(line ? line : "");
    return 1;
}

const char kRoot[] = "Software\\CorvelleTests\\Button";

// While one of these exists, CLink looks up the browser in a private registry branch and hands its
// command line to the recorder. Tests that click a button with an address need one, or a real
// browser could start.
struct RecordedBrowser {
    HKEY user = nullptr, classes = nullptr;
    RecordedBrowser()
    {
        // Removes what an earlier, interrupted run may have left, so that the lookup sees only the
        // values written here.
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\User").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &user, nullptr);
        RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\Classes").c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &classes, nullptr);
        // The lookup chain has two steps: the .htm key names the class Web, and that class holds
        // the open command, with %1 standing for the address. The length of 4 includes the
        // terminating zero.
        RegCreateKeyExA(classes, ".htm", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)"Web", 4);
        RegCloseKey(key);
        RegCreateKeyExA(classes, "Web\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        const char command[] = "browser.exe \"%1\"";
        RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)command, sizeof command);
        RegCloseKey(key);
        CLink::SetRegistryRoots(user, classes);
        // Static because CLink is given a pointer to it, which has to stay valid after this
        // constructor returns.
        static const CLink::Launcher recorder = {RecordStart, nullptr, nullptr};
        CLink::SetLauncher(&recorder);
        g_started.clear();
    }
    ~RecordedBrowser()
    {
        // CLink is put back on its defaults before the keys are closed, so it is never left with
        // closed handles. The branch is deleted last, once no key in it is open.
        CLink::SetLauncher(nullptr);
        CLink::SetRegistryRoots(nullptr, nullptr);
        RegCloseKey(user);
        RegCloseKey(classes);
        RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    }
};

HWND g_menuOwner = nullptr;
int g_menuCallbacks = 0;
// Timer callback that dismisses the open menu. It kills its own timer first, so it fires once and
// cannot close a later menu.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    EndMenu();
}

// Stands in for the window that owns the menu: it counts the call-back message and keeps the ids
// of the commands it is sent.
class MenuSink : public CWnd {
public:
    std::vector<UINT> commands;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_APP + 5)
            ++g_menuCallbacks;
        if (m == WM_COMMAND)
            commands.push_back(LOWORD(w));
        return CWnd::WindowProc(m, w, l);
    }
};

} // namespace

TEST(ImageButton, ClickActionsOpenOnlyWebAddresses)
{
    RecordedBrowser browser;
    ParentWindow top(200, 60);
    TestButton b;
    b.Make(top.Wnd(), "Go");
    // Only http and https addresses reach the launcher. A program path, a command line, a file
    // address and another scheme are all ignored on a click.
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"http://corvelle.example/page", true},
        {"https://corvelle.example/page", true},
        {"C:\\windows\\system32\\calc.exe", false},
        {"cmd /c del *", false},
        {"file:///C:/boot.ini", false},
        {"orvane://world", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.url);
        // Cleared in every round, so the count belongs to this address alone.
        g_started.clear();
        b.SetURL(k.url);
        SendMessageA(b.GetSafeHwnd(), BM_CLICK, 0, 0);
        PumpMessages();
        ASSERT_EQ(k.opens ? 1u : 0u, g_started.size());
    }
    // A long address is cut, never written past the buffer.
    std::string longUrl = "http://corvelle.example/" + std::string(600, 'a');
    b.SetURL(longUrl.c_str());
    // The address has 624 characters; 259 are kept, which together with the terminating zero makes
    // 260. A null address empties the stored one.
    EXPECT_EQ(259u, std::strlen(b.GetURL()));
    b.SetURL(nullptr);
    EXPECT_STREQ("", b.GetURL());
}

TEST(ImageButton, AMenuWinsOverTheAddress)
{
    RecordedBrowser browser;
    ParentWindow top(200, 60);
    MenuSink sink;
    sink.CreateEx(0, "STATIC", "sink", WS_CHILD, CRect(0, 0, 1, 1), top.Wnd(), 9);
    TestButton b;
    b.Make(top.Wnd(), "Menu");
    b.SetURL("http://corvelle.example/");
    // The test program's menu and toolbar.
    ASSERT_EQ(IMGBTN_OK, b.SetMenu(200, sink.GetSafeHwnd(), COwnerMenu::DrawFlat, 200));
    b.SetMenuCallback(sink.GetSafeHwnd(), WM_APP + 5);
    ASSERT_NE(nullptr, COwnerMenu::FindKitMenu(GetSubMenu(b.Menu().GetSafeHmenu(), 0)));
    g_menuCallbacks = 0;
    // The timer has to be set before the click: the menu runs its own message loop inside
    // SendMessage, so the click does not return until something closes the menu. That loop
    // delivers the timer after 300 ms.
    SetTimer(nullptr, 0, 300, CloseMenu);
    SendMessageA(b.GetSafeHwnd(), BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_EQ(1, g_menuCallbacks) << "the call-back hears of the menu before it shows";
    EXPECT_TRUE(g_started.empty()) << "the address is not opened";
    EXPECT_TRUE(sink.commands.empty()) << "a dismissed menu sends nothing";
    sink.DestroyWindow();
}

// ---- the skin button control ----

namespace {

// The same direct drawing as TestButton, for the skin control, plus access to the element in which
// the control records its state.
class TestButtonCtrl : public CIButtonCtrl {
public:
    using CIButtonCtrl::CIButtonCtrl;
    IButtonElem* Elem() { return ButtonElem(); }
    void DrawInto(Canvas& c, UINT state)
    {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.hwndItem = GetSafeHwnd();
        dis.hDC = c.dc;
        dis.rcItem = RECT{0, 0, c.w, c.h};
        dis.itemState = state;
        DrawItem(&dis);
    }
};

// The check bitmaps' own pixels: 144 has a black check mark, 145 none.
int BlackPixels(const Canvas& c) { return c.Count(RGB(0, 0, 0)); }

} // namespace

TEST(ButtonCtrl, DefaultsCaptionsAndCheckBitmaps)
{
    ParentWindow top(200, 60);
    IButtonElem plain("b");
    TestButtonCtrl push(1001, top.Wnd(), &plain);
    EXPECT_EQ(60, push.Elem()->size.cx);
    EXPECT_EQ(20, push.Elem()->size.cy);
    EXPECT_STREQ("is-checked", push.Elem()->savedParams.Get()) << "the check state is saved with the window";
    EXPECT_EQ(BS_OWNERDRAW, GetWindowLongA(push.GetSafeHwnd(), GWL_STYLE) & BS_TYPEMASK);
    EXPECT_EQ(1001, GetDlgCtrlID(push.GetSafeHwnd()));

    // The caption ends at the first line feed, and a carriage return directly before it goes too.
    // A carriage return on its own stays, and a leading line feed leaves an empty caption. The
    // element and the window must agree.
    struct Caption {
        const char* in;
        const char* caption;
    } captions[] = {
        {"Look", "Look"}, {"Look\naround", "Look"}, {"Look\r\naround", "Look"}, {"a\rb", "a\rb"}, {"\n", ""},
    };
    for (const Caption& k : captions) {
        EXPECT_EQ(1, push.PutText(CString(k.in), nullptr));
        EXPECT_STREQ(k.caption, push.Elem()->text.Get()) << k.in;
        char text[32];
        GetWindowTextA(push.GetSafeHwnd(), text, sizeof text);
        EXPECT_STREQ(k.caption, text);
    }

    // A check box made from a checked element shows the check mark and no border.
    IButtonElem checked("c");
    checked.buttonType.value = BUTTON_CHECKBOX;
    checked.isChecked = 1;
    checked.text = "Sound";
    TestButtonCtrl box(1002, top.Wnd(), &checked);
    EXPECT_EQ(2, box.IsBorderlessCheck() + box.GetCheckMode());
    EXPECT_EQ(1, box.GetCheck());
    EXPECT_EQ(IMGBTN_ALIGN_HORIZ, box.GetAlign());
    EXPECT_EQ(13u, box.Bitmap(0).width);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    Canvas on(80, 20, RGB(1, 1, 1));
    // Drawn with focus, the state that frames a normal bevelled button, so plain corners prove
    // that the box has no border.
    box.DrawInto(on, ODS_FOCUS);
    const int markOn = BlackPixels(on);
    EXPECT_EQ(face, on.At(0, 0)) << "no border";
    EXPECT_EQ(face, on.At(79, 19));
    // A click toggles it to the empty box.
    SendMessageA(box.GetSafeHwnd(), BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_EQ(0, box.GetCheck());
    // Starts at a value that is no check state, so a call that leaves it untouched fails. The
    // element is read only after GetCheckFlag, because that call is what brings it up to date.
    int flag = -1;
    box.GetCheckFlag(flag);
    EXPECT_EQ(0, flag);
    EXPECT_EQ(0, box.Elem()->isChecked) << "GetCheckFlag stores the live state";
    Canvas off(80, 20, RGB(1, 1, 1));
    box.DrawInto(off, 0);
    // Black pixels of the caption may be in both counts, so the test compares the two drawings and
    // does not expect an exact number.
    EXPECT_GT(markOn, BlackPixels(off) + 10) << "the check mark went away";

    // Radio buttons draw the 14 x 14 marks.
    IButtonElem radio("r");
    radio.buttonType.value = BUTTON_RADIO;
    TestButtonCtrl r(1003, top.Wnd(), &radio);
    EXPECT_EQ(14u, r.Bitmap(0).width);
    EXPECT_EQ(RGB(255, 0, 0), r.Bitmap(0).transparent);
    Canvas ro(80, 20, RGB(1, 1, 1));
    r.DrawInto(ro, 0);
    EXPECT_EQ(0, ro.Count(RGB(255, 0, 0))) << "the red corners are transparent";
    EXPECT_EQ(face, ro.At(3, 3));
}

TEST(ButtonCtrl, GroupNotices)
{
    ParentWindow top(200, 60);
    RecEvents events;
    // One action and the notices it must cause, in order. The number in a notice is 0 for leaving
    // a group, 1 for joining, 2 for checked and 3 for unchecked.
    struct Step {
        const char* what;
        std::function<void(TestButtonCtrl&)> act;
        std::vector<std::string> calls;
    };
    // Runs a list of steps on one new control. State carries over from step to step, so their
    // order matters; only the recorded calls are cleared in between. The handler is attached after
    // construction, so joining the element's own group is not recorded.
    auto run = [&](int type, const char* group, std::vector<Step> steps) {
        IButtonElem e("g");
        e.buttonType.value = type;
        e.group = group;
        events.calls.clear();
        TestButtonCtrl b(1001, top.Wnd(), &e);
        EXPECT_TRUE(events.calls.empty()) << "nothing is reported before the handler is set";
        b.SetClientEventHandler(&events);
        for (Step& s : steps) {
            SCOPED_TRACE(s.what);
            events.calls.clear();
            s.act(b);
            EXPECT_EQ(s.calls, events.calls);
        }
    };
    // After "none" no group is stored, so joining b reports no leaving. Moving from b to c reports
    // both, the old group first.
    run(BUTTON_RADIO, "a", {
        {"\"none\" leaves a and stores no group", [](TestButtonCtrl& b) { b.SetGroup("none"); }, {"ButtonGroup a 0"}},
        {"joining b", [](TestButtonCtrl& b) { b.SetGroup("b"); }, {"ButtonGroup b 1"}},
        {"the same group again: nothing", [](TestButtonCtrl& b) { b.SetGroup("b"); }, {}},
        {"moving from b to c", [](TestButtonCtrl& b) { b.SetGroup("c"); }, {"ButtonGroup b 0", "ButtonGroup c 1"}},
    });
    run(BUTTON_RADIO, "g", {
        {"checked", [](TestButtonCtrl& b) { b.SetCheckFlag(1, 1); }, {"ButtonGroup g 2"}},
        {"unchecked", [](TestButtonCtrl& b) { b.SetCheckFlag(0, 1); }, {"ButtonGroup g 3"}},
        {"without notify", [](TestButtonCtrl& b) { b.SetCheckFlag(1, 0); }, {}},
        {"a check box of the group joins", [](TestButtonCtrl& b) { b.SetButtonType(BUTTON_CHECKBOX); }, {"ButtonGroup g 1"}},
        {"a push button leaves", [](TestButtonCtrl& b) { b.SetButtonType(BUTTON_PUSH); }, {"ButtonGroup g 0"}},
        {"a push button reports no check", [](TestButtonCtrl& b) {
             // The check is made inside the step because the control lives only as long as this
             // run.
             b.SetCheckFlag(1, 1);
             EXPECT_EQ(0, b.GetCheck()) << "and shows unchecked";
         }, {}},
    });
    run(BUTTON_PUSH, "", {
        {"a push button joining a group reports it", [](TestButtonCtrl& b) { b.SetGroup("p"); }, {"ButtonGroup p 1"}},
        {"its type set to push reports leaving", [](TestButtonCtrl& b) { b.SetButtonType(BUTTON_PUSH); }, {"ButtonGroup p 0"}},
        {"no group: silent", [](TestButtonCtrl& b) {
             // Setting the type to push reported leaving p but kept the name, so clearing the
             // group reports leaving p once more. With no group left, the type change and the
             // check that follow are silent.
             b.SetGroup("");
             b.SetButtonType(BUTTON_RADIO);
             b.SetCheckFlag(1, 1);
         }, {"ButtonGroup p 0"}},
    });
}

TEST(ButtonCtrl, APictureSetAsideKeepsItsTransparentAreas)
{
    ParentWindow top(200, 60);
    IButtonElem e("p");
    TestButtonCtrl b(1001, top.Wnd(), &e);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Blue is this picture's transparent colour; its middle is red.
    b.SetBitmaps(BlueWithRedMiddle(16, 16), RGB(0, 0, 255), nullptr, 0);
    auto draw = [&](Canvas& c) { b.DrawInto(c, 0); };
    Canvas before(60, 20, RGB(1, 1, 1));
    draw(before);
    ASSERT_EQ(RGB(255, 0, 0), before.At(30, 10));
    ASSERT_EQ(face, before.At(23, 3)) << "the blue corner shows the background";

    // A check box shows its own check bitmaps, so the picture moves into HeldPicture until the
    // type allows it again.
    b.SetButtonType(BUTTON_CHECKBOX);
    EXPECT_NE(nullptr, b.HeldPicture().bitmap);
    EXPECT_EQ(nullptr, b.HeldPicture().mask) << "the held mask is freed";
    Canvas box(60, 20, RGB(1, 1, 1));
    draw(box);
    EXPECT_EQ(0, box.Count(RGB(255, 0, 0))) << "the picture is set aside";

    // The mask was freed while the picture was held and has to be made again from the key colour.
    // That works only if the pixels blackened by the first mask were painted back to blue;
    // otherwise the corner would be drawn black.
    b.SetButtonType(BUTTON_PUSH);
    EXPECT_EQ(nullptr, b.HeldPicture().bitmap);
    Canvas after(60, 20, RGB(1, 1, 1));
    draw(after);
    EXPECT_EQ(RGB(255, 0, 0), after.At(30, 10)) << "given back";
    EXPECT_EQ(face, after.At(23, 3)) << "still transparent, not black";
}

TEST(ImageButton, TooltipAndSizeToContent)
{
    ParentWindow top(200, 60);
    TestButton b;
    b.Make(top.Wnd(), "Tip");
    // The cast selects the overload that takes a string; a bare nullptr does not say which one is
    // meant.
    b.SetTooltipText(static_cast<const char*>(nullptr));
    EXPECT_EQ(nullptr, b.ToolTip().GetSafeHwnd()) << "a null text is ignored";
    b.SetTooltipText("Light the lamp");
    ASSERT_NE(nullptr, b.ToolTip().GetSafeHwnd());
    EXPECT_EQ(1, b.ToolTip().GetToolCount());
    EXPECT_EQ(400, b.ToolTip().GetMaxTipWidth());
    b.SetTooltipText("Dim the lamp");
    EXPECT_EQ(1, b.ToolTip().GetToolCount()) << "one tool, its text replaced";
    CString text;
    b.ToolTip().GetText(text, &b, 1);
    EXPECT_STREQ("Dim the lamp", text);

    // Sized to the active bitmap, without margins.
    b.SetBitmaps(BlueWithRedMiddle(24, 12), RGB(0, 0, 255), nullptr, 0);
    b.SizeToContent();
    RECT r;
    GetWindowRect(b.GetSafeHwnd(), &r);
    EXPECT_EQ(24, r.right - r.left);
    EXPECT_EQ(12, r.bottom - r.top);
}

TEST(ImageButton, HoverFollowsTheRealPointer)
{
    ParentWindow top(200, 60);
    TestButton flat, bevelled;
    flat.Make(top.Wnd(), "Flat", RECT{10, 10, 90, 40});
    bevelled.Make(top.Wnd(), "Bevel", RECT{100, 10, 180, 40});
    bevelled.SetFlat(0);
    // The window is brought to the front so that the pointer is over these buttons and not over
    // another program's window. This test moves the real pointer.
    SetForegroundWindow(GetAncestor(top.Hwnd(), GA_ROOT));
    // Moves the pointer into the window and pumps until the condition holds
    // (the leave notice comes from the system's tracking, a moment later).
    auto pointAt = [&](HWND h, const std::function<bool()>& done) {
        RECT r;
        GetWindowRect(h, &r);
        SetCursorPos(r.left + 20, r.top + 10);
        // Waits at most 150 * 20 ms, 3 seconds. If the condition never holds the loop just ends,
        // and the check after the call reports the failure.
        for (int i = 0; i < 150 && !done(); ++i) {
            PumpMessages();
            Sleep(20);
        }
        PumpMessages();
    };
    pointAt(flat.GetSafeHwnd(), [&] { return flat.IsHovering() != 0; });
    EXPECT_EQ(1, flat.IsHovering());
    // The pointer goes to the bevelled button while the wait is for the flat one to lose its
    // hover, so both results can be checked after a single move.
    pointAt(bevelled.GetSafeHwnd(), [&] { return flat.IsHovering() == 0; });
    EXPECT_EQ(0, flat.IsHovering()) << "leaving ends the hover";
    EXPECT_EQ(0, bevelled.IsHovering()) << "hover shows only while flat";
    pointAt(flat.GetSafeHwnd(), [&] { return flat.IsHovering() != 0; });
    EXPECT_EQ(1, flat.IsHovering());
    // The pointer is still over the button, so the hover ends because of the message and not
    // because the pointer left.
    SendMessageA(flat.GetSafeHwnd(), WM_CANCELMODE, 0, 0);
    EXPECT_EQ(0, flat.IsHovering());
}

TEST(ButtonCtrl, APictureGivenToACheckBoxShowsOnceItIsAPushButton)
{
    std::string dir = testsupport::TempDir("button_ctrl");
    ColRGBA green[16];
    for (ColRGBA& p : green)
        p = ColRGBA{0, 200, 0, 255};
    const std::string path = dir + "green.bmp";
    ASSERT_TRUE(writePixels(path.c_str(), ICON_BMP, green, 4, 4));
    ParentWindow top(200, 60);
    IButtonElem e("c");
    e.buttonType.value = BUTTON_CHECKBOX;
    TestButtonCtrl b(1001, top.Wnd(), &e);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // The control reads from the open file, and the caller still closes it.
    EXPECT_EQ(1, b.PutFile(f, CString("green.bmp")));
    std::fclose(f);
    // The picture is loaded and recorded in the element at once, but it is held back because the
    // check box is using the button's bitmaps.
    EXPECT_NE(nullptr, b.HeldPicture().bitmap);
    EXPECT_EQ(IString::KindPicture, b.Elem()->image.kind);
    Canvas box(60, 20, RGB(1, 1, 1));
    b.DrawInto(box, 0);
    EXPECT_EQ(0, box.Count(RGB(0, 200, 0))) << "hidden while a check box";
    b.SetButtonType(BUTTON_PUSH);
    Canvas push(60, 20, RGB(1, 1, 1));
    b.DrawInto(push, 0);
    // All 4 x 4 = 16 pixels show, so no part was cut off or treated as transparent.
    EXPECT_EQ(16, push.Count(RGB(0, 200, 0))) << "the picture, centred";
    EXPECT_EQ(4u, b.Bitmap(0).width) << "no check bitmap any more";
    // A file that is no picture: the element records none, the picture stays.
    const std::string junk = dir + "junk.png";
    FILE* j = std::fopen(junk.c_str(), "wb");
    std::fputs("no picture", j);
    std::fclose(j);
    j = std::fopen(junk.c_str(), "rb");
    b.PutFile(j, CString("junk.png"));
    std::fclose(j);
    // The element and the button differ on purpose here: the element no longer names a picture,
    // while the button goes on showing the one it has.
    EXPECT_EQ(IString::KindText, b.Elem()->image.kind);
    EXPECT_NE(nullptr, b.Bitmap(0).bitmap);
}
