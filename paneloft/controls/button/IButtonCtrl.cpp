/*
 * Runs the skin's button as an image button whose settings are stored in an IButtonElem. Checkbox
 * and radio types use the button's picture slots for their check marks, so the skin's own picture
 * waits in m_held until the type changes back. Update calls the setters with the type last,
 * because SetButtonType works on the picture, check flag and group the earlier setters have left.
 * Joining, leaving and check changes go to the handler through Notify, and named pictures may
 * arrive later through PutFile with an open file.
 */
#include "controls/button/IButtonCtrl.h"

#include <cstring>
#include <string>

#include "controls/base/ModuleRes.h"
#include "controls/base/PictureByName.h"
#include "views/picture/Pixels.h"
#include "views/text/ElemFont.h"

namespace {

// Pure red is the transparent colour handed over with the check mark bitmaps.
const COLORREF kCheckKey = RGB(255, 0, 0);

HBITMAP CheckBitmap(int id)
{
    return (HBITMAP)::LoadImageA(PaneloftInstance(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0);
}

// True for the types that show a mark in place of their picture. A pushbox can be checked too, but
// it keeps its picture and so is not one of them.
bool IsCheckType(int type) { return type == BUTTON_CHECKBOX || type == BUTTON_RADIO; }

} // namespace

BEGIN_MESSAGE_MAP(CIButtonCtrl, CImageButton)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CIButtonCtrl::CIButtonCtrl(int id, CWnd* parent, IButtonElem* elem)
{
    // Created with no size and without WS_VISIBLE: place and visibility come from the Update
    // below.
    CButton::Create(elem ? elem->text.Get() : "", WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), parent,
                    static_cast<UINT>(id));
    // The record must be empty before Update runs, since PutFile and SetButtonType delete whatever
    // handles it holds.
    m_held = BitmapRecord();
    SetWnd(this);
    SetWindowElem(new IButtonElem());
    Update(elem, 1);
}

CIButtonCtrl::~CIButtonCtrl()
{
    DeleteHeld();
    if (m_captionFont)
        ::DeleteObject(m_captionFont);
}

void CIButtonCtrl::DeleteHeld()
{
    if (m_held.bitmap)
        ::DeleteObject(m_held.bitmap);
    if (m_held.mask)
        ::DeleteObject(m_held.mask);
    // Emptying the record makes a second call harmless; stale handles would be deleted again.
    m_held = BitmapRecord();
}

// Says nothing without a handler or for a button in no group, so callers need not test for either.
void CIButtonCtrl::Notify(const char* group, int code)
{
    if (m_handler && group && *group)
        m_handler->ButtonGroup(this, group, code);
}

