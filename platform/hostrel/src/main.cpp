// World server: hostrel WORLD [port] [-log FILE] [-bind ADDRESS] [-max N]
// [-per-address N] [-login-timeout SECONDS].
// Runs one world file for up to -max clients over the world protocol, logs an
// excerpt of every message it receives within a per-connection budget, and
// stops cleanly on Ctrl+C, Ctrl+Break, console close, or ".shutdown" from the
// host.

// The select set holds every connection the server admits and its listener
// (settings.h: kConnectionCeiling).
#define FD_SETSIZE 1024
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "game.h"
#include "mirelith/pixels.h"
#include "mirelith/protocol.h"
#include "settings.h"
#include "world.h"

#include <bcrypt.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace proto = mirelith::proto;
using proto::Message;

namespace {

// One thread does the socket work: main reads the world, opens the port and stays in Server::Run,
// which looks at this flag before each pass. OnConsoleEvent and OnSignal do no more than set it,
// because Windows calls a console handler on a thread of its own and the server's state has no
// locks. When the loop ends, Server::Shutdown tells the clients, and main signals g_stopped as its
// last act.
volatile LONG g_stop = 0;
HANDLE g_stopped = nullptr; // set once the world has shut down, for the console-close handler

// The one extra place is the listener's, which shares the read set with the connections. Winsock's
// FD_SET silently leaves a socket out of a full set, so that client would never be read.
static_assert(hostrel::kConnectionCeiling + 1 <= FD_SETSIZE, "the select set holds every connection");

constexpr size_t kMaxPending = 16u << 20; // unsent bytes before a client counts as stuck
constexpr uint64_t kClosingMs = 5000;     // a refused client that does not read is dropped after this
// Log lines: each connection may write kConnBurst at once, then kConnRate a
// second; all connections together kWorldBurst, then kWorldRate a second.
constexpr unsigned kConnBurst = 40, kConnRate = 10;
constexpr unsigned kWorldBurst = 400, kWorldRate = 100;
const char kTooLarge[] = "The world's answer was too large to send.\n";
const size_t kMaxUpload = 16u << 20;   // bytes one upload may bring

// Null when no -log was given. main opens it before the first line is logged and nulls it after
// closing it, since Log decides by this pointer alone.
std::FILE* g_log = nullptr;

void Log(const std::string& line)
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d.%03d] ", t.wHour, t.wMinute, t.wSecond,
                  t.wMilliseconds);
    std::fprintf(stdout, "%s%s\n", stamp, line.c_str());
    // Flushed line by line, so that a process ended from outside keeps the lines already logged.
    std::fflush(stdout);
    if (g_log) {
        std::fprintf(g_log, "%s%s\n", stamp, line.c_str());
        std::fflush(g_log);
    }
}

