/*
 * Wraps Win32 menu handles in CMenu objects and passes menu operations on to USER32. One shared
 * map ties handles to wrappers: Attach records the calling object as a handle's permanent wrapper,
 * while FromHandle makes temporary ones that DeleteTempMap later drops. Destroying or deleting a
 * menu first takes the temporary wrappers of its submenus out of the map, because USER32 destroys
 * submenus together with their parent.
 */
#include "cl_menu.h"

#include <vector>

#include "cl_gdi.h"
#include "gdi_handlemap.h"
#include "cl_wnd.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

ClHandleMap<HMENU, CMenu>& MenuMap()
{
    static ClHandleMap<HMENU, CMenu> map(&CMenu::DeleteTempMap);
    return map;
}

// A null bitmap gives a null handle, so SetMenuItemBitmaps can be given null for either state,
// which USER32 takes as no picture for that state.
HBITMAP BitmapOf(const CBitmap* bitmap)
{
    return bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr;
}

} // namespace

// The wrapper owns its menu: the handle dies with the object unless Detach gave it up first.
CMenu::~CMenu()
{
    DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    return MenuMap().FromHandle(hMenu, [](HMENU h) {
        CMenu* m = new CMenu;
        m->m_hMenu = h;
        return m;
    });
}

void CMenu::DeleteTempMap()
{
    // Clearing m_hMenu makes DestroyMenu in the destructor return at once, so dropping a temporary
    // wrapper leaves the menu itself alive.
    MenuMap().DeleteTemps([](CMenu* m) { m->m_hMenu = nullptr; });
}

BOOL CMenu::Attach(HMENU hMenu)
{
    // The create and load methods pass their results straight in, so a failed USER32 call arrives
    // as null and becomes FALSE here.
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    MenuMap().SetPermanent(hMenu, this);
    return TRUE;
}

// Hands ownership to the caller: with m_hMenu cleared, the destructor no longer destroys the menu.
// An empty wrapper returns null.
HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h)
        MenuMap().Release(h, this);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(LPCSTR resourceName)
{
    HINSTANCE inst = AfxFindResourceHandle(resourceName, MAKEINTRESOURCEA(4) /* RT_MENU */);
    return Attach(::LoadMenuA(inst, resourceName));
}

BOOL CMenu::LoadMenuIndirect(const void* menuTemplate)
{
    return menuTemplate ? Attach(::LoadMenuIndirectA(menuTemplate)) : FALSE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    HMENU h = m_hMenu;
    // Temporary wrappers of submenus must not outlive their handles.
    std::vector<HMENU> stack{h};
    // Walks the whole menu tree with an explicit stack while the handles are still valid, since
    // submenus cannot be listed after the parent is destroyed.
    while (!stack.empty()) {
        HMENU m = stack.back();
        stack.pop_back();
        // The count is -1 on failure, in which case the loop below does not run.
        int n = ::GetMenuItemCount(m);
        for (int i = 0; i < n; ++i)
            if (HMENU sub = ::GetSubMenu(m, i)) {
                if (CMenu* t = MenuMap().LookupTemporary(sub)) {
                    MenuMap().Release(sub, t);
                    t->m_hMenu = nullptr;
                }
                stack.push_back(sub);
            }
    }
    // Detach clears m_hMenu, which is why the handle was saved in h; the map entry goes before the
    // handle dies.
    Detach();
    return ::DestroyMenu(h);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    return ::AppendMenuA(m_hMenu, flags, idNewItem, newItem);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, const CBitmap* bitmap)
{
    // With MF_BITMAP the string argument carries the bitmap handle, hence the cast.
    return ::AppendMenuA(m_hMenu, flags | MF_BITMAP, idNewItem, reinterpret_cast<LPCSTR>(BitmapOf(bitmap)));
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    return ::InsertMenuA(m_hMenu, position, flags, idNewItem, newItem);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idNewItem, const CBitmap* bitmap)
{
    return ::InsertMenuA(m_hMenu, position, flags | MF_BITMAP, idNewItem,
                         reinterpret_cast<LPCSTR>(BitmapOf(bitmap)));
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    return ::ModifyMenuA(m_hMenu, position, flags, idNewItem, newItem);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idNewItem, const CBitmap* bitmap)
{
    return ::ModifyMenuA(m_hMenu, position, flags | MF_BITMAP, idNewItem,
                         reinterpret_cast<LPCSTR>(BitmapOf(bitmap)));
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    return ::RemoveMenu(m_hMenu, position, flags);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    // A submenu destroyed with its item takes its temporary wrapper along.
    HMENU sub = nullptr;
    // GetSubMenu takes only positions, so an item named by command ID has its submenu looked up
    // through GetMenuItemInfoA instead.
    if (flags & MF_BYPOSITION) {
        sub = ::GetSubMenu(m_hMenu, static_cast<int>(position));
    } else {
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_SUBMENU;
        if (::GetMenuItemInfoA(m_hMenu, position, FALSE, &mii))
            sub = mii.hSubMenu;
    }
    if (sub)
        if (CMenu* t = MenuMap().LookupTemporary(sub)) {
            MenuMap().Release(sub, t);
            t->m_hMenu = nullptr;
        }
    return ::DeleteMenu(m_hMenu, position, flags);
}

