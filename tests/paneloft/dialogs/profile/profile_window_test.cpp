// The profiler window with its real sheet, pages, list and header: which
// pages it shows and in what order, the code page's rows, stripes, button
// label and actions, header clicks that sort, Copy onto the clipboard, and
// closing that only hides.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib.h"
#include "dialogs/profile/ProfileDlg.h"
#include "dialogs/profile/profile_res.h"

namespace {

// Each round sleeps 10 ms, so the count also sets a minimum waiting time, which lets timers fire.
void Pump(int rounds = 3)
{
    for (int round = 0; round < rounds; ++round) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
}

// Builds the labels from the sheet's page objects and again from the tab control, and checks that
// they agree, so each call tests both. Without a tab control the second list is empty and the
// check fails as soon as there is a page.
std::string Tabs(CVProfileDlg& d)
{
    std::string s;
    for (int i = 0; i < d.GetSheet().GetPageCount(); ++i)
        s += std::string(i ? "|" : "") + (const char*)d.GetSheet().GetPage(i)->GetTabLabel();
    HWND tab = d.GetSheet().GetTabControl();
    // The tab control shows the same labels.
    const int n = tab ? (int)::SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0) : 0;
    std::string shown;
    for (int i = 0; i < n; ++i) {
        char text[64] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ::SendMessageA(tab, TCM_GETITEMA, i, (LPARAM)&item);
        shown += std::string(i ? "|" : "") + text;
    }
    EXPECT_EQ(shown, s);
    return s;
}

std::vector<int> g_actions;
int g_networkCalls = 0;
int RecordAction(CWnd*, void* data)
{
    // The number is copied during the call, so the pointer need not stay valid afterwards; -1
    // stands for a call without data.
    g_actions.push_back(data ? *static_cast<int*>(data) : -1);
    return 1;
}
int RecordNetwork(CWnd*, void* data)
{
    EXPECT_EQ(data, nullptr);
    ++g_networkCalls;
    return 1;
}

std::string Clipboard()
{
    std::string text;
    if (!::OpenClipboard(nullptr))
        return text;
    // The handle belongs to the clipboard: it is unlocked but not freed, and the text must be
    // copied before the clipboard is closed.
    if (HANDLE h = ::GetClipboardData(CF_TEXT))
        if (const char* p = static_cast<const char*>(::GlobalLock(h))) {
            text = p;
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    return text;
}

void ClickHeader(CXListCtrl& list, int column)
{
    HWND header = list.GetHeaderCtrl();
    RECT r;
    ::SendMessageA(header, HDM_GETITEMRECT, column, (LPARAM)&r);
    // The middle of the item, in the header's own coordinates, keeps the press away from the
    // dividers, where it would start a resize instead of a click.
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(header, WM_LBUTTONUP, 0, at);
    Pump();
}

std::string Column(CXListCtrl& list, int sub)
{
    std::string s;
    for (int i = 0; i < list.GetItemCount(); ++i)
        s += std::string(i ? " " : "") + (const char*)list.GetItemText(i, sub);
    return s;
}

} // namespace

TEST(ProfileWindow, PagesComeAndGoInTheirOrder)
{
    CVProfileDlg d(nullptr);
    ASSERT_TRUE(d.m_hWnd);
    EXPECT_FALSE(d.IsWindowVisible());
    EXPECT_EQ(Tabs(d), "Profile Network");
    d.EnableProfile(1);
    EXPECT_EQ(Tabs(d), "Profile Code|Profile Network");
    // Enabling a page that is already shown must not add it a second time.
    d.EnableProfile(1);
    d.EnableNetwork(1);
    EXPECT_EQ(Tabs(d), "Profile Code|Profile Network");
    d.EnableNetwork(0);
    EXPECT_EQ(Tabs(d), "Profile Code");
    EXPECT_EQ(d.NetworkEnabled(), 0);
    d.EnableNetwork(1);
    EXPECT_EQ(Tabs(d), "Profile Code|Profile Network");
    d.EnableProfile(0);
    EXPECT_EQ(Tabs(d), "Profile Network");
    // The code page is added last here but still comes first: the order is fixed and does not
    // follow the calls.
    d.EnableProfile(1);
    EXPECT_EQ(Tabs(d), "Profile Code|Profile Network");
    EXPECT_EQ(d.ProfileEnabled(), 1);
}

