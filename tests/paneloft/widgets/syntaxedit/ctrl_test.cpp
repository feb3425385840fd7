// The syntax edit control as a real window: its key table through real key
// events, typing with grouped undo, auto indent, overwrite, block indent and
// unindent, deletes, moves, the clipboard, mouse selection, position
// conversions, the selection test, the search, and what it paints.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "widgets/syntaxedit/SyntaxEditCtrl.h"

namespace {

void Pump()
{
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue;
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        ::Sleep(5);
    }
}

// The control with the commands it receives recorded.
class RecordingCtrl : public CSyntaxEditCtrl {
public:
    std::vector<int> commands;
    std::vector<std::pair<int, std::string>> operations;
    std::vector<int> drawn; // the lines drawn, in order
    void DrawSingleLine(CDC* dc, const CRect& rect, int line) override
    {
        drawn.push_back(line);
        CSyntaxEditCtrl::DrawSingleLine(dc, rect, line);
    }
    void OnEditOperation(int action, const char* text) override
    {
        operations.emplace_back(action, text ? text : "");
        CSyntaxEditCtrl::OnEditOperation(action, text);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return CSyntaxEditCtrl::OnCommand(wParam, lParam);
    }
};

class SyntaxCtrl : public ::testing::Test {
protected:
    // One top-level window for all cases (making and destroying one costs
    // seconds under the display); each case gets a fresh control in it.
    static CWnd* s_frame;
    CWnd& frame = *s_frame;
    RecordingCtrl ctrl;
    std::string file;

    static void SetUpTestSuite()
    {
        s_frame = new CWnd;
        s_frame->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "syntax edit",
                          WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640, 400, nullptr, nullptr);
    }
    static void TearDownTestSuite()
    {
        s_frame->DestroyWindow();
        delete s_frame;
        s_frame = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(frame.IsWindow());
        CRect rc;
        frame.GetClientRect(&rc);
        ASSERT_TRUE(ctrl.Create(nullptr, nullptr, WS_VISIBLE, rc, &frame, 100));
        ASSERT_NE(nullptr, ctrl.GetBuffer());
        frame.SetForegroundWindow();
        ctrl.SetFocus();
        Pump();
        char base[MAX_PATH];
        ::GetTempPathA(MAX_PATH, base);
        file = std::string(base) + "syntaxedit_ctrl_" + std::to_string(::GetCurrentProcessId()) + ".txt";
    }
    void TearDown() override
    {
        ctrl.DestroyWindow();
        ::DeleteFileA(file.c_str());
        Pump();
    }

    // Loads the lines as a file: a fresh view without undo history.
    void SetText(const std::vector<std::string>& lines)
    {
        std::string bytes;
        for (size_t i = 0; i < lines.size(); ++i)
            bytes += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
        {
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f << bytes;
        }
        ASSERT_EQ(1, ctrl.GetBuffer()->LoadFromFile(file.c_str(), -1));
        ctrl.commands.clear();
        ctrl.operations.clear();
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (int i = 0; i < ctrl.GetLineCount(); ++i)
            out.emplace_back(ctrl.GetLineChars(i), (size_t)ctrl.GetLineLength(i));
        return out;
    }
    void Place(CPoint pt)
    {
        ctrl.SetCursorPos(pt);
        ctrl.SetAnchor(pt);
        ctrl.SetSelection(pt, pt);
    }
    void Select(CPoint anchor, CPoint cursor)
    {
        ctrl.SetCursorPos(cursor);
        ctrl.SetAnchor(anchor);
        ctrl.SetSelection(anchor, cursor);
    }
    std::pair<CPoint, CPoint> Selection()
    {
        CPoint s, e;
        ctrl.GetSelection(s, e);
        return {s, e};
    }
    void Cmd(int id) { ctrl.SendMessage(WM_COMMAND, (WPARAM)id, 0); }
    // Characters as the message loop delivers them.
    void Type(const char* text)
    {
        for (const char* p = text; *p; ++p)
            ctrl.PostMessage(WM_CHAR, (WPARAM)(unsigned char)*p, 1);
        Pump();
    }
    void Undo() { Cmd(ID_SE_EDIT_UNDO); }
    int UndoSteps()
    {
        int n = 0;
        while (ctrl.GetBuffer()->CanUndo()) {
            Undo();
            ++n;
        }
        return n;
    }
    // A pixel point in the middle of a character cell (column, line).
    CPoint Cell(int column, int line, int quarter = 2)
    {
        return CPoint(ctrl.GetMarginWidth() + column * ctrl.GetCharWidthA() + ctrl.GetCharWidthA() * quarter / 4,
                      line * ctrl.GetLineHeight() + ctrl.GetLineHeight() / 2);
    }
    void Mouse(UINT message, UINT flags, CPoint pt) { ctrl.SendMessage(message, flags, MAKELPARAM(pt.x, pt.y)); }
};

CWnd* SyntaxCtrl::s_frame = nullptr;

// Real key events through the thread's message loop (the control translates
// its own key table). Modifiers are pressed around the key.
void Keys(const std::vector<BYTE>& mods, BYTE key)
{
    for (BYTE m : mods)
        keybd_event(m, 0, 0, 0);
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    for (auto it = mods.rbegin(); it != mods.rend(); ++it)
        keybd_event(*it, 0, KEYEVENTF_KEYUP, 0);
    Pump();
}

