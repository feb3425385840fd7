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

struct Attribute {
    std::string name;   // lower case
    std::string value;  // references decoded
};

struct Frame {
    std::string tag;
    ElementInfo info;
    Declarations hints;     // from the tag's own attributes (font color, align ...)
    Declarations inlineDecls;
    Style computed;
    Color visited;          // a link's colour once visited
    bool block = false;
    bool link = false;
    std::string href, title;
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
    std::vector<Frame> stack;
    std::vector<const mirelith_markup::ElementInfo*> chainScratch;  // Compute's, kept between tags
    size_t overflow = 0;        // openings ignored past kMaxDepth
    Style cur;                  // what the printer was brought to
    bool dirty = true;          // base and frames need computing again

    std::string pending;        // text not yet handed over
    bool pendingBlank = false;
    bool atLineStart = true;
    bool splitWords = true;

    bool inTitle = false;
    std::string title;
    AlignmentEnum vertAlign = ALIGN_LEFT;
    int nesting = 0;

    Style Defaults() const;
    void Reset();
    void Parse(const char* s, size_t n);
    void ApplyDirty();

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
    void Open(const std::string& tag, const std::vector<mirelith_markup::Attribute>& attrs);
    void Close(const std::string& tag);
    void CloseTo(size_t index);
    void Image(const std::vector<mirelith_markup::Attribute>& attrs);
    void StyleBlock(const std::string& css);
};
