/*
 * Turns prompt commands, answers, file paths and transfer counts into the strings and decisions
 * that dialogs and downloads need. Prepare mends the open quotes of a command so that an argument
 * can follow it, and builds the title from the same text; QuotedArgument and FileAnswer then write
 * the answer so that it stays one argument. IsRunnableType and IsInsideFolder judge a path by its
 * text alone, without asking the file system. ProgressGate remembers the last report between
 * calls, so each transfer needs its own.
 */
#include "app/prompts/PromptText.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace prompttext {

std::string Escape(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        // Nothing is lost for Windows line ends, because Unescape turns "\n" back into a carriage
        // return and line feed.
        case '\r': break;
        default: out += *p; break;
        }
    }
    return out;
}

std::string Unescape(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p) {
        if (*p != '\\') {
            out += *p;
            continue;
        }
        const char c = p[1];
        // The terminator is checked before p moves on; otherwise the loop's own step would pass
        // the end of the text.
        if (!c)
            break;
        ++p;
        if (c == '"' || c == '\'' || c == '[' || c == '\\' || c == ']')
            out += c;
        else if (c == 'n')
            out += "\r\n";
        else if (c == 't')
            out += '\t';
    }
    return out;
}

// The match is exact, including the blank at the end: ".prompt" without it is an ordinary command.
bool IsWorldInput(const char* command) { return command && std::strcmp(command, ".prompt ") == 0; }

namespace {

void TrimRight(std::string& s)
{
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
}

// The positions of the unescaped quote characters.
std::vector<size_t> CountedQuotes(const std::string& s, char quote)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            // Skips the escaped character together with the loop's own step. A backslash at the
            // very end moves i past the size and ends the loop.
            ++i;
            continue;
        }
        if (s[i] == quote)
            at.push_back(i);
    }
    return at;
}

} // namespace

Prepared Prepare(int kind, const char* command, const char* label)
{
    Prepared p;
    const std::string lab = label ? label : "";
    if (IsWorldInput(command)) {
        p.command = ".prompt ";
        p.title = lab;
        p.allowCancel = false;
        p.worldInput = true;
        return p;
    }
    std::string text = command ? command : "";
    switch (kind) {
    case KIND_TEXT:
    case KIND_MASKED:
    case KIND_MESSAGE:
    case KIND_COLOR: {
        TrimRight(text);
        std::vector<size_t> quotes = CountedQuotes(text, '"');
        // An odd count means a quote is still open. In (say ") the open quote is the last
        // character and is removed, since QuotedArgument brings its own; (say "hi) is closed to
        // (say "hi").
        if (quotes.size() % 2) {
            // The position check tells a real quote at the end from an escaped one: (say "a\")
            // ends in an escaped quote, so a closing quote is added instead.
            if (!text.empty() && text.back() == '"' && quotes.back() == text.size() - 1)
                text.pop_back();
            else
                text += '"';
        }
        break;
    }
    case KIND_FILE: {
        std::vector<size_t> quotes = CountedQuotes(text, '\'');
        // Cuts the text at the open apostrophe, dropping whatever follows it: (load 'abc) becomes
        // (load ), and FileAnswer supplies both apostrophes.
        if (quotes.size() % 2)
            text.resize(quotes.back());
        break;
    }
    default:
        break;
    }
    if (!text.empty()) {
        // Leaves one blank between the command and the answer, however many there were; an empty
        // command stays empty.
        TrimRight(text);
        text += ' ';
    }
    p.command = text;
    p.title = text + lab;
    return p;
}

std::string QuotedArgument(const char* answer) { return "\"" + Escape(answer) + "\""; }

std::string FileAnswer(const char* path)
{
    std::string out = "'";
    for (const char* p = path ? path : ""; *p; ++p) {
        if (*p == '\'')
            out += '\\';
        out += *p;
    }
    return out + "'";
}

