/*
 * Collects formatted text and turns it into one RTF string. Append extends text_ and records where
 * character formats and line starts fall; AddPara records paragraph formats. DropFront only moves
 * base_ and breakBase_ past the cut text, until Compact erases it and shifts the stored offsets.
 * Those offsets count from the start of text_, so methods that take or return live offsets convert
 * by base_. Rtf walks the runs from base_, merging paragraph formats at line ends, and leaves the
 * batch itself unchanged.
 */
#include "views/text/TextBatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Fields not compared here do not start a new run; text appended under them takes the format
// already stored.
bool SameFormat(const CHARFORMATA& a, const CHARFORMATA& b)
{
    return a.dwEffects == b.dwEffects && a.yHeight == b.yHeight && a.crTextColor == b.crTextColor &&
           std::strncmp(a.szFaceName, b.szFaceName, LF_FACESIZE) == 0;
}

const DWORD kEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_AUTOCOLOR;

// A paragraph's properties after "\pard" (which resets them to the defaults).
void AppendPara(std::string& out, const PARAFORMAT& pf)
{
    char buf[96];
    out += "\\pard";
    if (pf.wAlignment == PFA_CENTER) out += "\\qc";
    if (pf.wAlignment == PFA_RIGHT) out += "\\qr";
    // The first line starts at dxStartIndent, the others dxOffset further.
    long left = pf.dxStartIndent + pf.dxOffset;
    if (left || pf.dxOffset || pf.dxRightIndent) {
        // With dxStartIndent 200 and dxOffset 300 this writes \li500\fi-300: the first line starts
        // at 500 - 300 = 200, the others at 500.
        std::snprintf(buf, sizeof buf, "\\li%ld\\fi%ld\\ri%ld", left, static_cast<long>(-pf.dxOffset),
                      static_cast<long>(pf.dxRightIndent));
        out += buf;
    }
    // The blank ends the last control word and is not shown; without it, text starting with a
    // letter or digit would be read as part of that word.
    out += ' ';
}

// Walks paras once, forward only, so they must be sorted by at. The merged format builds up in the
// caller's pf, which is how Rtf hands it back.
struct ParaCursor {
    const std::vector<TextBatch::Para>* paras;
    size_t next;
    PARAFORMAT* pf;
    // Merges the formats that start at or before the live offset at.
    void Reach(size_t at)
    {
        while (next < paras->size() && (*paras)[next].at <= at) TextBatch::MergePara(*pf, (*paras)[next++].pf);
    }
};

