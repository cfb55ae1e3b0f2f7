/*
 * Checks the binary form of a list of session records in both directions against one hand-built
 * byte string. Writing must produce exactly those bytes, reading must recover the fields from
 * them, and each shortened form must be refused with a message.
 */
#include "base/sessionrecord.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The second record has 254, 255 and 0xFFFF to show that high values survive unsigned; in the
// first, 0x1234 has two different bytes, so a swapped order would show.
const std::vector<TSessionRecord> kTwo = {{3, 17, 0x1234, 4}, {254, 255, 0xFFFF, 1}};
// Built by hand from the layout: count, then NETNUM, record, address, size.
const std::string kTwoBytes("\x00\x02"
                            "\x03\x11\x12\x34\x04"
                            "\xFE\xFF\xFF\xFF\x01",
                            12);

TEST(SessionRecords, WritesCountThenFiveBytesPerRecordMostSignificantFirst) {
    std::ostringstream out;
    ASSERT_TRUE(WriteSessionRecords(out, kTwo));
    EXPECT_EQ(out.str(), kTwoBytes);
}

TEST(SessionRecords, MoreThanTheCountHoldsWritesNothing) {
    std::ostringstream out;
    // The two-byte count ends at 65535; 65536 would wrap to 0, so the call must refuse before it
    // writes even the count.
    EXPECT_FALSE(WriteSessionRecords(out, std::vector<TSessionRecord>(65536, kTwo[0])));
    EXPECT_TRUE(out.str().empty());
    EXPECT_TRUE(WriteSessionRecords(out, std::vector<TSessionRecord>(65535, kTwo[0])));
    // The same stream is used for both calls, so the size also confirms that the refused one left
    // nothing: 2 + 65535 * 5 = 327677 bytes.
    EXPECT_EQ(out.str().size(), 2 + 65535 * kSessionRecordSize);
}

TEST(SessionRecords, ReadsWhatTheLayoutSays) {
    std::vector<TSessionRecord> records;
    std::string error;
    // Bytes behind the last counted record are ignored and are no error.
    ASSERT_TRUE(ReadSessionRecords(kTwoBytes + "tail", records, error)) << error;
    ASSERT_EQ(records.size(), 2u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].NetNum, kTwo[i].NetNum) << i;
        EXPECT_EQ(records[i].Record, kTwo[i].Record) << i;
        EXPECT_EQ(records[i].Address, kTwo[i].Address) << i;
        EXPECT_EQ(records[i].Size, kTwo[i].Size) << i;
    }
}

TEST(SessionRecords, EveryShortPrefixFailsSayingWhy) {
    // Lengths 0 and 1 cut the count itself; 2 to 11 hold a count of 2 but too few bytes for two
    // records. The full 12 are left out, as they read correctly.
    for (size_t length = 0; length < kTwoBytes.size(); ++length) {
        std::vector<TSessionRecord> records;
        std::string error;
        EXPECT_FALSE(ReadSessionRecords(kTwoBytes.substr(0, length), records, error)) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
}

}  // namespace
