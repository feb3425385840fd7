#pragma once
// CControlToolTip: the pop-up tip of a label, a top-most tool window of the
// class "ControlToolTip". A 100 ms timer shows it while the cursor is over
// the label and the keyboard focus is inside the label's window (in click
// mode only while the watched mouse button is held) and hides it otherwise.
#include <string>

#include "classlib.h"
#include "paneloft/api.h"

class CNewLabel;

class PANELOFT_API CControlToolTip : public CWnd {
public:
    CControlToolTip();
    ~CControlToolTip() override;

    int Create(CNewLabel* owner);
    int Destroy();
    void SetText(const char* text);
    std::string GetText() const { return m_text; }
    // 0 over the label, 1 below it, 2 above it; other values are ignored.
    void SetPosition(int mode);
    int GetPosition() const { return m_position; }
    void SetClickMode(int on) { m_clickMode = on; }
    int GetClickMode() const { return m_clickMode; }
    void SetLeftButton(int left) { m_leftButton = left; }
    int GetLeftButton() const { return m_leftButton; }
    const RECT& GetRect() const { return m_rect; }
    CNewLabel* GetOwner() const { return m_owner; }

    // The width and height of a text of lines separated by "\n".
    static SIZE MeasureText(HDC dc, const char* text);

protected:
    void Reposition();
    void OnTimer(UINT_PTR id);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

    CNewLabel* m_owner = nullptr;
    std::string m_text;
    RECT m_rect = {0, 0, 0, 0};
    int m_position = 0;
    COLORREF m_textColour;
    COLORREF m_backColour;
    int m_customColours = 0;
    int m_clickMode = 1;
    int m_leftButton = 1;
};