// Text from live offset liveAt on.
void AppendEscaped(std::string& out, const char* p, size_t n, size_t liveAt, ParaCursor& paras)
{
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '\n':
            out += "\\par\n";
            // Formats starting just after this line end are merged before its \pard is written, so
            // the new paragraph already has them.
            paras.Reach(liveAt + i + 1);
            AppendPara(out, *paras.pf);
            break;
        case '\t': out += "\\tab "; break;
        default:
            if (c < 0x20 || c >= 0x80) {
                out += "\\'";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

}  // namespace

// With base_ 10 and live breaks 15 and 22, at 6 searches for 16, finds 22 and returns 2.
size_t TextBatch::FirstNewlineReaching(size_t at) const
{
    auto first = breaks_.begin() + static_cast<std::ptrdiff_t>(breakBase_);
    auto it = std::lower_bound(first, breaks_.end(), base_ + at);
    return static_cast<size_t>(it - first) + 1;
}

void TextBatch::Append(const std::string& text, const CHARFORMATA& cf)
{
    if (text.empty()) return;
    if (runs_.empty() || !SameFormat(runs_.back().cf, cf)) {
        // A run starting at the end of the text covers no characters, as after Compact has emptied
        // the text, so its format is simply replaced.
        if (!runs_.empty() && runs_.back().at == text_.size())
            runs_.back().cf = cf;
        else
            runs_.push_back(Run{text_.size(), cf});
    }
    size_t start = text_.size();
    text_ += text;
    for (size_t i = start; i < text_.size(); ++i)
        if (text_[i] == '\n') breaks_.push_back(i + 1);
}

// The offset may lie beyond the present text. Callers must add formats in ascending order, since
// DropFront stops at the first one past base_.
void TextBatch::AddPara(const PARAFORMAT& pf, size_t extra) { paras_.push_back(Para{text_.size() + extra, pf}); }

void TextBatch::DropFront(size_t count)
{
    base_ = std::min(text_.size(), base_ + count);
    while (breakBase_ < breaks_.size() && breaks_[breakBase_] <= base_) ++breakBase_;
    // The paragraph formats on the dropped text still apply to what follows:
    // they are kept as one, so a batch that is never emptied stays small.
    size_t gone = 0;
    while (gone < paras_.size() && paras_[gone].at <= base_) ++gone;
    if (gone > 1) {
        // Merged oldest first, so later settings win: formats at 0, 5 and 9 with base_ 10 become
        // one at 9.
        Para merged = paras_[0];
        for (size_t i = 1; i < gone; ++i) MergePara(merged.pf, paras_[i].pf);
        merged.at = paras_[gone - 1].at;
        paras_.erase(paras_.begin() + 1, paras_.begin() + static_cast<std::ptrdiff_t>(gone));
        paras_[0] = merged;
    }
    // Erasing moves all the remaining text, so it waits until more than 65536 dropped characters
    // outweigh the live ones.
    if (base_ > 65536 && base_ > text_.size() / 2) Compact();
}

// Forgets the dropped front for good, so a long burst keeps the batch small.
void TextBatch::Compact()
{
    size_t keepRun = 0;
    // The last run starting at or before base_ still formats the first live character, so it stays
    // and its offset clamps to 0.
    for (size_t i = 0; i < runs_.size() && runs_[i].at <= base_; ++i) keepRun = i;
    runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(keepRun));
    for (Run& r : runs_) r.at = r.at > base_ ? r.at - base_ : 0;
    for (Para& p : paras_) p.at = p.at > base_ ? p.at - base_ : 0;
    breaks_.erase(breaks_.begin(), breaks_.begin() + static_cast<std::ptrdiff_t>(breakBase_));
    // This cannot underflow: DropFront has already moved breakBase_ past each break at or before
    // base_.
    for (size_t& b : breaks_) b -= base_;
    breakBase_ = 0;
    text_.erase(0, base_);
    base_ = 0;
}

TextBatch TextBatch::Front(size_t count) const
{
    TextBatch out;
    count = std::min(count, Size());
    size_t end = base_ + count;
    out.text_.assign(text_, base_, count);
    for (size_t i = 0; i < runs_.size(); ++i) {
        bool last = i + 1 == runs_.size();
        if (!last && runs_[i + 1].at <= base_) continue;
        // A copy of zero characters still keeps the run in force at the live start, if there is
        // one, so LastFormat has an answer.
        if (runs_[i].at >= end && !(out.runs_.empty() && count == 0)) break;
        out.runs_.push_back(Run{runs_[i].at > base_ ? runs_[i].at - base_ : 0, runs_[i].cf});
    }
    for (const Para& p : paras_) {
        size_t at = p.at > base_ ? p.at - base_ : 0;
        if (at < count || (at == count && (at == 0 || out.text_[at - 1] == '\n'))) out.paras_.push_back(Para{at, p.pf});
    }
    for (size_t i = breakBase_; i < breaks_.size() && breaks_[i] <= end; ++i) out.breaks_.push_back(breaks_[i] - base_);
    return out;
}

void TextBatch::Clear()
{
    text_.clear();
    base_ = 0;
    runs_.clear();
    paras_.clear();
    breaks_.clear();
    breakBase_ = 0;
}

std::vector<TextBatch::Para> TextBatch::Paras() const
{
    std::vector<Para> out = paras_;
    for (Para& p : out) p.at = p.at > base_ ? p.at - base_ : 0;
    return out;
}

