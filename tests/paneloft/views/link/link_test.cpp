// The link opener against registry tables of its own (under HKEY_CURRENT_USER)
// with a recording launcher: the command lines it would start, never a browser.
#include <gtest/gtest.h>

#include "views/link/Link.h"
#include "views/link/LinkCommand.h"

#include <string>
#include <vector>

namespace {

// Each fixture test gives CLink two scratch registry keys, one for the user's settings and one for
// file classes, and replaces its launcher with three functions that only write to globals. A test
// fills the keys, calls CLink, then compares the recorded command line or opened name. The same
// globals also steer what the launcher answers, so a test sets them before the call. SetUp must
// run first, since it installs the keys and resets what the test before left. The last two tests
// need neither: they check argument quoting and the text held by CLink objects.
const char kTestRoot[] = "Software\\CorvelleTests\\Link";
const char kUserChoice[] =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice";

struct Launch {
    std::string application;   // "<null>" for none
    std::string commandLine;
};
std::vector<Launch> g_launches;
std::vector<std::string> g_opened;
// Nonzero stands for a started process. A test sets 0 to see that CLink passes the failure on.
int g_processResult = 1;
// Follows ShellExecute, where a value above 32 means success: 42 is a success, 2 a failure.
INT_PTR g_shellResult = 42;
std::string g_executable;   // what the association look-up finds; empty: nothing

int RecordProcess(const char* app, const char* line)
{
    // A null application is stored as the text "<null>", because a std::string cannot be built
    // from a null pointer and an empty string would hide the difference.
    g_launches.push_back({app ? app : "<null>", line ? line : ""});
    return g_processResult;
}

INT_PTR RecordShell(const char* file)
{
    g_opened.push_back(file);
    return g_shellResult;
}

INT_PTR FakeFind(const char*, char* result)
{
    // The buffer is written even when nothing is found, so it holds a terminated string in both
    // cases.
    strcpy(result, g_executable.c_str());
    return g_executable.empty() ? 31 : 42;   // SE_ERR_NOASSOC, or found
}

// Creates the key with its parents if needed and writes one text value. A null name writes the
// key's default value. A failed assertion here leaves only this helper; the calling test runs on.
void SetText(HKEY root, const std::string& path, const char* name, const char* value)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes the terminating zero, hence the + 1.
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1);
    RegCloseKey(key);
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A run that was cut short may have left its keys behind, and the tests on missing entries
        // need empty tables.
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kTestRoot) + "\\User").c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &user, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kTestRoot) + "\\Classes").c_str(),
                                  0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classes, nullptr),
                  ERROR_SUCCESS);
        CLink::SetRegistryRoots(user, classes);
        CLink::Launcher recorder = {RecordProcess, RecordShell, FakeFind};
        CLink::SetLauncher(&recorder);
        // The globals outlive the fixture, which is built anew for each test, so they are reset
        // here.
        g_launches.clear();
        g_opened.clear();
        g_processResult = 1;
        g_shellResult = 42;
        g_executable.clear();
    }
    void TearDown() override
    {
        // The roots are taken back before the keys are closed, so that no closed handle stays
        // registered with CLink.
        CLink::SetRegistryRoots(nullptr, nullptr);
        CLink::SetLauncher(nullptr);
        RegCloseKey(user);
        RegCloseKey(classes);
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
    }
    // Writes the two links of the look-up chain: the user's choice names a class, and the class
    // holds the open command. Calling it again with the same class replaces the command.
    void Browser(const char* progId, const char* command)
    {
        SetText(user, kUserChoice, "Progid", progId);
        SetText(classes, std::string(progId) + "\\shell\\open\\command", nullptr, command);
    }

    HKEY user = nullptr;
    HKEY classes = nullptr;
};

} // namespace

