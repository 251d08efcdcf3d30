/*
 * Checks CxList, a linked list of addresses with a built-in cursor that is shared by walking,
 * seeking, indexed access and removal. The tests therefore follow where each call leaves the
 * cursor and its index, since the next call starts from there. GetFirst starts a walk and GetNext
 * continues it until null; adding or removing during a walk moves the cursor too.
 */
#include "common/misc/CxList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {
// Only the addresses serve as elements; the values are not read.
int a = 1, b = 2, c = 3;

std::vector<void*> Walk(CxList& list)
{
    std::vector<void*> out;
    // Null can mark the end because Add refuses it as an element. The walk moves the list's
    // cursor, so it disturbs any other walk going on.
    for (void* p = list.GetFirst(); p; p = list.GetNext())
        out.push_back(p);
    return out;
}

} // namespace

TEST(CxList, GetNextOnEmptyAndSingleElementListReturnsNone)
{
    CxList list;
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetNext(), nullptr);
    list.Add(&a);
    EXPECT_EQ(list.GetFirst(), &a);
    EXPECT_EQ(list.GetNext(), nullptr);
}

TEST(CxList, AddRejectsNoneAndMakesTheNewNodeTheCursor)
{
    CxList list;
    EXPECT_EQ(list.Add(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.Add(&a), 1);
    EXPECT_EQ(list.Add(&b), 1);
    EXPECT_EQ(list.GetFirst(), &a);
    // The cursor was on the first node; adding takes it to the new last one, so the walk ends
    // without visiting &b.
    list.Add(&c); // adding during a walk moves the cursor to the tail
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetCursorIndex(), 2u);
}

TEST(CxList, RemovingAMiddleNodeRenumbersAndLeavesTheCursorOnItsSuccessor)
{
    CxList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    // Adding left the cursor on &c at index 2. Removing &b moves it to &b's successor, the same
    // &c, whose index is now 1.
    EXPECT_EQ(list.Remove(&b, false), 1);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.FindNode(&a)->nIndex, 0u);
    EXPECT_EQ(list.FindNode(&c)->nIndex, 1u);
    ASSERT_NE(list.GetCursor(), nullptr);
    EXPECT_EQ(list.GetCursor()->data, &c);
    EXPECT_EQ(list.GetCursorIndex(), 1u);
    EXPECT_EQ(list.GetNext(), nullptr);
}

TEST(CxList, RemovingTheTailLeavesNoCursorAndANewWalkStartsAtTheHead)
{
    CxList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(list.Remove(&c, false), 1);
    EXPECT_EQ(list.GetCursor(), nullptr);
    // The index stays at 2, one past the last remaining node, while the cursor itself is null.
    EXPECT_EQ(list.GetCursorIndex(), 2u);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetFirst(), &a);
    EXPECT_EQ(list.GetNext(), &b);
    EXPECT_EQ(list.GetNext(), nullptr);
}

TEST(CxList, GetAtWorksAfterTheCursorFellOffTheTail)
{
    CxList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Remove(&c, false);
    // With no current node there is nothing to step from, so GetAt has to find another starting
    // point.
    EXPECT_EQ(list.GetAt(0), &a);
    list.Remove(&b, false);
    EXPECT_EQ(list.GetAt(0), &a);
    // One element is left, so index 1 is already out of range and gives null.
    EXPECT_EQ(list.GetAt(1), nullptr);
}

TEST(CxList, SeekOfAMissingAddressLeavesTheCursor)
{
    CxList list;
    list.Add(&a);
    list.Add(&b);
    list.GetFirst();
    // A failed search must not lose the place of a walk in progress.
    EXPECT_FALSE(list.Seek(&c));
    EXPECT_EQ(list.GetCursor()->data, &a);
    EXPECT_TRUE(list.Seek(&b));
    EXPECT_EQ(list.GetCursorIndex(), 1u);
    EXPECT_EQ(list.GetNext(), nullptr);
}

TEST(CxList, DuplicateAddressesAreFoundAtTheirFirstNode)
{
    CxList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    EXPECT_EQ(list.FindNode(&a)->nIndex, 0u);
    // Removes one node, not every node with this address: of a, b, a the first goes and b, a
    // remain.
    EXPECT_EQ(list.Remove(&a, false), 1);
    EXPECT_EQ(Walk(list), (std::vector<void*>{&b, &a}));
    EXPECT_EQ(list.Contains(&a), 1);
    EXPECT_EQ(list.Contains(nullptr), 0);
    EXPECT_EQ(list.Remove(&c, false), 0);
}

TEST(CxList, GetAtWalksBothWaysFromTheCursor)
{
    CxList list;
    int items[10];
    for (int& item : items)
        list.Add(&item);
    // The cursor is at index 9 after the adding. The indexes asked for lie before it, before it
    // again and then after it, so steps in both directions are needed.
    EXPECT_EQ(list.GetAt(7), &items[7]);
    EXPECT_EQ(list.GetAt(2), &items[2]);
    EXPECT_EQ(list.GetAt(9), &items[9]);
    // The index is out of range, and the cursor stays on the node found before.
    EXPECT_EQ(list.GetAt(10), nullptr);
    EXPECT_EQ(list.GetCursorIndex(), 9u);
}

TEST(CxList, RemoveAllFreesElementsOnlyWhenAsked)
{
    CxList list;
    list.Add(std::malloc(16)); // freed by RemoveAll(true); a leak checker would see it otherwise
    list.Add(std::malloc(16));
    // Only right for elements from malloc that nobody else will free: the list gives back their
    // memory along with its own nodes.
    list.RemoveAll(true);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetFirst(), nullptr);

    list.Add(&a);
    list.RemoveAll(false); // &a is not heap memory: freeing it would crash
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetCursor(), nullptr);
}

TEST(CxListDeathTest, ABrokenCursorStopsWithTheInvariantText)
{
    CxList list;
    list.Add(&a);
    list.Add(&b);
    list.GetFirst();
    // Corrupt the cursor's node index the way a stray write would.
    const_cast<CxList::Node*>(list.GetCursor())->nIndex = 5;
    // The call runs in a child process, which must end with this text on its error output. The
    // text is part of the check, so renaming either member in the list means changing it here.
    EXPECT_DEATH(list.GetAt(1), "m_pCurr->nIndex==m_nFindIndex");
}
