/*
 * Keeps the user's configuration in one in-memory ConfigData, filled from config.txt on first use
 * and then read and changed without touching the disk. The public getters and setters go through
 * Get and Set, which check the key and set number before Data triggers the load. SetUserConfig
 * changes memory only and needs a later WriteConfig to last, while SetCustomConfig writes the
 * whole file at once.
 */
#include <windows.h>

#include "config_file.h"
#include "file_text.h"
#include "mirelith/config.h"
#include "mirelith/paths.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ConfigState {
    bool loaded = false;
    mirelith::ConfigData data;
};

ConfigState& State()
{
    static ConfigState s;
    return s;
}

std::string ConfigPath()
{
    const char* p = GetUserConfigFile("config.txt");
    return p ? p : "";
}

int Load()
{
    ConfigState& s = State();
    // Set before reading, so a missing or unreadable file counts as loaded and empty and is not
    // tried again on each access.
    s.loaded = true;
    s.data = mirelith::ConfigData();
    std::string path = ConfigPath();
    std::string text;
    if (path.empty() || !mirelith::ReadFileText(path.c_str(), 64u << 20, text))
        return 0;
    int skipped = 0;
    s.data = mirelith::ParseConfig(text.data(), text.size(), &skipped);
    return skipped;
}

mirelith::ConfigData& Data()
{
    if (!State().loaded)
        Load();
    return State().data;
}

bool ValidKey(const char* key, int set)
{
    return key && *key && set >= 0 && set <= 9999;
}

const char* Get(const char* key, const char* def, int set, bool custom)
{
    if (!ValidKey(key, set))
        return def;
    const std::string* v = Data().Find(set, custom, key);
    // The pointer leads into the stored string, so changing or removing this key, or reloading,
    // invalidates it.
    return v ? v->c_str() : def;
}

bool Set(const char* key, const char* value, int set, bool custom)
{
    if (!ValidKey(key, set))
        return false;
    // Null removes the key, and the result is true even if it was absent.
    if (value)
        Data().Set(set, custom, key, value);
    else
        Data().Remove(set, custom, key);
    return true;
}

} // namespace

const char* GetConfig(const char* key, const char* def, int set)
{
    return Get(key, def, set, false);
}

bool SetUserConfig(const char* key, const char* value, int set)
{
    return Set(key, value, set, false);
}

bool WriteConfig()
{
    std::string path = ConfigPath();
    if (path.empty() || !CreatePathTo(path.c_str()))
        return false;
    std::string text = mirelith::FormatConfig(Data());
    // Write beside the file, then replace it, so a failed write loses nothing.
    std::string tmp = path + ".new";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the expression so that it also runs after a short write; buffered data
    // may fail only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || !MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(tmp.c_str());
        return false;
    }
    return true;
}

const char* GetCustomConfig(const char* key, const char* def, int set)
{
    return Get(key, def, set, true);
}

bool SetCustomConfig(const char* key, const char* value, int set)
{
    if (!Set(key, value, set, true))
        return false;
    return WriteConfig();
}

int ReloadConfig()
{
    // Replaces the data in memory, so changes not yet written are dropped.
    return Load();
}
