#pragma once
// A colour picker made as a child dialog (template 157) that a host dialog
// places where it wants: a palette of basic colours, red, green and blue
// boxes and a hex box, and the new colour beside the initial one. A click on
// the palette picks a colour; a double-click picks it and sends the
// registered message "WM_XCOLOR_SELENDOK" (wParam the colour) to the parent.
#include "classlib.h"
#include "kits_api.h"

class KITS_API XColorDialog : public CDialog {
public:
    enum { IDD = 157 };
    enum { RED_ID = 1210, GREEN_ID = 1211, BLUE_ID = 1212, HEX_ID = 1213, PALETTE_ID = 1201, PREVIEW_ID = 1202 };
    enum { PALETTE_COLUMNS = 8, PALETTE_ROWS = 6 };

    explicit XColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    // Creates the picker as a child of parent (from the current resources).
    BOOL CreatePicker(CWnd* parent);
    COLORREF GetColor() const { return m_color; }
    COLORREF GetInitialColor() const { return m_initial; }
    void SetColor(COLORREF color);
    // The palette's colour at a cell (row-major).
    static COLORREF PaletteColor(int index);
    // The registered message number of "WM_XCOLOR_SELENDOK".
    static UINT SelEndOkMessage();
    // The palette cell under a client point, -1 for none.
    int CellAt(CPoint point) const;
    // The client rectangle of a palette cell.
    CRect CellRect(int index) const;

    BOOL OnInitDialog() override;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    void ShowValues();
    CRect AreaOf(int id) const;

    COLORREF m_initial;
    COLORREF m_color;
    DWORD m_flags;
    int m_updating;
    DWORD m_lastClick;
    int m_lastCell;
};
