/*
 * Text is held as an array of line records that each own a block of characters. Recorded edits go
 * through InternalInsertText and InternalDeleteText, which change the lines, tell the view and set
 * the modified flag. InsertText and DeleteText wrap that pair and add an undo record; Undo and
 * Redo replay records through the same pair without recording. The history position divides
 * records to undo from records to redo, and comparing it with the position of the last save
 * decides the modified flag. Loading and saving leave the splitting and trimming of lines to the
 * syntaxtext helpers.
 */
#include "widgets/syntaxedit/SyntaxEditBuffer.h"

#include <cstring>

#include "widgets/syntaxedit/SyntaxEditCtrl.h"
#include "widgets/syntaxedit/SyntaxText.h"

namespace {
const DWORD LOAD_BLOCK = 32768;
const int UNDO_LIMIT = 10000;
const size_t LINE_GROWTH = 4096;

// The result is always larger than the length: 0 and 15 give 16, while 16 gives 32. An empty line
// therefore owns a block too.
int RoundCapacity(int length) { return (length / 16 + 1) * 16; }
} // namespace

// ---- update contexts ----

void CInsertContext::RecalcPoint(CPoint& pt)
{
    if (pt.y < m_ptStart.y)
        return;
    if (pt.y > m_ptStart.y) {
        pt.y += m_ptEnd.y - m_ptStart.y;
        return;
    }
    // A point exactly at the insertion start stays in front of the new text.
    if (pt.x <= m_ptStart.x)
        return;
    pt.y += m_ptEnd.y - m_ptStart.y;
    pt.x = m_ptEnd.x + (pt.x - m_ptStart.x);
}

void CDeleteContext::RecalcPoint(CPoint& pt)
{
    if (pt.y < m_ptStart.y)
        return;
    if (pt.y > m_ptEnd.y) {
        pt.y -= m_ptEnd.y - m_ptStart.y;
        return;
    }
    if (pt.y == m_ptEnd.y && pt.x >= m_ptEnd.x) {
        pt.y = m_ptStart.y;
        pt.x = m_ptStart.x + (pt.x - m_ptEnd.x);
        return;
    }
    if (pt.y == m_ptStart.y && pt.x <= m_ptStart.x)
        return;
    pt = m_ptStart;
}

// ---- lines ----

CSyntaxEditBuffer::CSyntaxEditBuffer(CSyntaxEditCtrl* view)
    : m_bReadOnly(0), m_bModified(0), m_nCRLFMode(0), m_bCreateBackupFile(0), m_nUndoBufSize(UNDO_LIMIT),
      m_nUndoPosition(0), m_nSyncPosition(0), m_bUndoGroup(0), m_bUndoBeginGroup(0), m_pView(view), m_bGroupChanged(0)
{
    // The view already gets its UPDATE_RESET call from here, before the constructor has returned.
    InitNew(0);
}

CSyntaxEditBuffer::~CSyntaxEditBuffer() { FreeAll(); }

// A LineRecord is a plain struct that the vector copies by value, so its block is freed by hand: a
// record must pass through here before it is erased.
void CSyntaxEditBuffer::FreeLine(LineRecord& rec)
{
    delete[] rec.chars;
    rec.chars = nullptr;
    rec.length = rec.capacity = 0;
}

// Takes a new block without releasing an old one, so the record must not own characters yet.
void CSyntaxEditBuffer::SetLineText(LineRecord& rec, const char* text, int length)
{
    rec.length = length;
    rec.capacity = RoundCapacity(length);
    rec.chars = new char[(size_t)rec.capacity];
    if (length > 0)
        std::memcpy(rec.chars, text, (size_t)length);
}

// Leaves no lines at all, not even an empty one, so no position is valid until a line is added.
void CSyntaxEditBuffer::FreeAll()
{
    for (LineRecord& rec : m_aLines)
        FreeLine(rec);
    m_aLines.clear();
    m_aUndoBuf.clear();
    m_nUndoPosition = 0;
    m_nSyncPosition = 0;
}

