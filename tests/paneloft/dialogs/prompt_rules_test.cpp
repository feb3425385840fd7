// The prompt dialogs' text rules as tables: list abbreviations, number
// texts, the file dialog's filter list, its chosen paths, extension types
// and illegal names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/prompt/PromptRules.h"

TEST(PromptRules, MatchAbbreviation)
{
    struct Row {
        const char* entry;
        const char* typed;
        int match;
    } rows[] = {
        {"red apple", "red apple", 1},
        {"Red Apple", "red APPLE", 1},       // without case
        {"red apple", "red-apple", 1},       // "-" for a space
        {"red-apple", "red apple", 1},       // a space for "-"
        {"red apple", "red pear", 0},
        {"red apple", "red", 0},             // a space or "-" must follow the word
        {"red apple", "re", 0},             // runs out inside a word
        {"red apple", "red apples", 0},
        {"sword.2", "sword", 1},             // the numeric suffix is left out
        {"sword.2 of fire", "sword", 1},
        {"sword.2", "sword.2", 0},           // written out it does not match
        {"v.i.p", "v.i.p", 1},               // a dot that is no number suffix
        {"v.i.p", "v-i", 0},
        {"one\ttwo", "one", 1},              // typed ends before a tab
        {"one\ttwo", "one\ttwo", 1},
        {"one\ttwo", "one\tthree", 0},
        {"one\ttwo", "one two", 0},
        {"a\\.b", "a.b", 1},                 // "\" takes the next character literally
        {"a\\.b", "a", 1},
        {"end\\", "end", 1},
        {"end\\", "end!", 0},
        {"fl\xFF\x01" "ask", "flask", 0},    // a code in the entry is compared as it stands
        {"flask", "fl\xFF\x01" "ask", 1},    // a code in the default is skipped
        {"flask", "fl\xFF", 0},              // a code byte cut off: never read past the end
        {"", "", 1},
        {"", "x", 0},
        {"x", "", 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MatchAbbreviation(r.entry, r.typed), r.match) << "'" << r.entry << "' by '" << r.typed << "'";
    EXPECT_EQ(MatchAbbreviation(nullptr, "a"), 0);
    EXPECT_EQ(MatchAbbreviation("a", nullptr), 0);
}

TEST(PromptRules, NumberTexts)
{
    const char* yes[] = {nullptr, "", "-", ".", "0", "42", "-7", "3.5", "-0.25", ".5", "5."};
    for (const char* t : yes)
        EXPECT_TRUE(IsNumberText(t)) << (t ? t : "(null)");
    const char* no[] = {"1.2.3", "4-", "--1", "1e5", "12a", " 1", "+1", "1,5"};
    for (const char* t : no)
        EXPECT_FALSE(IsNumberText(t)) << t;
}

TEST(PromptRules, FilterList)
{
    struct Row {
        const char* exts;
        const char* descs;
        std::vector<std::string> extensions;
        const char* filter;
    } rows[] = {
        {nullptr, nullptr, {}, "All Files (*.*)|*.*||"},
        {".png;.bmp", "Images", {".png;.bmp"}, "Images (*.png;*.bmp)|*.png;*.bmp|All Files (*.*)|*.*||"},
        // Two extension items with one description: the first alone.
        {".txt|.htm", "Text", {".txt"}, "Text (*.txt)|*.txt|All Files (*.*)|*.*||"},
        {"|.wav", "None|Sounds", {".wav"}, "Sounds (*.wav)|*.wav|All Files (*.*)|*.*||"},
        {".a|.b", "A|B", {".a", ".b"}, "A (*.a)|*.a|B (*.b)|*.b|All Files (*.*)|*.*||"},
    };
    for (const Row& r : rows) {
        FileFilterList f = BuildFileFilter(r.exts, r.descs);
        EXPECT_EQ(f.extensions, r.extensions) << (r.exts ? r.exts : "(null)");
        EXPECT_EQ(f.filter, r.filter) << (r.exts ? r.exts : "(null)");
    }
}

TEST(PromptRules, ExtensionTypesAndNames)
{
    std::vector<std::string> exts = {".png;.bmp", ".wav", ".txt"};
    EXPECT_EQ(FindExtensionType(exts, "C:\\a\\map.BMP"), 0);
    EXPECT_EQ(FindExtensionType(exts, "tune.wav"), 1);
    EXPECT_EQ(FindExtensionType(exts, "notes.txt"), 2);
    EXPECT_EQ(FindExtensionType(exts, "archive.zip"), -1);
    EXPECT_EQ(FindExtensionType(exts, "C:\\dir.png\\name"), -1);
    EXPECT_EQ(PathExtension("C:\\dir.x\\name"), "");
    EXPECT_EQ(PathExtension("a.tar.gz"), ".gz");

    EXPECT_EQ(IllegalFileNameChar("fine name.txt", true, false), 0);
    EXPECT_EQ(IllegalFileNameChar("a?b", false, false), '?');
    EXPECT_EQ(IllegalFileNameChar("a[1]", false, false), 0);
    EXPECT_EQ(IllegalFileNameChar("a[1]", true, false), '[');
    EXPECT_EQ(IllegalFileNameChar("\"a\" \"b\"", false, true), 0);
    EXPECT_EQ(IllegalFileNameChar("\"a\"", false, false), '"');
}

TEST(PromptRules, ChosenPaths)
{
    bool multi = true;
    std::vector<std::string> one = SplitChosenPaths("C:\\maps\\town.png", &multi);
    EXPECT_FALSE(multi);
    EXPECT_EQ(one, std::vector<std::string>{"C:\\maps\\town.png"});

    multi = true;
    std::vector<std::string> many = SplitChosenPaths("C:\\maps \"town.png\" \" cave.png \" \"\"", &multi);
    EXPECT_TRUE(multi);
    EXPECT_EQ(many, (std::vector<std::string>{"C:\\maps\\town.png", "C:\\maps\\cave.png"}));
    // An unterminated name still counts.
    EXPECT_EQ(SplitChosenPaths("C:\\ \"a.txt", &multi), std::vector<std::string>{"C:\\a.txt"});
}
