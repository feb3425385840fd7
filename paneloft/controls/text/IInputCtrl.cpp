/*
 * Runs an edit control whose line can be prefilled, masked and recalled from a history, and keeps
 * the window and m_inputElem in step. Setters write the element and then the window; Sync reads
 * the window back into the element. The command shapes the line: one starting with "!" supplies
 * text to show, and any other non-empty one is a prefix that filters the history. m_history runs
 * from oldest to newest, m_historyPos is an index into it or -1 when not browsing, and m_pending
 * holds the line to return to.
 */
#include "controls/text/IInputCtrl.h"

#include "views/text/ElemFont.h"

namespace {

// Neither style contains WS_VISIBLE, so the window is created hidden.
const DWORD kSingleLineStyle = 0x44000080;  // child, clip siblings, auto horizontal scroll
const DWORD kMultiLineStyle = 0x44001044;   // child, clip siblings, want return, auto vertical scroll, multi-line

bool StartsWithBang(const char* s) { return s && s[0] == '!'; }

}  // namespace

// Rebuilds the list rather than cutting it: items are trimmed, empty ones dropped and "text"
// skipped in any case, so " Text ;size;;pos" becomes "size;pos".
CString SavedParamsWithoutText(const char* names)
{
    CString out;
    if (!names) return out;
    CString all(names);
    int start = 0;
    while (start <= all.GetLength()) {
        int end = all.Find(';', start);
        if (end < 0) end = all.GetLength();
        CString item = all.Mid(start, end - start);
        CString bare = item;
        bare.Trim(" \t");
        if (!bare.IsEmpty() && bare.CompareNoCase("text") != 0) {
            if (!out.IsEmpty()) out += ';';
            out += bare;
        }
        start = end + 1;
    }
    return out;
}

BEGIN_MESSAGE_MAP(CIInputCtrl, CColorCtrl<CEdit>)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CIInputCtrl::CIInputCtrl(int id, CWnd* parent, IInputElem* elem)
    : m_sync(1), m_historyPos(-1), m_inputElem(nullptr)
{
    DWORD style = (elem && elem->multiLine) ? kMultiLineStyle : kSingleLineStyle;
    // The window is created while m_inputElem is still null, which is why the methods below test
    // that pointer. The element must be attached before the forced Update, because the setters
    // store into it.
    Create(style, CreationRect(parent, elem), parent, static_cast<UINT>(id));
    m_inputElem = new IInputElem();
    SetWnd(this);
    SetWindowElem(m_inputElem);
    BeginBuild();
    Update(elem, 1);
    EndBuild();
}

CIInputCtrl::~CIInputCtrl()
{
    // Destroys the window while the members its handlers use still exist.
    if (m_hWnd) DestroyWindow();
}

// ---------------------------------------------------------------------------
// Update and Sync

void CIInputCtrl::Update(IElem* elem, int force)
{
    // An element of another type, or null, changes nothing.
    IInputElem* n = dynamic_cast<IInputElem*>(elem);
    if (!n) return;
    CIWindowCtrl::Update(elem, force);
    IInputElem* o = m_inputElem;
    if (force) {
        // A forced update empties the line before the command is set.
        SetText(CString());
        SetCommand(CString(n->command.Get()));
        SetMultiLine(n->multiLine);
        SetPassword(n->password);
        SetNonCommand(n->nonCommand);
        return;
    }
    // Command goes before text: SetCommand may rewrite the line, so when both changed the new text
    // is what stays in it.
    if (n->command != o->command) SetCommand(CString(n->command.Get()));
    if (n->text != o->text) SetText(CString(n->text.Get()));
    if (n->multiLine != o->multiLine) SetMultiLine(n->multiLine);
    if (n->password != o->password) SetPassword(n->password);
    if (n->nonCommand != o->nonCommand) SetNonCommand(n->nonCommand);
}

void CIInputCtrl::Sync()
{
    CIWindowCtrl::Sync();
    // With m_sync at 0 the element keeps its stored text, whatever is typed in the window.
    if (!m_sync || !m_hWnd || !m_inputElem) return;
    CString text = LineText();
    // The element holds bare line feeds; PutText adds the carriage returns again on the way to the
    // window.
    if (m_inputElem->multiLine) text.Remove('\r');
    m_inputElem->text = static_cast<const char*>(text);
}

CString CIInputCtrl::LineText()
{
    CString text;
    if (m_hWnd) GetWindowText(text);
    return text;
}

void CIInputCtrl::ShowLine(const CString& text)
{
    if (!m_hWnd) return;
    SetWindowText(text);
    int len = GetWindowTextLength();
    // TRUE tells SetSel not to scroll, so the caret at the end is brought into view by the message
    // that follows.
    SetSel(len, len, TRUE);
    ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
}

// ---------------------------------------------------------------------------
// Parameters

void CIInputCtrl::GetCommand(CString& out) { out = m_inputElem ? m_inputElem->command.Get() : ""; }

