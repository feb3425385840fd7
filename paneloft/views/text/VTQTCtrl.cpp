#include "views/text/VTQTCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "views/text/ElemFont.h"
#include "views/text/ElemFontParse.h"
#include "views/text/TextBatch.h"

namespace {

COLORREF Rgb(int r, int g, int b) { return RGB(r & 255, g & 255, b & 255); }

// This library's module, where the view's menu lives.
HINSTANCE LibraryInstance()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&LibraryInstance), &module);
    return module;
}

bool EqualNoCase(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

CString& SharedFontBuffer()
{
    static CString buffer;
    return buffer;
}

}  // namespace

BEGIN_MESSAGE_MAP(CVTQTCtrl, CRichEditCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SETCURSOR()
    ON_WM_SETFOCUS()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_INITMENUPOPUP()
    ON_COMMAND(ID_TEXTVIEW_COPY, OnEditCopy)
    ON_UPDATE_COMMAND_UI(ID_TEXTVIEW_COPY, OnUpdateEditCopy)
    ON_COMMAND(ID_TEXTVIEW_SELECT_ALL, OnEditSelectAll)
    ON_UPDATE_COMMAND_UI(ID_TEXTVIEW_SELECT_ALL, OnUpdateEditSelectAll)
    ON_COMMAND(ID_TEXTVIEW_LOG, OnEditLog)
    ON_UPDATE_COMMAND_UI(ID_TEXTVIEW_LOG, OnUpdateEditLog)
END_MESSAGE_MAP()

CVTQTCtrl::CVTQTCtrl()
    : m_linkCallback(nullptr),
      m_statusCallback(nullptr),
      m_httpImages(0),
      m_leaveTracking(0),
      m_redrawDepth(0),
      m_heldNewline(0),
      m_linkNewlines(0),
      m_linkState(0),
      m_maxLines(1000),
      m_minTrim(1),
      m_defaultColor(0),
      m_defaultBg(0xFFFFFF),
      m_defaultFace("MS Sans Serif"),
      m_defaultPoints(10),
      m_skipLeadingNewline(0),
      m_alignment(0),
      m_created(0),
      m_logFile(nullptr),
      m_logOwned(0),
      m_logArgument(0),
      m_background(nullptr),
      m_backgroundWidth(0),
      m_backgroundHeight(0),
      m_resized(0),
      m_canvasColor(0xFFFFFF),
      m_batch(new TextBatch),
      m_committedChars(0),
      m_committedLines(1),
      m_cutChars(0),
      m_cutLines(0),
      m_maxChars(kDefaultMaxChars),
      m_maxLineChars(kDefaultMaxLineChars),
      m_lineChars(0),
      m_atLineStart(1),
      m_flushing(0),
      m_paintAsked(0),
      m_flushMismatches(0),
      m_lastFlushEnd(0),
      m_lastFlushCost(0),
      m_flushTimer(0),
      m_redrawHidden(0),
      m_msPerLine(0.5),
      m_paintedSinceFlush(0),
      m_appendedSinceFlush(0),
      m_paints(0)
{
    std::memset(&m_cf, 0, sizeof m_cf);
    m_cf.cbSize = sizeof m_cf;
    std::memset(&m_pf, 0, sizeof m_pf);
    m_pf.cbSize = sizeof m_pf;
    std::memset(&m_lastPf, 0, sizeof m_lastPf);
    m_lastPf.cbSize = sizeof m_lastPf;
    m_lastPf.wAlignment = PFA_LEFT;
    // Each run of text between markup arrives whole: one insertion per run
    // rather than one per word.
    SetSplitWords(0);
}

CVTQTCtrl::~CVTQTCtrl()
{
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i)
        if (m_images[i].bitmap) ::DeleteObject(m_images[i].bitmap);
    m_images.RemoveAll();
    m_links.RemoveAll();
    m_urlImages.RemoveAll();
    DeleteImageRequests();
    if (m_background) ::DeleteObject(m_background);
    m_background = nullptr;
    if (m_logFile && m_logOwned) std::fclose(m_logFile);
    m_logFile = nullptr;
    m_menu.DestroyMenu();
    // Pending call-backs aimed at the view go with ClassyCallbackCleanup.
    m_batch->Clear();
    m_cutChars = 0;
    if (GetSafeHwnd()) DestroyWindow();
    delete m_batch;
}

int CVTQTCtrl::Create(unsigned long style, const RECT& rect, CWnd* parent, unsigned id)
{
    if (m_created) return 0;
    m_created = 1;
    int ok = CRichEditCtrl::Create(style, rect, parent, id);
    if (ok) InitControl();
    return ok;
}

void CVTQTCtrl::PreSubclassWindow()
{
    CRichEditCtrl::PreSubclassWindow();
    if (!m_created) {
        m_created = 1;
        InitControl();
    }
}

void CVTQTCtrl::InitControl()
{
    // The control's own limit (32,767 characters) would stop the text long
    // before the line cap; the cap bounds the text instead.
    LimitText(0x7FFFFFFE);
    // The text is only written by the view. The undo record is kept to one
    // action and emptied after each flush: Wine's rich edit keeps a removed
    // paragraph's end only in the undo record, and with no record at all
    // (a limit of 0) it never frees it, some 300 bytes for every line cut.
    ControlQuery(EM_SETUNDOLIMIT, 1, 0);
    SetBackgroundColor(FALSE, m_defaultBg);
    if (!FindFont(m_defaultFace)) {
        // The face the control starts with stands in for a missing default.
        CHARFORMATA cf;
        std::memset(&cf, 0, sizeof cf);
        cf.cbSize = sizeof cf;
        GetDefaultCharFormat(cf);
        if (cf.szFaceName[0]) m_defaultFace = cf.szFaceName;
    }
    PutDefault();
    m_committedChars = static_cast<long>(ControlQuery(EM_GETTEXTLENGTHEX, 0, 0));
    m_committedLines = static_cast<long>(ControlQuery(EM_GETLINECOUNT, 0, 0));
}

