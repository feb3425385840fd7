// A small program the tests start as a real process.
//   helper exit N          exits with N
//   helper exitlen ...     exits with the length of its own command line
//   helper words FILE ...  writes the count and the words of its command line
//                          (getCommandLine), one a line, into FILE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "views/util/FileUtil.h"

int main()
{
    char** words = nullptr;
    const int n = getCommandLine(&words);
    if (n < 2)
        return 100;
    if (!strcmp(words[1], "exit") && n >= 3)
        return atoi(words[2]);
    if (!strcmp(words[1], "exitlen"))
        return static_cast<int>(strlen(GetCommandLineA()));
    if (!strcmp(words[1], "words") && n >= 3) {
        FILE* f = fopen(words[2], "wb");
        if (!f)
            return 101;
        fprintf(f, "%d\n", n);
        for (int i = 0; i < n; ++i)
            fprintf(f, "%s\n", words[i]);
        fclose(f);
        return words[n] == nullptr ? 0 : 102;
    }
    return 103;
}
