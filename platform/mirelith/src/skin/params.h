#pragma once
// Parameter tables of the element kinds: each parameter's name, value form and
// field, and the parsing and formatting of the value forms.
#include "mirelith/skin_elem.h"
#include "../text_util.h"

#include <string>
#include <vector>

namespace skin {

enum class PType : unsigned char {
    Text,     // IString, as it stands
    Flag,     // uint8_t, "true" / "false"
    Number,   // IValue, integer or float
    Color,    // IColor
    Enum,     // IEnum over its table
    Place,    // IPosition "x,y"
    Size,     // ISize "WxH"
    Anchor,   // IPosition "x,y", "none" for -1,-1
    Type,     // int32_t type number, by its name; never changed by a value
};

struct ParamDesc {
    const char* name;
    PType type;
    void* (*field)(IElem&);
    const IEnumTable* table;
};

// Every parameter of a kind (1-12, IElem::KindMenu, IElem::KindMacro) in table
// order: "id", then the window fields, then the kind's own. Empty for other
// numbers.
const std::vector<const ParamDesc*>& ParamsOf(int kind);
// The parameter of that name (without case), or null.
const ParamDesc* FindParam(int kind, const char* name);

// 1 set, -1 the value does not parse (the field is left alone).
int ParseInto(IElem& elem, const ParamDesc& desc, const char* value);
// The value text of the field.
std::string FormatOf(const IElem& elem, const ParamDesc& desc);

// A new element of the kind with its defaults, or null.
IElem* NewElem(int kind, const char* id);
// A shared element of the kind with its defaults, or null.
const IElem* DefaultElem(int kind);

// "main", "menu", "macro": the kind's word in the text and XML forms.
const char* KindWord(int kind);

// The element as an "elem" block of the text form: the header line, then one
// line per parameter that differs from the kind's default ("type" always).
void AppendElemBlock(std::string& out, const IElem& elem);

using mirelith::text::EqualNoCase;
// The quoted token's length (see text_util.h).
using mirelith::text::ScanQuoted;
// The value in double quotes with \" \\ \n \r \t and \xHH escapes.
void AppendQuoted(std::string& out, const char* text);

} // namespace skin