// Returning TRUE marks the event as handled, so Ctrl+C does not end the process by the default
// handler and the loop can stop by itself. The wait of 4000 ms is longer than the 3000 ms
// Server::Shutdown gives clients to read their last messages.
BOOL WINAPI OnConsoleEvent(DWORD ev)
{
    InterlockedExchange(&g_stop, 1);
    // After a close event the process ends when this returns; give the world
    // its moment to tell the clients.
    if (ev == CTRL_CLOSE_EVENT || ev == CTRL_LOGOFF_EVENT || ev == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(g_stopped, 4000);
    return TRUE;
}

void OnSignal(int) { InterlockedExchange(&g_stop, 1); }

// One client, from accept to close. An empty player means no log-in yet, and a set account means a
// challenge is out and its password is awaited. The rest of the code only sets closing or dead; in
// the running loop Reap alone closes the socket and frees the object, so a Conn& stays valid for a
// whole pass.
struct Conn {
    SOCKET sock = INVALID_SOCKET;
    // Also the player's number in Game: Join, Leave, Act, Drop and Sync are called with it, and
    // Tick names players by it.
    int id = 0;
    std::string peer;
    uint32_t addr = 0;
    uint64_t since = 0;        // accepted at (GetTickCount64)
    // Set by Refuse alone. Zero means that Expire puts no limit on the time the output takes to
    // drain.
    uint64_t closingSince = 0;
    hostrel::LogBudget budget{kConnBurst, kConnRate};
    uint64_t dropped = 0;      // lines the world's budget refused
    proto::FrameReader reader;
    proto::Session session{proto::Session::WORLD};
    std::string out;
    bool closing = false; // close once out is sent
    // Unlike closing, this gives up whatever is still in out: Reap removes the connection in the
    // same pass.
    bool dead = false;
    bool host = false;
    std::string player;
    // Starts at 1 because RunActions passes 0 for actions that expect no reply.
    uint32_t nextRequest = 1;
    std::set<uint32_t> pending;
    bool joined = false;           // walks the world's map
    std::vector<std::string> prompts; // asked and not yet answered, oldest first
    std::vector<bool> secretPrompts;  // beside prompts: a masked (password) prompt
    struct Download {
        uint32_t id;
        // Points into the resources of the server's world_, so the entry must be gone before that
        // world is replaced; Reboot clears the list first.
        const hostrel::ResourceDef* file;
        size_t sent;
        bool accepted;
    };
    std::vector<Download> downloads;
    uint32_t nextDownload = 1;
    struct Upload {
        uint32_t id;
        std::string path;
        std::string bytes;
        // Running checksum over the pieces so far, carried from one UPLOAD_DATA to the next and
        // compared when the upload ends.
        uint32_t crc;
    };
    std::vector<Upload> uploads;
    uint32_t nextUpload = 1;
    // 32-bit counters that wrap past 4 GiB. bytesOut grows when a message is queued, not when the
    // socket takes it.
    uint32_t bytesIn = 0, bytesOut = 0, msgsIn = 0, msgsOut = 0;
    uint32_t opened = 0;           // time() of the connection, for the network profile
    std::string account;           // the key whose password is asked for
    std::string nonce;             // the challenge sent for it
    hostrel::Game::Sent sent;      // what it was shown of the game
};

// Reads and checks a world file and its icons; err names the file and line.
bool ReadWorld(const std::string& worldPath, hostrel::World& world, std::string& err)
{
    std::FILE* f = std::fopen(worldPath.c_str(), "rb");
    if (!f) {
        err = "cannot open world file " + worldPath;
        return false;
    }
    std::string text;
    char buf[65536];
    size_t n;
    // A file over the limit leaves text longer than kMaxWorldFile, by at most one 64 KiB buffer.
    // It is therefore never cut down to a length that would look like a whole file.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= hostrel::kMaxWorldFile)
        text.append(buf, n);
    std::fclose(f);
    std::string why;
    if (!hostrel::ParseWorld(text, world, why)) {
        err = "world file " + worldPath + ":" + why;
        return false;
    }
    // Icons are looked up beside the world file: "worlds/a.txt" gives the folder "worlds", and a
    // plain "a.txt" gives an empty one.
    size_t slash = worldPath.find_last_of("/\\");
    if (!hostrel::LoadIcons(world, slash == std::string::npos ? std::string() : worldPath.substr(0, slash), why)) {
        err = "world file " + worldPath + ":" + why;
        return false;
    }
    return true;
}

// Owns the world, its game and the connections, and drives them from one select loop. Bytes go
// from Read through the frame reader and the session check to Handle, which deals with the log-in
// and passes the rest to Play. Commands, replies, answers and timed blocks all end in RunActions,
// whose messages Send appends to the connection's out buffer. Write empties that buffer when the
// socket has room, so no client's slowness blocks the others.
class Server {
public:
    Server(hostrel::World w, const hostrel::Options& o, std::string hostToken)
        : world_(std::move(w)), opts_(o), token_(std::move(hostToken)), lastTick_(GetTickCount())
    {
        // Built in the body, after world_ holds its final contents: Game keeps a reference to it
        // and pointers to its definitions.
        game_.reset(new hostrel::Game(world_));
        // The world file only gives the starting level. HOST_SAFETY changes it later, and a reboot
        // leaves the host's choice in place.
        safety_ = world_.safety;
    }

    // Listens on the port (0: any free one); an open port is replaced only
    // once the new one listens.
    bool Listen(uint32_t addr, uint16_t port)
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (s == INVALID_SOCKET)
            return false;
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(addr);
        sa.sin_port = htons(port);
        // A failure up to here closes the new socket only, so listen_ and port_ still describe the
        // port that was open before.
        if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(s, 16) != 0) {
            closesocket(s);
            return false;
        }
        if (listen_ != INVALID_SOCKET)
            closesocket(listen_);
        listen_ = s;
        int len = sizeof sa;
        // With port 0 the system picks the port, and only the bound socket knows which. The
        // address is read back so that port_, the log and TellHost show the real one.
        getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
        u_long nb = 1;
        // Accept calls accept until it fails, so the listener must not block, or the loop would
        // hang once the queue is empty.
        ioctlsocket(listen_, FIONBIO, &nb);
        char ip[32];
        uint32_t a = ntohl(sa.sin_addr.s_addr);
        std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
        Log("listening on " + std::string(ip) + ":" + std::to_string(ntohs(sa.sin_port)) +
            " world \"" + world_.name + "\"");
        return true;
    }

    void Run()
    {
        while (!g_stop && !stopRequested_) {
            fd_set rd, wr;
            FD_ZERO(&rd);
            FD_ZERO(&wr);
            if (listen_ != INVALID_SOCKET)
                FD_SET(listen_, &rd);
            for (auto& c : conns_) {
                // A closing connection is no longer read; it stays only until its output is gone.
                if (!c->closing)
                    FD_SET(c->sock, &rd);
                // Asked for only with data waiting. An idle socket is nearly always writable, so
                // select would return at once and the loop would spin.
                if (!c->out.empty())
                    FD_SET(c->sock, &wr);
            }
            // At most 100 ms pass before the loop looks again at the stop flag, the world's tick
            // and the time limits when no socket has news.
            timeval tv = {0, 100000};
            int n = select(0, &rd, &wr, nullptr, &tv);
            // Winsock's select fails at once when all its sets are empty, as they are with the
            // port closed and nobody connected. The short sleep keeps that case from using a whole
            // processor.
            if (n == SOCKET_ERROR) {
                Sleep(10);
                continue;
            }
            if (listen_ != INVALID_SOCKET && FD_ISSET(listen_, &rd))
                Accept();
            // Ticks and transfers come before the sockets are served. A connection Accept has just
            // added is in neither set, so it is first read and written in the next pass.
            GameTick();
            Transfers();
            for (size_t i = 0; i < conns_.size(); ++i) {
                Conn& c = *conns_[i];
                if (!c.dead && !c.closing && FD_ISSET(c.sock, &rd))
                    Read(c);
                if (!c.dead && !c.out.empty() && FD_ISSET(c.sock, &wr))
                    Write(c);
            }
            // Expire marks connections and Reap removes them, in this order and after the loop
            // over conns_, so that no index or reference in use goes stale.
            Expire();
            Reap();
            FlushDropped(false);
        }
        Shutdown(stopRequested_ ? "The host has shut the world down." : "The world is shutting down.");
    }

