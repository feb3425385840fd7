// File, folder, version and process helpers on real files and processes.
#include <gtest/gtest.h>

#include <windows.h>

#include <direct.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "views/util/FileUtil.h"

using testsupport::BinDir;

namespace {

// Binary mode keeps the text byte for byte. The stream is a temporary that closes at the end of
// the statement, so the content is written out before the next call looks at the file.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file, so the
    // checks compare against texts that are not empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True for files and folders alike, as both have attributes.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The Unix path of a path on drive Z: (the root of the host's file system).
std::string UnixPath(const std::string& winPath)
{
    // Dropping two characters removes the drive, so "Z:\build\x" becomes "/build/x". The path must
    // be absolute and start with a drive letter and colon.
    std::string s = winPath.substr(2);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// Waits up to ten seconds for a path to appear or to go: a host program that
// Wine starts runs on its own, so waiting for its process says nothing.
bool WaitFor(const std::string& path, bool present)
{
    // The check comes before the sleep, so a condition that already holds costs no time; otherwise
    // 200 rounds of 50 ms make up the ten seconds.
    for (int i = 0; i < 200; ++i) {
        if (Exists(path) == present)
            return true;
        Sleep(50);
    }
    return false;
}

// The result of the run is dropped here. Callers learn whether the command worked by waiting for
// its effect with WaitFor.
void HostRun(const std::string& command)
{
    testsupport::RunProcess("Z:\\bin\\" + command, 10000);
}

// A symbolic link made by the host, which Wine shows as a linked folder.
bool MakeHostLink(const std::string& target, const std::string& link)
{
    // The target comes first and the new link second. Neither path is quoted, so both must be free
    // of blanks.
    HostRun("ln -s " + UnixPath(target) + " " + UnixPath(link));
    return WaitFor(link, true);
}

// A scratch folder per test below the build's bin folder (drive Z:, so host
// links work), removed by the host afterwards.
class FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name is part of the folder name, so tests of this fixture do not share
        // files.
        root_ = BinDir() + "paneloft_views_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers of an earlier run that was cut short must go first, because CreateDirectoryA
        // fails on a folder that exists.
        Clear();
        ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr));
    }
    void TearDown() override { Clear(); }
    // Uses the host's rm instead of the removeFile under test. rm deletes a link itself and leaves
    // its target alone. The wait matters because SetUp creates the same folder right afterwards
    // and must not meet one that is half removed.
    void Clear()
    {
        if (Exists(root_)) {
            HostRun("rm -rf " + UnixPath(root_));
            ASSERT_TRUE(WaitFor(root_, false));
        }
    }
    // The relative part is appended unchanged, so a test can pass forward slashes or mixed
    // separators on purpose.
    std::string P(const std::string& rel) const { return root_ + "\\" + rel; }
    // Creates one level, so parents have to be made first. A failed ASSERT leaves this helper but
    // not the test that called it.
    void Dir(const std::string& rel) { ASSERT_TRUE(CreateDirectoryA(P(rel).c_str(), nullptr)); }

    std::string root_;
};

} // namespace

TEST_F(FileUtilTest, ExistsFile)
{
    Dir("d");
    WriteText(P("d\\f.txt"), "x");
    EXPECT_EQ(existsFile("C:\\"), 1);
    EXPECT_EQ(existsFile("C:/"), 1);
    // Folders count as existing too, with no trailing separator or with one of either kind.
    EXPECT_EQ(existsFile(P("d").c_str()), 1);
    EXPECT_EQ(existsFile((P("d") + "\\").c_str()), 1);
    EXPECT_EQ(existsFile((P("d") + "/").c_str()), 1);
    EXPECT_EQ(existsFile(P("d\\f.txt").c_str()), 1);
    EXPECT_EQ(existsFile(P("d\\missing").c_str()), 0);
    EXPECT_EQ(existsFile(""), 0);
    EXPECT_EQ(existsFile(nullptr), 0);
}

