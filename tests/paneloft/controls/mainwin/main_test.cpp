// Skin main windows built from elements: title, place, size, icon, alpha,
// menu and status bar; commands and close requests posted as message 2027;
// window state, the work-area fit, flashing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "classlib.h"
#include <commctrl.h>

#include "controls/bar/IBarCtrl.h"
#include "controls/mainwin/IMainCtrl.h"
#include "fixture.h"
#include "mirelith/pixels.h"
#include "process.h"

namespace {

// The tests give this number to SetMessage and Target::Take filters the queue by it, so both sides
// must use the same constant.
const UINT kCommand = 2027;

std::string S(const CString& s) { return std::string(static_cast<const char*>(s)); }

// The program's side: attaches a menu bar when a window names one.
class MainEvents : public RecEvents {
public:
    // Owns the menu bars made in MenuChanged. CWnd::SetMenu is given just a pointer, so a bar
    // freed when the callback returns could not stay on the window.
    std::vector<std::unique_ptr<CMenu>> menus;
    CMenu* systemMenu = nullptr;
    std::vector<UINT> sysCommands;
    void SystemMenu(CMenu* menu) override { systemMenu = menu; }
    void SysCommand(UINT id, LPARAM) override { sysCommands.push_back(id); }
    // The base class is called first so that the call is logged in ev.calls even when no menu is
    // built. A bar is made just for which == 0, a window that is a CIMainCtrl, and an element that
    // names a menu.
    void MenuChanged(CWnd* wnd, int which) override
    {
        RecEvents::MenuChanged(wnd, which);
        CIMainCtrl* main = dynamic_cast<CIMainCtrl*>(wnd);
        if (which != 0 || !main) return;
        CString name;
        main->GetMenu(name);
        if (name.IsEmpty()) return;
        auto bar = std::make_unique<CMenu>();
        CMenu file;
        bar->CreateMenu();
        file.CreatePopupMenu();
        file.AppendMenu(MF_STRING, 4001, "&Quit");
        // Once appended, the popup belongs to the bar. Detach takes the handle out of the local
        // CMenu, whose destructor would otherwise destroy the popup at the end of this function.
        bar->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), "&File");
        // The CWnd:: qualifier picks the window function that takes a menu object, whatever the
        // derived class declares under the same name.
        main->CWnd::SetMenu(bar.get());
        menus.push_back(std::move(bar));
    }
};

