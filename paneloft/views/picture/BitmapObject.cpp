/*
 * Wraps a bitmap in a small COM data object and has OLE turn it into a static object in a rich
 * edit control. InsertBitmapObject fills the data object through SetData, OLE draws a copy from
 * GetData, and the result is inserted with in-memory storage behind it. SetData must come before
 * GetData, which copies the stored bitmap. The data object's lifetime is governed by its reference
 * count.
 */
#include "views/picture/BitmapObject.h"

#include <cstring>

#include <ole2.h>

// The count starts at one for the creator, who must give that reference up with Release.
CBitmapDataObject::CBitmapDataObject() : m_refs(1)
{
    std::memset(&m_medium, 0, sizeof m_medium);
    std::memset(&m_format, 0, sizeof m_format);
}

STDMETHODIMP CBitmapDataObject::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CBitmapDataObject::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) CBitmapDataObject::Release()
{
    // The decremented value is kept in n because m_refs is gone once the object deletes itself.
    LONG n = ::InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

STDMETHODIMP CBitmapDataObject::GetData(FORMATETC*, STGMEDIUM* medium)
{
    if (!medium) return E_POINTER;
    // The requested format is ignored. The receiver gets a duplicate, and with pUnkForRelease null
    // it frees that copy itself, leaving the stored bitmap alone.
    HANDLE copy = ::OleDuplicateData(m_medium.hBitmap, CF_BITMAP, 0);
    if (!copy) return E_HANDLE;
    medium->tymed = TYMED_GDI;
    medium->hBitmap = static_cast<HBITMAP>(copy);
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP CBitmapDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
STDMETHODIMP CBitmapDataObject::QueryGetData(FORMATETC*) { return E_NOTIMPL; }
STDMETHODIMP CBitmapDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }

STDMETHODIMP CBitmapDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL)
{
    if (!format || !medium) return E_POINTER;
    // A shallow copy, whatever the release argument says: the bitmap must stay valid for as long
    // as GetData may be called.
    m_format = *format;
    m_medium = *medium;
    return S_OK;
}

STDMETHODIMP CBitmapDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC**) { return E_NOTIMPL; }
STDMETHODIMP CBitmapDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP CBitmapDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }
STDMETHODIMP CBitmapDataObject::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

int InsertBitmapObject(IRichEditOle* ole, HBITMAP bitmap)
{
    if (!ole || !bitmap) return 0;
    CBitmapDataObject* data = new CBitmapDataObject;
    IDataObject* dataObject = nullptr;
    data->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&dataObject));
    // The count goes from 1 at creation to 2 in QueryInterface and back to 1 here, now held by
    // dataObject.
    data->Release();  // the interface holds it now

    FORMATETC format = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    STGMEDIUM medium;
    std::memset(&medium, 0, sizeof medium);
    medium.tymed = TYMED_GDI;
    medium.hBitmap = bitmap;
    dataObject->SetData(&format, &medium, FALSE);

    int inserted = 0;
    IOleClientSite* site = nullptr;
    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    IOleObject* object = nullptr;
    ole->GetClientSite(&site);
    // The chain stops at the first failure, so later pointers stay null and the cleanup can test
    // them. TRUE ties the global memory to the lock bytes, which free it on their last release.
    if (SUCCEEDED(::CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes)) && bytes &&
        SUCCEEDED(::StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                                                 &storage)) &&
        SUCCEEDED(::OleCreateStaticFromData(dataObject, IID_IOleObject, OLERENDER_FORMAT, &format, site, storage,
                                            reinterpret_cast<void**>(&object))) &&
        object) {
        ::OleSetContainedObject(object, TRUE);
        CLSID clsid;
        if (SUCCEEDED(object->GetUserClassID(&clsid))) {
            REOBJECT re;
            std::memset(&re, 0, sizeof re);
            re.cbStruct = sizeof re;
            // Stands for the current selection instead of a character position.
            re.cp = REO_CP_SELECTION;
            re.clsid = clsid;
            re.poleobj = object;
            re.pstg = storage;
            re.polesite = site;
            re.dvaspect = DVASPECT_CONTENT;
            inserted = SUCCEEDED(ole->InsertObject(&re)) ? 1 : 0;
        }
    }
    // These drop only the local references, on success and failure alike; the control holds its
    // own to an inserted object.
    if (object) object->Release();
    if (site) site->Release();
    if (bytes) bytes->Release();
    if (storage) storage->Release();
    dataObject->Release();
    return inserted;
}
