#pragma once
#ifndef RC_INVOKED // resource scripts see none of this
// The system's open/save, colour and font dialogs as CDialog classes.
//
// DoModal runs the system dialog with a hook that attaches this object to
// the dialog's window when it initialises (for the explorer-style file
// dialog: to the child dialog of a custom template, or the empty child the
// system makes, whose parent is the system dialog), so the message map,
// OnInitDialog and DoDataExchange work as for any dialog. OK and Cancel go
// on to the system dialog (the system ends it); the result is IDOK or
// IDCANCEL.
#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "classlib_api.h"
#include "cl_dialog.h"
#include "cl_string.h"

class CLASSLIB_API CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* parent);

protected:
    // OK: the data exchange (a failed validation keeps the dialog), then the
    // system's own handling. Cancel: the system's handling.
    void OnOK() override;
    void OnCancel() override;

    // Attaches the object to the dialog window during WM_INITDIALOG.
    static BOOL AttachOnInit(CCommonDialog* dlg, HWND hWnd);
    // The owner for the run, and the focus restore after it.
    HWND BeginRun();
    void EndRun(HWND focus);
};

class CLASSLIB_API CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // filter: "Text (*.txt)|*.txt|All Files (*.*)|*.*||"; flags are added to
    // OFN_ENABLEHOOK and OFN_EXPLORER.
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                         CWnd* parentWnd = nullptr);

    // The structure handed to the system (full size: lStructSize is
    // sizeof(OPENFILENAMEA)). lpstrFile points at m_szFileName unless the
    // caller sets its own buffer.
    OPENFILENAMEA m_ofn;
    OPENFILENAMEA& GetOFN() { return m_ofn; }
    const OPENFILENAMEA& GetOFN() const { return m_ofn; }

    int DoModal() override;

    // Results (also while the dialog runs).
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    // Multiple selection (OFN_ALLOWMULTISELECT): the chosen full paths.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    // While the dialog runs: operate on the system dialog's controls.
    void SetControlText(int id, LPCSTR text);
    void HideControl(int id);
    void SetDefExt(LPCSTR ext);

    // The system dialog (the parent of this object's window) while it runs.
    CWnd* GetSystemDialog() const;

    BOOL m_bOpenFileDialog;
    char m_szFileName[MAX_PATH];
    char m_szFileTitle[64];

protected:
    // Notifications of the system dialog. OnFileNameOK: non-zero refuses the
    // chosen name and keeps the dialog open.
    virtual BOOL OnFileNameOK();
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();
    virtual UINT OnShareViolation(LPCSTR pathName);

    // The hook procedure that DoModal installs; derived classes that run
    // the system dialog themselves install it the same way (lpfnHook, with
    // OFN_ENABLEHOOK and lCustData = the object).
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::vector<char> m_filter;
    CString m_defExt;
};

class CLASSLIB_API CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF init = 0, DWORD flags = 0, CWnd* parentWnd = nullptr);

    CHOOSECOLORA m_cc;
    int DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF color);
    // The 16 custom colours shared by every colour dialog of the process.
    static COLORREF* GetSavedCustomColors();

protected:
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};

class CLASSLIB_API CFontDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    explicit CFontDialog(LPLOGFONTA initLogFont = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* printerDC = nullptr, CWnd* parentWnd = nullptr);

    CHOOSEFONTA m_cf;
    LOGFONTA m_lf;
    int DoModal() override;

    void GetCurrentFont(LPLOGFONTA logFont);
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    CString GetStyleName() const { return CString(m_szStyleName); }
    int GetSize() const { return m_cf.iPointSize; } // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }

protected:
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    char m_szStyleName[64];
};
#endif // RC_INVOKED