long CVTQTCtrl::TextLength()
{
    return m_committedChars - m_cutChars + static_cast<long>(m_batch->Size());
}

void CVTQTCtrl::HideCaretNow()
{
    if (GetSafeHwnd()) ::HideCaret(GetSafeHwnd());
}

// ---------------------------------------------------------------------------
// Redraw, clear

// Redrawing is switched off and on only for a shown window: a hidden one
// draws nothing, and switching redrawing on would show it.
void CVTQTCtrl::SetRedraw(int on)
{
    if (!on) {
        if (m_redrawDepth++ <= 0 && GetSafeHwnd()) {
            m_redrawHidden = (GetStyle() & WS_VISIBLE) == 0;
            if (!m_redrawHidden) CWnd::SetRedraw(FALSE);
        }
        return;
    }
    if (--m_redrawDepth <= 0 && GetSafeHwnd()) {
        if (!m_redrawHidden) CWnd::SetRedraw(TRUE);
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    }
}

void CVTQTCtrl::Clear()
{
    m_heldNewline = 0;
    m_pendingLog.RemoveAll();
    m_partialLog.Empty();
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i)
        if (m_images[i].bitmap) ::DeleteObject(m_images[i].bitmap);
    m_images.RemoveAll();
    m_urlImages.RemoveAll();
    DropImageRequests();
    m_links.RemoveAll();
    // A link left open would end up spanning text that is gone.
    m_linkState = 0;
    m_linkNewlines = 0;
    // Everything goes at the next flush; nothing pending is inserted.
    m_batch->Clear();
    m_cutChars = m_committedChars;
    m_cutLines = m_committedLines;
    m_atLineStart = 1;
    m_lineChars = 0;
    if (GetSafeHwnd() && HasPending() && !m_paintAsked) {
        m_paintAsked = 1;
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    }
    PutDefault();
}

// ---------------------------------------------------------------------------
// Text

void CVTQTCtrl::PutText(const char* text)
{
    if (!text || !*text) return;
    std::string chunk = text;

    if (m_linkState == 1) {
        bool heldBefore = m_linkNewlines != 0;
        bool endedWithNewline = false;
        while (!chunk.empty() && chunk.back() == '\n') {
            chunk.pop_back();
            ++m_linkNewlines;
            endedWithNewline = true;
        }
        if (chunk.empty()) return;
        if (heldBefore && !endedWithNewline) {
            chunk.insert(0, static_cast<size_t>(m_linkNewlines), '\n');
            m_linkNewlines = 0;
        }
    } else if (m_linkState == 2) {
        m_linkState = 0;
        if (chunk[0] == '\n') PutText(" ");
    }

    if (m_skipLeadingNewline) {
        if (!chunk.empty() && chunk[0] == '\n') chunk.erase(0, 1);
        m_skipLeadingNewline = 0;
    }
    if (m_heldNewline) {
        m_heldNewline = 0;
        chunk.insert(0, 1, '\n');
    }
    if (!chunk.empty() && chunk.back() == '\n') {
        m_heldNewline = 1;
        chunk.pop_back();
    }
    PutSimpleText(chunk.c_str(), -1);
}

int CVTQTCtrl::GetScroll()
{
    if (!GetSafeHwnd()) return 1;
    SCROLLINFO si;
    std::memset(&si, 0, sizeof si);
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!::GetScrollInfo(GetSafeHwnd(), SB_VERT, &si)) return 1;
    int limit = si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0);
    return (si.nMax <= limit - 1 || si.nPos >= limit - 1) ? 1 : 0;
}

void CVTQTCtrl::PutSimpleText(const char* text, int position)
{
    if (!text || !GetSafeHwnd()) return;
    long len = TextLength();
    if (position < 0 || position >= len) {
        Append(text);
        return;
    }
    // Inside the text: written at once, after what is pending.
    Flush();
    m_flushing = 1;
    SuspendPaint();
    long selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    HideSelection(TRUE, FALSE);
    SetSel(position, position);
    SetSelectionCharFormat(m_cf);
    ReplaceSel(text, FALSE);
    long now = GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE);
    long added = now - len;
    MoveLinks(position, added);
    if (selStart != selEnd && selStart > position) {
        selStart += added;
        selEnd += added;
    }
    m_committedChars = now;
    m_committedLines = GetLineCount();
    if (selStart != selEnd)
        SetSel(selStart, selEnd);
    else
        SetSel(now, now);
    HideSelection(FALSE, FALSE);
    ResumePaint();
    m_flushing = 0;
    HideCaretNow();
}

int CVTQTCtrl::HasPending() const { return m_cutChars > 0 || !m_batch->Empty(); }

LRESULT CVTQTCtrl::ControlQuery(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!GetSafeHwnd()) return 0;
    int was = m_flushing;
    m_flushing = 1;
    GETTEXTLENGTHEX how = {GTL_NUMCHARS | GTL_PRECISE, CP_ACP};
    if (message == EM_GETTEXTLENGTHEX && !wParam) wParam = reinterpret_cast<WPARAM>(&how);
    LRESULT r = ::SendMessageA(GetSafeHwnd(), message, wParam, lParam);
    m_flushing = was;
    return r;
}

namespace {
const UINT_PTR kFlushTimerId = 0x7154;
const unsigned long kSlowFlushMs = 20;  // flushes quicker than this are never held
}

