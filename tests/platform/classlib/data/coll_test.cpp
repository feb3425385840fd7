// Collections: growth, removal while walking, colliding custom keys, empty containers.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "cl_coll.h"

namespace {

// Counts live instances so leaks and double destruction show.
struct Tracked {
    // Shared by all tests in this file, so an instance leaked by one test also upsets the counts
    // of later ones.
    static int live;
    int v;
    Tracked() : v(0) { ++live; }
    Tracked(int x) : v(x) { ++live; }
    Tracked(const Tracked& o) : v(o.v) { ++live; }
    // A moved-from object is still destroyed later, so a move must count as a new instance too.
    // Assignment neither creates nor destroys one and can stay defaulted.
    Tracked(Tracked&& o) noexcept : v(o.v) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) = default;
    ~Tracked() { --live; }
    bool operator==(const Tracked& o) const { return v == o.v; }
};
int Tracked::live = 0;

// Copies out the plain numbers, so that a whole array can be compared with a list in one check.
std::vector<int> Values(const CArray<Tracked, const Tracked&>& a)
{
    std::vector<int> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i].v);
    return out;
}

} // namespace

// A grid cell key whose hash is (row + column * 100000) >> 4: neighbours share buckets.
struct Cell {
    int row, col;
    bool operator==(const Cell& o) const { return row == o.row && col == o.col; }
};
// Specialised for const Cell&, the argument type of CellMap, because that is the type the map
// hashes its keys with.
template <>
inline UINT HashKey<const Cell&>(const Cell& c)
{
    // Column 1 shows the sharing: rows 0 to 15 give 100000 to 100015, and all of these shifted by
    // 4 are 6250. Row 16 is the first with another hash.
    return static_cast<UINT>(c.row + c.col * 100000) >> 4;
}
using CellMap = CMap<Cell, const Cell&, int, int>;

TEST(CArrayTest, GrowthKeepsElementsAndRespectsGrowStep)
{
    {
        CArray<Tracked, const Tracked&> a;
        // Sets a grow step of 100 without adding elements, so the first Add makes room for 100 and
        // the next 99 must not move the data.
        a.SetSize(0, 100);
        a.Add(Tracked(0));
        const Tracked* data = a.GetData();
        for (int i = 1; i < 100; ++i)
            a.Add(Tracked(i));
        EXPECT_EQ(data, a.GetData()) << "no reallocation within the grow step";
        // Element 101 no longer fits and forces a move to a larger block; the live count below
        // shows that no old copies stay behind.
        a.Add(Tracked(100));
        ASSERT_EQ(101, a.GetSize());
        for (int i = 0; i <= 100; ++i)
            EXPECT_EQ(i, a[i].v);
        EXPECT_EQ(101, Tracked::live);
        // Giving back the unused room may move the elements again, but must neither lose nor
        // duplicate one.
        a.FreeExtra();
        EXPECT_EQ(101, Tracked::live);
        // Shrinking has to destroy the 98 elements that are cut off at once, not when the array
        // goes away.
        a.SetSize(3);
        EXPECT_EQ(3, Tracked::live);
        EXPECT_EQ((std::vector<int>{0, 1, 2}), Values(a));
    }
    EXPECT_EQ(0, Tracked::live);

    CDWordArray d;
    d.SetSize(4);
    d[3] = 7;
    d.SetSize(8); // new elements are zero
    for (INT_PTR i = 4; i < 8; ++i)
        EXPECT_EQ(0u, d[i]);
    // Writing at index 12 of an array of 8 grows it to 13 and fills the gap from 8 to 11 with
    // zeros.
    d.SetAtGrow(12, 5);
    EXPECT_EQ(13, d.GetSize());
    EXPECT_EQ(0u, d[11]);
    EXPECT_EQ(5u, d[12]);
    EXPECT_EQ(12, d.GetUpperBound());
}

