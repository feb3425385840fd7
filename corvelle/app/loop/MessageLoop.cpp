// The main dialog's message loop: the core's socket and timer messages with
// the rule that queued socket work runs before timer work, the per-tick
// call-back, the pumps the core calls while busy, deferred requests and the
// quit and reconnect timers.
#include "app/WclientDlg.h"
#include "app/panels/ClientInfoCtrl.h"

#include "mirelith/events.h"
#include "views/link/Link.h"
#include "views/util/FileUtil.h"
#include "app/commands/CommandRules.h"
#include "mirelith/paths.h"

#include <vector>

namespace {

// Key messages (WM_KEYDOWN to WM_SYSDEADCHAR) and mouse messages
// (WM_MOUSEMOVE to WM_MBUTTONDBLCLK) the pumps let through.
const UINT kKeyFirst = 0x100, kKeyLast = 0x108;
const UINT kMouseFirst = 0x200, kMouseLast = 0x209;

} // namespace

// ---- pumping ----

namespace {

void RepostQuit(const MSG& msg)
{
    if (!msg.hwnd || !::PostMessageA(msg.hwnd, WM_QUIT, msg.wParam, msg.lParam))
        ::PostQuitMessage((int)msg.wParam);
}

// Removes one message in [first, last] of the window (null: any window of the
// thread). The system hands out a quit message whatever the range asks; one
// outside the range is posted again and ends the pump, so it is never lost.
bool TakeMessage(MSG* msg, HWND hwnd, UINT first, UINT last)
{
    if (!::PeekMessageA(msg, hwnd, first, last, PM_REMOVE))
        return false;
    if (msg->message == WM_QUIT && !(first <= WM_QUIT && WM_QUIT <= last)) {
        RepostQuit(*msg);
        return false;
    }
    return true;
}

} // namespace

int CWclientDlg::PumpOneMessage(UINT first, UINT last)
{
    MSG msg;
    if (!TakeMessage(&msg, nullptr, first, last))
        return 0;
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    // Dispatching a quit message does nothing: post it again, so the loop
    // that owns it still ends, and stop pumping.
    if (msg.message == WM_QUIT) {
        RepostQuit(msg);
        return 2;
    }
    return 1;
}

int CWclientDlg::PumpSplashMessage()
{
    int r = PumpOneMessage(1, WM_CLIENT_SOCKET - 1);
    if (!r)
        r = PumpOneMessage(2034, 0xFFFF);
    return r == 1;
}

void CWclientDlg::PumpMouse_CIO() { PumpOneMessage(kMouseFirst, kMouseLast); }

// ---- the core's messages ----

LRESULT CWclientDlg::OnSocketEvent(WPARAM wParam, LPARAM lParam)
{
    // A socket message that arrives while one is handled (in a nested loop)
    // is dropped.
    if (m_inSocketEvent)
        return 0;
    m_inSocketEvent = 1;
    SocketLib::Event_io(wParam, lParam);
    m_inSocketEvent = 0;
    DrainSocketQueue();
    return 0;
}

// A name look-up's message can be the one the socket pump takes first, so it
// drains the rest of the queue as well.
LRESULT CWclientDlg::OnNsLookupEvent(WPARAM wParam, LPARAM lParam)
{
    SocketLib::Event_nslookup(wParam, lParam);
    if (!m_inSocketEvent)
        DrainSocketQueue();
    return 0;
}

void CWclientDlg::DrainSocketQueue()
{
    if (!m_drainRequested || m_draining)
        return;
    m_draining = 1;
    m_drainRequested = 0;
    MSG msg;
    while (m_hWnd && ::IsWindow(m_hWnd) &&
           TakeMessage(&msg, m_hWnd, WM_CLIENT_SOCKET, WM_CLIENT_NSLOOKUP)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    m_draining = 0;
}

LRESULT CWclientDlg::OnTimeEvent(WPARAM wParam, LPARAM)
{
    PumpSocket_CIO();
    TimeLib::Event_io(wParam);
    return 0;
}

// Before each timer event: queued socket work goes first.
void CWclientDlg::PumpSocket_CIO()
{
    if (m_quitting || m_skinTeardown || m_draining)
        return;
    if (m_inSocketEvent) {
        // The timer message came in a nested loop inside a socket event; that
        // event drains the queue when it returns.
        m_drainRequested = 1;
        return;
    }
    MSG msg;
    if (m_hWnd && ::IsWindow(m_hWnd) &&
        TakeMessage(&msg, m_hWnd, WM_CLIENT_SOCKET, WM_CLIENT_NSLOOKUP)) {
        m_drainRequested = 1;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);   // its handler drains the rest
    }
}

