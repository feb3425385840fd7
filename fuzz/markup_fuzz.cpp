// Feeds arbitrary markup and style sheets to TQTextPrinter and checks what the
// printer receives. Input: a flag byte, then segments separated by NUL bytes;
// the first segment is the default style sheet, later ones are printed, except
// that a segment beginning with 0x01 clears the parser and one beginning with
// 0x02 replaces the default style sheet with the rest.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mirelith/textprinter.h"

namespace {

// Aborts directly instead of using assert, so the checks still run in builds that define NDEBUG.
void Check(bool ok) {
    if (!ok) std::abort();
}

// Bytes are compared as unsigned, so 0x80 and above pass; as a signed char they would be negative
// and fail the 0x20 test. An empty string fails too, since the printer must not be called with
// nothing to put.
void CheckText(const char* s, bool blanksOnly) {
    Check(s != nullptr && *s != 0);
    for (const char* c = s; *c; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        Check(u >= 0x20 || u == '\t' || u == '\n');
        Check(u != 0x7f);
        if (blanksOnly) Check(u == ' ' || u == '\t' || u == '\n');
    }
}

void CheckColor(int r, int g, int b, int a) {
    for (int v : {r, g, b, a}) Check(v >= 0 && v <= 255);
}

class CheckingPrinter : public TQTextPrinter {
public:
    bool split = true;
    // Number of links open, 0 or 1: SetLinkStart demands 0 and SetLinkEnd demands 1, so a nested
    // link or a stray end aborts.
    int links = 0;

    void Puts(const char* t) override {
        CheckText(t, false);
        if (split) {
            // Words only: blanks come through PutSpace.
            for (const char* c = t; *c; ++c) Check(*c != ' ' && *c != '\t' && *c != '\n');
        }
    }
    // Runs of blanks may arrive here only in split mode; a line feed followed by two spaces
    // passes, two spaces followed by a line feed abort.
    void PutSpace(const char* t) override {
        Check(split);
        CheckText(t, true);
        // A run holding a line feed begins with one.
        if (std::strchr(t, '\n')) Check(t[0] == '\n');
    }
    void PutUnicode(int code) override { Check(code > 0xFF && code <= 0x10FFFF); }
    void PutUrlImage(const char* url, int h, int w, const char* text, VertAlignmentEnum va, const char* reader,
                     int p1, int p2) override {
        // The size comes as height then width, while p1 must repeat the width and p2 the height.
        Check(url && *url && text && reader);
        Check(ValidateResourceFile(url) != 0);
        Check(h >= 0 && h <= 4096 && w >= 0 && w <= 4096 && p1 == w && p2 == h);
        Check(va >= VALIGN_TOP && va <= VALIGN_BASELINE);
    }
    void Beep() override {}
    void SetLinkStart(const char* href, const char* title, int r, int g, int b, int a, int lr, int lg, int lb,
                      int la) override {
        Check(href && title);
        Check(links == 0);
        CheckColor(r, g, b, a);
        CheckColor(lr, lg, lb, la);
        ++links;
    }
    void SetLinkEnd() override {
        Check(links == 1);
        --links;
    }
    void SetFont(const char* spec) override { Check(spec && *spec && std::strlen(spec) <= 256); }
    void SetColor(int r, int g, int b, int a) override { CheckColor(r, g, b, a); }
    void ResetColor(int r, int g, int b, int a) override { CheckColor(r, g, b, a); }
    void SetBgColor(int r, int g, int b, int a) override { CheckColor(r, g, b, a); }
    void ResetBgColor(int r, int g, int b, int a) override { CheckColor(r, g, b, a); }
    void SetCanvasColor(int r, int g, int b, int a) override { CheckColor(r, g, b, a); }
    void SetSize(int p) override { Check(p >= 1 && p <= 72); }
    void ResetSize(int p) override { Check(p >= 1 && p <= 72); }
    void SetAlignment(AlignmentEnum a) override { Check(a >= ALIGN_LEFT && a <= ALIGN_RIGHT); }
    void SetMargins(int indent, int l, int r, int t, int b) override {
        Check(indent >= -1000 && indent <= 1000);
        for (int v : {l, r, t, b}) Check(v >= 0 && v <= 1000);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    CheckingPrinter p;
    p.split = (data[0] & 1) == 0;
    // The printer's mode and the checker's flag must agree, because Puts refuses blanks when split
    // is set and PutSpace refuses every call when it is not.
    p.SetSplitWords(p.split);
    if (data[0] & 2) p.SetDefaultFont("Arial");
    // The upper five bits give a size of 0 to 31: 0x54 keeps splitting on and passes 10, while
    // 0x04 passes 0, yet any SetSize call must still carry 1 to 72.
    if (data[0] & 4) p.SetDefaultSize(data[0] >> 3);
    std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t pos = 0;
    bool first = true;
    // The bound includes all.size(), so a one-byte input still sets an empty style sheet, and a
    // trailing NUL yields a last, empty segment.
    while (pos <= all.size()) {
        size_t end = all.find('\0', pos);
        if (end == std::string::npos) end = all.size();
        std::string seg = all.substr(pos, end - pos);
        if (first) {
            p.SetDefaultStyleSheet(seg.c_str());
            first = false;
        } else if (!seg.empty() && seg[0] == 1) {
            p.ClearParser();
            // Reset by hand so that a link left open before the clear does not abort the next
            // SetLinkStart.
            p.links = 0;
        } else if (!seg.empty() && seg[0] == 2) {
            p.SetDefaultStyleSheet(seg.c_str() + 1);
        } else {
            p.PrintText(seg.c_str());
        }
        Check(std::strlen(p.GetTitle()) <= 256);
        pos = end + 1;
    }
    return 0;
}
