// Key handling: the held-key state, its release, the tick's repeat and the
// default text of the input line.
//
// TranslateKey runs the macro set of the main window that holds the focus;
// PreTranslateMessage edits and submits the input line.
#include "app/WclientDlg.h"

#include "app/skin/ElemRegistry.h"

#include <string>

// The skin's main windows, input control and macro sets come with the window
// library's controls; until their classes exist no key finds a main window.
#if __has_include("controls/mainwin/IMainCtrl.h") && __has_include("controls/text/IInputCtrl.h") && \
    __has_include("controls/macro/IMacroInfo.h")
#include "controls/text/IInputCtrl.h"
#include "controls/macro/IMacroInfo.h"
#include "controls/mainwin/IMainCtrl.h"
#define CORV_HAVE_SKIN_KEYS 1
#else
#define CORV_HAVE_SKIN_KEYS 0
#endif

namespace {

// Modifier keys normalised: the left and right keys count as the key.
int NormaliseKey(int key)
{
    switch (key) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return key;
    }
}

bool IsModifier(int key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
}

bool IsKeyDownMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CLIENT_KEYREPEAT;
}

bool IsKeyUpMessage(UINT message)
{
    return message == WM_KEYUP || message == WM_SYSKEYUP;
}

} // namespace

// The wheel goes to the window under the pointer: from the desktop down, the
// first visible, non-transparent window there that has a scroll range gets
// it; without one it is dropped.
static BOOL RouteWheel(MSG* msg)
{
    POINT screen;
    if (!::GetCursorPos(&screen))
        return TRUE;
    HWND parent = ::GetDesktopWindow();
    for (int depth = 0; depth < 64; ++depth) {
        POINT pt = screen;
        ::ScreenToClient(parent, &pt);
        HWND child = ::ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == parent)
            break;
        bool range = false;
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO si = {};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE;
            if (::GetScrollInfo(child, bar, &si) && si.nMin != si.nMax && si.nPage != 0)
                range = true;
        }
        if (range) {
            ::SendMessageA(child, WM_MOUSEWHEEL, msg->wParam, msg->lParam);
            break;
        }
        parent = child;
    }
    return TRUE;
}

#if CORV_HAVE_SKIN_KEYS

