/*
 * Checks how the configuration store, the path builders and StringEditor treat awkward, damaged
 * and hostile input. The configuration tests go through one real file: values are set in memory,
 * written out, and read back with ReloadConfig, which replaces what memory held. The path tests
 * first compare the names that the builders return, then create real files under the user folder
 * to show where those names lead. Some returned strings belong to the caller and are freed with
 * std::free, while those of the Get and Find functions are not freed here. The configuration and
 * the picture world outlive a single test, so a test must set up or reset what it depends on.
 */
#include "runtime_support.h"

#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "mirelith/stringeditor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Names the file that the damage test writes and deletes directly; it has to be the one
// ReloadConfig reads, or those checks would prove nothing.
std::string ConfigFile()
{
    return GetUserConfigFile("config.txt");
}

} // namespace

TEST(ConfigTest, AwkwardKeysAndValuesRoundTripThroughTheFile)
{
    // Each case aims at one way a line-based "key = value" file can break: separators inside keys,
    // line feeds in values, outer blanks, quotes, comment and header characters, or an empty
    // value. The set number selects the section, so the cases also spread over several sections.
    struct Case {
        const char* key;
        const char* value;
        int set;
    } cases[] = {
        {"plain", "on", 1},
        {"with = sign", "a=b=c", 1},
        {"key-info", "alice\n****\nc1\nbob\n\n\n", 13},
        {"unicode \xc3\xa9", "\xe2\x82\xac \xf0\x9f\x98\x80", 1},
        {"quote\"d", "\"fully quoted\"", 16},
        {"  spaced  ", "  padded value  ", 1},
        {"#hash", "[bracket]", 1},
        {"empty", "", 1},
        {"tabs\tand\rcr", "back\\slash\\", 13},
        {"ORVANE", "1A2B3C", 16},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(SetUserConfig(c.key, c.value, c.set)) << c.key;
    ASSERT_TRUE(SetCustomConfig("key-style", "p1", 13));   // saves at once
    ASSERT_TRUE(WriteConfig());
    // Same key in another set, and custom beside option keys, stay apart.
    EXPECT_EQ(GetConfig("plain", "dflt", 13), std::string("dflt"));
    // A custom key must not show up among the option keys. With a null default, a null result is
    // the sign that nothing was found.
    EXPECT_EQ(GetConfig("key-style", nullptr, 13), nullptr);

    // Reading the file back discards the values in memory, so the loop below tests what was really
    // written and not what SetUserConfig left behind.
    EXPECT_EQ(ReloadConfig(), 0);   // no damaged lines
    for (const Case& c : cases) {
        const char* v = GetConfig(c.key, nullptr, c.set);
        // An empty stored value must come back as "" and not as null, which would mean that the
        // key was lost.
        ASSERT_NE(v, nullptr) << c.key;
        EXPECT_EQ(std::string(v), c.value) << c.key;
    }
    EXPECT_STREQ(GetCustomConfig("key-style", "", 13), "p1");

    // Removing a key and the default.
    ASSERT_TRUE(SetUserConfig("plain", nullptr, 1));
    EXPECT_STREQ(GetConfig("plain", "off", 1), "off");
    // An empty key, a negative set and a null key are refused with false.
    EXPECT_FALSE(SetUserConfig("", "x", 1));
    EXPECT_FALSE(SetUserConfig("k", "x", -1));
    EXPECT_FALSE(SetUserConfig(nullptr, "x", 1));
}

TEST(ConfigTest, DamagedFileIsReadAsFarAsSound)
{
    // Sound and broken lines are mixed so that each broken one has a sound neighbour. A bad entry
    // costs only itself, while a bad header also costs the entries after it, up to the next good
    // header.
    std::string text =
        "[1]\n"
        "good = yes\n"
        "\"unclosed = 1\n"
        "no equals sign\n"
        "= novalue-key\n"
        "[1\n"                      // broken header: what follows is not trusted
        "lost = 1\n"
        "[custom 13]\n"
        "key-info = \"a\\nb\"\n"
        "trailing = \"x\" junk\n"
        "[99999999]\n"
        "lost2 = 1\n"
        "[16]\r\n"
        "crlf = ok\r\n";
    // The explicit length of 13 is needed because the literal starts with a zero byte; without it
    // the string would be built empty. The count must be changed together with the literal.
    text += std::string("\0\xff\xfe binary \x01\n", 13);
    text += "after = fine";   // no final line feed
    ASSERT_TRUE(testsupport::WriteFileText(ConfigFile(), text));
    int skipped = ReloadConfig();
    // Seven lines are bad in themselves: the unclosed quote, the missing equals sign, the empty
    // key, two headers, the trailing junk and the binary line. The lower bound leaves open whether
    // "lost" and "lost2", which follow bad headers, are counted too.
    EXPECT_GE(skipped, 7);
    EXPECT_STREQ(GetConfig("good", nullptr, 1), "yes");
    EXPECT_STREQ(GetCustomConfig("key-info", nullptr, 13), "a\nb");
    // The carriage return before the line feed must not become part of the header or the value.
    EXPECT_STREQ(GetConfig("crlf", nullptr, 16), "ok");
    EXPECT_STREQ(GetConfig("after", nullptr, 16), "fine");
    // "lost" must not fall into section 1, although that was the last good section before the
    // broken header.
    EXPECT_EQ(GetConfig("lost", nullptr, 1), nullptr);
    EXPECT_EQ(GetConfig("lost2", nullptr, 1), nullptr);
    EXPECT_EQ(GetCustomConfig("trailing", nullptr, 13), nullptr);

    // Writing back keeps what was sound and drops the damage.
    ASSERT_TRUE(WriteConfig());
    // Zero skipped lines here shows that the damage did not survive the rewrite.
    EXPECT_EQ(ReloadConfig(), 0);
    EXPECT_STREQ(GetConfig("good", nullptr, 1), "yes");

    // A missing file is an empty configuration.
    DeleteFileA(ConfigFile().c_str());
    EXPECT_EQ(ReloadConfig(), 0);
    EXPECT_STREQ(GetConfig("good", "none", 1), "none");
}

TEST(PathsTest, FoldersLiveUnderTheUserFolder)
{
    // Copied into a std::string so that the expected paths can be built by appending to it.
    std::string root = GetUserPath();
    EXPECT_EQ(root, rt::UserDir());
    EXPECT_EQ(std::string(GetUserConfigFile("macros.tqf")), root + "\\cfg\\macros.tqf");
    // An empty or null file name yields the folder itself, with its closing backslash.
    EXPECT_EQ(std::string(GetUserConfigFile("")), root + "\\cfg\\");
    EXPECT_EQ(std::string(GetKeyFile("key.txt")), root + "\\cfg\\key.txt");
    EXPECT_EQ(std::string(GetRscFile(nullptr)), root + "\\cache\\");
    EXPECT_EQ(std::string(GetSkinFile("skin.tqf", "Maker.Game")), root + "\\skins\\Maker.Game\\skin.tqf");
    // An empty world name still needs a folder of its own and gets "~default" instead of the bare
    // skins folder.
    EXPECT_EQ(std::string(GetSkinFile("", "")), root + "\\skins\\~default\\");
    // A file name that climbs out of its folder is refused.
    EXPECT_EQ(GetUserConfigFile("..\\evil.txt"), nullptr);
    EXPECT_EQ(GetSkinFile("C:\\windows\\x", "w"), nullptr);
    // Programs: present ones only.
    EXPECT_EQ(GetBinFile("no-such-program.exe"), nullptr);
    EXPECT_NE(GetBinFile("mirelith.dll"), nullptr);
    EXPECT_EQ(GetHelpFile("corvelle-missing.chm"), nullptr);
    std::string sys = GetSystemConfigFile("orvane.tqf");
    // Only the tail is compared, so the test sets no rule for the folder in front of it.
    EXPECT_NE(sys.find("\\cfg\\orvane.tqf"), std::string::npos);
}

TEST(PathsTest, HostileWorldNamesStayOneSafeFolder)
{
    // Covers parent steps, separators, drive and share prefixes, Windows device names with and
    // without extension, forbidden and control characters, outer blanks and dots, and a name of
    // 134 bytes, which has to be shortened to pass the limit of 130.
    const char* hostile[] = {"..",        ".",        "..\\..\\windows", "../../etc/passwd",
                             "C:\\evil",  "\\\\server\\share", "CON",     "con.txt",
                             "LPT1",      "aux",      "COM9.tqf",       "nul ",
                             "a:b*c?d\"e<f>g|h", " lead", "trail.",  "",
                             "\x01\x1f",  "caf\xc3\xa9", "CONIN$",
                             "very long name very long name very long name very long name very long "
                             "name very long name very long name very long name very long name"};
    std::string skins = std::string(GetUserPath()) + "\\skins\\";
    for (const char* w : hostile) {
        char* safe = SafeFolderName(w);
        ASSERT_NE(safe, nullptr);
        std::string s = safe;
        std::free(safe);
        EXPECT_FALSE(s.empty()) << w;
        EXPECT_NE(s, ".") << w;
        EXPECT_NE(s, "..") << w;
        EXPECT_EQ(s.find_first_of("\\/:*?\"<>|"), std::string::npos) << w << " -> " << s;
        EXPECT_LE(s.size(), 130u);
        EXPECT_NE(s.front(), '.');
        // Windows strips trailing dots and blanks from a name, so a folder ending in one would be
        // created under a different name than the one asked for.
        EXPECT_NE(s.back(), '.');
        EXPECT_NE(s.back(), ' ');
        std::string lower;
        // Windows reserves a device name even with an extension, so only the part before the first
        // dot is compared: "con.txt" would fail as "con". Without a dot, find gives npos and
        // substr takes the whole name.
        for (char c : s.substr(0, s.find('.')))
            lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
        for (const char* dev : {"con", "prn", "aux", "nul", "lpt1", "com9", "conin$"})
            EXPECT_NE(lower, dev) << w;
        // The real folder is made where it belongs.
        if (*w) {
            const char* path = GetSkinFile("probe.txt", w);
            ASSERT_NE(path, nullptr);
            // A prefix comparison: the path must begin with the skins folder, whatever the world
            // name held.
            EXPECT_EQ(std::string(path).compare(0, skins.size(), skins), 0) << path;
            ASSERT_TRUE(CreatePathTo(path)) << path;
            ASSERT_TRUE(testsupport::WriteFileText(path, "x")) << path;
            // Reading the byte back proves that an ordinary file was made; a device name would not
            // have kept it.
            EXPECT_EQ(testsupport::ReadFileText(path), "x");
        }
    }
    // Different names give different folders.
    char* a = SafeFolderName("a/b");
    char* b = SafeFolderName("a_b");
    char* c = SafeFolderName("a%2Fb");
    EXPECT_STRNE(a, b);
    EXPECT_STRNE(a, c);
    std::free(a);
    std::free(b);
    std::free(c);
}

// Picture and icon names from a skin or world: plain relative names found in
// the world's skin folder, then the cache; nothing else is opened.
TEST(PathsTest, PictureNamesResolveOnlyInsideTheWorldsFolders)
{
    // Both slash directions and non-ASCII letters are allowed. Refused are empty, "." and ".."
    // parts, absolute and drive paths, anything with a colon, device names in any part, outer
    // blanks, trailing dots, wildcards and control characters.
    struct Case {
        const char* name;
        bool plain;
    } names[] = {
        {"tile.png", true},      {"art/tile.png", true},   {"art\\sub\\tile.png", true},
        {"caf\xc3\xa9.png", true}, {"a b.png", true},       {"", false},
        {"..\\tile.png", false}, {"art/../../x.png", false}, {"./tile.png", false},
        {"C:\\tile.png", false}, {"c:tile.png", false},     {"\\\\host\\share\\x.png", false},
        {"\\\\.\\pipe\\x", false}, {"/etc/passwd", false},    {"\\tile.png", false},
        {"file:tile.png", false}, {"http://host/x.png", false}, {"tile.png:stream", false},
        {"CON", false},           {"art/nul.png", false},     {"com1", false},
        {"tile.png.", false},     {"tile.png ", false},       {" tile.png", false},
        {"art//tile.png", false}, {"art/", false},            {"a\ttab.png", false},
        {"a*.png", false},        {"a?.png", false},          {"a|b", false},
        {"a\"b", false},          {"a<b>", false},            {"\x7f.png", false},
    };
    for (const Case& c : names)
        EXPECT_EQ(PlainResourceName(c.name), c.plain) << c.name;
    EXPECT_FALSE(PlainResourceName(nullptr));
    // The limit is inclusive: a name of exactly kMaxResourceName characters passes and one more
    // fails.
    EXPECT_TRUE(PlainResourceName(std::string(kMaxResourceName, 'a').c_str()));
    EXPECT_FALSE(PlainResourceName(std::string(kMaxResourceName + 1, 'a').c_str()));

    const char* world = "Picture World";
    // The four files cover the search order: one only in the cache, one in both places, and one in
    // a subfolder of the world alone.
    std::string cacheOnly = GetRscFile("only-cache.png");
    std::string both = GetRscFile("both.png");
    std::string mine = GetSkinFile("both.png", world);
    std::string sub = GetSkinFile("art\\tile.png", world);
    for (const std::string& p : {cacheOnly, both, mine, sub}) {
        ASSERT_TRUE(CreatePathTo(p.c_str())) << p;
        // Each file holds its own path as content, so no two of them are alike.
        ASSERT_TRUE(testsupport::WriteFileText(p, p)) << p;
    }
    // A folder with a picture's name, to show further down that only files are found.
    CreateDirectoryA(GetRscFile("folder.png"), nullptr);
    // This file really exists, so the refusals below come from the name check and not from a
    // missing file.
    std::string outside = std::string(GetUserPath()) + "\\outside.png";
    ASSERT_TRUE(testsupport::WriteFileText(outside, "x"));

    SetPictureWorld(nullptr);
    // Without a world only the cache is searched, so the world's subfolder picture stays out of
    // reach.
    EXPECT_STREQ(FindPictureFile("both.png"), both.c_str());
    EXPECT_EQ(FindPictureFile("art/tile.png"), nullptr);
    SetPictureWorld(world);
    EXPECT_STREQ(FindPictureFile("both.png"), mine.c_str()) << "the world's own file comes first";
    EXPECT_STREQ(FindPictureFile("only-cache.png"), cacheOnly.c_str());
    EXPECT_STREQ(FindPictureFile("art/tile.png"), GetSkinFile("art/tile.png", world));
    EXPECT_EQ(FindPictureFile("missing.png"), nullptr);
    EXPECT_EQ(FindPictureFile("folder.png"), nullptr);
    EXPECT_EQ(FindPictureFile(outside.c_str()), nullptr) << "an absolute path to a real file";
    // Two steps up from the world's folder, or one step up from the cache, would land on the
    // existing outside.png.
    EXPECT_EQ(FindPictureFile("..\\..\\outside.png"), nullptr);
    EXPECT_EQ(FindPictureFile("..\\outside.png"), nullptr);
    FILE* f = OpenPictureFile("art\\tile.png");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    // The picture world is kept outside this test, so it is reset for whatever runs next.
    SetPictureWorld(nullptr);
}

TEST(PathsTest, PathHelpers)
{
    EXPECT_STREQ(GetFileName("C:\\dir\\sub/file.txt"), "file.txt");
    EXPECT_STREQ(GetFileName("plain"), "plain");
    EXPECT_EQ(GetFileName(nullptr), nullptr);

    struct Ext {
        const char* name;
        const char* list;
        // The list is split at "|" and compared without regard to case. Only the last extension
        // counts, so "a.exe.txt" does not match ".exe", and a bare "exe" has no extension at all.
        bool match;
    } exts[] = {{"a.EXE", ".bat|.exe", true},  {"a.bat", ".bat|.exe", true},
                {"a.exe.txt", ".bat|.exe", false}, {"exe", ".bat|.exe", false},
                {"x.htm", ".htm|.html", true},  {"x", "", false}};
    for (const Ext& e : exts)
        EXPECT_EQ(ExtCmp(e.name, e.list), e.match) << e.name;

    // ExtCat appends its third argument only if the name has none of the listed extensions: "log"
    // becomes "log.htm", while "log.HTML" keeps its own ending and spelling. The result is the
    // caller's to free.
    char* p = ExtCat("log", ".htm|.html", ".htm");
    EXPECT_STREQ(p, "log.htm");
    std::free(p);
    p = ExtCat("log.HTML", ".htm|.html", ".htm");
    EXPECT_STREQ(p, "log.HTML");
    std::free(p);

    struct Part {
        const char* path;
        // A root keeps its backslash, since "C:" alone would mean the current folder of that drive
        // and not its root.
        const char* folder;
    } parts[] = {{"C:\\logs\\a.htm", "C:\\logs"}, {"C:\\a.htm", "C:\\"}, {"a.htm", ""},
                 {"\\a", "\\"}, {"d/e/f", "d/e"}};
    for (const Part& pt : parts) {
        char* f = GetPathPart(pt.path);
        EXPECT_STREQ(f, pt.folder) << pt.path;
        std::free(f);
    }

    std::string deep = rt::UserDir() + "\\one\\two\\three\\file.bin";
    // CreatePathTo makes the missing folders one, two and three but not the file, which the next
    // line writes.
    EXPECT_TRUE(CreatePathTo(deep.c_str()));
    ASSERT_TRUE(testsupport::WriteFileText(deep, "abc"));
    EXPECT_GT(FileModTime(deep.c_str()), 0);
    EXPECT_EQ(FileModTime((deep + ".missing").c_str()), 0);
    // A file in the way of a folder fails.
    EXPECT_FALSE(CreatePathTo((deep + "\\x\\y").c_str()));
}

TEST(StringEditorTest, EncodeDecodeTable)
{
    struct Case {
        const char* in;
        const char* encoded;
    } cases[] = {
        {"abc", "abc"},
        {"a b", "a%20b"},
        {"key=val&x;y", "key%3Dval%26x%3By"},
        {"caf\xc3\xa9", "caf%C3%A9"},
        {"-_.~", "-_.~"},
        {"100%", "100%25"},
        {"", ""},
    };
    // Runs each pair in both directions, so an encoder and a decoder that shared the same mistake
    // would still be caught by the written-out text.
    for (const Case& c : cases) {
        StringEditor e;
        e.AddUrlEncoded(c.in);
        EXPECT_STREQ(e.TerminateStr(), c.encoded) << c.in;
        StringEditor d;
        d.AddUrlDecoded(c.encoded);
        EXPECT_STREQ(d.TerminateStr(), c.in) << c.encoded;
    }
    struct Dec {
        const char* in;
        // The decoder also takes "+" for a blank, though the encoder writes "%20". Broken or
        // cut-off escapes stay as they are. "%00x" compares equal to "" because a C string ends at
        // the zero byte.
        const char* out;
    } decs[] = {{"a+b", "a b"}, {"%41%4a%4A", "AJJ"}, {"bad%zz", "bad%zz"},
                {"end%4", "end%4"}, {"%", "%"}, {"%00x", ""}};
    for (const Dec& d : decs) {
        StringEditor e;
        e.AddUrlDecoded(d.in);
        EXPECT_STREQ(e.TerminateStr(), d.out) << d.in;
    }

    StringEditor esc;
    // The second argument lists the characters to escape and the third is what goes before each of
    // them. The backslash is in the list too, so a lone one comes out doubled.
    esc.AddEscaped("it's \"x\" \\", "\\\"'", "\\");
    EXPECT_STREQ(esc.TerminateStr(), "it\\'s \\\"x\\\" \\\\");

    StringEditor key;
    // Letters are lowered and anything but letters and digits is dropped, which is why names
    // differing only in case, blanks or hyphens count as the same.
    key.Add_cKey("Big Bad-Wolf_42!");
    EXPECT_STREQ(key.TerminateStr(), "bigbadwolf42");
    EXPECT_TRUE(KeyNamesSame("Big Bad Wolf", "bigbad-wolf"));
    EXPECT_FALSE(KeyNamesSame("wolf1", "wolf2"));

    StringEditor grow;
    for (int k = 0; k < 1000; ++k)
        grow.AddInt(k % 10);
    EXPECT_EQ(grow.Length(), 1000u);
    // The source lies in the buffer being extended. If Add moved the buffer to grow it and then
    // read through the old pointer, the ten digits would come from freed memory.
    grow.Add(grow.TerminateStr(), 10);   // from its own buffer
    EXPECT_EQ(std::string(grow.TerminateStr()).substr(1000), "0123456789");
    // Detach hands the buffer to the caller, here 1000 + 10 characters, and leaves the editor
    // empty but usable.
    char* taken = grow.Detach();
    EXPECT_EQ(std::strlen(taken), 1010u);
    std::free(taken);
    EXPECT_STREQ(grow.TerminateStr(), "");
}
