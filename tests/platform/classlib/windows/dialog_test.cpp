/*
 * Drives real dialogs through the class library by posting keystrokes and checks what their
 * objects hold afterwards. In the modal tests a timer set in OnInitDialog types new values once
 * the dialog's own loop is pumping, then posts Enter or Escape, which ends up in OnOK or OnCancel.
 * The modeless test has no such loop and pumps messages itself with PumpUntil. The fixture gives
 * each test a fresh owner window, whose enabled state shows whether modality was applied and
 * undone.
 */
#include <gtest/gtest.h>

#include "classlib.h"
#include "pump.h"
#include "test_resource.h"
#include "testlib.h"

namespace {

// Posts rather than sends, so that the key passes through the message loop, where dialog keys are
// turned into OnOK and OnCancel. The scan code sits in bits 16 to 23 above a repeat count of 1,
// and the key-up message also sets bits 30 and 31. With scan code 0x1C the two values are
// 0x001C0001 and 0xC01C0001.
void PostKey(HWND hWnd, UINT vk)
{
    UINT scan = MapVirtualKeyA(vk, 0);
    PostMessageA(hWnd, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageA(hWnd, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
}

// A modal dialog whose script runs once it is shown: it reports what the
// exchange put into the controls, types new values and presses a key.
class CDdxDialog : public CDialog {
public:
    CDdxDialog(CWnd* pParent) : CDialog(IDD_DDX, pParent) {}

    CString m_name = "initial";
    int m_count = 5;
    int m_flag = 1;
    int m_choice = 1;
    CWnd m_nameEdit;

    UINT m_key = VK_RETURN;
    // The blanks around the number are deliberate: the exchange has to read this as 17.
    const char* m_typedCount = " 17 ";
    int m_focusAfterFailure = 0;
    CString m_seenName, m_seenCount;
    // The 9 here and the -9 below are values the controls do not report, so a read that never
    // happened cannot pass as a result.
    UINT m_seenFlag = 9;
    int m_seenChoice = -9;
    bool m_ownerDisabled = false;
    bool m_controlAttached = false;
    int m_ok = 0, m_cancel = 0;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_NAME, m_nameEdit);
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDX_Check(pDX, IDC_FLAG, m_flag);
        DDX_CBIndex(pDX, IDC_CHOICE, m_choice);
    }

    BOOL OnInitDialog() override
    {
        // The items must be in the list before the base call, because that call runs the exchange,
        // which selects entry m_choice; an empty list has no entry 1 to select.
        for (const char* item : {"zero", "one", "two"})
            SendDlgItemMessage(IDC_CHOICE, CB_ADDSTRING, 0, (LPARAM)item);
        CDialog::OnInitDialog();
        GetDlgItemText(IDC_NAME, m_seenName);
        GetDlgItemText(IDC_COUNT, m_seenCount);
        m_seenFlag = IsDlgButtonChecked(IDC_FLAG);
        m_seenChoice = (int)SendDlgItemMessage(IDC_CHOICE, CB_GETCURSEL);
        m_ownerDisabled = m_pParentWnd && !m_pParentWnd->IsWindowEnabled();
        m_controlAttached = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_NAME)) == &m_nameEdit;
        // The script waits for a timer because OnInitDialog runs before the modal loop handles
        // input.
        SetTimer(1, 30);
        return TRUE;
    }

    void OnTimer(UINT_PTR)
    {
        // A window timer repeats until killed, so without this the script could type and press its
        // key again.
        KillTimer(1);
        SetDlgItemText(IDC_NAME, "typed");
        SetDlgItemText(IDC_COUNT, m_typedCount);
        CheckDlgButton(IDC_FLAG, BST_UNCHECKED);
        SendDlgItemMessage(IDC_CHOICE, CB_SETCURSEL, 2);
        m_nameEdit.SetFocus();
        PostKey(m_nameEdit.m_hWnd, m_key);
    }

    void OnOK() override
    {
        ++m_ok;
        CDialog::OnOK();
        // After a successful exchange the base OnOK has ended the modal loop and ContinueModal is
        // false. If it is still true, the exchange was refused, and the focus shows which control
        // was blamed.
        if (m_hWnd && ContinueModal()) {
            // The exchange failed: the dialog stays; leave it with Escape.
            m_focusAfterFailure = ::GetDlgCtrlID(::GetFocus());
            PostKey(m_nameEdit.m_hWnd, VK_ESCAPE);
        }
    }
    void OnCancel() override
    {
        ++m_cancel;
        CDialog::OnCancel();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDdxDialog, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes the test body be skipped, so the tests can rely on the owner
    // existing.
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                   nullptr));
    }
    CWnd owner;
};

