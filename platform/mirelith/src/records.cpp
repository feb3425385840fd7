/*
 * Gives stat and sound records their starting values, switches the current stat panel and copies
 * sounds byte for byte.
 */
#include "mirelith/types.h"

#include <cstring>

RVStat::RVStat()
    : lines(nullptr), lineCount(0), linesChanged(0), panels(nullptr), panelCount(0), curPanel(0),
      panelsChanged(0), verbs(nullptr), verbPanels(nullptr), verbCount(0), reserved(0),
      verbsChanged(0)
{
}

void RVStat::SetCurStatPanel(int16_t index)
{
    // Negative or too large an index ends at panelCount: with 3 panels, both -1 and 5 give 3.
    int v = index < 0 ? panelCount : index;
    if (v > panelCount)
        v = panelCount;
    if (v != curPanel) {
        curPanel = v;
        linesChanged = 1;
    }
}

Sound::Sound()
    : id(0xffff), repeat(0), wait(0), channel(0), frequency(0), pan(-1), volume(255), flags(0),
      priority(128), environment(-1), x(0), y(0), z(0), falloff(1)
{
    std::memset(channelReverb, 0, sizeof channelReverb);
    std::memset(environmentProps, 0, sizeof environmentProps);
    soundFlags = 0;
}

void Sound::Copy(const Sound& other)
{
    // memcpy must not be given overlapping blocks, so self-copy is skipped.
    if (this != &other)
        std::memcpy(static_cast<void*>(this), &other, sizeof(Sound));
}
