#pragma once
// CIGridCtrl: the skin's grid control (element type 11). A grid view that is
// also a window control: the world prints styled text and objects into the
// current cell; in list mode the cells are one list, numbered from 1, that
// flows over as many columns as fit. The skin numbers columns and rows from
// 1; list index n is the cell in row (n - 1) / C and column (n - 1) % C.
#include "controls/base/IWindowCtrl.h"
#include "mirelith/events.h"
#include "paneloft/api.h"
#include "views/grid/VTQGridCtrl.h"

class PANELOFT_API CIGridCtrl : public CVTQGridCtrl, public CIWindowCtrl {
public:
    // The id argument is not used: the window takes the largest sibling id
    // (1000 or above) + 1, kept within 16 bits.
    CIGridCtrl(int id, CWnd* parent, IGridElem* elem);
    ~CIGridCtrl() override;

    using CIWindowCtrl::PutClear;
    using CIWindowCtrl::PutFile;
    using CIWindowCtrl::PutObject;
    using CIWindowCtrl::PutText;
    using CVTQGridCtrl::SetFont;

    void Update(IElem* elem, int force) override;
    void SetFont(CString family, int size, CString style) override;
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void CidsInUse(void (*report)(Cid)) override;
    void ReleaseImageList(HIMAGELIST list) override;
    int GetDragDropName(CPoint pt, CString& name) override;
    int HitCid(CPoint pt, Cid& cid, int& x, int& y, int& iconX, int& iconY) override;
    void MouseSrcParams(CPoint pt, CString& params) override;
    void MouseTrgParams(CPoint pt, CString& params) override;
    int PutClear(const char* where) override;
    int PutText(CString text, const char* where) override;
    int PutObject(Cid cid, const char* where) override;
    void UpdateCids() override;

    void GetGridSize(int& columns, int& rows);
    void SetGridSize(int columns, int rows);
    void GetCurrentCell(int& column, int& row);
    void SetCurrentCell(int column, int row);
    void GetCellSpan(int& columns, int& rows);
    void SetCellSpan(int columns, int rows);
    void GetShowLines(int& lines);
    void SetShowLines(int lines);
    void GetSmallIcons(int& on);
    void SetSmallIcons(int on);
    void GetShowNames(int& on);
    void SetShowNames(int on);
    void GetHttpImagesEnabled(int& on);
    void SetHttpImagesEnabled(int on);
    void GetList(int& on);
    void SetList(int on);
    void GetLinkCol(unsigned long& colour, int& isDefault);
    void SetLinkCol(unsigned long colour, int isDefault);
    void GetVisitedCol(unsigned long& colour, int& isDefault);
    void SetVisitedCol(unsigned long colour, int isDefault);
    void GetLineCol(unsigned long& colour, int& isDefault);
    void SetLineCol(unsigned long colour, int isDefault);
    void GetStyle(CString& style);
    void SetStyle(CString style);

    void UpdatePrinter();
    // Coalesced fit: one AutoSizeEvent 0.1 s after the first request.
    void RequestResize();
    void AutoSizeEvent();
    int IsResizePending() const { return m_resizePending; }
    // Fits made so far (AutoSizeEvent and size messages).
    int GetFitCount() const { return m_fitCount; }
    const CString& GetStyleSheet() const { return m_styleSheet; }

    // The window id for a new grid, info or tab control under parent.
    static UINT NextSiblingId(CWnd* parent);

protected:
    IGridElem* GridElem() { return static_cast<IGridElem*>(m_windowElem); }
    // The print cell for a put (list mode: grows the grid when grow is set);
    // 0 when there is none.
    int ChoosePrintCell(int grow);
    void ApplyWhere(const char* where);
    // List index of a cell (1-based) at the present column count.
    int ListIndex(int row, int col) { return row * GetColumnCount() + col + 1; }
    void Fit();
    static void ResizeTimer(void* data);
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    CString m_styleSheet;
    GlobalTimer m_resizeTimer;
    int m_resizePending;
    int m_fitCount;
};
