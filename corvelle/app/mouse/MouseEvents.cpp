// The mouse operations of the main dialog's ClientEvents: each event is
// matched to its skin control, given its location name and parameter text,
// and handed to the core's command generators; the verb and object menus.
#include "app/WclientDlg.h"

#include "app/mouse/MouseText.h"
#include "controls/base/IWindowCtrl.h"
#include "map/ClientMapCtrl.h"
#include "ownermenu/OwnerMenu.h"

namespace {

// An empty string becomes null, so the core's drop and drag generators can tell a press without a
// location from one with it. The pointer belongs to s and lasts only while s is unchanged.
const char* OrNull(const CString& s) { return s.IsEmpty() ? nullptr : static_cast<const char*>(s); }

// A null location counts as an empty one, because the stored spots keep CString values. The
// control id is not compared, so a change of object, window or location is what makes a new spot.
bool SameSpot(const MouseSpot& a, Cid object, CWnd* wnd, const char* location)
{
    return a.object == object && a.window == wnd && a.location == (location ? location : "");
}

} // namespace

// On success wnd is moved to the control's own window and controlId gets its registry id. On
// failure wnd stays as the caller passed it and controlId is empty, so callers can still generate
// a command without a control.
CIWindowCtrl* CWclientDlg::FindMouseCtrl(CWnd*& wnd, CString& controlId)
{
    controlId.Empty();
    if (!wnd)
        return nullptr;
    ElemEntry* e = FindOwningElement(wnd);
    // The registry entry alone is not enough: its control is checked to be alive before GetWnd is
    // called through it.
    if (!e || !ElemRegistry::IsAlive(e->control))
        return nullptr;
    wnd = e->control->GetWnd();
    controlId = e->id;
    return e->control;
}

// Answers 1 for a type 7 element that is not the default one of that type, and also when no
// default exists. The press, release and drag handlers then use the control id as the location if
// the event brought none.
int CWclientDlg::IsOwnMap(CIWindowCtrl* ctrl)
{
    ElemEntry* e = ctrl ? FindElementByWnd(ctrl->GetWnd(), -1) : nullptr;
    if (!e || e->type != 7)
        return 0;
    ElemEntry* def = GetDefaultElement(7);
    return !def || def->control != ctrl;
}

// Finds a location name in two tries: the control's own drag and drop name for the point, then the
// id of a map that IsOwnMap accepts. A result of 0 leaves name empty, and OnMouseOver turns that
// into a null location.
int CWclientDlg::AskLocation(CIWindowCtrl* ctrl, CPoint pt, int useRegistryId, CString& name)
{
    name.Empty();
    if (!ctrl)
        return 0;
    ElemEntry* e = FindElementByWnd(ctrl->GetWnd(), -1);
    // GetDragDropName is given the element's id in name to start from, so name has to be emptied
    // again if the call fails.
    name = e ? e->id : CString();
    if (ctrl->GetDragDropName(pt, name))
        return 1;
    name.Empty();
    if (!IsOwnMap(ctrl))
        return 0;
    // e cannot be null here, since IsOwnMap made the same lookup and would have returned 0.
    if (useRegistryId)
        name = e->id;
    else
        ctrl->GetID(name);
    return 1;
}

// Gives the screen-loc piece for a map control and an empty string for other controls, a missing
// window or a point that PixelToTile rejects. BuildParams then simply adds nothing.
CString CWclientDlg::ScreenLocation(CIWindowCtrl* ctrl, CWnd* wnd, CPoint pt, int, int, int named)
{
    CClientMapCtrl* map = dynamic_cast<CClientMapCtrl*>(ctrl);
    if (!map || !wnd)
        return CString();
    int tx = 0, ty = 0, px = 0, py = 0;
    if (!map->PixelToTile(pt.x, pt.y, &tx, &ty, &px, &py))
        return CString();
    CString id;
    // The map id goes into the text only if the event has a location name; otherwise ScreenLoc
    // gets an empty id and leaves out the prefix.
    if (named)
        map->GetID(id);
    return mousetext::ScreenLoc(std::string(id), tx, px, ty, py).c_str();
}

