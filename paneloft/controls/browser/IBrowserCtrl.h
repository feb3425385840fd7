#pragma once
// The skin's browser control (element type 6): the browser view as a skin
// window control. Text put into it becomes a page the program writes, or,
// with a function name as the target, a call of that script function in the
// page shown.
#include "controls/base/IWindowCtrl.h"
#include "mirelith/skin_elem.h"
#include "paneloft/api.h"
#include "views/browser/VHTMLCtrl.h"

class ClassyCallback;

class PANELOFT_API CIBrowserCtrl : public CVHTMLCtrl, public CIWindowCtrl {
public:
    // The id is not used: the view is a dialog made from its own template.
    CIBrowserCtrl(int id, CWnd* parent, IBrowserElem* elem);
    ~CIBrowserCtrl() override;

    using CIWindowCtrl::PutText;
    using CIWindowCtrl::PutFile;

    void Update(IElem* elem, int force) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void SetBorder(int border) override;
    int PutText(CString text, const char* where) override;
    int PutFile(CString name, const char* where) override;
    void ChangeTitle(const char* title) override;

    void GetShowHistory(int& out);
    void GetShowUrl(int& out);
    void GetUseTitle(int& out);
    void GetAutoFormat(int& out);
    void GetOnShow(CString& out);
    void GetOnHide(CString& out);
    void SetShowHistory(int on);
    void SetShowUrl(int on);
    void SetUseTitle(int on);
    void SetAutoFormat(int on);
    void SetOnShow(CString command);
    void SetOnHide(CString command);

    // Runs when the program has fetched what a page text refers to: the page
    // the program writes for it is opened.
    static void PutTextCallback(ClassyCallback* callback);

protected:
    DECLARE_MESSAGE_MAP()

private:
    IBrowserElem* BrowserElem();
};
