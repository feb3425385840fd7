#pragma once
// The saved window parameters' file form ("saved.txt"): one record a line,
// "id.param = value", in the core's parameter format, so a value or id with
// blanks, ";", "=", quotes or line breaks reads back as it was written.
// Portable; fuzz target saved_params.
#include <string>

namespace savedparams {

// The line for one parameter, ending with a line feed. Name and value are
// quoted (IString::Format) when they hold more than plain characters.
std::string Line(const std::string& id, const std::string& param, const std::string& value);

// Splits a read record name "id.param" at its last "."; false when there is
// no "." or either side is empty.
bool Split(const std::string& name, std::string& id, std::string& param);

} // namespace savedparams
