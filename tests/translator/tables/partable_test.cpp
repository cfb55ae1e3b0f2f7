/*
 * Lays out devices from XML text and compares the parameter table, the image of start values and
 * the related tables with bytes worked out by hand. TTables translates the project when it is
 * built and produces the files on Write, so a layout error shows before any table is asked for.
 * The record numbers that writing assigns can afterwards be read from the list entries of the
 * project. Further cases cover cut names, repeated entries, values of other devices, start values
 * outside their image and counts that do not fit into a byte.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/testname.h"
#include "tests/translator/tables/tablefixture.h"
#include "translator/partable.h"

namespace {

using tablestest::Bytes;
using tablestest::Fixed;
using tablestest::kDeviceFace;
using tablestest::TableLibrary;
using tablestest::TTables;
using tablestest::Word;

// One master with a settable INT and FLOAT, an INT output on the session
// list, a BOOL output on the session and alarm lists, an output without
// variable, a pulse-width output driving the channel pair DO 0/1, and one
// channel of each kind.
const char* const kPlant = R"(<A><I>1</I>
<A><I>2</I><T>DEVICE</T><F>DEV</F><N>Plant</N><Y>MASTER</Y><D>311226</D><U>1</U>
 <P><I>21</I><N>DI</N></P>
 <P><I>22</I><N>DO</N><P>41</P><B>4</B></P>
 <P><I>23</I><N>DO</N><P>41</P><B>4</B></P>
 <P><I>24</I><N>AO</N><P>33</P><B>3</B></P>
 <P><I>25</I><N>AI</N></P>
 <A><I>3</I><F>F</F>
  <P><I>31</I><N>IN</N><V>7</V></P>
  <P><I>32</I><N>FIN</N><V>1,5</V></P>
  <P><I>33</I><N>FOUT</N></P>
  <P><I>34</I><N>OUT</N></P>
  <P><I>35</I><N>BOUT</N></P>
  <P><I>36</I><N>NOTAKE</N></P>
 </A>
 <A><I>4</I><F>PW</F><P><I>41</I><N>OUT</N></P></A>
 <L><N>Settings</N>
  <T><N>Setpoint</N><P>31</P><B>3</B><U>C</U><D>1</D></T>
  <T><N>Gain</N><P>32</P><B>3</B><D>2</D></T></L>
 <L><N>Values</N>
  <T><N>Running</N><P>35</P><B>3</B></T>
  <T><N>Count</N><P>34</P><B>3</B></T>
  <T><N>Hidden</N><P>36</P><B>3</B></T></L>
 <L><N>__S</N><T><P>34</P><B>3</B></T><T><P>35</P><B>3</B></T></L>
 <L><N>__A</N><T><N>Fault</N><P>35</P><B>3</B></T></L>
 <L><N>__M</N><T><N>Count</N><P>34</P><B>3</B></T><T><N>Fault</N><P>35</P><B>3</B></T></L>
 <L><N>__R</N><T><P>34</P><B>3</B></T><T><P>32</P><B>3</B></T></L>
 <E><L>DI</L><D>0</D><N>Door</N><P>21</P></E>
 <E><L>DO</L><D>0</D><N>Pump</N><P>22</P></E>
 <E><L>DO</L><D>1</D><N>Pump pair</N><P>23</P></E>
 <E><L>AO</L><D>1</D><N>Valve</N><P>24</P></E>
 <E><L>AI</L><D>0</D><N>Temp</N><P>25</P></E>
</A></A>)";

// Addresses by hand: temporary area from 0x100 by class S (OUT 0x100),
// A (BOUT 0x102), O (FOUT 0x103, the PWM output 0x107); saved area from
// 0x200 by class P (IN 0x200, FIN 0x202). One timer at 0x108.
TEST(GorlixParameterTable, EveryTableOfOneDeviceByHand) {
    // The checks below rest on the addresses worked out above, so a project that failed to
    // translate ends the test at the next line.
    TTables tables(TableLibrary(kDeviceFace), kPlant);
    ASSERT_TRUE(tables.Run().RunResult().Ok()) << tables.Run().RunResult().Error;
    ASSERT_TRUE(tables.Write(0x01).Ok());

    // Six tables, each with a count byte and the offset of its first record: 74 + 4 * 38 = 226,
    // 226 + 2 * 16 = 258, 258 + 26 = 284, then 25 for each channel up to 359. The digital outputs
    // count 1 though two are listed, since the pulse-width pair shares a record. The third byte
    // behind the offsets is the number of session entries.
    std::string header = Bytes({4}) + Word(74) + Bytes({2}) + Word(226) + Bytes({1}) + Word(258) +
                         Bytes({1}) + Word(284) + Bytes({1}) + Word(309) + Bytes({1}) + Word(334) +
                         Bytes({0x01, 0x00, 2, 0, 0});
    // Session values first (multi-byte, then one-byte), then the rest in
    // list order; the output without variable has no record.
    std::string entries = Bytes({1}) + Fixed("Count", 24) + Bytes({0}) + Word(0x100) +
                          Fixed("", 8) + Bytes({2, 1}) + Bytes({1}) + Fixed("Running", 24) +
                          Bytes({0}) + Word(0x102) + Fixed("", 8) + Bytes({0, 0}) + Bytes({0}) +
                          Fixed("Setpoint", 24) + Bytes({1}) + Word(0x200) + Fixed("C", 8) +
                          Bytes({3, 0}) + Bytes({0}) + Fixed("Gain", 24) + Bytes({2}) +
                          Word(0x202) + Fixed("", 8) + Bytes({5, 1});
    // Behind the header fields come the name, the stamp and the date, which fill the first 74
    // bytes, then the tables in the order of their offsets. The analog input has no record here.
    std::string expected = header + Fixed("Plant", 46) + Word(0x1234) + Bytes({31, 12, 26}) +
                           entries + Fixed("Settings", 16) + Fixed("Values", 16) +
                           Fixed("Fault", 24) + Word(0x102) + Fixed("Door", 24) + Bytes({0}) +
                           Fixed("Pump", 24) + Bytes({0}) + Fixed("Valve", 24) + Bytes({1});
    // Guards the hand-written text itself: the last table starts at 334 and has one record of 25
    // bytes.
    ASSERT_EQ(expected.size(), 359u);
    EXPECT_EQ(tables.File("p0.bin"), expected);

    // Saved area at byte 4: IN 7, FIN 1.5 (struct.pack('>f', 1.5)).
    EXPECT_EQ(tables.File("d0.bin"),
              Bytes({0, 0, 0, 0, 0x00, 0x07, 0x3f, 0xc0, 0x00, 0x00, 0, 0, 0, 0, 0, 0}));
    // Timers at 0x108, one; saved span 0x1F0..0x206; temporary 0xF0..0x108.
    EXPECT_EQ(tables.File("0.fs"),
              Word(0x108) + Bytes({1}) + Word(0x1F0) + Word(0x16) + Word(0xF0) + Word(0x18));
    // Address and size of each archived value: the INT has 2 bytes, the FLOAT 4.
    EXPECT_EQ(tables.File("arc0.bin"),
              Bytes({2}) + Word(0x100) + Bytes({2}) + Word(0x202) + Bytes({4}));
    // Count is not on the alarm list and goes here with its size; Fault is on it and goes to the
    // other modem file without one.
    EXPECT_EQ(tables.File("mp0.bin"), Bytes({1}) + "Count" + Bytes({0}) + Word(0x100) + Bytes({2}));
    EXPECT_EQ(tables.File("me0.bin"), Bytes({1}) + "Fault" + Bytes({0}) + Word(0x102));
    // The master lists values of its own, so both records carry device number 1. The copy table
    // below is empty for the same reason, as no value has to be fetched from elsewhere.
    EXPECT_EQ(tables.File("ses.bin"), Word(2) + Bytes({1, 0}) + Word(0x100) + Bytes({2}) +
                                          Bytes({1, 1}) + Word(0x102) + Bytes({1}));
    EXPECT_EQ(tables.File("t.bin"), Bytes({0, 0, 0}) + Word(0));

    // Running stands first in the list, but the session values put the two-byte Count in front of
    // the one-byte Running, so the record numbers are 1 and 0.
    auto& values = tables.Run().List(2, "Values").Items();
    EXPECT_EQ(values.At(0)->GetRecord(), 1);
    EXPECT_EQ(values.At(1)->GetRecord(), 0);
    EXPECT_EQ(values.At(2)->GetRecord(), -1) << "an entry without address has no record";
}

// With no records, all six tables have the same offset, 74, which is also the length of the file.
// A device without a date gets 1, 1, 2.
TEST(GorlixParameterTable, ADeviceWithNothingListedHasOnlyItsHeader) {
    TTables tables(TableLibrary(kDeviceFace),
                   "<A><A><I>2</I><T>DEVICE</T><F>DEV</F><N>Empty</N><U>3</U></A></A>");
    ASSERT_TRUE(tables.Write().Ok());
    std::string header;
    for (int table = 0; table < 6; ++table) header += Bytes({0}) + Word(74);
    header += Bytes({0, 0, 0, 0, 0});
    EXPECT_EQ(tables.File("p0.bin"), header + Fixed("Empty", 46) + Word(0x1234) + Bytes({1, 1, 2}));
}

struct DateCase {
    const char* date;  // the export's hexadecimal text; nullptr: none
    int day, month, year;
};

class GorlixParameterTableDate : public ::testing::TestWithParam<DateCase> {};

// Each pair of digits is read as it is written: the byte 0x31 becomes 31 and not 49.
TEST_P(GorlixParameterTableDate, BcdBytesBecomeBinary) {
    const auto& c = GetParam();
    std::string date = c.date ? std::string("<D>") + c.date + "</D>" : "";
    TTables tables(TableLibrary(kDeviceFace),
                   "<A><A><I>2</I><T>DEVICE</T><F>DEV</F>" + date + "</A></A>");
    ASSERT_TRUE(tables.Write().Ok());
    // The date is the last part of the header, at 23 + 46 + 2 = 71. The device has no lists or
    // channels, so the rest of the file is just these three bytes.
    EXPECT_EQ(tables.File("p0.bin").substr(71), Bytes({c.day, c.month, c.year}));
}

// 999999 passes through as 99, 99, 99, so the conversion does not check for a real calendar day.
INSTANTIATE_TEST_SUITE_P(Dates, GorlixParameterTableDate,
                         ::testing::Values(DateCase{"311226", 31, 12, 26},
                                           DateCase{"170624", 17, 6, 24},
                                           DateCase{"999999", 99, 99, 99},
                                           DateCase{nullptr, 1, 1, 2}),
                         [](const auto& info) {
                             const char* date = info.param.date;
                             return date ? "date_" + TestName(date) : std::string("no_date");
                         });

// Each text is as long as its field or longer. Had a terminator been stored, the last character of
// a name that fits exactly would be lost.
TEST(GorlixParameterTable, NamesFillTheirFieldsWithoutTerminatorAndAreCut) {
    TTables tables(TableLibrary(kDeviceFace), R"(<A><A><I>2</I><T>DEVICE</T><F>DEV</F>
<N>A device name of exactly forty-six characters!</N>
<A><I>3</I><F>F</F><P><I>31</I><N>IN</N></P><P><I>32</I><N>FIN</N></P></A>
<L><N>A list name longer than sixteen</N>
 <T><N>Exactly twenty-four char</N><P>31</P><B>3</B><U>12345678</U></T>
 <T><N>Thirty characters of entry nam</N><P>32</P><B>3</B><U>kilowatts</U></T></L>
</A></A>)");
    ASSERT_TRUE(tables.Write().Ok());
    std::string table = tables.File("p0.bin");
    ASSERT_EQ(table.size(), 74u + 2 * 38 + 16);
    // The name follows six counts with offsets, 18 bytes, and five single bytes, hence 23.
    EXPECT_EQ(table.substr(23, 46), "A device name of exactly forty-six characters!");
    EXPECT_EQ(table.substr(74 + 1, 24), "Exactly twenty-four char");
    // The unit starts at 28 within an entry: 1 byte for the list number, 24 for the name, 1 for
    // the kind of value and 2 for the address.
    EXPECT_EQ(table.substr(74 + 28, 8), "12345678");
    EXPECT_EQ(table.substr(74 + 38 + 1, 24), "Thirty characters of ent");
    // Nine letters in a field of eight lose the last one, and the two bytes behind the unit stay
    // intact.
    EXPECT_EQ(table.substr(74 + 38 + 28, 8), "kilowatt");
    EXPECT_EQ(table.substr(74 + 76, 16), "A list name long");
}

// The same parameter is listed twice under different names. Its name and list number come from the
// first list, while its position comes from the second.
TEST(GorlixParameterTable, AParameterInTwoListsHasOneRecordFromTheFirstList) {
    TTables tables(TableLibrary(kDeviceFace), R"(<A><A><I>2</I><T>DEVICE</T><F>DEV</F>
<A><I>3</I><F>F</F><P><I>31</I><N>IN</N></P><P><I>32</I><N>FIN</N></P></A>
<L><N>One</N><T><N>In</N><P>31</P><B>3</B></T></L>
<L><N>Two</N><T><N>Fin</N><P>32</P><B>3</B></T><T><N>In again</N><P>31</P><B>3</B></T></L>
</A></A>)");
    ASSERT_TRUE(tables.Write().Ok());
    std::string table = tables.File("p0.bin");
    ASSERT_EQ(table[0], 2) << "two records for three entries";
    // The leading 0 is the number of list One; Fin in the next record carries 1 for list Two.
    EXPECT_EQ(table.substr(74, 1 + 24), Bytes({0}) + Fixed("In", 24));
    EXPECT_EQ(table.substr(74 + 38, 1 + 24), Bytes({1}) + Fixed("Fin", 24));
    // The position is that of the last list numbered.
    EXPECT_EQ(table[74 + 37], 1);
    // The repeated entry owns no record, so its number stays -1 although its parameter is in the
    // table.
    EXPECT_EQ(tables.Run().List(2, "Two").Items().At(1)->GetRecord(), -1);
}

// A list of a master's block may show a slave's values. The master is laid
// out and written before the slave has addresses, so such an entry has none
// in the master's table, but it has its record there, and the records
// behind it keep their numbers.
TEST(GorlixParameterTable, AnEntryOfAnotherDeviceHasItsRecordWithoutAddress) {
    // This goes through a complete translation instead of TTables, because the result depends on
    // the order in which the two devices are laid out and written.
    gorlixtest::TTranslation run(TableLibrary(kDeviceFace), R"(<A><I>1</I>
<A><I>2</I><T>DEVICE</T><F>DEV</F><N>Master</N><Y>MASTER</Y><U>1</U>
 <A><I>3</I><F>F</F><P><I>31</I><N>IN</N></P>
  <L><N>Mine</N><T><N>Remote</N><P>51</P><B>5</B></T><T><N>Local</N><P>31</P><B>3</B></T></L>
  <L><N>__A</N><T><N>Far</N><P>52</P><B>5</B></T></L></A></A>
<A><I>4</I><T>DEVICE</T><F>DEV</F><N>Slave</N><U>2</U>
 <A><I>5</I><F>F</F><P><I>51</I><N>OUT</N></P><P><I>52</I><N>BOUT</N></P></A>
 <L><N>Own</N><T><N>Out</N><P>51</P><B>5</B></T></L></A></A>)");
    ASSERT_TRUE(run.RunResult().Ok()) << run.RunResult().Error;
    const std::string table = run.Output("p0.bin");
    // Two entries, one list name of 16 bytes and one alarm of 26, which makes 192 bytes.
    ASSERT_EQ(table.size(), 74u + 2 * 38 + 16 + 26);
    // The entries end at 74 + 76 = 150, where the list name starts, and the alarm follows at 166.
    EXPECT_EQ(table.substr(0, 9), Bytes({2}) + Word(74) + Bytes({1}) + Word(150) + Bytes({1}) +
                                      Word(166));
    // List 0, no address, INT output at list position 0; then the setting.
    EXPECT_EQ(table.substr(74, 38), Bytes({0}) + Fixed("Remote", 24) + Bytes({0}) + Word(0xFFFF) +
                                        Fixed("", 8) + Bytes({2, 0}));
    // Local keeps list position 1 and its own address 0x200: the entry without an address in front
    // of it still takes up a record.
    EXPECT_EQ(table.substr(74 + 38, 38), Bytes({0}) + Fixed("Local", 24) + Bytes({0}) +
                                             Word(0x200) + Fixed("", 8) + Bytes({3, 1}));
    // An alarm is a name of 24 bytes and an address, with 0xFFFF for an address not known yet.
    // Taking the rest of the file also shows that nothing follows.
    EXPECT_EQ(table.substr(166), Fixed("Far", 24) + Word(0xFFFF));
    EXPECT_EQ(run.List(3, "Mine").Items().At(0)->GetRecord(), 0);
    EXPECT_EQ(run.List(3, "Mine").Items().At(1)->GetRecord(), 1);
    // The slave's own table has the output at its address.
    EXPECT_EQ(run.Output("p1.bin").substr(74, 28),
              Bytes({0}) + Fixed("Out", 24) + Bytes({0}) + Word(0x101));
}

// The device still gets its files, so Has is checked apart from the content: an empty file and an
// absent one are different results.
TEST(GorlixParameterTable, ADeviceWithoutLibraryEntryGetsEmptyFiles) {
    TTables tables(TableLibrary(kDeviceFace), R"(<A><A><I>2</I><T>DEVICE</T><F>UNKNOWN</F>
<A><I>3</I><F>F</F><P><I>31</I><N>IN</N></P></A>
<L><N>Settings</N><T><P>31</P><B>3</B></T></L></A></A>)");
    ASSERT_TRUE(tables.Write().Ok());
    EXPECT_TRUE(tables.Has("p0.bin"));
    EXPECT_EQ(tables.File("p0.bin"), "");
    EXPECT_EQ(tables.File("d0.bin"), "");
    // The span file keeps its fixed length, one count byte and five words, all zero.
    EXPECT_EQ(tables.File("0.fs"), std::string(11, '\0'));
    EXPECT_FALSE(tables.Has("t.bin")) << "no master";
}

// Only the layout of the image varies. The project is the same for each case and stands in the
// test body.
struct DefaultsCase {
    const char* name;
    const char* image;  // DEFAULTS, DEFGAP and SAVEDLOC elements
    std::string expected;
};

void PrintTo(const DefaultsCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixDefaultsImage : public ::testing::TestWithParam<DefaultsCase> {};

// Settable values are placed BOOL before INT before FLOAT: BIN (TRUE) at
// SAVEDLOC, IN (-20, ffec) at SAVEDLOC + 1, FIN (-2.25, c0100000 by
// struct.pack('>f')) at SAVEDLOC + 3. OUT has a value but is no setting.
TEST_P(GorlixDefaultsImage, StartValuesAtTheirSavedPlaces) {
    // The image elements are joined to a device description with a program and a temporary area at
    // 100, so a case can set the saved area freely.
    const auto& c = GetParam();
    TTables tables(TableLibrary(std::string("<W><C>main</C><D>TRUE</D></W><T>100</T>") + c.image),
                   R"(<A><A><I>2</I><T>DEVICE</T><F>DEV</F>
<A><I>3</I><F>F</F><P><I>31</I><N>IN</N><V>-20</V></P><P><I>32</I><N>FIN</N><V>-2,25</V></P>
<P><I>33</I><N>BIN</N><V>TRUE</V></P><P><I>34</I><N>OUT</N><V>5</V></P></A>
<L><N>Empty</N></L>
<L><N>Settings</N><T><P>31</P><B>3</B></T><T><P>32</P><B>3</B></T><T><P>33</P><B>3</B></T>
<T><P>34</P><B>3</B></T></L>
</A></A>)");
    ASSERT_TRUE(tables.Write().Ok());
    EXPECT_EQ(tables.File("d0.bin"), c.expected);
}

// A value lies at the gap plus its distance from SAVEDLOC. With a gap of 2, BIN is at 2, IN at 3,
// FIN at 5 to 8, and byte 9 stays zero. In an image of 6 bytes without a gap, FIN would need bytes
// 3 to 6 and is left out whole instead of being cut. With a gap of -1, BIN falls in front of the
// image and is dropped, while IN starts at 0.
INSTANTIATE_TEST_SUITE_P(
    Images, GorlixDefaultsImage,
    ::testing::Values(DefaultsCase{"GapOfTwo", "<J>10</J><Y>2</Y><V>200</V>",
                                   Bytes({0, 0, 0x01, 0xff, 0xec, 0xc0, 0x10, 0x00, 0x00, 0})},
                      DefaultsCase{"NoGap", "<J>7</J><Y>0</Y><V>200</V>",
                                   Bytes({0x01, 0xff, 0xec, 0xc0, 0x10, 0x00, 0x00})},
                      DefaultsCase{"LastValueOneByteShort", "<J>6</J><Y>0</Y><V>200</V>",
                                   Bytes({0x01, 0xff, 0xec, 0, 0, 0})},
                      DefaultsCase{"FirstValueBeforeTheImage", "<J>6</J><Y>-1</Y><V>200</V>",
                                   Bytes({0xff, 0xec, 0xc0, 0x10, 0x00, 0x00})},
                      DefaultsCase{"NoImageAsked", "<J>0</J><V>200</V>", ""},
                      DefaultsCase{"NoSavedArea", "<J>8</J><V>0</V>", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A row describes a device with the given number of equal blocks, each shown once in the same
// list.
struct OverflowCase {
    const char* name;
    const char* function;  // of every block; F has a timer
    const char* list;      // the list of the device that holds every entry
    int entries;
    const char* file;     // the table written from that list
    // The count comes first in most tables; in the span file it follows the two-byte start of the
    // timers, hence 2.
    std::size_t countAt;  // where its count lies
    const char* failure;  // nullptr: the table is written
};

void PrintTo(const OverflowCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixTableCount : public ::testing::TestWithParam<OverflowCase> {};

// A count byte would wrap to 0 or 1 and the firmware would lose the rest:
// the run stops instead and leaves no table.
TEST_P(GorlixTableCount, RecordsBeyondTheCountFieldFailTheRun) {
    const auto& c = GetParam();
    std::string blocks, entries;
    for (int i = 0; i < c.entries; ++i) {
        // The parameter ID is 1 in every block, so it is the block ID, from 100 upwards, that
        // makes each entry point to a parameter of its own.
        std::string id = std::to_string(100 + i);
        blocks += "<A><I>" + id + "</I><F>" + c.function + "</F><P><I>1</I><N>OUT</N></P></A>";
        entries += "<T><N>E</N><P>1</P><B>" + id + "</B></T>";
    }
    // The empty alarm list at the end matters for the modem case: without an alarm list no entry
    // would be written and the count could not overflow.
    TTables tables(TableLibrary(kDeviceFace),
                   "<A><A><I>2</I><T>DEVICE</T><F>DEV</F><N>Big</N><U>7</U>" + blocks + "<L><N>" +
                       c.list + "</N>" + entries + "</L><L><N>__A</N></L></A></A>");
    TResult written = tables.Write();
    if (c.failure == nullptr) {
        ASSERT_TRUE(written.Ok()) << written.Error;
        // The cast is needed because char may be signed, and a count byte of 255 would then read
        // as -1.
        EXPECT_EQ(static_cast<unsigned char>(tables.File(c.file).at(c.countAt)), c.entries);
        return;
    }
    EXPECT_FALSE(written.Ok());
    EXPECT_NE(written.Error.find(c.failure), std::string::npos) << written.Error;
    // The message names the device by its network number, 7, and its name, not by its block ID, 2.
    EXPECT_NE(written.Error.find("device 7 \"Big\""), std::string::npos) << written.Error;
    EXPECT_FALSE(tables.Has(c.file));
}

// Each limit is tried at 255, the largest value of a byte, or just above it at 256. In the timer
// rows it is the blocks of function F that count, not the entries of the list.
INSTANTIATE_TEST_SUITE_P(
    Counts, GorlixTableCount,
    ::testing::Values(
        OverflowCase{"ListEntriesFull", "V", "Values", 255, "p0.bin", 0, nullptr},
        OverflowCase{"ListEntriesOver", "V", "Values", 256, "p0.bin", 0,
                     "parameter table, list entries: 256 records"},
        OverflowCase{"AlarmsOver", "V", "__A", 256, "p0.bin", 0,
                     "parameter table, alarms: 256 records"},
        OverflowCase{"ArchiveFull", "V", "__R", 255, "arc0.bin", 0, nullptr},
        OverflowCase{"ArchiveOver", "V", "__R", 256, "arc0.bin", 0, "archive table: 256 records"},
        OverflowCase{"ModemOver", "V", "__M", 256, "mp0.bin", 0, "modem table \"p\": 256 records"},
        OverflowCase{"TimersFull", "F", "__W", 255, "0.fs", 2, nullptr},
        OverflowCase{"TimersOver", "F", "__W", 256, "0.fs", 2,
                     "memory spans, timers: 256 records"}),
    [](const auto& info) { return std::string(info.param.name); });

// WriteDeviceTables is called directly because the test needs a prefix of its own, one that leads
// into a folder that does not exist.
TEST(GorlixParameterTable, AFolderThatCannotBeWrittenFailsNamingTheFile) {
    TTables tables(TableLibrary(kDeviceFace), "<A><A><I>2</I><T>DEVICE</T><F>DEV</F></A></A>");
    // The device belongs to the project inside tables, so tables must outlive the call below. The
    // checked access throws if the project has no device.
    TAlgoBlock* device = tables.Run().Project().GetDevices().at(0);
    TRunOutputs outputs;
    TResult written =
        WriteDeviceTables(outputs, *device, 0, nullptr, tables.Prefix() + "/missing/x");
    EXPECT_FALSE(written.Ok());
    EXPECT_NE(written.Error.find("missing/xp0.bin: No such file or directory"), std::string::npos)
        << written.Error;
}

}  // namespace
