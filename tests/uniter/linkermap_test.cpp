/*
 * Feeds small linker maps from memory to ReadMapRamTop and checks the highest address it returns.
 * The table settles which lines count as addresses; the last test moves one such line through a
 * long map.
 */
#include "uniter/linkermap.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct TMapCase {
    const char* Name;
    std::string Map;
    int32_t Top;
};

// GoogleTest calls this to show the parameter of a failing case; without it, the struct's raw
// bytes would be printed.
void PrintTo(const TMapCase& c, std::ostream* os) {
    *os << c.Name;
}

class LinkerMapTest : public ::testing::TestWithParam<TMapCase> {};

TEST_P(LinkerMapTest, FindsTheHighestExternalRamAddress) {
    std::istringstream map(GetParam().Map);
    EXPECT_EQ(ReadMapRamTop(map), GetParam().Top);
}

const std::string kLong(400, 'L');

// A line counts when it starts with two spaces, a capital X, a colon, four hex digits of either
// case and a capital H, nine characters in all. What follows them does not matter. With no such
// line the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkerMapTest,
    ::testing::Values(
        TMapCase{"empty", "", 0},
        TMapCase{"highest_of_several",
                 "  X:0010H  PUBLIC  a\n  X:07C0H  PUBLIC  b\n  X:0100H  PUBLIC  c\n", 0x7C0},
        TMapCase{"crlf_lines", "  X:0010H  a\r\n  X:0ABCH  b\r\n", 0xABC},
        TMapCase{"lower_case_digits", "  X:0abcH  b\n", 0xABC},
        TMapCase{"other_memory_spaces", "  C:0F00H  main\n  D:0080H  v\n  I:00FFH  s\n", 0},
        TMapCase{"nine_characters_without_line_end", "  X:0010H\n  X:0200H", 0x200},
        TMapCase{"eight_characters_are_no_address", "  X:0200", 0},
        TMapCase{"wrong_markers", "  x:0900H\n  X;0900H\n  X:0900h\n   X:0900H\n", 0},
        TMapCase{"not_hex", "  X:09G0H\n  X: 900H\n", 0},
        TMapCase{"long_line_does_not_end_the_scan", kLong + "\n  X:0300H  late\n", 0x300},
        TMapCase{"long_address_line_counts", "  X:0400H" + kLong + "\n", 0x400},
        TMapCase{"highest_possible", "  X:FFFFH  top\n", 0xFFFF},
        TMapCase{"line_feeds_only", "\n\n\n", 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// The map is read in chunks: an address line across a chunk border counts.
TEST(LinkerMap, AddressLineAcrossChunksCounts) {
    // The address line starts one past the line feed: with 8185 it fills offsets 8186 to 8194 and
    // crosses 8192, with 8191 it starts right at 8192. The larger values do the same around 65536.
    for (std::size_t before : {8185u, 8190u, 8191u, 8192u, 8200u, 65520u, 65524u, 65529u, 65534u,
                               65535u, 65536u, 65544u}) {
        std::string map(before, ' ');
        map += "\n  X:0123H  v\n";
        std::istringstream in(map);
        EXPECT_EQ(ReadMapRamTop(in), 0x123) << before;
    }
}

}  // namespace
