#pragma once
// CVTQGridCtrl: the grid view. A grid of the grid kit that is also the core's
// styled-text sink: everything the markup printer prints goes into one cell,
// the print cell. Text is appended to the cell's text and every style
// instruction changes the whole cell (one font, one text colour, one
// background, at most one link, icon, object and picture per cell).
//
// CVTQGridCell is its cell type: a kit cell that also holds a bitmap, an
// object id, a link and the pixels of a fetched picture.
//
// Cells are found again by serial number, never by pointer: links and
// picture requests name the cell they belong to by its serial, so a cell that
// is removed, reprinted or moved by a list re-flow can never be reached
// through a stale reference.
#include <cstdio>
#include <map>

#include "classlib.h"
#include "grid/GridCtrl.h"
#include "mirelith/callback_cleanup.h"
#include "mirelith/orvanelib.h"
#include "mirelith/textprinter.h"
#include "mirelith/types.h"
#include "paneloft/api.h"

// Link, status and image-loaded call-backs (results are not used).
typedef int (*GridTextCallback)(CWnd* grid, const char* text);
typedef int (*GridImageCallback)(CWnd* grid, void* data);

// One link. The owning cell is named by its serial (0: none).
struct PANELOFT_API GridMessageLink {
    unsigned long cell = 0;
    int visited = 0;
    CString href;
    CString title;
    COLORREF color = 0;
};

// The pixels a cell's picture is rebuilt from (malloc'd, freed with free).
struct PANELOFT_API GridImagePix {
    ColRGBA* pixels = nullptr;
    int width = 0;
    int height = 0;
    GridImagePix() = default;
    ~GridImagePix();
    GridImagePix(const GridImagePix&) = delete;
    GridImagePix& operator=(const GridImagePix&) = delete;
    // Reads the open file, scaled to the wanted size (0: the read one). 1 when read.
    int Read(FILE* file, const char* name, int hint1, int hint2, int wantWidth, int wantHeight);
};

// A picture on its way through the core: the cell by place and by serial.
struct PANELOFT_API GridImageId {
    int row = -1;
    int col = -1;
    unsigned long cell = 0;
    CString fileName;
    int hint1 = 0;
    int hint2 = 0;
    int width = 0;
    int height = 0;
};

// The pending style of one cell.
struct PANELOFT_API GridStyleInfo {
    LOGFONT font;
    COLORREF color;
    COLORREF bgColor;
    int margin;
    int alignment;  // 0 left, 1 centre, 2 right
};

class PANELOFT_API CVTQGridCell : public CGridCell {
    DECLARE_DYNCREATE(CVTQGridCell)
public:
    CVTQGridCell();
    ~CVTQGridCell() override;

    void Reset() override;
    BOOL DrawCell(CDC* dc, int row, int col, CRect rect, BOOL erase = TRUE) override;
    CRect GetPartRect(int row, int col, CRect rect, int part) override;
    CSize MeasureCell(CDC* dc, UINT format) override;

    Cid GetCid() const { return m_cid; }
    void SetCid(Cid cid) { m_cid = cid; }
    // The cell owns the bitmap from now on; the one it had is deleted.
    void SetImage(HBITMAP bitmap);
    HBITMAP GetBitmap() const { return m_bitmap; }
    CSize GetBitmapSize() const { return CSize(m_bitmapWidth, m_bitmapHeight); }
    GridMessageLink* GetLink() const { return m_link; }
    void SetLink(const GridMessageLink* link);
    GridImagePix* GetImagePixels() const { return m_pixels; }
    // Null removes the holder; otherwise the cell gets an empty holder.
    void SetImagePixels(const GridImagePix* pixels);
    // The cell's identity for links and picture requests; a reprint gives a
    // new one.
    unsigned long GetSerial() const { return m_serial; }
    void Renew();

    using CGridCell::SetImage;

protected:
    // Left x of the bitmap in rect by the format's alignment.
    CPoint BitmapOrigin(const CRect& rect) const;

