#pragma once
// Packaged games: a copy of the client carrying a game's id ("GAMEID") and
// files ("GAMEDATA") as resources.
//
// Not available yet: the id's decoding, the archive's extraction and the hub
// splash come with the packaged-game loader and the hub splash window. Until
// then no executable is recognised as a packaged game (ReadPackedGameId gives
// null), nothing is extracted (0) and no hub splash is made (null).
#include "classlib.h"

// The packaged game's hub path, or null when the module carries no usable id.
const char* ReadPackedGameId(const char* module);
// Extracts every file of "GAMEDATA" into the folder; 0 when nothing could be.
int ExtractPackedGameData(const char* module, const char* folder);
// The hub splash of a packaged game, or null when none can be made.
CWnd* CreateHubSplash(CWnd* parent, const char* hubPath);
