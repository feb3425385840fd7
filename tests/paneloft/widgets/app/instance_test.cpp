// Two real processes of a CWinAppEx program: a second start hands its file
// to the first and ends; the first accepts hand-overs only from another run
// of the same program by the same user, and opens only files that exist.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "background.h"
#include "classlib.h"
#include "process.h"
#include "widgets/app/WinAppEx.h"

namespace {

// The process id in the folder name keeps two test runs at the same time apart. The result ends in
// a backslash, so callers append a bare file name.
std::string TempDir()
{
    char buf[MAX_PATH];
    ::GetTempPathA(sizeof buf, buf);
    std::string dir = std::string(buf) + "corv_instance_" + std::to_string(::GetCurrentProcessId()) + "\\";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// A file that does not exist reads as an empty string, which lets WaitFor poll a log the other
// process has yet to create.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Inside this namespace a plain WriteFile means this helper; the Windows function has to be
// written ::WriteFile, as the pipe test does.
void WriteFile(const std::string& path, const char* text) { std::ofstream(path) << text; }

// Looks for part anywhere in the whole log, so text from an earlier step also counts. The limit
// adds up the sleeps alone: 15000 ms gives 300 reads.
bool WaitFor(const std::string& log, const std::string& part, int ms = 15000)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (ReadAll(log).find(part) != std::string::npos)
            return true;
        ::Sleep(50);
    }
    return false;
}

// The two handles in pi belong to whoever called Start and have no destructor to close them; they
// are valid only when ok is true.
struct Started {
    PROCESS_INFORMATION pi = {};
    bool ok = false;
};

Started Start(const std::string& args, const std::string& cwd = "")
{
    Started s;
    std::string cmd = "\"" + testsupport::BinDir() + "paneloft_instance_app.exe\"" + (args.empty() ? "" : " " + args);
    // CreateProcessA wants a writable, null-terminated command line, hence the copy into a vector.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // The null environment makes the child inherit this process's variables, which is how it
    // learns the log path. An empty cwd likewise leaves it in this process's folder.
    s.ok = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            cwd.empty() ? nullptr : cwd.c_str(), &si, &s.pi) != 0;
    return s;
}

// Runs a second instance to its end; its exit code, or -1 when it did not end.
long RunSecond(const std::string& args, const std::string& cwd = "")
{
    Started s = Start(args, cwd);
    if (!s.ok)
        return -2;
    // This value stands if the wait runs out, and the process is then killed; -2 above means it
    // could not be started at all.
    long code = -1;
    if (::WaitForSingleObject(s.pi.hProcess, 30000) == WAIT_OBJECT_0) {
        DWORD c = 0;
        ::GetExitCodeProcess(s.pi.hProcess, &c);
        code = (long)c;
    } else {
        ::TerminateProcess(s.pi.hProcess, 255);
    }
    ::CloseHandle(s.pi.hThread);
    ::CloseHandle(s.pi.hProcess);
    return code;
}

// Gives the current user's SID in its text form, the last part of the hand-over pipe's name, or an
// empty string when a call fails.
std::string UserSid()
{
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    // Holds the TOKEN_USER and, behind it, the SID its pointer leads to, so the buffer has to live
    // until the conversion is done.
    BYTE buffer[256];
    DWORD size = 0;
    std::string out;
    if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
        char* sid = nullptr;
        if (::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
            out = sid;
            ::LocalFree(sid);
        }
    }
    ::CloseHandle(token);
    return out;
}

// Starts a fresh first instance before each test and ends it afterwards, so the log counts start
// from zero each time.
class InstanceTest : public ::testing::Test {
protected:
    std::string dir, log;
    Started first;
    HWND main = nullptr;
    UINT message = 0;

    void SetUp() override
    {
        // The old log is deleted and the variable set before Start, because a child receives its
        // environment at creation.
        dir = TempDir();
        log = dir + "instance.log";
        ::DeleteFileA(log.c_str());
        ::SetEnvironmentVariableA("CORV_INSTANCE_LOG", log.c_str());
        // Windows gives the same number for the same string in other processes of the session, so
        // this equals the number a program registering that name gets.
        message = ::RegisterWindowMessageA("corvelle.test.instance");
        first = Start("");
        ASSERT_TRUE(first.ok);
        // The blank before the word matches the gap behind the process id in a log line. The line
        // is written after the window is made, so the search below can find it.
        ASSERT_TRUE(WaitFor(log, " first"));
        for (int i = 0; i < 100 && !main; ++i, ::Sleep(50))
            main = ::FindWindowA(nullptr, "instance app main");
        ASSERT_NE(main, nullptr);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so the process may not
        // have started.
        if (first.ok) {
            // A zero timeout just asks whether the process still runs, as the quit test has
            // already ended it. Otherwise it gets ten seconds to close in the normal way before it
            // is killed.
            if (::WaitForSingleObject(first.pi.hProcess, 0) == WAIT_TIMEOUT) {
                ::PostMessageA(main, WM_CLOSE, 0, 0);
                if (::WaitForSingleObject(first.pi.hProcess, 10000) == WAIT_TIMEOUT)
                    ::TerminateProcess(first.pi.hProcess, 255);
            }
            ::CloseHandle(first.pi.hThread);
            ::CloseHandle(first.pi.hProcess);
        }
        ::SetEnvironmentVariableA("CORV_INSTANCE_LOG", nullptr);
    }
};

