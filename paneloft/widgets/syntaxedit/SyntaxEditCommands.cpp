// Keyboard and editing commands of the syntax edit control: moves, typing
// with grouped undo, overwrite, line breaks with automatic indentation, block
// indent and unindent, deletes, the clipboard, undo and redo.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "widgets/syntaxedit/SyntaxEditCtrl.h"
#include "widgets/syntaxedit/SyntaxText.h"

namespace {
// The cast to unsigned char matters: passing a negative char, such as an accented letter in an
// ANSI code page, to isspace is undefined behaviour.
bool IsBlank(char c) { return std::isspace((unsigned char)c) != 0; }
bool IsWord(char c) { return syntaxtext::IsWordChar(c); }
// Letters and digits type into one undo group; anything else into another.
bool IsAlnumKind(int c) { return std::isalnum((unsigned char)c) != 0; }
} // namespace

// ---- moves ----

#define FINISH_MOVE(extend, keepIdeal)                                                                         \
    do {                                                                                                       \
        if (!(keepIdeal))                                                                                      \
            m_nIdealCharPos = CalculateActualOffset(m_ptCursorPos.y, m_ptCursorPos.x);                         \
        EnsureVisible(m_ptCursorPos);                                                                          \
        UpdateCaret();                                                                                         \
        if (!(extend))                                                                                         \
            m_ptAnchor = m_ptCursorPos;                                                                        \
        SetSelection(m_ptAnchor, m_ptCursorPos);                                                               \
    } while (0)

// Without extend, an existing selection collapses to its earlier end and the cursor goes no
// further. Otherwise the cursor steps back one character, and from column 0 to the end of the line
// above. At the very start of the text it stays put, but FINISH_MOVE still runs and clears or
// updates the selection.
void CSyntaxEditCtrl::MoveLeft(int extend)
{
    PrepareSelBounds();
    if (IsSelection() && !extend) {
        m_ptCursorPos = m_ptDrawSelStart;
    } else if (m_ptCursorPos.x == 0) {
        if (m_ptCursorPos.y > 0) {
            --m_ptCursorPos.y;
            m_ptCursorPos.x = GetLineLength(m_ptCursorPos.y);
        }
    } else {
        --m_ptCursorPos.x;
    }
    // FINISH_MOVE stores the new visual column, scrolls, places the caret and then, for a plain
    // move, pulls the anchor to the cursor before SetSelection. That order is what makes a plain
    // move leave an empty selection, while extend keeps the old anchor and selects from there to
    // the cursor.
    FINISH_MOVE(extend, false);
}

// Mirror of MoveLeft: a selection collapses to its later end, and the end of a line leads to
// column 0 of the next one. The last line has no next one, so the cursor stays there.
void CSyntaxEditCtrl::MoveRight(int extend)
{
    PrepareSelBounds();
    if (IsSelection() && !extend) {
        m_ptCursorPos = m_ptDrawSelEnd;
    } else if (m_ptCursorPos.x >= GetLineLength(m_ptCursorPos.y)) {
        if (m_ptCursorPos.y < GetLineCount() - 1) {
            ++m_ptCursorPos.y;
            m_ptCursorPos.x = 0;
        }
    } else {
        ++m_ptCursorPos.x;
    }
    FINISH_MOVE(extend, false);
}

// Skips blanks to the left, then one run of either word characters or other non-blank characters.
// In "ab, cd" with the cursor at 6, successive calls stop at 4, 2 and 0. At column 0 the scan
// starts from the end of the line above, so one call both changes line and crosses a word.
void CSyntaxEditCtrl::MoveWordLeft(int extend)
{
    PrepareSelBounds();
    if (IsSelection() && !extend) {
        MoveLeft(0);
        return;
    }
    // The work is done on a copy, so the early return at the start of the text leaves cursor and
    // selection untouched.
    CPoint pt = m_ptCursorPos;
    if (pt.x == 0) {
        if (pt.y == 0)
            return;
        --pt.y;
        pt.x = GetLineLength(pt.y);
    }
    const char* chars = GetLineChars(pt.y);
    int pos = pt.x;
    while (pos > 0 && IsBlank(chars[pos - 1]))
        --pos;
    if (pos > 0 && IsWord(chars[pos - 1])) {
        while (pos > 0 && IsWord(chars[pos - 1]))
            --pos;
    } else {
        while (pos > 0 && !IsWord(chars[pos - 1]) && !IsBlank(chars[pos - 1]))
            --pos;
    }
    m_ptCursorPos = CPoint(pos, pt.y);
    FINISH_MOVE(extend, false);
}

