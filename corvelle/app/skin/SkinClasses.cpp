// The window library's main window in the control factory: the main-window
// operations the builders use. Installed by the main dialog at start-up; the
// control kinds' makers are the factory's own table (ControlFactory.cpp).
#include "app/WclientDlg.h"

#include "app/skin/ControlFactory.h"
#include "controls/mainwin/IMainCtrl.h"
#include "controls/pane/IPaneCtrl.h"

namespace {

CIMainCtrl* AsMain(CIWindowCtrl* ctrl) { return dynamic_cast<CIMainCtrl*>(ctrl); }
CIPaneCtrl* AsPane(CIWindowCtrl* ctrl) { return dynamic_cast<CIPaneCtrl*>(ctrl); }
CIPaneKeeper* AsKeeper(CIWindowCtrl* ctrl) { return dynamic_cast<CIPaneKeeper*>(ctrl); }

// The client's own class of the window library's pane: it derives and
// overrides nothing, so the client allocates and frees it.
class ClientPaneCtrl : public CIPaneCtrl {
public:
    using CIPaneCtrl::CIPaneCtrl;
};

// The resizable layout of a container that is a skin main window.
CResizableLayout* LayoutOf(CWnd* container) { return dynamic_cast<CResizableLayout*>(container); }

class MainWindowKind : public SkinWindowKind {
public:
    CIWindowCtrl* MakeMainWindow(CWnd* parent, IMainElem* elem) override
    {
        return new CIMainCtrl(0, parent, elem);
    }
    CIWindowCtrl* MakePane(CWnd* parent, IMainElem* elem) override
    {
        return new ClientPaneCtrl(0, parent, elem);
    }
    CIWindowCtrl* GetKeeper(CIWindowCtrl* pane) override
    {
        CIPaneCtrl* p = AsPane(pane);
        return p ? p->GetKeeper() : nullptr;
    }
    void SetKeeper(CIWindowCtrl* pane, CIWindowCtrl* keeper) override
    {
        if (CIPaneCtrl* p = AsPane(pane))
            p->SetKeeper(AsKeeper(keeper));
    }
    int KeeperHolds(CIWindowCtrl* keeper, const char* name) override
    {
        CIPaneKeeper* k = AsKeeper(keeper);
        return k && k->GetChild(name) ? 1 : 0;
    }
    void ChildAdopted(CIWindowCtrl* keeper, const char* name) override
    {
        if (CIPaneKeeper* k = AsKeeper(keeper))
            k->ChildAdopted(name);
    }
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
        int alpha = 255, none = 1;
        unsigned long colour = 0;
        if (CIMainCtrl* m = AsMain(main)) {
            m->GetAlpha(alpha);
            m->GetTransparentCol(colour, none);
        } else if (CIPaneCtrl* p = AsPane(main)) {
            p->GetAlpha(alpha);
            p->GetTransparentCol(colour, none);
        }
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
        // A control without anchors (-1) keeps its place and size: it follows
        // the top left corner with both edges.
        if (a1.cx < 0)
            a1 = a2 = CSize(0, 0);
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
