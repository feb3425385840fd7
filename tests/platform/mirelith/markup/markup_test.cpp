// The markup parser as a printer sees it: every call TQTextPrinter makes, in order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mirelith/textprinter.h"

namespace {

// Gives a C string in the quoted form the expected texts use. Null becomes the bare word null,
// which keeps ResetFont(null) apart from an empty string in quotes. Line feeds and tabs are
// written as escapes; all other bytes pass unchanged, embedded quotes included, so an expected
// text may hold something like Puts("color="red>xy").
std::string Quote(const char* s) {
    if (!s) return "null";
    std::string out = "\"";
    for (const char* c = s; *c; ++c) {
        if (*c == '\n') out += "\\n";
        else if (*c == '\t') out += "\\t";
        else out += *c;
    }
    return out + "\"";
}

// Joins the numbers with commas and no blanks: {255, 0, 0, 255} gives 255,0,0,255. Flags of type
// unsigned char and the alignment enums widen to int on the way in, so a flag prints as 1 and not
// as a control character.
std::string Ints(std::initializer_list<int> v) {
    std::string out;
    for (int i : v) out += (out.empty() ? "" : ",") + std::to_string(i);
    return out;
}

// Records every operation as text, e.g. SetColor(255,0,0,255) or Puts("word").
class RecordingPrinter : public TQTextPrinter {
public:
    // One entry for each operation, in the order the parser made them. Tests clear it between
    // steps to look at the later calls alone.
    std::vector<std::string> calls;
    // Kept apart from calls, so setting a sheet leaves no entry in the sequence that Joined gives.
    std::string sheetSeen;

    // Puts " | " between entries and none at the ends. No calls at all give an empty string. Every
    // expected text in the tables has this form, so a change to the separator would have to be
    // made in all of them.
    std::string Joined() const {
        std::string out;
        for (const std::string& c : calls) out += (out.empty() ? "" : " | ") + c;
        return out;
    }
    void Add(const std::string& s) { calls.push_back(s); }

