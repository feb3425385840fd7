#pragma once
// The world's key bindings: keys and characters bound to commands while a
// world runs, consulted before the skin's macro sets. Single-character
// bindings come first, ordered by name, then named keys ordered by name
// (byte-wise).
#include <string>
#include <vector>

struct MacroKeyEntry {
    std::string name;     // in the letter case the binding used
    std::string command;
    int kind = 0;         // 0 named key, 1 single character
    int enabled = 1;
    int code = 0;         // virtual-key code; the lower-cased character for kind 1
};

class MacroKeyTable {
public:
    MacroKeyTable();

    // The entry's index, or -1 for an empty name or command, a name the key
    // table does not know, or a character that needs SHIFT, CTRL or ALT.
    int SetBinding(const char* name, const char* command, int enabled);
    void RemoveAll() { m_entries.clear(); }
    int FindByName(const char* name, int requireEnabled = 0) const;
    int FindByChar(int ch, int requireEnabled = 0) const;
    int FindByKey(int code, int requireEnabled = 0) const;
    // The binding for a key-down. Mode bit 1: character bindings and Back,
    // Return and Space may fire; bit 2: Back, Return and Space may fire. The
    // character the key gives (with SHIFT and CTRL as held now) goes to ch
    // when a character binding is consulted; 0 otherwise.
    const MacroKeyEntry* Lookup(int code, int mode, char* ch, int requireEnabled);
    // The same with the SHIFT and CTRL state given (bit 0 SHIFT, bit 1 CTRL).
    const MacroKeyEntry* LookupState(int code, int mode, int state, char* ch, int requireEnabled) const;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const MacroKeyEntry& GetAt(int i) const { return m_entries[static_cast<size_t>(i)]; }

    // The character a key without a name types in a state (bit 0 SHIFT, bit 1
    // CTRL); 0 for none.
    static int CharOf(int code, int state);

private:
    std::vector<MacroKeyEntry> m_entries;
};
