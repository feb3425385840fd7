#include <windows.h>

#include "mirelith/config.h"
#include "mirelith/events.h"
#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"
#include "mirelith/values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>

OrvaneLib orvanelib;
extern "C" {
MIRELITH_API int orvane_crash_trace = 0;
}

// ---------------------------------------------------------------- call-backs

struct ClassyCallbackQueue {
    std::deque<ClassyCallback*> pending;
    std::deque<ClassyCallback*>* batch = nullptr;   // the round being run
    GlobalTimer timer;

    static ClassyCallbackQueue& Get()
    {
        static ClassyCallbackQueue* q = new ClassyCallbackQueue;   // lives as long as the process
        return *q;
    }

    static void Fire(void*)
    {
        Get().RunAll();
    }

    void Schedule()
    {
        if (!timer.IsRunning())
            timer.Start(TimeLib::FracSeconds(0), 1, Fire, nullptr);
    }

    void RunAll()
    {
        // Each call-back runs once; ones queued while running wait for the next round.
        std::deque<ClassyCallback*> now;
        now.swap(pending);
        batch = &now;
        while (!now.empty()) {
            ClassyCallback* cb = now.front();
            now.pop_front();
            RunOne(cb);
        }
        batch = nullptr;
        if (!pending.empty())
            Schedule();
    }

    void RunOne(ClassyCallback* cb);
};

namespace {

void DeleteResult(RscResult* r)
{
    if (!r)
        return;
    if (r->file)
        std::fclose(r->file);
    std::free(r->name);
    delete r;
}

} // namespace

ClassyCallback::ClassyCallback(Function fn, void* o, void* d)
    : function(fn), owner(o), data(d), result(nullptr), pending_(false)
{
}

ClassyCallback::~ClassyCallback()
{
    if (pending_) {
        // Deleted by its owner while queued: take it out.
        ClassyCallbackQueue& q = ClassyCallbackQueue::Get();
        for (auto it = q.pending.begin(); it != q.pending.end(); ++it)
            if (*it == this) {
                q.pending.erase(it);
                break;
            }
        if (q.batch)
            for (auto it = q.batch->begin(); it != q.batch->end(); ++it)
                if (*it == this) {
                    q.batch->erase(it);
                    break;
                }
    }
}

void ClassyCallbackQueue::RunOne(ClassyCallback* cb)
{
    cb->pending_ = false;
    // The file stays the core's: remember it, since the receiver deletes the record.
    FILE* file = cb->result ? cb->result->file : nullptr;
    if (cb->function)
        cb->function(cb);
    if (file)
        std::fclose(file);
    delete cb;
}

void ClassyCallback::Post()
{
    if (pending_)
        return;
    pending_ = true;
    ClassyCallbackQueue& q = ClassyCallbackQueue::Get();
    q.pending.push_back(this);
    q.Schedule();
}

void ClassyCallback::DeletingObject(void* owner)
{
    if (!owner)
        return;
    ClassyCallbackQueue& q = ClassyCallbackQueue::Get();
    auto withdraw = [owner](std::deque<ClassyCallback*>& d) {
        for (auto it = d.begin(); it != d.end();) {
            ClassyCallback* cb = *it;
            if (cb->owner == owner) {
                it = d.erase(it);
                cb->pending_ = false;
                // The result record is the core's until delivered; its file is the core's.
                DeleteResult(cb->result);
                cb->result = nullptr;
                delete cb;
            } else {
                ++it;
            }
        }
    };
    withdraw(q.pending);
    if (q.batch)
        withdraw(*q.batch);
}

int ClassyCallback::PendingCount()
{
    ClassyCallbackQueue& q = ClassyCallbackQueue::Get();
    return static_cast<int>(q.pending.size() + (q.batch ? q.batch->size() : 0));
}

// ---------------------------------------------------------------- resources

namespace {

struct Resource {
    std::string path;
    unsigned char kind;
};

typedef std::map<std::string, Resource> ResourceMap;

// Checksum of the file cache: polynomial 0xAF, most significant bit first,
// start 0xFFFFFFFF, no final XOR.
uint32_t CacheCrc(FILE* f, long* size)
{
    uint32_t crc = 0xFFFFFFFFu;
    unsigned char buf[4096];
    size_t n;
    long total = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        total += static_cast<long>(n);
        for (size_t k = 0; k < n; ++k) {
            crc ^= static_cast<uint32_t>(buf[k]) << 24;
            for (int b = 0; b < 8; ++b)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0xAFu : crc << 1;
        }
    }
    *size = total;
    return crc;
}

