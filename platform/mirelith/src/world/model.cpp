// The core's world model: the messages for icons, map views, objects, stats and
// verbs, and the answers built from them.
#include "model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mirelith {
// Defined in icons.cpp, next to the values that getIconSize returns to AddRecords.
void SetWorldIconSize(unsigned short w, unsigned short h, bool native);

namespace world {

namespace {

// Folds ASCII letters only and passes other bytes through, so the result does not depend on the
// locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsNoCase(const std::string& s, const std::string& prefix)
{
    if (prefix.size() > s.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != Lower(prefix[i]))
            return false;
    return true;
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && StartsNoCase(a, b);
}

// Reads four bytes, most significant first: 00 00 01 02 gives 258.
uint32_t U32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Saturates rather than wraps: 40000 becomes 32767, so a far position stays on its own side.
int16_t S16(long v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

} // namespace

// Reads the raw picture form: four bytes of tag, big-endian width and height, then four bytes per
// pixel. On success the caller owns a malloc buffer; on failure the outputs are left untouched, so
// another decoder can be tried.
bool DecodeOwnFrames(const std::string& bytes, ColRGBA** pixels, int* w, int* h)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "ORVF") != 0)
        return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    uint32_t pw = U32(p + 4), ph = U32(p + 8);
    // The length must match exactly: a 2x3 picture needs 2 * 3 * 4 = 24 bytes after the 12 of the
    // header, 36 in all. The product is taken in 64 bits so that large sides cannot wrap round to
    // a matching size.
    if (pw == 0 || ph == 0 || pw > 65535 || ph > 65535 || uint64_t(pw) * ph * 4 != bytes.size() - 12)
        return false;
    size_t n = size_t(pw) * ph;
    ColRGBA* out = static_cast<ColRGBA*>(std::malloc(n * sizeof(ColRGBA)));
    if (!out)
        return false;
    std::memcpy(out, p + 12, n * 4);
    *pixels = out;
    *w = int(pw);
    *h = int(ph);
    return true;
}

// Dispatches one message and returns false only for a type not handled here. A message that is
// refused or corrected still returns true; its trouble is reported through Debug.
bool Model::Apply(const proto::Message& m)
{
    switch (m.type) {
    case proto::MSG_ICON: Icon(m); return true;
    case proto::MSG_ICON_FREE:
        if (!icons_.count(m.Int(0)))
            Debug("Icon " + std::to_string(m.Int(0)) + " freed but never loaded.");
        FreeIcon(m.Int(0));
        AllMapsDirty();
        return true;
    case proto::MSG_ICONSIZE: {
        uint32_t w = m.Int(0), h = m.Int(1);
        if (w < 1 || h < 1 || w > uint32_t(kMaxIconSide) || h > uint32_t(kMaxIconSide)) {
            Debug("Icon size " + std::to_string(w) + "x" + std::to_string(h) + " out of range; kept within 1-" +
                  std::to_string(kMaxIconSide) + ".");
            // Values are cut to 100000 while still unsigned, because a huge one such as 4000000000
            // would not fit an int and could reach Clamp as a negative number.
            w = uint32_t(Clamp(int(std::min<uint32_t>(w, 100000)), 1, kMaxIconSide));
            h = uint32_t(Clamp(int(std::min<uint32_t>(h, 100000)), 1, kMaxIconSide));
        }
        SetWorldIconSize((unsigned short)w, (unsigned short)h, m.Int(3) != 0);
        host_.SetIconSize(int(w), int(h), int(m.Int(2) & 0xffff));
        // Records hold pixel positions and box sizes worked out from the icon size, so the views
        // need rebuilding after it changes.
        AllMapsDirty();
        return true;
    }
    case proto::MSG_MAPVIEW: MapView(m); return true;
    case proto::MSG_OBJECT: PutObject(m); return true;
    case proto::MSG_OBJECT_GONE: RemoveObject(Cid(m.Int(0), m.Int(1))); return true;
    case proto::MSG_STATPANELS: StatPanels(m); return true;
    case proto::MSG_STAT: Stat(m); return true;
    case proto::MSG_VERBS: SetVerbs(m); return true;
    // The low byte is read as signed, so 255 arrives at the host as -1.
    case proto::MSG_MOUSEMODE: host_.SetMouseMode(int((signed char)(m.Int(0) & 0xff))); return true;
    case proto::MSG_MAPGRAPHICS: host_.SetMapGraphics(int((signed char)(m.Int(0) & 0xff))); return true;
    case proto::MSG_POINTER: Pointers(m); return true;
    default: return false;
    }
}

