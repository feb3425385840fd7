// The command path: every command the client sends or runs passes
// RunCommand. It expands "!" history references, records the line in the
// input history, brackets it with the core's command event, runs the client's
// own dot-commands and hands the rest to the core. Also the ".winset" runner
// and message 2027, through which skin windows send their commands.
#include "app/WclientDlg.h"

#include "app/commands/CommandRules.h"
#include "app/OptionsDlg.h"
#include "app/resource.h"
#include "controls/button/IButtonCtrl.h"
#include "controls/mainwin/IMainCtrl.h"
#include "controls/menu/MenuCtrl.h"

#include "mirelith/skin.h"
#include "mirelith/values.h"

#include <string>

// The input control comes with the skin's controls; until its class exists no
// input control can be passed here, and the history and input-line steps have
// nothing to act on.
#if __has_include("controls/text/IInputCtrl.h")
#include "controls/text/IInputCtrl.h"
#define CORV_HAVE_INPUT_CTRL 1
#else
#define CORV_HAVE_INPUT_CTRL 0
#endif

namespace {

// Set while a client command runs: a command it issues goes straight to the
// core (".debug profile" from ".profile").
int s_clientCommandRunning = 0;
// Set while ".winset" applies its records. A "command" record issued then
// comes from a skin button, menu item or macro, so the held group keeps its
// rule there too and cannot be smuggled to the core past it.
int s_winsetRunning = 0;

int InputGetHistory(CIInputCtrl* input, int n, CString& out)
{
#if CORV_HAVE_INPUT_CTRL
    return input ? input->GetHistory(n, out) : 0;
#else
    (void)input;
    (void)n;
    (void)out;
    return 0;
#endif
}

void InputAddToHistory(CIInputCtrl* input, const char* text)
{
#if CORV_HAVE_INPUT_CTRL
    if (input)
        input->AddToHistory(text);
#else
    (void)input;
    (void)text;
#endif
}

void InputPutText(CIInputCtrl* input, const char* text)
{
#if CORV_HAVE_INPUT_CTRL
    input->SetText(text);
#else
    (void)input;
    (void)text;
#endif
}

// The registered input control of a window, or null.
CIInputCtrl* InputOfWindow(CWclientDlg* dlg, CWnd* window)
{
#if CORV_HAVE_INPUT_CTRL
    if (window)
        if (ElemEntry* e = dlg->FindElementByWnd(window, CTRL_TYPE_INPUT))
            return dynamic_cast<CIInputCtrl*>(e->control);
#else
    (void)dlg;
    (void)window;
#endif
    return nullptr;
}

// The input control that has the focus, else the default one.
CIInputCtrl* CurrentInputCtrl(CWclientDlg* dlg)
{
    return InputOfWindow(dlg, dlg->GetInputWindow());
}

// The ".winset" runner's view of the skin: the dialog's winget and winset
// call-backs, one record at a time.
class DialogWinsetTarget : public cmdrules::WinsetTarget {
public:
    explicit DialogWinsetTarget(CWclientDlg& dlg) : m_dlg(dlg) {}

    bool Query(const std::string& id, const std::string& name, std::string& value) override
    {
        int count = 1;
        IParam* records = new IParam[1];
        records[0].name = name.c_str();
        m_dlg.Winget_CIO(id.c_str(), &records, &count);
        bool found = records && count > 0;
        if (found)
            value = records[0].value.text ? records[0].value.text : "";
        delete[] records;
        return found;
    }

    void Apply(const std::string& id, const IParam& record) override
    {
        IParam one = record;
        m_dlg.Winset_CIO(id.c_str(), &one, 1);
    }

private:
    CWclientDlg& m_dlg;
};

} // namespace

int CWclientDlg::RunCommand(const char* text, unsigned char source, unsigned short key,
                            unsigned char continuation, CIInputCtrl* input, int typed,
                            int inputLine)
{
    // 1.
    if (!text || !*text)
        return 0;
    CString line = text;
    // 2.
    if (line[0] == '!') {
        if (!ExpandHistory(line, input) || line.IsEmpty())
            return 0;
        typed = 0;
    }
    // 3. A key binding's macro text is not kept in the history.
    if (input && !cmdrules::IsKeyBinding(line))
        InputAddToHistory(input, line);
    // 4.
    CommandEvent(source, key, continuation ? 0 : 1);
    // 5.
    int handled = inputLine ? IsClientCommand(line) : ExecClientCommand(line, input, typed);
    // 6. While the URL prompt is on only ".url " reaches the parser.
    if (!handled && (!UrlPromptIsOn() || strncmp(line, ".url ", 5) == 0))
        ParseCommand(line, 0, inputLine);
    // 7.
    CommandEvent(0, 0, 1);
    return 1;
}

