#pragma once
#include <vector>
// The main dialog: never shown, it is at once the host of every long-lived
// object of the client, the core's client and server object (VulkClientServer)
// and the event handler of every skin control (ClientEvents).
//
// The call-back overrides below follow the core's slot order. Call-backs whose
// behaviour comes with a later part of the client answer "not available":
// they change nothing, report a debug line (NotYetAvailable) and give false,
// 0 or null, never a made-up success.
#include "classlib.h"

#include <map>

#include "app/skin/ElemRegistry.h"
#include "controls/base/ClientEvents.h"
#include "mirelith/client.h"
#include "mirelith/skin.h"
#include "views/cache/CacheList.h"

#include "app/commands/KeyState.h"
#include "app/macros/PlayerMacros.h"
#include "map/MapRenderManager.h"
#include "map/SoundManager.h"

#include "app/loop/DeferredRequest.h"
#include "app/prompts/PromptText.h"
#include "app/mouse/MouseState.h"
#include "app/panels/PanelCore.h"

class COptionsDlg;
class CHostWorldDlg;
class ClientHubInterface;
class HubHost;
class CIInputCtrl;
class SkinWindowKind;
class CVMessageBox;

// What the "Skin Update" question decides about: the received skin, where
// its local copy goes and the world ("" for the default skin).
struct SkinUpdateRequest {
    IFace skin;
    CString localPath;
    CString world;
};

// The answer of the "Skin Update" question (label "Yes" or "No"); frees the
// request, deletes the box when given and reconnects. Returns 1.
int SkinUpdateCallback(CWnd* box, int result, const char* label, void* request);

class CClientInfoCtrl;
class CClientMapCtrl;

class CWclientDlg : public CDialog, public ClientEvents, public VulkClientServer {
public:
    // ---- stat and verb panels (panels/StatPanels.cpp) ----
    // Fills the default info control (or the given new one) from the core's
    // stat record; runs its on-show or on-hide command when that changes.
    void RefreshStatPanels(CClientInfoCtrl* ctrl);
    PanelCore& GetPanelCore() { return m_panelCore; }

    explicit CWclientDlg(CWnd* parent = nullptr);
    ~CWclientDlg() override;

    // ---- start-up, quitting ----
    // The command-line words, the program's name first (OnInitDialog's step 2).
    void ParseCommandLine(int count, char** words);
    // The options window's start-up pop-up switch for an address: 1 or 0 to
    // set it, -1 to leave it at its default.
    static int StartupPopupSwitch(const char* address, int pagerMode, int packaged);
    void EndAndQuit();
    void Quit();
    // The program-wide flags of ConnectOrLaunch_CIO (connected once, launch
    // tried); only a test that makes several dialogs in one process resets them.
    static void ResetConnectOrLaunchFlags();

    // ---- queries ----
    const CString& GetWorldAddress() const { return m_worldAddress; }
    int IsPagerMode() const { return m_pagerMode; }
    int IsPackaged() const { return m_packaged; }
    int IsTraceOn() const { return m_traceSwitch; }
    int IsDebugOption() const { return m_debugOption; }
    int GetPendingSafetyLevel() const { return m_pendingSafety; }
    int IsQuitting() const { return m_quitting; }
    int IsEnded() const { return m_ended; }
    int QuitCallbackArrived() const { return m_quitArrived; }
    int ServerShutdownArrived() const { return m_shutdownArrived; }
    int GuestLoginMade() const { return m_guestLoginMade; }
    int IsSkinLoaded() const { return m_skinLoaded; }
    unsigned short GetWindowMode() const { return m_windowMode; }
    const CString& GetWorldTitle() const { return m_worldTitle; }
    int GetWorldVersion() const { return m_worldBuild; }
    const char* GetSkinFolder(int* isDefault);
    COptionsDlg* GetOptionsDlg() const { return m_options; }
    CWnd* GetHubSplash() const { return m_hubSplash; }
    // The hub splash's side of the client (login/ClientHubInterface).
    ClientHubInterface* GetHub() const { return m_hub; }
    // A login from the hub page waits for a connection: joins the world of
    // the command line shortly (login/LoginCallbacks.cpp).
    void JoinWorldForLogin();
    // The core's splash text shown in the hub splash, or passed to the pager;
    // 1 when the splash took it.
    int ShowSplashText(const char* text, bool flag);
    HICON GetAppIcon() const { return m_appIcon; }
    MapRenderManager& GetWorldRenderManager() { return m_renderManager; }
    MapRenderManager& GetSmallRenderManager() { return m_smallRenderManager; }
    SoundManager& GetSoundManager() { return m_soundManager; }
    // The last SetIconSize_CIO and the default map's last view, given to every
    // new map control.
    struct MapViewState {
        int viewWidth = 0, viewHeight = 0, x = 0, y = 0;
        int left = 0, top = 0, right = 0, bottom = 0, isoA = 0, isoB = 0;
    };
    const MapViewState& GetDefaultMapView() const { return m_mapView; }
    unsigned short GetIconWidth() const { return m_iconWidth; }
    unsigned short GetIconHeight() const { return m_iconHeight; }
    unsigned short GetMapFormat() const { return m_mapFormat; }
    int GetMapGraphics() const { return m_mapGraphics; }
    int GetMapShown() const { return m_mapShown; }
    // The icon table: ids to the icons the client made for the core.
    int GetIconCount() const { return static_cast<int>(m_icons.size()); }
    CacheList& GetResourceCache() { return m_cache; }
    // The pager program ConnectOrLaunch_CIO starts, found beside this one.
    void SetPagerProgram(const char* name) { m_pagerProgram = name; }

