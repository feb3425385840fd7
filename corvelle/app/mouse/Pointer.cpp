// The mouse pointer: the kind the core asks for an object, the five pointers
// the world sets, the program's drag and drop cursors and cursors made from
// the world's icons, cached per registry slot.
#include "app/WclientDlg.h"

#include "app/mouse/mouse_res.h"
#include "controls/base/IWindowCtrl.h"

namespace {

// LR_SHARED leaves the cursor with the system, so it must not be destroyed and does not belong in
// the cursor cache.
HCURSOR ProgramCursor(int id)
{
    return static_cast<HCURSOR>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_CURSOR, 0, 0,
                                             LR_DEFAULTSIZE | LR_SHARED));
}

// An icon of the list turned into a cursor with the hot spot given.
HCURSOR CursorFromIcon(HICON icon, int hotX, int hotY)
{
    // Takes over the icon: it is destroyed before returning, whether or not a cursor could be
    // made. The caller owns the cursor returned.
    if (!icon)
        return nullptr;
    ICONINFO info = {};
    HCURSOR out = nullptr;
    if (::GetIconInfo(icon, &info)) {
        // fIcon set to FALSE makes CreateIconIndirect build a cursor, which is what gives the hot
        // spot its effect.
        info.fIcon = FALSE;
        info.xHotspot = static_cast<DWORD>(hotX);
        info.yHotspot = static_cast<DWORD>(hotY);
        out = static_cast<HCURSOR>(::CreateIconIndirect(&info));
        // GetIconInfo creates both bitmaps for the caller. CreateIconIndirect copies them, so they
        // can be deleted once the cursor is made.
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
    }
    ::DestroyIcon(icon);
    return out;
}

} // namespace

void CWclientDlg::SetPointerState_CIO(unsigned short overridePointer, unsigned short defaultPointer,
                                      unsigned short overPointer, unsigned short dragPointer,
                                      unsigned short dropPointer)
{
    unsigned short slots[5] = {overridePointer, defaultPointer, overPointer, dragPointer, dropPointer};
    for (int i = 0; i < 5; ++i)
        m_mouse.pointers[i] = slots[i];
    // The new pointers take effect at once for the tracked object, without waiting for a mouse
    // move.
    UpdatePointer(m_mouse.tracked, m_mouse.trackedMode);
}

// Asks the core again for the tracked object, so a pointer that changed is shown while the mouse
// rests. After ResetPointer nothing is tracked and this does nothing.
void CWclientDlg::TickUpdatePointer()
{
    if (!m_mouse.tracked.IsNull())
        UpdatePointer(m_mouse.tracked, m_mouse.trackedMode);
}

// Destroys the cursors made from icons and empties the cache, so no later lookup can return a
// destroyed handle. current is cleared because it may be one of them.
void CWclientDlg::ForgetPointers()
{
    for (unsigned short& p : m_mouse.pointers)
        p = 0xFFFF;
    for (auto& c : m_mouse.cursors) {
        if (c.second.plain)
            ::DestroyCursor(c.second.plain);
        if (c.second.drag)
            ::DestroyCursor(c.second.drag);
    }
    m_mouse.cursors.clear();
    m_mouse.current = nullptr;
    m_mouse.tracked.Clear();
    m_mouse.trackedMode = 0;
}