void CIInputCtrl::GetText(CString& out)
{
    // Syncs first so that typed text is included, not just the text last set.
    Sync();
    out = m_inputElem ? m_inputElem->text.Get() : "";
}

void CIInputCtrl::GetMultiLine(int& out) { out = m_inputElem ? m_inputElem->multiLine : 0; }
void CIInputCtrl::GetPassword(int& out) { out = m_inputElem ? m_inputElem->password : 0; }
void CIInputCtrl::GetNonCommand(int& out) { out = m_inputElem ? m_inputElem->nonCommand : 0; }

void CIInputCtrl::SetCommand(CString command)
{
    if (!m_inputElem) return;
    // The old command and the current line must be read before the new command is stored, since
    // the decision below compares them.
    CString old(m_inputElem->command.Get());
    CString line = LineText();
    m_inputElem->command = static_cast<const char*>(command);
    if (!m_hWnd) return;
    // Replaces the line only if it is empty or still shows the old prefill untouched. With old
    // command "!look" and line "look", the new command "!north" shows "north"; had the user typed
    // "look up", that line would stay.
    bool replace = line.IsEmpty() || (StartsWithBang(old) && line == old.Mid(1));
    if (!replace) return;
    if (StartsWithBang(command))
        ShowLine(command.Mid(1));
    else
        ShowLine(CString());
}

int CIInputCtrl::PutText(CString text, const char*)
{
    if (!m_inputElem) return 1;
    // A single-line control keeps only what precedes the first line feed, so "one\ntwo" becomes
    // "one".
    if (!m_inputElem->multiLine) {
        int nl = text.Find('\n');
        if (nl >= 0) text = text.Left(nl);
    }
    // Stored before the carriage returns are added, so the element gets the same form that Sync
    // writes.
    if (m_sync) m_inputElem->text = static_cast<const char*>(text);
    if (m_inputElem->multiLine) {
        CString crlf;
        for (int i = 0; i < text.GetLength(); ++i) {
            // The edit control breaks lines at CR LF, so a lone "\n" gets a "\r" in front, while
            // an existing "\r\n" is not doubled.
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
            crlf += text[i];
        }
        text = crlf;
    }
    ShowLine(text);
    return 1;
}

void CIInputCtrl::SetText(CString text) { PutText(text, nullptr); }

void CIInputCtrl::SetMultiLine(int multiLine)
{
    if (!m_inputElem) return;
    m_inputElem->multiLine = multiLine ? 1 : 0;
    if (!m_hWnd) return;
    const DWORD bits = ES_MULTILINE | ES_WANTRETURN;
    LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    LONG_PTR want = multiLine ? (style | bits) : (style & ~static_cast<LONG_PTR>(bits));
    if (want != style) ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, want);
}

void CIInputCtrl::SetPassword(int password)
{
    if (!m_inputElem) return;
    m_inputElem->password = password ? 1 : 0;
    // A mask of 0 makes the edit control show its characters again.
    const TCHAR mask = password ? '*' : 0;
    if (m_hWnd && GetPasswordChar() != mask) {
        SetPasswordChar(mask);
        // Changing the mask does not redraw the text already on screen, so a visible control is
        // repainted here.
        if (GetStyle() & WS_VISIBLE) Invalidate(TRUE);
    }
    // The password flag decides whether "text" may be saved, so the list is applied again after
    // each change of it.
    ApplySavedParams();
}

void CIInputCtrl::SetNonCommand(int nonCommand)
{
    if (m_inputElem) m_inputElem->nonCommand = nonCommand ? 1 : 0;
}

void CIInputCtrl::SetSync(int sync) { m_sync = sync; }

void CIInputCtrl::SetSavedParams(CString names)
{
    // Keeps the list as asked for, so that turning the password off later brings "text" back.
    m_savedAsked = names;
    ApplySavedParams();
}

void CIInputCtrl::ApplySavedParams()
{
    if (!m_windowElem) return;
    // A password is never saved to disk: the saved list loses "text".
    CString names = (m_inputElem && m_inputElem->password) ? SavedParamsWithoutText(m_savedAsked) : m_savedAsked;
    CIWindowCtrl::SetSavedParams(names);
}

// ---------------------------------------------------------------------------
// Font and colours

void CIInputCtrl::SetFont(CString family, int size, CString style)
{
    CIWindowCtrl::SetFont(family, size, style);
    if (m_font.GetSafeHandle()) m_font.DeleteObject();
    CWnd* owner = GetParentOwner();
    // The owner's font is the fallback when the element's own font cannot be created.
    CFont* chosen = owner ? owner->GetFont() : nullptr;
    if (size == 0) GetDefaultElemFontSize(this, size, 0);
    CString face;
    FindElemFont(this, family, face);
    LOGFONTA lf;
    // The size goes in as tenths of a point, as CreatePointFontIndirect expects: 12 becomes 120.
    CreateLogfont(&lf, size * 10, face, m_windowElem ? m_windowElem->fontStyle.Get() : "");
    if (m_font.CreatePointFontIndirect(&lf)) chosen = &m_font;
    if (m_hWnd) CWnd::SetFont(chosen, (GetStyle() & WS_VISIBLE) != 0);
}

