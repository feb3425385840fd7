#pragma once
// Helpers for tests that start real programs and read real files.
#include <string>

namespace testsupport {

// Folder of the running test program (the build's bin folder), with a trailing '\'.
std::string BinDir();
// The source tree, from CORV_SOURCE_DIR, with a trailing '\'.
std::string SourceDir();

struct ProcessResult {
    bool started = false;
    bool timedOut = false;
    unsigned long exitCode = 0;
};

// Runs a command line and waits up to timeoutMs; a program still running then is killed.
ProcessResult RunProcess(const std::string& commandLine, unsigned long timeoutMs);

} // namespace testsupport