void CSyntaxEditBuffer::UpdateViews(CSyntaxEditCtrl* source, CUpdateContext* context, unsigned long flags, int line)
{
    if (m_pView)
        m_pView->UpdateView(source, context, flags, line);
}

int CSyntaxEditBuffer::InitNew(int crlfMode)
{
    // Appends one empty line, since IsValidPoint refuses every position in a text without lines.
    // Lines already present are not removed, so replacing a text needs FreeAll first.
    InsertLine("", 0, -1);
    // The history belongs to the text before: with the position at 0 its
    // records would otherwise be redone onto this one.
    m_aUndoBuf.clear();
    m_nCRLFMode = crlfMode;
    m_bReadOnly = 0;
    m_bModified = 0;
    m_nUndoPosition = 0;
    m_nSyncPosition = 0;
    m_bUndoGroup = 0;
    m_bUndoBeginGroup = 0;
    // A successful load resets the limit as well, so SetUndoLimit has to follow either call to
    // have an effect.
    m_nUndoBufSize = UNDO_LIMIT;
    UpdateViews(nullptr, nullptr, UPDATE_RESET, -1);
    return 1;
}

// A building block without a read-only check, undo record or report to the view. Length -1
// measures the text up to its terminator, and a line number outside the text appends. Growing the
// vector can move the records, so references to them do not survive this call.
void CSyntaxEditBuffer::InsertLine(const char* text, int length, int line)
{
    if (length == -1)
        length = text ? (int)std::strlen(text) : 0;
    if (!text)
        length = 0;
    // The braces zero the flags, so a new line starts without flag bits.
    LineRecord rec{};
    SetLineText(rec, text, length);
    if (line < 0 || line > (int)m_aLines.size())
        m_aLines.push_back(rec);
    else
        m_aLines.insert(m_aLines.begin() + line, rec);
}

// The line index is not checked here; callers must pass an existing line.
void CSyntaxEditBuffer::AppendLine(int line, const char* text, int length)
{
    if (!text)
        return;
    if (length == -1)
        length = (int)std::strlen(text);
    if (length == 0)
        return;
    LineRecord& rec = m_aLines[line];
    int newLength = rec.length + length;
    // The test includes equality to keep the capacity above the length: a line of 10 in a block of
    // 16 that grows by 6 moves to a block of 32.
    if (newLength >= rec.capacity) {
        int capacity = RoundCapacity(newLength);
        char* chars = new char[(size_t)capacity];
        if (rec.length > 0)
            std::memcpy(chars, rec.chars, (size_t)rec.length);
        delete[] rec.chars;
        rec.chars = chars;
        rec.capacity = capacity;
    }
    std::memmove(rec.chars + rec.length, text, (size_t)length);
    rec.length = newLength;
}

// Subtracting 1 and masking removes the lowest set bit: 0x08 leaves 0 and passes, 0x0C leaves 0x08
// and is refused.
static bool IsOneBit(unsigned long flag) { return flag != 0 && (flag & (flag - 1)) == 0; }

int CSyntaxEditBuffer::GetLineWithFlag(unsigned long flag) const
{
    if (!IsOneBit(flag))
        return -1;
    for (int i = 0; i < (int)m_aLines.size(); ++i)
        if (m_aLines[i].flags & flag)
            return i;
    return -1;
}

// By default a flag works as a single marker: setting it on one line takes it from the first line
// that holds it. Line -1 means the line holding the flag now, which is useful for clearing it;
// setting it that way changes nothing.
void CSyntaxEditBuffer::SetLineFlag(int line, unsigned long flag, int set, int removeFromPreviousLine)
{
    if (!IsOneBit(flag))
        return;
    if (line == -1) {
        line = GetLineWithFlag(flag);
        if (line == -1)
            return;
        removeFromPreviousLine = 0;
    }
    if (line < 0 || line >= (int)m_aLines.size())
        return;
    unsigned long newFlags = set ? (m_aLines[line].flags | flag) : (m_aLines[line].flags & ~flag);
    // Past this test a flag being set is not yet on the line, so the search for the previous
    // holder cannot find the line itself.
    if (newFlags == m_aLines[line].flags)
        return;
    if (removeFromPreviousLine && set) {
        int previous = GetLineWithFlag(flag);
        if (previous >= 0) {
            m_aLines[previous].flags &= ~flag;
            UpdateViews(nullptr, nullptr, UPDATE_SINGLELINE | UPDATE_FLAGSONLY, previous);
        }
    }
    m_aLines[line].flags = newFlags;
    UpdateViews(nullptr, nullptr, UPDATE_SINGLELINE | UPDATE_FLAGSONLY, line);
}

