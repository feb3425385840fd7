// The core's prompt call-backs: which dialog serves which kind, the answers
// written into the command text, the list of open prompts with the focus
// rules, the list prompt waiting for values, and the modal file prompt.
#include "app/WclientDlg.h"

#include "app/prompts/PromptText.h"
#include "dialogs/VMessageBox.h"
#include "dialogs/prompt/ColorDlg.h"
#include "dialogs/prompt/FileDlg.h"
#include "dialogs/prompt/PromptDlg.h"

namespace {

using prompttext::Prepared;

// The window prompts are owned by: the skin's default main window, else the
// main dialog.
CWnd* PromptParent(CWclientDlg* dlg)
{
    // The element must be alive and its window created before it can own a prompt, hence the
    // checks in this order.
    if (ElemEntry* e = dlg->GetDefaultElement(CTRL_TYPE_MAIN))
        if (ElemRegistry::IsAlive(e->control) && e->control->GetWnd() && e->control->GetWnd()->m_hWnd)
            return e->control->GetWnd();
    return dlg;
}

const char* CommandOf(void* data) { return data ? static_cast<const char*>(data) : ""; }

// The command with an argument added, or the argument alone.
CString WithArgument(const char* command, const std::string& argument)
{
    if (!command || !*command)
        return CString(argument.c_str());
    // A null result becomes an empty command rather than a crash in the CString.
    const char* joined = g_clientDlg->GenAddArgText(command, argument.c_str());
    return CString(joined ? joined : "");
}

// OK with a null text is the answer "None": the command goes out without an argument and the
// answered flag is 0. The command is copied first, so it does not depend on the dialog once
// AnswerPrompt has closed it.
int ArgPromptCallback(CWnd* dialog, int result, const char* text, void* data)
{
    CString command = CommandOf(data);
    if (result == 1 && text)
        command = WithArgument(command, prompttext::QuotedArgument(text));
    g_clientDlg->AnswerPrompt(dialog, result, command, text != nullptr);
    return 1;
}

int MessagePromptCallback(CWnd* dialog, int result, const char* text, void* data)
{
    CString command = CommandOf(data);
    if (result == 1 && text)
        command = WithArgument(command, prompttext::QuotedArgument(text));
    // The line feed is added whether or not there is a text. PromptMessage_CIO picks this
    // call-back only for prompts without Cancel.
    command += "\n";
    g_clientDlg->AnswerPrompt(dialog, result, command, text != nullptr);
    return 1;
}

int AppendPromptCallback(CWnd* dialog, int result, const char* text, void* data)
{
    CString command = CommandOf(data);
    // Added as typed, without quotes or escapes; the blank between command and answer comes from
    // Prepare, so "count " and "5" give "count 5".
    if (result == 1 && text)
        command += text;
    g_clientDlg->AnswerPrompt(dialog, result, command, text != nullptr);
    return 1;
}

int CommandPromptCallback(CWnd* dialog, int result, const char* text, void* data)
{
    return AppendPromptCallback(dialog, result, text, data);
}

int NumPromptCallback(CWnd* dialog, int result, const char* text, void* data)
{
    return AppendPromptCallback(dialog, result, text, data);
}

int ListPromptCallback(CWnd* dialog, int result, const char* text, void* data)
{
    CString command = CommandOf(data);
    // Escaped but without the quotes that ArgPromptCallback puts around its text.
    if (result == 1 && text)
        command = WithArgument(command, prompttext::Escape(text));
    g_clientDlg->AnswerPrompt(dialog, result, command, text != nullptr);
    return 1;
}

// The file prompt's answer, between apostrophes (the dialog is the caller's
// local object: none is closed here).
int FilePromptCallback(CWnd* dialog, int result, const char* text, void* data)
{
    CString command = CommandOf(data);
    if (result == 1 && text)
        command += prompttext::FileAnswer(text).c_str();
    g_clientDlg->AnswerPrompt(dialog, result, command, text != nullptr);
    return 1;
}

// A box of ShowMessageBox leaves the list when it closes.
int MessageBoxClosed(CWnd* dialog, int, const char*, void*)
{
    // Result 0 keeps AnswerPrompt from sending anything, so it only closes the box.
    g_clientDlg->AnswerPrompt(dialog, 0, nullptr, 0);
    return 1;
}

// The shared settings of a modeless prompt, in the order the dialogs take them.
void Setup(CVPromptDlg* d, const Prepared& p, const CString& def, const char* help, bool allowNone, POINT* pos)
{
    d->SetTitle(p.title.c_str());
    d->SetText(def);
    d->SetData(p.command.c_str());
    d->SetHelp(help);
    d->SetCancel(p.allowCancel ? 1 : 0);
    d->SetNull(allowNone ? 1 : 0);
    d->SetPos(pos);
}

} // namespace

