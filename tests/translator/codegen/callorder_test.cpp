#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/translator/codegen/codegenfixture.h"

namespace {

using namespace codegentest;

struct OrderCase {
    const char* name;
    std::string blocks;  // the blocks of one DEV device
    const char* order;   // IDs of the RUN unit's calls
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixCallOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(GorlixCallOrder, CallsEveryBlockOnceAfterTheBlocksThatFeedIt) {
    const OrderCase& c = GetParam();
    TRun run(TestLibrary(), Project(Device(2, "DEV", c.blocks)));
    ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;
    EXPECT_EQ(CallOrder(run.Output("xm0.c")), c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Diagrams, GorlixCallOrder,
    ::testing::Values(
        OrderCase{"ChainInTreeOrder", Step(3) + Step(4, 3) + Step(5, 4), "3 4 5"},
        // One walk per link that points backwards.
        OrderCase{"ChainAgainstTreeOrder", Step(3, 4) + Step(4, 5) + Step(5), "5 4 3"},
        // A block fed from later in the tree waits for the next walk, but one
        // fed from earlier in the same walk follows at once.
        OrderCase{"NextWalkKeepsTreeOrder",
                  Step(3, 6) + Step(4, 5) + Step(5) + Step(6) + Step(7, 5), "5 6 7 3 4"},
        // Neither of a feedback pair is ready: the first block of the loop met
        // in the tree is forced, and the rest follow in data-flow order.
        OrderCase{"FeedbackPairForced", Step(3, 4) + Step(4, 3) + Step(5, 4), "3 4 5"},
        OrderCase{"FeedbackLoopForcedInTreeOrder", Step(3, 5) + Step(4, 3) + Step(5, 4), "3 4 5"},
        // The forced walk does not look at feeders: a reader of the pair that
        // comes first in the tree is called before the pair.
        OrderCase{"ReaderOfAPairForcedFirst", Step(3, 5) + Step(4, 5) + Step(5, 4), "3 4 5"},
        // A member of the pair fed by a called sibling goes first, even when
        // the other member comes first in the tree.
        OrderCase{"FeedbackPairStartedFromACalledSibling", Step(3) + Step(4, 5) + Step(5, 4, 3),
                  "3 5 4"},
        // The sibling walk starts one block in every list of children.
        OrderCase{"SiblingWalkInEveryList",
                  Group(3, Step(4) + Step(5, 6, 4) + Step(6, 5)) +
                      Group(7, Step(8) + Step(9, 10, 8) + Step(10, 9)),
                  "4 8 5 9 6 10"},
        // A link across containers is a feeder all the same.
        OrderCase{"FeederInAnotherContainer", Group(3, Step(4, 5)) + Step(5), "5 4"},
        OrderCase{"SelfFeedback", Step(3, 3) + Step(4, 3), "3 4"},
        // A block of the later unit is called in that unit's turn, after the
        // whole first unit; its readers in the first unit are forced.
        OrderCase{"FeederOfALaterUnit", Step(3, 4) + Block("LATE", 4) + Step(5, 3), "3 5 4"}),
    TRowName());

// The walks over the tree as they are described, one walk at a time, on a
// plain model of the diagram: the reference the generator must agree with.
struct RefBlock {
    int id;
    int parent;  // index, -1 for the device
    bool group;
    bool late;
    int in;   // index of the feeding block, -1 for none
    int in2;  // the same
    std::vector<int> children;
};

std::string ReferenceOrder(std::vector<RefBlock>& blocks, const std::vector<int>& top) {
    std::vector<bool> called(blocks.size(), false);
    std::string order;
    auto call = [&](int i) {
        called[static_cast<std::size_t>(i)] = true;
        order +=
            (order.empty() ? "" : " ") + std::to_string(blocks[static_cast<std::size_t>(i)].id);
    };
    for (bool lateUnit : {false, true}) {
        auto takesPart = [&](int i) {
            const RefBlock& b = blocks[static_cast<std::size_t>(i)];
            return !b.group && b.late == lateUnit && !called[static_cast<std::size_t>(i)];
        };
        auto feeders = [&](int i) {
            const RefBlock& b = blocks[static_cast<std::size_t>(i)];
            return std::vector<int>{b.in, b.in2};
        };
        std::function<void(const std::vector<int>&, bool&)> ready =
            [&](const std::vector<int>& list, bool& any) {
                for (int i : list) {
                    bool waiting = false;
                    for (int f : feeders(i))
                        if (f >= 0 && !called[static_cast<std::size_t>(f)]) waiting = true;
                    if (takesPart(i) && !waiting) {
                        call(i);
                        any = true;
                    }
                    ready(blocks[static_cast<std::size_t>(i)].children, any);
                }
            };
        std::function<bool(const std::vector<int>&, bool)> sibling =
            [&](const std::vector<int>& list, bool forced) {
                bool any = false;
                for (int i : list) {
                    bool fedBySibling = false;
                    for (int f : feeders(i))
                        if (f >= 0 && called[static_cast<std::size_t>(f)] &&
                            blocks[static_cast<std::size_t>(f)].parent ==
                                blocks[static_cast<std::size_t>(i)].parent)
                            fedBySibling = true;
                    if (takesPart(i) && (forced || fedBySibling)) {
                        call(i);
                        any = true;
                        break;
                    }
                    any = sibling(blocks[static_cast<std::size_t>(i)].children, forced) || any;
                }
                return any;
            };
        for (;;) {
            bool any = true;
            while (any) {
                any = false;
                ready(top, any);
            }
            if (sibling(top, false) || sibling(top, true)) continue;
            break;
        }
    }
    return order;
}

std::string ExportOf(const std::vector<RefBlock>& blocks, const std::vector<int>& list) {
    std::string text;
    for (int i : list) {
        const RefBlock& b = blocks[static_cast<std::size_t>(i)];
        auto id = [&](int f) { return f < 0 ? 0 : blocks[static_cast<std::size_t>(f)].id; };
        text += b.group ? Group(b.id, ExportOf(blocks, b.children))
                        : Block(b.late ? "LATE" : "STEP", b.id, id(b.in), id(b.in2),
                                ExportOf(blocks, b.children));
    }
    return text;
}

TEST(GorlixCallOrder, AgreesWithTheTreeWalksOnRandomDiagrams) {
    std::mt19937 random(20240617);
    for (int round = 0; round < 60; ++round) {
        int count = 2 + static_cast<int>(random() % 14);
        std::vector<RefBlock> blocks;
        std::vector<int> top;
        for (int i = 0; i < count; ++i) {
            // Containers may hold blocks, and so may function blocks.
            int parent = static_cast<int>(random() % static_cast<unsigned>(i + 2)) - 1;
            if (parent >= i) parent = -1;
            RefBlock b{10 + i, parent, random() % 5 == 0, random() % 6 == 0, -1, -1, {}};
            blocks.push_back(b);
            (parent < 0 ? top : blocks[static_cast<std::size_t>(parent)].children).push_back(i);
        }
        for (auto& b : blocks) {
            if (b.group) continue;
            auto pick = [&](unsigned chance) {
                int f = static_cast<int>(random() % static_cast<unsigned>(count));
                return random() % 10 < chance && !blocks[static_cast<std::size_t>(f)].group ? f
                                                                                            : -1;
            };
            b.in = pick(6);
            b.in2 = pick(3);
        }
        // A group without function keeps its place only with children.
        for (auto& b : blocks)
            if (b.group && b.children.empty()) b.group = false;
        std::string diagram = ExportOf(blocks, top);
        TRun run(TestLibrary(), Project(Device(2, "DEV", diagram)));
        ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;
        ASSERT_EQ(CallOrder(run.Output("xm0.c")), ReferenceOrder(blocks, top)) << diagram;
    }
}

TEST(GorlixCallOrder, NeverWaitsForABlockOfAnotherDevice) {
    TRun run(TestLibrary(),
             Project(Device(2, "DEV", Step(4, 3) + Step(3, 9)) + Device(8, "DEV", Step(9), 2)));
    ASSERT_TRUE(run.Result().Ok()) << run.Result().Error;
    EXPECT_EQ(CallOrder(run.Output("xm0.c")), "3 4");
    EXPECT_EQ(CallOrder(run.Output("xm1.c")), "9");
}

}  // namespace
