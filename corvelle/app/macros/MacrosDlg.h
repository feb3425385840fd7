#pragma once
// The macros dialog (template 163): the player's own macros of one set, the
// user set or, with "Apply only to this game", the world set, in a list of
// key and command. A double click or Return edits a macro (or makes one when
// none is selected), Delete removes the selected ones. The sets given are
// edited in place; the caller stores them after OK.
#include "classlib.h"

#include "controls/macro/IMacroInfo.h"

class CMacrosDlg : public CDialog {
public:
    CMacrosDlg(IMacroInfo* user, IMacroInfo* world, CWnd* parent = nullptr);

    // The list view's class is registered first.
    int DoModal() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    IMacroInfo* GetCurrentSet() const { return m_current; }

protected:
    BOOL OnInitDialog() override;
    void OnApplyOnlyToThisGame();
    void OnNewMacro();
    void OnListDblClk(NMHDR* nm, LRESULT* result);
    void OnHeaderEndTrack(NMHDR* nm, LRESULT* result);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnClose();
    DECLARE_MESSAGE_MAP()

    // The list shows the current set, row for entry.
    void FillList();
    void EditSelection();
    // Edits the entry at index, or makes a new macro for -1.
    void EditMacro(int index);
    void DeleteSelection();
    void SetMacroColumnWidth(int keyWidth);
    HWND List() const;

    IMacroInfo* m_user;
    IMacroInfo* m_world;
    IMacroInfo* m_current;
    int m_thisGame;
};
