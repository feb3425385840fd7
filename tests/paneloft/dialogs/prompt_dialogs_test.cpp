// The prompt dialogs as real windows: the help collapse and button layout,
// None and Cancel, the remembered position, the list prompt answering
// without a window and its preselection, the number edit's refusals and
// range, the colour prompt's texts, the multi-line answer, and the file
// dialog's filter and named-file rules on the system's own save dialog.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "classlib.h"
#include "colorpicker/XColorDialog.h"
#include "dialogs/prompt/ColorDlg.h"
#include "dialogs/prompt/FileDlg.h"
#include "dialogs/prompt/PromptDlg.h"
#include "background.h"

namespace {

// Takes three rounds with a short sleep between them, so that messages posted while others are
// handled still get their turn. A modeless dialog has no message loop of its own, so a test that
// passes its handle gets the dialog's key handling through IsDialogMessageA. The handle is tested
// again for each message, because a handler may have destroyed the window in the same round.
void Pump(HWND dialog = nullptr)
{
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (dialog && ::IsWindow(dialog) && ::IsDialogMessageA(dialog, &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
}

// What the last call-back reported. Record overwrites the fields but adds to calls, so a test that
// opens several dialogs assigns a new Answer() between them to count from 0 again.
struct Answer {
    int calls = 0;
    int result = 0;
    bool textNull = false;
    std::string text;
    void* data = nullptr;
    bool deleteIt = false;
};
Answer g_answer;

// The call-back given to the dialogs. It copies the text into a std::string, so the tests can
// compare it after the dialog and its buffer are gone.
int Record(CWnd* dialog, int result, const char* text, void* data)
{
    ++g_answer.calls;
    g_answer.result = result;
    // Null and empty are kept apart here because the copy below turns both into "", and None is
    // told from an empty answer only by the null.
    g_answer.textNull = text == nullptr;
    g_answer.text = text ? text : "";
    g_answer.data = data;
    // Must stay the last use of the dialog: text may point into it, so the copy above has to be
    // done first. Only a dialog made with new may be answered with this flag set.
    if (g_answer.deleteIt)
        delete static_cast<CVPromptDlg*>(dialog);
    return 1;
}

std::string Text(HWND h)
{
    char buf[512] = {};
    ::GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

// Gives the rectangle in the dialog's client coordinates, so that controls of two dialogs at
// different places on the screen can be compared. MapWindowPoints treats the RECT as two points.
RECT ClientRectOf(HWND dialog, int id)
{
    RECT r;
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class PromptDialogs : public ::testing::Test {
protected:
    // g_answer is global, so without this a test would start with the calls and the deleteIt flag
    // of the one before.
    void SetUp() override { g_answer = Answer(); }
};

// Closes the first message box titled "Error" when it shows, remembering its text.
std::string g_errorText;
// A timer procedure, run by the message box's own loop while the test is still held inside
// SendMessageA. Until the box exists it returns and leaves the timer running, so the next tick
// tries again.
void CALLBACK CloseError(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND box = ::FindWindowA(nullptr, "Error");
    if (!box)
        return;
    ::KillTimer(nullptr, id);
    // A message box may hold a static control for its icon as well, which has no text. The loop
    // walks on to the first static that has some.
    HWND text = ::FindWindowExA(box, nullptr, "Static", nullptr);
    while (text && Text(text).empty())
        text = ::FindWindowExA(box, text, "Static", nullptr);
    g_errorText = text ? Text(text) : "";
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
}

} // namespace

TEST_F(PromptDialogs, AnEmptyHelpCollapsesAndTheButtonsFollowTheOptions)
{
    // With help: three buttons where the template puts them.
    CVTextDlg withHelp;
    withHelp.SetHelp("Two words");
    withHelp.SetNull(1);
    withHelp.DoModeless(Record);
    ASSERT_TRUE(::IsWindow(withHelp.m_hWnd));
    RECT helpEdit = ClientRectOf(withHelp.m_hWnd, 1002);
    RECT helpWin;
    ::GetWindowRect(withHelp.m_hWnd, &helpWin);
    RECT helpStatic = ClientRectOf(withHelp.m_hWnd, 1001);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(withHelp.m_hWnd, 3)));

    // Differs from withHelp only in having no help text, so any difference in the layout comes
    // from the collapsed help control.
    CVTextDlg bare;
    bare.SetNull(1);
    bare.DoModeless(Record);
    RECT bareEdit = ClientRectOf(bare.m_hWnd, 1002);
    RECT bareWin;
    ::GetWindowRect(bare.m_hWnd, &bareWin);
    const int helpHeight = helpStatic.bottom - helpStatic.top;
    EXPECT_EQ(ClientRectOf(bare.m_hWnd, 1001).bottom - ClientRectOf(bare.m_hWnd, 1001).top, 0);
    // The edit moves up, and the window below gets shorter, by exactly the height the help control
    // had.
    EXPECT_EQ(helpEdit.top - bareEdit.top, helpHeight);
    EXPECT_EQ((helpWin.bottom - helpWin.top) - (bareWin.bottom - bareWin.top), helpHeight);

    // Without Cancel, with None: "OK" and "Cancel" (button 3), no system menu.
    CVTextDlg noCancel;
    noCancel.SetCancel(0);
    noCancel.SetNull(1);
    noCancel.SetText("kept");
    noCancel.DoModeless(Record);
    HWND d = noCancel.m_hWnd;
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d, IDCANCEL)));
    EXPECT_EQ(Text(::GetDlgItem(d, 3)), "Cancel");
    EXPECT_EQ(::GetWindowLongA(d, GWL_STYLE) & WS_SYSMENU, 0);
    RECT ok = ClientRectOf(d, IDOK), three = ClientRectOf(d, 3), win;
    ::GetWindowRect(d, &win);
    // Two buttons of equal width leave three equal gaps across the window. With a window 300 wide
    // and buttons of 75, g is (300 - 150) / 3 = 50, so OK starts at 50 and the other button at 75
    // + 100 = 175.
    const int w = ok.right - ok.left, g = ((win.right - win.left) - 2 * w) / 3;
    EXPECT_EQ(ok.left, g);
    EXPECT_EQ(three.left, w + 2 * g);
    // Escape does nothing; the relabelled button answers as None.
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    ::SendMessageA(d, WM_CLOSE, 0, 0);
    Pump(d);
    // Neither the Cancel command nor WM_CLOSE may reach the call-back once SetCancel(0) has been
    // called.
    EXPECT_EQ(g_answer.calls, 0);
    ::SendMessageA(::GetDlgItem(d, 3), BM_CLICK, 0, 0);
    Pump(d);
    EXPECT_EQ(g_answer.calls, 1);
    // None answers with result 1, as OK does, and differs from it by the null text. The "kept" set
    // earlier is dropped, while a real Cancel would give 2 and the old text.
    EXPECT_EQ(g_answer.result, 1);
    EXPECT_TRUE(g_answer.textNull);
    EXPECT_EQ(noCancel.GetText(), nullptr);

    // Neither Cancel nor None: "OK" alone, centred.
    CVTextDlg alone;
    alone.SetCancel(0);
    alone.DoModeless(Record);
    RECT a = ClientRectOf(alone.m_hWnd, IDOK), aw;
    ::GetWindowRect(alone.m_hWnd, &aw);
    // With a window 300 wide and a button of 75 this is (300 - 75) / 2 = 112, rounded down.
    EXPECT_EQ(a.left, ((aw.right - aw.left) - (a.right - a.left)) / 2);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(alone.m_hWnd, 3)));
}

