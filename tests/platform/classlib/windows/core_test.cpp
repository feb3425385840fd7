/*
 * Checks the base layer of the class library: run-time type information, exceptions, resource
 * lookup and geometry types. Two small classes, one derived from the other, are created through
 * their runtime class records and queried through a base pointer. The exception test throws by
 * pointer and frees the object in the handler. The geometry test keeps changing one rectangle, so
 * each expected value builds on the step before.
 */
#include <gtest/gtest.h>

#include "cl_core.h"
#include "cl_geom.h"

namespace {

class CShape : public CObject {
    DECLARE_DYNCREATE(CShape)
public:
    int sides = 0;
};
IMPLEMENT_DYNCREATE(CShape, CObject)

class CSquare : public CShape {
    DECLARE_DYNCREATE(CSquare)
public:
    // Set in the constructor, so a value of 4 after CreateObject proves that the real constructor
    // ran.
    CSquare() { sides = 4; }
};
IMPLEMENT_DYNCREATE(CSquare, CShape)

TEST(CoreTest, RuntimeClassAndDynamicCreation)
{
    CObject* o = RUNTIME_CLASS(CSquare)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "CSquare");
    EXPECT_EQ(static_cast<CSquare*>(o)->sides, 4);
    delete o;

    CShape shape;
    EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CSquare)));
    // A class without dynamic creation support still has a runtime class record, but CreateObject
    // returns null for it.
    EXPECT_EQ(RUNTIME_CLASS(CException)->CreateObject(), nullptr);
    EXPECT_TRUE(RUNTIME_CLASS(CResourceException)->IsDerivedFrom(RUNTIME_CLASS(CException)));
}

TEST(CoreTest, ResourceExceptionIsThrownAsPointer)
{
    bool caught = false;
    try {
        AfxThrowResourceException();
    } catch (CException* e) {
        caught = e->IsKindOf(RUNTIME_CLASS(CResourceException));
        char text[100];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        // The handler owns the thrown object and frees it through Delete, which lets the exception
        // decide how it is released.
        e->Delete();
    }
    EXPECT_TRUE(caught);
}

TEST(CoreTest, ResourceChain)
{
    HINSTANCE exe = GetModuleHandleA(nullptr);
    EXPECT_EQ(AfxGetInstanceHandle(), exe);
    EXPECT_EQ(AfxGetResourceHandle(), exe);
    // The library's own split cursors are found through the chain.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(30980), RT_GROUP_CURSOR), AfxGetClasslibHandle());
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(30981), RT_GROUP_CURSOR), AfxGetClasslibHandle());
    EXPECT_NE(LoadCursorA(AfxGetClasslibHandle(), MAKEINTRESOURCEA(30980)), nullptr);
    // Unknown resources fall back to the current resource handle.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(777), RT_DIALOG), exe);
}

TEST(GeomTest, RectPointSize)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    // BottomRight returns a reference into the rectangle, so the assignment changes r itself.
    r.BottomRight() = CPoint(20, 30);
    EXPECT_EQ(r, CRect(10, 20, 20, 30));
    r.OffsetRect(5, -5);
    EXPECT_EQ(r, CRect(15, 15, 25, 25));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(14, 13, 26, 27));
    // The amounts are left, top, right and bottom: 14+1, 13+2, 26-3 and 27-4 give (15, 15, 23,
    // 23).
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(15, 15, 23, 23));
    EXPECT_TRUE(r.PtInRect(CPoint(15, 15)));
    // The right and bottom edges lie outside the rectangle, while the top-left corner counts as
    // inside.
    EXPECT_FALSE(r.PtInRect(CPoint(23, 23)));
    EXPECT_EQ(CRect(0, 0, 10, 10) & CRect(5, 5, 20, 20), CRect(5, 5, 10, 10));
    EXPECT_EQ(CRect(0, 0, 10, 10) | CRect(5, 5, 20, 20), CRect(0, 0, 20, 20));
    EXPECT_TRUE((CRect(0, 0, 1, 1) & CRect(5, 5, 6, 6)).IsRectEmpty());
    CRect n(10, 10, 0, 0);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(0, 0, 10, 10));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    EXPECT_EQ(CPoint(1, 1) + CSize(2, 3), CPoint(3, 4));
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
    // Each 16-bit half is read as signed, so -3 survives the packing and does not turn into 65533.
    EXPECT_EQ(CPoint(MAKELONG(-3, 7)), CPoint(-3, 7));
    POSITION pos = nullptr;
    EXPECT_EQ(pos, nullptr);
}

} // namespace
