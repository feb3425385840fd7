#pragma once
// Event sources of the core: sockets and timers deliver their events as window
// messages to the window given at Init, and the core's work runs inside the
// handlers of those messages (Event_io, Event_nslookup). One GUI thread.
#include "mirelith/api.h"
#include "mirelith/winsys.h"

#include <cstdint>

// ---- sockets ----

class MIRELITH_API SocketLib {
public:
    // Called first for every socket event that Event_io receives.
    typedef void (*Hook)(UINT_PTR socket, int event, int error);
    // A watched socket's event (FD_READ, FD_WRITE, FD_CONNECT, FD_ACCEPT, FD_CLOSE).
    typedef void (*Handler)(UINT_PTR socket, int event, int error, void* data);
    // A finished name look-up: address in network byte order, 0 with an error.
    typedef void (*LookupHandler)(int lookup, int error, uint32_t address, void* data);

    // Starts Windows sockets and binds the two messages: socket events post
    // ioMessage (wParam socket, lParam event and error), finished look-ups post
    // lookupMessage. Calling Init again rebinds. False when sockets cannot start.
    static bool Init(Hook hook, HWND window, UINT ioMessage, UINT lookupMessage);
    // Forgets every watch and pending look-up and stops Windows sockets. Safe
    // without Init and twice.
    static void Free();
    static bool IsStarted();

    // The message handlers.
    static void Event_io(WPARAM wParam, LPARAM lParam);
    static void Event_nslookup(WPARAM wParam, LPARAM lParam);

    // Asks for the events (FD_* bits) of a socket, which also makes it
    // non-blocking. False without Init or when the system refuses.
    static bool Watch(UINT_PTR socket, long events, Handler handler, void* data);
    // Stops the events of a socket; queued ones are then ignored.
    static void Unwatch(UINT_PTR socket);

    // Resolves a host name (a dotted address is answered without asking the
    // system). Returns a look-up number (> 0), or 0 when it cannot start; the
    // handler runs later, once, from Event_nslookup.
    static int Lookup(const char* host, LookupHandler handler, void* data);
    static void CancelLookup(int lookup);
};

// ---- timers ----

class GlobalTimer;

class MIRELITH_API TimeLib {
public:
    // Timer events then post message (wParam the timer's id) to the window and
    // run from Event_io. Without Init, timers run straight from their own
    // system timer.
    static bool Init(HWND window, UINT message);
    // Stops every timer (their ids become -1) and forgets the window. Safe
    // without Init and twice.
    static void Free();
    static void Event_io(WPARAM wParam);

    // A time span of that many seconds (negative counts as 0).
    static timeval FracSeconds(double seconds);
    // Seconds since an arbitrary start, from the performance counter.
    static double Now();
};

// A one-shot or periodic timer. Its id is -1 while it does not run.
class MIRELITH_API GlobalTimer {
public:
    typedef void (*Function)(void* data);

    GlobalTimer();
    ~GlobalTimer();   // stops it
    GlobalTimer(const GlobalTimer&) = delete;
    GlobalTimer& operator=(const GlobalTimer&) = delete;

    // Starts (or restarts) the timer: after time, once (non-zero) or every time
    // (zero; a period of 0 runs at the system's shortest interval).
    // Returns the new id, or -1 when no system timer can be had.
    int Start(timeval time, int once, Function fn, void* data);
    void Abort();

    int GetId() const { return id; }
    bool IsRunning() const { return id != -1; }

    int id;   // -1 while idle

private:
    friend class TimeLib;
    friend struct TimerTable;
    Function fn_;
    void* data_;
    int once_;
};
