/*
 * Gives the Windows controls typed C++ methods: an inline member packs its arguments into WPARAM
 * and LPARAM, passes them to SendMessageA on m_hWnd, mostly through its class's Send, and casts
 * the LRESULT back. The classes declare no data members, so the state lives in the control, and a
 * call has an effect only once Create or subclassing has given the object a window. The calls are
 * synchronous, so a pointer to a local or a parameter may be passed. Drawing runs the other way: a
 * notification sent to the parent comes back through OnChildNotify to a virtual such as DrawItem.
 * Text crosses in the ANSI code page, since the A forms of the messages are used.
 */
#pragma once
#ifndef RC_INVOKED // resource scripts see none of this
// Wrappers of the standard and common controls. Each is a CWnd whose members
// send the control's messages; Create makes the control as a child window
// (permanent, so its messages run through the message map), and
// SubclassDlgItem / DDX_Control attach one from a dialog template.
//
// Owner-drawn buttons, list boxes, combo boxes, list views and tab controls
// get the reflected WM_DRAWITEM (and WM_MEASUREITEM, WM_COMPAREITEM,
// WM_DELETEITEM where the control has them) in the virtual DrawItem,
// MeasureItem, CompareItem and DeleteItem.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <richole.h>

#include "classlib_api.h"
#include "cl_geom.h"
#include "cl_string.h"
#include "cl_wnd.h"

// CImageList and CDC appear below only as pointers and references, so their headers need not be
// included here. Code that uses what these members return must include the defining header itself.
class CImageList;
class CBitmap;
class CDC;

// ---------------------------------------------------------------------------

class CLASSLIB_API CStatic : public CWnd {
    // Run-time class information without dynamic creation: IsKindOf works on these control
    // classes, but DECLARE_DYNAMIC declares no CreateObject, so they cannot be made from their
    // CRuntimeClass.
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    // The default id 0xffff is the customary id of labels that nobody looks up. Pass a distinct id
    // if the control must later be found through its parent or must be told apart in
    // notifications.
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xffff);

    // Returns the icon shown before, or null. The control does not destroy the icon it gives up,
    // so whoever created that handle still has to free it.
    HICON SetIcon(HICON icon) { return (HICON)Send(STM_SETICON, (WPARAM)icon); }
    HICON GetIcon() const { return (HICON)Send(STM_GETICON); }
    // The image kind in WPARAM has to agree with the control's style: SS_BITMAP here, SS_ICON for
    // icons and cursors, SS_ENHMETAFILE for metafiles. The returned handle is the previous image,
    // which the caller disposes of if it owns it.
    HBITMAP SetBitmap(HBITMAP bitmap) { return (HBITMAP)Send(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap); }
    HBITMAP GetBitmap() const { return (HBITMAP)Send(STM_GETIMAGE, IMAGE_BITMAP); }
    HCURSOR SetCursor(HCURSOR cursor) { return (HCURSOR)Send(STM_SETIMAGE, IMAGE_CURSOR, (LPARAM)cursor); }
    HCURSOR GetCursor() const { return (HCURSOR)Send(STM_GETIMAGE, IMAGE_CURSOR); }
    HENHMETAFILE SetEnhMetaFile(HENHMETAFILE mf) { return (HENHMETAFILE)Send(STM_SETIMAGE, IMAGE_ENHMETAFILE, (LPARAM)mf); }

