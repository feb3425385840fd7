#pragma once
// CIOutputCtrl: the skin's output control (element type 5). A styled text
// view that is also a window control: the world's text arrives through the
// output verbs, and the skin's font, colours, link colours and extra style
// text become the view's default style sheet, so the markup is drawn in the
// skin's look.
#include "controls/base/IWindowCtrl.h"
#include "paneloft/api.h"
#include "views/text/VTQTCtrl.h"

class ClassyCallback;

class PANELOFT_API CIOutputCtrl : public CVTQTCtrl, public CIWindowCtrl {
public:
    // Creates the view under the parent with the id, then applies elem
    // (forced); the caller keeps elem.
    CIOutputCtrl(int id, CWnd* parent, IOutputElem* elem);
    ~CIOutputCtrl() override;

    using CIWindowCtrl::PutClear;
    using CIWindowCtrl::PutFile;
    using CIWindowCtrl::PutObject;
    using CIWindowCtrl::PutText;

    // Decodes the open file as a picture (blended on the background) and
    // appends it. Always 1.
    int PutFile(FILE* file, CString name) override;
    void Update(IElem* elem, int force) override;
    void SetFont(CString family, int size, CString style) override;
    // Stores the text colour (the default flag is not kept).
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    // The output verbs; an output control has one place for text, so where
    // is ignored.
    int PutClear(const char* where) override;
    int PutText(CString text, const char* where) override;
    int PutFile(CString name, const char* where) override;
    // The object's small icon, a blank, its name and a newline; 0 without
    // an event handler.
    int PutObject(Cid cid, const char* where) override;

    // Colours are Windows colour values; the flags read back 0.
    void GetLinkCol(unsigned long& colour, int& isDefault);
    void GetVisitedCol(unsigned long& colour, int& isDefault);
    void GetStyle(CString& style);
    void GetHttpImagesEnabled(int& on);
    void GetLines(int& lines);
    void GetImage(CString& name);
    void SetLinkCol(unsigned long colour, int isDefault);
    void SetVisitedCol(unsigned long colour, int isDefault);
    // Extra style-sheet text, after the generated rules.
    void SetStyle(CString style);
    void SetHttpImagesEnabled(int on);
    // The view's line cap; 0 or less: none.
    void SetLines(int lines);
    // The background picture by name (the core's resource, else a file);
    // empty clears it.
    void SetImage(CString name);
    // The background picture from an open file (null clears it).
    void SetImage(FILE* file, CString name);
    static void SetImageCallback(ClassyCallback* callback);

    // The view's default log name with the program's log base name (only
    // letters, digits, blank, apostrophe, full stop and underscore kept) in
    // place of its first word.
    void GetLogName(CString& name) override;

protected:
    // Rebuilds the default style sheet from the element and applies it.
    void UpdatePrinter();
    void UpdateOutput(IElem* elem, int force);
    IOutputElem* OutputElem() { return static_cast<IOutputElem*>(m_windowElem); }

    DECLARE_MESSAGE_MAP()
    // Inside Update the style sheet is made once, at its end, however many
    // setters asked for it.
    int m_updating = 0;
    int m_printerDirty = 0;
};