namespace {

HWND WndOf(CIWindowCtrl* ctrl)
{
    return ctrl && ctrl->GetWnd() ? ctrl->GetWnd()->GetSafeHwnd() : nullptr;
}

CString WindowText(HWND h)
{
    CString text;
    int n = h ? ::GetWindowTextLengthA(h) : 0;
    if (n > 0) {
        ::GetWindowTextA(h, text.GetBuffer(n + 1), n + 1);
        text.ReleaseBuffer();
    }
    return text;
}

void GetSelection(HWND h, int& start, int& end)
{
    DWORD s = 0, e = 0;
    ::SendMessageA(h, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    start = (int)s;
    end = (int)e;
}

int ModifierBit(int key)
{
    return key == VK_SHIFT ? 4 : key == VK_CONTROL ? 2 : key == VK_MENU ? 1 : 0;
}

} // namespace

// The registered input control with the focus, else the default one.
static CIInputCtrl* CurrentInput(CWclientDlg* dlg)
{
    CWnd* w = dlg->GetInputWindow();
    ElemEntry* e = w ? dlg->FindElementByWnd(w, CTRL_TYPE_INPUT) : nullptr;
    return e ? dynamic_cast<CIInputCtrl*>(e->control) : nullptr;
}

static CIInputCtrl* DefaultInput(CWclientDlg* dlg)
{
    ElemEntry* e = dlg->GetDefaultElement(CTRL_TYPE_INPUT);
    return e ? dynamic_cast<CIInputCtrl*>(e->control) : nullptr;
}

// The focus is in a registered input control.
static bool FocusInInput(CWclientDlg* dlg)
{
    HWND focus = ::GetFocus();
    return focus && dlg->FindElementByWnd(CWnd::FromHandle(focus), CTRL_TYPE_INPUT) != nullptr;
}

// What the input line shows of its command: the command without its "!",
// the default input text for the default input control without a command,
// else nothing.
static CString ShownPrefix(CWclientDlg* dlg, CIInputCtrl* input)
{
    CString command;
    input->GetCommand(command);
    if (command.IsEmpty())
        return input == DefaultInput(dlg) ? dlg->GetDefaultInputText() : CString();
    if (command[0] == '!')
        return command.Mid(1);
    return CString();
}

// The main window that holds the focus window, as a main-window control.
static CIMainCtrl* MainOfFocus(CWclientDlg* dlg)
{
    HWND focus = ::GetFocus();
    CIWindowCtrl* top = focus ? dlg->GetRegistry().FindTopWindow(CWnd::FromHandle(focus)) : nullptr;
    return top ? dynamic_cast<CIMainCtrl*>(top) : nullptr;
}

int CWclientDlg::TranslateKey(MSG* msg, int forced)
{
    if (!msg || m_quitting)
        return 0;
    const UINT message = msg->message;
    if (!IsKeyDownMessage(message) && !IsKeyUpMessage(message))
        return 0;
    // 1. Without a focus window nothing is translated; a forced release
    // names its main window through the key's record and needs none.
    HWND focus = ::GetFocus();
    if (!forced && !focus)
        return 0;
    const int key = NormaliseKey(static_cast<int>(msg->wParam) & 0xFF);
    const bool modifier = IsModifier(key);
    const unsigned char code = modifier ? 255 : static_cast<unsigned char>(key);
    // 2. The system's repeated key-downs of a held modifier, and the key-up
    // of a modifier still down, are ignored.
    if (modifier) {
        if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && m_keys.flags[key])
            return 0;
        if (IsKeyUpMessage(message) && !forced && (::GetAsyncKeyState(key) & 0x8000))
            return 0;
    }
    // 3. The main window whose macro set runs the key.
    CIMainCtrl* main = nullptr;
    if (IsKeyUpMessage(message) && !m_keys.window[key].empty()) {
        if (ElemEntry* e = FindElement(m_keys.window[key].c_str(), CTRL_TYPE_MAIN)) {
            CIMainCtrl* m = dynamic_cast<CIMainCtrl*>(e->control);
            int pane = 0;
            if (m)
                m->GetPane(pane);
            if (m && !pane)
                main = m;
        }
    }
    if (!main && focus)
        main = MainOfFocus(this);
    IMacroInfo* set = main ? main->GetMacroTable() : nullptr;
    if (!set)
        return 0;

