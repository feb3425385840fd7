#pragma once
// A combo box whose edit field completes what the user types from the list:
// the first entry beginning with the longest leading part of the text that
// any entry begins with is selected, and its untyped rest is highlighted.
// Delete and Backspace edit without completing.
#include "classlib.h"
#include "paneloft/api.h"

class PANELOFT_API CVComboBox : public CComboBox {
public:
    CVComboBox();
    ~CVComboBox() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    int m_autoComplete; // cleared by Delete and Backspace, set by any other key
    int m_pending;      // the entry to select again when timer 1 fires; -1 none

    void OnEditUpdate();
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
};
