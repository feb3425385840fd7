#pragma once
// The file prompt: the system's open and save dialogs with a filter list
// built from extension and description lists, the folder of the last file
// prompt remembered for the process, checked names (illegal characters, a
// missing file when opening, overwriting when saving), the default extension
// added, and a small panel (template 144) for a help text, a None button and
// a check box. Modal only; read back with the getters.
#include <string>
#include <vector>

#include "classlib.h"
#include "paneloft/api.h"

// The system's file dialog that retries once with an empty name when the
// system refuses the initial one. The structure handed over is the system's
// full OPENFILENAMEA of this build's pointer width.
class PANELOFT_API CFileDialogEx : public CFileDialog {
public:
    CFileDialogEx(BOOL open, const char* defExt, const char* fileName, DWORD flags, const char* filter,
                  CWnd* parent);
    // 1 when the system dialog ended with OK, else 2.
    int DoModal() override;
};

class PANELOFT_API CVFileDlg : public CFileDialogEx {
public:
    enum { IDD = 144, HELP_ID = 1001, NONE_ID = 3, CHECK_ID = 1023 };
    // The size of the name buffer handed to the system (terminator included).
    enum { NAME_BUFFER = 1024 };

    // An open dialog when open is non-zero, else a save dialog; extensions
    // (".png;.bmp|.wav") and descriptions ("Images|Sounds") in pairs.
    CVFileDlg(int open, const char* extensions, const char* descriptions, CWnd* parent);
    ~CVFileDlg() override;

    void SetText(const char* text);
    void SetData(const char* text);
    void SetData(void* data) { m_data = data; }
    void* GetData() { return m_data; }
    void SetType(int type) { m_type = type; }
    int GetType() const { return m_type; }
    static void SetDir(const char* dir);
    static const char* GetDir();
    void SetAppend(int append) { m_append = append; }
    void SetMulti(int multi) { m_multi = multi; }
    void SetTitle(const char* title) { m_title = title ? title : ""; }
    void SetHelp(const char* help) { m_help = help ? help : ""; }
    void SetNull(int offer) { m_offerNone = offer; }
    void SetCancel(int allow) { m_allowCancel = allow; }
    void SetPos(POINT* pos) { m_pos = pos; }
    void SetCheck(int check) { m_check = check; }
    void SetCheckText(const char* text)
    {
        if (text)
            m_checkText = text;
    }
    int GetCheck() const { return m_checkText.IsEmpty() ? 0 : m_check; }

    // 1 or 2.
    int DoModal() override;
    // Null when None was chosen, else the chosen path.
    const char* GetText() { return m_noneChosen ? nullptr : (const char*)m_text; }
    CStringArray* GetTextList() { return &m_paths; }
    int IsNoneChosen() const { return m_noneChosen; }
    // The initial name did not fit the name buffer and was dropped.
    int IsNameRefused() const { return m_nameRefused; }
    // Ends a running dialog from outside (a world close, a quit) as Cancel.
    void Abort();
    int IsAborted() const { return m_aborted; }
    int GetExtensionCount() const { return (int)m_extensions.size(); }
    // The filter list as the system gets it, with "|" for its zeros.
    std::string GetFilterText() const;

    // Whether a name fits a buffer of size bytes with its terminator.
    static int NameFits(const char* name, size_t size) { return name && std::char_traits<char>::length(name) < size; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    BOOL OnFileNameOK() override;
    void OnTypeChange() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CWnd* m_owner;
    int m_offerNone;
    int m_allowCancel;
    int m_append;
    int m_multi;
    CString m_title;
    CString m_text;
    CString m_dataText;
    CString m_checkText;
    void* m_data;
    CStringArray m_paths;
    int m_noneChosen;
    POINT* m_pos;
    std::vector<std::string> m_extensions;
    std::string m_filter;
    std::vector<char> m_filterZeros;
    int m_type;
    int m_save;
    CString m_help;
    int m_check;
    int m_nameRefused;
    int m_aborted;
    int m_panel;
    std::vector<char> m_nameBuffer;
};