TEST_F(InstanceTest, ASecondStartHandsItsFileToTheFirstAndEnds)
{
    std::string doc = dir + "world.txt";
    WriteFile(doc, "a document");
    // A relative name is passed as the full path of the second start's folder.
    EXPECT_EQ(RunSecond("world.txt", dir), 0);
    // RunSecond returning does not prove the first instance has opened the file yet, so the log is
    // polled.
    EXPECT_TRUE(WaitFor(log, "open " + doc));
    EXPECT_EQ(testsupport::CountOf(ReadAll(log), "handed over"), 1u);

    // The second start with a file the first ends on.
    std::string quit = dir + "quit.txt";
    // An empty file will do, as the program looks at the name and not at the content.
    WriteFile(quit, "");
    EXPECT_EQ(RunSecond("\"" + quit + "\""), 0);
    // The exit code means something only once the process has ended; before that Windows reports
    // STILL_ACTIVE.
    ASSERT_EQ(::WaitForSingleObject(first.pi.hProcess, 15000), WAIT_OBJECT_0);
    DWORD code = 1;
    ::GetExitCodeProcess(first.pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_NE(ReadAll(log).find("open " + quit), std::string::npos);
}

TEST_F(InstanceTest, WithoutAFileOrWithAMissingOneTheFirstWindowComesBackAndNothingOpens)
{
    ::ShowWindow(main, SW_MINIMIZE);
    // The window belongs to another process, so its state is polled for up to two seconds. Without
    // the check below, a window that was never minimized would pass as restored.
    for (int i = 0; i < 40 && !::IsIconic(main); ++i)
        ::Sleep(50);
    ASSERT_TRUE(::IsIconic(main));
    EXPECT_EQ(RunSecond(""), 0);
    for (int i = 0; i < 100 && ::IsIconic(main); ++i)
        ::Sleep(50);
    EXPECT_FALSE(::IsIconic(main));

    ::ShowWindow(main, SW_MINIMIZE);
    EXPECT_EQ(RunSecond("\"" + dir + "missing.txt\""), 0);
    for (int i = 0; i < 100 && ::IsIconic(main); ++i)
        ::Sleep(50);
    EXPECT_FALSE(::IsIconic(main));
    // Neither start may have caused an open, yet both were handed over: one without a file, one
    // with the missing file.
    EXPECT_EQ(ReadAll(log).find("open "), std::string::npos);
    EXPECT_EQ(testsupport::CountOf(ReadAll(log), "handed over"), 2u);
}

TEST_F(InstanceTest, AMessageFromAnotherProgramIsIgnored)
{
    std::string doc = dir + "planted.txt";
    WriteFile(doc, "x");
    ::ShowWindow(main, SW_MINIMIZE);
    for (int i = 0; i < 40 && !::IsIconic(main); ++i)
        ::Sleep(50);

    // The registered message alone, with no hand-over behind it.
    ::PostMessageA(main, message, 0, 0);
    ::Sleep(300);
    // Had the bare message been enough to bring the window back, it would no longer be minimized.
    EXPECT_TRUE(::IsIconic(main));

    // This test program speaks the hand-over itself: not the same program.
    std::string pipeName = "\\\\.\\pipe\\corvelle.test.instance." + UserSid();
    // The same user is running, so opening the pipe is expected to work; the refusal has to come
    // from the check on the program.
    HANDLE pipe = ::CreateFileA(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // A client's pipe handle starts in byte mode, so message mode has to be switched on.
    DWORD mode = PIPE_READMODE_MESSAGE;
    ::SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    // The message is the letter F directly followed by the full path, sent without a closing null.
    // The file does exist, so a missing file cannot be the reason for the refusal.
    std::string msg = "F" + doc;
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(pipe, msg.data(), (DWORD)msg.size(), &written, nullptr));
    ::PostMessageA(main, message, 0, 0);
    // Starts at 1, so that only a zero byte really received counts as a refusal by answer. A
    // failed read and an empty read count as refusals too.
    char ack = 1;
    DWORD read = 0;
    BOOL got = ::ReadFile(pipe, &ack, 1, &read, nullptr);
    ::CloseHandle(pipe);
    EXPECT_TRUE(!got || read == 0 || ack == 0);
    ::Sleep(300);
    EXPECT_TRUE(::IsIconic(main));
    EXPECT_EQ(ReadAll(log).find("open "), std::string::npos);

    // The first instance still takes a real second start afterwards.
    EXPECT_EQ(RunSecond("\"" + doc + "\""), 0);
    EXPECT_TRUE(WaitFor(log, "open " + doc));
}

} // namespace

