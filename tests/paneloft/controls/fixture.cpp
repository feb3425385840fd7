/*
 * Builds the windows, doubles and probes that the control tests run on. Each parent window hangs
 * under one lazily created frame kept in a function static, and both the frame's creation and a
 * resize end by draining the thread's message queue. The recording control writes a setter's name
 * to its log and then forwards to the base, while the recording handler turns incoming calls into
 * strings that tests count by exact match. A control reaches the handler only once it has been
 * attached, so calls made before that leave no trace. The picture helpers set up a user folder and
 * detect whether a callback opened a pipe.
 */
#include "fixture.h"

#include "background.h"
#include "mirelith/paths.h"

#include <cstdlib>

#include <cstdio>

// Found by googletest through argument-dependent lookup, so a failed rectangle comparison prints
// as "(0,0)-(500,400)" instead of raw bytes.
void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

void PrintTo(const CSize& s, std::ostream* os) { *os << s.cx << "x" << s.cy; }

// ---------------------------------------------------------------------------
// Windows

namespace {
// Creates the frame on the first call and returns the same handle afterwards. Nothing here
// destroys it, so parents of later tests can still attach to it.
HWND SharedFrame()
{
    static HWND frame = nullptr;
    if (!frame) {
        frame = ::CreateWindowExA(0, "STATIC", "controls test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                                  820, 640, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
        ::ShowWindow(frame, SW_SHOWNORMAL);
        ::SetForegroundWindow(frame);
        // Handles what showing and activating the frame left in the queue, so the first test does
        // not start with those messages pending.
        PumpMessages();
    }
    return frame;
}
}  // namespace

ParentWindow::ParentWindow(int clientWidth, int clientHeight, DWORD extraStyle)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | extraStyle;
    // The requested size is used as the outer size here. That equals the client size only when
    // extraStyle adds no border or scroll bar, which is why SetClientSize follows.
    m_wnd.CreateEx(0, "STATIC", "parent", style, CRect(0, 0, clientWidth, clientHeight),
                   CWnd::FromHandle(SharedFrame()), 100);
    SetClientSize(clientWidth, clientHeight);
}

ParentWindow::~ParentWindow()
{
    // The window may already be gone, for example if a test destroyed it, so the handle is checked
    // first.
    if (m_wnd.GetSafeHwnd()) m_wnd.DestroyWindow();
}