// Makes a new cursor from the slot's image, with the drag mark merged over it on request. Null
// means no slot, no image yet or a failed step. The caller owns the result.
HCURSOR CWclientDlg::MakeIconCursor(unsigned short slot, int withDragMark)
{
    if (slot == 0xFFFF)
        return nullptr;
    CImageList* list = m_renderManager.GetImageList();
    int index = list ? m_renderManager.GetImageIndex(slot) : -1;
    if (index < 0 || !list->GetSafeHandle())
        return nullptr;
    HIMAGELIST images = list->GetSafeHandle();
    int w = 32, h = 32;
    ImageList_GetIconSize(images, &w, &h);
    // The middle of the image is the hot spot unless the icon has its own, so a 32 x 32 icon gets
    // 16, 16.
    int hotX = w / 2, hotY = h / 2;
    int hx = 0, hy = 0;
    if (m_renderManager.GetIconHotSpot(slot, &hx, &hy)) {
        hotX = hx;
        hotY = hy;
    }
    if (!withDragMark)
        return CursorFromIcon(ImageList_GetIcon(images, index, ILD_NORMAL), hotX, hotY);
    // The drag mark joins the list for the merge only.
    HICON mark = static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_DRAG_MARK),
                                                  IMAGE_ICON, w, h, 0));
    if (!mark)
        return nullptr;
    int markIndex = ImageList_AddIcon(images, mark);
    ::DestroyIcon(mark);
    if (markIndex < 0)
        return nullptr;
    HCURSOR out = nullptr;
    // The merge gives a new list holding a single image, hence index 0 below.
    if (HIMAGELIST merged = ImageList_Merge(images, index, images, markIndex, 0, 0)) {
        out = CursorFromIcon(ImageList_GetIcon(merged, 0, ILD_NORMAL), hotX, hotY);
        ImageList_Destroy(merged);
    }
    // The mark was added at the end of the render manager's own list, so it is removed again to
    // keep that list as it was.
    ImageList_Remove(images, markIndex);
    return out;
}

HCURSOR CWclientDlg::GetPointerCursor(unsigned short slot)
{
    if (slot == 0xFFFF)
        return nullptr;
    MouseState::Cursors& c = m_mouse.cursors[slot];
    // Only a success is remembered. If the image is not available yet, the flag stays 0 and the
    // next call tries again.
    if (!c.plainMade) {
        c.plain = MakeIconCursor(slot, 0);
        c.plainMade = c.plain != nullptr;
    }
    return c.plain;
}

HCURSOR CWclientDlg::GetDragCursor(unsigned short slot)
{
    if (slot == 0xFFFF)
        return nullptr;
    MouseState::Cursors& c = m_mouse.cursors[slot];
    if (!c.dragMade) {
        c.drag = MakeIconCursor(slot, 1);
        c.dragMade = c.drag != nullptr;
    }
    return c.drag;
}

// A null cursor falls back to the world's default pointer, then to the arrow. Unlike ApplyPointer,
// this does not update current.
void CWclientDlg::ShowCursorFor(HCURSOR cursor)
{
    if (!cursor)
        cursor = GetPointerCursor(m_mouse.pointers[kPointerDefault]);
    if (!cursor)
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
    ::SetCursor(cursor);
}

// A refusal by the core is treated as the default kind with no slot, whatever the call left in the
// two variables.
void CWclientDlg::UpdatePointer(Cid object, int mode)
{
    PointerEnum kind = POINTER_DEFAULT;
    unsigned short slot = 0xFFFF;
    if (!GetCidPointer(object, static_cast<PointerModeEnum>(mode), &kind, &slot)) {
        kind = POINTER_DEFAULT;
        slot = 0xFFFF;
    }
    ApplyPointer(object, mode, kind, slot);
}