    // ---- the command path (CommandPath.cpp) ----
    // Command sources of the core's command event.
    enum { SourceInternal = 0, SourceKeyDown = 1, SourceSkin = 4, SourceKeyUp = 129 };
    // The one entry of every command: 0 when nothing was done.
    int RunCommand(const char* text, unsigned char source, unsigned short key,
                   unsigned char continuation, CIInputCtrl* input, int typed, int inputLine);
    // Runs a command text line by line; a line ending in "\..." goes to the
    // input line instead and ends the text.
    void RunCommandText(const char* text, unsigned char source, unsigned short key);
    int SubmitInput(const char* text, CWnd* window, int prefixed, int inputLine);
    int SetInputText(const char* text, CIInputCtrl* input);
    int ExpandHistory(CString& text, CIInputCtrl* input);
    int ExecClientCommand(const char* text, CIInputCtrl* input, int typed);
    static int IsClientCommand(const char* text);
    void RunWinset(const char* text);
    void Reconnect();
    // The client command actions (dialogs/ClientActions.cpp).
    void ShowHostDialog();
    void ShowProfiler();
    void ConfirmReboot();
    void SaveScreenshot(unsigned char automatic);
    void RunCommandDialog();
    void EditMacros();
    // The macros dialog on the two sets: IDOK or IDCANCEL.
    virtual int RunMacrosDialog(IMacroInfo& user, IMacroInfo* world);

    // ---- the player's macros (macros/LocalMacros.cpp) ----
    void SetUserMacros(IMacroInfo* set);
    void GetUserMacros(IMacroInfo* set);
    void SetWorldMacros(IMacroInfo* set);
    // 0 without a world name (the set is left as it is), else 1.
    int GetWorldMacros(IMacroInfo* set);
    void SaveUserMacros();
    void SaveWorldMacros();
    void LoadMacros();
    // Every skin macro set: its local entries again, the default macros last.
    void ApplyLocalMacros();
    MacroKeyTable& GetKeyTable() { return m_macros.keys; }
    const IMacro* GetUserMacroSet() const { return m_macros.user; }
    const IMacro* GetWorldMacroSet() const { return m_macros.world; }
    // The hosting state: a world hosted here (its server runs in this
    // client), a world on this machine, in debug mode.
    int IsHosting() const { return m_serverMode != 0 && m_hostingPort >= 0; }
    int IsWorldLocal() const { return m_worldLocal; }
    int IsWorldDebug() const { return m_worldDebug && m_worldLocal; }
    // Hosting (hosting/HostingCallbacks.cpp): the last server mode and port,
    // the profiler window, and the alert the hosting questions use (the
    // pressed label; empty when the box closed without an answer).
    int GetServerMode() const { return m_serverMode; }
    int GetHostingPort() const { return m_hostingPort; }
    CWnd* GetProfiler() const { return m_profiler; }
    void MakeProfiler();
    virtual CString RunAlert(CWnd* parent, const char* title, const char* text, const char* const* labels,
                             int count);
    virtual int RunHostDialog(CHostWorldDlg& dlg);
    // At the end: the processes started for the core get a moment to end by
    // themselves (a hosted world shuts down), then are stopped.
    void StopProcesses();
    // The default map's window exists and is visible.
    int IsMapVisible();
    // What a screenshot shows: the default map control when its window is
    // visible; null for none. Its rendered frame is the picture.
    virtual CClientMapCtrl* ScreenshotMap();

    // The screenshot's save dialog: in, the folder, the suggested name and
    // the type index shown; out, the chosen path, type index and folder.
    struct ScreenshotChoice {
        CString folder;
        CString name;
        int type = 1;
        CString path;
    };
    // 1 when a file was chosen. Tests answer it.
    virtual int RunScreenshotDialog(ScreenshotChoice& choice);
    // A message box of the client actions (held keys are released first);
    // tests answer it. The button pressed (IDOK, IDCANCEL ...).
    virtual int ShowMessageBox(const char* text, const char* title, UINT type);
    // The command dialog: 1 with the text when OK was pressed. Tests answer it.
    virtual int AskCommandText(CString& text);

    // ---- prompts, links and transfers (prompts/*.cpp) ----
    // The list or alert prompt that waits for the core's argument values.
    struct PendingArgPrompt {
        CString command, label, def, help;
        int allowNone = 0;
        int alert = 0;
        int waiting = 0;
    };
    // A modeless box with one "OK" (the map's fallback message); it is
    // listed with the prompts until it closes. Nothing while quitting.
    void ShowMessageBox(const char* text, const char* title);
    // Lists a new prompt first, remembering the focused skin control when it
    // is the first.
    void OpenPromptDialog(CWnd* dialog);
    // Takes a listed prompt off the list, moves the focus on and releases it
    // (after its own call-back has returned, when it is inside one).
    void ClosePromptDialog(CWnd* dialog);
    // An answer call-back's work: with result 1, ParseCommand of the command
    // text (answered: an answer text was given); then the prompt is closed.
    void AnswerPrompt(CWnd* dialog, int result, const char* command, int answered);
    // The completed command of an answer into the core (ParseCommand); tests
    // record it.
    virtual int SendPromptAnswer(const char* command, int answered);
    static CString EscapePromptText(const char* text);
    static CString UnescapePromptText(const char* text);
    int GetPromptCount() const { return (int)m_prompts.GetSize(); }
    CWnd* GetPromptAt(int i) const { return static_cast<CWnd*>(m_prompts[i]); }
    POINT& GetPromptPos() { return m_promptPos; }
    const PendingArgPrompt& GetPendingArgPrompt() const { return m_pendingArgPrompt; }
    // The file prompt's work (message 2029).
    void OnPromptFile(DeferredRequest* request);
    // The running file dialog, if any (a world close or a quit ends it).
    CWnd* GetFileDialog() const { return m_fileDialog; }
    // The paths the player agreed to open, until their files arrive.
    int IsRunPending(const char* path) const;
    // The save dialog of a download: 1 with the chosen path. Tests answer it.
    virtual int AskDownloadPath(const char* name, CString& path);
    // The program that opens a file ("" for none); tests answer it.
    virtual CString FindOpeningProgram(const char* path);