void CWclientDlg::RunCommandText(const char* text, unsigned char source, unsigned short key)
{
    std::string rest = text ? text : "";
    std::string line;
    int continuation = 0;
    for (;;) {
        cmdrules::LineKind kind = cmdrules::NextCommandLine(rest, line);
        if (kind == cmdrules::LineEnd)
            break;
        if (kind == cmdrules::LineToInput) {
            SetInputText(line.c_str(), nullptr);
            break;
        }
        // Key macros mark their later lines as continuations; skin commands
        // start a new command event at every line.
        int cont = (source == SourceKeyDown || source == SourceKeyUp) ? continuation : 0;
        RunCommand(line.c_str(), source, key, static_cast<unsigned char>(cont), nullptr, 0, 0);
        continuation = 1;
    }
}

int CWclientDlg::SubmitInput(const char* text, CWnd* window, int prefixed, int inputLine)
{
    // The window's input control takes the line into its history; without
    // one (the hub's log-in page) the line has no history.
    CIInputCtrl* input = InputOfWindow(this, window);
    if (!RunCommand(text, SourceInternal, 0, 0, input, prefixed ? 0 : 1, inputLine))
        return 0;   // the input line keeps its text
    SetInputText("", input);
    return 1;
}

int CWclientDlg::SetInputText(const char* text, CIInputCtrl* input)
{
    if (!input)
        input = CurrentInputCtrl(this);
    if (!input)
        return 0;
    InputPutText(input, text ? text : "");
    return 1;
}

// A skin window or control changed its size: its on-size command runs.
void CWclientDlg::RunOnSize(CWnd* window)
{
    ElemEntry* entry = FindElementByWnd(window, -1);
    if (!entry)
        return;
    CString command;
    entry->control->GetOnSize(command);
    if (!command.IsEmpty())
        RunCommand(command, SourceSkin, 0, 0, nullptr, 0, 0);
}

// The core puts a whole line into the input line (its expansion of the line
// the key handling gave it): the control's own command in front is dropped,
// with the blank the key handling put after it.
void CWclientDlg::SetInputText_CIO(const char* text)
{
    CIInputCtrl* input = CurrentInputCtrl(this);
    if (!input || !text)
        return;
    CString command;
    input->GetCommand(command);
    if (!command.IsEmpty() && command[0] == '!')
        command.Empty();
    CString line = text;
    if (!command.IsEmpty() && command.GetLength() < line.GetLength() &&
        strncmp(line, command, command.GetLength()) == 0) {
        line = line.Mid(command.GetLength());
        char last = command[command.GetLength() - 1];
        if (last != '"' && last != '\'' && !line.IsEmpty() && line[0] == ' ')
            line = line.Mid(1);
    }
    SetInputText(line, input);
}

// The core replaces the end of the input line (its completion of the last
// word, or the blank after it): the line with the control's command in front
// must end with old; that end becomes new.
void CWclientDlg::ReplaceInputText_CIO(const char* old, const char* replacement)
{
    CIInputCtrl* input = CurrentInputCtrl(this);
    if (!input || !old || !replacement || !input->GetWnd())
        return;
    CString command, text;
    input->GetCommand(command);
    if (!command.IsEmpty() && command[0] == '!')
        command.Empty();
    input->GetWnd()->GetWindowText(text);
    CString line = command + text;
    const int n = static_cast<int>(strlen(old));
    if (n > line.GetLength() || strcmp(static_cast<const char*>(line) + line.GetLength() - n, old) != 0)
        return;
    line = line.Left(line.GetLength() - n) + replacement;
    if (!command.IsEmpty())
        line = line.Mid(command.GetLength());
    SetInputText(line, input);
}

