#pragma once
// A growable text with the escaping, URL encoding and decoding the callers use.
// Portable.
#include "mirelith/api.h"

#include <cstddef>

class MIRELITH_API StringEditor {
public:
    StringEditor();
    ~StringEditor();
    StringEditor(const StringEditor&) = delete;
    StringEditor& operator=(const StringEditor&) = delete;

    void Add(const char* text);                // null adds nothing
    void Add(const char* text, size_t n);
    void AddChar(char c);
    void AddInt(long value);
    void AddFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // The text with every character found in chars preceded by escape
    // (for example chars "\\\"'" and escape "\\" for a quoted script string).
    void AddEscaped(const char* text, const char* chars, const char* escape);
    // Letters, digits and "-_.~" as they are, every other byte as %XX (upper case).
    void AddUrlEncoded(const char* text);
    // %XX (either case) becomes the byte and "+" a blank; a "%" without two hex
    // digits stays as it is.
    void AddUrlDecoded(const char* text);
    // The canonical form of a key name: letters lowered, digits kept, every
    // other character dropped.
    void Add_cKey(const char* key);

    // Ends the text and returns it (owned by the editor, valid until it changes).
    const char* TerminateStr();
    const char* Str() { return TerminateStr(); }
    size_t Length() const { return len_; }
    void Clear();
    // Hands the text over (malloc'd, the caller frees it); the editor is empty after.
    char* Detach();

private:
    void Reserve(size_t extra);
    char* buf_;
    size_t len_;
    size_t cap_;
};

// Whether two key names have the same canonical form.
MIRELITH_API bool KeyNamesSame(const char* a, const char* b);
