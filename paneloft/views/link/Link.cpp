// The link opener.
#include "views/link/Link.h"

#include "views/link/LinkCommand.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Opens web addresses with the browser registered for the user, and files or folders with the
// shell or a looked-up program. BrowseLink goes from the registry's class name to its open command
// and starts the resulting line; RunLink starts a program directly or hands the path to the shell;
// GetIcon follows the registry from extension to icon. Programs are started and looked up through
// g_launcher, and registry reads start at UserRoot or ClassesRoot. These settings are shared by
// every CLink, so a change affects them all. Checking and quoting are left to linkcmd.
int SystemCreateProcess(const char* application, const char* commandLine)
{
    // CreateProcessA takes a writable command line, so the const text is copied; null becomes an
    // empty string.
    std::string line = commandLine ? commandLine : "";
    STARTUPINFOA si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof(pi));
    if (!::CreateProcessA(application, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi))
        return 0;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return 1;
}

INT_PTR SystemShellOpen(const char* file)
{
    return (INT_PTR)::ShellExecuteA(nullptr, "open", file, nullptr, nullptr, SW_SHOWNORMAL);
}

INT_PTR SystemFindExecutable(const char* file, char* result)
{
    // Emptied first, so RunLink's test of exe[0] sees an empty string when the lookup writes
    // nothing.
    result[0] = 0;
    return (INT_PTR)::FindExecutableA(file, "", result);
}

CLink::Launcher g_launcher = {SystemCreateProcess, SystemShellOpen, SystemFindExecutable};
HKEY g_userRoot = nullptr;
HKEY g_classesRoot = nullptr;

HKEY UserRoot() { return g_userRoot ? g_userRoot : HKEY_CURRENT_USER; }
HKEY ClassesRoot() { return g_classesRoot ? g_classesRoot : HKEY_CLASSES_ROOT; }

// A text value of at most 260 bytes; false when the key cannot be opened or
// the value cannot be read.
bool ReadText(HKEY root, const std::string& path, const char* name, std::string* out)
{
    HKEY key;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char buffer[261];
    // One byte of the buffer is held back for the terminator; a value over 260 bytes makes the
    // query fail.
    DWORD type = 0, size = 260;
    LONG r = ::RegQueryValueExA(key, name, nullptr, &type, (BYTE*)buffer, &size);
    ::RegCloseKey(key);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // Registry text may be stored without a terminating null, so one is put after the bytes read.
    buffer[size < 261 ? size : 260] = 0;
    *out = buffer;
    return true;
}

const char kUserChoice[] =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice";

