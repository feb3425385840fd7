/*
 * Holds the map's parameters in an element of its own and never keeps the caller's. Update
 * compares the incoming element with that copy and passes the differences, or with force
 * everything, through the setters, which write them back into the copy. The colour functions tie
 * one fixed colour to the default flag: white for text, black for the background.
 */
#include "controls/map/IMapCtrl.h"

#include <cmath>

namespace {

const DWORD kMapStyle = 0x44000100;  // child, clip siblings, notify

float AsFloat(const IValue& v) { return v.isFloat ? v.f : static_cast<float>(v.i); }

}  // namespace

CIMapCtrl::CIMapCtrl(int, CWnd* parent, IMapElem* elem)
    : m_tileWidth(32), m_tileHeight(32), m_mapElem(nullptr)
{
    Create("", kMapStyle, CRect(0, 0, 0, 0), parent, 0xFFFF);
    // The element must be in place before Update, because the setters do nothing without one.
    // Virtual calls made during construction stop at this class, so a derived control's overrides
    // do not see these first values; it has to read them with the getters.
    m_mapElem = new IMapElem();
    SetWnd(this);
    SetWindowElem(m_mapElem);
    BeginBuild();
    Update(elem, 1);
    EndBuild();
}

CIMapCtrl::~CIMapCtrl()
{
    // Done here so that messages sent during destruction still find this class's part of the
    // object alive.
    if (m_hWnd) DestroyWindow();
}

void CIMapCtrl::Update(IElem* elem, int force)
{
    IMapElem* n = dynamic_cast<IMapElem*>(elem);
    if (!n) return;
    CIWindowCtrl::Update(elem, force);
    IMapElem* o = m_mapElem;
    // Sizes may be held as integer or float, so both are compared as floats: 16 and 16.0 count as
    // equal and cause no call.
    if (force || std::fabs(AsFloat(n->iconSize) - AsFloat(o->iconSize)) >= 1e-6f) SetIconSize(AsFloat(n->iconSize));
    if (force || n->textMode != o->textMode) SetTextMode(n->textMode);
    if (force || n->onShow != o->onShow) SetOnShow(CString(n->onShow.Get()));
    if (force || n->onHide != o->onHide) SetOnHide(CString(n->onHide.Get()));
}

void CIMapCtrl::GetIconSize(float& out) { out = m_mapElem ? AsFloat(m_mapElem->iconSize) : 0.0f; }

void CIMapCtrl::SetIconSize(float v)
{
    if (!m_mapElem) return;
    // Whole sizes are stored as integers, others as floats: 16.0 becomes 16, while 16.5 stays as
    // it is.
    if (v != std::floor(v))
        m_mapElem->iconSize = IValue(v);
    else
        m_mapElem->iconSize = IValue(static_cast<int>(v));
}

void CIMapCtrl::GetTextMode(int& out) { out = m_mapElem ? m_mapElem->textMode : 0; }

void CIMapCtrl::SetTextMode(int t)
{
    if (m_mapElem) m_mapElem->textMode = t ? 1 : 0;
}

void CIMapCtrl::SetTileSize(unsigned short w, unsigned short h)
{
    m_tileWidth = w;
    m_tileHeight = h;
}

void CIMapCtrl::GetOnShow(CString& out) { out = m_mapElem ? m_mapElem->onShow.Get() : ""; }
void CIMapCtrl::GetOnHide(CString& out) { out = m_mapElem ? m_mapElem->onHide.Get() : ""; }
void CIMapCtrl::SetOnShow(CString command)
{
    if (m_mapElem) m_mapElem->onShow = static_cast<const char*>(command);
}
void CIMapCtrl::SetOnHide(CString command)
{
    if (m_mapElem) m_mapElem->onHide = static_cast<const char*>(command);
}

void CIMapCtrl::GetFgCol(unsigned long& colour, int& isDefault)
{
    // Without an element both outputs keep what the caller had in them.
    if (!m_windowElem) return;
    isDefault = m_windowElem->textColor.isDefault ? 1 : 0;
    colour = isDefault ? 0xFFFFFF : m_windowElem->textColor.ToColorRef();
}

void CIMapCtrl::SetFgCol(unsigned long colour, int isDefault)
{
    if (!m_windowElem) return;
    if (isDefault) colour = 0xFFFFFF;
    // The top byte is dropped before the comparison below, so white is recognised whatever that
    // byte holds. White given as an explicit colour is stored as the default too, and GetFgCol
    // then reports it as such.
    colour &= 0xFFFFFF;
    IColor c = IColor::FromColorRef(static_cast<uint32_t>(colour));
    c.a = 255;
    c.isDefault = colour == 0xFFFFFF ? 1 : 0;
    m_windowElem->textColor = c;
}

void CIMapCtrl::GetBgCol(unsigned long& colour, int& isDefault)
{
    if (!m_windowElem) return;
    isDefault = m_windowElem->backColor.isDefault ? 1 : 0;
    colour = isDefault ? 0 : m_windowElem->backColor.ToColorRef();
}

void CIMapCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    if (!m_windowElem) return;
    if (isDefault) colour = 0;
    colour &= 0xFFFFFF;
    IColor c = IColor::FromColorRef(static_cast<uint32_t>(colour));
    c.a = 255;
    // Black plays the part that white has in SetFgCol: asking for it explicitly also sets the
    // default flag.
    c.isDefault = colour == 0 ? 1 : 0;
    m_windowElem->backColor = c;
    if (m_hWnd) {
        CColorCtrl<CStatic>::SetBkColor(colour);
        InvalidateRect(nullptr, TRUE);
    }
}

int CIMapCtrl::GetDragDropName(CPoint, CString&) { return 0; }
