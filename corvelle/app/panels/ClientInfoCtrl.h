#pragma once
// CClientInfoCtrl: the client's info control. Its tabs are the world's stat
// panels, then the verb panels, filled from the core's stat record.
#include <vector>

#include "controls/info/IInfoCtrl.h"

class CStatPanelGrid;
class CVerbPanelGrid;
class MapRenderManager;
class PanelCore;

class CClientInfoCtrl : public CIInfoCtrl {
public:
    CClientInfoCtrl(int id, CWnd* parent, IInfoElem* elem);
    ~CClientInfoCtrl() override;

    // Not owned.
    void SetCore(PanelCore* core) { m_core = core; }
    PanelCore* GetCore() const { return m_core; }
    void SetRenderManager(MapRenderManager* manager) { m_manager = manager; }
    MapRenderManager* GetRenderManager() const { return m_manager; }
    void SetStatHoverCallback(GridTextCallback fn) { m_statHover = fn; }
    void SetVerbHoverCallback(GridTextCallback fn) { m_verbHover = fn; }
    void SetVerbClickCallback(GridTextCallback fn) { m_verbClick = fn; }

    void SetStatPanels(const char** names, int count, int index);
    void SetVerbPanels(const char** verbs, const char** panels, int count);
    void SetStatLines(const RVStatLine* lines, int count);
    void SetVerbList(const char** verbs, const char** panels, int count);
    // The tick: the active page re-reads its icons.
    void RefreshActivePage();

    void RefreshInfo() override;
    CWnd* GetDropWindow() override;
    int GetDragDropName(CPoint pt, CString& name) override;
    int HitCid(CPoint pt, Cid& cid, int& x, int& y, int& iconX, int& iconY) override;

    int GetStatPageCount() const { return static_cast<int>(m_statPages.size()); }
    int GetVerbPageCount() const { return static_cast<int>(m_verbPages.size()); }
    CStatPanelGrid* GetStatPage(int i) const { return m_statPages[i]; }
    CVerbPanelGrid* GetVerbPage(int i) const { return m_verbPages[i]; }
    CStatPanelGrid* ActiveStatPage();
    CVerbPanelGrid* ActiveVerbPage();

    // The tab to select for a record: its current panel, or -1 while a verb
    // tab shows (a non-zero index equal to the panel count).
    static int PanelIndexOf(const RVStat* stat);

protected:
    void SyncPages(int type, const std::vector<CString>& names, int index);

    std::vector<CStatPanelGrid*> m_statPages;
    std::vector<CVerbPanelGrid*> m_verbPages;
    PanelCore* m_core;
    MapRenderManager* m_manager;
    GridTextCallback m_statHover;
    GridTextCallback m_verbHover;
    GridTextCallback m_verbClick;
};

// The call-backs the factory hands to every info control.
int VerbLinkCallback(CWnd* wnd, const char* verb);
int VerbStatusCallback(CWnd* wnd, const char* verb);
