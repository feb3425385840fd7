/*
 * Wraps the system's file, colour and font dialogs in dialog objects. Each DoModal notes the
 * focus, fills in owner and hook, and runs the system call, which blocks until the dialog closes;
 * EndRun then detaches the window and puts the focus back. The hook receives WM_INITDIALOG first
 * and binds the window to the object, whose address travels in lCustData. While that window exists
 * the query methods can ask the live dialog; otherwise they read the structure the system filled.
 */
#include "cl_commdlg.h"

#include <cstring>

#include "cl_gdi.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

// ---------------------------------------------------------------------------
// CCommonDialog

CCommonDialog::CCommonDialog(CWnd* parent)
{
    m_pParentWnd = parent;
}

void CCommonDialog::OnOK()
{
    // A failed data exchange leaves the dialog open, because the system's procedure never sees the
    // button.
    if (!UpdateData(TRUE))
        return;
    // Hands the command to the system's own procedure, which must close the dialog itself to fill
    // the result structure and return from the modal call.
    Default();
}

void CCommonDialog::OnCancel()
{
    Default();
}

BOOL CCommonDialog::AttachOnInit(CCommonDialog* dlg, HWND hWnd)
{
    // An object that already has a window is refused, so one object cannot be bound to two dialogs
    // at once.
    if (!dlg || !hWnd || dlg->m_hWnd)
        return FALSE;
    return dlg->SubclassWindow(hWnd);
}

HWND CCommonDialog::BeginRun()
{
    return ::GetFocus();
}

void CCommonDialog::EndRun(HWND focus)
{
    if (m_hWnd) // the window is gone; let go of a handle left behind
        Detach();
    // The window that had the focus may have been destroyed while the dialog ran.
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
}

// ---------------------------------------------------------------------------
// CFileDialog

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parentWnd)
    : CCommonDialog(parentWnd), m_bOpenFileDialog(openFileDialog)
{
    std::memset(&m_ofn, 0, sizeof m_ofn);
    std::memset(m_szFileName, 0, sizeof m_szFileName);
    std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
    m_ofn.lStructSize = sizeof m_ofn;
    // The structure points into this object's own buffers, so the object must stay in place while
    // the structure is in use.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    // The hook flag is what makes the system call HookProc; the explorer flag makes the hook's
    // window a child of the real dialog.
    m_ofn.Flags = flags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpfnHook = &CFileDialog::HookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    if (defExt) {
        m_defExt = defExt;
        // Points into m_defExt, so that string must not change or go away before the dialog has
        // run.
        m_ofn.lpstrDefExt = m_defExt;
    }
    if (fileName)
        lstrcpynA(m_szFileName, fileName, MAX_PATH);
    if (filter) {
        // "a|b|c|d||" -> "a\0b\0c\0d\0\0"
        size_t n = std::strlen(filter);
        m_filter.assign(filter, filter + n);
        // Two nulls end the list even when the caller left out the closing bars. "Text|*.txt"
        // becomes Text, null, *.txt, null, null; with fewer the system would read past the buffer.
        m_filter.push_back('\0');
        m_filter.push_back('\0');
        for (char& ch : m_filter)
            if (ch == '|')
                ch = '\0';
        m_ofn.lpstrFilter = m_filter.data();
    }
}

int CFileDialog::DoModal()
{
    HWND focus = BeginRun();
    m_ofn.hwndOwner = PreModalOwner();
    m_ofn.hInstance = AfxGetResourceHandle();
    // Set again on every run, since CDN_FILEOK copies the system's flags over m_ofn.Flags and the
    // structure may have been changed since construction.
    m_ofn.Flags |= OFN_ENABLEHOOK;
    m_ofn.lpfnHook = &CFileDialog::HookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    // Leftovers after the name would read as further names of a multiple selection.
    size_t len = std::strlen(m_ofn.lpstrFile);
    // Clears from the terminator to the end: a 5-character name in a 260-byte buffer has bytes 5
    // to 259 zeroed. GetNextPathName relies on this to tell one name from several.
    if (len + 1 < m_ofn.nMaxFile)
        std::memset(m_ofn.lpstrFile + len, 0, m_ofn.nMaxFile - len);
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    EndRun(focus);
    return ok ? IDOK : IDCANCEL;
}

