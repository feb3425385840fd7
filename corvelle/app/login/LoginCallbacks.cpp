// The main dialog's side of logging in from the hub splash: the core's login
// and splash call-backs, and the host that gives the hub interface the core
// and the dialog.
#include "app/WclientDlg.h"
#include "app/login/ClientHubInterface.h"
#include "app/login/LoginText.h"
#include "views/link/Link.h"

namespace {

// Passes the hub interface's requests on to the main dialog. It keeps a plain pointer and owns
// nothing, so the dialog has to outlive it.
class DialogHubHost : public HubHost {
public:
    explicit DialogHubHost(CWclientDlg* dlg) : m_dlg(dlg) {}

    int GetKeyList(const char** names, int max) override { return m_dlg->GetKeyList(names, max); }
    const char* GetCurrentLoginKey() override { return m_dlg->GetCurrentLoginKey(); }
    bool KeyNamesEquivalent(const char* a, const char* b) override { return m_dlg->KeyNamesEquivalent(a, b); }
    int KeyPasswordEncryptionLevel(const char* key) override { return m_dlg->KeyPasswordEncryptionLevel(key); }
    bool Login(const char* key, const char* crypt, int level) override
    {
        // The core logs in as a guest through its own call.
        if (level == 0 && IsGuestKey(key))
            return m_dlg->GuestLogin();
        // The qualified call goes straight to the base class and skips any override in the dialog.
        return m_dlg->VulkClient::Login(key, crypt, level);
    }
    bool RovingLogin(const char* key, const char* realm, const char* crypt, int level, bool save) override
    {
        return m_dlg->VulkClient::RovingLogin(key, realm, crypt, level, save);
    }
    void Logout(int flags) override { m_dlg->VulkClient::Logout(flags); }
    bool DeleteKey(const char* key, bool removeFile) override { return m_dlg->DeleteKey(key, removeFile); }
    bool EnablePager(int on) override { return m_dlg->EnablePager(on); }
    void SubmitInput(const char* text) override { m_dlg->SubmitInput(text, nullptr, 0, 0); }
    void Quit() override { m_dlg->Quit(); }
    bool ConfirmDeleteKey(const char* key) override
    {
        CString question;
        question.Format("Remove the account %s?", key ? key : "");
        return ::MessageBoxA(m_dlg->GetSafeHwnd(), question, "Delete account?", MB_OKCANCEL | MB_ICONQUESTION) ==
               IDOK;
    }
    void BrowseLink(const char* url) override { CLink().BrowseLink(url); }
    void JoinWorld() override { m_dlg->JoinWorldForLogin(); }
    CWnd* MainWindow() override { return m_dlg; }

private:
    CWclientDlg* m_dlg;
};

} // namespace

// The host comes first because the hub takes its pointer on construction.
void CWclientDlg::MakeHub()
{
    m_hubHost = new DialogHubHost(this);
    m_hub = new ClientHubInterface(m_hubHost);
}

// Frees in the reverse order, so the hub never holds a deleted host. The cleared pointers matter
// too: the call-backs below test m_hub and then treat the hub as absent.
void CWclientDlg::FreeHub()
{
    delete m_hub;
    m_hub = nullptr;
    delete m_hubHost;
    m_hubHost = nullptr;
}

bool CWclientDlg::HubPageShown() const { return m_hub && m_hub->GetSplash(); }

// Only starts a timer; the connection itself is made in JoinTimer. Setting the same timer id again
// restarts the wait, so several logins in quick succession lead to one connection.
void CWclientDlg::JoinWorldForLogin()
{
    // Without an address the key waits for the next connection the player makes.
    if (m_worldAddress.IsEmpty() || !m_hWnd)
        return;
    m_joinTimer = SetTimer(kJoinTimerId, kJoinDelayMs);
}

// Window timers repeat, so this one is killed on its first tick to make it fire once. The tick is
// used up even when quitting or a playing prompt prevents the connection.
void CWclientDlg::JoinTimer()
{
    KillTimer(kJoinTimerId);
    m_joinTimer = 0;
    if (m_quitting || PlayingPromptIsOn())
        return;
    GenConnectToServerCommand(m_worldAddress);
}

bool CWclientDlg::LoginResult_CIO(int code, const char* text)
{
    if (m_packaged && m_hub)
        m_hub->OnLoginResult(code, text);
    return true;
}

// The result depends on packaged mode alone: it is true even when there is no hub to tell.
bool CWclientDlg::LoginFailed_CIO()
{
    if (!m_packaged)
        return false;
    if (m_hub)
        m_hub->OnLoginFailed();
    return true;
}

// An abort clears the progress line and then takes the same path as a refusal, so the hub's login
// state is handled in one place.
void CWclientDlg::LoginAborted_CIO()
{
    if (!m_packaged)
        return;
    if (CHubSplash* splash = m_hub ? m_hub->GetSplash() : nullptr)
        splash->Progress("", 0, 0);
    LoginFailed_CIO();
}

// Returns 1 when the text was shown, passed on or deliberately swallowed, and 0 when there is
// neither a hub splash nor a pager still open to take it. Null text counts as empty and blanks the
// progress line.
int CWclientDlg::ShowSplashText(const char* text, bool flag)
{
    CHubSplash* splash = m_hub ? m_hub->GetSplash() : nullptr;
    if (!splash) {
        if (m_pagerMode && !m_pagerToldClose) {
            // Must stay qualified: this class's own PutsSplash_CIO calls ShowSplashText, so a
            // plain call would recurse without end.
            VulkClient::PutsSplash_CIO(text, flag);
            return 1;
        }
        return 0;
    }
    std::string t = text ? text : "";
    if (t == "<lock>" || t == "<unlock>" || t == "<close>")
        return 1;
    // "<c>" continues the current line: with "Load" showing, "<c>ing" gives "Loading". The joined
    // text is then what the checks below see.
    if (t.compare(0, 3, "<c>") == 0)
        t = splash->m_progressText + t.substr(3);
    if (t.compare(0, 7, "<refer:") == 0 || t.compare(0, 7, "<delay>") == 0)
        return 1;
    splash->Progress(ReduceSplashLine(t.c_str()).c_str(), 0, 0);
    return 1;
}

void CWclientDlg::PutsSplash_CIO(const char* text, bool flag) { ShowSplashText(text, flag); }

// A hub splash takes precedence and stays open with its progress blanked. Without one, only pager
// mode has anything to close: through the base class at first, or by a "<close>" text once the
// pager has already been told.
void CWclientDlg::CloseSplash_CIO()
{
    if (CHubSplash* splash = m_hub ? m_hub->GetSplash() : nullptr) {
        splash->Progress("", 0, 0);
        return;
    }
    if (!m_pagerMode)
        return;
    if (!m_pagerToldClose)
        VulkClient::CloseSplash_CIO();
    else
        PutsPager("<close>", "", 0);
}