private:
    void Accept()
    {
        // Takes the whole queue of waiting clients in one pass; the non-blocking listener ends the
        // loop with INVALID_SOCKET.
        for (;;) {
            sockaddr_in sa = {};
            int len = sizeof sa;
            SOCKET s = accept(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
            if (s == INVALID_SOCKET)
                return;
            u_long nb = 1;
            ioctlsocket(s, FIONBIO, &nb);
            BOOL one = TRUE;
            // Messages are often small, and this turns off the delay with which TCP gathers small
            // writes.
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
            auto c = std::make_unique<Conn>();
            c->sock = s;
            // Refused connections use up a number too, so a number in the log stands for one
            // connection only.
            c->id = ++lastId_;
            c->opened = uint32_t(std::time(nullptr));
            uint32_t a = ntohl(sa.sin_addr.s_addr);
            char peer[48];
            std::snprintf(peer, sizeof peer, "%u.%u.%u.%u:%u", a >> 24, (a >> 16) & 255,
                          (a >> 8) & 255, a & 255, unsigned(ntohs(sa.sin_port)));
            c->peer = peer;
            c->addr = a;
            c->since = GetTickCount64();
            NoteWorld("#" + std::to_string(c->id) + " connected from " + c->peer);
            // The connection is not yet in conns_, so with a limit of 50 the fiftieth client finds
            // 49 and is admitted, and the next finds 50 and is refused.
            if (conns_.size() >= opts_.maxConnections) {
                RefuseNow(*c, "The world is full.");
                continue;
            }
            if (perAddress_[a] >= opts_.perAddress) {
                RefuseNow(*c, "Too many connections from your address.");
                continue;
            }
            // Counted only for admitted connections; Reap takes the same count back. Refusals
            // above must stay before this line, since RefuseNow does not undo it.
            ++perAddress_[a];
            Send(*c, Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("hostrel"));
            conns_.push_back(std::move(c));
        }
    }

    // A connection over the limits is greeted, told why and closed at once:
    // it never enters the select set.
    void RefuseNow(Conn& c, const std::string& why)
    {
        NoteWorld("#" + std::to_string(c.id) + " refused: " + why);
        std::string out;
        proto::Encode(Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("hostrel"), out);
        proto::Encode(Message(proto::MSG_REFUSE).S(why), out);
        // One attempt without waiting: the socket is non-blocking and gets no second try, as
        // nothing keeps the connection after this.
        send(c.sock, out.data(), int(out.size()), 0);
        shutdown(c.sock, SD_SEND);
        closesocket(c.sock);
    }

    // Whether one more log line of this connection fits its budget and the
    // world's; the first line after drops is preceded by their count.
    bool MayLog(Conn& c)
    {
        uint64_t now = GetTickCount64();
        if (!c.budget.Take(now))
            return false;
        if (!worldBudget_.Take(now)) {
            ++c.dropped;
            return false;
        }
        uint64_t d = c.budget.TakeDropped() + c.dropped;
        c.dropped = 0;
        worldBudget_.TakeDropped();
        // The line with the count is charged to neither budget, but it comes only with an admitted
        // line, so it can at most double the output.
        if (d)
            Log("#" + std::to_string(c.id) + " " + std::to_string(d) + " lines dropped");
        return true;
    }

    // For lines about an admitted connection. What it drops is counted on the connection, so a
    // later line can say how many are missing.
    void Note(Conn& c, const std::string& line)
    {
        if (MayLog(c))
            Log(line);
    }

    // For connections coming in or refused at the door. A refused one has no later line that could
    // carry its count, so the drops go to the world's total.
    void NoteWorld(const std::string& line)
    {
        if (worldBudget_.Take(GetTickCount64()))
            Log(line);
        else
            ++worldDropped_;
    }

    // Says how many lines were dropped for the world as a whole, at most once
    // a second (or now, when stopping).
    void FlushDropped(bool now)
    {
        worldDropped_ += worldBudget_.TakeDropped();
        uint64_t t = GetTickCount64();
        if (worldDropped_ && (now || t - lastDroppedNote_ >= 1000)) {
            Log(std::to_string(worldDropped_) + " lines dropped");
            worldDropped_ = 0;
            lastDroppedNote_ = t;
        }
    }

    // Drops clients that have not logged in within the log-in time, and
    // refused ones that do not read their refusal.
    void Expire()
    {
        uint64_t now = GetTickCount64();
        for (auto& c : conns_) {
            if (c->dead)
                continue;
            if (c->closing) {
                // Example: a client refused at 10000 that still has unread output is marked dead
                // in the first pass after 15000, and Reap then closes it without sending the rest.
                if (c->closingSince && now - c->closingSince > kClosingMs)
                    c->dead = true;
            } else if (c->player.empty() && now - c->since > uint64_t(opts_.loginSeconds) * 1000) {
                Refuse(*c, "The log-in took too long.");
            }
        }
    }

    // Only queues: the bytes leave in Write, once select reports room. Messages for a closing or
    // dead connection are discarded, so a farewell has to be queued before closing is set.
    void Send(Conn& c, const Message& m)
    {
        if (c.closing || c.dead)
            return;
        size_t before = c.out.size();
        if (!proto::Encode(m, c.out)) {
            Note(c, "#" + std::to_string(c.id) + " not sent (too large or invalid): " +
                        proto::TypeName(m.type));
            // The player learns that an answer is missing.
            if (m.type != proto::MSG_REFUSE)
                proto::Encode(Message(proto::MSG_SYSTEM).S(kTooLarge), c.out);
            return;
        }
        c.bytesOut += uint32_t(c.out.size() - before);
        ++c.msgsOut;
        // Tested after appending, so one message may carry the buffer past the limit. The client
        // then counts as dead and the whole backlog is dropped with it.
        if (c.out.size() > kMaxPending) {
            Note(c, "#" + std::to_string(c.id) + " dropped: the client does not read");
            c.dead = true;
        }
    }

    void Refuse(Conn& c, const std::string& why)
    {
        Note(c, "#" + std::to_string(c.id) + " refused: " + why);
        // Must come before closing is set, or Send would throw the reason away. Reap closes the
        // socket once out has drained.
        Send(c, Message(proto::MSG_REFUSE).S(why));
        c.closing = true;
        c.closingSince = GetTickCount64();
    }

    void Read(Conn& c)
    {
        char buf[16384];
        // One buffer per connection and pass, so a client that sends without pause cannot keep the
        // others from their turn.
        int n = recv(c.sock, buf, sizeof buf, 0);
        // Zero is an orderly close by the peer. WSAEWOULDBLOCK only means there is nothing to read
        // now; other errors end the connection.
        if (n == 0 || (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)) {
            Note(c, "#" + std::to_string(c.id) + " closed by the client");
            c.dead = true;
            return;
        }
        if (n < 0)
            return;
        c.reader.Feed(buf, size_t(n));
        c.bytesIn += uint32_t(n);
        Message m;
        proto::FrameReader::Result r;
        // One read may bring several messages or part of one; the reader keeps the rest. The flags
        // are tested each time because handling a message can refuse or drop the connection, and
        // what follows it must not run.
        while (!c.closing && !c.dead && (r = c.reader.Next(m)) == proto::FrameReader::MESSAGE) {
            if (MayLog(c)) { // described only when it is written
                // The answer to a masked prompt is the player's secret: never logged.
                if (m.type == proto::MSG_PROMPT_ANSWER && !c.secretPrompts.empty() && c.secretPrompts.front())
                    Log("#" + std::to_string(c.id) + " recv PROMPT_ANSWER (masked)");
                else
                    Log("#" + std::to_string(c.id) + " recv " + hostrel::Excerpt(proto::Describe(m)));
            }
            ++c.msgsIn;
            // The session judges each message against the protocol before Handle sees it; an empty
            // text means it may pass.
            std::string bad = c.session.Check(m);
            if (!bad.empty()) {
                Refuse(c, bad);
                return;
            }
            Handle(c, m);
        }
        // Asked after the loop, so the complete messages ahead of a broken frame are still carried
        // out.
        if (!c.closing && c.reader.Failed())
            Refuse(c, c.reader.Error());
    }

    void Write(Conn& c)
    {
        // At most 64 KiB per connection and pass. send may take less than offered, so only the n
        // bytes it reports are removed and the rest waits for the next turn.
        int n = send(c.sock, c.out.data(), int(c.out.size() > 65536 ? 65536 : c.out.size()), 0);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() != WSAEWOULDBLOCK) {
                Note(c, "#" + std::to_string(c.id) + " lost");
                c.dead = true;
            }
            return;
        }
        c.out.erase(0, size_t(n));
    }

    void Reap()
    {
        // i advances only when nothing was erased, because erasing moves the next connection into
        // the same place.
        for (size_t i = 0; i < conns_.size();) {
            Conn& c = *conns_[i];
            if (c.dead || (c.closing && c.out.empty())) {
                if (c.joined)
                    game_->Leave(c.id);
                // The totals live on in closed_, from which the network profile makes one row for
                // all connections that are gone.
                ++closed_.count;
                closed_.bytesIn += c.bytesIn;
                closed_.bytesOut += c.bytesOut;
                closed_.msgsIn += c.msgsIn;
                closed_.msgsOut += c.msgsOut;
                shutdown(c.sock, SD_SEND);
                closesocket(c.sock);
                if (!c.dead)
                    Note(c, "#" + std::to_string(c.id) + " closed");
                worldDropped_ += c.budget.TakeDropped() + c.dropped;
                auto at = perAddress_.find(c.addr);
                // The entry goes when its count reaches zero, so the map does not keep every
                // address that ever connected.
                if (at != perAddress_.end() && --at->second == 0)
                    perAddress_.erase(at);
                conns_.erase(conns_.begin() + long(i));
            } else {
                ++i;
            }
        }
    }

    hostrel::Vars VarsFor(const Conn& c) const
    {
        hostrel::Vars v;
        v.player = c.player;
        v.world = world_.name;
        return v;
    }

    // Runs the actions of a rule, a reply, an answer or a timed block in order. Game actions are
    // handed to Game, transfers get an entry on the connection first, and the rest is expanded and
    // sent. An action that would pass a limit is skipped silently and the next one still runs.
    void RunActions(Conn& c, const std::vector<hostrel::Action>& actions, const hostrel::Vars& v)
    {
        for (const hostrel::Action& a : actions) {
            if (a.game != hostrel::GAME_NONE) {
                hostrel::Messages out;
                game_->Act(c.id, a, a.strings.empty() ? std::string() : hostrel::Substitute(a.strings[0], v, false), out);
                for (const Message& m : out)
                    Send(c, m);
                continue;
            }
            if (a.type == proto::MSG_DOWNLOAD_OFFER) {
                const hostrel::ResourceDef* r = world_.Resource(a.strings[0]);
                if (!r || c.downloads.size() >= 16)
                    continue;
                // The entry and the offer carry the same number, as it is only raised in the Send
                // below. No data follows until the client accepts.
                c.downloads.push_back({c.nextDownload, r, 0, false});
                Send(c, Message(proto::MSG_DOWNLOAD_OFFER).U(c.nextDownload++).S(r->name).U(uint32_t(r->bytes.size())));
                continue;
            }
            if (a.type == proto::MSG_UPLOAD_WANT) {
                // A file answer as the client writes it: 'PATH', an apostrophe as \'.
                std::string path = hostrel::Expand(a, v, 0).strings[0];
                if (path.size() >= 2 && path.front() == '\'' && path.back() == '\'') {
                    std::string plain;
                    for (size_t i = 1; i + 1 < path.size(); ++i) {
                        // 'it\'s' becomes it's. The last test keeps a backslash that stands right
                        // before the closing quote: 'C:\' has five characters, so at i = 3 the sum
                        // i + 2 is 5, nothing is skipped and the result is C:\.
                        if (path[i] == '\\' && path[i + 1] == '\'' && i + 2 < path.size())
                            ++i;
                        plain += path[i];
                    }
                    path = plain;
                }
                if (path.empty() || c.uploads.size() >= 4)
                    continue;
                // The last value is the starting state of the checksum, which each piece then
                // carries on.
                c.uploads.push_back({c.nextUpload, path, std::string(), 0xFFFFFFFFu});
                Note(c, "#" + std::to_string(c.id) + " upload " + std::to_string(c.nextUpload) + " asked");
                Send(c, Message(proto::MSG_UPLOAD_WANT).U(c.nextUpload++).S(path));
                continue;
            }
            if (a.type == proto::MSG_PROMPT) {
                if (c.prompts.size() >= 16)
                    continue; // a client that never answers gets no more prompts
                // The name says which block of world_.answers runs when the reply comes. An answer
                // is matched by its place in the queue alone, so the order must be the order of
                // sending.
                c.prompts.push_back(a.prompt);
                c.secretPrompts.push_back(!a.ints.empty() && a.ints[0] == proto::PROMPT_PASSWORD);
            }
            if (a.type == proto::MSG_PROMPT_CLOSE) {
                // The world withdraws its questions: a late answer answers none.
                c.prompts.clear();
                c.secretPrompts.clear();
                Note(c, "#" + std::to_string(c.id) + " prompts withdrawn");
            }
            // Only these two questions get a number, and Play refuses a reply whose number is not
            // pending.
            uint32_t req = 0;
            if (a.type == proto::MSG_WINGET || a.type == proto::MSG_ELEMTYPE) {
                if (c.pending.size() >= 256)
                    continue; // a client that never answers gets no more questions
                req = c.nextRequest++;
                c.pending.insert(req);
            }
            Send(c, hostrel::Expand(a, v, req));
        }
    }

    void Handle(Conn& c, const Message& m)
    {
        switch (m.type) {
        case proto::MSG_LOGIN: {
            // Every log-in starts as a guest; the name the client sent is used only after AUTH has
            // proved it.
            c.player = "Guest-" + std::to_string(c.id);
            // The lengths must be equal before SameToken runs, as it indexes token_ by the
            // positions of the other text. Without a token nobody is host, for two empty texts
            // would otherwise match.
            c.host = !token_.empty() && m.Str(1).size() == token_.size() && SameToken(m.Str(1));
            // A key of the world's accounts must show its password first.
            if (!m.Int(0) && world_.accounts.count(m.Str(0))) {
                unsigned char r[16];
                // Zero is success. A fresh random challenge for each log-in makes an answer
                // recorded earlier useless; without randomness the log-in is refused.
                if (BCryptGenRandom(nullptr, r, sizeof r, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
                    Refuse(c, "The world cannot check passwords now.");
                    return;
                }
                static const char* hex = "0123456789abcdef";
                c.nonce.clear();
                for (unsigned char b : r) {
                    // Two hex digits per byte, the high half first: 0xA7 becomes "a7", and 16
                    // bytes give 32 characters.
                    c.nonce += hex[b >> 4];
                    c.nonce += hex[b & 15];
                }
                // From here on the connection waits: until AUTH clears the account, Handle refuses
                // other messages as out of order.
                c.account = m.Str(0);
                Send(c, Message(proto::MSG_CHALLENGE).S(c.nonce));
                break;
            }
            Welcome(c);
            break;
        }
        case proto::MSG_AUTH: {
            if (c.account.empty()) {
                Refuse(c, "out of order: AUTH without a challenge");
                return;
            }
            // The stored value of the account is mixed with the challenge, and the client's answer
            // must equal the result. at() finds the key, because the account was set from an
            // existing one and Reboot refuses waiting clients whose key has gone.
            std::string mix = world_.accounts.at(c.account) + c.nonce;
            char* want = PwordCrypt(mix.c_str(), 0, 2);
            bool ok = want && SameText(m.Str(0), want);
            // The result belongs to the caller. It is freed on both outcomes, and freeing null
            // does nothing.
            std::free(want);
            if (!ok) {
                Note(c, "#" + std::to_string(c.id) + " gave a wrong password for " + c.account);
                c.account.clear();
                // One wrong answer ends the connection, so another try needs a new connection and
                // a new challenge.
                Refuse(c, "Wrong password.");
                return;
            }
            c.player = c.account;
            c.account.clear();
            Welcome(c);
            break;
        }
        default:
            if (!c.account.empty()) {
                Refuse(c, std::string("out of order: ") + proto::TypeName(m.type) + " before the password");
                return;
            }
            Play(c, m);
            break;
        }
    }

    bool SameText(const std::string& a, const std::string& b) const
    {
        if (a.size() != b.size())
            return false;
        // Differences are gathered over the whole text instead of stopping at the first, so the
        // time taken does not tell how many leading characters were right.
        unsigned diff = 0;
        for (size_t i = 0; i < a.size(); ++i)
            diff |= unsigned(char(a[i] ^ b[i]));
        return diff == 0;
    }

    void Welcome(Conn& c)
    {
        {
            Note(c, "#" + std::to_string(c.id) + " logged in as " + c.player + (c.host ? " (host)" : ""));
            Send(c, Message(proto::MSG_WELCOME).S(c.player).U(world_.tick).S(world_.name));
            Join(c);
        }
    }

    // What follows the welcome: the title, files, sounds, the game, the
    // world's connect actions (also after a reboot).
    void Join(Conn& c)
    {
        {
            Send(c, Message(proto::MSG_TITLE).S(world_.title).U(world_.build));
            // Only name, checksum, size and kind are sent here. The bytes follow when the client
            // asks with RESOURCE_WANT, so it need not fetch what it already has.
            for (const hostrel::ResourceDef& r : world_.resources)
                Send(c, Message(proto::MSG_RESOURCE_OFFER).S(r.name).U(r.crc).U(uint32_t(r.bytes.size())).U(r.kind));
            for (const hostrel::SoundDef& d : world_.sounds)
                Send(c, Message(proto::MSG_SOUND_FILE).U(d.id).U(d.kind).S(d.resource));
            if (game_->HasMap()) {
                c.joined = true;
                game_->Join(c.id, c.player);
                for (const Message& w : game_->Welcome(c.id))
                    Send(c, w);
            }
            RunActions(c, world_.onConnect, VarsFor(c));
            // After the connect actions, so the first picture the client gets already holds their
            // effect.
            SyncGame(c);
            // Last, so the client keeps it past the skin's arrival.
            if (c.host)
                TellHost(c);
        }
    }

    // The hosting state, for the host: its port, safety level, debug mode and
    // the world's update.
    void TellHost(Conn& c)
    {
        // A closed port is told as 0, although port_ still remembers the last number.
        Send(c, Message(proto::MSG_HOSTING).U(listen_ != INVALID_SOCKET ? port_ : 0).U(safety_)
                    .U(world_.debug ? 1 : 0).S(world_.update));
    }

    // The host's changes: a reboot, the port, the safety level.
    void Host(Conn& c, const Message& m)
    {
        if (!c.host) {
            Send(c, Message(proto::MSG_STATUS).S("Only the host can change the world.\n"));
            return;
        }
        const std::string value = m.Str(0);
        switch (m.Int(0)) {
        case proto::HOST_REBOOT:
            Reboot(c);
            return;
        case proto::HOST_PORT:
            if (value == "none") {
                if (listen_ != INVALID_SOCKET) {
                    closesocket(listen_);
                    listen_ = INVALID_SOCKET;
                    Log("#" + std::to_string(c.id) + " closed the port to new connections");
                }
            } else {
                uint32_t want = 0;
                // Five digits at most, so the conversion below cannot overflow; 65536 to 99999
                // pass here and are turned down by the range test.
                bool number = !value.empty() && value.size() <= 5;
                for (char ch : value)
                    number = number && ch >= '0' && ch <= '9';
                if (number)
                    want = uint32_t(std::stoul(value));
                if (!number || want > 65535) {
                    Send(c, Message(proto::MSG_STATUS).S("Not a port: " + proto::EscapeMarkup(value) + "\n"));
                } else if (listen_ == INVALID_SOCKET || (want != 0 && want != port_)) {
                    if (!Listen(opts_.bind, uint16_t(want)))
                        Send(c, Message(proto::MSG_STATUS).S("Unable to open port " + value + ".\n"));
                }
            }
            TellHost(c);
            return;
        case proto::HOST_SAFETY:
            if (value == "0" || value == "1" || value == "2") {
                static const char* const names[] = {"trusted", "safe", "ultrasafe"};
                safety_ = uint32_t(value[0] - '0');
                Log("#" + std::to_string(c.id) + " set the safety level " + names[safety_]);
            }
            TellHost(c);
            return;
        default:
            Refuse(c, "bad host action");
            return;
        }
    }

    // Reads the world file again and restarts the world: every player is
    // told, then welcomed into the new world on the same connection. A world
    // file that no longer reads leaves the running world as it is.
    void Reboot(Conn& host)
    {
        std::string err;
        // Read into a separate object, so a file with an error cannot leave the running world half
        // replaced.
        hostrel::World fresh;
        if (!ReadWorld(opts_.world, fresh, err)) {
            Log("reboot failed: " + err);
            Send(host, Message(proto::MSG_STATUS).S("The world could not be rebooted: " +
                                                    proto::EscapeMarkup(err) + "\n"));
            return;
        }
        Log("#" + std::to_string(host.id) + " rebooted the world");
        for (auto& c : conns_) {
            // A log-in waiting for its password needs the account in the new world.
            if (!c->account.empty() && !fresh.accounts.count(c->account)) {
                c->account.clear();
                Refuse(*c, "The world was rebooted.");
            }
            c->downloads.clear();   // they point into the old world
            c->prompts.clear();
            c->pending.clear();
            c->joined = false;
            // The client is told to reset, so the record of what it was shown must be emptied too,
            // or Sync would leave out things it no longer has.
            c->sent = hostrel::Game::Sent();
        }
        // The old game goes first: its things point to definitions inside world_, which the move
        // replaces. The new game is made only when the new world is in place.
        game_.reset();
        world_ = std::move(fresh);
        game_.reset(new hostrel::Game(world_));
        profile_.clear();
        for (auto& c : conns_) {
            // Clients still logging in are left alone; they enter the new world through Welcome
            // when they are done.
            if (c->closing || c->dead || c->player.empty() || !c->account.empty())
                continue;
            Send(*c, Message(proto::MSG_SYSTEM).S("The world is rebooting.\n"));
            Send(*c, Message(proto::MSG_RESET));
            Join(*c);
        }
    }

    // The messages of a client that has logged in.
    void Play(Conn& c, const Message& m)
    {
        switch (m.type) {
        case proto::MSG_COMMAND: Command(c, m.Str(0)); break;
        case proto::MSG_WINGET_REPLY:
        case proto::MSG_ELEMTYPE_REPLY: {
            // erase returns zero for an unknown number, so each request can be answered once and a
            // reply nobody asked for ends the connection.
            if (!c.pending.erase(m.Int(0))) {
                Refuse(c, "out of order: reply to no request");
                return;
            }
            hostrel::Vars v = VarsFor(c);
            if (m.type == proto::MSG_ELEMTYPE_REPLY) {
                v.reply = m.Str(0);
            } else {
                // The list holds names and values in turn: width, 10, height, 20 becomes
                // "width=10;height=20". A last item without a partner is ignored.
                for (size_t i = 0; i + 1 < m.list.size(); i += 2) {
                    if (!v.reply.empty())
                        v.reply += ';';
                    v.reply += m.list[i] + "=" + m.list[i + 1];
                }
            }
            RunActions(c, world_.onReply, v);
            break;
        }
        case proto::MSG_MOUSE: {
            // A click runs the object's first verb on it, as if typed.
            std::string cmd = m.Int(0) == proto::MOUSE_CLICK && c.joined ? game_->ClickCommand(m.Str(0)) : std::string();
            if (!cmd.empty())
                Command(c, cmd);
            break;
        }
        case proto::MSG_DRAG:
            if (m.Int(0) == proto::MOUSE_DROP && c.joined) {
                hostrel::Messages out;
                game_->Drop(c.id, m.Str(0), m.Str(1), out);
                for (const Message& o : out)
                    Send(c, o);
            }
            break;
        case proto::MSG_PROFILE_REQUEST: {
            if (m.Str(0) == "on")
                profiling_ = true;
            else if (m.Str(0) == "off")
                profiling_ = false;
            if (m.Int(0))
                profile_.clear();
            Message r(proto::MSG_PROFILE);
            r.U(profiling_ ? 1 : 0);
            for (const auto& e : profile_) {
                char t[32];
                std::snprintf(t, sizeof t, "%.6f", e.second.seconds);
                // Each row has five items, and the one measured time fills three of them. The test
                // after it stops the list while it is still within the protocol's limit.
                r.L(e.first).L(t).L(t).L(t).L(std::to_string(e.second.calls));
                if (r.list.size() + 5 > proto::kMaxListItems)
                    break;
            }
            Send(c, r);
            break;
        }
        case proto::MSG_NETPROFILE_REQUEST: {
            // The peers' addresses are the host's to see.
            if (!c.host) {
                Send(c, Message(proto::MSG_STATUS).S("Only the host can see the network profile.\n"));
                break;
            }
            Message r(proto::MSG_NETPROFILE);
            auto add = [&r](const std::string& addr, const std::string& name, const char* type, uint32_t id,
                            uint32_t count, uint32_t start, uint32_t end, uint32_t bi, uint32_t mi, uint32_t bo,
                            uint32_t mo) {
                for (const std::string& f : {addr, name, std::string(type), std::to_string(id), std::to_string(count),
                                             std::to_string(start), std::to_string(end), std::to_string(bi),
                                             std::to_string(mi), std::string("0"), std::to_string(bo),
                                             std::to_string(mo), std::string("0")})
                    r.L(f);
            };
            for (const auto& o : conns_)
                if (r.list.size() + 13 <= proto::kMaxListItems)
                    add(o->peer, o->player, "client", uint32_t(o->id), 1, o->opened, 0, o->bytesIn, o->msgsIn,
                        o->bytesOut, o->msgsOut);
            if (closed_.count && r.list.size() + 13 <= proto::kMaxListItems)
                add("", "(closed)", "closed", 0, closed_.count, 0, 0, closed_.bytesIn, closed_.msgsIn,
                    closed_.bytesOut, closed_.msgsOut);
            Send(c, r);
            break;
        }
        case proto::MSG_HOST: Host(c, m); break;
        case proto::MSG_DOWNLOAD_ACCEPT: {
            for (size_t i = 0; i < c.downloads.size(); ++i)
                if (c.downloads[i].id == m.Int(0)) {
                    Note(c, "#" + std::to_string(c.id) + " download " + std::to_string(m.Int(0)) +
                        (m.Int(1) ? " accepted" : " refused"));
                    if (m.Int(1) && !c.downloads[i].accepted)
                        c.downloads[i].accepted = true;
                    else
                        c.downloads.erase(c.downloads.begin() + long(i));
                    break;
                }
            break;
        }
        case proto::MSG_UPLOAD_DATA:
        case proto::MSG_UPLOAD_END: {
            size_t i = 0;
            while (i < c.uploads.size() && c.uploads[i].id != m.Int(0))
                ++i;
            if (i == c.uploads.size()) {
                Note(c, "#" + std::to_string(c.id) + " upload " + std::to_string(m.Int(0)) + " was not asked for");
                break;
            }
            Conn::Upload& u = c.uploads[i];
            const std::string id = "#" + std::to_string(c.id) + " upload " + std::to_string(u.id);
            if (m.type == proto::MSG_UPLOAD_DATA) {
                const std::string& piece = m.Str(0);
                // The client names the offset of its piece, which must be exactly the bytes
                // received so far: after one piece of 16384 the next must say 16384. A gap, a
                // repeat or too much data drops the upload, and its later pieces count as not
                // asked for.
                if (m.Int(1) != u.bytes.size() || u.bytes.size() + piece.size() > kMaxUpload) {
                    Note(c, id + " dropped: data out of place or over " + std::to_string(kMaxUpload) + " bytes");
                    c.uploads.erase(c.uploads.begin() + long(i));
                    break;
                }
                u.bytes += piece;
                u.crc = proto::ResourceCrc(piece.data(), piece.size(), u.crc);
                break;
            }
            if (!m.Int(2))
                Note(c, id + " ended by the client");
            else if (m.Int(1) != u.crc)
                Note(c, id + " arrived damaged");
            else
                Note(c, id + " received (" + std::to_string(u.bytes.size()) + " bytes)");
            c.uploads.erase(c.uploads.begin() + long(i));
            break;
        }
        case proto::MSG_PROMPT_ANSWER: {
            if (c.prompts.empty()) {
                Note(c, "#" + std::to_string(c.id) + " answered no prompt");
                break;
            }
            // Copied, because the next line destroys the element it comes from.
            std::string name = c.prompts.front();
            c.prompts.erase(c.prompts.begin());
            if (!c.secretPrompts.empty())
                c.secretPrompts.erase(c.secretPrompts.begin());
            hostrel::Vars v = VarsFor(c);
            v.command = m.Str(0);
            // The rule sees the answer twice: as sent in command, and decoded as the first
            // capture.
            v.captures = {hostrel::DecodeAnswer(m.Str(0))};
            Note(c, "#" + std::to_string(c.id) + " answered " + name);
            RunActions(c, world_.answers.at(name), v);
            break;
        }
        case proto::MSG_RESOURCE_WANT: {
            const hostrel::ResourceDef* r = world_.Resource(m.Str(0));
            if (!r) {
                Note(c, "#" + std::to_string(c.id) + " asked for no resource of this world");
                break;
            }
            Send(c, Message(proto::MSG_RESOURCE).S(r->name).U(r->crc).U(r->kind).S(r->bytes));
            break;
        }
        case proto::MSG_BYE:
            // The farewell is queued first, as Send ignores a closing connection. Reap closes the
            // socket when it has gone out.
            Send(c, Message(proto::MSG_QUIT));
            c.closing = true;
            break;
        default: break;
        }
    }

    // The world's tick: due every-blocks, then each player is sent what changed.
    void GameTick()
    {
        if (!game_->HasMap())
            return;
        DWORD now = GetTickCount();
        // Unsigned subtraction stays right when GetTickCount wraps after about 49.7 days.
        if (now - lastTick_ < world_.tick)
            return;
        // Set to now instead of adding one tick, so a late pass is not made up for: with a tick of
        // 100 ms and 250 ms gone by, one tick runs, not two.
        lastTick_ = now;
        for (const auto& due : game_->Tick())
            for (auto& c : conns_)
                if (c->id == due.first && c->joined && !c->closing && !c->dead)
                    RunActions(*c, due.second->actions, VarsFor(*c));
        // Synced only after all due actions have run, so a change made for one player reaches the
        // others in the same tick.
        for (auto& c : conns_)
            SyncGame(*c);
    }

    // One piece of each accepted download per turn, while the client reads.
    void Transfers()
    {
        const size_t piece = 16384;
        for (auto& cp : conns_) {
            Conn& c = *cp;
            // With more than 1 MiB waiting, a client gets no further pieces until it has read
            // some. This keeps a large file from filling out up to kMaxPending and getting the
            // client dropped.
            if (c.closing || c.dead || c.out.size() > (1u << 20))
                continue;
            for (size_t i = 0; i < c.downloads.size();) {
                Conn::Download& d = c.downloads[i];
                if (!d.accepted) {
                    ++i;
                    continue;
                }
                // A file of 40000 bytes goes in pieces of 16384, 16384 and 7232 at the offsets 0,
                // 16384 and 32768. An empty file sends one empty piece and then the end.
                size_t n = std::min(piece, d.file->bytes.size() - d.sent);
                Send(c, Message(proto::MSG_DOWNLOAD_DATA).U(d.id).U(uint32_t(d.sent)).S(d.file->bytes.substr(d.sent, n)));
                d.sent += n;
                if (d.sent < d.file->bytes.size()) {
                    ++i;
                    continue;
                }
                Send(c, Message(proto::MSG_DOWNLOAD_END).U(d.id).U(d.file->crc));
                Note(c, "#" + std::to_string(c.id) + " download " + std::to_string(d.id) + " sent");
                // Last, since d refers to the erased element; i stays, for the next download has
                // moved into its place.
                c.downloads.erase(c.downloads.begin() + long(i));
            }
        }
    }

    void SyncGame(Conn& c)
    {
        if (!c.joined || c.closing || c.dead)
            return;
        hostrel::Messages out;
        // Sync compares the game with c.sent and updates it, so calling this again without a
        // change in between has nothing new to tell.
        game_->Sync(c.id, c.sent, out);
        for (const Message& m : out)
            Send(c, m);
    }

    bool SameToken(const std::string& t) const
    {
        unsigned diff = 0;
        for (size_t i = 0; i < t.size(); ++i)
            diff |= unsigned(char(t[i] ^ token_[i]));
        return diff == 0;
    }

    void Command(Conn& c, const std::string& raw)
    {
        std::string text = raw;
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                                 text.back() == '\n'))
            text.pop_back();
        size_t b = text.find_first_not_of(" \t");
        text = b == std::string::npos ? std::string() : text.substr(b);
        // Tested before the world's rules, so a world cannot take this command over or open it to
        // players.
        if (text == ".shutdown") {
            if (c.host) {
                Log("#" + std::to_string(c.id) + " shut the world down");
                // Only a request: the loop finishes its pass, and Run then calls Shutdown.
                stopRequested_ = true;
            } else {
                Send(c, Message(proto::MSG_STATUS).S("Only the host can shut the world down.\n"));
            }
            return;
        }
        for (const hostrel::Rule& r : world_.rules) {
            // Made anew for each rule, so captures from a pattern that did not match cannot reach
            // the next. The first match wins, which makes the order of the rules matter.
            hostrel::Vars v = VarsFor(c);
            if (hostrel::MatchPattern(r.pattern, text, &v.captures)) {
                v.command = text;
                LARGE_INTEGER t0, t1, f;
                QueryPerformanceCounter(&t0);
                RunActions(c, r.actions, v);
                if (profiling_) {
                    QueryPerformanceCounter(&t1);
                    QueryPerformanceFrequency(&f);
                    Timing& p = profile_[r.pattern];
                    ++p.calls;
                    // Counter steps divided by steps per second: 25000 steps at 10000000 a second
                    // add 0.0025 s. Rules with the same pattern share one entry.
                    p.seconds += double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart ? f.QuadPart : 1);
                }
                return;
            }
        }
        if (!text.empty())
            Send(c, Message(proto::MSG_SYSTEM).S("Unknown command: " + proto::EscapeMarkup(text) + "\n"));
    }

    void Shutdown(const std::string& why)
    {
        FlushDropped(true);
        Log("shutting down: " + why);
        for (auto& c : conns_) {
            // Connections already closing have had their last word, but what they still have
            // queued is sent below with the rest.
            if (!c->closing)
                Send(*c, Message(proto::MSG_SHUTDOWN).S(why));
            c->closing = true;
        }
        DWORD until = GetTickCount() + 3000;
        while (GetTickCount() < until) {
            bool left = false;
            fd_set wr;
            FD_ZERO(&wr);
            for (auto& c : conns_)
                if (!c->dead && !c->out.empty()) {
                    FD_SET(c->sock, &wr);
                    left = true;
                }
            // Ends as soon as everything is out; the 3000 ms are only for clients that do not
            // read.
            if (!left)
                break;
            timeval tv = {0, 100000};
            if (select(0, nullptr, &wr, nullptr, &tv) > 0)
                for (auto& c : conns_)
                    if (!c->dead && FD_ISSET(c->sock, &wr))
                        Write(*c);
        }
        for (auto& c : conns_) {
            shutdown(c->sock, SD_SEND);
            closesocket(c->sock);
        }
        conns_.clear();
        closesocket(listen_);
        Log("stopped");
    }

    // Declared before game_ and so destroyed after it, which matters because the game refers into
    // the world.
    hostrel::World world_;
    hostrel::Options opts_;
    std::string token_;
    std::map<uint32_t, size_t> perAddress_; // admitted connections by peer address
    hostrel::LogBudget worldBudget_{kWorldBurst, kWorldRate};
    uint64_t worldDropped_ = 0;
    uint64_t lastDroppedNote_ = 0;
    std::unique_ptr<hostrel::Game> game_;
    uint32_t port_ = 0;      // the port listened on (kept while closed)
    uint32_t safety_ = 2;    // the host's safety level: kept, logged and told the host
    DWORD lastTick_;
    struct Timing {
        uint32_t calls = 0;
        double seconds = 0;
    };
    bool profiling_ = false;
    std::map<std::string, Timing> profile_;   // command pattern -> its runs
    struct Closed {
        uint32_t count = 0, bytesIn = 0, bytesOut = 0, msgsIn = 0, msgsOut = 0;
    } closed_;
    SOCKET listen_ = INVALID_SOCKET;
    std::vector<std::unique_ptr<Conn>> conns_;
    int lastId_ = 0;
    bool stopRequested_ = false;
};

