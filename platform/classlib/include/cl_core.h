#pragma once
// The object root with run-time class information and dynamic creation, the
// exception classes, and the module's resource look-up chain.
#include <windows.h>
#include "classlib_api.h"

class CObject;

// Describes a class for IsKindOf and dynamic creation. The base class is
// reached through a function so that a class in one module can describe a
// base exported by another.
struct CLASSLIB_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();

    CObject* CreateObject() const; // null when the class is not creatable
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static CRuntimeClass class##class_name;                                                        \
    static CRuntimeClass* GetThisClass();                                                          \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

#define CL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                             \
    CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class_name), 0xFFFF,   \
                                                   pfnNew, &base_class_name::GetThisClass};        \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }           \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    CL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject() { return new class_name; }                                 \
    CL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)

class CLASSLIB_API CObject {
public:
    virtual ~CObject();
    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// Exceptions are thrown as pointers to heap objects (throw new ...); the
// handler that catches one calls Delete() on it.
class CLASSLIB_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException();
    explicit CException(BOOL bAutoDelete);
    ~CException() override;
    void Delete();
    virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr);
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

protected:
    BOOL m_bAutoDelete;
};

class CLASSLIB_API CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    CResourceException() = default;
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;
};

class CLASSLIB_API CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException() = default;
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;
};

class CLASSLIB_API CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException() = default;
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;
};

[[noreturn]] CLASSLIB_API void AfxThrowResourceException();
[[noreturn]] CLASSLIB_API void AfxThrowMemoryException();
[[noreturn]] CLASSLIB_API void AfxThrowNotSupportedException();

// The module state: the program's instance, the current resource handle and
// the chain of modules searched for resources.
//
// AfxGetInstanceHandle is the program's instance (set by the application
// start-up, else the executable's module handle). AfxGetResourceHandle is
// where resources are loaded from by default; it starts as the instance.
// AfxFindResourceHandle searches, in order, the current resource handle, the
// program's instance, every registered extension module (latest first) and
// this library, and returns the first module holding the resource, or the
// current resource handle when none does.
CLASSLIB_API HINSTANCE AfxGetInstanceHandle();
CLASSLIB_API void AfxSetInstanceHandle(HINSTANCE hInstance);
CLASSLIB_API HINSTANCE AfxGetResourceHandle();
CLASSLIB_API void AfxSetResourceHandle(HINSTANCE hResource);
CLASSLIB_API HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
// This library's own module (its cursors and other resources).
CLASSLIB_API HINSTANCE AfxGetClasslibHandle();

// Resources of an extension module (a DLL of classes over this library) join
// the chain with AfxAddResourceModule and leave it with AfxRemoveResourceModule.
CLASSLIB_API void AfxAddResourceModule(HINSTANCE hModule);
CLASSLIB_API void AfxRemoveResourceModule(HINSTANCE hModule);
