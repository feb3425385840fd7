/*
 * Shows profiling figures in two property pages built on a shared list page. Records arrive
 * through each page's SetProfile; UpdateList sorts them and writes them row by row with SetRow.
 * The base class holds the sort column, direction and average switch, and calls the page's own
 * UpdateList when one changes. Requests go the other way through m_callback: the code page sends
 * an action number from its buttons, the network page a null action from its timer. The list must
 * be bound by the base OnInitDialog before PrepareList and the column setup run.
 */
#include "dialogs/profile/ProfilePages.h"

#include "controls/base/ModuleRes.h"
#include "dialogs/profile/profile_res.h"
#include "resizable/ResizableSheet.h"

#include <commctrl.h>

#include <cstring>
#include <ctime>

using namespace proftable;

namespace {

const COLORREF kEvenRow = 0xFFFFFF, kOddRow = 0xE0E0E0;
const UINT_PTR kRefreshTimer = 1;

// Takes the full-drag style off the list's header and gives it buttons.
void HeaderButtons(CXListCtrl& list)
{
    HWND header = list.GetHeaderCtrl();
    if (!header)
        return;
    // Reads the style first so that the header's other bits are kept.
    LONG_PTR style = ::GetWindowLongPtrA(header, GWL_STYLE);
    style = (style & ~(LONG_PTR)HDS_FULLDRAG) | HDS_BUTTONS;
    ::SetWindowLongPtrA(header, GWL_STYLE, style);
}

int ClientWidth(CWnd& wnd)
{
    CRect r;
    wnd.GetClientRect(&r);
    return r.Width();
}

} // namespace

// ---- what both pages share ----

BEGIN_MESSAGE_MAP(CVProfileListPage, CResizablePage)
ON_BN_CLICKED(IDC_PROFILE_AVERAGE, OnAverage)
ON_BN_CLICKED(IDC_PROFILE_COPY, OnCopy)
END_MESSAGE_MAP()

CVProfileListPage::CVProfileListPage(UINT templateId)
    : CResizablePage(templateId), m_callback(nullptr), m_accel(nullptr), m_sortColumn(0), m_descending(0),
      m_average(0)
{
    SetTemplateModule(PaneloftInstance());
}

CVProfileListPage::~CVProfileListPage() {}

void CVProfileListPage::DoDataExchange(CDataExchange* dx)
{
    CResizablePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROFILE_LIST, m_list);
    DDX_Check(dx, IDC_PROFILE_AVERAGE, m_average);
}

// Needs the list window that DDX_Control binds during the base OnInitDialog, so pages call it
// after that and before inserting columns.
void CVProfileListPage::PrepareList()
{
    m_accel = ::LoadAcceleratorsA(PaneloftInstance(), MAKEINTRESOURCEA(IDR_VPROFILE_ACCEL));
    m_list.AttachHeader();
    HeaderButtons(m_list);
}

BOOL CVProfileListPage::PreTranslateMessage(MSG* msg)
{
    if (msg->message >= 256 && msg->message <= 264 && m_accel && m_hWnd &&
        ::TranslateAcceleratorA(m_hWnd, m_accel, msg))
        return TRUE;
    return FALSE;
}

BOOL CVProfileListPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    HWND header = m_list.m_hWnd ? m_list.GetHeaderCtrl() : nullptr;
    // Only the list header's notifications are handled here; the rest go to the base class.
    if (!hdr || !header || hdr->hwndFrom != header)
        return CResizablePage::OnNotify(wParam, lParam, result);
    const NMHEADERA* nm = reinterpret_cast<const NMHEADERA*>(lParam);
    LRESULT r = 0;
    switch (hdr->code) {
    // A result of 1 refuses the drag for column 0, and 0 allows it for the others. The header may
    // send the A or the W form, so both are listed.
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
    case HDN_TRACKA:
    case HDN_TRACKW:
        // The names' divider stays where the layout puts it.
        r = nm->iItem == 0 ? 1 : 0;
        break;
    case HDN_ENDTRACKA:
    case HDN_ENDTRACKW:
        // The new width in cxy is valid only when the mask has HDI_WIDTH.
        if (nm->iItem > 0 && nm->pitem && (nm->pitem->mask & HDI_WIDTH))
            ResizeAfterTrack(nm->iItem, nm->pitem->cxy);
        break;
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
        OnSort(nm->iItem);
        break;
    default:
        return CResizablePage::OnNotify(wParam, lParam, result);
    }
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, r);
    // A dialog procedure answers WM_NOTIFY through DWLP_MSGRESULT, set above; a caller that passed
    // result gets the same value.
    if (result)
        *result = r;
    return TRUE;
}

