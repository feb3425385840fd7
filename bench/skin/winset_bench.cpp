// A skin of many mixed elements built by the client's main dialog and driven
// by winset, beside the same number of bare child windows and SetWindowText
// calls, in one run.
//   bench_skin_winset [ELEMENTS [PARAMETERS [ROUNDS]]]
// The bare windows are made on a thread of their own, the first of them shown
// as the skin's default window is.
// The build and the bare windows take turns ROUNDS times (3 by default; the
// skin is reset between rounds, untimed), so a passing load on the machine
// shows in one round's ratio and not in the median.
// Prints the seconds of each and both ratios (the goal is 2 at most), and
// where the build's time went: each kind's maker (the control made and given
// its settings), the main windows, and the rest of the skin load. Each phase
// ends with a debug string "MARK-...", so a run under
// WINEDEBUG=+server,+debugstr counts the window system's requests per phase.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/OptionsDlg.h"
#include "app/WclientDlg.h"
#include "app/resource.h"
#include "app/skin/ControlFactory.h"
#include "classlib.h"
#include "mirelith/values.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

const int kPerWindow = 50;   // the window's own element and 49 controls

// The control kinds in turn, and the window class of each (a child control
// and a main window are dialog windows).
struct Kind {
    const char* type;
    const char* wndClass;
};
const Kind kKinds[] = {
    {"input", "EDIT"}, {"bar", "STATIC"}, {"output", "RichEdit20A"}, {"bar", "STATIC"},
    {"input", "EDIT"}, {"tab", "SysTabControl32"}, {"child", "#32770"},
};
const int kKindCount = sizeof kKinds / sizeof kKinds[0];

// Parameters every kind takes, in turn.
std::string Param(int round, int i, std::string& value)
{
    switch (round % 4) {
    case 0:
        value = std::to_string(10 + i % 30 * 25) + "," + std::to_string(10 + i / 30 % 20 * 28);
        return "pos";
    case 1:
        value = std::to_string(60 + round % 7 * 10) + "x" + std::to_string(20 + round % 5 * 4);
        return "size";
    case 2:
        value = round % 8 < 4 ? "#e0e8ef" : "#efe6d0";
        return "background-color";
    default:
        value = round % 8 < 4 ? "#202020" : "#404080";
        return "text-color";
    }
}

// Time spent in each kind's maker, and in the main windows' making.
double g_kindSeconds[CTRL_TYPE_BAR + 1];
int g_kindCount[CTRL_TYPE_BAR + 1];
CtrlMaker g_realMakers[CTRL_TYPE_BAR + 1];

template <int K>
CIWindowCtrl* TimedMaker(CWclientDlg* dlg, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    auto t0 = std::chrono::steady_clock::now();
    CIWindowCtrl* made = g_realMakers[K](dlg, ctrlId, parent, elem);
    g_kindSeconds[K] += Seconds(t0);
    ++g_kindCount[K];
    return made;
}

template <int K>
void TimeKind()
{
    g_realMakers[K] = GetCtrlMaker(K);
    if (g_realMakers[K]) SetCtrlMaker(K, TimedMaker<K>);
}

// The installed main-window kind, with its main windows timed.
class TimedWindowKind : public SkinWindowKind {
public:
    explicit TimedWindowKind(SkinWindowKind* real) : m_real(real) {}
    CIWindowCtrl* MakeMainWindow(CWnd* parent, IMainElem* elem) override
    {
        auto t0 = std::chrono::steady_clock::now();
        CIWindowCtrl* made = m_real->MakeMainWindow(parent, elem);
        g_kindSeconds[CTRL_TYPE_MAIN] += Seconds(t0);
        ++g_kindCount[CTRL_TYPE_MAIN];
        return made;
    }
    CIWindowCtrl* MakePane(CWnd* parent, IMainElem* elem) override { return m_real->MakePane(parent, elem); }
    void MakeTopWindow(CIWindowCtrl* m) override { m_real->MakeTopWindow(m); }
    void SetMessage(CIWindowCtrl* m, UINT message, CWnd* target) override { m_real->SetMessage(m, message, target); }
    int IsTranslucent(CIWindowCtrl* m) override { return m_real->IsTranslucent(m); }
    int IsPane(CIWindowCtrl* c) override { return m_real->IsPane(c); }
    CIWindowCtrl* GetKeeper(CIWindowCtrl* p) override { return m_real->GetKeeper(p); }
    void SetKeeper(CIWindowCtrl* p, CIWindowCtrl* k) override { m_real->SetKeeper(p, k); }
    int KeeperHolds(CIWindowCtrl* k, const char* name) override { return m_real->KeeperHolds(k, name); }
    void ChildAdopted(CIWindowCtrl* k, const char* name) override { m_real->ChildAdopted(k, name); }
    void AddAnchor(CWnd* c, CWnd* child, CSize a1, CSize a2) override { m_real->AddAnchor(c, child, a1, a2); }
    void RemoveAnchor(CWnd* c, CWnd* child) override { m_real->RemoveAnchor(c, child); }
    void ResetLayout(CWnd* c) override { m_real->ResetLayout(c); }
    void SetStatusText(CIWindowCtrl* m, const char* text) override { m_real->SetStatusText(m, text); }

private:
    SkinWindowKind* m_real;
};

