// The skin: reading and writing the text form, checksums, broken skins,
// containers and their ownership, the default skin and "skin.tqe".
// The system headers come first, as in the client: no name of the skin model
// may collide with their macros.
#include <windows.h>

#include "mirelith/skin.h"

#include "process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// SourceDir() must end in a separator, since the relative path is appended to it directly.
std::string Fixture(const char* name)
{
    return testsupport::SourceDir() + "tests/platform/mirelith/skin/fixtures/" + name;
}

// False means that the file did not open or that Read did not return 1. Problems inside the skin
// do not make it false: the broken fixtures pass here too and show their faults only in the status
// lines. Text mode turns "\r\n" into "\n" on Windows before the reader sees it.
bool ReadFile(IFace& face, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    int r = face.Read(f);
    std::fclose(f);
    return r == 1;
}

// The lines are joined without a separator because each is expected to carry its own line break.
std::string AllStatus(const IFace& face)
{
    std::string s;
    for (int i = 0; i < face.GetStatusCount(); ++i)
        s += face.GetStatusLine(i);
    return s;
}

bool HasStatus(const IFace& face, const char* line, const char* what)
{
    std::string want = std::string("line ") + line + ": ";
    for (int i = 0; i < face.GetStatusCount(); ++i) {
        std::string s = face.GetStatusLine(i);
        if (s.find(want) != std::string::npos && s.find(what) != std::string::npos)
            return true;
    }
    return false;
}

// GetParam hands over a string that the caller must release with free. The two markers keep a
// missing element or parameter distinct from an empty value, so a comparison cannot pass by
// accident.
std::string Param(const IElem* e, const char* name)
{
    if (!e)
        return "<no element>";
    char* v = e->GetParam(name);
    std::string s = v ? v : "<none>";
    std::free(v);
    return s;
}

// Counts its destructions, to see who frees what.
int g_destroyed = 0;
// The destructor overrides a virtual one, so a delete through a base pointer is counted as well. A
// copy that a list makes as a plain IMenuElem is not counted.
struct CountedMenuElem : IMenuElem {
    explicit CountedMenuElem(const char* id) : IMenuElem(id) {}
    ~CountedMenuElem() override { ++g_destroyed; }
};
struct CountedMacroElem : IMacroElem {
    explicit CountedMacroElem(const char* id) : IMacroElem(id) {}
    ~CountedMacroElem() override { ++g_destroyed; }
};

} // namespace

