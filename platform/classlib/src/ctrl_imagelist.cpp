/*
 * Wraps common-control image lists in objects that own their handles. A list gets in through
 * Attach, which the Create overloads end in, and out through Detach, which DeleteImageList and the
 * destructor also use. A map shared by the process ties handles to objects: attached objects are
 * permanent entries, while FromHandle makes temporary wrappers that must never destroy the list
 * they show. The other methods pass the held handle to the matching ImageList function, and the
 * static drag methods work on the one drag image that BeginDrag sets up.
 */
#include "cl_imagelist.h"

#include "cl_gdi.h"
#include "gdi_handlemap.h"
#include "cl_wnd.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {

// Built on first use, so it does not depend on the order in which static objects of different
// files are initialised.
ClHandleMap<HIMAGELIST, CImageList>& ListMap()
{
    static ClHandleMap<HIMAGELIST, CImageList> map(&CImageList::DeleteTempMap);
    return map;
}

// Lets callers leave out a bitmap: Add(image, nullptr) hands a null mask to ImageList_Add, which
// then adds the image without one.
HBITMAP Bmp(const CBitmap* b)
{
    return b ? static_cast<HBITMAP>(b->m_hObject) : nullptr;
}

} // namespace

CImageList::~CImageList()
{
    DeleteImageList();
}

CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
    // Sets the member directly, because Attach would register the wrapper as the permanent owner.
    return ListMap().FromHandle(hImageList, [](HIMAGELIST h) {
        CImageList* l = new CImageList;
        l->m_hImageList = h;
        return l;
    });
}

void CImageList::DeleteTempMap()
{
    // Clearing the handle keeps the wrapper's destructor from destroying a list that belongs to
    // someone else.
    ListMap().DeleteTemps([](CImageList* l) { l->m_hImageList = nullptr; });
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // A null handle is refused, so a failed ImageList call in Create comes out as FALSE here.
    if (!hImageList || m_hImageList)
        return FALSE;
    m_hImageList = hImageList;
    ListMap().SetPermanent(hImageList, this);
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    if (h)
        ListMap().Release(h, this);
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detaching first removes the map entry and clears the member, so the destructor cannot
    // destroy the same list again.
    return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapID, int cx, int grow, COLORREF mask)
{
    return Create(MAKEINTRESOURCEA(bitmapID), cx, grow, mask);
}

