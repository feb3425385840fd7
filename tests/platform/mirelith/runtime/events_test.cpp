/*
 * Drives sockets, name look-ups, timers and deferred call-backs through a real window's message
 * queue and checks what reaches their handlers. A test usually binds a library to an EventWindow,
 * starts something, and pumps messages until a condition holds or a time limit passes; handlers
 * run from that pumping and not from the call that asked for them. Handlers are plain functions
 * that get a pointer to a log on the test's stack, so whatever could still call them must be
 * stopped before the log goes away. SocketLib, TimeLib, the call-back queue and orvanelib's
 * resources are shared by the whole process, hence the clean-up at the end of the tests.
 */
#include "runtime_support.h"

#include "mirelith/events.h"
#include "mirelith/orvanelib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct SocketLog {
    std::vector<int> events;
    std::string received;
    UINT_PTR sock = 0;
};

// Records the event before reading, so the order of arrival is kept. Text is appended because a
// stream may deliver one send in several pieces; a recv result of zero or below adds nothing.
void OnSocket(UINT_PTR s, int event, int error, void* data)
{
    SocketLog* log = static_cast<SocketLog*>(data);
    log->events.push_back(event);
    EXPECT_EQ(error, 0);
    if (event == FD_READ) {
        char buf[256];
        int n = recv(static_cast<SOCKET>(s), buf, sizeof buf, 0);
        if (n > 0)
            log->received.append(buf, static_cast<size_t>(n));
    }
}

struct AcceptLog {
    SOCKET accepted = INVALID_SOCKET;
};

// Accepts inside the handler and leaves the socket in the log, where the test's pump condition
// notices that it is no longer INVALID_SOCKET.
void OnListen(UINT_PTR s, int event, int, void* data)
{
    if (event == FD_ACCEPT)
        static_cast<AcceptLog*>(data)->accepted = accept(static_cast<SOCKET>(s), nullptr, nullptr);
}

} // namespace

TEST(SocketLibTest, LoopbackEventsArriveAsWindowMessages)
{
    rt::EventWindow win;
    int hookCalls = 0;
    // A lambda without captures can still use a static, and only such a lambda converts to a plain
    // function pointer. The static is set again on each run because it points to a local counter.
    static int* hookCount;
    hookCount = &hookCalls;
    ASSERT_TRUE(SocketLib::Init([](UINT_PTR, int, int) { ++*hookCount; }, win.hwnd(), rt::kSocketMsg,
                                rt::kLookupMsg));

    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(listener, INVALID_SOCKET);
    sockaddr_in addr = {};
    // The port stays 0 from the initialiser, so the system picks a free one; getsockname below
    // reads it back for the client to connect to.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    int len = sizeof addr;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    AcceptLog acc;
    ASSERT_TRUE(SocketLib::Watch(listener, FD_ACCEPT, OnListen, &acc));

    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SocketLog clog;
    // Watching comes before connect, so that FD_CONNECT is reported and connect does not block.
    // The result of connect is not checked, since a non-blocking one normally returns an error
    // while still in progress.
    ASSERT_TRUE(SocketLib::Watch(client, FD_CONNECT | FD_READ | FD_CLOSE, OnSocket, &clog));
    connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);   // non-blocking now

    ASSERT_TRUE(win.PumpUntil([&] { return acc.accepted != INVALID_SOCKET; }, 5000));
    SocketLog slog;
    ASSERT_TRUE(SocketLib::Watch(acc.accepted, FD_READ | FD_CLOSE, OnSocket, &slog));
    // The client must have seen its own FD_CONNECT before it sends; the accepted socket on the
    // other side does not prove that yet.
    ASSERT_TRUE(win.PumpUntil(
        [&] {
            for (int e : clog.events)
                if (e == FD_CONNECT)
                    return true;
            return false;
        },
        5000));

    ASSERT_EQ(send(client, "hello world", 11, 0), 11);
    // The whole text is awaited and not just one FD_READ, as it may come in parts.
    ASSERT_TRUE(win.PumpUntil([&] { return slog.received == "hello world"; }, 5000));
    ASSERT_EQ(send(acc.accepted, "back", 4, 0), 4);
    ASSERT_TRUE(win.PumpUntil([&] { return clog.received == "back"; }, 5000));

    // Closing one end makes FD_CLOSE arrive at the other, which is the last event the test waits
    // for.
    closesocket(client);
    ASSERT_TRUE(win.PumpUntil(
        [&] {
            for (int e : slog.events)
                if (e == FD_CLOSE)
                    return true;
            return false;
        },
        5000));
    // At least five messages are expected: accept, connect, one read on each side, and close. The
    // hook must have run exactly once for each message the window counted.
    EXPECT_GT(win.socketMessages, 3);
    EXPECT_EQ(hookCalls, win.socketMessages);

    // After Unwatch, queued events reach nobody.
    SocketLib::Unwatch(acc.accepted);
    size_t before = slog.events.size();
    // Hands in a read event directly, as the window would for a message still queued when Unwatch
    // was called.
    SocketLib::Event_io(static_cast<WPARAM>(acc.accepted), WSAMAKESELECTREPLY(FD_READ, 0));
    EXPECT_EQ(slog.events.size(), before);

    closesocket(acc.accepted);
    closesocket(listener);
    SocketLib::Free();
    SocketLib::Free();   // twice is harmless
    EXPECT_FALSE(SocketLib::IsStarted());
}