int CWclientDlg::ExpandHistory(CString& text, CIInputCtrl* input)
{
    // 1.
    if (!input || text.IsEmpty() || text[0] != '!')
        return 0;
    // 2.
    int n = cmdrules::HistoryReference(text);
    // 3.
    CString entry;
    if (!InputGetHistory(input, n, entry)) {
        PutsSystem_CIO("Not in history\n", 0);
        return 0;
    }
    if (entry.IsEmpty() || entry[0] == '!') {
        text.Empty();
        return 0;
    }
    text = entry;
    return 1;
}

int CWclientDlg::IsClientCommand(const char* text)
{
    return cmdrules::IsClientCommand(text);
}

int CWclientDlg::ExecClientCommand(const char* text, CIInputCtrl* input, int typed)
{
    using namespace cmdrules;
    const ClientCommand rule = MatchClientCommand(text);
    // 1. A command issued by a running client command goes to the core; one
    // of ".winset" keeps the held group's rule (it came from the skin).
    if (s_clientCommandRunning) {
        if (s_winsetRunning && rule == CmdHeld && !input && !typed)
            return 1;
        return 0;
    }
    s_clientCommandRunning = 1;
    int result = 1;
    switch (rule) {
    case CmdHost:
        s_clientCommandRunning = 0;
        if (PlayingPromptIsOn())
            ShowHostDialog();
        break;
    case CmdProfile:
        if (!(m_windowMode & 1))
            ShowProfiler();
        break;
    case CmdReboot:
        if (PlayingPromptIsOn())
            ConfirmReboot();
        break;
    case CmdReconnect:
        Reconnect();
        break;
    case CmdScreenshot:
    case CmdScreenshotAuto:
        if (PlayingPromptIsOn())
            SaveScreenshot(rule == CmdScreenshotAuto ? 1 : 0);
        break;
    case CmdOptions:
        if (!(m_windowMode & 1))
            ShowOptions_CIO(1);
        break;
    case CmdCommand:
        s_clientCommandRunning = 0;
        RunCommandDialog();
        break;
    case CmdQuit:
        Quit();
        break;
    case CmdWinset:
        ++s_winsetRunning;
        RunWinset(WinsetArgument(text).c_str());
        --s_winsetRunning;
        break;
    case CmdHeld:
        // Held back unless typed or from an input control.
        result = (!input && !typed) ? 1 : 0;
        break;
    case CmdNone:
        result = 0;
        break;
    }
    // 4.
    s_clientCommandRunning = 0;
    return result;
}

void CWclientDlg::RunWinset(const char* text)
{
    DialogWinsetTarget target(*this);
    cmdrules::RunWinset(text, target);
}

// The reconnect timer, ".reconnect" and the options window's menu.
void CWclientDlg::Reconnect()
{
    if (m_reconnectTimer) {
        if (m_hWnd)
            KillTimer(kReconnectTimerId);
        m_reconnectTimer = 0;
    }
    CString command = ".url " + m_worldAddress;
    ParseCommand(command, 0, 0);
}

// The client command actions: dialogs/ClientActions.cpp.

// Message 2027. Id 0 asks a window to close, ids from 4000 are menu items,
// ids from 1000 controls.
// The container of a 2027 message: the skin window object its sender posted.
// Any process can post 2027, so the pointer is only compared with the windows of
// registered controls, never followed; a window handle of this thread is taken
// too.
static HWND ResolveContainer(ElemRegistry& registry, LPARAM lParam)
{
    if (!lParam)
        return nullptr;
    for (int i = 0; i < registry.GetCount(); ++i) {
        ElemEntry* e = registry.GetAt(i);
        if (e && ElemRegistry::IsAlive(e->control) &&
            reinterpret_cast<LPARAM>(e->control->GetWnd()) == lParam)
            return e->control->GetWnd()->GetSafeHwnd();
    }
    HWND h = reinterpret_cast<HWND>(lParam);
    if (::IsWindow(h) && ::GetWindowThreadProcessId(h, nullptr) == ::GetCurrentThreadId())
        return h;
    return nullptr;
}