// Beyond the round trip, this guards the fixture itself: a parameter or kind added to the model
// fails the test until full.tqf sets it to something other than its default.
TEST(SkinFaceTest, FullSkinRoundTrips)
{
    IFace face;
    ASSERT_TRUE(ReadFile(face, Fixture("full.tqf")));
    EXPECT_EQ(face.GetStatusCount(), 0) << AllStatus(face);
    ASSERT_EQ(face.GetMacroCount(), 1);
    ASSERT_EQ(face.GetMenuCount(), 1);
    ASSERT_EQ(face.GetWindowCount(), 2);
    EXPECT_NE(face.checksum, 0u);

    // The fixture sets every parameter of every kind away from its default on
    // some element of that kind (the shared window fields on some window element).
    std::string text = face.WriteText();
    // These names are pooled under kind 0, so setting one on a single window element covers all of
    // them. "size" is recorded as "0 size" whatever the element, while a name not listed here
    // keeps its kind, as in "3 text".
    const char* windowOnly[] = {"pos", "anchor1", "anchor2", "size", "font-family", "font-style",
                                "font-size", "text-color", "background-color", "is-visible",
                                "is-disabled", "is-transparent", "is-default", "border", "focus",
                                "drop-zone", "context-menu", "right-click", "saved-params",
                                "on-size", "flash"};
    // Kinds above 12 never use the pool. A name they share with this list must be set on an
    // element of their own kind.
    auto isWindowField = [&](int kind, const std::string& name) {
        if (kind > 12)
            return false;
        for (const char* w : windowOnly)
            if (name == w)
                return true;
        return false;
    };
    std::set<std::string> set;   // "kind name", kind 0 for the window fields
    std::set<int> kinds;
    auto collect = [&](const ISkinList* list) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const IElem* e = list->GetElem(i);
            int kind = e->GetKind();
            kinds.insert(kind);
            // ListParams allocates the array and returns its length; the caller must release it
            // with delete[].
            IParam* names = nullptr;
            int n = e->ListParams(&names);
            // The cast to IElem* gives the branches of the conditional a common type, as a macro
            // element and a window element do not convert to each other. type2elem hands back a
            // new element that the pointer then owns.
            std::unique_ptr<IElem> def(kind == IElem::KindMenu    ? new IMenuElem
                                       : kind == IElem::KindMacro ? static_cast<IElem*>(new IMacroElem)
                                       : IWindowElem::type2elem(kind, nullptr));
            for (int k = 0; k < n; ++k) {
                std::string name = names[k].name.Get();
                if (Param(def.get(), name.c_str()) != names[k].value.Get())
                    set.insert((isWindowField(kind, name) ? "0 " : std::to_string(kind) + " ") + name);
            }
            delete[] names;
        }
    };
    collect(face.GetMacro(0));
    collect(face.GetMenu(0));
    collect(face.GetWindow(0));
    collect(face.GetWindow(1));
    // Walks the kinds by number and asks a fresh element for its parameter names, so the expected
    // set comes from the model and not from a list kept here.
    for (int kind = 1; kind <= IElem::KindMacro; ++kind) {
        EXPECT_TRUE(kinds.count(kind)) << "kind " << kind << " is missing";
        std::unique_ptr<IElem> def(kind == IElem::KindMenu    ? new IMenuElem
                                   : kind == IElem::KindMacro ? static_cast<IElem*>(new IMacroElem)
                                   : IWindowElem::type2elem(kind, nullptr));
        IParam* names = nullptr;
        int n = def->ListParams(&names);
        for (int k = 0; k < n; ++k) {
            std::string name = names[k].name.Get();
            // The type states the kind itself, so it need not differ from that of a fresh element
            // of the same kind.
            if (name == "type")
                continue;
            std::string key = (isWindowField(kind, name) ? "0 " : std::to_string(kind) + " ") + name;
            EXPECT_TRUE(set.count(key)) << name << " of kind " << kind << " is never set";
        }
        delete[] names;
    }

    // Read, write, read: equal models, the same text and checksum.
    IFace again;
    // This reads the text written from the first model, not the fixture. Comparing the second text
    // with the first shows that writing is stable after one pass.
    ASSERT_EQ(again.Read(text.c_str()), 1);
    EXPECT_EQ(again.GetStatusCount(), 0) << AllStatus(again);
    EXPECT_TRUE(again.Equals(face));
    EXPECT_EQ(again.checksum, face.checksum);
    EXPECT_EQ(again.WriteText(), text);

    // A few values as the window library reads them.
    IWindow* w = face.FindSkinWindow("main");
    ASSERT_TRUE(w);
    IMainElem* m = w->GetMainElem();
    ASSERT_TRUE(m);
    // The outer spaces and the inner quotes must survive both quoting and unquoting.
    EXPECT_STREQ(m->title.Get(), "  The \"Main\" Window  ");
    EXPECT_EQ(m->size, ISize(800, 600));
    EXPECT_TRUE(m->fontSize.isFloat);
    EXPECT_EQ(m->transparentColor, IColor(255, 0, 255));
    EXPECT_EQ(m->imageMode.value, 2);
    IMapElem* map = static_cast<IMapElem*>(w->FindElem("MAP"));
    ASSERT_TRUE(map);
    // The value remembers that it was given as a float, yet still converts to a whole number for
    // callers that need pixels.
    EXPECT_TRUE(map->iconSize.isFloat);
    EXPECT_EQ(map->iconSize.ToInt(), 32);
    IMainElem* pane = face.FindSkinWindow("leftpane")->GetMainElem();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->isPane, 1);   // "type = pane"
    IMacroElem* macro = face.FindMacro("keys")->GetMacroElem(0);
    // The escapes are decoded on reading, so the command holds real quotes and a real line break.
    EXPECT_STREQ(macro->command.Get(), "say \"hi\"\nsmile");
    EXPECT_EQ(macro->isDisabled, 1);
}

