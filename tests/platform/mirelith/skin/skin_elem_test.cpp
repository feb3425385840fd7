// Elements: defaults per kind, type names, parameters by name, copies.
#include "mirelith/skin_elem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Builds an element of the given kind. Menu items and macros have their own classes; all other
// kinds go to the window factory, which returns null for a number outside 1 to 12. The caller owns
// the result.
std::unique_ptr<IElem> Make(int kind, const char* id = "e")
{
    if (kind == IElem::KindMenu)
        return std::unique_ptr<IElem>(new IMenuElem(id));
    if (kind == IElem::KindMacro)
        return std::unique_ptr<IElem>(new IMacroElem(id));
    return std::unique_ptr<IElem>(IWindowElem::type2elem(kind, id));
}

std::string Get(const IElem& e, const char* name)
{
    char* v = e.GetParam(name);
    std::string s = v ? v : "<none>";
    std::free(v);
    return s;
}

} // namespace

TEST(SkinElemTest, TypeNamesAndFactory)
{
    const char* names[] = {"MAIN", "CHILD", "LABEL", "BUTTON", "OUTPUT", "BROWSER",
                           "MAP", "INFO", "INPUT", "TAB", "GRID", "BAR"};
    // Types count from 1 and the names array from 0, hence t - 1. Each number must turn into its
    // name, back into the number, and into an element that reports that number as both type and
    // kind.
    for (int t = 1; t <= 12; ++t) {
        SCOPED_TRACE(t);
        EXPECT_STREQ(IWindowElem::type2string(t), names[t - 1]);
        EXPECT_EQ(IWindowElem::string2type(names[t - 1]), t);
        std::unique_ptr<IWindowElem> e(IWindowElem::type2elem(t, "x"));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->type, t);
        EXPECT_EQ(e->GetKind(), t);
        EXPECT_STREQ(e->id.Get(), "x");
    }
    // The numbers just outside the range give null, for names as well as for elements, so callers
    // must check before use.
    EXPECT_EQ(IWindowElem::type2string(0), nullptr);
    EXPECT_EQ(IWindowElem::type2string(13), nullptr);
    EXPECT_EQ(IWindowElem::type2elem(0, "x"), nullptr);
    EXPECT_EQ(IWindowElem::type2elem(13, "x"), nullptr);
    EXPECT_EQ(IWindowElem::string2type("output"), 5);
    EXPECT_EQ(IWindowElem::string2type("Grid"), 11);
    // "window" and "pane" are other names for type 1, whose own name is MAIN. Unknown, empty and
    // null names give 0, which is no valid type: type2elem refuses it.
    EXPECT_EQ(IWindowElem::string2type("window"), 1);
    EXPECT_EQ(IWindowElem::string2type("PANE"), 1);
    EXPECT_EQ(IWindowElem::string2type("gizmo"), 0);
    EXPECT_EQ(IWindowElem::string2type(""), 0);
    EXPECT_EQ(IWindowElem::string2type(nullptr), 0);
}

