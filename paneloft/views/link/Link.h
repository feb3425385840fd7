#pragma once
// The link opener: one link text, opened as a web address in the user's
// default browser (found in the registry), or as a file or folder with the
// program the shell associates with it; it also gives the icon of a file
// type. Failures are results (0 or null); nothing is shown here.
//
// Only "http://" and "https://" addresses reach a browser, and each URL or
// file becomes exactly one quoted argument (linkcmd, views/LinkCommand.h).
// The program that opens a file is passed as the application name and
// quoted, so a path with blanks cannot start another program.
#include <windows.h>

#include "cl_string.h"

#include <paneloft/api.h>

class PANELOFT_API CLink {
public:
    CLink();
    explicit CLink(const char* link);
    CLink(const CLink& other);
    CLink& operator=(const CLink& other);
    ~CLink();

    void SetLink(const char* link);
    const char* GetLink() const { return m_link; }

    // A null url or file stands for the stored link text. 1 when a process
    // was made (or the shell reported success), else 0.
    int BrowseLink(const char* url = nullptr);
    int RunLink(const char* file = nullptr, const char* programFile = nullptr);
    // The icon of a file's type, one large or small icon the caller owns; null
    // when there is none.
    HICON GetIcon(const char* file, int large);

    // The command line BrowseLink would start for a URL (empty when it
    // starts nothing).
    static CString BrowserCommandLine(const char* url);

    // How the opener reaches the system. Tests record instead of starting
    // programs; a null entry keeps the system's own.
    struct Launcher {
        // Starts a process (application may be null); non-zero when one was made.
        int (*createProcess)(const char* application, const char* commandLine);
        // The shell's "open" of a file or folder; its result (above 32 is success).
        INT_PTR (*shellOpen)(const char* file);
        // The executable associated with a file into result (MAX_PATH); the
        // system's result (above 32 is found).
        INT_PTR (*findExecutable)(const char* file, char* result);
    };
    // Null restores the system's own.
    static void SetLauncher(const Launcher* launcher);
    // The keys that stand for HKEY_CURRENT_USER and HKEY_CLASSES_ROOT; null
    // for the real ones. Tests read their own tables under HKEY_CURRENT_USER.
    static void SetRegistryRoots(HKEY user, HKEY classes);

private:
    CString m_link;
};
