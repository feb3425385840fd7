// The core's call-backs and the skin controls' events, in slot order.
//
// The small call-backs are built here. A call-back whose behaviour belongs to
// a part of the client that is not built yet answers through NotYetAvailable:
// it changes nothing, reports one debug line and gives false, 0 or null.
#include "app/WclientDlg.h"

#include "app/OptionsDlg.h"
#include "controls/mainwin/IMainCtrl.h"

#include "map/ClientMapCtrl.h"
#include "mirelith/config.h"
#include "mirelith/icons.h"

#include <cstring>

void CWclientDlg::NotYetAvailable(const char* what)
{
    m_notAvailable = what;
    CString text;
    text.Format("%s: not available in this client yet.\n", what);
    PutsDebug_CIO(text);
}

// ---- VulkClient ----
// Output, classed lines, pages and resources: OutputRouting.cpp.

void CWclientDlg::Reserved09_CIO(INT_PTR) {}

void CWclientDlg::Reserved12_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR) {}
void CWclientDlg::Reserved13_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) {}
// ConnectionClosed_CIO: WclientDlg.cpp.
// StartReconnect_CIO: MessageLoop.cpp.
// Winset_CIO, Winget_CIO, GetElementType_CIO, Winclone_CIO, ShowElement_CIO:
// skin/Winset.cpp.

void CWclientDlg::NormaliseDefaultMap()
{
    // Flags the entry GetDefaultElement picks with 1 and the other live maps with 0; when it finds
    // none, def is null and they all get 0. SetMapView_CIO and RefreshMaps_CIO run this before
    // they touch a map, so the flags match the registry as it is then.
    ElemEntry* def = GetDefaultElement(CTRL_TYPE_MAP);
    for (int i = 0; i < m_registry.GetCount(); ++i) {
        ElemEntry* e = m_registry.GetAt(i);
        if (e->type != CTRL_TYPE_MAP || !ElemRegistry::IsAlive(e->control)) continue;
        e->control->SetDefaultFlag(e == def ? 1 : 0);
    }
}

// Sets the view of one map. With an id the values go straight to that control and are not kept;
// with a null or empty id they become the state of the default map. In both cases the far edges
// are position plus size: x = 10 and width = 200 give a right edge of 210.
void CWclientDlg::SetMapView_CIO(const char* mapId, signed char shown, short viewWidth, short viewHeight, int x,
                                 int y, int width, int height, int isoA, int isoB)
{
    NormaliseDefaultMap();
    ElemEntry* def = GetDefaultElement(CTRL_TYPE_MAP);
    if (mapId && *mapId) {
        // A named map shows its own view: its size as view and extents, format 0.
        ElemEntry* e = FindElement(mapId, CTRL_TYPE_MAP);
        // The default map is not reachable by its own name: its view arrives with an empty id, and
        // setting it here would leave m_mapView out of step with the control.
        if (!e || e == def || !ElemRegistry::IsAlive(e->control)) return;
        CClientMapCtrl* map = static_cast<CClientMapCtrl*>(e->control);
        CString command;
        if (shown)
            map->GetOnShow(command);
        else
            map->GetOnHide(command);
        if (!command.IsEmpty()) RunCommandText(command, SourceSkin, 0);
        // The view size stands again where the default map passes isoA and isoB, and the 0
        // replaces m_mapFormat, so the format from SetIconSize_CIO does not apply to a named map.
        map->SetView(viewWidth, viewHeight, x, y, x, y, x + width, y + height, viewWidth, viewHeight, 0);
        return;
    }
    // The state is stored before the control is looked up, so m_mapView and m_mapShown hold the
    // latest view even when no live default map exists to show it.
    MapViewState& v = m_mapView;
    v.viewWidth = viewWidth;
    v.viewHeight = viewHeight;
    v.x = x;
    v.y = y;
    v.left = x;
    v.top = y;
    v.right = x + width;
    v.bottom = y + height;
    v.isoA = isoA;
    v.isoB = isoB;
    m_mapShown = shown;
    if (!def || !ElemRegistry::IsAlive(def->control)) return;
    CClientMapCtrl* map = static_cast<CClientMapCtrl*>(def->control);
    CString command;
    if (m_mapShown)
        map->GetOnShow(command);
    else
        map->GetOnHide(command);
    if (!command.IsEmpty()) RunCommandText(command, SourceSkin, 0);
    map->SetView(v.viewWidth, v.viewHeight, v.x, v.y, v.left, v.top, v.right, v.bottom, v.isoA, v.isoB, m_mapFormat);
}

