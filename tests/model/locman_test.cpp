/*
 * Checks the conversion between absolute paths and paths relative to a folder, first through plain
 * functions and then through a manager that remembers its folder. CheckRows sends lists of paths
 * through ConvertPath with one folder, separator and case rule; those paths need not exist, so
 * drive paths can be tried on Linux. The manager tests work with real folders, since ChangeFolder
 * refuses anything else, and they also cover the alias table used by ExpandAliases.
 */
#include "model/locman.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "tests/support/runprogram.h"
#include "xml/codepage.h"
#include "xml/hash.h"

namespace {

struct TRow {
    const char* Path;
    bool ToRelative;
    const char* Expected;
};

// One folder, separator and case rule apply to all rows. The separator governs the converted
// result only; the input may use either slash.
void CheckRows(const char* folder, char separator, bool caseDependent,
               const std::vector<TRow>& rows) {
    for (const TRow& row : rows)
        EXPECT_EQ(ConvertPath(row.Path, folder, row.ToRelative, separator, caseDependent),
                  row.Expected)
            << folder << " " << row.Path << (row.ToRelative ? " to relative" : " resolved");
}

TEST(LocMan, DrivePathsAgainstAFolder) {
    // A path on another drive has no relative form and stays as it is. When resolving, only a
    // leading "." or ".." marks a path as relative, so "pump\pump.ab" is returned unchanged. Steps
    // above the drive are dropped: three ".." from C:\p still end at C:\x.ab.
    CheckRows("C:\\p", '\\', false,
              {
                  {"C:\\p\\pump\\pump.ab", true, ".\\pump\\pump.ab"},
                  {"c:\\P\\pump\\pump.ab", true, ".\\pump\\pump.ab"},
                  {"C:\\q\\x.ab", true, "..\\q\\x.ab"},
                  {"D:\\x.ab", true, "D:\\x.ab"},
                  {"C:\\p", true, "."},
                  {"C:/p/pump/pump.ab", true, ".\\pump\\pump.ab"},
                  {".\\pump\\pump.ab", false, "C:\\p\\pump\\pump.ab"},
                  {"..\\q\\x.ab", false, "C:\\q\\x.ab"},
                  {"..\\..\\..\\x.ab", false, "C:\\x.ab"},
                  {"pump\\pump.ab", false, "pump\\pump.ab"},
                  {"./pump/pump.ab", false, "C:\\p\\pump\\pump.ab"},
              });
    // With case taken into account, P and p are different folders, so the path goes up one step
    // and down again.
    CheckRows("C:\\p", '\\', true, {{"C:\\P\\x.ab", true, "..\\P\\x.ab"}});
    // Case-blind matching upper-cases by the code page: Cyrillic in 1251.
    int32_t codePage = GetCodePage();
    ASSERT_TRUE(SetCodePage(1251));
    CheckRows("C:\\\xe4\xee\xec", '\\', false,
              {{"C:\\\xc4\xce\xcc\\x.ab", true, ".\\x.ab"}});
    SetCodePage(codePage);
}

TEST(LocMan, LinuxPathsAgainstAFolder) {
    // An absolute Linux path splits into an empty first component plus its names. "/srv/x.ab"
    // shares only that empty one with the folder, hence three steps up, while "pump/pump.ab"
    // shares nothing and merely gets new separators. Only leading dots are resolved: "./a/../b"
    // keeps its inner "..".
    CheckRows("/home/u/p", '\\', true,
              {
                  {"/home/u/p/pump/pump.ab", true, ".\\pump\\pump.ab"},
                  {"/home/u/P/pump/pump.ab", true, "..\\P\\pump\\pump.ab"},
                  {"/home/u/q/x.ab", true, "..\\q\\x.ab"},
                  {"/srv/x.ab", true, "..\\..\\..\\srv\\x.ab"},
                  {"/home/u/p", true, "."},
                  {"/home/u/p/", true, "."},
                  {"\\home\\u\\p\\pump.ab", true, ".\\pump.ab"},
                  {"pump/pump.ab", true, "pump\\pump.ab"},  // nothing in common
                  {".\\pump\\pump.ab", false, "\\home\\u\\p\\pump\\pump.ab"},
                  {"..\\q\\x.ab", false, "\\home\\u\\q\\x.ab"},
                  {"..\\..\\..\\..\\..\\x.ab", false, "\\x.ab"},
                  {"/srv/x.ab", false, "/srv/x.ab"},
                  {"./a/../b", false, "\\home\\u\\p\\a\\..\\b"},
                  {".", false, "\\home\\u\\p"},
              });
    // The root is a folder like any other: its drive is "".
    CheckRows("/", '/', true,
              {{"/x.ab", true, "./x.ab"}, {"./x.ab", false, "/x.ab"}, {"../x.ab", false, "/x.ab"}});
    EXPECT_EQ(SplitPathComponents("/"), (std::vector<std::string>{""}));
    // A doubled separator leaves an empty component between the names, but one at the end adds
    // nothing.
    EXPECT_EQ(SplitPathComponents("a//b\\"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitPathComponents(""), (std::vector<std::string>{""}));
}

TEST(LocMan, ChangesItsOwnFolderOnly) {
    TTempFolder temp;
    std::string folder = temp / "proj";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::string before = std::filesystem::current_path().string();

    TLocMan* manager = TLocMan::Create();
    // A new manager starts from the current folder of the process.
    EXPECT_EQ(manager->GetFolder(), before);
    EXPECT_EQ(manager->GetSeparator(), '/');
    EXPECT_TRUE(manager->GetCaseDependent());
    ASSERT_TRUE(manager->ChangeFolder(folder + "/"));
    EXPECT_EQ(manager->GetFolder(), folder);
    // Changing the manager's folder must not move the process, because relative paths elsewhere
    // depend on it.
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    EXPECT_EQ(manager->Convert(folder + "/sub/x.ab", true), "./sub/x.ab");
    EXPECT_EQ(manager->Convert("./sub/x.ab", false), folder + "/sub/x.ab");

    // Refused: a missing folder, a file, nothing; the folder stays.
    WriteWholeFile(temp / "file", "");
    for (const std::string& bad : {temp / "none", temp / "file", std::string()})
        EXPECT_FALSE(manager->ChangeFolder(bad)) << bad;
    EXPECT_EQ(manager->GetFolder(), folder);
    // A relative folder is taken against the process's folder, and kept whole.
    ASSERT_TRUE(manager->ChangeFolder("."));
    EXPECT_EQ(manager->GetFolder(), before);
    // Dots and the trailing detour are resolved before storing, so the result equals the plain
    // path.
    manager->ChangeFolder(folder + "/./../proj");
    EXPECT_EQ(manager->GetFolder(), folder);
    // Drops the chosen folder and takes that of the process again.
    manager->UpdateFolder();
    EXPECT_EQ(manager->GetFolder(), before);
    TLocMan::Free(manager);
}

TEST(LocMan, AliasesFromTheStoredForm) {
    TLocMan* manager = TLocMan::Create();
    EXPECT_EQ(manager->ExpandAliases("$A/x"), "$A/x");  // no table
    THash* table = THash::Create();
    // The pair with the empty name must be passed over: "never" appears in none of the results.
    const char* pairs[][2] = {{"$A", "/srv/a"}, {"$B", "$A/b"}, {"", "never"}};
    for (const auto& pair : pairs) {
        THashItem* item = THashItem::Create();
        AssignString(pair[0], &item->FName);
        AssignString(pair[1], &item->FValue);
        AddObject(table->GetItems(), item);
    }
    AddObject(manager->GetPaths(), table);
    AddObject(manager->GetPaths(), THash::Create());  // only the first table counts
    // In order, so a value may bring a name that a later item replaces.
    EXPECT_EQ(manager->ExpandAliases("$B/x:$A"), "$A/b/x:/srv/a");
    EXPECT_EQ(manager->ExpandAliases("$A/$A"), "/srv/a//srv/a");
    EXPECT_EQ(manager->GetFields().size(), 2u);
    EXPECT_STREQ(manager->GetFields()[0].Name, "PATHS");
    EXPECT_EQ(manager->GetFields()[1].ShortName, 'C');
    TLocMan::Free(manager);
}

}  // namespace
