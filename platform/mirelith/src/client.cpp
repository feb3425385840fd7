/*
 * Gives a program its client and server objects and ties them to replaceable link objects that do
 * the world's work. VulkClient and VulkServer take a link from a registered factory while they are
 * constructed, or a plain ClientLink or ServerLink when there is none, and largely forward their
 * operations to it. Control comes back through the virtual _CIO and _SIO call-backs, whose bodies
 * here do little or nothing until a program overrides them. InitClient starts a repeating timer
 * and then the link; a tick runs the link's OnTick, then Tick_CIO, until CloseClient.
 * VulkClientServer joins both sides and answers several server call-backs from the client.
 */
#include "file_text.h"
#include "link.h"
#include "macro_script.h"
#include "mirelith/paths.h"
#include "mirelith/client.h"
#include "mirelith/config.h"
#include "mirelith/events.h"
#include "mirelith/orvanelib.h"
#include "mirelith/stringeditor.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace mirelith {

namespace {
// Read in the VulkClient constructor and not kept by the object, so a factory set later has no
// effect on clients that already exist.
ClientLinkFactory g_clientFactory = nullptr;
// The server's counterpart, read in the VulkServer constructor under the same rule.
ServerLinkFactory g_serverFactory = nullptr;

// Folds the letters of s but not those of prefix, so prefix has to be given in lower case. A text
// shorter than the prefix fails at its terminator, which differs from the prefix character there.
// Neither pointer may be null.
bool StartsWithNoCase(const char* s, const char* prefix)
{
    for (; *prefix; ++s, ++prefix) {
        char a = *s, b = *prefix;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// A one-shot call of a client call-back, run later from the call-back queue.
void RunConnectOrLaunch(ClassyCallback* cb)
{
    // The call is virtual, so it reaches the program's override. The queued record's owner has to
    // be the VulkClient itself for this cast to hold.
    static_cast<VulkClient*>(cb->owner)->ConnectOrLaunch_CIO(0, 0);
}

void RunQuit(ClassyCallback* cb)
{
    static_cast<VulkClient*>(cb->owner)->Quit_CIO();
}
} // namespace

// Must run before the client is constructed. Null brings back the plain ClientLink for clients
// made afterwards.
void SetClientLinkFactory(ClientLinkFactory factory)
{
    g_clientFactory = factory;
}

// Must run before the server object is constructed; null brings back the plain ServerLink.
void SetServerLinkFactory(ServerLinkFactory factory)
{
    g_serverFactory = factory;
}

bool ClientLink::ConnectToPager()
{
    // No pager connection: tell the client at once (from the queue) that the
    // attempt is over, so it connects, logs in as guest or starts the pager.
    (new ClassyCallback(RunConnectOrLaunch, owner_, nullptr))->Post();
    // True although no connection was made: the outcome reaches the client later through
    // ConnectOrLaunch_CIO, after this call has returned.
    return true;
}

bool ClientLink::ImportResources(const char* path)
{
    (void)path;
    return false;
}

// Reads ".key NAME COMMAND" and hands it to the client as a macro of the group "key". For example
// "  .key F5 say hello" gives the name "F5" and the command "say hello". The result tells whether
// the line was a .key line, not whether a macro was added.
int ClientLink::ParseKeyBinding(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    // The character after ".key" must be a blank, a tab or the end, so ".keyboard" is not taken
    // for a binding. text[4] is read only once the first four characters matched, which keeps a
    // shorter text from being read past its end.
    if (_strnicmp(text, ".key", 4) != 0 || (text[4] && text[4] != ' ' && text[4] != '\t'))
        return 0;
    const char* p = text + 4;
    while (*p == ' ' || *p == '\t')
        ++p;
    // The name ends at the first blank or tab, so it cannot contain one; whatever follows belongs
    // to the command.
    const char* nameEnd = p;
    while (*nameEnd && *nameEnd != ' ' && *nameEnd != '\t')
        ++nameEnd;
    std::string name(p, nameEnd);
    p = nameEnd;
    while (*p == ' ' || *p == '\t')
        ++p;
    std::string command(p);
    // Trailing blanks and line ends are cut so that they do not become part of the macro; blanks
    // inside the command stay. A command made up of such characters ends up empty and is dropped
    // below.
    while (!command.empty() && (command.back() == ' ' || command.back() == '\t' || command.back() == '\r' ||
                                command.back() == '\n'))
        command.pop_back();
    if (!name.empty() && !command.empty())
        owner_->AddMacro_CIO(name.c_str(), "key", command.c_str());
    // A .key line without a name or a command adds nothing but still counts as handled, so
    // ParseCommand does not look at it further.
    return 1;
}

// Returns 1 when the text was dealt with here and 0 when it was not. Key bindings are tried first;
// ".quit" must stand at the very start in lower case and be followed by a blank or the end, so
// ".quitter" gives 0.
int ClientLink::ParseCommand(const char* text, int fromAnswer, int inputLine)
{
    (void)fromAnswer;
    (void)inputLine;
    if (ParseKeyBinding(text))
        return 1;
    // With no world the one command the core answers itself is ".quit".
    if (text && std::strncmp(text, ".quit", 5) == 0 && (text[5] == '\0' || text[5] == ' ')) {
        (new ClassyCallback(RunQuit, owner_, nullptr))->Post();
        // Quit_CIO has not run yet at this point. It is queued, so the caller can finish its work
        // on the command before the client begins to close.
        return 1;
    }
    return 0;
}

// Without a world there is nothing to complete, so the line goes back to the input with one blank
// added: "say" becomes "say ". A null line gives a single blank.
bool ClientLink::ExpandCommand(const char* line, int show)
{
    (void)show;
    std::string expanded = line ? line : "";
    expanded += ' ';
    owner_->SetInputText_CIO(expanded.c_str());
    return true;
}

// Returns true only for a link passed on to BrowseLink_CIO. Other text, including a null or a
// world address, gives false, which leaves it to the caller.
bool ClientLink::HandleLink(const char* link)
{
    if (!link)
        return false;
    // Web pages go to the client's browser; world addresses need a connection.
    if (StartsWithNoCase(link, "http://") || StartsWithNoCase(link, "https://") ||
        StartsWithNoCase(link, "ftp://")) {
        owner_->BrowseLink_CIO(link);
        return true;
    }
    return false;
}

} // namespace mirelith

using mirelith::ClientLink;
using mirelith::ServerLink;

// ====================================================================== VulkClient

VulkClient::VulkClient()
    : link_(nullptr), glitz_(0), started_(false), tickLag_(0.1), localSkinPath_(nullptr),
      tickTimer_(nullptr), argBuf_(nullptr)
{
    // The factory receives a client still under construction: the derived class's part does not
    // exist yet, and a virtual call made now reaches VulkClient's own body. A factory should just
    // store the pointer.
    if (mirelith::g_clientFactory)
        link_ = mirelith::g_clientFactory(this);
    // Also covers a factory that returned null. From here on link_ is set, which is why the
    // forwarding methods below use it without a check.
    if (!link_)
        link_ = new ClientLink(this);
}

VulkClient::~VulkClient()
{
    // Ticker and link are stopped while link_ still exists. The derived class is already destroyed
    // here, so call-backs made by the link's Stop reach VulkClient's own bodies; a program that
    // needs its overrides during shutdown has to call CloseClient earlier.
    CloseClient();
    ClassyCallback::DeletingObject(this);
    delete link_;
    std::free(localSkinPath_);
    std::free(argBuf_);
}

// The client keeps ownership; the pointer is valid until the client is destroyed.
mirelith::ClientLink* VulkClient::Link() const
{
    return link_;
}

// ---- call-backs: the bodies the program replaces ----

void VulkClient::DebugIO_Event(const char* text)
{
    if (orvane_crash_trace && text)
        OutputDebugStringA(text);
}
// The empty bodies let a program override just the call-backs it serves. Where a body returns a
// constant, that constant is the answer the core works with when there is no override, so changing
// one changes how such programs behave.
void VulkClient::PutsControl_CIO(const char*, const char*) {}
void VulkClient::Browse_CIO(const char*, const char*) {}
void VulkClient::PutsControlObject_CIO(Cid, const char*) {}
void VulkClient::ClearControl_CIO(const char*) {}
void VulkClient::SetStyleSheet_CIO(const char*) {}
void VulkClient::PutsStatus_CIO(const char*) {}
void VulkClient::PutsSystem_CIO(const char*, int) {}
void VulkClient::Reserved09_CIO(INT_PTR) {}
void VulkClient::PutsDebug_CIO(const char*) {}
void VulkClient::PutsSpecial_CIO(const char*) {}
void VulkClient::Reserved12_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR) {}
void VulkClient::Reserved13_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) {}
void VulkClient::ConnectionClosed_CIO() {}
void VulkClient::StartReconnect_CIO() {}
void VulkClient::Winset_CIO(const char*, IParam*, int) {}
void VulkClient::Winget_CIO(const char*, IParam**, int*) {}
// Null here means that no element of that name is known.
const char* VulkClient::GetElementType_CIO(const char*) { return nullptr; }
void VulkClient::Winclone_CIO(const char*, const char*) {}
void VulkClient::ShowElement_CIO(const char*, unsigned char) {}
void VulkClient::SetMapView_CIO(const char*, signed char, short, short, int, int, int, int, int, int) {}
void VulkClient::SetIconSize_CIO(unsigned short, unsigned short, unsigned short) {}
void VulkClient::SetMapGraphics_CIO(signed char) {}
void VulkClient::SetMouseMode_CIO(signed char) {}
void VulkClient::Reserved25_CIO(INT_PTR) {}
void VulkClient::SetWorldDebug_CIO(unsigned char) {}
void VulkClient::SetWorldLocal_CIO(unsigned char) {}
bool VulkClient::Reserved28_CIO(INT_PTR, INT_PTR) { return true; }
void VulkClient::BrowseLink_CIO(const char*) {}
void VulkClient::RunLink_CIO(FILE*, long, uint32_t, unsigned char, const char*) {}
void VulkClient::PutsControlFile_CIO(FILE*, long, uint32_t, unsigned char, const char*, const char*) {}
void VulkClient::BrowseResource_CIO(FILE*, long, uint32_t, unsigned char, const char*, const char*) {}
void VulkClient::ExtractResource_CIO(FILE*, long, uint32_t, unsigned char, const char*) {}
int VulkClient::Reserved34_CIO(INT_PTR) { return 1; }
void VulkClient::InstallFont_CIO(FILE*, long, uint32_t, unsigned char, const char*) {}
bool VulkClient::Reserved36_CIO(INT_PTR) { return false; }
bool VulkClient::SetLaunchParams_CIO(unsigned char, const char*) { return true; }
bool VulkClient::Reserved38_CIO(INT_PTR, INT_PTR) { return true; }
void VulkClient::InitMacros_CIO() {}
void VulkClient::ResetResources_CIO() {}
void VulkClient::Reserved41_CIO() {}
void VulkClient::RefreshMaps_CIO() {}
void VulkClient::SetTitle_CIO(const char*, int) {}
TQIcon* VulkClient::LoadIcon_CIO(uint32_t) { return nullptr; }
void VulkClient::FreeIcon_CIO(uint32_t) {}
void VulkClient::PrepareIcon_CIO(uint32_t) {}
TQIcon* VulkClient::FindIcon_CIO(uint32_t) { return nullptr; }
// Reports 32 by 32 whatever slot is asked for. Either pointer may be null when the caller wants
// just one of the two measures.
void VulkClient::GetIconSize_CIO(unsigned short, unsigned short* width, unsigned short* height)
{
    if (width)
        *width = 32;
    if (height)
        *height = 32;
}
void VulkClient::StoreSound_CIO(uint32_t, int, FILE*, long) {}
int VulkClient::SoundCommand_CIO(Sound*) { return 0; }
void VulkClient::StopSounds_CIO() {}
void VulkClient::LoadSkin_CIO(const char*, const char*, unsigned short) {}
// This answer and the one of NoSkinLoaded_CIO below have to agree: with no skin support, "loaded"
// is false and "none loaded" is true.
bool VulkClient::SkinIsLoaded_CIO() { return false; }
bool VulkClient::NoSkinLoaded_CIO() { return true; }
void VulkClient::SetWindowMode_CIO(unsigned short) {}
void VulkClient::ShowOptions_CIO(unsigned char) {}
// Splash output shares the pager's channel: the closing mark travels as text through PutsPager to
// the link, as the text of PutsSplash_CIO does.
void VulkClient::CloseSplash_CIO()
{
    PutsPager("<close>", "", 0);
}
void VulkClient::PutsSplash_CIO(const char* text, bool)
{
    if (text)
        PutsPager(text, "", 0);
}
void VulkClient::SplashEvent_CIO(int, int, const char*) {}
void VulkClient::ResetPrompt_CIO() {}
void VulkClient::RefreshStats_CIO() {}
void VulkClient::CidsInUse_CIO(void (*)(Cid)) {}
unsigned short VulkClient::Reserved63_CIO() { return 0; }
// Sets both lists to null and returns a count of 0, so a caller that loops over the count touches
// neither list.
unsigned short VulkClient::GetOptionList_CIO(const char*** names, const char*** forms)
{
    if (names)
        *names = nullptr;
    if (forms)
        *forms = nullptr;
    return 0;
}
bool VulkClient::SetOption_CIO(unsigned short, const char*) { return false; }
bool VulkClient::Reserved66_CIO(INT_PTR) { return true; }
void VulkClient::Reserved67_CIO() {}
void VulkClient::Reserved68_CIO() {}
// The prompt bodies show nothing and return false, so code that asks for a prompt has to cope with
// none appearing.
bool VulkClient::PromptAlert_CIO(const char*, const char*, const char*, const char*, bool) { return false; }
bool VulkClient::PromptFile_CIO(const char*, const char*, const char*, const char*, bool, bool, bool, int)
{
    return false;
}
bool VulkClient::PromptText_CIO(const char*, const char*, const char*, const char*, bool) { return false; }
bool VulkClient::PromptCommandText_CIO(const char*, const char*, const char*, const char*, bool)
{
    return false;
}
bool VulkClient::PromptList_CIO(const char*, const char*, const char*, const char*, bool) { return false; }
bool VulkClient::PromptColor_CIO(const char*, const char*, const char*, const char*, bool) { return false; }
bool VulkClient::PromptNum_CIO(const char*, const char*, const char*, const char*, bool, float, float)
{
    return false;
}
bool VulkClient::PromptMessage_CIO(const char*, const char*, const char*, const char*, bool) { return false; }
void VulkClient::DestroyPopups_CIO() {}
void VulkClient::ShowChoices_CIO(const char**, int) {}
bool VulkClient::PromptListReady_CIO(const char**, int) { return false; }
void VulkClient::ReplaceInputText_CIO(const char*, const char*) {}
void VulkClient::Reserved81_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) {}
bool VulkClient::HandleLink_CIO(const char*) { return false; }
bool VulkClient::ConfirmRun_CIO(const char*, INT_PTR, INT_PTR) { return false; }
bool VulkClient::ConfirmDownload_CIO(const char*, INT_PTR, INT_PTR) { return false; }
void VulkClient::DownloadProgress_CIO(const char*, long, long) {}
void VulkClient::DownloadDone_CIO() {}
void VulkClient::UploadProgress_CIO(const char*, long, long) {}
void VulkClient::UploadDone_CIO() {}
void VulkClient::PumpMouse_CIO() {}
bool VulkClient::Reserved90_CIO(INT_PTR, INT_PTR) { return true; }
void VulkClient::Reserved91_CIO(INT_PTR, INT_PTR) {}
bool VulkClient::LoginResult_CIO(int, const char*) { return true; }
bool VulkClient::LoginFailed_CIO() { return false; }
void VulkClient::LoginAborted_CIO() {}
void VulkClient::SetInputText_CIO(const char*) {}
void VulkClient::AddMacro_CIO(const char*, const char*, const char*) {}
void VulkClient::Reserved97_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR,
                                INT_PTR, INT_PTR, INT_PTR)
{
}
void VulkClient::Reserved98_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) {}
int VulkClient::Reserved99_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) { return 1; }
void VulkClient::SetPointerState_CIO(unsigned short, unsigned short, unsigned short, unsigned short,
                                     unsigned short)
{
}
// Both the ".quit" command and RunQuit end here, so without an override the command is accepted
// but nothing closes.
void VulkClient::Quit_CIO() {}
void VulkClient::Tick_CIO() {}
void VulkClient::PumpSocket_CIO() {}
bool VulkClient::HasResourceFiles_CIO(unsigned char) { return false; }
bool VulkClient::GuestLoginAllowed_CIO() { return false; }
bool VulkClient::ConnectOrLaunch_CIO(unsigned char, unsigned char) { return false; }
void VulkClient::ShowProfile_CIO(unsigned char, ProfileInfo*, int) {}

