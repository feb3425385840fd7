// The main dialog's mouse operations in this process, on the real skin
// controls of a world served by a real hostrel: each event sequence becomes
// the mouse commands the world's log shows, with their exact parameter texts;
// the capture's drag and drop over real windows; the pointer kinds.
#include <gtest/gtest.h>

#include "app/WclientDlg.h"
#include "app/mouse/mouse_res.h"
#include "app/resource.h"
#include "app_test_main.h"
#include "command_line_dlg.h"
#include "dialog_pump.h"
#include "controls/base/IWindowCtrl.h"
#include "map/ClientMapCtrl.h"
#include "app/mouse/ChoicePopup.h"
#include "controls/text/IInputCtrl.h"
#include "controls/mainwin/IMainCtrl.h"
#include "ownermenu/OwnerMenu.h"

#include "mirelith/config.h"
#include "background.h"
#include "hostrel_server.h"
#include "process.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using apptest::PumpUntil;

// The using-declaration in the public part lets PointerKinds call ApplyPointer directly with a
// chosen mode, kind and slot, instead of reaching it through mouse events.
class MouseDlg : public apptest::CommandLineDlg {
public:
    using CommandLineDlg::CommandLineDlg;
    using CWclientDlg::ApplyPointer;
};

// kNone is default-constructed and stands for "no object". In the world's log it appears as
// "0:65535", which is why the cases below expect that text for a press, a target or a release over
// nothing.
const Cid kGem(1, 2), kBox(2, 2), kNone;

// One server and one dialog serve the whole suite, so what a test leaves behind (an input line, a
// control's setting, pointer slots) is met by the next one. SetUp cancels a leftover drag and
// discards the log lines up to a fresh marker; the tests themselves put back the rest.
class MouseEvents : public ::testing::Test {
public:
    static MouseDlg* Dlg() { return dlg; }

protected:
    static void SetUpTestSuite()
    {
        host = new testsupport::HostrelServer;
        // The server has to run first, because the dialog is constructed with its address. A fatal
        // assertion here returns from the suite setup at once and leaves dlg null, a state that
        // SetUp and TearDownTestSuite both check for.
        ASSERT_TRUE(host->Start("corvelle-mouse-events", std::string(),
                                testsupport::SourceDir() + "tests\\corvelle\\app\\mouse\\mouse.world"));
        SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
        SetUserConfig("guest-login", nullptr, 1);
        CWclientDlg::ResetConnectOrLaunchFlags();
        apptest::DrainQuit();
        dlg = new MouseDlg({host->Address()});
        ASSERT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        // Creation returns before the world's data has arrived, so messages are pumped until the
        // skin is loaded, the grid exists and the gem's name is known. The tests then use those
        // elements without checking for them again. On a timeout the server's log is printed.
        ASSERT_TRUE(PumpUntil([] { return dlg->IsSkinLoaded() && dlg->FindElement("main.bag", -1) &&
                                          dlg->GetCidName(kGem) != nullptr; }, 30000))
            << testsupport::ReadFileText(host->log);
        // The default map has the world's view laid out.
        ASSERT_TRUE(PumpUntil([] {
            // The point (40, 40) is the one the map cases click. Once it converts to a tile,
            // ScreenLocAt can work out the expected screen location; the four results are not used
            // here.
            int tx, ty, px, py;
            return Map()->PixelToTile(40, 40, &tx, &ty, &px, &py) != 0;
        }, 20000));
    }
    static void TearDownTestSuite()
    {
        // The window is destroyed before its object is deleted, and the dialog goes before the
        // server it is connected to. Both pointers may be null when the suite setup stopped early.
        if (dlg)
            dlg->DestroyWindow();
        delete dlg;
        dlg = nullptr;
        delete host;
        host = nullptr;
        apptest::DrainQuit();
    }
    void SetUp() override
    {
        // If the suite setup failed before creating the dialog, this fatal check keeps gtest from
        // running the test body, which would use dlg without a test.
        ASSERT_NE(dlg, nullptr);
        dlg->CancelDrag();
        // lastMarker starts at 0 in each test's fixture object, so this first call reads the log
        // from its beginning, drops the result and leaves the test with an empty slate.
        Settle();
    }

