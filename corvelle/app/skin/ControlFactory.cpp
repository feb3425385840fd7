// The control factory and the window builders: skin windows, panes, controls,
// menus, macro sets and browser pop-ups become live objects entered in the
// element registry.
#include "app/skin/ControlFactory.h"

#include "app/WclientDlg.h"

#include "mirelith/config.h"

#include "app/grid/ClientGridCtrl.h"
#include "controls/bar/IBarCtrl.h"
#include "controls/browser/IBrowserCtrl.h"
#include "controls/button/IButtonCtrl.h"
#include "controls/label/ILabelCtrl.h"
#include "controls/child/IChildCtrl.h"
#include "controls/tab/ITabCtrl.h"
#include "controls/text/IInputCtrl.h"
#include "controls/macro/IMacroInfo.h"
#include "controls/mainwin/IMainCtrl.h"
#include "controls/text/IOutputCtrl.h"
#include "controls/menu/MenuCtrl.h"
#include "map/ClientMapCtrl.h"

#include <cstring>

// The info control's maker (panels/StatPanels.cpp).
CIWindowCtrl* MakeInfo(CWclientDlg* dlg, int ctrlId, CWnd* parent, IWindowElem* elem);

namespace {

// The client's own classes of the window library's controls: they derive and
// override nothing, so the client allocates and frees them.
class ClientOutputCtrl : public CIOutputCtrl {
public:
    using CIOutputCtrl::CIOutputCtrl;
};

CIWindowCtrl* MakeOutput(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    ClientOutputCtrl* output = new ClientOutputCtrl(ctrlId, parent, static_cast<IOutputElem*>(elem));
    output->SetLinkCallback(OutputLinkCallback);
    output->SetStatusCallback(StatusTextCallback);
    return output;
}

class ClientInputCtrl : public CIInputCtrl {
public:
    using CIInputCtrl::CIInputCtrl;
};

CIWindowCtrl* MakeInput(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    return new ClientInputCtrl(ctrlId, parent, static_cast<IInputElem*>(elem));
}

class ClientChildCtrl : public CIChildCtrl {
public:
    using CIChildCtrl::CIChildCtrl;
};

// Commands go to the main dialog; the handler comes before the pane names,
// which fetch the panes.
CIWindowCtrl* MakeChild(CWclientDlg* dlg, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    IChildElem* e = static_cast<IChildElem*>(elem);
    ClientChildCtrl* child = new ClientChildCtrl(ctrlId, parent, e);
    child->SetMessage(kSkinCommandMessage, dlg);
    child->SetClientEventHandler(dlg);
    child->SetLeftWindow(CString(e->left.Get()));
    child->SetRightWindow(CString(e->right.Get()));
    return child;
}

class ClientTabCtrl : public CITabCtrl {
public:
    using CITabCtrl::CITabCtrl;
};

// Without a handler the tab control only stores the names; the handler
// fetches the panes.
CIWindowCtrl* MakeTab(CWclientDlg* dlg, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    ClientTabCtrl* tab = new ClientTabCtrl(ctrlId, parent, static_cast<ITabElem*>(elem));
    tab->SetMessage(kSkinCommandMessage, dlg);
    tab->SetClientEventHandler(dlg);
    return tab;
}

// Grids: the client's own subclass adds the mouse; object names come from the core.
CIWindowCtrl* MakeGrid(CWclientDlg* dlg, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    CClientGridCtrl* grid = new CClientGridCtrl(ctrlId, parent, static_cast<IGridElem*>(elem), dlg);
    grid->SetLinkCallback(OutputLinkCallback);
    grid->SetStatusCallback(StatusTextCallback);
    grid->SetClientEventHandler(dlg);
    return grid;
}

// The map draws the world's view through the world render manager at the
// world's icon size, starting from the default map's last view.
CIWindowCtrl* MakeMap(CWclientDlg* dlg, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    // Hardware rendering by the player's option, unless a translucent window
    // was built this world.
    CClientMapCtrl::initialRenderMode = CWclientDlg::IsHardwareModeOn(nullptr) && !dlg->IsLayered() ? 1 : 0;
    CClientMapCtrl* map = new CClientMapCtrl(ctrlId, parent, static_cast<IMapElem*>(elem));
    map->SetCore(dlg);
    map->SetRenderManager(&dlg->GetWorldRenderManager());
    map->SetTileSize(dlg->GetIconWidth(), dlg->GetIconHeight());
    const CWclientDlg::MapViewState& v = dlg->GetDefaultMapView();
    map->SetView(v.viewWidth, v.viewHeight, v.x, v.y, v.left, v.top, v.right, v.bottom, v.isoA, v.isoB,
                 dlg->GetMapFormat());
    map->SetStatusCallback(StatusTextCallback);
    map->SetClientEventHandler(dlg);
    if (dlg->GetMapGraphics() == 0) map->SetTextMode(1);
    return map;
}

class ClientBrowserCtrl : public CIBrowserCtrl {
public:
    using CIBrowserCtrl::CIBrowserCtrl;
};

// Browsers: links the filter offers go where output links go, status texts
// to the window's status bar, pages and titles through the handler.
CIWindowCtrl* MakeBrowser(CWclientDlg* dlg, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    ClientBrowserCtrl* browser = new ClientBrowserCtrl(ctrlId, parent, static_cast<IBrowserElem*>(elem));
    if (!browser->GetSafeHwnd()) {
        CString line;
        line.Format("BROWSER: %s\n", browser->GetErrorMessage());
        dlg->PutsStatus_CIO(line);
        delete browser;
        return nullptr;
    }
    browser->SetLinkCallback(OutputLinkCallback);
    browser->SetStatusCallback(StatusTextCallback);
    browser->SetClientEventHandler(dlg);
    return browser;
}

// The makers of the kinds 2-12, by kind. A control class that lands adds its
// maker here, one line (see the README's "Skin runtime" section).
class ClientBarCtrl : public CIBarCtrl {
public:
    using CIBarCtrl::CIBarCtrl;
};

CIWindowCtrl* MakeBar(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    return new ClientBarCtrl(ctrlId, parent, static_cast<IBarElem*>(elem));
}

class ClientLabelCtrl : public CILabelCtrl {
public:
    using CILabelCtrl::CILabelCtrl;
};

CIWindowCtrl* MakeLabel(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    return new ClientLabelCtrl(ctrlId, parent, static_cast<ILabelElem*>(elem));
}

class ClientButtonCtrl : public CIButtonCtrl {
public:
    using CIButtonCtrl::CIButtonCtrl;
};

CIWindowCtrl* MakeButton(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    return new ClientButtonCtrl(ctrlId, parent, static_cast<IButtonElem*>(elem));
}

CtrlMaker g_makers[CTRL_TYPE_BAR + 1] = {
    nullptr, nullptr,
    MakeChild,    // 2 child
    MakeLabel,    // 3 label
    MakeButton,   // 4 button
    MakeOutput,   // 5 output
    MakeBrowser,  // 6 browser
    MakeMap,      // 7 map
    MakeInfo,     // 8 info
    MakeInput,    // 9 input
    MakeTab,      // 10 tab
    MakeGrid,     // 11 grid
    MakeBar,      // 12 bar
};

const char* KindName(int kind)
{
    const char* name = IWindowElem::type2string(kind);
    return name ? name : "ELEMENT";
}

// The one rule of finding a skin window, menu or macro set by name: a
// non-empty name selects the first of that exact name, an empty or null one
// the first without a name.
IWindow* FindSkinWindow(IFace* skin, const char* name)
{
    return skin ? skin->FindSkinWindow(name) : nullptr;
}

// Places a top-level window in the middle of the full-screen client area,
// keeping its size and z-order.
void CentreWindow(CWnd* wnd)
{
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (!h)
        return;
    RECT r;
    ::GetWindowRect(h, &r);
    int x = (::GetSystemMetrics(SM_CXFULLSCREEN) - (r.right - r.left)) / 2;
    int y = (::GetSystemMetrics(SM_CYFULLSCREEN) - (r.bottom - r.top)) / 2;
    ::SetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CtrlMaker GetCtrlMaker(int kind)
{
    return (kind > CTRL_TYPE_MAIN && kind <= CTRL_TYPE_BAR) ? g_makers[kind] : nullptr;
}

CtrlMaker SetCtrlMaker(int kind, CtrlMaker maker)
{
    if (kind <= CTRL_TYPE_MAIN || kind > CTRL_TYPE_BAR)
        return nullptr;
    CtrlMaker old = g_makers[kind];
    g_makers[kind] = maker;
    return old;
}

void CWclientDlg::SetSkinModel(IFace* skin)
{
    if (skin != m_skin)
        delete m_skin;
    m_skin = skin;
}

void CWclientDlg::SetWindowKind(SkinWindowKind* kind)
{
    m_windowKind = kind;
    m_registry.SetWindowKind(kind);
}

ElemEntry* CWclientDlg::CreateControl(IWindowElem* elem, const char* windowId, CWnd* container)
{
    // 1.
    if (!elem)
        return nullptr;
    // 2. The qualified id.
    CString wid = windowId ? windowId : "";
    CString eid = elem->id.Get();
    CString id = wid.IsEmpty() ? eid : eid.IsEmpty() ? wid : wid + "." + eid;
    if (elem->type <= CTRL_TYPE_MAIN || elem->type > CTRL_TYPE_BAR)
        return nullptr;
    // 3.
    int ctrlId = m_registry.NextCommandId();
    // 4.
    CRect* fake = nullptr;
    if (container && container == m_buildContainer)
        fake = m_buildFakeRect;
    else if (ElemEntry* owner = m_registry.FindElementByWnd(container, -1))
        fake = owner->control->GetFakeRect();
    // 5. A kind whose control class is not in this client yet builds nothing.
    // Laid out against a design rectangle, the control takes it and the
    // handler from its construction: its first Update places it, and the
    // window shows once, at the end of step 9.
    CtrlMaker maker = GetCtrlMaker(elem->type);
    const bool held = fake != nullptr;
    if (held)
        CIWindowCtrl::PrepareNextBuild(fake, this);
    CIWindowCtrl* control = maker ? maker(this, ctrlId, container, elem) : nullptr;
    CIWindowCtrl::PrepareNextBuild(nullptr, nullptr);
    if (!control) {
        CString line;
        line.Format("%s: Element %s not found.\n", KindName(elem->type), (const char*)id);
        PutsStatus_CIO(line);
        return nullptr;
    }
    // 6.
    control->SetClientEventHandler(this);
    // 7. The first Update ran against the design rectangle.
    if (held)
        control->SetFakeRect(nullptr);
    // 8. Only a button records a command.
    const char* command =
        elem->type == CTRL_TYPE_BUTTON ? static_cast<IButtonElem*>(elem)->command.Get() : "";
    m_registry.AddCtrlCommand(command);
    // 9.
    CWnd* wnd = control->GetWnd();
    if (container && wnd && wnd->GetSafeHwnd()) {
        CSize a1, a2;
        control->GetAnchors(a1, a2);
        if (m_windowKind)
            m_windowKind->AddAnchor(container, wnd, a1, a2);
        if (held)
            control->FinishBuild();   // shown as its element says, on top
        else
            ::SetWindowPos(wnd->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else if (held) {
        control->FinishBuild();
    }
    // 10.
    return m_registry.Add(control, id, elem->type, ctrlId);
}

int CWclientDlg::BuildControls(const char* windowId, const char* name, CWnd* container)
{
    IWindow* window = FindSkinWindow(m_skin, name);
    if (!window)
        return 0;
    HWND h = container ? container->GetSafeHwnd() : nullptr;
    bool visible = h && ::IsWindowVisible(h);
    if (visible)
        ::SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    // The container's design rectangle, found once for all its controls.
    CWnd* const outerContainer = m_buildContainer;
    CRect* const outerFake = m_buildFakeRect;
    ElemEntry* owner = m_registry.FindElementByWnd(container, -1);
    m_buildContainer = container;
    m_buildFakeRect = owner ? owner->control->GetFakeRect() : nullptr;
    for (int i = 0; i < window->GetCount(); ++i) {
        IWindowElem* elem = window->GetWindowElem(i);
        if (elem && elem->type != CTRL_TYPE_MAIN)
            CreateControl(elem, windowId, container);
    }
    m_buildContainer = outerContainer;
    m_buildFakeRect = outerFake;
    if (m_windowKind && container)
        m_windowKind->ResetLayout(container);
    if (visible) {
        ::SendMessageA(h, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(h, nullptr, TRUE);
    }
    return 1;
}

CIWindowCtrl* CWclientDlg::BuildWindows(const char* id, const char* name)
{
    // 1.
    if (CIWindowCtrl* existing = m_registry.GetMainWindow(id))
        return existing;
    // 2. The name and whether this is the top window.
    CString wid = id ? id : "";
    CString wname;
    bool nameGiven = name != nullptr;
    if (nameGiven)
        wname = name;
    bool top = false;
    if (!wid.IsEmpty()) {
        if (!nameGiven)
            wname = wid;
    } else if (!nameGiven && m_registry.GetCount() == 0) {
        top = true;
        if (!m_skin || m_skin->GetWindowCount() == 0)
            return nullptr;
        IWindow* chosen = nullptr;
        for (int pass = 0; pass < 3 && !chosen; ++pass)
            for (int w = 0; w < m_skin->GetWindowCount() && !chosen; ++w) {
                IWindow* window = m_skin->GetWindow(w);
                for (int i = 0; i < window->GetCount(); ++i) {
                    IWindowElem* e = window->GetWindowElem(i);
                    if (!e || e->type != CTRL_TYPE_MAIN || static_cast<IMainElem*>(e)->isPane)
                        continue;
                    if ((pass == 0 && e->isDefault) || (pass == 1 && e->isVisible) || pass == 2) {
                        chosen = window;
                        break;
                    }
                }
            }
        if (!chosen)
            chosen = m_skin->GetWindow(0);
        wid = wname = chosen->name.Get();
    }
    // 3.
    IWindow* window = FindSkinWindow(m_skin, wname);
    if (!window)
        return nullptr;
    if (!m_windowKind) {
        CString line;
        line.Format("%s: Element %s not found.\n", KindName(CTRL_TYPE_MAIN), (const char*)wid);
        PutsStatus_CIO(line);
        return nullptr;
    }
    // 4. The window's element, hidden until the skin load shows it.
    IMainElem elem;
    if (IMainElem* own = window->GetMainElem())
        elem = *own;
    int visible = elem.isVisible;
    elem.isVisible = 0;
    elem.id = (const char*)wid;
    // 5.
    CWnd* parent = nullptr;
    if (top)
        parent = CWnd::GetDesktopWindow();
    else if (CIWindowCtrl* owner = m_registry.GetMainWindow(nullptr))
        parent = owner->GetWnd();
    // 6.
    CIWindowCtrl* main = m_windowKind->MakeMainWindow(parent, &elem);
    if (!main)
        return nullptr;
    main->SetClientEventHandler(this);
    if (top)
        m_windowKind->MakeTopWindow(main);
    // 7.
    m_registry.Add(main, wid, CTRL_TYPE_MAIN, -1);
    if (visible)
        m_registry.QueueVisibleWindow(wid);
    m_registry.AddMainWindow(main, wid);
    // 8.
    CentreWindow(main->GetWnd());
    // 9. The menu bar, context menu and macro set of the window.
    m_windowKind->SetMessage(main, kSkinCommandMessage, this);
    MenuChanged(main->GetWnd(), 0);
    MenuChanged(main->GetWnd(), 1);
    MacroSetChanged(dynamic_cast<CIMainCtrl*>(main));
    // 10. The other windows of the skin.
    if (top) {
        for (int w = 0; w < m_skin->GetWindowCount(); ++w) {
            IWindow* other = m_skin->GetWindow(w);
            if (other == window)
                continue;
            IMainElem* own = other->GetMainElem();
            if (!own)
                continue;
            const char* otherId = own->id.Get();
            if (own->isPane) {
                if (!m_registry.FindPaneKeeper(otherId))
                    BuildPane(nullptr, otherId, nullptr);
            } else {
                BuildWindows(otherId, nullptr);
            }
        }
    }
    // 11. Controls laid out against the window's designed size.
    CRect design(0, 0, elem.size.cx, elem.size.cy);
    main->SetFakeRect(&design);
    BuildControls(wid, wname, main->GetWnd());
    main->SetFakeRect(nullptr);
    // 12. The default map, output sent before the skin, the prompt text and
    // the world's title (the load applies the saved parameters itself).
    if (top)
        SetupDefaultMap(m_registry.FindElementByWnd(main->GetWnd(), CTRL_TYPE_MAIN), main, 0);
    // 13.
    main->Update(&elem, 0);
    // 14. Map controls switch to software rendering once maps exist.
    if (m_windowKind->IsTranslucent(main)) {
        m_layered = 1;
        for (int i = 0; i < m_registry.GetCount(); ++i) {
            ElemEntry* e = m_registry.GetAt(i);
            if (e->type == CTRL_TYPE_MAP && ElemRegistry::IsAlive(e->control)) {
                CClientMapCtrl* map = static_cast<CClientMapCtrl*>(e->control);
                if (map->GetRenderMode() != 0)
                    map->SetRenderMode(0);
            }
        }
    }
    // 15.
    return main;
}

CIWindowCtrl* CWclientDlg::BuildPane(CIWindowCtrl* keeper, const char* id, const char* name)
{
    // 1.
    CString pid = id ? id : "";
    CString pname = name ? name : (const char*)pid;
    if (CIWindowCtrl* existing = m_registry.GetMainWindow(pid))
        return existing;
    // 2.
    IWindow* window = FindSkinWindow(m_skin, pname);
    if (!window)
        return nullptr;
    // 3.
    IMainElem elem;
    if (IMainElem* own = window->GetMainElem())
        elem = *own;
    elem.isDefault = 0;
    elem.id = (const char*)pid;
    // 4. No window kind: a status line.
    CIWindowCtrl* pane =
        m_windowKind ? m_windowKind->MakePane(keeper ? keeper->GetWnd() : nullptr, &elem) : nullptr;
    if (!pane) {
        CString line;
        line.Format("%s: Element %s not found.\n", "PANE", (const char*)pid);
        PutsStatus_CIO(line);
        return nullptr;
    }
    m_windowKind->SetKeeper(pane, keeper);
    pane->SetClientEventHandler(this);
    // A pane shows only inside a container, which shows it; until one takes
    // it, it waits hidden.
    if (!keeper && pane->GetWnd() && pane->GetWnd()->GetSafeHwnd())
        pane->GetWnd()->ShowWindow(SW_HIDE);
    // 5.
    ElemEntry* entry = m_registry.Add(pane, pid, CTRL_TYPE_MAIN, -1);
    m_registry.AddAbandonedPane(*entry);
    // 6.
    BuildControls(pid, pname, pane->GetWnd());
    return pane;
}

CIWindowCtrl* CWclientDlg::CreateBrowserWindow(const char* id)
{
    if (!m_windowKind || !GetCtrlMaker(CTRL_TYPE_BROWSER)) {
        CString line;
        line.Format("%s: Element %s not found.\n", KindName(CTRL_TYPE_BROWSER), id ? id : "");
        PutsStatus_CIO(line);
        return nullptr;
    }
    // 1.
    IMainElem elem;
    elem.id = id;
    elem.pos = IPosition(-1, -1);
    elem.size = ISize(400, 400);
    elem.isVisible = 0;
    elem.statusBar = 0;
    // 2.
    IBrowserElem browser;
    browser.id = "browser";
    browser.pos = IPosition(0, 0);
    browser.size = ISize(0, 0);
    browser.anchor1 = IPosition(0, 0);
    browser.anchor2 = IPosition(100, 100);
    browser.useTitle = 1;
    // 3.
    CIWindowCtrl* owner = m_registry.GetMainWindow(nullptr);
    CIWindowCtrl* main = m_windowKind->MakeMainWindow(owner ? owner->GetWnd() : this, &elem);
    if (!main)
        return nullptr;
    CentreWindow(main->GetWnd());
    m_windowKind->SetMessage(main, kSkinCommandMessage, this);
    main->SetClientEventHandler(this);
    // 4.
    m_registry.Add(main, id, CTRL_TYPE_MAIN, -1);
    m_registry.AddMainWindow(main, id);
    // 5.
    CreateControl(&browser, id, main->GetWnd());
    // 6.
    return main;
}

CMenu* CWclientDlg::BuildMenu(const char* name, const char* id)
{
    // 1.
    const char* mid = id ? id : name;
    if (CMenu* existing = m_registry.FindMenu(mid))
        return existing;
    // 2.
    IMenu* skinMenu = m_skin ? m_skin->FindMenu(name) : nullptr;
    if (!skinMenu)
        return nullptr;
    // 3.
    IMenuElem elem;
    elem.id = (id && (!name || std::strcmp(id, name) != 0)) ? id : skinMenu->name.Get();
    // 4. Item codes count up from 4000.
    CIMenuCtrl* top = new CIMenuCtrl(nullptr, -1, &elem);
    top->SetClientEventHandler(this);
    top->SetFirstCode(kFirstMenuCode);
    // 5.
    for (int i = 0; i < skinMenu->GetCount(); ++i)
        if (IMenuElem* item = skinMenu->GetMenuElem(i))
            new CIMenuCtrl(top, -1, item);
    // 6.
    m_registry.AddMenu(top->GetMenu(), mid ? mid : "", top);
    return top->GetMenu();
}

// A main window's menu bar (which 0) is the skin menu its element names,
// built on first use; none when it names none. A context menu (which 1) is
// built for later use. The window keeps its place and size.
void CWclientDlg::MenuChanged(CWnd* wnd, int which)
{
    // Only a main window has menus here: a control's own change (each one
    // made) needs no look through the registry.
    if (!wnd || !dynamic_cast<CIMainCtrl*>(CWnd::FromHandlePermanent(wnd->GetSafeHwnd())))
        return;
    ElemEntry* entry = m_registry.FindElementByWnd(wnd, CTRL_TYPE_MAIN);
    CIMainCtrl* main = entry ? dynamic_cast<CIMainCtrl*>(entry->control) : nullptr;
    if (!main || !main->GetSafeHwnd())
        return;
    CRect place;
    main->GetPos(place);
    CString name;
    if (which == 1)
        main->GetContextMenu(name);
    else
        main->GetMenu(name);
    CMenu* menu = name.IsEmpty() ? nullptr : BuildMenu(name, nullptr);
    if (menu && menu->GetMenuItemCount() <= 0)
        menu = nullptr;
    if (which != 0)
        return;
    HMENU now = ::GetMenu(main->GetSafeHwnd());
    HMENU want = menu ? menu->GetSafeHmenu() : nullptr;
    if (now == want)
        return;
    ::SetMenu(main->GetSafeHwnd(), want);
    ::DrawMenuBar(main->GetSafeHwnd());
    main->SetPos(place);
}

IMacroInfo* CWclientDlg::BuildMacroSet(const char* name, const char* id)
{
    // 1.
    const char* mid = id ? id : name;
    if (IMacroInfo* existing = m_registry.FindMacroSet(mid))
        return existing;
    // 2.
    IMacro* macro = m_skin ? m_skin->FindMacro(name) : nullptr;
    if (!macro)
        return nullptr;
    // 3-4. The skin's macros with the player's and the default macros (as
    // ApplyLocalMacros gives them), copied in order into the set kept.
    IMacroInfo working;
    working.FromIMacro(macro);
    ApplyLocalTo(&working);
    IMacroInfo* set = new IMacroInfo;
    *set = working;
    set->ScanForChars();
    // 5.
    m_registry.AddMacroSet(set, mid ? mid : "", 0);
    return set;
}

// A main window takes the macro set its element names (built on first use);
// a window without one, or naming none the skin has, gets no set.
void CWclientDlg::MacroSetChanged(CIMainCtrl* main)
{
    if (!main)
        return;
    CString name;
    main->GetMacro(name);
    main->SetMacroTable(name.IsEmpty() ? nullptr : BuildMacroSet(name, nullptr));
}

// ---- call-backs handed to views ----

int StatusTextCallback(CWnd* view, const char* text)
{
    CWclientDlg* dlg = g_clientDlg;
    CWnd* owner = (dlg && view && view->GetSafeHwnd()) ? view->GetParentOwner() : nullptr;
    if (!owner || owner->GetSafeHwnd() == dlg->GetSafeHwnd())
        return 1;
    ElemEntry* main = dlg->FindElementByWnd(owner, CTRL_TYPE_MAIN);
    if (main && dlg->GetWindowKind())
        dlg->GetWindowKind()->SetStatusText(main->control, text);
    return 1;
}

// Every link followed in an output view goes to OpenLink.
int OutputLinkCallback(CWnd*, const char* link)
{
    if (g_clientDlg)
        g_clientDlg->OpenLink(link);
    return 1;
}

int CWclientDlg::IsHardwareModeOn(const char* value)
{
    CString v = value ? value : GetConfig("graphics-hwmode", "on", 1);
    v.MakeLower();
    return v == "off" ? 0 : 1;
}