    if (IsKeyDownMessage(message)) {
        // a. Keys that stay with the input line's edit control.
        CIInputCtrl* input = CurrentInput(this);
        const bool focusInInput = input && focus == WndOf(input);
        if (message == WM_KEYDOWN && focusInInput) {
            int multi = 0, nonCommand = 0;
            input->GetMultiLine(multi);
            input->GetNonCommand(nonCommand);
            if (multi || nonCommand)
                return 0;
            if ((::GetKeyState(VK_CONTROL) & 0x8000) &&
                ((key >= 33 && key <= 40) || key == 'C' || key == 'V' || key == 'X' || key == 'Z'))
                return 0;
        }
        // b. The shown prefix; typing past it makes it count as empty.
        CString prefix = input ? ShownPrefix(this, input) : CString();
        if (input) {
            CString text = WindowText(WndOf(input));
            if (text.IsEmpty())
                prefix.Empty();
            if (focusInInput && text != prefix) {
                prefix.Empty();
                if (key == VK_BACK || key == VK_RETURN || key == VK_SPACE || code == 255)
                    return 0;
            }
        }
        // c. Alt and a menu bar mnemonic open the menu.
        if (message == WM_SYSKEYDOWN && IMacroInfo::IsCharKey(code)) {
            CMenu* bar = main->GetWnd()->GetMenu();
            for (int i = 0; bar && i < bar->GetMenuItemCount(); ++i) {
                CString item;
                bar->GetMenuString(i, item, MF_BYPOSITION);
                for (int j = 0; j + 1 < item.GetLength(); ++j) {
                    if (item[j] != '&')
                        continue;
                    if (item[j + 1] == '&') {
                        ++j;
                        continue;
                    }
                    char mnemonic[2] = {item[j + 1], 0};
                    if (IMacroInfo::LookupCode(mnemonic) == code) {
                        main->GetWnd()->SendMessage(WM_SYSCHAR, msg->wParam, msg->lParam);
                        return 0;
                    }
                    break;
                }
            }
        }
        // d. Alt+F4 is never a macro.
        if (message == WM_SYSKEYDOWN && key == VK_F4)
            return 0;
        // e.
        int mode = 0;
        if (prefix == ".alt ")
            mode = 1 | 0x80;
        else if (prefix == ".ctrl ")
            mode = 2 | 0x80;
        int state;
        if (modifier) {
            mode = 7;
            state = ModifierBit(key);
        } else {
            // The ".alt " and ".ctrl " modes count their modifier as held.
            state = m_keys.flags[key] | (mode & 3);
        }
        // f.
        int index = -1;
        set->Find(code, state, index, mode);
        const int effective = mode ? (mode & state) : (state & 3);
        const unsigned char old = m_keys.flags[key];
        m_keys.flags[key] = static_cast<unsigned char>((state & 0x6F) | 0x10);
        if (ElemEntry* e = FindElementByWnd(main->GetWnd(), CTRL_TYPE_MAIN))
            m_keys.window[key] = (const char*)e->id;
        // g. Plain typing.
        if ((effective & 7) == 0 && IMacroInfo::IsCharKey(code) && FocusInInput(this))
            return 0;
        IMacroEntry* entry = index >= 0 ? set->GetEntry(index) : nullptr;
        // h. The system's own repeat is swallowed while a macro repeats.
        if ((old & 0x10) && m_keys.repeatKey && message != WM_CLIENT_KEYREPEAT)
            return 1;
        if (m_keys.repeatKey && key != m_keys.repeatKey && entry && (entry->flags & 0x10) &&
            (old & 0x10))
            return 1;
        // i.
        if (!entry) {
            if (old & 0x10) {
                int again = state & ~0x10;
                int i2 = -1;
                return set->Find(code, again, i2, mode) ? 1 : 0;
            }
            return 0;
        }
        // j.
        if (key == m_keys.repeatKey) {
            if ((old & 7) != (state & 7)) {
                m_keys.flags[key] = old;
                MSG up = *msg;
                up.message = WM_KEYUP;
                TranslateKey(&up, 1);
                m_keys.flags[key] = static_cast<unsigned char>((state & 0x6F) | 0x10);
                if (ElemEntry* e = FindElementByWnd(main->GetWnd(), CTRL_TYPE_MAIN))
                    m_keys.window[key] = (const char*)e->id;
            }
        } else if (!modifier && (entry->flags & 0x10)) {
            LARGE_INTEGER now, frequency;
            ::QueryPerformanceCounter(&now);
            ::QueryPerformanceFrequency(&frequency);
            m_keys.StartRepeat(key, now.QuadPart,
                               static_cast<long long>(GetTickLag() * (double)frequency.QuadPart),
                               message == WM_CLIENT_KEYREPEAT);
        }
        // k.
        RunCommandText(entry->command, SourceKeyDown, static_cast<unsigned short>(msg->wParam));
        return 1;
    }

