/*
 * Gives skin elements their access to parameters by name, their text and XML forms, and the
 * defaults of each kind. Reading and writing go through parameter descriptions looked up by the
 * element's kind: skin::FormatOf turns a field into text and skin::ParseInto turns text into a
 * field. Listing, comparing and XML output walk the same descriptions, so they agree on what an
 * element holds. Text results are malloc'd copies for the caller to free, while ListParams
 * allocates its array with new[].
 */
#include "mirelith/skin_elem.h"

#include "params.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const IEnumEntry kBorder[] = {{"none", 0}, {"line", 1}, {"sunken", 2}};
const IEnumEntry kMode[] = {{"center", 0}, {"stretch", 1}, {"tile", 2}};
const IEnumEntry kScroll[] = {{"none", 0}, {"vertical", 1}, {"horizontal", 2}, {"both", 3}};
const IEnumEntry kLock[] = {{"none", 0}, {"left", 1}, {"right", 2}};
// Each side is one bit: top 1, bottom 2, right 4, left 8. Corners are sums, so top-left is 1 + 8 =
// 9 and bottom-right is 2 + 4 = 6.
const IEnumEntry kAlign[] = {{"center", 0}, {"top", 1}, {"bottom", 2}, {"right", 4}, {"left", 8},
                             {"top-right", 5}, {"top-left", 9}, {"bottom-right", 6},
                             {"bottom-left", 10}};
const IEnumEntry kButton[] = {{"push", 0}, {"pushbox", 1}, {"checkbox", 2}, {"radio", 3}};
const IEnumEntry kLine[] = {{"none", 0}, {"horizontal", 1}, {"vertical", 2}, {"both", 3}};
const IEnumEntry kDir[] = {{"north", 1}, {"south", 2}, {"east", 4}, {"west", 8},
                           {"clockwise", 16}, {"counterclockwise", 32}};

// Takes the entry count from the array's own type, so adding an entry above needs no second
// change.
template <size_t N>
constexpr IEnumTable Table(const IEnumEntry (&e)[N])
{
    return IEnumTable{e, static_cast<int>(N)};
}

// Indexed directly by type number, so the order must follow the Type constants. Slot 0 is null
// because string2type uses 0 for "no such type".
const char* const kTypeNames[] = {nullptr, "MAIN", "CHILD", "LABEL", "BUTTON", "OUTPUT", "BROWSER",
                                  "MAP", "INFO", "INPUT", "TAB", "GRID", "BAR"};

// Copies the text with its terminator. The caller frees it with std::free, and null means memory
// ran out.
char* DupString(const std::string& s)
{
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p)
        std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