// Drops the world's state and puts the icon size back to 32x32. Icons go through FreeIcon so that
// the host releases each one too.
void Model::Reset()
{
    while (!icons_.empty())
        FreeIcon(icons_.begin()->first);
    objects_.clear();
    cells_.clear();
    screen_.clear();
    views_.clear();
    panels_.clear();
    verbs_.clear();
    curPanel_ = 0;
    statPanelShown_ = -1;
    statLines_.clear();
    panelNames_.clear();
    verbNames_.clear();
    verbPanels_.clear();
    // stat_ holds pointers into the vectors cleared above, so it is blanked along with them.
    stat_ = RVStat();
    panelsDirty_ = linesDirty_ = verbsDirty_ = false;
    mapsChanged_ = false;
    objectCapSaid_ = false;
    animated_ = false;
    SetWorldIconSize(32, 32, false);
}

// While animated_ is set, each tick marks the views dirty, since the frame that FrameAt picks
// depends on tick_.
bool Model::Tick()
{
    ++tick_;
    if (animated_)
        AllMapsDirty();
    return mapsChanged_;
}

void Model::AllMapsDirty()
{
    for (auto& v : views_)
        v.second.dirty = true;
    // With no views there is nothing to redraw, so the flag ends up false.
    mapsChanged_ = !views_.empty();
}

// ---- icons ----

void Model::FreeIcon(uint32_t id)
{
    auto it = icons_.find(id);
    if (it == icons_.end())
        return;
    icons_.erase(it);
    host_.FreeIcon(id); // the client deletes its icon
}

// Cuts a picture sheet into an icon: each row becomes a graphic and each column a frame of it. A
// 100x64 sheet with 32x32 frames gives 2 graphics of 3 frames, and the 4 pixel columns left at the
// right are ignored.
void Model::Icon(const proto::Message& m)
{
    uint32_t id = m.Int(0);
    std::string name = "Icon " + std::to_string(id);
    // The cap applies to new ids only, so a full world can still replace an icon it has.
    if (!icons_.count(id) && icons_.size() >= kMaxIcons) {
        Debug(name + " refused: the world has " + std::to_string(kMaxIcons) + " icons already.");
        return;
    }
    ColRGBA* pixels = nullptr;
    int pw = 0, ph = 0;
    const std::string& bytes = m.Str(0);
    // The raw form is tried first; the host's decoder sees only what DecodeOwnFrames turns down.
    bool ok = DecodeOwnFrames(bytes, &pixels, &pw, &ph) || host_.DecodePicture(bytes, &pixels, &pw, &ph);
    if (!ok || !pixels) {
        Debug(name + ": the picture does not decode.");
        return;
    }
    // A frame width or height of 0 means the whole picture's side, so a message with both at 0
    // makes a single frame.
    int fw = m.Int(1) ? int(std::min<uint32_t>(m.Int(1), 65535)) : pw;
    int fh = m.Int(2) ? int(std::min<uint32_t>(m.Int(2), 65535)) : ph;
    int cols = fw > 0 ? pw / fw : 0, rows = fh > 0 ? ph / fh : 0;
    if (cols < 1 || rows < 1 || fw > kMaxFrameSide || fh > kMaxFrameSide ||
        cols * rows > kMaxFramesPerIcon) {
        Debug(name + ": frames of " + std::to_string(fw) + "x" + std::to_string(fh) + " do not fit a picture of " +
              std::to_string(pw) + "x" + std::to_string(ph) + " (at most " + std::to_string(kMaxFramesPerIcon) +
              " frames of up to " + std::to_string(kMaxFrameSide) + " pixels).");
        std::free(pixels);
        return;
    }
    // The old icon goes only now, after the new picture has decoded and its frames fit, so a bad
    // message leaves the existing icon in place.
    FreeIcon(id);
    TQIcon* icon = host_.LoadIcon(id);
    if (!icon) {
        Debug(name + ": the client keeps no icons.");
        std::free(pixels);
        return;
    }
    icons_[id] = icon;
    // 0xffffffff stands for no hot spot. Other values are capped to fit an int, and AddFrame turns
    // those beyond the frame into -1.
    int hot = m.Int(3) == 0xffffffffu ? -1 : int(std::min<uint32_t>(m.Int(3), 0x7fffffff));
    int delay = int(std::min<uint32_t>(m.Int(4), 100000));
    for (int r = 0; r < rows; ++r) {
        TQGraphic* g = icon->AddGraphic();
        if (!g)
            break;
        for (int c = 0; c < cols; ++c) {
            ColRGBA* f = static_cast<ColRGBA*>(std::malloc(size_t(fw) * fh * sizeof(ColRGBA)));
            if (!f)
                break;
            // Copies one frame row at a time, as the sheet is wider than a frame when it has
            // several columns. In a 64-wide sheet of 32x32 frames, row 1, column 1 starts at pixel
            // 32 * 64 + 32 = 2080.
            for (int y = 0; y < fh; ++y)
                std::memcpy(f + size_t(y) * fw, pixels + (size_t(r) * fh + y) * pw + size_t(c) * fw,
                            size_t(fw) * sizeof(ColRGBA));
            // AddFrame takes the buffer only when it succeeds; otherwise it is still ours to free.
            if (!g->AddFrame(f, fw, fh, hot, delay, c))
                std::free(f);
        }
    }
    std::free(pixels);
    // Called after the last frame is added, so the host sees the icon complete.
    host_.PrepareIcon(id);
    AllMapsDirty();
}

