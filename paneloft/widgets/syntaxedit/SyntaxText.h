#pragma once
// The portable text rules of the syntax edit control: line-break styles,
// splitting file bytes and inserted text into lines, the text written for a
// line on save, visual columns with tab stops, and the search within a line.
// No Win32 here: this is what reads outside files, and it is fuzzed.
#include <cstddef>
#include <string>
#include <vector>

namespace syntaxtext {

// Line-break styles (the CR/LF mode).
enum { CRLF_DOS = 0, CRLF_LFCR = 1, CRLF_UNIX = 2 };

// The break written for a mode (an unknown mode writes carriage return + line feed).
const char* LineBreak(int mode);

// The mode a file's first block shows: the first line feed decides; none, or
// a carriage return just before it, gives 0; a carriage return directly after
// it gives 1; else 2.
int DetectCrLfMode(const char* data, size_t size);

// Collects file bytes into lines: carriage returns are dropped wherever they
// stand, a line feed ends a line. Finish() appends what is left as the last
// line, so an empty input gives one empty line and a final line feed an empty
// last line.
class LineCollector {
public:
    void Feed(const char* data, size_t size);
    void Finish();
    std::vector<std::string>& Lines() { return m_lines; }

private:
    std::vector<std::string> m_lines;
    std::string m_current;
};

// Splits a text to insert into the pieces that go on successive lines. A
// carriage return, a line feed, or either one directly followed by the other
// (CR LF, LF CR) is one break; no piece holds a break character.
std::vector<std::string> SplitInsertText(const char* text);

// The length of a line without its trailing white space (isspace).
int TrimmedLength(const char* chars, int length);

// True for letters, digits and "_".
bool IsWordChar(char c);

// Visual columns: every tab advances to the next multiple of tabSize.
int VisualColumn(const char* chars, int length, int index, int tabSize);
// The index of the character whose visual cells contain the column, or the
// length when the column lies beyond the line.
int IndexAtColumn(const char* chars, int length, int column, int tabSize);
// The index nearest to a visual column for vertical moves: after a character
// when the column is past the middle of its cells.
int ApproxIndex(const char* chars, int length, int column, int tabSize);
// The piece expanded for drawing, starting at visual column startColumn; with
// viewTabs the first cell of each tab shows markChar.
std::string ExpandTabs(const char* chars, int length, int startColumn, int tabSize, bool viewTabs, char markChar);

// Search flags.
enum { FIND_MATCH_CASE = 0x1, FIND_WHOLE_WORD = 0x2, FIND_UP = 0x10 };

// The first match of what in line[from, to) that begins before `before`
// (to and before are clamped to the line; -1 means the line end), or -1.
// The part starts at `from`: a whole-word match there is not tested on its
// left. Without FIND_MATCH_CASE letters compare in upper case.
int FindFirst(const char* line, int length, const char* what, int from, int before, unsigned flags);
// The last match that begins in [from, before) and lies within the line, or -1.
int FindLast(const char* line, int length, const char* what, int from, int before, unsigned flags);

} // namespace syntaxtext
