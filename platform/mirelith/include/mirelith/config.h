#pragma once
// The player's configuration: numbered sets of text keys and values, kept in
// the user configuration folder ("config.txt"). Sets the client uses: 1 client
// options, 13 keys and the log folder, 16 skin checksums. Switches are "on"
// or "off". Keys are compared exactly.
#include "mirelith/api.h"

// The value, or def when the key has none (null def gives null). The text is
// borrowed: valid until the key is set again or the configuration is reloaded.
MIRELITH_API const char* GetConfig(const char* key, const char* def, int set);
// Stores a value in memory (a null value removes the key); WriteConfig saves.
// False for a null or empty key or a set outside 0..9999.
MIRELITH_API bool SetUserConfig(const char* key, const char* value, int set);
// Saves the configuration (replacing the file whole). False when it cannot be written.
MIRELITH_API bool WriteConfig();

// Custom keys live apart from the option keys of the same set and are saved
// at once by SetCustomConfig.
MIRELITH_API const char* GetCustomConfig(const char* key, const char* def, int set);
MIRELITH_API bool SetCustomConfig(const char* key, const char* value, int set);

// Reads the file again, dropping unsaved changes (used after the user folder
// changes). Returns the number of damaged lines that were skipped.
MIRELITH_API int ReloadConfig();