// A window that receives the posted commands.
class Target {
public:
    // Made without WS_VISIBLE, so it never takes the activation from the window under test; it
    // needs a handle and a message queue, nothing more.
    Target() { m_wnd.CreateEx(0, "STATIC", "target", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
    ~Target() { m_wnd.DestroyWindow(); }
    CWnd* Wnd() { return &m_wnd; }
    // The posted command messages, in order: (wParam, lParam).
    std::vector<std::pair<WPARAM, LPARAM>> Take()
    {
        // Drains the queue: PeekMessageA runs until no message numbered kCommand is left for this
        // window, and its range kCommand to kCommand leaves other messages where they are. A
        // second call therefore returns just what was posted since the first.
        std::vector<std::pair<WPARAM, LPARAM>> out;
        MSG msg;
        while (::PeekMessageA(&msg, m_wnd.GetSafeHwnd(), kCommand, kCommand, PM_REMOVE))
            out.emplace_back(msg.wParam, msg.lParam);
        return out;
    }

private:
    CWnd m_wnd;
};

// A picture in the resource cache; returns its plain name.
std::string TempPng(const char* name, ColRGBA colour)
{
    // The name is appended to the folder with nothing in between. Callers that clean up build the
    // same path again from UsePictureFolders() and the returned name.
    std::string path = UsePictureFolders() + name;
    std::vector<ColRGBA> px(48 * 48, colour);
    // Draws a white diagonal, so the picture is not one flat colour. The index i * 48 + i runs
    // from 0 to 47 * 48 + 47 = 2303, the last of the 2304 pixels.
    for (int i = 0; i < 48; ++i) px[i * 48 + i] = ColRGBA{255, 255, 255, 255};
    writePixels(path.c_str(), ICON_PNG, px.data(), 48, 48);
    return name;
}

// The caller owns the returned element; the tests put it straight into a unique_ptr. Width and
// height mean the client area above the status bar, not the outer window.
IMainElem* NewMain(const char* id, int x, int y, int w, int h, bool visible = true)
{
    IMainElem* e = new IMainElem(id);
    e->pos = IPosition(x, y);
    e->size = ISize(w, h);
    e->isVisible = visible ? 1 : 0;
    return e;
}

// SPI_GETWORKAREA reports the primary monitor without the task bar. Expected places are computed
// from it because the screen size differs between machines.
CRect WorkArea()
{
    CRect work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

}  // namespace

// Carries one element through the whole window: set every field of interest, apply it, then check
// both what Windows reports and what the control's own element holds. The two can drift apart, so
// neither check replaces the other.
TEST(MainWindow, BuiltFromAnElement)
{
    std::string icon = TempPng("mainwin_icon.png", ColRGBA{200, 40, 40, 255});
    std::unique_ptr<IMainElem> elem(NewMain("main", 100, 80, 400, 300));
    // The blanks at both ends are there to be trimmed; the window text and GetTitle are both
    // expected without them.
    elem->title = "  My World  ";
    elem->icon = icon.c_str();
    elem->alpha = IValue(200);
    elem->menu = "menu";
    elem->macro = "macro";
    MainEvents ev;
    Target target;
    CIMainCtrl main(1000, nullptr, elem.get());
    main.SetClientEventHandler(&ev);
    main.SetMessage(kCommand, target.Wnd());
    // The constructor ran before a handler was attached, so the element is applied again here for
    // the handler to hear of the menu and the macro.
    main.Update(elem.get(), 1);
    PumpMessages();

    CString text;
    main.GetWindowText(text);
    EXPECT_EQ("My World", S(text));
    main.GetTitle(text);
    EXPECT_EQ("My World", S(text));

    // Place: the outer window's top left; size: the client area above the bar.
    CRect wr, client, inner;
    main.GetWindowRect(&wr);
    EXPECT_EQ(100, wr.left);
    EXPECT_EQ(80, wr.top);
    main.GetTrueClientRect(inner);
    EXPECT_EQ(400, inner.Width());
    EXPECT_EQ(300, inner.Height());
    ASSERT_NE(nullptr, main.GetStatusCtrl());
    CRect bar;
    main.GetStatusCtrl()->GetWindowRect(&bar);
    main.GetClientRect(&client);
    // The plain client rectangle still includes the strip under the status bar, while
    // GetTrueClientRect leaves it out. Hence 300 for the inner height and 300 plus the bar's
    // height here.
    EXPECT_EQ(300 + bar.Height(), client.Height());
    // Sync must come before reading the element: it brings pos and size in line with the real
    // window, in the same units the element was filled with.
    main.Sync();
    EXPECT_EQ(IPosition(100, 80), main.GetMainElem()->pos);
    EXPECT_EQ(ISize(400, 300), main.GetMainElem()->size);

    // Frame: caption, sizing frame, close and minimise boxes, a task-bar button.
    DWORD style = main.GetStyle();
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask demands
    // both; a test for non-zero would pass with a mere border.
    EXPECT_EQ(static_cast<DWORD>(WS_CAPTION), style & WS_CAPTION);
    EXPECT_NE(0u, style & WS_THICKFRAME);
    EXPECT_NE(0u, style & WS_SYSMENU);
    EXPECT_NE(0u, style & WS_MINIMIZEBOX);
    EXPECT_NE(0u, main.GetExStyle() & WS_EX_APPWINDOW);

    // Icon: made from the picture, 32 x 32, shown as the big icon.
    ASSERT_NE(nullptr, main.GetOwnIcon());
    EXPECT_EQ(main.GetOwnIcon(), main.CWnd::GetIcon(TRUE));
    // GetIconInfo hands out fresh copies of the colour and mask bitmaps, which the caller must
    // delete. The 48 x 48 source has to come out scaled to 32 x 32.
    ICONINFO ii = {};
    ASSERT_TRUE(::GetIconInfo(main.GetOwnIcon(), &ii));
    BITMAP bm = {};
    ::GetObjectA(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(32, bm.bmWidth);
    EXPECT_EQ(32, bm.bmHeight);
    ::DeleteObject(ii.hbmColor);
    ::DeleteObject(ii.hbmMask);
    // kind is 2 while the field holds a name and 1 once it has been emptied, as the failed PutIcon
    // further down shows.
    EXPECT_EQ(2u, main.GetMainElem()->icon.kind);
    EXPECT_STREQ(icon.c_str(), main.GetMainElem()->icon.Get());

    // Alpha through the layered style.
    int alpha = 0;
    // Read twice on purpose: GetAlpha gives the control's value, GetLayeredWindowAttributes what
    // the window really uses.
    main.GetAlpha(alpha);
    EXPECT_EQ(200, alpha);
    BYTE a = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(main.GetSafeHwnd(), nullptr, &a, &flags));
    EXPECT_EQ(200, a);

    // Menu and macro set through the program.
    HMENU menu = ::GetMenu(main.GetSafeHwnd());
    ASSERT_NE(nullptr, menu);
    // The single item is the File popup that MainEvents::MenuChanged attached, which proves that
    // the name "menu" travelled from the element to the handler.
    EXPECT_EQ(1, ::GetMenuItemCount(menu));
    bool menuCall = false, macroCall = false;
    for (auto& c : ev.calls) {
        menuCall |= c == "MenuChanged 0";
        macroCall |= c == "MacroSetChanged";
    }
    EXPECT_TRUE(menuCall);
    EXPECT_TRUE(macroCall);

    // An unreadable icon resets the window to the master icon.
    std::string bad = UsePictureFolders() + icon + ".txt";
    // Written, closed and opened again for reading, because PutIcon takes an open FILE. The caller
    // keeps the handle and closes it after the call. A result of 0 means that no icon was made.
    FILE* f = std::fopen(bad.c_str(), "wb");
    std::fputs("not a picture", f);
    std::fclose(f);
    f = std::fopen(bad.c_str(), "rb");
    EXPECT_EQ(0, main.PutIcon(f, CString(bad.c_str())));
    std::fclose(f);
    EXPECT_EQ(nullptr, main.GetOwnIcon());
    EXPECT_EQ(1u, main.GetMainElem()->icon.kind);
    EXPECT_STREQ("", main.GetMainElem()->icon.Get());
    std::remove(bad.c_str());
    std::remove((UsePictureFolders() + icon).c_str());
}

// Checks what the window posts to its target: wParam is the command id, lParam the sending window.
// SendMessage returns after the handler has run, so the posted message is already in the queue and
// Take needs no pumping before it.
TEST(MainWindow, CommandsAndCloseArePosted)
{
    std::unique_ptr<IMainElem> elem(NewMain("main", 50, 50, 200, 150, false));
    Target target;
    CIMainCtrl main(0, nullptr, elem.get());
    main.SetMessage(kCommand, target.Wnd());
    // The cast to CWnd* comes first because the message carries a CWnd pointer. The address of a
    // base class part may differ from that of the whole object, so casting &main directly could
    // compare the wrong number.
    const LPARAM self = reinterpret_cast<LPARAM>(static_cast<CWnd*>(&main));

    main.SendMessage(WM_CLOSE);
    auto got = target.Take();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0u, got[0].first) << "a close request is id 0";
    EXPECT_EQ(self, got[0].second);
    EXPECT_TRUE(main.IsWindow()) << "the window never closes itself";

    // Button click (code 0), accelerator (code 1), menu item; not other notices.
    main.SendMessage(WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
    main.SendMessage(WM_COMMAND, MAKEWPARAM(4001, 1), 0);
    // EN_CHANGE is neither 0 nor 1 in the high word, so this one is dropped: four messages sent,
    // three posted.
    main.SendMessage(WM_COMMAND, MAKEWPARAM(1001, EN_CHANGE), 0);
    main.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    got = target.Take();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(1000u, got[0].first);
    EXPECT_EQ(4001u, got[1].first);
    EXPECT_EQ(static_cast<WPARAM>(IDCANCEL), got[2].first);
    EXPECT_TRUE(main.IsWindow()) << "Escape does not end the window";

    // A copy that differs in canClose alone, so the lost system menu and the silent WM_CLOSE can
    // be put down to that one field.
    IMainElem noClose(*elem);
    noClose.canClose = 0;
    main.Update(&noClose, 0);
    EXPECT_EQ(0u, main.GetStyle() & WS_SYSMENU);
    main.SendMessage(WM_CLOSE);
    EXPECT_TRUE(target.Take().empty()) << "can-close off posts nothing";
}

// Hands made-up messages straight to PreTranslateMessage, without a queue or real keyboard focus.
// The key press must reach the handler exactly once and the mouse move not at all, so the count is
// 1 for the two calls.
TEST(MainWindow, KeysGoToTheProgramFirst)
{
    std::unique_ptr<IMainElem> elem(NewMain("main", 50, 50, 200, 150, false));
    RecEvents ev;
    CIMainCtrl main(0, nullptr, elem.get());
    main.SetClientEventHandler(&ev);
    MSG msg = {main.GetSafeHwnd(), WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
    main.PreTranslateMessage(&msg);
    MSG other = {main.GetSafeHwnd(), WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    main.PreTranslateMessage(&other);
    int keys = 0;
    for (auto& c : ev.calls) keys += c == "TranslateKey";
    EXPECT_EQ(1, keys);
}

TEST(MainWindow, SystemMenuGoesToTheProgram)
{
    std::unique_ptr<IMainElem> elem(NewMain("main", 50, 50, 200, 150, false));
    MainEvents ev;
    CIMainCtrl main(0, nullptr, elem.get());
    main.SetClientEventHandler(&ev);
    // The handler has to be set before this call, since it is here that the handler receives the
    // system menu.
    main.MakeMainWindow();
    ASSERT_NE(nullptr, ev.systemMenu);
    // With FALSE, GetSystemMenu returns the window's own copy of the menu and does not reset it.
    // Equal handles mean that items the program adds will show up on this window.
    EXPECT_EQ(::GetSystemMenu(main.GetSafeHwnd(), FALSE), ev.systemMenu->GetSafeHmenu());
    main.SendMessage(WM_SYSCOMMAND, 0x0123, 0);  // an item the program added
    ASSERT_EQ(1u, ev.sysCommands.size());
    // The id arrives whole. Masking it with 0xFFF0, as is usual for the system's own commands,
    // would turn 0x0123 into 0x0120.
    EXPECT_EQ(0x0123u, ev.sysCommands[0]);
}

// The element asks for contradictory states, minimised, maximised and pane all at once. The
// control settles them in its own element, giving maximised 1, minimised 0 and pane 0, while the
// caller's copy keeps its three ones.
TEST(MainWindow, UpdateLeavesTheCallersElementAlone)
{
    std::unique_ptr<IMainElem> elem(NewMain("main", 50, 50, 200, 150, false));
    elem->isMinimized = 1;
    elem->isMaximized = 1;
    elem->isPane = 1;
    CIMainCtrl main(0, nullptr, elem.get());
    EXPECT_EQ(1, elem->isMinimized) << "the caller's element stays the caller's";
    EXPECT_EQ(1, elem->isMaximized);
    // Starts at -1, a value no getter should return, so a getter that writes nothing is noticed.
    int v = -1;
    main.GetMaximized(v);
    EXPECT_EQ(1, v);
    main.GetMinimized(v);
    EXPECT_EQ(0, v) << "maximised wins in the control's own element";
    main.GetPane(v);
    EXPECT_EQ(0, v) << "a main window is never a pane";
    EXPECT_FALSE(main.IsWindowVisible());

    // Hidden through the element, minimising does not show it.
    main.SetMinimized(1);
    PumpMessages();
    EXPECT_FALSE(main.IsWindowVisible());
    // The state is recorded although the window stays hidden, and it replaces the earlier
    // maximised state in the question of which one wins.
    main.GetMinimized(v);
    EXPECT_EQ(1, v);
}

// Making, placing and maximising a hidden window leaves the active window
// and the focus where they are; shown later, it comes up maximised.
TEST(MainWindow, AHiddenMaximisedWindowTakesNoFocus)
{
    // Stands in for the window the user is working in; it and its edit field hold the activation
    // and the focus that must not move.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "STATIC", "other", WS_POPUP | WS_VISIBLE | WS_CAPTION,
                               CRect(10, 10, 200, 120), nullptr, 0));
    HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20,
                                  other.GetSafeHwnd(), nullptr, nullptr, nullptr);
    ::SetActiveWindow(other.GetSafeHwnd());
    ::SetFocus(edit);
    PumpMessages();
    // A precondition, hence ASSERT: if the focus never reached the edit field, the later
    // comparisons would prove nothing.
    ASSERT_EQ(::GetFocus(), edit);

    std::unique_ptr<IMainElem> elem(NewMain("main", 50, 50, 200, 150, false));
    elem->isMaximized = 1;
    CIMainCtrl main(0, nullptr, elem.get());
    PumpMessages();
    // Placing and maximising are both repeated on the hidden window, since either could activate
    // or show it through a careless ShowWindow or SetWindowPos.
    main.SetPos(CRect(60, 60, 300, 240));
    main.SetMaximized(1);
    PumpMessages();
    EXPECT_FALSE(main.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetActiveWindow(), other.GetSafeHwnd());
    int v = 0;
    main.GetMaximized(v);
    EXPECT_EQ(1, v);

    // Showing is the step that applies the remembered state: the window must come up zoomed
    // without another SetMaximized.
    main.SetVisibleFlag(1);
    PumpMessages();
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_TRUE(main.IsZoomed());
    main.DestroyWindow();
    other.DestroyWindow();
}

namespace {
// The show and activation messages windows of this thread receive.
struct ShowLog {
    struct Msg {
        HWND wnd;
        UINT msg;
        WPARAM w;
    };
    // Static because a hook procedure gets no pointer to its owner. All ShowLog objects share this
    // list and the constructor empties it, so just one log should be alive at a time.
    static std::vector<Msg>& Msgs()
    {
        static std::vector<Msg> msgs;
        return msgs;
    }
    // WH_CALLWNDPROC sees sent messages before the window procedure does, including those sent
    // while CreateWindowEx is still running. That is how a brief show inside a constructor is
    // caught, before the test even knows the handle.
    static LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l)
    {
        const CWPSTRUCT* c = reinterpret_cast<const CWPSTRUCT*>(l);
        // A negative code must be passed on without being looked at; that is the rule for hook
        // procedures.
        if (code >= 0 && (c->message == WM_SHOWWINDOW || c->message == WM_ACTIVATE || c->message == WM_NCACTIVATE))
            Msgs().push_back({c->hwnd, c->message, c->wParam});
        return ::CallNextHookEx(nullptr, code, w, l);
    }
    HHOOK hook;
    ShowLog()
    {
        Msgs().clear();
        // Limited to the current thread and with a null module, which is right for a procedure
        // that lives in the same process.
        hook = ::SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~ShowLog() { ::UnhookWindowsHookEx(hook); }
    // Shows (WM_SHOWWINDOW TRUE) and activations the window received.
    int ShowsAndActivations(HWND wnd) const
    {
        // WM_SHOWWINDOW with wParam 0 is a hide and does not count. For WM_ACTIVATE the low word
        // alone tells the state, as the high word says whether the window is minimised. One real
        // activation may count twice, through WM_ACTIVATE and WM_NCACTIVATE; the caller compares
        // with 0, so that does no harm.
        int n = 0;
        for (const Msg& m : Msgs())
            if (m.wnd == wnd && ((m.msg == WM_SHOWWINDOW && m.w) || (m.msg == WM_ACTIVATE && LOWORD(m.w) != WA_INACTIVE) ||
                                 (m.msg == WM_NCACTIVATE && m.w)))
                ++n;
        return n;
    }
};
}  // namespace

// A hidden window is made without being shown, even for a moment, or
// activated, at its place with its frame, client area and status bar.
TEST(MainWindow, AHiddenWindowIsMadeWithoutShowingIt)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "STATIC", "other", WS_POPUP | WS_VISIBLE | WS_CAPTION, CRect(10, 10, 200, 120),
                               nullptr, 0));
    ::SetActiveWindow(other.GetSafeHwnd());
    PumpMessages();
    const CRect work = WorkArea();
    // Each switch governs its own part of the frame: titleBar gives WS_CAPTION, canResize
    // WS_THICKFRAME, canClose WS_SYSMENU. A row that turns one off must still keep the others. In
    // the last row, on a work area of 1920 x 1040, the window ends at (1919, 1039).
    const struct {
        const char* name;
        int x, y, w, h;
        int titleBar, statusBar, canResize, canClose;
        DWORD frame;     // the frame bits the window has
        CPoint placed;   // where it ends (fitted to the work area)
    } rows[] = {
        {"plain", 100, 80, 400, 300, 1, 1, 1, 1, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, {100, 80}},
        {"no title bar", 70, 90, 300, 200, 0, 1, 1, 1, WS_THICKFRAME | WS_SYSMENU, {70, 90}},
        {"fixed size", 70, 90, 300, 200, 1, 1, 0, 1, WS_CAPTION | WS_SYSMENU, {70, 90}},
        {"no status bar", 60, 50, 320, 240, 1, 0, 1, 0, WS_CAPTION | WS_THICKFRAME, {60, 50}},
        {"bare", 60, 50, 320, 240, 0, 0, 0, 0, 0, {60, 50}},
        {"far off", 5000, 5000, 300, 200, 1, 1, 1, 1, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU,
         {work.right - 1, work.bottom - 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<IMainElem> elem(NewMain("main", r.x, r.y, r.w, r.h, false));
        elem->titleBar = static_cast<uint8_t>(r.titleBar);
        elem->statusBar = static_cast<uint8_t>(r.statusBar);
        elem->canResize = static_cast<uint8_t>(r.canResize);
        elem->canClose = static_cast<uint8_t>(r.canClose);
        // Must exist before the window is made so that the hook covers the constructor. Being
        // declared earlier, it also outlives the window in each round.
        ShowLog log;
        CIMainCtrl main(0, nullptr, elem.get());
        EXPECT_EQ(0, log.ShowsAndActivations(main.GetSafeHwnd()));
        EXPECT_FALSE(main.IsWindowVisible());
        EXPECT_EQ(other.GetSafeHwnd(), ::GetActiveWindow());

        const DWORD bits = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
        EXPECT_EQ(r.frame, main.GetStyle() & bits);
        CRect pos;
        main.GetPos(pos);
        // GetPos mixes two measures: the corner is that of the outer window, the extent that of
        // the client area above the bar. For the first row that gives (100, 80, 500, 380).
        EXPECT_EQ(CRect(r.placed.x, r.placed.y, r.placed.x + r.w, r.placed.y + r.h), pos);
        CRect inner;
        main.GetTrueClientRect(inner);
        EXPECT_EQ(CSize(r.w, r.h), inner.Size());
        // Starts as the bare client area and is grown by AdjustWindowRectEx for the styles the
        // window really has; FALSE means no menu. Its corner turns negative, so just width and
        // height are compared later.
        CRect outer, frame(0, 0, r.w, r.h);
        main.GetWindowRect(&outer);
        ::AdjustWindowRectEx(&frame, main.GetStyle(), FALSE, main.GetExStyle());
        // Stays 0 without a status bar, so the height check below serves both cases: frame plus
        // client area plus bar.
        int bar = 0;
        if (r.statusBar) {
            ASSERT_NE(nullptr, main.GetStatusCtrl());
            CRect b, client;
            main.GetStatusCtrl()->GetWindowRect(&b);
            // The bar's rectangle comes in screen coordinates and has to be in the window's own
            // before it can be compared with the client area.
            main.ScreenToClient(&b);
            main.GetClientRect(&client);
            EXPECT_EQ(CRect(0, r.h, r.w, client.bottom), b) << "the bar lies below the client area";
            EXPECT_EQ(r.canResize != 0, (main.GetStatusCtrl()->GetStyle() & SBARS_SIZEGRIP) != 0);
            bar = b.Height();
        } else {
            EXPECT_EQ(nullptr, main.GetStatusCtrl());
        }
        EXPECT_EQ(frame.Width(), outer.Width());
        EXPECT_EQ(frame.Height() + bar, outer.Height());
        main.Sync();
        EXPECT_EQ(IPosition(r.placed.x, r.placed.y), main.GetMainElem()->pos);
        EXPECT_EQ(ISize(r.w, r.h), main.GetMainElem()->size);
    }
    other.DestroyWindow();
}

// The background is painted around shaped children: a bar's region and the
// region of a window that is not the skin's are both honoured.
TEST(MainWindow, BackgroundClipsToShapedChildren)
{
    std::unique_ptr<IMainElem> elem(NewMain("main", 60, 60, 320, 240, false));
    CIMainCtrl main(0, nullptr, elem.get());
    IBarElem be("bar");
    be.pos = IPosition(10, 10);
    be.size = ISize(100, 40);
    CIBarCtrl bar(0, &main, &be);
    ASSERT_TRUE(bar.GetSafeHwnd());
    // Sets the bar's exact pixels, because the sampling at the end maps bar point (x, y) to window
    // point (10 + x, 10 + y).
    bar.SetWindowPos(nullptr, 10, 10, 100, 40, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The bar makes its shape only when first drawn or asked by the clipping.
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into an existing region, hence the empty one made above, and returns
    // ERROR while the window has no region. The check makes sure that the shape is not there
    // before ClipChildren runs.
    ASSERT_EQ(ERROR, ::GetWindowRgn(bar.GetSafeHwnd(), shape));
    // Covers (10, 100) to (110, 140), but its region leaves just the 20 x 20 corner. Windows takes
    // over the region passed to SetWindowRgn, so it is not deleted here.
    HWND foreign = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 100, 100, 40, main.GetSafeHwnd(),
                                     nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SetWindowRgn(foreign, ::CreateRectRgn(0, 0, 20, 20), FALSE);
    // Has no region at all, so its full rectangle must be kept out of the background.
    HWND plain = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 200, 10, 40, 40, main.GetSafeHwnd(),
                                   nullptr, ::GetModuleHandleA(nullptr), nullptr);
    CClientDC dc(&main);
    main.ClipChildren(&dc, FALSE);
    HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
    // 1 means that the device context has a clipping region and a copy is now in clip; 0 would
    // mean none was set.
    ASSERT_EQ(1, ::GetClipRgn(dc.GetSafeHdc(), clip));
    // Point (15, 105) is (5, 5) inside the foreign window and within its region, so it is kept
    // out. Point (80, 130) is (70, 30) there, inside the window but outside the region, so the
    // background must be painted. The third point lies in the plain child, the last on open
    // ground.
    const struct {
        int x, y;
        bool paintable;
    } rows[] = {
        {15, 105, false}, {80, 130, true}, // the foreign window: its region, around it
        {210, 20, false}, {300, 100, true},
    };
    for (const auto& r : rows) EXPECT_EQ(r.paintable, ::PtInRegion(clip, r.x, r.y) != FALSE) << r.x << "," << r.y;
    // The bar was asked for its shape: the background is painted exactly
    // around it.
    ASSERT_NE(ERROR, ::GetWindowRgn(bar.GetSafeHwnd(), shape));
    // Samples every second pixel, 50 by 20 points. Both counts must end above 0: a shape filling
    // the whole rectangle, or an empty one, would pass the point checks without showing any
    // clipping around an outline.
    int covered = 0, around = 0;
    for (int y = 0; y < 40; y += 2)
        for (int x = 0; x < 100; x += 2) {
            const bool in = ::PtInRegion(shape, x, y) != FALSE;
            EXPECT_EQ(!in, ::PtInRegion(clip, 10 + x, 10 + y) != FALSE) << x << "," << y;
            ++(in ? covered : around);
        }
    EXPECT_GT(covered, 0);
    EXPECT_GT(around, 0);
    ::DeleteObject(shape);
    ::DeleteObject(clip);
    main.ClipChildren(&dc, TRUE);
    ::DestroyWindow(plain);
    ::DestroyWindow(foreign);
}

// Bars make their shapes as the window's background is first painted, so
// the window is erased once when it shows, not once more for every bar.
HWND g_erased = nullptr;
// Counted by the hook below, which has no other way to reach the test; g_erased limits the count
// to one window, as the bars get WM_ERASEBKGND too.
int g_erases = 0;
LRESULT CALLBACK CountErases(int code, WPARAM w, LPARAM l)
{
    const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(l);
    if (code == HC_ACTION && m->hwnd == g_erased && m->message == WM_ERASEBKGND) ++g_erases;
    return ::CallNextHookEx(nullptr, code, w, l);
}

TEST(MainWindow, BarsTakeTheirShapesOnTheFirstPaint)
{
    std::unique_ptr<IMainElem> elem(NewMain("main", 60, 60, 320, 240, false));
    CIMainCtrl main(0, nullptr, elem.get());
    std::vector<std::unique_ptr<CIBarCtrl>> bars;
    // Four bars, 40 high and 50 apart, end at y = 200 and so fit into the 240 high client area
    // without overlapping.
    for (int i = 0; i < 4; ++i) {
        IBarElem be(("bar" + std::to_string(i)).c_str());
        be.pos = IPosition(10, 10 + i * 50);
        be.size = ISize(100, 40);
        bars.emplace_back(new CIBarCtrl(0, &main, &be));
        bars.back()->ShowWindow(SW_SHOWNA);
    }
    // Clears out what making the bars left behind, before the counter is reset and the hook set,
    // so that just the showing is measured.
    PumpMessages();
    g_erased = main.GetSafeHwnd();
    g_erases = 0;
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, CountErases, nullptr, ::GetCurrentThreadId());
    main.SetVisibleFlag(1);
    // UpdateWindow paints at once; the pump after it lets any later repaint happen while the hook
    // still counts.
    main.UpdateWindow();
    PumpMessages();
    ::UnhookWindowsHookEx(hook);
    // A region set after the first paint would invalidate the background under that bar and cost
    // another erase, so this fails if the shapes come late.
    EXPECT_EQ(1, g_erases);
    for (auto& bar : bars) {
        HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(ERROR, ::GetWindowRgn(bar->GetSafeHwnd(), shape));
        ::DeleteObject(shape);
    }
    main.SetVisibleFlag(0);
}

