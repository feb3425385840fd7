// The window, its geometry and drawing, the caret, scrolling and the
// selection model of the syntax edit control.
#include "widgets/syntaxedit/SyntaxEditCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/base/ModuleRes.h"
#include "widgets/syntaxedit/SyntaxText.h"

// Lets MFC create the control from its runtime class, which needs the constructor without
// arguments.
IMPLEMENT_DYNCREATE(CSyntaxEditCtrl, CWnd)

BEGIN_MESSAGE_MAP(CSyntaxEditCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_CHAR()
    ON_COMMAND(ID_SE_DELETE, OnEditDelete)
    ON_COMMAND(ID_SE_DELETE_BACK, OnEditDeleteBack)
    ON_COMMAND(ID_SE_DELETE_WORD_FRONT, OnEditDeleteWordFront)
    ON_COMMAND(ID_SE_DELETE_WORD_BACK, OnEditDeleteWordBack)
    ON_COMMAND(ID_SE_TAB, OnEditTab)
    ON_COMMAND(ID_SE_UNTAB, OnEditUntab)
    ON_COMMAND(ID_SE_SWITCH_OVRMODE, OnEditSwitchOvrmode)
    ON_COMMAND(ID_SE_CHAR_LEFT, OnCharLeft)
    ON_COMMAND(ID_SE_EXT_CHAR_LEFT, OnExtCharLeft)
    ON_COMMAND(ID_SE_CHAR_RIGHT, OnCharRight)
    ON_COMMAND(ID_SE_EXT_CHAR_RIGHT, OnExtCharRight)
    ON_COMMAND(ID_SE_WORD_LEFT, OnWordLeft)
    ON_COMMAND(ID_SE_EXT_WORD_LEFT, OnExtWordLeft)
    ON_COMMAND(ID_SE_WORD_RIGHT, OnWordRight)
    ON_COMMAND(ID_SE_EXT_WORD_RIGHT, OnExtWordRight)
    ON_COMMAND(ID_SE_LINE_UP, OnLineUp)
    ON_COMMAND(ID_SE_EXT_LINE_UP, OnExtLineUp)
    ON_COMMAND(ID_SE_LINE_DOWN, OnLineDown)
    ON_COMMAND(ID_SE_EXT_LINE_DOWN, OnExtLineDown)
    ON_COMMAND(ID_SE_SCROLL_UP, ScrollUp)
    ON_COMMAND(ID_SE_SCROLL_DOWN, ScrollDown)
    ON_COMMAND(ID_SE_PAGE_UP, OnPageUp)
    ON_COMMAND(ID_SE_EXT_PAGE_UP, OnExtPageUp)
    ON_COMMAND(ID_SE_PAGE_DOWN, OnPageDown)
    ON_COMMAND(ID_SE_EXT_PAGE_DOWN, OnExtPageDown)
    ON_COMMAND(ID_SE_LINE_END, OnLineEnd)
    ON_COMMAND(ID_SE_EXT_LINE_END, OnExtLineEnd)
    ON_COMMAND(ID_SE_HOME, OnHome)
    ON_COMMAND(ID_SE_EXT_HOME, OnExtHome)
    ON_COMMAND(ID_SE_TEXT_BEGIN, OnTextBegin)
    ON_COMMAND(ID_SE_EXT_TEXT_BEGIN, OnExtTextBegin)
    ON_COMMAND(ID_SE_TEXT_END, OnTextEnd)
    ON_COMMAND(ID_SE_EXT_TEXT_END, OnExtTextEnd)
    ON_COMMAND(ID_SE_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_SE_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_SE_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_SE_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_COMMAND(ID_SE_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_SE_EDIT_REDO, OnEditRedo)
END_MESSAGE_MAP()

namespace {
// Has two uses: "no colour set for this line" in GetLineColors and "not parsed yet" in
// m_ParseCookies. A ParseLine that returned this value as a real state would make its line look
// unparsed.
const unsigned long NO_COLOR = (unsigned long)-1;
const int MARGIN_WIDTH = 20;
} // namespace

// ---- creation ----

CSyntaxEditCtrl::CSyntaxEditCtrl()
    : m_pTextBuffer(nullptr), m_ptLastChange(0, 0), m_nLastTypedChar(-99), m_bOvrMode(0), m_bAutoIndent(0),
      m_bCursorHidden(0), m_pCacheBitmap(nullptr), m_nLineHeight(-1), m_nCharWidth(-1), m_nTabSize(4),
      m_bViewTabs(0), m_bSelMargin(1), m_nScreenLines(-1), m_nScreenChars(-1), m_nMaxLineLength(-1),
      m_nIdealCharPos(-1), m_bFocused(0), m_ptAnchor(0, 0), m_lfBaseFont(), m_apFonts(), m_bDragSelection(0),
      m_bWordSelection(0), m_bLineSelection(0), m_nDragSelTimer(0), m_ptDrawSelStart(0, 0), m_ptDrawSelEnd(0, 0),
      m_ptCursorPos(0, 0), m_ptSelStart(0, 0), m_ptSelEnd(0, 0), m_hAccel(nullptr), m_bDisableHorzUpdate(0),
      m_bShowInactiveSelection(0), m_nTopLine(0), m_nOffsetChar(0), m_nWheelLines(3)
{
    ReadWheelLines();
    // Runs while there is no window, so the parts of ResetView that need one are skipped. It also
    // replaces some of the values above: automatic indentation and the display of an inactive
    // selection are on afterwards.
    ResetView();
}

CSyntaxEditCtrl::~CSyntaxEditCtrl()
{
    // The window goes first, while the buffer its messages read still exists.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    for (CFont*& f : m_apFonts) {
        delete f;
        f = nullptr;
    }
    delete m_pCacheBitmap;
    m_pCacheBitmap = nullptr;
    delete m_pTextBuffer;
    m_pTextBuffer = nullptr;
}

// Reads how many lines one wheel notch scrolls. The value is 3 if the setting is missing, is not a
// string or does not begin with a number. OnMouseWheel takes -1 to mean a page per notch.
void CSyntaxEditCtrl::ReadWheelLines()
{
    m_nWheelLines = 3;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    char text[32] = {};
    // One byte is held back for the terminator written below, because the registry does not
    // promise that a stored string has one.
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(key, "WheelScrollLines", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        text[size < sizeof text ? size : sizeof text - 1] = 0;
        char* end = nullptr;
        long n = std::strtol(text, &end, 10);
        if (end != text)
            m_nWheelLines = (int)n;
    }
    ::RegCloseKey(key);
}

BOOL CSyntaxEditCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    bool inSplitter = false;
    if (CWnd* parent = CWnd::FromHandlePermanent(cs.hwndParent)) {
        // Walks up the base classes, so classes derived from CSplitterWnd count as well. A
        // splitter supplies scroll bars shared by its panes, so the control adds its own only when
        // its parent is not one.
        for (CRuntimeClass* rc = parent->GetRuntimeClass(); rc; rc = rc->GetBaseClass())
            if (std::strcmp(rc->m_lpszClassName, "CSplitterWnd") == 0)
                inSplitter = true;
    }
    if (!inSplitter)
        cs.style |= WS_HSCROLL | WS_VSCROLL;
    // CS_DBLCLKS is needed to receive double clicks at all. The class has no cursor and no
    // background brush, since OnSetCursor picks the cursor and RedrawView paints the whole client
    // area.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, nullptr);
    return CWnd::PreCreateWindow(cs);
}