int CVTQTCtrl::FlushDeferred(UINT message)
{
    if (message != WM_PAINT) return 0;
    if (m_lastFlushCost < kSlowFlushMs) return 0;
    // Nothing new since the last flush: the rest of the batch goes at once.
    if (!m_appendedSinceFlush) return 0;
    // The paint that shows a flush draws it; the timer is set after it.
    if (!m_paintedSinceFlush) return 1;
    unsigned long since = ::GetTickCount() - m_lastFlushEnd;
    if (since >= m_lastFlushCost) return 0;
    if (!m_flushTimer && ::SetTimer(GetSafeHwnd(), kFlushTimerId, std::max(10UL, m_lastFlushCost - since), nullptr))
        m_flushTimer = 1;
    return m_flushTimer;
}

namespace {

// The pointer passing over the view and timers act on what it shows: they
// write none of the pending output (a hover's timer during a flood would
// write all of it at once).
bool IsPointerOrTimer(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE: case WM_NCMOUSEMOVE: case WM_MOUSEHOVER: case WM_MOUSELEAVE:
    case WM_NCMOUSEHOVER: case WM_NCMOUSELEAVE: case WM_NCHITTEST: case WM_SETCURSOR:
    case WM_TIMER: case 0x0118 /* the system's timers: caret, pointer tracking */:
        return true;
    default:
        return false;
    }
}

} // namespace

LRESULT CVTQTCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kFlushTimerId) {
        ::KillTimer(GetSafeHwnd(), kFlushTimerId);
        m_flushTimer = 0;
        if (!m_flushing && HasPending()) FlushPass();
        return 0;
    }
    if (message == WM_DESTROY && m_flushTimer) {
        ::KillTimer(GetSafeHwnd(), kFlushTimerId);
        m_flushTimer = 0;
    }
    // Whatever the view is asked to do or show, it sees the pending output
    // (a paint during a flood may show the text before it, see FlushDeferred).
    // A paint writes one pass's share of it; anything else writes all of it
    // but the frame's and the background's drawing, which show what the
    // control holds (the scroll bar a flush changed would ask for the next).
    if (!m_flushing && message != WM_DESTROY && message != WM_NCDESTROY && message != WM_NCPAINT &&
        message != WM_ERASEBKGND && !IsPointerOrTimer(message) && HasPending()) {
        if (FlushDeferred(message)) {
            // The control has not changed since it last painted: nothing to
            // draw until the timer's flush, which repaints the whole view.
            if (message == WM_PAINT && m_paintedSinceFlush) {
                ::ValidateRect(GetSafeHwnd(), nullptr);
                return 0;
            }
        } else if (message == WM_PAINT) {
            FlushPass();
        } else {
            Flush();
        }
    }
    unsigned long paintStart = message == WM_PAINT ? ::GetTickCount() : 0;
    LRESULT result = CRichEditCtrl::WindowProc(message, wParam, lParam);
    if (message == WM_PAINT) {
        if (!m_paintedSinceFlush && m_lastFlushEnd) {
            // The pass costs its flush and the paint that shows it.
            unsigned long now = ::GetTickCount();
            m_lastFlushCost += now - paintStart;
            m_lastFlushEnd = now;
            // The next pass comes as long after this one as it took (and
            // comes even when nothing else asks the view to paint).
            if (HasPending() && !m_flushTimer &&
                ::SetTimer(GetSafeHwnd(), kFlushTimerId, std::max(10UL, m_lastFlushCost), nullptr))
                m_flushTimer = 1;
        }
        m_paintedSinceFlush = 1;
        ++m_paints;
    }
    return result;
}

void CVTQTCtrl::Append(const char* text)
{
    // Line ends become "\n"; a line reaching the line length is broken.
    std::string s;
    s.reserve(std::strlen(text) + 1);
    size_t lineStart = 0;  // where the current line starts in s, if it does
    bool lineInS = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == '\r') {
            if (p[1] == '\n') ++p;
            c = '\n';
        }
        if (c == '\n') {
            m_lineChars = 0;
        } else if (m_maxLineChars > 0 && ++m_lineChars > m_maxLineChars) {
            // At the last blank of the line's second half, else here.
            size_t half = static_cast<size_t>(m_maxLineChars / 2);
            size_t from = std::max(lineInS ? lineStart : 0, s.size() > half ? s.size() - half : 0);
            size_t blank = std::string::npos;
            for (size_t k = s.size(); k > from; --k)
                if (s[k - 1] == ' ') {
                    blank = k - 1;
                    break;
                }
            if (blank != std::string::npos) {
                s[blank] = '\n';
                m_lineChars = static_cast<long>(s.size() - blank);
                lineStart = blank + 1;
            } else {
                s += '\n';
                m_lineChars = 1;
                lineStart = s.size();
            }
            lineInS = true;
        }
        s += c;
        if (c == '\n') {
            lineStart = s.size();
            lineInS = true;
        }
    }
    if (!s.empty()) {
        if (m_pf.dwMask) {
            // The first line start the insertion makes: its position, or just
            // after its leading newline (a held newline comes back that way, and
            // the format would otherwise wait for a line that never starts a chunk).
            if (m_atLineStart) {
                m_batch->AddPara(m_pf, 0);
                m_pf.dwMask = 0;
            } else if (s[0] == '\n') {
                m_batch->AddPara(m_pf, 1);
                m_pf.dwMask = 0;
            }
        }
        m_batch->Append(s, m_cf);
        m_appendedSinceFlush = 1;
        m_atLineStart = s.back() == '\n';
        if (!m_paintAsked) {
            // The next paint writes the batch.
            m_paintAsked = 1;
            ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
        }
    }
    TrimToCaps();
}