void CIButtonCtrl::OnSize(UINT, int, int)
{
    Default();
    // The whole face is laid out from the size, so all of it is repainted and not just the part a
    // larger window uncovers.
    if (GetSafeHwnd())
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

// ---- getters ----

void CIButtonCtrl::GetText(CString& out) { out = ButtonElem() ? ButtonElem()->text.Get() : ""; }
void CIButtonCtrl::GetFile(CString& out) { out = ButtonElem() ? ButtonElem()->image.Get() : ""; }
void CIButtonCtrl::GetCommand(CString& out) { out = ButtonElem() ? ButtonElem()->command.Get() : ""; }
void CIButtonCtrl::GetGroup(CString& out) { out = ButtonElem() ? ButtonElem()->group.Get() : ""; }
void CIButtonCtrl::GetFlat(int& out) { out = ButtonElem() ? ButtonElem()->flat : 0; }
void CIButtonCtrl::GetStretchFlag(int& out) { out = ButtonElem() ? ButtonElem()->stretch : 0; }
void CIButtonCtrl::GetButtonType(int& out) { out = ButtonElem() ? ButtonElem()->buttonType.value : 0; }

void CIButtonCtrl::GetCheckFlag(int& out)
{
    // The button holds the current state. Writing it back to the element lets a later Update
    // compare against what is shown.
    out = GetCheck();
    if (ButtonElem())
        ButtonElem()->isChecked = out ? 1 : 0;
}

// ---- setters ----

void CIButtonCtrl::SetText(CString text) { PutText(text, nullptr); }
void CIButtonCtrl::SetFile(CString name) { PutFile(name, nullptr); }

void CIButtonCtrl::SetCommand(CString command)
{
    if (ButtonElem())
        ButtonElem()->command = static_cast<const char*>(command);
}

void CIButtonCtrl::SetFlat(int on)
{
    if (ButtonElem())
        ButtonElem()->flat = on ? 1 : 0;
    CImageButton::SetFlat(on, 1);
}

void CIButtonCtrl::SetStretchFlag(int on)
{
    if (ButtonElem())
        ButtonElem()->stretch = on ? 1 : 0;
    CImageButton::StretchBitmap(on, 1);
}

void CIButtonCtrl::SetCheckFlag(int on, int notify)
{
    IButtonElem* e = ButtonElem();
    if (!e)
        return;
    e->isChecked = on ? 1 : 0;
    const int type = e->buttonType.value;
    // The element keeps the flag even for a push button, which is itself shown unchecked. Update
    // relies on this: it sets the flag before the type, and SetButtonType then shows the check on
    // a type that can have one.
    CImageButton::SetCheck(on != 0 && type != BUTTON_PUSH, 1);
    if (notify && type != BUTTON_PUSH)
        Notify(e->group.Get(), on ? BUTTON_GROUP_CHECKED : BUTTON_GROUP_UNCHECKED);
}

void CIButtonCtrl::SetGroup(CString group)
{
    IButtonElem* e = ButtonElem();
    if (!e)
        return;
    std::string next = static_cast<const char*>(group);
    // The word "none" and an empty name both mean no group.
    if (next == "none")
        next.clear();
    const std::string current = e->group.Get();
    bool join = false;
    // Moving from "a" to "b" sends LEFT for "a", stores "b" and then sends JOINED for "b", so the
    // element names the matching group during both messages. From "a" to "none" only LEFT is sent,
    // and setting the same group again sends nothing.
    if (m_handler && next != current) {
        if (!current.empty())
            Notify(current.c_str(), BUTTON_GROUP_LEFT);
        join = !next.empty();
    }
    e->group = next.c_str();
    if (join)
        Notify(next.c_str(), BUTTON_GROUP_JOINED);
}

void CIButtonCtrl::SetButtonType(int type)
{
    IButtonElem* e = ButtonElem();
    if (!e)
        return;
    const int previous = e->buttonType.value;
    if (!IsCheckType(type)) {
        // Any number that is not a known type is treated as a push button.
        if (type != BUTTON_PUSHBOX)
            type = BUTTON_PUSH;
        CImageButton::SetAlign(IMGBTN_ALIGN_CENTER, 0);
        if (IsCheckType(previous)) {
            // The picture set aside is given back; the button makes its mask anew.
            HBITMAP bitmap = m_held.bitmap;
            const COLORREF key = m_held.transparent;
            if (m_held.mask)
                ::DeleteObject(m_held.mask);
            // The bitmap is on its way back to the button, so the record is emptied by hand;
            // DeleteHeld would destroy the bitmap as well.
            m_held = BitmapRecord();
            CImageButton::SetBitmaps(bitmap, key, nullptr, 0);
        }
        // A push button is never checked: no state is left over from a check type.
        if (type == BUTTON_PUSH)
            CImageButton::SetCheck(0, 0);
        CImageButton::SetCheckMode(type == BUTTON_PUSHBOX ? 1 : 0, 1);
    } else {
        CImageButton::SetAlign(IMGBTN_ALIGN_HORIZ, 0);
        // Only a type that shows its own picture has one to set aside. Going push, checkbox,
        // radio, push, the picture is taken at the first step, kept at the second and given back
        // at the third; taking it again at the second would put a check mark in its place.
        if (!IsCheckType(previous)) {
            DeleteHeld();
            m_held = TakeActiveBitmap();
        }
        if (type == BUTTON_CHECKBOX)
            CImageButton::SetBitmaps(CheckBitmap(144), kCheckKey, CheckBitmap(145), kCheckKey);
        else
            CImageButton::SetBitmaps(CheckBitmap(146), kCheckKey, CheckBitmap(143), kCheckKey);
        CImageButton::SetCheckMode(2, 1);
    }
    e->buttonType.value = type;
    CImageButton::SetCheck(type != BUTTON_PUSH && e->isChecked, 1);
    // A push button takes no part in its group, so it leaves on becoming one, while the other
    // types join. In a first Update SetGroup may already have sent JOINED, so the handler can get
    // it twice in a row.
    if (m_handler && e->group.Get()[0])
        Notify(e->group.Get(), type != BUTTON_PUSH ? BUTTON_GROUP_JOINED : BUTTON_GROUP_LEFT);
}

// ---- window control ----

void CIButtonCtrl::SetFont(CString family, int size, CString style)
{
    CIWindowCtrl::SetFont(family, size, style);
    if (m_captionFont)
        ::DeleteObject(m_captionFont);
    m_captionFont = nullptr;
    HWND top = GetSafeHwnd();
    // Climbs to the first window that is not a child; its font serves as the fallback when no
    // caption font can be made.
    while (top && (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD))
        top = ::GetParent(top);
    HFONT fallback = top ? reinterpret_cast<HFONT>(::SendMessageA(top, WM_GETFONT, 0, 0)) : nullptr;
    if (size == 0)
        GetDefaultElemFontSize(this, size, 0);
    CString face;
    FindElemFont(this, family, face);
    LOGFONTA lf = {};
    // CreatePointFontIndirect takes the height in tenths of a point, so size 9 is passed as 90.
    CreateLogfont(&lf, size * 10, face, m_windowElem ? m_windowElem->fontStyle.Get() : "");
    CFont font;
    if (font.CreatePointFontIndirect(&lf))
        m_captionFont = static_cast<HFONT>(font.Detach());
    if (GetSafeHwnd())
        ::SendMessageA(GetSafeHwnd(), WM_SETFONT, (WPARAM)(m_captionFont ? m_captionFont : fallback), TRUE);
}

void CIButtonCtrl::SetFgCol(unsigned long colour, int)
{
    if (m_windowElem)
        m_windowElem->textColor = IColor::FromColorRef(static_cast<uint32_t>(colour));
    // Only the low 24 bits of a COLORREF hold red, green and blue, so 0x01C0C0C0 becomes 0xC0C0C0.
    const COLORREF c = static_cast<COLORREF>(colour & 0xFFFFFF);
    SetColor(IMGBTN_COLOR_FG_IN, c, 1);
    SetColor(IMGBTN_COLOR_FG_OUT, c, 1);
    SetColor(IMGBTN_COLOR_FG_FOCUS, c, 1);
}

void CIButtonCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    if (!m_windowElem)
        return;
    const COLORREF c = static_cast<COLORREF>(m_windowElem->backColor.ToColorRef() & 0xFFFFFF);
    // These must be set before the PutFile below, which reads the BK_IN colour back as the
    // background to decode the picture over.
    SetColor(IMGBTN_COLOR_BK_IN, c, 1);
    SetColor(IMGBTN_COLOR_BK_OUT, c, 1);
    SetColor(IMGBTN_COLOR_BK_FOCUS, c, 1);
    // The picture is decoded again over the new background.
    if (ButtonElem())
        PutFile(CString(ButtonElem()->image.Get()), nullptr);
}

