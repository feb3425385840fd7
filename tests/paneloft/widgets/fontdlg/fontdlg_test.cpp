// The multi-font dialog as a real modal dialog (template 171 from the
// window library), its summary and text rules, and the multi-font button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classlib.h"
#include "fixture.h"
#include "widgets/fontdlg/FontListText.h"
#include "widgets/fontdlg/MultiFontDlg.h"

using widgettest::DriveDialog;
using widgettest::HostWindow;
using widgettest::Pump;
using widgettest::WindowText;

namespace {

// DriveDialog compares the whole caption, so this must match the dialog's title exactly.
const char* kTitle = "Select Font";

// Returns the family list's texts from top to bottom, or just the selected ones. A list that
// cannot be found gives no items, so the result is then empty.
std::vector<std::string> ListItems(HWND dialog, bool selectedOnly = false)
{
    HWND list = ::GetDlgItem(dialog, CMultiFontDlg::IDC_FAMILIES);
    std::vector<std::string> out;
    int n = (int)::SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        // LB_GETSEL gives a positive number for a selected item, 0 for an unselected one and -1
        // for an error; the last two are both skipped.
        if (selectedOnly && ::SendMessageA(list, LB_GETSEL, i, 0) <= 0)
            continue;
        // LB_GETTEXT is given no buffer size, so family names used in these tests have to stay
        // shorter than 128 characters.
        char buf[128] = {};
        ::SendMessageA(list, LB_GETTEXT, i, (LPARAM)buf);
        out.push_back(buf);
    }
    return out;
}

// Sends the notice a control would send to its parent, since changing a selection by message
// raises none. The handler has finished when this returns, so the outcome can be read at once.
void Command(HWND dialog, int id, int code)
{
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)::GetDlgItem(dialog, id));
}

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Keeps the open dialog on screen for a look when CORV_SHOW_FONTDLG gives seconds.
void MaybeShow()
{
    // Keeps pumping messages meanwhile, so the dialog still paints and answers. A text that is no
    // number counts as 0 seconds.
    if (const char* s = std::getenv("CORV_SHOW_FONTDLG"))
        Pump(std::atoi(s) * 1000);
}

