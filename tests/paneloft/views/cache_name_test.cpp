// Names that reach the cache from the world always name a plain file directly
// inside the cache folder.
#include <gtest/gtest.h>

#include <string>

#include "views/cache/CacheName.h"

TEST(CacheName, FileNamePart)
{
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"page.htm", "page.htm"},
        {"  \"C:\\skins\\world\\page.htm\"  ", "page.htm"},   // blanks, quotes, folders
        {"\"dir/sub/pic.png", "pic.png"},                      // a quote only at the start
        {"pic.png\"", "pic.png"},
        {"a\\b/c", "c"},
        {"\t name with blanks.txt \n", "name with blanks.txt"},
        {"", ""},
        {"folder\\", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CacheFileName(c.name), c.file) << "[" << c.name << "]";
    EXPECT_EQ(CacheFileName(nullptr), "");
}

TEST(CacheName, HostileNamesStayInsideTheFolder)
{
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"..", ""},                               // the folder above
        {".", ""},
        {"..\\..\\windows\\win.ini", "win.ini"},  // traversal keeps only the last part
        {"../../../etc/passwd", "passwd"},
        {"\\\\server\\share\\x.dll", "x.dll"},
        {"C:evil.exe", "C_evil.exe"},             // drive-relative
        {"file.txt:stream", "file.txt_stream"},  // alternate data stream
        {"a:b:c", "a_b_c"},
        {"CON", "_CON"},                          // devices, any case or extension
        {"nul", "_nul"},
        {"NUL.txt", "_NUL.txt"},
        {"aux.tar.gz", "_aux.tar.gz"},
        {"Com1", "_Com1"},
        {"lpt9.png", "_lpt9.png"},
        {"CON .txt", "_CON .txt"},
        {"CON.", "_CON"},                         // trailing dots are dropped by the system
        {"conin$", "_conin$"},
        {"COM10", "COM10"},                       // not a device
        {"CONSOLE.txt", "CONSOLE.txt"},
        {"prn2", "prn2"},
        {"page.htm.", "page.htm"},
        {"page.htm . .", "page.htm"},
        {"what?.htm", "what_.htm"},
        {"a*b|c<d>e\"f", "a_b_c_d_e_f"},
        {"tab\there", "tab_here"},
        {"cachelist.idx", "_cachelist.idx"},      // the cache's own index
        {"CacheList.IDX", "_CacheList.IDX"},
    };
    for (const auto& c : cases) {
        const std::string got = CacheFileName(c.name);
        EXPECT_EQ(got, c.file) << "[" << c.name << "]";
        EXPECT_EQ(CacheFileName(got.c_str()), got) << "not stable: [" << c.name << "]";
        EXPECT_EQ(got.find_first_of("\\/:"), std::string::npos);
    }
}

TEST(CacheName, IndexLinesThatAreNotSafeNamesAreSkipped)
{
    const std::string text =
        "a.htm\r\n"
        "b.png\n"
        "\n"
        "a.htm\n"               // duplicate
        "..\\escape.txt\n"      // not a bare name
        "C:\\Windows\\x.dll\n"
        "x:y\n"
        "NUL\n"
        "cachelist.idx\n"
        "last.wav";             // no final line end
    const auto names = ParseCacheIndex(text.data(), text.size());
    EXPECT_EQ(names, (std::vector<std::string>{"a.htm", "b.png", "last.wav"}));
    EXPECT_TRUE(ParseCacheIndex("", 0).empty());
    const std::string withZero("ok.txt\nbad\0x.txt\n", 18);
    EXPECT_EQ(ParseCacheIndex(withZero.data(), withZero.size()), (std::vector<std::string>{"ok.txt"}));
}
