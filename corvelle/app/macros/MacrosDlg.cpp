/*
 * Shows one set of macros at a time in a two-column list and edits that set in place. List row and
 * set entry share an index, so a change to the set is followed by a refill or by removing the same
 * row. The check box switches m_current between the two sets; double click, Return and the new
 * button all end in EditMacro, which runs the editor and puts its result in place of the old
 * entry. The macro column takes the width the key column leaves.
 */
#include "app/macros/MacrosDlg.h"

#include <commctrl.h>

#include "app/macros/macros_resource.h"
#include "dialogs/macro/MacroDlgs.h"

namespace {
const int kKeyColumnWidth = 100;
const int kMinMacroWidth = 100;

// LVM_SETITEMTEXT takes the row in wParam, so the item needs just the column and the text. The
// cast drops const because LVITEMA has one text pointer for reading and writing; setting does not
// write through it.
void SetItemText(HWND list, int row, int column, const char* text)
{
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    ::SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

// Fills column 0 only: a list view item is inserted with sub-item 0, and the other column is set
// afterwards through SetItemText.
void InsertRow(HWND list, int row, const char* key)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<char*>(key);
    ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// Builds the key's display text from key code and modifier flags. The entry is dereferenced
// unchecked, so it must not be null.
CString EntryKeyText(IMacroEntry* e)
{
    CString name;
    IMacroInfo::FormatName(e->key, e->flags, name);
    return name;
}
}  // namespace

BEGIN_MESSAGE_MAP(CMacrosDlg, CDialog)
    ON_BN_CLICKED(IDC_MACROS_THIS_GAME, OnApplyOnlyToThisGame)
    ON_BN_CLICKED(IDC_MACROS_NEW, OnNewMacro)
    ON_NOTIFY(NM_DBLCLK, IDC_MACROS_LIST, OnListDblClk)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CMacrosDlg::CMacrosDlg(IMacroInfo* user, IMacroInfo* world, CWnd* parent)
    : CDialog(IDD_MACROS, parent), m_user(user), m_world(world), m_current(world ? world : user),
      m_thisGame(world ? 1 : 0)
{
}

int CMacrosDlg::DoModal()
{
    // A dialog template naming a window class that is not registered fails to create, so this has
    // to come before the base call.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    return CDialog::DoModal();
}

HWND CMacrosDlg::List() const { return ::GetDlgItem(m_hWnd, IDC_MACROS_LIST); }

BOOL CMacrosDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND list = List();
    ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client = {};
    ::GetClientRect(list, &client);
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = kKeyColumnWidth;
    column.pszText = const_cast<char*>("Key");
    ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    // The macro column gets the rest of the client width: 400 pixels leave 300 beside a key column
    // of 100.
    column.cx = client.right - kKeyColumnWidth;
    column.pszText = const_cast<char*>("Macro");
    ::SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
    CheckDlgButton(IDC_MACROS_THIS_GAME, m_thisGame ? BST_CHECKED : BST_UNCHECKED);
    // Without a world set there is nothing to switch to, so the box is greyed.
    if (CWnd* box = GetDlgItem(IDC_MACROS_THIS_GAME))
        box->EnableWindow(m_world != nullptr);
    FillList();
    return TRUE;
}

void CMacrosDlg::FillList()
{
    HWND list = List();
    if (!list || !m_current)
        return;
    const int n = m_current->GetCount();
    // Existing rows are overwritten and missing ones appended, which avoids emptying the list
    // first. Going from 5 rows to 3 entries rewrites rows 0 to 2, and the loop below then deletes
    // row 3 twice, since the next row moves up into its place.
    for (int j = 0; j < n; ++j) {
        IMacroEntry* e = m_current->GetEntry(j);
        CString key = EntryKeyText(e);
        if (j >= ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0))
            InsertRow(list, j, key);
        else
            SetItemText(list, j, 0, key);
        SetItemText(list, j, 1, CNewMacroDlg::EscapeCommand(e->command));
    }
    while (::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > n)
        ::SendMessageA(list, LVM_DELETEITEM, n, 0);
    // Recomputed after filling because a vertical scroll bar that comes or goes changes the client
    // width.
    SetMacroColumnWidth(static_cast<int>(::SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0)));
}

void CMacrosDlg::SetMacroColumnWidth(int keyWidth)
{
    HWND list = List();
    RECT client = {};
    ::GetClientRect(list, &client);
    ::SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, client.right - keyWidth);
}

