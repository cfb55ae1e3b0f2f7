/*
 * Checks the conversion of UTF-8 path names into the bytes of a code page and back. One
 * parameterised suite runs the byte values 1 to 255 of each code page against iconv, the other
 * runs a table of whole names, among them names that must be refused. The conversion functions
 * take no code page as an argument but use the one set for the process, so each test sets it
 * through a TCodePageScope, which restores it at the end.
 */
#include "xml/pathname.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "xml/codepage.h"

namespace {

// Restores the code page a test changed.
class TCodePageScope {
  public:
    // The initialiser runs before the body, so FOld holds the code page from before the change.
    explicit TCodePageScope(int32_t codePage) : FOld(GetCodePage()) { SetCodePage(codePage); }
    ~TCodePageScope() { SetCodePage(FOld); }

  private:
    int32_t FOld;
};

// One byte of the code page through glibc's own tables; empty for a byte
// the code page leaves undefined.
std::string IconvCharacter(int32_t codePage, unsigned char byte) {
    iconv_t convert = iconv_open("UTF-8", ("CP" + std::to_string(codePage)).c_str());
    // This text is no character of a code page, so a missing converter makes the comparison fail
    // instead of passing as an undefined byte.
    if (convert == iconv_t(-1)) return "(no iconv)";
    char in[1] = {char(byte)}, out[8];
    char* from = in;
    char* to = out;
    size_t inLeft = 1, outLeft = sizeof out;
    bool done = iconv(convert, &from, &inLeft, &to, &outLeft) != size_t(-1);
    iconv_close(convert);
    // iconv moves the pointer past what it wrote, so the difference is the length: byte 80 in
    // 1252, the euro sign, gives three.
    return done ? std::string(out, size_t(to - out)) : std::string();
}

class PathNameCodePage : public testing::TestWithParam<int32_t> {};

// Every byte becomes the character the code page's definition gives it (as
// an independent converter reads it), and comes back as itself.
TEST_P(PathNameCodePage, EveryByteAsItsCharacterAndBack) {
    TCodePageScope scope(GetParam());
    for (int byte = 1; byte < 256; ++byte) {
        std::string text(1, char(byte));
        std::string path = TextToPath(text);
        std::string expected = IconvCharacter(GetParam(), static_cast<unsigned char>(byte));
        // An undefined byte has no reference character, but the checks below still demand that it
        // survives the round trip.
        if (!expected.empty()) EXPECT_EQ(path, expected) << "byte " << byte;
        std::string back;
        ASSERT_TRUE(PathToText(path, back)) << "byte " << byte;
        EXPECT_EQ(back, text) << "byte " << byte;
        EXPECT_EQ(ShownPath(path), text);
        EXPECT_EQ(FirstForeignCharacter(path), "");
    }
}

INSTANTIATE_TEST_SUITE_P(All, PathNameCodePage, testing::Values(1250, 1251, 1252),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "cp" + std::to_string(info.param);
                         });

struct TNameRow {
    const char* Label;
    int32_t CodePage;
    const char* Path;  // UTF-8
    const char* Text;  // the code page's bytes; nullptr when refused
    const char* Shown;
    const char* Foreign;  // the first character refused
};

const TNameRow kNames[] = {
    {"cyrillic_1251", 1251, "/home/иван/Котельная.m",
     "/home/\xE8\xE2\xE0\xED/\xCA\xEE\xF2\xE5\xEB\xFC\xED\xE0\xFF.m",
     "/home/\xE8\xE2\xE0\xED/\xCA\xEE\xF2\xE5\xEB\xFC\xED\xE0\xFF.m", ""},
    {"greek_in_1251", 1251, "/home/Ωmega", nullptr, "/home/?mega", "Ω"},
    {"cyrillic_in_1252", 1252, "Насос", nullptr, "?????", "Н"},
    {"latin_1250", 1250, "Čerpadlo ř", "\xC8\x65rpadlo \xF8", "\xC8\x65rpadlo \xF8", ""},
    {"latin_1252", 1252, "Pompe à eau €", "Pompe \xE0 eau \x80", "Pompe \xE0 eau \x80", ""},
    {"outside_bmp", 1251, "a😀b", nullptr, "a?b", "😀"},
    {"code_page_bytes_on_disk", 1251, "\xCA\xEE\xF2", nullptr, "???", "\xCA"},
    {"overlong_slash", 1251, "a\xC0\xAF", nullptr, "a??", "\xC0"},
    {"surrogate", 1251, "\xED\xA0\x80", nullptr, "???", "\xED"},
    {"cut_short", 1251, "ab\xD0", nullptr, "ab?", "\xD0"},
    {"plain", 1251, "PUMP.2/PUMP.2.ab", "PUMP.2/PUMP.2.ab", "PUMP.2/PUMP.2.ab", ""},
};

class PathNameRows : public testing::TestWithParam<TNameRow> {};

TEST_P(PathNameRows, ConvertsOrRefusesByName) {
    const TNameRow& row = GetParam();
    TCodePageScope scope(row.CodePage);
    // The marker shows that a refusal leaves the output as it was, neither cleared nor half
    // filled.
    std::string text = "untouched";
    EXPECT_EQ(PathToText(row.Path, text), row.Text != nullptr);
    EXPECT_EQ(text, row.Text ? row.Text : "untouched");
    if (row.Text) EXPECT_EQ(TextToPath(row.Text), row.Path);
    EXPECT_EQ(ShownPath(row.Path), row.Shown);
    EXPECT_EQ(FirstForeignCharacter(row.Path), row.Foreign);
}

INSTANTIATE_TEST_SUITE_P(All, PathNameRows, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<TNameRow>& info) {
                             return std::string(info.param.Label);
                         });

}  // namespace
