/*
 * Turns marked-up map text into placed runs and draws them, keeping finished layouts for reuse. A
 * cache Draw looks for a printer with the same text and box size; on a miss it builds one, whose
 * constructor parses the text into runs, wraps them into lines and aligns them. Run positions are
 * relative to the box, so one layout serves any place on the map. Pictures are looked up while the
 * text is parsed and may be answered later: the run keeps its reserved size until LoadUrlImage
 * swaps in the real record and, if the size differs, lays the text out again. Pictures that were
 * read belong to the cache's shared list, the others to their printer.
 */
#include "map/MapTextCache.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "map/MapRenderer.h"
#include "mirelith/pixels.h"


namespace {

// Null for a null item and for a picture; the image field decides, so the cast needs no run-time
// type check.
MapTextRun* AsText(MapTextItem* item) { return item && !item->image ? static_cast<MapTextRun*>(item) : nullptr; }

}  // namespace

// Joins two neighbouring runs so that a line needs fewer DrawText calls. Both must be text of one
// colour, and this run must not carry a font change, which means it was measured in the same font
// as the one before it. The caller deletes this run afterwards.
int MapTextRun::MergeInto(MapTextItem* prev)
{
    MapTextRun* p = AsText(prev);
    if (!p || p->colour != colour || fontChanged)
        return 0;
    p->text += text;
    p->width += width;
    return 1;
}

// ---------------------------------------------------------------------------
// The printer

MapTextPrinter::MapTextPrinter(MapRenderer* renderer, std::vector<MapTextImageRecord*>* images, const char* text,
                               const LOGFONT* font, COLORREF colour, int flags, int boxWidth, int boxHeight)
    : m_renderer(renderer), m_images(images), m_text(text ? text : ""), m_colour(0xFF000000u | (colour & 0xFFFFFF)),
      m_flags(flags), m_fontChanged(1), m_boxWidth(boxWidth), m_boxHeight(boxHeight), m_laidOut(0)
{
    // The base class gets its defaults before parsing starts. The height is in tenths of a point,
    // so 120 becomes size 12. PrintText runs inside the constructor, which works because the
    // overrides it reaches are this class's own and all the members are set up by now.
    std::memset(&m_font, 0, sizeof m_font);
    if (font)
        m_font = *font;
    SetDefaultFont(m_font.lfFaceName[0] ? m_font.lfFaceName : nullptr);
    SetDefaultSize(m_font.lfHeight / 10);
    SetDefaultColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), 255);
    PrintText(m_text);
    Layout();
}

MapTextPrinter::~MapTextPrinter()
{
    // Has to come before the records are freed, since an outstanding callback still holds a
    // pointer to one of them.
    ClassyCallback::DeletingObject(CleanupOwner());   // no answer reaches a printer that went
    for (MapTextItem* r : m_runs)
        delete r;
    for (MapTextImageRecord* r : m_pending)
        delete r;
}

// Appends one measured run. The font goes to the renderer only when it changed since the last run,
// so measuring relies on the renderer keeping the font of the previous call. Without a renderer
// the run has size 0. Clearing m_fontChanged at the end is what lets the next run of the same
// style merge with this one.
void MapTextPrinter::AddText(const char* text, int space)
{
    int ascent = 0;
    SIZE size = m_renderer ? m_renderer->MeasureText(text, m_fontChanged ? &m_font : nullptr, &ascent) : SIZE{0, 0};
    MapTextRun* run = new MapTextRun;
    run->width = size.cx;
    run->height = size.cy;
    run->ascent = ascent;
    run->text = text;
    run->font = m_font;
    run->colour = m_colour;
    run->fontChanged = m_fontChanged;
    run->space = space;
    m_runs.push_back(run);
    m_fontChanged = 0;
}

void MapTextPrinter::Puts(const char* text)
{
    if (!text)
        return;
    // The first character decides for the whole piece. The cast keeps bytes above 127 from
    // reaching isspace as negative numbers, which would be undefined.
    if (std::isspace(static_cast<unsigned char>(text[0])))
        PutSpace(text);
    else
        AddText(text, 0);
}

void MapTextPrinter::PutSpace(const char* blanks)
{
    if (blanks)
        AddText(blanks, 1);
}