// The defaults each kind starts with, as its parameters read them.
TEST(SkinElemTest, DefaultsPerKind)
{
    struct Case {
        int kind;
        const char* param;
        const char* value;
    };
    // Values are compared in their text form, so a row fixes both the default and its spelling:
    // sizes use an x, positions a comma, flags true or false, and unset colours and anchors read
    // as "none".
    const Case cases[] = {
        // Every window kind shares these.
        {IWindowElem::TypeLabel, "pos", "0,0"},
        {IWindowElem::TypeLabel, "anchor1", "none"},
        {IWindowElem::TypeLabel, "anchor2", "none"},
        {IWindowElem::TypeLabel, "font-family", ""},
        {IWindowElem::TypeLabel, "font-size", "0"},
        {IWindowElem::TypeLabel, "text-color", "none"},
        {IWindowElem::TypeLabel, "background-color", "none"},
        {IWindowElem::TypeLabel, "is-visible", "true"},
        {IWindowElem::TypeLabel, "is-disabled", "false"},
        {IWindowElem::TypeLabel, "is-default", "false"},
        {IWindowElem::TypeLabel, "border", "none"},
        {IWindowElem::TypeLabel, "drop-zone", "false"},
        {IWindowElem::TypeLabel, "saved-params", ""},
        {IWindowElem::TypeLabel, "flash", "0"},
        // Main window or pane.
        {IWindowElem::TypeMain, "type", "MAIN"},
        {IWindowElem::TypeMain, "size", "640x480"},
        {IWindowElem::TypeMain, "saved-params", "pos;size;is-minimized;is-maximized"},
        {IWindowElem::TypeMain, "title-bar", "true"},
        {IWindowElem::TypeMain, "status-bar", "true"},
        {IWindowElem::TypeMain, "can-close", "true"},
        {IWindowElem::TypeMain, "can-minimize", "true"},
        {IWindowElem::TypeMain, "can-resize", "true"},
        {IWindowElem::TypeMain, "is-pane", "false"},
        {IWindowElem::TypeMain, "is-minimized", "false"},
        {IWindowElem::TypeMain, "is-maximized", "false"},
        {IWindowElem::TypeMain, "transparent-color", "none"},
        {IWindowElem::TypeMain, "alpha", "255"},
        {IWindowElem::TypeMain, "image-mode", "center"},
        {IWindowElem::TypeMain, "scroll", "none"},
        // Child.
        {IWindowElem::TypeChild, "size", "200x200"},
        {IWindowElem::TypeChild, "saved-params", "splitter"},
        {IWindowElem::TypeChild, "splitter", "50"},
        {IWindowElem::TypeChild, "show-splitter", "true"},
        {IWindowElem::TypeChild, "vertical", "false"},
        {IWindowElem::TypeChild, "lock", "none"},
        // Label.
        {IWindowElem::TypeLabel, "size", "60x20"},
        {IWindowElem::TypeLabel, "image-mode", "center"},
        {IWindowElem::TypeLabel, "align", "center"},
        {IWindowElem::TypeLabel, "text-wrap", "false"},
        // Button.
        {IWindowElem::TypeButton, "size", "60x20"},
        {IWindowElem::TypeButton, "saved-params", "is-checked"},
        {IWindowElem::TypeButton, "button-type", "push"},
        {IWindowElem::TypeButton, "is-checked", "false"},
        // Output.
        {IWindowElem::TypeOutput, "size", "200x200"},
        {IWindowElem::TypeOutput, "text-color", "#000000"},
        {IWindowElem::TypeOutput, "background-color", "#ffffff"},
        {IWindowElem::TypeOutput, "saved-params", "max-lines"},
        {IWindowElem::TypeOutput, "link-color", "#0000ff"},
        {IWindowElem::TypeOutput, "visited-link-color", "#ff00ff"},
        {IWindowElem::TypeOutput, "http-images", "false"},
        {IWindowElem::TypeOutput, "max-lines", "1000"},
        // Browser.
        {IWindowElem::TypeBrowser, "size", "200x200"},
        {IWindowElem::TypeBrowser, "auto-format", "true"},
        {IWindowElem::TypeBrowser, "use-title", "false"},
        // Map.
        {IWindowElem::TypeMap, "size", "352x352"},
        {IWindowElem::TypeMap, "drop-zone", "true"},
        {IWindowElem::TypeMap, "saved-params", "icon-size"},
        {IWindowElem::TypeMap, "icon-size", "0"},
        {IWindowElem::TypeMap, "text-mode", "false"},
        {IWindowElem::TypeMap, "drawn-size", "0x0"},
        // Info.
        {IWindowElem::TypeInfo, "size", "200x200"},
        {IWindowElem::TypeInfo, "background-color", "#ffffff"},
        {IWindowElem::TypeInfo, "drop-zone", "true"},
        {IWindowElem::TypeInfo, "highlight-color", "#00ff00"},
        {IWindowElem::TypeInfo, "tab-text-color", "#000000"},
        {IWindowElem::TypeInfo, "tab-background-color", "none"},
        {IWindowElem::TypeInfo, "allow-html", "true"},
        {IWindowElem::TypeInfo, "multi-line", "true"},
        // Input.
        {IWindowElem::TypeInput, "size", "100x20"},
        {IWindowElem::TypeInput, "background-color", "#ffffff"},
        {IWindowElem::TypeInput, "multi-line", "false"},
        {IWindowElem::TypeInput, "password", "false"},
        // Tab.
        {IWindowElem::TypeTab, "size", "200x200"},
        {IWindowElem::TypeTab, "multi-line", "true"},
        // Grid.
        {IWindowElem::TypeGrid, "size", "200x200"},
        {IWindowElem::TypeGrid, "background-color", "#ffffff"},
        {IWindowElem::TypeGrid, "drop-zone", "true"},
        {IWindowElem::TypeGrid, "cells", "0x0"},
        {IWindowElem::TypeGrid, "current-cell", "0,0"},
        {IWindowElem::TypeGrid, "cell-span", "1x1"},
        {IWindowElem::TypeGrid, "show-lines", "none"},
        {IWindowElem::TypeGrid, "link-color", "#0000ff"},
        {IWindowElem::TypeGrid, "visited-link-color", "#ff00ff"},
        {IWindowElem::TypeGrid, "line-color", "#c0c0c0"},
        {IWindowElem::TypeGrid, "is-list", "false"},
        {IWindowElem::TypeGrid, "show-names", "true"},
        // Bar.
        {IWindowElem::TypeBar, "size", "100x10"},
        {IWindowElem::TypeBar, "value", "0"},
        {IWindowElem::TypeBar, "bar-color", "#ffffff"},
        {IWindowElem::TypeBar, "is-slider", "false"},
        {IWindowElem::TypeBar, "width", "10"},
        {IWindowElem::TypeBar, "angle1", "0"},
        {IWindowElem::TypeBar, "angle2", "180"},
        {IWindowElem::TypeBar, "dir", "east"},
        // Menu item and macro.
        {IElem::KindMenu, "saved-params", "is-checked"},
        {IElem::KindMenu, "index", "0"},
        {IElem::KindMenu, "is-checked", "false"},
        {IElem::KindMenu, "can-check", "false"},
        {IElem::KindMenu, "name", ""},
        {IElem::KindMacro, "is-disabled", "false"},
        {IElem::KindMacro, "command", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.param) + " of kind " + std::to_string(c.kind));
        // A fresh element per row keeps the rows independent of each other and of their order.
        std::unique_ptr<IElem> e = Make(c.kind);
        EXPECT_EQ(Get(*e, c.param), c.value);
    }
    // The fields as the window library reads them directly.
    IMainElem main;
    EXPECT_EQ(main.type, 1);
    EXPECT_EQ(main.size, ISize(640, 480));
    // An unset anchor is stored as -1,-1 and reads as "none" by name, unlike the position, whose
    // default is a real 0,0.
    EXPECT_EQ(main.anchor1, IPosition(-1, -1));
    // Enums compare by table address, so a field must point at the shared table itself; a copy
    // with the same entries would make equal values differ.
    EXPECT_EQ(main.imageMode.table, &modeTable);
    EXPECT_EQ(main.border.table, &borderTable);
    EXPECT_EQ(main.alpha.ToInt(), 255);
    EXPECT_TRUE(main.transparentColor.isDefault);
    IMapElem map;
    // The map leaves both colours unset, whereas the output starts with black on white.
    EXPECT_TRUE(map.textColor.isDefault);
    EXPECT_TRUE(map.backColor.isDefault);
    IBarElem bar;
    EXPECT_EQ(bar.dir.table, &dirTable);
    // Value 4 is the one the table above reads as "east".
    EXPECT_EQ(bar.dir.value, 4);
    EXPECT_EQ(bar.barColor, IColor(255, 255, 255, 255));
}