CString CWclientDlg::EscapePromptText(const char* text) { return CString(prompttext::Escape(text).c_str()); }
CString CWclientDlg::UnescapePromptText(const char* text) { return CString(prompttext::Unescape(text).c_str()); }

int CWclientDlg::SendPromptAnswer(const char* command, int answered)
{
    return ParseCommand(command, answered ? 1 : 0, 0);
}

// The counter stays raised through both the command and the close, because the dialog that called
// back is still on the stack and must not be deleted yet. It is a counter and not a flag since a
// command may lead to another answer before it returns. If the command closes all prompts,
// ClosePromptDialog no longer finds this dialog and does nothing.
void CWclientDlg::AnswerPrompt(CWnd* dialog, int result, const char* command, int answered)
{
    ++m_promptCallbacks;
    if (result == 1 && command)
        SendPromptAnswer(command, answered);
    ClosePromptDialog(dialog);
    --m_promptCallbacks;
}

// ---- the open prompts ----

void CWclientDlg::OpenPromptDialog(CWnd* dialog)
{
    if (!dialog)
        return;
    // Only the first prompt records the focus; for later ones it may already be in a prompt.
    // FromHandlePermanent finds only windows with a lasting MFC object, and a focus outside the
    // skin's elements is stored as null.
    if (m_prompts.GetSize() == 0) {
        HWND focus = ::GetFocus();
        CWnd* wnd = focus ? CWnd::FromHandlePermanent(focus) : nullptr;
        m_focusBeforePrompts = wnd && FindOwningElement(wnd) ? focus : nullptr;
    }
    // New prompts go to the front, so index 0 is the newest.
    m_prompts.InsertAt(0, dialog);
}

namespace {

// Whether the focused window is w itself or lies under it (parent or owner).
bool FocusUnder(HWND focus, HWND w)
{
    // GetParent gives the parent of a child window and the owner of a popup, but null for an owned
    // window that is not a popup; the second loop follows those owners.
    for (HWND h = focus; h; h = ::GetParent(h))
        if (h == w)
            return true;
    for (HWND h = focus; h; h = ::GetWindow(h, GW_OWNER))
        if (h == w)
            return true;
    return false;
}

} // namespace

void CWclientDlg::ClosePromptDialog(CWnd* dialog)
{
    if (!dialog)
        return;
    INT_PTR at = -1;
    for (INT_PTR i = 0; i < m_prompts.GetSize(); ++i)
        if (m_prompts[i] == dialog)
            at = i;
    // A dialog already taken out of the list is ignored, which keeps a second close from releasing
    // it twice.
    if (at < 0)
        return;
    // Read before the dialog is hidden or destroyed, since both can move the focus and the answer
    // would then be wrong.
    HWND focus = ::GetFocus();
    const bool hadFocus = focus && ((m_hWnd && FocusUnder(focus, m_hWnd)) ||
                                    (dialog->m_hWnd && FocusUnder(focus, dialog->m_hWnd)));
    m_prompts.RemoveAt(at);
    if (m_promptCallbacks > 0) {
        // Inside the dialog's own call-back: hidden now, released once its
        // message handling has returned.
        if (dialog->m_hWnd)
            dialog->ShowWindow(SW_HIDE);
        m_releasedPrompts.Add(dialog);
        if (m_hWnd)
            PostMessage(WM_CLIENT_RELEASEPROMPTS);
    } else {
        ReleasePrompt(dialog);
    }
    // If the user was working elsewhere, closing a prompt must not pull the focus back.
    if (!hadFocus)
        return;
    if (m_prompts.GetSize() > 0) {
        // After the removal, index at holds the next older prompt. Closing the oldest of three (at
        // = 2) leaves two, so the choice falls back to index 1.
        INT_PTR next = at < m_prompts.GetSize() ? at : m_prompts.GetSize() - 1;
        CWnd* w = GetPromptAt((int)next);
        if (w->m_hWnd)
            w->SetFocus();
        return;
    }
    // The control remembered by handle: a skin reload may have destroyed it.
    HWND before = m_focusBeforePrompts;
    // Cleared before use, so the handle serves one closing only and the next first prompt records
    // its own.
    m_focusBeforePrompts = nullptr;
    CWnd* wnd = before && ::IsWindow(before) ? CWnd::FromHandlePermanent(before) : nullptr;
    if (wnd && FindOwningElement(wnd)) {
        ::SetFocus(before);
        return;
    }
    // PromptParent returns this dialog when the skin has no usable main window; the focus is then
    // left where it is.
    CWnd* main = PromptParent(this);
    if (main != this && main->m_hWnd)
        main->SetFocus();
}

