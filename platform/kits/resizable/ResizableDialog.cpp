/*
 * Gives a dialog anchored children and an optional size grip. WM_SIZE first updates the grip and
 * then, unless layout is suppressed, runs the inherited ArrangeLayout. A call to UpdateSizeGrip
 * before the dialog is visible makes no grip, so the handler for position changes tries again when
 * the dialog is shown. Destruction drops the anchors and the grip handle, since the windows behind
 * them go away.
 */
#include "resizable/ResizableDialog.h"

BEGIN_MESSAGE_MAP(CResizableDialog, CDialog)
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CResizableDialog::CResizableDialog() : m_suppressLayout(0), m_showGrip(TRUE), m_grip(nullptr) {}

CResizableDialog::CResizableDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_suppressLayout(0), m_showGrip(TRUE), m_grip(nullptr)
{
}

CResizableDialog::CResizableDialog(LPCSTR templateName, CWnd* parent)
    : CDialog(templateName, parent), m_suppressLayout(0), m_showGrip(TRUE), m_grip(nullptr)
{
}

CResizableDialog::~CResizableDialog() {}

CWnd* CResizableDialog::GetResizableWnd() const { return const_cast<CResizableDialog*>(this); }

BOOL CResizableDialog::OnInitDialog()
{
    BOOL result = CDialog::OnInitDialog();
    UpdateSizeGrip();
    return result;
}

void CResizableDialog::ShowSizeGrip(BOOL show)
{
    m_showGrip = show ? TRUE : FALSE;
    UpdateSizeGrip();
}

void CResizableDialog::DeferSizeGrip(BOOL defer)
{
    m_deferGrip = defer ? TRUE : FALSE;
    UpdateSizeGrip();
}

BOOL CResizableDialog::IsSizeGripVisible() const
{
    return m_grip && (::GetWindowLongPtrA(m_grip, GWL_STYLE) & WS_VISIBLE) != 0;
}

void CResizableDialog::UpdateSizeGrip()
{
    if (!m_hWnd || m_deferGrip) return;
    // A maximised window is not sized by its corner, so an existing grip is hidden but kept for
    // when the window is restored.
    const bool show = m_showGrip && !::IsZoomed(m_hWnd);
    // Made only when it is to show, in a window that shows.
    if (!m_grip && (!show || !(::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_VISIBLE))) return;
    const int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
    if (!m_grip) {
        // Created without WS_VISIBLE, so the check below finds it not yet as wanted and
        // SetWindowPos places and shows it.
        m_grip = ::CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_CLIPSIBLINGS | SBS_SIZEGRIP, 0, 0, cx, cy, m_hWnd,
                                   nullptr, ::GetModuleHandleA(nullptr), nullptr);
        if (!m_grip) return;
    }
    CRect r;
    ::GetClientRect(m_hWnd, &r);
    // Already in its corner, shown or hidden as it is to be, in front of the
    // other children: nothing to do.
    CRect now;
    ::GetWindowRect(m_grip, &now);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&now), 2);
    const bool visible = (::GetWindowLongPtrA(m_grip, GWL_STYLE) & WS_VISIBLE) != 0;
    // With 17 pixel scroll bars and a client area of 300 by 200, the place compared is (283, 183)
    // to (300, 200).
    if (visible == show && now == CRect(r.right - cx, r.bottom - cy, r.right, r.bottom) &&
        ::GetWindow(m_hWnd, GW_CHILD) == m_grip)
        return;
    ::SetWindowPos(m_grip, HWND_TOP, r.right - cx, r.bottom - cy, cx, cy,
                   SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CResizableDialog::SuppressLayout(int suppress)
{
    // A flag and not a count: one clearing call ends the suppression however often it was set, and
    // clearing it when it is not set still resets the margins.
    m_suppressLayout = suppress ? 1 : 0;
    if (!m_suppressLayout) ResetLayout();
}

void CResizableDialog::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimised window has an empty client area, and arranging would move the children to fit
    // that.
    if (type == SIZE_MINIMIZED) return;
    UpdateSizeGrip();
    if (!m_suppressLayout) ArrangeLayout();
}

void CResizableDialog::OnWindowPosChanged(WINDOWPOS* pos)
{
    CWnd::OnWindowPosChanged(pos);
    if (!m_grip && (pos->flags & SWP_SHOWWINDOW)) UpdateSizeGrip();
}

void CResizableDialog::OnDestroy()
{
    RemoveAllAnchors();
    m_grip = nullptr;  // destroyed with the dialog
    CWnd::OnDestroy();
}