void CVProfileListPage::OnSort(int column)
{
    // A second click on a column reverses it, and a new column starts descending. From Real Time,
    // clicking Calls sorts it descending, and clicking it again ascending.
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = 1;
    }
    UpdateList();
}

void CVProfileListPage::OnAverage()
{
    // Brings m_average up to date before the rows are sorted and formatted with it.
    UpdateData(TRUE);
    UpdateList();
}

void CVProfileListPage::OnCopy()
{
    const std::string text = CopyText();
    // With nothing to copy, the clipboard keeps its present contents.
    if (text.empty() || !::OpenClipboard(m_hWnd))
        return;
    ::EmptyClipboard();
    // The extra byte is the terminating null that CF_TEXT requires.
    if (HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1)) {
        if (void* p = ::GlobalLock(mem)) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            ::GlobalUnlock(mem);
            // Once SetClipboardData succeeds the system owns the memory, so it is freed here only
            // on failure.
            if (!::SetClipboardData(CF_TEXT, mem))
                ::GlobalFree(mem);
        } else {
            ::GlobalFree(mem);
        }
    }
    ::CloseClipboard();
}

void CVProfileListPage::SetRow(int j, const std::vector<std::string>& cells)
{
    // Adds at most one row, so callers fill the list in order from row 0. Existing rows are
    // overwritten in place, which keeps the scroll position.
    if (m_list.GetItemCount() < j + 1)
        m_list.InsertItem(j, "");
    // The shade follows the position, not the record, so the stripes still alternate after
    // sorting.
    const COLORREF back = j % 2 ? kOddRow : kEvenRow;
    for (size_t c = 0; c < cells.size(); ++c)
        m_list.SetItemText(j, (int)c, cells[c].c_str(), RGB(0, 0, 0), back);
}

// Removes surplus rows from the end and never adds any; SetRow does that.
void CVProfileListPage::TrimRows(int count)
{
    while (m_list.GetItemCount() > count)
        m_list.DeleteItem(m_list.GetItemCount() - 1);
}

// Returns null before the page has a window. FromHandle may give a temporary object, so callers
// use the pointer at once and do not store it.
CWnd* CVProfileListPage::ProfilerWindow()
{
    HWND root = m_hWnd ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    return root ? CWnd::FromHandle(root) : nullptr;
}

// ---- Profile Code ----

BEGIN_MESSAGE_MAP(CVProfilePage, CVProfileListPage)
ON_BN_CLICKED(IDC_PROFILE_START, OnStart)
ON_BN_CLICKED(IDC_PROFILE_STOP, OnStop)
ON_BN_CLICKED(IDC_PROFILE_CLEAR, OnClear)
ON_WM_SIZE()
END_MESSAGE_MAP()

CVProfilePage::CVProfilePage(CWnd*) : CVProfileListPage(IDD_VPROFILE_PAGE), m_on(0), m_hasRecords(false)
{
    m_sortColumn = PROC_REAL;
    m_descending = 1;
}

