// The timer object: a window timer (or a multimedia timer) that posts the
// caller's message with the object as lParam, never more than the allowed
// number of messages before they are acknowledged.
#include "views/util/MMTimer.h"

#include <mmsystem.h>

#include <map>
#include <utility>

namespace {

// The running timers, so that a system timer's procedure only reaches an
// object that still owns that timer. Keyed by the kind (0 window, 1
// multimedia), the window and the system's timer id. The lock matters only
// for multimedia timers, whose call-back runs on the system's timer thread.
struct RunningTimers {
    CRITICAL_SECTION lock;
    std::map<std::pair<HWND, UINT_PTR>, MMTimer*> window;
    std::map<UINT_PTR, MMTimer*> multimedia;

    RunningTimers() { InitializeCriticalSection(&lock); }
    static RunningTimers& Get()
    {
        static RunningTimers* t = new RunningTimers;   // lives as long as the process
        return *t;
    }
};

struct Lock {
    explicit Lock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~Lock() { LeaveCriticalSection(&cs_); }
    CRITICAL_SECTION& cs_;
};

} // namespace

MMTimer::MMTimer()
    : m_window(nullptr), m_message(0), m_multimedia(0), m_resolution(1), m_maxPending(1),
      m_timerId(0), m_pending(0), m_repeat(0), m_speed(1.0f), m_paused(0), m_periodRaised(0)
{
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR) {
        UINT r = caps.wPeriodMin > 1 ? caps.wPeriodMin : 1;
        if (r > caps.wPeriodMax)
            r = caps.wPeriodMax;
        m_resolution = r;
        m_periodRaised = timeBeginPeriod(m_resolution) == TIMERR_NOERROR;
    }
}

MMTimer::~MMTimer()
{
    stopTimer();
    if (m_timerId) {
        // The system refused to kill it: at least nothing reaches this object
        // any more.
        RunningTimers& t = RunningTimers::Get();
        Lock lock(t.lock);
        if (m_multimedia)
            t.multimedia.erase(m_timerId);
        else
            t.window.erase(std::make_pair(m_window, m_timerId));
    }
    if (m_periodRaised)
        timeEndPeriod(m_resolution);
}

UINT MMTimer::DelayFor(UINT interval) const
{
    double delay = (double)interval / (double)m_speed;
    if (delay < 0)
        return 0;
    if (delay > 4294967295.0)
        return 0xFFFFFFFFu;
    return (UINT)delay;
}

int MMTimer::startTimer(HWND window, UINT message, UINT interval, int oneShot)
{
    // An old timer the system would not kill stays ours to stop later; a
    // second one is not made over it.
    if (!stopTimer())
        return 0;
    UINT delay = DelayFor(interval);
    m_window = window;
    m_message = message;
    if (m_paused) {
        m_timerId = 0;
        m_pending = 0;
        m_repeat = oneShot ? 0 : interval;
        return 1;
    }
    RunningTimers& t = RunningTimers::Get();
    UINT_PTR id = 0;
    if (m_multimedia) {
        Lock lock(t.lock);
        id = timeSetEvent(delay, m_resolution, MultimediaProc, (DWORD_PTR)this, TIME_PERIODIC);
        if (id)
            t.multimedia[id] = this;
    } else {
        id = ::SetTimer(window, (UINT_PTR)this, delay, WindowProc);
        if (id) {
            Lock lock(t.lock);
            t.window[std::make_pair(window, id)] = this;
        }
    }
    if (!id)
        return 0;
    m_timerId = id;
    m_pending = 0;
    m_repeat = oneShot ? 0 : interval;
    return 1;
}

int MMTimer::stopTimer()
{
    if (!m_timerId)
        return 1;
    RunningTimers& t = RunningTimers::Get();
    if (m_multimedia) {
        if (timeKillEvent((UINT)m_timerId) != TIMERR_NOERROR)
            return 0;
        Lock lock(t.lock);
        t.multimedia.erase(m_timerId);
    } else {
        // A window that is gone took its timers with it.
        if (!::KillTimer(m_window, m_timerId) && (!m_window || ::IsWindow(m_window)))
            return 0;
        Lock lock(t.lock);
        t.window.erase(std::make_pair(m_window, m_timerId));
    }
    m_pending = 0;
    m_timerId = 0;
    return 1;
}

void MMTimer::tickTimer()
{
    for (;;) {
        LONG p = m_pending;
        if (p <= 0 || InterlockedCompareExchange(&m_pending, p - 1, p) == p)
            break;
    }
    if (m_repeat == 0)
        stopTimer();
}

void MMTimer::setTimerSpeed(float speed)
{
    if (!(speed > 0))
        speed = 0.01f;
    if (speed == m_speed)
        return;
    m_speed = speed;
    // Only a timer that runs (or a request recorded while paused) is armed
    // again; an idle timer just keeps the new rate for its next start.
    if (m_timerId || m_paused)
        startTimer(m_window, m_message, m_repeat, 0);
}

void MMTimer::pauseTimer()
{
    if (!m_timerId)
        return;
    if (stopTimer())
        m_paused = 1;
}

void MMTimer::resumeTimer()
{
    if (!m_paused)
        return;
    m_paused = 0;
    startTimer(m_window, m_message, m_repeat, 0);
}

void MMTimer::Fire()
{
    for (;;) {
        LONG p = m_pending;
        if (p >= m_maxPending)
            return;
        if (InterlockedCompareExchange(&m_pending, p + 1, p) == p)
            break;
    }
    if (!::PostMessageA(m_window, m_message, 0, (LPARAM)this))
        InterlockedDecrement(&m_pending);
}

void CALLBACK MMTimer::WindowProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    RunningTimers& t = RunningTimers::Get();
    MMTimer* timer = nullptr;
    {
        Lock lock(t.lock);
        auto it = t.window.find(std::make_pair(window, id));
        if (it != t.window.end())
            timer = it->second;
    }
    if (timer)
        timer->Fire();
}

void CALLBACK MMTimer::MultimediaProc(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    RunningTimers& t = RunningTimers::Get();
    Lock lock(t.lock);   // held while posting, so the object cannot go meanwhile
    auto it = t.multimedia.find(id);
    if (it != t.multimedia.end())
        it->second->Fire();
}
