/*
 * Lets a later start of the program hand its file to the instance already running, and registers
 * file types for the current user. InitInstance(name) tries to create a named mutex: the first
 * start keeps it and listens on a named pipe, while a later one writes its file to that pipe,
 * posts a registered message to a window of the first and returns FALSE. PreTranslateMessage in
 * the first catches that message, reads and acknowledges the pipe, then opens the file or brings
 * the main window forward. Both ends check that the other process runs the same image under the
 * same user.
 */
#include "widgets/app/WinAppEx.h"

#include <sddl.h>
#include <time.h>

IMPLEMENT_DYNCREATE(CWinAppEx, CWinApp)

namespace {

// The current user's id as text ("S-1-5-21-..."); empty when unknown.
CString UserSidText()
{
    CString text;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return text;
    // Large enough for TOKEN_USER and the longest SID, which the system places behind it in the
    // same buffer.
    BYTE buffer[256];
    DWORD size = 0;
    if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
        char* sid = nullptr;
        if (::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
            text = sid;
            ::LocalFree(sid);
        }
    }
    ::CloseHandle(token);
    return text;
}

bool ImagePath(HANDLE process, CString& path)
{
    char buffer[MAX_PATH * 2];
    DWORD size = sizeof buffer;
    if (!::QueryFullProcessImageNameA(process, 0, buffer, &size))
        return false;
    path = buffer;
    return true;
}

// A token that cannot be opened or read counts as a different user.
bool TokenUserIs(HANDLE process, PSID user)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return false;
    BYTE buffer[256];
    DWORD size = 0;
    bool same = ::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
                ::EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, user);
    ::CloseHandle(token);
    return same;
}

// Whether the process is another run of this program by this user.
bool SameProgramAndUser(DWORD pid)
{
    // An unknown process, or this process talking to itself, is never another run.
    if (!pid || pid == ::GetCurrentProcessId())
        return false;
    HANDLE self = ::GetCurrentProcess();
    CString own;
    if (!ImagePath(self, own))
        return false;
    // The limited right is enough for both the image path and the token, and is granted in more
    // cases than full query access.
    HANDLE other = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!other)
        return false;
    CString path;
    // Windows paths ignore letter case, so the comparison does too.
    bool same = ImagePath(other, path) && path.CompareNoCase(own) == 0;
    if (same) {
        HANDLE token = nullptr;
        BYTE buffer[256];
        DWORD size = 0;
        same = false;
        if (::OpenProcessToken(self, TOKEN_QUERY, &token)) {
            if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size))
                same = TokenUserIs(other, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
            ::CloseHandle(token);
        }
    }
    ::CloseHandle(other);
    return same;
}

// Kernel object names take no backslash.
CString ObjectName(const char* name)
{
    CString out = name ? name : "";
    out.Replace('\\', '_');
    // The user's id keeps the instances of different users apart: "Tools\Edit" becomes
    // "Tools_Edit." followed by the id. The mutex and the pipe both use this name.
    return out + "." + UserSidText();
}

CString PipeName(const CString& instanceName) { return "\\\\.\\pipe\\" + instanceName; }

// The hand-over message: "F" and the file's full path, or "N" for none.
const int kMaxMessage = MAX_PATH + 1;

// pid is the process to look for; FindProcessWindow fills in the two windows, and both stay null
// when the process has none.
struct PostTarget {
    DWORD pid;
    HWND visible;
    HWND any;
};

