#pragma once
// CImageButton: an owner-drawn push button with two icons or two bitmaps (an
// active one for the pressed or hovered state and a rest one), drawn flat
// with a hover border or with a bevel in the shades of its own colours; a
// check mode (check box or radio look), a pop-up menu of the owner-drawn
// menu kit or a web address on a click, hover and click sounds, a tooltip,
// a cursor and a transparent look over its parent.
#include "classlib.h"
#include "ownermenu/OwnerMenu.h"
#include "paneloft/api.h"

// Results of the setters.
enum {
    IMGBTN_OK = 0,
    IMGBTN_INVALIDRESOURCE = 1,
    IMGBTN_FAILEDMASK = 2,
    IMGBTN_INVALIDINDEX = 3,
    IMGBTN_INVALIDALIGN = 4,
    IMGBTN_BADPARAM = 5,
    IMGBTN_INVALIDPRESSEDSTYLE = 6,
};

// Colour indices.
enum {
    IMGBTN_COLOR_BK_IN = 0, IMGBTN_COLOR_FG_IN, IMGBTN_COLOR_BK_OUT, IMGBTN_COLOR_FG_OUT,
    IMGBTN_COLOR_BK_FOCUS, IMGBTN_COLOR_FG_FOCUS, IMGBTN_MAX_COLORS,
};

// Image placement.
enum {
    IMGBTN_ALIGN_HORIZ = 0, IMGBTN_ALIGN_VERT, IMGBTN_ALIGN_HORIZ_RIGHT, IMGBTN_ALIGN_TOPLEFT, IMGBTN_ALIGN_CENTER,
};

// A rest image made from the active one.
#define IMGBTN_AUTO_GRAY ((INT_PTR)-2)
#define IMGBTN_AUTO_DARKER ((INT_PTR)-3)

// The derived images and colours of the button's drawing.
namespace btnimg {
// A monochrome mask, 1 where the source equals the key; the source's key
// pixels become black. Null when the mask cannot be made.
PANELOFT_API HBITMAP CreateBitmapMask(HBITMAP source, int w, int h, COLORREF key);
PANELOFT_API HBITMAP CreateGrayscaleBitmap(HBITMAP source, int w, int h, COLORREF key);
PANELOFT_API HBITMAP CreateDarkerBitmap(HBITMAP source, int w, int h, COLORREF key);
PANELOFT_API HICON CreateGrayscaleIcon(HICON icon);
PANELOFT_API HICON CreateDarkerIcon(HICON icon);
// Each channel c -> c - factor x c for 0 < factor <= 1; else unchanged.
PANELOFT_API COLORREF DarkenColor(COLORREF colour, double factor);
PANELOFT_API COLORREF GrayColor(COLORREF colour);
// Every channel moved by the same amount, at most the offset, staying in 0..255.
PANELOFT_API COLORREF OffsetColour(COLORREF colour, short offset);
// A copy of a bitmap (the same size and format).
PANELOFT_API HBITMAP CopyBitmap(HBITMAP source);
} // namespace btnimg

class PANELOFT_API CImageButton : public CButton {
public:
    CImageButton();
    ~CImageButton() override;

    struct IconRecord {
        HICON icon = nullptr;
        DWORD width = 0, height = 0;
    };
    struct BitmapRecord {
        HBITMAP bitmap = nullptr;
        DWORD width = 0, height = 0;
        HBITMAP mask = nullptr;
        COLORREF transparent = 0;
    };

    // Images. The rest image may be null, an image, IMGBTN_AUTO_DARKER or IMGBTN_AUTO_GRAY.
    unsigned long SetIcon(HICON active, HICON rest);
    unsigned long SetIcon(int activeId, int cxActive, int cyActive, int restId, int cxRest, int cyRest);
    unsigned long SetIcon(int activeId, int restId) { return SetIcon(activeId, 0, 0, restId, 0, 0); }
    unsigned long SetBitmaps(HBITMAP active, COLORREF activeTransparent, HBITMAP rest, COLORREF restTransparent);
    unsigned long SetBitmaps(int activeId, COLORREF activeTransparent, int restId, COLORREF restTransparent);
    void SizeToContent();

    // Look.
    unsigned long SetFlat(int on, int repaint = 1);
    unsigned long DrawBorder(int on, int repaint = 1);
    unsigned long DrawFlatFocus(int on, int repaint = 1);
    unsigned long DrawTransparent(int repaint = 0);
    unsigned long SetBk(CDC* dc);
    unsigned long SetAlign(unsigned char align, int repaint = 1);
    unsigned long SetPressedStyle(unsigned char style, int repaint = 1);
    unsigned long SetDefaultColors(int repaint = 1);
    unsigned long SetColor(unsigned char index, COLORREF colour, int repaint = 1);
    unsigned long GetColor(unsigned char index, COLORREF* colour);
    unsigned long OffsetColor(unsigned char index, short offset, int repaint = 1);
    unsigned long StretchBitmap(int on, int repaint = 1);
    unsigned long TileBitmap(int on, int repaint = 1);
    unsigned long SetCheckMode(int mode, int repaint = 1);
    unsigned long SetCheck(int on, int repaint = 1);
    int GetCheck() const { return m_checked; }
    unsigned long SetBtnCursor(int id, int repaint = 1);
    unsigned long SetAlwaysTrack(int on) { m_alwaysTrack = on; return IMGBTN_OK; }
    int GetDefault() const { return m_isDefault; }
    static short GetVersionI() { return 39; }
    static const char* GetVersionC() { return "3.9"; }