// Measures the outer and client rectangles, grows the outer one by the shortfall and measures
// again, at most three times. The bound ends the loop even if the requested size can never be
// reached.
void ParentWindow::SetClientSize(int width, int height)
{
    HWND h = Hwnd();
    // The frame's size for that client size, corrected by what the client
    // area turned out to be (scroll bars and menus make the first guess short).
    for (int i = 0; i < 3; ++i) {
        CRect wr, cr;
        ::GetWindowRect(h, &wr);
        ::GetClientRect(h, &cr);
        // Asking for 500x400 when a 17 pixel scroll bar leaves a client width of 483 gives dw = 17
        // and dh = 0, so the outer width grows by 17. Negative differences shrink the window the
        // same way.
        int dw = width - cr.Width(), dh = height - cr.Height();
        if (!dw && !dh) break;
        ::SetWindowPos(h, nullptr, 0, 0, wr.Width() + dw, wr.Height() + dh,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PumpMessages();
}

void PumpMessages()
{
    MSG msg;
    // PeekMessage does not wait, so this returns as soon as the queue is empty. Work driven by a
    // timer needs repeated calls with time passing between them.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

std::string TabTexts(CTabCtrl& tabs)
{
    std::string s;
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
        char text[100] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        // One less than the buffer, so the last byte of the zeroed array stays a terminator
        // whatever the control writes. Longer tab texts come back cut.
        item.cchTextMax = 99;
        tabs.GetItem(i, &item);
        s += (i ? "," : "") + std::string(text);
    }
    return s;
}

// Compares whole strings, arguments included: "MenuChanged 1" is not counted when asked for
// "MenuChanged".
int RecEvents::Count(const std::string& call) const
{
    int n = 0;
    for (const std::string& c : calls)
        n += c == call;
    return n;
}

// ---------------------------------------------------------------------------
// Recording control

RecCtrl::RecCtrl(CWnd* parent, ILabelElem* elem, UINT id, DWORD style)
{
    // The kind's defaults first, then the caller's element forced.
    CreateEx(0, "STATIC", "", style, CRect(0, 0, 10, 10), parent, (style & WS_CHILD) ? id : 0);
    // The control must know its window and own an element before Update can apply the caller's
    // values. The virtual calls made from this body already reach the RecCtrl overrides, so
    // setters run by Update appear in the log from construction on.
    SetWnd(this);
    SetWindowElem(new ILabelElem());
    Update(elem, 1);
}

RecCtrl::~RecCtrl()
{
    // Destroys the window while this is still a RecCtrl, before the base destructors run. The
    // check covers a window that went earlier, such as with its parent.
    if (GetSafeHwnd()) DestroyWindow();
}

void RecCtrl::SetPos(CRect r)
{
    // Noted before the base runs, here and in the other setters, so if a base setter calls another
    // one the log lists the outer call first.
    Note("SetPos");
    CIWindowCtrl::SetPos(r);
}
void RecCtrl::SetAnchors(CSize a1, CSize a2)
{
    Note("SetAnchors");
    CIWindowCtrl::SetAnchors(a1, a2);
}
void RecCtrl::SetFont(CString family, int size, CString style)
{
    Note("SetFont");
    CIWindowCtrl::SetFont(family, size, style);
}
void RecCtrl::SetFgCol(unsigned long colour, int isDefault)
{
    Note("SetFgCol");
    CIWindowCtrl::SetFgCol(colour, isDefault);
}
void RecCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    Note("SetBgCol");
    CIWindowCtrl::SetBgCol(colour, isDefault);
}
void RecCtrl::SetFocusFlag(int focus)
{
    Note("SetFocusFlag");
    CIWindowCtrl::SetFocusFlag(focus);
}
void RecCtrl::SetVisibleFlag(int visible)
{
    // The one setter that logs its argument, reduced to 0 or 1, so tests can tell showing from
    // hiding.
    Note(visible ? "SetVisibleFlag 1" : "SetVisibleFlag 0");
    CIWindowCtrl::SetVisibleFlag(visible);
}
void RecCtrl::SetDisabledFlag(int disabled)
{
    Note("SetDisabledFlag");
    CIWindowCtrl::SetDisabledFlag(disabled);
}
void RecCtrl::SetDefaultFlag(int isDefault)
{
    Note("SetDefaultFlag");
    CIWindowCtrl::SetDefaultFlag(isDefault);
}
void RecCtrl::SetTransparentFlag(int transparent)
{
    Note("SetTransparentFlag");
    CIWindowCtrl::SetTransparentFlag(transparent);
}
void RecCtrl::SetBorder(int border)
{
    Note("SetBorder");
    CIWindowCtrl::SetBorder(border);
}
void RecCtrl::SetContextMenu(CString name)
{
    Note("SetContextMenu");
    CIWindowCtrl::SetContextMenu(name);
}
void RecCtrl::SetDropZone(int dropZone)
{
    Note("SetDropZone");
    CIWindowCtrl::SetDropZone(dropZone);
}
void RecCtrl::SetRightClick(int rightClick)
{
    Note("SetRightClick");
    CIWindowCtrl::SetRightClick(rightClick);
}
void RecCtrl::SetSavedParams(CString names)
{
    Note("SetSavedParams");
    CIWindowCtrl::SetSavedParams(names);
}
void RecCtrl::SetOnSize(CString command)
{
    Note("SetOnSize");
    CIWindowCtrl::SetOnSize(command);
}
void RecCtrl::SetFlash(int count)
{
    Note("SetFlash");
    CIWindowCtrl::SetFlash(count);
}

int RecCtrl::PutText(CString text, const char*)
{
    // Replaces the previous text instead of appending, and ignores the place argument.
    lastText = text;
    return 1;
}

int RecCtrl::PutObject(Cid cid, const char*)
{
    ClientEvents* handler = GetClientEventHandler();
    // Without a handler there is nobody to name the object: the put reports 0 and lastText keeps
    // its old value.
    if (!handler) return 0;
    ObjectInfoRequest req;
    req.cid = cid;
    req.smallIcons = 1;
    handler->GetObjectInfo(&req);
    lastText = req.name;
    return 1;
}

// Returns a raw pointer that the caller has to own.
ILabelElem* NewLabel(const char* id, int x, int y, int w, int h)
{
    ILabelElem* e = new ILabelElem(id);
    e->pos = IPosition(x, y);
    e->size = ISize(w, h);
    return e;
}

// ---------------------------------------------------------------------------
// Recording handler

namespace {
// Formats the common part of the mouse records: object 5 of type 1 at 3,4 in "map" gives
// "OnMouseDown 5:1 3,4 map". A null location becomes empty text but the space before it stays, so
// an expected string must end in that space. Text beyond 159 characters is cut.
std::string Mouse(const char* op, Cid cid, int x, int y, const char* location)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %u:%u %d,%d %s", op, static_cast<unsigned>(cid.id),
                  static_cast<unsigned>(cid.type), x, y, location ? location : "");
    return buf;
}
}  // namespace