TEST(SocketLibTest, NameLookupsFinishThroughTheLookupMessage)
{
    rt::EventWindow win;
    ASSERT_TRUE(SocketLib::Init(nullptr, win.hwnd(), rt::kSocketMsg, rt::kLookupMsg));
    struct Result {
        int calls = 0;
        // Starts at -1 so that a 0 seen later must have come from the handler.
        int error = -1;
        uint32_t address = 0;
    } dotted, named;
    // One handler serves both requests; the data pointer tells it whose result to fill.
    auto handler = [](int, int error, uint32_t address, void* data) {
        Result* r = static_cast<Result*>(data);
        ++r->calls;
        r->error = error;
        r->address = address;
    };
    EXPECT_GT(SocketLib::Lookup("127.0.0.1", handler, &dotted), 0);
    EXPECT_GT(SocketLib::Lookup("localhost", handler, &named), 0);
    EXPECT_EQ(dotted.calls, 0);   // never inside the call
    ASSERT_TRUE(win.PumpUntil([&] { return dotted.calls && named.calls; }, 10000));
    EXPECT_EQ(dotted.error, 0);
    EXPECT_EQ(dotted.address, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(named.error, 0);
    EXPECT_EQ(named.address & 0xff, 127u);   // network order: first byte 127
    EXPECT_GE(win.lookupMessages, 2);
    // A cancelled look-up never calls back.
    Result cancelled;
    int id = SocketLib::Lookup("127.0.0.2", handler, &cancelled);
    // Cancelled before any message is pumped, so even an answer already queued must be dropped.
    SocketLib::CancelLookup(id);
    // A condition that is never true makes this a fixed wait of 200 ms, and its result is ignored
    // on purpose.
    win.PumpUntil([] { return false; }, 200);
    EXPECT_EQ(cancelled.calls, 0);
    // An empty name is refused with 0, which is why the accepted requests above must return ids
    // greater than 0.
    EXPECT_EQ(SocketLib::Lookup("", handler, &cancelled), 0);
    SocketLib::Free();
}

namespace {
struct Counter {
    int hits = 0;
};
void Count(void* data)
{
    ++static_cast<Counter*>(data)->hits;
}
} // namespace

TEST(TimerTest, TicksArriveAsTimeMessagesOneShotAndPeriodic)
{
    rt::EventWindow win;
    ASSERT_TRUE(TimeLib::Init(win.hwnd(), rt::kTimeMsg));
    GlobalTimer once, every;
    Counter a, b;
    EXPECT_EQ(once.GetId(), -1);
    // The second argument is the number of runs: 1 fires once, while 0 repeats until the timer is
    // stopped.
    int id = once.Start(TimeLib::FracSeconds(0.05), 1, Count, &a);
    EXPECT_NE(id, -1);
    EXPECT_EQ(once.GetId(), id);
    EXPECT_NE(every.Start(TimeLib::FracSeconds(0.02), 0, Count, &b), -1);
    ASSERT_TRUE(win.PumpUntil([&] { return a.hits == 1 && b.hits >= 4; }, 5000));
    // Three times the one-shot's interval of 50 ms, long enough for a wrong second run to show.
    win.PumpUntil([] { return false; }, 150);
    EXPECT_EQ(a.hits, 1);          // one-shot ran once
    EXPECT_EQ(once.GetId(), -1);   // and is idle again
    EXPECT_TRUE(every.IsRunning());
    // One tick of the first timer and at least four of the second make five messages.
    EXPECT_GE(win.timeMessages, 5);

    every.Abort();
    EXPECT_EQ(every.GetId(), -1);
    // The count is taken after Abort; at 20 ms a timer still running would add several hits during
    // the wait below.
    int stopped = b.hits;
    win.PumpUntil([] { return false; }, 150);
    EXPECT_EQ(b.hits, stopped);   // queued messages of an aborted timer are ignored

    // Restarting replaces the running timer; the destructor stops it.
    {
        GlobalTimer scoped;
        // Declared after the timer and so destroyed before it. That is harmless, because no
        // message is pumped between the two destructions.
        Counter c;
        scoped.Start(TimeLib::FracSeconds(0.02), 0, Count, &c);
        int first = scoped.GetId();
        scoped.Start(TimeLib::FracSeconds(0.02), 0, Count, &c);
        // A new id for each start lets messages still queued for the old run be told apart from
        // those of the new one.
        EXPECT_NE(scoped.GetId(), first);
        ASSERT_TRUE(win.PumpUntil([&] { return c.hits >= 2; }, 5000));
    }
    win.PumpUntil([] { return false; }, 100);   // no call into the gone counter

    // Free stops what runs and is safe twice.
    once.Start(TimeLib::FracSeconds(10), 1, Count, &a);
    TimeLib::Free();
    EXPECT_EQ(once.GetId(), -1);
    TimeLib::Free();
}

TEST(TimerTest, FreeWithoutInitAndTimersWithoutAWindow)
{
    TimeLib::Free();   // never started: harmless
    GlobalTimer t;
    Counter c;
    ASSERT_NE(t.Start(TimeLib::FracSeconds(0.01), 1, Count, &c), -1);
    rt::EventWindow win;   // only pumps; no TimeLib window bound
    ASSERT_TRUE(win.PumpUntil([&] { return c.hits == 1; }, 3000));
    // The timer ran although no window was bound, and the window that did the pumping saw no time
    // message.
    EXPECT_EQ(win.timeMessages, 0);
    // 1.25 is exact in binary, so the split into 1 second and 250000 microseconds can be compared
    // exactly. A negative time becomes zero.
    timeval tv = TimeLib::FracSeconds(1.25);
    EXPECT_EQ(tv.tv_sec, 1);
    EXPECT_EQ(tv.tv_usec, 250000);
    tv = TimeLib::FracSeconds(-3);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 0);
    TimeLib::Free();
}

