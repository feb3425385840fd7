#pragma once
// The two modal dialogs that edit one entry of the menu model: a category
// (name, id, disabled) and a menu item (name, command, id, radio group,
// disabled, checkable, checked). They read the caller's fields when made and
// write them back when the window goes, only after OK: Cancel leaves the
// caller's fields as they were.
#include "classlib.h"
#include "controls/menu/MenuInfo.h"
#include "paneloft/api.h"

class PANELOFT_API CNewMenuDlg : public CDialog {
public:
    enum { IDD = 17004 };
    CNewMenuDlg(IMenuEntryItem* fields, CWnd* parent = nullptr);
    int DoModal() override;

    CString m_name;
    CString m_id;
    int m_disabled;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    IMenuEntryItem* m_fields;
    int m_accepted;
};

class PANELOFT_API CNewMenuItemDlg : public CDialog {
public:
    enum { IDD = 194 };
    CNewMenuItemDlg(IMenuEntryItem* fields, CWnd* parent = nullptr);
    int DoModal() override;

    CString m_name;
    CString m_command;
    CString m_id;
    CString m_group;
    int m_disabled;
    int m_checkable;
    int m_checked;

    // The first tab as the two characters "\t", and back.
    static CString TabToEscape(const CString& name);
    static CString EscapeToTab(const CString& name);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCheckable();
    void OnDestroy();
    void EnableGroup();
    DECLARE_MESSAGE_MAP()

    IMenuEntryItem* m_fields;
    int m_accepted;
};
