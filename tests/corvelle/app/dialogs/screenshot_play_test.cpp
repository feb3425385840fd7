// The client on the bundled demo world served by hostrel: the skin menu's
// "&Screenshot" item (".screenshot auto") writes a real PNG of the map's
// rendered frame into the user folder's screenshots folder, named after the
// world, and says so in the options window.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>

#include "background.h"
#include "hostrel_server.h"
#include "process.h"

#include "app/OptionsDlg.h"
#include "app/dialogs/ScreenshotName.h"
#include "app/resource.h"
#include "command_line_dlg.h"
#include "controls/base/IWindowCtrl.h"
#include "dialog_pump.h"
#include "map/ClientMapCtrl.h"

#include "mirelith/paths.h"
#include "mirelith/pixels.h"

#include <memory>

namespace {

using namespace testsupport;

// The command id of a menu item with the caption, searched through sub-menus.
UINT FindMenuItem(HMENU menu, const std::string& caption)
{
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (UINT id = FindMenuItem(sub, caption))
                return id;
            continue;
        }
        char text[128] = "";
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        if (caption == text)
            return GetMenuItemID(menu, i);
    }
    return 0;
}

std::string FirstFile(const std::string& pattern)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    FindClose(h);
    return fd.cFileName;
}

// The main dialog runs in this process (menus are the process's own), the
// world is a real hostrel on the demo world.
TEST(ScreenshotPlay, TheSkinMenuSavesThePictureOfTheMap)
{
    HostrelServer world;
    ASSERT_TRUE(world.Start("corvelle_shot_play", "", DemoWorld()));
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    const std::string folder = shotname::AutoFolder(GetUserPath());
    for (std::string old = FirstFile(folder + "Demo World *.png"); !old.empty();
         old = FirstFile(folder + "Demo World *.png"))
        DeleteFileA((folder + old).c_str());

    std::unique_ptr<apptest::CommandLineDlg> d(new apptest::CommandLineDlg({world.Address()}));
    ASSERT_TRUE(d->Create(IDD_WCLIENT_DIALOG, nullptr));
    CWnd* main = nullptr;
    ASSERT_TRUE(apptest::PumpUntil([&] {
        ElemEntry* e = d->GetDefaultElement(CTRL_TYPE_MAIN);
        main = e && e->control ? e->control->GetWnd() : nullptr;
        return main && main->IsWindowVisible() && d->PlayingPromptIsOn();
    }, 30000)) << ReadFileText(world.log);
    ASSERT_TRUE(WaitForText(world.log, "logged in", 15000)) << ReadFileText(world.log);
    main->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    apptest::PumpUntil([] { return false; }, 1500);   // the welcome text is drawn

    const UINT item = FindMenuItem(::GetMenu(main->m_hWnd), "&Screenshot");
    ASSERT_NE(item, 0u);
    main->SendMessage(WM_COMMAND, MAKEWPARAM(item, 0), 0);
    std::string name;
    apptest::PumpUntil([&] { return !(name = FirstFile(folder + "Demo World *.png")).empty(); }, 15000);
    ASSERT_FALSE(name.empty());

    FILE* f = fopen((folder + name).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    IconType type = ICON_UNKNOWN;
    ColRGBA* pixels = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(readPixels(f, &type, &pixels, &width, &height, nullptr, -1, -1));
    fclose(f);
    EXPECT_EQ(type, ICON_PNG);
    // The picture is the world's map as its renderer drew it: the map's own
    // frame, at the frame's size (the window stretches it to fit).
    ElemEntry* entry = d->GetDefaultElement(CTRL_TYPE_MAP);
    CClientMapCtrl* map = entry ? dynamic_cast<CClientMapCtrl*>(entry->control) : nullptr;
    ASSERT_NE(map, nullptr);
    int frameWidth = 0, frameHeight = 0;
    ColRGBA* frame = map->CapturePixels(&frameWidth, &frameHeight);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(width, frameWidth);
    EXPECT_EQ(height, frameHeight);
    int same = 0;
    std::set<unsigned> colours;
    for (int i = 0; width == frameWidth && height == frameHeight && i < width * height; ++i) {
        same += pixels[i].r == frame[i].r && pixels[i].g == frame[i].g && pixels[i].b == frame[i].b;
        colours.insert((unsigned)pixels[i].r << 16 | (unsigned)pixels[i].g << 8 | pixels[i].b);
    }
    free(frame);
    free(pixels);
    // The same frame (the world may have redrawn a few tiles meanwhile), and
    // not blank: the meadow has many colours.
    EXPECT_GT(same, width * height * 9 / 10);
    EXPECT_GT(colours.size(), 8u);
    // The options window names the file.
    const std::string log(d->GetOptionsDlg()->GetMessageLog());
    EXPECT_NE(log.find("Saved screenshot to <a href=\"" + folder + name + "\">"), std::string::npos) << log;

    d->RunCommand(".quit", 0, 0, 0, nullptr, 0, 0);
    EXPECT_TRUE(apptest::PumpUntil([&] { return ReadFileText(world.log).find("recv BYE") != std::string::npos; },
                                   20000));
    d.reset();
    apptest::DrainQuit();
}

} // namespace
