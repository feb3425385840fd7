/*
 * Lets a caller print into a grid cell by cell. SetPrintCell picks the cell, the style calls
 * collect a pending style for it in m_pending, and PutSimpleText applies that style and appends
 * the text. Links and bitmaps go to the same print cell, and without a valid one most of these
 * calls do nothing. Pictures asked for by address arrive later through PutImageCallback, which
 * finds their cell by serial number and not by row and column.
 */
#include "views/grid/VTQGridCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "views/picture/Pixels.h"

namespace {

// Packs the parts as 0x00BBGGRR; each is cut to 8 bits, so 256 counts as 0.
COLORREF Rgb(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 255) | (g & 255) << 8 | (b & 255) << 16);
}

// Compares field by field because bytes after the face name's closing zero may differ between
// equal fonts, which a memcmp would report.
bool SameFont(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

void SetFace(LOGFONT& lf, const char* face)
{
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    // One character less than the zeroed field holds, so a name that is too long is cut but still
    // ends in zero.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
}

// Being called at all proves that the face exists; returning 0 stops the enumeration after this
// first hit.
int CALLBACK AnyFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found)
{
    *reinterpret_cast<int*>(found) = 1;
    return 0;
}

const UINT kKeptFormat = 0x2034;  // word break, single line, vertical centre, edit control

// Shared by all grids: a returned pointer shows the new text once the same getter runs again, so
// callers who keep the text must copy it.
char g_defaultFontBuffer[64];
char g_defaultNameBuffer[64];

}  // namespace

BEGIN_MESSAGE_MAP(CVTQGridCtrl, CGridCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_RBUTTONUP()
ON_WM_SETFOCUS()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CVTQGridCtrl::CVTQGridCtrl()
    : m_linkCallback(nullptr), m_statusCallback(nullptr), m_imageLoadedCallback(nullptr), m_httpImages(0),
      m_listMode(0), m_mouseTracking(0), m_redrawDepth(0), m_defaultColor(0), m_defaultBg(0xFFFFFF),
      m_defaultFace("MS Sans Serif"), m_defaultPoints(8), m_initialised(0), m_heldNewline(0)
{
    // Must come before rows and columns are made, so that their cells are CVTQGridCell;
    // GetGridCell gives null for a cell of another class.
    SetDefaultCellType(RUNTIME_CLASS(CVTQGridCell));
    SetEditable(FALSE);
    EnableSelection(FALSE);
    EnableHighlight(FALSE);
}

CVTQGridCtrl::~CVTQGridCtrl()
{
    // Answers still on their way go nowhere: the cleanup base withdraws the
    // call-backs, and their requests die here.
    ClassyCallback::DeletingObject(CleanupOwner());
    for (GridImageId* r : m_requests) delete r;
    m_requests.clear();
    DeleteAllItems();
}

int CVTQGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    if (m_initialised) return 0;
    // Set before the base call, because creating the window runs PreSubclassWindow, which would
    // otherwise initialise the control as well.
    m_initialised = 1;
    int ok = CGridCtrl::Create(rect, parent, id, style);
    if (ok) InitControl();
    return ok;
}

void CVTQGridCtrl::PreSubclassWindow()
{
    // True when an existing window is attached to this object without Create, as with a dialog
    // control.
    if (!m_initialised) {
        m_initialised = 1;
        InitControl();
    }
    CGridCtrl::PreSubclassWindow();
}

void CVTQGridCtrl::InitControl()
{
    // The result is not needed here: a missing face is noted in m_missingFaces, and PutDefault
    // uses the name either way.
    FindFont(m_defaultFace);
    PutDefault();
}

CVTQGridCell* CVTQGridCtrl::GetGridCell(int row, int col) const
{
    return dynamic_cast<CVTQGridCell*>(GetCell(row, col));
}

// Scans the whole grid, so the position found is the present one even when rows or columns have
// moved since the serial was noted. Serial 0 matches nothing.
CVTQGridCell* CVTQGridCtrl::FindCell(unsigned long serial, CCellID* where)
{
    if (!serial) return nullptr;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            CVTQGridCell* cell = GetGridCell(r, c);
            if (cell && cell->GetSerial() == serial) {
                if (where) *where = CCellID(r, c);
                return cell;
            }
        }
    return nullptr;
}

