#pragma once
// The seam between the client and server objects and the world connection.
//
// VulkClient and VulkServer forward every call that needs a world to their
// link. The base classes here are the behaviour with no world: they send
// nothing, answer none or empty and record nothing. The connection layer
// derives from them and installs a factory with SetClientLinkFactory /
// SetServerLinkFactory (for instance from a static registrar object); each
// new client or server object then asks the factory for its link, and falls
// back to the base link when there is no factory or it answers null.
#include "mirelith/client.h"

namespace mirelith {

class MIRELITH_API ClientLink {
public:
    explicit ClientLink(VulkClient* owner) : owner_(owner) {}
    virtual ~ClientLink() {}
    VulkClient* Owner() const { return owner_; }

    // Lifecycle: InitClient and CloseClient pass through here after the core's own work.
    virtual bool Start() { return true; }
    virtual void Stop() {}

    virtual bool ConnectToPager();
    virtual bool ConnectToServer(const char* address) { (void)address; return false; }
    virtual bool GuestLogin() { return false; }
    virtual bool ImportResources(const char* path);
    virtual bool PutsPager(const char* text, const char* extra, int flags)
    {
        (void)text; (void)extra; (void)flags;
        return false;
    }
    virtual bool EnablePager(int on) { (void)on; return false; }
    virtual bool Login(const char* key, const char* crypt, int level)
    {
        (void)key; (void)crypt; (void)level;
        return false;
    }
    virtual bool RovingLogin(const char* key, const char* realm, const char* crypt, int level,
                             bool save)
    {
        (void)key; (void)realm; (void)crypt; (void)level; (void)save;
        return false;
    }
    virtual void Logout(int flags) { (void)flags; }
    virtual bool DeleteKey(const char* key, bool removeFile) { (void)key; (void)removeFile; return false; }
    virtual int GetKeyList(const char** names, int max) { (void)names; (void)max; return 0; }
    virtual const char* GetCurrentLoginKey() { return nullptr; }
    virtual int KeyPasswordEncryptionLevel(const char* key) { (void)key; return 0; }

    virtual bool PlayingPromptIsOn() { return false; }
    virtual bool UrlPromptIsOn() { return false; }
    virtual const char* GetDefaultPromptText() { return nullptr; }
    virtual bool GetCommandArgValuesList(const char* command) { (void)command; return false; }

    virtual int CommandEvent(unsigned char source, int key, int first)
    {
        (void)source; (void)key; (void)first;
        return 0;
    }
    virtual int ParseCommand(const char* text, int fromAnswer, int inputLine);
    // ".key NAME COMMAND" binds a key for this session through AddMacro_CIO
    // (kind "key"); ".key" alone binds nothing. 1 when the text was one.
    int ParseKeyBinding(const char* text);
    virtual bool ExecMacro(const char* command) { (void)command; return false; }
    // Completion and expansion of the input line. The core knows no verbs to
    // complete, so Tab leaves the line as it is and Space gives it back with
    // the blank (through SetInputText_CIO).
    virtual bool FullExpandCommand(const char* line, int show) { (void)line; (void)show; return true; }
    virtual bool ExpandCommand(const char* line, int show);

    // Seconds between ticks while a world runs; 0 means the configured rate.
    virtual double WorldTickLag() { return 0; }

    virtual int GetMapIcons(const char* mapId, MapIcon** records, int* count, int textMode, int force)
    {
        (void)mapId; (void)textMode; (void)force;
        if (records)
            *records = nullptr;
        if (count)
            *count = 0;
        return 0;
    }
    virtual bool LookupSound(uint32_t id) { (void)id; return false; }
    // Runs before every Tick_CIO.
    virtual void OnTick() {}

    virtual void ResetIcons() {}
    virtual void RefreshScreens() {}
    virtual void SkinLoaded() {}
    virtual void SplashDelayFinished() {}

    virtual bool HandleLink(const char* link);
    virtual void ContinueWithDownload(const char* path, int ok, INT_PTR opaque)
    {
        (void)path; (void)ok; (void)opaque;
    }
    virtual void ContinueWithRun(int ok, INT_PTR opaque) { (void)ok; (void)opaque; }
    virtual void CancelDownload() {}
    virtual void CancelUpload() {}

