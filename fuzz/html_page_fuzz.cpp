// Feeds arbitrary pages to the browser control's page reader and prints them
// through the core's markup parser; also resolves links and form queries
// made from the input. Checks that fields and pieces stay consistent and in
// bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "page/html_page.h"
#include "page/page_text.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    browserpage::Page page = browserpage::ParseHtml(text, size);
    Check(page.fields.size() <= (size_t)browserpage::kMaxFields);
    Check(page.forms.size() <= (size_t)browserpage::kMaxForms);
    for (const browserpage::Field& f : page.fields) {
        Check(f.form >= -1 && f.form < (int)page.forms.size());
        Check(f.size >= 1 && f.size <= 200);
    }
    for (const browserpage::Piece& p : page.pieces)
        if (p.kind == browserpage::Piece::FieldRef)
            Check(p.field >= 0 && p.field < (int)page.fields.size());
    browserpage::PageText shown = browserpage::BuildPageText(page);
    for (const browserpage::TextItem& i : shown.items) {
        Check(i.style >= 0 && i.style < (int)shown.styles.size());
        if (i.kind == browserpage::TextItem::FieldPlace)
            Check(i.field >= 0 && i.field < (int)page.fields.size());
    }
    for (const browserpage::TextStyle& s : shown.styles)
        Check(s.link >= -1 && s.link < (int)shown.links.size());
    for (size_t f = 0; f < page.forms.size(); ++f)
        browserpage::FormQuery(page, (int)f, 0, {});
    std::string input(text, size);
    for (const std::string& link : shown.links) {
        browserpage::ResolveUrl("file:///C:/cache/page.htm?x#y", link);
        browserpage::ResolveUrl(input, link);
    }
    browserpage::FileUrlPath(input);
    browserpage::LocalPathUrl(input);
    browserpage::DecodeReferences(input);
    return 0;
}