// Forgets the press, the last target and the drag flag together, so the next move cannot be taken
// for part of the old drag. dragButton and sourceParams stay as they are; the release code sets
// dragButton to 0 itself.
void CWclientDlg::CancelDrag()
{
    m_mouse.press = MouseSpot();
    m_mouse.pressLoc.Clear();
    m_mouse.last = MouseSpot();
    m_mouse.dragFlag = 0;
    m_mouse.pressWindow = nullptr;
}

void CWclientDlg::ResetCursor()
{
    CancelDrag();
    ResetPointer();
}

// Sends a command only when the object, window or location differs from the last spot, so moving
// about inside one spot sends nothing. The location passed in counts only without a control; with
// one, AskLocation decides. The last spot is stored before the command is generated.
void CWclientDlg::OnMouseOver(Cid cid, int x, int y, int iconX, int iconY, int mouseBits, CWnd* wnd,
                              const char* location, CPoint pt)
{
    // 1.
    CString control, name = location ? location : "";
    // where points either at the caller's text or into the buffer of name, so name must not be
    // changed once where is set.
    const char* where = location;
    CIWindowCtrl* ctrl = FindMouseCtrl(wnd, control);
    if (ctrl) {
        where = AskLocation(ctrl, pt, 0, name) ? static_cast<const char*>(name) : nullptr;
    }
    // 2.
    if (SameSpot(m_mouse.last, cid, wnd, where))
        return;
    // 3.
    CString params;
    if (ctrl)
        ctrl->MouseSrcParams(pt, params);
    std::string text = mousetext::BuildParams(iconX, iconY, mouseBits, std::string(params),
                                              std::string(ScreenLocation(ctrl, wnd, pt, x, y, where != nullptr)));
    // 4.
    m_mouse.last.object = cid;
    m_mouse.last.window = wnd;
    m_mouse.last.location = where ? where : "";
    m_mouse.last.control = control;
    // 5.
    GenMouseOverCommand(cid, where, (short)x, (short)y, (short)iconX, (short)iconY, (unsigned char)mouseBits,
                        text.c_str(), control);
    // 6.
    if (!wnd) {
        // With no window there is nothing to point at, so the spot just stored is cleared again
        // and the default cursor is shown.
        ResetCursor();
        return;
    }
    // A plain move means no press is under way, so a leftover press must not become the source of
    // a later drag.
    m_mouse.press = MouseSpot();
    m_mouse.dragFlag = 0;
    UpdatePointer(cid, 0);
}

// Records the pressed object, its location object, window, location name and control. OnMouseDrag
// and OnMouseUp later use that record as the source of their commands, so it is filled even when
// cid is null and no command goes out.
void CWclientDlg::OnMouseDown(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                              CWnd* wnd, const char* location, CPoint pt)
{
    CString control, name = location ? location : "";
    const char* where = location;
    CIWindowCtrl* ctrl = FindMouseCtrl(wnd, control);
    if (ctrl && !location && IsOwnMap(ctrl)) {
        name = control;
        where = name;
    }
    // The event's button replaces whatever buttons the modifier bits report. With mouseBits 9
    // (left and ctrl) and buttonBits 2 the result is (9 & ~7) | 2 = 10, right and ctrl.
    int bits = mousetext::ButtonEventBits(mouseBits, buttonBits);
    std::string text = mousetext::BuildParams(iconX, iconY, bits, std::string(m_mouse.sourceParams),
                                              std::string(ScreenLocation(ctrl, wnd, pt, x, y, where != nullptr)));
    m_mouse.press.object = cid;
    m_mouse.pressLoc = GetCidLoc(cid);
    m_mouse.press.window = wnd;
    m_mouse.press.location = where ? where : "";
    m_mouse.press.control = control;
    // Only the object of the last target changes here. Its window and location stay from the
    // previous event, and the first drag event is compared with that mixture.
    m_mouse.last.object = cid;
    if (!cid.IsNull())
        GenMouseDownCommand(cid, where, (short)x, (short)y, (short)iconX, (short)iconY, (unsigned char)bits,
                            text.c_str(), control);
    UpdatePointer(cid, 0);
}

