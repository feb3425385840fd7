#pragma once
// The per-user protection of saved passwords and crypts: the system's data
// protection for the current user, as base64 text without line breaks, so
// only the same user on the same machine reads it back.
#include <string>

// The protected text; "" for an empty text or when protection fails.
std::string ProtectText(const std::string& text);
// The text back; false (and "") when the field is not readable here.
bool UnprotectText(const std::string& field, std::string& text);
