// The document of the page shown, its body and its script object.
#include "browser_internal.h"

// ---- document ----
PageDocument::PageDocument(BrowserControl* control)
    : m_control(control), m_body(new PageBody(control)), m_script(new PageScript(control))
{
}

PageDocument::~PageDocument()
{
    // Drops only the document's own references. A caller that got the body or script from get_body
    // or get_Script holds its own count, so either object may outlive the document.
    m_body->Release();
    m_script->Release();
}

// Cuts the link to the control in all three objects at once, since outside holders may keep them
// after the control is gone. Text getters then return an empty string with S_OK, while Exec and
// eval return E_UNEXPECTED.
void PageDocument::Detach()
{
    m_control = nullptr;
    m_body->Detach();
    m_script->Detach();
}

ULONG PageDocument::Release()
{
    // The count is kept in n because m_ref must not be read once the object has deleted itself.
    LONG n = InterlockedDecrement(&m_ref);
    if (n == 0)
        delete this;
    return (ULONG)n;
}

HRESULT PageDocument::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // IUnknown and IDispatch are both answered through the IHTMLDocument2 base, so repeated
    // queries give the same IUnknown pointer, as COM identity requires.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IHTMLDocument) ||
        IsEqualIID(iid, IID_IHTMLDocument2))
        *ppv = static_cast<IHTMLDocument2*>(this);
    else if (IsEqualIID(iid, IID_IOleCommandTarget))
        *ppv = static_cast<IOleCommandTarget*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT PageDocument::get_Script(IDispatch** p)
{
    if (!p)
        return E_POINTER;
    *p = m_script;
    m_script->AddRef();
    return S_OK;
}

HRESULT PageDocument::get_body(IHTMLElement** p)
{
    if (!p)
        return E_POINTER;
    *p = static_cast<IHTMLElement*>(m_body);
    m_body->AddRef();
    return S_OK;
}

HRESULT PageDocument::get_title(BSTR* p)
{
    if (!p)
        return E_POINTER;
    *p = NewBstr(m_control ? m_control->Title() : "");
    return S_OK;
}

HRESULT PageDocument::put_title(BSTR) { return E_NOTIMPL; }

HRESULT PageDocument::get_URL(BSTR* p)
{
    if (!p)
        return E_POINTER;
    *p = NewBstr(m_control ? m_control->CurrentUrl() : "");
    return S_OK;
}

// Answers from the command id alone. Only the standard group, passed as a null GUID, is known.
HRESULT PageDocument::QueryStatus(const GUID* group, ULONG count, OLECMD* cmds, OLECMDTEXT*)
{
    if (group)
        return OLECMDERR_E_UNKNOWNGROUP;
    // A null cmds skips the loop and still gives S_OK. An unknown id gets flags of 0 and does not
    // fail the call.
    for (ULONG i = 0; cmds && i < count; ++i) {
        DWORD id = cmds[i].cmdID;
        bool known = id == OLECMDID_CUT || id == OLECMDID_COPY || id == OLECMDID_PASTE || id == OLECMDID_SELECTALL;
        cmds[i].cmdf = known ? (OLECMDF_SUPPORTED | OLECMDF_ENABLED) : 0;
    }
    return S_OK;
}

HRESULT PageDocument::Exec(const GUID* group, DWORD id, DWORD, VARIANT*, VARIANT*)
{
    if (group)
        return OLECMDERR_E_UNKNOWNGROUP;
    // The view is null after Detach, and also when the control has none at the moment.
    PageView* view = m_control ? m_control->View() : nullptr;
    if (!view)
        return E_UNEXPECTED;
    // These four ids must match the list in QueryStatus, or a command would be offered and then
    // refused.
    switch (id) {
    case OLECMDID_CUT: view->Cut(); return S_OK;
    case OLECMDID_COPY: view->Copy(); return S_OK;
    case OLECMDID_PASTE: view->Paste(); return S_OK;
    case OLECMDID_SELECTALL: view->SelectAll(); return S_OK;
    default: return OLECMDERR_E_NOTSUPPORTED;
    }
}

// ---- body ----
ULONG PageBody::Release()
{
    LONG n = InterlockedDecrement(&m_ref);
    if (n == 0)
        delete this;
    return (ULONG)n;
}

HRESULT PageBody::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The cast picks which base the caller gets. IUnknown must keep coming from the IHTMLElement
    // base for identity to hold.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IHTMLElement))
        *ppv = static_cast<IHTMLElement*>(this);
    else if (IsEqualIID(iid, IID_IHTMLBodyElement))
        *ppv = static_cast<IHTMLBodyElement*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT PageBody::get_tagName(BSTR* p)
{
    if (!p)
        return E_POINTER;
    *p = SysAllocString(L"BODY");
    return S_OK;
}

// The text is read from the view on each call, so it needs both a control and a view; without
// either it is empty.
HRESULT PageBody::get_innerText(BSTR* p)
{
    if (!p)
        return E_POINTER;
    *p = NewBstr(m_control && m_control->View() ? m_control->View()->Text() : "");
    return S_OK;
}

// After Detach the value is dropped and the call still succeeds.
HRESULT PageBody::put_scroll(BSTR v)
{
    if (m_control)
        m_control->SetBodyScroll(Narrow(v));
    return S_OK;
}

HRESULT PageBody::get_scroll(BSTR* p)
{
    if (!p)
        return E_POINTER;
    *p = NewBstr(m_control ? m_control->BodyScroll() : "");
    return S_OK;
}

// ---- script ----
namespace {
// The id GetIDsOfNames hands out for eval and the only one Invoke accepts.
const DISPID kEvalId = 1;
}

ULONG PageScript::Release()
{
    LONG n = InterlockedDecrement(&m_ref);
    if (n == 0)
        delete this;
    return (ULONG)n;
}

HRESULT PageScript::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch))
        return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
}

HRESULT PageScript::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    // The loop goes on after an unknown name, so each entry of ids is filled even when the result
    // is DISP_E_UNKNOWNNAME.
    for (UINT i = 0; i < count; ++i) {
        ids[i] = names[i] && _wcsicmp(names[i], L"eval") == 0 ? kEvalId : DISPID_UNKNOWN;
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// eval(text): the text is kept in order (BrowserScriptCall), not run.
HRESULT PageScript::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                           UINT* argError)
{
    if (id != kEvalId)
        return DISP_E_MEMBERNOTFOUND;
    // Only the method bit is tested, so a call that also sets the property-get bit passes.
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    if (!params || params->cArgs != 1)
        return DISP_E_BADPARAMCOUNT;
    VARIANT text;
    VariantInit(&text);
    // Converts into a separate variant, leaving the caller's argument as it was; a number 5 is
    // recorded as "5". From here on each exit after a successful conversion must clear text, or
    // its string leaks.
    if (FAILED(VariantChangeType(&text, &params->rgvarg[0], 0, VT_BSTR))) {
        if (argError)
            *argError = 0;
        return DISP_E_TYPEMISMATCH;
    }
    if (!m_control) {
        VariantClear(&text);
        return E_UNEXPECTED;
    }
    m_control->RecordScript(Narrow(V_BSTR(&text)));
    VariantClear(&text);
    // VariantInit and not VariantClear, because an out VARIANT may hold garbage on entry. The
    // caller gets an empty value.
    if (result)
        VariantInit(result);
    return S_OK;
}
