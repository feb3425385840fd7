#pragma once
// Skin elements: one record per window, pane, control, menu item and macro of a
// skin. Controls keep a private copy of their element and read its fields
// directly; parameters ("pos", "size", "is-visible", ...) read and change them
// by name. Portable: no Win32 here.
#include "mirelith/api.h"
#include "mirelith/values.h"

#include <cstdint>
#include <cstdio>

// Value tables of the enumerated fields. Names compare without case.
extern MIRELITH_API const IEnumTable borderTable;   // none 0, line 1, sunken 2
extern MIRELITH_API const IEnumTable modeTable;     // center 0, stretch 1, tile 2
extern MIRELITH_API const IEnumTable scrollTable;   // none 0, vertical 1, horizontal 2, both 3
extern MIRELITH_API const IEnumTable lockTable;     // none 0, left 1, right 2
extern MIRELITH_API const IEnumTable alignTable;    // center 0, top 1, bottom 2, right 4, left 8 and corners
extern MIRELITH_API const IEnumTable buttonTable;   // push 0, pushbox 1, checkbox 2, radio 3
extern MIRELITH_API const IEnumTable lineTable;     // none 0, horizontal 1, vertical 2, both 3
extern MIRELITH_API const IEnumTable dirTable;      // north 1, south 2, east 4, west 8, clockwise 16, counterclockwise 32

// Base of every element. The virtual operations keep this order.
class MIRELITH_API IElem {
public:
    // Element kinds beyond the window types 1-12.
    enum { KindMenu = 13, KindMacro = 14 };

    IString id;

    IElem() {}
    explicit IElem(const char* elemId) : id(elemId) {}

    virtual ~IElem();
    // A deep copy the caller owns.
    virtual IElem* Clone() const = 0;
    // Parses each record whose name the element knows into its field and sets
    // its taken byte. A value that does not parse leaves the field as it was
    // (the record still counts as taken). Names compare without case.
    virtual void SetParams(IParam* params, int count);
    // Fills the value of each record whose name the element knows and sets its
    // taken byte; other records are left alone.
    virtual void GetParams(IParam* params, int count) const;
    // Every parameter of the element, in table order, with its current value
    // (taken set). The array is new[]'d; the caller releases it with delete[].
    // Returns the count.
    virtual int ListParams(IParam** params) const;
    // Writes the element as an "elem" block of the text skin format; 1 on success.
    virtual int Write(FILE* file) const;
    // The element as one XML element, and its parameters alone. malloc'd; the
    // caller frees.
    virtual char* FormatXML() const;
    virtual char* FormatXMLBody() const;

    // 1-12 for the window types, KindMenu, KindMacro.
    virtual int GetKind() const = 0;

    // One parameter: 1 set, 0 no such parameter, -1 the value does not parse
    // (the field is left as it was).
    int SetParam(const char* name, const char* value);
    // One parameter's value text; null when the element has no such parameter.
    // The result is malloc'd; the caller frees.
    char* GetParam(const char* name) const;

    // Same kind and every parameter equal.
    bool Equals(const IElem& other) const;

protected:
    IElem(const IElem&) = default;
    IElem& operator=(const IElem&) = default;
};

// Fields every window, pane and control shares. type is the element type
// number: 1 main window or pane, 2 child, 3 label, 4 button, 5 output,
// 6 browser, 7 map, 8 info, 9 input, 10 tab, 11 grid, 12 bar.
class MIRELITH_API IWindowElem : public IElem {
public:
    enum {
        TypeMain = 1, TypeChild, TypeLabel, TypeButton, TypeOutput, TypeBrowser,
        TypeMap, TypeInfo, TypeInput, TypeTab, TypeGrid, TypeBar,
        TypeFirst = TypeMain, TypeLast = TypeBar
    };

    int32_t type;
    IPosition pos;
    IPosition anchor1;   // percent of the parent size the left/top edge follows; -1,-1 none
    IPosition anchor2;   // the same for the right/bottom edge
    ISize size;
    IString fontFamily;
    IString fontStyle;
    IValue fontSize;
    IColor textColor;
    IColor backColor;
    uint8_t isVisible;
    uint8_t isDisabled;
    uint8_t isTransparent;
    uint8_t isDefault;
    IEnum border;        // borderTable
    uint8_t focus;
    uint8_t dropZone;
    IString contextMenu;
    uint8_t rightClick;
    IString savedParams;
    IString onSize;
    IValue flash;

