// Styled world output into an output control at its default line cap, next to
// the same plain text put into a bare rich edit with EM_REPLACESEL.
//   bench_textview [LINES] [PUMP_EVERY] [both|view|plain]
// PUMP_EVERY: messages are pumped (one pass of the loop: paints, the view's
// flush) after every that many lines; 0 (the default) pumps once per 16 ms
// frame, as a loop whose world link yields every few milliseconds does.
//   bench_textview show [SECONDS]   a sample page to look at (screenshots)
//   bench_textview longline [KB] [LINE] [CAP]   one paragraph of that many KB of
//       words (1024 by default) into a view with that line length and
//       character cap (the view's defaults): the memory it adds
// Prints lines per second and memory for both, and the memory of the output
// control along the way (it stays flat once the cap is reached).
#include <windows.h>
#include <psapi.h>
#include <richedit.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "classlib.h"
#include "controls/text/IOutputCtrl.h"

namespace {

// User and kernel time of this process, seconds.
double Cpu()
{
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    auto sec = [](FILETIME f) {
        return (static_cast<double>(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) / 1e7;
    };
    return sec(k) + sec(u);
}

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

struct Mem {
    double privateMb, workingMb, peakWorkingMb;
};

Mem Memory()
{
    PROCESS_MEMORY_COUNTERS_EX pmc;
    ZeroMemory(&pmc, sizeof pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    const double mb = 1024.0 * 1024.0;
    return {pmc.PagefileUsage / mb, pmc.WorkingSetSize / mb, pmc.PeakWorkingSetSize / mb};
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// One pass of a loop that also reads the world: what is queued is handled,
// but once a frame (16 ms) has gone the world's input comes first again.
void PumpPass()
{
    LARGE_INTEGER f, start, now;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&start);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        QueryPerformanceCounter(&now);
        if (static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(f.QuadPart) >= 0.016) break;
    }
}

// A world's output: says, emotes, system lines, links, an occasional block.
std::string MarkupLine(int i)
{
    char buf[512];
    switch (i % 5) {
    case 0:
        std::snprintf(buf, sizeof buf,
                      "<font color=#808080>[%02d:%02d]</font> <b>Traveller%d</b> says, \"<i>Hello</i> there, "
                      "this is line %d.\"\n",
                      (i / 60) % 24, i % 60, i % 17, i);
        break;
    case 1:
        std::snprintf(buf, sizeof buf,
                      "<span class=\"emote\">The guard %d looks at you <u>suspiciously</u>.</span>\n", i);
        break;
    case 2:
        std::snprintf(buf, sizeof buf,
                      "You see <a href=\"?src=item%d;act=look\">a rusty key</a> and "
                      "<a href=\"?src=item%d;act=take\" title=\"Take it\">take it</a>.\n",
                      i, i);
        break;
    case 3:
        std::snprintf(buf, sizeof buf,
                      "<font face=\"Courier New,monospace\" size=2>HP %d/100 MP %d/50</font> "
                      "<font color=red><s>poisoned</s></font>\n",
                      i % 100, i % 50);
        break;
    default:
        std::snprintf(buf, sizeof buf, "<p align=center><big>~ Room %d ~</big></p>\n", i);
        break;
    }
    return buf;
}

// The same line as it reads on the screen.
std::string PlainLine(const std::string& markup)
{
    std::string out;
    bool inTag = false;
    for (char c : markup) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) out += c;
    }
    return out;
}

}  // namespace

