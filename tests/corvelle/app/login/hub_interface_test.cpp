// The hub interface over a recording core: the login decision tree, the one
// retry, the account list, the saved-password table in the real
// configuration (protected for this user), its legacy form and the key
// file's Guest block.
#include "app/login/ClientHubInterface.h"
#include "app/login/KeyProtect.h"
#include "app/login/LoginText.h"

#include "background.h"
#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "mirelith/pixels.h"
#include "mirelith/stringeditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFileText;
using testsupport::TempDir;
using testsupport::WriteFileText;

// Returns an owned copy of the crypt and frees the C string, which PwordCrypt hands over to its
// caller. A null result becomes an empty string, so the expectations can compare plain strings.
std::string Crypt(const char* password, int level)
{
    char* c = PwordCrypt(password, 0, level);
    std::string s = c ? c : "";
    std::free(c);
    return s;
}

// The saved pair for a roving login: the level 2 crypt, a semicolon, then the level 1 crypt. The
// level 2 part has 32 characters, so substr(33) on the pair gives the level 1 part alone.
std::string Roving(const char* password) { return Crypt(password, 2) + ";" + Crypt(password, 1); }

// The core as the hub interface sees it; every call is recorded.
struct FakeCore : HubHost {
    // Keys the core lists. GetKeyList hands out pointers into these strings, so they last only
    // until the vector is changed.
    std::vector<std::string> keys;
    // Encryption level by key name, kept apart from the list: a case can give a key a level
    // without listing it here. The lookup is by exact spelling, so the hub has to ask with the
    // listed name even when a link says ALICE.
    std::map<std::string, int> levels;
    std::string current;   // logged-in key
    std::vector<std::string> calls;
    bool confirm = true;

    int GetKeyList(const char** names, int max) override
    {
        // Stops storing at max and returns the number stored, not the number of keys there are.
        int n = 0;
        for (const std::string& k : keys)
            if (n < max)
                names[n++] = k.c_str();
        return n;
    }
    const char* GetCurrentLoginKey() override { return current.empty() ? nullptr : current.c_str(); }
    bool KeyNamesEquivalent(const char* a, const char* b) override { return KeyNamesSame(a, b); }
    int KeyPasswordEncryptionLevel(const char* key) override
    {
        auto it = levels.find(key);
        // A key without an entry reads as level 0, the same as one entered with level 0.
        return it == levels.end() ? 0 : it->second;
    }
    bool Login(const char* key, const char* crypt, int level) override
    {
        // Records the call as one line of text, crypt and level included, so an expectation covers
        // every argument at once. Success here only means the request was sent; the outcome comes
        // when a test calls OnLoginResult, and current is set by the test as well.
        calls.push_back(std::string("Login ") + key + " " + crypt + " " + std::to_string(level));
        return true;
    }
    bool RovingLogin(const char* key, const char* realm, const char* crypt, int level, bool save) override
    {
        calls.push_back(std::string("Roving ") + key + " " + realm + " " + crypt + " " + std::to_string(level) +
                        " " + (save ? "save" : "nosave"));
        // With save, a new key joins the list at the level it was sent with, which lets the hub
        // find it when it reads the keys after the login. A key that already has a level is left
        // as it is, so a retry for a listed key adds no duplicate.
        if (save && levels.find(key) == levels.end()) {
            keys.push_back(key);
            levels[key] = level;
        }
        return true;
    }
    void Logout(int) override
    {
        calls.push_back("Logout");
        current.clear();
    }
    bool DeleteKey(const char* key, bool removeFile) override
    {
        // Only records the request; the key stays in the list. The last word tells a deletion that
        // includes the file from one in memory only.
        calls.push_back(std::string("DeleteKey ") + key + (removeFile ? " file" : " memory"));
        return true;
    }
    bool EnablePager(int) override { return true; }
    void SubmitInput(const char* text) override { calls.push_back(std::string("Input ") + text); }
    void Quit() override { calls.push_back("Quit"); }
    bool ConfirmDeleteKey(const char* key) override
    {
        calls.push_back(std::string("Ask ") + key);
        return confirm;
    }
    void BrowseLink(const char* url) override { calls.push_back(std::string("Browse ") + url); }
    void JoinWorld() override { calls.push_back("Join"); }
    CWnd* MainWindow() override { return nullptr; }

