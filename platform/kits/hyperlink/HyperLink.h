#pragma once
// A static text that is a link: drawn underlined in its link colour (visited
// once clicked, hover while the pointer is over it), a hand pointer, and a
// click opens its URL in the user's browser. Only http:// and https://
// addresses are opened.
#include "classlib.h"
#include "kits_api.h"

class KITS_API CHyperLink : public CStatic {
public:
    CHyperLink();
    ~CHyperLink() override;
    CHyperLink(const CHyperLink&) = delete;
    CHyperLink& operator=(const CHyperLink&) = delete;

    void SetURL(const char* url);
    const CString& GetURL() const { return m_url; }
    void SetColours(COLORREF link, COLORREF visited, COLORREF hover);
    COLORREF GetLinkColour() const { return m_link; }
    COLORREF GetVisitedColour() const { return m_visitedColour; }
    COLORREF GetHoverColour() const { return m_hoverColour; }
    void SetVisited(int visited);
    int IsVisited() const { return m_visited; }
    int IsHovering() const { return m_hover; }
    // The colour the text is drawn in now.
    COLORREF CurrentColour() const;

    // Opens the URL (a click does this); 1 when a browser was started.
    int GoToURL();
    // Whether a text may be opened: an http:// or https:// address without
    // blanks, quotes or control characters.
    static int IsOpenableURL(const char* url);

    // How the link reaches the browser; tests record instead of opening.
    typedef int (*Opener)(const char* url);
    static void SetOpener(Opener opener);

protected:
    void PreSubclassWindow() override;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CString m_url;
    COLORREF m_link;
    COLORREF m_visitedColour;
    COLORREF m_hoverColour;
    int m_visited;
    int m_hover;
    HFONT m_font;   // the window's font, underlined; owned
};