TEST_F(SyntaxCtrl, KeyTableThroughRealKeys)
{
    SetText({"one two", "three"});
    Keys({}, VK_RIGHT);
    if (ctrl.commands.empty())
        GTEST_SKIP() << "key events do not reach the control on this display";
    const BYTE C = VK_CONTROL, S = VK_SHIFT;
    struct Row {
        std::vector<BYTE> mods;
        BYTE key;
        int command;
    } rows[] = {
        {{}, VK_DELETE, ID_SE_DELETE},
        {{}, VK_BACK, ID_SE_DELETE_BACK},
        {{C}, VK_DELETE, ID_SE_DELETE_WORD_FRONT},
        {{C}, VK_BACK, ID_SE_DELETE_WORD_BACK},
        {{}, VK_TAB, ID_SE_TAB},
        {{S}, VK_TAB, ID_SE_UNTAB},
        {{}, VK_INSERT, ID_SE_SWITCH_OVRMODE},
        {{}, VK_LEFT, ID_SE_CHAR_LEFT},
        {{S}, VK_LEFT, ID_SE_EXT_CHAR_LEFT},
        {{}, VK_RIGHT, ID_SE_CHAR_RIGHT},
        {{S}, VK_RIGHT, ID_SE_EXT_CHAR_RIGHT},
        {{C}, VK_LEFT, ID_SE_WORD_LEFT},
        {{C, S}, VK_LEFT, ID_SE_EXT_WORD_LEFT},
        {{C}, VK_RIGHT, ID_SE_WORD_RIGHT},
        {{C, S}, VK_RIGHT, ID_SE_EXT_WORD_RIGHT},
        {{}, VK_UP, ID_SE_LINE_UP},
        {{S}, VK_UP, ID_SE_EXT_LINE_UP},
        {{}, VK_DOWN, ID_SE_LINE_DOWN},
        {{S}, VK_DOWN, ID_SE_EXT_LINE_DOWN},
        {{C}, VK_UP, ID_SE_SCROLL_UP},
        {{C}, VK_DOWN, ID_SE_SCROLL_DOWN},
        {{}, VK_PRIOR, ID_SE_PAGE_UP},
        {{S}, VK_PRIOR, ID_SE_EXT_PAGE_UP},
        {{}, VK_NEXT, ID_SE_PAGE_DOWN},
        {{S}, VK_NEXT, ID_SE_EXT_PAGE_DOWN},
        {{}, VK_END, ID_SE_LINE_END},
        {{S}, VK_END, ID_SE_EXT_LINE_END},
        {{}, VK_HOME, ID_SE_HOME},
        {{S}, VK_HOME, ID_SE_EXT_HOME},
        {{C}, VK_HOME, ID_SE_TEXT_BEGIN},
        {{C, S}, VK_HOME, ID_SE_EXT_TEXT_BEGIN},
        {{C}, VK_END, ID_SE_TEXT_END},
        {{C, S}, VK_END, ID_SE_EXT_TEXT_END},
        {{C}, 'C', ID_SE_EDIT_COPY},
        {{C}, VK_INSERT, ID_SE_EDIT_COPY},
        {{C}, 'X', ID_SE_EDIT_CUT},
        {{S}, VK_DELETE, ID_SE_EDIT_CUT},
        {{C}, 'V', ID_SE_EDIT_PASTE},
        {{S}, VK_INSERT, ID_SE_EDIT_PASTE},
        {{C}, 'A', ID_SE_EDIT_SELECT_ALL},
        {{C}, 'Z', ID_SE_EDIT_UNDO},
        {{C}, 'Y', ID_SE_EDIT_REDO},
    };
    for (const Row& r : rows) {
        ctrl.commands.clear();
        Keys(r.mods, r.key);
        EXPECT_EQ(std::vector<int>{r.command}, ctrl.commands) << "key " << (int)r.key;
    }
    // Alt+Backspace arrives as a system key, which the control does not translate.
    ctrl.commands.clear();
    Keys({VK_MENU}, VK_BACK);
    EXPECT_TRUE(ctrl.commands.empty());

    // Typed letters reach the text; Enter breaks the line.
    SetText({""});
    for (BYTE k : {(BYTE)'H', (BYTE)'I'})
        Keys({}, k);
    Keys({}, VK_RETURN);
    Keys({}, 'X');
    EXPECT_EQ((std::vector<std::string>{"hi", "x"}), Lines());
}

TEST_F(SyntaxCtrl, TypingGroupsUndo)
{
    struct Case {
        const char* typed;
        std::vector<std::string> afterEachUndo;
    } cases[] = {
        {"abc", {""}},
        {"ab cd", {"ab ", "ab", ""}},
        {"x1_y", {"x1_", "x1", ""}},
        {"a..b", {"a..", "a", ""}},
    };
    for (const Case& c : cases) {
        SetText({""});
        Type(c.typed);
        EXPECT_EQ(std::vector<std::string>{c.typed}, Lines());
        for (const std::string& want : c.afterEachUndo) {
            Undo();
            EXPECT_EQ(std::vector<std::string>{want}, Lines()) << c.typed;
        }
        EXPECT_EQ(0, ctrl.GetBuffer()->CanUndo()) << c.typed;
    }
    // Typing elsewhere starts a new group even with the same kind of character.
    SetText({"", ""});
    Type("ab");
    Place(CPoint(0, 1));
    Type("cd");
    Undo();
    EXPECT_EQ((std::vector<std::string>{"ab", ""}), Lines());
    // Typing over a selection replaces it, in the same undo step.
    SetText({"hello"});
    Select(CPoint(1, 0), CPoint(4, 0));
    Type("X");
    EXPECT_EQ(std::vector<std::string>{"hXo"}, Lines());
    Undo();
    EXPECT_EQ(std::vector<std::string>{"hello"}, Lines());
}

TEST_F(SyntaxCtrl, EnterIndentsAsTheLineAbove)
{
    SetText({"\t\tx"});
    Cmd(ID_SE_LINE_END);
    Type("\r");
    EXPECT_EQ((std::vector<std::string>{"\t\tx", "\t\t"}), Lines());
    EXPECT_EQ(CPoint(2, 1), ctrl.GetCursorPos());
    // The buffer reports the line break once; the indentation it adds is
    // an undo group of its own.
    ASSERT_EQ(1u, ctrl.operations.size());
    EXPECT_EQ(CSyntaxEditCtrl::ACTION_TYPING, ctrl.operations[0].first);
    EXPECT_EQ("\r\n", ctrl.operations[0].second);
    Undo();
    EXPECT_EQ((std::vector<std::string>{"\t\tx", ""}), Lines());
    Undo();
    EXPECT_EQ(std::vector<std::string>{"\t\tx"}, Lines());

    // Without auto indent, or in overwrite mode, nothing is added.
    SetText({"  y"});
    ctrl.SetAutoIndent(0);
    Cmd(ID_SE_LINE_END);
    Type("\r");
    EXPECT_EQ((std::vector<std::string>{"  y", ""}), Lines());
    SetText({"  y", "z"});
    Cmd(ID_SE_SWITCH_OVRMODE);
    Type("\r");
    EXPECT_EQ((std::vector<std::string>{"  y", "z"}), Lines());
    EXPECT_EQ(CPoint(0, 1), ctrl.GetCursorPos());
}

