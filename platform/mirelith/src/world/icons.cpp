// Icons, graphics and frames, and the world's icon size.
#include "mirelith/icons.h"

#include <cstdlib>
#include <cstring>

namespace {

// One size for the whole process: SetWorldIconSize writes it, getIconSize reads it back, and it is
// 32x32 until a world sets another.
unsigned short g_iconW = 32, g_iconH = 32;
bool g_native = false;

// Makes room for one more pointer, so callers run it before they raise their count. Capacity goes
// 0, 4, 8, 16. If realloc fails, items and capacity keep their old values and the old array is
// still valid.
template <class T> bool Grow(T**& items, int& capacity, int count)
{
    if (count < capacity)
        return true;
    int n = capacity ? capacity * 2 : 4;
    T** p = static_cast<T**>(std::realloc(items, size_t(n) * sizeof(T*)));
    if (!p)
        return false;
    items = p;
    capacity = n;
    return true;
}

} // namespace

namespace mirelith {
void SetWorldIconSize(unsigned short w, unsigned short h, bool native)
{
    g_iconW = w;
    g_iconH = h;
    g_native = native;
}
} // namespace mirelith

void getIconSize(unsigned short* width, unsigned short* height)
{
    if (width)
        *width = g_iconW;
    if (height)
        *height = g_iconH;
}

bool getNativeIcons() { return g_native; }

TQFrame::TQFrame()
    : pixels(nullptr), width(0), height(0), pixelCount(0), hotSpot(-1), slot(0xffff), delay(1), order(0)
{
}

TQFrame::~TQFrame() { std::free(pixels); }

TQGraphic::TQGraphic() : frames_(nullptr), count_(0), capacity_(0) {}

TQGraphic::~TQGraphic()
{
    for (int i = 0; i < count_; ++i)
        delete frames_[i];
    std::free(frames_);
}

// On success the frame owns pixels and frees them with std::free, so the buffer must come from
// malloc. On nullptr nothing was taken and the caller still has to free it.
TQFrame* TQGraphic::AddFrame(ColRGBA* pixels, int width, int height, int hotSpot, int delay, int order)
{
    if (!pixels || width <= 0 || height <= 0 || !Grow(frames_, capacity_, count_))
        return nullptr;
    TQFrame* f = new TQFrame;
    f->pixels = pixels;
    f->width = width;
    f->height = height;
    f->pixelCount = width * height;
    // A hot spot is checked against the pixel count: a 32x32 frame accepts 0 to 1023, and any
    // other value becomes -1.
    f->hotSpot = (hotSpot >= 0 && hotSpot < f->pixelCount) ? hotSpot : -1;
    f->delay = delay < 1 ? 1 : delay;
    f->order = order;
    frames_[count_++] = f;
    return f;
}

TQFrame* TQGraphic::GetFrame(int index) const
{
    return index >= 0 && index < count_ ? frames_[index] : nullptr;
}

// Compacts the array in place, deleting frames without pixels, then orders the rest by their order
// field and returns how many remain. Pointers to deleted frames must not be used afterwards.
int TQGraphic::sort()
{
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        if (frames_[i]->pixels && frames_[i]->pixelCount > 0)
            frames_[kept++] = frames_[i];
        else
            delete frames_[i];
    }
    count_ = kept;
    // Insertion sort: stable, and graphics hold few frames.
    for (int i = 1; i < count_; ++i) {
        TQFrame* f = frames_[i];
        int j = i - 1;
        // The strict comparison leaves frames of equal order in the sequence they were added.
        while (j >= 0 && frames_[j]->order > f->order) {
            frames_[j + 1] = frames_[j];
            --j;
        }
        frames_[j + 1] = f;
    }
    return count_;
}

// Loops through the frames by delay. With delays 2 and 3 the total is 5, so tick 7 gives t = 2;
// the first frame takes off 2, and t = 0 falls in the second.
TQFrame* TQGraphic::FrameAt(uint32_t tick) const
{
    if (count_ == 0)
        return nullptr;
    if (count_ == 1)
        return frames_[0];
    // Each delay counts as at least 1, so total cannot be zero in the modulo below.
    uint64_t total = 0;
    for (int i = 0; i < count_; ++i)
        total += uint64_t(frames_[i]->delay < 1 ? 1 : frames_[i]->delay);
    uint64_t t = tick % total;
    for (int i = 0; i < count_; ++i) {
        uint64_t d = uint64_t(frames_[i]->delay < 1 ? 1 : frames_[i]->delay);
        if (t < d)
            return frames_[i];
        t -= d;
    }
    return frames_[count_ - 1];
}

TQIcon::TQIcon() : graphics_(nullptr), count_(0), capacity_(0) {}

TQIcon::~TQIcon() { Clear(); }

void TQIcon::Clear()
{
    for (int i = 0; i < count_; ++i)
        delete graphics_[i];
    // The graphics are deleted one by one above; this frees only the array of pointers. Resetting
    // the fields lets the icon be filled again and makes a second Clear harmless.
    std::free(graphics_);
    graphics_ = nullptr;
    count_ = capacity_ = 0;
}

TQGraphic* TQIcon::AddGraphic()
{
    if (!Grow(graphics_, capacity_, count_))
        return nullptr;
    TQGraphic* g = new TQGraphic;
    graphics_[count_++] = g;
    return g;
}

TQGraphic* TQIcon::GetGraphic(int index) const
{
    return index >= 0 && index < count_ ? graphics_[index] : nullptr;
}

int TQIcon::fullWidth() const
{
    int w = 0;
    for (int i = 0; i < count_; ++i)
        for (int k = 0; k < graphics_[i]->GetFrameCount(); ++k)
            if (graphics_[i]->GetFrame(k)->width > w)
                w = graphics_[i]->GetFrame(k)->width;
    return w;
}

int TQIcon::fullHeight() const
{
    int h = 0;
    for (int i = 0; i < count_; ++i)
        for (int k = 0; k < graphics_[i]->GetFrameCount(); ++k)
            if (graphics_[i]->GetFrame(k)->height > h)
                h = graphics_[i]->GetFrame(k)->height;
    return h;
}