// Runs as a plain callback without an object. WM_INITDIALOG finds the object through lCustData;
// later messages find it through the window map, which works once AttachOnInit has succeeded. A
// return of 0 leaves the message to the system's default handling.
UINT_PTR CALLBACK CFileDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lParam);
        auto* dlg = ofn ? reinterpret_cast<CFileDialog*>(ofn->lCustData) : nullptr;
        if (!dlg || !AttachOnInit(dlg, hWnd))
            return FALSE;
        return dlg->OnInitDialog();
    }
    if (message != WM_NOTIFY)
        return 0;
    auto* dlg = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(hWnd));
    if (!dlg)
        return 0;
    auto* notify = reinterpret_cast<OFNOTIFYA*>(lParam);
    switch (notify->hdr.code) {
    case CDN_INITDONE:
        dlg->OnInitDone();
        return 0;
    case CDN_SELCHANGE:
        dlg->OnFileNameChange();
        return 0;
    case CDN_FOLDERCHANGE:
        dlg->OnFolderChange();
        return 0;
    case CDN_TYPECHANGE:
        dlg->OnTypeChange();
        return 0;
    case CDN_FILEOK: {
        // The system's copy of the structure holds the current choice.
        if (notify->lpOFN && notify->lpOFN != &dlg->m_ofn) {
            // Copied before OnFileNameOK runs, so an override that looks at m_ofn sees the filter
            // and flags now chosen.
            dlg->m_ofn.nFilterIndex = notify->lpOFN->nFilterIndex;
            dlg->m_ofn.Flags = notify->lpOFN->Flags;
        }
        // A nonzero answer from OnFileNameOK keeps the dialog open. The system needs both the
        // message result and a nonzero return from the hook to honour the refusal.
        LONG_PTR refuse = dlg->OnFileNameOK() ? 1 : 0;
        ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, refuse);
        return static_cast<UINT_PTR>(refuse);
    }
    case CDN_SHAREVIOLATION: {
        UINT r = dlg->OnShareViolation(notify->pszFile);
        ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, static_cast<LONG_PTR>(r));
        // Says that the answer stored in DWLP_MSGRESULT is to be used.
        return 1;
    }
    default:
        return 0;
    }
}

BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}
// By default the system shows its usual warning about the sharing conflict.
UINT CFileDialog::OnShareViolation(LPCSTR) { return OFN_SHAREWARN; }

CWnd* CFileDialog::GetSystemDialog() const
{
    if (!m_hWnd)
        return nullptr;
    // With the explorer style m_hWnd is the hook's child window, and the dialog the user sees is
    // its parent.
    return (m_ofn.Flags & OFN_EXPLORER) ? CWnd::FromHandle(::GetParent(m_hWnd)) : CWnd::FromHandle(m_hWnd);
}