bool FileExistsAsFolder(const char* path)
{
    // The failure value has all bits set, so it must be ruled out before the directory bit is
    // tested.
    DWORD a = ::GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

CLink::CLink() : m_link("") {}
CLink::CLink(const char* link) : m_link(link ? link : "") {}
CLink::CLink(const CLink& other) : m_link(other.m_link) {}

CLink& CLink::operator=(const CLink& other)
{
    m_link = other.m_link;
    return *this;
}

CLink::~CLink() = default;

void CLink::SetLink(const char* link) { m_link = link ? link : ""; }

void CLink::SetLauncher(const Launcher* launcher)
{
    // Each entry falls back on its own, and the pointers are copied, so the caller's struct need
    // not outlive the call.
    g_launcher.createProcess =
        launcher && launcher->createProcess ? launcher->createProcess : SystemCreateProcess;
    g_launcher.shellOpen = launcher && launcher->shellOpen ? launcher->shellOpen : SystemShellOpen;
    g_launcher.findExecutable =
        launcher && launcher->findExecutable ? launcher->findExecutable : SystemFindExecutable;
}

void CLink::SetRegistryRoots(HKEY user, HKEY classes)
{
    // The handles are only stored, so the caller must keep them open until they are replaced.
    g_userRoot = user;
    g_classesRoot = classes;
}

CString CLink::BrowserCommandLine(const char* url)
{
    if (!linkcmd::IsWebUrl(url))
        return CString();
    // 1. The browser's class: the user's choice, else the class of ".htm".
    std::string progId;
    // A failed read leaves progId alone and tries the next source. A value that is present but
    // empty ends the search, and the check below then gives up.
    if (!ReadText(UserRoot(), kUserChoice, "Progid", &progId) &&
        !ReadText(UserRoot(), kUserChoice, nullptr, &progId) &&
        !ReadText(ClassesRoot(), ".htm", nullptr, &progId))
        return CString();
    if (progId.empty())
        return CString();
    // 2. Its open command.
    std::string command;
    if (!ReadText(ClassesRoot(), progId + "\\shell\\open\\command", nullptr, &command) ||
        command.empty())
        return CString();
    // 3, 4.
    return CString(linkcmd::BrowserCommand(command, url).c_str());
}

int CLink::BrowseLink(const char* url)
{
    CString line = BrowserCommandLine(url ? url : (const char*)m_link);
    // Empty covers both a refused address and a missing browser registration.
    if (line.IsEmpty())
        return 0;
    // 5. The first word of the registered command names the program.
    return g_launcher.createProcess(nullptr, line) ? 1 : 0;
}

int CLink::RunLink(const char* file, const char* programFile)
{
    std::string path = file ? file : (const char*)m_link;
    if (path.empty())
        return 0;
    // A file name that reads as an option is made a full path.
    if (path[0] == '-') {
        char full[MAX_PATH];
        DWORD n = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
        // A result of MAX_PATH or more is the size needed, not a length written, so full holds no
        // usable path then. With C:\work as current directory, "-a.txt" becomes "C:\work\-a.txt".
        if (n == 0 || n >= MAX_PATH)
            return 0;
        path = full;
    }
    char exe[MAX_PATH];
    if (programFile && *programFile) {
        // 1. The program that opens the program file's type, given as the
        // application name and quoted as the first word.
        if (g_launcher.findExecutable(programFile, exe) <= 32 || !exe[0])
            return 0;
        std::string line = linkcmd::ProgramCommand(exe, path);
        // Empty when either path holds a double quote or control character; nothing is started
        // then.
        if (line.empty())
            return 0;
        return g_launcher.createProcess(exe, line.c_str()) ? 1 : 0;
    }
    // 2. A folder, or a file with an associated program, goes to the shell.
    char last = path[path.size() - 1];
    // The tests run left to right, so the association is looked up only for a path not already
    // known as a folder. Here exe is scratch space; only the result counts.
    if (last == '/' || last == '\\' || FileExistsAsFolder(path.c_str()) ||
        g_launcher.findExecutable(path.c_str(), exe) > 32)
        return g_launcher.shellOpen(path.c_str()) > 32 ? 1 : 0;
    return 0;
}

// Only the extension matters, so the file need not exist: ".abc" names a class, whose DefaultIcon
// value such as "C:\p\a.dll,3" gives the icon file and index 3.
HICON CLink::GetIcon(const char* file, int large)
{
    if (!file)
        file = m_link;
    const char* dot = strrchr(file, '.');
    if (!dot)
        return nullptr;
    std::string cls, icon;
    if (!ReadText(ClassesRoot(), dot, nullptr, &cls) || cls.empty() ||
        !ReadText(ClassesRoot(), cls + "\\DefaultIcon", nullptr, &icon))
        return nullptr;
    // The last comma is the separator, so commas within the path survive.
    size_t comma = icon.rfind(',');
    if (comma == std::string::npos)
        return nullptr;
    std::string path = icon.substr(0, comma);
    int index = atoi(icon.c_str() + comma + 1);
    HICON result = nullptr;
    UINT n = large ? ::ExtractIconExA(path.c_str(), index, &result, nullptr, 1)
                   : ::ExtractIconExA(path.c_str(), index, nullptr, &result, 1);
    // ExtractIconExA returns UINT(-1) when the file is not found, which a plain zero test would
    // miss.
    if (n == 0 || n == UINT(-1))
        return nullptr;
    return result;
}