BOOL CImageList::Create(LPCSTR bitmapID, int cx, int grow, COLORREF mask)
{
    HINSTANCE inst = AfxFindResourceHandle(bitmapID, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    // The image count follows from the bitmap's width: 64 pixels with cx of 16 gives four images.
    return Attach(ImageList_LoadImageA(inst, bitmapID, cx, grow, mask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

BOOL CImageList::Create(CImageList& list1, int image1, CImageList& list2, int image2, int dx, int dy)
{
    return Attach(ImageList_Merge(list1.m_hImageList, image1, list2.m_hImageList, image2, dx, dy));
}

BOOL CImageList::Create(CImageList* source)
{
    return source ? Attach(ImageList_Duplicate(source->m_hImageList)) : FALSE;
}

int CImageList::GetImageCount() const
{
    return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0;
}

BOOL CImageList::SetImageCount(UINT newCount)
{
    return ImageList_SetImageCount(m_hImageList, newCount);
}

BOOL CImageList::GetIconSize(int& cx, int& cy) const
{
    return ImageList_GetIconSize(m_hImageList, &cx, &cy);
}

COLORREF CImageList::SetBkColor(COLORREF color)
{
    return ImageList_SetBkColor(m_hImageList, color);
}

COLORREF CImageList::GetBkColor() const
{
    return ImageList_GetBkColor(m_hImageList);
}

BOOL CImageList::GetImageInfo(int image, IMAGEINFO* info) const
{
    return info ? ImageList_GetImageInfo(m_hImageList, image, info) : FALSE;
}

int CImageList::Add(CBitmap* image, CBitmap* mask)
{
    return ImageList_Add(m_hImageList, Bmp(image), Bmp(mask));
}

int CImageList::Add(CBitmap* image, COLORREF maskColor)
{
    return ImageList_AddMasked(m_hImageList, Bmp(image), maskColor);
}

int CImageList::Add(HICON icon)
{
    // Index -1 makes ImageList_ReplaceIcon append; Replace uses the same call with an existing
    // index.
    return ImageList_ReplaceIcon(m_hImageList, -1, icon);
}

BOOL CImageList::Remove(int image)
{
    // Images after the removed one move down by one index; -1 removes them all.
    return ImageList_Remove(m_hImageList, image);
}

BOOL CImageList::Replace(int image, CBitmap* bitmap, CBitmap* mask)
{
    return ImageList_Replace(m_hImageList, image, Bmp(bitmap), Bmp(mask));
}

int CImageList::Replace(int image, HICON icon)
{
    return ImageList_ReplaceIcon(m_hImageList, image, icon);
}

HICON CImageList::ExtractIcon(int image)
{
    // Creates a new icon, which the caller must free with DestroyIcon.
    return ImageList_GetIcon(m_hImageList, image, ILD_NORMAL);
}

BOOL CImageList::Copy(int dst, int src, UINT flags)
{
    return ImageList_Copy(m_hImageList, dst, m_hImageList, src, flags);
}

BOOL CImageList::Copy(int dst, CImageList* source, int src, UINT flags)
{
    return source ? ImageList_Copy(m_hImageList, dst, source->m_hImageList, src, flags) : FALSE;
}

BOOL CImageList::SetOverlayImage(int image, int overlay)
{
    return ImageList_SetOverlayImage(m_hImageList, image, overlay);
}

BOOL CImageList::Draw(CDC* dc, int image, POINT pt, UINT style)
{
    return dc ? ImageList_Draw(m_hImageList, image, dc->m_hDC, pt.x, pt.y, style) : FALSE;
}

BOOL CImageList::DrawEx(CDC* dc, int image, POINT pt, SIZE size, COLORREF bg, COLORREF fg, UINT style)
{
    return dc ? ImageList_DrawEx(m_hImageList, image, dc->m_hDC, pt.x, pt.y, size.cx, size.cy, bg, fg, style)
              : FALSE;
}

BOOL CImageList::DrawIndirect(IMAGELISTDRAWPARAMS* params)
{
    if (!params)
        return FALSE;
    // Overwrites the caller's himl; the other fields, cbSize included, must be filled in
    // beforehand.
    params->himl = m_hImageList;
    return ImageList_DrawIndirect(params);
}

BOOL CImageList::BeginDrag(int image, CPoint hotSpot)
{
    return ImageList_BeginDrag(m_hImageList, image, hotSpot.x, hotSpot.y);
}

void PASCAL CImageList::EndDrag()
{
    ImageList_EndDrag();
}

BOOL PASCAL CImageList::DragMove(CPoint pt)
{
    return ImageList_DragMove(pt.x, pt.y);
}

BOOL CImageList::SetDragCursorImage(int drag, CPoint hotSpot)
{
    return ImageList_SetDragCursorImage(m_hImageList, drag, hotSpot.x, hotSpot.y);
}

BOOL PASCAL CImageList::DragShowNolock(BOOL show)
{
    return ImageList_DragShowNolock(show);
}

CImageList* PASCAL CImageList::GetDragImage(LPPOINT pt, LPPOINT hotSpot)
{
    // The drag list belongs to the system, so callers should not destroy it through the returned
    // object.
    return FromHandle(ImageList_GetDragImage(pt, hotSpot));
}

BOOL PASCAL CImageList::DragEnter(CWnd* wndLock, CPoint pt)
{
    // The point is measured from the window's upper-left corner, not its client area; without a
    // window it is in screen coordinates.
    return ImageList_DragEnter(wndLock ? wndLock->GetSafeHwnd() : nullptr, pt.x, pt.y);
}

BOOL PASCAL CImageList::DragLeave(CWnd* wndLock)
{
    return ImageList_DragLeave(wndLock ? wndLock->GetSafeHwnd() : nullptr);
}
