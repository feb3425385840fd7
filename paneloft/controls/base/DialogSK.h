#pragma once
// The skinned dialog under skin main windows and panes: a resizable dialog
// with a background painted from a bitmap in one of seven layouts over a
// background colour, window-wide transparency and alpha through layered
// windows, and easy move (dragging the window by any point of its background).
#include "classlib.h"
#include "paneloft/api.h"
#include "resizable/ResizableDialog.h"

class PANELOFT_API CDialogSK : public CResizableDialog {
public:
    enum LayOutStyle {
        LO_DEFAULT = 0,    // natural size at the top left
        LO_TILE = 1,       // tiled both ways
        LO_TILE_HORZ = 2,  // one row of tiles
        LO_TILE_VERT = 3,  // one column of tiles
        LO_CENTER = 4,     // centred at natural size (cropped centrally when larger)
        LO_STRETCH = 5,    // stretched to the area (keep aspect: fitted and centred)
        LO_RESIZE = 6,     // as LO_DEFAULT; setting it sizes the window to the bitmap
    };

    explicit CDialogSK(CWnd* parent = nullptr);
    explicit CDialogSK(UINT templateId, CWnd* parent = nullptr);
    explicit CDialogSK(LPCSTR templateName, CWnd* parent = nullptr);
    ~CDialogSK() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The scroll offset of the dialog's content; the background scrolls with it.
    virtual void GetScrollPosition(CPoint& pt);

    // Bitmap resource from the module that holds it; a bitmap file; a bitmap
    // that the dialog takes over (null clears). 1 when set, 0 when the size
    // of the bitmap cannot be read (the bitmap is then deleted).
    DWORD SetBitmap(UINT resourceId);
    DWORD SetBitmap(LPCSTR fileName);
    DWORD SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const { return m_bitmap; }
    CSize GetBitmapSize() const { return CSize(m_bitmapWidth, m_bitmapHeight); }

    // Sizes the window to the bitmap without moving it.
    void SizeToContent();
    // Stores the style; LO_RESIZE with a bitmap sizes the window to it. No repaint.
    void SetStyle(LayOutStyle style);
    LayOutStyle GetLayoutStyle() const { return static_cast<LayOutStyle>(m_style); }
    CPoint GetTileOrigin() const { return m_tileOrigin; }
    void SetTileOrigin(CPoint origin) { m_tileOrigin = origin; }
    void KeepAspect(int keep) { m_keepAspect = keep; }
    COLORREF GetBackgroundColor() const { return m_backColor; }
    void SetBackgroundColor(COLORREF colour);
    void EnableEasyMove(int enable) { m_easyMove = enable; }

    // Layered-window transparency: a colour key (useKey) and an alpha. 0
    // without layered windows.
    int SetTransparent(COLORREF key, int useKey, BYTE alpha);

    // Paints the background into dc as the erase step does.
    void PaintBackground(CDC* dc);

protected:
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

    int m_easyMove;
    HBITMAP m_bitmap;
    int m_bitmapWidth, m_bitmapHeight;
    int m_style;
    int m_keepAspect;
    COLORREF m_backColor;
    CPoint m_tileOrigin;

private:
    void Init();
};

// The first tile's offset for tiling from an origin: the origin reduced into
// [0, size), so tiles start at -result and cover everything after it without
// stepping through tiles that lie off the area. A size below 1 gives 0.
PANELOFT_API int DialogTileOffset(long long origin, int size);
