// The main dialog: construction, start-up, the quit sequence, world close,
// the options window and the teardown.
#include "app/StartOptions.h"
#include "app/WclientDlg.h"

#include "dialogs/VMessageBox.h"

#include "app/skin/ControlFactory.h"

#include "app/OptionsDlg.h"
#include "app/PackagedGame.h"
#include "app/login/ClientHubInterface.h"
#include "app/resource.h"

#include "mirelith/config.h"
#include "mirelith/events.h"
#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"
#include "views/util/FileUtil.h"

#include <cstdlib>
#include <cstring>

CWclientDlg* g_clientDlg = nullptr;

unsigned char CWclientDlg::s_connectedOnce = 0;
unsigned char CWclientDlg::s_launchTried = 0;

namespace {

// The window library's debug text goes to the dialog's debug output.
void DebugTextToClient(const char* text)
{
    if (g_clientDlg)
        g_clientDlg->PutsDebug_CIO(text);
}

} // namespace

BEGIN_MESSAGE_MAP(CWclientDlg, CDialog)
    ON_WM_DESTROY()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_ACTIVATEAPP()
    ON_WM_MEASUREITEM()
    ON_WM_DRAWITEM()
    ON_WM_TIMER()
    ON_MESSAGE(WM_CLIENT_SOCKET, OnSocketEvent)
    ON_MESSAGE(WM_CLIENT_NSLOOKUP, OnNsLookupEvent)
    ON_MESSAGE(WM_CLIENT_TIME, OnTimeEvent)
    ON_MESSAGE(WM_CLIENT_COMMAND, OnCtrlCommand)
    ON_MESSAGE(WM_CLIENT_SKINQUESTION, OnSkinQuestion)
    ON_MESSAGE(WM_CLIENT_FILEPROMPT, OnFilePrompt)
    ON_MESSAGE(WM_CLIENT_CONFIRMLINK, OnConfirmLink)
    ON_MESSAGE(WM_CLIENT_CONFIRMRUN, OnConfirmRun)
    ON_MESSAGE(WM_CLIENT_CONFIRMDOWNLOAD, OnConfirmDownload)
    ON_MESSAGE(WM_CLIENT_RELEASEPROMPTS, OnReleasePrompts)
    ON_MESSAGE(WM_CLIENT_CLOSEPOPUP, OnClosePopup)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_MBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_MBUTTONUP()
END_MESSAGE_MAP()

CWclientDlg::CWclientDlg(CWnd* parent)
    : CDialog(IDD_WCLIENT_DIALOG, parent), m_pagerMode(0), m_packaged(0), m_traceSwitch(0),
      m_debugOption(0), m_pendingSafety(-1), m_options(nullptr), m_profiler(nullptr),
      m_hubSplash(nullptr), m_hubHost(nullptr), m_hub(nullptr), m_worldBuild(0), m_windowMode(0), m_appIcon(nullptr), m_quitting(0),
      m_ended(0), m_quitArrived(0), m_shutdownArrived(0), m_quitTimer(0), m_reconnectTimer(0),
      m_guestLoginMade(0), m_skinLoaded(0), m_skinBuilding(0), m_skinShown(0), m_skinTeardown(0),
      m_worldDebug(0), m_worldLocal(0), m_mouseMode(1), m_mapGraphics(1), m_inSocketEvent(0),
      m_skinFolderDefault(0), m_pagerProgram("orvane.exe"), m_dc(nullptr)
{
    m_registry.SetGuards(&m_quitting, &m_skinTeardown);
    m_registry.SetHost(this);
    MakeHub();
    g_clientDlg = this;
}

CWclientDlg::~CWclientDlg()
{
    if (m_hWnd)
        DestroyWindow();
    FreeHub();
    delete m_mouse.popup;
    m_mouse.popup = nullptr;
    ForgetPointers();
    delete m_skinBox;
    m_skinBox = nullptr;
    delete m_skinQuestion;
    m_skinQuestion = nullptr;
    delete m_skin;
    m_skin = nullptr;
    // Icons the core did not free: their slots go with the managers.
    for (auto& kv : m_icons) delete kv.second;
    m_icons.clear();
    if (g_clientDlg == this)
        g_clientDlg = nullptr;
}

void CWclientDlg::ResetConnectOrLaunchFlags()
{
    s_connectedOnce = 0;
    s_launchTried = 0;
}