    std::vector<std::string> Take()
    {
        // Swapping leaves the record empty, so each expectation sees just the calls made since the
        // previous Take. Tests also call it and drop the result to discard the calls of their
        // preparation.
        std::vector<std::string> c;
        c.swap(calls);
        return c;
    }
};

// A fresh user folder: configuration and key file.
class HubTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test name and the tick count together keep tests, and repeated runs of one test, in
        // folders of their own.
        std::string dir = TempDir(std::string("login-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                  "-" + std::to_string(GetTickCount64()));
        // Set before the file names below are asked for, since those should lie in the new folder.
        // The reload comes last, once the files are gone, so that settings read for an earlier
        // test do not carry over.
        _putenv_s("MIRELITH_USER_DIR", dir.c_str());
        DeleteFileA(GetUserConfigFile("config.txt"));
        DeleteFileA(GetKeyFile("key.txt"));
        ReloadConfig();
    }
    // Reads the stored table as text, crypts still protected. The tests that prepare a table write
    // it with the same last argument, 13, and the two have to agree.
    std::string Info() { return GetCustomConfig("key-info", "", 13); }
    std::string Style() { return GetCustomConfig("key-style", "", 13); }

    // Declared before the hub, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse. Both are built before SetUp runs, so a test that needs names from the
    // core or the stored table calls RefreshLogins itself.
    FakeCore core;
    ClientHubInterface hub{&core};
};

// ---- the decision tree ----

TEST_F(HubTest, LoginLinksGiveTheCoreCalls)
{
    const std::string alice = Roving("right");
    // A level 2 crypt alone, 32 characters with no level 1 part after it. It is of no use to a
    // level 1 key such as eve.
    const std::string c32 = Crypt("x", 2);
    struct Case {
        const char* link;
        // The single login call expected, in the format the fake core records.
        std::string call;   // "" nothing sent
    } cases[] = {
        // Listed, level 2, saved pair: stars, no password or one as long as the saved field.
        {"pager://login?key=alice", "Login alice " + alice + " 2"},
        {"pager://LOGIN/?key=ALICE&password=*****", "Login alice " + alice + " 2"},
        {"pager://login?key=alice&password=*******", "Login alice " + alice + " 2"},
        {"pager://login?key=alice&password=wrong", "Login alice " + alice + " 2"},
        {"pager://login?key=alice&password=&save=1", "Login alice " + alice + " 2"},
        // A typed password.
        {"pager://login?key=alice&password=secret", "Login alice " + Crypt("secret", 2) + " 2"},
        {"pager://login?key=bob&password=pw", "Login bob " + Crypt("pw", 1) + " 1"},
        {"pager://login?key=bob", ""},
        {"pager://login?key=bob&password=", ""},
        // Saved crypts of the other level.
        {"pager://login?key=cleo", "Login cleo " + Roving("c").substr(33) + " 1"},
        {"pager://login?key=dora", "Login dora " + Crypt("d", 1) + " 1"},
        {"pager://login?key=eve", ""},
        // Level 0: a usable saved crypt as it is; a 32-character one roves.
        {"pager://login?key=gus", "Login gus abc 0"},
        {"pager://login?key=finn&password=pw", "Roving finn telmori " + Roving("pw") + " 2 save"},
        // Not listed: roving, the key saved unless it came from "other" without "saveoffline".
        {"pager://login?key=carol&password=pw&save=1", "Roving carol telmori " + Roving("pw") + " 2 save"},
        {"pager://login?key=carol&password=p%26w", "Roving carol telmori " + Roving("p&w") + " 2 save"},
        {"pager://login?key=+other+&key_other=dave&password=pw", "Roving dave telmori " + Roving("pw") + " 2 nosave"},
        {"pager://login?key=%20OTHER%20&key_other=dave&password=pw&saveoffline=1",
         "Roving dave telmori " + Roving("pw") + " 2 save"},
        {"pager://login?key=%20other%20&password=pw", ""},
        {"pager://login?key=carol", ""},
        // Guests.
        {"pager://login?key=guest", "Login Guest Guest 0"},
        {"pager://login?key=Guest-12", "Login Guest Guest-12 0"},
        {"pager:login?key=alice", ""},
        {"pager://nothing?key=alice", ""},
    };
    // The levels decide which part of a saved crypt is used. For cleo at level 1 it is the second
    // half of the pair; dora at level 2 has only a level 1 crypt and logs in at level 1 with it. A
    // typed password is told from an untouched field by its length: "wrong" has 5 characters like
    // the saved "*****", so the saved pair is sent, while "secret" has 6 and is encrypted anew.
    core.levels = {{"alice", 2}, {"bob", 1}, {"cleo", 1}, {"dora", 2}, {"eve", 1}, {"gus", 0}, {"finn", 0}};
    for (const Case& c : cases) {
        // Both tables are set again for each link because handling one can change them. They run
        // in parallel: savedPasswords[i] belongs to keyNames[i], so the two lists need the same
        // length and order.
        hub.keyNames = {"alice", "bob", "cleo", "dora", "eve", "gus", "finn", "Guest"};
        hub.savedPasswords = {{"*****", alice}, {}, {"*", Roving("c")}, {"***", Crypt("d", 1)}, {"****", c32},
                              {"***", "abc"}, {"", c32}, {}};
        hub.HubSplashLink(c.link, nullptr);
        std::vector<std::string> calls = core.Take();
        std::vector<std::string> expected;
        if (!c.call.empty())
            expected = {c.call};
        // A login that reached the core also joins the world when nothing is under way.
        std::vector<std::string> sent;
        // Only the login calls are compared here; the tests of the retry check where Join is
        // expected.
        for (const std::string& s : calls)
            if (s != "Join")
                sent.push_back(s);
        EXPECT_EQ(sent, expected) << c.link;
    }
    // The unusable level-2 crypt of a level-1 key is forgotten.
    hub.HubSplashLink("pager://login?key=eve", nullptr);
    // Index 4 is eve in both tables. The last pass of the loop had put her crypt back, so it is
    // this link that clears it.
    EXPECT_EQ(hub.savedPasswords[4].crypt, "");
}