    // ---- keys (KeyHandling.cpp) ----
    void ReleaseKeys();
    // The tick's key work: the release of a repeat key no longer down, then
    // the repeat when it is due.
    void TickKeys();
    HeldKeyState& GetHeldKeys() { return m_keys; }
    const CString& GetDefaultInputText() const { return m_defaultInputText; }

    // ---- skin runtime: the element registry (ElemRegistry.cpp) ----
    ElemRegistry& GetRegistry() { return m_registry; }
    ElemEntry* FindElement(const char* id, int kind) { return m_registry.FindElement(id, kind); }
    ElemEntry* GetDefaultElement(int kind) { return m_registry.GetDefaultElement(kind); }
    ElemEntry* FindElementByWnd(CWnd* wnd, int kind) { return m_registry.FindElementByWnd(wnd, kind); }
    ElemEntry* FindOwningElement(CWnd* wnd) { return m_registry.FindOwningElement(wnd); }
    ElemEntry* FindElementByIndex(int n) { return m_registry.FindElementByIndex(n); }
    CIWindowCtrl* FindTopWindow(CWnd* wnd) { return m_registry.FindTopWindow(wnd); }
    CIWindowCtrl* FindPaneKeeper(const char* name) { return m_registry.FindPaneKeeper(name); }
    // 1 when the pane of that name holds, at some depth, the keeper of that
    // id (a pane never goes inside itself); a cycle of keepers counts as 1.
    int KeeperChainHas(const char* keeperId, const char* paneName);
    // winset, winget and winclone (Winset.cpp).
    CICtrl* ResolveElement(const char* id);
    int CollectElements(const char* prefix, std::vector<CICtrl*>& out);
    int GetSkinKind(const char* name, const char* elemId);
    CICtrl* InsertElement(const char* id, const char* parentId, IParam* params, int& count);
    int DeleteElement(const char* id);
    void DeleteMenuItem(CIMenuCtrl* item);
    void RemoveMacro(IMacroInfo* set, CICtrl* macro);
    int WinsetGuarded() const;
    // Re-applies the pane's anchors to its current size.
    void LayoutPane(CIWindowCtrl* pane, const char* name);
    // Set while the skin reset lays out panes: each pane handed out is laid out.
    void SetPaneLayout(int on) { m_paneLayout = on; }
    CWnd* GetInputWindow() { return m_registry.GetInputWindow(); }
    CIWindowCtrl* GetMainWindow(const char* id) { return m_registry.GetMainWindow(id); }
    CMenu* FindMenu(const char* id) { return m_registry.FindMenu(id); }
    MenuEntry* FindMenuEntry(const char* id) { return m_registry.FindMenuEntry(id); }
    IMacroInfo* FindMacroSet(const char* id) { return m_registry.FindMacroSet(id); }
    MacroSetEntry* FindMacroSetEntry(const char* id) { return m_registry.FindMacroSetEntry(id); }
    CICtrl* FindMacro(const char* id, MacroSetEntry** entry = nullptr)
    {
        return m_registry.FindMacro(id, entry);
    }
    CIMenuCtrl* FindMenuItem(const char* id) { return m_registry.FindMenuItem(id); }
    int DestroyElement(CWnd* wnd) { return m_registry.DestroyElement(wnd); }

    // ---- skin runtime: the control factory and window builders (ControlFactory.cpp) ----
    // The skin the builders read; the dialog owns it (null: none yet).
    IFace* GetSkinModel() { return m_skin; }
    void SetSkinModel(IFace* skin);
    // The main-window and pane operations (installed by that class; borrowed).
    void SetWindowKind(SkinWindowKind* kind);
    SkinWindowKind* GetWindowKind() { return m_windowKind; }
    ElemEntry* CreateControl(IWindowElem* elem, const char* windowId, CWnd* container);
    int BuildControls(const char* windowId, const char* name, CWnd* container);
    CIWindowCtrl* BuildWindows(const char* id, const char* name);
    CIWindowCtrl* BuildPane(CIWindowCtrl* keeper, const char* id, const char* name);
    CIWindowCtrl* CreateBrowserWindow(const char* id);
    CMenu* BuildMenu(const char* name, const char* id);
    IMacroInfo* BuildMacroSet(const char* name, const char* id);
    int IsLayered() const { return m_layered; }
    // The "graphics-hwmode" option (the configuration's when value is null,
    // "on" by default): 0 for "off", else 1.
    static int IsHardwareModeOn(const char* value);

