// The client hosting a world through a real hostrel: the demo world hosted
// from its file ("Hosting on port N"), a second corvelle joining it, the
// profiler with the world's own figures and the connections, the Host World
// dialog closing and opening the port, ".reboot", and ".quit" ending the
// hosted world; and a world that asks for external libraries, untrusted
// (the alert's Abort ends the client) and trusted.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/OptionsDlg.h"
#include "app/resource.h"
#include "background.h"
#include "dialog_pump.h"
#include "dialogs/VMessageBox.h"
#include "dialogs/profile/ProfileDlg.h"
#include "dialogs/profile/profile_res.h"
#include "hostrel_server.h"
#include "hosting_support.h"
#include "process.h"

#include "mirelith/config.h"
#include "mirelith/paths.h"

using namespace testsupport;
using apptest::PumpUntil;
using hosttest::HostDlg;

namespace {

std::string HostedLog() { return std::string(GetUserPath()) + "\\host\\hostrel.log"; }

int HostedPort(HostDlg& d)
{
    const std::string status(d.GetOptionsDlg() ? (const char*)d.GetOptionsDlg()->GetStatusText() : "");
    const std::string mark = "Hosting on port ";
    return status.compare(0, mark.size(), mark) == 0 ? std::atoi(status.c_str() + mark.size()) : 0;
}

// Whether a new connection to the port is taken.
bool Accepts(int port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons((u_short)port);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    closesocket(s);
    return ok;
}

void Press(CWnd& page, int id)
{
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)page.GetDlgItem(id)->m_hWnd);
}

std::string Clipboard()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE h = GetClipboardData(CF_TEXT))
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    CloseClipboard();
    return text;
}

class HostingPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }
    void TearDown() override
    {
        d.reset();
        apptest::DrainQuit();
        WSACleanup();
    }
    // Opens the main dialog on a world file; true once it plays as the host.
    bool Host(const std::string& world)
    {
        CWclientDlg::ResetConnectOrLaunchFlags();
        d.reset(new HostDlg({world}));
        if (!d->Create(IDD_WCLIENT_DIALOG, nullptr))
            return false;
        return PumpUntil([&] { return HostedPort(*d) > 0 && d->PlayingPromptIsOn(); }, 40000);
    }
    std::unique_ptr<HostDlg> d;
};

} // namespace