// ---- lifecycle ----

namespace {

// The tick's timer and the period it was started with.
struct Ticker {
    GlobalTimer timer;
    // The period at the last start, in seconds. TickEvent compares it with GetTickLag to notice a
    // changed rate.
    double period = 0;
};

// Declared ahead because StartTicker passes TickEvent to the timer and TickEvent calls StartTicker
// in turn.
void TickEvent(void* data);

// Records the period and starts the timer with that same value, so the comparison in TickEvent
// holds until the rate really changes. It is also called while the timer runs, from TickEvent and
// SetTickLag, so Start has to accept a restart.
void StartTicker(Ticker* t, VulkClient* c)
{
    t->period = c->GetTickLag();
    t->timer.Start(TimeLib::FracSeconds(t->period), 0, TickEvent, c);
}

// One tick: the link advances first, so Tick_CIO sees the state after the world's step. The ticker
// is fetched after both calls, because either may have closed the client, which deletes the
// ticker; a null result then skips the restart.
void TickEvent(void* data)
{
    VulkClient* c = static_cast<VulkClient*>(data);
    c->Link()->OnTick();
    c->Tick_CIO();
    // The world may have changed its tick rate: follow it.
    Ticker* t = static_cast<Ticker*>(c->TickerForCore());
    // An exact comparison of doubles is enough, since an unchanged rate returns the very value
    // that was stored. If a world moves from 0.1 to 0.05 seconds, the first tick after the change
    // restarts the timer at 0.05.
    if (t && t->period != c->GetTickLag())
        StartTicker(t, c);
}

double ConfiguredTickLag()
{
    // "tick-ms" (set 1): the tick period while no world sets one, 10 to 2000 ms.
    const char* v = GetConfig("tick-ms", "100", 1);
    // Text that is no number reads as 0 and is then raised to 10, giving 0.01 seconds; "250" gives
    // 0.25 and "5000" is cut to 2000, giving 2.0.
    long ms = v ? std::strtol(v, nullptr, 10) : 100;
    if (ms < 10)
        ms = 10;
    if (ms > 2000)
        ms = 2000;
    // The divisor has to be a floating-point number: in integers 100 / 1000 would be 0.
    return ms / 1000.0;
}
} // namespace

