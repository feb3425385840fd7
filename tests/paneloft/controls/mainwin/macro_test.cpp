// Macro sets: the key-name table, the text form of macro names, inserting,
// the best-match look-up of key events, look-up by id, and the macro control.
#include <gtest/gtest.h>

#include <string>

#include "controls/macro/IMacroCtrl.h"
#include "controls/macro/IMacroInfo.h"
#include "controls/macro/MacroKeys.h"

namespace {

std::string S(const CString& s) { return std::string(static_cast<const char*>(s)); }

// Builds an element on the heap, ready to be passed to AddElem. A disabled value of 1 marks a
// macro that is kept in the set but must not be found by key events.
IMacroElem* Elem(const char* id, const char* name, const char* command, int disabled = 0)
{
    IMacroElem* e = new IMacroElem(id);
    e->name = name;
    e->command = command;
    e->isDisabled = static_cast<uint8_t>(disabled);
    return e;
}

}  // namespace

TEST(MacroKeys, NameTable)
{
    EXPECT_EQ(73, macrokeys::NamedKeyCount());
    IMacroInfo set;  // fills the shared table
    ASSERT_TRUE(IMacroInfo::m_init);
    int named = 0;
    // Walks all 256 codes to hold the shared table and KeyName together, and counts the names so
    // that NamedKeyCount cannot drift from either.
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(std::string(macrokeys::KeyName(static_cast<unsigned char>(c))), S(IMacroInfo::m_vk[c])) << c;
        if (!IMacroInfo::m_vk[c].IsEmpty()) ++named;
    }
    EXPECT_EQ(73, named);
    // Navigation keys bear compass names after their place on the numeric pad: Page Up, 0x21, is
    // Northeast and Home, 0x24, is Northwest. Letters such as 0x41 have no name here, as they are
    // handled as character keys. 0xFF, "None", stands for a macro made of modifiers alone.
    const struct {
        int code;
        const char* name;
    } rows[] = {
        {0x08, "Back"},     {0x0C, "Center"},   {0x0D, "Return"},    {0x1B, "Escape"},  {0x20, "Space"},
        {0x21, "Northeast"}, {0x22, "Southeast"}, {0x23, "Southwest"}, {0x24, "Northwest"}, {0x25, "West"},
        {0x26, "North"},    {0x27, "East"},     {0x28, "South"},     {0x2A, ""},        {0x2F, "Help"},
        {0x5B, "LWin"},     {0x60, "Numpad0"},  {0x69, "Numpad9"},   {0x6F, "Divide"},  {0x70, "F1"},
        {0x87, "F24"},      {0xF6, "Attn"},     {0xFB, "Zoom"},      {0xFC, ""},        {0xFD, "PA1"},
        {0xFE, "OEMClear"}, {0xFF, "None"},     {0x41, ""},          {0x00, ""},
    };
    for (const auto& r : rows) EXPECT_STREQ(r.name, macrokeys::KeyName(static_cast<unsigned char>(r.code))) << r.code;
}

TEST(MacroKeys, UnformatName)
{
    // The flag bits are ALT 1, CTRL 2, SHIFT 4, UP 8 and REP 16, so "CTRL+North+UP" gives 2 + 8 =
    // 10. The flag words may stand in any order, parted by "+" or blanks; what remains, in upper
    // case, is the key. If nothing remains but a flag was found, the key is "None", while an empty
    // name stays empty.
    const struct {
        const char* name;
        const char* key;
        int flags;
    } rows[] = {
        {"shift+f1", "F1", 4},
        {"F1+SHIFT", "F1", 4},
        {"alt f1", "F1", 1},
        {"SHIFT", "None", 4},
        {"ALT+CTRL+F1", "F1", 3},
        {"CTRL+North+UP", "NORTH", 10},
        {"F1+REP", "F1", 16},
        {"ctrl+alt+shift+south+up+rep", "SOUTH", 31},
        {"UPPER", "UPPER", 0},       // a word counts only between separators
        {"CTRL+", "None", 2},
        {"  f2  ", "F2", 0},
        {"", "", 0},
        {"CTRL+CTRL+A", "CTRL+A", 2},  // only the first occurrence goes
    };
    for (const auto& r : rows) {
        CString key;
        // Starts at -1 so that a name without flags must actively write 0.
        int flags = -1;
        IMacroInfo::UnformatName(r.name, key, flags);
        EXPECT_EQ(std::string(r.key), S(key)) << r.name;
        EXPECT_EQ(r.flags, flags) << r.name;
    }
}

