#pragma once
// The client's side of the hub splash: the account list of the login page,
// the "pager://" commands of the local hub page, logging in with a saved,
// typed or roving password (one retry), and the saved-password table
// ("key-info" in configuration set 13) with the key file's Guest block.
#include "classlib.h"
#include "dialogs/hub/HubSplash.h"

#include <string>
#include <vector>

// What the hub interface needs of the core and of the main dialog.
class HubHost {
public:
    virtual ~HubHost() {}
    virtual int GetKeyList(const char** names, int max) = 0;
    virtual const char* GetCurrentLoginKey() = 0;
    virtual bool KeyNamesEquivalent(const char* a, const char* b) = 0;
    virtual int KeyPasswordEncryptionLevel(const char* key) = 0;
    virtual bool Login(const char* key, const char* crypt, int level) = 0;
    virtual bool RovingLogin(const char* key, const char* realm, const char* crypt, int level, bool save) = 0;
    virtual void Logout(int flags) = 0;
    virtual bool DeleteKey(const char* key, bool removeFile) = 0;
    virtual bool EnablePager(int on) = 0;
    // Typed input through the command path (an "orvane:" link's ".url").
    virtual void SubmitInput(const char* text) = 0;
    virtual void Quit() = 0;
    // "Remove the account KEY?": true on OK.
    virtual bool ConfirmDeleteKey(const char* key) = 0;
    virtual void BrowseLink(const char* url) = 0;
    // A login was handed to the core: joins the world it is for when no
    // connection is under way.
    virtual void JoinWorld() = 0;
    virtual CWnd* MainWindow() = 0;
};

class ClientHubInterface final : public HubSplashInterface {
public:
    explicit ClientHubInterface(HubHost* host);

    // HubSplashInterface, in slot order.
    const char* GetLoginKey() override;
    const char* GetDefaultLoginKey() override;
    void RefreshLogins() override;
    void OpenedHubSplash(CHubSplash* splash) override;
    void ClosedHubSplash(CHubSplash* splash) override;
    void HubSplashLink(const char* url, CWnd* window) override;
    void FirstLogin(int openLogin) override;

    // From the main dialog's login call-backs.
    void OnLoginResult(int code, const char* reply);
    // A login refusal (LoginFailed_CIO); a refusal that is being retried
    // is let pass.
    void OnLoginFailed();
    void OnPasswordChanged();

    void Login(const char* name, const char* password);
    void Logout();
    int FindKey(const char* name);

    int LoadSavedPasswords();
    void SaveSavedPasswords(int index);
    std::string ObscurePassword(const std::string& field, bool cryptPresent);
    std::string UnobscurePassword(const std::string& field, bool cryptPresent);

    CHubSplash* GetSplash() const { return m_splash; }

    struct SavedPassword {
        std::string password, crypt;
    };
    std::vector<std::string> keyNames;
    std::vector<SavedPassword> savedPasswords;
    std::string defaultKey;
    std::string lastLoginKey;
    std::string pendingPassword, pendingCrypt;
    std::string urlAfterLogin;
    std::string lastUrl;
    int keyIndex;
    bool saveKey;
    bool savePassword;
    bool retryAllowed;

    // The form the table is written in ("key-style").
    static const char* CurrentKeyStyle() { return "p1"; }

private:
    void LoginCommand(const std::string& query);
    std::string RovingCrypt(const std::string& password);
    void GuestLogin();

    HubHost* m_host;
    CHubSplash* m_splash;
    std::string m_tryingKey;    // the key of the login in progress
    std::string m_retryCrypt;   // the roving crypt text for its retry
    bool m_usedSaved;           // the login in progress sends the saved pair
    bool m_retrying;            // a refused login is being retried
};

// Writes the built-in Guest block into the key file (other blocks kept when
// preserve is set, earlier guest blocks dropped). 0 when the file cannot be
// written.
int WriteGuestKey(int preserve);