void CSyntaxEditBuffer::GetText(int startLine, int startChar, int endLine, int endChar, CString& text,
                                const char* crlf) const
{
    if (!crlf)
        crlf = "\r\n";
    std::string out;
    if (!IsValidRange(startLine, startChar, endLine, endChar)) {
        text.Empty();
        return;
    }
    if (startLine == endLine) {
        const LineRecord& rec = m_aLines[startLine];
        if (endChar > startChar)
            out.assign(rec.chars + startChar, (size_t)(endChar - startChar));
    } else {
        // From character 1 of the first to character 1 of the last of "ab", "cd", "ef", the result
        // is "b", a break, "cd", a break and "e".
        const LineRecord& first = m_aLines[startLine];
        out.assign(first.chars + startChar, (size_t)(first.length - startChar));
        out += crlf;
        for (int i = startLine + 1; i < endLine; ++i) {
            out.append(m_aLines[i].chars, (size_t)m_aLines[i].length);
            out += crlf;
        }
        out.append(m_aLines[endLine].chars, (size_t)endChar);
    }
    text = CString(out.data(), (int)out.size());
}

// ---- files ----

int CSyntaxEditBuffer::LoadFromFile(const char* fileName, int crlfMode)
{
    // The old text and history go before the file is tried, so a file that cannot be opened leaves
    // the buffer without lines.
    FreeAll();
    // Asking for the attributes first also catches a null name, and their read-only bit is used
    // once the text is loaded.
    DWORD attributes = fileName ? ::GetFileAttributesA(fileName) : INVALID_FILE_ATTRIBUTES;
    HANDLE file = attributes == INVALID_FILE_ATTRIBUTES
                      ? INVALID_HANDLE_VALUE
                      : ::CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        UpdateViews(nullptr, nullptr, UPDATE_RESET, -1);
        return 0;
    }
    std::vector<char> block(LOAD_BLOCK);
    DWORD got = 0;
    if (!::ReadFile(file, block.data(), LOAD_BLOCK, &got, nullptr)) {
        ::CloseHandle(file);
        UpdateViews(nullptr, nullptr, UPDATE_RESET, -1);
        return 0;
    }
    if (crlfMode == -1)
        crlfMode = syntaxtext::DetectCrLfMode(block.data(), got);
    m_nCRLFMode = crlfMode;
    m_aLines.reserve(LINE_GROWTH);

    syntaxtext::LineCollector collector;
    int result = 1;
    while (got > 0) {
        collector.Feed(block.data(), got);
        // Move the finished lines out as they come, keeping the memory of one copy.
        std::vector<std::string>& lines = collector.Lines();
        for (std::string& s : lines) {
            // Room grows by a fixed 4096 records, where push_back alone would grow in proportion
            // to the size.
            if (m_aLines.size() == m_aLines.capacity())
                m_aLines.reserve(m_aLines.size() + LINE_GROWTH);
            InsertLine(s.data(), (int)s.size(), -1);
        }
        // Keeps the next round from inserting the same lines again.
        lines.clear();
        if (!::ReadFile(file, block.data(), LOAD_BLOCK, &got, nullptr)) {
            result = 0;
            break;
        }
    }
    ::CloseHandle(file);
    if (!result) {
        // The lines read so far stay; the view forgets positions beyond them.
        UpdateViews(nullptr, nullptr, UPDATE_RESET, -1);
        return 0;
    }
    // Finish can still yield text held back at the end of the last block, so the lines are taken
    // over once more.
    collector.Finish();
    for (std::string& s : collector.Lines())
        InsertLine(s.data(), (int)s.size(), -1);

    // A file marked read-only on disk makes the buffer refuse edits, undo and redo until
    // SetReadOnly(0) is called.
    m_bReadOnly = (attributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0;
    m_bModified = 0;
    m_bUndoGroup = 0;
    m_bUndoBeginGroup = 0;
    m_nUndoPosition = 0;
    m_nSyncPosition = 0;
    m_nUndoBufSize = UNDO_LIMIT;
    UpdateViews(nullptr, nullptr, UPDATE_RESET, -1);
    return 1;
}