// Skips the run under the cursor and then the blanks behind it, so the cursor lands on the start
// of the next run. In "ab, cd" calls from 0 stop at 2, 4 and 6.
void CSyntaxEditCtrl::MoveWordRight(int extend)
{
    PrepareSelBounds();
    if (IsSelection() && !extend) {
        MoveRight(0);
        return;
    }
    if (m_ptCursorPos.x >= GetLineLength(m_ptCursorPos.y)) {
        if (m_ptCursorPos.y >= GetLineCount() - 1)
            return;
        m_ptCursorPos = CPoint(0, m_ptCursorPos.y + 1);
    }
    int length = GetLineLength(m_ptCursorPos.y);
    // Reached when the line just entered is empty. There is no character to classify there, so
    // MoveRight carries the cursor on to the following line, if there is one, and finishes the
    // move.
    if (m_ptCursorPos.x >= length) {
        MoveRight(extend);
        return;
    }
    const char* chars = GetLineChars(m_ptCursorPos.y);
    int pos = m_ptCursorPos.x;
    if (IsWord(chars[pos])) {
        while (pos < length && IsWord(chars[pos]))
            ++pos;
    } else {
        while (pos < length && !IsWord(chars[pos]) && !IsBlank(chars[pos]))
            ++pos;
    }
    while (pos < length && IsBlank(chars[pos]))
        ++pos;
    m_ptCursorPos.x = pos;
    FINISH_MOVE(extend, false);
}

// Moves by visual column, not by character index, so the cursor keeps its place on screen across
// lines with different tabs. A selection that is not being extended first collapses to its start,
// and the step up is taken from there.
void CSyntaxEditCtrl::MoveUp(int extend)
{
    PrepareSelBounds();
    if (IsSelection() && !extend)
        m_ptCursorPos = m_ptDrawSelStart;
    if (m_ptCursorPos.y > 0) {
        // The ideal column is computed here only if none is stored yet. Passing keepIdeal to
        // FINISH_MOVE below leaves it alone, so a cursor at column 20 that crosses a 5 character
        // line returns to column 20 on the next long one.
        if (m_nIdealCharPos == -1)
            m_nIdealCharPos = CalculateActualOffset(m_ptCursorPos.y, m_ptCursorPos.x);
        --m_ptCursorPos.y;
        m_ptCursorPos.x = std::min<int>(ApproxActualOffset(m_ptCursorPos.y, m_nIdealCharPos),
                                   GetLineLength(m_ptCursorPos.y));
    }
    FINISH_MOVE(extend, true);
}

// Works like MoveUp with the same ideal column, but a selection collapses to its end before the
// step down.
void CSyntaxEditCtrl::MoveDown(int extend)
{
    PrepareSelBounds();
    if (IsSelection() && !extend)
        m_ptCursorPos = m_ptDrawSelEnd;
    if (m_ptCursorPos.y < GetLineCount() - 1) {
        if (m_nIdealCharPos == -1)
            m_nIdealCharPos = CalculateActualOffset(m_ptCursorPos.y, m_ptCursorPos.x);
        ++m_ptCursorPos.y;
        m_ptCursorPos.x = std::min<int>(ApproxActualOffset(m_ptCursorPos.y, m_nIdealCharPos),
                                   GetLineLength(m_ptCursorPos.y));
    }
    FINISH_MOVE(extend, true);
}

