/*
 * Fills and frees low-memory blocks to pin down what LowAlloc gives: an end at or below 4 GiB,
 * zeroed bytes and a slot that leads back to the same pointer. The float table test then checks
 * the byte layout of a table that is reached through such a slot.
 */
#include "blocks/common/lowmemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/common/floattable.h"
#include "tests/support/testname.h"

namespace {

constexpr std::uintptr_t k4GiB = std::uintptr_t{1} << 32;

// Sizes on both sides of the cell boundaries and of the largest cell.
class TLowAllocTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TLowAllocTest, BlockFitsASlotIsZeroedAndComesBackZeroed) {
    std::size_t size = GetParam();
    // The second round follows a fill with 0xA5 and a free, so a reused cell that was not zeroed
    // again would show.
    for (int round = 0; round < 2; ++round) {
        auto* p = static_cast<unsigned char*>(LowAlloc(size));
        ASSERT_NE(p, nullptr);
        auto address = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_LE(address + size, k4GiB);
        EXPECT_EQ(LowFromSlot(LowToSlot(p)), p);
        EXPECT_TRUE(std::all_of(p, p + size, [](unsigned char c) { return c == 0; }));
        std::memset(p, 0xA5, size);
        LowFree(p);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TLowAllocTest,
                         ::testing::Values(1, 16, 17, 48, 509, 8176, 8177, 200000),
                         [](const auto& info) { return RowName(info.param, "_bytes"); });

TEST(LowAlloc, LiveBlocksDoNotOverlap) {
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (std::size_t i = 0; i < 3000; ++i) {
        // Sizes from 1 to 700 in mixed order: i = 18 gives 667, i = 19 gives 4.
        std::size_t size = 1 + (i * 37) % 700;
        auto* p = static_cast<unsigned char*>(LowAlloc(size));
        ASSERT_NE(p, nullptr);
        // Blocks stay live until the second loop has read them, so a later fill that reaches into
        // an earlier block is seen there.
        std::memset(p, int(i & 0xFF), size);
        blocks.emplace_back(p, size);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        auto [p, size] = blocks[i];
        EXPECT_TRUE(std::all_of(p, p + size, [&](unsigned char c) { return c == (i & 0xFF); }))
            << "block " << i << " was overwritten";
    }
    for (auto [p, size] : blocks) LowFree(p);
}

TEST(LowAlloc, NothingForZeroBytes) {
    EXPECT_EQ(LowAlloc(0), nullptr);
    LowFree(nullptr);
}

TEST(FloatTable, CountIsASignedByte) {
    struct TRow {
        int Count;
        bool Made;
    };
    // Zero points still make a table, so Empty means that there is no table; 127 is the largest
    // count a signed byte holds.
    for (TRow row :
         {TRow{0, true}, TRow{1, true}, TRow{127, true}, TRow{128, false}, TRow{-1, false}}) {
        TFloatTable table = TFloatTable::Create(row.Count);
        EXPECT_EQ(!table.Empty(), row.Made) << row.Count;
        if (table.Empty()) {
            EXPECT_EQ(table.Count(), 0);
            continue;
        }
        EXPECT_EQ(table.Count(), row.Count);
        for (int i = 0; i < row.Count; ++i) table.Set(i, float(i) + 0.5f);
        // The floats follow the count byte without padding.
        auto* bytes = static_cast<unsigned char*>(table.Data());
        for (int i = 0; i < row.Count; ++i) {
            float v;
            // Float 3 starts at offset 13, which may be misaligned for a float, so its bytes are
            // copied out.
            std::memcpy(&v, bytes + 1 + 4 * i, 4);
            EXPECT_EQ(v, float(i) + 0.5f);
        }
        EXPECT_EQ(TFloatTable::FromSlot(table.Slot()).Data(), table.Data());
        table.Free();
        EXPECT_TRUE(table.Empty());
    }
}

}  // namespace
