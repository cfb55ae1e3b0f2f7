/*
 * Exercises a linked list of untyped pointers in which each node may carry a function that frees
 * its item. With single characters as items, the contents of a list read as a string: Fill builds
 * a list from one, Items walks it back into one, and FreeLogged records which items were freed and
 * in what order. Lists still alive when a test ends log their items too, so SetUp empties the
 * shared log before the next test.
 */
#include "xml/ptrlist.h"
#include "tests/support/testname.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Items are the characters of a string; owned ones log their freeing.
std::vector<char> gFreed;

void FreeLogged(void* item) {
    // The log entry has to come first, since the character is read from the item that the next
    // line deletes.
    gFreed.push_back(*static_cast<char*>(item));
    delete static_cast<char*>(item);
}

class ListTest : public ::testing::Test {
  protected:
    void SetUp() override { gFreed.clear(); }

    void Fill(TPtrList& list, const std::string& items, bool owned) {
        for (char c : items) list.Add(new char(c), owned ? FreeLogged : nullptr);
    }
    // Walks the chain by nodes (not through the cursor) so that Last and
    // Count are checked against it.
    static std::string Items(const TPtrList& list) {
        std::string out;
        for (TListNode* node = list.GetNode(0); node; node = node->GetNext())
            out += *static_cast<char*>(node->GetItem());
        EXPECT_EQ(static_cast<int32_t>(out.size()), list.GetCount());
        return out;
    }
};

TEST_F(ListTest, NoneItemIsNotAdded) {
    TPtrList list;
    EXPECT_EQ(list.Add(nullptr, FreeLogged), nullptr);
    EXPECT_EQ(list.AddFirst(nullptr, FreeLogged), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ListTest, ClearFreesOwnedItemsOnceInOrder) {
    TPtrList list;
    Fill(list, "abc", true);
    list.Clear();
    EXPECT_EQ(std::string(gFreed.begin(), gFreed.end()), "abc");
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetNode(0), nullptr);
    // A second Clear finds no nodes, so no free function may run again.
    list.Clear();
    EXPECT_EQ(gFreed.size(), 3u);
}

TEST_F(ListTest, BorrowedItemsStayWithTheCaller) {
    char a = 'a';
    {
        TPtrList list;
        // Without a free function the node only borrows the item. Here that is the address of a
        // local variable, which the list's destructor must not delete.
        list.Add(&a);
    }
    EXPECT_TRUE(gFreed.empty());
}

TEST_F(ListTest, CursorGivesTheRightNodeInAnyOrder) {
    TPtrList list;
    Fill(list, "abcdef", true);
    // The order holds single steps forward, the same index twice, jumps ahead and jumps back, so a
    // position remembered from the last call is reused in each of these ways.
    const int32_t order[] = {0, 1, 2, 2, 5, 3, 4, 0, 5, 1};
    for (int32_t i : order) EXPECT_EQ(*list.ItemAs<char>(i), "abcdef"[i]) << i;
    // Index 6 equals the count and is the first one past the end.
    EXPECT_EQ(list.GetNode(6), nullptr);
    EXPECT_EQ(list.GetNode(7), nullptr);
    EXPECT_EQ(list.GetNode(-1), nullptr);
    EXPECT_EQ(list.GetCount(), 6);
    // A change of the chain must not leave a stale cursor behind.
    EXPECT_EQ(*list.ItemAs<char>(2), 'c');
    // The cursor stands on c when c goes. After that d is at index 2, and the new first item z
    // moves it on to 3.
    list.Delete(2);
    EXPECT_EQ(*list.ItemAs<char>(2), 'd');
    list.AddFirst(new char('z'), FreeLogged);
    EXPECT_EQ(*list.ItemAs<char>(3), 'd');
}

TEST_F(ListTest, DeleteKeepsFirstAndLast) {
    TPtrList only;
    Fill(only, "a", true);
    only.Delete(0);
    EXPECT_EQ(Items(only), "");
    only.Add(new char('b'), FreeLogged);  // Last was reset too
    EXPECT_EQ(Items(only), "b");

    TPtrList list;
    Fill(list, "abc", true);
    list.DeleteLast();
    // If Last still pointed at the deleted c, the new d could not be reached from the first node.
    list.Add(new char('d'), FreeLogged);
    EXPECT_EQ(Items(list), "abd");
    // Indexes outside the list are ignored: nothing is removed and nothing is freed.
    list.Delete(3);
    list.Delete(-1);
    EXPECT_EQ(Items(list), "abd");
    // The a comes from the list named only and the c from DeleteLast; the b added to only is still
    // alive.
    EXPECT_EQ(std::string(gFreed.begin(), gFreed.end()), "ac");
    list.Remove(list.GetItem(1));
    list.Remove(&gFreed);  // not in the list
    EXPECT_EQ(Items(list), "ad");
    EXPECT_EQ(list.IndexOf(list.GetItem(1)), 1);
    EXPECT_EQ(list.IndexOf(&gFreed), -1);
}