long CVTQTCtrl::ModelLines() const
{
    bool gone = m_cutChars >= m_committedChars;
    return (gone ? 1 : m_committedLines - m_cutLines) + static_cast<long>(m_batch->Newlines());
}

long CVTQTCtrl::CutFrontLines(long n)
{
    if (n <= 0) return 0;
    bool gone = m_cutChars >= m_committedChars;
    long held = gone ? 1 : m_committedLines - m_cutLines;
    if (!gone && n < held) {
        long index = static_cast<long>(ControlQuery(EM_LINEINDEX, static_cast<WPARAM>(m_cutLines + n), 0));
        if (index <= m_cutChars) return 0;
        long chars = index - m_cutChars;
        m_cutLines += n;
        m_cutChars = index;
        return chars;
    }
    // The control's last line goes on in the batch up to its first line end.
    size_t k = static_cast<size_t>(n - held + 1);
    if (k > m_batch->Newlines()) return 0;
    size_t off = m_batch->AfterNewline(k);
    long chars = (gone ? 0 : m_committedChars - m_cutChars) + static_cast<long>(off);
    m_cutChars = m_committedChars;
    m_cutLines = m_committedLines;
    m_batch->DropFront(off);
    return chars;
}

void CVTQTCtrl::TrimToCaps()
{
    long chars = 0;
    if (m_maxLines > 0 && m_heldNewline) {
        long lines = ModelLines();
        if (lines - m_maxLines > m_maxLines / 20)
            chars += CutFrontLines(std::max(lines - m_maxLines, static_cast<long>(m_minTrim)));
    }
    if (m_maxChars > 0 && TextLength() > m_maxChars) {
        // Whole lines from the front until at most 95% of the cap is left.
        long need = TextLength() - (m_maxChars - m_maxChars / 20);
        bool gone = m_cutChars >= m_committedChars;
        long held = gone ? 1 : m_committedLines - m_cutLines;
        long inControl = gone ? 0 : m_committedChars - m_cutChars;
        long lines = 0;
        if (need < inControl) {
            long line = static_cast<long>(ControlQuery(EM_EXLINEFROMCHAR, 0, m_cutChars + need));
            if (ControlQuery(EM_LINEINDEX, static_cast<WPARAM>(line), 0) < m_cutChars + need) ++line;
            lines = line - m_cutLines;
        }
        if (need >= inControl || lines >= held) {
            size_t k = m_batch->FirstNewlineReaching(static_cast<size_t>(need - inControl));
            lines = k <= m_batch->Newlines() ? held - 1 + static_cast<long>(k) : 0;
        }
        chars += CutFrontLines(lines);
    }
    if (chars > 0) {
        ChopLinks(chars);
        TrimPendingLog();
    }
}