int CVTQGridCtrl::LogPixelsY()
{
    // Before the window exists the handle is null and GetDC gives the screen's context, so font
    // heights can already be worked out; 96 is the fallback when there is no context.
    HDC dc = ::GetDC(GetSafeHwnd());
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ::ReleaseDC(GetSafeHwnd(), dc);
    return dpi;
}

// ---------------------------------------------------------------------------
// Redraw, print cell, clear

void CVTQGridCtrl::SetRedraw(int redraw)
{
    if (!redraw) {
        if (m_redrawDepth++ <= 0) CGridCtrl::SetRedraw(FALSE, FALSE);
        return;
    }
    if (--m_redrawDepth <= 0) {
        CGridCtrl::SetRedraw(TRUE, FALSE);
        if (GetSafeHwnd()) Invalidate(TRUE);
    }
}

void CVTQGridCtrl::SetPrintCell(int row, int col)
{
    // A position outside the grid is stored as an empty CCellID, which turns the printing calls
    // that follow into no-ops.
    m_printCell = IsValid(row, col) ? CCellID(row, col) : CCellID();
}

void CVTQGridCtrl::Clear()
{
    // Dropped even without a print cell, so that a line break from earlier text does not open the
    // next text.
    m_heldNewline = 0;
    if (!PrintCellValid()) return;
    int r = m_printCell.row, c = m_printCell.col;
    CVTQGridCell* cell = GetGridCell(r, c);
    SetItemImage(r, c, -1);
    SetItemText(r, c, "");
    if (cell) {
        cell->SetMargin(-1);
        // The bits of kKeptFormat stay as the cell has them; the others, alignment among them,
        // return to the default cell's.
        cell->SetFormat((cell->GetFormat() & kKeptFormat) | (GetDefaultCell(FALSE, FALSE)->GetFormat() & ~kKeptFormat));
        Cid none;
        none.Clear();
        cell->SetCid(none);
        cell->SetImage(static_cast<HBITMAP>(nullptr));
        cell->SetLink(nullptr);
        cell->SetImagePixels(nullptr);
        // A reprinted cell is a new cell for pictures still on their way.
        cell->Renew();
    }
    // Also discards the pending style, so colours and fonts chosen before Clear do not reach the
    // next text.
    PutDefault();
}

// ---------------------------------------------------------------------------
// Text

void CVTQGridCtrl::PutText(const char* text)
{
    if (!text || !*text) return;
    CString s;
    if (m_heldNewline) {
        s = "\n";
        m_heldNewline = 0;
    }
    s += text;
    // A closing line break is held back until more text follows, so a cell does not end in an
    // empty line: "a\n" and then "b\n" print "a" and "\nb", with one break still held.
    if (!s.IsEmpty() && s[s.GetLength() - 1] == '\n') {
        s = s.Left(s.GetLength() - 1);
        m_heldNewline = 1;
    }
    PutSimpleText(s, -1);
}

void CVTQGridCtrl::PutSimpleText(const char* text, int)
{
    // Empty text is let through: it appends nothing but still applies the pending style, which
    // PutSimpleImage relies on.
    if (!text || !PrintCellValid()) return;
    int r = m_printCell.row, c = m_printCell.col;
    CVTQGridCell* cell = GetGridCell(r, c);
    if (!cell) return;
    GridStyleInfo s = GetNextStyle();
    const LOGFONT* current = GetItemFont(r, c);
    if (!current || !SameFont(*current, s.font)) SetItemFont(r, c, &s.font);
    SetItemFgColour(r, c, s.color);
    SetItemBkColour(r, c, s.bgColor);
    // The bitmap was made over the cell's former background, so it has to be made again from the
    // pixels after the colour is set.
    if (cell->GetImagePixels()) RebuildBitmap(r, c);
    cell->SetMargin(s.margin);
    // 0x2037 is kKeptFormat plus the two alignment bits. Without clearing those, a right-aligned
    // default (2) and a centred style (1) would add up to 3.
    UINT format = (cell->GetFormat() & kKeptFormat) | (GetDefaultCell(FALSE, FALSE)->GetFormat() & ~0x2037u);
    if (s.alignment == 1) format |= DT_CENTER;
    if (s.alignment == 2) format |= DT_RIGHT;
    cell->SetFormat(format);
    if (*text) SetItemText(r, c, GetItemText(r, c) + text);
}

