#pragma once
// A dialog whose anchored children follow its size, with an optional size
// grip in the bottom-right corner of the client area.
#include "classlib.h"
#include "kits_api.h"
#include "resizable/ResizableLayout.h"

class KITS_API CResizableDialog : public CDialog, public CResizableLayout {
public:
    CResizableDialog();
    explicit CResizableDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CResizableDialog(LPCSTR templateName, CWnd* parent = nullptr);
    ~CResizableDialog() override;

    CWnd* GetResizableWnd() const override;

    // While set, size changes leave the anchored children where they are (the
    // grip still follows). Clearing it recomputes every child's margins from
    // its current place (ResetLayout).
    void SuppressLayout(int suppress);
    int IsLayoutSuppressed() const { return m_suppressLayout; }

    void ShowSizeGrip(BOOL show);
    // While set, no grip is made or moved (not even by OnInitDialog) and
    // ShowSizeGrip only records whether it is to show; clearing it updates
    // the grip.
    void DeferSizeGrip(BOOL defer);
    BOOL IsSizeGripVisible() const;
    // Puts the grip into the corner, in front of the other children (hidden
    // while the window is maximised); a grip already there is left alone.
    // The grip window is made the first time it is to show while the dialog
    // itself is shown (or when the dialog shows): a hidden one has none.
    void UpdateSizeGrip();
    HWND GetSizeGrip() const { return m_grip; }

protected:
    BOOL OnInitDialog() override;

    void OnSize(UINT type, int cx, int cy);
    void OnWindowPosChanged(WINDOWPOS* pos);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    int m_suppressLayout;
    BOOL m_showGrip;
    BOOL m_deferGrip = FALSE;
    HWND m_grip;
};
