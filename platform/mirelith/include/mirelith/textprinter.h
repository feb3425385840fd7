#pragma once
// TQTextPrinter: the core's styled-text sink. PrintText parses the world's
// markup and calls the virtual operations below, synchronously, in text order.
// Views derive from it and override what they show; every operation has a body
// of its own, so a printer overrides only what it needs. The README's "Markup"
// section lists the tag set, the style-sheet rules and the call sequences.
//
// Portable: no platform headers, so it also builds natively for fuzzing.
#include "mirelith/api.h"

enum AlignmentEnum { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };

// Vertical placement of a picture in its line (the "align" of an img). The
// first three values are also the meaning of SetVertAlignment's argument:
// 0 top, 1 middle, 2 bottom.
enum VertAlignmentEnum { VALIGN_TOP = 0, VALIGN_MIDDLE = 1, VALIGN_BOTTOM = 2, VALIGN_BASELINE = 3 };

struct TQMarkupState;

class MIRELITH_API TQTextPrinter {
public:
    TQTextPrinter();
    TQTextPrinter(const TQTextPrinter&) = delete;
    TQTextPrinter& operator=(const TQTextPrinter&) = delete;

    // The virtual operations, in slot order (31 and the destructor: 32).

    // Parses markup (null: nothing) and prints it through the operations below.
    // Open elements carry over to the next call until ClearParser.
    virtual void PrintText(const char* markup);
    // Replaces the default style sheet (null: none); the world's own <style>
    // blocks apply over it. Calls DefaultStyleSheetChanged with a copy of the text.
    virtual void SetDefaultStyleSheet(const char* sheet);
    // Notice after the default sheet changed; the core's body does nothing.
    virtual void DefaultStyleSheetChanged(char* sheet);
    // A word (or, with SetSplitWords(0), a whole run of text). Body: nothing.
    virtual void Puts(const char* text);
    // A character outside code page 1252. Body: Puts("?").
    virtual void PutUnicode(int code);
    // A run of blanks; a run holding line feeds begins with them. Body: Puts.
    virtual void PutSpace(const char* blanks);
    // A picture: url as written, wanted height and width in pixels (0: natural),
    // the alternative text, its placement, the name the picture reader gets
    // (the url's last path part) and the reader's width and height hints.
    virtual void PutUrlImage(const char* url, int height, int width, const char* text,
                             VertAlignmentEnum valign, const char* readerName,
                             int readerParam1, int readerParam2);
    // <beep>. Body: the system's default sound.
    virtual void Beep();
    // <hr>. Body: a line feed (PutSpace, or Puts without word splitting).
    virtual void HLine();
    virtual void SetBold(unsigned char on);
    virtual void SetItalic(unsigned char on);
    virtual void SetStrike(unsigned char on);
    virtual void SetUnderline(unsigned char on);
    virtual void SetBlink(unsigned char on);
    // A link opens: target, hover title ("" when none), the colour the link
    // takes once visited (r, g, b), then that colour's alpha and the link's own
    // colour (r, g, b, a). The link's text style arrives before this call.
    virtual void SetLinkStart(const char* href, const char* title, int r, int g, int b,
                              int a, int linkR, int linkG, int linkB, int linkA);
    virtual void SetLinkEnd();
    // Font family lists ("Arial,sans-serif"); Reset* restore the value outside
    // a closed element (ResetFont(null): the printer's own default face).
    virtual void SetFont(const char* spec);
    virtual void ResetFont(const char* spec);
    virtual void SetColor(int r, int g, int b, int a);
    virtual void ResetColor(int r, int g, int b, int a);
    virtual void SetBgColor(int r, int g, int b, int a);
    virtual void ResetBgColor(int r, int g, int b, int a);
    virtual void SetSize(int points);
    virtual void ResetSize(int points);
    // The background of the whole text (the body's background).
    virtual void SetCanvasColor(int r, int g, int b, int a);
    virtual void SetAlignment(AlignmentEnum alignment);
    // 0 top, 1 middle, 2 bottom. Body: remembers it (GetVertAlignment).
    virtual void SetVertAlignment(AlignmentEnum alignment);
    // Points: first-line indent, left, right, top and bottom margins.
    virtual void SetMargins(int indent, int left, int right, int top, int bottom);
    // Around a <title>. Bodies: the title's text is collected for GetTitle
    // instead of being printed.
    virtual void SetTitleStart();
    virtual void SetTitleEnd();
    // Non-zero when a picture name may be requested. Body: a non-empty name of
    // at most 1024 bytes without control characters; without a scheme, no ".."
    // part, no leading slash or drive; "file:" names are refused.
    virtual int ValidateResourceFile(const char* name);
    virtual ~TQTextPrinter();

    // Set-up, not virtual. The defaults are what the printer shows without any
    // markup; the parser restores them when elements close. Until set: the
    // printer's own face (null), 10 points, black.
    void SetDefaultFont(const char* spec);
    void SetDefaultSize(int points);
    void SetDefaultColor(int r, int g, int b, int a);
    // Forgets open elements, the world's style sheet, the title and the state
    // the printer was brought to; the default sheet stays.
    void ClearParser();
    // 1 (default): text arrives as words through Puts and blanks through
    // PutSpace. 0: each run of text between markup arrives through Puts whole.
    void SetSplitWords(int on);
    // The text of the last <title> (at most 256 bytes), "" when none.
    const char* GetTitle() const;
    AlignmentEnum GetVertAlignment() const;

private:
    friend struct TQMarkupState;
    TQMarkupState* m_markup;
};
