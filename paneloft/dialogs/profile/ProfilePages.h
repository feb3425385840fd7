#pragma once
// The profiler's pages: "Profile Code" (per-procedure times of a world in
// debug mode) and "Profile Network" (per-connection traffic of a world
// hosted here). Both show a sortable report list, an Average box and Copy;
// their buttons hand action codes to the client through the call-back.
#include "classlib.h"
#include "paneloft/api.h"

#include "dialogs/profile/ProfileTable.h"
#include "listctrl/XListCtrl.h"
#include "mirelith/types.h"
#include "resizable/ResizablePage.h"

#include <string>
#include <vector>

// A page's action call-back: the page and, on the code page, a pointer to
// the action (0 refresh, 1 start, 2 stop, 3 clear); the network page passes
// null. The result is not used.
typedef int (*ProfileActionCallback)(CWnd* page, void* data);

// What both pages share: the list, the sort state, the Average box, the
// accelerators and the clipboard.
class PANELOFT_API CVProfileListPage : public CResizablePage {
public:
    explicit CVProfileListPage(UINT templateId);
    ~CVProfileListPage() override;

    void SetCallback(ProfileActionCallback callback) { m_callback = callback; }
    int GetSortColumn() const { return m_sortColumn; }
    int IsDescending() const { return m_descending; }
    int IsAverage() const { return m_average; }
    CXListCtrl& GetList() { return m_list; }
    // The table as Copy puts it on the clipboard ("" when Copy does nothing).
    virtual std::string CopyText() = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Header clicks and divider drags.
    void OnSort(int column);
    virtual void ResizeAfterTrack(int column, int width) = 0;
    virtual void UpdateList() = 0;
    void OnAverage();
    void OnCopy();
    void PrepareList();
    // Fills row j with the cell texts on its stripe colour.
    void SetRow(int j, const std::vector<std::string>& cells);
    void TrimRows(int count);
    CWnd* ProfilerWindow();
    DECLARE_MESSAGE_MAP()

    ProfileActionCallback m_callback;
    HACCEL m_accel;
    int m_sortColumn;
    int m_descending;
    int m_average;
    CXListCtrl m_list;
};

class PANELOFT_API CVProfilePage : public CVProfileListPage {
public:
    explicit CVProfilePage(CWnd* parent = nullptr);
    ~CVProfilePage() override;

    // Replaces the page's records with copies of the core's.
    void SetProfile(int on, ProfileInfo* records, int count);
    int IsProfilingOn() const { return m_on; }
    const std::vector<proftable::ProcRecord>& GetRecords() const { return m_records; }
    std::string CopyText() override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void UpdateList() override;
    void ResizeColumns();
    void ResizeAfterTrack(int column, int width) override;
    void OnStart();
    void OnStop();
    void OnClear();
    void OnSize(UINT type, int cx, int cy);
    void Act(int action);
    DECLARE_MESSAGE_MAP()

    int m_on;
    bool m_hasRecords;
    std::vector<proftable::ProcRecord> m_records;
};

class PANELOFT_API CVNetworkProfilePage : public CVProfileListPage {
public:
    explicit CVNetworkProfilePage(CWnd* parent = nullptr);
    ~CVNetworkProfilePage() override;

    // Folds the report (the records change in place) and merges it into the
    // rows kept across reports.
    void SetProfile(NetworkProfileInfo* records, int count);
    const std::vector<proftable::NetRow>& GetRows() const { return m_rows.Rows(); }
    const std::vector<proftable::NetRow>& GetDisplayRows() const { return m_display; }
    UINT_PTR GetTimer() const { return m_timer; }
    std::string CopyText() override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void UpdateList() override;
    void ResizeColumns(int kept);
    void ResizeAfterTrack(int column, int width) override;
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void StartTimer();
    void StopTimer();
    DECLARE_MESSAGE_MAP()

    UINT_PTR m_timer;
    proftable::NetRows m_rows;
    std::vector<proftable::NetRow> m_display;
};