TEST_F(SyntaxCtrl, OverwriteReplacesUntilTheLineEnd)
{
    SetText({"abc"});
    Cmd(ID_SE_SWITCH_OVRMODE);
    EXPECT_EQ(1, ctrl.GetOverwriteMode());
    Type("z");
    EXPECT_EQ(std::vector<std::string>{"zbc"}, Lines());
    Cmd(ID_SE_LINE_END);
    Type("q");
    EXPECT_EQ(std::vector<std::string>{"zbcq"}, Lines());
    Undo();
    Undo();
    EXPECT_EQ(std::vector<std::string>{"abc"}, Lines());
    // Tab in overwrite mode moves to the next stop, stopping after a tab.
    SetText({"ab\tcdefgh"});
    Cmd(ID_SE_SWITCH_OVRMODE);
    Cmd(ID_SE_TAB);
    EXPECT_EQ(CPoint(3, 0), ctrl.GetCursorPos());
    Cmd(ID_SE_TAB);
    EXPECT_EQ(CPoint(7, 0), ctrl.GetCursorPos());
    EXPECT_EQ(std::vector<std::string>{"ab\tcdefgh"}, Lines());
}

TEST_F(SyntaxCtrl, TabAndUntab)
{
    // Shift+Tab without a block moves to the previous tab stop.
    struct Move {
        const char* line;
        CPoint from, to;
    } moves[] = {
        {"        x", CPoint(8, 0), CPoint(4, 0)},
        {"        x", CPoint(5, 0), CPoint(4, 0)},
        {"        x", CPoint(4, 0), CPoint(0, 0)},
        {"\tab", CPoint(2, 0), CPoint(1, 0)},
        {"ab", CPoint(0, 0), CPoint(0, 0)},
    };
    for (const Move& m : moves) {
        SetText({m.line});
        Place(m.from);
        Cmd(ID_SE_UNTAB);
        EXPECT_EQ(m.to, ctrl.GetCursorPos()) << m.line << " from " << m.from.x;
        EXPECT_EQ(std::vector<std::string>{m.line}, Lines());
    }

    // Block indent: the selection's lines, without the end line at character 0.
    std::vector<std::string> lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back("line" + std::to_string(i));
    SetText(lines);
    Select(CPoint(2, 3), CPoint(0, 6));
    Cmd(ID_SE_TAB);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((i >= 3 && i <= 5 ? "\t" : "") + lines[i], Lines()[i]) << i;
    EXPECT_EQ(std::make_pair(CPoint(0, 3), CPoint(0, 6)), Selection());
    Undo();
    EXPECT_EQ(lines, Lines());

    // Block unindent: up to a tab size of blanks, or blanks and a tab.
    SetText({"  \tx", "      y", "\t\tz", "  w", "", "q"});
    Select(CPoint(0, 0), CPoint(1, 5));
    Cmd(ID_SE_UNTAB);
    EXPECT_EQ((std::vector<std::string>{"x", "  y", "\tz", "w", "", "q"}), Lines());
    EXPECT_EQ(std::make_pair(CPoint(0, 0), CPoint(1, 5)), Selection());
    Undo();
    EXPECT_EQ((std::vector<std::string>{"  \tx", "      y", "\t\tz", "  w", "", "q"}), Lines());

    // A plain tab replaces the selection on one line.
    SetText({"abcd"});
    Select(CPoint(1, 0), CPoint(3, 0));
    Cmd(ID_SE_TAB);
    EXPECT_EQ(std::vector<std::string>{"a\td"}, Lines());
    EXPECT_EQ(CPoint(2, 0), ctrl.GetCursorPos());
}

TEST_F(SyntaxCtrl, Deletes)
{
    struct Case {
        std::vector<std::string> text;
        CPoint anchor, cursor;
        int command;
        std::vector<std::string> result;
        CPoint at;
    } cases[] = {
        {{"foo  bar"}, CPoint(5, 0), CPoint(5, 0), ID_SE_DELETE_WORD_BACK, {"bar"}, CPoint(0, 0)},
        {{"foo  bar"}, CPoint(0, 0), CPoint(0, 0), ID_SE_DELETE_WORD_FRONT, {"bar"}, CPoint(0, 0)},
        {{"a.b  c"}, CPoint(1, 0), CPoint(1, 0), ID_SE_DELETE_WORD_FRONT, {"ab  c"}, CPoint(1, 0)},
        {{"ab", "cd"}, CPoint(0, 1), CPoint(0, 1), ID_SE_DELETE_WORD_BACK, {"abcd"}, CPoint(2, 0)},
        {{"ab", "cd"}, CPoint(2, 0), CPoint(2, 0), ID_SE_DELETE, {"abcd"}, CPoint(2, 0)},
        {{"ab", "cd"}, CPoint(2, 1), CPoint(2, 1), ID_SE_DELETE, {"ab", "cd"}, CPoint(2, 1)},
        {{"ab", "cd"}, CPoint(0, 1), CPoint(0, 1), ID_SE_DELETE_BACK, {"abcd"}, CPoint(2, 0)},
        {{"ab", "cd"}, CPoint(0, 0), CPoint(0, 0), ID_SE_DELETE_BACK, {"ab", "cd"}, CPoint(0, 0)},
        {{"ab", "cd"}, CPoint(1, 0), CPoint(1, 1), ID_SE_DELETE_BACK, {"ad"}, CPoint(1, 0)},
        {{"ab", "cd"}, CPoint(1, 1), CPoint(1, 0), ID_SE_DELETE, {"ad"}, CPoint(1, 0)},
        {{"ab", "cd"}, CPoint(1, 1), CPoint(1, 0), ID_SE_EDIT_CUT, {"ad"}, CPoint(1, 0)},
    };
    for (const Case& c : cases) {
        SetText(c.text);
        Select(c.anchor, c.cursor);
        Cmd(c.command);
        EXPECT_EQ(c.result, Lines()) << c.command;
        EXPECT_EQ(c.at, ctrl.GetCursorPos()) << c.command;
        EXPECT_EQ(0, ctrl.IsSelection());
        if (c.result != c.text) {
            Undo();
            EXPECT_EQ(c.text, Lines()) << c.command;
        }
    }
    // Nothing changes a read-only buffer.
    SetText({"keep"});
    ctrl.GetBuffer()->SetReadOnly(1);
    Place(CPoint(4, 0));
    for (int id : {ID_SE_DELETE_BACK, ID_SE_DELETE_WORD_BACK, ID_SE_TAB, ID_SE_EDIT_PASTE})
        Cmd(id);
    Type("x\r");
    EXPECT_EQ(std::vector<std::string>{"keep"}, Lines());
}