TEST(ProfileWindow, TheCodePageShowsSortsActsAndCopies)
{
    g_actions.clear();
    CVProfileDlg d(nullptr);
    d.EnableProfile(1);
    d.m_profilePage.SetCallback(RecordAction);
    d.ShowWindow(SW_SHOW);
    d.GetSheet().SetActivePage(&d.m_profilePage);
    Pump();
    CVProfilePage& page = d.m_profilePage;
    ASSERT_TRUE(page.m_hWnd);
    ProfileInfo rec[] = {{"look", 0.5f, 0.5f, 0.5f, 2}, {"walk", 0.25f, 0.25f, 3.0f, 6}, {"say", 1, 1, 1, 1}};
    // The first argument is the flag that later decides between "Start" and "Refresh" on the
    // button.
    page.SetProfile(0, rec, 3);
    Pump();
    CXListCtrl& list = page.GetList();
    EXPECT_EQ(Column(list, 0), "walk say look");   // real time, largest first
    EXPECT_EQ(Column(list, 3), "3.000 1.000 0.500");
    // Both start at 1, a value neither check expects, so a colour left unwritten would be noticed.
    COLORREF text = 1, back = 1;
    ASSERT_TRUE(list.GetItemColors(1, 2, &text, &back));
    EXPECT_EQ(text, RGB(0, 0, 0));
    EXPECT_EQ(back, 0xE0E0E0u);
    // Stripes alternate: row 1 is grey and row 2 white again. Either colour pointer may be null
    // when it is not wanted.
    ASSERT_TRUE(list.GetItemColors(2, 0, nullptr, &back));
    EXPECT_EQ(back, 0xFFFFFFu);
    EXPECT_EQ(list.m_HeaderCtrl.GetSortColumn(), 3);
    EXPECT_FALSE(list.m_HeaderCtrl.IsSortAscending());
    // The caller's names may go once the page has them.
    char name[] = "temporary";
    ProfileInfo once[] = {{name, 1, 1, 1, 1}};
    page.SetProfile(0, once, 1);
    name[0] = 'X';
    EXPECT_EQ(Column(list, 0), "temporary");
    // Restores the three records; the sort is still by real time, largest first, so the next click
    // on column 3 turns it.
    page.SetProfile(0, rec, 3);

    // The header sorts: the same column turns the direction, a new one sorts largest first.
    ClickHeader(list, 3);
    EXPECT_EQ(Column(list, 0), "look say walk");
    ClickHeader(list, 4);
    EXPECT_EQ(Column(list, 0), "walk look say");
    EXPECT_EQ(page.GetSortColumn(), 4);
    // Average divides the times, never the calls.
    page.CheckDlgButton(IDC_PROFILE_AVERAGE, BST_CHECKED);
    // CheckDlgButton only changes the mark and sends no notification, so the click command has to
    // be sent for the page to react.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROFILE_AVERAGE, BN_CLICKED),
                     (LPARAM)page.GetDlgItem(IDC_PROFILE_AVERAGE)->m_hWnd);
    // The rows stay ordered by calls, walk, look, say: 3/6 = 0.5, 0.5/2 = 0.25 and 1/1 = 1.
    EXPECT_EQ(Column(list, 3), "0.500 0.250 1.000");
    EXPECT_EQ(Column(list, 4), "6 2 1");
    // The Average box follows the right edge as the window grows.
    d.SetWindowPos(nullptr, 10, 10, 700, 300, SWP_NOZORDER);
    Pump();
    CRect box, client, listRect;
    page.GetDlgItem(IDC_PROFILE_AVERAGE)->GetWindowRect(&box);
    page.ScreenToClient(&box);
    page.GetClientRect(&client);
    list.GetWindowRect(&listRect);
    page.ScreenToClient(&listRect);
    EXPECT_TRUE(page.GetDlgItem(IDC_PROFILE_AVERAGE)->IsWindowVisible());
    EXPECT_GT(box.left, client.Width() / 2) << box.left << " " << client.Width();
    EXPECT_LE(box.right, client.right);
    // The box and the list must keep the same right margin, to within 4 pixels.
    EXPECT_NEAR(client.right - box.right, client.right - listRect.right, 4);
    POINT mid = {box.left + 4, (box.top + box.bottom) / 2};
    page.ClientToScreen(&mid);
    char cls[64] = "";
    // WindowFromPoint takes screen coordinates, hence the conversion. It finds the window really
    // on top at that spot, so a control covering the box would be caught; the class name only
    // serves the failure message.
    HWND at = ::WindowFromPoint(mid);
    ::GetClassNameA(at, cls, sizeof cls);
    EXPECT_EQ(at, page.GetDlgItem(IDC_PROFILE_AVERAGE)->m_hWnd) << cls;

    // Start reads by the last report's flag; each button hands its action on.
    char label[32] = "";
    page.GetDlgItemText(IDC_PROFILE_START, label, sizeof label);
    EXPECT_STREQ(label, "Start");
    for (int id : {IDC_PROFILE_START, IDC_PROFILE_STOP, IDC_PROFILE_CLEAR})
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)page.GetDlgItem(id)->m_hWnd);
    page.SetProfile(1, rec, 3);
    page.GetDlgItemText(IDC_PROFILE_START, label, sizeof label);
    EXPECT_STREQ(label, "Refresh");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROFILE_START, BN_CLICKED),
                     (LPARAM)page.GetDlgItem(IDC_PROFILE_START)->m_hWnd);
    // With the flag at 0 the three buttons send 1, 2 and 3. After the report with flag 1 the first
    // button sends 0 instead of 1.
    EXPECT_EQ(g_actions, (std::vector<int>{1, 2, 3, 0}));

    // Copy puts the table as shown on the clipboard.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROFILE_COPY, BN_CLICKED),
                     (LPARAM)page.GetDlgItem(IDC_PROFILE_COPY)->m_hWnd);
    const std::string copied = Clipboard();
    EXPECT_EQ(copied, page.CopyText());
    EXPECT_NE(copied.find("Profile results (average time)"), std::string::npos);
    // walk before say is the order by calls that the list shows, not the order in which the
    // records were passed.
    EXPECT_LT(copied.find("\nwalk "), copied.find("\nsay "));

    // Closing hides; the rows and the sort stay.
    d.SendMessage(WM_CLOSE);
    Pump();
    EXPECT_TRUE(::IsWindow(d.m_hWnd));
    EXPECT_FALSE(d.IsWindowVisible());
    d.ShowWindow(SW_SHOW);
    Pump();
    EXPECT_EQ(Column(list, 0), "walk look say");
    EXPECT_EQ(page.IsAverage(), 1);
}