// Slot of the first graphic's frame at the current tick, or 0xffff when the icon, the graphic or
// the frame is absent.
unsigned short Model::FirstSlot(uint32_t id) const
{
    auto it = icons_.find(id);
    if (it == icons_.end())
        return 0xffff;
    TQGraphic* g = it->second->GetGraphic(0);
    TQFrame* f = g ? g->FrameAt(tick_) : nullptr;
    return f ? (unsigned short)(f->slot & 0xffff) : 0xffff;
}

void Model::Pointers(const proto::Message& m)
{
    unsigned short slots[5];
    // An icon id of 0 means no pointer for that place and is sent on as 0xffff.
    for (size_t i = 0; i < 5; ++i)
        slots[i] = m.Int(i) ? FirstSlot(m.Int(i)) : 0xffff;
    host_.SetPointers(slots);
}

// ---- map views ----

void Model::MapView(const proto::Message& m)
{
    const std::string& id = m.Str(0);
    if (!views_.count(id) && views_.size() >= kMaxMapViews) {
        Debug("Map view \"" + id + "\" refused: at most " + std::to_string(kMaxMapViews) + " map views.");
        return;
    }
    auto get = [&](size_t i, int lo, int hi, const char* what) {
        // The field travels unsigned and is read back as signed, so 0xffffffff is -1. That lets
        // origins be negative, while sizes below their minimum are raised to it.
        int64_t v = int64_t(int32_t(m.Int(i)));
        if (v < lo || v > hi) {
            Debug("Map view \"" + id + "\": " + what + " " + std::to_string(v) + " kept within " +
                  std::to_string(lo) + "-" + std::to_string(hi) + ".");
            v = v < lo ? lo : hi;
        }
        return int(v);
    };
    View& v = views_[id];
    v.id = id;
    v.shown = int(m.Int(0));
    v.viewW = get(1, 1, kMaxViewSide, "view width");
    v.viewH = get(2, 1, kMaxViewSide, "view height");
    v.x = get(3, 0, kMaxViewSide, "x offset");
    v.y = get(4, 0, kMaxViewSide, "y offset");
    v.w = get(5, 0, kMaxViewSide, "map width");
    v.h = get(6, 0, kMaxViewSide, "map height");
    v.isoA = get(7, 0, kMaxIsoExtent, "isometric extent");
    v.isoB = get(8, 0, kMaxIsoExtent, "isometric extent");
    v.originX = get(9, -1000000, 1000000, "origin");
    v.originY = get(10, -1000000, 1000000, "origin");
    v.dirty = true;
    mapsChanged_ = true;
    // The view with the empty id is passed to the host as a null name; MapIcons maps null back to
    // the empty id.
    host_.SetMapView(id.empty() ? nullptr : id.c_str(), v.shown, v.viewW, v.viewH, v.x, v.y, v.w, v.h,
                     v.isoA, v.isoB);
}