// ---- output ----

int CIButtonCtrl::PutText(CString text, const char*)
{
    std::string caption = static_cast<const char*>(text);
    // Only the first line becomes the caption: "Go" followed by a line feed and "North" gives
    // "Go".
    const size_t nl = caption.find('\n');
    if (nl != std::string::npos)
        caption.erase(nl);
    // A caption ended by CR LF loses the CR too.
    if (!caption.empty() && caption.back() == '\r')
        caption.pop_back();
    if (ButtonElem())
        ButtonElem()->text = caption.c_str();
    if (GetSafeHwnd())
        ::SetWindowTextA(GetSafeHwnd(), caption.c_str());
    return 1;
}

int CIButtonCtrl::PutFile(CString name, const char*)
{
    // The control is passed twice, as the target and as the clean-up owner. The picture arrives in
    // the other PutFile, either before this call returns or later from the core.
    PutPictureByName(this, this, name);
    return 1;
}

int CIButtonCtrl::PutFile(FILE* file, CString name)
{
    IButtonElem* e = ButtonElem();
    const int type = e ? e->buttonType.value : 0;
    if (file) {
        // The picture is decoded over the button's background, and the same colour is then given
        // as its transparent colour.
        COLORREF bg = 0;
        GetColor(IMGBTN_COLOR_BK_IN, &bg);
        HBITMAP bitmap = nullptr;
        if (HWND h = GetSafeHwnd()) {
            HDC dc = ::GetDC(h);
            bitmap = fileToBitmap(file, dc, bg);
            ::ReleaseDC(h, dc);
        }
        if (bitmap) {
            // While a check mark is shown, a new picture only replaces the one set aside; it
            // appears when the type changes back.
            if (IsCheckType(type)) {
                DeleteHeld();
                BITMAP bm = {};
                ::GetObjectA(bitmap, sizeof bm, &bm);
                m_held.bitmap = bitmap;
                m_held.width = bm.bmWidth;
                m_held.height = bm.bmHeight;
                m_held.transparent = bg;
            } else {
                CImageButton::SetBitmaps(bitmap, bg, nullptr, 0);
            }
            if (e) {
                e->image = static_cast<const char*>(name);
                e->image.kind = IString::KindPicture;
            }
            return 1;
        }
        if (e) {
            e->image = nullptr;
            e->image.kind = IString::KindText;
        }
        return 1;
    }
    // For a check type only the picture set aside goes, and the marks stay on the button.
    if (IsCheckType(type))
        DeleteHeld();
    else
        CImageButton::SetBitmaps(static_cast<HBITMAP>(nullptr), 0, nullptr, 0);
    if (e) {
        e->image = nullptr;
        e->image.kind = IString::KindText;
    }
    return 1;
}

void CIButtonCtrl::Update(IElem* elem, int force)
{
    if (!elem)
        return;
    CIWindowCtrl::Update(elem, force);
    IButtonElem* n = dynamic_cast<IButtonElem*>(elem);
    IButtonElem* o = ButtonElem();
    if (!n || !o)
        return;
    if (force || n->text != o->text) SetText(CString(n->text.Get()));
    if (force || n->image != o->image) SetFile(CString(n->image.Get()));
    if (force || n->command != o->command) SetCommand(CString(n->command.Get()));
    if (force || n->flat != o->flat) SetFlat(n->flat);
    if (force || n->stretch != o->stretch) SetStretchFlag(n->stretch);
    // The check is set before the group, so its message goes to the group the button is still in,
    // not to the one it is about to join.
    if (force || n->isChecked != o->isChecked) SetCheckFlag(n->isChecked, 1);
    if (force || n->group != o->group) SetGroup(CString(n->group.Get()));
    if (force || n->buttonType != o->buttonType) SetButtonType(n->buttonType.value);
}
