// Value-type readers of the core: quoted texts, numbers, colours, places and sizes.
#include "mirelith/values.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const char* s = reinterpret_cast<const char*>(data);
    size_t used = 0;
    // Unformat gets a length because the input has no terminating zero; used reports how much it
    // consumed.
    IString q = IString::Unformat(s, size, &used);
    if (used > size)
        std::abort();
    (void)IString::QuotedLength(s, size);
    // A formatted text must read back to itself.
    char* f = q.Format();
    // Format may give null, which skips the read-back. Its result belongs to the caller and is
    // released with free.
    if (f) {
        IString back = IString::Unformat(f, std::strlen(f), nullptr);
        if (!(back == q))
            std::abort();
        std::free(f);
    }
    // The Parse calls take zero-terminated texts, so they read this copy and not the raw bytes.
    std::string z(s, size);
    IValue v;
    v.Parse(z.c_str());
    (void)v.ToInt();
    char buf[64];
    v.Format(buf, sizeof buf);
    IColor c;
    c.Parse(z.c_str());
    c.Format(buf, sizeof buf);
    IPosition p;
    p.Parse(z.c_str());
    ISize sz;
    sz.Parse(z.c_str());
    static const IEnumEntry e[] = {{"none", 0}, {"line", 1}};
    // The count must match the entries above.
    static const IEnumTable t = {e, 2};
    IEnum en(&t, 0);
    en.Parse(z.c_str());
    return 0;
}