void CSyntaxEditCtrl::MoveHome(int extend)
{
    int length = GetLineLength(m_ptCursorPos.y);
    const char* chars = GetLineChars(m_ptCursorPos.y);
    int home = 0;
    while (home < length && IsBlank(chars[home]))
        ++home;
    // Home toggles between the first non-blank character and column 0. With four leading blanks, a
    // cursor at 9 goes to 4, from 4 to 0 and from 0 back to 4. A line of blanks only, or an empty
    // one, goes straight to 0.
    m_ptCursorPos.x = (home == length || m_ptCursorPos.x == home) ? 0 : home;
    FINISH_MOVE(extend, false);
}

void CSyntaxEditCtrl::MoveEnd(int extend)
{
    m_ptCursorPos.x = GetLineLength(m_ptCursorPos.y);
    FINISH_MOVE(extend, false);
}

void CSyntaxEditCtrl::MovePgUp(int extend)
{
    // One line less than a screenful, so a line of the old page stays in view as context.
    int step = GetScreenLines() - 1;
    ScrollToLine(std::max<int>(0, m_nTopLine - step), 0, 1);
    // The cursor moves by the same step as the view, which keeps it on about the same screen row
    // unless one of the two hits the start of the text. Its x is kept as a character index, cut to
    // the new line's length, and FINISH_MOVE then records a new ideal column.
    m_ptCursorPos.y = std::max<int>(0, m_ptCursorPos.y - step);
    m_ptCursorPos.x = std::min<int>(m_ptCursorPos.x, GetLineLength(m_ptCursorPos.y));
    FINISH_MOVE(extend, false);
}

void CSyntaxEditCtrl::MovePgDn(int extend)
{
    int step = GetScreenLines() - 1;
    int last = GetLineCount() - 1;
    // The top line may go as far as the last line of the text, so paging down near the end can
    // leave blank rows below it.
    ScrollToLine(std::min<int>(last, m_nTopLine + step), 0, 1);
    m_ptCursorPos.y = std::min<int>(last, m_ptCursorPos.y + step);
    m_ptCursorPos.x = std::min<int>(m_ptCursorPos.x, GetLineLength(m_ptCursorPos.y));
    FINISH_MOVE(extend, false);
}

void CSyntaxEditCtrl::MoveCtrlHome(int extend)
{
    m_ptCursorPos = CPoint(0, 0);
    FINISH_MOVE(extend, false);
}

void CSyntaxEditCtrl::MoveCtrlEnd(int extend)
{
    int last = GetLineCount() - 1;
    m_ptCursorPos = CPoint(GetLineLength(last), last);
    FINISH_MOVE(extend, false);
}

// ---- editing ----

int CSyntaxEditCtrl::QueryEditable()
{
    // The buffer's own count is asked, because the control's GetLineCount reports one line even
    // for an empty buffer. Commands that insert or delete need a real line to work on.
    return m_pTextBuffer && !m_pTextBuffer->GetReadOnly() && m_pTextBuffer->GetLineCount() > 0;
}

// Puts anchor, cursor and an empty selection at pt and shows it.
#define PLACE_CURSOR(pt)                                                                                       \
    do {                                                                                                       \
        m_ptAnchor = m_ptCursorPos = (pt);                                                                     \
        SetSelection(m_ptCursorPos, m_ptCursorPos);                                                            \
        UpdateCaret();                                                                                         \
        EnsureVisible(m_ptCursorPos);                                                                          \
    } while (0)

// Removes the selected text and leaves the cursor where it began. Returns 1 if there was a
// selection and 0 if there was nothing to do. It opens no undo group, so callers that want the
// deletion joined to an insertion open one first.
int CSyntaxEditCtrl::DeleteCurrentSelection()
{
    if (!IsSelection())
        return 0;
    CPoint start, end;
    GetSelection(start, end);
    // The range was copied out above because this empties the selection. Moving the cursor first
    // means it does not point into text that is about to go.
    PLACE_CURSOR(start);
    m_pTextBuffer->DeleteText(this, start.y, start.x, end.y, end.x, ACTION_DELSEL);
    return 1;
}

