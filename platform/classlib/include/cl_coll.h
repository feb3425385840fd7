/*
 * Stores elements in arrays, lists and hash maps and hands them out by index, by POSITION or by
 * key. The array keeps one raw block with room to spare, constructing and destroying elements in
 * place as the count changes. Lists and maps carve entries out of blocks of their own, recycle
 * them through a free list, and give the blocks back when the last element goes. A POSITION is an
 * entry's address in disguise, so it lasts only as long as that entry. The map takes a bucket from
 * the key's hash and searches that bucket's chain. An out-of-range array index or a read from an
 * empty list throws a standard C++ exception.
 */
#pragma once
#ifndef RC_INVOKED // resource scripts see none of this
// Collections: growable arrays, doubly linked lists and hash maps, as templates
// with the usual typed forms (string, pointer and DWORD containers).
//
// All of it is header-only: each module instantiates what it uses, and every
// module shares one C runtime heap, so containers may be handed across DLLs.
//
// Customisation points for map keys:
//   template<> inline UINT HashKey<ARG_KEY>(ARG_KEY key)   bucket hash
//   template<> inline BOOL CompareElements<KEY, K>(const KEY*, const K*)
//                                                          key equality, K being
//                                                          ARG_KEY without const&
// The map takes HashKey(key) modulo its table size. The default HashKey takes
// integral and pointer keys, shifted right by 4; other key types must
// specialise it. The default CompareElements uses operator==.
#include <windows.h>

#include <cstddef>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "cl_geom.h"
#include "cl_string.h"

#ifndef BEFORE_START_POSITION
// Marks a walk that has not begun. It has to differ from null, which means the walk is over, and
// from the address of a real entry.
#define BEFORE_START_POSITION ((POSITION)(INT_PTR)-1)
#endif

// ---------------------------------------------------------------------------
// Customisation points

template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key)
{
    using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    // Memory aligned to 16 bytes has zeros in its low four address bits, so they are shifted out
    // before the modulo. On a 64-bit build the cast then keeps only the low 32 bits.
    if constexpr (std::is_pointer_v<K>) {
        return static_cast<UINT>(reinterpret_cast<UINT_PTR>(key) >> 4);
    } else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
        // Neighbouring numbers share a hash: 0 to 15 all give 0, and 32 to 47 all give 2.
        // CompareElements still tells them apart within the bucket.
        return static_cast<UINT>(static_cast<UINT_PTR>(key) >> 4);
    } else {
        // The condition depends on K, so it fails only when a key type reaches this branch.
        static_assert(sizeof(K) == 0, "specialise HashKey<ARG_KEY> for this key type");
        return 0;
    }
}

// Text keys hash by content.
inline UINT ClHashText(LPCSTR key)
{
    // Each step is hash * 33 + byte, wrapping as unsigned arithmetic does. "ab" gives 97 * 33 + 98
    // = 3299, which is bucket 3299 % 17 = 1 in a table of 17. Null and empty text both give 0. The
    // cast to unsigned char stops characters above 127 from being sign-extended where char is
    // signed.
    UINT hash = 0;
    if (key)
        while (*key)
            hash = (hash << 5) + hash + static_cast<unsigned char>(*key++);
    return hash;
}
// Without this form the default would treat the text as a pointer and hash its address, so equal
// texts in different buffers would not be found.
template <>
inline UINT HashKey<LPCSTR>(LPCSTR key)
{
    return ClHashText(key);
}
// A map chooses its hash by ARG_KEY alone, so keys passed as const CString& need this form and
// keys passed by value need the next one.
template <>
inline UINT HashKey<const CString&>(const CString& key)
{
    return ClHashText(static_cast<LPCSTR>(key));
}
template <>
inline UINT HashKey<CString>(CString key)
{
    return ClHashText(static_cast<LPCSTR>(key));
}

// The two types may differ: the text maps compare a stored CString with an LPCSTR argument. Keys
// that compare equal must also hash equal, because a lookup searches only one bucket.
template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* element1, const ARG_TYPE* element2)
{
    return *element1 == *element2;
}

// ---------------------------------------------------------------------------
// Block storage for list nodes and map entries: nodes are carved out of blocks
// of a fixed count and recycled through a free list.

