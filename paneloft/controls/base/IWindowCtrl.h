#pragma once
// Base of every skin control that has a window. It holds the window the
// control drives, the window element, the program's event handler and an
// optional design rectangle, and implements the parameters every window
// control shares: place and size with anchors, font, colours, the visible,
// disabled, default, focus and transparent flags, border, context menu, drop
// zone, right-click routing, saved parameters, the on-size command and
// flashing.
//
// A derived control is also a window class of the class library (a dialog, a
// static, an edit ...). Its constructor creates the window, then calls SetWnd,
// SetWindowElem with its own element and Update(caller's element, 1).
#include "controls/base/ClientEvents.h"
#include "controls/base/ICtrl.h"
#include "paneloft/api.h"

// Skin element type numbers (the element's type field).
enum {
    CTRL_TYPE_MAIN = IWindowElem::TypeMain,  // main window or pane, 1
    CTRL_TYPE_CHILD = IWindowElem::TypeChild,
    CTRL_TYPE_LABEL = IWindowElem::TypeLabel,
    CTRL_TYPE_BUTTON = IWindowElem::TypeButton,
    CTRL_TYPE_OUTPUT = IWindowElem::TypeOutput,
    CTRL_TYPE_BROWSER = IWindowElem::TypeBrowser,
    CTRL_TYPE_MAP = IWindowElem::TypeMap,
    CTRL_TYPE_INFO = IWindowElem::TypeInfo,
    CTRL_TYPE_INPUT = IWindowElem::TypeInput,
    CTRL_TYPE_TAB = IWindowElem::TypeTab,
    CTRL_TYPE_GRID = IWindowElem::TypeGrid,
    CTRL_TYPE_BAR = IWindowElem::TypeBar,  // 12
};
static_assert(CTRL_TYPE_MAIN == 1 && CTRL_TYPE_CHILD == 2 && CTRL_TYPE_LABEL == 3 &&
                  CTRL_TYPE_BUTTON == 4 && CTRL_TYPE_OUTPUT == 5 && CTRL_TYPE_BROWSER == 6 &&
                  CTRL_TYPE_MAP == 7 && CTRL_TYPE_INFO == 8 && CTRL_TYPE_INPUT == 9 &&
                  CTRL_TYPE_TAB == 10 && CTRL_TYPE_GRID == 11 && CTRL_TYPE_BAR == 12,
              "skin element type numbers are shared by the whole system");

class PANELOFT_API CIWindowCtrl : public CICtrl {
public:
    CIWindowCtrl();
    CIWindowCtrl(const CIWindowCtrl&) = delete;
    CIWindowCtrl& operator=(const CIWindowCtrl&) = delete;
    ~CIWindowCtrl() override;

    // The window-less output verbs stay reachable beside the ones with a target.
    using CICtrl::PutClear;
    using CICtrl::PutFile;
    using CICtrl::PutObject;
    using CICtrl::PutText;

    void Update(IElem* elem, int force) override;
    void Sync() override;

