#pragma once
// What the end-to-end tests of the demo world share: the client's main
// window found by its process and title, window texts, waiting, typing a line
// into the input control, and captures of the screen.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace demoplay {

struct FoundWindows {
    DWORD pid = 0;
    HWND main = nullptr;
};

inline BOOL CALLBACK FindMain(HWND h, LPARAM lp)
{
    FoundWindows* f = reinterpret_cast<FoundWindows*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char title[256] = "";
    GetWindowTextA(h, title, sizeof title);
    if (pid == f->pid && IsWindowVisible(h) && std::string(title) == "Demo World") {
        f->main = h;
        return FALSE;
    }
    return TRUE;
}

inline std::string WindowText(HWND h)
{
    int n = static_cast<int>(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    int got = static_cast<int>(SendMessageA(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

template <class F>
bool WaitFor(F condition, DWORD ms)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (condition())
            return true;
        Sleep(100);
    }
    return condition();
}

// Types a line into the input control as posted characters, then the
// Enter key (down, its character, up), all through the client's message loop.
// A blank is its key, as the player presses it: the client hands the line to
// the core's expansion, which gives it back with the blank.
inline void TypeLine(HWND input, const std::string& line)
{
    for (unsigned char ch : line) {
        SHORT vk = VkKeyScanA(static_cast<char>(ch));
        UINT code = MapVirtualKeyA(LOBYTE(vk), MAPVK_VK_TO_VSC);
        if (ch == ' ') {
            PostMessageA(input, WM_KEYDOWN, VK_SPACE, 1 | (code << 16));
            PostMessageA(input, WM_KEYUP, VK_SPACE, 1 | (code << 16) | 0xC0000000u);
        } else {
            PostMessageA(input, WM_CHAR, ch, 1 | (code << 16));
        }
        Sleep(5);
    }
    UINT code = MapVirtualKeyA(VK_RETURN, MAPVK_VK_TO_VSC);
    PostMessageA(input, WM_KEYDOWN, VK_RETURN, 1 | (code << 16));
    PostMessageA(input, WM_CHAR, '\r', 1 | (code << 16));
    PostMessageA(input, WM_KEYUP, VK_RETURN, 1 | (code << 16) | 0xC0000000u);
}

// A part of the screen's pixels (32-bit, top-down) and a BMP of them.
struct Capture {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<unsigned> pixels;   // 0x00RRGGBB

    // The part of the screen the window covers.
    bool Take(HWND window)
    {
        RECT r;
        GetWindowRect(window, &r);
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
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(mem, bmp);
        BOOL ok = BitBlt(mem, 0, 0, width, height, screen, left, top, SRCCOPY);
        GdiFlush();
        if (ok && bits) {
            const unsigned* p = static_cast<const unsigned*>(bits);
            pixels.assign(p, p + static_cast<size_t>(width) * height);
        }
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
        return ok && !pixels.empty();
    }
    bool Save(const std::string& path) const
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
        std::vector<unsigned> opaque(pixels);
        for (unsigned& p : opaque)
            p |= 0xFF000000u;
        fwrite(opaque.data(), 1, size, f);
        return fclose(f) == 0;
    }
    // The centre of the pixels inside the window's rectangle close to the
    // colour, in the window's client coordinates; false when there are few.
    bool Centre(HWND h, unsigned rgb, POINT* at, int tolerance = 12) const
    {
        RECT r;
        GetWindowRect(h, &r);
        long sx = 0, sy = 0, n = 0;
        for (int y = std::max(0L, r.top - top); y < std::min<long>(height, r.bottom - top); ++y)
            for (int x = std::max(0L, r.left - left); x < std::min<long>(width, r.right - left); ++x) {
                unsigned p = pixels[static_cast<size_t>(y) * width + x];
                int dr = static_cast<int>((p >> 16) & 255) - static_cast<int>((rgb >> 16) & 255);
                int dg = static_cast<int>((p >> 8) & 255) - static_cast<int>((rgb >> 8) & 255);
                int db = static_cast<int>(p & 255) - static_cast<int>(rgb & 255);
                if (abs(dr) <= tolerance && abs(dg) <= tolerance && abs(db) <= tolerance) {
                    sx += x + left - r.left;
                    sy += y + top - r.top;
                    ++n;
                }
            }
        if (n < 20) return false;
        at->x = sx / n;
        at->y = sy / n;
        return true;
    }
    // Pixels inside the window's rectangle close to the colour.
    int Count(HWND h, unsigned rgb, int tolerance = 24) const
    {
        RECT r;
        GetWindowRect(h, &r);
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
};

} // namespace demoplay