// Called by EnumWindows for each top-level window. It remembers the first window of the process as
// a fallback and ends the search at the first visible one.
BOOL CALLBACK FindProcessWindow(HWND hWnd, LPARAM data)
{
    auto* t = reinterpret_cast<PostTarget*>(data);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    if (pid != t->pid)
        return TRUE;
    if (!t->any)
        t->any = hWnd;
    if (::IsWindowVisible(hWnd)) {
        t->visible = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Waits for an overlapped operation on handle; false on failure or timeout.
bool Finish(HANDLE handle, OVERLAPPED& ov, BOOL started, DWORD& count, DWORD timeoutMs)
{
    // The operation completed at once, so its byte count can be fetched without waiting.
    if (started)
        return ::GetOverlappedResult(handle, &ov, &count, FALSE) != 0;
    DWORD err = ::GetLastError();
    if (err != ERROR_IO_PENDING)
        return false;
    if (::WaitForSingleObject(ov.hEvent, timeoutMs) != WAIT_OBJECT_0) {
        ::CancelIo(handle);
        ::GetOverlappedResult(handle, &ov, &count, TRUE);
        // The wait for the cancelled operation above is needed because ov and the data buffer live
        // on the caller's stack, and the system must be done with them before the caller returns.
        return false;
    }
    return ::GetOverlappedResult(handle, &ov, &count, FALSE) != 0;
}

} // namespace

// Creates no system objects. The pipe's empty value is INVALID_HANDLE_VALUE and the other handles'
// is null, which is what the destructor tests.
CWinAppEx::CWinAppEx(const char* appName)
    : CWinApp(appName), m_nInstanceMessage(0), m_mutex(nullptr), m_pipe(INVALID_HANDLE_VALUE), m_pipeEvent(nullptr),
      m_listening(false)
{
    ZeroMemory(&m_connect, sizeof m_connect);
}

CWinAppEx::~CWinAppEx()
{
    if (m_pipe != INVALID_HANDLE_VALUE) {
        ::CancelIo(m_pipe);
        ::CloseHandle(m_pipe);
    }
    if (m_pipeEvent)
        ::CloseHandle(m_pipeEvent);
    // Closed after the pipe, so a start that finds the mutex name free can also create the pipe
    // under its name.
    if (m_mutex)
        ::CloseHandle(m_mutex);
}

BOOL CWinAppEx::InitInstance() { return CWinApp::InitInstance(); }

BOOL CWinAppEx::InitInstance(const char* name)
{
    if (!name)
        return CWinApp::InitInstance();
    // Every process that registers the same text gets the same message number, so both instances
    // agree on it without further exchange.
    m_nInstanceMessage = ::RegisterWindowMessageA(name);
    if (FindAnotherInstance(name)) {
        CCommandLineInfo info;
        ParseCommandLine(info);
        // Only a plain start or a start with a file is handed over. Other commands, such as
        // printing, carry on below as a separate running copy that does not listen.
        if (info.m_nShellCommand == CCommandLineInfo::FileNew || info.m_nShellCommand == CCommandLineInfo::FileOpen) {
            CString file;
            if (info.m_nShellCommand == CCommandLineInfo::FileOpen) {
                // The first instance runs in its own folder: pass the full path.
                char full[MAX_PATH];
                // A result of sizeof full or more is the size needed, not a path; then, as on
                // failure, the name is passed on as typed.
                DWORD n = ::GetFullPathNameA(info.m_strFileName, sizeof full, full, nullptr);
                file = (n > 0 && n < sizeof full) ? CString(full) : info.m_strFileName;
            }
            PostInstanceMessage(file, (long)time(nullptr));
            return FALSE;
        }
    } else {
        Listen();
    }
    return CWinApp::InitInstance();
}

BOOL CWinAppEx::FindAnotherInstance(const char* name)
{
    // Listen and PostInstanceMessage build the pipe's name from this, so this method must run
    // before either of them.
    m_instanceName = ObjectName(name);
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, m_instanceName);
    // Read at once, because CreateMutexA also succeeds for an existing mutex and only the last
    // error tells the two cases apart.
    DWORD err = ::GetLastError();
    // Access denied means that the mutex exists but cannot be opened, so another instance is
    // assumed.
    if (!mutex)
        return err == ERROR_ACCESS_DENIED;
    // This extra handle is closed so that it does not keep the name alive after the first instance
    // ends.
    if (err == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return TRUE;
    }
    // Held until this instance ends, so every later start finds it.
    if (m_mutex)
        ::CloseHandle(m_mutex);
    m_mutex = mutex;
    return FALSE;
}

