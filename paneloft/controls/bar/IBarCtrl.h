#pragma once
// The skin control of the bar element: a value 0 to 100 shown as a filled
// bar (a progress bar) or as a channel with a draggable thumb (a slider),
// left to right, right to left, upwards, downwards, or along an arc of an
// ellipse. A slider runs its on-change command when the user lets go, and a
// non-forced update that changes the value runs it too. The window is shaped
// to the channel and the thumb; the channel and the fill are drawn pixel by
// pixel into cached bitmaps.
#include "classlib.h"
#include "controls/base/IWindowCtrl.h"
#include "paneloft/api.h"

// Geometry of a bar, shared by the control and its tests (no window).
struct PANELOFT_API BarGeometry {
    int dir = 4;               // 1 up, 2 down, 4 right, 8 left, 16/32 arc
    int slider = 0;
    double width = 10;         // the element's width
    double angle1 = 0, angle2 = 180;
    RECT client = {0, 0, 0, 0};

    // Results.
    int W = 0, T = 0;
    POINT start = {0, 0}, end = {0, 0}, centre = {0, 0};
    double thumbAngle = 0, thumbPos = 0;
    POINT thumb[4] = {};

    // The track and thickness for the client rectangle.
    void Fit();
    // The thumb for a value 0 to 100.
    void Place(double value);
    // An arc's angle of a point, 0 to below 360.
    double PointAngle(int x, int y) const;
    // The value 0 to 1 a pointer gives, less the drag offset.
    double ValueAt(int x, int y, double offset) const;
    static double Normalise(double degrees);
};

class PANELOFT_API CIBarCtrl : public CStatic, public CIWindowCtrl {
public:
    CIBarCtrl(int id, CWnd* parent, IBarElem* elem);
    ~CIBarCtrl() override;

    void Update(IElem* elem, int force) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void SetDisabledFlag(int disabled) override;
    void SetBorder(int border) override;

    void GetBarCol(unsigned long& colour, int& isDefault);
    void GetIsSlider(int& out);
    void GetWidth(int& out);
    void GetDir(int& out);
    void GetAngle1(float& out);
    void GetAngle2(float& out);
    void GetValue(float& out);
    void GetOnChange(CString& out);
    void SetBarCol(unsigned long colour, int isDefault);
    void SetIsSlider(int slider);
    void SetWidth(int width);
    void SetDir(int dir);
    void SetAngle1(float angle);
    void SetAngle2(float angle);
    void SetValue(float value);
    void SetOnChange(CString command);

    const BarGeometry& Geometry() const { return m_geo; }
    int IsDragging() const { return m_dragging; }
    // Key colour of a cached bitmap for a reference colour.
    static unsigned long KeyColour(unsigned long reference);

protected:
    void FitSlider();
    void CalcSliderPosition();
    void StartDragging(CPoint pt);
    void ContinueDragging(CPoint pt);
    void StopDragging();
    void InvalidateBelow();
    void DropBitmaps(int channel, int fill);
    void ApplyRegion();
    void DrawChannel(CDC* target, CDC* paint);
    bool MakeChannel(unsigned long bg);
    LRESULT OnPrepareShape(WPARAM, LPARAM);
    void DrawProgress(CDC* target, CDC* paint);
    void DrawSlider(CDC* target, CDC* paint);

    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnMouseMove(UINT flags, CPoint pt);
    DECLARE_MESSAGE_MAP()

    IBarElem* m_elem;
    int m_dragging;
    double m_dragOffset;
    CSize m_lastSize;
    int m_firstUpdate = 0;  // the constructor's Update: the slider is fitted once, after it
    BarGeometry m_geo;
    CBitmap m_channelBmp, m_fillBmp;
    unsigned long m_channelKey, m_fillKey;
    RECT m_drawRect;
    CRgn m_thumbRgn, m_channelRgn;
};