TEST_F(FileUtilTest, CopyFileAndTree)
{
    Dir("src");
    Dir("src\\sub");
    Dir("src\\empty");
    WriteText(P("src\\a.txt"), "alpha");
    WriteText(P("src\\sub\\b.txt"), "beta");

    // A single file into folders that do not exist yet, overwriting.
    EXPECT_EQ(copyFile(P("src\\a.txt").c_str(), P("x/y/z\\a.txt").c_str()), 1);
    EXPECT_EQ(ReadText(P("x\\y\\z\\a.txt")), "alpha");
    WriteText(P("src\\a.txt"), "alpha2");
    EXPECT_EQ(copyFile(P("src\\a.txt").c_str(), P("x\\y\\z\\a.txt").c_str()), 1);
    EXPECT_EQ(ReadText(P("x\\y\\z\\a.txt")), "alpha2");

    // A tree, with trailing separators on both sides.
    EXPECT_EQ(copyFile((P("src") + "\\").c_str(), (P("dst") + "/").c_str()), 1);
    EXPECT_EQ(ReadText(P("dst\\a.txt")), "alpha2");
    EXPECT_EQ(ReadText(P("dst\\sub\\b.txt")), "beta");
    EXPECT_TRUE(Exists(P("dst\\empty")));

    EXPECT_EQ(copyFile(P("missing").c_str(), P("dst2").c_str()), 0);
    EXPECT_EQ(copyFile(nullptr, P("dst2").c_str()), 0);
}