TEST_F(DialogTest, ModalEnterExchangesDataAndReturnsOk)
{
    CDdxDialog dlg(&owner);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Members into controls.
    EXPECT_STREQ(dlg.m_seenName, "initial");
    EXPECT_STREQ(dlg.m_seenCount, "5");
    EXPECT_EQ(dlg.m_seenFlag, (UINT)BST_CHECKED);
    EXPECT_EQ(dlg.m_seenChoice, 1);
    // Controls into members, through Enter reaching OnOK.
    EXPECT_EQ(dlg.m_ok, 1);
    EXPECT_EQ(dlg.m_cancel, 0);
    EXPECT_STREQ(dlg.m_name, "typed");
    EXPECT_EQ(dlg.m_count, 17);
    EXPECT_EQ(dlg.m_flag, 0);
    EXPECT_EQ(dlg.m_choice, 2);
    // The owner was disabled while the dialog ran, and is enabled again.
    EXPECT_TRUE(dlg.m_ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_TRUE(dlg.m_controlAttached);
    // Both handles must be cleared: the dialog's window is gone, and so is the edit control that
    // m_nameEdit was attached to.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_nameEdit.m_hWnd, nullptr);
}

// The script still types its new values before pressing Escape, so the unchanged members prove
// that cancelling copies nothing back.
TEST_F(DialogTest, ModalEscapeCancelsWithoutExchange)
{
    CDdxDialog dlg(&owner);
    dlg.m_key = VK_ESCAPE;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_cancel, 1);
    EXPECT_EQ(dlg.m_ok, 0);
    EXPECT_STREQ(dlg.m_name, "initial");
    EXPECT_EQ(dlg.m_count, 5);
    EXPECT_EQ(dlg.m_choice, 1);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

int g_boxesClosed = 0;

// Closes the application's message box when it shows up.
void CALLBACK CloseMessageBox(HWND, UINT, UINT_PTR id, DWORD)
{
    // "#32770" is the system's window class for dialogs and message boxes; the title, the
    // application name, picks out the right one. Until it appears the timer just keeps firing.
    HWND box = FindWindowA("#32770", AfxGetAppName());
    if (box) {
        ++g_boxesClosed;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        KillTimer(nullptr, id);
    }
}

// "12x" makes the exchange fail inside OnOK, which brings up a message box. CloseMessageBox
// dismisses it, OnOK then notes the focus and posts Escape, so one OK and one cancel are counted
// and the result is IDCANCEL.
TEST_F(DialogTest, BadNumberKeepsTheDialogAndTheMember)
{
    CDdxDialog dlg(&owner);
    dlg.m_typedCount = "12x";
    g_boxesClosed = 0;
    // A timer without a window is dispatched by whichever loop is running, including the message
    // box's own, so it works while DoModal blocks this function.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseMessageBox);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_boxesClosed, 1);
    EXPECT_EQ(dlg.m_ok, 1);
    EXPECT_EQ(dlg.m_cancel, 1);
    EXPECT_EQ(dlg.m_count, 5); // the member keeps its value
    EXPECT_EQ(dlg.m_focusAfterFailure, IDC_COUNT); // the field to correct has the focus
}

TEST_F(DialogTest, MissingTemplateFails)
{
    CDialog dlg(4321, &owner);
    EXPECT_EQ(dlg.DoModal(), -1);
    // A failed start must not leave the owner disabled.
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_FALSE(CDialog().Create(4321, &owner));
}

class CModelessDialog : public CDialog {
public:
    int m_ok = 0, m_cancel = 0;
    bool m_init = false, m_gone = false;
    BOOL OnInitDialog() override
    {
        m_init = true;
        return CDialog::OnInitDialog();
    }
    void OnOK() override { ++m_ok; } // stays open
    void OnCancel() override
    {
        ++m_cancel;
        DestroyWindow();
    }
    // Only records the end; the test's object is a local variable, so it must not delete itself
    // here.
    void PostNcDestroy() override { m_gone = true; }
};

TEST_F(DialogTest, ModelessEnterAndEscape)
{
    CModelessDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_MODELESS, &owner));
    EXPECT_TRUE(dlg.m_init);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_TRUE(owner.IsWindowEnabled()); // modeless: the owner stays usable
    EXPECT_EQ(::GetWindow(dlg.m_hWnd, GW_OWNER), owner.m_hWnd);
    HWND edit = ::GetDlgItem(dlg.m_hWnd, IDC_NAME);

    PostKey(edit, VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return dlg.m_ok == 1; }));
    EXPECT_TRUE(dlg.IsWindow());
    PostKey(edit, VK_ESCAPE);
    // Waits for the final destroy notification rather than for m_cancel, which is already raised
    // before DestroyWindow runs.
    EXPECT_TRUE(PumpUntil([&] { return dlg.m_gone; }));
    EXPECT_EQ(dlg.m_cancel, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, TemplatesComeThroughTheResourceChain)
{
    HINSTANCE exe = GetModuleHandleA(nullptr);
    ASSERT_EQ(AfxGetResourceHandle(), exe);

    // Only the library has it: found through its registered module.
    CLibDialog libOnly(IDD_LIB_ONLY, &owner);
    ASSERT_TRUE(libOnly.Create(IDD_LIB_ONLY, &owner));
    EXPECT_STREQ(libOnly.m_caption, "Library dialog");
    libOnly.DestroyWindow();

    // Both have it: the current resource handle decides.
    CLibDialog fromProgram(IDD_SHARED_ID, &owner);
    ASSERT_TRUE(fromProgram.Create(IDD_SHARED_ID, &owner));
    EXPECT_STREQ(fromProgram.m_caption, "From program");
    fromProgram.DestroyWindow();

    AfxSetResourceHandle(TestLibModule());
    CLibDialog fromLibrary(IDD_SHARED_ID, &owner);
    BOOL created = fromLibrary.Create(IDD_SHARED_ID, &owner);
    // Put back before the assertion, because a failing ASSERT returns at once and would leave
    // later tests with the library's handle.
    AfxSetResourceHandle(exe);
    ASSERT_TRUE(created);
    EXPECT_STREQ(fromLibrary.m_caption, "From library");
    fromLibrary.DestroyWindow();
}

} // namespace