    HBITMAP m_bitmap;
    Cid m_cid;
    int m_bitmapWidth, m_bitmapHeight;
    GridMessageLink* m_link;
    GridImagePix* m_pixels;
    unsigned long m_serial;
};

// Work table of one sizing pass: level 0 holds n entries, level k the n - k
// needs of spans of k + 1 columns (or rows).
class PANELOFT_API GridWidthArray {
public:
    void Reset(int n);
    int Count() const { return m_count; }
    int Levels() const { return static_cast<int>(m_levels.size()) - 1; }
    int& At(int level, int j);
    std::vector<int>& Level(int level);

private:
    int m_count = 0;
    std::vector<std::vector<int>> m_levels;
};

class PANELOFT_API CVTQGridCtrl : public CGridCtrl, public TQTextPrinter, public ClassyCallbackCleanup {
public:
    CVTQGridCtrl();
    ~CVTQGridCtrl() override;

    virtual void PutDefault();
    // Once only: 0 when the grid was already initialised.
    virtual int Create(const RECT& rect, CWnd* parent, UINT id, DWORD style);

    void SetLinkCallback(GridTextCallback fn) { m_linkCallback = fn; }
    GridTextCallback GetLinkCallback() { return m_linkCallback; }
    void SetStatusCallback(GridTextCallback fn) { m_statusCallback = fn; }
    GridTextCallback GetStatusCallback() { return m_statusCallback; }
    void SetImageLoadedCallback(GridImageCallback fn) { m_imageLoadedCallback = fn; }
    GridImageCallback GetImageLoadedCallback() { return m_imageLoadedCallback; }
    void SetHttpImagesEnabled(int on) { m_httpImages = on; }
    int GetHttpImagesEnabled() { return m_httpImages; }

    // Nested redraw switch: drawing resumes when every SetRedraw(0) had its
    // SetRedraw(1); then the whole window repaints.
    void SetRedraw(int redraw);
    int GetRedrawDepth() const { return m_redrawDepth; }
    void Clear();
    void SetPrintCell(int row, int col);
    CCellID GetPrintCell() { return m_printCell; }
    // Fits columns and rows (apply 1 or no rectangle) or measures into rect.
    void AutoSizeToFit(RECT* rect, int apply);
    void PutImage(FILE* file, GridImageId* request);

    // The cell with this serial, or null.
    CVTQGridCell* FindCell(unsigned long serial, CCellID* where = nullptr);
    CVTQGridCell* GetGridCell(int row, int col) const;

    // Printer side.
    void PrintText(const char* markup) override { TQTextPrinter::PrintText(markup); }
    void DefaultStyleSheetChanged(char*) override {}
    void Puts(const char* text) override { PutText(text); }
    void PutUnicode(int) override {}
    void PutUrlImage(const char* url, int height, int width, const char* text, VertAlignmentEnum valign,
                     const char* readerName, int readerParam1, int readerParam2) override;
    void Beep() override {}
    void HLine() override {}
    void SetBold(unsigned char on) override;
    void SetItalic(unsigned char on) override;
    void SetStrike(unsigned char on) override;
    void SetUnderline(unsigned char on) override;
    void SetBlink(unsigned char) override {}
    void SetLinkStart(const char* href, const char* title, int r, int g, int b, int a, int linkR, int linkG,
                      int linkB, int linkA) override;
    void SetLinkEnd() override {}
    void SetFont(const char* spec) override { PutFont(spec); }
    void ResetFont(const char* spec) override { PutFont(spec); }
    void SetColor(int r, int g, int b, int) override;
    void ResetColor(int r, int g, int b, int) override;
    void SetBgColor(int r, int g, int b, int) override;
    void ResetBgColor(int r, int g, int b, int) override;
    void SetSize(int points) override { PutFontPoint(points); }
    void ResetSize(int points) override { PutFontPoint(points); }
    void SetCanvasColor(int r, int g, int b, int) override;
    void SetAlignment(AlignmentEnum a) override { PutAlignment(static_cast<int>(a)); }
    void SetMargins(int a, int b, int c, int d, int e) override { PutMargins(a, b, c, d, e); }

