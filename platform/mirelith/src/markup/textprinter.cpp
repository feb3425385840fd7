// TQTextPrinter: the core's bodies of the printer operations and its set-up calls.
#include "mirelith/textprinter.h"

#include <cstring>
#include <string>

#include "beep.h"
#include "state.h"

namespace {

// Font specifications from the printer: kept as given, without control characters.
std::string CleanSpec(const char* spec) {
    std::string out;
    if (!spec) return out;
    // The limit counts kept characters, not characters read, so control characters that are
    // dropped on the way do not use it up.
    for (size_t i = 0; spec[i] && out.size() < mirelith_markup::kMaxFontSpec; ++i)
        if (static_cast<unsigned char>(spec[i]) >= 0x20) out += spec[i];
    return out;
}

} // namespace

// The printer owns this state for its whole life: it is made here, given the printer to call back,
// and deleted in the destructor.
TQTextPrinter::TQTextPrinter() : m_markup(new TQMarkupState(this)) {}

TQTextPrinter::~TQTextPrinter() { delete m_markup; }

void TQTextPrinter::PrintText(const char* markup) {
    if (!markup) return;
    TQMarkupState& m = *m_markup;
    // A printer operation that prints again is served, to a fixed depth.
    if (m.nesting >= mirelith_markup::kMaxNesting) return;
    // Counts the PrintText calls now on the stack, since an operation called from Parse may print
    // again. Pending defaults and sheets are applied before the text is parsed, so they hold for
    // this text already.
    ++m.nesting;
    m.ApplyDirty();
    m.Parse(markup, std::strlen(markup));
    --m.nesting;
    // An inner call returns into a Parse that still works on the same state, so large buffers are
    // let go when the outermost call ends.
    if (m.nesting == 0) m.ReleaseLarge();
}

void TQTextPrinter::SetDefaultStyleSheet(const char* sheet) {
    m_markup->defaultSheet.Parse(sheet);
    m_markup->dirty = true;
    // The hook takes a writable pointer, so it gets a private copy, cut at kMaxSheetText. A null
    // sheet becomes an empty string, whose first character is the terminator.
    std::string copy = sheet ? std::string(sheet, strnlen(sheet, mirelith_markup::kMaxSheetText)) : std::string();
    DefaultStyleSheetChanged(&copy[0]);
}

void TQTextPrinter::DefaultStyleSheetChanged(char*) {}

void TQTextPrinter::Puts(const char*) {}

// Without a body of its own for this operation, a printer shows one question mark per code point.
void TQTextPrinter::PutUnicode(int) { Puts("?"); }

void TQTextPrinter::PutSpace(const char* blanks) { Puts(blanks); }

void TQTextPrinter::PutUrlImage(const char*, int, int, const char*, VertAlignmentEnum, const char*, int, int) {}

void TQTextPrinter::Beep() { mirelith_markup::SystemBeep(); }

void TQTextPrinter::HLine() {
    // With split words on, blanks have their own operation, and the line break counts as a blank.
    if (m_markup->splitWords) PutSpace("\n");
    else Puts("\n");
}

void TQTextPrinter::SetBold(unsigned char) {}
void TQTextPrinter::SetItalic(unsigned char) {}
void TQTextPrinter::SetStrike(unsigned char) {}
void TQTextPrinter::SetUnderline(unsigned char) {}
void TQTextPrinter::SetBlink(unsigned char) {}
void TQTextPrinter::SetLinkStart(const char*, const char*, int, int, int, int, int, int, int, int) {}
void TQTextPrinter::SetLinkEnd() {}
void TQTextPrinter::SetFont(const char*) {}
void TQTextPrinter::ResetFont(const char*) {}
void TQTextPrinter::SetColor(int, int, int, int) {}
void TQTextPrinter::ResetColor(int, int, int, int) {}
void TQTextPrinter::SetBgColor(int, int, int, int) {}
void TQTextPrinter::ResetBgColor(int, int, int, int) {}
void TQTextPrinter::SetSize(int) {}
void TQTextPrinter::ResetSize(int) {}
void TQTextPrinter::SetCanvasColor(int, int, int, int) {}
void TQTextPrinter::SetAlignment(AlignmentEnum) {}

