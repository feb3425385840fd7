#pragma once
// A timer object that posts a message of the caller's choice to a window,
// with the object itself as lParam (wParam 0), at a rate that can be scaled
// and paused. At most `maximum pending` messages are posted and not yet
// acknowledged (tickTimer), so a slow receiver is never flooded.
//
// The receiver finds the timer in lParam: it calls tickTimer for each message
// it handles, or, for a one-shot timer, deletes the object, which stops it.
// The system timer is keyed by the object's address (pointer-sized); its
// procedure only touches objects that are alive and own that timer, so a
// timer message that outlives its object does nothing.
//
// Copying is forbidden: a copy would hold the same system timer, and the
// first of the two to be destroyed would kill the other's timer.
#include <windows.h>

#include <paneloft/api.h>

class PANELOFT_API MMTimer {
public:
    MMTimer();
    virtual ~MMTimer();
    MMTimer(const MMTimer&) = delete;
    MMTimer& operator=(const MMTimer&) = delete;

    // Starts (or restarts) the timer; one shot when oneShot is non-zero.
    // 1 on success (also while paused: the request is recorded and
    // resumeTimer starts it), 0 when the system gives no timer.
    int startTimer(HWND window, UINT message, UINT interval, int oneShot);
    // 1 when stopped or when none ran, 0 when the system refuses (the id
    // stays, so a later call can try again).
    int stopTimer();
    // The receiver's acknowledgement of one message; stops a one-shot timer.
    void tickTimer();
    int isTimer() const { return m_timerId != 0 ? 1 : 0; }
    // The real delay is interval / speed; a speed not above 0 becomes 0.01.
    void setTimerSpeed(float speed);
    void pauseTimer();
    void resumeTimer();

    HWND GetWindow() const { return m_window; }
    UINT GetTimerMessage() const { return m_message; }
    UINT_PTR GetTimerId() const { return m_timerId; }
    int GetPending() const { return m_pending; }
    UINT GetRepeatInterval() const { return m_repeat; }
    UINT GetResolution() const { return m_resolution; }
    float GetSpeed() const { return m_speed; }
    int IsPaused() const { return m_paused; }
    // The delay startTimer asks of the system for an interval at this speed.
    UINT DelayFor(UINT interval) const;

private:
    static void CALLBACK WindowProc(HWND window, UINT, UINT_PTR id, DWORD);
    static void CALLBACK MultimediaProc(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void Fire();

    HWND m_window;
    UINT m_message;
    int m_multimedia;     // 0 window timer, 1 multimedia timer; nothing sets it
    UINT m_resolution;    // multimedia timer resolution, ms
    int m_maxPending;
    UINT_PTR m_timerId;   // the running timer (the address in window mode); 0 none
    volatile LONG m_pending;
    UINT m_repeat;        // the period of a periodic timer; 0 one shot
    float m_speed;
    int m_paused;
    int m_periodRaised;   // timeBeginPeriod(m_resolution) was called
};
