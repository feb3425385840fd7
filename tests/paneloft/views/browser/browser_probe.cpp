/*
 * Lets tests look into the browser control through functions that browser.dll exports, and drives
 * it with pages, messages and clicks. Each reader looks its export up by name at every call, so
 * nothing is linked or kept. When the DLL or the export is absent, the readers return a marker
 * text, -1, false or null rather than crash. The control works on the calling thread's messages,
 * so a test usually writes a page, pumps until a condition holds, and then reads.
 */
#include "browser_probe.h"

#include <cstdio>
#include <vector>

namespace probe {

namespace {

// The caller's F must match the export's real signature, since the cast checks nothing.
template <typename F> F Probe(const char* name)
{
    HMODULE m = ::GetModuleHandleA("browser.dll");
    return m ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name))) : nullptr;
}

// Asks for the length first with a null buffer, then reads into one of n + 1 characters, the extra
// one for the closing null.
std::string Read(int (*fn)(HWND, char*, int), HWND control)
{
    if (!fn)
        return "<no probe>";
    int n = fn(control, nullptr, 0);
    if (n < 0)
        return "<no control>";
    std::vector<char> buf((size_t)n + 1);
    fn(control, buf.data(), n + 1);
    return std::string(buf.data());
}

} // namespace

std::string PageText(HWND control) { return Read(Probe<int (*)(HWND, char*, int)>("BrowserPageText"), control); }

std::string PageUrl(HWND control) { return Read(Probe<int (*)(HWND, char*, int)>("BrowserPageUrl"), control); }

int ScriptCallCount(HWND control)
{
    auto fn = Probe<int (*)(HWND)>("BrowserScriptCallCount");
    return fn ? fn(control) : -1;
}

std::string ScriptCall(HWND control, int index)
{
    auto fn = Probe<int (*)(HWND, int, char*, int)>("BrowserScriptCall");
    if (!fn)
        return "<no probe>";
    int n = fn(control, index, nullptr, 0);
    // A negative length means there is no such call, which differs from an empty one.
    if (n < 0)
        return "<none>";
    std::vector<char> buf((size_t)n + 1);
    fn(control, index, buf.data(), n + 1);
    return std::string(buf.data());
}

bool LinkRect(HWND control, const char* href, RECT* out)
{
    auto fn = Probe<int (*)(HWND, const char*, RECT*)>("BrowserLinkRect");
    return fn && fn(control, href, out);
}

HWND FieldWindow(HWND control, int field)
{
    auto fn = Probe<HWND (*)(HWND, int)>("BrowserFieldWindow");
    return fn ? fn(control, field) : nullptr;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    DWORD end = ::GetTickCount() + (DWORD)timeoutMs;
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // Tested before the time, so done() is asked at least once even with a timeout of 0.
        if (done())
            return true;
        // The signed difference stays right when the tick count wraps: an end of 100 seen from
        // 0xFFFFFFF0 gives 116 left.
        if ((int)(end - ::GetTickCount()) <= 0)
            return false;
        ::Sleep(5);
    }
}

void Pump(int ms) { PumpUntil([] { return false; }, ms); }

std::string WritePage(const std::string& name, const std::string& html)
{
    // Made once per process and named after its id, so parallel runs do not share pages.
    static std::string folder;
    if (folder.empty()) {
        char tmp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, tmp);
        char dir[MAX_PATH];
        std::snprintf(dir, sizeof dir, "%sbrowser_test_%lu", tmp, ::GetCurrentProcessId());
        ::CreateDirectoryA(dir, nullptr);
        folder = dir;
    }
    std::string path = folder + "\\" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(html.data(), 1, html.size(), f);
        std::fclose(f);
    }
    return path;
}

void ClickAt(POINT screen)
{
    ::SetCursorPos(screen.x, screen.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, in, sizeof(INPUT));
}

} // namespace probe