// ---- the tick ----

LONGLONG CWclientDlg::ReadPerfCounter(LONGLONG* frequency)
{
    LARGE_INTEGER c, f;
    ::QueryPerformanceCounter(&c);
    ::QueryPerformanceFrequency(&f);
    if (frequency)
        *frequency = f.QuadPart;
    return c.QuadPart;
}

int CWclientDlg::IsKeyPhysicallyDown(int key) { return (::GetAsyncKeyState(key) & 0x8000) != 0; }

void CWclientDlg::Tick_CIO()
{
    // 1.
    if (m_quitting || m_skinTeardown)
        return;

    // 2. Keys first, so keys and macros are not delayed behind the core's work.
    // Not while a menu's own loop runs (a tick comes through its timer
    // dispatch): the keys are the menu's, and dispatched here they are lost.
    GUITHREADINFO gui;
    gui.cbSize = sizeof gui;
    bool inMenu = ::GetGUIThreadInfo(::GetCurrentThreadId(), &gui) &&
                  (gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE));
    while (!inMenu && !m_quitting && PumpOneMessage(kKeyFirst, kKeyLast) == 1) {
    }
    if (m_quitting)
        return;

    // 3. One quit, else one end-of-session query.
    if (!PumpOneMessage(WM_QUIT, WM_QUIT))
        PumpOneMessage(WM_QUERYENDSESSION, WM_QUERYENDSESSION);
    if (m_quitting)
        return;

    // 4, 5. The release of a repeat key no longer down, then its repeat when
    // it is due (KeyHandling.cpp).
    TickKeys();

    // 6, 7.
    TickRefreshPanels();
    TickUpdatePointer();

    // 8.
    m_soundManager.Update();
}

// Every registered grid control (type 11) updates the objects it shows. Info
// controls (type 8) refresh their active page here once the stat panels
// exist.
void CWclientDlg::TickRefreshPanels()
{
    for (int i = 0; i < m_registry.GetCount(); ++i) {
        ElemEntry* entry = m_registry.GetAt(i);
        if (entry->type == IWindowElem::TypeGrid && ElemRegistry::IsAlive(entry->control))
            entry->control->UpdateCids();
        if (entry->type == IWindowElem::TypeInfo && ElemRegistry::IsAlive(entry->control))
            if (CClientInfoCtrl* info = dynamic_cast<CClientInfoCtrl*>(entry->control)) info->RefreshActivePage();
    }
}

// The pointer is re-evaluated for the tracked object: TickUpdatePointer,
// mouse/Pointer.cpp.

// ---- timers 100 and 101 ----

void CWclientDlg::OnTimer(UINT_PTR id)
{
    if (id == kQuitTimerId) {
        KillTimer(kQuitTimerId);
        m_quitTimer = 0;
        EndAndQuit();
    }
    if (id == kReconnectTimerId) {
        KillTimer(kReconnectTimerId);
        m_reconnectTimer = 0;
        Reconnect();
    }
    if (id == kJoinTimerId)
        JoinTimer();
}

void CWclientDlg::StartReconnect_CIO()
{
    if (m_reconnectTimer || !m_hWnd)
        return;
    m_reconnectTimer = SetTimer(kReconnectTimerId, kReconnectDelayMs);
    if (m_reconnectTimer)
        PutsSystem_CIO("Reconnecting in 10 seconds...\n", 0);
}

// Reconnect: CommandPath.cpp.

// ---- links ----

// A web address from the core opens in the user's browser; anything that is
// not a web address starts nothing.
void CWclientDlg::BrowseLink_CIO(const char* link)
{
    if (link && *link)
        CLink(link).BrowseLink(nullptr);
}

// A link followed in a view: a link to another world opens in a new client
// (this one stays in its world); every other link goes to the core.
void CWclientDlg::OpenLink(const char* link)
{
    if (cmdrules::IsWorldLink(link)) {
        const char* program = GetBinFile("corvelle.exe");
        if (program)
            execProcess(cmdrules::WorldLinkCommandLine(program, link).c_str(), nullptr);
        return;
    }
    HandleLink(link);
}

