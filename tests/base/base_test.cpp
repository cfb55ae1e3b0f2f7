/*
 * Checks the base helpers for paths, byte order, fixed-width text, bit counting, memory blocks,
 * list insertion and the program folder. The table-driven suites pair a case struct with a PrintTo
 * overload for failure messages and a name generator for the rows. The tests build their own
 * objects, except the one on the process-wide tracker, which shares its state with whatever else
 * in the process uses it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/byteorder.h"
#include "base/memoryman.h"
#include "base/pathparts.h"
#include "base/ptrlistinsert.h"
#include "tests/support/testname.h"

namespace {

struct PathCase {
    const char* name;
    std::string path;
    std::string directory;
    std::string fileName;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as PathCase.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.path;
}

class BasePathParts : public ::testing::TestWithParam<PathCase> {};

TEST_P(BasePathParts, SplitsAtTheLastSeparatorOfEitherKind) {
    const auto& c = GetParam();
    EXPECT_EQ(GetDirectoryPart(c.path), c.directory);
    EXPECT_EQ(GetFileNamePart(c.path), c.fileName);
}

// The directory part keeps its closing separator, and separators before the last one are left as
// they are: "dir\sub/name.h" splits into "dir\sub/" and "name.h". Without any separator the
// directory is "./", also for an empty path, while a path ending in a separator has an empty file
// name.
INSTANTIATE_TEST_SUITE_P(
    Paths, BasePathParts,
    ::testing::Values(PathCase{"drive_and_backslashes", "C:\\b\\x", "C:\\b\\", "x"},
                      PathCase{"slash", "a/b", "a/", "b"},
                      PathCase{"no_folder", "plain", "./", "plain"},
                      PathCase{"slash_last", "dir\\sub/name.h", "dir\\sub/", "name.h"},
                      PathCase{"backslash_last", "dir/sub\\name.h", "dir/sub\\", "name.h"},
                      PathCase{"folder_only", "folder/", "folder/", ""},
                      PathCase{"empty", "", "./", ""}, PathCase{"root", "/gorlix", "/", "gorlix"}),
    NameFrom<&PathCase::name>);

struct ReverseCase {
    long long value;
    int n;
    std::vector<unsigned char> bytes;
};

void PrintTo(const ReverseCase& c, std::ostream* os) {
    *os << c.value << "/" << c.n;
}

class BaseReverseBytes : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(BaseReverseBytes, WritesLowBytesMostSignificantFirst) {
    const auto& c = GetParam();
    // Guard bytes surround the output. Writing starts at out[1], so out[0] and the byte just
    // behind the n written ones must still be 0xAA. Six bytes hold the widest row: four bytes and
    // two guards.
    std::uint8_t out[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    ReverseBytes(c.value, out + 1, c.n);
    EXPECT_EQ(out[0], 0xAA) << "wrote before the destination";
    for (std::size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(out[1 + i], c.bytes[i]) << i;
    EXPECT_EQ(out[1 + c.bytes.size()], 0xAA) << "wrote past n bytes";

    std::ostringstream stream;
    // The stream variant must produce the same bytes as the buffer variant.
    ASSERT_TRUE(WriteReversed(stream, c.value, c.n));
    EXPECT_EQ(stream.str(), std::string(c.bytes.begin(), c.bytes.end()));
}

// Only the low n bytes count: 0x12345678 in one byte gives 78, and 0x1FFFF in two gives FF FF.
// Negative values come out in two's complement, so -2 in four bytes is FF FF FF FE.
INSTANTIATE_TEST_SUITE_P(Numbers, BaseReverseBytes,
                         ::testing::Values(ReverseCase{-1, 2, {0xFF, 0xFF}},
                                           ReverseCase{0x1234, 2, {0x12, 0x34}},
                                           ReverseCase{0x123456, 3, {0x12, 0x34, 0x56}},
                                           ReverseCase{0x12345678, 4, {0x12, 0x34, 0x56, 0x78}},
                                           ReverseCase{0x12345678, 1, {0x78}},
                                           ReverseCase{0x1FFFF, 2, {0xFF, 0xFF}},
                                           ReverseCase{-2, 4, {0xFF, 0xFF, 0xFF, 0xFE}},
                                           ReverseCase{0xC0000000LL, 4, {0xC0, 0x00, 0x00, 0x00}}),
                         [](const auto& info) {
                             // The width belongs in the name because 0x12345678 occurs twice and
                             // GoogleTest requires distinct names within a suite.
                             return RowName(info.param.value, "_in_", info.param.n);
                         });

TEST(BaseReverseBytes, RefusesWidthsOutsideOneToFour) {
    std::uint8_t out[5] = {};
    // Each byte of this value is nonzero, so even a partial write of a refused width would show in
    // the zeroed buffer.
    ReverseBytes(0x0102030405LL, out, 5);
    ReverseBytes(0x01, out, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), std::string(5, '\0'));
    std::ostringstream stream;
    EXPECT_FALSE(WriteReversed(stream, 1, 5));
    EXPECT_TRUE(stream.str().empty());
}

struct FixedCase {
    const char* text;
    int width;
    // A std::string, because the expected bytes may contain zeros, at which a C string would end.
    std::string bytes;
};

// Streaming a null char pointer is undefined, so the null row prints a substitute.
void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << (c.text ? c.text : "(none)") << "/" << c.width;
}

class BaseFixedString : public ::testing::TestWithParam<FixedCase> {};

TEST_P(BaseFixedString, WritesExactlyWidthBytes) {
    const auto& c = GetParam();
    std::ostringstream stream;
    ASSERT_TRUE(WriteFixedString(stream, c.text, c.width));
    EXPECT_EQ(stream.str(), c.bytes);
}

// Text longer than the width is cut with no terminator: 30 characters in 24 end at "x". Shorter
// text is filled up with zero bytes, a null pointer gives zeros alone, and width 0 succeeds while
// writing nothing.
INSTANTIATE_TEST_SUITE_P(Texts, BaseFixedString,
                         ::testing::Values(FixedCase{"abcdefghijklmnopqrstuvwxyz0123", 24,
                                                     "abcdefghijklmnopqrstuvwx"},
                                           FixedCase{"abc", 6, std::string("abc\0\0\0", 6)},
                                           FixedCase{nullptr, 4, std::string(4, '\0')},
                                           FixedCase{"", 2, std::string(2, '\0')},
                                           FixedCase{"abc", 3, "abc"}, FixedCase{"abc", 0, ""}),
                         [](const auto& info) {
                             const char* text = info.param.text;
                             // The null test comes before the dereference, and the null and empty
                             // texts get different names.
                             return RowName(text ? (*text ? text : "empty") : "none", "_in_",
                                            info.param.width);
                         });

TEST(BaseCountLowBits, CountsOnlyBitsZeroToThree) {
    // Higher bits must not count: 0x1F has five bits set but gives 4, and 0xFFFFFFF8 gives 1
    // because only bit 3 lies in the range.
    const std::pair<std::uint32_t, int> rows[] = {{0x0, 0},  {0x1, 1},  {0x5, 2},        {0xF, 4},
                                                  {0x1F, 4}, {0xF0, 0}, {0xFFFFFFF8u, 1}};
    for (auto [value, bits] : rows) EXPECT_EQ(CountLowBits(value), bits) << std::hex << value;
}

TEST(BaseMemoryMan, ClearEmptiesTheChainAndBlocksAreZeroed) {
    TMemoryMan man;
    // A request for zero bytes yields no block and adds nothing to the chain: the count below is 2
    // after the two real requests.
    EXPECT_EQ(man.Alloc(0), nullptr);
    auto* a = static_cast<unsigned char*>(man.Alloc(16));
    auto* b = static_cast<unsigned char*>(man.Alloc(3));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], 0);
    // Blocks must suit any standard type, hence the check against the strictest fundamental
    // alignment.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(man.GetCount(), 2);
    man.Clear();
    EXPECT_EQ(man.GetCount(), 0);
    // Blocks after a clearing chain again from an empty list.
    EXPECT_NE(man.Alloc(1), nullptr);
    EXPECT_EQ(man.GetCount(), 1);
}

// Tools that share the programs' code put blocks on the one process-wide
// tracker; every call must reach the same chain.
TEST(BaseMemoryMan, TheProgramTrackerIsOneChain) {
    TMemoryMan& tracker = MemoryMan();
    EXPECT_EQ(&tracker, &MemoryMan());
    // Other code in the process may already have put blocks here, so the test compares with this
    // count and not with zero.
    const int before = tracker.GetCount();
    ASSERT_NE(tracker.Alloc(8), nullptr);
    EXPECT_EQ(MemoryMan().GetCount(), before + 1);
    MemoryMan().Clear();
    EXPECT_EQ(tracker.GetCount(), 0);
}

struct InsertCase {
    int position;
    std::string order;
};

void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.position;
}

class BaseInsertAt : public ::testing::TestWithParam<InsertCase> {};

TEST_P(BaseInsertAt, EndsAtThePositionWithTheRestBehind) {
    static char letters[] = "abcx";
    int freed = 0;
    // The callback is a lambda without captures, which can reach a static but not the local
    // counter. The pointer is set again on each run because every case has its own counter.
    static int* freedCount;
    freedCount = &freed;
    {
        // The inner block destroys the list before the counter is checked.
        TPtrList list;
        // These letters are added without a free function, so they leave the counter alone.
        for (int i = 0; i < 3; ++i) list.Add(&letters[i]);
        InsertAt(
            list, &letters[3], [](void*) { ++*freedCount; }, GetParam().position);
        std::string order;
        for (TListNode* node = list.GetNode(0); node; node = node->GetNext())
            order += *static_cast<char*>(node->GetItem());
        EXPECT_EQ(order, GetParam().order);
        EXPECT_EQ(list.GetCount(), 4);
        // The list still ends where it should: a later Add goes behind it.
        list.Add(&letters[0]);
        EXPECT_EQ(*static_cast<char*>(list.GetItem(4)), 'a');
    }
    // Exactly one call: the callback ran for the inserted letter when the list was destroyed, and
    // for no other item.
    EXPECT_EQ(freed, 1) << "the inserted item is owned by the list";
}

// Position 3 equals the count and appends. Positions out of range are clamped: 7 also appends, and
// -1 inserts at the front.
INSTANTIATE_TEST_SUITE_P(Positions, BaseInsertAt,
                         ::testing::Values(InsertCase{0, "xabc"}, InsertCase{1, "axbc"},
                                           InsertCase{2, "abxc"}, InsertCase{3, "abcx"},
                                           InsertCase{7, "abcx"}, InsertCase{-1, "xabc"}),
                         [](const auto& info) { return RowName("at", info.param.position); });

TEST(BaseInsertAt, IgnoresANullItem) {
    TPtrList list;
    InsertAt(list, nullptr, nullptr, 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(BaseProgramFolder, IsTheFolderOfTheRunningProgramFile) {
    const std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The closing slash lets a file name be appended directly, as the next check does.
    EXPECT_EQ(folder.back(), '/');
    // This is the file name of the test program itself, so renaming the build target means
    // changing it here too.
    EXPECT_TRUE(std::filesystem::exists(folder + "tovalik_base_test"));
}

}  // namespace