TEST(CArrayTest, InsertRemoveAppendCopy)
{
    CArray<Tracked, const Tracked&> a;
    for (int i = 0; i < 5; ++i)
        a.Add(Tracked(i));
    a.InsertAt(2, Tracked(9), 3);
    EXPECT_EQ((std::vector<int>{0, 1, 9, 9, 9, 2, 3, 4}), Values(a));
    // Removes four elements from index 1 on: the 1 and the three nines.
    a.RemoveAt(1, 4);
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4}), Values(a));
    a.InsertAt(6, Tracked(8)); // past the end: the gap is default elements
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4, 0, 0, 8}), Values(a));
    a.RemoveAt(4, 3);
    // The source is the storage that is about to grow, so its old length and elements must be
    // settled before the growth.
    a.Append(a); // appending itself doubles it once
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4, 0, 2, 3, 4}), Values(a));
    // a[0] refers into the block that growing may replace, so the value must be taken before the
    // old block is freed.
    a.SetAtGrow(a.GetSize(), a[0]); // argument living inside the array
    EXPECT_EQ(0, a[8].v);

    CArray<Tracked, const Tracked&> b;
    b.Add(Tracked(1));
    b.Add(Tracked(2));
    // The array's old content {1, 2} goes between its own two elements, giving 1, 1, 2, 2.
    b.InsertAt(1, &b); // inserting itself
    EXPECT_EQ((std::vector<int>{1, 1, 2, 2}), Values(b));
    a.Copy(b);
    EXPECT_EQ(Values(b), Values(a));
    // Four elements in each array: the copy replaced the nine old elements of a and left no
    // temporaries.
    EXPECT_EQ(8, Tracked::live);

    // The array has four elements, so removing two from index 3 would run past the end; the call
    // must throw before it removes the one that exists.
    EXPECT_THROW(a.RemoveAt(3, 2), std::out_of_range);
    EXPECT_THROW(a.GetAt(4), std::out_of_range);
    EXPECT_THROW(a.SetAt(-1, Tracked(1)), std::out_of_range);
    EXPECT_EQ((std::vector<int>{1, 1, 2, 2}), Values(a)) << "failed calls change nothing";
    a.RemoveAll();
    b.RemoveAll();
    EXPECT_EQ(0, Tracked::live);
    EXPECT_TRUE(a.IsEmpty());
    // RemoveAll frees the block as well as the elements.
    EXPECT_EQ(nullptr, a.GetData());
}

TEST(CArrayTest, StringAndPointerArrays)
{
    CStringArray s;
    s.Add("alpha");
    s.Add(CString("beta"));
    s.InsertAt(0, "first");
    // Only three strings exist, so index 3 is filled with an empty string.
    s.SetAtGrow(4, "last");
    ASSERT_EQ(5, s.GetSize());
    EXPECT_STREQ("first", s[0]);
    EXPECT_STREQ("beta", s[2]);
    EXPECT_TRUE(s[3].IsEmpty());
    EXPECT_STREQ("last", s.GetAt(4));

    int x = 0, y = 0;
    CPtrArray p;
    p.Add(&x);
    p.SetAtGrow(2, &y);
    EXPECT_EQ(&x, p[0]);
    EXPECT_EQ(nullptr, p[1]);
    EXPECT_EQ(&y, p[2]);
}

TEST(CListTest, PositionWalksBothWays)
{
    CList<int, int> l(3); // small blocks: several blocks are chained
    // A null position means "no such element" throughout: an empty list, an index past the end or
    // a failed search.
    EXPECT_EQ(nullptr, l.GetHeadPosition());
    EXPECT_EQ(nullptr, l.GetTailPosition());
    EXPECT_EQ(nullptr, l.FindIndex(0));
    EXPECT_EQ(nullptr, l.Find(1));
    EXPECT_THROW(l.RemoveHead(), std::out_of_range);
    EXPECT_THROW(l.GetTail(), std::out_of_range);

    for (int i = 1; i <= 5; ++i)
        l.AddTail(i);
    l.AddHead(0);
    std::vector<int> fwd, back;
    // GetNext returns the element at pos and then moves pos on; after the last element pos is
    // null, which ends the loop.
    for (POSITION pos = l.GetHeadPosition(); pos;)
        fwd.push_back(l.GetNext(pos));
    for (POSITION pos = l.GetTailPosition(); pos;)
        back.push_back(l.GetPrev(pos));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), fwd);
    EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1, 0}), back);

    POSITION three = l.Find(3);
    ASSERT_NE(nullptr, three);
    l.InsertBefore(three, 30);
    l.InsertAfter(three, 31);
    l.InsertAfter(l.GetTailPosition(), 99);
    EXPECT_EQ(99, l.GetTail());
    // The list is now 0, 1, 2, 30, 3, 31, 4, 5, 99, so index 5 holds 31.
    EXPECT_EQ(31, l.GetAt(l.FindIndex(5)));
    EXPECT_EQ(nullptr, l.FindIndex(l.GetCount()));
    l.AddTail(3);
    // The search starts after the given position, so it finds the 3 just added at the tail and not
    // the one it started from.
    POSITION second = l.Find(3, three);
    EXPECT_NE(nullptr, second);
    EXPECT_NE(three, second);
    EXPECT_EQ(nullptr, l.Find(3, second));
    EXPECT_EQ(0, l.RemoveHead());
    EXPECT_EQ(3, l.RemoveTail());
    // Nine elements, plus the added 3, less the two just removed.
    EXPECT_EQ(8, l.GetCount());
}