void TextBatch::MergePara(PARAFORMAT& to, const PARAFORMAT& from)
{
    if (from.dwMask & PFM_ALIGNMENT) to.wAlignment = from.wAlignment;
    if (from.dwMask & PFM_STARTINDENT) to.dxStartIndent = from.dxStartIndent;
    if (from.dwMask & PFM_RIGHTINDENT) to.dxRightIndent = from.dxRightIndent;
    if (from.dwMask & PFM_OFFSET) to.dxOffset = from.dxOffset;
    to.dwMask |= from.dwMask & (PFM_ALIGNMENT | PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET);
}

std::string TextBatch::Rtf(const std::vector<Para>& paras, PARAFORMAT* pf, size_t* next, size_t* trailing) const
{
    ParaCursor cursor{&paras, 0, pf};
    size_t end = text_.size();
    size_t t = 0;
    while (end > base_ && text_[end - 1] == '\n') {
        --end;
        ++t;
    }
    if (trailing) *trailing = t;
    if (next) *next = 0;
    if (end <= base_ || runs_.empty()) return std::string();

    size_t first = 0;
    while (first + 1 < runs_.size() && runs_[first + 1].at <= base_) ++first;

    std::vector<std::string> faces;
    std::vector<COLORREF> colours;
    std::string body;
    body.reserve((end - base_) + (end - base_) / 4 + 64);
    char buf[96];
    for (size_t i = first; i < runs_.size() && runs_[i].at < end; ++i) {
        size_t from = std::max(runs_[i].at, base_);
        size_t to = i + 1 < runs_.size() ? std::min(runs_[i + 1].at, end) : end;
        if (from >= to) continue;
        const CHARFORMATA& cf = runs_[i].cf;
        std::string face;
        for (const char* p = cf.szFaceName; *p && p < cf.szFaceName + LF_FACESIZE; ++p)
            if (*p != ';' && *p != '{' && *p != '}' && *p != '\\') face += *p;
        size_t fi = std::find(faces.begin(), faces.end(), face) - faces.begin();
        if (fi == faces.size()) faces.push_back(face);
        // Index 0 is the empty first entry of the colour table, the automatic colour, so the
        // collected colours count from 1.
        size_t ci = 0;
        if (!(cf.dwEffects & CFE_AUTOCOLOR)) {
            ci = std::find(colours.begin(), colours.end(), cf.crTextColor) - colours.begin();
            if (ci == colours.size()) colours.push_back(cf.crTextColor);
            ++ci;
        }
        DWORD e = cf.dwEffects & kEffects;
        // \plain clears the previous run's character formatting, so only the effects that are on
        // need writing.
        std::snprintf(buf, sizeof buf, "\\plain\\f%u\\cf%u", static_cast<unsigned>(fi), static_cast<unsigned>(ci));
        body += buf;
        if (cf.yHeight > 0) {
            // Twips to half-points: 200 twips are 10 points, written \fs20.
            std::snprintf(buf, sizeof buf, "\\fs%ld", static_cast<long>(cf.yHeight / 10));
            body += buf;
        }
        if (e & CFE_BOLD) body += "\\b";
        if (e & CFE_ITALIC) body += "\\i";
        if (e & CFE_UNDERLINE) body += "\\ul";
        if (e & CFE_STRIKEOUT) body += "\\strike";
        body += ' ';
        AppendEscaped(body, text_.data() + from, to - from, from - base_, cursor);
    }
    if (next) *next = cursor.next;

    // The header is built last because its font and colour tables are known only after the runs
    // are written.
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (size_t i = 0; i < faces.size(); ++i) {
        std::snprintf(buf, sizeof buf, "{\\f%u\\fnil\\fcharset0 ", static_cast<unsigned>(i));
        out += buf;
        out += faces[i];
        out += ";}";
    }
    out += "}{\\colortbl;";
    for (COLORREF c : colours) {
        std::snprintf(buf, sizeof buf, "\\red%u\\green%u\\blue%u;", GetRValue(c), GetGValue(c), GetBValue(c));
        out += buf;
    }
    out += "}\n";
    out += body;
    out += "}";
    return out;
}