// ---------------------------------------------------------------------------
// Pending style

GridStyleInfo CVTQGridCtrl::GetNextStyle()
{
    GridStyleInfo s;
    std::memset(&s, 0, sizeof s);
    if (!PrintCellValid()) return s;
    // A pending style outlives printing and applies to later text in the cell until PutDefault
    // erases it. With none pending, the style starts from the cell's present look, left-aligned.
    auto it = m_pending.find(CellKey{m_printCell.row, m_printCell.col});
    if (it != m_pending.end()) return it->second;
    int r = m_printCell.row, c = m_printCell.col;
    if (const LOGFONT* lf = GetItemFont(r, c)) s.font = *lf;
    s.color = GetItemFgColour(r, c);
    s.bgColor = GetItemBkColour(r, c);
    s.margin = GetCell(r, c)->GetMargin();
    s.alignment = 0;
    return s;
}

// The style calls read the style, change one part and store it whole, so they add up: SetBold(1)
// and then SetItalic(1) gives bold italic. The cell itself changes only at the next PutSimpleText.
void CVTQGridCtrl::SetNextStyle(GridStyleInfo& style)
{
    if (!PrintCellValid()) return;
    m_pending[CellKey{m_printCell.row, m_printCell.col}] = style;
}

void CVTQGridCtrl::PutColor(int use, COLORREF c)
{
    if (!PrintCellValid()) return;
    GridStyleInfo s = GetNextStyle();
    s.color = use ? c : m_defaultColor;
    SetNextStyle(s);
}

void CVTQGridCtrl::PutBgColor(int use, COLORREF c)
{
    if (!PrintCellValid()) return;
    GridStyleInfo s = GetNextStyle();
    s.bgColor = use ? c : m_defaultBg;
    SetNextStyle(s);
}

void CVTQGridCtrl::PutAlignment(int a)
{
    if (!PrintCellValid()) return;
    GridStyleInfo s = GetNextStyle();
    // Values other than 1 (centre) and 2 (right) count as left.
    s.alignment = (a == 1 || a == 2) ? a : 0;
    SetNextStyle(s);
}

void CVTQGridCtrl::PutMargins(int a, int b, int c, int d, int e)
{
    GridStyleInfo s = GetNextStyle();
    // A cell has a single margin, so the largest value wins and negative ones count as 0: 2, 5, 0,
    // 0, -1 gives 5.
    s.margin = std::max({a, b, c, d, e, 0});
    SetNextStyle(s);
}

void CVTQGridCtrl::PutFontPoint(int points)
{
    if (!PrintCellValid()) return;
    GridStyleInfo s = GetNextStyle();
    // A negative height asks for the character height without internal leading: 12 points at 96
    // dpi give 12 * 96 / 72 = 16, stored as -16.
    s.font.lfHeight = -MulDiv(points, LogPixelsY(), 72);
    SetNextStyle(s);
}

void CVTQGridCtrl::SetBold(unsigned char on)
{
    if (!PrintCellValid()) return;
    GridStyleInfo s = GetNextStyle();
    s.font.lfWeight = on ? 700 : 400;
    SetNextStyle(s);
}

void CVTQGridCtrl::SetItalic(unsigned char on)
{
    if (!PrintCellValid()) return;
    GridStyleInfo s = GetNextStyle();
    s.font.lfItalic = on ? 1 : 0;
    SetNextStyle(s);
}

void CVTQGridCtrl::SetStrike(unsigned char on)
{
    if (!PrintCellValid()) return;
    GridStyleInfo s = GetNextStyle();
    s.font.lfStrikeOut = on ? 1 : 0;
    SetNextStyle(s);
}

