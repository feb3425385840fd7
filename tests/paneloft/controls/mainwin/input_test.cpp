// The input line: the "!" prefix pre-filling the line, history with
// prefix-aware walking, texts, the idle line, and password mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classlib.h"
#include "controls/text/IInputCtrl.h"
#include "fixture.h"

namespace {

// Copies into a std::string so that EXPECT_EQ compares the characters; two char pointers would be
// compared by address.
std::string S(const CString& s) { return std::string(static_cast<const char*>(s)); }

struct Input {
    // Declared before ctrl so that the parent window exists when the control is created and
    // outlives it: members are destroyed in reverse order.
    ParentWindow parent{300, 60};
    std::unique_ptr<CIInputCtrl> ctrl;
    explicit Input(IInputElem* e = nullptr)
    {
        // Used when the test passes no element. It carries no command, so such an input starts
        // without a prefix.
        IInputElem def("input");
        def.size = ISize(200, 20);
        ctrl.reset(new CIInputCtrl(1005, parent.Wnd(), e ? e : &def));
    }
    std::string Line()
    {
        CString t;
        ctrl->GetWindowText(t);
        return S(t);
    }
    // Replaces the whole line in one step instead of sending keystrokes, so it stands for the
    // finished result of typing.
    void Type(const char* text) { ctrl->SetWindowText(text); }
    // True for an empty selection that sits at the text's length. The -1 start values make the
    // check fail if GetSel leaves them alone, even on an empty line.
    bool CaretAtEnd()
    {
        int s = -1, e = -1;
        ctrl->GetSel(s, e);
        return s == e && e == ctrl->GetWindowTextLength();
    }
};

// The caller owns the returned element; the tests put it in a unique_ptr that is declared before
// the Input and so outlives it.
IInputElem* WithCommand(const char* command)
{
    IInputElem* e = new IInputElem("input");
    e->command = command;
    return e;
}

}  // namespace

TEST(InputLine, BangPrefixFillsTheLine)
{
    std::unique_ptr<IInputElem> e(WithCommand("!say "));
    Input in(e.get());
    EXPECT_EQ("say ", in.Line());
    EXPECT_TRUE(in.CaretAtEnd());
    EXPECT_EQ(1, in.ctrl->IsWindowVisible());

    // A new command replaces the line only while the line equals the old command without its "!".
    // Here the line is still "say ", so it becomes "tell ".
    in.ctrl->SetCommand("!tell ");
    EXPECT_EQ("tell ", in.Line()) << "the line still read the old rest";
    // "tell bob" is no longer the bare rest "tell ", so the next command is stored but the line is
    // left alone.
    in.Type("tell bob");
    in.ctrl->SetCommand("!ooc ");
    EXPECT_EQ("tell bob", in.Line()) << "what the player typed stays";
    CString c;
    in.ctrl->GetCommand(c);
    EXPECT_EQ("!ooc ", S(c));

    // A prefix without "!" is never shown.
    Input plain;
    plain.ctrl->SetCommand("say");
    EXPECT_EQ("", plain.Line());

    // Through the element: an unforced update with a new command.
    IInputElem next(*e);
    // A copy that differs in its command alone, so the update has just that one change to carry
    // out.
    next.command = "!whisper ";
    Input again(e.get());
    again.ctrl->Update(&next, 0);
    EXPECT_EQ("whisper ", again.Line());
}

TEST(InputLine, HistoryKeepsTheNewestHundredWithoutRepeats)
{
    Input in;
    for (int i = 0; i < 105; ++i) in.ctrl->AddToHistory(("line " + std::to_string(i)).c_str());
    EXPECT_EQ(100, in.ctrl->GetHistoryCount());
    CString t;
    ASSERT_EQ(1, in.ctrl->GetHistory(1, t));
    EXPECT_EQ("line 104", S(t));
    ASSERT_EQ(1, in.ctrl->GetHistory(100, t));
    EXPECT_EQ("line 5", S(t));
    in.ctrl->AddToHistory("line 104");
    EXPECT_EQ(100, in.ctrl->GetHistoryCount()) << "the same line twice in a row is stored once";
    // Null is stored as an empty line, not ignored.
    in.ctrl->AddToHistory(nullptr);
    ASSERT_EQ(1, in.ctrl->GetHistory(1, t));
    EXPECT_EQ("", S(t));
    // Positions run from 1 to the count. Outside that range GetHistory returns 0 and must not
    // touch the caller's string.
    t = "untouched";
    EXPECT_EQ(0, in.ctrl->GetHistory(0, t));
    EXPECT_EQ(0, in.ctrl->GetHistory(101, t));
    EXPECT_EQ("untouched", S(t));
}

