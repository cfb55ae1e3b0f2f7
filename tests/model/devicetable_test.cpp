/*
 * Drives TDeviceTable through a report: StartReport comes first, then each AddDevice adds one text
 * line plus a rule and one row of data. The text is compared whole, because column widths are part
 * of the result. The rows in turn give the image file name looked up by net number.
 */
#include "model/devicetable.h"

#include <gtest/gtest.h>

#include "model/algoblock.h"

namespace {

const std::string kRule(63, '-');

TEST(DeviceTable, ReportLinesCutOrPadTheNameToItsColumn) {
    TDeviceTable table;
    table.StartReport();
    table.AddDevice("Boiler", "2", "/p/Plant/Boiler/Boiler.ab", 1, 3);
    table.AddDevice(std::string(60, 'N'), "x", "Pump.ab", 0, 64);
    // Name, colon and modification are joined before the cut to 50 characters: 49 + 1 just fits,
    // while 48 + 3 below loses the final b. The number is padded to 6 but never cut, so 7 digits
    // push NEW right.
    table.AddDevice(std::string(49, 'M'), "", "", 0, 1234567);
    table.AddDevice(std::string(48, 'M'), "ab", "", 0, -5);

    const std::vector<std::string> expected = {
        "Name                                              | Net # |",
        kRule,
        "Boiler:2                                          | 3     | NEW",
        kRule,
        std::string(50, 'N') + "| 64    | NEW",
        kRule,
        std::string(49, 'M') + ":| 1234567| NEW",
        kRule,
        std::string(48, 'M') + ":a| -5    | NEW",
        kRule,
    };
    EXPECT_EQ(table.GetLines(), expected);
    ASSERT_EQ(table.GetRows().size(), 4u);
    EXPECT_EQ(table.GetRows()[0].FileName, "Boiler.ab");
    EXPECT_EQ(table.GetRows()[0].NetNum, 3);
    EXPECT_EQ(table.GetRows()[0].DeviceType, 1);
    EXPECT_EQ(table.GetRows()[1].FileName, "Pump.ab");

    // A second start drops the earlier rows, so number 3 falls back to load.bin.
    table.StartReport();
    EXPECT_EQ(table.GetLines().size(), 2u);
    EXPECT_TRUE(table.GetRows().empty());
    EXPECT_EQ(table.DeviceImageFileName(3), "load.bin");
}

TEST(DeviceTable, ImageFileNameComesFromTheLastRowOfTheNumber) {
    TDeviceTable table;
    table.StartReport();
    table.AddDevice("a", "", "/p/Boiler.ab", 1, 3);
    table.AddDevice("b", "", "C:\\p\\Old.ab", 0, 5);
    table.AddDevice("c", "", "/p/New.ab", 0, 5);
    table.AddDevice("d", "", "/p/Named.ab", 0, 7);
    // The last row decides even when its file name is empty: 7 gives load.bin, not Named.bin.
    table.AddDevice("e", "", "", 0, 7);
    table.AddDevice("f", "", "/p/plant.v2.ab", 0, 8);
    // The point belongs to the folder, so NOEXT gains .bin whole.
    table.AddDevice("g", "", "/p.d/NOEXT", 0, 9);
    table.AddDevice("h", "", "", 0, 10);
    table.AddDevice("i", "", "/p/Later.ab", 0, 10);

    const struct {
        int32_t Number;
        const char* Name;
    } rows[] = {
        {3, "Boiler.bin"},  {5, "New.bin"},    {7, "load.bin"},   {8, "plant.v2.bin"},
        {9, "NOEXT.bin"},   {10, "Later.bin"}, {4, "load.bin"},   {0, "load.bin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Number);
        EXPECT_EQ(table.DeviceImageFileName(row.Number), row.Name);
    }
}

TEST(DeviceTable, RowsFromTheDeviceBlock) {
    TAlgoBlock device(nullptr, nullptr, false);
    device.SetDeviceName("Boiler house");
    device.SetModification("B2");
    device.SetFileName("/p/Boiler/Boiler.ab");
    device.SetDeviceType(nrMaster);
    TDeviceTable table;
    table.StartReport();
    table.AddDevice(device, 12);
    // Heading, rule, device line, rule.
    ASSERT_EQ(table.GetLines().size(), 4u);
    EXPECT_EQ(table.GetLines()[2],
              "Boiler house:B2                                   | 12    | NEW");
    ASSERT_EQ(table.GetRows().size(), 1u);
    EXPECT_EQ(table.GetRows()[0].DeviceType, 1);
    EXPECT_EQ(table.DeviceImageFileName(12), "Boiler.bin");
}

}  // namespace