// Format joins size, styles and the first family into one line, with "..." when more families
// follow. Unknown style words are dropped, and the known ones come out in a fixed order whatever
// the order or case given: "strikeout;BOLD" becomes "Bold Strike".
TEST(MultiFontDlg, FormatSumsUpAFontDescriptionAndNormalisesTheStyle)
{
    struct Case {
        const char* families;
        // Zero stands for no chosen size and leaves the "pt" part out of the summary.
        int size;
        const char* style;
        // Entries that are blank do not count as families, so " , ," sums up as "Default" just
        // like an empty string.
        const char* summary;
        // Format rewrites the style it is given; this is the text expected in that variable
        // afterwards.
        const char* normalStyle;
    } const cases[] = {
        {"", 0, "", "Default", ""},
        {" , ,", 0, "", "Default", ""},
        {"Arial, Courier New", 12, "bold", "12pt Bold Arial ...", "Bold"},
        {"'Times New Roman'", 0, "italic underline", "Italic Underline Times New Roman", "Italic Underline"},
        {"\"Verdana\",", 9, "", "9pt Verdana", ""},
        {"Arial", 0, "strikeout;BOLD", "Bold Strike Arial", "Bold Strike"},
        {"Arial", 0, "shiny", "Arial", ""},
        {"''", 0, "", "''", ""}, // two characters: quotes stay
        {"", 14, "italics", "14pt Italic Default", "Italic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.families);
        // Format changes style in place, so each case works on its own CString copies and the
        // table stays as it is.
        CString families = c.families, style = c.style, out;
        CMultiFontDlg::Format(families, c.size, style, out);
        EXPECT_STREQ((const char*)out, c.summary);
        EXPECT_STREQ((const char*)style, c.normalStyle);
    }
}

// The parser reads an optional size, then style words, and takes what is left as families. The
// "pt" may be missing, as in "12 Bold Arial", and a number too large for an int stops at
// 2147483647.
TEST(MultiFontDlg, RecentEntriesReadSizeStylesAndFamilies)
{
    struct Case {
        const char* text;
        // The style is a sum of bits: 1 for bold, 2 for italic and 4 for underline, so "Bold
        // Underline" gives 1 + 4 = 5.
        int size, style;
        // Set by the word "Default", not by the lack of families: an empty text has no families
        // either, yet is not the default.
        bool isDefault;
        const char* families;
    } const cases[] = {
        {"10pt Italic Verdana", 10, 2, false, "Verdana"},
        {"10PT   Bold Underline Arial,Courier New", 10, 5, false, "Arial,Courier New"},
        {"12 Bold Arial", 12, 1, false, "Arial"},
        {"Default", 0, 0, true, ""},
        {"8pt Default", 8, 0, true, ""},
        {"Italic Default", 0, 2, true, ""},
        {"pt Arial", 0, 0, false, "Arial"},
        {"12pt", 12, 0, false, "pt"}, // not longer than 3: "pt" stays
        {"99999999999999999999pt Arial", 2147483647, 0, false, "Arial"},
        {"", 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fontlist::RecentFont r = fontlist::ParseRecentFont(c.text);
        EXPECT_EQ(r.pointSize, c.size);
        EXPECT_EQ(r.style, c.style);
        EXPECT_EQ(r.isDefault, c.isDefault);
        EXPECT_EQ(r.families, c.families);
    }
}

// Selected items move one place, but a run already touching the end in that direction stays put
// instead of wrapping round or overtaking itself.
TEST(MultiFontDlg, MoveUpAndDownKeepSelectedRunsAtTheEnds)
{
    struct Case {
        const char* name;
        std::vector<bool> selected;
        bool up;
        // Entry i is the old index of the item that now stands at place i. For {0, 2, 3, 1}, item
        // 0 stays, items 2 and 3 rise by one and item 1 drops to the end.
        std::vector<int> order;
        // The selection travels with the items. In the downward case item 0 moves to place 1 and
        // item 2 stays last, which gives {false, true, true}.
        std::vector<bool> after;
    } const cases[] = {
        {"middle item up", {false, true, false}, true, {1, 0, 2}, {true, false, false}},
        {"first item stays, the others rise", {true, false, true, true}, true, {0, 2, 3, 1}, {true, true, true, false}},
        {"a run at the top stays whole", {true, true, false}, true, {0, 1, 2}, {true, true, false}},
        {"a run below the top moves together", {false, true, true}, true, {1, 2, 0}, {true, true, false}},
        {"last item stays on the way down", {true, false, true}, false, {1, 0, 2}, {false, true, true}},
        {"nothing selected", {false, false}, true, {0, 1}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // MoveSelected updates the flags it is given, so it gets a copy of the constant table's
        // row.
        std::vector<bool> sel = c.selected;
        EXPECT_EQ(fontlist::MoveSelected(sel, c.up), c.order);
        EXPECT_EQ(sel, c.after);
    }
}

TEST(MultiFontDlg, QuotedFamiliesFillTheListAndOkJoinsThemWithoutBlanksOrQuotes)
{
    CMultiFontDlg dlg;
    // One name is quoted and the other follows a blank; the result after OK must hold neither
    // quotes nor that blank.
    dlg.m_families = "'Times New Roman', Arial";
    dlg.m_pointSize = 11;
    dlg.m_style = "bold strike";
    std::vector<std::string> shown;
    // Each starts at the opposite of what the dialog should show, so a value that was never read
    // makes the test fail.
    bool bold = false, italic = true, strike = false;
    std::string size;
    int result = 0;
    std::vector<int> iconWidths;
    std::vector<CRect> buttonRects;
    std::vector<int> blackPixels;
    ASSERT_TRUE(DriveDialog(kTitle,
                            [&](HWND d) {
                                // The order of the ids is the order from top to bottom, which the
                                // distance checks further down rely on.
                                for (int id : {CMultiFontDlg::IDC_ADD, CMultiFontDlg::IDC_REMOVE, CMultiFontDlg::IDC_UP,
                                               CMultiFontDlg::IDC_DOWN}) {
                                    HWND b = ::GetDlgItem(d, id);
                                    HICON icon = (HICON)::SendMessageA(b, BM_GETIMAGE, IMAGE_ICON, 0);
                                    ICONINFO info = {};
                                    BITMAP bm = {};
                                    // GetIconInfo hands out copies of the icon's bitmaps that the
                                    // caller has to delete. If there is no icon, bm stays zero and
                                    // a width of 0 fails the comparison.
                                    if (icon && ::GetIconInfo(icon, &info)) {
                                        ::GetObjectA(info.hbmMask, sizeof bm, &bm);
                                        ::DeleteObject(info.hbmMask);
                                        if (info.hbmColor)
                                            ::DeleteObject(info.hbmColor);
                                    }
                                    iconWidths.push_back(bm.bmWidth);
                                    // Drawn on white, the arrow is black.
                                    HDC screen = ::GetDC(nullptr);
                                    HDC mem = ::CreateCompatibleDC(screen);
                                    // Made to match the screen, because a new memory DC holds a
                                    // monochrome bitmap and would pass that format on.
                                    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 24, 24);
                                    HGDIOBJ old = ::SelectObject(mem, bmp);
                                    RECT all = {0, 0, 24, 24};
                                    ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
                                    ::DrawIconEx(mem, 0, 0, icon, 24, 24, 0, nullptr, DI_NORMAL);
                                    int black = 0;
                                    // Counts the pixels that are exactly black. A failed GetPixel
                                    // returns CLR_INVALID, which is not 0 and so is not counted.
                                    for (int y = 0; y < 24; ++y)
                                        for (int x = 0; x < 24; ++x)
                                            black += ::GetPixel(mem, x, y) == 0;
                                    blackPixels.push_back(black);
                                    ::SelectObject(mem, old);
                                    ::DeleteObject(bmp);
                                    ::DeleteDC(mem);
                                    ::ReleaseDC(nullptr, screen);
                                    // These are screen coordinates, so only sizes and differences
                                    // are compared and the dialog's position does not matter.
                                    CRect r;
                                    ::GetWindowRect(b, &r);
                                    buttonRects.push_back(r);
                                }
                                // Everything the dialog opened with is read here, before the
                                // italic box and the size field are changed.
                                shown = ListItems(d);
                                bold = Checked(d, CMultiFontDlg::IDC_BOLD);
                                italic = Checked(d, CMultiFontDlg::IDC_ITALIC);
                                strike = Checked(d, CMultiFontDlg::IDC_STRIKE);
                                size = WindowText(::GetDlgItem(d, CMultiFontDlg::IDC_POINTSIZE));
                                ::CheckDlgButton(d, CMultiFontDlg::IDC_ITALIC, BST_CHECKED);
                                ::SetDlgItemTextA(d, CMultiFontDlg::IDC_POINTSIZE, "14");
                                // Comes after the changes, so a viewer sees the dialog in the
                                // state that OK will accept.
                                MaybeShow();
                            },
                            IDOK, [&] { result = dlg.DoModal(); }));
    EXPECT_EQ(result, IDOK);
    // The four arrow buttons: 32 x 32 with the library's 24 x 24 icons, 40, 48 and 40 pixels apart.
    EXPECT_EQ(iconWidths, (std::vector<int>{24, 24, 24, 24}));
    // More than 60 of the 576 pixels must be black, which proves that an arrow was drawn without
    // fixing its exact shape.
    for (int black : blackPixels)
        EXPECT_GT(black, 60);
    ASSERT_EQ(buttonRects.size(), 4u);
    for (const CRect& r : buttonRects)
        EXPECT_EQ(r.Size(), CSize(32, 32));
    EXPECT_EQ(buttonRects[1].top - buttonRects[0].top, 40);
    EXPECT_EQ(buttonRects[2].top - buttonRects[1].top, 48);
    EXPECT_EQ(buttonRects[3].top - buttonRects[2].top, 40);
    EXPECT_EQ(shown, (std::vector<std::string>{"Times New Roman", "Arial"}));
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    EXPECT_TRUE(strike);
    EXPECT_EQ(size, "11");
    EXPECT_STREQ((const char*)dlg.m_families, "Times New Roman,Arial");
    // Bold and strike come from the initial "bold strike" and italic from the box ticked in the
    // dialog; the words return in the fixed order and spelling.
    EXPECT_STREQ((const char*)dlg.m_style, "Bold Italic Strike");
    EXPECT_EQ(dlg.m_pointSize, 14);
    // Afterwards the resource handle is the program's own again.
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
}

TEST(MultiFontDlg, AddSkipsAFamilyTheListHoldsInAnotherCaseAndRemoveDeletesTheSelection)
{
    CMultiFontDlg dlg;
    dlg.m_families = "Arial,Courier New";
    std::vector<std::string> afterDuplicate, afterAdd, selectedAfterAdd, afterRemove;
    ASSERT_TRUE(DriveDialog(kTitle,
                            [&](HWND d) {
                                ::SetDlgItemTextA(d, CMultiFontDlg::IDC_NEWFONT, "  arial ");
                                Command(d, CMultiFontDlg::IDC_ADD, BN_CLICKED);
                                // "  arial " is compared without its outer blanks and without
                                // regard to case, so it matches the Arial already in the list.
                                afterDuplicate = ListItems(d);
                                ::SetDlgItemTextA(d, CMultiFontDlg::IDC_NEWFONT, " Tahoma ");
                                Command(d, CMultiFontDlg::IDC_ADD, BN_CLICKED);
                                afterAdd = ListItems(d);
                                // Adding selects the new item and no other, which also matters for
                                // the removal that follows.
                                selectedAfterAdd = ListItems(d, true);
                                HWND list = ::GetDlgItem(d, CMultiFontDlg::IDC_FAMILIES);
                                ::SendMessageA(list, LB_SETSEL, TRUE, 0);
                                // Tahoma is still selected from the adding and item 0 was selected
                                // on top of it, so both go and Courier New alone is left.
                                Command(d, CMultiFontDlg::IDC_REMOVE, BN_CLICKED);
                                afterRemove = ListItems(d);
                            },
                            IDCANCEL, [&] { dlg.DoModal(); }));
    EXPECT_EQ(afterDuplicate, (std::vector<std::string>{"Arial", "Courier New"}));
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"Arial", "Courier New", "Tahoma"}));
    EXPECT_EQ(selectedAfterAdd, (std::vector<std::string>{"Tahoma"}));
    EXPECT_EQ(afterRemove, (std::vector<std::string>{"Courier New"}));
    // Cancel leaves the caller's values.
    EXPECT_STREQ((const char*)dlg.m_families, "Arial,Courier New");
}