TEST_F(PromptDialogs, CancelKeepsTheOldTextAndOkReadsTheEditAndThePositionGetsTheCentre)
{
    // Declared outside the block because the dialog holds its address and writes the centre back,
    // which is checked after DestroyWindow.
    POINT pos = {0, 0};
    {
        CVTextDlg dlg;
        dlg.SetText("before");
        dlg.SetData("the command");
        dlg.SetPos(&pos);
        dlg.DoModeless(Record);
        ::SetDlgItemTextA(dlg.m_hWnd, 1002, "typed");
        ::SendMessageA(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        Pump(dlg.m_hWnd);
        EXPECT_EQ(g_answer.result, 2);
        // The "typed" put into the edit is not read on Cancel; the call-back gets the text set
        // before the dialog opened.
        EXPECT_EQ(g_answer.text, "before");
        EXPECT_STREQ(static_cast<const char*>(g_answer.data), "the command");
        // The rectangle has to be taken before DestroyWindow, as the handle is no use afterwards.
        RECT r;
        ::GetWindowRect(dlg.m_hWnd, &r);
        dlg.DestroyWindow();
        // A point of (0, 0) was ignored for placing but gets the centre.
        EXPECT_EQ(pos.x, r.left + (r.right - r.left) / 2);
        EXPECT_EQ(pos.y, r.top + (r.bottom - r.top) / 2);
    }
    pos = {400, 300};
    g_answer = Answer();
    g_answer.deleteIt = true;
    // Made with new because Record deletes it. From the OK click on, dlg must not be used, so the
    // window handle is copied first and Pump gets no dialog.
    CVTextDlg* dlg = new CVTextDlg;
    dlg->SetPos(&pos);
    dlg->SetPassword(1);
    dlg->DoModeless(Record);
    HWND h = dlg->m_hWnd;
    RECT r;
    ::GetWindowRect(h, &r);
    // The stored point is the window's centre, not its corner. One pixel of slack allows for
    // halving an odd width.
    EXPECT_LE(std::abs((r.left + r.right) / 2 - 400), 1);
    EXPECT_EQ(::SendDlgItemMessageA(h, 1002, EM_GETPASSWORDCHAR, 0, 0), '*');
    ::SetDlgItemTextA(h, 1002, "secret");
    ::SendMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(g_answer.result, 1);
    EXPECT_EQ(g_answer.text, "secret");
    EXPECT_FALSE(::IsWindow(h));   // the call-back deleted it
}

TEST_F(PromptDialogs, AMultiLineAnswerKeepsItsLineBreaks)
{
    CVMessageDlg dlg;
    dlg.SetText("first");
    dlg.DoModeless(Record);
    HWND edit = ::GetDlgItem(dlg.m_hWnd, 1002);
    // Without ES_MULTILINE the edit would not show the "\r\n" below as a line break.
    EXPECT_TRUE(::GetWindowLongA(edit, GWL_STYLE) & ES_MULTILINE);
    ::SetWindowTextA(edit, "line one\r\nline two");
    ::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDOK), BM_CLICK, 0, 0);
    Pump(dlg.m_hWnd);
    EXPECT_EQ(g_answer.text, "line one\r\nline two");
}

