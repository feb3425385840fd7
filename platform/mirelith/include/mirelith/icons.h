#pragma once
// The world's icons and map records. The core builds icons from the pictures a
// world sends; the client creates and owns the TQIcon objects (LoadIcon_CIO),
// registers each frame's pixels with its renderers (PrepareIcon_CIO) and writes
// the registry slot back into the frame. Portable.
#include "mirelith/api.h"
#include "mirelith/types.h"

#include <cstdint>

// One picture of an icon state. The first four fields are read in place by the
// client's render managers: pixels, width, height, pixel count.
struct MIRELITH_API TQFrame {
    ColRGBA* pixels;      // width * height, row-major, top row first (owned)
    int32_t width;
    int32_t height;
    int32_t pixelCount;
    int32_t hotSpot;      // index of the hot-spot pixel, -1 for none
    uint32_t slot;        // the client's registry slot, 0xFFFF until prepared
    int32_t delay;        // ticks this frame shows in an animation, at least 1
    int32_t order;        // sort key of the frame within its graphic

    TQFrame();
    ~TQFrame();
    TQFrame(const TQFrame&) = delete;
    TQFrame& operator=(const TQFrame&) = delete;
};

// One state of an icon: its frames in display order.
class MIRELITH_API TQGraphic {
public:
    TQGraphic();
    ~TQGraphic();
    TQGraphic(const TQGraphic&) = delete;
    TQGraphic& operator=(const TQGraphic&) = delete;

    // Takes the malloc'd pixels; null for a frame without pixels or a bad size.
    TQFrame* AddFrame(ColRGBA* pixels, int width, int height, int hotSpot, int delay, int order);
    int GetFrameCount() const { return count_; }
    TQFrame* GetFrame(int index) const;
    // Puts the frames in order of their sort key (equal keys keep their order)
    // and drops frames without pixels; returns how many frames are left.
    int sort();
    // The frame shown at a tick count: frames by their delays, looping.
    TQFrame* FrameAt(uint32_t tick) const;

private:
    TQFrame** frames_;
    int count_;
    int capacity_;
};

// A world icon: one or more graphics drawn over each other (the first is the
// object's own picture, the others are laid on top).
class MIRELITH_API TQIcon {
public:
    TQIcon();
    ~TQIcon();
    TQIcon(const TQIcon&) = delete;
    TQIcon& operator=(const TQIcon&) = delete;

    TQGraphic* AddGraphic();
    int GetGraphicCount() const { return count_; }
    TQGraphic* GetGraphic(int index) const;
    // The largest frame width and height over all graphics.
    int fullWidth() const;
    int fullHeight() const;
    // Frees every graphic.
    void Clear();

private:
    TQGraphic** graphics_;
    int count_;
    int capacity_;
};

// The world's icon size (pixels of a map tile) and whether icons keep their
// own sizes; set by the world, 32 x 32 and off without one.
MIRELITH_API void getIconSize(unsigned short* width, unsigned short* height);
MIRELITH_API bool getNativeIcons();

// MapIcon flags.
enum MapIconFlags {
    MAPICON_SCREEN = 0x01,  // a screen object: not clipped to the map, no tile
    MAPICON_FILL = 0x02,    // a fill tile of the background colour
    MAPICON_EXTRA = 0x20,   // a further picture of an object; hits resolve to its main record
};

// One drawn record of a map view (VulkClient::GetMapIcons). Owned by the core.
struct MapIcon {
    int16_t pixelX, pixelY;      // top-left on the surface, y downwards
    int16_t cellX, cellY;        // text mode: the character cell, y downwards
    int16_t tileX, tileY;        // the world tile (1-based), 0 for screen objects
    uint16_t boxWidth, boxHeight;
    const char* text;            // map text drawn with the record, or null
    int16_t textX, textY;
    uint16_t textWidth, textHeight;
    uint32_t slot;               // the client's registry slot, 0xFFFF for none
    char character;              // text mode: the character shown
    uint8_t textColor[3];        // text mode, red green blue
    uint8_t backColor[3];
    Cid object;
    uint8_t flags;               // MapIconFlags
    // Not read by the map:
    uint8_t textAlpha;           // alpha of the text colour (255 opaque)
    uint8_t backAlpha;
    int16_t layer;               // drawing layer of the object
    uint32_t textColorAlpha;     // the text colour as alpha << 24 | Windows colour
};
