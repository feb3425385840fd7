#pragma once
// The child control (element type 2): a container that shows up to two named
// panes side by side (vertical) or one above the other, with a splitter bar
// between them. The split is a percentage of the room left beside the bar;
// a lock keeps the left (1) or right (2) pane's pixel size when the child is
// resized. A drag of the bar rewrites the percentage.
//
// Panes come from the keeper's own names or from the program (FindPane).
// Commands of controls inside go to the message target as (message, id,
// this window); a command with id 0 is swallowed, since id 0 means "close".
#include "classlib.h"
#include "controls/child/ChildLayout.h"
#include "controls/child/SplitterBar.h"
#include "controls/pane/IPaneCtrl.h"
#include "controls/pane/IPaneKeeper.h"
#include "paneloft/api.h"
#include "resizable/ResizableDialog.h"

class PANELOFT_API CIChildCtrl : public CResizableDialog, public CIPaneKeeper {
public:
    enum { BAR_ID = 101, BAR_MESSAGE = 2024 };

    // The first argument is not used.
    CIChildCtrl(int id, CWnd* parent, IChildElem* elem);
    ~CIChildCtrl() override;

    void Update(IElem* elem, int force) override;
    void GetBgCol(unsigned long& colour, int& isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void SetVisibleFlag(int visible) override;
    void InvalidateAll() override;
    void SizeChanged() override;
    void ChildAdopted(const char* name) override;
    int ChildIsVisible(const char* name) override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void GetLeftWindow(CString& out);
    void SetLeftWindow(CString name);
    void GetRightWindow(CString& out);
    void SetRightWindow(CString name);
    void GetVertical(int& out);
    void SetVertical(int vertical);
    void GetSplitterPos(float& out);
    void SetSplitterPos(float pos);
    void GetShowSplitter(int& out);
    void SetShowSplitter(int show);
    void GetLock(int& out);
    void SetLock(int lock);
    void SetMessage(int message, CWnd* target);

    void ResetSplitter();
    void UpdateSplitterPos();
    void InitLayout() {}

    CIPaneCtrl* GetLeftPane() const { return m_left; }
    CIPaneCtrl* GetRightPane() const { return m_right; }
    CSplitterBar* GetSplitterBar() const { return m_bar; }
    IChildElem* GetChildElem() { return m_elem; }

protected:
    IChildElem* m_elem;
    int m_message;
    CWnd* m_target;
    int m_lockedSize;
    CIPaneCtrl* m_left;
    CIPaneCtrl* m_right;
    CSplitterBar* m_bar;

    void AdjustSplitter();
    void SetSide(int right, CString name);
    int Extent();

    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    LRESULT OnBarNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