// First the bare arithmetic of FitRectToWorkArea on made-up monitors, then a real window on this
// one. In the first row the left edge becomes 1920 - 1 = 1919 and the width of 400 is kept, giving
// a right edge of 2319. In the second the right edge is pulled to 1, so the left becomes -399.
TEST(MainWindow, PlacedOntoTheWorkAreaOfItsMonitor)
{
    const struct {
        CRect in, work, out;
    } rows[] = {
        // Far off the screen: one pixel stays on it.
        {{5000, 5000, 5400, 5300}, {0, 0, 1920, 1080}, {1919, 1079, 2319, 1379}},
        {{-900, -700, -500, -400}, {0, 0, 1920, 1080}, {-399, -299, 1, 1}},
        // Wider than the area: cut to it.
        {{10, 10, 3000, 200}, {0, 0, 1920, 1080}, {10, 10, 1930, 200}},
        // On a second monitor right of the first: it stays there.
        {{2000, 100, 2400, 400}, {1920, 0, 3840, 1040}, {2000, 100, 2400, 400}},
        {{4000, 100, 4400, 400}, {1920, 0, 3840, 1040}, {3839, 100, 4239, 400}},
        {{100, 100, 500, 400}, {1920, 0, 3840, 1040}, {1521, 100, 1921, 400}},
    };
    for (const auto& r : rows) {
        // The function changes the rectangle in place, so the row is copied; the return value has
        // to say whether anything moved or shrank.
        CRect got = r.in;
        bool changed = FitRectToWorkArea(got, r.work);
        EXPECT_EQ(r.out, got) << r.in.left << "," << r.in.top;
        EXPECT_EQ(r.out != r.in, changed);
    }

    // A real window placed far off ends one pixel inside the work area, and
    // its element says so.
    CRect work = WorkArea();
    std::unique_ptr<IMainElem> elem(NewMain("main", 5000, 5000, 300, 200, false));
    CIMainCtrl main(0, nullptr, elem.get());
    main.Sync();
    EXPECT_EQ(work.right - 1, main.GetMainElem()->pos.x);
    EXPECT_EQ(work.bottom - 1, main.GetMainElem()->pos.y);
    EXPECT_EQ(ISize(300, 200), main.GetMainElem()->size);
}

