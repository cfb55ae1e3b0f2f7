/*
 * Checks the chain functions on objects that report their own destruction. A table drives one
 * parameterized test: a row's letters become a chain, one removal or move is run on it, and the
 * return value, the remaining order and the captions of the freed objects are compared with the
 * row. The two globals that record destruction are shared by the rows, so they must be reset
 * before a chain is changed. Plain tests after the table cover lookups by index, prototypes and a
 * fresh object.
 */
#include "model/onedirect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the objects freed, so that a removal that frees nothing (or the
// wrong object) shows.
int Freed = 0;
std::string FreedCaptions;

class TItem : public TOneDirect {
  public:
    explicit TItem(const char* caption) { SetCaption(caption); }
    // The derived destructor runs before the base one, so the caption can still be read here.
    ~TItem() override {
        ++Freed;
        FreedCaptions += GetCaption();
    }
};

// A chain of one object per letter, "" for an empty one.
TItem* MakeChain(const std::string& letters) {
    TItem* head = nullptr;
    for (char letter : letters) ChainAppendTo(new TItem(std::string(1, letter).c_str()), head);
    return head;
}

std::string Letters(const TItem* head) {
    std::string letters;
    for (const TItem* item = head; item; item = ChainNext(item)) letters += item->GetCaption();
    return letters;
}

enum TOp { Remove, RemoveStranger, MoveUp, MoveDown };

// Before and After spell the chain one letter per object. Freed is the text expected in
// FreedCaptions, not the global count of that name, and Index has no effect on a RemoveStranger
// row.
struct TChainCase {
    const char* Name;
    const char* Before;
    TOp Op;
    int32_t Index;
    bool Result;
    const char* After;
    const char* Freed;
};

class ChainChange : public testing::TestWithParam<TChainCase> {};

TEST_P(ChainChange, RelinksAndFrees) {
    const TChainCase& row = GetParam();
    TItem* head = MakeChain(row.Before);
    // Clearing the chain at the end of an earlier row was counted too, so the record starts afresh
    // here.
    Freed = 0;
    FreedCaptions.clear();
    bool result = false;
    switch (row.Op) {
        case Remove:
            result = ChainRemove(ChainItemAt(head, row.Index), head);
            break;
        case RemoveStranger: {
            TItem* other = MakeChain("X");
            result = ChainRemove(other, head);
            EXPECT_EQ(Freed, 0);
            // The refused object is still the test's to free; the record is reset afterwards
            // because this delete would otherwise appear as freed by the removal.
            delete other;
            Freed = 0;
            FreedCaptions.clear();
            break;
        }
        case MoveUp:
            result = ChainMoveUp(row.Index, head);
            break;
        case MoveDown:
            result = ChainMoveDown(row.Index, head);
            break;
    }
    EXPECT_EQ(result, row.Result);
    EXPECT_EQ(Letters(head), row.After);
    EXPECT_EQ(FreedCaptions, row.Freed);
    EXPECT_EQ(ChainCount(head), static_cast<int32_t>(std::string(row.After).size()));
    ChainClear(head);
    EXPECT_EQ(head, nullptr);
}