    // ---- skin runtime: output routing and pages (OutputRouting.cpp) ----
    void PutsClass(const char* text, const char* cls, int special);
    void ShowBrowser(const char* text, CMapStringToString* options);
    CString ExtractToCache(FILE* file, long size, uint32_t crc, const char* name,
                           unsigned char kind);
    // The texts and style sheets collected before the first skin load go to
    // their controls (the skin load calls it once the windows exist).
    void DeliverPendingOutput();
    // Pages still waiting for their resources are dropped (the teardown).
    void CancelPageLoads();
    int HasPendingOutput() const { return m_pendingTexts.GetSize() > 0 || !m_pendingStyle.IsEmpty(); }
    const CString& GetPendingBrowseText() const { return m_pendingBrowse; }
    int IsBrowserShown() const { return m_browserShown; }
    // The target of the views' link call-backs.
    void OpenLink(const char* link);

    // ---- skin loading and skin files (SkinLoad.cpp) ----
    // Reads the platform's default skin into skin: 1, or 0 after reporting
    // the missing file and starting the quit sequence.
    int LoadSystemSkin(IFace* skin);
    // The skin teardown: full destroys every skin window, save writes the
    // window parameters first; without full (and not quitting) the controls
    // are only synchronised.
    void ResetSkin(int full, int save, int inPlace);
    // The default map's show or hide command, pending output and the prompt
    // text, for the default main window's element and control. loadParams
    // applies the saved window parameters (the load applies them itself).
    void SetupDefaultMap(ElemEntry* elem, CIWindowCtrl* ctrl, int loadParams = 1);
    // "saved.txt" of the skin folder.
    void SaveWindowParams();
    // Destroys the hidden main windows and the unheld panes the skin does
    // not define; how many.
    int PruneStrayWindows();
    void LoadWindowParams();
    // The answer of the "Skin Update" question ("Yes" or "No"); with a hook
    // set (tests) the hook answers instead of the player.
    typedef const char* (*SkinQuestionHook)(const char* world);
    static void SetSkinQuestionHook(SkinQuestionHook hook);
    // The most worlds' skin copies kept, and their bytes in all (the current
    // world's and the default skin's folders, and folders holding more than
    // the skin files, always stay; the least recently used go first).
    // Defaults: 32 folders, 32 MiB.
    static void SetSkinCopyLimits(int folders, unsigned long long bytes);
    const CString& GetSkinWorld() const { return m_skinWorld; }
    int IsSkinLoadedBefore() const { return m_skinLoadedBefore; }
    int IsSkinQuestionOpen() const { return m_skinQuestion != nullptr; }
    int GetParamsLoadCount() const { return m_paramsLoads; }
    // ---- message loop, tick and deferred requests (MessageLoop.cpp) ----
    // A new request with an empty payload, appended to the queue; the caller
    // fills it and calls Start(dialog window, 2029-2032).
    DeferredRequest* NewDeferredRequest();
    // A request built outside the queue (the file prompt): a world close
    // leaves it alone, and its message still finds it. The dialog owns it
    // until its message arrives.
    DeferredRequest* NewUnqueuedRequest();
    int GetUnqueuedRequestCount() const { return m_unqueued.GetSize(); }
    // Removes a queued request and deletes it; a pointer that is not queued
    // (already deleted, or never ours) is left alone.
    void RemoveDeferredRequest(DeferredRequest* request);
    int GetDeferredRequestCount() const { return (int)m_deferred.GetSize(); }
    int IsDeferredRequestQueued(const DeferredRequest* request) const;
    int IsReconnectPending() const { return m_reconnectTimer != 0; }
    // One pending message for a responsive splash while a download runs:
    // first any numbered 1-2023, else 2034-65535 (the client's own messages
    // stay queued). A quit message taken this way is posted again.
    int PumpSplashMessage();