void CVTQGridCtrl::SetUnderline(unsigned char on)
{
    if (!PrintCellValid()) return;
    GridStyleInfo s = GetNextStyle();
    s.font.lfUnderline = on ? 1 : 0;
    SetNextStyle(s);
}

void CVTQGridCtrl::SetColor(int r, int g, int b, int) { PutColor(1, Rgb(r, g, b)); }
// Sets the colour passed in, not m_defaultColor; SetDefaultColor is the call that goes back to the
// default.
void CVTQGridCtrl::ResetColor(int r, int g, int b, int) { PutColor(1, Rgb(r, g, b)); }
void CVTQGridCtrl::SetBgColor(int r, int g, int b, int) { PutBgColor(1, Rgb(r, g, b)); }
void CVTQGridCtrl::ResetBgColor(int r, int g, int b, int) { PutBgColor(1, Rgb(r, g, b)); }

void CVTQGridCtrl::SetCanvasColor(int r, int g, int b, int)
{
    // With a print cell the colour is only pending for that cell; without one it becomes the
    // grid's default and recolours cells at once.
    if (PrintCellValid())
        PutBgColor(1, Rgb(r, g, b));
    else
        PutDefaultBgColor(Rgb(r, g, b));
}

void CVTQGridCtrl::SetLinkStart(const char* href, const char* title, int r, int g, int b, int, int, int, int, int)
{
    PutLink(href, title, Rgb(r, g, b));
}

// ---------------------------------------------------------------------------
// Fonts

int CVTQGridCtrl::FindFont(const char* face)
{
    if (!face || !*face) return 0;
    // Faces once found missing are answered from this list, without asking the system again and
    // without regard to letter case.
    for (INT_PTR i = 0; i < m_missingFaces.GetSize(); ++i)
        if (m_missingFaces[i].CompareNoCase(face) == 0) return 0;
    int found = 0;
    HDC dc = ::GetDC(GetSafeHwnd());
    if (dc) {
        EnumFontFamiliesA(dc, face, AnyFace, reinterpret_cast<LPARAM>(&found));
        ::ReleaseDC(GetSafeHwnd(), dc);
    }
    if (!found) m_missingFaces.Add(face);
    return found;
}

// Splits a spec such as "Arial+12" at its last plus sign into face and size. The result is 0 only
// when the face was looked up and not found; without a window, or without a face name, nothing is
// looked up and the result is 1.
int CVTQGridCtrl::GetFont(const char* spec, CString& face, int& points)
{
    CString s = spec ? spec : "";
    int plus = s.ReverseFind('+');
    points = 0;
    if (plus >= 0) {
        CString size = s.Mid(plus + 1);
        size.Trim();
        points = std::atoi(size);
        if (points < 0) points = 0;
        s = s.Left(plus);
    }
    s.Trim();
    face = s;
    // Sizes 1 to 7 become 20 and sizes above 72 become 72. Size 0 stays 0 and tells the callers to
    // leave the size alone.
    if (points && points < 8) points = 20;
    if (points > 72) points = 72;
    if (GetSafeHwnd() && !face.IsEmpty()) return FindFont(face);
    return 1;
}

// Takes the first usable family of a comma-separated list; when none is usable the pending style
// stays as it was. An entry without a face, such as "+14", counts as usable and changes only the
// size.
void CVTQGridCtrl::PutFont(const char* list)
{
    if (!list) return;
    static const char* const generic[][2] = {
        {"serif", "ms serif"},  {"sans-serif", "ms sans serif"}, {"monospace", "courier"},
        {"fantasy", "system"},  {"cursive", "system"},
    };
    CString all = list;
    int start = 0;
    while (start <= all.GetLength()) {
        int comma = all.Find(',', start);
        CString family = comma < 0 ? all.Mid(start) : all.Mid(start, comma - start);
        // One past the length ends the loop after the last family.
        start = comma < 0 ? all.GetLength() + 1 : comma + 1;
        family.Trim();
        CString face;
        int points = 0;
        int ok = GetFont(family, face, points);
        if (!ok) {
            // A generic name is replaced only after a lookup under its own name failed, and the
            // size goes along: "monospace+14" is tried again as "courier+14".
            for (const auto& g : generic)
                if (face.CompareNoCase(g[0]) == 0) {
                    CString again = g[1];
                    if (points) again.Format("%s+%d", g[1], points);
                    ok = GetFont(again, face, points);
                    break;
                }
        }
        if (!ok) continue;
        GridStyleInfo s = GetNextStyle();
        if (!face.IsEmpty()) SetFace(s.font, face);
        if (points) s.font.lfHeight = -MulDiv(points, LogPixelsY(), 72);
        SetNextStyle(s);
        return;
    }
}