// ---- deferred requests ----

DeferredRequest* CWclientDlg::NewDeferredRequest()
{
    DeferredRequest* request = new DeferredRequest;
    m_deferred.Add(request);
    return request;
}

DeferredRequest* CWclientDlg::NewUnqueuedRequest()
{
    DeferredRequest* request = new DeferredRequest;
    m_unqueued.Add(request);
    return request;
}

void CWclientDlg::RemoveDeferredRequest(DeferredRequest* request)
{
    if (m_deferred.Remove(request))
        delete request;
}

int CWclientDlg::IsDeferredRequestQueued(const DeferredRequest* request) const
{
    return m_deferred.Find(request) >= 0;
}

DeferredRequest* CWclientDlg::TakeDeferredRequest(UINT message, LPARAM lParam)
{
    // Any program can post these messages: lParam is only compared with the
    // queued requests, never read, until one of them matches.
    DeferredQueue* owner = &m_deferred;
    int i = m_deferred.Find(reinterpret_cast<const void*>(lParam));
    if (i < 0) {
        owner = &m_unqueued;
        i = m_unqueued.Find(reinterpret_cast<const void*>(lParam));
    }
    if (i < 0)
        return nullptr;
    DeferredRequest* request = owner->GetAt(i);
    if (request->GetTimerMessage() != message || request->GetWindow() != m_hWnd)
        return nullptr;
    owner->Remove(request);
    request->stopTimer();
    return request;
}

void CWclientDlg::DeleteDeferredRequests()
{
    m_deferred.DeleteAll();
    // The messages the deleted requests posted already are stale now; those
    // of requests outside the queue are posted again.
    MSG msg;
    std::vector<MSG> kept;
    while (m_hWnd && TakeMessage(&msg, m_hWnd, WM_CLIENT_FILEPROMPT, WM_CLIENT_CONFIRMDOWNLOAD))
        if (m_unqueued.Find(reinterpret_cast<const void*>(msg.lParam)) >= 0)
            kept.push_back(msg);
    for (const MSG& m : kept)
        ::PostMessageA(m_hWnd, m.message, m.wParam, m.lParam);
}

LRESULT CWclientDlg::OnFilePrompt(WPARAM, LPARAM lParam)
{
    if (DeferredRequest* request = TakeDeferredRequest(WM_CLIENT_FILEPROMPT, lParam)) {
        RunDeferredRequest(WM_CLIENT_FILEPROMPT, request);
        delete request;
    }
    return 0;
}

LRESULT CWclientDlg::OnConfirmLink(WPARAM, LPARAM lParam)
{
    if (DeferredRequest* request = TakeDeferredRequest(WM_CLIENT_CONFIRMLINK, lParam)) {
        RunDeferredRequest(WM_CLIENT_CONFIRMLINK, request);
        delete request;
    }
    return 0;
}

LRESULT CWclientDlg::OnConfirmRun(WPARAM, LPARAM lParam)
{
    if (DeferredRequest* request = TakeDeferredRequest(WM_CLIENT_CONFIRMRUN, lParam)) {
        RunDeferredRequest(WM_CLIENT_CONFIRMRUN, request);
        delete request;
    }
    return 0;
}

LRESULT CWclientDlg::OnConfirmDownload(WPARAM, LPARAM lParam)
{
    if (DeferredRequest* request = TakeDeferredRequest(WM_CLIENT_CONFIRMDOWNLOAD, lParam)) {
        RunDeferredRequest(WM_CLIENT_CONFIRMDOWNLOAD, request);
        delete request;
    }
    return 0;
}

// The kinds' work: the file prompt, the link, run and download questions
// (prompts/).
void CWclientDlg::RunDeferredRequest(UINT message, DeferredRequest* request)
{
    switch (message) {
    case WM_CLIENT_FILEPROMPT:
        OnPromptFile(request);
        break;
    case WM_CLIENT_CONFIRMLINK:
        ConfirmLink(request);
        break;
    case WM_CLIENT_CONFIRMRUN:
        ConfirmRun(request);
        break;
    case WM_CLIENT_CONFIRMDOWNLOAD:
        ConfirmDownloadPath(request);
        break;
    default:
        break;
    }
}