LRESULT CWclientDlg::OnCtrlCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = static_cast<UINT>(wParam);
    HWND containerWnd = ResolveContainer(m_registry, lParam);
    CString command;
    if (id == 0) {
        if (!containerWnd || !::IsWindow(containerWnd))
            return 0;
        // a. The default main window: its on-close command, then ".quit".
        CIWindowCtrl* main = GetMainWindow(nullptr);
        if (main && main->GetWnd() && main->GetWnd()->GetSafeHwnd() == containerWnd) {
            IMainElem* elem = static_cast<IMainElem*>(main->GetWindowElem());
            CString onClose = elem ? elem->onClose.Get() : "";
            if (!onClose.IsEmpty())
                RunCommand(onClose, SourceSkin, 0, 0, nullptr, 0, 0);
            if (!m_quitting)
                RunCommand(".quit", SourceInternal, 0, 0, nullptr, 0, 0);
            return 0;
        }
        // b. Another window is hidden; a registered one is marked hidden, the
        // on-close commands of the main windows it is run, and the browsers
        // inside it are blanked.
        ::ShowWindow(containerWnd, SW_HIDE);
        ElemEntry* entry = FindElementByWnd(CWnd::FromHandle(containerWnd), -1);
        if (!entry)
            return 0;
        if (IWindowElem* elem = entry->control->GetWindowElem())
            elem->isVisible = 0;
        CStringArray onClose;
        for (int i = 0; i < m_registry.GetMainWindowCount(); ++i) {
            CIWindowCtrl* w = m_registry.GetMainWindowAt(i).window;
            if (ElemRegistry::IsAlive(w) && w->GetWnd()->GetSafeHwnd() == containerWnd) {
                IMainElem* elem = static_cast<IMainElem*>(w->GetWindowElem());
                if (elem && *elem->onClose.Get())
                    onClose.Add(elem->onClose.Get());
            }
        }
        for (int i = 0; i < onClose.GetSize(); ++i)
            RunCommand(onClose[i], SourceSkin, 0, 0, nullptr, 0, 0);
        for (int i = 0; i < m_registry.GetCount(); ++i) {
            ElemEntry* e = m_registry.GetAt(i);
            if (e->type != CTRL_TYPE_BROWSER || !ElemRegistry::IsAlive(e->control))
                continue;
            HWND h = e->control->GetWnd()->GetSafeHwnd();
            if (h != containerWnd && ::IsChild(containerWnd, h))
                e->control->PutText(CString(), nullptr);
        }
        return 0;
    }
    if (id >= 4000) {
        // A menu item of a registered main window's menu bar: the window's menu
        // (by name, without case), its item of that code, the item's check
        // action, then its command.
        ElemEntry* entry = containerWnd ? FindElementByWnd(CWnd::FromHandle(containerWnd), CTRL_TYPE_MAIN)
                                        : nullptr;
        CIMainCtrl* main = entry ? dynamic_cast<CIMainCtrl*>(entry->control) : nullptr;
        if (!main)
            return 0;
        CString menuName;
        main->GetMenu(menuName);
        MenuEntry* menu = m_registry.FindMenuEntry(menuName);
        CIMenuCtrl* top = menu ? dynamic_cast<CIMenuCtrl*>(menu->top) : nullptr;
        CIMenuCtrl* item = top ? top->GetItemByCode(id) : nullptr;
        if (!item)
            return 0;
        item->CheckAction();
        item->GetCommand(command);
        if (!command.IsEmpty())
            RunCommandText(command, SourceSkin, 0);
        return 0;
    }
    // A registered button (index id - 1000), else the control factory's
    // command list.
    const int index = static_cast<int>(id) - 1000;
    ElemEntry* entry = FindElementByIndex(index);
    CIButtonCtrl* button = entry && entry->type == CTRL_TYPE_BUTTON ? dynamic_cast<CIButtonCtrl*>(entry->control) : nullptr;
    if (button) {
        // The button toggled its own check state: the group keeps one
        // checked, a button outside a group records its state.
        button->GetCommand(command);
        int checked = 0, type = 0;
        CString group;
        button->GetCheckFlag(checked);
        button->GetButtonType(type);
        button->GetGroup(group);
        if (type != 0 && !group.IsEmpty())
            ButtonGroup(button, group, checked ? 2 : 3);
        else
            button->SetCheckFlag(checked, 0);
    } else if (entry && entry->type == CTRL_TYPE_BUTTON) {
        IButtonElem* elem = static_cast<IButtonElem*>(entry->control->GetElem());
        command = elem ? elem->command.Get() : "";
    } else if (index >= 0 && index < m_registry.GetCtrlCommandCount()) {
        const char* listed = m_registry.GetCtrlCommand(index);
        command = listed ? listed : "";
    }
    if (!command.IsEmpty())
        RunCommandText(command, SourceSkin, 0);
    return 0;
}