protected:
    // Const although many messages change the control: the object itself is not modified, only the
    // window behind m_hWnd. That lets the const getters share the same path as the setters.
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // A set of bits, not a single value: the check state sits in the low bits, joined by flags
    // such as BST_PUSHED and BST_FOCUS. Test with a mask; a checked button that has the focus does
    // not compare equal to BST_CHECKED.
    UINT GetState() const { return (UINT)Send(BM_GETSTATE); }
    // Changes only the pressed look. The button does not act as clicked and its parent gets no
    // BN_CLICKED.
    void SetState(BOOL highlight) { Send(BM_SETSTATE, highlight); }
    int GetCheck() const { return (int)Send(BM_GETCHECK); }
    // 0 clears, 1 checks, and 2 gives the indeterminate state, which needs a three-state button
    // style. Setting one radio button this way does not clear the others of its group.
    void SetCheck(int check) { Send(BM_SETCHECK, (WPARAM)check); }
    // The low byte of the window style holds the button type together with a few neighbouring
    // flags, such as BS_LEFTTEXT (0x20) and BS_ICON (0x40). Mask further before comparing with a
    // type: an automatic check box with an icon reads 0x43, not BS_AUTOCHECKBOX (3).
    UINT GetButtonStyle() const { return (UINT)::GetWindowLongA(m_hWnd, GWL_STYLE) & 0xff; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { Send(BM_SETSTYLE, style, redraw); }
    // An image replaces the caption when the button has the matching style, BS_ICON or BS_BITMAP.
    // The return value is the previous image, whose ownership stays with the caller.
    HICON SetIcon(HICON icon) { return (HICON)Send(BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon); }
    HICON GetIcon() const { return (HICON)Send(BM_GETIMAGE, IMAGE_ICON); }
    HBITMAP SetBitmap(HBITMAP bitmap) { return (HBITMAP)Send(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap); }
    HBITMAP GetBitmap() const { return (HBITMAP)Send(BM_GETIMAGE, IMAGE_BITMAP); }
    HCURSOR SetCursor(HCURSOR cursor) { return (HCURSOR)Send(BM_SETIMAGE, IMAGE_CURSOR, (LPARAM)cursor); }
    HCURSOR GetCursor() const { return (HCURSOR)Send(BM_GETIMAGE, IMAGE_CURSOR); }

    // Owner-drawn buttons (BS_OWNERDRAW) draw here.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItemStruct);

protected:
    // The way in for messages the parent reflects back to the control. The classes here that
    // declare a DrawItem are the ones that override this, so a derived class normally overrides
    // DrawItem and leaves the routing alone.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL CanUndo() const { return (BOOL)Send(EM_CANUNDO); }
    int GetLineCount() const { return (int)Send(EM_GETLINECOUNT); }
    BOOL GetModify() const { return (BOOL)Send(EM_GETMODIFY); }
    // Programs clear the flag after loading or saving the text. The control sets it again when the
    // user edits, so a later GetModify tells whether there is something to save.
    void SetModify(BOOL modified = TRUE) { Send(EM_SETMODIFY, modified); }
    void GetRect(LPRECT rect) const { Send(EM_GETRECT, 0, (LPARAM)rect); }
    // Start in the low word and end in the high word, so positions beyond 65535 do not fit. The
    // overload with two int references has no such limit, because the control writes full 32-bit
    // values through the pointers.
    DWORD GetSel() const { return (DWORD)Send(EM_GETSEL); }
    void GetSel(int& start, int& end) const { Send(EM_GETSEL, (WPARAM)&start, (LPARAM)&end); }
    // Multi-line controls only. The handle is the control's live text buffer, not a copy, so
    // unlock it after reading and do not free it while the control still uses it.
    HLOCAL GetHandle() const { return (HLOCAL)Send(EM_GETHANDLE); }
    // The control does not free the buffer it had. Take the old handle with GetHandle first and
    // free it, otherwise it leaks. The new buffer must be movable local memory, and setting it
    // also empties the undo buffer and clears the modified flag.
    void SetHandle(HLOCAL buffer) { Send(EM_SETHANDLE, (WPARAM)buffer); }
    // Copies line index into buffer (not terminated); the character count.
    int GetLine(int index, LPSTR buffer, int maxLength) const;
    int GetLine(int index, CString& text) const;
    // Zero does not mean that no text is allowed; it asks for the control's largest limit. The
    // limit restrains typing and pasting and does not cut text that is already there.
    void LimitText(int maxChars = 0) { Send(EM_LIMITTEXT, (WPARAM)maxChars); }
    void SetLimitText(UINT max) { Send(EM_SETLIMITTEXT, max); }
    UINT GetLimitText() const { return (UINT)Send(EM_GETLIMITTEXT); }
    // The default -1 asks for the line holding the caret, or the start of the selection when there
    // is one. Line numbers count from zero.
    int LineFromChar(int index = -1) const { return (int)Send(EM_LINEFROMCHAR, (WPARAM)index); }
    // Gives the character index at which a line starts; -1 means the line with the caret. A line
    // number past the end yields -1, so check the result before using it as a position.
    int LineIndex(int line = -1) const { return (int)Send(EM_LINEINDEX, (WPARAM)line); }
    int LineLength(int charIndex = -1) const { return (int)Send(EM_LINELENGTH, (WPARAM)charIndex); }
    // The message wants the horizontal amount in WPARAM and the vertical one in LPARAM, the
    // reverse of this parameter order. Negative values scroll back.
    void LineScroll(int lines, int chars = 0) { Send(EM_LINESCROLL, (WPARAM)chars, lines); }
    // With nothing selected the text is inserted at the caret. canUndo defaults to FALSE, which
    // means that the user cannot undo the change; pass TRUE for edits made on the user's behalf.
    void ReplaceSel(LPCSTR newText, BOOL canUndo = FALSE) { Send(EM_REPLACESEL, canUndo, (LPARAM)newText); }
    // The cast through unsigned char stops sign extension: the character 0xB7 is -73 as a signed
    // char and would otherwise reach the control as 0xFFFFFFB7. Zero turns masking off and shows
    // the text.
    void SetPasswordChar(char ch) { Send(EM_SETPASSWORDCHAR, (WPARAM)(unsigned char)ch); }
    char GetPasswordChar() const { return (char)Send(EM_GETPASSWORDCHAR); }
    void SetRect(LPCRECT rect) { Send(EM_SETRECT, 0, (LPARAM)rect); }
    // Like SetRect, but the control is not repainted. Useful when several changes follow, provided
    // the caller invalidates the window afterwards.
    void SetRectNP(LPCRECT rect) { Send(EM_SETRECTNP, 0, (LPARAM)rect); }
    // Unpacks start from the low word and end from the high word. The casts through short keep -1
    // intact: 0xFFFF0000 gives start 0 and end -1, which selects the whole text, where an unsigned
    // reading would give end 65535.
    void SetSel(DWORD selection, BOOL noScroll = FALSE) { SetSel((int)(short)LOWORD(selection), (int)(short)HIWORD(selection), noScroll); }
    // An end of -1 reaches to the end of the text, and a start of -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        Send(EM_SETSEL, (WPARAM)start, end);
        // EM_SETSEL does not scroll the new selection into view; that takes a second message. Pass
        // noScroll as TRUE when selecting in bulk, to keep the view from jumping.
        if (!noScroll)
            Send(EM_SCROLLCARET);
    }
    // Distances are in dialog units and apply to multi-line controls. The control does not redraw
    // existing text for the new stops, so invalidate the window if it already holds text.
    BOOL SetTabStops(int count, const int* tabStops) { return (BOOL)Send(EM_SETTABSTOPS, (WPARAM)count, (LPARAM)tabStops); }
    void SetTabStops() { Send(EM_SETTABSTOPS); }
    // Sends a count of 1 with the address of the argument, which the control takes as one distance
    // repeated across the line. The overload without arguments sends count 0, which restores the
    // default stops.
    BOOL SetTabStops(const int& eachStop) { return (BOOL)Send(EM_SETTABSTOPS, 1, (LPARAM)&eachStop); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)Send(EM_SETREADONLY, readOnly); }
    int GetFirstVisibleLine() const { return (int)Send(EM_GETFIRSTVISIBLELINE); }
    // Both flags are passed, so the two margins are set together, in pixels. To change one of
    // them, take the other from GetMargins, where the low word is the left margin and the high
    // word the right.
    void SetMargins(UINT left, UINT right) { Send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right)); }
    DWORD GetMargins() const { return (DWORD)Send(EM_GETMARGINS); }
    int CharFromPos(CPoint pt) const { return (int)Send(EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y)); }
    CPoint PosFromChar(UINT ch) const
    {
        LRESULT r = Send(EM_POSFROMCHAR, ch);
        // The casts to short keep the sign, since a character scrolled out above or to the left
        // has negative coordinates: a word of 0xFFF6 must become -10, not 65526.
        return CPoint((short)LOWORD(r), (short)HIWORD(r));
    }
    BOOL Undo() { return (BOOL)Send(EM_UNDO); }
    void EmptyUndoBuffer() { Send(EM_EMPTYUNDOBUFFER); }
    void Clear() { Send(WM_CLEAR); }
    void Copy() { Send(WM_COPY); }
    void Cut() { Send(WM_CUT); }
    void Paste() { Send(WM_PASTE); }

protected:
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