struct alignas(16) ClPlex {
    ClPlex* next;
    // The alignment pads the header to 16 bytes, so the elements behind it keep whatever 16-byte
    // alignment the block itself has.
    void* Data() { return this + 1; }
    // Puts the new block at the front of the owner's chain. The element area is raw memory; no
    // constructor runs here.
    static ClPlex* Create(ClPlex*& head, size_t count, size_t elementSize)
    {
        void* mem = ::operator new(sizeof(ClPlex) + count * elementSize);
        ClPlex* p = static_cast<ClPlex*>(mem);
        p->next = head;
        head = p;
        return p;
    }
    // Carves a fresh block of count elements of T into the free list chained
    // through T::*link, the block's first element at its head.
    template <class T>
    static void Refill(ClPlex*& head, INT_PTR count, T*& freeList, T* T::*link)
    {
        T* items = static_cast<T*>(Create(head, static_cast<size_t>(count), sizeof(T))->Data());
        // Going backwards makes the list run upwards through memory. With count 3, item 2 links to
        // the old free list, item 1 to item 2 and item 0 to item 1. Only the link is written; the
        // rest of each item stays raw.
        for (INT_PTR i = count - 1; i >= 0; --i) {
            items[i].*link = freeList;
            freeList = &items[i];
        }
    }
    // Releases memory only, so the container must have destroyed its live elements first. The next
    // pointer is read before the delete because it lives inside the block.
    static void FreeChain(ClPlex*& head)
    {
        while (head) {
            ClPlex* next = head->next;
            ::operator delete(head);
            head = next;
        }
    }
};