TEST(MacroKeys, FormatName)
{
    // The output order is fixed: ALT, CTRL, SHIFT, the key, UP, REP. "None" is left out when a
    // modifier is present, so 13 = 1 + 4 + 8 gives "ALT+SHIFT+UP". With UP or REP alone there is
    // no modifier to name, and the result is plain "None".
    const struct {
        const char* key;
        int flags;
        const char* out;
    } rows[] = {
        {"F1", 4, "SHIFT+F1"},
        {"None", 13, "ALT+SHIFT+UP"},
        {"None", 16, "None"},
        {"None", 8, "None"},
        {"", 0, ""},
        {nullptr, 0, ""},
        {"", 4 | 8, "SHIFT+UP"},
        {"F1", 1 | 16, "ALT+F1+REP"},
        {"North", 2 | 8, "CTRL+North+UP"},
        {"none", 3, "ALT+CTRL"},
        {"A", 7 | 8 | 16, "ALT+CTRL+SHIFT+A+UP+REP"},
    };
    for (const auto& r : rows) {
        CString out;
        IMacroInfo::FormatName(r.key, r.flags, out);
        // The null key gets a text of its own because streaming a null char pointer is undefined.
        EXPECT_EQ(std::string(r.out), S(out)) << (r.key ? r.key : "(null)") << " " << r.flags;
    }
}

TEST(MacroKeys, CodesNamesAndCharacterKeys)
{
    EXPECT_EQ(0x67, IMacroInfo::LookupCode("Numpad7"));
    EXPECT_EQ(0x24, IMacroInfo::LookupCode("northwest"));
    // Look-up by name ignores case and surrounding blanks.
    EXPECT_EQ(0x26, IMacroInfo::LookupCode("  NORTH "));
    EXPECT_EQ(0xFF, IMacroInfo::LookupCode("none"));
    // 0 means not found. It cannot be mistaken for a key, since code 0 has no name.
    EXPECT_EQ(0, IMacroInfo::LookupCode("nosuchkey"));
    EXPECT_EQ(0, IMacroInfo::LookupCode(""));
    EXPECT_EQ(0, IMacroInfo::LookupCode(nullptr));
    // A single letter or digit is its own code, taken from the upper-case character: "a" and "A"
    // both give 0x41.
    EXPECT_EQ(0x41, IMacroInfo::LookupCode("a"));
    EXPECT_EQ(0x41, IMacroInfo::LookupCode("A"));
    EXPECT_EQ(0x31, IMacroInfo::LookupCode("1"));
    CString name;
    IMacroInfo::LookupName(0x41, name);
    EXPECT_EQ("A", S(name));
    IMacroInfo::LookupName(0x26, name);
    EXPECT_EQ("North", S(name));
    IMacroInfo::LookupName(0, name);
    EXPECT_EQ("", S(name));
    EXPECT_EQ(1, IMacroInfo::IsCharKey(0x41));
    EXPECT_EQ(0, IMacroInfo::IsCharKey(0x26));
    // These are the codes of Shift, Ctrl and Alt themselves, which produce no character.
    for (unsigned char c : {16, 17, 18}) EXPECT_EQ(0, IMacroInfo::IsCharKey(c)) << int(c);
}

