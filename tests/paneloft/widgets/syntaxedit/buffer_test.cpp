// The syntax edit buffer on real files: loading in every line-break style,
// saving with trailing blanks dropped, the backup, a save whose final rename
// fails, insert and delete with their update contexts, undo groups, the undo
// limit and the modified flag. Also the portable text rules under them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "widgets/syntaxedit/SyntaxEditBuffer.h"
#include "widgets/syntaxedit/SyntaxText.h"

namespace {

// A fresh folder under the system's temporary folder, removed with its files.
class TempDir {
public:
    TempDir()
    {
        char base[MAX_PATH];
        ::GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, "%ssyntaxedit_%lu_%lu", base, ::GetCurrentProcessId(), ::GetTickCount());
        m_path = name;
        ::CreateDirectoryA(m_path.c_str(), nullptr);
    }
    ~TempDir()
    {
        for (const std::string& f : Files()) {
            std::string p = m_path + "\\" + f;
            ::SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(p.c_str());
        }
        ::RemoveDirectoryA(m_path.c_str());
    }
    std::string Path(const char* name) const { return m_path + "\\" + name; }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> out;
        WIN32_FIND_DATAA fd;
        HANDLE h = ::FindFirstFileA((m_path + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return out;
        do {
            std::string n = fd.cFileName;
            if (n != "." && n != "..")
                out.push_back(n);
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
        return out;
    }

private:
    std::string m_path;
};

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const CSyntaxEditBuffer& b)
{
    std::vector<std::string> out;
    for (int i = 0; i < b.GetLineCount(); ++i)
        out.emplace_back(b.GetLineChars(i), (size_t)b.GetLineLength(i));
    return out;
}

std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '\r' ? "<CR>" : c == '\n' ? "<LF>" : std::string(1, c);
    return out;
}

// A buffer holding the given lines (no undo history, not modified).
void Fill(CSyntaxEditBuffer& b, const std::vector<std::string>& lines)
{
    b.FreeAll();
    for (const std::string& l : lines)
        b.InsertLine(l.c_str(), (int)l.size(), -1);
}

int Insert(CSyntaxEditBuffer& b, int line, int pos, const char* text, int action = 4)
{
    int el = 0, ec = 0;
    return b.InsertText(nullptr, line, pos, text, el, ec, action);
}

// ---- load ----

struct LoadCase {
    const char* bytes;
    int mode;
    std::vector<std::string> lines;
    int resultMode;
};

TEST(SyntaxBufferLoad, LineBreakStyles)
{
    const LoadCase cases[] = {
        {"a\r\nb", -1, {"a", "b"}, 0},
        {"a\nb\n", -1, {"a", "b", ""}, 2},
        {"a\n\rb", -1, {"a", "b"}, 1},
        {"abc", -1, {"abc"}, 0},
        {"", -1, {""}, 0},
        {"a\r\n\r\n", -1, {"a", "", ""}, 0},
        // Carriage returns go wherever they stand; the given mode is kept.
        {"x\ry\n\rz", 2, {"xy", "z"}, 2},
        {"a\nb", 0, {"a", "b"}, 0},
        {"a\r\nb", 1, {"a", "b"}, 1},
    };
    TempDir dir;
    std::string file = dir.Path("load.txt");
    for (const LoadCase& c : cases) {
        WriteBytes(file, c.bytes);
        CSyntaxEditBuffer b(nullptr);
        ASSERT_EQ(1, b.LoadFromFile(file.c_str(), c.mode)) << Escape(c.bytes);
        EXPECT_EQ(c.lines, Lines(b)) << Escape(c.bytes);
        EXPECT_EQ(c.resultMode, b.GetCRLFMode()) << Escape(c.bytes);
        EXPECT_EQ(0, b.IsModified());
        EXPECT_EQ(0, b.CanUndo());
        EXPECT_EQ(10000, b.GetUndoLimit());
    }
}

