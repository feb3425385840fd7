// Hosting a world here: the core's server call-backs (processes, the port
// and its status line, the security questions, the update notice), the
// profiler's results and requests, and the ".host" and ".profile" actions.
#include "app/WclientDlg.h"

#include "app/OptionsDlg.h"
#include "app/hosting/HostWorldDlg.h"
#include "app/hosting/HostingRules.h"
#include "controls/base/IWindowCtrl.h"
#include "dialogs/VMessageBox.h"
#include "dialogs/profile/ProfileDlg.h"
#include "views/util/FileUtil.h"

#include "mirelith/paths.h"

#include <cstdio>
#include <string>

namespace {

const char kNotHere[] = "This feature requires the world to be running on your machine.";

const char kSecurityHelp[] =
    "**************************************************************************\n"
    "\n"
    "ORVANE worlds run in one of three levels of security.  These determine how\n"
    "much of your computer is accessible.  The intention of this is to prevent\n"
    "the possibility of damaging viruses or other malicious programs from\n"
    "operating in ORVANE.\n"
    "\n"
    "ultrasafe -- This is the most secure mode of operation.  All file access\n"
    "must be authorized by the person hosting the game.  This is the default mode\n"
    "unless the world is running from a \"safe\" directory.  (See below.)\n"
    "\n"
    "safe -- This mode allows access to files and subdirectories in the same\n"
    "directory as the world .tqb file.  This is the default mode when the name of\n"
    "the world file matches the name of the directory containing it.  This is\n"
    "known as running out of a \"safe\" directory.\n"
    "\n"
    "trusted -- This mode allows full access to all files on the system.  In\n"
    "addition, any other software on the computer may be executed using the\n"
    "shell() instruction.\n"
    "\n"
    "**************************************************************************\n"
    "\n";

const char kLibrariesAlert[] =
    "This game uses one or more external libraries (DLL files).\n"
    "Because these libraries run outside of the normal security\n"
    "system, ORVANE cannot guarantee that their usage is safe.\n"
    "Proceed only if you trust the developer/distributor of the game.";

// Reads in text mode, so "\r\n" arrives as "\n". A null path or a file that does not open gives
// empty text, which makes a missing list look like one without worlds.
std::string ReadWhole(const char* path)
{
    std::string text;
    FILE* f = path ? std::fopen(path, "rt") : nullptr;
    if (!f)
        return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

CVProfileDlg* Profiler(CWnd* w) { return static_cast<CVProfileDlg*>(w); }

int ProfileRequestCallback(CWnd*, void* data);
int NetworkProfileRequestCallback(CWnd*, void*);

} // namespace

namespace {

// Profile page request: data points to an action, where 1 sends "on", 2 sends "off" and 3 sends no
// text but sets the second argument. Null data counts as action 0, a request with neither. The
// result is 0 when no debug world runs here.
int ProfileRequestCallback(CWnd*, void* data)
{
    CWclientDlg* d = g_clientDlg;
    if (!d || !d->IsWorldDebug())
        return 0;
    const int action = data ? *static_cast<int*>(data) : 0;
    d->RequestProfile(action == 1 ? "on" : action == 2 ? "off" : nullptr, action == 3);
    return 1;
}

int NetworkProfileRequestCallback(CWnd*, void*)
{
    CWclientDlg* d = g_clientDlg;
    if (!d || !d->IsHosting())
        return 0;
    d->RequestNetworkProfile();
    return 1;
}

} // namespace

// Shows a modal box with the labels as its buttons and returns the label pressed, or an empty
// string when the box was closed otherwise. Callers compare the answer with the label text, so a
// label must be changed in both places.
CString CWclientDlg::RunAlert(CWnd* parent, const char* title, const char* text, const char* const* labels,
                              int count)
{
    ReleaseKeys();
    CVMessageBox box(parent);
    box.SetTitle(title);
    box.SetHelp(text);
    CStringArray list;
    for (int i = 0; i < count; ++i)
        list.Add(labels[i]);
    box.SetList(&list);
    // Cleared so that a box closed without a button holds text that matches no label.
    box.SetText("");
    box.DoModal(nullptr);
    CString pressed = box.GetText();
    // No button pressed: no answer.
    for (int i = 0; i < count; ++i)
        if (pressed == labels[i])
            return pressed;
    return CString();
}

// ---- processes ----

bool CWclientDlg::StartServerProcess_SIO(const char* text1, const char* text2, const char** args, int count,
                                         DWORD* pid)
{
    // A missing program file ends the start quietly; a failed start further down is logged.
    const char* program = GetBinFile("hostrel.exe");
    if (!program || ::GetFileAttributesA(program) == INVALID_FILE_ATTRIBUTES)
        return false;
    // Each argument quoted by the start-up rules, so a world path arrives whole.
    const std::string line = hostrules::ServerCommandLine(program, text1, text2, args, count);
    PROCESS_INFORMATION pi;
    if (!execProcess(line.c_str(), &pi)) {
        PutsLog_SIO("Unable to execute hostrel.exe\n");
        return false;
    }
    ::CloseHandle(pi.hThread);
    // Closes a handle already stored under this id, since overwriting the entry would leak it.
    auto it = m_processes.find(pi.dwProcessId);
    if (it != m_processes.end())
        ::CloseHandle(it->second);
    // The map owns the process handle from here on. It stays open after the process ends, so the
    // exit code can still be read, until KillProcess_SIO or StopProcesses closes it.
    m_processes[pi.dwProcessId] = pi.hProcess;
    if (pid)
        *pid = pi.dwProcessId;
    return true;
}

// Runs the command line as given, without the quoting of StartServerProcess_SIO, and keeps the
// handle under the same ownership rule. On failure pid is left untouched.
bool CWclientDlg::ExecProcess_SIO(const char* commandLine, DWORD* pid)
{
    PROCESS_INFORMATION pi;
    if (!execProcess(commandLine, &pi))
        return false;
    ::CloseHandle(pi.hThread);
    auto it = m_processes.find(pi.dwProcessId);
    if (it != m_processes.end())
        ::CloseHandle(it->second);
    m_processes[pi.dwProcessId] = pi.hProcess;
    if (pid)
        *pid = pi.dwProcessId;
    return true;
}

// Only processes this client started are asked: another program's id gives
// the answer of a process that cannot be opened.
bool CWclientDlg::GetProcessExitCode_SIO(DWORD pid, int* code)
{
    // True means the process is over, false that it still runs. An unknown id therefore counts as
    // over, with code -1.
    auto it = m_processes.find(pid);
    DWORD exit = 0;
    if (it == m_processes.end() || !::GetExitCodeProcess(it->second, &exit)) {
        if (code)
            *code = -1;
        return true;
    }
    // The caller's code is not written while the process runs.
    if (exit == STILL_ACTIVE)
        return false;
    if (code)
        *code = (int)exit;
    return true;
}

bool CWclientDlg::KillProcess_SIO(DWORD pid)
{
    auto it = m_processes.find(pid);
    if (it == m_processes.end())
        return false;
    HANDLE h = it->second;
    // The entry goes before the attempt, so even when termination fails the id is unknown
    // afterwards and a second call returns false.
    m_processes.erase(it);
    // TerminateProcess only starts the ending, so up to five seconds are spent waiting for the
    // process to be gone. A process ended this way has exit code 0.
    const bool done = ::TerminateProcess(h, 0) != 0;
    if (done)
        ::WaitForSingleObject(h, 5000);
    ::CloseHandle(h);
    return done;
}

// Gives the started processes time to end by themselves, then terminates those left and closes
// their handles.
void CWclientDlg::StopProcesses()
{
    // One deadline serves the whole list. If the first process takes 2 seconds to end, the second
    // has 1 second left, and one reached after the deadline is checked with a wait of 0. Waiting 3
    // seconds for each would add up.
    const DWORD until = ::GetTickCount() + 3000;
    for (auto& p : m_processes) {
        const DWORD now = ::GetTickCount();
        // The comparison comes before the subtraction because both values are unsigned, and a
        // passed deadline would otherwise become a huge wait.
        if (::WaitForSingleObject(p.second, until > now ? until - now : 0) != WAIT_OBJECT_0)
            ::TerminateProcess(p.second, 0);
        ::CloseHandle(p.second);
    }
    m_processes.clear();
}

unsigned char CWclientDlg::EchoFlag_SIO(unsigned char flag, int) { return flag; }

// ---- hosting state ----

void CWclientDlg::PutsLog_SIO(const char* text) { PutsSystem_CIO(text, 0); }

void CWclientDlg::SetServerMode_SIO(int mode) { m_serverMode = mode; }

// Records the port and updates the options window. Port 0 in server mode 2 or above means that a
// multi-user world closed its port. The old number is then kept for display and for
// ShowHostDialog: after 1200 and then 0, m_hostingPort stays 1200 and the status reads "Hosting on
// port 1200 (closed)".
void CWclientDlg::ServerPortChanged_SIO(int port, int)
{
    int shown = port;
    bool closed = false;
    if (port != 0 || m_serverMode < 2) {
        m_hostingPort = port;
    } else {
        shown = m_hostingPort;
        closed = true;
    }
    if (!m_options)
        return;
    const hostrules::HostStatus s = hostrules::StatusFor(shown, closed);
    m_options->SetStatus(s.text.c_str(), s.hostCaption.c_str());
    // A safety level left waiting is applied once; -1 marks that none is waiting, so later port
    // changes do not set it again.
    if (m_pendingSafety != -1) {
        SetServerSafetyLevel((ServerSafetyLevel)m_pendingSafety);
        m_pendingSafety = -1;
    }
}

// Asks a yes-or-no security question and returns true only for "Yes", or when there is neither
// title nor question to show. A box closed without an answer counts as no.
bool CWclientDlg::ShowSecurityHelp_SIO(const char* title, const char* question)
{
    if (!title && !question)
        return true;
    CWnd* parent = this;
    // The box belongs to the main control's window when there is one, else to this dialog.
    if (ElemEntry* e = GetDefaultElement(CTRL_TYPE_MAIN))
        if (e->control && e->control->GetWnd())
            parent = e->control->GetWnd();
    const char* three[] = {"Yes", "No", "Help..."};
    CString answer = RunAlert(parent, title ? title : "", question ? question : "", three, 3);
    if (answer == "Yes")
        return true;
    if (answer != "Help...")
        return false;
    // The help text is put before the question and asked again with two buttons, so help can be
    // opened once per question.
    const std::string text = std::string(kSecurityHelp) + (question ? question : "");
    const char* two[] = {"Yes", "No"};
    return RunAlert(parent, title ? title : "", text.c_str(), two, 2) == "Yes";
}

// Returns 1 when the game may load its libraries and -1 after the client was told to quit. A world
// found in "trusted.txt" is not asked about, and "Play Game" adds the world to that list.
int CWclientDlg::AllowExternalLibraries_SIO()
{
    const char* world = GetWorldPath();
    const std::string path = world ? world : "";
    const char* list = GetUserConfigFile("trusted.txt");
    // A world without a path is asked about each time, as an empty path is neither looked up nor
    // stored.
    if (!path.empty() && hostrules::TrustedListHas(ReadWhole(list), path))
        return 1;
    if (m_options)
        m_options->SetPopupState(1);
    const char* labels[] = {"Play Game", "Abort Game"};
    if (RunAlert(nullptr, "Security Alert", kLibrariesAlert, labels, 2) == "Play Game") {
        // A path already listed is not listed twice.
        if (list && !path.empty() && !hostrules::TrustedListHas(ReadWhole(list), path))
            if (FILE* f = std::fopen(list, "at")) {
                std::fprintf(f, "%s\n", path.c_str());
                std::fclose(f);
            }
        if (m_options)
            m_options->StartPopupTimer();
        return 1;
    }
    // Closing the alert without a button gives an empty answer and ends here too, like "Abort
    // Game".
    EndAndQuit();
    return -1;
}

void CWclientDlg::UpdateAvailable_SIO(const char* text, int)
{
    PutsSystem_CIO(hostrules::UpdateNotice(text ? text : "").c_str(), 0);
}

// ---- profiles ----

// Owned by the main dialog, not by a skin window, so a skin reset leaves it.
void CWclientDlg::MakeProfiler()
{
    // One profiler serves the whole client, so calling this again costs nothing. Callers still
    // have to test m_profiler, which stays null when the window could not be made.
    if (m_profiler)
        return;
    CVProfileDlg* p = new CVProfileDlg(this);
    if (!p->m_hWnd) {
        delete p;
        return;
    }
    if (m_appIcon) {
        p->SetIcon(m_appIcon, TRUE);
        p->SetIcon(m_appIcon, FALSE);
    }
    p->m_profilePage.SetCallback(ProfileRequestCallback);
    p->m_networkPage.SetCallback(NetworkProfileRequestCallback);
    m_profiler = p;
}

// Opens the profiler if needed and shows the records. The network page is enabled only while a
// world is hosted.
void CWclientDlg::ShowProfile_CIO(unsigned char mode, ProfileInfo* records, int count)
{
    MakeProfiler();
    CVProfileDlg* p = Profiler(m_profiler);
    if (!p)
        return;
    p->EnableProfile(1);
    p->EnableNetwork(IsHosting());
    p->m_profilePage.SetProfile(mode, records, count);
    p->ShowWindow(SW_SHOW);
}

void CWclientDlg::NetworkProfileResult_SIO(NetworkProfileInfo* records, int count)
{
    // Results that arrive before a profiler exists are dropped; they do not open a window.
    if (m_profiler && IsHosting())
        Profiler(m_profiler)->m_networkPage.SetProfile(records, count);
}

// ---- the client's actions ----

void CWclientDlg::ShowHostDialog()
{
    ReleaseKeys();
    if (!IsHosting()) {
        ShowMessageBox(kNotHere, "Error", MB_OK | MB_ICONERROR);
        return;
    }
    // The constructor has already filled the settings from the server or the configuration; the
    // branches below replace only the port and decide m_noPort.
    CHostWorldDlg dlg(this, this);
    // Three cases follow. A live port is shown as it is, a closed multi-user port shows its kept
    // number, and otherwise the dialog edits the configured default. Only the last case saves the
    // port on OK.
    const int live = GetServerPort();
    if (live) {
        dlg.m_port = live;
        dlg.m_noPort = 0;
    } else if (m_serverMode > 1 && m_hostingPort > 0) {
        dlg.m_port = m_hostingPort;
        dlg.m_noPort = 0;
    } else {
        dlg.m_noPort = 1;
    }
    // For a world whose port was closed the box starts ticked, so OK without changes sends "none"
    // and the port stays closed.
    dlg.m_disallow = !live && m_serverMode > 1 ? 1 : 0;
    if (RunHostDialog(dlg) != IDOK)
        return;
    char port[16];
    if (dlg.m_disallow)
        std::snprintf(port, sizeof port, "none");
    else
        std::snprintf(port, sizeof port, "%d", dlg.m_port);
    // The tables turn the dialog's indexes into core values, so their order must match the strings
    // CHostWorldDlg adds.
    static const WorldVisibilityEnum vis[] = {WORLD_PUBLIC, WORLD_PRIVATE, WORLD_INVISIBLE};
    static const ServerSafetyLevel level[] = {SAFETY_TRUSTED, SAFETY_SAFE, SAFETY_ULTRASAFE};
    // A combo box without a selection gives -1, which would read outside the tables. Visibility
    // then falls back to public and security to ultrasafe.
    const int v = dlg.m_visibility >= 0 && dlg.m_visibility <= 2 ? dlg.m_visibility : 0;
    const int s = dlg.m_security >= 0 && dlg.m_security <= 2 ? dlg.m_security : 2;
    OpenServerPort(port, vis[v], GetWorldChannel());
    SetServerSafetyLevel(level[s]);
}

int CWclientDlg::RunHostDialog(CHostWorldDlg& dlg) { return (int)dlg.DoModal(); }

void CWclientDlg::ShowProfiler()
{
    ReleaseKeys();
    // Refused only when the world is neither debugged nor hosted here; one of the two is enough,
    // as each has its own page.
    if (!IsWorldDebug() && !IsHosting()) {
        ShowMessageBox("This feature requires the world to be running on your machine in \"debug\" mode.",
                       "Error", MB_OK | MB_ICONERROR);
        return;
    }
    MakeProfiler();
    CVProfileDlg* p = Profiler(m_profiler);
    // The pages follow the state now, also for a window made earlier.
    if (p) {
        p->EnableProfile(IsWorldDebug());
        p->EnableNetwork(IsHosting());
    }
    // The debug command needs a debug world, so a world that is only hosted gets the window
    // without it.
    if (IsWorldDebug())
        RunCommand(".debug profile", SourceInternal, 0, 0, nullptr, 0, 0);
    // Shown whenever the world runs here, in debug mode or hosted.
    if (p)
        p->ShowWindow(SW_SHOW);
}
