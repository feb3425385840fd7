// The timer object on a real window: what it posts, how often, at what rate.
#include <gtest/gtest.h>

#include "views/util/MMTimer.h"

#include <type_traits>
#include <vector>

namespace {

const UINT kMsg = WM_APP + 7;

// A hidden window that records the timer messages it is posted.
class Receiver {
public:
    Receiver()
    {
        hwnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    ~Receiver() { DestroyWindow(hwnd); }

    // Pumps for ms milliseconds, taking the timer messages off the queue
    // without acknowledging them.
    void Pump(DWORD ms)
    {
        DWORD start = GetTickCount();
        do {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.hwnd == hwnd && msg.message == kMsg) {
                    received.push_back(msg.lParam);
                    if (onMessage)
                        onMessage(msg);
                    continue;
                }
                DispatchMessageA(&msg);
            }
            Sleep(1);
        } while (GetTickCount() - start < ms);
    }

    HWND hwnd;
    std::vector<LPARAM> received;
    void (*onMessage)(const MSG&) = nullptr;
};

} // namespace

static_assert(!std::is_copy_constructible<MMTimer>::value, "a copy would share the system timer");
static_assert(!std::is_copy_assignable<MMTimer>::value, "a copy would share the system timer");
static_assert(sizeof(UINT_PTR) == sizeof(void*), "timer ids hold addresses");

TEST(Timer, OneShotPostsOneMessageWithItselfUntilAcknowledged)
{
    Receiver r;
    MMTimer t;
    ASSERT_EQ(t.startTimer(r.hwnd, kMsg, 1, 1), 1);
    EXPECT_EQ(t.isTimer(), 1);
    // The window timer is keyed by the object's full address.
    EXPECT_EQ(t.GetTimerId(), reinterpret_cast<UINT_PTR>(&t));
    r.Pump(200);   // a slow receiver: nothing is acknowledged
    ASSERT_EQ(r.received.size(), 1u);
    EXPECT_EQ(r.received[0], reinterpret_cast<LPARAM>(&t));
    EXPECT_EQ(t.GetPending(), 1);
    t.tickTimer();   // a one-shot timer stops at its acknowledgement
    EXPECT_EQ(t.isTimer(), 0);
    EXPECT_EQ(t.GetPending(), 0);
    r.Pump(100);
    EXPECT_EQ(r.received.size(), 1u);
}

TEST(Timer, PeriodicPostsAgainAfterEachAcknowledgement)
{
    Receiver r;
    static MMTimer* timer;
    MMTimer t;
    timer = &t;
    r.onMessage = [](const MSG&) { timer->tickTimer(); };
    ASSERT_EQ(t.startTimer(r.hwnd, kMsg, 20, 0), 1);
    r.Pump(400);
    EXPECT_GE(r.received.size(), 3u);
    EXPECT_EQ(t.isTimer(), 1);
    EXPECT_EQ(t.GetRepeatInterval(), 20u);
    ASSERT_EQ(t.stopTimer(), 1);
    EXPECT_EQ(t.isTimer(), 0);
    size_t n = r.received.size();
    r.Pump(100);
    EXPECT_EQ(r.received.size(), n);
}

TEST(Timer, DeletingTheObjectStopsIt)
{
    Receiver r;
    auto* t = new MMTimer;
    ASSERT_EQ(t->startTimer(r.hwnd, kMsg, 1, 0), 1);
    r.Pump(50);
    EXPECT_EQ(r.received.size(), 1u);
    delete t;
    r.received.clear();
    r.Pump(100);
    EXPECT_TRUE(r.received.empty());
}

TEST(Timer, SpeedScalesTheDelay)
{
    MMTimer t;
    EXPECT_EQ(t.DelayFor(1000), 1000u);
    t.setTimerSpeed(2.0f);
    EXPECT_EQ(t.DelayFor(1000), 500u);
    t.setTimerSpeed(3.0f);
    EXPECT_EQ(t.DelayFor(1000), 333u);
    t.setTimerSpeed(0.0f);
    EXPECT_FLOAT_EQ(t.GetSpeed(), 0.01f);
    t.setTimerSpeed(-4.0f);
    EXPECT_FLOAT_EQ(t.GetSpeed(), 0.01f);
    // An idle timer only keeps the rate: nothing starts.
    EXPECT_EQ(t.isTimer(), 0);
    EXPECT_EQ(t.GetTimerMessage(), 0u);
}

TEST(Timer, SpeedChangeRearmsARunningTimer)
{
    Receiver r;
    MMTimer t;
    ASSERT_EQ(t.startTimer(r.hwnd, kMsg, 100000, 1), 1);
    r.Pump(50);
    EXPECT_TRUE(r.received.empty());
    // A one-shot timer armed again fires at the next tick of the system timer.
    t.setTimerSpeed(2.0f);
    EXPECT_EQ(t.isTimer(), 1);
    r.Pump(150);
    EXPECT_EQ(r.received.size(), 1u);
    t.setTimerSpeed(2.0f);   // the same speed again changes nothing
    EXPECT_EQ(t.GetPending(), 1);
}

TEST(Timer, PauseAndResume)
{
    Receiver r;
    MMTimer t;
    // Pausing an idle timer leaves it idle and not paused.
    t.pauseTimer();
    EXPECT_EQ(t.IsPaused(), 0);
    t.resumeTimer();
    EXPECT_EQ(t.isTimer(), 0);

    ASSERT_EQ(t.startTimer(r.hwnd, kMsg, 10, 0), 1);
    t.pauseTimer();
    EXPECT_EQ(t.IsPaused(), 1);
    EXPECT_EQ(t.isTimer(), 0);
    // Started while paused: recorded, nothing runs until resumed.
    EXPECT_EQ(t.startTimer(r.hwnd, kMsg, 1, 1), 1);
    EXPECT_EQ(t.isTimer(), 0);
    r.Pump(80);
    EXPECT_TRUE(r.received.empty());
    t.resumeTimer();
    EXPECT_EQ(t.IsPaused(), 0);
    EXPECT_EQ(t.isTimer(), 1);
    r.Pump(80);
    EXPECT_EQ(r.received.size(), 1u);
}

TEST(Timer, AWindowThatIsGoneTookItsTimer)
{
    MMTimer t;
    {
        Receiver r;
        ASSERT_EQ(t.startTimer(r.hwnd, kMsg, 1000, 0), 1);
    }
    EXPECT_EQ(t.stopTimer(), 1);
    EXPECT_EQ(t.isTimer(), 0);
}