namespace {

// A text from the running explorer dialog through one of its CDM_ queries.
CString QueryDialog(HWND dialog, UINT message)
{
    char buf[MAX_PATH * 4] = {};
    LRESULT n = ::SendMessageA(dialog, message, sizeof buf, reinterpret_cast<LPARAM>(buf));
    // A negative result reports failure, for instance no matching selection or a text too long for
    // the buffer; both give an empty string.
    if (n <= 0)
        return CString();
    buf[sizeof buf - 1] = '\0';
    return CString(buf);
}

LPCSTR NamePart(LPCSTR path)
{
    LPCSTR name = path;
    // Each separator moves the start on, so the part after the last one remains: "C:\d\a.txt" and
    // "C:a.txt" both give "a.txt".
    for (LPCSTR p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    return name;
}

} // namespace

CString CFileDialog::GetPathName() const
{
    // Before and after the run there is no window to ask, and the buffer in m_ofn is the source.
    // It also serves when the live query yields nothing.
    if (m_hWnd && (m_ofn.Flags & OFN_EXPLORER)) {
        CString path = QueryDialog(::GetParent(m_hWnd), CDM_GETFILEPATH);
        if (!path.IsEmpty())
            return path;
    }
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    // While the dialog is open this is the text of its name field, which may still be half typed.
    if (m_hWnd && (m_ofn.Flags & OFN_EXPLORER)) {
        CString spec = QueryDialog(::GetParent(m_hWnd), CDM_GETSPEC);
        if (!spec.IsEmpty())
            return spec;
    }
    CString path = GetPathName();
    return CString(NamePart(path));
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    // The last dot decides: "a.tar.gz" has the extension "gz", without the dot, and GetFileTitle
    // gives "a.tar".
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

CString CFileDialog::GetFolderPath() const
{
    if (m_hWnd && (m_ofn.Flags & OFN_EXPLORER))
        return QueryDialog(::GetParent(m_hWnd), CDM_GETFOLDERPATH);
    CString path = GetPathName();
    int slash = path.ReverseFind('\\');
    return slash >= 0 ? path.Left(slash) : CString();
}

POSITION CFileDialog::GetStartPosition() const
{
    // A position is a pointer into the name buffer itself, so it stops being valid when the dialog
    // runs again or the buffer changes.
    return m_ofn.lpstrFile && *m_ofn.lpstrFile ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

// Trace for the buffer C:\d, a.txt, b.txt, each ended by a null: the first call skips the folder
// and returns C:\d\a.txt with pos at b.txt; the second returns C:\d\b.txt and sets pos to null,
// which ends the loop.
CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    LPCSTR p = reinterpret_cast<LPCSTR>(pos);
    LPCSTR base = m_ofn.lpstrFile;
    if (!p || !base) {
        pos = nullptr;
        return CString();
    }
    // A single choice is stored as one full path even when several are allowed. A further string
    // after the first terminator is the sign that the first one is a folder.
    bool multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && base[std::strlen(base) + 1] != '\0';
    if (!multi) {
        pos = nullptr;
        return CString(base);
    }
    // "folder\0name1\0name2\0\0": the first call starts at the folder.
    if (p == base)
        p = base + std::strlen(base) + 1;
    CString path(base);
    // A root folder such as "C:\" already ends in a backslash and must not get a second one.
    if (path.GetLength() && path[path.GetLength() - 1] != '\\')
        path += '\\';
    path += p;
    LPCSTR next = p + std::strlen(p) + 1;
    // An empty string marks the end of the list.
    pos = *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
    return path;
}

void CFileDialog::SetControlText(int id, LPCSTR text)
{
    // The controls belong to the parent dialog, not to the hook's window, so these CDM_ messages
    // go to the parent. Without a running dialog the call does nothing.
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), CDM_SETCONTROLTEXT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(text));
}

void CFileDialog::HideControl(int id)
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), CDM_HIDECONTROL, static_cast<WPARAM>(id), 0);
}

void CFileDialog::SetDefExt(LPCSTR ext)
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(ext));
}

// ---------------------------------------------------------------------------
// CColorDialog

COLORREF* CColorDialog::GetSavedCustomColors()
{
    // One palette shared by all colour dialogs of the process. The system writes the user's custom
    // colours back into it, so they last from one dialog to the next until the program ends.
    static COLORREF colors[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    };
    return colors;
}

CColorDialog::CColorDialog(COLORREF init, DWORD flags, CWnd* parentWnd) : CCommonDialog(parentWnd)
{
    std::memset(&m_cc, 0, sizeof m_cc);
    m_cc.lStructSize = sizeof m_cc;
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = flags | CC_ENABLEHOOK;
    m_cc.lpfnHook = &CColorDialog::HookProc;
    m_cc.lCustData = reinterpret_cast<LPARAM>(this);
    // Zero is black, which the dialog selects anyway when CC_RGBINIT is absent.
    if ((m_cc.rgbResult = init) != 0)
        m_cc.Flags |= CC_RGBINIT;
}

int CColorDialog::DoModal()
{
    HWND focus = BeginRun();
    m_cc.hwndOwner = PreModalOwner();
    m_cc.Flags |= CC_ENABLEHOOK;
    m_cc.lpfnHook = &CColorDialog::HookProc;
    m_cc.lCustData = reinterpret_cast<LPARAM>(this);
    BOOL ok = ::ChooseColorA(&m_cc);
    EndRun(focus);
    return ok ? IDOK : IDCANCEL;
}