int CSyntaxEditCtrl::OnCreate(LPCREATESTRUCT cs)
{
    // Only the description is set up here; GetFont creates the fonts on first use. A height of 0
    // lets Windows choose a default size.
    std::memset(&m_lfBaseFont, 0, sizeof m_lfBaseFont);
    std::strcpy(m_lfBaseFont.lfFaceName, "FixedSys");
    m_lfBaseFont.lfHeight = 0;
    m_lfBaseFont.lfWeight = FW_NORMAL;
    m_lfBaseFont.lfItalic = FALSE;
    m_lfBaseFont.lfCharSet = DEFAULT_CHARSET;
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_hAccel = ::LoadAcceleratorsA(PaneloftInstance(), MAKEINTRESOURCEA(IDR_SYNTAXEDIT_ACCEL));
    // The control owns this buffer and deletes it in the destructor. Until this point
    // m_pTextBuffer is null, which the line queries allow for.
    m_pTextBuffer = new CSyntaxEditBuffer(this);
    return 0;
}

void CSyntaxEditCtrl::OnDestroy()
{
    // Done while the window still exists, because releasing the mouse and stopping the timer need
    // it.
    EndDrag();
    CWnd::OnDestroy();
}

// Puts options, positions and caches back to their starting state; UpdateView calls it on
// UPDATE_RESET. The buffer and m_lfBaseFont are kept, so the text stays and the fonts are created
// again from the same description. Any tab size set earlier goes back to 4.
void CSyntaxEditCtrl::ResetView()
{
    m_bOvrMode = 0;
    m_bAutoIndent = 1;
    m_bSelMargin = 1;
    m_nTabSize = 4;
    m_nTopLine = 0;
    m_nOffsetChar = 0;
    // A value of -1 means "not measured". GetLineHeight, GetScreenLines, GetMaxLineLength and the
    // like work the number out again when next asked.
    m_nLineHeight = m_nCharWidth = -1;
    m_nScreenLines = m_nScreenChars = m_nMaxLineLength = -1;
    m_nIdealCharPos = -1;
    m_ptAnchor = m_ptCursorPos = m_ptSelStart = m_ptSelEnd = CPoint(0, 0);
    m_ptDrawSelStart = m_ptDrawSelEnd = CPoint(0, 0);
    // A drag in progress also gives back the mouse and its timer.
    if (m_bDragSelection && IsWindow())
        EndDrag();
    m_bDragSelection = 0;
    for (CFont*& f : m_apFonts) {
        delete f;
        f = nullptr;
    }
    m_ParseCookies.clear();
    m_ActualLengths.clear();
    m_bDisableHorzUpdate = 0;
    if (IsWindow())
        UpdateCaret();
    m_bShowInactiveSelection = 1;
}

// ---- line queries ----

int CSyntaxEditCtrl::LineAt(int line) const
{
    // A buffer that a failed load left empty reads as one empty line.
    return m_pTextBuffer && line >= 0 && line < m_pTextBuffer->GetLineCount() ? line : -1;
}

// The answer is at least 1, so callers can use GetLineCount() - 1 as a valid last line and clamp
// to it without a special case for empty text.
int CSyntaxEditCtrl::GetLineCount()
{
    if (!m_pTextBuffer || m_pTextBuffer->GetLineCount() < 1)
        return 1;
    return m_pTextBuffer->GetLineCount();
}

int CSyntaxEditCtrl::GetLineLength(int line)
{
    return LineAt(line) < 0 ? 0 : m_pTextBuffer->GetLineLength(line);
}

// Returns null only without a buffer. A line out of range gives a shared empty string, which must
// not be written to. Use the result together with GetLineLength, which is 0 in both cases.
char* CSyntaxEditCtrl::GetLineChars(int line)
{
    static char empty[1] = {0};
    if (!m_pTextBuffer)
        return nullptr;
    return LineAt(line) < 0 ? empty : m_pTextBuffer->GetLineChars(line);
}

unsigned long CSyntaxEditCtrl::GetLineFlags(int line)
{
    return LineAt(line) < 0 ? 0 : m_pTextBuffer->GetLineFlags(line);
}

// Lines are joined with "\r\n", the form the clipboard commands pass on. If either line does not
// exist, text comes back empty rather than keeping its old content.
void CSyntaxEditCtrl::GetText(const CPoint& start, const CPoint& end, CString& text)
{
    if (!m_pTextBuffer || LineAt(start.y) < 0 || LineAt(end.y) < 0) {
        text.Empty();
        return;
    }
    m_pTextBuffer->GetText(start.y, start.x, end.y, end.x, text, "\r\n");
}

// Width of a line in cells with its tabs expanded, measured on first request and then kept. An
// entry of -1 is unknown. UpdateView and SetTabSize clear what an edit or a new tab size makes
// stale.
int CSyntaxEditCtrl::GetLineActualLength(int line)
{
    int count = GetLineCount();
    // If the number of lines no longer matches, the entries cannot be matched to lines and all of
    // them are dropped.
    if ((int)m_ActualLengths.size() != count)
        m_ActualLengths.assign((size_t)count, -1);
    if (line < 0 || line >= count)
        return 0;
    if (m_ActualLengths[line] < 0) {
        int length = GetLineLength(line);
        const char* chars = GetLineChars(line);
        m_ActualLengths[line] = chars ? syntaxtext::VisualColumn(chars, length, length, m_nTabSize) : 0;
    }
    return m_ActualLengths[line];
}

// The first four indexes follow the system colours and are looked up on every call, so
// OnSysColorChange only has to repaint. The others are fixed, and an index without a case of its
// own, such as 10, gets the default colour.
unsigned long CSyntaxEditCtrl::GetColor(int colorIndex)
{
    switch (colorIndex) {
    case 0:
    case 1: return ::GetSysColor(COLOR_WINDOW);
    case 2: return ::GetSysColor(COLOR_WINDOWTEXT);
    case 3: return ::GetSysColor(COLOR_SCROLLBAR);
    case 4:
    case 9:
    case 12: return RGB(0, 0, 0);
    case 5: return RGB(255, 255, 255);
    case 6: return RGB(0, 0, 255);
    case 7: return RGB(128, 128, 128);
    case 8: return RGB(128, 0, 0);
    case 11: return RGB(0, 128, 0);
    default: return RGB(192, 0, 192);
    }
}

// Sets no colours for the line, so DrawSingleLine uses the general background and the colour of
// each block. With drawWhitespace at 0 the space right of the text gets the whitespace colour
// instead of the line's background.
void CSyntaxEditCtrl::GetLineColors(int, unsigned long& bkgnd, unsigned long& text, int& drawWhitespace)
{
    bkgnd = NO_COLOR;
    text = NO_COLOR;
    drawWhitespace = 0;
}

