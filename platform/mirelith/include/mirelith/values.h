#pragma once
// Value types of the skin model: texts, numbers, colours, enumerations, places,
// sizes and parameter records. Portable: no Win32 here.
#include "mirelith/api.h"

#include <cstddef>
#include <cstdint>

// A text that may be unset. An unset (null) text reads as the empty text and
// compares equal to it. The kind word is 1 for a plain text and 2 once a
// picture was loaded from the name the text holds.
class MIRELITH_API IString {
public:
    enum { KindText = 1, KindPicture = 2 };

    char* text;   // owned copy, or null when unset
    int32_t kind;

    IString();
    IString(const char* s);
    IString(const char* s, size_t n);
    IString(const IString& other);
    ~IString();

    // Copies text and kind. Safe when other is this object.
    IString& operator=(const IString& other);
    // Replaces the text (null unsets it); the kind stays. Safe when s points into this text.
    IString& operator=(const char* s);

    // Text comparison, exact bytes; null equals empty. The kind is not compared.
    bool operator==(const IString& other) const;
    bool operator!=(const IString& other) const { return !(*this == other); }
    bool operator==(const char* s) const;
    bool operator!=(const char* s) const { return !(*this == s); }

    const char* Get() const { return text ? text : ""; }   // never null
    bool IsNull() const { return text == nullptr; }
    bool IsEmpty() const { return !text || !*text; }
    size_t Length() const;
    void Set(const char* s, size_t n);   // exactly n bytes (embedded zeros end the text)
    void Clear();                        // unset; the kind stays

    // The text in the saved-parameter form: as it is when it holds only plain
    // characters, otherwise in double quotes with \" \\ \n \r \t and \xHH escapes
    // for the other control bytes. The empty text is "" (two quote marks).
    // The result is malloc'd; the caller frees it.
    char* Format() const;
    // Reads a text in that form. A value beginning with a quote mark is unquoted
    // up to its closing quote (an unclosed quote takes the rest); anything else is
    // taken as it stands. used (optional) gets the number of bytes consumed.
    static IString Unformat(const char* s, size_t n, size_t* used = nullptr);
    // Length of the quoted token at s (0 when s[0] is no quote mark); lets a
    // list parser skip separators inside quotes.
    static size_t QuotedLength(const char* s, size_t n);
};

// A 32-bit integer or 32-bit float with a flag that tells which.
class MIRELITH_API IValue {
public:
    union {
        int32_t i;
        float f;
    };
    uint8_t isFloat;

    IValue() : i(0), isFloat(0) {}
    IValue(int v) : i(v), isFloat(0) {}
    IValue(float v) : f(v), isFloat(1) {}
    IValue(double v) : f(static_cast<float>(v)), isFloat(1) {}

    // An integer; a float rounds half up (floor of value + 0.5), clamped to the
    // 32-bit range; NaN reads as 0.
    int ToInt() const;
    double ToDouble() const { return isFloat ? static_cast<double>(f) : static_cast<double>(i); }

    // Changed when the two values differ by 1e-6 or more (integer or float alike).
    bool Differs(const IValue& other) const;
    bool operator==(const IValue& other) const { return !Differs(other); }
    bool operator!=(const IValue& other) const { return Differs(other); }

    // "12", "-3" give integers; a number with a fraction or exponent gives a
    // float. Leading and trailing blanks are allowed. False (value unchanged)
    // for anything else.
    bool Parse(const char* s);
    // "%d" for an integer, the shortest "%g" form that reads back for a float.
    // Writes at most size bytes including the terminator; returns buf.
    char* Format(char* buf, size_t size) const;
};

// Red, green, blue, alpha and a default byte. The default value (the default
// constructor) is all zero with the default byte set; it stands for "none" or
// "the system's colour" as each element field says.
class MIRELITH_API IColor {
public:
    uint8_t r, g, b, a;
    uint8_t isDefault;

    IColor() : r(0), g(0), b(0), a(0), isDefault(1) {}
    IColor(int red, int green, int blue, int alpha = 255)
        : r(static_cast<uint8_t>(red)), g(static_cast<uint8_t>(green)),
          b(static_cast<uint8_t>(blue)), a(static_cast<uint8_t>(alpha)), isDefault(0) {}

