#pragma once
// The application: starts Windows sockets and the rich edit control, then
// runs the main dialog modally; the program ends when the dialog ends.
#include "classlib.h"

class CWclientApp : public CWinApp {
public:
    CWclientApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    DECLARE_MESSAGE_MAP()

private:
    int m_socketsStarted;
};
