#pragma once
// A raw test peer of the world protocol: a blocking loopback socket that sends
// frames or any bytes and reads frames back with a time limit.
#include <winsock2.h>
#include <windows.h>

#include "mirelith/protocol.h"

#include <string>

namespace testpeer {

namespace proto = mirelith::proto;

inline void InitSockets()
{
    static bool done = false;
    if (!done) {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        done = true;
    }
}

class Peer {
public:
    Peer() { InitSockets(); }
    ~Peer() { Close(); }
    bool Connect(unsigned port)
    {
        Close();
        closed_ = false;
        s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(0x7f000001);
        sa.sin_port = htons(u_short(port));
        return connect(s_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    void Close()
    {
        if (s_ != INVALID_SOCKET)
            closesocket(s_);
        s_ = INVALID_SOCKET;
        reader_ = proto::FrameReader();
    }
    bool SendRaw(const std::string& bytes)
    {
        return send(s_, bytes.data(), int(bytes.size()), 0) == int(bytes.size());
    }
    bool Send(const proto::Message& m)
    {
        std::string f;
        return proto::Encode(m, f) && SendRaw(f);
    }
    bool Hello(const char* who = "testpeer")
    {
        return Send(proto::Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S(who));
    }
    // Next frame within timeoutMs; false on time-out, close or a broken frame.
    bool Next(proto::Message& m, unsigned timeoutMs = 5000)
    {
        DWORD until = GetTickCount() + timeoutMs;
        for (;;) {
            auto r = reader_.Next(m);
            if (r == proto::FrameReader::MESSAGE)
                return true;
            if (r == proto::FrameReader::FAILED)
                return false;
            long left = long(until - GetTickCount());
            if (left <= 0)
                return false;
            fd_set rd;
            FD_ZERO(&rd);
            FD_SET(s_, &rd);
            timeval tv = {left / 1000, (left % 1000) * 1000};
            if (select(0, &rd, nullptr, nullptr, &tv) <= 0)
                return false;
            char buf[16384];
            int n = recv(s_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                return false;
            }
            reader_.Feed(buf, size_t(n));
        }
    }
    // Reads frames until one of the given type arrives; false when none does.
    bool Until(uint16_t type, proto::Message& m, unsigned timeoutMs = 5000)
    {
        DWORD until = GetTickCount() + timeoutMs;
        while (long(until - GetTickCount()) > 0)
            if (Next(m, unsigned(long(until - GetTickCount()))) && m.type == type)
                return true;
            else if (closed_ || reader_.Failed())
                return false;
        return false;
    }
    // True when the other side closes the connection within timeoutMs.
    bool ClosedWithin(unsigned timeoutMs)
    {
        proto::Message m;
        DWORD until = GetTickCount() + timeoutMs;
        while (!closed_ && long(until - GetTickCount()) > 0)
            Next(m, unsigned(long(until - GetTickCount())));
        return closed_;
    }
    bool Closed() const { return closed_; }

private:
    SOCKET s_ = INVALID_SOCKET;
    proto::FrameReader reader_;
    bool closed_ = false;
};

} // namespace testpeer