void AppendXmlEscaped(std::string& out, const std::string& s)
{
    static const char hex[] = "0123456789abcdef";
    // The unsigned type matters: as negative chars, bytes from 0x80 up would pass the c < 0x20
    // test and index hex out of range.
    for (unsigned char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default:
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) {
                // Other control characters become two-digit hex references, so byte 0x1b is
                // written as 1b between this prefix and a semicolon.
                out += "&#x";
                out += hex[c >> 4];
                out += hex[c & 15];
                out += ';';
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

} // namespace

const IEnumTable borderTable = Table(kBorder);
const IEnumTable modeTable = Table(kMode);
const IEnumTable scrollTable = Table(kScroll);
const IEnumTable lockTable = Table(kLock);
const IEnumTable alignTable = Table(kAlign);
const IEnumTable buttonTable = Table(kButton);
const IEnumTable lineTable = Table(kLine);
const IEnumTable dirTable = Table(kDir);

// ---- IElem ----

IElem::~IElem() {}

void IElem::SetParams(IParam* params, int count)
{
    if (!params)
        return;
    for (int i = 0; i < count; ++i) {
        IParam& p = params[i];
        if (p.name.IsEmpty())
            continue;
        // Only accepted entries are marked. Unnamed or refused ones keep whatever flag the caller
        // left in them.
        if (SetParam(p.name.Get(), p.value.text) != 0)
            p.taken = 1;
    }
}

void IElem::GetParams(IParam* params, int count) const
{
    if (!params)
        return;
    for (int i = 0; i < count; ++i) {
        IParam& p = params[i];
        const skin::ParamDesc* d = skin::FindParam(GetKind(), p.name.text);
        // A name this kind doesn't have leaves the entry's value and flag as they were.
        if (!d)
            continue;
        p.value = skin::FormatOf(*this, *d).c_str();
        p.taken = 1;
    }
}

int IElem::ListParams(IParam** params) const
{
    if (!params)
        return 0;
    const std::vector<const skin::ParamDesc*>& list = skin::ParamsOf(GetKind());
    *params = nullptr;
    if (list.empty())
        return 0;
    // Ownership passes to the caller, who must use delete[]. An element without parameters gives
    // null and a count of 0.
    IParam* out = new IParam[list.size()];
    for (size_t i = 0; i < list.size(); ++i) {
        out[i].name = list[i]->name;
        out[i].value = skin::FormatOf(*this, *list[i]).c_str();
        out[i].taken = 1;
    }
    *params = out;
    return static_cast<int>(list.size());
}

int IElem::Write(FILE* file) const
{
    if (!file)
        return 0;
    std::string text;
    skin::AppendElemBlock(text, *this);
    // The whole block goes out in one write, and a short write is reported as 0.
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 1 : 0;
}

char* IElem::FormatXML() const
{
    const char* word = skin::KindWord(GetKind());
    std::string out = "<";
    out += word ? word : "elem";
    if (!id.IsEmpty()) {
        out += " id=\"";
        AppendXmlEscaped(out, id.Get());
        out += '"';
    }
    out += '>';
    // The body is a block of its own that has to be freed here. If it is null, the element is
    // written with nothing inside.
    if (char* body = FormatXMLBody()) {
        out += body;
        std::free(body);
    }
    out += "</";
    out += word ? word : "elem";
    out += '>';
    return DupString(out);
}

char* IElem::FormatXMLBody() const
{
    std::string out;
    for (const skin::ParamDesc* d : skin::ParamsOf(GetKind())) {
        // The id already stands as an attribute in the opening tag written by FormatXML, so it
        // isn't repeated as a child.
        if (d->type == skin::PType::Type || std::strcmp(d->name, "id") == 0)
            continue;
        out += '<';
        out += d->name;
        out += '>';
        AppendXmlEscaped(out, skin::FormatOf(*this, *d));
        out += "</";
        out += d->name;
        out += '>';
    }
    return DupString(out);
}

int IElem::SetParam(const char* name, const char* value)
{
    const skin::ParamDesc* d = skin::FindParam(GetKind(), name);
    if (!d)
        return 0;
    return skin::ParseInto(*this, *d, value);
}

char* IElem::GetParam(const char* name) const
{
    const skin::ParamDesc* d = skin::FindParam(GetKind(), name);
    if (!d)
        return nullptr;
    return DupString(skin::FormatOf(*this, *d));
}

bool IElem::Equals(const IElem& other) const
{
    if (GetKind() != other.GetKind())
        return false;
    // Fields are compared through their text, so values that format alike count as equal. Fields
    // without a parameter description play no part.
    for (const skin::ParamDesc* d : skin::ParamsOf(GetKind()))
        if (skin::FormatOf(*this, *d) != skin::FormatOf(other, *d))
            return false;
    return true;
}

// ---- IWindowElem ----

IWindowElem::IWindowElem(int elemType, int width, int height)
    : type(elemType), pos(0, 0), anchor1(-1, -1), anchor2(-1, -1), size(width, height),
      isVisible(1), isDisabled(0), isTransparent(0), isDefault(0), border(&borderTable, 0),
      focus(0), dropZone(0), rightClick(0)
{
}

const char* IWindowElem::type2string(int elemType)
{
    // The range test has to come before the lookup, since the number is used as an array index.
    if (elemType < TypeFirst || elemType > TypeLast)
        return nullptr;
    return kTypeNames[elemType];
}

int IWindowElem::string2type(const char* name)
{
    if (!name)
        return 0;
    for (int t = TypeFirst; t <= TypeLast; ++t)
        if (skin::EqualNoCase(name, kTypeNames[t]))
            return t;
    // Both older-style words map to the main type; case is ignored, as it is for the names in the
    // table.
    if (skin::EqualNoCase(name, "window") || skin::EqualNoCase(name, "pane"))
        return TypeMain;
    return 0;
}

// The caller owns the new element. An unknown type number gives null.
IWindowElem* IWindowElem::type2elem(int elemType, const char* elemId)
{
    switch (elemType) {
    case TypeMain: return new IMainElem(elemId);
    case TypeChild: return new IChildElem(elemId);
    case TypeLabel: return new ILabelElem(elemId);
    case TypeButton: return new IButtonElem(elemId);
    case TypeOutput: return new IOutputElem(elemId);
    case TypeBrowser: return new IBrowserElem(elemId);
    case TypeMap: return new IMapElem(elemId);
    case TypeInfo: return new IInfoElem(elemId);
    case TypeInput: return new IInputElem(elemId);
    case TypeTab: return new ITabElem(elemId);
    case TypeGrid: return new IGridElem(elemId);
    case TypeBar: return new IBarElem(elemId);
    default: return nullptr;
    }
}

// ---- the kinds and their defaults ----

IMainElem::IMainElem() : IMainElem(nullptr) {}
IMainElem::IMainElem(const char* elemId)
    : IWindowElem(TypeMain, 640, 480), titleBar(1), statusBar(1), canClose(1), canMinimize(1),
      canResize(1), isPane(0), isMinimized(0), isMaximized(0), alpha(255),
      imageMode(&modeTable, 0), keepAspect(0), scroll(&scrollTable, 0)
{
    // The IWindowElem constructor takes no id, so each window kind sets it in its body.
    id = elemId;
    // Parameter names separated by semicolons; they must match the names in this kind's parameter
    // descriptions.
    savedParams = "pos;size;is-minimized;is-maximized";
}

IChildElem::IChildElem() : IChildElem(nullptr) {}
IChildElem::IChildElem(const char* elemId)
    : IWindowElem(TypeChild, 200, 200), vertical(0), splitter(50), showSplitter(1),
      lock(&lockTable, 0)
{
    id = elemId;
    savedParams = "splitter";
}

ILabelElem::ILabelElem() : ILabelElem(nullptr) {}
ILabelElem::ILabelElem(const char* elemId)
    : IWindowElem(TypeLabel, 60, 20), imageMode(&modeTable, 0), keepAspect(0),
      align(&alignTable, 0), textWrap(0)
{
    id = elemId;
}

IButtonElem::IButtonElem() : IButtonElem(nullptr) {}
IButtonElem::IButtonElem(const char* elemId)
    : IWindowElem(TypeButton, 60, 20), flat(0), stretch(0), isChecked(0),
      buttonType(&buttonTable, 0)
{
    id = elemId;
    savedParams = "is-checked";
}

IOutputElem::IOutputElem() : IOutputElem(nullptr) {}
IOutputElem::IOutputElem(const char* elemId)
    : IWindowElem(TypeOutput, 200, 200), linkColor(0, 0, 255), visitedColor(255, 0, 255),
      httpImages(0), maxLines(1000)
{
    id = elemId;
    // These colours are inherited members, which an initialiser list cannot reach, so they are
    // assigned once the base is built.
    textColor = IColor(0, 0, 0);
    backColor = IColor(255, 255, 255);
    savedParams = "max-lines";
}

IBrowserElem::IBrowserElem() : IBrowserElem(nullptr) {}
IBrowserElem::IBrowserElem(const char* elemId)
    : IWindowElem(TypeBrowser, 200, 200), showHistory(0), showUrl(0), useTitle(0), autoFormat(1)
{
    id = elemId;
}

IMapElem::IMapElem() : IMapElem(nullptr) {}
IMapElem::IMapElem(const char* elemId)
    : IWindowElem(TypeMap, 352, 352), iconSize(0), textMode(0), drawnSize(0, 0)
{
    id = elemId;
    // Replaces the 0 that the IWindowElem constructor has just set.
    dropZone = 1;
    savedParams = "icon-size";
}

IInfoElem::IInfoElem() : IInfoElem(nullptr) {}
IInfoElem::IInfoElem(const char* elemId)
    : IWindowElem(TypeInfo, 200, 200), tabFontSize(0), highlightColor(0, 255, 0),
      tabTextColor(0, 0, 0), allowHtml(1), multiLine(1)
{
    id = elemId;
    backColor = IColor(255, 255, 255);
    dropZone = 1;
}

IInputElem::IInputElem() : IInputElem(nullptr) {}
IInputElem::IInputElem(const char* elemId)
    : IWindowElem(TypeInput, 100, 20), multiLine(0), password(0), nonCommand(0)
{
    id = elemId;
    backColor = IColor(255, 255, 255);
}

ITabElem::ITabElem() : ITabElem(nullptr) {}
ITabElem::ITabElem(const char* elemId) : IWindowElem(TypeTab, 200, 200), multiLine(1)
{
    id = elemId;
}

IGridElem::IGridElem() : IGridElem(nullptr) {}
IGridElem::IGridElem(const char* elemId)
    : IWindowElem(TypeGrid, 200, 200), cells(0, 0), currentCell(0, 0), showLines(&lineTable, 0),
      smallIcons(0), httpImages(0), cellSpan(1, 1), linkColor(0, 0, 255),
      visitedColor(255, 0, 255), lineColor(192, 192, 192), isList(0), showNames(1)
{
    id = elemId;
    backColor = IColor(255, 255, 255);
    dropZone = 1;
}

IBarElem::IBarElem() : IBarElem(nullptr) {}
// The direction value 4 is "east" in kDir.
IBarElem::IBarElem(const char* elemId)
    : IWindowElem(TypeBar, 100, 10), value(0), barColor(255, 255, 255), isSlider(0), width(10),
      angle1(0), angle2(180), dir(&dirTable, 4)
{
    id = elemId;
}

IMenuElem::IMenuElem() : IMenuElem(nullptr) {}
// Built straight on IElem, which takes the id itself, so this kind has none of the window fields
// and type2elem cannot make it.
IMenuElem::IMenuElem(const char* elemId)
    : IElem(elemId), index(0), isChecked(0), canCheck(0), isDisabled(0),
      savedParams("is-checked")
{
}

IMacroElem::IMacroElem() : IMacroElem(nullptr) {}
IMacroElem::IMacroElem(const char* elemId) : IElem(elemId), isDisabled(0) {}
