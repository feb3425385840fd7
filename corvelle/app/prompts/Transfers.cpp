// Links from the core, downloads (where to save them), runs of downloaded
// files and the progress of transfers.
#include "app/WclientDlg.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/OptionsDlg.h"
#include "app/commands/CommandRules.h"
#include "app/login/ClientHubInterface.h"
#include "app/prompts/PromptText.h"
#include "dialogs/prompt/FileDlg.h"
#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"
#include "views/link/Link.h"

// ---- links ----

bool CWclientDlg::HandleLink_CIO(const char* link)
{
    // Both branches return true, so the caller can't tell a link awaiting the player's answer from
    // one followed at once.
    if (cmdrules::IsWorldLink(link) || OrvaneLib::UrlIsServer(link)) {
        // Another world logs the player out: asked outside the call-back.
        DeferredRequest* request = NewDeferredRequest();
        request->text1 = link ? link : "";
        request->Start(m_hWnd, WM_CLIENT_CONFIRMLINK);
        return true;
    }
    HandleLink(link);
    return true;
}

// Takes the link that HandleLink_CIO stored in text1. Only OK passes it on to HandleLink; any
// other result drops it.
void CWclientDlg::ConfirmLink(DeferredRequest* request)
{
    CString text;
    text.Format("Connect to world: %s?\nThis will log you out of the current world.", (const char*)request->text1);
    if (ShowMessageBox(text, "Accept?", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
        HandleLink(request->text1);
}

// ---- downloads ----

bool CWclientDlg::ConfirmDownload_CIO(const char* file, INT_PTR, INT_PTR opaque)
{
    // The opaque value rides along in the request, and ConfirmDownloadPath hands it back unchanged
    // through ContinueWithDownload, whatever the answer.
    DeferredRequest* request = NewDeferredRequest();
    request->text1 = file ? file : "";
    request->value = opaque;
    request->Start(m_hWnd, WM_CLIENT_CONFIRMDOWNLOAD);
    return true;
}

// Returns 1 with path filled only if the dialog ended with 1, was not aborted and has a text;
// otherwise returns 0 and leaves path untouched.
int CWclientDlg::AskDownloadPath(const char* name, CString& path)
{
    // The default main window owns the dialog when it has a live window, else this dialog does.
    // IsAlive must come before the first use of e->control, since the entry can outlast its
    // control.
    CWnd* owner = this;
    if (ElemEntry* e = GetDefaultElement(CTRL_TYPE_MAIN))
        if (ElemRegistry::IsAlive(e->control) && e->control->GetWnd() && e->control->GetWnd()->m_hWnd)
            owner = e->control->GetWnd();
    CVFileDlg dialog(0, nullptr, nullptr, owner);
    dialog.SetText(name);
    // The member points at a local object, so it is valid only while DoModal runs and must be
    // cleared before this method returns.
    m_fileDialog = &dialog;
    const int result = dialog.DoModal();
    m_fileDialog = nullptr;
    if (result != 1 || dialog.IsAborted() || !dialog.GetText())
        return 0;
    path = dialog.GetText();
    return 1;
}

// Each way out calls ContinueWithDownload exactly once: with the path and 1 to save, or with null
// and 0 to refuse.
void CWclientDlg::ConfirmDownloadPath(DeferredRequest* request)
{
    // A file the system would run is never saved from a world.
    if (prompttext::IsRunnableType(request->text1)) {
        CString line;
        line.Format("Download of %s refused: files of this type can run as programs.\n",
                    (const char*)request->text1);
        PutsDebug_CIO(line);
        ContinueWithDownload(nullptr, 0, request->value);
        return;
    }
    ReleaseKeys();
    CString path;
    // The type is tested again because the player may have changed the name, say from notes.txt to
    // another extension. m_quitting is read after the dialog because its message loop lets the
    // client begin to quit meanwhile.
    if (AskDownloadPath(request->text1, path) && !m_quitting && !prompttext::IsRunnableType(path)) {
        ContinueWithDownload(path, 1, request->value);
        return;
    }
    ContinueWithDownload(nullptr, 0, request->value);
}

// ---- runs ----

bool CWclientDlg::ConfirmRun_CIO(const char* path, INT_PTR, INT_PTR opaque)
{
    DeferredRequest* request = NewDeferredRequest();
    request->text1 = path ? path : "";
    request->value = opaque;
    request->Start(m_hWnd, WM_CLIENT_CONFIRMRUN);
    return true;
}

CString CWclientDlg::FindOpeningProgram(const char* path)
{
    // The buffer is zero-filled, so an untouched one reads as empty. The path must not be null, as
    // strlen reads it.
    std::vector<char> found(std::strlen(path) + MAX_PATH + 1, '\0');
    // FindExecutable reports success with a value above 32; 31, for example, means that no program
    // is associated with the type.
    const INT_PTR r = (INT_PTR)::FindExecutableA(path, "", found.data());
    if (r <= 32 || !found[0])
        return CString();
    return CString(found.data());
}

// Gives 1 from the player's OK in ConfirmRun until RunLink_CIO removes the entry, and 0 for a null
// path.
int CWclientDlg::IsRunPending(const char* path) const
{
    return path && m_pendingRuns.count(CString(path)) ? 1 : 0;
}

void CWclientDlg::ConfirmRun(DeferredRequest* request)
{
    const CString path = request->text1;
    // Programs and every type the system runs as code: refused, never asked.
    if (path.IsEmpty() || prompttext::IsRunnableType(path)) {
        ContinueWithRun(0, request->value);
        return;
    }
    const DWORD attributes = ::GetFileAttributesA(path);
    int probe = 0;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // An empty probe file lets the system name the program, but only
        // inside the download folder.
        if (!prompttext::IsInsideFolder(path, m_cache.GetDir())) {
            ContinueWithRun(0, request->value);
            return;
        }
        // FindExecutable needs an existing file. Mode "wb+" would empty one, so this is reached
        // only when the attributes could not be read.
        if (FILE* f = std::fopen(path, "wb+")) {
            std::fclose(f);
            probe = 1;
        }
    }
    const CString program = FindOpeningProgram(path);
    // Deleted only if this call created it, and only after the lookup; a file that was already
    // there stays.
    if (probe)
        ::DeleteFileA(path);
    if (program.IsEmpty()) {
        ContinueWithRun(0, request->value);
        return;
    }
    CString text;
    const char* name = GetFileName(program);
    text.Format("Open file %s with %s?", (const char*)path, name ? name : (const char*)program);
    if (ShowMessageBox(text, "Accept?", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        // Recorded before ContinueWithRun, because RunLink_CIO ignores a file whose name has no
        // entry here.
        m_pendingRuns[path] = 1;
        ContinueWithRun(1, request->value);
    } else {
        ContinueWithRun(0, request->value);
    }
}

void CWclientDlg::RunLink_CIO(FILE* file, long size, uint32_t crc, unsigned char, const char* name)
{
    if (!name)
        return;
    auto it = m_pendingRuns.find(CString(name));
    if (it == m_pendingRuns.end())
        return;
    // One approval covers one run: the entry goes before extraction, so it is used up even if that
    // fails.
    m_pendingRuns.erase(it);
    CString path = ExtractToCache(file, size, crc, name, 255);
    if (!path.IsEmpty() && !prompttext::IsRunnableType(path))
        CLink(path).RunLink(path);
}

// ---- progress ----

namespace {

// The hub splash while its window exists; null otherwise.
CHubSplash* ShownSplash(ClientHubInterface* hub)
{
    CHubSplash* splash = hub ? hub->GetSplash() : nullptr;
    return splash && splash->m_hWnd ? splash : nullptr;
}

} // namespace

void CWclientDlg::ReportTransfer(int download, const char* name, long total, long done)
{
    CHubSplash* splash = ShownSplash(m_hub);
    const int options = m_options && m_options->m_hWnd;
    const int pager = download && m_pagerMode && !m_skinLoadedBefore;
    // With nobody to show the progress to, the gate is not consulted and its state stays as it
    // was.
    if (!splash && !options && !pager)
        return;
    LONGLONG frequency = 0;
    const LONGLONG now = ReadPerfCounter(&frequency);
    // Ticks divided by ticks per second: 30,000,000 at a frequency of 10,000,000 gives 3.0. A zero
    // frequency gives 0 instead of a division by zero.
    const double seconds = frequency > 0 ? double(now) / double(frequency) : 0;
    // Held by reference so that what Report records lasts until the next call; separate gates keep
    // uploads and downloads from affecting each other.
    prompttext::ProgressGate& gate = download ? m_downloadGate : m_uploadGate;
    if (!gate.Report(total, done, seconds))
        return;
    CString text;
    text.Format(download ? "Downloading %s (%ld/%ld bytes)" : "Uploading %s (%ld/%ld bytes)", name ? name : "",
                done, total);
    // Negative counts become 0, since a cast of -1 to unsigned long would show 4294967295.
    if (splash)
        splash->Progress(text, done > 0 ? static_cast<unsigned long>(done) : 0,
                         total > 0 ? static_cast<unsigned long>(total) : 0);
    // The numbers 3 for downloads and 2 for uploads must match those passed to HideProgress in
    // DownloadDone_CIO and UploadDone_CIO.
    if (options)
        m_options->ShowProgress(text, download ? 3 : 2, prompttext::Percent(done, total));
    if (pager) {
        CString line;
        line.Format("Downloading %s (%ld bytes)\n<progress:%lf>", name ? name : "", total,
                    prompttext::PercentValue(done, total));
        PutsPager(line, "", 0);
    }
    // The splash stays responsive while the first files arrive; the client's
    // own messages wait.
    if (download && splash && !m_skinLoadedBefore)
        PumpSplashMessage();
}

void CWclientDlg::DownloadProgress_CIO(const char* name, long total, long done) { ReportTransfer(1, name, total, done); }
void CWclientDlg::UploadProgress_CIO(const char* name, long total, long done) { ReportTransfer(0, name, total, done); }

void CWclientDlg::DownloadDone_CIO()
{
    // A fresh gate keeps the state of the finished download from holding back the first reports of
    // the next one.
    m_downloadGate = prompttext::ProgressGate();
    CHubSplash* splash = ShownSplash(m_hub);
    const int options = m_options && m_options->m_hWnd;
    if (options)
        m_options->HideProgress(3);
    if (splash)
        splash->Progress(nullptr, 0, 0);
    // Same condition as the pager output in ReportTransfer, so the closing tag goes out only while
    // the pager still takes progress lines.
    if (m_pagerMode && !m_skinLoadedBefore)
        PutsPager("<progress:off>\n", "", 0);
}

void CWclientDlg::UploadDone_CIO()
{
    m_uploadGate = prompttext::ProgressGate();
    if (m_options && m_options->m_hWnd)
        m_options->HideProgress(2);
    if (CHubSplash* splash = ShownSplash(m_hub))
        splash->Progress(nullptr, 0, 0);
}
