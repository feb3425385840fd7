/*
 * Describes the settable parameters of each element kind as static tables and uses them to turn
 * value text into element fields and back. Each row pairs a parameter name with a value form and a
 * function that finds the field in an element. On first use the rows are gathered into one list
 * per kind, which FindParam searches. ParseInto and FormatOf then take a row, fetch the untyped
 * field pointer and cast it by the row's form, so the form must match the member's real type.
 * Factories for new and shared default elements work from the same kind numbers.
 */
#include "params.h"

#include <cstdio>
#include <cstring>

namespace skin {

namespace {

// Makes a captureless lambda, which converts to the plain function pointer in ParamDesc. The
// downcast is unchecked, so a row may only be applied to an element of class Cls or one derived
// from it; looking rows up by the element's own kind ensures that.
#define FIELD(Cls, member) [](IElem& e) -> void* { return &static_cast<Cls&>(e).member; }

// Kept apart from the window rows because menu and macro elements have an id too but none of the
// window fields.
const ParamDesc kId[] = {
    {"id", PType::Text, FIELD(IElem, id), nullptr},
};

// Shared by all window kinds. An Enum row must name its table in the last column, since ParseInto
// and FormatOf translate through it; the other forms leave it null. The anchors are positions like
// "pos" but use the Anchor form, so that "none" can be written for them.
const ParamDesc kWindow[] = {
    {"type", PType::Type, FIELD(IWindowElem, type), nullptr},
    {"pos", PType::Place, FIELD(IWindowElem, pos), nullptr},
    {"anchor1", PType::Anchor, FIELD(IWindowElem, anchor1), nullptr},
    {"anchor2", PType::Anchor, FIELD(IWindowElem, anchor2), nullptr},
    {"size", PType::Size, FIELD(IWindowElem, size), nullptr},
    {"font-family", PType::Text, FIELD(IWindowElem, fontFamily), nullptr},
    {"font-style", PType::Text, FIELD(IWindowElem, fontStyle), nullptr},
    {"font-size", PType::Number, FIELD(IWindowElem, fontSize), nullptr},
    {"text-color", PType::Color, FIELD(IWindowElem, textColor), nullptr},
    {"background-color", PType::Color, FIELD(IWindowElem, backColor), nullptr},
    {"is-visible", PType::Flag, FIELD(IWindowElem, isVisible), nullptr},
    {"is-disabled", PType::Flag, FIELD(IWindowElem, isDisabled), nullptr},
    {"is-transparent", PType::Flag, FIELD(IWindowElem, isTransparent), nullptr},
    {"is-default", PType::Flag, FIELD(IWindowElem, isDefault), nullptr},
    {"border", PType::Enum, FIELD(IWindowElem, border), &borderTable},
    {"focus", PType::Flag, FIELD(IWindowElem, focus), nullptr},
    {"drop-zone", PType::Flag, FIELD(IWindowElem, dropZone), nullptr},
    {"context-menu", PType::Text, FIELD(IWindowElem, contextMenu), nullptr},
    {"right-click", PType::Flag, FIELD(IWindowElem, rightClick), nullptr},
    {"saved-params", PType::Text, FIELD(IWindowElem, savedParams), nullptr},
    {"on-size", PType::Text, FIELD(IWindowElem, onSize), nullptr},
    {"flash", PType::Number, FIELD(IWindowElem, flash), nullptr},
};

const ParamDesc kMain[] = {
    {"title", PType::Text, FIELD(IMainElem, title), nullptr},
    {"title-bar", PType::Flag, FIELD(IMainElem, titleBar), nullptr},
    {"status-bar", PType::Flag, FIELD(IMainElem, statusBar), nullptr},
    {"can-close", PType::Flag, FIELD(IMainElem, canClose), nullptr},
    {"can-minimize", PType::Flag, FIELD(IMainElem, canMinimize), nullptr},
    {"can-resize", PType::Flag, FIELD(IMainElem, canResize), nullptr},
    {"is-pane", PType::Flag, FIELD(IMainElem, isPane), nullptr},
    {"is-minimized", PType::Flag, FIELD(IMainElem, isMinimized), nullptr},
    {"is-maximized", PType::Flag, FIELD(IMainElem, isMaximized), nullptr},
    {"image", PType::Text, FIELD(IMainElem, image), nullptr},
    {"transparent-color", PType::Color, FIELD(IMainElem, transparentColor), nullptr},
    {"alpha", PType::Number, FIELD(IMainElem, alpha), nullptr},
    {"image-mode", PType::Enum, FIELD(IMainElem, imageMode), &modeTable},
    {"keep-aspect", PType::Flag, FIELD(IMainElem, keepAspect), nullptr},
    {"scroll", PType::Enum, FIELD(IMainElem, scroll), &scrollTable},
    {"icon", PType::Text, FIELD(IMainElem, icon), nullptr},
    {"on-close", PType::Text, FIELD(IMainElem, onClose), nullptr},
    {"macro", PType::Text, FIELD(IMainElem, macro), nullptr},
    {"menu", PType::Text, FIELD(IMainElem, menu), nullptr},
};

const ParamDesc kChild[] = {
    {"left", PType::Text, FIELD(IChildElem, left), nullptr},
    {"right", PType::Text, FIELD(IChildElem, right), nullptr},
    {"vertical", PType::Flag, FIELD(IChildElem, vertical), nullptr},
    {"splitter", PType::Number, FIELD(IChildElem, splitter), nullptr},
    {"show-splitter", PType::Flag, FIELD(IChildElem, showSplitter), nullptr},
    {"lock", PType::Enum, FIELD(IChildElem, lock), &lockTable},
};

// "image-mode" uses the same modeTable as the main element's row, so both accept the same names,
// though each row points at its own class's field.
const ParamDesc kLabel[] = {
    {"text", PType::Text, FIELD(ILabelElem, text), nullptr},
    {"image", PType::Text, FIELD(ILabelElem, image), nullptr},
    {"image-mode", PType::Enum, FIELD(ILabelElem, imageMode), &modeTable},
    {"keep-aspect", PType::Flag, FIELD(ILabelElem, keepAspect), nullptr},
    {"align", PType::Enum, FIELD(ILabelElem, align), &alignTable},
    {"text-wrap", PType::Flag, FIELD(ILabelElem, textWrap), nullptr},
};

const ParamDesc kButton[] = {
    {"text", PType::Text, FIELD(IButtonElem, text), nullptr},
    {"image", PType::Text, FIELD(IButtonElem, image), nullptr},
    {"command", PType::Text, FIELD(IButtonElem, command), nullptr},
    {"flat", PType::Flag, FIELD(IButtonElem, flat), nullptr},
    {"stretch", PType::Flag, FIELD(IButtonElem, stretch), nullptr},
    {"is-checked", PType::Flag, FIELD(IButtonElem, isChecked), nullptr},
    {"group", PType::Text, FIELD(IButtonElem, group), nullptr},
    {"button-type", PType::Enum, FIELD(IButtonElem, buttonType), &buttonTable},
};

const ParamDesc kOutput[] = {
    {"link-color", PType::Color, FIELD(IOutputElem, linkColor), nullptr},
    {"visited-link-color", PType::Color, FIELD(IOutputElem, visitedColor), nullptr},
    {"style", PType::Text, FIELD(IOutputElem, style), nullptr},
    {"http-images", PType::Flag, FIELD(IOutputElem, httpImages), nullptr},
    {"max-lines", PType::Number, FIELD(IOutputElem, maxLines), nullptr},
    {"image", PType::Text, FIELD(IOutputElem, image), nullptr},
};

const ParamDesc kBrowser[] = {
    {"show-history", PType::Flag, FIELD(IBrowserElem, showHistory), nullptr},
    {"show-url", PType::Flag, FIELD(IBrowserElem, showUrl), nullptr},
    {"use-title", PType::Flag, FIELD(IBrowserElem, useTitle), nullptr},
    {"auto-format", PType::Flag, FIELD(IBrowserElem, autoFormat), nullptr},
    {"on-show", PType::Text, FIELD(IBrowserElem, onShow), nullptr},
    {"on-hide", PType::Text, FIELD(IBrowserElem, onHide), nullptr},
};

// "icon-size" is a single number while "drawn-size" is a width and height pair, so the two take
// different value text.
const ParamDesc kMap[] = {
    {"icon-size", PType::Number, FIELD(IMapElem, iconSize), nullptr},
    {"text-mode", PType::Flag, FIELD(IMapElem, textMode), nullptr},
    {"on-show", PType::Text, FIELD(IMapElem, onShow), nullptr},
    {"on-hide", PType::Text, FIELD(IMapElem, onHide), nullptr},
    {"drawn-size", PType::Size, FIELD(IMapElem, drawnSize), nullptr},
};

const ParamDesc kInfo[] = {
    {"tab-font-family", PType::Text, FIELD(IInfoElem, tabFontFamily), nullptr},
    {"tab-font-size", PType::Number, FIELD(IInfoElem, tabFontSize), nullptr},
    {"tab-font-style", PType::Text, FIELD(IInfoElem, tabFontStyle), nullptr},
    {"highlight-color", PType::Color, FIELD(IInfoElem, highlightColor), nullptr},
    {"tab-text-color", PType::Color, FIELD(IInfoElem, tabTextColor), nullptr},
    {"tab-background-color", PType::Color, FIELD(IInfoElem, tabBackColor), nullptr},
    {"allow-html", PType::Flag, FIELD(IInfoElem, allowHtml), nullptr},
    {"multi-line", PType::Flag, FIELD(IInfoElem, multiLine), nullptr},
    {"on-show", PType::Text, FIELD(IInfoElem, onShow), nullptr},
    {"on-hide", PType::Text, FIELD(IInfoElem, onHide), nullptr},
    {"on-tab", PType::Text, FIELD(IInfoElem, onTab), nullptr},
};

const ParamDesc kInput[] = {
    {"command", PType::Text, FIELD(IInputElem, command), nullptr},
    {"text", PType::Text, FIELD(IInputElem, text), nullptr},
    {"multi-line", PType::Flag, FIELD(IInputElem, multiLine), nullptr},
    {"password", PType::Flag, FIELD(IInputElem, password), nullptr},
    {"non-command", PType::Flag, FIELD(IInputElem, nonCommand), nullptr},
};

// Names such as "multi-line" and "on-tab" also occur in the info table, but with another class's
// field behind them. A row found for one kind must therefore not be used on an element of another.
const ParamDesc kTab[] = {
    {"tabs", PType::Text, FIELD(ITabElem, tabs), nullptr},
    {"current-tab", PType::Text, FIELD(ITabElem, currentTab), nullptr},
    {"multi-line", PType::Flag, FIELD(ITabElem, multiLine), nullptr},
    {"on-tab", PType::Text, FIELD(ITabElem, onTab), nullptr},
};

// "cells" and "cell-span" use the "WxH" form, while "current-cell" uses "x,y".
const ParamDesc kGrid[] = {
    {"cells", PType::Size, FIELD(IGridElem, cells), nullptr},
    {"current-cell", PType::Place, FIELD(IGridElem, currentCell), nullptr},
    {"show-lines", PType::Enum, FIELD(IGridElem, showLines), &lineTable},
    {"small-icons", PType::Flag, FIELD(IGridElem, smallIcons), nullptr},
    {"http-images", PType::Flag, FIELD(IGridElem, httpImages), nullptr},
    {"cell-span", PType::Size, FIELD(IGridElem, cellSpan), nullptr},
    {"link-color", PType::Color, FIELD(IGridElem, linkColor), nullptr},
    {"visited-link-color", PType::Color, FIELD(IGridElem, visitedColor), nullptr},
    {"line-color", PType::Color, FIELD(IGridElem, lineColor), nullptr},
    {"style", PType::Text, FIELD(IGridElem, style), nullptr},
    {"is-list", PType::Flag, FIELD(IGridElem, isList), nullptr},
    {"show-names", PType::Flag, FIELD(IGridElem, showNames), nullptr},
};

const ParamDesc kBar[] = {
    {"value", PType::Number, FIELD(IBarElem, value), nullptr},
    {"bar-color", PType::Color, FIELD(IBarElem, barColor), nullptr},
    {"is-slider", PType::Flag, FIELD(IBarElem, isSlider), nullptr},
    {"width", PType::Number, FIELD(IBarElem, width), nullptr},
    {"angle1", PType::Number, FIELD(IBarElem, angle1), nullptr},
    {"angle2", PType::Number, FIELD(IBarElem, angle2), nullptr},
    {"dir", PType::Enum, FIELD(IBarElem, dir), &dirTable},
    {"on-change", PType::Text, FIELD(IBarElem, onChange), nullptr},
};

// Menu elements get these rows after the id row and none of the window rows, so shared names such
// as "is-disabled" and "saved-params" are listed again for their own fields.
const ParamDesc kMenu[] = {
    {"name", PType::Text, FIELD(IMenuElem, name), nullptr},
    {"command", PType::Text, FIELD(IMenuElem, command), nullptr},
    {"category", PType::Text, FIELD(IMenuElem, category), nullptr},
    {"index", PType::Number, FIELD(IMenuElem, index), nullptr},
    {"is-checked", PType::Flag, FIELD(IMenuElem, isChecked), nullptr},
    {"can-check", PType::Flag, FIELD(IMenuElem, canCheck), nullptr},
    {"group", PType::Text, FIELD(IMenuElem, group), nullptr},
    {"is-disabled", PType::Flag, FIELD(IMenuElem, isDisabled), nullptr},
    {"saved-params", PType::Text, FIELD(IMenuElem, savedParams), nullptr},
};

const ParamDesc kMacro[] = {
    {"name", PType::Text, FIELD(IMacroElem, name), nullptr},
    {"command", PType::Text, FIELD(IMacroElem, command), nullptr},
    {"is-disabled", PType::Flag, FIELD(IMacroElem, isDisabled), nullptr},
};

#undef FIELD

// Stores the addresses of the rows, not copies, so the table passed in must outlive the list. The
// tables here are static and do.
template <size_t N>
void Append(std::vector<const ParamDesc*>& out, const ParamDesc (&table)[N])
{
    for (const ParamDesc& d : table)
        out.push_back(&d);
}

// One row list per kind, indexed directly by kind number, so KindMacro must stay the highest kind.
// A number without rows keeps an empty list.
struct Tables {
    std::vector<const ParamDesc*> byKind[IElem::KindMacro + 1];

