#include "model/fileutils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "tests/support/openwatch.h"
#include "tests/support/otheruser.h"
#include "tests/support/runprogram.h"
#include "tests/support/testname.h"

namespace {

namespace fs = std::filesystem;

enum TPathFn { Folder, Name, Strip, Change, FolderBlock, Trim, Collapse };

struct TPathCase {
    TPathFn Fn;
    std::string Input;
    const char* Expected;
};

std::string Apply(const TPathCase& row) {
    std::string folder, name;
    switch (row.Fn) {
        case Folder:
            SplitFileName(row.Input, folder, name);
            return folder;
        case Name:
            SplitFileName(row.Input, folder, name);
            return name;
        case Strip:
            return StripExtension(row.Input);
        case Change:
            return ChangeExtension(row.Input, ".alg");
        case FolderBlock:
            return IsFolderBlockFile(row.Input) ? "yes" : "no";
        case Trim:
            return TrimTrailingBlanks(row.Input);
        case Collapse:
            return CollapseBackslashes(row.Input);
    }
    return "?";
}

TEST(PathFunctions, Table) {
    const TPathCase rows[] = {
        {Folder, "/a/b/c.ab", "/a/b"},
        {Name, "/a/b/c.ab", "c.ab"},
        {Folder, "lib\\PUMP\\PUMP.alg", "lib\\PUMP"},
        {Name, "lib\\PUMP\\PUMP.alg", "PUMP.alg"},
        {Folder, "c.ab", ""},
        {Name, "c.ab", "c.ab"},
        {Folder, "/c.ab", "/"},
        {Strip, "/a/c.tar.gz", "/a/c.tar"},
        {Strip, "dir\\file.ab", "dir\\file"},
        {Strip, "/my.projects/pump", "/my.projects/pump"},
        {Strip, "x", "x"},
        {Change, "p.ab", "p.alg"},
        {Change, "a\\b.ab", "a\\b.alg"},
        // A point in a folder's name is not the file's extension.
        {Change, "/home/my.projects/pump", "/home/my.projects/pump.alg"},
        {Change, "dir.d\\pump", "dir.d\\pump.alg"},
        {FolderBlock, "/lib/PUMP/PUMP.ab", "yes"},
        {FolderBlock, "/lib/PUMP/PUMP", "yes"},
        {FolderBlock, "lib\\PUMP\\PUMP.alg", "yes"},
        {FolderBlock, "/lib/PUMP/pump.ab", "no"},  // file systems here tell case apart
        {FolderBlock, "/lib/PUMP/VALVE.ab", "no"},
        {FolderBlock, "PUMP.ab", "no"},
        {FolderBlock, "", "no"},
        {Trim, "a b \t\r\n", "a b"},
        {Trim, std::string("a\0\0", 3), "a"},
        {Trim, " \t ", ""},
        {Trim, " a", " a"},
        {Collapse, "C:\\\\a\\\\\\b \n", "C:\\a\\b"},
        {Collapse, "\\\\server\\x", "\\server\\x"},
        {Collapse, "//a//b/", "/a/b/"},
    };
    for (const TPathCase& row : rows)
        EXPECT_EQ(Apply(row), row.Expected) << row.Fn << " \"" << row.Input << "\"";
}

TEST(PathFunctions, FirstFreeNumberedPath) {
    TTempFolder folder;
    EXPECT_EQ(FirstFreeNumberedPath(folder.Path(), "des"), folder / "X0.des");
    WriteWholeFile(folder / "X0.des", "");
    WriteWholeFile(folder / "X1.des", "");
    fs::create_symlink("nowhere", folder / "X2.des");  // a dangling link is taken
    EXPECT_EQ(FirstFreeNumberedPath(folder.Path(), "des"), folder / "X3.des");
    EXPECT_EQ(FirstFreeNumberedPath(folder.Path(), "xml"), folder / "X0.xml");
}

// A lookup that fails for any other reason than "no such file" fails the
// same way for every number: the search gives up and says why instead of
// running on for ever.
struct TLookupCase {
    const char* Name;
    // The folder to search, made below base.
    std::function<std::string(const std::string& base)> Make;
    const char* Reason;
    bool AsAnotherUser = false;
};

class FreeNumberedPath : public testing::TestWithParam<TLookupCase> {};

TEST_P(FreeNumberedPath, FailsWithTheReasonWhenANameCannotBeLookedUp) {
    TTempFolder base;
    const std::string folder = GetParam().Make(base.Path());
    if (!GetParam().AsAnotherUser) {
        std::string error;
        EXPECT_EQ(FirstFreeNumberedPath(folder, "des", &error), "");
        EXPECT_NE(error.find(GetParam().Reason), std::string::npos) << error;
        EXPECT_NE(error.find("X0.des"), std::string::npos) << error;
        return;
    }
    // Permissions do not stop root: the lookup runs as nobody then.
    ASSERT_EQ(::chmod(base.Path().c_str(), 0755), 0);
    const int result = RunAsAnotherUser([&] {
        std::string error;
        return FirstFreeNumberedPath(folder, "des", &error).empty() &&
               error.find(GetParam().Reason) != std::string::npos;
    });
    ::chmod(folder.c_str(), 0755);
    if (result == 2) GTEST_SKIP() << "root could not become another user";
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, FreeNumberedPath,
    testing::Values(
        TLookupCase{"folder_is_a_file",
                    [](const std::string& base) {
                        WriteWholeFile(base + "/plain", "x");
                        return base + "/plain";
                    },
                    "Not a directory"},
        TLookupCase{"name_too_long",
                    [](const std::string& base) { return base + "/" + std::string(300, 'n'); },
                    "File name too long"},
        TLookupCase{"folder_cannot_be_searched",
                    [](const std::string& base) {
                        fs::create_directory(base + "/closed");
                        EXPECT_EQ(::chmod((base + "/closed").c_str(), 0), 0);
                        return base + "/closed";
                    },
                    "Permission denied", true}),
    NameFrom<&TLookupCase::Name>);

TEST(FolderFunctions, CreateFolderTree) {
    TTempFolder folder;
    EXPECT_TRUE(CreateFolderTree(folder / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
    EXPECT_TRUE(CreateFolderTree(folder / "a/b/"));
    WriteWholeFile(folder / "file", "x");
    EXPECT_FALSE(CreateFolderTree(folder / "file"));
    EXPECT_FALSE(CreateFolderTree(folder / "file/below"));
    EXPECT_FALSE(CreateFolderTree(""));
}

// What a refused New takes away: only the folders made, never one that
// was there before or holds anything by now.
TEST(FolderFunctions, CreatedFoldersAreTakenAwayUnlessTheyHoldAnything) {
    TTempFolder folder;
    fs::create_directory(folder / "a");
    std::vector<std::string> created;
    ASSERT_TRUE(CreateFolderTree(folder / "a/b/c/", &created));
    EXPECT_EQ(created, (std::vector<std::string>{folder / "a/b", folder / "a/b/c"}));
    RemoveCreatedFolders(created);
    EXPECT_TRUE(fs::is_directory(folder / "a"));
    EXPECT_FALSE(fs::exists(folder / "a/b"));

    created.clear();
    ASSERT_TRUE(CreateFolderTree(folder / "a/b/c", &created));
    WriteWholeFile(folder / "a/b/kept", "x");
    RemoveCreatedFolders(created);
    EXPECT_FALSE(fs::exists(folder / "a/b/c"));
    EXPECT_EQ(ReadWholeFile(folder / "a/b/kept"), "x");

    // Nothing made, nothing to take away.
    created.clear();
    ASSERT_TRUE(CreateFolderTree(folder / "a/b", &created));
    EXPECT_TRUE(created.empty());
    WriteWholeFile(folder / "file", "x");
    EXPECT_FALSE(CreateFolderTree(folder / "file/below", &created));
    EXPECT_TRUE(created.empty());
}

bool IsLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

mode_t Mode(const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 0777;
}

// A block folder PUMP with its block file and description, a read-only
// file, a nested folder (one level read-only), a link to a folder outside
// and a link to a file inside; the folder outside holds a file of its own.
class BlockFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        source = root / "lib/PUMP";
        ASSERT_TRUE(CreateFolderTree(source + "/sub/deeper"));
        ASSERT_TRUE(CreateFolderTree(root / "outside"));
        WriteWholeFile(source + "/PUMP.ab", "block");
        WriteWholeFile(source + "/PUMP.alg", "description");
        WriteWholeFile(source + "/notes.txt", "read only");
        ::chmod((source + "/notes.txt").c_str(), 0444);
        WriteWholeFile(source + "/sub/inner.txt", "inner");
        WriteWholeFile(source + "/sub/PUMP.ab", "not the folder's own");
        WriteWholeFile(source + "/sub/deeper/x.txt", "x");
        ::chmod((source + "/sub/deeper").c_str(), 0555);
        WriteWholeFile(root / "outside/secret.txt", "outside");
        fs::create_symlink("../../outside", source + "/outlink");
        fs::create_symlink("notes.txt", source + "/filelink");
    }
    void TearDown() override {
        // Leaves nothing read-only behind for the temporary folder's removal.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root.Path(), ignored))
            if (!entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
    }
    TTempFolder root;
    std::string source;
};

constexpr int32_t kSourceEntries = 8;  // files and links, outside not counted

TEST_F(BlockFolderTest, CountsWithoutEnteringLinks) {
    EXPECT_EQ(CountFiles(source), kSourceEntries);
    EXPECT_EQ(CountFiles(source + "/outlink"), 0);
    EXPECT_EQ(CountFiles(root / "missing"), 0);
}

TEST_F(BlockFolderTest, CopyRenamesTheFoldersOwnFilesAndKeepsLinks) {
    std::string target = root / "projects/VALVE";
    int32_t calls = 0;
    ASSERT_TRUE(CopyBlockFolder(source, target, [&] { ++calls; }));
    EXPECT_EQ(calls, kSourceEntries);
    EXPECT_EQ(ReadWholeFile(target + "/VALVE.ab"), "block");
    EXPECT_EQ(ReadWholeFile(target + "/VALVE.alg"), "description");
    EXPECT_FALSE(fs::exists(target + "/PUMP.ab"));
    EXPECT_EQ(ReadWholeFile(target + "/sub/PUMP.ab"), "not the folder's own");
    EXPECT_EQ(ReadWholeFile(target + "/sub/deeper/x.txt"), "x");
    EXPECT_EQ(ReadWholeFile(target + "/notes.txt"), "read only");
    EXPECT_EQ(Mode(target + "/notes.txt"), 0644u);  // the owner may write the copy
    EXPECT_EQ(Mode(source + "/notes.txt"), 0444u);
    ASSERT_TRUE(IsLink(target + "/outlink"));
    EXPECT_EQ(fs::read_symlink(target + "/outlink"), "../../outside");
    EXPECT_TRUE(IsLink(target + "/filelink"));
    EXPECT_EQ(CountFiles(target), kSourceEntries);

    // A second copy replaces what the first one left, read-only or not.
    WriteWholeFile(source + "/sub/inner.txt", "changed");
    ::chmod((target + "/sub/inner.txt").c_str(), 0444);
    EXPECT_TRUE(CopyBlockFolder(source, target));
    EXPECT_EQ(ReadWholeFile(target + "/sub/inner.txt"), "changed");
}

TEST_F(BlockFolderTest, CopyThatFailsOnOneFileFails) {
    std::string target = root / "projects/VALVE";
    ASSERT_TRUE(CopyBlockFolder(source, target));
    // A folder where a file of the source must go cannot be replaced.
    ASSERT_TRUE(fs::remove(target + "/sub/inner.txt"));
    ASSERT_TRUE(CreateFolderTree(target + "/sub/inner.txt"));
    EXPECT_FALSE(CopyBlockFolder(source, target));

    if (::geteuid() != 0) {
        // An unreadable source file over an existing copy: the old copy stays
        // and the whole copy fails.
        ASSERT_TRUE(fs::remove(target + "/sub/inner.txt"));
        WriteWholeFile(target + "/sub/inner.txt", "old copy");
        ::chmod((source + "/sub/inner.txt").c_str(), 0);
        EXPECT_FALSE(CopyBlockFolder(source, target));
        EXPECT_EQ(ReadWholeFile(target + "/sub/inner.txt"), "old copy");
    }
}

TEST_F(BlockFolderTest, CopyRefusesLinksAndItself) {
    fs::create_symlink("lib/PUMP", root / "pumplink");
    EXPECT_FALSE(CopyBlockFolder(root / "pumplink", root / "copy"));
    EXPECT_FALSE(fs::exists(root / "copy"));
    EXPECT_FALSE(CopyBlockFolder(source, source + "/sub/again"));
    EXPECT_FALSE(CopyBlockFolder(source, source));
    EXPECT_FALSE(fs::exists(source + "/sub/again"));
    EXPECT_FALSE(CopyBlockFolder(root / "missing", root / "copy"));
}

// Everything below the folder with each file's bytes and each link's
// target, sorted; links are not entered.
std::vector<std::string> Contents(const std::string& folder) {
    std::vector<std::string> entries;
    std::error_code failed;
    if (!fs::exists(fs::symlink_status(folder, failed))) return entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        std::string entry = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            entry += " -> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            entry += " = " + ReadWholeFile(it->path().string());
        else if (it->is_directory())
            entry += "/";
        else
            entry += " (other)";
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

struct TStoppedCopyCase {
    const char* Name;
    // Puts what stops the copy into the source folder or the target (which
    // lies two levels below the temporary folder); the path the error
    // names.
    std::function<std::string(const std::string& source, const std::string& target)> Stop;
    const char* Reason;
    // Whether the row leaves the target's parents to the copy.
    bool MissingParents;
};

void PrintTo(const TStoppedCopyCase& row, std::ostream* out) { *out << row.Name; }

class StoppedCopy : public BlockFolderTest, public testing::WithParamInterface<TStoppedCopyCase> {};

// A copy that stops part-way takes away every file, link and folder it
// made, the target's missing parents included, and nothing else: the
// source, the user's own files in the target and what a link there points
// at stay as they were. The error names the path and why.
TEST_P(StoppedCopy, TakesAwayWhatItMadeAndSaysWhy) {
    const TStoppedCopyCase& row = GetParam();
    // Into a folder that holds the user's own files, and into one whose
    // parents are missing.
    std::vector<std::string> targets{root / "docs/VALVE"};
    if (row.MissingParents) targets.push_back(root / "new/deeper/VALVE");
    ASSERT_TRUE(CreateFolderTree(root / "docs/VALVE"));
    WriteWholeFile(root / "docs/VALVE/own.txt", "the user's own");
    WriteWholeFile(root / "docs/other.txt", "other");
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const std::string named = row.Stop(source, target);
        const std::vector<std::string> sourceBefore = Contents(source);
        const std::vector<std::string> docsBefore = Contents(root / "docs");
        const std::vector<std::string> outsideBefore = Contents(root / "outside");
        ASSERT_GT(docsBefore.size(), 2u);
        std::string error;
        EXPECT_FALSE(CopyBlockFolder(source, target, nullptr, &error));
        EXPECT_EQ(error, "'" + named + "' " + row.Reason);
        EXPECT_EQ(Contents(source), sourceBefore);
        EXPECT_EQ(Contents(root / "docs"), docsBefore);
        EXPECT_EQ(Contents(root / "outside"), outsideBefore);
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "new")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedCopy,
    testing::Values(
        // Deep in the tree, so that folders and files were copied before.
        TStoppedCopyCase{"a_pipe",
                         [](const std::string& source, const std::string&) {
                             std::string pipe = source + "/sub/deeper/zpipe";
                             ::chmod((source + "/sub/deeper").c_str(), 0755);
                             if (!fs::exists(fs::symlink_status(pipe))) {
                                 EXPECT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
                             }
                             return pipe;
                         },
                         "is not a file, folder or link", true},
        // The folder's own block file takes the name another file has.
        TStoppedCopyCase{"two_files_for_one_name",
                         [](const std::string& source, const std::string& target) {
                             WriteWholeFile(source + "/VALVE.ab", "another block");
                             return target + "/VALVE.ab";
                         },
                         "already exists", true},
        // A link in the target where a folder of the source goes is not
        // entered: the folder it points at gets nothing.
        TStoppedCopyCase{"a_link_in_the_target",
                         [](const std::string&, const std::string& target) {
                             fs::path outside = fs::path(target).parent_path().parent_path() / "outside";
                             fs::create_directory_symlink(outside, target + "/sub");
                             return target + "/sub";
                         },
                         "already exists", false}),
    NameFrom<&TStoppedCopyCase::Name>);

// The fixture's files below the source folder, sorted.
const std::vector<std::string> kSourceFiles{"PUMP.ab",     "PUMP.alg",         "notes.txt",
                                            "sub/PUMP.ab", "sub/deeper/x.txt", "sub/inner.txt"};

// A copy into a target that holds the same files already and that stops
// part-way: what it only replaced there was not made by it and stays.
// After the first file every source file becomes a pipe, so the copy
// stops at the next file it reaches, whatever order the folders list in.
TEST_F(BlockFolderTest, AStoppedCopyKeepsWhatItOnlyReplaced) {
    std::string target = root / "projects/VALVE";
    ASSERT_TRUE(CopyBlockFolder(source, target));
    const std::vector<std::string> before = Contents(target);
    bool piped = false;
    auto pipeEverything = [&] {
        if (piped) return;
        piped = true;
        ::chmod((source + "/sub/deeper").c_str(), 0755);
        for (const std::string& file : kSourceFiles) {
            std::string path = source + "/" + file;
            ASSERT_EQ(::unlink(path.c_str()), 0) << path;
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
        }
    };
    std::string error;
    EXPECT_FALSE(CopyBlockFolder(source, target, pipeEverything, &error));
    EXPECT_NE(error.find("is not a file, folder or link"), std::string::npos) << error;
    EXPECT_EQ(Contents(target), before);
}

// A pipe is refused by its type as the folder is walked: even an open
// that does not wait would take the pipe from the program that reads it.
TEST_F(BlockFolderTest, APipeInTheSourceIsNeverOpened) {
    const std::string pipe = source + "/sub/zpipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    TOpenWatch watch({pipe});
    EXPECT_FALSE(CopyBlockFolder(source, root / "projects/VALVE"));
    EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
}

// Where the copy puts a file of the source folder (given relative to it).
std::string CopyOf(const std::string& target, const std::string& file) {
    if (file == "PUMP.ab") return target + "/VALVE.ab";
    if (file == "PUMP.alg") return target + "/VALVE.alg";
    return target + "/" + file;
}

struct TWrittenMeanwhileCase {
    const char* Name;
    // Called after each file the copy made; done holds what it changed so
    // far, relative to the source.
    std::function<void(const std::string& source, const std::string& target,
                       std::set<std::string>& done)>
        Write;
    // What the move names as staying, relative to the source.
    std::vector<std::string> Kept;
    // The source afterwards, as Contents shows it; empty: the source is gone.
    std::vector<std::string> Left;
};

void PrintTo(const TWrittenMeanwhileCase& row, std::ostream* out) { *out << row.Name; }

class WrittenDuringAMove : public BlockFolderTest,
                           public testing::WithParamInterface<TWrittenMeanwhileCase> {};

// A move that has to copy deletes only what it copied, unchanged since:
// what is written into the source meanwhile stays there, the folders
// around it too (a read-only one with its mode back), and is named.
// Everything read is in the target and links are removed as links.
TEST_P(WrittenDuringAMove, StaysInTheSourceAndIsNamed) {
    const TWrittenMeanwhileCase& row = GetParam();
    std::string target = root / "projects/VALVE";
    std::set<std::string> done;
    std::vector<std::string> kept{"from before"};
    ASSERT_TRUE(MoveBlockFolder(source, target, false, &kept,
                                [&] { row.Write(source, target, done); }));
    std::vector<std::string> expected;
    for (const std::string& entry : row.Kept) expected.push_back(source + "/" + entry);
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(Contents(source), row.Left);
    EXPECT_EQ(fs::exists(fs::symlink_status(source)), !row.Left.empty());
    if (fs::exists(source + "/sub/deeper")) {
        EXPECT_EQ(Mode(source + "/sub/deeper"), 0555u);
    }
    EXPECT_EQ(CountFiles(target), kSourceEntries);
    EXPECT_EQ(ReadWholeFile(target + "/VALVE.ab"), "block");
    EXPECT_EQ(ReadWholeFile(target + "/sub/deeper/x.txt"), "x");
    EXPECT_EQ(ReadWholeFile(root / "outside/secret.txt"), "outside");
}

// A hook that changes each file of the source once, right after its copy
// is made.
std::function<void(const std::string&, const std::string&, std::set<std::string>&)> AfterItsCopy(
    std::function<void(const std::string& path)> change) {
    return [change](const std::string& source, const std::string& target,
                    std::set<std::string>& done) {
        for (const std::string& file : kSourceFiles) {
            if (done.count(file) || !fs::exists(CopyOf(target, file))) continue;
            done.insert(file);
            change(source + "/" + file);
        }
    };
}

INSTANTIATE_TEST_SUITE_P(
    Moves, WrittenDuringAMove,
    testing::Values(
        TWrittenMeanwhileCase{"nothing_written",
                              [](const std::string&, const std::string&, std::set<std::string>&) {},
                              {}, {}},
        // Into a folder already listed: the copy never sees it.
        TWrittenMeanwhileCase{"a_file_added",
                              [](const std::string& source, const std::string&,
                                 std::set<std::string>& done) {
                                  if (done.insert("new.txt").second)
                                      WriteWholeFile(source + "/new.txt", "new");
                              },
                              {"new.txt"}, {"new.txt = new"}},
        TWrittenMeanwhileCase{"a_folder_added",
                              [](const std::string& source, const std::string&,
                                 std::set<std::string>& done) {
                                  if (!done.insert("extra").second) return;
                                  fs::create_directory(source + "/extra");
                                  WriteWholeFile(source + "/extra/more.txt", "more");
                              },
                              {"extra"}, {"extra/", "extra/more.txt = more"}},
        // Written to again within the clock tick of the copy's read, as far
        // as its time shows: only its size tells.
        TWrittenMeanwhileCase{"every_file_grows_after_its_copy",
                              AfterItsCopy([](const std::string& path) {
                                  ::chmod(path.c_str(), 0644);
                                  auto written = fs::last_write_time(path);
                                  std::ofstream(path, std::ios::app) << "+";
                                  fs::last_write_time(path, written);
                              }),
                              kSourceFiles,
                              {"PUMP.ab = block+", "PUMP.alg = description+",
                               "notes.txt = read only+", "sub/",
                               "sub/PUMP.ab = not the folder's own+", "sub/deeper/",
                               "sub/deeper/x.txt = x+", "sub/inner.txt = inner+"}},
        // Rewritten in place to as many bytes a moment later: only its time
        // tells.
        TWrittenMeanwhileCase{"every_file_rewritten_after_its_copy",
                              AfterItsCopy([](const std::string& path) {
                                  ::chmod(path.c_str(), 0644);
                                  auto written = fs::last_write_time(path);
                                  std::string bytes = ReadWholeFile(path);
                                  for (char& c : bytes) c = char(std::toupper(c));
                                  WriteWholeFile(path, bytes);
                                  fs::last_write_time(path, written + std::chrono::seconds(1));
                              }),
                              kSourceFiles,
                              {"PUMP.ab = BLOCK", "PUMP.alg = DESCRIPTION",
                               "notes.txt = READ ONLY", "sub/",
                               "sub/PUMP.ab = NOT THE FOLDER'S OWN", "sub/deeper/",
                               "sub/deeper/x.txt = X", "sub/inner.txt = INNER"}},
        // Saved again as editors save, the same bytes into a new file put in
        // its place, here with the old one's time as a copy that keeps times
        // gives it: only the file's identity tells.
        TWrittenMeanwhileCase{"every_file_replaced_after_its_copy",
                              AfterItsCopy([](const std::string& path) {
                                  std::string folder = fs::path(path).parent_path();
                                  mode_t mode = Mode(folder);
                                  ::chmod(folder.c_str(), 0755);
                                  WriteWholeFile(path + ".new", ReadWholeFile(path));
                                  fs::last_write_time(path + ".new", fs::last_write_time(path));
                                  fs::rename(path + ".new", path);
                                  ::chmod(folder.c_str(), mode);
                              }),
                              kSourceFiles,
                              {"PUMP.ab = block", "PUMP.alg = description",
                               "notes.txt = read only", "sub/",
                               "sub/PUMP.ab = not the folder's own", "sub/deeper/",
                               "sub/deeper/x.txt = x", "sub/inner.txt = inner"}}),
    NameFrom<&TWrittenMeanwhileCase::Name>);

TEST_F(BlockFolderTest, DeleteRemovesTheTreeButNotWhatLinksPointAt) {
    int32_t calls = 0;
    EXPECT_TRUE(DeleteFolderTree(source, [&] { ++calls; }));
    EXPECT_EQ(calls, kSourceEntries);
    EXPECT_FALSE(fs::exists(fs::symlink_status(source)));
    EXPECT_EQ(ReadWholeFile(root / "outside/secret.txt"), "outside");
    EXPECT_TRUE(fs::is_directory(root / "lib"));
}

TEST_F(BlockFolderTest, DeleteRefusesALinkGivenAsTheTree) {
    fs::create_symlink("lib/PUMP", root / "pumplink");
    EXPECT_FALSE(DeleteFolderTree(root / "pumplink"));
    EXPECT_TRUE(IsLink(root / "pumplink"));
    EXPECT_EQ(CountFiles(source), kSourceEntries);
    EXPECT_FALSE(DeleteFolderTree(root / "missing"));
}

TEST_F(BlockFolderTest, DeleteLeavesTheCurrentFolderAlone) {
    std::string before = fs::current_path();
    EXPECT_TRUE(DeleteFolderTree(source));
    EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
