// The file cache on real files: keys, look-ups, names and the shut-down sweep
// with file times set explicitly.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "process.h"
#include "views/cache/CacheList.h"
#include "views/util/FileUtil.h"

namespace {

constexpr __time64_t kDay = 86400;

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

FILETIME FileTimeAgo(__time64_t seconds)
{
    ULARGE_INTEGER u;
    u.QuadPart = static_cast<ULONGLONG>(_time64(nullptr) - seconds + 11644473600LL) * 10000000ULL;
    return FILETIME{u.LowPart, u.HighPart};
}

// Sets the last-access and last-write times to the given ages in seconds.
void SetAges(const std::string& path, __time64_t accessAgo, __time64_t writeAgo)
{
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    const FILETIME access = FileTimeAgo(accessAgo), write = FileTimeAgo(writeAgo);
    ASSERT_TRUE(SetFileTime(h, nullptr, &access, &write));
    CloseHandle(h);
}

__time64_t AccessAge(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d))
        return -1;
    ULARGE_INTEGER u;
    u.LowPart = d.ftLastAccessTime.dwLowDateTime;
    u.HighPart = d.ftLastAccessTime.dwHighDateTime;
    return _time64(nullptr) - (static_cast<__time64_t>(u.QuadPart / 10000000ULL) - 11644473600LL);
}

class CacheListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testsupport::BinDir() + "paneloft_views_cache_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        removeFile(dir_.c_str());
        ASSERT_FALSE(Exists(dir_));
    }
    void TearDown() override { removeFile(dir_.c_str()); }
    std::string In(const std::string& name) const { return dir_ + "\\" + name; }

    std::string dir_;
};

} // namespace

TEST(CacheKeys, TextDataAndStream)
{
    EXPECT_EQ(CacheList::GetCRC(""), 0xFFFFFFFFul);
    EXPECT_EQ(CacheList::GetCRC(static_cast<const char*>(nullptr)), 0xFFFFFFFFul);
    EXPECT_EQ(CacheList::GetCRC("abc"), 0xA4B041B4ul);
    EXPECT_EQ(CacheList::GetCRC(reinterpret_cast<const unsigned char*>("abcdef"), 3), 0xA4B041B4ul);

    std::string data(2500, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + 3);
    const auto bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::string path = testsupport::BinDir() + "paneloft_views_stream.bin";
    WriteText(path, data);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(CacheList::GetCRC(f, -1), CacheList::GetCRC(bytes, 2500));
    EXPECT_EQ(ftell(f), 0);
    EXPECT_EQ(CacheList::GetCRC(f, 1000), CacheList::GetCRC(bytes, 1000));
    EXPECT_EQ(ftell(f), 0);
    fseek(f, 100, SEEK_SET);
    EXPECT_EQ(CacheList::GetCRC(f, 5000), CacheList::GetCRC(bytes + 100, 2400)); // fewer at the end
    EXPECT_EQ(ftell(f), 100);
    fclose(f);
    DeleteFileA(path.c_str());
}

TEST_F(CacheListTest, FolderNamesAndPaths)
{
    CacheList cache;
    const std::string dflt = cache.GetDir().GetString();
    ASSERT_FALSE(dflt.empty());
    EXPECT_EQ(dflt.back(), '\\');

    cache.SetDir((dir_ + "\\").c_str()); // created, one backslash kept
    EXPECT_TRUE(Exists(dir_));
    EXPECT_STREQ(cache.GetDir(), (dir_ + "\\").c_str());
    cache.SetDir(""); // ignored
    EXPECT_STREQ(cache.GetDir(), (dir_ + "\\").c_str());

    EXPECT_STREQ(cache.GetFname(" \"C:\\world\\skin\\pic.png\" "), "pic.png");
    EXPECT_STREQ(cache.GetFname("\"pic.png"), "pic.png");
    EXPECT_STREQ(cache.GetPath("a/b.htm"), In("b.htm").c_str());
    EXPECT_STREQ(cache.AddBufPath("abc", ".htm", 0, 1), In("a4b041b4.htm").c_str());
}

TEST_F(CacheListTest, HostileNamesStayInTheFolder)
{
    CacheList cache;
    cache.SetDir(dir_.c_str());
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"..\\..\\evil.dll", "evil.dll"}, {"../x.txt", "x.txt"}, {"CON", "_CON"},
        {"nul.wav", "_nul.wav"},         {"a.txt:hidden", "a.txt_hidden"}, {"C:win.ini", "C_win.ini"},
        {"page.htm. ", "page.htm"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(cache.GetPath(c.name), In(c.file).c_str()) << c.name;
        EXPECT_STREQ(cache.AddFilePath(c.name, nullptr, 0x1234, 0), In(c.file).c_str()) << c.name;
    }
    // A hostile extension cannot lead out either.
    EXPECT_STREQ(cache.AddFilePath("x", "\\..\\..\\y", 0x99, 0), In("y").c_str());
    EXPECT_STREQ(cache.AddBufPath("t", ":ads", 0x98, 0), In("98_ads").c_str());
}