// Turning the bar off shortens the outer window by the bar's height and leaves the client area
// alone; turning it on again does the reverse. GetStatusCtrl is asked anew each time, since it
// returns null while the bar is off and an old pointer must not be kept across the change.
TEST(MainWindow, StatusBarOffKeepsTheClientArea)
{
    std::unique_ptr<IMainElem> elem(NewMain("main", 60, 60, 320, 240, false));
    CIMainCtrl main(0, nullptr, elem.get());
    CRect before, after, outerBefore, outerAfter, bar;
    main.GetTrueClientRect(before);
    main.GetWindowRect(&outerBefore);
    ASSERT_NE(nullptr, main.GetStatusCtrl());
    main.GetStatusCtrl()->GetWindowRect(&bar);
    main.GetStatusCtrl()->SetDefault("hello", 1, 0);
    main.SetStatusbar(0);
    EXPECT_EQ(nullptr, main.GetStatusCtrl());
    main.GetTrueClientRect(after);
    main.GetWindowRect(&outerAfter);
    EXPECT_EQ(before.Size(), after.Size());
    EXPECT_EQ(outerBefore.Height() - bar.Height(), outerAfter.Height());
    main.SetStatusbar(1);
    main.GetTrueClientRect(after);
    EXPECT_EQ(before.Size(), after.Size());
    ASSERT_NE(nullptr, main.GetStatusCtrl());
    EXPECT_EQ(1, main.GetStatusCtrl()->Find(1)) << "untimed texts survive the bar's re-creation";
}

