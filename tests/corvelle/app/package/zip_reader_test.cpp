// ZipReader on archives made by Python's zipfile and Info-ZIP's zip
// (make_archives.py, run before this program), read from memory, by name and
// from handles, extracted into real folders.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/package/ZipArchive.h"
#include "app/package/ZipReader.h"
#include "background.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Root folder of the archive set, with a trailing backslash so callers can append a name. getenv
// returns null for an unset variable, and the root is then under the current folder. Many tests
// call this after InFolder has changed that folder, so they need the variable to hold an absolute
// path.
std::string Archives()
{
    const char* b = std::getenv("CORV_BINARY_DIR");
    return std::string(b ? b : ".") + "\\zip-archives\\";
}

// Gives the original contents to compare an extracted entry with. Entry names use "/", so
// "outer/inner/deep.txt" is read from src\outer\inner\deep.txt under the archive folder.
std::string Source(const std::string& name)
{
    std::string s = name;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return ReadFileText(Archives() + "src\\" + s);
}

// Makes dir current while it lives, then goes back.
struct InFolder {
    char previous[MAX_PATH];
    // The old folder has to be saved before the change, since the destructor has no other record
    // of it. The current folder belongs to the whole process, and extraction by relative entry
    // name lands in it.
    explicit InFolder(const std::string& dir)
    {
        GetCurrentDirectoryA(sizeof previous, previous);
        SetCurrentDirectoryA(dir.c_str());
    }
    ~InFolder() { SetCurrentDirectoryA(previous); }
};

// Owns one opened archive and whatever it is read from. In memory mode the reader is given a
// pointer into bytes, so bytes lives here beside the handle and is destroyed after the destructor
// has closed zip. Copying an Opened would close the same handles twice.
struct Opened {
    std::string bytes;
    // CreateFileA reports failure with this same value, so a file that was never opened and one
    // that failed to open are both skipped at the end.
    HANDLE file = INVALID_HANDLE_VALUE;
    ZipReader::Handle* zip = nullptr;
    int code = 0;

    ~Opened()
    {
        // The reader is closed before the file handle it may be reading from. A failed Open leaves
        // zip null, and Close rejects null with 0x10000.
        if (zip)
            ZipReader::Close(zip);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
};

// Opens an archive of the set in one of the three source modes.
void OpenArchive(Opened* o, const std::string& name, int mode)
{
    std::string path = Archives() + name;
    if (mode == ZipReader::kFromMemory) {
        // The bytes are stored in the Opened first and the pointer taken from there; a local
        // string would be gone when this function returns.
        o->bytes = ReadFileText(path);
        o->zip = ZipReader::Open(o->bytes.data(), o->bytes.size(), mode);
    } else if (mode == ZipReader::kFromFile) {
        o->zip = ZipReader::Open(path.c_str(), 0, mode);
    } else {
        o->file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        o->zip = ZipReader::Open(o->file, 0, mode);
    }
    // Read straight after Open, before another ZipReader call can replace the code. Tests expect 0
    // here after a successful Open, even when an earlier one failed.
    o->code = ZipReader::LastError();
}

// Index -1 asks about the archive instead of an entry: the entry count comes back in index, with
// an empty name and size 0. The checks are EXPECT and not ASSERT because ASSERT returns without a
// value and cannot be used in a function returning int.
int Count(ZipReader::Handle* zip)
{
    ZipEntry e;
    // A non-empty name beforehand, so the check for '\0' shows that GetEntry really wrote the
    // field.
    e.name[0] = 'x';
    EXPECT_EQ(ZipReader::GetEntry(zip, -1, &e), 0);
    EXPECT_EQ(e.name[0], '\0');
    EXPECT_EQ(e.uncompressedSize, 0u);
    return e.index;
}

// Extracts every entry by its own name into the current folder.
std::vector<int> ExtractAll(ZipReader::Handle* zip)
{
    // Holds one code per entry, in archive order. A failure does not stop the loop, so a test can
    // see which entries failed: corrupt.zip gives {0, 0x400, 0}. If GetEntry itself fails, its
    // code takes the place of the extraction's.
    std::vector<int> codes;
    int n = Count(zip);
    for (int i = 0; i < n; ++i) {
        ZipEntry e;
        int r = ZipReader::GetEntry(zip, i, &e);
        codes.push_back(r == 0 ? ZipReader::ExtractEntry(zip, i, e.name, 0, ZipReader::kToFile) : r);
    }
    return codes;
}

} // namespace