// Adds to the bits already set; a bit given twice stays set, and this call cannot clear one.
void VulkClient::TurnSupportedGlitzOn(int bits)
{
    glitz_ |= bits;
}

// Starts ticker and link, and returns false with both stopped again when the link cannot start. A
// second call on a started client does nothing and returns true.
bool VulkClient::InitClient()
{
    if (started_)
        return true;
    // Replaces whatever SetTickLag stored earlier, so a rate chosen by the program has to be set
    // after InitClient.
    tickLag_ = ConfiguredTickLag();
    Ticker* t = new Ticker;
    tickTimer_ = t;
    StartTicker(t, this);
    // Must be set before the link starts: CloseClient returns at once while started_ is false, so
    // the failure path below would otherwise leave the ticker running. It also means that the
    // link's Stop is called after a failed Start.
    started_ = true;
    if (!link_->Start()) {
        CloseClient();
        return false;
    }
    return true;
}

// May be called repeatedly; InitClient can start the client again afterwards.
void VulkClient::CloseClient()
{
    if (!started_) {
        // Never started (or closed already): nothing runs, nothing to stop.
        return;
    }
    // Cleared first, so that a CloseClient called from within the link's Stop returns at once
    // instead of stopping everything twice.
    started_ = false;
    // The ticker goes before the link stops, because TickEvent calls into the link. Clearing the
    // pointer keeps a SetTickLag made during Stop from using the deleted ticker.
    delete static_cast<Ticker*>(tickTimer_);
    tickTimer_ = nullptr;
    link_->Stop();
}