void CWinAppEx::Listen()
{
    if (m_listening || m_instanceName.IsEmpty())
        return;
    // FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail when the pipe name is already in use,
    // instead of adding an instance to somebody else's pipe.
    const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE;
    const DWORD pipeMode = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT;
    CString pipeName = PipeName(m_instanceName);
    m_pipe = ::CreateNamedPipeA(pipeName, openMode, pipeMode | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096, 0, nullptr);
    if (m_pipe == INVALID_HANDLE_VALUE)
        m_pipe = ::CreateNamedPipeA(pipeName, openMode, pipeMode, 1, 4096, 4096, 0, nullptr);
    if (m_pipe == INVALID_HANDLE_VALUE)
        return;
    // A manual-reset event stays signalled after a client connects, until ReadHandOver has dealt
    // with that client and resets it.
    if (!m_pipeEvent)
        m_pipeEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ZeroMemory(&m_connect, sizeof m_connect);
    m_connect.hEvent = m_pipeEvent;
    ::ResetEvent(m_pipeEvent);
    // An overlapped connect normally fails with ERROR_IO_PENDING, and the system sets the event
    // once a client arrives. ERROR_PIPE_CONNECTED means a client came in between creation and this
    // call; the event is not set for it, so that is done by hand.
    if (!::ConnectNamedPipe(m_pipe, &m_connect)) {
        DWORD err = ::GetLastError();
        if (err == ERROR_PIPE_CONNECTED)
            ::SetEvent(m_pipeEvent);
        else if (err != ERROR_IO_PENDING) {
            ::CloseHandle(m_pipe);
            m_pipe = INVALID_HANDLE_VALUE;
            return;
        }
    } else {
        ::SetEvent(m_pipeEvent);
    }
    m_listening = true;
}

// Serves at most one waiting client and then makes the pipe ready for the next. True only for a
// well-formed message from the same program and user; file is empty when that start had no file.
bool CWinAppEx::ReadHandOver(CString& file)
{
    file.Empty();
    if (!m_listening || ::WaitForSingleObject(m_pipeEvent, 0) != WAIT_OBJECT_0)
        return false; // no second instance is connected
    ULONG pid = 0;
    // The client is identified before any of its data is read; one that does not match is
    // disconnected without an answer.
    bool trusted = ::GetNamedPipeClientProcessId(m_pipe, &pid) && SameProgramAndUser(pid);
    bool accepted = false;
    if (trusted) {
        // The extra byte leaves room for the terminator when a message has the full kMaxMessage
        // bytes. A longer message makes the read fail and is refused.
        char buffer[kMaxMessage + 1] = {};
        OVERLAPPED ov = {};
        ov.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        DWORD count = 0;
        BOOL started = ::ReadFile(m_pipe, buffer, kMaxMessage, &count, &ov);
        if (Finish(m_pipe, ov, started, count, 2000) && count >= 1 && count <= (DWORD)kMaxMessage) {
            buffer[count] = 0;
            // The length must match exactly: "N" is one byte, and "F" with a path may hold no zero
            // byte. "FC:\a.txt" arrives as 9 bytes and gives "C:\a.txt".
            if (buffer[0] == 'N' && count == 1) {
                accepted = true;
            } else if (buffer[0] == 'F' && count > 1 && lstrlenA(buffer) == (int)count) {
                file = buffer + 1;
                accepted = true;
            }
        }
        // A refusal is answered too, so the sender need not wait for its timeout.
        char ack = accepted ? 1 : 0;
        ::ResetEvent(ov.hEvent);
        started = ::WriteFile(m_pipe, &ack, 1, &count, &ov);
        Finish(m_pipe, ov, started, count, 1000);
        ::CloseHandle(ov.hEvent);
    }
    ::DisconnectNamedPipe(m_pipe);
    // Listen again for the next start.
    ZeroMemory(&m_connect, sizeof m_connect);
    m_connect.hEvent = m_pipeEvent;
    ::ResetEvent(m_pipeEvent);
    if (!::ConnectNamedPipe(m_pipe, &m_connect) && ::GetLastError() == ERROR_PIPE_CONNECTED)
        ::SetEvent(m_pipeEvent);
    return accepted;
}

