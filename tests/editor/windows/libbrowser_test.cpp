// The block library tree on folder fixtures: the order of its roots, what a
// folder shows, finding items and folder pictures, the popup menu, removing
// a custom block and adding a block to the library.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "editor/windows/aboutbox.h"
#include "editor/windows/childwin.h"
#include "editor/windows/dirdialogform.h"
#include "editor/windows/dragcontroller.h"
#include "editor/windows/opendirform.h"
#include "editor/windows/qttext.h"
#include "model/algoblock.h"
#include "model/folder.h"
#include "model/libfunction.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/editor/windows/editorfixture.h"
#include "xml/pathname.h"

namespace fs = std::filesystem;

namespace {

// A library description of a plain block.
std::string Item(const std::string& caption, const std::string& function,
                 const char* underLevel = "DEVICE") {
    // Gives the text of one .alg file. Item("Adder", "ADD") yields CAPTION = "Adder"; FUNCTION =
    // "ADD"; LEVEL = PROJECT; UNDERLEVEL = DEVICE; and a newline. The tree tests expect picture 2
    // for UNDERLEVEL DEVICE and 3 for PROJECT, so the last argument decides which diagrams take
    // the item.
    return "CAPTION = \"" + caption + "\"; FUNCTION = \"" + function +
           "\"; LEVEL = PROJECT; UNDERLEVEL = " + underLevel + ";\n";
}

// The parent folders are made first, so a test can name a file at any depth without building the
// tree by hand.
void Put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    WriteWholeFile(path, bytes);
}

const char* const kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
    "<rect width='4' height='4'/></svg>";

