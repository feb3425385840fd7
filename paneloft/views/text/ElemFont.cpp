/*
 * Finds out which font an element should use and converts its style between flags, LOGFONT fields
 * and text. Face lookups pass through IsInstalled, which asks the system once for a face and
 * remembers the answer in process-wide lists; installing a temporary font clears the negative
 * answers. Parsing of styles and font specifications is left to the elemfont helpers, with thin
 * wrappers here for CString callers. ElemFontDeclarations brings the parts together as CSS text,
 * filling unset values from the stock font.
 */
#include "views/text/ElemFont.h"

#include "mirelith/skin_elem.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "views/text/ElemFontParse.h"

namespace {

// Folds ASCII letters alone, so the keys do not depend on the locale and other bytes stay
// unchanged.
std::string LowerCopy(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return s;
}

// Faces asked of the system once each, kept for the life of the library.
struct FaceLists {
    std::set<std::string> found;    // lower case
    std::set<std::string> missing;  // lower case
    std::vector<std::string> tempFonts;
};

FaceLists& Lists()
{
    static FaceLists lists;
    return lists;
}

int CALLBACK OnFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found)
{
    *reinterpret_cast<int*>(found) = 1;
    // Zero stops the enumeration, as one match is enough. If the face is absent the callback is
    // not run and found stays 0.
    return 0;
}

bool SystemHasFace(HDC dc, const std::string& face)
{
    // The name and its terminating zero must fit lfFaceName, so 31 bytes is the longest face that
    // can be asked for.
    if (face.size() >= LF_FACESIZE) return false;
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(lf.lfFaceName, face.c_str(), face.size() + 1);
    int found = 0;
    EnumFontFamiliesExA(dc, &lf, OnFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found != 0;
}

struct CheckContext {
    HWND hwnd;
    HDC dc;
};

// Has the callback form that ResolveSpec takes. The device context is fetched at the first face
// missing from both lists and then kept in ctx for further faces, so whoever owns ctx must release
// it.
bool IsInstalled(const std::string& face, void* data)
{
    CheckContext* ctx = static_cast<CheckContext*>(data);
    if (!ctx->hwnd) return true;  // no window: nothing to ask
    FaceLists& lists = Lists();
    std::string key = LowerCopy(face);
    if (lists.missing.count(key)) return false;
    if (lists.found.count(key)) return true;
    if (!ctx->dc) ctx->dc = ::GetDC(ctx->hwnd);
    bool has = ctx->dc && SystemHasFace(ctx->dc, face);
    (has ? lists.found : lists.missing).insert(key);
    return has;
}

}  // namespace

LOGFONTA GetDefaultElemFont()
{
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    ::GetObjectA(::GetStockObject(ANSI_VAR_FONT), sizeof lf, &lf);
    return lf;
}

void GetDefaultElemFontName(CString& face)
{
    LOGFONTA lf = GetDefaultElemFont();
    face = lf.lfFaceName;
}

void GetDefaultElemFontSize(CWnd* window, int& points, int metricsFlag)
{
    HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    // The size alone needs only the resolution, the same for every window.
    HDC dc = metricsFlag ? ::GetDC(hwnd) : nullptr;
    int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : CFont::ScreenPixelsPerInch();
    // A resolution of zero would make the MulDiv below fail, so 96 stands in.
    if (dpi <= 0) dpi = 96;
    LOGFONTA lf = GetDefaultElemFont();
    // A negative lfHeight is a character height in pixels: -12 at 96 dpi gives 9 points. A
    // positive one is a cell height and comes out negative here.
    points = -::MulDiv(lf.lfHeight, 72, dpi);
    if (metricsFlag && points < 0 && dc) {
        TEXTMETRICA tm;
        if (::GetTextMetricsA(dc, &tm)) points = ::MulDiv(tm.tmHeight - tm.tmInternalLeading, 72, dpi);
    }
    if (dc) ::ReleaseDC(hwnd, dc);
}

void GetDefaultElemFontStyle(int& style)
{
    LOGFONTA lf = GetDefaultElemFont();
    LogfontToStyle(lf, style);
}

