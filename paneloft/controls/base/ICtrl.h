#pragma once
// Root of every skin control: binds one skin element to what the user sees.
//
// The control owns a private copy of its element. A derived constructor makes
// a fresh element of its kind with the kind's defaults, sets it with SetElem
// and then applies the caller's element with Update(elem, 1); the caller's
// element stays the caller's. Afterwards the element changes only through
// Update and the setters it calls, and through Sync.
#include <cstdio>

#include "classlib.h"
#include "mirelith/types.h"
#include "mirelith/skin_elem.h"
#include "mirelith/values.h"
#include "paneloft/api.h"

class PANELOFT_API CICtrl {
public:
    CICtrl();
    // A control owns its element: a copy would delete it a second time.
    CICtrl(const CICtrl&) = delete;
    CICtrl& operator=(const CICtrl&) = delete;

    // Virtual operations, in slot order.
    virtual ~CICtrl();
    // Output verbs: 1 when the control handled the output, 0 when it is not
    // the control's. The base handles none.
    virtual int PutClear();
    virtual int PutText(CString text);
    // An opened file and the name it was found under.
    virtual int PutFile(FILE* file, CString name);
    // A name or resource reference the control resolves itself.
    virtual int PutFile(CString name);
    virtual int PutObject(Cid cid);
    // Applies elem to the control: each setter runs only when force is set or
    // its value differs. The base part copies the id.
    virtual void Update(IElem* elem, int force);
    // Copies the live state of the control back into its element.
    virtual void Sync();
    // Called once the saved window parameters of a skin are in.
    virtual void ParamsLoaded();

    // The element, synced first.
    IElem* GetElem();
    // Stores the pointer; the previous element is not deleted.
    void SetElem(IElem* elem);
    // The caller takes the element over: the control no longer deletes it.
    IElem* DetachElem();

    void GetID(CString& out);
    void SetID(CString id);

    // Stored for the program (1 on controls it made while a world runs).
    void GetRuntimeFlag(int& out);
    void SetRuntimeFlag(int flag);

    // Sync, then the element fills the values of the records it knows.
    void GetParams(IParam* params, int count);
    // The one way a parameter list changes a control: sync, clone, parse into
    // the clone (which marks the records it takes), apply the clone without
    // forcing, delete the clone.
    void SetParams(IParam* params, int count);

protected:
    IElem* m_elem;
    int m_detached;
    int m_runtime;
};