// The same rule as in the MoveSelected table, but run through the real list box and its button.
TEST(MultiFontDlg, MovingUpASelectionWithTheFirstItemMovesTheOthersOnly)
{
    CMultiFontDlg dlg;
    dlg.m_families = "A,B,C,D";
    std::vector<std::string> order, selected;
    ASSERT_TRUE(DriveDialog(kTitle,
                            [&](HWND d) {
                                HWND list = ::GetDlgItem(d, CMultiFontDlg::IDC_FAMILIES);
                                ::SendMessageA(list, LB_SETSEL, TRUE, 0);
                                ::SendMessageA(list, LB_SETSEL, TRUE, 2);
                                // Items 0 and 2 are selected. A is at the top and stays, while C
                                // changes places with B, giving A, C, B, D.
                                Command(d, CMultiFontDlg::IDC_UP, BN_CLICKED);
                                order = ListItems(d);
                                selected = ListItems(d, true);
                            },
                            IDOK, [&] { dlg.DoModal(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"A", "C", "B", "D"}));
    // The items are refilled or moved by the handler, so this checks that the selection followed A
    // and C rather than places 0 and 2.
    EXPECT_EQ(selected, (std::vector<std::string>{"A", "C"}));
    // OK joins the families in list order, so the move reaches the caller.
    EXPECT_STREQ((const char*)dlg.m_families, "A,C,B,D");
}

TEST(MultiFontDlg, ARecentEntrySetsSizeStylesAndFamiliesAndDefaultEmptiesTheList)
{
    CMultiFontDlg dlg;
    dlg.m_families = "Arial";
    CStringArray recent;
    recent.Add("10pt Italic Verdana");
    recent.Add("Default");
    dlg.SetRecentFonts(recent);
    std::vector<std::string> families, afterDefault;
    std::string size;
    // Set against the expected answers, so the checks fail if the callback never reads the boxes.
    bool italic = false, bold = true;
    int recentCount = 0;
    ASSERT_TRUE(DriveDialog(kTitle,
                            [&](HWND d) {
                                HWND combo = ::GetDlgItem(d, CMultiFontDlg::IDC_RECENT);
                                recentCount = (int)::SendMessageA(combo, CB_GETCOUNT, 0, 0);
                                // Looks the entry up by its text from the start of the list, so
                                // the test does not depend on the order of the combo box.
                                int i = (int)::SendMessageA(combo, CB_FINDSTRINGEXACT, -1, (LPARAM) "10pt Italic Verdana");
                                ::SendMessageA(combo, CB_SETCURSEL, i, 0);
                                // CB_SETCURSEL raises no CBN_SELCHANGE, so the notice that makes
                                // the dialog apply the entry is sent by hand.
                                Command(d, CMultiFontDlg::IDC_RECENT, CBN_SELCHANGE);
                                families = ListItems(d);
                                size = WindowText(::GetDlgItem(d, CMultiFontDlg::IDC_POINTSIZE));
                                italic = Checked(d, CMultiFontDlg::IDC_ITALIC);
                                bold = Checked(d, CMultiFontDlg::IDC_BOLD);
                                i = (int)::SendMessageA(combo, CB_FINDSTRINGEXACT, -1, (LPARAM) "Default");
                                ::SendMessageA(combo, CB_SETCURSEL, i, 0);
                                Command(d, CMultiFontDlg::IDC_RECENT, CBN_SELCHANGE);
                                afterDefault = ListItems(d);
                            },
                            IDCANCEL, [&] { dlg.DoModal(); }));
    EXPECT_EQ(recentCount, 2);
    // The entry replaces the families shown so far: Arial is gone and not merely joined by
    // Verdana.
    EXPECT_EQ(families, (std::vector<std::string>{"Verdana"}));
    EXPECT_EQ(size, "10");
    EXPECT_TRUE(italic);
    EXPECT_FALSE(bold);
    // "Default" means no family at all, so the list must be empty and not hold the word itself.
    EXPECT_TRUE(afterDefault.empty());
}

TEST(MultiFontDlg, TypingTheStartOfAnInstalledFamilyCompletesIt)
{
    CMultiFontDlg dlg;
    std::string text, firstMatch;
    DWORD sel = 0;
    LOGFONTA preview = {};
    ASSERT_TRUE(DriveDialog(kTitle,
                            [&](HWND d) {
                                HWND combo = ::GetDlgItem(d, CMultiFontDlg::IDC_NEWFONT);
                                // The first entry in list order that starts with "tah".
                                int n = (int)::SendMessageA(combo, CB_GETCOUNT, 0, 0);
                                // The expected name is taken from the dialog's own list, as the
                                // fonts installed differ between systems.
                                for (int i = 0; i < n && firstMatch.empty(); ++i) {
                                    char buf[64] = {};
                                    ::SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)buf);
                                    // Compares three characters without regard to case, since the
                                    // list may spell the name with a capital.
                                    if (_strnicmp(buf, "tah", 3) == 0)
                                        firstMatch = buf;
                                }
                                // The typing has to go to the combo box's inner edit control,
                                // which is a child window of its own.
                                HWND edit = ::FindWindowExA(combo, nullptr, "Edit", nullptr);
                                ::SetFocus(edit);
                                // The characters are posted, not sent, so they pass through the
                                // message queue like real keys; pumping after each lets the dialog
                                // complete the text before the next arrives.
                                for (char c : std::string("tah")) {
                                    ::PostMessageA(edit, WM_CHAR, (unsigned char)c, 1);
                                    Pump(30);
                                }
                                text = WindowText(combo);
                                // The low word is the start of the selected text and the high word
                                // its end.
                                sel = (DWORD)::SendMessageA(combo, CB_GETEDITSEL, 0, 0);
                                HFONT f = (HFONT)::SendDlgItemMessageA(d, CMultiFontDlg::IDC_PREVIEW, WM_GETFONT, 0, 0);
                                ::GetObjectA(f, sizeof preview, &preview);
                                MaybeShow();
                            },
                            IDCANCEL, [&] { dlg.DoModal(); }));
    ASSERT_FALSE(firstMatch.empty()) << "no installed family starts with tah";
    // The completed text takes the list's spelling, so the typed "tah" may turn into "Tah" at its
    // start.
    EXPECT_EQ(text, firstMatch);
    // The typed three letters stay outside the selection and the added rest is selected, so a
    // further key would replace it. For "Tahoma" that is 3 to 6.
    EXPECT_EQ(LOWORD(sel), 3);
    EXPECT_EQ(HIWORD(sel), (WORD)firstMatch.size());
    EXPECT_STREQ(preview.lfFaceName, firstMatch.c_str());
}

