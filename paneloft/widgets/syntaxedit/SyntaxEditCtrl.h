/*
 * Implements the window side of a text editor: the text sits in a buffer reached through
 * m_pTextBuffer, while caret, anchor, selection and scroll position are kept here, per control.
 * Argument-free command handlers forward to the public Move and edit methods, and the mouse
 * handlers share the drag state below. Points cross between pixels and text positions through
 * ClientToText and TextToClient. Drawing goes line by line through virtual methods for the text
 * and the margin, so a derived class can replace either, and UpdateView is told which control a
 * change came from.
 */
#pragma once
// A text editor window for program-like text: fixed-pitch font, tabs to tab
// stops, a selection margin, scrolling, keyboard commands with grouped undo,
// mouse selection by character, word or line, and text search. Colouring is
// left to derived classes (ParseLine, GetColor); this class colours nothing.
#include <vector>

#include "classlib.h"
#include "paneloft/api.h"
#include "widgets/syntaxedit/SyntaxEditBuffer.h"
#include "widgets/syntaxedit/SyntaxEditIds.h"

// Callers and derived classes compile the virtual slot order, the member offsets and the inline
// getters into their own code. Adding, removing or moving a virtual method or a data member
// therefore means rebuilding every module that includes this header.
class PANELOFT_API CSyntaxEditCtrl : public CWnd {
    DECLARE_DYNCREATE(CSyntaxEditCtrl)
public:
    // A colour run of a line: where it starts and its colour index.
    struct TEXTBLOCK {
        // Only the start is stored, so a run reaches to where the next one begins: with starts at
        // 0 and 5, the first run covers characters 0 to 4.
        int m_nCharPos;
        int m_nColorIndex;
    };

    // Colour indices of GetColor.
    enum {
        // These are indices to hand to GetColor, GetBold or GetItalic, not colour values that can
        // be given to a device context.
        COLORINDEX_WHITESPACE = 0,
        COLORINDEX_BKGND = 1,
        COLORINDEX_NORMALTEXT = 2,
        COLORINDEX_SELMARGIN = 3,
        COLORINDEX_SELBKGND = 4,
        COLORINDEX_SELTEXT = 5
    };
    // Action codes of the changes (undo records and OnEditOperation).
    enum {
        // The values are written out because 7 is not used; plain counting would shift
        // ACTION_REPLACE and the codes after it.
        ACTION_PASTE = 1,
        ACTION_DELSEL = 2,
        ACTION_CUT = 3,
        ACTION_TYPING = 4,
        ACTION_BACKSPACE = 5,
        ACTION_INDENT = 6,
        ACTION_REPLACE = 8,
        ACTION_DELETE = 9,
        ACTION_AUTOINDENT = 10
    };
    // Windows identifies a timer by window and id, so a derived class that calls SetTimer with
    // 1001 on this window would replace the drag timer. At 100 ms the timer ticks at most about
    // ten times a second.
    enum { DRAG_TIMER_ID = 1001, DRAG_TIMER_MS = 100 };
    // Search flags of FindTextA and FindTextInBlock.
    enum { FIND_MATCH_CASE = 0x1, FIND_WHOLE_WORD = 0x2, FIND_DIRECTION_UP = 0x10 };

    // Must stay callable without arguments, because DECLARE_DYNCREATE lets the class library build
    // the control from its run-time class alone.
    CSyntaxEditCtrl();
    ~CSyntaxEditCtrl() override;

    // ---- own virtual operations, in slot order ----
    virtual void ResetView();
    virtual int GetLineCount();
    virtual int GetLineLength(int line);
    virtual int GetLineActualLength(int line);
    // Returns a bare pointer with no count; take the number of characters from GetLineLength for
    // the same line.
    virtual char* GetLineChars(int line);
    virtual unsigned long GetLineFlags(int line);
    virtual void GetText(const CPoint& start, const CPoint& end, CString& text);
    virtual int TextInClipboard();
    virtual int PutToClipboard(const char* text);
    virtual int GetFromClipboard(CString& text);
    virtual unsigned long GetColor(int colorIndex);
    // Results come back through the three reference parameters, so a caller needs variables for
    // all of them even if it wants one colour.
    virtual void GetLineColors(int line, unsigned long& bkgnd, unsigned long& text, int& drawWhitespace);
    virtual int GetBold(int colorIndex);
    virtual int GetItalic(int colorIndex);
    virtual void DrawSingleLine(CDC* dc, const CRect& rect, int line);
    virtual void DrawMargin(CDC* dc, const CRect& rect, int line);
    // Takes a cookie and returns one of the same type, which is also what m_ParseCookies holds, so
    // the outcome of one line can serve as the start of the next. The number of blocks written is
    // reported through actualItems.
    virtual unsigned long ParseLine(unsigned long cookie, int line, TEXTBLOCK* blocks, int& actualItems);
    virtual CSyntaxEditBuffer* LocateTextBuffer();
    // The default -1 is no line index and stands for no particular line. Default arguments follow
    // the static type of the caller, so an override must repeat the same default to behave alike
    // through both types.
    virtual void UpdateView(CSyntaxEditCtrl* source, CUpdateContext* context, unsigned long flags, int line = -1);
    virtual int QueryEditable();
    virtual void OnEditOperation(int action, const char* text);
    virtual void SetModified(int modified = 1);

