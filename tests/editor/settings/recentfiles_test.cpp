// The desktop's recently-used list as the editor reads it: block files only,
// newest first, decoded, at most 26, and nothing from a list that is broken.
// And as the editor adds to it: the file first, every other program's entry
// kept byte for byte, a list that is none left alone.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "editor/settings/recentfiles.h"
#include "tests/support/runprogram.h"

namespace {

using TFiles = std::vector<std::string>;

std::string Bookmark(const std::string& href, const std::string& modified,
                     const std::string& more = "") {
    return "<bookmark href=\"" + href + "\" added=\"2020-01-01T00:00:00Z\" modified=\"" +
           modified + "\"" + more + ">\n<info><metadata owner=\"http://freedesktop.org\">"
           "<mime:mime-type type=\"application/octet-stream\"/></metadata></info>\n</bookmark>\n";
}

std::string List(const std::string& bookmarks) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
           "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
           "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
           bookmarks + "</xbel>\n";
}

TEST(RecentFilesTest, BlockFilesNewestFirstAndDecoded) {
    const struct {
        const char* Name;
        std::string Xbel;
        TFiles Files;
    } rows[] = {
        {"newest first, by the time and not the order",
         List(Bookmark("file:///p/a.ab", "2024-05-01T10:00:00.000002Z") +
              Bookmark("file:///p/b.m.ab", "2024-05-01T10:00:00.1Z") +
              Bookmark("file:///p/c.ab", "2024-04-30T23:59:59.999999Z")),
         {"/p/b.m.ab", "/p/a.ab", "/p/c.ab"}},
        {"a later visit counts",
         List(Bookmark("file:///p/a.ab", "2024-05-01T10:00:00Z", " visited=\"2024-06-01T00:00:00Z\"") +
              Bookmark("file:///p/b.ab", "2024-05-02T10:00:00Z")),
         {"/p/a.ab", "/p/b.ab"}},
        {"only block files",
         List(Bookmark("file:///p/notes.txt", "2024-05-01T10:00:00Z") +
              Bookmark("file:///p/x.ab.txt", "2024-05-01T10:00:00Z") +
              Bookmark("file:///p/old.~ab", "2024-05-01T10:00:00Z") +
              Bookmark("file:///p/B.AB", "2024-05-01T10:00:00Z")),
         {}},
        {"percent and character references decoded",
         List(Bookmark("file:///home/u/My%20Projects/%D0%9F%D1%83%D0%BC%D0%BF.ab",
                       "2024-05-01T10:00:00Z") +
              Bookmark("file:///p/R&amp;D&#x2F;x.ab", "2024-05-01T09:00:00Z")),
         {"/home/u/My Projects/\xD0\x9F\xD1\x83\xD0\xBC\xD0\xBF.ab", "/p/R&D/x.ab"}},
        {"only local files",
         List(Bookmark("sftp://host/p/a.ab", "2024-05-01T10:00:00Z") +
              Bookmark("file://host/p/b.ab", "2024-05-01T10:00:00Z") +
              Bookmark("file://localhost/p/c.ab", "2024-05-01T10:00:00Z") +
              Bookmark("file:///p/d%2.ab", "2024-05-01T10:00:00Z") +
              Bookmark("file:///p/e%00.ab", "2024-05-01T10:00:00Z") +
              Bookmark("file:///p/f&bogus;.ab", "2024-05-01T10:00:00Z")),
         {"/p/c.ab"}},
        {"each file once, where it was used last",
         List(Bookmark("file:///p/a.ab", "2024-05-01T10:00:00Z") +
              Bookmark("file:///p/b.ab", "2024-05-02T10:00:00Z") +
              Bookmark("file:///p/a.ab", "2024-05-03T10:00:00Z")),
         {"/p/a.ab", "/p/b.ab"}},
        {"comments and other elements are no entries",
         List("<!-- <bookmark href=\"file:///p/c.ab\"/> -->\n<bookmarks href=\"file:///p/d.ab\"/>" +
              Bookmark("file:///p/a.ab", "2024-05-01T10:00:00Z")),
         {"/p/a.ab"}},
        {"single quotes", List("<bookmark href='file:///p/a.ab' modified='2024-05-01T10:00:00Z'/>"),
         {"/p/a.ab"}},
        {"a tag that does not end gives what came before",
         List(Bookmark("file:///p/a.ab", "2024-05-01T10:00:00Z")) +
             "<bookmark href=\"file:///p/b.ab\" modified=\"2024",
         {"/p/a.ab"}},
        {"empty", "", {}},
        {"no list", "file:///p/a.ab", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(RecentBlockFiles(row.Xbel), row.Files);
    }
}

TEST(RecentFilesTest, AtMostTwentySixTheNewest) {
    std::string bookmarks;
    for (int i = 0; i < 30; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2024-05-01T10:%02d:00Z", i);
        bookmarks += Bookmark("file:///p/f" + std::to_string(i) + ".ab", time);
    }
    TFiles files = RecentBlockFiles(List(bookmarks));
    ASSERT_EQ(files.size(), 26u);
    EXPECT_EQ(files.front(), "/p/f29.ab");
    EXPECT_EQ(files.back(), "/p/f4.ab");
}

TEST(RecentFilesTest, EveryPrefixReadsCleanly) {
    std::string xbel = List(Bookmark("file:///p/R&amp;D%20x.ab", "2024-05-01T10:00:00.5Z") +
                            Bookmark("file:///p/b.ab", "2024-05-02T10:00:00Z"));
    for (size_t size = 0; size < xbel.size(); ++size) {
        TFiles files = RecentBlockFiles(std::string_view(xbel).substr(0, size));
        EXPECT_LE(files.size(), 2u);
        for (const std::string& file : files) EXPECT_EQ(file.substr(0, 3), "/p/");
    }
}

TEST(RecentFilesTest, TheListLivesInTheUsersDataFolder) {
    std::string data = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/d", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(RecentListPath(), "/d/recently-used.xbel");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(RecentListPath(), "/h/.local/share/recently-used.xbel");
    unsetenv("HOME");
    EXPECT_EQ(RecentListPath(), "");
    if (!data.empty()) setenv("XDG_DATA_HOME", data.c_str(), 1);
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
}

const std::string kStamp = "2026-12-18T03:30:00.000001Z";

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(RecentFilesTest, AnAddedFileComesFirstAndTheOthersStayAsTheyWere) {
    const std::string others = Bookmark("file:///p/notes.txt", "2030-01-01T00:00:00Z") +
                               Bookmark("file:///p/b.ab", "2024-05-02T10:00:00Z");
    const struct {
        const char* Name;
        std::string Xbel;
        std::string Path;
        int Entries;  // bookmarks after the merge
    } rows[] = {
        {"into no list", "", "/p/a.ab", 1},
        {"into a blank file", "\n \n", "/p/a.ab", 1},
        {"beside other programs' entries", List(others), "/p/a.ab", 3},
        {"a known file gets the new time",
         List(Bookmark("file:///p/a.ab", "2024-05-01T10:00:00Z", " visited=\"2024-05-01T11:00:00Z\"") +
              others),
         "/p/a.ab", 3},
        {"a known file without times gets them",
         List("<bookmark href='file:///p/a.ab' added='2020-01-01T00:00:00Z'/>\n" + others),
         "/p/a.ab", 3},
        {"a name that needs escaping", List(others),
         "/home/u/R&D 100%/\xD0\x9F\xD1\x83\xD0\xBC\xD0\xBF \"x\" <1>.ab", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        std::string merged;
        ASSERT_TRUE(AddRecentFile(row.Xbel, row.Path, kStamp, merged));
        TFiles files = RecentBlockFiles(merged);
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(files.front(), row.Path);
        EXPECT_EQ(Count(merged, "<bookmark "), row.Entries);
        EXPECT_EQ(merged.substr(merged.size() - 8), "</xbel>\n");
        if (row.Xbel.find("notes.txt") != std::string::npos) {
            // The other programs' entries, byte for byte.
            EXPECT_NE(merged.find(others), std::string::npos);
            EXPECT_EQ(merged.substr(0, 100), row.Xbel.substr(0, 100));
        }
        // Adding it again changes only its times.
        std::string again;
        ASSERT_TRUE(AddRecentFile(merged, row.Path, "2026-12-18T04:00:00.000000Z", again));
        EXPECT_EQ(Count(again, "<bookmark "), row.Entries);
        EXPECT_EQ(again.size(), merged.size());
    }
}

TEST(RecentFilesTest, WhatIsNoListIsNotMergedInto) {
    const struct {
        const char* Name;
        std::string Xbel;
    } rows[] = {
        {"other text", "file:///p/a.ab"},
        {"a bookmark that does not end",
         List(Bookmark("file:///p/a.ab", "2024-05-01T10:00:00Z")) + "<bookmark href=\"file:///p"},
        {"no end of the list", List("").substr(0, List("").size() - 8)},
        {"its end only in a comment", "<xbel version=\"1.0\"><!-- </xbel> -->"},
        {"a bookmark after its end", List("") + Bookmark("file:///p/a.ab", "2024-05-01T10:00:00Z")},
        {"a tag cut short before its end", "<xbel version=\"1.0\">\n<bookmark</xbel>\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        std::string merged = "x";
        EXPECT_FALSE(AddRecentFile(row.Xbel, "/p/n.ab", kStamp, merged));
        EXPECT_EQ(merged, "");
    }
}

TEST(RecentFilesTest, TimesAreWrittenInUtcWithMicroseconds) {
    using namespace std::chrono;
    EXPECT_EQ(RecentStamp(system_clock::time_point(seconds(1718619630) + microseconds(42))),
              "2024-06-17T10:20:30.000042Z");
    EXPECT_EQ(RecentStamp(system_clock::time_point()), "1970-01-01T00:00:00.000000Z");
}

TEST(RecentFilesTest, TheListFileIsReplacedWholeAndKeptWhenItIsNone) {
    TTempFolder temp;
    namespace fs = std::filesystem;
    // A list in a folder that does not exist yet: only its owner reads it.
    const std::string list = temp / "share/recently-used.xbel";
    std::string error;
    ASSERT_TRUE(AddToRecentList(list, "/p/a.ab", kStamp, &error)) << error;
    EXPECT_EQ(RecentBlockFiles(ReadWholeFile(list)), TFiles{"/p/a.ab"});
    struct stat status {};
    ASSERT_EQ(::stat(list.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Another program's list keeps its entries and its permissions.
    const std::string theirs = List(Bookmark("file:///p/notes.txt", "2024-05-01T10:00:00Z"));
    WriteWholeFile(list, theirs);
    ASSERT_EQ(::chmod(list.c_str(), 0640), 0);
    ASSERT_TRUE(AddToRecentList(list, "/p/b.ab", kStamp, &error)) << error;
    const std::string merged = ReadWholeFile(list);
    EXPECT_EQ(RecentBlockFiles(merged), TFiles{"/p/b.ab"});
    EXPECT_NE(merged.find(Bookmark("file:///p/notes.txt", "2024-05-01T10:00:00Z")), std::string::npos);
    ASSERT_EQ(::stat(list.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    // A damaged list stays as it is, and the failure says which file.
    const std::string damaged = theirs.substr(0, theirs.size() / 2);
    WriteWholeFile(list, damaged);
    error.clear();
    EXPECT_FALSE(AddToRecentList(list, "/p/c.ab", kStamp, &error));
    EXPECT_EQ(ReadWholeFile(list), damaged);
    EXPECT_EQ(error.rfind(list, 0), 0u) << error;
    // No temporary file is left beside it.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(temp / "share")) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "recently-used.xbel");
    }
    EXPECT_EQ(entries, 1);
}

// Another program writes the list while the editor merges into it, after
// the editor read the list and before its merge is renamed over it: the
// merge is made again from what the other program wrote, so that its
// entries stay and the editor's is in. A list that changes at every try is
// left to the other program.
TEST(RecentFilesTest, AListChangedDuringTheMergeIsMergedAgain) {
    const std::string before = Bookmark("file:///p/notes.txt", "2024-05-01T10:00:00Z");
    const struct {
        const char* Name;
        bool Exists;  // whether there is a list at first
        int Changes;  // how many tries the other program writes over
        bool Added;
    } rows[] = {
        {"changed once", true, 1, true},
        {"changed twice", true, 2, true},
        {"made meanwhile", false, 1, true},
        {"changed at every try", true, 1000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TTempFolder temp;
        const std::string list = temp / "recently-used.xbel";
        if (row.Exists) WriteWholeFile(list, List(before));
        // Each change adds an entry of its own, as the other program does.
        std::string theirs = row.Exists ? before : "";
        int tries = 0;
        auto otherProgram = [&] {
            ++tries;
            if (tries > row.Changes) return;
            theirs += Bookmark("file:///p/sheet" + std::to_string(tries) + ".ods",
                               "2025-01-01T10:00:0" + std::to_string(tries % 10) + "Z");
            WriteWholeFile(list, List(theirs));
        };
        std::string error;
        const bool added = AddToRecentList(list, "/p/a.ab", kStamp, &error, otherProgram);
        EXPECT_EQ(added, row.Added) << error;
        const std::string now = ReadWholeFile(list);
        // Every entry the other program wrote, byte for byte.
        EXPECT_NE(now.find(theirs), std::string::npos) << now;
        EXPECT_EQ(RecentBlockFiles(now), row.Added ? TFiles{"/p/a.ab"} : TFiles{});
        if (!row.Added) {
            EXPECT_NE(error.find("keeps changing"), std::string::npos) << error;
        }
        // No temporary file is left beside it.
        EXPECT_EQ(temp.Names(), std::vector<std::string>{"recently-used.xbel"});
    }
}

}  // namespace

// What the desktop's own library reads of our entries: GLib parses the list
// and turns each entry's URI back into a file name, which must be the path
// on disk, byte for byte, whatever characters it holds.
TEST(RecentFilesTest, GlibReadsEachEntryBackAsThePathOnDisk) {
    const std::string paths[] = {
        "/home/\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD/Tovalik/Projects/"
        "\xD0\x9A\xD0\xBE\xD1\x82\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xBD\xD0\xB0\xD1\x8F.m/"
        "\xD0\x9A\xD0\xBE\xD1\x82\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xBD\xD0\xB0\xD1\x8F.m.ab",
        "/home/\xCE\xA9mega/Projects/A.m/A.m.ab",
        "/p/R&D 100%/#1 a+b=c?.ab",
    };
    std::string list;
    for (const std::string& path : paths) {
        std::string merged;
        ASSERT_TRUE(AddRecentFile(list, path, kStamp, merged));
        list = merged;
    }
    GBookmarkFile* bookmarks = g_bookmark_file_new();
    GError* error = nullptr;
    ASSERT_TRUE(g_bookmark_file_load_from_data(bookmarks, list.data(), list.size(), &error))
        << (error ? error->message : "");
    gsize count = 0;
    gchar** uris = g_bookmark_file_get_uris(bookmarks, &count);
    std::vector<std::string> read;
    for (gsize i = 0; i < count; ++i) {
        gchar* name = g_filename_from_uri(uris[i], nullptr, &error);
        EXPECT_NE(name, nullptr) << uris[i] << ": " << (error ? error->message : "");
        if (error) g_clear_error(&error);
        if (name) read.emplace_back(name);
        g_free(name);
    }
    g_strfreev(uris);
    g_bookmark_file_free(bookmarks);
    std::sort(read.begin(), read.end());
    std::vector<std::string> expected(std::begin(paths), std::end(paths));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);
}