TEST_F(PromptDialogs, ListAnswersWithoutAWindowWhenThereIsNothingToChoose)
{
    CStringArray none;
    // A list whose one entry is empty counts as a list with nothing to choose from.
    none.Add(CString(""));
    {
        CVListDlg dlg;
        dlg.SetList(&none);
        dlg.SetNull(1);
        dlg.DoModeless(Record);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        // The answer is that of a Cancel, result 2, but with a null text, and it comes although
        // None is offered.
        EXPECT_EQ(g_answer.result, 2);
        EXPECT_TRUE(g_answer.textNull);
        EXPECT_EQ(dlg.GetText(), nullptr);
    }
    g_answer = Answer();
    CStringArray one;
    one.Add(CString("iron sword"));
    {
        CVListDlg dlg;
        dlg.SetList(&one);
        EXPECT_EQ(dlg.DoModal(Record), 1);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        // A single entry is chosen at once, and its space is turned into "-" in the answer.
        EXPECT_EQ(g_answer.text, "iron-sword");
    }
    // The call-back may delete the dialog before DoModeless returns.
    g_answer = Answer();
    g_answer.deleteIt = true;
    // After DoModeless the pointer is dangling, so the check reads g_answer alone. DoModeless
    // itself must not touch the object once the call-back has run.
    CVListDlg* gone = new CVListDlg;
    gone->SetList(&one);
    gone->DoModeless(Record);
    EXPECT_EQ(g_answer.calls, 1);
    // One entry with None offered opens the window.
    g_answer = Answer();
    // None is a second choice beside the single entry, so the dialog may not decide alone and the
    // call-back has to wait.
    CVListDlg withNone;
    withNone.SetList(&one);
    withNone.SetNull(1);
    withNone.DoModeless(Record);
    EXPECT_TRUE(::IsWindow(withNone.m_hWnd));
    EXPECT_EQ(g_answer.calls, 0);
}

