// Mouse selection (by character, word and whole lines), the drag timer, and
// the text search of the syntax edit control.
#include <algorithm>

#include "widgets/syntaxedit/SyntaxEditCtrl.h"
#include "widgets/syntaxedit/SyntaxText.h"

namespace {
// Orders points as the text reads, by line and then by column. The test is strict, so two equal
// points are not before each other; the search relies on this to refuse an empty block.
bool Before(const CPoint& a, const CPoint& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }
} // namespace

CPoint CSyntaxEditCtrl::WordToLeft(CPoint pt)
{
    const char* chars = GetLineChars(pt.y);
    // Looks at the character left of the position, so a point just behind a word still takes that
    // word, while a point on its first letter stays where it is.
    while (chars && pt.x > 0 && syntaxtext::IsWordChar(chars[pt.x - 1]))
        --pt.x;
    return pt;
}

CPoint CSyntaxEditCtrl::WordToRight(CPoint pt)
{
    const char* chars = GetLineChars(pt.y);
    int length = GetLineLength(pt.y);
    // Looks at the character under the position, so the result lies one past the word's last
    // letter. In "ab cd" a start at 0 gives 2, and a start at 2, on the space, stays 2.
    while (chars && pt.x < length && syntaxtext::IsWordChar(chars[pt.x]))
        ++pt.x;
    return pt;
}

void CSyntaxEditCtrl::SelectLines(int line)
{
    int first = std::min<int>(m_ptAnchor.y, line);
    int last = std::max<int>(m_ptAnchor.y, line);
    CPoint end = last + 1 < GetLineCount() ? CPoint(0, last + 1) : CPoint(GetLineLength(last), last);
    SetSelection(CPoint(0, first), end);
}

void CSyntaxEditCtrl::SelectWords(const CPoint& a, const CPoint& b)
{
    // The points are put in order first so that the widening goes outwards on both sides. The
    // anchor itself is not moved here, which lets each mouse move widen again from the same place.
    CPoint first = Before(b, a) ? b : a;
    CPoint last = Before(b, a) ? a : b;
    CPoint start = WordToLeft(first);
    CPoint end = WordToRight(last);
    SetSelection(start, end);
    // The cursor goes to the right end even when the drag runs leftwards.
    m_ptCursorPos = end;
}

void CSyntaxEditCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    SetFocus();
    bool shift = (flags & MK_SHIFT) != 0;
    bool ctrl = (flags & MK_CONTROL) != 0;
    CPoint pt = point;
    AdjustTextPoint(pt);
    CPoint text = ClientToText(pt);
    m_bWordSelection = m_bLineSelection = 0;
    if (point.x < GetMarginWidth()) {
        // Leaves before the capture, the timer and m_bDragSelection are set, so the moves that
        // follow do not replace the full selection.
        if (ctrl) {
            SelectAll();
            return;
        }
        m_ptCursorPos = CPoint(0, text.y);
        // With Shift the old anchor stays, and the click extends the selection from there instead
        // of starting a new one.
        if (!shift)
            m_ptAnchor = m_ptCursorPos;
        SelectLines(text.y);
        m_bLineSelection = 1;
    } else {
        m_ptCursorPos = text;
        if (!shift)
            m_ptAnchor = m_ptCursorPos;
        if (ctrl) {
            m_bWordSelection = 1;
            SelectWords(m_ptAnchor, m_ptCursorPos);
        } else {
            SetSelection(m_ptAnchor, m_ptCursorPos);
        }
    }
    UpdateCaret();
    EnsureVisible(m_ptCursorPos);
    SetCapture();
    // Mouse moves stop arriving while the pointer rests outside the window, so the timer is what
    // keeps the text scrolling then. The capture keeps moves and the button release coming from
    // outside.
    m_nDragSelTimer = SetTimer(DRAG_TIMER_ID, DRAG_TIMER_MS);
    m_bDragSelection = 1;
}

