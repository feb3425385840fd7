// The texts of mouse commands and completion, as tables.
#include <gtest/gtest.h>

#include "app/mouse/MouseText.h"

using namespace mousetext;

namespace {

TEST(MouseText, ParameterTexts)
{
    struct Case {
        int iconX, iconY, bits;
        const char* control;
        const char* screen;
        const char* want;
    } cases[] = {
        {0, 0, 0, "", "", ""},
        {0, 5, 0, "", "", "icon-x=0;icon-y=5"},
        {-3, -1, 0, "", "", ""},
        {0, 0, kLeft, "", "", "left=1"},
        {0, 0, kLeft | kShift, "", "", "left=1;shift=1"},
        {0, 0, kAlt | kCtrl | kMiddle | kRight | kLeft | kShift, "", "",
         "left=1;right=1;middle=1;ctrl=1;shift=1;alt=1"},
        {16, 16, kLeft, "", ";screen-loc=5:16,3:16", "icon-x=16;icon-y=16;left=1;screen-loc=5:16,3:16"},
        {2, 0, 0, ";drag-cell=1,2", "", "icon-x=2;icon-y=0;drag-cell=1,2"},
        // No icon piece and no flags: the control's piece still loses its separator.
        {0, 0, 0, ";drag-cell=1,2;drop-cell=2,2", "", "drag-cell=1,2;drop-cell=2,2"},
        {0, 0, 0, "", ";screen-loc=1:0,1:0", "screen-loc=1:0,1:0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildParams(c.iconX, c.iconY, c.bits, c.control, c.screen), c.want) << c.want;
    EXPECT_EQ(ButtonEventBits(kLeft | kRight | kShift, kRight), kRight | kShift);
    EXPECT_EQ(ScreenLoc("", 5, 12, 3, 7), ";screen-loc=5:12,3:7");
    EXPECT_EQ(ScreenLoc("side", 5, 12, 3, 7), ";screen-loc=side:5:12,3:7");
}

TEST(MouseText, VerbMenusSkipOnlyAdjacentDuplicates)
{
    const char* verbs[] = {"look", "look", "get", "look", "Get", "get", "get", nullptr, ""};
    std::vector<int> kept = MenuVerbs(verbs, 9);
    EXPECT_EQ(kept, (std::vector<int>{0, 2, 3, 4, 5, 7}));
    // Item n runs the verb it was made for, however many were skipped before.
    EXPECT_STREQ(verbs[kept[4 - 1]], "Get");
    EXPECT_STREQ(verbs[kept[5 - 1]], "get");

    // Object menus: ids run on across the submenus.
    std::vector<int> totals = {2, 2, 5};
    struct Pick {
        int id, sub, position;
    } picks[] = {{1, 0, 0}, {2, 0, 1}, {3, 2, 0}, {5, 2, 2}, {6, -1, 0}, {0, -1, 0}};
    for (const Pick& p : picks) {
        int position = 0;
        EXPECT_EQ(ObjectMenuPick(totals, p.id, &position), p.sub) << p.id;
        if (p.sub >= 0)
            EXPECT_EQ(position, p.position) << p.id;
    }
}

TEST(MouseText, WhereTheLastWordStarts)
{
    struct Case {
        const char* line;
        size_t start;
    } cases[] = {
        {"ge", std::string::npos},
        {"", std::string::npos},
        {"get ", 4},
        {"get co", 4},
        {"say hello wor", 10},
        {"get \"gold co", 4},          // an open quote starts the word at the quote
        {"get \"gold coin\"", 15},     // a closed one: just after it
        {"say \\\"x", 4},               // an escaped quote opens nothing
        {"say \"a \\\" b", 4},          // nor closes one
        {"say 'it", 4},
        {"say \"it's", 4},             // the other quote inside a quote is text
        {"a\\ b", std::string::npos},  // an escaped blank splits nothing
        {"trailing\\", std::string::npos},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastWordStart(c.line), c.start) << c.line;
}

} // namespace