TEST_F(SyntaxCtrl, Moves)
{
    struct Case {
        std::vector<std::string> text;
        CPoint from;
        int command;
        CPoint to;
    } cases[] = {
        {{"   abc"}, CPoint(6, 0), ID_SE_HOME, CPoint(3, 0)},
        {{"   abc"}, CPoint(3, 0), ID_SE_HOME, CPoint(0, 0)},
        {{"   "}, CPoint(2, 0), ID_SE_HOME, CPoint(0, 0)},
        {{"foo  bar.baz"}, CPoint(0, 0), ID_SE_WORD_RIGHT, CPoint(5, 0)},
        {{"foo  bar.baz"}, CPoint(5, 0), ID_SE_WORD_RIGHT, CPoint(8, 0)},
        {{"foo  bar.baz"}, CPoint(8, 0), ID_SE_WORD_RIGHT, CPoint(9, 0)},
        {{"foo  bar.baz"}, CPoint(12, 0), ID_SE_WORD_LEFT, CPoint(9, 0)},
        {{"foo  bar.baz"}, CPoint(9, 0), ID_SE_WORD_LEFT, CPoint(8, 0)},
        {{"foo  bar.baz"}, CPoint(8, 0), ID_SE_WORD_LEFT, CPoint(5, 0)},
        {{"foo  bar.baz"}, CPoint(5, 0), ID_SE_WORD_LEFT, CPoint(0, 0)},
        {{"ab cd", "x"}, CPoint(0, 1), ID_SE_WORD_LEFT, CPoint(3, 0)},
        {{"ab cd", "x y"}, CPoint(5, 0), ID_SE_WORD_RIGHT, CPoint(2, 1)},
        {{"ab", "", "c"}, CPoint(2, 0), ID_SE_WORD_RIGHT, CPoint(0, 2)},
        {{"ab", "c"}, CPoint(1, 1), ID_SE_WORD_RIGHT, CPoint(1, 1)},
        {{"ab", "x"}, CPoint(0, 1), ID_SE_CHAR_LEFT, CPoint(2, 0)},
        {{"ab", "x"}, CPoint(2, 0), ID_SE_CHAR_RIGHT, CPoint(0, 1)},
        {{"ab", "x"}, CPoint(1, 1), ID_SE_CHAR_RIGHT, CPoint(1, 1)},
        {{"ab", "x"}, CPoint(0, 0), ID_SE_CHAR_LEFT, CPoint(0, 0)},
        {{"ab", "xyz"}, CPoint(1, 0), ID_SE_TEXT_END, CPoint(3, 1)},
        {{"ab", "xyz"}, CPoint(2, 1), ID_SE_TEXT_BEGIN, CPoint(0, 0)},
        {{"ab", "xyz"}, CPoint(0, 1), ID_SE_LINE_END, CPoint(3, 1)},
        {{"abcdef", "ab"}, CPoint(5, 0), ID_SE_LINE_DOWN, CPoint(2, 1)},
        {{"a\tb", "abcdef"}, CPoint(3, 0), ID_SE_LINE_DOWN, CPoint(5, 1)},
        {{"abcdef", "a\tb"}, CPoint(2, 0), ID_SE_LINE_DOWN, CPoint(1, 1)},
        {{"abcdef", "a\tb"}, CPoint(3, 0), ID_SE_LINE_DOWN, CPoint(2, 1)},
    };
    for (const Case& c : cases) {
        SetText(c.text);
        Place(c.from);
        Cmd(c.command);
        EXPECT_EQ(c.to, ctrl.GetCursorPos()) << c.command << " from " << c.from.x << "," << c.from.y;
        EXPECT_EQ(0, ctrl.IsSelection());
    }
    // Vertical moves keep the ideal column across a short line.
    SetText({"abcdef", "ab", "abcdef"});
    Place(CPoint(5, 0));
    ctrl.SetCursorPos(CPoint(5, 0));
    Cmd(ID_SE_LINE_DOWN);
    Cmd(ID_SE_LINE_DOWN);
    EXPECT_EQ(CPoint(5, 2), ctrl.GetCursorPos());
    // Shift extends from the anchor; a plain move collapses to the selection's edge.
    Place(CPoint(1, 0));
    Cmd(ID_SE_EXT_CHAR_RIGHT);
    Cmd(ID_SE_EXT_LINE_DOWN);
    EXPECT_EQ(std::make_pair(CPoint(1, 0), CPoint(2, 1)), Selection());
    Cmd(ID_SE_CHAR_LEFT);
    EXPECT_EQ(CPoint(1, 0), ctrl.GetCursorPos());
    EXPECT_EQ(0, ctrl.IsSelection());
    Select(CPoint(1, 0), CPoint(2, 1));
    Cmd(ID_SE_EXT_TEXT_BEGIN);
    EXPECT_EQ(std::make_pair(CPoint(0, 0), CPoint(1, 0)), Selection());
    // Ctrl+End in a long text shows the last line at the bottom.
    std::vector<std::string> many(200, "text");
    SetText(many);
    Cmd(ID_SE_TEXT_END);
    EXPECT_EQ(200 - ctrl.GetScreenLines(), ctrl.GetTopLine());
    Cmd(ID_SE_PAGE_UP);
    EXPECT_EQ(199 - (ctrl.GetScreenLines() - 1), ctrl.GetCursorPos().y);
    Cmd(ID_SE_SCROLL_UP);
    EXPECT_EQ(199 - ctrl.GetScreenLines() - (ctrl.GetScreenLines() - 1), ctrl.GetTopLine());
}

