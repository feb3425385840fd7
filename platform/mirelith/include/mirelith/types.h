#pragma once
// Records and enumerations the core shares with its callers. Portable.
#include "mirelith/api.h"

#include <cstdint>
#include <cstdio>

// An object id: two 32-bit words. A second word of 0xffff means no object.
struct MIRELITH_API Cid {
    uint32_t id;
    uint32_t type;

    Cid() : id(0), type(0xffff) {}
    Cid(uint32_t i, uint32_t t) : id(i), type(t) {}

    bool IsNull() const { return type == 0xffff; }
    void Clear()
    {
        id = 0;
        type = 0xffff;
    }
    bool operator==(const Cid& o) const { return id == o.id && type == o.type; }
    bool operator!=(const Cid& o) const { return !(*this == o); }
};

// How a hosted world is advertised.
enum WorldVisibilityEnum {
    WORLD_INVISIBLE = 0,
    WORLD_PUBLIC = 1,
    WORLD_PRIVATE = 2,
};

// What a hosted world may touch.
enum ServerSafetyLevel {
    SAFETY_TRUSTED = 0,
    SAFETY_SAFE = 1,
    SAFETY_ULTRASAFE = 2,
};

// The mouse situation a pointer is chosen for.
enum PointerModeEnum {
    POINTER_MODE_OVER = 0,
    POINTER_MODE_DRAG = 1,
    POINTER_MODE_DROP = 2,
};

// The kind of pointer an object asks for (VulkClient::GetCidPointer).
enum PointerEnum {
    POINTER_DEFAULT = 0,   // none of its own: the world's default pointer
    POINTER_MODE = 1,      // the world's pointer of the mouse situation
    POINTER_ICON = 2,      // the icon in the registry slot the call gives
    POINTER_DRAG = 3,      // the program's drag pointer
    POINTER_DROP = 4,      // the program's drop pointer
    POINTER_ARROW = 5,     // the system arrow
    POINTER_CROSS = 6,
    POINTER_HAND = 7,
};

// Picture formats of readPixels and writePixels.
enum IconType {
    ICON_UNKNOWN = 0,
    ICON_BMP = 1,
    ICON_GIF = 2,
    ICON_PNG = 3,
    ICON_JPEG = 4,
};

// One pixel: red, green, blue, alpha. Pixel blocks are row-major, top row
// first, allocated with malloc; the receiver frees them with free.
struct ColRGBA {
    uint8_t r, g, b, a;
};

// The result of a resource look-up, handed to the look-up's call-back. The
// receiver deletes the record and frees name; the file stays the core's.
struct MIRELITH_API RscResult {
    FILE* file;          // open at the resource's first byte
    long size;           // bytes
    char* name;          // resolved file name (malloc'd), may be null
    uint8_t kind;        // resource kind (0 unknown)
    uint32_t crc;        // checksum of the contents

    RscResult() : file(nullptr), size(0), name(nullptr), kind(0), crc(0) {}
};

// One line of a stat panel.
struct RVStatLine {
    const char* left;     // first column
    const char* right;    // third column
    const char* reserved;
    const char* middle;   // middle column
    Cid object;
};

// The world's stat panels and the player's verbs, read in place; the reader
// clears the change flags.
struct MIRELITH_API RVStat {
    RVStatLine* lines;
    int32_t lineCount;
    uint8_t linesChanged;
    const char** panels;
    int32_t panelCount;
    int32_t curPanel;
    uint8_t panelsChanged;
    const char** verbs;
    const char** verbPanels;   // one per verb
    int32_t verbCount;
    int32_t reserved;
    uint8_t verbsChanged;

    RVStat();
    // Makes a panel current (an index of panelCount or more: none).
    void SetCurStatPanel(int16_t index);
};

// One procedure's line of a profile report.
struct ProfileInfo {
    const char* name;
    float selfCpu;
    float totalCpu;
    float realTime;
    uint32_t calls;
};

// One connection's (or a group of closed connections') network report.
struct NetworkProfileInfo {
    const char* address;
    const char* name;
    const char* type;      // null: skip the record
    uint32_t connectionId;
    int32_t count;
    uint32_t start;        // seconds, time() scale
    uint32_t end;          // 0 while open
    uint32_t in[3];
    uint32_t out[3];
};

// One sound command.
struct MIRELITH_API Sound {
    uint32_t id;           // 0xffff: a control record that plays nothing
    uint32_t repeat;       // 0 once, 1 loop, 2 back and forth
    uint8_t wait;
    int8_t channel;        // 1 and up, 0 any
    float frequency;
    int16_t pan;           // 0..255, negative unchanged
    uint16_t volume;       // 0..255
    uint8_t flags;         // 1 mute, 2 pause, 4 stream, 0x10 update
    uint8_t priority;
    int8_t environment;    // 0..25 preset, negative none
    float x, y, z;
    float falloff;
    float channelReverb[18];
    float environmentProps[23];
    uint8_t soundFlags;    // 1 3-D, 2 channel reverb, 4 own environment

    Sound();
    void Copy(const Sound& other);
};

// A world icon, owned by the client (mirelith/icons.h).
class TQIcon;
struct MapIcon;
