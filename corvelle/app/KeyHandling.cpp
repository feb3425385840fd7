// Key handling: the held-key state, its release, the tick's repeat and the
// default text of the input line.
//
// Macro sets bind keys per main window; the look-up of a key's main window
// and macro set comes with the skin's main windows. Until then TranslateKey
// finds no main window and lets every key go its normal way.
#include "app/WclientDlg.h"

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

int CWclientDlg::TranslateKey(MSG* msg, int forced)
{
    if (!msg)
        return 0;
    const UINT message = msg->message;
    if (!IsKeyDownMessage(message) && !IsKeyUpMessage(message))
        return 0;
    // 1. Without a focus window nothing is translated; a forced release
    // names its main window through the key's record and needs none.
    if (!forced && !::GetFocus())
        return 0;
    const int key = NormaliseKey(static_cast<int>(msg->wParam) & 0xFF);
    // 2. The system's repeated key-downs of a held modifier, and the key-up
    // of a modifier still down, are ignored.
    if (IsModifier(key)) {
        if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && m_keys.flags[key])
            return 0;
        if (IsKeyUpMessage(message) && !forced && (::GetAsyncKeyState(key) & 0x8000))
            return 0;
    }
    // 3. The main window whose macro set runs the key: none before the skin's
    // main windows exist.
    return 0;
}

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
    while (m_keys.repeatKey && !(::GetAsyncKeyState(m_keys.repeatKey) & 0x8000)) {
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
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    const long long lag = static_cast<long long>(GetTickLag() * (double)frequency.QuadPart);
    if (!m_keys.RepeatDue(now.QuadPart, lag))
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
    const char* text = GetDefaultPromptText();
    m_defaultInputText = text ? text : "";
    // The default input control shows the new text when it still showed the
    // old one; it comes with the skin's controls.
}
