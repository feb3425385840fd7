/*
 * Declares the two halves of the core's interface and the class that joins them. Control runs both
 * ways: the program calls the non-virtual methods, such as InitClient() or ParseCommand(), and the
 * core calls back through the virtual ones. VulkClient and VulkServer each hold a link of their
 * own and share no data; VulkClientServer derives from both, so that one program object can
 * receive the call-backs of either side. The object is constructed first, started with
 * InitClient() and ended with CloseClient().
 */
#pragma once
// The client and server objects. The program derives from VulkClientServer and
// overrides the call-backs (suffix _CIO client side, _SIO server side). The
// virtual operations are declared in their slot order; do not reorder them.
//
// Text the core returns is borrowed: valid until the next call of the same
// function or until the world changes it. Text passed in is copied as needed.
#include "mirelith/api.h"
#include "mirelith/types.h"
#include "mirelith/values.h"
#include "mirelith/winsys.h"

namespace mirelith {
// Named only, since pointers are all this header needs. Code that calls through Link() must
// include the full definitions.
class ClientLink;
class ServerLink;
}

// None of the virtuals is pure. A program method whose parameters differ slightly from the slot's
// therefore compiles, hides the slot and is not called by the core, so write override on each one.
// No two virtuals share a name either, and it should stay so: some compilers group overloads in
// the table, which would shift the slots away from the order written here.
class MIRELITH_API VulkClient {
public:
    VulkClient();
    // A copy would hold the same raw pointers as its source, among them link_ and tickTimer_. As
    // the bases cannot be copied, VulkClientServer and the classes derived from it cannot be
    // copied by default either.
    VulkClient(const VulkClient&) = delete;
    VulkClient& operator=(const VulkClient&) = delete;

