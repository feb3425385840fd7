#pragma once
// CVImageList: an image list for icons with an alpha channel. Pixel blocks
// are shrunk into the cell by whole box factors; images with partial
// transparency are drawn with per-pixel alpha blending; removed slots are
// reused lowest first while every other index stays put; hit tests are
// pixel-exact.
#include "classlib.h"
#include "mirelith/types.h"
#include "paneloft/api.h"

// A pixel block: row-major, top row first.
#ifndef MIRELITH_PIXBITS_DEFINED
#define MIRELITH_PIXBITS_DEFINED
struct PixBits {
    ColRGBA* pixels;
    int width;
    int height;
};
#endif

class PANELOFT_API CVImageList : public CImageList {
public:
    CVImageList();
    ~CVImageList() override;
    CVImageList(const CVImageList&) = delete;
    CVImageList& operator=(const CVImageList&) = delete;

    // The list (32-bit colour with mask) and its scratch cells; 1 on success.
    int CreateEx(int cx, int cy, int initial, int grow);
    // The scratch cells, then the list; the list's result.
    int DeleteImageListEx();
    void RemoveAllEx();
    // A pixel block (null: a checkerboard) at the lowest free slot or the end;
    // its index, or -1.
    int AddEx(PixBits* pixels);
    int AddEx(CBitmap* colour, CBitmap* mask);
    int ReplaceEx(int index, PixBits* pixels);
    int ReplaceEx(int index, CBitmap* colour, CBitmap* mask);
    // Frees a slot (other indexes stay); 0 for an index outside the list.
    int RemoveEx(int index);
    // Partly transparent images are alpha-blended unless style has ILD_MASK.
    void DrawEx(CDC* dc, int index, POINT at, unsigned style);
    // 1 when the image's pixel at the cell point is not fully transparent.
    int HitTest(CDC* dc, int index, POINT at);

    // For tests and owners: the free slot ranges and partial-alpha records.
    int GetFreeRangeCount() const { return static_cast<int>(m_free.GetSize() / 2); }
    void GetFreeRange(int i, int& first, int& last) const;
    int HasPartialAlpha(int index) const;

private:
    int PrepareToAdd(PixBits* pixels);
    int GetFreeIndex();
    int FreeIndex(int index);
    // Draws image index into the black-filled colour scratch; 0 on failure.
    int DrawToScratch(CDC* dc, int index);

    int m_cx;
    int m_cy;
    CBitmap m_colourScratch;
    unsigned char* m_colourBits;
    CBitmap m_maskScratch;
    unsigned char* m_maskBits;
    CMap<int, int, int, int> m_alpha;
    CArray<int, int> m_free;  // pairs (first, last), ascending, never touching
};