void CSyntaxEditCtrl::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
    if (!m_bDragSelection)
        return;
    CPoint pt = point;
    AdjustTextPoint(pt);
    CPoint text = ClientToText(pt);
    if (m_bLineSelection) {
        if (point.x < GetMarginWidth()) {
            SelectLines(text.y);
            m_ptCursorPos = CPoint(0, text.y);
            UpdateCaret();
            return;
        }
        // Leaving the margin ends whole-line selection for the rest of this drag; going back into
        // the margin does not restore it. The same anchor then serves the character selection.
        m_bLineSelection = 0;
        ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
    }
    if (m_bWordSelection) {
        SelectWords(m_ptAnchor, text);
    } else {
        m_ptCursorPos = text;
        SetSelection(m_ptAnchor, m_ptCursorPos);
    }
    UpdateCaret();
}

void CSyntaxEditCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    if (!m_bDragSelection)
        return;
    CPoint pt = point;
    AdjustTextPoint(pt);
    CPoint text = ClientToText(pt);
    if (m_bLineSelection) {
        SelectLines(text.y);
        // Puts the cursor at the edge away from the anchor: the start of the top line when dragged
        // upwards, otherwise the same end that SelectLines chose.
        if (text.y < m_ptAnchor.y)
            m_ptCursorPos = CPoint(0, text.y);
        else if (text.y + 1 < GetLineCount())
            m_ptCursorPos = CPoint(0, text.y + 1);
        else
            m_ptCursorPos = CPoint(GetLineLength(text.y), text.y);
    } else if (m_bWordSelection) {
        SelectWords(m_ptAnchor, text);
    } else {
        // The release point is not used here; the selection ends where the last move or timer tick
        // left the cursor.
        SetSelection(m_ptAnchor, m_ptCursorPos);
    }
    EnsureVisible(m_ptCursorPos);
    UpdateCaret();
    EndDrag();
    m_bWordSelection = m_bLineSelection = 0;
}

void CSyntaxEditCtrl::OnTimer(UINT_PTR id)
{
    if (id != DRAG_TIMER_ID) {
        CWnd::OnTimer(id);
        return;
    }
    if (!m_bDragSelection)
        return;
    POINT screen;
    ::GetCursorPos(&screen);
    ::ScreenToClient(m_hWnd, &screen);
    CPoint p(screen);
    CRect rc;
    GetClientRect(&rc);
    int height = GetLineHeight();
    bool scrolled = false;
    int top = m_nTopLine;
    if (p.y < rc.top) {
        int n = rc.top - p.y > height ? 3 : 1;
        top = std::max<int>(0, m_nTopLine - n);
    } else if (p.y >= rc.bottom) {
        int n = p.y - rc.bottom > height ? 3 : 1;
        top = std::min<int>(GetLineCount() - 1, m_nTopLine + n);
    }
    if (top != m_nTopLine) {
        ScrollToLine(top, 0, 1);
        scrolled = true;
    }
    int offset = m_nOffsetChar;
    if (p.x < rc.left)
        offset = std::max<int>(0, m_nOffsetChar - 1);
    else if (p.x >= rc.right)
        offset = std::min<int>(std::max<int>(0, GetMaxLineLength() - 1), m_nOffsetChar + 1);
    if (offset != m_nOffsetChar) {
        ScrollToChar(offset, 1, 1);
        scrolled = true;
    }
    // Without a scroll the pointer is still over the same text, and OnMouseMove has already dealt
    // with that. After a scroll other text lies under it, so the position must be worked out again
    // from the new top line and offset.
    if (!scrolled)
        return;
    AdjustTextPoint(p);
    m_ptCursorPos = ClientToText(p);
    SetSelection(m_ptAnchor, m_ptCursorPos);
    UpdateCaret();
}

void CSyntaxEditCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    CWnd::OnLButtonDblClk(flags, point);
    if (m_bDragSelection)
        return;
    CPoint pt = point;
    AdjustTextPoint(pt);
    CPoint text = ClientToText(pt);
    // The anchor is the clicked point, not the word's edge. SelectWords widens around it on each
    // move, so the clicked word stays selected whichever way the drag goes.
    m_ptAnchor = text;
    SelectWords(text, text);
    UpdateCaret();
    EnsureVisible(m_ptCursorPos);
    SetCapture();
    m_nDragSelTimer = SetTimer(DRAG_TIMER_ID, DRAG_TIMER_MS);
    m_bDragSelection = 1;
    m_bWordSelection = 1;
    m_bLineSelection = 0;
}

