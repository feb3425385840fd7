// The held-key state (see KeyState.h).
#include "app/commands/KeyState.h"

#include <cstring>

// Tracks which keys are held and which one repeats its macro. StartRepeat puts a key on top of the
// stack and makes it the repeat key, RepeatDue paces it from the tick, and Released hands the
// repeat to the key then on top. Key codes are cut to their low byte, so they index the 256-entry
// arrays without a range check.
void HeldKeyState::Reset()
{
    std::memset(flags, 0, sizeof flags);
    for (auto& w : window)
        w.clear();
    repeatKey = 0;
    std::memset(stack, 0, sizeof stack);
    stackCount = 0;
    wait = 0;
    nextRepeat = 0;
}

int HeldKeyState::InStack(int key) const
{
    for (int i = 0; i < stackCount; ++i)
        if (stack[i] == (key & 0xFF))
            return 1;
    return 0;
}

void HeldKeyState::StartRepeat(int key, long long now, long long lag, int isRepeat)
{
    key &= 0xFF;
    int j = 0;
    // Taking out an earlier entry first keeps a key in the stack only once, so 256 entries are
    // enough.
    for (int i = 0; i < stackCount; ++i)
        if (stack[i] != key)
            stack[j++] = stack[i];
    stackCount = j;
    if (stackCount < 256)
        stack[stackCount++] = static_cast<unsigned char>(key);
    repeatKey = key;
    if (!isRepeat) {
        nextRepeat = now + lag;
        wait = 1;
    }
}

void HeldKeyState::Released(int key)
{
    key &= 0xFF;
    flags[key] = 0;
    window[key].clear();
    if (repeatKey == key)
        repeatKey = 0;
    if (InStack(key)) {
        int j = 0;
        for (int i = 0; i < stackCount; ++i)
            if (stack[i] != key)
                stack[j++] = stack[i];
        stackCount = j;
        repeatKey = stackCount ? stack[stackCount - 1] : 0;
    }
}

// With lag 100 and a key-down at 1000, nextRepeat is 1100: at 1174 the test compares 296 with 300
// and waits, at 1175 it repeats.
bool HeldKeyState::RepeatDue(long long now, long long lag)
{
    if (!repeatKey)
        return false;
    // 0.75 of a tick lag after the waiting time: the first repeat comes 1.75
    // lags after the key-down, later ones at every tick.
    if (wait && (now - nextRepeat) * 4 < lag * 3)
        return false;
    wait = 0;
    nextRepeat = now;
    return true;
}

void HeldKeyState::ClearRepeat()
{
    repeatKey = 0;
    stackCount = 0;
}
