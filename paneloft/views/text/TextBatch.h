#pragma once
// TextBatch: styled output of the text view that has not reached its rich
// edit control yet. The view appends text (line ends as "\n") with its
// character format and marks where paragraph formats start; lines the view's
// caps cut before the batch is written are dropped from its front, never
// inserted. Rtf() gives what is left as one rich-text stream.
//
// Offsets are counted from the live start of the batch (what is left after
// the front was dropped), one character per byte and per line end, as the
// control counts them.
#include <windows.h>
#include <richedit.h>

#include <string>
#include <vector>

class TextBatch {
public:
    struct Para {
        size_t at;  // live offset of the first line start the format applies from
        PARAFORMAT pf;
    };

    bool Empty() const { return base_ == text_.size() && paras_.empty(); }
    // Live characters.
    size_t Size() const { return text_.size() - base_; }
    // Live line ends.
    size_t Newlines() const { return breaks_.size() - breakBase_; }
    // Live offset just after the k-th live line end (1-based, k <= Newlines()).
    size_t AfterNewline(size_t k) const { return breaks_[breakBase_ + k - 1] - base_; }
    // The smallest k whose AfterNewline(k) >= at; Newlines() + 1 when none.
    size_t FirstNewlineReaching(size_t at) const;

    // Text must hold no "\r" (line ends are "\n").
    void Append(const std::string& text, const CHARFORMATA& cf);
    // A paragraph format starting extra characters after the current end.
    void AddPara(const PARAFORMAT& pf, size_t extra);
    // Drops the first count live characters.
    void DropFront(size_t count);
    // A copy of the first count live characters with their formats, and the
    // paragraph formats that start within them (or at their end, when it is
    // a line start).
    TextBatch Front(size_t count) const;
    void Clear();

    // Paragraph formats in order, offsets live (those on dropped text clamp to 0).
    std::vector<Para> Paras() const;
    // The live text without its trailing line ends, as one rich-text stream;
    // trailing gets their number. Empty when nothing but line ends is left.
    // Each paragraph the stream starts gets pf, the format in force there:
    // pf comes in as the format of the paragraph the stream begins in and
    // leaves with every paragraph format in paras up to the stream's end
    // (paras: live offsets, in order, none at 0) merged in; next gets the
    // index of the first format after the stream.
    std::string Rtf(const std::vector<Para>& paras, PARAFORMAT* pf, size_t* next, size_t* trailing) const;
    // Merges the fields the view sets (alignment, indents) of from into to.
    static void MergePara(PARAFORMAT& to, const PARAFORMAT& from);
    // The format of the last text appended.
    const CHARFORMATA* LastFormat() const { return runs_.empty() ? nullptr : &runs_.back().cf; }

private:
    struct Run {
        size_t at;  // offset in text_ where the format starts
        CHARFORMATA cf;
    };
    void Compact();

    std::string text_;
    size_t base_ = 0;
    std::vector<Run> runs_;
    std::vector<Para> paras_;    // offsets in text_
    std::vector<size_t> breaks_; // offsets in text_ just after each "\n"
    size_t breakBase_ = 0;
};