int CSyntaxEditCtrl::GetBold(int) { return 0; }
int CSyntaxEditCtrl::GetItalic(int) { return 0; }
// Leaves the item count alone. DrawSingleLine starts it at 0, so with this version the line is
// drawn as one run of normal text.
unsigned long CSyntaxEditCtrl::ParseLine(unsigned long, int, TEXTBLOCK*, int&) { return 0; }
CSyntaxEditBuffer* CSyntaxEditCtrl::LocateTextBuffer() { return nullptr; }
void CSyntaxEditCtrl::SetModified(int) {}

// ---- metrics ----

CFont* CSyntaxEditCtrl::GetFont(int italic, int bold)
{
    // Four slots: 0 plain, 1 bold, 2 italic, 3 both. Each font is created when first needed and
    // then kept until ResetView, SetFont or the destructor deletes it.
    int index = (italic ? 2 : 0) + (bold ? 1 : 0);
    if (!m_apFonts[index]) {
        LOGFONT lf = m_lfBaseFont;
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (BYTE)(italic ? 1 : 0);
        CFont* font = new CFont;
        // A failed creation leaves the slot empty, so the next call tries again. Meanwhile the
        // window's own font or the stock fixed font is returned, and callers can use the result
        // without a null check.
        if (!font->CreateFontIndirect(&lf)) {
            delete font;
            font = nullptr;
        }
        m_apFonts[index] = font;
    }
    if (m_apFonts[index])
        return m_apFonts[index];
    if (CFont* own = CWnd::GetFont())
        return own;
    return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(ANSI_FIXED_FONT)));
}

// Measures a single "X" and takes its size for every cell. All positions are computed as multiples
// of it, so the control relies on a font with equal character widths.
void CSyntaxEditCtrl::CalcLineCharDim()
{
    HDC screen = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(screen, GetFont(0, 0)->GetSafeHandle());
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(screen, "X", 1, &size);
    ::SelectObject(screen, old);
    ::ReleaseDC(m_hWnd, screen);
    // Held to at least 1, because GetScreenLines and ClientToText divide by it.
    m_nLineHeight = size.cy < 1 ? 1 : size.cy;
    // A zero width would divide every conversion by zero.
    m_nCharWidth = size.cx < 1 ? 1 : size.cx;
}

int CSyntaxEditCtrl::GetLineHeight()
{
    if (m_nLineHeight == -1)
        CalcLineCharDim();
    return m_nLineHeight;
}

int CSyntaxEditCtrl::GetCharWidthA()
{
    if (m_nCharWidth == -1)
        CalcLineCharDim();
    return m_nCharWidth;
}

int CSyntaxEditCtrl::GetMarginWidth() { return m_bSelMargin ? MARGIN_WIDTH : 1; }

// Counts whole lines only: a client height of 205 with lines of 16 gives 12. A row cut off at the
// bottom is painted but not counted, so EnsureVisible brings a line fully into view.
int CSyntaxEditCtrl::GetScreenLines()
{
    if (m_nScreenLines == -1) {
        CRect rc;
        GetClientRect(&rc);
        m_nScreenLines = rc.Height() / GetLineHeight();
    }
    return m_nScreenLines;
}

// Whole cells right of the margin. The margin is part of the sum, which is why SetSelectionMargin
// has to reset the stored value.
int CSyntaxEditCtrl::GetScreenChars()
{
    if (m_nScreenChars == -1) {
        CRect rc;
        GetClientRect(&rc);
        m_nScreenChars = (rc.Width() - GetMarginWidth()) / GetCharWidthA();
    }
    return m_nScreenChars;
}

// Widest line in cells. It visits all lines, but GetLineActualLength keeps their widths, so after
// an edit only lines with a dropped entry are measured again.
int CSyntaxEditCtrl::GetMaxLineLength()
{
    if (m_nMaxLineLength == -1) {
        m_nMaxLineLength = 0;
        int count = GetLineCount();
        for (int i = 0; i < count; ++i)
            m_nMaxLineLength = std::max<int>(m_nMaxLineLength, GetLineActualLength(i));
    }
    return m_nMaxLineLength;
}

// ---- positions ----

int CSyntaxEditCtrl::CalculateActualOffset(int line, int index)
{
    // Turns a character index into a visual column, with tabs expanded. Cursor and selection are
    // kept as character indexes, while scrolling and drawing use columns, so positions pass
    // through here on their way to the screen.
    const char* chars = GetLineChars(line);
    return chars ? syntaxtext::VisualColumn(chars, GetLineLength(line), index, m_nTabSize) : 0;
}

// The way back from a visual column to a character index. MoveUp and MoveDown use it to find the
// ideal column in another line and then cut the result to the line's length.
int CSyntaxEditCtrl::ApproxActualOffset(int line, int offset)
{
    const char* chars = GetLineChars(line);
    return chars ? syntaxtext::ApproxIndex(chars, GetLineLength(line), offset, m_nTabSize) : 0;
}

CPoint CSyntaxEditCtrl::ClientToText(const CPoint& pt)
{
    int count = GetLineCount();
    int line = pt.y / GetLineHeight() + m_nTopLine;
    // Division rounds towards zero, so a point just above the window would otherwise count as the
    // top line. With a height of 16, y = -1 gives -16 / 16 = -1, the line above, and y = -17 gives
    // -2.
    if (pt.y < 0)
        line = m_nTopLine + (pt.y - GetLineHeight() + 1) / GetLineHeight();
    // Points above or below the text map to the first or last line, so the result is a line that
    // exists.
    line = std::max<int>(0, std::min<int>(line, count - 1));
    int column = (pt.x - GetMarginWidth()) / GetCharWidthA() + m_nOffsetChar;
    if (column < 0)
        column = 0;
    const char* chars = GetLineChars(line);
    int index = chars ? syntaxtext::IndexAtColumn(chars, GetLineLength(line), column, m_nTabSize) : 0;
    return CPoint(index, line);
}

// Gives the upper left corner of a character's cell. The result may lie outside the window, with
// negative values for lines above the top or columns scrolled off to the left.
CPoint CSyntaxEditCtrl::TextToClient(const CPoint& pt)
{
    int column = CalculateActualOffset(pt.y, pt.x);
    return CPoint(GetCharWidthA() * (column - m_nOffsetChar) + GetMarginWidth(),
                  GetLineHeight() * (pt.y - m_nTopLine));
}

// Shifts a point by half a cell before ClientToText, which rounds down, so it picks the nearest
// gap between characters. With cells 8 wide, 3 pixels into a cell stays at its left edge and 5
// pixels goes to the right one.
void CSyntaxEditCtrl::AdjustTextPoint(CPoint& pt) { pt.x += GetCharWidthA() / 2; }

// ---- drawing ----

