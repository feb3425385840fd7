/*
 * Runs the login side of the hub splash: it answers the splash's links, logs keys in and out
 * through HubHost, and keeps the table of saved passwords. A login link goes through LoginCommand,
 * which picks the password, to Login, which sends a crypt, and the outcome comes back later in
 * OnLoginResult or OnLoginFailed. The pending, retry and index members carry the attempt between
 * these calls. keyNames and savedPasswords run in parallel by index, so a key list that is rebuilt
 * needs its passwords loaded again and old indexes looked up anew.
 */
#include "app/login/ClientHubInterface.h"

#include "app/login/KeyProtect.h"
#include "app/login/LoginText.h"
#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "mirelith/pixels.h"
#include "mirelith/stringeditor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Crypt texts of the core's older key format begin with these two letters;
// such a saved crypt cannot be sent as it is.
const char kOldCryptPrefix[] = "$1";
const char kRealm[] = "telmori";
const char kValidating[] = "Validating key...";

// Overwrites the characters before the string lets go of them. The volatile pointer keeps the
// compiler from dropping writes to memory that is not read again.
void Wipe(std::string& s)
{
    volatile char* p = s.empty() ? nullptr : &s[0];
    for (size_t i = 0; p && i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

// Returns the crypt as a string; the core's buffer is zeroed and freed here. A null result gives
// an empty string.
std::string Crypt(const std::string& password, int level)
{
    char* c = PwordCrypt(password.c_str(), 0, level);
    std::string out = c ? c : "";
    if (c) {
        for (char* p = c; *p; ++p)
            *p = 0;
        std::free(c);
    }
    return out;
}

// A missing setting and an empty one look the same here; callers that must tell them apart use
// count.
std::string Get(const HubSettings& q, const char* name)
{
    auto it = q.find(name);
    return it == q.end() ? std::string() : it->second;
}

std::string FirstLine(const char* text)
{
    std::string s = text ? text : "";
    size_t nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}

} // namespace

ClientHubInterface::ClientHubInterface(HubHost* host)
    : keyIndex(-1), saveKey(false), savePassword(false), retryAllowed(false), m_host(host), m_splash(nullptr),
      m_usedSaved(false), m_retrying(false)
{
}

// ---- the splash's operations ----

const char* ClientHubInterface::GetLoginKey() { return m_host->GetCurrentLoginKey(); }

const char* ClientHubInterface::GetDefaultLoginKey() { return defaultKey.empty() ? nullptr : defaultKey.c_str(); }

// Rebuilds the key list, then the passwords, then the splash's account list. Other guest names are
// left out and one "Guest" is put at the end, so the list is never empty.
void ClientHubInterface::RefreshLogins()
{
    const char* names[256];
    int n = m_host->GetKeyList(names, 256);
    keyNames.clear();
    bool guestListed = false;
    for (int i = 0; i < n; ++i) {
        if (!names[i])
            continue;
        if (IsGuestKey(names[i])) {
            if (_stricmp(names[i], "Guest") == 0)
                guestListed = true;
            continue;
        }
        keyNames.push_back(names[i]);
    }
    keyNames.push_back("Guest");
    // When the core lists no "Guest", one is written to the key file to match the entry just
    // added.
    if (!guestListed)
        WriteGuestKey(1);
    // Must follow the filling of keyNames, because the passwords are stored by its indexes.
    int index = LoadSavedPasswords();
    // A default key that is no longer listed is no default any more.
    defaultKey = index >= 0 ? keyNames[size_t(index)] : std::string();
    if (!m_splash)
        return;
    std::vector<HubAccount> accounts;
    std::string selected;
    for (size_t i = 0; i < keyNames.size(); ++i) {
        bool saved = IsGuestKey(keyNames[i].c_str()) ||
                     (i < savedPasswords.size() && !savedPasswords[i].password.empty());
        accounts.push_back({keyNames[i], saved});
        // The name is escaped so that the selection passed to the page is in a form its markup can
        // hold.
        if (int(i) == index)
            selected = EscapeAccountName(keyNames[i]);
    }
    m_splash->FillAccounts(AccountListText(accounts).c_str(), selected.c_str());
}

void ClientHubInterface::OpenedHubSplash(CHubSplash* splash) { m_splash = splash; }

// Closing the current splash quits the client; a call for another splash is ignored.
void ClientHubInterface::ClosedHubSplash(CHubSplash* splash)
{
    if (!splash || splash != m_splash)
        return;
    m_splash = nullptr;
    m_host->Quit();
}

// Carries out a link clicked in the splash. An "orvane" link goes to the client's input as a
// ".url" command, a "pager" link is run here as a command with its query as settings, and other
// schemes are ignored.
void ClientHubInterface::HubSplashLink(const char* url, CWnd* window)
{
    HubLink link = SplitHubLink(url);
    if (!link.hasScheme)
        return;
    if (_stricmp(link.scheme.c_str(), "orvane") == 0) {
        m_host->SubmitInput((std::string(".url ") + url).c_str());
        return;
    }
    if (_stricmp(link.scheme.c_str(), "pager") != 0)
        return;
    HubSettings q;
    ParseLinkQuery(link.query.c_str(), q);
    const char* cmd = link.command.c_str();
    if (_stricmp(cmd, "login") == 0) {
        LoginCommand(link.query);
    } else if (_stricmp(cmd, "logout") == 0) {
        Logout();
    } else if (_stricmp(cmd, "getlogin") == 0) {
        if (m_splash)
            m_splash->RefreshAccounts();
    } else if (_stricmp(cmd, "autologin") == 0) {
        std::string to = Get(q, "url");
        // The test covers the nine characters of the prefix and is case-sensitive. It keeps the
        // nested call below to world links, so one pager link cannot start another.
        if (to.compare(0, 9, "orvane://") != 0)
            return;
        // With a key logged in the address is opened at once; otherwise the login page receives
        // it.
        if (GetLoginKey())
            HubSplashLink(to.c_str(), window);
        else if (m_splash)
            m_splash->OpenLogin(to.c_str());
    } else if (_stricmp(cmd, "edit_account") == 0) {
        if (!m_splash)
            return;
        // Without a key in the link the logged-in one is used. A guest or missing key leaves the
        // name out of the address.
        std::string key = Get(q, "key");
        if (key.empty() && GetLoginKey())
            key = GetLoginKey();
        StringEditor address;
        address.Add(CHubSplash::SiteUrl(1));
        address.Add("members/");
        if (!key.empty() && !IsGuestKey(key.c_str()))
            address.Add_cKey(key.c_str());
        address.Add("?command=edit_account&pager=1");
        const char* hub = m_splash->GetHubPath();
        if (hub && *hub) {
            address.Add("&hub=");
            address.Add(hub);
        }
        m_host->BrowseLink(address.Str());
    } else if (_stricmp(cmd, "new_account") == 0) {
        if (!m_splash)
            return;
        std::string key = Get(q, "key");
        if (!key.empty())
            m_splash->SetAccount(key.c_str(), 1);
        m_splash->OpenLogin(nullptr);
        HWND fore = ::GetForegroundWindow();
        DWORD mine = ::GetCurrentThreadId();
        DWORD theirs = fore ? ::GetWindowThreadProcessId(fore, nullptr) : 0;
        // Windows restricts which threads may bring a window to the front. Sharing input with the
        // foreground thread for a moment lets the splash come forward; it is skipped when that
        // thread is this one, and undone afterwards.
        bool attached = theirs && theirs != mine && ::AttachThreadInput(mine, theirs, TRUE);
        if (m_splash->m_hWnd) {
            ::BringWindowToTop(m_splash->m_hWnd);
            ::SetForegroundWindow(m_splash->m_hWnd);
        }
        if (attached)
            ::AttachThreadInput(mine, theirs, FALSE);
    } else if (_stricmp(cmd, "close_frame") == 0) {
        if (m_splash)
            m_splash->OpenFrame(nullptr);
    } else if (_stricmp(cmd, "delete_key") == 0) {
        // A link without a key setting does nothing. The list is rebuilt only after the user has
        // confirmed.
        if (!q.count("key"))
            return;
        std::string key = Get(q, "key");
        if (m_host->ConfirmDeleteKey(key.c_str())) {
            m_host->DeleteKey(key.c_str(), true);
            RefreshLogins();
        }
    }
}

// Logs in with the default key when a crypt is saved for it; otherwise it opens the login page if
// asked to.
void ClientHubInterface::FirstLogin(int openLogin)
{
    const char* name = GetDefaultLoginKey();
    int index = name ? FindKey(name) : -1;
    if (name && !IsGuestKey(name) && index >= 0 && size_t(index) < savedPasswords.size() &&
        !savedPasswords[size_t(index)].crypt.empty()) {
        StringEditor link;
        // The link has no password, so LoginCommand takes the saved one. save=1 is needed because
        // a successful login without it erases the saved pair.
        link.Add("pager://login?save=1&key=");
        link.AddUrlEncoded(name);
        std::string text = link.Str();
        HubSplashLink(text.c_str(), m_host->MainWindow());
    } else if (openLogin && m_splash) {
        m_splash->OpenLogin(nullptr);
    }
}

// ---- logging in ----

int ClientHubInterface::FindKey(const char* name)
{
    // The host decides whether two spellings name the same key. A null name gives -1.
    for (size_t i = 0; name && i < keyNames.size(); ++i)
        if (m_host->KeyNamesEquivalent(keyNames[i].c_str(), name))
            return int(i);
    return -1;
}

// Joins the level 2 and level 1 crypts as "two;one". The order matters, as Login cuts out the part
// after the semicolon for a key of level 1.
std::string ClientHubInterface::RovingCrypt(const std::string& password)
{
    std::string two = Crypt(password, 2), one = Crypt(password, 1);
    std::string text = two + ";" + one;
    Wipe(two);
    Wipe(one);
    return text;
}

// Takes a login form apart and chooses between the typed and the saved password. The pending pair
// set here is what OnLoginResult stores if the login succeeds.
void ClientHubInterface::LoginCommand(const std::string& query)
{
    HubSettings q;
    ParseLinkQuery(query.c_str(), q);
    std::string name = Get(q, "key");
    bool other = false;
    // This value, with its blanks, stands for a name typed into the key_other field.
    if (_stricmp(name.c_str(), " other ") == 0) {
        if (!q.count("key_other"))
            return;
        name = Get(q, "key_other");
        other = true;
    }
    bool hasPassword = q.count("password") != 0;
    std::string typed = Get(q, "password");
    std::string password;
    bool save = Get(q, "save") == "1";
    keyIndex = FindKey(name.c_str());
    if (keyIndex >= 0) {
        // The listed spelling replaces the one from the link.
        name = keyNames[size_t(keyIndex)];
        if (savedPasswords.size() < keyNames.size())
            savedPasswords.resize(keyNames.size());
        const SavedPassword& saved = savedPasswords[size_t(keyIndex)];
        // A typed password is one that is not the page's star placeholder
        // for the saved password (stars, or as long as the saved field); an
        // empty password field leaves the saved one to be used.
        if (hasPassword && !typed.empty() && !AllStars(typed) && typed.size() != saved.password.size()) {
            password = typed;
            pendingPassword = typed;
            // An empty pending crypt tells Login that the password was typed and must be encrypted
            // anew.
            pendingCrypt.clear();
        } else {
            password = saved.password;
            pendingPassword = saved.password;
            pendingCrypt = saved.crypt;
        }
        saveKey = true;
        savePassword = save;
    }
    // Reached by a key that is not listed, or a listed one for which no password has been found so
    // far. Without typed text there is nothing to send and the command ends silently.
    if (!IsGuestKey(name.c_str()) && password.empty()) {
        if (!hasPassword || typed.empty())
            return;
        password = typed;
        pendingPassword = typed;
        pendingCrypt.clear();
        // Only a key from the "other" field may stay unsaved, depending on saveoffline.
        saveKey = other ? Get(q, "saveoffline") == "1" : true;
        savePassword = save;
    }
    lastUrl.clear();
    std::string url = Get(q, "url");
    // Kept until the login succeeds, when OnLoginResult opens it.
    if (!url.empty())
        urlAfterLogin = url;
    Login(name.c_str(), password.c_str());
    Wipe(password);
    Wipe(typed);
}

// The key name is "Guest" in any case; the guest name being tried goes in the argument that
// otherwise holds the crypt.
void ClientHubInterface::GuestLogin()
{
    std::string guest = m_tryingKey;
    if (!m_host->Login("Guest", guest.c_str(), 0))
        m_host->JoinWorld();
}

// Starts one login attempt. A listed key logs in with its own crypt, an unlisted one with a roving
// login that sends both crypts. The call only begins the attempt, so success is not known when it
// returns.
void ClientHubInterface::Login(const char* nameText, const char* passwordText)
{
    std::string name = nameText ? nameText : "";
    std::string password = passwordText ? passwordText : "";
    // A password can be saved only together with its key.
    if (savePassword)
        saveKey = true;
    keyIndex = FindKey(name.c_str());
    retryAllowed = keyIndex >= 0;
    m_tryingKey = name;
    // What is left of an earlier attempt is cleared before any return, so that a late result does
    // not retry with another key's crypt.
    Wipe(m_retryCrypt);
    m_usedSaved = false;
    m_retrying = false;
    if (IsGuestKey(name.c_str())) {
        GuestLogin();
        return;
    }
    if (password.empty())
        return;
    if (savedPasswords.size() < keyNames.size())
        savedPasswords.resize(keyNames.size());
    // A listed key of encryption level 0 whose saved crypt is missing or has one of these forms is
    // treated as unlisted. It goes through the roving login and is saved again. A crypt of 32
    // characters followed by a semicolon is the joined form of RovingCrypt.
    if (keyIndex >= 0 && m_host->KeyPasswordEncryptionLevel(name.c_str()) == 0) {
        const std::string& c = savedPasswords[size_t(keyIndex)].crypt;
        if (c.empty() || c.compare(0, 2, kOldCryptPrefix) == 0 || c.size() == 32 || (c.size() > 32 && c[32] == ';')) {
            retryAllowed = false;
            keyIndex = -1;
            saveKey = true;
        }
    }
    bool underWay = false;
    if (retryAllowed) {
        int level = m_host->KeyPasswordEncryptionLevel(name.c_str());
        SavedPassword& saved = savedPasswords[size_t(keyIndex)];
        if (level == 0) {
            m_usedSaved = true;
            underWay = m_host->Login(name.c_str(), saved.crypt.c_str(), 0);
        } else if (level == 1 || level == 2) {
            std::string text;
            // The saved crypt is used only if LoginCommand chose it and the password still has the
            // saved length; a typed password has cleared pendingCrypt.
            if (!pendingCrypt.empty() && !saved.crypt.empty() && password.size() == saved.password.size()) {
                text = saved.crypt;
                m_usedSaved = true;
                // Fewer than 32 characters means a level 1 crypt, so for a key of level 2 the
                // login is sent as level 1.
                if (text.size() < 32) {
                    if (level == 2)
                        level = 1;
                } else if (text.find(';') != std::string::npos) {
                    // Of "two;one" a level 1 login sends only "one"; a level 2 login sends the
                    // text whole.
                    if (level == 1)
                        text = text.substr(text.find(';') + 1);
                } else if (level == 1) {
                    // A level-2 crypt saved for a key of level 1: not usable.
                    saved = SavedPassword();
                    return;
                }
            } else {
                // Stars of the same length stand in for the password from now on: 8 characters
                // leave 8 stars. LoginCommand compares that length later to recognise its
                // placeholder.
                pendingPassword = std::string(password.size(), '*');
                pendingCrypt = Crypt(password, level);
                text = pendingCrypt;
                // The password is gone by the time a refusal arrives, so both crypts are kept for
                // the one retry.
                m_retryCrypt = RovingCrypt(password);
            }
            underWay = m_host->Login(name.c_str(), text.c_str(), level);
            Wipe(text);
        } else {
            underWay = m_host->Login(name.c_str(), "", level);
        }
    } else {
        std::string text = RovingCrypt(password);
        underWay = m_host->RovingLogin(name.c_str(), kRealm, text.c_str(), 2, saveKey);
        // The typed password itself is not kept: its place holder is.
        pendingPassword = std::string(password.size(), '*');
        // The crypt is held for saving only if the user wants both key and password kept.
        if (saveKey && savePassword)
            pendingCrypt = text;
        Wipe(text);
        if (m_splash)
            m_splash->SetMessage(kValidating);
    }
    Wipe(password);
    // When no login could be started the world is joined directly.
    if (!underWay)
        m_host->JoinWorld();
}

// Handles the host's answer: 1 is success, 0 a refusal, and other codes only show the reply.
void ClientHubInterface::OnLoginResult(int code, const char* reply)
{
    if (code == 1) {
        m_host->EnablePager(1);
        const char* current = GetLoginKey();
        std::string key = current ? current : "";
        keyIndex = FindKey(key.c_str());
        // A key unknown until now has been stored by the core, so the list is read again. That
        // reloads savedPasswords too, which is why the pending pair is put in afterwards.
        if (saveKey && keyIndex < 0) {
            RefreshLogins();
            // The key the core has just saved; never another entry in its place.
            keyIndex = FindKey(key.c_str());
            if (keyIndex >= 0 && savePassword)
                savedPasswords[size_t(keyIndex)] = {pendingPassword, pendingCrypt};
        }
        if (keyIndex >= 0 && size_t(keyIndex) < keyNames.size()) {
            if (savedPasswords.size() < keyNames.size())
                savedPasswords.resize(keyNames.size());
            lastLoginKey = keyNames[size_t(keyIndex)];
            SavedPassword& pair = savedPasswords[size_t(keyIndex)];
            // With saving on but no pending crypt the stored pair stays as it was; with saving off
            // it is erased.
            if (savePassword && !pendingCrypt.empty())
                pair = {pendingPassword, pendingCrypt};
            else if (!savePassword)
                pair = SavedPassword();
            // Also makes this key the default, as it is written first in the table.
            SaveSavedPasswords(keyIndex);
        }
        Wipe(m_retryCrypt);
        m_retrying = false;
        if (m_splash) {
            m_splash->SetAccount(key.c_str(), 1);
            m_splash->SetAccount(key.c_str(), 0);
            m_splash->CloseFrame();
            RefreshLogins();
        }
        if (!urlAfterLogin.empty()) {
            // lastUrl remembers the address for OnPasswordChanged. urlAfterLogin is emptied before
            // the link is opened, so a login started by that link does not open it again.
            lastUrl = urlAfterLogin;
            std::string url = urlAfterLogin;
            urlAfterLogin.clear();
            HubSplashLink(url.c_str(), m_host->MainWindow());
        }
    } else if (code == 0) {
        // The retry is for the key just tried, whatever logged in before.
        std::string key = m_tryingKey;
        keyIndex = FindKey(key.c_str());
        if (!key.empty() && IsGuestKey(key.c_str())) {
            // A refused guest gets a new guest key in the file and one more attempt.
            if (retryAllowed) {
                retryAllowed = false;
                WriteGuestKey(1);
                GuestLogin();
            }
        } else if (retryAllowed && keyIndex >= 0) {
            // Cleared first, so one login leads to at most one retry.
            retryAllowed = false;
            const SavedPassword& saved = savedPasswords[size_t(keyIndex)];
            // The retry uses the saved crypt if that was sent, else the pair made from the typed
            // password. It goes out as a roving login that saves the key.
            std::string text = m_usedSaved ? saved.crypt : m_retryCrypt;
            if (!text.empty()) {
                // OnLoginFailed consumes this flag, so the failure of the refused connection is
                // not taken for a changed password.
                m_retrying = true;
                m_host->RovingLogin(key.c_str(), kRealm, text.c_str(), 2, true);
                Wipe(text);
                // The refused connection is closing: the retry needs a new one.
                m_host->JoinWorld();
                if (m_splash)
                    m_splash->SetMessage(kValidating);
                return;
            }
        }
    }
    if (!m_splash)
        return;
    if (reply)
        m_splash->SetMessage(FirstLine(reply).c_str());
    else
        m_splash->SetMessage(nullptr);
}

void ClientHubInterface::OnLoginFailed()
{
    if (m_retrying) {
        m_retrying = false;
        return;
    }
    // Only a saved password that stopped working means the password has
    // changed; a mistyped one leaves the saved password alone.
    if (m_usedSaved)
        OnPasswordChanged();
}

// Forgets the saved password, logs out, removes the key and asks the user to log in again.
void ClientHubInterface::OnPasswordChanged()
{
    const char* current = GetLoginKey();
    // The logged-in key comes first, then the one being tried, then the default. The name is
    // copied because it is still needed after Logout.
    std::string key = current ? current : (!m_tryingKey.empty() ? m_tryingKey : std::string(defaultKey));
    int index = FindKey(key.c_str());
    if (index >= 0) {
        if (savedPasswords.size() < keyNames.size())
            savedPasswords.resize(keyNames.size());
        savedPasswords[size_t(index)] = SavedPassword();
        // Saved before RefreshLogins, which reads the table back from the configuration and would
        // bring the old password back.
        SaveSavedPasswords(index);
    }
    Logout();
    m_host->DeleteKey(key.c_str(), false);
    RefreshLogins();
    if (m_splash) {
        m_splash->OpenLogin(lastUrl.c_str());
        m_splash->SetMessage("Your password has changed. Please login with the new password.");
    }
}

void ClientHubInterface::Logout()
{
    if (!m_host->GetCurrentLoginKey())
        return;
    m_host->Logout(0);
    if (m_splash)
        m_splash->SetAccount(nullptr, 0);
}

// ---- the saved-password table ----

std::string ClientHubInterface::ObscurePassword(const std::string& field, bool cryptPresent)
{
    // With a crypt present the password field only carries its length, so stars are stored.
    // Without one the field is the real text and is protected.
    if (cryptPresent)
        return std::string(field.size(), '*');
    return ProtectText(field);
}

std::string ClientHubInterface::UnobscurePassword(const std::string& field, bool cryptPresent)
{
    // The counterpart of ObscurePassword: stars come back as they are, and text that cannot be
    // unprotected gives an empty password.
    if (cryptPresent)
        return field;
    std::string text;
    return UnprotectText(field, text) ? text : std::string();
}

// Reads the saved table into savedPasswords and returns the index of the first row that names a
// listed key other than a guest. That row is the default key, as SaveSavedPasswords writes it
// first; -1 means there is none.
int ClientHubInterface::LoadSavedPasswords()
{
    const char* i = GetCustomConfig("key-info", "", 13);
    const char* s = GetCustomConfig("key-style", "", 13);
    std::string info = i ? i : "", style = s ? s : "";
    // Cleared before any return, so a missing table leaves one empty pair per key.
    savedPasswords.assign(keyNames.size(), SavedPassword());
    int result = -1;
    if (style.empty())
        return -1;
    bool legacy = style == "v2";
    std::vector<SavedKeyEntry> entries = ParseSavedKeyTable(info);
    for (SavedKeyEntry& e : entries) {
        int index = IsGuestKey(e.name.c_str()) ? -1 : FindKey(e.name.c_str());
        if (index < 0)
            continue;
        // If a name occurs twice, the first row sets the default while the later one sets the
        // password.
        if (result < 0)
            result = index;
        SavedPassword pair;
        // A row without a password loads as an empty pair, even if it has a crypt.
        if (!e.password.empty()) {
            bool cryptPresent = !e.crypt.empty();
            if (legacy) {
                pair.password = cryptPresent || AllStars(e.password) ? e.password : DecodeLegacyPassword(e.password);
                pair.crypt = e.crypt;
            } else {
                pair.password = UnobscurePassword(e.password, cryptPresent);
                if (cryptPresent && !UnprotectText(e.crypt, pair.crypt))
                    pair = SavedPassword();   // not readable by this user here
            }
            // A bare 32-character crypt is of level 2, which a key of level 1 cannot use.
            if (pair.crypt.size() == 32 && m_host->KeyPasswordEncryptionLevel(e.name.c_str()) == 1)
                pair = SavedPassword();
        }
        savedPasswords[size_t(index)] = pair;
        Wipe(e.password);
        Wipe(e.crypt);
    }
    Wipe(info);
    // The legacy form keeps crypts readable: it is written again protected.
    if (legacy) {
        if (result >= 0) {
            SaveSavedPasswords(result);
        } else {
            // An old table in which no key is listed any more is emptied and marked with the
            // current style.
            SetCustomConfig("key-info", "", 13);
            SetCustomConfig("key-style", CurrentKeyStyle(), 13);
        }
    }
    return result;
}

// Writes the whole table with the given key first and makes it the default. A guest or an index
// out of range changes nothing.
void ClientHubInterface::SaveSavedPasswords(int index)
{
    if (index < 0 || size_t(index) >= keyNames.size() || IsGuestKey(keyNames[size_t(index)].c_str()))
        return;
    // LoadSavedPasswords may call back here for an old table, but it has filled savedPasswords by
    // then, so the two do not loop.
    if (savedPasswords.empty())
        LoadSavedPasswords();
    savedPasswords.resize(keyNames.size());
    std::vector<SavedKeyEntry> entries;
    size_t n = keyNames.size();
    for (size_t k = 0; k < n; ++k) {
        // Starts at index and wraps around: with 4 keys and index 2 the order is 2, 3, 0, 1.
        size_t i = (size_t(index) + k) % n;
        const SavedPassword& pair = savedPasswords[i];
        SavedKeyEntry e;
        e.name = keyNames[i];
        if (!pair.password.empty()) {
            e.password = ObscurePassword(pair.password, !pair.crypt.empty());
            e.crypt = ProtectText(pair.crypt);
        }
        entries.push_back(e);
    }
    std::string text = FormatSavedKeyTable(entries);
    SetCustomConfig("key-info", text.c_str(), 13);
    SetCustomConfig("key-style", CurrentKeyStyle(), 13);
    defaultKey = keyNames[size_t(index)];
}

// ---- the key file ----

int WriteGuestKey(int preserve)
{
    // Writes the guest block at the end of the key file and returns 1 on success. With preserve
    // the other keys in the file are kept; without it the file holds only the guest.
    const char* p = GetKeyFile("key.txt");
    if (!p || !*p)
        return 0;
    std::string path = p;
    std::string kept;
    if (preserve) {
        if (FILE* in = std::fopen(path.c_str(), "rb")) {
            std::string text;
            char block[4096];
            size_t n;
            while ((n = std::fread(block, 1, sizeof block, in)) > 0)
                text.append(block, n);
            std::fclose(in);
            kept = DropGuestBlocks(text);
        }
    }
    // The guest block must start on a line of its own, even if the old file lacked a final line
    // end.
    if (!kept.empty() && kept.back() != '\n')
        kept += '\n';
    CreatePathTo(path.c_str());
    // Opening for writing empties the file, so the old content has to be read and closed before
    // this.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    kept += GuestKeyBlock();
    size_t written = std::fwrite(kept.data(), 1, kept.size(), out);
    // Buffered data may reach the disk only in fclose, so a full disk can show up there; both
    // results decide success.
    bool ok = std::fclose(out) == 0 && written == kept.size();
    return ok ? 1 : 0;
}
