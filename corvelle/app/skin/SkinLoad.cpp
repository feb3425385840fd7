// Skin loading: the world's skin or the platform's default skin, the local
// copy of each world's skin in its own folder (the player may edit it), the
// checksum that detects a changed world skin, the "Skin Update" question, and
// the build of the skin's windows.
#include "app/WclientDlg.h"
#include "dialogs/hub/HubSplash.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/skin/ControlFactory.h"
#include "app/skin/SavedParams.h"
#include "app/OptionsDlg.h"
#include "controls/base/ICtrl.h"
#include "controls/base/IWindowCtrl.h"
#include "controls/menu/MenuCtrl.h"
#include "dialogs/VMessageBox.h"
#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "views/util/FileUtil.h"

namespace {

const int kChecksumSet = 16;
const char* const kDefaultKey = "ORVANE";

// The question's answer when a test answers for the player.
CWclientDlg::SkinQuestionHook s_questionHook = nullptr;

// Limits for TrimSkinFolders; SetSkinCopyLimits replaces both. 32ull << 20 is 33554432 bytes, or
// 32 MB. The current world's folder counts toward them although it is not removed.
int s_maxSkinFolders = 32;
unsigned long long s_maxSkinBytes = 32ull << 20;

// The bytes of a folder that holds only what the skin load writes there (the
// copy, the environment file, saved parameters, the temporary copy); false
// for a folder with anything else in it (an installed game, the player's
// pictures), which is never trimmed.
bool SkinCopyBytes(const CString& folder, unsigned long long& bytes)
{
    static const char* const ours[] = {"skin.tqf", "skin.tqe", "saved.txt", "tmp.tqf"};
    bytes = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(folder + "*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool only = true;
    do {
        CString name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        // A subfolder or a reparse point is foreign whatever its name, so a directory called
        // "saved.txt" also keeps its parent from being trimmed.
        bool known = !(fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        if (known) {
            known = false;
            for (const char* n : ours)
                known |= name.CompareNoCase(n) == 0;
        }
        if (!known) {
            only = false;
            break;
        }
        // The size comes in two 32-bit halves; the high one is widened before the shift, which
        // would otherwise lose it. When the result is false, bytes holds a partial sum and must
        // not be used.
        bytes += (static_cast<unsigned long long>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return only;
}

// Marks a skin folder as used now (its last write time orders the trim).
void TouchFolder(const char* folder)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a directory. The right to write
    // attributes is enough for SetFileTime, and the wide sharing keeps the call from colliding
    // with other users of the folder.
    HANDLE h = CreateFileA(folder, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    SetFileTime(h, nullptr, nullptr, &now);
    CloseHandle(h);
}

// Keeps the worlds' skin copies within the limits: the least recently used
// go first; keep (the current world's folder), the default skin's and any
// folder holding more than the skin files stay.
void TrimSkinFolders(const CString& keep)
{
    CString root = GetSkinFile("", nullptr);   // the default skin's folder, in the skins folder
    // Cuts the last component off a path that ends in a backslash. For "skins\~default\" cut
    // starts at 14, steps back to 6, where the character before it is a backslash, and Left(6)
    // leaves "skins\".
    int cut = root.GetLength() - 1;
    while (cut > 0 && root[cut - 1] != '\\')
        --cut;
    root = root.Left(cut);
    struct Folder {
        CString path;
        ULONGLONG used;
        unsigned long long bytes;
    };
    std::vector<Folder> folders;
    unsigned long long total = 0;
    int count = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(root + "*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        CString name = fd.cFileName;
        // Reparse points are left out so that the trim does not follow a link to a folder
        // elsewhere.
        if (name == "." || name == ".." || name == "~default" || !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        CString path = root + name + "\\";
        unsigned long long bytes = 0;
        if (!SkinCopyBytes(path, bytes))
            continue;
        // Counted before the test for keep: the current world's copy uses up part of the limits
        // but does not enter the list of candidates. Folders refused by SkinCopyBytes count for
        // nothing.
        total += bytes;
        ++count;
        if (path.CompareNoCase(keep) == 0)
            continue;
        ULONGLONG used = (static_cast<ULONGLONG>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                         fd.ftLastWriteTime.dwLowDateTime;
        folders.push_back({path, used, bytes});
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // Oldest last write time first, the time TouchFolder renews at each load of that world's copy.
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) { return a.used < b.used; });
    for (const Folder& f : folders) {
        // Both limits must hold before the loop stops. With 34 counted folders, a limit of 32 and
        // few bytes, the two oldest go; with few folders but too many bytes, removal goes on until
        // the sum fits.
        if (count <= s_maxSkinFolders && total <= s_maxSkinBytes)
            break;
        // The path is passed without its closing backslash. Count and sum fall only for a folder
        // that was really removed, so a failure makes the next oldest one go instead.
        if (removeFile(f.path.Left(f.path.GetLength() - 1))) {
            --count;
            total -= f.bytes;
        }
    }
}

// Reads a whole skin file into skin; false when it cannot be opened.
bool ReadSkinFile(const char* path, IFace& skin)
{
    FILE* f = fopen(path, "r");
    if (!f)
        return false;
    // The result of Read decides, but an opened file can still yield an empty skin or status
    // lines; PrepareSkin checks both before it accepts a player's copy.
    int ok = skin.Read(f);
    fclose(f);
    return ok != 0;
}

bool WriteSkinFile(const char* path, const IFace& skin)
{
    FILE* f = fopen(path, "w");
    if (!f)
        return false;
    int ok = skin.Write(f);
    // Buffered text may reach the disk only at fclose, so a failure there, such as a full disk,
    // counts as a failed write.
    if (fclose(f) != 0)
        ok = 0;
    return ok != 0;
}

void WriteEnvironmentFile(const char* folder, const char* world)
{
    CString path = CString(folder) + "skin.tqe";
    FILE* f = fopen(path, "w");
    if (!f)
        return;
    IFace::WriteEnvironment(f, world);
    fclose(f);
}

// Records a checksum in set 16 under the world's name or the default key.
void RecordChecksum(const char* world, uint32_t checksum)
{
    char text[16];
    // At most eight hex digits and the closing null, which fit in 16 bytes. PrepareSkin reads the
    // text back with strtoul in base 16, so the two must keep the same base.
    snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(checksum));
    SetUserConfig(world && *world ? world : kDefaultKey, text, kChecksumSet);
    WriteConfig();
}

// The ";"-separated names of a saved-params list, blanks trimmed.
CStringArray* SplitNames(const CString& list, CStringArray& out)
{
    // Empty names are dropped: " pos ; size;;" gives "pos" and "size". The last name needs no ";"
    // after it, because the end of the list stands in for one.
    int start = 0;
    while (start <= list.GetLength()) {
        int end = list.Find(';', start);
        if (end < 0)
            end = list.GetLength();
        CString name = list.Mid(start, end - start);
        name.Trim();
        if (!name.IsEmpty())
            out.Add(name);
        start = end + 1;
    }
    return &out;
}

}  // namespace

void CWclientDlg::SetSkinQuestionHook(SkinQuestionHook hook) { s_questionHook = hook; }

void CWclientDlg::SetSkinCopyLimits(int folders, unsigned long long bytes)
{
    s_maxSkinFolders = folders;
    s_maxSkinBytes = bytes;
}

// Reads the platform's skin into the given model. A missing or unreadable file ends the program
// through Quit, and the 0 returned makes PrepareSkin give up, so nothing is built.
int CWclientDlg::LoadSystemSkin(IFace* skin)
{
    const char* path = GetSystemConfigFile("orvane.tqf");
    if (path && skin && ReadSkinFile(path, *skin))
        return 1;
    PutsSystem_CIO("The orvane.tqf skin file was not found. Please check your installation. "
                   "This file should appear in your orvane/cfg directory.",
                   0);
    // The quit sequence sets the quitting flag before it asks the loop to
    // end, so the request cannot be dropped by a loop that is not quitting.
    Quit();
    return 0;
}

// The file work of LoadSkin_CIO: returns 1 when m_skin is the model to build.
int CWclientDlg::PrepareSkin(const char* text, const char* world, unsigned short bits)
{
    // 1.
    m_skinWorld = world ? world : "";
    SetPictureWorld(m_skinWorld);   // pictures the skin names come from this world's folders
    if (!m_skinWorld.IsEmpty())
        FindHubUpdate(m_skinWorld);
    // 2.
    if (m_skinLoadedBefore)
        SaveWindowParams();
    // 3.
    m_windowMode = bits;
    if (m_options)
        m_options->SetWindowMode(bits);
    // 4.
    if (!m_skin)
        m_skin = new IFace;
    // The old model may be cleared only after SaveWindowParams above has run, since that call
    // prunes windows by what m_skin defines.
    m_skin->Clear();
    if (text)
        m_skin->Read(text);
    for (int i = 0; i < m_skin->GetStatusCount(); ++i)
        PutsStatus_CIO(m_skin->GetStatusLine(i));
    int empty = m_skin->IsEmpty();
    const int hasWorld = !m_skinWorld.IsEmpty();
    // 5.
    m_skinFolder.Empty();
    // The folder stays empty on the paths that store nothing for a nameless skin, and
    // SaveWindowParams and LoadWindowParams then do nothing. It too is cleared after the save,
    // which still needed the old folder.
    m_skinFolderDefault = 0;
    SetLocalSkinPath(nullptr);
    // 6. Exactly one of bit values 1 and 2: no local copy.
    if (((bits & 1) != 0) != ((bits & 2) != 0)) {
        // Reached for bits 1 or 2 alone; with 0 or 3 the two tests agree and the local copy is
        // used. Here the skin goes straight to the build, and no checksum is read or recorded.
        if (empty) {
            if (!LoadSystemSkin(m_skin))
                return 0;
            m_skinFolder = GetSkinFile("", nullptr);
            m_skinFolderDefault = 1;
            PutsDebug_CIO("Loading default skin file.\n");
        } else {
            if (hasWorld)
                m_skinFolder = GetSkinFile("", m_skinWorld);
            PutsDebug_CIO("Loading skin file provided by world.\n");
        }
        return 1;
    }
    // 7.
    if (!empty && !hasWorld) {
        // A skin received without a world name has neither a folder nor a checksum key of its own,
        // so it is built but not stored. Storing it would overwrite the default skin's copy.
        PutsDebug_CIO("Loading skin file provided by world.\n");
        return 1;
    }
    // 8. The local copy of the world's skin, or of the default skin.
    const char* key = hasWorld ? (const char*)m_skinWorld : kDefaultKey;
    CString local = GetSkinFile("skin.tqf", hasWorld ? (const char*)m_skinWorld : nullptr);
    m_skinFolder = GetSkinFile("", hasWorld ? (const char*)m_skinWorld : nullptr);
    m_skinFolderDefault = !hasWorld;
    SetLocalSkinPath(m_skinFolder);
    if (hasWorld) {
        CreatePathTo(local);
        // The time is renewed before the trim, and the folder is also passed as the one to keep,
        // so loading a world cannot remove that world's own copy.
        TouchFolder(m_skinFolder);
        TrimSkinFolders(m_skinFolder);
    }
    // Three checksums decide what follows. S is the one recorded for the skin last accepted, L
    // that of the local copy, and N that of the skin just received or loaded. L differing from S
    // means the player edited the copy; N differing from S means the world's skin changed.
    int hasS = 0, sFromDefault = 0;
    uint32_t S = 0;
    const char* recorded = GetConfig(key, nullptr, kChecksumSet);
    if (!recorded && hasWorld && empty) {
        // A world that sends no skin uses the default one, so without a record of its own it is
        // compared with the default skin's. sFromDefault remembers the loan and rules out the
        // shortcut around the write and read-back below.
        recorded = GetConfig(kDefaultKey, nullptr, kChecksumSet);
        sFromDefault = recorded != nullptr;
    }
    if (recorded) {
        hasS = 1;
        S = static_cast<uint32_t>(strtoul(recorded, nullptr, 16));
    }
    // The local copy. One that does not read cleanly (a broken edit) is
    // skipped and left as it is: the received skin is used, nothing stored.
    std::unique_ptr<IFace> copy;
    int brokenCopy = 0;
    {
        std::unique_ptr<IFace> candidate(new IFace);
        if (ReadSkinFile(local, *candidate)) {
            if (candidate->IsEmpty() || candidate->GetStatusCount() > 0) {
                // The file opened but gave nothing or raised complaints. A file that cannot be
                // opened at all is no broken copy: copy stays null and the received skin is stored
                // further down.
                brokenCopy = 1;
                CString line;
                line.Format("The local copy of the skin (%s) could not be read; using the skin "
                            "provided by the world. Fix or delete the file to store it again.\n",
                            (const char*)local);
                PutsStatus_CIO(line);
                for (int i = 0; i < candidate->GetStatusCount(); ++i)
                    PutsStatus_CIO(candidate->GetStatusLine(i));
            } else {
                copy = std::move(candidate);
            }
        }
    }
    // Zero merely stands for "no copy"; the comparisons with L below are made only when copy is
    // set.
    uint32_t L = copy ? copy->checksum : 0;
    // The default skin takes the place of an empty one only now, after the parts above that ask
    // whether the world sent anything.
    if (empty && !LoadSystemSkin(m_skin))
        return 0;
    uint32_t N = m_skin->checksum;
    // The round trip is skipped when N already equals the world's own record and a copy exists.
    // Otherwise the skin is written and read once, because the recorded checksum comes from such a
    // file and a difference of form alone would look like a changed skin.
    if (!(copy && hasS && !sFromDefault && S == N)) {
        // One write and read-back, so N is the checksum of the form stored.
        CString tmp = m_skinFolder + "tmp.tqf";
        CreatePathTo(tmp);
        if (WriteSkinFile(tmp, *m_skin)) {
            IFace back;
            if (ReadSkinFile(tmp, back))
                *m_skin = back;
            remove(tmp);
        }
        N = m_skin->checksum;
    }
    // The received skin is built from memory. The record stays as it was, so once the player has
    // mended the file, it is judged against the same S.
    if (brokenCopy)
        return 1;
    // 9.
    int useCopy = 0, record = 0;
    // With S = 1, L = 2 (edited): N = 1 uses the copy, N = 2 uses it and records 2, and N = 3 asks
    // the player. With S = L = 1 and N = 3 the copy was not edited, so control falls through and
    // it is overwritten. The same happens when there is no copy or no record.
    if (copy && hasS) {
        if (S == N)
            useCopy = 1;
        else if (L != S && N == L)
            useCopy = record = 1;
        else if (L != S) {
            // 10. The player's edited copy and a changed world skin: ask.
            ParseCommand(".logout", 0, 0);
            // A question still open is superseded (its box goes with its request).
            delete m_skinBox;
            m_skinBox = nullptr;
            delete m_skinQuestion;
            // The request carries its own copy of the skin, path and world, as m_skin and
            // m_skinWorld may belong to another load by the time the player answers.
            m_skinQuestion = new SkinUpdateRequest;
            m_skinQuestion->skin = *m_skin;
            m_skinQuestion->localPath = local;
            m_skinQuestion->world = m_skinWorld;
            // Posted, not called, so the question opens from the message loop after this load has
            // returned. The 0 below keeps LoadSkin_CIO from building; SkinUpdateCallback
            // reconnects once there is an answer.
            if (m_hWnd)
                PostMessage(WM_CLIENT_SKINQUESTION);
            return 0;
        }
    }
    if (useCopy) {
        CString line;
        if (hasWorld)
            line.Format("Loading local copy of skin for %s.\n", (const char*)m_skinWorld);
        else
            line = "Loading local copy of default skin.\n";
        PutsDebug_CIO(line);
        *m_skin = *copy;
        m_skin->checksum = L;
        // World and player have arrived at the same skin, so it becomes the accepted one. Without
        // the new record, the next load would still compare against the old S.
        if (record)
            RecordChecksum(m_skinWorld, N);
        return 1;
    }
    // 11. The received skin becomes the local copy.
    CString line;
    if (hasWorld)
        line.Format("Saving local copy of skin for %s.\n", (const char*)m_skinWorld);
    else
        line = "Saving local copy of default skin.\n";
    PutsDebug_CIO(line);
    CreatePathTo(local);
    // The checksum of the file as it reads back is preferred, since that is what L will be next
    // time; N serves when the file cannot be read.
    uint32_t value = N;
    if (WriteSkinFile(local, *m_skin)) {
        IFace back;
        if (ReadSkinFile(local, back))
            value = back.checksum;
    }
    // The saved parameters belong to the windows of the skin just replaced, so they are not
    // applied to the new one.
    remove(m_skinFolder + "saved.txt");
    WriteEnvironmentFile(m_skinFolder, hasWorld ? (const char*)m_skinWorld : nullptr);
    RecordChecksum(m_skinWorld, value);
    return 1;
}

// Picks the skin first and builds it after. No build follows when PrepareSkin returns 0, which
// happens when the default skin is missing or while the player is asked about an update.
void CWclientDlg::LoadSkin_CIO(const char* text, const char* world, unsigned short bits)
{
    if (m_quitting)
        return;
    if (PrepareSkin(text, world, bits))
        BuildSkin(bits);
}

// Builds the windows of m_skin and brings the program's state into them. The order matters: the
// build flag holds back layout, menu and visibility events until the windows stand, saved
// parameters come after the show and hide commands, and the options window is settled last, when
// it is known whether a main window is visible.
void CWclientDlg::BuildSkin(unsigned short bits)
{
    // 12.1
    m_skinBuilding = 1;
    int unchanged = 0;
    if (m_skinLoadedBefore) {
        // Compared before m_builtChecksum is overwritten below. An unchanged skin keeps its
        // registered windows, so ResetSkin gets full = 0; save is 0 because PrepareSkin has
        // already saved the parameters.
        unchanged = m_builtChecksum == m_skin->checksum;
        ResetSkin(!unchanged, 0, 0);
    }
    const int first = !m_skinLoadedBefore;
    // 12.2
    m_builtChecksum = m_skin->checksum;
    m_skinLoaded = 1;
    m_skinLoadedBefore = 1;
    // 12.3
    BuildWindows(nullptr, nullptr);
    SetWindowMode_CIO(bits);
    ElemEntry* mainEntry = m_registry.GetDefaultElement(CTRL_TYPE_MAIN);
    CIWindowCtrl* main = mainEntry ? mainEntry->control : nullptr;
    // 12.4 The saved parameters are applied once, at 12.7.
    if (unchanged)
        SetupDefaultMap(mainEntry, main, 0);
    // 12.5
    m_skinBuilding = 0;
    // 12.6
    if (main && (!unchanged || first)) {
        if (ElemEntry* browser = m_registry.GetDefaultElement(CTRL_TYPE_BROWSER)) {
            IBrowserElem* elem = static_cast<IBrowserElem*>(browser->control->GetWindowElem());
            if (m_browserShown && !m_pendingBrowse.IsEmpty()) {
                // The page is copied and the pending text emptied before the call, so the page is
                // opened once and the argument does not refer to the member being cleared.
                CString page = m_pendingBrowse;
                m_pendingBrowse.Empty();
                ShowBrowser(page, nullptr);
            } else if (elem) {
                RunCommandText(m_browserShown ? elem->onShow.Get() : elem->onHide.Get(),
                               SourceSkin, 0);
            }
        }
        if (ElemEntry* info = m_registry.GetDefaultElement(CTRL_TYPE_INFO))
            if (IInfoElem* elem = static_cast<IInfoElem*>(info->control->GetWindowElem()))
                RunCommandText(m_infoShown ? elem->onShow.Get() : elem->onHide.Get(), SourceSkin, 0);
        if (ElemEntry* map = m_registry.GetDefaultElement(CTRL_TYPE_MAP))
            if (IMapElem* elem = static_cast<IMapElem*>(map->control->GetWindowElem()))
                RunCommandText(m_mapShown ? elem->onShow.Get() : elem->onHide.Get(), SourceSkin, 0);
        // The main window is shown after the browser, info and map commands have run, so it
        // appears with those parts already arranged. Focus follows, since a hidden window is no
        // use as its target.
        main->SetVisibleFlag(1);
        ElemEntry* input = m_registry.GetDefaultElement(CTRL_TYPE_INPUT);
        CWnd* inputWnd = input ? input->control->GetWnd() : nullptr;
        if (inputWnd && inputWnd->m_hWnd && inputWnd->IsWindowVisible())
            inputWnd->SetFocus();
        else if (main->GetWnd() && main->GetWnd()->m_hWnd)
            main->GetWnd()->SetFocus();
    }
    // 12.7
    LoadWindowParams();
    // Opens the way for the next SaveWindowParams, which does its work once and then returns early
    // until a new build clears the mark.
    m_paramsSaved = 0;
    // 12.8
    CStringArray& queued = m_registry.VisibleWindows();
    for (int i = 0; i < queued.GetSize(); ++i)
        if (ElemEntry* entry = m_registry.FindElement(queued[i], CTRL_TYPE_MAIN))
            entry->control->SetVisibleFlag(1);
    // The queue names windows that were to be shown once they exist. It is worked through after
    // the saved parameters, so its request to show comes last, and emptied so that it does not act
    // on a later skin.
    queued.RemoveAll();
    // 12.9
    SkinLoaded();
    // 13.
    if (m_options && !m_options->m_hWnd)
        m_options->Create(main ? main->GetWnd() : this);
    PutsDebug_CIO("Skin loaded.\n");
    if (m_options)
        m_options->SetPopupState(1);
    // 14.
    CWnd* mainWnd = main ? main->GetWnd() : nullptr;
    if (!main) {
        PutsStatus_CIO("No main window was found.\n");
        if (CHubSplash* splash = dynamic_cast<CHubSplash*>(m_hubSplash))
            if (splash->m_hWnd)
                splash->Progress("No main window was found.\n", 0, 0);
    } else if (mainWnd && mainWnd->m_hWnd && mainWnd->IsWindowVisible()) {
        // Options window and splash give way only to a main window that is really on screen;
        // otherwise the player could be left with nothing visible.
        if (m_options && m_options->m_hWnd)
            m_options->ShowWindow(SW_HIDE);
        if (m_hubSplash && m_hubSplash->m_hWnd && m_hubSplash->IsWindowVisible())
            m_hubSplash->ShowWindow(SW_HIDE);
    }
    // 15.
    VisibilityChanged(mainWnd);
    ShowOptions_CIO(0);
    // 16.
    if (m_pagerMode && !m_pagerToldClose) {
        // The mark is set before the call and not cleared here, so later skins do not send
        // "<close>" again.
        m_pagerToldClose = 1;
        PutsPager("<close>", "", 0);
    }
    // Set at the very end, after the commands and events of the build have run.
    m_skinShown = 1;
}

LRESULT CWclientDlg::OnSkinQuestion(WPARAM, LPARAM)
{
    SkinUpdateRequest* request = m_skinQuestion;
    // The message may arrive after the request was answered or while its box is open. Either way
    // there is nothing to ask, and a second box would share the same request, which the call-back
    // deletes.
    if (!request || m_quitting || m_skinBox)
        return 0;
    if (s_questionHook) {
        // The hook's answer takes the same path as the box's. The member is cleared first because
        // the call-back deletes the request.
        const char* label = s_questionHook(request->world);
        // The request is the question's until it is answered.
        if (m_skinQuestion == request)
            m_skinQuestion = nullptr;
        SkinUpdateCallback(nullptr, 0, label, request);
        return 0;
    }
    // The window library's alert, modeless; its call-back answers and deletes it.
    CStringArray labels;
    // The call-back recognises "Yes" by its text, so a changed label must be changed there as
    // well.
    labels.Add(CString("Yes"));
    labels.Add(CString("No"));
    m_skinBox = new CVMessageBox(this);
    m_skinBox->SetTitle("Skin Update");
    m_skinBox->SetHelp("There has been an update to the skin for this world. Would you like to "
                       "replace your custom skin with the new version?");
    m_skinBox->SetList(&labels);
    // The box carries the bare pointer and m_skinQuestion keeps it too; the call-back clears the
    // member before it deletes the request.
    m_skinBox->SetData(static_cast<void*>(request));
    m_skinBox->DoModeless(SkinUpdateCallback);
    return 0;
}

// Carries out the player's answer, then reconnects so that the world sends its skin again and the
// load ends in the build. It owns box and request and deletes both. box is null when the hook
// answered, and the dialog is tested before each use.
int SkinUpdateCallback(CWnd* box, int, const char* label, void* data)
{
    SkinUpdateRequest* request = static_cast<SkinUpdateRequest*>(data);
    CWclientDlg* dlg = g_clientDlg;
    // Compared first, so that the answer of an older box or request does not clear the members of
    // a newer one.
    if (dlg && box && dlg->m_skinBox == box)
        dlg->m_skinBox = nullptr;
    if (dlg && dlg->m_skinQuestion == request)
        dlg->m_skinQuestion = nullptr;
    if (!request) {
        delete box;
        return 1;
    }
    uint32_t value = request->skin.checksum;
    const int hasWorld = !request->world.IsEmpty();
    // Anything but "Yes", a null label included, leaves the local file alone.
    if (label && _stricmp(label, "Yes") == 0) {
        CString line;
        if (hasWorld)
            line.Format("Saving local copy of skin for %s.\n", (const char*)request->world);
        else
            line = "Saving local copy of default skin.\n";
        if (dlg)
            dlg->PutsDebug_CIO(line);
        CreatePathTo(request->localPath);
        if (WriteSkinFile(request->localPath, request->skin)) {
            IFace back;
            if (ReadSkinFile(request->localPath, back))
                value = back.checksum;
        }
        // The returned path is a buffer to be freed here and has no closing backslash, while
        // WriteEnvironmentFile simply appends the file name; hence the one added.
        char* folder = GetPathPart(request->localPath);
        if (folder) {
            WriteEnvironmentFile(CString(folder) + "\\", hasWorld ? (const char*)request->world : nullptr);
            free(folder);
        }
    }
    // Recorded for "No" as well. The next load then finds S equal to N and uses the player's copy
    // without asking again, until the world's skin changes once more.
    RecordChecksum(request->world, value);
    delete request;
    delete box;
    if (dlg)
        dlg->Reconnect();
    return 1;
}

// Takes the built skin down. With full, inPlace or a quitting program the registry is emptied and
// the options window replaced; otherwise the windows stay for an unchanged skin and are merely
// synchronised. save must act first, while the controls still hold their values.
void CWclientDlg::ResetSkin(int full, int save, int inPlace)
{
    // 1.
    if (!m_skin)
        return;
    // 2.
    if (save)
        SaveWindowParams();
    // 3.
    for (int i = 0; i < m_registry.GetCount(); ++i)
        if (ElemRegistry::IsAlive(m_registry.GetAt(i)->control))
            m_registry.GetAt(i)->control->Sync();
    // 4.
    if (full || m_quitting || inPlace) {
        // Raised just around the reset, so code reached while the windows go can tell a teardown
        // from a window closed by the player.
        m_skinTeardown = 1;
        m_registry.Reset(nullptr);
        m_skinTeardown = 0;
        if (!m_quitting && m_options && m_options->m_hWnd) {
            // A fresh options window, owned by the dialog again (its old owner
            // may have been a skin window).
            COptionsDlg* old = m_options;
            old->ShowWindow(SW_HIDE);
            COptionsDlg* fresh = new COptionsDlg;
            fresh->SetStatus(old->GetStatusText(), nullptr);
            fresh->SetWindowMode(old->GetWindowMode());
            fresh->SetStartupPopup(0);
            // m_options already points to the new window when Create runs, so code reached from
            // there does not touch the old one. The old window lives on until its status, mode and
            // messages have been copied.
            m_options = fresh;
            if (fresh->Create(this)) {
                if (old->HasMessages())
                    fresh->AddMessage(old->GetMessageLog(), 1, 0);
                fresh->ModifyStyleEx(0, WS_EX_APPWINDOW);
            }
            old->DestroyWindow();
            delete old;
        }
    }
    // 5.
    m_skinLoaded = 0;
}

// Brings the default map, waiting output, prompt and world title into the default windows.
// BuildSkin calls it for an unchanged skin with loadParams 0, since it loads the parameters itself
// later and they should be applied once.
void CWclientDlg::SetupDefaultMap(ElemEntry*, CIWindowCtrl* ctrl, int loadParams)
{
    if (!ctrl)
        return;
    // 1. The default map (the first when none is marked default).
    if (ElemEntry* map = m_registry.GetDefaultElement(CTRL_TYPE_MAP))
        if (IMapElem* elem = static_cast<IMapElem*>(map->control->GetWindowElem()))
            RunCommandText(m_mapShown ? elem->onShow.Get() : elem->onHide.Get(), SourceSkin, 0);
    // 2.
    if (m_skinLoaded)
        DeliverPendingOutput();
    // 3. The prompt text of the default input control.
    CString previous = m_defaultInputText;
    // The former prompt is kept in previous above, because it is needed to recognise an input line
    // the player has not touched.
    const char* prompt = GetDefaultPromptText();
    m_defaultInputText = prompt ? prompt : "";
    if (ElemEntry* input = m_registry.GetDefaultElement(CTRL_TYPE_INPUT)) {
        IInputElem* elem = static_cast<IInputElem*>(input->control->GetWindowElem());
        CWnd* wnd = input->control->GetWnd();
        if (elem && elem->command.IsEmpty() && wnd && wnd->m_hWnd) {
            CString current;
            wnd->GetWindowText(current);
            // Text that differs from the former prompt was typed by the player and stays. When the
            // prompt is replaced, the caret goes to its end, so typing continues after it.
            if (current == previous) {
                wnd->SetWindowText(m_defaultInputText);
                int n = m_defaultInputText.GetLength();
                wnd->SendMessage(EM_SETSEL, n, n);
                wnd->SendMessage(EM_SCROLLCARET, 0, 0);
            }
            if (wnd == m_registry.GetInputWindow())
                wnd->SetFocus();
        }
    }
    // 4. The world's title; a world that gave none leaves the skin's own.
    if (CWnd* wnd = ctrl->GetWnd())
        if (wnd->m_hWnd && !m_worldTitle.IsEmpty())
            wnd->SetWindowText(m_worldTitle);
    // 5.
    if (loadParams)
        LoadWindowParams();
}

// ---- saved window parameters ----

int CWclientDlg::PruneStrayWindows()
{
    // Without a model, inSkin would find nothing and each hidden window would look like a stray.
    if (!m_skin)
        return 0;
    auto inSkin = [&](const char* id) {
        for (int w = 0; w < m_skin->GetWindowCount(); ++w)
            if (std::strcmp(m_skin->GetWindow(w)->name.Get(), id ? id : "") == 0)
                return true;
        return false;
    };
    // The former value is put back at the end instead of 0, so a call made during a teardown does
    // not end it early.
    const int was = m_skinTeardown;
    m_skinTeardown = 1;
    int destroyed = 0;
    // 1. Hidden main windows the skin does not define.
    for (int i = m_registry.GetMainWindowCount(); i-- > 0;) {
        // The list is walked from its end, because destroying a window shortens it; the entries
        // still to come keep their index.
        const MainWindowEntry& m = m_registry.GetMainWindowAt(i);
        CWnd* w = ElemRegistry::IsAlive(m.window) ? m.window->GetWnd() : nullptr;
        if (w && !inSkin(m.id) && !w->IsWindowVisible())
            destroyed += m_registry.DestroyElement(w) > 0;
    }
    // 2. Panes the skin does not define that no window holds (a pane waiting
    // for a container is parked under the main dialog), until none is left.
    for (bool again = true; again;) {
        again = false;
        for (int i = m_registry.GetCount(); i-- > 0 && !again;) {
            ElemEntry* e = m_registry.GetAt(i);
            if (e->type != CTRL_TYPE_MAIN || !m_windowKind || !m_windowKind->IsPane(e->control) ||
                !ElemRegistry::IsAlive(e->control) || inSkin(e->id))
                continue;
            // A parent other than the main dialog or the desktop means that a window holds the
            // pane, so it stays. PaneAbandoned is what parks a pane under the dialog.
            HWND parent = ::GetParent(e->control->GetWnd()->GetSafeHwnd());
            if (parent && parent != m_hWnd && parent != ::GetDesktopWindow())
                continue;
            destroyed += m_registry.DestroyElement(e->control->GetWnd()) > 0;
            again = true;
        }
    }
    m_skinTeardown = was;
    return destroyed;
}

// Writes the parameters each element lists as saved to saved.txt in the skin's folder. It must run
// while m_skin, m_skinFolder and the windows still belong together, which is why PrepareSkin calls
// it before touching them. Strays are pruned first, so they leave no records.
void CWclientDlg::SaveWindowParams()
{
    // 1.
    if (m_paramsSaved || m_skinFolder.IsEmpty())
        return;
    // 2.
    PruneStrayWindows();
    // 3.
    CString path = m_skinFolder + "saved.txt";
    FILE* f = fopen(path, "w");
    if (!f)
        return;
    int lines = 0;
    auto save = [&](CICtrl* ctrl, const CString& id, const CString& names, bool checkable) {
        CStringArray list;
        SplitNames(names, list);
        int count = static_cast<int>(list.GetSize());
        if (!count)
            return;
        // The control is asked for its parameters by name in one call and marks those it answered
        // as taken; names it does not know leave no line in the file.
        IParam* params = new IParam[count];
        for (int p = 0; p < count; ++p)
            params[p].name = (const char*)list[p];
        ctrl->GetParams(params, count);
        for (int p = 0; p < count; ++p) {
            if (!params[p].taken)
                continue;
            if (!checkable && _stricmp(params[p].name.Get(), "is-checked") == 0)
                continue;
            fputs(savedparams::Line((const char*)id, params[p].name.Get(), params[p].value.Get()).c_str(), f);
            ++lines;
        }
        delete[] params;
    };
    // 4. Menu items under their full ids; "is-checked" only for checkable ones.
    for (int m = 0; m < m_registry.GetMenuCount(); ++m) {
        CIMenuCtrl* top = dynamic_cast<CIMenuCtrl*>(m_registry.GetMenuAt(m).top);
        if (!top)
            continue;
        CIMenuCtrlArray items;
        top->EnumItems(items);
        for (INT_PTR i = 0; i < items.GetSize(); ++i) {
            CIMenuCtrl* item = items[i];
            CString id, names;
            item->GetID(id);
            item->GetSavedParams(names);
            if (id.IsEmpty() || names.IsEmpty())
                continue;
            // Sync comes before the values are read, so what the player changed in the menu is in
            // them.
            item->Sync();
            CString full;
            item->GetFullID(full);
            int checkable = 0;
            item->GetCheckable(checkable);
            // The full id is written because LoadWindowParams looks the item up with the text
            // before the last dot.
            save(item, full, names, checkable != 0);
        }
    }
    // 5. Windows and controls from the skin, under their registered ids.
    for (int i = 0; i < m_registry.GetCount(); ++i) {
        ElemEntry* entry = m_registry.GetAt(i);
        if (!ElemRegistry::IsAlive(entry->control))
            continue;
        int runtime = 0;
        // Elements flagged as made at run time are left out, as the section covers those that come
        // from the skin.
        entry->control->GetRuntimeFlag(runtime);
        if (runtime)
            continue;
        CString names;
        entry->control->GetSavedParams(names);
        if (!names.IsEmpty())
            save(entry->control, entry->id, names, true);
    }
    // 6. Marked saved only once the file is written.
    const bool written = fclose(f) == 0;
    // A file without records is removed rather than left empty. This must follow fclose, since
    // Windows does not delete a file that fopen still holds open.
    if (!lines)
        remove(path);
    if (written)
        m_paramsSaved = 1;
}

// Reads saved.txt and sets each record on the element it names, but only for parameters that
// element lists as saved. Records for elements the skin no longer has are passed over.
// ParamsLoaded follows after all values are set, so an element can react to the whole set at once.
void CWclientDlg::LoadWindowParams()
{
    if (m_skinFolder.IsEmpty())
        return;
    FILE* f = fopen(m_skinFolder + "saved.txt", "r");
    if (!f)
        return;
    ++m_paramsLoads;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    IParam* pairs = nullptr;
    // The function allocates the array, which is freed with delete[] after the loop.
    int count = IFace::StringToParams(text.c_str(), &pairs);
    for (int i = 0; i < count; ++i) {
        std::string idText, paramText;
        if (!savedparams::Split(pairs[i].name.Get(), idText, paramText))
            continue;
        CString id = idText.c_str(), param = paramText.c_str();
        ElemEntry* entry = m_registry.FindElement(id, CTRL_TYPE_MAIN);
        // A pane's place and size come from the container that holds it, so old values for them
        // are not applied.
        if (entry && m_windowKind && m_windowKind->IsPane(entry->control) &&
            (param == "pos" || param == "size"))
            continue;
        if (!entry)
            entry = m_registry.FindElement(id, -1);
        // The search goes from windows to other controls, then menu items, then macros. An entry
        // whose control is dead ends it without a target: the id is taken, and a menu item or
        // macro of the same name must not receive the value.
        CICtrl* target = nullptr;
        if (entry && ElemRegistry::IsAlive(entry->control))
            target = entry->control;
        else if (!entry)
            target = m_registry.FindMenuItem(id);
        if (!target && !entry)
            target = m_registry.FindMacro(id);
        if (!target)
            continue;
        // The element's own list of saved parameters decides.
        IParam list("saved-params", "");
        // Asked anew for each record, so an earlier record that changed the list already counts
        // for the next one.
        target->GetParams(&list, 1);
        CStringArray listed;
        SplitNames(CString(list.value.Get()), listed);
        int named = 0;
        // Names are compared without case, so "Size" in the list admits a record for "size".
        for (int k = 0; k < listed.GetSize() && !named; ++k)
            named = listed[k].CompareNoCase(param) == 0;
        if (named) {
            IParam one(param, pairs[i].value.Get());
            target->SetParams(&one, 1);
        }
    }
    delete[] pairs;
    // The registry is walked again for all live elements, including those without a record, and
    // the menus after it, since their items are reached through the top menus.
    for (int i = 0; i < m_registry.GetCount(); ++i)
        if (ElemRegistry::IsAlive(m_registry.GetAt(i)->control))
            m_registry.GetAt(i)->control->ParamsLoaded();
    for (int m = 0; m < m_registry.GetMenuCount(); ++m)
        if (CIMenuCtrl* top = dynamic_cast<CIMenuCtrl*>(m_registry.GetMenuAt(m).top)) {
            CIMenuCtrlArray items;
            top->EnumItems(items);
            for (INT_PTR k = 0; k < items.GetSize(); ++k)
                items[k]->ParamsLoaded();
        }
}
