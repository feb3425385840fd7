/*
 * Turns text into typed values and back: strings, numbers, colours, enums, positions and sizes.
 * The Parse methods assign their members once the whole text has been accepted, so a false result
 * leaves the object as it was. ReadInt is the shared integer reader; the parsers built on it then
 * look at the character where it stopped. The Format methods write into the caller's buffer, cut
 * to its size, except IString::Format, which returns a new malloc'd text. IString owns its text
 * through malloc and free.
 */
#include "mirelith/values.h"

#include "text_util.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The source needs no terminator of its own; n bytes must be readable. Null when memory runs out.
char* DupN(const char* s, size_t n)
{
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (!p)
        return nullptr;
    std::memcpy(p, s, n);
    p[n] = '\0';
    return p;
}

using mirelith::text::EqualNoCase;
using mirelith::text::LowerAscii;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* SkipBlanks(const char* s)
{
    while (IsBlank(*s))
        ++s;
    return s;
}

// Reads a decimal integer (optional sign) that fits in 32 bits.
bool ReadInt(const char*& s, int32_t* out)
{
    // The caller's pointer and *out change on success alone. Blanks after the number are skipped
    // as well, so the caller can test the next character directly.
    const char* p = SkipBlanks(s);
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Testing after each digit keeps v far from the 64-bit limit, however long the text.
        // 2147483648 gets through here for the sake of "-2147483648"; without the minus sign the
        // later test refuses it.
        if (v > 2147483648LL)
            return false;
    }
    if (neg)
        v = -v;
    if (v > 2147483647LL)
        return false;
    *out = static_cast<int32_t>(v);
    s = SkipBlanks(p);
    return true;
}

using mirelith::text::HexDigit;

bool PlainChar(unsigned char c)
{
    if (c <= 0x20 || c == 0x7f)
        return false;
    // strchr would also find a zero byte, but the test above has already turned that away.
    return std::strchr("\";\\='&?", c) == nullptr;
}

struct NamedColor {
    const char* name;
    unsigned char r, g, b;
};

// The names must be in lower case, because ParseRGB folds the input and not the table.
const NamedColor kNamedColors[] = {
    {"black", 0, 0, 0},       {"silver", 192, 192, 192}, {"gray", 128, 128, 128},
    {"grey", 128, 128, 128},  {"white", 255, 255, 255},  {"maroon", 128, 0, 0},
    {"red", 255, 0, 0},       {"purple", 128, 0, 128},   {"fuchsia", 255, 0, 255},
    {"green", 0, 128, 0},     {"lime", 0, 255, 0},       {"olive", 128, 128, 0},
    {"yellow", 255, 255, 0},  {"navy", 0, 0, 128},       {"blue", 0, 0, 255},
    {"teal", 0, 128, 128},    {"aqua", 0, 255, 255},
};

} // namespace

// ---- IString ----

IString::IString() : text(nullptr), kind(KindText) {}

IString::IString(const char* s) : text(s ? DupN(s, std::strlen(s)) : nullptr), kind(KindText) {}

IString::IString(const char* s, size_t n) : text(nullptr), kind(KindText)
{
    Set(s, n);
}

IString::IString(const IString& other)
    : text(other.text ? DupN(other.text, std::strlen(other.text)) : nullptr), kind(other.kind)
{
}

IString::~IString()
{
    std::free(text);
}

IString& IString::operator=(const IString& other)
{
    if (this != &other) {
        *this = other.text;
        // Assigning from a char pointer leaves kind alone, so it is copied here.
        kind = other.kind;
    }
    return *this;
}

IString& IString::operator=(const char* s)
{
    // Copy before freeing: s may point into our own text.
    char* copy = s ? DupN(s, std::strlen(s)) : nullptr;
    std::free(text);
    text = copy;
    return *this;
}

// Compares the text and ignores kind.
bool IString::operator==(const IString& other) const
{
    return std::strcmp(Get(), other.Get()) == 0;
}

bool IString::operator==(const char* s) const
{
    return std::strcmp(Get(), s ? s : "") == 0;
}

size_t IString::Length() const
{
    return text ? std::strlen(text) : 0;
}

