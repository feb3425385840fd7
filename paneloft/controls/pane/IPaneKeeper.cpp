#include "controls/pane/IPaneKeeper.h"

#include "controls/pane/IPaneCtrl.h"

namespace {
CString Lower(const char* name)
{
    CString s = name ? name : "";
    s.MakeLower();
    return s;
}
}  // namespace

CIPaneKeeper::CIPaneKeeper() { m_panes.InitHashTable(17); }

CIPaneKeeper::~CIPaneKeeper() { AbandonChildren(); }

CIPaneCtrl* CIPaneKeeper::SetChild(const char* name, CIPaneCtrl* pane)
{
    CString key = Lower(name);
    if (pane)
        m_panes.SetAt(key, pane);
    else
        m_panes.RemoveKey(key);
    return pane;
}

int CIPaneKeeper::LookupChild(const char* name, CIPaneCtrl*& out)
{
    void* p = nullptr;
    if (!m_panes.Lookup(Lower(name), p)) return 0;
    out = static_cast<CIPaneCtrl*>(p);
    return 1;
}

CIPaneCtrl* CIPaneKeeper::GetChild(const char* name)
{
    CIPaneCtrl* pane = nullptr;
    return LookupChild(name, pane) ? pane : nullptr;
}

const char* CIPaneKeeper::GetNextChildID(const char* name)
{
    bool take = name == nullptr;
    for (auto* pair = m_panes.PGetFirstAssoc(); pair; pair = m_panes.PGetNextAssoc(pair)) {
        if (take) return pair->key;
        if (pair->key.CompareNoCase(name) == 0) take = true;
    }
    return nullptr;
}

void CIPaneKeeper::AbandonChildren()
{
    // Abandoned reaches the program, which may change the map: take the
    // panes out first.
    CArray<CIPaneCtrl*, CIPaneCtrl*> panes;
    for (auto* pair = m_panes.PGetFirstAssoc(); pair; pair = m_panes.PGetNextAssoc(pair))
        panes.Add(static_cast<CIPaneCtrl*>(pair->value));
    m_panes.RemoveAll();
    for (INT_PTR i = 0; i < panes.GetSize(); ++i) {
        if (!panes[i]) continue;
        panes[i]->Abandoned();
        // Without a program to take it, the pane must not point at a keeper
        // that is going away.
        if (panes[i]->GetKeeper() == this) panes[i]->SetKeeper(nullptr);
    }
}
