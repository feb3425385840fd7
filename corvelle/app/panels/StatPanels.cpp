// The stat panels of the main dialog: the core's refresh call-back, the
// refresh of the default info control from the stat record, the info
// control's maker and the verb call-backs.
#include "app/WclientDlg.h"

#include "app/panels/ClientInfoCtrl.h"
#include "app/panels/PanelCore.h"
#include "app/panels/StatPanels.h"
#include "app/skin/ControlFactory.h"
#include "mirelith/client.h"

// With no core these forwarders answer null or 0, so a caller handles a missing core exactly as it
// handles a missing stat record or an empty list.
RVStat* VulkPanelCore::PanelStats() { return m_core ? m_core->GetStats() : nullptr; }
const char* VulkPanelCore::PanelCidName(Cid object) { return m_core ? m_core->GetCidName(object) : nullptr; }
int VulkPanelCore::PanelCidIcons(Cid object, unsigned short* slots, int max)
{
    return m_core ? m_core->GetCidIconList(object, slots, max) : 0;
}
unsigned short VulkPanelCore::PanelVerbs(const char** verbs, const char** panels, int max)
{
    return m_core ? m_core->GetPlayerVerbList(verbs, panels, max) : 0;
}

// The panel and verb flags are copied into locals because the record's own flags are cleared along
// the way and the return value still needs them. With 0 panels, 3 verbs and verbsChanged set it
// returns 1; with the same counts and only linesChanged set it returns shownBefore.
int ApplyStatRecord(RVStat* stat, CClientInfoCtrl* ctrl, int given, int shownBefore)
{
    if (given) stat->panelsChanged = stat->linesChanged = stat->verbsChanged = 1;
    const int panelsChanged = stat->panelsChanged != 0;
    const int verbsChanged = stat->verbsChanged != 0;
    if (panelsChanged) {
        // Each flag is cleared before its control call, so a change flagged during that call is
        // not lost but stays for a later pass.
        stat->panelsChanged = 0;
        ctrl->SetStatPanels(stat->panels, stat->panelCount, CClientInfoCtrl::PanelIndexOf(stat));
    }
    if (stat->linesChanged) {
        stat->linesChanged = 0;
        ctrl->SetStatLines(stat->lines, stat->lineCount);
    }
    if (verbsChanged) {
        stat->verbsChanged = 0;
        ctrl->SetVerbPanels(stat->verbs, stat->verbPanels, stat->verbCount);
        ctrl->SetVerbList(stat->verbs, stat->verbPanels, stat->verbCount);
    }
    if (stat->panelCount == 0 && stat->verbCount == 0) return 0;
    if ((panelsChanged && stat->panelCount != 0) || (verbsChanged && stat->verbCount != 0)) return 1;
    return shownBefore;
}

void CWclientDlg::RefreshStatPanels(CClientInfoCtrl* given)
{
    ElemEntry* entry = GetDefaultElement(CTRL_TYPE_INFO);
    // IsAlive comes first because dynamic_cast reads the object, which must not happen through a
    // pointer to a destroyed control.
    CClientInfoCtrl* registered =
        entry && ElemRegistry::IsAlive(entry->control) ? dynamic_cast<CClientInfoCtrl*>(entry->control) : nullptr;
    RVStat* stat = m_panelCore.PanelStats();
    // Without a record the hide command runs on each call, with no comparison against the earlier
    // state.
    if (!stat) {
        m_panelsShown = 0;
        if (registered) {
            CString onHide;
            registered->GetOnHide(onHide);
            RunCommand(onHide, SourceSkin, 0, 0, nullptr, 0, 0);
        }
        return;
    }
    CClientInfoCtrl* ctrl = given;
    if (registered) {
        // When another control is registered as the default, the given one gets nothing and the
        // change flags stay set for the registered one.
        if (given && given != registered) return;
        ctrl = registered;
    }
    if (!ctrl) {
        m_panelsShown = 0;
        return;
    }
    const int show = ApplyStatRecord(stat, ctrl, given != nullptr, m_panelsShown);
    if (show == m_panelsShown) return;
    // The new state is stored before the command runs, so a refresh started by that command
    // compares against it and does not run the command again.
    m_panelsShown = show;
    CString command;
    if (show)
        ctrl->GetOnShow(command);
    else
        ctrl->GetOnHide(command);
    RunCommand(command, SourceSkin, 0, 0, nullptr, 0, 0);
}

void CWclientDlg::RefreshStats_CIO() { RefreshStatPanels(nullptr); }

CIWindowCtrl* MakeInfo(CWclientDlg* dlg, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    CClientInfoCtrl* info = new CClientInfoCtrl(ctrlId, parent, static_cast<IInfoElem*>(elem));
    info->SetCore(&dlg->GetPanelCore());
    info->SetRenderManager(&dlg->GetWorldRenderManager());
    info->SetStatHoverCallback(StatusTextCallback);
    info->SetVerbHoverCallback(VerbStatusCallback);
    info->SetVerbClickCallback(VerbLinkCallback);
    info->SetClientEventHandler(dlg);
    // This comes last because the refresh already pushes panels, lines and verbs into the control,
    // which needs its core and call-backs by then. The pointer is passed along since the registry
    // may not know the control yet.
    dlg->RefreshStatPanels(info);
    return info;
}

int VerbLinkCallback(CWnd*, const char* verb)
{
    CWclientDlg* dlg = g_clientDlg;
    const char* text = dlg && verb ? dlg->GenVerbText(verb) : nullptr;
    if (text) dlg->ParseCommand(text, 1, 0);
    return 1;
}

int VerbStatusCallback(CWnd* wnd, const char* verb)
{
    CWclientDlg* dlg = g_clientDlg;
    const char* help = nullptr;
    // A null verb passes null on, while a verb without help text passes an empty string, so the
    // status call-back can tell the two apart.
    if (dlg && verb) {
        const char* text = dlg->GenVerbText(verb);
        help = text ? dlg->GetHelpStr(text) : nullptr;
        if (!help) help = "";
    }
    return StatusTextCallback(wnd, help);
}