TEST(SyntaxBufferLoad, LinesAcrossBlocks)
{
    // Long enough for several 32 KB blocks, with breaks falling on block edges.
    std::string bytes;
    std::vector<std::string> want;
    for (int i = 0; i < 6000; ++i) {
        std::string l = "line " + std::to_string(i) + std::string((size_t)(i % 13), '#');
        want.push_back(l);
        bytes += l + "\r\n";
    }
    want.push_back("");
    TempDir dir;
    std::string file = dir.Path("big.txt");
    WriteBytes(file, bytes);
    CSyntaxEditBuffer b(nullptr);
    ASSERT_EQ(1, b.LoadFromFile(file.c_str(), -1));
    EXPECT_EQ(want, Lines(b));
}

TEST(SyntaxBufferLoad, MissingAndReadOnlyFiles)
{
    TempDir dir;
    CSyntaxEditBuffer b(nullptr);
    EXPECT_EQ(0, b.LoadFromFile(dir.Path("none.txt").c_str(), -1));
    EXPECT_EQ(0, b.LoadFromFile(nullptr, -1));

    std::string file = dir.Path("ro.txt");
    WriteBytes(file, "keep\r\n");
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(1, b.LoadFromFile(file.c_str(), -1));
    EXPECT_EQ(1, b.GetReadOnly());
    int el = 0, ec = 0;
    EXPECT_EQ(0, b.InsertText(nullptr, 0, 0, "x", el, ec, 4));
    EXPECT_EQ(0, b.DeleteText(nullptr, 0, 0, 0, 2, 9));
    EXPECT_EQ((std::vector<std::string>{"keep", ""}), Lines(b));
    EXPECT_EQ(0, b.CanUndo());
}

// ---- save ----

TEST(SyntaxBufferSave, ModesAndTrailingBlanks)
{
    struct Case {
        std::vector<std::string> lines;
        int mode;
        const char* bytes;
    } cases[] = {
        {{"x  ", "y"}, 0, "x\r\ny"},
        {{"x  ", "y"}, 1, "x\n\ry"},
        {{"x  ", "y"}, 2, "x\ny"},
        {{"a\t \t", "", " b "}, 0, "a\r\n\r\n b"},
        {{""}, 0, ""},
        {{"a", ""}, 2, "a\n"},
    };
    TempDir dir;
    std::string file = dir.Path("save.txt");
    for (const Case& c : cases) {
        CSyntaxEditBuffer b(nullptr);
        Fill(b, c.lines);
        ASSERT_EQ(1, b.SaveToFile(file.c_str(), c.mode, 1));
        EXPECT_EQ(c.bytes, ReadBytes(file)) << "mode " << c.mode;
    }
    // Mode -1 writes the buffer's own style: the one its file was loaded with.
    WriteBytes(file, "p\nq\n");
    CSyntaxEditBuffer b(nullptr);
    ASSERT_EQ(1, b.LoadFromFile(file.c_str(), -1));
    ASSERT_EQ(1, Insert(b, 0, 1, "!"));
    ASSERT_EQ(1, b.SaveToFile(file.c_str(), -1, 1));
    EXPECT_EQ("p!\nq\n", ReadBytes(file));
    // Nothing but the file is left in the folder: the temporary file became it.
    EXPECT_EQ(std::vector<std::string>{"save.txt"}, dir.Files());
}

