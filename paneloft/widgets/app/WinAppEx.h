#pragma once
// An application class for programs that run one instance per user: a
// second start hands its file (or nothing) to the first instance and ends,
// and the program's document types can be registered with the shell's DDE
// "open" command.
//
// The first instance holds a named mutex for its whole life and listens on
// a named pipe (both named after the instance name and the user). A second
// instance connects, checks that the pipe belongs to the same program run
// by the same user, sends the full path of its file, and posts the
// registered message to that process's windows. The first instance accepts
// the message only while a client of the pipe is connected that is the same
// program run by the same user, and opens only a file that exists; a
// message from anywhere else does nothing.
#include "classlib.h"
#include "paneloft/api.h"

class PANELOFT_API CWinAppEx : public CWinApp {
    DECLARE_DYNCREATE(CWinAppEx)
public:
    explicit CWinAppEx(const char* appName = nullptr);
    ~CWinAppEx() override;

    // The registered message of the instance name; 0 until InitInstance(name).
    UINT m_nInstanceMessage;

    BOOL InitInstance() override;
    // With a null name the base start-up. Otherwise registers the message;
    // when another instance runs and the command line asks for a new or an
    // opened file, hands it over and answers FALSE (this instance ends).
    virtual BOOL InitInstance(const char* name);
    // TRUE when another instance holds the name's mutex. The first instance
    // keeps the mutex open until it ends.
    virtual BOOL FindAnotherInstance(const char* name);
    // The hand-over from a second instance, checked as above: opens the file
    // through OpenDocumentFile, else brings the main window to the front.
    virtual BOOL OnAnotherInstanceMessage(MSG* msg);
    // Opens a file handed over by another instance; FALSE when the program
    // has no documents (the default), so the main window comes to the front.
    virtual BOOL OpenDocumentFile(const char* path);

    BOOL PreTranslateMessage(MSG* msg) override;

    // Sends the file (empty for none) to the first instance and posts it the
    // registered message; time goes as the message's lParam. FALSE when no
    // first instance of this program and user could be reached.
    BOOL PostInstanceMessage(const char* file, long time);
    // Enables (or disables) a privilege of this process's token; TRUE only
    // when the adjustment took effect.
    static BOOL EnableTokenPrivilege(const char* name, BOOL enable);

    // The file the last accepted hand-over named (empty for none).
    const CString& GetHandedOverFile() const { return m_handedOver; }

    // A document type for the shell registration: its file-type id (the
    // class name under the user's classes), the title and the extension.
    void AddShellFileType(const char* fileTypeId, const char* title, const char* extension);
    // Registers (or unregisters) the document types under the current user's
    // classes: extension, type name, "shell\open\command" and the DDE
    // command [open("%1")]. Unregistering removes only keys this class
    // writes, and only when nothing else was put inside them.
    BOOL RegisterShellFileTypes(BOOL compat = FALSE) { return RegisterShellFileTypesEx(compat, TRUE); }
    BOOL UnregisterShellFileTypes() { return RegisterShellFileTypesEx(FALSE, FALSE); }
    BOOL RegisterShellFileTypesEx(BOOL compat, BOOL doRegister);

protected:
    struct FileType {
        CString id, title, extension;
    };
    CArray<FileType, const FileType&> m_fileTypes;
    CString m_instanceName; // the name with the user's id
    HANDLE m_mutex;
    HANDLE m_pipe;
    HANDLE m_pipeEvent;
    OVERLAPPED m_connect;
    bool m_listening;
    CString m_handedOver;

    void Listen();
    bool ReadHandOver(CString& file);
    void BringMainWindowForward();
};
