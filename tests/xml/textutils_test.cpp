#include "xml/textutils.h"

#include <gtest/gtest.h>

#include <cstring>

#include "xml/codepage.h"

namespace {

TEST(OwnedString, NoValueAndEmptyDiffer) {
    TOwnedString holder;
    EXPECT_FALSE(holder.HasValue());
    AssignString("", &holder);
    ASSERT_TRUE(holder.HasValue());
    EXPECT_STREQ(holder.Get(), "");
    AssignString("abc", &holder);
    AssignString(nullptr, &holder);
    EXPECT_STREQ(holder.Get(), "abc");
    AssignString("x", nullptr);  // nothing to do, nothing broken
}

TEST(OwnedString, AssignFromItsOwnBuffer) {
    // Short texts live inside the holder, long ones on the heap: both kinds,
    // and the change from one to the other.
    const std::pair<const char*, size_t> rows[] = {
        {"ab", 1},
        {"abcd", 1},
        {"abcdef", 2},
        {"abcdefgh", 1},
        {"abcdefghijklmno", 1},
        {"abcdefghijklmnop", 1},
        {"a text long enough for the heap", 2},
        {"a text long enough for the heap", 20},
    };
    for (const auto& [text, skip] : rows) {
        TOwnedString holder(text);
        AssignString(holder.Get(), &holder);
        EXPECT_STREQ(holder.Get(), text);
        AssignString(holder.Get() + skip, &holder);
        EXPECT_STREQ(holder.Get(), text + skip);
        holder = holder;
        EXPECT_STREQ(holder.Get(), text + skip);
        TOwnedString moved(std::move(holder));
        EXPECT_STREQ(moved.Get(), text + skip);
        EXPECT_FALSE(holder.HasValue());
        // Moved over a long value and over a short one, each of which goes.
        for (const char* old : {"an old text long enough for the heap", "old"}) {
            TOwnedString target(old);
            target = std::move(moved);
            EXPECT_STREQ(target.Get(), text + skip);
            EXPECT_FALSE(moved.HasValue());
            moved = std::move(target);
        }
        char* released = moved.Release();
        EXPECT_STREQ(released, text + skip);
        EXPECT_FALSE(moved.HasValue());
        FreeBuffer(released);
    }
}

TEST(OwnedString, BuffersAreZeroFilled) {
    TOwnedString holder("old");
    AllocBuffer(4, &holder);
    ASSERT_TRUE(holder.HasValue());
    EXPECT_EQ(std::memcmp(holder.Get(), "\0\0\0\0", 4), 0);
    char* list = NewString("abc");
    FreeBuffer(list);
    FreeBuffer(nullptr);
}

struct ReplaceCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    int32_t count;
    const char* result;
};