void CVTQTCtrl::Flush(size_t maxLines)
{
    if (m_flushing || !GetSafeHwnd() || !HasPending()) return;
    m_flushing = 1;
    const unsigned long flushStart = ::GetTickCount();
    m_paintAsked = 0;

    // Only the oldest maxLines lines of the batch go in now: the written part
    // ends just before its maxLines-th line end, which starts the rest.
    // (A batch that starts with a line end writes at least that line.)
    TextBatch front;
    if (maxLines > 0 && maxLines < m_batch->Newlines() && m_batch->AfterNewline(maxLines) == 1) ++maxLines;
    bool split = maxLines > 0 && m_batch->Newlines() > maxLines;
    size_t written = split ? m_batch->AfterNewline(maxLines) - 1 : m_batch->Size();
    if (split) front = m_batch->Front(written);
    const TextBatch& part = split ? front : *m_batch;
    size_t partLines = split ? maxLines - 1 : m_batch->Newlines();

    // A view whose text is all going has no place to keep: it follows.
    int follow = m_cutChars >= m_committedChars ? 1 : GetScroll();
    // Wine's rich edit repaints the whole control synchronously after every
    // change (a documented rich edit only invalidates): drawing is held off
    // for the flush and the control repaints once, when the program next paints.
    SuspendPaint();
    // Wine's rich edit also scrolls the caret into view after every change,
    // which a documented one does not do for a hidden selection: a reader who
    // scrolled back would be pulled to the end by each flush. The first
    // visible character is noted and brought back to the top afterwards.
    long anchor = follow ? -1 : LineIndex(GetFirstVisibleLine());
    long selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    bool hasSel = selStart != selEnd;
    HideSelection(TRUE, FALSE);

    long expected = TextLength() - static_cast<long>(m_batch->Size() - written);
    long cut = m_cutChars;
    // A pass also removes at most maxLines of the lines the caps cut; the
    // batch goes in once they are all gone.
    bool insert = true;
    long removedLines = 0;
    if (cut > 0 && cut >= m_committedChars) {
        // Everything goes. Wine's rich edit moves every later paragraph for each
        // paragraph it removes, so the text goes from the end, in pieces,
        // with nothing after each piece.
        int lines = GetLineCount();
        int stop = maxLines > 0 && lines > static_cast<int>(maxLines) ? lines - static_cast<int>(maxLines) : 0;
        for (int top = lines; top > stop; top -= 64) {
            SetSel(LineIndex(std::max(stop, top - 64)), -1);
            ReplaceSel("", FALSE);
        }
        removedLines = lines - stop;
        if (stop > 0) {
            insert = false;
            cut = 0;
        }
    } else if (cut > 0 && maxLines > 0 && m_cutLines > static_cast<long>(maxLines)) {
        cut = LineIndex(static_cast<int>(maxLines));
        SetSel(0, cut);
        ReplaceSel("", FALSE);
        removedLines = static_cast<long>(maxLines);
        insert = false;
    } else if (cut > 0) {
        SetSel(0, cut);
        ReplaceSel("", FALSE);
        removedLines = m_cutLines;
    }
    if (!insert) {
        // The rest of the cut stays pending; the control holds what is left.
        m_committedChars = GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE);
        m_committedLines = GetLineCount();
        if (cut > 0) {
            m_cutChars -= cut;
            m_cutLines -= removedLines;
        } else {
            m_cutChars = m_committedChars;
            m_cutLines = m_committedLines;
        }
        partLines = 0;
    }
    if (insert) {
        long base = GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE);
        // Paragraph formats: those at the start of the batch go to the paragraph
        // it begins in; the stream carries the rest, so each paragraph it starts
        // has the format in force there (a paragraph takes its predecessor's).
        std::vector<TextBatch::Para> paras = part.Paras();
        size_t at0 = 0;
        while (at0 < paras.size() && paras[at0].at == 0) TextBatch::MergePara(m_lastPf, paras[at0++].pf);
        if (at0) {
            SetSel(base, base);
            SetParaFormat(m_lastPf);
        }
        paras.erase(paras.begin(), paras.begin() + static_cast<std::ptrdiff_t>(at0));
        size_t trailing = 0, next = 0;
        std::string rtf = part.Rtf(paras, &m_lastPf, &next, &trailing);
        if (!rtf.empty()) {
            struct Source {
                const std::string* text;
                size_t at;
                static DWORD CALLBACK Read(DWORD_PTR cookie, LPBYTE buf, LONG want, LONG* got)
                {
                    Source* src = reinterpret_cast<Source*>(cookie);
                    size_t n = std::min(static_cast<size_t>(want), src->text->size() - src->at);
                    std::memcpy(buf, src->text->data() + src->at, n);
                    src->at += n;
                    *got = static_cast<LONG>(n);
                    return 0;
                }
            } src{&rtf, 0};
            EDITSTREAM es = {};
            es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
            es.pfnCallback = &Source::Read;
            SetSel(base, base);
            StreamIn(SF_RTF | SFF_SELECTION, es);
            if (next) {
                // Wine gives a paragraph its properties at its end; the stream's
                // last one has none.
                long end = GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE);
                SetSel(end, end);
                SetParaFormat(m_lastPf);
            }
        }
        if (trailing) {
            long end = GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE);
            SetSel(end, end);
            CHARFORMATA cf = *part.LastFormat();
            SetSelectionCharFormat(cf);
            ReplaceSel(std::string(trailing, '\n').c_str(), FALSE);
            // Formats starting among those line ends.
            for (size_t i = next; i < paras.size(); ++i) {
                TextBatch::MergePara(m_lastPf, paras[i].pf);
                SetSel(base + static_cast<long>(paras[i].at), -1);
                SetParaFormat(m_lastPf);
            }
        }
        if (split)
            m_batch->DropFront(written);
        else
            m_batch->Clear();
        m_cutChars = m_cutLines = 0;
        m_committedChars = GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE);
        m_committedLines = GetLineCount();
        if (m_committedChars != expected) ++m_flushMismatches;
    }
    if (hasSel) {
        selStart = std::max(0L, selStart - cut);
        selEnd = std::max(0L, selEnd - cut);
    }
    if (anchor >= 0) anchor = std::max(0L, anchor - cut);

    // Wrapped lines count as the control counts them: a batch whose lines
    // wrapped can leave more lines than the batch's own count showed.
    if (m_maxLines > 0 && m_heldNewline && m_committedLines - m_maxLines > m_maxLines / 20) {
        long n = std::max(m_committedLines - m_maxLines, static_cast<long>(m_minTrim));
        long chars = LineIndex(static_cast<int>(n));
        if (chars > 0) {
            SetSel(0, chars);
            ReplaceSel("", FALSE);
            ChopLinks(chars);
            TrimPendingLog();
            if (hasSel) {
                selStart = std::max(0L, selStart - chars);
                selEnd = std::max(0L, selEnd - chars);
            }
            if (anchor >= 0) anchor = std::max(0L, anchor - chars);
            m_committedChars = GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE);
            m_committedLines = GetLineCount();
        }
    }

    long end = m_committedChars;
    SetSel(end, end);
    // An empty replacement makes Wine lay out the streamed text, which
    // scrolling to it needs.
    ReplaceSel("", FALSE);
    if (follow) Send(EM_SCROLLCARET);
    if (hasSel) SetSel(selStart, selEnd);
    if (anchor >= 0) {
        // By pixels, not lines: Wine scrolls a line by the default font's
        // height, which is not the height of the lines the text has.
        POINT scroll = {};
        Send(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
        POINTL at = {};
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), anchor);
        if (at.y != 0) {
            scroll.y = std::max(0L, static_cast<long>(scroll.y + at.y));
            Send(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
        }
    }
    HideSelection(FALSE, FALSE);
    ControlQuery(EM_EMPTYUNDOBUFFER, 0, 0);
    ResumePaint();
    HideCaretNow();
    m_lastFlushEnd = ::GetTickCount();
    m_lastFlushCost = m_lastFlushEnd - flushStart;
    m_paintedSinceFlush = 0;
    m_appendedSinceFlush = 0;
    // What a line costs the control, for the next pass's share.
    if (partLines + static_cast<size_t>(removedLines) >= 16) {
        double perLine = static_cast<double>(m_lastFlushCost) / static_cast<double>(partLines + removedLines);
        m_msPerLine = (m_msPerLine + perLine) / 2;
    }
    m_flushing = 0;
}