void CColorDialog::SetCurrentColor(COLORREF color)
{
    // The message number is assigned at run time by name and stays the same for the session, so it
    // is looked up once.
    static const UINT setRgb = ::RegisterWindowMessageA(SETRGBSTRINGA);
    if (!m_hWnd)
        return;
    ::SendMessageA(m_hWnd, setRgb, 0, static_cast<LPARAM>(color));
    // Hosts that ignore the message take the colour from the red, green and
    // blue fields of the full dialog.
    if (::GetDlgItem(m_hWnd, 706) && ::GetDlgItem(m_hWnd, 707) && ::GetDlgItem(m_hWnd, 708)) {
        ::SetDlgItemInt(m_hWnd, 706, GetRValue(color), FALSE);
        ::SetDlgItemInt(m_hWnd, 707, GetGValue(color), FALSE);
        ::SetDlgItemInt(m_hWnd, 708, GetBValue(color), FALSE);
    }
}

UINT_PTR CALLBACK CColorDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return 0;
    auto* cc = reinterpret_cast<CHOOSECOLORA*>(lParam);
    auto* dlg = cc ? reinterpret_cast<CColorDialog*>(cc->lCustData) : nullptr;
    // With no object or an attach that fails, the system dialog still runs, but without its
    // messages reaching the class.
    if (!dlg || !AttachOnInit(dlg, hWnd))
        return FALSE;
    return dlg->OnInitDialog();
}

// ---------------------------------------------------------------------------
// CFontDialog

CFontDialog::CFontDialog(LPLOGFONTA initLogFont, DWORD flags, CDC* printerDC, CWnd* parentWnd)
    : CCommonDialog(parentWnd)
{
    std::memset(&m_cf, 0, sizeof m_cf);
    std::memset(&m_lf, 0, sizeof m_lf);
    std::memset(m_szStyleName, 0, sizeof m_szStyleName);
    m_cf.lStructSize = sizeof m_cf;
    // The system writes the chosen font into m_lf, so GetCurrentFont can still read it after the
    // dialog has closed.
    m_cf.lpLogFont = &m_lf;
    m_cf.lpszStyle = m_szStyleName;
    m_cf.Flags = flags | CF_ENABLEHOOK;
    m_cf.lpfnHook = &CFontDialog::HookProc;
    m_cf.lCustData = reinterpret_cast<LPARAM>(this);
    if (initLogFont) {
        // Copied, so the caller's structure need not outlive the constructor and is not updated by
        // the dialog.
        m_lf = *initLogFont;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    if (printerDC) {
        // The device context is borrowed: it must stay valid until DoModal has returned.
        m_cf.hDC = printerDC->m_hAttribDC;
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

int CFontDialog::DoModal()
{
    HWND focus = BeginRun();
    m_cf.hwndOwner = PreModalOwner();
    m_cf.Flags |= CF_ENABLEHOOK;
    m_cf.lpfnHook = &CFontDialog::HookProc;
    m_cf.lCustData = reinterpret_cast<LPARAM>(this);
    BOOL ok = ::ChooseFontA(&m_cf);
    EndRun(focus);
    return ok ? IDOK : IDCANCEL;
}

void CFontDialog::GetCurrentFont(LPLOGFONTA logFont)
{
    if (!logFont)
        return;
    // While the dialog is open the choice lives in its controls, so it is asked for directly; m_lf
    // holds the initial or final font.
    if (m_hWnd)
        ::SendMessageA(m_hWnd, WM_CHOOSEFONT_GETLOGFONT, 0, reinterpret_cast<LPARAM>(logFont));
    else
        *logFont = m_lf;
}

UINT_PTR CALLBACK CFontDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return 0;
    auto* cf = reinterpret_cast<CHOOSEFONTA*>(lParam);
    auto* dlg = cf ? reinterpret_cast<CFontDialog*>(cf->lCustData) : nullptr;
    if (!dlg || !AttachOnInit(dlg, hWnd))
        return FALSE;
    return dlg->OnInitDialog();
}