// Each kind lists "id" first, the window fields next, its own last; every
// listed name reads back by name.
TEST(SkinElemTest, ListParamsCoversTheKind)
{
    // Runs over the window types and then on to the menu and macro kinds, so the same listing
    // rules are checked for all of them.
    for (int kind = 1; kind <= IElem::KindMacro; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<IElem> e = Make(kind, "thing");
        IParam* list = nullptr;
        // ListParams allocates the array and returns its length. The caller releases it with
        // delete[], not std::free, because the records hold texts with destructors.
        int n = e->ListParams(&list);
        // At least two records are needed before list[0] and list[1] are read.
        ASSERT_GT(n, 1);
        ASSERT_TRUE(list);
        EXPECT_STREQ(list[0].name.Get(), "id");
        EXPECT_STREQ(list[0].value.Get(), "thing");
        // Window types, 1 to 12, must have "type" in second place; menu items and macros are
        // exempt.
        if (kind <= 12) {
            EXPECT_STREQ(list[1].name.Get(), "type");
        }
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(list[i].taken, 1);
            // The listed value and the one GetParam returns must agree, so a parameter cannot be
            // listed under a name or with a text that a lookup does not confirm.
            EXPECT_EQ(Get(*e, list[i].name.Get()), list[i].value.Get()) << list[i].name.Get();
        }
        delete[] list;
    }
}

