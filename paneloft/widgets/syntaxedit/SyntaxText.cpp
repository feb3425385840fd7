/*
 * Turns raw bytes into lines, and positions within a line into visual columns and back, using only
 * the characters and lengths passed in. LineCollector alone keeps state: Feed may be called for
 * block after block, and Finish once after the last. The column functions share one tab rule, so
 * measuring, locating and drawing agree on where a tab ends. FindFirst and FindLast share their
 * clamping and their match test and differ only in the direction they walk.
 */
#include "widgets/syntaxedit/SyntaxText.h"

#include <cctype>
#include <cstring>

namespace syntaxtext {

const char* LineBreak(int mode)
{
    switch (mode) {
    case CRLF_LFCR: return "\n\r";
    case CRLF_UNIX: return "\n";
    default: return "\r\n";
    }
}

int DetectCrLfMode(const char* data, size_t size)
{
    const char* lf = size ? static_cast<const char*>(std::memchr(data, '\n', size)) : nullptr;
    if (!lf)
        return CRLF_DOS;
    size_t at = (size_t)(lf - data);
    if (at > 0 && data[at - 1] == '\r')
        return CRLF_DOS;
    if (at + 1 < size && data[at + 1] == '\r')
        return CRLF_LFCR;
    return CRLF_UNIX;
}

void LineCollector::Feed(const char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        char c = data[i];
        // Dropping the carriage return by itself means a CR LF pair split between two blocks needs
        // no special care. A lone one vanishes too: "a\rb" becomes "ab".
        if (c == '\r')
            continue;
        if (c == '\n') {
            m_lines.push_back(std::move(m_current));
            // A moved-from string has no specified content, so it is emptied before the next line
            // is gathered.
            m_current.clear();
            continue;
        }
        m_current.push_back(c);
    }
}

void LineCollector::Finish()
{
    // Appends even when nothing is left over, so a second call would add one more empty line.
    m_lines.push_back(std::move(m_current));
    m_current.clear();
}

std::vector<std::string> SplitInsertText(const char* text)
{
    std::vector<std::string> pieces(1);
    if (!text)
        return pieces;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            char other = *p == '\r' ? '\n' : '\r';
            // Only the opposite character joins the break, so "a\r\n\nb" gives "a", "" and "b".
            // Reading p[1] stays within the text, as it is at worst the terminating zero.
            if (p[1] == other)
                ++p;
            pieces.emplace_back();
            continue;
        }
        pieces.back().push_back(*p);
    }
    return pieces;
}

int TrimmedLength(const char* chars, int length)
{
    // The cast matters: isspace is undefined for negative values, which bytes above 127 have where
    // char is signed.
    while (length > 0 && std::isspace((unsigned char)chars[length - 1]))
        --length;
    return length;
}

bool IsWordChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

namespace {
int TabStep(int column, int tabSize)
{
    if (tabSize < 1)
        tabSize = 1;
    // Always between 1 and tabSize. With tabs of 4, column 0 gives 4, column 5 gives 3 and column
    // 7 gives 1.
    return tabSize - column % tabSize;
}
} // namespace

int VisualColumn(const char* chars, int length, int index, int tabSize)
{
    if (index > length)
        index = length;
    int column = 0;
    for (int i = 0; i < index; ++i)
        column += chars[i] == '\t' ? TabStep(column, tabSize) : 1;
    return column;
}

int IndexAtColumn(const char* chars, int length, int column, int tabSize)
{
    int at = 0;
    for (int i = 0; i < length; ++i) {
        int width = chars[i] == '\t' ? TabStep(at, tabSize) : 1;
        // With tabs of 4, "a\tb" puts the tab in columns 1 to 3, so column 2 gives index 1 and
        // column 4 gives index 2.
        if (column < at + width)
            return i;
        at += width;
    }
    return length;
}

int ApproxIndex(const char* chars, int length, int column, int tabSize)
{
    if (column <= 0)
        return 0;
    int total = 0;
    for (int i = 0; i < length; ++i) {
        total += chars[i] == '\t' ? TabStep(total, tabSize) : 1;
        // Here total is the column just behind character i. For a leading tab of 4 cells, columns
        // 1 and 2 give index 0 and column 3 gives index 1.
        if (total >= column)
            return total - tabSize / 2 < column ? i + 1 : i;
    }
    return length;
}

std::string ExpandTabs(const char* chars, int length, int startColumn, int tabSize, bool viewTabs, char markChar)
{
    std::string out;
    out.reserve((size_t)length);
    int column = startColumn;
    for (int i = 0; i < length; ++i) {
        if (chars[i] == '\t') {
            // Counting from startColumn keeps a piece cut from mid-line on the line's own tab
            // stops: at column 6 with tabs of 4, a tab takes 2 cells.
            int n = TabStep(column, tabSize);
            out.push_back(viewTabs ? markChar : ' ');
            out.append((size_t)(n - 1), ' ');
            column += n;
        } else {
            out.push_back(chars[i]);
            ++column;
        }
    }
    return out;
}

namespace {
bool SameChar(char a, char b, bool matchCase)
{
    if (matchCase)
        return a == b;
    return std::toupper((unsigned char)a) == std::toupper((unsigned char)b);
}

// Whether what matches line at `at` (within the line) and, for whole words,
// stands apart from the characters around it (the left side is not tested at
// the part's start).
bool MatchAt(const char* line, int length, const char* what, int n, int at, int from, unsigned flags)
{
    if (at + n > length)
        return false;
    bool matchCase = (flags & FIND_MATCH_CASE) != 0;
    for (int i = 0; i < n; ++i)
        if (!SameChar(line[at + i], what[i], matchCase))
            return false;
    if (flags & FIND_WHOLE_WORD) {
        if (at > from && IsWordChar(line[at - 1]))
            return false;
        // The right side is tested against the whole line, even where the search range ends
        // earlier.
        if (at + n < length && IsWordChar(line[at + n]))
            return false;
    }
    return true;
}

void Clamp(int length, int& from, int& before)
{
    if (from < 0)
        from = 0;
    if (before < 0 || before > length)
        before = length;
}
} // namespace

int FindFirst(const char* line, int length, const char* what, int from, int before, unsigned flags)
{
    int n = what ? (int)std::strlen(what) : 0;
    if (n == 0 || !line)
        return -1;
    Clamp(length, from, before);
    for (int at = from; at < before; ++at)
        if (MatchAt(line, length, what, n, at, from, flags))
            return at;
    return -1;
}

int FindLast(const char* line, int length, const char* what, int from, int before, unsigned flags)
{
    int n = what ? (int)std::strlen(what) : 0;
    if (n == 0 || !line)
        return -1;
    Clamp(length, from, before);
    // Starts at before - 1 because before itself is excluded; a start too near the line's end is
    // turned down by MatchAt.
    for (int at = before - 1; at >= from; --at)
        if (MatchAt(line, length, what, n, at, from, flags))
            return at;
    return -1;
}

} // namespace syntaxtext
