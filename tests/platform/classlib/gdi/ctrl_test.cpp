// Control wrappers in a real top-level window: rich edit with character
// format runs, owner draw through reflection, list, tree and tab controls,
// window DCs, drag images and popup menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib.h"

namespace {

// Handles the messages that are already waiting and returns without blocking. The limit of 1000
// ends the loop even if handling one message keeps producing another.
void Pump()
{
    MSG msg;
    for (int i = 0; i < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// A top-level window that paints a red square through CPaintDC.
class PaintWnd : public CWnd {
public:
    int paints = 0;
    RECT lastPaint = {};
    void OnPaint()
    {
        // Its constructor begins the paint and so validates the window; without it WM_PAINT would
        // keep coming back.
        CPaintDC dc(this);
        ++paints;
        // Copied out because the DC and its paint data end with this method.
        lastPaint = dc.m_ps.rcPaint;
        dc.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
    }
    DECLARE_MESSAGE_MAP()
};
// OnPaint is not virtual here; this map is what connects it to WM_PAINT.
BEGIN_MESSAGE_MAP(PaintWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

// An owner-drawn button that records its draw calls.
class DrawButton : public CButton {
public:
    int draws = 0;
    UINT lastAction = 0;
    // Windows sends WM_DRAWITEM to the parent window, which hands it back to the button that it
    // concerns.
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        lastAction = dis->itemAction;
        ::FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
};

// An owner-drawn list box with fixed 20-pixel items.
class DrawList : public CListBox {
public:
    int measures = 0, draws = 0;
    // For a fixed-height list the question comes while the window is being created, so the object
    // must be able to answer before Create returns.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        ++measures;
        mis->itemHeight = 20;
    }
    void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
};

// One top-level window for the whole suite (creating windows is slow under the host).
class ControlsTest : public ::testing::Test {
protected:
    // Runs once, before the first test object is built. The result of CreateEx is not looked at
    // here; SetUp checks the handle instead.
    static void SetUpTestSuite()
    {
        s_wnd = new PaintWnd;
        // A system colour used as a class brush is passed as its index plus one.
        LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                         reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        // WS_CLIPCHILDREN keeps the parent's painting off the child controls.
        s_wnd->CreateEx(0, cls, "controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 480, 360,
                        nullptr, nullptr);
        Pump();
    }
    static void TearDownTestSuite()
    {
        // The window goes before its C++ object, and the handle test skips a window that was not
        // created or is already gone.
        if (s_wnd->m_hWnd)
            s_wnd->DestroyWindow();
        delete s_wnd;
        s_wnd = nullptr;
        Pump();
    }
    // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
    // window.
    void SetUp() override { ASSERT_NE(nullptr, wnd.m_hWnd); }
    void TearDown() override
    {
        // Waiting messages are handled before the temporary wrapper objects are dropped. Pointers
        // to such wrappers must not be kept from one test to the next.
        Pump();
        AfxDeleteTempMaps();
    }
    static PaintWnd* s_wnd;
    // Bound when each test object is built, which is after SetUpTestSuite has set s_wnd.
    PaintWnd& wnd = *s_wnd;
};
PaintWnd* ControlsTest::s_wnd = nullptr;

// Streams text out of a rich edit control.
DWORD CALLBACK CollectOut(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* done)
{
    // The cookie is the address of the caller's string. Data may come in several pieces, so each
    // one is appended.
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buf), static_cast<size_t>(cb));
    *done = cb;
    // Zero lets the stream go on; another value would stop it.
    return 0;
}

// A text and the offset of its first unread byte. The caller keeps it alive until StreamIn
// returns.
struct InSource {
    std::string text;
    size_t at = 0;
};
DWORD CALLBACK FeedIn(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* done)
{
    auto* src = reinterpret_cast<InSource*>(cookie);
    // The offset does not pass the size, so the subtraction cannot wrap. At the end n is 0, and
    // reporting zero bytes ends the stream.
    size_t n = std::min(static_cast<size_t>(cb), src->text.size() - src->at);
    memcpy(buf, src->text.data() + src->at, n);
    src->at += n;
    *done = static_cast<LONG>(n);
    return 0;
}

} // namespace