// ---------------------------------------------------------------------------
// Defaults

void CVTQGridCtrl::PutDefault()
{
    if (!PrintCellValid()) return;
    int r = m_printCell.row, c = m_printCell.col;
    m_pending.erase(CellKey{r, c});
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    SetFace(lf, m_defaultFace);
    lf.lfHeight = -MulDiv(m_defaultPoints, LogPixelsY(), 72);
    SetItemFont(r, c, &lf);
    SetItemFgColour(r, c, m_defaultColor);
    SetItemBkColour(r, c, m_defaultBg);
    GetCell(r, c)->SetMargin(GetDefaultCell(FALSE, FALSE)->GetOwnMargin());
}

void CVTQGridCtrl::PutDefaultFont(const char* face, int points)
{
    // An empty face or a size of 0 keeps the old value, so either part can be changed alone.
    if (face && *face) m_defaultFace = face;
    if (points) m_defaultPoints = points;
    // Resets the print cell's colours and margin along with its font, and drops its pending style.
    if (GetSafeHwnd()) PutDefault();
}

void CVTQGridCtrl::PutDefaultFont(const char* spec)
{
    CString face;
    int points = 0;
    // When the face is not found the whole spec is ignored, its size included.
    if (GetFont(spec, face, points)) PutDefaultFont(face, points);
}

// Builds a spec that GetFont can read back, such as "MS Sans Serif+8".
const char* CVTQGridCtrl::GetDefaultFont()
{
    if (m_defaultPoints)
        std::snprintf(g_defaultFontBuffer, sizeof g_defaultFontBuffer, "%s+%d",
                      static_cast<const char*>(m_defaultFace), m_defaultPoints);
    else
        std::snprintf(g_defaultFontBuffer, sizeof g_defaultFontBuffer, "%s", static_cast<const char*>(m_defaultFace));
    return g_defaultFontBuffer;
}

const char* CVTQGridCtrl::GetDefaultFontName()
{
    std::snprintf(g_defaultNameBuffer, sizeof g_defaultNameBuffer, "%s", static_cast<const char*>(m_defaultFace));
    return g_defaultNameBuffer;
}

// The default font is set to itself; what counts is the PutDefault this triggers for the print
// cell.
void CVTQGridCtrl::SetDefaultFont() { PutDefaultFont(CString(GetDefaultFontName()), GetDefaultFontPoint()); }
void CVTQGridCtrl::SetDefaultColor() { PutColor(0, 0); }

void CVTQGridCtrl::PutDefaultColor(COLORREF c)
{
    // With a print cell only that cell's pending colour changes, and GetDefaultColor then reports
    // that pending colour too.
    if (PrintCellValid())
        PutColor(1, c);
    else
        m_defaultColor = c;
}

COLORREF CVTQGridCtrl::GetDefaultColor() { return PrintCellValid() ? GetNextStyle().color : m_defaultColor; }
COLORREF CVTQGridCtrl::GetDefaultBgColor() { return PrintCellValid() ? GetNextStyle().bgColor : m_defaultBg; }

void CVTQGridCtrl::PutDefaultBgColor(COLORREF c)
{
    if (c == m_defaultBg) return;
    COLORREF old = m_defaultBg;
    int changed = 0;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int col = 0; col < GetColumnCount(); ++col) {
            COLORREF bk = GetItemBkColour(r, col);
            // A cell follows the change when it has the old default or no colour of its own. One
            // that was given the old default's value on purpose cannot be told apart and follows
            // too.
            if (bk != old && bk != CLR_DEFAULT) continue;
            SetItemBkColour(r, col, c);
            CVTQGridCell* cell = GetGridCell(r, col);
            // The pixels were put on the old background; SetItemBkColour has to come first because
            // the rebuild reads the colour from the cell.
            if (cell && cell->GetImagePixels() && cell->GetImagePixels()->pixels) RebuildBitmap(r, col);
            changed = 1;
        }
    m_defaultBg = c;
    if (changed && GetSafeHwnd()) Invalidate(TRUE);
}