// Takes ownership: the pointer is invalid afterwards. The window is destroyed before the delete so
// that its last messages still reach the complete object and not a half-destroyed one.
void CWclientDlg::ReleasePrompt(CWnd* dialog)
{
    if (dialog->m_hWnd)
        dialog->DestroyWindow();
    delete dialog;
}

LRESULT CWclientDlg::OnReleasePrompts(WPARAM, LPARAM)
{
    // The message can arrive while a call-back is still running if a nested message loop
    // dispatches it, so it is posted again until the counter is back at 0.
    if (m_promptCallbacks > 0) {
        PostMessage(WM_CLIENT_RELEASEPROMPTS);
        return 0;
    }
    while (m_releasedPrompts.GetSize() > 0) {
        CWnd* dialog = static_cast<CWnd*>(m_releasedPrompts[0]);
        // Taken out of the list before the release, so a nested run of this handler cannot delete
        // the same dialog again.
        m_releasedPrompts.RemoveAt(0);
        ReleasePrompt(dialog);
    }
    return 0;
}

void CWclientDlg::DestroyPopups_CIO()
{
    // A running file dialog ends as Cancel; its loop stops asking.
    if (m_fileDialog)
        static_cast<CVFileDlg*>(m_fileDialog)->Abort();
    // Values that arrive after this point are refused by PromptListReady_CIO and open no prompt.
    m_pendingArgPrompt.waiting = 0;
    while (m_prompts.GetSize() > 0) {
        CWnd* prompt = GetPromptAt(0);
        // Removed first, so a close triggered by the release finds nothing. Unlike
        // ClosePromptDialog, this loop does not hand the focus on.
        m_prompts.RemoveAt(0);
        if (m_promptCallbacks > 0) {
            if (prompt->m_hWnd)
                prompt->ShowWindow(SW_HIDE);
            m_releasedPrompts.Add(prompt);
            if (m_hWnd)
                PostMessage(WM_CLIENT_RELEASEPROMPTS);
        } else {
            ReleasePrompt(prompt);
        }
    }
    // Also releases dialogs queued by earlier call-backs; a message still under way then finds an
    // empty list.
    if (m_promptCallbacks == 0)
        OnReleasePrompts(0, 0);
}

void CWclientDlg::ShowMessageBox(const char* text, const char* title)
{
    if (m_quitting)
        return;
    CVMessageBox* box = new CVMessageBox(PromptParent(this));
    // Entered in the list before DoModeless, so that the focus is recorded before the new window
    // can take it.
    OpenPromptDialog(box);
    ReleaseKeys();
    box->SetTitle(title);
    box->SetHelp(text);
    CStringArray labels;
    labels.Add(CString("OK"));
    box->SetList(&labels);
    box->SetPos(&m_promptPos);
    box->DoModeless(MessageBoxClosed);
}

// ---- the call-backs ----

namespace {

// The dialog comes back listed but not yet shown: the caller completes its settings and then calls
// DoModeless. From here on the list owns it, and ClosePromptDialog or DestroyPopups_CIO leads to
// its delete.
template <class Dialog>
Dialog* NewPrompt(CWclientDlg* dlg)
{
    Dialog* d = new Dialog(PromptParent(dlg));
    dlg->OpenPromptDialog(d);
    dlg->ReleaseKeys();
    return d;
}

} // namespace

bool CWclientDlg::PromptText_CIO(const char* command, const char* label, const char* def, const char* help,
                                 bool allowNone)
{
    if (!m_skinLoaded)
        return false;
    Prepared p = prompttext::Prepare(prompttext::KIND_TEXT, command, label);
    CVTextDlg* d = NewPrompt<CVTextDlg>(this);
    // The default is unescaped for editing and ArgPromptCallback escapes the answer again, so line
    // breaks survive the way there and back.
    Setup(d, p, UnescapePromptText(def), help, allowNone, &m_promptPos);
    d->SetPassword(0);
    d->DoModeless(ArgPromptCallback);
    return true;
}