void CWclientDlg::DoDataExchange(CDataExchange*) {}

// Enter and Escape never end the dialog.
void CWclientDlg::OnOK() {}
void CWclientDlg::OnCancel() {}

// PreTranslateMessage: KeyHandling.cpp.

// ---- start-up ----

void CWclientDlg::ParseCommandLine(int count, char** words)
{
    const startopts::StartOptions o = startopts::Parse(count, words);
    if (o.trace) {
        m_traceSwitch = 1;
        orvane_crash_trace = 1;
    }
    if (o.pager)
        m_pagerMode = 1;
    if (o.safety >= 0)
        m_pendingSafety = o.safety;
    if (!o.address.empty() && m_worldAddress.IsEmpty())
        m_worldAddress = o.address.c_str();
}

int CWclientDlg::StartupPopupSwitch(const char* address, int pagerMode, int packaged)
{
    if (!address)
        address = "";
    if (address[0] == '#' || address[0] == '/' || address[0] == '?')
        return -1;
    if (_strnicmp(address, "file://", 7) == 0 || !strstr(address, "://"))
        return (pagerMode || packaged) ? 0 : 1;
    return -1;
}

BOOL CWclientDlg::OnInitDialog()
{
    char** words = nullptr;
    int count = getCommandLine(&words);
    return InitClientDialog(count, words);
}

BOOL CWclientDlg::InitClientDialog(int count, char** words)
{
    // 1.
    m_pagerMode = 0;
    CDialog::OnInitDialog();
    InstallSkinClasses(this);

    // 2. The command line.
    ParseCommandLine(count, words);

    // 3. The packaged game.
    const char* hub = ReadPackedGameId(nullptr);
    if (hub && *hub) {
        m_hubPath = hub;
        m_packaged = 1;
    }

    // 4. Nothing to open: the program ends once start-up is done.
    if (!m_packaged && m_worldAddress.IsEmpty())
        EndAndQuit();

    // 5. The options window.
    m_options = new COptionsDlg(this);
    int popup = StartupPopupSwitch(m_worldAddress, m_pagerMode, m_packaged);
    if (popup >= 0)
        m_options->SetStartupPopup(popup);
    m_options->SetWindowMode(m_windowMode);
    if (m_options->Create(this))
        m_options->ModifyStyleEx(0, WS_EX_APPWINDOW);

    // 6. The window library's debug text.
    SetDebugCallback(DebugTextToClient);

    // 7. The core.
    if (!orvanelib.Init(0)) {
        EndDialog(IDOK);
        return TRUE;
    }

    // 8. A packaged game's files and its hub splash.
    if (m_packaged) {
        time_t program = (count > 0 && words[0]) ? FileModTime(words[0]) : 0;
        CString folder = GetSkinFile("", m_hubPath);
        CreatePathTo(folder);
        CString stub = folder + "hubstub-out.html";
        if (program > FileModTime(stub)) {
            ::DeleteFileA(stub);
            ExtractPackedGameData(nullptr, folder);
        }
        m_hubSplash = CreateHubSplash(this, m_hub, m_hubPath);
        if (m_hubSplash)
            m_hubSplash->ShowWindow(SW_SHOW);
    }

    // 9. The resource cache.
    m_cache.SetDir(GetRscFile(nullptr));

    // 10. Render managers and the sound manager.
    m_dc = GetDC();
    m_renderManager.Init(32, 32, m_dc);
    m_renderManager.SetMultiSize(1);
    m_smallRenderManager.Init(16, 16, m_dc);
    m_soundManager.SetCacheList(&m_cache);
    m_soundManager.worldVersion = [this] { return GetWorldVersion(); };
    m_soundManager.lookupSound = [this](uint32_t id) { LookupSound(id); };

    // 11. The application icon.
    m_appIcon = ::LoadIconA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_MAINFRAME), RT_GROUP_ICON),
                            MAKEINTRESOURCEA(IDR_MAINFRAME));
    if (m_appIcon) {
        SetIcon(m_appIcon, TRUE);
        if (m_hubSplash)
            m_hubSplash->SetIcon(m_appIcon, TRUE);
    }

    // 12. The core's libraries; its messages arrive from here on.
    TurnSupportedGlitzOn(127);
    SocketLib::Init(nullptr, m_hWnd, WM_CLIENT_SOCKET, WM_CLIENT_NSLOOKUP);
    TimeLib::Init(m_hWnd, WM_CLIENT_TIME);
    InitClient();

    // 13. The game's resources, or the pager.
    if (m_packaged) {
        CStringArray paths;
        HasRscFiles(1, &paths);
        for (int i = 0; i < paths.GetSize(); ++i)
            ImportResources(paths[i]);
        // No hub page to log in from (no splash, or a splash without its
        // browser view): a world address on the command line is opened as
        // without a package (the pager program is never started for a
        // packaged game); without one the options window shows.
        if (!HubPageShown()) {
            if (!m_worldAddress.IsEmpty())
                ConnectToOrvanePager();
            else
                ShowOptions_CIO(1);
        }
    } else {
        ConnectToOrvanePager();
    }

    // 14.
    return TRUE;
}