    static CWnd* Wnd(const char* id)
    {
        ElemEntry* e = dlg->FindElement(id, -1);
        return e ? e->control->GetWnd() : nullptr;
    }
    static CClientMapCtrl* Map() { return dynamic_cast<CClientMapCtrl*>(dlg->FindElement("main.map", -1)->control); }
    // The middle of a grid cell (1-based column and row).
    static CPoint Cell(int col, int row)
    {
        CRect r;
        Wnd("main.bag")->GetClientRect(&r);
        // This assumes a grid of two columns and two rows filling the client area. Centres then
        // lie at odd quarters: with a width of 100, column 1 gives 100 * 1 / 4 = 25 and column 2
        // gives 100 * 3 / 4 = 75.
        return CPoint(r.Width() * (2 * col - 1) / 4, r.Height() * (2 * row - 1) / 4);
    }
    // What reached the world since the last marker: its mouse and drag lines,
    // from the message name on.
    std::vector<std::string> Settle()
    {
        // The counter is static, unlike lastMarker, because the log keeps the markers of earlier
        // tests: a number used twice would be found at its old place. The search includes the
        // closing quote, so "marker 1" is not taken for "marker 10".
        static int n = 0;
        std::string marker = "marker " + std::to_string(++n);
        // The marker goes to the world as a command after the events under test. Once it shows in
        // the log, what was sent before it has been logged too, so a missing line really means
        // that nothing was sent.
        dlg->RunCommand(marker.c_str(), 0, 0, 0, nullptr, 1, 0);
        std::string log;
        EXPECT_TRUE(PumpUntil([&] {
            log = testsupport::ReadFileText(host->log);
            return log.find("\"" + marker + "\"") != std::string::npos;
        }, 20000));
        std::vector<std::string> out;
        size_t end = log.find("\"" + marker + "\"");
        // Reading resumes at the previous marker, in the middle of its line; the rest of that line
        // is no mouse or drag line and drops out. If that marker was not found, lastMarker holds
        // npos, the comparison fails and the log is read from its start.
        size_t at = lastMarker < end ? lastMarker : 0;
        while (at < end) {
            size_t eol = log.find('\n', at);
            std::string line = log.substr(at, eol - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The text " recv " is six characters long, so recv + 6 is where the message name
            // begins. What precedes it on the line is cut off, which leaves texts that can be
            // compared exactly.
            size_t recv = line.find(" recv ");
            if (recv != std::string::npos && (line.compare(recv + 6, 6, "MOUSE ") == 0 ||
                                              line.compare(recv + 6, 5, "DRAG ") == 0))
                out.push_back(line.substr(recv + 6));
            // The last line may have no line end yet. Without this exit, npos + 1 would wrap to 0
            // and the loop would start over at the top of the log.
            if (eol == std::string::npos)
                break;
            at = eol + 1;
        }
        lastMarker = end;
        return out;
    }
    static std::string ScreenLocAt(CPoint pt, const char* mapId = "")
    {
        int tx = 0, ty = 0, px = 0, py = 0;
        EXPECT_TRUE(Map()->PixelToTile(pt.x, pt.y, &tx, &ty, &px, &py));
        char buf[64];
        // The pixel within the tile follows its tile on each axis, so the order is tx, px, ty, py.
        // Tile (2, 7) with pixel (8, 9) gives ";screen-loc=2:8,7:9". The leading semicolon lets
        // the callers append the text to the pieces before it.
        snprintf(buf, sizeof buf, ";screen-loc=%s%d:%d,%d:%d", mapId, tx, px, ty, py);
        return buf;
    }

    static testsupport::HostrelServer* host;
    static MouseDlg* dlg;
    // This is a byte position in the server's log, not a marker number. It belongs to the fixture
    // object and so does not carry over from test to test.
    size_t lastMarker = 0;
};

testsupport::HostrelServer* MouseEvents::host = nullptr;
MouseDlg* MouseEvents::dlg = nullptr;

// Each row calls the dialog's handlers directly and lists the exact lines the world must log, in
// order; an extra line fails as much as a missing one. In the expected texts kind 1 is a down, 2
// an up, 3 a click, 4 a double click, 5 a drag, 6 a drop and 7 a pointer move over something.
TEST_F(MouseEvents, EventSequencesBecomeTheWorldsMouseCommands)
{
    const CPoint at(40, 40);
    std::string here = ScreenLocAt(at);
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> want;
    } cases[] = {
        {"over nothing, no bits, no control: an empty text",
         [] { dlg->OnMouseOver(kGem, 1, 1, 0, 0, 0, nullptr, nullptr, CPoint(5, 5)); },
         {"MOUSE kind=7 object=\"1:2\" location=\"\" control=\"\" params=\"\""}},
        {"the same object, window and location again: nothing, whatever else differs",
         [] {
             // The second call differs in icon position, offsets, flags and point, yet only one
             // line is expected: a repeat is judged by object, window and location alone.
             dlg->OnMouseOver(kBox, 1, 1, 0, 0, 0, Wnd("main.out"), nullptr, CPoint(5, 5));
             dlg->OnMouseOver(kBox, 3, 2, 7, 7, 16, Wnd("main.out"), nullptr, CPoint(9, 9));
         },
         {"MOUSE kind=7 object=\"2:2\" location=\"\" control=\"main.out\" params=\"\""}},
        {"icon offsets (0, 5) write the icon piece",
         [] { dlg->OnMouseOver(kGem, 1, 1, 0, 5, 0, Wnd("main.out"), nullptr, CPoint(5, 5)); },
         {"MOUSE kind=7 object=\"1:2\" location=\"\" control=\"main.out\" params=\"icon-x=0;icon-y=5\""}},
        {"over the grid: its cell names the place and the source piece",
         [] { dlg->OnMouseOver(kGem, 1, 1, 0, 0, 8, Wnd("main.bag"), "ignored", Cell(1, 1)); },
         {"MOUSE kind=7 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"ctrl=1;drag-cell=1,1\""}},
        {"over a map of its own: its element id",
         [] { dlg->OnMouseOver(kGem, 1, 1, 0, 0, 0, Wnd("main.side"), nullptr, CPoint(3, 3)); },
         {"MOUSE kind=7 object=\"1:2\" location=\"side\" control=\"main.side\" params=\"\""}},
        {"a press on no object sends no down; its release an up and a click",
         [] {
             // For kNone the down is left out, but the press still counts: the release on the same
             // window gives an up and then a click. The icon position is -1, -1, as there is no
             // icon.
             dlg->OnMouseDown(kNone, -1, -1, 0, 0, 1, 1, Wnd("main.out"), nullptr, CPoint(5, 5));
             dlg->OnMouseUp(kNone, -1, -1, 0, 0, 1, 0, Wnd("main.out"), nullptr, CPoint(5, 5));
         },
         {"MOUSE kind=2 object=\"0:65535\" location=\"\" control=\"main.out\" params=\"left=1\"",
          "MOUSE kind=3 object=\"0:65535\" location=\"\" control=\"main.out\" params=\"left=1\""}},
        {"a shift click: the buttons of the flags give way to the event's",
         [] {
             // The flags are the dialog's own bits, not the MK_ values of Windows: 1 is left, 2
             // right, 4 middle, 8 ctrl and 16 shift, whereas MK_SHIFT is 4. Here they name left,
             // right and shift, but the event's button is 1, so the text reads "left=1;shift=1"
             // without the right button.
             dlg->OnMouseDown(kGem, 1, 1, 0, 0, 1, 1 | 2 | 16, Wnd("main.out"), "", CPoint(5, 5));
             dlg->OnMouseUp(kGem, 1, 1, 0, 0, 1, 16, Wnd("main.out"), "", CPoint(5, 5));
         },
         {"MOUSE kind=1 object=\"1:2\" location=\"\" control=\"main.out\" params=\"left=1;shift=1\"",
          "MOUSE kind=2 object=\"1:2\" location=\"\" control=\"main.out\" params=\"left=1;shift=1\"",
          "MOUSE kind=3 object=\"1:2\" location=\"\" control=\"main.out\" params=\"left=1;shift=1\""}},
        {"a click on the default map: icon piece, flags, screen location without a map id",
         [&] {
             dlg->OnMouseDown(kGem, 3, 2, 16, 16, 1, 1, Wnd("main.map"), nullptr, at);
             // The flags are 0 at the release because the button is already up. The expected text
             // still has "left=1", which comes from the button argument. The screen location
             // follows the buttons, in each of the three lines.
             dlg->OnMouseUp(kGem, 3, 2, 16, 16, 1, 0, Wnd("main.map"), nullptr, at);
         },
         {"MOUSE kind=1 object=\"1:2\" location=\"\" control=\"main.map\" params=\"icon-x=16;icon-y=16;left=1" + here + "\"",
          "MOUSE kind=2 object=\"1:2\" location=\"\" control=\"main.map\" params=\"icon-x=16;icon-y=16;left=1" + here + "\"",
          "MOUSE kind=3 object=\"1:2\" location=\"\" control=\"main.map\" params=\"icon-x=16;icon-y=16;left=1" + here + "\""}},
        {"a press on a map of its own with no location: its registry id",
         [] { dlg->OnMouseDown(kGem, 1, 1, 0, 0, 4, 4, Wnd("main.side"), nullptr, CPoint(3, 3)); },
         {"MOUSE kind=1 object=\"1:2\" location=\"main.side\" control=\"main.side\" params=\"middle=1\""}},
        {"a double click: a down, then the double click",
         [] { dlg->OnDblClick(kGem, 1, 1, 0, 0, 1, 1, Wnd("main.bag"), nullptr, Cell(1, 1)); },
         {"MOUSE kind=1 object=\"1:2\" location=\"\" control=\"main.bag\" params=\"left=1\"",
          "MOUSE kind=4 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1\""}},
        {"grid to map: down, drag, up, drop with the cell as the source's place",
         [&] {
             // The press fixes the source: the gem in cell 1,1. That cell stays in the later lines
             // as drag-cell and source_location, even when the pointer is over the map. The drag
             // line has no screen location, while the up and the drop do.
             dlg->OnDragStart(kGem, 1, 1, 0, 0, 1, 1, Wnd("main.bag"), nullptr, Cell(1, 1));
             dlg->OnMouseDrag(kBox, 4, 3, 0, 0, 1, Wnd("main.map"), nullptr, at);
             // The release is over the box and not over the pressed gem, so the up is followed by
             // a drop (kind 6) in place of a click (kind 3).
             dlg->OnMouseUp(kBox, 4, 3, 0, 0, 1, 0, Wnd("main.map"), nullptr, at);
         },
         {"MOUSE kind=1 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "DRAG kind=5 source=\"1:2\" target=\"2:2\" location=\"\" source_location=\"1,1\" control=\"main.map\" "
          "source_control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "MOUSE kind=2 object=\"2:2\" location=\"\" control=\"main.map\" params=\"left=1;drag-cell=1,1" + here + "\"",
          "DRAG kind=6 source=\"1:2\" target=\"2:2\" location=\"\" source_location=\"1,1\" control=\"main.map\" "
          "source_control=\"main.bag\" params=\"left=1;drag-cell=1,1" + here + "\""}},
        {"a press moved about over the target it started on stays a click",
         [] {
             // The over makes the gem in cell 1,1 of the grid the current target. The drag that
             // follows names the same object, window and location, so no DRAG line is expected,
             // and the release then counts as a click.
             dlg->OnMouseOver(kGem, 1, 1, 0, 0, 0, Wnd("main.bag"), nullptr, Cell(1, 1));
             dlg->OnDragStart(kGem, 1, 1, 0, 0, 1, 1, Wnd("main.bag"), nullptr, Cell(1, 1));
             dlg->OnMouseDrag(kGem, 1, 1, 0, 0, 1, Wnd("main.bag"), "1,1", Cell(1, 1));
             dlg->OnMouseUp(kGem, 1, 1, 0, 0, 1, 0, Wnd("main.bag"), "1,1", Cell(1, 1));
         },
         {"MOUSE kind=7 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"drag-cell=1,1\"",
          "MOUSE kind=1 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "MOUSE kind=2 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1;drop-cell=1,1\"",
          "MOUSE kind=3 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1;drop-cell=1,1\""}},
        {"after a drag, a release over no window: the up and nothing else",
         [] {
             dlg->OnDragStart(kGem, 1, 1, 0, 0, 1, 1, Wnd("main.bag"), nullptr, Cell(1, 1));
             dlg->OnMouseDrag(kBox, 4, 3, 0, 0, 1, Wnd("main.out"), nullptr, CPoint(5, 5));
             // With a null window the up has an empty control and no object. The drag line before
             // it shows that the drag had begun, yet without a window there is no drop line.
             dlg->OnMouseUp(kNone, -1, -1, 0, 0, 1, 0, nullptr, nullptr, CPoint(900, 900));
         },
         {"MOUSE kind=1 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "DRAG kind=5 source=\"1:2\" target=\"2:2\" location=\"\" source_location=\"1,1\" control=\"main.out\" "
          "source_control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "MOUSE kind=2 object=\"0:65535\" location=\"\" control=\"\" params=\"left=1;drag-cell=1,1\""}},
        {"a right release during a left drag is a click, not a drop",
         [] {
             dlg->OnDragStart(kGem, 1, 1, 0, 0, 1, 1, Wnd("main.bag"), nullptr, Cell(1, 1));
             dlg->OnMouseDrag(kBox, 4, 3, 0, 0, 1, Wnd("main.out"), nullptr, CPoint(5, 5));
             // The button released is 2 while the flags still hold 1, so the left drag is going
             // on. The right button's up and click are written with right=1 and keep the source
             // cell of the left press.
             dlg->OnMouseUp(kBox, 4, 3, 0, 0, 2, 1, Wnd("main.out"), nullptr, CPoint(5, 5));
             // The left press is still on after the right release. Cancelling it adds no line, as
             // the expected list ends with the right click.
             dlg->CancelDrag();
         },
         {"MOUSE kind=1 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "DRAG kind=5 source=\"1:2\" target=\"2:2\" location=\"\" source_location=\"1,1\" control=\"main.out\" "
          "source_control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "MOUSE kind=2 object=\"2:2\" location=\"\" control=\"main.out\" params=\"right=1;drag-cell=1,1\"",
          "MOUSE kind=3 object=\"2:2\" location=\"\" control=\"main.out\" params=\"right=1;drag-cell=1,1\""}},
    };
    // The rows share one dialog and run in order. Consecutive moves over something in the table
    // differ in object or window, so that none of them is swallowed as a repeat of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->CancelDrag();
        c.run();
        EXPECT_EQ(Settle(), c.want);
        // Cases that press without a matching release can leave the capture with the dialog. It is
        // given back here, so that it does not carry over into the next case.
        if (::GetCapture() == dlg->m_hWnd)
            ::ReleaseCapture();
        // The world logs ten lines a second once forty went at once.
        PumpUntil([] { return false; }, 700);
    }
}


