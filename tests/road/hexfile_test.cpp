// The linker's Intel HEX output read into a code image.
#include "tools/sdcc-stage/hexfile.h"

#include <gtest/gtest.h>

#include "tests/support/testname.h"

namespace {

TEST(IntelHex, PlacesEachByteAtItsAddressAndFillsGaps) {
    // The first record holds 3 bytes for 0x4040, and its bytes add up to 0x10B, so the checksum is
    // 0x100 - 0x0B = 0xF5. The second puts 2 bytes at 0x4048. The image therefore ends at 0x4049,
    // has 0x404A bytes, and 0x4043 to 0x4047 are a gap. Both line endings are accepted.
    const THexImage image = ReadIntelHex(
        ":03404000024046F5\r\n"
        ":02404800AABB11\n"
        ":00000001FF\n");
    ASSERT_TRUE(image.Ok) << image.Error;
    ASSERT_EQ(image.Bytes.size(), 0x404Au);
    EXPECT_EQ(image.LowestAddress, 0x4040u);
    EXPECT_EQ(image.Bytes[0x4040], 0x02);
    EXPECT_EQ(image.Bytes[0x4042], 0x46);
    EXPECT_EQ(image.Bytes[0x4043], 0xFF);
    EXPECT_EQ(image.Bytes[0x4049], 0xBB);
    EXPECT_EQ(image.Bytes[0], 0xFF);
}

TEST(IntelHex, ExtendedLinearAddress) {
    const THexImage image = ReadIntelHex(":020000040001F9\n:0100100055 9A\n:00000001FF\n");
    EXPECT_FALSE(image.Ok);  // a blank inside a record
    const THexImage good = ReadIntelHex(":020000040001F9\n:01001000559A\n:00000001FF\n");
    ASSERT_TRUE(good.Ok) << good.Error;
    // The type 04 record sets the upper 16 address bits to 1: 0x10000 + 0x0010 = 0x10010.
    EXPECT_EQ(good.LowestAddress, 0x10010u);
    EXPECT_EQ(good.Bytes.size(), 0x10011u);
}

struct TBad {
    const char* Name;
    const char* Text;
    const char* Error;
};

class BadIntelHex : public testing::TestWithParam<TBad> {};

TEST_P(BadIntelHex, Fails) {
    const THexImage image = ReadIntelHex(GetParam().Text);
    EXPECT_FALSE(image.Ok);
    EXPECT_EQ(image.Error, GetParam().Error);
    // A failed read hands out no partial image.
    EXPECT_TRUE(image.Bytes.empty());
}

// Lines count from 1, and empty text reports 0. In the last case the base 0x0100 gives address
// 0x1000000, and the data record is blamed, not the one setting the base.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadIntelHex,
    testing::Values(
        TBad{"checksum", ":03404000024046F6\n:00000001FF\n", "line 1: checksum mismatch"},
        TBad{"no_end", ":03404000024046F5\n", "line 1: no end record"},
        TBad{"empty", "", "line 0: no end record"},
        TBad{"length", ":05404000024046F5\n", "line 1: record length does not match its data"},
        TBad{"no_colon", "03404000024046F5\n", "line 1: not a hex record"},
        TBad{"not_hex", ":0340400002404GF5\n", "line 1: not a hex record"},
        TBad{"record_type", ":00000006FA\n", "line 1: unknown record type"},
        TBad{"beyond_the_device", ":020000040100F9\n:01000000FF00\n:00000001FF\n",
             "line 2: address beyond the device address range"}),
    NameFrom<&TBad::Name>);

TEST(IntelHex, EveryPrefixFailsCleanly) {
    const std::string text = ":03404000024046F5\n:02404800AABB11\n:00000001FF\n";
    // Stops before the prefix that lacks only the final line feed, because its end record is
    // already complete.
    for (size_t n = 0; n + 1 < text.size(); ++n) EXPECT_FALSE(ReadIntelHex(text.substr(0, n)).Ok);
}

}  // namespace
