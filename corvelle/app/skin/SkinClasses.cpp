// The window library's main window in the control factory: the main-window
// operations the builders use. Installed by the main dialog at start-up; the
// control kinds' makers are the factory's own table (ControlFactory.cpp).
#include "app/WclientDlg.h"

#include "app/skin/ControlFactory.h"
#include "controls/mainwin/IMainCtrl.h"

namespace {

CIMainCtrl* AsMain(CIWindowCtrl* ctrl) { return dynamic_cast<CIMainCtrl*>(ctrl); }

// The resizable layout of a container that is a skin main window.
CResizableLayout* LayoutOf(CWnd* container) { return dynamic_cast<CResizableLayout*>(container); }

class MainWindowKind : public SkinWindowKind {
public:
    CIWindowCtrl* MakeMainWindow(CWnd* parent, IMainElem* elem) override
    {
        return new CIMainCtrl(0, parent, elem);
    }
    // No pane class yet: panes are reported by the builders and not built.
    CIWindowCtrl* MakePane(CWnd*, IMainElem*) override { return nullptr; }
    void MakeTopWindow(CIWindowCtrl* main) override
    {
        if (CIMainCtrl* m = AsMain(main))
            m->MakeMainWindow();
    }
    void SetMessage(CIWindowCtrl* main, UINT message, CWnd* target) override
    {
        if (CIMainCtrl* m = AsMain(main))
            m->SetMessage(static_cast<int>(message), target);
    }
    int IsTranslucent(CIWindowCtrl* main) override
    {
        CIMainCtrl* m = AsMain(main);
        if (!m)
            return 0;
        int alpha = 255, none = 1;
        unsigned long colour = 0;
        m->GetAlpha(alpha);
        m->GetTransparentCol(colour, none);
        return alpha < 255 || !none;
    }
    int IsPane(CIWindowCtrl* ctrl) override
    {
        CIMainCommonCtrl* m = dynamic_cast<CIMainCommonCtrl*>(ctrl);
        int pane = 0;
        if (m)
            m->GetPane(pane);
        return pane;
    }
    void AddAnchor(CWnd* container, CWnd* child, CSize a1, CSize a2) override
    {
        if (CResizableLayout* layout = LayoutOf(container))
            if (child && child->m_hWnd)
                layout->AddAnchor(child->m_hWnd, a1, a2);
    }
    void RemoveAnchor(CWnd* container, CWnd* child) override
    {
        if (CResizableLayout* layout = LayoutOf(container))
            if (child && child->m_hWnd)
                layout->RemoveAnchor(child->m_hWnd);
    }
    void ResetLayout(CWnd* container) override
    {
        if (CResizableLayout* layout = LayoutOf(container))
            layout->ResetLayout();
    }
    void SetStatusText(CIWindowCtrl* main, const char* text) override
    {
        if (CIMainCtrl* m = AsMain(main))
            if (CVStatusBar* bar = m->GetStatusCtrl())
                bar->SetText(text ? text : "");
    }
};

MainWindowKind g_mainWindowKind;

} // namespace

void InstallSkinClasses(CWclientDlg* dlg)
{
    dlg->SetWindowKind(&g_mainWindowKind);
}
