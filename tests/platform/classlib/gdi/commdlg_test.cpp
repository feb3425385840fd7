// The common dialogs run for real and close themselves from their own hooks.
#include <gtest/gtest.h>

#include <string>

#include "classlib.h"

namespace {

// The path has no trailing backslash, so callers add one. Both file dialog tests get the same
// folder, and each removes it at its end.
std::string TempDir()
{
    char tmp[MAX_PATH];
    ::GetTempPathA(sizeof tmp, tmp);
    std::string dir = std::string(tmp) + "classlib_dlg_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// A save dialog that presses OK as soon as it is up, refusing the first name once.
class AutoSaveDialog : public CFileDialog {
public:
    AutoSaveDialog()
        : CFileDialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY, "Text (*.txt)|*.txt|Data (*.dat)|*.dat||")
    {
    }
    int inits = 0, initDones = 0, fileOks = 0;
    CString pathDuringRun;
    BOOL OnInitDialog() override
    {
        ++inits;
        // The base class does its own set-up here, so the override adds a count and passes its
        // result on.
        return CFileDialog::OnInitDialog();
    }
    void OnInitDone() override
    {
        ++initDones;
        EXPECT_NE(nullptr, GetSystemDialog());
        // OK belongs to the system dialog, not to this object's own window. Posting it delays the
        // press until the dialog's message loop runs, after this notification has returned.
        GetSystemDialog()->PostMessage(WM_COMMAND, IDOK);
    }
    BOOL OnFileNameOK() override
    {
        ++fileOks;
        // Runs for both presses, so the test sees the path from the second one.
        pathDuringRun = GetPathName();
        if (fileOks == 1) {
            // Without another press the refused dialog would stay open and DoModal would not
            // return.
            GetSystemDialog()->PostMessage(WM_COMMAND, IDOK); // try again
            return TRUE;                                        // refused: the dialog stays
        }
        return FALSE;
    }
};

// An open dialog with a child panel from a template, exchanging data with it.
class PanelDialog : public CFileDialog {
public:
    PanelDialog() : CFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ENABLETEMPLATE, "All (*.*)|*.*||")
    {
        // The template is looked up by this resource number, and OFN_ENABLETEMPLATE makes the
        // field count. It has to be set before DoModal.
        m_ofn.lpTemplateName = MAKEINTRESOURCEA(144);
    }
    int m_check = 1;
    CString m_help = "help text";
    // 99 is no button state, so it shows if OnInitDone did not run.
    UINT sawCheck = 99;
    CString helpShown;
    bool systemCancel = false;
    // Serves both directions: it fills the panel from the members at the start and reads the
    // controls back on UpdateData(TRUE).
    void DoDataExchange(CDataExchange* pDX) override
    {
        CFileDialog::DoDataExchange(pDX);
        DDX_Text(pDX, 1001, m_help);
        DDX_Check(pDX, 1023, m_check);
    }
    void OnInitDone() override
    {
        // The panel has been filled by now, so the box shows m_check, which is 1.
        sawCheck = IsDlgButtonChecked(1023);
        GetDlgItemText(1001, helpShown);
        systemCancel = GetSystemDialog()->GetDlgItem(IDCANCEL) != nullptr;
        // Changes the control and not m_check. The member becomes 0 only when OnFileNameOK reads
        // the panel back.
        CheckDlgButton(1023, BST_UNCHECKED);
        GetSystemDialog()->PostMessage(WM_COMMAND, IDOK);
    }
    BOOL OnFileNameOK() override
    {
        UpdateData(TRUE); // the panel's controls are read back
        return FALSE;
    }
};

class AutoColorDialog : public CColorDialog {
public:
    using CColorDialog::CColorDialog;
    int inits = 0;
    bool recolor = false;
    BOOL OnInitDialog() override
    {
        ++inits;
        // The base call comes first so that the dialog is set up before a colour is put into it.
        BOOL r = CColorDialog::OnInitDialog();
        if (recolor)
            SetCurrentColor(RGB(200, 100, 50));
        // This object is attached to the dialog itself, so it posts OK to its own window, after
        // the colour has been set.
        PostMessage(WM_COMMAND, IDOK);
        return r;
    }
};