    // ---- virtual call-backs, in slot order ----
    virtual ~VulkClient();                                                     // 0
    virtual void DebugIO_Event(const char* text);                              // 1 core body
    virtual void PutsControl_CIO(const char* text, const char* target);        // 2
    virtual void Browse_CIO(const char* text, const char* options);            // 3
    virtual void PutsControlObject_CIO(Cid object, const char* target);        // 4
    virtual void ClearControl_CIO(const char* target);                         // 5
    virtual void SetStyleSheet_CIO(const char* text);                          // 6
    virtual void PutsStatus_CIO(const char* text);                             // 7
    virtual void PutsSystem_CIO(const char* text, int unused);                 // 8
    // A reserved slot holds its place in the table, so it must stay even with nothing to do. The
    // number of parameters matters too: on 32-bit Windows a member function removes its own
    // arguments from the stack, and a count that differs from the caller's would leave the stack
    // unbalanced.
    virtual void Reserved09_CIO(INT_PTR a);                                    // 9 empty
    virtual void PutsDebug_CIO(const char* text);                              // 10
    virtual void PutsSpecial_CIO(const char* text);                            // 11
    virtual void Reserved12_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d);   // 12 empty
    virtual void Reserved13_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e); // 13 empty
    virtual void ConnectionClosed_CIO();                                       // 14
    virtual void StartReconnect_CIO();                                         // 15
    virtual void Winset_CIO(const char* id, IParam* params, int count);        // 16
    // Winset_CIO receives an array and its length; here both travel the other way, hence the extra
    // level of pointer on params and count.
    virtual void Winget_CIO(const char* ids, IParam** params, int* count);     // 17
    // The text goes from the program to the core, so it must outlive the return: a member or a
    // static buffer will do, a local array will not.
    virtual const char* GetElementType_CIO(const char* id);                    // 18
    virtual void Winclone_CIO(const char* source, const char* newId);          // 19
    virtual void ShowElement_CIO(const char* id, unsigned char flag);          // 20
    // The view sizes are short, so they end at 32767, while the position and size that follow are
    // int. A signed char keeps a negative value negative, which a plain char does not do on every
    // compiler.
    virtual void SetMapView_CIO(const char* mapId, signed char shown, short viewWidth,
                                short viewHeight, int x, int y, int width, int height,
                                int isoA, int isoB);                           // 21
    virtual void SetIconSize_CIO(unsigned short width, unsigned short height,
                                 unsigned short format);                       // 22
    virtual void SetMapGraphics_CIO(signed char value);                        // 23
    virtual void SetMouseMode_CIO(signed char mode);                           // 24
    virtual void Reserved25_CIO(INT_PTR a);                                    // 25 empty
    virtual void SetWorldDebug_CIO(unsigned char flag);                        // 26
    virtual void SetWorldLocal_CIO(unsigned char flag);                        // 27
    virtual bool Reserved28_CIO(INT_PTR a, INT_PTR b);                         // 28 true
    virtual void BrowseLink_CIO(const char* link);                             // 29
    // A FILE belongs to the C runtime that opened it, so the core's library and the program must
    // use the same runtime for the stream to work on both sides. On Windows long has 32 bits,
    // which limits size to 2147483647 bytes.
    virtual void RunLink_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                             const char* name);                                // 30
    virtual void PutsControlFile_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                                     const char* name, const char* target);   // 31
    virtual void BrowseResource_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                                    const char* name, const char* options);   // 32
    virtual void ExtractResource_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                                     const char* name);                        // 33
    virtual int Reserved34_CIO(INT_PTR a);                                     // 34 1
    virtual void InstallFont_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                                 const char* name);                            // 35
    virtual bool Reserved36_CIO(INT_PTR a);                                    // 36 false
    virtual bool SetLaunchParams_CIO(unsigned char flag, const char* text);    // 37
    virtual bool Reserved38_CIO(INT_PTR a, INT_PTR b);                         // 38 true
    virtual void InitMacros_CIO();                                             // 39
    virtual void ResetResources_CIO();                                         // 40
    virtual void Reserved41_CIO();                                             // 41 empty
    virtual void RefreshMaps_CIO();                                            // 42
    virtual void SetTitle_CIO(const char* title, int build);                   // 43
    // Four neighbouring slots name an icon by the same 32-bit id. Only this one and FindIcon_CIO
    // return an icon object, and they do so as a pointer.
    virtual TQIcon* LoadIcon_CIO(uint32_t id);                                 // 44
    virtual void FreeIcon_CIO(uint32_t id);                                    // 45
    virtual void PrepareIcon_CIO(uint32_t id);                                 // 46
    virtual TQIcon* FindIcon_CIO(uint32_t id);                                 // 47
    virtual void GetIconSize_CIO(unsigned short slot, unsigned short* width,
                                 unsigned short* height);                      // 48
    // LookupSound() reaches this slot before it returns, so an override must be ready to run
    // inside the program's own call.
    virtual void StoreSound_CIO(uint32_t id, int kind, FILE* file, long size); // 49
    virtual int SoundCommand_CIO(Sound* sound);                                // 50
    virtual void StopSounds_CIO();                                             // 51
    virtual void LoadSkin_CIO(const char* text, const char* world, unsigned short bits); // 52
    virtual bool SkinIsLoaded_CIO();                                           // 53
    virtual bool NoSkinLoaded_CIO();                                           // 54
    virtual void SetWindowMode_CIO(unsigned short bits);                       // 55
    virtual void ShowOptions_CIO(unsigned char show);                          // 56
    virtual void CloseSplash_CIO();                                            // 57 core body
    virtual void PutsSplash_CIO(const char* text, bool flag);                  // 58 core body
    virtual void SplashEvent_CIO(int a, int b, const char* text);              // 59
    virtual void ResetPrompt_CIO();                                            // 60
    virtual void RefreshStats_CIO();                                           // 61
    // The objects are reported through the function given here, one Cid for each call. It is a
    // plain function pointer without a context argument, so a lambda that captures something
    // cannot be passed.
    virtual void CidsInUse_CIO(void (*report)(Cid object));                    // 62
    virtual unsigned short Reserved63_CIO();                                   // 63 0
    virtual unsigned short GetOptionList_CIO(const char*** names, const char*** forms); // 64
    virtual bool SetOption_CIO(unsigned short index, const char* value);       // 65
    virtual bool Reserved66_CIO(INT_PTR a);                                    // 66 true
    virtual void Reserved67_CIO();                                             // 67 empty
    virtual void Reserved68_CIO();                                             // 68 empty
    // The prompt slots from here to PromptMessage_CIO begin with the same five parameters, and
    // several have no others. Four of those are neighbouring strings, so the compiler does not
    // notice when label, def and help are swapped.
    virtual bool PromptAlert_CIO(const char* command, const char* label, const char* def,
                                 const char* help, bool allowNone);            // 69
    virtual bool PromptFile_CIO(const char* command, const char* label, const char* def,
                                const char* help, bool allowNone, bool imageFiles,
                                bool soundFiles, int unused);                  // 70
    virtual bool PromptText_CIO(const char* command, const char* label, const char* def,
                                const char* help, bool allowNone);             // 71
    virtual bool PromptCommandText_CIO(const char* command, const char* label, const char* def,
                                       const char* help, bool allowNone);      // 72
    virtual bool PromptList_CIO(const char* command, const char* label, const char* def,
                                const char* help, bool allowNone);             // 73
    virtual bool PromptColor_CIO(const char* command, const char* label, const char* def,
                                 const char* help, bool allowNone);            // 74
    // A float holds whole numbers exactly only up to 16777216. A limit of 16777217 arrives as
    // 16777216, so compare large limits with that in mind.
    virtual bool PromptNum_CIO(const char* command, const char* label, const char* def,
                               const char* help, bool allowNone, float minimum,
                               float maximum);                                 // 75
    virtual bool PromptMessage_CIO(const char* command, const char* label, const char* def,
                                   const char* help, bool allowNone);          // 76
    virtual void DestroyPopups_CIO();                                          // 77
    virtual void ShowChoices_CIO(const char** choices, int count);             // 78
    virtual bool PromptListReady_CIO(const char** values, int count);          // 79
    virtual void ReplaceInputText_CIO(const char* oldText, const char* newText); // 80
    virtual void Reserved81_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                                INT_PTR f, INT_PTR g, INT_PTR h);              // 81 empty
    virtual bool HandleLink_CIO(const char* link);                             // 82
    // The opaque value is the core's own: keep it unchanged and give it back with the answer in
    // ContinueWithRun(). Store it as INT_PTR, because an int would cut off its upper half in a
    // 64-bit build.
    virtual bool ConfirmRun_CIO(const char* path, INT_PTR unused, INT_PTR opaque);      // 83
    // Answered in the same way through ContinueWithDownload(), which also takes a path.
    virtual bool ConfirmDownload_CIO(const char* file, INT_PTR unused, INT_PTR opaque); // 84
    // The total comes before the amount done, and both are long, so a swap compiles. A percentage
    // needs a wider type: with 30000000 bytes done, done * 100 is 3000000000, beyond the
    // 2147483647 a 32-bit long can hold. A total of 0 must be kept out of the division.
    virtual void DownloadProgress_CIO(const char* name, long total, long done); // 85
    virtual void DownloadDone_CIO();                                           // 86
    // The same order of arguments as in DownloadProgress_CIO, so one routine can serve both.
    virtual void UploadProgress_CIO(const char* name, long total, long done);  // 87
    virtual void UploadDone_CIO();                                             // 88
    virtual void PumpMouse_CIO();                                              // 89
    virtual bool Reserved90_CIO(INT_PTR a, INT_PTR b);                         // 90 true
    virtual void Reserved91_CIO(INT_PTR a, INT_PTR b);                         // 91 empty
    virtual bool LoginResult_CIO(int result, const char* text);                // 92
    virtual bool LoginFailed_CIO();                                            // 93
    virtual void LoginAborted_CIO();                                           // 94
    virtual void SetInputText_CIO(const char* text);                           // 95
    virtual void AddMacro_CIO(const char* key, const char* kind, const char* command); // 96
    virtual void Reserved97_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                                INT_PTR f, INT_PTR g, INT_PTR h, INT_PTR i, INT_PTR j,
                                INT_PTR k);                                    // 97 empty
    virtual void Reserved98_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                                INT_PTR f, INT_PTR g);                         // 98 empty
    virtual int Reserved99_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                               INT_PTR f);                                     // 99 1
    virtual void SetPointerState_CIO(unsigned short a, unsigned short b, unsigned short c,
                                     unsigned short d, unsigned short e);      // 100
    virtual void Quit_CIO();                                                   // 101
    virtual void Tick_CIO();                                                   // 102
    virtual void PumpSocket_CIO();                                             // 103
    virtual bool HasResourceFiles_CIO(unsigned char ask);                      // 104
    virtual bool GuestLoginAllowed_CIO();                                      // 105
    virtual bool ConnectOrLaunch_CIO(unsigned char connectNow, unsigned char noLaunch); // 106
    // The array has count records; RequestProfile() itself has no parameter through which it could
    // return them.
    virtual void ShowProfile_CIO(unsigned char mode, ProfileInfo* records, int count); // 107

    // ---- lifecycle ----
    void TurnSupportedGlitzOn(int bits);
    int GetSupportedGlitz() const { return glitz_; }
    // A separate step after construction, because a virtual call made while VulkClient is being
    // constructed runs VulkClient's own body and not the program's override.
    bool InitClient();
    void CloseClient();   // safe when InitClient never ran, and twice
    bool IsClientStarted() const { return started_; }

    // ---- connection and login ----
    bool ConnectToOrvanePager();
    bool GenConnectToServerCommand(const char* address);
    bool GuestLogin();
    bool ImportResources(const char* path);
    bool PutsPager(const char* text, const char* extra, int flags);
    bool EnablePager(int on);
    bool Login(const char* key, const char* crypt, int level);
    bool RovingLogin(const char* key, const char* realm, const char* crypt, int level, bool save);
    void Logout(int flags);
    bool DeleteKey(const char* key, bool removeFile);
    // The caller supplies the array and max is its capacity. The names put in it are borrowed
    // text, to be copied if they are kept.
    int GetKeyList(const char** names, int max);
    const char* GetCurrentLoginKey();
    int KeyPasswordEncryptionLevel(const char* key);
    bool KeyNamesEquivalent(const char* a, const char* b);

    // ---- prompts ----
    bool PlayingPromptIsOn();
    bool UrlPromptIsOn();
    const char* GetDefaultPromptText();
    bool GetCommandArgValuesList(const char* command);

    // ---- commands ----
    int CommandEvent(unsigned char source, int key, int first);
    int ParseCommand(const char* text, int fromAnswer, int inputLine);
    bool ExecMacro(const char* command);
    bool FullExpandCommand(const char* line, int show);
    bool ExpandCommand(const char* line, int show);

    // ---- timing ----
    double GetTickLag();   // seconds between ticks
    void SetTickLag(double seconds);

    // ---- sounds ----
    // Hands the sound's file to StoreSound_CIO now, when the world named one
    // that is in the cache; false otherwise.
    bool LookupSound(uint32_t id);

    // ---- map views ----
    // The records of a map view (null: the default map), owned by the core and
    // valid until the next call; non-zero when they changed since the last
    // call or force is set.
    int GetMapIcons(const char* mapId, MapIcon** records, int* count, int textMode, int force);

    // ---- skin and icons ----
    void ResetIcons();
    void RefreshScreens();
    void SkinLoaded();
    void SetLocalSkinPath(const char* folder);
    // Can be null, so test it before use. It is the member's own pointer and not a copy, so do not
    // free it or keep it across SetLocalSkinPath().
    const char* GetLocalSkinPath() const { return localSkinPath_ ? localSkinPath_ : nullptr; }

    // ---- scripts and splash ----
    bool LoadDefaultScript(const char* name);
    void SplashDelayFinished();

    // ---- links and transfers ----
    bool HandleLink(const char* link);
    void ContinueWithDownload(const char* path, int ok, INT_PTR opaque);
    void ContinueWithRun(int ok, INT_PTR opaque);
    void CancelDownload();
    void CancelUpload();

    // ---- mouse commands ----
    bool GenMouseOverCommand(Cid object, const char* location, short tileX, short tileY,
                             short iconX, short iconY, unsigned char bits, const char* params,
                             const char* control);
    bool GenMouseDownCommand(Cid object, const char* location, short tileX, short tileY,
                             short iconX, short iconY, unsigned char bits, const char* params,
                             const char* control);
    bool GenMouseUpCommand(Cid object, const char* location, short tileX, short tileY,
                           short iconX, short iconY, unsigned char bits, const char* params,
                           const char* control);
    bool GenClickCommand(Cid object, const char* location, short tileX, short tileY,
                         short iconX, short iconY, unsigned char bits, const char* params,
                         const char* control);
    bool GenDblClickCommand(Cid object, const char* location, short tileX, short tileY,
                            short iconX, short iconY, unsigned char bits, const char* params,
                            const char* control);
    // Mind the order: the plain location comes before sourceLocation, but sourceControl comes
    // before the plain control. These are all const char*, and source, target and sourceLoc are
    // all Cid, so a wrong order compiles. There are no tile positions here, unlike in the click
    // commands.
    bool GenMouseDragCommand(Cid source, Cid target, const char* location, Cid sourceLoc,
                             const char* sourceLocation, short iconX, short iconY,
                             unsigned char bits, const char* params, const char* sourceControl,
                             const char* control);
    // Takes the same eleven arguments in the same order as GenMouseDragCommand().
    bool GenMouseDropCommand(Cid source, Cid target, const char* location, Cid sourceLoc,
                             const char* sourceLocation, short iconX, short iconY,
                             unsigned char bits, const char* params, const char* sourceControl,
                             const char* control);

    // ---- objects ----
    Cid GetCidLoc(Cid object);
    const char* GetCidName(Cid object);
    const char* GetCidSuffix(Cid object);
    int GetCidIconList(Cid object, unsigned short* slots, int max);
    bool GetCidPointer(Cid object, PointerModeEnum mode, PointerEnum* kind, unsigned short* slot);
    bool CidIsDropZone(Cid object);
    int GetCidMouseOpacity(Cid object);

    // ---- verbs and stats ----
    unsigned short GetVerbList(Cid object, const char** verbs, const char** second, int max);
    unsigned short GetPlayerVerbList(const char** verbs, const char** panels, int max);
    const char* GenVerbText(const char* verb);
    // Both overloads build their text in argBuf_, so a result of one is spent by the next call of
    // either. Copy the first text before asking for a second.
    const char* GenAddArgText(const char* command, Cid object);
    const char* GenAddArgText(const char* command, const char* argument);
    const char* GetHelpStr(const char* command);
    RVStat* GetStats();
    bool RequestProfile(const char* state, bool clear);

    // ---- configuration ----
    // Stores the option in set 1 (and writes the configuration) and lets the core react.
    void UserDoConfig(const char* key, const char* value);

    // The connection seam (see the README).
    mirelith::ClientLink* Link() const;
    // The timer's type is kept out of this header, so the caller must cast the pointer back to the
    // very type that was stored.
    void* TickerForCore() const { return tickTimer_; }