TEST(MacroSet, InsertKeepsOrderAndReplacesOrDeletes)
{
    IMacroInfo set;
    // Insert returns the entry's index, or -1 when no entry results. The three keys go in out of
    // order on purpose, to show the sorting below.
    EXPECT_GE(set.Insert("CTRL+F1", "b"), 0);
    EXPECT_GE(set.Insert("F1", "a"), 0);
    EXPECT_GE(set.Insert("North", "n"), 0);
    EXPECT_EQ(-1, set.Insert("Bogus", "x")) << "no key, no entry";
    EXPECT_EQ(-1, set.Insert("F2", "   ")) << "an empty command makes no entry";
    ASSERT_EQ(3, set.GetCount());
    // Entries are sorted by key code and then by flags: North 0x26, F1 0x70 with flags 0, then F1
    // with CTRL, 2. Equal matches in Find are decided by this order.
    EXPECT_EQ(0x26, set.GetEntry(0)->code);
    EXPECT_EQ(0x70, set.GetEntry(1)->code);
    EXPECT_EQ(0, set.GetEntry(1)->flags);
    EXPECT_EQ(2, set.GetEntry(2)->flags);
    EXPECT_EQ("North", S(set.GetEntry(0)->key));

    // Same key and flags: the command is replaced (trimmed).
    EXPECT_EQ(1, set.Insert("f1", "  again "));
    EXPECT_EQ("again", S(set.GetEntry(1)->command));
    EXPECT_EQ(3, set.GetCount());

    // A local macro never replaces the set's own.
    EXPECT_EQ(-1, set.InsertLocal("F1", "local"));
    EXPECT_EQ("again", S(set.GetEntry(1)->command));
    // F3 is free, so the local macro is accepted. ClearLocal then removes it alone and leaves the
    // three entries of the set.
    EXPECT_GE(set.InsertLocal("F3", "mine"), 0);
    EXPECT_EQ(4, set.GetCount());
    set.ClearLocal();
    EXPECT_EQ(3, set.GetCount());

    // Blanks as the command delete the macro.
    EXPECT_EQ(-1, set.Insert("F1", "   "));
    EXPECT_EQ(2, set.GetCount());
    // Find by name answers 1 or 0, not an index: F1 has just been deleted, and CTRL+F1 is still
    // there.
    EXPECT_EQ(0, set.Find("F1"));
    EXPECT_EQ(1, set.Find("ctrl+f1"));

    // One index before the first entry and one past the last: Remove ignores both, and GetEntry
    // returns null for such indices.
    set.Remove(-1);
    set.Remove(set.GetCount());
    EXPECT_EQ(2, set.GetCount());
    EXPECT_EQ(nullptr, set.GetEntry(2));
    EXPECT_EQ(nullptr, set.GetEntry(-1));
}

TEST(MacroSet, CharacterKeysAreNoted)
{
    IMacroInfo set;
    set.Insert("CTRL+a", "x");
    EXPECT_EQ(0, set.HasChars()) << "with Ctrl a typed character is no macro";
    set.Insert("SHIFT+b", "y");
    EXPECT_EQ(1, set.HasChars());
    // Entry 1 is SHIFT+b, since 0x42 sorts after 0x41. Removing it must recompute the note,
    // because only CTRL+a is left.
    set.Remove(1);
    EXPECT_EQ(0, set.HasChars());
}