// ---- opening ----

TEST(ZipOpen, EveryModeFindsTheEndRecordOrGivesItsCode)
{
    // The expected LastError code and entry count. The count is compared only for archives that
    // open; the 0 beside a failing code is a filler.
    struct Case {
        const char* archive;
        int code;
        int count;
    } cases[] = {
        {"basic.zip", 0, 3},          {"comment60k.zip", 0, 1},      {"farcomment.zip", -1, 0},
        {"prefixed.zip", 0, 3},       {"descriptor.zip", 0, 2},      {"descriptor-zip.zip", 0, 2},
        {"tree.zip", 0, 5},           {"truncated.zip", -1, 0},      {"count.zip", -103, 0},
        {"disks.zip", -103, 0},       {"hostile-names.txt", -1, 0},
    };
    for (const Case& c : cases) {
        // One table serves all three modes, so a file, a handle and a memory block must give the
        // same code for the same bytes.
        for (int mode : {ZipReader::kFromMemory, ZipReader::kFromFile, ZipReader::kFromHandle}) {
            SCOPED_TRACE(std::string(c.archive) + " mode " + std::to_string(mode));
            Opened o;
            OpenArchive(&o, c.archive, mode);
            EXPECT_EQ(o.code, c.code);
            // Ties the handle to the code in both directions: code 0 must come with a handle, and
            // any other code with null.
            ASSERT_EQ(o.zip != nullptr, c.code == 0);
            if (o.zip) {
                EXPECT_EQ(Count(o.zip), c.count);
            }
        }
    }
}

TEST(ZipOpen, BadSourcesAndArguments)
{
    // A path that cannot be opened gives 0x200, unlike a readable file with no archive in it,
    // which gives -1 in the test above.
    EXPECT_EQ(ZipReader::Open((Archives() + "missing.zip").c_str(), 0, ZipReader::kFromFile), nullptr);
    EXPECT_EQ(ZipReader::LastError(), 0x200);
    EXPECT_EQ(ZipReader::Open("x", 1, 4), nullptr);
    EXPECT_EQ(ZipReader::LastError(), 0x10000);
    HANDLE r = nullptr, w = nullptr;
    // A pipe has no file position to move, while finding the end record of an archive needs
    // seeking. The handle is valid, yet Open must refuse it with its own code.
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    EXPECT_EQ(ZipReader::Open(r, 0, ZipReader::kFromHandle), nullptr);
    EXPECT_EQ(ZipReader::LastError(), 0x2000000);
    CloseHandle(r);
    CloseHandle(w);

    Opened o;
    OpenArchive(&o, "basic.zip", ZipReader::kFromMemory);
    ZipEntry e;
    // basic.zip has three entries, so 0 to 2 are valid and -1 means the archive. The values -2 and
    // 3 lie just outside that range on either side.
    for (int index : {-2, 3, 1000})
        EXPECT_EQ(ZipReader::GetEntry(o.zip, index, &e), 0x10000) << index;
    EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 3, (void*)"x", 0, ZipReader::kToFile), 0x10000);
    EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 0, (void*)"x", 0, 7), 0x10000);
    EXPECT_EQ(ZipReader::GetEntry(nullptr, 0, &e), 0x10000);
    // The error is also kept when there is no archive handle to attach it to, so LastError does
    // not depend on one.
    EXPECT_EQ(ZipReader::LastError(), 0x10000);
    EXPECT_EQ(ZipReader::Close(nullptr), 0x10000);
}

