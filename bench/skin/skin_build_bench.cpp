// Building the output controls of a large skin (each from its element, as
// the control factory does) beside creating the same rich edit windows bare,
// in one run.
//   bench_skin_build [ELEMENTS]
// Prints the seconds of each and their ratio (the goal is 2 at most).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "classlib.h"
#include "controls/text/IOutputCtrl.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (count < 1) count = 1;
    CRichEditCtrl::InitLibrary();
    HWND top = CreateWindowExA(0, "STATIC", "skin build bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 820,
                               620, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(top, SW_SHOW);
    Pump();
    CWnd* parent = CWnd::FromHandle(top);

    // Elements as a skin gives them: a place, a size, colours, a font and a style.
    std::vector<std::unique_ptr<IOutputElem>> elems;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<IOutputElem> e(new IOutputElem(("output" + std::to_string(i)).c_str()));
        e->pos = IPosition((i % 20) * 40, (i / 20 % 30) * 20);
        e->size = ISize(200, 100);
        e->fontFamily = "Tahoma,sans-serif";
        e->fontSize = IValue(10);
        e->backColor = IColor(250, 248, 240);
        e->textColor = IColor(20, 20, 20);
        e->linkColor = IColor(0, 90, 200);
        e->style = ".system {color: #008000; font-weight: bold}";
        elems.push_back(std::move(e));
    }

    double controls = 0, bare = 0;
    {
        std::vector<std::unique_ptr<CIOutputCtrl>> made;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) made.emplace_back(new CIOutputCtrl(1000 + i, parent, elems[i].get()));
        Pump();
        controls = Seconds(t0);
    }
    Pump();
    {
        std::vector<HWND> made;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            const IOutputElem& e = *elems[i];
            // The output control's own style, shown as the element shows it.
            HWND w = CreateWindowExA(0, "RichEdit20A", "", 0x44200844 | (e.isVisible ? WS_VISIBLE : 0),
                                     e.pos.x, e.pos.y, e.size.cx, e.size.cy, top, nullptr, nullptr, nullptr);
            made.push_back(w);
        }
        Pump();
        bare = Seconds(t0);
        for (HWND w : made) DestroyWindow(w);
    }
    std::printf("%d output controls from their elements: %.2f s (%.2f ms each)\n", count, controls, controls * 1000 / count);
    std::printf("%d bare rich edit windows:              %.2f s (%.2f ms each)\n", count, bare, bare * 1000 / count);
    std::printf("ratio %.2f\n", controls / bare);
    DestroyWindow(top);
    return 0;
}