namespace {

std::string ClassValue(const std::string& key)
{
    char buf[512] = {};
    LONG size = sizeof buf;
    if (::RegQueryValueA(HKEY_CURRENT_USER, ("Software\\Classes\\" + key).c_str(), buf, &size) != ERROR_SUCCESS)
        return "<none>";
    return buf;
}

// Tells whether the key itself is there, whatever its values, which ClassValue cannot show for a
// key without a default value.
bool ClassKeyExists(const std::string& key)
{
    HKEY h = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, ("Software\\Classes\\" + key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(h);
    return true;
}

TEST(WinAppExShell, RegistersUnderTheUsersClassesAndUnregistersOnlyItsOwnKeys)
{
    const std::string id = "CorvTest.Document";
    const std::string ext = ".corvtestdoc";
    {
        CWinAppEx app("shell test");
        app.AddShellFileType(id.c_str(), "Test Document", ext.c_str());
        // A type with an empty id must be skipped without failing the registration; its extension
        // key is looked for below.
        app.AddShellFileType("", "No id", ".corvnone");
        ASSERT_TRUE(app.RegisterShellFileTypes());
        EXPECT_EQ(ClassValue(ext), id);
        EXPECT_EQ(ClassValue(id), "Test Document");
        EXPECT_EQ(ClassValue(id + "\\shell\\open\\ddeexec"), "[open(\"%1\")]");
        EXPECT_EQ(ClassValue(id + "\\shell\\open\\ddeexec\\Application"), "shell test");
        EXPECT_NE(ClassValue(id + "\\shell\\open\\command").find("\"%1\""), std::string::npos);
        EXPECT_FALSE(ClassKeyExists(".corvnone"));
        // Nothing machine-wide.
        HKEY h = nullptr;
        HKEY machine = nullptr;
        // Opens the machine's own branch, because HKEY_CLASSES_ROOT merges in the user's classes
        // and would show the key just made.
        ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes", 0, KEY_READ, &machine), ERROR_SUCCESS);
        EXPECT_NE(::RegOpenKeyExA(machine, id.c_str(), 0, KEY_READ, &h), ERROR_SUCCESS);
        ::RegCloseKey(machine);

        // Someone else's verb beside ours survives the unregistering, with the keys above it.
        HKEY print = nullptr;
        // Creates a sibling of shell\open, so the id and shell keys still have a child when the
        // type is unregistered.
        ASSERT_EQ(::RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\Classes\\" + id + "\\shell\\print").c_str(), &print),
                  ERROR_SUCCESS);
        ::RegCloseKey(print);
        EXPECT_TRUE(app.UnregisterShellFileTypes());
        EXPECT_FALSE(ClassKeyExists(id + "\\shell\\open"));
        EXPECT_TRUE(ClassKeyExists(id + "\\shell\\print"));
        EXPECT_FALSE(ClassKeyExists(ext));

        // Clean up, then the whole registration goes without a trace.
        ::RegDeleteKeyA(HKEY_CURRENT_USER, ("Software\\Classes\\" + id + "\\shell\\print").c_str());
        // With the foreign verb gone, a second round must remove the id and shell keys as well,
        // which the first had to leave.
        ASSERT_TRUE(app.RegisterShellFileTypes());
        EXPECT_TRUE(app.UnregisterShellFileTypes());
        EXPECT_FALSE(ClassKeyExists(id));
        EXPECT_FALSE(ClassKeyExists(ext));
    }
}

TEST(WinAppExShell, AnExtensionTakenOverByAnotherTypeIsLeftAlone)
{
    const std::string ext = ".corvtestshared";
    CWinAppEx app("shell test");
    app.AddShellFileType("CorvTest.Mine", "Mine", ext.c_str());
    ASSERT_TRUE(app.RegisterShellFileTypes());
    HKEY h = nullptr;
    // RegCreateKeyA opens the key if it exists, so this overwrites the default value the
    // registration wrote there.
    ASSERT_EQ(::RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\Classes\\" + ext).c_str(), &h), ERROR_SUCCESS);
    ::RegSetValueA(h, nullptr, REG_SZ, "Other.Type", 10);
    ::RegCloseKey(h);
    app.UnregisterShellFileTypes();
    // The extension now names another type, so it stays, while the keys under the type's own id
    // still go.
    EXPECT_EQ(ClassValue(ext), "Other.Type");
    EXPECT_FALSE(ClassKeyExists("CorvTest.Mine"));
    ::RegDeleteKeyA(HKEY_CURRENT_USER, ("Software\\Classes\\" + ext).c_str());
}

} // namespace
