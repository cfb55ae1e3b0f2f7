/*
 * Writes result streams into memory and checks their bytes, then reads them back whole and cut off
 * at each possible length. A stream is one count byte followed by records, each with a four-byte
 * header and its data. The reader's record list, its Truncated flag and IsWhole are checked
 * together, because a cut inside a header and a cut inside the data show up differently. A
 * separate table of cases covers picking the note lines out of a report's text.
 */
#include "base/resultstream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The count is passed separately and not taken from the records, so tests can write one that
// differs from the number of records.
std::string Stream(std::initializer_list<std::pair<int, std::string>> records, int count) {
    std::ostringstream out;
    WriteResultCount(out, count);
    for (const auto& [number, data] : records) {
        std::string error;
        EXPECT_TRUE(WriteResultRecord(out, number, data, &error)) << error;
    }
    return out.str();
}

// The explicit lengths are needed because the bytes include zeros: built from a plain literal, the
// string would end at the first one. The image has 5 + 64 = 69 bytes, the message is five zeros
// and then text, and the empty record is the five zeros alone.
const std::string kImage = std::string("\x00\x10\x00\x00\x40", 5) + std::string(64, 'c');
const std::string kMessage = std::string(5, '\0') + "Error: overflow\r\n";
const std::string kEmpty(5, '\0');

TEST(ResultStream, RecordIsNumberThreeByteLittleEndianLengthAndData) {
    std::string data(0x012345, 'd');
    std::string bytes = Stream({{7, data}}, 300);
    ASSERT_EQ(bytes.size(), 1 + 4 + data.size());
    // 300 is 0x12C, and its low byte 0x2C is 44.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 44) << "a count of 300 keeps its low byte";
    // Record number 7, then the length 0x012345 with its lowest byte first: 45, 23, 01. Three
    // different bytes make a swapped order visible.
    EXPECT_EQ(bytes.substr(1, 4), std::string("\x07\x45\x23\x01", 4));
    EXPECT_EQ(bytes.substr(5), data);
}

TEST(ResultStream, DataLongerThanTheLengthFieldIsAnError) {
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(WriteResultRecord(out, 1, std::string(kMaxRecordLength, 'a'), &error));
    // Drops the bytes of the accepted record, so the final check sees only what the refused call
    // wrote.
    out.str("");
    EXPECT_FALSE(WriteResultRecord(out, 1, std::string(kMaxRecordLength + 1, 'a'), &error));
    EXPECT_NE(error.find("longer than a record holds"), std::string::npos) << error;
    EXPECT_EQ(out.str(), "") << "nothing of the record may be written";
}

TEST(ResultStream, ReaderTellsTheRecordsApartAndReadsOnBehindEmptyOnes) {
    // The count is 2 although four records follow: the reader must go on to the end of the data
    // and not stop at the count.
    std::string bytes = Stream({{1, kImage}, {255, kEmpty}, {2, kMessage}, {254, "report\n"}}, 2);
    TResultStream stream = ReadResultStream(bytes);
    EXPECT_EQ(stream.Count, 2);
    EXPECT_FALSE(stream.Truncated);
    ASSERT_EQ(stream.Records.size(), 4u);
    const std::pair<int, TRecordKind> expected[] = {{1, TRecordKind::DeviceImage},
                                                    {255, TRecordKind::Empty},
                                                    {2, TRecordKind::DeviceMessage},
                                                    {254, TRecordKind::Report}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(stream.Records[i].Number, expected[i].first);
        EXPECT_EQ(KindOf(stream.Records[i]), expected[i].second) << "record " << i;
    }
    EXPECT_EQ(stream.Records[2].Data, kMessage);
    EXPECT_EQ(stream.Records[3].Data, "report\n");
}

// Every prefix of a stream reads the whole records it holds, then at most
// one short record, and nothing past the end.
TEST(ResultStream, EveryPrefixReadsCleanly) {
    std::string bytes = Stream({{1, kImage}, {255, kEmpty}, {254, "report"}}, 1);
    // Offsets just behind each record: 1 + 4 + 69 = 74, then 74 + 4 + 5 = 83, then 83 + 4 + 6 =
    // 93. They have to be adjusted whenever the records above change.
    const std::size_t ends[] = {1 + 4 + kImage.size(), 1 + 8 + kImage.size() + 5, bytes.size()};
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        TResultStream stream = ReadResultStream(std::string_view(bytes).substr(0, length));
        std::size_t whole = std::count_if(std::begin(ends), std::end(ends),
                                          [&](std::size_t end) { return end <= length; });
        std::size_t read = 0;
        for (const auto& record : stream.Records) read += 4 + record.Data.size();
        // Headers, data and the count byte may not add up to more than was given. At length 76 two
        // bytes of a header are left over; a record for them would make the sum 78, so a cut
        // inside a header must yield no record.
        EXPECT_LE(read + (length > 0 ? 1 : 0), length);
        // A short record is listed and flagged by Truncated, so it is subtracted. A cut inside a
        // header leaves the flag false, and only IsWhole then tells that the stream is incomplete.
        EXPECT_EQ(stream.Records.size() - (stream.Truncated ? 1 : 0), whole) << length;
        // Without even a count byte the count is -1, which a real count of 0 to 255 cannot be.
        EXPECT_EQ(stream.Count, length == 0 ? -1 : 1);
        // Whole only at the count byte or the end of a record.
        bool atEnd = length == 1 || std::find(std::begin(ends), std::end(ends), length) != std::end(ends);
        EXPECT_EQ(stream.IsWhole(), atEnd) << length;
    }
}

struct TNotesCase {
    const char* Name;
    std::string Report;
    std::vector<std::string> Notes;
};

void PrintTo(const TNotesCase& c, std::ostream* os) {
    *os << c.Name;
}

// A rule is a line of exactly 57 dashes; the cases below show that 58 dashes do not make one.
const std::string kRule(57, '-');

class ReportNotesTest : public testing::TestWithParam<TNotesCase> {};

// The lines ahead of the first rule are the report's notes; a report without
// a rule has none, whatever it says.
TEST_P(ReportNotesTest, AreTheLinesBeforeTheFirstRule) {
    const TNotesCase& c = GetParam();
    std::vector<std::string> notes;
    // Each note is copied into a string so that the list can be compared with the expected one.
    for (std::string_view note : ReportNotes(c.Report)) notes.emplace_back(note);
    EXPECT_EQ(notes, c.Notes);
}

// Carriage returns are not part of a note, empty lines are left out, and a rule ending in CR LF
// still counts. Text between two rules gives no notes. Name becomes the test's name, so it must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportNotesTest,
    testing::Values(
        TNotesCase{"AllBuilt", kRule + "\n-----\r\nDevice 1 (<<CTRL51>>)\r\n\n\n", {}},
        TNotesCase{"TwoNotes",
                   "Io (IOX8, network number 3) gets no image\nPump (IOX8) gets none\n" + kRule +
                       "\n-----\r\nDevice 3\r\n",
                   {"Io (IOX8, network number 3) gets no image", "Pump (IOX8) gets none"}},
        TNotesCase{"CrLfAndEmptyLines", "\r\nnote\r\n\n" + kRule + "\r\nnot a note\n", {"note"}},
        TNotesCase{"OnlyTheFirstRuleCounts",
                   "note\n" + kRule + "\nDevice 1\n" + kRule + "\nDevice 2\n",
                   {"note"}},
        TNotesCase{"NoRule", "a report\nof another kind\n", {}},
        TNotesCase{"ALongerLineIsNoRule", "note\n" + kRule + "-\nmore\n", {}},
        TNotesCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