// The tree as indented lines: caption and image number.
std::string TreeText(const QTreeWidget& tree) {
    // Walks the tree depth first, each node before its children, two spaces per level: a child
    // "Subtractor - SUB" with picture 2 becomes "  Subtractor - SUB #2". Captions go through
    // ToCodePage, so expected texts must be in the code page's bytes and not in UTF-8.
    std::string text;
    // A std::function, since the lambda calls itself by name for the children.
    std::function<void(const QTreeWidgetItem*, int)> add = [&](const QTreeWidgetItem* node,
                                                                int depth) {
        text += std::string(size_t(depth) * 2, ' ') + ToCodePage(node->text(0)) + " #" +
                std::to_string(node->data(0, TLibNode::kImageRole).toInt()) + "\n";
        for (int i = 0; i < node->childCount(); ++i) add(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) add(tree.topLevelItem(i), 0);
    return text;
}

// Looks through all depths for the whole caption, so "Math" does not match "Mathematics". Null is
// returned for no match and also for several, so an ambiguous caption fails in the caller and
// never picks a node by chance.
QTreeWidgetItem* Node(const TMainForm& form, const char* caption) {
    QList<QTreeWidgetItem*> found =
        form.LibTree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.front() : nullptr;
}

// What a folder holds, sorted.
std::vector<std::string> Names(const std::string& folder) {
    // Takes only the direct entries, by file name. A directory iterator promises no order, so two
    // lists can be compared only once sorted. A folder that does not exist makes the iterator
    // throw.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the scene for the library tests: the standard library and the custom blocks folder are
// filled with files first, StartWith then writes the settings and opens the form, and Press sends
// the mouse to a tree node. MakePump is called by the tests that need a real block on disk.
class TLibBrowserTest : public TEditorTest {
  protected:
    std::string Library() const { return ProgramFolder() + "/LIBRARY"; }
    std::string Custom() const { return Temp / "custom"; }

    // The folder settings name the custom blocks folder and the user
    // folders before the program starts.
    std::unique_ptr<TTestMainForm> StartWith(const std::vector<std::string>& userDirs) {
        fs::create_directories(PerUserConfig());
        // Four lines parted by CR LF: the projects folder, the custom blocks folder and the two
        // ask entries. The / binds tighter than the +, so the first line is the projects path
        // below Temp with its line end attached.
        WriteWholeFile(PerUserConfig() + "/projdir.conf",
                       Temp / "projects\r\n" + Custom() + "\r\nask projects\r\nask custom");
        std::string dirs;
        for (const std::string& dir : userDirs) dirs += dir + "\r\n";
        // Written for an empty list too. Some tests start several forms in one run, and this takes
        // away the user folders that an earlier round stored.
        WriteWholeFile(PerUserConfig() + "/u-dirs.conf", dirs);
        auto form = Start();
        // The Library page as the user sees it once a project is open.
        form->LibFilesTab->setTabVisible(form->LibFilesTab->indexOf(form->LibTab), true);
        // The pending events are handled after the page is shown, so that the tree is laid out
        // before a test asks for the rectangles of its items.
        form->LibFilesTab->setCurrentWidget(form->LibTab);
        QCoreApplication::processEvents();
        return form;
    }

    // A block stored folder-style in Temp/proj, with a file of its own
    // beside its block file.
    void MakePump() {
        PumpItem = std::make_unique<TLibFunction>();
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap MakePump in ASSERT_NO_FATAL_FAILURE before they use Pump.
        ASSERT_TRUE(PumpItem->LoadFromText("CAPTION = \"Pump\"; FUNCTION = \"COMPLEX\"; "
                                           "CONTAINER = TRUE; LEVEL = DEVICE; UNDERLEVEL = DEVICE;"));
        Pump = std::make_unique<TAlgoBlock>(PumpItem.get(), nullptr, true);
        Pump->SetComment("Pump station");
        fs::create_directories(Temp / "proj/Pump");
        ASSERT_TRUE(Pump->SaveToFile(Temp / "proj/Pump/Pump.ab"));
        WriteWholeFile(Temp / "proj/Pump/notes.txt", "notes");
    }

    // The block is built on a raw pointer to the item, so the item is declared first: members are
    // destroyed in reverse order and Pump goes before PumpItem. Both also outlive a form that is
    // local to a test body.
    std::unique_ptr<TLibFunction> PumpItem;
    std::unique_ptr<TAlgoBlock> Pump;

    // Sends a press without a release. The node is scrolled into view first, because
    // visualItemRect gives viewport coordinates and a node outside the view could not be hit. A
    // null node fails the test and sends nothing, but the caller carries on.
    void Press(TMainForm& form, QTreeWidgetItem* node, Qt::MouseButton button) {
        ASSERT_NE(node, nullptr);
        form.LibTree->scrollToItem(node);
        QTest::mousePress(form.LibTree->viewport(), button, {},
                          form.LibTree->visualItemRect(node).center());
        // A menu left open by a right press would take the next mouse event, so it is closed here.
        // Tests that examine the menu open it again themselves.
        form.LibPopUp->hide();
    }
};

TEST_F(TLibBrowserTest, RootsStackAboveEachOtherAndTheTopmostItemIsFound) {
    // A folder's description file bears the folder's own name, and its COMMENT becomes the
    // caption: this root is shown as "Standard" instead of its path.
    Put(Library() + "/LIBRARY.dir", "COMMENT = \"Standard\";\n");
    Put(Library() + "/Math/Math.dir", "COMMENT = \"Mathematics\";\n");
    Put(Library() + "/Math/ADD.alg", Item("Adder", "ADD"));
    Put(Library() + "/Plant.alg", Item("Plant", "PLANT", "PROJECT"));
    Put(Custom() + "/Valve.alg", Item("Valve", "VALVE"));
    // The file name differs from the function here. The tree caption ends with the file name, "My
    // adder - MyAdd", while FindLibFunction searches by the function, ADD.
    Put(Temp / "A/MyAdd.alg", Item("My adder", "ADD"));
    Put(Temp / "B/SUB.alg", Item("Subtractor", "SUB"));
    // A root's picture lies beside it, white being transparent.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(PathToQ(Temp / "B.bmp"), "BMP"));

    // User folders stack upwards: B is named last and stands on top, then A, then the custom
    // blocks, with the standard library at the bottom.
    auto form = StartWith({Temp / "A", Temp / "B"});
    EXPECT_TRUE(User.Shown.empty());
    // Folders show open, items by where they may be placed (2 in device
    // diagrams, 3 in the project), the root picture is appended as 4.
    EXPECT_EQ(TreeText(*form->LibTree), Temp / "B #4\n"
                                                "  Subtractor - SUB #2\n" +
                                            Temp / "A #1\n"
                                                   "  My adder - MyAdd #2\n"
                                                   "Custom Blocks #1\n"
                                                   "  Valve - Valve #2\n"
                                                   "Standard #1\n"
                                                   "  Mathematics #1\n"
                                                   "    Adder - ADD #2\n"
                                                   "  Plant - Plant #3\n");
    // The same function in two roots: the upper root's item.
    ASSERT_NE(form->FindLibFunction("ADD"), nullptr);
    EXPECT_EQ(form->FindLibFunction("ADD")->GetCaption(), "My adder");
    // The model's own lookup must give the very same item object as the form's, not an equal copy.
    EXPECT_EQ(ModelHost().FindLibItem("SUB"), form->FindLibFunction("SUB"));
    EXPECT_EQ(form->FindLibFunction("MUL"), nullptr);
    EXPECT_TRUE(form->FindLibFunction("VALVE")->GetCustom());
    EXPECT_FALSE(form->FindLibFunction("PLANT")->GetCustom());

    // Folders close and open with their pictures, roots with a picture too.
    QTreeWidgetItem* root = form->LibTree->topLevelItem(0);
    root->setExpanded(false);
    EXPECT_EQ(root->data(0, TLibNode::kImageRole).toInt(), 0);
    root->setExpanded(true);
    EXPECT_EQ(root->data(0, TLibNode::kImageRole).toInt(), 1);

    // A refresh finds what came since, and the item found is the new one.
    fs::remove(Temp / "A/MyAdd.alg");
    form->RefreshItem->trigger();
    EXPECT_EQ(form->FindLibFunction("ADD")->GetCaption(), "Adder");
    // MyAdd.alg was all that folder A held, so its root goes as well: B, Custom Blocks and
    // Standard remain. ADD is now found in the standard library.
    EXPECT_EQ(form->LibTree->topLevelItemCount(), 3);
}

// Names on disk are UTF-8: a Cyrillic item and folder are shown under their
// names, a user folder below a home folder the code page cannot name works,
// and what the code page cannot hold is named once, never shown garbled.
TEST_F(TLibBrowserTest, NamesOnDiskAreReadAsUtf8AndForeignOnesAreNamed) {
    // Both names are UTF-8 bytes as they stand on disk. The ten bytes of pump have a form in the
    // code page, the five bytes of cpPump below; omega starts with a letter the code page lacks.
    const std::string omega = "\xCE\xA9mega", pump = "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81";
    Put(Custom() + "/" + pump + ".alg", Item("P", "PUMP"));
    Put(Custom() + "/" + omega + ".alg", Item("Omega", "OMEGA"));
    // Only the names below a root have to fit the code page. This file is found although its
    // root's path contains omega, while MUL.alg on the next line lies in a subfolder named omega
    // and is left out with it.
    Put(Temp / (omega + "/" + pump + "/SUB.alg"), Item("Subtractor", "SUB"));
    Put(Temp / (omega + "/" + omega + "/MUL.alg"), Item("Multiplier", "MUL"));

    auto form = StartWith({Temp / omega});
    // A folder without a comment is captioned by its name; the user folder
    // by its path, as it is.
    const std::string cpPump = "\xCD\xE0\xF1\xEE\xF1";
    EXPECT_EQ(TreeText(*form->LibTree), ShownPath(Temp / omega) + " #1\n" + "  " + cpPump +
                                            " #1\n"
                                            "    Subtractor - SUB #2\n"
                                            "Custom Blocks #1\n"
                                            "  P - " +
                                            cpPump + " #2\n");
    // TreeText compares the caption after its conversion to the code page. This line looks at the
    // tree's own text, which must hold the path in full Unicode.
    EXPECT_EQ(form->LibTree->topLevelItem(0)->text(0), PathToQ(Temp / omega));
    ASSERT_NE(form->FindLibFunction("PUMP"), nullptr);
    EXPECT_EQ(form->FindLibFunction("OMEGA"), nullptr);
    EXPECT_EQ(form->FindLibFunction("MUL"), nullptr);
    ASSERT_EQ(User.Shown.size(), 1u);
    // One name per line. Of the omega subfolder only the folder itself is named, not the MUL.alg
    // inside it.
    EXPECT_EQ(User.Shown[0].Name, Custom() + "/" + omega + ".alg\n" + Temp / (omega + "/" + omega));
    // A search with rfind from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this line. The other tests check message beginnings the same way.
    EXPECT_EQ(User.Shown[0].Text.rfind("The code page cannot hold the names of these files:\n", 0),
              0u);
    // Named once for the same files, again when they change.
    form->RefreshItem->trigger();
    EXPECT_EQ(User.Shown.size(), 1u);
    fs::remove(Custom() + "/" + omega + ".alg");
    form->RefreshItem->trigger();
    ASSERT_EQ(User.Shown.size(), 2u);
    EXPECT_EQ(User.Shown[1].Name, Temp / (omega + "/" + omega));
}

TEST_F(TLibBrowserTest, AFolderShowsItsDescriptionsAndNonEmptyFoldersWithoutLinks) {
    // The files are made out of order, yet "Ay - a" is expected before "Bee - b". C.ALG is missing
    // from the expected tree because the extension counts only in lower case, and notes.txt
    // because it is no description.
    Put(Library() + "/b.alg", Item("Bee", "B"));
    Put(Library() + "/a.alg", Item("Ay", "A"));
    Put(Library() + "/C.ALG", Item("Capital", "C"));
    Put(Library() + "/notes.txt", "not a block");
    // A description that cannot be parsed costs one warning and its own entry; the items beside it
    // are still shown.
    Put(Library() + "/bad.alg", "CAPTION = ;\n");
    fs::create_directories(Library() + "/Empty");
    // Deep holds a subfolder but no description at any depth, so it counts as empty and is hidden
    // just like Empty.
    fs::create_directories(Library() + "/Deep/Empty");
    // Links lead out of the library: neither followed nor listed.
    Put(Temp / "elsewhere/Far.alg", Item("Far", "FAR"));
    fs::create_symlink(Temp / "elsewhere/Far.alg", Library() + "/link.alg");
    fs::create_symlink(Temp / "elsewhere", Library() + "/Linked");
    // A custom block: its description beside a folder of the same name,
    // whose own content is not the library's.
    Put(Custom() + "/Valve.alg", Item("Valve", "VALVE"));
    Put(Custom() + "/Valve/Valve.ab", "block");
    Put(Custom() + "/Valve/Inner.alg", Item("Inner", "INNER"));
    fs::create_directories(Temp / "nothing/Empty");

    auto form = StartWith({Temp / "nothing"});
    // The user folder holds only an empty subfolder, so it gets no root at all. The standard
    // library has no LIBRARY.dir here and is captioned by its path.
    EXPECT_EQ(TreeText(*form->LibTree), "Custom Blocks #1\n"
                                        "  Valve - Valve #2\n" +
                                            Library() + " #1\n"
                                                        "  Ay - a #2\n"
                                                        "  Bee - b #2\n");
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Text, "Invalid file format 'bad.alg'");
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(form->FindLibFunction("INNER"), nullptr);

    // Without any block the custom blocks root goes too.
    fs::remove_all(Custom());
    // The folder is made again, so it exists but is empty: the missing content takes the root
    // away, not a missing folder. Only the standard library is left.
    fs::create_directories(Custom());
    form->RefreshItem->trigger();
    EXPECT_EQ(form->LibTree->topLevelItemCount(), 1);
}

// The search starts at the folder that holds the item and climbs to the first folder with any
// picture. If a root gives none for that function, the next root down is tried, so the picture may
// come from another root than the item FindLibFunction returns.
TEST_F(TLibBrowserTest, TheNearestFolderWithAPictureGivesItRootByRoot) {
    Put(Library() + "/Math/Math.dir", "METAFILE = \"head.svg\";\n");
    Put(Library() + "/Math/head.svg", kSvg);
    Put(Library() + "/Math/Inner/Inner.dir", "SMETAFILE = \"shead.svg\";\n");
    Put(Library() + "/Math/Inner/shead.svg", kSvg);
    Put(Library() + "/Math/Inner/ADD.alg", Item("Adder", "ADD"));
    Put(Library() + "/Math/SUB.alg", Item("Subtractor", "SUB"));
    // The upper root holds ADD without any picture: the next root is tried.
    Put(Temp / "A/ADD.alg", Item("My adder", "ADD"));

    auto form = StartWith({Temp / "A"});
    const TFolder* math = NodeFolder(Node(*form, "Math"));
    const TFolder* inner = NodeFolder(Node(*form, "Inner"));
    ASSERT_TRUE(math && inner);
    // Both pictures must have loaded. With null handles here the rows below would compare null
    // with null and prove nothing.
    ASSERT_TRUE(math->GetMetafile() && inner->GetSMetafile());
    // ADD lies in Inner, which has only the SMETAFILE picture, so its Metafile stays null although
    // Math, one level up, has one. SUB lies directly in Math and gets that picture. MUL is in no
    // folder and gets neither.
    struct {
        const char* Function;
        TPictureHandle Metafile, SMetafile;
    } rows[] = {
        // The nearest folder gives only what it has.
        {"ADD", nullptr, inner->GetSMetafile()},
        {"SUB", math->GetMetafile(), nullptr},
        {"MUL", nullptr, nullptr},
    };
    for (const auto& row : rows) {
        TPictureHandle metafile, sMetafile;
        form->FindFolderMetafiles(row.Function, metafile, sMetafile);
        EXPECT_EQ(metafile, row.Metafile) << row.Function;
        EXPECT_EQ(sMetafile, row.SMetafile) << row.Function;
        // With true, the model's lookup must agree with the form's SMetafile result.
        EXPECT_EQ(ModelHost().FindFolderPicture(row.Function, true), row.SMetafile);
    }
}

TEST_F(TLibBrowserTest, ThePopupOffersRemovalAndHelpForTheNodeUnderThePress) {
    Put(Library() + "/Math/ADD.alg", Item("Adder", "ADD"));
    Put(Custom() + "/Valve.alg", Item("Valve", "VALVE"));
    auto form = StartWith({});
    struct {
        const char* Caption;
        bool Removable;
        const char* Help;  // the function whose help Help shows
    } rows[] = {
        {"Valve - Valve", true, "VALVE"},
        {"Adder - ADD", false, "ADD"},
        {"Math", false, nullptr},
        {"Custom Blocks", false, nullptr},
    };
    for (const auto& row : rows) {
        Press(*form, Node(*form, row.Caption), Qt::RightButton);
        // The state of the removal item is read while the menu is open. Press has closed any menu
        // already, so it is opened again here for the node under the last press.
        form->LibPopUp->popup(QPoint(0, 0));
        EXPECT_EQ(form->RemoveBlock1->isEnabled(), row.Removable) << row.Caption;
        form->LibPopUp->hide();
        // Cleared in every round, so that a size of 1 below means this one command showed help
        // once. Help is triggered with the menu closed again and so depends on the remembered
        // press.
        form->HelpShown.clear();
        form->HelpItem->trigger();
        if (!row.Help) {
            EXPECT_TRUE(form->HelpShown.empty()) << row.Caption;
            continue;
        }
        ASSERT_EQ(form->HelpShown.size(), 1u) << row.Caption;
        EXPECT_EQ(form->HelpShown[0]->GetFunction(), row.Help);
    }
    // F1 in the tree is help on the item under the last press; the
    // window's general help stays out of it.
    QSignalSpy generalHelp(form->Help2, &QAction::triggered);
    // A key click goes through the focused widget's shortcuts, and activation and focus arrive
    // through the event loop. Without the wait F1 could be sent before the tree has the focus.
    form->activateWindow();
    form->LibTree->setFocus();
    ASSERT_TRUE(WaitFor([&] { return form->LibTree->hasFocus(); }));
    for (const auto& row : rows) {
        Press(*form, Node(*form, row.Caption), Qt::RightButton);
        form->HelpShown.clear();
        QTest::keyClick(form->LibTree, Qt::Key_F1);
        if (!row.Help) {
            EXPECT_TRUE(form->HelpShown.empty()) << row.Caption;
            continue;
        }
        ASSERT_EQ(form->HelpShown.size(), 1u) << row.Caption;
        EXPECT_EQ(form->HelpShown[0]->GetFunction(), row.Help);
    }
    // Counts over all rows of the loop above, including the folders, for which F1 shows no help at
    // all.
    EXPECT_EQ(generalHelp.count(), 0);
    // A left press selects the item a drag from the tree carries.
    Press(*form, Node(*form, "Adder - ADD"), Qt::LeftButton);
    ASSERT_NE(form->SelectedLibFunction(), nullptr);
    EXPECT_EQ(form->SelectedLibFunction()->GetFunction(), "ADD");
    Press(*form, Node(*form, "Math"), Qt::LeftButton);
    EXPECT_EQ(form->SelectedLibFunction(), nullptr);
}

TEST_F(TLibBrowserTest, RemoveBlockDeletesTheDescriptionAndItsFolderOnlyOnYes) {
    for (TMsgButton answer : {mbNo, mbYes}) {
        // Laid out again in every round, since the Yes round deletes the files. Pump is there to
        // show that only the chosen block goes.
        Put(Custom() + "/Valve.alg", Item("Valve", "VALVE"));
        Put(Custom() + "/Valve/Valve.ab", "block");
        Put(Custom() + "/Pump.alg", Item("Pump", "PUMP"));
        auto form = StartWith({});
        // Messages from the start-up are dropped, so the count below covers the removal question
        // alone. The answer is queued before the trigger, because the question is asked during it.
        User.Shown.clear();
        User.Buttons = {answer};
        Press(*form, Node(*form, "Valve - Valve"), Qt::RightButton);
        form->RemoveBlock1->trigger();
        ASSERT_EQ(User.Shown.size(), 1u);
        EXPECT_EQ(User.Shown[0].Text,
                  "Do you really want to remove the block\nValve - Valve\nfrom the library?");
        EXPECT_EQ(User.Shown[0].Buttons, mbYes | mbNo);
        bool removed = answer == mbYes;
        EXPECT_EQ(fs::exists(Custom() + "/Valve.alg"), !removed);
        EXPECT_EQ(fs::exists(Custom() + "/Valve"), !removed);
        // Checks the tree as well as the disk: after Yes the item can no longer be found, after No
        // it still can.
        EXPECT_EQ(form->FindLibFunction("VALVE") == nullptr, removed);
        EXPECT_NE(form->FindLibFunction("PUMP"), nullptr);
    }
    // A library item is no custom block: nothing is asked or removed.
    Put(Library() + "/ADD.alg", Item("Adder", "ADD"));
    auto form = StartWith({});
    User.Shown.clear();
    Press(*form, Node(*form, "Adder - ADD"), Qt::RightButton);
    form->RemoveBlock1->trigger();
    EXPECT_TRUE(User.Shown.empty());
    EXPECT_TRUE(fs::exists(Library() + "/ADD.alg"));
}

// What stands at the target before Add to Library.
enum class TOld { None, Folder, LinkToSource };

// One row of the Add to Library table: what the user chooses and answers, what lies at the target,
// and what must come of it. Said lists the message beginnings in the order shown; an empty list
// means that no message may appear.
struct TAddCase {
    const char* Name;
    const char* Chosen;  // below the test folder; nullptr: the dialog is cancelled
    TOld Old;
    TMsgButton Answer;   // to the question whether to replace the old folder
    bool BrokenSource;   // holds something no copy can take
    bool Stored;
    std::vector<const char*> Said;  // how the messages shown begin
};

// GoogleTest finds this by the argument's type and prints the row's name in failures instead of
// its raw bytes. It has to stay in the same namespace as TAddCase.
void PrintTo(const TAddCase& row, std::ostream* out) { *out << row.Name; }

class TAddToLibraryTest : public TLibBrowserTest, public testing::WithParamInterface<TAddCase> {};

// Runs once per row. Files are put at the target first, then one AddToLibrary call is made, and
// the disk is compared with its state before: a refused or failed call must change nothing, a
// stored one must leave exactly the new folder and its description.
TEST_P(TAddToLibraryTest, StoresACopyOnlyWhereItDestroysNothing) {
    const TAddCase& row = GetParam();
    auto form = StartWith({});
    ASSERT_NO_FATAL_FAILURE(MakePump());
    TAlgoBlock& block = *Pump;
    if (row.BrokenSource) {
        // A named pipe in the source folder makes the copy fail after the user has already agreed
        // to replace the old folder.
        ASSERT_EQ(::mkfifo((Temp / "proj/Pump/pipe").c_str(), 0600), 0);
    }
    if (row.Old == TOld::Folder) {
        Put(Custom() + "/Valve/old.txt", "old");
        Put(Custom() + "/Valve.alg", Item("Old", "OLD"));
    } else if (row.Old == TOld::LinkToSource) {
        fs::create_directories(Custom());
        // The target's path looks unrelated to the source, but the link leads to the block's own
        // folder. Comparing the paths as text would miss this; the link has to be resolved.
        fs::create_directory_symlink(Temp / "proj/Pump", Custom() + "/Valve");
    }
    std::vector<std::string> customBefore = Names(Custom());

    User.Shown.clear();
    // With no file name queued the file dialog ends as cancelled.
    if (row.Chosen) User.FileNames = {Temp / row.Chosen};
    User.Buttons = {row.Answer};
    EXPECT_EQ(form->AddToLibrary(block), row.Stored);

    // The proposal: the block's comment in the custom blocks folder.
    ASSERT_EQ(User.FileDialogs.size(), 1u);
    EXPECT_EQ(User.FileDialogs[0].Filter, "Algorythm files (*.alg)|*.alg");
    EXPECT_TRUE(User.FileDialogs[0].OverwritePrompt);
    std::vector<std::string> said;
    for (const auto& shown : User.Shown) said.push_back(shown.Text);
    // The counts must match before the loop, as it uses one index for both lists.
    ASSERT_EQ(said.size(), row.Said.size());
    for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i].rfind(row.Said[i], 0), 0u) << said[i];
    // The block and its folder are always whole.
    EXPECT_EQ(block.GetFileName(), Temp / "proj/Pump/Pump.ab");
    EXPECT_TRUE(fs::exists(Temp / "proj/Pump/Pump.ab"));
    EXPECT_EQ(ReadWholeFile(Temp / "proj/Pump/notes.txt"), "notes");

    std::vector<std::string> customAfter = Names(Custom());
    if (!row.Stored) {
        // Nothing left half done, nothing old lost.
        EXPECT_EQ(customAfter, customBefore);
        if (row.Old == TOld::Folder) {
            EXPECT_EQ(ReadWholeFile(Custom() + "/Valve/old.txt"), "old");
            EXPECT_EQ(ReadWholeFile(Custom() + "/Valve.alg"), Item("Old", "OLD"));
        }
        return;
    }
    // Exactly these two names: neither a working copy nor a set-aside old folder may remain in the
    // custom blocks folder.
    EXPECT_EQ(customAfter, (std::vector<std::string>{"Valve", "Valve.alg"}));
    // The copy's block file is named after its folder; nothing of the old
    // folder stays.
    EXPECT_TRUE(fs::is_regular_file(Custom() + "/Valve/Valve.ab"));
    EXPECT_EQ(ReadWholeFile(Custom() + "/Valve/notes.txt"), "notes");
    EXPECT_FALSE(fs::exists(Custom() + "/Valve/old.txt"));
    const TLibFunction* stored = form->FindLibFunction("COMPLEX");
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->GetCustom());
    // The stored description names the block file relative to the custom blocks folder, with a
    // backslash even though the path on disk uses a slash.
    EXPECT_EQ(stored->GetFileName(), "Valve\\Valve.ab");
    // Caption and comment come from the block, not from the chosen file name: "Valve" names only
    // the files.
    EXPECT_EQ(stored->GetFullCaption(), "Pump - Pump station");
}