void CSyntaxEditCtrl::ExpandChars(const char* chars, int offset, int count, CString& line)
{
    if (count <= 0) {
        line.Empty();
        return;
    }
    // How wide a tab is depends on where it stands in the line, not in the piece, so the expansion
    // has to start from the column of the piece's first character.
    int column = syntaxtext::VisualColumn(chars, offset + count, offset, m_nTabSize);
    std::string out = syntaxtext::ExpandTabs(chars + offset, count, column, m_nTabSize, m_bViewTabs != 0, '\xBB');
    line = CString(out.data(), (int)out.size());
}

void CSyntaxEditCtrl::DrawLineHelperImpl(CDC* dc, CPoint& pt, const CRect& clip, const char* chars, int offset,
                                         int count)
{
    if (count <= 0)
        return;
    CString line;
    ExpandChars(chars, offset, count, line);
    int width = GetCharWidthA();
    int length = line.GetLength();
    // Text wholly outside the clip is not drawn, but pt.x moves on below in either case. The next
    // piece depends on that to start in the right place.
    if (pt.x + length * width > clip.left && pt.x < clip.right) {
        // The number of cells that reach the right edge, plus one for a cell cut by it. From pt.x
        // = -40 to a right edge of 200 with cells 8 wide, this is 31.
        int most = (clip.right - pt.x) / width + 1;
        int n = std::min<int>(length, most);
        // Only the piece's own cells get its background.
        CRect rc(std::max<int>(pt.x, clip.left), clip.top, std::min<int>(pt.x + length * width, clip.right),
                 clip.bottom);
        dc->ExtTextOut(pt.x, pt.y, ETO_CLIPPED | ETO_OPAQUE, &rc, line, n, nullptr);
    }
    pt.x += length * width;
}

// Draws one piece of a line in up to three parts: before, inside and after the selection. It reads
// m_ptDrawSelStart and m_ptDrawSelEnd as they stand, so PrepareSelBounds must have run, which
// RedrawView sees to. A negative colorIndex means the text colour already set in the device
// context.
void CSyntaxEditCtrl::DrawLineHelper(CDC* dc, CPoint& pt, const CRect& clip, int colorIndex, const char* chars,
                                     int offset, int count, CPoint textPos)
{
    if (count <= 0)
        return;
    int line = textPos.y;
    int selBegin = count, selEnd = count; // relative to offset; none by default
    if ((m_bFocused || m_bShowInactiveSelection) && m_ptDrawSelStart != m_ptDrawSelEnd &&
        line >= m_ptDrawSelStart.y && line <= m_ptDrawSelEnd.y) {
        int from = line == m_ptDrawSelStart.y ? m_ptDrawSelStart.x : 0;
        int to = line == m_ptDrawSelEnd.y ? m_ptDrawSelEnd.x : offset + count;
        // Both limits are cut to the piece. With offset 4, count 6 and characters 6 to 8 selected,
        // they become 2 and 4. A piece before the selection gets count for both and one behind it
        // gets 0 for both, so it is drawn as a single normal part.
        selBegin = std::max<int>(0, std::min<int>(count, from - offset));
        selEnd = std::max<int>(selBegin, std::min<int>(count, to - offset));
    }
    COLORREF text = colorIndex >= 0 ? GetColor(colorIndex) : dc->GetTextColor();
    COLORREF bk = dc->GetBkColor();
    if (selBegin > 0) {
        dc->SetTextColor(text);
        dc->SetBkColor(bk);
        DrawLineHelperImpl(dc, pt, clip, chars, offset, selBegin);
    }
    if (selEnd > selBegin) {
        dc->SetTextColor(GetColor(COLORINDEX_SELTEXT));
        dc->SetBkColor(GetColor(COLORINDEX_SELBKGND));
        DrawLineHelperImpl(dc, pt, clip, chars, offset + selBegin, selEnd - selBegin);
    }
    if (count > selEnd) {
        dc->SetTextColor(text);
        dc->SetBkColor(bk);
        DrawLineHelperImpl(dc, pt, clip, chars, offset + selEnd, count - selEnd);
    }
    // The selected part changed both colours. They are put back because the next call reads them
    // from the device context.
    dc->SetTextColor(text);
    dc->SetBkColor(bk);
}

// Returns the parser state at the end of a line, which ParseLine needs as the start state of the
// next one. Line -1 gives 0, the state before the text, and a line past the end counts as the
// last.
unsigned long CSyntaxEditCtrl::GetParseCookie(int line)
{
    int count = GetLineCount();
    if ((int)m_ParseCookies.size() != count)
        m_ParseCookies.assign((size_t)count, NO_COLOR);
    if (line < 0)
        return 0;
    if (line >= count)
        line = count - 1;
    if (m_ParseCookies[line] != NO_COLOR)
        return m_ParseCookies[line];
    int l = line;
    while (l >= 0 && m_ParseCookies[l] == NO_COLOR)
        --l;
    ++l;
    int items = 0;
    for (; l <= line; ++l) {
        unsigned long before = l > 0 ? m_ParseCookies[l - 1] : 0;
        // No block array is passed, since only the state matters here. ParseLine has to accept
        // null for it.
        m_ParseCookies[l] = ParseLine(before, l, nullptr, items);
    }
    return m_ParseCookies[line];
}

// With the margin switched off, its remaining one pixel strip is painted in the background colour
// so that it blends in with the text area.
void CSyntaxEditCtrl::DrawMargin(CDC* dc, const CRect& rect, int)
{
    dc->FillSolidRect(&rect, GetColor(m_bSelMargin ? COLORINDEX_SELMARGIN : COLORINDEX_BKGND));
}

