#pragma once
// CNewLabel: a static text control that paints itself through an off-screen
// buffer: its own colours and font, horizontal and vertical alignment, word
// wrap, turning by a multiple of 90 degrees, vertical text, case, a
// background picture (centred, stretched with or without its proportions,
// tiled), transparency over its parent, etched bevel lines, hover
// highlighting, flashing text or background, a link mode, a cursor and a
// pop-up tip. Setters return the label so that calls chain.
#include <string>

#include "classlib.h"
#include "controls/label/ControlToolTip.h"
#include "paneloft/api.h"

// Alignment bits of a label.
enum {
    LABEL_LEFT = 1, LABEL_CENTER = 2, LABEL_RIGHT = 4,
    LABEL_TOP = 8, LABEL_VCENTER = 16, LABEL_BOTTOM = 32,
};

namespace labelgeo {
// The rectangle a picture pw x ph is stretched into in a cw x ch client
// keeping its proportions.
PANELOFT_API RECT FitKeepingAspect(int pw, int ph, int cw, int ch);
// Source and destination of a centred picture (cropped on both sides when
// larger than the client): the source's left-top, the destination's
// left-top and the copied size.
struct CentredCopy { int sx, sy, dx, dy, w, h; };
PANELOFT_API CentredCopy CentrePicture(int pw, int ph, int cw, int ch);
// The characters of a text on lines of their own.
PANELOFT_API std::string VerticalText(const char* text);
} // namespace labelgeo

class PANELOFT_API CNewLabel : public CStatic {
public:
    CNewLabel();
    ~CNewLabel() override;