// A chosen X.alg stands for the folder X beside it. So proj/Pump.alg means the source folder
// itself, proj/Pump/Sub.alg a folder within it, and proj.alg the folder that holds it; a copy into
// any of these would touch the source. In the failed copy row the old folder must survive, so it
// may not be lost before the copy is complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, TAddToLibraryTest,
    testing::Values(
        TAddCase{"new", "custom/Valve.alg", TOld::None, mbOK, false, true, {}},
        TAddCase{"replaced", "custom/Valve.alg", TOld::Folder, mbYes, false, true,
                 {"The folder already exists"}},
        TAddCase{"kept", "custom/Valve.alg", TOld::Folder, mbNo, false, false,
                 {"The folder already exists"}},
        TAddCase{"cancelled", nullptr, TOld::Folder, mbYes, false, false, {}},
        TAddCase{"own folder", "proj/Pump.alg", TOld::None, mbYes, false, false,
                 {"A block cannot be stored in its own folder"}},
        TAddCase{"inside", "proj/Pump/Sub.alg", TOld::None, mbYes, false, false,
                 {"A block cannot be stored in its own folder"}},
        TAddCase{"holder", "proj.alg", TOld::None, mbYes, false, false,
                 {"A block cannot be stored in its own folder"}},
        TAddCase{"link to own folder", "custom/Valve.alg", TOld::LinkToSource, mbYes, false,
                 false, {"A block cannot be stored in its own folder"}},
        TAddCase{"failed copy", "custom/Valve.alg", TOld::Folder, mbYes, true, false,
                 {"The folder already exists", "Unable to save file "}}),
    [](const testing::TestParamInfo<TAddCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "own folder"
        // becomes own_folder. The names must also differ from one another.
        std::string name = info.param.Name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(TLibBrowserTest, AddToLibraryTakesTheActiveDiagramsBlock) {
    auto form = StartWith({});
    ASSERT_NO_FATAL_FAILURE(MakePump());
    // No diagram is open yet, so the command has no block to take and must not even ask for a file
    // name.
    form->ToLibItemClick();
    EXPECT_TRUE(User.FileDialogs.empty());

    // The MDI area takes ownership of the diagram with its subwindow, so nothing is deleted by
    // hand here.
    auto* diagram = new TMDIChild;
    diagram->SetBlock(Pump.get());
    QMdiSubWindow* window = form->MdiArea->addSubWindow(diagram);
    window->show();
    form->MdiArea->setActiveSubWindow(window);
    ASSERT_EQ(form->ActiveDiagram(), diagram);
    User.FileNames = {Custom() + "/Valve.alg"};
    form->ToLibItem->trigger();
    EXPECT_EQ(User.FileDialogs.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(Custom() + "/Valve/Valve.ab"));
    EXPECT_NE(form->FindLibFunction("COMPLEX"), nullptr);
}

// Dragging an item from the main window's library tree onto an open device
// diagram places a block of it under the mouse; an item of another level,
// or a place where a block lies already, refuses the drop.
TEST_F(TLibBrowserTest, AnItemDraggedFromTheTreeBecomesABlockWhereItIsDropped) {
    Put(Library() + "/Math/Math.dir", "COMMENT = \"Mathematics\";\n");
    Put(Library() + "/Math/ADD.alg", Item("Adder", "ADD") +
                                         "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; }\n"
                                         "PARAMETER = Q{ IO = OUTPUT; TYPE = FLOAT; }\n");
    Put(Library() + "/Plant.alg", Item("Plant", "PLANT", "PROJECT"));
    auto form = StartWith({});
    TAlgoBlock device(nullptr, nullptr, false);
    device.SetLevel(blDevice);
    TMDIChild* window = form->OpenWindow("Device", &device);
    ASSERT_NE(window, nullptr);
    // The diagram must be on screen before the drag, as the drop point is worked out from its
    // global position.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Press on the item, past the threshold, over the diagram, release.
    auto drag = [&](const char* caption, QPoint inBox) {
        QTreeWidgetItem* node = Node(*form, caption);
        ASSERT_NE(node, nullptr);
        QWidget* viewport = form->LibTree->viewport();
        form->LibTree->scrollToItem(node);
        QPoint start = form->LibTree->visualItemRect(node).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(8, 0));
        // The viewport where the button went down receives every event until the release, so the
        // drop point is carried from the diagram through global coordinates into the viewport's
        // own, where it may lie outside its bounds.
        QPoint over = viewport->mapFromGlobal(window->Image->mapToGlobal(inBox));
        QTest::mouseMove(viewport, over - QPoint(4, 0));
        QTest::mouseMove(viewport, over);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, over);
        // Holds for accepted and refused drops alike: a controller still armed would carry this
        // item into the next drag.
        EXPECT_FALSE(TDragController::Instance().IsArmed());
    };
    QPoint inBox(260, 180);
    drag("Adder - ADD", inBox);
    TAlgoBlock* added = device.GetItems();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetFunctionName(), "ADD");
    // The block lands at the mouse point turned into model units, with each coordinate rounded to
    // a multiple of 10.
    TUnitPoint at = window->GetSurface().ToModel(inBox.x(), inBox.y());
    EXPECT_EQ(added->GetX(), RoundToMultiple(at.X, 10));
    EXPECT_EQ(added->GetY(), RoundToMultiple(at.Y, 10));
    EXPECT_EQ(ChainNext(added), nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->PictureOf(added->GetHeadSlot()) &&
                                      window->PictureOf(added->GetHeadSlot())->isVisible(); }));

    // The place 150 pixels lower is away from the first block, so the item's PROJECT level is what
    // refuses it. The next drag has the right level but falls on the block already there. One
    // check after both shows that neither added anything.
    drag("Plant - Plant", inBox + QPoint(0, 150));
    drag("Adder - ADD", inBox + QPoint(10, 10));
    EXPECT_EQ(ChainNext(added), nullptr);
    window->CloseWindow();
    // Carries out deferred deletions now. The device block is declared after the form and
    // destroyed before it, so its window must be gone by the end of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each command runs twice, first cancelled and then confirmed, on a new form. Cancelling must