// What the answering thread saw of one top item of a menu.
struct SeenItem {
    bool ownerDrawn = false;
    bool kitIcon = false;    // the kit's item data holds an icon
    int height = 0;          // as measured
    int bluePixels = 0;      // pure blue pixels of the item as the menu paints it
};

// The menu the dialog tracks, answered from another thread: the texts of its
// top items are read (an item of the owner-drawn kit by its item data, its
// painting through the menu window's own drawing), then the keys are
// pressed; none: Escape.
struct MenuAnswer {
    // The two vectors are filled by the answering thread without a lock, so a test reads them
    // after Wait has joined it. The answer is built before the menu call, because tracking a menu
    // keeps the calling thread busy until the menu closes.
    std::vector<std::string> items;
    std::vector<SeenItem> details;
    // This becomes 1 after the menu has been read. It stays 0 when no menu turns up, which is how
    // a test checks that none was opened.
    std::atomic<int> seen{0};
    std::atomic<int> markedWhileOpen{0};   // the dialog's open owner-drawn menu was this one
    std::thread thread;

    void Look(HWND menu, HMENU h)
    {
        COwnerMenu* kit = COwnerMenu::FindKitMenu(h);
        CMenu* open = MouseEvents::Dlg()->GetOpenPopupMenu();
        // The mark counts if the menu on the screen belongs to the kit, is the very object the
        // dialog names as open, and has the same handle. It is taken here because the dialog
        // clears it once the menu is closed.
        markedWhileOpen = kit && open == kit && open->GetSafeHmenu() == h;
        RECT box{};
        GetWindowRect(menu, &box);
        const int w = box.right - box.left, hgt = box.bottom - box.top;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // The bitmap is made from the screen's DC: a new memory DC holds a one-pixel monochrome
        // bitmap, and one made compatible with that would lose the colours counted below.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, hgt);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // PrintWindow makes the menu paint itself, borders included, into the bitmap, so the
        // picture does not depend on what covers the menu on the screen. Its origin is the
        // window's top left corner.
        PrintWindow(menu, dc, 0);
        for (int i = 0; h && i < GetMenuItemCount(h); ++i) {
            MENUITEMINFOA mi = {};
            mi.cbSize = sizeof mi;
            mi.fMask = MIIM_FTYPE | MIIM_DATA;
            GetMenuItemInfoA(h, static_cast<UINT>(i), TRUE, &mi);
            SeenItem seenItem;
            seenItem.ownerDrawn = (mi.fType & MFT_OWNERDRAW) != 0;
            // Item data may be read as the kit's item only if the menu is the kit's and the item
            // is owner-drawn with data set. In other cases the text comes from the menu itself.
            if (kit && seenItem.ownerDrawn && mi.dwItemData) {
                const auto* item = reinterpret_cast<const COwnerMenu::Item*>(mi.dwItemData);
                items.push_back(item->text);
                seenItem.kitIcon = item->image >= 0;
            } else {
                char text[256] = "";
                GetMenuStringA(h, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                items.push_back(text);
            }
            RECT r{};
            if (GetMenuItemRect(nullptr, h, static_cast<UINT>(i), &r)) {
                seenItem.height = r.bottom - r.top;
                // GetMenuItemRect gives screen coordinates, while the bitmap starts at the menu
                // window's corner. With the window's top at 100 and an item at 103 to 123, rows 3
                // to 22 are counted.
                for (int y = r.top - box.top; y < r.bottom - box.top; ++y)
                    for (int x = r.left - box.left; x < r.right - box.left; ++x)
                        seenItem.bluePixels += GetPixel(dc, x, y) == RGB(0, 0, 255);
            }
            details.push_back(seenItem);
        }
        // The old bitmap goes back into the DC first, because a bitmap cannot be deleted while it
        // is selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }

    explicit MenuAnswer(std::vector<WPARAM> keys)
    {
        // The thread works on this object through its pointer, so the object must stay in place
        // until the join; the keys are copied. It starts in the constructor's body, when the
        // members it writes to already exist.
        thread = std::thread([this, keys] {
            HWND menu = nullptr;
            // The wait is at most 60 times 50 ms, three seconds. A menu window that exists but is
            // hidden does not count and the search goes on. If none comes, the thread ends without
            // touching items or seen.
            for (int i = 0; i < 60 && !menu; ++i) {
                Sleep(50);
                menu = FindWindowA("#32768", nullptr);
                if (menu && !IsWindowVisible(menu))
                    menu = nullptr;
            }
            if (!menu)
                return;
            HMENU h = reinterpret_cast<HMENU>(SendMessageA(menu, 0x01E1 /* MN_GETHMENU */, 0, 0));
            Look(menu, h);
            seen = 1;
            // The pointer leaves the menus: a pointer move over a menu (one the
            // window system makes when a submenu maps, say) would select the
            // item under it, or none, between the keys.
            RECT box{};
            GetWindowRect(menu, &box);
            int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
            // The pointer goes to the edges farther from the menu's centre. On a screen 1920 wide,
            // a menu centred at x = 300 sends it to 1919, and one centred at 1500 sends it to 0;
            // the height is treated the same way.
            SetCursorPos((box.left + box.right) / 2 < cx / 2 ? cx - 1 : 0,
                         (box.top + box.bottom) / 2 < cy / 2 ? cy - 1 : 0);
            Sleep(200);  // the menu's own loop takes its keys once it runs
            std::vector<WPARAM> press = keys.empty() ? std::vector<WPARAM>{VK_ESCAPE} : keys;
            // The count of visible menu windows tells whether a submenu has opened: it rises above
            // the count taken before the key.
            auto menusShown = [] {
                int n = 0;
                for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w;
                     w = FindWindowExA(nullptr, w, "#32768", nullptr))
                    n += IsWindowVisible(w) ? 1 : 0;
                return n;
            };
            for (WPARAM k : press) {
                int before = menusShown();
                // The keys go to the top menu's window, even those meant for a submenu: the menu's
                // message loop runs in the dialog's thread and applies them to the menu that is
                // active then.
                PostMessageA(menu, WM_KEYDOWN, k, 0);
                Sleep(150);
                // A submenu opened by the key is shown before the next key.
                for (int i = 0; k == VK_RIGHT && i < 40 && menusShown() <= before; ++i)
                    Sleep(50);
            }
            // A menu still open after its keys (a key lost on a busy machine)
            // is closed, so the test fails on what it checks instead of
            // waiting in the menu for ever.
            for (int i = 0; i < 40 && IsWindowVisible(menu); ++i) {
                // The rounds are 250 ms long and Escape starts with the ninth, so a menu that
                // closes by itself has over two seconds to do so. Escape is repeated because one
                // press closes just one level of an open submenu.
                Sleep(250);
                if (i >= 8) PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
            }
        });
    }
    void Wait()
    {
        // The check makes a second call harmless, which matters because the destructor calls Wait
        // again after a test has done so.
        if (thread.joinable())
            thread.join();
    }
    // A std::thread destroyed while still joinable ends the program, so the join happens here even
    // when a test never calls Wait or leaves its block early.
    ~MenuAnswer() { Wait(); }
};

// Whether the world got the command after the log's first `from` bytes.
bool CommandSince(testsupport::HostrelServer* host, size_t from, const std::string& text)
{
    return PumpUntil([&] {
        std::string log = testsupport::ReadFileText(host->log);
        // The search starts at the log's size before the action, so the same command from an
        // earlier step does not count. The closing quote keeps "look #1:2" from matching "look
        // #1:20".
        return log.size() > from && log.find("recv COMMAND text=\"" + text + "\"", from) != std::string::npos;
    }, 10000);
}

TEST_F(MouseEvents, TheVerbMenuListsAdjacentDuplicatesOnceAndRunsTheVerbChosen)
{
    // The gem's verbs: look, look, get, look; the second item is get.
    size_t from = testsupport::ReadFileText(host->log).size();
    {
        // A menu opens with nothing selected: the first Down takes look, the second get, and
        // Return runs it. If the two adjacent looks were both listed, the same keys would run
        // look, and the check for "get #1:2" would fail.
        MenuAnswer answer({VK_DOWN, VK_DOWN, VK_RETURN});
        dlg->OnVerbMenu(kGem, Wnd("main.bag"), "1,1");
        answer.Wait();
        EXPECT_EQ(answer.items, (std::vector<std::string>{"look", "get", "look"}));
    }
    EXPECT_TRUE(CommandSince(host, from, "get #1:2")) << testsupport::ReadFileText(host->log);
    // The last item is the look after get.
    from = testsupport::ReadFileText(host->log).size();
    {
        // Up in a menu without a selection goes to the last item, which is the look after get. The
        // block's end joins the thread, so no explicit Wait is needed.
        MenuAnswer answer({VK_UP, VK_RETURN});
        dlg->OnVerbMenu(kGem, nullptr, nullptr);
    }
    EXPECT_TRUE(CommandSince(host, from, "look #1:2")) << testsupport::ReadFileText(host->log);
    // Dismissed: nothing runs.
    Settle();
    from = testsupport::ReadFileText(host->log).size();
    {
        MenuAnswer answer({});
        dlg->OnVerbMenu(kBox, nullptr, nullptr);
        answer.Wait();
        EXPECT_EQ(answer.items, (std::vector<std::string>{"look"}));
    }
    // The marker sent here follows whatever the menu might have sent. After it is logged, the
    // search below can rely on the absence of "look #2:2".
    Settle();
    EXPECT_EQ(testsupport::ReadFileText(host->log).find("text=\"look #2:2\"", from), std::string::npos);
}

TEST_F(MouseEvents, TheObjectMenuDropsObjectsWithoutVerbsAndMapsIdsAcrossItsSubmenus)
{
    // Objects without verbs only: no menu at all.
    {
        Cid none[] = {Cid(77, 2), Cid(78, 2)};
        // No menu is expected, so the thread searches for its full three seconds and gives up. The
        // seen count of 0 is the proof.
        MenuAnswer answer({});
        dlg->OnObjectMenu(none, 2, nullptr, nullptr);
        answer.Wait();
        EXPECT_EQ(answer.seen.load(), 0);
    }
    // The box (look) and the gem (look, get, look): the gem's second item.
    Cid cids[] = {Cid(77, 2), kBox, kGem};
    size_t from = testsupport::ReadFileText(host->log).size();
    {
        // Up selects the last object, the green gem; Right opens its submenu with look selected;
        // Down moves to get and Return runs it. Since the box's submenu comes before it, the
        // chosen id has to be mapped to the gem's second verb and not to one of the box.
        MenuAnswer answer({VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN});
        dlg->OnObjectMenu(cids, 3, nullptr, nullptr);
        answer.Wait();
        EXPECT_EQ(answer.items, (std::vector<std::string>{"box", "green gem"}));
        // The owner-drawn kit's items, each with the object's 16 x 16 icon (the
        // blue square), measured and drawn by the kit while the menu was the
        // dialog's open owner-drawn menu; the mark is gone afterwards.
        EXPECT_TRUE(answer.markedWhileOpen.load());
        ASSERT_EQ(answer.details.size(), 2u);
        for (const SeenItem& item : answer.details) {
            EXPECT_TRUE(item.ownerDrawn);
            EXPECT_TRUE(item.kitIcon);
            EXPECT_GE(item.height, 20) << "measured by the kit for a 16-pixel icon";
            // A full 16 x 16 square would be 256 pixels; 16 is a low bar that still fails when the
            // icon is not painted.
            EXPECT_GE(item.bluePixels, 16) << "the icon (blue) as the menu drew it";
        }
        EXPECT_EQ(dlg->GetOpenPopupMenu(), nullptr);
    }
    // OnObjectMenu rearranges the caller's array: {77:2, box, gem} begins with box, gem
    // afterwards. Callers must not expect their order or contents to survive the call.
    EXPECT_EQ(cids[0], kBox) << "the objects with verbs are packed to the front";
    EXPECT_EQ(cids[1], kGem);
    EXPECT_TRUE(CommandSince(host, from, "get #1:2")) << testsupport::ReadFileText(host->log);
}

// Screen point to the dialog's client coordinates, as a message's lParam.
LPARAM DialogPoint(CWnd* dlgWnd, CPoint screen)
{
    dlgWnd->ScreenToClient(&screen);
    // The coordinates are packed as 16-bit words. A point left of or above the client area is
    // negative and keeps its sign if the receiver reads the words as signed.
    return MAKELPARAM(screen.x, screen.y);
}

TEST_F(MouseEvents, TheCaptureFollowsThePointerAcrossControlsAndEndsWhereTheButtonIsLetGo)
{
    auto screenOf = [](const char* id, CPoint pt) {
        Wnd(id)->ClientToScreen(&pt);
        return pt;
    };
    CRect outRect;
    Wnd("main.out")->GetClientRect(&outRect);
    CPoint overOut = screenOf("main.out", outRect.CenterPoint());
    CRect mainRect;
    Wnd("main")->GetWindowRect(&mainRect);
    // The point lies 40 pixels beyond the main window's lower right corner. The two assertions
    // stop the test on a screen too small to have such a point.
    CPoint outside(mainRect.right + 40, mainRect.bottom + 40);
    ASSERT_LT(outside.x, GetSystemMetrics(SM_CXSCREEN));
    ASSERT_LT(outside.y, GetSystemMetrics(SM_CYSCREEN));

    struct Case {
        const char* what;
        CPoint release;
        std::vector<std::string> want;
    } cases[] = {
        {"over a control whose drop zone is off: an up with no object and no window",
         overOut,
         {"MOUSE kind=1 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "DRAG kind=5 source=\"1:2\" target=\"0:65535\" location=\"\" source_location=\"1,1\" control=\"main.out\" "
          "source_control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "MOUSE kind=2 object=\"0:65535\" location=\"\" control=\"\" params=\"left=1;drag-cell=1,1\""}},
        {"outside every window: an up with no object, then nothing",
         outside,
         {"MOUSE kind=1 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "DRAG kind=5 source=\"1:2\" target=\"0:65535\" location=\"\" source_location=\"1,1\" control=\"\" "
          "source_control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "MOUSE kind=2 object=\"0:65535\" location=\"\" control=\"\" params=\"left=1;drag-cell=1,1\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->CancelDrag();
        // The move makes the grid's gem the current target before the press. Settle then drops its
        // line, so the expected lists begin with the down.
        dlg->OnMouseOver(kGem, 1, 1, 0, 0, 0, Wnd("main.bag"), nullptr, Cell(1, 1));
        Settle();
        dlg->OnDragStart(kGem, 1, 1, 0, 0, 1, 1, Wnd("main.bag"), nullptr, Cell(1, 1));
        EXPECT_EQ(::GetCapture(), dlg->m_hWnd);
        // The messages go straight to the dialog, as Windows sends them to the window with the
        // capture, in that window's client coordinates. SendMessage returns after the handling, so
        // the checks below need no wait and the real pointer stays where it is.
        dlg->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, DialogPoint(dlg, c.release));
        dlg->SendMessage(WM_LBUTTONUP, 0, DialogPoint(dlg, c.release));
        EXPECT_EQ(::GetCapture(), nullptr) << "the release ends the press";
        EXPECT_EQ(dlg->GetMouseState().pressWindow, nullptr);
        EXPECT_EQ(Settle(), c.want);
        PumpUntil([] { return false; }, 700);
    }

    // A right press during a left drag, in mouse mode 1: only with the
    // pressed control's right-click setting on.
    CIWindowCtrl* bag = dlg->FindElement("main.bag", -1)->control;
    CPoint cell = screenOf("main.bag", Cell(1, 1));
    ASSERT_NE(dlg->GetMouseMode(), 0);
    // The same presses run with the setting off and on. The left button's lines are the same both
    // times; the three right-button lines appear with the setting on.
    for (int right : {0, 1}) {
        SCOPED_TRACE(right);
        bag->SetRightClick(right);
        dlg->CancelDrag();
        dlg->OnMouseOver(kGem, 1, 1, 0, 0, 0, Wnd("main.bag"), nullptr, Cell(1, 1));
        Settle();
        dlg->OnDragStart(kGem, 1, 1, 0, 0, 1, 1, Wnd("main.bag"), nullptr, Cell(1, 1));
        // These are real window messages and carry the MK_ flags of Windows, unlike the handler
        // calls above, which take the dialog's own bits.
        dlg->SendMessage(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, DialogPoint(dlg, cell));
        dlg->SendMessage(WM_RBUTTONUP, MK_LBUTTON, DialogPoint(dlg, cell));
        EXPECT_EQ(::GetCapture(), dlg->m_hWnd) << "another button leaves the press on";
        dlg->SendMessage(WM_LBUTTONUP, 0, DialogPoint(dlg, cell));
        std::vector<std::string> want = {
            "MOUSE kind=1 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1\""};
        // With the setting on, the right button gives its own down, up and click in the middle of
        // the left press. The down has no drop-cell piece, as that belongs to a release.
        if (right)
            for (const char* k : {"1", "2", "3"})
                want.push_back(std::string("MOUSE kind=") + k + " object=\"1:2\" location=\"1,1\" control=\"main.bag\" "
                               "params=\"right=1;drag-cell=1,1" + (k[0] == '1' ? "" : ";drop-cell=1,1") + "\"");
        // The release is hit-tested where it happens: the pixel inside the icon.
        Cid hit;
        // The expected icon piece is taken from the grid itself, by a hit test at the point where
        // the release happens. It is left out when both offsets are 0; offsets 0 and 5 give
        // "icon-x=0;icon-y=5;".
        int tx = 0, ty = 0, ix = 0, iy = 0;
        bag->HitCid(Cell(1, 1), hit, tx, ty, ix, iy);
        std::string icon = ix > 0 || iy > 0 ? "icon-x=" + std::to_string(ix) + ";icon-y=" + std::to_string(iy) + ";" : "";
        for (const char* k : {"2", "3"})
            want.push_back(std::string("MOUSE kind=") + k + " object=\"1:2\" location=\"1,1\" control=\"main.bag\" "
                           "params=\"" + icon + "left=1;drag-cell=1,1;drop-cell=1,1\"");
        EXPECT_EQ(Settle(), want);
        PumpUntil([] { return false; }, 700);
    }
    // The grid is shared by the suite, so the setting goes back to off.
    bag->SetRightClick(0);

    // A control that ends the press itself (its own button-up) leaves no
    // capture with the dialog: the next click in the client reaches its window.
    dlg->CancelDrag();
    dlg->OnDragStart(kGem, 1, 1, 0, 0, 1, 1, Wnd("main.bag"), nullptr, Cell(1, 1));
    ASSERT_EQ(::GetCapture(), dlg->m_hWnd);
    CPoint in = Cell(1, 1);
    // This button-up goes to the grid's own window, in the grid's client coordinates, so the point
    // is not converted through DialogPoint.
    Wnd("main.bag")->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(in.x, in.y));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(dlg->GetMouseState().pressWindow, nullptr);
    Settle();
}

TEST_F(MouseEvents, PointerKinds)
{
    HINSTANCE self = GetModuleHandleA(nullptr);
    auto program = [self](int id) {
        // With LR_SHARED, loading the same resource again gives the same handle, which allows the
        // cursors below to be compared by handle.
        return static_cast<HCURSOR>(LoadImageA(self, MAKEINTRESOURCEA(id), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    };
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), cross = LoadCursor(nullptr, IDC_CROSS),
            hand = LoadCursor(nullptr, IDC_HAND), drag = program(IDC_DRAG_POINTER), drop = program(IDC_DROP_POINTER);
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drop, nullptr);
    ASSERT_NE(LoadImageA(self, MAKEINTRESOURCEA(IDI_DRAG_MARK), IMAGE_ICON, 32, 32, 0), nullptr);
    unsigned short slots[50];
    ASSERT_GT(dlg->GetCidIconList(kGem, slots, 50), 0);
    unsigned short icon = slots[0];
    HCURSOR fromIcon = dlg->GetPointerCursor(icon);
    ASSERT_NE(fromIcon, nullptr);
    EXPECT_EQ(dlg->GetPointerCursor(icon), fromIcon) << "made once per slot";
    HCURSOR dragFromIcon = dlg->GetDragCursor(icon);
    ASSERT_NE(dragFromIcon, nullptr);
    EXPECT_NE(dragFromIcon, fromIcon);
    EXPECT_EQ(dlg->GetPointerCursor(0xFFFF), nullptr);
    EXPECT_EQ(dlg->GetPointerCursor(9999), nullptr) << "a slot without a picture";

    // 0xFFFF means "no slot". A row with N in all five pointers tests the built-in cursors, with
    // nothing set by the world.
    const unsigned short N = 0xFFFF;
    struct Case {
        int kind, mode;
        unsigned short slot;
        // The order is that of SetPointerState_CIO's arguments. The rows show the first one
        // winning over the kind, and the second replacing the arrow for kind 0.
        unsigned short pointers[5];   // override, default, over, drag, drop
        HCURSOR want;
        const char* what;
    } cases[] = {
        {0, 0, N, {N, N, N, N, N}, arrow, "none: the arrow"},
        {0, 0, N, {N, icon, N, N, N}, fromIcon, "none: the world's default pointer"},
        {1, 0, N, {N, N, N, N, N}, cross, "by mode, over"},
        {1, 0, N, {N, N, icon, N, N}, fromIcon, "by mode, over, the world's over pointer"},
        {1, 1, N, {N, N, N, N, N}, drag, "by mode, drag"},
        {1, 2, N, {N, N, N, N, N}, drop, "by mode, drop"},
        {1, 2, N, {N, N, N, icon, N}, dragFromIcon, "by mode, drop, the drag pointer's drag cursor"},
        {2, 0, icon, {N, N, N, N, N}, fromIcon, "the icon given"},
        {2, 1, 9999, {N, N, N, N, N}, drag, "an icon without a picture falls back to the mode"},
        {3, 0, N, {N, N, N, N, N}, drag, "drag"},
        {4, 0, N, {N, N, N, N, N}, drop, "drop"},
        {5, 2, N, {N, N, N, N, N}, arrow, "arrow"},
        {6, 0, N, {N, N, N, N, N}, cross, "cross"},
        {7, 1, N, {N, N, N, N, N}, hand, "hand"},
        {9, 0, N, {N, N, N, N, N}, hand, "an unknown kind keeps the cursor"},
        {7, 0, N, {icon, N, N, N, N}, fromIcon, "the override wins over every kind"},
        {3, 2, N, {icon, N, N, N, N}, fromIcon, "the override wins over every kind"},
    };
    // The order of the rows matters: the unknown kind 9 expects the hand because the row before
    // it, kind 7, has just set it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->SetPointerState_CIO(c.pointers[0], c.pointers[1], c.pointers[2], c.pointers[3], c.pointers[4]);
        // ApplyPointer takes the mode before the kind, the reverse of the order in the table. In
        // the rows mode 0 is over, 1 drag and 2 drop.
        dlg->ApplyPointer(kGem, c.mode, c.kind, c.slot);
        EXPECT_EQ(::GetCursor(), c.want) << c.kind << " in mode " << c.mode;
        EXPECT_EQ(dlg->GetMouseState().tracked, kGem);
    }
    // The five slots are cleared, so the drag checks below and the later tests do not run with an
    // override left by the last row.
    dlg->SetPointerState_CIO(N, N, N, N, N);