// ---------------------------------------------------------------------------
// CArray

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;
    // The array owns raw storage that a member-wise copy would free twice. Copy and Append
    // duplicate the elements instead.
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    virtual ~CArray() { Release(); }

    INT_PTR GetSize() const { return m_size; }
    INT_PTR GetCount() const { return m_size; }
    BOOL IsEmpty() const { return m_size == 0; }
    // Gives -1 for an empty array.
    INT_PTR GetUpperBound() const { return m_size - 1; }

    // Sets the element count; new elements are value-initialised (zero for
    // plain types). growBy >= 0 sets the growth step (0: automatic).
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        if (newSize < 0)
            throw std::invalid_argument("CArray::SetSize: negative size");
        if (growBy >= 0)
            m_growBy = growBy;
        // Size zero gives the storage back too, while m_growBy stays in force for the next growth.
        if (newSize == 0) {
            Release();
            return;
        }
        if (newSize > m_max) {
            INT_PTR step = m_growBy;
            // The first allocation is exact unless a growth step is larger: with a step of 16,
            // asking for one element makes room for 16.
            if (!m_data) {
                Reallocate(newSize > step ? newSize : step);
            } else {
                // The automatic step is an eighth of the size, held between 4 and 1024. Adding one
                // element at a time from empty gives capacities 1, 5, 9; a full array of 800 steps
                // by 100 to 900. A request beyond that new capacity is allocated exactly.
                if (step == 0) {
                    step = m_size / 8;
                    step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
                }
                INT_PTR newMax = m_max + step;
                Reallocate(newSize > newMax ? newSize : newMax);
            }
        }
        // At most one of these two loops runs. Slots past m_size are raw memory, so growing
        // constructs in place and shrinking destroys.
        for (INT_PTR i = m_size; i < newSize; ++i)
            new (m_data + i) TYPE();
        for (INT_PTR i = newSize; i < m_size; ++i)
            m_data[i].~TYPE();
        m_size = newSize;
    }

    // Releases the storage beyond the current size.
    void FreeExtra()
    {
        if (m_size == m_max)
            return;
        // RemoveAt can bring the size to zero and still hold storage, which is the case handled
        // here.
        if (m_size == 0)
            Release();
        else
            Reallocate(m_size);
    }

    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR index) const { return m_data[Check(index)]; }
    TYPE& GetAt(INT_PTR index) { return m_data[Check(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE newElement) { m_data[Check(index)] = newElement; }
    TYPE& ElementAt(INT_PTR index) { return m_data[Check(index)]; }
    const TYPE& ElementAt(INT_PTR index) const { return m_data[Check(index)]; }
    const TYPE* GetData() const { return m_data; }
    // Null while nothing is allocated. Growth moves the elements, so the pointer must be fetched
    // again after any call that can enlarge the array.
    TYPE* GetData() { return m_data; }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }

    // Sets an element, growing the array when the index is past its end.
    void SetAtGrow(INT_PTR index, ARG_TYPE newElement)
    {
        if (index < 0)
            throw std::out_of_range("CArray::SetAtGrow: negative index");
        if (index >= m_size) {
            TYPE copy(newElement); // the argument may live inside this array
            // Slots between the old end and index become value-initialised elements: setting index
            // 5 in an array of 2 gives size 6, with 2 to 4 new.
            SetSize(index + 1, -1);
            m_data[index] = std::move(copy);
        } else {
            m_data[index] = newElement;
        }
    }

    INT_PTR Add(ARG_TYPE newElement)
    {
        INT_PTR index = m_size;
        SetAtGrow(index, newElement);
        return index;
    }

    // Appends a copy of another array's elements; returns the first new index.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR old = m_size;
        if (&src == this) {
            // Here src.m_size is this array's own size and changes with SetSize, so the old count
            // is kept in n. The elements are read through m_data afterwards because the storage
            // may have moved.
            INT_PTR n = m_size;
            SetSize(old + n);
            for (INT_PTR i = 0; i < n; ++i)
                m_data[old + i] = m_data[i];
        } else {
            SetSize(old + src.m_size);
            for (INT_PTR i = 0; i < src.m_size; ++i)
                m_data[old + i] = src.m_data[i];
        }
        return old;
    }

    void Copy(const CArray& src)
    {
        if (&src == this)
            return;
        // Elements already present are assigned over rather than rebuilt. An empty source releases
        // this array's storage.
        SetSize(src.m_size);
        for (INT_PTR i = 0; i < src.m_size; ++i)
            m_data[i] = src.m_data[i];
    }

    // Inserts count copies at index; an index at or past the end grows the array.
    void InsertAt(INT_PTR index, ARG_TYPE newElement, INT_PTR count = 1)
    {
        if (index < 0 || count < 0)
            throw std::out_of_range("CArray::InsertAt: bad index or count");
        if (count == 0)
            return;
        // The argument may refer to an element of this array, which growing or shifting would move
        // away before it is used.
        TYPE copy(newElement);
        if (index >= m_size) {
            SetSize(index + count, -1);
        } else {
            INT_PTR old = m_size;
            SetSize(m_size + count, -1);
            // Shifts from the back so that no element is overwritten before it has moved.
            // Inserting X twice at 1 in A B C moves C to 4 and B to 3, then fills 1 and 2, giving
            // A X X B C.
            for (INT_PTR i = old - 1; i >= index; --i)
                m_data[i + count] = std::move(m_data[i]);
        }
        for (INT_PTR i = 0; i < count; ++i)
            m_data[index + i] = copy;
    }

    void InsertAt(INT_PTR startIndex, CArray* newArray)
    {
        if (!newArray || newArray->m_size == 0)
            return;
        if (startIndex < 0)
            throw std::out_of_range("CArray::InsertAt: negative index");
        // Opening the gap would shift the very elements being read, so inserting an array into
        // itself goes through a copy.
        if (newArray == this) {
            CArray tmp;
            tmp.Copy(*this);
            InsertAt(startIndex, &tmp);
            return;
        }
        // Opens the whole gap with a single shift, filled with copies of element 0. That one is
        // then already in place, so the loop starts at 1.
        InsertAt(startIndex, newArray->m_data[0], newArray->m_size);
        for (INT_PTR i = 1; i < newArray->m_size; ++i)
            m_data[startIndex + i] = newArray->m_data[i];
    }

    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        if (index < 0 || count < 0 || index + count > m_size)
            throw std::out_of_range("CArray::RemoveAt: bad index or count");
        // Closes the gap from the front. Removing 2 elements at 1 from A B C D moves D to slot 1,
        // then the loop below destroys slots 2 and 3.
        for (INT_PTR i = index + count; i < m_size; ++i)
            m_data[i - count] = std::move(m_data[i]);
        for (INT_PTR i = m_size - count; i < m_size; ++i)
            m_data[i].~TYPE();
        // The capacity is left as it was; FreeExtra or a size of zero gives it back.
        m_size -= count;
    }

