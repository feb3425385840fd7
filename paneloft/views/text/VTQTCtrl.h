#pragma once
// CVTQTCtrl: the styled text view. A rich edit control (version 2) that is
// also the core's styled-text sink: TQTextPrinter::PrintText parses the
// world's markup and calls the operations below, which insert text with
// fonts, colours, effects, alignment, margins and links.
//
// Text is only appended; a trailing newline is held back until more text
// follows, so the control's text never ends with one. Past the line cap or
// the character cap the oldest lines are cut, so the view's size stays
// bounded however much text arrives.
//
// Output is coalesced: what the printer operations append goes into a
// pending batch (TextBatch) and reaches the control in one stream when the
// view next handles any message (its paint, a click, a read-back) or Flush is
// called. Lines the caps cut before then are never inserted.
#include <cstdio>

#include "classlib.h"
#include "mirelith/callback_cleanup.h"
#include "mirelith/orvanelib.h"
#include "mirelith/textprinter.h"
#include "paneloft/api.h"

// Link and status call-backs: the view and a text (a link's target; hover
// text, or null when the pointer leaves the links). Results are not used.
typedef int (*VTQTCallback)(CWnd* view, const char* text);

// One closed link. Positions are rich edit character indexes; start..end,
// both included, counts as the link.
struct PANELOFT_API MessageLink {
    int start = 0;
    int end = 0;
    COLORREF visitedColor = 0;
    int visited = 0;
    CString href;
    CString title;  // hover text; empty shows the target
};

// One picture request of the markup.
struct PANELOFT_API ImageId {
    CString readerName;
    int readerParam1 = 0;
    int readerParam2 = 0;
    int width = 0;
    int height = 0;
    int position = 0;  // character just after the picture's placeholder
    int id = 0;        // the core's number for the resource, 0 until known
};

// Context menu of the view (library resource) and its commands.
enum {
    IDR_TEXTVIEW_MENU = 136,
    ID_TEXTVIEW_COPY = 57634,
    ID_TEXTVIEW_SELECT_ALL = 32802,
    ID_TEXTVIEW_LOG = 32775,
};

class TextBatch;

class PANELOFT_API CVTQTCtrl : public CRichEditCtrl, public TQTextPrinter, public ClassyCallbackCleanup {
public:
    CVTQTCtrl();
    ~CVTQTCtrl() override;
    CVTQTCtrl(const CVTQTCtrl&) = delete;
    CVTQTCtrl& operator=(const CVTQTCtrl&) = delete;

    // Creates the window once (a second call returns 0) and initialises the view.
    virtual int Create(unsigned long style, const RECT& rect, CWnd* parent, unsigned id);

    void SetLinkCallback(VTQTCallback fn) { m_linkCallback = fn; }
    void SetStatusCallback(VTQTCallback fn) { m_statusCallback = fn; }
    VTQTCallback GetLinkCallback() { return m_linkCallback; }
    // Pictures named by "http:" addresses are fetched only when enabled.
    void SetHttpImagesEnabled(int on) { m_httpImages = on; }
    // The line cap; 0 or less: none. Default 1000.
    void SetMaxLines(int lines) { m_maxLines = lines; }
    int GetMaxLines() const { return m_maxLines; }
    // The character cap (a line end counts one); 0 or less: none. Default
    // kDefaultMaxChars. Past it whole lines are cut from the front until at
    // most 95% of it is left; the line being written is never cut.
    // The line length: a line reaching it is broken, at its last blank when
    // that is in the second half of the line, else right there; 0 or less:
    // never. Default kDefaultMaxLineChars. Wine's rich edit keeps memory in
    // proportion to a paragraph's length for each of its wrapped lines.
    enum { kDefaultMaxChars = 256 * 1024, kDefaultMaxLineChars = 512 };
    void SetMaxChars(long chars) { m_maxChars = chars; }
    long GetMaxChars() const { return m_maxChars; }
    void SetMaxLineChars(int chars) { m_maxLineChars = chars; }
    int GetMaxLineChars() const { return m_maxLineChars; }

    // Writes the pending output into the control now, or only its oldest
    // maxLines lines (0: all). All of it is also written before the view
    // handles any message but a paint, so whatever looks at the control
    // sees it; a paint writes what the control takes in about kPassMs
    // (FlushPass), the rest at the next pass.
    void Flush(size_t maxLines = 0);
    void FlushPass();
    enum { kPassMs = 10, kMinPassLines = 16 };
    // The paints the view has drawn (benchmarks measure the gaps between them).
    long GetPaintCount() const { return m_paints; }
    // 1 while output waits for Flush.
    int HasPending() const;

    // Nested redraw switch: drawing resumes when every SetRedraw(0) has had
    // its SetRedraw(1); then the whole window repaints.
    void SetRedraw(int on);
    // Empties the text, the held newline, links and pictures; default format.
    void Clear();

