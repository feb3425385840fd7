#pragma once
// Push buttons that pick a colour or a font. Attach them to a button of a
// dialog template (subclassing runs PreSubclassWindow). A click opens the
// system dialog; after OK the parent also receives the click notification,
// after Cancel it does not.
#include "classlib.h"
#include "paneloft/api.h"

// Supplies custom colours to a colour button before its dialog opens.
class PANELOFT_API CColorFiller {
public:
    // Receives an empty array and adds the custom colours; the first 16 are used.
    virtual void FillColors(CArray<COLORREF, COLORREF>& colors) = 0;
    virtual ~CColorFiller() {}
};

class PANELOFT_API CColorButton : public CButton {
public:
    CColorButton();
    ~CColorButton() override;

    // Stores the colour and draws it into the face (shown at the next paint).
    void SetColor(COLORREF color);
    void GetColor(COLORREF& color) const { color = m_color; }
    // Not owned.
    void SetFiller(CColorFiller* filler) { m_filler = filler; }

    // The 16 custom colours every colour button of the process shares with
    // the colour dialog, all 0 at load.
    static COLORREF* GetCustomColors();

protected:
    CBitmap m_face;
    COLORREF m_color; // the system's button-face colour at construction
    CColorFiller* m_filler;

    void PreSubclassWindow() override;
    void DrawFace();
    BOOL OnClicked();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

class PANELOFT_API CFontButton : public CButton {
public:
    CFontButton();
    ~CFontButton() override;

    // An empty face changes nothing; otherwise stores both and sets the caption "FACE SIZE".
    void SetFont(CString face, int pointSize);
    void GetFont(CString& face, int& pointSize) const
    {
        face = m_face;
        pointSize = m_pointSize;
    }

protected:
    CString m_face;
    int m_pointSize; // 10 at construction

    void PreSubclassWindow() override;
    void UpdateCaption();
    BOOL OnClicked();
    DECLARE_MESSAGE_MAP()
};