// The rich edit control (the library's version 2 class, loaded on first use).
class CLASSLIB_API CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    CRichEditCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Loads the rich edit library; TRUE when its window class exists.
    static BOOL InitLibrary();

    // Text and selection.
    long GetTextLength() const { return (long)Send(WM_GETTEXTLENGTH); }
    // flags choose what is counted, for example GTL_PRECISE or GTL_NUMBYTES, and codePage the
    // encoding counted in. Bytes and characters differ in a multi-byte code page, so size a buffer
    // with the byte count.
    long GetTextLengthEx(DWORD flags, UINT codePage = CP_ACP) const;
    void SetSel(long start, long end)
    {
        // A CHARRANGE carries 32-bit positions, which the packed EM_SETSEL style of reply cannot.
        // The range 0 to -1 selects everything, and equal values place the caret.
        CHARRANGE cr = {start, end};
        Send(EM_EXSETSEL, 0, (LPARAM)&cr);
    }
    void SetSel(CHARRANGE& cr) { Send(EM_EXSETSEL, 0, (LPARAM)&cr); }
    void GetSel(long& start, long& end) const
    {
        CHARRANGE cr = {0, 0};
        Send(EM_EXGETSEL, 0, (LPARAM)&cr);
        start = cr.cpMin;
        end = cr.cpMax;
    }
    void GetSel(CHARRANGE& cr) const { Send(EM_EXGETSEL, 0, (LPARAM)&cr); }
    void ReplaceSel(LPCSTR newText, BOOL canUndo = FALSE) { Send(EM_REPLACESEL, canUndo, (LPARAM)newText); }
    CString GetSelText() const;
    int GetTextRange(int first, int last, CString& text) const;
    WORD GetSelectionType() const { return (WORD)Send(EM_SELECTIONTYPE); }
    void HideSelection(BOOL hide, BOOL permanent) { Send(EM_HIDESELECTION, hide, permanent); }
    // Uses EM_EXLIMITTEXT because its count travels in LPARAM. Zero selects the rich edit default
    // of 64K characters, not an unlimited size, so set a larger value for big documents.
    void LimitText(long chars = 0) { Send(EM_EXLIMITTEXT, 0, chars); }
    long GetLimitText() const { return (long)Send(EM_GETLIMITTEXT); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)Send(EM_SETREADONLY, readOnly); }
    BOOL GetModify() const { return (BOOL)Send(EM_GETMODIFY); }
    void SetModify(BOOL modified = TRUE) { Send(EM_SETMODIFY, modified); }
    // Fill find->chrg with the range to search and lpstrText with the text; the match is written
    // to find->chrgText and its start returned, or -1 when nothing is found. For the version 2
    // class FR_DOWN in flags is needed to search forward.
    long FindText(DWORD flags, FINDTEXTEXA* find) const { return (long)Send(EM_FINDTEXTEX, flags, (LPARAM)find); }
    // The message answers zero for success, so the result is negated to give TRUE when the setting
    // took effect. The parent hears of clicks on links only if ENM_LINK is in the event mask.
    BOOL SetAutoURLDetect(BOOL enable = TRUE) { return !Send(EM_AUTOURLDETECT, enable); }
    // op tells how flags combine with the present options: ECOOP_SET replaces, ECOOP_OR adds,
    // ECOOP_AND keeps only the named ones and ECOOP_XOR toggles. The return value is the resulting
    // set, not the earlier one.
    UINT SetOptions(WORD op, DWORD flags) { return (UINT)Send(EM_SETOPTIONS, op, (LPARAM)flags); }
    UINT GetOptions() const { return (UINT)Send(EM_GETOPTIONS); }
    void SetRect(LPCRECT rect) { Send(EM_SETRECT, 0, (LPARAM)rect); }
    void GetRect(LPRECT rect) const { Send(EM_GETRECT, 0, (LPARAM)rect); }

    // Lines and positions.
    int GetLineCount() const { return (int)Send(EM_GETLINECOUNT); }
    // The index goes in LPARAM through the extended message, so it is not confined to 16 bits. -1
    // asks for the line where the selection starts.
    long LineFromChar(long index) const { return (long)Send(EM_EXLINEFROMCHAR, 0, index); }
    int LineIndex(int line = -1) const { return (int)Send(EM_LINEINDEX, (WPARAM)line); }
    int LineLength(int line = -1) const { return (int)Send(EM_LINELENGTH, (WPARAM)line); }
    int GetLine(int index, LPSTR buffer, int maxLength) const;
    int GetFirstVisibleLine() const { return (int)Send(EM_GETFIRSTVISIBLELINE); }
    void LineScroll(int lines, int chars = 0) { Send(EM_LINESCROLL, (WPARAM)chars, lines); }
    CPoint GetCharPos(long ch) const;
    int CharFromPos(CPoint pt) const
    {
        // Rich edit expects a pointer to a POINTL here, where the plain edit control takes packed
        // coordinates. The answer differs as well: it is the character index itself, with no line
        // number in the high word.
        POINTL p = {pt.x, pt.y};
        return (int)Send(EM_CHARFROMPOS, 0, (LPARAM)&p);
    }

    // Formatting. The Get forms return the mask of the attributes that are the
    // same over the whole selection.
    DWORD GetSelectionCharFormat(CHARFORMATA& cf) const;
    // CHARFORMAT2A extends CHARFORMATA with attributes such as a background colour. The control
    // tells the structures apart by cbSize, and the overload is chosen by the argument's static
    // type, so do not pass the larger one through a CHARFORMATA reference.
    DWORD GetSelectionCharFormat(CHARFORMAT2A& cf) const;
    BOOL SetSelectionCharFormat(CHARFORMATA& cf);
    BOOL SetSelectionCharFormat(CHARFORMAT2A& cf);
    DWORD GetDefaultCharFormat(CHARFORMATA& cf) const;
    DWORD GetDefaultCharFormat(CHARFORMAT2A& cf) const;
    BOOL SetDefaultCharFormat(CHARFORMATA& cf);
    BOOL SetDefaultCharFormat(CHARFORMAT2A& cf);
    BOOL SetWordCharFormat(CHARFORMATA& cf);
    // Paragraph formatting covers whole paragraphs: a selection that touches part of a paragraph
    // stands for all of it.
    DWORD GetParaFormat(PARAFORMAT& pf) const;
    DWORD GetParaFormat(PARAFORMAT2& pf) const;
    BOOL SetParaFormat(PARAFORMAT& pf);
    BOOL SetParaFormat(PARAFORMAT2& pf);
    // The previous background colour.
    COLORREF SetBackgroundColor(BOOL sysColor, COLORREF color)
    {
        return (COLORREF)Send(EM_SETBKGNDCOLOR, sysColor, color);
    }
    // A new rich edit control has an empty mask and sends its parent no EN_CHANGE, EN_SELCHANGE or
    // similar until asked. The call replaces the mask, so to add one event pass GetEventMask() |
    // ENM_CHANGE. It returns the earlier mask, handy for muting events during a bulk update.
    DWORD SetEventMask(DWORD mask) { return (DWORD)Send(EM_SETEVENTMASK, 0, mask); }
    DWORD GetEventMask() const { return (DWORD)Send(EM_GETEVENTMASK); }

    // Devices and printing. lineWidth is in twips; 0 wraps at the window.
    BOOL SetTargetDevice(HDC dc, long lineWidth) { return (BOOL)Send(EM_SETTARGETDEVICE, (WPARAM)dc, lineWidth); }
    BOOL SetTargetDevice(CDC& dc, long lineWidth);
    // The index after the last character that fits; a null range clears the cache.
    long FormatRange(FORMATRANGE* range, BOOL display = TRUE) { return (long)Send(EM_FORMATRANGE, display, (LPARAM)range); }
    // The second step of banded printing: FormatRange with display FALSE lays the text out and
    // keeps the result, and this call draws the part inside the rectangle. It therefore depends on
    // a preceding FormatRange for the same device.
    BOOL DisplayBand(LPRECT display) { return (BOOL)Send(EM_DISPLAYBAND, 0, (LPARAM)display); }
    // Asks the control to report the size its text wants. The answer comes as an EN_REQUESTRESIZE
    // notification to the parent, which needs ENM_REQUESTRESIZE in the event mask.
    void RequestResize() { Send(EM_REQUESTRESIZE); }

    // Streams: the callback gets cookie and buffers; the count of characters moved.
    long StreamIn(int format, EDITSTREAM& es) { return (long)Send(EM_STREAMIN, (WPARAM)format, (LPARAM)&es); }
    // format is SF_TEXT, SF_RTF or a relative, optionally joined with SFF_SELECTION to write only
    // the selection. Look at es.dwError afterwards: it holds the code with which the callback
    // stopped the transfer, and the returned count alone does not reveal a failure.
    long StreamOut(int format, EDITSTREAM& es) { return (long)Send(EM_STREAMOUT, (WPARAM)format, (LPARAM)&es); }

    // OLE. The interface is AddRef'ed: the caller releases it.
    IRichEditOle* GetIRichEditOle() const;
    // The control adds its own reference to the callback object, so the caller still releases the
    // one it holds.
    BOOL SetOLECallback(IRichEditOleCallback* callback) { return (BOOL)Send(EM_SETOLECALLBACK, 0, (LPARAM)callback); }

    // Editing.
    BOOL CanUndo() const { return (BOOL)Send(EM_CANUNDO); }
    BOOL CanRedo() const { return (BOOL)Send(EM_CANREDO); }
    // Format 0 asks whether anything on the clipboard can be pasted. A clipboard format number
    // narrows the question to that format.
    BOOL CanPaste(UINT format = 0) const { return (BOOL)Send(EM_CANPASTE, format); }
    BOOL Undo() { return (BOOL)Send(EM_UNDO); }
    BOOL Redo() { return (BOOL)Send(EM_REDO); }
    void EmptyUndoBuffer() { Send(EM_EMPTYUNDOBUFFER); }
    // Returns the limit actually set, which may be smaller than requested. Zero switches undo off.
    UINT SetUndoLimit(UINT limit) { return (UINT)Send(EM_SETUNDOLIMIT, limit); }
    // Typed characters are gathered into one undo step. This closes the current group, so that the
    // next typing can be undone separately.
    void StopGroupTyping() { Send(EM_STOPGROUPTYPING); }
    void Clear() { Send(WM_CLEAR); }
    void Copy() { Send(WM_COPY); }
    void Cut() { Send(WM_CUT); }
    void Paste() { Send(WM_PASTE); }

