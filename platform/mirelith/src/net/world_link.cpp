// The core's world connection: the pager contact, the world connection and log-in,
// commands out and the world's messages in as the client's call-backs. Runs on
// the GUI thread, inside SocketLib::Event_io / Event_nslookup and timer events.
#include "../link.h"

#include "../world/model.h"
#include "../world/pack.h"

#include "mirelith/client.h"
#include "mirelith/events.h"
#include "mirelith/paths.h"
#include "mirelith/pixels.h"
#include "mirelith/orvanelib.h"
#include "mirelith/config.h"
#include "mirelith/protocol.h"
#include "mirelith/stringeditor.h"
#include "mirelith/values.h"

#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mirelith {

namespace {

using proto::Message;

// Together about twenty seconds for a freshly started pager to open its port.
constexpr int kPagerRetries = 40;        // tries, half a second apart, after a launch
constexpr double kPagerRetrySeconds = 0.5;
constexpr size_t kMaxUnsent = 16u << 20; // a world that never reads is dropped
// The world's messages are handled in slices of at most this long; between
// slices the message loop runs (input, paints, timers), so a burst never
// stops the client from answering.
constexpr double kSliceSeconds = 0.008;
// Bytes read ahead of what the slices have handled.
constexpr size_t kReadAhead = 256u << 10;

std::string Trim(const char* text)
{
    // A null text counts as empty, so callers can pass on what the client gave them.
    std::string s = text ? text : "";
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A reason as the end of a status line: a full stop and a line feed.
std::string Sentence(const std::string& why)
{
    std::string s = why.empty() ? std::string("no reason given") : why;
    if (s.back() != '.' && s.back() != '!' && s.back() != '?')
        s += '.';
    return s + "\n";
}

// Work that must reach the client from the call-back queue, not from inside the
// client's own call into the core. Withdrawn with its owner.
class Deferred : public ClassyCallback {
public:
    // The owner is handed to the queue entry so that ClassyCallback::DeletingObject, called for
    // that owner in Stop, finds and withdraws it. The function may therefore capture the owner's
    // pointer.
    Deferred(void* owner, std::function<void()> fn) : ClassyCallback(&Run, owner, nullptr), fn_(std::move(fn)) {}
    static void Run(ClassyCallback* cb) { static_cast<Deferred*>(cb)->fn_(); }

private:
    std::function<void()> fn_;
};

// One framed connection over a watched, non-blocking socket.
class Wire {
public:
    ~Wire() { Close(); }
    bool Open() const { return sock_ != INVALID_SOCKET; }
    SOCKET Sock() const { return sock_; }

    // Starts a connection; the address is in network order and the port in the machine's. True
    // means under way: success or failure comes to the handler as FD_CONNECT.
    bool Connect(uint32_t addrNet, uint16_t port, SocketLib::Handler h, void* data)
    {
        // Also empties the send buffer and replaces the reader, so no half frame of an earlier
        // connection is joined to this one.
        Close();
        sock_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (sock_ == INVALID_SOCKET)
            return false;
        // Watched before connect is called, so that the notice of its outcome cannot be missed.
        if (!SocketLib::Watch(sock_, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE, h, data)) {
            Close();
            return false;
        }
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = addrNet;
        sa.sin_port = htons(port);
        // On a non-blocking socket "would block" is the normal answer and means that the attempt
        // goes on.
        if (connect(sock_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 &&
            WSAGetLastError() != WSAEWOULDBLOCK) {
            Close();
            return false;
        }
        connected_ = false;
        return true;
    }

    void Close()
    {
        if (sock_ != INVALID_SOCKET) {
            // The watch ends while the handle is still ours; once closed, Windows may give the
            // same number to another socket.
            SocketLib::Unwatch(sock_);
            closesocket(sock_);
        }
        sock_ = INVALID_SOCKET;
        connected_ = false;
        out_.clear();
        reader_ = proto::FrameReader();
    }

    // Frames the message behind what still waits and sends what the socket takes. True means
    // queued, not received. Before the connection stands the bytes simply wait in out_. A message
    // that does not match its schema yields false and adds nothing.
    bool Send(const Message& m)
    {
        if (!Open() || !proto::Encode(m, out_))
            return false;
        if (out_.size() > kMaxUnsent)
            return false;
        Flush();
        return true;
    }

    void Flush()
    {
        while (connected_ && !out_.empty()) {
            // Pieces of at most 64 KB, which also keeps the size within an int.
            int n = send(sock_, out_.data(), int(out_.size() > 65536 ? 65536 : out_.size()), 0);
            if (n == SOCKET_ERROR)
                return; // FD_WRITE follows when there is room
            // send may take less than it was offered; the rest stays in front for the next turn.
            out_.erase(0, size_t(n));
        }
    }

    void SetConnected()
    {
        // Set before the flush, which does nothing while the connection is not marked as standing.
        connected_ = true;
        Flush();
    }

    // Reads what is there, up to limit bytes (More() tells when it stopped
    // there); false when the peer closed or the socket failed.
    bool Read(size_t limit = size_t(-1))
    {
        char buf[16384];
        size_t got = 0;
        more_ = false;
        for (;;) {
            // Tested between reads, so one call can go past the limit by almost a full buffer.
            // With more_ set the caller must read again by itself, as bytes may be left in the
            // socket.
            if (got >= limit) {
                more_ = true;
                return true;
            }
            int n = recv(sock_, buf, sizeof buf, 0);
            if (n > 0) {
                reader_.Feed(buf, size_t(n));
                got += size_t(n);
                // A read that did not fill the buffer has emptied the socket for now; bytes that
                // come later bring a new FD_READ.
                if (size_t(n) < sizeof buf)
                    return true;
                continue;
            }
            if (n == 0)
                return false;
            // "Would block" just means that nothing is there; any other error ends the connection.
            return WSAGetLastError() == WSAEWOULDBLOCK;
        }
    }
    bool More() const { return more_; }

    proto::FrameReader& Reader() { return reader_; }

private:
    SOCKET sock_ = INVALID_SOCKET;
    bool connected_ = false;
    bool more_ = false;
    std::string out_;
    proto::FrameReader reader_;
};

// What a client object hosts: the world file, the hostrel it started, its port.
struct HostState {
    std::string worldPath, channel, logPath;
    unsigned short port = 0;
    DWORD pid = 0;
    bool running = false;
    // The hosting messages of the world may close the port while the world runs on; the number in
    // port is kept meanwhile.
    bool open = true;          // the port takes new connections
    bool updateTold = false;   // the world's update was reported
    // Set around the call that applies the level, so that SafetyLevelChanged does not send the
    // world's own setting back to it.
    bool fromWorld = false;    // applying the world's own safety level
};

// Shared by the two links of one client object: WorldLink starts and ends the hosting, HostLink
// answers questions about it. An entry exists from the attempt to start the program until hosting
// stops or fails. A std::map keeps references to an entry valid while others come and go.
std::map<const VulkServer*, HostState>& Hosts()
{
    static std::map<const VulkServer*, HostState> hosts;
    return hosts;
}

// The server object's queries answer from the hosting state.
class HostLink : public ServerLink {
public:
    explicit HostLink(VulkServer* owner) : ServerLink(owner) {}
    ~HostLink() override { Hosts().erase(owner_); }
    unsigned short GetServerPort() override
    {
        auto it = Hosts().find(owner_);
        // Zero stands for no port: nothing hosted, the program still starting, or the port closed
        // to new players.
        return it != Hosts().end() && it->second.running && it->second.open ? it->second.port : 0;
    }
    // The port goes to the world: "none" closes it to new connections, a
    // number opens it; the world answers with its hosting state.
    bool OpenServerPort(const char* port, WorldVisibilityEnum visibility, const char* channel) override
    {
        (void)visibility;
        auto it = Hosts().find(owner_);
        if (it == Hosts().end() || !it->second.running)
            return false;
        // Kept here for GetWorldChannel; the message to the world carries just the port text.
        it->second.channel = channel ? channel : "";
        return SendHost(proto::HOST_PORT, port ? port : "");
    }
    void SafetyLevelChanged(ServerSafetyLevel level) override
    {
        auto it = Hosts().find(owner_);
        if (it == Hosts().end() || !it->second.running || it->second.fromWorld)
            return;
        SendHost(proto::HOST_SAFETY, std::to_string(int(level)));
    }
    bool SendHost(uint32_t action, const std::string& value);
    const char* GetWorldChannel() override
    {
        auto it = Hosts().find(owner_);
        return it != Hosts().end() && !it->second.channel.empty() ? it->second.channel.c_str() : nullptr;
    }
    const char* GetWorldPath() override
    {
        auto it = Hosts().find(owner_);
        // The pointer reads from the hosting entry and dies with it, so callers should not keep it
        // past StopHosting.
        return it != Hosts().end() && !it->second.worldPath.empty() ? it->second.worldPath.c_str() : nullptr;
    }
    bool RequestNetworkProfile() override;
};

// The model's reach into the client: its icon and map call-backs.
class ModelHost : public world::Host {
public:
    explicit ModelHost(VulkClient* c) : c_(c) {}
    TQIcon* LoadIcon(uint32_t id) override { return c_->LoadIcon_CIO(id); }
    void FreeIcon(uint32_t id) override { c_->FreeIcon_CIO(id); }
    void PrepareIcon(uint32_t id) override { c_->PrepareIcon_CIO(id); }
    // The model passes lines without an end; the line feed is added here.
    void Debug(const std::string& line) override { c_->PutsDebug_CIO((line + "\n").c_str()); }
    bool DecodePicture(const std::string& bytes, ColRGBA** pixels, int* w, int* h) override
    {
        return readPixelsFromMemory(bytes.data(), bytes.size(), nullptr, pixels, w, h) != 0;
    }
    void SetMapView(const char* mapId, int shown, int viewW, int viewH, int x, int y, int w, int h,
                    int isoA, int isoB) override
    {
        c_->SetMapView_CIO(mapId, (signed char)shown, short(viewW), short(viewH), x, y, w, h, isoA, isoB);
    }
    void SetIconSize(int w, int h, int format) override
    {
        c_->SetIconSize_CIO((unsigned short)w, (unsigned short)h, (unsigned short)format);
    }
    void SetMapGraphics(int value) override { c_->SetMapGraphics_CIO((signed char)value); }
    void SetMouseMode(int mode) override { c_->SetMouseMode_CIO((signed char)mode); }
    void SetPointers(const unsigned short s[5]) override
    {
        c_->SetPointerState_CIO(s[0], s[1], s[2], s[3], s[4]);
    }

private:
    VulkClient* c_;
};

bool StartsNoCase(const std::string& s, const std::string& prefix)
{
    // A longer prefix cannot match and would be read past the end of the text; an empty prefix
    // matches everything, which completion uses to offer all candidates.
    if (prefix.size() > s.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower((unsigned char)s[i]) != std::tolower((unsigned char)prefix[i]))
            return false;
    return true;
}

// An argument as the command line takes it: quoted when it holds a blank or quote.
std::string ArgForm(const std::string& a)
{
    // A plain word stays as it is. An empty argument must be quoted or it would vanish from the
    // line, and a backslash must be quoted because the line reader takes it as an escape: red ball
    // becomes "red ball".
    if (!a.empty() && a.find_first_of(" \t\"\\") == std::string::npos)
        return a;
    std::string q = "\"";
    for (char c : a) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

// The client's side of a world connection. ConnectToServer looks up the host, Resolved connects,
// WorldEvent greets and logs in, and WELCOME starts play: IDLE, LOOKUP, CONNECTING, GREETING,
// PLAYING. From then on Work reads frames in slices, Session::Check judges them and Dispatch turns
// them into client call-backs or model changes. Those call-backs can re-enter this object and
// close or replace the connection, so code that goes on after one must look at gen_ or state_, or
// find its record again.
class WorldLink : public ClientLink {
public:
    // The model is given host_, so host_ must be declared before model_ among the members: members
    // are built in that order, not in the order of this list.
    explicit WorldLink(VulkClient* owner) : ClientLink(owner), host_(owner), model_(host_) {}
    ~WorldLink() override { Stop(); }

    // Ends everything that could still call into this object: queued work, timers, the look-up and
    // both sockets. The destructor relies on it. It tells the client nothing of a closed
    // connection, in contrast to CloseWorld.
    void Stop() override
    {
        StopHosting();
        Wipe(crypt_);
        model_.Reset();
        AbortDownloads();
        ForgetResources();
        ClassyCallback::DeletingObject(this);
        retryTimer_.Abort();
        sliceTimer_.Abort();
        // A new connection must not inherit a slice that is due or a close that was pending.
        sliced_ = closing_ = peerClosed_ = false;
        if (lookup_)
            SocketLib::CancelLookup(lookup_);
        lookup_ = 0;
        pager_.Close();
        world_.Close();
        state_ = IDLE;
    }

    // ---- the pager ----

    bool ConnectToPager() override
    {
        pagerRetries_ = 0;
        // A true result does not mean that a pager answered; its absence is reported later,
        // through PagerAbsent.
        return TryPager();
    }

    bool PutsPager(const char* text, const char* extra, int flags) override
    {
        // The socket may stand before the pager has sent its state; until then texts are refused,
        // not queued.
        if (!pagerReady_)
            return false;
        return pager_.Send(Message(proto::MSG_PAGER_TEXT).S(text ? text : "").S(extra ? extra : "")
                               .U(uint32_t(flags)));
    }

    // The next log-in is a guest log-in. True when a connection is under way
    // (its log-in is the guest one); false when it waits for the next connection.
    bool GuestLogin() override
    {
        guest_ = true;
        // Decide looks at this mark to learn that the client chose a guest log-in while it was
        // being asked.
        guestAsked_ = true;
        return state_ != IDLE;
    }

    // ---- keys ----

    static void Wipe(std::string& s)
    {
        // Through a volatile pointer, because a compiler may drop plain writes to memory that is
        // not read again.
        volatile char* p = s.empty() ? nullptr : &s[0];
        for (size_t i = 0; p && i < s.size(); ++i)
            p[i] = 0;
        s.clear();
    }

    // A key's file: <user>\cfg\keys\<safe name>.key, "name = KEY" and "level = N".
    static std::string KeyPath(const std::string& key)
    {
        // The key name is turned into a form fit for a file name; the returned text was allocated
        // with malloc and is freed here.
        char* safe = SafeFolderName(key.c_str());
        std::string name = std::string("keys\\") + (safe ? safe : "") + ".key";
        std::free(safe);
        const char* p = GetKeyFile(name.c_str());
        return p ? p : "";
    }

    static bool ReadKeyFile(const std::string& path, std::string& name, int& level)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        char line[512];
        // Both results are reset first, so a file without a level line reads as level 0. A file
        // without a name counts as no key at all and gives false.
        name.clear();
        level = 0;
        while (std::fgets(line, sizeof line, f)) {
            std::string l = Trim(line);
            if (l.compare(0, 7, "name = ") == 0)
                name = l.substr(7);
            else if (l.compare(0, 8, "level = ") == 0)
                level = std::atoi(l.c_str() + 8);
        }
        std::fclose(f);
        return !name.empty();
    }

    bool Login(const char* key, const char* crypt, int level) override
    {
        if (!key || !*key || !crypt || (level != 1 && level != 2))
            return false;
        // Overwrites the crypt of the previous key before the new one takes its place.
        Wipe(crypt_);
        key_ = key;
        crypt_ = crypt;
        // A roving crypt text holds both levels, "LEVEL2;LEVEL1": the world
        // keeps the crypt of one level.
        size_t both = crypt_.find(';');
        if (both != std::string::npos) {
            std::string part = level == 2 ? crypt_.substr(0, both) : crypt_.substr(both + 1);
            // The joined text and the temporary part are both overwritten, which leaves the chosen
            // level's crypt in crypt_.
            Wipe(crypt_);
            crypt_ = part;
            Wipe(part);
        }
        guest_ = false;
        // A world that plays now is joined again under the key.
        if (state_ == PLAYING && !address_.empty()) {
            std::string again = address_;
            world_.Send(Message(proto::MSG_BYE));
            // Silent, so that the client does not take the switch for a lost world and start to
            // reconnect. The new connection sends a LOGIN of its own with the key set above.
            CloseWorld(CLOSE_SILENT, std::string());
            return ConnectToServer(again.c_str());
        }
        // As GuestLogin: true when a connection is under way, false when the
        // log-in waits for the next one.
        return state_ != IDLE;
    }

    bool RovingLogin(const char* key, const char* realm, const char* crypt, int level, bool save) override
    {
        (void)realm;
        if (!key || !*key || !crypt || (level != 1 && level != 2))
            return false;
        bool under = Login(key, crypt, level);
        // The file records the name and level of the key; the crypt itself is not written. A
        // failure to save does not change the result, which tells about the connection.
        if (save) {
            std::string path = KeyPath(key);
            FILE* f = path.empty() || !CreatePathTo(path.c_str()) ? nullptr : std::fopen(path.c_str(), "wb");
            if (f) {
                std::fprintf(f, "name = %s\nlevel = %d\n", key, level);
                std::fclose(f);
            }
        }
        return under;
    }

    void Logout(int flags) override
    {
        (void)flags;
        // The crypt goes first; then the world is told, if one plays, and whatever connection or
        // look-up exists is closed without call-backs. Logging out while idle just forgets the
        // key.
        Wipe(crypt_);
        key_.clear();
        loginKey_.clear();
        if (state_ == PLAYING)
            world_.Send(Message(proto::MSG_BYE));
        if (state_ != IDLE)
            CloseWorld(CLOSE_SILENT, std::string());
    }

    bool DeleteKey(const char* key, bool removeFile) override
    {
        if (!key || !*key)
            return false;
        // Deleting the key in use also forgets it for the next log-in, whether or not its file is
        // to go. A connection that already plays is left as it is.
        if (KeyNamesSame(key, key_.c_str())) {
            Wipe(crypt_);
            key_.clear();
        }
        std::string path = KeyPath(key);
        if (!removeFile)
            return true;
        return !path.empty() && DeleteFileA(path.c_str());
    }

    int GetKeyList(const char** names, int max) override
    {
        // The list owns the texts whose pointers are handed out, so the names hold until the next
        // call.
        keyNames_.clear();
        const char* dir = GetKeyFile("keys\\");
        WIN32_FIND_DATAA fd;
        HANDLE h = dir ? FindFirstFileA((std::string(dir) + "*.key").c_str(), &fd) : INVALID_HANDLE_VALUE;
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::string name;
                int level = 0;
                // The name comes from inside the file, since the file name is an altered form of
                // it. Files without a name are left out, and the list stops at 1024.
                if (ReadKeyFile(std::string(dir) + fd.cFileName, name, level) && keyNames_.size() < 1024)
                    keyNames_.push_back(name);
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        int n = 0;
        // Pointers are taken after the list is complete; adding to the vector could move the
        // strings and leave earlier pointers dangling. With a null array the result is 0.
        for (const std::string& k : keyNames_)
            if (names && n < max)
                names[n++] = k.c_str();
        return n;
    }

    const char* GetCurrentLoginKey() override { return loginKey_.empty() ? nullptr : loginKey_.c_str(); }

    int KeyPasswordEncryptionLevel(const char* key) override
    {
        std::string name;
        int level = 0;
        // Zero covers no key, no readable file and a file without a level.
        return key && ReadKeyFile(KeyPath(key), name, level) ? level : 0;
    }

    // ---- the world ----

    // ---- hosting ----

    static bool IsWorldFile(const std::string& text, std::string& path)
    {
        path = StartsNoCase(text, "file://") ? text.substr(7) : text;
        if (path.size() < 7 || !StartsNoCase(path.substr(path.size() - 6), ".world"))
            return false;
        DWORD a = GetFileAttributesA(path.c_str());
        // The file must exist and not be a folder. Otherwise ConnectToServer goes on and tries the
        // text as a network address.
        return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    }

    // Starts hostrel on a world file with a fresh host token, waits for its
    // port in its log, then plays it as the host.
    bool Host(const std::string& path)
    {
        VulkServer* s = Server();
        if (!s)
            return false;
        // One hosted world per client: an earlier one is ended, along with its token, before the
        // new entry is made.
        StopHosting();
        unsigned char r[16];
        // Sixteen random bytes become 32 hex digits. The token goes to the program started below
        // and later into the LOGIN, which is how the world can tell its host from other players.
        if (BCryptGenRandom(nullptr, r, sizeof r, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            return false;
        static const char* hex = "0123456789abcdef";
        std::string token;
        for (unsigned char b : r) {
            token += hex[b >> 4];
            token += hex[b & 15];
        }
        HostState& h = Hosts()[s];
        // Starts from a blank entry. From here on each way out that fails must erase it, or the
        // client would appear to host a world.
        h = HostState();
        h.worldPath = path;
        // A world that asks for external libraries runs only when the player allows it.
        if (AsksForLibraries(path) && s->AllowExternalLibraries_SIO() != 1) {
            Hosts().erase(s);
            owner_->PutsSystem_CIO("The world was not hosted: its external libraries were not allowed.\n", 0);
            return false;
        }
        const char* user = GetUserPath();
        h.logPath = std::string(user ? user : ".") + "\\host\\hostrel.log";
        CreatePathTo(h.logPath.c_str());
        // A log left by an earlier run could hold an old "listening" line, and HostPoll would
        // connect to a port that no longer belongs to the world.
        DeleteFileA(h.logPath.c_str());
        const char* args[] = {"-log", h.logPath.c_str()};
        // The token reaches hostrel through the environment it inherits, never its command line.
        SetEnvironmentVariableA("HOSTREL_HOST_TOKEN", token.c_str());
        DWORD pid = 0;
        bool started = s->StartServerProcess_SIO(path.c_str(), "0", args, 2, &pid);
        // Taken back at once, whether the start succeeded or not, so that programs started later
        // do not inherit the token.
        SetEnvironmentVariableA("HOSTREL_HOST_TOKEN", nullptr);
        if (!started) {
            Hosts().erase(s);
            owner_->PutsSystem_CIO(("Unable to host " + proto::EscapeMarkup(path) + ".\n").c_str(), 0);
            return false;
        }
        Wipe(hostToken_);
        hostToken_ = token;
        Wipe(token);
        h.pid = pid;
        hostPolls_ = 0;
        // HostPoll looks at the log ten times a second and stops this timer itself when it has an
        // outcome.
        hostTimer_.Start(TimeLib::FracSeconds(0.1), 0, &WorldLink::OnHostPoll, this);
        return true;
    }

    // True when the world file holds the directive "external-libraries".
    static bool AsksForLibraries(const std::string& path)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        char line[1024];
        bool asks = false;
        // The directive must be alone on its line, blanks aside; reading stops at the first one
        // found.
        while (!asks && std::fgets(line, sizeof line, f))
            asks = Trim(line) == "external-libraries";
        std::fclose(f);
        return asks;
    }

    static void OnHostPoll(void* data) { static_cast<WorldLink*>(data)->HostPoll(); }

    void HostPoll()
    {
        VulkServer* s = Server();
        auto it = s ? Hosts().find(s) : Hosts().end();
        // Hosting was ended in the meantime; the timer has nothing left to wait for.
        if (it == Hosts().end()) {
            hostTimer_.Abort();
            return;
        }
        HostState& h = it->second;
        std::string log;
        if (FILE* f = std::fopen(h.logPath.c_str(), "rb")) {
            char buf[4096];
            // Just the first 4096 bytes of the log are looked at, so the port line has to appear
            // near its start.
            size_t n = std::fread(buf, 1, sizeof buf, f);
            log.assign(buf, n);
            std::fclose(f);
        }
        const std::string mark = "listening on 127.0.0.1:";
        size_t at = log.find(mark);
        if (at != std::string::npos) {
            hostTimer_.Abort();
            // atoi stops at the first character that is no digit, so the rest of the line does no
            // harm.
            h.port = (unsigned short)std::atoi(log.c_str() + at + mark.size());
            // Marked as running before the call-backs, so that a client that asks for the port or
            // the path from inside them gets the new answers.
            h.running = true;
            s->SetServerMode_SIO(2);
            s->ServerPortChanged_SIO(h.port, 0);
            // The host joins through the ordinary way of a network player; the token in LOGIN
            // makes the difference.
            ConnectToServer(("127.0.0.1:" + std::to_string(h.port)).c_str());
            return;
        }
        int code = 0;
        bool ended = s->GetProcessExitCode_SIO(h.pid, &code);
        // The program has ended, or 200 looks a tenth of a second apart, about twenty seconds,
        // brought no port.
        if (ended || ++hostPolls_ > 200) {
            hostTimer_.Abort();
            size_t nl = log.find('\n');
            // The first log line is given as the reason, without its prefix up to "] ": from "[x]
            // no such file" remains "no such file". An empty log reads as "no answer".
            std::string why = log.substr(0, nl == std::string::npos ? log.size() : nl);
            size_t b = why.find("] ");
            if (b != std::string::npos)
                why = why.substr(b + 2);
            owner_->PutsSystem_CIO(("The world could not be hosted: " +
                                    proto::EscapeMarkup(why.empty() ? "no answer" : why) + "\n").c_str(), 0);
            if (!ended)
                s->KillProcess_SIO(h.pid);
            // The entry goes before the port change is told, so that questions asked during that
            // call find nothing hosted.
            Hosts().erase(it);
            s->ServerPortChanged_SIO(-1, 0);
        }
    }

    void StopHosting()
    {
        hostTimer_.Abort();
        VulkServer* s = Server();
        auto it = s ? Hosts().find(s) : Hosts().end();
        if (it == Hosts().end())
            return;
        // Copied out because erasing the entry makes the iterator invalid. The entry is gone
        // before the program is killed, so its end is not taken for a failed start.
        DWORD pid = it->second.pid;
        Hosts().erase(it);
        Wipe(hostToken_);
        if (pid)
            s->KillProcess_SIO(pid);
    }

    bool ConnectToServer(const char* address) override
    {
        std::string text = Trim(address);
        std::string file;
        // A world file is hosted here; anything else must be a host and port. The test comes first
        // because a Windows path also holds a colon and would fail as an address.
        if (IsWorldFile(text, file))
            return Host(file);
        std::string host;
        uint16_t port = 0;
        if (!proto::ParseAddress(text, host, port)) {
            // Called from inside the client, so the message is put off to the queue. The text is
            // captured by value, since it is gone by the time the message is shown.
            Later([this, text] {
                owner_->PutsSystem_CIO(("Not a world address: " + proto::EscapeMarkup(text) + "\n").c_str(), 0);
            });
            return false;
        }
        // The address has been parsed by now: a mistyped one leaves the present connection alone.
        if (state_ != IDLE)
            CloseWorld(CLOSE_SILENT, std::string());
        address_ = text;
        port_ = port;
        // State, address and port are in place before the look-up starts, because Resolved reads
        // them when the answer comes.
        state_ = LOOKUP;
        lookup_ = SocketLib::Lookup(host.c_str(), &WorldLink::OnLookup, this);
        if (!lookup_) {
            state_ = IDLE;
            Later([this, host] {
                owner_->PutsSystem_CIO(("Unable to look up " + proto::EscapeMarkup(host) + ".\n").c_str(), 0);
            });
            return false;
        }
        return true;
    }

    bool PlayingPromptIsOn() override { return state_ == PLAYING; }

    int CommandEvent(unsigned char source, int key, int first) override
    {
        (void)key;
        (void)first;
        // Remembered for the ParseCommand that follows, which sends it along and sets it back to
        // 0.
        source_ = source;
        return state_ == PLAYING ? 1 : 0;
    }

    // The one way in for typed lines and key bindings. Lines with a leading dot that are known
    // here act on the connection; what remains goes to the world while it plays. The result is 1
    // when the line was dealt with.
    int ParseCommand(const char* text, int fromAnswer, int inputLine) override
    {
        (void)fromAnswer;
        (void)inputLine;
        std::string line = Trim(text);
        unsigned source = source_;
        // Cleared before any early return, so a source cannot stick to a later, unrelated command.
        source_ = 0;
        if (ParseKeyBinding(line.c_str()))
            return 1;   // bound here; the macro text never reaches the world or a log
        if (line == ".quit") {
            if (state_ == PLAYING) {
                // Every ".quit" gets its quit call-back: a second one (the
                // client's quit sequence after the world's QUIT) is answered
                // when the world closes, if no QUIT comes for it.
                quitAsked_ = true;
                quitDone_ = false;
                // The host's world ends with it: everyone is told it shuts down.
                if (!hostToken_.empty())
                    world_.Send(Message(proto::MSG_COMMAND).S(".shutdown").U(0));
                world_.Send(Message(proto::MSG_BYE));
            } else {
                // No world to tell: the quit is done at once.
                if (state_ != IDLE)
                    CloseWorld(CLOSE_SILENT, std::string());
                // Put off, since the client is still inside its own call and a quit could tear
                // down what it is using.
                Later([this] {
                    owner_->Quit_CIO();
                    ServerShutdown();
                });
            }
            return 1;
        }
        if (line == ".logout") {
            // Leaves the world without ending the client: the world is told,
            // the connection closes quietly (no close call-backs).
            if (state_ == IDLE)
                return 0;
            if (state_ == PLAYING)
                world_.Send(Message(proto::MSG_BYE));
            CloseWorld(CLOSE_SILENT, std::string());
            return 1;
        }
        if (line.compare(0, 5, ".url ") == 0)
            return ConnectToServer(line.substr(5).c_str()) ? 1 : 0;
        // The client's reboot and profile actions, for a world hosted here.
        if (line == ".debug reboot" && state_ == PLAYING && !hostToken_.empty())
            return SendHost(proto::HOST_REBOOT, std::string()) ? 1 : 0;
        if (line == ".debug profile" && state_ == PLAYING)
            return RequestProfile(nullptr, false) ? 1 : 0;
        if (state_ == PLAYING && line.compare(0, 8, ".prompt ") == 0)
            NoteChosenFile(line.substr(8));
        // The answer is what follows the eight characters of ".prompt "; a bare ".prompt" sends an
        // empty answer. Any file named in it was noted just before, so a request for it by the
        // world finds it on the list.
        if (state_ == PLAYING && (line == ".prompt" || line.compare(0, 8, ".prompt ") == 0))
            return world_.Send(Message(proto::MSG_PROMPT_ANSWER).S(line.size() > 8 ? line.substr(8) : std::string()))
                       ? 1 : 0;
        if (state_ != PLAYING || line.empty())
            return 0;
        return world_.Send(Message(proto::MSG_COMMAND).S(line).U(source)) ? 1 : 0;
    }

    // A key binding's command runs as a command of its own.
    bool ExecMacro(const char* command) override
    {
        // Goes through ParseCommand, so a bound key can also quit, log out or change worlds.
        return command && *command && ParseCommand(command, 0, 0) != 0;
    }

    // A link into the current world ("?topic", also written "orvane://?topic")
    // goes to the world as a command; the rest as the connection-less core has it.
    double WorldTickLag() override { return state_ == PLAYING ? tickLag_ : 0; }

    bool MouseCommand(int kind, Cid object, const char* location, short tileX, short tileY,
                      short iconX, short iconY, unsigned char bits, const char* params,
                      const char* control) override
    {
        (void)tileX; (void)tileY; (void)iconX; (void)iconY; (void)bits;
        // Translates the client's event number, used as the index, into the protocol's. The order
        // of this table is therefore fixed by the client.
        static const uint32_t kinds[] = {proto::MOUSE_OVER, proto::MOUSE_DOWN, proto::MOUSE_UP,
                                         proto::MOUSE_CLICK, proto::MOUSE_DBLCLICK};
        // The range check protects the table look-up below.
        if (state_ != PLAYING || kind < 0 || kind > 4)
            return false;
        return world_.Send(Message(proto::MSG_MOUSE).U(kinds[kind]).S(CidText(object))
                               .S(location ? location : "").S(control ? control : "")
                               .S(params ? params : ""));
    }

    bool DragCommand(int drop, Cid source, Cid target, const char* location, Cid sourceLoc,
                     const char* sourceLocation, short iconX, short iconY, unsigned char bits,
                     const char* params, const char* sourceControl, const char* control) override
    {
        (void)sourceLoc; (void)iconX; (void)iconY; (void)bits;
        if (state_ != PLAYING)
            return false;
        // The order of the texts is that of the DRAG schema: source, target, the two locations,
        // then the two controls, each pair with the target's first.
        return world_.Send(Message(proto::MSG_DRAG).U(drop ? proto::MOUSE_DROP : proto::MOUSE_DRAG)
                               .S(CidText(source)).S(CidText(target)).S(location ? location : "")
                               .S(sourceLocation ? sourceLocation : "").S(control ? control : "")
                               .S(sourceControl ? sourceControl : "").S(params ? params : ""));
    }

    // ---- the world model ----

    void OnTick() override
    {
        if (state_ != PLAYING)
            return;
        // Without a change in the model from this tick, panels that changed for another reason are
        // still refreshed.
        if (model_.Tick())
            TellChanges();
        else if (model_.StatsChanged())
            owner_->RefreshStats_CIO();
    }

    int GetMapIcons(const char* mapId, MapIcon** records, int* count, int textMode, int force) override
    {
        return model_.MapIcons(mapId, records, count, textMode, force);
    }

    Cid GetCidLoc(Cid object) override { return model_.LocOf(object); }
    const char* GetCidName(Cid object) override
    {
        const world::Object* o = model_.Find(object);
        // The name belongs to the model's object, so the pointer is good until that object changes
        // or goes.
        return o ? o->name.c_str() : nullptr;
    }
    const char* GetCidSuffix(Cid object) override
    {
        const world::Object* o = model_.Find(object);
        return o ? o->suffix.c_str() : nullptr;
    }
    int GetCidIconList(Cid object, unsigned short* slots, int max) override
    {
        return model_.IconSlots(object, slots, max);
    }
    bool GetCidPointer(Cid object, PointerModeEnum mode, PointerEnum* kind, unsigned short* slot) override
    {
        return model_.Pointer(object, mode, kind, slot);
    }
    bool CidIsDropZone(Cid object) override { return model_.DropZone(object); }
    int GetCidMouseOpacity(Cid object) override { return model_.Opacity(object); }

    unsigned short GetVerbList(Cid object, const char** verbs, const char** second, int max) override
    {
        const world::Object* o = model_.Find(object);
        int n = 0;
        // A missing object or a null array ends the loop before its first round and gives 0. The
        // names point into the model's object.
        for (size_t i = 0; o && verbs && i < o->verbs.size() && n < max; ++i, ++n) {
            verbs[n] = o->verbs[i].c_str();
            if (second)
                second[n] = nullptr;
        }
        return (unsigned short)n;
    }
    unsigned short GetPlayerVerbList(const char** verbs, const char** panels, int max) override
    {
        int n = 0;
        for (const world::Verb& v : model_.Verbs()) {
            // Stops at the caller's capacity; the panel array is optional and runs parallel to the
            // names.
            if (n >= max || !verbs)
                break;
            verbs[n] = v.name.c_str();
            if (panels)
                panels[n] = v.panel.c_str();
            ++n;
        }
        return (unsigned short)n;
    }
    const char* GenVerbText(const char* verb) override
    {
        if (!verb || state_ != PLAYING)
            return nullptr;
        // Kept in a member so that the returned pointer survives this call; the next call
        // overwrites it.
        verbText_ = world::Model::VerbCommand(verb);
        return verbText_.c_str();
    }
    const char* ObjectArgText(Cid object) override
    {
        if (!model_.Find(object))
            return nullptr;
        // An object as a command argument is "#id:type", for example "#12:3". The text stays valid
        // until the next call.
        argText_ = "#" + CidText(object);
        return argText_.c_str();
    }
    const char* GetHelpStr(const char* command) override
    {
        const world::Verb* v = model_.VerbForCommand(command ? command : "");
        return v && !v->help.empty() ? v->help.c_str() : nullptr;
    }
    RVStat* GetStats() override { return model_.Stats(); }

    bool FullExpandCommand(const char* line, int show) override { return Complete(line, true, show); }
    bool ExpandCommand(const char* line, int show) override { return Complete(line, false, show); }

    // ---- profiles ----

    bool RequestProfile(const char* state, bool clear) override
    {
        // Needs a playing world. A null state is sent as an empty text, and clear as the message's
        // flag.
        if (state_ != PLAYING)
            return false;
        return world_.Send(Message(proto::MSG_PROFILE_REQUEST).S(state ? state : "").U(clear ? 1 : 0));
    }

    bool RequestNetworkProfile()
    {
        // Limited to the client that hosts the world, which the presence of the host token shows.
        return state_ == PLAYING && !hostToken_.empty() && world_.Send(Message(proto::MSG_NETPROFILE_REQUEST));
    }

    bool SendHost(uint32_t action, const std::string& value)
    {
        return state_ == PLAYING && !hostToken_.empty() && world_.Send(Message(proto::MSG_HOST).U(action).S(value));
    }

    // The hosted world's state, sent to its host after the welcome and after
    // each change: the world runs here; its port, safety level, debug mode
    // and update reach the server call-backs.
    void Hosting(const Message& m)
    {
        VulkServer* s = Server();
        // Heeded just when this client started the world itself: it must hold the host token and
        // still have a hosting entry. From any other world the message has no effect.
        auto it = s && !hostToken_.empty() ? Hosts().find(s) : Hosts().end();
        if (it == Hosts().end())
            return;
        HostState& h = it->second;
        owner_->SetWorldLocal_CIO(1);
        owner_->SetWorldDebug_CIO(m.Int(2) ? 1 : 0);
        const unsigned port = m.Int(0);
        const bool open = port != 0;
        // Told when the port opens or closes, or when an open port changes its number. A closed
        // port is sent as 0, and the last number stays in the entry.
        if (open != h.open || (open && port != h.port)) {
            h.open = open;
            if (open)
                h.port = (unsigned short)port;
            s->ServerPortChanged_SIO(open ? int(port) : 0, 0);
        }
        const uint32_t level = m.Int(1);
        // Compared with the level in force first, so the repeated state messages do not set it
        // again. Levels above the highest known one are passed over.
        if (level <= SAFETY_ULTRASAFE && ServerSafetyLevel(level) != s->GetServerSafetyLevel()) {
            h.fromWorld = true;
            s->SetServerSafetyLevel(ServerSafetyLevel(level));
            h.fromWorld = false;
        }
        if (!m.Str(0).empty() && !h.updateTold) {
            // The state message is sent after each change, and the update would otherwise be
            // announced anew with it.
            h.updateTold = true;
            s->UpdateAvailable_SIO(m.Str(0).c_str(), 0);
        }
    }

    void Profile(const Message& m)
    {
        // Five texts make one record: name, own time, total time, real time, calls. Session::Check
        // has already refused a list that does not divide evenly.
        std::vector<ProfileInfo> r(m.list.size() / 5);
        for (size_t i = 0; i < r.size(); ++i) {
            const std::string* f = &m.list[i * 5];
            auto num = [](const std::string& t) {
                // A NaN is unequal to itself; it is turned into 0 so that it does not reach the
                // client's sorting or sums.
                float v = std::strtof(t.c_str(), nullptr);
                return v == v ? v : 0.0f;
            };
            r[i].name = f[0].c_str();
            r[i].selfCpu = num(f[1]);
            r[i].totalCpu = num(f[2]);
            r[i].realTime = num(f[3]);
            r[i].calls = uint32_t(std::strtoul(f[4].c_str(), nullptr, 10));
        }
        // The records point into the message, so they hold for the length of this call.
        owner_->ShowProfile_CIO((unsigned char)(m.Int(0) ? 1 : 0), r.empty() ? nullptr : r.data(), int(r.size()));
    }

    void NetProfile(const Message& m)
    {
        VulkServer* s = Server();
        if (!s)
            return;
        // Thirteen texts make one record: address, name, type, connection, count, start, end, then
        // three numbers in and three out.
        std::vector<NetworkProfileInfo> r(m.list.size() / 13);
        auto u = [](const std::string& t) { return uint32_t(std::strtoul(t.c_str(), nullptr, 10)); };
        for (size_t i = 0; i < r.size(); ++i) {
            const std::string* f = &m.list[i * 13];
            r[i].address = f[0].c_str();
            r[i].name = f[1].c_str();
            r[i].type = f[2].empty() ? nullptr : f[2].c_str();
            r[i].connectionId = u(f[3]);
            r[i].count = int32_t(u(f[4]));
            r[i].start = u(f[5]);
            r[i].end = u(f[6]);
            for (int k = 0; k < 3; ++k) {
                // Fields 7 to 9 are the incoming numbers and 10 to 12 the outgoing ones.
                r[i].in[k] = u(f[7 + k]);
                r[i].out[k] = u(f[10 + k]);
            }
        }
        s->NetworkProfileResult_SIO(r.empty() ? nullptr : r.data(), int(r.size()));
    }

    bool GetCommandArgValuesList(const char* command) override
    {
        if (state_ != PLAYING)
            return false;
        std::string key = Trim(command);
        // Values that came with a prompt take precedence and are used up by the first question; a
        // normal command asks the model, by its first word.
        auto pv = promptValues_.find(key);
        std::vector<std::string> values;
        if (pv != promptValues_.end()) {
            values = pv->second;
            promptValues_.erase(pv);
        } else {
            values = model_.ArgValues(FirstWord(command ? command : ""));
        }
        // The lambda owns a copy of the values, and the pointer array is built when it runs, so
        // the pointers refer to strings that still exist then.
        Later([this, values] {
            std::vector<const char*> p;
            for (const std::string& v : values)
                p.push_back(v.c_str());
            owner_->PromptListReady_CIO(p.empty() ? nullptr : p.data(), int(p.size()));
        });
        return true;
    }

private:
    // The order follows a connection's life. LOOKUP has no socket yet, GREETING has sent HELLO and
    // LOGIN, and PLAYING begins with WELCOME.
    enum State { IDLE, LOOKUP, CONNECTING, GREETING, PLAYING };
    // Why a connection ends, which decides what the client hears: a lost one may be joined again,
    // a refused one shows its reason, a silent one says nothing.
    enum CloseKind { CLOSE_LOST, CLOSE_REFUSED, CLOSE_SILENT };

    static std::string CidText(Cid c)
    {
        // Two numbers of up to ten digits, the colon and the terminator need 22 characters.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%u:%u", unsigned(c.id), unsigned(c.type));
        return buf;
    }

    void Later(std::function<void()> fn) { (new Deferred(this, std::move(fn)))->Post(); }

    static std::string FirstWord(const std::string& line)
    {
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos)
            return std::string();
        size_t e = line.find_first_of(" \t", b);
        return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    }

    // Completion of the line's last word from the world's verbs (first word) or
    // the names of the objects near the player that have the line's verb. The
    // answer comes later: the one completion replaces the word, several are
    // offered as choices (full) or shortened to what they share, none adds the
    // blank the key stood for (expand).
    bool Complete(const char* text, bool full, int show)
    {
        if (state_ != PLAYING)   // no verbs to complete: the line as it is
            return full ? ClientLink::FullExpandCommand(text, show) : ClientLink::ExpandCommand(text, show);
        std::string line = text ? text : "";
        // Stays npos while the line is still in its first word, which means a verb is being
        // completed and not an argument.
        size_t start = std::string::npos;
        char quote = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            // An escaped character neither ends a word nor opens or closes a quote.
            if (c == '\\' && i + 1 < line.size()) {
                ++i;
            } else if (quote) {
                if (c == quote) {
                    quote = 0;
                    start = i + 1;
                }
            } else if (c == ' ') {
                start = i + 1;
            } else if (c == '"' || c == '\'') {
                quote = c;
                // The word starts at the quote itself, so that the replacement takes the quote out
                // too and does not double it.
                start = i;
            }
        }
        bool verb = start == std::string::npos;
        std::string word = verb ? line : line.substr(start);
        // Candidates are compared without the opening quote, while word still holds it for the
        // replacement.
        std::string prefix = !word.empty() && (word[0] == '"' || word[0] == '\'') ? word.substr(1) : word;
        std::vector<std::string> found;
        for (const std::string& c : verb ? model_.VerbCommands() : model_.ArgValues(FirstWord(line)))
            if (StartsNoCase(c, prefix))
                found.push_back(c);
        // The line changes at once, before the player's next key: a later
        // change would find the line grown and miss its end.
        if (found.size() == 1) {
            // With "get re" and the one match red ball, the word "re" is replaced by the quoted
            // form and a blank, ready for the next argument. A verb is put in without quotes.
            std::string repl = (verb ? found[0] : ArgForm(found[0])) + " ";
            owner_->ReplaceInputText_CIO(word.c_str(), repl.c_str());
        } else if (found.size() > 1 && full) {
            Later([this, found] {
                std::vector<const char*> p;
                for (const std::string& f : found)
                    p.push_back(f.c_str());
                owner_->ShowChoices_CIO(p.data(), int(p.size()));
            });
        } else if (!full) {
            // What the candidates share, else the blank.
            std::string common = found.empty() ? std::string() : found[0];
            // Shortens the first candidate against each of the others, letter case aside: "take"
            // and "talk" leave "ta".
            for (const std::string& f : found) {
                size_t k = 0;
                while (k < common.size() && k < f.size() &&
                       std::tolower((unsigned char)common[k]) == std::tolower((unsigned char)f[k]))
                    ++k;
                common.resize(k);
            }
            // Put in when it adds something to what was typed; otherwise the key acts as the blank
            // it stands for.
            if (common.size() > prefix.size() && quote == 0) {
                std::string repl = (word.size() > prefix.size() ? word.substr(0, 1) : std::string()) + common;
                owner_->ReplaceInputText_CIO(word.c_str(), repl.c_str());
            } else {
                owner_->ReplaceInputText_CIO("", " ");
            }
        }
        return true;
    }

    // The model changed: the maps and panels are told once per batch.
    void TellChanges()
    {
        if (model_.MapsChanged()) {
            // Cleared before the call-back, so a change that the call-back itself causes is kept
            // for the next round.
            model_.ClearMapsChanged();
            owner_->RefreshMaps_CIO();
        }
        if (model_.StatsChanged())
            owner_->RefreshStats_CIO();
    }

    // A client object may also be a server object, the one that can host. Null means that it
    // cannot, and callers then skip the hosting part.
    VulkServer* Server() const { return dynamic_cast<VulkServer*>(owner_); }

    void ServerShutdown()
    {
        if (VulkServer* s = Server())
            s->ServerShutdown_SIO();
    }

    // ---- pager ----

    bool TryPager()
    {
        pagerReady_ = false;
        if (!pager_.Connect(htonl(0x7f000001), proto::PagerPort(), &WorldLink::OnPagerSocket, this)) {
            // The client is told from the queue, because this may run inside its own call to
            // ConnectToPager.
            Later([this] { PagerAbsent(); });
            return true;
        }
        pagerSession_ = proto::Session(proto::Session::PAGER_CLIENT);
        return true;
    }

    // No pager answered: the client decides (guest login, launch, or connect).
    void PagerAbsent()
    {
        // Reached when the connection fails, and also when the pager goes away before it has sent
        // its state. Before a launch the client is asked what to do; after one this just waits and
        // tries again until the tries are used up.
        pager_.Close();
        if (launched_) {
            if (++pagerRetries_ < kPagerRetries) {
                retryTimer_.Start(TimeLib::FracSeconds(kPagerRetrySeconds), 1, &WorldLink::OnRetry, this);
                return;
            }
            launched_ = false;
            // The last question forbids another launch, so the search for a pager cannot start
            // over without end.
            if (!Decide(0, 1))
                owner_->PutsSystem_CIO("The pager could not be reached.\n", 0);
            return;
        }
        if (!Decide(0, 0)) {
            // The client started the pager program: wait for it to answer.
            launched_ = true;
            pagerRetries_ = 0;
            retryTimer_.Start(TimeLib::FracSeconds(kPagerRetrySeconds), 1, &WorldLink::OnRetry, this);
        }
    }

    // Asks the client; a guest log-in made during the call connects right after.
    bool Decide(unsigned char connectNow, unsigned char noLaunch)
    {
        guestAsked_ = false;
        State before = state_;
        bool r = owner_->ConnectOrLaunch_CIO(connectNow, noLaunch);
        // Asked again with connectNow set when the client chose a guest log-in but no connection
        // began during the call.
        if (r && guestAsked_ && state_ == before)
            r = owner_->ConnectOrLaunch_CIO(1, 0);
        return r;
    }

    static void OnRetry(void* data)
    {
        WorldLink* self = static_cast<WorldLink*>(data);
        self->TryPager();
    }

    static void OnPagerSocket(UINT_PTR, int event, int error, void* data)
    {
        static_cast<WorldLink*>(data)->PagerEvent(event, error);
    }

    void PagerEvent(int event, int error)
    {
        if (event == FD_CONNECT) {
            if (error) {
                PagerAbsent();
                return;
            }
            pager_.SetConnected();
            // HELLO must be the first message: the peer's session refuses anything else before it,
            // apart from a refusal.
            pager_.Send(Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("mirelith"));
        } else if (event == FD_WRITE) {
            pager_.Flush();
        }
        // Whatever the event, take what has arrived: a read notice that came
        // with the connect is not always posted on its own.
        bool alive = !error && pager_.Read() && event != FD_CLOSE;
        Message m;
        proto::FrameReader::Result r;
        // Open is tested in each round because a call-back can stop this link and close the
        // socket.
        while (pager_.Open() && (r = pager_.Reader().Next(m)) == proto::FrameReader::MESSAGE) {
            std::string bad = pagerSession_.Check(m);
            if (!bad.empty() || m.type == proto::MSG_REFUSE) {
                PagerLost(bad.empty() ? m.Str(0) : bad);
                return;
            }
            // The first state makes the pager ready and triggers the client's decision. Later ones
            // are read and have no effect.
            if (m.type == proto::MSG_PAGER_STATE && !pagerReady_) {
                pagerReady_ = true;
                launched_ = false;
                if (!m.Str(0).empty())
                    key_ = m.Str(0);
                Decide(m.Int(0) ? 1 : 0, 0);
            }
        }
        if (pager_.Open() && pager_.Reader().Failed()) {
            PagerLost(pager_.Reader().Error());
            return;
        }
        if (!alive && pager_.Open()) {
            // Losing a pager that had already answered changes nothing for the world connection,
            // so the client is not asked again.
            bool wasReady = pagerReady_;
            pager_.Close();
            pagerReady_ = false;
            if (!wasReady)
                PagerAbsent();
        }
    }

    void PagerLost(const std::string& why)
    {
        // Remembered because the flag is cleared before the client is told.
        bool wasReady = pagerReady_;
        pager_.Close();
        pagerReady_ = false;
        owner_->PutsStatus_CIO(("The pager connection was closed: " + Sentence(why)).c_str());
        if (!wasReady)
            PagerAbsent();
    }

    // ---- world ----

    static void OnLookup(int lookup, int error, uint32_t address, void* data)
    {
        WorldLink* self = static_cast<WorldLink*>(data);
        // An answer to a look-up that has since been cancelled or replaced carries another number
        // and is dropped.
        if (lookup != self->lookup_)
            return;
        self->lookup_ = 0;
        self->Resolved(error, address);
    }

    void Resolved(int error, uint32_t address)
    {
        if (state_ != LOOKUP)
            return;
        // No address is a failure as well. The state goes back to IDLE before the call-backs, so
        // that the client can start a new connection from inside them.
        if (error || address == 0) {
            state_ = IDLE;
            owner_->PutsSystem_CIO(("Unable to find " + proto::EscapeMarkup(address_) + ".\n").c_str(), 0);
            owner_->ConnectionClosed_CIO();
            return;
        }
        // A fresh session: the order rules begin again with HELLO for this connection.
        session_ = proto::Session(proto::Session::CLIENT);
        // Marks a new connection. A Work further up the stack compares this number and leaves when
        // it has changed.
        ++gen_;
        quitAsked_ = quitDone_ = shutdown_ = false;
        sliceTimer_.Abort();
        sliced_ = closing_ = peerClosed_ = false;
        if (!world_.Connect(address, port_, &WorldLink::OnWorldSocket, this)) {
            state_ = IDLE;
            owner_->PutsSystem_CIO(("The world at " + proto::EscapeMarkup(address_) + " could not be reached.\n").c_str(), 0);
            owner_->ConnectionClosed_CIO();
            return;
        }
        state_ = CONNECTING;
    }

    static void OnWorldSocket(UINT_PTR, int event, int error, void* data)
    {
        static_cast<WorldLink*>(data)->WorldEvent(event, error);
    }

    void WorldEvent(int event, int error)
    {
        // A notice that was already posted when the connection closed may still arrive.
        if (state_ == IDLE || state_ == LOOKUP)
            return;
        if (event == FD_CONNECT) {
            if (error) {
                state_ = IDLE;
                world_.Close();
                owner_->PutsSystem_CIO(("The world at " + proto::EscapeMarkup(address_) + " could not be reached.\n").c_str(), 0);
                owner_->ConnectionClosed_CIO();
                return;
            }
            state_ = GREETING;
            world_.SetConnected();
            // HELLO and LOGIN go out together, without waiting for the world's HELLO; the world
            // checks their order.
            world_.Send(Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("mirelith"));
            // Set when this log-in has a crypt to prove the key with. Later it decides whether a
            // challenge is answered and whether a log-in result is reported.
            keyedLogin_ = guest_ || crypt_.empty() ? std::string() : key_;
            // A guest sends no name. A key without a crypt is still sent by name, and the guest
            // flag is set when there is no key at all. The token is empty unless this client hosts
            // the world.
            world_.Send(Message(proto::MSG_LOGIN).S(guest_ ? std::string() : key_).U(guest_ || key_.empty())
                            .S(hostToken_));
        } else if (event == FD_WRITE) {
            world_.Flush();
        }
        if (error)
            closing_ = true;    // what was read before is still handled
        if (event == FD_CLOSE)
            peerClosed_ = true; // what is still to read is handled first
        if (sliced_)
            return;          // the next slice reads on
        Work();
    }

    static void OnSlice(void* data) { static_cast<WorldLink*>(data)->Work(); }

    // One slice: reads ahead (bounded) and handles messages until the slice's
    // time is up; what is left waits for the next slice, which a timer starts
    // once the message loop has had its turn.
    void Work()
    {
        sliced_ = false;
        // The timer may fire after the connection has been closed or replaced.
        if (state_ == IDLE || state_ == LOOKUP || !world_.Open())
            return;
        // The time limit covers reading and handling together, about eight milliseconds for one
        // turn.
        const double until = TimeLib::Now() + kSliceSeconds;
        // Compared after each message, since a handler can end this connection or begin another on
        // the same members.
        const unsigned gen = gen_;
        bool outOfTime = false;
        Message m;
        for (;;) {
            // While 256 KB or more lie unhandled no more is read, and TCP then slows the world
            // down. A failed read, or an empty socket after the peer's close, marks the end; what
            // is buffered is still handled.
            if (!closing_ && world_.Reader().Buffered() < kReadAhead &&
                (!world_.Read(kReadAhead) || (peerClosed_ && !world_.More())))
                closing_ = true;
            bool handled = false;
            int checked = 0;
            while (world_.Reader().Next(m) == proto::FrameReader::MESSAGE) {
                handled = true;
                std::string bad = session_.Check(m);
                if (!bad.empty()) {
                    // The peer is told the reason while the socket is still open.
                    world_.Send(Message(proto::MSG_REFUSE).S(bad));
                    CloseWorld(CLOSE_REFUSED, bad);
                    return;
                }
                Dispatch(m);
                // A call-back may have closed this connection or opened another.
                if (gen != gen_ || state_ == IDLE)
                    return;
                // The clock is looked at after every eighth message, which keeps the cost small
                // when many short ones arrive.
                if ((++checked & 7) == 0 && TimeLib::Now() >= until) {
                    outOfTime = true;
                    break;
                }
            }
            // The reader stops at a frame it cannot accept, and no later frame can be found in the
            // stream; the connection ends with the reader's reason.
            if (world_.Reader().Failed()) {
                std::string why = world_.Reader().Error();
                world_.Send(Message(proto::MSG_REFUSE).S(why));
                CloseWorld(CLOSE_REFUSED, why);
                return;
            }
            if (outOfTime || TimeLib::Now() >= until) {
                outOfTime = true;
                break;
            }
            if (!handled && !world_.More())
                break;       // nothing more has arrived
        }
        // Once for the whole slice, so that a hundred moved objects cause one refresh of the maps.
        TellChanges();
        // Out of time with something left, or with the connection still open: another slice
        // follows. While one is due, WorldEvent does not read by itself.
        if (outOfTime && (world_.Reader().Buffered() > 0 || world_.More() || !closing_)) {
            sliced_ = true;
            sliceTimer_.Start(TimeLib::FracSeconds(0), 1, &WorldLink::OnSlice, this);
            return;
        }
        // The end was seen earlier, but the close waits until the messages that came before it
        // have been handled.
        if (closing_)
            CloseWorld(CLOSE_LOST, std::string());
    }

    // The single way a connection ends once it exists or is being looked up, apart from Stop and a
    // failed connect. All state of the world is dropped first; the call-backs come after that, so
    // the client can open a new connection from inside them.
    void CloseWorld(CloseKind kind, const std::string& why)
    {
        // The parts below depend on what the state was, which is overwritten here.
        bool wasPlaying = state_ == PLAYING;
        ++gen_;
        sliceTimer_.Abort();
        sliced_ = closing_ = peerClosed_ = false;
        world_.Close();
        state_ = IDLE;
        // The world's rate replaced the configured one at WELCOME. Without a saved rate there is
        // nothing to restore.
        if (wasPlaying && configuredLag_ > 0)
            owner_->SetTickLag(configuredLag_); // back to the rate without a world
        loginKey_.clear();
        model_.Reset(); // the world's icons go with it
        AbortDownloads();
        ForgetResources();
        promptValues_.clear();
        if (kind == CLOSE_SILENT)
            return;
        // The end follows a quit asked for here, so no status line, no close call-back and no
        // reconnect follow.
        if (quitAsked_) {
            // The world let this client go: the quit and the world's end both arrive.
            quitAsked_ = false;
            if (!quitDone_)
                owner_->Quit_CIO();
            // A world that announced its shutdown has already caused this call; it must not come
            // twice.
            if (!shutdown_)
                ServerShutdown();
            return;
        }
        if (kind == CLOSE_REFUSED)
            owner_->PutsStatus_CIO(("The world connection was closed: " + Sentence(why)).c_str());
        if (wasPlaying)
            owner_->ResetResources_CIO();
        owner_->ConnectionClosed_CIO();
        // A reconnect makes sense for a world that was playing and broke off. One that refused the
        // client or said it was shutting down is left alone.
        if (wasPlaying && kind == CLOSE_LOST && !shutdown_)
            owner_->StartReconnect_CIO();
    }

    // Handles one message that has passed Session::Check, so counts, directions and ranges need no
    // second look. Types not listed here belong to the world model.
    void Dispatch(const Message& m)
    {
        VulkClient* c = owner_;
        switch (m.type) {
        case proto::MSG_REFUSE:
            // During the greeting a refusal answers the log-in. Once play has begun it is just the
            // reason for the close.
            if (state_ == GREETING && !keyedLogin_.empty()) {
                // The key's log-in failed: the client may ask for the password again.
                owner_->LoginResult_CIO(0, m.Str(0).c_str());
                owner_->LoginFailed_CIO();
            }
            CloseWorld(CLOSE_REFUSED, m.Str(0));
            return;
        case proto::MSG_CHALLENGE: {
            // A guest, or a key without a crypt, has nothing to prove and answers with an empty
            // text; the world decides what follows.
            if (keyedLogin_.empty() || crypt_.empty()) {
                world_.Send(Message(proto::MSG_AUTH).S(std::string()));
                return;
            }
            // The world's nonce goes into the answer, so an answer recorded from one log-in does
            // not fit the next.
            std::string mix = crypt_ + m.Str(0);
            char* answer = PwordCrypt(mix.c_str(), 0, 2);
            Wipe(mix);
            world_.Send(Message(proto::MSG_AUTH).S(answer ? answer : ""));
            if (answer) {
                // The answer is overwritten before its memory is given back, as was the mixed
                // text.
                for (char* p = answer; *p; ++p)
                    *p = 0;
                std::free(answer);
            }
            return;
        }
        case proto::MSG_WELCOME:
            configuredLag_ = owner_->GetTickLag(); // not playing yet: the configured rate
            state_ = PLAYING;
            player_ = m.Str(0);
            worldName_ = m.Str(1);
            // Milliseconds on the wire, seconds here: 100 becomes 0.1.
            tickLag_ = m.Int(0) / 1000.0;
            owner_->SetTickLag(tickLag_);
            if (!keyedLogin_.empty()) {
                loginKey_ = keyedLogin_;
                owner_->LoginResult_CIO(1, m.Str(0).c_str());
            }
            return;
        case proto::MSG_SHUTDOWN:
            c->PutsSystem_CIO((proto::EscapeMarkup(m.Str(0)) + "\n").c_str(), 0);
            // Keeps CloseWorld from telling the server side a second time and from starting a
            // reconnect.
            shutdown_ = true;
            ServerShutdown();
            return;
        case proto::MSG_OUTPUT: c->PutsControl_CIO(m.Str(1).c_str(), m.Str(0).c_str()); return;
        case proto::MSG_BROWSE: c->Browse_CIO(m.Str(0).c_str(), m.Str(1).c_str()); return;
        case proto::MSG_CLEAR: c->ClearControl_CIO(m.Str(0).c_str()); return;
        // The schema is id, type, target, so both numbers form the object and the first text is
        // the control.
        case proto::MSG_CONTROL_OBJECT: c->PutsControlObject_CIO(Cid(m.Int(0), m.Int(1)), m.Str(0).c_str()); return;
        case proto::MSG_STYLE: c->SetStyleSheet_CIO(m.Str(0).c_str()); return;
        case proto::MSG_STATUS: c->PutsStatus_CIO(m.Str(0).c_str()); return;
        case proto::MSG_SYSTEM: c->PutsSystem_CIO(m.Str(0).c_str(), 0); return;
        case proto::MSG_SPECIAL: c->PutsSpecial_CIO(m.Str(0).c_str()); return;
        case proto::MSG_WINSET: {
            int n = int(m.list.size() / 2);
            IParam* p = new IParam[n > 0 ? n : 1];
            for (int i = 0; i < n; ++i) {
                p[i].name = m.list[size_t(2 * i)].c_str();
                p[i].value = m.list[size_t(2 * i + 1)].c_str();
            }
            c->Winset_CIO(m.Str(0).c_str(), p, n);
            delete[] p;
            return;
        }
        case proto::MSG_WINGET: Winget(m); return;
        case proto::MSG_WINCLONE: c->Winclone_CIO(m.Str(0).c_str(), m.Str(1).c_str()); return;
        case proto::MSG_ELEMTYPE: {
            const char* t = c->GetElementType_CIO(m.Str(0).c_str());
            // The request number is sent back so that the world can match the reply to its
            // question; an unknown element gives an empty type.
            world_.Send(Message(proto::MSG_ELEMTYPE_REPLY).U(m.Int(0)).S(t ? t : ""));
            return;
        }
        case proto::MSG_SHOW: c->ShowElement_CIO(m.Str(0).c_str(), (unsigned char)m.Int(0)); return;
        case proto::MSG_TITLE: c->SetTitle_CIO(m.Str(0).c_str(), int(m.Int(0))); return;
        case proto::MSG_WINDOWMODE: c->SetWindowMode_CIO((unsigned short)m.Int(0)); return;
        case proto::MSG_SKIN: {
            // A skin is kept for the world the client is logged into, under
            // that world's name, whatever name the message gives: a world
            // cannot fill the skins folder with copies for other names.
            const std::string& world = m.Str(1).empty() ? m.Str(1) : worldName_;
            c->LoadSkin_CIO(m.Str(0).empty() ? nullptr : m.Str(0).c_str(),
                            world.empty() ? nullptr : world.c_str(), (unsigned short)m.Int(0));
            return;
        }
        case proto::MSG_INITMACROS: c->InitMacros_CIO(); return;
        case proto::MSG_RESET:
            // The model lets go of its icons before the client's resources are reset, while the
            // client still has them.
            model_.Reset();
            c->ResetResources_CIO();
            return;
        case proto::MSG_QUIT: {
            // The answer to this client's BYE: the world closes the connection
            // now, so the client need not wait for the close to be seen.
            const bool answered = quitAsked_;
            quitDone_ = true;
            c->Quit_CIO();
            // The call-back may have closed or replaced the connection, so the state is looked at
            // again. quitAsked_ makes this close a quiet one.
            if (answered && state_ == PLAYING)
                CloseWorld(CLOSE_LOST, std::string());
            return;
        }
        case proto::MSG_TICK:
            tickLag_ = m.Int(0) / 1000.0;
            owner_->SetTickLag(tickLag_);
            return;
        case proto::MSG_PROMPT: Prompt(m); return;
        case proto::MSG_PROMPT_CLOSE:
            promptValues_.clear();
            c->DestroyPopups_CIO();
            c->ResetPrompt_CIO();
            return;
        case proto::MSG_RESOURCE_OFFER: Offer(m); return;
        case proto::MSG_RESOURCE: Arrived(m); return;
        case proto::MSG_FILE:
        case proto::MSG_BROWSE_FILE:
        case proto::MSG_EXTRACT:
        case proto::MSG_FONT: UseResource(m); return;
        case proto::MSG_SOUND_FILE:
            // At the limit a known sound number may still be given a new file; just new numbers
            // are refused.
            if (sounds_.size() >= kMaxResources && !sounds_.count(m.Int(0))) {
                Debug("Sound " + std::to_string(m.Int(0)) + " refused: too many sounds.");
                return;
            }
            // Recorded even with sound off, so that LookupSound can fetch the file when the player
            // turns it on.
            sounds_[m.Int(0)] = {m.Str(0), m.Int(1)};
            // The player's "sound" option off: no music or sound is fetched.
            if (SoundOn())
                UseResource(m);
            return;
        case proto::MSG_SOUND: PlaySound(m); return;
        case proto::MSG_LINK: c->HandleLink_CIO(m.Str(0).c_str()); return;
        case proto::MSG_PROFILE: Profile(m); return;
        case proto::MSG_NETPROFILE: NetProfile(m); return;
        case proto::MSG_HOSTING: Hosting(m); return;
        case proto::MSG_DOWNLOAD_OFFER: DownloadOffer(m); return;
        case proto::MSG_DOWNLOAD_DATA: DownloadData(m); return;
        case proto::MSG_DOWNLOAD_END: DownloadEnd(m); return;
        case proto::MSG_UPLOAD_WANT: UploadWant(m); return;
        case proto::MSG_RUN: {
            auto r = resources_.find(m.Str(0));
            if (r == resources_.end()) {
                Debug("Resource \"" + m.Str(0) + "\" to open is unknown.");
                return;
            }
            // The number travels through the client as an opaque value and comes back in
            // ContinueWithRun. Numbers grow, so the first entry of the map is the oldest question,
            // which is dropped when more than 64 are open.
            uint32_t id = ++lastRun_;
            runs_[id] = m.Str(0);
            if (runs_.size() > 64)
                runs_.erase(runs_.begin());
            c->ConfirmRun_CIO(r->second.first.c_str(), 0, INT_PTR(id));
            return;
        }
        case proto::MSG_STOP_SOUNDS: c->StopSounds_CIO(); return;
        default: model_.Apply(m); return;
        }
    }

    // ---- prompts ----

    // A world's prompt: the client's prompt call-back of its kind. The values of
    // a list or alert wait for the client's GetCommandArgValuesList.
    void Prompt(const Message& m)
    {
        VulkClient* c = owner_;
        // These pointers read from the message and hold for the length of the call-back.
        const char* cmd = m.Str(0).c_str();
        const char* label = m.Str(1).c_str();
        const char* def = m.Str(2).c_str();
        const char* help = m.Str(3).c_str();
        bool none = m.Int(1) != 0;
        switch (m.Int(0)) {
        case proto::PROMPT_TEXT: c->PromptText_CIO(cmd, label, def, help, none); break;
        case proto::PROMPT_PASSWORD: c->PromptCommandText_CIO(cmd, label, def, help, none); break;
        case proto::PROMPT_MESSAGE: c->PromptMessage_CIO(cmd, label, def, help, none); break;
        case proto::PROMPT_COLOR: c->PromptColor_CIO(cmd, label, def, help, none); break;
        case proto::PROMPT_NUMBER: {
            char* end = nullptr;
            // The limits come as text, and a text without a number reads as 0. If either is NaN,
            // both become 0.
            float lo = std::strtof(m.Str(4).c_str(), &end), hi = std::strtof(m.Str(5).c_str(), &end);
            if (!(lo == lo) || !(hi == hi)) // NaN
                lo = hi = 0;
            c->PromptNum_CIO(cmd, label, def, help, none, lo, hi);
            break;
        }
        case proto::PROMPT_LIST:
        case proto::PROMPT_ALERT:
            // Stored before the client is called, because it fetches the values through
            // GetCommandArgValuesList and may do so from inside that call. The key is trimmed in
            // the same way there.
            promptValues_[Trim(m.Str(0).c_str())] = m.list;
            if (promptValues_.size() > 64)
                promptValues_.erase(promptValues_.begin());
            if (m.Int(0) == proto::PROMPT_LIST)
                c->PromptList_CIO(cmd, label, def, help, none);
            else
                c->PromptAlert_CIO(cmd, label, def, help, none);
            break;
        case proto::PROMPT_FILE:
            // The two lowest bits of the last number switch two separate options of the file
            // prompt.
            c->PromptFile_CIO(cmd, label, def, help, none, (m.Int(2) & 1) != 0, (m.Int(2) & 2) != 0, 0);
            break;
        }
    }

    // ---- resources ----

    static constexpr size_t kMaxResources = 4096;
    static constexpr size_t kMaxWaitingUses = 256;

    void Debug(const std::string& line) { owner_->PutsDebug_CIO((line + "\n").c_str()); }

    // The cache's checksum and size of a file, or false when it cannot be read.
    static bool FileCrc(const char* path, uint32_t& crc, uint32_t& size)
    {
        FILE* f = path ? std::fopen(path, "rb") : nullptr;
        if (!f)
            return false;
        // The start value must match the one used by whoever made the offer, and the sum is
        // carried from piece to piece. An empty file keeps the start value.
        crc = 0xFFFFFFFFu;
        size = 0;
        char buf[16384];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            crc = proto::ResourceCrc(buf, n, crc);
            size += uint32_t(n);
        }
        std::fclose(f);
        return true;
    }

    // A file the world has: known when the cache holds it with that checksum,
    // else asked for.
    void Offer(const Message& m)
    {
        const std::string& name = m.Str(0);
        // Comes before the name is turned into a path, so that a world cannot point outside the
        // cache folder.
        if (!proto::ValidResourceName(name)) {
            Debug("Resource \"" + name + "\" refused: not a plain file name.");
            return;
        }
        // Files here and files on their way count together against the limit. A new offer for a
        // file that is already known is let through.
        if (resources_.size() + wanted_.size() >= kMaxResources && !resources_.count(name)) {
            Debug("Resource " + name + " refused: the world has " + std::to_string(kMaxResources) + " already.");
            return;
        }
        const char* path = GetRscFile(name.c_str());
        uint32_t crc = 0, size = 0;
        // A cached file is used when both checksum and size agree, which saves the transfer; a
        // missing or changed one is asked for.
        if (path && FileCrc(path, crc, size) && crc == m.Int(0) && size == m.Int(1)) {
            Known(name, path, (unsigned char)m.Int(2));
            return;
        }
        // Checksum and kind are kept from the offer, and Arrived holds the file against them.
        wanted_[name] = {m.Int(0), m.Int(2)};
        // Until it is here, pictures named by it wait for it (not the old file).
        resources_.erase(name);
        orvanelib.ExpectResource(name.c_str());
        world_.Send(Message(proto::MSG_RESOURCE_WANT).S(name));
    }

    void Known(const std::string& name, const std::string& path, unsigned char kind)
    {
        // Registered before the waiting uses run, because they look the name up.
        orvanelib.AddResource(name.c_str(), path.c_str(), kind);
        resources_[name] = {path, kind};
        auto w = waiting_.find(name);
        if (w == waiting_.end())
            return;
        // The list is taken out and its entry erased first: a replayed use can put itself into the
        // waiting list again and would change the container being walked.
        std::vector<Message> uses = std::move(w->second);
        waiting_.erase(w);
        for (const Message& u : uses) {
            if (u.type == proto::MSG_SOUND)
                PlaySound(u);
            else
                UseResource(u);
        }
    }

    // The file asked for: checked against its offer, written beside its place
    // in the cache and then moved there.
    void Arrived(const Message& m)
    {
        const std::string& name = m.Str(0);
        auto w = wanted_.find(name);
        // Nothing is written that this client did not ask for. Each request is good for one
        // answer, as its entry is erased below.
        if (w == wanted_.end()) {
            Debug("Resource \"" + name + "\" was not asked for; dropped.");
            return;
        }
        uint32_t crc = proto::ResourceCrc(m.Str(1).data(), m.Str(1).size());
        uint32_t want = w->second.first;
        unsigned char kind = (unsigned char)w->second.second;
        wanted_.erase(w);
        // The bytes must match the earlier offer as well as the checksum sent with them. A file
        // that changed in between is dropped too, together with the uses that waited for it.
        if (crc != want || crc != m.Int(0)) {
            Debug("Resource " + name + " arrived damaged; dropped.");
            waiting_.erase(name);
            orvanelib.AbandonResource(name.c_str());
            return;
        }
        const char* p = GetRscFile(name.c_str());
        std::string path = p ? p : "";
        // Written under another name and then moved, so that a failed write does not leave half a
        // file under the real name.
        std::string tmp = path + ".part";
        FILE* f = path.empty() || !CreatePathTo(path.c_str()) ? nullptr : std::fopen(tmp.c_str(), "wb");
        bool ok = f && std::fwrite(m.Str(1).data(), 1, m.Str(1).size(), f) == m.Str(1).size();
        // Closing writes out the last buffer and can fail on a full disk, so its result counts
        // too.
        if (f)
            ok = std::fclose(f) == 0 && ok;
        if (!ok || !MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            std::remove(tmp.c_str());
            Debug("Resource " + name + " could not be written into the cache.");
            waiting_.erase(name);
            orvanelib.AbandonResource(name.c_str());
            return;
        }
        Known(name, path, kind);
    }

    // A use of a resource; one still on its way waits for it.
    void UseResource(const Message& m)
    {
        // FILE names its target first and the resource second; in the other types that come here
        // the resource is the first text.
        const std::string& name = m.type == proto::MSG_FILE ? m.Str(1) : m.Str(0);
        if (m.type == proto::MSG_SOUND_FILE && (m.Int(0) == 0xffff || (m.Int(1) & 0xff) == 0))
            return; // a control id or a kind without a file
        auto r = resources_.find(name);
        if (r == resources_.end()) {
            // A file that was asked for but is not here yet keeps the use for Known to replay, up
            // to a limit per file. The list is created when the first use arrives.
            if (wanted_.count(name) && waiting_[name].size() < kMaxWaitingUses) {
                waiting_[name].push_back(m);
                return;
            }
            Debug("Resource \"" + name + "\" is unknown.");
            return;
        }
        uint32_t crc = 0, size = 0;
        FILE* f = nullptr;
        // Size and checksum are taken from the file as it is now, then it is opened again so that
        // the client reads from its start.
        if (!FileCrc(r->second.first.c_str(), crc, size) || !(f = std::fopen(r->second.first.c_str(), "rb"))) {
            Debug("Resource " + name + " is gone from the cache.");
            return;
        }
        unsigned char kind = r->second.second;
        VulkClient* c = owner_;
        switch (m.type) {
        case proto::MSG_FILE: c->PutsControlFile_CIO(f, long(size), crc, kind, name.c_str(), m.Str(0).c_str()); break;
        case proto::MSG_BROWSE_FILE: c->BrowseResource_CIO(f, long(size), crc, kind, name.c_str(), m.Str(1).c_str()); break;
        case proto::MSG_EXTRACT: c->ExtractResource_CIO(f, long(size), crc, kind, name.c_str()); break;
        case proto::MSG_FONT: c->InstallFont_CIO(f, long(size), crc, kind, name.c_str()); break;
        case proto::MSG_SOUND_FILE: c->StoreSound_CIO(m.Int(0), int(m.Int(1)), f, long(size)); break;
        }
        // The file is closed here for all types, so a call-back must neither close it nor read
        // from it later.
        std::fclose(f);
    }

    // ---- links and downloads ----

    bool HandleLink(const char* link) override
    {
        // The link forms known without a connection come first; what is left is tried as a command
        // or a world address.
        if (ClientLink::HandleLink(link))
            return true;
        std::string l = Trim(link);
        auto starts = [&](const char* p) { return StartsNoCase(l, p); };
        // Links into the world that plays: its commands.
        std::string cmd;
        if (starts("orvane://?") || starts("orvane://#"))
            cmd = l.substr(9);
        else if (starts("orvane:///"))
            cmd = l.substr(10);
        else if (!l.empty() && (l[0] == '?' || l[0] == '#'))
            cmd = l;
        if (!cmd.empty()) {
            // These links speak to the world being played; without one they are not handled, and
            // the text is not tried as an address.
            if (state_ != PLAYING)
                return false;
            return world_.Send(Message(proto::MSG_COMMAND).S(cmd).U(0));
        }
        if (starts("orvane://") || OrvaneLib::IsRemoteUrl(l.c_str()))
            return ConnectToServer(l.c_str());
        return false;
    }

    // One download. The file stays null until the player has agreed, and done does not exceed
    // total, because DownloadData refuses any piece that would pass it.
    struct Download {
        std::string name, path;
        uint32_t total = 0, done = 0, crc = 0xFFFFFFFFu;
        FILE* file = nullptr;
    };
    static constexpr size_t kMaxDownloads = 16;

    void DownloadOffer(const Message& m)
    {
        uint32_t id = m.Int(0);
        // A number in use must not be offered again: it would replace a record whose file is open.
        if (downloads_.count(id) || downloads_.size() >= kMaxDownloads) {
            Debug("Download " + std::to_string(id) + " refused: " +
                  (downloads_.count(id) ? "its number is in use." : "too many at once."));
            world_.Send(Message(proto::MSG_DOWNLOAD_ACCEPT).U(id).U(0));
            return;
        }
        // Only the file's own name is suggested: no folder of the world's choosing.
        std::string name = m.Str(0);
        // Cuts after the last slash, backslash or colon: "x/y:z.txt" leaves "z.txt".
        size_t slash = name.find_last_of("/\\:");
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        Download& d = downloads_[id];
        d.name = name;
        d.total = m.Int(1);
        // The name is passed from the local copy, not from the record, which the client may remove
        // at once by cancelling.
        owner_->ConfirmDownload_CIO(name.c_str(), 0, INT_PTR(id));
    }

    void ContinueWithDownload(const char* path, int ok, INT_PTR opaque) override
    {
        uint32_t id = uint32_t(opaque);
        auto it = downloads_.find(id);
        // The question may be answered after the download was cancelled, and a second answer must
        // not open a second file.
        if (it == downloads_.end() || it->second.file)
            return;
        if (ok && path && *path) {
            it->second.path = path;
            // The bytes go into a ".part" file next to the target; the chosen path is touched when
            // the download has proved complete.
            it->second.file = std::fopen((it->second.path + ".part").c_str(), "wb");
            if (!it->second.file)
                owner_->PutsStatus_CIO(("Unable to write " + proto::EscapeMarkup(path) + ".\n").c_str());
        }
        // Refused by the player and failed to open look the same to the world: it is told not to
        // send, and the record goes.
        bool accepted = it->second.file != nullptr;
        if (state_ == PLAYING)
            world_.Send(Message(proto::MSG_DOWNLOAD_ACCEPT).U(id).U(accepted ? 1 : 0));
        if (!accepted)
            downloads_.erase(it);
    }

    void EndDownload(uint32_t id, bool keep, bool tell)
    {
        auto it = downloads_.find(id);
        if (it == downloads_.end())
            return;
        Download& d = it->second;
        if (d.file) {
            std::fclose(d.file);
            // The part file is closed before it is moved, since Windows does not move a file
            // opened this way. Unless it is kept and moved it is removed.
            std::string part = d.path + ".part";
            if (!keep || !MoveFileExA(part.c_str(), d.path.c_str(), MOVEFILE_REPLACE_EXISTING))
                std::remove(part.c_str());
        }
        bool started = d.file != nullptr;
        downloads_.erase(it);
        // The call-back comes after the record is gone, and is left out for a download that had
        // not begun.
        if (tell && started)
            owner_->DownloadDone_CIO();
    }

    void DownloadData(const Message& m)
    {
        auto it = downloads_.find(m.Int(0));
        const std::string& bytes = m.Str(0);
        // Pieces must come without gaps or repeats: the offset has to equal the bytes written so
        // far. With 100 of 120 bytes here, a piece of 30 is refused, since 20 remain. Any mismatch
        // ends the download.
        if (it == downloads_.end() || !it->second.file || m.Int(1) != it->second.done ||
            bytes.size() > it->second.total - it->second.done) {
            Debug("Download " + std::to_string(m.Int(0)) + ": data out of place; the download stops.");
            world_.Send(Message(proto::MSG_DOWNLOAD_ACCEPT).U(m.Int(0)).U(0));
            EndDownload(m.Int(0), false, true);
            return;
        }
        Download& d = it->second;
        if (std::fwrite(bytes.data(), 1, bytes.size(), d.file) != bytes.size()) {
            owner_->PutsStatus_CIO(("Unable to write " + proto::EscapeMarkup(d.path) + ".\n").c_str());
            world_.Send(Message(proto::MSG_DOWNLOAD_ACCEPT).U(m.Int(0)).U(0));
            EndDownload(m.Int(0), false, true);
            return;
        }
        d.done += uint32_t(bytes.size());
        // Summed as the pieces come, so the finished file need not be read again.
        d.crc = proto::ResourceCrc(bytes.data(), bytes.size(), d.crc);
        owner_->DownloadProgress_CIO(d.name.c_str(), long(d.total), long(d.done));
    }

    void DownloadEnd(const Message& m)
    {
        auto it = downloads_.find(m.Int(0));
        if (it == downloads_.end())
            return;
        // Kept when all bytes came and the checksum agrees; a shortfall alone is enough to drop
        // it.
        bool good = it->second.file && it->second.done == it->second.total && it->second.crc == m.Int(1);
        if (!good)
            owner_->PutsStatus_CIO(("The download of " + proto::EscapeMarkup(it->second.name) +
                                    " arrived damaged and was not kept.\n").c_str());
        EndDownload(m.Int(0), good, true);
    }

    void CancelDownload() override
    {
        // Takes the first entry anew in each round, because EndDownload erases it and its
        // call-back may change the map. The record is erased in each round, so the loop ends.
        while (!downloads_.empty()) {
            uint32_t id = downloads_.begin()->first;
            if (state_ == PLAYING)
                world_.Send(Message(proto::MSG_DOWNLOAD_ACCEPT).U(id).U(0));
            EndDownload(id, false, true);
        }
    }

    // Drops downloads without telling client or world, and with them the uploads, the open
    // questions about running files and the list of chosen files: the next world must not profit
    // from choices made for this one.
    void AbortDownloads()
    {
        while (!downloads_.empty())
            EndDownload(downloads_.begin()->first, false, false);
        runs_.clear();
        while (!uploads_.empty())
            EndUpload(uploads_.begin()->first, false, false);
        chosenFiles_.clear();
    }

    // ---- uploads ----

    struct Upload {
        std::string name, path;
        uint32_t total = 0, done = 0, crc = 0xFFFFFFFFu;
        FILE* file = nullptr;
    };
    static constexpr size_t kMaxUploads = 4;
    static constexpr size_t kMaxChosenFiles = 64;
    // UploadStep sends up to four of these per turn, 64 KB, before the message loop runs again.
    static constexpr uint32_t kUploadPiece = 16384;

    // A file answer (".prompt 'PATH'", an apostrophe of the path written
    // "\'"): the world may ask for that file, and for no other.
    void NoteChosenFile(const std::string& answer)
    {
        std::string a = Trim(answer.c_str());
        if (a.size() < 3 || a.front() != '\'' || a.back() != '\'')
            return;
        std::string path;
        for (size_t i = 1; i + 1 < a.size(); ++i) {
            // An escaped apostrophe inside the path loses its backslash. The last test leaves a
            // backslash in front of the closing apostrophe alone, so a path that ends in one keeps
            // it.
            if (a[i] == '\\' && a[i + 1] == '\'' && i + 2 < a.size())
                ++i;
            path += a[i];
        }
        if (chosenFiles_.size() >= kMaxChosenFiles)
            chosenFiles_.erase(chosenFiles_.begin());
        chosenFiles_.insert(path);
    }

    void RefuseUpload(uint32_t id, const std::string& why)
    {
        Debug("Upload " + std::to_string(id) + " refused: " + why);
        // An UPLOAD_END with its last flag at 0 tells the world that nothing, or nothing complete,
        // will come.
        world_.Send(Message(proto::MSG_UPLOAD_END).U(id).U(0).U(0));
    }

    void UploadWant(const Message& m)
    {
        const uint32_t id = m.Int(0);
        const std::string& path = m.Str(0);
        // The number and the limit are checked before the path, so a request that cannot be served
        // does not touch the disk.
        if (uploads_.count(id) || uploads_.size() >= kMaxUploads)
            return RefuseUpload(id, uploads_.count(id) ? "its number is in use." : "too many at once.");
        // Only a file the player chose in this world's file prompt leaves the machine.
        if (!chosenFiles_.count(path))
            return RefuseUpload(id, "the player did not choose that file.");
        FILE* f = std::fopen(path.c_str(), "rb");
        long size = -1;
        if (f && std::fseek(f, 0, SEEK_END) == 0)
            size = std::ftell(f);
        // The size must fit the protocol's 32 bits, and the file is wound back to its start after
        // being measured. A failed seek leaves the size at -1.
        if (!f || size < 0 || uint64_t(size) > 0xFFFFFFFFull || std::fseek(f, 0, SEEK_SET) != 0) {
            if (f)
                std::fclose(f);
            return RefuseUpload(id, "the file cannot be read.");
        }
        Upload& u = uploads_[id];
        u.path = path;
        size_t slash = path.find_last_of("/\\:");
        u.name = slash == std::string::npos ? path : path.substr(slash + 1);
        u.total = uint32_t(size);
        u.file = f;
        // Copies, because the client may cancel from inside the call-back, which destroys the
        // record they come from.
        const std::string name = u.name;
        const uint32_t total = u.total;
        // Carries the number and not a pointer: the step looks the upload up again and finds
        // nothing if it was cancelled in between.
        Later([this, id] { UploadStep(id); });
        owner_->UploadProgress_CIO(name.c_str(), long(total), 0);
    }

    // A few pieces a turn of the message loop, so progress shows and a
    // cancel arrives between them.
    void UploadStep(uint32_t id)
    {
        auto it = uploads_.find(id);
        if (it == uploads_.end() || state_ != PLAYING)
            return;
        Upload& u = it->second;
        char buf[kUploadPiece];
        for (int piece = 0; piece < 4 && u.done < u.total; ++piece) {
            // The last piece is shorter: 40000 bytes go as 16384, 16384 and 7232.
            size_t want = std::min<size_t>(sizeof buf, u.total - u.done);
            size_t n = std::fread(buf, 1, want, u.file);
            // The file became shorter or unreadable since it was measured; the world is told that
            // the upload failed.
            if (n != want) {
                Debug("Upload " + std::to_string(id) + ": " + u.name + " could not be read to its end.");
                world_.Send(Message(proto::MSG_UPLOAD_END).U(id).U(0).U(0));
                EndUpload(id, true, false);
                return;
            }
            // The offset is the count before this piece, so the receiver can check that pieces
            // follow one another.
            world_.Send(Message(proto::MSG_UPLOAD_DATA).U(id).U(u.done).S(std::string(buf, n)));
            u.crc = proto::ResourceCrc(buf, n, u.crc);
            u.done += uint32_t(n);
            const std::string name = u.name;
            const uint32_t total = u.total, done = u.done;
            owner_->UploadProgress_CIO(name.c_str(), long(total), long(done));
            // The call-back may have cancelled the upload.
            if (uploads_.find(id) == uploads_.end())
                return;
        }
        if (u.done < u.total) {
            Later([this, id] { UploadStep(id); });
            return;
        }
        // Closes the upload with the checksum over all pieces and the flag for success. A file of
        // zero bytes comes straight here, with the start value as its checksum.
        world_.Send(Message(proto::MSG_UPLOAD_END).U(id).U(u.crc).U(1));
        EndUpload(id, true, false);
    }

    void EndUpload(uint32_t id, bool tell, bool toWorld)
    {
        // With tell the client hears that the upload is over; with toWorld a playing world is told
        // that it was broken off. The record is erased before either, so a re-entrant call finds
        // it gone.
        auto it = uploads_.find(id);
        if (it == uploads_.end())
            return;
        if (it->second.file)
            std::fclose(it->second.file);
        uploads_.erase(it);
        if (toWorld && state_ == PLAYING)
            world_.Send(Message(proto::MSG_UPLOAD_END).U(id).U(0).U(0));
        if (tell)
            owner_->UploadDone_CIO();
    }

    void CancelUpload() override
    {
        while (!uploads_.empty())
            EndUpload(uploads_.begin()->first, true, true);
    }

    // The player agreed (or not) to open a file of the world's.
    void ContinueWithRun(int ok, INT_PTR opaque) override
    {
        auto it = runs_.find(uint32_t(opaque));
        if (it == runs_.end())
            return;
        // Copied before the entry that holds it is erased. One question allows one run, whatever
        // the answer was.
        std::string name = it->second;
        runs_.erase(it);
        auto r = resources_.find(name);
        // The resource may have been dropped or offered anew while the player was deciding.
        if (!ok || r == resources_.end())
            return;
        uint32_t crc = 0, size = 0;
        FILE* f = nullptr;
        if (!FileCrc(r->second.first.c_str(), crc, size) || !(f = std::fopen(r->second.first.c_str(), "rb")))
            return;
        owner_->RunLink_CIO(f, long(size), crc, r->second.second, r->second.first.c_str());
        std::fclose(f);
    }

    // ---- sounds ----

    static float FloatOf(uint32_t bits)
    {
        float f;
        // The number carries the bit pattern of a 32-bit float. Copying the bytes is the defined
        // way to reinterpret them in C++.
        std::memcpy(&f, &bits, sizeof f);
        return f == f ? f : 0.0f; // NaN reads as 0
    }

    static bool SoundOn() { return std::strcmp(GetConfig("sound", "on", 1), "off") != 0; }

    void PlaySound(const Message& m)
    {
        if (!SoundOn())
            return;
        // A sound whose file is still on its way plays when the file is in.
        auto known = sounds_.find(m.Int(0));
        // The command waits in the same list as uses of the file, and Known brings it back here.
        // Once a list is full, further commands are dropped.
        if (known != sounds_.end() && wanted_.count(known->second.first)) {
            std::vector<Message>& w = waiting_[known->second.first];
            if (w.size() < kMaxWaitingUses)
                w.push_back(m);
            return;
        }
        Sound s;
        s.id = m.Int(0);
        // Values from the world are brought into the client's ranges here: a repeat above 2
        // becomes 0 and a volume above 255 becomes 255.
        s.repeat = m.Int(1) > 2 ? 0 : m.Int(1);
        s.wait = (uint8_t)m.Int(2);
        // The low byte is read as signed, so 0xff means -1; pan below does the same with 16 bits.
        s.channel = (int8_t)(m.Int(3) & 0xff);
        s.frequency = FloatOf(m.Int(4));
        s.pan = (int16_t)(m.Int(5) & 0xffff);
        s.volume = (uint16_t)(m.Int(6) > 255 ? 255 : m.Int(6));
        s.flags = (uint8_t)m.Int(7);
        s.priority = (uint8_t)m.Int(8);
        s.environment = (int8_t)(m.Int(9) & 0xff);
        if (s.environment > 25)
            s.environment = -1;
        s.x = FloatOf(m.Int(10));
        s.y = FloatOf(m.Int(11));
        s.z = FloatOf(m.Int(12));
        s.falloff = FloatOf(m.Int(13));
        s.soundFlags = (uint8_t)m.Int(14);
        // The first 18 numbers fill the channel's reverb and the next 23 the environment: number
        // 18 lands in environmentProps[0]. Numbers past 41 are passed over, and places without a
        // number keep what Sound starts with.
        for (size_t i = 0; i < m.list.size() && i < 18 + 23; ++i) {
            float v = std::strtof(m.list[i].c_str(), nullptr);
            (i < 18 ? s.channelReverb[i] : s.environmentProps[i - 18]) = v == v ? v : 0.0f;
        }
        owner_->SoundCommand_CIO(&s);
    }

    bool LookupSound(uint32_t id) override
    {
        auto it = sounds_.find(id);
        // The file must already be in the cache; a sound that is still on its way gives false.
        if (it == sounds_.end() || !resources_.count(it->second.first))
            return false;
        // Rebuilds the message that named the file and uses it again, which hands the file to the
        // client.
        UseResource(Message(proto::MSG_SOUND_FILE).U(id).U(it->second.second).S(it->second.first));
        return true;
    }

    // A resource pack of the game: each entry into the cache, known by name
    // from then on (not only for one world).
    bool ImportResources(const char* path) override
    {
        FILE* f = path ? std::fopen(path, "rb") : nullptr;
        if (!f)
            return false;
        std::string bytes;
        char buf[65536];
        size_t n;
        // Stops soon after 256 MB, so an oversized pack is noticed without being read to its end.
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() <= (256u << 20))
            bytes.append(buf, n);
        std::fclose(f);
        std::vector<pack::Entry> entries;
        std::string why;
        size_t skipped = 0;
        // The size is tested first, since a pack that is too large was read just in part.
        if (bytes.size() > (256u << 20) ||
            !pack::Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), entries, why, &skipped)) {
            Debug(std::string("Resource pack ") + path + " refused: " + (why.empty() ? "too large" : why) + ".");
            return false;
        }
        if (skipped)
            Debug(std::string("Resource pack ") + path + ": " + std::to_string(skipped) +
                  " entries without a plain file name were skipped.");
        for (const pack::Entry& e : entries) {
            const char* p = GetRscFile(e.name.c_str());
            std::string target = p ? p : "";
            std::string tmp = target + ".part";
            FILE* out = target.empty() || !CreatePathTo(target.c_str()) ? nullptr : std::fopen(tmp.c_str(), "wb");
            // An entry is a range of the pack held in memory, and it is written and moved into
            // place as Arrived does it.
            bool ok = out && std::fwrite(bytes.data() + e.offset, 1, e.size, out) == e.size;
            if (out)
                ok = std::fclose(out) == 0 && ok;
            if (!ok || !MoveFileExA(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                std::remove(tmp.c_str());
                Debug("Resource " + e.name + " could not be written into the cache.");
                // One entry that cannot be written does not stop the others, and the result is
                // still true.
                continue;
            }
            // Registered with the library but not in resources_, so ForgetResources leaves it in
            // place when a world closes.
            orvanelib.AddResource(e.name.c_str(), target.c_str(), e.kind);
        }
        return true;
    }

    void ForgetResources()
    {
        sounds_.clear();
        // Withdraws the names that this world brought; the files stay in the cache, where a later
        // offer with the same checksum finds them.
        for (const auto& r : resources_)
            orvanelib.RemoveResource(r.first.c_str());
        resources_.clear();
        // Look-ups still waiting for a file run without a record.
        for (const auto& w : wanted_)
            orvanelib.AbandonResource(w.first.c_str());
        wanted_.clear();
        waiting_.clear();
    }

    // The client fills the records; the answer holds every parameter found,
    // named element.parameter.
    void Winget(const Message& m)
    {
        const std::string& ids = m.Str(0);
        int count = int(m.list.size());
        IParam* p = new IParam[count > 0 ? count : 1];
        // Remembers the array made here, because the client may put one of its own in its place.
        IParam* given = p;
        for (int i = 0; i < count; ++i)
            p[i].name = m.list[size_t(i)].c_str();
        owner_->Winget_CIO(ids.empty() ? nullptr : ids.c_str(), &p, &count);
        Message reply(proto::MSG_WINGET_REPLY);
        reply.U(m.Int(0));
        for (int i = 0; p && i < count; ++i) {
            std::string name = p[i].name.Get();
            if (name.empty())
                continue; // the terminating record of a list answer
            // In the array made here the names are bare: parameters not marked as taken are
            // skipped, and the others get the element in front, so "size" asked of "map" becomes
            // "map.size". A list supplied by the client is taken with its names as they are.
            if (p == given && !ids.empty()) {
                if (!p[i].taken)
                    continue;
                name = ids + "." + name;
            }
            reply.L(name).L(p[i].value.Get());
        }
        // Frees whatever p points to now, so an array that the client puts in must come from
        // new[].
        delete[] p;
        world_.Send(reply);
    }

    State state_ = IDLE;
    Wire world_;
    Wire pager_;
    proto::Session session_{proto::Session::CLIENT};
    proto::Session pagerSession_{proto::Session::PAGER_CLIENT};
    GlobalTimer retryTimer_;
    GlobalTimer sliceTimer_;  // the next slice of the world's messages
    bool sliced_ = false;     // a slice is due: reads wait for it
    bool closing_ = false;    // the world closed or failed: handle what came, then close
    bool peerClosed_ = false; // the world closed: read to the end
    int lookup_ = 0;
    // Changes when a connection begins and when one closes; Work uses it to see that its
    // connection is gone.
    unsigned gen_ = 0;
    int pagerRetries_ = 0;
    bool pagerReady_ = false;
    bool launched_ = false;
    bool guest_ = false;
    // Set by GuestLogin and cleared by Decide before it asks, so it tells of a choice made during
    // that one question.
    bool guestAsked_ = false;
    bool quitAsked_ = false;
    bool quitDone_ = false;
    bool shutdown_ = false;
    unsigned source_ = 0;
    std::string address_;
    uint16_t port_ = 0;
    std::string key_;
    std::string player_;
    std::string worldName_; // from WELCOME
    // Set while this client hosts a world; its presence unlocks the host's commands and messages.
    std::string hostToken_;
    double tickLag_ = 0;
    double configuredLag_ = 0;
    ModelHost host_;
    world::Model model_;
    std::string verbText_;
    std::string argText_;
    std::map<std::string, std::pair<std::string, unsigned char>> resources_; // name -> path, kind
    std::map<std::string, std::pair<uint32_t, uint32_t>> wanted_;           // name -> crc, kind
    std::map<std::string, std::vector<Message>> waiting_;                   // uses of a wanted file
    std::map<std::string, std::vector<std::string>> promptValues_;          // command -> list values
    std::map<uint32_t, std::pair<std::string, uint32_t>> sounds_;           // sound id -> resource, kind
    std::map<uint32_t, Download> downloads_;
    std::map<uint32_t, Upload> uploads_;
    std::set<std::string> chosenFiles_;   // file answers of this world
    std::map<uint32_t, std::string> runs_;                                  // asked to open -> resource
    uint32_t lastRun_ = 0;
    std::string crypt_;          // the key's password crypt, in memory only; wiped when done
    std::string keyedLogin_;     // the key this connection logs in with, empty for a guest
    std::string loginKey_;       // the key logged in with, while playing
    std::vector<std::string> keyNames_;
    GlobalTimer hostTimer_;
    int hostPolls_ = 0;
};

// Defined down here because it needs the complete WorldLink. The server object is cast to its
// client side, whose link holds the connection; without such a link the request fails.
bool HostLink::SendHost(uint32_t action, const std::string& value)
{
    VulkClient* c = dynamic_cast<VulkClient*>(owner_);
    WorldLink* w = c ? dynamic_cast<WorldLink*>(c->Link()) : nullptr;
    return w && w->SendHost(action, value);
}

bool HostLink::RequestNetworkProfile()
{
    VulkClient* c = dynamic_cast<VulkClient*>(owner_);
    WorldLink* w = c ? dynamic_cast<WorldLink*>(c->Link()) : nullptr;
    return w && w->RequestNetworkProfile();
}

ClientLink* MakeWorldLink(VulkClient* owner) { return new WorldLink(owner); }
ServerLink* MakeHostLink(VulkServer* owner) { return new HostLink(owner); }

struct Registrar {
    Registrar()
    {
        // Runs when the program's static objects are built, so the factories are in place without
        // any other code naming this one.
        SetClientLinkFactory(&MakeWorldLink);
        SetServerLinkFactory(&MakeHostLink);
    }
} registrar;

} // namespace

} // namespace mirelith