// ---------------------------------------------------------------------------
// Links

void CVTQGridCtrl::PutLink(const char* href, const char* title, COLORREF color)
{
    if (!PrintCellValid()) return;
    CVTQGridCell* cell = GetGridCell(m_printCell.row, m_printCell.col);
    if (!cell) return;
    // With a null address the last link is used again, with its title, colour and visited mark.
    if (href) {
        m_lastLink.cell = cell->GetSerial();
        m_lastLink.visited = 0;
        m_lastLink.href = href;
        m_lastLink.title = title ? title : "";
        m_lastLink.color = color;
    }
    // A null address before any link: the cell gets no link.
    if (!m_lastLink.cell) return;
    // Marks m_lastLink before it is copied, so the cell's own copy starts out visited as well.
    if (IsVisitedLink(&m_lastLink)) VisitLink(&m_lastLink, 0);
    cell->SetLink(&m_lastLink);
}

GridMessageLink* CVTQGridCtrl::GetLink(CCellID id)
{
    CVTQGridCell* cell = GetGridCell(id.row, id.col);
    return cell ? cell->GetLink() : nullptr;
}

GridMessageLink* CVTQGridCtrl::GetLink(CPoint pt) { return GetLink(GetCellFromPt(pt)); }

// There is no separate history: an address counts as visited when this link or the link of some
// cell in the grid carries the mark. Addresses are compared without regard to letter case.
int CVTQGridCtrl::IsVisitedLink(GridMessageLink* link)
{
    if (!link) return 0;
    if (link->visited) return 1;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            GridMessageLink* l = GetLink(CCellID(r, c));
            if (l && l->visited && l->href.CompareNoCase(link->href) == 0) return 1;
        }
    return 0;
}

void CVTQGridCtrl::VisitLink(GridMessageLink* link, int spread)
{
    if (!link) return;
    link->visited = 1;
    // The owning cell is found by serial: a link never reaches a freed cell.
    CCellID where;
    if (FindCell(link->cell, &where)) SetItemFgColour(where.row, where.col, link->color);
    // With spread set, unvisited links to the same address are marked too. The inner calls pass 0,
    // so the recursion goes one level deep.
    if (!spread) return;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            GridMessageLink* l = GetLink(CCellID(r, c));
            if (l && l != link && !l->visited && l->href.CompareNoCase(link->href) == 0) VisitLink(l, 0);
        }
}

// ---------------------------------------------------------------------------
// Objects and bitmaps

void CVTQGridCtrl::PutCidImage(Cid cid, int image)
{
    if (!PrintCellValid()) return;
    SetItemImage(m_printCell.row, m_printCell.col, image < 0 ? -1 : image);
    if (CVTQGridCell* cell = GetGridCell(m_printCell.row, m_printCell.col)) cell->SetCid(cid);
}

// On 1 the cell owns the bitmap; on 0 it was not taken and stays with the caller.
int CVTQGridCtrl::PutSimpleImage(HBITMAP bitmap)
{
    if (!PrintCellValid()) return 0;
    CVTQGridCell* cell = GetGridCell(m_printCell.row, m_printCell.col);
    if (!cell) return 0;
    cell->SetImage(bitmap);
    // Applies the pending style. When the cell has a pixel holder this also rebuilds the bitmap
    // and deletes the one just set, so the caller must not use the handle afterwards.
    PutSimpleText("", -1);
    return 1;
}

int CVTQGridCtrl::PutImage(CCellID id, HBITMAP bitmap)
{
    // The print cell is borrowed for the call and put back, so a picture that arrives late does
    // not redirect text being printed.
    CCellID saved = m_printCell;
    SetPrintCell(id.row, id.col);
    int result = PutSimpleImage(bitmap);
    m_printCell = saved;
    if (!IsValid(m_printCell)) m_printCell = CCellID();
    return result;
}