TEST(SkinFaceTest, ChecksumFollowsTheModel)
{
    const char* skin =
        "window \"main\"\n    elem \"main\"\n        type = main\n        title = \"A\"\n"
        "    elem \"out\"\n        type = output\n";
    IFace a, b;
    a.Read(skin);
    b.Read(skin);
    // Read stores the checksum in the field, and ComputeChecksum works it out afresh from the
    // model. Right after a read the two must agree.
    EXPECT_EQ(a.checksum, b.checksum);
    EXPECT_EQ(a.checksum, a.ComputeChecksum());

    // Layout, comments and value spelling do not count; content does.
    IFace c;
    // Keywords and type names are read without regard to case, and quotes are optional around
    // simple words. Spelling out max-lines = 1000 changes nothing because that is the default; 999
    // in the list further down does change the sum.
    c.Read("// a comment\n\nwindow main\n elem main\n  TYPE = MAIN\n  title = A\n"
           " elem out\n  type=output\n  max-lines = 1000\n");
    EXPECT_EQ(c.GetStatusCount(), 0) << AllStatus(c);
    EXPECT_EQ(c.checksum, a.checksum);
    // Nor do the line ends and the byte-order mark an editor may write.
    std::string crlf = "\xEF\xBB\xBF";
    // The text goes in as a string, not through a file in text mode, so the reader itself has to
    // cope with the "\r" before each line break.
    for (const char* p = skin; *p; ++p)
        crlf += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    IFace d;
    d.Read(crlf.c_str());
    EXPECT_EQ(d.GetStatusCount(), 0) << AllStatus(d);
    EXPECT_EQ(d.checksum, a.checksum);

    // Each variant changes one thing against the base skin: the title, an element id, a parameter
    // value, the window id, and last the order of the two elements. Order therefore counts as
    // content.
    const char* changed[] = {
        "window \"main\"\n    elem \"main\"\n        type = main\n        title = \"B\"\n"
        "    elem \"out\"\n        type = output\n",
        "window \"main\"\n    elem \"main\"\n        type = main\n        title = \"A\"\n"
        "    elem \"out2\"\n        type = output\n",
        "window \"main\"\n    elem \"main\"\n        type = main\n        title = \"A\"\n"
        "    elem \"out\"\n        type = output\n        max-lines = 999\n",
        "window \"main2\"\n    elem \"main\"\n        type = main\n        title = \"A\"\n"
        "    elem \"out\"\n        type = output\n",
        "window \"main\"\n    elem \"out\"\n        type = output\n"
        "    elem \"main\"\n        type = main\n        title = \"A\"\n",
    };
    for (const char* t : changed) {
        IFace d;
        d.Read(t);
        EXPECT_NE(d.checksum, a.checksum) << t;
    }

    // A change made in the model shows in the computed checksum.
    IFace e(a);
    EXPECT_EQ(e.checksum, a.checksum);
    // Element 1 is "out", the second one in the text, which makes the cast to an output element
    // valid.
    static_cast<IOutputElem*>(e.GetWindow(0)->GetElem(1))->maxLines = IValue(5);
    EXPECT_NE(e.ComputeChecksum(), a.checksum);
}