// The copy is made before the free because s may point into the current text. A null s leaves a
// null text; a non-null s with n = 0 leaves an empty one.
void IString::Set(const char* s, size_t n)
{
    char* copy = s ? DupN(s, n) : nullptr;
    std::free(text);
    text = copy;
}

void IString::Clear()
{
    std::free(text);
    text = nullptr;
}

// The caller frees the result. A text of plain characters comes back unchanged; others are quoted,
// and an empty text becomes two quote marks so that it still shows as a value.
char* IString::Format() const
{
    const char* s = Get();
    size_t n = std::strlen(s);
    bool plain = n > 0;
    for (size_t k = 0; k < n && plain; ++k)
        plain = PlainChar(static_cast<unsigned char>(s[k])) || static_cast<unsigned char>(s[k]) >= 0x80;
    if (plain)
        return DupN(s, n);
    // At worst a byte becomes \xHH, four characters; the 3 is for two quote marks and the
    // terminator. Three bytes need 15 at most.
    char* out = static_cast<char*>(std::malloc(n * 4 + 3));
    if (!out)
        return nullptr;
    char* o = out;
    *o++ = '"';
    for (size_t k = 0; k < n; ++k)
        mirelith::text::PutEscaped(static_cast<unsigned char>(s[k]), [&o](char c) { *o++ = c; });
    *o++ = '"';
    *o = '\0';
    return out;
}

size_t IString::QuotedLength(const char* s, size_t n)
{
    if (!s || n == 0 || s[0] != '"')
        return 0;
    bool closed;
    return mirelith::text::ScanQuoted(s, n, &closed);
}

// The reverse of Format. Text that does not begin with a quote mark is taken whole. For quoted
// text, *used tells where to go on: with "a\tb" followed by more text it is 6, and the result is
// a, tab, b.
IString IString::Unformat(const char* s, size_t n, size_t* used)
{
    IString result;
    if (!s) {
        if (used)
            *used = 0;
        return result;
    }
    if (n == 0 || s[0] != '"') {
        result.Set(s, n);
        if (used)
            *used = n;
        return result;
    }
    size_t len = QuotedLength(s, n);
    // Decoding does not lengthen the text, so len + 1 bytes are enough.
    char* out = static_cast<char*>(std::malloc(len + 1));
    if (!out) {
        if (used)
            *used = len;
        return result;
    }
    char* o = out;
    size_t end = (len >= 2 && s[len - 1] == '"') ? len - 1 : len;
    for (size_t k = 1; k < end; ++k) {
        char c = s[k];
        if (c != '\\' || k + 1 >= end) {
            *o++ = c;
            continue;
        }
        char e = s[++k];
        switch (e) {
        case 'n': *o++ = '\n'; break;
        case 'r': *o++ = '\r'; break;
        case 't': *o++ = '\t'; break;
        case 'x':
            // Both digits must lie before the closing quote: \x41 gives 'A', while \x4 gives "x4".
            if (k + 2 < end && HexDigit(s[k + 1]) >= 0 && HexDigit(s[k + 2]) >= 0) {
                *o++ = static_cast<char>(HexDigit(s[k + 1]) * 16 + HexDigit(s[k + 2]));
                k += 2;
            } else {
                *o++ = 'x';
            }
            break;
        default: *o++ = e; break;
        }
    }
    *o = '\0';
    result.Set(out, static_cast<size_t>(o - out));
    std::free(out);
    if (used)
        *used = len;
    return result;
}

// ---- IValue ----

