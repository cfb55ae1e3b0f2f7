/*
 * Checks how copies between network devices are ordered, merged and written, first on a
 * TTransferTable alone and then through a whole export. Records sort by source network,
 * destination network and source address. A copy into the master joins the record before it when
 * both of its addresses continue that record and the summed length stays within the quant. The
 * export tests expect the same record format in t.bin, behind three zero bytes.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/translator/tables/tablefixture.h"
#include "translator/transfer.h"

// Found by the test framework beside TTransfer, so failures print records.
void PrintTo(const TTransfer& t, std::ostream* os) {
    *os << "{" << t.Length << " from " << t.SourceNet << ":" << std::hex << t.SourceAddress
        << " to " << std::dec << t.DestNet << ":" << std::hex << t.DestAddress << std::dec << "}";
}

namespace {

using tablestest::Bytes;
using tablestest::kDeviceFace;
using tablestest::TableLibrary;
using tablestest::TTables;
using tablestest::Word;

// added is in the order of the Add calls, table in the order the records must end up in. A
// TTransfer row reads length, source network, source address, destination network, destination
// address.
struct MergeCase {
    const char* name;
    int32_t quant;  // the master is network number 1
    std::vector<TTransfer> added;
    std::vector<TTransfer> table;
};

void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixTransferTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(GorlixTransferTable, KeepsOrderAndMergesCopiesIntoTheMaster) {
    const auto& c = GetParam();
    TTransferTable table;
    // Set before the first Add, because merging is settled as each copy arrives: the same three
    // copies at quant 6 end as one record when added in address order, but as two when the middle
    // one comes last.
    table.SetMaster(1, c.quant);
    for (const TTransfer& copy : c.added) table.Add(copy);
    EXPECT_EQ(table.Records(), c.table);
}

// Three INT values of slave 2 at 0x10, 0x12, 0x14 copied to the master at
// 0x40, 0x42, 0x44.
const std::vector<TTransfer> kThreeInts = {
    {2, 2, 0x10, 1, 0x40}, {2, 2, 0x12, 1, 0x42}, {2, 2, 0x14, 1, 0x44}};

// In the middle-copy row, 0x12 joins 0x10 to make four bytes, but the record at 0x14 is not tried
// again, though six would fit. In the backwards row, 0x10 and 0x12 stand apart until four bytes at
// 0x14 join 0x12, giving 6, and that record then joins 0x10, giving 8, exactly the quant. Copies
// with equal keys are both kept, the newer in front.
INSTANTIATE_TEST_SUITE_P(
    Copies, GorlixTransferTable,
    ::testing::Values(
        MergeCase{"QuantTwoMergesNothing", 2, kThreeInts, kThreeInts},
        MergeCase{
            "QuantFourMergesAPair", 4, kThreeInts, {{4, 2, 0x10, 1, 0x40}, {2, 2, 0x14, 1, 0x44}}},
        MergeCase{"QuantSixMergesAll", 6, kThreeInts, {{6, 2, 0x10, 1, 0x40}}},
        MergeCase{"QuantZeroMergesNothing", 0, kThreeInts, kThreeInts},
        MergeCase{"IntoASlaveNeverMerged",
                  8,
                  {{2, 2, 0x10, 3, 0x40}, {2, 2, 0x12, 3, 0x42}},
                  {{2, 2, 0x10, 3, 0x40}, {2, 2, 0x12, 3, 0x42}}},
        MergeCase{"DestinationsApart",
                  8,
                  {{2, 2, 0x10, 1, 0x40}, {2, 2, 0x12, 1, 0x50}},
                  {{2, 2, 0x10, 1, 0x40}, {2, 2, 0x12, 1, 0x50}}},
        MergeCase{"LowerSourceAddedLaterGoesInFront",
                  8,
                  {{2, 2, 0x12, 1, 0x42}, {2, 2, 0x10, 1, 0x40}},
                  {{2, 2, 0x10, 1, 0x40}, {2, 2, 0x12, 1, 0x42}}},
        MergeCase{"MiddleCopyJoinsOnlyTheOneBeforeIt",
                  6,
                  {{2, 2, 0x10, 1, 0x40}, {2, 2, 0x14, 1, 0x44}, {2, 2, 0x12, 1, 0x42}},
                  {{4, 2, 0x10, 1, 0x40}, {2, 2, 0x14, 1, 0x44}}},
        MergeCase{"MergedCopyMergesOnBackwards",
                  8,
                  {{2, 2, 0x12, 1, 0x42}, {2, 2, 0x10, 1, 0x40}, {4, 2, 0x14, 1, 0x44}},
                  {{8, 2, 0x10, 1, 0x40}}},
        MergeCase{"SameSourceNetOnly",
                  8,
                  {{2, 2, 0x10, 1, 0x40}, {2, 3, 0x12, 1, 0x42}},
                  {{2, 2, 0x10, 1, 0x40}, {2, 3, 0x12, 1, 0x42}}},
        MergeCase{"BySourceNetThenDestinationNetThenAddress",
                  8,
                  {{1, 5, 0x01, 1, 0x70},
                   {1, 2, 0x09, 3, 0x60},
                   {1, 2, 0x03, 3, 0x50},
                   {1, 2, 0x09, 1, 0x30}},
                  {{1, 2, 0x09, 1, 0x30},
                   {1, 2, 0x03, 3, 0x50},
                   {1, 2, 0x09, 3, 0x60},
                   {1, 5, 0x01, 1, 0x70}}},
        MergeCase{"EqualKeysNewestFirst",
                  8,
                  {{2, 2, 0x10, 1, 0x40}, {2, 2, 0x10, 1, 0x60}},
                  {{2, 2, 0x10, 1, 0x60}, {2, 2, 0x10, 1, 0x40}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GorlixTransferTable, WritesCountAndSevenByteRecords) {
    TTransferTable table;
    table.SetMaster(1, 4);
    for (const TTransfer& copy : kThreeInts) table.Add(copy);
    table.Add({1, 7, 0xABCD, 9, 0x1234});
    std::ostringstream out;
    ASSERT_TRUE(table.Write(out).Ok());
    // Quant 4 merges the first two INT values and leaves the third. The copy from network 7 sorts
    // last and does not go to the master, so the count is 3 and the output 2 + 3 * 7 = 23 bytes.
    EXPECT_EQ(out.str(), Word(3) + Bytes({4, 2}) + Word(0x10) + Bytes({1}) + Word(0x40) +
                             Bytes({2, 2}) + Word(0x14) + Bytes({1}) + Word(0x44) + Bytes({1, 7}) +
                             Word(0xABCD) + Bytes({9}) + Word(0x1234));
}

TEST(GorlixTransferTable, MoreCopiesThanTheCountHoldsFail) {
    TTransferTable table;
    table.SetMaster(1, 0);
    // Network 3 is not the master, so none of these merge and the table holds 65535 records, the
    // largest count a 16-bit word can take.
    for (int32_t i = 0; i < 65535; ++i) table.Add({1, 2, i, 3, i});
    std::ostringstream full;
    ASSERT_TRUE(table.Write(full).Ok());
    EXPECT_EQ(full.str().substr(0, 2), Word(0xFFFF));
    table.Add({1, 2, 65535, 3, 0});
    std::ostringstream over;
    TResult written = table.Write(over);
    EXPECT_FALSE(written.Ok());
    EXPECT_NE(written.Error.find("transfer table: 65536 records"), std::string::npos)
        << written.Error;
    // The count has to be checked before anything goes out, so that a failed Write leaves the
    // stream empty.
    EXPECT_EQ(over.str(), "");
}

// A master with three INT inputs fed from three INT outputs of a slave:
// the slave's outputs lie at 0x100, 0x102, 0x104 and the master's inputs
// (class N) at 0x100, 0x102, 0x104.
const char* const kFedMaster = R"(<A><I>1</I>
<A><I>2</I><T>DEVICE</T><F>DEV</F><Y>MASTER</Y><U>1</U>
 <A><I>3</I><F>F</F><P><I>1</I><N>IN</N><P>1</P><B>6</B></P></A>
 <A><I>4</I><F>F</F><P><I>1</I><N>IN</N><P>1</P><B>7</B></P></A>
 <A><I>5</I><F>F</F><P><I>1</I><N>IN</N><P>1</P><B>8</B></P></A>
</A>
<A><I>9</I><T>DEVICE</T><F>DEV</F><U>2</U>
 <A><I>6</I><F>V</F><P><I>1</I><N>OUT</N></P></A>
 <A><I>7</I><F>V</F><P><I>1</I><N>OUT</N></P></A>
 <A><I>8</I><F>V</F><P><I>1</I><N>OUT</N></P></A>
</A></A>)";

struct QuantCase {
    int quant;
    std::string records;
};

class GorlixTransferFile : public ::testing::TestWithParam<QuantCase> {};

TEST_P(GorlixTransferFile, LinkedValuesMergeUpToTheMastersQuant) {
    const auto& c = GetParam();
    std::string face = kDeviceFace;
    // 16 is the length of the element being replaced: 7 for the opening tag, 1 for the digit, 8
    // for the closing tag. If kDeviceFace spelled it otherwise, find would return npos and replace
    // would throw.
    face.replace(face.find("<QUANT>4</QUANT>"), 16,
                 "<QUANT>" + std::to_string(c.quant) + "</QUANT>");
    TTables tables(TableLibrary(face), kFedMaster);
    ASSERT_TRUE(tables.Write().Ok());
    EXPECT_EQ(tables.File("t.bin"), Bytes({0, 0, 0}) + c.records);
}

std::string Copy(int length, int from, int to) {
    return Bytes({length, 2}) + Word(from) + Bytes({1}) + Word(to);
}

// At quant 4 the values at 0x100 and 0x102 merge, and 0x104 would make 6, so it stays alone. Quant
// 100 gives the same as 6, since the whole run is only six bytes long.
INSTANTIATE_TEST_SUITE_P(
    Quants, GorlixTransferFile,
    ::testing::Values(QuantCase{2, Word(3) + Copy(2, 0x100, 0x100) + Copy(2, 0x102, 0x102) +
                                       Copy(2, 0x104, 0x104)},
                      QuantCase{4, Word(2) + Copy(4, 0x100, 0x100) + Copy(2, 0x104, 0x104)},
                      QuantCase{6, Word(1) + Copy(6, 0x100, 0x100)},
                      QuantCase{100, Word(1) + Copy(6, 0x100, 0x100)}),
    [](const auto& info) { return "Quant" + std::to_string(info.param.quant); });

}  // namespace