    // Equal when all five bytes are.
    bool operator==(const IColor& o) const
    {
        return r == o.r && g == o.g && b == o.b && a == o.a && isDefault == o.isDefault;
    }
    bool operator!=(const IColor& o) const { return !(*this == o); }

    // red + green * 256 + blue * 65536, the Windows colour value.
    uint32_t ToColorRef() const
    {
        return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
               (static_cast<uint32_t>(b) << 16);
    }
    static IColor FromColorRef(uint32_t c)
    {
        return IColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, 255);
    }

    // "none" or "default" (any case) or the empty text give the default value;
    // otherwise the colour forms that ParseRGB reads, with alpha 255. False and
    // unchanged for anything else.
    bool Parse(const char* s);
    // "none" for the default value, else "#rrggbb" (or "#rrggbbaa" when alpha is
    // not 255). Writes at most size bytes; returns buf.
    char* Format(char* buf, size_t size) const;

    // Reads "#rgb", "#rrggbb", "#rrggbbaa" (hex digits of any case), "rgb(r,g,b)"
    // and the sixteen basic colour names ("black" ... "white", any case).
    // Alpha is 255 unless given. False for anything else.
    static bool ParseRGB(const char* s, int* red, int* green, int* blue, int* alpha = nullptr);
};

// One name of an enumeration table.
struct IEnumEntry {
    const char* name;
    int32_t value;
};

// A table of names and values; names compare without case. Tables are plain
// aggregates so they can be defined as constants.
struct MIRELITH_API IEnumTable {
    const IEnumEntry* entries;
    int count;

    // The first name with that value, or null.
    const char* NameOf(int value) const;
    // The value of a name (without case); false when the table has no such name.
    bool ValueOf(const char* name, int* value) const;
};

// A value bound to its table.
class MIRELITH_API IEnum {
public:
    const IEnumTable* table;
    int32_t value;

    IEnum() : table(nullptr), value(0) {}
    IEnum(const IEnumTable* t, int v) : table(t), value(v) {}

    // Equal when table and value are.
    bool operator==(const IEnum& o) const { return table == o.table && value == o.value; }
    bool operator!=(const IEnum& o) const { return !(*this == o); }

    // A name of the table, or a decimal number; false and unchanged otherwise.
    bool Parse(const char* s);
    // The value's name, or null when the table has none.
    const char* Name() const { return table ? table->NameOf(value) : nullptr; }
};

// Two integers read from a place text "x,y" (blanks allowed around each number).
class MIRELITH_API IPosition {
public:
    int32_t x, y;

    IPosition() : x(0), y(0) {}
    IPosition(int px, int py) : x(px), y(py) {}
    bool operator==(const IPosition& o) const { return x == o.x && y == o.y; }
    bool operator!=(const IPosition& o) const { return !(*this == o); }

    // False and unchanged unless the whole text is two integers separated by ",".
    bool Parse(const char* s);
    char* Format(char* buf, size_t size) const;   // "x,y"
};

// A width and a height read from "WxH" (or "W,H"; blanks allowed).
class MIRELITH_API ISize {
public:
    int32_t cx, cy;

    ISize() : cx(0), cy(0) {}
    ISize(int w, int h) : cx(w), cy(h) {}
    bool operator==(const ISize& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const ISize& o) const { return !(*this == o); }

    bool Parse(const char* s);
    char* Format(char* buf, size_t size) const;   // "WxH"
};

// A parameter record: name, value, the taken byte an element sets when it knows
// the name, and two bytes of the command parser (the negation mark of a name
// written with "!" before its operator, and the separator that followed the
// record). Copies carry all five members.
class MIRELITH_API IParam {
public:
    IString name;
    IString value;
    uint8_t taken;
    uint8_t negated;
    char separator;

    IParam() : taken(0), negated(0), separator(0) {}
    IParam(const char* n, const char* v) : name(n), value(v), taken(0), negated(0), separator(0) {}
};
