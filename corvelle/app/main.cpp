// Program entry: parses the command line and, given a world address, opens
// the client window. With no address the program ends at once with code 0.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
#include <string>

#include "resource.h"

extern "C" __declspec(dllimport) const char* PaneloftVersion();
extern "C" __declspec(dllimport) const char* ClasslibVersion();
extern "C" __declspec(dllimport) const char* MirelithVersion();

namespace {

// Set in WinMain before the window exists and only read by the paint handler after that.
std::wstring g_address;

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint marks the window as painted; without the BeginPaint and EndPaint pair,
        // Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        std::wstring text = L"World: " + g_address;
        DrawTextW(dc, text.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        // Puts WM_QUIT in the queue, which ends the message loop in WinMain with exit code 0.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show)
{
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        // Starts empty so that the box still has a valid string if the resource cannot be loaded.
        char text[256] = "";
        LoadStringA(inst, IDS_SOCKETS_INIT_FAILED, text, sizeof text);
        MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
        return 1;
    }
    // The program links the window library, the class library and the core.
    if (!PaneloftVersion() || !ClasslibVersion() || !MirelithVersion())
        return 1;

    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // Index 0 is the program's own name. The first argument not starting with '-' is the address,
    // so "-x host" gives "host"; later arguments are ignored.
    for (int i = 1; argv && i < argc; ++i) {
        if (argv[i][0] != L'-') {
            g_address = argv[i];
            break;
        }
    }
    // The argument array is one block to be released with LocalFree. g_address holds its own copy
    // of the text.
    LocalFree(argv);
    if (g_address.empty()) {
        WSACleanup();
        return 0;
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"CorvelleMain";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(L"CorvelleMain", L"corvelle", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 640, 480, nullptr, nullptr, inst, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    MSG m;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; testing for more than 0 stops on both.
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    WSACleanup();
    return static_cast<int>(m.wParam);
}
