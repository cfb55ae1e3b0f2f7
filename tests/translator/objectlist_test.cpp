#include "translator/objectlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

#include "xml/xmlreader.h"

namespace {

class TItem : public TListedObject {
  public:
    static TItem* Create() { return Make<TItem>(); }
    void DefineFields() override {
        const TXMLFieldDesc rows[] = {FieldInt("VALUE", 'V', &FValue)};
        RegisterFields(rows);
    }
    int32_t FValue = 0;
};

// Leaves its items pending: nothing adopts them until the list is asked.
class THolder : public TXMLParent {
  public:
    void DefineFields() override {
        const TXMLFieldDesc rows[] = {FItems.Field("ITEM", 'I')};
        RegisterFields(rows);
    }
    TObjectList<TItem> FItems;
};

// Reads count items valued 1..count into a fresh holder.
void ReadItems(THolder& holder, int count) {
    std::string text = "<r>";
    for (int i = 1; i <= count; ++i) text += "<I><V>" + std::to_string(i) + "</V></I>";
    text += "</r>";
    std::istringstream in(text);
    TXMLElement* root = TXMLElement::Read(in);
    ASSERT_NE(root, nullptr);
    holder.DefineFields();
    EXPECT_TRUE(holder.ReadElement(root));
    TXMLElement::Free(root);
}

// Whichever end a caller takes first, both belong to the same storage, also
// when taking one of them adopts pending items and the vector grows.
TEST(GorlixObjectList, EndsTakenInEitherOrderSpanThePendingItems) {
    for (int count : {1, 3, 40}) {
        THolder endFirst;
        ReadItems(endFirst, count);
        auto last = endFirst.FItems.end();
        auto first = endFirst.FItems.begin();
        EXPECT_EQ(std::distance(first, last), count) << count;

        THolder found;
        ReadItems(found, count);
        auto hit = std::find_if(found.FItems.begin(), found.FItems.end(),
                                [&](const auto& item) { return item->FValue == count; });
        ASSERT_NE(hit, found.FItems.end()) << count;
        EXPECT_EQ((*hit)->FValue, count);
    }
}

}  // namespace
