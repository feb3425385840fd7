// Grouped buttons: the buttons of one group inside one container keep one
// check state among them (ClientEvents::ButtonGroup).
#include "app/WclientDlg.h"

#include <vector>

#include "controls/button/IButtonCtrl.h"

void CWclientDlg::ButtonGroup(CIButtonCtrl* button, const char* group, int mode)
{
    if (!button || !group || !*group)
        return;
    HWND parent = button->GetSafeHwnd() ? ::GetParent(button->GetSafeHwnd()) : nullptr;
    // The other members in registry order: registered buttons of the same
    // container whose group is this one exactly.
    std::vector<CIButtonCtrl*> others;
    for (int i = 0; i < m_registry.GetCount(); ++i) {
        ElemEntry* entry = m_registry.GetAt(i);
        if (!entry || entry->type != CTRL_TYPE_BUTTON)
            continue;
        CIButtonCtrl* other = dynamic_cast<CIButtonCtrl*>(entry->control);
        if (!other || other == button || !other->GetSafeHwnd() || ::GetParent(other->GetSafeHwnd()) != parent)
            continue;
        CString name;
        other->GetGroup(name);
        if (name == group)
            others.push_back(other);
    }
    auto isChecked = [](CIButtonCtrl* b) {
        int on = 0;
        b->GetCheckFlag(on);
        return on != 0;
    };
    switch (mode) {
    case 3:   // a member cannot uncheck itself
        button->SetCheckFlag(1, 0);
        break;
    case 2:
        button->SetCheckFlag(1, 0);
        for (CIButtonCtrl* other : others)
            if (isChecked(other))
                other->SetCheckFlag(0, 0);
        break;
    case 1: {
        bool taken = false;
        for (CIButtonCtrl* other : others)
            if (isChecked(other)) {
                taken = true;
                break;
            }
        button->SetCheckFlag(taken ? 0 : 1, 0);
        break;
    }
    case 0: {
        bool still = false;
        for (CIButtonCtrl* other : others)
            if (isChecked(other)) {
                still = true;
                break;
            }
        if (!still && !others.empty())
            others.front()->SetCheckFlag(1, 0);
        break;
    }
    default:
        break;
    }
}