// The override pointer wins, then the kind, then the world's default pointer, then the arrow. Each
// step runs only while no cursor has been found, so a slot whose image is missing falls through to
// the next choice.
void CWclientDlg::ApplyPointer(Cid object, int mode, int kind, unsigned short slot)
{
    m_mouse.tracked = object;
    m_mouse.trackedMode = mode;
    const unsigned short* p = m_mouse.pointers;
    HCURSOR cursor = nullptr;
    // 1.
    if (p[kPointerOverride] != 0xFFFF)
        cursor = GetPointerCursor(p[kPointerOverride]);
    // 2.
    if (!cursor) {
        // Picks by mode: 0 for over, 1 for drag, anything else for drop. Without a drop pointer
        // the world's drag pointer is used with the drag mark, and after that the program's own
        // cursor.
        auto byMode = [&]() -> HCURSOR {
            if (mode == 0) {
                HCURSOR c = GetPointerCursor(p[kPointerOver]);
                return c ? c : ::LoadCursor(nullptr, IDC_CROSS);
            }
            if (mode == 1) {
                HCURSOR c = GetPointerCursor(p[kPointerDrag]);
                return c ? c : ProgramCursor(IDC_DRAG_POINTER);
            }
            HCURSOR c = GetPointerCursor(p[kPointerDrop]);
            if (!c)
                c = GetDragCursor(p[kPointerDrag]);
            return c ? c : ProgramCursor(IDC_DROP_POINTER);
        };
        switch (kind) {
        // Leaves cursor null on purpose, so that step 3 picks the default pointer.
        case POINTER_DEFAULT: break;
        case POINTER_MODE: cursor = byMode(); break;
        case POINTER_ICON:
            cursor = GetPointerCursor(slot);
            if (!cursor)
                cursor = byMode();
            break;
        case POINTER_DRAG: cursor = ProgramCursor(IDC_DRAG_POINTER); break;
        case POINTER_DROP: cursor = ProgramCursor(IDC_DROP_POINTER); break;
        case POINTER_ARROW: cursor = ::LoadCursor(nullptr, IDC_ARROW); break;
        case POINTER_CROSS: cursor = ::LoadCursor(nullptr, IDC_CROSS); break;
        case POINTER_HAND: cursor = ::LoadCursor(nullptr, IDC_HAND); break;
        default:
            // A kind the program does not know keeps the cursor shown now.
            return;
        }
    }
    // 3.
    if (!cursor)
        cursor = GetPointerCursor(p[kPointerDefault]);
    if (!cursor)
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
    // 4.
    ::SetCursor(cursor);
    m_mouse.current = cursor;
}

void CWclientDlg::ResetPointer()
{
    m_mouse.tracked.Clear();
    m_mouse.trackedMode = 0;
    ShowCursorFor(nullptr);
}

// The source's drag pointer decides first: if it is the default kind, the target gets its ordinary
// pointer. Otherwise a drop pointer is shown over a control that accepts drops, and the source's
// drag pointer elsewhere.
void CWclientDlg::UpdateDragPointer(Cid source, Cid target, int skipDropTest, CWnd* wnd, const char*)
{
    // 1.
    PointerEnum k1 = POINTER_DEFAULT;
    unsigned short s1 = 0xFFFF;
    if (!GetCidPointer(source, POINTER_MODE_DRAG, &k1, &s1))
        k1 = POINTER_DEFAULT;
    if (k1 == POINTER_DEFAULT) {
        UpdatePointer(target, 0);
        return;
    }
    // 2.
    ElemEntry* e = nullptr;
    // Climbs from the window under the pointer to the nearest registered element. GetParent can
    // return the owner of a popup window, so the GA_ROOT test stops the climb at the top-level
    // window.
    if (!skipDropTest)
        for (CWnd* w = wnd; w && !e; w = w->GetParent()) {
            e = FindElementByWnd(w, -1);
            if (!w->GetParent() || w->GetSafeHwnd() == ::GetAncestor(w->GetSafeHwnd(), GA_ROOT))
                break;
        }
    int zone = 0;
    if (e && ElemRegistry::IsAlive(e->control))
        e->control->GetDropZone(zone);
    else
        e = nullptr;
    // 3.
    if (!skipDropTest && e && zone && (e->type != 7 || CidIsDropZone(target))) {
        PointerEnum k2 = POINTER_DEFAULT;
        unsigned short s2 = 0xFFFF;
        if (!GetCidPointer(source, POINTER_MODE_DROP, &k2, &s2))
            k2 = POINTER_DEFAULT;
        // If either kind is an icon, the cursor is that icon with the drag mark, and the drop icon
        // is preferred to the drag icon.
        if (k2 == POINTER_ICON || k1 == POINTER_ICON) {
            m_mouse.tracked = source;
            m_mouse.trackedMode = 2;
            ShowCursorFor(GetDragCursor(k2 == POINTER_ICON ? s2 : s1));
        } else {
            ApplyPointer(target, 2, k1, s1);
        }
        return;
    }
    // 4.
    ApplyPointer(source, 1, k1, s1);
}
