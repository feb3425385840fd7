#pragma once
// The skin control of one macro: a window-less control that carries a macro
// element, so skin commands can find a macro by its id, read and change its
// parameters and disable it. It belongs to one entry of a macro set and keeps
// that entry's key and command in step with its element.
#include "controls/base/ICtrl.h"
#include "paneloft/api.h"

struct IMacroEntry;

class PANELOFT_API CIMacroCtrl : public CICtrl {
public:
    // entry must not be null; the control becomes the entry's. elem may be null.
    CIMacroCtrl(IMacroEntry* entry, IMacroElem* elem);
    ~CIMacroCtrl() override;

    // Name, command and is-disabled, each when forced or different; the id
    // stays the one the control was made with.
    void Update(IElem* elem, int force) override;

    void GetName(CString& name);
    // Parses the name; an unknown key changes nothing. The entry gets the
    // parsed (upper-case) key text, code and flags; the element the table's
    // form of the name ("CTRL+North").
    void SetName(CString name);
    void GetCommand(CString& command);
    void SetCommand(CString command);
    void GetDisabled(int& disabled);
    void SetDisabled(int disabled);

    IMacroEntry* GetEntry() const { return m_entry; }
    IMacroElem* GetMacroElem() const { return m_macroElem; }

protected:
    IMacroEntry* m_entry;
    IMacroElem* m_macroElem;
};
