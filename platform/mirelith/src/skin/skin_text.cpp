// The text skin format: writing, reading and the checksum.
#include "mirelith/skin.h"

#include "params.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace skin {

// Writes the form that SkinReader reads back: a header line, then "name = value" lines in the
// order ParamsOf gives. A value equal to the one DefaultElem holds for this kind is left out, so
// changing a default changes which lines are written, and with them the checksum.
void AppendElemBlock(std::string& out, const IElem& elem)
{
    out += "    elem";
    if (!elem.id.IsEmpty()) {
        out += ' ';
        AppendQuoted(out, elem.id.Get());
    }
    out += '\n';
    int kind = elem.GetKind();
    const IElem* def = DefaultElem(kind);
    for (const ParamDesc* d : ParamsOf(kind)) {
        // The id already stands on the header line.
        if (std::strcmp(d->name, "id") == 0)
            continue;
        std::string value = FormatOf(elem, *d);
        if (d->type == PType::Type) {
            // Written first and always, in lower case: "type = output".
            for (char& c : value)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
        } else if (def && value == FormatOf(*def, *d)) {
            // Both sides are compared as text, so two values that format alike count as equal.
            // Where the kind has no default element, nothing is left out here.
            continue;
        }
        out += "        ";
        out += d->name;
        out += " = ";
        // Text goes in quotes so that a line break inside it becomes an escape; the reader takes
        // one line per parameter.
        if (d->type == PType::Text)
            AppendQuoted(out, value.c_str());
        else
            out += value;
        out += '\n';
    }
}

} // namespace skin

namespace {

// Entry i is what eight one-bit steps make of the byte i, so Crc32 can take a whole byte per
// lookup. For i = 0x80, seven shifts give 1 and the eighth step gives 0xEDB88320.
struct CrcTable {
    uint32_t v[256];
    CrcTable()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[i] = c;
        }
    }
};

// The common CRC-32 (reflected polynomial 0xEDB88320).
uint32_t Crc32(const std::string& s)
{
    // Built on the first call and shared by later ones; the language runs this construction once
    // even when several threads arrive together.
    static const CrcTable table;
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : s)
        crc = table.v[(crc ^ c) & 0xFF] ^ (crc >> 8);
    // For an empty text the loop does nothing and the two inversions cancel, so the result is 0.
    return crc ^ 0xFFFFFFFFu;
}

// The word must be one of the block headers that SkinReader::Line knows, and count must not exceed
// lists.size(). The blank line after a block is for the eye; the reader skips it.
template <class T>
void AppendBlocks(std::string& out, const char* word, const std::vector<T*>& lists, int count)
{
    for (int i = 0; i < count; ++i) {
        const T* list = lists[static_cast<size_t>(i)];
        out += word;
        if (!list->name.IsEmpty()) {
            out += ' ';
            skin::AppendQuoted(out, list->name.Get());
        }
        out += '\n';
        for (int k = 0; k < list->GetCount(); ++k)
            skin::AppendElemBlock(out, *list->GetElem(k));
        out += '\n';
    }
}

// The carriage return counts as a blank so that files with CR LF line ends read the same: Run cuts
// at '\n' and Line trims the '\r' that is left.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The '=' is not among them, so "w=5" splits into name and value without blanks around the sign.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_' || c == '.';
}

// Folds ASCII letters alone; bytes of a UTF-8 sequence pass unchanged, so ids that differ in the
// case of an accented letter stay distinct.
std::string Lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Shortens a text shown in a status line.
std::string Shown(const std::string& s)
{
    std::string out;
    // Control bytes become '?' so that a message keeps to one line. The unsigned type matters: as
    // signed chars, bytes from 0x80 up would test as less than 0x20 and turn into '?' too.
    for (unsigned char c : s) {
        if (out.size() >= 40) {
            out += "...";
            break;
        }
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    return out;
}

} // namespace

// Reads the text form line by line into a skin. Each line is one of: a blank
// line, a comment ("//" or "#" first), a block header ("window", "menu" or
// "macro" and an optional name), an element header ("elem" and an optional
// id), or a parameter ("name = value") of the element above it.
class SkinReader {
public:
    // A reader serves one text: its line number, element count and name sets start empty and are
    // not reset, so IFace::Read makes a new one each time.
    explicit SkinReader(IFace& face) : face_(face) {}

