#pragma once
// Main windows of a skin: CIMainCommonCtrl, the abstract window control that
// main windows and panes share, and CIMainCtrl, the top-level window (an
// element of type 1 that is not a pane) on a skinned dialog.
//
// A main window owns its title, title bar, status bar, caption buttons, icon,
// background picture and colours, transparency and alpha, minimised and
// maximised state, caption flashing, and the names of its macro set and menu.
// Its commands and close requests become one message posted to the program
// (SetMessage): wParam the command id (0 for a close request), lParam the
// window. Key messages go to the program's TranslateKey before the dialog.
#include "classlib.h"
#include "controls/base/DialogSK.h"
#include "controls/base/IWindowCtrl.h"
#include "controls/mainwin/VStatusBar.h"
#include "mirelith/events.h"
#include "paneloft/api.h"

class IMacroInfo;
class ClassyCallback;

class PANELOFT_API CIMainCommonCtrl : public CIWindowCtrl {
public:
    CIMainCommonCtrl();
    ~CIMainCommonCtrl() override;

    // Virtual operations continuing CIWindowCtrl's, in slot order.
    virtual void GetPane(int& out) = 0;
    virtual void GetScrollFlag(int& out) = 0;
    virtual void GetIcon(CString& out) = 0;
    virtual void SetPane(int pane) = 0;
    virtual void SetScrollFlag(int scroll) = 0;
    virtual void SetIcon(CString name) = 0;

    // Both pass on to every control inside the window.
    void InvalidateAll() override;
    void SizeChanged() override;
};

// A member function handed to the core's timer: call(object) runs it.
struct PANELOFT_API GlobalTimerCall {
    void (*call)(void* object);
    void* object;
};
// The function given to GlobalTimer::Start with a GlobalTimerCall as its data.
PANELOFT_API void GlobalTimerMemberCallback(void* data);
template <class T, void (T::*F)()>
void GlobalTimerThunk(void* object)
{
    (static_cast<T*>(object)->*F)();
}

// The interval of one caption toggle for a caret blink time in milliseconds:
// the time as it is, split into seconds and microseconds; INFINITE (the caret
// does not blink) and 0 give 500 ms.
PANELOFT_API timeval FlashInterval(unsigned int blinkMs);

// Moves an outer window rectangle onto a work area: a width or height not
// smaller than the area's is cut to it; a rectangle lying beyond an edge is
// moved so that one pixel of it is inside. True when anything changed.
PANELOFT_API bool FitRectToWorkArea(CRect& r, const CRect& work);

// A 32 x 32 icon of 32 bits a pixel with an all-zero mask from 32 x 32
// pixels; null when it cannot be made. The caller destroys it.
PANELOFT_API HICON PixelsToIcon(const ColRGBA* px);

class PANELOFT_API CIMainCtrl : public CDialogSK, public CIMainCommonCtrl {
public:
    // id is ignored. parent null means the desktop (a top-level window with
    // its own task-bar button).
    CIMainCtrl(int id, CWnd* parent, IMainElem* elem);
    ~CIMainCtrl() override;

    // ---- window-control side ----
    using CIMainCommonCtrl::PutFile;
    int PutFile(FILE* file, CString name) override;
    int PutFile(CString name) override;
    void Update(IElem* elem, int force) override;
    void GetTrueClientRect(CRect& r) override;
    using CDialogSK::GetTotalClientRect;
    void GetPos(CRect& r) override;
    void SetPos(CRect r) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void SetVisibleFlag(int visible) override;
    void SetDisabledFlag(int disabled) override;
    void SetDefaultFlag(int isDefault) override;
    void SetBorder(int border) override;
    void SetFlash(int count) override;
    void GetPane(int& out) override;
    void GetScrollFlag(int& out) override;
    void GetIcon(CString& out) override;
    void SetPane(int pane) override;
    void SetScrollFlag(int scroll) override;
    void SetIcon(CString name) override;
    using CDialogSK::GetIcon;
    using CDialogSK::SetIcon;