// ---- objects ----

const Object* Model::Find(Cid c) const
{
    if (c.IsNull())
        return nullptr;
    auto it = objects_.find(Key(c));
    return it == objects_.end() ? nullptr : &it->second;
}

// Takes the object out of the list PutObject filed it in, working from its stored bits, loc, x and
// y. It must therefore run before those fields change and before the object is erased, or a stale
// key stays behind.
void Model::Unplace(const Object& o)
{
    uint64_t k = Key(o.cid);
    if (o.bits & OBJ_SCREEN) {
        screen_.erase(std::remove(screen_.begin(), screen_.end(), k), screen_.end());
        return;
    }
    if (!o.loc.IsNull() || o.x == 0)
        return;
    auto it = cells_.find(CellKey(o.x, o.y));
    if (it == cells_.end())
        return;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), k), it->second.end());
    // Empty cells are removed, so cells_ has entries only for places that hold something.
    if (it->second.empty())
        cells_.erase(it);
}

// Adds an object or overwrites all fields of a known one, then files its key: screen objects in
// screen_, objects with no container and a positive x and y in cells_, and the rest in neither.
void Model::PutObject(const proto::Message& m)
{
    Cid c(m.Int(0), m.Int(1));
    if (c.IsNull()) {
        Debug("An object of type 0xffff (none) was ignored.");
        return;
    }
    uint64_t k = Key(c);
    auto it = objects_.find(k);
    if (it == objects_.end()) {
        if (objects_.size() >= kMaxObjects) {
            if (!objectCapSaid_)
                Debug("The world sent more than " + std::to_string(kMaxObjects) + " objects; the rest are ignored.");
            // Set once so that a world far over the limit gives one message instead of one per
            // object; Reset clears it.
            objectCapSaid_ = true;
            return;
        }
        it = objects_.emplace(k, Object()).first;
        // The number is given on first arrival and kept through updates, so an object that changes
        // does not jump ahead of its neighbours on the same layer.
        it->second.seq = ++seq_;
    } else {
        // Must come before the fields are overwritten below, since the old place is found from the
        // old values.
        Unplace(it->second);
    }
    Object& o = it->second;
    o.cid = c;
    o.name = m.Str(0);
    o.suffix = m.Str(1);
    o.icon = m.Int(2);
    o.loc = Cid(m.Int(3), m.Int(4));
    o.x = int(std::min<uint32_t>(m.Int(5), 0x7fffffff));
    o.y = int(std::min<uint32_t>(m.Int(6), 0x7fffffff));
    // The low 16 bits are read as signed, so 0xffff is layer -1.
    o.layer = int(int16_t(m.Int(7) & 0xffff));
    o.bits = m.Int(8);
    o.pointerIcon = m.Int(9);
    o.verbs.assign(m.list.begin(), m.list.begin() + long(std::min(m.list.size(), kMaxObjectVerbs)));
    if (m.list.size() > kMaxObjectVerbs)
        Debug("Object " + o.name + ": only its first " + std::to_string(kMaxObjectVerbs) + " verbs are kept.");
    if (o.bits & OBJ_SCREEN)
        screen_.push_back(k);
    else if (o.loc.IsNull() && o.x > 0 && o.y > 0)
        cells_[CellKey(o.x, o.y)].push_back(k);
    AllMapsDirty();
}

void Model::RemoveObject(Cid c)
{
    auto it = objects_.find(Key(c));
    if (it == objects_.end())
        return;
    // Unplacing before erasing keeps every key in cells_ and screen_ present in objects_; the
    // objects_.at lookups elsewhere rely on it.
    Unplace(it->second);
    objects_.erase(it);
    AllMapsDirty();
}