namespace {
// Record can capture nothing, so the test points this at its own vector before posting; it is
// valid only while that test runs.
std::vector<std::string>* g_ran;
void Record(ClassyCallback* cb)
{
    g_ran->push_back(static_cast<const char*>(cb->data));
}
} // namespace

TEST(ClassyCallbackTest, DeletingObjectWithdrawsPendingCallbacks)
{
    rt::EventWindow win;
    ASSERT_TRUE(TimeLib::Init(win.hwnd(), rt::kTimeMsg));
    std::vector<std::string> ran;
    g_ran = &ran;
    // Only the addresses matter: they tell the owners apart, and the values are never used.
    int ownerA = 0, ownerB = 0;
    (new ClassyCallback(Record, &ownerA, const_cast<char*>("a1")))->Post();
    (new ClassyCallback(Record, &ownerB, const_cast<char*>("b1")))->Post();
    (new ClassyCallback(Record, &ownerA, const_cast<char*>("a2")))->Post();
    EXPECT_EQ(ClassyCallback::PendingCount(), 3);
    EXPECT_TRUE(ran.empty());   // later, never inside Post
    // Withdraws a1 and a2, which share this owner, and leaves b1 alone.
    ClassyCallback::DeletingObject(&ownerA);
    EXPECT_EQ(ClassyCallback::PendingCount(), 1);
    ASSERT_TRUE(win.PumpUntil([&] { return ClassyCallback::PendingCount() == 0; }, 3000));
    // Pumps a little longer, so that a withdrawn call-back still queued somewhere would have time
    // to show itself.
    win.PumpUntil([] { return false; }, 50);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], "b1");

    // A look-up of a name the core does not know is refused; a known one runs
    // once with an open file and the resolved name.
    struct Got {
        int calls = 0;
        std::string content, name;
        long size = 0;
    } got;
    auto onResource = [](ClassyCallback* cb) {
        Got* g = static_cast<Got*>(cb->data);
        ++g->calls;
        // The handler takes over the record: it frees the name, deletes the record and clears the
        // pointer, so that the call-back is not left pointing at freed memory.
        if (cb->result) {
            char buf[64] = {};
            size_t n = std::fread(buf, 1, sizeof buf - 1, cb->result->file);
            g->content.assign(buf, n);
            g->size = cb->result->size;
            g->name = cb->result->name ? cb->result->name : "";
            std::free(cb->result->name);
            delete cb->result;
            cb->result = nullptr;
        }
    };
    ClassyCallback* refused = new ClassyCallback(onResource, &ownerB, &got);
    EXPECT_FALSE(orvanelib.LookupUrlResource("nothing.png", refused));
    delete refused;   // a refused call-back stays the caller's
    std::string file = rt::UserDir() + "\\res.txt";
    ASSERT_TRUE(testsupport::WriteFileText(file, "resource bytes"));
    // Added as "Pic.PNG" and asked for as "pic.png": names are matched without regard to case.
    ASSERT_TRUE(orvanelib.AddResource("Pic.PNG", file.c_str(), 3));
    // Once the look-up is accepted the call-back is no longer the caller's, so it is not deleted
    // here, unlike the refused one above.
    EXPECT_TRUE(orvanelib.LookupUrlResource("pic.png", new ClassyCallback(onResource, &ownerB, &got)));
    EXPECT_EQ(got.calls, 0);
    ASSERT_TRUE(win.PumpUntil([&] { return got.calls == 1; }, 3000));
    EXPECT_EQ(got.content, "resource bytes");
    EXPECT_EQ(got.size, 14);
    EXPECT_EQ(got.name, file);
    // Withdrawn look-ups never run.
    EXPECT_TRUE(orvanelib.LookupUrlResource("pic.png", new ClassyCallback(onResource, &ownerA, &got)));
    // The file is known and the call-back already accepted, yet removing the owner still stops it;
    // the count stays at 1.
    ClassyCallback::DeletingObject(&ownerA);
    win.PumpUntil([] { return false; }, 100);
    EXPECT_EQ(got.calls, 1);
    // Forgets the names added here, so that a later test starts without them.
    orvanelib.ClearResources();
    TimeLib::Free();
}

