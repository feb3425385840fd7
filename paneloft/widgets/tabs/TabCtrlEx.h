#pragma once
// CTabCtrlEx: a tab control whose every tab is owner-drawn in a text colour
// of its own, kept in the tab item's image index field (its tabs carry no
// images), over a background colour of the control's own (none: the usual
// background). It works created or attached to an existing window.
#include "classlib.h"
#include "paneloft/api.h"

class PANELOFT_API CTabCtrlEx : public CTabCtrl {
public:
    // The background's "none". Any value with a non-zero top byte, the tab
    // kit's all-bits "none" too, means no colour here: it is never painted.
    static const unsigned long kNoColour = 0xFF000000;

    CTabCtrlEx();
    ~CTabCtrlEx() override;

    // Shows at the next erase.
    void SetBkColor(unsigned long colour) { m_backColour = colour; }
    unsigned long GetBkColor() const { return m_backColour; }
    // Writes only the item's image index field.
    void SetItemColor(int index, unsigned long colour);

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT cs);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

    unsigned long m_backColour;
};
