#pragma once
// The texts of mouse commands and of completion, apart from any window: the
// parameter text a world receives with a mouse command, the verb lists of the
// pop-up menus and where the last word of an input line starts.
#include <string>
#include <vector>

namespace mousetext {

// The mouse bits the core receives (GetMouseModifiers).
enum : int { kLeft = 1, kRight = 2, kMiddle = 4, kCtrl = 8, kShift = 16, kAlt = 32, kButtons = 7 };

// ";left=1;right=1..." for the bits set, in the order of the bits.
std::string FlagPieces(int bits);

// The bits of a press, release or double click: the modifier bits with the
// buttons taken off and the event's button put on.
inline int ButtonEventBits(int modifiers, int button) { return (modifiers & ~kButtons) | button; }

// "icon-x=X;icon-y=Y" (only when either is above 0), the flag pieces, the
// control's own pieces and the screen location, in that order. The text never
// begins with ";", whichever pieces are empty.
std::string BuildParams(int iconX, int iconY, int bits, const std::string& controlParams,
                        const std::string& screenLoc);

// ";screen-loc=" then "MAP:" when mapId is not empty, then
// "TILEX:PIXELX,TILEY:PIXELY".
std::string ScreenLoc(const std::string& mapId, int tileX, int pixelX, int tileY, int pixelY);

// The verbs a menu lists: every verb but one equal (case-sensitively) to the
// verb just before it. The result holds the indices of the verbs kept, so
// item id n (from 1) runs verbs[kept[n - 1]].
std::vector<int> MenuVerbs(const char* const* verbs, int count);

// An object menu's choice: totals holds the running item count after each
// submenu; id counts from 1 across them. Returns the submenu and sets the
// position inside it; -1 when the id is outside every submenu.
int ObjectMenuPick(const std::vector<int>& totals, int id, int* position);

// Where the last word of a completion line starts: after the last blank
// outside quotes, at an opening quote, or just after a closing one; a
// backslash escapes the character after it. npos when no word start was found
// (the line is one verb still being typed).
size_t LastWordStart(const std::string& line);

} // namespace mousetext