private:
    // Private here but protected in VulkServer. In a class derived from both, the bare name link_
    // is ambiguous; VulkServer::link_ is the one such a class can reach.
    mirelith::ClientLink* link_;
    int glitz_;
    bool started_;
    double tickLag_;
    char* localSkinPath_;
    void* tickTimer_;   // the tick's timer
    char* argBuf_;      // text of GenAddArgText
};

// Has a slot table of its own, counted from 0 again, with the same rule about order. A server
// slot's number says nothing about the client's slot of that number.
class MIRELITH_API VulkServer {
public:
    VulkServer();
    VulkServer(const VulkServer&) = delete;
    VulkServer& operator=(const VulkServer&) = delete;

    // ---- virtual call-backs, in slot order ----
    virtual ~VulkServer();                                                     // 0
    virtual void DebugIO_Event(const char* text);                              // 1 core body
    // The suffixes keep the two bases' call-backs apart. DebugIO_Event is the one call-back
    // declared in both under the same name.
    virtual void PutsLog_SIO(const char* text);                                // 2
    virtual void PutsDebug_SIO(const char* text);                              // 3
    virtual void PutsStatus_SIO(const char* text);                             // 4
    virtual void Reserved05_SIO(INT_PTR a);                                    // 5 empty
    virtual void Reserved06_SIO(INT_PTR a, INT_PTR b);                         // 6 empty
    virtual void Reserved07_SIO();                                             // 7 empty
    // args has count entries; go by count and do not look for a null at its end. The new process's
    // id goes back through pid.
    virtual bool StartServerProcess_SIO(const char* text1, const char* text2, const char** args,
                                        int count, DWORD* pid);                // 8
    virtual bool ExecProcess_SIO(const char* commandLine, DWORD* pid);         // 9
    // The code is an int, while Windows keeps exit codes as unsigned 32-bit values: 0xC0000005
    // reads as -1073741819 here. Compare it after a cast to DWORD.
    virtual bool GetProcessExitCode_SIO(DWORD pid, int* code);                 // 10
    virtual void Reserved11_SIO();                                             // 11 empty
    virtual void Reserved12_SIO();                                             // 12 empty
    // Hides the system function of the same name inside this class and those derived from it. A
    // body that wants the system's value must write ::GetCurrentProcessId(), or it calls itself
    // without end.
    virtual DWORD GetCurrentProcessId();                                       // 13 the system's
    virtual bool KillProcess_SIO(DWORD pid);                                   // 14
    virtual unsigned char EchoFlag_SIO(unsigned char flag, int unused);        // 15
    virtual void SetServerMode_SIO(int mode);                                  // 16
    virtual void Reserved17_SIO(INT_PTR a, INT_PTR b);                         // 17 empty
    virtual bool ShowSecurityHelp_SIO(const char* title, const char* question); // 18
    virtual void ServerPortChanged_SIO(int port, int unused);                  // 19
    virtual void Reserved20_SIO(INT_PTR a);                                    // 20 empty
    virtual int AllowExternalLibraries_SIO();                                  // 21
    virtual void Reserved22_SIO(INT_PTR a, INT_PTR b, INT_PTR c);              // 22 empty
    virtual void NetworkProfileResult_SIO(NetworkProfileInfo* records, int count); // 23
    virtual void Reserved24_SIO(INT_PTR a, INT_PTR b);                         // 24 empty
    virtual void UpdateAvailable_SIO(const char* text, int unused);            // 25
    virtual void ServerShutdown_SIO();                                         // 26
    virtual void CloseOnShutdown_SIO();                                        // 27 core body
    virtual void UIAction_SIO(int action, int value, const char* text);        // 28 core body
    virtual bool AllowGuestLogin_SIO();                                        // 29 core body
    virtual void ShowSysDialog_SIO(bool show);                                 // 30 core body
    virtual int PutsSplash_SIO(const char* text);                              // 31 core body
    virtual void ClientSetHostingVisibility(WorldVisibilityEnum visibility);   // 32 core body
    // As with other text returned by a slot, the pointer must stay valid after the return.
    virtual const char* ClientGetPassport();                                   // 33 core body
    virtual bool ClientHubInfoExchange(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                                       INT_PTR f);                             // 34 core body
    virtual bool ClientMedalAction(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                                   INT_PTR f);                                 // 35 core body

