/*
 * Keeps a set of key macros sorted by key code and then by flags, and finds the one that answers a
 * key press. A macro name is parsed into key text and flags, the key text becomes a code, and
 * Place tells where that pair is or belongs; the insert methods build on this. The set owns its
 * entries, and an entry owns its control if it has one. m_hasChars records whether some entry
 * binds a plain character key, so code that adds or removes such an entry has to refresh it.
 */
#include "controls/macro/IMacroInfo.h"

#include <vector>

#include "controls/macro/MacroKeys.h"

CString IMacroInfo::m_vk[256];
int IMacroInfo::m_init = 0;

namespace {

int LayoutCharCode(unsigned char c, void*)
{
    // The high byte of the result is the shift state and is dropped, so 'a' and 'A' both give
    // 0x41.
    SHORT r = ::VkKeyScanA(static_cast<CHAR>(c));
    if (r == -1) return -1;  // no key makes the character
    return r & 0xFF;
}

CString Trimmed(const char* text)
{
    CString s(text ? text : "");
    s.Trim(" \t");
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entries

IMacroEntry::IMacroEntry() : code(0), flags(0), local(0), ctrl(nullptr) {}

// The pointer has to be null before the assignment, which deletes whatever control it finds there.
IMacroEntry::IMacroEntry(IMacroEntry& other) : code(0), flags(0), local(0), ctrl(nullptr) { *this = other; }

IMacroEntry::~IMacroEntry()
{
    CIMacroCtrl* c = ctrl;
    ctrl = nullptr;
    delete c;
}

// Builds a control of this entry's own, since sharing the other's would delete it twice. It comes
// last because its forced update writes the entry's fields again from the element; local is not
// among them. Returns 1 when the entry ends up with a control.
int IMacroEntry::operator=(IMacroEntry& other)
{
    if (&other == this) return ctrl != nullptr;
    CIMacroCtrl* old = ctrl;
    ctrl = nullptr;
    delete old;
    key = other.key;
    command = other.command;
    code = other.code;
    flags = other.flags;
    local = other.local;
    if (other.ctrl) {
        IMacroElem* source = dynamic_cast<IMacroElem*>(other.ctrl->GetElem());
        if (source) {
            IMacroElem copy(*source);
            new CIMacroCtrl(this, &copy);  // the control makes itself this entry's
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Key names

IMacroInfo::IMacroInfo() : m_hasChars(0)
{
    if (!m_init) {
        for (int code = 0; code < 256; ++code) m_vk[code] = macrokeys::KeyName(static_cast<unsigned char>(code));
        m_init = 1;
    }
}

IMacroInfo::~IMacroInfo() { Clear(); }

void IMacroInfo::LookupName(unsigned char code, CString& name)
{
    name = macrokeys::KeyName(code);
    if (!name.IsEmpty()) return;
    // A key without a table name is called by the character the keyboard layout gives it.
    UINT ch = ::MapVirtualKeyA(code, 2);  // virtual key to character
    if (ch & 0xFFFF) name.Format("%c", static_cast<char>(ch & 0xFF));
}

unsigned char IMacroInfo::LookupCode(const char* name)
{
    return macrokeys::LookupCode(name, LayoutCharCode, nullptr);
}

// Modifiers in keep come from the caller's flags, the others from the keyboard. MACRO_CHARS_ONLY
// limits this to keys without a table name; for a named key keep becomes 0 and all three are read
// live. With MACRO_CHARS_ONLY | MACRO_SHIFT, a character key takes Shift from the caller but Ctrl
// and Alt from the keyboard.
void IMacroInfo::LookupFlags(unsigned char code, int& flags, int keep)
{
    if ((keep & MACRO_CHARS_ONLY) && *macrokeys::KeyName(code)) keep = 0;
    flags &= keep;
    if (!(keep & MACRO_ALT) && ::GetKeyState(VK_MENU) < 0) flags |= MACRO_ALT;
    if (!(keep & MACRO_CTRL) && ::GetKeyState(VK_CONTROL) < 0) flags |= MACRO_CTRL;
    if (!(keep & MACRO_SHIFT) && ::GetKeyState(VK_SHIFT) < 0) flags |= MACRO_SHIFT;
}

int IMacroInfo::IsCharKey(unsigned char code)
{
    if (code == VK_SHIFT || code == VK_CONTROL || code == VK_MENU) return 0;
    return *macrokeys::KeyName(code) ? 0 : 1;
}

void IMacroInfo::FormatName(const char* key, int flags, CString& out)
{
    out = macrokeys::Format(key, flags).c_str();
}

void IMacroInfo::UnformatName(const char* name, CString& key, int& flags)
{
    std::string k;
    macrokeys::Unformat(name, k, flags);
    key = k.c_str();
}

// ---------------------------------------------------------------------------
// The set

bool IMacroInfo::BindsChars(unsigned char code, int flags)
{
    // Shift does not matter, since a shifted character is still a character.
    return IsCharKey(code) && !(flags & (MACRO_ALT | MACRO_CTRL));
}

IMacroEntry* IMacroInfo::GetEntry(int index)
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return static_cast<IMacroEntry*>(GetAt(index));
}

// Expects a valid index and leaves m_hasChars alone, so callers rescan where needed.
void IMacroInfo::Destroy(int index)
{
    IMacroEntry* e = GetEntry(index);
    RemoveAt(index);
    delete e;
}

void IMacroInfo::Clear()
{
    for (int i = 0; i < GetCount(); ++i) delete static_cast<IMacroEntry*>(GetAt(i));
    RemoveAll();
    m_hasChars = 0;
}

void IMacroInfo::ClearLocal()
{
    // Runs backwards because a removal shifts the later entries down, and a forward loop would
    // skip one.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (GetEntry(i)->local) Destroy(i);
    ScanForChars();
}

void IMacroInfo::Remove(int index)
{
    IMacroEntry* e = GetEntry(index);
    if (!e) return;
    RemoveAt(index);
    // Must be worked out before the entry is deleted.
    bool chars = BindsChars(e->code, e->flags);
    delete e;
    if (chars) ScanForChars();
}

void IMacroInfo::ScanForChars()
{
    m_hasChars = 0;
    for (int i = GetCount() - 1; i >= 0; --i) {
        IMacroEntry* e = GetEntry(i);
        if (BindsChars(e->code, e->flags)) {
            m_hasChars = 1;
            return;
        }
    }
}

// Returns the index of the equal entry, or the position that keeps the order. With (65,0), (65,2),
// (70,0) in the set, code 65 and flags 1 stop at the second entry and give 1 without a match; code
// 80 gives 3, the end.
int IMacroInfo::Place(unsigned char code, int flags, bool& match)
{
    match = false;
    int i = 0;
    for (; i < GetCount(); ++i) {
        IMacroEntry* e = GetEntry(i);
        if (e->code > code || (e->code == code && e->flags > flags)) break;
        if (e->code == code && e->flags == flags) {
            match = true;
            break;
        }
    }
    return i;
}

// An empty command deletes the matching entry, so -1 can mean a removal as well as a refusal.
int IMacroInfo::Insert(unsigned char code, const char* command, int flags, int local)
{
    bool match = false;
    int at = Place(code, flags, match);
    if (match && !GetEntry(at)->local && local) return -1;  // never over a set's own macro
    CString cmd = Trimmed(command);
    IMacroEntry* e = nullptr;
    if (match) {
        if (cmd.IsEmpty()) {
            Destroy(at);
            if (BindsChars(code, flags)) ScanForChars();
            return -1;
        }
        e = GetEntry(at);
    } else {
        if (cmd.IsEmpty()) return -1;
        e = new IMacroEntry();
        InsertAt(at, e);
        if (BindsChars(code, flags)) m_hasChars = 1;
    }
    LookupName(code, e->key);
    e->code = code;
    e->command = cmd;
    // An insert with local 0 over a local entry makes it the set's own here.
    e->local = local;
    e->flags = flags;
    return at;
}

int IMacroInfo::Insert(const char* key, const char* command, int flags, int local)
{
    unsigned char code = LookupCode(key);
    if (!code) return -1;
    return Insert(code, command, flags, local);
}

int IMacroInfo::Insert(const char* name, const char* command)
{
    CString key;
    int flags = 0;
    UnformatName(name, key, flags);
    return Insert(static_cast<const char*>(key), command, flags, 0);
}

int IMacroInfo::InsertLocal(const char* name, const char* command)
{
    CString key;
    int flags = 0;
    UnformatName(name, key, flags);
    return Insert(static_cast<const char*>(key), command, flags, 1);
}

// Stricter than the insert by code: with local set, even a matching local entry stays as it is.
int IMacroInfo::Insert(IMacroElem* elem, int local)
{
    if (!elem) return -1;
    CString key;
    int flags = 0;
    UnformatName(elem->name.Get(), key, flags);
    unsigned char code = LookupCode(key);
    if (!code) return -1;
    CString cmd = Trimmed(elem->command.Get());
    bool match = false;
    int at = Place(code, flags, match);
    if (match) {
        if (local) return -1;  // a local element insert never replaces an entry
        IMacroEntry* e = GetEntry(at);
        if (cmd.IsEmpty()) {
            CString id;
            if (e->ctrl) e->ctrl->GetID(id);
            // An entry whose control has an id survives an empty command, so it can still be found
            // by that id; Find by key code skips it.
            if (id.IsEmpty()) {
                Destroy(at);
                if (BindsChars(code, flags)) ScanForChars();
                return -1;
            }
        } else {
            e->local = 0;
        }
        if (e->ctrl)
            e->ctrl->Update(elem, 0);
        else
            new CIMacroCtrl(e, elem);  // the element takes over an entry made from a name
        return at;
    }
    if (cmd.IsEmpty() && elem->id.IsEmpty()) return -1;
    IMacroEntry* e = new IMacroEntry();
    e->local = local;
    InsertAt(at, e);
    // Until this line the inserted entry has code 0, so the character test below has to follow it.
    new CIMacroCtrl(e, elem);  // fills key name, code, flags and command
    if (BindsChars(e->code, e->flags)) m_hasChars = 1;
    return at;
}

// Wants exactly equal flags, and also counts entries that are disabled or have no command.
int IMacroInfo::Find(const char* name)
{
    CString key;
    int flags = 0;
    UnformatName(name, key, flags);
    unsigned char code = LookupCode(key);
    CString n;
    LookupName(code, n);
    if (n.IsEmpty()) return 0;
    for (int i = 0; i < GetCount(); ++i) {
        IMacroEntry* e = GetEntry(i);
        if (e->code == code && e->flags == flags) return 1;
    }
    return 0;
}

int IMacroInfo::Find(unsigned char code, int& flags, int& index, int keep)
{
    CString n;
    LookupName(code, n);
    if (n.IsEmpty()) {
        index = -1;
        return 0;
    }
    // A repeat needs an entry with MACRO_REP, while a first press takes entries with or without
    // it. A release keeps the caller's modifiers instead of reading the keyboard.
    const int rep = flags & MACRO_REP;
    flags &= ~MACRO_REP;
    if (!(flags & MACRO_UP)) LookupFlags(code, flags, keep);
    flags &= ~MACRO_CHARS_ONLY;
    index = -1;
    int best = -1;
    for (int i = 0; i < GetCount(); ++i) {
        IMacroEntry* e = GetEntry(i);
        if (e->code != code) continue;
        if (rep && !(e->flags & MACRO_REP)) continue;
        if ((e->flags & MACRO_UP) != (flags & MACRO_UP)) continue;
        // The entry may ask for fewer modifiers than are held, but not for one that is missing.
        if ((e->flags & MACRO_MODIFIERS) & ~(flags & MACRO_MODIFIERS)) continue;
        if (e->command.IsEmpty()) continue;
        if (e->ctrl) {
            int disabled = 0;
            e->ctrl->GetDisabled(disabled);
            if (disabled) continue;
        }
        const int m = e->flags & MACRO_MODIFIERS;
        const int score = (m & 1) + ((m >> 1) & 1) + ((m >> 2) & 1);
        // The entry with the most modifiers wins, and the earlier one on a tie. With Ctrl and
        // Shift held, a plain entry scores 0 and a Ctrl entry 1, so Ctrl wins; a Ctrl+Alt entry
        // was already skipped.
        if (score > best) {
            best = score;
            index = i;
        }
    }
    return index >= 0 ? 1 : 0;
}

int IMacroInfo::FindID(const char* id, int& index)
{
    index = -1;
    if (!id || !*id) return 0;
    for (int i = 0; i < GetCount(); ++i) {
        IMacroEntry* e = GetEntry(i);
        if (!e->ctrl) continue;
        CString cid;
        e->ctrl->GetID(cid);
        if (!cid.IsEmpty() && cid.CompareNoCase(id) == 0) {
            index = i;
            return 1;
        }
    }
    // No control has this id, so it is tried as a key name.
    CString key;
    int flags = 0;
    UnformatName(id, key, flags);
    unsigned char code = LookupCode(key);
    if (!code) return 0;
    for (int i = 0; i < GetCount(); ++i) {
        IMacroEntry* e = GetEntry(i);
        if (e->code > code || (e->code == code && e->flags > flags)) break;
        if (e->code == code && e->flags == flags) {
            index = i;
            return 1;
        }
    }
    return 0;
}

IMacroInfo& IMacroInfo::operator=(const IMacroInfo& other)
{
    if (&other == this) return *this;
    Clear();
    IMacroInfo& src = const_cast<IMacroInfo&>(other);
    for (int i = 0; i < src.GetCount(); ++i) {
        // Entries are copied in their sorted order, so appending keeps the set sorted.
        IMacroEntry* copy = new IMacroEntry(*src.GetEntry(i));
        Add(copy);
    }
    ScanForChars();
    return *this;
}

void IMacroInfo::FromIMacro(IMacro* macro)
{
    Clear();
    if (!macro) return;
    // A later element with the same key and flags updates the earlier entry, or may remove it if
    // its command is empty.
    for (int i = 0; i < macro->GetCount(); ++i) Insert(macro->GetMacroElem(i), 0);
}

void IMacroInfo::LocalFromIMacro(IMacro* macro)
{
    if (!macro) return;
    for (int i = 0; i < macro->GetCount(); ++i) Insert(macro->GetMacroElem(i), 1);
}

// Clones carry over what the entry lacks, such as the id and disabled state; name and command are
// then rewritten from the entry. Local entries are included, and an empty set passes null and 0.
void IMacroInfo::ToIMacro(IMacro* macro)
{
    if (!macro) return;
    std::vector<IMacroElem*> elems;
    for (int i = 0; i < GetCount(); ++i) {
        IMacroEntry* e = GetEntry(i);
        IMacroElem* m = nullptr;
        if (e->ctrl) {
            if (IMacroElem* source = dynamic_cast<IMacroElem*>(e->ctrl->GetElem())) m = source->Clone();
        }
        if (!m) m = new IMacroElem();
        CString name;
        FormatName(e->key, e->flags, name);
        m->name = static_cast<const char*>(name);
        m->command = static_cast<const char*>(e->command);
        elems.push_back(m);
    }
    macro->ToIMacro(elems.empty() ? nullptr : elems.data(), static_cast<int>(elems.size()));
}