namespace {
bool WriteAll(HANDLE file, const char* data, size_t size)
{
    while (size > 0) {
        // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 256 MB.
        DWORD chunk = size > 0x10000000 ? 0x10000000 : (DWORD)size;
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written != chunk)
            return false;
        data += chunk;
        size -= chunk;
    }
    return true;
}

// The folder part of a file name ("." when it has none).
std::string FolderOf(const char* fileName)
{
    std::string name(fileName);
    size_t cut = name.find_last_of("\\/");
    if (cut == std::string::npos) {
        // "C:name" lies in the current folder of drive C, which "C:" names and "." might not.
        if (name.size() >= 2 && name[1] == ':')
            return name.substr(0, 2);
        return ".";
    }
    // A root keeps its separator: "C:\a.txt" gives "C:\", because "C:" alone would mean the
    // drive's current folder.
    if (cut == 0 || (cut == 2 && name[1] == ':'))
        return name.substr(0, cut + 1);
    return name.substr(0, cut);
}
} // namespace

int CSyntaxEditBuffer::SaveToFile(const char* fileName, int crlfMode, int clearModified)
{
    if (!fileName || !*fileName)
        return 0;
    char tempName[MAX_PATH + 16];
    // The 0 makes this call create the file as well as name it, so each later failure has to
    // delete it. Using the target's own folder keeps the final rename on one volume.
    if (!::GetTempFileNameA(FolderOf(fileName).c_str(), "CRE", 0, tempName))
        return 0;
    HANDLE file = ::CreateFileA(tempName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ::DeleteFileA(tempName);
        return 0;
    }
    const char* crlf = syntaxtext::LineBreak(crlfMode == -1 ? m_nCRLFMode : crlfMode);
    size_t crlfLength = std::strlen(crlf);
    bool ok = true;
    for (int i = 0; ok && i < (int)m_aLines.size(); ++i) {
        const LineRecord& rec = m_aLines[i];
        // Only the written copy is shortened; the line in memory keeps its full length.
        int length = syntaxtext::TrimmedLength(rec.chars, rec.length);
        ok = WriteAll(file, rec.chars, (size_t)length);
        // Breaks stand between lines, not after the last. A file ends with a break when the last
        // line is empty.
        if (ok && i + 1 < (int)m_aLines.size())
            ok = WriteAll(file, crlf, crlfLength);
    }
    // A failed close counts as a failed save, because the temporary file may only replace the old
    // one when it is complete.
    if (!::CloseHandle(file))
        ok = false;
    if (!ok) {
        ::DeleteFileA(tempName);
        return 0;
    }

    // The old file stays in place until the new one replaces it in one rename;
    // the backup is a copy, so there is never a moment without the file.
    DWORD attributes = ::GetFileAttributesA(fileName);
    bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A read-only file is never replaced (not every file system refuses it).
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        ::DeleteFileA(tempName);
        return 0;
    }
    if (m_bCreateBackupFile && exists) {
        std::string backup = std::string(fileName) + ".bak";
        ::DeleteFileA(backup.c_str());
        // Without its backup the save is given up and the old file stays.
        if (!::CopyFileA(fileName, backup.c_str(), FALSE)) {
            ::DeleteFileA(tempName);
            return 0;
        }
    }
    if (!::MoveFileExA(tempName, fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileA(tempName);
        return 0;
    }
    // A save with clearModified 0 leaves the sync position alone, so undo and redo go on judging
    // the text against the earlier save.
    if (clearModified) {
        SetModified(0);
        m_nSyncPosition = m_nUndoPosition;
    }
    return 1;
}