// The container if there is one, else the turf on the same cell. Turfs and screen objects without
// a container, and objects off the map, give a null Cid.
Cid Model::LocOf(Cid c) const
{
    const Object* o = Find(c);
    if (!o)
        return Cid();
    if (!o->loc.IsNull())
        return o->loc;
    if ((o->bits & (OBJ_TURF | OBJ_SCREEN)) || o->x <= 0)
        return Cid();
    auto it = cells_.find(CellKey(o->x, o->y));
    if (it != cells_.end())
        for (uint64_t k : it->second) {
            const Object& t = objects_.at(k);
            if (t.bits & OBJ_TURF)
                return t.cid;
        }
    return Cid();
}

// Writes the current frame's slot for each graphic, up to max, and returns how many were written.
// Frames with slot 0xffff are skipped, so the count can be below the number of graphics and
// positions need not match graphic indexes.
int Model::IconSlots(Cid c, unsigned short* slots, int max) const
{
    const Object* o = Find(c);
    if (!o || !slots || max <= 0)
        return 0;
    auto it = icons_.find(o->icon);
    if (it == icons_.end())
        return 0;
    int n = 0;
    for (int g = 0; g < it->second->GetGraphicCount() && n < max; ++g) {
        TQFrame* f = it->second->GetGraphic(g)->FrameAt(tick_);
        if (f && (f->slot & 0xffff) != 0xffff)
            slots[n++] = (unsigned short)(f->slot & 0xffff);
    }
    return n;
}

bool Model::Pointer(Cid c, PointerModeEnum mode, PointerEnum* kind, unsigned short* slot) const
{
    (void)mode;
    const Object* o = Find(c);
    // Both outputs get their defaults before the lookup, so they are set even when the object is
    // unknown and the result is false.
    if (kind)
        *kind = POINTER_DEFAULT;
    if (slot)
        *slot = 0xffff;
    if (!o)
        return false;
    // The kind is a three-bit field inside bits, hence the shift and the mask of 7.
    if (kind)
        *kind = PointerEnum((o->bits >> OBJ_POINTER_SHIFT) & 7);
    if (slot && o->pointerIcon)
        *slot = FirstSlot(o->pointerIcon);
    return true;
}

int Model::Opacity(Cid c) const
{
    const Object* o = Find(c);
    if (!o)
        return 0;
    int v = int(o->bits & OBJ_OPACITY_MASK);
    // Values above 2 count as 2, and an unknown object gives 0.
    return v > 2 ? 2 : v;
}

bool Model::DropZone(Cid c) const
{
    const Object* o = Find(c);
    return o && (o->bits & OBJ_DROP_ZONE);
}

// ---- map records ----

void Model::AddRecords(View& v, const Object& o, int cx, int cy, int textMode, bool screen)
{
    unsigned short iw = 32, ih = 32;
    getIconSize(&iw, &ih);
    MapIcon r{};
    // Cell times icon size, held to 16 bits: cell 3 with 32-pixel icons is pixel 96, while cell
    // 1024 would be 32768 and is kept at 32767.
    r.pixelX = S16(long(cx) * iw);
    r.pixelY = S16(long(cy) * ih);
    r.cellX = S16(cx);
    r.cellY = S16(cy);
    r.tileX = screen ? 0 : S16(o.x);
    r.tileY = screen ? 0 : S16(o.y);
    r.boxWidth = iw;
    r.boxHeight = ih;
    r.text = nullptr;
    r.slot = 0xffff;
    r.character = o.name.empty() ? '?' : o.name[0];
    r.textColor[0] = r.textColor[1] = r.textColor[2] = 255;
    r.object = o.cid;
    r.flags = screen ? MAPICON_SCREEN : 0;
    r.textAlpha = 255;
    r.backAlpha = 255;
    r.layer = S16(o.layer);
    r.textColorAlpha = 0xffffffffu;
    auto it = icons_.find(o.icon);
    int graphics = it == icons_.end() ? 0 : it->second->GetGraphicCount();
    if (textMode || graphics == 0) {
        v.records.push_back(r);
        return;
    }
    for (int g = 0; g < graphics; ++g) {
        TQGraphic* gr = it->second->GetGraphic(g);
        if (gr->GetFrameCount() > 1)
            animated_ = true;
        TQFrame* f = gr->FrameAt(tick_);
        MapIcon e = r;
        if (f) {
            e.slot = f->slot;
            // With native icons the box takes the frame's own size; otherwise each box has the
            // world's icon size.
            e.boxWidth = (unsigned short)(getNativeIcons() ? f->width : iw);
            e.boxHeight = (unsigned short)(getNativeIcons() ? f->height : ih);
        }
        // The first graphic is the plain record and those after it are marked as extras of the
        // same object.
        if (g > 0)
            e.flags |= MAPICON_EXTRA;
        v.records.push_back(e);
    }
}

