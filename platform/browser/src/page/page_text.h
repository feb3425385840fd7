#pragma once
// A page as styled items: the markup of a parsed page (html_page.h) printed
// through the core's markup parser into words, blanks, line breaks, rules
// and field places, each with its style and link. The window lays these out.
//
// Portable: no platform headers.
#include <cstdint>
#include <string>
#include <vector>

#include "mirelith/textprinter.h"
#include "page/html_page.h"

namespace browserpage {

struct TextStyle {
    bool bold = false, italic = false, underline = false, strike = false;
    int points = 10;
    uint32_t color = 0;     // 0x00BBGGRR
    std::string font;       // family list, "" the page's face
    int link = -1;          // index into PageText::links
    int indent = 0;         // left margin in points
    int align = 0;          // AlignmentEnum
    bool operator==(const TextStyle& o) const
    {
        return bold == o.bold && italic == o.italic && underline == o.underline && strike == o.strike &&
               points == o.points && color == o.color && font == o.font && link == o.link && indent == o.indent &&
               align == o.align;
    }
};

struct TextItem {
    enum Kind { Word, Space, Break, Rule, FieldPlace };
    Kind kind = Word;
    std::string text;
    int style = 0;  // index into PageText::styles
    int field = -1;
};

struct PageText {
    std::vector<TextItem> items;
    std::vector<TextStyle> styles;
    std::vector<std::string> links;  // hrefs as written
    std::string title;
    uint32_t canvas = 0xFFFFFF;
    // The page's text as plain characters (words, blanks, line breaks).
    std::string PlainText() const;
};

// Prints page through the core's parser. Bounded by the page's size.
PageText BuildPageText(const Page& page);

} // namespace browserpage