TEST_F(ControlsTest, RichEditTakesCharFormatRuns)
{
    CRichEditCtrl re;
    ASSERT_TRUE(re.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, CRect(0, 0, 300, 200), &wnd, 100));
    // The handle leads back to this very object, not to a temporary wrapper.
    EXPECT_EQ(&re, CWnd::FromHandle(re.m_hWnd));
    EXPECT_EQ(0, re.GetTextLength());

    // Append runs: plain, bold, red, each at the end with its own format.
    struct Run {
        const char* text;
        DWORD effects;
        COLORREF color;
    } runs[] = {{"plain ", 0, RGB(0, 0, 0)}, {"bold ", CFE_BOLD, RGB(0, 0, 0)}, {"red\nline2", 0, RGB(255, 0, 0)}};
    for (const Run& r : runs) {
        long end = re.GetTextLength();
        // An empty selection at the end makes the format apply to the text inserted next. The
        // length serves as a position because the texts already added hold no line break; the last
        // run alone has one.
        re.SetSel(end, end);
        CHARFORMATA cf = {};
        // The control takes over just the fields named in the mask.
        cf.dwMask = CFM_BOLD | CFM_COLOR;
        cf.dwEffects = r.effects;
        cf.crTextColor = r.color;
        EXPECT_TRUE(re.SetSelectionCharFormat(cf));
        re.ReplaceSel(r.text);
    }
    // The control stores "\n" as one paragraph mark; the window text length
    // counts it as a line break of two characters.
    EXPECT_EQ(20, re.GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE));
    EXPECT_EQ(21, re.GetTextLength());
    EXPECT_EQ(2, re.GetLineCount());
    EXPECT_EQ(1, re.LineFromChar(16));
    // The runs before "red" take 11 characters, and "red" with its mark 4 more, so the second line
    // starts at 15 and character 16 lies in it.
    EXPECT_EQ(15, re.LineIndex(1));
    EXPECT_EQ(5, re.LineLength(16));
    CString range;
    // The end is exclusive: characters 6 to 10 are "bold ".
    EXPECT_EQ(5, re.GetTextRange(6, 11, range));
    EXPECT_STREQ("bold ", range);

    // The selection runs from "from" up to but not including "to". The two "Same" flags say
    // whether the whole selection shares one value, for example not for bold in 3 to 8, which is
    // "in bo".
    struct Probe {
        long from, to;
        bool boldSame, bold, colorSame;
        COLORREF color;
    } probes[] = {
        {0, 5, true, false, true, RGB(0, 0, 0)},
        {6, 10, true, true, true, RGB(0, 0, 0)},
        {11, 14, true, false, true, RGB(255, 0, 0)},
        {3, 8, false, false, true, RGB(0, 0, 0)}, // plain and bold: bold is mixed
        {8, 13, false, false, false, 0},          // bold into red: both mixed
    };
    for (const Probe& p : probes) {
        re.SetSel(p.from, p.to);
        CHARFORMATA cf = {};
        // The returned mask lacks the bit of an attribute that varies within the selection.
        DWORD mask = re.GetSelectionCharFormat(cf);
        EXPECT_EQ(p.boldSame, (mask & CFM_BOLD) != 0) << p.from << "-" << p.to;
        // A mixed attribute has no single value, so it is not compared.
        if (p.boldSame) {
            EXPECT_EQ(p.bold, (cf.dwEffects & CFE_BOLD) != 0) << p.from << "-" << p.to;
        }
        EXPECT_EQ(p.colorSame, (mask & CFM_COLOR) != 0) << p.from << "-" << p.to;
        if (p.colorSame) {
            EXPECT_EQ(p.color, cf.crTextColor) << p.from << "-" << p.to;
        }
    }
    re.SetSel(6, 10);
    EXPECT_STREQ("bold", re.GetSelText());
    long s = -1, e = -1;
    re.GetSel(s, e);
    EXPECT_EQ(6, s);
    EXPECT_EQ(10, e);

    // Paragraph format, events, background, selection hiding.
    PARAFORMAT pf = {};
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    // Paragraph format applies to the paragraph that holds the caret, so no text needs to be
    // selected.
    re.SetSel(0, 0);
    EXPECT_TRUE(re.SetParaFormat(pf));
    PARAFORMAT got = {};
    re.GetParaFormat(got);
    EXPECT_EQ(PFA_CENTER, got.wAlignment);
    re.SetEventMask(ENM_CHANGE);
    // SetEventMask returns the mask it replaces, which is how the first call is checked.
    EXPECT_EQ(static_cast<DWORD>(ENM_CHANGE), re.SetEventMask(ENM_CHANGE | ENM_LINK));
    EXPECT_EQ(static_cast<DWORD>(ENM_CHANGE | ENM_LINK), re.GetEventMask());
    re.SetBackgroundColor(FALSE, RGB(1, 2, 3));
    // The previous colour comes back here in the same way.
    EXPECT_EQ(RGB(1, 2, 3), re.SetBackgroundColor(FALSE, RGB(4, 5, 6)));
    re.HideSelection(TRUE, FALSE);
    EXPECT_TRUE(re.SetTargetDevice(static_cast<HDC>(nullptr), 0)) << "wrap at the window";

    // Streams: RTF out carries the bold run; plain text in replaces the content.
    std::string rtf;
    EDITSTREAM out = {reinterpret_cast<DWORD_PTR>(&rtf), 0, CollectOut};
    EXPECT_GT(re.StreamOut(SF_RTF, out), 0);
    EXPECT_EQ(0u, rtf.find("{\\rtf"));
    EXPECT_NE(std::string::npos, rtf.find("\\b"));
    InSource src{"streamed in"};
    EDITSTREAM in = {reinterpret_cast<DWORD_PTR>(&src), 0, FeedIn};
    // SF_TEXT without the selection flag replaces the whole content. The result counts the
    // characters read, 11 for "streamed in".
    EXPECT_EQ(11, re.StreamIn(SF_TEXT, in));
    CString all;
    re.GetWindowText(all);
    EXPECT_STREQ("streamed in", all);

    IRichEditOle* ole = re.GetIRichEditOle();
    ASSERT_NE(nullptr, ole);
    EXPECT_EQ(0, ole->GetObjectCount());
    // The interface pointer came with a reference of its own, which must be given back.
    ole->Release();

    // Formatting a range for the screen: the first character that did not
    // fit (the host's control may measure nothing and answer 0).
    CClientDC screen(&wnd);
    FORMATRANGE fr = {};
    fr.hdc = fr.hdcTarget = screen.m_hDC;
    // The rectangle is in twips, 1440 to the inch, so it is four inches square.
    fr.rc = {0, 0, 1440 * 4, 1440 * 4};
    fr.rcPage = fr.rc;
    // From 0 to -1 means the whole text.
    fr.chrg = {0, -1};
    long fit = re.FormatRange(&fr, FALSE);
    EXPECT_GE(fit, 0);
    EXPECT_LE(fit, 11);
    // A null range frees what the control cached while measuring. It is done while the DC used for
    // that still exists.
    re.FormatRange(nullptr, FALSE);
}