// A handle opened after other data: the archive starts at its position.
TEST(ZipOpen, HandleStartsAtItsPosition)
{
    std::string dir = FreshDir("zip-handle-start");
    std::string basic = ReadFileText(Archives() + "basic.zip");
    ASSERT_TRUE(WriteFileText(dir + "joined.bin", std::string(777, 'j') + basic));
    Opened o;
    o.file = CreateFileA((dir + "joined.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
    LARGE_INTEGER at;
    // Exactly the length of the filler, so the handle stands on the first byte of the archive when
    // Open gets it. Offsets inside the archive must then count from 777, not from the start of the
    // file.
    at.QuadPart = 777;
    ASSERT_TRUE(SetFilePointerEx(o.file, at, nullptr, FILE_BEGIN));
    o.zip = ZipReader::Open(o.file, 0, ZipReader::kFromHandle);
    ASSERT_NE(o.zip, nullptr);
    InFolder in(dir);
    std::vector<int> codes = ExtractAll(o.zip);
    EXPECT_EQ(codes, std::vector<int>(3, 0));
    // Comparing contents, not just codes, shows that the data was read from the shifted place.
    EXPECT_EQ(ReadFileText(dir + "big.bin"), Source("big.bin"));
}

// ---- extracting ----

TEST(ZipExtract, EveryWriterAndLayoutRoundTrips)
{
    for (const char* archive : {"basic.zip", "prefixed.zip", "comment60k.zip", "descriptor.zip",
                                "descriptor-zip.zip", "tree.zip"}) {
        for (int mode : {ZipReader::kFromMemory, ZipReader::kFromFile}) {
            SCOPED_TRACE(std::string(archive) + " mode " + std::to_string(mode));
            std::string dir = FreshDir("zip-roundtrip");
            // Declared before the Opened, so it is destroyed after it: the archive is closed first
            // and then the old folder comes back.
            InFolder in(dir);
            Opened o;
            OpenArchive(&o, archive, mode);
            ASSERT_NE(o.zip, nullptr);
            int n = Count(o.zip);
            for (int i = 0; i < n; ++i) {
                ZipEntry e;
                ASSERT_EQ(ZipReader::GetEntry(o.zip, i, &e), 0);
                EXPECT_EQ(e.index, i);
                ASSERT_EQ(ZipReader::ExtractEntry(o.zip, i, e.name, 0, ZipReader::kToFile), 0) << e.name;
                std::string name = e.name;
                // A folder has no contents to compare, so its check is that a real directory
                // exists under the name; the loop then moves on.
                if (corvzip::EntryNameIsDirectory(name)) {
                    DWORD a = GetFileAttributesA((dir + name).c_str());
                    EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) << name;
                    continue;
                }
                // stored.txt has no source file of its own: it holds the text of hello.txt.
                std::string want = Source(name == "stored.txt" ? "hello.txt" : name);
                EXPECT_EQ(e.uncompressedSize, want.size()) << name;
                EXPECT_EQ(ReadFileText(dir + name), want) << name;
            }
        }
    }
}

TEST(ZipExtract, StreamingIntoMemoryGivesMoreDataThenZero)
{
    Opened o;
    OpenArchive(&o, "descriptor.zip", ZipReader::kFromFile);
    ASSERT_NE(o.zip, nullptr);
    const std::string want = Source("big.bin");
    // A single byte, a size that is no power of two, 16384, and a megabyte. The joined pieces must
    // be the same whatever the caller's buffer size.
    for (size_t piece : {size_t(1), size_t(7000), size_t(16384), size_t(1 << 20)}) {
        SCOPED_TRACE(piece);
        std::string got;
        std::vector<char> buf(piece);
        int r, calls = 0;
        // The return value says that data came, not how much. The caller works out the length of
        // the last piece from the size still outstanding.
        size_t left = want.size();
        while ((r = ZipReader::ExtractEntry(o.zip, 0, buf.data(), piece, ZipReader::kToMemory)) == 0x600) {
            // With 20000 bytes and a piece of 7000 the calls give 7000, 7000 and 6000. The short
            // last piece still returns 0x600, and a further call returns 0.
            size_t n = left < piece ? left : piece;
            got.append(buf.data(), n);
            left -= n;
            ++calls;
            // Ends the loop if the reader never reports the end; the checks below then fail
            // instead of the test hanging.
            if (calls > 400000)
                break;
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(got, want);
        // The division rounds up: 20000 bytes in pieces of 7000 need (20000 + 6999) / 7000 = 3
        // calls. The final call that returns 0 is not counted.
        EXPECT_EQ(calls, int((want.size() + piece - 1) / piece));
        // The next call starts the entry again.
        EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 0, buf.data(), piece, ZipReader::kToMemory), 0x600);
        // The restart just above left a stream open partway through entry 0. Without this call the
        // next buffer size would continue from there and miss the first piece.
        ZipEntry e;
        ZipReader::GetEntry(o.zip, 1, &e);   // closes the stream
    }
    // A stored entry.
    char small[64];
    // The whole entry fits into the buffer, yet the first call still answers 0x600. The end is
    // known only from the 0 of the next call.
    EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 1, small, sizeof small, ZipReader::kToMemory), 0x600);
    EXPECT_EQ(std::string(small, Source("hello.txt").size()), Source("hello.txt"));
    EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 1, small, sizeof small, ZipReader::kToMemory), 0);
}