TEST(Text, CountAndReplaceAll) {
    const ReplaceCase cases[] = {
        {"abcab", "ab", "xyz", 2, "xyzcxyz"},
        {"aaaa", "aa", "b", 2, "bb"},
        {"aaa", "aa", "", 1, "a"},
        {"abc", "", "x", 0, "abc"},
        {"abc", "d", "x", 0, "abc"},
        {"", "a", "x", 0, ""},
        {"a.b.c", ".", "\\", 2, "a\\b\\c"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(CountSubstrings(c.text, c.pattern), c.count) << c.text << " " << c.pattern;
        TOwnedString holder(c.text);
        ReplaceAll(&holder, c.pattern, c.replacement);
        EXPECT_STREQ(holder.Get(), c.result) << c.text << " " << c.pattern;
    }
    TOwnedString none;
    ReplaceAll(&none, "a", "b");
    EXPECT_FALSE(none.HasValue());
    std::string out = ">";
    ReplaceSubstrings("a-b", out, "-", "+");
    EXPECT_EQ(out, ">a+b");
}

TEST(Text, LengthThroughLast) {
    EXPECT_EQ(LengthThroughLast("a\\b\\c", 5, '\\'), 4u);
    EXPECT_EQ(LengthThroughLast("ab\0\0", 4, '\0'), 2u);
    EXPECT_EQ(LengthThroughLast("abc", 3, '/'), 0u);
    EXPECT_EQ(LengthThroughLast("a/b\0", 4, '/'), 2u);
}

TEST(Text, OnlySlashesAndReplaceChar) {
    EXPECT_TRUE(IsOnlySlashes(nullptr));
    EXPECT_TRUE(IsOnlySlashes(""));
    EXPECT_TRUE(IsOnlySlashes("\\/\\"));
    EXPECT_FALSE(IsOnlySlashes("\\a"));
    char path[] = "a\\b\\c";
    ReplaceChar(path, '\\', '/');
    EXPECT_STREQ(path, "a/b/c");
}

class CodePageTest : public ::testing::Test {
  protected:
    void SetUp() override { saved = GetCodePage(); }
    void TearDown() override { SetCodePage(saved); }
    int32_t saved = 0;
};

struct CaseRow {
    int32_t codePage;
    const char* lower;
    const char* upper;
};

// Upper- and lower-case letters of each code page, as the code pages define
// them; letters without a capital in the code page stay as they are.
const CaseRow kCaseRows[] = {
    {1251, "abcxyz", "ABCXYZ"},
    {1251, "\xe0\xe1\xff\xb8", "\xc0\xc1\xdf\xa8"},                          // а б я ё
    {1251, "\x90\x83\x9a\x9c\x9d\x9e\x9f", "\x80\x81\x8a\x8c\x8d\x8e\x8f"},  // ђ ѓ љ њ ќ ћ џ
    {1251, "\xa2\xbc\xb4\xba\xbf\xb3\xbe", "\xa1\xa3\xa5\xaa\xaf\xb2\xbd"},  // ў ј ґ є ї і ѕ
    {1251, "\xb5", "\xb5"},                                                  // µ
    {1252, "\xe0\xe9\xfe\xff\x9a\x9c\x9e", "\xc0\xc9\xde\x9f\x8a\x8c\x8e"},  // à é þ ÿ š œ ž
    {1252, "\xdf\xf7\xb5", "\xdf\xf7\xb5"},                                  // ß ÷ µ
    {1250, "\xe8\xb9\xbe\xb3\xf8", "\xc8\xa5\xbc\xa3\xd8"},                  // č ą ľ ł ř
    {1250, "\x9a\x9c\x9d\x9e\x9f", "\x8a\x8c\x8d\x8e\x8f"},                  // š ś ť ž ź
};

TEST_F(CodePageTest, UpperCasesByTheCurrentCodePage) {
    for (const CaseRow& row : kCaseRows) {
        ASSERT_TRUE(SetCodePage(row.codePage));
        EXPECT_EQ(UpperCopy(row.lower), row.upper) << row.codePage << " " << row.lower;
        EXPECT_EQ(CompareWithCase(row.lower, row.upper, false), 0) << row.codePage;
        if (std::strcmp(row.lower, row.upper) != 0) {
            EXPECT_NE(CompareWithCase(row.lower, row.upper, true), 0) << row.codePage;
        }
    }
}

TEST_F(CodePageTest, TheSameByteDiffersBetweenCodePages) {
    // 0xE8 is и in 1251, č in 1250 and è in 1252.
    SetCodePage(1251);
    EXPECT_EQ(UpperChar(0xe8), 0xc8);
    EXPECT_EQ(UpperChar(0x9a), 0x8a);  // љ -> Љ
    SetCodePage(1252);
    EXPECT_EQ(UpperChar(0x83), 0x83);  // ƒ has no capital in 1252
    SetCodePage(1250);
    EXPECT_EQ(UpperChar(0xb9), 0xa5);  // ą -> Ą, in 1251 і is 0xb3 and 0xb9 is №
    SetCodePage(1251);
    EXPECT_EQ(UpperChar(0xb9), 0xb9);
}

TEST_F(CodePageTest, UnknownCodePagesAreRefused) {
    SetCodePage(1252);
    EXPECT_FALSE(SetCodePage(866));
    EXPECT_EQ(GetCodePage(), 1252);
    EXPECT_EQ(UpperCaseTable(65001), nullptr);
}

TEST_F(CodePageTest, CompareOrdersLikeStrcmp) {
    SetCodePage(1251);
    EXPECT_LT(CompareWithCase("abc", "abd", true), 0);
    EXPECT_GT(CompareWithCase("b", "abc", true), 0);
    EXPECT_LT(CompareWithCase("ab", "abc", false), 0);
    EXPECT_GT(CompareWithCase("\xe0", "a", true), 0);  // bytes compare unsigned
    EXPECT_LT(CompareWithCase("abc", "ABD", false), 0);
    EXPECT_EQ(CompareWithCase(nullptr, nullptr, true), 0);
    EXPECT_LT(CompareWithCase(nullptr, "", false), 0);
    EXPECT_GT(CompareWithCase("", nullptr, false), 0);
}

}  // namespace

namespace {

TEST(CodePageSetting, NamesAKnownCodePageOrTheDefault) {
    const std::pair<const char*, int32_t> rows[] = {
        {nullptr, 1251}, {"", 1251},    {"1250", 1250},  {"1252", 1252},           {"1251", 1251},
        {"866", 1251},   {"12x", 1251}, {" 1252", 1252}, {"99999999999999", 1251},
    };
    for (const auto& [value, codePage] : rows)
        EXPECT_EQ(CodePageFromSetting(value), codePage) << (value ? value : "(unset)");
}

}  // namespace
