/*
 * Translates small projects written as XML text and compares the session, memory span, modem and
 * archive tables with bytes worked out by hand. Each test builds a TTables from a library and a
 * project, calls Write, and only then asks for files by name, because the tables do not exist
 * before that. The parameterized suites vary the lists, devices or blocks and check both what a
 * table holds and whether its file is written at all.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/translator/tables/tablefixture.h"
#include "translator/archive.h"

namespace {

using tablestest::Bytes;
using tablestest::kDeviceFace;
using tablestest::TableLibrary;
using tablestest::TTables;
using tablestest::Word;

// The master shows a slave's INT and BOOL outputs on its session list; the
// slave lists the INT output twice.
const char* const kSession = R"(<A><I>1</I>
<A><I>2</I><T>DEVICE</T><F>DEV</F><Y>MASTER</Y><U>1</U>
 <L><N>__S</N><T><P>61</P><B>6</B></T><T><P>62</P><B>6</B></T></L>
</A>
<A><I>5</I><T>DEVICE</T><F>DEV</F><U>2</U>
 <A><I>6</I><F>F</F><P><I>61</I><N>OUT</N></P><P><I>62</I><N>BOUT</N></P></A>
 <L><N>Values</N><T><N>A</N><P>61</P><B>6</B></T><T><N>B</N><P>62</P><B>6</B></T></L>
 <L><N>More</N><T><N>A again</N><P>61</P><B>6</B></T></L>
</A></A>)";

// Slave: BOOL 62 at 0x100, INT 61 at 0x101 (class S, moved by the master's
// session list). Master: cells BOOL at 0x100, INT at 0x101.
TEST(GorlixSessionTable, OneRecordPerListedValueWithTheSlavesRecordNumbers) {
    // The library text is built around kDeviceFace, which the hand-worked addresses depend on.
    TTables tables(TableLibrary(kDeviceFace), kSession);
    ASSERT_TRUE(tables.Write().Ok());
    // After the count, each record holds the device number, the record number in that device's
    // parameter table, an address and the size in bytes. The INT is record 0 of device 2 with 2
    // bytes, the BOOL record 1 with 1 byte.
    EXPECT_EQ(tables.File("ses.bin"), Word(2) + Bytes({2, 0}) + Word(0x101) + Bytes({2}) +
                                          Bytes({2, 1}) + Word(0x100) + Bytes({1}));
    std::string slave = tables.File("p1.bin");
    // A header of 74 bytes, two entries of 38 and two list names of 16. The slave has three list
    // rows, but the INT shown twice takes one entry.
    ASSERT_EQ(slave.size(), 74u + 2 * 38 + 2 * 16);
    EXPECT_EQ(slave[20], 0) << "a slave counts no session entries";
    // An entry starts with the number of its list, followed by the name. "A" from list 0 wins over
    // "A again" from the second list.
    EXPECT_EQ(slave.substr(74, 2), Bytes({0, 'A'}));
    EXPECT_EQ(slave.substr(74 + 38, 2), Bytes({0, 'B'}));
    // The cells are filled from the slave; the BOOL copy, added second with
    // the lower source address, goes in front without merging.
    EXPECT_EQ(tables.File("t.bin"), Bytes({0, 0, 0}) + Word(2) + Bytes({1, 2}) + Word(0x100) +
                                        Bytes({1}) + Word(0x100) + Bytes({2, 2}) + Word(0x101) +
                                        Bytes({1}) + Word(0x101));
}

struct SessionListCase {
    const char* name;
    const char* body;
    int listBlock;  // ID of the block that holds the list taken; 0: none
};

void PrintTo(const SessionListCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixSessionList : public ::testing::TestWithParam<SessionListCase> {};

// The search is checked directly and also through its effect, the presence of the session file.
TEST_P(GorlixSessionList, TheFirstMasterThatHasOneFromTheRoot) {
    const auto& c = GetParam();
    TTables tables(TableLibrary(kDeviceFace), c.body);
    // The pointer leads into the project that tables holds, so it may be used only while tables
    // exists.
    const TParList* list = FindSessionList(*tables.Run().Project().GetRoot());
    ASSERT_TRUE(tables.Write().Ok());
    if (c.listBlock == 0) {
        EXPECT_EQ(list, nullptr);
        // Without a list there is no file at all, which differs from a list with no entries, where
        // the file holds a zero count.
        EXPECT_FALSE(tables.Has("ses.bin"));
        return;
    }
    ASSERT_NE(list, nullptr);
    // Comparing the ID of the owning block tells which of several candidates was taken.
    EXPECT_EQ(list->GetBlock()->GetID(), c.listBlock);
    EXPECT_EQ(tables.File("ses.bin"), Word(0));
}

// The rows fix the rules of the search: a master without a list does not end it, a slave's list
// does not count, and both the blocks inside a master and the devices inside a function block are
// searched. A device type that names no session list yields none, even if a list of the usual name
// is there.
INSTANTIATE_TEST_SUITE_P(
    Masters, GorlixSessionList,
    ::testing::Values(
        SessionListCase{"FirstMasterWithoutList",
                        "<A><A><I>2</I><T>DEVICE</T><F>DEV</F><Y>MASTER</Y></A>"
                        "<A><I>3</I><T>DEVICE</T><F>DEV</F><Y>MASTER</Y><L><N>__S</N></L></A></A>",
                        3},
        SessionListCase{"SlavePassedOver",
                        "<A><A><I>2</I><T>DEVICE</T><F>DEV</F><L><N>__S</N></L></A></A>", 0},
        SessionListCase{"ListBelowTheMaster",
                        "<A><A><I>2</I><T>DEVICE</T><F>DEV</F><Y>MASTER</Y>"
                        "<A><I>4</I><F>V</F><L><N>__S</N></L></A></A></A>",
                        4},
        SessionListCase{"MasterInsideAFunctionBlock",
                        "<A><A><I>7</I><F>GROUP</F><A><I>2</I><T>DEVICE</T><F>DEV</F>"
                        "<Y>MASTER</Y><L><N>__S</N></L></A></A></A>",
                        2},
        SessionListCase{"TypeWithoutSessionListName",
                        "<A><A><I>2</I><T>DEVICE</T><F>MOD</F><Y>MASTER</Y>"
                        "<L><N>__S</N></L></A></A>",
                        0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpansCase {
    const char* name;
    const char* body;
    std::string expected;
};

void PrintTo(const SpansCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixMemorySpans : public ::testing::TestWithParam<SpansCase> {};

TEST_P(GorlixMemorySpans, TimerBlockSavedAndTemporarySpans) {
    const auto& c = GetParam();
    TTables tables(TableLibrary(kDeviceFace), c.body);
    ASSERT_TRUE(tables.Write().Ok());
    // The 11 bytes are the start of the timers, their count in one byte, then start and length of
    // the saved span and of the temporary span.
    EXPECT_EQ(tables.File("0.fs"), c.expected);
}

// A span ends at start plus length. With one INT the temporary span is 0xF0 + 0x12 = 0x102,
// exactly where the timers would start. With two timers and no other value it is 0xF0 + 0x10 =
// 0x100, so the timers themselves lie outside the span. The saved span 0x1F0 + 0x10 ends at 0x200
// when nothing is saved.
INSTANTIATE_TEST_SUITE_P(
    Devices, GorlixMemorySpans,
    ::testing::Values(
        // One INT output at 0x100: the spans end at 0x102, the saved one is
        // empty from SAVEDLOC, and the timer block would start at 0x102.
        SpansCase{"NoTimers",
                  "<A><A><I>2</I><T>DEVICE</T><F>DEV</F><A><I>3</I><F>V</F><P><I>1</I><N>OUT</N>"
                  "</P></A><L><N>L</N><T><P>1</P><B>3</B></T></L></A></A>",
                  Word(0x102) + Bytes({0}) + Word(0x1F0) + Word(0x10) + Word(0xF0) + Word(0x12)},
        SpansCase{"TwoTimers",
                  "<A><A><I>2</I><T>DEVICE</T><F>DEV</F><A><I>3</I><F>F</F></A>"
                  "<A><I>4</I><F>F</F></A></A></A>",
                  Word(0x100) + Bytes({2}) + Word(0x1F0) + Word(0x10) + Word(0xF0) + Word(0x10)},
        // No program: nothing placed, only the clearing starts of its type.
        SpansCase{"NoProgram",
                  "<A><A><I>2</I><T>DEVICE</T><F>MOD</F><A><I>3</I><F>V</F></A></A></A>",
                  Word(0) + Bytes({0}) + Word(0x1F0) + Word(0) + Word(0xF0) + Word(0)}),
    [](const auto& info) { return std::string(info.param.name); });

// An expectation without a value means that the file must be absent, which is not the same as a
// file with a zero count.
struct ListFilesCase {
    const char* name;
    std::string lists;  // lists of the device showing its INT output (0x100)
    std::optional<std::string> modemP, modemE, archive;  // nothing: no file
};

void PrintTo(const ListFilesCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixModemArchive : public ::testing::TestWithParam<ListFilesCase> {};

TEST_P(GorlixModemArchive, FilesOnlyForTheListsTheDeviceHas) {
    const auto& c = GetParam();
    TTables tables(TableLibrary(kDeviceFace),
                   std::string("<A><A><I>2</I><T>DEVICE</T><F>DEV</F><A><I>3</I><F>V</F>"
                               "<P><I>1</I><N>OUT</N></P></A>") +
                       c.lists + "</A></A>");
    ASSERT_TRUE(tables.Write().Ok());
    for (const auto& [file, expected] :
         {std::pair{"mp0.bin", c.modemP}, std::pair{"me0.bin", c.modemE},
          std::pair{"arc0.bin", c.archive}}) {
        // Stops here on a mismatch, so that a file which was not written is never asked for below.
        ASSERT_EQ(tables.Has(file), expected.has_value()) << file;
        if (expected) {
            EXPECT_EQ(tables.File(file), *expected) << file;
        }
    }
}

// One entry named X that shows the output with ID 1 of block 3.
const char* const kModem = "<L><N>__M</N><T><N>X</N><P>1</P><B>3</B></T></L>";

INSTANTIATE_TEST_SUITE_P(
    Lists, GorlixModemArchive,
    ::testing::Values(
        ListFilesCase{"ModemWithoutAlarms", kModem, Bytes({0}), Bytes({0}), std::nullopt},
        ListFilesCase{"ModemEntryOnAlarms",
                      std::string(kModem) + "<L><N>__A</N><T><P>1</P><B>3</B></T></L>", Bytes({0}),
                      Bytes({1, 'X', 0}) + Word(0x100), std::nullopt},
        ListFilesCase{"ModemEntryNotOnAlarms", std::string(kModem) + "<L><N>__A</N></L>",
                      Bytes({1, 'X', 0}) + Word(0x100) + Bytes({2}), Bytes({0}), std::nullopt},
        ListFilesCase{"ArchiveOnly", "<L><N>__R</N><T><P>1</P><B>3</B></T></L>", std::nullopt,
                      std::nullopt, Bytes({1}) + Word(0x100) + Bytes({2})},
        ListFilesCase{"NoSpecialList", "<L><N>Values</N><T><P>1</P><B>3</B></T></L>", std::nullopt,
                      std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