TEST_F(ControlsTest, OwnerDrawReachesTheButtonThroughReflection)
{
    DrawButton button;
    ASSERT_TRUE(button.Create("owner", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40), &wnd, 101));
    button.Invalidate();
    // UpdateWindow has the pending paint handled at once instead of waiting for the queue.
    button.UpdateWindow();
    Pump();
    EXPECT_GT(button.draws, 0);
    EXPECT_EQ(static_cast<UINT>(ODA_DRAWENTIRE), button.lastAction);

    DrawList odList;
    ASSERT_TRUE(odList.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(300, 100, 400, 200),
                              &wnd, 104));
    EXPECT_GT(odList.measures, 0) << "WM_MEASUREITEM is reflected while the list is created";
    EXPECT_EQ(20, odList.GetItemHeight(0));
    odList.AddString("a");
    odList.AddString("b");
    odList.Invalidate();
    odList.UpdateWindow();
    // Two items have to be drawn at least once each.
    EXPECT_GE(odList.draws, 2);

    CButton check;
    ASSERT_TRUE(check.Create("check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 50, 90, 70), &wnd, 102));
    EXPECT_EQ(BST_UNCHECKED, check.GetCheck());
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(BST_CHECKED, check.GetCheck());
    EXPECT_EQ(static_cast<UINT>(BS_AUTOCHECKBOX), check.GetButtonStyle());
    // Looking the control up by its id gives the same C++ object, not a new wrapper.
    EXPECT_EQ(&check, wnd.GetDlgItem(102));

    CStatic label;
    ASSERT_TRUE(label.Create("label", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(100, 10, 140, 50), &wnd));
    // A stock system icon is shared, so it is not destroyed here.
    HICON icon = ::LoadIcon(nullptr, IDI_APPLICATION);
    label.SetIcon(icon);
    EXPECT_EQ(icon, label.GetIcon());

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(150, 10, 300, 80), &wnd, 103));
    edit.SetWindowText("one\r\ntwo two");
    EXPECT_EQ(2, edit.GetLineCount());
    CString line;
    EXPECT_EQ(7, edit.GetLine(1, line));
    EXPECT_STREQ("two two", line);
    // An edit control keeps both CR and LF, so "one" and its line end take five characters.
    EXPECT_EQ(5, edit.LineIndex(1));
    edit.SetSel(5, 8);
    int a = 0, b = 0;
    edit.GetSel(a, b);
    EXPECT_EQ(5, a);
    EXPECT_EQ(8, b);
    // Characters 5 to 7 are the first "two", which becomes "2".
    edit.ReplaceSel("2");
    edit.GetWindowText(line);
    EXPECT_STREQ("one\r\n2 two", line);
}