// The numbers given to HasStatus are line numbers in the fixtures. Adding or removing a line in a
// fixture shifts those after it, so both must be changed together.
TEST(SkinFaceTest, BrokenSkinsAreReadAsFarAsSound)
{
    {
        IFace f;
        ASSERT_TRUE(ReadFile(f, Fixture("broken/unknown_kind.tqf")));
        IWindow* w = f.FindSkinWindow("main");
        ASSERT_TRUE(w);
        // An element with an unknown kind, or with no type at all, is dropped whole, while its
        // neighbours stay.
        EXPECT_EQ(w->GetCount(), 2);   // main and out
        EXPECT_TRUE(w->FindElem("out"));
        EXPECT_FALSE(w->FindElem("gadget"));
        EXPECT_TRUE(HasStatus(f, "5", "unknown element kind \"gizmo\"")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "7", "has no type")) << AllStatus(f);
    }
    {
        IFace f;
        ASSERT_TRUE(ReadFile(f, Fixture("broken/bad_values.tqf")));
        IMainElem* m = f.FindSkinWindow("main")->GetMainElem();
        ASSERT_TRUE(m);
        // A refused value leaves its field as it was and costs only that one line; the parameters
        // around it are still read.
        EXPECT_EQ(m->size, ISize(640, 480));
        EXPECT_EQ(m->isVisible, 1);
        EXPECT_EQ(m->alpha.ToInt(), 255);
        EXPECT_TRUE(m->textColor.isDefault);
        EXPECT_EQ(m->border.value, 0);
        EXPECT_STREQ(m->title.Get(), "kept");
        EXPECT_TRUE(HasStatus(f, "4", "bad value \"huge\" for \"size\"")) << AllStatus(f);
        for (const char* line : {"5", "6", "7", "8"})
            EXPECT_TRUE(HasStatus(f, line, "bad value")) << line;
        EXPECT_TRUE(HasStatus(f, "9", "no parameter \"no-such-thing\"")) << AllStatus(f);
        EXPECT_EQ(f.GetStatusCount(), 6);
    }
    {
        IFace f;
        ASSERT_TRUE(ReadFile(f, Fixture("broken/unterminated.tqf")));
        IWindow* w = f.FindSkinWindow("main");
        ASSERT_TRUE(w);
        IMainElem* m = w->GetMainElem();
        ASSERT_TRUE(m);
        // Text without its closing quote is discarded, not kept in part, so the title stays empty.
        EXPECT_STREQ(m->title.Get(), "");
        EXPECT_STREQ(m->menu.Get(), "bar");   // the next line is read again
        EXPECT_FALSE(w->FindElem("out"));
        IInputElem* in = static_cast<IInputElem*>(w->FindElem("in"));
        ASSERT_TRUE(in);
        // Text after the closing quote spoils the whole value too; the part inside the quotes is
        // not used.
        EXPECT_STREQ(in->command.Get(), "");
        EXPECT_EQ(f.GetWindowCount(), 1);   // "second" is refused with its elements
        ASSERT_TRUE(f.FindMenu("bar"));
        EXPECT_EQ(f.FindMenu("bar")->GetCount(), 1);
        EXPECT_TRUE(HasStatus(f, "4", "unterminated text")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "6", "unterminated text")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "10", "after the closing quote")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "11", "unterminated text")) << AllStatus(f);
        // The exact count shows that lines under a refused element or window are skipped silently,
        // without messages of their own.
        EXPECT_EQ(f.GetStatusCount(), 4) << AllStatus(f);
    }
    {
        IFace f;
        ASSERT_TRUE(ReadFile(f, Fixture("broken/duplicates.tqf")));
        ASSERT_EQ(f.GetWindowCount(), 1);
        IWindow* w = f.GetWindow(0);
        EXPECT_EQ(w->GetCount(), 2);   // main and the first "out"
        // The first element with an id wins; the later one is dropped with its parameters and does
        // not overwrite the value 10.
        EXPECT_EQ(static_cast<IOutputElem*>(w->FindElem("out"))->maxLines.ToInt(), 10);
        // Element ids are compared without regard to case, and the message repeats the id as it
        // was spelled in the file.
        EXPECT_TRUE(HasStatus(f, "7", "duplicate element id \"OUT\"")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "10", "one main element")) << AllStatus(f);
        IMenu* menu = f.FindMenu("bar");
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->GetCount(), 3);   // the same id under another category is fine
        EXPECT_TRUE(HasStatus(f, "21", "duplicate element id \"x\"")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "24", "duplicate window \"main\"")) << AllStatus(f);
        EXPECT_EQ(f.FindMacro("keys")->GetCount(), 1);
        EXPECT_TRUE(HasStatus(f, "30", "duplicate element id \"M\"")) << AllStatus(f);
    }
    {
        IFace f;
        ASSERT_TRUE(ReadFile(f, Fixture("broken/stray_lines.tqf")));
        IWindow* w = f.FindSkinWindow("main");
        ASSERT_TRUE(w);
        // A stray line is skipped alone: it closes neither the window nor the element being read,
        // and both elements are still there.
        EXPECT_EQ(w->GetCount(), 2);
        EXPECT_STREQ(static_cast<ILabelElem*>(w->FindElem("label"))->text.Get(), "survives");
        EXPECT_TRUE(HasStatus(f, "1", "outside an element")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "2", "outside a window")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "5", "outside an element")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "8", "must begin with a name")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "9", "unexpected text")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "11", "unknown line")) << AllStatus(f);
        EXPECT_TRUE(HasStatus(f, "15", "must begin with a name")) << AllStatus(f);
    }
    // Every status line ends in a line break, ready to be shown.
    IFace f;
    ReadFile(f, Fixture("broken/stray_lines.tqf"));
    for (int i = 0; i < f.GetStatusCount(); ++i) {
        std::string s = f.GetStatusLine(i);
        EXPECT_EQ(s.back(), '\n');
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(s.rfind("Skin: line ", 0), 0u) << s;
    }
}