// Mode 1: the caller's handle stays open and gets the entry's times.
TEST(ZipExtract, IntoAnOpenHandle)
{
    std::string dir = FreshDir("zip-into-handle");
    Opened o;
    OpenArchive(&o, "tree.zip", ZipReader::kFromMemory);
    // GENERIC_READ is needed besides writing because GetFileTime is called on this same handle.
    HANDLE out = CreateFileA((dir + "out.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 0, out, 0, ZipReader::kToHandle), 0);   // a folder: nothing
    EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 3, out, 0, ZipReader::kToHandle), 0);
    FILETIME c, a, m;
    // The times are fetched before the extra byte is written, since that write would change the
    // modification time.
    ASSERT_TRUE(GetFileTime(out, &c, &a, &m));
    DWORD wrote = 0;
    // Shows that the handle was left open and positioned after the extracted data: the "!" must
    // end up as the last byte.
    EXPECT_TRUE(WriteFile(out, "!", 1, &wrote, nullptr));
    CloseHandle(out);
    EXPECT_EQ(ReadFileText(dir + "out.bin"), Source("outer/inner/deep.txt") + "!");
    ZipEntry e;
    ASSERT_EQ(ZipReader::GetEntry(o.zip, 3, &e), 0);
    EXPECT_EQ(CompareFileTime(&m, &e.modificationTime), 0);
    (void)c;
    (void)a;
}

TEST(ZipExtract, TimesFromExtendedBlocksAndDosDates)
{
    // zip wrote "UT" blocks: 2001-02-03 04:05:06 UTC.
    Opened t;
    OpenArchive(&t, "tree.zip", ZipReader::kFromMemory);
    ZipEntry e;
    ASSERT_EQ(ZipReader::GetEntry(t.zip, 1, &e), 0);
    EXPECT_STREQ(e.name, "outer/top.txt");
    SYSTEMTIME st;
    // A FILETIME is in UTC and this call applies no time zone, so the fields can be compared with
    // the UTC time on any machine.
    ASSERT_TRUE(FileTimeToSystemTime(&e.modificationTime, &st));
    EXPECT_EQ(st.wYear, 2001);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 3);
    EXPECT_EQ(st.wHour, 4);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 6);
    std::string dir = FreshDir("zip-times");
    {
        InFolder in(dir);
        // The target name differs from the entry's own "outer/top.txt". The caller's name decides
        // where the file goes, here directly into the folder.
        ASSERT_EQ(ZipReader::ExtractEntry(t.zip, 1, (void*)"top.txt", 0, ZipReader::kToFile), 0);
    }
    WIN32_FILE_ATTRIBUTE_DATA fa;
    ASSERT_TRUE(GetFileAttributesExA((dir + "top.txt").c_str(), GetFileExInfoStandard, &fa));
    EXPECT_EQ(CompareFileTime(&fa.ftLastWriteTime, &e.modificationTime), 0);

    // zipfile wrote no "UT" block: the DOS date 2020-01-02 03:04:06, local.
    Opened b;
    OpenArchive(&b, "basic.zip", ZipReader::kFromMemory);
    ASSERT_EQ(ZipReader::GetEntry(b.zip, 0, &e), 0);
    FILETIME local;
    // This conversion uses the current offset from UTC, not the one in force in January 2020. Hour
    // 3 comes out in summer too only if the reader converted with that same current offset.
    ASSERT_TRUE(FileTimeToLocalFileTime(&e.modificationTime, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
    EXPECT_EQ(st.wYear, 2020);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 2);
    EXPECT_EQ(st.wHour, 3);
    EXPECT_EQ(st.wMinute, 4);
    // DOS times count seconds in steps of two, so an even value survives exactly.
    EXPECT_EQ(st.wSecond, 6);
    // The DOS date is a single time, so without an extended block it has to serve for access and
    // creation as well.
    EXPECT_EQ(CompareFileTime(&e.accessTime, &e.modificationTime), 0);
    EXPECT_EQ(CompareFileTime(&e.creationTime, &e.modificationTime), 0);
}