TEST(MultiFontDlg, ThePreviewMapsGenericNamesAndFallsBackToTheBaseFace)
{
    // The stock font supplies the face and height expected whenever the typed name or the size
    // gives none.
    LOGFONTA base = {};
    ::GetObjectA(::GetStockObject(ANSI_VAR_FONT), sizeof base, &base);
    struct Case {
        const char* typed;
        const char* size;
        // Generic names must map to fixed faces in the case written here, as the comparison below
        // respects case.
        const char* face;
    } const cases[] = {
        {"serif", "0", "ms serif"},
        {"SANS-SERIF", "0", "ms sans serif"},
        {"monospace", "0", "courier"},
        {"Default", "0", base.lfFaceName},
        {"tahoma", "0", "Tahoma"}, // an installed family, in the list's spelling
        {"no such family", "0", base.lfFaceName},
        {"tahoma", "20", "Tahoma"},
        {"tahoma", "", "Tahoma"}, // an empty size field reads as the default, with no message
    };
    CMultiFontDlg dlg;
    std::vector<LOGFONTA> previews;
    int dpi = 96;
    ASSERT_TRUE(DriveDialog(kTitle,
                            [&](HWND d) {
                                HDC dc = ::GetDC(d);
                                // The expected height for a point size depends on the screen's
                                // resolution, so it is read from the dialog's own device context.
                                dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
                                ::ReleaseDC(d, dc);
                                for (const Case& c : cases) {
                                    ::SetDlgItemTextA(d, CMultiFontDlg::IDC_POINTSIZE, c.size);
                                    ::SetDlgItemTextA(d, CMultiFontDlg::IDC_NEWFONT, c.typed);
                                    // Reports the changed text as typing would, so the dialog
                                    // updates its preview for this case.
                                    Command(d, CMultiFontDlg::IDC_NEWFONT, CBN_EDITCHANGE);
                                    Pump(20);
                                    HFONT f = (HFONT)::SendDlgItemMessageA(d, CMultiFontDlg::IDC_PREVIEW, WM_GETFONT, 0, 0);
                                    // The font's description is copied at once, because the dialog
                                    // owns the handle and may replace it for the next case.
                                    LOGFONTA lf = {};
                                    ::GetObjectA(f, sizeof lf, &lf);
                                    previews.push_back(lf);
                                }
                            },
                            IDCANCEL, [&] { dlg.DoModal(); }));
    // One preview per case is needed before the loop below pairs the two by index.
    ASSERT_EQ(previews.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < previews.size(); ++i) {
        SCOPED_TRACE(cases[i].typed);
        EXPECT_STREQ(previews[i].lfFaceName, cases[i].face);
        // A size of 20 points at 96 dpi gives 20 * 96 / 72 = 26.67, rounded to 27 and negated, as
        // a negative height means character height without internal leading. A size of "0" or an
        // empty one keeps the base height.
        long height = std::string(cases[i].size) == "20" ? -::MulDiv(20, dpi, 72) : base.lfHeight;
        EXPECT_EQ(previews[i].lfHeight, height);
    }
}