int IValue::ToInt() const
{
    if (!isFloat)
        return i;
    // Halves round upwards: 2.5 gives 3 and -2.5 gives -2. Values out of range are clamped below,
    // since converting them to int would be undefined.
    double v = std::floor(static_cast<double>(f) + 0.5);
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

// Two integers are compared exactly. Once a float is involved, a gap below 1e-6 counts as equal,
// and two NaNs do not differ.
bool IValue::Differs(const IValue& other) const
{
    if (!isFloat && !other.isFloat)
        return i != other.i;
    double a = ToDouble(), b = other.ToDouble();
    if (std::isnan(a) || std::isnan(b))
        return !(std::isnan(a) && std::isnan(b));
    return std::fabs(a - b) >= 1e-6;
}

bool IValue::Parse(const char* s)
{
    if (!s)
        return false;
    const char* p = s;
    int32_t iv;
    // For "1.5" ReadInt stops at the point, so the text goes on to the float branch; so does
    // "3000000000", which does not fit in 32 bits.
    if (ReadInt(p, &iv) && *p == '\0') {
        i = iv;
        isFloat = 0;
        return true;
    }
    const char* start = SkipBlanks(s);
    if (!*start)
        return false;
    // Only decimal forms: no hex floats, infinities or NaN from outside text.
    for (const char* q = start; *q; ++q)
        if (!std::strchr("0123456789+-.eE \t\r\n", *q))
            return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success.
    errno = 0;
    double d = std::strtod(start, &end);
    // "1e400" fails by ERANGE and "1e39" by the bound, which keeps the cast to float finite.
    if (end == start || *SkipBlanks(end) != '\0' || errno == ERANGE || std::fabs(d) > 3.4e38)
        return false;
    f = static_cast<float>(d);
    isFloat = 1;
    return true;
}

char* IValue::Format(char* buf, size_t size) const
{
    if (!buf || size == 0)
        return buf;
    if (!isFloat) {
        std::snprintf(buf, size, "%d", static_cast<int>(i));
        return buf;
    }
    // Stops at the first precision that reads back as the same float; nine digits are enough for
    // any finite one. The float nearest 0.1 stops at once with "0.1".
    for (int prec = 6; prec <= 9; ++prec) {
        std::snprintf(buf, size, "%.*g", prec, static_cast<double>(f));
        if (static_cast<float>(std::strtod(buf, nullptr)) == f)
            break;
    }
    return buf;
}

// ---- IColor ----

bool IColor::ParseRGB(const char* s, int* red, int* green, int* blue, int* alpha)
{
    // Accepts #rgb, #rrggbb, #rrggbbaa, rgb(r,g,b) or a name, with blanks around it. The four
    // results are written after the whole text has passed, and any of the pointers may be null.
    if (!s)
        return false;
    const char* p = SkipBlanks(s);
    size_t n = std::strlen(p);
    while (n > 0 && IsBlank(p[n - 1]))
        --n;
    // Alpha stays at 255 unless the eight-digit form sets it.
    int v[4] = {0, 0, 0, 255};
    if (n > 0 && p[0] == '#') {
        size_t digits = n - 1;
        for (size_t k = 1; k < n; ++k)
            if (HexDigit(p[k]) < 0)
                return false;
        if (digits == 3) {
            // Times 17 doubles the digit: 'a' is 10, and 170 is 0xaa.
            for (int k = 0; k < 3; ++k)
                v[k] = HexDigit(p[1 + k]) * 17;
        } else if (digits == 6 || digits == 8) {
            // "#ff800040" gives 255, 128, 0 and alpha 64.
            for (size_t k = 0; k < digits / 2; ++k)
                v[k] = HexDigit(p[1 + 2 * k]) * 16 + HexDigit(p[2 + 2 * k]);
        } else {
            return false;
        }
    } else if (n > 4 && LowerAscii(p[0]) == 'r' && LowerAscii(p[1]) == 'g' && LowerAscii(p[2]) == 'b') {
        const char* q = SkipBlanks(p + 3);
        if (*q++ != '(')
            return false;
        for (int k = 0; k < 3; ++k) {
            int32_t c;
            if (!ReadInt(q, &c) || c < 0 || c > 255)
                return false;
            v[k] = c;
            // ReadInt has passed the blanks on both sides of the number, so "rgb( 1 , 2 , 3 )" is
            // read too.
            if (*q++ != (k < 2 ? ',' : ')'))
                return false;
        }
        // Refuses anything after the closing bracket.
        if (static_cast<size_t>(q - p) != n)
            return false;
    } else {
        bool found = false;
        for (const NamedColor& c : kNamedColors) {
            if (std::strlen(c.name) == n) {
                bool same = true;
                for (size_t k = 0; k < n && same; ++k)
                    same = LowerAscii(static_cast<unsigned char>(p[k])) == c.name[k];
                if (same) {
                    v[0] = c.r;
                    v[1] = c.g;
                    v[2] = c.b;
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return false;
    }
    if (red)
        *red = v[0];
    if (green)
        *green = v[1];
    if (blue)
        *blue = v[2];
    if (alpha)
        *alpha = v[3];
    return true;
}

bool IColor::Parse(const char* s)
{
    const char* p = s ? SkipBlanks(s) : "";
    // Null, empty and blank texts reset the colour to its default and count as success.
    if (!*p || EqualNoCase(p, "none") || EqualNoCase(p, "default")) {
        *this = IColor();
        return true;
    }
    int cr, cg, cb, ca;
    if (!ParseRGB(p, &cr, &cg, &cb, &ca))
        return false;
    *this = IColor(cr, cg, cb, ca);
    return true;
}

char* IColor::Format(char* buf, size_t size) const
{
    if (!buf || size == 0)
        return buf;
    // Alpha is written only when it is not 255, so an opaque colour has six digits. "none" is read
    // back by Parse as the default.
    if (isDefault)
        std::snprintf(buf, size, "none");
    else if (a != 255)
        std::snprintf(buf, size, "#%02x%02x%02x%02x", r, g, b, a);
    else
        std::snprintf(buf, size, "#%02x%02x%02x", r, g, b);
    return buf;
}

// ---- IEnumTable / IEnum ----

const char* IEnumTable::NameOf(int value) const
{
    // The first match wins, so where two names share a value the earlier entry is the one given.
    for (int k = 0; k < count; ++k)
        if (entries[k].value == value)
            return entries[k].name;
    return nullptr;
}

bool IEnumTable::ValueOf(const char* name, int* value) const
{
    if (!name)
        return false;
    for (int k = 0; k < count; ++k) {
        if (entries[k].name && EqualNoCase(entries[k].name, name)) {
            if (value)
                *value = entries[k].value;
            return true;
        }
    }
    return false;
}

bool IEnum::Parse(const char* s)
{
    if (!s)
        return false;
    const char* p = SkipBlanks(s);
    size_t n = std::strlen(p);
    while (n > 0 && IsBlank(p[n - 1]))
        --n;
    IString trimmed(p, n);
    int v;
    // Names are tried before numbers. The number branch below takes any 32-bit integer, even one
    // without an entry in the table, and is the only way in when there is no table.
    if (table && table->ValueOf(trimmed.Get(), &v)) {
        value = v;
        return true;
    }
    const char* q = trimmed.Get();
    int32_t iv;
    if (ReadInt(q, &iv) && *q == '\0') {
        value = iv;
        return true;
    }
    return false;
}

// ---- IPosition / ISize ----

namespace {

bool ParsePair(const char* s, const char* seps, int32_t* a, int32_t* b)
{
    if (!s)
        return false;
    const char* p = s;
    int32_t x, y;
    // strchr also finds the terminator, hence the separate test of *p. "640 x 480" gives 640 and
    // 480, because ReadInt passes the blanks before the separator.
    if (!ReadInt(p, &x) || !*p || !std::strchr(seps, *p))
        return false;
    ++p;
    if (!ReadInt(p, &y) || *p != '\0')
        return false;
    *a = x;
    *b = y;
    return true;
}

} // namespace

bool IPosition::Parse(const char* s)
{
    return ParsePair(s, ",", &x, &y);
}

char* IPosition::Format(char* buf, size_t size) const
{
    if (buf && size)
        std::snprintf(buf, size, "%d,%d", static_cast<int>(x), static_cast<int>(y));
    return buf;
}

bool ISize::Parse(const char* s)
{
    // Reads 'x', 'X' or a comma between the numbers; Format writes 'x'.
    return ParsePair(s, "xX,", &cx, &cy);
}

char* ISize::Format(char* buf, size_t size) const
{
    if (buf && size)
        std::snprintf(buf, size, "%dx%d", static_cast<int>(cx), static_cast<int>(cy));
    return buf;
}