TEST(ZipExtract, DosAndUnixAttributes)
{
    // The order matches the entries of attrs.zip, as the loop uses one index for both. Only 0x80
    // has the FILE_ATTRIBUTE_READONLY bit, 0x1, clear.
    struct Case {
        const char* name;
        DWORD attributes;
    } cases[] = {
        {"dos-archive.txt", 0xA1}, {"dos-readonly.txt", 0xA1}, {"dos-hidden.txt", 0xA3},
        {"dos-system.txt", 0x85},  {"unix-rw.txt", 0x80},      {"unix-ro.txt", 0x81},
    };
    std::string dir = FreshDir("zip-attributes");
    InFolder in(dir);
    Opened o;
    OpenArchive(&o, "attrs.zip", ZipReader::kFromMemory);
    ASSERT_EQ(Count(o.zip), 6);
    // Twice: a second extraction overwrites the read-only files of the first.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(cases[i].name);
            ZipEntry e;
            ASSERT_EQ(ZipReader::GetEntry(o.zip, i, &e), 0);
            EXPECT_STREQ(e.name, cases[i].name);
            EXPECT_EQ(e.attributes, cases[i].attributes);
            EXPECT_EQ(ZipReader::ExtractEntry(o.zip, i, e.name, 0, ZipReader::kToFile), 0) << round;
            DWORD a = GetFileAttributesA((dir + e.name).c_str());
            ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
            // Just the read-only bit is compared on disk: 0xA3 & 1 and 0x81 & 1 give 1, 0x80 & 1
            // gives 0.
            EXPECT_EQ(a & FILE_ATTRIBUTE_READONLY, cases[i].attributes & FILE_ATTRIBUTE_READONLY);
            EXPECT_EQ(ReadFileText(dir + e.name), Source("hello.txt"));
        }
    }
    // Windows does not delete a read-only file, so the bit is cleared to let the folder be emptied
    // later.
    for (int i = 0; i < 6; ++i)
        SetFileAttributesA((dir + cases[i].name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The inner folder entry alone, in a fresh folder: both levels are made.
TEST(ZipExtract, TwoLevelFolderEntry)
{
    std::string dir = FreshDir("zip-levels");
    InFolder in(dir);
    Opened o;
    OpenArchive(&o, "tree.zip", ZipReader::kFromMemory);
    ZipEntry e;
    ASSERT_EQ(ZipReader::GetEntry(o.zip, 2, &e), 0);
    EXPECT_STREQ(e.name, "outer/inner/");
    EXPECT_EQ(e.attributes & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 2, e.name, 0, ZipReader::kToFile), 0);
    // The whole set of names is compared, so a stray file or a folder literally named after the
    // full path would fail too.
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"outer"});
    EXPECT_EQ(NamesIn(dir + "outer\\"), std::set<std::string>{"inner"});
    // A file below folders no entry names yet makes them too.
    ASSERT_EQ(ZipReader::GetEntry(o.zip, 3, &e), 0);
    EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 3, e.name, 0, ZipReader::kToFile), 0);
    EXPECT_EQ(ReadFileText(dir + "outer\\inner\\deep.txt"), Source("outer/inner/deep.txt"));

    // A folder entry with no folder attribute, known by its trailing "/".
    Opened p;
    OpenArchive(&p, "plaindir.zip", ZipReader::kFromMemory);
    ASSERT_NE(p.zip, nullptr);
    EXPECT_EQ(ExtractAll(p.zip), (std::vector<int>{0, 0}));
    EXPECT_EQ(ReadFileText(dir + "lone\\f.txt"), Source("hello.txt"));
}

