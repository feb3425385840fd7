#pragma once
// A bar between two sibling windows that the user drags to move the boundary
// between them. The bar moves only when the button is released; it then fits
// both panes against itself. At the start, at each move and at the end of a
// drag it sends (message, id, phase) to its notify window: phase 0 start,
// 2 move, 1 end.
#include "classlib.h"
#include "paneloft/api.h"

// Where a released bar lands: the pointer coordinate raised to lo, then
// lowered to hi (so hi wins when lo exceeds it).
inline int SplitterClamp(int pointer, int lo, int hi)
{
    int v = pointer < lo ? lo : pointer;
    return v > hi ? hi : v;
}

class PANELOFT_API CSplitterBar : public CWnd {
    DECLARE_DYNAMIC(CSplitterBar)
public:
    enum DRAGFLAG { DRAG_START = 0, DRAG_END = 1, DRAG_MOVE = 2 };

    CSplitterBar();
    ~CSplitterBar() override;

    // horizontal: the bar lies between a top and a bottom pane. notify null
    // sends the notifications to the parent.
    int Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, int horizontal, int message,
               CWnd* notify = nullptr);
    // Places the bar on pane 1's far edge and fits both panes to it.
    void SetPanes(CWnd* pane1, CWnd* pane2);
    void GetPanes(CWnd** pane1, CWnd** pane2);
    void MovePanes();
    void SetHorizontal(int horizontal) { m_horizontal = horizontal; }
    int GetHorizontal() const { return m_horizontal; }
    void SetMargin(int margin) { m_margin = margin; }
    int GetMargin() const { return m_margin; }
    void SetColor(unsigned long colour);
    unsigned long GetColor() const { return m_colour; }
    void SetVisible(int visible);
    int IsVisible() const { return m_visible; }
    int IsDragging() const { return m_dragging; }
    // 0 when the bar is hidden; else whether the screen point lies on it.
    int IsCursorOverSplitter(const CPoint& screenPoint);
    void DrawDraggingBar(CPoint point, DRAGFLAG flag);

protected:
    RECT m_startRect;
    RECT m_lastRect;
    RECT m_workRect;
    int m_dragging;
    CWnd* m_pane1;
    CWnd* m_pane2;
    int m_horizontal;
    int m_visible;
    UINT m_id;
    int m_message;
    CWnd* m_notify;
    int m_margin;
    COLORREF m_colour;
    COLORREF m_light;
    COLORREF m_dark;

    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    LRESULT OnNcHitTest(CPoint pt);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    DECLARE_MESSAGE_MAP()

private:
    void Notify(int phase);
    RECT RectIn(CWnd* wnd);
};