    // Text.
    void PutText(const char* text);
    void PutSimpleText(const char* text, int position);
    // Defaults.
    void PutDefaultFont(const char* spec);
    void PutDefaultFont(const char* face, int points);
    const char* GetDefaultFont();
    const char* GetDefaultFontName();
    int GetDefaultFontPoint() { return m_defaultPoints; }
    void PutDefaultColor(COLORREF c);
    COLORREF GetDefaultColor();
    void PutDefaultBgColor(COLORREF c);
    COLORREF GetDefaultBgColor();
    void SetDefaultFont();
    void SetDefaultColor();
    // Pending style.
    void PutColor(int use, COLORREF c);
    void PutBgColor(int use, COLORREF c);
    void PutAlignment(int a);
    void PutMargins(int a, int b, int c, int d, int e);
    void PutFontPoint(int points);
    void PutFont(const char* list);
    int GetFont(const char* spec, CString& face, int& points);
    int FindFont(const char* face);
    GridStyleInfo GetNextStyle();
    void SetNextStyle(GridStyleInfo& style);
    // Links, objects, bitmaps.
    void PutLink(const char* href, const char* title, COLORREF color);
    GridMessageLink* GetLink(CCellID id);
    GridMessageLink* GetLink(CPoint pt);
    int IsVisitedLink(GridMessageLink* link);
    void VisitLink(GridMessageLink* link, int spread);
    const GridMessageLink& GetLastLink() const { return m_lastLink; }
    void PutCidImage(Cid cid, int image);
    int PutSimpleImage(HBITMAP bitmap);
    int PutImage(CCellID id, HBITMAP bitmap);
    HBITMAP LoadImageA(CCellID id, GridImagePix* pixels);
    static void PutImageCallback(ClassyCallback* callback);
    int GetPendingImageCount() const { return static_cast<int>(m_requests.size()); }
    // Auto-size and list mode.
    void SetAdjustableGridMode(int on) { m_listMode = on; }
    int GetAdjustableGridMode() const { return m_listMode; }
    void ChangeListColumns(int width);
    void SwapCells(int row1, int col1, int row2, int col2);
    void GetCellWidths(CDC* dc, int rows, GridWidthArray& t);
    int GetCellWrappedHeight(CDC* dc, GV_ITEM& item, int row, int col);
    void ExpandForMergedCellWidths(GridWidthArray& t);
    void ContractMergedCellWidths(GridWidthArray& t);
    static void AdjustCellWidths(int first, int last, int total, GridWidthArray& t, int grow);
    static void FitCells(GridWidthArray& t, int total);

protected:
    void InitControl();
    void PreSubclassWindow() override;
    // Rebuilds the cell's bitmap from its pixel holder on its background.
    void RebuildBitmap(int row, int col);
    int LogPixelsY();
    int IsEmptyItem(int row, int col);
    int PrintCellValid() { return IsValid(m_printCell); }
    static void SizingHookFn(CGridCtrl* grid, RECT* rect, int apply);

    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnSetFocus(CWnd* old);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

    struct CellKey {
        int row, col;
        bool operator<(const CellKey& o) const { return row != o.row ? row < o.row : col < o.col; }
    };

    CCellID m_printCell;
    GridTextCallback m_linkCallback;
    GridTextCallback m_statusCallback;
    GridImageCallback m_imageLoadedCallback;
    int m_httpImages;
    int m_listMode;
    CStringArray m_missingFaces;
    std::map<CellKey, GridStyleInfo> m_pending;
    int m_mouseTracking;
    int m_redrawDepth;
    GridMessageLink m_lastLink;
    COLORREF m_defaultColor;
    COLORREF m_defaultBg;
    CString m_defaultFace;
    int m_defaultPoints;
    int m_initialised;
    int m_heldNewline;
    std::vector<GridImageId*> m_requests;
};