// Returns a new bitmap that the caller owns and passes on to a cell, or null when there are no
// pixels.
HBITMAP CVTQGridCtrl::LoadImageA(CCellID id, GridImagePix* pixels)
{
    if (!pixels || !pixels->pixels) return nullptr;
    COLORREF bk = GetItemBkColour(id.row, id.col);
    // CLR_DEFAULT is a marker and not a colour, so the default cell's background stands in for it.
    if (bk == CLR_DEFAULT) bk = GetDefaultCell(FALSE, FALSE)->GetBackClr();
    HDC dc = ::GetDC(GetSafeHwnd());
    HBITMAP bitmap = pixelsToBitmap(dc, pixels->pixels, pixels->width, pixels->height, bk);
    ::ReleaseDC(GetSafeHwnd(), dc);
    return bitmap;
}

void CVTQGridCtrl::RebuildBitmap(int row, int col)
{
    CVTQGridCell* cell = GetGridCell(row, col);
    if (!cell) return;
    cell->SetImage(static_cast<HBITMAP>(nullptr));
    // SetImage(null) keeps the old bitmap's size; a removed bitmap is gone.
    cell->SetImage(LoadImageA(CCellID(row, col), cell->GetImagePixels()));
}

void CVTQGridCtrl::PutUrlImage(const char* url, int height, int width, const char*, VertAlignmentEnum,
                               const char* readerName, int readerParam1, int readerParam2)
{
    if (!url) return;
    CString lower = url;
    lower.MakeLower();
    if (!m_httpImages && lower.Left(5) == "http:") return;
    GridImageId* request = new GridImageId;
    request->row = m_printCell.row;
    request->col = m_printCell.col;
    CVTQGridCell* cell = GetGridCell(m_printCell.row, m_printCell.col);
    // The serial, not the row and column, decides where the picture goes; 0 means there was no
    // cell, and the answer is then dropped.
    request->cell = cell ? cell->GetSerial() : 0;
    request->fileName = readerName ? readerName : "";
    request->hint1 = readerParam1;
    request->hint2 = readerParam2;
    request->width = width;
    request->height = height;
    // Listed before the lookup starts, so that an answer arriving during the call is already known
    // to PutImageCallback. When the lookup is refused the request is still the last entry, and
    // pop_back removes it.
    m_requests.push_back(request);
    ClassyCallback* callback = new ClassyCallback(PutImageCallback, CleanupOwner(), request);
    if (orvanelib.LookupUrlResource(url, callback)) return;
    delete callback;
    m_requests.pop_back();
    delete request;
}

void CVTQGridCtrl::PutImageCallback(ClassyCallback* callback)
{
    if (!callback) return;
    RscResult* result = callback->result;
    // Result and request are taken out of the call-back, since this function frees them itself.
    callback->result = nullptr;
    GridImageId* request = static_cast<GridImageId*>(callback->data);
    callback->data = nullptr;
    // The owner was stored as CleanupOwner(), so the way back leads through that base class; with
    // a null owner only the result is freed.
    CVTQGridCtrl* grid = dynamic_cast<CVTQGridCtrl*>(static_cast<ClassyCallbackCleanup*>(callback->owner));
    bool known = false;
    if (grid && request) {
        // Only the grid's own requests are used.
        auto it = std::find(grid->m_requests.begin(), grid->m_requests.end(), request);
        if (it != grid->m_requests.end()) {
            grid->m_requests.erase(it);
            known = true;
            if (result && result->file) grid->PutImage(result->file, request);
            delete request;
        }
    }
    if (result) {
        std::free(result->name);
        delete result;
    }
    // Reports the end of the request even when no picture came or it could not be read. It runs
    // last, when the request is off the list and freed.
    if (known && grid->m_imageLoadedCallback) grid->m_imageLoadedCallback(grid, nullptr);
}

