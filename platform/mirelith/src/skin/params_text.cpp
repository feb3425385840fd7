// IFace::StringToParams: parameter text into parameter records.
#include "mirelith/skin.h"

#include "params.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Leaves out the line break, which acts as a separator between records. Counting '\r' as a blank
// makes "\r\n" work like a plain '\n'.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsWhite(char c)
{
    return IsSpace(c) || c == '\n';
}

// Characters that end a bare name or value. ":" does so only inside a
// conditional (after a "?" separator), so values such as "http://..." need no
// quotes elsewhere.
bool EndsToken(char c, bool inCond)
{
    // The terminating zero counts as an end, so the scanning loops stop there without a separate
    // bounds check.
    return c == '\0' || IsWhite(c) || c == ';' || c == '?' || (c == ':' && inCond);
}

} // namespace

// Returns the number of records read and, if there are any, stores an array made with new[] that
// the caller must release with delete[]. With a null params the records are only counted. *params
// is null whenever the count is zero.
int IFace::StringToParams(const char* text, IParam** params, IString* status)
{
    if (params)
        *params = nullptr;
    if (status)
        status->Clear();
    if (!text)
        return 0;

    std::vector<IParam> out;
    const char* p = text;
    const char* const end = text + std::strlen(text);
    bool inCond = false;
    for (;;) {
        // Skips separators left over before a record, so empty records vanish: ";;a" gives one
        // record.
        while (*p && (IsWhite(*p) || *p == ';' || *p == '?' || *p == ':'))
            ++p;
        if (!*p)
            break;
        const char* recordStart = p;
        IParam rec;
        bool fault = false;

        // Name: a quoted text, or characters up to a separator or an operator.
        std::string name;
        if (*p == '"') {
            bool closed;
            size_t len = skin::ScanQuoted(p, static_cast<size_t>(end - p), &closed);
            if (!closed) {
                fault = true;
            } else {
                name = IString::Unformat(p, len).Get();
                p += len;
            }
        } else {
            const char* s = p;
            // A "!" ends the name only when "=" follows, so "a!b" is one name while "a!=b" is a
            // negated record. Text that starts with "=" gives an empty name.
            while (!EndsToken(*p, inCond) && *p != '=' && !(*p == '!' && p[1] == '='))
                ++p;
            name.assign(s, static_cast<size_t>(p - s));
        }

        // Operator and value.
        if (!fault) {
            while (IsSpace(*p))
                ++p;
            bool hasValue = false;
            if (*p == '=') {
                hasValue = true;
                ++p;
            } else if (*p == '!' && p[1] == '=') {
                hasValue = true;
                rec.negated = 1;
                p += 2;
            }
            if (hasValue) {
                while (IsSpace(*p))
                    ++p;
                std::string value;
                // Quoted and bare pieces that touch are joined: x"y z"w gives the value xy zw. A
                // further "=" is ordinary text here, so a=b=c has the value b=c.
                while (!fault && !EndsToken(*p, inCond)) {
                    if (*p == '"') {
                        bool closed;
                        size_t len = skin::ScanQuoted(p, static_cast<size_t>(end - p), &closed);
                        if (!closed) {
                            fault = true;
                            break;
                        }
                        value += IString::Unformat(p, len).Get();
                        p += len;
                    } else {
                        const char* s = p;
                        while (!EndsToken(*p, inCond) && *p != '"')
                            ++p;
                        value.append(s, static_cast<size_t>(p - s));
                    }
                }
                rec.value = value.c_str();
            }
        }
        // An open quote ends the parsing. The record it is in is dropped, but the records before
        // it are still returned, and the status gives the byte offset where the bad record starts.
        if (fault) {
            if (status) {
                char line[96];
                std::snprintf(line, sizeof line,
                              "Parameter text: unterminated quote in the record at offset %lu.\n",
                              static_cast<unsigned long>(recordStart - text));
                *status = line;
            }
            break;
        }
        rec.name = name.c_str();

        // Separator: blanks and line breaks with at most one of ";", "?", ":".
        char sep = 0;
        bool blank = false, newline = false;
        // Blanks around a separator are absorbed, so "a ; b" records ";" for a. A second separator
        // stops the loop and is skipped before the next record.
        while (*p) {
            if (IsSpace(*p)) {
                blank = true;
            } else if (*p == '\n') {
                newline = true;
            } else if (sep == 0 && (*p == ';' || *p == '?' || (*p == ':' && inCond))) {
                sep = *p;
            } else {
                break;
            }
            ++p;
        }
        // A line break outranks blanks, and an explicit separator outranks both. Zero means
        // nothing stood between this record and what follows.
        if (sep == 0)
            sep = newline ? '\n' : (blank ? ' ' : 0);
        rec.separator = sep;
        // In a=1?b=x:c=y the "?" turns the conditional on, so x ends at the ":" and the separators
        // are "?", ":" and 0. Blanks and ":" leave the state alone; ";" or a line break ends it.
        if (sep == '?')
            inCond = true;
        else if (sep == ';' || sep == '\n')
            inCond = false;
        out.push_back(rec);
    }

    if (out.empty() || !params)
        return static_cast<int>(out.size());
    IParam* arr = new IParam[out.size()];
    for (size_t i = 0; i < out.size(); ++i)
        arr[i] = out[i];
    *params = arr;
    return static_cast<int>(out.size());
}
