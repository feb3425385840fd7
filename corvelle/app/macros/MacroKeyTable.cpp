/*
 * Keeps key bindings, each a name with a command, sorted with single characters before named keys,
 * and finds the one a key press asks for. SetBinding gives a known name its new command, or checks
 * a new name against the keyboard and inserts it in order. Lookup reads SHIFT and CTRL and hands
 * them to LookupState, which tries the named keys by key code first and then turns the code into a
 * character to search for. That step uses a table shared by the whole process, built from the
 * keyboard layout at the latest by the first MacroKeyTable.
 */
#include "app/macros/MacroKeyTable.h"

#include <windows.h>

#include <cstring>

#include "controls/macro/MacroKeys.h"

namespace {

// For each key without a name and each SHIFT/CTRL state, the character it
// types, as the keyboard layout gives it; built once per process.
struct CharTable {
    unsigned char chars[256][4] = {};
    CharTable()
    {
        for (int c = 0; c < 256; ++c) {
            SHORT r = ::VkKeyScanA(static_cast<CHAR>(c));
            if (r == -1)
                continue;
            const int vk = r & 0xFF;
            const int shifts = (r >> 8) & 0xFF;
            if (*macrokeys::KeyName(static_cast<unsigned char>(vk)))
                continue;
            // Bit 1 is SHIFT and bit 2 is CTRL; ALT (4) is dropped, so a character typed with
            // CTRL+ALT, state 6, is filed under state 2.
            const int state = (shifts & 1) | ((shifts & 2) ? 2 : 0);
            chars[vk][state] = static_cast<unsigned char>(c);
        }
    }
};

const CharTable& Chars()
{
    static const CharTable table;
    return table;
}

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    return true;
}

bool Printable(int c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; }

// Before: single characters first, then by name byte-wise.
bool Before(int kindA, const std::string& a, int kindB, const std::string& b)
{
    if (kindA != kindB)
        return kindA == 1;
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

}  // namespace

MacroKeyTable::MacroKeyTable() { (void)Chars(); }

int MacroKeyTable::CharOf(int code, int state)
{
    if (code < 0 || code > 255 || state < 0 || state > 3)
        return 0;
    return Chars().chars[code][state];
}

int MacroKeyTable::FindByName(const char* name, int requireEnabled) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const MacroKeyEntry& e = m_entries[i];
        if (requireEnabled && !e.enabled)
            continue;
        if (e.kind == 1 ? e.name == name : SameNoCase(e.name, name))
            return static_cast<int>(i);
    }
    return -1;
}

int MacroKeyTable::FindByChar(int ch, int requireEnabled) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const MacroKeyEntry& e = m_entries[i];
        if (e.kind == 1 && e.code == ch && (!requireEnabled || e.enabled))
            return static_cast<int>(i);
    }
    return -1;
}

int MacroKeyTable::FindByKey(int code, int requireEnabled) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const MacroKeyEntry& e = m_entries[i];
        if (e.kind == 0 && e.code == code && (!requireEnabled || e.enabled))
            return static_cast<int>(i);
    }
    return -1;
}

int MacroKeyTable::SetBinding(const char* name, const char* command, int enabled)
{
    // 1.
    if (!name || !*name || !command || !*command)
        return -1;
    // 2.
    int at = FindByName(name);
    // The entry keeps its own enabled value; the argument counts only for a new one.
    if (at >= 0) {
        m_entries[static_cast<size_t>(at)].name = name;
        m_entries[static_cast<size_t>(at)].command = command;
        return at;
    }
    // 3.
    MacroKeyEntry e;
    e.name = name;
    e.command = command;
    e.enabled = enabled;
    if (!name[1]) {
        SHORT r = ::VkKeyScanA(name[0]);
        if (r == -1 || (r & 0x0700))
            return -1;   // no key types it, or only with SHIFT, CTRL or ALT
        e.kind = 1;
        // Unsigned, to match what CharOf returns: byte 0xE9 is stored as 233, not as a negative
        // number.
        e.code = static_cast<unsigned char>(LowerChar(name[0]));
    } else {
        unsigned char code = macrokeys::TableCode(name);
        // TableCode trims blanks; a name must be the table's name itself.
        if (!code || !SameNoCase(name, macrokeys::KeyName(code)))
            return -1;
        e.kind = 0;
        e.code = code;
    }
    // 4.
    size_t pos = 0;
    while (pos < m_entries.size() && !Before(e.kind, e.name, m_entries[pos].kind, m_entries[pos].name))
        ++pos;
    // Later entries move and the vector may reallocate, so positions and entry pointers handed out
    // earlier no longer hold.
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(pos), e);
    return static_cast<int>(pos);
}

const MacroKeyEntry* MacroKeyTable::LookupState(int code, int mode, int state, char* ch, int requireEnabled) const
{
    // 1.
    if (ch)
        *ch = 0;
    // 2.
    int named = FindByKey(code, requireEnabled);
    if (named >= 0) {
        if (mode & 1)
            return &m_entries[static_cast<size_t>(named)];
        // Backspace, Enter and Space need bit 1 or 2 of the mode: with mode 0 they give null,
        // while F1 is still found.
        if (code == VK_BACK || code == VK_RETURN || code == VK_SPACE)
            return (mode & 2) ? &m_entries[static_cast<size_t>(named)] : nullptr;
        return &m_entries[static_cast<size_t>(named)];
    }
    // 3.
    if (!(mode & 1))
        return nullptr;
    int c = CharOf(code, state);
    if (!c || !Printable(c))
        return nullptr;
    // Set before the search, so the caller gets the character even without a binding: with "a"
    // bound and SHIFT held, ch is 'A' and the result is null.
    if (ch)
        *ch = static_cast<char>(c);
    int at = FindByChar(c, requireEnabled);
    return at >= 0 ? &m_entries[static_cast<size_t>(at)] : nullptr;
}

const MacroKeyEntry* MacroKeyTable::Lookup(int code, int mode, char* ch, int requireEnabled)
{
    // The top bit tells whether the key is down now, not when the key message was queued.
    int state = 0;
    if (::GetAsyncKeyState(VK_SHIFT) & 0x8000)
        state |= 1;
    if (::GetAsyncKeyState(VK_CONTROL) & 0x8000)
        state |= 2;
    return LookupState(code, mode, state, ch, requireEnabled);
}