    // Colours (values, not system colour indices).
    CNewLabel& SetBkColor(COLORREF colour);
    CNewLabel& SetDefaultBkColor();
    CNewLabel& SetTextBackColor(COLORREF colour);
    CNewLabel& SetDefaultTextBackColor();
    CNewLabel& SetTextColor(COLORREF colour);
    CNewLabel& SetDefaultTextColor();
    CNewLabel& SetHighLightColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_bkColour; }
    COLORREF GetTextBackColor() const { return m_textBackColour; }
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF GetHighLightColor() const { return m_highlightColour; }
    int IsDefaultBkColor() const { return m_defaultBk; }
    int IsDefaultTextBackColor() const { return m_defaultTextBack; }
    int IsDefaultTextColor() const { return m_defaultText; }

    // Font.
    CNewLabel& SetFontBold(int on);
    CNewLabel& SetFontItalic(int on);
    CNewLabel& SetFontUnderline(int on);
    CNewLabel& SetFontStrike(int on);
    // At most 31 characters of the face are kept.
    CNewLabel& SetFontName(const char* name);
    CNewLabel& SetFontSize(int points);
    int GetFontBold() const { return m_logfont.lfWeight >= FW_BOLD; }
    int GetFontItalic() const { return m_logfont.lfItalic != 0; }
    int GetFontUnderline() const { return m_logfont.lfUnderline != 0; }
    CString GetFontName() const { return CString(m_logfont.lfFaceName); }
    int GetFontSize() const { return m_logfont.lfHeight; }
    HFONT GetLabelFont() const { return m_font; }

    // Layout and look.
    CNewLabel& SetAlignment(unsigned bits);
    unsigned GetAlignment() const { return m_alignment; }
    unsigned GetHorzAlignment() const;
    unsigned GetVertAlignment() const;
    int GetHorzAlignmentIndex() const;
    int GetVertAlignmentIndex() const;
    CNewLabel& SetAngle(unsigned degrees);
    unsigned GetAngle() const { return m_angle; }
    CNewLabel& SetWrap(int on);
    int GetWrap() const { return m_wrap; }
    CNewLabel& UseBevelLine(int on);
    int GetBevelLine() const { return m_bevel; }
    CNewLabel& SetVerticalText(int on);
    int GetVerticalText() const { return m_vertical; }
    CNewLabel& SetLowerCase(int on);
    CNewLabel& SetUpperCase(int on);
    int IsLowerCase() const { return m_lower; }
    int IsUpperCase() const { return m_upper; }
    CNewLabel& SetTransparent(int on);
    int IsTransparent() const { return m_transparent; }
    CNewLabel& SetBorder(int on);
    int GetBorder() const;
    CNewLabel& SetSunken(int on);
    int GetSunken() const;
    CNewLabel& SetDisabled(int on);
    int IsDisabled() const;
    CNewLabel& ForceNoOwnerDraw(int on);

    // Background picture (owned).
    CNewLabel& SetBackImage(HBITMAP bitmap);
    CNewLabel& SetBackImage(unsigned id);
    HBITMAP GetBackImage() const { return m_backImage; }
    CNewLabel& StretchBitmap(int on);
    CNewLabel& TileBitmap(int on);
    CNewLabel& KeepAspect(int on);
    int IsBitmapStretched() const { return m_stretch; }
    int IsBitmapTiled() const { return m_tile; }
    int KeepsAspect() const { return m_keepAspect; }

    // Text.
    CNewLabel& SetText(const char* text);
    CString GetText() const { return CString(m_labelText.c_str()); }
    void SetWindowText(const char* text);
    void GetWindowText(CString& out) const { out = m_windowText.c_str(); }
    // The text as displayed (empty during a text flash's hidden phase).
    const std::string& DisplayedText() const { return m_windowText; }

    // Behaviour. Link mode opens the label text when it is a web address.
    CNewLabel& SetLink(int on);
    int GetLink() const { return m_link; }
    CNewLabel& SetLinkCursor(HCURSOR cursor);
    CNewLabel& SetLinkCursor(unsigned id);
    CNewLabel& UseHighLighting(int on);
    CNewLabel& UseHighLightingOnlyWithToolTip(int on);
    CNewLabel& FlashText(int on, unsigned ms);
    CNewLabel& FlashBackground(int on, unsigned ms);
    int TextFlashState() const { return m_textFlashState; }
    int BackFlashState() const { return m_backFlashState; }

    // Tip.
    CNewLabel& UseToolTip(int on);
    CNewLabel& SetToolTipText(const char* text);
    CNewLabel& SetToolTipPosition(int mode);
    CNewLabel& ShowToolTipOnlyOnMouseClick(int on);
    CNewLabel& UseLeftMouseButtonForToolTip(int on);
    int IsToolTipUsed() const { return m_tipUsed; }
    int UseToolTipWithMouseClick() const { return m_tip.GetClickMode(); }
    int UseToolTipOnLeftMouseClick() const { return m_tip.GetLeftButton(); }
    CControlToolTip& ToolTip() { return m_tip; }

    static int IsWindowsNT2000() { return (::GetVersion() & 0x80000000u) == 0; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Copies at most size - 1 characters of the displayed text; a zero size
    // writes nothing. The smaller of the text's length + 1 and size.
    int GetWindowText(char* buffer, int size) const;
    void DrawAlignedText(CDC* dc, const char* text, RECT r, unsigned format);
    static int IsMultiLineString(const char* text);
    static CString MakeVerticalText(const char* text);
    void ReconstructFont();
    void TrackMouse(int hover, int leave);
    void Repaint();
    void ShowText(const std::string& text);
    void RebuildBrush();

    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint pt);
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    void OnEnable(BOOL enable);
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

    COLORREF m_bkColour, m_textBackColour, m_textColour, m_highlightColour, m_savedTextColour;
    HBRUSH m_brush = nullptr;
    int m_noOwnerDraw = 0, m_transparent = 0;
    int m_defaultBk = 1, m_defaultTextBack = 1, m_defaultText = 1;
    int m_link = 0, m_bevel = 0, m_highlighting = 0, m_vertical = 0, m_tracking = 0;
    int m_flashText = 0, m_flashBack = 0, m_textFlashState = 0, m_backFlashState = 0;
    int m_tipUsed = 0, m_highlightOnlyWithTip = 0, m_internalChange = 0;
    int m_lower = 0, m_upper = 0, m_stretch = 0, m_tile = 0, m_keepAspect = 0, m_wrap = 0;
    LOGFONTA m_logfont;
    HFONT m_font = nullptr;
    HCURSOR m_cursor = nullptr;
    HBITMAP m_backImage = nullptr;
    unsigned m_alignment = LABEL_LEFT | LABEL_TOP;
    unsigned m_angle = 0;
    std::string m_labelText;
    CControlToolTip m_tip;
    std::string m_windowText;
};