TEST(CListTest, RemovalDuringIteration)
{
    {
        CList<Tracked, const Tracked&> l(4);
        for (int i = 0; i < 20; ++i)
            l.AddTail(Tracked(i));
        for (POSITION pos = l.GetHeadPosition(); pos;) {
            // The position is saved before GetNext moves pos on. Removing the saved node then
            // leaves the walk intact, because pos already points to the next one.
            POSITION cur = pos;
            if (l.GetNext(pos).v % 2 == 0)
                l.RemoveAt(cur);
        }
        std::vector<int> left;
        for (POSITION pos = l.GetHeadPosition(); pos;)
            left.push_back(l.GetNext(pos).v);
        EXPECT_EQ((std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}), left);
        EXPECT_EQ(10, Tracked::live);
        // Freed nodes are reused; removing everything releases the blocks.
        for (int i = 0; i < 10; ++i)
            l.AddHead(Tracked(100 + i));
        EXPECT_EQ(109, l.GetHead().v);
        while (!l.IsEmpty())
            l.RemoveAt(l.GetTailPosition());
        EXPECT_EQ(0, Tracked::live);
        // An emptied list must be usable again; its single element is both head and tail.
        l.AddTail(Tracked(5));
        EXPECT_EQ(l.GetHead().v, l.GetTail().v);
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(CListTest, StringAndPointerLists)
{
    CStringList s;
    s.AddTail("b");
    s.AddHead("a");
    s.AddTail(&s); // appending itself copies it once
    ASSERT_EQ(4, s.GetCount());
    std::vector<std::string> all;
    for (POSITION pos = s.GetHeadPosition(); pos;)
        all.push_back(static_cast<LPCSTR>(s.GetNext(pos)));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "a", "b"}), all);
    // The search runs from the head, so it finds the first "b" and not the copy at index 3.
    EXPECT_EQ(s.FindIndex(1), s.Find("b"));

    CStringList front;
    front.AddTail("x");
    front.AddTail("y");
    // The other list goes in front as a block and keeps its order: x before y.
    s.AddHead(&front);
    EXPECT_STREQ("x", s.GetHead());
    EXPECT_STREQ("y", s.GetAt(s.FindIndex(1)));

    CPtrList p;
    int v = 0;
    POSITION pos = p.AddTail(&v);
    p.SetAt(pos, nullptr);
    EXPECT_EQ(nullptr, p.GetHead());
    // A stored null can be searched for: the result is the position of that element, not the null
    // that stands for "not found".
    EXPECT_EQ(pos, p.Find(nullptr));
}

TEST(CMapTest, CollidingCustomKeys)
{
    CellMap m;
    // With so few buckets and sixteen equal hashes per column, lookups must tell the keys in a
    // chain apart by operator==.
    m.InitHashTable(17);
    // Rows 0..15 of one column hash alike, so each column fills one bucket chain.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 16; ++row)
            m[Cell{row, col}] = row * 10 + col;
    EXPECT_EQ(48, m.GetCount());
    int v = -1;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 16; ++row) {
            ASSERT_TRUE(m.Lookup(Cell{row, col}, v));
            EXPECT_EQ(row * 10 + col, v);
        }
    // The row after the last one stored, so the key must be reported as missing.
    EXPECT_FALSE(m.Lookup(Cell{16, 0}, v));
    // Remove from the head, middle and end of a chain.
    EXPECT_TRUE(m.RemoveKey(Cell{0, 1}));
    EXPECT_TRUE(m.RemoveKey(Cell{7, 1}));
    EXPECT_TRUE(m.RemoveKey(Cell{15, 1}));
    EXPECT_FALSE(m.RemoveKey(Cell{15, 1}));
    EXPECT_FALSE(m.Lookup(Cell{7, 1}, v));
    ASSERT_TRUE(m.Lookup(Cell{8, 1}, v));
    EXPECT_EQ(81, v);
    // Setting a key that exists replaces its value without adding an entry, so the count below
    // stays at 48 less the 3 removed.
    m.SetAt(Cell{8, 1}, -8);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(-8, (m[Cell{8, 1}]));
    EXPECT_EQ(45, m.GetCount());

    std::set<std::pair<int, int>> seen;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        Cell k;
        int val;
        m.GetNextAssoc(pos, k, val);
        // insert reports false for a key already in the set, so a repeated visit fails right here.
        EXPECT_TRUE(seen.insert({k.row, k.col}).second) << "visited twice";
    }
    EXPECT_EQ(45u, seen.size());

    // Rehashing with entries keeps them all.
    m.InitHashTable(5);
    EXPECT_EQ(5u, m.GetHashTableSize());
    EXPECT_EQ(45, m.GetCount());
    ASSERT_TRUE(m.Lookup(Cell{3, 2}, v));
    EXPECT_EQ(32, v);
}

