#pragma once
// A status bar of several panes over the system's status bar control. Each
// pane has an id, a style and a width; a stretching pane takes the width the
// others leave. The bar docks at the bottom of its parent (RepositionBars).
#include "classlib.h"
#include "kits_api.h"

// Pane styles.
#define KIT_PANE_NORMAL 0x0000u
#define KIT_PANE_NOBORDERS 0x0100u
#define KIT_PANE_POPOUT 0x0200u
#define KIT_PANE_STRETCH 0x0800u

class KITS_API CMultiPaneStatusBar : public CWnd {
public:
    // Window timer ids the bar keeps for itself; a class built on the bar
    // uses other ids for its own timers.
    enum { KIT_TIMER_FIRST = 0xE800, KIT_TIMER_LAST = 0xE8FF };

    CMultiPaneStatusBar();
    ~CMultiPaneStatusBar() override;

    // A child status bar of parent. It gets a size grip when the parent has a
    // sizing frame at this moment.
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_STATUS_BAR);

    // One pane per id, normal style, width from the text of its id (0 for an
    // id of 0, a separator). FALSE for a count below 1.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_panes.GetSize()); }
    int CommandToIndex(UINT id) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    void GetPaneText(int index, CString& text) const;
    // The pane's rectangle in the bar's client coordinates.
    void GetItemRect(int index, LPRECT rect) const;

protected:
    struct Pane {
        UINT id;
        UINT style;
        int width;
        CString text;
    };
    CArray<Pane, const Pane&> m_panes;

    // Hands the panes' edges and texts to the control.
    void UpdateParts();

    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
};
