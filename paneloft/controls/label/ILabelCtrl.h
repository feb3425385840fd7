#pragma once
// The skin control of the label element: the element's text or picture in a
// CNewLabel, with its colours, font, alignment, wrap, picture mode and
// transparency kept in step with the element. Picture names go through the
// image-by-name protocol (controls/label/PictureByName.h).
#include "classlib.h"
#include "controls/base/IWindowCtrl.h"
#include "controls/label/NewLabel.h"
#include "mirelith/callback_cleanup.h"
#include "paneloft/api.h"

class PANELOFT_API CILabelCtrl : public CNewLabel, public CIWindowCtrl, public ClassyCallbackCleanup {
public:
    CILabelCtrl(int id, CWnd* parent, ILabelElem* elem);
    ~CILabelCtrl() override;

    using CIWindowCtrl::PutFile;
    using CIWindowCtrl::PutText;

    void GetText(CString& out);
    void GetFile(CString& out);
    void GetImageMode(int& out);
    void GetAspectFlag(int& out);
    void GetAlign(int& out);
    void GetWrap(int& out);
    void SetText(CString text);
    void SetFile(CString name);
    void SetImageMode(int mode);
    void SetAspectFlag(int on);
    void SetAlign(int align);
    void SetWrap(int on);

    void SetPos(CRect r) override;
    void SetFont(CString family, int size, CString style) override;
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void SetTransparentFlag(int transparent) override;
    int PutText(CString text, const char* where) override;
    int PutFile(CString name, const char* where) override;
    int PutFile(FILE* file, CString name) override;
    void Update(IElem* elem, int force) override;

    // The label alignment bits of an element align value (1 top, 2 bottom,
    // 4 right, 8 left).
    static unsigned AlignBits(int align);

protected:
    ILabelElem* LabelElem() { return static_cast<ILabelElem*>(m_windowElem); }
    void RefreshParent();
};