TEST(SkinElemTest, SetParamsMarksWhatItTakes)
{
    IOutputElem out("out");
    IParam p[7];
    p[0] = IParam("max-lines", "250");
    p[1] = IParam("no-such", "1");
    p[2] = IParam("SIZE", "30x40");     // names compare without case
    p[3] = IParam("pos", "not a place"); // known name, bad value: taken, field kept
    p[4] = IParam("", "x");
    p[5] = IParam("id", "renamed");
    p[6] = IParam("type", "label");      // the kind never changes
    // SetParams marks the caller's own records. The mark means that the name was recognised, not
    // that the value was stored: p[3] and p[6] are taken although pos and type keep their values.
    // A caller can use the records still at 0 to find names this element does not know.
    out.SetParams(p, 7);
    EXPECT_EQ(p[0].taken, 1);
    EXPECT_EQ(p[1].taken, 0);
    EXPECT_EQ(p[2].taken, 1);
    EXPECT_EQ(p[3].taken, 1);
    // An empty name matches no parameter, so its record stays unmarked.
    EXPECT_EQ(p[4].taken, 0);
    EXPECT_EQ(p[5].taken, 1);
    EXPECT_EQ(p[6].taken, 1);
    EXPECT_EQ(out.maxLines.ToInt(), 250);
    // "250" has no decimal point and must be kept as an integer, so that it is written back
    // without one.
    EXPECT_FALSE(out.maxLines.isFloat);
    EXPECT_EQ(out.size, ISize(30, 40));
    EXPECT_EQ(out.pos, IPosition(0, 0));
    EXPECT_STREQ(out.id.Get(), "renamed");
    EXPECT_EQ(out.type, IWindowElem::TypeOutput);

    // A menu item has no window fields.
    IMenuElem item;
    // The same "pos" that a window element takes is left at 0 here, so it counts as unknown.
    IParam q[2] = {IParam("pos", "1,2"), IParam("is-checked", "true")};
    item.SetParams(q, 2);
    EXPECT_EQ(q[0].taken, 0);
    EXPECT_EQ(q[1].taken, 1);
    EXPECT_EQ(item.isChecked, 1);
    // The count is 3 but the list is null, so the pointer has to be tested before the count is
    // trusted.
    item.SetParams(nullptr, 3);   // no records: nothing happens
}