private:
    INT_PTR Check(INT_PTR index) const
    {
        if (index < 0 || index >= m_size)
            throw std::out_of_range("CArray: index out of range");
        return index;
    }

    // newMax must not be below m_size, since all live elements are carried over. Each is
    // move-constructed in the new block and its source destroyed at once, so the old block holds
    // no live objects when it is deleted.
    void Reallocate(INT_PTR newMax)
    {
        TYPE* fresh = static_cast<TYPE*>(::operator new(static_cast<size_t>(newMax) * sizeof(TYPE)));
        for (INT_PTR i = 0; i < m_size; ++i) {
            new (fresh + i) TYPE(std::move(m_data[i]));
            m_data[i].~TYPE();
        }
        ::operator delete(m_data);
        m_data = fresh;
        m_max = newMax;
    }

    // Leaves the array as newly constructed, apart from m_growBy.
    void Release()
    {
        for (INT_PTR i = 0; i < m_size; ++i)
            m_data[i].~TYPE();
        ::operator delete(m_data);
        m_data = nullptr;
        m_size = m_max = 0;
    }

    // Slots 0 to m_size - 1 hold live objects; those from m_size to m_max - 1 are raw memory.
    TYPE* m_data = nullptr;
    INT_PTR m_size = 0;
    INT_PTR m_max = 0;
    INT_PTR m_growBy = 0;
};

// ---------------------------------------------------------------------------
// CList

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
    // While a node is free, next chains the free list and data is raw memory.
    struct Node {
        Node* next;
        Node* prev;
        TYPE data;
    };

