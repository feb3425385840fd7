// The skin containers: element lists, macro sets, menus, windows and the skin.
#include "mirelith/skin.h"

#include "params.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

// ---- ISkinList ----

ISkinList::ISkinList(const ISkinList& other) : name(other.name)
{
    // Each element is cloned, so both lists own separate objects and each can delete its own.
    // Order is kept, and Accepts is not consulted for the clones.
    elems_.reserve(other.elems_.size());
    for (IElem* e : other.elems_)
        elems_.push_back(e->Clone());
}

ISkinList& ISkinList::operator=(const ISkinList& other)
{
    if (this == &other)
        return *this;
    // The clones are finished before Clear deletes anything, so if cloning throws, this list still
    // holds its old elements and name.
    std::vector<IElem*> copy;
    copy.reserve(other.elems_.size());
    for (IElem* e : other.elems_)
        copy.push_back(e->Clone());
    Clear();
    elems_.swap(copy);
    name = other.name;
    return *this;
}

ISkinList::~ISkinList()
{
    Clear();
}

IElem* ISkinList::GetElem(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return elems_[static_cast<size_t>(index)];
}

// Walks the list in order and returns the first id that matches without regard to case. A null or
// empty id finds nothing, so an element whose own id is empty cannot be reached this way.
IElem* ISkinList::FindElem(const char* id) const
{
    if (!id || !*id)
        return nullptr;
    for (IElem* e : elems_)
        if (skin::EqualNoCase(e->id.Get(), id))
            return e;
    return nullptr;
}

// The base list takes any element. IMacro, IMenu and IWindow narrow this by kind, and AddElem and
// Replace ask it before they store a pointer.
bool ISkinList::Accepts(const IElem&) const
{
    return true;
}

// On success the list owns the element and the result is its index. On -1 (null, wrong kind or
// already present) nothing is stored and ownership stays with the caller. Refusing a duplicate
// matters because Clear would otherwise delete the same pointer twice.
int ISkinList::AddElem(IElem* elem)
{
    if (!elem || !Accepts(*elem))
        return -1;
    if (std::find(elems_.begin(), elems_.end(), elem) != elems_.end())
        return -1;
    elems_.push_back(elem);
    return GetCount() - 1;
}

void ISkinList::DeleteElem(int index)
{
    delete DetachElem(index);
}

// Gives ownership back to the caller and moves later elements down by one index. An index out of
// range gives null, which DeleteElem can pass straight to delete.
IElem* ISkinList::DetachElem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    IElem* e = elems_[static_cast<size_t>(index)];
    elems_.erase(elems_.begin() + index);
    return e;
}

void ISkinList::Clear()
{
    // The pointers are moved out first, so the list is already empty while the element destructors
    // run.
    std::vector<IElem*> old;
    old.swap(elems_);
    for (IElem* e : old)
        delete e;
}

bool ISkinList::Equals(const ISkinList& other) const
{
    if (!(name == other.name) || elems_.size() != other.elems_.size())
        return false;
    for (size_t i = 0; i < elems_.size(); ++i)
        if (!elems_[i]->Equals(*other.elems_[i]))
            return false;
    return true;
}

// Takes over the given pointers in order, skipping null, refused and repeated ones. With A, B held
// and B, C, B passed in, the list becomes B, C and only A is deleted. A null array or a count of
// zero empties the list.
void ISkinList::Replace(IElem* const* elems, int count)
{
    std::vector<IElem*> fresh;
    std::unordered_set<IElem*> seen;
    for (int i = 0; elems && i < count; ++i) {
        IElem* e = elems[i];
        if (e && Accepts(*e) && seen.insert(e).second)
            fresh.push_back(e);
    }
    // The old elements go, except those handed back in the new list.
    for (IElem* e : elems_)
        if (!seen.count(e))
            delete e;
    elems_.swap(fresh);
}

bool IMacro::Accepts(const IElem& elem) const
{
    return elem.GetKind() == IElem::KindMacro;
}

// The pointers are copied into an IElem* vector because an array of IMacroElem* cannot itself be
// passed as an array of IElem*. Null or a count below one yields an empty vector, and Replace then
// clears the set.
void IMacro::ToIMacro(IMacroElem* const* elems, int count)
{
    std::vector<IElem*> list(elems, elems + (elems && count > 0 ? count : 0));
    Replace(list.data(), static_cast<int>(list.size()));
}

bool IMenu::Accepts(const IElem& elem) const
{
    return elem.GetKind() == IElem::KindMenu;
}

void IMenu::ToIMenu(IMenuElem* const* elems, int count)
{
    std::vector<IElem*> list(elems, elems + (elems && count > 0 ? count : 0));
    Replace(list.data(), static_cast<int>(list.size()));
}

bool IWindow::Accepts(const IElem& elem) const
{
    int k = elem.GetKind();
    return k >= IWindowElem::TypeFirst && k <= IWindowElem::TypeLast;
}

// Returns the first main element in list order, or null if there is none. The kind check is what
// makes the static_cast valid.
IMainElem* IWindow::GetMainElem() const
{
    for (IElem* e : elems_)
        if (e->GetKind() == IWindowElem::TypeMain)
            return static_cast<IMainElem*>(e);
    return nullptr;
}

