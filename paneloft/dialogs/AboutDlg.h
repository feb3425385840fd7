#pragma once
// The About box (template 143): the platform's picture (bitmap 130), the
// product label with its version and build painted under it, OK and
// "Credits...". The credits box (template 17005) lists the libraries used,
// each a link to its site.
#include "classlib.h"
#include "hyperlink/HyperLink.h"
#include "paneloft/api.h"

class PANELOFT_API CAboutDlg : public CDialog {
public:
    CAboutDlg(const char* label, int version, int build, CWnd* parent = nullptr);
    ~CAboutDlg() override;

    int DoModal() override;
    const CString& GetText() const { return m_text; }
    // The text's rectangle as last painted (client coordinates).
    const CRect& GetTextRect() const { return m_textRect; }

protected:
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnCredits();
    DECLARE_MESSAGE_MAP()

private:
    HBRUSH m_brush;
    CString m_text;
    CRect m_textRect;
};

class PANELOFT_API CCreditsBox : public CDialog {
public:
    explicit CCreditsBox(CWnd* parent = nullptr);
    ~CCreditsBox() override;

    int DoModal() override;
    // The links in member order (controls 1033, 1036, 1032, 1031, 1029, 1035, 1034).
    enum { LinkCount = 7 };
    CHyperLink& GetLink(int index) { return m_links[index]; }
    static int LinkControlId(int index);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CHyperLink m_links[LinkCount];
};