// Removing frame parts shrinks the outer window around an unchanged client area, with the top left
// corner held at (70, 90). The size is checked again after SetResize, because that changes the
// borders a second time.
TEST(MainWindow, TitleBarOffKeepsPlaceAndClientArea)
{
    std::unique_ptr<IMainElem> elem(NewMain("main", 70, 90, 300, 200, false));
    CIMainCtrl main(0, nullptr, elem.get());
    CRect before, after, outer;
    main.GetTrueClientRect(before);
    main.SetTitlebar(0);
    EXPECT_EQ(0u, main.GetStyle() & WS_CAPTION);
    main.GetTrueClientRect(after);
    EXPECT_EQ(before.Size(), after.Size());
    main.GetWindowRect(&outer);
    EXPECT_EQ(70, outer.left);
    EXPECT_EQ(90, outer.top);
    main.SetResize(0);
    // Both bits go together: a window that cannot be resized must not offer a maximise box either.
    EXPECT_EQ(0u, main.GetStyle() & (WS_THICKFRAME | WS_MAXIMIZEBOX));
    main.GetTrueClientRect(after);
    EXPECT_EQ(before.Size(), after.Size());
    ASSERT_NE(nullptr, main.GetStatusCtrl());
    EXPECT_EQ(0u, main.GetStatusCtrl()->GetStyle() & SBARS_SIZEGRIP) << "the bar is made again without a grip";
    EXPECT_FALSE(main.IsSizeGripVisible());
    // Maximise is refused without can-resize.
    main.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_FALSE(main.IsZoomed());
}

