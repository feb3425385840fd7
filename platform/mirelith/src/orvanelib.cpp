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
#include <vector>

OrvaneLib orvanelib;
extern "C" {
MIRELITH_API int orvane_crash_trace = 0;
}

// ---------------------------------------------------------------- call-backs

struct ClassyCallbackQueue {
    std::deque<ClassyCallback*> pending;
    std::deque<ClassyCallback*>* batch = nullptr;   // the round being run
    // Resources on their way (by look-up key) and the look-ups waiting for each.
    std::map<std::string, std::vector<ClassyCallback*>> waiting;
    // Queued look-ups whose file is opened just before they run (path, kind),
    // so a crowd of them never holds a crowd of open files.
    std::map<ClassyCallback*, std::pair<std::string, unsigned char>> opens;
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
    void Wait(std::vector<ClassyCallback*>& list, ClassyCallback* cb)
    {
        cb->pending_ = true;
        list.push_back(cb);
    }
    // Deletes, unrun, the pending call-backs that match, wherever they wait.
    template <class Match>
    void WithdrawWhere(Match match);
    // Queues the look-ups waiting for a key: each is given the file's record
    // as it runs, or none when path is empty.
    void Complete(const std::string& key, const std::string& path, unsigned char kind);
    // Queues a look-up that gets the file's record as it runs.
    void PostOpening(ClassyCallback* cb, const std::string& path, unsigned char kind)
    {
        cb->result = nullptr;
        cb->Post();
        opens[cb] = {path, kind};
    }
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

// The record of a resource's file: open, with its checksum, size, kind and
// path; null when the file cannot be opened.
RscResult* OpenRecord(const std::string& path, unsigned char kind)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    RscResult* r = new RscResult;
    r->crc = CacheCrc(f, &r->size);
    std::fseek(f, 0, SEEK_SET);
    r->file = f;
    r->kind = kind;
    r->name = static_cast<char*>(std::malloc(path.size() + 1));
    if (r->name)
        std::memcpy(r->name, path.c_str(), path.size() + 1);
    return r;
}

} // namespace

ClassyCallback::ClassyCallback(Function fn, void* o, void* d)
    : function(fn), owner(o), data(d), result(nullptr), pending_(false)
{
}

ClassyCallback::~ClassyCallback()
{
    if (pending_) {
        // Deleted by its owner while queued or waiting: take it out.
        ClassyCallbackQueue& q = ClassyCallbackQueue::Get();
        q.opens.erase(this);
        for (auto& w : q.waiting)
            for (auto it = w.second.begin(); it != w.second.end(); ++it)
                if (*it == this) {
                    w.second.erase(it);
                    break;
                }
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
    auto open = opens.find(cb);
    if (open != opens.end()) {
        if (!cb->result)
            cb->result = OpenRecord(open->second.first, open->second.second);
        opens.erase(open);
    }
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

template <class Match>
void ClassyCallbackQueue::WithdrawWhere(Match match)
{
    ClassyCallbackQueue& q = *this;
    auto drop = [&q](ClassyCallback* cb) {
        cb->pending_ = false;
        q.opens.erase(cb);
        // The result record is the core's until delivered; its file is the core's.
        DeleteResult(cb->result);
        cb->result = nullptr;
        delete cb;
    };
    auto withdraw = [&](auto& list) {
        for (auto it = list.begin(); it != list.end();) {
            ClassyCallback* cb = *it;
            if (match(cb)) {
                it = list.erase(it);
                drop(cb);
            } else {
                ++it;
            }
        }
    };
    withdraw(q.pending);
    if (q.batch)
        withdraw(*q.batch);
    for (auto& w : q.waiting)
        withdraw(w.second);
}

void ClassyCallbackQueue::Complete(const std::string& key, const std::string& path, unsigned char kind)
{
    auto it = waiting.find(key);
    if (it == waiting.end())
        return;
    std::vector<ClassyCallback*> ready;
    ready.swap(it->second);
    waiting.erase(it);
    for (ClassyCallback* cb : ready) {
        cb->pending_ = false;
        if (path.empty()) {
            cb->result = nullptr;
            cb->Post();
        } else {
            PostOpening(cb, path, kind);
        }
    }
}

void ClassyCallback::DeletingObject(void* owner)
{
    if (!owner)
        return;
    ClassyCallbackQueue::Get().WithdrawWhere([owner](ClassyCallback* cb) { return cb->owner == owner; });
}

void ClassyCallback::Withdraw(void* owner, Function fn)
{
    if (!owner)
        return;
    ClassyCallbackQueue::Get().WithdrawWhere(
        [owner, fn](ClassyCallback* cb) { return cb->owner == owner && cb->function == fn; });
}

int ClassyCallback::WaitingCount()
{
    size_t n = 0;
    for (const auto& w : ClassyCallbackQueue::Get().waiting)
        n += w.second.size();
    return static_cast<int>(n);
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
    const std::string key = KeyOf(name);
    (*static_cast<ResourceMap*>(resources_))[key] = {path, kind};
    // The look-ups that waited for it: each with its own open file.
    ClassyCallbackQueue::Get().Complete(key, path, kind);
    return true;
}

void OrvaneLib::RemoveResource(const char* name)
{
    static_cast<ResourceMap*>(resources_)->erase(KeyOf(name));
}

void OrvaneLib::ClearResources()
{
    static_cast<ResourceMap*>(resources_)->clear();
    ClassyCallbackQueue& q = ClassyCallbackQueue::Get();
    while (!q.waiting.empty())
        q.Complete(q.waiting.begin()->first, std::string(), 0);
}

void OrvaneLib::ExpectResource(const char* name)
{
    if (!name || !*name)
        return;
    const std::string key = KeyOf(name);
    // A new file of a known name: look-ups wait for the new one.
    static_cast<ResourceMap*>(resources_)->erase(key);
    ClassyCallbackQueue::Get().waiting[key];
}

void OrvaneLib::AbandonResource(const char* name)
{
    if (!name)
        return;
    ClassyCallbackQueue::Get().Complete(KeyOf(name), std::string(), 0);
}

bool OrvaneLib::IsResourceExpected(const char* name) const
{
    return name && ClassyCallbackQueue::Get().waiting.count(KeyOf(name)) != 0;
}

bool OrvaneLib::LookupUrlResource(const char* name, ClassyCallback* callback)
{
    if (!name || !callback)
        return false;
    ResourceMap& m = *static_cast<ResourceMap*>(resources_);
    const std::string key = KeyOf(name);
    auto it = m.find(key);
    if (it == m.end()) {
        ClassyCallbackQueue& q = ClassyCallbackQueue::Get();
        auto w = q.waiting.find(key);
        if (w != q.waiting.end()) {
            // On its way: the call-back waits for it (the core owns it now).
            if (static_cast<int>(w->second.size()) >= kMaxWaitingLookups ||
                ClassyCallback::WaitingCount() >= kMaxWaitingInAll || callback->IsPending())
                return false;
            callback->result = nullptr;
            q.Wait(w->second, callback);
            return true;
        }
        return resolver_ ? resolver_(name, callback, resolverContext_) : false;
    }
    // Opened as it runs; a known name whose file went away runs without a record.
    ClassyCallbackQueue::Get().PostOpening(callback, it->second.path, it->second.kind);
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