    // ---- VulkClient call-backs, in slot order ----
    void PutsControl_CIO(const char* text, const char* target) override;
    void Browse_CIO(const char* text, const char* options) override;
    void PutsControlObject_CIO(Cid object, const char* target) override;
    void ClearControl_CIO(const char* target) override;
    void SetStyleSheet_CIO(const char* text) override;
    void PutsStatus_CIO(const char* text) override;
    void PutsSystem_CIO(const char* text, int unused) override;
    void Reserved09_CIO(INT_PTR a) override;
    void PutsDebug_CIO(const char* text) override;
    void PutsSpecial_CIO(const char* text) override;
    void Reserved12_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d) override;
    void Reserved13_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e) override;
    void ConnectionClosed_CIO() override;
    void StartReconnect_CIO() override;
    void Winset_CIO(const char* id, IParam* params, int count) override;
    void Winget_CIO(const char* ids, IParam** params, int* count) override;
    const char* GetElementType_CIO(const char* id) override;
    void Winclone_CIO(const char* source, const char* newId) override;
    void ShowElement_CIO(const char* id, unsigned char flag) override;
    void SetMapView_CIO(const char* mapId, signed char shown, short viewWidth, short viewHeight,
                        int x, int y, int width, int height, int isoA, int isoB) override;
    void SetIconSize_CIO(unsigned short width, unsigned short height,
                         unsigned short format) override;
    void SetMapGraphics_CIO(signed char value) override;
    void SetMouseMode_CIO(signed char mode) override;
    void Reserved25_CIO(INT_PTR a) override;
    void SetWorldDebug_CIO(unsigned char flag) override;
    void SetWorldLocal_CIO(unsigned char flag) override;
    bool Reserved28_CIO(INT_PTR a, INT_PTR b) override;
    void BrowseLink_CIO(const char* link) override;
    void RunLink_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                     const char* name) override;
    void PutsControlFile_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                             const char* name, const char* target) override;
    void BrowseResource_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                            const char* name, const char* options) override;
    void ExtractResource_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                             const char* name) override;
    int Reserved34_CIO(INT_PTR a) override;
    void InstallFont_CIO(FILE* file, long size, uint32_t crc, unsigned char kind,
                         const char* name) override;
    bool Reserved36_CIO(INT_PTR a) override;
    bool SetLaunchParams_CIO(unsigned char flag, const char* text) override;
    bool Reserved38_CIO(INT_PTR a, INT_PTR b) override;
    void InitMacros_CIO() override;
    void ResetResources_CIO() override;
    void Reserved41_CIO() override;
    void RefreshMaps_CIO() override;
    void SetTitle_CIO(const char* title, int build) override;
    TQIcon* LoadIcon_CIO(uint32_t id) override;
    void FreeIcon_CIO(uint32_t id) override;
    void PrepareIcon_CIO(uint32_t id) override;
    TQIcon* FindIcon_CIO(uint32_t id) override;
    void GetIconSize_CIO(unsigned short slot, unsigned short* width,
                         unsigned short* height) override;
    void StoreSound_CIO(uint32_t id, int kind, FILE* file, long size) override;
    int SoundCommand_CIO(Sound* sound) override;
    void StopSounds_CIO() override;
    void LoadSkin_CIO(const char* text, const char* world, unsigned short bits) override;
    bool SkinIsLoaded_CIO() override;
    bool NoSkinLoaded_CIO() override;
    void SetWindowMode_CIO(unsigned short bits) override;
    void ShowOptions_CIO(unsigned char show) override;
    void CloseSplash_CIO() override;
    void PutsSplash_CIO(const char* text, bool flag) override;
    void SplashEvent_CIO(int a, int b, const char* text) override;
    void ResetPrompt_CIO() override;
    void RefreshStats_CIO() override;
    void CidsInUse_CIO(void (*report)(Cid object)) override;
    unsigned short Reserved63_CIO() override;
    unsigned short GetOptionList_CIO(const char*** names, const char*** forms) override;
    bool SetOption_CIO(unsigned short index, const char* value) override;
    bool Reserved66_CIO(INT_PTR a) override;
    void Reserved67_CIO() override;
    void Reserved68_CIO() override;
    bool PromptAlert_CIO(const char* command, const char* label, const char* def,
                         const char* help, bool allowNone) override;
    bool PromptFile_CIO(const char* command, const char* label, const char* def,
                        const char* help, bool allowNone, bool imageFiles, bool soundFiles,
                        int unused) override;
    bool PromptText_CIO(const char* command, const char* label, const char* def,
                        const char* help, bool allowNone) override;
    bool PromptCommandText_CIO(const char* command, const char* label, const char* def,
                               const char* help, bool allowNone) override;
    bool PromptList_CIO(const char* command, const char* label, const char* def,
                        const char* help, bool allowNone) override;
    bool PromptColor_CIO(const char* command, const char* label, const char* def,
                         const char* help, bool allowNone) override;
    bool PromptNum_CIO(const char* command, const char* label, const char* def,
                       const char* help, bool allowNone, float minimum, float maximum) override;
    bool PromptMessage_CIO(const char* command, const char* label, const char* def,
                           const char* help, bool allowNone) override;
    void DestroyPopups_CIO() override;
    void ShowChoices_CIO(const char** choices, int count) override;
    bool PromptListReady_CIO(const char** values, int count) override;
    void ReplaceInputText_CIO(const char* oldText, const char* newText) override;
    void Reserved81_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e, INT_PTR f,
                        INT_PTR g, INT_PTR h) override;
    bool HandleLink_CIO(const char* link) override;
    bool ConfirmRun_CIO(const char* path, INT_PTR unused, INT_PTR opaque) override;
    bool ConfirmDownload_CIO(const char* file, INT_PTR unused, INT_PTR opaque) override;
    void DownloadProgress_CIO(const char* name, long total, long done) override;
    void DownloadDone_CIO() override;
    void UploadProgress_CIO(const char* name, long total, long done) override;
    void UploadDone_CIO() override;
    void PumpMouse_CIO() override;
    bool Reserved90_CIO(INT_PTR a, INT_PTR b) override;
    void Reserved91_CIO(INT_PTR a, INT_PTR b) override;
    bool LoginResult_CIO(int result, const char* text) override;
    bool LoginFailed_CIO() override;
    void LoginAborted_CIO() override;
    void SetInputText_CIO(const char* text) override;
    void AddMacro_CIO(const char* key, const char* kind, const char* command) override;
    void Reserved97_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e, INT_PTR f,
                        INT_PTR g, INT_PTR h, INT_PTR i, INT_PTR j, INT_PTR k) override;
    void Reserved98_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e, INT_PTR f,
                        INT_PTR g) override;
    int Reserved99_CIO(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e,
                       INT_PTR f) override;
    void SetPointerState_CIO(unsigned short a, unsigned short b, unsigned short c,
                             unsigned short d, unsigned short e) override;
    void Quit_CIO() override;
    void Tick_CIO() override;
    void PumpSocket_CIO() override;
    bool HasResourceFiles_CIO(unsigned char ask) override;
    bool GuestLoginAllowed_CIO() override;
    bool ConnectOrLaunch_CIO(unsigned char connectNow, unsigned char noLaunch) override;
    void ShowProfile_CIO(unsigned char mode, ProfileInfo* records, int count) override;

    // ---- VulkServer call-backs, in slot order (the core's bodies kept for
    // the slots not named here) ----
    void PutsLog_SIO(const char* text) override;
    void PutsDebug_SIO(const char* text) override;
    void PutsStatus_SIO(const char* text) override;
    void Reserved05_SIO(INT_PTR a) override;
    void Reserved06_SIO(INT_PTR a, INT_PTR b) override;
    void Reserved07_SIO() override;
    bool StartServerProcess_SIO(const char* text1, const char* text2, const char** args,
                                int count, DWORD* pid) override;
    bool ExecProcess_SIO(const char* commandLine, DWORD* pid) override;
    bool GetProcessExitCode_SIO(DWORD pid, int* code) override;
    void Reserved11_SIO() override;
    void Reserved12_SIO() override;
    bool KillProcess_SIO(DWORD pid) override;
    unsigned char EchoFlag_SIO(unsigned char flag, int unused) override;
    void SetServerMode_SIO(int mode) override;
    void Reserved17_SIO(INT_PTR a, INT_PTR b) override;
    bool ShowSecurityHelp_SIO(const char* title, const char* question) override;
    void ServerPortChanged_SIO(int port, int unused) override;
    void Reserved20_SIO(INT_PTR a) override;
    int AllowExternalLibraries_SIO() override;
    void Reserved22_SIO(INT_PTR a, INT_PTR b, INT_PTR c) override;
    void NetworkProfileResult_SIO(NetworkProfileInfo* records, int count) override;
    void Reserved24_SIO(INT_PTR a, INT_PTR b) override;
    void UpdateAvailable_SIO(const char* text, int unused) override;
    void ServerShutdown_SIO() override;

    // ---- mouse commands, drags and the pointer (app/mouse) ----
    // The pointer the object wants in the mode (0 over, 1 drag, 2 drop).
    void UpdatePointer(Cid object, int mode);
    void ResetPointer();
    void UpdateDragPointer(Cid source, Cid target, int skipDropTest, CWnd* wnd, const char* location);
    // The innermost registered control under a screen point inside a
    // registered main window; null over anything else.
    CIWindowCtrl* FindCtrlUnderCursor(CPoint screen);
    const MouseState& GetMouseState() const { return m_mouse; }
    HCURSOR GetPointerCursor(unsigned short slot);
    HCURSOR GetDragCursor(unsigned short slot);
    CWnd* GetChoicePopup() const;
    // The owner-drawn pop-up menu being tracked (its items' measure and draw
    // requests go to it); null when none.
    CMenu* GetOpenPopupMenu() const { return m_openPopupMenu; }

    // ---- ClientEvents, in slot order ----
    void CancelDrag() override;
    void ResetCursor() override;
    void OnMouseOver(Cid cid, int x, int y, int iconX, int iconY, int mouseBits, CWnd* wnd,
                     const char* location, CPoint pt) override;
    void OnMouseDown(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                     CWnd* wnd, const char* location, CPoint pt) override;
    void OnMouseUp(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                   CWnd* wnd, const char* location, CPoint pt) override;
    void OnMouseDrag(Cid cid, int x, int y, int iconX, int iconY, int mouseBits, CWnd* wnd,
                     const char* location, CPoint pt) override;
    void OnDblClick(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                    CWnd* wnd, const char* location, CPoint pt) override;
    void OnVerbMenu(Cid cid, CWnd* wnd, const char* location) override;
    void OnObjectMenu(Cid* cids, int count, CWnd* wnd, const char* location) override;
    void GetObjectInfo(ObjectInfoRequest* request) override;
    int GetMouseModifiers(WPARAM keyFlags) override;
    int GetMouseMode() override;
    CIWindowCtrl* LookupCtrl(CWnd* wnd) override;
    void EnumCtrls(CWnd* wnd, CIWindowCtrlArray& ctrls) override;
    CWnd* GetMainWnd() override;
    void OnDragStart(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                     CWnd* wnd, const char* location, CPoint pt) override;
    int FindPane(PaneRequest* request) override;
    void PaneAbandoned(CIPaneCtrl* pane) override;
    void TitleChanged(CWnd* browser, const char* title) override;
    void MacroSetChanged(CIMainCtrl* main) override;
    void MenuChanged(CWnd* wnd, int which) override;
    int PosChanged(CWnd* wnd) override;
    int TranslateKey(MSG* msg, int forced) override;
    void DefaultChanged(CWnd* main) override;
    void VisibilityChanged(CWnd* main) override;
    void ButtonGroup(CIButtonCtrl* button, const char* group, int mode) override;
    void MenuUpdated(CMenu* top) override;
    void IconChanged(CWnd* main, HICON icon) override;
    void FocusChanged(CWnd* wnd, CWnd* other) override;
    void RunOnSize(CWnd* wnd) override;
    void RunCtrlCommand(CWnd* wnd, const char* command) override;
    const char* GetLogBaseName() override;
    void SystemMenu(CMenu* menu) override;
    void SysCommand(UINT id, LPARAM lParam) override;
    void LoadPageResources(ClassyCallback* callback) override;
    const char* MakeBrowserPage(const char* text, CMapStringToString* params,
                                int autoFormat) override;