TEST_F(PromptDialogs, ListPreselectsByAbbreviationAndOkWithoutSelectionWaits)
{
    CStringArray entries;
    for (const char* e : {"copper key", "Brass-Key", "brass key.2", "rope"})
        entries.Add(CString(e));
    CVListDlg dlg;
    dlg.SetList(&entries);
    dlg.SetText("brass key");
    dlg.DoModeless(Record);
    HWND list = ::GetDlgItem(dlg.m_hWnd, 1003);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 4);
    // "brass key" matches "Brass-Key" at index 1, since case is ignored and "-" stands for a
    // space. "brass key.2" would match too with its number left out, but the first match wins.
    EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    ::SendMessageA(list, LB_SETCURSEL, (WPARAM)-1, 0);
    ::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDOK), BM_CLICK, 0, 0);
    Pump(dlg.m_hWnd);
    // OK with no selection neither answers nor closes the dialog, so the same window can be used
    // for the second try below.
    EXPECT_EQ(g_answer.calls, 0);
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    ::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDOK), BM_CLICK, 0, 0);
    Pump(dlg.m_hWnd);
    EXPECT_EQ(g_answer.calls, 1);
    EXPECT_EQ(g_answer.text, "copper-key");
}

TEST_F(PromptDialogs, NumberRangeLabelAndRefusals)
{
    // Bounds of 0 and 0 mean no range. A low bound above the high one is brought down to it, so 10
    // and 5 give 5 and 5. The label cuts fractions toward zero, which makes -3.7 into -3 and 2.5
    // into 2.
    struct Row {
        float lo, hi;
        const char* label;
        bool range;
    } rows[] = {
        {0, 0, "as number", false},
        {10, 5, "as number between 5 and 5", true},
        {0, 10, "as number between 0 and 10", true},
        {1.5f, 2.5f, "as number between 1 and 2", true},
        {-3.7f, 0, "as number between -3 and 0", true},
    };
    for (const Row& r : rows) {
        CVNumDlg d;
        d.SetRange(r.lo, r.hi);
        EXPECT_EQ(std::string(d.GetRangeLabel()), r.label);
        EXPECT_EQ(d.HasRange() != 0, r.range);
    }
    CVNumDlg ignored;
    // A text that is not a number is ignored as a whole; its leading "12" is not kept.
    ignored.SetText("12abc");
    EXPECT_STREQ(ignored.GetText(), "");

    CVNumDlg dlg;
    dlg.SetRange(1.5f, 2.5f);
    dlg.DoModeless(Record);
    HWND edit = ::GetDlgItem(dlg.m_hWnd, 1002);
    EXPECT_EQ(Text(::GetDlgItem(dlg.m_hWnd, 1005)), "as number between 1 and 2");
    // An empty edit: OK does nothing.
    ::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDOK), BM_CLICK, 0, 0);
    Pump(dlg.m_hWnd);
    EXPECT_EQ(g_answer.calls, 0);
    // Typed keys: a second "." and a "-" after the first character are dropped.
    ::SetFocus(edit);
    // Of the six keys only "1", "." and "4" get in; the second ".", the late "-" and the letter
    // are dropped one by one.
    for (char ch : std::string("1.4.-x"))
        ::SendMessageA(edit, WM_CHAR, ch, 1);
    EXPECT_EQ(Text(edit), "1.4");
    // A paste with a letter puts back the text and the selection.
    ::SendMessageA(edit, EM_SETSEL, 1, 2);
    // Another program may hold the clipboard, in which case the paste checks are skipped. The
    // selection of 1 to 2 covers the ".", so an accepted paste would have given "19z94".
    if (::OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        // Four bytes hold "9z9" and its closing null. The system owns the block once
        // SetClipboardData has taken it, so it is not freed here.
        HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, 4);
        std::memcpy(::GlobalLock(mem), "9z9", 4);
        ::GlobalUnlock(mem);
        ::SetClipboardData(CF_TEXT, mem);
        ::CloseClipboard();
        ::SendMessageA(edit, WM_PASTE, 0, 0);
        EXPECT_EQ(Text(edit), "1.4");
        DWORD s = 0, e = 0;
        ::SendMessageA(edit, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
        EXPECT_EQ(s, 1u);
        EXPECT_EQ(e, 2u);
    }
    // 1.4 is below the range: the message names the truncated bounds.
    g_errorText.clear();
    // Set before the click, because SendMessageA does not return until the message box has been
    // closed, and only the timer closes it.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, CloseError);
    ::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDOK), BM_CLICK, 0, 0);
    ::KillTimer(nullptr, timer);
    // The check uses the real bound of 1.5 while the message shows it cut to 1, so 1.4 is refused
    // although it lies between the numbers named. The 1.5 entered next is accepted, so the low
    // bound itself is allowed.
    EXPECT_EQ(g_errorText, "Enter a number between 1 and 2");
    EXPECT_EQ(g_answer.calls, 0);
    ::SetWindowTextA(edit, "1.5");
    ::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDOK), BM_CLICK, 0, 0);
    Pump(dlg.m_hWnd);
    EXPECT_EQ(g_answer.calls, 1);
    EXPECT_EQ(g_answer.text, "1.5");
}