    // kind: 0 over, 1 down, 2 up, 3 click, 4 double click.
    virtual bool MouseCommand(int kind, Cid object, const char* location, short tileX,
                              short tileY, short iconX, short iconY, unsigned char bits,
                              const char* params, const char* control)
    {
        (void)kind; (void)object; (void)location; (void)tileX; (void)tileY; (void)iconX;
        (void)iconY; (void)bits; (void)params; (void)control;
        return false;
    }
    // drop: 0 drag, 1 drop.
    virtual bool DragCommand(int drop, Cid source, Cid target, const char* location,
                             Cid sourceLoc, const char* sourceLocation, short iconX, short iconY,
                             unsigned char bits, const char* params, const char* sourceControl,
                             const char* control)
    {
        (void)drop; (void)source; (void)target; (void)location; (void)sourceLoc;
        (void)sourceLocation; (void)iconX; (void)iconY; (void)bits; (void)params;
        (void)sourceControl; (void)control;
        return false;
    }

    virtual Cid GetCidLoc(Cid object) { (void)object; return Cid(); }
    virtual const char* GetCidName(Cid object) { (void)object; return nullptr; }
    virtual const char* GetCidSuffix(Cid object) { (void)object; return nullptr; }
    virtual int GetCidIconList(Cid object, unsigned short* slots, int max)
    {
        (void)object; (void)slots; (void)max;
        return 0;
    }
    virtual bool GetCidPointer(Cid object, PointerModeEnum mode, PointerEnum* kind,
                               unsigned short* slot)
    {
        (void)object; (void)mode;
        if (kind)
            *kind = POINTER_DEFAULT;
        if (slot)
            *slot = 0xffff;
        return false;
    }
    virtual bool CidIsDropZone(Cid object) { (void)object; return false; }
    virtual int GetCidMouseOpacity(Cid object) { (void)object; return 0; }

    virtual unsigned short GetVerbList(Cid object, const char** verbs, const char** second, int max)
    {
        (void)object; (void)verbs; (void)second; (void)max;
        return 0;
    }
    virtual unsigned short GetPlayerVerbList(const char** verbs, const char** panels, int max)
    {
        (void)verbs; (void)panels; (void)max;
        return 0;
    }
    virtual const char* GenVerbText(const char* verb) { (void)verb; return nullptr; }
    // The text of an object as a command argument; null when the object is unknown.
    virtual const char* ObjectArgText(Cid object) { (void)object; return nullptr; }
    virtual const char* GetHelpStr(const char* command) { (void)command; return nullptr; }
    virtual RVStat* GetStats() { return nullptr; }
    virtual bool RequestProfile(const char* state, bool clear) { (void)state; (void)clear; return false; }

    virtual void UserDoConfig(const char* key, const char* value) { (void)key; (void)value; }

protected:
    VulkClient* owner_;
};

class MIRELITH_API ServerLink {
public:
    explicit ServerLink(VulkServer* owner) : owner_(owner) {}
    virtual ~ServerLink() {}
    VulkServer* Owner() const { return owner_; }

    virtual unsigned short GetServerPort() { return 0; }
    virtual bool OpenServerPort(const char* port, WorldVisibilityEnum visibility, const char* channel)
    {
        (void)port; (void)visibility; (void)channel;
        return false;
    }
    virtual const char* GetWorldChannel() { return nullptr; }
    virtual const char* GetWorldPath() { return nullptr; }
    virtual bool FindHubUpdate(const char* world) { (void)world; return false; }
    virtual bool RequestNetworkProfile() { return false; }
    // Called after the server object recorded a new level or visibility.
    virtual void SafetyLevelChanged(ServerSafetyLevel level) { (void)level; }
    virtual void VisibilityChanged(WorldVisibilityEnum visibility) { (void)visibility; }
    virtual void UIAction(int action, int value, const char* text) { (void)action; (void)value; (void)text; }
    virtual const char* GetPassport() { return nullptr; }

protected:
    VulkServer* owner_;
};

typedef ClientLink* (*ClientLinkFactory)(VulkClient* owner);
typedef ServerLink* (*ServerLinkFactory)(VulkServer* owner);
MIRELITH_API void SetClientLinkFactory(ClientLinkFactory factory);
MIRELITH_API void SetServerLinkFactory(ServerLinkFactory factory);

} // namespace mirelith
