/*
 * Supplies the base that the other classes rest on: run-time type checks, exceptions thrown by
 * pointer, and the search for the module that holds a resource. Each type record links to its
 * base, and IsKindOf climbs those links. An exception gives its text through GetErrorMessage, and
 * ReportError shows it. The resource search goes from the program's current modules through a
 * locked list of extension modules to the library itself.
 */
#include "cl_core.h"

#include <algorithm>
#include <mutex>
#include <stdio.h>
#include <string.h>
#include <vector>

// ---- run-time classes ----

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Starts with this class itself, so a class counts as derived from itself. The climb ends at
// CObject, whose base link is null.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
        if (c == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};
CRuntimeClass* CObject::GetThisClass() { return &classCObject; }
CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
CObject::~CObject() = default;

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

// ---- exceptions ----

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)

CException::CException() : m_bAutoDelete(TRUE) {}
CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
CException::~CException() = default;

// Catchers call this instead of delete, so an exception built with bAutoDelete FALSE, such as a
// static one, survives being handled.
void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

static BOOL CopyMessage(const char* text, LPSTR out, UINT nMax, PUINT pnHelp)
{
    if (pnHelp)
        *pnHelp = 0;
    if (!out || nMax == 0)
        return FALSE;
    // Cuts the text to fit and terminates it: with nMax 5, "Out of memory." becomes "Out " and a
    // null.
    lstrcpynA(out, text, (int)nMax);
    return TRUE;
}

// The base class has no text of its own; FALSE sends ReportError to its fallback message.
BOOL CException::GetErrorMessage(LPSTR out, UINT nMax, PUINT pnHelp)
{
    if (pnHelp)
        *pnHelp = 0;
    if (out && nMax)
        *out = '\0';
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char text[512];
    if (!GetErrorMessage(text, sizeof text)) {
        // Strings are stored in blocks of 16 numbered from 1, so the module is searched for the
        // block: ID 100 lies in block (100 >> 4) + 1 = 7.
        if (nMessageID == 0 || !LoadStringA(AfxFindResourceHandle(MAKEINTRESOURCE((nMessageID >> 4) + 1), RT_STRING),
                                            nMessageID, text, sizeof text))
            lstrcpynA(text, "An unsupported operation was attempted.", sizeof text);
    }
    return MessageBoxA(GetActiveWindow(), text, nullptr, nType);
}

BOOL CResourceException::GetErrorMessage(LPSTR out, UINT nMax, PUINT pnHelp)
{
    return CopyMessage("A required resource was unavailable.", out, nMax, pnHelp);
}

BOOL CMemoryException::GetErrorMessage(LPSTR out, UINT nMax, PUINT pnHelp)
{
    return CopyMessage("Out of memory.", out, nMax, pnHelp);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR out, UINT nMax, PUINT pnHelp)
{
    return CopyMessage("An unsupported operation was attempted.", out, nMax, pnHelp);
}

// Thrown as pointers to heap objects: handlers must catch by pointer and release with Delete.
void AfxThrowResourceException() { throw new CResourceException(); }
void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }

// ---- module state and resource chain ----

namespace {

HINSTANCE g_hInstance = nullptr;
HINSTANCE g_hResource = nullptr;
std::mutex g_chainLock;
std::vector<HINSTANCE> g_chain; // extension modules, latest last

HINSTANCE ThisModule()
{
    HMODULE h = nullptr;
    // Looks the module up by an address inside it, which works for a DLL as well as the program.
    // The reference count is unchanged, so nothing has to be freed.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &h);
    return h;
}

bool Holds(HINSTANCE h, LPCSTR name, LPCSTR type) { return h && FindResourceA(h, name, type) != nullptr; }

} // namespace

HINSTANCE AfxGetInstanceHandle() { return g_hInstance ? g_hInstance : GetModuleHandleA(nullptr); }
void AfxSetInstanceHandle(HINSTANCE h) { g_hInstance = h; }
HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE h) { g_hResource = h; }
HINSTANCE AfxGetClasslibHandle()
{
    static HINSTANCE h = ThisModule();
    return h;
}

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type)
{
    HINSTANCE cur = AfxGetResourceHandle();
    if (Holds(cur, name, type))
        return cur;
    if (Holds(AfxGetInstanceHandle(), name, type))
        return AfxGetInstanceHandle();
    {
        std::lock_guard<std::mutex> lock(g_chainLock);
        // Goes backwards, so the module added last wins when several hold the same resource.
        for (auto it = g_chain.rbegin(); it != g_chain.rend(); ++it)
            if (Holds(*it, name, type))
                return *it;
    }
    if (Holds(AfxGetClasslibHandle(), name, type))
        return AfxGetClasslibHandle();
    // Nothing holds it: the current module is returned rather than null, and the caller's own load
    // then fails.
    return cur;
}

void AfxAddResourceModule(HINSTANCE h)
{
    if (!h)
        return;
    std::lock_guard<std::mutex> lock(g_chainLock);
    // A module is listed once however often it is added, so one removal is enough.
    if (std::find(g_chain.begin(), g_chain.end(), h) == g_chain.end())
        g_chain.push_back(h);
}

void AfxRemoveResourceModule(HINSTANCE h)
{
    std::lock_guard<std::mutex> lock(g_chainLock);
    g_chain.erase(std::remove(g_chain.begin(), g_chain.end(), h), g_chain.end());
}
