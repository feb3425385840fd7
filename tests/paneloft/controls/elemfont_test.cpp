// Element fonts: style words, font specifications and installed faces.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "fixture.h"
#include "views/text/ElemFont.h"
#include "views/text/ElemFontParse.h"

namespace {

// Bold is 1, italic 2, underline 4 and strikeout 8. The words found are combined as flags, so
// "BOLD & underline ; strikeout" gives 1+4+8 = 13, while two spellings of strikeout in one text
// still give 8.
TEST(ElemFontStyle, WordsGiveBits)
{
    struct Case {
        const char* text;
        int bits;
    } cases[] = {
        {"", 0},
        {"bold", 1},
        {"BOLD & underline ; strikeout", 13},
        {"Italics", 2},
        {"italic,bold", 3},
        {"  strikethru\tstrike  ", 8},
        {"strikethrough", 8},
        {"heavy bold", 1},         // unknown words skipped
        {"&&;,bold", 1},           // leading separators
        {"bolder", 0},             // whole words only
        {"underline italic bold strike", 15},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes the cases that expect 0 meaningful: a parser that left its output
        // alone would fail them.
        int bits = -1;
        ParseElemFontStyle(c.text, bits);
        EXPECT_EQ(c.bits, bits) << c.text;
    }
    int bits = -1;
    ParseElemFontStyle(nullptr, bits);
    EXPECT_EQ(0, bits);
}

TEST(ElemFontStyle, BitsGiveWordsInOrder)
{
    // The old text must be replaced even when no bit is set, which an empty start could not show.
    CString s = "x";
    ElemFontStyleToString(s, 0);
    EXPECT_STREQ("", s);
    ElemFontStyleToString(s, 15);
    EXPECT_STREQ("Bold Italic Underline Strike", s);
    ElemFontStyleToString(s, 4 | 1);
    EXPECT_STREQ("Bold Underline", s);
    ElemFontStyleToString(s, 8);
    EXPECT_STREQ("Strike", s);
}

// The string is both input and output: style words are taken from the front until the first word
// that is not one, and the trimmed rest stays as the name. "Times New Roman bold" therefore keeps
// its last word and yields 0, because the scan stops at "Times".
TEST(ElemFontStyle, LeadingStyleWordsLeaveTheName)
{
    struct Case {
        const char* in;
        const char* name;
        int bits;
    } cases[] = {
        {"bold italic Times New Roman", "Times New Roman", 3},
        {"  Bold,  Courier New ", "Courier New", 1},
        {"Times New Roman bold", "Times New Roman bold", 0},
        {"underline", "", 4},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        CString text = c.in;
        int bits = -1;
        ParseElemFontStyleAndName(text, bits);
        EXPECT_STREQ(c.name, text) << c.in;
        EXPECT_EQ(c.bits, bits) << c.in;
    }
}

TEST(ElemFontStyle, LogfontRoundTrip)
{
    LOGFONTA lf = {};
    lf.lfHeight = -12;
    StyleToLogfont(lf, 1 | 8);
    EXPECT_EQ(700, lf.lfWeight);
    EXPECT_EQ(0, lf.lfItalic);
    EXPECT_EQ(0, lf.lfUnderline);
    EXPECT_EQ(1, lf.lfStrikeOut);
    EXPECT_EQ(-12, lf.lfHeight);  // other fields untouched
    int style = 0;
    LogfontToStyle(lf, style);
    EXPECT_EQ(9, style);
    // The same record is used again on purpose. It still holds weight 700 and strikeout from the
    // call before, so both must be reset, not just the new flags added. Likewise style still holds
    // 9, and expecting 6 shows it is overwritten; merging would give 15.
    StyleToLogfont(lf, 2 | 4);
    EXPECT_EQ(400, lf.lfWeight);
    LogfontToStyle(lf, style);
    EXPECT_EQ(6, style);
}

TEST(ElemFontSpec, SplitTrimsQuotesAndClampsSizes)
{
    // One string covers each size rule: no size, an empty size and +0 all give 0, 12 passes
    // through, 3 is raised to 20 and 100 is cut to 72.
    auto items = elemfont::SplitSpec(" 'Lucida Console' , Arial+12,x+3, y+100,z+,w+0,\"q\"+9");
    // Fatal on purpose, since the checks below index up to items[6].
    ASSERT_EQ(7u, items.size());
    EXPECT_EQ("Lucida Console", items[0].face);
    EXPECT_EQ(0, items[0].size);
    EXPECT_EQ("Arial", items[1].face);
    EXPECT_EQ(12, items[1].size);
    EXPECT_EQ(20, items[2].size);  // 3 becomes 20, not 8
    EXPECT_EQ(72, items[3].size);
    EXPECT_EQ("z", items[4].face);
    EXPECT_EQ(0, items[4].size);
    EXPECT_EQ(0, items[5].size);
    EXPECT_EQ("\"q\"", items[6].face);  // quotes stay unless the item is quoted whole
}

// The installed faces of a pretend system, without case.
struct FakeFonts {
    // Entries must be lower case, because FakeCheck lowers the name it is asked for before looking
    // it up.
    std::set<std::string> faces;
    int asked = 0;
};

bool FakeCheck(const std::string& face, void* data)
{
    FakeFonts* f = static_cast<FakeFonts*>(data);
    ++f->asked;
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char c : face) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return f->faces.count(lower) != 0;
}