    Tables()
    {
        // The shared rows go in first for every window kind, so the kind's own rows appended below
        // follow them. This gives the id, window, own order that the header promises.
        for (int k = IWindowElem::TypeFirst; k <= IWindowElem::TypeLast; ++k) {
            Append(byKind[k], kId);
            Append(byKind[k], kWindow);
        }
        Append(byKind[IWindowElem::TypeMain], kMain);
        Append(byKind[IWindowElem::TypeChild], kChild);
        Append(byKind[IWindowElem::TypeLabel], kLabel);
        Append(byKind[IWindowElem::TypeButton], kButton);
        Append(byKind[IWindowElem::TypeOutput], kOutput);
        Append(byKind[IWindowElem::TypeBrowser], kBrowser);
        Append(byKind[IWindowElem::TypeMap], kMap);
        Append(byKind[IWindowElem::TypeInfo], kInfo);
        Append(byKind[IWindowElem::TypeInput], kInput);
        Append(byKind[IWindowElem::TypeTab], kTab);
        Append(byKind[IWindowElem::TypeGrid], kGrid);
        Append(byKind[IWindowElem::TypeBar], kBar);
        Append(byKind[IElem::KindMenu], kId);
        Append(byKind[IElem::KindMenu], kMenu);
        Append(byKind[IElem::KindMacro], kId);
        Append(byKind[IElem::KindMacro], kMacro);
    }
};

// Built on the first call and kept until the program ends. Initialization of a local static runs
// once even when several threads arrive together.
const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Null gives an empty string. The first loop needs no length check because the terminating zero is
// not a blank; the second stops at zero length, so text of blanks only also comes out empty.
std::string Trimmed(const char* s)
{
    if (!s)
        return std::string();
    while (IsBlank(*s))
        ++s;
    size_t n = std::strlen(s);
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return std::string(s, n);
}

// Accepts the listed words without case and with blanks around them: " Yes " is trimmed to "Yes"
// and stores 1. Other text, including empty or null, returns false and leaves *out as it was,
// which ParseInto relies on for its -1 result.
bool ParseFlag(const char* s, uint8_t* out)
{
    std::string t = Trimmed(s);
    static const char* const yes[] = {"true", "1", "yes", "on"};
    static const char* const no[] = {"false", "0", "no", "off"};
    for (const char* w : yes)
        if (EqualNoCase(t.c_str(), w)) {
            *out = 1;
            return true;
        }
    for (const char* w : no)
        if (EqualNoCase(t.c_str(), w)) {
            *out = 0;
            return true;
        }
    return false;
}

} // namespace

void AppendQuoted(std::string& out, const char* text)
{
    const char* s = text ? text : "";
    mirelith::text::AppendQuoted(out, s, std::strlen(s));
}

// Returns a reference in all cases. For a kind out of range it is a static empty list, so callers
// can loop over the result without a check.
const std::vector<const ParamDesc*>& ParamsOf(int kind)
{
    static const std::vector<const ParamDesc*> none;
    if (kind < IWindowElem::TypeFirst || kind > IElem::KindMacro)
        return none;
    return GetTables().byKind[kind];
}

// A linear search without case. A null name gives null, and so does an unknown kind, because its
// list is empty.
const ParamDesc* FindParam(int kind, const char* name)
{
    if (!name)
        return nullptr;
    for (const ParamDesc* d : ParamsOf(kind))
        if (EqualNoCase(d->name, name))
            return d;
    return nullptr;
}

// The row must come from the element's own kind: desc.field casts the element to the row's class,
// and the switch casts the result to the type that the form stands for. Neither step is checked at
// run time.
int ParseInto(IElem& elem, const ParamDesc& desc, const char* value)
{
    void* field = desc.field(elem);
    switch (desc.type) {
    case PType::Text:
        *static_cast<IString*>(field) = value;
        return 1;
    case PType::Flag:
        return ParseFlag(value, static_cast<uint8_t*>(field)) ? 1 : -1;
    case PType::Number:
        return static_cast<IValue*>(field)->Parse(value) ? 1 : -1;
    case PType::Color:
        return static_cast<IColor*>(field)->Parse(value) ? 1 : -1;
    // Parsing works on a temporary bound to the row's table and starting from the current value.
    // It is assigned back only on success, so text that fails to parse leaves the field untouched.
    case PType::Enum: {
        IEnum* e = static_cast<IEnum*>(field);
        IEnum parsed(desc.table, e->value);
        if (!parsed.Parse(value))
            return -1;
        *e = parsed;
        return 1;
    }
    case PType::Place:
        return static_cast<IPosition*>(field)->Parse(value) ? 1 : -1;
    case PType::Size:
        return static_cast<ISize*>(field)->Parse(value) ? 1 : -1;
    // Blank text, null or "none" stores -1,-1, the pair that FormatOf writes as "none". Other text
    // is read as a position.
    case PType::Anchor: {
        std::string t = Trimmed(value);
        if (t.empty() || EqualNoCase(t.c_str(), "none")) {
            *static_cast<IPosition*>(field) = IPosition(-1, -1);
            return 1;
        }
        return static_cast<IPosition*>(field)->Parse(t.c_str()) ? 1 : -1;
    }
    case PType::Type: {
        // The kind of an element is fixed; a value naming its own kind is accepted.
        std::string t = Trimmed(value);
        return IWindowElem::string2type(t.c_str()) == elem.GetKind() ? 1 : -1;
    }
    }
    return -1;
}

// The counterpart of ParseInto, with the same demand that the row fit the element's kind. Each
// case builds its result as a std::string before the function returns, so no pointer into buf
// escapes.
std::string FormatOf(const IElem& elem, const ParamDesc& desc)
{
    // The row's accessor takes a non-const element, hence the const_cast. The cases below only
    // read through the pointer.
    void* field = desc.field(const_cast<IElem&>(elem));
    char buf[64];
    switch (desc.type) {
    case PType::Text:
        return static_cast<IString*>(field)->Get();
    case PType::Flag:
        return *static_cast<uint8_t*>(field) ? "true" : "false";
    case PType::Number: {
        const IValue* v = static_cast<IValue*>(field);
        v->Format(buf, sizeof buf);
        // A float formatted as "2" becomes "2.0". Text with a point or an exponent is already
        // recognizable as a float, and the search for "n" keeps "nan" and "inf" from getting a
        // suffix.
        std::string s = buf;
        // A whole float keeps a point so that it reads back as a float.
        if (v->isFloat && s.find_first_of(".eEnN") == std::string::npos)
            s += ".0";
        return s;
    }
    case PType::Color:
        return static_cast<IColor*>(field)->Format(buf, sizeof buf);
    case PType::Enum: {
        const IEnum* e = static_cast<IEnum*>(field);
        // The name is looked up through the row's table and not through the field's own binding. A
        // value without a name in the table is written as its decimal number, so 7 would give "7".
        IEnum bound(desc.table, e->value);
        if (const char* name = bound.Name())
            return name;
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(e->value));
        return buf;
    }
    case PType::Place:
        return static_cast<IPosition*>(field)->Format(buf, sizeof buf);
    case PType::Size:
        return static_cast<ISize*>(field)->Format(buf, sizeof buf);
    // Only the full pair -1,-1 means no anchor. A position such as -1,3 is still written as
    // numbers.
    case PType::Anchor: {
        const IPosition* p = static_cast<IPosition*>(field);
        if (p->x == -1 && p->y == -1)
            return "none";
        return p->Format(buf, sizeof buf);
    }
    // The word comes from the element's kind and not from the type field, in line with ParseInto,
    // which compares against the kind and never writes the field.
    case PType::Type: {
        const char* name = IWindowElem::type2string(elem.GetKind());
        return name ? name : "";
    }
    }
    return std::string();
}

