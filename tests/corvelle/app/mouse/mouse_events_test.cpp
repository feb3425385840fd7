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

#include "mirelith/config.h"
#include "background.h"
#include "hostrel_server.h"
#include "process.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using apptest::PumpUntil;

class MouseDlg : public apptest::CommandLineDlg {
public:
    using CommandLineDlg::CommandLineDlg;
    using CWclientDlg::ApplyPointer;
};

const Cid kGem(1, 2), kBox(2, 2), kNone;

class MouseEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host = new testsupport::HostrelServer;
        ASSERT_TRUE(host->Start("corvelle-mouse-events", std::string(),
                                testsupport::SourceDir() + "tests\\corvelle\\app\\mouse\\mouse.world"));
        SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
        SetUserConfig("guest-login", nullptr, 1);
        CWclientDlg::ResetConnectOrLaunchFlags();
        apptest::DrainQuit();
        dlg = new MouseDlg({host->Address()});
        ASSERT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        ASSERT_TRUE(PumpUntil([] { return dlg->IsSkinLoaded() && dlg->FindElement("main.bag", -1) &&
                                          dlg->GetCidName(kGem) != nullptr; }, 30000))
            << testsupport::ReadFileText(host->log);
        // The default map has the world's view laid out.
        ASSERT_TRUE(PumpUntil([] {
            int tx, ty, px, py;
            return Map()->PixelToTile(40, 40, &tx, &ty, &px, &py) != 0;
        }, 20000));
    }
    static void TearDownTestSuite()
    {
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
        ASSERT_NE(dlg, nullptr);
        dlg->CancelDrag();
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
        return CPoint(r.Width() * (2 * col - 1) / 4, r.Height() * (2 * row - 1) / 4);
    }
    // What reached the world since the last marker: its mouse and drag lines,
    // from the message name on.
    std::vector<std::string> Settle()
    {
        static int n = 0;
        std::string marker = "marker " + std::to_string(++n);
        dlg->RunCommand(marker.c_str(), 0, 0, 0, nullptr, 1, 0);
        std::string log;
        EXPECT_TRUE(PumpUntil([&] {
            log = testsupport::ReadFileText(host->log);
            return log.find("\"" + marker + "\"") != std::string::npos;
        }, 20000));
        std::vector<std::string> out;
        size_t end = log.find("\"" + marker + "\"");
        size_t at = lastMarker < end ? lastMarker : 0;
        while (at < end) {
            size_t eol = log.find('\n', at);
            std::string line = log.substr(at, eol - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            size_t recv = line.find(" recv ");
            if (recv != std::string::npos && (line.compare(recv + 6, 6, "MOUSE ") == 0 ||
                                              line.compare(recv + 6, 5, "DRAG ") == 0))
                out.push_back(line.substr(recv + 6));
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
        snprintf(buf, sizeof buf, ";screen-loc=%s%d:%d,%d:%d", mapId, tx, px, ty, py);
        return buf;
    }

    static testsupport::HostrelServer* host;
    static MouseDlg* dlg;
    size_t lastMarker = 0;
};

testsupport::HostrelServer* MouseEvents::host = nullptr;
MouseDlg* MouseEvents::dlg = nullptr;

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
             dlg->OnMouseDown(kNone, -1, -1, 0, 0, 1, 1, Wnd("main.out"), nullptr, CPoint(5, 5));
             dlg->OnMouseUp(kNone, -1, -1, 0, 0, 1, 0, Wnd("main.out"), nullptr, CPoint(5, 5));
         },
         {"MOUSE kind=2 object=\"0:65535\" location=\"\" control=\"main.out\" params=\"left=1\"",
          "MOUSE kind=3 object=\"0:65535\" location=\"\" control=\"main.out\" params=\"left=1\""}},
        {"a shift click: the buttons of the flags give way to the event's",
         [] {
             dlg->OnMouseDown(kGem, 1, 1, 0, 0, 1, 1 | 2 | 16, Wnd("main.out"), "", CPoint(5, 5));
             dlg->OnMouseUp(kGem, 1, 1, 0, 0, 1, 16, Wnd("main.out"), "", CPoint(5, 5));
         },
         {"MOUSE kind=1 object=\"1:2\" location=\"\" control=\"main.out\" params=\"left=1;shift=1\"",
          "MOUSE kind=2 object=\"1:2\" location=\"\" control=\"main.out\" params=\"left=1;shift=1\"",
          "MOUSE kind=3 object=\"1:2\" location=\"\" control=\"main.out\" params=\"left=1;shift=1\""}},
        {"a click on the default map: icon piece, flags, screen location without a map id",
         [&] {
             dlg->OnMouseDown(kGem, 3, 2, 16, 16, 1, 1, Wnd("main.map"), nullptr, at);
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
             dlg->OnDragStart(kGem, 1, 1, 0, 0, 1, 1, Wnd("main.bag"), nullptr, Cell(1, 1));
             dlg->OnMouseDrag(kBox, 4, 3, 0, 0, 1, Wnd("main.map"), nullptr, at);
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
             dlg->OnMouseUp(kBox, 4, 3, 0, 0, 2, 1, Wnd("main.out"), nullptr, CPoint(5, 5));
             dlg->CancelDrag();
         },
         {"MOUSE kind=1 object=\"1:2\" location=\"1,1\" control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "DRAG kind=5 source=\"1:2\" target=\"2:2\" location=\"\" source_location=\"1,1\" control=\"main.out\" "
          "source_control=\"main.bag\" params=\"left=1;drag-cell=1,1\"",
          "MOUSE kind=2 object=\"2:2\" location=\"\" control=\"main.out\" params=\"right=1;drag-cell=1,1\"",
          "MOUSE kind=3 object=\"2:2\" location=\"\" control=\"main.out\" params=\"right=1;drag-cell=1,1\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->CancelDrag();
        c.run();
        EXPECT_EQ(Settle(), c.want);
        if (::GetCapture() == dlg->m_hWnd)
            ::ReleaseCapture();
        // The world logs ten lines a second once forty went at once.
        PumpUntil([] { return false; }, 700);
    }
}

} // namespace

int main(int argc, char** argv) { return apptest::RunAppTests(argc, argv, "corvelle_mouse_events_test"); }
