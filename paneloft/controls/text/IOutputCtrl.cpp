/*
 * Runs the output element as a styled text view and keeps an element of its own as the record of
 * what has been applied. Update compares an incoming element with that record and calls the setter
 * for each output parameter that differs. The setters write the value into the record, and those
 * for font, colours and extra style end in UpdatePrinter, which builds the style sheet from it.
 * Pictures are decoded against the current background colour, either at once from a file or later,
 * when SetImageCallback brings the result.
 */
#include "controls/text/IOutputCtrl.h"

#include <cstdlib>
#include <cstring>

#include "controls/base/PictureByName.h"
#include "mirelith/orvanelib.h"
#include "views/text/ElemFont.h"
#include "views/picture/Pixels.h"

namespace {

// Child, clip siblings, vertical scroll bar, auto vertical scroll,
// multi-line, read-only.
const unsigned long kOutputStyle = 0x44200844;

CString HexColour(const IColor& c)
{
    // Two digits per channel keep the leading zeros: 255, 128, 0 becomes "#ff8000".
    CString s;
    s.Format("#%02x%02x%02x", c.r, c.g, c.b);
    return s;
}

bool KeptInLogName(char c)
{
    // The ranges are spelled out, so the result does not depend on the locale. Slashes,
    // backslashes and colons are dropped, and so is every byte above 127.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '\'' || c == '.' || c == '_';
}

}  // namespace

BEGIN_MESSAGE_MAP(CIOutputCtrl, CVTQTCtrl)
END_MESSAGE_MAP()

CIOutputCtrl::CIOutputCtrl(int id, CWnd* parent, IOutputElem* elem)
{
    // Made where the element puts it, so placing it moves nothing.
    CRect at(0, 0, 0, 0);
    // Without an element, or with a width or height of 0 or less, the view starts as an empty
    // rectangle at the origin.
    if (elem && elem->size.cx > 0 && elem->size.cy > 0)
        at = CRect(elem->pos.x, elem->pos.y, elem->pos.x + elem->size.cx, elem->pos.y + elem->size.cy);
    CVTQTCtrl::Create(kOutputStyle, at, parent, static_cast<unsigned>(id));
    SetWnd(this);
    // UpdateOutput and the setters work on the control's own element and do nothing without it, so
    // it has to be in place before the first Update.
    SetWindowElem(new IOutputElem());
    BeginBuild();
    Update(elem, 1);
    EndBuild();
}

CIOutputCtrl::~CIOutputCtrl() {}

// ---------------------------------------------------------------------------
// Update and the style sheet

void CIOutputCtrl::Update(IElem* elem, int force)
{
    if (!elem) return;
    // While the counter is above 0, UpdatePrinter only marks the sheet as dirty. It is a counter
    // and not a flag, so a nested Update leaves the rebuilding to the outermost one. A new link
    // colour and a new visited colour in one element thus cost one rebuild, not two.
    ++m_updating;
    UpdateOutput(elem, force);
    if (--m_updating == 0 && m_printerDirty) UpdatePrinter();
}

void CIOutputCtrl::UpdateOutput(IElem* elem, int force)
{
    CIWindowCtrl::Update(elem, force);
    IOutputElem* n = dynamic_cast<IOutputElem*>(elem);
    // n is the caller's element with the wanted values, o the control's own with the applied ones.
    // Each setter below stores into o, so the next Update finds no difference unless the caller
    // changed something. With force set, everything is applied without comparing.
    IOutputElem* o = OutputElem();
    if (!n || !o) return;
    if (force || n->linkColor != o->linkColor) SetLinkCol(n->linkColor.ToColorRef(), n->linkColor.isDefault);
    if (force || n->visitedColor != o->visitedColor)
        SetVisitedCol(n->visitedColor.ToColorRef(), n->visitedColor.isDefault);
    if (force || n->style != o->style) SetStyle(CString(n->style.Get()));
    if (force || n->httpImages != o->httpImages) SetHttpImagesEnabled(n->httpImages);
    if (force || n->maxLines.Differs(o->maxLines)) SetLines(n->maxLines.ToInt());
    if (force || n->image != o->image) SetImage(CString(n->image.Get()));
}