// Items are tried from left to right, and generic names are mapped to a real face before the
// check. For "Verdana,sans-serif+12", Verdana is not in the set, so sans-serif becomes "ms sans
// serif", which is. When nothing matches, the whole specification comes back as the face, sizes
// included.
TEST(ElemFontSpec, ResolveTable)
{
    FakeFonts fonts;
    fonts.faces = {"arial", "ms sans serif", "courier", "lucida console"};
    struct Case {
        const char* spec;
        const char* face;
        elemfont::Resolved result;
    } cases[] = {
        {"Arial,sans-serif+12", "Arial", elemfont::kFound},
        {"Verdana,sans-serif+12", "ms sans serif", elemfont::kFound},
        {"'Lucida Console',monospace", "Lucida Console", elemfont::kFound},
        {"'Nope Mono',monospace", "courier", elemfont::kFound},
        {"Verdana+10, Tahoma", "Verdana+10, Tahoma", elemfont::kNoneFound},
        {"serif", "serif", elemfont::kNoneFound},  // "ms serif" not installed either
        {"  arial  +  14 ", "arial", elemfont::kFound},
        {"Verdana,,Arial", "keep", elemfont::kFound},  // an empty face ends the search untouched
        {"Verdana+3, \"Courier\"+100", "Verdana+3, \"Courier\"+100", elemfont::kNoneFound},  // quoted, not whole
        {"Verdana+3, \"Courier\"", "Courier", elemfont::kFound},
        {"Nope+0, MONOSPACE+12", "courier", elemfont::kFound},
        {"fantasy+9", "fantasy+9", elemfont::kNoneFound},  // "system" not installed here
        {"", "keep", elemfont::kEmptySpec},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that "keep" in the table means the resolver did not write to the
        // face.
        std::string face = "keep";
        EXPECT_EQ(c.result, elemfont::ResolveSpec(c.spec, FakeCheck, &fonts, face)) << c.spec;
        EXPECT_EQ(c.face, face) << c.spec;
    }
}