TEST(SkinFaceTest, HostileInputStaysBounded)
{
    // Thousands of bad lines: a bounded number of status lines and a summary.
    std::string bad = "window main\n elem main\n  type = main\n";
    // Repeating a parameter is not itself a problem; each of the 5000 lines is reported for its
    // bad value.
    for (int i = 0; i < 5000; ++i)
        bad += "  size = huge\n";
    IFace f;
    f.Read(bad.c_str());
    // The first 100 problems are kept, and one more line at index MaxStatusLines counts the other
    // 4900 instead of storing them.
    EXPECT_EQ(f.GetStatusCount(), IFace::MaxStatusLines + 1);
    EXPECT_NE(std::string(f.GetStatusLine(IFace::MaxStatusLines)).find("4900 more problems"),
              std::string::npos);
    ASSERT_TRUE(f.FindSkinWindow("main"));

    // A zero byte ends the text.
    const char withZero[] = "window a\n elem a\n  type = main\nwindow b\n\0window c\n";
    IFace z;
    // The length is passed because the array has a zero inside; minus one leaves out the
    // terminator of the literal. "window c" lies after the inner zero and must not be read, which
    // leaves two windows.
    z.Read(withZero, sizeof withZero - 1);
    EXPECT_EQ(z.GetWindowCount(), 2);
    EXPECT_NE(AllStatus(z).find("zero byte"), std::string::npos);

    // A file beyond the size limit: its first part is read, whole lines only.
    FILE* big = std::tmpfile();
    // tmpfile opens in binary mode, so the position that ftell reports below is a true byte count.
    ASSERT_TRUE(big);
    std::fputs("window \"main\"\n    elem \"main\"\n        type = main\n", big);
    std::string chunk;
    for (int i = 0; i < 1000; ++i)
        chunk += "        title = \"filler filler filler filler filler filler\"\n";
    // Running at least 100000 bytes past the limit puts "late" well outside the part that is read.
    while (std::ftell(big) < IFace::MaxFileSize + 100000)
        std::fputs(chunk.c_str(), big);
    std::fputs("window \"late\"\n", big);
    std::rewind(big);
    IFace h;
    // Cutting the input short is not a failure: Read still returns 1 and reports the cut in a
    // status line.
    EXPECT_EQ(h.Read(big), 1);
    std::fclose(big);
    ASSERT_GE(h.GetStatusCount(), 1);
    EXPECT_NE(std::string(h.GetStatusLine(0)).find("larger than 16 MiB"), std::string::npos);
    EXPECT_TRUE(h.FindSkinWindow("main"));
    EXPECT_FALSE(h.FindSkinWindow("late"));
    // The last complete title line decides the value. A line split by the limit must not leave
    // half a title behind.
    EXPECT_STREQ(h.FindSkinWindow("main")->GetMainElem()->title.Get(),
                 "filler filler filler filler filler filler");

    // Elements past the cap are refused with one line; the windows before it stay whole.
    std::string many;
    // Each window asks for 100 elements, its main and o0 to o99 less one, so 50 windows ask for
    // 5000. At a cap of 4096, w0 to w39 take 4000 and w40 takes the last 96: its main and o0 to
    // o94. "o95" is the first one refused.
    for (int w = 0; w < 50; ++w) {
        many += "window w" + std::to_string(w) + "\n elem main\n  type = main\n";
        for (int e = 0; e < 99; ++e)
            many += " elem o" + std::to_string(e) + "\n  type = output\n";
    }
    IFace m;
    m.Read(many.c_str());
    int held = 0;
    for (int w = 0; w < m.GetWindowCount(); ++w)
        held += m.GetWindow(w)->GetCount();
    EXPECT_EQ(held, IFace::MaxElements);
    // 904 elements are refused, but only the first is named, so the cap cannot flood the status
    // lines.
    ASSERT_EQ(m.GetStatusCount(), 1);
    EXPECT_NE(std::string(m.GetStatusLine(0)).find("more than 4096 elements; \"o95\" and the rest skipped"),
              std::string::npos)
        << m.GetStatusLine(0);
    EXPECT_EQ(m.FindSkinWindow("w40")->GetCount(), 96);
    // Windows after the cap are still created, only without elements.
    EXPECT_EQ(m.FindSkinWindow("w41")->GetCount(), 0);

    // No text, no file.
    IFace n;
    // The casts pick the overload, since a bare nullptr would fit both. Null input returns 0,
    // whereas an empty text is a valid skin with nothing in it and returns 1.
    EXPECT_EQ(n.Read(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(n.Read(static_cast<FILE*>(nullptr)), 0);
    EXPECT_TRUE(n.IsEmpty());
    EXPECT_EQ(n.Read(""), 1);
    EXPECT_TRUE(n.IsEmpty());
}

TEST(SkinFaceTest, FileWriteAndReadBack)
{
    IFace face;
    ASSERT_TRUE(ReadFile(face, Fixture("full.tqf")));
    FILE* f = std::tmpfile();
    ASSERT_TRUE(f);
    EXPECT_EQ(face.Write(f), 1);
    // The rewind is needed twice over: to start at the first byte, and because C requires
    // repositioning between writing and reading the same stream.
    std::rewind(f);
    IFace back;
    EXPECT_EQ(back.Read(f), 1);
    std::fclose(f);
    EXPECT_TRUE(back.Equals(face));
    EXPECT_EQ(back.checksum, face.checksum);
    EXPECT_EQ(face.Write(nullptr), 0);

    // One element alone writes its block.
    f = std::tmpfile();
    ASSERT_TRUE(f);
    IInputElem in("line");
    in.command = "!say ";
    EXPECT_EQ(in.Write(f), 1);
    std::rewind(f);
    // The buffer is zeroed and one byte is held back from the read, so the text is terminated
    // whatever its length.
    char buf[256] = {};
    std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    // Only the type and the parameter that differs from its default are written. The quotes keep
    // the space at the end of the command.
    EXPECT_STREQ(buf, "    elem \"line\"\n        type = input\n        command = \"!say \"\n");
}

TEST(SkinFaceTest, LookupCopyClearAndSelfAssignment)
{
    IFace face;
    // "Main" and "main" stand side by side without a status line: window names differ by case,
    // unlike element ids. An element or a window without a name is accepted as well.
    face.Read("window \"\"\n elem\n  type = main\nwindow \"Main\"\n elem \"x\"\n  type = main\n"
              "window \"main\"\n elem \"y\"\n  type = main\nmenu \"m\"\nmacro \"k\"\n");
    EXPECT_EQ(face.GetStatusCount(), 0) << AllStatus(face);
    EXPECT_EQ(face.FindSkinWindow("main"), face.GetWindow(2));   // exact, with case
    EXPECT_EQ(face.FindSkinWindow("Main"), face.GetWindow(1));
    EXPECT_EQ(face.FindSkinWindow(""), face.GetWindow(0));       // the first unnamed one
    EXPECT_EQ(face.FindSkinWindow(nullptr), face.GetWindow(0));
    EXPECT_EQ(face.FindSkinWindow("MAIN"), nullptr);
    EXPECT_EQ(face.FindMenu("m"), face.GetMenu(0));
    EXPECT_EQ(face.FindMacro("k"), face.GetMacro(0));
    // An empty name finds only an unnamed list, and the single menu here is called "m".
    EXPECT_EQ(face.FindMenu(""), nullptr);

    IFace copy(face);
    EXPECT_TRUE(copy.Equals(face));
    EXPECT_EQ(copy.checksum, face.checksum);
    // A copy has windows of its own, so the title changed below must not show in the original.
    EXPECT_NE(copy.GetWindow(1), face.GetWindow(1));
    copy.GetWindow(1)->GetMainElem()->title = "changed";
    EXPECT_FALSE(copy.Equals(face));
    EXPECT_STREQ(face.GetWindow(1)->GetMainElem()->title.Get(), "");

    IFace& self = copy;
    // Self-assignment must keep the contents. An assignment that freed the old windows before
    // copying would find nothing left to copy.
    copy = self;
    EXPECT_EQ(copy.GetWindowCount(), 3);
    EXPECT_STREQ(copy.GetWindow(1)->GetMainElem()->title.Get(), "changed");
    copy = face;
    EXPECT_TRUE(copy.Equals(face));

    // The same must hold one level down, where the window owns its elements.
    IWindow& w = *copy.GetWindow(1);
    IWindow& wself = w;
    w = wself;
    EXPECT_EQ(w.GetCount(), 1);

    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    // Clear resets the stored checksum along with the lists.
    EXPECT_EQ(copy.checksum, 0u);
    EXPECT_FALSE(face.IsEmpty());
}

TEST(SkinFaceTest, ListsOwnTheirElements)
{
    g_destroyed = 0;
    {
        IMenu menu("m");
        CountedMenuElem* a = new CountedMenuElem("a");
        CountedMenuElem* b = new CountedMenuElem("b");
        CountedMenuElem* c = new CountedMenuElem("c");
        // AddElem returns the index of the new element, or -1 when it refuses one. Ownership
        // passes to the list only on success.
        EXPECT_EQ(menu.AddElem(a), 0);
        EXPECT_EQ(menu.AddElem(b), 1);
        EXPECT_EQ(menu.AddElem(c), 2);
        // Holding one pointer twice would free it twice.
        EXPECT_EQ(menu.AddElem(a), -1);   // already held
        // This element lives on the stack, so a list that took it would later delete memory that
        // never came from new.
        IMacroElem wrong;
        EXPECT_EQ(menu.AddElem(&wrong), -1);   // not a menu item; not taken

        // The editor hands back a new list that keeps c: a and b are freed.
        CountedMenuElem* d = new CountedMenuElem("d");
        // The null entry is skipped and the second d is ignored, so four entries give two
        // elements, in the order of their first appearance.
        IMenuElem* fresh[] = {d, nullptr, c, d};
        menu.ToIMenu(fresh, 4);
        EXPECT_EQ(g_destroyed, 2);
        ASSERT_EQ(menu.GetCount(), 2);
        EXPECT_EQ(menu.GetElem(0), d);
        EXPECT_EQ(menu.GetElem(1), c);

        // Detaching gives ownership back to the caller. The element is not freed until the delete
        // below, which raises the count from 2 to 3.
        IElem* taken = menu.DetachElem(0);
        EXPECT_EQ(taken, d);
        delete taken;
        EXPECT_EQ(g_destroyed, 3);
        // An empty replacement frees whatever is still held, here only c.
        menu.ToIMenu(nullptr, 0);
        EXPECT_EQ(g_destroyed, 4);
        EXPECT_EQ(menu.GetCount(), 0);
    }
    g_destroyed = 0;
    {
        IMacro set("k");
        set.AddElem(new CountedMacroElem("1"));
        set.AddElem(new CountedMacroElem("2"));
        IMacroElem* fresh[] = {new CountedMacroElem("3")};
        // The set takes over "3" and frees "1" and "2", which are not in the new array.
        set.ToIMacro(fresh, 1);
        EXPECT_EQ(g_destroyed, 2);
        EXPECT_STREQ(set.GetMacroElem(0)->id.Get(), "3");
        IMacro copy(set);   // deep: the copy's elements are its own
        EXPECT_NE(copy.GetElem(0), set.GetElem(0));
    }
    EXPECT_EQ(g_destroyed, 3);   // the set freed its last element (the copy holds plain ones)

    IWindow w("w");
    IMenuElem item;
    EXPECT_EQ(w.AddElem(&item), -1);
    EXPECT_EQ(w.AddElem(new ILabelElem("l")), 0);
    // A window may exist without a main element, so callers have to expect null.
    EXPECT_EQ(w.GetMainElem(), nullptr);
    w.AddElem(new IMainElem("own"));
    // The main element is found by its kind, not its position: here it comes after the label.
    EXPECT_STREQ(w.GetMainElem()->id.Get(), "own");
    w.DeleteElem(5);   // out of range: nothing
    w.DeleteElem(0);
    // The label at index 0 was deleted and the main element moved up in its place.
    EXPECT_EQ(w.GetCount(), 1);
}

TEST(SkinFaceTest, DefaultSkinIsShippedAndSound)
{
    IFace face;
    ASSERT_TRUE(ReadFile(face, testsupport::BinDir() + "cfg\\orvane.tqf"))
        << "the build copies cfg/orvane.tqf beside the programs";
    EXPECT_EQ(face.GetStatusCount(), 0) << AllStatus(face);
    IWindow* w = face.FindSkinWindow("main");
    ASSERT_TRUE(w);
    IMainElem* m = w->GetMainElem();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->isDefault, 1);
    EXPECT_EQ(m->isPane, 0);
    // These ids double as type names, so string2type can tell which kind each element must have.
    for (const char* id : {"map", "info", "output", "input"}) {
        IWindowElem* e = static_cast<IWindowElem*>(w->FindElem(id));
        ASSERT_TRUE(e) << id;
        EXPECT_EQ(e->type, IWindowElem::string2type(id));
        EXPECT_EQ(e->isDefault, 1) << id;
    }
    // The main element refers to its menu and macro set by name; both names must resolve within
    // the same skin.
    ASSERT_TRUE(face.FindMenu(m->menu.Get()));
    EXPECT_GT(face.FindMenu(m->menu.Get())->GetCount(), 3);
    ASSERT_TRUE(face.FindMacro(m->macro.Get()));
    EXPECT_GT(face.FindMacro(m->macro.Get())->GetCount(), 3);
}

TEST(SkinFaceTest, EnvironmentFileIsWrittenAsGiven)
{
    // Everything after the first line is the same for every world, so each case is compared as its
    // own first line plus this text, blank lines included.
    const char body[] =
        "// BEGIN_INTERNALS\n/*\nFILE: skin.tqf\nDIR:\nMAP_ICON_TYPE: 0\nAUTO_FILE_DIR: ON\n*/\n"
        "// END_INTERNALS\n\n"
        "// BEGIN_FILE_DIR\n#define FILE_DIR .\n// END_FILE_DIR\n\n"
        "// BEGIN_INCLUDE\n#include \"skin.tqf\"\n// END_INCLUDE\n\n";
    struct Case {
        const char* world;
        const char* first;
    };
    // A null or empty name falls back to ORVANE. A name that begins with a quote is quoted again,
    // or reading it back would strip its own quotes, while a backslash alone needs no quoting.
    const Case cases[] = {{"Space Station", "// TQ environment file for Space Station: skin.tqe\n\n"},
                          {nullptr, "// TQ environment file for ORVANE: skin.tqe\n\n"},
                          {"", "// TQ environment file for ORVANE: skin.tqe\n\n"},
                          // A name that would add lines is written in the quoted form.
                          {"Evil\n#include \"x.tqf\"\r\n//", "// TQ environment file for "
                           "\"Evil\\n#include \\\"x.tqf\\\"\\r\\n//\": skin.tqe\n\n"},
                          {"\"quoted\"", "// TQ environment file for \"\\\"quoted\\\"\": skin.tqe\n\n"},
                          {"a\\b", "// TQ environment file for a\\b: skin.tqe\n\n"}};
    for (const Case& c : cases) {
        FILE* f = std::tmpfile();
        ASSERT_TRUE(f);
        EXPECT_EQ(IFace::WriteEnvironment(f, c.world), 1);
        std::rewind(f);
        std::string got;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            got.append(buf, n);
        std::fclose(f);
        EXPECT_EQ(got, std::string(c.first) + body);
        // The stored text reads back as the name.
        std::string line = got.substr(0, got.find('\n'));
        const std::string lead = "// TQ environment file for ", tail = ": skin.tqe";
        ASSERT_EQ(line.compare(0, lead.size(), lead), 0) << line;
        // What remains between the fixed lead and tail is the stored name, three characters for
        // a\b.
        std::string stored = line.substr(lead.size(), line.size() - lead.size() - tail.size());
        // Unformat decodes a quoted name and leaves a plain one unchanged, so both stored forms
        // give back the name that was passed in.
        EXPECT_STREQ(IString::Unformat(stored.data(), stored.size()).Get(),
                     c.world && *c.world ? c.world : "ORVANE");
    }
    EXPECT_EQ(IFace::WriteEnvironment(nullptr, "x"), 0);
}