// leave the settings file, the number of library builds and the tree as they were; confirming must
// change what the form reports.
TEST_F(TLibBrowserTest, FolderCommandsTakeTheChosenFolderOnlyWhenConfirmed) {
    Put(Temp / "A/ADD.alg", Item("Adder", "ADD"));
    Put(Temp / "blocks/Valve.alg", Item("Valve", "VALVE"));
    fs::create_directories(Temp / "elsewhere");
    struct {
        const char* Name;
        bool Confirm;
    } rows[] = {{"Directories", false},    {"Directories", true},
                {"Custom blocks", false},  {"Custom blocks", true},
                {"Projects", false},       {"Projects", true}};
    for (const auto& row : rows) {
        auto form = StartWith({});
        // Taken after the start, so that only what the command itself does can make a difference.
        std::string conf = ReadWholeFile(PerUserConfig() + "/projdir.conf");
        int builds = form->LibraryBuilds;
        std::string name = row.Name;
        QDialog* dialog = nullptr;
        if (name == "Directories") {
            TDirDialogForm& dirs = DirDialogForm();
            dialog = &dirs;
            // The steps are set up before the trigger because the dialog holds the trigger until
            // it is closed; steps given afterwards would come too late.
            WhileShown(dirs, [&] {
                dirs.DirEdit->setText(PathToQ(Temp / "A"));
                dirs.AddButton->click();
                (row.Confirm ? dirs.OKButton : dirs.CancelButton)->click();
            });
            form->DirsItem1->trigger();
        } else {
            TOpenDirForm& chooser = OpenDirForm();
            dialog = &chooser;
            std::string chosen = name == "Projects" ? Temp / "elsewhere" : Temp / "blocks";
            WhileShown(chooser, [&] {
                chooser.SetDirectory(chosen);
                (row.Confirm ? chooser.OKButton : chooser.CancelButton)->click();
            });
            (name == "Projects" ? form->ProjectsDirectory1 : form->CustomBlocksDir1)->trigger();
        }
        EXPECT_FALSE(dialog->isVisible());
        std::string what = name + (row.Confirm ? " confirmed" : " cancelled");
        const TLibFunction* added = form->FindLibFunction(name == "Directories" ? "ADD" : "VALVE");
        if (!row.Confirm) {
            EXPECT_EQ(ReadWholeFile(PerUserConfig() + "/projdir.conf"), conf) << what;
            EXPECT_EQ(form->LibraryBuilds, builds) << what;
            EXPECT_EQ(added, nullptr) << what;
            continue;
        }
        if (name == "Directories") {
            EXPECT_EQ(form->GetUserDirs(), std::vector<std::string>{Temp / "A"});
            EXPECT_NE(added, nullptr);
        } else if (name == "Custom blocks") {
            EXPECT_EQ(form->GetCustomBlocks(), Temp / "blocks");
            EXPECT_NE(ReadWholeFile(PerUserConfig() + "/projdir.conf").find(Temp / "blocks"),
                      std::string::npos);
            ASSERT_NE(added, nullptr);
            EXPECT_TRUE(added->GetCustom());
        } else {
            EXPECT_EQ(form->GetProjects(), Temp / "elsewhere");
            // The projects folder is the first line of projdir.conf, so the file must begin with
            // the new path. The custom blocks folder comes later and is searched for anywhere in
            // the file.
            EXPECT_EQ(ReadWholeFile(PerUserConfig() + "/projdir.conf").rfind(Temp / "elsewhere", 0),
                      0u);
        }
    }
}

