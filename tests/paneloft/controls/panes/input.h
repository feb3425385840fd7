#pragma once
// Real mouse input for the container tests: the pointer moved and the left
// button pressed and released through the system's input queue, with the
// messages pumped after each step.
#include "classlib.h"

// Screen point of a window's client point.
CPoint ScreenPoint(CWnd* wnd, CPoint client);
void MouseMove(CPoint screen);
void MouseDown(CPoint screen);
void MouseUp(CPoint screen);
// Down at from, moves in steps to to, up at to.
void MouseDrag(CPoint from, CPoint to, int steps = 4);
void MouseClick(CPoint screen);