TEST_F(SyntaxCtrl, WheelAndAFailedLoad)
{
    // The wheel scrolls by the user's wheel lines (3 unless the setting says
    // otherwise); -1 would mean a page per notch.
    int wheel = 3;
    char text[16] = {};
    DWORD size = sizeof text - 1;
    if (::RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "WheelScrollLines", RRF_RT_REG_SZ, nullptr,
                       text, &size) == ERROR_SUCCESS)
        wheel = std::atoi(text);
    SetText(std::vector<std::string>(200, "line"));
    ctrl.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
    Pump();
    EXPECT_EQ(wheel == -1 ? ctrl.GetScreenLines() - 1 : wheel, ctrl.GetTopLine());
    ctrl.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    Pump();
    EXPECT_EQ(0, ctrl.GetTopLine());

    // A file that cannot be read leaves no lines: the control shows one empty
    // line, keeps its positions inside it and changes nothing.
    SetText({"abc", "def"});
    Place(CPoint(2, 1));
    EXPECT_EQ(0, ctrl.GetBuffer()->LoadFromFile((file + ".missing").c_str(), -1));
    EXPECT_EQ(0, ctrl.GetBuffer()->GetLineCount());
    EXPECT_EQ(std::vector<std::string>{""}, Lines());
    EXPECT_EQ(CPoint(0, 0), ctrl.GetCursorPos());
    Type("x\r");
    for (int id : {ID_SE_DELETE, ID_SE_DELETE_BACK, ID_SE_TAB, ID_SE_UNTAB, ID_SE_EDIT_PASTE, ID_SE_EDIT_UNDO,
                   ID_SE_TEXT_END, ID_SE_WORD_LEFT, ID_SE_EDIT_SELECT_ALL, ID_SE_EDIT_CUT})
        Cmd(id);
    EXPECT_EQ(std::vector<std::string>{""}, Lines());
    CPoint found;
    EXPECT_EQ(0, ctrl.FindTextA("a", CPoint(0, 0), 0, 1, &found));
    ctrl.RedrawWindow();
    SetText({"back"});
    Type("!");
    EXPECT_EQ(std::vector<std::string>{"!back"}, Lines());
}

// Each paint draws the rows from the top line down (then -1 for rows past
// the text), so a line not above the one before it starts a new paint.
int Paints(const std::vector<int>& drawn)
{
    int paints = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i] != -1 && (i == 0 || drawn[i - 1] == -1 || drawn[i] <= drawn[i - 1]))
            ++paints;
    return paints;
}

TEST_F(SyntaxCtrl, ScrollBarSteps)
{
    SetText(std::vector<std::string>(300, "row"));
    Pump();
    int page = ctrl.GetScreenLines();
    ASSERT_GT(page, 2);
    // Page down moves page - 1 lines in steps of (distance / 6 + 1), one paint each.
    int distance = page - 1;
    int step = distance / 6 + 1;
    ctrl.drawn.clear();
    ctrl.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(distance, ctrl.GetTopLine());
    EXPECT_EQ((distance + step - 1) / step, Paints(ctrl.drawn));
    EXPECT_EQ(distance, ctrl.GetScrollPos(SB_VERT));
    // A line down scrolls at once: one paint.
    ctrl.drawn.clear();
    ctrl.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(distance + 1, ctrl.GetTopLine());
    EXPECT_EQ(1, Paints(ctrl.drawn));
    // Top and bottom stay within the text.
    ctrl.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(300 - page + 1, ctrl.GetTopLine());
    ctrl.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(0, ctrl.GetTopLine());
    ctrl.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(0, ctrl.GetTopLine());
    // Horizontal: by characters, within the longest line.
    SetText({std::string(400, 'x'), "y"});
    ctrl.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(1, ctrl.GetOffsetChar());
    ctrl.SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(1 + ctrl.GetScreenChars() - 1, ctrl.GetOffsetChar());
    ctrl.SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(400 - ctrl.GetScreenChars() + 1, ctrl.GetOffsetChar());
    ctrl.SendMessage(WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(0, ctrl.GetOffsetChar());
}

TEST_F(SyntaxCtrl, ClipboardAndReplace)
{
    SetText({"hello world"});
    ctrl.HighlightText(CPoint(0, 0), 5);
    Cmd(ID_SE_EDIT_COPY);
    CString got;
    ASSERT_EQ(1, ctrl.GetFromClipboard(got));
    EXPECT_STREQ("hello", got);
    EXPECT_EQ(1, ctrl.TextInClipboard());
    Cmd(ID_SE_TEXT_END);
    Cmd(ID_SE_EDIT_PASTE);
    EXPECT_EQ(std::vector<std::string>{"hello worldhello"}, Lines());
    EXPECT_EQ(CPoint(16, 0), ctrl.GetCursorPos());

    // Pasted breaks split lines whatever their style; no line holds a line feed.
    ASSERT_EQ(1, ctrl.PutToClipboard("p\nq\r\nr\rs"));
    SetText({"<>"});
    Place(CPoint(1, 0));
    Cmd(ID_SE_EDIT_PASTE);
    EXPECT_EQ((std::vector<std::string>{"<p", "q", "r", "s>"}), Lines());
    Undo();
    EXPECT_EQ(std::vector<std::string>{"<>"}, Lines());

    // Cut puts the text on the clipboard and removes it.
    SetText({"one", "two"});
    Select(CPoint(1, 0), CPoint(2, 1));
    Cmd(ID_SE_EDIT_CUT);
    ASSERT_EQ(1, ctrl.GetFromClipboard(got));
    EXPECT_STREQ("ne\r\ntw", got);
    EXPECT_EQ(std::vector<std::string>{"oo"}, Lines());
    EXPECT_EQ(0, ctrl.PutToClipboard(""));

    // ReplaceSelection selects what it inserted.
    SetText({"hello world"});
    EXPECT_EQ(0, ctrl.ReplaceSelection("x"));
    ctrl.HighlightText(CPoint(6, 0), 5);
    EXPECT_EQ(std::make_pair(CPoint(6, 0), CPoint(11, 0)), Selection());
    EXPECT_EQ(1, ctrl.ReplaceSelection("there\r\nall"));
    EXPECT_EQ((std::vector<std::string>{"hello there", "all"}), Lines());
    EXPECT_EQ(std::make_pair(CPoint(6, 0), CPoint(3, 1)), Selection());
    EXPECT_EQ(CPoint(3, 1), ctrl.GetCursorPos());

    // Select all, then undo and redo through the commands.
    Cmd(ID_SE_EDIT_SELECT_ALL);
    EXPECT_EQ(std::make_pair(CPoint(0, 0), CPoint(3, 1)), Selection());
    Type("z");
    EXPECT_EQ(std::vector<std::string>{"z"}, Lines());
    Undo();
    EXPECT_EQ((std::vector<std::string>{"hello there", "all"}), Lines());
    Cmd(ID_SE_EDIT_REDO);
    EXPECT_EQ(std::vector<std::string>{"z"}, Lines());
    EXPECT_EQ(CPoint(1, 0), ctrl.GetCursorPos());
}

TEST_F(SyntaxCtrl, ClicksOnTabCells)
{
    SetText({"a\tb"});
    EXPECT_EQ(5, ctrl.GetLineActualLength(0));
    // Column (cell), quarter of the cell clicked, the character position.
    struct Click {
        int column, quarter, index;
    } clicks[] = {
        {0, 1, 0}, {0, 3, 1}, {1, 1, 1}, {1, 3, 1}, {2, 1, 1}, {2, 3, 1},
        {3, 1, 1}, {3, 3, 2}, {4, 1, 2}, {4, 3, 3}, {9, 1, 3},
    };
    for (const Click& c : clicks) {
        CPoint pt = Cell(c.column, 0, c.quarter);
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, pt);
        Mouse(WM_LBUTTONUP, 0, pt);
        EXPECT_EQ(CPoint(c.index, 0), ctrl.GetCursorPos()) << "column " << c.column << " quarter " << c.quarter;
        EXPECT_FALSE(ctrl.IsDragging());
    }
    // Text positions map to the cells they start.
    EXPECT_EQ(CPoint(ctrl.GetMarginWidth() + 4 * ctrl.GetCharWidthA(), 0), ctrl.TextToClient(CPoint(2, 0)));
    ctrl.SetTabSize(8);
    EXPECT_EQ(9, ctrl.GetLineActualLength(0));
    EXPECT_EQ(8, ctrl.CalculateActualOffset(0, 2));
}

