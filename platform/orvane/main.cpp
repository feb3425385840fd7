// Pager program: orvane [-minimize] [address].
#include <cstdio>
#include <cstring>

// A dash argument other than -minimize, such as -port, ends with 2; anything else is accepted and
// ends with 0.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-minimize") && argv[i][0] == '-') {
            std::fprintf(stderr, "usage: orvane [-minimize] [address]\n");
            return 2;
        }
    return 0;
}
