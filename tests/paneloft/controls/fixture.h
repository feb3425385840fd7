#pragma once
// Real windows for the control tests: a top-level parent, a control in the
// client's place (deriving from the exported bases across the library
// boundary) that records which setters run, and a recording event handler.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "classlib.h"
#include "controls/base/ClientEvents.h"
#include "controls/base/IWindowCtrl.h"
#include "mirelith/skin_elem.h"

// Readable test output for the geometry types.
void PrintTo(const CRect& r, std::ostream* os);
void PrintTo(const CSize& s, std::ostream* os);

// A shown parent window whose client area is the given size. It is a child
// of one top-level frame that every test shares: hiding or destroying a
// shown top-level window costs Wine two seconds.
class ParentWindow {
public:
    ParentWindow(int clientWidth, int clientHeight, DWORD extraStyle = 0);
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    CWnd* Wnd() { return &m_wnd; }
    HWND Hwnd() { return m_wnd.GetSafeHwnd(); }
    // Resizes the window so that its client area is the given size.
    void SetClientSize(int width, int height);

private:
    CWnd m_wnd;
};

// Runs pending messages of this thread.
void PumpMessages();

// The tab control's item texts, comma-separated.
std::string TabTexts(CTabCtrl& tabs);

// A skin control of the label kind: a child "STATIC" window driven by
// CIWindowCtrl. Every setter appends its name to the log before the base runs.
class RecCtrl : public CWnd, public CIWindowCtrl {
public:
    RecCtrl(CWnd* parent, ILabelElem* elem, UINT id = 1001, DWORD style = WS_CHILD);
    ~RecCtrl() override;

    std::vector<std::string> log;

    void SetPos(CRect r) override;
    void SetAnchors(CSize a1, CSize a2) override;
    void SetFont(CString family, int size, CString style) override;
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void SetFocusFlag(int focus) override;
    void SetVisibleFlag(int visible) override;
    void SetDisabledFlag(int disabled) override;
    void SetDefaultFlag(int isDefault) override;
    void SetTransparentFlag(int transparent) override;
    void SetBorder(int border) override;
    void SetContextMenu(CString name) override;
    void SetDropZone(int dropZone) override;
    void SetRightClick(int rightClick) override;
    void SetSavedParams(CString names) override;
    void SetOnSize(CString command) override;
    void SetFlash(int count) override;

    // Output verbs of a control that takes text and objects but no files.
    int PutText(CString text, const char* where) override;
    int PutObject(Cid cid, const char* where) override;
    using CIWindowCtrl::PutText;
    using CIWindowCtrl::PutObject;

    ILabelElem* Elem() { return static_cast<ILabelElem*>(m_windowElem); }
    CString lastText;

private:
    void Note(const char* name) { log.push_back(name); }
};

// A ClientEvents implementation in the program's place. It records the calls
// it receives ("PosChanged", "RunOnSize", "MenuChanged 1", ...) and knows the
// controls registered with it for LookupCtrl and EnumCtrls.
class RecEvents : public ClientEvents {
public:
    std::vector<std::string> calls;
    std::vector<std::pair<CWnd*, CIWindowCtrl*>> ctrls;
    Cid lastCid;
    std::string lastLocation;
    int lastButtons = 0, lastMouse = 0, lastX = 0, lastY = 0;
    CWnd* lastWnd = nullptr;

    // How many of the calls are exactly call.
    int Count(const std::string& call) const;

    void CancelDrag() override;
    void ResetCursor() override;
    void OnMouseOver(Cid cid, int x, int y, int iconX, int iconY, int mouseBits, CWnd* wnd,
                     const char* location, CPoint pt) override;
    void OnMouseDown(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                     CWnd* wnd, const char* location, CPoint pt) override;
    void OnMouseUp(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                   CWnd* wnd, const char* location, CPoint pt) override;
    void OnMouseDrag(Cid cid, int x, int y, int iconX, int iconY, int mouseBits, CWnd* wnd,
                     const char* location, CPoint pt) override;
    void OnDblClick(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                    CWnd* wnd, const char* location, CPoint pt) override;
    void OnVerbMenu(Cid cid, CWnd* wnd, const char* location) override;
    void OnObjectMenu(Cid* cids, int count, CWnd* wnd, const char* location) override;
    void GetObjectInfo(ObjectInfoRequest* request) override;
    int GetMouseModifiers(WPARAM keyFlags) override;
    int GetMouseMode() override;
    CIWindowCtrl* LookupCtrl(CWnd* wnd) override;
    void EnumCtrls(CWnd* wnd, CIWindowCtrlArray& out) override;
    CWnd* GetMainWnd() override;
    void OnDragStart(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                     CWnd* wnd, const char* location, CPoint pt) override;
    int FindPane(PaneRequest* request) override;
    void PaneAbandoned(CIPaneCtrl* pane) override;
    void TitleChanged(CWnd* browser, const char* title) override;
    void MacroSetChanged(CIMainCtrl* main) override;
    void MenuChanged(CWnd* wnd, int which) override;
    int PosChanged(CWnd* wnd) override;
    int TranslateKey(MSG* msg, int forced) override;
    void DefaultChanged(CWnd* main) override;
    void VisibilityChanged(CWnd* main) override;
    void ButtonGroup(CIButtonCtrl* button, const char* group, int mode) override;
    void MenuUpdated(CMenu* top) override;
    void IconChanged(CWnd* main, HICON icon) override;
    void RunOnSize(CWnd* wnd) override;
    void RunCtrlCommand(CWnd* wnd, const char* command) override;
    const char* GetLogBaseName() override;
    void LoadPageResources(ClassyCallback* callback) override;
    const char* MakeBrowserPage(const char* text, CMapStringToString* params, int autoFormat) override;

private:
    void Note(const std::string& s) { calls.push_back(s); }
};

// A label element with a place and size of its own.
ILabelElem* NewLabel(const char* id, int x, int y, int w, int h);

// Picture names a skin or world gives resolve in the user folder's cache and
// the current world's skin folder: points the core at a fresh user folder for
// this test program and returns the cache folder (ends in "\").
std::string UsePictureFolders();

// Whether open(name) opened a named pipe of that name: the probe for a
// picture name that reaches past the world's folders.
bool OpensNamedPipe(const std::function<void(const char* name)>& open);
