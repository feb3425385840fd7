/*
 * Turns menus into owner-drawn ones with an icon column, and measures and draws their items.
 * LoadMenu, CreatePopupMenu and AppendItem give every converted entry an Item record whose address
 * becomes the entry's item data. The static functions get from a menu message back to its object
 * through a list of all live menus: they match the item data or the menu handle and pass the work
 * on. Icons attach to existing items by command id, so a toolbar is loaded after the menu is
 * filled. Draw mode, colour key and icon size are shared by all menus.
 */
#include "ownermenu/OwnerMenu.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

int g_drawMode = COwnerMenu::DrawFlat;
COLORREF g_bitmapBackground = RGB(192, 192, 192);
SIZE g_iconSize = {16, 16};
// Built on first use, so a global menu can register from its constructor whatever the order of
// initialisation, and the list outlives that menu.
std::vector<COwnerMenu*>& KitMenus()
{
    static std::vector<COwnerMenu*> menus;
    return menus;
}

// The toolbar resource: version 1, image width, height, count, then ids.
struct ToolbarHeader {
    WORD version, width, height, count;
};

// An icon cut from a bitmap strip at index i, with the colour key as mask.
HICON IconFromStrip(HBITMAP strip, int i, int w, int h, COLORREF key)
{
    HDC screen = ::GetDC(nullptr);
    HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
    HBITMAP colour = ::CreateCompatibleBitmap(screen, w, h);
    HBITMAP mask = ::CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ os = ::SelectObject(src, strip), od = ::SelectObject(dst, colour);
    ::BitBlt(dst, 0, 0, w, h, src, i * w, 0, SRCCOPY);
    ::SelectObject(dst, mask);
    // The mask is white where the strip shows the key colour: a set mask bit keeps the screen
    // there, a clear one lets the icon through.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool clear = ::GetPixel(src, i * w + x, y) == key;
            ::SetPixel(dst, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
    // Transparent pixels of the colour bitmap become black for the icon's XOR.
    ::SelectObject(dst, colour);
    // XOR with black leaves the screen unchanged, whereas the key colour left here would tint the
    // transparent pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (::GetPixel(src, i * w + x, y) == key)
                ::SetPixel(dst, x, y, RGB(0, 0, 0));
    ::SelectObject(src, os);
    ::SelectObject(dst, od);
    ICONINFO ii = {};
    ii.fIcon = TRUE;
    ii.hbmColor = colour;
    ii.hbmMask = mask;
    // The icon gets its own copies of both bitmaps, so they are deleted here; the caller owns the
    // icon.
    HICON icon = ::CreateIconIndirect(&ii);
    ::DeleteObject(colour);
    ::DeleteObject(mask);
    ::DeleteDC(src);
    ::DeleteDC(dst);
    ::ReleaseDC(nullptr, screen);
    return icon;
}

// The text of an item up to a tab, and the accelerator after it.
void SplitTab(const std::string& text, std::string& label, std::string& accel)
{
    // "&Open\tCtrl+O" gives "&Open" and "Ctrl+O". Without a tab the position is npos, so the label
    // takes the whole text and the accelerator stays empty.
    size_t tab = text.find('\t');
    label = text.substr(0, tab);
    accel = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

} // namespace

COwnerMenu::COwnerMenu() { KitMenus().push_back(this); }

COwnerMenu::~COwnerMenu()
{
    // Items and icons are released while the object is still complete; then it leaves the list, so
    // the static lookups cannot reach a dead menu.
    DestroyMenu();
    auto& all = KitMenus();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// These settings are read when an item is measured or drawn, except the bitmap background, which
// is the transparent colour LoadToolbar uses when it cuts the icons. Set that one before loading.
void COwnerMenu::SetMenuDrawMode(int mode) { g_drawMode = mode; }
int COwnerMenu::GetMenuDrawMode() { return g_drawMode; }
void COwnerMenu::SetBitmapBackground(COLORREF colour) { g_bitmapBackground = colour; }
COLORREF COwnerMenu::GetBitmapBackground() { return g_bitmapBackground; }
void COwnerMenu::SetIconSize(int cx, int cy)
{
    g_iconSize.cx = cx > 0 ? cx : 16;
    g_iconSize.cy = cy > 0 ? cy : 16;
}
SIZE COwnerMenu::GetIconSize() { return g_iconSize; }

// Releases the records, the icon copies and the handle list, then the menu itself, which takes its
// submenus with it. Without a menu there is nothing to destroy and the result is TRUE, so the
// loading functions can call this first on a fresh object.
BOOL COwnerMenu::DestroyMenu()
{
    for (Item* item : m_items)
        delete item;
    m_items.clear();
    for (HICON icon : m_images)
        ::DestroyIcon(icon);
    m_images.clear();
    m_menus.clear();
    return m_hMenu ? CMenu::DestroyMenu() : TRUE;
}

// Compares addresses only and never follows the value, so item data of a menu that is not ours
// simply finds nothing.
COwnerMenu::Item* COwnerMenu::ItemOf(ULONG_PTR data) const
{
    for (Item* item : m_items)
        if (reinterpret_cast<ULONG_PTR>(item) == data)
            return item;
    return nullptr;
}

void COwnerMenu::MakeOwnerDrawn(HMENU menu)
{
    // Submenus are recorded too, because FindKitMenu has to recognise the handle of whichever
    // popup is open.
    m_menus.push_back(menu);
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        MENUITEMINFOA mi = {};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA;
        mi.dwTypeData = text;
        mi.cch = sizeof text - 1;
        if (!::GetMenuItemInfoA(menu, (UINT)i, TRUE, &mi))
            continue;
        Item* item = new Item;
        item->text = text;
        item->id = mi.wID;
        item->separator = (mi.fType & MFT_SEPARATOR) != 0;
        item->popup = mi.hSubMenu != nullptr;
        item->menu = menu;
        m_items.push_back(item);
        MENUITEMINFOA set = {};
        set.cbSize = sizeof set;
        set.fMask = MIIM_FTYPE | MIIM_DATA;
        // The other type bits, such as the separator's, are kept; only the drawing moves to the
        // owner. The text now lives in the Item, where drawing and the shortcut search read it.
        set.fType = (mi.fType & ~MFT_STRING) | MFT_OWNERDRAW;
        set.dwItemData = reinterpret_cast<ULONG_PTR>(item);
        ::SetMenuItemInfoA(menu, (UINT)i, TRUE, &set);
        // Goes down the tree, so one call on the top menu converts every level.
        if (mi.hSubMenu)
            MakeOwnerDrawn(mi.hSubMenu);
    }
}

BOOL COwnerMenu::LoadMenu(UINT id)
{
    DestroyMenu();
    if (!CMenu::LoadMenu(id))
        return FALSE;
    MakeOwnerDrawn(m_hMenu);
    return TRUE;
}

BOOL COwnerMenu::CreatePopupMenu()
{
    DestroyMenu();
    if (!CMenu::CreatePopupMenu())
        return FALSE;
    m_menus.push_back(m_hMenu);
    return TRUE;
}

BOOL COwnerMenu::AppendItem(UINT flags, UINT_PTR id, const char* text, HICON icon)
{
    if (!m_hMenu)
        return FALSE;
    Item* item = new Item;
    item->text = text ? text : "";
    item->separator = (flags & MF_SEPARATOR) != 0;
    item->popup = (flags & MF_POPUP) != 0;
    // For a popup the id parameter carries the submenu's handle, not a command, so no command is
    // recorded.
    item->id = item->popup ? 0 : (UINT)id;
    item->menu = m_hMenu;
    if (icon) {
        // The menu keeps a copy, so the caller still owns the icon passed in. Copies are freed in
        // DestroyMenu.
        m_images.push_back(::CopyIcon(icon));
        item->image = (int)m_images.size() - 1;
    }
    // With MF_OWNERDRAW the text argument becomes the item data, here the record's address. The
    // record must therefore live as long as the entry, and joins m_items only when the append
    // succeeds.
    if (!::AppendMenuA(m_hMenu, (flags & ~MF_STRING) | MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(item))) {
        delete item;
        return FALSE;
    }
    m_items.push_back(item);
    // The submenu's existing entries are converted now; ones added to it later through the plain
    // menu functions are not.
    if (item->popup)
        MakeOwnerDrawn(reinterpret_cast<HMENU>(id));
    return TRUE;
}

BOOL COwnerMenu::SetItemIcon(UINT command, HICON icon)
{
    BOOL found = FALSE;
    // Goes on after a match, since a command may stand in several submenus; each gets its own
    // copy. An icon replaced this way stays in m_images until DestroyMenu, which keeps the other
    // indexes valid.
    for (Item* item : m_items)
        if (!item->separator && !item->popup && item->id == command) {
            m_images.push_back(::CopyIcon(icon));
            item->image = (int)m_images.size() - 1;
            found = TRUE;
        }
    return found;
}

int COwnerMenu::HasIcon(UINT command) const
{
    for (Item* item : m_items)
        if (item->id == command && item->image >= 0)
            return 1;
    return 0;
}

BOOL COwnerMenu::LoadToolbar(UINT toolbarId)
{
    HINSTANCE instance = AfxFindResourceHandle(MAKEINTRESOURCEA(toolbarId), MAKEINTRESOURCEA(241));
    HRSRC res = instance ? ::FindResourceA(instance, MAKEINTRESOURCEA(toolbarId), MAKEINTRESOURCEA(241)) : nullptr;
    HGLOBAL global = res ? ::LoadResource(instance, res) : nullptr;
    const BYTE* data = global ? static_cast<const BYTE*>(::LockResource(global)) : nullptr;
    const DWORD size = res ? ::SizeofResource(instance, res) : 0;
    if (!data || size < sizeof(ToolbarHeader))
        return FALSE;
    ToolbarHeader head;
    std::memcpy(&head, data, sizeof head);
    // The size must cover the header and all ids before any is read: the header is four WORDs, so
    // 3 buttons need 8 + 6 = 14 bytes.
    if (head.version != 1 || head.width == 0 || head.height == 0 ||
        size < sizeof head + (size_t)head.count * sizeof(WORD))
        return FALSE;
    HBITMAP strip = (HBITMAP)::LoadImageA(instance, MAKEINTRESOURCEA(toolbarId), IMAGE_BITMAP, 0, 0, 0);
    if (!strip)
        return FALSE;
    BITMAP bm = {};
    ::GetObjectA(strip, sizeof bm, &bm);
    int image = 0;
    for (WORD i = 0; i < head.count; ++i) {
        WORD command;
        std::memcpy(&command, data + sizeof head + i * sizeof(WORD), sizeof command);
        if (command == 0)
            continue;   // a gap in the toolbar has no image
        // Stops when the strip has no full image left: with 16-pixel images in a 48-pixel strip,
        // the fourth command would need 64 pixels.
        if ((image + 1) * head.width > bm.bmWidth)
            break;
        // The index advances even when cutting fails, so later commands still get their own
        // images. SetItemIcon copies the icon, so this one is destroyed afterwards.
        HICON icon = IconFromStrip(strip, image++, head.width, head.height, g_bitmapBackground);
        if (icon) {
            SetItemIcon(command, icon);
            ::DestroyIcon(icon);
        }
    }
    ::DeleteObject(strip);
    return TRUE;
}

COwnerMenu* COwnerMenu::FindKitMenu(HMENU menu)
{
    if (!menu)
        return nullptr;
    for (COwnerMenu* m : KitMenus())
        if (std::find(m->m_menus.begin(), m->m_menus.end(), menu) != m->m_menus.end())
            return m;
    return nullptr;
}

BOOL COwnerMenu::MeasureKitItem(LPMEASUREITEMSTRUCT mis)
{
    if (!mis || mis->CtlType != ODT_MENU)
        return FALSE;
    // The item data alone decides which menu answers. FALSE tells the caller that the item belongs
    // to no kit menu and still needs handling.
    for (COwnerMenu* m : KitMenus())
        if (m->ItemOf(mis->itemData)) {
            m->MeasureItem(mis);
            return TRUE;
        }
    return FALSE;
}

BOOL COwnerMenu::DrawKitItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || dis->CtlType != ODT_MENU)
        return FALSE;
    for (COwnerMenu* m : KitMenus())
        if (m->ItemOf(dis->itemData)) {
            m->DrawItem(dis);
            return TRUE;
        }
    return FALSE;
}