TEST(MainWindow, FlashIntervalFromTheCaretBlinkTime)
{
    // Milliseconds are split into whole seconds and the rest in microseconds: 1500 gives 1 and
    // 500000. GetCaretBlinkTime returns INFINITE for a caret that does not blink and 0 on failure;
    // both fall back to half a second. The last row would overflow 32 bits if multiplied by 1000
    // before the split.
    const struct {
        unsigned ms;
        long sec, usec;
    } rows[] = {
        {530, 0, 530000},      {1000, 1, 0},   {1500, 1, 500000},
        {INFINITE, 0, 500000}, {0, 0, 500000}, {0x7FFFFFFF, 2147483, 647000},
    };
    for (const auto& r : rows) {
        timeval t = FlashInterval(r.ms);
        EXPECT_EQ(r.sec, t.tv_sec) << r.ms;
        EXPECT_EQ(r.usec, t.tv_usec) << r.ms;
    }
}

namespace {
// Counts the caption toggles (FlashWindow sends WM_NCACTIVATE).
class CountingMain : public CIMainCtrl {
public:
    // Also touched by anything that activates the caption outside flashing, so the test sets it to
    // 0 just before SetFlash.
    int toggles = 0;
    CountingMain(IMainElem* e) : CIMainCtrl(0, nullptr, e) {}
    bool Running() { return m_flashTimer.IsRunning(); }
    // The element keeps the count either as a float or as an integer; this gives both as a double,
    // so the test need not care which one the countdown left.
    double Flash()
    {
        const IValue& v = GetMainElem()->flash;
        return v.isFloat ? v.f : v.i;
    }

protected:
    LRESULT OnNcActivate(WPARAM w, LPARAM l)
    {
        ++toggles;
        // Passed on to the default procedure so that the caption really changes and the sender
        // gets the usual answer.
        return DefWindowProc(WM_NCACTIVATE, w, l);
    }
    DECLARE_MESSAGE_MAP()
};
// Puts the counter in front of the base class for this one message; everything else goes on to
// CIMainCtrl's map.
BEGIN_MESSAGE_MAP(CountingMain, CIMainCtrl)
ON_MESSAGE(WM_NCACTIVATE, OnNcActivate)
END_MESSAGE_MAP()

bool WaitFor(bool (*done)(CountingMain&), CountingMain& m, DWORD ms)
{
    // GetTickCount wraps around after about 49.7 days. The signed difference from the end time
    // stays right across the wrap, where a plain comparison would not.
    DWORD end = ::GetTickCount() + ms;
    while (!done(m)) {
        if (static_cast<LONG>(::GetTickCount() - end) > 0) return false;
        PumpMessages();
        ::Sleep(5);
    }
    return true;
}

// Changes a setting of the whole session, so the destructor must put it back, even when an ASSERT
// leaves the test early. The old value is read by the member initialiser, which runs before the
// constructor's body.
struct BlinkTime {
    UINT old = ::GetCaretBlinkTime();
    explicit BlinkTime(UINT ms) { ::SetCaretBlinkTime(ms); }
    ~BlinkTime() { ::SetCaretBlinkTime(old); }
};
}  // namespace