// The caller owns the result. Menu and macro kinds are handled here because they are not window
// types; all other numbers go on to type2elem.
IElem* NewElem(int kind, const char* id)
{
    if (kind == IElem::KindMenu)
        return new IMenuElem(id);
    if (kind == IElem::KindMacro)
        return new IMacroElem(id);
    return IWindowElem::type2elem(kind, id);
}

// The elements belong to a static that is built on the first call and deletes them at program
// exit, so callers must neither delete nor change them. A kind out of range gives null.
const IElem* DefaultElem(int kind)
{
    struct Defaults {
        // The braces null the whole array, so slots the constructor does not fill are harmless to
        // delete and read as null.
        IElem* byKind[IElem::KindMacro + 1] = {};
        Defaults()
        {
            for (int k = IWindowElem::TypeFirst; k <= IElem::KindMacro; ++k)
                byKind[k] = NewElem(k, nullptr);
        }
        ~Defaults()
        {
            for (IElem* e : byKind)
                delete e;
        }
    };
    static const Defaults defaults;
    if (kind < IWindowElem::TypeFirst || kind > IElem::KindMacro)
        return nullptr;
    return defaults.byKind[kind];
}

const char* KindWord(int kind)
{
    // The position in this array is the kind number: "main" is at 1, "bar" at 12, "menu" at 13 and
    // "macro" at 14. A new kind needs its word at the matching place, and index 0 is only a
    // filler.
    static const char* const words[] = {nullptr, "main", "child", "label", "button", "output",
                                        "browser", "map", "info", "input", "tab", "grid",
                                        "bar", "menu", "macro"};
    if (kind < 1 || kind > IElem::KindMacro)
        return nullptr;
    return words[kind];
}

} // namespace skin
