#pragma once
// The held-key state of the key handling: a flag byte and the taking main
// window per virtual-key code, and the keys whose "+REP" macros repeat.
// Portable; the dialog's key handling and the tick drive it.
#include <string>

class HeldKeyState {
public:
    HeldKeyState() { Reset(); }

    // Flag byte of a held key: the modifier and flag bits of its macro match
    // (1 Alt, 2 Ctrl, 4 Shift, 8 key-up match) with 0x10 set; 0 = not held.
    unsigned char flags[256];
    // The id of the main window whose macro set took the key-down.
    std::string window[256];
    // The key whose "+REP" macro repeats now; 0 for none.
    int repeatKey;
    // Held keys with "+REP" macros, the most recent last.
    unsigned char stack[256];
    int stackCount;
    // Set from a key-down until its first repeat.
    int wait;
    // Performance-counter time of the last repeat (or of the key-down plus
    // one tick lag while waiting).
    long long nextRepeat;

    void Reset();
    int IsHeld(int key) const { return flags[key & 0xFF] != 0; }
    int InStack(int key) const;

    // Key-down of a "+REP" macro key that is not the repeat key: it moves to
    // the top of the stack and repeats now; unless the key-down is itself a
    // repeat, the first repeat waits until now + lag (counter units) and then
    // a further 0.75 lag (see RepeatDue).
    void StartRepeat(int key, long long now, long long lag, int isRepeat);
    // Key-up (or forced release): the key's flag byte and window are cleared;
    // the repeat goes back to the most recent key still held in the stack.
    void Released(int key);
    // The tick: true when the repeat key repeats at counter time now (the
    // wait is over or there is none); the repeat time becomes now.
    bool RepeatDue(long long now, long long lag);
    // Every key released at once: repeat key 0, stack empty.
    void ClearRepeat();
};
