#pragma once
// CBufferDC: flicker-free painting. Built over a paint handler's device
// context, it draws into a memory bitmap of the destination's clip box (in
// the destination's own coordinates) and copies it to the destination when
// destroyed. A printing destination is drawn on directly.
#include "classlib.h"
#include "paneloft/api.h"

class PANELOFT_API CBufferDC : public CDC {
public:
    explicit CBufferDC(CDC* destination);
    ~CBufferDC() override;
    CBufferDC(const CBufferDC&) = delete;
    CBufferDC& operator=(const CBufferDC&) = delete;

    // The rectangle being drawn (logical units of the destination).
    const CRect& BufferRect() const { return m_rect; }
    int IsBuffering() const { return m_buffering; }

private:
    CDC* m_destination;
    CBitmap m_bitmap;
    HGDIOBJ m_oldBitmap;
    CRect m_rect;
    int m_buffering;
};
