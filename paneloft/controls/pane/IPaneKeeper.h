#pragma once
// The containers of named panes (child and tab controls) derive from
// CIPaneKeeper: it records which pane the container holds under which name
// (names are kept lower case). The program decides where panes go; the keeper
// only records names and lets its panes go when it is destroyed.
#include "classlib.h"
#include "controls/base/IWindowCtrl.h"
#include "paneloft/api.h"

class CIPaneCtrl;

class PANELOFT_API CIPaneKeeper : public CIWindowCtrl {
public:
    CIPaneKeeper();
    // Gives every pane up (AbandonChildren).
    ~CIPaneKeeper() override;

    // Virtual operations continuing CIWindowCtrl's, in slot order.
    // The pane of that name has left the keeper: forget it and stop showing it.
    virtual void ChildAdopted(const char* name) = 0;
    virtual int ChildIsVisible(const char* name) = 0;

    // Enters the pane under the lower-cased name (replacing an entry of the
    // same name); a null pane removes the name. Returns the pane given.
    CIPaneCtrl* SetChild(const char* name, CIPaneCtrl* pane);
    int LookupChild(const char* name, CIPaneCtrl*& out);
    CIPaneCtrl* GetChild(const char* name);
    // The name after the one given (without case) in the map's order; the
    // first for null; null at the end or for a name not held.
    const char* GetNextChildID(const char* name);
    // Every pane held is told Abandoned; the map is emptied.
    void AbandonChildren();

protected:
    CMapStringToPtr m_panes;
};
