// The page window: layout, painting, scrolling, links and form fields.
#include "browser_internal.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {

const int kMargin = 8;
// The offset is added when SetPage creates a field window and taken off again in FieldProc and
// WM_COMMAND, so field 3 has id 103.
const int kFieldBase = 100;  // control ids of field windows: kFieldBase + field
const char kDefaultFace[] = "Arial";

// A point is 1/72 inch: 10 points at 96 dots per inch give 13 pixels.
int Px(int points, HDC dc) { return MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72); }

// Takes the first name of a comma-separated family list, trims its blanks and maps the generic
// families to installed faces. "Verdana, Arial" gives "Verdana"; an empty list gives the default
// face. The generic names are matched in lower case only.
std::string FirstFamily(const std::string& list)
{
    size_t comma = list.find(',');
    std::string f = list.substr(0, comma);
    while (!f.empty() && f.front() == ' ')
        f.erase(f.begin());
    while (!f.empty() && f.back() == ' ')
        f.pop_back();
    if (f == "monospace")
        return "Courier New";
    if (f == "serif")
        return "Times New Roman";
    if (f.empty() || f == "sans-serif")
        return kDefaultFace;
    return f;
}

} // namespace

PageView::PageView(BrowserControl* control, HWND parent) : m_control(control)
{
    RECT r;
    GetClientRect(parent, &r);
    m_hwnd = CreateWindowExA(WS_EX_CLIENTEDGE, "Internet Explorer_Server", "",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN | WS_TABSTOP, 0, 0, r.right,
                             r.bottom, parent, nullptr, GetModuleHandleA(nullptr), this);
    // Until this pointer is set, Proc hands messages to the default procedure, so nothing sent
    // during creation reaches a half-built view.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    UpdateScroll();
}