    IWindowElem* Clone() const override = 0;
    int GetKind() const override { return type; }

    // "MAIN", "CHILD", ... "BAR"; null for a number that is no type.
    static const char* type2string(int type);
    // The type of a name (without case; "window" and "pane" also give 1);
    // 0 for a name that is no type.
    static int string2type(const char* name);
    // A new element of that type with its defaults and the id; null for a
    // number that is no type.
    static IWindowElem* type2elem(int type, const char* id);

protected:
    IWindowElem(int elemType, int width, int height);
    IWindowElem(const IWindowElem&) = default;
    IWindowElem& operator=(const IWindowElem&) = default;
};

// Main window or pane (type 1).
class MIRELITH_API IMainElem : public IWindowElem {
public:
    IString title;
    uint8_t titleBar;
    uint8_t statusBar;
    uint8_t canClose;
    uint8_t canMinimize;
    uint8_t canResize;
    uint8_t isPane;
    uint8_t isMinimized;
    uint8_t isMaximized;
    IString image;              // kind 2 while a picture is loaded from it
    IColor transparentColor;    // default: none
    IValue alpha;
    IEnum imageMode;            // modeTable
    uint8_t keepAspect;
    IEnum scroll;               // scrollTable
    IString icon;
    IString onClose;
    IString macro;
    IString menu;

    IMainElem();
    explicit IMainElem(const char* elemId);
    IMainElem(const IMainElem&) = default;
    IMainElem& operator=(const IMainElem&) = default;
    IMainElem* Clone() const override { return new IMainElem(*this); }
};

// Child: two panes with a splitter (type 2).
class MIRELITH_API IChildElem : public IWindowElem {
public:
    IString left;
    IString right;
    uint8_t vertical;
    IValue splitter;
    uint8_t showSplitter;
    IEnum lock;                 // lockTable

    IChildElem();
    explicit IChildElem(const char* elemId);
    IChildElem(const IChildElem&) = default;
    IChildElem& operator=(const IChildElem&) = default;
    IChildElem* Clone() const override { return new IChildElem(*this); }
};

// Label (type 3).
class MIRELITH_API ILabelElem : public IWindowElem {
public:
    IString text;
    IString image;
    IEnum imageMode;            // modeTable
    uint8_t keepAspect;
    IEnum align;                // alignTable
    uint8_t textWrap;

    ILabelElem();
    explicit ILabelElem(const char* elemId);
    ILabelElem(const ILabelElem&) = default;
    ILabelElem& operator=(const ILabelElem&) = default;
    ILabelElem* Clone() const override { return new ILabelElem(*this); }
};

// Button (type 4).
class MIRELITH_API IButtonElem : public IWindowElem {
public:
    IString text;
    IString image;
    IString command;
    uint8_t flat;
    uint8_t stretch;
    uint8_t isChecked;
    IString group;
    IEnum buttonType;           // buttonTable

    IButtonElem();
    explicit IButtonElem(const char* elemId);
    IButtonElem(const IButtonElem&) = default;
    IButtonElem& operator=(const IButtonElem&) = default;
    IButtonElem* Clone() const override { return new IButtonElem(*this); }
};

// Output: styled text (type 5).
class MIRELITH_API IOutputElem : public IWindowElem {
public:
    IColor linkColor;
    IColor visitedColor;
    IString style;
    uint8_t httpImages;
    IValue maxLines;
    IString image;

    IOutputElem();
    explicit IOutputElem(const char* elemId);
    IOutputElem(const IOutputElem&) = default;
    IOutputElem& operator=(const IOutputElem&) = default;
    IOutputElem* Clone() const override { return new IOutputElem(*this); }
};

// Browser (type 6).
class MIRELITH_API IBrowserElem : public IWindowElem {
public:
    uint8_t showHistory;
    uint8_t showUrl;
    uint8_t useTitle;
    uint8_t autoFormat;
    IString onShow;
    IString onHide;

    IBrowserElem();
    explicit IBrowserElem(const char* elemId);
    IBrowserElem(const IBrowserElem&) = default;
    IBrowserElem& operator=(const IBrowserElem&) = default;
    IBrowserElem* Clone() const override { return new IBrowserElem(*this); }
};

// Map (type 7).
class MIRELITH_API IMapElem : public IWindowElem {
public:
    IValue iconSize;            // 0 fits the window
    uint8_t textMode;
    IString onShow;
    IString onHide;
    ISize drawnSize;            // written by the client's Sync

