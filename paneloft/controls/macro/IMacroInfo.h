#pragma once
// Macro sets: the macros of one of the skin's macro sets as entries sorted by
// key code and then flags, with the look-up that picks the macro for a key
// event, and the vocabulary of keys (names by virtual-key code, the text form
// of a macro's key and its parsing).
//
// Flags: 1 ALT, 2 CTRL, 4 SHIFT (modifiers, mask 7), 8 UP (release), 16 REP
// (repeats while held). Bit 128 in a caller's keep mask means the mask holds
// for character keys only; it is never stored.
#include "classlib.h"
#include "controls/macro/IMacroCtrl.h"
#include "mirelith/skin.h"
#include "mirelith/skin_elem.h"
#include "paneloft/api.h"

enum {
    MACRO_ALT = 1,
    MACRO_CTRL = 2,
    MACRO_SHIFT = 4,
    MACRO_UP = 8,
    MACRO_REP = 16,
    MACRO_MODIFIERS = 7,
    MACRO_CHARS_ONLY = 128,
};

// One macro of a set. The fields are read directly by the program.
struct PANELOFT_API IMacroEntry {
    CString key;         // the key's name without modifier words
    CString command;
    unsigned char code;  // virtual-key code; 255 "None" (modifiers alone)
    int flags;
    int local;           // added by the program itself (ClearLocal takes it out)
    CIMacroCtrl* ctrl;   // owned; set for entries made from a skin element

    IMacroEntry();
    IMacroEntry(IMacroEntry& other);
    virtual ~IMacroEntry();
    // Copies the fields; a control of other's is copied from its element.
    // Non-zero when a control was made.
    int operator=(IMacroEntry& other);
};

class PANELOFT_API IMacroInfo : public CPtrArray {
public:
    // The key-name table, shared by every set, filled on the first construction.
    static CString m_vk[256];
    static int m_init;

    IMacroInfo();
    virtual ~IMacroInfo();
    IMacroInfo(const IMacroInfo&) = delete;
    IMacroInfo& operator=(const IMacroInfo& other);

    // ---- key names ----
    // The table's name, else the character the keyboard layout gives the key.
    static void LookupName(unsigned char code, CString& name);
    // A single character through the keyboard layout, else the table without
    // case; 0 for no key.
    static unsigned char LookupCode(const char* name);
    // Adds the modifiers held now that keep does not already give.
    static void LookupFlags(unsigned char code, int& flags, int keep);
    static int IsCharKey(unsigned char code);
    static void FormatName(const char* key, int flags, CString& out);
    static void UnformatName(const char* name, CString& key, int& flags);

    // ---- the set ----
    void Clear();
    void ClearLocal();
    void Remove(int index);
    // Each returns the entry's index, or -1 when no entry was made or kept.
    int Insert(const char* name, const char* command);
    int InsertLocal(const char* name, const char* command);
    int Insert(const char* key, const char* command, int flags, int local);
    int Insert(unsigned char code, const char* command, int flags, int local);
    int Insert(IMacroElem* elem, int local);
    // 1 when an entry has exactly that key and flags.
    int Find(const char* name);
    // The macro for a key event (flags: UP for a release, REP for a repeat);
    // the most specific macro wins, the first on ties.
    int Find(unsigned char code, int& flags, int& index, int keep);
    // By control id (no case), else by the name the id spells.
    int FindID(const char* id, int& index);
    IMacroEntry* GetEntry(int index);
    int GetCount() const { return static_cast<int>(GetSize()); }
    int HasChars() const { return m_hasChars; }
    void ScanForChars();

    void FromIMacro(IMacro* macro);
    void LocalFromIMacro(IMacro* macro);
    void ToIMacro(IMacro* macro);

protected:
    int m_hasChars;

    // The place for (code, flags) and whether an entry is there already.
    int Place(unsigned char code, int flags, bool& match);
    static bool BindsChars(unsigned char code, int flags);
    void Destroy(int index);
};