    // Pictures: an icon drawn on the default background, appended.
    void PutImage(HICON icon);
    void PutImage(FILE* file, ImageId* request);
    // Takes the bitmap as the tiled background (null clears it).
    void SetBackgroundImage(HBITMAP bitmap);
    // HTML log: a file to copy the raw markup into (null ends it).
    void SetLog(FILE* file, int argument);
    // "log %d-%02d-%02d (%d %02d %s)" from the local time.
    // (virtual: controls built on the view give their own proposal.)
    virtual void GetLogName(CString& name);

    // TQTextPrinter slots the view answers.
    void PrintText(const char* markup) override;
    void SetDefaultStyleSheet(const char* sheet) override;
    void Puts(const char* text) override;
    void PutUnicode(int code) override;
    void PutUrlImage(const char* url, int height, int width, const char* text,
                     VertAlignmentEnum valign, const char* readerName, int readerParam1,
                     int readerParam2) override;
    void HLine() override;
    void SetBold(unsigned char on) override;
    void SetItalic(unsigned char on) override;
    void SetStrike(unsigned char on) override;
    void SetUnderline(unsigned char on) override;
    void SetBlink(unsigned char on) override;
    void SetLinkStart(const char* href, const char* title, int r, int g, int b, int a, int linkR,
                      int linkG, int linkB, int linkA) override;
    void SetLinkEnd() override;
    void SetFont(const char* spec) override;
    void ResetFont(const char* spec) override;
    void SetColor(int r, int g, int b, int a) override;
    void ResetColor(int r, int g, int b, int a) override;
    void SetSize(int points) override;
    void ResetSize(int points) override;
    void SetCanvasColor(int r, int g, int b, int a) override;
    void SetAlignment(AlignmentEnum alignment) override;
    void SetMargins(int indent, int left, int right, int top, int bottom) override;

protected:
    // Text: markup-free insertion with the held-newline and link rules.
    void PutText(const char* text);
    // Inserts with the pending character format at position (-1 the end);
    // applies a pending paragraph format at a line start and trims at the cap.
    // Text at the end goes into the pending batch (Append), long lines
    // broken (SetMaxLineChars).
    void PutSimpleText(const char* text, int position);
    void Append(const char* text);
    // The caps, applied to the text with the batch as if it were inserted.
    void TrimToCaps();
    // Cuts the first lines (the control's for what it holds, the batch's
    // after it); the characters cut.
    long CutFrontLines(long lines);
    // The number of lines of the text with the batch.
    long ModelLines() const;
    // A message to the control that does not write the batch first.
    LRESULT ControlQuery(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // 1 when the view shows the end of its text (it follows new text).
    int GetScroll();
    MessageLink* GetLink(CPoint pt);
    void PutEffect(int on, DWORD mask, DWORD effect);
    void ChopLinks(int count);
    void MoveLinks(int position, int length);
    void VisitLink(MessageLink* link, int spread);
    int IsVisitedLink(MessageLink* link);

    // Defaults: what PutDefault gives the pending format.
    void PutDefaultFont(const char* spec);
    void PutDefaultFont(const char* face, int points);
    // "face+points" (the face alone when 0); a buffer all views share.
    const char* GetDefaultFont();
    const char* GetDefaultFontName();
    int GetDefaultFontPoint() { return m_defaultPoints; }
    void PutDefaultColor(COLORREF colour);
    COLORREF GetDefaultColor() { return m_defaultColor; }
    void PutDefaultBgColor(COLORREF colour);
    COLORREF GetDefaultBgColor() { return m_defaultBg; }
    void PutDefault();

    // The pending character and paragraph format.
    void PutColor(int set, COLORREF colour);
    void PutAlignment(int code);
    void PutMargins(int a, int b, int c, int d, int e);
    void PutFontPoint(int points);
    void PutFont(const char* spec);
    // The first usable family of a font list: face (empty: keep the pending
    // one) and size (0: keep). Quotes, sizes and generic families follow the
    // element-font rules. 0 when no family is installed.
    int GetFont(const char* spec, CString& face, int& points);
    int FindFont(const char* face);
    void PutLink(const char* href, const char* title, COLORREF colour);
    void SetDefaultColor();
    void SelectAll();

    void InitControl();
    void PreSubclassWindow() override;

    // Pictures. PutSimpleImage replaces the character before the target (a
    // placeholder) with a static copy of the bitmap (the caller keeps it);
    // -1 appends. PutImage stores the bitmap (the view takes it) under id and
    // inserts it, or with no bitmap inserts the one stored under id (0 when
    // none is).
    int PutSimpleImage(HBITMAP bitmap, int position);
    int PutImage(unsigned long id, HBITMAP bitmap, int position);
    // The core's look-up result for a picture request.
    static void PutImageCallback(ClassyCallback* callback);
    // A bitmap of the pixels scaled to width x height (0: natural) and blended
    // on the default background.
    HBITMAP LoadImageA(ColRGBA* pixels, int w, int h, int width, int height);
    // Requests waiting for their picture follow the text: a trim moves them
    // back (dropping those whose place went), an insertion before them moves
    // them on, a clear drops them all.
    void ChopImages(int count);
    void MoveImages(int position, int length);
    void DropImageRequests();
    void DeleteImageRequests();
    // The raw markup, made inert, into the log or the pending log lines.
    void LogMarkup(const char* markup);
    // Keeps the lines waiting for a log near the line cap.
    void TrimPendingLog();
    void PaintBackground();
    void TileBackground(HDC dc, const RECT& client);
    BOOL OnEraseBkgnd(CDC* dc);
    // "Log...": the save dialog (1 with a chosen path); starting a log at a
    // chosen path (".htm" added unless it ends in .htm or .html; its folder
    // becomes the next starting folder); "</html>" and the end of the log.
    virtual int ChooseLogFile(CString& path);
    int StartLog(const char* path);
    void StopLog();
    int IsLogging() const { return m_logFile ? 1 : 0; }
    int GetImageCount() const { return static_cast<int>(m_images.GetSize()); }
    int GetUrlImageCount() const { return static_cast<int>(m_urlImages.GetSize()); }
    int GetPendingImageCount() const { return static_cast<int>(m_requests.GetSize()); }
    const ImageId& GetPendingImage(int i) const { return *m_requests[i]; }

    // Message handlers.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnSetFocus(CWnd* oldWnd);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* ui);
    void OnEditSelectAll();
    void OnUpdateEditSelectAll(CCmdUI* ui);
    void OnEditLog();
    void OnUpdateEditLog(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

    // The number of characters (a paragraph mark counts one), the batch included.
    long TextLength();
    // Flushes that found the control holding another length than expected.
    int GetFlushMismatches() const { return m_flushMismatches; }
    // SetRedraw(0) and SetRedraw(1) for the view's own changes; resuming
    // invalidates without erasing.
    void SuspendPaint();
    void ResumePaint();
    void HideCaretNow();
    // The pending formats, for subclasses and tests.
    const CHARFORMATA& PendingCharFormat() const { return m_cf; }
    const PARAFORMAT& PendingParaFormat() const { return m_pf; }
    int GetRedrawDepth() const { return m_redrawDepth; }
    int GetLinkCount() const { return static_cast<int>(m_links.GetSize()); }
    const MessageLink& GetLinkAt(int i) const { return m_links[i]; }

    struct ImageEntry {
        unsigned long id;
        HBITMAP bitmap;
    };

    VTQTCallback m_linkCallback;
    VTQTCallback m_statusCallback;
    int m_httpImages;
    CArray<ImageEntry, const ImageEntry&> m_images;
    CArray<MessageLink, const MessageLink&> m_links;
    int m_leaveTracking;
    int m_redrawDepth;
    int m_heldNewline;
    int m_linkNewlines;
    int m_linkState;  // 0 no link, 1 open, 2 just closed
    MessageLink m_link;
    int m_maxLines;
    int m_minTrim;
    COLORREF m_defaultColor;
    COLORREF m_defaultBg;
    CString m_defaultFace;
    int m_defaultPoints;
    CHARFORMATA m_cf;
    PARAFORMAT m_pf;
    int m_skipLeadingNewline;
    int m_alignment;
    CMenu m_menu;  // the context menu, loaded by LoadedMenu
    CMenu& LoadedMenu();
    int m_created;
    // HTML log.
    CStringArray m_pendingLog;
    CString m_partialLog;
    CString m_styleSheet;
    FILE* m_logFile;
    int m_logOwned;
    int m_logArgument;
    // Tiled background.
    HBITMAP m_background;
    int m_backgroundWidth;
    int m_backgroundHeight;
    int m_resized;
    COLORREF m_canvasColor;
    CArray<ImageId, const ImageId&> m_urlImages;
    // Picture requests the core has not answered: live ones still have their
    // placeholder; stale ones lost it (trim, clear) and insert nothing.
    CArray<ImageId*, ImageId*> m_requests;
    CArray<ImageId*, ImageId*> m_staleRequests;
    // Coalesced output: the batch, what the control held after the last
    // flush, and how much of its front the caps have cut since.
    TextBatch* m_batch;
    long m_committedChars;
    long m_committedLines;
    long m_cutChars;
    long m_cutLines;
    long m_maxChars;
    int m_maxLineChars;
    long m_lineChars;  // characters since the last line end
    int m_atLineStart;
    int m_flushing;
    int m_paintAsked;
    int m_flushMismatches;
    PARAFORMAT m_lastPf;  // the format of the last paragraph
    // Under a flood a flush costs more than a frame: a paint that comes
    // sooner after the last flush than that flush took shows what the
    // control holds, and a timer writes the batch when its time is up.
    unsigned long m_lastFlushEnd;   // tick count
    unsigned long m_lastFlushCost;  // milliseconds
    int m_flushTimer;
    int m_redrawHidden;  // hidden when redrawing was last switched off: left alone
    double m_msPerLine;  // what a flushed line cost the control, averaged
    int m_paintedSinceFlush;
    int m_appendedSinceFlush;
    long m_paints;
    int FlushDeferred(UINT message);
};