void CSyntaxEditCtrl::OnChar(UINT ch, UINT repeat, UINT flags)
{
    CWnd::OnChar(ch, repeat, flags);
    // Typing is ignored while a mouse button is held, so the text cannot change under a selection
    // being dragged.
    if ((::GetKeyState(VK_LBUTTON) & 0x8000) || (::GetKeyState(VK_RBUTTON) & 0x8000))
        return;
    if (ch == '\r') {
        // In overwrite mode Enter only moves to the start of the next line. On the last line there
        // is none to go to, so a line break is inserted as in insert mode.
        if (m_bOvrMode && m_ptCursorPos.y < GetLineCount() - 1) {
            PLACE_CURSOR(CPoint(0, m_ptCursorPos.y + 1));
            return;
        }
        if (!m_pTextBuffer)
            return;
        m_pTextBuffer->BeginUndoGroup(0);
        if (QueryEditable()) {
            DeleteCurrentSelection();
            int endLine = 0, endChar = 0;
            // OnEditOperation looks for exactly this text with ACTION_TYPING, and it takes the
            // line above the cursor as the one that was broken. The cursor therefore has to stand
            // on the new line before the indentation is worked out.
            if (m_pTextBuffer->InsertText(this, m_ptCursorPos.y, m_ptCursorPos.x, "\r\n", endLine, endChar,
                                          ACTION_TYPING))
                PLACE_CURSOR(CPoint(endChar, endLine));
        }
        m_pTextBuffer->FlushUndoGroup(this);
        return;
    }
    // Control codes such as tab and backspace stop here; their work is done by commands such as
    // OnEditTab and OnEditDeleteBack.
    if (ch < 32 || !QueryEditable())
        return;

    PrepareSelBounds();
    CPoint end = IsSelection() ? m_ptDrawSelEnd : m_ptCursorPos;
    // A character joins the previous undo group only if something was typed before (-99 means
    // nothing yet), it goes in exactly where the last one ended, and both are of the same kind.
    // Typing "ab c" gives three groups: "ab", the space and "c". Commands that set
    // m_ptLastChange.y to -1 end the run, since no cursor has that line.
    bool merge = m_nLastTypedChar != -99 && end == m_ptLastChange &&
                 IsAlnumKind((int)ch) == IsAlnumKind(m_nLastTypedChar);
    m_pTextBuffer->BeginUndoGroup(merge ? 1 : 0);
    if (!IsSelection()) {
        // Overwriting is a delete followed by an insert within the same undo group. At the end of
        // a line there is nothing to replace, so the character is simply added and the line break
        // survives.
        if (m_bOvrMode && m_ptCursorPos.x < GetLineLength(m_ptCursorPos.y))
            m_pTextBuffer->DeleteText(this, m_ptCursorPos.y, m_ptCursorPos.x, m_ptCursorPos.y, m_ptCursorPos.x + 1,
                                      ACTION_TYPING);
    } else {
        DeleteCurrentSelection();
    }
    char text[2] = {(char)ch, 0};
    int endLine = 0, endChar = 0;
    if (m_pTextBuffer->InsertText(this, m_ptCursorPos.y, m_ptCursorPos.x, text, endLine, endChar, ACTION_TYPING))
        PLACE_CURSOR(CPoint(endChar, endLine));
    m_pTextBuffer->FlushUndoGroup(this);
    // Recorded after the insertion, so the next character is compared with the place where this
    // one ended. The stored character lies in 0 to 255 and cannot be mistaken for -99.
    m_ptLastChange = m_ptCursorPos;
    m_nLastTypedChar = (int)(unsigned char)ch;
}