TEST_F(PromptDialogs, ColourTexts)
{
    CVColorDlg unread;
    unread.SetText("no colour at all");
    // A text that cannot be read as a colour leaves black.
    EXPECT_EQ(unread.GetColor(), RGB(0, 0, 0));

    CVColorDlg dlg;
    dlg.SetText("#4080c0");
    EXPECT_EQ(dlg.GetColor(), RGB(0x40, 0x80, 0xc0));
    dlg.SetNull(1);
    dlg.DoModeless(Record);
    ASSERT_NE(dlg.GetPicker(), nullptr);
    ASSERT_TRUE(::IsWindow(dlg.GetPicker()->m_hWnd));
    // The text is the dialog's own: the core's next colour text leaves it be.
    const char* text = dlg.GetText();
    const std::string first = text;
    dlg.GetPicker()->SetColor(RGB(1, 2, 3));
    EXPECT_EQ(std::string(text), first);
    // Cancel: result 2 with the initial colour's text.
    ::SendMessageA(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    Pump(dlg.m_hWnd);
    EXPECT_EQ(g_answer.result, 2);
    // The change to RGB(1, 2, 3) in the picker is not carried into a cancelled answer.
    EXPECT_EQ(g_answer.text, first);

    // A double-click on the palette answers with that colour.
    g_answer = Answer();
    CVColorDlg pick;
    pick.DoModeless(Record);
    XColorDialog* picker = pick.GetPicker();
    CRect cell = picker->CellRect(18);   // yellow
    // Mouse messages carry the point in client coordinates, with x in the low word and y in the
    // high word.
    const LPARAM at = MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
    ::SendMessageA(picker->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(picker->m_hWnd, WM_LBUTTONUP, 0, at);
    ::SendMessageA(picker->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    Pump(pick.m_hWnd);
    EXPECT_EQ(g_answer.calls, 1);
    EXPECT_EQ(pick.GetColor(), XColorDialog::PaletteColor(18));
    // None: a null text.
    g_answer = Answer();
    CVColorDlg nothing;
    nothing.SetNull(1);
    nothing.DoModeless(Record);
    ::SendMessageA(::GetDlgItem(nothing.m_hWnd, 3), BM_CLICK, 0, 0);
    Pump(nothing.m_hWnd);
    EXPECT_TRUE(g_answer.textNull);
}

namespace {

// Types a name into the running save dialog and presses its OK, once.
std::string g_typeName;
// Runs from the timer inside the file dialog's own loop, since DoModal holds the test until the
// dialog closes. It waits for a window with this exact title, so a test must call SetTitle with it
// and fill g_typeName before starting the timer.
void CALLBACK TypeIntoSaveDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = ::FindWindowA(nullptr, "Save the map");
    if (!dialog)
        return;
    ::KillTimer(nullptr, id);
    // The name field is looked for under either of two control ids.
    HWND field = ::GetDlgItem(dialog, 1152);
    if (!field)
        field = ::GetDlgItem(dialog, 1148);
    char cls[32] = "";
    if (field)
        ::GetClassNameA(field, cls, sizeof cls);
    // The control found may be a wrapper around the edit, so its direct child of class "Edit" is
    // preferred. If there is none, the text goes to the control itself.
    if (field && _stricmp(cls, "Edit") != 0)
        if (HWND inner = ::FindWindowExA(field, nullptr, "Edit", nullptr))
            field = inner;
    ::SetWindowTextA(field, g_typeName.c_str());
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, IDOK));
}

} // namespace