// Rebuilds the view's list cell by cell, row after row, then adds the screen objects at the end.
void Model::BuildRecords(View& v, int textMode)
{
    v.records.clear();
    animated_ = false;
    bool crowded = false;
    std::vector<const Object*> here;
    for (int cy = 0; cy < v.viewH; ++cy)
        for (int cx = 0; cx < v.viewW; ++cx) {
            int64_t tx = int64_t(v.originX) + cx, ty = int64_t(v.originY) + cy;
            // Map places start at 1. With originX at -2, columns 0 to 2 fall on -2 to 0 and are
            // skipped, and column 3 shows place 1.
            if (tx < 1 || ty < 1 || tx > 0x7fffffff || ty > 0x7fffffff)
                continue;
            auto it = cells_.find(CellKey(int(tx), int(ty)));
            if (it == cells_.end())
                continue;
            here.clear();
            for (uint64_t k : it->second)
                here.push_back(&objects_.at(k));
            // Lowest layer first, and within a layer by arrival. The cut below depends on this
            // order.
            std::stable_sort(here.begin(), here.end(), [](const Object* a, const Object* b) {
                return a->layer != b->layer ? a->layer < b->layer : a->seq < b->seq;
            });
            if (here.size() > kMaxPerCell) {
                crowded = true;
                here.resize(kMaxPerCell); // the lowest layers, first arrived
            }
            for (const Object* o : here)
                AddRecords(v, *o, cx, cy, textMode, false);
        }
    // Screen objects lie over the map, on the view's cells (1-based places).
    std::vector<const Object*> scr;
    for (uint64_t k : screen_)
        scr.push_back(&objects_.at(k));
    std::stable_sort(scr.begin(), scr.end(), [](const Object* a, const Object* b) {
        return a->layer != b->layer ? a->layer < b->layer : a->seq < b->seq;
    });
    if (scr.size() > kMaxPerCell * 16)
        scr.resize(kMaxPerCell * 16);
    for (const Object* o : scr)
        AddRecords(v, *o, o->x - 1, o->y - 1, textMode, true);
    if (crowded)
        Debug("Map view \"" + v.id + "\": more than " + std::to_string(kMaxPerCell) +
              " objects in one cell; the rest are not drawn.");
}

// Returns 1 when the records were rebuilt by this call and 0 otherwise. *out points into the
// view's own vector, so the array is valid only until that view is next rebuilt or Reset runs;
// callers must not free it.
int Model::MapIcons(const char* mapId, MapIcon** out, int* count, int textMode, int force)
{
    std::string id = mapId ? mapId : "";
    auto it = views_.find(id);
    if (it == views_.end()) {
        // An unknown view still sets the outputs, to an empty list.
        if (out)
            *out = nullptr;
        if (count)
            *count = 0;
        return 0;
    }
    View& v = it->second;
    bool changed = v.dirty || force || textMode != lastTextMode_;
    if (changed) {
        BuildRecords(v, textMode);
        v.dirty = false;
        lastTextMode_ = textMode;
    }
    if (out)
        *out = v.records.empty() ? nullptr : v.records.data();
    if (count)
        *count = int(v.records.size());
    return changed ? 1 : 0;
}

// ---- stats and verbs ----