// Indexes count from 0. UpMiddle moves C at 2 of ABCD in front of B, and DownMiddle moves B at 1
// behind C, so both give ACBD. UpBeyondEnd uses 3 on ABC, where there is a predecessor but no
// object to move. Moves that involve index 0 change the head, which is why it is passed by
// reference.
const TChainCase kChainChanges[] = {
    {"RemoveFirst", "ABC", Remove, 0, true, "BC", "A"},
    {"RemoveMiddle", "ABC", Remove, 1, true, "AC", "B"},
    {"RemoveLast", "ABC", Remove, 2, true, "AB", "C"},
    {"RemoveOnly", "A", Remove, 0, true, "", "A"},
    {"RemoveNothing", "AB", Remove, 5, false, "AB", ""},
    {"RemoveFromEmpty", "", Remove, 0, false, "", ""},
    {"RemoveStranger", "AB", RemoveStranger, 0, false, "AB", ""},
    {"UpAtZero", "ABC", MoveUp, 0, false, "ABC", ""},
    {"UpNegative", "ABC", MoveUp, -1, false, "ABC", ""},
    {"UpSecondChangesHead", "ABC", MoveUp, 1, true, "BAC", ""},
    {"UpLast", "ABCD", MoveUp, 3, true, "ABDC", ""},
    {"UpMiddle", "ABCD", MoveUp, 2, true, "ACBD", ""},
    {"UpBeyondEnd", "ABC", MoveUp, 3, false, "ABC", ""},
    {"UpFarBeyondEnd", "ABC", MoveUp, 9, false, "ABC", ""},
    {"DownFirstChangesHead", "ABC", MoveDown, 0, true, "BAC", ""},
    {"DownMiddle", "ABCD", MoveDown, 1, true, "ACBD", ""},
    {"DownBeforeLast", "ABC", MoveDown, 1, true, "ACB", ""},
    {"DownLast", "ABC", MoveDown, 2, false, "ABC", ""},
    {"DownBeyondEnd", "ABC", MoveDown, 7, false, "ABC", ""},
    {"DownNegative", "ABC", MoveDown, -1, false, "ABC", ""},
    {"DownInEmpty", "", MoveDown, 0, false, "", ""},
    {"DownOnly", "A", MoveDown, 0, false, "A", ""},
};

// Test names built from the rows must be unique and may not hold spaces, which binds the Name
// column.
INSTANTIATE_TEST_SUITE_P(Chains, ChainChange, testing::ValuesIn(kChainChanges),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Chain, IndexLookups) {
    TItem* head = MakeChain("ABC");
    TItem* other = MakeChain("XY");
    struct {
        int32_t Index;
        const char* Caption;  // nullptr: no object
    } rows[] = {{0, "A"}, {2, "C"}, {3, nullptr}, {-1, nullptr}, {100, nullptr}};
    for (const auto& row : rows) {
        TItem* item = ChainItemAt(head, row.Index);
        if (!row.Caption) {
            EXPECT_EQ(item, nullptr) << row.Index;
            continue;
        }
        ASSERT_NE(item, nullptr) << row.Index;
        EXPECT_EQ(item->GetCaption(), row.Caption);
        EXPECT_EQ(ChainIndexOf(head, item), row.Index);
        EXPECT_TRUE(ChainContains(head, item));
    }
    EXPECT_EQ(ChainCount(head), 3);
    EXPECT_EQ(ChainCount(static_cast<TItem*>(nullptr)), 0);
    EXPECT_EQ(ChainItemAt(static_cast<TItem*>(nullptr), 0), nullptr);
    // Identity, not caption: another chain's object with the same caption.
    TItem twin("A");
    EXPECT_EQ(ChainIndexOf(head, other), -1);
    EXPECT_EQ(ChainIndexOf(head, &twin), -1);
    EXPECT_FALSE(ChainContains(head, &twin));
    EXPECT_EQ(ChainIndexOf(head, nullptr), -1);
    ChainClear(head);
    ChainClear(other);
}

TEST(Chain, PrototypeFollowsCopies) {
    TItem* head = MakeChain("AB");
    TItem* first = head;
    TItem outsider("X");
    // A fresh object is its own prototype.
    EXPECT_EQ(first->GetPrototypeObj(), first);
    EXPECT_TRUE(ChainContainsPrototype(head, first));
    EXPECT_FALSE(ChainContainsPrototype(head, &outsider));

    outsider.SetComment("note");
    first->CopyFrom(outsider);
    EXPECT_EQ(first->GetCaption(), "X");
    EXPECT_EQ(first->GetComment(), "note");
    EXPECT_EQ(first->GetPrototypeObj(), &outsider);
    // The question is about the prototype of first, now outsider, and not about first, which is in
    // the chain.
    EXPECT_FALSE(ChainContainsPrototype(head, first));
    outsider.CopyFrom(*ChainItemAt(head, 1));
    // Here the prototype is B of this chain, so the answer is yes for an object outside it.
    EXPECT_TRUE(ChainContainsPrototype(head, &outsider));
    ChainClear(head);
}

TEST(Chain, FreshObject) {
    TItem item("");
    EXPECT_EQ(item.GetPID(), 0);
    EXPECT_EQ(item.GetOwner(), nullptr);
    EXPECT_EQ(item.GetNext(), nullptr);
    EXPECT_TRUE(item.GetComment().empty());
}

}  // namespace
