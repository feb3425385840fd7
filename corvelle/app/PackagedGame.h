#pragma once
// Packaged games: a copy of the client carrying a game's id ("GAMEID",
// scrambled) and files ("GAMEDATA", a ZIP archive) as RT_RCDATA resources.
// The id codec is app/package/PackedId, the archive reader app/package/ZipReader.
#include "classlib.h"

class HubSplashInterface;

// The packaged game's hub path, or null when the module (null: the running
// program) carries no usable "GAMEID"/"GAMEDATA" pair or the id does not
// decode. The text lives in one buffer that the next call overwrites.
const char* ReadPackedGameId(const char* module);
// Extracts every entry of "GAMEDATA" into the folder (null: the current
// directory); 0 when the archive is missing or empty, or when an entry
// failed (the other entries are still extracted).
int ExtractPackedGameData(const char* module, const char* folder);
// The hub splash of a packaged game (hidden), or null when its window or
// its page view cannot be made.
CWnd* CreateHubSplash(CWnd* parent, HubSplashInterface* hub, const char* hubPath);
