/*
 * Translates between the written form of a macro key, such as CTRL+F1+UP, and a bare key name with
 * flag bits, and between key names and virtual-key codes. One list of names fills a 256-slot table
 * on first use, and the look-ups in both directions read that table. Unformat peels the flag words
 * off the text one after another and leaves the key, while Format writes them back in a fixed
 * order. The keyboard layout comes in only through the callback given to LookupCode.
 */
#include "controls/macro/MacroKeys.h"

#include <cstring>

namespace macrokeys {

namespace {

struct Named {
    unsigned char code;
    const char* name;
};

const Named kNames[] = {
    {0x08, "Back"},      {0x09, "Tab"},       {0x0C, "Center"},    {0x0D, "Return"},    {0x13, "Pause"},
    {0x1B, "Escape"},    {0x20, "Space"},     {0x21, "Northeast"}, {0x22, "Southeast"}, {0x23, "Southwest"},
    {0x24, "Northwest"}, {0x25, "West"},      {0x26, "North"},     {0x27, "East"},      {0x28, "South"},
    {0x29, "Select"},    {0x2B, "Execute"},   {0x2C, "Snapshot"},  {0x2D, "Insert"},    {0x2E, "Delete"},
    {0x2F, "Help"},      {0x5B, "LWin"},      {0x5C, "RWin"},      {0x5D, "Apps"},      {0x60, "Numpad0"},
    {0x61, "Numpad1"},   {0x62, "Numpad2"},   {0x63, "Numpad3"},   {0x64, "Numpad4"},   {0x65, "Numpad5"},
    {0x66, "Numpad6"},   {0x67, "Numpad7"},   {0x68, "Numpad8"},   {0x69, "Numpad9"},   {0x6A, "Multiply"},
    {0x6B, "Add"},       {0x6C, "Separator"}, {0x6D, "Subtract"},  {0x6E, "Decimal"},   {0x6F, "Divide"},
    {0x70, "F1"},        {0x71, "F2"},        {0x72, "F3"},        {0x73, "F4"},        {0x74, "F5"},
    {0x75, "F6"},        {0x76, "F7"},        {0x77, "F8"},        {0x78, "F9"},        {0x79, "F10"},
    {0x7A, "F11"},       {0x7B, "F12"},       {0x7C, "F13"},       {0x7D, "F14"},       {0x7E, "F15"},
    {0x7F, "F16"},       {0x80, "F17"},       {0x81, "F18"},       {0x82, "F19"},       {0x83, "F20"},
    {0x84, "F21"},       {0x85, "F22"},       {0x86, "F23"},       {0x87, "F24"},       {0xF6, "Attn"},
    {0xF7, "CrSel"},     {0xF8, "ExSel"},     {0xF9, "ErEOF"},     {0xFA, "Play"},      {0xFB, "Zoom"},
    {0xFD, "PA1"},       {0xFE, "OEMClear"},  {0xFF, "None"},
};

struct Table {
    const char* names[256];
    Table()
    {
        // A code without a name gets an empty string, not null, so KeyName's result can be read
        // without a test and TableCode can skip the slot by its first character.
        for (auto& n : names) n = "";
        for (const Named& n : kNames) names[n.code] = n.name;
    }
};

const Table& TheTable()
{
    // Built on the first call, so the table is complete even when another file's static
    // initialiser asks for a name.
    static const Table table;
    return table;
}

// ASCII letters only, so the result does not change with the locale.
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == '+' || c == ' '; }

bool IsNoneKey(const char* key) { return !*key || SameNoCase(key, "None"); }

}  // namespace

const char* KeyName(unsigned char code) { return TheTable().names[code]; }

int NamedKeyCount() { return static_cast<int>(sizeof kNames / sizeof kNames[0]); }

std::string Trim(const std::string& text)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::string Upper(const std::string& text)
{
    std::string out(text);
    for (char& c : out) c = UpperChar(c);
    return out;
}

