#pragma once
// CColorCtrl<BASE>: a control of the class library (an edit, a static, a list
// box ...) that paints itself with a text and a background colour of its own
// and can blink either colour. The parent's WM_CTLCOLOR* message is reflected
// to the control (OnChildNotify), which answers it with its colours.
//
// Colours are Windows colour values; KIT_COLOR_DEFAULT (0xFF000000) means the
// system's colour for the control. Blinking switches between two colours at a
// rate in milliseconds on a window timer with the id KIT_COLOR_BLINK_TIMER.
#include "classlib.h"

#define KIT_COLOR_DEFAULT 0xFF000000u
#define KIT_COLOR_BLINK_TIMER 0xE7F0u

template <class BASE>
class CColorCtrl : public BASE {
public:
    CColorCtrl()
        : m_text(KIT_COLOR_DEFAULT), m_back(KIT_COLOR_DEFAULT), m_textBlink(KIT_COLOR_DEFAULT),
          m_backBlink(KIT_COLOR_DEFAULT), m_blinkText(FALSE), m_blinkBack(FALSE), m_blinkOn(FALSE), m_rate(0),
          m_brush(nullptr), m_brushColor(KIT_COLOR_DEFAULT)
    {
    }
    ~CColorCtrl() override
    {
        if (m_brush) ::DeleteObject(m_brush);
    }

    COLORREF GetTextColor() const { return m_text; }
    COLORREF GetBkColor() const { return m_back; }
    void SetTextColor(COLORREF c)
    {
        m_text = c;
        Repaint();
    }
    void SetBkColor(COLORREF c)
    {
        m_back = c;
        Repaint();
    }

    // The second colour of each blink.
    void SetTextBlinkColor(COLORREF c) { m_textBlink = c; }
    void SetBkBlinkColor(COLORREF c) { m_backBlink = c; }
    // Starts or stops blinking; a rate of 0 stops.
    void StartTextBlink(BOOL on, UINT rate)
    {
        m_blinkText = on && rate;
        Schedule(rate);
    }
    void StartBkBlink(BOOL on, UINT rate)
    {
        m_blinkBack = on && rate;
        Schedule(rate);
    }
    BOOL IsBlinking() const { return m_blinkText || m_blinkBack; }

    // The colours in force now (the blink colour during the blink's second half).
    COLORREF CurrentTextColor() const { return m_blinkText && m_blinkOn ? m_textBlink : m_text; }
    COLORREF CurrentBkColor() const { return m_blinkBack && m_blinkOn ? m_backBlink : m_back; }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        switch (message) {
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            COLORREF text = CurrentTextColor(), back = CurrentBkColor();
            if (text == KIT_COLOR_DEFAULT && back == KIT_COLOR_DEFAULT) break;
            if (text != KIT_COLOR_DEFAULT) ::SetTextColor(dc, text);
            if (back == KIT_COLOR_DEFAULT) back = ::GetSysColor(message == WM_CTLCOLORSTATIC ? COLOR_BTNFACE : COLOR_WINDOW);
            ::SetBkColor(dc, back);
            if (result) *result = reinterpret_cast<LRESULT>(Brush(back));
            return TRUE;
        }
        default:
            break;
        }
        return BASE::OnChildNotify(message, wParam, lParam, result);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == KIT_COLOR_BLINK_TIMER) {
            m_blinkOn = !m_blinkOn;
            Repaint();
            return 0;
        }
        if (message == WM_DESTROY) ::KillTimer(this->m_hWnd, KIT_COLOR_BLINK_TIMER);
        return BASE::WindowProc(message, wParam, lParam);
    }

private:
    COLORREF m_text, m_back, m_textBlink, m_backBlink;
    BOOL m_blinkText, m_blinkBack, m_blinkOn;
    UINT m_rate;
    HBRUSH m_brush;
    COLORREF m_brushColor;

    void Repaint()
    {
        // A hidden control is drawn whole when it shows.
        if (this->m_hWnd && (::GetWindowLongPtrA(this->m_hWnd, GWL_STYLE) & WS_VISIBLE))
            ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
    }
    void Schedule(UINT rate)
    {
        if (!this->m_hWnd) return;
        if (IsBlinking()) {
            if (rate != m_rate || !m_rate) ::SetTimer(this->m_hWnd, KIT_COLOR_BLINK_TIMER, rate ? rate : 500, nullptr);
            m_rate = rate ? rate : 500;
        } else {
            ::KillTimer(this->m_hWnd, KIT_COLOR_BLINK_TIMER);
            m_rate = 0;
            m_blinkOn = FALSE;
        }
        Repaint();
    }
    HBRUSH Brush(COLORREF c)
    {
        if (!m_brush || m_brushColor != c) {
            if (m_brush) ::DeleteObject(m_brush);
            m_brush = ::CreateSolidBrush(c);
            m_brushColor = c;
        }
        return m_brush;
    }
};