BOOL CMenu::InsertMenuItem(UINT item, LPMENUITEMINFOA info, BOOL byPos)
{
    return ::InsertMenuItemA(m_hMenu, item, byPos, info);
}

BOOL CMenu::GetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos)
{
    return ::GetMenuItemInfoA(m_hMenu, item, byPos, info);
}

BOOL CMenu::SetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos)
{
    return ::SetMenuItemInfoA(m_hMenu, item, byPos, info);
}

BOOL CMenu::SetMenuItemBitmaps(UINT position, UINT flags, const CBitmap* unchecked, const CBitmap* checked)
{
    return ::SetMenuItemBitmaps(m_hMenu, position, flags, BitmapOf(unchecked), BitmapOf(checked));
}

UINT CMenu::CheckMenuItem(UINT idCheckItem, UINT check)
{
    // A missing item gives -1 from USER32, which the caller sees as 0xFFFFFFFF.
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, idCheckItem, check));
}

BOOL CMenu::CheckMenuRadioItem(UINT idFirst, UINT idLast, UINT idItem, UINT flags)
{
    return ::CheckMenuRadioItem(m_hMenu, idFirst, idLast, idItem, flags);
}

UINT CMenu::EnableMenuItem(UINT idEnableItem, UINT enable)
{
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, idEnableItem, enable));
}

BOOL CMenu::SetDefaultItem(UINT item, BOOL byPos)
{
    return ::SetMenuDefaultItem(m_hMenu, item, byPos);
}

UINT CMenu::GetDefaultItem(UINT flags, BOOL byPos)
{
    return ::GetMenuDefaultItem(m_hMenu, byPos, flags);
}

UINT CMenu::GetMenuState(UINT id, UINT flags) const
{
    return ::GetMenuState(m_hMenu, id, flags);
}

int CMenu::GetMenuString(UINT idItem, LPSTR text, int maxCount, UINT flags) const
{
    // Ended up front so that a failed call leaves an empty string instead of old buffer contents.
    if (text && maxCount > 0)
        text[0] = '\0';
    return ::GetMenuStringA(m_hMenu, idItem, text, maxCount, flags);
}

int CMenu::GetMenuString(UINT idItem, CString& text, UINT flags) const
{
    text.Empty();
    // A null buffer asks for the length without the terminator: for "Open" n is 4, buf gets 5
    // bytes and the second call is told 5. A missing or empty text leaves the string empty.
    int n = ::GetMenuStringA(m_hMenu, idItem, nullptr, 0, flags);
    if (n <= 0)
        return 0;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    n = ::GetMenuStringA(m_hMenu, idItem, buf.data(), n + 1, flags);
    text = CString(buf.data(), n);
    return n;
}

UINT CMenu::GetMenuItemID(int pos) const
{
    return ::GetMenuItemID(m_hMenu, pos);
}

int CMenu::GetMenuItemCount() const
{
    return ::GetMenuItemCount(m_hMenu);
}

CMenu* CMenu::GetSubMenu(int pos) const
{
    return FromHandle(::GetSubMenu(m_hMenu, pos));
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, wnd ? wnd->GetSafeHwnd() : nullptr, rect);
}

BOOL CMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* wnd, LPTPMPARAMS params)
{
    return ::TrackPopupMenuEx(m_hMenu, flags, x, y, wnd ? wnd->GetSafeHwnd() : nullptr, params);
}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
