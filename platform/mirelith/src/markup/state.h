#pragma once
// The markup parser behind TQTextPrinter. Portable; no platform headers.
#include <string>
#include <utility>
#include <vector>

#include "style.h"
#include "mirelith/textprinter.h"

namespace mirelith_markup {

constexpr size_t kMaxDepth = 64;          // open elements kept
constexpr size_t kMaxTag = 8192;          // bytes of one tag, "<" to ">"
constexpr size_t kMaxTagName = 32;
constexpr size_t kMaxAttributes = 32;
constexpr size_t kMaxAttributeName = 64;
constexpr size_t kMaxTitle = 256;
constexpr size_t kMaxUrl = 1024;
constexpr int kMaxNesting = 8;            // PrintText called from inside a printer operation
constexpr size_t kMaxKept = 1024;         // bytes of a kept text past which it is released after the print
constexpr size_t kMaxKeptRun = 64 * 1024; // the same for the text buffers

// The attributes the tags read; others are scanned over and not kept.
enum AttrKind {
    kAttrAlign, kAttrAlt, kAttrClass, kAttrColor, kAttrFace, kAttrHeight, kAttrHref,
    kAttrId, kAttrSize, kAttrSrc, kAttrStyle, kAttrTitle, kAttrWidth, kAttrKinds
};

// One scanned tag. A single record serves a whole text: its texts keep their
// storage from tag to tag.
struct ScannedTag {
    std::string name;                   // lower case
    std::string values[kAttrKinds];     // references decoded
    bool present[kAttrKinds] = {};      // the first of each name counts
    size_t attributes = 0;              // attributes counted, known or not
    bool end = false;
    bool selfClose = false;
    bool big = false;                   // a value longer than kMaxKept
    size_t length = 0;

    const std::string* Find(AttrKind k) const { return present[k] ? &values[k] : nullptr; }
};

struct Frame {
    int tag = -1;           // index in the tag table
    ElementInfo info;
    Declarations hints;     // from the tag's own attributes (font color, align ...)
    Declarations inlineDecls;
    Style computed;
    Color visited;          // a link's colour once visited
    bool block = false;
    bool link = false;
    std::string href, title;
};

// What one level of nested printing holds on to while it calls the printer:
// a print from inside the call works on the next level's copy.
struct LevelScratch {
    Style target;
    Color visited;
    bool block = false, link = false;
    std::string text1, text2, text3;   // a link's href and title; a picture's src, alt and reader name
};

// Parsed style attributes, by their text: world output repeats a few.
struct InlineStyleCache {
    static constexpr size_t kEntries = 16;
    std::string text[kEntries];
    Declarations decls[kEntries];
    size_t used = 0, next = 0;

    void Parse(const std::string& style, Declarations& out);
};

} // namespace mirelith_markup

struct TQMarkupState {
    using Style = mirelith_markup::Style;
    using Frame = mirelith_markup::Frame;

    explicit TQMarkupState(TQTextPrinter* printer);

    TQTextPrinter* p;
    mirelith_markup::StyleSheet defaultSheet, worldSheet;
    std::string defaultFont;
    int defaultSize = 10;
    mirelith_markup::Color defaultColor;

    mirelith_markup::ElementInfo rootInfo;
    Style base;                 // the body's style
    bool canvasDeclared = false;
    bool canvasEmitted = false;
    mirelith_markup::Color canvasEmittedColor;
    // Open elements are stack[0, depth); the frames past depth keep their
    // storage for the next elements.
    std::vector<Frame> stack;
    size_t depth = 0;
    size_t overflow = 0;        // openings ignored past kMaxDepth
    Style cur;                  // what the printer was brought to
    bool dirty = true;          // base and frames need computing again

    // Text not yet handed over is text[pending]. While the printer has a run,
    // the text collected meanwhile (by a nested print) goes to the next buffer.
    std::string text[mirelith_markup::kMaxNesting + 2];
    size_t pending = 0;
    bool pendingBlank = false;
    bool atLineStart = true;
    bool splitWords = true;

    bool inTitle = false;
    std::string title;
    AlignmentEnum vertAlign = ALIGN_LEFT;
    int nesting = 0;

    // Working storage kept between tags.
    mirelith_markup::ScannedTag tagScratch[mirelith_markup::kMaxNesting + 1];
    mirelith_markup::LevelScratch level[mirelith_markup::kMaxNesting + 1];
    std::vector<const mirelith_markup::ElementInfo*> chainScratch;
    mirelith_markup::Declarations declScratch;
    Frame imageFrame;
    mirelith_markup::InlineStyleCache inlineStyles;
    mutable mirelith_markup::MatchScratch matchScratch;
    mutable std::vector<const mirelith_markup::Rule*> agentRules, authorRules, worldRules;
    mutable std::vector<const mirelith_markup::Declarations*> order;
    bool bigKept = false;       // some kept text may have grown past kMaxKept

    // After the outermost print: storage a long value or run made large goes.
    void ReleaseLarge();

    Style Defaults() const;
    void Reset();
    void Parse(const char* s, size_t n);
    void ApplyDirty();
    mirelith_markup::LevelScratch& Level() { return level[nesting < 0 ? 0 : nesting > mirelith_markup::kMaxNesting ? mirelith_markup::kMaxNesting : nesting]; }

    // Text.
    void AddChar(unsigned char c);
    void AddCode(int code);
    void AddText(const std::string& bytes);
    void Flush();
    void EnsureLineStart();

    // Elements.
    void Compute(size_t index);
    void ComputeAll();
    void Cascade(const std::vector<const mirelith_markup::ElementInfo*>& chain, const Frame* f,
                 bool visited, mirelith_markup::Declarations& out) const;
    void EmitTo(const Style& target, bool reset);
    void Open(int tag, const mirelith_markup::ScannedTag& t);
    void Close(int tag);
    void CloseTo(size_t index);
    void Image(const mirelith_markup::ScannedTag& t);
    void StyleBlock(const std::string& css);
};
