#include "base/deviceconfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "xml/xmlreader.h"

namespace {

struct TRowCase {
    const char* Name;
    char Short;
    TXMLFieldKind Kind;
};

// The configuration's DEVICE element, element by element, as the uniter
// expects it.
const TRowCase kDeviceRows[] = {
    {"TYPE", 'T', fkString},       {"NETTYPE", 'N', fkString},   {"NETNUM", 'U', fkInt},
    {"CODELOC", 'F', fkHex},       {"CODESIZE", 'C', fkInt},     {"CODEEND", 'K', fkHex},
    {"TRANSLOC", 'R', fkHex},      {"TRANSSIZE", 'A', fkInt},    {"SCHEDLOC", 'G', fkHex},
    {"SCHEDSIZE", 'H', fkInt},     {"SESLOC", 'Q', fkHex},       {"SESSIZE", 'I', fkInt},
    {"SESRAM", 'j', fkInt},        {"MODEMLOC", 'M', fkHex},     {"MODEMSIZE", 'O', fkInt},
    {"ARCLOC", 'W', fkHex},        {"ARCSIZE", 'Y', fkInt},      {"PAGESIZE", 'P', fkInt},
    {"PARSLOC", 'J', fkHex},       {"DEFAULTSLOC", 'D', fkHex},  {"TEMPSIZE", 'Z', fkInt},
    {"TEMPSPACE", 'E', fkInt},     {"TEMPTOP", 'B', fkHex},      {"SAVEDSIZE", 'V', fkInt},
    {"SAVEDSPACE", 'S', fkInt},    {"CLOCKSIZE", 'l', fkInt},    {"CLOCKSPACE", 's', fkInt},
    {"CODE", 'X', fkHex},          {"MAKE", 'L', fkBool},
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

template <size_t N>
void ExpectRows(const std::vector<TXMLFieldDesc>& rows, const TRowCase (&expected)[N]) {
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
    AppendMemoryMapRows(map, 'L', nullptr, rows);
    ExpectRows(rows, kLinkRows);
}

std::unique_ptr<TConfig> ReadBack(const std::string& document) {
    std::istringstream in(document);
    TXMLElement* root = TXMLElement::Read(in);
    EXPECT_NE(root, nullptr);
    std::unique_ptr<TConfig> config(TConfig::Create());
    if (root) {
        EXPECT_TRUE(config->ReadElement(root)) << config->FError;
    }
    TXMLElement::Free(root);
    return config;
}

// A library map without MODEMSIZE or PAGESIZE passes 0 on; a DEVICE without
// them reads as 1, so page rounding never divides by zero.
TEST(DeviceConfig, MissingSizesReadAsOneButTheLibraryDefaultIsZero) {
    TMemoryMap library;
    EXPECT_EQ(library.FModemSize, 0);
    EXPECT_EQ(library.FPageSize, 0);
    auto config = ReadBack("<r><D><U>1</U></D></r>");
    ASSERT_EQ(config->GetDeviceCount(), 1);
    EXPECT_EQ(config->GetDevice(0)->FModemSize, 1);
    EXPECT_EQ(config->GetDevice(0)->FPageSize, 1);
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
    device->FPageSize = 0;
    device->FParsLoc = -1;
    device->FDefaultsLoc = 0x7f00;
    device->FTempSize = 12;
    device->FClockSize = 5;
    device->FCode = 0x1234;
    device->FMake = false;
    written->AddDevice(device);
    std::ostringstream text;
    ASSERT_TRUE(written->WriteXml(text));
    EXPECT_NE(text.str().find("<J>ffffffff</J>"), std::string::npos) << text.str();

    auto config = ReadBack(text.str());
    ASSERT_EQ(config->GetDeviceCount(), 1);
    const TDevice& back = *config->GetDevice(0);
    EXPECT_STREQ(back.FType.Get(), "ZUQ");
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

}  // namespace