public:
    // A block size of zero or less becomes 10, because Refill has to yield at least one node.
    explicit CList(INT_PTR blockSize = 10) : m_blockSize(blockSize > 0 ? blockSize : 10) {}
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    virtual ~CList() { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return NonEmpty(m_head)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_head)->data; }
    TYPE& GetTail() { return NonEmpty(m_tail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_tail)->data; }

    TYPE RemoveHead()
    {
        // The value is moved out first: Unlink destroys the element and, for the last node, frees
        // the block it sits in.
        Node* n = NonEmpty(m_head);
        TYPE value(std::move(n->data));
        Unlink(n);
        return value;
    }
    TYPE RemoveTail()
    {
        Node* n = NonEmpty(m_tail);
        TYPE value(std::move(n->data));
        Unlink(n);
        return value;
    }

    POSITION AddHead(ARG_TYPE newElement) { return Pos(Link(NewNode(newElement), nullptr, m_head)); }
    POSITION AddTail(ARG_TYPE newElement) { return Pos(Link(NewNode(newElement), m_tail, nullptr)); }
    void AddHead(CList* newList)
    {
        if (!newList)
            return;
        // Adding a list to its own front would give the backward walk a new head to reach each
        // time, and it would not end. A copy is walked instead.
        CList* src = newList;
        CList copy;
        if (newList == this) {
            copy.AddTail(this);
            src = &copy;
        }
        // Walking from the tail keeps the order: putting C D before A adds D, then C, giving C D
        // A.
        for (Node* n = src->m_tail; n; n = n->prev)
            AddHead(n->data);
    }
    void AddTail(CList* newList)
    {
        if (!newList)
            return;
        INT_PTR n = newList->m_count; // adding a list to itself copies it once
        Node* p = newList->m_head;
        for (INT_PTR i = 0; i < n; ++i, p = p->next)
            AddTail(p->data);
    }

    void RemoveAll()
    {
        // Only data is destroyed here, so next can still be read; the node memory goes with the
        // blocks below.
        for (Node* n = m_head; n; n = n->next)
            n->data.~TYPE();
        m_head = m_tail = nullptr;
        m_free = nullptr;
        m_count = 0;
        ClPlex::FreeChain(m_blocks);
    }

    POSITION GetHeadPosition() const { return Pos(m_head); }
    POSITION GetTailPosition() const { return Pos(m_tail); }

    // Returns the element at pos and moves pos to the next one (null at the end).
    TYPE& GetNext(POSITION& pos)
    {
        Node* n = At(pos);
        // pos has moved on before the caller sees the element, so removing that element does not
        // disturb the walk.
        pos = Pos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* n = At(pos);
        pos = Pos(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        Node* n = At(pos);
        pos = Pos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& pos) const
    {
        Node* n = At(pos);
        pos = Pos(n->prev);
        return n->data;
    }

    TYPE& GetAt(POSITION pos) { return At(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return At(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { At(pos)->data = newElement; }
    void RemoveAt(POSITION pos) { Unlink(At(pos)); }

    POSITION InsertBefore(POSITION pos, ARG_TYPE newElement)
    {
        // A null position means the front here, and the end in InsertAfter.
        if (!pos)
            return AddHead(newElement);
        Node* at = At(pos);
        return Pos(Link(NewNode(newElement), at->prev, at));
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE newElement)
    {
        if (!pos)
            return AddTail(newElement);
        Node* at = At(pos);
        return Pos(Link(NewNode(newElement), at, at->next));
    }

    // First position after startAfter (or from the head) whose element equals value.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // Passing the last hit as startAfter continues the search behind it, which steps through
        // duplicates.
        Node* n = startAfter ? At(startAfter)->next : m_head;
        for (; n; n = n->next)
            if (CompareElements<TYPE, std::remove_cv_t<std::remove_reference_t<ARG_TYPE>>>(&n->data, &searchValue))
                return Pos(n);
        return nullptr;
    }
    // Position of the index-th element, or null when out of range.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* n = m_head;
        while (index--)
            n = n->next;
        return Pos(n);
    }

private:
    static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* At(POSITION pos)
    {
        // Only null and the start mark are recognised here. The caller must pass a position of
        // this list whose element still exists.
        if (!pos || pos == BEFORE_START_POSITION)
            throw std::invalid_argument("CList: invalid POSITION");
        return reinterpret_cast<Node*>(pos);
    }
    static Node* NonEmpty(Node* n)
    {
        if (!n)
            throw std::out_of_range("CList: list is empty");
        return n;
    }

    Node* NewNode(ARG_TYPE value)
    {
        if (!m_free)
            ClPlex::Refill(m_blocks, m_blockSize, m_free, &Node::next);
        Node* n = m_free;
        // The free list moves on only after the constructor has succeeded. If it throws, the node
        // is still on the list with its link intact.
        Node* nextFree = n->next;
        new (&n->data) TYPE(value);
        m_free = nextFree;
        return n;
    }
    Node* Link(Node* n, Node* prev, Node* next)
    {
        // A null prev makes the node the new head and a null next the new tail; with both null it
        // is the only node.
        n->prev = prev;
        n->next = next;
        if (prev)
            prev->next = n;
        else
            m_head = n;
        if (next)
            next->prev = n;
        else
            m_tail = n;
        ++m_count;
        return n;
    }
    void Unlink(Node* n)
    {
        if (n->prev)
            n->prev->next = n->next;
        else
            m_head = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            m_tail = n->prev;
        n->data.~TYPE();
        n->next = m_free;
        m_free = n;
        // Head and tail are already null at zero, so RemoveAll destroys no element a second time
        // and just returns the blocks.
        if (--m_count == 0)
            RemoveAll(); // the last node frees the blocks
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr;
    ClPlex* m_blocks = nullptr;
    INT_PTR m_count = 0;
    INT_PTR m_blockSize;
};

// ---------------------------------------------------------------------------
// CMap

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    struct CPair {
        // Constant because changing the key in place would leave the entry in the bucket of its
        // old hash.
        const KEY key;
        VALUE value;

    protected:
        CPair(ARG_KEY k) : key(k), value() {}
    };

private:
    struct Assoc : CPair {
        Assoc(ARG_KEY k) : CPair(k) {}
        Assoc* next;
        // Kept so that a walk can go on to the next bucket without hashing the key again.
        UINT bucket;
    };
    union Slot { // raw storage of one entry; 'link' chains the free list
        Slot* link;
        // An entry starts at the same address as its slot, which lets FreeAssoc turn one back into
        // the other.
        alignas(Assoc) unsigned char bytes[sizeof(Assoc)];
    };

public:
    explicit CMap(INT_PTR blockSize = 10) : m_blockSize(blockSize > 0 ? blockSize : 10) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    virtual ~CMap() { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }
    UINT GetHashTableSize() const { return m_tableSize; }

    // Sets the number of buckets (a prime such as 17 spreads keys best). The
    // entries already held are redistributed.
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE)
    {
        if (hashSize == 0)
            hashSize = 17;
        // Gathers every entry into one chain, reusing next, so the old table can go before the new
        // one exists.
        Assoc* all = nullptr;
        if (m_table) {
            for (UINT b = 0; b < m_tableSize; ++b) {
                for (Assoc* a = m_table[b]; a;) {
                    Assoc* next = a->next;
                    a->next = all;
                    all = a;
                    a = next;
                }
            }
            delete[] m_table;
            m_table = nullptr;
        }
        m_tableSize = hashSize;
        // Held entries need a table at once. Otherwise allocNow FALSE leaves it to the first
        // insertion.
        if (allocNow || all)
            AllocTable();
        while (all) {
            Assoc* next = all->next;
            // Entries are relinked, not moved, so pointers to them stay valid. Their order
            // changes, though, so a walk should not span this call.
            all->bucket = HashKey<ARG_KEY>(all->key) % m_tableSize;
            all->next = m_table[all->bucket];
            m_table[all->bucket] = all;
            all = next;
        }
    }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        UINT bucket;
        Assoc* a = Find(key, bucket);
        // On a miss rValue keeps what the caller put in it.
        if (!a)
            return FALSE;
        rValue = a->value;
        return TRUE;
    }
    CPair* PLookup(ARG_KEY key)
    {
        UINT bucket;
        return Find(key, bucket);
    }
    const CPair* PLookup(ARG_KEY key) const
    {
        UINT bucket;
        return Find(key, bucket);
    }

    // The value for key, inserted value-initialised when missing.
    VALUE& operator[](ARG_KEY key)
    {
        UINT bucket;
        if (Assoc* a = Find(key, bucket))
            return a->value;
        if (!m_table)
            AllocTable();
        // Find has already set bucket, even when there was no table, so the key is not hashed
        // twice. The new entry goes to the front of its chain.
        Assoc* a = NewAssoc(key);
        a->bucket = bucket;
        a->next = m_table[bucket];
        m_table[bucket] = a;
        return a->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key)
    {
        if (!m_table)
            return FALSE;
        UINT bucket = HashKey<ARG_KEY>(key) % m_tableSize;
        // link addresses the pointer that leads to the entry, so the first in a chain is unhooked
        // the same way as a later one.
        for (Assoc** link = &m_table[bucket]; *link; link = &(*link)->next) {
            Assoc* a = *link;
            if (CompareElements<KEY, std::remove_cv_t<std::remove_reference_t<ARG_KEY>>>(&a->key, &key)) {
                *link = a->next;
                // Removing the last entry frees the table that link points into, so the loop must
                // be left right after this.
                FreeAssoc(a);
                return TRUE;
            }
        }
        return FALSE;
    }

    void RemoveAll()
    {
        if (m_table) {
            for (UINT b = 0; b < m_tableSize; ++b)
                for (Assoc* a = m_table[b]; a; a = a->next)
                    a->~Assoc();
            delete[] m_table;
            m_table = nullptr;
        }
        // m_tableSize is kept, so the next insertion allocates the same number of buckets.
        m_count = 0;
        m_free = nullptr;
        ClPlex::FreeChain(m_blocks);
    }

    // Iteration: pos = GetStartPosition(); while (pos) GetNextAssoc(pos, k, v);
    // The entry just returned may be removed without disturbing the walk.
    POSITION GetStartPosition() const { return m_count == 0 ? nullptr : BEFORE_START_POSITION; }
    // A null position throws, so an empty map needs the caller's test of pos before the first
    // call.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        Assoc* a = Next(rNextPosition);
        rKey = a->key;
        rValue = a->value;
    }
    // Pair form: PGetFirstAssoc / PGetNextAssoc.
    CPair* PGetFirstAssoc() { return FirstFrom(0); }
    CPair* PGetNextAssoc(const CPair* pair)
    {
        if (!pair)
            return nullptr;
        // The cast holds only for a pair pointer obtained from the map; a copied CPair has no next
        // or bucket behind it.
        const Assoc* a = static_cast<const Assoc*>(pair);
        return a->next ? a->next : FirstFrom(a->bucket + 1);
    }

