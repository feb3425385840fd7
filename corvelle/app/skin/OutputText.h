#pragma once
// The texts of the output routing that arrive from the world: targets,
// style-sheet blocks, browser option lists and the object references inside a
// page. Portable: no system headers (fuzzed as output_text).
#include <string>
#include <utility>
#include <vector>

namespace outtext {

// "id:where": the text before the first ":" and the rest (empty when there is
// no ":"). Null counts as empty.
void SplitTarget(const char* target, std::string& id, std::string& where);

// The style sheet of a text: between the first "<style>" and the next
// "</style>" (tags without case); with no opening tag, up to the first
// "</style>"; with neither, the whole text.
std::string ExtractStyleSheet(const char* text);

// Option pairs split at every ",", ";" and "&"; each piece with "=" gives a
// lower-cased key (before the first "=") and value (the rest). A later key
// replaces an earlier one in place; pieces without "=" are skipped.
typedef std::vector<std::pair<std::string, std::string>> OptionList;
OptionList ParseOptions(const char* text);

// The object references of a page: each "[0x" inside a tag (the nearest "<"
// or ">" before it is a "<"), through the last "]" before the tag's ">"; a
// "<" first drops it; the end of the text keeps what was found.
std::vector<std::string> FindObjectReferences(const char* text);

// Replaces the first occurrence of what in text by with; false when absent.
bool ReplaceFirst(std::string& text, const std::string& what, const std::string& with);

// The last path component (after the last "/" or "\").
std::string BaseName(const char* path);

// A bare file name as a relative address in a page: every byte outside
// letters, digits and "._-" becomes "%XX", so it can neither leave its
// attribute nor name another folder.
std::string EncodePageAddress(const std::string& name);

} // namespace outtext