    // Cuts the text at '\n' and hands each piece to Line. A last line without a line break is read
    // too, and a line break at the very end adds no extra empty line.
    void Run(const char* text, size_t n)
    {
        size_t pos = 0;
        // A byte-order mark, as editors write it at the start of a UTF-8 file.
        if (n >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
            pos = 3;
        while (pos < n) {
            size_t end = pos;
            while (end < n && text[end] != '\n')
                ++end;
            ++line_;
            Line(text + pos, end - pos);
            pos = end + 1;
        }
        // An element is built when the next header arrives, so the last one in the text needs this
        // call or it would be lost.
        FinishElem();
    }

private:
    enum class Block { None, Macro, Menu, Window };

    // Parameters wait here until the element ends, because in a window the "type" among them
    // decides which class to create. The line number is kept for messages given later.
    struct Param {
        std::string name;
        IString value;
        int line;
    };

    void Status(int line, const std::string& what)
    {
        face_.AddStatus("Skin: line " + std::to_string(line) + ": " + what + "\n");
    }

    // Reads a name token: a quoted text or a run of non-blank characters.
    // False (and a status line) when it is a quoted text without its end.
    bool Token(const char*& p, const char* end, IString& out)
    {
        // For a quoted token, p moves on after success alone. With nothing left to read, out stays
        // as it was and the result is true, which is how a header without a name passes.
        if (p < end && *p == '"') {
            bool closed;
            size_t len = skin::ScanQuoted(p, static_cast<size_t>(end - p), &closed);
            if (!closed) {
                Status(line_, "unterminated text");
                return false;
            }
            out = IString::Unformat(p, len);
            p += len;
            return true;
        }
        const char* s = p;
        while (p < end && !IsSpace(*p))
            ++p;
        if (p > s)
            out.Set(s, static_cast<size_t>(p - s));
        return true;
    }

    // Sorts one line by its first word. A parameter is handed on at once; a valid header first
    // closes the element above it, then opens a block or an element. A line that is neither is
    // reported and leaves the open element as it is, so parameters after it still belong there.
    void Line(const char* s, size_t n)
    {
        const char* p = s;
        const char* end = s + n;
        while (p < end && IsSpace(*p))
            ++p;
        while (end > p && IsSpace(end[-1]))
            --end;
        // Comments are recognised at the start of a line alone; "a = b // c" has the value "b //
        // c".
        if (p == end || *p == '#' || (end - p >= 2 && p[0] == '/' && p[1] == '/'))
            return;
        const char* w = p;
        while (p < end && IsNameChar(*p))
            ++p;
        std::string word(w, static_cast<size_t>(p - w));
        const char* after = p;
        while (after < end && IsSpace(*after))
            ++after;

        if (word.empty()) {
            Status(line_, "a line must begin with a name");
            return;
        }
        // Tested before the keywords, so "menu = x" is a parameter and not a block header.
        if (after < end && *after == '=') {
            ParamLine(word, after + 1, end);
            return;
        }
        std::string key = Lower(word);
        bool block = key == "window" || key == "menu" || key == "macro";
        // A header word must be followed by a blank or the end of the line, so elem"a" is refused.
        if ((!block && key != "elem") || (p < end && !IsSpace(*p))) {
            Status(line_, "unknown line \"" + Shown(std::string(w, static_cast<size_t>(end - w))) +
                              "\"; a parameter needs \"=\"");
            return;
        }
        IString name;
        const char* q = after;
        bool ok = Token(q, end, name);
        if (ok) {
            while (q < end && IsSpace(*q))
                ++q;
            if (q < end) {
                Status(line_, "unexpected text after \"" + Shown(word) + "\"");
                ok = false;
            }
        }
        // The element above must be finished while block_, list_ and ids_ still describe its own
        // block; StartBlock replaces all three. A header with a bad name comes here too, so that
        // its parameters do not land on the element before it.
        FinishElem();
        if (block)
            StartBlock(key == "window" ? Block::Window : key == "menu" ? Block::Menu : Block::Macro,
                       name, ok);
        else
            StartElem(name, ok);
    }

    // Clears the state of the block before, then opens the new one. With list_ null and
    // refusedBlock_ set, the elements of a refused block are passed over until the next block
    // header.
    void StartBlock(Block kind, const IString& name, bool ok)
    {
        list_ = nullptr;
        block_ = kind;
        ids_.clear();
        hasMain_ = false;
        refusedBlock_ = !ok;
        if (!ok)
            return;
        // Names are unique per kind, so a window and a menu may share one. They are compared with
        // case, unlike element ids, and two windows without a name count as duplicates.
        std::set<std::string>& names =
            kind == Block::Window ? windowNames_ : kind == Block::Menu ? menuNames_ : macroNames_;
        if (!names.insert(name.Get()).second) {
            const char* what = kind == Block::Window ? "window" : kind == Block::Menu ? "menu" : "macro set";
            Status(line_, std::string("duplicate ") + what + " \"" + Shown(name.Get()) +
                              "\"; it and its elements are skipped");
            refusedBlock_ = true;
            return;
        }
        // Fresh objects: appended directly (AddWindow and the rest search the
        // list for the pointer first, which a long skin cannot afford).
        if (kind == Block::Window) {
            IWindow* w = new IWindow(name.Get());
            face_.windows_.push_back(w);
            list_ = w;
        } else if (kind == Block::Menu) {
            IMenu* m = new IMenu(name.Get());
            face_.menus_.push_back(m);
            list_ = m;
        } else {
            IMacro* m = new IMacro(name.Get());
            face_.macros_.push_back(m);
            list_ = m;
        }
    }

    // Records the header; the object itself is made in FinishElem. A refused element still sets
    // inElem_, so its parameters are dropped quietly instead of being reported as outside an
    // element.
    void StartElem(const IString& id, bool ok)
    {
        inElem_ = true;
        elemLine_ = line_;
        elemId_ = id;
        params_.clear();
        refusedElem_ = !ok;
        if (ok && block_ == Block::None) {
            Status(line_, "element outside a window, menu or macro set; skipped");
            refusedElem_ = true;
        }
        if (refusedBlock_)
            refusedElem_ = true;   // reported with the block
    }

    // The value is checked before the state of the element, so a broken quoted text is reported
    // even inside a skipped element.
    void ParamLine(const std::string& name, const char* p, const char* end)
    {
        while (p < end && IsSpace(*p))
            ++p;
        IString value;
        if (p < end && *p == '"') {
            bool closed;
            size_t len = skin::ScanQuoted(p, static_cast<size_t>(end - p), &closed);
            if (!closed) {
                Status(line_, "unterminated text in \"" + Shown(name) + "\"; parameter skipped");
                return;
            }
            value = IString::Unformat(p, len);
            const char* q = p + len;
            while (q < end && IsSpace(*q))
                ++q;
            if (q < end) {
                Status(line_, "text after the closing quote of \"" + Shown(name) +
                                  "\"; parameter skipped");
                return;
            }
        } else {
            // An unquoted value is the rest of the line; Line has already trimmed its end. "name
            // =" gives an empty text, not a null one.
            value.Set(p, static_cast<size_t>(end - p));
        }
        if (!inElem_) {
            Status(line_, "parameter \"" + Shown(name) + "\" outside an element; skipped");
            return;
        }
        if (refusedElem_)
            return;
        params_.push_back(Param{name, value, line_});
    }

    // Turns the recorded header and parameters into an object and adds it to the current list.
    // From its creation to the push_back at the end the element belongs to this method, so a way
    // out in between must delete it.
    void FinishElem()
    {
        if (!inElem_)
            return;
        // Reset first, so a second call without a new header does nothing.
        inElem_ = false;
        if (refusedElem_ || !list_)
            return;
        IElem* elem = nullptr;
        if (block_ == Block::Window) {
            const Param* type = nullptr;
            // The loop does not stop at the first match: with several "type" lines the last one
            // counts. The type may stand anywhere among the parameters.
            for (const Param& pr : params_)
                if (skin::EqualNoCase(pr.name.c_str(), "type"))
                    type = &pr;
            if (!type) {
                Status(elemLine_, "element \"" + Shown(elemId_.Get()) + "\" has no type; skipped");
                return;
            }
            std::string typeName = type->value.Get();
            int kind = IWindowElem::string2type(typeName.c_str());
            if (kind == 0) {
                Status(type->line, "unknown element kind \"" + Shown(typeName) + "\"; element \"" +
                                       Shown(elemId_.Get()) + "\" skipped");
                return;
            }
            IWindowElem* we = IWindowElem::type2elem(kind, elemId_.text);
            // The word "pane" sets a flag on a main element. The cast holds only as long as
            // type2elem makes an IMainElem for that word.
            if (skin::EqualNoCase(typeName.c_str(), "pane"))
                static_cast<IMainElem*>(we)->isPane = 1;
            elem = we;
        } else if (block_ == Block::Menu) {
            elem = new IMenuElem(elemId_.text);
        } else {
            elem = new IMacroElem(elemId_.text);
        }
        for (const Param& pr : params_) {
            // Already used to choose the class. In menus and macro sets "type" has no such role
            // and goes to SetParam like the others.
            if (block_ == Block::Window && skin::EqualNoCase(pr.name.c_str(), "type"))
                continue;
            // Zero means an unknown name and a negative result a bad value. Either one costs that
            // parameter alone; the element is kept.
            int r = elem->SetParam(pr.name.c_str(), pr.value.text);
            if (r == 0)
                Status(pr.line, std::string("a ") + skin::KindWord(elem->GetKind()) +
                                    " element has no parameter \"" + Shown(pr.name) + "\"");
            else if (r < 0)
                Status(pr.line, "bad value \"" + Shown(pr.value.Get()) + "\" for \"" + Shown(pr.name) +
                                    "\"; the default is kept");
        }
        // hasMain_ is set further down, once the element is accepted, so a main element refused
        // for its id does not shut out a later one.
        bool isMain = block_ == Block::Window && elem->GetKind() == IWindowElem::TypeMain;
        if (isMain && hasMain_) {
            Status(elemLine_, "a window holds one main element; \"" + Shown(elem->id.Get()) +
                                  "\" skipped");
            delete elem;
            return;
        }
        // Ids are unique without case within a window and a macro set, and
        // within one category of a menu.
        if (!elem->id.IsEmpty()) {
            std::string key = Lower(elem->id.Get());
            // The zero byte cannot occur in either text, so category "ab" with id "c" and category
            // "a" with id "bc" get different keys. It is built with a count because a "\0" literal
            // would append nothing.
            if (block_ == Block::Menu)
                key = Lower(static_cast<IMenuElem*>(elem)->category.Get()) + std::string(1, '\0') + key;
            if (!ids_.insert(key).second) {
                Status(elemLine_, "duplicate element id \"" + Shown(elem->id.Get()) + "\"; skipped");
                delete elem;
                return;
            }
        }
        // Past the cap every element is refused, so a hostile skin cannot
        // make the client build windows for minutes.
        if (elements_ >= static_cast<size_t>(IFace::MaxElements)) {
            // Reported once; capped_ keeps a long rest from filling the status list.
            if (!capped_)
                Status(elemLine_, "the skin holds more than " + std::to_string(int(IFace::MaxElements)) +
                                      " elements; \"" + Shown(elem->id.Get()) + "\" and the rest skipped");
            capped_ = true;
            delete elem;
            return;
        }
        ++elements_;
        hasMain_ = hasMain_ || isMain;
        // From here the list holds the element.
        list_->elems_.push_back(elem);
    }

    IFace& face_;
    int line_ = 0;
    Block block_ = Block::None;
    // Where FinishElem adds elements; the object itself is held by the skin. Null before the first
    // block and in a refused one.
    ISkinList* list_ = nullptr;
    bool refusedBlock_ = false;
    bool hasMain_ = false;
    size_t elements_ = 0;  // in all windows, menus and macro sets
    bool capped_ = false;
    // Lower-case keys of the current block, emptied by StartBlock; the name sets below last for
    // the whole text.
    std::unordered_set<std::string> ids_;
    std::set<std::string> windowNames_, menuNames_, macroNames_;

    bool inElem_ = false;
    bool refusedElem_ = false;
    // The line of the header, since line_ has moved on by the time FinishElem reports.
    int elemLine_ = 0;
    IString elemId_;
    std::vector<Param> params_;
};

// A null text goes on with length 0; the overload below clears the skin and returns 0.
int IFace::Read(const char* text)
{
    return Read(text, text ? std::strlen(text) : 0);
}

// The old contents are dropped first, even when text is null. Problems in the text do not make the
// result 0: they go to the status list and the rest of the skin is kept.
int IFace::Read(const char* text, size_t length)
{
    Clear();
    if (!text)
        return 0;
    size_t n = length;
    const void* nul = std::memchr(text, '\0', length);
    SkinReader reader(*this);
    if (nul) {
        n = static_cast<size_t>(static_cast<const char*>(nul) - text);
        AddStatus("Skin: a zero byte at offset " + std::to_string(n) + "; reading stopped there\n");
    }
    reader.Run(text, n);
    if (droppedStatus_ > 0) {
        // Goes straight into status_ and not through AddStatus.
        status_.push_back("Skin: " + std::to_string(droppedStatus_) + " more problems not shown\n");
        droppedStatus_ = 0;
    }
    checksum = ComputeChecksum();
    return 1;
}

// Gathers the file in memory, up to MaxFileSize, then reads it as text. A read error discards what
// was gathered and returns 0.
int IFace::Read(FILE* file)
{
    if (!file) {
        Clear();
        return 0;
    }
    std::string data;
    char buf[65536];
    bool tooLarge = false;
    for (;;) {
        size_t got = std::fread(buf, 1, sizeof buf, file);
        if (got == 0)
            break;
        size_t room = static_cast<size_t>(MaxFileSize) - data.size();
        // A file of exactly MaxFileSize bytes passes: room is then 0 and the next fread returns 0.
        if (got > room) {
            data.append(buf, room);
            tooLarge = true;
            break;
        }
        data.append(buf, got);
    }
    if (std::ferror(file)) {
        Clear();
        return 0;
    }
    if (tooLarge) {
        // Keep whole lines only.
        size_t cut = data.rfind('\n');
        // "ab\ncd" is cut to "ab\n"; without any line break nothing is kept, since half a line
        // could be taken for a different value.
        data.resize(cut == std::string::npos ? 0 : cut + 1);
    }
    Read(data.data(), data.size());
    if (tooLarge)
        status_.insert(status_.begin(), "Skin: the file is larger than " +
                                            std::to_string(MaxFileSize / (1024 * 1024)) +
                                            " MiB; only its first part was read\n");
    return 1;
}

// The fixed order of the three kinds is part of the checksum, which is taken over this text.
std::string IFace::WriteText() const
{
    std::string out;
    AppendBlocks(out, "macro", macros_, GetMacroCount());
    AppendBlocks(out, "menu", menus_, GetMenuCount());
    AppendBlocks(out, "window", windows_, GetWindowCount());
    return out;
}

int IFace::Write(FILE* file) const
{
    if (!file)
        return 0;
    std::string text = WriteText();
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
        return 0;
    // Flushed so that a failure in writing the buffered bytes shows in the result. The file stays
    // open for the caller.
    return std::fflush(file) == 0 ? 1 : 0;
}

// Taken over the rewritten text and not the source, so comments, spacing and values equal to the
// default do not affect it.
uint32_t IFace::ComputeChecksum() const
{
    return Crc32(WriteText());
}

// Writes a small fixed file that includes skin.tqf; the world name appears in its first comment
// line alone.
int IFace::WriteEnvironment(FILE* file, const char* world)
{
    if (!file)
        return 0;
    // A name with control characters (or one that begins with a quote mark)
    // is written in the quoted form, so it stays on its line and reads back.
    IString name((world && *world) ? world : "ORVANE");
    bool plain = name.Get()[0] != '"';
    for (const char* c = name.Get(); *c && plain; ++c)
        plain = static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f;
    // Format returns a malloc'd text, freed below; if it returns null, the name is printed as it
    // stands.
    char* quoted = plain ? nullptr : name.Format();
    int ok = std::fprintf(file, "// TQ environment file for %s: skin.tqe\n\n",
                          quoted ? quoted : name.Get()) >= 0;
    std::free(quoted);
    // After a failed write the && skips the remaining ones and the result is 0.
    ok = ok && std::fputs("// BEGIN_INTERNALS\n/*\nFILE: skin.tqf\nDIR:\nMAP_ICON_TYPE: 0\n"
                          "AUTO_FILE_DIR: ON\n*/\n// END_INTERNALS\n\n", file) >= 0;
    ok = ok && std::fputs("// BEGIN_FILE_DIR\n#define FILE_DIR .\n// END_FILE_DIR\n\n", file) >= 0;
    ok = ok && std::fputs("// BEGIN_INCLUDE\n#include \"skin.tqf\"\n// END_INCLUDE\n\n", file) >= 0;
    return ok && std::fflush(file) == 0 ? 1 : 0;
}