// ---- changes ----

bool CSyntaxEditBuffer::IsValidPoint(int line, int pos) const
{
    // The position may equal the length: that is the place behind the last character, where text
    // can be added.
    return line >= 0 && line < (int)m_aLines.size() && pos >= 0 && pos <= m_aLines[line].length;
}

bool CSyntaxEditBuffer::IsValidRange(int startLine, int startChar, int endLine, int endChar) const
{
    return IsValidPoint(startLine, startChar) && IsValidPoint(endLine, endChar) &&
           (startLine < endLine || (startLine == endLine && startChar <= endChar));
}

int CSyntaxEditBuffer::InternalInsertText(CSyntaxEditCtrl* source, int line, int pos, const char* text,
                                          int& endLine, int& endChar)
{
    if (m_bReadOnly || !IsValidPoint(line, pos))
        return 0;
    LineRecord& rec = m_aLines[line];
    // The tail is copied out before lines are inserted, since InsertLine can move the records and
    // leave rec dangling.
    std::string rest(rec.chars + pos, (size_t)(rec.length - pos));
    rec.length = pos;

    std::vector<std::string> pieces = syntaxtext::SplitInsertText(text);
    // Relies on SplitInsertText giving at least one piece, even for an empty text.
    AppendLine(line, pieces[0].data(), (int)pieces[0].size());
    int current = line;
    for (size_t i = 1; i < pieces.size(); ++i) {
        ++current;
        InsertLine(pieces[i].data(), (int)pieces[i].size(), current);
    }
    endLine = current;
    // The end is taken before the tail returns, so it marks where the inserted text stops.
    // Inserting "x", a break and "y" after "ab" in "abcd" gives "abx" and "ycd", with the end at
    // character 1 of the second line.
    endChar = m_aLines[current].length;
    AppendLine(current, rest.data(), (int)rest.size());

    // CPoint takes the character as x and the line as y, the reverse of this method's argument
    // order.
    CInsertContext context(CPoint(pos, line), CPoint(endChar, endLine));
    UpdateViews(source, &context, pieces.size() > 1 ? (UPDATE_HORZRANGE | UPDATE_VERTRANGE)
                                                    : (UPDATE_SINGLELINE | UPDATE_HORZRANGE),
                line);
    if (!m_bModified)
        SetModified(1);
    return 1;
}

int CSyntaxEditBuffer::InternalDeleteText(CSyntaxEditCtrl* source, int startLine, int startChar, int endLine,
                                          int endChar)
{
    if (m_bReadOnly || !IsValidRange(startLine, startChar, endLine, endChar))
        return 0;
    unsigned long flags;
    if (startLine == endLine) {
        LineRecord& rec = m_aLines[startLine];
        std::memmove(rec.chars + startChar, rec.chars + endChar, (size_t)(rec.length - endChar));
        rec.length -= endChar - startChar;
        flags = UPDATE_SINGLELINE | UPDATE_HORZRANGE;
    } else {
        LineRecord& last = m_aLines[endLine];
        // The tail of the last line must be saved before its block is freed below.
        std::string rest(last.chars + endChar, (size_t)(last.length - endChar));
        for (int i = startLine + 1; i <= endLine; ++i)
            FreeLine(m_aLines[i]);
        // The second bound of erase is exclusive, hence the + 1 to include endLine. The removed
        // lines' flags go with them, while the start line keeps its own.
        m_aLines.erase(m_aLines.begin() + startLine + 1, m_aLines.begin() + endLine + 1);
        // Deleting from character 2 of "abc" to character 1 of "ghi", with "def" between them,
        // cuts the first line to "ab" and then joins "hi" to give "abhi".
        m_aLines[startLine].length = startChar;
        AppendLine(startLine, rest.data(), (int)rest.size());
        flags = UPDATE_HORZRANGE | UPDATE_VERTRANGE;
    }
    CDeleteContext context(CPoint(startChar, startLine), CPoint(endChar, endLine));
    UpdateViews(source, &context, flags, startLine);
    if (!m_bModified)
        SetModified(1);
    return 1;
}