TEST(SyntaxBufferSave, BackupKeepsThePreviousFile)
{
    TempDir dir;
    std::string file = dir.Path("doc.txt");
    std::string bak = dir.Path("doc.txt.bak");
    WriteBytes(file, "first");
    WriteBytes(bak, "ancient");
    CSyntaxEditBuffer b(nullptr);
    ASSERT_EQ(1, b.LoadFromFile(file.c_str(), -1));
    b.SetMakeBackup(1);
    ASSERT_EQ(1, Insert(b, 0, 5, " edit"));
    ASSERT_EQ(1, b.SaveToFile(file.c_str(), -1, 1));
    EXPECT_EQ("first edit", ReadBytes(file));
    EXPECT_EQ("first", ReadBytes(bak));
    // A second save backs up the first save.
    ASSERT_EQ(1, Insert(b, 0, 0, ">"));
    ASSERT_EQ(1, b.SaveToFile(file.c_str(), -1, 1));
    EXPECT_EQ(">first edit", ReadBytes(file));
    EXPECT_EQ("first edit", ReadBytes(bak));
    // Without the setting no backup is made: a new file name has none.
    std::string other = dir.Path("other.txt");
    b.SetMakeBackup(0);
    ASSERT_EQ(1, b.SaveToFile(other.c_str(), -1, 1));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((other + ".bak").c_str()));
}

TEST(SyntaxBufferSave, FailedReplaceLeavesTheOldFileWhole)
{
    TempDir dir;
    std::string file = dir.Path("locked.txt");
    WriteBytes(file, "precious\r\ntext");
    CSyntaxEditBuffer b(nullptr);
    ASSERT_EQ(1, b.LoadFromFile(file.c_str(), -1));
    b.SetReadOnly(0);
    ASSERT_EQ(1, Insert(b, 0, 0, "changed "));
    ASSERT_EQ(1, b.IsModified());
    // A read-only file refuses to be replaced.
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(0, b.SaveToFile(file.c_str(), -1, 1));
    EXPECT_EQ("precious\r\ntext", ReadBytes(file));
    EXPECT_EQ(1, b.IsModified());
    EXPECT_EQ(std::vector<std::string>{"locked.txt"}, dir.Files());
    // So does a file another program holds open without sharing its deletion.
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE held = ::CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(0, b.SaveToFile(file.c_str(), -1, 1));
    ::CloseHandle(held);
    EXPECT_EQ("precious\r\ntext", ReadBytes(file));
    EXPECT_EQ(1, b.IsModified());
    EXPECT_EQ(std::vector<std::string>{"locked.txt"}, dir.Files());
    // And a folder that does not exist, before anything is written.
    EXPECT_EQ(0, b.SaveToFile(dir.Path("no\\such\\file.txt").c_str(), -1, 1));
    EXPECT_EQ(1, b.IsModified());
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(1, b.SaveToFile(file.c_str(), -1, 1));
    EXPECT_EQ("changed precious\r\ntext", ReadBytes(file));
    EXPECT_EQ(0, b.IsModified());
}

// ---- changes ----

TEST(SyntaxBufferEdit, InsertSplitsAtEveryBreak)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        CPoint end;
    } cases[] = {
        {"1\r\n2", {"a1", "2b"}, CPoint(1, 1)},
        {"1\n2", {"a1", "2b"}, CPoint(1, 1)},
        {"1\r2", {"a1", "2b"}, CPoint(1, 1)},
        {"1\n\r2", {"a1", "2b"}, CPoint(1, 1)},
        {"\n\n", {"a", "", "b"}, CPoint(0, 2)},
        {"\r\n\r\n", {"a", "", "b"}, CPoint(0, 2)},
        {"xyz", {"axyzb"}, CPoint(4, 0)},
        {"", {"ab"}, CPoint(1, 0)},
    };
    for (const Case& c : cases) {
        CSyntaxEditBuffer b(nullptr);
        Fill(b, {"ab"});
        int el = -1, ec = -1;
        ASSERT_EQ(1, b.InsertText(nullptr, 0, 1, c.text, el, ec, 1)) << Escape(c.text);
        EXPECT_EQ(c.lines, Lines(b)) << Escape(c.text);
        EXPECT_EQ(c.end, CPoint(ec, el)) << Escape(c.text);
        for (const std::string& l : Lines(b))
            EXPECT_EQ(std::string::npos, l.find_first_of("\r\n"));
    }
}