TEST_F(HubTest, TheTypedPasswordIsNotKept)
{
    core.levels = {{"bob", 1}};
    hub.keyNames = {"bob", "Guest"};
    // One blank entry for each name, bob and Guest.
    hub.savedPasswords.assign(2, {});
    hub.HubSplashLink("pager://login?key=bob&password=hunter2&save=1", nullptr);
    // Seven stars for the seven letters of hunter2: the length survives, the text does not. The
    // same holds below for zed, a key that is not listed and goes through the roving login.
    EXPECT_EQ(hub.pendingPassword, "*******");
    hub.HubSplashLink("pager://login?key=zed&password=hunter2&save=1", nullptr);
    EXPECT_EQ(hub.pendingPassword, "*******");
    // The pending crypt is the full pair, so it can serve a key of either level later.
    EXPECT_EQ(hub.pendingCrypt, Roving("hunter2"));
}

// ---- the retry ----

TEST_F(HubTest, ASavedPasswordThatFailsIsRetriedOnceThenForgotten)
{
    const std::string alice = Roving("right");
    core.keys = {"alice", "bob"};
    core.levels = {{"alice", 2}, {"bob", 1}};
    // Builds keyNames from the core's list with Guest at the end, here alice, bob, Guest, so alice
    // is index 0 in savedPasswords.
    hub.RefreshLogins();
    hub.savedPasswords[0] = {"*****", alice};
    // Stores the pair as well, so that the end of the test concerns the stored table and not just
    // the copy in memory.
    hub.SaveSavedPasswords(0);
    core.Take();

    hub.HubSplashLink("pager://login?key=alice", nullptr);
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Login alice " + alice + " 2"}));
    // Result 0 is a refusal. For a listed key the hub answers the first one with a roving login
    // that carries the same saved pair.
    hub.OnLoginResult(0, "Wrong password.\nSecond line");
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Roving alice telmori " + alice + " 2 save", "Join"}));
    // Each refusal arrives as two calls, OnLoginResult and then OnLoginFailed. This second half
    // belongs to the attempt already replaced by the retry, so it must not drop the password yet.
    hub.OnLoginFailed();   // the first refusal's: the retry is under way
    EXPECT_TRUE(core.Take().empty());
    hub.OnLoginResult(0, "Wrong password.");
    EXPECT_TRUE(core.Take().empty());
    // Now no retry is under way, so the saved password is given up: the key is removed from the
    // core's memory, not from its file, and the crypt is cleared.
    hub.OnLoginFailed();
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"DeleteKey alice memory"}));
    EXPECT_EQ(hub.savedPasswords[0].crypt, "");
    EXPECT_EQ(Info().find(alice), std::string::npos);
}