unsigned char TableCode(const char* name)
{
    if (!name) return 0;
    std::string n = Trim(name);
    if (n.empty()) return 0;
    const Table& t = TheTable();
    // Codes are tried in rising order, so the lowest match wins. Code 0 has no name, which leaves
    // 0 free to mean that no key was found.
    for (int code = 0; code < 256; ++code)
        if (*t.names[code] && SameNoCase(n, t.names[code])) return static_cast<unsigned char>(code);
    return 0;
}

bool StripModifier(std::string& text, const char* word)
{
    const size_t wl = std::strlen(word);
    if (!wl) return false;
    size_t at = std::string::npos;
    for (size_t from = 0; from + wl <= text.size();) {
        size_t p = text.find(word, from);
        if (p == std::string::npos) break;
        bool startOk = p == 0 || IsSeparator(text[p - 1]);
        bool endOk = p + wl == text.size() || IsSeparator(text[p + wl]);
        // Only a whole word counts: UP is taken from F1+UP but not from UPPER.
        if (startOk && endOk) {
            at = p;
            break;
        }
        from = p + 1;
    }
    if (at == std::string::npos) return false;
    if (wl == text.size()) {
        text = "None";
        return true;
    }
    // One separator goes with the word. CTRL+F1 loses positions 0 to 4 and leaves F1; in F1+UP the
    // word ends the text, so the plus in front goes instead and F1 is left.
    size_t from = at, to = at + wl;
    if (to < text.size())
        ++to;  // the separator behind it
    else if (from > 0)
        --from;  // the word ends the text: the one in front
    text.erase(from, to - from);
    if (text.empty()) text = "None";
    return true;
}

void Unformat(const char* name, std::string& key, int& flags)
{
    key = Upper(name ? name : "");
    flags = 0;
    static const struct {
        const char* word;
        int bit;
    } words[] = {{"ALT", ALT}, {"CTRL", CTRL}, {"SHIFT", SHIFT}, {"UP", UP}, {"REP", REP}};
    // CTRL+SHIFT+F1+UP shrinks to SHIFT+F1+UP, then F1+UP, then F1, and the flags add up to 2 + 4
    // + 8 = 14. Each word is taken out once at most. ALT+CTRL ends as the key None with flags 3.
    for (const auto& w : words)
        if (StripModifier(key, w.word)) flags |= w.bit;
    key = Trim(key);
}

std::string Format(const char* key, int flags)
{
    if (!key) key = "";
    const bool none = IsNoneKey(key);
    std::string out;
    if (flags & ALT) out += "ALT+";
    if (flags & CTRL) out += "CTRL+";
    if (flags & SHIFT) out += "SHIFT+";
    // With modifiers alone the trailing plus is cut, so flags 3 give ALT+CTRL. Without modifiers
    // the key is returned as it came, empty or None.
    if (none) {
        if (!out.empty())
            out.erase(out.size() - 1);
        else
            out = key;
    } else {
        out += key;
    }
    // A release can be written for modifiers alone, as CTRL+UP, but not for a bare None; the
    // repeat word needs a real key.
    if ((flags & UP) && !out.empty() && (!none || !SameNoCase(out, "None"))) out += "+UP";
    if ((flags & REP) && !none && !out.empty()) out += "+REP";
    return out;
}

unsigned char LookupCode(const char* name, CharCodeFn charCode, void* context)
{
    if (!name) return 0;
    std::string n = Trim(name);
    if (n.empty()) return 0;
    if (n.size() == 1 && charCode) {
        // The cast keeps characters above 127 from reaching the callback as negative numbers. A
        // negative answer falls through to the table, and of a valid one only the low byte is
        // kept.
        int code = charCode(static_cast<unsigned char>(n[0]), context);
        if (code >= 0) return static_cast<unsigned char>(code & 0xFF);
    }
    return TableCode(n.c_str());
}

}  // namespace macrokeys