// The ".rsc" files of the packaged game's skin folder: the start-up import
// compares the extension with case, HasResourceFiles_CIO without.
int CWclientDlg::HasRscFiles(int caseSensitive, CStringArray* paths)
{
    if (m_hubPath.IsEmpty())
        return 0;
    CString folder = GetSkinFile("", m_hubPath);
    if (folder.IsEmpty())
        return 0;
    CStringArray names;
    FileList(folder, names);
    int found = 0;
    for (int i = 0; i < names.GetSize(); ++i) {
        const CString& name = names[i];
        int n = name.GetLength();
        if (n <= 4)
            continue;
        const char* tail = (const char*)name + n - 4;
        if (caseSensitive ? strcmp(tail, ".rsc") != 0 : _stricmp(tail, ".rsc") != 0)
            continue;
        ++found;
        if (paths)
            paths->Add(folder + name);
    }
    return found;
}

void CWclientDlg::EndAndQuit()
{
    EndDialog(IDOK);
    ::PostQuitMessage(0);
    m_ended = 1;
}

// ---- connecting ----

// A world file on this machine (the core hosts it): "NAME.world", or the same
// after "file://", naming a file that exists.
static bool IsWorldFileAddress(const char* address)
{
    std::string path = address ? address : "";
    if (_strnicmp(path.c_str(), "file://", 7) == 0)
        path = path.substr(7);
    if (path.size() < 7 || _stricmp(path.c_str() + path.size() - 6, ".world") != 0)
        return false;
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CWclientDlg::ConnectOrLaunch_CIO(unsigned char connectNow, unsigned char noLaunch)
{
    if (s_connectedOnce)
        return true;
    if (connectNow || m_guestLoginMade) {
        s_connectedOnce = 1;
        if (m_worldAddress.IsEmpty())
            EndAndQuit();
        else
            GenConnectToServerCommand(m_worldAddress);
        return true;
    }
    if (s_launchTried)
        return false;
    s_launchTried = 1;
    if (!m_worldAddress.IsEmpty() && GuestLoginAllowed_CIO()) {
        GuestLogin();
        m_guestLoginMade = 1;
        if (OrvaneLib::IsInstalledHubUrl(m_worldAddress, nullptr) ||
            OrvaneLib::IsRemoteUrl(m_worldAddress) || IsWorldFileAddress(m_worldAddress))
            return true;
    }
    if (m_packaged || noLaunch)
        return true;
    const char* pager = GetBinFile(m_pagerProgram);
    if (!pager) {
        EndAndQuit();
        return false;
    }
    // The path is quoted: the program folder may hold blanks.
    CString command;
    command.Format("\"%s\"", pager);
    if (!m_worldAddress.IsEmpty())
        command += " -minimize";
    execProcess(command, nullptr);
    if (m_worldAddress.IsEmpty())
        EndAndQuit();
    return false;
}

// ---- quitting ----

void CWclientDlg::SendQuitToCore()
{
    CommandEvent(0, 0, 1);
    ParseCommand(".quit", 0, 0);
    CommandEvent(0, 0, 1);
}

// The quit sequence. With a world playing, ".quit" goes to the core itself
// (not through the client's own ".quit" command, which would only call Quit
// again); the dialog then ends once the core's quit call-back and the
// server's shut-down have both arrived, or when timer 100 fires.
void CWclientDlg::Quit()
{
    if (m_quitting)
        return;
    m_quitting = 1;
    if (!m_quitTimer && m_hWnd)
        m_quitTimer = SetTimer(kQuitTimerId, kQuitTimeoutMs);
    ResetResources_CIO();
    for (int i = 0; i < m_registry.GetMainWindowCount(); ++i)
        if (ElemRegistry::IsAlive(m_registry.GetMainWindowAt(i).window))
            m_registry.GetMainWindowAt(i).window->GetWnd()->ShowWindow(SW_HIDE);
    if (PlayingPromptIsOn())
        SendQuitToCore();
    else if (m_hWnd)
        PostMessage(WM_QUIT);
}

void CWclientDlg::Quit_CIO()
{
    if (m_shutdownArrived)
        EndDialog(IDOK);
    else if (m_quitting)
        m_quitArrived = 1;
    else
        Quit();   // the client's ".quit" command
}

void CWclientDlg::ServerShutdown_SIO()
{
    if (m_quitting || PlayingPromptIsOn()) {
        m_shutdownArrived = 1;
        if (!m_quitting)
            Quit();   // the client's ".quit" command
    }
    if (m_quitArrived)
        EndDialog(IDOK);
}

// OnTimer: MessageLoop.cpp.

// ---- world close ----

void CWclientDlg::ConnectionClosed_CIO()
{
    RefreshMaps_CIO();
    if (CIWindowCtrl* main = m_registry.GetMainWindow(nullptr))
        if (ElemRegistry::IsAlive(main) && main->GetWnd()->IsWindowVisible())
            return;
    if (m_options && m_options->m_hWnd && m_options->IsWindowVisible())
        return;
    if (m_hubSplash && m_hubSplash->m_hWnd && m_hubSplash->IsWindowVisible())
        return;
    if (m_pagerMode || m_skinShown)
        Quit();
    else
        ShowOptions_CIO(1);
}

void CWclientDlg::ResetResources_CIO()
{
    // 1.
    m_worldTitle.Empty();
    ShowOptions_CIO(0);
    // 2. Open prompts, newest first; queued deferred requests.
    DestroyPopups_CIO();
    DeleteDeferredRequests();
    // 3.
    m_soundManager.Reset();
    // 4.
    for (int i = 0; i < m_registry.GetCount(); ++i) {
        CIWindowCtrl* control = m_registry.GetAt(i)->control;
        if (!ElemRegistry::IsAlive(control))
            continue;
        if (CImageList* list = m_renderManager.GetImageList())
            control->ReleaseImageList(list->GetSafeHandle());
        if (CImageList* list = m_smallRenderManager.GetImageList())
            control->ReleaseImageList(list->GetSafeHandle());
    }
    ResetIcons();
    m_renderManager.Clear();
    m_smallRenderManager.Clear();
    // 5: the world's pointers and the cursors made from its icons.
    ForgetPointers();
    // 6: the world's key bindings; 7: the per-world state built so far.
    m_macros.keys.RemoveAll();
    m_worldDebug = 0;
    m_worldLocal = 0;
    m_mouseMode = 1;
    m_mapGraphics = 1;
    m_mapShown = 0;
    m_layered = 0;
    m_browserShown = 0;
    m_skinTeardown = 0;
}

// DestroyPopups_CIO: prompts/Prompts.cpp.

// ---- options window ----

void CWclientDlg::ShowOptions_CIO(unsigned char show)
{
    // 1.
    if (m_ended || m_quitting)
        return;
    // 2.
    ElemEntry* mainEntry = m_registry.GetDefaultElement(CTRL_TYPE_MAIN);
    CWnd* mainWnd = mainEntry && ElemRegistry::IsAlive(mainEntry->control)
                        ? mainEntry->control->GetWnd()
                        : nullptr;
    if (mainWnd && !mainWnd->m_hWnd)
        mainWnd = nullptr;
    if (show && mainWnd) {
        IWindowElem* elem = mainEntry->control->GetWindowElem();
        if (elem && elem->isVisible) {
            if (mainWnd->IsIconic())
                mainWnd->ShowWindow(SW_RESTORE);
            else
                mainWnd->ShowWindow(SW_SHOW);
            mainWnd->BringWindowToTop();
        }
    }
    // 3.
    if (!m_options)
        return;
    HWND focus = ::GetFocus();
    if (focus && m_options->m_hWnd &&
        (focus == m_options->m_hWnd || ::GetParent(focus) == m_options->m_hWnd))
        focus = nullptr;
    // 4. The owner: the default main window, or the dialog when there is none.
    CWnd* owner = mainWnd ? mainWnd : this;
    CWnd* parent = m_options->m_hWnd ? m_options->GetParent() : nullptr;
    if (!(m_skinBuilding && owner == this) && (!parent || parent->m_hWnd != owner->m_hWnd)) {
        COptionsDlg* old = m_options;
        if (old->m_hWnd)
            old->ShowWindow(SW_HIDE);
        COptionsDlg* fresh = new COptionsDlg(owner);
        fresh->SetWindowMode(old->GetWindowMode());
        if (fresh->Create(owner)) {
            fresh->SetStatus(old->GetStatusText(), nullptr);
            if (!old->GetMessageLog().IsEmpty())
                fresh->AddMessage(old->GetMessageLog(), 1, 0);
            delete old;
            m_options = fresh;
            fresh->SetPopupState(1);
            VisibilityChanged(owner);
        } else {
            // A window that cannot be made leaves the old one in place (the
            // rebuild would otherwise be tried again by every call, without end).
            delete fresh;
            if (old->m_hWnd && show)
                old->ShowWindow(SW_SHOWNA);
        }
    }
    if (owner == this)
        show = 1;
    // 5.
    if (show)
        m_options->ShowPopup();
    // 6.
    if (focus && ::IsWindow(focus) && ::GetFocus() != focus)
        ::SetFocus(focus);
}

void CWclientDlg::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item)
{
    if (item && item->CtlType == ODT_MENU && m_openPopupMenu && m_openPopupMenu->GetSafeHmenu()) {
        m_openPopupMenu->MeasureItem(item);
        return;
    }
    CDialog::OnMeasureItem(id, item);
}

void CWclientDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (item && item->CtlType == ODT_MENU && m_openPopupMenu && m_openPopupMenu->GetSafeHmenu()) {
        m_openPopupMenu->DrawItem(item);
        return;
    }
    CDialog::OnDrawItem(id, item);
}

// ---- titles ----

void CWclientDlg::SetTitle_CIO(const char* title, int build)
{
    m_worldTitle = title ? title : "";
    m_worldBuild = build;
    if (m_hWnd)
        SetWindowText(m_worldTitle);
    if (CIWindowCtrl* main = m_registry.GetMainWindow(nullptr))
        if (CWnd* wnd = main->GetWnd())
            if (wnd->m_hWnd)
                wnd->SetWindowText(m_worldTitle);
}

const char* CWclientDlg::GetSkinFolder(int* isDefault)
{
    if (isDefault)
        *isDefault = m_skinFolder.IsEmpty() ? 0 : m_skinFolderDefault;
    return m_skinFolder.IsEmpty() ? nullptr : (const char*)m_skinFolder;
}

// ---- window messages ----

void CWclientDlg::OnWindowPosChanging(WINDOWPOS* pos)
{
    Default();
    pos->flags &= ~SWP_SHOWWINDOW;   // the dialog never becomes visible
}

void CWclientDlg::OnActivateApp(BOOL active, DWORD)
{
    if (!active)
        ReleaseKeys();
    Default();
}

