// The player's own macros: the user and world sets in their "macros.tqf"
// files, merged into every skin macro set as local entries with the three
// default macros; the one-time conversion of the older "default.tqs" macro
// script; the world's key bindings; and the macros dialog of the options
// window.
#include "app/WclientDlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/macros/MacrosDlg.h"
#include "app/macros/ScriptConversion.h"
#include "controls/macro/IMacroInfo.h"
#include "mirelith/paths.h"

namespace {

struct DefaultMacro {
    const char* key;
    const char* command;
};
const DefaultMacro kDefaultMacros[] = {
    {"F1", ".options"},
    {"F2", ".screenshot auto"},
    {"SHIFT+F2", ".screenshot"},
};

// A copy of the file's first macro set, or null when it holds none or
// cannot be read.
IMacro* ReadMacroFile(const char* path)
{
    if (!path)
        return nullptr;
    FILE* f = std::fopen(path, "r");
    if (!f)
        return nullptr;
    IFace face;
    const int read = face.Read(f);
    std::fclose(f);
    if (!read || face.GetMacroCount() < 1 || !face.GetMacro(0))
        return nullptr;
    // The face goes at the return, so the caller gets a copy of its own and has to delete it;
    // LoadMacros does so before it reads the files again.
    return new IMacro(*face.GetMacro(0));
}

void WriteMacroFile(const char* path, const IMacro& set, bool makeFolder)
{
    if (!path)
        return;
    IMacro* copy = new IMacro(set.name.Get());
    for (int i = 0; i < set.GetCount(); ++i)
        if (IElem* e = set.GetElem(i))
            copy->AddElem(e->Clone());
    IFace face;
    face.AddMacro(copy);
    if (makeFolder)
        CreatePathTo(path);
    FILE* f = std::fopen(path, "w");
    if (!f)
        return;   // an unopenable file is left as it is
    face.Write(f);
    std::fclose(f);
}

bool ReadWhole(const char* path, std::string& out)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    char buf[4096];
    size_t n;
    out.clear();
    // The size is checked after each read and before the append: once 16 MiB are held, the next
    // block is dropped, and the cut text still counts as read.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() < (16u << 20))
        out.append(buf, n);
    std::fclose(f);
    return true;
}

bool WriteWhole(const char* path, const std::string& text)
{
    FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may reach the disk only in fclose, so its result counts too; it stands first
    // so that the file is closed even when fwrite fell short. An empty text gives 0 == 0 and
    // leaves an empty file, which is how InitMacros_CIO makes its marker.
    return std::fclose(f) == 0 && ok;
}

