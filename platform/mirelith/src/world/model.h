#pragma once
// The client side's picture of a world: icons, objects on the map and in
// containers, map views, stat panels and verbs, kept from the world's messages.
// Portable (it reads outside input and has a fuzz target); what needs the
// system (picture decoding, the client's call-backs) comes through Host.
#include "mirelith/icons.h"
#include "mirelith/protocol.h"
#include "mirelith/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mirelith {
namespace world {

// Bounds on what one world can make the core hold.
constexpr size_t kMaxObjects = 100000;
constexpr size_t kMaxIcons = 8192;
constexpr int kMaxFrameSide = 1024;     // pixels of one frame's side
constexpr int kMaxFramesPerIcon = 256;
constexpr int kMaxViewSide = 100;       // cells of a map view's side
constexpr int kMaxIsoExtent = 1000;
constexpr size_t kMaxMapViews = 16;
constexpr int kMaxIconSide = 256;       // the world's icon size
constexpr size_t kMaxPerCell = 64;      // records of one cell in a view
constexpr size_t kMaxPanels = 64;
constexpr uint32_t kMaxStatLines = 1024;
constexpr size_t kMaxVerbs = 1024;
constexpr size_t kMaxObjectVerbs = 64;

// Object bits of OBJECT.
enum ObjectBits : uint32_t {
    OBJ_OPACITY_MASK = 0x03,   // 0 mouse passes, 1 by alpha, 2 by box
    OBJ_DROP_ZONE = 0x04,
    OBJ_SCREEN = 0x10,         // placed on the view's cells, not the map
    OBJ_TURF = 0x20,           // a location: what GetCidLoc gives for objects on its cell
    OBJ_POINTER_SHIFT = 8,     // bits 8-10: the pointer kind (PointerEnum)
};

class Host {
public:
    virtual ~Host() {}
    virtual TQIcon* LoadIcon(uint32_t id) = 0;
    virtual void FreeIcon(uint32_t id) = 0;
    virtual void PrepareIcon(uint32_t id) = 0;
    virtual void Debug(const std::string& line) = 0;   // one line, no line feed
    // Decodes a picture other than the core's own frame format; malloc'd pixels.
    virtual bool DecodePicture(const std::string& bytes, ColRGBA** pixels, int* w, int* h) = 0;
    virtual void SetMapView(const char* mapId, int shown, int viewW, int viewH, int x, int y,
                            int w, int h, int isoA, int isoB) = 0;
    virtual void SetIconSize(int w, int h, int format) = 0;
    virtual void SetMapGraphics(int value) = 0;
    virtual void SetMouseMode(int mode) = 0;
    virtual void SetPointers(const unsigned short slots[5]) = 0;
};

struct Object {
    Cid cid;
    std::string name, suffix;
    uint32_t icon = 0;
    Cid loc;
    int x = 0, y = 0;            // map tile (1-based); 0, 0 when not on the map
    int layer = 0;
    uint32_t bits = 0;
    uint32_t pointerIcon = 0;
    std::vector<std::string> verbs;
    uint64_t seq = 0;            // arrival order, ties of a layer
};

struct Verb {
    std::string name, panel, help, command;
};

// The core's own frame format: "ORVF", u32 width, u32 height (big-endian), then
// width * height RGBA pixels, top row first.
bool DecodeOwnFrames(const std::string& bytes, ColRGBA** pixels, int* w, int* h);

class Model {
public:
    explicit Model(Host& host) : host_(host) {}
    ~Model() { Reset(); }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // True when the message is one of the model's (icons, views, objects, stats).
    bool Apply(const proto::Message& m);
    // The world is gone: every icon freed, everything forgotten.
    void Reset();
    // One tick passed (animations move on). True when a map view changed.
    bool Tick();
    bool MapsChanged() const { return mapsChanged_; }
    void ClearMapsChanged() { mapsChanged_ = false; }
    bool StatsChanged() const;

    const Object* Find(Cid c) const;
    Cid LocOf(Cid c) const;
    int IconSlots(Cid c, unsigned short* slots, int max) const;
    bool Pointer(Cid c, PointerModeEnum mode, PointerEnum* kind, unsigned short* slot) const;
    int Opacity(Cid c) const;
    bool DropZone(Cid c) const;

    // The records of a map view (null or "" the default one); non-zero when
    // they changed since the last call or force is set.
    int MapIcons(const char* mapId, MapIcon** out, int* count, int textMode, int force);

    RVStat* Stats();
    const std::vector<Verb>& Verbs() const { return verbs_; }
    // The command a verb's name becomes; the verb's help for a command line.
    static std::string VerbCommand(const std::string& name);
    const Verb* VerbForCommand(const std::string& line) const;

    // Names of the objects near the player (in a view or carried) that have the
    // verb; all verb commands near the player for an empty verb.
    std::vector<std::string> ArgValues(const std::string& verbCommand) const;
    std::vector<std::string> VerbCommands() const;

    size_t ObjectCount() const { return objects_.size(); }

private:
    struct View {
        std::string id;
        int shown = 1, viewW = 0, viewH = 0, x = 0, y = 0, w = 0, h = 0, isoA = 0, isoB = 0;
        int originX = 1, originY = 1;
        bool dirty = true;
        std::vector<MapIcon> records;
    };
    struct StatLine {
        std::string left, middle, right;
        Cid object;
    };
    struct Panel {
        std::string name;
        std::vector<StatLine> lines;
    };

    static uint64_t Key(Cid c) { return (uint64_t(c.type) << 32) | c.id; }
    static uint64_t CellKey(int x, int y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
    void Debug(const std::string& s) { host_.Debug(s); }
    void Icon(const proto::Message& m);
    void FreeIcon(uint32_t id);
    void MapView(const proto::Message& m);
    void PutObject(const proto::Message& m);
    void RemoveObject(Cid c);
    void Unplace(const Object& o);
    void StatPanels(const proto::Message& m);
    void Stat(const proto::Message& m);
    void SetVerbs(const proto::Message& m);
    void Pointers(const proto::Message& m);
    unsigned short FirstSlot(uint32_t icon) const;
    void BuildRecords(View& v, int textMode);
    void AddRecords(View& v, const Object& o, int cx, int cy, int textMode, bool screen);
    bool Near(const Object& o) const;
    void AllMapsDirty();

    Host& host_;
    std::map<uint32_t, TQIcon*> icons_;
    std::map<uint64_t, Object> objects_;
    std::map<uint64_t, std::vector<uint64_t>> cells_;   // map tile -> objects on it
    std::vector<uint64_t> screen_;                      // screen objects
    std::map<std::string, View> views_;
    uint64_t seq_ = 0;
    uint32_t tick_ = 0;
    bool animated_ = false;
    bool mapsChanged_ = false;
    bool objectCapSaid_ = false;
    int lastTextMode_ = -1;

    std::vector<Panel> panels_;
    int curPanel_ = 0;
    std::vector<Verb> verbs_;
    bool panelsDirty_ = false, linesDirty_ = false, verbsDirty_ = false;
    int statPanelShown_ = -1;     // the panel whose lines the record holds
    RVStat stat_;
    std::vector<RVStatLine> statLines_;
    std::vector<const char*> panelNames_, verbNames_, verbPanels_;
};

} // namespace world
} // namespace mirelith