// Find with the caller's modifiers: keep = 7 says the caller knows all three.
TEST(MacroSet, BestMatchTable)
{
    IMacroInfo set;
    set.Insert("F1", "plain");
    set.Insert("CTRL+F1", "ctrl");
    set.Insert("ALT+CTRL+F1", "altctrl");
    set.Insert("F1+UP", "up");
    set.Insert("SHIFT+F1+REP", "shiftrep");
    set.Insert("North+REP", "walk");
    // A macro fits when every modifier it names is held; extra held modifiers do no harm, and the
    // macro that uses most of them wins. UP must agree exactly. A repeat event needs a REP macro,
    // but a REP macro also answers the first press, as "walk" does with flags 0. With ALT held
    // alone, "altctrl" lacks CTRL and "plain" wins.
    const struct {
        unsigned char code;
        int flags;
        const char* want;  // command, or null for no macro
    } rows[] = {
        {0x70, 0, "plain"},
        {0x70, MACRO_CTRL | MACRO_SHIFT, "ctrl"},  // CTRL+F1 and SHIFT+F1+REP tie: first in order
        {0x70, MACRO_ALT | MACRO_CTRL, "altctrl"},
        {0x70, MACRO_ALT | MACRO_CTRL | MACRO_SHIFT, "altctrl"},
        {0x70, MACRO_ALT, "plain"},
        {0x70, MACRO_SHIFT, "shiftrep"},
        {0x70, MACRO_UP, "up"},
        {0x70, MACRO_UP | MACRO_CTRL, "up"},
        {0x70, MACRO_REP, nullptr},  // a repeat runs only repeating macros
        {0x70, MACRO_REP | MACRO_SHIFT, "shiftrep"},
        {0x26, 0, "walk"},
        {0x26, MACRO_REP, "walk"},
        {0x26, MACRO_UP, nullptr},
        {0x71, 0, nullptr},
        {0x2A, 0, nullptr},  // a code without a name
    };
    for (const auto& r : rows) {
        // Both are passed by reference. The 99 shows that a failed look-up sets the index to -1
        // instead of leaving it as it was.
        int flags = r.flags, index = 99;
        int found = set.Find(r.code, flags, index, MACRO_MODIFIERS);
        if (!r.want) {
            EXPECT_EQ(0, found) << int(r.code) << " " << r.flags;
            EXPECT_EQ(-1, index);
            // Without a match there is no entry whose command could be compared.
            continue;
        }
        ASSERT_EQ(1, found) << int(r.code) << " " << r.flags;
        EXPECT_EQ(std::string(r.want), S(set.GetEntry(index)->command)) << int(r.code) << " " << r.flags;
        EXPECT_EQ(r.flags & ~MACRO_REP, flags) << "the event's flags as matched, without REP";
    }
    // Equal scores: the first in set order.
    IMacroInfo tie;
    tie.Insert("ALT+F1", "alt");
    tie.Insert("CTRL+F1", "ctrl");
    // Both macros match one held modifier each. ALT, 1, sorts before CTRL, 2, so "alt" comes first
    // in the set.
    int flags = MACRO_ALT | MACRO_CTRL, index = -1;
    ASSERT_EQ(1, tie.Find(0x70, flags, index, MACRO_MODIFIERS));
    EXPECT_EQ("alt", S(tie.GetEntry(index)->command));
    // Bit 128: the mask holds for character keys only; for F1 the caller's
    // CTRL is dropped and no key is held.
    flags = MACRO_CTRL | MACRO_CHARS_ONLY;
    // If CTRL still counted, "ctrl" would win here. "plain" and the cleared flags show that both
    // CTRL and the marker bit are taken out before matching.
    ASSERT_EQ(1, set.Find(0x70, flags, index, MACRO_MODIFIERS | MACRO_CHARS_ONLY));
    EXPECT_EQ("plain", S(set.GetEntry(index)->command));
    EXPECT_EQ(0, flags);
}