bool Exists(const char* path)
{
    return path && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Exactly one of bit values 1 and 4 set: the player's macros stay out.
bool CWclientDlg::PlayerMacrosForbidden() const
{
    // Mode 1 or 4 gives true, 0 or 5 gives false; the other bits do not matter.
    return ((m_windowMode & 1) != 0) != ((m_windowMode & 4) != 0);
}

void CWclientDlg::ApplyLocalTo(IMacroInfo* set)
{
    if (!set)
        return;
    // Starts again from no local entries. The defaults come last because Find must see the entries
    // already merged: a macro on F1 or on F1+REP keeps ".options" out. The defaults are added even
    // where the player's macros are forbidden.
    set->ClearLocal();
    if (!PlayerMacrosForbidden()) {
        set->LocalFromIMacro(m_macros.world);
        set->LocalFromIMacro(m_macros.user);
    }
    for (const DefaultMacro& d : kDefaultMacros) {
        CString repeated = CString(d.key) + "+REP";
        if (!set->Find(d.key) && !set->Find(repeated))
            set->InsertLocal(d.key, d.command);
    }
}

void CWclientDlg::ApplyLocalMacros()
{
    for (int i = 0; i < m_registry.GetMacroSetCount(); ++i)
        ApplyLocalTo(m_registry.GetMacroSetAt(i).set);
}

// ---- the two sets ----

void CWclientDlg::SetUserMacros(IMacroInfo* set)
{
    if (!set)
        return;
    // LoadMacros leaves this null when the file is missing or unreadable, so the first store
    // creates the set.
    if (!m_macros.user)
        m_macros.user = new IMacro("macros");
    set->ToIMacro(m_macros.user);
}

void CWclientDlg::GetUserMacros(IMacroInfo* set)
{
    if (set)
        set->FromIMacro(m_macros.user);
}

void CWclientDlg::SetWorldMacros(IMacroInfo* set)
{
    if (!set)
        return;
    if (!m_macros.world)
        m_macros.world = new IMacro("macros");
    set->ToIMacro(m_macros.world);
}

// The result tells whether there is a world, not whether it has macros; EditMacros shows and saves
// the world's set by it.
int CWclientDlg::GetWorldMacros(IMacroInfo* set)
{
    if (m_skinWorld.IsEmpty())
        return 0;
    if (set)
        set->FromIMacro(m_macros.world);
    return 1;
}

void CWclientDlg::SaveUserMacros()
{
    if (m_macros.user)
        WriteMacroFile(CString(GetUserConfigFile("macros.tqf")), *m_macros.user, true);
    ApplyStoredMacros();
}

void CWclientDlg::SaveWorldMacros()
{
    if (m_macros.world && !m_skinWorld.IsEmpty())
        WriteMacroFile(CString(GetSkinFile("macros.tqf", m_skinWorld)), *m_macros.world, true);
    ApplyStoredMacros();
}

// After a save: the world's and the user's macros again, without the
// default macros.
void CWclientDlg::ApplyStoredMacros()
{
    if (PlayerMacrosForbidden())
        return;
    for (int i = 0; i < m_registry.GetMacroSetCount(); ++i) {
        IMacroInfo* set = m_registry.GetMacroSetAt(i).set;
        if (!set)
            continue;
        set->ClearLocal();
        set->LocalFromIMacro(m_macros.world);
        set->LocalFromIMacro(m_macros.user);
    }
}

void CWclientDlg::LoadMacros()
{
    delete m_macros.user;
    m_macros.user = nullptr;
    delete m_macros.world;
    m_macros.world = nullptr;
    m_macros.user = ReadMacroFile(CString(GetUserConfigFile("macros.tqf")));
    // With no world the pointer stays null, so the macros of the world before are not merged into
    // the skin sets.
    if (!m_skinWorld.IsEmpty())
        m_macros.world = ReadMacroFile(CString(GetSkinFile("macros.tqf", m_skinWorld)));
    ApplyLocalMacros();
}

// ---- core call-backs ----

void CWclientDlg::AddMacro_CIO(const char* key, const char* kind, const char* command)
{
    // Entries of this kind collect in the script set, which InitMacros_CIO reads and empties; all
    // others, a null kind included, become key bindings, where a name already bound gets the new
    // command.
    if (kind && std::strcmp(kind, "local macro") == 0)
        m_macros.script.Insert(key, command);
    else
        m_macros.keys.SetBinding(key, command, 1);
}

void CWclientDlg::InitMacros_CIO()
{
    // 1.
    ResetSkin(0, 1, 0);
    // 2. The older macro script, converted once.
    const CString file = GetUserConfigFile("macros.tqf");
    const CString script = GetUserConfigFile("default.tqs");
    // Goes on only while the new file is missing and the old script is there. The empty file
    // written next ends that condition, so a failure further down is not tried again at the next
    // start.
    if (Exists(file) || !Exists(script))
        return;
    if (!WriteWhole(file, std::string()))
        return;   // without the marker file the conversion would run again
    std::string text;
    if (!ReadWhole(script, text))
        return;
    const CString converted = GetUserConfigFile("macros.tqs");
    if (!WriteWhole(converted, macroconv::StripStyleBlock(text)))
        return;
    m_macros.script.Clear();
    LoadDefaultScript("macros.tqs");
    ::DeleteFileA(converted);
    IMacroInfo set;
    for (int i = 0; i < m_macros.script.GetCount(); ++i) {
        IMacroEntry* e = m_macros.script.GetEntry(i);
        if (macroconv::IsDirectionKey(e->key))
            continue;
        // The script's own modifiers stay; a single character also gets ALT.
        set.Insert(static_cast<const char*>(e->key), e->command, e->flags | macroconv::ConvertedFlags(e->key), 0);
    }
    m_macros.script.Clear();
    SetUserMacros(&set);
    SaveUserMacros();
}

// ---- the macros dialog ----

int CWclientDlg::RunMacrosDialog(IMacroInfo& user, IMacroInfo* world)
{
    CMacrosDlg dialog(&user, world, this);
    // The pointer is to a local, so it must be cleared before the return. DoModal runs its own
    // message loop, in which EditMacros can be called again and finds the open dialog by it.
    m_macros.editor = &dialog;
    m_macroEditorOpen = 1;
    const int result = static_cast<int>(dialog.DoModal());
    m_macros.editor = nullptr;
    m_macroEditorOpen = 0;
    return result;
}

void CWclientDlg::EditMacros()
{
    if (PlayerMacrosForbidden())
        return;
    if (m_macros.editor) {
        if (m_macros.editor->GetSafeHwnd())
            m_macros.editor->SetFocus();
        return;
    }
    // The dialog works on these copies, so cancelling leaves the stored sets as they were.
    IMacroInfo user;
    GetUserMacros(&user);
    IMacroInfo world;
    const int hasWorld = GetWorldMacros(&world);
    HWND focus = ::GetFocus();
    // A key let go while the dialog has the focus sends its release there, so held keys are
    // released beforehand.
    ReleaseKeys();
    const int result = RunMacrosDialog(user, hasWorld ? &world : nullptr);
    // The window that had the focus may be destroyed while the dialog is open; the main element's
    // window takes the focus then.
    if (focus && ::IsWindow(focus)) {
        if (::GetFocus() != focus)
            ::SetFocus(focus);
    } else if (ElemEntry* e = GetDefaultElement(CTRL_TYPE_MAIN)) {
        if (e->control && e->control->GetWnd())
            e->control->GetWnd()->SetFocus();
    }
    if (result != IDOK)
        return;
    SetUserMacros(&user);
    SaveUserMacros();
    if (hasWorld) {
        SetWorldMacros(&world);
        SaveWorldMacros();
    }
    // Reads the files back and merges again, which restores the default macros that
    // ApplyStoredMacros left out.
    LoadMacros();
}