TEST(ElemFontSpec, FindElemFontOnARealWindow)
{
    ParentWindow top(300, 200);
    // A face the system has, and one it cannot have.
    CString def;
    // Using the system's own default face keeps the test independent of which fonts a machine has.
    GetDefaultElemFontName(def);
    ASSERT_FALSE(def.IsEmpty());

    CString face;
    FindElemFont(top.Wnd(), "No Such Face 1234," + def + "+12", face);
    EXPECT_STREQ(def, face);

    FindElemFont(top.Wnd(), "No Such Face 1234+12, Neither 5678", face);
    EXPECT_STREQ("No Such Face 1234+12, Neither 5678", face);

    FindElemFont(top.Wnd(), "", face);
    EXPECT_STREQ(def, face);
    // The face already equals the default after the previous call, so it is spoiled here to prove
    // that a null specification also writes it.
    face = "x";
    FindElemFont(top.Wnd(), nullptr, face);
    EXPECT_STREQ(def, face);

    // Without a window nothing is asked: the first face wins.
    FindElemFont(nullptr, "No Such Face 1234, Arial", face);
    EXPECT_STREQ("No Such Face 1234", face);
}

TEST(ElemFontSpec, DefaultFontSizeIsPositive)
{
    ParentWindow top(300, 200);
    int points = 0;
    GetDefaultElemFontSize(top.Wnd(), points, 1);
    EXPECT_GT(points, 0);
    EXPECT_LT(points, 72);
}

TEST(ElemFontTemp, MissingFontFilesAreRefusedQuietly)
{
    InstallTempFont("Z:\\no\\such\\font.ttf");
    InstallTempFont("");
    InstallTempFont(nullptr);
    UninstallTempFonts();
    // A second call, with nothing left to remove, must be harmless too.
    UninstallTempFonts();
    CString face;
    FindElemFont(nullptr, "font", face);
    EXPECT_STREQ("font", face);
}

}  // namespace

namespace {
// A copy of a system font under a family name nothing else has: every
// "Liberation Mono" in the file (ASCII and UTF-16BE) becomes "Zqtempface Mono".
std::string MakeUniqueFont()
{
    // Drive Z: is where Wine by default maps the Unix root. If the font is absent the stream
    // yields no data, and the empty path returned makes the caller's ASSERT_FALSE stop the test.
    std::ifstream in("Z:\\usr\\share\\fonts\\truetype\\liberation\\LiberationMono-Regular.ttf",
                     std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) return "";
    // Both names have 15 characters, so replacing one with the other moves no bytes and the
    // offsets stored inside the font file stay valid.
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        // The search resumes after the inserted text, so a replacement is never scanned again.
        for (size_t at = data.find(from); at != std::string::npos; at = data.find(from, at + to.size()))
            data.replace(at, from.size(), to);
    };
    auto wide = [](const std::string& s) {
        std::string w;
        // UTF-16BE puts a zero byte before each ASCII character, turning the 15-character name
        // into 30 bytes. The plain search cannot match that form, hence the two passes.
        for (char c : s) w += std::string(1, '\0') + c;
        return w;
    };
    replaceAll("Liberation Mono", "Zqtempface Mono");
    replaceAll(wide("Liberation Mono"), wide("Zqtempface Mono"));
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "zqtempface.ttf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out for installing.
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    return path;
}
} // namespace

TEST(ElemFontTemp, AnInstalledFontFileIsFoundByItsFace)
{
    ParentWindow top(300, 200);
    std::string path = MakeUniqueFont();
    ASSERT_FALSE(path.empty()) << "no system font to copy";
    CString def, face;
    GetDefaultElemFontName(def);
    const CString spec = "Zqtempface Mono, " + def;
    // Asking before the install matters: it shows the face is really unknown, and it gives any
    // remembered "not found" answer a chance to spoil the lookups made afterwards.
    EXPECT_EQ(0, ElemFontInstalled(top.Wnd(), "Zqtempface Mono"));
    FindElemFont(top.Wnd(), spec, face);
    EXPECT_STREQ(def, face);

    InstallTempFont(path.c_str());
    InstallTempFont(path.c_str());  // once is enough
    EXPECT_EQ(1, ElemFontInstalled(top.Wnd(), "Zqtempface Mono"));
    // A face looked for before the file came is found now.
    FindElemFont(top.Wnd(), spec, face);
    EXPECT_STREQ("Zqtempface Mono", face);
    UninstallTempFonts();
}