void CIOutputCtrl::UpdatePrinter()
{
    if (m_updating) {
        m_printerDirty = 1;
        return;
    }
    // Cleared before the work, so that the request counts as served and the end of a later Update
    // does not rebuild for nothing.
    m_printerDirty = 0;
    IOutputElem* e = OutputElem();
    if (!e) return;
    CString font, part;
    ElemFontDeclarations(e, this, font);

    CString sheet;
    // The font declarations go straight in front of "background", so they must bring their own
    // closing separator. The temporary strings made by HexColour live until the whole Format call
    // is done, which keeps the pointers passed here valid.
    sheet.Format(
        "body {%sbackground: %s; color: %s}\na:link {color: %s; text-decoration: underline}\n"
        "a:visited {color: %s}\nimg.icon {width: 16px; height: 16px}\n%s",
        static_cast<const char*>(font), static_cast<const char*>(HexColour(e->backColor)),
        static_cast<const char*>(HexColour(e->textColor)), static_cast<const char*>(HexColour(e->linkColor)),
        static_cast<const char*>(HexColour(e->visitedColor)), e->style.Get());
    SetDefaultStyleSheet(sheet);
    PrintText("");
}

void CIOutputCtrl::SetFont(CString family, int size, CString style)
{
    // The base class takes the font first, because UpdatePrinter reads the element to write the
    // font declarations.
    CIWindowCtrl::SetFont(family, size, style);
    UpdatePrinter();
}

void CIOutputCtrl::SetFgCol(unsigned long colour, int)
{
    if (!m_windowElem) return;
    m_windowElem->textColor = IColor::FromColorRef(static_cast<uint32_t>(colour));
    UpdatePrinter();
}

void CIOutputCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    UpdatePrinter();
}

// ---------------------------------------------------------------------------
// Output parameters

void CIOutputCtrl::GetLinkCol(unsigned long& colour, int& isDefault)
{
    // Without an element the colour reads as 0, which is black.
    colour = OutputElem() ? OutputElem()->linkColor.ToColorRef() : 0;
    isDefault = 0;
}

void CIOutputCtrl::GetVisitedCol(unsigned long& colour, int& isDefault)
{
    colour = OutputElem() ? OutputElem()->visitedColor.ToColorRef() : 0;
    isDefault = 0;
}

void CIOutputCtrl::GetStyle(CString& style) { style = OutputElem() ? OutputElem()->style.Get() : ""; }
void CIOutputCtrl::GetHttpImagesEnabled(int& on) { on = OutputElem() ? OutputElem()->httpImages : 0; }
void CIOutputCtrl::GetLines(int& lines) { lines = OutputElem() ? OutputElem()->maxLines.ToInt() : 0; }
void CIOutputCtrl::GetImage(CString& name) { name = OutputElem() ? OutputElem()->image.Get() : ""; }

void CIOutputCtrl::SetLinkCol(unsigned long colour, int)
{
    if (!OutputElem()) return;
    OutputElem()->linkColor = IColor::FromColorRef(static_cast<uint32_t>(colour));
    UpdatePrinter();
}

void CIOutputCtrl::SetVisitedCol(unsigned long colour, int)
{
    if (!OutputElem()) return;
    OutputElem()->visitedColor = IColor::FromColorRef(static_cast<uint32_t>(colour));
    UpdatePrinter();
}

void CIOutputCtrl::SetStyle(CString style)
{
    if (!OutputElem()) return;
    OutputElem()->style = static_cast<const char*>(style);
    UpdatePrinter();
}

void CIOutputCtrl::SetHttpImagesEnabled(int on)
{
    if (!OutputElem()) return;
    // Any non-zero value is stored as 1.
    OutputElem()->httpImages = on ? 1 : 0;
    CVTQTCtrl::SetHttpImagesEnabled(on);
}

void CIOutputCtrl::SetLines(int lines)
{
    if (!OutputElem()) return;
    OutputElem()->maxLines = IValue(lines);
    SetMaxLines(lines);
}

// ---------------------------------------------------------------------------
// Background picture

void CIOutputCtrl::SetImage(CString name)
{
    FILE* file = nullptr;
    // A non-zero return means the picture is not at hand yet: SetImageCallback gets it later, and
    // the element keeps its old picture name until then. Otherwise the file, if there is one, is
    // open and belongs to this method, which closes it after decoding.
    if (RequestPictureByName(name, SetImageCallback, CleanupOwner(), &file)) return;
    if (name.IsEmpty()) {
        SetImage(static_cast<FILE*>(nullptr), name);
        return;
    }
    // A name that is not empty but yields no file leaves the current picture as it is.
    if (file) {
        SetImage(file, name);
        std::fclose(file);
    }
}

