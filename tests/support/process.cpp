/*
 * Locates the test's folders and runs child programs to completion, returning start failure,
 * timeout and exit code as separate results.
 */
#include "process.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

namespace testsupport {

std::string BinDir()
{
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".\\") : s.substr(0, slash + 1);
}

std::string SourceDir()
{
    const char* v = std::getenv("CORV_SOURCE_DIR");
    std::string s = v ? v : "";
    // An unset variable leaves the result empty, so paths built on it are relative to the current
    // directory.
    if (!s.empty() && s.back() != '\\' && s.back() != '/')
        s += '\\';
    return s;
}

ProcessResult RunProcess(const std::string& commandLine, unsigned long timeoutMs)
{
    ProcessResult r;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable, zero-terminated command line, hence the copy.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back('\0');
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return r;
    r.started = true;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        r.timedOut = true;
        TerminateProcess(pi.hProcess, 255);
        // Termination is asynchronous; this wait lets the process end, so the exit code read next
        // is 255 and not the still-running value.
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return r;
}

} // namespace testsupport