// The core's messages (2024-2026) and the deferred requests' (2029-2032):
// MessageLoop.cpp.

// ---- teardown ----

void CWclientDlg::OnDestroy()
{
    // 1.
    CDialog::OnDestroy();
    m_quitting = 1;
    // 2. The window parameters are saved, then the skin's windows go.
    ResetSkin(1, 1, 0);
    m_skinTeardown = 1;
    m_registry.Reset(nullptr);
    m_skinTeardown = 0;
    CancelPageLoads();
    // 3.
    if (m_options) {
        if (m_options->m_hWnd)
            m_options->DestroyWindow();
        delete m_options;
        m_options = nullptr;
    }
    if (m_profiler) {
        if (m_profiler->m_hWnd)
            m_profiler->DestroyWindow();
        delete m_profiler;
        m_profiler = nullptr;
    }
    if (m_hubSplash) {
        if (m_hubSplash->m_hWnd)
            m_hubSplash->DestroyWindow();
        delete m_hubSplash;
        m_hubSplash = nullptr;
    }
    SetDebugCallback(nullptr);
    // 4.
    if (m_pagerMode && !m_skinShown)
        PutsPager("<close>", "", 0);
    // 5. Both are safe when the core never started (OrvaneLib::Init failed).
    CloseClient();
    StopProcesses();
    TimeLib::Free();
    if (m_dc) {
        ReleaseDC(m_dc);
        m_dc = nullptr;
    }
}
