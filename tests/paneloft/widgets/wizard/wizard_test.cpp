// The wizard sheet: which page Next and Back choose for each pattern of
// enabled pages, and a real wizard run with its buttons pressed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "classlib.h"
#include "fixture.h"
#include "widgets/wizard/WizPropertySheet.h"

using widgettest::DriveDialog;
using widgettest::Pump;

namespace {

const char* kTitle = "Test wizard";
// A wizard shows the caption of its page.
const char* kFirstPage = "Page one";

// The sheet takes plain pointers in AddPage, so the fixture owns the pages and has to outlive
// every use of the sheet.
struct Wizard {
    CWizPropertySheet sheet;
    std::vector<std::unique_ptr<CWizPropertyPage>> pages;
    // Entry i of `enabled` becomes the page with template id 501 + i and that enabled state;
    // `start` is the index of the page that is active first.
    explicit Wizard(const std::vector<int>& enabled, UINT start = 0) : sheet(kTitle, nullptr, start)
    {
        for (size_t i = 0; i < enabled.size(); ++i) {
            // Each page is allocated on its own, so the pointer given to AddPage stays good when
            // the vector grows.
            pages.emplace_back(new CWizPropertyPage(501 + (UINT)i));
            sheet.AddPage(pages.back().get());
            pages.back()->Enable(enabled[i]);
        }
    }
};

TEST(WizPropertySheet, GetNextPageSkipsDisabledPagesAndStaysPastTheEnds)
{
    // An expected id is the page index plus 501: from page 0 of {1, 0, 0, 1}, forward passes over
    // the disabled pages 1 and 2 and gives 504, the page at index 3.
    struct Case {
        std::vector<int> enabled;
        UINT active;
        int forward;
        long expected; // template id, or -1 to stay
    } const cases[] = {
        {{1, 0, 0, 1}, 0, 1, 504},
        {{1, 0, 0, 1}, 3, 0, 501},
        {{1, 1, 1, 1}, 1, 1, 503},
        {{1, 1, 1, 1}, 1, 0, 501},
        {{1, 1, 0, 0}, 1, 1, -1},  // only disabled pages after it
        {{1, 1, 1, 1}, 3, 1, -1},  // the last page
        {{1, 1, 1, 1}, 0, 0, -1},  // the first page
        {{0, 1, 1, 1}, 1, 0, -1},  // only a disabled page before it
        {{0, 0, 0, 0}, 0, 1, -1},
        {{1, 0, 1, 0}, 3, 0, 503}, // a disabled active page still walks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " forward " << c.forward);
        // DoModal is not called here, so the choice of page must work from the start index and the
        // enabled flags alone, without a window.
        Wizard w(c.enabled, c.active);
        EXPECT_EQ(w.pages[c.active]->GetNextPage(c.forward), c.expected);
    }
}

TEST(WizPropertySheet, EnablePagesTakesARangeInEitherOrderCutToTheLastPage)
{
    // The pages outside the range must stay enabled. With four pages, 5..2 and 2..5 both come down
    // to pages 2 and 3. A `to` of -1 means the single page `from`, and a single page past the end
    // changes nothing.
    struct Case {
        int from, to;
        std::vector<int> after;
    } const cases[] = {
        {5, 2, {1, 1, 0, 0}},
        {2, 5, {1, 1, 0, 0}},
        {1, -1, {1, 0, 1, 1}},
        {0, 3, {0, 0, 0, 0}},
        {7, -1, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        Wizard w({1, 1, 1, 1});
        // The first argument is the new state, so 0 disables the range.
        w.sheet.EnablePages(0, c.from, c.to);
        std::vector<int> after;
        for (auto& p : w.pages)
            after.push_back(p->IsEnabled());
        EXPECT_EQ(after, c.after);
    }
    Wizard w({1, 1});
    // Enable returns the state before the call: 1 from the enabled page, then 0 because the line
    // above has just disabled it.
    EXPECT_EQ(w.pages[0]->Enable(0), 1);
    EXPECT_EQ(w.pages[0]->Enable(1), 0);
}

TEST(WizPropertySheet, NextAndBackInARealWizardSkipDisabledPagesAndFinishEndsIt)
{
    Wizard w({1, 0, 0, 1});
    std::vector<int> seen;
    int result = 0;
    // The lambda works the sheet while DoModal is running. Each press is followed by a Pump before
    // the index is read, so that the sheet can act on it first.
    ASSERT_TRUE(DriveDialog(kFirstPage,
                            [&](HWND) {
                                seen.push_back(w.sheet.GetActiveIndex());
                                w.sheet.PressButton(PSBTN_NEXT);
                                Pump(50);
                                seen.push_back(w.sheet.GetActiveIndex());
                                w.sheet.PressButton(PSBTN_BACK);
                                Pump(50);
                                seen.push_back(w.sheet.GetActiveIndex());
                                w.sheet.PressButton(PSBTN_NEXT);
                                Pump(50);
                                // Next on the last page stays there.
                                w.sheet.PressButton(PSBTN_NEXT);
                                Pump(50);
                                seen.push_back(w.sheet.GetActiveIndex());
                                // Finish takes the place of Next only once the sheet is told so,
                                // which has to happen before Finish is pressed.
                                w.sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
                                Pump(50);
                                w.sheet.PressButton(PSBTN_FINISH);
                                Pump(50);
                            },
                            IDCANCEL, [&] { result = w.sheet.DoModal(); }));
    // Next goes from 0 over the disabled pages to 3, Back returns to 0 the same way, and the two
    // last presses of Next end on 3.
    EXPECT_EQ(seen, (std::vector<int>{0, 3, 0, 3}));
    EXPECT_EQ(result, ID_WIZFINISH);
    // Ending through the Finish button does not set this flag; a call of EndDialog does, as the
    // next test shows.
    EXPECT_FALSE(w.sheet.IsFinished());
    // The sheet object outlives its window, so its handle must be cleared once DoModal has
    // returned.
    EXPECT_EQ(w.sheet.m_hWnd, nullptr);
}

TEST(WizPropertySheet, EndDialogMarksTheSheetFinished)
{
    Wizard w({1, 1});
    int result = 0;
    // EndDialog is called from inside the running sheet, and its argument must come back as the
    // result of DoModal.
    ASSERT_TRUE(DriveDialog(kFirstPage, [&](HWND) { w.sheet.EndDialog(IDOK); }, IDCANCEL,
                            [&] { result = w.sheet.DoModal(); }));
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(w.sheet.IsFinished());
}

} // namespace
