/*
 * Lays out a property page's anchored children on size changes and supplies two things a sheet
 * needs: a tab label, which can be read before the page has a window, and the window itself, made
 * on request. Both look for the dialog template in the page's own module when one is set.
 * Destruction clears the anchors.
 */
#include "classlib.h"

#include "resizable/ResizablePage.h"

BEGIN_MESSAGE_MAP(CResizablePage, CPropertyPage)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CResizablePage::CResizablePage() : m_templateModule(nullptr), m_resizableSheet(nullptr) {}

CResizablePage::CResizablePage(UINT templateId, UINT captionId)
    : CPropertyPage(templateId, captionId), m_templateModule(nullptr), m_resizableSheet(nullptr)
{
}

CResizablePage::~CResizablePage() {}

CWnd* CResizablePage::GetResizableWnd() const { return const_cast<CResizablePage*>(this); }

CString CResizablePage::GetTabLabel()
{
    if (!m_strCaption.IsEmpty())
        return m_strCaption;
    // A dialog template: after style, extended style, count and the place
    // come the menu, the class and then the caption (DLGTEMPLATEEX or the
    // plain form).
    HINSTANCE module = m_templateModule ? m_templateModule : AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(module, m_lpszTemplateName, (LPCSTR)RT_DIALOG);
    HGLOBAL mem = res ? ::LoadResource(module, res) : nullptr;
    const WORD* p = mem ? static_cast<const WORD*>(::LockResource(mem)) : nullptr;
    const DWORD size = res ? ::SizeofResource(module, res) : 0;
    if (!p || size < 26)
        return CString();
    const WORD* end = p + size / 2;
    const bool ex = p[0] == 1 && p[1] == 0xFFFF;
    // The extended header is 13 words (26 bytes) and the plain one 9, each including the position
    // and size that follow the item count.
    p += ex ? 13 : 9;   // to the menu
    // A field is a zero word, 0xFFFF with an ordinal, or a zero-terminated string. A field that
    // runs past the resource ends the parsing with an empty caption.
    auto skip = [&](const WORD* q) {
        if (q >= end)
            return end;
        if (*q == 0)
            return q + 1;
        if (*q == 0xFFFF)
            return q + 2;
        while (q < end && *q)
            ++q;
        return q < end ? q + 1 : end;
    };
    p = skip(p);   // menu
    p = skip(p);   // class
    CString caption;
    while (p < end && *p) {
        char c = *p < 128 ? (char)*p : '?';
        caption += c;
        ++p;
    }
    // Kept so that later calls need not parse the template again.
    m_strCaption = caption;
    return caption;
}

BOOL CResizablePage::CreatePage(CWnd* sheet)
{
    if (m_hWnd)
        return TRUE;
    HINSTANCE saved = AfxGetResourceHandle();
    if (m_templateModule)
        AfxSetResourceHandle(m_templateModule);
    // Create runs OnInitDialog before it returns, so the previous handle can be put back at once,
    // after a failure too.
    BOOL made = CDialog::Create(m_lpszTemplateName, sheet);
    AfxSetResourceHandle(saved);
    return made;
}

void CResizablePage::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED)
        return;
    ArrangeLayout();
    // The moved children are drawn again where they now are.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CResizablePage::OnDestroy()
{
    RemoveAllAnchors();
    CPropertyPage::OnDestroy();
}
