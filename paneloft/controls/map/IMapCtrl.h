#pragma once
// The skin's map control (element type 7): a plain static window that keeps
// the map's parameters (icon size, text mode, on-show and on-hide commands)
// and a tile size. It draws nothing: the program derives its map control from
// it, overrides the map setters and draws the world's map into the window.
// Its colours default to white text on black.
#include "classlib.h"
#include "colorctrl/ColorCtrl.h"
#include "controls/base/IWindowCtrl.h"
#include "paneloft/api.h"

class PANELOFT_API CIMapCtrl : public CColorCtrl<CStatic>, public CIWindowCtrl {
public:
    // The id is not used: the window's control id is 0xFFFF.
    CIMapCtrl(int id, CWnd* parent, IMapElem* elem);
    ~CIMapCtrl() override;

    void Update(IElem* elem, int force) override;
    void GetFgCol(unsigned long& colour, int& isDefault) override;
    void GetBgCol(unsigned long& colour, int& isDefault) override;
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    int GetDragDropName(CPoint pt, CString& name) override;

    // The window-side map setters, in this order.
    virtual void SetIconSize(float v);
    virtual void SetTextMode(int t);
    virtual void SetTileSize(unsigned short w, unsigned short h);

    void GetIconSize(float& out);
    void GetTextMode(int& out);
    void GetOnShow(CString& out);
    void GetOnHide(CString& out);
    void SetOnShow(CString command);
    void SetOnHide(CString command);
    unsigned short GetTileWidth() const { return m_tileWidth; }
    unsigned short GetTileHeight() const { return m_tileHeight; }
    IMapElem* GetMapElem() { return m_mapElem; }

protected:
    unsigned short m_tileWidth;
    unsigned short m_tileHeight;
    IMapElem* m_mapElem;
};