void CMacrosDlg::OnApplyOnlyToThisGame()
{
    m_thisGame = IsDlgButtonChecked(IDC_MACROS_THIS_GAME) == BST_CHECKED ? 1 : 0;
    // With no world set, m_current stays the user set whatever the box says.
    if (m_world)
        m_current = m_thisGame ? m_world : m_user;
    FillList();
}

void CMacrosDlg::OnNewMacro() { EditMacro(-1); }

void CMacrosDlg::OnListDblClk(NMHDR*, LRESULT* result)
{
    EditSelection();
    if (result)
        *result = 0;
}

BOOL CMacrosDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
    HWND header = List() ? reinterpret_cast<HWND>(::SendMessageA(List(), LVM_GETHEADER, 0, 0)) : nullptr;
    // Both the ANSI and the wide code are accepted, and the sender is compared by handle so that
    // notices from other controls go on to the base class.
    if (nm && header && nm->hwndFrom == header && (nm->code == HDN_ENDTRACKA || nm->code == HDN_ENDTRACKW)) {
        OnHeaderEndTrack(nm, result);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void CMacrosDlg::OnHeaderEndTrack(NMHDR* nm, LRESULT* result)
{
    NMHEADERA* h = reinterpret_cast<NMHEADERA*>(nm);
    // Only a drag of the key column resizes the macro column, and cxy holds a width only when
    // HDI_WIDTH is set in the mask.
    if (h->iItem == 0 && h->pitem && (h->pitem->mask & HDI_WIDTH)) {
        RECT client = {};
        ::GetClientRect(List(), &client);
        // A client width of 300 and a key column dragged to 250 would leave 50; the minimum raises
        // that to 100.
        int width = client.right - h->pitem->cxy;
        if (width < kMinMacroWidth)
            width = kMinMacroWidth;
        ::SendMessageA(List(), LVM_SETCOLUMNWIDTH, 1, width);
    }
    if (result)
        *result = 0;
}

BOOL CMacrosDlg::PreTranslateMessage(MSG* msg)
{
    // Caught before the dialog's own key handling, which would take Return for the default button.
    // Keys for the other controls pass through.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->hwnd == List()) {
        if (msg->wParam == VK_RETURN) {
            EditSelection();
            return TRUE;
        }
        if (msg->wParam == VK_DELETE) {
            DeleteSelection();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CMacrosDlg::EditSelection()
{
    // Starting from -1 searches from the top, so with several rows selected the first is edited.
    // No selection gives -1, which EditMacro takes as a new macro.
    int row = static_cast<int>(::SendMessageA(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    EditMacro(row >= 0 && m_current && row < m_current->GetCount() ? row : -1);
}

void CMacrosDlg::EditMacro(int index)
{
    if (!m_current)
        return;
    IMacroEntry* entry = index >= 0 ? m_current->GetEntry(index) : nullptr;
    // An entry made from a name has no element of its own: one is made from it.
    IMacroElem made;
    // Stays null for a new macro. When it points to made, that object must outlive the editor,
    // hence its declaration outside the block.
    IMacroElem* elem = nullptr;
    if (entry) {
        elem = entry->ctrl ? dynamic_cast<IMacroElem*>(entry->ctrl->GetElem()) : nullptr;
        if (!elem) {
            made.name = static_cast<const char*>(EntryKeyText(entry));
            made.command = static_cast<const char*>(entry->command);
            elem = &made;
        }
    }
    CNewMacroDlg editor(elem, this);
    if (editor.DoModal() != IDOK)
        return;
    // Removed only after OK, so a cancel leaves the set as it was. Removing before inserting also
    // keeps the old key from surviving when the key was changed.
    if (entry)
        m_current->Remove(index);
    // One entry per key: a key another macro has replaces that macro; a blank
    // key or command leaves none.
    int at = m_current->Insert(&editor.m_macroElem, 0);
    FillList();
    if (at >= 0)
        ::SendMessageA(List(), LVM_ENSUREVISIBLE, at, FALSE);
}

void CMacrosDlg::DeleteSelection()
{
    HWND list = List();
    if (!m_current)
        return;
    // Runs from the last row up: removing row 1 of 4 shifts only rows already visited, so set and
    // list stay in step.
    for (int row = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) - 1; row >= 0; --row) {
        if (::SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) {
            if (row < m_current->GetCount())
                m_current->Remove(row);
            ::SendMessageA(list, LVM_DELETEITEM, row, 0);
        }
    }
}

void CMacrosDlg::OnClose() { CDialog::OnClose(); }
