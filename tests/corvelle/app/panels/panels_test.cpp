// The client's info control filled from stat records: stat pages then verb
// pages with their names, which page a record activates, stat lines into
// cells with their objects, verbs flowing over columns, the core told which
// panel shows, and real clicks on a tab and on a verb.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/panels/ClientInfoCtrl.h"
#include "app/panels/PanelCore.h"
#include "app/panels/StatPanelGrid.h"
#include "app/panels/StatPanels.h"
#include "app/panels/VerbPanelGrid.h"
#include "classlib.h"
#include "fixture.h"
#include "input.h"

namespace {

// Copies the text out, so the result does not depend on the CString, which may be a temporary such
// as the one GetItemText gives.
std::string S(const CString& s) { return std::string(static_cast<const char*>(s)); }

// A core whose stat record is built from plain lists.
class FixtureCore : public PanelCore {
public:
    // verbs and verbPanels run in parallel: entry i of verbPanels names the panel of verb i. Build
    // indexes both by the length of verbs, so verbPanels must be at least as long.
    std::vector<std::string> panels, verbs, verbPanels;
    struct Line {
        std::string left, middle, right;
        Cid object;
    };
    std::vector<Line> lines;
    std::map<uint32_t, std::string> names;
    int verbFetches = 0;

    // Rebuilds the record from the lists with every change flag set.
    RVStat* Build(int current = 0)
    {
        m_panels.clear();
        for (auto& p : panels) m_panels.push_back(p.c_str());
        m_verbs.clear();
        m_verbPanels.clear();
        for (size_t i = 0; i < verbs.size(); ++i) {
            m_verbs.push_back(verbs[i].c_str());
            m_verbPanels.push_back(verbPanels[i].c_str());
        }
        m_lines.clear();
        for (auto& l : lines) {
            // Zeroed first, so that a field the lists do not supply holds no leftover value.
            RVStatLine r = {};
            r.left = l.left.c_str();
            r.middle = l.middle.c_str();
            r.right = l.right.c_str();
            r.object = l.object;
            m_lines.push_back(r);
        }
        // The array addresses are taken after the last push_back, because growing a vector can
        // move its storage.
        m_stat.panels = m_panels.data();
        m_stat.panelCount = static_cast<int32_t>(m_panels.size());
        m_stat.curPanel = current;
        m_stat.lines = m_lines.data();
        m_stat.lineCount = static_cast<int32_t>(m_lines.size());
        m_stat.verbs = m_verbs.data();
        m_stat.verbPanels = m_verbPanels.data();
        m_stat.verbCount = static_cast<int32_t>(m_verbs.size());
        // A test that needs a flag at 0 has to clear it after Build and pass the record on itself,
        // since Apply would build again and set it back to 1.
        m_stat.panelsChanged = m_stat.linesChanged = m_stat.verbsChanged = 1;
        return &m_stat;
    }
    // Gives the record as it stands, without rebuilding, so a test can read what the control wrote
    // into it: the cleared change flags and curPanel.
    RVStat* Stat() { return &m_stat; }

    RVStat* PanelStats() override { return &m_stat; }
    const char* PanelCidName(Cid object) override
    {
        // An id missing from names gives null, which is how a test makes an object without a name;
        // the stat line then keeps no object.
        auto it = names.find(object.id);
        return it == names.end() ? nullptr : it->second.c_str();
    }
    int PanelCidIcons(Cid, unsigned short*, int) override { return 0; }
    unsigned short PanelVerbs(const char** out, const char** outPanels, int max) override
    {
        // Counted so that a test can tell when a page asks the core for verbs instead of using a
        // record passed to it.
        ++verbFetches;
        int n = 0;
        // Stops at max or at the end of the list, whichever comes first, and returns how many
        // entries of both arrays were filled. The pointers are the ones from the last Build.
        for (; n < max && n < static_cast<int>(m_verbs.size()); ++n) {
            out[n] = m_verbs[n];
            outPanels[n] = m_verbPanels[n];
        }
        return static_cast<unsigned short>(n);
    }

private:
    RVStat m_stat;
    std::vector<const char*> m_panels, m_verbs, m_verbPanels;
    std::vector<RVStatLine> m_lines;
};

// The call-backs are plain functions without a context argument, so what they record has to be
// global. The Panels constructor empties both lists, which keeps one test's clicks out of the
// next.
std::vector<std::string> g_clicks, g_hovers;
int RecordClick(CWnd*, const char* text)
{
    g_clicks.push_back(text ? text : "(null)");
    return 1;
}
int RecordHover(CWnd*, const char* text)
{
    // Null is recorded as "(null)" to keep it apart from an empty text; a hover that leaves an
    // object reports null.
    g_hovers.push_back(text ? text : "(null)");
    return 1;
}

// The order of the members matters: info is declared last and so destroyed first, while the parent
// window, the event recorder, the core and the element it was given still exist.
struct Panels {
    ParentWindow parent;
    RecEvents events;
    FixtureCore core;
    IInfoElem elem{"info"};
    std::unique_ptr<CClientInfoCtrl> info;

