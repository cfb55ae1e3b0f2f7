/*
 * Checks the helpers that build image bytes, count the session table's bits and report on memory
 * regions, by calling them directly. They append to a string of the caller or set values through
 * references, so the tests look at those as well as at return values. Most report tests read
 * message texts from the staged program folder, which must therefore be in place. A report
 * collects its texts and also sets FOk in the device it was given.
 */
#include "uniter/unitedevice.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/support/runprogram.h"
#include "tests/support/testname.h"

namespace {

TEST(RoundUpToMultiple, RoundsToTheNextPageAndLeavesBadPageSizesAlone) {
    // Each row is value, multiple, expected result. 0x5A is 90, and the next multiple of 16 is 96,
    // or 0x60. A multiple of 0 or below gives the value back unchanged. The last row ends at
    // 2147483648, which no longer fits a signed 32-bit integer.
    const int64_t cases[][3] = {
        {0x1234, 256, 0x1300},
        {0x1300, 256, 0x1300},
        {0, 16, 0},
        {1, 16, 16},
        {0x5A, 16, 0x60},
        {100, 0, 100},
        {100, -16, 100},
        {INT32_MAX, 256, int64_t{INT32_MAX} + 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundUpToMultiple(c[0], c[1]), c[2]) << c[0] << " by " << c[1];
    }
}

TEST(WriteSectionHeader, KeepsTheLow24AddressBitsAndRefusesLongSections) {
    std::string image;
    // Three address bytes come first, then two length bytes, each high byte first: 0x12345678
    // loses its 0x12, and a length of 0xFFFF is still accepted.
    EXPECT_TRUE(WriteSectionHeader(image, 0x12345678, 0xFFFF));
    EXPECT_EQ(image, "\x34\x56\x78\xFF\xFF");
    // A refused length must leave the image empty, so that no part of a header stays behind.
    for (int64_t length : {kMaxSectionLength + 1, int64_t{-1}}) {
        image.clear();
        EXPECT_FALSE(WriteSectionHeader(image, 0x100, length)) << length;
        EXPECT_EQ(image, "");
    }
}

TEST(CopyStreamPadded, WritesExactlyTheRoomOfTheTable) {
    // Input that is too long is not cut: nine bytes for a room of eight give eight zeros, just as
    // missing input gives only zeros. Shorter input is filled up with zeros.
    struct {
        std::optional<std::string> Input;
        int64_t Room;
        std::string Written;
    } cases[] = {
        {"abc", 8, std::string("abc") + std::string(5, '\0')},
        {"abcdefgh", 8, "abcdefgh"},
        {"abcdefghi", 8, std::string(8, '\0')},
        {std::nullopt, 4, std::string(4, '\0')},
        {"", 2, std::string(2, '\0')},
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        // The h shows that the bytes are appended to what the image already holds.
        std::string image = "h";
        CopyStreamPadded(c.Input, image, c.Room);
        EXPECT_EQ(image, "h" + c.Written) << c.Input.value_or("<none>") << " into " << c.Room;
    }
}

TEST(CountSessionBits, OneBitForOneByteValuesEightPerByteOtherwise) {
    // Two count bytes, high byte first, then records of five bytes that end in the value's size: 2
    // + 3 * 5 = 17. The length is passed because the first zero byte would otherwise end the
    // string. Sizes 1, 2 and 4 give 1, 16 and 32 bits, 49 together.
    std::string table(
        "\x00\x03"
        "\x02\x00\x00\x40\x01"
        "\x02\x01\x00\x42\x02"
        "\x03\x00\x00\x44\x04",
        17);
    int64_t bits = -1;
    std::string error;
    ASSERT_TRUE(CountSessionBits(table, bits, error)) << error;
    EXPECT_EQ(bits, 1 + 16 + 32);
    // Bytes behind the counted records are not counted.
    ASSERT_TRUE(CountSessionBits(table + "\x01\x01\x01\x01\x08", bits, error));
    EXPECT_EQ(bits, 49);
    // Every shorter file holds fewer records than it counts, or no count.
    for (std::size_t length = 0; length < table.size(); ++length) {
        // Cleared so that each length has to set its own error text.
        error.clear();
        EXPECT_FALSE(CountSessionBits(table.substr(0, length), bits, error)) << length;
        EXPECT_FALSE(error.empty());
    }
}

TEST(CountSessionBits, CountAboveTheFileFailsWithoutReadingPastIt) {
    int64_t bits = 0;
    std::string error;
    // Seven bytes: a count of 0xFFFF and one whole record, hence the 1 in the error text.
    EXPECT_FALSE(CountSessionBits(std::string("\xFF\xFF\x01\x02\x03\x04\x01", 7), bits, error));
    EXPECT_EQ(error, "the session table counts 65535 records but holds 1");
}

// One call of CheckRegion and what it must write. Kind selects the wording for RAM or code memory,
// Region the name in parentheses.
struct TRegionCase {
    TMsgIndex Kind;
    TMsgIndex Region;
    int64_t Used;
    int64_t Size;
    const char* English;  // the overflow text, "" for none
    const char* Russian;  // in UTF-8 for the reader; the file holds code page 1251
    const char* Usage;    // the usage line in English, "" for none
};

void PrintTo(const TRegionCase& c, std::ostream* os) {
    *os << c.Used << " of " << c.Size;
}

// The message texts are loaded once and shared by all rows. The code page passed to
// LoadMessageFile selects the language: 1252 gives English, 1251 Russian.
class CheckRegionTest : public ::testing::TestWithParam<TRegionCase> {
  protected:
    static void SetUpTestSuite() {
        std::string folder = StagedProgramFolder() + "/";
        English = LoadMessageFile(folder, 1252);
        Russian = LoadMessageFile(folder, 1251);
    }
    static void TearDownTestSuite() {
        TMessages::Free(English);
        TMessages::Free(Russian);
    }
    static TMessages* English;
    static TMessages* Russian;
};
TMessages* CheckRegionTest::English = nullptr;
TMessages* CheckRegionTest::Russian = nullptr;

std::string FromCp1251(const std::string& text) {
    // Only the letters the message texts use: Cyrillic 0xC0-0xFF and "№".
    std::string utf8;
    for (unsigned char c : text) {
        if (c >= 0xC0) {
            // 0xC0 is U+0410 and the other letters follow in order. 0xCE gives 0x41E, which
            // becomes the two UTF-8 bytes D0 9E; two are enough because all these codes are below
            // 0x800.
            unsigned code = 0x410 + (c - 0xC0);
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (c == 0xB9) {
            utf8 += "\xE2\x84\x96";
        } else {
            utf8 += static_cast<char>(c);
        }
    }
    return utf8;
}

TEST_P(CheckRegionTest, WritesTheOverflowTextAndTheUsageLine) {
    const auto& c = GetParam();
    ASSERT_NE(English, nullptr);
    ASSERT_NE(Russian, nullptr);
    for (bool english : {true, false}) {
        // A new device for each language, since an overflow leaves FOk false and that would carry
        // over to the second check.
        TDevice device;
        device.FNetNum = 7;
        TDeviceReport report(device, english ? English : Russian);
        report.CheckRegion(c.Kind, c.Region, c.Used, c.Size);
        const std::string expected = english ? c.English : c.Russian;
        EXPECT_EQ(english ? report.MessageText() : FromCp1251(report.MessageText()), expected);
        EXPECT_EQ(device.FOk, expected.empty());
        if (english) {
            EXPECT_EQ(report.UsageLines(), c.Usage);
        }
    }
}

// The percentage is the excess over the size: 100 of 80 is 20 too many, or 25%. An excess of 0.1%
// shows as 1%, not 0%, and the INT32_MAX row needs more than 32 bits. With a size of 0 or below
// there is no percentage, and using 0 bytes is then no overflow. The miTempSp rows expect no usage
// line, even when they overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckRegionTest,
    ::testing::Values(
        TRegionCase{miRamOfw, miParSp, 100, 80,
                    "Error: 25% RAM overflow (saved parameters)\nin device #7\n\n",
                    "Ошибка: 25% переполнение ОЗУ (сохраняемые параметры)\nв устройстве №7\n\n",
                    "RAM (saved parameters): 100 of 80 bytes used\n"},
        TRegionCase{miRamOfw, miParSp, 1001, 1000,
                    "Error: 1% RAM overflow (saved parameters)\nin device #7\n\n",
                    "Ошибка: 1% переполнение ОЗУ (сохраняемые параметры)\nв устройстве №7\n\n",
                    "RAM (saved parameters): 1001 of 1000 bytes used\n"},
        TRegionCase{miRamOfw, miParSp, 80, 80, "", "",
                    "RAM (saved parameters): 80 of 80 bytes used\n"},
        TRegionCase{miRamOfw, miClockSp, 10, 0,
                    "Error: RAM overflow (clock variables)\nin device #7\n\n",
                    "Ошибка: переполнение ОЗУ (переменные часов)\nв устройстве №7\n\n",
                    "RAM (clock variables): 10 of 0 bytes used\n"},
        TRegionCase{miRamOfw, miTempSp, 0, 0, "", "", ""},
        TRegionCase{miRamOfw, miTempSp, 0, -5, "", "", ""},
        TRegionCase{miRamOfw, miTempSp, 30, 20,
                    "Error: 50% RAM overflow (temporary variables)\nin device #7\n\n",
                    "Ошибка: 50% переполнение ОЗУ (временные переменные)\nв устройстве №7\n\n", ""},
        TRegionCase{miRomOfw, miProgSp, INT32_MAX, 1,
                    "Error: 214748364600% code memory overflow (program code)\nin device #7\n\n",
                    "Ошибка: 214748364600% переполнение памяти программ (код программы)\n"
                    "в устройстве №7\n\n",
                    "ROM (program code): 2147483647 of 1 bytes used\n"},
        TRegionCase{miRomOfw, miTransSp, 5, -5,
                    "Error: code memory overflow (transfer table)\nin device #7\n\n",
                    "Ошибка: переполнение памяти программ (таблица передачи)\nв устройстве №7\n\n",
                    "ROM (transfer table): 5 of -5 bytes used\n"}),
    [](const auto& info) {
        // GoogleTest needs a different name for each row, and Region is not part of it: two rows
        // with the same Kind, Used and Size would clash.
        const TRegionCase& c = info.param;
        return RowName(c.Kind == miRamOfw ? "ram_" : "rom_", c.Used, "_of_", c.Size);
    });

TEST(DeviceReport, MissingCodeImageText) {
    TMessages* english = LoadMessageFile(StagedProgramFolder() + "/", 1252);
    ASSERT_NE(english, nullptr);
    TDevice device;
    device.FNetNum = 12;
    TDeviceReport report(device, english);
    report.ReportMissingCode();
    EXPECT_EQ(report.MessageText(),
              "Error: the program code of the device was not built\nin device #12\n\n");
    EXPECT_FALSE(device.FOk);
    TMessages::Free(english);
}

// Without message texts the fixed parts still stand and the check still
// decides.
TEST(DeviceReport, WithoutMessagesTheFixedPartsRemain) {
    TDevice device;
    device.FNetNum = 3;
    TDeviceReport report(device, nullptr);
    // Each missing text counts as empty. The colon, the 20% for 20 bytes over 100, the
    // parentheses, the 3 and the word ROM come from the code; the # before the device number
    // belongs to the texts and is gone.
    report.CheckRegion(miRomOfw, miTabSp, 120, 100);
    EXPECT_EQ(report.MessageText(), ": 20%  ()\n3\n\n");
    EXPECT_EQ(report.UsageLines(), "ROM (): 120 of 100 bytes used\n");
    EXPECT_FALSE(device.FOk);
}

}  // namespace