    // ---- class library overrides ----
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // ---- settings ----
    int GetOverwriteMode() const { return m_bOvrMode; }
    // Stores the flag and nothing more; no repaint or caret change follows from this call.
    void SetOverwriteMode(int ovr) { m_bOvrMode = ovr; }
    int GetAutoIndent() const { return m_bAutoIndent; }
    void SetAutoIndent(int autoIndent) { m_bAutoIndent = autoIndent; }
    int GetTabSize() const { return m_nTabSize; }
    void SetTabSize(int tabSize);
    int GetViewTabs() const { return m_bViewTabs; }
    void SetViewTabs(int viewTabs);
    int GetSelectionMargin() const { return m_bSelMargin; }
    void SetSelectionMargin(int selMargin);
    void GetFont(LOGFONT& lf) const { lf = m_lfBaseFont; }
    // Declaring this overload hides the SetFont of CWnd, which the using declaration below brings
    // back. GetFont has no such line: a call without arguments finds the protected overload, not
    // the one in CWnd.
    void SetFont(const LOGFONT& lf);
    using CWnd::SetFont;
    void ShowCursor();
    void HideCursor();
    // Gives the caret's text position, not the mouse position. Inside this class the name hides
    // the Win32 function, so mouse code must write ::GetCursorPos; SetCursorPos and ShowCursor
    // hide theirs in the same way.
    CPoint GetCursorPos() const { return m_ptCursorPos; }
    void SetCursorPos(const CPoint& pos);
    void EnsureVisible(CPoint pt);

    // ---- text ----
    CSyntaxEditBuffer* GetBuffer() const { return m_pTextBuffer; }
    int HighlightText(const CPoint& start, int length);
    int FindTextA(const char* text, const CPoint& start, unsigned long flags, int wrap, CPoint* found);
    int FindTextInBlock(const char* text, const CPoint& start, const CPoint& blockBegin, const CPoint& blockEnd,
                        unsigned long flags, int wrap, CPoint* found);
    int ReplaceSelection(const char* text);
    void RedrawView(CDC* dc);

    // ---- selection and positions (public for callers and tests) ----
    void SetSelection(const CPoint& start, const CPoint& end);
    void GetSelection(CPoint& start, CPoint& end);
    int IsSelection();
    int IsInsideSelection(const CPoint& pt);
    int IsInsideSelBlock(CPoint pt);
    void SetAnchor(const CPoint& pt);
    CPoint GetAnchor() const { return m_ptAnchor; }
    int GetTopLine() const { return m_nTopLine; }
    int GetOffsetChar() const { return m_nOffsetChar; }
    int GetLineHeight();
    int GetCharWidthA();
    int GetMarginWidth();
    int GetScreenLines();
    int GetScreenChars();
    int GetMaxLineLength();
    // Character index and screen column part ways after a tab. With tab stops every 4 columns, the
    // b in a line of a, tab, b has index 2 but column 4.
    int CalculateActualOffset(int line, int index);
    int ApproxActualOffset(int line, int offset);
    CPoint ClientToText(const CPoint& pt);
    // The result holds only until the next scroll, since the same text position then lands on
    // other pixels.
    CPoint TextToClient(const CPoint& pt);
    void AdjustTextPoint(CPoint& pt);
    void SelectAll();
    int IsDragging() const { return m_bDragSelection; }

    // ---- commands ----
    void MoveLeft(int extend);
    void MoveRight(int extend);
    void MoveWordLeft(int extend);
    void MoveWordRight(int extend);
    void MoveUp(int extend);
    void MoveDown(int extend);
    void MoveHome(int extend);
    void MoveEnd(int extend);
    void MovePgUp(int extend);
    void MovePgDn(int extend);
    void MoveCtrlHome(int extend);
    void MoveCtrlEnd(int extend);
    void ScrollUp();
    void ScrollDown();
    void ScrollLeft();
    void ScrollRight();
    void Copy();
    void Cut();
    void Paste();
    int DeleteCurrentSelection();

    void OnEditDelete();
    void OnEditDeleteBack();
    void OnEditDeleteWordFront();
    void OnEditDeleteWordBack();
    void OnEditTab();
    void OnEditUntab();
    void OnEditSwitchOvrmode();
    void OnEditCopy() { Copy(); }
    void OnEditCut() { Cut(); }
    void OnEditPaste() { Paste(); }
    void OnEditSelectAll() { SelectAll(); }
    void OnEditUndo();
    void OnEditRedo();

