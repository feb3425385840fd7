#pragma once
// Fonts of skin elements: a font specification (comma-separated families, each
// optionally followed by "+" and a point size) and a style text ("bold
// italic"). Style bits: 1 bold, 2 italic, 4 underline, 8 strike.
#include "classlib.h"
#include "paneloft/api.h"

class IWindowElem;

// The LOGFONT of the stock variable-width font (ANSI_VAR_FONT).
PANELOFT_API LOGFONTA GetDefaultElemFont();
PANELOFT_API void GetDefaultElemFontName(CString& face);
// The default font's point size on the window's device. With metricsFlag set
// and a font given by cell height, measured from the text metrics instead.
PANELOFT_API void GetDefaultElemFontSize(CWnd* window, int& points, int metricsFlag);
// The style-sheet declarations of an element's font: family (the default
// face when none), weight, slant, decorations and size in points (the
// window's default size when none), e.g. "font-family: 'x'; font-size: 10pt; ".
PANELOFT_API void ElemFontDeclarations(const IWindowElem* elem, CWnd* window, CString& out);
PANELOFT_API void GetDefaultElemFontStyle(int& style);

PANELOFT_API void LogfontToStyle(LOGFONTA& font, int& style);
// Weight, italic, underline and strike-out from the bits; nothing else touched.
PANELOFT_API void StyleToLogfont(LOGFONTA& font, int style);

PANELOFT_API void ParseElemFontStyle(const char* text, int& style);
// Removes the leading style words of a font text, giving their bits; the rest is the name.
PANELOFT_API void ParseElemFontStyleAndName(CString& text, int& style);
PANELOFT_API void ElemFontStyleToString(CString& text, int style);

// The first installed face of a specification; generic families (serif,
// sans-serif, monospace, fantasy, cursive) map to installed faces; the whole
// specification when none is installed; the default element font's face for
// a null or empty one. Without a window nothing is checked.
PANELOFT_API void FindElemFont(CWnd* window, const char* spec, CString& face);
// Whether the face is installed, asked of the window's device once per face
// and remembered with FindElemFont's answers. Without a window: 1. Empty: 0.
PANELOFT_API int ElemFontInstalled(CWnd* window, const char* face);

// Makes a font file available to this process until UninstallTempFonts; once per path.
PANELOFT_API void InstallTempFont(const char* path);
PANELOFT_API void UninstallTempFonts();