int CSyntaxEditBuffer::InsertText(CSyntaxEditCtrl* source, int line, int pos, const char* text, int& endLine,
                                  int& endChar, int action)
{
    if (!InternalInsertText(source, line, pos, text, endLine, endChar))
        return 0;
    // Outside a group the change becomes a group of its own and so one undo step. Inside an open
    // group it joins the others, and whoever opened the group flushes it.
    bool ownGroup = !m_bUndoGroup;
    if (ownGroup)
        BeginUndoGroup(0);
    AddUndoRecord(1, CPoint(pos, line), CPoint(endChar, endLine), text, action);
    if (ownGroup)
        FlushUndoGroup(source);
    return 1;
}

int CSyntaxEditBuffer::DeleteText(CSyntaxEditCtrl* source, int startLine, int startChar, int endLine, int endChar,
                                  int action)
{
    CString text;
    // The text has to be read while it still exists, because undo inserts it again. An invalid
    // range gives an empty text here and is refused by the next call.
    GetText(startLine, startChar, endLine, endChar, text, "\r\n");
    if (!InternalDeleteText(source, startLine, startChar, endLine, endChar))
        return 0;
    bool ownGroup = !m_bUndoGroup;
    if (ownGroup)
        BeginUndoGroup(0);
    AddUndoRecord(0, CPoint(startChar, startLine), CPoint(endChar, endLine), text, action);
    if (ownGroup)
        FlushUndoGroup(source);
    return 1;
}

// ---- undo ----

void CSyntaxEditBuffer::AddUndoRecord(int insert, const CPoint& start, const CPoint& end, const char* text,
                                      int action)
{
    // A new change ends the redo history; a saved state inside it is gone.
    if (m_nUndoPosition < (int)m_aUndoBuf.size()) {
        // With 5 records and the position at 3, records 3 and 4 go. A save at position 5 is then
        // out of reach, while one at 2 or 3 stays valid.
        m_aUndoBuf.erase(m_aUndoBuf.begin() + m_nUndoPosition, m_aUndoBuf.end());
        if (m_nSyncPosition > m_nUndoPosition)
            m_nSyncPosition = -1;
    }
    int n = (int)m_aUndoBuf.size();
    if (n >= m_nUndoBufSize) {
        int newest = n - 1;
        // Finds the start of the newest group, which must stay whole. If it fills the limit alone,
        // the limit is raised: one group of 4 records under a limit of 4 makes it 5. Otherwise the
        // oldest group is dropped entire, since undoing half a user action would leave a text that
        // never stood between two actions.
        while (newest > 0 && !(m_aUndoBuf[newest].kind & UNDO_BEGINGROUP))
            --newest;
        if (n - newest >= m_nUndoBufSize) {
            m_nUndoBufSize = n - newest + 1;
        } else {
            int drop = 1;
            while (drop < n && !(m_aUndoBuf[drop].kind & UNDO_BEGINGROUP))
                ++drop;
            m_aUndoBuf.erase(m_aUndoBuf.begin(), m_aUndoBuf.begin() + drop);
            // The positions count records: they move down with them.
            if (m_nSyncPosition >= 0)
                m_nSyncPosition = m_nSyncPosition >= drop ? m_nSyncPosition - drop : -1;
        }
    }
    UndoRecord rec;
    rec.kind = (insert ? UNDO_INSERT : 0) | (m_bUndoBeginGroup ? UNDO_BEGINGROUP : 0);
    // The request is used up by the first record, so later records of the group carry no
    // UNDO_BEGINGROUP and are undone together with it.
    m_bUndoBeginGroup = 0;
    rec.start = start;
    rec.end = end;
    rec.action = action;
    if (text)
        rec.text = text;
    m_aUndoBuf.push_back(std::move(rec));
    // Set from the size, which also accounts for records dropped at the front.
    m_nUndoPosition = (int)m_aUndoBuf.size();
    m_bGroupChanged = 1;
}