protected:
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // List box replies use negative numbers for failure: LB_ERR (-1) for a bad index or an
    // unsuitable style, and LB_ERRSPACE (-2) when memory runs out. Check for them before using a
    // result as a count or an index.
    int GetCount() const { return (int)Send(LB_GETCOUNT); }
    int GetHorizontalExtent() const { return (int)Send(LB_GETHORIZONTALEXTENT); }
    // The list box does not work out the width of its strings. Without an extent in pixels wider
    // than the client area, the horizontal scroll bar has nothing to scroll, even with WS_HSCROLL.
    void SetHorizontalExtent(int extent) { Send(LB_SETHORIZONTALEXTENT, (WPARAM)extent); }
    int GetTopIndex() const { return (int)Send(LB_GETTOPINDEX); }
    int SetTopIndex(int index) { return (int)Send(LB_SETTOPINDEX, (WPARAM)index); }
    int InitStorage(int items, UINT bytes) { return (int)Send(LB_INITSTORAGE, (WPARAM)items, bytes); }
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)Send(LB_GETITEMDATA, (WPARAM)index); }
    int SetItemData(int index, DWORD_PTR data) { return (int)Send(LB_SETITEMDATA, (WPARAM)index, (LPARAM)data); }
    // A failed look-up gives (void*)-1, not null, because LB_ERR is cast unchanged. An item whose
    // data was never set gives null.
    void* GetItemDataPtr(int index) const { return (void*)Send(LB_GETITEMDATA, (WPARAM)index); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, (DWORD_PTR)data); }
    int GetItemRect(int index, LPRECT rect) const { return (int)Send(LB_GETITEMRECT, (WPARAM)index, (LPARAM)rect); }
    int GetSel(int index) const { return (int)Send(LB_GETSEL, (WPARAM)index); }
    // For multiple-selection lists only. The index travels in LPARAM, and -1 there selects or
    // clears every item at once.
    int SetSel(int index, BOOL select = TRUE) { return (int)Send(LB_SETSEL, select, index); }
    int GetCurSel() const { return (int)Send(LB_GETCURSEL); }
    // For single-selection lists only. -1 clears the selection, and the control then returns
    // LB_ERR although nothing went wrong. The parent is not sent LBN_SELCHANGE, so run any
    // dependent update yourself.
    int SetCurSel(int select) { return (int)Send(LB_SETCURSEL, (WPARAM)select); }
    int GetSelCount() const { return (int)Send(LB_GETSELCOUNT); }
    // Fills at most maxItems indexes and returns how many were stored. In a single-selection list
    // this and GetSelCount return LB_ERR.
    int GetSelItems(int maxItems, LPINT indexes) const { return (int)Send(LB_GETSELITEMS, (WPARAM)maxItems, (LPARAM)indexes); }
    int SelItemRange(BOOL select, int first, int last)
    {
        // Both ends are packed into 16-bit halves, so indexes above 65535 wrap: 65536 is sent as
        // 0.
        return (int)Send(LB_SELITEMRANGE, select, MAKELPARAM(first, last));
    }
    // The control is not told the buffer's size. Provide GetTextLen(index) + 1 bytes, the extra
    // one for the terminating zero, or use the CString overload.
    int GetText(int index, LPSTR buffer) const { return (int)Send(LB_GETTEXT, (WPARAM)index, (LPARAM)buffer); }
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const { return (int)Send(LB_GETTEXTLEN, (WPARAM)index); }
    void SetColumnWidth(int width) { Send(LB_SETCOLUMNWIDTH, (WPARAM)width); }
    // Takes effect only in a list box with the LBS_USETABSTOPS style. The distances are in dialog
    // units and must be in ascending order.
    BOOL SetTabStops(int count, const int* tabStops) { return (BOOL)Send(LB_SETTABSTOPS, (WPARAM)count, (LPARAM)tabStops); }
    int GetCaretIndex() const { return (int)Send(LB_GETCARETINDEX); }
    // The last argument does not switch scrolling on or off: TRUE is content with the item being
    // partly visible, while FALSE scrolls until it is fully visible.
    int SetCaretIndex(int index, BOOL scroll = TRUE) { return (int)Send(LB_SETCARETINDEX, (WPARAM)index, scroll); }
    int GetItemHeight(int index) const { return (int)Send(LB_GETITEMHEIGHT, (WPARAM)index); }
    // The height is packed into the low word. index matters only with LBS_OWNERDRAWVARIABLE; in
    // other lists the height is common to the items and index must be 0.
    int SetItemHeight(int index, UINT height) { return (int)Send(LB_SETITEMHEIGHT, (WPARAM)index, MAKELONG(height, 0)); }
    // Matches a prefix without regard to case. The search starts after startAfter, wraps round at
    // the end and stops where it began, so -1 searches from the top. FindStringExact wants the
    // whole string to match.
    int FindString(int startAfter, LPCSTR item) const { return (int)Send(LB_FINDSTRING, (WPARAM)startAfter, (LPARAM)item); }
    int FindStringExact(int startAfter, LPCSTR item) const { return (int)Send(LB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)item); }
    int SelectString(int startAfter, LPCSTR item) { return (int)Send(LB_SELECTSTRING, (WPARAM)startAfter, (LPARAM)item); }
    // Use the returned index: with LBS_SORT the item goes to its sorted place, not to the end. In
    // an owner-drawn list without LBS_HASSTRINGS the pointer value itself is stored as the item's
    // data, so it must outlive the item.
    int AddString(LPCSTR item) { return (int)Send(LB_ADDSTRING, 0, (LPARAM)item); }
    // Later items move down by one, so delete several from the highest index to the lowest. The
    // return value is the number of items left.
    int DeleteString(UINT index) { return (int)Send(LB_DELETESTRING, index); }
    // Puts the item at the given index even in a sorted list, which can break its order. An index
    // of -1 appends.
    int InsertString(int index, LPCSTR item) { return (int)Send(LB_INSERTSTRING, (WPARAM)index, (LPARAM)item); }
    void ResetContent() { Send(LB_RESETCONTENT); }
    int Dir(UINT attr, LPCSTR wildCard) { return (int)Send(LB_DIR, attr, (LPARAM)wildCard); }
    // The nearest item; outside is TRUE when the point lies outside the items.
    UINT ItemFromPoint(CPoint pt, BOOL& outside) const;

    virtual void DrawItem(LPDRAWITEMSTRUCT drawItemStruct);
    // With a fixed item height the system asks once, while the control is being created. An object
    // attached later to a control from a dialog template misses that request; set the height with
    // SetItemHeight instead.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItemStruct);
    // Gives the order of two items in a sorted owner-drawn list without strings: -1 when the first
    // sorts before the second, 0 when equal, 1 when after. Compare the item data found in the
    // structure.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT compareItemStruct);
    // The place to free memory hung on an item's data: the system reports items as they are
    // deleted, when the content is reset and when the control is destroyed.
    virtual void DeleteItem(LPDELETEITEMSTRUCT deleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCount() const { return (int)Send(CB_GETCOUNT); }
    int GetCurSel() const { return (int)Send(CB_GETCURSEL); }
    // -1 clears the selection and the edit text, and is answered with CB_ERR even then. No
    // CBN_SELCHANGE is sent for a change made by the program.
    int SetCurSel(int select) { return (int)Send(CB_SETCURSEL, (WPARAM)select); }
    DWORD GetEditSel() const { return (DWORD)Send(CB_GETEDITSEL); }
    // Positions are packed as 16-bit halves. SetEditSel(0, -1) sends 0xFFFF0000 and selects the
    // whole text; a start of -1 removes the selection.
    BOOL SetEditSel(int start, int end) { return (BOOL)Send(CB_SETEDITSEL, 0, MAKELPARAM(start, end)); }
    BOOL LimitText(int maxChars) { return (BOOL)Send(CB_LIMITTEXT, (WPARAM)maxChars); }
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)Send(CB_GETITEMDATA, (WPARAM)index); }
    int SetItemData(int index, DWORD_PTR data) { return (int)Send(CB_SETITEMDATA, (WPARAM)index, (LPARAM)data); }
    void* GetItemDataPtr(int index) const { return (void*)Send(CB_GETITEMDATA, (WPARAM)index); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, (DWORD_PTR)data); }
    // As with the list box, no buffer size is sent: allow GetLBTextLen(index) + 1 bytes. The
    // CString overload leaves the sizing to the library.
    int GetLBText(int index, LPSTR buffer) const { return (int)Send(CB_GETLBTEXT, (WPARAM)index, (LPARAM)buffer); }
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const { return (int)Send(CB_GETLBTEXTLEN, (WPARAM)index); }
    // An index of -1 sets the height of the selection field, and 0 or above that of list items.
    // With items of one common height, use 0 for the list.
    int SetItemHeight(int index, UINT height) { return (int)Send(CB_SETITEMHEIGHT, (WPARAM)index, MAKELONG(height, 0)); }
    int GetItemHeight(int index) const { return (int)Send(CB_GETITEMHEIGHT, (WPARAM)index); }
    int SetExtendedUI(BOOL extended = TRUE) { return (int)Send(CB_SETEXTENDEDUI, extended); }
    BOOL GetExtendedUI() const { return (BOOL)Send(CB_GETEXTENDEDUI); }
    // The rectangle is in screen coordinates; convert it before using it in a client area.
    void GetDroppedControlRect(LPRECT rect) const { Send(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)rect); }
    BOOL GetDroppedState() const { return (BOOL)Send(CB_GETDROPPEDSTATE); }
    void ShowDropDown(BOOL show = TRUE) { Send(CB_SHOWDROPDOWN, show); }
    // Sets a minimum, not an exact width: the list is never narrower than the combo box itself.
    // The reply is the resulting width, or CB_ERR.
    int SetDroppedWidth(UINT width) { return (int)Send(CB_SETDROPPEDWIDTH, width); }
    int GetDroppedWidth() const { return (int)Send(CB_GETDROPPEDWIDTH); }
    int GetTopIndex() const { return (int)Send(CB_GETTOPINDEX); }
    int SetTopIndex(int index) { return (int)Send(CB_SETTOPINDEX, (WPARAM)index); }
    int AddString(LPCSTR item) { return (int)Send(CB_ADDSTRING, 0, (LPARAM)item); }
    int DeleteString(UINT index) { return (int)Send(CB_DELETESTRING, index); }
    int InsertString(int index, LPCSTR item) { return (int)Send(CB_INSERTSTRING, (WPARAM)index, (LPARAM)item); }
    void ResetContent() { Send(CB_RESETCONTENT); }
    int Dir(UINT attr, LPCSTR wildCard) { return (int)Send(CB_DIR, attr, (LPARAM)wildCard); }
    int FindString(int startAfter, LPCSTR item) const { return (int)Send(CB_FINDSTRING, (WPARAM)startAfter, (LPARAM)item); }
    int FindStringExact(int startAfter, LPCSTR item) const { return (int)Send(CB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)item); }
    int SelectString(int startAfter, LPCSTR item) { return (int)Send(CB_SELECTSTRING, (WPARAM)startAfter, (LPARAM)item); }
    // The clipboard members act on the selection in the edit field, not on the list items. A
    // CBS_DROPDOWNLIST combo box has no edit field, so they have no effect there.
    void Clear() { Send(WM_CLEAR); }
    void Copy() { Send(WM_COPY); }
    void Cut() { Send(WM_CUT); }
    void Paste() { Send(WM_PASTE); }

    virtual void DrawItem(LPDRAWITEMSTRUCT drawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT compareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT deleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The global qualifier is needed: the member has the same name as the API function and would
    // hide it. SB_CTL says that the handle is itself a scroll bar, not a window with scroll bars
    // along its edges.
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    // Returns the previous position. Moving the box does not notify the parent; the parent, for
    // its part, has to call this while handling WM_HSCROLL or WM_VSCROLL, or the box jumps back
    // after a drag.
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    void GetScrollRange(LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos); }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw); }
    void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
    BOOL EnableScrollBar(UINT arrowFlags = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrowFlags); }
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
    int GetScrollLimit();
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Carries the limits as 16-bit values. For totals such as a file size of 100000, use
    // SetRange32, which sends each limit in a parameter of its own.
    void SetRange(short lower, short upper) { Send(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { Send(PBM_SETRANGE32, (WPARAM)lower, upper); }
    void GetRange(int& lower, int& upper) const;
    int GetPos() const { return (int)Send(PBM_GETPOS); }
    // Returns the position before the change, as do OffsetPos and StepIt.
    int SetPos(int pos) { return (int)Send(PBM_SETPOS, (WPARAM)pos); }
    int OffsetPos(int pos) { return (int)Send(PBM_DELTAPOS, (WPARAM)pos); }
    int SetStep(int step) { return (int)Send(PBM_SETSTEP, (WPARAM)step); }
    // Moves by the SetStep amount, 10 unless changed, and starts over from the low end after
    // passing the top of the range. For 40 work items, SetRange(0, 40) and SetStep(1) fill the bar
    // exactly once.
    int StepIt() { return (int)Send(PBM_STEPIT); }
    // CLR_DEFAULT brings back the system colour. Bars drawn with visual styles ignore both
    // colours.
    COLORREF SetBarColor(COLORREF color) { return (COLORREF)Send(PBM_SETBARCOLOR, 0, color); }
    COLORREF SetBkColor(COLORREF color) { return (COLORREF)Send(PBM_SETBKCOLOR, 0, color); }

protected:
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetLineSize() const { return (int)Send(TBM_GETLINESIZE); }
    // The line size is the step of the arrow keys, the page size that of Page Up, Page Down and
    // clicks in the channel. Both setters return the previous value.
    int SetLineSize(int size) { return (int)Send(TBM_SETLINESIZE, 0, size); }
    int GetPageSize() const { return (int)Send(TBM_GETPAGESIZE); }
    int SetPageSize(int size) { return (int)Send(TBM_SETPAGESIZE, 0, size); }
    int GetRangeMax() const { return (int)Send(TBM_GETRANGEMAX); }
    int GetRangeMin() const { return (int)Send(TBM_GETRANGEMIN); }
    void GetRange(int& minPos, int& maxPos) const
    {
        minPos = GetRangeMin();
        maxPos = GetRangeMax();
    }
    void SetRangeMin(int minPos, BOOL redraw = FALSE) { Send(TBM_SETRANGEMIN, redraw, minPos); }
    void SetRangeMax(int maxPos, BOOL redraw = FALSE) { Send(TBM_SETRANGEMAX, redraw, maxPos); }
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE)
    {
        // The lower limit is sent without a redraw and the upper one with the caller's choice, so
        // the slider is painted at most once. Using separate messages also keeps the limits at 32
        // bits.
        Send(TBM_SETRANGEMIN, FALSE, minPos);
        Send(TBM_SETRANGEMAX, redraw, maxPos);
    }
    void GetSelection(int& minPos, int& maxPos) const
    {
        minPos = (int)Send(TBM_GETSELSTART);
        maxPos = (int)Send(TBM_GETSELEND);
    }
    void SetSelection(int minPos, int maxPos)
    {
        // Same pattern: the start is set silently and the end triggers the repaint. The slider
        // needs the TBS_ENABLESELRANGE style to show a selection.
        Send(TBM_SETSELSTART, FALSE, minPos);
        Send(TBM_SETSELEND, TRUE, maxPos);
    }
    void ClearSel(BOOL redraw = FALSE) { Send(TBM_CLEARSEL, redraw); }
    void GetChannelRect(LPRECT rect) const { Send(TBM_GETCHANNELRECT, 0, (LPARAM)rect); }
    void GetThumbRect(LPRECT rect) const { Send(TBM_GETTHUMBRECT, 0, (LPARAM)rect); }
    int GetPos() const { return (int)Send(TBM_GETPOS); }
    void SetPos(int pos) { Send(TBM_SETPOS, TRUE, pos); }
    UINT GetNumTics() const { return (UINT)Send(TBM_GETNUMTICS); }
    // Points into the control's own memory: do not free it, and fetch it again after changing the
    // tics. It leaves out the first and last tic, so it holds two entries fewer than GetNumTics
    // reports.
    DWORD* GetTicArray() const { return (DWORD*)Send(TBM_GETPTICS); }
    int GetTic(int tic) const { return (int)Send(TBM_GETTIC, (WPARAM)tic); }
    int GetTicPos(int tic) const { return (int)Send(TBM_GETTICPOS, (WPARAM)tic); }
    BOOL SetTic(int tic) { return (BOOL)Send(TBM_SETTIC, 0, tic); }
    // Works only with TBS_AUTOTICKS. A range of 0 to 100 with a frequency of 10 gets a mark at
    // every tenth position; without the style, place marks one at a time with SetTic.
    void SetTicFreq(int freq) { Send(TBM_SETTICFREQ, (WPARAM)freq); }
    void ClearTics(BOOL redraw = FALSE) { Send(TBM_CLEARTICS, redraw); }
    CWnd* GetBuddy(BOOL location = TRUE) const { return CWnd::FromHandle((HWND)Send(TBM_GETBUDDY, location)); }
    CWnd* SetBuddy(CWnd* buddy, BOOL location = TRUE)
    {
        // A null buddy is passed on as a null handle, which detaches the present one. location
        // TRUE means the left side, or the top of a vertical slider. The reply is the window that
        // was the buddy before.
        return CWnd::FromHandle((HWND)Send(TBM_SETBUDDY, location, (LPARAM)(buddy ? buddy->GetSafeHwnd() : nullptr)));
    }

protected:
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    COLORREF GetBkColor() const { return (COLORREF)Send(LVM_GETBKCOLOR); }
    BOOL SetBkColor(COLORREF color) { return (BOOL)Send(LVM_SETBKCOLOR, 0, color); }
    COLORREF GetTextColor() const { return (COLORREF)Send(LVM_GETTEXTCOLOR); }
    BOOL SetTextColor(COLORREF color) { return (BOOL)Send(LVM_SETTEXTCOLOR, 0, color); }
    COLORREF GetTextBkColor() const { return (COLORREF)Send(LVM_GETTEXTBKCOLOR); }
    BOOL SetTextBkColor(COLORREF color) { return (BOOL)Send(LVM_SETTEXTBKCOLOR, 0, color); }
    // imageList: LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE. The previous list (temporary).
    CImageList* GetImageList(int imageList) const;
    // Unless the list view has LVS_SHAREIMAGELISTS, it destroys the assigned image lists along
    // with itself. Set that style when a list is shared between controls or belongs to a
    // CImageList that will destroy it too.
    CImageList* SetImageList(CImageList* list, int imageList);
    DWORD GetExtendedStyle() const { return (DWORD)Send(LVM_GETEXTENDEDLISTVIEWSTYLE); }
    // The zero mask in WPARAM makes the message replace the whole extended style. To add one, pass
    // GetExtendedStyle() | LVS_EX_FULLROWSELECT; passing the new flag alone drops the others.
    // Returns the previous style.
    DWORD SetExtendedStyle(DWORD exStyle) { return (DWORD)Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle); }

    int GetItemCount() const { return (int)Send(LVM_GETITEMCOUNT); }
    // In an ordinary list this reserves room ahead of many insertions and adds no items. With
    // LVS_OWNERDATA it sets the number of items the list claims to have.
    void SetItemCount(int items) { Send(LVM_SETITEMCOUNT, (WPARAM)items); }
    // mask in the structure selects what is fetched. For LVIF_TEXT the caller must also supply
    // pszText and cchTextMax.
    BOOL GetItem(LVITEMA* item) const { return (BOOL)Send(LVM_GETITEMA, 0, (LPARAM)item); }
    BOOL SetItem(const LVITEMA* item) { return (BOOL)Send(LVM_SETITEMA, 0, (LPARAM)item); }
    BOOL SetItem(int item, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask, LPARAM param);
    UINT GetItemState(int item, UINT mask) const { return (UINT)Send(LVM_GETITEMSTATE, (WPARAM)item, mask); }
    BOOL SetItemState(int item, UINT state, UINT mask);
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPSTR text, int len) const;
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    int InsertItem(const LVITEMA* item) { return (int)Send(LVM_INSERTITEMA, 0, (LPARAM)item); }
    // The mask names the text only, so the zeros for state, image and param are ignored. Keep the
    // returned index for the SetItemText calls that fill further columns: in a sorted list it can
    // differ from the requested one.
    int InsertItem(int item, LPCSTR text) { return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0); }
    int InsertItem(int item, LPCSTR text, int image) { return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0); }
    int InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM param);
    BOOL DeleteItem(int item) { return (BOOL)Send(LVM_DELETEITEM, (WPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)Send(LVM_DELETEALLITEMS); }
    // Searches after the given item, so -1 starts at the top. GetNextItem(-1, LVNI_SELECTED) finds
    // the first selected item; feed the result back in until -1 comes out.
    int GetNextItem(int item, int flags) const { return (int)Send(LVM_GETNEXTITEM, (WPARAM)item, MAKELPARAM(flags, 0)); }
    // Walk of the selected items: pos = GetFirstSelectedItemPosition();
    // while (pos) i = GetNextSelectedItem(pos);
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    UINT GetSelectedCount() const { return (UINT)Send(LVM_GETSELECTEDCOUNT); }
    int GetSelectionMark() const { return (int)Send(LVM_GETSELECTIONMARK); }
    int SetSelectionMark(int index) { return (int)Send(LVM_SETSELECTIONMARK, 0, index); }
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const;
    BOOL GetItemPosition(int item, LPPOINT pt) const { return (BOOL)Send(LVM_GETITEMPOSITION, (WPARAM)item, (LPARAM)pt); }
    // The 32-bit message takes a pointer to the point, where LVM_SETITEMPOSITION would pack it
    // into 16-bit halves. The address of the by-value parameter is enough, as the control reads it
    // before the call returns.
    BOOL SetItemPosition(int item, POINT pt) { return (BOOL)Send(LVM_SETITEMPOSITION32, (WPARAM)item, (LPARAM)&pt); }
    // Measures the text alone. Add some padding before using it as a column width, or the text is
    // shown with an ellipsis.
    int GetStringWidth(LPCSTR text) const { return (int)Send(LVM_GETSTRINGWIDTHA, 0, (LPARAM)text); }
    int GetTopIndex() const { return (int)Send(LVM_GETTOPINDEX); }
    int GetCountPerPage() const { return (int)Send(LVM_GETCOUNTPERPAGE); }
    BOOL GetOrigin(LPPOINT pt) const { return (BOOL)Send(LVM_GETORIGIN, 0, (LPARAM)pt); }
    BOOL GetViewRect(LPRECT rect) const { return (BOOL)Send(LVM_GETVIEWRECT, 0, (LPARAM)rect); }
    int GetHotItem() const { return (int)Send(LVM_GETHOTITEM); }
    int SetHotItem(int index) { return (int)Send(LVM_SETHOTITEM, (WPARAM)index); }
    int FindItem(LVFINDINFOA* find, int start = -1) const { return (int)Send(LVM_FINDITEMA, (WPARAM)start, (LPARAM)find); }
    int HitTest(LVHITTESTINFO* info) const { return (int)Send(LVM_HITTEST, 0, (LPARAM)info); }
    int HitTest(CPoint pt, UINT* flags = nullptr) const;
    BOOL EnsureVisible(int item, BOOL partialOK) { return (BOOL)Send(LVM_ENSUREVISIBLE, (WPARAM)item, partialOK); }
    BOOL Scroll(CSize size) { return (BOOL)Send(LVM_SCROLL, (WPARAM)size.cx, size.cy); }
    // Only marks the items as needing paint; they are drawn with the next WM_PAINT, or at once if
    // UpdateWindow follows.
    BOOL RedrawItems(int first, int last) { return (BOOL)Send(LVM_REDRAWITEMS, (WPARAM)first, last); }
    BOOL Update(int item) { return (BOOL)Send(LVM_UPDATE, (WPARAM)item); }
    BOOL Arrange(UINT code) { return (BOOL)Send(LVM_ARRANGE, code); }
    CEdit* EditLabel(int item);
    CEdit* GetEditControl() const;
    // compare receives the lParam values of two items, not their indexes, followed by data. Give
    // the items distinct item data before sorting, and do not send messages to the list from
    // inside the callback. Indexes held from before the sort no longer match.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) { return (BOOL)Send(LVM_SORTITEMS, data, (LPARAM)compare); }
    // A new drag image the caller deletes.
    CImageList* CreateDragImage(int item, LPPOINT upLeft);

    int InsertColumn(int col, const LVCOLUMNA* column) { return (int)Send(LVM_INSERTCOLUMNA, (WPARAM)col, (LPARAM)column); }
    int InsertColumn(int col, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int col) { return (BOOL)Send(LVM_DELETECOLUMN, (WPARAM)col); }
    BOOL GetColumn(int col, LVCOLUMNA* column) const { return (BOOL)Send(LVM_GETCOLUMNA, (WPARAM)col, (LPARAM)column); }
    BOOL SetColumn(int col, const LVCOLUMNA* column) { return (BOOL)Send(LVM_SETCOLUMNA, (WPARAM)col, (LPARAM)column); }
    int GetColumnWidth(int col) const { return (int)Send(LVM_GETCOLUMNWIDTH, (WPARAM)col); }
    // Negative widths have a meaning: LVSCW_AUTOSIZE (-1) fits the items and
    // LVSCW_AUTOSIZE_USEHEADER (-2) also considers the heading. Packing -1 gives 0x0000FFFF, whose
    // low word the control reads as signed.
    BOOL SetColumnWidth(int col, int cx) { return (BOOL)Send(LVM_SETCOLUMNWIDTH, (WPARAM)col, MAKELPARAM(cx, 0)); }
    // A plain handle that belongs to the list view, which destroys it; do not destroy it yourself.
    HWND GetHeaderCtrl() const { return (HWND)Send(LVM_GETHEADER); }

    virtual void DrawItem(LPDRAWITEMSTRUCT drawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    UINT GetCount() const { return (UINT)Send(TVM_GETCOUNT); }
    UINT GetIndent() const { return (UINT)Send(TVM_GETINDENT); }
    void SetIndent(UINT indent) { Send(TVM_SETINDENT, indent); }
    // imageList: TVSIL_NORMAL or TVSIL_STATE. The previous list (temporary).
    CImageList* GetImageList(UINT imageList) const;
    CImageList* SetImageList(CImageList* list, int imageList);
    // The base of the navigation members below, which differ only in the TVGN code; null means
    // there is no such item. To walk a branch, take GetChildItem of the parent and follow
    // GetNextSiblingItem until it returns null.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return (HTREEITEM)Send(TVM_GETNEXTITEM, code, (LPARAM)item); }
    BOOL ItemHasChildren(HTREEITEM item) const;
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    BOOL GetItem(TVITEMA* item) const { return (BOOL)Send(TVM_GETITEMA, 0, (LPARAM)item); }
    BOOL SetItem(TVITEMA* item) { return (BOOL)Send(TVM_SETITEMA, 0, (LPARAM)item); }
    BOOL SetItem(HTREEITEM item, UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                 LPARAM param);
    UINT GetItemState(HTREEITEM item, UINT stateMask) const { return (UINT)Send(TVM_GETITEMSTATE, (WPARAM)item, stateMask); }
    BOOL SetItemState(HTREEITEM item, UINT state, UINT stateMask);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
    CEdit* GetEditControl() const;
    UINT GetVisibleCount() const { return (UINT)Send(TVM_GETVISIBLECOUNT); }
    COLORREF GetBkColor() const { return (COLORREF)Send(TVM_GETBKCOLOR); }
    COLORREF SetBkColor(COLORREF color) { return (COLORREF)Send(TVM_SETBKCOLOR, 0, color); }
    COLORREF GetTextColor() const { return (COLORREF)Send(TVM_GETTEXTCOLOR); }
    COLORREF SetTextColor(COLORREF color) { return (COLORREF)Send(TVM_SETTEXTCOLOR, 0, color); }
    SHORT GetItemHeight() const { return (SHORT)Send(TVM_GETITEMHEIGHT); }
    SHORT SetItemHeight(SHORT height) { return (SHORT)Send(TVM_SETITEMHEIGHT, (WPARAM)height); }
    // With TVS_CHECKBOXES the tree keeps the check as a state image index in bits 12 to 15: 1 is
    // unchecked and 2 checked, so a state of 0x2000 means checked.
    BOOL GetCheck(HTREEITEM item) const;
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);

    HTREEITEM InsertItem(LPTVINSERTSTRUCTA insert) { return (HTREEITEM)Send(TVM_INSERTITEMA, 0, (LPARAM)insert); }
    HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM param,
                         HTREEITEM parent, HTREEITEM insertAfter);
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM insertAfter = TVI_LAST);
    // The item's whole subtree goes with it, and handles to those items become invalid. A null
    // handle deletes the entire tree, just as TVI_ROOT does, so test the handle first.
    BOOL DeleteItem(HTREEITEM item) { return (BOOL)Send(TVM_DELETEITEM, 0, (LPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)Send(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
    BOOL Expand(HTREEITEM item, UINT code) { return (BOOL)Send(TVM_EXPAND, code, (LPARAM)item); }
    BOOL Select(HTREEITEM item, UINT code) { return (BOOL)Send(TVM_SELECTITEM, code, (LPARAM)item); }
    // Sends the parent TVN_SELCHANGING and TVN_SELCHANGED, the first of which can refuse the
    // change. Null clears the selection.
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    // Only draws the item as a drop target; the selection stays. Pass null when the drag ends, or
    // the highlight remains.
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }
    CEdit* EditLabel(HTREEITEM item);
    HTREEITEM HitTest(CPoint pt, UINT* flags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const { return (HTREEITEM)Send(TVM_HITTEST, 0, (LPARAM)info); }
    // A new drag image the caller deletes.
    CImageList* CreateDragImage(HTREEITEM item);
    // Sorts only the direct children of the item, by their text. SortChildrenCB instead hands the
    // items' lParam values to a callback, so these must be set first.
    BOOL SortChildren(HTREEITEM item) { return (BOOL)Send(TVM_SORTCHILDREN, 0, (LPARAM)item); }
    BOOL SortChildrenCB(LPTVSORTCB sort) { return (BOOL)Send(TVM_SORTCHILDRENCB, 0, (LPARAM)sort); }
    // Expands parents and scrolls as needed. The result is nonzero only if the tree scrolled
    // without expanding anything, so FALSE does not signal a failure.
    BOOL EnsureVisible(HTREEITEM item) { return (BOOL)Send(TVM_ENSUREVISIBLE, 0, (LPARAM)item); }

protected:
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    CImageList* GetImageList() const;
    CImageList* SetImageList(CImageList* list);
    int GetItemCount() const { return (int)Send(TCM_GETITEMCOUNT); }
    BOOL GetItem(int item, TCITEMA* tcItem) const { return (BOOL)Send(TCM_GETITEMA, (WPARAM)item, (LPARAM)tcItem); }
    BOOL SetItem(int item, TCITEMA* tcItem) { return (BOOL)Send(TCM_SETITEMA, (WPARAM)item, (LPARAM)tcItem); }
    // Sets the number of application bytes stored with a tab. Call it while the control has no
    // tabs, and afterwards pass a structure that has the TCITEMHEADERA fields followed by that
    // many bytes.
    BOOL SetItemExtra(int bytes) { return (BOOL)Send(TCM_SETITEMEXTRA, (WPARAM)bytes); }
    BOOL GetItemRect(int item, LPRECT rect) const { return (BOOL)Send(TCM_GETITEMRECT, (WPARAM)item, (LPARAM)rect); }
    int GetCurSel() const { return (int)Send(TCM_GETCURSEL); }
    // Returns the previously selected tab, or -1. The parent gets no TCN_SELCHANGE, so the caller
    // has to switch the visible page itself.
    int SetCurSel(int item) { return (int)Send(TCM_SETCURSEL, (WPARAM)item); }
    // With TCS_BUTTONS this moves only the focus. In an ordinary tab control it also selects the
    // tab and sends the change notifications, unlike SetCurSel.
    void SetCurFocus(int item) { Send(TCM_SETCURFOCUS, (WPARAM)item); }
    int GetCurFocus() const { return (int)Send(TCM_GETCURFOCUS); }
    CSize SetItemSize(CSize size)
    {
        // Width and height travel packed in both directions, the reply being the old size. The
        // width counts only in fixed-width or owner-drawn tab controls.
        LRESULT r = Send(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
        return CSize(LOWORD(r), HIWORD(r));
    }
    void SetPadding(CSize size) { Send(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }
    // A width of -1 goes back to the default minimum. Returns the earlier minimum.
    int SetMinTabWidth(int cx) { return (int)Send(TCM_SETMINTABWIDTH, 0, cx); }
    int GetRowCount() const { return (int)Send(TCM_GETROWCOUNT); }
    HWND GetToolTips() const { return (HWND)Send(TCM_GETTOOLTIPS); }
    void SetToolTips(HWND toolTip) { Send(TCM_SETTOOLTIPS, (WPARAM)toolTip); }
    LONG InsertItem(int item, TCITEMA* tcItem) { return (LONG)Send(TCM_INSERTITEMA, (WPARAM)item, (LPARAM)tcItem); }
    LONG InsertItem(int item, LPCSTR text);
    LONG InsertItem(int item, LPCSTR text, int image);
    LONG InsertItem(UINT mask, int item, LPCSTR text, int image, LPARAM param);
    BOOL DeleteItem(int item) { return (BOOL)Send(TCM_DELETEITEM, (WPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)Send(TCM_DELETEALLITEMS); }
    // larger: TRUE turns a display rectangle into the window rectangle.
    void AdjustRect(BOOL larger, LPRECT rect) { Send(TCM_ADJUSTRECT, larger, (LPARAM)rect); }
    // The control lowers the image indexes of the tabs that used later images, so those tabs keep
    // their pictures and need no update.
    void RemoveImage(int image) { Send(TCM_REMOVEIMAGE, (WPARAM)image); }
    int HitTest(TCHITTESTINFO* info) const { return (int)Send(TCM_HITTEST, 0, (LPARAM)info); }
    // Meant for tab controls with TCS_BUTTONS. TRUE leaves the button that has the focus pressed,
    // and FALSE resets that one as well.
    void DeselectAll(BOOL excludeFocus) { Send(TCM_DESELECTALL, excludeFocus); }
    BOOL HighlightItem(int item, BOOL highlight = TRUE) { return (BOOL)Send(TCM_HIGHLIGHTITEM, (WPARAM)item, MAKELPARAM(highlight, 0)); }

    // Called for tab controls with TCS_OWNERDRAWFIXED. Put back the GDI objects selected into the
    // structure's device context before returning.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// ---------------------------------------------------------------------------

class CLASSLIB_API CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    // A tooltip window owned by parent (TTS_ALWAYSTIP is usual in style).
    BOOL Create(CWnd* parent, DWORD style = 0);

    // A tool for a window (the whole window when rect is null and id is 0;
    // else the rectangle of wnd's client area with that id).
    BOOL AddTool(CWnd* wnd, LPCSTR text = LPSTR_TEXTCALLBACKA, LPCRECT rect = nullptr, UINT_PTR idTool = 0);
    BOOL AddTool(CWnd* wnd, UINT idText, LPCRECT rect = nullptr, UINT_PTR idTool = 0);
    // A tool is identified by its window together with its id, so pass the same pair as in
    // AddTool. The same holds for the other members that take wnd and idTool.
    void DelTool(CWnd* wnd, UINT_PTR idTool = 0);
    void GetText(CString& text, CWnd* wnd, UINT_PTR idTool = 0) const;
    BOOL GetToolInfo(TOOLINFOA& info, CWnd* wnd, UINT_PTR idTool = 0) const;
    void SetToolInfo(LPTOOLINFOA info) { Send(TTM_SETTOOLINFOA, 0, (LPARAM)info); }
    void SetToolRect(CWnd* wnd, UINT_PTR idTool, LPCRECT rect);
    int GetToolCount() const { return (int)Send(TTM_GETTOOLCOUNT); }
    void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR idTool = 0);
    void Activate(BOOL activate) { Send(TTM_ACTIVATE, activate); }
    // A tooltip sees mouse movement only if the messages meant for its tools are passed to it.
    // Forward them from the message loop before dispatch, unless the tool was added with
    // TTF_SUBCLASS.
    void RelayEvent(LPMSG msg) { Send(TTM_RELAYEVENT, 0, (LPARAM)msg); }
    // One number sets three times: delay is the initial wait, the tip stays for ten times that,
    // and moving to another tool takes a fifth. A delay of 500 gives 5000 ms and 100 ms.
    void SetDelayTime(UINT delay) { Send(TTM_SETDELAYTIME, TTDT_AUTOMATIC, (LPARAM)delay); }
    // Sets a single time, chosen by TTDT_INITIAL, TTDT_AUTOPOP or TTDT_RESHOW. It is sent in a
    // signed 16-bit half, so 32767 ms is the longest usable value.
    void SetDelayTime(DWORD duration, int time) { Send(TTM_SETDELAYTIME, duration, MAKELPARAM(time, 0)); }
    int GetDelayTime(DWORD duration) const { return (int)Send(TTM_GETDELAYTIME, duration); }
    // Setting a width also allows several lines: text wraps at word breaks and line breaks in the
    // text are honoured. -1 removes the limit and is also the reply when none was set.
    int SetMaxTipWidth(int width) { return (int)Send(TTM_SETMAXTIPWIDTH, 0, width); }
    int GetMaxTipWidth() const { return (int)Send(TTM_GETMAXTIPWIDTH); }
    void SetTipBkColor(COLORREF color) { Send(TTM_SETTIPBKCOLOR, color); }
    void SetTipTextColor(COLORREF color) { Send(TTM_SETTIPTEXTCOLOR, color); }
    // Hides the tip now on display. It stays enabled and appears again on the next hover, whereas
    // Activate(FALSE) keeps tips away until they are activated again.
    void Pop() { Send(TTM_POP); }
    void Update() { Send(TTM_UPDATE); }
    BOOL HitTest(CWnd* wnd, CPoint pt, LPTOOLINFOA info) const;
    void FillInToolInfo(TOOLINFOA& info, CWnd* wnd, UINT_PTR idTool) const;

protected:
    LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};
#endif // RC_INVOKED