    // ---- dialog side, in slot order after GetScrollPosition ----
    virtual void SetMacro(CString name);
    virtual void SetMenu(CString name);
    using CDialogSK::SetMenu;
    virtual void SetTitle(CString title);
    virtual void SetTitlebar(int on);
    virtual void SetStatusbar(int on);
    virtual void SetResize(int on);
    virtual void SetClose(int on);
    virtual void SetMinimize(int on);
    virtual void SetFile(CString name);
    virtual void SetImageMode(int mode);
    virtual void SetAspectFlag(int keep);
    virtual void SetTransparentCol(unsigned long colour, int isNone);
    virtual void SetAlpha(int alpha);
    virtual void SetMinimized(int minimized);
    virtual void SetMaximized(int maximized);
    virtual void SetOnClose(CString command);
    virtual void MakeMainWindow();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Of the skin's controls only bars shape their windows; other children
    // (containers, the status bar, windows of the program) may be shaped.
    BOOL MayHaveWindowRgn(HWND child) const override;
    // No default focus: making a window must not activate it.
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;

    // ---- non-virtual ----
    void SetMessage(int message, CWnd* wnd);
    int GetCommandMessage() const { return m_message; }
    CWnd* GetMessageWnd() const { return m_messageWnd; }
    IMacroInfo* GetMacroTable() { return m_macroTable; }
    void SetMacroTable(IMacroInfo* table) { m_macroTable = table; }
    // The status bar while the status-bar flag is on, else null.
    CVStatusBar* GetStatusCtrl();
    // Null: the program main window's big icon.
    void UpdateMasterIcon(HICON icon);
    HICON GetOwnIcon() const { return m_ownIcon; }
    int PutIcon(FILE* file, CString name);
    int PutIcon(CString name);

    void GetTitle(CString& out);
    void GetTitlebar(int& out);
    void GetStatusbar(int& out);
    void GetResize(int& out);
    void GetClose(int& out);
    void GetMinimize(int& out);
    void GetFile(CString& out);
    void GetImageMode(int& out);
    void GetAspectFlag(int& out);
    void GetTransparentCol(unsigned long& colour, int& isNone);
    void GetAlpha(int& out);
    void GetMinimized(int& out);
    void GetMaximized(int& out);
    void GetMacro(CString& out);
    void GetMenu(CString& out);
    using CDialogSK::GetMenu;
    void GetOnClose(CString& out);

    IMainElem* GetMainElem() { return m_mainElem; }

protected:
    IMainElem* m_mainElem;
    CVStatusBar m_statusBar;
    int m_message;
    CWnd* m_messageWnd;
    IMacroInfo* m_macroTable;
    HICON m_ownIcon;
    HICON m_masterIcon;
    GlobalTimerCall m_flashCall;
    GlobalTimer m_flashTimer;
    CBrush* m_backBrush;
    CRect m_sizeLoopRect;
    // The constructor's Update: the status bar is made once, after it, with
    // the size grip the can-resize flag gives (not made and made again).
    int m_firstUpdate = 0;
    // During the constructor's Update of a hidden window in its normal state:
    // setters record place and style bits only; FinishRecording then makes
    // the status bar and places and frames the window once.
    int m_recording = 0;
    void FinishRecording();
    void MakeStatusBar();

    void OnClose();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnSetFocus(CWnd* old);
    void OnSize(UINT type, int cx, int cy);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnEnterSizeMove();
    void OnExitSizeMove();
    UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

    // One flash tick.
    void FlashStep();
    void StopFlash();
    // Height of the status bar while it exists, else 0.
    int StatusBarHeight();
    // The frame that the style (without the maximised bit) and a menu with
    // items add around the client area.
    CRect FrameInsets();
    void ShowBigIcon();
    static void PutIconCallback(ClassyCallback* callback);
    static void PutFileCallback(ClassyCallback* callback);
    // Style bits on or off; true when they changed.
    bool ChangeStyle(DWORD bits, int on);
    void SetPlacement(WINDOWPLACEMENT& wp);
};