    // Not connected to any message by this class (a derived class may map them).
    LRESULT OnRegisteredMouseWheel(WPARAM wParam, LPARAM lParam);
    void OnSettingChange(UINT flags, LPCSTR section);
    UINT OnGetDlgCode();

protected:
    CFont* GetFont(int italic = 0, int bold = 0);
    void CalcLineCharDim();
    void ExpandChars(const char* chars, int offset, int count, CString& line);
    void DrawLineHelper(CDC* dc, CPoint& pt, const CRect& clip, int colorIndex, const char* chars, int offset,
                        int count, CPoint textPos);
    // Receives neither a colour index nor a text position, so colours and selection have to be
    // settled by the caller. The point is passed by reference, which lets the drawing position
    // carry over to the next run.
    void DrawLineHelperImpl(CDC* dc, CPoint& pt, const CRect& clip, const char* chars, int offset, int count);
    unsigned long GetParseCookie(int line);
    void InvalidateLines(int line1, int line2, int invalidateMargin = 0);
    void PrepareSelBounds();
    void UpdateCaret();
    void ScrollToLine(int newTopLine, int noSmoothScroll = 0, int trackScrollBar = 1);
    void ScrollToChar(int newOffsetChar, int noSmoothScroll = 0, int trackScrollBar = 1);
    void RecalcVertScrollBar(int positionOnly = 0);
    void RecalcHorzScrollBar(int positionOnly = 0);
    CPoint WordToLeft(CPoint pt);
    CPoint WordToRight(CPoint pt);
    void ReadWheelLines();
    void EndDrag();
    // The selection of whole lines from the anchor's line to the given line.
    void SelectLines(int line);
    void SelectWords(const CPoint& a, const CPoint& b);
    int LineAt(int line) const;

    // ---- message handlers ----
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    // Windows reports 120 per wheel notch, positive when turned away from the user, and finer
    // wheels may send less. Unlike the button and move messages, this one carries screen
    // coordinates.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnSysColorChange();
    void OnChar(UINT ch, UINT repeat, UINT flags);
    // Command handlers take no arguments, so each movement needs two entries: one passing 0 for a
    // plain move and one passing 1 to extend the selection.
    void OnCharLeft() { MoveLeft(0); }
    void OnExtCharLeft() { MoveLeft(1); }
    void OnCharRight() { MoveRight(0); }
    void OnExtCharRight() { MoveRight(1); }
    void OnWordLeft() { MoveWordLeft(0); }
    void OnExtWordLeft() { MoveWordLeft(1); }
    void OnWordRight() { MoveWordRight(0); }
    void OnExtWordRight() { MoveWordRight(1); }
    void OnLineUp() { MoveUp(0); }
    void OnExtLineUp() { MoveUp(1); }
    void OnLineDown() { MoveDown(0); }
    void OnExtLineDown() { MoveDown(1); }
    void OnPageUp() { MovePgUp(0); }
    void OnExtPageUp() { MovePgUp(1); }
    void OnPageDown() { MovePgDn(0); }
    void OnExtPageDown() { MovePgDn(1); }
    void OnLineEnd() { MoveEnd(0); }
    void OnExtLineEnd() { MoveEnd(1); }
    void OnHome() { MoveHome(0); }
    void OnExtHome() { MoveHome(1); }
    void OnTextBegin() { MoveCtrlHome(0); }
    void OnExtTextBegin() { MoveCtrlHome(1); }
    void OnTextEnd() { MoveCtrlEnd(0); }
    void OnExtTextEnd() { MoveCtrlEnd(1); }
    DECLARE_MESSAGE_MAP()

    // ---- members, in order ----
    CSyntaxEditBuffer* m_pTextBuffer;
    CPoint m_ptLastChange;
    int m_nLastTypedChar;
    int m_bOvrMode;
    int m_bAutoIndent;
    int m_bCursorHidden;
    CBitmap* m_pCacheBitmap;
    int m_nLineHeight, m_nCharWidth;
    int m_nTabSize;
    int m_bViewTabs;
    int m_bSelMargin;
    int m_nScreenLines, m_nScreenChars, m_nMaxLineLength;
    int m_nIdealCharPos;
    int m_bFocused;
    CPoint m_ptAnchor;
    LOGFONT m_lfBaseFont;
    // Two on/off flags, italic and bold, give 2 x 2 = 4 combinations, which is the size of this
    // array.
    CFont* m_apFonts[4];
    std::vector<unsigned long> m_ParseCookies;
    std::vector<int> m_ActualLengths;
    int m_bDragSelection, m_bWordSelection, m_bLineSelection;
    UINT_PTR m_nDragSelTimer;
    CPoint m_ptDrawSelStart, m_ptDrawSelEnd;
    CPoint m_ptCursorPos;
    CPoint m_ptSelStart, m_ptSelEnd;
    HACCEL m_hAccel;
    int m_bDisableHorzUpdate;
    int m_bShowInactiveSelection;
    int m_nTopLine;
    int m_nOffsetChar;
    int m_nWheelLines;
};