TEST_F(CacheListTest, AddAndFind)
{
    CacheList cache;
    cache.SetDir(dir_.c_str());

    // Unknown keys and names.
    EXPECT_STREQ(cache.FindPath(0x1234), "");
    EXPECT_EQ(cache.GetCachedCRC("none"), 0xFFFFFFFFul);
    EXPECT_EQ(cache.GetCachedCRC(nullptr), 0xFFFFFFFFul);

    // A named file: found by its CRC and its name once written.
    const CString pic = cache.AddFilePath("world/pic.png", nullptr, 0x1111, 0);
    EXPECT_STREQ(pic, In("pic.png").c_str());
    EXPECT_STREQ(cache.FindPath(0x1111), ""); // not written yet
    WriteText(pic.GetString(), "png");
    cache.AddFilePath("world/pic.png", nullptr, 0x1111, 0);
    WriteText(pic.GetString(), "png");
    EXPECT_STREQ(cache.FindPath(0x1111), pic);
    EXPECT_EQ(cache.GetCachedCRC("world/pic.png"), 0x1111ul);
    EXPECT_EQ(cache.GetCachedCRC("pic.png"), 0xFFFFFFFFul); // the key is the source text
    cache.SetCachedCRC("world/pic.png", 0x2222);
    EXPECT_EQ(cache.GetCachedCRC("world/pic.png"), 0x2222ul);

    // A file deleted from outside: the look-up answers nothing and drops the
    // entry, so the file's return does not revive it.
    DeleteFileA(pic);
    EXPECT_STREQ(cache.FindPath(0x1111), "");
    EXPECT_EQ(cache.GetCachedCRC("world/pic.png"), 0xFFFFFFFFul);
    WriteText(pic.GetString(), "png");
    EXPECT_STREQ(cache.FindPath(0x1111), "");
    EXPECT_EQ(cache.GetCachedCRC("world/pic.png"), 0xFFFFFFFFul);
    cache.SetCachedCRC("world/pic.png", 0x3333); // no entry: nothing
    EXPECT_EQ(cache.GetCachedCRC("world/pic.png"), 0xFFFFFFFFul);

    // A new content under a path another CRC entry holds replaces it, file and all.
    const CString a = cache.AddFilePath("a.txt", nullptr, 0xAAAA, 0);
    WriteText(a.GetString(), "old");
    EXPECT_STREQ(cache.FindPath(0xAAAA), a);
    EXPECT_STREQ(cache.AddFilePath("dir\\a.txt", nullptr, 0xBBBB, 0), a);
    EXPECT_FALSE(Exists(a.GetString()));
    WriteText(a.GetString(), "new");
    EXPECT_STREQ(cache.FindPath(0xAAAA), "");
    EXPECT_STREQ(cache.FindPath(0xBBBB), a);

    // CRC 0: the CRC of the source file; without a source, the name is the CRC.
    const std::string src = In("source.bin");
    WriteText(src, "abc");
    EXPECT_STREQ(cache.AddFilePath(src.c_str(), ".x", 0, 0), In("source.bin.x").c_str());
    WriteText(In("source.bin.x"), "abc");
    EXPECT_STREQ(cache.FindPath(0xA4B041B4), In("source.bin.x").c_str());
    EXPECT_STREQ(cache.AddFilePath(nullptr, ".wav", 0xC0FFEE, 0), In("c0ffee.wav").c_str());
    EXPECT_STREQ(cache.AddFilePath(In("missing").c_str(), nullptr, 0, 0), In("missing").c_str());
    EXPECT_STREQ(cache.AddBufPath(nullptr, nullptr, 0, 0), In("ffffffff").c_str());

    // A text entered under its CRC is found under its hex name.
    const CString page = cache.AddBufPath("<html>", ".htm", 0, 0);
    WriteText(page.GetString(), "<html>");
    const unsigned long key = CacheList::GetCRC("<html>");
    EXPECT_STREQ(cache.FindPath(key), page);
    char hex[16];
    snprintf(hex, sizeof hex, "%lx", key);
    EXPECT_EQ(cache.GetCachedCRC(hex), key);
}

