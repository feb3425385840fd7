#pragma once
// A small window library over the class library, built as a DLL the way the
// product's window library is: exported classes the test program derives from.
#include "classlib.h"

#ifdef TESTLIB_BUILD
#define TESTLIB_API __declspec(dllexport)
#else
#define TESTLIB_API __declspec(dllimport)
#endif

#define IDD_LIB_ONLY 300   // only in the library's resources
#define IDD_SHARED_ID 301  // in both; the captions tell them apart

// Records which handler ran, in order.
class TESTLIB_API CLibWnd : public CWnd {
public:
    CLibWnd();
    BOOL CreatePopup(LPCSTR title);
    CString m_log;
    int m_createCount;

    // Handlers a derived class may replace in its own map.
    LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnLookupDone(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnLibCommand();

    DECLARE_MESSAGE_MAP()
};

class TESTLIB_API CLibDialog : public CDialog {
public:
    explicit CLibDialog(UINT nID, CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    CString m_caption; // the caption the template gave
    BOOL m_bInit;
};

// Registers "TestLibLocal" for the library's module only (not global).
TESTLIB_API BOOL RegisterLocalClass();

// The library's module handle.
TESTLIB_API HINSTANCE TestLibModule();