// Paints one row completely, from the text to the right edge, because nothing erases the
// background beforehand. Line -1 stands for a row below the text and is filled with the whitespace
// colour.
void CSyntaxEditCtrl::DrawSingleLine(CDC* dc, const CRect& rect, int line)
{
    if (line == -1) {
        dc->FillSolidRect(&rect, GetColor(COLORINDEX_WHITESPACE));
        return;
    }
    unsigned long bkgnd = NO_COLOR, textColor = NO_COLOR;
    int drawWhitespace = 0;
    GetLineColors(line, bkgnd, textColor, drawWhitespace);
    if (bkgnd == NO_COLOR)
        bkgnd = GetColor(COLORINDEX_BKGND);
    int length = GetLineLength(line);
    const char* chars = GetLineChars(line);
    int width = GetCharWidthA();

    // Finishes the row right of x: the selected line break, then blank space.
    auto finish = [&](int x, int breakChar) {
        int left = std::max<int>(x, (int)rect.left);
        // The position behind the last character counts as selected when the selection goes on to
        // the next line. One cell is then filled, which also makes a selected empty line visible.
        if ((m_bFocused || m_bShowInactiveSelection) && IsInsideSelBlock(CPoint(breakChar, line))) {
            int right = std::min<int>(x + width, (int)rect.right);
            if (right > left) {
                CRect cell(left, rect.top, right, rect.bottom);
                dc->FillSolidRect(&cell, GetColor(COLORINDEX_SELBKGND));
                left = right;
            }
        }
        if (left < rect.right) {
            CRect rest(left, rect.top, rect.right, rect.bottom);
            dc->FillSolidRect(&rest, drawWhitespace ? bkgnd : GetColor(COLORINDEX_WHITESPACE));
        }
    };

    if (length == 0 || !chars) {
        // The text starts left of the row by the number of columns scrolled away; finish cuts this
        // back to the row's edge.
        finish(rect.left - width * m_nOffsetChar, 0);
        return;
    }

    // ParseLine gets no array size, so this is its limit: it must not write more than three blocks
    // per character plus one.
    std::vector<TEXTBLOCK> blocks((size_t)length * 3 + 1);
    int items = 0;
    // GetParseCookie also brings m_ParseCookies to the current line count, so the result can be
    // stored right after. Drawing from top to bottom thus leaves the state ready for the next row.
    unsigned long cookie = ParseLine(GetParseCookie(line - 1), line, blocks.data(), items);
    if ((int)m_ParseCookies.size() == GetLineCount())
        m_ParseCookies[line] = cookie;
    // A count that cannot be right is treated as no blocks, and the line is drawn as normal text.
    if (items < 0 || items > (int)blocks.size())
        items = 0;

    CPoint origin(rect.left - width * m_nOffsetChar, rect.top);
    dc->SetBkColor(bkgnd);
    dc->SetBkMode(OPAQUE);
    auto colorOf = [&](int index) -> int { return index; };
    auto pickFont = [&](int index) {
        dc->SelectObject(GetFont(GetItalic(index), GetBold(index)));
        // A text colour given for the whole line takes precedence over the colours of the blocks;
        // bold and italic still come from the block.
        dc->SetTextColor(textColor != NO_COLOR ? textColor : GetColor(colorOf(index)));
    };
    CRect clip(rect);
    if (items == 0) {
        pickFont(COLORINDEX_NORMALTEXT);
        DrawLineHelper(dc, origin, clip, -1, chars, 0, length, CPoint(0, line));
    } else {
        // Text in front of the first block belongs to none and is drawn as normal text, so no
        // characters are lost if the parser starts late.
        int first = std::max<int>(0, std::min<int>(length, blocks[0].m_nCharPos));
        if (first > 0) {
            pickFont(COLORINDEX_NORMALTEXT);
            DrawLineHelper(dc, origin, clip, -1, chars, 0, first, CPoint(0, line));
        }
        for (int i = 0; i < items; ++i) {
            // A block stores only where it begins and runs to the start of the next, or to the end
            // of the line. Starts 0, 4 and 9 in a line of 12 give 0-4, 4-9 and 9-12. Clamping
            // keeps odd positions inside the line and the pieces free of negative lengths.
            int from = std::max<int>(0, std::min<int>(length, blocks[i].m_nCharPos));
            int to = i + 1 < items ? std::max<int>(from, std::min<int>(length, blocks[i + 1].m_nCharPos)) : length;
            pickFont(blocks[i].m_nColorIndex);
            DrawLineHelper(dc, origin, clip, -1, chars, from, to - from, CPoint(from, line));
        }
    }
    finish(origin.x, length);
}

// Paints all rows, each first into a bitmap one line high and then copied to the screen in one go,
// which avoids flicker. Without a device context it borrows the window's and gives it back at the
// end.
void CSyntaxEditCtrl::RedrawView(CDC* dc)
{
    HDC own = nullptr;
    if (!dc) {
        own = ::GetDC(m_hWnd);
        dc = CDC::FromHandle(own);
    }
    // The drawing methods below read the ordered selection bounds without refreshing them.
    PrepareSelBounds();
    CRect client;
    GetClientRect(&client);
    int height = GetLineHeight();
    // The bitmap is kept between calls and fits one window width and one line height, so OnSize
    // and SetFont delete it. If it cannot be created nothing is drawn this time, and the next call
    // tries again.
    if (!m_pCacheBitmap) {
        m_pCacheBitmap = new CBitmap;
        if (!m_pCacheBitmap->CreateCompatibleBitmap(dc, std::max<int>(1, client.Width()), height)) {
            delete m_pCacheBitmap;
            m_pCacheBitmap = nullptr;
        }
    }
    if (m_pCacheBitmap) {
        CDC mem;
        mem.CreateCompatibleDC(dc);
        CBitmap* oldBitmap = mem.SelectObject(m_pCacheBitmap);
        HGDIOBJ oldFont = ::SelectObject(mem.GetSafeHdc(), GetFont(0, 0)->GetSafeHandle());
        int count = GetLineCount();
        int margin = GetMarginWidth();
        // Goes on to the bottom edge, including a last row that is only partly visible; rows past
        // the text are drawn as line -1.
        for (int y = client.top, line = m_nTopLine; y < client.bottom; y += height, ++line) {
            int shown = line < count ? line : -1;
            CRect rcMargin(0, 0, margin, height);
            CRect rcLine(margin, 0, client.Width(), height);
            DrawMargin(&mem, rcMargin, shown);
            DrawSingleLine(&mem, rcLine, shown);
            dc->BitBlt(client.left, y, client.Width(), height, &mem, 0, 0, SRCCOPY);
        }
        ::SelectObject(mem.GetSafeHdc(), oldFont);
        // The old font and bitmap go back before mem is destroyed, because GDI objects must not
        // stay selected in a context that goes away or when they are deleted.
        mem.SelectObject(oldBitmap);
    }
    if (own)
        ::ReleaseDC(m_hWnd, own);
}

void CSyntaxEditCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RedrawView(CDC::FromHandle(hdc));
    ::EndPaint(m_hWnd, &ps);
}

// Reports the background as done. RedrawView covers every row, so erasing first would only cause
// flicker.
BOOL CSyntaxEditCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CSyntaxEditCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The bitmap's width and the stored screen sizes depend on the client area. They have to go
    // before the scroll bars are recalculated, since those ask for the sizes again.
    delete m_pCacheBitmap;
    m_pCacheBitmap = nullptr;
    m_nScreenLines = m_nScreenChars = -1;
    RecalcVertScrollBar();
    RecalcHorzScrollBar();
}

// ---- buffer reports ----

