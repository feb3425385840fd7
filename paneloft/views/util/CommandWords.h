#pragma once
// Splitting of a process command line into words, in place. Portable; no
// system headers.
#include <vector>

#include <paneloft/api.h>

// Splits text in place: blanks (spaces only) separate words; a word that begins
// with a double quote runs to the next double quote, blanks included; any other
// word runs to the next blank or double quote. The character that ends a word
// becomes its terminating zero, and quotes and blanks at the end of a word are
// cleared too. Backslashes have no special meaning. words receives a pointer to
// each word inside text, the program's own name first.
PANELOFT_API void SplitCommandWords(char* text, std::vector<char*>& words);
