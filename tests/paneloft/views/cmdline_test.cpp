// Splitting of command lines into words: the table, and the real process's own
// command line through getCommandLine.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "process.h"
#include "views/util/CommandWords.h"
#include "views/util/FileUtil.h"

namespace {

std::vector<std::string> Split(const std::string& line)
{
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    std::vector<char*> words;
    SplitCommandWords(buf.data(), words);
    return std::vector<std::string>(words.begin(), words.end());
}

using Words = std::vector<std::string>;

} // namespace

TEST(CommandWords, SplitTable)
{
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"prog a b", {"prog", "a", "b"}},
        {"prog   a   ", {"prog", "a"}},                       // blank runs, trailing blank
        {"\"C:\\Program Files\\x.exe\"  -trace \"orvane://a b\"",
         {"C:\\Program Files\\x.exe", "-trace", "orvane://a b"}}, // quoted program and address
        {"prog ab\"cd ef\"", {"prog", "ab", "cd", "ef"}},    // a quote ends an unquoted word
        {"prog \"\" x", {"prog", "", "x"}},                   // empty argument
        {"prog \"a b  \" x", {"prog", "a b", "x"}},          // blanks before the closing quote go
        {"prog \"   \"", {"prog", ""}},
        {"prog \"open", {"prog", "open"}},                    // unclosed quote runs to the end
        {"prog \"a\"b", {"prog", "a", "b"}},
        {"prog C:\\dir\\ \"C:\\dir\\\"", {"prog", "C:\\dir\\", "C:\\dir\\"}}, // backslashes are plain
        {"prog a\\\"b", {"prog", "a\\", "b"}},
        {"prog\ta", {"prog\ta"}},                              // only the space separates
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.line), c.words) << "line [" << c.line << "]";
}

TEST(CommandWords, OwnCommandLineOfARealProcess)
{
    const std::string helper = testsupport::BinDir() + "paneloft_views_helper.exe";
    const std::string out = testsupport::BinDir() + "paneloft_views_words.txt";
    DeleteFileA(out.c_str());
    const std::string line = "\"" + helper + "\" words \"" + out +
                             "\"  -trace \"orvane://host:5000/a b\" x\"y \"\"";
    auto r = testsupport::RunProcess(line, 30000);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0u);

    Words got;
    {
        std::ifstream in(out);
        for (std::string w; std::getline(in, w);)
            got.push_back(w);
    }
    const Words want = {helper, "words", out, "-trace", "orvane://host:5000/a b", "x", "y", ""};
    // The helper writes the count first.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], std::to_string(want.size()));
    EXPECT_EQ(Words(got.begin() + 1, got.end()), want);
    DeleteFileA(out.c_str());
}