TEST(MainWindow, FlashingCountsDownAndStopsOnActivation)
{
    // At 20 ms a toggle, three flashes take about 120 ms, far below the 5000 ms limit. Declared
    // before the window, so the setting is in force for the window's whole life.
    BlinkTime fast(20);
    std::unique_ptr<IMainElem> elem(NewMain("main", 60, 60, 200, 100, false));
    CountingMain main(elem.get());
    main.toggles = 0;
    // Activation ends the flashing, so an active window would make the rest of the test
    // meaningless.
    ASSERT_NE(main.GetSafeHwnd(), ::GetActiveWindow());
    main.SetFlash(3);
    EXPECT_TRUE(main.Running());
    ASSERT_TRUE(WaitFor([](CountingMain& m) { return !m.Running(); }, main, 5000));
    EXPECT_EQ(0.0, main.Flash());
    // The stop itself unflashes once before the start; count the toggles since.
    EXPECT_EQ(6 + 1, main.toggles) << "three flashes are six toggles (plus the unflash before the start)";

    main.SetFlash(-1);
    ASSERT_TRUE(main.Running());
    // Waits at least 50 ms, more than two flash intervals, so that a negative count taken for a
    // finished one would have stopped the timer by now.
    for (int i = 0; i < 10; ++i) {
        PumpMessages();
        ::Sleep(5);
    }
    EXPECT_TRUE(main.Running()) << "a negative count flashes until activation";
    // Sent directly, so the stop is tested without the window becoming active for real.
    main.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(main.Running());
    EXPECT_EQ(0.0, main.Flash());
}