TEST_F(SyntaxCtrl, InsideTheSelectionBlock)
{
    SetText({"zero", "one one", "two two", "three"});
    Select(CPoint(3, 3), CPoint(2, 1)); // set backwards: ordered for the test
    struct Case {
        CPoint pt;
        int inside;
    } cases[] = {
        {CPoint(1, 1), 0}, {CPoint(2, 1), 1}, {CPoint(7, 1), 1}, {CPoint(0, 2), 1}, {CPoint(9, 2), 1},
        {CPoint(2, 3), 1}, {CPoint(3, 3), 0}, {CPoint(0, 0), 0}, {CPoint(0, 4), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, ctrl.IsInsideSelBlock(c.pt)) << c.pt.x << "," << c.pt.y;
    Select(CPoint(2, 1), CPoint(4, 1));
    EXPECT_EQ(0, ctrl.IsInsideSelBlock(CPoint(1, 1)));
    EXPECT_EQ(1, ctrl.IsInsideSelBlock(CPoint(2, 1)));
    EXPECT_EQ(1, ctrl.IsInsideSelBlock(CPoint(3, 1)));
    EXPECT_EQ(0, ctrl.IsInsideSelBlock(CPoint(4, 1)));
    EXPECT_EQ(0, ctrl.IsInsideSelBlock(CPoint(3, 0)));
    Place(CPoint(2, 1));
    EXPECT_EQ(0, ctrl.IsInsideSelBlock(CPoint(2, 1)));
}

TEST_F(SyntaxCtrl, MouseSelection)
{
    SetText({"one", "two words", "three"});
    int margin = 5;
    auto row = [&](int line) { return line * ctrl.GetLineHeight() + ctrl.GetLineHeight() / 2; };

    // A margin click selects the line with its break; the last line to its end.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(margin, row(1)));
    EXPECT_TRUE(ctrl.IsDragging());
    Mouse(WM_LBUTTONUP, 0, CPoint(margin, row(1)));
    EXPECT_EQ(std::make_pair(CPoint(0, 1), CPoint(0, 2)), Selection());
    EXPECT_EQ(CPoint(0, 2), ctrl.GetCursorPos());
    EXPECT_FALSE(ctrl.IsDragging());
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(margin, row(2)));
    Mouse(WM_LBUTTONUP, 0, CPoint(margin, row(2)));
    EXPECT_EQ(std::make_pair(CPoint(0, 2), CPoint(5, 2)), Selection());

    // Dragging in the margin covers whole lines from the anchor's line.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(margin, row(2)));
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(margin, row(0)));
    EXPECT_EQ(std::make_pair(CPoint(0, 0), CPoint(5, 2)), Selection());
    EXPECT_EQ(CPoint(0, 0), ctrl.GetCursorPos());
    Mouse(WM_LBUTTONUP, 0, CPoint(margin, row(0)));
    EXPECT_EQ(CPoint(0, 0), ctrl.GetCursorPos());

    // Ctrl+click in the margin selects everything.
    Place(CPoint(1, 1));
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, CPoint(margin, row(1)));
    Mouse(WM_LBUTTONUP, MK_CONTROL, CPoint(margin, row(1)));
    EXPECT_EQ(std::make_pair(CPoint(0, 0), CPoint(5, 2)), Selection());

    // A drag from the margin into the text goes on by characters from the anchor.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(margin, row(0)));
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, Cell(2, 2));
    EXPECT_EQ(std::make_pair(CPoint(0, 0), CPoint(3, 2)), Selection());
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, Cell(1, 1, 1));
    Mouse(WM_LBUTTONUP, 0, Cell(1, 1, 1));
    EXPECT_EQ(std::make_pair(CPoint(0, 0), CPoint(1, 1)), Selection());

    // Character drag, Shift+click extends from the anchor.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Cell(1, 0, 1));
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, Cell(3, 1, 1));
    Mouse(WM_LBUTTONUP, 0, Cell(3, 1, 1));
    EXPECT_EQ(std::make_pair(CPoint(1, 0), CPoint(3, 1)), Selection());
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, Cell(2, 2, 1));
    Mouse(WM_LBUTTONUP, MK_SHIFT, Cell(2, 2, 1));
    EXPECT_EQ(std::make_pair(CPoint(1, 0), CPoint(2, 2)), Selection());

    // Ctrl+click and double click select words; a drag grows by words.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Cell(5, 1, 1));
    EXPECT_EQ(std::make_pair(CPoint(4, 1), CPoint(9, 1)), Selection());
    Mouse(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, Cell(1, 1, 1));
    EXPECT_EQ(std::make_pair(CPoint(0, 1), CPoint(9, 1)), Selection());
    Mouse(WM_LBUTTONUP, MK_CONTROL, Cell(1, 1, 1));
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, Cell(1, 2, 1));
    EXPECT_EQ(std::make_pair(CPoint(0, 2), CPoint(5, 2)), Selection());
    EXPECT_TRUE(ctrl.IsDragging());
    Mouse(WM_LBUTTONUP, 0, Cell(1, 2, 1));
    EXPECT_EQ(std::make_pair(CPoint(0, 2), CPoint(5, 2)), Selection());
    EXPECT_EQ(CPoint(5, 2), ctrl.GetCursorPos());

    // A right click inside the selection keeps it; outside it collapses there.
    Mouse(WM_RBUTTONUP, 0, Cell(2, 2, 1));
    EXPECT_EQ(std::make_pair(CPoint(0, 2), CPoint(5, 2)), Selection());
    Mouse(WM_RBUTTONUP, 0, Cell(1, 0, 1));
    EXPECT_EQ(0, ctrl.IsSelection());
    EXPECT_EQ(CPoint(1, 0), ctrl.GetCursorPos());

    // Losing the focus ends a drag.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Cell(1, 0, 1));
    EXPECT_TRUE(ctrl.IsDragging());
    frame.SetFocus();
    EXPECT_FALSE(ctrl.IsDragging());
    EXPECT_EQ(nullptr, CWnd::GetCapture());
    // So does loading a new text.
    ctrl.SetFocus();
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Cell(1, 0, 1));
    EXPECT_EQ(&ctrl, CWnd::GetCapture());
    SetText({"new"});
    EXPECT_FALSE(ctrl.IsDragging());
    EXPECT_EQ(nullptr, CWnd::GetCapture());
}