void CVTQTCtrl::FlushPass()
{
    // A pass of the loop writes what the control takes in about kPassMs; the
    // rest waits for the next pass, so the view paints in between.
    double lines = kPassMs / std::max(m_msPerLine, 0.001);
    Flush(static_cast<size_t>(std::max(lines, static_cast<double>(kMinPassLines))));
}

void CVTQTCtrl::SuspendPaint()
{
    if (m_redrawDepth++ <= 0) {
        m_redrawHidden = (GetStyle() & WS_VISIBLE) == 0;
        if (!m_redrawHidden) CWnd::SetRedraw(FALSE);
    }
}

void CVTQTCtrl::ResumePaint()
{
    if (--m_redrawDepth <= 0) {
        if (!m_redrawHidden) CWnd::SetRedraw(TRUE);
        ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    }
}

// ---------------------------------------------------------------------------
// Links

void CVTQTCtrl::PutLink(const char* href, const char* title, COLORREF colour)
{
    if (m_heldNewline) {
        m_heldNewline = 0;
        PutSimpleText("\n", -1);
    }
    if (href) {
        m_linkState = 1;
        m_linkNewlines = 0;
        int len = static_cast<int>(TextLength());
        m_link.start = m_link.end = len;
        m_link.href = href;
        m_link.title = title ? title : "";
        m_link.visitedColor = colour;
        m_link.visited = 0;
        return;
    }
    if (m_linkState == 0) return;
    m_link.end = static_cast<int>(TextLength());
    if (IsVisitedLink(&m_link)) VisitLink(&m_link, 0);
    m_links.Add(m_link);
    if (m_linkNewlines) {
        int count = m_linkNewlines;
        m_linkState = 0;
        m_linkNewlines = 0;
        std::string tail = " ";
        tail.append(static_cast<size_t>(count), '\n');
        PutText(tail.c_str());
    } else {
        m_linkState = 2;
    }
}

int CVTQTCtrl::IsVisitedLink(MessageLink* link)
{
    if (!link) return 0;
    if (link->visited) return 1;
    for (INT_PTR i = 0; i < m_links.GetSize(); ++i)
        if (m_links[i].visited && EqualNoCase(m_links[i].href, link->href)) return 1;
    return 0;
}

void CVTQTCtrl::VisitLink(MessageLink* link, int spread)
{
    if (!link) return;
    link->visited = 1;
    if (GetSafeHwnd()) {
        Flush();
        long selStart = 0, selEnd = 0;
        GetSel(selStart, selEnd);
        HideSelection(TRUE, FALSE);
        SetSel(link->start, link->end);
        CHARFORMATA cf;
        std::memset(&cf, 0, sizeof cf);
        cf.cbSize = sizeof cf;
        GetSelectionCharFormat(cf);
        cf.dwMask |= CFM_COLOR;
        cf.dwEffects &= ~CFE_AUTOCOLOR;
        cf.crTextColor = link->visitedColor;
        SetSelectionCharFormat(cf);
        if (selStart != selEnd) {
            SetSel(selStart, selEnd);
        } else {
            long end = TextLength();
            SetSel(end, end);
        }
        HideSelection(FALSE, FALSE);
        HideCaretNow();
    }
    if (!spread) return;
    CString href = link->href;
    for (INT_PTR i = 0; i < m_links.GetSize(); ++i) {
        MessageLink& other = m_links.ElementAt(i);
        if (!other.visited && EqualNoCase(other.href, href)) VisitLink(&other, 0);
    }
}

MessageLink* CVTQTCtrl::GetLink(CPoint pt)
{
    if (!GetSafeHwnd()) return nullptr;
    int index = CharFromPos(pt);
    for (INT_PTR i = 0; i < m_links.GetSize(); ++i) {
        MessageLink& link = m_links.ElementAt(i);
        if (link.start <= index && index <= link.end) return &link;
    }
    return nullptr;
}

void CVTQTCtrl::MoveLinks(int position, int length)
{
    // Picture requests waiting for the core move with the text too.
    MoveImages(position, length);
    for (INT_PTR i = 0; i < m_links.GetSize(); ++i) {
        MessageLink& link = m_links.ElementAt(i);
        if (link.start > position) {
            link.start += length;
            link.end += length;
        }
    }
}

void CVTQTCtrl::ChopLinks(int count)
{
    ChopImages(count);
    // Links are in text order: those cut form the front of the list.
    INT_PTR gone = 0;
    for (INT_PTR i = 0; i < m_links.GetSize(); ++i) {
        MessageLink& link = m_links.ElementAt(i);
        if (link.start < count) {
            ++gone;
        } else {
            link.start -= count;
            link.end -= count;
        }
    }
    if (gone) m_links.RemoveAt(0, gone);
    // The link being built moves with the text too.
    if (m_linkState == 1) {
        m_link.start = std::max(0, m_link.start - count);
        m_link.end = std::max(0, m_link.end - count);
    }
}

// ---------------------------------------------------------------------------
// Character format

void CVTQTCtrl::PutDefault()
{
    m_cf.cbSize = sizeof m_cf;
    m_cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE;
    m_cf.dwEffects = 0;
    lstrcpynA(m_cf.szFaceName, m_defaultFace, LF_FACESIZE);
    m_cf.yHeight = m_defaultPoints * 20;
    m_cf.crTextColor = m_defaultColor;
}

void CVTQTCtrl::PutEffect(int on, DWORD mask, DWORD effect)
{
    m_cf.dwMask |= mask;
    if (on)
        m_cf.dwEffects |= effect;
    else
        m_cf.dwEffects &= ~effect;
}

void CVTQTCtrl::PutColor(int set, COLORREF colour)
{
    m_cf.dwMask |= CFM_COLOR;
    m_cf.dwEffects &= ~CFE_AUTOCOLOR;
    m_cf.crTextColor = set ? colour : m_defaultColor;
}