std::string KeyOf(const char* name)
{
    std::string k = name ? name : "";
    for (char& c : k)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return k;
}

} // namespace

OrvaneLib::OrvaneLib()
    : initialized_(false), resources_(new ResourceMap), resolver_(nullptr), resolverContext_(nullptr)
{
}

void OrvaneLib::SetResolver(Resolver resolver, void* context)
{
    resolver_ = resolver;
    resolverContext_ = context;
}

OrvaneLib::~OrvaneLib()
{
    delete static_cast<ResourceMap*>(resources_);
}

bool OrvaneLib::Init(int flags)
{
    (void)flags;
    const char* user = GetUserPath();
    std::string root = user ? user : "";
    if (root.empty())
        return false;
    root += '\\';
    bool ok = CreatePathTo((root + "cfg\\").c_str()) && CreatePathTo((root + "skins\\").c_str()) &&
              CreatePathTo((root + "cache\\").c_str());
    if (!ok)
        return false;
    ReloadConfig();
    initialized_ = true;
    return true;
}

bool OrvaneLib::AddResource(const char* name, const char* path, unsigned char kind)
{
    if (!name || !*name || !path || !*path)
        return false;
    (*static_cast<ResourceMap*>(resources_))[KeyOf(name)] = {path, kind};
    return true;
}

void OrvaneLib::RemoveResource(const char* name)
{
    static_cast<ResourceMap*>(resources_)->erase(KeyOf(name));
}

void OrvaneLib::ClearResources()
{
    static_cast<ResourceMap*>(resources_)->clear();
}

bool OrvaneLib::LookupUrlResource(const char* name, ClassyCallback* callback)
{
    if (!name || !callback)
        return false;
    ResourceMap& m = *static_cast<ResourceMap*>(resources_);
    auto it = m.find(KeyOf(name));
    if (it == m.end())
        return resolver_ ? resolver_(name, callback, resolverContext_) : false;
    RscResult* r = new RscResult;
    FILE* f = std::fopen(it->second.path.c_str(), "rb");
    if (f) {
        r->crc = CacheCrc(f, &r->size);
        std::fseek(f, 0, SEEK_SET);
        r->file = f;
        r->kind = it->second.kind;
        r->name = static_cast<char*>(std::malloc(it->second.path.size() + 1));
        if (r->name)
            std::memcpy(r->name, it->second.path.c_str(), it->second.path.size() + 1);
        callback->result = r;
    } else {
        delete r;   // a known name whose file went away: the call-back runs without a record
    }
    callback->Post();
    return true;
}

// ---------------------------------------------------------------- addresses and texts

bool OrvaneLib::IsInstalledHubUrl(const char* address, char** hubPath)
{
    char *sch = nullptr, *hst = nullptr, *prt = nullptr, *pth = nullptr;
    ParseUrl(address, &sch, &hst, &prt, &pth, nullptr, nullptr);
    bool hub = false;
    std::string h = hst ? hst : "";
    if (sch && KeyOf(sch) == "orvane" && !h.empty() && prt && !*prt && h.find('.') != std::string::npos) {
        const char* folder = GetSkinFile("", h.c_str());
        DWORD a = folder ? GetFileAttributesA(folder) : INVALID_FILE_ATTRIBUTES;
        hub = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }
    if (hub && hubPath) {
        *hubPath = static_cast<char*>(std::malloc(h.size() + 1));
        if (*hubPath)
            std::memcpy(*hubPath, h.c_str(), h.size() + 1);
    }
    std::free(sch);
    std::free(hst);
    std::free(prt);
    std::free(pth);
    return hub;
}

const char* OrvaneLib::RGBToString(int red, int green, int blue)
{
    static char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", red & 255, green & 255, blue & 255);
    return buf;
}

bool OrvaneLib::StringToRGB(const char* text, int* red, int* green, int* blue)
{
    return IColor::ParseRGB(text, red, green, blue, nullptr);
}

const char* OrvaneLib::GetOrvaneLabel()
{
    return "ORVANE";
}

unsigned long OrvaneLib::GetOrvaneVersion()
{
    return 1;
}

unsigned long OrvaneLib::GetOrvaneBuild()
{
    return 100;
}

const char* OrvaneLib::GetOrvaneVersionText()
{
    static char buf[64];
    std::snprintf(buf, sizeof buf, "%s %lu.%lu", GetOrvaneLabel(), GetOrvaneVersion(), GetOrvaneBuild());
    return buf;
}