TEST(ProfileWindow, TheNetworkPageRefreshesWhileActive)
{
    g_networkCalls = 0;
    CVProfileDlg d(nullptr);
    d.m_networkPage.SetCallback(RecordNetwork);
    d.ShowWindow(SW_SHOW);
    d.GetSheet().SetActivePage(&d.m_networkPage);
    Pump();
    CVNetworkProfilePage& page = d.m_networkPage;
    ASSERT_TRUE(page.m_hWnd);
    EXPECT_NE(page.GetTimer(), 0u);
    // Zeroed, so end is 0 and both connections count as open, and the second record's name stays
    // null, which makes its label fall back to the address.
    NetworkProfileInfo r[2] = {};
    r[0].name = "Ann";
    r[0].type = "client";
    r[0].count = 1;
    r[0].start = 1;
    r[0].in[0] = 2048;
    r[1].address = "10.0.0.2";
    r[1].type = "client";
    r[1].count = 1;
    r[1].start = 1;
    page.SetProfile(r, 2);
    Pump();
    CXListCtrl& list = page.GetList();
    EXPECT_EQ(Column(list, 0), "Ann IP: 10.0.0.2");
    EXPECT_EQ(Column(list, 2), "2.00 K 0 B");
    // The one-second refresh asks the client again.
    const int before = g_networkCalls;
    const DWORD start = ::GetTickCount();
    // Waits for the timer for at most 5 seconds. The unsigned difference stays right even when the
    // tick count wraps round to zero.
    while (g_networkCalls == before && ::GetTickCount() - start < 5000)
        Pump();
    EXPECT_GT(g_networkCalls, before);
    // Taken off the sheet, the page stops asking.
    d.EnableNetwork(0);
    // Taking the page off the sheet destroys its window and ends its timer, while the page object
    // lives on as a member of the dialog.
    EXPECT_EQ(page.m_hWnd, nullptr);
    EXPECT_EQ(page.GetTimer(), 0u);
    const int after = g_networkCalls;
    // 150 rounds of 10 ms last at least 1.5 s, longer than the one-second refresh, so a timer
    // still running would show up in the count.
    Pump(150);
    EXPECT_EQ(g_networkCalls, after);
    // Its rows stay for when it comes back.
    d.EnableNetwork(1);
    d.GetSheet().SetActivePage(&d.m_networkPage);
    Pump();
    // No new SetProfile call was made, so the new list must have been filled from what the page
    // itself kept.
    EXPECT_EQ(Column(page.GetList(), 0), "Ann IP: 10.0.0.2");
}