void CVTQTCtrl::SetDefaultColor() { PutColor(0, 0); }

void CVTQTCtrl::PutFontPoint(int points)
{
    m_cf.yHeight = points * 20;
    m_cf.dwMask |= CFM_SIZE;
}

int CVTQTCtrl::FindFont(const char* face)
{
    if (!face || !*face) return 0;
    return ElemFontInstalled(GetSafeHwnd() ? this : nullptr, face);
}

int CVTQTCtrl::GetFont(const char* spec, CString& face, int& points)
{
    face.Empty();
    points = 0;
    if (!spec) return 0;
    // The element-font rules: an item quoted whole loses its quotes, "+N"
    // sizes are clamped, generic families are tried under an installed face.
    for (const elemfont::SpecItem& item : elemfont::SplitSpec(spec)) {
        const char* candidates[2] = {item.face.c_str(), elemfont::GenericReplacement(item.face)};
        for (const char* name : candidates) {
            if (!name) continue;
            if (!GetSafeHwnd() || !*name || FindFont(name)) {
                face = name;
                points = item.size;
                return 1;
            }
        }
    }
    return 0;
}

void CVTQTCtrl::PutFont(const char* spec)
{
    if (!spec) return;
    CString face;
    int points = 0;
    if (!GetFont(spec, face, points)) return;
    if (!face.IsEmpty()) lstrcpynA(m_cf.szFaceName, face, LF_FACESIZE);
    if (points) {
        m_cf.yHeight = points * 20;
        m_cf.dwMask |= CFM_SIZE;
    }
    m_cf.dwMask |= CFM_FACE;
}

void CVTQTCtrl::PutDefaultFont(const char* spec)
{
    CString face;
    int points = 0;
    if (GetFont(spec, face, points)) PutDefaultFont(face, points);
}

void CVTQTCtrl::PutDefaultFont(const char* face, int points)
{
    if (face && *face) m_defaultFace = face;
    if (points) m_defaultPoints = points;
    if (GetSafeHwnd()) PutDefault();
}

const char* CVTQTCtrl::GetDefaultFont()
{
    CString& out = SharedFontBuffer();
    if (m_defaultPoints)
        out.Format("%s+%d", static_cast<const char*>(m_defaultFace), m_defaultPoints);
    else
        out = m_defaultFace;
    return out;
}

const char* CVTQTCtrl::GetDefaultFontName()
{
    CString& out = SharedFontBuffer();
    out = m_defaultFace;
    return out;
}

void CVTQTCtrl::PutDefaultColor(COLORREF colour)
{
    m_defaultColor = colour;
    if (GetSafeHwnd()) PutDefault();
}

void CVTQTCtrl::PutDefaultBgColor(COLORREF colour)
{
    m_defaultBg = colour;
    if (!GetSafeHwnd()) return;
    SetBackgroundColor(FALSE, colour);
    // Pictures were blended on the old colour: none is found by id any more.
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i) m_images.ElementAt(i).id = 0xFFFFFFFFul;
}

// ---------------------------------------------------------------------------
// Paragraph format

void CVTQTCtrl::PutAlignment(int code)
{
    if (code == m_alignment) return;
    m_alignment = code;
    m_pf.cbSize = sizeof m_pf;
    m_pf.dwMask |= PFM_ALIGNMENT;
    m_pf.wAlignment = code == 1 ? PFA_CENTER : code == 2 ? PFA_RIGHT : PFA_LEFT;
    if (!GetSafeHwnd()) return;
    if (!m_atLineStart) {
        PutSimpleText("\n", -1);
        m_skipLeadingNewline = 1;
        m_heldNewline = 0;
    }
}

void CVTQTCtrl::PutMargins(int a, int b, int c, int, int)
{
    m_pf.cbSize = sizeof m_pf;
    m_pf.dwMask |= PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET;
    m_pf.dxStartIndent = (a + b) * 20;
    m_pf.dxRightIndent = c * 20;
    m_pf.dxOffset = -a * 20;
}

void CVTQTCtrl::SelectAll() { SetSel(0, -1); }

// ---------------------------------------------------------------------------
// Printer slots

void CVTQTCtrl::Puts(const char* text) { PutText(text); }
void CVTQTCtrl::PutUnicode(int) {}

void CVTQTCtrl::HLine()
{
    int remembered = m_alignment;
    PutAlignment(1);
    PutText("***");
    PutAlignment(remembered);
}

void CVTQTCtrl::SetBold(unsigned char on) { PutEffect(on, CFM_BOLD, CFE_BOLD); }
void CVTQTCtrl::SetItalic(unsigned char on) { PutEffect(on, CFM_ITALIC, CFE_ITALIC); }
void CVTQTCtrl::SetStrike(unsigned char on) { PutEffect(on, CFM_STRIKEOUT, CFE_STRIKEOUT); }
void CVTQTCtrl::SetUnderline(unsigned char on) { PutEffect(on, CFM_UNDERLINE, CFE_UNDERLINE); }
void CVTQTCtrl::SetBlink(unsigned char on) { SetBold(on); }

void CVTQTCtrl::SetLinkStart(const char* href, const char* title, int r, int g, int b, int, int, int,
                             int, int)
{
    PutLink(href ? href : "", title, Rgb(r, g, b));
}

