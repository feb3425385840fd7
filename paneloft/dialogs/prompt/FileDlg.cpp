/*
 * Runs the system's open or save dialog and turns its outcome into checked paths.
 * CVFileDlg::DoModal fills the system's structure from the options set beforehand and passes
 * control to CFileDialogEx::DoModal, which blocks until the dialog ends. Meanwhile the system
 * calls back: OnInitDialog arranges the panel and the window, OnTypeChange adapts the typed name,
 * and OnFileNameOK either refuses the answer or stores it for the getters. The last folder is one
 * string shared by all file prompts of the process, so each run starts where the previous one
 * ended.
 */
#include "dialogs/prompt/FileDlg.h"

#include <cstring>

#include "controls/base/ModuleRes.h"
#include "dialogs/prompt/PromptRules.h"

namespace {

// The folder of the last file prompt of the process.
CString& LastDir()
{
    static CString dir;
    return dir;
}

CString NamePart(const CString& path)
{
    // Starting at -1 makes a path without a separator come back whole, since Mid then starts at 0.
    // A path that ends in a separator gives an empty name.
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/')
            cut = i;
    return path.Mid(cut + 1);
}

bool Exists(const char* path)
{
    // Folders count as existing too, because only the failure value is tested.
    DWORD a = ::GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// ---- CFileDialogEx ----

CFileDialogEx::CFileDialogEx(BOOL open, const char* defExt, const char* fileName, DWORD flags, const char* filter,
                             CWnd* parent)
    : CFileDialog(open, defExt, fileName, flags, filter, parent)
{
}

// Fills in what the system call needs, runs it, and runs it a second time with an empty name if
// the first one was refused.
int CFileDialogEx::DoModal()
{
    HWND focus = ::GetFocus();
    HWND owner = PreModalOwner();
    // An owner that is already disabled, for example by another modal window, is left alone here
    // and so is not enabled by mistake at the end.
    const BOOL disable = owner && ::IsWindowEnabled(owner);
    if (disable)
        ::EnableWindow(owner, FALSE);
    m_ofn.lStructSize = sizeof(OPENFILENAMEA);
    m_ofn.hwndOwner = owner;
    m_ofn.Flags |= OFN_ENABLEHOOK;
    m_ofn.lpfnHook = &CFileDialog::HookProc;
    // The system hands this value to the hook when the dialog starts, which is how the hook can
    // find this object.
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    // Leftovers after the name would read as further names of a multiple selection.
    size_t len = ::strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile);
    if (len < m_ofn.nMaxFile)
        std::memset(m_ofn.lpstrFile + len, 0, m_ofn.nMaxFile - len);
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    // A plain Cancel also returns FALSE but leaves the extended error at 0, so only a refused name
    // leads to the second run.
    if (!ok && ::CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
        // The object may still hold the window handle of the first run; it has to let go before
        // the second dialog can be attached.
        if (m_hWnd)
            Detach();
        std::memset(m_ofn.lpstrFile, 0, m_ofn.nMaxFile);
        ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    }
    if (m_hWnd)
        Detach();
    // The owner is enabled before the focus goes back, because a disabled window cannot take the
    // keyboard focus.
    if (disable)
        ::EnableWindow(owner, TRUE);
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
    return ok ? 1 : 2;
}

// ---- CVFileDlg ----

BEGIN_MESSAGE_MAP(CVFileDlg, CFileDialogEx)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CVFileDlg::CVFileDlg(int open, const char* extensions, const char* descriptions, CWnd* parent)
    : CFileDialogEx(open ? TRUE : FALSE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, parent), m_owner(parent),
      m_offerNone(0), m_allowCancel(1), m_append(0), m_multi(0), m_data(nullptr), m_noneChosen(0), m_pos(nullptr),
      m_type(0), m_save(open ? 0 : 1), m_check(0), m_nameRefused(0), m_aborted(0), m_panel(0),
      m_nameBuffer(NAME_BUFFER, '\0')
{
    FileFilterList list = BuildFileFilter(extensions, descriptions);
    m_extensions = list.extensions;
    m_filter = list.filter;
    // The system wants strings separated by zeros and an empty string at the end, so a copy gets
    // one extra zero and has its bars replaced. The copy is a member because m_ofn keeps a pointer
    // into it; it must not be resized while that pointer is in use.
    m_filterZeros.assign(m_filter.begin(), m_filter.end());
    m_filterZeros.push_back('\0');
    for (char& c : m_filterZeros)
        if (c == '|')
            c = '\0';
    m_ofn.lpstrFilter = m_filterZeros.data();
}

CVFileDlg::~CVFileDlg() = default;

std::string CVFileDlg::GetFilterText() const { return m_filter; }

void CVFileDlg::SetText(const char* text) { m_text = text ? text : ""; }

void CVFileDlg::SetData(const char* text)
{
    m_dataText = text ? text : "";
    // The pointer leads into m_dataText, so it is good only until the next call with a text or the
    // end of this object.
    m_data = (void*)(const char*)m_dataText;
}

void CVFileDlg::SetDir(const char* dir) { LastDir() = dir ? dir : ""; }
const char* CVFileDlg::GetDir() { return LastDir(); }

// Posts a Cancel to the system dialog rather than ending it directly, so the dialog closes from
// its own message loop. The flag makes DoModal return 2 however the dialog ended.
void CVFileDlg::Abort()
{
    m_aborted = 1;
    if (CWnd* system = GetSystemDialog())
        ::PostMessageA(system->m_hWnd, WM_COMMAND, IDCANCEL, 0);
}

int CVFileDlg::DoModal()
{
    PaneloftResources resources;
    // Clears what an earlier run left behind, so the same object can be shown again.
    m_noneChosen = 0;
    m_nameRefused = 0;
    std::fill(m_nameBuffer.begin(), m_nameBuffer.end(), '\0');
    if (!m_text.IsEmpty()) {
        CString name = m_text;
        int cut = -1;
        for (int i = 0; i < m_text.GetLength(); ++i)
            if (m_text[i] == '\\' || m_text[i] == '/')
                cut = i;
        // The text "pics/a.png" sets the shared folder to "pics" and the name to "a.png". A text
        // without a separator leaves the folder as it was.
        if (cut >= 0) {
            CString dir = m_text.Left(cut);
            dir.Replace('/', '\\');
            LastDir() = dir;
            name = m_text.Mid(cut + 1);
        }
        // A name that does not fit is refused, never cut or overrun.
        if (NameFits(name, m_nameBuffer.size()))
            std::memcpy(m_nameBuffer.data(), (const char*)name, name.GetLength() + 1);
        else
            m_nameRefused = 1;
    }
    // OnFileNameOK reads the selection back through this pointer, so the buffer must keep its
    // place and size for the whole run.
    m_ofn.lpstrFile = m_nameBuffer.data();
    m_ofn.nMaxFile = (DWORD)m_nameBuffer.size();
    if (LastDir().IsEmpty()) {
        char cwd[MAX_PATH] = "";
        ::GetCurrentDirectoryA(sizeof cwd, cwd);
        LastDir() = cwd;
    }
    // A copy, so that the pointer in m_ofn stays good even if SetDir changes the shared folder
    // while the dialog is open.
    CString startDir = LastDir();
    m_ofn.lpstrInitialDir = startDir;
    m_ofn.lpstrTitle = m_title.IsEmpty() ? nullptr : (const char*)m_title;
    if (m_type < 0 || m_type >= GetExtensionCount())
        m_type = 0;
    // The system counts filters from 1 and m_type counts from 0: type 2 is passed as 3.
    // OnFileNameOK and OnTypeChange convert back.
    m_ofn.nFilterIndex = (DWORD)m_type + 1;
    // The panel is needed only if it has something to show. Both branches set the flag explicitly
    // because m_ofn keeps its flags from one run to the next.
    m_panel = m_offerNone || !m_checkText.IsEmpty() || !m_help.IsEmpty();
    if (m_panel) {
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.hInstance = PaneloftInstance();
        m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD);
    } else {
        m_ofn.Flags &= ~OFN_ENABLETEMPLATE;
        m_ofn.lpTemplateName = nullptr;
    }
    if (m_multi)
        m_ofn.Flags |= OFN_ALLOWMULTISELECT;
    else
        m_ofn.Flags &= ~OFN_ALLOWMULTISELECT;
    if (m_save)
        m_ofn.Flags &= ~OFN_OVERWRITEPROMPT;   // OnFileNameOK asks