// Reacts to a typed line break by giving the new line the leading blanks of the one above. Other
// actions, other texts, overwrite mode and a switched off m_bAutoIndent are ignored. The insertion
// made here carries ACTION_AUTOINDENT, so it cannot trigger itself.
void CSyntaxEditCtrl::OnEditOperation(int action, const char* text)
{
    if (!m_bAutoIndent || action != ACTION_TYPING || !text || std::strcmp(text, "\r\n") != 0 || m_bOvrMode)
        return;
    int previous = m_ptCursorPos.y - 1;
    if (previous < 0 || !QueryEditable())
        return;
    int length = GetLineLength(previous);
    const char* chars = GetLineChars(previous);
    int n = 0;
    while (n < length && IsBlank(chars[n]))
        ++n;
    if (n == 0)
        return;
    // The line's characters go on after the blanks, so the prefix is copied to get a terminated
    // string of just n characters. A line "    x" gives four spaces.
    std::string indent(chars, (size_t)n);
    int endLine = 0, endChar = 0;
    if (m_pTextBuffer->InsertText(nullptr, m_ptCursorPos.y, m_ptCursorPos.x, indent.c_str(), endLine, endChar,
                                  ACTION_AUTOINDENT))
        PLACE_CURSOR(CPoint(endChar, endLine));
}

// Deletes the selection, or without one the character right of the cursor. At the end of a line
// the range runs to column 0 of the next, which removes the break and joins the two lines. At the
// end of the text it does nothing.
void CSyntaxEditCtrl::OnEditDelete()
{
    if (!QueryEditable())
        return;
    CPoint start, end;
    GetSelection(start, end);
    if (start == end) {
        start = m_ptCursorPos;
        if (m_ptCursorPos.x < GetLineLength(m_ptCursorPos.y))
            end = CPoint(m_ptCursorPos.x + 1, m_ptCursorPos.y);
        else if (m_ptCursorPos.y < GetLineCount() - 1)
            end = CPoint(0, m_ptCursorPos.y + 1);
        else
            return;
    }
    PLACE_CURSOR(start);
    m_pTextBuffer->DeleteText(this, start.y, start.x, end.y, end.x, ACTION_DELETE);
}

// A selection is handed to OnEditDelete. Otherwise the range is the character before the cursor,
// or at column 0 the line break above, which joins this line to the previous one.
void CSyntaxEditCtrl::OnEditDeleteBack()
{
    if (IsSelection()) {
        OnEditDelete();
        return;
    }
    if (!QueryEditable())
        return;
    CPoint end = m_ptCursorPos;
    CPoint start = end;
    if (start.x > 0)
        --start.x;
    else if (start.y > 0) {
        --start.y;
        start.x = GetLineLength(start.y);
    } else
        return;
    // The cursor goes to the front of the range before the deletion; end still holds its old
    // place.
    PLACE_CURSOR(start);
    m_pTextBuffer->DeleteText(this, start.y, start.x, end.y, end.x, ACTION_BACKSPACE);
}

// Deletes from the cursor to the start of the next run, by the same rules as MoveWordRight but
// within one line: "foo  bar" at 0 loses "foo  ". A selection is first collapsed to its start and
// the deletion is measured from there.
void CSyntaxEditCtrl::OnEditDeleteWordFront()
{
    if (!QueryEditable())
        return;
    if (IsSelection()) {
        CPoint start, end;
        GetSelection(start, end);
        PLACE_CURSOR(start);
    }
    int length = GetLineLength(m_ptCursorPos.y);
    // At the end of a line there is no run to scan, so OnEditDelete removes the line break
    // instead.
    if (m_ptCursorPos.x >= length) {
        OnEditDelete();
        return;
    }
    const char* chars = GetLineChars(m_ptCursorPos.y);
    int pos = m_ptCursorPos.x;
    if (IsWord(chars[pos])) {
        while (pos < length && IsWord(chars[pos]))
            ++pos;
    } else {
        while (pos < length && !IsWord(chars[pos]) && !IsBlank(chars[pos]))
            ++pos;
    }
    while (pos < length && IsBlank(chars[pos]))
        ++pos;
    m_pTextBuffer->DeleteText(this, m_ptCursorPos.y, m_ptCursorPos.x, m_ptCursorPos.y, pos, ACTION_DELETE);
}