// The main dialog without a connection: the options window keeps the status
// lines, the skin classes are the client's own.
class BenchDlg : public CWclientDlg {
public:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        InstallSkinClasses(this);
        m_timedKind.reset(new TimedWindowKind(GetWindowKind()));
        SetWindowKind(m_timedKind.get());
        m_options = new COptionsDlg(this);
        m_options->SetWindowMode(1);   // lines are logged, the window stays hidden
        m_options->Create(this);
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        std::string cache = std::string(temp) + "corvelle_bench_cache";
        CreateDirectoryA(cache.c_str(), nullptr);
        m_cache.SetDir((cache + "\\").c_str());
        return TRUE;
    }
    int StatusLines()
    {
        CString log = m_options ? m_options->GetMessageLog() : CString();
        int n = 0;
        for (int at = log.Find("Parameter"); at >= 0; at = log.Find("Parameter", at + 1))
            ++n;
        return n;
    }

private:
    std::unique_ptr<TimedWindowKind> m_timedKind;
};

// The same windows bare: pop-ups of the same number of children of the
// controls' classes, the first shown and drawn as the skin's default window
// is, then SetWindowText on the children in the same turn.
struct BareRun {
    int windows = 0;
    int params = 0;
    double built = 0;
    double text = 0;
};

DWORD WINAPI RunBare(void* arg)
{
    BareRun& run = *static_cast<BareRun*>(arg);
    std::vector<HWND> tops, children;
    OutputDebugStringA("MARK-BARE-START\n");
    auto t0 = std::chrono::steady_clock::now();
    for (int w = 0; w < run.windows; ++w) {
        HWND top = CreateWindowExA(0, "#32770", "", WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, 0, 0, 820, 620, nullptr,
                                   nullptr, nullptr, nullptr);
        tops.push_back(top);
        for (int c = 1; c < kPerWindow; ++c) {
            int i = w * kPerWindow + c;
            children.push_back(CreateWindowExA(0, kKinds[i % kKindCount].wndClass, "", WS_CHILD | WS_VISIBLE,
                                               c % 7 * 110, c / 7 * 80, 100, 70, top, nullptr, nullptr, nullptr));
        }
        if (w == 0) ShowWindow(top, SW_SHOWNOACTIVATE);
    }
    Pump();
    OutputDebugStringA("MARK-BARE-END\n");
    run.built = Seconds(t0);
    OutputDebugStringA("MARK-TEXT-START\n");
    t0 = std::chrono::steady_clock::now();
    for (int j = 0; j < run.params; ++j) {
        std::string value;
        Param(j / static_cast<int>(children.size()), j, value);
        SetWindowTextA(children[j % children.size()], value.c_str());
    }
    Pump();
    OutputDebugStringA("MARK-TEXT-END\n");
    run.text = Seconds(t0);
    for (HWND h : tops) DestroyWindow(h);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int elements = argc > 1 ? std::atoi(argv[1]) : 2000;
    int params = argc > 2 ? std::atoi(argv[2]) : 10000;
    int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (rounds < 1) rounds = 1;
    if (elements < kPerWindow) elements = kPerWindow;
    if (params < 1) params = 1;
    const int windows = elements / kPerWindow;
    elements = windows * kPerWindow;

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string user = std::string(temp) + "corvelle_bench_user";
    CreateDirectoryA(user.c_str(), nullptr);
    SetEnvironmentVariableA("MIRELITH_USER_DIR", user.c_str());
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOW);
    AfxInitRichEdit2();

    // Hidden main windows, each of 49 mixed controls.
    std::string skin;
    std::vector<std::string> ids;
    for (int w = 0; w < windows; ++w) {
        std::string name = "w" + std::to_string(w);
        skin += "window \"" + name + "\"\n    elem \"" + name + "\"\n        type = main\n        size = 820x620\n" +
                (w == 0 ? "        is-default = true\n" : "") + "        is-visible = false\n";
        for (int c = 1; c < kPerWindow; ++c) {
            int i = w * kPerWindow + c;
            std::string id = "c" + std::to_string(i);
            skin += "    elem \"" + id + "\"\n        type = " + kKinds[i % kKindCount].type + "\n        pos = " +
                    std::to_string(c % 7 * 110) + "," + std::to_string(c / 7 * 80) + "\n        size = 100x70\n";
            ids.push_back(name + "." + id);
        }
    }

    TimeKind<CTRL_TYPE_CHILD>();
    TimeKind<CTRL_TYPE_OUTPUT>();
    TimeKind<CTRL_TYPE_INPUT>();
    TimeKind<CTRL_TYPE_TAB>();
    TimeKind<CTRL_TYPE_BAR>();

    BenchDlg dlg;
    if (!dlg.Create(IDD_WCLIENT_DIALOG, nullptr)) {
        std::fprintf(stderr, "the main dialog was not created\n");
        return 1;
    }
    Pump();

    // The build and the bare windows in turn; each round's skin differs by
    // its default window's title, so it is built anew.
    std::vector<double> builtTimes, bareTimes, ratios;
    double built = 0, bareBuilt = 0, bareText = 0;
    int registered = 0;
    for (int r = 0; r < rounds; ++r) {
        if (r > 0) {
            dlg.ResetSkin(1, 0, 0);
            Pump();
            for (double& k : g_kindSeconds) k = 0;
            for (int& k : g_kindCount) k = 0;
        }
        std::string text = skin;
        text.insert(text.find("        is-default = true\n"), "        title = \"round " + std::to_string(r) + "\"\n");
        auto t0 = std::chrono::steady_clock::now();
        OutputDebugStringA("MARK-BUILD-START\n");
        dlg.LoadSkin_CIO(text.c_str(), "bench", 0);
        Pump();
        OutputDebugStringA("MARK-BUILD-END\n");
        built = Seconds(t0);
        registered = dlg.GetRegistry().GetCount();
        // The same windows bare, on a thread of their own: the client's
        // thread keeps its class library's creation hook, which a plain
        // program has not. The last round also times their SetWindowText.
        BareRun bare;
        bare.windows = windows;
        bare.params = r == rounds - 1 ? params : 0;
        HANDLE thread = CreateThread(nullptr, 0, RunBare, &bare, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        bareBuilt = bare.built;
        bareText = bare.text;
        builtTimes.push_back(built);
        bareTimes.push_back(bareBuilt);
        ratios.push_back(built / bareBuilt);
    }

    OutputDebugStringA("MARK-WINSET-START\n");
    auto t0 = std::chrono::steady_clock::now();
    for (int j = 0; j < params; ++j) {
        std::string value;
        std::string name = Param(j / static_cast<int>(ids.size()), j, value);
        IParam p(name.c_str(), value.c_str());
        dlg.Winset_CIO(ids[j % ids.size()].c_str(), &p, 1);
    }
    Pump();
    OutputDebugStringA("MARK-WINSET-END\n");
    const double winset = Seconds(t0);
    const int notTaken = dlg.StatusLines();

    for (int r = 0; r < rounds; ++r)
        std::printf("round %d: %d elements (%d windows, %d registered): built in %.2f s; %d bare windows: %.2f s; "
                    "ratio %.2f\n",
                    r + 1, elements, windows, registered, builtTimes[r], elements, bareTimes[r], ratios[r]);
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    std::printf("median ratio of %d rounds: %.2f\n", rounds, sorted[sorted.size() / 2]);
    double made = 0;
    std::printf("where the last build went:");
    for (int k = CTRL_TYPE_MAIN; k <= CTRL_TYPE_BAR; ++k) {
        if (!g_kindCount[k]) continue;
        made += g_kindSeconds[k];
        const char* name = k == CTRL_TYPE_MAIN ? "main" : IWindowElem::type2string(k);
        std::printf(" %s %d in %.2f s (%.2f ms each);", name ? name : "?", g_kindCount[k], g_kindSeconds[k],
                    1000 * g_kindSeconds[k] / g_kindCount[k]);
    }
    std::printf(" the rest %.2f s\n", built - made);
    std::printf("%d winset parameters: %.3f s (%d not taken); %d SetWindowText: %.3f s; ratio %.2f\n", params,
                winset, notTaken, params, bareText, winset / bareText);
    dlg.DestroyWindow();
    return 0;
}