TEST_F(HubTest, ATypedPasswordThatFailsRetriesAndKeepsTheSavedOne)
{
    const std::string alice = Roving("right");
    core.keys = {"alice"};
    core.levels = {{"alice", 2}};
    hub.RefreshLogins();
    hub.savedPasswords[0] = {"*****", alice};
    hub.SaveSavedPasswords(0);
    core.Take();

    // "mistake" has 7 characters against the 5 saved stars, so it counts as typed. The first
    // attempt sends its level 2 crypt, the retry the whole pair.
    hub.HubSplashLink("pager://login?key=alice&password=mistake", nullptr);
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Login alice " + Crypt("mistake", 2) + " 2"}));
    hub.OnLoginResult(0, "Wrong password.");
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Roving alice telmori " + Roving("mistake") + " 2 save", "Join"}));
    hub.OnLoginFailed();
    hub.OnLoginResult(0, "Wrong password.");
    hub.OnLoginFailed();
    // Covers the three calls above together: no second retry, and no DeleteKey, because the
    // password refused was the typed one.
    EXPECT_TRUE(core.Take().empty());
    // Reads the table again from the configuration, which shows that the stored pair also outlived
    // the failure.
    hub.LoadSavedPasswords();
    EXPECT_EQ(hub.savedPasswords[0].crypt, alice);
}

TEST_F(HubTest, TheRetryIsForTheKeyJustTriedNeverAnEarlierGuest)
{
    core.keys = {"alice"};
    core.levels = {{"alice", 2}};
    hub.RefreshLogins();
    // A guest login succeeded first.
    hub.HubSplashLink("pager://login?key=Guest", nullptr);
    core.current = "Guest";
    hub.OnLoginResult(1, nullptr);
    // This remembered name is what a retry could wrongly pick up in the steps that follow.
    EXPECT_EQ(hub.lastLoginKey, "Guest");
    core.current.clear();
    // RefreshLogins writes the guest block when the core lists no key named Guest, as is the case
    // here. The file has to go first for its absence at the end to mean anything.
    DeleteFileA(GetKeyFile("key.txt"));
    core.Take();

    // The first failure of a listed key can retry, with that key.
    hub.HubSplashLink("pager://login?key=alice&password=pw", nullptr);
    core.Take();
    hub.OnLoginResult(0, "No.");
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Roving alice telmori " + Roving("pw") + " 2 save", "Join"}));
    // The one retry is used up, so a second refusal sends nothing.
    hub.OnLoginResult(0, "No.");
    EXPECT_TRUE(core.Take().empty());
    // The key file was not rewritten for a guest.
    EXPECT_EQ(GetFileAttributesA(GetKeyFile("key.txt")), INVALID_FILE_ATTRIBUTES);

    // An unlisted key is not retried.
    hub.HubSplashLink("pager://login?key=zed&password=pw", nullptr);
    // A key that is not listed starts with the roving login, so there is no other kind of attempt
    // left to fall back on.
    core.Take();
    hub.OnLoginResult(0, "No.");
    EXPECT_TRUE(core.Take().empty());
}