void CSyntaxEditCtrl::UpdateView(CSyntaxEditCtrl*, CUpdateContext* context, unsigned long flags, int line)
{
    // A reset replaces everything the view knows, so the other flags, the line and the context are
    // not looked at.
    if (flags & UPDATE_RESET) {
        ResetView();
        if (IsWindow()) {
            RecalcVertScrollBar();
            RecalcHorzScrollBar();
            Invalidate(FALSE);
        }
        return;
    }
    int count = GetLineCount();
    if (flags & UPDATE_SINGLELINE) {
        // A change in one line can alter the parser state of the lines below it, for instance by
        // opening a comment, so all states from there on are dropped. The width of a line concerns
        // only itself, so just one entry goes.
        if (line >= 0 && line < (int)m_ParseCookies.size())
            std::fill(m_ParseCookies.begin() + line, m_ParseCookies.end(), NO_COLOR);
        if (line >= 0 && line < (int)m_ActualLengths.size())
            m_ActualLengths[line] = -1;
    } else {
        // Here -1 means the whole text; otherwise the lines from the given one on have changed.
        if (line == -1)
            line = 0;
        // Resizing keeps the entries above the changed line. Without it GetParseCookie would see a
        // different size and throw all of them away. An empty cache stays empty until it is first
        // used.
        if ((int)m_ParseCookies.size() != count && !m_ParseCookies.empty())
            m_ParseCookies.resize((size_t)count, NO_COLOR);
        if ((int)m_ActualLengths.size() != count && !m_ActualLengths.empty())
            m_ActualLengths.resize((size_t)count, -1);
        if (line < (int)m_ParseCookies.size())
            std::fill(m_ParseCookies.begin() + line, m_ParseCookies.end(), NO_COLOR);
        if (line < (int)m_ActualLengths.size())
            std::fill(m_ActualLengths.begin() + line, m_ActualLengths.end(), -1);
    }
    if (IsWindow())
        InvalidateLines(line, -1, 1);

    if (context) {
        // Lets the context shift the cursor, the selection, the anchor and the top line to where
        // their text is after the edit. PrepareSelBounds must follow, as the ordered bounds are
        // derived from these points.
        context->RecalcPoint(m_ptCursorPos);
        context->RecalcPoint(m_ptSelStart);
        context->RecalcPoint(m_ptSelEnd);
        context->RecalcPoint(m_ptAnchor);
        CPoint top(0, m_nTopLine);
        context->RecalcPoint(top);
        m_nTopLine = top.y;
        PrepareSelBounds();
        if (IsWindow())
            UpdateCaret();
    }
    if (!IsWindow())
        return;
    if (flags & UPDATE_VERTRANGE)
        RecalcVertScrollBar();
    if (flags & UPDATE_HORZRANGE) {
        // Forgotten even while the bar itself is not to be updated, so that the single
        // recalculation after a block indent finds the new width.
        m_nMaxLineLength = -1;
        if (!m_bDisableHorzUpdate)
            RecalcHorzScrollBar();
    }
}

// Marks the rows from line1 to line2 for repainting, in either order and both included. A line2 of
// -1 means down to the bottom of the window.
void CSyntaxEditCtrl::InvalidateLines(int line1, int line2, int)
{
    if (!IsWindow())
        return;
    CRect rc;
    GetClientRect(&rc);
    int height = GetLineHeight();
    if (line2 == -1) {
        rc.top = (line1 - m_nTopLine) * height;
    } else {
        int a = std::min<int>(line1, line2), b = std::max<int>(line1, line2);
        rc.top = (a - m_nTopLine) * height;
        rc.bottom = (b - m_nTopLine + 1) * height;
    }
    // Lines above the window are cut off. If nothing of the range is visible, top is not less than
    // bottom and no repaint is asked for.
    if (rc.top < 0)
        rc.top = 0;
    if (rc.top < rc.bottom)
        InvalidateRect(&rc, FALSE);
}

// ---- caret and settings ----

void CSyntaxEditCtrl::UpdateCaret()
{
    if (!IsWindow())
        return;
    // The caret shows only with the focus, when not hidden by HideCursor, and when its column is
    // not scrolled off to the left, where it would stand in the margin. CreateCaret replaces an
    // earlier caret, so calling this again and again is fine.
    if (m_bFocused && !m_bCursorHidden &&
        CalculateActualOffset(m_ptCursorPos.y, m_ptCursorPos.x) >= m_nOffsetChar) {
        ::CreateCaret(m_hWnd, nullptr, 2, GetLineHeight());
        CPoint pt = TextToClient(m_ptCursorPos);
        ::SetCaretPos(pt.x, pt.y);
        ::ShowCaret(m_hWnd);
    } else {
        ::HideCaret(m_hWnd);
    }
}

// Sets the cursor alone and leaves selection, anchor and scroll position as they are. The ideal
// column is stored too, so a following MoveUp or MoveDown starts from here.
void CSyntaxEditCtrl::SetCursorPos(const CPoint& pos)
{
    m_ptCursorPos = pos;
    m_nIdealCharPos = CalculateActualOffset(pos.y, pos.x);
    UpdateCaret();
}

void CSyntaxEditCtrl::ShowCursor()
{
    m_bCursorHidden = 0;
    UpdateCaret();
}

// The flag lasts: later UpdateCaret calls keep the caret hidden until ShowCursor.
void CSyntaxEditCtrl::HideCursor()
{
    m_bCursorHidden = 1;
    UpdateCaret();
}

// Sizes below 1 are refused because tab stops are found by dividing by this value. All stored
// widths contain expanded tabs and are dropped.
void CSyntaxEditCtrl::SetTabSize(int tabSize)
{
    if (tabSize == m_nTabSize || tabSize < 1)
        return;
    m_nTabSize = tabSize;
    m_ActualLengths.clear();
    m_nMaxLineLength = -1;
    if (!IsWindow())
        return;
    RecalcHorzScrollBar();
    Invalidate(FALSE);
    UpdateCaret();
}

void CSyntaxEditCtrl::SetViewTabs(int viewTabs)
{
    if (viewTabs == m_bViewTabs)
        return;
    m_bViewTabs = viewTabs;
    if (IsWindow())
        Invalidate(FALSE);
}

void CSyntaxEditCtrl::SetSelectionMargin(int selMargin)
{
    if (selMargin == m_bSelMargin)
        return;
    m_bSelMargin = selMargin;
    if (IsWindow()) {
        m_nScreenChars = -1;
        Invalidate(FALSE);
        RecalcHorzScrollBar();
    }
}

// Everything derived from the old font goes first: cell size, screen sizes, the line bitmap and
// the created fonts. The scroll bars then measure with the new one.
void CSyntaxEditCtrl::SetFont(const LOGFONT& lf)
{
    m_lfBaseFont = lf;
    m_nLineHeight = m_nCharWidth = -1;
    m_nScreenLines = m_nScreenChars = -1;
    delete m_pCacheBitmap;
    m_pCacheBitmap = nullptr;
    for (CFont*& f : m_apFonts) {
        delete f;
        f = nullptr;
    }
    if (IsWindow()) {
        RecalcVertScrollBar();
        RecalcHorzScrollBar();
        UpdateCaret();
        Invalidate(FALSE);
    }
}

// ---- scrolling ----

void CSyntaxEditCtrl::RecalcVertScrollBar(int positionOnly)
{
    if (!IsWindow())
        return;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    // The short form for scrolling, when only the position has changed and the range is still
    // right.
    if (positionOnly) {
        si.fMask = SIF_POS;
        si.nPos = m_nTopLine;
    } else {
        // If the whole text fits the window, the view goes back to the top, as otherwise lines
        // could stay hidden above it with no need.
        if (GetScreenLines() >= GetLineCount() && m_nTopLine > 0) {
            m_nTopLine = 0;
            Invalidate(FALSE);
            UpdateCaret();
        }
        // SIF_DISABLENOSCROLL greys the bar out when there is nothing to scroll instead of
        // removing it, so the client width does not change.
        si.fMask = SIF_DISABLENOSCROLL | SIF_PAGE | SIF_POS | SIF_RANGE;
        si.nMin = 0;
        si.nMax = GetLineCount() - 1;
        si.nPage = (UINT)std::max<int>(0, GetScreenLines());
        si.nPos = m_nTopLine;
    }
    SetScrollInfo(SB_VERT, &si);
}