    // Copies the text, because the pointer belongs to the caller. The assignment needs a real
    // string: if this is reached after SetDefaultStyleSheet(nullptr), the argument must be an
    // empty sheet and not null.
    void DefaultStyleSheetChanged(char* sheet) override { sheetSeen = sheet; }
    // Most overrides here record and do not call the base. The base bodies of PutSpace, PutUnicode
    // and HLine end in Puts, as CoreBodiesReachPuts shows, so forwarding them would record the
    // same output twice.
    void Puts(const char* t) override { Add("Puts(" + Quote(t) + ")"); }
    void PutUnicode(int c) override { Add("PutUnicode(" + std::to_string(c) + ")"); }
    void PutSpace(const char* t) override { Add("PutSpace(" + Quote(t) + ")"); }
    // Height is recorded before width, while the last two numbers come as width, then height. With
    // width=32 and height=24px the entry holds 24,32 and ends in 32,24. The reader argument is the
    // last part of the path without its query: pics/cat.png?x=1 gives cat.png. In the tables the
    // placement is 0 for top, 1 for middle and 3 when the tag names none.
    void PutUrlImage(const char* url, int h, int w, const char* text, VertAlignmentEnum va, const char* reader,
                     int p1, int p2) override {
        Add("PutUrlImage(" + Quote(url) + "," + Ints({h, w}) + "," + Quote(text) + "," + Ints({va}) + "," +
            Quote(reader) + "," + Ints({p1, p2}) + ")");
    }
    void Beep() override { Add("Beep()"); }
    void HLine() override { Add("HLine()"); }
    void SetBold(unsigned char on) override { Add("SetBold(" + Ints({on}) + ")"); }
    void SetItalic(unsigned char on) override { Add("SetItalic(" + Ints({on}) + ")"); }
    void SetStrike(unsigned char on) override { Add("SetStrike(" + Ints({on}) + ")"); }
    void SetUnderline(unsigned char on) override { Add("SetUnderline(" + Ints({on}) + ")"); }
    void SetBlink(unsigned char on) override { Add("SetBlink(" + Ints({on}) + ")"); }
    // The first four numbers are the visited colour and the last four the unvisited one. A sheet
    // with a:link red and a:visited #00ff00 therefore records 0,255,0,255,255,0,0,255. A link
    // without a title gives an empty string, not null.
    void SetLinkStart(const char* href, const char* title, int r, int g, int b, int a, int lr, int lg, int lb,
                      int la) override {
        Add("SetLinkStart(" + Quote(href) + "," + Quote(title) + "," + Ints({r, g, b, a, lr, lg, lb, la}) + ")");
    }
    void SetLinkEnd() override { Add("SetLinkEnd()"); }
    void SetFont(const char* s) override { Add("SetFont(" + Quote(s) + ")"); }
    // The argument is the font that applies again once an element closes: the enclosing element's,
    // else the default. With no default font set it is null, which is why so many expected texts
    // end in ResetFont(null).
    void ResetFont(const char* s) override { Add("ResetFont(" + Quote(s) + ")"); }
    void SetColor(int r, int g, int b, int a) override { Add("SetColor(" + Ints({r, g, b, a}) + ")"); }
    // Carries the colour to go back to, not the one being left. Closing a blue font inside a red
    // one records ResetColor(255,0,0,255); closing the red one then records ResetColor(0,0,0,255).
    void ResetColor(int r, int g, int b, int a) override { Add("ResetColor(" + Ints({r, g, b, a}) + ")"); }
    void SetBgColor(int r, int g, int b, int a) override { Add("SetBgColor(" + Ints({r, g, b, a}) + ")"); }
    void ResetBgColor(int r, int g, int b, int a) override { Add("ResetBgColor(" + Ints({r, g, b, a}) + ")"); }
    // Sizes are in points. Pixels are converted at 72 to 96, so a 12px font arrives as 12 * 72 /
    // 96 = 9.
    void SetSize(int p) override { Add("SetSize(" + Ints({p}) + ")"); }
    void ResetSize(int p) override { Add("ResetSize(" + Ints({p}) + ")"); }
    void SetCanvasColor(int r, int g, int b, int a) override { Add("SetCanvasColor(" + Ints({r, g, b, a}) + ")"); }
    // Recorded as a number: the tables show 0 for the normal state, 1 for centred and 2 for right.
    // SetVertAlignment uses the same enum, with 2 for bottom.
    void SetAlignment(AlignmentEnum a) override { Add("SetAlignment(" + Ints({a}) + ")"); }
    // Records the call and then forwards it, since the base body keeps the value that
    // GetVertAlignment reports.
    void SetVertAlignment(AlignmentEnum a) override {
        Add("SetVertAlignment(" + Ints({a}) + ")");
        TQTextPrinter::SetVertAlignment(a);
    }
    // The order is first-line indent, left, right and then the two vertical margins. A left margin
    // of 20pt with an indent of -10pt and a right margin of 5px gives -10,20,4,0,0, as 5 * 72 / 96
    // = 3.75 is rounded. The values are totals over the open blocks: 2pt inside a block with 10pt
    // gives a left margin of 12.
    void SetMargins(int a, int b, int c, int d, int e) override { Add("SetMargins(" + Ints({a, b, c, d, e}) + ")"); }
    // Forwarding matters here: the base body makes the parser collect the title for GetTitle.
    // Without it the text would be printed through Puts and PutSpace, which
    // APrinterThatOverridesTheTitleGetsItsText relies on.
    void SetTitleStart() override {
        Add("SetTitleStart()");
        TQTextPrinter::SetTitleStart();
    }
    // Closes the collection that the forwarded SetTitleStart began, so text after the title is
    // printed again.
    void SetTitleEnd() override {
        Add("SetTitleEnd()");
        TQTextPrinter::SetTitleEnd();
    }
};

// One row of the table: a text printed once by a fresh printer and the exact calls it must give.
// The members are filled by position, so their order must match the rows.
struct Case {
    const char* name;
    const char* sheet;   // default style sheet, or null
    const char* markup;
    // The sequence in the form Joined gives. It is compared whole, so an extra, missing or
    // reordered call fails the row.
    const char* expected;
};

// Link colours of the built-in rules: blue, visited purple, underlined.
#define LINK_ON "SetUnderline(1) | SetColor(0,0,255,255)"
// Usable only where the link stands in default black text, since the closing colour is written out
// as 0,0,0,255. SetLinkEnd comes first because the link ends before its underline and colour are
// taken back. Both names must stay macros: the rows join them to neighbouring string literals at
// compile time.
#define LINK_OFF "SetLinkEnd() | SetUnderline(0) | ResetColor(0,0,0,255)"

// Each row starts from a printer with size 10, black text and no font, so a style equal to those
// gives no call. Calls come only when a change is needed, which is why "wo<span>rd</span>" stays
// one word. Literals such as "b\x01" "c" are split on purpose: a hex escape takes every hex digit
// after it, so without the break the c would become part of the number.
const Case kCases[] = {
    // Text: words through Puts, blanks through PutSpace, line feeds starting a run.
    {"words", nullptr, "Hello world", "Puts(\"Hello\") | PutSpace(\" \") | Puts(\"world\")"},
    {"line feeds start a blank run", nullptr, "a  \n\n b",
     "Puts(\"a\") | PutSpace(\"  \") | PutSpace(\"\\n\\n \") | Puts(\"b\")"},
    {"carriage returns and control bytes dropped", nullptr, "a\r\nb\x01" "c\x7f",
     "Puts(\"a\") | PutSpace(\"\\n\") | Puts(\"bc\")"},
    {"br", nullptr, "a<br>b<BR/>c", "Puts(\"a\") | PutSpace(\"\\n\") | Puts(\"b\") | PutSpace(\"\\n\") | Puts(\"c\")"},
    {"br joins the following line feed", nullptr, "a<br>\nb", "Puts(\"a\") | PutSpace(\"\\n\\n\") | Puts(\"b\")"},
    {"hr and beep", nullptr, "a<hr>b<beep>", "Puts(\"a\") | HLine() | Puts(\"b\") | Beep()"},

    // Nesting and resets.
    {"bold", nullptr, "<b>x</b>y", "SetBold(1) | Puts(\"x\") | SetBold(0) | Puts(\"y\")"},
    {"tags ignore case", nullptr, "<B>x</b>", "SetBold(1) | Puts(\"x\") | SetBold(0)"},
    {"a word split by a tag", nullptr, "bo<b>ld</b>", "Puts(\"bo\") | SetBold(1) | Puts(\"ld\") | SetBold(0)"},
    {"a tag that changes nothing keeps the word whole", nullptr, "wo<span>rd</span>", "Puts(\"word\")"},
    {"closing an outer element closes the inner one", nullptr, "<b>a<i>b</b>c</i>",
     "SetBold(1) | Puts(\"a\") | SetItalic(1) | Puts(\"b\") | SetBold(0) | SetItalic(0) | Puts(\"c\")"},
    {"nested colours reset to the outer one", nullptr, "<font color=red>r<font color=#00f>b</font>r</font>",
     "SetColor(255,0,0,255) | Puts(\"r\") | SetColor(0,0,255,255) | Puts(\"b\") | ResetColor(255,0,0,255) | "
     "Puts(\"r\") | ResetColor(0,0,0,255)"},
    {"font face and size", nullptr, "<font face=\"'Courier New', monospace\" size=5>x</font>",
     "SetFont(\"Courier New,monospace\") | SetSize(15) | Puts(\"x\") | ResetFont(null) | ResetSize(10)"},
    {"relative font size", nullptr, "<font size=+1>x</font><font size=-9>y</font>",
     "SetSize(12) | Puts(\"x\") | ResetSize(10) | SetSize(8) | Puts(\"y\") | ResetSize(10)"},
    {"big and small", nullptr, "<big>a<small>b</small></big>",
     "SetSize(12) | Puts(\"a\") | SetSize(10) | Puts(\"b\") | ResetSize(12) | ResetSize(10)"},
    {"decorations", nullptr, "<u>a</u><s>b</s><blink>c</blink><strike>d</strike>",
     "SetUnderline(1) | Puts(\"a\") | SetUnderline(0) | SetStrike(1) | Puts(\"b\") | SetStrike(0) | "
     "SetBlink(1) | Puts(\"c\") | SetBlink(0) | SetStrike(1) | Puts(\"d\") | SetStrike(0)"},
    {"strong and em", nullptr, "<strong><em>x</em></strong>",
     "SetBold(1) | SetItalic(1) | Puts(\"x\") | SetItalic(0) | SetBold(0)"},
    {"teletype", nullptr, "<tt>x</tt>", "SetFont(\"monospace\") | Puts(\"x\") | ResetFont(null)"},
    {"colour forms", nullptr,
     "<font color=\"#abc\">a</font><font color=00ff00>b</font><font color=rgb(10,20,30)>c</font>"
     "<font color=Navy>d</font><font color=bogus>e</font>",
     "SetColor(170,187,204,255) | Puts(\"a\") | ResetColor(0,0,0,255) | SetColor(0,255,0,255) | Puts(\"b\") | "
     "ResetColor(0,0,0,255) | SetColor(10,20,30,255) | Puts(\"c\") | ResetColor(0,0,0,255) | "
     "SetColor(0,0,128,255) | Puts(\"d\") | ResetColor(0,0,0,255) | Puts(\"e\")"},

    // References.
    {"named and numeric references", nullptr, "&lt;b&gt; &amp; &quot;&apos;&eacute;&#65;&#x42;&nbsp;",
     "Puts(\"<b>\") | PutSpace(\" \") | Puts(\"&\") | PutSpace(\" \") | Puts(\"\"'\xe9" "AB\xa0\")"},
    {"characters outside the code page", nullptr, "a&#x263A;b&euro;&mdash;",
     "Puts(\"a\") | PutUnicode(9786) | Puts(\"b\x80\x97\")"},
    {"references that are none print as written", nullptr, "&bogus; &amp &#; &#xZZ; &#99999999; &#0;",
     "Puts(\"&bogus;\") | PutSpace(\" \") | Puts(\"&amp\") | PutSpace(\" \") | Puts(\"&#;\") | PutSpace(\" \") | "
     "Puts(\"&#xZZ;\") | PutSpace(\" \") | Puts(\"&#99999999;\") | PutSpace(\" \") | Puts(\"&#0;\")"},
    {"unassigned controls by reference vanish", nullptr, "a&#129;&#x9D;b&#150;", "Puts(\"ab\x96\")"},
    {"a line feed by reference", nullptr, "a&#10;b", "Puts(\"a\") | PutSpace(\"\\n\") | Puts(\"b\")"},

    // Links with titles.
    {"link with a title", nullptr,
     "<a href=\"orvane://?src=1&amp;x=2\" title=\"Go &quot;there&quot;\">go</a>!",
     LINK_ON " | SetLinkStart(\"orvane://?src=1&x=2\",\"Go \"there\"\",128,0,128,255,0,0,255,255) | "
     "Puts(\"go\") | " LINK_OFF " | Puts(\"!\")"},
    {"link colours from the sheet", "a:link {text-decoration: none; color: red} a:visited {color: #00ff00}",
     "<a href=a>x</a>",
     "SetColor(255,0,0,255) | SetLinkStart(\"a\",\"\",0,255,0,255,255,0,0,255) | Puts(\"x\") | SetLinkEnd() | "
     "ResetColor(0,0,0,255)"},
    {"a second link ends the first", "a:link {text-decoration: none; color: red}", "<a href=a>x<a href=b>y</a>",
     "SetColor(255,0,0,255) | SetLinkStart(\"a\",\"\",128,0,128,255,255,0,0,255) | Puts(\"x\") | SetLinkEnd() | "
     "ResetColor(0,0,0,255) | SetColor(255,0,0,255) | SetLinkStart(\"b\",\"\",128,0,128,255,255,0,0,255) | "
     "Puts(\"y\") | SetLinkEnd() | ResetColor(0,0,0,255)"},
    {"a link closed by its parent", nullptr, "<b><a href=x>l</b>m",
     "SetBold(1) | " LINK_ON " | SetLinkStart(\"x\",\"\",128,0,128,255,0,0,255,255) | Puts(\"l\") | "
     "SetLinkEnd() | SetBold(0) | SetUnderline(0) | ResetColor(0,0,0,255) | Puts(\"m\")"},
    {"an anchor without href is no link", nullptr, "<a name=top>t</a><a href=\" \">u</a>", "Puts(\"tu\")"},
    {"line breaks in attributes become blanks", "a:link {text-decoration: none}",
     "<a href=\"x\ny\" title=\"one&#10;two\x01&#129;\">l</a>",
     "SetColor(0,0,255,255) | SetLinkStart(\"x y\",\"one two\",128,0,128,255,0,0,255,255) | Puts(\"l\") | "
     "SetLinkEnd() | ResetColor(0,0,0,255)"},
    {"link classes by descendant", ".error a:link {color:#ff0000} a:link {color:blue} a:visited {color:#ff00ff}",
     "<span class=error><a href=x>l</a></span>",
     "SetUnderline(1) | SetColor(255,0,0,255) | SetLinkStart(\"x\",\"\",255,0,255,255,255,0,0,255) | Puts(\"l\") | "
     "SetLinkEnd() | SetUnderline(0) | ResetColor(0,0,0,255)"},

    // Pictures.
    {"picture with size and placement", nullptr,
     "<img src=\"pics/cat.png?x=1\" width=32 height=\"24px\" align=middle alt=\"a cat\">",
     "PutUrlImage(\"pics/cat.png?x=1\",24,32,\"a cat\",1,\"cat.png\",32,24)"},
    {"picture sized by a class rule over its attribute", "img.icon {width: 16px; height: 16px}",
     "<img src=[0x2000001] class=icon width=32>",
     "PutUrlImage(\"[0x2000001]\",16,16,\"\",3,\"[0x2000001]\",16,16)"},
    {"picture sized inline", nullptr, "<img src=a.png style=\"width:10px\" align=top>",
     "PutUrlImage(\"a.png\",0,10,\"\",0,\"a.png\",10,0)"},
    {"refused pictures show their alternative text", nullptr,
     "<img src=\"../secret.png\" alt=\"no\"><img src=\"C:\\x.png\"><img src=\"file:///c:/x\"><img alt=none>",
     "Puts(\"nonone\")"},
    {"picture in a link", nullptr, "<a href=h><img src=i.gif></a>",
     LINK_ON " | SetLinkStart(\"h\",\"\",128,0,128,255,0,0,255,255) | PutUrlImage(\"i.gif\",0,0,\"\",3,\"i.gif\",0,0) | "
     LINK_OFF},

    // Style-sheet classes.
    {"classes", ".error {color:#ff0000} .special {font-weight:bold}", "<span class=\"error special\">x</span>",
     "SetBold(1) | SetColor(255,0,0,255) | Puts(\"x\") | SetBold(0) | ResetColor(0,0,0,255)"},
    {"element selector", "b {color: green}", "<b>x</b>",
     "SetBold(1) | SetColor(0,128,0,255) | Puts(\"x\") | SetBold(0) | ResetColor(0,0,0,255)"},
    {"class names ignore case", ".Note {font-style: italic}", "<span class=NOTE>x</span>",
     "SetItalic(1) | Puts(\"x\") | SetItalic(0)"},
    {"id selector beats class", "#a {color: blue} .c {color: red}", "<span id=a class=c>x</span>",
     "SetColor(0,0,255,255) | Puts(\"x\") | ResetColor(0,0,0,255)"},
    {"the body rule sets the base and the canvas",
     "body {font:8pt Tahoma,Arial,sans-serif; color:black; background:white}", "x",
     "SetCanvasColor(255,255,255,255) | SetFont(\"Tahoma,Arial,sans-serif\") | SetSize(8) | Puts(\"x\")"},
    {"elements restore the body's style", "body {color: #ffffff; font-size: 12pt}", "<font color=red size=1>x</font>",
     "SetSize(12) | SetColor(255,255,255,255) | SetSize(9) | SetColor(255,0,0,255) | Puts(\"x\") | "
     "ResetSize(12) | ResetColor(255,255,255,255)"},
    {"a style block of the world applies over the default sheet", ".x {color:red}",
     "<style>.x {color: blue}</style><span class=x>b</span>",
     "SetColor(0,0,255,255) | Puts(\"b\") | ResetColor(0,0,0,255)"},
    {"default rules the world's block does not name stay", ".x {color:red; font-weight: bold}",
     "<style>.x {color: blue}</style><span class=x>b</span>",
     "SetBold(1) | SetColor(0,0,255,255) | Puts(\"b\") | SetBold(0) | ResetColor(0,0,0,255)"},
    {"a more specific default rule still wins", "span.x {color:red}", "<style>.x {color: blue}</style><span class=x>b</span>",
     "SetColor(255,0,0,255) | Puts(\"b\") | ResetColor(0,0,0,255)"},
    {"a world body rule applies at once", nullptr, "<style>body{color:#00ff00}</style>t",
     "SetColor(0,255,0,255) | Puts(\"t\")"},
    {"inline style wins", ".x{color:red}", "<span class=x style=\"color:#010203\">t</span>",
     "SetColor(1,2,3,255) | Puts(\"t\") | ResetColor(0,0,0,255)"},
    {"a system message", ".system {color:#008000}", "<pre class=\"system status\">lost\n</pre>",
     "SetFont(\"monospace\") | SetColor(0,128,0,255) | Puts(\"lost\") | PutSpace(\"\\n\") | ResetFont(null) | "
     "ResetColor(0,0,0,255)"},
    {"span background", nullptr, "<span style=\"background: #102030 url(x.png)\">x</span>",
     "SetBgColor(16,32,48,255) | Puts(\"x\") | ResetBgColor(255,255,255,255)"},
    {"font shorthand", nullptr, "<span style=\"font: italic bold 12px/14px Georgia, serif\">x</span>",
     "SetFont(\"Georgia,serif\") | SetSize(9) | SetBold(1) | SetItalic(1) | Puts(\"x\") | ResetFont(null) | "
     "ResetSize(10) | SetBold(0) | SetItalic(0)"},
    {"text-decoration none clears decorations", nullptr, "<u><s><span style=\"text-decoration:none\">x</span></s></u>",
     "SetUnderline(1) | SetStrike(1) | SetUnderline(0) | SetStrike(0) | Puts(\"x\") | SetUnderline(1) | "
     "SetStrike(1) | SetStrike(0) | SetUnderline(0)"},

    // Alignment and margins.
    {"center starts and ends a line", nullptr, "a<center>b</center>c",
     "Puts(\"a\") | PutSpace(\"\\n\") | SetAlignment(1) | Puts(\"b\") | PutSpace(\"\\n\") | SetAlignment(0) | "
     "Puts(\"c\")"},
    {"block alignment by attribute and by style", nullptr,
     "<div align=right>r</div><p style=\"text-align:center\">c</p>",
     "SetAlignment(2) | Puts(\"r\") | PutSpace(\"\\n\") | SetAlignment(0) | SetAlignment(1) | Puts(\"c\") | "
     "PutSpace(\"\\n\") | SetAlignment(0)"},
    {"alignment of inline elements is ignored", nullptr, "<span style=\"text-align:right\" align=right>x</span>",
     "Puts(\"x\")"},
    {"margins", nullptr, "<div style=\"margin-left: 20pt; text-indent: -10pt; margin-right: 5px\">m</div>",
     "SetMargins(-10,20,4,0,0) | Puts(\"m\") | PutSpace(\"\\n\") | SetMargins(0,0,0,0,0)"},
    {"nested margins add up", nullptr, "<div style=\"margin-left:10pt\"><div style=\"margin:2pt\">x</div></div>",
     "SetMargins(0,10,0,0,0) | SetMargins(0,12,2,2,2) | Puts(\"x\") | PutSpace(\"\\n\") | "
     "SetMargins(0,10,0,0,0) | SetMargins(0,0,0,0,0)"},
    {"margins in em follow the font size", nullptr, "<div style=\"font-size: 20pt; margin-left: 1.5em\">x</div>",
     "SetMargins(0,30,0,0,0) | SetSize(20) | Puts(\"x\") | PutSpace(\"\\n\") | SetMargins(0,0,0,0,0) | "
     "ResetSize(10)"},
    {"vertical alignment of a block", nullptr, "<div style=\"vertical-align: bottom\">x</div>",
     "SetVertAlignment(2) | Puts(\"x\") | PutSpace(\"\\n\") | SetVertAlignment(0)"},
    {"title", nullptr, "<title>My &amp; <b>World</b></title>x", "SetTitleStart() | SetTitleEnd() | Puts(\"x\")"},

    // Broken input.
    {"unknown tags print as written", nullptr, "I <3 you <grin> ok",
     "Puts(\"I\") | PutSpace(\" \") | Puts(\"<3\") | PutSpace(\" \") | Puts(\"you\") | PutSpace(\" \") | "
     "Puts(\"<grin>\") | PutSpace(\" \") | Puts(\"ok\")"},
    {"closing tags with nothing open are dropped", nullptr, "</b>x</font></div>", "Puts(\"x\")"},
    {"a truncated tag prints as text", nullptr, "a <b", "Puts(\"a\") | PutSpace(\" \") | Puts(\"<b\")"},
    {"an unterminated quote makes the tag text", nullptr, "<font color=\"red>x</font>y",
     "Puts(\"<font\") | PutSpace(\" \") | Puts(\"color=\"red>xy\")"},
    {"a tag holding '<' is text", nullptr, "<b title=<i>>x</i>",
     "Puts(\"<b\") | PutSpace(\" \") | Puts(\"title=\") | SetItalic(1) | Puts(\">x\") | SetItalic(0)"},
    {"comments vanish", nullptr, "a<!-- <b> -->b<!DOCTYPE html>c", "Puts(\"abc\")"},
    {"an unterminated comment is text", nullptr, "a<!-- b", "Puts(\"a<!--\") | PutSpace(\" \") | Puts(\"b\")"},
    {"an unterminated style block hides the rest", nullptr, "x<style>.a{color:red}", "Puts(\"x\")"},
    {"a lone ampersand", nullptr, "a & b", "Puts(\"a\") | PutSpace(\" \") | Puts(\"&\") | PutSpace(\" \") | Puts(\"b\")"},
    {"self-closed elements open nothing", nullptr, "<b/>x<font color=red />y", "Puts(\"xy\")"},
    {"document structure is ignored", nullptr, "<html><head></head><body>x</body></html>", "Puts(\"x\")"},
    {"a broken sheet keeps its sound rules",
     "body { color: red; ; font-size: ; } .x { color: notacolour; background } garbage { .y {color:#0f0} }",
     "<span class=y>t</span><span class=x>u</span>", "SetColor(255,0,0,255) | Puts(\"tu\")"},
    {"at-rules, comments and !important", "@media screen { .x {color:red} } /* .x{color:blue} */ @import url(a.css);"
     ".x {font-weight: bold !important}",
     "<span class=x>t</span>", "SetBold(1) | Puts(\"t\") | SetBold(0)"},
    {"unsupported selectors are dropped alone", "div > .x {color:red}, .x {font-style:italic} a:hover {color:blue}",
     "<span class=x>t</span>", "SetItalic(1) | Puts(\"t\") | SetItalic(0)"},
    {"an unterminated sheet comment", ".x {font-style: italic} /* .y {color: red}", "<span class=x>t</span>",
     "SetItalic(1) | Puts(\"t\") | SetItalic(0)"},
    {"hostile numbers are clamped", nullptr,
     "<span style=\"font-size: 99999999999pt\">a</span><div style=\"margin-left: -50pt; text-indent: 1e9pt\">b</div>"
     "<img src=x.png width=100000 height=-5>",
     "SetSize(72) | Puts(\"a\") | ResetSize(10) | PutSpace(\"\\n\") | Puts(\"b\") | PutSpace(\"\\n\") | "
     "PutUrlImage(\"x.png\",0,4096,\"\",3,\"x.png\",4096,0)"},
};

// Holds no shared state; it exists to bind the row type to the test below.
class MarkupCases : public ::testing::TestWithParam<Case> {};

// Runs one row. The printer is local, so open elements, sheets and recorded calls cannot leak from
// one row into the next, and rows may be added or moved freely.
TEST_P(MarkupCases, CallSequence) {
    const Case& c = GetParam();
    RecordingPrinter p;
    // A null sheet means the call is not made at all, so the row sees the built-in rules alone.
    if (c.sheet) p.SetDefaultStyleSheet(c.sheet);
    p.PrintText(c.markup);
    // The row's name and markup go into the message, because the test itself is numbered by its
    // place in the table.
    EXPECT_EQ(p.Joined(), c.expected) << c.name << "\nmarkup: " << c.markup;
}

// Makes one test for each row. The rows are copied, which is harmless because they hold pointers
// to string literals that live as long as the program.
INSTANTIATE_TEST_SUITE_P(Table, MarkupCases, ::testing::ValuesIn(kCases));

// ---- lines that stress the parser's buffers and look-ups ----

// Prints again from inside its operations, so the parser's kept buffers and
// records must survive a nested print.
class EchoPrinter : public RecordingPrinter {
public:
    // Records the word first, so "@echo" stands before the calls of the nested print. The match is
    // on a whole word and therefore needs word splitting. The nested text never contains "@echo",
    // so this goes one level deep. Its reference and long font name make the parser use its text
    // and attribute storage again while the outer print is still running.
    void Puts(const char* t) override {
        RecordingPrinter::Puts(t);
        if (std::strcmp(t, "@echo") == 0) PrintText("<i>e&amp;e</i> <font face=\"Another Long Face Name\">f</font>");
    }
    // The outer address and title are copied into the record before the nested print starts. That
    // print opens no link, so it cannot come back here. Its bold L must appear after SetLinkStart
    // and before the link's own text, and the outer link must still close with its own style.
    void SetLinkStart(const char* href, const char* title, int r, int g, int b, int a, int lr, int lg, int lb,
                      int la) override {
        RecordingPrinter::SetLinkStart(href, title, r, g, b, a, lr, lg, lb, la);
        PrintText("<b class=\"a-rather-long-class-name\">L</b>");
    }
    // The parser asks about a picture's name before drawing it, so the nested "v" and underlined
    // "w" are recorded ahead of PutUrlImage. The name is used again after the nested print: it
    // must still read echo.png there, as must the address and alternative text that the parser
    // passes on afterwards.
    int ValidateResourceFile(const char* name) override {
        if (std::strcmp(name, "echo.png") == 0) PrintText("v<u>w</u>");
        return RecordingPrinter::ValidateResourceFile(name);
    }
};

// A row like Case, with the printer's mode and kind added and with several texts allowed in one
// row. It too is filled by position.
struct KeptCase {
    const char* name;
    const char* sheet;    // default style sheet, or null
    // Passed to SetSplitWords. When false, blanks and line feeds stay inside the Puts runs and no
    // PutSpace appears.
    bool split;           // words apart (the default) or whole runs
    // True only makes sense with markup that triggers EchoPrinter: the word @echo, a link or the
    // picture echo.png.
    bool echo;            // an EchoPrinter
    // All the texts go to the same printer, so elements left open and world sheets in one text
    // still apply in the next.
    const char* markup;   // texts printed one after another, separated by '\x1e'
    const char* expected;
};

// What these lines give was recorded from the parser before its buffers and
// look-ups were reworked; any difference is a change of behaviour.
const KeptCase kKeptCases[] = {
    {"world lines", ".emote { color: #606060; font-style: italic }", true, false,
     "<font color=#808080>[01:02]</font> <b>Traveller3</b> says, \"<i>Hello</i> there, this is line 62.\"\n"
     "\x1e<span class=\"emote\">The guard 7 looks at you <u>suspiciously</u>.</span>\n"
     "\x1eYou see <a href=\"?src=item12;act=look\">a rusty key</a> and "
     "<a href=\"?src=item12;act=take\" title=\"Take it\">take it</a>.\n"
     "\x1e<font face=\"Courier New,monospace\" size=2>HP 3/100 MP 3/50</font> <font color=red><s>poisoned</s></font>\n"
     "\x1e<p align=center><big>~ Room 4 ~</big></p>\n",
     "SetColor(128,128,128,255) | Puts(\"[01:02]\") | ResetColor(0,0,0,255) | PutSpace(\" \") | SetBold(1) | "
     "Puts(\"Traveller3\") | SetBold(0) | PutSpace(\" \") | Puts(\"says,\") | PutSpace(\" \") | "
     "Puts(\"\"\") | SetItalic(1) | Puts(\"Hello\") | SetItalic(0) | PutSpace(\" \") | Puts(\"there,\") | "
     "PutSpace(\" \") | Puts(\"this\") | PutSpace(\" \") | Puts(\"is\") | PutSpace(\" \") | Puts(\"line\") | "
     "PutSpace(\" \") | Puts(\"62.\"\") | PutSpace(\"\\n\") | SetItalic(1) | SetColor(96,96,96,255) | "
     "Puts(\"The\") | PutSpace(\" \") | Puts(\"guard\") | PutSpace(\" \") | Puts(\"7\") | PutSpace(\" \") | "
     "Puts(\"looks\") | PutSpace(\" \") | Puts(\"at\") | PutSpace(\" \") | Puts(\"you\") | PutSpace(\" \") | "
     "SetUnderline(1) | Puts(\"suspiciously\") | SetUnderline(0) | Puts(\".\") | SetItalic(0) | "
     "ResetColor(0,0,0,255) | PutSpace(\"\\n\") | Puts(\"You\") | PutSpace(\" \") | Puts(\"see\") | "
     "PutSpace(\" \") | SetUnderline(1) | SetColor(0,0,255,255) | "
     "SetLinkStart(\"?src=item12;act=look\",\"\",128,0,128,255,0,0,255,255) | Puts(\"a\") | "
     "PutSpace(\" \") | Puts(\"rusty\") | PutSpace(\" \") | Puts(\"key\") | SetLinkEnd() | SetUnderline(0) | "
     "ResetColor(0,0,0,255) | PutSpace(\" \") | Puts(\"and\") | PutSpace(\" \") | SetUnderline(1) | "
     "SetColor(0,0,255,255) | SetLinkStart(\"?src=item12;act=take\",\"Take it\",128,0,128,255,0,0,255,255) | "
     "Puts(\"take\") | PutSpace(\" \") | Puts(\"it\") | SetLinkEnd() | SetUnderline(0) | "
     "ResetColor(0,0,0,255) | Puts(\".\") | PutSpace(\"\\n\") | SetFont(\"Courier New,monospace\") | "
     "SetSize(9) | Puts(\"HP\") | PutSpace(\" \") | Puts(\"3/100\") | PutSpace(\" \") | Puts(\"MP\") | "
     "PutSpace(\" \") | Puts(\"3/50\") | ResetFont(null) | ResetSize(10) | PutSpace(\" \") | "
     "SetColor(255,0,0,255) | SetStrike(1) | Puts(\"poisoned\") | SetStrike(0) | ResetColor(0,0,0,255) | "
     "PutSpace(\"\\n\") | SetAlignment(1) | SetSize(12) | Puts(\"~\") | PutSpace(\" \") | Puts(\"Room\") | "
     "PutSpace(\" \") | Puts(\"4\") | PutSpace(\" \") | Puts(\"~\") | ResetSize(10) | PutSpace(\"\\n\") | "
     "SetAlignment(0) | PutSpace(\"\\n\")"},
    {"deep nesting closed from outside", nullptr, true, false,
     "<b><i><u><s><font color=red><font size=5><span><big>x</big></span></font></font></s></u></i></b>y"
     "<b><i>a</b>b</i>c",
     "SetBold(1) | SetItalic(1) | SetUnderline(1) | SetStrike(1) | SetColor(255,0,0,255) | SetSize(15) | "
     "SetSize(18) | Puts(\"x\") | ResetSize(15) | ResetSize(10) | ResetColor(0,0,0,255) | SetStrike(0) | "
     "SetUnderline(0) | SetItalic(0) | SetBold(0) | Puts(\"y\") | SetBold(1) | SetItalic(1) | Puts(\"a\") | "
     "SetBold(0) | SetItalic(0) | Puts(\"bc\")"},
    {"long attribute values", nullptr, true, false,
     "<a href=\"orvane://?src=a_very_long_item_reference_12345678;act=look&amp;x=1&#59;y\" "
     "title=\"A long title with &quot;quotes&quot;, &eacute; and&#10;a line break in it\">key</a>"
     "<a href='?src=another_long_reference_that_does_not_fit_small_buffers' title=''>k2</a>",
     "SetUnderline(1) | SetColor(0,0,255,255) | "
     "SetLinkStart(\"orvane://?src=a_very_long_item_reference_12345678;act=look&x=1;y\",\"A long title with \"quotes\", \xe9"" and a line break in it\",128,0,128,255,0,0,255,255) | "
     "Puts(\"key\") | SetLinkEnd() | SetUnderline(0) | ResetColor(0,0,0,255) | SetUnderline(1) | "
     "SetColor(0,0,255,255) | "
     "SetLinkStart(\"?src=another_long_reference_that_does_not_fit_small_buffers\",\"\",128,0,128,255,0,0,255,255) | "
     "Puts(\"k2\") | SetLinkEnd() | SetUnderline(0) | ResetColor(0,0,0,255)"},
    {"long font lists nested", nullptr, true, false,
     "<font face=\"'Times New Roman', Georgia, &quot;Palatino Linotype&quot;, serif\">a"
     "<font face=\"Courier New,monospace\">b<font face=inherit>c</font></font>d</font>"
     "<font face=\" , ,'' \">e</font>",
     "SetFont(\"Times New Roman,Georgia,Palatino Linotype,serif\") | Puts(\"a\") | "
     "SetFont(\"Courier New,monospace\") | Puts(\"bc\") | "
     "ResetFont(\"Times New Roman,Georgia,Palatino Linotype,serif\") | Puts(\"d\") | ResetFont(null) | "
     "Puts(\"e\")"},
    {"long class names and ids", ".averyveryverylongclassname {color:red} #averyveryverylongidentifier b "
     "{font-style:italic} span.second {text-decoration: underline}", true, false,
     "<span class=\"averyveryverylongclassname  SECOND\tthird\">x</span>"
     "<span id=\" AVeryVeryVeryLongIdentifier \"><b>y</b></span>"
     "<span class=\"a b c d e f g h i second\">z</span>",
     "SetUnderline(1) | SetColor(255,0,0,255) | Puts(\"x\") | SetUnderline(0) | ResetColor(0,0,0,255) | "
     "SetBold(1) | SetItalic(1) | Puts(\"y\") | SetBold(0) | SetItalic(0) | Puts(\"z\")"},
    {"attribute names: case, repeats, empty values, stray equals", nullptr, true, false,
     "<FONT COLOR=red Color=blue FACE=Arial>a</FONT>"
     "<font =green color=#00f>b</font>"
     "<a href title=\"t\">c</a><a title=t HREF=\"  h  \">d</a>"
     "<font color>e</font><font color=\"\">f</font><font colour=red>g</font>",
     "SetFont(\"Arial\") | SetColor(255,0,0,255) | Puts(\"a\") | ResetFont(null) | ResetColor(0,0,0,255) | "
     "SetColor(0,0,255,255) | Puts(\"b\") | ResetColor(0,0,0,255) | Puts(\"c\") | SetUnderline(1) | "
     "SetColor(0,0,255,255) | SetLinkStart(\"h\",\"t\",128,0,128,255,0,0,255,255) | Puts(\"d\") | "
     "SetLinkEnd() | SetUnderline(0) | ResetColor(0,0,0,255) | Puts(\"efg\")"},
    {"attributes past the cap", nullptr, true, false,
     "<font a1=1 a2=2 a3=3 a4=4 a5=5 a6=6 a7=7 a8=8 a9=9 a10=10 a11=11 a12=12 a13=13 a14=14 a15=15 a16=16 "
     "a17=17 a18=18 a19=19 a20=20 a21=21 a22=22 a23=23 a24=24 a25=25 a26=26 a27=27 a28=28 a29=29 a30=30 "
     "a31=31 color=red face=Arial>x</font>"
     "<font colorxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx=red>y</font>",
     "SetColor(255,0,0,255) | Puts(\"x\") | ResetColor(0,0,0,255) | Puts(\"y\")"},
    {"entities", nullptr, true, false,
     "a&amp;b &lt;&gt;&#8364;&#x20AC;&euro;&#128512;&bogus;&amp &#;&#x;&nbsp;x&AMP;&Eacute;&eacute;"
     "&#x0000041;&#000000065;&#0000000065; &thetasym;&#xD800;&#1114111;&#1114112;\t&#9;&#13;&#127;",
     "Puts(\"a&b\") | PutSpace(\" \") | Puts(\"<>\x80""\x80""\x80""\") | PutUnicode(128512) | "
     "Puts(\"&bogus;&amp\") | PutSpace(\" \") | "
     "Puts(\"&#;&#x;\xa0""x&AMP;\xc9""\xe9""A&#000000065;&#0000000065;\") | PutSpace(\" \") | "
     "PutUnicode(977) | Puts(\"&#xD800;\") | PutUnicode(1114111) | Puts(\"&#1114112;\") | "
     "PutSpace(\"\\t\\t\")"},
    {"entities in attributes and titles", nullptr, true, false,
     "<img src=\"p&#46;png\" alt=\"&lt;alt&gt; &#9731; &#129; &euro;\" width=\"1&#48;\">"
     "<title>T&amp;t &#9731; &euro;&#10;x</title>"
     "<font color=\"&#35;ff0000\">r</font>",
     "PutUrlImage(\"p.png\",0,10,\"<alt> ?  \x80""\",3,\"p.png\",10,0) | SetTitleStart() | SetTitleEnd() | "
     "SetColor(255,0,0,255) | Puts(\"r\") | ResetColor(0,0,0,255)"},
    {"broken markup", nullptr, true, false,
     "<b>x <i y</b> z a < b > c </i>lonely <font color=\"unterminated>q"
     "\x1e<a href=\"x\">one<a href=\"y\">two</a></a>"
     "<b/>s<br/><hr/><beep/>t<wbr>u<b >v</b >w< b>x</ b>"
     "<!-- c -->y<!doctype x><!-- open",
     "SetBold(1) | Puts(\"x\") | PutSpace(\" \") | Puts(\"<i\") | PutSpace(\" \") | Puts(\"y\") | "
     "SetBold(0) | PutSpace(\" \") | Puts(\"z\") | PutSpace(\" \") | Puts(\"a\") | PutSpace(\" \") | "
     "Puts(\"<\") | PutSpace(\" \") | Puts(\"b\") | PutSpace(\" \") | Puts(\">\") | PutSpace(\" \") | "
     "Puts(\"c\") | PutSpace(\" \") | Puts(\"lonely\") | PutSpace(\" \") | Puts(\"<font\") | "
     "PutSpace(\" \") | Puts(\"color=\"unterminated>q\") | SetUnderline(1) | SetColor(0,0,255,255) | "
     "SetLinkStart(\"x\",\"\",128,0,128,255,0,0,255,255) | Puts(\"one\") | SetLinkEnd() | SetUnderline(0) | "
     "ResetColor(0,0,0,255) | SetUnderline(1) | SetColor(0,0,255,255) | "
     "SetLinkStart(\"y\",\"\",128,0,128,255,0,0,255,255) | Puts(\"two\") | SetLinkEnd() | SetUnderline(0) | "
     "ResetColor(0,0,0,255) | Puts(\"s\") | PutSpace(\"\\n\") | HLine() | Beep() | Puts(\"tu\") | "
     "SetBold(1) | Puts(\"v\") | SetBold(0) | Puts(\"w<\") | PutSpace(\" \") | Puts(\"b>x</\") | "
     "PutSpace(\" \") | Puts(\"b>y<!--\") | PutSpace(\" \") | Puts(\"open\")"},
    {"pictures", "img {vertical-align: top} .big {width: 64px}", true, false,
     "<img src=\"pics/a long name.png?x=1#f\" alt=\"Alt &amp; text\" width=10 height='20' align=absmiddle>"
     "<img src=\"../x\" alt=\"bad\"><img src=\" \" alt=\"blank\"><img class=big src=dir\\b.gif style=\"height:5px\">",
     "PutUrlImage(\"pics/a long name.png?x=1#f\",20,10,\"Alt & text\",0,\"a long name.png\",10,20) | "
     "Puts(\"badblank\") | PutUrlImage(\"dir\\b.gif\",5,64,\"\",0,\"b.gif\",64,5)"},
    {"style attributes and world sheets", ".x {color:#00ff00}", true, false,
     "<span style=\"color:#123456; font-family: 'Lucida Console', monospace; font-weight:bold\">x</span>"
     "<style>.x{color:blue} span b {font-style: italic} #hp {color: green}</style>"
     "<span class=x>b<b>i</b></span><span id=HP>h</span>"
     "\x1e<span class=x>still blue</span><style></style><span class=x>green again</span>",
     "SetFont(\"Lucida Console,monospace\") | SetBold(1) | SetColor(18,52,86,255) | Puts(\"x\") | "
     "ResetFont(null) | SetBold(0) | ResetColor(0,0,0,255) | SetColor(0,0,255,255) | Puts(\"b\") | "
     "SetBold(1) | SetItalic(1) | Puts(\"i\") | SetBold(0) | SetItalic(0) | ResetColor(0,0,0,255) | "
     "SetColor(0,128,0,255) | Puts(\"h\") | ResetColor(0,0,0,255) | SetColor(0,0,255,255) | "
     "Puts(\"still\") | PutSpace(\" \") | Puts(\"blue\") | ResetColor(0,0,0,255) | SetColor(0,255,0,255) | "
     "Puts(\"green\") | PutSpace(\" \") | Puts(\"again\") | ResetColor(0,0,0,255)"},
    {"blocks", nullptr, true, false,
     "<div align=right>r<p>p</p></div><center>c</center><pre>  a\n b</pre>"
     "<div style=\"margin: 1em 2pt\">m<div align=center style=\"margin-left: 10px\">n</div></div>",
     "SetAlignment(2) | Puts(\"r\") | PutSpace(\"\\n\") | Puts(\"p\") | PutSpace(\"\\n\") | "
     "SetAlignment(0) | SetAlignment(1) | Puts(\"c\") | PutSpace(\"\\n\") | SetAlignment(0) | "
     "SetFont(\"monospace\") | PutSpace(\"  \") | Puts(\"a\") | PutSpace(\"\\n \") | Puts(\"b\") | "
     "PutSpace(\"\\n\") | ResetFont(null) | SetMargins(0,2,2,10,10) | Puts(\"m\") | PutSpace(\"\\n\") | "
     "SetAlignment(1) | SetMargins(0,10,2,10,10) | Puts(\"n\") | PutSpace(\"\\n\") | SetAlignment(0) | "
     "SetMargins(0,2,2,10,10) | SetMargins(0,0,0,0,0)"},
    {"open elements across texts", nullptr, true, false,
     "<b>a<font color=red face=\"Some Long Font Family\">b\x1e" "c</b>d\x1e</font>e",
     "SetBold(1) | Puts(\"a\") | SetFont(\"Some Long Font Family\") | SetColor(255,0,0,255) | Puts(\"b\") | "
     "Puts(\"c\") | ResetFont(null) | SetBold(0) | ResetColor(0,0,0,255) | Puts(\"d\") | Puts(\"e\")"},
    {"whole runs", nullptr, false, false,
     "a  b\n\tc<b>d e</b> <a href=x>l i n k</a>&nbsp;\r\nend<br>x<hr>y",
     "Puts(\"a  b\\n\\tc\") | SetBold(1) | Puts(\"d e\") | SetBold(0) | Puts(\" \") | SetUnderline(1) | "
     "SetColor(0,0,255,255) | SetLinkStart(\"x\",\"\",128,0,128,255,0,0,255,255) | Puts(\"l i n k\") | "
     "SetLinkEnd() | SetUnderline(0) | ResetColor(0,0,0,255) | Puts(\"\xa0""\\nend\\nx\") | HLine() | "
     "Puts(\"y\")"},
    {"printing from inside operations", nullptr, true, true,
     "a @echo b<a href=\"?src=long_reference_for_the_echo;act=x\" title=\"A title long enough\">l</a> "
     "<img src=echo.png alt=alt>z",
     "Puts(\"a\") | PutSpace(\" \") | Puts(\"@echo\") | SetItalic(1) | Puts(\"e&e\") | SetItalic(0) | "
     "PutSpace(\" \") | SetFont(\"Another Long Face Name\") | Puts(\"f\") | ResetFont(null) | "
     "PutSpace(\" \") | Puts(\"b\") | SetUnderline(1) | SetColor(0,0,255,255) | "
     "SetLinkStart(\"?src=long_reference_for_the_echo;act=x\",\"A title long enough\",128,0,128,255,0,0,255,255) | "
     "SetBold(1) | Puts(\"L\") | SetBold(0) | Puts(\"l\") | SetLinkEnd() | SetUnderline(0) | "
     "ResetColor(0,0,0,255) | PutSpace(\" \") | Puts(\"v\") | SetUnderline(1) | Puts(\"w\") | "
     "SetUnderline(0) | PutUrlImage(\"echo.png\",0,0,\"alt\",3,\"echo.png\",0,0) | Puts(\"z\")"},
};

// Binds KeptCase to its own test, so that the two tables can be run and filtered apart.
class KeptCases : public ::testing::TestWithParam<KeptCase> {};

// Feeds the texts of a row one by one to a single printer and compares all the calls together. The
// boundary between texts leaves no mark in the record; it shows only by splitting a word or a
// blank run that would otherwise be joined.
TEST_P(KeptCases, CallSequence) {
    const KeptCase& c = GetParam();
    RecordingPrinter plain;
    EchoPrinter echo;
    // A reference, not a copy: the chosen printer keeps its own overrides. Binding it by value
    // would cut an EchoPrinter down to a RecordingPrinter and the nested prints would never
    // happen.
    RecordingPrinter& p = c.echo ? echo : plain;
    // Set before the first print, so that every text of the row is cut in the same way.
    p.SetSplitWords(c.split);
    if (c.sheet) p.SetDefaultStyleSheet(c.sheet);
    std::string all = c.markup;
    // The condition is <= so that an empty markup, or a separator at the very end, still prints
    // one empty text. For "a\x1eb", of size 3, the first pass prints "a" and moves to 2; the
    // second finds no separator, prints "b" and moves to 4, which ends the loop.
    for (size_t pos = 0; pos <= all.size();) {
        size_t end = all.find('\x1e', pos);
        if (end == std::string::npos) end = all.size();
        // The piece is a temporary that dies when the call returns. An element left open must
        // therefore keep its own copy of whatever it needs, such as its font name, for the texts
        // that follow.
        p.PrintText(all.substr(pos, end - pos).c_str());
        pos = end + 1;
    }
    EXPECT_EQ(p.Joined(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, KeptCases, ::testing::ValuesIn(kKeptCases));

// ---- state across calls ----

TEST(Markup, OpenElementsCarryOverToTheNextText) {
    RecordingPrinter p;
    // The end of a text closes nothing: bold stays open and no SetBold(0) is recorded here. The
    // second text does not announce it again either, so the pair of calls spans both prints.
    p.PrintText("<b>a");
    p.PrintText("b</b>");
    EXPECT_EQ(p.Joined(), "SetBold(1) | Puts(\"a\") | Puts(\"b\") | SetBold(0)");
}

TEST(Markup, ClearParserForgetsOpenElementsAndTheWorldSheet) {
    RecordingPrinter p;
    p.PrintText("<style>.x{color:red}</style><i>x");
    p.ClearParser();
    // Whatever was recorded up to and including ClearParser is dropped; the test looks only at
    // what the next text does.
    p.calls.clear();
    p.PrintText("y</i><span class=x>z</span>");
    // The closing i finds nothing open and is ignored, and class x has no rule any more. Neither
    // tag changes the style, so y and z come out as one word.
    EXPECT_EQ(p.Joined(), "Puts(\"yz\")");
}

TEST(Markup, DefaultsAreWhatClosingRestores) {
    // The three defaults replace the null font, size 10 and black that the tables end on. Setting
    // them records no call of its own; they show up as the arguments of the reset calls. Relative
    // sizes start from them too: big gives 12 + 2 = 14 here, where the tables have 10 + 2 = 12.
    RecordingPrinter p;
    p.SetDefaultFont("Verdana");
    p.SetDefaultSize(12);
    p.SetDefaultColor(1, 2, 3, 255);
    p.PrintText("<font face=Arial size=4 color=red>x</font><big>y</big>");
    EXPECT_EQ(p.Joined(),
              "SetFont(\"Arial\") | SetSize(14) | SetColor(255,0,0,255) | Puts(\"x\") | ResetFont(\"Verdana\") | "
              "ResetSize(12) | ResetColor(1,2,3,255) | SetSize(14) | Puts(\"y\") | ResetSize(12)");
}

// Setting a sheet reports its text at once through DefaultStyleSheetChanged, but the style calls
// wait for the next PrintText, even an empty one. After the change to blue there are three empty
// prints and a repeat of the same sheet, and still just one SetColor: a base style already in
// force is not sent again.
TEST(Markup, AChangedDefaultSheetIsAppliedByTheNextText) {
    RecordingPrinter p;
    p.SetDefaultStyleSheet("body {color: red}");
    EXPECT_EQ(p.sheetSeen, "body {color: red}");
    p.PrintText("");
    EXPECT_EQ(p.Joined(), "SetColor(255,0,0,255)");
    p.calls.clear();
    p.SetDefaultStyleSheet("body {color: blue}");
    p.PrintText("");
    p.PrintText("");
    p.SetDefaultStyleSheet("body {color: blue}");
    p.PrintText("");
    EXPECT_EQ(p.Joined(), "SetColor(0,0,255,255)");
}

// The span is open, and without a rule, when the sheet arrives. The parser must match open
// elements against the new rules, so it has to remember their classes. The new colour is sent
// before "b", and the closing tag then resets it as if it had been there from the start.
TEST(Markup, ASheetChangeRestylesOpenElements) {
    RecordingPrinter p;
    p.PrintText("<span class=x>a");
    p.SetDefaultStyleSheet(".x {color: red}");
    p.PrintText("b</span>c");
    EXPECT_EQ(p.Joined(), "Puts(\"a\") | SetColor(255,0,0,255) | Puts(\"b\") | ResetColor(0,0,0,255) | Puts(\"c\")");
}

TEST(Markup, TheOutputControlsSheetGivesTheBaseStyle) {
    // The sheet a skin's output control hands over, followed by an empty text.
    RecordingPrinter p;
    // The size of 10pt equals the printer's own default, so no SetSize is expected, while font,
    // weight, colour and canvas all differ and are sent once by the empty text.
    p.SetDefaultStyleSheet(
        "body {font-family: 'Verdana'; font-weight: bold; font-size: 10pt; background: #000000; color: #ffffff}\n"
        "a:link {color: #0000ff; text-decoration: underline}\na:visited {color: #ff00ff}\n"
        "img.icon {width: 16px; height: 16px}\n");
    p.PrintText("");
    EXPECT_EQ(p.Joined(), "SetCanvasColor(0,0,0,255) | SetFont(\"Verdana\") | SetBold(1) | SetColor(255,255,255,255)");
    p.calls.clear();
    // The base style was sent by the print before, so only the link's own changes are recorded.
    // Closing the link goes back to the body's white, not to black, and the visited colour comes
    // from the sheet as 255,0,255.
    p.PrintText("<a href=x>l</a><img src=[0x1] class=icon>");
    EXPECT_EQ(p.Joined(),
              "SetUnderline(1) | SetColor(0,0,255,255) | SetLinkStart(\"x\",\"\",255,0,255,255,0,0,255,255) | "
              "Puts(\"l\") | SetLinkEnd() | SetUnderline(0) | ResetColor(255,255,255,255) | "
              "PutUrlImage(\"[0x1]\",16,16,\"\",3,\"[0x1]\",16,16)");
}

TEST(Markup, TheMessageWindowsSheet) {
    // The options window's sheet: a font shorthand, classes and grouped link selectors.
    RecordingPrinter p;
    // The 8pt of the shorthand differs from the default 10 and is sent. The black text colour does
    // not differ, so it gives no call. The white canvas is sent all the same.
    p.SetDefaultStyleSheet(
        "body {font:8pt Tahoma,Arial,sans-serif; color:black; background:white}\n"
        ".error {color:#ff0000}\n.system {color:#008000}\n.status {color:#008000}\n.debug {color:#ff8000}\n"
        ".special {font-weight:bold}\n"
        "a:link, .error a:link, .system a:link, .status a:link, .debug a:link {color:blue; text-decoration:underline}\n"
        "a:visited, .error a:visited, .system a:visited, .status a:visited, .debug a:visited {color:#ff00ff}");
    // The link sits inside the error span, so its blue comes from the grouped selectors. When it
    // closes, the colour returns to the span's red, and black follows only when the span itself
    // closes.
    p.PrintText("<span class=\"special\">Hi</span> <span class=\"error\">No <a href=x>help</a></span>\n");
    EXPECT_EQ(p.Joined(),
              "SetCanvasColor(255,255,255,255) | SetFont(\"Tahoma,Arial,sans-serif\") | SetSize(8) | SetBold(1) | "
              "Puts(\"Hi\") | SetBold(0) | PutSpace(\" \") | SetColor(255,0,0,255) | Puts(\"No\") | PutSpace(\" \") | "
              "SetUnderline(1) | SetColor(0,0,255,255) | SetLinkStart(\"x\",\"\",255,0,255,255,0,0,255,255) | "
              "Puts(\"help\") | SetLinkEnd() | SetUnderline(0) | ResetColor(255,0,0,255) | ResetColor(0,0,0,255) | "
              "PutSpace(\"\\n\")");
}

TEST(Markup, EachCellPrintGetsTheCanvasAgain) {
    // A grid prints every cell as: ClearParser, SetDefaultStyleSheet, PrintText.
    RecordingPrinter p;
    for (const char* text : {"a", "b"}) {
        // This is what makes the canvas colour appear twice. Setting an equal sheet again records
        // nothing by itself, as AChangedDefaultSheetIsAppliedByTheNextText shows; after
        // ClearParser the base style counts as not yet sent.
        p.ClearParser();
        p.SetDefaultStyleSheet("body {background: #ffff00}");
        p.PrintText(text);
    }
    EXPECT_EQ(p.Joined(),
              "SetCanvasColor(255,255,0,255) | Puts(\"a\") | SetCanvasColor(255,255,0,255) | Puts(\"b\")");
}

TEST(Markup, WholeRunsWithoutWordSplitting) {
    RecordingPrinter p;
    // With splitting off, blanks and line feeds travel inside Puts. That includes the line breaks
    // the parser adds around a centred block, which arrive as Puts("\n") before the alignment
    // changes.
    p.SetSplitWords(0);
    p.PrintText("a b<b>c d</b><center>e</center><hr>\n");
    EXPECT_EQ(p.Joined(),
              "Puts(\"a b\") | SetBold(1) | Puts(\"c d\") | SetBold(0) | Puts(\"\\n\") | SetAlignment(1) | "
              "Puts(\"e\") | Puts(\"\\n\") | SetAlignment(0) | HLine() | Puts(\"\\n\")");
}

TEST(Markup, TitleTextIsCollectedNotPrinted) {
    RecordingPrinter p;
    p.PrintText("<title>My &amp; <b>World</b></title>x");
    // References in a title are decoded, but tags are kept as written, so the bold markup stays in
    // the text and gives no SetBold. The title is read after the print has ended.
    EXPECT_STREQ(p.GetTitle(), "My & <b>World</b>");
    // A title of 1000 letters is cut to 256; the rest is dropped and not printed. It also replaces
    // the earlier title.
    p.PrintText(("<title>" + std::string(1000, 'y') + "</title>").c_str());
    EXPECT_EQ(std::strlen(p.GetTitle()), 256u);
}

// ---- bounds ----

TEST(Markup, NestingDepthIsCapped) {
    RecordingPrinter p;
    std::string text;
    // Every element asks for the same red, so just one SetColor is expected however many are open.
    // The equal number of closing tags must empty the stack again: the final y has to come after
    // exactly one reset to black, even though the nesting went past the cap.
    for (int i = 0; i < 1000; ++i) text += "<font color=red>";
    text += "x";
    for (int i = 0; i < 1000; ++i) text += "</font>";
    text += "y";
    p.PrintText(text.c_str());
    EXPECT_EQ(p.Joined(), "SetColor(255,0,0,255) | Puts(\"x\") | ResetColor(0,0,0,255) | Puts(\"y\")");
}

TEST(Markup, AnOverlongTagPrintsAsText) {
    RecordingPrinter p;
    // Without splitting, the text form of the tag, with its single blank, and the z after it come
    // out in one piece that can be compared directly.
    p.SetSplitWords(0);
    std::string tag = "<span title=\"" + std::string(10000, 'x') + "\">";
    p.PrintText((tag + "z").c_str());
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(p.calls.size(), 1u);
    EXPECT_EQ(p.calls[0], "Puts(" + Quote((tag + "z").c_str()) + ")");
}

TEST(Markup, HostileRepetitionEndsAndPrintsItsText) {
    // Patterns that would make a naive scanner quadratic or its state unbounded.
    for (const std::string& unit : {std::string("<a x=\""), std::string("<!--"), std::string("<style"),
                                    std::string("<b>"), std::string("&#x"), std::string("<img src=a.png>")}) {
        // A new printer for each pattern, since most of them leave elements or constructs open.
        RecordingPrinter p;
        p.SetSplitWords(0);
        std::string text;
        while (text.size() < 400000) text += unit;
        p.PrintText(text.c_str());
        // Counts the characters that reached Puts. An entry is wrapped in Puts(" and "), which is
        // 6 + 2 = 8 characters, hence the subtraction. The count is exact because none of the
        // patterns holds a line feed or tab that Quote would lengthen.
        size_t printed = 0;
        for (const std::string& c : p.calls)
            if (c.compare(0, 6, "Puts(\"") == 0) printed += c.size() - 8;
        if (unit == "<b>") {
            // Bold tags are valid markup with nothing between them, so nothing may be printed,
            // however deep the nesting would go.
            EXPECT_EQ(printed, 0u);
        } else if (unit == "<img src=a.png>") {
            // Each unit is 15 characters long and gives one PutUrlImage and no other call. The
            // text grows to 26667 units, the first count to reach 400000 characters.
            EXPECT_EQ(p.calls.size(), text.size() / unit.size());
        } else if (unit != "<style") {
            // The remaining patterns never form a complete construct, so every character must come
            // out as text, neither lost nor printed twice. For "<style" only the end of the print
            // is checked.
            EXPECT_EQ(printed, text.size()) << unit;
        }
    }
}

TEST(Markup, ManyDifferentStyleAttributesKeepTheirOwnStyles) {
    // More different style attributes than the parser keeps parsed, then the
    // first ones again: each span gets its own colour every time.
    RecordingPrinter p;
    std::string markup, expected;
    // Adds a span and its three expected calls together, so the two strings cannot drift apart.
    // The number must not be 0: that is the default black and would record no colour call.
    auto span = [&](int k) {
        markup += "<span style=\"color: rgb(0, 0, " + std::to_string(k) + ")\">x</span>";
        expected += std::string(expected.empty() ? "" : " | ") + "SetColor(0,0," + std::to_string(k) +
                    ",255) | Puts(\"x\") | ResetColor(0,0,0,255)";
    };
    for (int k = 1; k <= 40; ++k) span(k);
    // Goes through the numbers again with every third one swapped for its mirror: 1, 2, 38, 4, 5,
    // 35 and so on. Styles seen long ago are thus mixed with recent ones, and a kept style handed
    // to the wrong attribute would show as a wrong blue value.
    for (int k = 1; k <= 40; ++k) span(k % 3 == 0 ? 41 - k : k);
    p.PrintText(markup.c_str());
    EXPECT_EQ(p.Joined(), expected);
}

TEST(Markup, LongValuesAreWholeEveryTime) {
    // Values far longer than usual, then short ones, twice: each call gets
    // exactly its own text.
    RecordingPrinter p;
    std::string href(5000, 'h'), title(3000, 't'), cls(2000, 'c'), face(200, 'f');
    // Padded with blanks so that the attribute is long while its meaning stays a plain red.
    std::string style = "color: red;" + std::string(2000, ' ');
    // The 2000 letter class and x match no rule; they are there for their length. All the colour
    // comes from the style attribute.
    std::string line = "<span class=\"" + cls + " x\" style=\"" + style + "\"><font face=" + face + "><a href=\"" +
                       href + "\" title=\"" + title + "\">l</a></font></span>";
    std::string expected = "SetColor(255,0,0,255) | SetFont(\"" + face +
                           "\") | SetUnderline(1) | SetColor(0,0,255,255) | SetLinkStart(\"" + href + "\",\"" + title +
                           "\",128,0,128,255,0,0,255,255) | Puts(\"l\") | SetLinkEnd() | SetUnderline(0) | "
                           "ResetColor(255,0,0,255) | ResetFont(null) | ResetColor(0,0,0,255)";
    // The second round prints the long values after short ones have been through the same parser,
    // so storage has to grow, shrink in use and grow again.
    for (int round = 0; round < 2; ++round) {
        p.calls.clear();
        p.PrintText(line.c_str());
        EXPECT_EQ(p.Joined(), expected);
        p.calls.clear();
        // The same kinds of attribute with values of one letter. Any tail left over from the long
        // line would show up in the font, address or title recorded here.
        p.PrintText("<span class=x style=\"color: red\"><font face=f><a href=s title=t>k</a></font></span>");
        EXPECT_EQ(p.Joined(), "SetColor(255,0,0,255) | SetFont(\"f\") | SetUnderline(1) | SetColor(0,0,255,255) | "
                              "SetLinkStart(\"s\",\"t\",128,0,128,255,0,0,255,255) | Puts(\"k\") | SetLinkEnd() | "
                              "SetUnderline(0) | ResetColor(255,0,0,255) | ResetFont(null) | ResetColor(0,0,0,255)");
    }
}

TEST(Markup, StyleSheetsAreBounded) {
    RecordingPrinter p;
    std::string sheet;
    // Writes rules .c0 to .c999, one class each, so a single span can tell whether its rule was
    // kept.
    for (int i = 0; i < 1000; ++i) sheet += ".c" + std::to_string(i) + " {color: red}\n";
    p.SetDefaultStyleSheet(sheet.c_str());
    // Rules past the cap are not kept.
    p.PrintText("<span class=c10>a</span><span class=c999>b</span>");
    // The test pins c10 as kept and c999 as dropped, not the exact cap. The dropped rule leaves b
    // in black, with no error and no effect on the rules before it.
    EXPECT_EQ(p.Joined(), "SetColor(255,0,0,255) | Puts(\"a\") | ResetColor(0,0,0,255) | Puts(\"b\")");
}

// ---- the core's own bodies ----

class BarePrinter : public TQTextPrinter {
public:
    // Receives what the base class itself sends to Puts. No other operation is overridden, so
    // their own bodies run.
    std::vector<std::string> text;
    void Puts(const char* t) override { text.push_back(t); }
};

// Shows what a printer gets when it implements Puts alone. Blanks, line breaks and the rule arrive
// as text, and the character outside the code page becomes a question mark. The title is collected
// instead of printed, while bold and the beep add nothing.
TEST(Markup, CoreBodiesReachPuts) {
    BarePrinter p;
    p.PrintText("a b<br>&#x263A;<hr><title>T</title><b>x</b><beep>");
    std::vector<std::string> expected{"a", " ", "b", "\n", "?", "\n", "x"};
    EXPECT_EQ(p.text, expected);
    EXPECT_STREQ(p.GetTitle(), "T");
    // The div is left open on purpose: closing it would set the vertical alignment back before it
    // is read.
    p.PrintText("<div style='vertical-align:middle'>x");
    EXPECT_EQ(p.GetVertAlignment(), ALIGN_CENTER);
}

TEST(Markup, APrinterThatOverridesTheTitleGetsItsText) {
    class TitlePrinter : public RecordingPrinter {
    public:
        // Replaces the forwarding version, so the base never starts collecting. The title's text
        // then comes through the ordinary operations, split into words. The inherited SetTitleEnd
        // still calls the base, which must cope with an end that had no start.
        void SetTitleStart() override { Add("SetTitleStart()"); }
    } p;
    p.PrintText("<title>Hi there</title>");
    EXPECT_EQ(p.Joined(), "SetTitleStart() | Puts(\"Hi\") | PutSpace(\" \") | Puts(\"there\") | SetTitleEnd()");
}

TEST(Markup, ValidateResourceFile) {
    TQTextPrinter p;
    // The refused names are those that could leave the resource folder or name no file. Both
    // slashes count as separators, and ".." is refused as a whole path part only, so a..b.png
    // passes. Drive letters, the file scheme in either case, a leading slash, control characters
    // and the empty name are refused too.
    struct { const char* name; int ok; } cases[] = {
        {"cat.png", 1},          {"pics/cat.png", 1},      {"[0x2000001]", 1},     {"http://a.b/c.png", 1},
        {"HTTP://a.b/c.png", 1}, {"a..b.png", 1},          {"", 0},                {"../x.png", 0},
        {"pics/../../x", 0},     {"pics\\..\\x", 0},       {"/etc/passwd", 0},     {"\\\\server\\share", 0},
        {"C:\\x.png", 0},        {"c:x.png", 0},           {"file:///c:/x", 0},    {"FILE:x", 0},
        {"a\tb", 0},
    };
    // Both sides are reduced to true or false, because any non-zero result means the name is
    // accepted.
    for (const auto& c : cases) EXPECT_EQ(p.ValidateResourceFile(c.name) != 0, c.ok != 0) << c.name;
    EXPECT_EQ(p.ValidateResourceFile(nullptr), 0);
    // 1025 characters are too many even for a name that is otherwise fine. The string lives until
    // the end of the statement, long enough for the call.
    EXPECT_EQ(p.ValidateResourceFile(std::string(1025, 'a').c_str()), 0);
}

TEST(Markup, PrintingFromInsideAPrinterOperationIsBounded) {
    class LoudPrinter : public RecordingPrinter {
    public:
        int beeps = 0;
        // Prints a text that beeps again, which would recurse without end if the parser did not
        // limit nested prints.
        void Beep() override {
            ++beeps;
            PrintText("<b>*</b><beep>");
        }
    } p;
    p.PrintText("<beep>");
    // The first print and the seven nested ones each reach their beep; the print started by the
    // eighth beep gives none. So the limit is eight prints running at once.
    EXPECT_EQ(p.beeps, 8);
    // Checks that the nesting count came back down when the calls unwound. If it had stuck at the
    // limit, this text would be lost.
    p.PrintText("ok");
    EXPECT_EQ(p.calls.back(), "Puts(\"ok\")");
}

// Null is accepted in three places: as a sheet, as a text and as the default font. None of them
// records a call, and the printer goes on working with its usual defaults.
TEST(Markup, NullTextAndSheetAreEmpty) {
    RecordingPrinter p;
    p.SetDefaultStyleSheet(nullptr);
    p.PrintText(nullptr);
    p.SetDefaultFont(nullptr);
    p.PrintText("x");
    EXPECT_EQ(p.Joined(), "Puts(\"x\")");
}

// ---- the slots ----

// Index of a virtual operation in the table, from its member pointer (Itanium ABI:
// one plus the byte offset into the table).
template <typename F>
long Slot(F f) {
    // In this layout a member pointer is a pair: the function part and the adjustment of the
    // object pointer. Any other size means the decoding below does not apply.
    static_assert(sizeof(f) == 2 * sizeof(void*), "member pointer layout");
    uintptr_t raw[2];
    // Copied byte by byte, since a member pointer cannot be cast to an integer.
    std::memcpy(raw, &f, sizeof raw);
    // An odd first word marks a virtual function. With 8 byte pointers the third entry lies at
    // offset 16, so the word is 17 and (17 - 1) / 8 gives 2. A function that is not virtual has an
    // even address there and gives -1, which never equals an expected index.
    return (raw[0] & 1) ? static_cast<long>((raw[0] - 1) / sizeof(void*)) : -1;
}

TEST(Markup, VirtualOperationsAreInSlotOrder) {
    using P = TQTextPrinter;
    // Listed in the order the table must have. Adding, removing or moving a virtual function in
    // the class shifts the ones after it, and the loop below then reports each index that no
    // longer fits.
    long slots[] = {
        Slot(&P::PrintText),      Slot(&P::SetDefaultStyleSheet), Slot(&P::DefaultStyleSheetChanged),
        Slot(&P::Puts),           Slot(&P::PutUnicode),           Slot(&P::PutSpace),
        Slot(&P::PutUrlImage),    Slot(&P::Beep),                 Slot(&P::HLine),
        Slot(&P::SetBold),        Slot(&P::SetItalic),            Slot(&P::SetStrike),
        Slot(&P::SetUnderline),   Slot(&P::SetBlink),             Slot(&P::SetLinkStart),
        Slot(&P::SetLinkEnd),     Slot(&P::SetFont),              Slot(&P::ResetFont),
        Slot(&P::SetColor),       Slot(&P::ResetColor),           Slot(&P::SetBgColor),
        Slot(&P::ResetBgColor),   Slot(&P::SetSize),              Slot(&P::ResetSize),
        Slot(&P::SetCanvasColor), Slot(&P::SetAlignment),         Slot(&P::SetVertAlignment),
        Slot(&P::SetMargins),     Slot(&P::SetTitleStart),        Slot(&P::SetTitleEnd),
        Slot(&P::ValidateResourceFile),
    };
    // The 31 entries cover indices 0 to 30, so the destructor begins at 31.
    for (long i = 0; i < static_cast<long>(sizeof slots / sizeof slots[0]); ++i) EXPECT_EQ(slots[i], i);
    // The destructor follows as the 32nd operation: a class adding one virtual
    // after it finds that one past the destructor's entries.
    struct Derived : TQTextPrinter {
        virtual void Next() {}
    };
    // A virtual destructor takes two entries in this ABI, 31 and 32, which puts a function added
    // directly after it at 33. The check asks only that it lies beyond 31.
    EXPECT_GT(Slot(&Derived::Next), 31);
}

} // namespace