private:
    void AllocTable()
    {
        m_table = new Assoc*[m_tableSize];
        for (UINT b = 0; b < m_tableSize; ++b)
            m_table[b] = nullptr;
    }

    Assoc* Find(ARG_KEY key, UINT& bucket) const
    {
        // Computed before the table is checked because operator[] needs the bucket for its
        // insertion.
        bucket = HashKey<ARG_KEY>(key) % m_tableSize;
        if (!m_table)
            return nullptr;
        for (Assoc* a = m_table[bucket]; a; a = a->next)
            if (CompareElements<KEY, std::remove_cv_t<std::remove_reference_t<ARG_KEY>>>(&a->key, &key))
                return a;
        return nullptr;
    }

    Assoc* FirstFrom(UINT bucket) const
    {
        if (!m_table)
            return nullptr;
        for (; bucket < m_tableSize; ++bucket)
            if (m_table[bucket])
                return m_table[bucket];
        return nullptr;
    }

    Assoc* Next(POSITION& pos) const
    {
        Assoc* a;
        if (pos == BEFORE_START_POSITION)
            a = FirstFrom(0);
        else
            a = reinterpret_cast<Assoc*>(pos);
        if (!a)
            throw std::invalid_argument("CMap: invalid POSITION");
        // The following entry, in this chain or the next filled bucket, is worked out now. That is
        // why the caller may remove the one returned.
        Assoc* next = a->next ? a->next : FirstFrom(a->bucket + 1);
        pos = reinterpret_cast<POSITION>(next);
        return a;
    }

    Assoc* NewAssoc(ARG_KEY key)
    {
        if (!m_free)
            ClPlex::Refill(m_blocks, m_blockSize, m_free, &Slot::link);
        Slot* s = m_free;
        // Read before construction, since the entry overwrites the bytes that hold the link.
        Slot* nextFree = s->link;
        Assoc* a = new (s->bytes) Assoc(key);
        m_free = nextFree;
        ++m_count;
        return a;
    }

    void FreeAssoc(Assoc* a)
    {
        a->~Assoc();
        Slot* s = reinterpret_cast<Slot*>(a);
        s->link = m_free;
        m_free = s;
        if (--m_count == 0)
            RemoveAll(); // the last entry frees the blocks and the table
    }

    Assoc** m_table = nullptr;
    // Must not be zero, as it is the divisor for every bucket; InitHashTable turns zero into 17.
    UINT m_tableSize = 17;
    INT_PTR m_count = 0;
    Slot* m_free = nullptr;
    ClPlex* m_blocks = nullptr;
    INT_PTR m_blockSize;
};