    explicit Panels(int width = 320, int height = 240, const char* onTab = ".tab") : parent(width, height)
    {
        // The element is filled in before the control is created, because the constructor receives
        // its address.
        elem.pos = IPosition(0, 0);
        elem.size = ISize(width, height);
        elem.isVisible = 1;
        elem.onTab = onTab;
        info.reset(new CClientInfoCtrl(0, parent.Wnd(), &elem));
        info->SetCore(&core);
        info->SetVerbClickCallback(RecordClick);
        info->SetVerbHoverCallback(RecordHover);
        info->SetClientEventHandler(&events);
        g_clicks.clear();
        g_hovers.clear();
        PumpMessages();
    }
    // The last argument is the shown state before the record, here 0, so the result 1 means that
    // this record gave the control something to show.
    int Apply(int current = 0) { return ApplyStatRecord(core.Build(current), info.get(), 1, 0); }
    std::string Tabs() { return TabTexts(*info); }
    // Looks for the default on-tab text, so it is of use to tests that leave onTab at ".tab".
    int OnTabs() const { return events.Count("RunCtrlCommand .tab"); }
};

// Writes the grid as one string, with commas between columns and bars between rows. Empty cells
// keep their commas, so "A,,bold" is a row of three columns with nothing in the middle.
std::string Cells(CIInfoGrid* page)
{
    std::string s;
    for (int r = 0; r < page->GetRowCount(); ++r) {
        if (r) s += "|";
        for (int c = 0; c < page->GetColumnCount(); ++c) s += (c ? "," : "") + S(page->GetItemText(r, c));
    }
    return s;
}

TEST(StatPanels, StatPagesThenVerbPagesWithTheirNames)
{
    // An empty stat panel name becomes "Stats" and an empty verb panel name "Commands". Verb
    // panels merge only with an equal neighbour: A, A, B, A gives the three pages A, B, A, the
    // last one separate although the name was seen before.
    struct Row {
        std::vector<std::string> panels, verbPanels;
        std::string tabs;
    } rows[] = {
        {{"", "Inventory"}, {"A", "A", "B", "A"}, "Stats,Inventory,A,B,A"},
        {{"Stats"}, {"", ""}, "Stats,Commands"},
        {{}, {"Commands"}, "Commands"},
        {{"One", "Two"}, {}, "One,Two"},
    };
    for (const Row& r : rows) {
        // A new control for each row, so that pages from the row before cannot affect the counts.
        Panels p;
        p.core.panels = r.panels;
        p.core.verbPanels = r.verbPanels;
        for (size_t i = 0; i < r.verbPanels.size(); ++i) p.core.verbs.push_back("v" + std::to_string(i));
        EXPECT_EQ(p.Apply(), 1);
        EXPECT_EQ(p.Tabs(), r.tabs);
        EXPECT_EQ(p.info->GetStatPageCount(), static_cast<int>(r.panels.size()));
        for (int i = 0; i < p.info->GetStatPageCount(); ++i)
            EXPECT_EQ(p.info->GetPage(i), p.info->GetStatPage(i)) << "stat pages come first";
        // Reads the applied record through Stat(), as another Build would set the flags again.
        RVStat* stat = p.core.Stat();
        EXPECT_EQ(stat->panelsChanged | stat->linesChanged | stat->verbsChanged, 0) << "flags read and cleared";
    }
}

TEST(StatPanels, WhatARecordShowsAndWhichPageItActivates)
{
    Panels p;
    p.core.panels = {"P0", "P1", "P2"};
    p.core.verbs = {"look"};
    p.core.verbPanels = {"Commands"};
    // First pages with the current panel 2: the first page is activated.
    p.Apply(2);
    EXPECT_EQ(p.info->GetActivePage(), p.info->GetStatPage(0));
    // Pages already there: the record's panel is activated, and the tab change runs on-tab.
    const int before = p.OnTabs();
    p.Apply(1);
    EXPECT_EQ(p.info->GetActivePage(), p.info->GetStatPage(1));
    EXPECT_EQ(p.OnTabs(), before + 1);
    // A verb tab showing (current == panel count) keeps the shown tab.
    p.info->ActivatePage(3);
    // With three stat panels the stat pages are 0 to 2 and the verb page is 3. A current panel of
    // 3 therefore names no stat panel, PanelIndexOf gives -1 and there is nothing to activate.
    p.Apply(3);
    EXPECT_EQ(p.info->GetActivePage(), p.info->GetVerbPage(0));
    EXPECT_EQ(CClientInfoCtrl::PanelIndexOf(p.core.Stat()), -1);

    // Fewer panels: the surplus pages go, the tab texts follow.
    p.core.panels = {"Only"};
    p.Apply(0);
    EXPECT_EQ(p.Tabs(), "Only,Commands");

    // Something to show: changed panels or verbs with a count; both counts 0: nothing.
    struct Show {
        // With both counts 0 the result is 0 even if the control was shown before. Otherwise a
        // changed flag counts only together with its own count: {0, 2, 1, 0, 0, 0} has changed
        // panels but none of them, and two verbs not flagged as changed, so it stays at 0. Without
        // any change the value of before is kept.
        int panels, verbs, panelsChanged, verbsChanged, before, want;
    } shows[] = {
        {1, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 0, 1}, {0, 0, 1, 1, 1, 0},
        {1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 1}, {0, 2, 1, 0, 0, 0},
    };
    for (const Show& s : shows) {
        Panels q;
        q.core.panels.assign(static_cast<size_t>(s.panels), "P");
        q.core.verbs.assign(static_cast<size_t>(s.verbs), "v");
        q.core.verbPanels.assign(static_cast<size_t>(s.verbs), "Commands");
        RVStat* stat = q.core.Build();
        // The flags are written after Build, which has just set them to 1, and the record goes
        // straight to ApplyStatRecord.
        stat->panelsChanged = static_cast<uint8_t>(s.panelsChanged);
        stat->verbsChanged = static_cast<uint8_t>(s.verbsChanged);
        stat->linesChanged = 0;
        EXPECT_EQ(ApplyStatRecord(stat, q.info.get(), 0, s.before), s.want)
            << s.panels << " " << s.verbs << " " << s.panelsChanged << s.verbsChanged << " " << s.before;
    }
}

TEST(StatPanels, LinesFillThreeColumnsAndOnlyNamedObjectsAreHit)
{
    Panels p;
    p.core.panels = {"Stats"};
    p.core.names[7] = "brass key";
    // The last line covers the clean-up of text: the control character and the carriage return
    // after "Bad" are dropped, while leading spaces and a tab stay. Object 8 has no entry in
    // names, so its row shows its text but holds no object.
    p.core.lines = {{"Health", "", "10/10", Cid()},
                    {"Key", "brass key", "1", Cid(7, 2)},
                    {"Ghost", "nameless", "0", Cid(8, 2)},
                    {"Bad\x01\r", "  x\ty", "<b>bold</b>", Cid()}};
    // Set before the record is applied, so that the tags reach the cell as plain text.
    p.info->SetAllowHTML(0);
    p.Apply();
    CStatPanelGrid* page = p.info->GetStatPage(0);
    ASSERT_EQ(p.info->GetActivePage(), page);
    EXPECT_EQ(Cells(page), "Health,,10/10|Key,brass key,1|Ghost,nameless,0|Bad,  x\ty,<b>bold</b>");
    EXPECT_FALSE(page->GetRowObject(1).IsNull());
    EXPECT_TRUE(page->GetRowObject(2).IsNull()) << "no name: no object";
    // Tests the centre of a cell in the page's own coordinates and gives the object's id, or -1
    // where nothing is hit.
    auto hit = [&](int row, int col) {
        CRect r;
        page->GetCellRect(row, col, &r);
        Cid cid;
        int ix = 0, iy = 0;
        return page->HitCid(r.CenterPoint(), cid, ix, iy) ? static_cast<int>(cid.id) : -1;
    };
    EXPECT_EQ(hit(1, 1), 7);
    EXPECT_EQ(hit(1, 0), -1) << "only the middle column";
    EXPECT_EQ(hit(2, 1), -1);
    // The control's hit test converts to the page.
    CRect cell;
    page->GetCellRect(1, 1, &cell);
    // Goes through screen coordinates to turn the page's rectangle into the control's coordinates,
    // which the control's HitCid expects.
    page->ClientToScreen(&cell);
    p.info->ScreenToClient(&cell);
    Cid cid;
    // x and y start at 9 so that the 0 checked below must have been written by HitCid.
    int x = 9, y = 9, ix, iy;
    EXPECT_EQ(p.info->HitCid(cell.CenterPoint(), cid, x, y, ix, iy), 1);
    EXPECT_EQ(cid.id, 7u);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(p.info->GetDropWindow(), page);
    CString name;
    p.info->GetDragDropName(CPoint(0, 0), name);
    EXPECT_EQ(S(name), "Stats");

    // With HTML allowed the markup is read; fewer lines remove rows.
    p.info->SetAllowHTML(1);
    // One line replaces four. The comparison covers the whole grid, so a row left over from the
    // earlier record would show up in it.
    p.core.lines = {{"A", "", "<b>bold</b>", Cid()}};
    p.Apply();
    EXPECT_EQ(Cells(page), "A,,bold");
}

TEST(StatPanels, TheMouseOnAStatLineReachesTheWorld)
{
    Panels p;
    // Real mouse input goes to whichever window is under the pointer, so the parent has to be on
    // top of the others.
    SetWindowPos(p.parent.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The fixture sets the hover call-back for verbs but not for stat lines, so this test adds it;
    // both write to g_hovers.
    p.info->SetStatHoverCallback(RecordHover);
    p.core.panels = {"Stats"};
    p.core.names[7] = "brass key";
    p.core.lines = {{"Key", "brass key", "1", Cid(7, 2)}, {"Health", "strong", "10", Cid()}};
    p.Apply();
    p.info->ShowWindow(SW_SHOW);
    PumpMessages();
    CStatPanelGrid* page = p.info->GetStatPage(0);
    auto centre = [&](int row, int col) {
        CRect r;
        page->GetCellRect(row, col, &r);
        return r.CenterPoint();
    };
    // Compares whole recorded calls, so the object, the icon position and the page name all have
    // to match.
    auto seen = [&](const std::string& call) {
        for (const std::string& c : p.events.calls)
            if (c == call) return true;
        return false;
    };
    // Read before the pointer arrives, because the hover replaces this colour and the test later
    // checks that it comes back.
    const COLORREF plain = page->GetItemFgColour(0, 1);
    MouseMove(ScreenPoint(page, centre(0, 1)));
    ASSERT_FALSE(g_hovers.empty());
    EXPECT_EQ(g_hovers.back(), "brass key");
    EXPECT_EQ(page->GetItemFgColour(0, 1), page->GetHighlightCol());
    EXPECT_TRUE(seen("OnMouseOver 7:2 -1,-1 Stats"));
    // A line without an object: no name, the highlight goes back.
    MouseMove(ScreenPoint(page, centre(1, 1)));
    EXPECT_EQ(g_hovers.back(), "(null)");
    EXPECT_EQ(page->GetItemFgColour(0, 1), plain);

    // Cleared so that the calls checked next come from the clicks and not from the hovering above.
    // The click moves nothing between press and release, yet OnDragStart is expected: the press
    // alone raises it.
    p.events.calls.clear();
    MouseClick(ScreenPoint(page, centre(0, 1)));
    EXPECT_TRUE(seen("OnDragStart 7:2 -1,-1 Stats"));
    EXPECT_TRUE(seen("OnMouseUp 7:2 -1,-1 Stats"));
    MouseClick(ScreenPoint(page, centre(1, 1)));
    EXPECT_TRUE(seen("ResetCursor"));
    EXPECT_TRUE(seen("OnMouseUp 0:65535 -1,-1 Stats")) << "a release on the page without an object";
    // The right button with right-click off and mouse mode 1: the verb menu.
    const CPoint at = centre(0, 1);
    // Sent straight to the page with client coordinates packed into the message. SendMessage
    // returns after the handling, so the call can be checked without pumping.
    page->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    page->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(seen("OnVerbMenu 7:2 0,0 Stats"));
}

TEST(StatPanels, TellTheCoreWhichPanelShows)
{
    Panels p;
    p.core.panels = {"Stats", "Inventory"};
    p.core.verbs = {"look", "get"};
    p.core.verbPanels = {"Commands", "Commands"};
    p.Apply();
    CIInfoGridArray& pages = p.info->GetPages();
    // SetPanel writes the page's position in the array into the core's record: 1 for the second
    // stat page. The verb page is at position 2, equal to the panel count, which no stat panel
    // has.
    p.info->GetStatPage(1)->SetPanel(&pages);
    EXPECT_EQ(p.core.Stat()->curPanel, 1);
    p.info->GetVerbPage(0)->SetPanel(&pages);
    EXPECT_EQ(p.core.Stat()->curPanel, 2) << "a verb tab: no stat panel is current";
    // The count runs from the start of the test, so it also shows that neither Apply nor the stat
    // page's SetPanel fetched verbs.
    EXPECT_EQ(p.core.verbFetches, 1);
    // Compares the first 8 characters, the length of "look,get", because the number of empty
    // columns after them depends on the width.
    EXPECT_EQ(Cells(p.info->GetVerbPage(0)).substr(0, 8), "look,get");
}

TEST(VerbPanels, VerbsFlowOverTheColumnsThatFit)
{
    Panels p(600, 200);
    // Three verbs of twenty in this panel, one of them given twice in a row.
    const char* mine[] = {"look", "look", "get", "rest"};
    for (int i = 0; i < 20; ++i) {
        p.core.verbs.push_back(i < 4 ? mine[i] : "v" + std::to_string(i));
        p.core.verbPanels.push_back(i < 4 ? "Mine" : "Other");
    }
    p.Apply();
    ASSERT_EQ(p.info->GetVerbPageCount(), 2);
    CVerbPanelGrid* page = p.info->GetVerbPage(0);
    ASSERT_EQ(S(page->GetName()), "Mine");
    // The page receives the whole record of twenty verbs and picks out those whose panel has its
    // own name.
    page->SetVerbs(p.core.Stat()->verbs, p.core.Stat()->verbPanels, p.core.Stat()->verbCount);
    EXPECT_GE(page->GetColumns(), 5) << "at most the count of all verbs, not of the panel's";
    EXPECT_EQ(page->GetRowCount(), 1);
    // "look" stands twice in a row in the list but is laid out once, which leaves three texts.
    std::string want = "look,get,rest";
    // Adds a comma for each empty column after the third: with 5 columns the expected row is
    // "look,get,rest,,".
    for (int c = 3; c < page->GetColumns(); ++c) want += ",";
    EXPECT_EQ(Cells(page), want);
    for (int c = 0; c < page->GetColumnCount(); ++c) EXPECT_EQ(page->GetColumnWidth(c), page->GetVerbColumnWidth());
    // The width: the widest verb, the margins and 10.
    CDC* dc = page->GetDC();
    // Measured with the grid's default cell, the one whose margin is used below, so the sum
    // follows the font in use instead of a fixed number of pixels.
    const int text = page->GetDefaultCell(FALSE, FALSE)->GetTextExtent("look", dc).cx;
    page->ReleaseDC(dc);
    EXPECT_EQ(page->GetVerbColumnWidth(), text + 2 * page->GetDefaultCell(FALSE, FALSE)->GetMargin() + 10);
}

TEST(VerbPanels, ALayoutChangeUsesTheSameColumnRule)
{
    Panels p(400, 200);
    for (int i = 0; i < 12; ++i) {
        // Gives "verb10" to "verb21", all of six characters, so no single long verb sets the
        // column width.
        p.core.verbs.push_back("verb" + std::to_string(i + 10));
        p.core.verbPanels.push_back("Commands");
    }
    p.Apply();
    CVerbPanelGrid* page = p.info->GetVerbPage(0);
    ASSERT_EQ(p.info->GetActivePage(), page);
    const int width = page->GetVerbColumnWidth();
    // A client width 5 pixels short of k columns: (w + 10) / width = k, w / width = k - 1.
    CRect client;
    page->GetClientRect(&client);
    const int k = client.Width() / width;
    ASSERT_GE(k, 2);
    // 400 less the client width is what the borders take, and adding it back makes the client
    // exactly k * width - 5. With a width of 60 and a client of 390, k is 6 and the borders 10:
    // the control becomes 365 wide and the client 355, where (355 + 10) / 60 is 6 but 355 / 60 is
    // 5.
    p.parent.SetClientSize(k * width - 5 + (400 - client.Width()), 200);
    p.info->MoveWindow(0, 0, k * width - 5 + (400 - client.Width()), 200);
    PumpMessages();
    page->GetClientRect(&client);
    // The rest of the test means something only at exactly this width, so it stops here if the
    // resize came out differently.
    ASSERT_EQ(client.Width(), k * width - 5);
    page->SetVerbs(p.core.Stat()->verbs, p.core.Stat()->verbPanels, p.core.Stat()->verbCount);
    EXPECT_EQ(page->GetColumns(), k);
    const std::string laid = Cells(page);
    // Redraw works out the columns again. If it divided without the extra 10 pixels it would get k
    // - 1 and move the verbs to other cells.
    page->Redraw();
    EXPECT_EQ(page->GetColumns(), k) << "the same width keeps the layout";
    EXPECT_EQ(Cells(page), laid);
}

TEST(VerbPanels, RealClicksOnATabAndOnAVerb)
{
    Panels p;
    SetWindowPos(p.parent.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    p.core.panels = {"Stats"};
    p.core.verbs = {"look", "rest"};
    p.core.verbPanels = {"Commands", "Commands"};
    p.Apply();
    p.info->ShowWindow(SW_SHOW);
    PumpMessages();
    // Counted after Apply, so that a tab change caused by the record itself is not taken for the
    // click.
    const int before = p.OnTabs();
    CRect r;
    // There is one stat page at index 0, so tab 1 is the verb page.
    ASSERT_TRUE(p.info->GetItemRect(1, &r));
    MouseClick(ScreenPoint(p.info.get(), r.CenterPoint()));
    CVerbPanelGrid* page = p.info->GetVerbPage(0);
    ASSERT_EQ(p.info->GetActivePage(), page);
    EXPECT_EQ(p.OnTabs(), before + 1);
    // The click reached the core as well: 1 equals the panel count, so no stat panel is current.
    EXPECT_EQ(p.core.Stat()->curPanel, 1);
    PumpMessages();
    CRect cell;
    // Both verbs are expected in the first row, which puts "rest" in column 1.
    ASSERT_TRUE(page->GetCellRect(0, 1, &cell));
    MouseMove(ScreenPoint(page, cell.CenterPoint()));
    MouseClick(ScreenPoint(page, cell.CenterPoint()));
    // Exactly one entry: a press and a release together run the verb once. The hovers are checked
    // by their last entry instead, since moving the pointer may report more than one.
    ASSERT_EQ(g_clicks.size(), 1u);
    EXPECT_EQ(g_clicks[0], "rest");
    ASSERT_FALSE(g_hovers.empty());
    EXPECT_EQ(g_hovers.back(), "rest");
    EXPECT_EQ(page->GetItemFgColour(0, 1), page->GetHighlightCol()) << "the hovered verb is highlighted";
}

}  // namespace