void CSyntaxEditCtrl::OnRButtonUp(UINT flags, CPoint point)
{
    SetFocus();
    CPoint pt = point;
    AdjustTextPoint(pt);
    CPoint text = ClientToText(pt);
    // A right click inside the selection keeps it, so a context menu can act on it. The base call
    // comes last because the default handling of this message is what raises the context menu
    // request.
    if (!IsInsideSelection(text)) {
        m_ptAnchor = m_ptCursorPos = text;
        SetSelection(text, text);
        UpdateCaret();
    }
    CWnd::OnRButtonUp(flags, point);
}

// ---- search ----

int CSyntaxEditCtrl::HighlightText(const CPoint& start, int length)
{
    // The anchor goes to the match's end together with the cursor, so a later Shift click extends
    // from there and not from the match's start.
    m_ptAnchor = m_ptCursorPos = CPoint(start.x + length, start.y);
    SetSelection(start, m_ptCursorPos);
    UpdateCaret();
    EnsureVisible(m_ptCursorPos);
    return 1;
}

int CSyntaxEditCtrl::FindTextA(const char* text, const CPoint& start, unsigned long flags, int wrap, CPoint* found)
{
    int last = GetLineCount() - 1;
    return FindTextInBlock(text, start, CPoint(0, 0), CPoint(GetLineLength(last), last), flags, wrap, found);
}

int CSyntaxEditCtrl::FindTextInBlock(const char* text, const CPoint& start, const CPoint& blockBegin,
                                     const CPoint& blockEnd, unsigned long flags, int wrap, CPoint* found)
{
    if (!text || !*text || !Before(blockBegin, blockEnd))
        return 0;
    int count = GetLineCount();
    if (blockBegin.y < 0 || blockEnd.y >= count)
        return 0;
    // A start outside the block is pulled to its nearer end, so the first pass never reads lines
    // beyond the block.
    CPoint from = start;
    if (Before(from, blockBegin))
        from = blockBegin;
    if (Before(blockEnd, from))
        from = blockEnd;
    // The direction bit is left out: the choice between FindLast and FindFirst below already
    // carries it.
    unsigned matchFlags = (unsigned)(flags & (FIND_MATCH_CASE | FIND_WHOLE_WORD));

    if (flags & FIND_DIRECTION_UP) {
        // Backwards: the last match that begins before the start, line by
        // line up to the block's start; with wrap, once more from its end.
        for (int pass = 0; pass < (wrap ? 2 : 1); ++pass) {
            // The wrapped pass covers the whole block again, not just the part skipped, so it also
            // finds a match that begins exactly at the start point.
            CPoint at = pass == 0 ? from : blockEnd;
            for (int line = at.y; line >= blockBegin.y; --line) {
                int lo = line == blockBegin.y ? blockBegin.x : 0;
                int before = line == at.y ? at.x : -1;
                if (line == blockEnd.y && (before < 0 || before > blockEnd.x))
                    before = blockEnd.x;
                int pos = syntaxtext::FindLast(GetLineChars(line), GetLineLength(line), text, lo, before, matchFlags);
                if (pos >= 0) {
                    if (found)
                        *found = CPoint(pos, line);
                    return 1;
                }
            }
        }
        return 0;
    }
    for (int pass = 0; pass < (wrap ? 2 : 1); ++pass) {
        CPoint at = pass == 0 ? from : blockBegin;
        for (int line = at.y; line <= blockEnd.y; ++line) {
            int lo = line == at.y ? at.x : 0;
            // This bounds where a match begins, not where it ends: with the block ending at column
            // 5, a three-letter match at column 4 still counts.
            int before = line == blockEnd.y ? blockEnd.x : -1;
            int pos = syntaxtext::FindFirst(GetLineChars(line), GetLineLength(line), text, lo, before, matchFlags);
            if (pos >= 0) {
                if (found)
                    *found = CPoint(pos, line);
                return 1;
            }
        }
    }
    return 0;
}
