#pragma once
// A property page whose anchored children follow its size. The page's
// window is a child dialog made by a CResizableSheet when the page is first
// shown; the sheet calls OnSetActive and OnKillActive as the user switches.
#include "classlib.h"
#include "kits_api.h"
#include "resizable/ResizableLayout.h"

class CResizableSheet;

class KITS_API CResizablePage : public CPropertyPage, public CResizableLayout {
public:
    CResizablePage();
    explicit CResizablePage(UINT templateId, UINT captionId = 0);
    ~CResizablePage() override;

    CWnd* GetResizableWnd() const override;

    // The module whose resources hold the page's template (null: the class
    // library's current resource handle); the page's window is made with it
    // current, so OnInitDialog runs with it as well.
    void SetTemplateModule(HINSTANCE module) { m_templateModule = module; }
    // The tab label: the caption of the page's template.
    CString GetTabLabel();

    // Makes the page's window as a child of the sheet (once).
    BOOL CreatePage(CWnd* sheet);
    CResizableSheet* GetResizableSheet() const { return m_resizableSheet; }

protected:
    friend class CResizableSheet;
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    HINSTANCE m_templateModule;
    CResizableSheet* m_resizableSheet;
};
