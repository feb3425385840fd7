#pragma once
// Small text rules shared across the library: the one form of escaped text
// (the value, configuration, skin and protocol writers and their readers), hex
// digits and ASCII case. Portable: no Win32, header only (the parsers' fuzz
// targets build from their own sources).
//
// A quoted text is written in double quotes with \" \\ \n \r \t escapes and
// \xHH for every other control byte and DEL; other bytes stand as they are.
#include <cstddef>
#include <string>

namespace mirelith {
namespace text {

inline int LowerAscii(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Equal but for ASCII case; a null text equals only another null.
inline bool EqualNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(static_cast<unsigned char>(*a)) != LowerAscii(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The value of a hex digit of either case, -1 for any other character.
inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the quoted text at s (s[0] is a quote mark), up to and including
// its closing quote; closed is false when the text ends first (the length is
// then n). A backslash takes the next byte with it.
inline size_t ScanQuoted(const char* s, size_t n, bool* closed)
{
    size_t k = 1;
    while (k < n) {
        if (s[k] == '\\' && k + 1 < n) {
            k += 2;
        } else if (s[k] == '"') {
            *closed = true;
            return k + 1;
        } else {
            ++k;
        }
    }
    *closed = false;
    return n;
}

// Puts byte c as it stands inside a quoted text, through put(char).
template <class Put>
void PutEscaped(unsigned char c, Put&& put)
{
    static const char hex[] = "0123456789abcdef";
    switch (c) {
    case '"': put('\\'); put('"'); break;
    case '\\': put('\\'); put('\\'); break;
    case '\n': put('\\'); put('n'); break;
    case '\r': put('\\'); put('r'); break;
    case '\t': put('\\'); put('t'); break;
    default:
        if (c < 0x20 || c == 0x7f) {
            put('\\');
            put('x');
            put(hex[c >> 4]);
            put(hex[c & 15]);
        } else {
            put(static_cast<char>(c));
        }
    }
}

// Appends s[0..n) to out as a quoted text.
inline void AppendQuoted(std::string& out, const char* s, size_t n)
{
    auto put = [&out](char c) { out += c; };
    out += '"';
    for (size_t k = 0; k < n; ++k)
        PutEscaped(static_cast<unsigned char>(s[k]), put);
    out += '"';
}

} // namespace text
} // namespace mirelith
