// Property sheets with real pages under the system's sheet, and the
// command-line reading of CCommandLineInfo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib.h"
#include "pump.h"
#include "test_resource.h"

namespace {

TEST(CommandLineInfo, ParamsChooseTheCommandAndTheFile)
{
    // One call of ParseParam: flag is TRUE for a switch, whose text is given without its leading
    // dash or slash.
    struct Param {
        const char* text;
        BOOL flag;
    };
    // The parameters of one command line and the state expected after the last of them. In the
    // print-to row the four names fill file, printer, driver and port in turn; with two plain
    // names, the first stays the file.
    struct Case {
        std::vector<Param> params;
        int command;
        const char* file;
        const char* printer;
        const char* port;
        BOOL embedded;
    } const cases[] = {
        {{}, CCommandLineInfo::FileNew, "", "", "", FALSE},
        {{{"world.txt", FALSE}}, CCommandLineInfo::FileOpen, "world.txt", "", "", FALSE},
        {{{"a.txt", FALSE}, {"b.txt", FALSE}}, CCommandLineInfo::FileOpen, "a.txt", "", "", FALSE},
        {{{"P", TRUE}, {"doc", FALSE}}, CCommandLineInfo::FilePrint, "doc", "", "", FALSE},
        {{{"pt", TRUE}, {"doc", FALSE}, {"printer", FALSE}, {"driver", FALSE}, {"LPT1:", FALSE}},
         CCommandLineInfo::FilePrintTo, "doc", "printer", "LPT1:", FALSE},
        {{{"dde", TRUE}}, CCommandLineInfo::FileDDE, "", "", "", FALSE},
        {{{"Unregserver", TRUE}}, CCommandLineInfo::AppUnregister, "", "", "", FALSE},
        {{{"embedding", TRUE}}, CCommandLineInfo::FileNew, "", "", "", TRUE},
        {{{"unknown", TRUE}, {"x", FALSE}}, CCommandLineInfo::FileOpen, "x", "", "", FALSE},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        // The third argument is true only for the last parameter; an empty list makes no call, so
        // that row checks the constructor's defaults.
        for (size_t i = 0; i < c.params.size(); ++i)
            info.ParseParam(c.params[i].text, c.params[i].flag, i + 1 == c.params.size());
        SCOPED_TRACE(c.file);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_STREQ((const char*)info.m_strFileName, c.file);
        EXPECT_STREQ((const char*)info.m_strPrinterName, c.printer);
        EXPECT_STREQ((const char*)info.m_strPortName, c.port);
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
    }
}

// Counts the notifications a page gets, so the tests can tell a page that was shown from one that
// was merely added.
struct CountingPage : CPropertyPage {
    explicit CountingPage(UINT id) : CPropertyPage(id) {}
    int inits = 0, active = 0, applied = 0, reset = 0;
    BOOL OnInitDialog() override
    {
        ++inits;
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        ++active;
        return CPropertyPage::OnSetActive();
    }
    BOOL OnApply() override
    {
        ++applied;
        return TRUE;
    }
    void OnReset() override { ++reset; }
};

// A timer callback takes no pointer of the caller's, so RunSheet hands over its sheet and choices
// through these globals. Only one sheet can run at a time.
CPropertySheet* g_sheet = nullptr;
int g_button = PSBTN_OK;
bool g_switch = false;

// Returns and waits for the next tick until the sheet is visible. The timer is killed before
// anything else, because the pump below would otherwise dispatch it again and press the button
// twice.
void CALLBACK PressWhenShown(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!g_sheet || !g_sheet->m_hWnd || !::IsWindowVisible(g_sheet->m_hWnd))
        return;
    ::KillTimer(nullptr, id);
    if (g_switch) {
        g_sheet->SetActivePage(1);
        // The condition never holds, so this simply pumps for about 50 ms and lets the new page
        // settle before the button is pressed.
        PumpUntil([] { return false; }, 50);
    }
    g_sheet->PressButton(g_button);
}

int RunSheet(CPropertySheet& sheet, int button, bool switchPage)
{
    g_sheet = &sheet;
    g_button = button;
    g_switch = switchPage;
    // Must be set before DoModal, which does not return until the button has been pressed.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, PressWhenShown);
    int result = sheet.DoModal();
    ::KillTimer(nullptr, timer);
    g_sheet = nullptr;
    return result;
}

TEST(PropertySheets, OkAppliesTheShownPagesAndCancelResetsThem)
{
    CountingPage one(IDD_PAGE_ONE), two(IDD_PAGE_TWO);
    CPropertySheet sheet("Settings");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(one.GetSheet(), &sheet);

    // Switching to the second page matters: a page gets its window, and its OnInitDialog, only
    // when first shown.
    EXPECT_EQ(RunSheet(sheet, PSBTN_OK, true), IDOK);
    EXPECT_EQ(one.inits, 1);
    EXPECT_EQ(two.inits, 1);
    EXPECT_EQ(one.applied, 1);
    EXPECT_EQ(two.applied, 1);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(one.m_hWnd, nullptr);

    // Run again: new windows, and only the page that was shown is made.
    CountingPage three(IDD_PAGE_ONE), four(IDD_PAGE_TWO);
    CPropertySheet again("Settings");
    again.AddPage(&three);
    again.AddPage(&four);
    EXPECT_EQ(RunSheet(again, PSBTN_CANCEL, false), IDCANCEL);
    EXPECT_EQ(three.inits, 1);
    // The second page was never shown, so it was never initialised.
    EXPECT_EQ(four.inits, 0);
    EXPECT_EQ(three.reset, 1);
    EXPECT_EQ(three.applied, 0);
}

} // namespace