// Counterpart of OnEditDeleteWordFront, with the scan of MoveWordLeft: blanks before the cursor go
// together with the run in front of them. A selection is collapsed to its end first. At column 0
// OnEditDeleteBack joins the line to the one above.
void CSyntaxEditCtrl::OnEditDeleteWordBack()
{
    if (!QueryEditable())
        return;
    if (IsSelection()) {
        CPoint start, end;
        GetSelection(start, end);
        PLACE_CURSOR(end);
    }
    if (m_ptCursorPos.x == 0) {
        OnEditDeleteBack();
        return;
    }
    const char* chars = GetLineChars(m_ptCursorPos.y);
    int pos = m_ptCursorPos.x;
    while (pos > 0 && IsBlank(chars[pos - 1]))
        --pos;
    if (pos > 0 && IsWord(chars[pos - 1])) {
        while (pos > 0 && IsWord(chars[pos - 1]))
            --pos;
    } else {
        while (pos > 0 && !IsWord(chars[pos - 1]) && !IsBlank(chars[pos - 1]))
            --pos;
    }
    CPoint end = m_ptCursorPos;
    PLACE_CURSOR(CPoint(pos, end.y));
    m_pTextBuffer->DeleteText(this, end.y, pos, end.y, end.x, ACTION_BACKSPACE);
}

// Does one of three things. A selection over several lines is indented by one tab per line,
// overwrite mode inside a line moves the cursor towards the next tab stop, and otherwise a tab
// replaces the selection or goes in at the cursor.
void CSyntaxEditCtrl::OnEditTab()
{
    if (!QueryEditable())
        return;
    CPoint start, end;
    GetSelection(start, end);
    if (start != end && start.y != end.y) {
        // No cursor position has line -1, so characters typed after this start a new undo group.
        m_ptLastChange.y = -1;
        m_pTextBuffer->BeginUndoGroup(0);
        int first = start.y;
        int last = end.x == 0 ? end.y - 1 : end.y;
        CPoint selStart(0, first);
        // The selection is widened to whole lines, so that repeating the command works on the same
        // block. On the last line it ends at the line's length, as there is no next line to run
        // to.
        CPoint selEnd = last + 1 < GetLineCount() ? CPoint(0, last + 1) : CPoint(GetLineLength(last), last);
        m_ptAnchor = selStart;
        m_ptCursorPos = selEnd;
        SetSelection(selStart, selEnd);
        UpdateCaret();
        EnsureVisible(selEnd);
        // Each insertion can ask for a new horizontal range, which means a pass over all lines.
        // UpdateView skips that while this flag is set, and the range is worked out once after the
        // loop.
        m_bDisableHorzUpdate = 1;
        for (int line = first; line <= last; ++line) {
            int endLine = 0, endChar = 0;
            m_pTextBuffer->InsertText(this, line, 0, "\t", endLine, endChar, ACTION_INDENT);
        }
        m_bDisableHorzUpdate = 0;
        RecalcHorzScrollBar();
        m_pTextBuffer->FlushUndoGroup(this);
        return;
    }
    int length = GetLineLength(m_ptCursorPos.y);
    if (m_bOvrMode && m_ptCursorPos.x < length) {
        const char* chars = GetLineChars(m_ptCursorPos.y);
        int column = CalculateActualOffset(m_ptCursorPos.y, m_ptCursorPos.x);
        // Distance to the next tab stop: at column 5 with tab size 4 it is 3. The loop passes at
        // most that many characters and stops behind a tab, since a tab already reaches a stop. No
        // text changes.
        int most = m_nTabSize - column % m_nTabSize;
        int pos = m_ptCursorPos.x;
        for (int n = 0; n < most && pos < length;) {
            char c = chars[pos++];
            ++n;
            if (c == '\t')
                break;
        }
        PLACE_CURSOR(CPoint(pos, m_ptCursorPos.y));
        return;
    }
    m_pTextBuffer->BeginUndoGroup(0);
    DeleteCurrentSelection();
    int endLine = 0, endChar = 0;
    if (m_pTextBuffer->InsertText(this, m_ptCursorPos.y, m_ptCursorPos.x, "\t", endLine, endChar, ACTION_TYPING))
        PLACE_CURSOR(CPoint(endChar, endLine));
    m_pTextBuffer->FlushUndoGroup(this);
}

