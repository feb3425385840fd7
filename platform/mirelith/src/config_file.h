#pragma once
// The configuration file's text form. Portable: no Win32.
//
//   # comment
//   [1]                 option set 1
//   key = value
//   [custom 13]         custom keys of set 13
//   "key with = sign" = "line one\nline two"
//
// Keys and values that hold anything but plain characters are written in
// double quotes with \" \\ \n \r \t \xHH escapes, so every byte string
// round-trips. Reading skips what it cannot make sense of (a broken line, an
// entry before any valid section header) and keeps everything sound.
#include <map>
#include <string>
#include <utility>

namespace mirelith {

struct ConfigData {
    // (set, custom) -> key -> value
    std::map<std::pair<int, bool>, std::map<std::string, std::string>> sections;

    const std::string* Find(int set, bool custom, const std::string& key) const;
    void Set(int set, bool custom, const std::string& key, const std::string& value);
    bool Remove(int set, bool custom, const std::string& key);
    bool operator==(const ConfigData& o) const { return sections == o.sections; }
};

// Reads as much as is sound; counts the lines skipped when skipped is given.
ConfigData ParseConfig(const char* text, size_t size, int* skipped = nullptr);
std::string FormatConfig(const ConfigData& data);

// Splits one token at s (quoted or bare up to a stop character); used by the parser.
bool ReadConfigToken(const char*& s, const char* end, const char* stops, std::string* out);

} // namespace mirelith