// ---- connection and login ----

bool VulkClient::ConnectToOrvanePager() { return link_->ConnectToPager(); }
bool VulkClient::GenConnectToServerCommand(const char* address) { return link_->ConnectToServer(address); }
bool VulkClient::GuestLogin() { return link_->GuestLogin(); }
bool VulkClient::ImportResources(const char* path) { return link_->ImportResources(path); }
bool VulkClient::PutsPager(const char* text, const char* extra, int flags)
{
    return link_->PutsPager(text, extra, flags);
}
bool VulkClient::EnablePager(int on) { return link_->EnablePager(on); }
bool VulkClient::Login(const char* key, const char* crypt, int level) { return link_->Login(key, crypt, level); }
bool VulkClient::RovingLogin(const char* key, const char* realm, const char* crypt, int level, bool save)
{
    return link_->RovingLogin(key, realm, crypt, level, save);
}
void VulkClient::Logout(int flags) { link_->Logout(flags); }
bool VulkClient::DeleteKey(const char* key, bool removeFile) { return link_->DeleteKey(key, removeFile); }
int VulkClient::GetKeyList(const char** names, int max) { return link_->GetKeyList(names, max); }
const char* VulkClient::GetCurrentLoginKey() { return link_->GetCurrentLoginKey(); }
int VulkClient::KeyPasswordEncryptionLevel(const char* key) { return link_->KeyPasswordEncryptionLevel(key); }
bool VulkClient::KeyNamesEquivalent(const char* a, const char* b)
{
    // A missing name matches nothing, so two null names are not equivalent either.
    if (!a || !b)
        return false;
    return KeyNamesSame(a, b);
}