// Takes one level of indentation off a selection over several lines. Without such a selection it
// only moves the cursor back to the previous tab stop and leaves the text as it is.
void CSyntaxEditCtrl::OnEditUntab()
{
    if (!QueryEditable())
        return;
    CPoint start, end;
    GetSelection(start, end);
    if (start != end && start.y != end.y) {
        m_ptLastChange.y = -1;
        m_pTextBuffer->BeginUndoGroup(0);
        int first = start.y;
        int last = end.x == 0 ? end.y - 1 : end.y;
        CPoint selStart(0, first);
        CPoint selEnd = last + 1 < GetLineCount() ? CPoint(0, last + 1) : CPoint(GetLineLength(last), last);
        m_ptAnchor = selStart;
        m_ptCursorPos = selEnd;
        SetSelection(selStart, selEnd);
        UpdateCaret();
        EnsureVisible(selEnd);
        m_bDisableHorzUpdate = 1;
        for (int line = first; line <= last; ++line) {
            int length = GetLineLength(line);
            const char* chars = GetLineChars(line);
            int n = 0;
            // Removes up to a tab size of spaces, or fewer spaces and the tab that follows them.
            // With tab size 4, six spaces lose four, two spaces and a tab lose all three
            // characters, and two tabs lose one. Lines without leading blanks are left alone.
            while (n < length && n < m_nTabSize && chars[n] == ' ')
                ++n;
            if (n < length && n < m_nTabSize && chars[n] == '\t')
                ++n;
            if (n > 0)
                m_pTextBuffer->DeleteText(this, line, 0, line, n, ACTION_INDENT);
        }
        m_bDisableHorzUpdate = 0;
        RecalcHorzScrollBar();
        m_pTextBuffer->FlushUndoGroup(this);
        return;
    }
    if (m_ptCursorPos.x == 0)
        return;
    int column = CalculateActualOffset(m_ptCursorPos.y, m_ptCursorPos.x);
    // Subtracting 1 makes a cursor already on a stop go to the one before: with tab size 4, column
    // 6 gives 4 and column 4 gives 0. Column 0 was ruled out above. The loop then turns this
    // visual column back into a character index.
    int target = ((column - 1) / m_nTabSize) * m_nTabSize;
    int length = GetLineLength(m_ptCursorPos.y);
    int pos = 0;
    while (pos < length && CalculateActualOffset(m_ptCursorPos.y, pos) < target)
        ++pos;
    PLACE_CURSOR(CPoint(pos, m_ptCursorPos.y));
}

void CSyntaxEditCtrl::OnEditSwitchOvrmode() { m_bOvrMode = !m_bOvrMode; }

// ---- clipboard ----

int CSyntaxEditCtrl::TextInClipboard() { return ::IsClipboardFormatAvailable(CF_TEXT) ? 1 : 0; }

// Returns 1 only if the clipboard took the text. Empty text is refused before the clipboard is
// opened, so it does not wipe what is there.
int CSyntaxEditCtrl::PutToClipboard(const char* text)
{
    if (!text || !*text)
        return 0;
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    int ok = 0;
    if (::OpenClipboard(m_hWnd)) {
        ::EmptyClipboard();
        // The terminator is counted too, as CF_TEXT data ends with a null character.
        size_t size = std::strlen(text) + 1;
        HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
        if (data) {
            if (void* p = ::GlobalLock(data)) {
                std::memcpy(p, text, size);
                ::GlobalUnlock(data);
                // After a successful call the system owns the block and it must not be freed here.
                // If locking or this call failed, ok is 0 and the block is still ours, so it is
                // released below.
                ok = ::SetClipboardData(CF_TEXT, data) != nullptr;
            }
            if (!ok)
                ::GlobalFree(data);
        }
        ::CloseClipboard();
    }
    ::SetCursor(old);
    return ok;
}