// Owner-drawn entries have no text for the system to search, so the letter after "&" is looked up
// in the records. The result joins the item's position with MNC_EXECUTE, as WM_MENUCHAR expects; 0
// means no match.
LRESULT COwnerMenu::FindShortcut(UINT ch, UINT, HMENU menu)
{
    COwnerMenu* kit = FindKitMenu(menu);
    if (!kit)
        return 0;
    const int wanted = std::tolower((unsigned char)ch);
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOA mi = {};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_DATA;
        if (!::GetMenuItemInfoA(menu, (UINT)i, TRUE, &mi))
            continue;
        Item* item = kit->ItemOf(mi.dwItemData);
        if (!item)
            continue;
        const std::string& t = item->text;
        // Written as k + 1 < size so that a trailing "&" has no letter to read and an empty text
        // does not wrap below zero.
        for (size_t k = 0; k + 1 < t.size(); ++k) {
            if (t[k] != '&')
                continue;
            // A doubled "&" is a literal one: in "Cut && &Paste" the pair is skipped and P is the
            // shortcut.
            if (t[k + 1] == '&') {
                ++k;
                continue;
            }
            if (std::tolower((unsigned char)t[k + 1]) == wanted)
                return MAKELRESULT(i, MNC_EXECUTE);
            // Only the first marked letter of an item counts.
            break;
        }
    }
    return 0;
}

void COwnerMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    Item* item = ItemOf(mis->itemData);
    if (!item)
        return;
    if (item->separator) {
        mis->itemWidth = 0;
        mis->itemHeight = 8;
        return;
    }
    // There is no drawing context while measuring, so the screen's is borrowed. The font must be
    // the one DrawItem selects, or the text would not fit its row.
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    std::string label, accel;
    SplitTab(item->text, label, accel);
    RECT r = {0, 0, 0, 0};
    ::DrawTextA(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    RECT a = {0, 0, 0, 0};
    if (!accel.empty())
        ::DrawTextA(dc, accel.c_str(), -1, &a, DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    const int column = g_iconSize.cx + 8;
    // Icon column, label, a 16-pixel gap before any accelerator, and 8 pixels at the right. With
    // 16-pixel icons, a 40-pixel label and a 30-pixel accelerator that is 24 + 40 + 16 + 30 + 8 =
    // 118.
    mis->itemWidth = (UINT)(column + (r.right - r.left) + (accel.empty() ? 0 : 16 + (a.right - a.left)) + 8);
    int h = r.bottom - r.top + 6;
    // The taller of text and icon wins: 13-pixel text needs 19, a 16-pixel icon needs 20, so the
    // row is 20 high.
    mis->itemHeight = (UINT)std::max<int>(h, g_iconSize.cy + 4);
}

void COwnerMenu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    Item* item = ItemOf(dis->itemData);
    if (!item)
        return;
    HDC dc = dis->hDC;
    RECT r = dis->rcItem;
    // Must match the column width in MeasureItem.
    const int column = g_iconSize.cx + 8;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool grayed = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const COLORREF menu = ::GetSysColor(COLOR_MENU);
    // Painted from back to front: menu colour, shaded icon column, highlight, icon or check mark,
    // then text. The highlight covers the column as well, so it has to come after the shading.
    HBRUSH back = ::CreateSolidBrush(menu);
    ::FillRect(dc, &r, back);
    ::DeleteObject(back);
    if (g_drawMode == DrawFlat) {
        RECT col = {r.left, r.top, r.left + column, r.bottom};
        // Nine tenths of each channel: 240 becomes 216.
        COLORREF shade = RGB(GetRValue(menu) * 9 / 10, GetGValue(menu) * 9 / 10, GetBValue(menu) * 9 / 10);
        HBRUSH b = ::CreateSolidBrush(shade);
        ::FillRect(dc, &col, b);
        ::DeleteObject(b);
    }
    if (item->separator) {
        // In flat mode the line starts to the right of the shaded column; otherwise it runs the
        // full width.
        RECT line = {r.left + (g_drawMode == DrawFlat ? column : 0) + 2, r.top + (r.bottom - r.top) / 2 - 1,
                     r.right - 2, r.top + (r.bottom - r.top) / 2 + 1};
        ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    // A grayed item gets no highlight bar, so its gray text stays on the menu colour.
    if (selected && !grayed) {
        RECT sel = r;
        HBRUSH b = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
        ::FillRect(dc, &sel, b);
        ::DeleteObject(b);
    }
    // The icon takes precedence: a checked item that has one shows no check mark.
    if (item->image >= 0 && item->image < (int)m_images.size()) {
        const int x = r.left + (column - g_iconSize.cx) / 2, y = r.top + (r.bottom - r.top - g_iconSize.cy) / 2;
        ::DrawState(dc, nullptr, nullptr, (LPARAM)m_images[item->image], 0, x, y, g_iconSize.cx, g_iconSize.cy,
                    DST_ICON | (grayed ? DSS_DISABLED : 0));
    } else if (dis->itemState & ODS_CHECKED) {
        RECT mark = {r.left, r.top, r.left + column, r.bottom};
        ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextA(dc, "\x95", 1, &mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    std::string label, accel;
    SplitTab(item->text, label, accel);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    // Label and accelerator share this rectangle, one aligned left and the other right; the width
    // asked for in MeasureItem keeps them apart.
    RECT text = {r.left + column + 2, r.top, r.right - 8, r.bottom};
    // The system sets ODS_NOACCEL while shortcut underlines are to stay hidden.
    const UINT hidePrefix = (dis->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    ::DrawTextA(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | hidePrefix);
    if (!accel.empty())
        ::DrawTextA(dc, accel.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    ::SelectObject(dc, old);
}
