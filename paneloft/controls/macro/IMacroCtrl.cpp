/*
 * Ties an entry of a macro set to an element of its own, so that a name or command set through the
 * control reaches both copies. Update compares an incoming element field by field and hands the
 * differences to the setters. The name passes through IMacroInfo's parser before either copy
 * changes, while the disabled state lives in the element alone.
 */
#include "controls/macro/IMacroCtrl.h"

#include "controls/macro/IMacroInfo.h"

CIMacroCtrl::CIMacroCtrl(IMacroEntry* entry, IMacroElem* elem) : m_entry(entry), m_macroElem(nullptr)
{
    if (m_entry) m_entry->ctrl = this;
    m_macroElem = new IMacroElem(elem ? elem->id.Get() : "");
    SetElem(m_macroElem);
    // Forced, because the new element holds just the id: a comparison would skip fields equal to
    // its defaults and leave the entry's copy unset.
    if (elem) Update(elem, 1);
}

CIMacroCtrl::~CIMacroCtrl()
{
    // An entry deleting its control has already cleared this pointer, so nothing is written back
    // then.
    if (m_entry && m_entry->ctrl == this) m_entry->ctrl = nullptr;
}

void CIMacroCtrl::Update(IElem* elem, int force)
{
    IMacroElem* n = dynamic_cast<IMacroElem*>(elem);
    if (!n || !m_macroElem) return;
    if (force || n->name != m_macroElem->name) SetName(CString(n->name.Get()));
    if (force || n->command != m_macroElem->command) SetCommand(CString(n->command.Get()));
    if (force || n->isDisabled != m_macroElem->isDisabled) SetDisabled(n->isDisabled);
}

void CIMacroCtrl::GetName(CString& name) { name = m_macroElem ? m_macroElem->name.Get() : ""; }

void CIMacroCtrl::SetName(CString name)
{
    CString key;
    int flags = 0;
    IMacroInfo::UnformatName(name, key, flags);
    unsigned char code = IMacroInfo::LookupCode(key);
    if (!code) return;
    if (m_entry) {
        m_entry->key = key;
        m_entry->code = code;
        m_entry->flags = flags;
    }
    CString tableName, formatted;
    IMacroInfo::LookupName(code, tableName);
    IMacroInfo::FormatName(tableName, flags, formatted);
    if (m_macroElem) m_macroElem->name = static_cast<const char*>(formatted);
}

void CIMacroCtrl::GetCommand(CString& command) { command = m_macroElem ? m_macroElem->command.Get() : ""; }

void CIMacroCtrl::SetCommand(CString command)
{
    if (m_entry) m_entry->command = command;
    if (m_macroElem) m_macroElem->command = static_cast<const char*>(command);
}

void CIMacroCtrl::GetDisabled(int& disabled) { disabled = m_macroElem && m_macroElem->isDisabled ? 1 : 0; }

void CIMacroCtrl::SetDisabled(int disabled)
{
    if (m_macroElem) m_macroElem->isDisabled = disabled ? 1 : 0;
}