int CSyntaxEditCtrl::GetFromClipboard(CString& text)
{
    if (!::OpenClipboard(m_hWnd))
        return 0;
    int ok = 0;
    // This handle stays the property of the clipboard: it is locked and copied from but not freed,
    // and it may not be used after CloseClipboard.
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(::GlobalLock(data))) {
            // The block may lack its terminator: read no further than its size.
            size_t size = ::GlobalSize(data);
            text = CString(p, (int)strnlen(p, size));
            ::GlobalUnlock(data);
            ok = 1;
        }
    }
    ::CloseClipboard();
    return ok;
}

void CSyntaxEditCtrl::Copy()
{
    if (!IsSelection())
        return;
    CPoint start, end;
    GetSelection(start, end);
    CString text;
    GetText(start, end, text);
    PutToClipboard(text);
}

// Copies the selection and then deletes it as ACTION_CUT. The text has to be fetched before
// PLACE_CURSOR, which empties the selection, and before the buffer drops it.
void CSyntaxEditCtrl::Cut()
{
    if (!QueryEditable() || !IsSelection())
        return;
    m_ptLastChange.y = -1;
    CPoint start, end;
    GetSelection(start, end);
    CString text;
    GetText(start, end, text);
    PutToClipboard(text);
    PLACE_CURSOR(start);
    m_pTextBuffer->DeleteText(this, start.y, start.x, end.y, end.x, ACTION_CUT);
}

void CSyntaxEditCtrl::Paste()
{
    if (!QueryEditable())
        return;
    m_ptLastChange.y = -1;
    // Deleting the selection and inserting the clipboard text belong to one undo group, so they
    // are undone together.
    m_pTextBuffer->BeginUndoGroup(0);
    DeleteCurrentSelection();
    CString text;
    if (GetFromClipboard(text) && !text.IsEmpty()) {
        int endLine = 0, endChar = 0;
        if (m_pTextBuffer->InsertText(this, m_ptCursorPos.y, m_ptCursorPos.x, text, endLine, endChar, ACTION_PASTE))
            PLACE_CURSOR(CPoint(endChar, endLine));
    }
    m_pTextBuffer->FlushUndoGroup(this);
}

void CSyntaxEditCtrl::OnEditUndo()
{
    if (!m_pTextBuffer || !m_pTextBuffer->CanUndo())
        return;
    // The buffer fills pt with the place the cursor should go to; it is used only when the call
    // succeeds.
    CPoint pt;
    if (m_pTextBuffer->Undo(pt))
        PLACE_CURSOR(pt);
}

void CSyntaxEditCtrl::OnEditRedo()
{
    if (!m_pTextBuffer || !m_pTextBuffer->CanRedo())
        return;
    CPoint pt;
    if (m_pTextBuffer->Redo(pt))
        PLACE_CURSOR(pt);
}

// Puts text in place of the selection and leaves the new text selected, with the cursor at its
// end. Returns 0 if nothing is selected or the text cannot be edited. Null or empty text just
// deletes.
int CSyntaxEditCtrl::ReplaceSelection(const char* text)
{
    if (!IsSelection() || !QueryEditable())
        return 0;
    DeleteCurrentSelection();
    CPoint start = m_ptCursorPos;
    // Starting values for the case without an insertion: the end then equals the start and the
    // selection below comes out empty.
    int endLine = start.y, endChar = start.x;
    if (text && *text)
        m_pTextBuffer->InsertText(this, start.y, start.x, text, endLine, endChar, ACTION_REPLACE);
    CPoint end(endChar, endLine);
    m_ptAnchor = m_ptCursorPos = end;
    SetSelection(start, end);
    UpdateCaret();
    EnsureVisible(end);
    return 1;
}