void CSyntaxEditCtrl::RecalcHorzScrollBar(int positionOnly)
{
    if (!IsWindow())
        return;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    if (positionOnly) {
        si.fMask = SIF_POS;
        si.nPos = m_nOffsetChar;
    } else {
        if (GetScreenChars() >= GetMaxLineLength() && m_nOffsetChar > 0) {
            m_nOffsetChar = 0;
            Invalidate(FALSE);
            UpdateCaret();
        }
        si.fMask = SIF_DISABLENOSCROLL | SIF_PAGE | SIF_POS | SIF_RANGE;
        si.nMin = 0;
        // Empty text has a width of 0, and the limit keeps the range from turning negative.
        si.nMax = std::max<int>(0, GetMaxLineLength() - 1);
        si.nPage = (UINT)std::max<int>(0, GetScreenChars());
        si.nPos = m_nOffsetChar;
    }
    SetScrollInfo(SB_HORZ, &si);
}

// Moves the view to a new top line, in one jump or in steps. The target is not checked here;
// callers first clamp it to a line that exists. m_nTopLine is changed before each UpdateWindow,
// since the painting reads it.
void CSyntaxEditCtrl::ScrollToLine(int newTopLine, int noSmoothScroll, int trackScrollBar)
{
    if (newTopLine == m_nTopLine)
        return;
    int height = GetLineHeight();
    if (noSmoothScroll || !IsWindow()) {
        int delta = m_nTopLine - newTopLine;
        m_nTopLine = newTopLine;
        if (IsWindow()) {
            ScrollWindow(0, delta * height);
            UpdateWindow();
            if (trackScrollBar)
                RecalcVertScrollBar(1);
        }
    } else {
        // About six steps whatever the distance: 30 lines go in five steps of 6, and a single line
        // in one. The last step is cut to what is left, so the loop ends exactly on the target.
        int step = std::abs(newTopLine - m_nTopLine) / 6 + 1;
        while (m_nTopLine != newTopLine) {
            int delta = newTopLine > m_nTopLine ? std::min<int>(step, newTopLine - m_nTopLine)
                                                : -std::min<int>(step, m_nTopLine - newTopLine);
            m_nTopLine += delta;
            ScrollWindow(0, -delta * height);
            UpdateWindow();
            if (trackScrollBar)
                RecalcVertScrollBar(1);
        }
    }
    UpdateCaret();
}

void CSyntaxEditCtrl::ScrollToChar(int newOffsetChar, int, int trackScrollBar)
{
    if (newOffsetChar == m_nOffsetChar)
        return;
    int delta = m_nOffsetChar - newOffsetChar;
    m_nOffsetChar = newOffsetChar;
    if (!IsWindow())
        return;
    CRect rc;
    GetClientRect(&rc);
    // Only the text area is shifted; the margin stays in place.
    rc.left += GetMarginWidth();
    ScrollWindow(delta * GetCharWidthA(), 0, &rc, &rc);
    UpdateWindow();
    if (trackScrollBar)
        RecalcHorzScrollBar(1);
    UpdateCaret();
}

void CSyntaxEditCtrl::OnVScroll(UINT code, UINT, CScrollBar*)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    // Fetches nTrackPos along with the rest. The position that comes with the message has only 16
    // bits and would be wrong in long texts.
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, &si);
    int count = GetLineCount();
    int page = GetScreenLines();
    int target = m_nTopLine;
    bool immediate = false;
    switch (code) {
    case SB_LINEUP: target = m_nTopLine - 1; immediate = true; break;
    case SB_LINEDOWN: target = m_nTopLine + 1; immediate = true; break;
    // Pages move one line less than the screen holds, as in MovePgUp.
    case SB_PAGEUP: target = m_nTopLine - page + 1; break;
    case SB_PAGEDOWN: target = m_nTopLine + page - 1; break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = count - page + 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = si.nTrackPos; immediate = true; break;
    default: return;
    }
    // The sums above may go past either end, so the target is clamped here before ScrollToLine
    // takes it.
    target = std::max<int>(0, std::min<int>(target, count - 1));
    ScrollToLine(target, immediate ? 1 : 0, 1);
}

void CSyntaxEditCtrl::OnHScroll(UINT code, UINT, CScrollBar*)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_HORZ, &si);
    int longest = GetMaxLineLength();
    int page = GetScreenChars();
    int target = m_nOffsetChar;
    switch (code) {
    case SB_LINELEFT: target = m_nOffsetChar - 1; break;
    case SB_LINERIGHT: target = m_nOffsetChar + 1; break;
    case SB_PAGELEFT: target = m_nOffsetChar - (page - 1); break;
    case SB_PAGERIGHT: target = m_nOffsetChar + (page - 1); break;
    case SB_LEFT: target = 0; break;
    case SB_RIGHT: target = longest - page + 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = si.nTrackPos; break;
    default: return;
    }
    // With an empty text longest - 1 is -1, and the outer max turns that into 0.
    target = std::max<int>(0, std::min<int>(target, longest - 1));
    ScrollToChar(target, 1, 1);
    UpdateCaret();
}

void CSyntaxEditCtrl::EnsureVisible(CPoint pt)
{
    int count = GetLineCount();
    int top = m_nTopLine;
    if (pt.y >= top + GetScreenLines())
        top = pt.y - GetScreenLines() + 1;
    else if (pt.y < top)
        top = pt.y;
    top = std::max<int>(0, std::min<int>(top, count - 1));
    if (top != m_nTopLine) {
        ScrollToLine(top, 0, 1);
    }
    int column = CalculateActualOffset(pt.y, pt.x);
    int offset = m_nOffsetChar;
    if (column >= offset + GetScreenChars())
        offset = column - GetScreenChars();
    else if (column < offset)
        offset = column;
    offset = std::max<int>(0, std::min<int>(offset, std::max<int>(0, GetMaxLineLength() - 1)));
    if (offset != m_nOffsetChar) {
        ScrollToChar(offset, 0, 1);
        UpdateCaret();
    }
}