    // ---- non-virtual ----
    unsigned short GetServerPort();
    // The port is given as text here, while GetServerPort() returns a number; an unsigned short
    // covers the whole range of ports up to 65535.
    bool OpenServerPort(const char* port, WorldVisibilityEnum visibility, const char* channel);
    const char* GetWorldChannel();
    WorldVisibilityEnum GetWorldVisibility();
    void SetServerSafetyLevel(ServerSafetyLevel level);
    ServerSafetyLevel GetServerSafetyLevel();
    const char* GetWorldPath();
    bool FindHubUpdate(const char* world);
    bool RequestNetworkProfile();

    // VulkClient has a Link() too, with another return type. On a joined object the call must name
    // its base, as in VulkServer::Link(), or it does not compile.
    mirelith::ServerLink* Link() const;

protected:
    mirelith::ServerLink* link_;
    ServerSafetyLevel safety_;
    WorldVisibilityEnum visibility_;
};

// The two bases lie at different addresses inside the object. Ordinary conversions adjust the
// pointer, but one that passes through void* must be cast back to the type it came from.
// Construction runs VulkClient, then VulkServer; destruction runs the other way round. Both base
// destructors are virtual, so deleting through a pointer to either base destroys the whole object.
class MIRELITH_API VulkClientServer : public VulkClient, public VulkServer {
public:
    VulkClientServer();
    ~VulkClientServer() override;

    // One body replaces slot 1 in both tables. Without it, a call of DebugIO_Event on the joined
    // object would be ambiguous.
    void DebugIO_Event(const char* text) override;   // both bases' slot 1
    // From here on the server's slots 28 to 35 get new bodies at the level where both bases can be
    // reached. A program that overrides one of them again replaces that body, and must call
    // VulkClientServer's version if it still wants it.
    void UIAction_SIO(int action, int value, const char* text) override;
    bool AllowGuestLogin_SIO() override;
    void ShowSysDialog_SIO(bool show) override;
    int PutsSplash_SIO(const char* text) override;
    void ClientSetHostingVisibility(WorldVisibilityEnum visibility) override;
    const char* ClientGetPassport() override;
    bool ClientHubInfoExchange(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                               INT_PTR f) override;
    bool ClientMedalAction(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                           INT_PTR f) override;
};