// Reserves the picture's place with the size from the markup. Record and run are both stored
// before the look-up starts, so an answer finds them whenever it comes. The ascent equals the
// height, which stands the picture on the baseline of its line.
void MapTextPrinter::PutUrlImage(const char* url, int height, int width, const char*, VertAlignmentEnum,
                                 const char* readerName, int readerParam1, int readerParam2)
{
    MapTextImageRecord* record = new MapTextImageRecord;
    record->name = readerName ? readerName : "";
    record->widthHint = readerParam1;
    record->heightHint = readerParam2;
    m_pending.push_back(record);
    MapTextImage* run = new MapTextImage;
    run->image = 1;
    run->width = width;
    run->height = run->ascent = height;
    run->record = record;
    m_runs.push_back(run);
    if (!url)
        return;
    ClassyCallback* callback = new ClassyCallback(ImageAnswer, CleanupOwner(), record);
    if (!orvanelib.LookupUrlResource(url, callback))
        delete callback;   // none of the core's: the placeholder stays
}

// Takes the result out of the callback and so becomes responsible for freeing it, whether or not a
// printer is left to use it. The name was allocated with malloc and the result with new, hence the
// two ways of freeing.
void MapTextPrinter::ImageAnswer(ClassyCallback* callback)
{
    if (!callback || !callback->result)
        return;
    RscResult* result = callback->result;
    callback->result = nullptr;
    MapTextPrinter* printer = dynamic_cast<MapTextPrinter*>(static_cast<ClassyCallbackCleanup*>(callback->owner));
    MapTextImageRecord* record = static_cast<MapTextImageRecord*>(callback->data);
    if (printer && record) {
        record->resource = result->crc;
        printer->LoadUrlImage(result->file, record);
    }
    std::free(result->name);
    delete result;
}

void MapTextPrinter::LoadUrlImage(FILE* file, MapTextImageRecord* record)
{
    // Only a record this printer asked for.
    size_t mine = 0;
    // Compares pointers only, to find the record's place in the pending list, which is needed
    // again for the erase below.
    while (mine < m_pending.size() && m_pending[mine] != record)
        ++mine;
    if (mine == m_pending.size() || !m_images)
        return;
    // From here on "use" is the record the run will end up with. The hints and the reader name
    // count in the comparison as well as the resource, because readPixels takes them too and the
    // same file can give different pixels.
    MapTextImageRecord* use = record;
    // 1. A picture the cache has already.
    for (MapTextImageRecord* r : *m_images)
        if (r->resource == record->resource && r->name == record->name && r->widthHint == record->widthHint &&
            r->heightHint == record->heightHint) {
            use = r;
            break;
        }
    // 2.
    if (use == record) {
        ColRGBA* pixels = nullptr;
        int w = 0, h = 0;
        if (!file || !readPixels(file, nullptr, &pixels, &w, &h, record->name, record->widthHint, record->heightHint) ||
            !pixels)
            return;   // unreadable: the placeholder stays, the record goes with the printer
        PixBits bits;
        bits.pixels = pixels;
        bits.width = w;
        bits.height = h;
        // The pixel block is freed right after this call; what stays is the renderer's handle and
        // the size. With no renderer the handle is 0 and Draw skips the picture.
        record->image = m_renderer ? m_renderer->CreateImage(&bits) : 0;
        std::free(pixels);
        record->width = w;
        record->height = h;
        m_images->push_back(record);
    }
    // The record now belongs to the cache or is deleted below, so it must leave the pending list
    // or the destructor would free it a second time.
    m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(mine));
    // 3. The run that waited for it.
    bool resized = false;
    // Each record was made for one run, so the search can stop at the first match. There may be no
    // match, if AlignVertically dropped the run; the picture is still kept for other texts.
    for (size_t i = m_runs.size(); i-- > 0;) {
        if (!m_runs[i]->image)
            continue;
        MapTextImage* run = static_cast<MapTextImage*>(m_runs[i]);
        if (run->record != record)
            continue;
        run->record = use;
        if (run->width != use->width || run->height != use->height) {
            run->width = use->width;
            run->height = run->ascent = use->height;
            resized = true;
        }
        break;
    }
    // The run points at the shared record by now, so the duplicate can go.
    if (use != record)
        delete record;
    // 4.
    if (m_laidOut && resized)
        Layout();
}