// ---- IFace ----

namespace {

template <class T>
void DeleteAll(std::vector<T*>& v)
{
    std::vector<T*> old;
    old.swap(v);
    for (T* p : old)
        delete p;
}

// Copies through T's copy constructor, which for the skin lists clones the elements too, so the
// result shares no element with the source.
template <class T>
std::vector<T*> CloneAll(const std::vector<T*>& v)
{
    std::vector<T*> out;
    out.reserve(v.size());
    for (T* p : v)
        out.push_back(new T(*p));
    return out;
}

template <class T>
T* At(const std::vector<T*>& v, int index)
{
    return (index < 0 || index >= static_cast<int>(v.size())) ? nullptr : v[static_cast<size_t>(index)];
}

template <class T>
int Add(std::vector<T*>& v, T* p)
{
    if (!p || std::find(v.begin(), v.end(), p) != v.end())
        return -1;
    v.push_back(p);
    return static_cast<int>(v.size()) - 1;
}

template <class T>
void DeleteAt(std::vector<T*>& v, int index)
{
    if (index < 0 || index >= static_cast<int>(v.size()))
        return;
    T* p = v[static_cast<size_t>(index)];
    v.erase(v.begin() + index);
    delete p;
}

// Names are compared with case, unlike the ids in FindElem. A null or empty name asks for the
// first container that has no name, not for nothing.
template <class T>
T* FindByName(const std::vector<T*>& v, const char* name)
{
    bool unnamed = !name || !*name;
    for (T* p : v) {
        if (unnamed ? p->name.IsEmpty() : std::strcmp(p->name.Get(), name) == 0)
            return p;
    }
    return nullptr;
}

template <class T>
bool AllEqual(const std::vector<T*>& a, const std::vector<T*>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i]->Equals(*b[i]))
            return false;
    return true;
}

} // namespace

IFace::IFace() : checksum(0), droppedStatus_(0) {}

IFace::IFace(const IFace& other)
    : checksum(other.checksum), macros_(CloneAll(other.macros_)), menus_(CloneAll(other.menus_)),
      windows_(CloneAll(other.windows_)), status_(other.status_),
      droppedStatus_(other.droppedStatus_)
{
}

IFace& IFace::operator=(const IFace& other)
{
    if (this == &other)
        return *this;
    std::vector<IMacro*> macros = CloneAll(other.macros_);
    std::vector<IMenu*> menus = CloneAll(other.menus_);
    std::vector<IWindow*> windows = CloneAll(other.windows_);
    // Clear also zeroes the checksum, the status lines and the dropped count, so these are
    // assigned after it. The cloned vectors were built beforehand and are only swapped in.
    Clear();
    macros_.swap(macros);
    menus_.swap(menus);
    windows_.swap(windows);
    status_ = other.status_;
    droppedStatus_ = other.droppedStatus_;
    checksum = other.checksum;
    return *this;
}

IFace::~IFace()
{
    Clear();
}

void IFace::Clear()
{
    DeleteAll(macros_);
    DeleteAll(menus_);
    DeleteAll(windows_);
    status_.clear();
    droppedStatus_ = 0;
    checksum = 0;
}

IMacro* IFace::GetMacro(int index) const { return At(macros_, index); }
IMenu* IFace::GetMenu(int index) const { return At(menus_, index); }
IWindow* IFace::GetWindow(int index) const { return At(windows_, index); }
int IFace::AddMacro(IMacro* macro) { return Add(macros_, macro); }
int IFace::AddMenu(IMenu* menu) { return Add(menus_, menu); }
int IFace::AddWindow(IWindow* window) { return Add(windows_, window); }
void IFace::DeleteMacro(int index) { DeleteAt(macros_, index); }
void IFace::DeleteMenu(int index) { DeleteAt(menus_, index); }
void IFace::DeleteWindow(int index) { DeleteAt(windows_, index); }
IMacro* IFace::FindMacro(const char* name) const { return FindByName(macros_, name); }
IMenu* IFace::FindMenu(const char* name) const { return FindByName(menus_, name); }
IWindow* IFace::FindSkinWindow(const char* name) const { return FindByName(windows_, name); }

// The pointer leads into the stored string, so it is good only while that line stays in place. An
// index out of range gives null.
const char* IFace::GetStatusLine(int index) const
{
    if (index < 0 || index >= GetStatusCount())
        return nullptr;
    return status_[static_cast<size_t>(index)].c_str();
}

// Once MaxStatusLines lines are held, further ones are counted in droppedStatus_ and their text is
// discarded, which bounds the memory used.
void IFace::AddStatus(const std::string& line)
{
    if (status_.size() < MaxStatusLines)
        status_.push_back(line);
    else
        ++droppedStatus_;
}

// Compares only the macro sets, menus and windows, pairwise and in order. The checksum, the status
// lines and the dropped count play no part, so two faces can be equal while these differ.
bool IFace::Equals(const IFace& other) const
{
    return AllEqual(macros_, other.macros_) && AllEqual(menus_, other.menus_) &&
           AllEqual(windows_, other.windows_);
}
