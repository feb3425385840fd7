#pragma once
// The skin model: a skin (IFace) holds macro sets (IMacro), menus (IMenu) and
// windows (IWindow), each a name and an owned list of elements. It reads and
// writes the text skin format (README, "Skin model") and carries a 32-bit
// checksum of what it holds. Portable: no Win32 here.
#include "mirelith/api.h"
#include "mirelith/skin_elem.h"
#include "mirelith/values.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A named, owned list of elements. The list owns its elements: it deletes
// them when they are removed or replaced and when it is destroyed; copies are
// deep.
class MIRELITH_API ISkinList {
public:
    IString name;

    ISkinList() {}
    explicit ISkinList(const char* listName) : name(listName) {}
    ISkinList(const ISkinList& other);
    ISkinList& operator=(const ISkinList& other);
    virtual ~ISkinList();

    int GetCount() const { return static_cast<int>(elems_.size()); }
    IElem* GetElem(int index) const;
    // The first element whose id equals id without case; null for an empty id.
    IElem* FindElem(const char* id) const;
    // Takes ownership. A null element, one the list holds already, or one of a
    // kind the list does not take (Accepts) is refused with -1 and not deleted.
    // Returns the element's index.
    int AddElem(IElem* elem);
    // Deletes the element at the index (nothing for an index out of range).
    void DeleteElem(int index);
    // Takes the element out without deleting it; the caller owns it. Null for an
    // index out of range.
    IElem* DetachElem(int index);
    // Deletes every element.
    void Clear();

    // Same name (exact) and equal elements in the same order.
    bool Equals(const ISkinList& other) const;

    // Whether the list takes elements of that kind.
    virtual bool Accepts(const IElem& elem) const;

protected:
    friend class SkinReader;

    // Replaces the list by elems (ownership passes to the list). Old elements
    // that are not in the new list are deleted; null and repeated entries of
    // elems are skipped.
    void Replace(IElem* const* elems, int count);

    std::vector<IElem*> elems_;
};

// A macro set.
class MIRELITH_API IMacro : public ISkinList {
public:
    IMacro() {}
    explicit IMacro(const char* setName) : ISkinList(setName) {}
    IMacroElem* GetMacroElem(int index) const { return static_cast<IMacroElem*>(GetElem(index)); }
    bool Accepts(const IElem& elem) const override;   // macro elements only
    // Installs a new element list (the macro set editor's result): the set takes
    // ownership of elems and deletes the elements it held before (those that are
    // not in the new list).
    void ToIMacro(IMacroElem* const* elems, int count);
};

// A menu: a flat list of items, each naming its top-level menu by category.
class MIRELITH_API IMenu : public ISkinList {
public:
    IMenu() {}
    explicit IMenu(const char* menuName) : ISkinList(menuName) {}
    IMenuElem* GetMenuElem(int index) const { return static_cast<IMenuElem*>(GetElem(index)); }
    bool Accepts(const IElem& elem) const override;   // menu elements only
    // Installs a new item list (the menu editor's result): the menu takes
    // ownership of elems and deletes the items it held before (those that are
    // not in the new list).
    void ToIMenu(IMenuElem* const* elems, int count);
};

// A window: its own element (the first of type 1) and its controls.
class MIRELITH_API IWindow : public ISkinList {
public:
    IWindow() {}
    explicit IWindow(const char* windowName) : ISkinList(windowName) {}
    IWindowElem* GetWindowElem(int index) const { return static_cast<IWindowElem*>(GetElem(index)); }
    bool Accepts(const IElem& elem) const override;   // window elements only
    // The first element of type 1, or null.
    IMainElem* GetMainElem() const;
};

class MIRELITH_API IFace {
public:
    // The checksum of what the model held when it was last read: the 32-bit CRC
    // of the model's written form (so equal models have equal checksums). The
    // client may overwrite it (a model replaced by a local copy takes the copy's).
    uint32_t checksum;

    IFace();
    IFace(const IFace& other);
    IFace& operator=(const IFace& other);   // deep; safe on self-assignment
    ~IFace();

    // Empties the model: no macro sets, menus or windows, checksum 0, no status.
    void Clear();
    bool IsEmpty() const { return macros_.empty() && menus_.empty() && windows_.empty(); }

    int GetMacroCount() const { return static_cast<int>(macros_.size()); }
    int GetMenuCount() const { return static_cast<int>(menus_.size()); }
    int GetWindowCount() const { return static_cast<int>(windows_.size()); }
    IMacro* GetMacro(int index) const;
    IMenu* GetMenu(int index) const;
    IWindow* GetWindow(int index) const;
    // Take ownership; return the index, or -1 for null.
    int AddMacro(IMacro* macro);
    int AddMenu(IMenu* menu);
    int AddWindow(IWindow* window);
    void DeleteMacro(int index);
    void DeleteMenu(int index);
    void DeleteWindow(int index);

    // Look-up by name: a non-empty name selects the first entry whose name
    // equals it exactly; an empty or null name the first entry without a name.
    IMacro* FindMacro(const char* name) const;
    IMenu* FindMenu(const char* name) const;
    IWindow* FindSkinWindow(const char* name) const;

    // Replaces the model by the skin in text (null or empty: an empty model) and
    // computes the checksum. What is sound is kept; every refusal (unknown kind
    // or parameter, bad value, unterminated text, duplicate id or name) adds a
    // status line. Returns 1 when text was given, else 0.
    int Read(const char* text);
    int Read(const char* text, size_t length);
    // Reads the rest of an open file (at most MaxFileSize bytes). 0 for a null
    // file or a read error, else 1.
    int Read(FILE* file);
    // Writes the model in the text form; 1 on success.
    int Write(FILE* file) const;
    // The text form, as Write gives it.
    std::string WriteText() const;
    // The checksum of the model as it is now.
    uint32_t ComputeChecksum() const;

    // Writes the environment file "skin.tqe" of a world's skin folder for the
    // world of that name (null or empty: the default skin, named "ORVANE").
    // 1 on success.
    static int WriteEnvironment(FILE* file, const char* world);

    // Status lines of the last Read, each ending in "\n", ready to be shown.
    int GetStatusCount() const { return static_cast<int>(status_.size()); }
    const char* GetStatusLine(int index) const;

    // Same macro sets, menus and windows in the same order (the checksum and the
    // status lines are not compared).
    bool Equals(const IFace& other) const;

    // Parameter text into records: "name=value" pairs separated by ";" (also
    // by blanks and line breaks); see the README for quoting, "!=", and the
    // "?" and ":" separators. The array is new[]'d (null when there is no
    // record); the caller releases it with delete[]. Returns the count. When
    // the text cannot be read to its end (an unterminated quote), the records
    // before the fault are returned and status, when given, receives a line.
    static int StringToParams(const char* text, IParam** params, IString* status = nullptr);

    // MaxElements: elements of all windows, menus and macro sets together;
    // past it every element is refused, with one status line.
    enum { MaxFileSize = 16 * 1024 * 1024, MaxStatusLines = 100, MaxElements = 4096 };

private:
    friend class SkinReader;
    void AddStatus(const std::string& line);

    std::vector<IMacro*> macros_;
    std::vector<IMenu*> menus_;
    std::vector<IWindow*> windows_;
    std::vector<std::string> status_;
    int droppedStatus_;
};
