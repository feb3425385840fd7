#pragma once
// Static pictures inside a rich edit control: CBitmapDataObject hands a
// bitmap to OLE as CF_BITMAP, and InsertBitmapObject makes a static object of
// it and puts it at the control's selection.
#include "classlib.h"
#include "paneloft/api.h"

#include <objidl.h>
#include <richole.h>

// A minimal data object holding one bitmap medium. It never releases the
// medium: the bitmap stays its giver's.
class PANELOFT_API CBitmapDataObject : public IDataObject {
public:
    CBitmapDataObject();
    CBitmapDataObject(const CBitmapDataObject&) = delete;
    CBitmapDataObject& operator=(const CBitmapDataObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP DUnadvise(DWORD connection) override;
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** out) override;

private:
    virtual ~CBitmapDataObject() = default;
    LONG m_refs;
    STGMEDIUM m_medium;
    FORMATETC m_format;
};

// Replaces the control's selection with a static picture of the bitmap (the
// caller keeps the bitmap). 1 when the object went in, 0 when OLE refused.
PANELOFT_API int InsertBitmapObject(IRichEditOle* ole, HBITMAP bitmap);