    // The process's current folder is borrowed for the run: it is set to the last folder, read
    // afterwards to learn where the player ended up, even after Cancel, and then put back.
    char saved[MAX_PATH] = "";
    ::GetCurrentDirectoryA(sizeof saved, saved);
    ::SetCurrentDirectoryA(LastDir());
    int result = CFileDialogEx::DoModal();
    char now[MAX_PATH] = "";
    if (::GetCurrentDirectoryA(sizeof now, now))
        LastDir() = now;
    ::SetCurrentDirectoryA(saved);
    if (m_aborted)
        return 2;
    // The None button closes the system dialog through Cancel, so result is 2 here and has to be
    // turned into 1. An abort is tested first and wins over None.
    if (m_noneChosen)
        return 1;
    return result;
}

void CVFileDlg::DoDataExchange(CDataExchange* dx)
{
    CFileDialogEx::DoDataExchange(dx);
    // The help text and the check box belong to the panel's template, so without the panel there
    // are no controls to exchange with.
    if (m_panel) {
        DDX_Text(dx, HELP_ID, m_help);
        DDX_Check(dx, CHECK_ID, m_check);
    }
}

BOOL CVFileDlg::OnInitDialog()
{
    CFileDialogEx::OnInitDialog();
    CWnd* system = GetSystemDialog();
    // If None is the only way out besides OK, it is labelled "Cancel", but it still gives 1 and a
    // null text.
    if (m_offerNone && !m_allowCancel)
        SetDlgItemText(NONE_ID, "Cancel");
    if (!m_allowCancel && system) {
        system->ModifyStyle(WS_SYSMENU, 0, SWP_FRAMECHANGED);
        if (CWnd* cancel = system->GetDlgItem(IDCANCEL))
            cancel->ShowWindow(SW_HIDE);
    }
    if (m_panel) {
        if (!m_offerNone)
            if (CWnd* none = GetDlgItem(NONE_ID))
                none->ShowWindow(SW_HIDE);
        if (CWnd* check = GetDlgItem(CHECK_ID)) {
            if (m_checkText.IsEmpty())
                check->ShowWindow(SW_HIDE);
            else
                check->SetWindowText(m_checkText);
        }
    }
    if (system) {
        CRect wr, cr;
        system->GetWindowRect(&wr);
        system->GetClientRect(&cr);
        // A zero in either coordinate means no position was given. With the point (600, 400) and a
        // window of 500 by 300, the corner goes to (350, 250).
        if (m_pos && m_pos->x && m_pos->y) {
            system->SetWindowPos(nullptr, m_pos->x - wr.Width() / 2, m_pos->y - wr.Height() / 2, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (m_owner && m_owner->m_hWnd) {
            CRect pr;
            m_owner->GetWindowRect(&pr);
            // A minimised owner has no useful rectangle on the screen, so the one it would be
            // restored to is used.
            if (m_owner->IsIconic()) {
                WINDOWPLACEMENT wp = {};
                wp.length = sizeof(wp);
                if (m_owner->GetWindowPlacement(&wp))
                    pr = wp.rcNormalPosition;
            }
            system->SetWindowPos(nullptr, pr.left + (pr.Width() - cr.Width()) / 2,
                                 pr.top + (pr.Height() - cr.Height()) / 2, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return TRUE;
}

BOOL CVFileDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == NONE_ID && HIWORD(wParam) == BN_CLICKED && m_offerNone) {
        // The check box is read now, because closing through Cancel does not pass through
        // OnFileNameOK.
        UpdateData(TRUE);
        m_noneChosen = 1;
        if (CWnd* system = GetSystemDialog())
            ::PostMessageA(system->m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    return CFileDialogEx::OnCommand(wParam, lParam);
}

// TRUE keeps the dialog open and FALSE lets it close. The paths and the text are stored only after
// every chosen path has passed, so a refusal leaves the earlier ones in place.
BOOL CVFileDlg::OnFileNameOK()
{
    UpdateData(TRUE);
    CString path = GetPathName();
    // A full path typed into the name field is the path itself (the system
    // may report it joined to the folder shown).
    const CString typed = GetFileName();
    if (!m_multi && typed.GetLength() >= 3 &&
        ((typed[1] == ':' && (typed[2] == '\\' || typed[2] == '/')) || (typed[0] == '\\' && typed[1] == '\\')))
        path = typed;
    // The name part the player gave: of a typed full path only its last part.
    const CString name = m_multi && !GetFileName().IsEmpty() ? GetFileName() : NamePart(path);
    if (IllegalFileNameChar(std::string(name), m_save != 0, m_multi != 0)) {
        CString message;
        message.Format("Invalid filename: %s", (const char*)name);
        ::MessageBoxA(GetSystemDialog() ? GetSystemDialog()->m_hWnd : m_hWnd, message, "Error",
                      MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    std::vector<std::string> chosen;
    bool multi = m_multi != 0;
    if (multi) {
        // The selection as the system reports it: the folder, then the names.
        std::string reported;
        const char* buf = m_ofn.lpstrFile;
        const char* end = buf + m_ofn.nMaxFile;
        if (buf[std::strlen(buf) + 1] != '\0' && std::strlen(buf) + 1 < m_ofn.nMaxFile) {
            reported = buf;
            // The zero-separated names are joined into one line for SplitChosenPaths: the folder
            // C:\pics with a.png and b.png becomes C:\pics "a.png" "b.png".
            for (const char* p = buf + std::strlen(buf) + 1; p < end && *p; p += std::strlen(p) + 1)
                reported += std::string(" \"") + p + "\"";
        } else {
            reported = (const char*)path;
        }
        chosen = SplitChosenPaths(reported, &multi);
    } else {
        chosen.push_back(std::string(path));
    }
    // This can be -1 when the system reports filter 0, hence the range checks before m_type is
    // used as an index.
    m_type = (int)m_ofn.nFilterIndex - 1;
    HWND box = GetSystemDialog() ? GetSystemDialog()->m_hWnd : m_hWnd;
    // Taken by reference, so an extension added below also reaches m_paths and m_text.
    for (std::string& p : chosen) {
        bool exists = Exists(p.c_str());
        int type = FindExtensionType(m_extensions, p);
        if (type >= 0) {
            // An extension from the list overrides the filter the player picked; with several
            // files the last recognised one decides.
            m_type = type;
        } else if (PathExtension(p).empty() || FindExtensionType(m_extensions, p) < 0) {
            if (m_save && (m_type < 0 || m_type >= GetExtensionCount()))
                m_type = 0;
            // The default extension is added only to a name that has none, does not exist as
            // typed, and whose filter stands for a single extension. With ".png" the name "icon"
            // becomes "icon.png"; with ".png;.bmp" it stays as it is.
            if (!m_extensions.empty() && !exists && m_type >= 0 && m_type < GetExtensionCount() &&
                m_extensions[m_type].find(';') == std::string::npos && PathExtension(p).empty()) {
                p += m_extensions[m_type];
                exists = Exists(p.c_str());
            }
        }
        if (!m_save && !exists) {
            CString message;
            message.Format("Unable to open %s.", (const char*)NamePart(p.c_str()));
            ::MessageBoxA(box, message, "Error", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        // Asked about the final path, after any extension was added. Append mode skips the
        // question because the file is not to be replaced.
        if (m_save && exists && !m_append) {
            CString message;
            message.Format("%s already exists.\nDo you want to replace it?", p.c_str());
            if (::MessageBoxA(box, message, "Save As", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                return TRUE;
        }
    }
    m_paths.RemoveAll();
    for (const std::string& p : chosen)
        m_paths.Add(CString(p.c_str()));
    if (!multi && !chosen.empty())
        m_text = chosen[0].c_str();
    else
        m_text = path;
    return FALSE;
}

// Makes the typed name follow the chosen filter. A filter that stands for several extensions gives
// no single one to use, so the name is then left alone.
void CVFileDlg::OnTypeChange()
{
    const int type = (int)m_ofn.nFilterIndex - 1;
    if (type < 0 || type >= GetExtensionCount() || m_extensions[type].find(';') != std::string::npos)
        return;
    CWnd* system = GetSystemDialog();
    if (!system)
        return;
    CWnd* field = system->GetDlgItem(1152);
    if (!field)
        field = system->GetDlgItem(1148);
    if (!field)
        return;
    CString name;
    field->GetWindowText(name);
    if (name.IsEmpty())
        return;
    std::string n(name);
    std::string ext = PathExtension(n);
    const std::string& entry = m_extensions[type];
    if (_stricmp(ext.c_str(), entry.c_str()) == 0)
        return;
    for (const std::string& e : m_extensions)
        if (!ext.empty() && e == ext) {
            // Only an extension from the list is cut off. With ".png" and ".wav" listed, switching
            // to ".wav" turns "a.png" into "a.wav", but "notes.v2" into "notes.v2.wav".
            n.resize(n.size() - ext.size());
            break;
        }
    n += entry;
    field->SetWindowText(n.c_str());
}

void CVFileDlg::OnDestroy()
{
    // Stores the window's centre, which OnInitDialog uses as the position next time. The caller's
    // point must therefore outlive the dialog.
    if (m_pos) {
        if (CWnd* system = GetSystemDialog()) {
            CRect wr;
            system->GetWindowRect(&wr);
            m_pos->x = wr.left + wr.Width() / 2;
            m_pos->y = wr.top + wr.Height() / 2;
        }
    }
    CFileDialogEx::OnDestroy();
}
