/*
 * Keeps a stack of texts and shows the top one in pane 0. SetDefault edits the stack and ends in
 * SetText(nullptr), which starts missing timers, drops entries whose time is up and then draws the
 * top. A timer that fires goes back through SetDefault, so expiry and removal by a caller share
 * one path. Each timed entry holds its end as an absolute tick, which lets it outlive the window
 * and its timers.
 */
#include "controls/mainwin/VStatusBar.h"

BEGIN_MESSAGE_MAP(CVStatusBar, CMultiPaneStatusBar)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CString StatusBarText(const char* text)
{
    CString out;
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Unsigned, because as signed char the bytes from 0x80 would be negative and fail the 0x20
        // test.
        unsigned char c = *p;
        if (c == '\n')
            out += ' ';
        else if (c == '\r')
            continue;
        else if ((c >= 0x20 && c != 0x7F) || c == '\t' || c == '\v' || c == '\f')
            out += static_cast<char>(c);
    }
    return out;
}

CVStatusBar::CVStatusBar() : m_messageWnd(nullptr), m_nextTimer(ENTRY_TIMER_FIRST) {}

CVStatusBar::~CVStatusBar() { m_stack.RemoveAll(); }

int CVStatusBar::IndexOf(unsigned int id) const
{
    for (INT_PTR i = 0; i < m_stack.GetSize(); ++i)
        if (m_stack[i].id == id) return static_cast<int>(i);
    return -1;
}

int CVStatusBar::Find(unsigned int id) { return IndexOf(id) >= 0 ? 1 : 0; }

unsigned int CVStatusBar::GetEntryId(int index) const
{
    return index >= 0 && index < GetEntryCount() ? m_stack[index].id : 0;
}

CString CVStatusBar::GetEntryText(int index) const
{
    return index >= 0 && index < GetEntryCount() ? m_stack[index].text : CString();
}

UINT_PTR CVStatusBar::GetEntryTimer(unsigned int id) const
{
    int i = IndexOf(id);
    return i >= 0 ? m_stack[i].timer : 0;
}

UINT_PTR CVStatusBar::NewTimerId()
{
    // Cycle through the entries' own range, skipping ids that are running.
    for (int tries = 0; tries <= ENTRY_TIMER_LAST - ENTRY_TIMER_FIRST; ++tries) {
        // The counter moves on even after a hit, so a freed id is not reused until the range
        // wraps. A WM_TIMER still queued for a killed timer then finds no entry to remove.
        UINT_PTR id = m_nextTimer++;
        if (m_nextTimer > ENTRY_TIMER_LAST) m_nextTimer = ENTRY_TIMER_FIRST;
        bool used = false;
        for (INT_PTR i = 0; i < m_stack.GetSize() && !used; ++i) used = m_stack[i].timer == id;
        if (!used) return id;
    }
    return 0;
}

void CVStatusBar::SetDefault(const char* text, unsigned int id, unsigned int elapse)
{
    int old = IndexOf(id);
    if (old >= 0) {
        if (m_stack[old].timer && m_hWnd) KillTimer(m_stack[old].timer);
        m_stack.RemoveAt(old);
    }
    if (text) {
        Entry e = {id, 0, elapse, ::GetTickCount() + elapse, CString(text)};
        if (elapse) {
            m_stack.Add(e);   // its timer starts with the shown text
        } else {
            // Directly above the highest untimed entry.
            INT_PTR at = 0;
            // With untimed A and B below timed C, the search stops at B (1) and inserts at 2, just
            // under C. With no untimed entry it inserts at 0, below all timed ones.
            for (INT_PTR i = m_stack.GetSize() - 1; i >= 0; --i)
                if (!m_stack[i].elapse) {
                    at = i + 1;
                    break;
                }
            m_stack.InsertAt(at, e);
        }
    }
    SetText(nullptr);
}

void CVStatusBar::StartEntryTimers()
{
    if (!m_hWnd) return;
    const DWORD now = ::GetTickCount();
    // Walks downwards so that removing an entry does not shift those still to be visited.
    for (INT_PTR i = m_stack.GetSize() - 1; i >= 0; --i) {
        Entry& e = m_stack[i];
        if (!e.elapse || e.timer) continue;
        // The signed difference stays right when the tick count wraps: due 0x10 and now 0xFFFFFFF0
        // leave 32 ms.
        LONG left = static_cast<LONG>(e.due - now);
        if (left <= 0) {
            m_stack.RemoveAt(i);
            continue;
        }
        UINT_PTR timer = NewTimerId();
        // If no id or timer can be had, timer stays 0 and the next SetText tries again.
        if (timer && SetTimer(timer, static_cast<UINT>(left))) e.timer = timer;
    }
}

void CVStatusBar::SetText(const char* text)
{
    // Must come before the top is read, since it may remove expired entries.
    StartEntryTimers();
    CString shown;
    if (text)
        shown = StatusBarText(text);
    else if (m_stack.GetSize() > 0)
        shown = StatusBarText(m_stack[m_stack.GetSize() - 1].text);
    if (GetCount() == 0) {
        UINT none = 0;
        SetIndicators(&none, 1);
    }
    SetPaneText(0, shown, TRUE);
}

void CVStatusBar::OnTimer(UINT_PTR timer)
{
    for (INT_PTR i = 0; i < m_stack.GetSize(); ++i)
        if (m_stack[i].timer == timer) {
            // Changes the stack under the loop, hence the break.
            SetDefault(nullptr, m_stack[i].id, 0);
            break;
        }
    CMultiPaneStatusBar::OnTimer(timer);
}

void CVStatusBar::OnDestroy()
{
    // The timers end with the window; the timed texts keep their time for
    // the bar's next window.
    for (INT_PTR i = 0; i < m_stack.GetSize(); ++i)
        if (m_stack[i].timer) {
            KillTimer(m_stack[i].timer);
            m_stack[i].timer = 0;
        }
    CWnd::OnDestroy();
}

BOOL CVStatusBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Returning 0 leaves the command unhandled; once sent on, it counts as handled whatever the
    // receiver answers.
    if (!m_messageWnd || !m_messageWnd->GetSafeHwnd()) return 0;
    m_messageWnd->SendMessage(WM_COMMAND, wParam, lParam);
    return 1;
}