void MapTextPrinter::SetBold(unsigned char on)
{
    // Like the other style setters, this changes the working font and marks it changed; the next
    // run made by AddText copies it, and runs already made keep theirs.
    m_font.lfWeight = on ? 700 : 400;
    m_fontChanged = 1;
}

void MapTextPrinter::SetItalic(unsigned char on)
{
    m_font.lfItalic = on ? 1 : 0;
    m_fontChanged = 1;
}

void MapTextPrinter::SetStrike(unsigned char on)
{
    m_font.lfStrikeOut = on ? 1 : 0;
    m_fontChanged = 1;
}

void MapTextPrinter::SetUnderline(unsigned char on)
{
    m_font.lfUnderline = on ? 1 : 0;
    m_fontChanged = 1;
}

void MapTextPrinter::SetFont(const char* spec)
{
    if (spec) {
        // strncpy writes no terminator when the name fills the field, so the last character is set
        // by hand and longer names are cut.
        std::strncpy(m_font.lfFaceName, spec, LF_FACESIZE - 1);
        m_font.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    m_fontChanged = 1;
}

void MapTextPrinter::SetSize(int points)
{
    // Points to tenths of a point: 12 is stored as 120.
    m_font.lfHeight = points * 10;
    m_fontChanged = 1;
}

// Packs the bytes with red lowest and alpha on top, so 255, 128, 0 with alpha 255 gives
// 0xFF0080FF. The font is not marked as changed; MergeInto compares colours itself.
void MapTextPrinter::SetColor(int r, int g, int b, int a)
{
    m_colour = static_cast<unsigned>(r & 0xFF) | (static_cast<unsigned>(g & 0xFF) << 8) |
               (static_cast<unsigned>(b & 0xFF) << 16) | (static_cast<unsigned>(a & 0xFF) << 24);
}

// Alignment holds for the whole text, so it is taken only while there are no runs; a later change
// is ignored. Left is the absence of both flags.
void MapTextPrinter::SetAlignment(AlignmentEnum a)
{
    if (!m_runs.empty())
        return;
    m_flags &= ~(MAPTEXT_CENTER | MAPTEXT_RIGHT);
    if (a == ALIGN_CENTER)
        m_flags |= MAPTEXT_CENTER;
    else if (a == ALIGN_RIGHT)
        m_flags |= MAPTEXT_RIGHT;
}

void MapTextPrinter::SetVertAlignment(AlignmentEnum v)
{
    TQTextPrinter::SetVertAlignment(v);
    if (!m_runs.empty())
        return;
    m_flags &= ~(MAPTEXT_MIDDLE | MAPTEXT_BOTTOM);
    if (v == 1)
        m_flags |= MAPTEXT_MIDDLE;
    else if (v == 2)
        m_flags |= MAPTEXT_BOTTOM;
}

void MapTextPrinter::DeleteRun(size_t index)
{
    delete m_runs[index];
    m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(index));
}

// Works in two passes, because the shift and the baseline depend on the full width and the largest
// ascent of the line. With neither an open line nor a stop it returns 0 and leaves x and y alone.
// Merging shortens the run list, so callers must subtract what was added to removed from any index
// at or after stop.
int MapTextPrinter::LayoutLine(int first, int stop, int& x, int& y, int& removed)
{
    const int end = stop < 0 ? static_cast<int>(m_runs.size()) : stop;
    // 1.
    if (first < 0 && stop < 0)
        return 0;
    int tallest = 0, tallestAscent = 0;
    int lineWidth = 0;
    int from = first, to = first < 0 ? first : end;
    if (first >= 0) {
        // 2.
        int prev = -1;
        for (int j = first; j < to;) {
            MapTextItem* r = m_runs[static_cast<size_t>(j)];
            r->x = lineWidth;
            r->y = y;
            lineWidth += r->width;
            if (r->height > tallest)
                tallest = r->height;
            if (r->ascent > tallestAscent)
                tallestAscent = r->ascent;
            // The run's width and height are already counted, so a merge changes nothing in the
            // line's measures. prev stays where it is, letting several runs join the same one.
            if (prev >= 0 && r->MergeInto(m_runs[static_cast<size_t>(prev)])) {
                DeleteRun(static_cast<size_t>(j));
                --to;
                ++removed;
                continue;
            }
            prev = j;
            ++j;
        }
        // 3.
        const int slack = m_boxWidth - lineWidth;
        // With a box of 100 and a line of 60, centring shifts by 20 and right alignment by 40. A
        // line wider than the box gives a negative shift and sticks out on the left.
        const int shift = (m_flags & MAPTEXT_CENTER) ? slack / 2 : (m_flags & MAPTEXT_RIGHT) ? slack : 0;
        for (int j = from; j < to; ++j) {
            MapTextItem* r = m_runs[static_cast<size_t>(j)];
            r->x += shift;
            // Lowers runs with a smaller ascent onto the common baseline: with ascents 12 and 8
            // the second starts 4 lower.
            r->y = y + tallestAscent - r->ascent;
        }
    } else if (stop >= 0 && stop < static_cast<int>(m_runs.size())) {
        // 4.
        tallest = m_runs[static_cast<size_t>(stop)]->height;
        tallestAscent = m_runs[static_cast<size_t>(stop)]->ascent;
    }
    // 5.
    const int bottom = y + tallest;
    x = 0;
    y = y + static_cast<int>(1.2 * tallestAscent);
    return bottom;
}

