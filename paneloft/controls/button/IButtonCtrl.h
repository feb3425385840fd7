#pragma once
// The skin control of the button element: a CImageButton as a push button,
// a push box (stays down while checked), a check box or a radio button.
// Caption, picture, command, flat look, check state, group and type follow
// the element; group membership and check changes go to the event handler
// (ClientEvents::ButtonGroup), which keeps a group exclusive. Check boxes
// and radio buttons draw the library's check bitmaps (143-146) and keep the
// element's own picture aside until the button is a push type again.
#include "classlib.h"
#include "controls/base/IWindowCtrl.h"
#include "controls/button/ImageButton.h"
#include "mirelith/callback_cleanup.h"
#include "paneloft/api.h"

enum { BUTTON_PUSH = 0, BUTTON_PUSHBOX = 1, BUTTON_CHECKBOX = 2, BUTTON_RADIO = 3 };
// Group notices.
enum { BUTTON_GROUP_LEFT = 0, BUTTON_GROUP_JOINED = 1, BUTTON_GROUP_CHECKED = 2, BUTTON_GROUP_UNCHECKED = 3 };

class PANELOFT_API CIButtonCtrl : public CImageButton, public CIWindowCtrl, public ClassyCallbackCleanup {
public:
    CIButtonCtrl(int id, CWnd* parent, IButtonElem* elem);
    ~CIButtonCtrl() override;

    using CIWindowCtrl::PutFile;
    using CIWindowCtrl::PutText;

    void GetText(CString& out);
    void GetFile(CString& out);
    void GetCommand(CString& out);
    void GetGroup(CString& out);
    void GetFlat(int& out);
    void GetStretchFlag(int& out);
    void GetButtonType(int& out);
    // The live check state, stored into the element.
    void GetCheckFlag(int& out);
    void SetText(CString text);
    void SetFile(CString name);
    void SetCommand(CString command);
    void SetFlat(int on);
    void SetStretchFlag(int on);
    void SetCheckFlag(int on, int notify);
    void SetGroup(CString group);
    void SetButtonType(int type);

    void SetFont(CString family, int size, CString style) override;
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    int PutText(CString text, const char* where) override;
    int PutFile(CString name, const char* where) override;
    int PutFile(FILE* file, CString name) override;
    void Update(IElem* elem, int force) override;
    void ParamsLoaded() override {}

    const BitmapRecord& HeldPicture() const { return m_held; }

protected:
    IButtonElem* ButtonElem() { return static_cast<IButtonElem*>(m_windowElem); }
    void Notify(const char* group, int code);
    void DeleteHeld();
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    HFONT m_captionFont = nullptr;
    BitmapRecord m_held;
};