// A world that sends page after page fills no disk: the index's files stay
// within the count and size, those written longest ago going first.
TEST_F(CacheListTest, FilesStayWithinTheLimitsOldestFirst)
{
    CacheList cache;
    cache.SetDir(dir_.c_str());
    cache.SetLimits(3, 1000);
    std::vector<std::string> pages;
    for (int i = 0; i < 3; ++i) {
        const std::string p = cache.AddFilePath(("page" + std::to_string(i)).c_str(), ".htm", 0x100 + i, 0).GetString();
        WriteText(p, std::string(100, 'x'));
        SetAges(p, 0, (10 - i) * 60);   // page0 written longest ago
        pages.push_back(p);
    }
    // A file of the folder the cache never named is not counted or touched.
    WriteText(In("player.txt"), std::string(5000, 'p'));

    const std::string fourth = cache.AddFilePath("page3", ".htm", 0x103, 0).GetString();
    WriteText(fourth, std::string(100, 'x'));
    EXPECT_FALSE(Exists(pages[0]));
    EXPECT_TRUE(Exists(pages[1]) && Exists(pages[2]));
    EXPECT_STREQ(cache.FindPath(0x100), "");
    EXPECT_STREQ(cache.FindPath(0x103), fourth.c_str());

    // Bytes: a large page pushes out the older ones, never itself.
    SetAges(fourth, 0, 5);
    const std::string big = cache.AddBufPath("big", ".htm", 0x200, 0).GetString();
    WriteText(big, std::string(900, 'b'));
    const std::string next = cache.AddBufPath("next", ".htm", 0x201, 0).GetString();
    WriteText(next, "n");
    EXPECT_TRUE(Exists(big)) << "the newer large page stays";
    EXPECT_TRUE(Exists(next));
    EXPECT_FALSE(Exists(pages[1]) || Exists(pages[2]));
    EXPECT_TRUE(Exists(fourth)) << "only as many go as make the rest fit";
    EXPECT_TRUE(Exists(In("player.txt")));

    // Hundreds of pages leave the limit's worth.
    cache.SetLimits(20, 1u << 20);
    for (int i = 0; i < 300; ++i)
        WriteText(cache.AddBufPath(("flood" + std::to_string(i)).c_str(), ".htm", 0x1000 + i, 0).GetString(),
                  std::string(100, 'f'));
    CStringArray names;
    EXPECT_LE(FileList(dir_.c_str(), names), 20 + 2);   // with the index and the player's file
}

TEST_F(CacheListTest, SweepAtShutDown)
{
    const __time64_t week = 7 * kDay;
    {
        // An earlier run left these; the index lists the cache's own files.
        CacheList earlier;
        earlier.SetDir(dir_.c_str());
        for (const char* n : {"old.png", "young.png", "used.png", "kept.htm"})
            WriteText(earlier.AddFilePath(n, nullptr, 0, 0).GetString(), n);
    }
    WriteText(In("foreign.txt"), "not the cache's"); // never named by the cache
    SetAges(In("old.png"), week + 120, week + 120);
    SetAges(In("young.png"), week - 120, week - 120);
    SetAges(In("foreign.txt"), 30 * kDay, 30 * kDay);
    // Written long ago, accessed recently: the last access decides.
    SetAges(In("kept.htm"), kDay, 30 * kDay);
    // In use in this run, but not accessed for long: the use protects it and
    // refreshes its last access.
    SetAges(In("used.png"), 30 * kDay, 30 * kDay);

    std::string tempPage;
    {
        CacheList cache;
        cache.SetDir(dir_.c_str());
        const CString used = cache.AddFilePath("used.png", nullptr, 0x5151, 0);
        EXPECT_STREQ(used, In("used.png").c_str());
        const CString temp = cache.AddBufPath("page", ".htm", 0, 1);
        WriteText(temp.GetString(), "page");
        SetAges(temp.GetString(), 0, 0); // brand new, and still deleted
        tempPage = temp.GetString();
        const CString tempFile = cache.AddFilePath("t.wav", nullptr, 0x7777, 1);
        WriteText(tempFile.GetString(), "wav");
        EXPECT_TRUE(Exists(temp.GetString()));
    }

    EXPECT_FALSE(Exists(In("old.png")));
    EXPECT_TRUE(Exists(In("young.png")));
    EXPECT_TRUE(Exists(In("kept.htm")));
    EXPECT_TRUE(Exists(In("foreign.txt")));
    EXPECT_TRUE(Exists(In("used.png")));
    EXPECT_LT(AccessAge(In("used.png")), 3600);
    EXPECT_FALSE(Exists(tempPage));
    EXPECT_FALSE(Exists(In("t.wav")));

    // The next run's sweep still knows the survivors.
    SetAges(In("young.png"), week + 120, week + 120);
    { CacheList next; next.SetDir(dir_.c_str()); }
    EXPECT_FALSE(Exists(In("young.png")));
    EXPECT_TRUE(Exists(In("foreign.txt")));
}

