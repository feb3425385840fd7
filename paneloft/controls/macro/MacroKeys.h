#pragma once
// The vocabulary of macro keys, portable (no system header): the key-name
// table by virtual-key code, and the text form of a macro's key
// ("CTRL+SHIFT+F1+UP") with its parsing. Macro names come from skins and
// macro files, so everything here takes any text.
#include <string>

#include "paneloft/api.h"

namespace macrokeys {

enum Flags {
    ALT = 1,
    CTRL = 2,
    SHIFT = 4,
    UP = 8,    // the release of the key
    REP = 16,  // repeats while held
    MODIFIERS = 7,
    CHARS_ONLY = 128,  // in a keep mask: the mask holds for character keys only
};

// The table's name for a code: "" when the code has none (a character key).
PANELOFT_API const char* KeyName(unsigned char code);
// The number of codes with a name (73).
PANELOFT_API int NamedKeyCount();
// The first code whose table name equals name without regard to case (after
// trimming blanks); 0 for none or an empty name.
PANELOFT_API unsigned char TableCode(const char* name);

// Blanks (space, tab) trimmed at both ends.
PANELOFT_API std::string Trim(const std::string& text);
// ASCII upper case.
PANELOFT_API std::string Upper(const std::string& text);

// Removes the first occurrence of word that begins the text or follows a "+"
// or blank, and ends it or is followed by one, with one separator: the one
// behind it, or the one in front when it ends the text. Nothing left, or the
// word being the whole text, leaves "None". True when it removed the word.
PANELOFT_API bool StripModifier(std::string& text, const char* word);
// name upper-cased, the words ALT, CTRL, SHIFT, UP, REP stripped in that
// order (each sets its flag), the rest trimmed. A null name reads as "".
PANELOFT_API void Unformat(const char* name, std::string& key, int& flags);
// "ALT+", "CTRL+", "SHIFT+", the key, "+UP", "+REP"; an empty key or "None"
// stands for the modifiers alone.
PANELOFT_API std::string Format(const char* key, int flags);

// The key code of a name: a single character through charCode (the code of
// the key that types it, or -1 when none does; then the table decides), else
// the table. 0 for no key.
typedef int (*CharCodeFn)(unsigned char c, void* context);
PANELOFT_API unsigned char LookupCode(const char* name, CharCodeFn charCode, void* context);

}  // namespace macrokeys