TEST_F(FileUtilTest, CopyTreeWithUnreadableFileCopiesTheRestAndFails)
{
    Dir("src");
    WriteText(P("src\\a.txt"), "a");
    WriteText(P("src\\locked.txt"), "l");
    WriteText(P("src\\z.txt"), "z");
    // Share mode 0 makes other attempts to open the file fail while this handle is open, which is
    // what makes it unreadable for copyFile.
    HANDLE lock = CreateFileA(P("src\\locked.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    // One failed file turns the whole result into 0, although the others are copied. In name order
    // a.txt comes before the locked file and z.txt after it, so the copy must carry on past the
    // failure.
    EXPECT_EQ(copyFile(P("src").c_str(), P("dst").c_str()), 0);
    CloseHandle(lock);
    EXPECT_EQ(ReadText(P("dst\\a.txt")), "a");
    EXPECT_EQ(ReadText(P("dst\\z.txt")), "z");
}

TEST_F(FileUtilTest, CopyDoesNotFollowLinksOutOfTheTree)
{
    Dir("outside");
    WriteText(P("outside\\secret.txt"), "secret");
    Dir("src");
    WriteText(P("src\\a.txt"), "a");
    ASSERT_TRUE(MakeHostLink(P("outside"), P("src\\link")));

    // A linked folder in the source is not read through.
    EXPECT_EQ(copyFile(P("src").c_str(), P("dst").c_str()), 0);
    EXPECT_EQ(ReadText(P("dst\\a.txt")), "a");
    EXPECT_FALSE(Exists(P("dst\\link\\secret.txt")));
    // Nor is a named source that is itself a link.
    EXPECT_EQ(copyFile(P("src\\link").c_str(), P("dst3").c_str()), 0);
    EXPECT_FALSE(Exists(P("dst3\\secret.txt")));

    // A linked folder in the destination is not written through.
    Dir("src2");
    Dir("src2\\sub");
    WriteText(P("src2\\sub\\planted.txt"), "planted");
    Dir("dst2");
    // dst2\sub already exists as a link to outside, so a copy that simply reused it as the target
    // folder would create planted.txt in outside.
    ASSERT_TRUE(MakeHostLink(P("outside"), P("dst2\\sub")));
    EXPECT_EQ(copyFile(P("src2").c_str(), P("dst2").c_str()), 0);
    EXPECT_FALSE(Exists(P("outside\\planted.txt")));

}

TEST_F(FileUtilTest, RemoveFileAndTree)
{
    Dir("t");
    Dir("t\\sub");
    WriteText(P("t\\a.txt"), "a");
    WriteText(P("t\\sub\\b.txt"), "b");
    WriteText(P("single.txt"), "s");
    EXPECT_EQ(removeFile(P("single.txt").c_str()), 1);
    EXPECT_FALSE(Exists(P("single.txt")));
    EXPECT_EQ(removeFile((P("t") + "\\").c_str()), 1);
    EXPECT_FALSE(Exists(P("t")));
    // The tree went with the call before, so removing the same path again finds nothing and
    // reports 0.
    EXPECT_EQ(removeFile(P("t").c_str()), 0);
    EXPECT_EQ(removeFile(nullptr), 0);
}

TEST_F(FileUtilTest, RemoveDoesNotFollowLinksOutOfTheTree)
{
    Dir("outside");
    WriteText(P("outside\\keep.txt"), "keep");
    Dir("t");
    WriteText(P("t\\a.txt"), "a");
    ASSERT_TRUE(MakeHostLink(P("outside"), P("t\\link")));
    ASSERT_TRUE(MakeHostLink(P("outside"), P("toplink")));

    // The tree's own file goes; the linked folder's contents stay. (Whether the
    // link itself can be removed depends on the file system.)
    removeFile(P("t").c_str());
    EXPECT_FALSE(Exists(P("t\\a.txt")));
    removeFile(P("toplink").c_str());
    EXPECT_EQ(ReadText(P("outside\\keep.txt")), "keep");
}

TEST_F(FileUtilTest, LongAndFullPaths)
{
    Dir("MixedCase");
    WriteText(P("MixedCase\\File.TXT"), "x");
    // The name is spelled in lower case while the disk holds MixedCase\File.TXT; longPath has to
    // bring back the stored spelling.
    std::string lower = root_ + "\\mixedcase\\file.txt";
    const char* lp = longPath(lower.c_str());
    ASSERT_NE(lp, nullptr);
    EXPECT_STREQ(lp, P("MixedCase\\File.TXT").c_str());

    // A missing component stays as written; a trailing separator goes.
    lp = longPath((root_ + "\\mixedcase/Nope\\").c_str());
    ASSERT_NE(lp, nullptr);
    EXPECT_STREQ(lp, P("MixedCase\\Nope").c_str());
    EXPECT_EQ(longPath(nullptr), nullptr);

    // fullPath and gotoPath from a relative name, through the current folder.
    char saved[MAX_PATH];
    // The current folder belongs to the whole process. It is put back at the end so that later
    // tests do not run from a folder that TearDown deletes.
    GetCurrentDirectoryA(sizeof saved, saved);
    const char* gp = gotoPath(("file:///" + P("mixedcase\\file.txt")).c_str());
    ASSERT_NE(gp, nullptr);
    EXPECT_STREQ(gp, P("MixedCase\\File.TXT").c_str());
    const char* fp = fullPath("file.txt");
    ASSERT_NE(fp, nullptr);
    EXPECT_STREQ(fp, P("MixedCase\\File.TXT").c_str());
    SetCurrentDirectoryA(saved);
}

TEST(Versions, ParseDigitsTable)
{
    // Parts are separated by dots and missing ones become 0. Text after the digits of a part is
    // skipped up to the next dot, so "12ab.3" gives 12 and 3, and a fifth part is ignored.
    struct Case {
        const char* text;
        int digits[4];
    } cases[] = {
        {"6.00", {6, 0, 0, 0}},     {"1.2.3.4.5", {1, 2, 3, 4}}, {"7", {7, 0, 0, 0}},
        {"4.71.3110", {4, 71, 3110, 0}}, {"12ab.3", {12, 3, 0, 0}}, {"", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starting from 9 shows that parts absent from the text are really set to 0 and not just
        // left alone.
        int d[4] = {9, 9, 9, 9};
        ParseVersionDigits(c.text, d);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d[i], c.digits[i]) << c.text << " part " << i;
    }
}

TEST(Versions, ReadFromARealFile)
{
    const std::string helper = BinDir() + "paneloft_views_helper.exe";
    const char* text = getVersion(helper.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "2.5.1.7x (test build)");
    const int* d = getVersionDigits(helper.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1], 5);
    EXPECT_EQ(d[2], 1);
    // In the version text the fourth part is followed by a letter and more words, yet its digit
    // still comes out as 7.
    EXPECT_EQ(d[3], 7);

    // No version resource, no file.
    const std::string source = testsupport::SourceDir() + "README.md";
    EXPECT_EQ(getVersion(source.c_str()), nullptr);
    EXPECT_EQ(getVersionDigits((BinDir() + "missing.dll").c_str()), nullptr);
}

TEST(Process, ExitCodeOfARealProgram)
{
    PROCESS_INFORMATION pi;
    ASSERT_EQ(execProcess("cmd.exe /c exit 7", &pi), 1);
    ASSERT_NE(pi.hProcess, nullptr);
    EXPECT_NE(pi.dwProcessId, 0u);
    // The exit code is final only once the process has ended; before that GetExitCodeProcess
    // reports STILL_ACTIVE.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 7u);
    // On success the caller owns both handles in the record and has to close them.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    // Without an info record the process still starts.
    EXPECT_EQ(execProcess(("\"" + BinDir() + "paneloft_views_helper.exe\" exit 0").c_str(), nullptr), 1);

    PROCESS_INFORMATION none;
    // The junk fill proves that execProcess itself clears the record when the start fails.
    memset(&none, 0xAB, sizeof none);
    EXPECT_EQ(execProcess("Z:\\no\\such\\program.exe", &none), 0);
    EXPECT_EQ(none.hProcess, nullptr);
    EXPECT_EQ(none.dwProcessId, 0u);
    EXPECT_EQ(execProcess(nullptr, nullptr), 0);
}

TEST(Process, LongCommandLinesRunWholeOrFail)
{
    const std::string head = "\"" + BinDir() + "paneloft_views_helper.exe\" exitlen ";
    // 300 is more than MAX_PATH, and 32766 is the longest line CreateProcess takes, as its limit
    // of 32767 includes the terminating zero.
    for (size_t length : {300u, 5000u, 32766u}) {
        // Pads with x so that the whole line, program name included, has exactly the wanted
        // length. The head must be shorter than the smallest length, or the unsigned subtraction
        // would wrap.
        const std::string line = head + std::string(length - head.size(), 'x');
        ASSERT_EQ(line.size(), length);
        PROCESS_INFORMATION pi;
        ASSERT_EQ(execProcess(line.c_str(), &pi), 1) << length;
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        // The helper hands back the length it saw as its exit code, so a line cut on the way would
        // show up here.
        EXPECT_EQ(code, length) << "the child saw a command line of another length";
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // Beyond the system's limit: refused, not cut.
    const std::string tooLong = head + std::string(32767 - head.size(), 'x');
    PROCESS_INFORMATION pi;
    EXPECT_EQ(execProcess(tooLong.c_str(), &pi), 0);
    EXPECT_EQ(pi.hProcess, nullptr);
}

TEST(DebugText, CallbackReceivesText)
{
    // Static, so that the lambda can use it without a capture; a lambda with a capture would not
    // convert to a plain function pointer.
    static std::string got;
    VulkwinDebug("dropped");
    SetDebugCallback([](const char* t) { got += t; });
    VulkwinDebug("one ");
    VulkwinDebug("two");
    // Passing null unregisters the callback, so the text after it is dropped just like the text
    // before registration.
    SetDebugCallback(nullptr);
    VulkwinDebug("dropped");
    EXPECT_EQ(got, "one two");
}

TEST(PathText, SplitAndExtract)
{
    // The cut comes after the last separator of either kind, and that separator stays with the
    // folder. Folder and name joined give the path back unchanged.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"name.txt", "", "name.txt"},
        {"C:\\dir\\", "C:\\dir\\", ""},
        {"C:\\dir/sub\\f.txt", "C:\\dir/sub\\", "f.txt"},
        {"a/b\\c/d", "a/b\\c/", "d"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Both outputs start with junk to show that they are overwritten even when the result is
        // empty.
        CString folder = "junk", name = "junk";
        splitPath(c.path, folder, name);
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(extractDir(c.path), c.folder) << c.path;
    }
    EXPECT_STREQ(extractDir(nullptr), "");
}

TEST(PathText, GlobalAndLocal)
{
    // _getdrive counts from 1 for A:, so 3 gives 'A' + 3 - 1 = 'C'. A path that starts with a
    // backslash but has no drive takes the current one.
    const char drive = static_cast<char>('A' + _getdrive() - 1);
    // Both functions turn slashes into backslashes and end a result that is not empty with one.
    // globalDir puts the base before a relative path. localDir takes the base off, ignoring case,
    // but only at the start: "C:\Base\Sub\f" against "c:/base" leaves "Sub\f\".
    struct Case {
        const char* path;
        const char* base;
        std::string global;
        const char* local;
    } cases[] = {
        {"sub/x", "C:\\base", "C:\\base\\sub\\x\\", "sub\\x\\"},
        {"D:\\other", "C:\\base\\", "D:\\other\\", "D:\\other\\"},
        {"\\rooted", "C:\\base", std::string(1, drive) + ":\\rooted\\", "\\rooted\\"},
        {"a/b", "", "a\\b\\", "a\\b\\"},
        {"", "C:\\base", "C:\\base\\", ""},
        {"c:\\BASE", "C:\\base", "c:\\BASE\\", ""},                // equal but for case
        {"C:\\Base\\Sub\\f", "c:/base", "C:\\Base\\Sub\\f\\", "Sub\\f\\"},
        {"D:\\x\\C:\\base\\y", "C:\\base", "D:\\x\\C:\\base\\y\\", "D:\\x\\C:\\base\\y\\"}, // base text inside
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(globalDir(c.path, c.base), c.global.c_str()) << c.path << " | " << c.base;
        EXPECT_STREQ(localDir(c.path, c.base), c.local) << c.path << " | " << c.base;
    }
}

TEST(PathText, Substr)
{
    EXPECT_STREQ(substr("aaa", "aa", "b"), "ba"); // the scan resumes after a replacement
    EXPECT_STREQ(substr("a.b.c", ".", "\\"), "a\\b\\c");
    // Inserted text is not searched again; otherwise replacing x with xx would never end.
    EXPECT_STREQ(substr("xyx", "x", "xx"), "xxyxx");
    // A null replacement deletes the match, while an empty or null search text leaves the string
    // as it is.
    EXPECT_STREQ(substr("abc", "b", nullptr), "ac");
    EXPECT_STREQ(substr("abc", "", "z"), "abc");
    EXPECT_STREQ(substr("abc", nullptr, "z"), "abc");
    EXPECT_STREQ(substr("abc", "B", "z"), "abc"); // case-sensitive
}

TEST_F(FileUtilTest, FileListAndStoredPath)
{
    Dir("Sub");
    WriteText(P("One.txt"), "1");
    WriteText(P("two.RSC"), "2");
    CStringArray names;
    // FileList must empty the array first; with this entry kept there would be four names instead
    // of three.
    names.Add("stale");
    // The folder Sub counts as an entry, but "." and ".." do not.
    EXPECT_EQ(FileList(root_.c_str(), names), 3);
    ASSERT_EQ(names.GetSize(), 3);
    std::vector<std::string> got;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        got.push_back(names[i].GetString());
    // The order of a folder listing is not guaranteed, so the names are sorted before comparing.
    // The sort goes by character code, which puts capitals before "two.RSC".
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"One.txt", "Sub", "two.RSC"}));
    EXPECT_EQ(FileList((root_ + "\\").c_str(), names), 3);
    // An empty folder, an empty path and a missing folder all give 0, so the count does not tell
    // them apart.
    EXPECT_EQ(FileList(P("Sub").c_str(), names), 0);
    EXPECT_EQ(FileList("", names), 0);
    EXPECT_EQ(FileList(P("missing").c_str(), names), 0);

    // The ".." step is resolved and the name returned as stored on disk, so "sub\..\one.TXT"
    // becomes "One.txt" directly below the root.
    EXPECT_STREQ(getFile((root_ + "\\sub\\..\\one.TXT").c_str()), P("One.txt").c_str());
    EXPECT_STREQ(getFile((P("sub") + "\\").c_str()), P("Sub").c_str());
    EXPECT_STREQ(getFile(P("missing\\One.txt").c_str()), "");
    EXPECT_STREQ(getFile(P("on?.txt").c_str()), ""); // no wildcard matching
}