TEST_F(HubTest, AFailedGuestLoginRewritesTheKeyFileAndTriesOnceMore)
{
    hub.RefreshLogins();
    // Written after RefreshLogins, which would otherwise add its guest block before the login is
    // tried.
    ASSERT_TRUE(WriteFileText(GetKeyFile("key.txt"), "BEGIN KEY other\nO\nEND KEY\n"));
    hub.HubSplashLink("pager://login?key=guest", nullptr);
    core.Take();
    hub.OnLoginResult(0, "Guests are not welcome.");
    // The retry for a guest is the same plain login again, once the key file has its guest block;
    // the other key's block stays in front of it.
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Login Guest Guest 0"}));
    EXPECT_EQ(ReadFileText(GetKeyFile("key.txt")), "BEGIN KEY other\nO\nEND KEY\n" + GuestKeyBlock());
    hub.OnLoginResult(0, "Guests are not welcome.");
    EXPECT_TRUE(core.Take().empty());
}

// ---- success ----

TEST_F(HubTest, ANewKeyIsSavedWithItsPasswordProtected)
{
    hub.RefreshLogins();
    hub.HubSplashLink("pager://login?key=carol&password=s3cret!&save=1", nullptr);
    core.Take();
    // The fake core does not log in by itself. The name has to be set before the result is
    // reported, as the hub learns from it who is logged in.
    core.current = "carol";
    hub.OnLoginResult(1, "Welcome");
    EXPECT_EQ(hub.lastLoginKey, "carol");
    // The roving login with save added carol to the core's list, and the success made the hub read
    // that list again.
    EXPECT_EQ(hub.keyNames, (std::vector<std::string>{"carol", "Guest"}));
    EXPECT_STREQ(hub.GetDefaultLoginKey(), "carol");

    // The stored table: the name, stars, and a crypt no one else reads.
    std::string info = Info();
    EXPECT_EQ(Style(), ClientHubInterface::CurrentKeyStyle());
    // The first 14 characters are "carol" and its line feed, 6, then seven stars and a line feed,
    // 8. The protected crypt follows on the third line.
    EXPECT_EQ(info.compare(0, 14, "carol\n*******\n"), 0) << info;
    for (const std::string& secret : {std::string("s3cret!"), Crypt("s3cret!", 2), Crypt("s3cret!", 1)})
        EXPECT_EQ(info.find(secret), std::string::npos) << info;
    // Searches the whole file too, so a copy under some other setting would be noticed.
    std::string config = ReadFileText(GetUserConfigFile("config.txt"));
    EXPECT_EQ(config.find("s3cret"), std::string::npos);
    EXPECT_EQ(config.find(Crypt("s3cret!", 2)), std::string::npos);

    // Read back: the pair the login used.
    ClientHubInterface again(&core);
    // A second hub shares nothing with the first but the core and the configuration, so what it
    // knows of the password was read back from the stored table.
    again.RefreshLogins();
    EXPECT_STREQ(again.GetDefaultLoginKey(), "carol");
    EXPECT_EQ(again.savedPasswords[0].password, "*******");
    EXPECT_EQ(again.savedPasswords[0].crypt, Roving("s3cret!"));
    // The next start logs in with it.
    core.Take();
    again.FirstLogin(0);
    // The level is 2 because the fake core saved the key at the level of the roving login, and the
    // pair is sent whole.
    EXPECT_EQ(core.Take()[0], "Login carol " + Roving("s3cret!") + " 2");
}

TEST_F(HubTest, WithoutSaveThePasswordIsForgotten)
{
    core.keys = {"bob"};
    core.levels = {{"bob", 1}};
    hub.RefreshLogins();
    hub.savedPasswords[0] = {"**", Crypt("pw", 1)};
    // "other" has 5 characters against 2 saved stars, so it is taken as typed, and the link does
    // not ask to save it. The success then clears the older saved password too.
    hub.HubSplashLink("pager://login?key=bob&password=other", nullptr);
    core.current = "bob";
    hub.OnLoginResult(1, nullptr);
    EXPECT_EQ(hub.savedPasswords[0].password, "");
    // Each entry is three lines: name, password field, crypt. An entry with nothing saved keeps
    // its two blank lines, since the table is read by position.
    EXPECT_EQ(Info(), "bob\n\n\nGuest\n\n\n");
}

