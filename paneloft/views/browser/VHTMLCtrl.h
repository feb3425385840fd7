#pragma once
// CVHTMLCtrl: the browser view. A child dialog (template 177) holding the
// WebBrowser control (id 1013), with an optional navigation bar (back and
// forward buttons, a URL edit with a go/stop button) and status line. Every
// navigation passes its filter (OnBeforeNavigate2): platform links, links out
// of local pages and pages other than the one being loaded go to the owner's
// link call-back, which decides whether the browser goes there.
//
// Calling order: construct, Create, set call-backs and flags, then Navigate.
// GUI thread only.
#include "classlib.h"
#include "cl_occ.h"
#include "controls/base/DialogSK.h"
#include "paneloft/api.h"
#include "controls/button/ImageButton.h"

struct IWebBrowser2;

class PANELOFT_API CVHTMLCtrl : public CDialogSK {
public:
    // Call-backs get the view first. The link call-back's nonzero result
    // means the owner dealt with the URL (the browser does not go there).
    typedef int (*LinkCallback)(CWnd* view, const char* url);
    typedef int (*StatusCallback)(CWnd* view, const char* text);
    typedef int (*CompleteCallback)(CWnd* view, const char* url);

    enum { IDD = 177 };

    CVHTMLCtrl();
    explicit CVHTMLCtrl(CWnd* parent);
    ~CVHTMLCtrl() override;

    // The view's own virtual operations, in slot order.
    // The page title (while title reporting is on); this form sets the text
    // of the view's top-level parent or owner.
    virtual void ChangeTitle(const char* title);
    // Creates the window under parent; nonzero on success, else
    // GetErrorMessage says why.
    virtual int Create(CWnd* parent);

    void Navigate(const char* url, const char* title, int keepHistory, int refreshIfSame);
    void Refresh();
    // Drops the browser's pages and history (the control is made again).
    void Clear();
    void SetMargin(int margin);
    void SetShowBorder(int on);
    void SetShowURL(int on);
    void SetShowArrows(int on);
    void SetShowStatus(int on);
    void SetShowTitle(int on);
    void SetLinkCallback(LinkCallback cb) { m_linkCallback = cb; }
    void SetStatusCallback(StatusCallback cb) { m_statusCallback = cb; }
    void SetCompleteCallback(CompleteCallback cb) { m_completeCallback = cb; }
    void HandleOrvaneUrls(int on) { m_handleOrvaneUrls = on; }
    const char* GetErrorMessage() const { return m_errorMessage; }
    const char* GetTitle() const { return m_title; }
    // The current page's URL while it is an ordinary page (history flag), else null.
    const char* GetDisplayedURL() const { return m_historyFlag ? (const char*)m_displayedUrl : nullptr; }
    const char* GetURL() const { return m_displayedUrl; }
    // Runs script text in the page through its script object's eval; 1 when
    // the call was made.
    int InvokeScript(const char* script);
    // A mouse-wheel message as line scrolls of the page (the remainder of
    // part notches is shared by all views).
    void ForceMouseWheel(WPARAM wParam, LPARAM lParam);
    void Cut();
    void Copy();
    void Paste();
    void SelectAll();

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;

    // State, for the owner and tests.
    int GetShowTitle() const { return m_showTitle; }
    int GetShowArrows() const { return m_showArrows; }
    int GetShowURL() const { return m_showUrl; }
    int GetShowStatus() const { return m_showStatus; }
    int GetShowBorder() const { return m_showBorder; }
    int IsBusy() const { return m_busy; }
    int IsPageComplete() const { return m_pageComplete; }
    const char* GetPendingURL() const { return m_pendingUrl; }
    int GetHistoryFlag() const { return m_historyFlag; }
    int GetControlState() const { return m_controlState; }
    // The hosted control's window (id 1013), or null.
    HWND GetBrowserWindow() const { return m_browser.GetSafeHwnd(); }
    CImageButton& BackButton() { return m_back; }
    CImageButton& ForwardButton() { return m_forward; }
    CImageButton& GoButton() { return m_go; }
    CImageButton& StopButton() { return m_stop; }

    // True when hwnd is a created browser view's window.
    static bool IsViewWindow(HWND hwnd);
    // The view whose window is hwnd or the nearest ancestor of it that is one.
    static HWND FindViewAncestor(HWND hwnd);
    // The wheel remainder all views share.
    static int& WheelRemainder();

    // The event handlers of control 1013.
    void OnStatusTextChange(LPCSTR text);
    void OnDownloadComplete();
    void OnCommandStateChange(long command, BOOL enable);
    void OnDownloadBegin();
    void OnTitleChange(LPCSTR text);
    void OnBeforeNavigate2(LPDISPATCH disp, VARIANT* url, VARIANT* flags, VARIANT* frame, VARIANT* postData,
                           VARIANT* headers, BOOL* cancel);
    void OnNavigateComplete2(LPDISPATCH disp, VARIANT* url);
    void OnDocumentComplete(LPDISPATCH disp, VARIANT* url);

protected:
    void OnDestroy();
    UINT OnGetDlgCode();
    void OnBack();
    void OnForward();
    void OnGo();
    void OnStop();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnEditCopy();
    void OnEditSelectAll();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

    void Layout();
    // The browser's automation interface (AddRef'ed), or null.
    IWebBrowser2* Browser() const;
    void ExecCommand(unsigned id);
    void RecreateBrowser();

    int m_margin;
    int m_showBorder;
    int m_showArrows;
    int m_showUrl;
    int m_showStatus;
    int m_showTitle;
    int m_pageComplete;
    int m_busy;
    CString m_pendingUrl;
    LinkCallback m_linkCallback;
    StatusCallback m_statusCallback;
    CompleteCallback m_completeCallback;
    CString m_errorMessage;
    CString m_displayedUrl;
    CString m_title;
    CMapStringToString m_titles;
    CMap<CString, LPCSTR, int, int> m_histories;
    int m_historyFlag;
    int m_controlState;
    int m_handleOrvaneUrls;

    CImageButton m_back;
    CImageButton m_forward;
    CImageButton m_stop;
    CImageButton m_go;
    CEdit m_urlEdit;
    CStatic m_status;
    CWnd m_browser;

private:
    void Init();
};
