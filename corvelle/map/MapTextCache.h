#pragma once
// Map text: a record's text in the world's markup laid out in its box and
// drawn through a renderer. MapTextPrinter takes the markup parser's words,
// blanks, pictures and style changes, measures each with the renderer, wraps
// them into lines on a common baseline and aligns them; MapTextCache keeps
// the 50 texts laid out last for one renderer, and the pictures they load.
#include "classlib.h"

#include <vector>

#include "mirelith/callback_cleanup.h"
#include "mirelith/orvanelib.h"
#include "mirelith/textprinter.h"

class MapRenderer;

// Alignment flags of a text in its box.
enum MapTextFlags {
    MAPTEXT_CENTER = 1,
    MAPTEXT_RIGHT = 2,
    MAPTEXT_MIDDLE = 4,
    MAPTEXT_BOTTOM = 8,
};

// A picture a text loads, shared by every text of the cache that names it.
struct MapTextImageRecord {
    CString name;
    int widthHint = 0;
    int heightHint = 0;
    uint32_t resource = 0;   // the core's resource number
    INT_PTR image = 0;       // the renderer's image, 0 until loaded
    int width = 0;
    int height = 0;
};

// One laid-out piece: its place relative to the box's top-left, its size and
// ascent.
struct MapTextItem {
    int image = 0;   // 1 for a picture
    int x = 0, y = 0, width = 0, height = 0, ascent = 0;
    virtual ~MapTextItem() {}
    // Joins this run onto prev; non-zero when it did (this run then goes).
    virtual int MergeInto(MapTextItem* prev) { (void)prev; return 0; }
};

struct MapTextRun : MapTextItem {
    CString text;
    LOGFONT font;
    unsigned colour = 0;     // alpha << 24 | Windows colour
    int fontChanged = 0;     // the run carries its font to the renderer
    int space = 0;           // a run of blanks
    int MergeInto(MapTextItem* prev) override;
};

struct MapTextImage : MapTextItem {
    MapTextImageRecord* record = nullptr;
};

class MapTextPrinter : public TQTextPrinter, public ClassyCallbackCleanup {
public:
    // images: the cache's picture records (shared, not owned).
    MapTextPrinter(MapRenderer* renderer, std::vector<MapTextImageRecord*>* images, const char* text,
                   const LOGFONT* font, COLORREF colour, int flags, int boxWidth, int boxHeight);
    ~MapTextPrinter() override;

    void Puts(const char* text) override;
    void PutSpace(const char* blanks) override;
    void PutUrlImage(const char* url, int height, int width, const char* text, VertAlignmentEnum valign,
                     const char* readerName, int readerParam1, int readerParam2) override;
    void SetBold(unsigned char on) override;
    void SetItalic(unsigned char on) override;
    void SetStrike(unsigned char on) override;
    void SetUnderline(unsigned char on) override;
    void SetFont(const char* spec) override;
    void ResetFont(const char* spec) override { SetFont(spec); }
    void SetColor(int r, int g, int b, int a) override;
    void ResetColor(int r, int g, int b, int a) override { SetColor(r, g, b, a); }
    void SetSize(int points) override;
    void ResetSize(int points) override { SetSize(points); }
    void SetAlignment(AlignmentEnum alignment) override;
    void SetVertAlignment(AlignmentEnum alignment) override;

    void Draw(int x0, int y0);
    // A picture arrived: shares a record the cache has, makes the renderer's
    // image, resizes the run and lays the text out again when it changed.
    void LoadUrlImage(FILE* file, MapTextImageRecord* record);

    const CString& GetText() const { return m_text; }
    int GetBoxWidth() const { return m_boxWidth; }
    int GetBoxHeight() const { return m_boxHeight; }
    int GetFlags() const { return m_flags; }
    const std::vector<MapTextItem*>& GetRuns() const { return m_runs; }
    int GetLayoutCount() const { return m_layouts; }

    static void ImageAnswer(ClassyCallback* callback);

private:
    void AddText(const char* text, int space);
    void Layout();
    // Places runs [first, stop) on one line at y; returns the line's bottom,
    // then x = 0 and y = the next line's top. Merged runs go; their number is
    // added to removed.
    int LayoutLine(int first, int stop, int& x, int& y, int& removed);
    void AlignVertically(int bottom);
    void DeleteRun(size_t index);

    MapRenderer* m_renderer;
    std::vector<MapTextImageRecord*>* m_images;
    CString m_text;
    LOGFONT m_font;
    unsigned m_colour;
    int m_flags;
    int m_fontChanged;
    int m_boxWidth;
    int m_boxHeight;
    int m_laidOut;
    std::vector<MapTextItem*> m_runs;
    // Records asked for and not taken into the cache (a picture that never
    // arrives or cannot be read); freed with the printer.
    std::vector<MapTextImageRecord*> m_pending;
    int m_layouts = 0;
};

class MapTextCache {
public:
    enum { kMaxPrinters = 50 };
    MapTextCache() = default;
    ~MapTextCache() { Clear(1); }
    MapTextCache(const MapTextCache&) = delete;
    MapTextCache& operator=(const MapTextCache&) = delete;

    void Draw(MapRenderer* renderer, const char* text, const LOGFONT* font, COLORREF colour, int flags,
              const RECT& box);
    // Deletes every printer; with images, every picture record too (the
    // renderer releases their images first).
    void Clear(int withImages);

    const std::vector<MapTextImageRecord*>& GetImages() const { return m_images; }
    int GetPrinterCount() const { return static_cast<int>(m_printers.size()); }
    // Newest first.
    MapTextPrinter* GetPrinter(int i) const { return m_printers[static_cast<size_t>(i)]; }
    // How many texts were laid out since the cache was made.
    int GetMadeCount() const { return m_made; }

private:
    std::vector<MapTextPrinter*> m_printers;   // newest first
    std::vector<MapTextImageRecord*> m_images;
    LOGFONT m_keyFont = {};
    COLORREF m_keyColour = 0;
    int m_keyFlags = 0;
    int m_made = 0;
};