// Sends the mouse-up command first, then either a drop or a click, and last ends the press if its
// own button came up. The generators read the press record, so it must not be cleared before they
// have run.
void CWclientDlg::OnMouseUp(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                            CWnd* wnd, const char* location, CPoint pt)
{
    // 1.
    CString control, name = location ? location : "";
    const char* where = location;
    CIWindowCtrl* ctrl = FindMouseCtrl(wnd, control);
    if (ctrl && !location && IsOwnMap(ctrl)) {
        name = control;
        where = name;
    }
    // The release text carries both ends: the source parameters kept in the mouse state, followed
    // by the target parameters of the control under the pointer.
    CString params = m_mouse.sourceParams;
    if (ctrl) {
        CString target;
        ctrl->MouseTrgParams(pt, target);
        params += target;
    }
    // 2.
    int bits = mousetext::ButtonEventBits(mouseBits, buttonBits);
    std::string text = mousetext::BuildParams(iconX, iconY, bits, std::string(params),
                                              std::string(ScreenLocation(ctrl, wnd, pt, x, y, where != nullptr)));
    // 3.
    GenMouseUpCommand(cid, where, (short)x, (short)y, (short)iconX, (short)iconY, (unsigned char)bits,
                      text.c_str(), control);
    // 4.
    if (m_mouse.dragFlag == 1 && (m_mouse.dragButton == 0 || m_mouse.dragButton == buttonBits)) {
        // A drop needs a window under the pointer and a pressed object. Without them the drag ends
        // with no drop command, and no click replaces it.
        if (wnd && !m_mouse.press.object.IsNull())
            GenMouseDropCommand(m_mouse.press.object, cid, where, m_mouse.pressLoc, OrNull(m_mouse.press.location),
                                (short)iconX, (short)iconY, (unsigned char)bits, text.c_str(), m_mouse.press.control,
                                control);
    } else {
        // Reached when no drag command went out (flag 0 or 2), or when another button was released
        // during a drag. With dragButton 1 and buttonBits 2, for example, the right button clicks
        // and the left drag goes on.
        GenClickCommand(cid, where, (short)x, (short)y, (short)iconX, (short)iconY, (unsigned char)bits,
                        text.c_str(), control);
    }
    // 5.
    if (m_mouse.dragButton && m_mouse.dragButton == buttonBits) {
        // CancelDrag does not touch dragButton, so it is set to 0 here; otherwise the press would
        // still seem to be under way.
        m_mouse.dragButton = 0;
        CancelDrag();
        // A press a control ended itself leaves no capture behind.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        UpdatePointer(cid, 0);
    }
}

// The pressed object is the source and cid the target. A drag command goes out each time the
// target spot changes, and x and y are not used because the command carries only the icon
// position.
void CWclientDlg::OnMouseDrag(Cid cid, int x, int y, int iconX, int iconY, int mouseBits, CWnd* wnd,
                              const char* location, CPoint pt)
{
    (void)x;
    (void)y;
    // 1.
    CString control, name = location ? location : "";
    const char* where = location;
    CIWindowCtrl* ctrl = FindMouseCtrl(wnd, control);
    if (ctrl && !location && IsOwnMap(ctrl)) {
        name = control;
        where = name;
    }
    // The params member is copied, so adding the target's pieces does not make the stored source
    // parameters grow with each drag event.
    CString params = m_mouse.sourceParams;
    if (ctrl) {
        CString target;
        ctrl->MouseTrgParams(pt, target);
        params += target;
    }
    // 2.
    int bits = (mouseBits & ~mousetext::kButtons) | m_mouse.dragButton;
    // The buttons come from the press under way, not from the event, and the screen location is
    // left empty in drag texts.
    std::string text = mousetext::BuildParams(iconX, iconY, bits, std::string(params), std::string());
    // 3.
    if (m_mouse.press.object.IsNull() || SameSpot(m_mouse.last, cid, wnd, where)) {
        // The first move that stays on the same target sets flag 2 and shows the drag pointer
        // without a drop test. Flag 1 is left alone, so coming back to the last spot does not undo
        // a drag that has begun.
        if (m_mouse.dragFlag == 0) {
            m_mouse.dragFlag = 2;
            UpdateDragPointer(m_mouse.press.object, cid, 1, wnd, where);
        }
        return;
    }
    // 4.
    m_mouse.last.object = cid;
    m_mouse.last.window = wnd;
    m_mouse.last.location = where ? where : "";
    m_mouse.last.control = control;
    // From here on the release counts as a drop instead of a click.
    m_mouse.dragFlag = 1;
    GenMouseDragCommand(m_mouse.press.object, cid, where, m_mouse.pressLoc, OrNull(m_mouse.press.location),
                        (short)iconX, (short)iconY, (unsigned char)bits, text.c_str(), m_mouse.press.control, control);
    UpdateDragPointer(m_mouse.press.object, cid, 0, wnd, where);
}

