#pragma once
// Splitter windows: a dialog control (as a rule a static frame) bound as a
// draggable splitter between panes. CxSplitterWnd moves sideways between
// panes on its left and right, CySplitterWnd up and down between panes above
// and below. Both are one implementation over an axis (SplitterAxis): on
// release the splitter moves, the panes meet it with one pixel of gap and
// the parent can be sent a message (wParam the move, lParam the control id).
// Escape cancels a drag: nothing moves.
#include "classlib.h"
#include "paneloft/api.h"

// The geometry along one axis: 0 x (sideways), 1 y (up and down).
template <int Axis>
struct SplitterAxis {
    static long Lo(const RECT& r) { return Axis ? r.top : r.left; }
    static long Hi(const RECT& r) { return Axis ? r.bottom : r.right; }
    static long& Lo(RECT& r) { return Axis ? r.top : r.left; }
    static long& Hi(RECT& r) { return Axis ? r.bottom : r.right; }
    static int Along(POINT p) { return Axis ? p.y : p.x; }

    // The cursor clip of a drag from point (splitter client coordinates):
    // lo and hi are the limits the splitter's edges may reach, r its window
    // rectangle. False when lo >= hi (no room).
    static bool Clip(const RECT& r, int lo, int hi, POINT point, RECT* clip)
    {
        if (lo >= hi) return false;
        RECT c = r;
        Lo(c) = Along(point) + lo;
        Hi(c) = Lo(r) + Along(point) + hi - Hi(r) + 1;
        *clip = c;
        return true;
    }
    // A first-side pane ends one pixel before the splitter, a second-side
    // pane begins one pixel after it.
    static void FitFirst(RECT& pane, const RECT& splitter) { Hi(pane) = Lo(splitter) - 1; }
    static void FitSecond(RECT& pane, const RECT& splitter) { Lo(pane) = Hi(splitter) + 1; }
};

class PANELOFT_API CSplitterWndBase : public CWnd {
public:
    ~CSplitterWndBase() override;

    int BindWithControl(CWnd* parent, unsigned long id);
    void Unbind();
    int DetachAllPanes();
    void RecalcLayout();
    void SetMessage(int message) { m_message = message; }
    // The first-side and second-side minimums (left/right or above/below).
    void SetMinimums(int first, int second);
    int GetMinimum(int side) const { return side ? m_minSecond : m_minFirst; }
    int AttachFirst(unsigned long id);
    int AttachFirst(CWnd* wnd);
    int AttachSecond(unsigned long id);
    int AttachSecond(CWnd* wnd);

protected:
    explicit CSplitterWndBase(int axis);

    int m_axis;
    CWnd* m_parent;
    CDWordArray m_firstIds;
    CDWordArray m_secondIds;
    CArray<CWnd*, CWnd*> m_firstWnds;
    CArray<CWnd*, CWnd*> m_secondWnds;
    int m_minFirst;
    int m_minSecond;
    int m_message;

    // The panes of one side, ids first, then windows.
    void Panes(int side, CArray<HWND, HWND>& out);
    int GetMouseClipRect(RECT* clip, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class PANELOFT_API CxSplitterWnd : public CSplitterWndBase {
public:
    CxSplitterWnd();
    ~CxSplitterWnd() override;
    void SetMinWidth(int left, int right) { SetMinimums(left, right); }
    int AttachAsLeftPane(unsigned long id) { return AttachFirst(id); }
    int AttachAsLeftPane(CWnd* wnd) { return AttachFirst(wnd); }
    int AttachAsRightPane(unsigned long id) { return AttachSecond(id); }
    int AttachAsRightPane(CWnd* wnd) { return AttachSecond(wnd); }
};

class PANELOFT_API CySplitterWnd : public CSplitterWndBase {
public:
    CySplitterWnd();
    ~CySplitterWnd() override;
    void SetMinHeight(int above, int below) { SetMinimums(above, below); }
    int AttachAsAbovePane(unsigned long id) { return AttachFirst(id); }
    int AttachAsAbovePane(CWnd* wnd) { return AttachFirst(wnd); }
    int AttachAsBelowPane(unsigned long id) { return AttachSecond(id); }
    int AttachAsBelowPane(CWnd* wnd) { return AttachSecond(wnd); }
};