void CWclientDlg::SetIconSize_CIO(unsigned short width, unsigned short height, unsigned short format)
{
    // m_mapFormat is only stored here; the default map receives it with its next SetMapView_CIO.
    m_iconWidth = width;
    m_iconHeight = height;
    m_mapFormat = format;
    // Live controls let go of both managers' image lists first, then the icons are reset, and only
    // then are the managers set up for the new size. ResetResources_CIO keeps the same order, so
    // that no control still holds a list whose manager is being emptied or set up again.
    CImageList* lists[2] = {m_renderManager.GetImageList(), m_smallRenderManager.GetImageList()};
    for (int i = 0; i < m_registry.GetCount(); ++i) {
        CIWindowCtrl* control = m_registry.GetAt(i)->control;
        if (!ElemRegistry::IsAlive(control)) continue;
        for (CImageList* list : lists)
            if (list) control->ReleaseImageList(list->GetSafeHandle());
    }
    ResetIcons();
    m_renderManager.Init(width, height, m_dc);
    // The small icons keep their size whatever the world uses: a call with 64 by 64 gives 64 by 64
    // in the first manager and 16 by 16 here.
    m_smallRenderManager.Init(16, 16, m_dc);
}

void CWclientDlg::SetMapGraphics_CIO(signed char value)
{
    // Zero turns text mode on in the live maps that do not have it yet. Any other value is only
    // stored, and no map leaves text mode through this call.
    m_mapGraphics = value;
    if (value != 0) return;
    for (int i = 0; i < m_registry.GetCount(); ++i) {
        ElemEntry* e = m_registry.GetAt(i);
        if (e->type != CTRL_TYPE_MAP || !ElemRegistry::IsAlive(e->control)) continue;
        CClientMapCtrl* map = static_cast<CClientMapCtrl*>(e->control);
        int textMode = 0;
        map->GetTextMode(textMode);
        if (!textMode) map->SetTextMode(1);
    }
}

void CWclientDlg::SetMouseMode_CIO(signed char mode) { m_mouseMode = mode; }

void CWclientDlg::Reserved25_CIO(INT_PTR) {}
// This flag and m_worldLocal belong to one world: ResetResources_CIO clears both.
void CWclientDlg::SetWorldDebug_CIO(unsigned char flag) { m_worldDebug = flag; }
void CWclientDlg::SetWorldLocal_CIO(unsigned char flag) { m_worldLocal = flag; }
bool CWclientDlg::Reserved28_CIO(INT_PTR, INT_PTR) { return true; }
// BrowseLink_CIO: MessageLoop.cpp.
// RunLink_CIO: prompts/Transfers.cpp.

int CWclientDlg::Reserved34_CIO(INT_PTR) { return 1; }

bool CWclientDlg::Reserved36_CIO(INT_PTR) { return false; }
bool CWclientDlg::SetLaunchParams_CIO(unsigned char, const char*) { return true; }
bool CWclientDlg::Reserved38_CIO(INT_PTR, INT_PTR) { return true; }
// InitMacros_CIO, AddMacro_CIO: macros/LocalMacros.cpp.
// ResetResources_CIO: WclientDlg.cpp.
void CWclientDlg::Reserved41_CIO() {}
void CWclientDlg::RefreshMaps_CIO()
{
    // While the client quits or the skin is torn down, the registered windows are going away, so
    // their maps are neither flagged nor drawn.
    if (m_quitting || m_skinTeardown) return;
    NormaliseDefaultMap();
    for (int i = 0; i < m_registry.GetCount(); ++i) {
        ElemEntry* e = m_registry.GetAt(i);
        if (e->type != CTRL_TYPE_MAP || !ElemRegistry::IsAlive(e->control)) continue;
        CClientMapCtrl* map = static_cast<CClientMapCtrl*>(e->control);
        // A live control may have no window yet or no longer, and drawing is wasted when the top
        // window is hidden or minimised; such maps are passed over.
        if (!map->m_hWnd) continue;
        CWnd* top = map->GetParentOwner();
        if (top && top->IsWindowVisible() && !top->IsIconic()) map->RedrawNow();
    }
}
// SetTitle_CIO: WclientDlg.cpp.

TQIcon* CWclientDlg::LoadIcon_CIO(uint32_t id)
{
    // A second load of the same id frees the first icon. Overwriting the entry alone would leak
    // the old object and leave its slots taken in both render managers.
    if (m_icons.count(id)) {
        PutsDebug_CIO("Duplicate icon loaded!\n");
        FreeIcon_CIO(id);
    }
    TQIcon* icon = new TQIcon;
    // The map owns the icon and the caller gets a borrowed pointer to an icon whose frames have no
    // slots yet; PrepareIcon_CIO hands those out.
    m_icons[id] = icon;
    return icon;
}

