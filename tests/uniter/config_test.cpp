/*
 * Checks how a configuration document becomes a TConfig, or else an error of one line that starts
 * with the file name, and how the note for a device without an image is worded. Read passes the
 * text to ReadConfig through a string stream, so no document is put on disk, while the program
 * folder given with it decides whether the charsets table and the messages are found. A Config
 * that was read stays allocated until the test hands it to TConfig::Free, after its last check.
 */
#include "uniter/config.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "uniter/general.h"

#include "tests/support/runprogram.h"

namespace {

struct TConfigCase {
    const char* Name;
    std::string Document;
    const char* Error;  // part of the error text; nullptr when the read succeeds
};

void PrintTo(const TConfigCase& c, std::ostream* os) {
    *os << c.Name;
}

// The folder /nonexistent/ that many tests pass has no charsets table or message files, and a good
// document still reads without them. x.conf.xml is the name the error texts must start with.
TConfigRead Read(const std::string& document, const std::string& programFolder) {
    std::istringstream in(document);
    return ReadConfig(programFolder, in, "x.conf.xml");
}

class ConfigReadTest : public ::testing::TestWithParam<TConfigCase> {};

TEST_P(ConfigReadTest, ReadsOrSaysWhyNot) {
    const auto& c = GetParam();
    TConfigRead read = Read(c.Document, "/nonexistent/");
    if (c.Error == nullptr) {
        EXPECT_NE(read.Config, nullptr) << read.Error;
    } else {
        EXPECT_EQ(read.Config, nullptr);
        EXPECT_NE(read.Error.find(c.Error), std::string::npos) << read.Error;
        // rfind with position 0 can match only at the start, so this is a starts-with test.
        EXPECT_EQ(read.Error.rfind("x.conf.xml", 0), 0u) << read.Error;
        // ferbal's one line on stderr.
        EXPECT_EQ(read.Error.find_first_of("\r\n"), std::string::npos) << read.Error;
    }
    // In the failing rows Config is null here, so Free gets called with null as well.
    TConfig::Free(read.Config);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigReadTest,
    ::testing::Values(
        TConfigCase{"one_slave", "<r><D><N>SLAVE</N><U>1</U></D></r>", nullptr},
        TConfigCase{"no_network_type", "<r><D><U>1</U></D></r>", nullptr},
        TConfigCase{"full_names", "<r><DEVICE><NETTYPE>master</NETTYPE></DEVICE></r>", nullptr},
        TConfigCase{"not_xml", "no document",
                    "x.conf.xml: not a complete XML document: it ends early"},
        TConfigCase{"cut_short", "<r><D><N>SLAVE</N>",
                    "x.conf.xml: not a complete XML document: it ends early: <D> of line 1 is "
                    "not closed"},
        TConfigCase{"cut_tag", "<r>\n<D><K>200</K</K></D></r>",
                    "x.conf.xml:2:13: not a complete XML document: \"<\" inside a tag"},
        TConfigCase{"broken_tag", "<r>\n<D><N>SLAVE</N></D>\n<D A></D></r>",
                    "x.conf.xml:3:1: not a complete XML document"},
        TConfigCase{"no_device", "<r></r>", "no DEVICE element"},
        TConfigCase{"unknown_role", "<r><D><N>SLAVE</N></D><D><N>node</N></D></r>",
                    "device 2 has the network role \"NODE\""},
        TConfigCase{"bad_flag", "<r><D><L>yes</L></D></r>", "a DEVICE element does not read"},
        TConfigCase{"net_number_254", "<r><D><U>254</U></D></r>", "network number 254"},
        TConfigCase{"negative_net_number", "<r><D><U>-1</U></D></r>", "network number -1"},
        TConfigCase{"net_number_254_not_built", "<r><D><U>254</U><L>FALSE</L></D></r>", nullptr},
        TConfigCase{"net_number_0", "<r><D><U>0</U></D></r>", nullptr},
        // A device that gets no image is not built, whatever its number.
        TConfigCase{"net_number_254_no_image", "<r><D><U>254</U><i>TRUE</i></D></r>", nullptr},
        TConfigCase{"no_image_neither_true_nor_false",
                    "<r><D><U>1</U></D><D><U>2</U><i>maybe</i></D></r>",
                    "device 2 has NOIMAGE \"maybe\", neither TRUE nor FALSE"},
        // A quoted text keeps to the message's line.
        TConfigCase{"no_image_on_two_lines", "<r><D><U>1</U><i>yes\r\nno</i></D></r>",
                    "device 1 has NOIMAGE \"yes no\", neither TRUE nor FALSE"},
        TConfigCase{"network_role_on_three_lines", "<r><D><N>no\nde\r\rx</N></D></r>",
                    "device 1 has the network role \"NO DE  X\", neither SLAVE nor MASTER"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Addresses, J and X are read as hexadecimal and sizes as decimal, so 8000 becomes 0x8000 while
// 4096 stays 4096. Letter case counts in the short names: j and J, or s and S, are different
// elements.
TEST(ConfigRead, TakesEveryFieldByItsShortName) {
    TConfigRead read = Read(
        "<?xml version='1.0' encoding='Windows-1252' ?><r><D><T>ZUQ</T><N>master</N><U>3</U>"
        "<F>8000</F><C>4096</C><K>9000</K><R>a000</R><A>64</A><G>b000</G><H>16</H><Q>c000</Q>"
        "<I>32</I><j>4</j><M>d000</M><O>8</O><W>e000</W><Y>5</Y><P>256</P><J>ffffffff</J>"
        "<D>f000</D><Z>11</Z><E>12</E><B>7ff</B><V>13</V><S>14</S><l>15</l><s>16</s><X>a5</X>"
        "<L>FALSE</L></D></r>",
        "/nonexistent/");
    ASSERT_NE(read.Config, nullptr) << read.Error;
    // GetDevice counts from 0, while the error texts number devices from 1.
    const TDevice& d = *read.Config->GetDevice(0);
    EXPECT_FALSE(d.FSlave);
    EXPECT_STREQ(d.FNetType.Get(), "MASTER");
    const int32_t fields[] = {
        d.FNetNum,     d.FCodeLoc,   d.FCodeSize, d.FCodeEnd,   d.FTransLoc,   d.FTransSize,
        d.FSchedLoc,   d.FSchedSize, d.FSesLoc,   d.FSesSize,   d.FSesRam,     d.FModemLoc,
        d.FModemSize,  d.FArcLoc,    d.FArcSize,  d.FPageSize,  d.FParsLoc,    d.FDefaultsLoc,
        d.FTempSize,   d.FTempSpace, d.FTempTop,  d.FSavedSize, d.FSavedSpace, d.FClockSize,
        d.FClockSpace, d.FCode};
    // Same order as fields above. The ffffffff in J comes out as -1 in 32 bits, the same value
    // that a missing J leaves.
    const int32_t expected[] = {3,  0x8000, 4096,   0x9000, 0xa000, 64, 0xb000, 16,  0xc000,
                                32, 4,      0xd000, 8,      0xe000, 5,  256,    -1,  0xf000,
                                11, 12,     0x7ff,  13,     14,     15, 16,     0xa5};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(fields[i], expected[i]) << i;
    EXPECT_FALSE(d.FMake);
    EXPECT_STREQ(d.GetEncoding(), "Windows-1252");
    TConfig::Free(read.Config);
}

TEST(ConfigRead, StartValuesStandForMissingFields) {
    TConfigRead read = Read("<r><D></D></r>", "/nonexistent/");
    ASSERT_NE(read.Config, nullptr) << read.Error;
    const TDevice& d = *read.Config->GetDevice(0);
    // Without an N element the role is slave, which is why the row with no network type reads
    // without error.
    EXPECT_TRUE(d.FSlave);
    EXPECT_EQ(d.FModemSize, 1);
    EXPECT_EQ(d.FPageSize, 1);
    EXPECT_EQ(d.FParsLoc, -1);
    EXPECT_EQ(d.FDefaultsLoc, -1);
    EXPECT_TRUE(d.FMake);
    TConfig::Free(read.Config);
}

// The encoding of the file picks the code page through the staged
// charsets table; anything not listed falls back to 1251.
TEST(ConfigRead, CodePageFromTheEncodingOfTheFile) {
    const std::string folder = StagedProgramFolder() + "/";
    const std::pair<const char*, int32_t> cases[] = {
        {"<?xml version='1.0' encoding='windows-1251' ?>", 1251},
        {"<?xml version='1.0' encoding='WINDOWS-1252' ?>", 1252},
        {"<?xml version='1.0' encoding='Windows-1250' ?>", 1250},
        {"<?xml version='1.0' encoding='KOI8-R' ?>", 1251},
        {"<?xml version='1.0' ?>", 1251},
    };
    // The encoding names come in different letter case, and the listed ones still find their page.
    for (const auto& [declaration, codePage] : cases) {
        TConfigRead read = Read(std::string(declaration) + "<r><D><U>1</U></D></r>", folder);
        ASSERT_NE(read.Config, nullptr) << read.Error;
        EXPECT_EQ(read.Config->FCodePage, codePage) << declaration;
        // Messages are loaded for the fallback page too, not only for a listed encoding.
        EXPECT_NE(read.Config->FMessages, nullptr) << declaration;
        TConfig::Free(read.Config);
    }
    // The encoding that gave 1252 above gives 1251 here: with no charsets table to look in, even a
    // listed name falls back. The read itself still succeeds.
    TConfigRead read =
        Read("<?xml version='1.0' encoding='Windows-1252' ?><r><D/></r>", "/nonexistent/");
    ASSERT_NE(read.Config, nullptr);
    EXPECT_EQ(read.Config->FCodePage, 1251) << "without charsets table";
    EXPECT_EQ(read.Config->FMessages, nullptr);
    TConfig::Free(read.Config);
}

TEST(ConfigRead, EveryPrefixFailsCleanlyOrReads) {
    const std::string document =
        "<?xml version='1.0' encoding='Windows-1252' ?>\n<r>\n<D>\n<N>MASTER</N>\n<U>1</U>\n"
        "<J>ffffffff</J>\n<L>TRUE</L></D>\n<D>\n<N>SLAVE</N>\n<U>2</U></D></r>";
    // Cuts the text at each length from 0 to one short of the end, so breaks fall inside the
    // declaration, tags and values as well as between devices.
    for (std::size_t length = 0; length < document.size(); ++length) {
        TConfigRead read = Read(document.substr(0, length), "/nonexistent/");
        // Exactly one of Config and Error may be set: a null Config without a text fails the test,
        // and so does a Config that comes with one.
        EXPECT_EQ(read.Config == nullptr, !read.Error.empty()) << length;
        TConfig::Free(read.Config);
    }
    // The uncut text must read, which shows that failures in the loop come from the cut and not
    // from the document.
    TConfigRead read = Read(document, "/nonexistent/");
    ASSERT_NE(read.Config, nullptr) << read.Error;
    EXPECT_EQ(read.Config->GetDeviceCount(), 2);
    TConfig::Free(read.Config);
}

struct TNoteCase {
    int32_t CodePage;
    const char* Name;  // nullptr: none
    int32_t NetNum;
    std::string Note;
    // Stands last with a default, so a row names a type only when it differs.
    const char* Type = "IOX8";
};

void PrintTo(const TNoteCase& c, std::ostream* os) {
    *os << c.CodePage << " " << c.NetNum;
}

class NoImageNoteTest : public testing::TestWithParam<TNoteCase> {};

// The note of a device that gets no image in every language of the staged
// message files: the device's name, type and network number, and that it
// gets no image.
TEST_P(NoImageNoteTest, NamesTheDeviceInTheLanguageOfTheReport) {
    const TNoteCase& c = GetParam();
    TMessages* messages = LoadMessageFile(StagedProgramFolder() + "/", c.CodePage);
    ASSERT_NE(messages, nullptr) << "no message file for " << c.CodePage;
    // The device is deleted by its unique_ptr, while the messages need the explicit Free at the
    // end.
    std::unique_ptr<TDevice> device(TDevice::Create());
    device->FType.Assign(c.Type);
    device->FNetNum = c.NetNum;
    // A row without a name passes an empty text, and its note must then start at the bracket with
    // no space before it.
    device->MarkNoImage(c.Name ? c.Name : "");
    EXPECT_EQ(NoImageNote(*device, messages), c.Note);
    TMessages::Free(messages);
}

const std::string kEnglish = "gets no image: its device type has no program or memory map";
// In code page 1251.
const std::string kRussianNumber = "\xF1\xE5\xF2\xE5\xE2\xEE\xE9 \xED\xEE\xEC\xE5\xF0";
// A hex escape takes in every hex digit that follows it, so each one here is followed by another
// escape, a space, a colon or the closing quote. A plain letter from A to F right behind one would
// change the byte.
const std::string kRussian =
    "\xED\xE5 \xEF\xEE\xEB\xF3\xF7\xE0\xE5\xF2 \xEE\xE1\xF0\xE0\xE7\xE0: "
    "\xF3 \xF2\xE8\xEF\xE0 \xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xE0 \xED\xE5\xF2 "
    "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB \xE8\xEB\xE8 \xEA\xE0\xF0\xF2\xFB "
    "\xEF\xE0\xEC\xFF\xF2\xE8";

// Pages 1252 and 1250 give the same English text. The CR LF in a name becomes one space, while the
// lone LF and the final CR in the last row's type become one each, which leaves a space before the
// comma. Tests are named by index, since device names repeat and one is null.
INSTANTIATE_TEST_SUITE_P(
    Languages, NoImageNoteTest,
    testing::Values(
        TNoteCase{1252, "Io", 3, "Io (IOX8, network number 3) " + kEnglish},
        TNoteCase{1250, "Io", 3, "Io (IOX8, network number 3) " + kEnglish},
        TNoteCase{1251, "Io", 3, "Io (IOX8, " + kRussianNumber + " 3) " + kRussian},
        TNoteCase{1252, nullptr, 12, "(IOX8, network number 12) " + kEnglish},
        // One line of the report, whatever the name and type hold.
        TNoteCase{1252, "Two\r\nlines", 4, "Two lines (IOX8, network number 4) " + kEnglish},
        TNoteCase{1252, "Io", 5, "Io (IO X8 , network number 5) " + kEnglish, "IO\nX8\r"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

}  // namespace