TEST_F(HubTest, AKeyTheCoreDidNotSaveDoesNotBecomeGuest)
{
    hub.RefreshLogins();
    hub.HubSplashLink("pager://login?key=zed&password=pw&save=1", nullptr);
    // The roving login above has just added zed to the fake list; clearing it plays a core that
    // did not keep the key.
    core.keys.clear();   // the core kept nothing
    core.current = "zed";
    hub.OnLoginResult(1, nullptr);
    EXPECT_EQ(hub.lastLoginKey, "");
    // A name not found has to give -1 and leave the table unwritten. Settling on the last entry
    // instead would store the password under Guest.
    EXPECT_EQ(hub.keyIndex, -1);
    EXPECT_EQ(Info(), "");
}

TEST_F(HubTest, LoggingInTheSecondOfThreeKeysPutsItFirst)
{
    core.keys = {"k1", "k2"};
    core.levels = {{"k1", 1}, {"k2", 1}};
    hub.RefreshLogins();
    hub.HubSplashLink("pager://login?key=k2&password=pw&save=1", nullptr);
    core.current = "k2";
    hub.OnLoginResult(1, nullptr);
    // The names were k1, k2, Guest. The table starts at the key just used and goes round, giving
    // k2, Guest, k1, so the first entry is the default at the next start.
    std::vector<SavedKeyEntry> e = ParseSavedKeyTable(Info());
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].name, "k2");
    EXPECT_EQ(e[1].name, "Guest");
    EXPECT_EQ(e[2].name, "k1");
    EXPECT_EQ(e[0].password, "**");
    EXPECT_NE(e[0].crypt, "");
    // Parsing only splits the fields. The crypt is still in its protected form here and so differs
    // from the plain one.
    EXPECT_NE(e[0].crypt, Crypt("pw", 1));
}

TEST_F(HubTest, ARememberedLinkIsFollowedOnceAfterTheLogin)
{
    core.keys = {"bob"};
    core.levels = {{"bob", 1}};
    hub.RefreshLogins();
    hub.HubSplashLink("pager://login?key=bob&password=pw&url=orvane%3A%2F%2Fhost%3A5%2F%3Fa%3D1", nullptr);
    core.Take();
    core.current = "bob";
    hub.OnLoginResult(1, nullptr);
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Input .url orvane://host:5/?a=1"}));
    EXPECT_EQ(hub.lastUrl, "orvane://host:5/?a=1");
    // The address is used up by the first success, so a further one does not open it again;
    // lastUrl still names it.
    hub.OnLoginResult(1, nullptr);
    EXPECT_TRUE(core.Take().empty());
}

// ---- the account list and the table ----

TEST_F(HubTest, TheAccountListLeavesGuestsOutAndEndsWithGuest)
{
    core.keys = {"a", "Guest", "b", "guest-4"};
    hub.RefreshLogins();
    EXPECT_EQ(hub.keyNames, (std::vector<std::string>{"a", "b", "Guest"}));
    // Nothing is written while the core itself lists Guest. In the second list guest-4 does not
    // count as that key, so the guest block is written.
    EXPECT_EQ(GetFileAttributesA(GetKeyFile("key.txt")), INVALID_FILE_ATTRIBUTES);
    core.keys = {"a", "guest-4"};
    hub.RefreshLogins();
    EXPECT_EQ(hub.keyNames, (std::vector<std::string>{"a", "Guest"}));
    EXPECT_EQ(ReadFileText(GetKeyFile("key.txt")), GuestKeyBlock());
}

