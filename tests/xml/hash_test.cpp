/*
 * Checks a table of names and values read from XML, and the translator that looks texts up in such
 * a table. The same document feeds both halves: the first tests parse it from memory through
 * ReadHash, while the TranslationTest cases write it to a temporary folder and load it by path.
 * Lookups that ignore case depend on the code page, which is shared by the whole process, so the
 * test that changes it puts the old one back. The translator tests mostly turn on one rule: a text
 * without a translation comes back unchanged.
 */
#include "xml/hash.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "tests/xml/xmltestutils.h"
#include "xml/codepage.h"
#include "xml/i18n.h"
#include "xml/xmlreader.h"

namespace {

using HashPtr = TObjectPtr<THash>;
HashPtr ReadHash(const std::string& document) {
    return ReadObject<THash>(document);
}

// Four of the six entries are odd cases: a second Open that lookups must not reach, Close without
// a value, an item without a name, and a name in two bytes above 127 whose case depends on the
// code page.
const char kTable[] =
    "<lang>"
    "<T><N>Open</N><V>Otkryt</V></T>"
    "<T><N>Open</N><V>second</V></T>"
    "<T><N>Close</N></T>"
    "<ITEM><NAME>Save</NAME><VALUE>Sokhranit</VALUE></ITEM>"
    "<T><V>nameless</V></T>"
    "<T><N>\xa8\xa3</N><V>cyrillic</V></T>"
    "</lang>";

TEST(Hash, LookupInFileOrder) {
    HashPtr hash = ReadHash(kTable);
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->GetItems().GetCount(), 6);
    const std::pair<const char*, const char*> rows[] = {
        {"Open", "Otkryt"},                            // the first entry wins
        {"Save", "Sokhranit"},                         // full element names read alike
        {"Close", nullptr},                            // an entry without value
        {"Missing", nullptr},  {nullptr, "nameless"},  // a missing text finds the nameless item
        {"open", nullptr},                             // case-sensitive by default
    };
    for (const auto& [name, value] : rows) {
        const char* found = hash->Lookup(name);
        // The one row with a null name has a value, so the other branch can stream name without a
        // check.
        if (value)
            EXPECT_STREQ(found, value) << (name ? name : "(none)");
        else
            EXPECT_EQ(found, nullptr) << name;
    }
}

TEST(Hash, CaseBlindLookupUsesTheCodePage) {
    int32_t saved = GetCodePage();
    HashPtr hash = ReadHash(kTable);
    // A failed ASSERT returns here, before the code page has been touched, so nothing needs
    // restoring on that path.
    ASSERT_TRUE(hash);
    hash->SetCaseSensitive(false);
    EXPECT_STREQ(hash->Lookup("OPEN"), "Otkryt");
    EXPECT_STREQ(hash->Lookup("save"), "Sokhranit");
    // The hash was read before this call, so the lookup has to fold case by the code page in force
    // now, not by the one at reading time.
    SetCodePage(1251);
    EXPECT_STREQ(hash->Lookup("\xb8\xbc"), "cyrillic");  // ёј finds ЁЈ
    SetCodePage(1252);
    EXPECT_EQ(hash->Lookup("\xb8\xbc"), nullptr);  // the same bytes are ¸¼, without capitals
    SetCodePage(saved);
    hash->SetCaseSensitive(true);
    EXPECT_EQ(hash->Lookup("OPEN"), nullptr);
}

TEST(Hash, ItemNames) {
    THashItem* item = THashItem::Create();
    // A new item has no name at all, which equals a null name but not an empty one.
    EXPECT_TRUE(item->NameEquals(nullptr, true));
    EXPECT_FALSE(item->NameEquals("", true));
    AssignString("a", &item->FName);
    EXPECT_FALSE(item->NameEquals(nullptr, true));
    EXPECT_TRUE(item->NameEquals("A", false));
    THashItem::Free(item);
    THashItem::Free(nullptr);
    THash::Free(nullptr);
}

TEST(Hash, WritesItsItems) {
    HashPtr hash(THash::Create(), THash::Free);
    THashItem* item = THashItem::Create();
    AssignString("k", &item->FName);
    AssignString("v", &item->FValue);
    AddObject(hash->GetItems(), item);
    std::ostringstream out;
    hash->WriteXml(out);
    // Each opening tag starts a new line and closing tags follow directly. The root is written as
    // r, although the table read above calls it lang.
    EXPECT_EQ(out.str(), "<?xml version='1.0' ?>\n<r>\n<T>\n<N>k</N>\n<V>v</V></T></r>");
}

class TranslationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteWholeFile(folder / "good.xml", kTable);
        // Both broken files begin with a valid entry for Open, so a loader that kept what it had
        // read before the error would still translate it to x.
        WriteWholeFile(folder / "bad.xml", "<lang><T><N>Open</N><V>x</V></T>");
        WriteWholeFile(folder / "badpair.xml",
                       "<lang><T><N>Open</N><V>x</V></T><T><N>o</N><V a/></T></lang>");
    }
    std::string Path(const char* name) { return folder / name; }
    TTempFolder folder;
};

TEST_F(TranslationTest, TranslatesOrKeepsTheText) {
    TI18N i18n;
    EXPECT_EQ(i18n.Translate("Open"), "Open");  // no table yet
    ASSERT_TRUE(i18n.Load(Path("good.xml").c_str()));
    EXPECT_EQ(i18n.Translate("Open"), "Otkryt");
    EXPECT_EQ(i18n.Translate(std::string("Save")), "Sokhranit");
    EXPECT_EQ(i18n.Translate("Close"), "Close");  // entry without value
    EXPECT_EQ(i18n.Translate("Unknown"), "Unknown");
    EXPECT_EQ(i18n.Translate(nullptr), "");
}

TEST_F(TranslationTest, ATranslationOutlivesALanguageSwitch) {
    TI18N i18n;
    ASSERT_TRUE(i18n.Load(Path("good.xml").c_str()));
    std::string caption = i18n.Translate("Open");
    // The failed load has to drop the table loaded before. The caption survives because it is a
    // std::string of its own, not a pointer into that table.
    EXPECT_FALSE(i18n.Load(Path("missing.xml").c_str()));
    EXPECT_EQ(caption, "Otkryt");
    EXPECT_FALSE(i18n.IsLoaded());
    EXPECT_EQ(i18n.Translate("Open"), "Open");
}

TEST_F(TranslationTest, UnreadableFilesLeaveEnglish) {
    TI18N i18n;
    for (const char* name : {"bad.xml", "badpair.xml"}) {
        // Loaded anew in each round so that the failing load has a table to drop; otherwise the
        // second file would meet an already empty translator.
        ASSERT_TRUE(i18n.Load(Path("good.xml").c_str()));
        EXPECT_FALSE(i18n.Load(Path(name).c_str())) << name;
        EXPECT_EQ(i18n.Translate("Open"), "Open") << name;
    }
    i18n.Load(Path("good.xml").c_str());
    EXPECT_FALSE(i18n.Load(nullptr));
    EXPECT_EQ(i18n.Translate("Open"), "Open");
}

TEST_F(TranslationTest, TheProgramsTableStartsEmpty) {
    // Holds only as long as no other test in the same process loads a table into this shared
    // object.
    EXPECT_FALSE(I18N.IsLoaded());
    EXPECT_EQ(I18N.Translate("Open"), "Open");
}

}  // namespace
