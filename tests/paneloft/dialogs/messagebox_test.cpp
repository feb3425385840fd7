// The alert box as real windows: its buttons, its answer through the
// call-back and GetText, what does not close it, and a modeless alert that
// its call-back deletes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classlib.h"
#include "dialogs/VMessageBox.h"

namespace {

// Runs pending messages of this thread, with dialog keys for the alert.
void Pump(HWND dialog = nullptr)
{
    // A drained queue can fill again through posted messages and timers, so the queue is emptied
    // three times with a 10 ms rest after each.
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // IsDialogMessage has already translated and dispatched a message it accepts, so
            // continue keeps it from being dispatched twice. IsWindow is asked for each message
            // because an earlier one may have destroyed the dialog.
            if (dialog && ::IsWindow(dialog) && ::IsDialogMessageA(dialog, &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
}

// Holds the arguments of the latest call and the number of calls. deleteBox goes the other way: a
// test sets it before the press to tell Record what to do.
struct Answer {
    int calls = 0;
    int result = 0;
    std::string text;
    void* data = nullptr;
    CWnd* dialog = nullptr;
    bool deleteBox = false;
    bool textWasNull = false;
};

Answer g_answer;

int Record(CWnd* dialog, int result, const char* text, void* data)
{
    ++g_answer.calls;
    g_answer.result = result;
    // Kept apart from text, because a null pointer is stored there as an empty string and the two
    // would look the same.
    g_answer.textWasNull = text == nullptr;
    g_answer.text = text ? text : "";
    g_answer.data = data;
    g_answer.dialog = dialog;
    // This comes last: the label is already copied, so the checks after it need nothing from the
    // deleted box.
    if (g_answer.deleteBox)
        delete static_cast<CVMessageBox*>(dialog);
    return 0;
}

std::string WindowText(HWND h)
{
    char buf[256] = {};
    ::GetWindowTextA(h, buf, sizeof(buf));
    return buf;
}

CStringArray* Labels(std::initializer_list<const char*> labels)
{
    // Static, so the returned pointer stays valid after the call. Each call refills the same
    // array, so only one list exists at a time.
    static CStringArray array;
    array.RemoveAll();
    for (const char* l : labels)
        array.Add(CString(l));
    return &array;
}

class MessageBoxTest : public ::testing::Test {
protected:
    // All tests share g_answer. The reset also turns deleteBox off, which matters because most
    // boxes here live on the stack and must not be deleted.
    void SetUp() override { g_answer = Answer(); }
};

TEST_F(MessageBoxTest, LabelsBecomeButtonsInOrderAndAPressAnswersWithItsLabel)
{
    CVMessageBox box;
    box.SetTitle("Skin Update");
    box.SetHelp("Replace the skin?");
    box.SetList(Labels({"Yes", "", "No", "Later"}));
    // A null list after a real one must leave the earlier labels in force: three buttons are still
    // expected below.
    box.SetList(nullptr);
    int marker = 7;
    box.SetData(&marker);
    box.DoModeless(Record);
    ASSERT_TRUE(::IsWindow(box.m_hWnd));
    Pump(box.m_hWnd);

    EXPECT_EQ("Skin Update", WindowText(box.m_hWnd));
    EXPECT_EQ("Replace the skin?", WindowText(::GetDlgItem(box.m_hWnd, 1002)));
    EXPECT_EQ(0, ::GetWindowLongA(box.m_hWnd, GWL_STYLE) & WS_SYSMENU);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(box.m_hWnd, 1017)));
    // The empty label is skipped; the buttons go left to right in order on one row.
    const std::vector<std::string> expected = {"Yes", "No", "Later"};
    ASSERT_EQ(3, box.GetButtonCount());
    // -1 in top means no button has been measured yet, so the row check starts with the second
    // button.
    int lastRight = -1, top = -1;
    for (int i = 0; i < 3; ++i) {
        HWND b = ::GetDlgItem(box.m_hWnd, 1117 + i);
        ASSERT_NE(nullptr, b) << i;
        EXPECT_EQ(expected[i], WindowText(b));
        EXPECT_TRUE(::IsWindowVisible(b));
        RECT r;
        ::GetWindowRect(b, &r);
        // r.right lies just outside the button, so a strictly greater left edge asks for a gap of
        // at least one pixel.
        EXPECT_GT(r.left, lastRight) << i;
        if (top >= 0) {
            EXPECT_EQ(top, r.top) << i;
        }
        lastRight = r.right;
        top = r.top;
    }
    // Three buttons take ids 1117 to 1119; the skipped label uses up no id, so "No" is 1118.
    EXPECT_EQ(nullptr, ::GetDlgItem(box.m_hWnd, 1120));

    // The answer comes only after the click's own handling, through message 2024.
    ::SendMessageA(::GetDlgItem(box.m_hWnd, 1118), BM_CLICK, 0, 0);
    EXPECT_EQ(0, g_answer.calls);
    Pump(box.m_hWnd);
    EXPECT_EQ(1, g_answer.calls);
    // The result is 1 although the second button was pressed: the label, not the number, tells
    // which one it was.
    EXPECT_EQ(1, g_answer.result);
    EXPECT_EQ("No", g_answer.text);
    EXPECT_EQ(&marker, g_answer.data);
    EXPECT_EQ(&box, g_answer.dialog);
    EXPECT_STREQ("No", box.GetText());
    EXPECT_FALSE(::IsWindowVisible(box.m_hWnd));
}

TEST_F(MessageBoxTest, WithoutLabelsOneOkButtonAndACommandAnswers)
{
    CVMessageBox box;
    box.SetText("before");
    box.SetData("text data");
    EXPECT_STREQ("before", box.GetText());
    box.DoModeless(Record);
    Pump(box.m_hWnd);
    ASSERT_EQ(1, box.GetButtonCount());
    EXPECT_EQ("OK", WindowText(::GetDlgItem(box.m_hWnd, 1117)));
    EXPECT_EQ(nullptr, ::GetDlgItem(box.m_hWnd, 1118));

    ::SendMessageA(box.m_hWnd, WM_COMMAND, MAKEWPARAM(1117, BN_CLICKED), (LPARAM)::GetDlgItem(box.m_hWnd, 1117));
    Pump(box.m_hWnd);
    EXPECT_EQ(1, g_answer.calls);
    EXPECT_EQ(1, g_answer.result);
    EXPECT_EQ("OK", g_answer.text);
    ASSERT_NE(nullptr, g_answer.data);
    // Compared by content, so the check holds whether the box hands back the same pointer or a
    // copy.
    EXPECT_STREQ("text data", static_cast<const char*>(g_answer.data));
}

TEST_F(MessageBoxTest, EscapeCancelAndCloseLeaveItOpen)
{
    CVMessageBox box;
    box.SetList(Labels({"Yes", "No"}));
    box.DoModeless(Record);
    Pump(box.m_hWnd);
    HWND yes = ::GetDlgItem(box.m_hWnd, 1117);
    ::SetFocus(yes);
    ::PostMessageA(yes, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageA(yes, WM_KEYUP, VK_ESCAPE, 0);
    // The dialog handle matters here: IsDialogMessage is what turns the Escape key into an
    // IDCANCEL command.
    Pump(box.m_hWnd);
    ::SendMessageA(box.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    ::SendMessageA(box.m_hWnd, WM_COMMAND, IDOK, 0);
    ::SendMessageA(box.m_hWnd, WM_CLOSE, 0, 0);
    Pump(box.m_hWnd);
    EXPECT_EQ(0, g_answer.calls);
    EXPECT_TRUE(::IsWindow(box.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(box.m_hWnd));
    // A command that is not a click (high word non-zero) does not answer either.
    ::SendMessageA(box.m_hWnd, WM_COMMAND, MAKEWPARAM(1117, BN_SETFOCUS), (LPARAM)yes);
    Pump(box.m_hWnd);
    EXPECT_EQ(0, g_answer.calls);
}

TEST_F(MessageBoxTest, ModelessCallbackDeletesTheBoxAndThePositionGetsItsCentre)
{
    // Goes in as the wanted centre and is written again by the box, so it has to outlive it.
    POINT pos = {300, 250};
    g_answer.deleteBox = true;
    CVMessageBox* box = new CVMessageBox;
    box->SetPos(&pos);
    box->SetList(Labels({"Yes", "No"}));
    box->DoModeless(Record);
    // Saved now, since box dangles once the call-back has run.
    HWND h = box->m_hWnd;
    Pump(h);
    RECT r;
    ::GetWindowRect(h, &r);
    // Halving an odd sum of edges drops half a pixel, hence the tolerance of one.
    EXPECT_LE(std::abs((r.left + r.right) / 2 - 300), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) / 2 - 250), 1);
    ::SendMessageA(::GetDlgItem(h, 1117), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(1, g_answer.calls);
    EXPECT_EQ("Yes", g_answer.text);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ((r.left + r.right) / 2, pos.x);
    EXPECT_EQ((r.top + r.bottom) / 2, pos.y);
}

// Runs inside the message loop of DoModal, every 50 ms until the window is found, and then stops
// its own timer. The click is posted, so this procedure returns before the box handles it.
void CALLBACK PressSecond(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = ::FindWindowA(nullptr, "Modal alert");
    if (!dialog)
        return;
    ::KillTimer(nullptr, id);
    ::PostMessageA(::GetDlgItem(dialog, 1118), BM_CLICK, 0, 0);
}

TEST_F(MessageBoxTest, ModalRunReportsOneWithThePressedLabel)
{
    CVMessageBox box;
    box.SetTitle("Modal alert");
    box.SetList(Labels({"Retry", "Give up"}));
    ::SetTimer(nullptr, 0, 50, PressSecond);
    // Blocks until the timer presses "Give up". Record returns 0, so the 1 is not the call-back's
    // return value.
    EXPECT_EQ(1, box.DoModal(Record));
    EXPECT_EQ(1, g_answer.calls);
    EXPECT_EQ(1, g_answer.result);
    EXPECT_EQ("Give up", g_answer.text);
    EXPECT_STREQ("Give up", box.GetText());
}

}  // namespace