TEST_F(HubTest, TheDefaultKeyFollowsTheTable)
{
    core.keys = {"a", "b"};
    // Three entries of three lines. The core has no key called gone, so the first entry it does
    // have, b, becomes the default.
    ASSERT_TRUE(SetCustomConfig("key-info", "gone\n\n\nb\n\n\na\n\n\n", 13));
    ASSERT_TRUE(SetCustomConfig("key-style", "p1", 13));
    hub.RefreshLogins();
    EXPECT_STREQ(hub.GetDefaultLoginKey(), "b");
    // The default key deleted: no default survives the refresh.
    core.keys = {"a"};
    ASSERT_TRUE(SetCustomConfig("key-info", "b\n\n\n", 13));
    hub.RefreshLogins();
    EXPECT_EQ(hub.GetDefaultLoginKey(), nullptr);
    // An empty style makes every saved password empty.
    std::string crypt = ProtectText("c");
    ASSERT_TRUE(SetCustomConfig("key-info", ("a\n*\n" + crypt + "\n").c_str(), 13));
    ASSERT_TRUE(SetCustomConfig("key-style", "", 13));
    hub.RefreshLogins();
    EXPECT_EQ(hub.savedPasswords[0].crypt, "");
    EXPECT_EQ(hub.GetDefaultLoginKey(), nullptr);
    ASSERT_TRUE(SetCustomConfig("key-style", "p1", 13));
    hub.RefreshLogins();
    // The table was not written again since the style was changed, so the refresh in between must
    // have left the stored field alone for it to be readable now.
    EXPECT_EQ(hub.savedPasswords[0].crypt, "c");
    // A 32-character crypt of a level-1 key is dropped; a field that does not
    // unprotect here is empty.
    core.levels = {{"a", 1}};
    ASSERT_TRUE(SetCustomConfig("key-info", ("a\n***\n" + ProtectText(Crypt("x", 2)) + "\nb\n***\nnot-base64!\n").c_str(), 13));
    core.keys = {"a", "b"};
    hub.RefreshLogins();
    EXPECT_EQ(hub.savedPasswords[0].crypt, "");
    EXPECT_EQ(hub.savedPasswords[1].crypt, "");
}

TEST_F(HubTest, LegacyEntriesAreReadAndWrittenAgainProtected)
{
    core.keys = {"alice", "bob"};
    core.levels = {{"alice", 2}, {"bob", 2}};
    std::string crypt = Roving("right");
    // The older form: bob has an encoded password and no crypt, alice has stars and the plain
    // pair. The order is on purpose not that of the core's list, so the entries must be matched by
    // name: bob is first here but index 1 in savedPasswords.
    std::string legacy = "bob\n" + EncodeLegacyPassword("hunter2") + "\n\nalice\n*****\n" + crypt + "\n";
    ASSERT_TRUE(SetCustomConfig("key-info", legacy.c_str(), 13));
    ASSERT_TRUE(SetCustomConfig("key-style", "v2", 13));
    hub.RefreshLogins();
    EXPECT_STREQ(hub.GetDefaultLoginKey(), "bob");
    EXPECT_EQ(hub.savedPasswords[1].password, "hunter2");
    EXPECT_EQ(hub.savedPasswords[0].password, "*****");
    EXPECT_EQ(hub.savedPasswords[0].crypt, crypt);
    // Rewritten on this first read.
    EXPECT_EQ(Style(), ClientHubInterface::CurrentKeyStyle());
    std::string info = Info();
    // None of the old fields may remain after the rewrite: not the pair, not the encoded password,
    // not its plain text.
    EXPECT_EQ(info.find(crypt), std::string::npos) << info;
    EXPECT_EQ(info.find(EncodeLegacyPassword("hunter2")), std::string::npos) << info;
    EXPECT_EQ(info.find("hunter2"), std::string::npos) << info;
    ClientHubInterface again(&core);
    again.RefreshLogins();
    // The rewrite must lose nothing: bob has no crypt, so his password itself has to come back
    // from the new form.
    EXPECT_EQ(again.savedPasswords[1].password, "hunter2");
    EXPECT_EQ(again.savedPasswords[0].crypt, crypt);
}