void CVTQTCtrl::SetLinkEnd() { PutLink(nullptr, nullptr, 0); }
void CVTQTCtrl::SetFont(const char* spec) { PutFont(spec); }
void CVTQTCtrl::ResetFont(const char* spec)
{
    if (spec) {
        PutFont(spec);
    } else {
        CString def = GetDefaultFont();
        PutFont(def);
    }
}
void CVTQTCtrl::SetColor(int r, int g, int b, int) { PutColor(1, Rgb(r, g, b)); }
void CVTQTCtrl::ResetColor(int r, int g, int b, int) { PutColor(1, Rgb(r, g, b)); }
void CVTQTCtrl::SetSize(int points) { PutFontPoint(points); }
void CVTQTCtrl::ResetSize(int points) { PutFontPoint(points); }

void CVTQTCtrl::SetCanvasColor(int r, int g, int b, int)
{
    m_canvasColor = Rgb(r, g, b);
    PutDefaultBgColor(m_canvasColor);
}

void CVTQTCtrl::SetAlignment(AlignmentEnum alignment) { PutAlignment(alignment); }
void CVTQTCtrl::SetMargins(int indent, int left, int right, int top, int bottom)
{
    PutMargins(indent, left, right, top, bottom);
}

// ---------------------------------------------------------------------------
// Mouse, cursor, menu

void CVTQTCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (MessageLink* link = GetLink(point)) {
        if (!link->visited) VisitLink(link, 1);
        CString href = link->href;
        if (m_linkCallback) m_linkCallback(this, href);
    }
    CRichEditCtrl::OnLButtonDown(flags, point);
    HideCaretNow();
}

BOOL CVTQTCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // While output waits for its pass the link look-up is left to the next
    // pointer move: it would write all of it at once.
    if ((hitTest & 1) && !HasPending()) {
        POINT p;
        ::GetCursorPos(&p);
        ::ScreenToClient(GetSafeHwnd(), &p);
        if (MessageLink* link = GetLink(CPoint(p.x, p.y))) {
            CString text = link->title.IsEmpty() ? link->href : link->title;
            if (m_statusCallback) m_statusCallback(this, text);
            ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
            return TRUE;
        }
    }
    if (m_statusCallback) m_statusCallback(this, nullptr);
    return CRichEditCtrl::OnSetCursor(wnd, hitTest, message);
}

void CVTQTCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_leaveTracking) {
        TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, GetSafeHwnd(), 0};
        ::TrackMouseEvent(&tme);
        m_leaveTracking = 1;
    }
    CRichEditCtrl::OnMouseMove(flags, point);
}

void CVTQTCtrl::OnMouseLeave()
{
    if (m_leaveTracking) {
        if (m_statusCallback) m_statusCallback(this, nullptr);
        m_leaveTracking = 0;
    }
    Default();
}

CMenu& CVTQTCtrl::LoadedMenu()
{
    // The menu comes from this library's resources, loaded when first
    // wanted; the resource handle is left at the program's instance.
    if (!m_menu.GetSafeHmenu()) {
        AfxSetResourceHandle(LibraryInstance());
        m_menu.LoadMenu(IDR_TEXTVIEW_MENU);
        AfxSetResourceHandle(AfxGetInstanceHandle());
    }
    return m_menu;
}

void CVTQTCtrl::OnRButtonUp(UINT flags, CPoint point)
{
    CRichEditCtrl::OnRButtonUp(flags, point);
    CMenu& menu = LoadedMenu();
    CMenu* popup = menu.GetSafeHmenu() ? menu.GetSubMenu(0) : nullptr;
    if (!popup) return;
    POINT p;
    ::GetCursorPos(&p);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, p.x, p.y, this);
}

void CVTQTCtrl::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CRichEditCtrl::OnInitMenuPopup(popup, index, sysMenu);
    if (!sysMenu && popup) AfxUpdateMenuCommandUI(this, popup->GetSafeHmenu());
}

void CVTQTCtrl::OnSetFocus(CWnd* oldWnd)
{
    CRichEditCtrl::OnSetFocus(oldWnd);
    HideCaretNow();
}

void CVTQTCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    CRichEditCtrl::OnHScroll(code, pos, bar);
    HideCaretNow();
}

void CVTQTCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    CRichEditCtrl::OnVScroll(code, pos, bar);
    HideCaretNow();
}

void CVTQTCtrl::OnSize(UINT type, int cx, int cy)
{
    m_resized = 1;
    CRichEditCtrl::OnSize(type, cx, cy);
    // Without text there is no end to keep at the bottom.
    if (m_committedChars - m_cutChars <= 0 && m_batch->Size() == 0) return;
    HDC dc = ::GetDC(GetSafeHwnd());
    TEXTMETRICA tm;
    int ascent = 0;
    if (dc && ::GetTextMetricsA(dc, &tm)) ascent = tm.tmAscent;
    if (dc) ::ReleaseDC(GetSafeHwnd(), dc);
    int lines = ascent > 0 ? cy / ascent : 0;
    long selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    HideSelection(TRUE, FALSE);
    // The end of the text sits at the bottom after a resize.
    LineScroll(-lines);
    long end = TextLength();
    SetSel(end, end);
    Send(EM_SCROLLCARET);
    HideCaretNow();
    if (selStart != selEnd) SetSel(selStart, selEnd);
    HideSelection(FALSE, FALSE);
}

void CVTQTCtrl::OnEditCopy() { Send(WM_COPY); }

void CVTQTCtrl::OnUpdateEditCopy(CCmdUI* ui)
{
    long a = 0, b = 0;
    GetSel(a, b);
    ui->Enable(a != b);
}

void CVTQTCtrl::OnEditSelectAll() { SelectAll(); }
void CVTQTCtrl::OnUpdateEditSelectAll(CCmdUI* ui) { ui->Enable(TextLength() > 0); }

void CVTQTCtrl::OnUpdateEditLog(CCmdUI* ui) { ui->SetCheck(m_logFile ? 1 : 0); }
