// The colour and font buttons subclassed over real push buttons, with their
// system dialogs really opened and answered.
#include <gtest/gtest.h>

#include <vector>

#include "classlib.h"
#include "fixture.h"
#include "widgets/buttons/ColorButton.h"

using widgettest::DriveDialog;
using widgettest::HostWindow;
using widgettest::Pump;
using widgettest::WindowText;

namespace {

HWND PushButton(HostWindow& host, int id, HFONT font = nullptr)
{
    HWND h = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10 + (id % 10) * 90, 10, 80, 30,
                               host.m_hWnd, (HMENU)(INT_PTR)id, nullptr, nullptr);
    if (font)
        ::SendMessageA(h, WM_SETFONT, (WPARAM)font, FALSE);
    return h;
}

void Click(HostWindow& host, HWND button)
{
    ::SendMessageA(host.m_hWnd, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED), (LPARAM)button);
}

// The first window of this thread showing the system colour or font dialog.
const char* kColorTitle = "Color";
const char* kFontTitle = "Font";

struct TwentyColours : CColorFiller {
    void FillColors(CArray<COLORREF, COLORREF>& colors) override
    {
        EXPECT_EQ(colors.GetSize(), 0);
        for (int i = 0; i < 20; ++i)
            colors.Add(RGB(i + 1, 2 * i, 3 * i));
    }
};

struct ThreeColours : CColorFiller {
    void FillColors(CArray<COLORREF, COLORREF>& colors) override
    {
        for (int i = 0; i < 3; ++i)
            colors.Add(RGB(200, 100, i));
    }
};

TEST(ColorButton, StartsWithTheSystemFaceColourAndDrawsTheChosenColour)
{
    CColorButton button;
    COLORREF c = 0;
    button.GetColor(c);
    EXPECT_EQ(c, ::GetSysColor(COLOR_BTNFACE));

    HostWindow& host = widgettest::SharedHost();
    button.SubclassWindow(PushButton(host, 301));
    button.SetColor(RGB(10, 200, 30));
    HBITMAP face = (HBITMAP)::SendMessageA(button.m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0);
    ASSERT_NE(face, nullptr);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, face);
    EXPECT_EQ(::GetPixel(dc, 5, 5), RGB(10, 200, 30));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
}

TEST(ColorButton, AFillerSetsAtMostSixteenSharedCustomColoursAndOkLetsTheParentSeeTheClick)
{
    HostWindow& host = widgettest::SharedHost();
    CColorButton button;
    button.SubclassWindow(PushButton(host, 302));
    COLORREF* shared = CColorButton::GetCustomColors();
    for (int i = 0; i < 16; ++i)
        shared[i] = RGB(9, 9, 9);

    TwentyColours twenty;
    button.SetFiller(&twenty);
    button.SetColor(RGB(1, 2, 3));
    ASSERT_TRUE(DriveDialog(kColorTitle, nullptr, IDOK, [&] { Click(host, button.m_hWnd); }));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(shared[i], RGB(i + 1, 2 * i, 3 * i)) << i;
    EXPECT_EQ(host.clicks, 1);
    COLORREF c = 0;
    button.GetColor(c);
    EXPECT_EQ(c, RGB(1, 2, 3)); // OK without a change keeps the colour

    // Fewer than 16: only the start of the table changes; a second button shares it.
    ThreeColours three;
    CColorButton other;
    other.SubclassWindow(PushButton(host, 303));
    other.SetFiller(&three);
    ASSERT_TRUE(DriveDialog(kColorTitle, nullptr, IDCANCEL, [&] { Click(host, other.m_hWnd); }));
    EXPECT_EQ(shared[0], RGB(200, 100, 0));
    EXPECT_EQ(shared[2], RGB(200, 100, 2));
    EXPECT_EQ(shared[3], RGB(4, 6, 9));
    // Cancel: the parent receives no click.
    EXPECT_EQ(host.clicks, 1);
}

TEST(FontButton, CaptionNamesFaceAndSize)
{
    HostWindow& host = widgettest::SharedHost();
    // Subclassed over a button with a font: that face and the default size 10.
    LOGFONTA lf = {};
    lf.lfHeight = -13;
    lstrcpyA(lf.lfFaceName, "Tahoma");
    HFONT tahoma = ::CreateFontIndirectA(&lf);
    CFontButton fromFont;
    fromFont.SubclassWindow(PushButton(host, 311, tahoma));
    EXPECT_EQ(WindowText(fromFont.m_hWnd), "Tahoma 10");

    // A face set before subclassing wins over the button's font.
    CFontButton preset;
    preset.SetFont("Arial", 12);
    preset.SubclassWindow(PushButton(host, 312, tahoma));
    EXPECT_EQ(WindowText(preset.m_hWnd), "Arial 12");

    // An empty face changes nothing.
    preset.SetFont("", 30);
    CString face;
    int size = 0;
    preset.GetFont(face, size);
    EXPECT_STREQ((const char*)face, "Arial");
    EXPECT_EQ(size, 12);
    EXPECT_EQ(WindowText(preset.m_hWnd), "Arial 12");
    preset.SetFont("Courier New", 9);
    EXPECT_EQ(WindowText(preset.m_hWnd), "Courier New 9");

    preset.DestroyWindow();
    fromFont.DestroyWindow();
    ::DeleteObject(tahoma);
}

TEST(FontButton, CancelLeavesTheButtonAndTheParentGetsNoClickOkTakesTheDialogsFont)
{
    HostWindow& host = widgettest::SharedHost();
    CFontButton button;
    button.SetFont("Tahoma", 12); // a face this system has
    button.SubclassWindow(PushButton(host, 313));
    ASSERT_TRUE(DriveDialog(kFontTitle, nullptr, IDCANCEL, [&] { Click(host, button.m_hWnd); }));
    EXPECT_EQ(WindowText(button.m_hWnd), "Tahoma 12");
    EXPECT_EQ(host.clicks, 0);

    ASSERT_TRUE(DriveDialog(kFontTitle, nullptr, IDOK, [&] { Click(host, button.m_hWnd); }));
    EXPECT_EQ(host.clicks, 1);
    CString face;
    int size = 0;
    button.GetFont(face, size);
    // The dialog opened on Tahoma 12 and OK answers it back.
    EXPECT_STREQ((const char*)face, "Tahoma");
    EXPECT_EQ(size, 12);
    EXPECT_EQ(WindowText(button.m_hWnd), "Tahoma 12");
}

} // namespace