TEST(SyntaxBufferEdit, DeleteAndGetText)
{
    CSyntaxEditBuffer b(nullptr);
    Fill(b, {"alpha", "beta", "gamma"});
    CString t;
    b.GetText(0, 2, 2, 3, t);
    EXPECT_STREQ("pha\r\nbeta\r\ngam", t);
    b.GetText(1, 1, 1, 3, t, "\n");
    EXPECT_STREQ("et", t);
    // Ranges outside the text, or backwards, change nothing and record nothing.
    int el = 0, ec = 0;
    EXPECT_EQ(0, b.InsertText(nullptr, 3, 0, "x", el, ec, 4));
    EXPECT_EQ(0, b.InsertText(nullptr, 0, 6, "x", el, ec, 4));
    EXPECT_EQ(0, b.DeleteText(nullptr, 0, 3, 0, 2, 9));
    EXPECT_EQ(0, b.DeleteText(nullptr, 1, 0, 2, 9, 9));
    EXPECT_EQ(0, b.DeleteText(nullptr, -1, 0, 0, 1, 9));
    EXPECT_EQ(0, b.CanUndo());
    b.GetText(2, 0, 0, 1, t);
    EXPECT_STREQ("", t);
    ASSERT_EQ(1, b.DeleteText(nullptr, 0, 2, 2, 3, 9));
    EXPECT_EQ(std::vector<std::string>{"alma"}, Lines(b));
    CPoint pt;
    ASSERT_EQ(1, b.Undo(pt));
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta", "gamma"}), Lines(b));
    EXPECT_EQ(CPoint(3, 2), pt);
}

TEST(SyntaxBufferEdit, UpdateContextsMovePoints)
{
    // Insertion from (2,1) to (4,3); deletion of (2,1)..(4,3).
    CInsertContext ins(CPoint(2, 1), CPoint(4, 3));
    CDeleteContext del(CPoint(2, 1), CPoint(4, 3));
    struct Case {
        CPoint in, afterInsert, afterDelete;
    } cases[] = {
        {CPoint(9, 0), CPoint(9, 0), CPoint(9, 0)}, // line before: stays
        {CPoint(1, 1), CPoint(1, 1), CPoint(1, 1)}, // start line, before the start
        {CPoint(2, 1), CPoint(2, 1), CPoint(2, 1)}, // at the start
        {CPoint(5, 1), CPoint(7, 3), CPoint(2, 1)}, // start line after the start
        {CPoint(0, 2), CPoint(0, 4), CPoint(2, 1)}, // inside the deleted range
        {CPoint(3, 3), CPoint(3, 5), CPoint(2, 1)}, // end line before the end
        {CPoint(4, 3), CPoint(4, 5), CPoint(2, 1)}, // at the end
        {CPoint(7, 3), CPoint(7, 5), CPoint(5, 1)}, // end line after the end
        {CPoint(1, 6), CPoint(1, 8), CPoint(1, 4)}, // later line
    };
    for (const Case& c : cases) {
        CPoint a = c.in, d = c.in;
        ins.RecalcPoint(a);
        del.RecalcPoint(d);
        EXPECT_EQ(c.afterInsert, a) << c.in.x << "," << c.in.y;
        EXPECT_EQ(c.afterDelete, d) << c.in.x << "," << c.in.y;
    }
}

