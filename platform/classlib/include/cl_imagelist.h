#pragma once
#ifndef RC_INVOKED // resource scripts see none of this
// CImageList: a common-controls image list, with drawing and the drag-image
// operations. It owns its list and destroys it unless Detach()ed; FromHandle
// returns the permanent wrapper or a temporary one (DeleteTempMap).
#include <windows.h>
#include <commctrl.h>

#include "classlib_api.h"
#include "cl_core.h"
#include "cl_geom.h"

class CWnd;
class CDC;
class CBitmap;

class CLASSLIB_API CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    static CImageList* FromHandle(HIMAGELIST hImageList);
    static void DeleteTempMap();
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    // flags: ILC_COLOR*, ILC_MASK.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // From a bitmap resource (resource chain), cut into images cx wide;
    // mask: the colour that becomes transparent, CLR_NONE for none.
    BOOL Create(UINT bitmapID, int cx, int grow, COLORREF mask);
    BOOL Create(LPCSTR bitmapID, int cx, int grow, COLORREF mask);
    // The merge of one image of each list, the second offset by (dx, dy).
    BOOL Create(CImageList& list1, int image1, CImageList& list2, int image2, int dx, int dy);
    // A copy of another list.
    BOOL Create(CImageList* source);

    int GetImageCount() const;
    BOOL SetImageCount(UINT newCount);
    BOOL GetIconSize(int& cx, int& cy) const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    BOOL GetImageInfo(int image, IMAGEINFO* info) const;

    // Index of the first image added, or -1.
    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF maskColor);
    int Add(HICON icon);
    BOOL Remove(int image); // -1 removes all
    BOOL Replace(int image, CBitmap* bitmap, CBitmap* mask);
    int Replace(int image, HICON icon);
    HICON ExtractIcon(int image);
    BOOL Copy(int dst, int src, UINT flags = ILCF_MOVE);
    BOOL Copy(int dst, CImageList* source, int src, UINT flags = ILCF_MOVE);
    BOOL SetOverlayImage(int image, int overlay);

    // style: ILD_NORMAL, ILD_TRANSPARENT, ILD_MASK, ILD_BLEND*, ILD_SELECTED...
    BOOL Draw(CDC* dc, int image, POINT pt, UINT style);
    BOOL DrawEx(CDC* dc, int image, POINT pt, SIZE size, COLORREF bg, COLORREF fg, UINT style);
    BOOL DrawIndirect(IMAGELISTDRAWPARAMS* params);

    // Drag images. BeginDrag makes a drag image from one image of this list;
    // DragEnter locks the window (null: the desktop) and shows the image at pt
    // in that window's coordinates; DragMove moves it; DragLeave unlocks;
    // EndDrag ends the drag. DragShowNolock shows or hides the image without
    // locking the window.
    BOOL BeginDrag(int image, CPoint hotSpot);
    static void PASCAL EndDrag();
    static BOOL PASCAL DragMove(CPoint pt);
    BOOL SetDragCursorImage(int drag, CPoint hotSpot);
    static BOOL PASCAL DragShowNolock(BOOL show);
    static CImageList* PASCAL GetDragImage(LPPOINT pt, LPPOINT hotSpot);
    static BOOL PASCAL DragEnter(CWnd* wndLock, CPoint pt);
    static BOOL PASCAL DragLeave(CWnd* wndLock);
};
#endif // RC_INVOKED