int Usage()
{
    std::fprintf(stderr, "usage: hostrel WORLD [port] [-log FILE] [-bind ADDRESS] [-max N] "
                         "[-per-address N] [-login-timeout SECONDS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    hostrel::Options opts;
    std::string bad;
    // False with an empty reason asks for the usage text; otherwise the reason itself is printed.
    if (!hostrel::ParseArgs(std::vector<std::string>(argv + 1, argv + argc), opts, bad)) {
        if (bad.empty())
            return Usage();
        std::fprintf(stderr, "hostrel: %s\n", bad.c_str());
        return 2;
    }
    const std::string& worldPath = opts.world;
    const std::string& logPath = opts.log;
    if (!logPath.empty()) {
        // Opened before the world is read, so an error in the world file reaches the log as well.
        // An existing log is overwritten.
        g_log = std::fopen(logPath.c_str(), "w");
        if (!g_log) {
            std::fprintf(stderr, "hostrel: cannot write log %s\n", logPath.c_str());
            return 1;
        }
    }

    hostrel::World world;
    std::string err;
    if (!ReadWorld(worldPath, world, err)) {
        Log(err);
        return 1;
    }

    // The hosting client passes its token through the environment, never on the
    // command line; it is not kept there for children.
    std::string token;
    if (const char* t = std::getenv("HOSTREL_HOST_TOKEN"))
        token = t;
    SetEnvironmentVariableA("HOSTREL_HOST_TOKEN", nullptr);
    if (!token.empty() && token.size() < 16) {
        Log("host token ignored: shorter than 16 characters");
        // An emptied token means nobody can become host in this run; the world still starts.
        token.clear();
    }

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        Log("sockets cannot start");
        return 1;
    }
    // Made before the handler is installed, since the handler waits on it. It is manual-reset, so
    // once set it stays set, even for a handler that starts waiting later.
    g_stopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Server server(std::move(world), opts, token);
    if (!server.Listen(opts.bind, opts.port)) {
        Log("cannot listen on port " + std::to_string(opts.port));
        WSACleanup();
        return 1;
    }
    server.Run();
    WSACleanup();
    if (g_log)
        std::fclose(g_log);
    g_log = nullptr;
    // Comes after the log is closed, because a waiting close handler returns now and Windows may
    // then end the process at any moment.
    SetEvent(g_stopped);
    return 0;
}