TEST(MacroSet, ElementsDisabledMacrosAndIds)
{
    IMacro source("macro");
    source.AddElem(Elem("walk", "north", ".north"));
    source.AddElem(Elem("off", "CTRL+F2", "x", 1));
    // An id is enough to keep an entry whose command is empty, because its control can still be
    // looked up by that id.
    source.AddElem(Elem("kept", "F3", ""));
    source.AddElem(Elem("", "F4", ""));  // no id, no command: nothing
    IMacroInfo set;
    set.FromIMacro(&source);
    ASSERT_EQ(3, set.GetCount());
    // CTRL is held, so the key and modifiers of "CTRL+F2" fit; only its disabled state keeps it
    // from being found.
    int flags = MACRO_CTRL, index = -1;
    EXPECT_EQ(0, set.Find(0x71, flags, index, MACRO_MODIFIERS)) << "a disabled macro is never found";
    flags = 0;
    EXPECT_EQ(0, set.Find(0x72, flags, index, MACRO_MODIFIERS)) << "nor one with an empty command";
    // Ids are compared without regard to case.
    EXPECT_EQ(1, set.FindID("KEPT", index));
    EXPECT_EQ(0x72, set.GetEntry(index)->code);
    // The element's id is "off". The text matches no id, so it is read as a macro name and finds
    // the entry by key and flags.
    EXPECT_EQ(1, set.FindID("ctrl+f2", index)) << "an id that spells a name";
    EXPECT_EQ(0x71, set.GetEntry(index)->code);
    EXPECT_EQ(0, set.FindID("F9", index));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(0, set.FindID("", index));

    // A local element insert never replaces; an empty command removes an
    // entry whose control has no id.
    IMacroElem local("x");
    local.name = "north";
    local.command = "other";
    // The set already has a macro on north, so the local one is refused and ".north" stays.
    EXPECT_EQ(-1, set.Insert(&local, 1));
    IMacroElem renamed("walk");
    renamed.name = "NORTH";
    renamed.command = ".go north";
    // The same key inserted as a non-local macro does replace the command. The index is checked
    // before it is used to read the entry.
    int at = set.Insert(&renamed, 0);
    ASSERT_GE(at, 0);
    EXPECT_EQ(".go north", S(set.GetEntry(at)->command));

    // Written back: names from the entries, the elements keep their ids.
    IMacro out("macro");
    set.ToIMacro(&out);
    ASSERT_EQ(3, out.GetCount());
    // The key is written back in the upper-case form that UnformatName produces, so "NORTH"
    // appears even though the source element said "north".
    EXPECT_STREQ("NORTH", out.GetMacroElem(0)->name.Get());
    EXPECT_STREQ("walk", out.GetMacroElem(0)->id.Get());
    EXPECT_STREQ(".go north", out.GetMacroElem(0)->command.Get());
    EXPECT_STREQ("CTRL+F2", out.GetMacroElem(1)->name.Get());
    // Disabled macros are written back too, with their state, so a round trip loses no entry.
    EXPECT_EQ(1, out.GetMacroElem(1)->isDisabled);

    // A deep copy: its controls are its own.
    IMacroInfo copy;
    // The copy is made first and assigned afterwards, so this goes through operator= and not the
    // copy constructor.
    copy = set;
    ASSERT_EQ(3, copy.GetCount());
    ASSERT_NE(nullptr, copy.GetEntry(0)->ctrl);
    EXPECT_NE(set.GetEntry(0)->ctrl, copy.GetEntry(0)->ctrl);
    // The control writes its new command into its own entry. If both sets shared a control or an
    // entry, the original's ".go north" would change.
    copy.GetEntry(0)->ctrl->SetCommand("changed");
    EXPECT_EQ(".go north", S(set.GetEntry(0)->command));
    EXPECT_EQ(1, copy.FindID("walk", index));
}

TEST(MacroCtrl, UpdateRenamesTheEntry)
{
    IMacroEntry entry;
    IMacroElem elem("m1");
    elem.name = "ctrl+north";
    elem.command = "say hi";
    elem.isDisabled = 1;
    // Constructing the control attaches it to the entry and fills the entry from the element:
    // "ctrl+north" is split into key NORTH, code 0x26 and flags 2.
    CIMacroCtrl* ctrl = new CIMacroCtrl(&entry, &elem);
    EXPECT_EQ(ctrl, entry.ctrl);
    EXPECT_EQ("NORTH", S(entry.key));
    EXPECT_EQ(0x26, entry.code);
    EXPECT_EQ(2, entry.flags);
    EXPECT_EQ("say hi", S(entry.command));
    CString s;
    ctrl->GetName(s);
    // The name read back is rebuilt in standard form, with the modifier in upper case and the key
    // spelled as in the name table, not as the element spelled it.
    EXPECT_EQ("CTRL+North", S(s));
    int d = 0;
    ctrl->GetDisabled(d);
    EXPECT_EQ(1, d);
    ctrl->GetID(s);
    EXPECT_EQ("m1", S(s));

    // Only the flag differs: only the flag changes.
    IMacroElem again("other id");
    again.name = "CTRL+North";
    again.command = "say hi";
    again.isDisabled = 0;
    // A planted value that any rewrite of the key would overwrite. The new name differs from the
    // old one only in case, which must not count as a change.
    entry.key = "marker";
    ctrl->Update(&again, 0);
    EXPECT_EQ("marker", S(entry.key));
    ctrl->GetDisabled(d);
    EXPECT_EQ(0, d);
    ctrl->GetID(s);
    EXPECT_EQ("m1", S(s)) << "the id is never changed by Update";

    // Any nonzero value is stored as 1.
    ctrl->SetDisabled(5);
    ctrl->GetDisabled(d);
    EXPECT_EQ(1, d);
    // Bogus is no known key, so the whole rename is refused and the old name and code stay in
    // force.
    ctrl->SetName("CTRL+Bogus");
    ctrl->GetName(s);
    EXPECT_EQ("CTRL+North", S(s));
    EXPECT_EQ(0x26, entry.code);
    // The entry owns the control and destroys it.
}
