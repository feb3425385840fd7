// The held-key state and the key-repeat schedule.
#include "app/HeldKeys.h"

void HeldKeys::Reset()
{
    for (int i = 0; i < 256; ++i) {
        flags[i] = 0;
        window[i].Empty();
    }
    ClearRepeat();
    wait = 0;
    nextRepeat = 0;
}

void HeldKeys::ClearRepeat()
{
    repeatKey = 0;
    heldCount = 0;
}

void HeldKeys::StartRepeat(int key, LONGLONG now, LONGLONG lag, int isRepeat)
{
    key &= 0xFF;
    int j = 0;
    // Takes out an earlier entry of the key in place, so a key appears once and heldCount stays
    // within 256: held 65, 66 with key 65 becomes 66, 65.
    for (int i = 0; i < heldCount; ++i)
        if (held[i] != key)
            held[j++] = held[i];
    heldCount = j;
    held[heldCount++] = (unsigned char)key;
    repeatKey = key;
    // A repeated key-down leaves the schedule as it runs.
    if (!isRepeat) {
        nextRepeat = now + lag;
        wait = 1;
    }
}

void HeldKeys::Released(int key)
{
    key &= 0xFF;
    flags[key] = 0;
    window[key].Empty();
    if (repeatKey == key)
        repeatKey = 0;
    int j = 0, found = 0;
    for (int i = 0; i < heldCount; ++i) {
        if (held[i] == key)
            found = 1;
        else
            held[j++] = held[i];
    }
    heldCount = j;
    if (found)
        repeatKey = heldCount ? held[heldCount - 1] : 0;
}

bool HeldKeys::RepeatDue(LONGLONG now, LONGLONG lag)
{
    if (!repeatKey)
        return false;
    // With lag 100, a key-down at 1000 sets nextRepeat to 1100: 1174 is too early, 1175 passes.
    // Clearing wait lets later calls pass at once.
    if (wait && (double)(now - nextRepeat) < 0.75 * (double)lag)
        return false;
    wait = 0;
    nextRepeat = now;
    return true;
}