TEST_F(PromptDialogs, SaveDialogAddsTheFiltersExtensionAndRefusesLongNames)
{
    CVFileDlg dlg(0, ".png|.bmp;.dib", "Pictures|Bitmaps", nullptr);
    EXPECT_EQ(dlg.GetExtensionCount(), 2);
    EXPECT_EQ(dlg.GetFilterText(), "Pictures (*.png)|*.png|Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|All Files (*.*)|*.*||");

    std::string folder = testsupport::TempDir("filedlg_save");
    // Drops the last character of the folder, as the test puts its own "\\" between folder and
    // name.
    folder.pop_back();
    dlg.SetText((folder + "\\start.png").c_str());
    dlg.SetTitle("Save the map");
    dlg.SetType(7);   // out of range: the first filter
    g_typeName = "town";
    UINT_PTR timer = ::SetTimer(nullptr, 0, 100, TypeIntoSaveDialog);
    const int result = dlg.DoModal();
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(result, 1);
    ASSERT_NE(dlg.GetText(), nullptr);
    // "town" was typed without an extension and gets ".png" from the first filter, the one that
    // the out-of-range type 7 fell back to.
    EXPECT_EQ(std::string(dlg.GetText()), folder + "\\town.png");
    EXPECT_EQ(dlg.GetType(), 0);
    EXPECT_EQ(std::string(CVFileDlg::GetDir()), folder);

    // A name that does not fit the buffer is refused, never cut or overrun.
    std::string longName(CVFileDlg::NAME_BUFFER, 'n');
    EXPECT_FALSE(CVFileDlg::NameFits(longName.c_str(), CVFileDlg::NAME_BUFFER));
    EXPECT_TRUE(CVFileDlg::NameFits(longName.c_str() + 1, CVFileDlg::NAME_BUFFER));
    CVFileDlg tooLong(0, nullptr, nullptr, nullptr);
    tooLong.SetTitle("Save the map");
    tooLong.SetText((folder + "\\" + longName).c_str());
    g_typeName = "other.txt";
    timer = ::SetTimer(nullptr, 0, 100, TypeIntoSaveDialog);
    EXPECT_EQ(tooLong.DoModal(), 1);
    ::KillTimer(nullptr, timer);
    // The refused name does not stop the dialog: it still opens and takes "other.txt", and the
    // flag stays set after that good answer.
    EXPECT_TRUE(tooLong.IsNameRefused());
    EXPECT_EQ(std::string(tooLong.GetText()), folder + "\\other.txt");
}

TEST_F(PromptDialogs, SaveDialogTakesATypedFullPath)
{
    std::string folder = testsupport::TempDir("filedlg_full");
    folder.pop_back();
    CVFileDlg dlg(0, nullptr, nullptr, nullptr);
    dlg.SetTitle("Save the map");
    dlg.SetText("notes.txt");
    // The typed text holds a folder of its own, while the starting name has none, so the answer
    // must come from the typed path alone.
    g_typeName = folder + "\\kept.txt";
    UINT_PTR timer = ::SetTimer(nullptr, 0, 100, TypeIntoSaveDialog);
    EXPECT_EQ(dlg.DoModal(), 1);
    ::KillTimer(nullptr, timer);
    ASSERT_NE(dlg.GetText(), nullptr);
    EXPECT_EQ(std::string(dlg.GetText()), folder + "\\kept.txt");
}
