// World server: hostrel WORLD [port]. Checks the world file and reports it.
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: hostrel WORLD [port] [options]\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "hostrel: cannot open world file %s\n", argv[1]);
        return 1;
    }
    std::fclose(f);
    std::printf("hostrel: world %s\n", argv[1]);
    return 0;
}
