/*
 * Compares the XML field tables of a device and of a library memory map with fixed lists, then
 * sends configurations through the XML writer and reader and checks the values that come back.
 * Tests that read go from text to an element tree, from the tree into a TConfig, and free the tree
 * before looking at the devices. Values are chosen to differ from what a missing element gives, so
 * a field that was dropped on the way shows up. The closing table of cases covers the one flag
 * whose bad text makes the whole configuration fail.
 */
#include "base/deviceconfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "xml/xmlreader.h"

namespace {

// One expected row. Short names are case-sensitive: in the device table S is SAVEDSPACE and s is
// CLOCKSPACE, L is MAKE and l is CLOCKSIZE, so changing the case of a letter changes the field.
struct TRowCase {
    const char* Name;
    char Short;
    TXMLFieldKind Kind;
};

// The configuration's DEVICE element, element by element, as the uniter
// expects it.
const TRowCase kDeviceRows[] = {
    {"TYPE", 'T', fkString},    {"NETTYPE", 'N', fkString},  {"NETNUM", 'U', fkInt},
    {"CODELOC", 'F', fkHex},    {"CODESIZE", 'C', fkInt},    {"CODEEND", 'K', fkHex},
    {"TRANSLOC", 'R', fkHex},   {"TRANSSIZE", 'A', fkInt},   {"SCHEDLOC", 'G', fkHex},
    {"SCHEDSIZE", 'H', fkInt},  {"SESLOC", 'Q', fkHex},      {"SESSIZE", 'I', fkInt},
    {"SESRAM", 'j', fkInt},     {"MODEMLOC", 'M', fkHex},    {"MODEMSIZE", 'O', fkInt},
    {"ARCLOC", 'W', fkHex},     {"ARCSIZE", 'Y', fkInt},     {"PAGESIZE", 'P', fkInt},
    {"PARSLOC", 'J', fkHex},    {"DEFAULTSLOC", 'D', fkHex}, {"TEMPSIZE", 'Z', fkInt},
    {"TEMPSPACE", 'E', fkInt},  {"TEMPTOP", 'B', fkHex},     {"SAVEDSIZE", 'V', fkInt},
    {"SAVEDSPACE", 'S', fkInt}, {"CLOCKSIZE", 'l', fkInt},   {"CLOCKSPACE", 's', fkInt},
    {"CODE", 'X', fkHex},       {"MAKE", 'L', fkBool},       {"NAME", 'n', fkString},
    {"NOIMAGE", 'i', fkString},
};

// The library's LINK element: the map alone, PARSLOC under L.
const TRowCase kLinkRows[] = {
    {"CODELOC", 'F', fkHex},      {"CODESIZE", 'C', fkInt},    {"CODEEND", 'K', fkHex},
    {"TRANSLOC", 'R', fkHex},     {"TRANSSIZE", 'A', fkInt},   {"SCHEDLOC", 'G', fkHex},
    {"SCHEDSIZE", 'H', fkInt},    {"SESLOC", 'Q', fkHex},      {"SESSIZE", 'I', fkInt},
    {"SESRAM", 'j', fkInt},       {"MODEMLOC", 'M', fkHex},    {"MODEMSIZE", 'O', fkInt},
    {"ARCLOC", 'W', fkHex},       {"ARCSIZE", 'Y', fkInt},     {"PAGESIZE", 'P', fkInt},
    {"PARSLOC", 'L', fkHex},      {"DEFAULTSLOC", 'D', fkHex}, {"TEMPSPACE", 'E', fkInt},
    {"TEMPTOP", 'B', fkHex},      {"SAVEDSPACE", 'S', fkInt},  {"CLOCKSPACE", 's', fkInt},
    {"CODE", 'X', fkHex},
};

// N is deduced from the array, so a row added to an expected table is counted without further
// edits: 31 rows for a device, 22 for the library map. Order matters, because row i is compared
// with row i only.
template <size_t N>
void ExpectRows(const std::vector<TXMLFieldDesc>& rows, const TRowCase (&expected)[N]) {
    // Has to be an ASSERT: with fewer rows than N the loop below would index past the end of the
    // vector. It leaves only this function, not the calling test.
    ASSERT_EQ(rows.size(), N);
    for (size_t i = 0; i < N; ++i) {
        EXPECT_STREQ(rows[i].Name, expected[i].Name) << "row " << i;
        EXPECT_EQ(rows[i].ShortName, expected[i].Short) << expected[i].Name;
        EXPECT_EQ(rows[i].Kind, expected[i].Kind) << expected[i].Name;
    }
}

TEST(DeviceConfig, DeviceElementsFollowTheFileOrder) {
    std::unique_ptr<TDevice> device(TDevice::Create());
    ExpectRows(device->GetFields(), kDeviceRows);
}

TEST(DeviceConfig, LibraryMapKeepsItsOwnShortNameForParsLoc) {
    TMemoryMap map;
    std::vector<TXMLFieldDesc> rows;
    // The short name of PARSLOC is the caller's choice. A device uses J, since L already stands
    // for MAKE there; the library map has no MAKE row and takes L.
    AppendMemoryMapRows(map, 'L', nullptr, rows);
    ExpectRows(rows, kLinkRows);
}

// Uses EXPECT throughout, because ASSERT needs a function returning void. A failed parse or read
// therefore still returns a config, and callers must check the device count before they fetch a
// device.
std::unique_ptr<TConfig> ReadBack(const std::string& document) {
    std::istringstream in(document);
    TXMLElement* root = TXMLElement::Read(in);
    EXPECT_NE(root, nullptr);
    std::unique_ptr<TConfig> config(TConfig::Create());
    if (root) {
        EXPECT_TRUE(config->ReadElement(root)) << config->FError;
    }
    // The tree is released before the caller inspects the config, so the config must not depend on
    // anything inside the tree.
    TXMLElement::Free(root);
    return config;
}

// A library map without MODEMSIZE or PAGESIZE passes 0 on; a DEVICE without
// them reads as 1, so page rounding never divides by zero.
TEST(DeviceConfig, MissingSizesReadAsOneButTheLibraryDefaultIsZero) {
    TMemoryMap library;
    EXPECT_EQ(library.FModemSize, 0);
    EXPECT_EQ(library.FPageSize, 0);
    // U is the short name of NETNUM, the only element given, so every other value checked below
    // comes from the reader's handling of a missing element.
    auto config = ReadBack("<r><D><U>1</U></D></r>");
    ASSERT_EQ(config->GetDeviceCount(), 1);
    EXPECT_EQ(config->GetDevice(0)->FModemSize, 1);
    EXPECT_EQ(config->GetDevice(0)->FPageSize, 1);
    // An absent location reads as -1, not 0, which keeps it apart from a real address 0.
    EXPECT_EQ(config->GetDevice(0)->FParsLoc, -1);
}

// What the translator writes the uniter reads back value for value,
// including the -1 of an unset location written in hexadecimal.
TEST(DeviceConfig, WrittenDeviceReadsBackUnchanged) {
    std::unique_ptr<TConfig> written(TConfig::Create());
    TDevice* device = TDevice::Create();
    device->FType.Assign("ZUQ");
    device->FNetType.Assign("MASTER");
    device->FNetNum = 3;
    device->FCodeLoc = 0x4000;
    // A deliberate 0: a missing PAGESIZE would read back as 1, so the check for 0 below passes
    // only if the writer puts the zero into the text.
    device->FPageSize = 0;
    // Unset location, written as the 32-bit pattern ffffffff. The reader has to turn that back
    // into -1 although the pattern is larger than the greatest positive 32-bit int.
    device->FParsLoc = -1;
    device->FDefaultsLoc = 0x7f00;
    device->FTempSize = 12;
    device->FClockSize = 5;
    device->FCode = 0x1234;
    // An untouched device is written with MAKE as TRUE, as the next test shows, so false is the
    // value that proves the flag really travels.
    device->FMake = false;
    written->AddDevice(device);
    std::ostringstream text;
    ASSERT_TRUE(written->WriteXml(text));
    EXPECT_NE(text.str().find("<J>ffffffff</J>"), std::string::npos) << text.str();

    auto config = ReadBack(text.str());
    ASSERT_EQ(config->GetDeviceCount(), 1);
    const TDevice& back = *config->GetDevice(0);
    EXPECT_STREQ(back.FType.Get(), "ZUQ");
    // FSlave has no row in the field table, and the test does not set it; a device whose NETTYPE
    // is MASTER must come back with it false.
    EXPECT_FALSE(back.FSlave);
    EXPECT_EQ(back.FNetNum, 3);
    EXPECT_EQ(back.FCodeLoc, 0x4000);
    EXPECT_EQ(back.FPageSize, 0);
    EXPECT_EQ(back.FParsLoc, -1);
    EXPECT_EQ(back.FDefaultsLoc, 0x7f00);
    EXPECT_EQ(back.FTempSize, 12);
    EXPECT_EQ(back.FClockSize, 5);
    EXPECT_EQ(back.FCode, 0x1234);
    EXPECT_FALSE(back.FMake);
}

// A device that gets no image is named in its element; every other device's
// element stays as it always was, without the two.
TEST(DeviceConfig, OnlyADeviceWithoutImageCarriesItsNameAndTheMark) {
    std::unique_ptr<TConfig> written(TConfig::Create());
    TDevice* module = TDevice::Create();
    module->FType.Assign("IOX8");
    module->FNetType.Assign("SLAVE");
    module->FNetNum = 3;
    // One call supplies both the name and the mark; the n and i elements expected below come from
    // it. The marked device is added first so that anything carried over to the next element would
    // be noticed.
    module->MarkNoImage("Io");
    written->AddDevice(module);
    TDevice* controller = TDevice::Create();
    controller->FType.Assign("CTRL51");
    controller->FNetType.Assign("MASTER");
    controller->FNetNum = 1;
    written->AddDevice(controller);
    std::ostringstream text;
    ASSERT_TRUE(written->WriteXml(text));
    const std::string document = text.str();
    // Start of the second device's element. Searches that begin here cannot hit the n and i of the
    // first device, so finding nothing means the controller has neither.
    const std::size_t second = document.find("<D>\n<T>CTRL51</T>");
    ASSERT_NE(second, std::string::npos) << document;
    // NAME and NOIMAGE come last, directly after MAKE, and the closing tag follows without a line
    // break.
    EXPECT_NE(document.find("\n<L>TRUE</L>\n<n>Io</n>\n<i>TRUE</i></D>"), std::string::npos)
        << document;
    EXPECT_EQ(document.find("<n>", second), std::string::npos) << document;
    EXPECT_EQ(document.find("<i>", second), std::string::npos) << document;
    // Without the mark the element ends at MAKE. The match reaches to the end of the text, so it
    // also fixes that nothing, not even a newline, follows the root's closing tag.
    EXPECT_TRUE(document.ends_with("\n<X>0</X>\n<L>TRUE</L></D></r>")) << document;

    auto config = ReadBack(document);
    ASSERT_EQ(config->GetDeviceCount(), 2);
    EXPECT_TRUE(config->GetDevice(0)->FNoImage);
    EXPECT_FALSE(config->GetDevice(0)->IsBuilt());
    EXPECT_EQ(config->GetDevice(0)->FName.View(), "Io");
    EXPECT_FALSE(config->GetDevice(1)->FNoImage);
    EXPECT_TRUE(config->GetDevice(1)->IsBuilt());
    // A missing NAME has no value at all, which is different from an empty name.
    EXPECT_FALSE(config->GetDevice(1)->FName.HasValue());
}

// One NOIMAGE text and its outcome. NoImage counts only where Reads is true, because the test
// returns before looking at it otherwise.
struct TNoImageCase {
    const char* Element;  // the NOIMAGE element, or ""
    bool Reads;
    bool NoImage;
};

// GoogleTest finds this by argument-dependent lookup and prints the element in failure messages
// instead of the struct's raw bytes.
void PrintTo(const TNoImageCase& c, std::ostream* os) {
    *os << '"' << c.Element << '"';
}

class NoImageRead : public testing::TestWithParam<TNoImageCase> {};

// Without the element a device is built as it always was; with it the
// flag's words decide, and any other text refuses the whole file.
TEST_P(NoImageRead, TakesTheFlagOrRefusesTheFile) {
    const TNoImageCase& c = GetParam();
    std::istringstream in(std::string("<r><D><U>1</U>") + c.Element + "</D></r>");
    TXMLElement* root = TXMLElement::Read(in);
    ASSERT_NE(root, nullptr);
    std::unique_ptr<TConfig> config(TConfig::Create());
    EXPECT_EQ(config->ReadElement(root), c.Reads);
    // Freed before the early return and the ASSERT below, either of which would otherwise leave
    // the tree behind.
    TXMLElement::Free(root);
    if (!c.Reads) {
        // The message quotes the rejected text, so it fits only the "yes" row. Another refusing
        // row needs its own expected message.
        EXPECT_EQ(config->FError,
                  std::string("device 1 has NOIMAGE \"yes\", neither TRUE nor FALSE"));
        return;
    }
    ASSERT_EQ(config->GetDeviceCount(), 1);
    EXPECT_EQ(config->GetDevice(0)->FNoImage, c.NoImage);
    EXPECT_EQ(config->GetDevice(0)->IsBuilt(), !c.NoImage);
}

// Both the short and the long element name appear, and both spellings of each value: TRUE, true
// and 1 against FALSE and 0. Test names are built from the index, since an element's angle
// brackets are not allowed in them; inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Elements, NoImageRead,
                         testing::Values(TNoImageCase{"", true, false},
                                         TNoImageCase{"<i>TRUE</i>", true, true},
                                         TNoImageCase{"<i>true</i>", true, true},
                                         TNoImageCase{"<NOIMAGE>1</NOIMAGE>", true, true},
                                         TNoImageCase{"<i>FALSE</i>", true, false},
                                         TNoImageCase{"<i>0</i>", true, false},
                                         TNoImageCase{"<i>yes</i>", false, false}),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

}  // namespace
