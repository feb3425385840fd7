#pragma once
// The application: one CWinApp object, defined by the program, owns the
// message pump. The library provides the start-up (AfxWinMain); the program's
// WinMain only calls it. Linking the static library `classlib_winmain`
// supplies that WinMain.
#include <windows.h>
#include "cl_wnd.h"

class CLASSLIB_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd;     // ending this window ends the pump
    CWnd* m_pActiveWnd;
    DWORD m_nThreadID;
    HANDLE m_hThread;
    MSG m_msgCur;         // the message being pumped

    virtual BOOL InitInstance();
    virtual int ExitInstance(); // the result of Run: WM_QUIT's code by default
    virtual int Run();
    // The chain offered each message before it is dispatched: the target
    // window's own PreTranslateMessage, then each of its parents' up to the
    // main window, then the main window's when it was not on the way.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage(); // FALSE on WM_QUIT
    // Called while the queue is empty, lCount counting the calls since the
    // last message; return TRUE for more idle calls. Count 1 deletes the
    // temporary objects.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    // Routes commands that reached no window (the help commands).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
};

// What a program was started to do, read from its command line by
// CWinApp::ParseCommandLine: each argument goes to ParseParam, with a
// leading "/" or "-" taken off and flag set. The flags "pt", "p", "dde",
// "Embedding", "Automation", "Register"/"Regserver" and
// "Unregister"/"Unregserver" (any case) choose the command; the first plain
// argument is the file name (and makes the command FileOpen); after "pt" the
// next three are the printer, driver and port.
class CLASSLIB_API CCommandLineInfo : public CObject {
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override;

    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    int m_nShellCommand;
    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

private:
    int m_nPrintToArgs = 0;
};

class CLASSLIB_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance;
    HINSTANCE m_hPrevInstance;
    LPSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCSTR m_pszAppName;   // defaults to the executable's base name
    LPCSTR m_pszExeName;
    LPCSTR m_pszHelpFilePath;
    LPCSTR m_pszProfileName;
    LPCSTR m_pszRegistryKey;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;

    // Help: OnHelp asks the active window (WM_COMMANDHELP) and otherwise
    // opens the help file at its contents. WinHelp is the one place help
    // files are opened.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    void OnHelp();
    void OnHelpIndex();
    void OnHelpFinder();
    void OnHelpUsing();
    void OnContextHelp();

    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // Hands every argument of the process's command line (after the
    // program's name, split by the system's rules) to rCmdInfo.ParseParam.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);

    HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;
    HICON LoadIcon(LPCSTR lpszResourceName) const;
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCSTR lpszIconName) const;

    // Settings under HKCU\Software\<registry key>\<app name>.
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);

    DECLARE_MESSAGE_MAP()

private:
    friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
    CString m_strAppName, m_strExeName, m_strHelpPath, m_strRegKey;
};

CLASSLIB_API CWinApp* AfxGetApp();
CLASSLIB_API CWinThread* AfxGetThread();
CLASSLIB_API HWND AfxGetMainWndHandle();
CLASSLIB_API CWnd* AfxGetMainWnd();
CLASSLIB_API LPCSTR AfxGetAppName();

// The start-up: records the instance, runs InitApplication and InitInstance
// of the program's CWinApp, then Run (or ExitInstance when InitInstance
// fails). Returns the exit code.
CLASSLIB_API int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// The same start-up without a message pump, for programs (and tests) with
// their own main: records the instance and the application.
CLASSLIB_API BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

CLASSLIB_API void AfxPostQuitMessage(int nExitCode);

// A message box owned by the main window (or the active one), titled with
// the application's name. The id form loads its text from the resources.
CLASSLIB_API int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
CLASSLIB_API int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// Loads the rich edit control (version 1 and 2 classes); TRUE when available.
CLASSLIB_API BOOL AfxInitRichEdit();
CLASSLIB_API BOOL AfxInitRichEdit2();

// ---- extension modules ----
// A DLL of classes over this library registers its resources in the chain:
//
//   static AFX_EXTENSION_MODULE module;
//   BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
//       if (reason == DLL_PROCESS_ATTACH) { AfxInitExtensionModule(module, h); new CDynLinkLibrary(module); }
//       else if (reason == DLL_PROCESS_DETACH) AfxTermExtensionModule(module);
//       return TRUE;
//   }
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
};

CLASSLIB_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// Removes the module's CDynLinkLibrary objects from the chain and deletes them.
CLASSLIB_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

class CLASSLIB_API CDynLinkLibrary : public CCmdTarget {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state);
    CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
};