    IMapElem();
    explicit IMapElem(const char* elemId);
    IMapElem(const IMapElem&) = default;
    IMapElem& operator=(const IMapElem&) = default;
    IMapElem* Clone() const override { return new IMapElem(*this); }
};

// Info: stat and verb panels (type 8).
class MIRELITH_API IInfoElem : public IWindowElem {
public:
    IString tabFontFamily;
    IValue tabFontSize;
    IString tabFontStyle;
    IColor highlightColor;
    IColor tabTextColor;
    IColor tabBackColor;        // default: the system's button face
    uint8_t allowHtml;
    uint8_t multiLine;
    IString onShow;
    IString onHide;
    IString onTab;

    IInfoElem();
    explicit IInfoElem(const char* elemId);
    IInfoElem(const IInfoElem&) = default;
    IInfoElem& operator=(const IInfoElem&) = default;
    IInfoElem* Clone() const override { return new IInfoElem(*this); }
};

// Input: the command line (type 9).
class MIRELITH_API IInputElem : public IWindowElem {
public:
    IString command;
    IString text;
    uint8_t multiLine;
    uint8_t password;
    uint8_t nonCommand;

    IInputElem();
    explicit IInputElem(const char* elemId);
    IInputElem(const IInputElem&) = default;
    IInputElem& operator=(const IInputElem&) = default;
    IInputElem* Clone() const override { return new IInputElem(*this); }
};

// Tab: named panes on tabs (type 10).
class MIRELITH_API ITabElem : public IWindowElem {
public:
    IString tabs;
    IString currentTab;
    uint8_t multiLine;
    IString onTab;

    ITabElem();
    explicit ITabElem(const char* elemId);
    ITabElem(const ITabElem&) = default;
    ITabElem& operator=(const ITabElem&) = default;
    ITabElem* Clone() const override { return new ITabElem(*this); }
};

// Grid (type 11). Cells and spans are columns x rows; the current cell is
// column,row, 1-based.
class MIRELITH_API IGridElem : public IWindowElem {
public:
    ISize cells;
    IPosition currentCell;
    IEnum showLines;            // lineTable
    uint8_t smallIcons;
    uint8_t httpImages;
    ISize cellSpan;
    IColor linkColor;
    IColor visitedColor;
    IColor lineColor;
    IString style;
    uint8_t isList;
    uint8_t showNames;

    IGridElem();
    explicit IGridElem(const char* elemId);
    IGridElem(const IGridElem&) = default;
    IGridElem& operator=(const IGridElem&) = default;
    IGridElem* Clone() const override { return new IGridElem(*this); }
};

// Bar: progress bar or slider (type 12).
class MIRELITH_API IBarElem : public IWindowElem {
public:
    IValue value;               // 0 to 100
    IColor barColor;
    uint8_t isSlider;
    IValue width;
    IValue angle1;
    IValue angle2;
    IEnum dir;                  // dirTable
    IString onChange;

    IBarElem();
    explicit IBarElem(const char* elemId);
    IBarElem(const IBarElem&) = default;
    IBarElem& operator=(const IBarElem&) = default;
    IBarElem* Clone() const override { return new IBarElem(*this); }
};

// One menu item. An item without a category is a top-level menu.
class MIRELITH_API IMenuElem : public IElem {
public:
    IString name;               // empty: a separator
    IString command;
    IString category;
    IValue index;               // 1-based place among its siblings; 0 none
    uint8_t isChecked;
    uint8_t canCheck;
    IString group;
    uint8_t isDisabled;
    IString savedParams;

    IMenuElem();
    explicit IMenuElem(const char* elemId);
    IMenuElem(const IMenuElem&) = default;
    IMenuElem& operator=(const IMenuElem&) = default;
    IMenuElem* Clone() const override { return new IMenuElem(*this); }
    int GetKind() const override { return KindMenu; }
};

// One macro: a key name ("CTRL+North", "F1+REP") and its command.
class MIRELITH_API IMacroElem : public IElem {
public:
    IString name;
    IString command;
    uint8_t isDisabled;

    IMacroElem();
    explicit IMacroElem(const char* elemId);
    IMacroElem(const IMacroElem&) = default;
    IMacroElem& operator=(const IMacroElem&) = default;
    IMacroElem* Clone() const override { return new IMacroElem(*this); }
    int GetKind() const override { return KindMacro; }
};
