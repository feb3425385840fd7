/*
 * Drives the client program from outside, as a player would, and checks what it shows. A session
 * starts the world, then the client on its address, and polls for the main window by process id
 * and title; SkinWindows then sorts that window's children into the controls tests work with.
 * Input is either posted straight to a control or sent through the system's queue at screen
 * coordinates. Capture copies screen pixels into memory, where Centre and Count search them by
 * colour.
 */
#include "demo_play.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "process.h"

namespace demoplay {

const char kMainTitle[] = "Demo World";

namespace {

// Travels through EnumWindows as its LPARAM. match points at the caller's function, which stays
// alive because the enumeration is finished before TopWindow returns.
struct TopSearch {
    DWORD pid;
    const std::function<bool(HWND)>* match;
    HWND found;
};

BOOL CALLBACK NextTop(HWND h, LPARAM lp)
{
    TopSearch* s = reinterpret_cast<TopSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == s->pid && (*s->match)(h)) {
        s->found = h;
        // FALSE stops the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

std::string Title(HWND h)
{
    // For another process's window this reads the stored caption without sending it a message, so
    // a busy client does not block the search. Titles are cut at 255 characters.
    char title[256] = "";
    GetWindowTextA(h, title, sizeof title);
    return title;
}

long Area(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    return (r.right - r.left) * (r.bottom - r.top);
}

long Top(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    return r.top;
}

BOOL CALLBACK NextSkinWindow(HWND h, LPARAM lp)
{
    SkinWindows* w = reinterpret_cast<SkinWindows*>(lp);
    std::string name = ClassOf(h);
    // Lowercased so that the comparisons below hold however the class name is spelled.
    for (char& ch : name)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (name == "systabcontrol32") {
        // Screen tops are compared, and a larger one is lower down; on a tie the control met first
        // stays.
        if (!w->tabs || Top(h) > Top(w->tabs))
            w->tabs = h;
    } else if (name == "paneloftgrid") {
        if (IsWindowVisible(h) && (!w->grid || Top(h) > Top(w->grid)))
            w->grid = h;
    } else if (name == "static" && GetDlgCtrlID(h) == 0xFFFF) {
        // With candidates of 400x300 and 80x16 pixels, 120000 beats 1280 and the larger becomes
        // the map.
        if (!w->map || Area(h) > Area(w->map))
            w->map = h;
    } else if (name.find("richedit") != std::string::npos) {
        if (!w->output || Area(h) > Area(w->output))
            w->output = h;
    } else if (!w->input && name == "edit" && (GetWindowLongA(h, GWL_STYLE) & ES_READONLY) == 0) {
        w->input = h;
    }
    // Goes on to the end, because the largest or lowest control is known only after all children
    // were seen.
    return TRUE;
}

} // namespace

HWND TopWindow(DWORD pid, const std::function<bool(HWND)>& match)
{
    TopSearch s = {pid, &match, nullptr};
    EnumWindows(NextTop, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND Titled(DWORD pid, const std::string& title)
{
    return TopWindow(pid, [&](HWND h) { return Title(h) == title; });
}

HWND ShownTitled(DWORD pid, const std::string& title)
{
    return TopWindow(pid, [&](HWND h) { return IsWindowVisible(h) && Title(h) == title; });
}

HWND ShownTitledFrom(DWORD pid, const std::string& prefix)
{
    // rfind with position 0 can match only at the start, so it tests the prefix without scanning
    // the title.
    return TopWindow(pid, [&](HWND h) { return IsWindowVisible(h) && Title(h).rfind(prefix, 0) == 0; });
}

HWND ShownOfClass(DWORD pid, const std::string& cls, HWND except)
{
    return TopWindow(pid, [&](HWND h) { return h != except && IsWindowVisible(h) && ClassOf(h) == cls; });
}

HWND WaitForTitled(DWORD pid, const std::string& title, DWORD ms)
{
    HWND found = nullptr;
    // The condition stores what it found, so found holds the result of the last poll, null after a
    // timeout.
    WaitFor([&] { return (found = ShownTitled(pid, title)) != nullptr; }, ms);
    return found;
}

std::string WindowText(HWND h)
{
    int n = static_cast<int>(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0));
    // One more than the reported length, for the terminator WM_GETTEXT writes: 5 characters need 6
    // bytes. The resize below drops it and any unused rest.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    int got = static_cast<int>(SendMessageA(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::string ClassOf(HWND h)
{
    char cls[128] = "";
    GetClassNameA(h, cls, sizeof cls);
    return cls;
}

void SkinWindows::Find(HWND main)
{
    *this = SkinWindows();
    // Visits nested descendants too, not just direct children, so controls inside panes are found.
    EnumChildWindows(main, NextSkinWindow, reinterpret_cast<LPARAM>(this));
}

bool DemoClient::Open(const testsupport::HostrelServer& world, const std::string& user, DWORD ms)
{
    // Cleared first so a failed start does not leave the handle of an earlier client.
    main = nullptr;
    // The program path is quoted because the folder may contain blanks.
    if (!proc.Start("\"" + testsupport::BinDir() + "corvelle.exe\" " + world.Address(), "MIRELITH_USER_DIR=" + user))
        return false;
    main = WaitForTitled(proc.Pid(), kMainTitle, ms);
    return main != nullptr;
}

bool DemoClient::Quit(HWND input, unsigned long* exitCode, DWORD ms)
{
    if (input)
        TypeLine(input, ".quit");
    // Stays 1 when the program has not ended in time, so a caller looking only at the exit code
    // does not read success.
    unsigned long code = 1;
    bool ended = proc.Wait(ms, &code);
    if (exitCode)
        *exitCode = code;
    return ended;
}

bool DemoSession::Open(const std::string& tag)
{
    user = FreshUser(tag + "_user");
    // The world has to be up before the client, which is given its address; a failed start skips
    // the client.
    return world.Start(tag, "", testsupport::DemoWorld()) && client.Open(world, user);
}

std::string FreshUser(const std::string& name)
{
    std::string user = testsupport::FreshDir(name);
    // FreshDir's path ends in exactly one '\', which is dropped here.
    user.pop_back();
    return user;
}

void KeepOnTop(HWND h)
{
    // The flags make the call ignore the zero position and size, so only the stacking order
    // changes.
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void PostKey(HWND h, UINT vk, DWORD holdMs)
{
    UINT code = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    // lParam as a real key press carries it: repeat count 1 in the low word, scan code from bit
    // 16.
    PostMessageA(h, WM_KEYDOWN, vk, 1 | (code << 16));
    if (vk == VK_RETURN)
        PostMessageA(h, WM_CHAR, '\r', 1 | (code << 16));
    if (holdMs)
        Sleep(holdMs);
    // The two top bits say that the key was down before and is now being released.
    PostMessageA(h, WM_KEYUP, vk, 1 | (code << 16) | 0xC0000000u);
}

void TypeText(HWND h, const std::string& text)
{
    // Unsigned, so bytes above 127 do not sign-extend into a large WPARAM.
    for (unsigned char ch : text) {
        PostMessageA(h, WM_CHAR, ch, 1);
        Sleep(5);
    }
}

void TypeLine(HWND input, const std::string& line)
{
    for (unsigned char ch : line) {
        SHORT vk = VkKeyScanA(static_cast<char>(ch));
        // The low byte of VkKeyScanA's result is the key, the high byte its shift state; only the
        // key is needed for the scan code.
        UINT code = MapVirtualKeyA(LOBYTE(vk), MAPVK_VK_TO_VSC);
        if (ch == ' ') {
            PostMessageA(input, WM_KEYDOWN, VK_SPACE, 1 | (code << 16));
            PostMessageA(input, WM_KEYUP, VK_SPACE, 1 | (code << 16) | 0xC0000000u);
        } else {
            PostMessageA(input, WM_CHAR, ch, 1 | (code << 16));
        }
        Sleep(5);
    }
    PostKey(input, VK_RETURN);
}

void PostClick(HWND h, int x, int y)
{
    PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void MouseAt(int x, int y, DWORD flags)
{
    SetCursorPos(x, y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // dx and dy stay 0, so button events happen where SetCursorPos put the pointer.
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
    Sleep(60);
}

void ClickAt(int x, int y)
{
    SetCursorPos(x, y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Both events go in one call, so no other input can get between press and release.
    SendInput(2, in, sizeof(INPUT));
}

bool Capture::Take(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    // Clipped to the primary screen: a window from -8 to 1928 on a 1920 wide screen gives left 0
    // and width 1920.
    left = std::max(0L, r.left);
    top = std::max(0L, r.top);
    width = std::min<long>(GetSystemMetrics(SM_CXSCREEN), r.right) - left;
    height = std::min<long>(GetSystemMetrics(SM_CYSCREEN), r.bottom) - top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // Negative height asks for top-down rows, so pixel (x, y) is at y * width + x; 32-bit rows
    // need no padding.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BOOL ok = BitBlt(mem, 0, 0, width, height, screen, left, top, SRCCOPY);
    // GDI may batch drawing; the flush makes sure the copy has reached bits before they are read
    // directly.
    GdiFlush();
    if (ok && bits) {
        const unsigned* p = static_cast<const unsigned*>(bits);
        pixels.assign(p, p + static_cast<size_t>(width) * height);
    }
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok && !pixels.empty();
}

bool Capture::Save(const std::string& path) const
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof ih;
    ih.biWidth = width;
    ih.biHeight = -height;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    DWORD size = static_cast<DWORD>(pixels.size() * 4);
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + size;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    // Works on a copy with the top byte set, so the file's pixels read as opaque while pixels
    // keeps its captured values.
    std::vector<unsigned> opaque(pixels);
    for (unsigned& p : opaque)
        p |= 0xFF000000u;
    fwrite(opaque.data(), 1, size, f);
    return fclose(f) == 0;
}

bool Capture::SaveResult(const std::string& name) const { return Save(ResultsDir() + name + ".bmp"); }

bool Capture::Centre(HWND h, unsigned rgb, POINT* at, int tolerance) const
{
    RECT r;
    GetWindowRect(h, &r);
    long sx = 0, sy = 0, n = 0;
    // The window's rectangle is moved into capture coordinates and cut to the captured area, which
    // keeps the index below inside pixels.
    for (int y = std::max(0L, r.top - top); y < std::min<long>(height, r.bottom - top); ++y)
        for (int x = std::max(0L, r.left - left); x < std::min<long>(width, r.right - left); ++x) {
            unsigned p = pixels[static_cast<size_t>(y) * width + x];
            int dr = static_cast<int>((p >> 16) & 255) - static_cast<int>((rgb >> 16) & 255);
            int dg = static_cast<int>((p >> 8) & 255) - static_cast<int>((rgb >> 8) & 255);
            int db = static_cast<int>(p & 255) - static_cast<int>(rgb & 255);
            // Each channel is tested separately: at tolerance 12 a wanted red of 200 accepts 188
            // to 212.
            if (abs(dr) <= tolerance && abs(dg) <= tolerance && abs(db) <= tolerance) {
                // Back to window coordinates: with left 100, r.left 150 and x 60 the pixel lies at
                // 160 on the screen and 10 in the window.
                sx += x + left - r.left;
                sy += y + top - r.top;
                ++n;
            }
        }
    // Too few matches to trust a centre; this also rules out dividing by zero, and at stays
    // unchanged.
    if (n < 20)
        return false;
    at->x = sx / n;
    at->y = sy / n;
    return true;
}

int Capture::Count(HWND h, unsigned rgb, int tolerance) const
{
    RECT r;
    GetWindowRect(h, &r);
    // Shifts the rectangle into capture coordinates once, where Centre subtracts in its loop
    // bounds.
    OffsetRect(&r, -left, -top);
    int n = 0;
    for (int y = std::max(0L, r.top); y < std::min<long>(height, r.bottom); ++y)
        for (int x = std::max(0L, r.left); x < std::min<long>(width, r.right); ++x) {
            unsigned p = pixels[static_cast<size_t>(y) * width + x];
            int dr = static_cast<int>((p >> 16) & 255) - static_cast<int>((rgb >> 16) & 255);
            int dg = static_cast<int>((p >> 8) & 255) - static_cast<int>((rgb >> 8) & 255);
            int db = static_cast<int>(p & 255) - static_cast<int>(rgb & 255);
            if (abs(dr) <= tolerance && abs(dg) <= tolerance && abs(db) <= tolerance)
                ++n;
        }
    return n;
}

std::string ResultsDir()
{
    std::string results = testsupport::BinDir() + "..\\Testing\\";
    // Fails harmlessly when the folder already exists; the result is not looked at.
    CreateDirectoryA(results.c_str(), nullptr);
    return results;
}

void SaveWindowResult(HWND h, const std::string& name, DWORD settleMs)
{
    // Take copies whatever the screen shows at that place, so a window covering this one would end
    // up in the picture.
    KeepOnTop(h);
    Sleep(settleMs);
    Capture shot;
    // A failed capture just leaves no picture; the test goes on.
    if (shot.Take(h))
        shot.SaveResult(name);
}

} // namespace demoplay
