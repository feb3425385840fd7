/*
 * Turns window messages into callbacks for sockets, host look-ups and timers. SocketLib::Init and
 * TimeLib::Init record a target window and its message numbers, and the code handling those
 * messages has to pass them to the matching Event function. Watches and pending look-ups sit in
 * one process-wide SocketState, running timers in one TimerTable. A timer ticks in a hidden
 * window, which posts its ID to the target, so its function normally runs only when
 * TimeLib::Event_io receives that message.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "mirelith/events.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

// ---------------------------------------------------------------- sockets

namespace {

struct WatchEntry {
    SocketLib::Handler handler;
    void* data;
};

// Owns buffer, which DropLookup frees; it stays null for a dotted address, whose answer is already
// in address.
struct PendingLookup {
    HANDLE task;        // system look-up, or null for one answered at once
    SocketLib::LookupHandler handler;
    void* data;
    char* buffer;       // MAXGETHOSTSTRUCT bytes
    uint32_t address;   // answer of a dotted address
};

struct SocketState {
    bool started = false;
    bool wsa = false;
    SocketLib::Hook hook = nullptr;
    HWND window = nullptr;
    UINT ioMessage = 0;
    UINT lookupMessage = 0;
    std::map<UINT_PTR, WatchEntry> watches;
    std::map<int, PendingLookup> lookups;
    int nextLookup = 1;
};

SocketState& Sockets()
{
    static SocketState* s = new SocketState;   // lives as long as the process
    return *s;
}

void DropLookup(std::map<int, PendingLookup>::iterator it)
{
    // Cancelled before the buffer is freed, since the system may write to it while the request is
    // pending.
    if (it->second.task)
        WSACancelAsyncRequest(it->second.task);
    std::free(it->second.buffer);
    Sockets().lookups.erase(it);
}

} // namespace

bool SocketLib::Init(Hook hook, HWND window, UINT ioMessage, UINT lookupMessage)
{
    SocketState& s = Sockets();
    // Winsock counts its startups, so the flag makes repeated Init calls take one reference,
    // matched by the single WSACleanup in Free. A later Init still replaces the hook, window and
    // messages.
    if (!s.wsa) {
        WSADATA wd;
        if (WSAStartup(MAKEWORD(2, 2), &wd) != 0)
            return false;
        s.wsa = true;
    }
    s.hook = hook;
    s.window = window;
    s.ioMessage = ioMessage;
    s.lookupMessage = lookupMessage;
    s.started = true;
    return true;
}

void SocketLib::Free()
{
    SocketState& s = Sockets();
    // An event mask of 0 ends the notifications. This and the look-up cancelling need Winsock and
    // the window, so they come before the cleanup.
    for (auto& w : s.watches)
        if (s.window)
            WSAAsyncSelect(static_cast<SOCKET>(w.first), s.window, 0, 0);
    s.watches.clear();
    while (!s.lookups.empty())
        DropLookup(s.lookups.begin());
    if (s.wsa)
        WSACleanup();
    s.wsa = false;
    s.started = false;
    s.hook = nullptr;
    s.window = nullptr;
}

bool SocketLib::IsStarted()
{
    return Sockets().started;
}

void SocketLib::Event_io(WPARAM wParam, LPARAM lParam)
{
    SocketState& s = Sockets();
    UINT_PTR sock = static_cast<UINT_PTR>(wParam);
    int event = WSAGETSELECTEVENT(lParam);
    int error = WSAGETSELECTERROR(lParam);
    // The hook sees each event passed in, even for sockets nobody watches. The search comes after
    // it, so a hook may unwatch the socket.
    if (s.hook)
        s.hook(sock, event, error);
    auto it = s.watches.find(sock);
    if (it == s.watches.end())
        return;   // unwatched since the message was posted
    // Copied, because the handler may call Unwatch for its own socket and erase the entry.
    WatchEntry w = it->second;
    w.handler(sock, event, error, w.data);
}

void SocketLib::Event_nslookup(WPARAM wParam, LPARAM lParam)
{
    SocketState& s = Sockets();
    // wParam is the system's task handle, or our own number for a dotted address.
    for (auto it = s.lookups.begin(); it != s.lookups.end(); ++it) {
        PendingLookup& p = it->second;
        bool match = p.task ? reinterpret_cast<WPARAM>(p.task) == wParam
                            : static_cast<WPARAM>(it->first) == wParam && lParam == 0;
        if (!match)
            continue;
        int lookup = it->first;
        int error = p.task ? WSAGETASYNCERROR(lParam) : 0;
        uint32_t address = p.address;
        // The hostent and what it points to lie inside the buffer, so the address must be copied
        // out before DropLookup frees it.
        if (p.task && error == 0) {
            const hostent* h = reinterpret_cast<const hostent*>(p.buffer);
            if (h->h_addrtype == AF_INET && h->h_length == 4 && h->h_addr_list && h->h_addr_list[0])
                std::memcpy(&address, h->h_addr_list[0], 4);
            else
                error = WSANO_DATA;
        }
        // Taken out before the entry is erased. The handler runs last, followed by a return, so it
        // may start or cancel look-ups without upsetting the loop.
        LookupHandler handler = p.handler;
        void* data = p.data;
        p.task = nullptr;   // finished: nothing left to cancel
        DropLookup(it);
        handler(lookup, error, error ? 0 : address, data);
        return;
    }
}

bool SocketLib::Watch(UINT_PTR socket, long events, Handler handler, void* data)
{
    SocketState& s = Sockets();
    if (!s.started || !s.window || !handler)
        return false;
    // This also makes the socket non-blocking. For a socket already watched, the new event mask
    // replaces the old one, as the entry does below.
    if (WSAAsyncSelect(static_cast<SOCKET>(socket), s.window, s.ioMessage, events) != 0)
        return false;
    s.watches[socket] = {handler, data};
    return true;
}

void SocketLib::Unwatch(UINT_PTR socket)
{
    SocketState& s = Sockets();
    auto it = s.watches.find(socket);
    if (it == s.watches.end())
        return;
    if (s.window)
        WSAAsyncSelect(static_cast<SOCKET>(socket), s.window, 0, 0);
    s.watches.erase(it);
}

int SocketLib::Lookup(const char* host, LookupHandler handler, void* data)
{
    SocketState& s = Sockets();
    if (!s.started || !s.window || !host || !*host || !handler)
        return 0;
    int number = s.nextLookup++;
    if (s.nextLookup <= 0)
        s.nextLookup = 1;
    PendingLookup p = {nullptr, handler, data, nullptr, 0};
    in_addr a;
    if (inet_pton(AF_INET, host, &a) == 1) {
        p.address = a.s_addr;
        s.lookups[number] = p;
        // The answer goes through the message queue instead of straight to the handler, so dotted
        // addresses and names reach the caller by the same path.
        PostMessage(s.window, s.lookupMessage, static_cast<WPARAM>(number), 0);
        return number;
    }
    p.buffer = static_cast<char*>(std::malloc(MAXGETHOSTSTRUCT));
    if (!p.buffer)
        return 0;
    // The entry is stored only after the request has started, which relies on the completion
    // message staying queued until this call returns.
    p.task = WSAAsyncGetHostByName(s.window, s.lookupMessage, host, p.buffer, MAXGETHOSTSTRUCT);
    if (!p.task) {
        std::free(p.buffer);
        return 0;
    }
    s.lookups[number] = p;
    return number;
}

void SocketLib::CancelLookup(int lookup)
{
    auto it = Sockets().lookups.find(lookup);
    // A number that is finished or unknown is ignored.
    if (it != Sockets().lookups.end())
        DropLookup(it);
}

// ---------------------------------------------------------------- timers

struct TimerTable {
    HWND hidden = nullptr;   // receives the system timers
    HWND target = nullptr;   // receives the posted events
    UINT message = 0;
    int nextId = 1;
    // The timers are not owned. One is listed here while its id is not -1, and its destructor
    // takes it out through Stop.
    std::map<int, GlobalTimer*> running;

    static TimerTable& Get()
    {
        // Never deleted, so a static GlobalTimer destroyed at exit can still reach the table
        // through Abort.
        static TimerTable* t = new TimerTable;   // lives as long as the process
        return *t;
    }

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_TIMER) {
            Get().Fired(static_cast<int>(wp));
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }

    bool EnsureWindow()
    {
        if (hidden)
            return true;
        static const char kClass[] = "MirelithTimerSink";
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);   // fails harmlessly when already registered
        hidden = CreateWindowExA(0, kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
        return hidden != nullptr;
    }

    void Fired(int id)
    {
        auto it = running.find(id);
        if (it == running.end()) {
            // A tick for a timer no longer listed; the system timer is ended so that it does not
            // tick on.
            if (hidden)
                KillTimer(hidden, static_cast<UINT_PTR>(id));
            return;
        }
        // System timers repeat, so a one-shot is killed at its first tick. It stays listed until
        // Run, which lets Abort still cancel the posted event.
        if (it->second->once_)
            KillTimer(hidden, static_cast<UINT_PTR>(id));
        // Without a living target window there is nobody to post to, so the function runs directly
        // from the tick.
        if (target && IsWindow(target))
            PostMessageA(target, message, static_cast<WPARAM>(id), 0);
        else
            Run(id);
    }

    void Run(int id)
    {
        auto it = running.find(id);
        if (it == running.end())
            return;   // aborted after the event was posted
        GlobalTimer* t = it->second;
        GlobalTimer::Function fn = t->fn_;
        void* data = t->data_;
        // A one-shot is unlisted before its function runs, and the function and data are already
        // in locals, so the callback may restart or destroy the timer.
        if (t->once_) {
            running.erase(it);
            t->id = -1;
        }
        if (fn)
            fn(data);
    }

    void Stop(GlobalTimer* t)
    {
        // Makes a repeated stop harmless, as when the destructor follows an Abort.
        if (t->id == -1)
            return;
        if (hidden)
            KillTimer(hidden, static_cast<UINT_PTR>(t->id));
        running.erase(t->id);
        t->id = -1;
    }
};

bool TimeLib::Init(HWND window, UINT message)
{
    TimerTable& t = TimerTable::Get();
    if (!t.EnsureWindow())
        return false;
    t.target = window;
    t.message = message;
    return true;
}

void TimeLib::Free()
{
    TimerTable& t = TimerTable::Get();
    // Stop erases the entry, which ends the loop, and sets id to -1, so later destructors find
    // nothing to do.
    while (!t.running.empty())
        t.Stop(t.running.begin()->second);
    if (t.hidden)
        DestroyWindow(t.hidden);
    t.hidden = nullptr;
    t.target = nullptr;
    t.message = 0;
}

void TimeLib::Event_io(WPARAM wParam)
{
    TimerTable::Get().Run(static_cast<int>(wParam));
}

timeval TimeLib::FracSeconds(double seconds)
{
    timeval tv;
    // Written as a negated test so that NaN gives zero as well as negative input.
    if (!(seconds > 0)) {
        tv.tv_sec = 0;
        tv.tv_usec = 0;
        return tv;
    }
    // Keeps the cast below in range, as long has 32 bits on Windows and ends at 2147483647.
    if (seconds > 2e9)
        seconds = 2e9;
    long whole = static_cast<long>(seconds);
    long micro = static_cast<long>((seconds - whole) * 1e6 + 0.5);
    // Rounding can reach a full second: 1.9999997 gives whole 1 and micro 1000000, which carries
    // to 2 seconds and 0.
    if (micro >= 1000000) {
        ++whole;
        micro -= 1000000;
    }
    tv.tv_sec = whole;
    tv.tv_usec = micro;
    return tv;
}

double TimeLib::Now()
{
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    // Seconds from an arbitrary starting point, so only differences between two calls mean
    // anything.
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

GlobalTimer::GlobalTimer() : id(-1), fn_(nullptr), data_(nullptr), once_(0) {}

GlobalTimer::~GlobalTimer()
{
    Abort();
}

int GlobalTimer::Start(timeval time, int once, Function fn, void* data)
{
    TimerTable& t = TimerTable::Get();
    // Starting a running timer replaces it. If a later step fails, the timer is left stopped with
    // id -1.
    t.Stop(this);
    if (!t.EnsureWindow())
        return -1;
    // Microseconds may exceed a second (callers pass milliseconds * 1000).
    double ms = static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
    // For example, 0 seconds and 1500000 microseconds give 1500 ms. Both limits keep the value
    // within what SetTimer accepts.
    if (ms < 0)
        ms = 0;
    if (ms > 2147483647.0)
        ms = 2147483647.0;
    // Each start takes the next number, so an event still queued from the previous start does not
    // run the new function.
    int newId = t.nextId++;
    if (t.nextId <= 0 || t.nextId > 0x7fff0000)
        t.nextId = 1;
    if (!SetTimer(t.hidden, static_cast<UINT_PTR>(newId), static_cast<UINT>(ms + 0.5), nullptr))
        return -1;
    // Stored only once the system timer exists, so a failed start puts nothing in the table.
    fn_ = fn;
    data_ = data;
    once_ = once;
    id = newId;
    t.running[newId] = this;
    return newId;
}

void GlobalTimer::Abort()
{
    TimerTable::Get().Stop(this);
}