// Value forms, one parameter at a time: the text given, what the element
// reads back, and whether it was accepted.
TEST(SkinElemTest, ValueFormsReadAndFormat)
{
    struct Case {
        int kind;
        const char* param;
        const char* given;
        int result;             // 1 set, -1 refused, 0 unknown
        const char* readBack;   // after the set (the default when refused)
    };
    // Accepted values read back in one standard form, not as typed: "30,40" becomes "30x40",
    // "#abc" becomes "#aabbcc" and "NO" becomes "false". Plain text keeps its spaces. A number is
    // accepted for an enum even without an entry, so border 7 reads back as "7". A label has no
    // "title", which gives 0 instead of -1.
    const Case cases[] = {
        {IWindowElem::TypeLabel, "pos", "10,20", 1, "10,20"},
        {IWindowElem::TypeLabel, "pos", " -3 , 4 ", 1, "-3,4"},
        {IWindowElem::TypeLabel, "pos", "10", -1, "0,0"},
        {IWindowElem::TypeLabel, "size", "30x40", 1, "30x40"},
        {IWindowElem::TypeLabel, "size", "30,40", 1, "30x40"},
        {IWindowElem::TypeLabel, "size", "big", -1, "60x20"},
        {IWindowElem::TypeLabel, "anchor1", "0,100", 1, "0,100"},
        {IWindowElem::TypeLabel, "anchor1", "none", 1, "none"},
        {IWindowElem::TypeLabel, "anchor1", "", 1, "none"},
        {IWindowElem::TypeLabel, "text-color", "#FF0000", 1, "#ff0000"},
        {IWindowElem::TypeLabel, "text-color", "#abc", 1, "#aabbcc"},
        {IWindowElem::TypeLabel, "text-color", "Navy", 1, "#000080"},
        {IWindowElem::TypeLabel, "text-color", "rgb(1,2,3)", 1, "#010203"},
        {IWindowElem::TypeLabel, "text-color", "#01020380", 1, "#01020380"},
        {IWindowElem::TypeLabel, "text-color", "none", 1, "none"},
        {IWindowElem::TypeLabel, "text-color", "", 1, "none"},
        {IWindowElem::TypeLabel, "text-color", "#12345", -1, "none"},
        {IWindowElem::TypeLabel, "is-visible", "false", 1, "false"},
        {IWindowElem::TypeLabel, "is-visible", "NO", 1, "false"},
        {IWindowElem::TypeLabel, "is-visible", "0", 1, "false"},
        {IWindowElem::TypeLabel, "is-disabled", "on", 1, "true"},
        {IWindowElem::TypeLabel, "is-disabled", "perhaps", -1, "false"},
        {IWindowElem::TypeLabel, "border", "Sunken", 1, "sunken"},
        {IWindowElem::TypeLabel, "border", "1", 1, "line"},
        {IWindowElem::TypeLabel, "border", "7", 1, "7"},
        {IWindowElem::TypeLabel, "border", "wavy", -1, "none"},
        {IWindowElem::TypeLabel, "align", "bottom-right", 1, "bottom-right"},
        {IWindowElem::TypeLabel, "font-size", "12", 1, "12"},
        {IWindowElem::TypeLabel, "font-size", "10.5", 1, "10.5"},
        {IWindowElem::TypeLabel, "font-size", "12pt", -1, "0"},
        {IWindowElem::TypeMap, "icon-size", "32.0", 1, "32.0"},   // a whole float stays a float
        {IWindowElem::TypeMap, "icon-size", "32", 1, "32"},
        {IWindowElem::TypeLabel, "text", "  as given  ", 1, "  as given  "},
        {IWindowElem::TypeLabel, "type", "label", 1, "LABEL"},
        {IWindowElem::TypeLabel, "type", "output", -1, "LABEL"},
        {IWindowElem::TypeLabel, "title", "x", 0, "<none>"},
        {IWindowElem::TypeBar, "dir", "clockwise", 1, "clockwise"},
        {IWindowElem::TypeButton, "button-type", "checkbox", 1, "checkbox"},
        {IWindowElem::TypeGrid, "show-lines", "both", 1, "both"},
        {IWindowElem::TypeChild, "lock", "left", 1, "left"},
        {IWindowElem::TypeMain, "scroll", "horizontal", 1, "horizontal"},
        {IWindowElem::TypeMain, "image-mode", "tile", 1, "tile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.param) + " = \"" + c.given + "\"");
        // The element is new for each row, so after a refusal the value read back is the untouched
        // default.
        std::unique_ptr<IElem> e = Make(c.kind);
        EXPECT_EQ(e->SetParam(c.param, c.given), c.result);
        EXPECT_EQ(Get(*e, c.param), c.readBack);
    }
}

TEST(SkinElemTest, GetParamsFillsKnownRecordsOnly)
{
    IButtonElem b("ok");
    b.pos = IPosition(3, 4);
    b.textColor = IColor(1, 2, 3);
    b.isChecked = 1;
    b.command = ".go";
    // The records start with null, old and unrelated values, to show that known names are
    // overwritten whatever they held and that an unknown one keeps its text.
    IParam p[4] = {IParam("pos", nullptr), IParam("text-color", nullptr),
                   IParam("is-checked", "stale"), IParam("nothing", "left alone")};
    b.GetParams(p, 4);
    EXPECT_STREQ(p[0].value.Get(), "3,4");
    EXPECT_STREQ(p[1].value.Get(), "#010203");
    EXPECT_STREQ(p[2].value.Get(), "true");
    EXPECT_STREQ(p[3].value.Get(), "left alone");
    // With marks of 0 or 1, a sum of 3 means that all three known records were marked.
    EXPECT_EQ(p[0].taken + p[1].taken + p[2].taken, 3);
    EXPECT_EQ(p[3].taken, 0);
}