struct MoveCase {
    const char* start;
    int32_t index;
    int32_t distance;
    const char* result;
    const char* added;  // after a following Add: Last must be right
};

// GoogleTest finds this function by the type of its argument and uses it to print a failing case
// instead of the struct's raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.start << " " << c.index << " " << c.distance;
}

class ListMove : public ListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ListMove, MovesAndStopsAtTheEnds) {
    const MoveCase& c = GetParam();
    TPtrList list;
    Fill(list, c.start, true);
    list.Move(c.index, c.distance);
    EXPECT_EQ(Items(list), c.result);
    list.Add(new char('z'), FreeLogged);
    EXPECT_EQ(Items(list), c.added);
}

// A distance past an end stops at that end: moving a by 5 in abc gives bca, just as 2 would. An
// index outside the list moves nothing. INT32_MIN is there because its negation does not fit an
// int32_t.
const MoveCase kMoveCases[] = {
    {"abc", 0, 1, "bac", "bacz"},         {"abc", 0, -1, "abc", "abcz"},
    {"abc", 2, 1, "abc", "abcz"},         {"abc", 0, 5, "bca", "bcaz"},
    {"abc", 2, -2, "cab", "cabz"},        {"abc", 1, 1, "acb", "acbz"},
    {"abc", 1, -100, "bac", "bacz"},      {"abc", 5, 1, "abc", "abcz"},
    {"abc", 0, INT32_MIN, "abc", "abcz"}, {"", 0, 1, "", "z"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ListMove, ::testing::ValuesIn(kMoveCases), [](const auto& info) {
    // Test names must be unique within the suite, and most cases start from abc, so index and
    // distance have to tell them apart.
    const MoveCase& c = info.param;
    return TestName(c.start) + RowName("_item", c.index, "_by", c.distance);
});

TEST_F(ListTest, SwapWithNextRefusesTheEnds) {
    TPtrList list;
    Fill(list, "ab", true);
    // Index 1 is the last node and has no next one to change places with; -1 names no node.
    EXPECT_FALSE(list.SwapWithNext(1));
    EXPECT_FALSE(list.SwapWithNext(-1));
    EXPECT_TRUE(list.SwapWithNext(0));
    EXPECT_EQ(Items(list), "ba");
    TPtrList empty;
    EXPECT_FALSE(empty.SwapWithNext(0));
}

TEST_F(ListTest, AddListFirstKeepsOrderAndBorrows) {
    TPtrList front, list;
    Fill(front, "ab", true);
    Fill(list, "c", true);
    // The new nodes point at the items of front without owning them, so clearing the list frees c
    // alone.
    list.AddListFirst(front);
    EXPECT_EQ(Items(list), "abc");
    list.Clear();
    EXPECT_EQ(std::string(gFreed.begin(), gFreed.end()), "c");
    EXPECT_EQ(Items(front), "ab");
}

TEST_F(ListTest, AssignFreesOwnedItemsAndBorrows) {
    TPtrList source, list;
    Fill(source, "ab", true);
    Fill(list, "xy", true);
    list.Assign(source);
    EXPECT_EQ(std::string(gFreed.begin(), gFreed.end()), "xy");
    EXPECT_EQ(Items(list), "ab");
    list.Clear();
    EXPECT_EQ(gFreed.size(), 2u);  // a and b still belong to source
    EXPECT_EQ(Items(source), "ab");
}

TEST_F(ListTest, ListWithItselfLosesNothing) {
    TPtrList list;
    Fill(list, "ab", true);
    // Assign normally frees the old items first, as the test above shows. With itself as the
    // source, that would destroy the very items it is about to take.
    list.Assign(list);
    EXPECT_TRUE(gFreed.empty());
    EXPECT_EQ(Items(list), "ab");
    // Each character now sits in two nodes, so a second owner would delete it twice in Clear.
    list.AddListFirst(list);
    EXPECT_EQ(Items(list), "abab");
    list.Clear();
    // Only the original nodes own their items.
    EXPECT_EQ(std::string(gFreed.begin(), gFreed.end()), "ab");
}

}  // namespace