    // Click actions. Only a web address (http or https) is opened.
    unsigned long SetURL(const char* url);
    unsigned long SetMenu(unsigned menuId, HWND commandWindow, int drawMode = COwnerMenu::DrawFlat,
                          unsigned toolbarId = 0, CSize iconSize = CSize(16, 16),
                          COLORREF toolbarBackground = RGB(192, 192, 192), int repaint = 1);
    unsigned long SetMenuCallback(HWND window, unsigned message, LPARAM lParam = 0);
    unsigned long SetSound(const char* sound, HINSTANCE module = nullptr, int onClick = 0, int async = 1);

    // Tooltip.
    void SetTooltipText(const char* text, int activate = 1);
    void SetTooltipText(int stringId, int activate = 1);
    void ActivateTooltip(int on = 1);
    unsigned long EnableBalloonTooltip();

    // State for tests and owners.
    int IsHovering() const { return m_hover; }
    int IsFlat() const { return m_flat; }
    int GetCheckMode() const { return m_checkMode; }
    int IsBorderlessCheck() const { return m_borderlessCheck; }
    unsigned char GetAlign() const { return m_align; }
    const BitmapRecord& Bitmap(int i) const { return m_bitmaps[i]; }
    const IconRecord& Icon(int i) const { return m_icons[i]; }
    const char* GetURL() const { return m_url; }
    COwnerMenu& Menu() { return m_menu; }
    CToolTipCtrl& ToolTip() { return m_tooltip; }
    // Hands out the active bitmap record; the button no longer owns it.
    BitmapRecord TakeActiveBitmap();

    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual unsigned long OnDrawBackground(CDC* dc, CRect* rect);
    virtual unsigned long OnDrawBorder(CDC* dc, CRect* rect);
    virtual void DrawTheIcon(CDC* dc, int hasTitle, RECT* item, CRect* caption, int pressed, int disabled);
    virtual void DrawTheBitmap(CDC* dc, int hasTitle, RECT* item, CRect* caption, int pressed, int disabled);
    virtual void DrawTheText(CDC* dc, const char* text, RECT* item, CRect* caption, int pressed, int disabled);

    void PaintBk(CDC* dc);
    void PrepareImageRect(int hasTitle, RECT* item, CRect* caption, int pressed, DWORD width, DWORD height,
                          CRect* image);
    void FreeResources(int checkForNull = 1);
    void CancelHover();
    void Repaint();
    void InitToolTip();
    void OnClicked();
    BOOL OnClickedReflect();
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    DECLARE_MESSAGE_MAP()
    COLORREF ChosenBackground() const;
    COLORREF ChosenText() const;
    void DiscardBackground();

    int m_disabledBitmap = 1;
    int m_marginX = 3, m_marginY = 3;
    POINT m_pressedOffset = {1, 1};
    int m_flat = 1;
    int m_borderlessCheck = 0;
    int m_stretch = 0, m_tile = 0;
    int m_hover = 0;
    int m_transparent = 0;
    int m_pressed = 0, m_focused = 0, m_disabled = 0;
    int m_isDefault = 0;
    int m_checkMode = 0;
    unsigned char m_align = 0;
    int m_drawBorder = 1;
    int m_drawFlatFocus = 0;
    COLORREF m_colours[IMGBTN_MAX_COLORS];
    HWND m_menuWindow = nullptr;
    int m_menuShown = 0;
    COwnerMenu m_menu;
    HCURSOR m_cursor = nullptr;
    CToolTipCtrl m_tooltip;
    HDC m_bkDC = nullptr;
    HBITMAP m_bkBitmap = nullptr;
    HGDIOBJ m_bkOld = nullptr;
    int m_alwaysTrack = 1;
    int m_checked = 0;
    int m_buttonType = 31;
    DWORD m_tooltipStyle = 0;
    char m_url[260] = {};
    IconRecord m_icons[2];
    BitmapRecord m_bitmaps[2];
    HBITMAP m_pristine[2] = {nullptr, nullptr};   // untouched copies of the bitmaps
    struct MenuCallback {
        HWND window = nullptr;
        unsigned message = 0;
        LPARAM lParam = 0;
    } m_menuCallback;
    struct Sound {
        char name[260] = {};
        const char* sound = nullptr;
        HINSTANCE module = nullptr;
        DWORD flags = 0;
    } m_hoverSound, m_clickSound;
};
