#pragma once
// Tab strips that paint themselves. CBaseTabCtrl adds three colours and a
// drawing mode to the class library's tab control: 0 the control draws
// itself, 1 it asks for each tab's face (owner-drawn tabs), 2 this class
// paints the whole control through DrawMainBorder, DrawItem and
// DrawItemBorder, the selected tab last and taller. CEnTabCtrl implements
// those with a look chosen by flags (TABLOOK_*).
#include "classlib.h"
#include "paneloft/api.h"

class PANELOFT_API CBaseTabCtrl : public CTabCtrl {
public:
    explicit CBaseTabCtrl(int mode = 0);
    ~CBaseTabCtrl() override;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    // Virtual operations continuing CTabCtrl's, in slot order.
    virtual void DrawMainBorder(LPDRAWITEMSTRUCT dis);
    virtual void DrawItemBorder(LPDRAWITEMSTRUCT dis);
    virtual COLORREF GetTabColor(int selected);
    virtual COLORREF GetTabTextColor(int selected);

    void SetTextColor(unsigned long colour);
    void SetTabColor(unsigned long colour);
    void SetBkgndColor(unsigned long colour);
    // 0 for a mode outside 0..2 (nothing changes), else 1.
    int EnableDraw(int mode);
    int GetDrawMode() const { return m_mode; }

protected:
    // Invalidates the whole window when it is shown (it and its parents): a
    // hidden window has nothing to redraw, and showing it repaints it all.
    static void InvalidateShown(CWnd* wnd);

    COLORREF m_textColour;
    COLORREF m_tabColour;   // CLR_NONE-like all bits: none
    COLORREF m_backColour;  // all bits: none, the button face is used
    int m_mode;

    void PreSubclassWindow() override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

enum {
    TABLOOK_FLAT = 1,
    TABLOOK_COLOR = 2,
    TABLOOK_TABCOLOR = 4,
    TABLOOK_TEXTCOLOR = 8,
    TABLOOK_SELECTION = 16,
    TABLOOK_GRADIENT = 32,
    TABLOOK_BACKTABS = 64,
};

class PANELOFT_API CEnTabCtrl : public CBaseTabCtrl {
public:
    CEnTabCtrl();
    ~CEnTabCtrl() override;

    void EnableCustomLook(int enable, unsigned long flags);
    unsigned long GetCustomLook() const { return m_look; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void DrawMainBorder(LPDRAWITEMSTRUCT dis) override;
    void DrawItemBorder(LPDRAWITEMSTRUCT dis) override;
    COLORREF GetTabColor(int selected) override;
    COLORREF GetTabTextColor(int selected) override;

protected:
    unsigned long m_look;
    void PreSubclassWindow() override;
};