namespace {

// What a look-up's call-back received: the calls, and the file's text and the
// resolved name of each record.
struct Answers {
    std::vector<std::string> got;   // "owner:text" per call, "owner:-" without a record
};

struct Asker {
    Answers* answers;
    std::string name;
};

void OnAnswer(ClassyCallback* cb)
{
    Asker* a = static_cast<Asker*>(cb->owner);
    std::string text = "-";
    // No record means that the resource was given up, which is written as "-" to keep it apart
    // from an empty file.
    if (cb->result) {
        char buf[64] = {};
        size_t n = cb->result->file ? std::fread(buf, 1, sizeof buf - 1, cb->result->file) : 0;
        text.assign(buf, n);
        std::free(cb->result->name);
        delete cb->result;
        cb->result = nullptr;
    }
    a->answers->got.push_back(a->name + ":" + text);
}

// Does the same as OnAnswer but is a separate function, so that Withdraw can pick out one of two
// requests by the same owner.
void OnOther(ClassyCallback* cb) { OnAnswer(cb); }

} // namespace

// A resource on its way: look-ups of it wait, each answered once with its own
// open file when it arrives, or without a record when it never does; an
// owner that goes, or asks again, withdraws what waited.
TEST(ClassyCallbackTest, LookupsWaitForAResourceOnItsWay)
{
    rt::EventWindow win;
    ASSERT_TRUE(TimeLib::Init(win.hwnd(), rt::kTimeMsg));
    Answers answers;
    Asker first{&answers, "first"}, second{&answers, "second"}, gone{&answers, "gone"}, again{&answers, "again"};
    // Only for look-ups expected to be accepted: a refused call-back would be the caller's to
    // delete, and this lambda keeps no pointer to it.
    auto ask = [](const char* name, Asker& who, ClassyCallback::Function fn = OnAnswer) {
        return orvanelib.LookupUrlResource(name, new ClassyCallback(fn, &who, nullptr));
    };
    // Waits until nothing is pending, then 30 ms more to catch calls that should not come.
    // Call-backs waiting for a resource are counted separately and do not hold this up.
    auto settle = [&] {
        win.PumpUntil([] { return ClassyCallback::PendingCount() == 0; }, 3000);
        win.PumpUntil([] { return false; }, 30);
    };

    // Unknown and not on its way: refused, as before.
    ClassyCallback* refused = new ClassyCallback(OnAnswer, &first, nullptr);
    EXPECT_FALSE(orvanelib.LookupUrlResource("lamp.png", refused));
    delete refused;

    orvanelib.ExpectResource("Lamp.PNG");
    EXPECT_TRUE(orvanelib.IsResourceExpected("lamp.png"));
    EXPECT_TRUE(ask("lamp.png", first));
    EXPECT_TRUE(ask("LAMP.png", second));   // two waiting for one name
    EXPECT_TRUE(ask("lamp.png", gone));
    EXPECT_TRUE(ask("lamp.png", again, OnOther));
    EXPECT_TRUE(ask("lamp.png", again));
    EXPECT_EQ(ClassyCallback::WaitingCount(), 5);
    ClassyCallback::DeletingObject(&gone);             // destroyed while waiting
    // Removes only the request made with OnOther. Of the five, "gone" and this one are now out,
    // which leaves first, second and the other request of "again".
    ClassyCallback::Withdraw(&again, OnOther);         // replaced by a newer request
    EXPECT_EQ(ClassyCallback::WaitingCount(), 3);
    settle();
    EXPECT_TRUE(answers.got.empty()) << "nothing runs before the file is here";

    std::string file = rt::UserDir() + "\\lamp.txt";
    ASSERT_TRUE(testsupport::WriteFileText(file, "lamp bytes"));
    ASSERT_TRUE(orvanelib.AddResource("lamp.png", file.c_str(), 0));
    EXPECT_FALSE(orvanelib.IsResourceExpected("lamp.png"));
    // Arrival moves the three from waiting to pending; they still run only when messages are
    // pumped.
    EXPECT_EQ(ClassyCallback::WaitingCount(), 0);
    settle();
    // Answers come in the order of asking. Each has the full text, which shows that every
    // call-back got its own file position and not one shared and already read to the end.
    std::vector<std::string> want = {"first:lamp bytes", "second:lamp bytes", "again:lamp bytes"};
    EXPECT_EQ(answers.got, want);

    // One that never arrives: answered without a record when it is given up,
    // and a world that goes gives up every one still waiting.
    answers.got.clear();
    orvanelib.ExpectResource("never.png");
    orvanelib.ExpectResource("later.png");
    EXPECT_TRUE(ask("never.png", first));
    EXPECT_TRUE(ask("later.png", second));
    // Gives up one name only: first is answered without a record, while second goes on waiting for
    // later.png.
    orvanelib.AbandonResource("never.png");
    EXPECT_FALSE(orvanelib.IsResourceExpected("never.png"));
    settle();
    EXPECT_EQ(answers.got, std::vector<std::string>{"first:-"});
    ClassyCallback* after = new ClassyCallback(OnAnswer, &first, nullptr);
    EXPECT_FALSE(orvanelib.LookupUrlResource("never.png", after)) << "given up: refused again";
    delete after;
    // Clearing must answer whatever still waits, not drop it silently, so second gets its "-"
    // here.
    orvanelib.ClearResources();
    settle();
    want = {"first:-", "second:-"};
    EXPECT_EQ(answers.got, want);

    // A known name offered anew waits for the new file; the waiting list of
    // one name is bounded.
    ASSERT_TRUE(orvanelib.AddResource("lamp.png", file.c_str(), 0));
    // The name is already known with a usable file, but expecting it again makes look-ups wait for
    // the new file and not hand out the old one.
    orvanelib.ExpectResource("lamp.png");
    answers.got.clear();
    const int cap = OrvaneLib::kMaxWaitingLookups;
    int taken = 0;
    // Five more than the limit are tried. Those five are refused and deleted here, while the
    // accepted ones are left to the queue.
    for (int i = 0; i < cap + 5; ++i) {
        ClassyCallback* cb = new ClassyCallback(OnAnswer, &first, nullptr);
        if (orvanelib.LookupUrlResource("lamp.png", cb))
            ++taken;
        else
            delete cb;
    }
    EXPECT_EQ(taken, cap);
    // One owner holds the whole list, so a single call must empty it; ClearResources then finds
    // nobody left to answer.
    ClassyCallback::DeletingObject(&first);
    EXPECT_EQ(ClassyCallback::WaitingCount(), 0);
    orvanelib.ClearResources();
    settle();
    EXPECT_TRUE(answers.got.empty());
    TimeLib::Free();
}