CVProfilePage::~CVProfilePage()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CVProfilePage::OnInitDialog()
{
    {
        // The block limits the resource switch to loading the template.
        PaneloftResources resources;
        CVProfileListPage::OnInitDialog();
    }
    PrepareList();
    m_list.InsertColumn(PROC_NAME, "Proc", LVCFMT_LEFT, 100);
    m_list.InsertColumn(PROC_SELF, "Self CPU", LVCFMT_RIGHT, 50);
    m_list.InsertColumn(PROC_TOTAL, "Total CPU", LVCFMT_RIGHT, 50);
    m_list.InsertColumn(PROC_REAL, "Real Time", LVCFMT_RIGHT, 50);
    m_list.InsertColumn(PROC_CALLS, "Calls", LVCFMT_RIGHT, 50);
    // Replaces the widths given to InsertColumn, which are only starting values.
    ResizeColumns();
    // Shows records that SetProfile received before the page had a window.
    UpdateList();
    RemoveAllAnchors();
    AddAnchor(IDC_PROFILE_AVERAGE, ANCHOR_TOP_RIGHT, ANCHOR_TOP_RIGHT);
    AddAnchor(IDC_PROFILE_LIST, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // FALSE tells the dialog manager not to move the focus to a control.
    return FALSE;
}

void CVProfilePage::SetProfile(int on, ProfileInfo* records, int count)
{
    m_records = CopyProcRecords(records, count);
    // Separates "no records yet" from an empty set: an empty set clears the list, while before the
    // first call the rows are left alone.
    m_hasRecords = true;
    m_on = on;
    UpdateList();
}

void CVProfilePage::UpdateList()
{
    // Sorting comes before the window test so that CopyText, which reads m_records, follows the
    // chosen order even without a window.
    if (m_hasRecords)
        SortProcs(m_records, m_sortColumn, m_descending != 0, m_average != 0);
    if (!m_hWnd || !m_list.m_hWnd)
        return;
    // Drawing is off while the rows are rewritten, to avoid flicker. It must be turned on again
    // below, and Invalidate then repaints the list once.
    m_list.SendMessage(WM_SETREDRAW, FALSE);
    m_list.m_HeaderCtrl.SetSort(m_sortColumn, !m_descending);
    SetDlgItemText(IDC_PROFILE_START, m_on ? "Refresh" : "Start");
    if (m_hasRecords) {
        TrimRows((int)m_records.size());
        for (size_t j = 0; j < m_records.size(); ++j) {
            std::vector<std::string> cells;
            for (int c = 0; c < PROC_COLUMNS; ++c)
                cells.push_back(ProcCell(m_records[j], c, m_average != 0));
            SetRow((int)j, cells);
        }
        // A changed row count can show or hide the scroll bar, which changes the client width the
        // columns are fitted to.
        ResizeColumns();
    }
    m_list.SendMessage(WM_SETREDRAW, TRUE);
    m_list.Invalidate();
}

void CVProfilePage::ResizeColumns()
{
    if (!m_list.m_hWnd)
        return;
    const std::vector<int> widths = ProcColumnWidths(ClientWidth(m_list));
    for (size_t c = 0; c < widths.size(); ++c)
        m_list.SetColumnWidth((int)c, widths[c]);
}

// The width from the drag is ignored; all columns are computed again from the client width.
void CVProfilePage::ResizeAfterTrack(int column, int)
{
    ResizeColumns();
    // The column snaps back to its place in the layout.
    (void)column;
}

BOOL CVProfilePage::OnSetActive()
{
    BOOL r = CVProfileListPage::OnSetActive();
    CWnd* top = ProfilerWindow();
    if (top && top->IsWindowVisible())
        UpdateList();
    return r;
}

void CVProfilePage::Act(int action)
{
    // The callback gets the address of a local, valid only during the call.
    if (m_callback)
        m_callback(this, &action);
}

// While profiling is on, the button reads "Refresh" and sends 0; otherwise it reads "Start" and
// sends 1. Stop sends 2 and Clear 3.
void CVProfilePage::OnStart() { Act(m_on ? 0 : 1); }
void CVProfilePage::OnStop() { Act(2); }
void CVProfilePage::OnClear() { Act(3); }

void CVProfilePage::OnSize(UINT type, int cx, int cy)
{
    CResizablePage::OnSize(type, cx, cy);
    // WM_SIZE can arrive before the list is bound, and a minimised window has no useful width to
    // share out.
    if (type != SIZE_MINIMIZED && m_list.m_hWnd)
        ResizeColumns();
}

std::string CVProfilePage::CopyText() { return m_hasRecords ? ProcCopyText(m_records, m_average != 0) : ""; }

// ---- Profile Network ----

BEGIN_MESSAGE_MAP(CVNetworkProfilePage, CVProfileListPage)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

static int64_t CounterFrequency()
{
    LARGE_INTEGER f;
    return ::QueryPerformanceFrequency(&f) ? f.QuadPart : 0;
}

CVNetworkProfilePage::CVNetworkProfilePage(CWnd*)
    : CVProfileListPage(IDD_VNETPROFILE_PAGE), m_timer(0), m_rows(CounterFrequency())
{
}

CVNetworkProfilePage::~CVNetworkProfilePage()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CVNetworkProfilePage::OnInitDialog()
{
    {
        PaneloftResources resources;
        CVProfileListPage::OnInitDialog();
    }
    PrepareList();
    const int w = ClientWidth(m_list);
    // The seven fractions add up to 1. For a width of 640 they give 180, 60 and five times 80,
    // together 640.
    m_list.InsertColumn(NET_USER, "User", LVCFMT_LEFT, (int)(w * 0.28125));
    m_list.InsertColumn(NET_TYPE, "Type", LVCFMT_LEFT, (int)(w * 0.09375));
    static const char* rest[] = {"In", "Out", "Time", "In (speed)", "Out (speed)"};
    // Relies on the five column constants from NET_IN on being consecutive and in the order of
    // rest.
    for (int c = 0; c < 5; ++c)
        m_list.InsertColumn(NET_IN + c, rest[c], LVCFMT_RIGHT, (int)(w * 0.125));
    ResizeColumns(-1);
    UpdateList();
    RemoveAllAnchors();
    AddAnchor(IDC_PROFILE_AVERAGE, ANCHOR_TOP_RIGHT, ANCHOR_TOP_RIGHT);
    AddAnchor(IDC_PROFILE_LIST, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    StartTimer();
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_list.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return FALSE;
}

void CVNetworkProfilePage::SetProfile(NetworkProfileInfo* records, int count)
{
    LARGE_INTEGER now;
    const int64_t counter = ::QueryPerformanceCounter(&now) ? now.QuadPart : 0;
    // Null records count as zero rows. When Merge returns false, the displayed rows stay as they
    // were.
    if (!m_rows.Merge(records, records ? count : 0, (uint32_t)std::time(nullptr), counter))
        return;
    m_display = m_rows.Rows();
    CWnd* top = ProfilerWindow();
    CResizableSheet* sheet = GetResizableSheet();
    // A hidden or inactive page still takes the new rows but does not draw them; OnSetActive does
    // that later.
    if (top && top->IsWindowVisible() && sheet && sheet->GetActivePage() == this)
        UpdateList();
}

void CVNetworkProfilePage::UpdateList()
{
    if (!m_hWnd || !m_list.m_hWnd)
        return;
    m_list.SendMessage(WM_SETREDRAW, FALSE);
    m_list.m_HeaderCtrl.SetSort(m_sortColumn, !m_descending);
    if (!m_display.empty()) {
        // Sorts only the displayed rows; the next successful merge replaces them, and they are
        // sorted again here.
        SortNet(m_display, m_sortColumn, m_descending != 0, m_average != 0);
        TrimRows((int)m_display.size());
        for (size_t j = 0; j < m_display.size(); ++j) {
            std::vector<std::string> cells;
            for (int c = 0; c < NET_COLUMNS; ++c)
                cells.push_back(NetCell(m_display[j], c, m_average != 0));
            SetRow((int)j, cells);
        }
    }
    m_list.SendMessage(WM_SETREDRAW, TRUE);
    m_list.Invalidate();
}

// kept is the column the user has just dragged, or -1 when the whole list is being fitted.
void CVNetworkProfilePage::ResizeColumns(int kept)
{
    if (!m_list.m_hWnd)
        return;
    std::vector<int> current;
    for (int c = 0; c < NET_COLUMNS; ++c)
        current.push_back(m_list.GetColumnWidth(c));
    const std::vector<int> widths = NetColumnWidths(current, ClientWidth(m_list), kept);
    for (size_t c = 0; c < widths.size(); ++c)
        if (widths[c] != current[c])
            m_list.SetColumnWidth((int)c, widths[c]);
}

void CVNetworkProfilePage::ResizeAfterTrack(int column, int width)
{
    // The dragged width is applied first because ResizeColumns starts from the widths the list
    // reports.
    m_list.SetColumnWidth(column, width);
    ResizeColumns(column);
}

BOOL CVNetworkProfilePage::OnSetActive()
{
    BOOL r = CVProfileListPage::OnSetActive();
    CWnd* top = ProfilerWindow();
    if (top && top->IsWindowVisible()) {
        UpdateList();
        // Asks for new figures at once instead of waiting up to a second for the timer.
        if (m_callback)
            m_callback(this, nullptr);
        StartTimer();
    }
    return r;
}

BOOL CVNetworkProfilePage::OnKillActive()
{
    // No refresh is requested while the other page is in front; OnSetActive starts the timer
    // again.
    StopTimer();
    return CVProfileListPage::OnKillActive();
}

void CVNetworkProfilePage::OnTimer(UINT_PTR id)
{
    if (id == kRefreshTimer && m_callback)
        m_callback(this, nullptr);
}

void CVNetworkProfilePage::OnDestroy()
{
    StopTimer();
    CVProfileListPage::OnDestroy();
}

void CVNetworkProfilePage::StartTimer()
{
    // A nonzero m_timer means the timer is running, so repeated calls do not start it again. If
    // SetTimer fails it returns 0, and the next call retries. The interval is 1000 ms.
    if (!m_timer && m_hWnd)
        m_timer = SetTimer(kRefreshTimer, 1000, nullptr);
}

void CVNetworkProfilePage::StopTimer()
{
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    // Cleared even if the window is already gone, so that a later StartTimer can set a new timer.
    m_timer = 0;
}

void CVNetworkProfilePage::OnSize(UINT type, int cx, int cy)
{
    CResizablePage::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED && m_list.m_hWnd)
        ResizeColumns(-1);
}

std::string CVNetworkProfilePage::CopyText() { return m_display.empty() ? "" : NetCopyText(m_display, m_average != 0); }