TEST(SyntaxBufferEdit, LineFlags)
{
    CSyntaxEditBuffer b(nullptr);
    Fill(b, {"a", "b", "c"});
    EXPECT_EQ(-1, b.GetLineWithFlag(4));
    b.SetLineFlag(1, 4, 1, 1);
    EXPECT_EQ(1, b.GetLineWithFlag(4));
    // Set elsewhere with remove-from-others: the bit moves.
    b.SetLineFlag(2, 4, 1, 1);
    EXPECT_EQ(2, b.GetLineWithFlag(4));
    EXPECT_EQ(0u, b.GetLineFlags(1));
    // Without it, two lines may hold the bit.
    b.SetLineFlag(0, 4, 1, 0);
    EXPECT_EQ(0, b.GetLineWithFlag(4));
    EXPECT_EQ(4u, b.GetLineFlags(2));
    // Line -1 is the first line with the bit.
    b.SetLineFlag(-1, 4, 0, 1);
    EXPECT_EQ(0u, b.GetLineFlags(0));
    EXPECT_EQ(2, b.GetLineWithFlag(4));
    // Not exactly one bit: nothing.
    b.SetLineFlag(1, 6, 1, 1);
    EXPECT_EQ(0u, b.GetLineFlags(1));
    EXPECT_EQ(-1, b.GetLineWithFlag(6));
}

// ---- undo ----

TEST(SyntaxBufferUndo, GroupsRevertNewestFirst)
{
    CSyntaxEditBuffer b(nullptr);
    Fill(b, {"abc"});
    // One group of three records: insert, delete, insert.
    b.BeginUndoGroup(0);
    ASSERT_EQ(1, Insert(b, 0, 3, "de"));        // abcde
    ASSERT_EQ(1, b.DeleteText(nullptr, 0, 0, 0, 1, 9)); // bcde
    ASSERT_EQ(1, Insert(b, 0, 2, "\r\nX"));     // bc / Xde
    b.FlushUndoGroup(nullptr);
    // A second group.
    ASSERT_EQ(1, Insert(b, 1, 0, "Y"));
    EXPECT_EQ((std::vector<std::string>{"bc", "YXde"}), Lines(b));

    CPoint pt;
    ASSERT_EQ(1, b.CanUndo());
    b.Undo(pt);
    EXPECT_EQ((std::vector<std::string>{"bc", "Xde"}), Lines(b));
    EXPECT_EQ(CPoint(0, 1), pt);
    b.Undo(pt);
    EXPECT_EQ(std::vector<std::string>{"abc"}, Lines(b));
    // The group's oldest record was an insertion at (3, 0).
    EXPECT_EQ(CPoint(3, 0), pt);
    EXPECT_EQ(0, b.CanUndo());

    ASSERT_EQ(1, b.CanRedo());
    b.Redo(pt);
    EXPECT_EQ((std::vector<std::string>{"bc", "Xde"}), Lines(b));
    EXPECT_EQ(CPoint(1, 1), pt);
    b.Redo(pt);
    EXPECT_EQ((std::vector<std::string>{"bc", "YXde"}), Lines(b));
    EXPECT_EQ(0, b.CanRedo());

    // A new change after an undo ends the redo history.
    b.Undo(pt);
    ASSERT_EQ(1, Insert(b, 0, 0, "Z"));
    EXPECT_EQ(0, b.CanRedo());

    // A new text starts without history: nothing of the old one is redone.
    b.Undo(pt);
    ASSERT_EQ(1, b.InitNew(2));
    EXPECT_EQ(0, b.CanUndo());
    EXPECT_EQ(0, b.CanRedo());
    EXPECT_EQ(0, b.IsModified());
    EXPECT_EQ(2, b.GetCRLFMode());
}

TEST(SyntaxBufferUndo, MergedGroupContinuesThePrevious)
{
    CSyntaxEditBuffer b(nullptr);
    Fill(b, {""});
    const char* keys[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        b.BeginUndoGroup(i > 0);
        ASSERT_EQ(1, Insert(b, 0, i, keys[i]));
        b.FlushUndoGroup(nullptr);
    }
    CPoint pt;
    b.Undo(pt);
    EXPECT_EQ(std::vector<std::string>{""}, Lines(b));
    EXPECT_EQ(0, b.CanUndo());
}

