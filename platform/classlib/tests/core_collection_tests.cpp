/*
 * Checks the array, list and map classes through their public calls: how they grow, what new
 * elements hold, how positions move and what removal leaves behind. Each test builds its own
 * container and carries it through a chain of changes, so an expected size or index depends on the
 * steps before it. The element types range from plain numbers and pointers to strings and a
 * caller's own struct, which shows whether elements are constructed and copied properly.
 */
#include <gtest/gtest.h>
#include <classlib/core.h>
#include <vector>

TEST(Array, GrowsZeroFilledAndInsertsPastTheEnd)
{
    CDWordArray a;
    a.SetSize(3);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0] + a[1] + a[2], 0u);
    // Index 5 in an array of 3 stretches it to 6, with zeros at 3 and 4.
    a.SetAtGrow(5, 7);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[4], 0u);
    EXPECT_EQ(a.GetUpperBound(), 5);
    // The two nines land at 8 and 9, and the gap at 6 and 7 is filled with zeros.
    a.InsertAt(8, 9, 2);            // past the end: grows
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a[6], 0u);
    EXPECT_EQ(a[9], 9u);
    a.InsertAt(0, 1);
    EXPECT_EQ(a[0], 1u);
    // The 7 stood at index 5 and moved up by one with the insertion at the front.
    EXPECT_EQ(a[6], 7u);
    // Takes 6 of 11 elements and leaves 7, 0, 0, 9, 9; the next removal then cuts off the two
    // nines.
    a.RemoveAt(0, 6);
    EXPECT_EQ(a[0], 7u);
    a.RemoveAt(3, 99);              // clipped at the end
    EXPECT_EQ(a.GetSize(), 3);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(Array, StringElementsLiveAndDieWithTheArray)
{
    CStringArray a;
    CString shared("kept");
    for (int i = 0; i < 100; i++)
        a.Add(shared);
    a.Add("literal");
    // The argument lies in storage that the insertion moves or reallocates, so its value must
    // survive that. The array goes from 101 to 103 elements.
    a.InsertAt(1, a[100], 2);       // an element of the array itself
    EXPECT_STREQ(a[1], "literal");
    EXPECT_STREQ(a[3], "kept");
    a.SetAtGrow(a.GetSize(), a[0]);
    EXPECT_STREQ(a[a.GetUpperBound()], "kept");
    // Appending the array to itself must use the size from before the call: 104 becomes 208.
    a.Append(a);
    EXPECT_EQ(a.GetSize(), 208);
    a.RemoveAt(0, 200);
    a.FreeExtra();
    EXPECT_EQ(a.GetSize(), 8);
    EXPECT_STREQ(shared, "kept");

    CStringArray b;
    b.Copy(a);
    // Copy has to give independent elements, so changing b must not show in a.
    b[0] = "changed";
    EXPECT_STRNE(a[0], "changed");
}

// Has no constructor or initializer for id, so a zero there comes from the array and not from the
// struct.
struct Record {
    int id;
    CString name;
};

TEST(Array, RecordsOfTheCaller)
{
    CArray<Record, Record&> a;
    a.SetSize(2, 16);
    EXPECT_EQ(a[1].id, 0);
    EXPECT_TRUE(a[1].name.IsEmpty());
    Record r{5, CString("five")};
    a.Add(r);
    a.RemoveAt(0);
    // Two empty records and the added one make three; removing the first moves the added one from
    // index 2 to 1.
    EXPECT_EQ(a[1].id, 5);
    EXPECT_STREQ(a[1].name, "five");
}

