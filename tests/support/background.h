#pragma once
// A program started in the background for a test (a world server, a pager),
// killed when the object goes unless it has ended by itself.
#include <cstddef>
#include <set>
#include <string>

namespace testsupport {

class BackgroundProcess {
public:
    BackgroundProcess() = default;
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Starts the command line; extraEnv ("NAME=value", may be empty) is added
    // to this process's environment for the child.
    bool Start(const std::string& commandLine, const std::string& extraEnv = std::string());
    // Waits up to timeoutMs for the program to end; true with its exit code when it did.
    bool Wait(unsigned long timeoutMs, unsigned long* exitCode = nullptr);
    bool Running() const;
    void Kill();
    unsigned long Pid() const { return pid_; }

private:
    void* process_ = nullptr;
    unsigned long pid_ = 0;
};

// Reads a whole file ("" when it cannot be read).
std::string ReadFileText(const std::string& path);
// Writes a file whole; true on success.
bool WriteFileText(const std::string& path, const std::string& bytes);
// Polls a file until it holds needle, up to timeoutMs; returns whether it did.
bool WaitForText(const std::string& path, const std::string& needle, unsigned long timeoutMs);
// A temporary folder for one test, with a trailing '\': made if missing, its
// files (not its subfolders) removed.
std::string TempDir(const std::string& name);
// Removes a folder with everything in it, read-only files too (with or
// without a trailing '\').
void RemoveTree(const std::string& dir);
// TempDir with its subfolders removed as well: an empty folder with no trace
// of an earlier run (a program id may come again), with a trailing '\'.
std::string FreshDir(const std::string& name);
// The names in a folder (given with a trailing '\'), "." and ".." left out.
std::set<std::string> NamesIn(const std::string& dir);
// How many times needle stands in text (overlapping ones too).
size_t CountOf(const std::string& text, const std::string& needle);

} // namespace testsupport
