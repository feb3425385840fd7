// Reading and writing large skins and parameter texts: one window of many
// controls, many small windows, and a long saved-parameter text. Prints the
// time of each step; every step should grow linearly with the input.
#include "mirelith/skin.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Skin(const char* what, const std::string& text)
{
    auto t0 = std::chrono::steady_clock::now();
    IFace face;
    face.Read(text.c_str());
    double read = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    std::string out = face.WriteText();
    double write = Seconds(t0);
    std::printf("%-28s %9.1f MiB  read %6.3f s  write %6.3f s  (%d windows)\n", what,
                text.size() / (1024.0 * 1024.0), read, write, face.GetWindowCount());
}

} // namespace

int main()
{
    for (int n : {100000, 200000, 400000}) {
        std::string one = "window \"w\"\n";
        for (int i = 0; i < n; ++i)
            one += "    elem \"c" + std::to_string(i) + "\"\n        type = label\n        text = \"x\"\n";
        Skin(("controls x" + std::to_string(n)).c_str(), one);

        std::string many;
        for (int i = 0; i < n; ++i)
            many += "window \"w" + std::to_string(i) + "\"\n    elem\n        type = main\n";
        Skin(("windows x" + std::to_string(n)).c_str(), many);

        std::string params;
        for (int i = 0; i < n; ++i)
            params += "main.c" + std::to_string(i) + ".text = \"a value\"\n";
        auto t0 = std::chrono::steady_clock::now();
        IParam* p = nullptr;
        int count = IFace::StringToParams(params.c_str(), &p);
        delete[] p;
        std::printf("%-28s %9.1f MiB  parse %6.3f s  (%d records)\n",
                    ("parameters x" + std::to_string(n)).c_str(),
                    params.size() / (1024.0 * 1024.0), Seconds(t0), count);
    }
    return 0;
}
