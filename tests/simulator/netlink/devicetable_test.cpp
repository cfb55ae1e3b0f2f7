/*
 * Checks how device tables, number lists and descriptors are read from raw bytes, and how the
 * resulting devices are ordered, searched and labelled. TTableBytes composes a table field by
 * field, TwoLists gives the sample that most table cases alter in one place, and Describe flattens
 * the parsed device into one line for comparison. The table cases pass a length apart from the
 * buffer, to show that parsing stops at what was declared. The later tests stand alone and build
 * their own devices.
 */
#include "simulator/netlink/devicetable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bytes.h"

using namespace simu;

namespace {

// A parameter table put together byte by byte from its layout.
class TTableBytes {
  public:
    // Starts with all bytes zero, so unset fields read as 0 and shorter texts are ended by a zero.
    // The setters write through at(), which throws when a field does not fit the size given here.
    explicit TTableBytes(std::size_t size) : Bytes(size, 0) {}
    // Numbers of two bytes are stored high byte first: 0x0108 becomes 01 08. Each setter returns
    // the object, so calls can be chained and a later one overwrites an earlier one.
    TTableBytes& At16(std::size_t at, unsigned value) {
        Bytes.at(at) = static_cast<std::uint8_t>(value >> 8);
        Bytes.at(at + 1) = static_cast<std::uint8_t>(value);
        return *this;
    }
    TTableBytes& At8(std::size_t at, unsigned value) {
        Bytes.at(at) = static_cast<std::uint8_t>(value);
        return *this;
    }
    TTableBytes& Text(std::size_t at, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) Bytes.at(at + i) = text[i];
        return *this;
    }
    // The header: first record, list count, list names, device name.
    TTableBytes& Head(unsigned first, unsigned lists, unsigned names, const std::string& name) {
        // The device name runs from byte 23 to the first record at 0x45 (69), which leaves it 46
        // bytes.
        return At16(1, first).At8(3, lists).At16(4, names).Text(23, name);
    }
    TTableBytes& Record(std::size_t at, unsigned list, const std::string& name, unsigned address,
                        unsigned typeByte) {
        // Padding to the full 24 bytes wipes whatever a record written earlier at this place had
        // as its name.
        std::string field = name;
        field.resize(24, '\0');
        // Bit 0 of the type byte means writable and the bits above it are the type, as the
        // expected texts show: 0x05 gives type 2 writable, 0x06 gives type 3 read-only.
        return At8(at, list).Text(at + 1, field).At16(at + 26, address).At8(at + 36, typeByte);
    }
    ::Bytes Bytes;
};

// Lists and parameters as one line: "List[Par:type,w@addr ...] ...".
std::string Describe(const TDevice& device) {
    std::string text = device.Name + ":";
    for (const auto& list : device.Lists) {
        text += " " + list->Name + "[";
        for (const auto& par : list->Pars) {
            // No space comes before the first parameter, when the text still ends in the opening
            // bracket. Addresses appear in decimal, so 0x0104 shows as 260.
            if (text.back() != '[') text += " ";
            text += par->Name + ":" + std::to_string(par->Type) + (par->Writable ? ",w" : "") +
                    "@" + std::to_string(par->Address);
        }
        text += "]";
    }
    return text;
}

// Two lists, names at 0x91; records at 0x45 (38 bytes each, two of them).
TTableBytes TwoLists(std::size_t size = 0xB1) {
    // The parts join without a gap: 0x45 + 2 * 38 = 0x91, where two names of 16 bytes begin,
    // ending at 0xB1. The first record belongs to list 1 and the second to list 0, so a mix-up of
    // record order and list order would show.
    TTableBytes t(size);
    t.Head(0x45, 2, 0x91, "Boiler")
        .Record(0x45, 1, "Pump", 0x0108, 0x01)
        .Record(0x6B, 0, "Setpoint", 0x0104, 0x05)
        .Text(0x91, "Heating")
        .Text(0xA1, "Hot water");
    return t;
}

struct TableCase {
    const char* what;
    Bytes table;
    // May be less than the buffer holds. The bytes behind it are still real table content, so
    // reading too far shows up as extra text in the result.
    std::size_t length;  // how many bytes are the table's
    std::string expected;
};

// GoogleTest finds this by the argument's type and prints the case's name with a failure instead
// of the raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.what;
}

class ParseTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(ParseTable, TakesOnlyWhatLiesInsideTheTable) {
    const auto& c = GetParam();
    TDevice device;
    device.ParseTable(c.table.data(), c.length);
    EXPECT_EQ(Describe(device), c.expected);
}

// The number of records follows from the offsets, (names - first) / 38: with the first at 0x6B and
// the names at 0x91 only one is left, Setpoint. A first record behind the names gives none. A list
// counts only if its whole 16-byte name lies inside the length, so 0xB0 bytes drop "Hot water" and
// its parameter, though the text itself would fit. A device name, in contrast, is cut: 26 bytes
// leave 3 of it, "Boi". Names that fill their fields have no ending zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTable,
    ::testing::Values(TableCase{"two lists", TwoLists().Bytes, 0xB1,
                                "Boiler: Heating[Setpoint:2,w@260] Hot water[Pump:0,w@264]"},
                      TableCase{"record of a list that does not exist",
                                TwoLists().Record(0x45, 5, "Lost", 0x0200, 0x07).Bytes, 0xB1,
                                "Boiler: Heating[Setpoint:2,w@260] Hot water[]"},
                      TableCase{"type byte 0x05 is a writable FLOAT, 0x06 a read-only TIME",
                                TwoLists().At8(0x45 + 36, 0x06).Bytes, 0xB1,
                                "Boiler: Heating[Setpoint:2,w@260] Hot water[Pump:3@264]"},
                      TableCase{"names of all lengths up to their fields",
                                TTableBytes(0x80)
                                    .Head(0x45, 1, 0x6B, std::string(46, 'N'))
                                    .Record(0x45, 0, std::string(24, 'P'), 1, 2)
                                    .Text(0x6B, std::string(16, 'L'))
                                    .Bytes,
                                0x80,
                                std::string(46, 'N') + ": " + std::string(16, 'L') + "[" +
                                    std::string(24, 'P') + ":1@1]"},
                      TableCase{"nothing downloaded", TwoLists().Bytes, 0, ":"},
                      TableCase{"table ends inside the device name", TwoLists().Bytes, 26, "Boi:"},
                      TableCase{"table ends inside the second list name", TwoLists().Bytes, 0xB0,
                                "Boiler: Heating[Setpoint:2,w@260]"},
                      TableCase{"list names offset past the end", TwoLists().At16(4, 0xFF00).Bytes,
                                0xB1, "Boiler:"},
                      TableCase{"list count past the names", TwoLists().At8(3, 255).Bytes, 0xB1,
                                "Boiler: Heating[Setpoint:2,w@260] Hot water[Pump:0,w@264]"},
                      TableCase{"records reach past the end",
                                TwoLists().At16(1, 0x7F).At16(4, 0xFFF0).Bytes, 0xB1, "Boiler:"},
                      TableCase{"first record behind the names", TwoLists().At16(1, 0xA0).Bytes,
                                0xB1, "Boiler: Heating[] Hot water[]"},
                      TableCase{"records counted from the first record's offset",
                                TwoLists().At16(1, 0x45 + 38).Bytes, 0xB1,
                                "Boiler: Heating[Setpoint:2,w@260] Hot water[]"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DeviceTable, AParseReplacesWhatAnEarlierOneBuilt) {
    TDevice device;
    const Bytes table = TwoLists().Bytes;
    device.ParseTable(table.data(), table.size());
    // If the second parse added to the first, there would be four lists, or two parameters in the
    // first list.
    device.ParseTable(table.data(), table.size());
    EXPECT_EQ(device.Lists.size(), 2u);
    EXPECT_EQ(device.Lists[0]->Pars.size(), 1u);
}

TEST(DeviceTable, DeviceNumbersComeOnlyFromBytesThatArrived) {
    struct Row {
        const char* what;
        Bytes data;
        std::vector<std::uint32_t> numbers;
    };
    Bytes forty(256, 0);
    forty[0] = 40;
    // Byte 0 is the count, and number i stands in byte 5 + 5 * i. All 40 fit, the last at byte
    // 200, so only the limit of 32 can shorten the result to 100 up to 131.
    for (std::size_t i = 0; i < 40 && 5 + 5 * i < forty.size(); ++i) forty[5 + 5 * i] = 100 + i;
    std::vector<std::uint32_t> first32;
    for (std::uint32_t i = 0; i < 32; ++i) first32.push_back(100 + i);
    const Row rows[] = {
        {"example list", Hex("03 00000000 03 00000000 07 00000000 0C"), {3, 7, 12}},
        {"count above 32", forty, first32},
        {"count above the bytes that came", Hex("03 00000000 03 00000000 07"), {3, 7}},
        {"only the count", Hex("05"), {}},
        {"nothing", {}, {}},
        {"count 0", Hex("00 00000000 03"), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ParseDeviceNumbers(row.data.data(), row.data.size()), row.numbers);
    }
}

TEST(DeviceTable, DevicesAreKeptInNumberOrderLaterEqualsBehind) {
    TDevices devices;
    // Number 3 comes twice, as b and then d. The later one goes behind its equal, and FindDevice
    // returns the first of them, b.
    for (auto [number, name] : {std::pair{7u, "a"}, {3u, "b"}, {12u, "c"}, {3u, "d"}, {1u, "e"}}) {
        auto device = std::make_unique<TDevice>();
        device->Number = number;
        device->Name = name;
        AddDeviceSorted(devices, std::move(device));
    }
    std::string order;
    for (const auto& d : devices) order += std::to_string(d->Number) + d->Name + " ";
    EXPECT_EQ(order, "1e 3b 3d 7a 12c ");
    EXPECT_EQ(FindDevice(devices, 3)->Name, "b");
    EXPECT_EQ(FindDevice(devices, 4), nullptr);
}

TEST(DeviceTable, ModelsLabelsAndDescriptors) {
    struct Row {
        const char* model;
        std::int32_t kind;
        std::uint16_t descriptor;
    };
    // Models match only as a whole and in capitals: "zuj", "ZU" and the empty text all fall to
    // kind 3, which shares its descriptor address with kind 1.
    const Row rows[] = {{"ZUQ", 0, 0x0A00}, {"ZUJ", 0, 0x0A00}, {"ZUX", 0, 0x0A00},
                        {"KEV", 1, 0x5000}, {"KEP", 2, 0x0E00}, {"XYZ", 3, 0x5000},
                        {"zuj", 3, 0x5000}, {"ZU", 3, 0x5000},  {"", 3, 0x5000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        TDevice device;
        device.Kind = TDevice::KindOfModel(row.model);
        EXPECT_EQ(device.Kind, row.kind);
        EXPECT_EQ(device.GetDescriptorAddress(), row.descriptor);
    }

    TDevice device;
    device.Number = 3;
    device.Name = "Boiler";
    device.Model = "ZUJ";
    // Numbers are padded to at least two digits, while 112 below keeps its three. Each tab in the
    // name becomes an @.
    EXPECT_EQ(device.GetLabel(), "03-Boiler(ZUJ)");
    device.Number = 112;
    device.Name = "Hall\tAHU\t";
    EXPECT_EQ(device.GetLabel(), "112-Hall@AHU@(ZUJ)");

    // One byte of bank, then address and length with two bytes each, high byte first.
    // SetDescriptor gets no size, so the caller has to supply all five bytes.
    const Bytes descriptor = Hex("01 2000 00FD");
    device.SetDescriptor(descriptor.data());
    EXPECT_EQ(device.TableBank, 1u);
    EXPECT_EQ(device.TableAddress, 0x2000u);
    EXPECT_EQ(device.TableLength, 0xFDu);
}

TEST(DeviceTable, WrittenMarkIsTakenOnce) {
    TDevice device;
    EXPECT_FALSE(device.TakeWritten());
    device.MarkWritten();
    // Marks do not add up: two of them are still taken by a single call, which also clears the
    // mark.
    device.MarkWritten();
    EXPECT_TRUE(device.TakeWritten());
    EXPECT_FALSE(device.TakeWritten());
}

TEST(DeviceTable, ListsAndParametersAreFoundByExactName) {
    TDevice device;
    // Overwrites Setpoint, so that both lists hold a "Pump": 0x0300 in Heating and 0x0108 in Hot
    // water. The address checked below shows that the search stays within its own list.
    const Bytes table = TwoLists().Record(0x6B, 0, "Pump", 0x0300, 0x00).Bytes;
    device.ParseTable(table.data(), table.size());
    ASSERT_NE(device.FindList("Hot water"), nullptr);
    EXPECT_EQ(device.FindList("hot water"), nullptr);
    EXPECT_EQ(device.FindList("Hot"), nullptr);
    EXPECT_EQ(device.FindList("Heating")->FindPar("Pump")->Address, 0x0300);
    EXPECT_EQ(device.FindList("Heating")->FindPar("pump"), nullptr);
}

}  // namespace