// Connects, checks the server, writes the file, posts the message and waits for the answer, in
// that order. TRUE only when the first instance acknowledged the message; that says it was
// accepted, not that the file was opened.
BOOL CWinAppEx::PostInstanceMessage(const char* file, long time)
{
    if (m_instanceName.IsEmpty() || !m_nInstanceMessage)
        return FALSE;
    CString message = (file && *file) ? CString("F") + file : CString("N");
    if (message.GetLength() > kMaxMessage)
        return FALSE;
    CString pipeName = PipeName(m_instanceName);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    // The first instance may still be starting: wait for its pipe a while.
    for (int attempt = 0; attempt < 50 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
        pipe = ::CreateFileA(pipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                             nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            // The pipe has a single instance, so busy means another start is handing over its
            // file. A missing pipe is retried after 100 ms, which makes about 5 seconds over the
            // 50 attempts.
            if (::GetLastError() == ERROR_PIPE_BUSY)
                ::WaitNamedPipeA(pipeName, 200);
            else
                ::Sleep(100);
        }
    }
    if (pipe == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL ok = FALSE;
    ULONG server = 0;
    // A pipe opened with CreateFileA starts in byte mode, so message reading is switched on here.
    DWORD mode = PIPE_READMODE_MESSAGE;
    ::SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    // The file goes only to this program run by this user.
    if (::GetNamedPipeServerProcessId(pipe, &server) && SameProgramAndUser(server)) {
        OVERLAPPED ov = {};
        ov.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        DWORD count = 0;
        BOOL started = ::WriteFile(pipe, (const char*)message, message.GetLength(), &count, &ov);
        if (Finish(pipe, ov, started, count, 2000)) {
            PostTarget target = {server, nullptr, nullptr};
            ::EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&target));
            HWND to = target.visible ? target.visible : target.any;
            // Posted only after the write has finished, because the receiver merely polls its pipe
            // when this message arrives and does not wait for a client.
            if (to && ::PostMessageA(to, m_nInstanceMessage, 0, (LPARAM)time)) {
                char ack = 0;
                ::ResetEvent(ov.hEvent);
                started = ::ReadFile(pipe, &ack, 1, &count, &ov);
                // The wait is longer than the others because the first instance answers only when
                // its message loop reaches the posted message.
                ok = Finish(pipe, ov, started, count, 10000) && count == 1 && ack == 1;
            }
        }
        ::CloseHandle(ov.hEvent);
    }
    ::CloseHandle(pipe);
    return ok;
}

BOOL CWinAppEx::PreTranslateMessage(MSG* msg)
{
    if (m_nInstanceMessage && msg->message == m_nInstanceMessage)
        return OnAnotherInstanceMessage(msg);
    return CWinApp::PreTranslateMessage(msg);
}

// The posted message is only a signal and its parameters are not used; the file comes from the
// pipe.
BOOL CWinAppEx::OnAnotherInstanceMessage(MSG*)
{
    CString file;
    if (!ReadHandOver(file))
        return TRUE; // not from another instance of this program and user
    // Afterwards this holds a path only if the start passed a file that exists and is not a
    // folder.
    m_handedOver.Empty();
    if (!file.IsEmpty()) {
        DWORD attr = ::GetFileAttributesA(file);
        if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY)) {
            m_handedOver = file;
            HCURSOR old = ::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
            BOOL opened = OpenDocumentFile(file);
            ::SetCursor(old);
            // Without a file, or when opening fails, the main window comes forward instead, so the
            // user still sees a reaction.
            if (opened)
                return TRUE;
        }
    }
    BringMainWindowForward();
    return TRUE;
}

// Opens nothing; FALSE makes OnAnotherInstanceMessage bring the main window forward.
BOOL CWinAppEx::OpenDocumentFile(const char*) { return FALSE; }

void CWinAppEx::BringMainWindowForward()
{
    HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    if (!main || !::IsWindow(main))
        return;
    // This is the main window itself when it has no popup. Raising an open dialog instead keeps it
    // from being hidden behind its owner.
    HWND popup = ::GetLastActivePopup(main);
    ::BringWindowToTop(popup);
    if (!::IsWindowVisible(main))
        ::ShowWindow(main, SW_SHOW);
    else if (::IsIconic(main))
        ::ShowWindow(main, SW_RESTORE);
    ::BringWindowToTop(popup);
    ::SetForegroundWindow(popup);
}

BOOL CWinAppEx::EnableTokenPrivilege(const char* name, BOOL enable)
{
    // The high bit marks the Windows 95 family, which has no token privileges.
    if (::GetVersion() & 0x80000000u)
        return FALSE;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return FALSE;
    TOKEN_PRIVILEGES tp = {};
    BOOL ok = FALSE;
    if (::LookupPrivilegeValueA(nullptr, name, &tp.Privileges[0].Luid)) {
        tp.PrivilegeCount = 1;
        tp.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
        // AdjustTokenPrivileges reports success even when the token lacks the privilege, and only
        // the last error shows it, so that must be zero as well.
        ok = ::AdjustTokenPrivileges(token, FALSE, &tp, sizeof tp, nullptr, nullptr) && ::GetLastError() == 0;
    }
    ::CloseHandle(token);
    return ok;
}

// ---- shell registration ----

void CWinAppEx::AddShellFileType(const char* fileTypeId, const char* title, const char* extension)
{
    // Null texts are stored as empty. RegisterShellFileTypesEx skips a type without id or title,
    // while an empty extension only leaves out the extension's key.
    FileType t;
    t.id = fileTypeId ? fileTypeId : "";
    t.title = title ? title : "";
    t.extension = extension ? extension : "";
    m_fileTypes.Add(t);
}