void CIInputCtrl::SetFgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetFgCol(colour, isDefault);
    // The mask keeps the low 24 bits, the red, green and blue of a COLORREF.
    SetTextColor(isDefault ? ::GetSysColor(COLOR_WINDOWTEXT) : static_cast<COLORREF>(colour & 0xFFFFFF));
}

void CIInputCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    unsigned long c = 0;
    int def = 0;
    // The colour painted is the one GetBgCol reports after the base class has taken the change,
    // not the argument itself.
    GetBgCol(c, def);
    SetBkColor(static_cast<COLORREF>(c & 0xFFFFFF));
}

// ---------------------------------------------------------------------------
// Focus

void CIInputCtrl::OnSetFocus(CWnd*)
{
    // Redrawing is off while the edit control handles the focus, so that step is not painted
    // separately; Invalidate then paints the result once.
    SetRedraw(FALSE);
    Default();
    SetRedraw(TRUE);
    Invalidate(TRUE);
    int start = 0, end = 0;
    GetSel(start, end);
    if (start >= 0 && end > start) return;  // keep the selection the focus made
    int len = GetWindowTextLength();
    SetSel(len, len, TRUE);
    ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
    if (m_handler) m_handler->FocusChanged(nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Command line and history

void CIInputCtrl::ResetCommand(const char* prompt)
{
    if (!m_inputElem) return;
    const char* command = m_inputElem->command.Get();
    if (!*command && m_inputElem->isDefault && prompt && *prompt)
        ShowLine(CString(prompt));
    else if (StartsWithBang(command))
        ShowLine(CString(command + 1));
    else
        ShowLine(CString());
    m_historyPos = -1;
    m_pending = LineText();
}

void CIInputCtrl::AddToHistory(const char* text)
{
    CString t(text ? text : "");
    INT_PTR n = m_history.GetSize();
    // Only a repeat of the newest entry is dropped; the same text further back is kept and added
    // again.
    if (n > 0 && m_history[n - 1] == t) return;
    // Makes room before adding, so the list ends at HISTORY_MAX entries at most. A list that is
    // exactly full loses its oldest one.
    if (n >= HISTORY_MAX) m_history.RemoveAt(0, n - (HISTORY_MAX - 1));
    m_history.Add(t);
}

int CIInputCtrl::GetHistory(int n, CString& out)
{
    int count = GetHistoryCount();
    if (n < 1 || n > count) return 0;
    // Counts back from the newest, starting at 1: with 5 entries, n = 1 reads index 4 and n = 5
    // reads index 0. Out of range, the result is 0 and out is untouched.
    out = m_history[count - n];
    return 1;
}

bool CIInputCtrl::HasPrefix()
{
    const char* command = m_inputElem ? m_inputElem->command.Get() : "";
    return *command && command[0] != '!';
}

bool CIInputCtrl::Matches(const CString& entry)
{
    if (!HasPrefix()) return true;
    CString command(m_inputElem->command.Get());
    // The comparison is case-sensitive, and without a prefix every entry matches.
    return entry.Left(command.GetLength()) == command;
}

CString CIInputCtrl::Shown(const CString& entry)
{
    CString s = entry;
    // Removes the prefix and then one space, so with the command "say" the entry "say hello" is
    // shown as "hello".
    if (HasPrefix()) s = s.Mid(CString(m_inputElem->command.Get()).GetLength());
    if (!s.IsEmpty() && s[0] == ' ') s = s.Mid(1);
    return s;
}

void CIInputCtrl::HistoryBack()
{
    const int n = GetHistoryCount();
    // Position 0 is the oldest entry, so there is nothing further back.
    if (m_historyPos == 0 || n == 0) return;
    const int remembered = m_historyPos;
    int p;
    if (m_historyPos > 0 && m_historyPos < n) {
        p = m_historyPos - 1;
    } else {
        p = n - 1;
        // Browsing starts here, so the unfinished line is saved for HistoryFwd to restore.
        m_pending = LineText();
    }
    while (p >= 0 && !Matches(m_history[p])) --p;
    // With no older match, both the position and the shown line stay as they were.
    if (p < 0) {
        m_historyPos = remembered;
        return;
    }
    m_historyPos = p;
    ShowLine(Shown(m_history[p]));
}

void CIInputCtrl::HistoryFwd()
{
    if (m_historyPos == -1) return;
    const int n = GetHistoryCount();
    int p = m_historyPos + 1;
    while (p < n && !Matches(m_history[p])) ++p;
    // Going past the newest match ends browsing and restores the saved line: with 3 entries at
    // position 2, p becomes 3 and m_pending is shown.
    if (p >= n) {
        m_historyPos = -1;
        ShowLine(m_pending);
        return;
    }
    m_historyPos = p;
    ShowLine(Shown(m_history[p]));
}