bool CWclientDlg::PromptCommandText_CIO(const char* command, const char* label, const char* def,
                                        const char* help, bool allowNone)
{
    if (!m_skinLoaded && !m_packaged)
        return false;
    Prepared p = prompttext::Prepare(prompttext::KIND_MASKED, command, label);
    CVTextDlg* d = NewPrompt<CVTextDlg>(this);
    // The default stays as it came, matching CommandPromptCallback, which adds the answer without
    // escapes.
    Setup(d, p, CString(def ? def : ""), help, allowNone, &m_promptPos);
    d->SetPassword(1);
    d->DoModeless(CommandPromptCallback);
    return true;
}

bool CWclientDlg::PromptMessage_CIO(const char* command, const char* label, const char* def, const char* help,
                                    bool allowNone)
{
    if (!m_skinLoaded)
        return false;
    Prepared p = prompttext::Prepare(prompttext::KIND_MESSAGE, command, label);
    CVMessageDlg* d = NewPrompt<CVMessageDlg>(this);
    Setup(d, p, UnescapePromptText(def), help, allowNone, &m_promptPos);
    // Cancel is ruled out only for the command ".prompt ", so that input gets the call-back that
    // ends its answer with a line feed.
    d->DoModeless(p.allowCancel ? ArgPromptCallback : MessagePromptCallback);
    return true;
}

bool CWclientDlg::PromptColor_CIO(const char* command, const char* label, const char* def, const char* help,
                                  bool allowNone)
{
    if (!m_skinLoaded)
        return false;
    Prepared p = prompttext::Prepare(prompttext::KIND_COLOR, command, label);
    CVColorDlg* d = NewPrompt<CVColorDlg>(this);
    Setup(d, p, UnescapePromptText(def), help, allowNone, &m_promptPos);
    d->DoModeless(ArgPromptCallback);
    return true;
}

bool CWclientDlg::PromptNum_CIO(const char* command, const char* label, const char* def, const char* help,
                                bool allowNone, float minimum, float maximum)
{
    if (!m_skinLoaded)
        return false;
    Prepared p = prompttext::Prepare(prompttext::KIND_NUMBER, command, label);
    CVNumDlg* d = NewPrompt<CVNumDlg>(this);
    Setup(d, p, CString(def ? def : ""), help, allowNone, &m_promptPos);
    // The range is set before the dialog opens, so it applies from the first entry.
    d->SetRange(minimum, maximum);
    d->DoModeless(NumPromptCallback);
    return true;
}

namespace {

// Ends the command in a single blank like Prepare, but leaves open quotes alone; a command of
// blanks only becomes empty.
CString ValuesCommand(const char* command)
{
    std::string c = command ? command : "";
    while (!c.empty() && isspace((unsigned char)c.back()))
        c.pop_back();
    if (!c.empty())
        c += ' ';
    return CString(c.c_str());
}

} // namespace

bool CWclientDlg::PromptList_CIO(const char* command, const char* label, const char* def, const char* help,
                                 bool allowNone)
{
    // There is one waiting place for list and alert prompts, so a new request replaces one whose
    // values have not come yet. Nothing is shown here: PromptListReady_CIO builds the dialog from
    // these fields.
    PendingArgPrompt& w = m_pendingArgPrompt;
    w.command = command ? command : "";
    w.label = label ? label : "";
    w.def = def ? def : "";
    w.help = help ? help : "";
    w.allowNone = allowNone ? 1 : 0;
    w.alert = 0;
    // Set before the values are asked for, so that an answer arriving within that call is
    // accepted.
    w.waiting = 1;
    return GetCommandArgValuesList(ValuesCommand(command));
}

bool CWclientDlg::PromptAlert_CIO(const char* command, const char* label, const char* def, const char* help,
                                  bool allowNone)
{
    if (!m_skinLoaded)
        return false;
    PendingArgPrompt& w = m_pendingArgPrompt;
    w.command = command ? command : "";
    w.label = label ? label : "";
    w.def = def ? def : "";
    w.help = help ? help : "";
    w.allowNone = allowNone ? 1 : 0;
    // Makes PromptListReady_CIO build a message box, with the values as its list, instead of a
    // list dialog.
    w.alert = 1;
    w.waiting = 1;
    return GetCommandArgValuesList(ValuesCommand(command));
}

