/*
 * Holds the element a control works on and routes changes through it. SetParams first syncs the
 * element with the live control, parses the records into a clone and passes the clone to the
 * virtual Update, which applies what differs; GetElem syncs before it returns the element. The
 * output verbs here take nothing and return 0.
 */
#include "controls/base/ICtrl.h"

#include <cstring>

CICtrl::CICtrl() : m_elem(nullptr), m_detached(0), m_runtime(0) {}

CICtrl::~CICtrl()
{
    if (!m_detached) delete m_elem;
    m_elem = nullptr;
}

int CICtrl::PutClear() { return 0; }
int CICtrl::PutText(CString) { return 0; }
int CICtrl::PutFile(FILE*, CString) { return 0; }
int CICtrl::PutFile(CString) { return 0; }
int CICtrl::PutObject(Cid) { return 0; }

void CICtrl::Update(IElem* elem, int force)
{
    if (!elem || !m_elem) return;
    // Byte-exact; a null id reads as the empty text.
    if (force || !(elem->id == m_elem->id)) SetID(CString(elem->id.Get()));
}

void CICtrl::Sync() {}
void CICtrl::ParamsLoaded() {}

IElem* CICtrl::GetElem()
{
    Sync();
    return m_elem;
}

void CICtrl::SetElem(IElem* elem) { m_elem = elem; }

IElem* CICtrl::DetachElem()
{
    // Set before the element is handed out, so the destructor skips the delete; m_elem stays set
    // and the control goes on using the element.
    m_detached = 1;
    return GetElem();
}

void CICtrl::GetID(CString& out)
{
    if (m_elem)
        out = m_elem->id.Get();
    else
        out.Empty();
}

void CICtrl::SetID(CString id)
{
    if (m_elem) m_elem->id = static_cast<const char*>(id);
}

void CICtrl::GetRuntimeFlag(int& out) { out = m_runtime; }
void CICtrl::SetRuntimeFlag(int flag) { m_runtime = flag; }

void CICtrl::GetParams(IParam* params, int count)
{
    // Only the element's list of saved parameters asked (as the saved
    // parameters are loaded): nothing to read back from the window.
    bool live = false;
    // A null name counts as live too, and the scan stops at the first live record.
    for (int i = 0; params && i < count && !live; ++i)
        live = !params[i].name.Get() || std::strcmp(params[i].name.Get(), "saved-params") != 0;
    if (live) Sync();
    if (m_elem && params && count > 0) m_elem->GetParams(params, count);
}

void CICtrl::SetParams(IParam* params, int count)
{
    Sync();
    if (!m_elem) return;
    IElem* clone = m_elem->Clone();
    if (!clone) return;
    if (params && count > 0) clone->SetParams(params, count);
    Update(clone, 0);
    delete clone;
}