TEST(SyntaxBufferUndo, LimitDropsTheOldestGroupOrGrows)
{
    CSyntaxEditBuffer b(nullptr);
    Fill(b, {""});
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(1, Insert(b, 0, 0, i == 0 ? "first" : "x"));
    EXPECT_EQ(10000, b.GetUndoRecordCount());
    ASSERT_EQ(1, Insert(b, 0, 0, "y"));
    EXPECT_EQ(10000, b.GetUndoRecordCount());
    EXPECT_EQ(10000, b.GetUndoLimit());
    // Undoing everything leaves the oldest insertion, whose record went.
    CPoint pt;
    while (b.CanUndo())
        b.Undo(pt);
    EXPECT_EQ(std::vector<std::string>{"first"}, Lines(b));

    // One group of 10000 records: the limit grows instead.
    CSyntaxEditBuffer g(nullptr);
    Fill(g, {""});
    g.BeginUndoGroup(0);
    for (int i = 0; i < 10001; ++i)
        ASSERT_EQ(1, Insert(g, 0, 0, "x"));
    g.FlushUndoGroup(nullptr);
    EXPECT_EQ(10001, g.GetUndoRecordCount());
    EXPECT_EQ(10001, g.GetUndoLimit());
    g.Undo(pt);
    EXPECT_EQ(std::vector<std::string>{""}, Lines(g));
}

TEST(SyntaxBufferUndo, ModifiedFlagFollowsTheSavedState)
{
    TempDir dir;
    std::string file = dir.Path("mod.txt");
    CSyntaxEditBuffer b(nullptr);
    Fill(b, {""});
    CPoint pt;
    ASSERT_EQ(1, Insert(b, 0, 0, "a"));
    EXPECT_EQ(1, b.IsModified());
    ASSERT_EQ(1, b.SaveToFile(file.c_str(), 0, 1));
    EXPECT_EQ(0, b.IsModified());
    b.Undo(pt);
    EXPECT_EQ(1, b.IsModified());
    b.Redo(pt);
    EXPECT_EQ(0, b.IsModified());
    // A save that keeps the flag does not move the saved state.
    ASSERT_EQ(1, Insert(b, 0, 1, "b"));
    ASSERT_EQ(1, b.SaveToFile(file.c_str(), 0, 0));
    EXPECT_EQ(1, b.IsModified());
    b.Undo(pt);
    EXPECT_EQ(0, b.IsModified());

    // The saved state inside a redo history that a new change ends is gone:
    // reaching the same number of records again is not the saved text.
    b.Undo(pt);
    EXPECT_EQ(1, b.IsModified());
    ASSERT_EQ(1, Insert(b, 0, 0, "q"));
    b.Undo(pt);
    b.Redo(pt);
    EXPECT_EQ(1, b.IsModified());
}

TEST(SyntaxBufferUndo, ModifiedFlagAfterTheOldestGroupDrops)
{
    TempDir dir;
    std::string file = dir.Path("drop.txt");
    CSyntaxEditBuffer b(nullptr);
    Fill(b, {""});
    b.SetUndoLimit(3);
    for (const char* t : {"1", "2", "3"})
        ASSERT_EQ(1, Insert(b, 0, 0, t));
    ASSERT_EQ(1, b.SaveToFile(file.c_str(), 0, 1));
    ASSERT_EQ(1, Insert(b, 0, 0, "4")); // drops the record of "1"
    EXPECT_EQ(3, b.GetUndoRecordCount());
    EXPECT_EQ(1, b.IsModified());
    CPoint pt;
    b.Undo(pt);
    EXPECT_EQ(std::vector<std::string>{"321"}, Lines(b));
    EXPECT_EQ(0, b.IsModified());
    b.Redo(pt);
    EXPECT_EQ(1, b.IsModified());

    // Once the saved state itself has dropped out, no undo reaches it.
    for (const char* t : {"5", "6", "7"})
        ASSERT_EQ(1, Insert(b, 0, 0, t));
    while (b.CanUndo()) {
        b.Undo(pt);
        EXPECT_EQ(1, b.IsModified());
    }
}