// A double click is first handled as a full press, with its own command and press record, and then
// gets the double-click command. wnd is passed by value, so the control lookup below starts from
// the original window.
void CWclientDlg::OnDblClick(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                             CWnd* wnd, const char* location, CPoint pt)
{
    // 1.
    OnMouseDown(cid, x, y, iconX, iconY, buttonBits, mouseBits, wnd, location, pt);
    // 2.
    CString control, name;
    const char* where = nullptr;
    CIWindowCtrl* ctrl = FindMouseCtrl(wnd, control);
    if (ctrl) {
        // name is set to the control id inside the call, so GetDragDropName starts from that id.
        // where is set only if the call succeeds.
        if (ctrl->GetDragDropName(pt, name = control))
            where = name;
        if (!location && !where && IsOwnMap(ctrl)) {
            name = control;
            where = name;
        }
    } else {
        where = location;
    }
    CString params;
    if (ctrl)
        ctrl->MouseSrcParams(pt, params);
    int bits = mousetext::ButtonEventBits(mouseBits, buttonBits);
    std::string text = mousetext::BuildParams(iconX, iconY, bits, std::string(params),
                                              std::string(ScreenLocation(ctrl, wnd, pt, x, y,
                                                                         location != nullptr || where != nullptr)));
    // 3.
    GenDblClickCommand(cid, where, (short)x, (short)y, (short)iconX, (short)iconY, (unsigned char)bits,
                       text.c_str(), control);
    // 4.
    if (m_mouse.dragButton && m_mouse.dragButton == buttonBits) {
        // The press is finished here as in OnMouseUp, but only if the button matches the one under
        // way.
        m_mouse.dragButton = 0;
        CancelDrag();
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        UpdatePointer(cid, 0);
    }
}

// ---- menus ----

namespace {

// Runs a verb of a menu on the object, as the player would type it.
void RunVerb(VulkClient* core, const char* verb, Cid object)
{
    if (!verb || !*verb)
        return;
    const char* text = core->GenVerbText(verb);
    if (!text)
        return;
    // The verb text is copied before the next call into the core, so the command does not depend
    // on how long the returned pointer stays valid.
    std::string command = text;
    const char* full = core->GenAddArgText(command.c_str(), object);
    if (full)
        core->ParseCommand(std::string(full).c_str(), 1, 0);
}

// TPM_RETURNCMD makes the call return the chosen item id, and TPM_NONOTIFY keeps the choice from
// being sent to the owner. The result is 0 when nothing is chosen, which is why item ids start at
// 1.
int TrackAtPointer(CMenu& menu, CWnd* owner)
{
    CPoint at;
    ::GetCursorPos(&at);
    return static_cast<int>(::TrackPopupMenu(menu.GetSafeHmenu(),
                                             TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                             at.x, at.y, 0, owner->GetSafeHwnd(), nullptr));
}

} // namespace

void CWclientDlg::OnVerbMenu(Cid cid, CWnd*, const char*)
{
    const char* verbs[256] = {};
    const char* second[256] = {};
    int count = GetVerbList(cid, verbs, second, 256);
    if (count <= 0)
        return;
    // The verbs are copied because tracking a menu runs a message loop, and the choice should not
    // depend on the core's pointers afterwards. For "look", "look", "get" the items are "look" and
    // "get", so id 2 runs "get".
    std::vector<std::string> items;
    for (int i : mousetext::MenuVerbs(verbs, count))
        items.push_back(verbs[i] ? verbs[i] : "");
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (size_t i = 0; i < items.size(); ++i)
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(i + 1), items[i].c_str());
    int chosen = TrackAtPointer(menu, this);
    menu.DestroyMenu();
    // The id names the verb it was made for, whatever was skipped before it.
    if (chosen >= 1 && chosen <= static_cast<int>(items.size()))
        RunVerb(this, items[chosen - 1].c_str(), cid);
}

