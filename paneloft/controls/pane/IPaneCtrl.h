#pragma once
// A pane: a main element with is-pane set, shown as a borderless child dialog
// inside a container (child or tab control). It holds controls like a main
// window, has a title, icon, background picture, colours, transparency and
// alpha, and can scroll its content over a design size in either direction.
//
// Commands and pre-translation go to the top-level window that holds the
// pane; a pane that is its own top-level window (no parent) handles them as a
// plain dialog, so nothing is ever forwarded back to itself.
#include "classlib.h"
#include "controls/base/DialogSK.h"
#include "controls/mainwin/IMainCtrl.h"
#include "controls/pane/IPaneKeeper.h"
#include "controls/pane/PaneScroll.h"
#include "paneloft/api.h"

class ClassyCallback;

class PANELOFT_API CIPaneCtrl : public CDialogSK, public CIMainCommonCtrl {
public:
    // id is ignored; a null parent parks the pane under the program's main
    // window (hidden) until a container takes it.
    CIPaneCtrl(int id, CWnd* parent, IMainElem* elem);
    ~CIPaneCtrl() override;

    // ---- window-control side ----
    using CIMainCommonCtrl::PutFile;
    int PutFile(FILE* file, CString name) override;
    int PutFile(CString name) override;
    void Update(IElem* elem, int force) override;
    using CDialogSK::GetTotalClientRect;
    void GetPos(CRect& r) override;
    void SetPos(CRect r) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void SetBorder(int border) override;
    void GetPane(int& out) override;
    void GetScrollFlag(int& out) override;
    void GetIcon(CString& out) override;
    void SetPane(int pane) override;
    void SetScrollFlag(int scroll) override;
    void SetIcon(CString name) override;
    using CDialogSK::GetIcon;
    using CDialogSK::SetIcon;

    // ---- dialog side ----
    void GetScrollPosition(CPoint& pt) override;
    void GetTotalClientRect(LPRECT rect) const override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // ---- non-virtual ----
    CIPaneKeeper* GetKeeper() const { return m_keeper; }
    void SetKeeper(CIPaneKeeper* keeper) { m_keeper = keeper; }
    // With a handler: PaneAbandoned(this).
    void Abandoned();
    // A title change is sent (message, 0, this) to the window.
    void SetMessage(int message, CWnd* wnd);
    void SetTitle(CString title);
    void GetTitle(CString& out);
    void GetFile(CString& out);
    void GetImageMode(int& out);
    void GetAspectFlag(int& out);
    void GetTransparentCol(unsigned long& colour, int& isNone);
    void GetAlpha(int& out);
    void SetFile(CString name);
    void SetImageMode(int mode);
    void SetAspectFlag(int keep);
    void SetTransparentCol(unsigned long colour, int isNone);
    void SetAlpha(int alpha);
    int PutIcon(FILE* file, CString name);
    int PutIcon(CString name);
    HICON GetIconHandle() const { return m_ownIcon; }
    // Tells the nearest skin control among the parents that the icon changed.
    void UpdateIconInParent();
    IMainElem* GetMainElem() { return m_mainElem; }

    // Scrolling state.
    CSize GetDesignSize() const { return CSize(m_designWidth, m_designHeight); }
    int GetHScrollMax() const { return m_hMax; }
    int GetVScrollMax() const { return m_vMax; }
    int IsVisibleHScroll() const { return (m_barState & 2) != 0; }
    int IsVisibleVScroll() const { return (m_barState & 1) != 0; }
    int GetScrollPos32(int bar, BOOL tracking = FALSE);
    BOOL SetScrollPos32(int bar, int pos, BOOL redraw = TRUE);
    void ResetScrollbars();

protected:
    CIPaneKeeper* m_keeper;
    IMainElem* m_mainElem;
    int m_message;
    CWnd* m_messageWnd;
    HICON m_ownIcon;
    HICON m_masterIcon;
    CBrush* m_backBrush;
    int m_barState;
    int m_designWidth, m_designHeight;
    int m_hMax, m_vMax;
    int m_resetDepth;

    // which: 0 horizontal, 1 vertical, 3 both.
    void EnableScrollBars(int which, BOOL on);
    // The top-level window that holds the pane, or null when it is its own.
    CWnd* ForwardTarget() const;
    void ScrollContent(int dx, int dy);

    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
    void OnLButtonDown(UINT flags, CPoint pt);
    UINT OnGetDlgCode();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

    static void PutIconCallback(ClassyCallback* callback);
    static void PutFileCallback(ClassyCallback* callback);

private:
    void Scroll(int bar, UINT code, UINT thumb);
};
