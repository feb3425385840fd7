// A real hostrel world on loopback floods the client with world lines while
// the client's own message loop runs; halfway through a line is typed into
// the skin's input line and sent with Return.
//   bench_flood [LINES]
// Prints the lines per second, the longest gap between two paints of the
// output control during the flood, and the time from the typed Return to the
// line in the world's log.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/WclientDlg.h"
#include "classlib.h"
#include "command_line_dlg.h"
#include "hostrel_server.h"
#include "mirelith/config.h"
#include "views/text/VTQTCtrl.h"
#include "app/resource.h"

namespace {

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

std::string WorldText(int blocks)
{
    std::string w = "world \"Flood\"\ntext skin\n"
                    "window \"main\"\n    elem \"main\"\n        type = main\n        is-default = true\n"
                    "        size = 640x480\n    elem \"output\"\n        type = output\n        is-default = true\n"
                    "        size = 640x420\n    elem \"input\"\n        type = input\n        is-default = true\n"
                    "        pos = 0,430\n        size = 640x24\nend\ntext block\n";
    for (int i = 1; i <= 50; ++i)
        w += "<font color=#808080>[" + std::to_string(i) + "]</font> <b>Traveller</b> says, \"<i>Hello</i> there, "
             "this is a line of the flood.\"\n";
    w += "end\non connect\n  skin @skin\nend\ncommand flood\n";
    for (int i = 0; i < blocks; ++i) w += "  output \"\" @block\n";
    w += "  output \"\" \"END-OF-FLOOD\"\nend\ncommand *\n  output \"\" \"ok\"\nend\n";
    return w;
}

std::string ReadAll(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    int blocks = std::max(1, lines / 50);
    lines = blocks * 50;

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string user = std::string(temp) + "corvelle-bench-flood";
    CreateDirectoryA(user.c_str(), nullptr);
    SetEnvironmentVariableA("MIRELITH_USER_DIR", user.c_str());
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOW);
    AfxInitRichEdit2();

    std::string world = user + "\\flood.world";
    if (FILE* f = std::fopen(world.c_str(), "wb")) {
        std::fputs(WorldText(blocks).c_str(), f);
        std::fclose(f);
    }
    testsupport::HostrelServer host;
    if (!host.Start("corvelle-bench-flood-host", std::string(), world)) {
        std::printf("hostrel did not start\n");
        return 1;
    }
    SetUserConfig("guest-login", nullptr, 1);
    std::unique_ptr<apptest::CommandLineDlg> dlg(new apptest::CommandLineDlg({host.Address()}));
    if (!dlg->Create(IDD_WCLIENT_DIALOG, nullptr)) return 1;

    // The loop: what the program's own loop does, with the output's paints noted.
    HWND outputWnd = nullptr;
    CVTQTCtrl* view = nullptr;
    double lastPaint = 0, longestGap = 0;
    bool flooding = false;
    auto pass = [&](double seconds) {
        double until = Now() + seconds;
        while (Now() < until) {
            MSG msg;
            if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
                continue;
            }
            if (msg.message == WM_QUIT) continue;
            long paintsBefore = view ? view->GetPaintCount() : 0;
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            // A paint the view really drew (one it skips draws nothing new).
            if (view && view->GetPaintCount() != paintsBefore) {
                double t = Now();
                if (flooding && lastPaint > 0) longestGap = std::max(longestGap, t - lastPaint);
                lastPaint = t;
            }
        }
    };
    ElemEntry* out = nullptr;
    ElemEntry* in = nullptr;
    for (double give = Now() + 30; Now() < give && !(out && in);) {
        pass(0.05);
        out = dlg->GetDefaultElement(CTRL_TYPE_OUTPUT);
        in = dlg->GetDefaultElement(CTRL_TYPE_INPUT);
    }
    if (!out || !in) {
        std::printf("the world's skin was not built\n");
        return 1;
    }
    outputWnd = out->control->GetWnd()->GetSafeHwnd();
    // The output control is a text view.
    view = static_cast<CVTQTCtrl*>(out->control->GetWnd());
    CWnd* input = in->control->GetWnd();
    pass(0.5);

    const std::string typed = "say typed in the flood";
    double start = Now(), returnAt = 0, logged = 0, end = 0, lastLook = 0;
    flooding = true;
    lastPaint = 0;
    dlg->RunCommand("flood", 0, 0, 0, nullptr, 1, 0);
    while (Now() - start < 600) {
        pass(0.02);
        if (!returnAt && Now() - start > 1.0) {
            // Halfway into a burst: keys and Return wait in the queue as typed ones do.
            input->SetFocus();
            for (char c : typed) input->PostMessage(WM_CHAR, static_cast<unsigned char>(c), 1);
            input->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
            returnAt = Now();
        }
        if (returnAt && !logged && ReadAll(host.log).find("\"" + typed + "\"") != std::string::npos) logged = Now();
        // Reading the text writes all of the view's pending output: only
        // now and then, and once the view has shown what it was given.
        if (Now() - lastLook < 0.25 || view->HasPending()) continue;
        lastLook = Now();
        CString text;
        ::GetWindowTextA(outputWnd, text.GetBuffer(1 << 20), 1 << 20);
        text.ReleaseBuffer();
        if (text.Find("END-OF-FLOOD") >= 0) {
            end = Now();
            break;
        }
    }
    flooding = false;
    if (!end) {
        std::printf("the flood did not end within 600 s\n");
        return 1;
    }
    double seconds = end - start;
    std::printf("%d world lines in %.1f s: %.0f lines/s\n", lines, seconds, lines / seconds);
    std::printf("longest gap between two paints of the output: %.0f ms (goal 100)\n", longestGap * 1000);
    if (logged)
        std::printf("typed Return to the world's log: %.0f ms (goal 200)%s\n", (logged - returnAt) * 1000,
                    logged < end ? "" : ", after the flood had been shown");
    else
        std::printf("the typed line did not reach the world's log\n");
    dlg.reset();
    return 0;
}
