/*
 * Turns screen points into real mouse input: moves, presses and releases go through Send, which
 * places the pointer, queues one absolute event and pumps messages, so windows can react before
 * the next step.
 */
#include "input.h"

#include "fixture.h"

namespace {

void Send(DWORD flags, CPoint screen)
{
    ::SetCursorPos(screen.x, screen.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    // Absolute input runs from 0 to 65535 across the primary screen, so the last pixel, w - 1,
    // maps to 65535. Adding w / 2 rounds to the nearest unit.
    in.mi.dx = static_cast<LONG>((screen.x * 65535LL + w / 2) / (w - 1));
    in.mi.dy = static_cast<LONG>((screen.y * 65535LL + h / 2) / (h - 1));
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof in);
    for (int i = 0; i < 5; ++i) {
        ::Sleep(10);
        PumpMessages();
    }
}

}  // namespace

CPoint ScreenPoint(CWnd* wnd, CPoint client)
{
    ::ClientToScreen(wnd->GetSafeHwnd(), &client);
    return client;
}

void MouseMove(CPoint screen) { Send(0, screen); }
void MouseDown(CPoint screen) { Send(MOUSEEVENTF_LEFTDOWN, screen); }
void MouseUp(CPoint screen) { Send(MOUSEEVENTF_LEFTUP, screen); }

void MouseDrag(CPoint from, CPoint to, int steps)
{
    MouseMove(from);
    MouseDown(from);
    for (int i = 1; i <= steps; ++i)
        MouseMove(CPoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
    MouseUp(to);
}

void MouseClick(CPoint screen)
{
    MouseMove(screen);
    MouseDown(screen);
    MouseUp(screen);
}
