// The identity index must answer exactly as the walk over the tree does.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "simulator/simu/identityindex.h"
#include "tests/simulator/simu/modeltext.h"

using namespace simu;

namespace {

// The walk the index stands for: the first block with the ID, then its first
// parameter with the ID.
TPars* Walk(TAlgoBlock* root, int32_t blockId, int32_t parId) {
    TAlgoBlock* block = root->FindById(blockId);
    return block ? block->FindPar(parId) : nullptr;
}

// A tree where identities repeat: blocks sharing an ID, parameters sharing
// one within a block and across blocks, elements without ID.
std::string RepeatingTree(std::mt19937& random, int blocks) {
    std::string text = "<A><I>0</I>";
    int open = 0;
    for (int b = 0; b < blocks; ++b) {
        text += "<A>";
        ++open;
        if (random() % 8 != 0) text += "<I>" + std::to_string(random() % 12) + "</I>";
        int pars = static_cast<int>(random() % 5);
        for (int p = 0; p < pars; ++p) {
            text += "<P>";
            if (random() % 8 != 0) text += "<I>" + std::to_string(random() % 6) + "</I>";
            text += "<V>" + std::to_string(b) + "." + std::to_string(p) + "</V></P>";
        }
        // Close some blocks, so the tree has depth and breadth.
        while (open > 0 && random() % 3 == 0) {
            text += "</A>";
            --open;
        }
    }
    while (open-- > 0) text += "</A>";
    return text + "</A>";
}

TEST(IdentityIndex, AnswersAsTheWalk) {
    std::mt19937 random(7);
    for (int tree = 0; tree < 40; ++tree) {
        auto root = ReadModelText(RepeatingTree(random, 30));
        ASSERT_NE(root, nullptr);
        TIdentityIndex index;
        index.Build(root.get());
        for (int32_t blockId = -2; blockId < 14; ++blockId)
            for (int32_t parId = -2; parId < 8; ++parId)
                ASSERT_EQ(index.Find(blockId, parId), Walk(root.get(), blockId, parId))
                    << "tree " << tree << " block " << blockId << " parameter " << parId;
        EXPECT_EQ(index.Find(kNoIdentity, 0), nullptr);
        EXPECT_EQ(index.Find(0, kNoIdentity), nullptr);
    }
}

TEST(IdentityIndex, BlockFoundWithoutTheParameterGivesNone) {
    auto root = ReadModelText(
        "<A><I>1</I><A><I>4</I><P><I>1</I></P></A><A><I>4</I><P><I>2</I><V>x</V></P></A></A>");
    ASSERT_NE(root, nullptr);
    TIdentityIndex index;
    index.Build(root.get());
    EXPECT_NE(index.Find(4, 1), nullptr);
    EXPECT_EQ(index.Find(4, 2), nullptr);
    index.Clear();
    EXPECT_EQ(index.Find(4, 1), nullptr);
}

TEST(IdentityIndex, HoldsManyIdentities) {
    std::string text = "<A><I>0</I>";
    for (int b = 1; b <= 3000; ++b)
        text += "<A><I>" + std::to_string(b * 7919) + "</I><P><I>" + std::to_string(b) +
                "</I></P><P><I>-5</I></P></A>";
    auto root = ReadModelText(text + "</A>");
    ASSERT_NE(root, nullptr);
    TIdentityIndex index;
    index.Build(root.get());
    for (int b = 1; b <= 3000; ++b) {
        ASSERT_EQ(index.Find(b * 7919, b), root->FindById(b * 7919)->FindPar(b)) << b;
        ASSERT_NE(index.Find(b * 7919, -5), nullptr);
        ASSERT_EQ(index.Find(b * 7919, b + 1), nullptr);
    }
}

}  // namespace
