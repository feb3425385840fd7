#pragma once
// What the main dialog keeps of the player's macros: the user set (every
// world) and the world set (this world's skin folder), each read from its
// "macros.tqf"; the set the older macro script defines while it is
// converted; and the world's key bindings.
#include "app/macros/MacroKeyTable.h"
#include "controls/macro/IMacroInfo.h"
#include "mirelith/skin.h"

struct PlayerMacros {
    IMacro* user = nullptr;    // owned; absent until read or set
    IMacro* world = nullptr;   // owned; only while a world name is known
    IMacroInfo script;         // "local macro" definitions of the script
    MacroKeyTable keys;
    CWnd* editor = nullptr;    // the macros dialog while it runs

    PlayerMacros() = default;
    PlayerMacros(const PlayerMacros&) = delete;
    PlayerMacros& operator=(const PlayerMacros&) = delete;
    ~PlayerMacros()
    {
        delete user;
        delete world;
    }
};