TEST(CMapTest, RemovalDuringIterationVisitsEachOnce)
{
    CMap<DWORD, DWORD, Tracked, const Tracked&> m(3);
    m.InitHashTable(7);
    for (DWORD i = 0; i < 60; ++i)
        m.SetAt(i * 16, Tracked(static_cast<int>(i))); // keys >> 4 spread over buckets
    // A multiset keeps repeats. Its size of 60, together with 60 different keys, shows that each
    // entry was visited exactly once.
    std::multiset<DWORD> visited;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        DWORD k;
        Tracked t;
        m.GetNextAssoc(pos, k, t);
        visited.insert(k);
        // k and t are copies and pos has already moved on, so the entry can go. Values divisible
        // by 3 stay, which leaves 20 of the 60.
        if (t.v % 3 != 0)
            m.RemoveKey(k); // the entry just returned
    }
    EXPECT_EQ(60u, visited.size());
    EXPECT_EQ(60u, std::set<DWORD>(visited.begin(), visited.end()).size());
    EXPECT_EQ(20, m.GetCount());
    // Removing the rest while walking empties the map and frees everything.
    for (POSITION pos = m.GetStartPosition(); pos;) {
        DWORD k;
        Tracked t;
        m.GetNextAssoc(pos, k, t);
        m.RemoveKey(k);
    }
    EXPECT_TRUE(m.IsEmpty());
    // The local t is gone after each round too, so anything counted here would still be held by
    // the map.
    EXPECT_EQ(0, Tracked::live);
    EXPECT_EQ(nullptr, m.GetStartPosition());
}

TEST(CMapTest, EmptyMapsAndDefaults)
{
    CMapStringToString s;
    // Starts with a known text, to show that a failed lookup leaves the output argument alone.
    CString out("unchanged");
    EXPECT_EQ(nullptr, s.GetStartPosition());
    EXPECT_FALSE(s.Lookup("x", out));
    EXPECT_STREQ("unchanged", out);
    EXPECT_FALSE(s.RemoveKey("x"));
    s.RemoveAll();
    EXPECT_TRUE(s[CString("new")].IsEmpty()) << "operator[] inserts an empty value";
    EXPECT_EQ(1, s.GetCount());

    s.SetAt("Key", "upper");
    s.SetAt("key", "lower");
    s.SetAt("key", "replaced");
    // The three keys are "new", "Key" and "key"; the second SetAt on "key" only replaced its
    // value.
    EXPECT_EQ(3, s.GetCount()) << "text keys compare with case";
    ASSERT_TRUE(s.Lookup("Key", out));
    EXPECT_STREQ("upper", out);
    ASSERT_TRUE(s.Lookup("key", out));
    EXPECT_STREQ("replaced", out);
    LPCSTR stored = nullptr;
    char probe[] = "Key";
    // LookupKey hands out the map's own copy of the key. The probe is a separate array, so
    // comparing the two addresses below shows that the result is not just the argument passed
    // back.
    ASSERT_TRUE(s.LookupKey(probe, stored));
    EXPECT_NE(probe, stored);
    EXPECT_STREQ("Key", stored);

    CMapStringToPtr sp;
    sp.InitHashTable(17);
    int a = 0;
    sp["a"] = &a;
    void* got = nullptr;
    EXPECT_TRUE(sp.Lookup("a", got));
    EXPECT_EQ(&a, got);
    EXPECT_FALSE(sp.Lookup("b", got));

    CMapPtrToPtr pp;
    // The map stores the bare addresses, and removing the key leaves the objects behind them
    // untouched.
    pp.SetAt(&a, &sp);
    EXPECT_TRUE(pp.Lookup(&a, got));
    EXPECT_EQ(&sp, got);
    EXPECT_TRUE(pp.RemoveKey(&a));
    EXPECT_TRUE(pp.IsEmpty());
    EXPECT_EQ(nullptr, pp.GetStartPosition());
}