    // 5. Key-up.
    const unsigned char held = m_keys.flags[key];
    int state = (held & ~0x10) | 8;
    int mode = 0;
    if (modifier) {
        state = (held & ModifierBit(key)) | 8;
        mode = 7;
    }
    int index = -1;
    set->Find(code, state, index, mode);
    m_keys.Released(key);
    if (!modifier && !(held & 3) && IMacroInfo::IsCharKey(code) && !forced && FocusInInput(this))
        return 0;
    if (IMacroEntry* entry = index >= 0 ? set->GetEntry(index) : nullptr) {
        RunCommandText(entry->command, SourceKeyUp, static_cast<unsigned short>(msg->wParam));
        return 1;
    }
    if (!held || (message == WM_SYSKEYUP && key == VK_MENU))
        return 0;
    return 1;
}

BOOL CWclientDlg::PreTranslateMessage(MSG* msg)
{
    if (!msg)
        return FALSE;
    const UINT message = msg->message;
    const bool busy = m_quitting || m_skinTeardown;
    CIInputCtrl* input = busy ? nullptr : CurrentInput(this);

    // 1. The world's key bindings first (Ctrl held: never). A multi-line
    // input line takes the keys itself.
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && !(::GetKeyState(VK_CONTROL) & 0x8000)) {
        int mode = 0;
        bool altPrefix = false;
        if (message == WM_SYSKEYDOWN && (msg->lParam & (1 << 29))) {
            mode = 1;
        } else if (input) {
            int multi = 0;
            input->GetMultiLine(multi);
            if (multi) {
                input->GetWnd()->SetFocus();
                input->GetWnd()->Invalidate();
                return FALSE;
            }
            CString prefix = ShownPrefix(this, input);
            CString text = WindowText(WndOf(input));
            if (prefix == ".alt " && text == prefix) {
                mode = 1;
                altPrefix = true;
            } else if (text.IsEmpty()) {
                mode = 2;
            }
        } else {
            mode = 2;
        }
        char ch = 0;
        if (const MacroKeyEntry* binding = m_macros.keys.Lookup(static_cast<int>(msg->wParam & 0xFF), mode, &ch, 1)) {
            ExecMacro(binding->command.c_str());
            return TRUE;
        }
        // In the ".alt " mode a printable key without a binding or a macro
        // types nothing ("/" still clears the prefix).
        if (altPrefix && message == WM_KEYDOWN) {
            UINT c = ::MapVirtualKeyA(static_cast<UINT>(msg->wParam), MAPVK_VK_TO_CHAR) & 0x7FFF;
            if (c >= 0x20 && c != '/')
                return TRUE;
        }
    }

    HWND focus = ::GetFocus();
    CIMainCtrl* main = MainOfFocus(this);
    IMacroInfo* set = main ? main->GetMacroTable() : nullptr;
    const bool focusInInput = input && focus == WndOf(input);

    // 2. The input line's own keys.
    if (message == WM_KEYDOWN) {
        if (set && set->HasChars() && !focusInInput)
            return FALSE;
        if (msg->wParam == VK_TAB && m_prompts.GetSize() > 0) {
            CWnd* newest = GetPromptAt(0);   // the list is newest first
            if (newest->GetSafeHwnd())
                newest->SetFocus();
            return TRUE;
        }
        if (input) {
            HWND h = WndOf(input);
            CString prefix = ShownPrefix(this, input);
            CString text = WindowText(h);
            CString command;
            input->GetCommand(command);
            int multi = 0, nonCommand = 0;
            input->GetMultiLine(multi);
            input->GetNonCommand(nonCommand);
            CString line = text;
            int prefixed = 0;
            CString trimmed = command;
            trimmed.Trim();
            if (!trimmed.IsEmpty() && trimmed[0] != '!') {
                char last = command.IsEmpty() ? 0 : command[command.GetLength() - 1];
                line = command + ((last == '"' || last == '\'') ? "" : " ") + text;
                prefixed = 1;
            }
            int start = 0, end = 0;
            GetSelection(h, start, end);
            const bool atEnd = end >= text.GetLength();
            switch (msg->wParam) {
            case VK_BACK:
                if (nonCommand)
                    break;
                if (text == prefix) {
                    input->SetText("");
                } else {
                    if (start == end && start > 0)
                        ::SendMessageA(h, EM_SETSEL, start - 1, end);
                    ::SendMessageA(h, EM_REPLACESEL, TRUE, (LPARAM) "");
                }
                return TRUE;
            case VK_TAB:
                if (nonCommand || multi || !atEnd)
                    break;
                // The core completes the line; the key stays in the input line.
                FullExpandCommand(line, 1);
                return TRUE;
            case VK_RETURN:
                if (nonCommand)
                    return TRUE;
                if (multi) {
                    if (!busy) {
                        CString next = text.Left(start) + "\r\n" + text.Mid(end);
                        input->SetText(next);
                        ::SendMessageA(h, EM_SETSEL, start + 2, start + 2);
                        ::InvalidateRect(h, nullptr, TRUE);
                    }
                    return TRUE;
                }
                // A line that did not run (a history reference without
                // entry) stays in the input line.
                if (SubmitInput(line, input->GetWnd(), prefixed, 1) && !m_quitting &&
                    !m_skinTeardown && CurrentInput(this) == input)
                    input->ResetCommand(m_defaultInputText);
                return TRUE;
            case VK_ESCAPE:
                input->SetText("");
                return TRUE;
            case VK_SPACE:
                if (nonCommand || multi || !atEnd)
                    break;
                // The core expands the line and puts it back, blank and all.
                ExpandCommand(line, 1);
                return TRUE;
            case VK_LEFT:
                input->GetWnd()->SetFocus();
                ::SendMessageA(h, EM_SETSEL, start > 0 ? start - 1 : 0, start > 0 ? start - 1 : 0);
                return TRUE;
            case VK_RIGHT: {
                input->GetWnd()->SetFocus();
                int to = end < text.GetLength() ? end + 1 : end;
                ::SendMessageA(h, EM_SETSEL, to, to);
                return TRUE;
            }
            case VK_UP:
                if (multi)
                    return FALSE;
                if (!nonCommand)
                    input->HistoryBack();
                return TRUE;
            case VK_DOWN:
                if (multi)
                    return FALSE;
                if (!nonCommand)
                    input->HistoryFwd();
                return TRUE;
            case VK_DIVIDE:
                if (nonCommand)
                    break;
                if (text == prefix) {
                    input->SetText("");
                    return TRUE;
                }
                break;
            default:
                break;
            }
            if (msg->wParam == VK_RETURN)
                return TRUE;
        }
    }

    // 3. Characters typed anywhere in a skin window go to the input line.
    if (message == WM_CHAR && main) {
        if (set && set->HasChars() && !focusInInput)
            return FALSE;
        int nonCommand = 0;
        if (input)
            input->GetNonCommand(nonCommand);
        if (input && !nonCommand) {
            HWND h = WndOf(input);
            if (msg->wParam == '/' && input == DefaultInput(this)) {
                CString command;
                input->GetCommand(command);
                CString compare = (!command.IsEmpty() && command[0] == '!') ? command.Mid(1)
                                                                            : m_defaultInputText;
                CString text = WindowText(h);
                if (!text.IsEmpty() && text == compare) {
                    input->SetText("");
                    return TRUE;
                }
            }
            if (msg->hwnd != h) {
                ::SendMessageA(h, WM_CHAR, msg->wParam, msg->lParam);
                input->GetWnd()->SetFocus();
                return TRUE;
            }
        }
    }

    // 4. (A browser control takes the wheel through its view once the
    // browser control exists.)
    if (message == WM_MOUSEWHEEL)
        return RouteWheel(msg);

    // 5.
    return CDialog::PreTranslateMessage(msg);
}