PageView::~PageView()
{
    // The window may already be gone, since destroying the parent destroys its children too. The
    // pointer is cleared first so that messages sent during destruction no longer reach Handle.
    if (m_hwnd && IsWindow(m_hwnd)) {
        SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
    for (HFONT f : m_fonts)
        if (f)
            DeleteObject(f);
}

void PageView::SetBorder(bool border)
{
    LONG_PTR ex = GetWindowLongPtrA(m_hwnd, GWL_EXSTYLE);
    LONG_PTR want = border ? (ex | WS_EX_CLIENTEDGE) : (ex & ~WS_EX_CLIENTEDGE);
    if (want != ex) {
        SetWindowLongPtrA(m_hwnd, GWL_EXSTYLE, want);
        // A changed frame style takes effect once SWP_FRAMECHANGED makes the window recalculate
        // its frame; size, position and order stay as they are.
        SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

// The mode is stored in lower case because UpdateScroll compares it with "auto" and "no". Any
// other text, the empty one included, keeps the bar visible all the time.
void PageView::SetScrollMode(const std::string& mode)
{
    std::string m;
    for (char c : mode)
        m.push_back((char)tolower((unsigned char)c));
    m_scrollMode = m;
    UpdateScroll();
}

// Replaces the shown page. The old field windows and fonts go first, as both are indexed by the
// old page's fields and styles; hover, pressed link, selection and scroll position are reset for
// the same reason.
void PageView::SetPage(browserpage::Page page, browserpage::PageText text)
{
    for (HWND h : m_fieldWindows)
        if (h)
            DestroyWindow(h);
    m_fieldWindows.clear();
    for (HFONT f : m_fonts)
        if (f)
            DeleteObject(f);
    // One empty slot per style; FontFor fills a slot when that style is first used.
    m_fonts.assign(text.styles.size(), nullptr);
    m_page = std::move(page);
    m_text = std::move(text);
    m_allSelected = false;
    m_hoverLink = m_downLink = -1;
    m_scrollY = 0;
    HFONT gui = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    // Kept parallel to the page's fields. A hidden field keeps a null entry, so indexes still
    // match.
    m_fieldWindows.assign(m_page.fields.size(), nullptr);
    for (size_t i = 0; i < m_page.fields.size(); ++i) {
        const browserpage::Field& f = m_page.fields[i];
        HWND h = nullptr;
        HMENU id = reinterpret_cast<HMENU>((INT_PTR)(kFieldBase + (int)i));
        if (f.type == browserpage::Field::Text || f.type == browserpage::Field::Password) {
            DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL |
                          (f.type == browserpage::Field::Password ? ES_PASSWORD : 0);
            // The 10 by 10 size is a placeholder until PlaceFields moves the window to its box.
            h = CreateWindowExA(0, "EDIT", f.value.c_str(), style, 0, 0, 10, 10, m_hwnd, id, nullptr, nullptr);
        } else if (f.type == browserpage::Field::Submit) {
            h = CreateWindowExA(0, "BUTTON", f.value.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                                0, 10, 10, m_hwnd, id, nullptr, nullptr);
        }
        if (h) {
            SendMessageA(h, WM_SETFONT, (WPARAM)gui, FALSE);
            SetWindowSubclass(h, FieldProc, 1, reinterpret_cast<DWORD_PTR>(this));
        }
        m_fieldWindows[i] = h;
    }
    // The page's text is the window's text (readable from any process).
    SetWindowTextA(m_hwnd, m_text.PlainText().c_str());
    // The field windows must exist by now, because Layout gives no box to a field without one.
    Layout();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

HWND PageView::FieldWindow(int field) const
{
    return field >= 0 && field < (int)m_fieldWindows.size() ? m_fieldWindows[(size_t)field] : nullptr;
}

// The address that relative links start from. A base href may itself be relative, so it is
// resolved against the page's own address first.
std::string PageView::Base() const
{
    std::string url = browserpage::LocalPathUrl(m_control ? m_control->CurrentUrl() : std::string());
    return m_page.baseHref.empty() ? url : browserpage::ResolveUrl(url, m_page.baseHref);
}

// Returns the font of a style, created on first use and then cached. The view owns these fonts:
// callers select them but must not delete them. An index out of range falls back to style 0.
HFONT PageView::FontFor(int style)
{
    if (style < 0 || style >= (int)m_text.styles.size())
        style = 0;
    if (m_fonts.size() < m_text.styles.size())
        m_fonts.resize(m_text.styles.size(), nullptr);
    if (m_fonts.empty())
        return (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    if (!m_fonts[(size_t)style]) {
        const browserpage::TextStyle& s = m_text.styles[(size_t)style];
        HDC dc = GetDC(m_hwnd);
        LOGFONTA lf = {};
        // A negative height asks for the character height without internal leading, which is what
        // a point size means.
        lf.lfHeight = -Px(s.points, dc);
        ReleaseDC(m_hwnd, dc);
        lf.lfWeight = s.bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = s.italic;
        lf.lfUnderline = s.underline;
        lf.lfStrikeOut = s.strike;
        lf.lfCharSet = DEFAULT_CHARSET;
        lstrcpynA(lf.lfFaceName, FirstFamily(s.font).c_str(), LF_FACESIZE);
        m_fonts[(size_t)style] = CreateFontIndirectA(&lf);
    }
    return m_fonts[(size_t)style];
}

// Flows the items into boxes line by line and ends with the total height. Box positions are in
// page coordinates, without the scroll offset, so scrolling needs no new layout. It must run again
// whenever the client width or the page changes.
void PageView::Layout()
{
    m_boxes.clear();
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    // The text width has a margin on both sides and a floor of 40 pixels, which keeps the wrapping
    // arithmetic positive in a tiny window.
    int width = rc.right - kMargin * 2;
    if (width < 40)
        width = 40;
    HDC dc = GetDC(m_hwnd);
    int y = kMargin, x = 0, lineHeight = 0, lineStart = 0, line = 0;
    // Closes the current line. Boxes are collected with provisional positions, because the shift
    // and the baseline depend on the full width and the tallest box, both known only here. A line
    // without boxes still advances y by minHeight.
    auto endLine = [&](int minHeight) {
        if (lineHeight < minHeight)
            lineHeight = minHeight;
        // Alignment of the line by the style of its first box.
        if (lineStart < (int)m_boxes.size()) {
            const browserpage::TextItem& first = m_text.items[(size_t)m_boxes[(size_t)lineStart].item];
            int align = m_text.styles[(size_t)first.style].align;
            const Box& last = m_boxes.back();
            int used = last.x + last.w - kMargin;
            // 1 centres and 2 aligns right. With a width of 400 and 100 used, the shift is 150 or
            // 300; a line that is too wide gives a negative shift, which is not applied.
            int shift = align == 1 ? (width - used) / 2 : (align == 2 ? width - used : 0);
            for (size_t i = (size_t)lineStart; i < m_boxes.size(); ++i) {
                if (shift > 0)
                    m_boxes[i].x += shift;
                m_boxes[i].y = y;
                // Bottom-aligned within the line.
                m_boxes[i].y += lineHeight - m_boxes[i].h;
            }
        }
        y += lineHeight;
        x = 0;
        lineHeight = 0;
        lineStart = (int)m_boxes.size();
        ++line;
    };
    for (size_t i = 0; i < m_text.items.size(); ++i) {
        const browserpage::TextItem& it = m_text.items[i];
        const browserpage::TextStyle& st = m_text.styles[(size_t)it.style];
        SelectObject(dc, FontFor(it.style));
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        int indent = Px(st.indent, dc);
        if (it.kind == browserpage::TextItem::Break) {
            // The font height as a minimum makes an empty line visible, so two Breaks in a row
            // leave a blank line.
            endLine(tm.tmHeight);
            continue;
        }
        if (it.kind == browserpage::TextItem::Rule) {
            // A rule takes a line of its own, so text already on the line is closed first.
            if (x > 0)
                endLine(0);
            Box b{(int)i, kMargin, y, width, 12, line};
            m_boxes.push_back(b);
            endLine(12);
            continue;
        }
        int w = 0, h = tm.tmHeight;
        if (it.kind == browserpage::TextItem::FieldPlace) {
            HWND fw = FieldWindow(it.field);
            // Hidden fields have no window and therefore take up no room.
            if (!fw)
                continue;
            const browserpage::Field& f = m_page.fields[(size_t)it.field];
            if (f.type == browserpage::Field::Submit) {
                SIZE sz;
                GetTextExtentPoint32A(dc, f.value.c_str(), (int)f.value.size(), &sz);
                w = sz.cx + 20;
                h = 24;
            } else {
                w = f.size * tm.tmAveCharWidth + 10;
                h = 22;
            }
            if (w > width)
                w = width;
        } else {
            SIZE sz;
            GetTextExtentPoint32A(dc, it.text.c_str(), (int)it.text.size(), &sz);
            w = sz.cx;
            // This also drops the blank that follows a wrap or a Break, so lines start flush at
            // their indent.
            if (it.kind == browserpage::TextItem::Space && x == 0)
                continue;  // no blank at a line start
        }
        if (x == 0)
            x = indent;
        // Wraps before an item that would cross the right edge: at x 380 with width 400, a 50
        // pixel word moves to the next line. The test on indent lets an item wider than the line
        // stay where it is instead of wrapping forever onto empty lines. Blanks may hang over the
        // edge. The box is built afterwards because endLine changes y and line.
        if (x > indent && x + w > width && it.kind != browserpage::TextItem::Space)
            endLine(0), x = indent;
        Box b{(int)i, kMargin + x, y, w, h, line};
        m_boxes.push_back(b);
        x += w;
        if (h > lineHeight)
            lineHeight = h;
    }
    // The last line usually has no Break after it and still needs its alignment and height.
    if (x > 0 || lineStart < (int)m_boxes.size())
        endLine(0);
    ReleaseDC(m_hwnd, dc);
    m_height = y + kMargin;
    // Showing or hiding the bar can change the client width and send WM_SIZE, which enters Layout
    // again. The boxes and m_height are complete at this point, so the nested run can replace
    // them. PlaceFields follows because UpdateScroll may have clamped the scroll position.
    UpdateScroll();
    PlaceFields();
}

// Moves the field windows to their boxes, turning page coordinates into client ones. Needed after
// each layout and scroll, since child windows do not follow m_scrollY by themselves.
void PageView::PlaceFields()
{
    for (const Box& b : m_boxes) {
        const browserpage::TextItem& it = m_text.items[(size_t)b.item];
        if (it.kind != browserpage::TextItem::FieldPlace)
            continue;
        if (HWND h = FieldWindow(it.field))
            SetWindowPos(h, nullptr, b.x, b.y - m_scrollY, b.w, b.h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Brings the scroll position and the bar in line with the page height and the window height.
void PageView::UpdateScroll()
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    int page = rc.bottom;
    int maxY = m_height > page ? m_height - page : 0;
    // A shorter page or a taller window can leave the old position past the end.
    if (m_scrollY > maxY)
        m_scrollY = maxY;
    if (m_scrollY < 0)
        m_scrollY = 0;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    // Outside "auto" mode a page that fits gets a disabled bar instead of none.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (m_scrollMode == "auto" ? 0 : SIF_DISABLENOSCROLL);
    si.nMin = 0;
    // The range is inclusive. For a height of 1000 and a window of 300, nMax is 999 and the bar's
    // last position is 999 - 300 + 1 = 700, the same as maxY.
    si.nMax = m_height > 0 ? m_height - 1 : 0;
    si.nPage = (UINT)(page > 0 ? page : 0);
    si.nPos = m_scrollY;
    // Returns before SetScrollInfo, which could bring the bar back. The position is still kept and
    // clamped, so wheel and keys go on scrolling.
    if (m_scrollMode == "no") {
        ShowScrollBar(m_hwnd, SB_VERT, FALSE);
        return;
    }
    if (m_scrollMode != "auto")
        ShowScrollBar(m_hwnd, SB_VERT, TRUE);
    SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
}

// Wheel, keys and bar all end here. The target may lie outside the page, as it is clamped first;
// when nothing changes, the early return avoids a needless repaint.
void PageView::ScrollTo(int y)
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    int maxY = m_height > rc.bottom ? m_height - rc.bottom : 0;
    if (y > maxY)
        y = maxY;
    if (y < 0)
        y = 0;
    if (y == m_scrollY)
        return;
    m_scrollY = y;
    UpdateScroll();
    PlaceFields();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// Draws into a memory bitmap and copies it in one go, which avoids flicker together with
// WM_ERASEBKGND reporting the background as done. The whole client area is painted, whatever part
// was invalid.
void PageView::Paint(HDC dc)
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    HDC mem = CreateCompatibleDC(dc);
    // At least one pixel each way, so an empty client area still yields a usable bitmap.
    HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right > 0 ? rc.right : 1, rc.bottom > 0 ? rc.bottom : 1);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    HBRUSH canvas = CreateSolidBrush(m_text.canvas);
    FillRect(mem, &rc, canvas);
    DeleteObject(canvas);
    SetBkMode(mem, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(mem, GetStockObject(DEFAULT_GUI_FONT));
    for (const Box& b : m_boxes) {
        int top = b.y - m_scrollY;
        // Boxes wholly above or below the window are skipped; partly visible ones are drawn and
        // cut off by the bitmap.
        if (top > rc.bottom || top + b.h < 0)
            continue;
        const browserpage::TextItem& it = m_text.items[(size_t)b.item];
        const browserpage::TextStyle& st = m_text.styles[(size_t)it.style];
        if (it.kind == browserpage::TextItem::Rule) {
            RECT line = {b.x, top + b.h / 2 - 1, b.x + b.w, top + b.h / 2 + 1};
            DrawEdge(mem, &line, EDGE_SUNKEN, BF_RECT);
            continue;
        }
        // Fields are child windows that paint themselves, and WS_CLIPCHILDREN keeps the final copy
        // from covering them.
        if (it.kind != browserpage::TextItem::Word && it.kind != browserpage::TextItem::Space)
            continue;
        SelectObject(mem, FontFor(it.style));
        if (m_allSelected) {
            RECT sel = {b.x, top, b.x + b.w, top + b.h};
            FillRect(mem, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(mem, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(mem, st.color);
        }
        TextOutA(mem, b.x, top, it.text.c_str(), (int)it.text.size());
    }
    // The cached font must leave the device context before anything deletes it, and the bitmap
    // likewise below: GDI does not delete an object properly while it is selected.
    SelectObject(mem, oldFont);
    BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
}

// The link under a client point, or -1. Blanks count too, so the gap between two words of one link
// stays clickable. The right and bottom edges are exclusive, so neighbouring boxes do not both
// claim a pixel.
int PageView::LinkAt(POINT pt) const
{
    for (const Box& b : m_boxes) {
        const browserpage::TextItem& it = m_text.items[(size_t)b.item];
        if (it.kind != browserpage::TextItem::Word && it.kind != browserpage::TextItem::Space)
            continue;
        int top = b.y - m_scrollY;
        if (pt.x >= b.x && pt.x < b.x + b.w && pt.y >= top && pt.y < top + b.h)
            return m_text.styles[(size_t)it.style].link;
    }
    return -1;
}

// Finds the first word of a link by its href exactly as written in the page, not resolved. The
// rectangle is in client coordinates and may lie outside the visible part; out is left alone when
// nothing matches.
bool PageView::LinkRect(const std::string& href, RECT* out)
{
    for (const Box& b : m_boxes) {
        const browserpage::TextItem& it = m_text.items[(size_t)b.item];
        if (it.kind != browserpage::TextItem::Word)
            continue;
        int link = m_text.styles[(size_t)it.style].link;
        if (link >= 0 && m_text.links[(size_t)link] == href) {
            *out = {b.x, b.y - m_scrollY, b.x + b.w, b.y - m_scrollY + b.h};
            return true;
        }
    }
    return false;
}

void PageView::SelectAll()
{
    m_allSelected = true;
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void PageView::Copy()
{
    // The focused field's selection when a field has the focus, else the page's.
    HWND focus = GetFocus();
    if (focus && GetParent(focus) == m_hwnd) {
        SendMessageA(focus, WM_COPY, 0, 0);
        return;
    }
    // Page text is selected all or not at all, so without SelectAll there is nothing to copy and
    // the clipboard keeps its content.
    if (!m_allSelected)
        return;
    std::string text = m_text.PlainText();
    if (!OpenClipboard(m_hwnd))
        return;
    EmptyClipboard();
    // CF_TEXT needs the closing zero, hence the extra byte.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (mem) {
        char* p = static_cast<char*>(GlobalLock(mem));
        memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
        // Once this succeeds the system owns the memory; it is freed here only after a failure.
        if (!SetClipboardData(CF_TEXT, mem))
            GlobalFree(mem);
    }
    CloseClipboard();
}

void PageView::Paste()
{
    HWND focus = GetFocus();
    if (focus && GetParent(focus) == m_hwnd)
        SendMessageA(focus, WM_PASTE, 0, 0);
}

// Sends the form that a field belongs to, started by a button or by Enter in a field. The values
// are read from the windows at this moment, because m_page still holds what the page was loaded
// with. Hidden fields and buttons use the page's value.
void PageView::Submit(int field)
{
    if (field < 0 || field >= (int)m_page.fields.size() || !m_control)
        return;
    int form = m_page.fields[(size_t)field].form;
    std::vector<std::string> values(m_page.fields.size());
    for (size_t i = 0; i < m_page.fields.size(); ++i) {
        HWND h = m_fieldWindows[i];
        if (h && m_page.fields[i].type != browserpage::Field::Submit) {
            // The buffer has one more character for the closing zero, which is cut off again after
            // reading.
            int n = GetWindowTextLengthA(h);
            std::string v((size_t)n + 1, '\0');
            GetWindowTextA(h, &v[0], n + 1);
            v.resize((size_t)n);
            values[i] = v;
        } else {
            values[i] = m_page.fields[i].value;
        }
    }
    // With Enter in a text field no button counts as pressed, so -1 is passed and no submit
    // button's name enters the query.
    int pressed = m_page.fields[(size_t)field].type == browserpage::Field::Submit ? field : -1;
    // The page may be replaced by the navigation: copy what it needs.
    browserpage::Page page = m_page;
    m_control->SubmitForm(page, form, pressed, values);
}

// Subclass procedure of the field windows, there to turn Enter into a submit. Other messages go on
// to the control's own procedure.
LRESULT CALLBACK PageView::FieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data)
{
    PageView* v = reinterpret_cast<PageView*>(data);
    // Claims Enter from a dialog's message loop, which would otherwise use it for the default
    // button.
    if (msg == WM_GETDLGCODE && wp == VK_RETURN)
        return DLGC_WANTALLKEYS | DefSubclassProc(hwnd, msg, wp, lp);
    // The key press submits once; the WM_CHAR that follows is swallowed so that a single-line edit
    // does not beep. After Submit neither the view nor this window is touched, as the navigation
    // may have replaced them.
    if ((msg == WM_KEYDOWN || msg == WM_CHAR) && wp == VK_RETURN) {
        if (msg == WM_KEYDOWN) {
            int field = GetDlgCtrlID(hwnd) - kFieldBase;
            v->Submit(field);
        }
        return 0;
    }
    // The subclass has to be removed before its window is gone, with the same procedure and id it
    // was set with.
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, FieldProc, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK PageView::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    PageView* v = reinterpret_cast<PageView*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!v)
        return DefWindowProcA(hwnd, msg, wp, lp);
    return v->Handle(msg, wp, lp);
}

LRESULT PageView::Handle(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE:
        Layout();
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased; Paint fills it with the canvas colour.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        Paint(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_VSCROLL: {
        RECT rc;
        GetClientRect(m_hwnd, &rc);
        int y = m_scrollY;
        switch (LOWORD(wp)) {
        case SB_LINEDOWN: y += 20; break;
        case SB_LINEUP: y -= 20; break;
        // A page step keeps 20 pixels of the old view: a 300 pixel window moves by 280.
        case SB_PAGEDOWN: y += rc.bottom - 20; break;
        case SB_PAGEUP: y -= rc.bottom - 20; break;
        case SB_TOP: y = 0; break;
        // Past the last valid position on purpose; ScrollTo clamps it.
        case SB_BOTTOM: y = m_height; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The position in the message has 16 bits, so a long page needs the full value from
            // GetScrollInfo.
            SCROLLINFO si = {};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(m_hwnd, SB_VERT, &si);
            y = si.nTrackPos;
            break;
        }
        default: break;
        }
        ScrollTo(y);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        int delta = GET_WHEEL_DELTA_WPARAM(wp);
        // One notch of 120 moves 60 pixels, and a finer step of 40 moves 20. Turning the wheel up
        // gives a positive delta, hence the minus.
        ScrollTo(m_scrollY - delta * 60 / WHEEL_DELTA);
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        int link = LinkAt(pt);
        // A leave request works once, so it is made again on the first move after each
        // WM_MOUSELEAVE.
        if (!m_tracking) {
            TRACKMOUSEEVENT t = {sizeof t, TME_LEAVE, m_hwnd, 0};
            m_tracking = TrackMouseEvent(&t) != FALSE;
        }
        // The status text is sent when the link changes, not on each move. Leaving a link sends an
        // empty text.
        if (link != m_hoverLink) {
            m_hoverLink = link;
            std::string url;
            if (link >= 0)
                url = browserpage::ResolveUrl(Base(), m_text.links[(size_t)link]);
            m_control->ShowStatus(url);
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        m_tracking = false;
        if (m_hoverLink >= 0) {
            m_hoverLink = -1;
            m_control->ShowStatus("");
        }
        return 0;
    case WM_SETCURSOR:
        // Other hit codes, such as the scroll bar's, keep their default cursor.
        if (LOWORD(lp) == HTCLIENT) {
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(m_hwnd, &pt);
            SetCursor(LoadCursor(nullptr, LinkAt(pt) >= 0 ? IDC_HAND : IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN: {
        // Taking the focus away from a field lets the scroll and copy keys reach the page.
        SetFocus(m_hwnd);
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        m_downLink = LinkAt(pt);
        if (m_allSelected) {
            m_allSelected = false;
            InvalidateRect(m_hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        int link = LinkAt(pt);
        int down = m_downLink;
        // Cleared before the link is followed, since that may load another page. A click counts
        // when press and release hit the same link, so dragging off a link cancels it.
        m_downLink = -1;
        if (link >= 0 && link == down)
            m_control->FollowLink(m_text.links[(size_t)link]);
        return 0;
    }
    case WM_CONTEXTMENU: {
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The menu key sends -1, -1 instead of a position; the menu then opens at the client
        // area's top left corner.
        if (pt.x == -1 && pt.y == -1) {
            pt = {0, 0};
            ClientToScreen(m_hwnd, &pt);
        }
        m_control->ShowHostMenu(pt);
        return 0;
    }
    case WM_KEYDOWN:
        if (GetKeyState(VK_CONTROL) < 0 && (wp == 'A' || wp == 'C')) {
            if (wp == 'A')
                SelectAll();
            else
                Copy();
            return 0;
        }
        if (wp == VK_NEXT || wp == VK_PRIOR || wp == VK_DOWN || wp == VK_UP || wp == VK_HOME || wp == VK_END) {
            // Keys are translated into scroll bar commands and sent through the WM_VSCROLL case,
            // so both share the same step sizes.
            static const struct { WPARAM key; WORD code; } keys[] = {
                {VK_NEXT, SB_PAGEDOWN}, {VK_PRIOR, SB_PAGEUP}, {VK_DOWN, SB_LINEDOWN},
                {VK_UP, SB_LINEUP}, {VK_HOME, SB_TOP}, {VK_END, SB_BOTTOM}};
            for (const auto& k : keys)
                if (k.key == wp)
                    Handle(WM_VSCROLL, k.code, 0);
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        // Without this a dialog's message loop would take the arrow keys to move the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED) {
            // Button 103 submits field 3. Submit ignores an id that gives no valid field index.
            Submit((int)LOWORD(wp) - kFieldBase);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(m_hwnd, msg, wp, lp);
}
