/*
 * Keeps a label window and an element record of its own in step. The constructor creates the
 * window, attaches an empty record and runs a forced Update, which sends the properties of the
 * given element through the setters. A setter stores the value in the record, passes it to the
 * CNewLabel drawing code and calls RefreshParent. Later calls of Update compare a new element with
 * the record and apply just the differences.
 */
#include "controls/label/ILabelCtrl.h"

#include <string>

#include "controls/base/PictureByName.h"
#include "views/picture/Pixels.h"
#include "views/text/ElemFont.h"

// The order matters: the window must exist before it is attached, and the record must be attached
// before Update, which gives up without one. With a null elem the label stays empty.
CILabelCtrl::CILabelCtrl(int, CWnd* parent, ILabelElem* elem)
{
    CStatic::Create(elem ? elem->text.Get() : "", WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), parent, 0xFFFF);
    ILabelElem* own = new ILabelElem();
    SetAlignment(LABEL_CENTER | LABEL_VCENTER);
    SetWnd(this);
    SetWindowElem(own);
    Update(elem, 1);
}

CILabelCtrl::~CILabelCtrl() {}

// Left wins over right and top over bottom; a direction with neither bit is centred. So 9 is left
// and top, 6 is right and bottom, and 0 is the middle both ways.
unsigned CILabelCtrl::AlignBits(int align)
{
    unsigned h = align & 8 ? LABEL_LEFT : align & 4 ? LABEL_RIGHT : LABEL_CENTER;
    unsigned v = align & 1 ? LABEL_TOP : align & 2 ? LABEL_BOTTOM : LABEL_VCENTER;
    return h | v;
}

// A transparent label copies its background from the window below it (CNewLabel::OnPaint), so that
// area has to be redrawn when the label changes. An opaque label fills its own area and needs none
// of this.
void CILabelCtrl::RefreshParent()
{
    HWND h = GetSafeHwnd();
    if (!h || !m_windowElem || !m_windowElem->isTransparent)
        return;
    CWnd* container = GetContainerOrParent();
    HWND c = container ? container->GetSafeHwnd() : nullptr;
    if (!c)
        return;
    RECT r;
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, c, reinterpret_cast<POINT*>(&r), 2);
    ::InvalidateRect(c, &r, TRUE);
}

// ---- getters ----

void CILabelCtrl::GetText(CString& out) { out = LabelElem() ? LabelElem()->text.Get() : ""; }
void CILabelCtrl::GetFile(CString& out)
{
    // PutFile stores a null name when no picture could be shown; it is returned as an empty
    // string.
    const char* s = LabelElem() ? LabelElem()->image.Get() : nullptr;
    out = s ? s : "";
}
void CILabelCtrl::GetImageMode(int& out) { out = LabelElem() ? LabelElem()->imageMode.value : 0; }
void CILabelCtrl::GetAspectFlag(int& out) { out = LabelElem() ? LabelElem()->keepAspect : 0; }
void CILabelCtrl::GetAlign(int& out) { out = LabelElem() ? LabelElem()->align.value : 0; }
void CILabelCtrl::GetWrap(int& out) { out = LabelElem() ? LabelElem()->textWrap : 0; }

// ---- setters ----

void CILabelCtrl::SetText(CString text) { PutText(text, nullptr); }

void CILabelCtrl::SetFile(CString name)
{
    PutFile(name, nullptr);
    RefreshParent();
}

void CILabelCtrl::SetImageMode(int mode)
{
    if (LabelElem())
        LabelElem()->imageMode.value = mode;
    // Mode 1 stretches and mode 2 tiles. Any other value switches both off, and the picture is
    // then centred.
    StretchBitmap(mode == 1);
    TileBitmap(mode == 2);
    RefreshParent();
}

void CILabelCtrl::SetAspectFlag(int on)
{
    if (LabelElem())
        LabelElem()->keepAspect = on ? 1 : 0;
    KeepAspect(on);
    RefreshParent();
}

void CILabelCtrl::SetAlign(int align)
{
    if (LabelElem())
        LabelElem()->align.value = align;
    SetAlignment(AlignBits(align));
    RefreshParent();
}

void CILabelCtrl::SetWrap(int on)
{
    if (LabelElem())
        LabelElem()->textWrap = on ? 1 : 0;
    CNewLabel::SetWrap(on);
    RefreshParent();
}

// ---- window control ----

void CILabelCtrl::SetPos(CRect r)
{
    // Read once, before the move, so that both halves act on the same state. After the move the
    // container redraws the new place and the label is invalidated again to copy it.
    const bool transparent = GetSafeHwnd() && m_windowElem && m_windowElem->isTransparent;
    if (transparent)
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    CIWindowCtrl::SetPos(r);
    if (transparent) {
        RefreshParent();
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    }
}

