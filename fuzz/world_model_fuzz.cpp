// The core's world model: any stream of world messages (icons, map views,
// objects, stats, verbs, pointers) is applied without a crash or unbounded
// memory, and the answers built from it (map records, stats, completion
// values) stay within the model's bounds.
#include "../platform/mirelith/src/world/model.h"

#include <cstdlib>
#include <map>
#include <string>

using namespace mirelith;

namespace {

// Stands in for the drawing side and keeps a strict account of icons, so that a double load, a
// stray free or a leak in the model ends the run.
class FakeHost : public world::Host {
public:
    // Icons now loaded, by id. The host owns them from LoadIcon until FreeIcon.
    std::map<uint32_t, TQIcon*> icons;
    // Starts at 1; the modulo in PrepareIcon keeps slots in 0 to 65534, so 0xffff is never handed
    // out.
    uint32_t nextSlot = 1;
    ~FakeHost() override
    {
        for (auto& e : icons)
            delete e.second;
    }
    TQIcon* LoadIcon(uint32_t id) override
    {
        if (icons.count(id))
            std::abort(); // the model frees an icon before loading it again
        return icons[id] = new TQIcon;
    }
    void FreeIcon(uint32_t id) override
    {
        auto it = icons.find(id);
        // Freeing an id that is not loaded means the model lost track of its icons.
        if (it == icons.end())
            std::abort();
        delete it->second;
        icons.erase(it);
    }
    void PrepareIcon(uint32_t id) override
    {
        // at() throws for an id that was not loaded, which also ends the run.
        TQIcon* icon = icons.at(id);
        for (int g = 0; g < icon->GetGraphicCount(); ++g) {
            TQGraphic* gr = icon->GetGraphic(g);
            // The graphic is sorted before its frames are numbered, so slots follow the sorted
            // order.
            gr->sort();
            for (int f = 0; f < gr->GetFrameCount(); ++f)
                gr->GetFrame(f)->slot = nextSlot++ % 0xffff;
        }
    }
    void Debug(const std::string&) override {}
    bool DecodePicture(const std::string&, ColRGBA**, int*, int*) override { return false; }
    void SetMapView(const char*, int, int viewW, int viewH, int, int, int, int, int, int) override
    {
        // A view has to be between 1 and kMaxViewSide on each side by the time it reaches the
        // host.
        if (viewW < 1 || viewH < 1 || viewW > world::kMaxViewSide || viewH > world::kMaxViewSide)
            std::abort();
    }
    void SetIconSize(int w, int h, int) override
    {
        if (w < 1 || h < 1 || w > world::kMaxIconSide || h > world::kMaxIconSide)
            std::abort();
    }
    void SetMapGraphics(int) override {}
    void SetMouseMode(int) override {}
    void SetPointers(const unsigned short*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    // The host is declared outside the inner block so that it outlives the model, whose destructor
    // still calls FreeIcon.
    FakeHost host;
    {
        world::Model model(host);
        proto::FrameReader reader;
        reader.Feed(data, size);
        proto::Message m;
        // Stops at the first result other than a whole message, such as the end of the input.
        while (reader.Next(m) == proto::FrameReader::MESSAGE) {
            model.Apply(m);
            MapIcon* recs = nullptr;
            int count = 0;
            model.MapIcons(nullptr, &recs, &count, int(m.type & 1), 0);
            // The product is formed in size_t, and the sign is tested first because a negative
            // count would turn into a huge one.
            if (count < 0 || size_t(count) > size_t(world::kMaxViewSide) * world::kMaxViewSide * world::kMaxPerCell * 256 +
                                                 world::kMaxPerCell * 16 * 256)
                std::abort();
            // The object ids in the records are looked up again, so an id that has gone stale is
            // exercised too.
            for (int i = 0; i < count; ++i)
                (void)model.Find(recs[i].object);
            if (RVStat* s = model.Stats()) {
                // Each stat line must have all three texts set, even when they are empty.
                for (int i = 0; i < s->lineCount; ++i)
                    if (!s->lines[i].left || !s->lines[i].middle || !s->lines[i].right)
                        std::abort();
                // Picks a panel from 0 to 4, whether or not that many exist.
                s->SetCurStatPanel(int16_t(m.type % 5));
            }
            for (const std::string& v : model.VerbCommands())
                (void)model.ArgValues(v);
            unsigned short slots[50];
            // The ids come from the message itself, so they often name nothing the model knows.
            Cid c(m.Int(0), m.Int(1));
            if (model.IconSlots(c, slots, 50) > 50)
                std::abort();
            (void)model.LocOf(c);
            // Time moves on after each message, so timed work mixes with the updates.
            model.Tick();
        }
        if (model.ObjectCount() > world::kMaxObjects)
            std::abort();
    }
    // Checked after the block above has ended, when the model's destructor has run.
    if (!host.icons.empty())
        std::abort(); // the model freed every icon it loaded
    return 0;
}