// ---- prompts ----

bool VulkClient::PlayingPromptIsOn() { return link_->PlayingPromptIsOn(); }
bool VulkClient::UrlPromptIsOn() { return link_->UrlPromptIsOn(); }
const char* VulkClient::GetDefaultPromptText() { return link_->GetDefaultPromptText(); }
bool VulkClient::GetCommandArgValuesList(const char* command) { return link_->GetCommandArgValuesList(command); }

// ---- commands ----

int VulkClient::CommandEvent(unsigned char source, int key, int first)
{
    return link_->CommandEvent(source, key, first);
}
int VulkClient::ParseCommand(const char* text, int fromAnswer, int inputLine)
{
    return link_->ParseCommand(text, fromAnswer, inputLine);
}
bool VulkClient::ExecMacro(const char* command) { return link_->ExecMacro(command); }
bool VulkClient::FullExpandCommand(const char* line, int show) { return link_->FullExpandCommand(line, show); }
bool VulkClient::ExpandCommand(const char* line, int show) { return link_->ExpandCommand(line, show); }

// ---- timing ----

double VulkClient::GetTickLag()
{
    // The world's rate wins while it is above zero; otherwise the client's own applies. With a
    // world rate of 0 and tickLag_ at 0.1 the result is 0.1.
    double w = link_->WorldTickLag();
    return w > 0 ? w : tickLag_;
}

// Sets the client's own period, held between 0.01 and 2.0 seconds. While the world gives a rate,
// GetTickLag keeps returning that one, so the value stored here shows its effect once the world's
// rate is gone.
void VulkClient::SetTickLag(double seconds)
{
    // Written as a negated test so that NaN, for which every comparison is false, becomes 0.01 as
    // well; seconds < 0.01 would let it through.
    if (!(seconds >= 0.01))
        seconds = 0.01;
    if (seconds > 2.0)
        seconds = 2.0;
    tickLag_ = seconds;
    // A running ticker is restarted at once. Before InitClient there is none, and the value is
    // just stored.
    if (tickTimer_)
        StartTicker(static_cast<Ticker*>(tickTimer_), this);
}

// ---- skin and icons ----

void VulkClient::ResetIcons() { link_->ResetIcons(); }
void VulkClient::RefreshScreens() { link_->RefreshScreens(); }
void VulkClient::SkinLoaded() { link_->SkinLoaded(); }
void VulkClient::SetLocalSkinPath(const char* folder)
{
    // The client keeps a copy of its own. Null unsets the path, and a failed allocation leaves it
    // unset too.
    std::free(localSkinPath_);
    localSkinPath_ = nullptr;
    if (folder) {
        size_t n = std::strlen(folder);
        localSkinPath_ = static_cast<char*>(std::malloc(n + 1));
        if (localSkinPath_)
            std::memcpy(localSkinPath_, folder, n + 1);
    }
}

