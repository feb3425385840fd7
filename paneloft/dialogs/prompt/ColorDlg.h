#pragma once
// The colour prompt (template 17006): the colour picker kit inside the
// prompt's frame; colours go in and out as the core's colour text.
#include "dialogs/prompt/PromptDlg.h"

class XColorDialog;

class PANELOFT_API CVColorDlg : public CVPromptDlg {
public:
    enum { IDD = 17006 };
    explicit CVColorDlg(CWnd* parent = nullptr);
    ~CVColorDlg() override;
    // Black, unless the core reads the text as a colour.
    void SetText(const char* text) override;
    // Null for None; else the colour's text, owned by this dialog and valid
    // until it is destroyed.
    const char* GetText() override;
    COLORREF GetColor() const { return m_color; }
    XColorDialog* GetPicker() const { return m_picker; }
    BOOL OnInitDialog() override;

protected:
    int AcceptAnswer() override;
    void GetMovingControls(std::vector<int>& ids) const override;
    int GetCentreKind() const override { return CENTRE_WINDOW_SIZE; }
    void OnLayoutBody(int delta) override;
    LRESULT OnPickerChosen(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    XColorDialog* m_picker;
    COLORREF m_color;
    CString m_colorText;
};
