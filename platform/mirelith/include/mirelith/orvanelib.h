#pragma once
// Asynchronous call-backs, resource look-ups, addresses and the platform's texts.
#include "mirelith/api.h"
#include "mirelith/types.h"

// A call-back the core runs later, on the GUI thread, from a timer event.
// Owner and data are the caller's; result is set by a resource look-up
// (the receiver deletes it, frees its name and leaves its file open).
class MIRELITH_API ClassyCallback {
public:
    typedef void (*Function)(ClassyCallback* callback);

    ClassyCallback(Function fn, void* owner, void* data);
    virtual ~ClassyCallback();
    ClassyCallback(const ClassyCallback&) = delete;
    ClassyCallback& operator=(const ClassyCallback&) = delete;

    Function function;
    void* owner;
    void* data;
    RscResult* result;

    // Queues the call-back: it runs once, later, and the core then deletes it.
    // The core owns it from here on.
    void Post();
    bool IsPending() const { return pending_; }

    // Withdraws (deletes without running) every pending call-back aimed at owner,
    // queued or waiting for a resource, with their result records. An owner
    // calls it when it is destroyed.
    static void DeletingObject(void* owner);
    // The same for the owner's call-backs of one function only: a newer
    // request of that kind replaces the older ones.
    static void Withdraw(void* owner, Function fn);
    // Number of call-backs queued to run (not those waiting for a resource).
    static int PendingCount();
    // Number of call-backs waiting for resources still on their way.
    static int WaitingCount();

private:
    friend struct ClassyCallbackQueue;
    bool pending_;
};

class MIRELITH_API OrvaneLib {
public:
    OrvaneLib();
    ~OrvaneLib();

    // Makes the user folders and reads the configuration. False when the user
    // folder cannot be made. Calling it again is harmless.
    bool Init(int flags);
    bool IsInitialized() const { return initialized_; }

    // Resources by name. False: the name is none of the core's (the caller keeps
    // the call-back and what it attached, and opens the file itself). True: the
    // core took the call-back; it runs later, once, with a result record (an
    // open file, its size, kind and checksum, and the resolved name), and is
    // then deleted by the core.
    bool LookupUrlResource(const char* name, ClassyCallback* callback);
    // Makes a file known as a resource (the world connection and imports do
    // this); look-ups waiting for the name get their record and run.
    bool AddResource(const char* name, const char* path, unsigned char kind);
    void RemoveResource(const char* name);
    // Forgets every resource; look-ups still waiting run without a record.
    void ClearResources();
    // A resource on its way (the world connection asked for its file): until
    // AddResource or AbandonResource, look-ups of the name are taken and wait
    // (at most kMaxWaitingLookups a name and kMaxWaitingInAll in all; more
    // are refused).
    void ExpectResource(const char* name);
    // The resource will not come (refused, damaged, the connection gone): the
    // look-ups waiting for it run without a record.
    void AbandonResource(const char* name);
    bool IsResourceExpected(const char* name) const;
    static constexpr int kMaxWaitingLookups = 1024;
    static constexpr int kMaxWaitingInAll = 16 * 1024;
    // Names the table does not hold go to the resolver when one is set (the
    // world connection sets it): true means it took the call-back and will
    // set its result and Post it; false means no such resource.
    typedef bool (*Resolver)(const char* name, ClassyCallback* callback, void* context);
    void SetResolver(Resolver resolver, void* context);

    // Splits "scheme://host:port/path?query#fragment" ("scheme:" alone and a
    // missing "//" allowed). Each wanted part (null to skip) is malloc'd and the
    // caller frees it; a missing part gives "". The scheme has no ":" or "//";
    // a URL without a host gives an empty host. False for a null url.
    static bool ParseUrl(const char* url, char** scheme, char** host, char** port, char** path,
                         char** query, char** fragment = nullptr);
    // "orvane://Maker.Game" style addresses of a game installed here (its skin
    // folder exists); its hub path goes to hubPath (malloc'd) when given.
    static bool IsInstalledHubUrl(const char* address, char** hubPath);
    // An address naming a server on the network: "host:port", "orvane://host:port".
    static bool IsRemoteUrl(const char* address);
    // A link that names a world server rather than a page.
    static bool UrlIsServer(const char* link);

    // "#rrggbb", borrowed until the next call.
    static const char* RGBToString(int red, int green, int blue);
    // The colour forms IColor::ParseRGB reads; false for others.
    static bool StringToRGB(const char* text, int* red, int* green, int* blue);

    static const char* GetOrvaneLabel();
    static unsigned long GetOrvaneVersion();
    static unsigned long GetOrvaneBuild();
    static const char* GetOrvaneVersionText();   // "ORVANE 1.0 (build N)"

private:
    bool initialized_;
    void* resources_;
    Resolver resolver_;
    void* resolverContext_;
};

// The one global object.
extern MIRELITH_API OrvaneLib orvanelib;

// Set by the program's "-trace" switch: the core then writes its debug text.
extern "C" MIRELITH_API int orvane_crash_trace;