namespace {

// Below HKEY_CURRENT_USER, so registration affects this user only and needs no administrator
// rights.
const char kClasses[] = "Software\\Classes";

// Creates the key and missing parents as needed. The stored length includes the terminating zero.
bool SetKeyDefault(const CString& path, const CString& value)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, kClasses + CString("\\") + path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = ::RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)(const char*)value, value.GetLength() + 1) ==
              ERROR_SUCCESS;
    ::RegCloseKey(key);
    return ok;
}

// The key's default value; empty when there is none.
CString KeyDefault(const CString& path)
{
    char buffer[1024] = {};
    // The last byte is kept back and stays zero, so the text is always terminated.
    LONG size = sizeof buffer - 1;
    if (::RegQueryValueA(HKEY_CURRENT_USER, kClasses + CString("\\") + path, buffer, &size) != ERROR_SUCCESS)
        return CString();
    return CString(buffer);
}

// Deletes the key when it holds nothing but its default value.
void DeleteIfOnlyOurs(const CString& path)
{
    HKEY key = nullptr;
    CString full = kClasses + CString("\\") + path;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, full, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD subkeys = 0, values = 0;
    LONG r = ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                                nullptr, nullptr);
    bool onlyDefault = false;
    if (r == ERROR_SUCCESS && subkeys == 0 && values <= 1) {
        DWORD type = 0;
        // A single value counts only if it is the unnamed default. A key with a named value or
        // with subkeys stays, since something else may rely on it.
        onlyDefault = values == 0 || ::RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS;
    }
    ::RegCloseKey(key);
    if (onlyDefault)
        ::RegDeleteKeyA(HKEY_CURRENT_USER, full);
}

// True for versions 5.1 and 5.2, which are Windows XP and its server relatives.
bool IsXp()
{
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    if (!::GetVersionExA(&v))
        return false;
    return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 5 && v.dwMinorVersion >= 1;
}

} // namespace

BOOL CWinAppEx::RegisterShellFileTypesEx(BOOL, BOOL doRegister)
{
    char exe[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The results are combined with &=, so one failed key is reported at the end but does not stop
    // the remaining ones.
    BOOL ok = TRUE;
    for (int i = 0; i < m_fileTypes.GetSize(); ++i) {
        const FileType& t = m_fileTypes[i];
        if (t.id.IsEmpty() || t.title.IsEmpty())
            continue;
        const CString open = t.id + "\\shell\\open";
        const CString dde = open + "\\ddeexec";
        if (doRegister) {
            ok &= SetKeyDefault(t.id, t.title);
            // The quotes keep a program path or a file name with spaces together as one argument.
            ok &= SetKeyDefault(open + "\\command", CString("\"") + exe + "\" \"%1\"");
            if (!t.extension.IsEmpty())
                ok &= SetKeyDefault(t.extension, t.id);
            if (SetKeyDefault(dde, "[open(\"%1\")]")) {
                if (IsXp())
                    ::RegDeleteKeyA(HKEY_CURRENT_USER, kClasses + CString("\\") + dde + "\\Application");
                else
                    ok &= SetKeyDefault(dde + "\\Application", m_pszAppName ? m_pszAppName : "");
            } else {
                ok = FALSE;
            }
        } else {
            // Deepest key first: DeleteIfOnlyOurs leaves a key that still has subkeys, so a parent
            // can go only after its children. Removal does not change the result.
            DeleteIfOnlyOurs(dde + "\\Application");
            DeleteIfOnlyOurs(dde);
            DeleteIfOnlyOurs(open + "\\command");
            DeleteIfOnlyOurs(open);
            DeleteIfOnlyOurs(t.id + "\\shell");
            DeleteIfOnlyOurs(t.id);
            // The extension may have been given to another program since; it is removed only while
            // it still names this type.
            if (!t.extension.IsEmpty() && KeyDefault(t.extension) == t.id)
                DeleteIfOnlyOurs(t.extension);
        }
    }
    // Flushing writes the changes to disk now instead of leaving them to the system's delayed
    // write.
    HKEY classes = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kClasses, 0, KEY_READ, &classes) == ERROR_SUCCESS) {
        ::RegFlushKey(classes);
        ::RegCloseKey(classes);
    }
    return ok;
}