void CVTQGridCtrl::PutImage(FILE* file, GridImageId* request)
{
    if (!request) return;
    // The picture goes to the cell it was asked for, wherever a re-flow moved
    // it, and nowhere once that cell was reprinted or removed.
    CCellID where;
    CVTQGridCell* cell = request->cell ? FindCell(request->cell, &where) : nullptr;
    if (!cell) return;
    // Read needs a holder to fill; the temporary only tells SetImagePixels to create one.
    if (!cell->GetImagePixels()) {
        GridImagePix empty;
        cell->SetImagePixels(&empty);
    }
    GridImagePix* pix = cell->GetImagePixels();
    if (!pix->Read(file, request->fileName, request->hint1, request->hint2, request->width, request->height)) return;
    HBITMAP bitmap = LoadImageA(where, pix);
    if (bitmap) PutImage(where, bitmap);
}

// ---------------------------------------------------------------------------
// Messages

void CVTQGridCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (GridMessageLink* link = GetLink(point)) {
        int visited = link->visited;
        // Copied because the link call-back may reprint the grid, which frees the link.
        CString href = link->href;
        if (!visited) VisitLink(link, 1);
        Invalidate(FALSE);
        if (m_linkCallback) m_linkCallback(this, href);
    }
    CGridCtrl::OnLButtonDown(flags, point);
    ::HideCaret(GetSafeHwnd());
}

void CVTQGridCtrl::OnMouseMove(UINT flags, CPoint point)
{
    // Windows sends one leave message for each tracking request, so OnMouseLeave clears the flag
    // and the next move asks again.
    if (!m_mouseTracking) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, GetSafeHwnd(), 0};
        TrackMouseEvent(&tme);
        m_mouseTracking = 1;
    }
    CGridCtrl::OnMouseMove(flags, point);
}

void CVTQGridCtrl::OnMouseLeave()
{
    if (!m_mouseTracking) return;
    if (m_statusCallback) m_statusCallback(this, nullptr);
    m_mouseTracking = 0;
}

BOOL CVTQGridCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hitTest & 1) {
        CPoint pt;
        // The message carries no position, so the cursor is asked for it.
        GetCursorPos(&pt);
        ScreenToClient(&pt);
        CCellID id = GetCellFromPt(pt);
        CVTQGridCell* cell = GetGridCell(id.row, id.col);
        if (GridMessageLink* link = cell ? cell->GetLink() : nullptr) {
            // The title is shown in preference to the address.
            if (m_statusCallback) m_statusCallback(this, link->title.IsEmpty() ? link->href : link->title);
            ::SetCursor(LoadCursor(nullptr, IDC_HAND));
            // TRUE ends the cursor handling, so nothing after this replaces the hand.
            return TRUE;
        }
        if (!cell || cell->GetCid().IsNull()) {
            if (m_statusCallback) m_statusCallback(this, nullptr);
        } else {
            CString text = cell->GetText();
            text.TrimLeft();
            // A cell with an object shows its text as status; when that text is blank the former
            // status stays.
            if (!text.IsEmpty() && m_statusCallback) m_statusCallback(this, text);
        }
    }
    // Goes straight to CWnd, past the cursor handling of CGridCtrl.
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CVTQGridCtrl::OnRButtonUp(UINT flags, CPoint point) { CGridCtrl::OnRButtonUp(flags, point); }

void CVTQGridCtrl::OnSetFocus(CWnd*)
{
    // Passes the message to the window's default procedure and not to CGridCtrl. The caret is
    // hidden afterwards, as in the paint, size and scroll handlers, because the handling before it
    // may have shown it.
    Default();
    ::HideCaret(GetSafeHwnd());
}

void CVTQGridCtrl::OnPaint()
{
    CGridCtrl::OnPaint();
    ::HideCaret(GetSafeHwnd());
}

void CVTQGridCtrl::OnSize(UINT type, int cx, int cy)
{
    CGridCtrl::OnSize(type, cx, cy);
    ::HideCaret(GetSafeHwnd());
}

void CVTQGridCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    CGridCtrl::OnHScroll(code, pos, bar);
    ::HideCaret(GetSafeHwnd());
}

void CVTQGridCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    CGridCtrl::OnVScroll(code, pos, bar);
    ::HideCaret(GetSafeHwnd());
}