// Builds one submenu for each object that has verbs. cids, totals and subItems are filled in step,
// so one submenu index serves all three. The caller's array is rewritten in the process.
void CWclientDlg::OnObjectMenu(Cid* cids, int count, CWnd*, const char*)
{
    if (!cids || count <= 0)
        return;
    // 1. A menu of the owner-drawn kit: each object's name beside its icon.
    COwnerMenu::SetIconSize(16, 16);
    COwnerMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    std::vector<std::vector<std::string>> subItems;
    std::vector<int> totals;
    int kept = 0, total = 0;
    for (int i = 0; i < count; ++i) {
        // 2.
        const char* verbs[256] = {};
        const char* second[256] = {};
        int n = GetVerbList(cids[i], verbs, second, 256);
        if (n <= 0)
            continue;
        Cid object = cids[i];
        // Objects without verbs are dropped by moving the others forward. kept never exceeds i, so
        // no entry is overwritten before it has been read.
        cids[kept++] = object;
        // 3.
        std::vector<std::string> items;
        for (int v : mousetext::MenuVerbs(verbs, n))
            items.push_back(verbs[v] ? verbs[v] : "");
        CMenu sub;
        sub.CreatePopupMenu();
        // Ids run on across the submenus. With 3 and then 2 verbs they are 1 to 3 and 4 to 5, and
        // totals becomes {3, 5}.
        for (size_t k = 0; k < items.size(); ++k)
            sub.AppendMenu(MF_STRING, static_cast<UINT_PTR>(total + k + 1), items[k].c_str());
        total += static_cast<int>(items.size());
        totals.push_back(total);
        subItems.push_back(items);
        // 4. The 16 x 16 composite of its icon slots, none for index -1.
        unsigned short slots[50];
        int ns = GetCidIconList(object, slots, 50);
        unsigned wide[50];
        for (int s = 0; s < ns && s < 50; ++s)
            wide[s] = slots[s];
        // The slot count is cut to 50, the size of both arrays, in case GetCidIconList reports
        // more.
        int index = ns > 0 ? m_smallRenderManager.GetCompositeIndex(wide, ns < 50 ? ns : 50) : -1;
        CImageList* list = m_smallRenderManager.GetImageList();
        HICON icon = index >= 0 && list && list->GetSafeHandle()
                         ? ImageList_GetIcon(list->GetSafeHandle(), index, ILD_TRANSPARENT)
                         : nullptr;
        const char* name = GetCidName(object);
        // Detach keeps the CMenu destructor from destroying the submenu at the end of the pass.
        // The popup owns the handle once it is appended; if that fails, it is destroyed here.
        HMENU handle = sub.Detach();
        if (!menu.AppendItem(MF_POPUP, reinterpret_cast<UINT_PTR>(handle), name ? name : "", icon))
            ::DestroyMenu(handle);
        if (icon)
            ::DestroyIcon(icon);   // the kit keeps its own copy
    }
    // 5. While it is tracked its items' measure and draw requests reach the kit.
    if (!totals.empty()) {
        m_openPopupMenu = &menu;
        int chosen = TrackAtPointer(menu, this);
        // menu is a local object, so the pointer must be cleared before it goes out of scope.
        m_openPopupMenu = nullptr;
        // 6.
        int position = 0;
        int sub = mousetext::ObjectMenuPick(totals, chosen, &position);
        if (sub >= 0 && position < static_cast<int>(subItems[sub].size()))
            RunVerb(this, subItems[sub][position].c_str(), cids[sub]);
    }
    // Destroying a menu also destroys the submenus attached to it, so they need no cleanup of
    // their own.
    menu.DestroyMenu();
}
