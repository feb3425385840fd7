// Saved window parameters: any id, parameter name and value written as a
// "saved.txt" line read back as one record with the same name and value, and
// the "id.param" split gives back the id and the name. Any text read as a
// saved file splits without running past its records.
#include "app/skin/SavedParams.h"

#include "mirelith/skin.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string all(reinterpret_cast<const char*>(data), size);
    // Arbitrary text as a saved file.
    IParam* read = nullptr;
    int n = IFace::StringToParams(all.c_str(), &read);
    std::string id, param;
    for (int i = 0; i < n; ++i)
        if (savedparams::Split(read[i].name.Get(), id, param) &&
            (id.empty() || param.empty() || param.find('.') != std::string::npos))
            std::abort();
    delete[] read;

    // Three fields separated by NUL bytes, written and read back.
    std::string field[3];
    size_t k = 0;
    for (char c : all) {
        if (c == 0 && k < 2)
            ++k;
        else if (c != 0)
            field[k] += c;
    }
    if (field[0].empty() || field[1].empty() || field[1].find('.') != std::string::npos)
        return 0;
    std::string text = savedparams::Line(field[0], field[1], field[2]);
    text += savedparams::Line("main", "size", "10x10");
    read = nullptr;
    n = IFace::StringToParams(text.c_str(), &read);
    if (n != 2 || std::string(read[0].name.Get()) != field[0] + "." + field[1] ||
        std::string(read[0].value.Get()) != field[2] || std::strcmp(read[1].value.Get(), "10x10") != 0)
        std::abort();
    if (!savedparams::Split(read[0].name.Get(), id, param) || id != field[0] || param != field[1])
        std::abort();
    delete[] read;
    return 0;
}