#else

int CWclientDlg::TranslateKey(MSG* msg, int forced)
{
    if (!msg)
        return 0;
    const UINT message = msg->message;
    if (!IsKeyDownMessage(message) && !IsKeyUpMessage(message))
        return 0;
    if (!forced && !::GetFocus())
        return 0;
    const int key = NormaliseKey(static_cast<int>(msg->wParam) & 0xFF);
    if (IsModifier(key)) {
        if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && m_keys.flags[key])
            return 0;
        if (IsKeyUpMessage(message) && !forced && (::GetAsyncKeyState(key) & 0x8000))
            return 0;
    }
    // No main window class: every key goes its normal way.
    return 0;
}

BOOL CWclientDlg::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_MOUSEWHEEL)
        return RouteWheel(msg);
    return CDialog::PreTranslateMessage(msg);
}

#endif

// Every held key is released: its key-up goes through TranslateKey (forced),
// so key-up macros run, and then its state is cleared whatever TranslateKey
// did with it, so that no key stays marked held (for instance when the
// program is deactivated and no window has the focus).
void CWclientDlg::ReleaseKeys()
{
    for (int key = 0; key < 256; ++key) {
        if (!m_keys.flags[key])
            continue;
        MSG up = {};
        up.hwnd = m_hWnd;
        up.message = (m_keys.flags[key] & 1) ? WM_SYSKEYUP : WM_KEYUP;
        up.wParam = static_cast<WPARAM>(key);
        TranslateKey(&up, 1);
        m_keys.Released(key);
    }
    m_keys.ClearRepeat();
}