// ---- the client's items in the system menu of every skin main window ----

namespace {

// Whether an item of the client menu is offered under the window-mode bits.
// (Hosting is not built yet: the client never hosts.)
bool ItemOffered(UINT id, unsigned short bits, int worldLocal, int worldDebug, int hosting)
{
    const bool bit0 = (bits & 1) != 0, bit1 = (bits & 2) != 0, bit2 = (bits & 4) != 0;
    switch (id) {
    case ID_CLIENT_PROFILE:
        return hosting || (!bit0 && worldDebug);
    case ID_OPTIONS_QUIT:
        return true;
    case ID_CLIENT_REBOOT:
        return !bit0 && worldLocal;
    case ID_CLIENT_HOST:
        return !bit0 && hosting;
    case ID_CLIENT_MACROS:
        return bit0 == bit2;
    case ID_CLIENT_EDIT_SKIN:
        return bit0 == bit1;
    default:
        return !bit0;
    }
}

void InsertItem(HMENU target, bool beforeLast, UINT flags, UINT_PTR id, const char* text)
{
    int n = ::GetMenuItemCount(target);
    if (beforeLast && n > 0)
        ::InsertMenuA(target, n - 1, MF_BYPOSITION | flags, id, text);
    else
        ::AppendMenuA(target, flags, id, text);
}

// Copies the offered items of source into target (before its last item when
// beforeLast is set); a separator only between two copied items of a level.
// Returns how many items were copied.
int CopyMenuItems(HMENU source, HMENU target, bool beforeLast, unsigned short bits, int worldLocal,
                  int worldDebug, int hosting)
{
    int copied = 0;
    bool pendingSeparator = false;
    const int count = ::GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text - 1;
        if (!::GetMenuItemInfoA(source, i, TRUE, &info))
            continue;
        if (info.fType & MFT_SEPARATOR) {
            pendingSeparator = copied > 0;
            continue;
        }
        HMENU sub = nullptr;
        if (info.hSubMenu) {
            sub = ::CreatePopupMenu();
            if (!CopyMenuItems(info.hSubMenu, sub, false, bits, worldLocal, worldDebug, hosting)) {
                ::DestroyMenu(sub);
                continue;
            }
        } else if (!ItemOffered(info.wID, bits, worldLocal, worldDebug, hosting)) {
            continue;
        }
        if (pendingSeparator)
            InsertItem(target, beforeLast, MF_SEPARATOR, 0, nullptr);
        pendingSeparator = false;
        if (sub)
            InsertItem(target, beforeLast, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), text);
        else
            InsertItem(target, beforeLast, MF_STRING, info.wID, text);
        ++copied;
    }
    return copied;
}

} // namespace

void CWclientDlg::SystemMenu(CMenu* menu)
{
    HMENU target = menu ? menu->GetSafeHmenu() : nullptr;
    if (!target || m_windowMode == 1)
        return;
    int added = 0;
    if (!(m_windowMode & 1)) {
        InsertItem(target, true, MF_STRING, ID_CLIENT_OPTIONS, "Options && Messages");
        ++added;
    }
    HMENU source = ::LoadMenuA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_CLIENT_MENU), RT_MENU),
                               MAKEINTRESOURCEA(IDR_CLIENT_MENU));
    if (source) {
        added += CopyMenuItems(source, target, true, m_windowMode, m_worldLocal, m_worldDebug, IsHosting());
        ::DestroyMenu(source);
    }
    if (added)
        InsertItem(target, true, MF_SEPARATOR, 0, nullptr);
}

void CWclientDlg::SysCommand(UINT id, LPARAM)
{
    if (!m_options || !m_options->GetSafeHwnd())
        return;
    if (id == ID_CLIENT_OPTIONS)
        ShowOptions_CIO(1);
    else
        m_options->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), (LPARAM)m_options->GetSafeHwnd());
}