TEST_F(ControlsTest, ListsTreesTabsAndBars)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 100, 100), &wnd, 110));
    list.AddString("beta");
    // Inserting at 0 moves "beta" to index 1, and "gamma" is then added at 2, where the item data
    // goes.
    list.InsertString(0, "alpha");
    list.AddString("gamma");
    list.SetItemData(2, 42);
    EXPECT_EQ(3, list.GetCount());
    CString text;
    list.GetText(1, text);
    EXPECT_STREQ("beta", text);
    // A start index of -1 searches from the first item.
    EXPECT_EQ(2, list.FindStringExact(-1, "GAMMA")) << "list boxes match without case";
    EXPECT_EQ(42u, list.GetItemData(2));
    list.SetCurSel(1);
    EXPECT_EQ(1, list.GetCurSel());

    CComboBox combo;
    // The height of 200 includes the drop-down list, not just the closed box.
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(110, 0, 210, 200), &wnd, 111));
    combo.AddString("x");
    combo.AddString("yy");
    combo.SetCurSel(1);
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_STREQ("yy", text);

    CListCtrl lv;
    ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 110, 200, 250), &wnd, 112));
    EXPECT_EQ(0, lv.InsertColumn(0, "Name", LVCFMT_LEFT, 80));
    // The last argument ties the column to subitem 1, which SetItemText fills below.
    EXPECT_EQ(1, lv.InsertColumn(1, "Value", LVCFMT_LEFT, 80, 1));
    for (int i = 0; i < 4; ++i) {
        std::string name = "item" + std::to_string(i);
        EXPECT_EQ(i, lv.InsertItem(i, name.c_str()));
        EXPECT_TRUE(lv.SetItemText(i, 1, std::string(300, static_cast<char>('a' + i)).c_str()));
        lv.SetItemData(i, static_cast<DWORD_PTR>(100 + i));
    }
    EXPECT_EQ(4, lv.GetItemCount());
    EXPECT_STREQ("item2", lv.GetItemText(2, 0));
    EXPECT_EQ(300, lv.GetItemText(3, 1).GetLength()) << "long texts come back whole";
    EXPECT_EQ(101u, lv.GetItemData(1));
    EXPECT_EQ(nullptr, lv.GetFirstSelectedItemPosition());
    // The second argument is the new state and the third names the bits that may change.
    lv.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    lv.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // GetNextSelectedItem returns the item at pos and moves pos on, to null after the last one.
    for (POSITION pos = lv.GetFirstSelectedItemPosition(); pos;)
        selected.push_back(lv.GetNextSelectedItem(pos));
    EXPECT_EQ((std::vector<int>{1, 3}), selected);
    EXPECT_EQ(2u, lv.GetSelectedCount());

    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(210, 110, 400, 250), &wnd, 113));
    HTREEITEM root = tree.InsertItem("root");
    HTREEITEM c1 = tree.InsertItem("child1", root);
    HTREEITEM c2 = tree.InsertItem("child2", root);
    tree.SetItemData(c2, 7);
    EXPECT_EQ(3u, tree.GetCount());
    EXPECT_EQ(root, tree.GetRootItem());
    EXPECT_TRUE(tree.ItemHasChildren(root));
    EXPECT_FALSE(tree.ItemHasChildren(c1));
    EXPECT_EQ(c1, tree.GetChildItem(root));
    EXPECT_EQ(c2, tree.GetNextSiblingItem(c1));
    EXPECT_EQ(root, tree.GetParentItem(c2));
    EXPECT_STREQ("child2", tree.GetItemText(c2));
    EXPECT_EQ(7u, tree.GetItemData(c2));
    EXPECT_TRUE(tree.SetItemText(c1, "renamed"));
    EXPECT_STREQ("renamed", tree.GetItemText(c1));
    EXPECT_TRUE(tree.DeleteItem(c1));
    // Deleting c1 makes its handle invalid and leaves c2 as the first child.
    EXPECT_EQ(c2, tree.GetChildItem(root));

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 260, 300, 300), &wnd, 114));
    tabs.InsertItem(0, "One");
    tabs.InsertItem(1, "Two");
    EXPECT_EQ(2, tabs.GetItemCount());
    tabs.SetCurSel(1);
    EXPECT_EQ(1, tabs.GetCurSel());
    CImageList icons;
    icons.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
    // SetImageList returns the list it replaces, and there was none yet.
    EXPECT_EQ(nullptr, tabs.SetImageList(&icons));
    EXPECT_EQ(&icons, tabs.GetImageList()) << "our own list comes back as itself";
    // icons is declared after tabs and so is destroyed first; detaching it keeps the control from
    // holding a dead list.
    tabs.SetImageList(nullptr);

    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(310, 0, 460, 20), &wnd, 115));
    progress.SetRange32(0, 200);
    progress.SetPos(50);
    progress.SetStep(25);
    // Moves from 50 to 75 and returns 50.
    EXPECT_EQ(50, progress.StepIt()) << "StepIt returns the previous position";
    EXPECT_EQ(75, progress.GetPos());
    int lo = -1, hi = -1;
    progress.GetRange(lo, hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(200, hi);

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(310, 30, 460, 60), &wnd, 116));
    slider.SetRange(10, 20, TRUE);
    slider.SetPos(25);
    EXPECT_EQ(20, slider.GetPos()) << "positions are clamped to the range";
    slider.GetRange(lo, hi);
    EXPECT_EQ(10, lo);
    EXPECT_EQ(20, hi);

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(310, 70, 460, 90), &wnd, 117));
    SCROLLINFO si = {};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 5;
    bar.SetScrollInfo(&si);
    // The highest reachable position is 99 - 10 + 1 = 90, because the last page of 10 must stay in
    // view.
    EXPECT_EQ(90, bar.GetScrollLimit());
    EXPECT_EQ(5, bar.GetScrollPos());

    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&wnd, TTS_ALWAYSTIP));
    EXPECT_TRUE(tips.AddTool(&list, "the list"));
    // A tool inside a window is known by the window together with an id, here 5. Later calls must
    // pass both to find it.
    EXPECT_TRUE(tips.AddTool(&wnd, "an area", CRect(0, 0, 10, 10), 5));
    EXPECT_EQ(2, tips.GetToolCount());
    tips.GetText(text, &list);
    EXPECT_STREQ("the list", text);
    tips.UpdateTipText("new text", &wnd, 5);
    tips.GetText(text, &wnd, 5);
    EXPECT_STREQ("new text", text);
    tips.DelTool(&list);
    EXPECT_EQ(1, tips.GetToolCount());
    tips.DestroyWindow();
}

