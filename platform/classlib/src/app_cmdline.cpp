// The command line of the program: what it was started to do.
#include "cl_app.h"

#include <shellapi.h>

CCommandLineInfo::CCommandLineInfo()
    : m_nShellCommand(FileNew), m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE)
{
}

CCommandLineInfo::~CCommandLineInfo() {}

// Words come one at a time, so their meaning depends on the ones before. For "/pt a.txt P D R" the
// switch selects FilePrintTo, a.txt becomes the file name, and P, D and R become printer, driver
// and port. Switches match as whole words in any letter case; unknown ones are ignored.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast)
{
    (void)bLast;
    if (!pszParam)
        return;
    if (bFlag) {
        if (lstrcmpiA(pszParam, "pt") == 0) {
            m_nShellCommand = FilePrintTo;
            m_nPrintToArgs = 0;
        } else if (lstrcmpiA(pszParam, "p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (lstrcmpiA(pszParam, "dde") == 0) {
            m_nShellCommand = FileDDE;
            m_bShowSplash = FALSE;
        } else if (lstrcmpiA(pszParam, "Embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (lstrcmpiA(pszParam, "Automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        } else if (lstrcmpiA(pszParam, "Register") == 0 || lstrcmpiA(pszParam, "Regserver") == 0) {
            m_nShellCommand = AppRegister;
        } else if (lstrcmpiA(pszParam, "Unregister") == 0 || lstrcmpiA(pszParam, "Unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        }
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        // A bare file name means open, but after "/p" the command is already FilePrint and must
        // stay so.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
        return;
    }
    if (m_nShellCommand == FilePrintTo) {
        if (m_nPrintToArgs == 0)
            m_strPrinterName = pszParam;
        else if (m_nPrintToArgs == 1)
            m_strDriverName = pszParam;
        else if (m_nPrintToArgs == 2)
            m_strPortName = pszParam;
        // The count runs on past the port, so surplus words match no branch and are dropped.
        ++m_nPrintToArgs;
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words)
        return;
    // Word 0 is the program's own name.
    for (int i = 1; i < count; ++i) {
        CString word(words[i]);
        // Points into word, which lives for one pass of the loop, so ParseParam has to copy what
        // it keeps.
        const char* param = word;
        BOOL flag = FALSE;
        if (param[0] == '-' || param[0] == '/') {
            flag = TRUE;
            ++param;
        }
        rCmdInfo.ParseParam(param, flag, i == count - 1);
    }
    ::LocalFree(words);
}