void Model::StatPanels(const proto::Message& m)
{
    std::vector<Panel> next;
    for (const std::string& n : m.list) {
        if (next.size() >= kMaxPanels) {
            Debug("Only the first " + std::to_string(kMaxPanels) + " stat panels are kept.");
            break;
        }
        Panel p;
        p.name = n;
        for (Panel& old : panels_)
            if (old.name == n)
                p.lines = std::move(old.lines);
        next.push_back(std::move(p));
    }
    panels_ = std::move(next);
    int cur = int(std::min<uint32_t>(m.Int(0), 0x7fff));
    // The index may equal the number of panels, which selects none of them: with 3 panels, 3 stays
    // 3 and 7 becomes 3. Stats then gives no lines.
    curPanel_ = cur > int(panels_.size()) ? int(panels_.size()) : cur;
    // stat_ still points at strings of the old panels here; these flags make Stats rebuild the
    // pointers.
    panelsDirty_ = linesDirty_ = true;
}

void Model::Stat(const proto::Message& m)
{
    const std::string& name = m.Str(0);
    Panel* p = nullptr;
    for (Panel& x : panels_)
        if (x.name == name)
            p = &x;
    if (!p) {
        Debug("A stat line for the missing panel \"" + name + "\" was dropped.");
        return;
    }
    uint32_t count = m.Int(1);
    uint32_t index = m.Int(0);
    if (count > kMaxStatLines) {
        Debug("Stat panel \"" + name + "\": only " + std::to_string(kMaxStatLines) + " lines are kept.");
        count = kMaxStatLines;
    }
    // Each message carries the panel's full line count, so this both grows and shortens the panel.
    // A count of 0 with index 0 clears it without a complaint.
    p->lines.resize(count);
    if (index < count) {
        StatLine& l = p->lines[index];
        l.left = m.Str(1);
        l.middle = m.Str(2);
        l.right = m.Str(3);
        l.object = Cid(m.Int(2), m.Int(3));
    } else if (count > 0 || index != 0) {
        Debug("Stat panel \"" + name + "\": line " + std::to_string(index) + " is past its " +
              std::to_string(count) + " lines.");
    }
    // Only the current panel's lines are handed to the client, so changes to other panels wait
    // until they are selected.
    if (curPanel_ < int(panels_.size()) && p == &panels_[size_t(curPanel_)])
        linesDirty_ = true;
}

// Makes a name typeable as one word: "Look around" becomes "Look-around".
std::string Model::VerbCommand(const std::string& name)
{
    std::string s;
    for (char c : name)
        s += (c == ' ' || c == '\t') ? '-' : c;
    return s;
}

void Model::SetVerbs(const proto::Message& m)
{
    verbs_.clear();
    // The list holds name, panel and help in turn. A trailing incomplete group is dropped: 7
    // entries give 2 verbs.
    for (size_t i = 0; i + 2 < m.list.size(); i += 3) {
        if (verbs_.size() >= kMaxVerbs) {
            Debug("Only the first " + std::to_string(kMaxVerbs) + " verbs are kept.");
            break;
        }
        Verb v;
        v.name = m.list[i];
        v.panel = m.list[i + 1];
        v.help = m.list[i + 2];
        v.command = VerbCommand(v.name);
        verbs_.push_back(std::move(v));
    }
    verbsDirty_ = true;
}

// Matches the first word of a typed line against the commands, ignoring ASCII case, and leaves the
// arguments out. The result points into verbs_, so it is valid only until the next SetVerbs or
// Reset.
const Verb* Model::VerbForCommand(const std::string& line) const
{
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos)
        return nullptr;
    size_t e = line.find_first_of(" \t", b);
    std::string word = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    for (const Verb& v : verbs_)
        if (SameNoCase(v.command, word))
            return &v;
    return nullptr;
}

bool Model::StatsChanged() const
{
    // The last test notices that the client has moved to another panel since Stats last ran;
    // statPanelShown_ is -1 until Stats has filled stat_ once.
    return panelsDirty_ || linesDirty_ || verbsDirty_ ||
           (statPanelShown_ >= 0 && stat_.curPanel != statPanelShown_);
}

