// The desktop's recently-used list as the editor reads it: block files only,
// newest first, decoded, at most 26, and nothing from a list that is broken.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/settings/recentfiles.h"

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

}  // namespace
