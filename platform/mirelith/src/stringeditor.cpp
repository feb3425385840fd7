/*
 * Builds a text in one growing heap buffer. The adding methods come down to Add with a length,
 * AddChar or AddFormat, which ask Reserve for room and then move len_ forward. The buffer is not
 * kept terminated while it grows, so it must go through TerminateStr before it is read as a C
 * string. Detach hands the buffer to the caller and leaves the editor empty and ready for use.
 */
#include "mirelith/stringeditor.h"

#include "text_util.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

using mirelith::text::HexDigit;

StringEditor::StringEditor() : buf_(nullptr), len_(0), cap_(0) {}

StringEditor::~StringEditor()
{
    std::free(buf_);
}

// The extra byte is for the terminator that TerminateStr and AddFormat write. Capacity doubles
// from 64: 60 bytes held and 10 more need 71, so it becomes 128.
void StringEditor::Reserve(size_t extra)
{
    if (len_ + extra + 1 <= cap_)
        return;
    size_t cap = cap_ ? cap_ : 64;
    while (cap < len_ + extra + 1)
        cap *= 2;
    char* p = static_cast<char*>(std::realloc(buf_, cap));
    // When realloc fails the old block stays valid, and buf_ still points to it for the
    // destructor.
    if (!p)
        throw std::bad_alloc();
    buf_ = p;
    cap_ = cap;
}

void StringEditor::Add(const char* text)
{
    if (text)
        Add(text, std::strlen(text));
}

void StringEditor::Add(const char* text, size_t n)
{
    if (!text || !n)
        return;
    // text may point into our own buffer, which Reserve may move.
    bool inside = buf_ && text >= buf_ && text < buf_ + cap_;
    size_t offset = inside ? static_cast<size_t>(text - buf_) : 0;
    Reserve(n);
    std::memmove(buf_ + len_, inside ? buf_ + offset : text, n);
    len_ += n;
}

void StringEditor::AddChar(char c)
{
    Reserve(1);
    buf_[len_++] = c;
}

void StringEditor::AddInt(long value)
{
    char tmp[32];
    std::snprintf(tmp, sizeof tmp, "%ld", value);
    Add(tmp);
}

void StringEditor::AddFormat(const char* format, ...)
{
    if (!format)
        return;
    va_list ap;
    va_start(ap, format);
    // A va_list can be walked once and there are two passes: the copy measures, then ap writes.
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        Reserve(static_cast<size_t>(n));
        std::vsnprintf(buf_ + len_, static_cast<size_t>(n) + 1, format, ap);
        len_ += static_cast<size_t>(n);
    }
    va_end(ap);
}

// Puts escape before each byte found in chars: with "'" and a backslash, a'b becomes a\'b.
void StringEditor::AddEscaped(const char* text, const char* chars, const char* escape)
{
    if (!text)
        return;
    for (const char* p = text; *p; ++p) {
        if (chars && std::strchr(chars, *p))
            Add(escape);
        AddChar(*p);
    }
}

void StringEditor::AddUrlEncoded(const char* text)
{
    if (!text)
        return;
    static const char hex[] = "0123456789ABCDEF";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            AddChar(static_cast<char>(c));
        } else {
            AddChar('%');
            AddChar(hex[c >> 4]);
            AddChar(hex[c & 15]);
        }
    }
}

void StringEditor::AddUrlDecoded(const char* text)
{
    if (!text)
        return;
    for (const char* p = text; *p; ++p) {
        // "%41" gives 'A'; a '%' without two hex digits is kept as it stands. At the end of the
        // text the && stops at the terminator before p[2] is read.
        if (*p == '+') {
            AddChar(' ');
        } else if (*p == '%' && HexDigit(p[1]) >= 0 && HexDigit(p[2]) >= 0) {
            AddChar(static_cast<char>(HexDigit(p[1]) * 16 + HexDigit(p[2])));
            p += 2;
        } else {
            AddChar(*p);
        }
    }
}

// Drops everything but ASCII letters and digits, so "Page-Up" and "pageup" give the same key.
void StringEditor::Add_cKey(const char* key)
{
    if (!key)
        return;
    for (const char* p = key; *p; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            AddChar(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            AddChar(c);
    }
}

const char* StringEditor::TerminateStr()
{
    Reserve(0);
    buf_[len_] = '\0';
    return buf_;
}

void StringEditor::Clear()
{
    len_ = 0;
    if (buf_)
        buf_[0] = '\0';
}

// The caller frees the result with std::free; it is never null, even for an empty editor.
char* StringEditor::Detach()
{
    TerminateStr();
    char* p = buf_;
    buf_ = nullptr;
    len_ = cap_ = 0;
    return p;
}

bool KeyNamesSame(const char* a, const char* b)
{
    StringEditor x, y;
    x.Add_cKey(a);
    y.Add_cKey(b);
    return std::strcmp(x.TerminateStr(), y.TerminateStr()) == 0;
}