// ---- scripts and splash ----

bool VulkClient::LoadDefaultScript(const char* name)
{
    // A bare name is a file of the user configuration folder.
    if (!name || !*name)
        return false;
    // A slash, backslash or colon anywhere makes the name a path used as given, so "C:keys.txt" is
    // not looked up in the configuration folder while "keys.txt" is.
    bool bare = !std::strpbrk(name, "\\/:");
    const char* path = bare ? GetUserConfigFile(name) : name;
    if (!path)
        return false;
    std::string text;
    if (!mirelith::ReadFileText(path, 16u << 20, text))
        return false;
    // Macros go out in script order under the group "local macro", which sets them apart from the
    // "key" group of ParseKeyBinding. A readable script without macros still counts as loaded;
    // false means there was no usable name or the file could not be read.
    for (const auto& m : mirelith::ParseMacroScript(text.data(), text.size()))
        AddMacro_CIO(m.first.c_str(), "local macro", m.second.c_str());
    return true;
}
void VulkClient::SplashDelayFinished() { link_->SplashDelayFinished(); }

// ---- links and transfers ----

bool VulkClient::HandleLink(const char* link) { return link_->HandleLink(link); }
void VulkClient::ContinueWithDownload(const char* path, int ok, INT_PTR opaque)
{
    link_->ContinueWithDownload(path, ok, opaque);
}
void VulkClient::ContinueWithRun(int ok, INT_PTR opaque) { link_->ContinueWithRun(ok, opaque); }
void VulkClient::CancelDownload() { link_->CancelDownload(); }
void VulkClient::CancelUpload() { link_->CancelUpload(); }

// ---- mouse commands ----

#define MOUSE_COMMAND(Name, kind)                                                                  \
    bool VulkClient::Name(Cid object, const char* location, short tileX, short tileY, short iconX, \
                          short iconY, unsigned char bits, const char* params, const char* control) \
    {                                                                                              \
        return link_->MouseCommand(kind, object, location, tileX, tileY, iconX, iconY, bits,        \
                                   params, control);                                               \
    }
// The five methods differ only in the kind number given to the link's MouseCommand, so a link has
// to read 0 to 4 in this order: over, down, up, click, double click.
MOUSE_COMMAND(GenMouseOverCommand, 0)
MOUSE_COMMAND(GenMouseDownCommand, 1)
MOUSE_COMMAND(GenMouseUpCommand, 2)
MOUSE_COMMAND(GenClickCommand, 3)
MOUSE_COMMAND(GenDblClickCommand, 4)
#undef MOUSE_COMMAND

bool VulkClient::GenMouseDragCommand(Cid source, Cid target, const char* location, Cid sourceLoc,
                                     const char* sourceLocation, short iconX, short iconY,
                                     unsigned char bits, const char* params,
                                     const char* sourceControl, const char* control)
{
    // The leading 0 marks a drag in progress and the 1 in GenMouseDropCommand the drop; the other
    // arguments are the same for both.
    return link_->DragCommand(0, source, target, location, sourceLoc, sourceLocation, iconX, iconY,
                              bits, params, sourceControl, control);
}

bool VulkClient::GenMouseDropCommand(Cid source, Cid target, const char* location, Cid sourceLoc,
                                     const char* sourceLocation, short iconX, short iconY,
                                     unsigned char bits, const char* params,
                                     const char* sourceControl, const char* control)
{
    return link_->DragCommand(1, source, target, location, sourceLoc, sourceLocation, iconX, iconY,
                              bits, params, sourceControl, control);
}

// ---- sounds ----

bool VulkClient::LookupSound(uint32_t id) { return link_->LookupSound(id); }

// ---- map views ----

int VulkClient::GetMapIcons(const char* mapId, MapIcon** records, int* count, int textMode, int force)
{
    return link_->GetMapIcons(mapId, records, count, textMode, force);
}

// ---- objects ----

Cid VulkClient::GetCidLoc(Cid object) { return link_->GetCidLoc(object); }
const char* VulkClient::GetCidName(Cid object) { return link_->GetCidName(object); }
const char* VulkClient::GetCidSuffix(Cid object) { return link_->GetCidSuffix(object); }
int VulkClient::GetCidIconList(Cid object, unsigned short* slots, int max)
{
    return link_->GetCidIconList(object, slots, max);
}
bool VulkClient::GetCidPointer(Cid object, PointerModeEnum mode, PointerEnum* kind, unsigned short* slot)
{
    return link_->GetCidPointer(object, mode, kind, slot);
}
bool VulkClient::CidIsDropZone(Cid object) { return link_->CidIsDropZone(object); }
int VulkClient::GetCidMouseOpacity(Cid object) { return link_->GetCidMouseOpacity(object); }

// ---- verbs and stats ----

unsigned short VulkClient::GetVerbList(Cid object, const char** verbs, const char** second, int max)
{
    return link_->GetVerbList(object, verbs, second, max);
}
unsigned short VulkClient::GetPlayerVerbList(const char** verbs, const char** panels, int max)
{
    return link_->GetPlayerVerbList(verbs, panels, max);
}
const char* VulkClient::GenVerbText(const char* verb) { return link_->GenVerbText(verb); }

