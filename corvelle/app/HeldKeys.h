#pragma once
// The held-key state of the main dialog: which keys a macro took, the key
// whose repeating macro repeats now, and its repeat schedule. The key
// handling (TranslateKey, ReleaseKeys) records key-downs and key-ups here; the
// tick releases keys that are no longer held and repeats the repeat key.
//
// Times are performance-counter values; `lag` is one tick lag in counter
// units. A key-down of a repeating macro schedules the first repeat one lag
// later and sets the wait flag; the tick then repeats once the counter is at
// least 0.75 lag past that point (1.75 lags after the key-down), and from
// then on at every tick.
#include "classlib.h"

struct HeldKeys {
    // Per virtual-key code: 0 not held, else the macro match's state bits with
    // 0x10 set (bit 0 Alt, 1 Ctrl, 2 Shift, 3 key-up match).
    unsigned char flags[256];
    // Per virtual-key code: the id of the main window whose macro set took the key-down.
    CString window[256];
    int repeatKey;               // the key whose repeating macro repeats now; 0 none
    unsigned char held[256];     // held keys with repeating macros, most recent last
    int heldCount;
    int wait;                    // the first repeat is not due yet
    LONGLONG nextRepeat;         // counter time the repeat schedule counts from

    HeldKeys() { Reset(); }

    // Nothing held.
    void Reset();
    // Empties the repeat state (ReleaseKeys' last step); the flag bytes stay.
    void ClearRepeat();
    // A key-down of a repeating macro: the key goes to the top of the held
    // stack and becomes the repeat key; unless the message is itself a repeat,
    // the first repeat is scheduled one lag after now.
    void StartRepeat(int key, LONGLONG now, LONGLONG lag, int isRepeat);
    // A key-up: the key is no longer held; when it was the repeat key, the most
    // recent other held repeat key repeats again (or none).
    void Released(int key);
    // The tick's test: whether the repeat key repeats at now, updating the
    // schedule when it does.
    bool RepeatDue(LONGLONG now, LONGLONG lag);
};
