#pragma once
// A deferred request: work a core call-back may not do itself (asking the
// user, opening a file dialog) is put into the main dialog's queue
// (NewDeferredRequest), filled, and started with Start; 1 ms later it posts
// its message (2029-2032) to the dialog with itself as lParam, and the
// dialog's handler does the work outside the core's call stack.
//
// The dialog owns every request in its queue; a handler takes its request
// out of the queue before working (so a world close during the work cannot
// delete it) and deletes it afterwards. A message whose request is no longer
// queued is ignored.
#include "classlib.h"

#include "views/util/MMTimer.h"

class DeferredRequest : public MMTimer {
public:
    DeferredRequest();
    ~DeferredRequest() override;

    // Posts message to window once, after 1 ms.
    int Start(HWND window, UINT message) { return startTimer(window, message, 1, 1); }

    // The payload; which fields a request kind uses is the creator's choice.
    INT_PTR value;      // the core's opaque value (pointer-sized)
    CString text1, text2, text3, text4;
    int numbers[4];
    int extra;

    // Requests alive in the process (for tests and leak checks).
    static int LiveCount();
};

// The main dialog's queue of requests, oldest first; it owns them and
// deletes what is left when it goes.
class DeferredQueue {
public:
    DeferredQueue() = default;
    ~DeferredQueue() { DeleteAll(); }
    DeferredQueue(const DeferredQueue&) = delete;
    DeferredQueue& operator=(const DeferredQueue&) = delete;

    void Add(DeferredRequest* request) { m_items.Add(request); }
    int GetSize() const { return (int)m_items.GetSize(); }
    DeferredRequest* GetAt(int i) const { return static_cast<DeferredRequest*>(m_items[i]); }
    // The position of a queued request, -1 when it is not queued. Only the
    // pointer's value is compared: a pointer that is not queued is never read.
    int Find(const void* request) const;
    // Takes the entry out (later entries move forward); false when not queued.
    bool Remove(const void* request);
    void DeleteAll();

private:
    CPtrArray m_items;
};