void CWclientDlg::FreeIcon_CIO(uint32_t id)
{
    auto it = m_icons.find(id);
    if (it == m_icons.end()) return;
    TQIcon* icon = it->second;
    // The slots must be given back before the delete, because their numbers are stored only in the
    // icon's frames.
    for (int g = 0; g < icon->GetGraphicCount(); ++g) {
        TQGraphic* graphic = icon->GetGraphic(g);
        for (int f = 0; graphic && f < graphic->GetFrameCount(); ++f) {
            TQFrame* frame = graphic->GetFrame(f);
            // 0xFFFF marks a frame without a slot, so there is nothing to remove for it.
            if (!frame || frame->slot == 0xFFFF) continue;
            m_renderManager.RemoveIcon(frame->slot);
            m_smallRenderManager.RemoveIcon(frame->slot);
        }
    }
    delete icon;
    m_icons.erase(it);
}

void CWclientDlg::PrepareIcon_CIO(uint32_t id)
{
    if (m_quitting) return;
    auto it = m_icons.find(id);
    if (it == m_icons.end()) {
        PutsDebug_CIO("Unable to find icon\n");
        return;
    }
    TQIcon* icon = it->second;
    for (int g = 0; g < icon->GetGraphicCount(); ++g) {
        TQGraphic* graphic = icon->GetGraphic(g);
        if (!graphic) continue;
        // Sorting comes first and gives the frame count, so slots are handed out in sorted order.
        int frames = graphic->sort();
        for (int f = 0; f < frames; ++f) {
            TQFrame* frame = graphic->GetFrame(f);
            if (!frame) continue;
            // One slot number serves both managers: the frame keeps the number from this one, and
            // FreeIcon_CIO removes the same number from the small one. Adds and removes must
            // therefore stay paired, or the two would number their icons differently.
            frame->slot = m_renderManager.AddIcon(frame, frame->hotSpot);
            m_smallRenderManager.AddIcon(frame, frame->hotSpot);
        }
    }
    // With native icon sizes an icon may be larger than the manager's cell, and the screens are
    // then refreshed. With a 32 by 32 cell, a 32 by 64 icon passes the height test, while a 32 by
    // 32 one does not.
    if (getNativeIcons() && (icon->fullWidth() > m_renderManager.GetIconWidth() ||
                             icon->fullHeight() > m_renderManager.GetIconHeight()))
        RefreshScreens();
}

TQIcon* CWclientDlg::FindIcon_CIO(uint32_t id)
{
    // Null means the id is unknown. A pointer that is found stays owned by m_icons and dies with
    // FreeIcon_CIO or a second load of the same id, so callers should not keep it.
    auto it = m_icons.find(id);
    return it == m_icons.end() ? nullptr : it->second;
}