// A styled sample in a skin-like output control, shown for a while.
int Show(int seconds)
{
    HWND top = CreateWindowExA(0, "STATIC", "output control", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                               560, 360, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(top, SW_SHOW);
    RECT rc;
    GetClientRect(top, &rc);
    IOutputElem elem("output");
    elem.pos = IPosition(0, 0);
    elem.size = ISize(rc.right, rc.bottom);
    elem.fontFamily = "Tahoma,sans-serif";
    elem.fontSize = IValue(10);
    elem.backColor = IColor(250, 248, 240);
    elem.linkColor = IColor(0, 90, 200);
    elem.style = ".system {color: #008000; font-weight: bold}";
    CIOutputCtrl out(1001, CWnd::FromHandle(top), &elem);
    out.PutText(CString("<span class=\"system\">Welcome to the demo world.</span>\n"), nullptr);
    out.PutText(CString("<b>Traveller</b> says, \"<i>Hello</i> there!\"\n"), nullptr);
    out.PutText(CString("You see <a href=\"?look=key\" title=\"Look at it\">a rusty key</a> here.\n"), nullptr);
    out.PutText(CString("<font color=red><u>Danger</u></font> and <s>struck out</s> text.\n"), nullptr);
    out.PutText(CString("<font face=\"Courier New,monospace\" size=4>HP 42/100</font>\n"), nullptr);
    out.PutText(CString("<p align=center><big>~ The Square ~</big></p>"), nullptr);
    out.PutText(CString("<p align=right>right-aligned note</p>\n"), nullptr);
    out.PutText(CString("A <a href=\"#second\">second link</a> at the end."), nullptr);
    double end = Now() + seconds;
    while (Now() < end) {
        Pump();
        Sleep(20);
    }
    DestroyWindow(top);
    return 0;
}

// One line of words without a line end, written in pieces of 4 KB as a world
// would send it.
int LongLine(int kb, int lineChars, long maxChars)
{
    CRichEditCtrl::InitLibrary();
    HWND top = CreateWindowExA(0, "STATIC", "long line", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 820, 620,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(top, SW_SHOW);
    Pump();
    IOutputElem elem("output");
    elem.pos = IPosition(0, 0);
    elem.size = ISize(800, 580);
    CIOutputCtrl out(1001, CWnd::FromHandle(top), &elem);
    if (lineChars >= 0) out.SetMaxLineChars(lineChars);
    if (maxChars >= 0) out.SetMaxChars(maxChars);
    Pump();
    Mem before = Memory();
    double t = Now();
    std::string piece;
    while (piece.size() < 4096) piece += "word ";
    for (size_t written = 0; written < static_cast<size_t>(kb) * 1024; written += piece.size()) {
        out.PutText(CString(piece.c_str()), nullptr);
        Pump();
    }
    Pump();
    Mem after = Memory();
    std::printf("one paragraph of %d KB (lines of %d, cap %ld): %.1f s, private memory %.1f MB -> %.1f MB "
                "(+%.1f MB), %d lines shown\n",
                kb, out.GetMaxLineChars(), out.GetMaxChars(), Now() - t, before.privateMb, after.privateMb,
                after.privateMb - before.privateMb, out.GetLineCount());
    DestroyWindow(top);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "show") return Show(argc > 2 ? std::atoi(argv[2]) : 10);
    if (argc > 1 && std::string(argv[1]) == "longline") return LongLine(argc > 2 ? std::atoi(argv[2]) : 1024, argc > 3 ? std::atoi(argv[3]) : -1,
                        argc > 4 ? std::atol(argv[4]) : -1);
    int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    int pumpEvery = argc > 2 ? std::atoi(argv[2]) : 0;
    if (lines < 1) lines = 1;
    bool noPump = pumpEvery < 0;
    if (pumpEvery < 0) pumpEvery = 0;
    // One pass of the loop when it is due: after 16 ms of output since the last.
    double frameStart = Now();
    auto due = [&](int i) {
        if (pumpEvery > 0) return i % pumpEvery == 0;
        return Now() - frameStart >= 0.016;
    };
    double pumpSeconds = 0;
    int pumps = 0;
    auto pump = [&]() {
        double t0 = Now();
        PumpPass();
        frameStart = Now();
        pumpSeconds += frameStart - t0;
        ++pumps;
    };
    std::string mode = argc > 3 ? argv[3] : "both";
    bool runView = mode != "plain", runPlain = mode != "view";
    CRichEditCtrl::InitLibrary();

    HWND top = CreateWindowExA(0, "STATIC", "textview bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                               820, 620, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(top, SW_SHOW);
    Pump();
    CWnd* parent = CWnd::FromHandle(top);

    std::vector<std::string> markup, plain;
    markup.reserve(lines < 1000 ? lines : 1000);
    for (int i = 0; i < 1000 && i < lines; ++i) {
        markup.push_back(MarkupLine(i));
        plain.push_back(PlainLine(markup.back()));
    }

    Mem before = Memory();
    std::printf("lines %d, messages pumped every %d lines\n", lines, pumpEvery);
    std::printf("start: private %.1f MB, working set %.1f MB\n", before.privateMb, before.workingMb);

    double viewSeconds = 0, viewCpu = 0;
    int viewLines = 0;
    if (runView) {
        IOutputElem elem("output");
        elem.pos = IPosition(0, 0);
        elem.size = ISize(800, 580);
        CIOutputCtrl out(1001, parent, &elem);
        double t = Now();
        double cpu = Cpu();
        for (int i = 0; i < lines; ++i) {
            out.PutText(CString(markup[i % markup.size()].c_str()), nullptr);
            if (noPump) continue;
            if (due(i)) pump();
            if ((i + 1) % (lines / 10 > 0 ? lines / 10 : 1) == 0) {
                Mem m = Memory();
                // (Reading the view's lines here would write all of its batch.)
                std::printf("  output control after %7d lines: %5.1f s, private %.1f MB, working set %.1f MB\n",
                            i + 1, Now() - t, m.privateMb, m.workingMb);
                std::fflush(stdout);
            }
        }
        double parsed = Now() - t;
        double written = parsed;
        // Until the view shows the last line.
        for (Pump(); out.HasPending(); Pump()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        if (noPump) std::printf("  written without a pass of the loop: %.2f s, then the flush %.2f s\n", parsed, Now() - t - parsed);
        viewSeconds = Now() - t;
        viewCpu = Cpu() - cpu;
        std::printf("  %d passes of the loop (%ld paints of the view with its flushes) took %.1f s of it, showing the rest "
                    "%.1f s\n", pumps, out.GetPaintCount(), pumpSeconds, viewSeconds - written);
        viewLines = out.GetLineCount();
    }
    Mem afterView = Memory();
    if (runView)
        std::printf("output control: %.1f s (%.1f s CPU), %.0f lines/s, %d lines at the end; peak working set %.1f MB\n",
                viewSeconds, viewCpu, lines / viewSeconds, viewLines, afterView.peakWorkingMb);
    std::fflush(stdout);

    double plainSeconds = 0, plainCpu = 0;
    int plainLines = 0;
    Mem afterPlain = Memory();
    if (runPlain) {
        HWND re = CreateWindowExA(0, "RichEdit20A", "",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE | ES_READONLY,
                                  0, 0, 800, 580, top, nullptr, nullptr, nullptr);
        SendMessageA(re, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
        double t = Now();
        double cpu = Cpu();
        for (int i = 0; i < lines; ++i) {
            CHARRANGE end = {-1, -1};
            SendMessageA(re, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
            SendMessageA(re, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(plain[i % plain.size()].c_str()));
            if (due(i)) pump();
        }
        Pump();
        plainSeconds = Now() - t;
        plainCpu = Cpu() - cpu;
        plainLines = static_cast<int>(SendMessageA(re, EM_GETLINECOUNT, 0, 0));
        afterPlain = Memory();
        DestroyWindow(re);
    }
    if (runPlain)
        std::printf("bare rich edit, EM_REPLACESEL, no cap: %.1f s (%.1f s CPU), %.0f lines/s, %d lines at the end; "
                "private %.1f MB, peak working set %.1f MB\n",
                plainSeconds, plainCpu, lines / plainSeconds, plainLines, afterPlain.privateMb, afterPlain.peakWorkingMb);
    DestroyWindow(top);
    return 0;
}