void LogfontToStyle(LOGFONTA& font, int& style)
{
    style = 0;
    // Weights between 401 and 699 count as bold too, so going through StyleToLogfont turns 500
    // into 700.
    if (font.lfWeight > 400) style |= elemfont::kBold;
    if (font.lfItalic) style |= elemfont::kItalic;
    if (font.lfUnderline) style |= elemfont::kUnderline;
    if (font.lfStrikeOut) style |= elemfont::kStrike;
}

void StyleToLogfont(LOGFONTA& font, int style)
{
    font.lfWeight = (style & elemfont::kBold) ? 700 : 400;
    font.lfItalic = (style & elemfont::kItalic) ? 1 : 0;
    font.lfUnderline = (style & elemfont::kUnderline) ? 1 : 0;
    font.lfStrikeOut = (style & elemfont::kStrike) ? 1 : 0;
}

void ParseElemFontStyle(const char* text, int& style) { style = elemfont::ParseStyle(text); }

void ParseElemFontStyleAndName(CString& text, int& style)
{
    std::string s = static_cast<const char*>(text);
    style = elemfont::ParseStyleAndName(s);
    text = s.c_str();
}

void ElemFontStyleToString(CString& text, int style) { text = elemfont::StyleToString(style).c_str(); }

void FindElemFont(CWnd* window, const char* spec, CString& face)
{
    CheckContext ctx{window ? window->GetSafeHwnd() : nullptr, nullptr};
    // Starts from the caller's current face, which ResolveSpec receives as its in and out
    // argument.
    std::string out = static_cast<const char*>(face);
    elemfont::Resolved res = elemfont::ResolveSpec(spec, IsInstalled, &ctx, out);
    if (ctx.dc) ::ReleaseDC(ctx.hwnd, ctx.dc);
    if (res == elemfont::kEmptySpec)
        GetDefaultElemFontName(face);
    else
        face = out.c_str();
}

int ElemFontInstalled(CWnd* window, const char* face)
{
    if (!face || !*face) return 0;
    CheckContext ctx{window ? window->GetSafeHwnd() : nullptr, nullptr};
    // Without a window this is true for every face, so the result is then 1 for any name that is
    // not empty.
    bool has = IsInstalled(face, &ctx);
    if (ctx.dc) ::ReleaseDC(ctx.hwnd, ctx.dc);
    return has ? 1 : 0;
}

void InstallTempFont(const char* path)
{
    if (!path || !*path) return;
    std::vector<std::string>& fonts = Lists().tempFonts;
    // A path is added once, compared by its exact spelling, which keeps adds and removals paired.
    if (std::find(fonts.begin(), fonts.end(), path) != fonts.end()) return;
    if (::AddFontResourceExA(path, FR_PRIVATE, nullptr) > 0) {
        fonts.push_back(path);
        Lists().missing.clear();  // the new file may hold a face asked for before
    }
}

void UninstallTempFonts()
{
    std::vector<std::string>& fonts = Lists().tempFonts;
    // The flags must match those used when adding, or the system does not find the font to remove.
    for (const std::string& path : fonts) ::RemoveFontResourceExA(path.c_str(), FR_PRIVATE, nullptr);
    fonts.clear();
}

void ElemFontDeclarations(const IWindowElem* e, CWnd* window, CString& out)
{
    out.Empty();
    if (!e) return;
    int bits = 0;
    ParseElemFontStyle(e->fontStyle.Get(), bits);
    CString family = e->fontFamily.Get();
    if (family.IsEmpty()) GetDefaultElemFontName(family);
    out.Format("font-family: '%s'; ", static_cast<const char*>(family));
    if (bits & 1) out += "font-weight: bold; ";
    if (bits & 2) out += "font-style: italic; ";
    // Both lines share one declaration, because a second text-decoration would replace the first.
    // Flags 4 and 8 together give "text-decoration: underline line-through; ".
    if (bits & (4 | 8)) {
        out += "text-decoration:";
        if (bits & 4) out += " underline";
        if (bits & 8) out += " line-through";
        out += "; ";
    }
    int points = 0;
    const IValue& size = e->fontSize;
    // A float size within a millionth of zero counts as unset, like integer 0, and takes the
    // default size.
    bool sizeSet = size.isFloat ? (size.f >= 1e-6f || size.f <= -1e-6f) : size.i != 0;
    if (sizeSet)
        points = size.ToInt();
    else
        GetDefaultElemFontSize(window, points, 1);
    CString part;
    part.Format("font-size: %dpt; ", points);
    out += part;
}