TEST_F(SyntaxCtrl, Search)
{
    SetText({"Alpha beta alpha", "gamma BETA", "alphabet a aaa a"});
    const unsigned long CASE = CSyntaxEditCtrl::FIND_MATCH_CASE, WORD = CSyntaxEditCtrl::FIND_WHOLE_WORD,
                        UP = CSyntaxEditCtrl::FIND_DIRECTION_UP;
    const CPoint NONE(-1, -1);
    struct Case {
        const char* what;
        CPoint start;
        unsigned long flags;
        int wrap;
        CPoint found;
    } cases[] = {
        {"alpha", CPoint(0, 0), 0, 0, CPoint(0, 0)},
        {"alpha", CPoint(1, 0), 0, 0, CPoint(11, 0)},
        {"Alpha", CPoint(1, 0), CASE, 0, NONE},
        {"Alpha", CPoint(1, 0), CASE, 1, CPoint(0, 0)},
        {"beta", CPoint(0, 1), 0, 0, CPoint(6, 1)},
        {"beta", CPoint(0, 1), CASE, 0, NONE},
        {"beta", CPoint(0, 1), CASE, 1, CPoint(6, 0)},
        {"alpha", CPoint(12, 0), WORD, 0, NONE},
        {"alpha", CPoint(12, 0), WORD, 1, CPoint(0, 0)},
        {"a", CPoint(0, 2), WORD, 0, CPoint(9, 2)},
        {"a", CPoint(10, 2), WORD, 0, CPoint(15, 2)},
        {"gamma", CPoint(4, 2), 0, 1, CPoint(0, 1)},
        // Upward: the last match before the start, on its own line first.
        {"alpha", CPoint(12, 0), UP, 0, CPoint(11, 0)},
        {"alpha", CPoint(11, 0), UP, 0, CPoint(0, 0)},
        {"beta", CPoint(0, 2), UP, 0, CPoint(6, 1)},
        {"beta", CPoint(0, 2), UP | CASE, 0, CPoint(6, 0)},
        {"alpha", CPoint(0, 0), UP, 0, NONE},
        {"alpha", CPoint(0, 0), UP, 1, CPoint(0, 2)},
        {"a", CPoint(15, 2), UP | WORD, 0, CPoint(9, 2)},
        {"", CPoint(0, 0), 0, 1, NONE},
        {"zzz", CPoint(0, 0), 0, 1, NONE},
    };
    for (const Case& c : cases) {
        CPoint found(-1, -1);
        int r = ctrl.FindTextA(c.what, c.start, c.flags, c.wrap, &found);
        EXPECT_EQ(c.found != NONE, r != 0) << c.what << " from " << c.start.x << "," << c.start.y;
        EXPECT_EQ(c.found, found) << c.what << " from " << c.start.x << "," << c.start.y << " flags " << c.flags;
    }

    // Within a block: the start moves into it, nothing outside it counts.
    struct BlockCase {
        const char* what;
        CPoint start, begin, end;
        unsigned long flags;
        int wrap;
        CPoint found;
    } blocks[] = {
        {"alpha", CPoint(0, 0), CPoint(0, 1), CPoint(5, 2), 0, 0, CPoint(0, 2)},
        {"alpha", CPoint(0, 0), CPoint(0, 1), CPoint(0, 2), 0, 0, NONE},
        {"beta", CPoint(7, 0), CPoint(7, 0), CPoint(6, 1), 0, 0, NONE},
        {"beta", CPoint(7, 0), CPoint(7, 0), CPoint(7, 1), 0, 0, CPoint(6, 1)},
        {"alpha", CPoint(10, 2), CPoint(6, 0), CPoint(10, 2), UP, 0, CPoint(0, 2)},
        {"alpha", CPoint(0, 1), CPoint(6, 0), CPoint(10, 2), UP, 0, CPoint(11, 0)},
        {"Alpha", CPoint(0, 1), CPoint(6, 0), CPoint(10, 2), UP | CASE, 0, NONE},
        // Upward wrap restarts from the block's end, never past it.
        {"beta", CPoint(0, 0), CPoint(0, 0), CPoint(5, 1), UP, 1, CPoint(6, 0)},
        {"alpha", CPoint(3, 1), CPoint(1, 0), CPoint(5, 1), UP, 1, CPoint(11, 0)},
        {"alpha", CPoint(0, 0), CPoint(3, 1), CPoint(3, 1), 0, 1, NONE},
    };
    for (const BlockCase& c : blocks) {
        CPoint found(-1, -1);
        int r = ctrl.FindTextInBlock(c.what, c.start, c.begin, c.end, c.flags, c.wrap, &found);
        EXPECT_EQ(c.found != NONE, r != 0) << c.what;
        EXPECT_EQ(c.found, found) << c.what << " block " << c.begin.x << "," << c.begin.y << "-" << c.end.x << ","
                                  << c.end.y;
    }
}

