// Address splitting, safe folder names and URL decoding of outside text.
#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"
#include "mirelith/stringeditor.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Feeds one piece of text to the URL, folder-name and string-building helpers; the folder name and
// the URL encoding round trip are checked, while the other calls only have to finish.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string s(reinterpret_cast<const char*>(data), size);
    const char* t = s.c_str();
    char *a, *b, *c, *d, *e, *f;
    // The six pointers start unset, so ParseUrl must write each one, with null or a malloc block,
    // before the loop frees them.
    OrvaneLib::ParseUrl(t, &a, &b, &c, &d, &e, &f);
    for (char* p : {a, b, c, d, e, f})
        std::free(p);
    (void)OrvaneLib::IsRemoteUrl(t);
    (void)OrvaneLib::UrlIsServer(t);

    char* safe = SafeFolderName(t);
    // Even empty input must give a non-empty name.
    if (!safe || !*safe || std::strpbrk(safe, "\\/:*?\"<>|") || !std::strcmp(safe, ".") ||
        !std::strcmp(safe, ".."))
        std::abort();
    std::free(safe);

    StringEditor enc, dec;
    enc.AddUrlEncoded(t);
    dec.AddUrlDecoded(enc.TerminateStr());
    if (std::strcmp(dec.TerminateStr(), t) != 0)
        std::abort();
    StringEditor raw;
    raw.AddUrlDecoded(t);
    raw.Add_cKey(t);
    raw.AddEscaped(t, "\\\"'", "\\");
    (void)GetFileName(t);
    (void)ExtCmp(t, ".a|.bb|");
    char* x = ExtCat(t, ".htm|.html", ".htm");
    char* y = GetPathPart(t);
    std::free(x);
    std::free(y);
    return 0;
}