TEST_F(ControlsTest, WindowDCsPaintAndRead)
{
    wnd.Invalidate();
    wnd.UpdateWindow();
    // The window is shared by the suite and its count keeps growing, so an exact number would
    // depend on which tests ran before.
    EXPECT_GT(wnd.paints, 0);
    EXPECT_GT(wnd.lastPaint.right - wnd.lastPaint.left, 0) << "CPaintDC carries the paint rectangle";
    {
        CClientDC dc(&wnd);
        dc.FillSolidRect(40, 40, 4, 4, RGB(0, 0, 255));
        // The square covers 40 to 43 in both directions, so this pixel lies inside it.
        EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(41, 41));
        CWindowDC whole(&wnd);
        EXPECT_NE(nullptr, whole.m_hDC);
        EXPECT_EQ(&dc, CDC::FromHandle(dc.m_hDC));
    }
    CClientDC screen(nullptr); // the screen
    EXPECT_GT(screen.GetDeviceCaps(HORZRES), 0);
}

TEST_F(ControlsTest, DragImageOverAWindow)
{
    CImageList list;
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR24, 1, 1));
    ASSERT_EQ(0, list.Add(::LoadIcon(nullptr, IDI_APPLICATION)));
    // Starts the sequence that must go on with enter, move and leave. EndDrag closes it so that
    // the drag image is released.
    ASSERT_TRUE(list.BeginDrag(0, CPoint(1, 1)));
    EXPECT_TRUE(CImageList::DragEnter(&wnd, CPoint(20, 20)));
    EXPECT_TRUE(CImageList::DragMove(CPoint(30, 40)));
    EXPECT_TRUE(CImageList::DragLeave(&wnd));
    CImageList::EndDrag();
}

TEST_F(ControlsTest, PopupMenuReturnsTheChosenCommand)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The ids are nonzero because a result of 0 means that nothing was chosen.
    menu.AppendMenu(MF_STRING, 301, "first");
    menu.AppendMenu(MF_STRING, 302, "second");
    wnd.SetForegroundWindow();
    // The menu's own loop reads these: down to the first item, down again, Enter.
    wnd.PostMessage(WM_KEYDOWN, VK_DOWN, 0);
    // The keys are posted beforehand because TrackPopupMenu does not return until the menu closes.
    wnd.PostMessage(WM_KEYDOWN, VK_DOWN, 0);
    wnd.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    CRect r;
    wnd.GetWindowRect(&r);
    // TPM_RETURNCMD makes the result the id of the chosen item, and the position is in screen
    // coordinates, hence the window rectangle.
    int cmd = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, r.left + 20, r.top + 40, &wnd);
    EXPECT_EQ(302, cmd);
    wnd.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(0, menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, r.left + 20, r.top + 40, &wnd))
        << "Escape chooses nothing";
}