TEST(MultiFontButton, CaptionSumsUpAndOkTakesTheDialogsResult)
{
    HostWindow& host = widgettest::SharedHost();
    HWND h = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 300, 30, host.m_hWnd,
                               (HMENU)401, nullptr, nullptr);
    CMultiFontButton button;
    // Set before the button has a window; the caption must then appear as soon as it is
    // subclassed.
    button.SetFont("Arial, Courier New", 12, "BOLD");
    button.SubclassWindow(h);
    EXPECT_EQ(WindowText(h), "12pt Bold Arial ...");
    CString families, style;
    int size = 0;
    button.GetFont(families, size, style);
    // "BOLD" went in and "Bold" comes back, so the button keeps the normalised style.
    EXPECT_STREQ((const char*)style, "Bold");

    // Supplies a single recent entry; finding it in the dialog's combo box proves that the filler
    // was asked.
    struct Recent : CMultiFontFiller {
        void FillRecentFonts(CStringArray& fonts) override { fonts.Add("9pt Verdana"); }
    } recent;
    button.SetFiller(&recent);
    int recentCount = 0;
    // Delivers the click to the parent, as a real button does. SendMessage returns only when the
    // modal dialog has closed, so this can serve as the blocking function DriveDialog expects.
    auto click = [&] { ::SendMessageA(host.m_hWnd, WM_COMMAND, MAKEWPARAM(401, BN_CLICKED), (LPARAM)h); };
    ASSERT_TRUE(DriveDialog(kTitle,
                            [&](HWND d) {
                                recentCount = (int)::SendDlgItemMessageA(d, CMultiFontDlg::IDC_RECENT, CB_GETCOUNT, 0, 0);
                                ::CheckDlgButton(d, CMultiFontDlg::IDC_BOLD, BST_UNCHECKED);
                            },
                            IDCANCEL, click));
    // The bold box was cleared before Cancel, so the unchanged caption below shows that the edit
    // was thrown away, and the host got no click.
    EXPECT_EQ(recentCount, 1);
    EXPECT_EQ(host.clicks, 0);
    EXPECT_EQ(WindowText(h), "12pt Bold Arial ...");

    // Opens the dialog a second time on the same button, now ending with OK so that the edits are
    // kept.
    ASSERT_TRUE(DriveDialog(kTitle,
                            [&](HWND d) {
                                ::CheckDlgButton(d, CMultiFontDlg::IDC_BOLD, BST_UNCHECKED);
                                ::SetDlgItemTextA(d, CMultiFontDlg::IDC_POINTSIZE, "0");
                            },
                            IDOK, click));
    EXPECT_EQ(host.clicks, 1);
    // A size of 0 and no style leave just the first family, and the dots stand for Courier New,
    // which is still in the list.
    EXPECT_EQ(WindowText(h), "Arial ...");
}

} // namespace
