// CFile, CStdioFile and CFileStatus on real files in a scratch folder.
#include <gtest/gtest.h>

#include <string>

#include "cl_file.h"

namespace {

// Gives each test a scratch folder and works on it with raw Win32 calls, so what CFile did is
// checked without CFile. The folder name holds the process id, which keeps parallel runs apart,
// but tests in one process reuse the same name. TearDown must therefore leave the folder empty and
// gone for the next test.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        // GetTempPathA ends its result with a backslash, so the folder name follows directly. The
        // backslash added here lets Path append a bare file name.
        m_dir = std::string(tmp) + "classlib_file_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(m_dir.c_str(), nullptr);
    }
    void TearDown() override
    {
        WIN32_FIND_DATAA fd;
        // The pattern also matches the entries "." and "..", on which DeleteFileA just fails.
        HANDLE h = FindFirstFileA((m_dir + "*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::string p = m_dir + fd.cFileName;
                // DeleteFileA refuses a read-only file, and a status test that stops midway can
                // leave one behind.
                SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(p.c_str());
            } while (FindNextFileA(h, &fd));
            // An open search handle keeps the folder in use, so it is closed before
            // RemoveDirectoryA.
            FindClose(h);
        }
        RemoveDirectoryA(m_dir.c_str());
    }
    std::string Path(const char* name) const { return m_dir + name; }
    void Put(const char* name, const std::string& bytes) const
    {
        HANDLE h = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // A failed ASSERT returns from Put alone; the calling test goes on.
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        DWORD n;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(h);
    }
    std::string Get(const char* name) const
    {
        std::string out;
        // Sharing read access alone makes this open fail while another handle can write to the
        // file. Tests close their CFile first, or they would get "<missing>" for a file that
        // exists.
        HANDLE h = CreateFileA(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return "<missing>";
        char buf[512];
        DWORD n;
        // A successful read of zero bytes marks the end of the file. The 727 bytes of t.txt, for
        // instance, arrive as 512 and then 215.
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n)
            out.append(buf, n);
        CloseHandle(h);
        return out;
    }

    std::string m_dir;
};

