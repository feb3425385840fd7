#include "views/util/CommandWords.h"

void SplitCommandWords(char* text, std::vector<char*>& words)
{
    words.clear();
    if (!text)
        return;
    char* p = text;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (!*p)
            return;
        const bool quoted = *p == '"';
        if (quoted)
            ++p;
        char* word = p;
        if (quoted)
            while (*p && *p != '"')
                ++p;
        else
            while (*p && *p != ' ' && *p != '"')
                ++p;
        const bool atEnd = *p == '\0';
        // Clear the ending character and any quotes or blanks before it, down to
        // the word's first character.
        char* q = p;
        *q = '\0';
        while (q > word && (q[-1] == ' ' || q[-1] == '"'))
            *--q = '\0';
        words.push_back(word);
        if (atEnd)
            return;
        p = p + 1;
    }
}