const char* VulkClient::GenAddArgText(const char* command, Cid object)
{
    // The link turns the object into argument text. When it has none, the result is null and the
    // text returned by the previous call stays valid.
    const char* arg = link_->ObjectArgText(object);
    if (!arg)
        return nullptr;
    return GenAddArgText(command, arg);
}

// The result belongs to the client and lasts until the next successful call of either
// GenAddArgText; the caller must not free it. Null for command or argument counts as empty text.
const char* VulkClient::GenAddArgText(const char* command, const char* argument)
{
    // command, one blank unless it ends in one, then the argument: as it is when
    // it holds no blank, quote or backslash, else in double quotes with \" and \\.
    StringEditor e;
    const char* c = command ? command : "";
    e.Add(c);
    size_t n = std::strlen(c);
    // Keeps command and argument apart without doubling a blank: "get" and "get " both lead to
    // "get key" for the argument "key".
    if (n > 0 && c[n - 1] != ' ')
        e.AddChar(' ');
    const char* a = argument ? argument : "";
    // An empty argument is not plain: it is written as two quote marks, so that it still shows as
    // an argument.
    bool plain = *a != '\0';
    // Stops at the first character that needs quoting; tabs and line ends count as blanks here.
    // Thus lamp stays as it is, while red lamp becomes "red lamp".
    for (const char* p = a; *p && plain; ++p)
        plain = *p != ' ' && *p != '"' && *p != '\\' && *p != '\t' && *p != '\n' && *p != '\r';
    if (plain) {
        e.Add(a);
    } else {
        e.AddChar('"');
        e.AddEscaped(a, "\"\\", "\\");
        e.AddChar('"');
    }
    // The old buffer is freed only after the new text is complete, so command or argument may
    // point to the previous result. That allows several arguments to be added one after another.
    // Detach passes on ownership of the text, which free releases later.
    std::free(argBuf_);
    argBuf_ = e.Detach();
    return argBuf_;
}

const char* VulkClient::GetHelpStr(const char* command) { return link_->GetHelpStr(command); }
RVStat* VulkClient::GetStats() { return link_->GetStats(); }
bool VulkClient::RequestProfile(const char* state, bool clear) { return link_->RequestProfile(state, clear); }

// ---- configuration ----

void VulkClient::UserDoConfig(const char* key, const char* value)
{
    if (!key || !*key)
        return;
    // Written to set 1, the set ConfiguredTickLag reads, and saved before the link hears of it, so
    // a link that looks the key up again finds the new value. A "tick-ms" stored this way is read
    // at the next InitClient.
    SetUserConfig(key, value, 1);
    WriteConfig();
    link_->UserDoConfig(key, value);
}

// ====================================================================== VulkServer

VulkServer::VulkServer() : link_(nullptr), safety_(SAFETY_ULTRASAFE), visibility_(WORLD_PUBLIC)
{
    // As with the client, the factory gets an object whose derived part does not exist yet and
    // should just keep the pointer; a null result falls through to the plain ServerLink.
    if (mirelith::g_serverFactory)
        link_ = mirelith::g_serverFactory(this);
    if (!link_)
        link_ = new ServerLink(this);
}

VulkServer::~VulkServer()
{
    delete link_;
}

// Ownership stays with the server object, which deletes the link in its destructor.
mirelith::ServerLink* VulkServer::Link() const
{
    return link_;
}