void CWclientDlg::GetIconSize_CIO(unsigned short slot, unsigned short* width, unsigned short* height)
{
    unsigned short w = 0, h = 0;
    // The general icon size stands in when the client is quitting, when the slot is the "none"
    // mark, or when the manager has no frame for it. The tests run in that order, so the manager
    // is not asked in the first two cases.
    if (m_quitting || slot == 0xFFFF || !m_renderManager.GetIconFrameSize(slot, &w, &h)) getIconSize(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void CWclientDlg::StoreSound_CIO(uint32_t id, int kind, FILE* file, long size)
{
    // Only the low byte of kind decides whether there is a sound, though the whole value is passed
    // on: 0x100 is dropped and 0x101 is stored. A negative size must stop here, since the cast
    // would turn -1 into 4294967295.
    if (id != 0xFFFF && (kind & 0xFF) != 0 && size >= 0)
        m_soundManager.StoreSoundFile((int)id, kind, file, (unsigned)size);
}

// Sound commands before a skin is loaded are dropped.
int CWclientDlg::SoundCommand_CIO(Sound* sound)
{
    if (!m_skinLoaded || !sound)
        return 0;
    return m_soundManager.Play(sound);
}

void CWclientDlg::StopSounds_CIO() { m_soundManager.StopAll(); }
// LoadSkin_CIO: SkinLoad.cpp.
bool CWclientDlg::SkinIsLoaded_CIO() { return m_skinLoaded != 0; }
bool CWclientDlg::NoSkinLoaded_CIO() { return m_skinLoaded == 0; }

void CWclientDlg::SetWindowMode_CIO(unsigned short bits)
{
    // The bits are kept even with no options window or skin: InitClientDialog gives them to the
    // options window when it makes one.
    m_windowMode = bits;
    if (m_options) {
        m_options->SetWindowMode(bits);
        if ((bits & 1) && m_options->m_hWnd)
            m_options->ShowWindow(SW_HIDE);
    }
    if (!m_skinLoaded)
        return;
    // The default main window's system menu as the system has it, with the
    // client's items for the new bits; every main window's macro set again.
    if (CIWindowCtrl* main = m_registry.GetMainWindow(nullptr)) {
        CWnd* wnd = main->GetWnd();
        if (wnd && wnd->m_hWnd) {
            // TRUE throws away the window's changed menu and FALSE then fetches a fresh copy.
            // Without the first call, SystemMenu would work on a menu that still has the items of
            // the previous mode.
            wnd->GetSystemMenu(TRUE);
            if (CMenu* system = wnd->GetSystemMenu(FALSE))
                SystemMenu(system);
        }
    }
    for (int i = 0; i < m_registry.GetMainWindowCount(); ++i)
        MacroSetChanged(dynamic_cast<CIMainCtrl*>(m_registry.GetMainWindowAt(i).window));
    LoadMacros();
}

// ShowOptions_CIO: WclientDlg.cpp.
// CloseSplash_CIO, PutsSplash_CIO: login/LoginCallbacks.cpp.

void CWclientDlg::SplashEvent_CIO(int a, int b, const char* text)
{
    // Two events matter: "<delay>" in any case ends the splash delay, and empty or null text with
    // both numbers zero ends the program. Anything else, such as empty text with a = 1, is
    // ignored.
    if (text && _stricmp(text, "<delay>") == 0)
        SplashDelayFinished();
    else if ((!text || !*text) && a == 0 && b == 0)
        EndAndQuit();
}

// ResetPrompt_CIO: KeyHandling.cpp.
// RefreshStats_CIO: panels/StatPanels.cpp.
unsigned short CWclientDlg::Reserved63_CIO() { return 0; }

unsigned short CWclientDlg::GetOptionList_CIO(const char*** names, const char*** forms)
{
    // The position in these arrays is the index SetOption_CIO takes. They are static because the
    // caller receives pointers to them that must outlive the call.
    static const char* optionNames[] = {"graphics-hwmode", "debug"};
    static const char* optionForms[] = {"on/off", "on/off"};
    if (names)
        *names = optionNames;
    if (forms)
        *forms = optionForms;
    // The count is written by hand: a new option needs an entry in both arrays, a higher number
    // here and a branch in SetOption_CIO.
    return 2;
}

bool CWclientDlg::SetOption_CIO(unsigned short index, const char* value)
{
    // A null value counts as "on" here, but a layered client gets mode 0 whatever the value says.
    // The mode is not stored, so it reaches only the maps registered and alive at this moment.
    if (index == 0) {
        // Every registered map control switches its rendering.
        const int mode = IsHardwareModeOn(value ? value : "on") && !m_layered ? 1 : 0;
        for (int i = 0; i < m_registry.GetCount(); ++i) {
            ElemEntry* e = m_registry.GetAt(i);
            if (e->type == CTRL_TYPE_MAP && ElemRegistry::IsAlive(e->control))
                static_cast<CClientMapCtrl*>(e->control)->SetRenderMode(mode);
        }
        return true;
    }
    if (index == 1) {
        // Here null means off, unlike for index 0, and so does any text other than "on".
        m_debugOption = value && _stricmp(value, "on") == 0;
        return true;
    }
    return false;
}

bool CWclientDlg::Reserved66_CIO(INT_PTR) { return true; }
void CWclientDlg::Reserved67_CIO() {}
void CWclientDlg::Reserved68_CIO() {}

// The prompt call-backs and DestroyPopups_CIO: prompts/Prompts.cpp. ShowChoices_CIO: mouse/ChoicePopup.cpp.

// ReplaceInputText_CIO: CommandPath.cpp.
void CWclientDlg::Reserved81_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR,
                                 INT_PTR)
{
}

// PumpMouse_CIO: MessageLoop.cpp.
bool CWclientDlg::Reserved90_CIO(INT_PTR, INT_PTR) { return true; }
void CWclientDlg::Reserved91_CIO(INT_PTR, INT_PTR) {}

// LoginResult_CIO, LoginFailed_CIO, LoginAborted_CIO: login/LoginCallbacks.cpp.

// SetInputText_CIO: CommandPath.cpp.
void CWclientDlg::Reserved97_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR,
                                 INT_PTR, INT_PTR, INT_PTR, INT_PTR)
{
}
void CWclientDlg::Reserved98_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) {}
int CWclientDlg::Reserved99_CIO(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) { return 1; }