    // Virtual operations continuing CICtrl's, in slot order.
    // Getters.
    virtual void GetTrueClientRect(CRect& r);
    virtual void GetPos(CRect& r);
    virtual void GetType(CString& out);
    virtual void GetType(int& out);
    virtual void GetAnchors(CSize& a1, CSize& a2);
    virtual void GetFont(CString& family, int& size, CString& style);
    virtual void GetFgCol(unsigned long& colour, int& isDefault);
    virtual void GetBgCol(unsigned long& colour, int& isDefault);
    virtual void GetFocusFlag(int& out);
    virtual void GetVisibleFlag(int& out);
    virtual void GetDisabledFlag(int& out);
    virtual void GetDefaultFlag(int& out);
    virtual void GetTransparentFlag(int& out);
    virtual void GetBorder(int& out);
    virtual void GetContextMenu(CString& out);
    virtual void GetDropZone(int& out);
    virtual void GetRightClick(int& out);
    virtual void GetSavedParams(CString& out);
    virtual void GetOnSize(CString& out);
    virtual void GetFlash(int& out);
    // Setters. Each stores into the control's element first.
    virtual void SetPos(CRect r);
    virtual void SetAnchors(CSize a1, CSize a2);
    virtual void SetFont(CString family, int size, CString style);
    virtual void SetFgCol(unsigned long colour, int isDefault);
    virtual void SetBgCol(unsigned long colour, int isDefault);
    virtual void SetFocusFlag(int focus);
    virtual void SetVisibleFlag(int visible);
    virtual void SetDisabledFlag(int disabled);
    virtual void SetDefaultFlag(int isDefault);
    virtual void SetTransparentFlag(int transparent);
    virtual void SetBorder(int border);
    virtual void SetContextMenu(CString name);
    virtual void SetDropZone(int dropZone);
    virtual void SetRightClick(int rightClick);
    virtual void SetSavedParams(CString names);
    virtual void SetOnSize(CString command);
    virtual void SetFlash(int count);
    // Hooks.
    // Calls report once for each object id the control shows.
    virtual void CidsInUse(void (*report)(Cid));
    // The program is about to destroy the image list: let go of it.
    virtual void ReleaseImageList(HIMAGELIST list);
    virtual void InvalidateAll();
    virtual ClientEvents* GetClientEventHandler();
    virtual void SetClientEventHandler(ClientEvents* handler);
    // The window dropped objects land in: the control window.
    virtual CWnd* GetDropWindow();
    virtual int GetDragDropName(CPoint pt, CString& name);
    virtual int HitCid(CPoint pt, Cid& cid, int& x, int& y, int& iconX, int& iconY);
    // Append ";name=value" pieces to a mouse command's parameters.
    virtual void MouseSrcParams(CPoint pt, CString& params);
    virtual void MouseTrgParams(CPoint pt, CString& params);
    virtual int PutClear(const char* where);
    virtual int PutText(CString text, const char* where);
    virtual int PutFile(CString name, const char* where);
    virtual int PutObject(Cid cid, const char* where);
    virtual void UpdateCids();
    virtual void ChildIconChanged(CIWindowCtrl* pane);
    virtual void SizeChanged();

    void SetWnd(CWnd* wnd);
    CWnd* GetWnd();
    // Sets the window element and the CICtrl element together.
    void SetWindowElem(IWindowElem* elem);
    IWindowElem* GetWindowElem();
    IWindowElem* DetachWindowElem();
    void SetContainer(CWnd* container);
    CWnd* GetContainer();
    // The parent of the container, or of the window when there is no container.
    CWnd* GetContainerOrParent();
    // The parent's rectangle as designed; borrowed, the caller clears it.
    void SetFakeRect(CRect* rect);
    CRect* GetFakeRect();
    // Makes frame and children repaint after a style change.
    void ForceRedraw();
    // Around a new control's first Update: the window stays hidden while its
    // settings are applied, and shows once at the end, frame and all.
    void BeginBuild();
    void EndBuild();
    // The skin build hands the next control made its design rectangle (see
    // SetFakeRect) and its handler before the maker runs, so the control's
    // first Update places it at once; the builder then ends the build itself
    // with FinishBuild, which also raises the window to the top of its
    // siblings in the same move. Taken by the next CIWindowCtrl constructed;
    // cleared by PrepareNextBuild(nullptr, nullptr).
    static void PrepareNextBuild(CRect* fakeRect, ClientEvents* handler);
    // Ends a build the builder held: shows the window as its element says,
    // in front of its siblings (HWND_TOP), or puts it there when it was shown.
    void FinishBuild();
    // WM_SETREDRAW for a shown window only: switching redrawing on shows a
    // hidden window. Returns whether it switched (pass that to the "on" call).
    static int HoldRedraw(CWnd* wnd);
    static void ReleaseRedraw(CWnd* wnd, int held);
    void CreateLogfont(LOGFONT* lf, int height, const char* face, const char* style);

protected:
    IWindowElem* m_windowElem;
    CWnd* m_wnd;
    CWnd* m_container;
    ClientEvents* m_handler;
    CRect* m_fakeRect;
    int m_building = 0;
    int m_buildShow = 0;  // the show command owed at the end of the build
    int m_buildHeld = 0;  // the builder ends the build (FinishBuild)

    // Re-projects r, placed with the element's anchors, from rectangle a to b.
    void Reproject(CRect& r, const CRect& a, const CRect& b);
    static void ReprojectBy(CRect& r, const CRect& a, const CRect& b, const IWindowElem* anchors);
    void PlaceInParent(CRect& r, CRect& elemRect, HWND parent, const IWindowElem* anchors);
    // Where the first update places a child control of the element: a
    // control made there is not moved again.
    CRect CreationRect(CWnd* parent, const IWindowElem* elem);
    // The real rectangle of a parent laid out against the fake rectangle.
    CRect RealParentRect(HWND parent);
};