protected:
    // ---- the dialog ----
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // OnInitDialog's steps after the dialog's own initialisation, with the
    // command-line words given (the program's name first).
    BOOL InitClientDialog(int count, char** words);

    void OnDestroy();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnActivateApp(BOOL active, DWORD thread);
    // A measure or draw request of the open owner-drawn pop-up menu goes to
    // that menu; any other to the class library.
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnTimer(UINT_PTR id);
    LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnNsLookupEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimeEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnFilePrompt(WPARAM wParam, LPARAM lParam);
    LRESULT OnConfirmLink(WPARAM wParam, LPARAM lParam);
    LRESULT OnConfirmRun(WPARAM wParam, LPARAM lParam);
    LRESULT OnConfirmDownload(WPARAM wParam, LPARAM lParam);
    // Prompts closed inside their own call-backs are released here.
    LRESULT OnReleasePrompts(WPARAM, LPARAM);
    void ConfirmLink(DeferredRequest* request);
    void ConfirmRun(DeferredRequest* request);
    void ConfirmDownloadPath(DeferredRequest* request);
    void ReportTransfer(int download, const char* name, long total, long done);
    void ReleasePrompt(CWnd* dialog);

    // ---- message loop (MessageLoop.cpp) ----
    // Empties the queue of socket messages when a drain was requested.
    void DrainSocketQueue();
    // Removes one queued message in [first, last] of any window of the thread
    // and hands it to the pre-translation chain, else translates and
    // dispatches it: 1. A quit message is posted again so the loop that owns
    // it still ends: 2, and the pump stops. 0 when none was queued.
    int PumpOneMessage(UINT first, UINT last);
    // The queued request the message names, taken out of the queue with its
    // timer stopped; null when the message names no queued request of its kind.
    DeferredRequest* TakeDeferredRequest(UINT message, LPARAM lParam);
    // The world close: every queued request is deleted and their posted
    // messages are removed.
    void DeleteDeferredRequests();
    // The work of a request taken from its message; the kinds' own parts
    // (prompts, links and downloads) do it.
    virtual void RunDeferredRequest(UINT message, DeferredRequest* request);
    // The performance counter and its frequency, and whether a key is
    // physically down; tests replace them to drive the tick.
    virtual LONGLONG ReadPerfCounter(LONGLONG* frequency);
    virtual int IsKeyPhysicallyDown(int key);
    // Tick steps of parts not built yet: info and grid controls' refresh
    // (element registry), the pointer over the object under the mouse.
    void TickRefreshPanels();
    void TickUpdatePointer();
    // ---- mouse (app/mouse) ----
    // The control of an event's window and the registry id; the window
    // becomes the control's own.
    CIWindowCtrl* FindMouseCtrl(CWnd*& wnd, CString& controlId);
    // The location name the control gives (GetDragDropName), else for a map
    // that is not the default map its element id (useRegistryId 0) or its
    // registry id (1); null when neither applies.
    int AskLocation(CIWindowCtrl* ctrl, CPoint pt, int useRegistryId, CString& name);
    int IsOwnMap(CIWindowCtrl* ctrl);
    CString ScreenLocation(CIWindowCtrl* ctrl, CWnd* wnd, CPoint pt, int tileX, int tileY, int named);
    void ApplyPointer(Cid object, int mode, int kind, unsigned short slot);
    void ShowCursorFor(HCURSOR cursor);
    HCURSOR MakeIconCursor(unsigned short slot, int withDragMark);
    void ForgetPointers();
    void SendMouseLeave();
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnRButtonDown(UINT flags, CPoint pt);
    void OnMButtonDown(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnRButtonUp(UINT flags, CPoint pt);
    void OnMButtonUp(UINT flags, CPoint pt);
    void CaptureButtonDown(int button, UINT flags, CPoint pt);
    void CaptureButtonUp(int button, UINT flags, CPoint pt);
    LRESULT OnClosePopup(WPARAM, LPARAM);
    friend int ChoiceCallback(CChoicePopupDlg* popup, const char* text);
    // Message 2027: a command of a skin window, menu item or button.
    LRESULT OnCtrlCommand(WPARAM id, LPARAM container);
    // The "Skin Update" question, asked once the load returned (a message of
    // its own: 2024-2033 are the core's, the containers' and the pop-ups').
    LRESULT OnSkinQuestion(WPARAM, LPARAM);
    friend int SkinUpdateCallback(CWnd* box, int result, const char* label, void* request);
    // The file work of a skin load: which model to build (steps of
    // LoadSkin_CIO before the build); 0 when the load ends here.
    int PrepareSkin(const char* text, const char* world, unsigned short bits);
    void BuildSkin(unsigned short bits);

    // The one road of commands into the core for the quit sequence: ".quit"
    // goes to the core bracketed by its command event.
    void SendQuitToCore();
    // The answer of a call-back whose behaviour is not built yet.
    void NotYetAvailable(const char* what);
    // The hub interface and its host, made once by the constructor and freed
    // by the destructor (login/LoginCallbacks.cpp).
    void MakeHub();
    void FreeHub();
    // A hub splash shows its page (it has its browser view).
    bool HubPageShown() const;
    void JoinTimer();
    int HasRscFiles(int caseSensitive, CStringArray* paths);

    DECLARE_MESSAGE_MAP()

    // ---- members (see the README's table) ----
    CString m_worldAddress;
    int m_pagerMode;
    CString m_hubPath;
    int m_packaged;
    int m_traceSwitch;
    int m_debugOption;
    int m_pendingSafety;
    COptionsDlg* m_options;
    CWnd* m_profiler;    // the profiler window, made on first use
    CWnd* m_hubSplash;   // the hub splash window, packaged mode only
    HubHost* m_hubHost;
    ClientHubInterface* m_hub;
    UINT_PTR m_joinTimer = 0;
    CString m_worldTitle;
    int m_worldBuild;
    unsigned short m_windowMode;
    HICON m_appIcon;
    int m_quitting;
    int m_ended;
    int m_quitArrived;
    int m_shutdownArrived;
    UINT_PTR m_quitTimer;
    UINT_PTR m_reconnectTimer;
    int m_guestLoginMade;
    int m_skinLoaded;
    int m_skinBuilding;
    int m_skinShown;
    int m_skinTeardown;
    int m_worldDebug;
    int m_worldLocal;
    int m_serverMode = 0;      // SetServerMode_SIO: 0 none, 1 single-user, 2+ multi-user
    int m_hostingPort = 0;     // ServerPortChanged_SIO's last port, -1 no hosting
    std::map<DWORD, HANDLE> m_processes;   // processes started for the core
    int m_macroEditorOpen = 0; // the macro editor runs
    PlayerMacros m_macros;     // the player's sets and the world's key bindings
    bool PlayerMacrosForbidden() const;
    void ApplyLocalTo(IMacroInfo* set);
    void ApplyStoredMacros();
    int m_mouseMode;
    int m_mapGraphics;
    int m_mapShown = 0;
    unsigned short m_iconWidth = 32;
    unsigned short m_iconHeight = 32;
    unsigned short m_mapFormat = 0;
    MapViewState m_mapView;
    MouseState m_mouse;             // presses, drags, the pointer, the completion pop-up (app/mouse)
    std::map<uint32_t, TQIcon*> m_icons;
    // The registry's default map keeps its default flag, every other map loses it.
    void NormaliseDefaultMap();
    int m_inSocketEvent;
    CString m_skinFolder;
    int m_skinFolderDefault;
    CPtrArray m_prompts;   // open modeless prompt windows (CWnd*), newest first
    CPtrArray m_releasedPrompts;   // closed inside their call-backs, released later
    int m_promptCallbacks = 0;     // answer call-backs running now
    POINT m_promptPos = {0, 0};    // where every prompt opens and closes
    HWND m_focusBeforePrompts = nullptr;   // a skin control; checked before use
    PendingArgPrompt m_pendingArgPrompt;
    CWnd* m_fileDialog = nullptr;  // the file dialog running now (borrowed)
    std::map<CString, int> m_pendingRuns;
    prompttext::ProgressGate m_downloadGate, m_uploadGate;
    MapRenderManager m_renderManager;
    MapRenderManager m_smallRenderManager;
    SoundManager m_soundManager;
    CacheList m_cache;
    CString m_pagerProgram;
    CDC* m_dc;   // the dialog's device context the render managers draw with
    CString m_notAvailable;   // text of the last NotYetAvailable
    VulkPanelCore m_panelCore{this};
    int m_panelsShown = 0;      // whether the default info control last had something to show
    HeldKeyState m_keys;        // held keys and key repeat (KeyHandling.cpp)
    CString m_defaultInputText; // the core's default prompt text

    // ---- skin runtime (ElemRegistry.cpp, ControlFactory.cpp, OutputRouting.cpp) ----
    ElemRegistry m_registry;
    IFace* m_skin = nullptr;
    SkinWindowKind* m_windowKind = nullptr;
    int m_layered = 0;             // a translucent main window was built this world
    int m_paneLayout = 0;          // the skin reset lays out panes (FindPane lays out each)
    int m_inVisibilityChanged = 0; // VisibilityChanged is showing the options window
    CStringArray m_pendingTexts;   // before the first skin load: control id, text, id, text ...
    CString m_pendingStyle;
    CString m_pendingBrowse;       // a page no browser could show yet
    int m_browserShown = 0;

    // ---- skin loading (SkinLoad.cpp) ----
    CString m_skinWorld;           // world name of the current skin ("" for none)
    int m_skinLoadedBefore = 0;
    uint32_t m_builtChecksum = 0;  // checksum of the skin last built
    int m_infoShown = 0;
    int m_paramsSaved = 0;
    int m_paramsLoads = 0;         // how often saved parameters were applied
    int m_pagerToldClose = 0;
    SkinUpdateRequest* m_skinQuestion = nullptr;   // asked, not yet answered
    CVMessageBox* m_skinBox = nullptr;             // the open question's box
    // message loop, tick and deferred requests
    int m_drainRequested = 0;   // queued socket messages go before anything else
    int m_draining = 0;         // the socket queue is being emptied
    DeferredQueue m_deferred;   // queued requests, oldest first; owned
    DeferredQueue m_unqueued;   // requests built outside the queue; owned
    CMenu* m_openPopupMenu = nullptr;   // the owner-drawn pop-up menu shown now (borrowed)

    static unsigned char s_connectedOnce;
    static unsigned char s_launchTried;
};

// The one main dialog, set at the end of its construction.
extern CWclientDlg* g_clientDlg;

// Timer ids and window messages of the main dialog.
enum : UINT {
    kQuitTimerId = 100,
    kReconnectTimerId = 101,
    kJoinTimerId = 102,
    kJoinDelayMs = 100,
    kQuitTimeoutMs = 60000,
    WM_CLIENT_SOCKET = 2024,
    WM_CLIENT_NSLOOKUP = 2025,
    WM_CLIENT_TIME = 2026,
    WM_CLIENT_COMMAND = 2027,
    WM_CLIENT_KEYREPEAT = 2028,
    WM_CLIENT_FILEPROMPT = 2029,
    WM_CLIENT_CONFIRMLINK = 2030,
    WM_CLIENT_CONFIRMRUN = 2031,
    WM_CLIENT_CONFIRMDOWNLOAD = 2032,
    WM_CLIENT_CLOSEPOPUP = 2033,   // the completion pop-up's
    WM_CLIENT_SKINQUESTION = WM_APP + 1,
    WM_CLIENT_RELEASEPROMPTS = WM_APP + 2,
    kReconnectDelayMs = 10000,
};
