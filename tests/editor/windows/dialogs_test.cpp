// The editor's small dialogs driven as a user drives them: each is opened
// through its Execute, typed into and closed with its buttons from inside
// its own modal loop.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "drawing/recordingcanvas.h"
#include "editor/windows/aboutbox.h"
#include "editor/windows/createblockform.h"
#include "editor/windows/dirdialogform.h"
#include "editor/windows/linknumberform.h"
#include "editor/windows/movefolderform.h"
#include "editor/windows/opendirform.h"
#include "editor/windows/qttext.h"
#include "editor/windows/startform.h"
#include "editor/windows/workspaceform.h"
#include "model/algoblock.h"
#include "model/link.h"
#include "model/pars.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/support/runprogram.h"
#include "tests/support/scripteduser.h"
#include "tests/support/testname.h"
#include "xml/codepage.h"
#include "xml/i18n.h"

namespace fs = std::filesystem;

namespace {

// Every test reaches the dialogs through functions that return a reference to a form, so a form
// may still hold what an earlier step left in it. User records each message a dialog puts up in
// User.Shown, which the tests read after Execute has returned.
class DialogTest : public testing::Test {
  protected:
    // Translations are global to the process. A test that loads a language file would otherwise
    // leave its texts behind, and later tests compare captions and messages with the untranslated
    // English.
    ~DialogTest() override { I18N.Clear(); }
    TTempFolder Temp;
    TScriptedUser User;
};

// One typed width and what becomes of it. Taken and Showing are kept apart because they can
// differ: "5000" is taken as 1000 while the field goes on showing 5000.
struct TWorkspaceCase {
    const char* Typed;
    int32_t Taken;       // the width after Enter
    const char* Showing; // the field after Enter
    bool Refused = false; // with a message: the block could not store it
};

// GoogleTest finds this overload by argument-dependent lookup and prints the typed text in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const TWorkspaceCase& row, std::ostream* out) { *out << row.Typed; }

class WorkspaceTest : public DialogTest, public testing::WithParamInterface<TWorkspaceCase> {};

TEST_P(WorkspaceTest, EnterTakesTheFieldAndOkHandsItBack) {
    const TWorkspaceCase& row = GetParam();
    TWorkSpaceForm& form = WorkSpaceForm();
    int32_t width = 300, height = 200;
    // The steps are handed over before Execute is called, because Execute does not return until
    // the dialog closes. They run while it is open, so each set of steps has to end by closing the
    // dialog.
    WhileShown(form, [&] {
        EXPECT_EQ(form.WidthEdit->text(), "300");
        Type(form.WidthEdit, row.Typed);
        QTest::keyClick(form.WidthEdit, Qt::Key_Return);
        // Enter checks the field; the dialog stays.
        EXPECT_TRUE(form.isVisible());
        // The form's own Width changes on Enter, while the caller's width is compared only after
        // OK. For "abc" the old 300 comes back into both the member and the field.
        EXPECT_EQ(form.Width, row.Taken);
        EXPECT_EQ(form.WidthEdit->text(), row.Showing);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    // OK succeeds after a refused value too, since Enter has already put 300 back. The refusal
    // costs one message and does not block the dialog.
    ASSERT_TRUE(form.Execute(width, height));
    EXPECT_EQ(width, row.Taken);
    EXPECT_EQ(height, 200);
    ASSERT_EQ(User.Shown.size(), row.Refused ? 1u : 0u);
    if (row.Refused) {
        EXPECT_EQ(User.Shown[0].Text, std::string("Workspace size out of range\n'") + row.Typed + "'");
        EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
    }
}

// The limits are not symmetrical. Too large a number is cut to 1000 without a word, even one
// beyond 32 bits, while a negative one passes unchanged down to -2147483 and is refused with a
// message from -2147484 on. Text that is not wholly a number, such as "12x", silently restores
// 300.
INSTANTIATE_TEST_SUITE_P(Values, WorkspaceTest,
                         testing::Values(TWorkspaceCase{"5000", 1000, "5000"},
                                         TWorkspaceCase{"1000", 1000, "1000"},
                                         TWorkspaceCase{"abc", 300, "300"},
                                         TWorkspaceCase{"12x", 300, "300"},
                                         TWorkspaceCase{"0", 0, "0"},
                                         TWorkspaceCase{"-5", -5, "-5"},
                                         TWorkspaceCase{"99999999999", 1000, "99999999999"},
                                         TWorkspaceCase{"-2147483", -2147483, "-2147483"},
                                         TWorkspaceCase{"-2147484", 300, "300", true},
                                         TWorkspaceCase{"-3000000", 300, "300", true},
                                         TWorkspaceCase{"-99999999999999999999", 300, "300", true}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name and needs each name to be unique, so the typed
                             // text is spelled out instead of being used as it is.
                             return "typed_" + SpelledName(info.param.Typed);
                         });

TEST_F(DialogTest, WorkspaceOkTakesAFieldNotYetLeftAndCancelKeepsTheValues) {
    TWorkSpaceForm& form = WorkSpaceForm();
    int32_t width = 300, height = 200;
    WhileShown(form, [&] {
        // No Enter follows the typing here: the click on OK alone has to take the 450 out of the
        // field.
        Type(form.HeightEdit, "450");
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    ASSERT_TRUE(form.Execute(width, height));
    EXPECT_EQ(height, 450);
    WhileShown(form, [&] {
        Type(form.WidthEdit, "700");
        // Enter makes the form take 700, then Escape throws it away. The caller's width stays 300,
        // which shows that taking a field and handing back the result are separate steps.
        QTest::keyClick(form.WidthEdit, Qt::Key_Return);
        QTest::keyClick(form.WidthEdit, Qt::Key_Escape);
    });
    EXPECT_FALSE(form.Execute(width, height));
    EXPECT_EQ(width, 300);
    // The 450 comes from the first, accepted run. The cancelled run must leave it alone as well.
    EXPECT_EQ(height, 450);
}

// A null Added with Warned false means the path was recognised as one already listed and dropped
// silently. Typed starts with a slash because it is joined directly to the folder's path.
struct TDirCase {
    const char* Typed;  // below the test's folder
    const char* Added;  // the entry appended, or nullptr
    bool Warned;
};

void PrintTo(const TDirCase& row, std::ostream* out) { *out << row.Typed; }

class DirListTest : public DialogTest, public testing::WithParamInterface<TDirCase> {};

TEST_P(DirListTest, AddComparesNormalisedPathsExactly) {
    const TDirCase& row = GetParam();
    fs::create_directories(Temp / "lib/a");
    // The two folders differ only in case, so "/lib/A" has to be added beside "/lib/a". This
    // relies on a file system that tells upper and lower case apart.
    fs::create_directories(Temp / "lib/A");
    std::vector<std::string> dirs = {Temp / "lib/a"};
    TDirDialogForm& form = DirDialogForm();
    std::string typed = Temp.Path() + row.Typed;
    // Add and OK are pressed in one go, so a path that is refused or already listed must still
    // leave a dialog that OK can close with success.
    WhileShown(form, [&] {
        form.DirEdit->setText(PathToQ(typed));
        QTest::mouseClick(form.AddButton, Qt::LeftButton);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    ASSERT_TRUE(form.Execute(dirs));
    std::vector<std::string> expected = {Temp / "lib/a"};
    // The folder is kept as it was found, not as it was typed.
    if (row.Added) expected.push_back(Temp.Path() + row.Added);
    EXPECT_EQ(dirs, expected);
    ASSERT_EQ(User.Shown.size(), row.Warned ? 1u : 0u);
    if (row.Warned) {
        // The warning quotes the path exactly as typed, whereas an accepted path is stored in its
        // normalised form.
        EXPECT_EQ(User.Shown[0].Text, "Directory does not exist\n'" + typed + "'");
        EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtWarning);
    }
}

// The rows vary doubled slashes, trailing blanks and case. "/lib//A " loses one slash and the
// blank and is stored as "/lib/A"; "/lib//a" becomes the entry already there and adds nothing.
// "/lib/b" is never created, so it is the one row that warns.
INSTANTIATE_TEST_SUITE_P(Folders, DirListTest,
                         testing::Values(TDirCase{"/lib/a", nullptr, false},
                                         TDirCase{"/lib//a", nullptr, false},
                                         TDirCase{"//lib/a", nullptr, false},
                                         TDirCase{"/lib/a  ", nullptr, false},
                                         TDirCase{"/lib/A", "/lib/A", false},
                                         TDirCase{"/lib/A  ", "/lib/A", false},
                                         TDirCase{"/lib//A ", "/lib/A", false},
                                         TDirCase{"/lib/b", nullptr, true}),
                         [](const auto& info) { return SpelledName(info.param.Typed); });

TEST_F(DialogTest, DirListRemoveNeedsASelectionAndCancelKeepsTheList) {
    std::vector<std::string> dirs = {"/one", "/two", "/three"};
    TDirDialogForm& form = DirDialogForm();
    WhileShown(form, [&] {
        // Qt keeps the current item apart from the selection, so both are cleared. With only one
        // of them gone, Remove could still find a row to act on.
        form.DirList->clearSelection();
        form.DirList->setCurrentItem(nullptr);
        QTest::mouseClick(form.RemoveButton, Qt::LeftButton);
        EXPECT_EQ(form.DirList->count(), 3);
        // Rows count from 0, so row 1 is "/two" and the first and last entries remain in their
        // order.
        form.DirList->setCurrentRow(1);
        QTest::mouseClick(form.RemoveButton, Qt::LeftButton);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    ASSERT_TRUE(form.Execute(dirs));
    EXPECT_EQ(dirs, (std::vector<std::string>{"/one", "/three"}));
    WhileShown(form, [&] {
        // The list widget is emptied before Cancel. The caller's vector keeps both entries, so
        // edits in the widget reach it only through OK.
        form.DirList->clear();
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(form.Execute(dirs));
    EXPECT_EQ(dirs, (std::vector<std::string>{"/one", "/three"}));
}

TEST_F(DialogTest, FolderChooserHandsBackTheChosenFolderOnlyOnOk) {
    fs::create_directories(Temp / "projects/plant");
    TOpenDirForm& form = OpenDirForm();
    std::string folder = Temp / "projects";
    WhileShown(form, [&] {
        EXPECT_EQ(form.GetDirectory(), Temp / "projects");
        // The chooser is moved to "plant" and then cancelled. The caller's string stays at
        // "projects", but the chooser remembers "plant", and the two runs below depend on that.
        form.SetDirectory(Temp / "projects/plant");
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_FALSE(form.Execute(folder));
    EXPECT_EQ(folder, Temp / "projects");
    // Given no folder, the chooser opens where it was left.
    std::string none;
    WhileShown(form, [&] { QTest::mouseClick(form.OKButton, Qt::LeftButton); });
    ASSERT_TRUE(form.Execute(none));
    EXPECT_EQ(none, Temp / "projects/plant");
    // This folder is never created. A path that does not exist is treated like an empty one: the
    // chooser opens at the last folder, and OK overwrites the caller's string with it.
    std::string missing = Temp / "gone";
    WhileShown(form, [&] { QTest::mouseClick(form.OKButton, Qt::LeftButton); });
    ASSERT_TRUE(form.Execute(missing));
    EXPECT_EQ(missing, Temp / "projects/plant");
}

// The folders this process watches for changes (inotify), by inode, as
// the kernel lists them.
std::set<ino_t> WatchedFolders() {
    std::set<ino_t> inodes;
    std::error_code failed;
    // The directory /proc/self/fd has one link per open descriptor, which ties this check to
    // Linux. With the error code passed in, a directory that cannot be opened gives an empty loop
    // instead of an exception.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", failed)) {
        // A descriptor may be gone by the time its link is read. The call then returns an empty
        // path, which does not match, and the entry is skipped.
        if (fs::read_symlink(fd.path(), failed) != "anon_inode:inotify") continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        // "inotify wd:1 ino:2a0f sdev:800001 mask:..."
        for (std::string line; std::getline(info, line);) {
            // The number starts five characters after the match, just past " ino:". It is
            // hexadecimal and parsing stops at the next blank, so "ino:2a0f" gives 10767.
            size_t at = line.find(" ino:");
            if (line.rfind("inotify ", 0) == 0 && at != std::string::npos)
                inodes.insert(ino_t(std::stoull(line.substr(at + 5), nullptr, 16)));
        }
    }
    return inodes;
}

// The chooser is made at start-up and kept for the run: while it is hidden
// it reads and watches no folder, as a folder changing there would keep an
// idle editor busy. Its tree is made when it shows, on the folder it was
// given, and goes when it closes.
TEST_F(DialogTest, FolderChooserWatchesNothingWhileHidden) {
    fs::create_directories(Temp / "projects/plant");
    // The kernel lists watches by inode and not by path, so the folder's inode is fetched first to
    // have something to compare with. It is the parent of the chosen folder, since that is the one
    // the open tree watches.
    struct stat projects {};
    ASSERT_EQ(::stat((Temp / "projects").c_str(), &projects), 0);
    TOpenDirForm& form = OpenDirForm();
    EXPECT_TRUE(form.findChildren<QFileSystemModel*>().isEmpty());
    std::string folder = Temp / "projects/plant";
    // The watch need not be there at the moment the dialog appears, so the steps wait for it with
    // qWaitFor, which keeps the event loop running. A single look could come too early.
    WhileShown(form, [&] {
        EXPECT_EQ(form.findChildren<QFileSystemModel*>().size(), 1);
        QModelIndex current = form.DirectoryListBox->currentIndex();
        EXPECT_EQ(QToPath(current.data(QFileSystemModel::FilePathRole).toString()), folder);
        // Shown, the tree watches the folder that holds the one chosen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return WatchedFolders().count(projects.st_ino) > 0; }));
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    ASSERT_TRUE(form.Execute(folder));
    EXPECT_EQ(folder, Temp / "projects/plant");
    // Looking for the model as well as the watch tells a tree that was destroyed from one that
    // merely stopped watching.
    EXPECT_TRUE(form.findChildren<QFileSystemModel*>().isEmpty());
    EXPECT_EQ(WatchedFolders().count(projects.st_ino), 0u);
}

// Widths are measured with the label's own font, so the test holds whatever font the machine has.
TEST_F(DialogTest, ShortenedPathKeepsTheRootAndTheLastFolder) {
    QLabel label;
    QString path = "/home/someone/a/rather/deep/tree/of/folders/Plant.m";
    QFontMetrics metrics(label.font());
    EXPECT_EQ(ShortenedPath(label, path, metrics.horizontalAdvance(path)), path);
    // The width of a plausible shortened text serves as the limit. The result may exceed it by at
    // most the width of "/Plant.m", because the last name is kept whole even when space is short.
    int width = metrics.horizontalAdvance("/home/.../folders/Plant.m");
    QString shown = ShortenedPath(label, path, width);
    EXPECT_TRUE(shown.startsWith("/home/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/Plant.m")) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), width + metrics.horizontalAdvance("/Plant.m"));
    EXPECT_LT(shown.size(), path.size());
}

// Positions is the full sequence of values the bar reports, in order, from the start of the move
// to its end.
struct TMoveCase {
    int Files;
    std::vector<int> Positions;
};

void PrintTo(const TMoveCase& row, std::ostream* out) { *out << row.Files << " files"; }

class MoveFolderTest : public DialogTest, public testing::WithParamInterface<TMoveCase> {};

TEST_P(MoveFolderTest, ProgressRunsThroughCopyAndDelete) {
    const TMoveCase& row = GetParam();
    std::string source = Temp / "inst/Projects";
    fs::create_directories(source + "/sub");
    // Even numbers go to the top folder and odd ones to "sub", so seven files leave f0, f2, f4 and
    // f6 above and f1, f3 and f5 below. With no files "sub" still exists, and it has to arrive in
    // the target although it is empty.
    for (int i = 0; i < row.Files; ++i)
        WriteWholeFile(source + (i % 2 ? "/sub/f" : "/f") + std::to_string(i), "x");
    TMoveFolderForm& form = MoveFolderForm();
    std::vector<int> positions;
    // The handler holds a reference to a local vector while the form outlives the test. It has to
    // be disconnected after Execute, or the next move would write to a vector that no longer
    // exists.
    QObject::connect(form.Progress, &QProgressBar::valueChanged, &form,
                     [&positions](int value) { positions.push_back(value); });
    bool dontAsk = false;
    WhileShown(form, [&] {
        // Changes reported before the steps begin, such as the bar going back to 0, are dropped so
        // that only the move itself is recorded.
        positions.clear();
        EXPECT_EQ(form.Progress->value(), 0);
        form.DontAskCheckBox->setChecked(true);
        QTest::mouseClick(form.YesButton, Qt::LeftButton);
    });
    // The parent "docs" has not been created here, so the move has to make it along with the
    // target.
    EXPECT_TRUE(form.Execute(source, Temp / "docs/Projects", dontAsk, TFolderKind::Projects));
    QObject::disconnect(form.Progress, nullptr, &form, nullptr);
    EXPECT_TRUE(dontAsk);
    EXPECT_EQ(positions, row.Positions);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_TRUE(fs::is_directory(Temp / "docs/Projects/sub"));
    EXPECT_TRUE(User.Shown.empty());
}

// Copying takes the bar from 1 to 80 and deleting from 80 to 100, in equal shares per file,
// rounded down. With seven files the third copy gives 1 + 79 * 3 / 7 = 34 and the first deletion
// 80 + 20 / 7 = 82. With no files only the 1 is reported.
INSTANTIATE_TEST_SUITE_P(
    Files, MoveFolderTest,
    testing::Values(TMoveCase{0, {1}}, TMoveCase{1, {1, 80, 100}},
                    TMoveCase{7, {1, 12, 23, 34, 46, 57, 68, 80, 82, 85, 88, 91, 94, 97, 100}}),
    [](const auto& info) {
        return RowName(info.param.Files, "_files");
    });

struct TClashCase {
    const char* Name;
    // Files of the source folder "inst/Projects" and of the target
    // "docs/Projects", the user's own, before the move.
    std::vector<const char*> Source;
    std::vector<const char*> Target;
    // The target path the message names; empty when the move is made.
    const char* Taken;
};

void PrintTo(const TClashCase& row, std::ostream* out) { *out << row.Name; }

class MoveFolderClash : public DialogTest, public testing::WithParamInterface<TClashCase> {};

// A target that already holds a name the move would write keeps every file,
// and so does the source; the message names the path that is taken.
TEST_P(MoveFolderClash, NeverReplacesTheUsersFiles) {
    const TClashCase& row = GetParam();
    const std::string source = Temp / "inst/Projects";
    const std::string target = Temp / "docs/Projects";
    // The parent folders are made from each file's own path, so a row names only files and
    // "a.m/a.m.ab" brings the folder "a.m" with it.
    auto write = [](const std::string& folder, const std::vector<const char*>& files,
                    const char* text) {
        for (const char* file : files) {
            fs::create_directories(fs::path(folder + "/" + file).parent_path());
            WriteWholeFile(folder + "/" + file, text);
        }
    };
    write(source, row.Source, "installed");
    // The target folder exists in every row, also in the one that succeeds. An existing target is
    // therefore no clash in itself; what counts is the names inside it.
    fs::create_directories(target);
    write(target, row.Target, "the user's own");
    TMoveFolderForm& form = MoveFolderForm();
    bool dontAsk = false;
    WhileShown(form, [&] { QTest::mouseClick(form.YesButton, Qt::LeftButton); });
    const bool moved = form.Execute(source, target, dontAsk, TFolderKind::Projects);
    // This is checked before the outcomes part, because the user's files must survive a move that
    // is made as well as one that is refused.
    for (const char* file : row.Target)
        EXPECT_EQ(ReadWholeFile(target + "/" + file), "the user's own") << file;
    // An empty Taken marks the row whose move goes through; its text is tested, not the pointer.
    if (!*row.Taken) {
        EXPECT_TRUE(moved);
        EXPECT_FALSE(fs::exists(source));
        EXPECT_TRUE(User.Shown.empty());
        return;
    }
    EXPECT_FALSE(moved);
    for (const char* file : row.Source)
        EXPECT_EQ(ReadWholeFile(source + "/" + file), "installed") << file;
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text,
              "Unable to move the folder\n'" + target + "/" + row.Taken + "' already exists");
}

// In "AFolder" no file has the same path on both sides, yet "a.m" is refused. A folder of that
// name is enough, as folders below the target are not merged.
INSTANTIATE_TEST_SUITE_P(
    Names, MoveFolderClash,
    testing::Values(
        TClashCase{"AFile", {"a.m.alg", "a.m/a.m.ab", "b.m.alg"}, {"b.m.alg"}, "b.m.alg"},
        TClashCase{"AFolder", {"a.m.alg", "a.m/a.m.ab"}, {"a.m/notes.txt"}, "a.m"},
        // The folder's own block file takes the target folder's name.
        TClashCase{"TheFoldersOwnFile", {"Projects.ab"}, {"Projects.ab"}, "Projects.ab"},
        TClashCase{"NoneOfItsNames", {"a.m.alg", "a.m/a.m.ab"}, {"b.m.alg", "b.m/b.m.ab"}, ""}),
    NameFrom<&TClashCase::Name>);

// A folder moved onto itself, into a folder inside it or into one that
// holds it stays where it is.
TEST_F(DialogTest, MoveFolderRefusesFoldersThatHoldEachOther) {
    const std::string source = Temp / "inst/Projects";
    fs::create_directories(source + "/sub");
    WriteWholeFile(source + "/sub/a.m.alg", "installed");
    TMoveFolderForm& form = MoveFolderForm();
    // The third target reads differently but leads back to the source through "..", so comparing
    // the plain strings would miss it. The last is the parent that holds the source.
    for (const std::string& target : {source, source + "/sub/Projects", source + "/..//Projects/",
                                      std::string(Temp / "inst")}) {
        SCOPED_TRACE(target);
        // Messages pile up over the loop. Without this the count of one would fail from the second
        // target on.
        User.Shown.clear();
        bool dontAsk = false;
        WhileShown(form, [&] { QTest::mouseClick(form.YesButton, Qt::LeftButton); });
        EXPECT_FALSE(form.Execute(source, target, dontAsk, TFolderKind::Projects));
        EXPECT_EQ(ReadWholeFile(source + "/sub/a.m.alg"), "installed");
        ASSERT_EQ(User.Shown.size(), 1u);
        // The message is the bare first line: no single path is in the way, so none is named.
        EXPECT_EQ(User.Shown[0].Text, "Unable to move the folder");
    }
}

TEST_F(DialogTest, MoveFolderAFailedCopyKeepsTheSourceAndSaysSo) {
    std::string source = Temp / "inst/Custom";
    fs::create_directories(source);
    WriteWholeFile(source + "/block.ab", "keep");
    // The target's parent is a file: nothing can be made there.
    WriteWholeFile(Temp / "docs", "");
    TMoveFolderForm& form = MoveFolderForm();
    // It starts as true so that the test can see it change. The dialog opens with the box
    // unchecked whatever it is given, and the caller gets false back even though the move fails.
    bool dontAsk = true;
    WhileShown(form, [&] {
        EXPECT_EQ(form.Memo1->toPlainText(),
                  "Custom blocks folder is currently located\nin the Program Files directory\n\n"
                  "Do you want to move it to \"My Documents\"?");
        EXPECT_FALSE(form.DontAskCheckBox->isChecked());
        QTest::mouseClick(form.YesButton, Qt::LeftButton);
    });
    EXPECT_FALSE(form.Execute(source, Temp / "docs/Custom", dontAsk, TFolderKind::CustomBlocks));
    EXPECT_FALSE(dontAsk);
    EXPECT_EQ(ReadWholeFile(source + "/block.ab"), "keep");
    ASSERT_EQ(User.Shown.size(), 1u);
    // The message names "docs", the file standing where a folder is needed, and not the target
    // "docs/Custom" below it.
    EXPECT_EQ(User.Shown[0].Text,
              "Unable to move the folder\n'" + std::string(Temp / "docs") + "' already exists");
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
    // No moves nothing.
    WhileShown(form, [&] { QTest::mouseClick(form.NoButton, Qt::LeftButton); });
    EXPECT_FALSE(form.Execute(source, Temp / "other", dontAsk, TFolderKind::Projects));
    EXPECT_TRUE(fs::exists(source + "/block.ab"));
    EXPECT_FALSE(fs::exists(Temp / "other"));
}

// Everything below the folder with each file's bytes, sorted; links are
// not entered.
std::vector<std::string> TreeWithBytes(const std::string& folder) {
    std::vector<std::string> entries;
    std::error_code failed;
    // A folder that does not exist gives an empty list, just as an empty folder does. A caller who
    // needs to tell the two apart has to check for existence itself.
    if (!fs::exists(fs::symlink_status(folder, failed))) return entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string line = fs::relative(entry.path(), folder).string();
        // Only regular files are read. A pipe is listed by name alone, since opening one for
        // reading would wait for a writer.
        if (entry.is_regular_file()) line += " = " + ReadWholeFile(entry.path().string());
        entries.push_back(line);
    }
    // The order in which a directory is walked is unspecified, so two lists of the same tree can
    // be compared only once they are sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A source folder holding a pipe deep inside: the move stops there, takes
// away every copy it made (the folders it made for the target included),
// keeps the source and the user's own files in the target, and says which
// file stopped it and why. Once the pipe is gone the next move is made.
TEST_F(DialogTest, MoveFolderThatStopsLeavesNothingBehind) {
    const std::string source = Temp / "inst/Projects";
    fs::create_directories(source + "/a.m/Dev");
    fs::create_directories(source + "/b.m");
    // Each file contains its own relative path, so a copy that landed under the wrong name would
    // show up in the bytes.
    for (const char* file : {"a.m.alg", "a.m/a.m.ab", "a.m/Dev/Dev.ab", "b.m.alg", "b.m/b.m.ab"})
        WriteWholeFile(source + "/" + file, file);
    // The pipe lies in the second subfolder, beside files that can be copied. It is neither file,
    // folder nor link, so the move cannot carry it over.
    const std::string pipe = source + "/b.m/zz";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // Into a folder of the user's own, and into one not there yet.
    for (const std::string& target : {std::string(Temp / "docs/Projects"), std::string(Temp / "new/Projects")}) {
        SCOPED_TRACE(target);
        // The first target already holds a user's file that must survive the clean-up. For the
        // second not even the parent "new" exists, so the clean-up has to remove that level too.
        if (target == Temp / "docs/Projects") {
            fs::create_directories(target);
            WriteWholeFile(target + "/own.m.alg", "the user's own");
        }
        // Both trees are recorded just before the move and compared in full afterwards, which
        // catches lost, altered and left-over entries alike.
        const std::vector<std::string> sourceBefore = TreeWithBytes(source);
        const std::vector<std::string> docsBefore = TreeWithBytes(Temp / "docs");
        User.Shown.clear();
        TMoveFolderForm& form = MoveFolderForm();
        bool dontAsk = false;
        WhileShown(form, [&] { QTest::mouseClick(form.YesButton, Qt::LeftButton); });
        EXPECT_FALSE(form.Execute(source, target, dontAsk, TFolderKind::Projects));
        ASSERT_EQ(User.Shown.size(), 1u);
        EXPECT_EQ(User.Shown[0].Text,
                  "Unable to move the folder\n'" + pipe + "' is not a file, folder or link");
        EXPECT_EQ(TreeWithBytes(source), sourceBefore);
        EXPECT_EQ(TreeWithBytes(Temp / "docs"), docsBefore);
        EXPECT_FALSE(fs::exists(Temp / "new"));
    }
    // Nothing the failed moves made stands in the way.
    ASSERT_TRUE(fs::remove(pipe));
    User.Shown.clear();
    TMoveFolderForm& form = MoveFolderForm();
    bool dontAsk = false;
    WhileShown(form, [&] { QTest::mouseClick(form.YesButton, Qt::LeftButton); });
    EXPECT_TRUE(form.Execute(source, Temp / "docs/Projects", dontAsk, TFolderKind::Projects));
    // The text after the check is evaluated only when the check fails, and then the list has a
    // first element to read.
    EXPECT_TRUE(User.Shown.empty()) << User.Shown[0].Text;
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(ReadWholeFile(Temp / "docs/Projects/a.m/Dev/Dev.ab"), "a.m/Dev/Dev.ab");
    // This file was there before all the moves, so the final, successful one has to add to the
    // folder without replacing it.
    EXPECT_EQ(ReadWholeFile(Temp / "docs/Projects/own.m.alg"), "the user's own");
}

// A file written into the source while the move copies it is not lost: the
// move deletes only what it copied, and one message names what stayed.
// The bar moving on after the first file lets the test write one into the
// folder the copy has listed already.
TEST_F(DialogTest, MoveFolderKeepsAndNamesAFileWrittenMeanwhile) {
    const std::string source = Temp / "inst/Projects";
    fs::create_directories(source + "/a.m");
    for (const char* file : {"a.m.alg", "a.m/a.m.ab"}) WriteWholeFile(source + "/" + file, file);
    TMoveFolderForm& form = MoveFolderForm();
    bool written = false;
    // The value 1 is the start and values above 80 belong to the deleting, so the file is written
    // after a copy has finished and before deletion begins. With two files the first copy brings
    // the bar to 40. The flag keeps the step to 80 from writing again.
    QObject::connect(form.Progress, &QProgressBar::valueChanged, &form, [&](int value) {
        if (written || value <= 1 || value > 80) return;
        written = true;
        WriteWholeFile(source + "/late.m.alg", "late");
    });
    bool dontAsk = false;
    WhileShown(form, [&] { QTest::mouseClick(form.YesButton, Qt::LeftButton); });
    // The move counts as made although a file stayed behind; the leftover is reported as a warning
    // and not as an error.
    EXPECT_TRUE(form.Execute(source, Temp / "docs/Projects", dontAsk, TFolderKind::Projects));
    QObject::disconnect(form.Progress, nullptr, &form, nullptr);
    ASSERT_TRUE(written);
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text,
              "These were not moved and stay in the old folder:\n" + source + "/late.m.alg");
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtWarning);
    // The emptied subfolder "a.m" has gone from the source too. Only the late file remains, and
    // the old folder stays because it still holds it.
    EXPECT_EQ(TreeWithBytes(source), std::vector<std::string>{"late.m.alg = late"});
    EXPECT_EQ(TreeWithBytes(Temp / "docs/Projects"),
              (std::vector<std::string>{"a.m", "a.m.alg = a.m.alg", "a.m/a.m.ab = a.m/a.m.ab"}));
}

// A project with a device holding blocks Pump and the Cyrillic "НАСОС".
class NameTest : public DialogTest {
  protected:
    // The blocks are given paths, but no such files are written. The clashes in these tests
    // therefore come from the file names the neighbouring blocks carry.
    NameTest() {
        Project.SetFunctionName("MAIN");
        Device = Project.AddChild(nullptr, false);
        Device->SetHasLists(true);
        Device->SetFileName("/p/Plant.m/Dev/Dev.ab");
        Pump = Device->AddChild(nullptr, false);
        Pump->SetFileName("/p/Plant.m/Dev/Pump/Pump.ab");
        // "НАСОС" on disk, in UTF-8.
        Device->AddChild(nullptr, false)
            ->SetFileName("/p/Plant.m/Dev/\xD0\x9D\xD0\x90\xD0\xA1\xD0\x9E\xD0\xA1.ab");
        Fresh = std::make_unique<TAlgoBlock>(nullptr, Device, false);
    }
    TAlgoBlock Project{nullptr, nullptr, false};
    TAlgoBlock* Device;
    TAlgoBlock* Pump;
    // Members are destroyed in reverse order, so this block, which was built with Device as its
    // owner, goes before the Project that Device was added to.
    std::unique_ptr<TAlgoBlock> Fresh;
};

TEST_F(NameTest, CheckNameGivesTheFirstFault) {
    TCreateBlockForm& form = CreateBlockForm();
    // The rows cover the limits of each rule. "~" alone is refused while "~a" passes. "pump"
    // clashes with Pump in spite of its case, and the Cyrillic name clashes although it is given
    // in the code page and the block's file name is in UTF-8. Pump itself may keep its name, even
    // as "PUMP".
    const struct {
        const char* Name;
        TAlgoBlock* Block;
        const char* Message;  // nullptr: accepted
    } rows[] = {
        {"", Fresh.get(), "Please enter some block name"},
        {".", Fresh.get(), "Forbidden symbols in block name\n(\\/:*?\"<>|)"},
        {"..", Fresh.get(), "Forbidden symbols in block name\n(\\/:*?\"<>|)"},
        {"~", Fresh.get(), "Forbidden symbols in block name\n(\\/:*?\"<>|)"},
        {"a:b", Fresh.get(), "Forbidden symbols in block name\n(\\/:*?\"<>|)"},
        {"x|", Fresh.get(), "Forbidden symbols in block name\n(\\/:*?\"<>|)"},
        {"sub/dir", Fresh.get(), "Forbidden symbols in block name\n(\\/:*?\"<>|)"},
        {"~a", Fresh.get(), nullptr},
        {"pump", Fresh.get(), "pump already exists"},
        {"\xed\xe0\xf1\xee\xf1", Fresh.get(), "\xed\xe0\xf1\xee\xf1 already exists"},
        {"Pump", Pump, nullptr},
        {"PUMP", Pump, nullptr},
        {"Pumps", Fresh.get(), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        User.Shown.clear();
        bool accepted = false;
        WhileShown(form, [&] {
            form.NameEdit->setText(FromCodePage(row.Name));
            QTest::mouseClick(form.OKButton, Qt::LeftButton);
            // An accepted name closes the dialog at once, while a refused one leaves it open. It
            // then has to be cancelled here, or Execute would never return.
            accepted = !form.isVisible();
            if (!accepted) QTest::mouseClick(form.CancelButton, Qt::LeftButton);
        });
        // Only the rows for Pump are run as a renaming; the others ask for a new block's name.
        EXPECT_EQ(form.Execute(row.Block, Device, row.Block == Pump, false), !row.Message);
        EXPECT_EQ(accepted, !row.Message);
        if (row.Message) {
            ASSERT_EQ(User.Shown.size(), 1u);
            EXPECT_EQ(User.Shown[0].Text, row.Message);
            EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
        } else {
            EXPECT_TRUE(User.Shown.empty());
        }
    }
}

// A name the code page cannot hold would be kept with "?" in its place,
// and name another file: it is refused, and the message names it as typed.
TEST_F(NameTest, ANameOutsideTheCodePageIsRefusedByName) {
    TCreateBlockForm& form = CreateBlockForm();
    // Named is the typed text followed by the first character that does not fit. All five Cyrillic
    // letters are outside 1252 but only the first is shown. The emoji is shown whole, although a
    // QString holds it as two units.
    const struct {
        const char* Label;
        int32_t CodePage;
        const char* Typed;  // UTF-8
        const char* Named;
    } rows[] = {
        {"greek_under_1251", 1251, "\xCE\xA9mega", "\xCE\xA9mega  (\xCE\xA9)"},
        {"cyrillic_under_1252", 1252, "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81",
         "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81  (\xD0\x9D)"},
        {"emoji_under_1251", 1251, "Pump \xF0\x9F\x98\x80",
         "Pump \xF0\x9F\x98\x80  (\xF0\x9F\x98\x80)"},
    };
    // The code page is global to the process, so the value found here is put back at the end for
    // the tests that follow.
    const int32_t oldCodePage = GetCodePage();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Label);
        SetCodePage(row.CodePage);
        User.Shown.clear();
        bool accepted = false;
        WhileShown(form, [&] {
            form.NameEdit->setText(QString::fromUtf8(row.Typed));
            QTest::mouseClick(form.OKButton, Qt::LeftButton);
            accepted = !form.isVisible();
            if (!accepted) QTest::mouseClick(form.CancelButton, Qt::LeftButton);
        });
        EXPECT_FALSE(form.Execute(Fresh.get(), Device, false, false));
        EXPECT_FALSE(accepted);
        ASSERT_EQ(User.Shown.size(), 1u);
        // The message also carries the offending name by itself; the text is the fixed sentence, a
        // line break and that name.
        EXPECT_EQ(User.Shown[0].Name, row.Named);
        EXPECT_EQ(User.Shown[0].Text,
                  std::string("The code page cannot hold a character of the name\n") + row.Named);
        EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
    }
    SetCodePage(oldCodePage);
}

TEST_F(NameTest, ResultsAndKindFollowTheBlock) {
    TCreateBlockForm& form = CreateBlockForm();
    // The owner decides the kind: none makes a Project, a Project makes a Device and a Device
    // makes a Block. Only a Project gets ".m", so "Plant" becomes "Plant.m" with "Plant.m.ab",
    // against "Plant" with "Plant.ab". Renaming locks the box but leaves it checked.
    const struct {
        TAlgoBlock* Block;
        TAlgoBlock* Owner;
        bool Renaming;
        const char* Caption;
        const char* DirName;
        const char* FileName;
        bool BoxEnabled;
    } rows[] = {
        {&Project, nullptr, false, "Create a new Project", "Plant.m", "Plant.m.ab", true},
        {Device, &Project, false, "Create a new Device", "Plant", "Plant.ab", true},
        {Fresh.get(), Device, false, "Create a new Block", "Plant", "Plant.ab", true},
        {Pump, Device, true, "Create a new Block", "Plant", "Plant.ab", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Caption);
        WhileShown(form, [&] {
            EXPECT_EQ(form.windowTitle().toStdString(), row.Caption);
            // The form is used again for each row, so the name accepted in the row before must not
            // reappear in the field.
            EXPECT_TRUE(form.NameEdit->text().isEmpty());
            EXPECT_TRUE(form.CreateDirCheckBox->isChecked());
            EXPECT_EQ(form.CreateDirCheckBox->isEnabled(), row.BoxEnabled);
            QTest::keyClicks(form.NameEdit, "Plant");
            QTest::keyClick(form.NameEdit, Qt::Key_Return);
        });
        ASSERT_TRUE(form.Execute(row.Block, row.Owner, row.Renaming, false));
        EXPECT_EQ(form.nName, "Plant");
        EXPECT_EQ(form.DirName, row.DirName);
        EXPECT_EQ(form.FileName, row.FileName);
        EXPECT_TRUE(form.CreateDir);
    }
    // A name typed in Cyrillic: the texts keep the code page, the folder and
    // file are named in UTF-8 as the disk has them.
    WhileShown(form, [&] {
        form.NameEdit->setText(QString::fromUtf8("\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81"));
        QTest::keyClick(form.NameEdit, Qt::Key_Return);
    });
    ASSERT_TRUE(form.Execute(&Project, nullptr, false, false));
    // Five letters take five bytes here and ten in DirName before its ".m". Comparing the one with
    // the other directly would fail for such names.
    EXPECT_EQ(form.nName, "\xCD\xE0\xF1\xEE\xF1");
    EXPECT_EQ(form.DirName, "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81.m");
    EXPECT_EQ(form.FileName, "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81.m.ab");
    WhileShown(form, [&] {
        QTest::keyClicks(form.NameEdit, "Other");
        QTest::keyClick(form.NameEdit, Qt::Key_Escape);
    });
    EXPECT_FALSE(form.Execute(&Project, nullptr, false, false));
    // After Escape the members still hold the last accepted name, not "Other". A caller must go by
    // what Execute returns, as old results remain readable.
    EXPECT_EQ(form.nName, "\xCD\xE0\xF1\xEE\xF1");
}

TEST_F(DialogTest, PicturesFollowTheLanguageAndTheCodePage) {
    TAboutBox& about = AboutBox();
    // With no language file loaded a text stands for itself, so the label shows the words "Product
    // Version" where a number would be.
    WhileShown(about, [&] {
        EXPECT_TRUE(about.ImageDefault->isVisible());
        EXPECT_FALSE(about.ImageRus->isVisible());
        EXPECT_EQ(about.VersionLabel->text(), "Version   Product Version");
        // Centred on the box.
        EXPECT_LE(std::abs(about.VersionLabel->geometry().center().x() - about.width() / 2), 1);
        QTest::mouseClick(about.CloseButton, Qt::LeftButton);
    });
    about.exec();
    // One entry picks the picture and the other supplies the number. "Version" has no entry, so it
    // stays as it is in "Version   2.5".
    WriteWholeFile(Temp / "lang.xml",
                   "<r><T><N>About Picture</N><V>RUS</V></T>"
                   "<T><N>Product Version</N><V>2.5</V></T></r>");
    // The same box is shown again after loading, so its picture and label must be chosen each time
    // it appears and not once when it is made.
    ASSERT_TRUE(I18N.Load((Temp / "lang.xml").c_str()));
    WhileShown(about, [&] {
        EXPECT_TRUE(about.ImageRus->isVisible());
        EXPECT_FALSE(about.ImageDefault->isVisible());
        EXPECT_EQ(about.VersionLabel->text(), "Version   2.5");
        QTest::mouseClick(about.CloseButton, Qt::LeftButton);
    });
    about.exec();

    int32_t codePage = GetCodePage();
    for (int32_t page : {1251, 1252}) {
        ASSERT_TRUE(SetCodePage(page));
        // The form is built after the code page is set, a new one for each page. It also has to be
        // shown, because a child of a hidden window never counts as visible.
        TStartForm splash;
        splash.show();
        EXPECT_EQ(splash.ImageRUS->isVisible(), page == 1251);
        EXPECT_EQ(splash.ImageENG->isVisible(), page != 1251);
    }
    SetCodePage(codePage);
}

// Two links leave one output, and each has two ends that carry a number of their own. All four
// numbers must stay equal, whichever end the dialog is opened on.
TEST_F(DialogTest, ALinkNumberGoesToEveryLinkOfTheOutputOnOkOnly) {
    TAlgoBlock diagram(nullptr, nullptr, false);
    TAlgoBlock* from = diagram.AddChild(nullptr, false);
    TAlgoBlock* to = diagram.AddChild(nullptr, false);
    TPars* output = from->AddPar(nullptr, 0);
    std::vector<TLink*> ends;
    for (int i = 0; i < 2; ++i) {
        auto* mine = new TLink;
        auto* theirs = new TLink;
        mine->SetNumber(3);
        theirs->SetNumber(3);
        output->AddLink(mine);
        to->AddPar(nullptr, 0)->AddLink(theirs);
        mine->Attach(nullptr, theirs);
        theirs->Attach(nullptr, mine);
        // The order is mine, theirs, mine, theirs, so ends[2] is the output's end of the second
        // link. Editing through it shows that the first link is reached as well.
        ends.insert(ends.end(), {mine, theirs});
    }
    TRecordingCanvas canvas;
    TExtImage surface(&canvas);
    TLinkNumForm& form = LinkNumForm();
    // The rows build on each other. The 3 becomes 12, the cancelled 40 leaves 12, and both "x7"
    // and a number too large for 32 bits end as 0 without being refused.
    const struct {
        const char* Typed;
        bool Ok;
        int32_t Number;
    } rows[] = {{"12", true, 12}, {"40", false, 12}, {"x7", true, 0}, {"99999999999", true, 0}};
    for (const auto& row : rows) {
        WhileShown(form, [&] {
            // The field opens with the current number, which on each round is what the row before
            // left behind.
            EXPECT_EQ(form.NumEdit->text().toInt(), ends[0]->GetNumber());
            Type(form.NumEdit, row.Typed);
            QTest::mouseClick(row.Ok ? form.OKButton : form.CancelButton, Qt::LeftButton);
        });
        EXPECT_EQ(form.Execute(*ends[2], surface), row.Ok) << row.Typed;
        for (TLink* end : ends) EXPECT_EQ(end->GetNumber(), row.Number) << row.Typed;
    }
    // Enter in the field presses OK.
    WhileShown(form, [&] {
        Type(form.NumEdit, "7");
        QTest::keyClick(form.NumEdit, Qt::Key_Return);
        // If Enter did not close the dialog, cancelling makes Execute return false, so the test
        // fails instead of hanging.
        if (form.isVisible()) QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_TRUE(form.Execute(*ends[2], surface));
    for (TLink* end : ends) EXPECT_EQ(end->GetNumber(), 7);
}

}  // namespace