// Unlike the neighbouring operations this one keeps its value, for GetVertAlignment.
void TQTextPrinter::SetVertAlignment(AlignmentEnum alignment) { m_markup->vertAlign = alignment; }

void TQTextPrinter::SetMargins(int, int, int, int, int) {}

void TQTextPrinter::SetTitleStart() {
    m_markup->inTitle = true;
    // A second title replaces the first instead of being added to it.
    m_markup->title.clear();
}

void TQTextPrinter::SetTitleEnd() { m_markup->inTitle = false; }

int TQTextPrinter::ValidateResourceFile(const char* name) {
    if (!name || !*name) return 0;
    // Looking one character past the limit tells a name that is too long from one that just fits,
    // without reading further.
    size_t n = strnlen(name, mirelith_markup::kMaxUrl + 1);
    if (n > mirelith_markup::kMaxUrl) return 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) return 0;
    }
    // A scheme is two or more letters before ':' (a single letter is a drive).
    size_t k = 0;
    while (k < n && ((name[k] >= 'a' && name[k] <= 'z') || (name[k] >= 'A' && name[k] <= 'Z'))) ++k;
    // "http:x" has four letters before the colon and is judged by its scheme; "C:x" has one and
    // ":x" none, and both are refused.
    if (k < n && name[k] == ':') {
        if (k >= 2) {
            std::string scheme(name, k);
            for (char& c : scheme)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            return scheme != "file";
        }
        return 0;   // "C:..."
    }
    if (name[0] == '/' || name[0] == '\\') return 0;
    // No ".." path part.
    for (size_t i = 0; i + 1 < n; ++i) {
        // The dots must fill a whole part: "a/../b" is refused, while "a..b" passes because an "a"
        // stands before them.
        if (name[i] == '.' && name[i + 1] == '.' && (i == 0 || name[i - 1] == '/' || name[i - 1] == '\\') &&
            (i + 2 == n || name[i + 2] == '/' || name[i + 2] == '\\'))
            return 0;
    }
    return 1;
}

void TQTextPrinter::SetDefaultFont(const char* spec) {
    TQMarkupState& m = *m_markup;
    std::string font = CleanSpec(spec);
    // While the printer shows its default, it now shows the new one.
    if (m.cur.font == m.defaultFont) m.cur.font = font;
    // Stored after the comparison above, which needs the old default.
    m.defaultFont = font;
    m.dirty = true;
}

void TQTextPrinter::SetDefaultSize(int points) {
    TQMarkupState& m = *m_markup;
    int size = points < 1 ? 1 : (points > 72 ? 72 : points);
    if (m.cur.size == m.defaultSize) m.cur.size = size;
    m.defaultSize = size;
    m.dirty = true;
}

void TQTextPrinter::SetDefaultColor(int r, int g, int b, int a) {
    TQMarkupState& m = *m_markup;
    // Masking wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    mirelith_markup::Color c{r & 255, g & 255, b & 255, a & 255};
    if (m.cur.color == m.defaultColor) m.cur.color = c;
    m.defaultColor = c;
    m.dirty = true;
}

void TQTextPrinter::ClearParser() { m_markup->Reset(); }

void TQTextPrinter::SetSplitWords(int on) {
    // Text gathered so far goes out under the old mode before the mode changes.
    m_markup->Flush();
    m_markup->splitWords = on != 0;
}

const char* TQTextPrinter::GetTitle() const { return m_markup->title.c_str(); }

AlignmentEnum TQTextPrinter::GetVertAlignment() const { return m_markup->vertAlign; }