// A folder typed with blanks behind it is found without them, and kept
// without them: the library shows it now and at the next start.
TEST_F(TLibBrowserTest, AUserFolderTypedWithTrailingBlanksShowsInTheLibrary) {
    Put(Temp / "A/ADD.alg", Item("Adder", "ADD"));
    auto form = StartWith({});
    TDirDialogForm& dirs = DirDialogForm();
    WhileShown(dirs, [&] {
        dirs.DirEdit->setText(PathToQ(Temp / "A") + "   ");
        dirs.AddButton->click();
        dirs.OKButton->click();
    });
    // This goes through DirsItem, the test above through DirsItem1; both open the same dialog.
    form->DirsItem->trigger();
    EXPECT_TRUE(User.Shown.empty());
    EXPECT_EQ(form->GetUserDirs(), std::vector<std::string>{Temp / "A"});
    EXPECT_NE(form->FindLibFunction("ADD"), nullptr) << TreeText(*form->LibTree);
    // The form is destroyed before the file is read, so that anything written at closing is
    // included.
    form.reset();
    EXPECT_EQ(ReadWholeFile(PerUserConfig() + "/u-dirs.conf"), Temp / "A\r\n");
    // Start and not StartWith, which would overwrite u-dirs.conf: the folder must come from what
    // the first form stored.
    form = Start();
    EXPECT_NE(form->FindLibFunction("ADD"), nullptr) << TreeText(*form->LibTree);
}

TEST_F(TLibBrowserTest, AboutShowsTheAboutBox) {
    auto form = StartWith({});
    // Without this flag the test would also pass if the box never opened, since it is not visible
    // then either.
    bool shown = false;
    WhileShown(AboutBox(), [&] {
        shown = true;
        AboutBox().CloseButton->click();
    });
    form->HelpAboutItem->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(AboutBox().isVisible());
}

}  // namespace
