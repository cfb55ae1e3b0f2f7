// The language files against what the editor and dravex really translate:
// their window tests record every text they asked the translation table for
// (tests/support/translationrecord.h), and each shipped language file must
// hold an entry with a value for every one of them. The Russian file is in
// code page 1251 and must survive a round trip through Unicode unchanged.
#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/runprogram.h"
#include "tests/support/testname.h"
#include "xml/hash.h"
#include "xml/xmlreader.h"

namespace fs = std::filesystem;

namespace {

std::string ConfigSource(const char* name) {
    return (SourceDir() / "data/CONFIG" / name).string();
}

// The union of every recording; empty when none was made.
std::set<std::string> RecordedTexts() {
    std::set<std::string> texts;
    const char* folder = std::getenv("TOVALIK_I18N_RECORD");
    std::error_code failed;
    if (!folder || !fs::is_directory(folder, failed)) return texts;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string bytes = ReadWholeFile(entry.path().string());
        for (std::size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos;
             at = end + 1)
            texts.insert(bytes.substr(at, end - at));
    }
    return texts;
}

// A text as it is written between <N> and </N>, ready to paste.
std::string AsEntryName(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool edge = i == 0 || i + 1 == text.size();
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '\n') out += "&#10;";
        else if (c == '\r') out += "&#13;";
        else if (c == '\t') out += "&#9;";
        else if (c == ' ' && edge) out += "&#32;";
        else out += c;
    }
    return out;
}

struct TLanguageFile {
    const char* Name;
    const char* File;
};

void PrintTo(const TLanguageFile& row, std::ostream* out) { *out << row.Name; }

class LanguageFileTest : public testing::TestWithParam<TLanguageFile> {};

TEST_P(LanguageFileTest, HoldsEveryTextTheWindowsTranslate) {
    const std::set<std::string> asked = RecordedTexts();
    // The windows ask for some hundreds of texts; a handful means the
    // recording did not take place.
    ASSERT_GT(asked.size(), 100u) << "no recording of the window tests in "
                                  << (std::getenv("TOVALIK_I18N_RECORD") ?: "(unset)")
                                  << "; run this test through ctest, which runs them first";
    // dravex's tests record too: texts only its messages ask for are there.
    for (const char* dravex : {"The simulation engine has ended: ",
                               "The simulation engine refused the value and kept its own:"})
        EXPECT_EQ(asked.count(dravex), 1u) << "dravex's tests recorded no \"" << dravex << '"';
    const std::string path = ConfigSource(GetParam().File);
    std::unique_ptr<TXMLElement> root(TXMLElement::ReadFile(path.c_str()));
    ASSERT_NE(root, nullptr) << path;
    std::unique_ptr<THash, void (*)(THash*)> table(THash::Create(), &THash::Free);
    ASSERT_TRUE(table->ReadElement(root.get())) << path;

    std::string missing;
    int count = 0;
    for (const std::string& text : asked)
        if (!table->Lookup(text.c_str())) {
            missing += "<T><N>" + AsEntryName(text) + "</N><V></V></T>\n";
            ++count;
        }
    EXPECT_EQ(count, 0) << path << " has no entry (or no value) for these texts:\n" << missing;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFileTest,
                         testing::Values(TLanguageFile{"English", "english.xml"},
                                         TLanguageFile{"Russian", "russian.xml"}),
                         NameFrom<&TLanguageFile::Name>);

std::string Convert(const std::string& bytes, const char* from, const char* to) {
    iconv_t convert = iconv_open(to, from);
    if (convert == iconv_t(-1)) return "(no conversion)";
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const bool whole = iconv(convert, &in, &inLeft, &at, &outLeft) != std::size_t(-1);
    iconv_close(convert);
    return whole ? out.substr(0, out.size() - outLeft) : "(stops at byte " +
                                                             std::to_string(bytes.size() - inLeft) + ")";
}

TEST(RussianFileTest, IsCodePage1251ThroughAndThrough) {
    const std::string bytes = ReadWholeFile(ConfigSource("russian.xml"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.rfind("<?xml version='1.0' encoding='windows-1251'?>", 0), 0u);
    const std::string unicode = Convert(bytes, "CP1251", "UTF-8");
    EXPECT_EQ(Convert(unicode, "UTF-8", "CP1251"), bytes);
    // Cyrillic written as UTF-8 by mistake reads as "Р" or "С" followed by
    // a sign such as "°" or "ё": no translation has such a pair.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        EXPECT_FALSE((first == 0xD0 || first == 0xD1) && second >= 0x80 && second < 0xC0)
            << "UTF-8 at byte " << i;
    }
}

}  // namespace