    // The drag pointer: over a drop target (a control with its drop zone on,
    // and on a map an object that takes drops) the pointer is chosen for the
    // target in the drop mode, elsewhere for the dragged thing in the drag mode.
    Cid floor(9, 1), wall(1, 1);
    struct Drag {
        Cid target;
        const char* over;
        int skip;
        // This is the object the pointer is chosen for: the target with mode 2 when it takes the
        // drop, otherwise the dragged gem with mode 1.
        Cid tracked;
        int mode;
        const char* what;
    } drags[] = {
        {kBox, "main.map", 0, kBox, 2, "the box on the map takes drops"},
        {floor, "main.map", 0, floor, 2, "so does a floor tile"},
        {wall, "main.map", 0, kGem, 1, "a wall does not"},
        {kBox, "main.out", 0, kGem, 1, "the output's drop zone is off"},
        {kBox, "main.bag", 0, kBox, 2, "a grid takes drops"},
        {kBox, "main.map", 1, kGem, 1, "no drop test while the target stays"},
    };
    PointerEnum kind = POINTER_DEFAULT;
    unsigned short slot = N;
    ASSERT_TRUE(dlg->GetCidPointer(kGem, POINTER_MODE_DRAG, &kind, &slot));
    ASSERT_NE(kind, POINTER_DEFAULT) << "the gem can be picked up: it asks for a pointer";
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        // The first argument is the dragged object and the second the target. With the box on the
        // map the box is tracked in mode 2; with skip set to 1 the same pair leaves the gem in
        // mode 1, because the drop test is not made.
        dlg->UpdateDragPointer(kGem, d.target, d.skip, Wnd(d.over), nullptr);
        EXPECT_EQ(dlg->GetMouseState().tracked, d.tracked);
        EXPECT_EQ(dlg->GetMouseState().trackedMode, d.mode);
    }
    dlg->ResetCursor();
    EXPECT_EQ(::GetCursor(), arrow);
    EXPECT_TRUE(dlg->GetMouseState().tracked.IsNull());
}

