#pragma once
// The "Select Font" dialog for the font descriptions of skins: an ordered
// list of families (first choice first), a point size (0 = default) and
// style words, with a live preview, the generic families, completion of
// typed names from the installed fonts and a list of recently used
// font descriptions. CMultiFontButton is a push button whose caption sums up a
// font description and which opens the dialog.
#include "classlib.h"
#include "paneloft/api.h"

// Supplies recently used font descriptions ("12pt Bold Arial,Verdana").
class PANELOFT_API CMultiFontFiller {
public:
    CMultiFontFiller() {}
    CMultiFontFiller(const CMultiFontFiller&) {}
    CMultiFontFiller& operator=(const CMultiFontFiller&) { return *this; }
    virtual void FillRecentFonts(CStringArray& fonts) = 0;
    virtual ~CMultiFontFiller() {}
};

class PANELOFT_API CMultiFontDlg : public CDialog {
public:
    enum { IDD = 171 };
    enum {
        IDC_POINTSIZE = 1143, IDC_FAMILIES = 1144, IDC_ADD = 1135, IDC_REMOVE = 1136, IDC_UP = 1138, IDC_DOWN = 1137,
        IDC_BOLD = 1047, IDC_ITALIC = 1048, IDC_UNDERLINE = 1049, IDC_STRIKE = 1050, IDC_NEWFONT = 1146,
        IDC_PREVIEW = 1149, IDC_RECENT = 1038
    };

    explicit CMultiFontDlg(CWnd* parent = nullptr);
    ~CMultiFontDlg() override;

    // Runs with the window library's resources; afterwards the resource
    // handle is the program's instance.
    int DoModal() override;
    // Replaces the recent font descriptions (refilling the open dialog's list).
    void SetRecentFonts(CStringArray& fonts);
    // The one-line summary of a font description; style is normalised in place.
    static void Format(CString& families, int pointSize, CString& style, CString& out);

    // Set before DoModal; the results after OK.
    CString m_families; // families joined by ","
    int m_pointSize;
    CString m_style;    // style words ("Bold Italic")

protected:
    int m_bold, m_italic, m_underline, m_strike;
    int m_size;
    CString m_newFont;
    CComboBox m_newFontCombo;
    CListBox m_familyList;
    CStatic m_preview;
    CComboBox m_recentCombo;
    int m_complete;       // a printable character was typed into the new-font field
    LOGFONTA m_base;      // the stock variable-width font
    CFont m_previewFont;
    CStringArray m_recent;

    void FillFontList(const char* families);
    // Reads the controls into the members; a size that is not a number reads as 0.
    void ReadControls();
    void MakePreview(const char* face);
    int StyleBits() const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnAddFont();
    void OnRemoveFont();
    void OnMoveUp();
    void OnMoveDown();
    void MoveSelection(bool up);
    void OnNewFontChange();
    void OnNewFontSelChange();
    void OnRecentFontsSelChange();
    DECLARE_MESSAGE_MAP()
};

class PANELOFT_API CMultiFontButton : public CButton {
public:
    CMultiFontButton();
    ~CMultiFontButton() override;

    // Stores the font description; with a window the caption becomes its
    // summary (and the stored style its normal form).
    void SetFont(CString families, int pointSize, CString style);
    void GetFont(CString& families, int& pointSize, CString& style) const;
    // Not owned.
    void SetFiller(CMultiFontFiller* filler) { m_filler = filler; }

protected:
    CMultiFontFiller* m_filler;
    CString m_families;
    CString m_style;
    int m_pointSize;

    void PreSubclassWindow() override;
    BOOL OnClicked();
    DECLARE_MESSAGE_MAP()
};
