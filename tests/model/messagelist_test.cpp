/*
 * Fills message lists and checks the prefixes, the running counts, the calls to a listener, the
 * stored report and the saved file. Adding a line settles its text by kind, updates the counts and
 * tells the listener; only errors make CanContinue false. Clear resets lines and counts but leaves
 * the report, whose presence is withdrawn by a separate call.
 */
#include "model/messagelist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/onedirect.h"
#include "tests/support/runprogram.h"

namespace {

TEST(MessageList, PrefixesAndCountsFollowTheKind) {
    // All rows go into one list, so the counts are running totals and a row put in the middle
    // changes those after it. Kind 7 is stored as given but gets no prefix and touches neither
    // count.
    const struct {
        int32_t Kind;
        const char* Text;
        const char* Line;
        int32_t Errors;  // counts after the line
        int32_t Warnings;
    } rows[] = {
        {svInfo, "Preparing", "Preparing", 0, 0},
        {svWarning, "No master", "Warning: No master", 0, 1},
        {svError, "Duplicate network number 3", "Error: Duplicate network number 3", 1, 1},
        {svWarning, "", "Warning: ", 1, 2},
        {7, "other kind", "other kind", 1, 2},
        {svError, "second", "Error: second", 2, 2},
    };
    TMessageList list;
    TOneDirect block;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Line);
        list.AddMessage(static_cast<TSeverity>(row.Kind), row.Text, &block);
        ASSERT_FALSE(list.GetLines().empty());
        const TMessageLine& line = list.GetLines().back();
        EXPECT_EQ(line.Kind, row.Kind);
        EXPECT_EQ(line.Text, row.Line);
        // The line keeps the address it was given, so the check is for the same object and not an
        // equal one.
        EXPECT_EQ(line.Object, &block);
        int32_t errors = -1, warnings = -1;
        list.GetCounts(errors, warnings);
        EXPECT_EQ(errors, row.Errors);
        EXPECT_EQ(warnings, row.Warnings);
        EXPECT_EQ(list.CanContinue(), row.Errors == 0);
    }
    EXPECT_EQ(list.GetLines().size(), std::size(rows));

    list.Clear();
    EXPECT_TRUE(list.GetLines().empty());
    EXPECT_EQ(list.GetErrorCount(), 0);
    EXPECT_EQ(list.GetWarningCount(), 0);
    EXPECT_TRUE(list.CanContinue());
}

TEST(MessageList, OnlyWarningsLetTheCompileGoOn) {
    TMessageList list;
    list.AddMessage(svWarning, "a");
    list.AddMessage(svWarning, "b");
    list.AddMessage(svInfo, "c");
    EXPECT_TRUE(list.CanContinue());
    list.AddMessage(svError, "d");
    EXPECT_FALSE(list.CanContinue());
}

// Puts all calls into one string, so a single comparison covers their order, their indexes and the
// absence of extra calls.
class TRecorder : public TMessageListener {
  public:
    void MessageAdded(const TMessageLine& line, int32_t index) override {
        Events += std::to_string(index) + ":" + line.Text + ";";
    }
    void MessagesCleared() override { Events += "clear;"; }
    std::string Events;
};

TEST(MessageList, TheWindowHearsOfEveryChange) {
    TMessageList list;
    TRecorder window;
    list.AddMessage(svInfo, "before");
    // Lines added earlier are not replayed, but they do count for the index: "before" holds 0, so
    // the first line heard of is number 1. After Clear the numbering starts at 0 again.
    list.SetListener(&window);
    list.AddMessage(svError, "x");
    list.AddMessage(svInfo, "y");
    list.Clear();
    list.AddMessage(svWarning, "z");
    // A null listener detaches the window, so "after" must leave no trace in Events.
    list.SetListener(nullptr);
    list.AddMessage(svInfo, "after");
    EXPECT_EQ(window.Events, "1:Error: x;2:y;clear;0:Warning: z;");
}

TEST(MessageList, DetailsArePresentFromSetUntilTheNextBuild) {
    TMessageList list;
    EXPECT_FALSE(list.GetDetailsPresent());
    list.SetDetails("");
    EXPECT_TRUE(list.GetDetailsPresent());  // an empty report is still a report
    list.SetDetails("C51 COMPILER\r\n0 WARNING(S)");
    EXPECT_EQ(list.GetDetails(), "C51 COMPILER\r\n0 WARNING(S)");
    // Clearing the messages keeps the report; only ClearDetailsPresent below makes it count as
    // absent.
    list.Clear();
    EXPECT_TRUE(list.GetDetailsPresent());
    list.ClearDetailsPresent();
    EXPECT_FALSE(list.GetDetailsPresent());
}

TEST(MessageList, SavedTextHasAnEmptyLineAfterEachLine) {
    TTempFolder folder;
    std::string path = folder / "messages.txt";
    // The old text is longer than one saved line, so a save that wrote over it without replacing
    // the whole file could leave a tail behind.
    WriteWholeFile(path, "an older and much longer list that must go entirely");
    TMessageList list;
    list.AddMessage(svWarning, "No master device in the project");
    list.AddMessage(svError, "Duplicate network number 3");
    list.AddMessage(svInfo, "Compilation complete.");
    // A successful save must not write to the error string.
    std::string error = "untouched";
    ASSERT_TRUE(list.SaveToFile(path, &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(ReadWholeFile(path),
              "Warning: No master device in the project\r\n\r\n"
              "Error: Duplicate network number 3\r\n\r\n"
              "Compilation complete.\r\n\r\n");

    TMessageList empty;
    // An empty list still replaces the file, leaving it with no bytes, and the error argument may
    // be left out.
    ASSERT_TRUE(empty.SaveToFile(path));
    EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(MessageList, AFailedSaveSaysSoAndLeavesTheTargetAlone) {
    TTempFolder folder;
    TMessageList list;
    list.AddMessage(svError, "e");
    std::string error;
    EXPECT_FALSE(list.SaveToFile(folder / "missing/messages.txt", &error));
    // The reason has to name the path, so that the user can tell which target failed.
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // A folder in the way of the file: the rename fails, the folder stays.
    std::string blocked = folder / "blocked";
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    // The file inside shows that the blocking folder survives with its content, not merely that a
    // folder of that name exists.
    WriteWholeFile(blocked + "/inside", "kept");
    // The previous failure left its reason here; without clearing it, the check for a new one
    // would pass on old text.
    error.clear();
    EXPECT_FALSE(list.SaveToFile(blocked, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(blocked + "/inside"), "kept");
    EXPECT_FALSE(list.SaveToFile(blocked));  // without a place for the reason
}

}  // namespace