// Follows the picture from the element to the dialog base and back: mode 2 tiles, 0 centres, 1
// stretches, and an empty name removes the picture. GetBitmapSize stays at the picture's own 48 x
// 48, whatever size the window has.
TEST(MainWindow, BackgroundPictureAndModes)
{
    std::string png = TempPng("mainwin_back.png", ColRGBA{20, 120, 220, 255});
    std::unique_ptr<IMainElem> elem(NewMain("main", 60, 60, 200, 100, false));
    elem->image = png.c_str();
    elem->imageMode.value = 2;  // tile
    CIMainCtrl main(0, nullptr, elem.get());
    EXPECT_NE(nullptr, main.GetBitmap());
    EXPECT_EQ(CSize(48, 48), main.GetBitmapSize());
    EXPECT_EQ(CDialogSK::LO_TILE, main.GetLayoutStyle());
    EXPECT_EQ(2u, main.GetMainElem()->image.kind);
    main.SetImageMode(0);
    EXPECT_EQ(CDialogSK::LO_CENTER, main.GetLayoutStyle());
    main.SetImageMode(1);
    EXPECT_EQ(CDialogSK::LO_STRETCH, main.GetLayoutStyle());
    main.SetFile(CString());
    EXPECT_EQ(nullptr, main.GetBitmap());
    EXPECT_EQ(1u, main.GetMainElem()->image.kind);

    // Names that reach past the world's folders open nothing, even when the
    // file is there.
    std::string full = UsePictureFolders() + png;
    // The same file that loaded by its plain name is now given with its folder and must be
    // refused. The picture was cleared just before, so a null bitmap cannot hide an old one that
    // was left in place.
    main.SetFile(CString(full.c_str()));
    EXPECT_EQ(nullptr, main.GetBitmap());
    main.PutIcon(CString(full.c_str()));
    EXPECT_EQ(nullptr, main.GetOwnIcon());
    // The picture and the icon each have their own way of opening a file, so both are tried with
    // the names the helper supplies.
    EXPECT_FALSE(OpensNamedPipe([&](const char* name) { main.SetFile(CString(name)); }));
    EXPECT_FALSE(OpensNamedPipe([&](const char* name) { main.PutIcon(CString(name)); }));
    std::remove(full.c_str());
}

// With MAINWIN_SHOT set to a file name, shows a skin-like main window (title,
// menu, status text, an input line) and saves the screen there as a PNG, for
// a person to look at. Skipped otherwise.
#include "controls/text/IInputCtrl.h"
TEST(MainWindow, Screenshot)
{
    const char* out = std::getenv("MAINWIN_SHOT");
    if (!out || !*out) GTEST_SKIP() << "MAINWIN_SHOT not set";
    std::string icon = TempPng("mainwin_shot.png", ColRGBA{40, 110, 200, 255});
    std::unique_ptr<IMainElem> elem(NewMain("main", 80, 60, 560, 380));
    elem->title = "Orvane - Sunken Keep";
    elem->icon = icon.c_str();
    elem->menu = "menu";
    elem->backColor = IColor::FromColorRef(RGB(40, 44, 52));
    MainEvents ev;
    CIMainCtrl main(0, nullptr, elem.get());
    main.SetClientEventHandler(&ev);
    // Applied again now that the handler is attached, so that MainEvents can add the menu bar.
    main.Update(elem.get(), 1);
    IInputElem in("input");
    // Leaves a margin of 8 pixels: 8 + 544 = 552 of 560 across, 348 + 24 = 372 of 380 down.
    in.pos = IPosition(8, 348);
    in.size = ISize(544, 24);
    in.command = "!say ";
    CIInputCtrl input(1001, &main, &in);
    main.GetStatusCtrl()->SetDefault("Connected to the world.", 1, 0);
    // Keeps messages flowing for 800 ms so that the windows are fully painted before the screen is
    // copied. The signed difference copes with a wrapping tick count.
    DWORD end = ::GetTickCount() + 800;
    while (static_cast<LONG>(::GetTickCount() - end) < 0) {
        PumpMessages();
        ::Sleep(20);
    }
    HDC screen = ::GetDC(nullptr);
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the rows run from top to bottom, the order in which the pixels are
    // handed to writePixels; a positive one would save the picture upside down.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    // Widened before the multiplication, so the product is not computed as an int.
    std::vector<ColRGBA> px(static_cast<size_t>(w) * h);
    // The memory belongs to the bitmap and is gone once that is deleted, so the pixels are copied
    // out first. Each DWORD is 0x00RRGGBB: the background colour reads 0x00282C34 and becomes 40,
    // 44, 52. The top byte carries no alpha, hence the fixed 255.
    const DWORD* p = static_cast<const DWORD*>(bits);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = ColRGBA{static_cast<uint8_t>(p[i] >> 16), static_cast<uint8_t>(p[i] >> 8), static_cast<uint8_t>(p[i]), 255};
    EXPECT_TRUE(writePixels(out, ICON_PNG, px.data(), w, h));
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    std::remove((UsePictureFolders() + icon).c_str());
}
