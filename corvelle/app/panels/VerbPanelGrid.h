#pragma once
// CVerbPanelGrid: one verb panel, the player's verbs of that panel as cells
// that flow over as many columns as fit; a click on a verb runs it.
#include <vector>

#include "controls/info/IInfoCtrl.h"

class CClientInfoCtrl;

class CVerbPanelGrid : public CIInfoGrid {
public:
    enum { kType = 1 };

    CVerbPanelGrid(CClientInfoCtrl* owner, int id);

    void SetClickCallback(GridTextCallback fn) { m_click = fn; }
    void SetHoverCallback(GridTextCallback fn) { m_hoverCallback = fn; }

    void SetVerbs(const char** verbs, const char** panels, int count);
    void LayoutVerbs(const std::vector<CString>& texts);
    void SetPanel(CIInfoGridArray* pages) override;
    void Redraw() override;

    int GetVerbCount() const { return m_verbCount; }
    int GetColumns() const { return m_columns; }
    int GetVerbColumnWidth() const { return m_columnWidth; }
    // The column count for a client width: one rule for setting verbs and
    // for later size changes, from 1 up to the verb count.
    int ColumnsFor(int clientWidth) const;
    CCellID GetHoverCell() const { return m_hover; }

protected:
    void RestoreHover();

    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

    CClientInfoCtrl* m_owner;
    GridTextCallback m_click;
    GridTextCallback m_hoverCallback;
    int m_layingOut;
    int m_tracking;
    CCellID m_hover;
    COLORREF m_hoverColour;
    int m_verbCount;
    int m_columns;
    int m_columnWidth;
};