void CIOutputCtrl::SetImageCallback(ClassyCallback* callback)
{
    CString name;
    RscResult* result = TakePictureResult(callback, name);
    if (!result) return;
    // The owner was passed as a ClassyCallbackCleanup, so the pointer goes back through that type
    // before the cast to the control. The result is freed even if the cast fails.
    CIOutputCtrl* ctrl = dynamic_cast<CIOutputCtrl*>(static_cast<ClassyCallbackCleanup*>(callback->owner));
    if (ctrl) ctrl->SetImage(result->file, name);
    FreePictureResult(result);
}

void CIOutputCtrl::SetImage(FILE* file, CString name)
{
    IOutputElem* e = OutputElem();
    HBITMAP bitmap = nullptr;
    // Decoding needs the window for a device context. Without a window or a file, bitmap stays
    // null and the picture is cleared below.
    if (file && GetSafeHwnd()) {
        unsigned long bg = 0xFFFFFF;
        int isDefault = 0;
        GetBgCol(bg, isDefault);
        HDC dc = ::GetDC(GetSafeHwnd());
        bitmap = fileToBitmap(file, dc, static_cast<COLORREF>(bg));
        ::ReleaseDC(GetSafeHwnd(), dc);
    }
    if (bitmap) {
        // The bitmap is handed to the view and not deleted here, unlike the one in PutFile.
        SetBackgroundImage(bitmap);
        if (e) {
            e->image = static_cast<const char*>(name);
            e->image.kind = IString::KindPicture;
        }
        return;
    }
    SetBackgroundImage(nullptr);
    // The name is emptied when decoding fails too, so the record never names a picture that is not
    // shown.
    if (e) {
        e->image = "";
        e->image.kind = IString::KindText;
    }
}

// ---------------------------------------------------------------------------
// Output verbs

int CIOutputCtrl::PutClear(const char*)
{
    Clear();
    return 1;
}

int CIOutputCtrl::PutText(CString text, const char*)
{
    PrintText(text);
    return 1;
}

int CIOutputCtrl::PutFile(CString name, const char*)
{
    // An empty name, a file that does not open and a file that is no picture all count as handled
    // and return 1.
    if (name.IsEmpty()) return 1;
    // The program hands over files it holds already: the name is a path.
    if (FILE* file = std::fopen(name, "rb")) {
        PutFile(file, name);
        std::fclose(file);
    }
    return 1;
}

int CIOutputCtrl::PutFile(FILE* file, CString)
{
    if (!file || !GetSafeHwnd()) return 1;
    unsigned long bg = 0xFFFFFF;
    int isDefault = 0;
    // The colour set before the call stays in place if GetBgCol does not change it, so the picture
    // is then blended on white.
    GetBgCol(bg, isDefault);
    HDC dc = ::GetDC(GetSafeHwnd());
    HBITMAP bitmap = fileToBitmap(file, dc, static_cast<COLORREF>(bg));
    ::ReleaseDC(GetSafeHwnd(), dc);
    if (bitmap) {
        PutSimpleImage(bitmap, -1);
        ::DeleteObject(bitmap);
    }
    return 1;
}

int CIOutputCtrl::PutObject(Cid cid, const char*)
{
    if (!m_handler) return 0;
    ObjectInfoRequest request;
    request.cid = cid;
    request.smallIcons = 1;
    m_handler->GetObjectInfo(&request);
    // An index below 0 means the object has no icon; its name and newline are still printed.
    if (request.imageIndex >= 0) {
        HICON icon = request.imageList ? request.imageList->ExtractIcon(request.imageIndex) : nullptr;
        if (icon) {
            PutImage(icon);
            ::DestroyIcon(icon);
        }
        // The blank after the picture, before any held newline.
        if (m_heldNewline)
            CVTQTCtrl::PutText(" ");
        else
            PutSimpleText(" ", -1);
    }
    PutText(request.name, nullptr);
    PutText(CString("\n"), nullptr);
    return 1;
}

// ---------------------------------------------------------------------------
// Log name

void CIOutputCtrl::GetLogName(CString& name)
{
    // The base name replaces everything before the first blank of the view's default name. With
    // the base "Orvane" and the default "session 12.html", the blank is at index 7 and the result
    // is "Orvane 12.html". If no character of the base name is kept, or the default has no blank,
    // the default name stands.
    const char* base = m_handler ? m_handler->GetLogBaseName() : nullptr;
    CVTQTCtrl::GetLogName(name);
    CString kept;
    for (const char* p = base ? base : ""; *p; ++p)
        if (KeptInLogName(*p)) kept += *p;
    if (kept.IsEmpty()) return;
    int blank = name.Find(' ');
    if (blank < 0) return;
    name = kept + name.Mid(blank);
}
