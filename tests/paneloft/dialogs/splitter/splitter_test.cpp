// Splitter windows bound to a dialog's static control, dragged with real
// mouse input: the panes meet the splitter, the parent hears of the move once,
// Escape cancels, and a splitter with no room does not start a drag.
#include <gtest/gtest.h>

#include <vector>

#include "classlib.h"
#include "dialogs/splitter/SplitterWnd.h"

namespace {

void Pump()
{
    for (int i = 0; i < 8; ++i) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
}

// Input queued at once: the drag loop reads it in order once messages run.
void QueueMouse(DWORD flags, CPoint screen)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = static_cast<LONG>((screen.x * 65535LL + w / 2) / (w - 1));
    in.mi.dy = static_cast<LONG>((screen.y * 65535LL + h / 2) / (h - 1));
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof in);
}

void QueueKey(WORD vk)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof in[0]);
}

// A parent with a left pane (10), the splitter (11) and a right pane (12);
// it records the message the splitter sends.
class Host : public CWnd {
public:
    std::vector<std::pair<int, LPARAM>> moves;
    Host()
    {
        CreateEx(0, AfxRegisterWndClass(0), "splitter host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                 CRect(40, 40, 440, 240), nullptr, 0);
        left.CreateEx(WS_EX_CLIENTEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 195, 200), this, 10);
        // A plain static control, as a dialog has it: the splitter subclasses it.
        ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_GRAYRECT, 196, 0, 8, 200, m_hWnd,
                          reinterpret_cast<HMENU>(11), ::GetModuleHandleA(nullptr), nullptr);
        right.CreateEx(WS_EX_CLIENTEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(205, 0, 400, 200), this, 12);
        ::SetForegroundWindow(m_hWnd);
        Pump();
    }
    ~Host() override { DestroyWindow(); }
    CRect Place(int id)
    {
        CRect r;
        GetDlgItem(id)->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }
    CPoint Screen(int x, int y)
    {
        CPoint p(x, y);
        ClientToScreen(&p);
        return p;
    }
    CWnd left, right;

protected:
    LRESULT OnMoved(WPARAM wParam, LPARAM lParam)
    {
        moves.push_back({static_cast<int>(static_cast<INT_PTR>(wParam)), lParam});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Host, CWnd)
ON_MESSAGE(WM_APP + 7, OnMoved)
END_MESSAGE_MAP()

void Bind(Host& host, CxSplitterWnd& splitter)
{
    splitter.SetMinWidth(150, 150);   // the binding puts 10 and 10 in place
    ASSERT_EQ(splitter.BindWithControl(&host, 11), 1);
    EXPECT_EQ(splitter.GetMinimum(0), 10);
    EXPECT_EQ(splitter.GetMinimum(1), 10);
    EXPECT_TRUE(splitter.GetStyle() & SS_NOTIFY);
    splitter.AttachAsLeftPane(10ul);
    splitter.AttachAsRightPane(&host.right);
    splitter.SetMessage(WM_APP + 7);
}

TEST(SplitterWindow, DragMovesThePanesAndTellsTheParentOnce)
{
    Host host;
    CxSplitterWnd splitter;
    Bind(host, splitter);
    QueueMouse(0, host.Screen(200, 100));
    QueueMouse(MOUSEEVENTF_LEFTDOWN, host.Screen(200, 100));
    QueueMouse(0, host.Screen(220, 100));
    QueueMouse(0, host.Screen(240, 100));
    QueueMouse(MOUSEEVENTF_LEFTUP, host.Screen(240, 100));
    Pump();
    EXPECT_EQ(host.Place(11).left, 196 + 40);
    EXPECT_EQ(host.Place(10).right, 196 + 40 - 1);
    EXPECT_EQ(host.Place(12).left, 204 + 40 + 1);
    EXPECT_EQ(host.Place(10).left, 0);
    EXPECT_EQ(host.Place(12).right, 400);
    ASSERT_EQ(host.moves.size(), 1u);
    EXPECT_EQ(host.moves[0].first, 40);
    EXPECT_EQ(host.moves[0].second, 11);

    // A drag that ends where it began moves nothing and says nothing.
    QueueMouse(MOUSEEVENTF_LEFTDOWN, host.Screen(240, 100));
    QueueMouse(0, host.Screen(260, 100));
    QueueMouse(0, host.Screen(240, 100));
    QueueMouse(MOUSEEVENTF_LEFTUP, host.Screen(240, 100));
    Pump();
    EXPECT_EQ(host.Place(11).left, 236);
    EXPECT_EQ(host.moves.size(), 1u);
    splitter.Unbind();
}

TEST(SplitterWindow, EscapeCancelsTheDrag)
{
    Host host;
    CxSplitterWnd splitter;
    Bind(host, splitter);
    const CRect left = host.Place(10);
    QueueMouse(0, host.Screen(200, 100));
    QueueMouse(MOUSEEVENTF_LEFTDOWN, host.Screen(200, 100));
    QueueMouse(0, host.Screen(150, 100));
    QueueKey(VK_ESCAPE);
    QueueMouse(MOUSEEVENTF_LEFTUP, host.Screen(150, 100));
    Pump();
    EXPECT_EQ(host.Place(11).left, 196);
    EXPECT_EQ(host.Place(10), left);
    EXPECT_TRUE(host.moves.empty());
    EXPECT_EQ(::GetCapture(), nullptr);
    splitter.Unbind();
}

TEST(SplitterWindow, NoRoomStartsNoDrag)
{
    Host host;
    CxSplitterWnd splitter;
    Bind(host, splitter);
    splitter.SetMinWidth(200, 200);
    QueueMouse(0, host.Screen(200, 100));
    QueueMouse(MOUSEEVENTF_LEFTDOWN, host.Screen(200, 100));
    QueueMouse(0, host.Screen(240, 100));
    QueueMouse(MOUSEEVENTF_LEFTUP, host.Screen(240, 100));
    Pump();
    EXPECT_EQ(host.Place(11).left, 196);
    EXPECT_TRUE(host.moves.empty());
    splitter.Unbind();
}

}  // namespace