// ---- portable text rules ----

TEST(SyntaxText, ModeDetectionAndLineCollection)
{
    struct Case {
        std::string bytes;
        int mode;
    } cases[] = {{"", 0}, {"abc", 0}, {"a\r\nb", 0}, {"a\n\rb", 1}, {"a\nb", 2}, {"\n", 2}, {"\r\n\n", 0}, {"a\n", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.mode, syntaxtext::DetectCrLfMode(c.bytes.data(), c.bytes.size())) << Escape(c.bytes);

    // Bytes fed in pieces give the same lines as at once, even with a CR LF
    // pair cut between two pieces.
    syntaxtext::LineCollector whole, split;
    std::string text = "one\r\ntwo\r\n\r\nthree";
    whole.Feed(text.data(), text.size());
    whole.Finish();
    for (char c : text)
        split.Feed(&c, 1);
    split.Finish();
    EXPECT_EQ((std::vector<std::string>{"one", "two", "", "three"}), whole.Lines());
    EXPECT_EQ(whole.Lines(), split.Lines());
}

TEST(SyntaxText, ColumnsWithTabs)
{
    const char* line = "a\tb\t\tc";
    int n = 6;
    // Visual columns with tab size 4: a=0, tab=1..3, b=4, tab=5..7, tab=8..11, c=12.
    int want[] = {0, 1, 4, 5, 8, 12, 13};
    for (int i = 0; i <= n; ++i)
        EXPECT_EQ(want[i], syntaxtext::VisualColumn(line, n, i, 4)) << i;
    struct Hit {
        int column, index;
    } hits[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {5, 3}, {7, 3}, {8, 4}, {11, 4}, {12, 5}, {13, 6}, {40, 6}};
    for (const Hit& h : hits)
        EXPECT_EQ(h.index, syntaxtext::IndexAtColumn(line, n, h.column, 4)) << h.column;
    EXPECT_EQ("a   b", syntaxtext::ExpandTabs("a\tb", 3, 0, 4, false, '>'));
    EXPECT_EQ("a>  b", syntaxtext::ExpandTabs("a\tb", 3, 0, 4, true, '>'));
    // A piece starting at column 2 reaches the stop at 4.
    EXPECT_EQ("> x", syntaxtext::ExpandTabs("\tx", 2, 2, 4, true, '>'));
}

TEST(SyntaxText, FindInLine)
{
    using namespace syntaxtext;
    struct Case {
        const char* line;
        const char* what;
        int from, before;
        unsigned flags;
        int first, last;
    } cases[] = {
        {"aaa a", "a", 0, -1, FIND_WHOLE_WORD, 4, 4},
        {"aaa a", "a", 0, -1, 0, 0, 4},
        {"Foo foo FOO", "foo", 0, -1, 0, 0, 8},
        {"Foo foo FOO", "foo", 0, -1, FIND_MATCH_CASE, 4, 4},
        {"Foo foo FOO", "foo", 1, -1, 0, 4, 8},
        {"Foo foo FOO", "foo", 0, 8, 0, 0, 4},
        {"x_y xy", "xy", 0, -1, FIND_WHOLE_WORD, 4, 4},
        {"abc", "abcd", 0, -1, 0, -1, -1},
        {"abc", "", 0, -1, 0, -1, -1},
        // At the start of the part the left side is not tested.
        {"xfoo", "foo", 1, -1, FIND_WHOLE_WORD, 1, 1},
    };
    for (const Case& c : cases) {
        int n = (int)std::string(c.line).size();
        EXPECT_EQ(c.first, FindFirst(c.line, n, c.what, c.from, c.before, c.flags)) << c.line << " / " << c.what;
        EXPECT_EQ(c.last, FindLast(c.line, n, c.what, c.from, c.before, c.flags)) << c.line << " / " << c.what;
    }
}

} // namespace