TEST(InputLine, WalkingWithAPrefixKeepsThePendingLine)
{
    std::unique_ptr<IInputElem> e(WithCommand("P"));
    Input in(e.get());
    // With the prefix "P" the walk stops only at entries that begin with it, so "b" is passed
    // over. The prefix and the blank after it are cut for display: "P c" shows as "c".
    in.ctrl->AddToHistory("P a");
    in.ctrl->AddToHistory("b");
    in.ctrl->AddToHistory("P c");
    in.Type("half typed");
    // Pairs of a step and the line expected after it. The third "back" stays on the oldest match,
    // and walking forward past the newest brings the unfinished line back, where a further "fwd"
    // changes nothing.
    const char* steps[] = {"back", "c", "back", "a", "back", "a", "fwd", "c", "fwd", "half typed", "fwd", "half typed"};
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i += 2) {
        if (std::string(steps[i]) == "back")
            in.ctrl->HistoryBack();
        else
            in.ctrl->HistoryFwd();
        EXPECT_EQ(steps[i + 1], in.Line()) << "step " << i / 2;
        EXPECT_TRUE(in.CaretAtEnd());
    }
    // Position -1 means no walk is in progress; coming back to the pending line ends the walk.
    EXPECT_EQ(-1, in.ctrl->GetHistoryPos());

    // No entry with the prefix: the line and the position stay.
    std::unique_ptr<IInputElem> q(WithCommand("Q"));
    Input none(q.get());
    none.ctrl->AddToHistory("P a");
    none.Type("mine");
    none.ctrl->HistoryBack();
    EXPECT_EQ("mine", none.Line());
    EXPECT_EQ(-1, none.ctrl->GetHistoryPos());
}

TEST(InputLine, WalkingWithoutAPrefixShowsEntriesWhole)
{
    Input in;
    in.Type("typed");
    in.ctrl->HistoryFwd();
    EXPECT_EQ("typed", in.Line()) << "nothing to walk forward to";
    in.ctrl->HistoryBack();
    EXPECT_EQ("typed", in.Line()) << "an empty history";
    in.ctrl->AddToHistory("one");
    in.ctrl->AddToHistory(" two");
    in.ctrl->HistoryBack();
    EXPECT_EQ("two", in.Line()) << "one leading blank is cut";
    in.ctrl->HistoryBack();
    EXPECT_EQ("one", in.Line());
    // The first step forward goes from "one" to "two"; the second leaves the history and restores
    // the typed line.
    in.ctrl->HistoryFwd();
    in.ctrl->HistoryFwd();
    EXPECT_EQ("typed", in.Line());

    // "!" commands walk every entry too.
    std::unique_ptr<IInputElem> e(WithCommand("!say "));
    Input bang(e.get());
    bang.ctrl->AddToHistory("say hi");
    bang.ctrl->AddToHistory("look");
    bang.ctrl->HistoryBack();
    // "look" does not begin with "say ", yet it is shown: a "!" command pre-fills the line but
    // does not filter the history.
    EXPECT_EQ("look", bang.Line());
}

TEST(InputLine, TextsLinesAndTheIdleLine)
{
    Input in;
    // A single-line input keeps only the text before the first line break.
    in.ctrl->PutText(CString("ab\ncd"), nullptr);
    EXPECT_EQ("ab", in.Line());
    CString t;
    in.ctrl->GetText(t);
    EXPECT_EQ("ab", S(t));

    std::unique_ptr<IInputElem> m(new IInputElem("multi"));
    m->multiLine = 1;
    Input multi(m.get());
    EXPECT_NE(0u, multi.ctrl->GetStyle() & ES_MULTILINE);
    // The edit window needs "\r\n" between lines while the element stores "\n". PutText converts
    // one way and Sync, below, converts back.
    multi.ctrl->PutText(CString("ab\ncd"), nullptr);
    EXPECT_EQ("ab\r\ncd", multi.Line());
    multi.Type("x\r\ny");
    multi.ctrl->Sync();
    EXPECT_STREQ("x\ny", static_cast<IInputElem*>(multi.ctrl->GetWindowElem())->text.Get());

    // The idle line after a submitted line.
    in.Type("something");
    // The line is cleared in either case; the prompt appears only on the input that carries the
    // default flag.
    in.ctrl->ResetCommand("prompt");
    EXPECT_EQ("", in.Line()) << "not the default input: no prompt";
    in.ctrl->SetDefaultFlag(1);
    in.ctrl->ResetCommand("prompt");
    EXPECT_EQ("prompt", in.Line());
    in.ctrl->SetCommand("!say ");
    in.Type("say hello");
    // A "!" command takes precedence over the prompt, even on the default input.
    in.ctrl->ResetCommand("prompt");
    EXPECT_EQ("say ", in.Line());
    EXPECT_TRUE(in.CaretAtEnd());
}

