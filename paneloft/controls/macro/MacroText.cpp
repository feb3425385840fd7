/*
 * Turns a macro command of several lines into one line of text and back. Both directions walk the
 * text once and test for the continuation tag at a backslash, so the tag passes through unchanged
 * while other backslashes are doubled or resolved.
 */
#include "controls/macro/MacroText.h"

namespace macrotext {

namespace {

bool TagAt(const std::string& s, size_t i)
{
    // At the end of the text compare sees fewer than four characters and reports a difference, so
    // a cut-off tag does not match.
    return s.compare(i, 4, "\\...") == 0;
}

}  // namespace

std::string EscapeCommand(const std::string& command)
{
    std::string out;
    out.reserve(command.size() + command.size() / 8);
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        if (c == '\\') {
            if (TagAt(command, i)) {
                out += "\\...";
                i += 3;
            } else {
                // Doubling keeps a typed backslash followed by n apart from a line feed when the
                // text is read back.
                out += "\\\\";
            }
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out;
}

std::string UnescapeCommand(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= text.size()) {
            out += '\\';
            break;
        }
        char next = text[i + 1];
        if (next == 'n') {
            out += '\n';
            ++i;
        } else if (next == 't') {
            out += '\t';
            ++i;
        } else if (next == '\\') {
            out += '\\';
            // Steps over the second backslash, which would otherwise start an escape of its own.
            ++i;
        } else if (TagAt(text, i)) {
            out += "\\...";
            i += 3;
        } else {
            // The backslash is dropped; the character after it is copied next.
        }
    }
    return out;
}

}  // namespace macrotext