// The input line with a text and the command in front of it.
CIInputCtrl* Input(const char* text, const char* command = "")
{
    ElemEntry* e = MouseEvents::Dlg()->FindElement("main.input", -1);
    CIInputCtrl* input = e ? dynamic_cast<CIInputCtrl*>(e->control) : nullptr;
    if (input) {
        // Both the command and the text are replaced, so nothing of an earlier case remains. The
        // command is kept apart from the window's text, and InputText returns the text without it.
        // A null result means there is no such input control.
        input->SetCommand(command);
        input->GetWnd()->SetWindowText(text);
    }
    return input;
}

std::string InputText()
{
    CString t;
    MouseEvents::Dlg()->FindElement("main.input", -1)->control->GetWnd()->GetWindowText(t);
    return std::string(t);
}

TEST_F(MouseEvents, TheChoiceListOpensAboveTheInputLineAndAPickCompletesTheLine)
{
    struct Case {
        const char* line;
        const char* command;
        std::vector<const char*> choices;
        // In the rows the tag is 1 when the line's first word, a verb, is being completed, and 0
        // for an argument. A command such as "look " already supplies the verb, while "!look "
        // does not count and leaves "ge" a verb.
        int tag;
        // For a verb this is what was typed so far. For an argument it is the line before that
        // argument, the command included and an open quote left out: with the command "look " and
        // the text gr it is "look ". An escaped quote, as in the fourth row, opens nothing.
        const char* prefix;
        const char* pick;       // null: a cancel
        const char* after;
    } cases[] = {
        {"w", "", {"wave", "wish"}, 1, "w", "wish", "wish"},
        {"look ", "", {"green gem", "box"}, 0, "look ", "green gem", "look \"green gem\""},
        {"look \"gr", "", {"green gem"}, 0, "look ", "green gem", "look \"green gem\""},
        {"look \\\"x gr", "", {"green gem"}, 0, "look \\\"x ", "green gem", "look \\\"x \"green gem\""},
        {"ge", "!look ", {"get", "gaze"}, 1, "ge", "get", "get"},
        {"gr", "look ", {"green gem"}, 0, "look ", "green gem", "\"green gem\""},
        {"w", "", {"wave", "wish"}, 1, "w", nullptr, "w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_NE(Input(c.line, c.command), nullptr);
        // The row is const, so its vector gives a pointer to const elements; the cast fits it to
        // the const char** parameter.
        dlg->ShowChoices_CIO(const_cast<const char**>(c.choices.data()), static_cast<int>(c.choices.size()));
        CChoicePopupDlg* popup = dynamic_cast<CChoicePopupDlg*>(dlg->GetChoicePopup());
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(IsWindow(popup->GetSafeHwnd()));
        EXPECT_EQ(popup->GetTag(), c.tag);
        EXPECT_EQ(std::string(popup->GetText()), c.prefix);
        EXPECT_EQ(popup->GetList().GetCount(), static_cast<int>(c.choices.size()));
        EXPECT_EQ(popup->GetList().GetCurSel(), 0);
        CRect pr, ir;
        popup->GetWindowRect(&pr);
        Wnd("main.input")->GetWindowRect(&ir);
        EXPECT_EQ(pr.left, ir.left);
        EXPECT_EQ(pr.bottom, ir.top) << "just above the input line";
        ChoiceCallback(popup, c.pick);
        // The wait pumps messages until the dialog has let go of the list. The line is read after
        // that, when the pick has been applied.
        EXPECT_TRUE(PumpUntil([] { return dlg->GetChoicePopup() == nullptr; }, 5000)) << "2033 closes it";
        EXPECT_EQ(InputText(), c.after);
    }
    // A new completion replaces the open list; the old one's going closes nothing.
    const char* verbs[] = {"wave", "wish"};
    Input("w");
    dlg->ShowChoices_CIO(verbs, 2);
    dlg->ShowChoices_CIO(verbs, 2);
    CWnd* second = dlg->GetChoicePopup();
    ASSERT_NE(second, nullptr);
    // Half a second of pumping gives the first list time to finish closing. Its end must not clear
    // the dialog's pointer, which by now names the second list.
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(dlg->GetChoicePopup(), second) << "the second list stays open";
    ChoiceCallback(static_cast<CChoicePopupDlg*>(second), nullptr);
    EXPECT_TRUE(PumpUntil([] { return dlg->GetChoicePopup() == nullptr; }, 5000));
    EXPECT_EQ(InputText(), "w") << "a cancel leaves the line";
    // An empty list closes at once and leaves the line.
    Input("zz");
    dlg->ShowChoices_CIO(nullptr, 0);
    EXPECT_TRUE(PumpUntil([] { return dlg->GetChoicePopup() == nullptr; }, 5000));
    EXPECT_EQ(InputText(), "zz");
    // A typed character goes on into the input line and closes the list.
    const char* two[] = {"wave", "wish"};
    Input("w");
    dlg->ShowChoices_CIO(two, 2);
    CChoicePopupDlg* popup = dynamic_cast<CChoicePopupDlg*>(dlg->GetChoicePopup());
    ASSERT_NE(popup, nullptr);
    MSG typed = {popup->GetList().GetSafeHwnd(), WM_CHAR, 'i', 0};
    // A true result means the list has taken the character and it must not be dispatched to the
    // list box as well. The character reaches the input line later, so both effects are waited
    // for.
    EXPECT_TRUE(popup->PreTranslateMessage(&typed));
    EXPECT_TRUE(PumpUntil([] { return dlg->GetChoicePopup() == nullptr; }, 5000));
    EXPECT_TRUE(PumpUntil([] { return InputText().find('i') != std::string::npos; }, 5000)) << InputText();
    Input("", "");
}

// The text of the status bar of the skin's main window ("<none>" without one).
std::string StatusText()
{
    ElemEntry* e = MouseEvents::Dlg()->FindElement("main", CTRL_TYPE_MAIN);
    CIMainCtrl* main = e ? dynamic_cast<CIMainCtrl*>(e->control) : nullptr;
    if (!main || !main->GetStatusCtrl())
        return "<none>";
    CString t;
    main->GetStatusCtrl()->GetWindowText(t);
    return std::string(t);
}

TEST_F(MouseEvents, MovingThroughTheChoiceListShowsAVerbsHelpOrTheArgument)
{
    ASSERT_NE(StatusText(), "<none>");
    struct Case {
        const char* line;
        std::vector<const char*> choices;
        // The list opens with its first entry selected and no key has moved it yet, so "wave" has
        // no text here: the first Down lands on wish and the second on look. An argument has no
        // help and shows itself.
        std::vector<const char*> shown;   // after each step down the list
    } cases[] = {
        {"w", {"wave", "wish", "look"}, {"Make a wish", "Look around"}},
        {"look ", {"green gem", "box"}, {"box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_NE(Input(c.line), nullptr);
        dlg->ShowChoices_CIO(const_cast<const char**>(c.choices.data()), static_cast<int>(c.choices.size()));
        CChoicePopupDlg* popup = dynamic_cast<CChoicePopupDlg*>(dlg->GetChoicePopup());
        ASSERT_NE(popup, nullptr);
        // The list's own keys change its selection, which it reports.
        for (const char* text : c.shown) {
            // The key is sent, not posted, so the list has changed its selection and the dialog
            // has set the status text before the next check.
            popup->GetList().SendMessage(WM_KEYDOWN, VK_DOWN, 0);
            popup->GetList().SendMessage(WM_KEYUP, VK_DOWN, 0);
            EXPECT_EQ(StatusText(), text);
        }
        ChoiceCallback(popup, nullptr);
        EXPECT_TRUE(PumpUntil([] { return dlg->GetChoicePopup() == nullptr; }, 5000));
    }
    Input("", "");
}

TEST_F(MouseEvents, TheCoreReplacesTheEndOfTheLineOrSetsIt)
{
    struct Case {
        const char* line;
        const char* command;
        // The text sought must end the whole line, which is the command plus the text unless the
        // command begins with "!". With "look " and gr the line is "look gr"; it becomes look
        // "green gem", and the command is taken off again before the text is set.
        const char* old;
        const char* replacement;   // null: SetInputText_CIO with old
        const char* after;
    } cases[] = {
        {"get gr", "", "gr", "\"green gem\" ", "get \"green gem\" "},
        {"get gr", "", "get", "x", "get gr"},            // not at the end: nothing changes
        {"get gr", "", "GR", "x", "get gr"},             // case counts
        {"gr", "look ", "look gr", "look \"green gem\"", "\"green gem\""},
        {"gr", "!say ", "gr", "green", "green"},        // a "!" command is no prefix
        {"old", "", "look at it", nullptr, "look at it"},
        {"old", "say ", "say hello", nullptr, "hello"},
        {"old", "say ", "say ", nullptr, "say "},       // not shorter than the text: kept
        {"old", "!say ", "!say x", nullptr, "!say x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.old);
        ASSERT_NE(Input(c.line, c.command), nullptr);
        // A null replacement selects the setting call, whose text loses the command in front if it
        // is longer than the command: "say hello" becomes hello, while "say " alone stays as it
        // is.
        if (c.replacement)
            dlg->ReplaceInputText_CIO(c.old, c.replacement);
        else
            dlg->SetInputText_CIO(c.old);
        EXPECT_EQ(InputText(), c.after);
    }
    Input("keep");
    // A null text leaves the line as it was, in both calls.
    dlg->ReplaceInputText_CIO(nullptr, "x");
    dlg->SetInputText_CIO(nullptr);
    EXPECT_EQ(InputText(), "keep");
    // The text and the command are emptied, since the input control outlives this test.
    Input("", "");
}

} // namespace

int main(int argc, char** argv) { return apptest::RunAppTests(argc, argv, "corvelle_mouse_events_test"); }