void FileKinds(bool images, bool sounds, std::string& extensions, std::string& descriptions)
{
    extensions.clear();
    descriptions.clear();
    if (images) {
        extensions = ".tqi;.bmp;.png;.gif;.jpg;.jpeg";
        descriptions = "Image Files";
    }
    if (sounds) {
        // The bar separates the groups in both lists, so the first extension group belongs to the
        // first description and the second to the second.
        if (images) {
            extensions += "|";
            descriptions += "|";
        }
        extensions += ".mid;.midi;.mod;.s3m;.xm;.it;.oxm;.wav;.ogg;.raw;.wma;.aiff";
        descriptions += "Sound Files";
    }
}

bool IsRunnableType(const char* path)
{
    if (!path)
        return false;
    std::string name = path;
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // A stream name runs the file before the colon.
    if (name.find(':') != std::string::npos)
        return true;
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    // The last dot decides, so "notes.txt.exe" is judged as ".exe"; the extension is then compared
    // whole, not by its beginning.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kRun[] = {
        ".bat", ".exe", ".cmd", ".com", ".scr", ".pif", ".cpl", ".msi", ".msp", ".mst", ".vbs", ".vbe",
        ".js", ".jse", ".wsf", ".wsh", ".wsc", ".ws", ".hta", ".lnk", ".reg", ".ps1", ".psm1", ".psd1",
        ".ps1xml", ".psc1", ".jar", ".msc", ".inf", ".scf", ".url", ".application", ".appref-ms", ".gadget",
        ".chm", ".hlp", ".dll", ".ocx", ".sys", ".drv", ".shb", ".shs", ".vb", ".sct", ".msh", ".msh1",
        ".msh2", ".mshxml", ".library-ms", ".settingcontent-ms", ".xbap", ".diagcab", ".appx", ".msix",
        ".appxbundle", ".msixbundle", ".job", ".rgs", ".ins", ".isp", ".xll", ".mde", ".mda", ".ade",
        ".adp", ".mht", ".mhtml"};
    for (const char* t : kRun)
        if (ext == t)
            return true;
    return false;
}

namespace {

// Lowers the case, drops empty and "." parts and ends each part with one backslash, so
// "C:/World//a" becomes "c:\world\a\". A ".." part clears ok.
std::string Canonical(const char* path, bool& ok)
{
    ok = true;
    std::string in = path ? path : "";
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (part == "..")
            ok = false;
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    };
    for (char c : in) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    flush();
    std::string out;
    for (const std::string& p : parts)
        out += p + "\\";
    return out;
}

} // namespace

bool IsInsideFolder(const char* path, const char* folder)
{
    bool okPath = true, okFolder = true;
    std::string p = Canonical(path, okPath);
    std::string f = Canonical(folder, okFolder);
    if (!okPath || !okFolder || f.empty())
        return false;
    // The closing backslash keeps "c:\world2\" from matching the folder "c:\world\". The size test
    // excludes the folder itself, and an empty folder was refused above because each path would
    // begin with it.
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

bool ProgressGate::Report(long newTotal, long newDone, double now)
{
    if (newTotal != total) {
        total = newTotal;
        done = newDone;
        last = now;
        return true;
    }
    if (total != 0) {
        // Growth counts from the last reported value, not the last call, so small steps add up.
        // With a total of 1000 and 500 reported, 505 after 0.1 s is skipped, while 520 passes at
        // once.
        const double growth = double(newDone - done) / double(total);
        if (growth < 0.01 && now - last < 0.25)
            return false;
    }
    done = newDone;
    last = now;
    return true;
}

int Percent(long done, long total)
{
    if (total == 0)
        return -1;
    // Widened before multiplying, because a 32-bit long would overflow once done passes
    // 21,474,836. The result is cut, not rounded: 2 of 3 gives 66.
    return int((long long)done * 100 / (long long)total);
}

double PercentValue(long done, long total)
{
    if (total == 0)
        return 0;
    return double(done) * 100.0 / double(total);
}

} // namespace prompttext
