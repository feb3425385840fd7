// A one-instance program on CWinAppEx for the instance test. Every step it
// takes goes as a line into the file CORV_INSTANCE_LOG names.
#include <cstdio>
#include <cstdlib>

#include "classlib.h"
#include "widgets/app/WinAppEx.h"

namespace {

// Opens, appends and closes the file for one line, so the test process can read it while this
// program still runs. The process id in front tells the lines of two instances apart.
void Log(const char* line)
{
    const char* path = std::getenv("CORV_INSTANCE_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%lu %s\n", ::GetCurrentProcessId(), line);
        std::fclose(f);
    }
}

class InstanceApp : public CWinAppEx {
public:
    InstanceApp() : CWinAppEx("instance app") {}

    BOOL InitInstance() override
    {
        // A FALSE here means another instance runs already; returning FALSE in turn ends this
        // process before it makes a window.
        if (!CWinAppEx::InitInstance("corvelle.test.instance")) {
            Log("handed over");
            return FALSE;
        }
        auto* main = new CWnd;
        main->CreateEx(0, nullptr, "instance app main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 80, 300, 200, nullptr,
                       nullptr);
        m_pMainWnd = main;
        Log("first");
        return TRUE;
    }

    BOOL OpenDocumentFile(const char* path) override
    {
        CString line = CString("open ") + path;
        Log(line);
        // Eight is the length of "quit.txt"; the line is logged first, so the test still finds it
        // after the exit.
        if (line.Right(8).CompareNoCase("quit.txt") == 0)
            ::PostQuitMessage(0);
        return TRUE;
    }

    int ExitInstance() override
    {
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
        return CWinAppEx::ExitInstance();
    }
};

InstanceApp theApp;

} // namespace