// ---------------------------------------------------------------------------
// Typed containers

class CStringArray : public CArray<CString, const CString&> {
public:
    using CArray::Add;
    // Declaring this overload would hide the inherited Add, hence the using above.
    INT_PTR Add(LPCSTR text) { return CArray::Add(CString(text)); }
};

// Holds addresses only: removing an element or destroying the array does not delete what it points
// to.
class CPtrArray : public CArray<void*, void*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};

class CStringList : public CList<CString, const CString&> {
public:
    explicit CStringList(INT_PTR blockSize = 10) : CList(blockSize) {}
};

class CPtrList : public CList<void*, void*> {
public:
    explicit CPtrList(INT_PTR blockSize = 10) : CList(blockSize) {}
};

// Arguments are LPCSTR while entries hold CString, so both hash by content, and InitHashTable
// converts each stored key back to LPCSTR to hash it again.
class CMapStringToString : public CMap<CString, LPCSTR, CString, LPCSTR> {
public:
    explicit CMapStringToString(INT_PTR blockSize = 10) : CMap(blockSize) {}
    // The key as stored in the map (valid while the entry lives).
    BOOL LookupKey(LPCSTR key, LPCSTR& rKey) const
    {
        const CPair* p = PLookup(key);
        // On a miss rKey is left unchanged.
        if (!p)
            return FALSE;
        rKey = static_cast<LPCSTR>(p->key);
        return TRUE;
    }
};

// The map does not own its values; whoever stored the pointers must free the objects.
class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*> {
public:
    explicit CMapStringToPtr(INT_PTR blockSize = 10) : CMap(blockSize) {}
    BOOL LookupKey(LPCSTR key, LPCSTR& rKey) const
    {
        const CPair* p = PLookup(key);
        if (!p)
            return FALSE;
        rKey = static_cast<LPCSTR>(p->key);
        return TRUE;
    }
};

// Keys match by address, not by what they point to, and hash through the default pointer form.
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
public:
    explicit CMapPtrToPtr(INT_PTR blockSize = 10) : CMap(blockSize) {}
};
#endif // RC_INVOKED