TEST(SkinElemTest, CloneIsDeepAndIndependent)
{
    for (int kind = 1; kind <= IElem::KindMacro; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<IElem> e = Make(kind, "orig");
        // The results are not checked because not every kind has the parameter: a macro has no
        // "saved-params", as the lookup further down expects.
        e->SetParam("saved-params", "a;b");
        e->SetParam("command", "first");
        std::unique_ptr<IElem> c(e->Clone());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->GetKind(), kind);
        // Equality is checked before either element changes; the same call must fail once the copy
        // has been altered.
        EXPECT_TRUE(c->Equals(*e));
        // A shared buffer would let a change to the copy show up in the original, and would be
        // released twice.
        EXPECT_NE(c->id.text, e->id.text);   // its own copy of every text
        // From here on just the copy is changed, so the original must still hold the first values.
        c->id = "changed";
        c->SetParam("saved-params", "c");
        c->SetParam("command", "second");
        EXPECT_STREQ(e->id.Get(), "orig");
        EXPECT_EQ(Get(*e, "saved-params"), kind == IElem::KindMacro ? "<none>" : "a;b");
        EXPECT_FALSE(c->Equals(*e));
    }
    IOutputElem o("o");
    o.image = "pic.png";
    o.image.kind = IString::KindPicture;
    // Clone on an IOutputElem returns that type, not the base, so linkColor is reachable without a
    // cast.
    std::unique_ptr<IOutputElem> oc(o.Clone());   // keeps its type
    // The kind has to travel with the text, or the picture name would turn into ordinary text in
    // the copy.
    EXPECT_EQ(oc->image.kind, IString::KindPicture);
    oc->linkColor = IColor(9, 9, 9);
    // The original still has its default link colour, blue.
    EXPECT_EQ(o.linkColor, IColor(0, 0, 255));
}

TEST(SkinElemTest, SelfAssignmentKeepsTheElement)
{
    IMainElem m("main");
    m.title = "A title";
    m.macro = "keys";
    IMainElem& ref = m;
    // Assigning an element to itself must keep the texts of the shared part, such as id, as well
    // as those of the main window, such as title and macro.
    m = ref;
    EXPECT_STREQ(m.title.Get(), "A title");
    EXPECT_STREQ(m.macro.Get(), "keys");
    EXPECT_STREQ(m.id.Get(), "main");
    IMainElem other;
    // Assignment to another element copies id too, since Equals must hold although other was made
    // without one. The change to its title afterwards shows that the texts are not shared.
    other = m;
    EXPECT_TRUE(other.Equals(m));
    other.title = "changed";
    EXPECT_STREQ(m.title.Get(), "A title");
}

TEST(SkinElemTest, FormatXmlEscapes)
{
    // Escaping has to work in both places: the id ends up in an attribute, the text between tags.
    ILabelElem l("a<b");
    l.text = "x & \"y\"";
    char* xml = l.FormatXML();
    ASSERT_TRUE(xml);
    std::string s = xml;
    std::free(xml);
    // rfind with start position 0 can match only at the beginning, so this tests that the output
    // starts with the opening tag.
    EXPECT_EQ(s.rfind("<label id=\"a&lt;b\">", 0), 0u) << s;
    EXPECT_NE(s.find("<text>x &amp; &quot;y&quot;</text>"), std::string::npos) << s;
    // The size was never set, so a default value is written out too.
    EXPECT_NE(s.find("<size>60x20</size>"), std::string::npos) << s;
    // The closing tag is 8 characters long and must be the very end, with no line break after it.
    EXPECT_EQ(s.substr(s.size() - 8), "</label>");
    // The body form leaves out the enclosing label tag. It is a separate allocation and is freed
    // on its own.
    char* body = l.FormatXMLBody();
    EXPECT_EQ(std::string(body).find("<label"), std::string::npos);
    std::free(body);
}