// Greedy wrapping. first is the index of the open line's first run, or -1 when no line is open;
// candidate is where the current unbroken word starts, or -1 after a blank or a picture; x is the
// width used so far. A word may consist of several runs in different styles and moves to the next
// line as a whole.
void MapTextPrinter::Layout()
{
    ++m_layouts;
    int first = -1, candidate = -1, x = 0, y = 0;
    bool pending = false;
    for (int i = 0; i < static_cast<int>(m_runs.size());) {
        MapTextItem* item = m_runs[static_cast<size_t>(i)];
        MapTextRun* run = AsText(item);
        if (!run) {
            candidate = -1;
        } else {
            // A deleted blank may have been the run that carried a font change; pending hands it
            // on to the next text run, which would otherwise be drawn in the old font.
            if (pending) {
                run->fontChanged = 1;
                pending = false;
            }
            if (run->space && !run->text.IsEmpty() && run->text[0] == '\n') {
                int n = 0;
                while (n < run->text.GetLength() && run->text[n] == '\n')
                    ++n;
                int removed = 0;
                const int top = y;
                LayoutLine(first, i, x, y, removed);
                // Runs before i were merged away. The pointer run stays valid, since LayoutLine
                // only deletes runs before stop.
                i -= removed;
                const int advance = y - top;
                if (run->fontChanged)
                    pending = true;
                DeleteRun(static_cast<size_t>(i));
                // Closing the line used up one newline; the rest repeat its advance. Three
                // newlines after a line with an advance of 12 move y by 36 in total.
                if (n > 1)
                    y += (n - 1) * advance;
                first = -1;
                candidate = -1;
                continue;
            }
            if (run->space)
                candidate = -1;
            else if (candidate < 0)
                candidate = i;
        }
        const int w = item->width;
        if (first < 0) {
            first = i;
            // The first run of a line is taken whatever its width. The same goes for further parts
            // of a word that began the line, as there is no earlier place to break.
            x += w;
        } else if (first == candidate) {
            x += w;
        } else if (x + w < m_boxWidth) {
            x += w;
        } else {
            // A blank or picture breaks right before itself, a word before its first part.
            // Reaching the box width exactly also breaks: 60 used plus 40 in a box of 100 does not
            // fit.
            if (candidate < 0)
                candidate = i;
            int removed = 0;
            LayoutLine(first, candidate, x, y, removed);
            i -= removed;
            candidate -= removed;
            // A blank that would begin the new line is dropped, and i then already names the next
            // run.
            if (run && run->space) {
                if (run->fontChanged)
                    pending = true;
                DeleteRun(static_cast<size_t>(i));
                first = -1;
                candidate = -1;
                continue;
            }
            first = candidate;
            x = 0;
            // The word's earlier parts moved down with it, so the width of the new line is summed
            // afresh.
            for (int j = candidate; j <= i; ++j)
                x += m_runs[static_cast<size_t>(j)]->width;
        }
        ++i;
    }
    int removed = 0;
    const int bottom = LayoutLine(first, -1, x, y, removed);
    AlignVertically(bottom);
    // From now on a picture of another size triggers a new layout; before this the constructor's
    // own Layout covers it.
    m_laidOut = 1;
}

