// Pager program: orvane [-minimize] [-port N] [-log FILE] [address].
// Listens on loopback for clients, tells each on connect that it may go ahead
// (connect now, as guest), and acknowledges their pager texts; "<close>" ends
// that client's session. Started with -minimize (by a client, on its behalf) it
// shows its window minimized and ends once its last client has gone.
#include <winsock2.h>
#include <windows.h>

#include "mirelith/protocol.h"
#include "args.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace proto = mirelith::proto;
using proto::Message;

namespace {

constexpr UINT WM_SOCKET = WM_APP + 1;
constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT kIdleMs = 60000; // a minimized pager nobody contacts ends after this

// One connection. out holds encoded bytes the socket has not yet taken; closing means no more
// input is handled and the socket goes once out is empty. A sock of INVALID_SOCKET marks the entry
// for Reap.
struct Client {
    SOCKET sock = INVALID_SOCKET;
    int id = 0;
    proto::FrameReader reader;
    proto::Session session{proto::Session::PAGER};
    std::string out;
    bool closing = false;
};

HWND g_wnd = nullptr;
HWND g_list = nullptr;
SOCKET g_listen = INVALID_SOCKET;
std::vector<std::unique_ptr<Client>> g_clients;
bool g_minimize = false;
bool g_hadClient = false;
int g_lastId = 0;
std::FILE* g_log = nullptr;

void Log(const std::string& line)
{
    if (g_list) {
        SendMessageA(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        LRESULT n = SendMessageA(g_list, LB_GETCOUNT, 0, 0);
        if (n > 500)
            SendMessageA(g_list, LB_DELETESTRING, 0, 0);
        SendMessageA(g_list, LB_SETTOPINDEX, WPARAM(n > 0 ? n - 1 : 0), 0);
    }
    if (g_log) {
        std::fprintf(g_log, "%s\n", line.c_str());
        std::fflush(g_log);
    }
}

void Flush(Client& c)
{
    while (!c.out.empty()) {
        int n = send(c.sock, c.out.data(), int(c.out.size()), 0);
        if (n == SOCKET_ERROR)
            return; // FD_WRITE comes back when there is room
        // send may take only part: of 10000 bytes with 4096 taken, 5904 stay at the front for the
        // next round.
        c.out.erase(0, size_t(n));
    }
}

// Only marks the client as gone. The object stays in g_clients until Reap, so callers up the stack
// can go on using their reference.
void Drop(Client& c)
{
    closesocket(c.sock);
    c.sock = INVALID_SOCKET;
}

void Send(Client& c, const Message& m)
{
    if (proto::Encode(m, c.out))
        Flush(c);
}

// Closes at once if everything could be sent; otherwise closing stays set and the FD_WRITE branch
// of OnSocket finishes the job when the rest has gone out.
void CloseAfterSend(Client& c)
{
    c.closing = true;
    Flush(c);
    if (c.out.empty()) {
        shutdown(c.sock, SD_SEND);
        Drop(c);
    }
}

void Refuse(Client& c, const std::string& why)
{
    Log("#" + std::to_string(c.id) + " refused: " + why);
    Send(c, Message(proto::MSG_REFUSE).S(why));
    CloseAfterSend(c);
}

// Erases dropped clients, so no Client reference may be used after it. The index moves on only
// when nothing was erased, because the next entry slides into the freed place.
void Reap()
{
    for (size_t i = 0; i < g_clients.size();) {
        if (g_clients[i]->sock == INVALID_SOCKET)
            g_clients.erase(g_clients.begin() + long(i));
        else
            ++i;
    }
    // Posted rather than sent, so the current socket notice finishes before the window is
    // destroyed.
    if (g_minimize && g_hadClient && g_clients.empty())
        PostMessageA(g_wnd, WM_CLOSE, 0, 0);
}

void Handle(Client& c, const Message& m)
{
    if (m.type != proto::MSG_PAGER_TEXT)
        return;
    Send(c, Message(proto::MSG_PAGER_ACK).S(m.Str(0)));
    // The acknowledgement is queued first, so the client gets it even for the text that ends its
    // session.
    if (m.Str(0) == "<close>") {
        Log("#" + std::to_string(c.id) + " is done");
        CloseAfterSend(c);
    }
}

void OnSocket(SOCKET s, WORD event, WORD error);

// Takes every pending connection (one notice may stand for several, and one
// made before the notice was asked for gets none).
void AcceptAll()
{
    for (;;) {
        SOCKET ns = accept(g_listen, nullptr, nullptr);
        if (ns == INVALID_SOCKET)
            return;
        auto c = std::make_unique<Client>();
        c->sock = ns;
        c->id = ++g_lastId;
        // Also makes the socket non-blocking, which Flush and the direct read below depend on.
        WSAAsyncSelect(ns, g_wnd, WM_SOCKET, FD_READ | FD_WRITE | FD_CLOSE);
        g_hadClient = true;
        KillTimer(g_wnd, kIdleTimer);
        Log("#" + std::to_string(c->id) + " client connected");
        Send(*c, Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("orvane"));
        Send(*c, Message(proto::MSG_PAGER_STATE).U(1).S(""));
        // OnSocket looks the client up in g_clients, so it has to be in the list before the call
        // below. That call may drop and reap it, hence the use of ns and not c.
        g_clients.push_back(std::move(c));
        OnSocket(ns, FD_READ, 0); // what came before the notices were asked for
    }
}

void OnSocket(SOCKET s, WORD event, WORD error)
{
    if (s == g_listen) {
        if (event == FD_ACCEPT)
            AcceptAll();
        return;
    }
    Client* cp = nullptr;
    for (auto& c : g_clients)
        if (c->sock == s)
            cp = c.get();
    // A notice can still be in the queue for a socket that was dropped and reaped; it ends here.
    if (!cp)
        return;
    Client& c = *cp;
    if (event == FD_WRITE) {
        Flush(c);
        if (c.closing && c.out.empty()) {
            shutdown(c.sock, SD_SEND);
            Drop(c);
        }
    } else if (event == FD_READ && !c.closing) {
        char buf[8192];
        // One read per notice is enough: while data remains, recv makes Windows post another
        // FD_READ. With nothing there, as may happen on the call from AcceptAll, n is not positive
        // and nothing is done.
        int n = recv(s, buf, sizeof buf, 0);
        if (n > 0) {
            c.reader.Feed(buf, size_t(n));
            Message m;
            // One read can carry several messages or part of one, so the reader is drained here.
            // Testing closing each time ignores messages that follow a "<close>" in the same read.
            while (!c.closing && c.reader.Next(m) == proto::FrameReader::MESSAGE) {
                Log("#" + std::to_string(c.id) + " recv " + proto::Describe(m));
                std::string bad = c.session.Check(m);
                if (!bad.empty()) {
                    Refuse(c, bad);
                    break;
                }
                Handle(c, m);
            }
            // A broken stream is told apart from an incomplete message here. The closing test
            // keeps a client already refused in the loop from being refused twice.
            if (!c.closing && c.reader.Failed())
                Refuse(c, c.reader.Error());
        }
    } else if (event == FD_CLOSE || error) {
        Log("#" + std::to_string(c.id) + " client left");
        Drop(c);
    }
    Reap();
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SOCKET: OnSocket(SOCKET(wp), WSAGETSELECTEVENT(lp), WSAGETSELECTERROR(lp)); return 0;
    case WM_SIZE:
        // WM_SIZE already arrives while the main window is being created, before the list box
        // exists.
        if (g_list)
            MoveWindow(g_list, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_TIMER:
        // KillTimer does not take back a WM_TIMER already posted, so the list is checked before
        // ending.
        if (wp == kIdleTimer && g_clients.empty())
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show)
{
    orvane::Args args;
    // Set before parsing so that -port replaces it and its absence leaves it alone.
    args.port = proto::PagerPort();
    if (!orvane::ParseArgs(std::vector<std::string>(__argv + 1, __argv + __argc), args))
        return 2;
    g_minimize = args.minimize;
    const uint16_t port = args.port;
    const std::string& logPath = args.log;
    if (!logPath.empty())
        g_log = std::fopen(logPath.c_str(), "w");

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return 1;
    g_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7f000001);
    sa.sin_port = htons(port);
    if (g_listen == INVALID_SOCKET || bind(g_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        listen(g_listen, 8) != 0) {
        // Another pager has the port: it serves the clients.
        Log("pager port " + std::to_string(port) + " is in use");
        WSACleanup();
        return 0;
    }

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "OrvanePager";
    RegisterClassA(&wc);
    g_wnd = CreateWindowA("OrvanePager", "Orvane pager", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                          CW_USEDEFAULT, 420, 260, nullptr, nullptr, inst, nullptr);
    g_list = CreateWindowA("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                           0, 0, 420, 260, g_wnd, nullptr, inst, nullptr);
    // The first WM_SIZE may have come before g_list was set, so the list is fitted to the client
    // area by hand.
    RECT rc;
    GetClientRect(g_wnd, &rc);
    MoveWindow(g_list, 0, 0, rc.right, rc.bottom, FALSE);
    // Must come before AcceptAll: it makes the listening socket non-blocking, and without that the
    // accept loop would hang once no connection is pending.
    WSAAsyncSelect(g_listen, g_wnd, WM_SOCKET, FD_ACCEPT);
    AcceptAll();
    Log("listening on 127.0.0.1:" + std::to_string(port));
    if (!args.address.empty())
        Log("world: " + args.address);
    // AcceptAll above may already have taken a client, and its KillTimer came too early to stop
    // this timer. The WM_TIMER case then does nothing while that client is connected.
    if (g_minimize)
        SetTimer(g_wnd, kIdleTimer, kIdleMs, nullptr);
    ShowWindow(g_wnd, g_minimize ? SW_SHOWMINNOACTIVE : show);

    MSG msg;
    // Ends on WM_QUIT, which gives 0, and on an error, which gives -1 and would loop forever if
    // tested only for non-zero.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Closing the window by hand can leave clients connected; their sockets are closed here,
    // before WSACleanup.
    for (auto& c : g_clients)
        if (c->sock != INVALID_SOCKET)
            closesocket(c->sock);
    g_clients.clear();
    closesocket(g_listen);
    WSACleanup();
    Log("stopped");
    if (g_log)
        std::fclose(g_log);
    return 0;
}