TEST(List, HeadTailAndPositions)
{
    CPtrList list;
    int v[5];
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail(&v[1]);
    list.AddTail(&v[2]);
    POSITION first = list.AddHead(&v[0]);
    list.InsertAfter(list.GetTailPosition(), &v[4]);
    // The list is v0, v1, v2, v4 at this point, so index 3 is v4 and v3 goes in front of it.
    list.InsertBefore(list.FindIndex(3), &v[3]);

    std::vector<void*> order;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        order.push_back(list.GetNext(pos));
    EXPECT_EQ(order, (std::vector<void*>{&v[0], &v[1], &v[2], &v[3], &v[4]}));

    order.clear();
    for (POSITION pos = list.GetTailPosition(); pos;)
        order.push_back(list.GetPrev(pos));
    EXPECT_EQ(order.front(), &v[4]);

    EXPECT_EQ(list.Find(&v[0]), first);
    // The search begins after the given position, so the only match, at first itself, is not
    // found.
    EXPECT_EQ(list.Find(&v[0], first), nullptr);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    list.RemoveAt(list.Find(&v[2]));
    EXPECT_EQ(list.RemoveHead(), &v[0]);
    EXPECT_EQ(list.RemoveTail(), &v[4]);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHead(), &v[1]);
    EXPECT_EQ(list.GetTail(), &v[3]);
    list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(List, NodesAreReusedAcrossBlocks)
{
    // A block size of 3 makes 50 additions span many blocks, and the removals give nodes back for
    // the next round.
    CStringList list(3);
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 50; i++) {
            CString s;
            s.Format("%d", i);
            list.AddTail(s);
        }
        for (int i = 0; i < 25; i++)
            list.RemoveHead();
        EXPECT_EQ(list.GetCount(), 25 + round * 25);
        // Each round adds 50 and removes 25 from the front. Round 0 leaves 25 to 49; round 1 uses
        // up that rest, so the head is "0"; round 2 removes 0 to 24 again and the head is "25".
        EXPECT_STREQ(list.GetHead(), round == 1 ? "0" : "25");
    }
    CStringList other;
    other.AddTail("x");
    // Puts the 75 strings in front of "x", which stays the tail.
    other.AddHead(&list);
    EXPECT_EQ(other.GetCount(), 76);
    EXPECT_STREQ(other.GetTail(), "x");
    EXPECT_NE(other.Find("49"), nullptr);
}

TEST(Map, LookupReplaceRemoveAndVisitAll)
{
    CMapStringToPtr map;
    int v[100];
    for (int i = 0; i < 100; i++) {
        CString key;
        key.Format("key%d", i);
        map.SetAt(key, &v[i]);
    }
    // Replaces the value under an existing key, so the count stays at 100.
    map.SetAt("key7", &v[8]);
    EXPECT_EQ(map.GetCount(), 100);
    void* p = nullptr;
    EXPECT_TRUE(map.Lookup("key7", p));
    EXPECT_EQ(p, &v[8]);
    EXPECT_FALSE(map.Lookup("KEY7", p));    // keys are case-sensitive
    EXPECT_TRUE(map.RemoveKey("key7"));
    EXPECT_FALSE(map.RemoveKey("key7"));

    int seen = 0;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value;
        map.GetNextAssoc(pos, key, value);
        // Skips the three letters of "key" to get the number. The entry whose value was replaced
        // is already removed, so each remaining key matches its own index.
        EXPECT_EQ(value, &v[atoi((LPCSTR)key + 3)]);
        seen++;
    }
    EXPECT_EQ(seen, 99);
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(Map, TemplateWithOwnHashSize)
{
    CMap<DWORD, DWORD, CString, LPCSTR> map;
    map.InitHashTable(101);
    EXPECT_EQ(map.GetHashTableSize(), 101u);
    map[10] = "ten";
    // 1616 is 16 times 101, the table size chosen above.
    map[1616] = "far";                  // shares a bucket with 0
    map[0] = "zero";
    EXPECT_STREQ(map[10], "ten");
    // Reading through the index operator inserts an empty entry, which makes the fourth key after
    // 10, 1616 and 0.
    EXPECT_TRUE(map[5].IsEmpty());      // added on first use
    EXPECT_EQ(map.GetCount(), 4);
    CString s;
    EXPECT_TRUE(map.Lookup(1616, s));
    EXPECT_STREQ(s, "far");
    EXPECT_TRUE(map.RemoveKey(0));
    // Removing one entry of a shared bucket must leave the other reachable.
    EXPECT_TRUE(map.Lookup(1616, s));
}