void CSyntaxEditBuffer::BeginUndoGroup(int merge)
{
    m_bUndoGroup = 1;
    // With merge the next record gets no begin mark and so extends the previous group. At position
    // 0 there is no group to extend, so it gets the mark anyway.
    m_bUndoBeginGroup = (m_nUndoPosition == 0 || !merge) ? 1 : 0;
    m_bGroupChanged = 0;
}

void CSyntaxEditBuffer::FlushUndoGroup(CSyntaxEditCtrl* view)
{
    // A group that changed nothing reports nothing: the newest record
    // belongs to an earlier action.
    if (view && m_nUndoPosition > 0 && m_bGroupChanged) {
        // The group is still open during the callback, so a record the view adds there would join
        // it; this mark makes it start a new undo step.
        m_bUndoBeginGroup = 1;
        const UndoRecord& rec = m_aUndoBuf[m_nUndoPosition - 1];
        int action = rec.action;
        std::string text = rec.text; // the view may add records
        view->OnEditOperation(action, text.c_str());
    }
    m_bUndoGroup = 0;
}

// Saved at position 3, an undo to 2 leaves the text modified and a redo to 3 clears the flag
// again. A sync position of -1 equals no history position, so the text then stays modified.
void CSyntaxEditBuffer::SetModifiedAfterHistoryMove()
{
    if (m_bModified && m_nUndoPosition == m_nSyncPosition)
        SetModified(0);
    else if (!m_bModified && m_nUndoPosition != m_nSyncPosition)
        SetModified(1);
}

// Returns 1 with an empty history too, leaving the cursor as it was; 0 means read-only.
int CSyntaxEditBuffer::Undo(CPoint& cursor)
{
    if (m_bReadOnly)
        return 0;
    // Goes from the newest record back to the one that begins the group. Each record's positions
    // fit the text as it stood right after that change, so the order cannot be altered.
    while (m_nUndoPosition > 0) {
        --m_nUndoPosition;
        const UndoRecord rec = m_aUndoBuf[m_nUndoPosition];
        if (rec.kind & UNDO_INSERT) {
            InternalDeleteText(nullptr, rec.start.y, rec.start.x, rec.end.y, rec.end.x);
            cursor = rec.start;
        } else {
            int endLine = 0, endChar = 0;
            InternalInsertText(nullptr, rec.start.y, rec.start.x, rec.text.c_str(), endLine, endChar);
            cursor = rec.end;
        }
        if (rec.kind & UNDO_BEGINGROUP)
            break;
    }
    SetModifiedAfterHistoryMove();
    return 1;
}

int CSyntaxEditBuffer::Redo(CPoint& cursor)
{
    if (m_bReadOnly)
        return 0;
    while (m_nUndoPosition < (int)m_aUndoBuf.size()) {
        const UndoRecord rec = m_aUndoBuf[m_nUndoPosition];
        if (rec.kind & UNDO_INSERT) {
            int endLine = 0, endChar = 0;
            InternalInsertText(nullptr, rec.start.y, rec.start.x, rec.text.c_str(), endLine, endChar);
            cursor = rec.end;
        } else {
            InternalDeleteText(nullptr, rec.start.y, rec.start.x, rec.end.y, rec.end.x);
            cursor = rec.start;
        }
        ++m_nUndoPosition;
        // Here the begin mark of the next record ends the group, while in Undo it is the record's
        // own. With marks on records 0 and 2, a redo from position 0 replays 0 and 1 and stops at
        // 2.
        if (m_nUndoPosition >= (int)m_aUndoBuf.size() || (m_aUndoBuf[m_nUndoPosition].kind & UNDO_BEGINGROUP))
            break;
    }
    SetModifiedAfterHistoryMove();
    return 1;
}

// The sync position is not touched, so clearing the flag through this call alone does not make the
// current state count as saved.
void CSyntaxEditBuffer::SetModified(int modified)
{
    m_bModified = modified;
    if (m_pView)
        m_pView->SetModified(modified);
}