TEST_F(HostingPlay, TheClientHostsTheDemoWorld)
{
    const std::string world = DemoWorld();
    ASSERT_TRUE(Host(world)) << ReadFileText(HostedLog());
    const int port = HostedPort(*d);
    EXPECT_TRUE(d->IsHosting());
    // The world tells its host it runs here, in debug mode (the demo world's "debug").
    EXPECT_TRUE(PumpUntil([&] { return d->IsWorldLocal() && d->IsWorldDebug(); }, 15000));
    EXPECT_EQ(d->GetServerPort(), port);
    ASSERT_EQ(d->Processes().size(), 1u);
    const DWORD hostedPid = d->Processes().begin()->first;
    EXPECT_TRUE(PumpUntil([] { return ReadFileText(HostedLog()).find("logged in as Guest-1 (host)") !=
                                      std::string::npos; }, 15000)) << ReadFileText(HostedLog());

    // A second client joins the hosted world.
    const std::string second = TempDir("corvelle_host_second");
    BackgroundProcess guest;
    ASSERT_TRUE(guest.Start("\"" + BinDir() + "corvelle.exe\" 127.0.0.1:" + std::to_string(port),
                            "MIRELITH_USER_DIR=" + second));
    EXPECT_TRUE(PumpUntil([] { return CountOf(ReadFileText(HostedLog()), "logged in as") >= 2; }, 60000))
        << ReadFileText(HostedLog());

    // The profiler: Start, some commands, Refresh shows the world's figures.
    d->ShowProfiler();
    CVProfileDlg* p = static_cast<CVProfileDlg*>(d->GetProfiler());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsWindowVisible());
    ASSERT_TRUE(p->ProfileEnabled());
    ASSERT_TRUE(p->NetworkEnabled());
    p->GetSheet().SetActivePage(&p->m_profilePage);
    apptest::Pump();
    Press(p->m_profilePage, IDC_PROFILE_START);
    ASSERT_TRUE(PumpUntil([&] { return p->m_profilePage.IsProfilingOn(); }, 15000));
    for (int i = 0; i < 3; ++i)
        d->RunCommand("look", 0, 0, 0, nullptr, 1, 0);
    d->RunCommand("say hello", 0, 0, 0, nullptr, 1, 0);
    auto calls = [&](const char* name) {
        for (const proftable::ProcRecord& r : p->m_profilePage.GetRecords())
            if (r.name == name)
                return (int)r.calls;
        return 0;
    };
    EXPECT_TRUE(PumpUntil([&] {
        Press(p->m_profilePage, IDC_PROFILE_START);   // "Refresh" now
        apptest::PumpUntil([] { return false; }, 300);
        return calls("look") == 3 && calls("say *") == 1;
    }, 20000)) << ReadFileText(HostedLog());
    EXPECT_EQ(p->m_profilePage.GetList().GetItemCount(), (int)p->m_profilePage.GetRecords().size());
    Press(p->m_profilePage, IDC_PROFILE_COPY);
    const std::string copied = Clipboard();
    EXPECT_NE(copied.find("Profile results (total time)"), std::string::npos) << copied;
    EXPECT_NE(copied.find("\nlook "), std::string::npos) << copied;

    // The network page asks once a second: both connections show.
    p->GetSheet().SetActivePage(&p->m_networkPage);
    EXPECT_TRUE(PumpUntil([&] { return p->m_networkPage.GetRows().size() >= 2; }, 15000));
    EXPECT_GE(p->m_networkPage.GetList().GetItemCount(), 2);

    // The Host World dialog closes the port to new connections...
    d->hostChoice = [](CHostWorldDlg& dlg) { dlg.m_disallow = 1; };
    d->ShowHostDialog();
    EXPECT_EQ(d->shownPort, port);
    EXPECT_EQ(d->shownNoPort, 0);
    EXPECT_EQ(d->shownDisallow, 0);
    const std::string closed = "Hosting on port " + std::to_string(port) + " (closed)";
    EXPECT_TRUE(PumpUntil([&] { return d->GetOptionsDlg()->GetStatusText() == closed.c_str(); }, 15000))
        << (const char*)d->GetOptionsDlg()->GetStatusText();
    EXPECT_FALSE(Accepts(port));
    EXPECT_EQ(d->GetServerPort(), 0);
    // ...and opens it again on the same port.
    d->hostChoice = [](CHostWorldDlg& dlg) { dlg.m_disallow = 0; };
    d->ShowHostDialog();
    EXPECT_EQ(d->shownPort, port);    // the kept port
    EXPECT_EQ(d->shownDisallow, 1);   // starts ticked while closed
    EXPECT_TRUE(PumpUntil([&] { return HostedPort(*d) == port && d->GetServerPort() == port; }, 15000))
        << (const char*)d->GetOptionsDlg()->GetStatusText();
    EXPECT_TRUE(Accepts(port));

    // ".reboot" restarts the world for everyone on their connections.
    d->boxes.clear();
    d->RunCommand(".reboot", 0, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(d->boxes, std::vector<std::string>{"Reboot: Are you sure you want to reboot?"});
    EXPECT_TRUE(PumpUntil([] { return ReadFileText(HostedLog()).find("rebooted the world") != std::string::npos; },
                          15000)) << ReadFileText(HostedLog());
    EXPECT_TRUE(PumpUntil([&] {
        return std::string(d->GetOptionsDlg()->GetMessageLog()).find("The world is rebooting.") != std::string::npos;
    }, 15000));
    EXPECT_TRUE(d->PlayingPromptIsOn());
    EXPECT_TRUE(guest.Running());
    // The world's reset took the skin down, not the profiler; ".profile" shows it again.
    p->ShowWindow(SW_HIDE);
    ASSERT_EQ(d->GetProfiler(), p);
    EXPECT_TRUE(IsWindow(p->m_hWnd));
    d->RunCommand(".profile", 0, 0, 0, nullptr, 0, 0);
    EXPECT_TRUE(p->IsWindowVisible());
    d->RunCommand("look", 0, 0, 0, nullptr, 1, 0);
    EXPECT_TRUE(PumpUntil([] { return CountOf(ReadFileText(HostedLog()), "recv COMMAND text=\"look\"") >= 4; },
                          15000));

    // ".quit" shuts the hosted world down; nothing is left running.
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, hostedPid);
    ASSERT_NE(h, nullptr);
    d->RunCommand(".quit", 0, 0, 0, nullptr, 0, 0);
    PumpUntil([&] { return d->IsEnded() != 0; }, 15000);
    d.reset();
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    CloseHandle(h);
    EXPECT_NE(ReadFileText(HostedLog()).find("shut the world down"), std::string::npos) << ReadFileText(HostedLog());
    if (!guest.Wait(15000))
        guest.Kill();
}