BOOL CSyntaxEditCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    if (m_nWheelLines == -1) {
        int n = std::abs(delta / 120);
        for (int i = 0; i < n; ++i)
            PostMessage(WM_VSCROLL, delta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    } else {
        // One wheel notch is 120 units. A delta of -240 at 3 lines per notch posts six SB_LINEDOWN
        // messages, which then go through the limits in OnVScroll.
        int n = std::abs(delta * m_nWheelLines / 120);
        for (int i = 0; i < n; ++i)
            PostMessage(WM_VSCROLL, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    return TRUE;
}

LRESULT CSyntaxEditCtrl::OnRegisteredMouseWheel(WPARAM wParam, LPARAM)
{
    short delta = (short)HIWORD(wParam);
    if (m_nWheelLines == -1)
        PostMessage(WM_VSCROLL, delta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    else
        PostMessage(WM_VSCROLL, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return 0;
}

void CSyntaxEditCtrl::OnSettingChange(UINT, LPCSTR) { ReadWheelLines(); }

UINT CSyntaxEditCtrl::OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB; }

// Moves the view only; the cursor keeps its place in the text and may leave the window.
void CSyntaxEditCtrl::ScrollUp()
{
    if (m_nTopLine > 0)
        ScrollToLine(m_nTopLine - 1, 0, 1);
}

void CSyntaxEditCtrl::ScrollDown()
{
    if (m_nTopLine < GetLineCount() - 1)
        ScrollToLine(m_nTopLine + 1, 0, 1);
}

void CSyntaxEditCtrl::ScrollLeft()
{
    if (m_nOffsetChar > 0)
        ScrollToChar(m_nOffsetChar - 1, 1, 1);
}

void CSyntaxEditCtrl::ScrollRight()
{
    if (m_nOffsetChar < GetMaxLineLength() - 1)
        ScrollToChar(m_nOffsetChar + 1, 1, 1);
}

// ---- selection ----

void CSyntaxEditCtrl::SetSelection(const CPoint& start, const CPoint& end)
{
    if (start == m_ptSelStart) {
        if (end != m_ptSelEnd)
            InvalidateLines(end.y, m_ptSelEnd.y);
    } else {
        InvalidateLines(start.y, end.y);
        InvalidateLines(m_ptSelStart.y, m_ptSelEnd.y);
    }
    // Start and end are kept in the order given, usually anchor then cursor, so the end may come
    // first in the text. Code that needs them in text order uses the bounds set by
    // PrepareSelBounds.
    m_ptSelStart = start;
    m_ptSelEnd = end;
    PrepareSelBounds();
}

void CSyntaxEditCtrl::PrepareSelBounds()
{
    bool ordered = m_ptSelStart.y < m_ptSelEnd.y || (m_ptSelStart.y == m_ptSelEnd.y && m_ptSelStart.x <= m_ptSelEnd.x);
    m_ptDrawSelStart = ordered ? m_ptSelStart : m_ptSelEnd;
    m_ptDrawSelEnd = ordered ? m_ptSelEnd : m_ptSelStart;
}

void CSyntaxEditCtrl::GetSelection(CPoint& start, CPoint& end)
{
    PrepareSelBounds();
    start = m_ptDrawSelStart;
    end = m_ptDrawSelEnd;
}

int CSyntaxEditCtrl::IsSelection() { return m_ptSelStart != m_ptSelEnd; }

int CSyntaxEditCtrl::IsInsideSelBlock(CPoint pt)
{
    const CPoint& s = m_ptDrawSelStart;
    const CPoint& e = m_ptDrawSelEnd;
    if (pt.y < s.y || pt.y > e.y)
        return 0;
    if (pt.y > s.y && pt.y < e.y)
        return 1;
    if (s.y < e.y) {
        if (pt.y == e.y)
            return pt.x < e.x;
        return pt.x >= s.x;
    }
    return s.x <= pt.x && pt.x < e.x;
}

int CSyntaxEditCtrl::IsInsideSelection(const CPoint& pt)
{
    PrepareSelBounds();
    return IsInsideSelBlock(pt);
}

void CSyntaxEditCtrl::SetAnchor(const CPoint& pt) { m_ptAnchor = pt; }

// Puts the cursor at the end of the text but does not call EnsureVisible, so the view stays where
// it was.
void CSyntaxEditCtrl::SelectAll()
{
    int last = GetLineCount() - 1;
    m_ptCursorPos = CPoint(GetLineLength(last), last);
    SetSelection(CPoint(0, 0), m_ptCursorPos);
    UpdateCaret();
}

// ---- window behaviour ----

BOOL CSyntaxEditCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hitTest != HTCLIENT)
        return CWnd::OnSetCursor(wnd, hitTest, message);
    POINT screen;
    ::GetCursorPos(&screen);
    ::ScreenToClient(m_hWnd, &screen);
    CPoint pt(screen);
    // The arrow appears over the margin and over selected text, the text cursor elsewhere. The
    // point is adjusted as in hit testing, so the shape changes at the middle of a character.
    bool arrow = pt.x < GetMarginWidth();
    if (!arrow) {
        AdjustTextPoint(pt);
        arrow = IsInsideSelection(ClientToText(pt)) != 0;
    }
    ::SetCursor(::LoadCursor(nullptr, arrow ? IDC_ARROW : IDC_IBEAM));
    return TRUE;
}

void CSyntaxEditCtrl::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    // Set before UpdateCaret, which shows the caret only when this flag is on. The selection is
    // repainted because its look can depend on the focus.
    m_bFocused = 1;
    if (m_ptSelStart != m_ptSelEnd)
        InvalidateLines(m_ptSelStart.y, m_ptSelEnd.y);
    UpdateCaret();
}

void CSyntaxEditCtrl::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    // Cleared first, so that UpdateCaret hides the caret instead of creating it again. The caret
    // is shared by the windows of a thread and is given up here for the next one.
    m_bFocused = 0;
    UpdateCaret();
    ::DestroyCaret();
    if (m_ptSelStart != m_ptSelEnd)
        InvalidateLines(m_ptSelStart.y, m_ptSelEnd.y);
    if (m_bDragSelection)
        EndDrag();
}

// Ends a drag selection by giving back the mouse and stopping the timer. Without a drag it changes
// nothing, so OnDestroy can call it at any time. The mouse is released only if this window really
// holds it.
void CSyntaxEditCtrl::EndDrag()
{
    if (m_bDragSelection && GetCapture() == this)
        ReleaseCapture();
    if (m_nDragSelTimer && IsWindow())
        KillTimer(m_nDragSelTimer);
    m_nDragSelTimer = 0;
    m_bDragSelection = 0;
}

void CSyntaxEditCtrl::OnSysColorChange()
{
    CWnd::OnSysColorChange();
    Invalidate(FALSE);
}

BOOL CSyntaxEditCtrl::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd == m_hWnd) {
        if (msg->message == WM_CHAR) {
            // Characters go straight to OnChar, so that a parent dialog does not take them for
            // keyboard navigation or mnemonics.
            SendMessage(WM_CHAR, msg->wParam, msg->lParam);
            return TRUE;
        }
        // Key presses found in the accelerator table come back as WM_COMMAND to this window and
        // reach the ON_COMMAND entries. Returning TRUE ends the handling, so no WM_CHAR is
        // generated for such a key as well.
        if (msg->message == WM_KEYDOWN && m_hAccel && ::TranslateAcceleratorA(m_hWnd, m_hAccel, msg))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}