// SetPointerState_CIO: mouse/Pointer.cpp.

// Quit_CIO: WclientDlg.cpp.

// Tick_CIO, PumpSocket_CIO: MessageLoop.cpp.

bool CWclientDlg::HasResourceFiles_CIO(unsigned char ask)
{
    // The two flags are tested first because HasRscFiles lists the skin folder on each call. The 0
    // makes it ignore case, and the null asks for the number alone, without the paths.
    return ask && m_packaged && HasRscFiles(0, nullptr) > 0;
}

bool CWclientDlg::GuestLoginAllowed_CIO()
{
    const char* value = GetConfig("guest-login", "on", 1);
    // Only "on", in any case, allows a guest login; other text such as "yes" or "1", or a null,
    // refuses it. ConnectOrLaunch_CIO asks this before it logs a guest in.
    return value && _stricmp(value, "on") == 0;
}

// ConnectOrLaunch_CIO: WclientDlg.cpp.
// ShowProfile_CIO: hosting/HostingCallbacks.cpp.

// ---- VulkServer ----

// PutsLog_SIO, the processes, SetServerMode_SIO, ShowSecurityHelp_SIO,
// ServerPortChanged_SIO, AllowExternalLibraries_SIO,
// NetworkProfileResult_SIO, UpdateAvailable_SIO: hosting/HostingCallbacks.cpp.
void CWclientDlg::PutsDebug_SIO(const char* text) { PutsDebug_CIO(text); }
void CWclientDlg::PutsStatus_SIO(const char* text) { PutsStatus_CIO(text); }
void CWclientDlg::Reserved05_SIO(INT_PTR) {}
void CWclientDlg::Reserved06_SIO(INT_PTR, INT_PTR) {}
void CWclientDlg::Reserved07_SIO() {}
void CWclientDlg::Reserved11_SIO() {}
void CWclientDlg::Reserved12_SIO() {}
void CWclientDlg::Reserved17_SIO(INT_PTR, INT_PTR) {}
void CWclientDlg::Reserved20_SIO(INT_PTR) {}
void CWclientDlg::Reserved22_SIO(INT_PTR, INT_PTR, INT_PTR) {}
void CWclientDlg::Reserved24_SIO(INT_PTR, INT_PTR) {}
// ServerShutdown_SIO: WclientDlg.cpp.

// ---- ClientEvents ----
// LookupCtrl, EnumCtrls: the element registry; LoadPageResources,
// MakeBrowserPage: OutputRouting.cpp.
// CancelDrag, ResetCursor, OnMouseOver, OnMouseDown, OnMouseUp, OnMouseDrag,
// OnDblClick, OnVerbMenu, OnObjectMenu: mouse/MouseEvents.cpp.

// GetObjectInfo: OutputRouting.cpp.

int CWclientDlg::GetMouseModifiers(WPARAM keyFlags)
{
    // Packs the buttons and keys into one bit set: the left button with Ctrl held gives 1 + 8 = 9.
    int bits = 0;
    if (keyFlags & MK_LBUTTON) bits |= 1;
    if (keyFlags & MK_RBUTTON) bits |= 2;
    if (keyFlags & MK_MBUTTON) bits |= 4;
    if (keyFlags & MK_CONTROL) bits |= 8;
    if (keyFlags & MK_SHIFT) bits |= 16;
    // Mouse messages carry no flag for Alt, so its state is read from the keyboard; GetKeyState
    // sets the top bit of its result while the key is down, which makes it negative.
    if (::GetKeyState(VK_MENU) < 0) bits |= 32;
    return bits;
}

int CWclientDlg::GetMouseMode() { return m_mouseMode; }
CWnd* CWclientDlg::GetMainWnd() { return this; }

// OnDragStart: mouse/MouseCapture.cpp.

// FindPane, PaneAbandoned, TitleChanged, PosChanged, DefaultChanged,
// VisibilityChanged, MenuUpdated, IconChanged, RunCtrlCommand: PaneEvents.cpp.
// MacroSetChanged, MenuChanged: ControlFactory.cpp. TranslateKey,
// FocusChanged: KeyHandling.cpp. RunOnSize: CommandPath.cpp.
// ButtonGroup: ButtonGroups.cpp.
const char* CWclientDlg::GetLogBaseName() { return m_worldTitle; }
// SystemMenu, SysCommand: CommandPath.cpp.