void RecEvents::CancelDrag() { Note("CancelDrag"); }
void RecEvents::ResetCursor() { Note("ResetCursor"); }
void RecEvents::OnMouseOver(Cid cid, int x, int y, int, int, int mouseBits, CWnd* wnd, const char* location,
                            CPoint)
{
    lastMouse = mouseBits;
    lastWnd = wnd;
    Note(Mouse("OnMouseOver", cid, x, y, location));
}
void RecEvents::OnMouseDown(Cid cid, int x, int y, int, int, int buttonBits, int mouseBits, CWnd* wnd,
                            const char* location, CPoint)
{
    lastButtons = buttonBits;
    lastMouse = mouseBits;
    lastWnd = wnd;
    Note(Mouse("OnMouseDown", cid, x, y, location));
}
void RecEvents::OnMouseUp(Cid cid, int x, int y, int, int, int buttonBits, int mouseBits, CWnd* wnd,
                          const char* location, CPoint)
{
    lastButtons = buttonBits;
    lastMouse = mouseBits;
    lastWnd = wnd;
    Note(Mouse("OnMouseUp", cid, x, y, location));
}
void RecEvents::OnMouseDrag(Cid cid, int x, int y, int, int, int mouseBits, CWnd* wnd, const char* location,
                            CPoint)
{
    lastMouse = mouseBits;
    lastWnd = wnd;
    Note(Mouse("OnMouseDrag", cid, x, y, location));
}
void RecEvents::OnDblClick(Cid cid, int x, int y, int, int, int buttonBits, int, CWnd*, const char* location,
                           CPoint)
{
    // Only the buttons are kept for a double click; lastMouse and lastWnd still describe the event
    // before it.
    lastButtons = buttonBits;
    Note(Mouse("OnDblClick", cid, x, y, location));
}
void RecEvents::OnVerbMenu(Cid cid, CWnd*, const char* location) { Note(Mouse("OnVerbMenu", cid, 0, 0, location)); }
void RecEvents::OnObjectMenu(Cid*, int count, CWnd*, const char*) { Note("OnObjectMenu " + std::to_string(count)); }
void RecEvents::GetObjectInfo(ObjectInfoRequest* request)
{
    Note("GetObjectInfo");
    // The name depends on the id alone, so id 5 always reads "object 5" and tests can predict a
    // cell's or label's text. The image index tells which icon size was asked for.
    request->name.Format("object %u", static_cast<unsigned>(request->cid.id));
    request->imageIndex = request->smallIcons ? 3 : 4;
}
// Maps the window message's key flags to the bits used by this handler. Left button with Shift,
// MK_LBUTTON | MK_SHIFT, gives 1 | 16 = 17.
int RecEvents::GetMouseModifiers(WPARAM keyFlags)
{
    int bits = 0;
    if (keyFlags & MK_LBUTTON) bits |= 1;
    if (keyFlags & MK_RBUTTON) bits |= 2;
    if (keyFlags & MK_MBUTTON) bits |= 4;
    if (keyFlags & MK_CONTROL) bits |= 8;
    if (keyFlags & MK_SHIFT) bits |= 16;
    return bits;
}
int RecEvents::GetMouseMode() { return 1; }
CIWindowCtrl* RecEvents::LookupCtrl(CWnd* wnd)
{
    // The first registration of a window wins, and an unregistered window yields null.
    for (auto& c : ctrls)
        if (c.first == wnd) return c.second;
    return nullptr;
}
void RecEvents::EnumCtrls(CWnd* wnd, CIWindowCtrlArray& out)
{
    // IsChild accepts descendants at any depth but not the window itself, so a control is not
    // listed under its own window.
    for (auto& c : ctrls)
        if (::IsChild(wnd->GetSafeHwnd(), c.first->GetSafeHwnd())) out.Add(c.second);
}
CWnd* RecEvents::GetMainWnd() { return nullptr; }
void RecEvents::OnDragStart(Cid cid, int x, int y, int, int, int buttonBits, int mouseBits, CWnd* wnd,
                            const char* location, CPoint)
{
    lastButtons = buttonBits;
    lastMouse = mouseBits;
    lastWnd = wnd;
    Note(Mouse("OnDragStart", cid, x, y, location));
}
int RecEvents::FindPane(PaneRequest* request)
{
    Note(std::string("FindPane ") + static_cast<const char*>(request->name));
    // Answers 0 for every name after recording the request, with the request left unfilled.
    return 0;
}
void RecEvents::PaneAbandoned(CIPaneCtrl*) { Note("PaneAbandoned"); }
void RecEvents::TitleChanged(CWnd*, const char* title) { Note(std::string("TitleChanged ") + title); }
void RecEvents::MacroSetChanged(CIMainCtrl*) { Note("MacroSetChanged"); }
void RecEvents::MenuChanged(CWnd*, int which) { Note("MenuChanged " + std::to_string(which)); }
int RecEvents::PosChanged(CWnd*)
{
    Note("PosChanged");
    return 1;
}
int RecEvents::TranslateKey(MSG*, int)
{
    Note("TranslateKey");
    return 0;
}
void RecEvents::DefaultChanged(CWnd*) { Note("DefaultChanged"); }
void RecEvents::VisibilityChanged(CWnd*) { Note("VisibilityChanged"); }
void RecEvents::ButtonGroup(CIButtonCtrl*, const char* group, int mode)
{
    Note(std::string("ButtonGroup ") + group + " " + std::to_string(mode));
}
void RecEvents::MenuUpdated(CMenu*) { Note("MenuUpdated"); }
void RecEvents::IconChanged(CWnd*, HICON) { Note("IconChanged"); }
void RecEvents::RunOnSize(CWnd*) { Note("RunOnSize"); }
void RecEvents::RunCtrlCommand(CWnd*, const char* command) { Note(std::string("RunCtrlCommand ") + command); }
const char* RecEvents::GetLogBaseName() { return "world"; }
void RecEvents::LoadPageResources(ClassyCallback*) { Note("LoadPageResources"); }
const char* RecEvents::MakeBrowserPage(const char*, CMapStringToString*, int) { return nullptr; }