TEST(InputLine, PasswordTextIsNeverSaved)
{
    std::unique_ptr<IInputElem> e(new IInputElem("pass"));
    e->password = 1;
    // " TEXT " must be removed as well: entries are compared without regard to case or surrounding
    // blanks.
    e->savedParams = "text;pos; TEXT ;size";
    Input in(e.get());
    EXPECT_EQ('*', in.ctrl->GetPasswordChar());
    in.Type("hunter2");

    // What the program saves: the saved-params list, read through GetParams.
    CString saved;
    in.ctrl->GetSavedParams(saved);
    EXPECT_EQ("pos;size", S(saved));
    // Both values are read in one call, to show that the filter touches the saved-params list and
    // not the text parameter itself.
    IParam p[2] = {IParam("saved-params", nullptr), IParam("text", nullptr)};
    in.ctrl->GetParams(p, 2);
    EXPECT_STREQ("pos;size", p[0].value.Get());
    // winget still answers the world that owns the field.
    EXPECT_STREQ("hunter2", p[1].value.Get());

    // The skin's own list again once the field is no password.
    in.ctrl->SetPassword(0);
    EXPECT_EQ(0, in.ctrl->GetPasswordChar());
    // The list comes back exactly as given, blanks included. The filter therefore works on what is
    // read out, and the stored list must stay unchanged.
    in.ctrl->GetSavedParams(saved);
    EXPECT_EQ("text;pos; TEXT ;size", S(saved));
    // A parameter update cannot put the text back while it is a password.
    in.ctrl->SetPassword(1);
    IParam set[1] = {IParam("saved-params", "text")};
    in.ctrl->SetParams(set, 1);
    in.ctrl->GetSavedParams(saved);
    EXPECT_EQ("", S(saved));

    EXPECT_EQ("pos", S(SavedParamsWithoutText("text;pos")));
    // Only whole entries count, so "context" survives although it contains "text". The empty entry
    // after the last semicolon is dropped.
    EXPECT_EQ("context;pos", S(SavedParamsWithoutText("context;Text;pos;")));
    EXPECT_EQ("", S(SavedParamsWithoutText(nullptr)));
}

namespace {
class FocusEvents : public RecEvents {
public:
    int focus = 0;
    // Starts as a non-null marker that is never dereferenced. Finding null later proves that
    // FocusChanged ran and passed null for both windows.
    CWnd* wnd = reinterpret_cast<CWnd*>(1);
    void FocusChanged(CWnd* w, CWnd* other) override
    {
        ++focus;
        wnd = w ? w : other;
    }
};
}  // namespace

TEST(InputLine, FocusPutsTheCaretAtTheEndAndTellsTheProgram)
{
    Input in;
    FocusEvents ev;
    in.ctrl->SetClientEventHandler(&ev);
    in.Type("north");
    // Moves the caret away from the end first, so the later check shows that gaining focus moved
    // it. Focus then goes to the parent to make the control's SetFocus a real change.
    in.ctrl->SetSel(0, 0);
    ::SetFocus(in.parent.Hwnd());
    in.ctrl->SetFocus();
    PumpMessages();
    EXPECT_EQ(in.ctrl->GetSafeHwnd(), ::GetFocus());
    EXPECT_TRUE(in.CaretAtEnd());
    EXPECT_EQ(1, ev.focus);
    EXPECT_EQ(nullptr, ev.wnd);
    int f = 0;
    in.ctrl->GetFocusFlag(f);
    EXPECT_EQ(1, f);
}