void VulkServer::DebugIO_Event(const char* text)
{
    if (orvane_crash_trace && text)
        OutputDebugStringA(text);
}
// As on the client's side, these bodies stand in for call-backs a program does not override, and
// their constants are what the core is told in that case.
void VulkServer::PutsLog_SIO(const char*) {}
void VulkServer::PutsDebug_SIO(const char*) {}
void VulkServer::PutsStatus_SIO(const char*) {}
void VulkServer::Reserved05_SIO(INT_PTR) {}
void VulkServer::Reserved06_SIO(INT_PTR, INT_PTR) {}
void VulkServer::Reserved07_SIO() {}
// The process call-backs start, watch and stop nothing: they return false and leave the output
// arguments unwritten, so a caller must not read those after false.
bool VulkServer::StartServerProcess_SIO(const char*, const char*, const char**, int, DWORD*) { return false; }
bool VulkServer::ExecProcess_SIO(const char*, DWORD*) { return false; }
bool VulkServer::GetProcessExitCode_SIO(DWORD, int*) { return false; }
void VulkServer::Reserved11_SIO() {}
void VulkServer::Reserved12_SIO() {}
// The leading :: picks the system function; without it the method would call itself without end.
DWORD VulkServer::GetCurrentProcessId() { return ::GetCurrentProcessId(); }
bool VulkServer::KillProcess_SIO(DWORD) { return false; }
unsigned char VulkServer::EchoFlag_SIO(unsigned char flag, int) { return flag; }
void VulkServer::SetServerMode_SIO(int) {}
void VulkServer::Reserved17_SIO(INT_PTR, INT_PTR) {}
bool VulkServer::ShowSecurityHelp_SIO(const char*, const char*) { return false; }
void VulkServer::ServerPortChanged_SIO(int, int) {}
void VulkServer::Reserved20_SIO(INT_PTR) {}
int VulkServer::AllowExternalLibraries_SIO() { return -1; }
void VulkServer::Reserved22_SIO(INT_PTR, INT_PTR, INT_PTR) {}
void VulkServer::NetworkProfileResult_SIO(NetworkProfileInfo*, int) {}
void VulkServer::Reserved24_SIO(INT_PTR, INT_PTR) {}
void VulkServer::UpdateAvailable_SIO(const char*, int) {}
void VulkServer::ServerShutdown_SIO() {}
void VulkServer::CloseOnShutdown_SIO()
{
    // The hosted world is gone: forget what it was advertised as.
    visibility_ = WORLD_PUBLIC;
}
void VulkServer::UIAction_SIO(int, int, const char*) {}
bool VulkServer::AllowGuestLogin_SIO() { return false; }
void VulkServer::ShowSysDialog_SIO(bool) {}
int VulkServer::PutsSplash_SIO(const char*) { return 0; }
void VulkServer::ClientSetHostingVisibility(WorldVisibilityEnum visibility)
{
    // Stored before the link is told, so a link that asks GetWorldVisibility from
    // VisibilityChanged gets the new value.
    visibility_ = visibility;
    link_->VisibilityChanged(visibility);
}
const char* VulkServer::ClientGetPassport() { return link_->GetPassport(); }
bool VulkServer::ClientHubInfoExchange(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) { return false; }
bool VulkServer::ClientMedalAction(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) { return false; }

unsigned short VulkServer::GetServerPort() { return link_->GetServerPort(); }
bool VulkServer::OpenServerPort(const char* port, WorldVisibilityEnum visibility, const char* channel)
{
    // Stored before the port is opened, so the link can already read it through GetWorldVisibility
    // while it works.
    visibility_ = visibility;
    return link_->OpenServerPort(port, visibility, channel);
}
const char* VulkServer::GetWorldChannel() { return link_->GetWorldChannel(); }
WorldVisibilityEnum VulkServer::GetWorldVisibility() { return visibility_; }
void VulkServer::SetServerSafetyLevel(ServerSafetyLevel level)
{
    // A value outside the enumeration, such as 7 from a converted number, becomes SAFETY_ULTRASAFE
    // rather than a looser level. The link receives the corrected value, not the one passed in.
    if (level < SAFETY_TRUSTED || level > SAFETY_ULTRASAFE)
        level = SAFETY_ULTRASAFE;
    safety_ = level;
    link_->SafetyLevelChanged(level);
}
ServerSafetyLevel VulkServer::GetServerSafetyLevel() { return safety_; }
const char* VulkServer::GetWorldPath() { return link_->GetWorldPath(); }
bool VulkServer::FindHubUpdate(const char* world) { return link_->FindHubUpdate(world); }
bool VulkServer::RequestNetworkProfile() { return link_->RequestNetworkProfile(); }

// ====================================================================== VulkClientServer

VulkClientServer::VulkClientServer() {}
VulkClientServer::~VulkClientServer() {}

// Both base classes declare this call-back; one override serves the two, so client and server
// messages take the same path.
void VulkClientServer::DebugIO_Event(const char* text)
{
    VulkClient::DebugIO_Event(text);
}

void VulkClientServer::UIAction_SIO(int action, int value, const char* text)
{
    // Both bases have a member named link_, so the class name is needed to choose the server's.
    VulkServer::link_->UIAction(action, value, text);
}

bool VulkClientServer::AllowGuestLogin_SIO()
{
    // The server's question is answered by the client side, so a program overrides
    // GuestLoginAllowed_CIO alone for both roles.
    return GuestLoginAllowed_CIO();
}

void VulkClientServer::ShowSysDialog_SIO(bool show)
{
    ShowOptions_CIO(show ? 1 : 0);
}

// Shows the server's splash text through the client's call-back and returns 1, where VulkServer's
// own body returns 0.
int VulkClientServer::PutsSplash_SIO(const char* text)
{
    PutsSplash_CIO(text, false);
    return 1;
}

void VulkClientServer::ClientSetHostingVisibility(WorldVisibilityEnum visibility)
{
    // The qualified name calls the base body directly; an unqualified call would come back to this
    // override and recurse. The same holds for the three methods that follow.
    VulkServer::ClientSetHostingVisibility(visibility);
}

const char* VulkClientServer::ClientGetPassport()
{
    return VulkServer::ClientGetPassport();
}

bool VulkClientServer::ClientHubInfoExchange(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                                             INT_PTR f)
{
    return VulkServer::ClientHubInfoExchange(a, b, c, d, e, f);
}

bool VulkClientServer::ClientMedalAction(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e, INT_PTR f)
{
    return VulkServer::ClientMedalAction(a, b, c, d, e, f);
}