// ---- refused and broken entries ----

TEST(ZipRefuse, NamesLeavingTheFolderOrNamingDevicesWriteNothing)
{
    // Extraction runs in base, one level below parent. A name that climbs one folder up would
    // leave its file in parent, where the listing at the end shows it.
    std::string parent = FreshDir("zip-hostile");
    std::string base = parent + "base\\";
    ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
    std::vector<std::string> hostile;
    {
        std::string list = ReadFileText(Archives() + "hostile-names.txt");
        size_t at = 0, nl;
        // Takes one name per line. The text after the last line break is not taken, so each name
        // in the list must end with one.
        while ((nl = list.find('\n', at)) != std::string::npos) {
            hostile.push_back(list.substr(at, nl - at));
            at = nl + 1;
        }
    }
    // An empty or missing list would make the loop below check nothing and pass.
    ASSERT_GT(hostile.size(), 15u);
    for (int mode : {ZipReader::kToFile, ZipReader::kToHandle}) {
        InFolder in(base);
        Opened o;
        OpenArchive(&o, "hostile.zip", ZipReader::kFromMemory);
        ASSERT_NE(o.zip, nullptr);
        // The archive holds the listed names in the same order, followed by one harmless entry,
        // which is why hostile.size() is its index.
        ASSERT_EQ(Count(o.zip), int(hostile.size()) + 1);
        HANDLE sink = CreateFileA((parent + "sink.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                  nullptr);
        for (size_t i = 0; i < hostile.size(); ++i) {
            SCOPED_TRACE(hostile[i]);
            ZipEntry e;
            ASSERT_EQ(ZipReader::GetEntry(o.zip, int(i), &e), 0);
            // GetEntry cuts long names to 259 characters, 260 with the terminator, which is
            // MAX_PATH. For shorter names substr returns the whole string.
            EXPECT_EQ(std::string(e.name), hostile[i].substr(0, 259));
            void* target = mode == ZipReader::kToFile ? static_cast<void*>(e.name) : sink;
            // The refusal depends on the entry's stored name, not on the target: writing to sink
            // is refused as well, although the name would not be used there.
            EXPECT_EQ(ZipReader::ExtractEntry(o.zip, int(i), target, 0, mode), 0x200);
        }
        ZipEntry good;
        ASSERT_EQ(ZipReader::GetEntry(o.zip, int(hostile.size()), &good), 0);
        EXPECT_EQ(ZipReader::ExtractEntry(o.zip, int(hostile.size()), mode == ZipReader::kToFile ? (void*)good.name : sink,
                                          0, mode),
                  0);
        // The sink was opened with no sharing, so it must be closed before the second round can
        // create it again.
        CloseHandle(sink);
    }
    EXPECT_EQ(NamesIn(parent), (std::set<std::string>{"base", "sink.bin"}));
    EXPECT_EQ(NamesIn(base), std::set<std::string>{"good.txt"});
    // CREATE_ALWAYS empties the sink in each round, so this is the result of the handle round: the
    // good entry's text and not a byte from the refused ones.
    EXPECT_EQ(ReadFileText(parent + "sink.bin"), Source("hello.txt"));
}

TEST(ZipRefuse, CorruptDataIsAnErrorAndLeavesNoFile)
{
    struct Case {
        const char* archive;
        int index;
        const char* name;
    } cases[] = {
        {"corrupt.zip", 1, "big.bin"},     // inflate error or CRC mismatch
        {"badcrc.zip", 0, "stored.txt"},   // a stored byte changed
        {"bomb.zip", 0, "bomb.bin"},       // more data than declared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        std::string dir = FreshDir("zip-corrupt");
        InFolder in(dir);
        Opened o;
        OpenArchive(&o, c.archive, ZipReader::kFromMemory);
        ASSERT_NE(o.zip, nullptr);
        EXPECT_EQ(ZipReader::ExtractEntry(o.zip, c.index, (void*)c.name, 0, ZipReader::kToFile), 0x400);
        // The damage may show only after some data has been written, so the partly written file
        // must be gone when the call returns.
        EXPECT_EQ(GetFileAttributesA((dir + c.name).c_str()), INVALID_FILE_ATTRIBUTES);
        // Into memory: never more than the declared size, then the error.
        ZipEntry e;
        ASSERT_EQ(ZipReader::GetEntry(o.zip, c.index, &e), 0);
        std::vector<char> buf(4096);
        size_t total = 0;
        int r;
        while ((r = ZipReader::ExtractEntry(o.zip, c.index, buf.data(), buf.size(), ZipReader::kToMemory)) ==
               0x600)
            total += buf.size();
        // The streaming mode reports bad data with its own code, where the file and handle modes
        // give 0x400.
        EXPECT_EQ(r, 0x5000000);
        // The total counts full buffers although the last may be partly filled, hence the extra
        // buffer in the limit. A declared size of 5000 gives two calls and a total of 8192, within
        // 5000 + 4096.
        EXPECT_LE(total, size_t(e.uncompressedSize) + buf.size());
        // Into a handle: at most the declared size is written.
        HANDLE out = CreateFileA((dir + "sink").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_EQ(ZipReader::ExtractEntry(o.zip, c.index, out, 0, ZipReader::kToHandle), 0x400);
        LARGE_INTEGER size;
        GetFileSizeEx(out, &size);
        // Unlike a file made by name, the caller's handle may keep what was written before the
        // error, so the check is on the amount.
        EXPECT_LE(uint64_t(size.QuadPart), uint64_t(e.uncompressedSize));
        CloseHandle(out);
    }
    // The other entries of a corrupt archive still extract.
    std::string dir = FreshDir("zip-corrupt-rest");
    InFolder in(dir);
    Opened o;
    OpenArchive(&o, "corrupt.zip", ZipReader::kFromMemory);
    EXPECT_EQ(ExtractAll(o.zip), (std::vector<int>{0, 0x400, 0}));
    // big.bin, the entry that failed, must be absent, while the one after it is there.
    EXPECT_EQ(NamesIn(dir), (std::set<std::string>{"hello.txt", "stored.txt"}));
}

TEST(ZipRefuse, SharedOrOutOfBoundsDataIsNotExtracted)
{
    std::string dir = FreshDir("zip-overlap");
    InFolder in(dir);
    Opened o;
    OpenArchive(&o, "overlap.zip", ZipReader::kFromMemory);
    ASSERT_NE(o.zip, nullptr);
    // Both entries that share data are refused, not just the second one; the entry with data of
    // its own still extracts.
    EXPECT_EQ(ExtractAll(o.zip), (std::vector<int>{-103, -103, 0}));
    char buf[64];
    // The check also guards streaming, and it holds when entry 1 is asked for by itself.
    EXPECT_EQ(ZipReader::ExtractEntry(o.zip, 1, buf, sizeof buf, ZipReader::kToMemory), -103);
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"solo"});

    Opened big;
    OpenArchive(&big, "oversize.zip", ZipReader::kFromMemory);
    // The archive itself opens; the bounds of an entry's data are judged when that entry is
    // extracted.
    ASSERT_NE(big.zip, nullptr);
    EXPECT_EQ(ZipReader::ExtractEntry(big.zip, 0, buf, sizeof buf, ZipReader::kToMemory), -103);
}