// ---- painting ----

struct Shot {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    int w = 0, h = 0;
    ~Shot()
    {
        if (dc) {
            ::SelectObject(dc, old);
            ::DeleteObject(bmp);
            ::DeleteDC(dc);
        }
    }
    COLORREF At(CPoint p) const { return ::GetPixel(dc, p.x, p.y); }
};

void Paint(CSyntaxEditCtrl& ctrl, Shot& shot)
{
    CRect rc;
    ctrl.GetClientRect(&rc);
    HDC screen = ::GetDC(ctrl.m_hWnd);
    shot.w = rc.Width();
    shot.h = rc.Height();
    shot.dc = ::CreateCompatibleDC(screen);
    shot.bmp = ::CreateCompatibleBitmap(screen, shot.w, shot.h);
    shot.old = ::SelectObject(shot.dc, shot.bmp);
    ctrl.RedrawView(CDC::FromHandle(shot.dc));
    ::ReleaseDC(ctrl.m_hWnd, screen);
}

TEST_F(SyntaxCtrl, PaintsSelectionMarginAndBreaks)
{
    SetText({"ab", "", "cd"});
    Select(CPoint(0, 0), CPoint(1, 2));
    Shot shot;
    Paint(ctrl, shot);
    COLORREF window = ::GetSysColor(COLOR_WINDOW);
    COLORREF black = RGB(0, 0, 0);
    // The margin, the selected breaks of lines 0 and 1, the unselected break of line 2.
    EXPECT_EQ(::GetSysColor(COLOR_SCROLLBAR), shot.At(CPoint(3, ctrl.GetLineHeight() / 2)));
    EXPECT_EQ(black, shot.At(Cell(2, 0)));
    EXPECT_EQ(black, shot.At(Cell(0, 1)));
    EXPECT_EQ(window, shot.At(Cell(1, 1)));
    EXPECT_EQ(window, shot.At(Cell(2, 2)));
    EXPECT_EQ(window, shot.At(Cell(30, 0)));
    // Rows past the text show the background.
    EXPECT_EQ(window, shot.At(Cell(0, 5)));
    // Cells of text: a selected cell is mostly selection background around
    // its glyph, an unselected one mostly window colour, on the same line.
    SetText({"abcdef", "\tgh"});
    Select(CPoint(2, 0), CPoint(1, 1));
    Shot cells;
    Paint(ctrl, cells);
    auto blackShare = [&](int column, int line) {
        int n = 0, all = 0;
        for (int x = 0; x < ctrl.GetCharWidthA(); ++x)
            for (int y = 0; y < ctrl.GetLineHeight(); ++y, ++all)
                n += cells.At(CPoint(ctrl.GetMarginWidth() + column * ctrl.GetCharWidthA() + x,
                                     line * ctrl.GetLineHeight() + y)) == black;
        return n * 100 / all;
    };
    struct CellCase {
        int column, line;
        bool selected;
    } cellCases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {5, 0, true}, {6, 0, true},
                     {0, 1, true},  {3, 1, true},  {4, 1, false}, {5, 1, false}, {6, 1, false}};
    for (const CellCase& c : cellCases)
        EXPECT_EQ(c.selected, blackShare(c.column, c.line) > 50) << c.column << "," << c.line;

    // A tab's first cell shows the mark only with view tabs on.
    SetText({"\tx"});
    auto inked = [&](Shot& s) {
        int n = 0;
        for (int x = 0; x < ctrl.GetCharWidthA(); ++x)
            for (int y = 0; y < ctrl.GetLineHeight(); ++y)
                n += s.At(CPoint(ctrl.GetMarginWidth() + x, y)) != window;
        return n;
    };
    Shot plain;
    Paint(ctrl, plain);
    EXPECT_EQ(0, inked(plain));
    ctrl.SetViewTabs(1);
    Shot marked;
    Paint(ctrl, marked);
    EXPECT_GT(inked(marked), 0);
}

// With SYNTAXEDIT_SHOW_MS set, shows the control with a selection for that
// long, for a person to look at (tools/screenshot). Skipped otherwise.
TEST_F(SyntaxCtrl, Show)
{
    const char* ms = std::getenv("SYNTAXEDIT_SHOW_MS");
    if (!ms || !*ms)
        GTEST_SKIP() << "SYNTAXEDIT_SHOW_MS not set";
    SetText({"// the syntax edit control", "int main()", "{", "\tint lines = 3;\t// tab stops of 4",
             "\treturn lines * 2;", "}", "", "alpha beta gamma"});
    ctrl.SetViewTabs(1);
    Select(CPoint(5, 3), CPoint(7, 4));
    frame.SetWindowText("syntax edit: a selection over two lines");
    DWORD end = ::GetTickCount() + (DWORD)std::atoi(ms);
    while ((LONG)(::GetTickCount() - end) < 0) {
        Pump();
        ::Sleep(20);
    }
}

} // namespace