// Brings stat_ up to date and returns it. Its arrays hold c_str() pointers into panels_ and
// verbs_, so they are good only until those change. The order matters: the current panel is
// settled first, because the lines are taken from it.
RVStat* Model::Stats()
{
    // The old counts are checked too, so when the lists become empty the client gets one more
    // answer that shows them empty before nullptr is returned.
    if (panels_.empty() && verbs_.empty() && stat_.panelCount == 0 && stat_.verbCount == 0)
        return nullptr;
    // The client moves the current panel with SetCurStatPanel; follow it.
    if (stat_.curPanel != statPanelShown_ && statPanelShown_ >= 0 && !panelsDirty_) {
        curPanel_ = stat_.curPanel;
        linesDirty_ = true;
    }
    if (panelsDirty_) {
        panelNames_.clear();
        for (const Panel& p : panels_)
            panelNames_.push_back(p.name.c_str());
        stat_.panels = panelNames_.empty() ? nullptr : panelNames_.data();
        stat_.panelCount = int32_t(panelNames_.size());
        stat_.curPanel = curPanel_;
        stat_.panelsChanged = 1;
        panelsDirty_ = false;
    }
    if (linesDirty_) {
        statLines_.clear();
        // The index can lie past the last panel, and then the line list is left empty.
        if (curPanel_ >= 0 && curPanel_ < int(panels_.size()))
            for (const StatLine& l : panels_[size_t(curPanel_)].lines) {
                RVStatLine r;
                r.left = l.left.c_str();
                r.right = l.right.c_str();
                r.reserved = nullptr;
                r.middle = l.middle.c_str();
                r.object = l.object;
                statLines_.push_back(r);
            }
        stat_.lines = statLines_.empty() ? nullptr : statLines_.data();
        stat_.lineCount = int32_t(statLines_.size());
        stat_.linesChanged = 1;
        linesDirty_ = false;
    }
    statPanelShown_ = stat_.curPanel;
    if (verbsDirty_) {
        verbNames_.clear();
        verbPanels_.clear();
        for (const Verb& v : verbs_) {
            verbNames_.push_back(v.name.c_str());
            verbPanels_.push_back(v.panel.c_str());
        }
        stat_.verbs = verbNames_.empty() ? nullptr : verbNames_.data();
        stat_.verbPanels = verbPanels_.empty() ? nullptr : verbPanels_.data();
        stat_.verbCount = int32_t(verbNames_.size());
        stat_.verbsChanged = 1;
        verbsDirty_ = false;
    }
    return &stat_;
}

// ---- completion ----

bool Model::Near(const Object& o) const
{
    if (!o.loc.IsNull())
        return true; // carried or held
    for (const auto& e : views_) {
        const View& v = e.second;
        if (o.x >= v.originX && o.x < v.originX + v.viewW && o.y >= v.originY && o.y < v.originY + v.viewH)
            return true;
    }
    return false;
}

std::vector<std::string> Model::VerbCommands() const
{
    std::vector<std::string> out;
    // Keeps the first spelling of commands that differ only in case. The world's verbs are added
    // before those of objects, so theirs wins.
    auto add = [&out](const std::string& c) {
        for (const std::string& x : out)
            if (SameNoCase(x, c))
                return;
        out.push_back(c);
    };
    for (const Verb& v : verbs_)
        add(v.command);
    for (const auto& e : objects_)
        if (Near(e.second))
            for (const std::string& v : e.second.verbs)
                add(VerbCommand(v));
    return out;
}

// Names of near objects that have the verb, for completing its argument. Object verbs are stored
// as plain names, so each goes through VerbCommand before the comparison.
std::vector<std::string> Model::ArgValues(const std::string& verbCommand) const
{
    std::vector<std::string> out;
    for (const auto& e : objects_) {
        const Object& o = e.second;
        if (o.name.empty() || !Near(o))
            continue;
        bool has = false;
        for (const std::string& v : o.verbs)
            has |= SameNoCase(VerbCommand(v), verbCommand);
        if (!has)
            continue;
        // Names are compared exactly here, so "Door" and "door" are both listed. Sorting at the
        // end makes the result independent of the order in which objects_ is walked.
        if (std::find(out.begin(), out.end(), o.name) == out.end())
            out.push_back(o.name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace world
} // namespace mirelith
