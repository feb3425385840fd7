#pragma once
// Anchored layout of a window's children. Each anchored child keeps two
// margins: its top-left corner relative to the point of the layout rectangle
// given by its top-left anchor, and its bottom-right corner relative to the
// point given by its bottom-right anchor. Anchors are percentages of the
// layout rectangle's width and height (0 the left or top edge, 100 the right
// or bottom edge).
#include "classlib.h"
#include "kits_api.h"

#define ANCHOR_TOP_LEFT CSize(0, 0)
#define ANCHOR_TOP_CENTER CSize(50, 0)
#define ANCHOR_TOP_RIGHT CSize(100, 0)
#define ANCHOR_MIDDLE_LEFT CSize(0, 50)
#define ANCHOR_MIDDLE_CENTER CSize(50, 50)
#define ANCHOR_MIDDLE_RIGHT CSize(100, 50)
#define ANCHOR_BOTTOM_LEFT CSize(0, 100)
#define ANCHOR_BOTTOM_CENTER CSize(50, 100)
#define ANCHOR_BOTTOM_RIGHT CSize(100, 100)
// As the second anchor: the same as the first (the child keeps its size).
#define ANCHOR_NONE CSize(-1, -1)

class KITS_API CResizableLayout {
public:
    CResizableLayout();
    virtual ~CResizableLayout();
    CResizableLayout(const CResizableLayout&) = delete;
    CResizableLayout& operator=(const CResizableLayout&) = delete;

    // Anchors a child where it is now; anchoring it again replaces the entry.
    void AddAnchor(HWND child, CSize topLeft, CSize bottomRight = ANCHOR_NONE);
    void AddAnchor(UINT childId, CSize topLeft, CSize bottomRight = ANCHOR_NONE);
    void RemoveAnchor(HWND child);
    void RemoveAnchor(UINT childId);
    void RemoveAllAnchors();
    int GetAnchorCount() const { return static_cast<int>(m_anchors.GetSize()); }
    // The stored margins of a child; FALSE when it is not anchored.
    BOOL GetAnchorMargins(HWND child, CSize& topLeft, CSize& bottomRight) const;

    // Moves every anchored child to its anchors and margins.
    void ArrangeLayout();
    // Recomputes the margins of every anchored child, in list order, from where
    // the child is now, so later arrangements keep it there.
    void ResetLayout();

    // Excludes the visible children from the device context's clipping
    // (undo FALSE) and puts the previous clipping back (undo TRUE).
    void ClipChildren(CDC* dc, BOOL undo);
    // Whether a child may have a window region (ClipChildren asks only
    // those); by default every child may.
    virtual BOOL MayHaveWindowRgn(HWND child) const;
    // Sent to such a child before its region is asked: a child whose shape
    // is still to be made makes it then, so the background is clipped to it
    // on the first paint.
    static UINT ShapeMessage();

    // The rectangle the anchors refer to: by default the window's client area.
    virtual void GetTotalClientRect(LPRECT rect) const;
    // The window whose children are laid out.
    virtual CWnd* GetResizableWnd() const = 0;

protected:
    struct Anchor {
        HWND wnd;
        CSize topLeft, bottomRight;        // percentages
        CSize marginTL, marginBR;          // pixels
    };
    CArray<Anchor, const Anchor&> m_anchors;

    int FindAnchor(HWND child) const;
    // The reference rectangle of ResetLayout (see there).
    CRect ReferenceRect() const;
    void ComputeMargins(Anchor& a, const CRect& ref) const;

private:
    HRGN m_savedClip;
    BOOL m_hadClip;
};