bool CWclientDlg::PromptListReady_CIO(const char** values, int count)
{
    PendingArgPrompt& w = m_pendingArgPrompt;
    if (!w.waiting)
        return false;
    // Cleared before the skin check, so one request is used up by one delivery even when no dialog
    // can open; a second delivery returns false.
    w.waiting = 0;
    if (!m_skinLoaded)
        return false;
    CStringArray list;
    // Null and empty values are left out, and a null array gives an empty list.
    for (int i = 0; values && i < count; ++i)
        if (values[i] && *values[i])
            list.Add(CString(values[i]));
    if (w.alert) {
        Prepared p = prompttext::Prepare(prompttext::KIND_ALERT, w.command, w.label);
        CVMessageBox* box = NewPrompt<CVMessageBox>(this);
        box->SetTitle(p.title.c_str());
        box->SetHelp(w.help);
        box->SetData(p.command.c_str());
        box->SetList(&list);
        box->SetPos(&m_promptPos);
        // The chosen label is appended as it stands, whereas the list dialog's choice is escaped
        // and joined by WithArgument.
        box->DoModeless(NumPromptCallback);
        return true;
    }
    Prepared p = prompttext::Prepare(prompttext::KIND_LIST, w.command, w.label);
    CVListDlg* d = NewPrompt<CVListDlg>(this);
    Setup(d, p, w.def, w.help, w.allowNone != 0, &m_promptPos);
    d->SetList(&list);
    // A list with nothing to choose answers at once; the call-back closes it.
    d->DoModeless(ListPromptCallback);
    return true;
}

// ---- the file prompt ----

bool CWclientDlg::PromptFile_CIO(const char* command, const char* label, const char* def, const char* help,
                                 bool allowNone, bool imageFiles, bool soundFiles, int)
{
    if (!m_skinLoaded)
        return false;
    // The dialog is modal and would hold up the caller until it closes, so the request carries the
    // texts to OnPromptFile through a window message. The order of numbers (None, images, sounds)
    // must match the reading there.
    DeferredRequest* request = NewUnqueuedRequest();
    request->text1 = command ? command : "";
    request->text2 = label ? label : "";
    request->text3 = def ? def : "";
    request->text4 = help ? help : "";
    request->numbers[0] = allowNone ? 1 : 0;
    request->numbers[1] = imageFiles ? 1 : 0;
    request->numbers[2] = soundFiles ? 1 : 0;
    request->Start(m_hWnd, WM_CLIENT_FILEPROMPT);
    return true;
}

void CWclientDlg::OnPromptFile(DeferredRequest* request)
{
    // Checked again, as the skin may have gone or a quit begun between the request and this
    // message.
    if (!m_skinLoaded || m_quitting)
        return;
    const CString command = request->text1, label = request->text2, def = request->text3, help = request->text4;
    const int allowNone = request->numbers[0];
    std::string extensions, descriptions;
    prompttext::FileKinds(request->numbers[1] != 0, request->numbers[2] != 0, extensions, descriptions);
    Prepared p = prompttext::Prepare(prompttext::KIND_FILE, command, label);
    int offerNone = allowNone, allowCancel = p.allowCancel ? 1 : 0, cancelIsNone = 0;
    // Prepare forbids Cancel for world input. With None allowed, Cancel is offered in its place;
    // with None not allowed, allowCancel stays 0 and the loop below insists on an answer.
    if (p.worldInput && allowNone) {
        // The world's own input: Cancel stands for "None".
        offerNone = 0;
        allowCancel = 1;
        cancelIsNone = 1;
    }
    CVFileDlg dialog(1, extensions.c_str(), descriptions.c_str(), PromptParent(this));
    dialog.SetTitle(p.title.c_str());
    dialog.SetData(p.command.c_str());
    dialog.SetText(def);
    dialog.SetHelp(help);
    dialog.SetCancel(allowCancel);
    dialog.SetNull(offerNone);
    dialog.SetPos(&m_promptPos);
    ReleaseKeys();
    // The dialog is a local object outside m_prompts, so this pointer is how DestroyPopups_CIO
    // reaches it. It must be cleared before the function returns, or it would point at a dead
    // object.
    m_fileDialog = &dialog;
    int result = 2;
    for (;;) {
        result = dialog.DoModal();
        // Without Cancel the dialog comes back until OK; a world close, a quit
        // or the world's withdrawal still ends it.
        if (result == 1 || allowCancel || dialog.IsAborted() || m_quitting || !m_skinLoaded)
            break;
    }
    m_fileDialog = nullptr;
    // A prompt withdrawn during the dialog sends nothing, even if OK was pressed.
    if (dialog.IsAborted() || m_quitting || !m_skinLoaded)
        return;
    const char* answer = dialog.GetText();
    // Becomes OK with a null text: FilePromptCallback then sends the command without a path and
    // with the answered flag at 0.
    if (result == 2 && cancelIsNone) {
        result = 1;
        answer = nullptr;
    }
    FilePromptCallback(nullptr, result, answer, dialog.GetData());
}
