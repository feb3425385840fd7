#pragma once
// The browser view's navigation buttons: owner-drawn icon buttons with a hot
// icon (while the pointer is over the button or it is pressed), an optional
// border and background colours for the active, rest and focus states.
#include "classlib.h"
#include "paneloft/api.h"

class PANELOFT_API CVHTMLNavButton : public CButton {
public:
    enum { COLOR_BK_IN = 0, COLOR_BK_OUT = 2, COLOR_BK_FOCUS = 4 };

    CVHTMLNavButton();
    ~CVHTMLNavButton() override;

    // Icons from the window library's resources (hot 0: the normal icon only).
    void SetIcons(UINT hotIcon, UINT normalIcon, int size);
    void SetFlat(int flat) { m_flat = flat; }
    // Background colour by index (COLOR_BK_*); repaints when asked.
    void SetColor(int index, COLORREF colour, BOOL repaint = TRUE);
    COLORREF GetColor(int index) const;
    bool IsHot() const { return m_hot; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT flags, CPoint pt);
    LRESULT OnMouseLeave(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    HICON m_normal;
    HICON m_hotIcon;
    int m_size;
    int m_flat;
    bool m_hot;
    bool m_tracking;
    COLORREF m_colors[6];
};