// Shifts the block, then deletes runs that do not fit the box height completely. In a box of 50 a
// text ending at 70 is shifted by -10 when centred, so its top line starts above the box and goes.
// LayoutLine sets y anew each time, so shifts do not add up over repeated layouts.
void MapTextPrinter::AlignVertically(int bottom)
{
    // 1.
    const int slack = m_boxHeight - bottom;
    const int shift = (m_flags & MAPTEXT_MIDDLE) ? slack / 2 : (m_flags & MAPTEXT_BOTTOM) ? slack : 0;
    for (MapTextItem* r : m_runs)
        r->y += shift;
    // 2.
    for (size_t i = m_runs.size(); i-- > 0;) {
        MapTextItem* r = m_runs[i];
        if (r->y < 0 || r->y + r->height > m_boxHeight)
            DeleteRun(i);
    }
    // 3.
    for (MapTextItem* r : m_runs)
        if (MapTextRun* t = AsText(r)) {
            // The run that carried the font may just have been deleted, and the renderer may hold
            // another text's font when drawing starts.
            t->fontChanged = 1;
            break;
        }
}

// Runs are drawn in list order because a run without a font change depends on the font sent by an
// earlier one. A picture not yet loaded leaves its reserved space blank.
void MapTextPrinter::Draw(int x0, int y0)
{
    if (!m_renderer)
        return;
    for (MapTextItem* r : m_runs) {
        if (r->image) {
            MapTextImageRecord* record = static_cast<MapTextImage*>(r)->record;
            if (record && record->image)
                m_renderer->DrawImage(record->image, x0 + r->x, y0 + r->y);
        } else {
            MapTextRun* t = static_cast<MapTextRun*>(r);
            m_renderer->DrawText(t->text, t->fontChanged ? &t->font : nullptr, t->colour, x0 + r->x, y0 + r->y);
        }
    }
}

// ---------------------------------------------------------------------------
// The cache

void MapTextCache::Draw(MapRenderer* renderer, const char* text, const LOGFONT* font, COLORREF colour, int flags,
                        const RECT& box)
{
    if (!text)
        return;
    // Font, colour and flags are one key for the whole cache, not for each printer: a change in
    // any of them discards every layout but keeps the loaded pictures. The font is compared byte
    // by byte, so even differing bytes behind the face name's end count as a change.
    LOGFONT lf = {};
    if (font)
        lf = *font;
    // 1.
    if (!m_printers.empty() &&
        (std::memcmp(&lf, &m_keyFont, sizeof lf) != 0 || colour != m_keyColour || flags != m_keyFlags))
        Clear(0);
    if (m_printers.empty()) {
        m_keyFont = lf;
        m_keyColour = colour;
        m_keyFlags = flags;
    }
    const int w = box.right - box.left, h = box.bottom - box.top;
    // 2.
    for (MapTextPrinter* p : m_printers)
        if (p->GetBoxWidth() == w && p->GetBoxHeight() == h && std::strcmp(p->GetText(), text) == 0) {
            // A hit does not move the printer to the front, so the one removed when the cache is
            // full is the one made first, not the one unused for longest.
            p->Draw(box.left, box.top);
            return;
        }
    // 3.
    MapTextPrinter* p = new MapTextPrinter(renderer, &m_images, text, &lf, colour, flags, w, h);
    ++m_made;
    // Makes room before inserting, so there are at most kMaxPrinters. Pictures of the deleted
    // printer stay in m_images.
    if (m_printers.size() >= kMaxPrinters) {
        delete m_printers.back();
        m_printers.pop_back();
    }
    m_printers.insert(m_printers.begin(), p);
    p->Draw(box.left, box.top);
}

void MapTextCache::Clear(int withImages)
{
    // Printers go first, since their runs point at the picture records. Deleting a record does not
    // release the renderer's image behind it.
    for (MapTextPrinter* p : m_printers)
        delete p;
    m_printers.clear();
    if (withImages) {
        for (MapTextImageRecord* r : m_images)
            delete r;
        m_images.clear();
    }
}