// Where the command is cut at a placeholder, the expected line has two blanks: the text before the
// cut keeps its own, as in "-url ", and another is put before the quoted URL. Without a
// placeholder there is just the added one.
TEST_F(LinkTest, BrowserCommandFromTheRegisteredTable)
{
    struct Case {
        const char* command;
        const char* expected;
    } cases[] = {
        // Cut before the quoted placeholder's opening quote; the rest is dropped.
        {"\"C:\\Web Browser\\web.exe\" -osint -url \"%1\" --tail",
         "\"C:\\Web Browser\\web.exe\" -osint -url  \"http://example.org/a\""},
        // Cut at a bare placeholder.
        {"C:\\web.exe %1 -x", "C:\\web.exe  \"http://example.org/a\""},
        // No placeholder: the quoted URL goes at the end.
        {"\"C:\\web.exe\"", "\"C:\\web.exe\" \"http://example.org/a\""},
        // The first quoted placeholder counts, not a later bare one.
        {"web.exe %1x \"%1\"", "web.exe %1x  \"http://example.org/a\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.command);
        Browser("Corv.Web", c.command);
        EXPECT_STREQ((const char*)CLink::BrowserCommandLine("http://example.org/a"), c.expected);
    }
}

// Each step adds a source that outranks those already present, so the order of the steps matters.
// The earlier entries stay in place, which shows that the newer one wins.
TEST_F(LinkTest, WhereTheBrowserClassComesFrom)
{
    SetText(classes, "Choice\\shell\\open\\command", nullptr, "choice.exe");
    SetText(classes, "Default\\shell\\open\\command", nullptr, "default.exe");
    SetText(classes, "Htm\\shell\\open\\command", nullptr, "htm.exe");
    const char* url = "http://x/";

    // Nothing registered at all.
    EXPECT_STREQ((const char*)CLink::BrowserCommandLine(url), "");
    EXPECT_EQ(CLink().BrowseLink(url), 0);
    // The class of ".htm".
    SetText(classes, ".htm", nullptr, "Htm");
    EXPECT_STREQ((const char*)CLink::BrowserCommandLine(url), "htm.exe \"http://x/\"");
    // The user's choice key's default value.
    SetText(user, kUserChoice, nullptr, "Default");
    EXPECT_STREQ((const char*)CLink::BrowserCommandLine(url), "default.exe \"http://x/\"");
    // Its "Progid" value first.
    SetText(user, kUserChoice, "Progid", "Choice");
    EXPECT_STREQ((const char*)CLink::BrowserCommandLine(url), "choice.exe \"http://x/\"");
    // A class without an open command opens nothing.
    SetText(user, kUserChoice, "Progid", "Missing");
    // "Missing" does not fall back to the default value or to ".htm", though both still lead to a
    // command.
    EXPECT_STREQ((const char*)CLink::BrowserCommandLine(url), "");
    EXPECT_TRUE(g_launches.empty());
}

TEST_F(LinkTest, HostileUrlsNeverInjectArguments)
{
    Browser("Corv.Web", "\"C:\\web.exe\" -url \"%1\"");
    struct Case {
        const char* url;
        const char* argument;   // the browser's last argument; null: refused
    } cases[] = {
        {"http://example.org/", "http://example.org/"},
        {"HTTPS://Example.org/x?a=1&b=2", "HTTPS://Example.org/x?a=1&b=2"},
        {"http://x/\" --remote-debugging-port=9 \"", "http://x/%22%20--remote-debugging-port=9%20%22"},
        {"http://x/a b\tc\r\nd", "http://x/a%20b%09c%0D%0Ad"},
        {"http://x/dir\\", "http://x/dir\\"},
        {"http://x/\\\\\"\\", "http://x/\\\\%22\\"},
        {"-url=http://evil/", nullptr},
        {"--flag http://x/", nullptr},
        {"about:blank", nullptr},
        {"file:///C:/windows/system32/calc.exe", nullptr},
        {"C:\\windows\\system32\\calc.exe", nullptr},
        {"http://", nullptr},
        {"", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        g_launches.clear();
        // With a null argument BrowseLink uses the link given to the constructor.
        int r = CLink(c.url).BrowseLink(nullptr);
        if (!c.argument) {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(g_launches.empty());
            continue;
        }
        EXPECT_EQ(r, 1);
        ASSERT_EQ(g_launches.size(), 1u);
        EXPECT_EQ(g_launches[0].application, "<null>");
        std::vector<std::string> words = linkcmd::SplitArguments(g_launches[0].commandLine);
        // Exactly three words means that the URL stayed one argument; an unencoded quote followed
        // by a blank could add more.
        ASSERT_EQ(words.size(), 3u) << g_launches[0].commandLine;
        EXPECT_EQ(words[0], "C:\\web.exe");
        EXPECT_EQ(words[1], "-url");
        EXPECT_EQ(words[2], c.argument);
    }
    // A process that cannot be made is a failure.
    g_processResult = 0;
    EXPECT_EQ(CLink().BrowseLink("http://x/"), 0);
}

TEST_F(LinkTest, RunLinkQuotesTheProgramAndPassesItAsTheApplication)
{
    g_executable = "C:\\Program Files\\Viewer\\view.exe";
    // The second argument decides the route: with text in it the associated program is looked up
    // and started as a process, with null or "" the shell opens the file, as the next test shows.
    EXPECT_EQ(CLink().RunLink("C:\\Downloads\\my file.txt", "C:\\Downloads\\my file.txt"), 1);
    ASSERT_EQ(g_launches.size(), 1u);
    // The application is the bare path and only the command line has quotes. Given the
    // application, the system need not guess where a program path with blanks ends.
    EXPECT_EQ(g_launches[0].application, g_executable);
    EXPECT_EQ(g_launches[0].commandLine,
              "\"C:\\Program Files\\Viewer\\view.exe\" \"C:\\Downloads\\my file.txt\"");

    // A name with a quote cannot be one argument: nothing starts.
    g_launches.clear();
    EXPECT_EQ(CLink().RunLink("C:\\a\" -evil \"b.txt", "x.txt"), 0);
    EXPECT_TRUE(g_launches.empty());

    // A name that reads as an option is given as a full path.
    EXPECT_EQ(CLink().RunLink("-evil.txt", "x.txt"), 1);
    ASSERT_EQ(g_launches.size(), 1u);
    std::vector<std::string> words = linkcmd::SplitArguments(g_launches[0].commandLine);
    ASSERT_EQ(words.size(), 2u);
    // The full path depends on the current directory, so only its first character and the file
    // name are checked.
    EXPECT_NE(words[1][0], '-');
    EXPECT_NE(words[1].find("-evil.txt"), std::string::npos);

    // No associated program: 0.
    g_launches.clear();
    g_executable.clear();
    EXPECT_EQ(CLink().RunLink("C:\\a.txt", "C:\\a.txt"), 0);
    EXPECT_TRUE(g_launches.empty());
}

TEST_F(LinkTest, RunLinkWithoutProgramGoesToTheShell)
{
    // A path ending in "\" goes to the shell even when no such folder exists;
    // the shell's failure is the result.
    g_shellResult = 2;   // file not found
    EXPECT_EQ(CLink().RunLink("C:\\no such folder\\", nullptr), 0);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], "C:\\no such folder\\");
    // An existing folder.
    g_shellResult = 42;
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The stored link replaces the null first argument, and the Windows folder is one that surely
    // exists.
    EXPECT_EQ(CLink(windows).RunLink(nullptr, ""), 1);
    // A file with an associated program; one without is not opened.
    g_executable = "C:\\view.exe";
    EXPECT_EQ(CLink().RunLink("C:\\a.txt", nullptr), 1);
    g_executable.clear();
    g_opened.clear();
    // The failed look-up stops the call before the shell is asked.
    EXPECT_EQ(CLink().RunLink("C:\\a.unknown", nullptr), 0);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(g_launches.empty());
}