// Runs f and returns the cause of the CFileException it throws (-1 when none).
template <class F>
int CauseOf(F f)
{
    try {
        f();
    } catch (CFileException* e) {
        // The cause is copied out first because Delete ends the life of the exception object.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

} // namespace

TEST_F(FileTest, OpenModesAndErrors)
{
    Put("keep.txt", "0123456789");
    // The rows run in order on shared files: the first two need the ten bytes of keep.txt, and the
    // third empties it. A cause is compared just for rows that must not open, and "<missing>"
    // there shows that the failed open created nothing.
    struct Case {
        const char* name;
        UINT flags;
        bool opens;
        int cause;
        const char* after; // file contents after open and close
    } cases[] = {
        {"keep.txt", CFile::modeRead, true, 0, "0123456789"},
        {"keep.txt", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, true, 0, "0123456789"},
        {"keep.txt", CFile::modeCreate | CFile::modeWrite, true, 0, ""},
        {"missing.txt", CFile::modeRead, false, CFileException::fileNotFound, "<missing>"},
        {"nodir\\x.txt", CFile::modeCreate | CFile::modeWrite, false, CFileException::badPath, "<missing>"},
        {"new.txt", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite, true, 0, ""},
    };
    for (const Case& c : cases) {
        CFile f;
        // Open fills in this local object instead of throwing, so there is nothing to Delete.
        CFileException e;
        BOOL ok = f.Open(Path(c.name).c_str(), c.flags, &e);
        EXPECT_EQ(c.opens, ok != FALSE) << c.name;
        if (ok) {
            EXPECT_STREQ(c.name, f.GetFileName());
            EXPECT_STREQ(Path(c.name).c_str(), f.GetFilePath());
            f.Close();
            EXPECT_EQ(CFile::hFileNull, f.m_hFile);
        } else {
            EXPECT_EQ(c.cause, e.m_cause) << c.name;
            // The exception names the file even though the open failed.
            EXPECT_STREQ(Path(c.name).c_str(), e.m_strFileName);
        }
        EXPECT_EQ(c.after, Get(c.name)) << c.name;
    }

    // The throwing constructor, and a sharing violation.
    EXPECT_EQ(CFileException::fileNotFound, CauseOf([&] { CFile f(Path("missing.txt").c_str(), CFile::modeRead); }));
    // This object stays open to the end of the test, so the next open of keep.txt meets a handle
    // that shares nothing.
    CFile exclusive(Path("keep.txt").c_str(), CFile::modeReadWrite | CFile::shareExclusive);
    // The new handle would share everything; the refusal comes from the one already open.
    EXPECT_EQ(CFileException::sharingViolation,
              CauseOf([&] { CFile f(Path("keep.txt").c_str(), CFile::modeRead | CFile::shareDenyNone); }));
    EXPECT_EQ(CFileException::fileNotFound, CauseOf([&] { CFile::Remove(Path("missing.txt").c_str()); }));
    EXPECT_EQ(CFileException::fileNotFound,
              CauseOf([&] { CFile::Rename(Path("missing.txt").c_str(), Path("other.txt").c_str()); }));
}

TEST_F(FileTest, ReadWriteSeekLength)
{
    CFile f(Path("data.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite);
    f.Write("hello world", 11);
    EXPECT_EQ(11u, f.GetPosition());
    EXPECT_EQ(11u, f.GetLength());
    // Reading goes on from the current position, which is 11 after the write, so without this step
    // Read would find nothing.
    f.SeekToBegin();
    // Read adds no terminator. The zeroed buffer is what makes the five bytes a valid string.
    char buf[32] = {};
    EXPECT_EQ(5u, f.Read(buf, 5));
    EXPECT_STREQ("hello", buf);
    // Two bytes back from the end of 11 is position 9.
    EXPECT_EQ(9u, f.Seek(-2, CFile::end));
    // Asking for 32 bytes with 2 left is a short read, not an error.
    EXPECT_EQ(2u, f.Read(buf, sizeof buf));
    EXPECT_EQ(0u, f.Read(buf, sizeof buf)) << "end of file reads nothing";
    // Cuts "hello world" down to "hell" while the position lies beyond the new end.
    f.SetLength(4);
    EXPECT_EQ(4u, f.GetLength());
    CFileStatus st;
    ASSERT_TRUE(f.GetStatus(st));
    EXPECT_EQ(4u, st.m_size);
    EXPECT_STREQ(Path("data.bin").c_str(), st.m_szFullName);
    EXPECT_STREQ("data", f.GetFileTitle());
    // Get cannot open the file while this handle has write access.
    f.Close();
    EXPECT_EQ("hell", Get("data.bin"));
}

TEST_F(FileTest, StatusTimesAndAttributesRoundTrip)
{
    Put("a.txt", "abc");
    CFileStatus st;
    EXPECT_FALSE(CFile::GetStatus(Path("none.txt").c_str(), st));
    // The pattern would match the existing a.txt if it were passed on to a file search.
    EXPECT_FALSE(CFile::GetStatus(Path("a*.txt").c_str(), st)) << "no wildcard matching";
    ASSERT_TRUE(CFile::GetStatus(Path("a.txt").c_str(), st));
    EXPECT_EQ(3u, st.m_size);
    EXPECT_STREQ(Path("a.txt").c_str(), st.m_szFullName);
    // Allows two minutes either way between the file system's time and the clock.
    EXPECT_LE(std::llabs(static_cast<long long>(st.m_mtime.GetTime() - CTime::GetCurrentTime().GetTime())), 120);

    // Each row builds on the one before. A zero time leaves the stored value alone, so the access
    // time from the first row is expected in the other three. The third row makes the file
    // read-only, and the fourth must still be able to change its time.
    struct Case {
        const char* what;
        CTime ctime, atime, mtime;
        BYTE attribute;
        CTime expectA, expectM; // creation times are not kept by every host file system
    } cases[] = {
        {"all three times", CTime(2001, 2, 3, 4, 5, 6), CTime(2002, 3, 4, 5, 6, 7), CTime(2003, 4, 5, 6, 7, 8),
         FILE_ATTRIBUTE_ARCHIVE, CTime(2002, 3, 4, 5, 6, 7), CTime(2003, 4, 5, 6, 7, 8)},
        {"zero times are kept", CTime(0), CTime(0), CTime(2010, 1, 1, 0, 0, 0), FILE_ATTRIBUTE_ARCHIVE,
         CTime(2002, 3, 4, 5, 6, 7), CTime(2010, 1, 1, 0, 0, 0)},
        {"read-only with new time", CTime(0), CTime(0), CTime(2015, 6, 7, 8, 9, 10),
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, CTime(2002, 3, 4, 5, 6, 7), CTime(2015, 6, 7, 8, 9, 10)},
        {"times of a read-only file", CTime(0), CTime(0), CTime(2016, 1, 2, 3, 4, 5), FILE_ATTRIBUTE_NORMAL,
         CTime(2002, 3, 4, 5, 6, 7), CTime(2016, 1, 2, 3, 4, 5)},
    };
    for (const Case& c : cases) {
        // Starting from the current status keeps the remaining fields valid.
        CFileStatus in;
        ASSERT_TRUE(CFile::GetStatus(Path("a.txt").c_str(), in));
        in.m_ctime = c.ctime;
        in.m_atime = c.atime;
        in.m_mtime = c.mtime;
        in.m_attribute = c.attribute;
        EXPECT_EQ(-1, CauseOf([&] { CFile::SetStatus(Path("a.txt").c_str(), in); })) << c.what;
        CFileStatus out;
        ASSERT_TRUE(CFile::GetStatus(Path("a.txt").c_str(), out));
        EXPECT_EQ(c.expectA, out.m_atime) << c.what;
        EXPECT_EQ(c.expectM, out.m_mtime) << c.what;
        // Just the read-only bit is compared; other attributes may differ.
        EXPECT_EQ(c.attribute & FILE_ATTRIBUTE_READONLY, out.m_attribute & FILE_ATTRIBUTE_READONLY) << c.what;
    }
    EXPECT_EQ("abc", Get("a.txt")) << "contents untouched";
}

TEST_F(FileTest, FailingSetStatusThrows)
{
    CFileStatus st;
    st.m_mtime = CTime(2012, 1, 1, 0, 0, 0);
    EXPECT_EQ(CFileException::fileNotFound, CauseOf([&] { CFile::SetStatus(Path("gone.txt").c_str(), st); }));

    // A file held open without write sharing cannot take new times.
    Put("held.txt", "x");
    ASSERT_TRUE(CFile::GetStatus(Path("held.txt").c_str(), st));
    CTime before = st.m_mtime;
    st.m_mtime = CTime(2012, 1, 1, 0, 0, 0);
    st.m_attribute = FILE_ATTRIBUTE_READONLY;
    // Others may read but not write, which lets GetStatus work and makes the change of times fail.
    HANDLE h = CreateFileA(Path("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    int cause = CauseOf([&] { CFile::SetStatus(Path("held.txt").c_str(), st); });
    CloseHandle(h);
    EXPECT_EQ(CFileException::sharingViolation, cause);
    CFileStatus after;
    ASSERT_TRUE(CFile::GetStatus(Path("held.txt").c_str(), after));
    EXPECT_EQ(before, after.m_mtime);
    // The read-only flag would show up here if attributes were written before the times had
    // succeeded.
    EXPECT_EQ(0, after.m_attribute & FILE_ATTRIBUTE_READONLY) << "nothing changed on failure";

    // CauseOf deletes the exception, so it is caught by hand here to look at its message and
    // system error code.
    try {
        CFile::SetStatus(Path("gone.txt").c_str(), st);
        FAIL() << "no exception";
    } catch (CFileException* e) {
        char msg[256];
        EXPECT_TRUE(e->GetErrorMessage(msg, sizeof msg));
        EXPECT_NE(nullptr, strstr(msg, "gone.txt")) << msg;
        EXPECT_EQ(static_cast<LONG>(ERROR_FILE_NOT_FOUND), e->m_lOsError);
        e->Delete();
    }
}

TEST_F(FileTest, StdioFileLines)
{
    {
        CStdioFile f(Path("t.txt").c_str(), CFile::modeCreate | CFile::modeWrite);
        f.WriteString("first\n");
        f.WriteString("\n");
        f.WriteString(std::string(700, 'L').c_str());
        f.WriteString("\nlast without end");
    }
    // Without typeBinary each "\n" is written as CR LF. The block above ends the writer's life
    // first, so its buffered text is on disk by now.
    EXPECT_EQ("first\r\n\r\n" + std::string(700, 'L') + "\r\nlast without end", Get("t.txt"));

    CStdioFile f;
    ASSERT_TRUE(f.Open(Path("t.txt").c_str(), CFile::modeRead));
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ("first", line);
    ASSERT_TRUE(f.ReadString(line));
    // An empty line succeeds with empty text, so the end of the file shows in the return value and
    // not in the string.
    EXPECT_STREQ("", line);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(700, line.GetLength());
    // Text without a line end still counts as a line; the call after it reports the end.
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ("last without end", line);
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());
    f.SeekToBegin();
    // "first\n" takes six characters and a terminator, seven of the eight bytes.
    char buf[8];
    EXPECT_STREQ("first\n", f.ReadString(buf, sizeof buf)) << "the buffer form keeps the line end";
    f.Close();

    // Binary mode: bytes as they are; ReadString still drops a CR before LF.
    Put("b.txt", "one\r\ntwo\rthree\r");
    CStdioFile b(Path("b.txt").c_str(), CFile::modeRead | CFile::typeBinary);
    ASSERT_TRUE(b.ReadString(line));
    EXPECT_STREQ("one", line);
    ASSERT_TRUE(b.ReadString(line));
    // The CR inside the text stays, while the one that ends the file is dropped although no LF
    // follows it.
    EXPECT_STREQ("two\rthree", line);
    EXPECT_FALSE(b.ReadString(line));
    // The length counts raw bytes: 5 for "one" with its line end and 10 for the rest.
    EXPECT_EQ(15u, b.GetLength());
}