void CWclientDlg::TickKeys()
{
    // The repeat key's release when the key is no longer down; its key-up
    // makes the next still-held repeat key the repeat key.
    while (m_keys.repeatKey && !IsKeyPhysicallyDown(m_keys.repeatKey)) {
        const int key = m_keys.repeatKey;
        MSG up = {};
        up.hwnd = m_hWnd;
        up.message = (m_keys.flags[key] & 1) ? WM_SYSKEYUP : WM_KEYUP;
        up.wParam = static_cast<WPARAM>(key);
        TranslateKey(&up, 0);
        if (m_keys.repeatKey == key)
            m_keys.Released(key);   // the key is up whatever the translation did
    }
    // The repeat.
    if (!m_keys.repeatKey)
        return;
    LONGLONG frequency = 0;
    const LONGLONG now = ReadPerfCounter(&frequency);
    const long long lag = static_cast<long long>(GetTickLag() * (double)frequency);
    if (!m_keys.RepeatDue(now, lag))
        return;
    MSG repeat = {};
    repeat.hwnd = m_hWnd;
    repeat.message = WM_CLIENT_KEYREPEAT;
    repeat.wParam = static_cast<WPARAM>(m_keys.repeatKey);
    TranslateKey(&repeat, 0);
}

void CWclientDlg::FocusChanged(CWnd* wnd, CWnd* other)
{
    (void)wnd;
    if (!m_hWnd)
        return;
    // The focus stays within the skin's main windows: the keys stay held.
    if (other && other->GetSafeHwnd()) {
        HWND h = other->GetSafeHwnd();
        if (!(::GetWindowLongA(h, GWL_STYLE) & WS_POPUP)) {
            CWnd* owner = other->GetParentOwner();
            h = owner ? owner->GetSafeHwnd() : nullptr;
        }
        for (int i = 0; h && i < m_registry.GetMainWindowCount(); ++i) {
            CIWindowCtrl* w = m_registry.GetMainWindowAt(i).window;
            if (ElemRegistry::IsAlive(w) && w->GetWnd()->GetSafeHwnd() == h)
                return;
        }
    }
    ReleaseKeys();
}

void CWclientDlg::ResetPrompt_CIO()
{
    const CString old = m_defaultInputText;
    const char* text = GetDefaultPromptText();
    m_defaultInputText = text ? text : "";
#if CORV_HAVE_SKIN_KEYS
    // The default input line without a command that still shows the old
    // default text shows the new one.
    if (CIInputCtrl* input = DefaultInput(this)) {
        CString command;
        input->GetCommand(command);
        if (command.IsEmpty() && WindowText(WndOf(input)) == old)
            input->SetText(m_defaultInputText);
    }
#endif
}
