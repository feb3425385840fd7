#pragma once
// The status bar of skin main windows and of the options window: a stack of
// texts, each under a caller-chosen id and optionally timed. The most recent
// text shows; removing or expiring one uncovers the one below. Timed entries
// stay above untimed ones, and keep their time when the bar's window is made
// again (a timed text put up while the bar has no window waits for one).
// Commands the bar receives go on to a message window.
#include "classlib.h"
#include "paneloft/api.h"
#include "statusbar/MultiPaneStatusBar.h"

class PANELOFT_API CVStatusBar : public CMultiPaneStatusBar {
public:
    // Window timer ids of timed entries: never a caller's id and never one of
    // the kit's own timer ids.
    enum { ENTRY_TIMER_FIRST = 0x1000, ENTRY_TIMER_LAST = 0xDFFF };

    CVStatusBar();
    ~CVStatusBar() override;

    // 1 when an entry with that id is on the stack.
    int Find(unsigned int id);
    // Puts up, replaces or removes the text of an id: the old entry goes; a
    // null text adds nothing; elapse (ms) non-zero puts the new entry on top
    // for that long, elapse 0 puts it above the highest untimed entry.
    void SetDefault(const char* text, unsigned int id, unsigned int elapse);
    // Shows a text in pane 0; null shows the top entry's text (empty for an
    // empty stack). Line feeds become blanks, carriage returns, DEL and other
    // control characters are dropped. Timed entries without a running timer
    // (the window was made again) get one for the time they have left.
    void SetText(const char* text);
    void SetMessageWnd(CWnd* wnd) { m_messageWnd = wnd; }
    CWnd* GetMessageWnd() const { return m_messageWnd; }

    // The stack, bottom first (for tests and the options window).
    int GetEntryCount() const { return static_cast<int>(m_stack.GetSize()); }
    unsigned int GetEntryId(int index) const;
    CString GetEntryText(int index) const;
    // The window timer of the entry with that id, 0 for none or untimed.
    UINT_PTR GetEntryTimer(unsigned int id) const;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    struct Entry {
        unsigned int id;
        UINT_PTR timer;     // the running window timer, 0 for none
        DWORD elapse;       // 0 for an untimed entry
        DWORD due;          // GetTickCount() when a timed entry ends
        CString text;
    };
    CArray<Entry, const Entry&> m_stack;
    CWnd* m_messageWnd;
    UINT_PTR m_nextTimer;

    int IndexOf(unsigned int id) const;
    // Starts the timers of timed entries that have none; expired ones go.
    void StartEntryTimers();
    UINT_PTR NewTimerId();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// The status bar's character filter: line feeds become blanks; printable
// characters, bytes from 0x80 and white space other than carriage return pass;
// DEL and the other control characters are dropped.
PANELOFT_API CString StatusBarText(const char* text);