TEST_F(CacheListTest, UnsetFolderIsNeverSwept)
{
    // A cache whose folder was never set keeps the system's temporary folder
    // and must not sweep it.
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string old = std::string(temp) + "paneloft_views_old_temp_file.txt";
    WriteText(old, "someone else's");
    SetAges(old, 30 * kDay, 30 * kDay);
    std::string tempEntry;
    {
        CacheList cache;
        EXPECT_STREQ(cache.GetDir(), temp);
        // A name the world chose that happens to match: still not swept.
        cache.AddFilePath("paneloft_views_old_temp_file.txt", nullptr, 0x42, 0);
        tempEntry = cache.AddBufPath("x", ".htm", 0, 1).GetString();
        WriteText(tempEntry, "x");
    }
    EXPECT_TRUE(Exists(old));
    EXPECT_FALSE(Exists(tempEntry)); // its own temporary entries still go
    DeleteFileA(old.c_str());
}

TEST_F(CacheListTest, SweepSurvivesFilesItCannotTouch)
{
    {
        CacheList cache;
        cache.SetDir(dir_.c_str());
        WriteText(cache.AddFilePath("ro.png", nullptr, 0x10, 0).GetString(), "r");
        WriteText(cache.AddFilePath("locked.png", nullptr, 0x11, 0).GetString(), "l");
        WriteText(cache.AddFilePath("oldlocked.png", nullptr, 0, 0).GetString(), "o");
        SetAges(In("ro.png"), 30 * kDay, 30 * kDay);
        SetFileAttributesA(In("ro.png").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    SetAges(In("oldlocked.png"), 30 * kDay, 30 * kDay);
    // The read-only entry could not take a new time; the sweep leaves it and
    // goes on to the rest.
    EXPECT_TRUE(Exists(In("ro.png")));
    SetFileAttributesA(In("ro.png").c_str(), FILE_ATTRIBUTE_NORMAL);

    HANDLE lock = CreateFileA(In("locked.png").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    {
        CacheList cache;
        cache.SetDir(dir_.c_str());
        cache.AddFilePath("locked.png", nullptr, 0x11, 0);
    }
    CloseHandle(lock);
    EXPECT_TRUE(Exists(In("locked.png")));
    EXPECT_FALSE(Exists(In("oldlocked.png")));
}

TEST_F(CacheListTest, HostileIndexLinesAreIgnored)
{
    const std::string victim = dir_ + "_victim.txt";
    {
        CacheList cache;
        cache.SetDir(dir_.c_str());
    }
    WriteText(victim, "outside the folder");
    SetAges(victim, 30 * kDay, 30 * kDay);
    CreateDirectoryA(In("sub").c_str(), nullptr);
    WriteText(In("sub\\inner.txt"), "inner");
    SetAges(In("sub\\inner.txt"), 30 * kDay, 30 * kDay);
    const std::string base = dir_.substr(dir_.find_last_of('\\') + 1);
    WriteText(In("cachelist.idx"), "..\\" + base + "_victim.txt\n" + victim + "\nsub\\inner.txt\nsub\n");
    { CacheList cache; cache.SetDir(dir_.c_str()); }
    EXPECT_TRUE(Exists(victim));
    EXPECT_TRUE(Exists(In("sub\\inner.txt")));
    EXPECT_TRUE(Exists(In("sub")));
    DeleteFileA(victim.c_str());
}

TEST_F(CacheListTest, CopiesRecordedThroughSetCachedCrcAreSweptLater)
{
    {
        CacheList cache;
        cache.SetDir(dir_.c_str());
        // The content is cached under one name and copied to another, as the
        // client does for a resource it already holds.
        const CString cached = cache.AddFilePath("first.png", nullptr, 0x77, 0);
        WriteText(cached.GetString(), "png");
        const CString target = cache.GetPath("second.png");
        ASSERT_EQ(copyFile(cached, target), 1);
        cache.SetCachedCRC("second.png", 0x77);
        cache.SetCachedCRC("never-written.png", 0x78); // no file: nothing
    }
    SetAges(In("first.png"), 8 * kDay, 8 * kDay);
    SetAges(In("second.png"), 8 * kDay, 8 * kDay);
    { CacheList next; next.SetDir(dir_.c_str()); }
    EXPECT_FALSE(Exists(In("first.png")));
    EXPECT_FALSE(Exists(In("second.png")));
}
