/*
 * Runs one child process at a time for a test and gives it the file and folder helpers to observe
 * what the child writes. Start stores the process handle, which Wait and Running query and Kill
 * closes; the destructor ends in Kill, so a child does not outlive its object. The folder helpers
 * build on each other: FreshDir takes its path from TempDir and empties it through RemoveTree.
 */
#include "background.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace testsupport {

BackgroundProcess::~BackgroundProcess() { Kill(); }

bool BackgroundProcess::Start(const std::string& commandLine, const std::string& extraEnv)
{
    // Ends and closes an earlier child first, since its handle is about to be overwritten.
    Kill();
    std::string name, value;
    bool setEnv = false;
    std::string old;
    bool hadOld = false;
    if (!extraEnv.empty()) {
        size_t eq = extraEnv.find('=');
        // Without '=' eq is npos, so the whole text becomes the name and the value stays empty.
        name = extraEnv.substr(0, eq);
        value = eq == std::string::npos ? std::string() : extraEnv.substr(eq + 1);
        char buf[4096];
        DWORD n = GetEnvironmentVariableA(name.c_str(), buf, sizeof buf);
        // On success n is the length without the terminator; when buf is too small it is the size
        // needed, so n < sizeof buf marks text that was really copied.
        hadOld = n > 0 && n < sizeof buf;
        if (hadOld)
            old.assign(buf, n);
        // The child gets a null environment block and so inherits this process's variables; the
        // change has to be in place before CreateProcessA.
        SetEnvironmentVariableA(name.c_str(), value.c_str());
        setEnv = true;
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable, terminated buffer, hence the copy.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back('\0');
    BOOL ok = CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &pi);
    // Undone before the result is checked, so a failed start restores the variable too; nullptr
    // removes it.
    if (setEnv)
        SetEnvironmentVariableA(name.c_str(), hadOld ? old.c_str() : nullptr);
    if (!ok)
        return false;
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    return true;
}

bool BackgroundProcess::Wait(unsigned long timeoutMs, unsigned long* exitCode)
{
    if (!process_)
        return false;
    // A timeout leaves the child running and exitCode untouched.
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    if (exitCode)
        *exitCode = code;
    return true;
}

bool BackgroundProcess::Running() const
{
    // A zero timeout only asks: the handle is signalled once the process has ended.
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

void BackgroundProcess::Kill()
{
    if (!process_)
        return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 255);
        // TerminateProcess returns before the process is gone; the wait lets it release its open
        // files.
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
    process_ = nullptr;
}

std::string ReadFileText(const std::string& path)
{
    std::string s;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return s;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

bool WriteFileText(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so the file is closed even after a short write, and a
    // failed flush counts as failure.
    return std::fclose(f) == 0 && ok;
}

bool WaitForText(const std::string& path, const std::string& needle, unsigned long timeoutMs)
{
    DWORD until = GetTickCount() + timeoutMs;
    for (;;) {
        if (ReadFileText(path).find(needle) != std::string::npos)
            return true;
        // The signed difference stays right when the tick count wraps past zero, for timeouts
        // below 2^31 ms.
        if (LONG(GetTickCount() - until) >= 0)
            return false;
        Sleep(20);
    }
}

std::string TempDir(const std::string& name)
{
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    // The process id keeps test programs running at the same time in separate folders.
    std::string dir = std::string(base) + "corv-" + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((dir + fd.cFileName).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return dir;
}

void RemoveTree(const std::string& dir)
{
    std::string base = dir;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
        base.pop_back();
    // An empty base would turn the pattern into "\*", the root of the current drive.
    if (base.empty())
        return;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = base + "\\" + name;
            // DeleteFileA refuses read-only files, so the attribute is cleared first.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    // Works only on an empty folder, so it comes after the contents.
    RemoveDirectoryA(base.c_str());
}

std::string FreshDir(const std::string& name)
{
    std::string dir = TempDir(name);
    RemoveTree(dir);
    // RemoveTree took the folder itself away as well, so it is made again.
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::set<std::string> NamesIn(const std::string& dir)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string n = fd.cFileName;
        if (n != "." && n != "..")
            names.insert(n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

size_t CountOf(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    // Advancing by one character counts overlaps: "aa" stands twice in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

} // namespace testsupport
