/*
 * Prints a page's markup pieces through the core's parser and records the callbacks as a flat list
 * of styled items. Collector keeps one current style, which the attribute callbacks change; text,
 * blanks, breaks, rules and fields are then stored with the index of that style in a shared table.
 * BuildPageText walks the pieces in page order, so a field lands between the words around it. The
 * title is read from the printer after the last piece.
 */
#include "page/page_text.h"

namespace browserpage {

namespace {

// Red goes into the low byte, which is the COLORREF order: (255, 128, 0) gives 0x000080FF. Values
// outside 0-255 keep their low eight bits.
uint32_t Rgb(int r, int g, int b) { return (uint32_t)(r & 255) | ((uint32_t)(g & 255) << 8) | ((uint32_t)(b & 255) << 16); }

class Collector : public TQTextPrinter {
public:
    explicit Collector(PageText& out) : m_out(out)
    {
        SetDefaultSize(10);
        SetDefaultColor(0, 0, 0, 255);
        // Entry 0 is the default style. StyleIndex relies on the table never being empty when it
        // calls back().
        m_out.styles.push_back(m_style);
    }

    void Puts(const char* text) override
    {
        if (!text || !*text)
            return;
        Add(TextItem::Word, text);
    }
    void PutUnicode(int) override { Add(TextItem::Word, "?"); }
    void PutSpace(const char* blanks) override
    {
        if (!blanks)
            return;
        // A run with newlines becomes one Break per newline and its other blanks are dropped: two
        // blanks and two newlines give two Breaks and no Space.
        bool any = false;
        for (const char* p = blanks; *p; ++p)
            if (*p == '\n') {
                Add(TextItem::Break, "");
                any = true;
            }
        if (!any) {
            std::string run(blanks);
            for (char& c : run)
                if (c == '\t')
                    c = ' ';
            Add(TextItem::Space, run);
        }
    }
    void PutUrlImage(const char*, int, int, const char* text, VertAlignmentEnum, const char*, int, int) override
    {
        std::string alt = text && *text ? text : "image";
        Add(TextItem::Word, "[" + alt + "]");
    }
    void Beep() override {}
    void HLine() override { Add(TextItem::Rule, ""); }
    void SetBold(unsigned char on) override { m_style.bold = on != 0; }
    void SetItalic(unsigned char on) override { m_style.italic = on != 0; }
    void SetStrike(unsigned char on) override { m_style.strike = on != 0; }
    void SetUnderline(unsigned char on) override { m_style.underline = on != 0; }
    void SetLinkStart(const char* href, const char*, int, int, int, int, int, int, int, int) override
    {
        m_out.links.push_back(href ? href : "");
        // Links are not merged, so two anchors with the same href get different indexes and count
        // as different links.
        m_style.link = (int)m_out.links.size() - 1;
    }
    void SetLinkEnd() override { m_style.link = -1; }
    void SetFont(const char* spec) override { m_style.font = spec ? spec : ""; }
    void ResetFont(const char* spec) override { m_style.font = spec ? spec : ""; }
    void SetColor(int r, int g, int b, int) override { m_style.color = Rgb(r, g, b); }
    void ResetColor(int r, int g, int b, int) override { m_style.color = Rgb(r, g, b); }
    void SetSize(int points) override { m_style.points = points; }
    void ResetSize(int points) override { m_style.points = points; }
    void SetCanvasColor(int r, int g, int b, int) override { m_out.canvas = Rgb(r, g, b); }
    void SetAlignment(AlignmentEnum a) override { m_style.align = (int)a; }
    void SetMargins(int, int left, int, int, int) override { m_style.indent = left; }
    // Pictures are shown by their text only, so any name may pass.
    int ValidateResourceFile(const char* name) override { return name && *name; }

    void AddField(int field)
    {
        TextItem item;
        item.kind = TextItem::FieldPlace;
        item.field = field;
        item.style = StyleIndex();
        m_out.items.push_back(item);
    }

private:
    // Gives the table index of the current style, adding the style when neither the last entry nor
    // the 16 newest match. With 20 entries it searches 4 to 19; an older equal style is simply
    // stored again, which costs space but changes nothing on screen.
    int StyleIndex()
    {
        if (!(m_out.styles.back() == m_style)) {
            // Styles repeat: look back a little before adding one.
            size_t n = m_out.styles.size();
            for (size_t i = n > 16 ? n - 16 : 0; i < n; ++i)
                if (m_out.styles[i] == m_style)
                    return (int)i;
            m_out.styles.push_back(m_style);
        }
        return (int)m_out.styles.size() - 1;
    }

    void Add(TextItem::Kind kind, const std::string& text)
    {
        TextItem item;
        item.kind = kind;
        item.text = text;
        item.style = StyleIndex();
        m_out.items.push_back(item);
    }

    PageText& m_out;
    TextStyle m_style;
};

} // namespace

// Fields leave no trace here, neither as a blank nor by their value. A rule counts as a line end.
std::string PageText::PlainText() const
{
    std::string r;
    for (const TextItem& i : items) {
        if (i.kind == TextItem::Word || i.kind == TextItem::Space)
            r += i.text;
        else if (i.kind == TextItem::Break || i.kind == TextItem::Rule)
            r += "\r\n";
    }
    return r;
}

PageText BuildPageText(const Page& page)
{
    PageText out;
    // One Collector serves all pieces, so style and link indexes stay valid across the whole item
    // list.
    Collector c(out);
    for (const Piece& p : page.pieces) {
        if (p.kind == Piece::Markup)
            c.PrintText(p.markup.c_str());
        else
            c.AddField(p.field);
    }
    out.title = c.GetTitle();
    return out;
}

} // namespace browserpage