void CILabelCtrl::SetFont(CString family, int size, CString style)
{
    CIWindowCtrl::SetFont(family, size, style);
    if (size == 0)
        GetDefaultElemFontSize(this, size, 0);
    CString face;
    FindElemFont(this, family, face);
    int bits = 0;
    // The style bits come from the record's fontStyle, not from the style argument: 1 bold, 2
    // italic, 4 underline, 8 strike-out. So 5 is bold and underlined.
    ParseElemFontStyle(m_windowElem ? m_windowElem->fontStyle.Get() : "", bits);
    SetFontName(face);
    SetFontSize(size);
    SetFontBold(bits & 1);
    SetFontItalic(bits & 2);
    SetFontUnderline(bits & 4);
    SetFontStrike(bits & 8);
    RefreshParent();
}

void CILabelCtrl::SetFgCol(unsigned long colour, int)
{
    if (m_windowElem)
        m_windowElem->textColor = IColor::FromColorRef(static_cast<uint32_t>(colour));
    // The top byte of a COLORREF selects other kinds of colour value, so it is masked off for
    // drawing; the record is given the value unmasked.
    SetTextColor(static_cast<COLORREF>(colour & 0xFFFFFF));
    RefreshParent();
}

void CILabelCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    // The colour is read back from the record after the base call, so the label paints what the
    // record holds.
    if (m_windowElem)
        SetBkColor(static_cast<COLORREF>(m_windowElem->backColor.ToColorRef() & 0xFFFFFF));
    RefreshParent();
}

void CILabelCtrl::SetTransparentFlag(int transparent)
{
    // Stored first, because RefreshParent returns early unless the record says transparent.
    if (m_windowElem)
        m_windowElem->isTransparent = transparent ? 1 : 0;
    SetTransparent(transparent);
    if (transparent)
        RefreshParent();
}

// ---- output ----

int CILabelCtrl::PutText(CString text, const char*)
{
    // Drops every "\r" and one final "\n": "a\r\nb\r\n" becomes "a\nb". Without the second step
    // "a\n" would count as a text of several lines and be painted by the renderer instead of the
    // plain path.
    std::string s;
    for (const char* p = text; *p; ++p)
        if (*p != '\r')
            s += *p;
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    if (LabelElem())
        LabelElem()->text = s.c_str();
    CNewLabel::SetText(s.c_str());
    RefreshParent();
    return 1;
}

int CILabelCtrl::PutFile(CString name, const char*)
{
    PutPictureByName(this, this, name);
    return 1;
}

int CILabelCtrl::PutFile(FILE* file, CString name)
{
    ILabelElem* e = LabelElem();
    if (file) {
        unsigned long bg = 0xFFFFFF;
        int isDefault = 0;
        GetBgCol(bg, isDefault);
        HBITMAP bitmap = nullptr;
        // Without a window there is no device context to convert for, so the bitmap stays null.
        if (HWND h = GetSafeHwnd()) {
            HDC dc = ::GetDC(h);
            bitmap = fileToBitmap(file, dc, static_cast<COLORREF>(bg));
            ::ReleaseDC(h, dc);
        }
        if (bitmap) {
            // The label takes ownership of the bitmap and deletes it when it is replaced or the
            // label is destroyed.
            SetBackImage(bitmap);
            RefreshParent();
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
    SetBackImage(static_cast<HBITMAP>(nullptr));
    RefreshParent();
    if (e) {
        e->image = nullptr;
        e->image.kind = IString::KindText;
    }
    return 1;
}

void CILabelCtrl::Update(IElem* elem, int force)
{
    if (!elem)
        return;
    CIWindowCtrl::Update(elem, force);
    // An element of another type gets the base update and nothing more.
    ILabelElem* n = dynamic_cast<ILabelElem*>(elem);
    ILabelElem* o = LabelElem();
    if (!n || !o)
        return;
    // The setter writes the new value into the record, so the next Update compares against it. A
    // text with "\r" differs from its stored form and is set again each time.
    if (force || n->text != o->text) SetText(CString(n->text.Get()));
    if (force || n->image != o->image) SetFile(CString(n->image.Get()));
    if (force || n->imageMode != o->imageMode) SetImageMode(n->imageMode.value);
    if (force || n->keepAspect != o->keepAspect) SetAspectFlag(n->keepAspect);
    if (force || n->align != o->align) SetAlign(n->align.value);
    if (force || n->textWrap != o->textWrap) SetWrap(n->textWrap);
}