// ---------------------------------------------------------------------------
// Pictures

std::string UsePictureFolders()
{
    static std::string cache;
    if (cache.empty()) {
        std::string user = testsupport::TempDir("picture_folders");
        // Must be set before GetRscFile is asked, since the returned path is meant to lie in this
        // fresh folder. The static keeps the result, so later calls in the same program share one
        // folder.
        _putenv_s("MIRELITH_USER_DIR", user.c_str());
        cache = GetRscFile(nullptr);
        CreatePathTo(cache.c_str());
    }
    return cache;
}

bool OpensNamedPipe(const std::function<void(const char* name)>& open)
{
    const char* name = "\\\\.\\pipe\\paneloft-picture-probe";
    // PIPE_NOWAIT makes the later ConnectNamedPipe return at once instead of waiting for a client
    // that may never come. Only one instance is allowed, so a second pipe of this name cannot be
    // created while this one lives.
    HANDLE pipe = ::CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 512, 512, 0,
                                     nullptr);
    // If the probe cannot be set up the answer is "opened", so a test expecting false fails
    // instead of passing without having checked anything.
    if (pipe == INVALID_HANDLE_VALUE) return true;
    open(name);
    // Listening still: nobody connected; connected or closed again: opened.
    BOOL connected = ::ConnectNamedPipe(pipe, nullptr);
    // Read before CloseHandle, which may overwrite the thread's last error.
    DWORD error = ::GetLastError();
    ::CloseHandle(pipe);
    // A client still connected gives ERROR_PIPE_CONNECTED and one that has closed again gives
    // ERROR_NO_DATA. Both differ from ERROR_PIPE_LISTENING, so even a brief open is noticed.
    return connected || error != ERROR_PIPE_LISTENING;
}