TEST(KeyProtect, RoundTripForThisUser)
{
    // One character, a usual pair, a text far longer than a crypt, and bytes that are control
    // characters or outside ASCII.
    for (const std::string& text : {std::string("a"), Roving("pw"), std::string(3000, 'z'), std::string("\n\x01\xff")}) {
        std::string field = ProtectText(text);
        ASSERT_FALSE(field.empty());
        // The table keeps one field to a line, so a line break inside a field would shift all the
        // fields after it.
        EXPECT_EQ(field.find_first_of("\r\n"), std::string::npos);
        // A very short text such as "a" can turn up in the field by chance, so only longer ones
        // are searched for.
        if (text.size() > 8)
            EXPECT_EQ(field.find(text), std::string::npos);
        std::string back;
        EXPECT_TRUE(UnprotectText(field, back));
        EXPECT_EQ(back, text);
    }
    EXPECT_EQ(ProtectText(""), "");
    // Starts out filled to show that a failing call empties the result and does not leave the old
    // text in it.
    std::string back = "x";
    EXPECT_FALSE(UnprotectText("", back));
    EXPECT_EQ(back, "");
    // Text that is no protected field does not read back.
    EXPECT_FALSE(UnprotectText("not-base64!", back));
    EXPECT_FALSE(UnprotectText("c2VjcmV0", back));
}

// ---- the key file ----

TEST_F(HubTest, TheGuestBlockReplacesEarlierOnes)
{
    std::string path = GetKeyFile("key.txt");
    // Missing: created with the block alone.
    EXPECT_EQ(WriteGuestKey(1), 1);
    EXPECT_EQ(ReadFileText(path), GuestKeyBlock());
    // Other blocks kept as they were, earlier guest blocks dropped; a last
    // line without its line feed gets one.
    ASSERT_TRUE(WriteFileText(path, "BEGIN KEY a\r\nA\r\nEND KEY\r\nBEGIN KEY Guest-2\nold\nEND KEY\nBEGIN KEY b\nB\nEND KEY"));
    EXPECT_EQ(WriteGuestKey(1), 1);
    EXPECT_EQ(ReadFileText(path), "BEGIN KEY a\r\nA\r\nEND KEY\r\nBEGIN KEY b\nB\nEND KEY\n" + GuestKeyBlock());
    // Not preserving: the block alone.
    EXPECT_EQ(WriteGuestKey(0), 1);
    EXPECT_EQ(ReadFileText(path), GuestKeyBlock());
    // A key file that cannot be opened (a folder of that name): failure.
    DeleteFileA(path.c_str());
    // A folder cannot be opened as a file, which forces the failure. The file has to be deleted
    // first or the folder could not be made, and the folder is removed again at the end.
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_EQ(WriteGuestKey(1), 0);
    EXPECT_TRUE(RemoveDirectoryA(path.c_str()));
}

// ---- the other commands ----

TEST_F(HubTest, PageCommandsWithoutASplash)
{
    core.keys = {"alice"};
    hub.RefreshLogins();
    core.Take();
    struct Case {
        const char* link;
        std::vector<std::string> calls;
    } cases[] = {
        {"orvane://host:5/?a=1#frag", {"Input .url orvane://host:5/?a=1#frag"}},
        {"ORVANE://x", {"Input .url ORVANE://x"}},
        {"pager://delete_key", {}},
        {"pager://delete_key?key=alice", {"Ask alice", "DeleteKey alice file"}},
        {"pager://logout", {}},
        {"pager://edit_account", {}},
        {"pager://autologin?url=http://elsewhere", {}},
        {"http://elsewhere/", {}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        hub.HubSplashLink(c.link, nullptr);
        // Nobody is logged in during these links, so logout does nothing. An orvane address goes
        // to the core as typed input, spelled as it came, fragment included; an http address is
        // neither sent nor browsed.
        EXPECT_EQ(core.Take(), c.calls) << c.link;
    }
    core.confirm = false;
    hub.HubSplashLink("pager://delete_key?key=alice", nullptr);
    // The question is still asked, but a refusal ends the command before DeleteKey. The key is
    // still there to ask about because the fake core never removes it.
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Ask alice"}));
    // Logged in: logout and autologin act.
    core.current = "alice";
    // Now that a key is logged in, autologin opens the decoded address at once and needs no login.
    hub.HubSplashLink("pager://autologin?url=orvane%3A%2F%2Fw%3A1", nullptr);
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Input .url orvane://w:1"}));
    hub.HubSplashLink("pager://logout", nullptr);
    EXPECT_EQ(core.Take(), (std::vector<std::string>{"Logout"}));
    // The splash is the client's only while open: another one is ignored.
    hub.ClosedHubSplash(nullptr);
    EXPECT_TRUE(core.Take().empty());
}

} // namespace