class AutoFontDialog : public CFontDialog {
public:
    using CFontDialog::CFontDialog;
    BOOL OnInitDialog() override
    {
        BOOL r = CFontDialog::OnInitDialog();
        PostMessage(WM_COMMAND, IDOK);
        return r;
    }
};

} // namespace

TEST(CommonDialogTest, FileDialogRunsItsNotificationsAndReportsThePath)
{
    std::string dir = TempDir();
    std::string path = dir + "\\chosen.txt";
    AutoSaveDialog dlg;
    // The name buffer holds the name the dialog starts with, so OK can be pressed without typing.
    lstrcpynA(dlg.m_szFileName, path.c_str(), MAX_PATH);
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(1, dlg.inits);
    EXPECT_EQ(1, dlg.initDones);
    // The first press is refused and the second accepted.
    EXPECT_EQ(2, dlg.fileOks) << "a refused name keeps the dialog open";
    EXPECT_STRCASEEQ(path.c_str(), dlg.pathDuringRun);
    EXPECT_EQ(nullptr, dlg.m_hWnd) << "the object lets go of the closed dialog";
    EXPECT_STRCASEEQ(path.c_str(), dlg.GetPathName());
    EXPECT_STRCASEEQ("chosen.txt", dlg.GetFileName());
    EXPECT_STRCASEEQ("txt", dlg.GetFileExt());
    EXPECT_STRCASEEQ("chosen", dlg.GetFileTitle());
    EXPECT_EQ(1u, dlg.m_ofn.nFilterIndex);
    POSITION pos = dlg.GetStartPosition();
    ASSERT_NE(nullptr, pos);
    EXPECT_STRCASEEQ(path.c_str(), dlg.GetNextPathName(pos));
    // GetNextPathName moves the position on and sets it to null after the last name, here the
    // first one.
    EXPECT_EQ(nullptr, pos);
    ::RemoveDirectoryA(dir.c_str());
}

TEST(CommonDialogTest, FileDialogPanelFromATemplateExchangesData)
{
    std::string dir = TempDir();
    std::string path = dir + "\\exists.txt";
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    ::CloseHandle(h);

    // The check box goes from 1 in the member to checked in the panel, is cleared in OnInitDone,
    // and returns as 0.
    PanelDialog dlg;
    lstrcpynA(dlg.m_szFileName, path.c_str(), MAX_PATH);
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(static_cast<UINT>(BST_CHECKED), dlg.sawCheck) << "OnInitDialog filled the panel";
    EXPECT_STREQ("help text", dlg.helpShown);
    EXPECT_TRUE(dlg.systemCancel) << "the system dialog is the panel's parent";
    EXPECT_EQ(0, dlg.m_check) << "the panel was read back on OK";
    EXPECT_STRCASEEQ(path.c_str(), dlg.GetPathName());
    ::DeleteFileA(path.c_str());
    ::RemoveDirectoryA(dir.c_str());
}

TEST(CommonDialogTest, ColorAndFontDialogsEndThroughOnOK)
{
    AutoColorDialog color(RGB(10, 20, 30), CC_FULLOPEN);
    EXPECT_EQ(IDOK, color.DoModal());
    EXPECT_EQ(1, color.inits);
    // With nothing changed in the dialog, OK returns the colour passed to the constructor.
    EXPECT_EQ(RGB(10, 20, 30), color.GetColor());
    EXPECT_NE(nullptr, CColorDialog::GetSavedCustomColors());
    AutoColorDialog other(RGB(1, 2, 3), CC_FULLOPEN);
    // Must be set before DoModal, since OnInitDialog reads it.
    other.recolor = true;
    EXPECT_EQ(IDOK, other.DoModal());
    EXPECT_EQ(RGB(200, 100, 50), other.GetColor()) << "the colour set while the dialog runs is the result";

    LOGFONTA lf = {};
    // A negative height asks for a character height of 16 units instead of a cell height.
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(lf.lfFaceName, "Tahoma");
    AutoFontDialog font(&lf, CF_SCREENFONTS | CF_EFFECTS);
    EXPECT_EQ(IDOK, font.DoModal());
    EXPECT_STRCASEEQ("Tahoma", font.GetFaceName());
    EXPECT_TRUE(font.IsBold());
    EXPECT_GT(font.GetSize(), 0);
}