TEST_F(HostingPlay, AWorldWithExternalLibrariesAsksFirst)
{
    const std::string dir = TempDir("corvelle_host_libraries");
    const std::string world = dir + "library world.world";
    ASSERT_TRUE(WriteFileText(world, ReadFileText(TestWorld()) + "\nexternal-libraries\n"));
    const std::string trusted = GetUserConfigFile("trusted.txt");
    DeleteFileA(trusted.c_str());

    // Untrusted: the real alert; "Abort Game" ends the client, nothing hosted.
    {
        testsupport::Answer alert("Security Alert", [](HWND b) {
            const int abort = CVMessageBox::FIRST_BUTTON_ID + 1;
            char label[32] = "";
            GetDlgItemTextA(b, abort, label, sizeof label);
            EXPECT_STREQ(label, "Abort Game");
            testsupport::PostButtonClick(b, abort);
        }, hosttest::kAnswerMs);
        CWclientDlg::ResetConnectOrLaunchFlags();
        d.reset(new HostDlg({world}));
        ASSERT_TRUE(d->Create(IDD_WCLIENT_DIALOG, nullptr));
        EXPECT_TRUE(PumpUntil([&] { return d->IsEnded() != 0; }, 20000))
            << (d->GetOptionsDlg() ? (const char*)d->GetOptionsDlg()->GetMessageLog() : "");
        EXPECT_TRUE(alert.Found());
        ASSERT_EQ(d->alerts.size(), 1u);
        EXPECT_EQ(d->alerts[0].find("Security Alert: This game uses one or more external libraries (DLL files).\n"),
                  0u);
        EXPECT_TRUE(d->Processes().empty());
        EXPECT_EQ(ReadFileText(trusted), "");
        d.reset();
        apptest::DrainQuit();
    }
    // "Play Game" trusts the world and hosts it.
    {
        testsupport::Answer alert("Security Alert", [](HWND b) {
            const int play = CVMessageBox::FIRST_BUTTON_ID;
            testsupport::PostButtonClick(b, play);
        }, hosttest::kAnswerMs);
        EXPECT_TRUE(Host(world)) << ReadFileText(HostedLog());
        EXPECT_TRUE(alert.Found());
        EXPECT_EQ(ReadFileText(trusted), world + "\r\n");   // a text file
        d->RunCommand(".quit", 0, 0, 0, nullptr, 0, 0);
        PumpUntil([&] { return d->IsEnded() != 0; }, 15000);
        d.reset();
        apptest::DrainQuit();
    }
    // Trusted: no question, and the list keeps one line.
    EXPECT_TRUE(Host(world)) << ReadFileText(HostedLog());
    EXPECT_TRUE(d->alerts.empty());
    EXPECT_EQ(ReadFileText(trusted), world + "\r\n");   // a text file
    d->RunCommand(".quit", 0, 0, 0, nullptr, 0, 0);
    PumpUntil([&] { return d->IsEnded() != 0; }, 15000);
}