TEST_F(LinkTest, IconOfAFileType)
{
    char shell32[MAX_PATH];
    GetSystemDirectoryA(shell32, MAX_PATH);
    strcat(shell32, "\\shell32.dll");
    SetText(classes, ".corvtest", nullptr, "Corv.File");
    // The value has the form "path,index". The second type below leaves out the index, and GetIcon
    // then returns null.
    SetText(classes, "Corv.File\\DefaultIcon", nullptr, (std::string(shell32) + ",0").c_str());
    SetText(classes, ".corvnocomma", nullptr, "Corv.NoComma");
    SetText(classes, "Corv.NoComma\\DefaultIcon", nullptr, shell32);

    CLink link;
    // The folder name has a dot too, so the extension must be taken from the last dot.
    HICON large = link.GetIcon("C:\\a.b\\file.corvtest", 1);
    HICON small = link.GetIcon("file.corvtest", 0);
    EXPECT_NE(large, nullptr);
    EXPECT_NE(small, nullptr);
    // The caller owns the icons. The checks above do not end the test, so one missing icon does
    // not leak the other.
    if (large)
        DestroyIcon(large);
    if (small)
        DestroyIcon(small);
    EXPECT_EQ(link.GetIcon("no extension", 1), nullptr);
    EXPECT_EQ(link.GetIcon("file.corvnocomma", 1), nullptr);
    EXPECT_EQ(link.GetIcon("file.unregistered", 1), nullptr);
}

TEST(LinkCommand, ArgumentsSplitBackAsTheyWent)
{
    const char* texts[] = {"plain", "with blank", "trail\\", "trail\\\\", "C:\\a b\\", "", "a\\b\\c"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        std::string quoted;
        ASSERT_TRUE(linkcmd::QuoteArgument(t, &quoted));
        // The words on both sides show that quoting does not run over: if "C:\a b\" kept a single
        // backslash before its closing quote, " next" would become part of the argument.
        std::vector<std::string> words = linkcmd::SplitArguments("prog " + quoted + " next");
        ASSERT_EQ(words.size(), 3u);
        EXPECT_EQ(words[1], t);
        EXPECT_EQ(words[2], "next");
    }
    std::string out = "kept";
    EXPECT_FALSE(linkcmd::QuoteArgument("a\"b", &out));
    EXPECT_FALSE(linkcmd::QuoteArgument("a\nb", &out));
    // A refused text leaves the output string as it was.
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(linkcmd::ProgramCommand("", "x"), "");
}

TEST(LinkText, CopiesKeepTheirOwnText)
{
    CLink a("http://a/");
    CLink b(a);
    // Null is stored as empty text, and b must not change with a.
    a.SetLink(nullptr);
    EXPECT_STREQ(a.GetLink(), "");
    EXPECT_STREQ(b.GetLink(), "http://a/");
    CLink c;
    c = b;
    b.SetLink("http://b/");
    EXPECT_STREQ(c.GetLink(), "http://a/");
}
