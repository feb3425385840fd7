/*
 * Redirects drawing into a memory bitmap and copies it out on destruction, or draws straight on
 * the destination when printing or short of memory. The constructor picks the mode and fills the
 * background; the destructor undoes that mode. The destination must outlive the buffer.
 */
#include "views/picture/BufferDC.h"

CBufferDC::CBufferDC(CDC* destination)
    : m_destination(destination), m_oldBitmap(nullptr), m_rect(0, 0, 0, 0), m_buffering(0)
{
    if (!destination || !destination->GetSafeHdc()) return;
    m_buffering = destination->IsPrinting() ? 0 : 1;
    destination->GetClipBox(&m_rect);
    if (m_buffering) {
        CreateCompatibleDC(destination);
        CRect device = m_rect;
        destination->LPtoDP(&device);
        if (!m_bitmap.CreateCompatibleBitmap(destination, device.Width(), device.Height())) {
            // No memory for the buffer: draw straight on the destination.
            DeleteDC();
            m_buffering = 0;
        } else {
            m_oldBitmap = ::SelectObject(m_hDC, m_bitmap.GetSafeHandle());
            SetMapMode(destination->GetMapMode());
            SetWindowExt(destination->GetWindowExt());
            SetViewportExt(destination->GetViewportExt());
            // The window origin maps the clip box's corner to pixel (0,0): for a box at (100,50)
            // in pixel units, drawing at (100,50) hits the bitmap's first pixel.
            CRect logical = device;
            destination->DPtoLP(&logical);
            SetWindowOrg(logical.left, logical.top);
        }
    }
    if (!m_buffering) {
        m_bPrinting = destination->IsPrinting();
        m_hDC = destination->m_hDC;
        m_hAttribDC = destination->m_hAttribDC;
    }
    FillSolidRect(&m_rect, destination->GetBkColor());
}

CBufferDC::~CBufferDC()
{
    if (m_buffering) {
        // The copy must precede deselecting the bitmap, which in turn must precede deleting it.
        m_destination->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left,
                              m_rect.top, SRCCOPY);
        ::SelectObject(m_hDC, m_oldBitmap);
        DeleteDC();
    } else {
        // Shared with the destination: not ours to delete.
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
    }
    m_bitmap.DeleteObject();
}
