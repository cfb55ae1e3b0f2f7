/*
 * Checks pasting copied and cut blocks into another diagram and dropping library items there,
 * against a small project saved in a temporary folder. A test fills the clipboard or picks an
 * item, sets the name the dialog will answer, makes the call, and then compares the block tree,
 * the files on disk and the messages shown. The placing object answers the dialog and records what
 * the windows were told; an empty name means the dialog was cancelled. The host object hears of
 * freed blocks and makes the clipboard forget them. The library tests extend the same fixture with
 * a library folder beside the devices.
 */
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/recordingcanvas.h"
#include "editor/gestures/blockclipboard.h"
#include "model/algoblock.h"
#include "model/libfunction.h"
#include "model/modelhost.h"
#include "model/pars.h"
#include "tests/model/blockfixture.h"
#include "tests/model/scriptedask.h"
#include "tests/support/runprogram.h"

namespace fs = std::filesystem;

namespace {

// Everything below the folder, sorted.
std::vector<std::string> TreeOf(const std::string& folder) {
    // Names are relative to the folder and sorted, since the order of a directory walk is
    // unspecified; two snapshots can then be compared directly. File contents are not part of it,
    // so tests that care about them read the file as well. A link is listed under its own name
    // even when its target does not exist.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The one message shown, or none.
void ExpectShown(const TScriptedAsk& ask, const char* message, const char* testCase) {
    // A null message means that nothing may have been shown.
    if (!message) {
        EXPECT_TRUE(ask.Shown.empty()) << testCase;
        return;
    }
    // The assertion returns from here when the count is wrong, so the next line never reads the
    // first entry of an empty list.
    ASSERT_EQ(ask.Shown.size(), 1u) << testCase;
    EXPECT_EQ(ask.Shown[0].Text, message) << testCase;
}

// The create-block dialog answered in advance, and what the windows were told.
class TScriptedPlacing final : public TBlockPlacing {
  public:
    // Notes how the folder box was offered, then answers from Name. With Name "G2" the block and
    // its folder are called G2 and its file G2.ab; the folder box is left as it was offered.
    bool AskNewBlock(TAlgoBlock&, TAlgoBlock&, bool folderTicked, bool folderLocked,
                     TNewBlockAnswer& answer) override {
        Asked.push_back({folderTicked, folderLocked});
        if (Name.empty()) return false;
        answer.CreateDir = folderTicked;
        answer.Name = Name;
        answer.DirName = Name;
        answer.FileName = Name + ".ab";
        return true;
    }
    void BuildProjectTree(TAlgoBlock& block, TAlgoBlock&) override { Built.push_back(&block); }
    void RemoveProjectTreeNode(TAlgoBlock& block) override { Removed.push_back(&block); }
    void CloseWindowOf(TAlgoBlock& block) override { Closed.push_back(&block); }
    void CopyProgress() override {
        // Calling an empty std::function throws, so tests that set no hook need this check.
        if (WhileCopying) WhileCopying();
    }

    std::string Name;
    // Runs at every file the copy makes: what another program does meanwhile.
    std::function<void()> WhileCopying;
    std::vector<std::pair<bool, bool>> Asked;
    std::vector<TAlgoBlock*> Built, Removed, Closed;
};

// Hears the freed blocks as the main window does, for its clipboard.
class TClipboardHost final : public TModelHost {
  public:
    // The model reports to one host at a time. This object registers itself for its lifetime and
    // takes itself out again, so the model never keeps a pointer to a destroyed host.
    TClipboardHost() { SetModelHost(this); }
    ~TClipboardHost() override { SetModelHost(nullptr); }
    void BlockFreed(TAlgoBlock& block) override {
        Clipboard.Forget(block);
        Freed.push_back(&block);
    }
    TBlockClipboard Clipboard;
    // Addresses of blocks that are being freed: good for comparing, not for following.
    std::vector<TAlgoBlock*> Freed;
};

// A project on disk: devices A and B, each in a folder of its own; A holds
// the group G, stored folder-style, with one function block inside.
class BlockClipboard : public testing::Test {
  protected:
    // The library items are built before Root, which keeps pointers to them. File names come
    // before children, because a child's folder is derived from its owner's file, and the tree is
    // saved once it is complete.
    BlockClipboard()
        : FProject(MakeItem("CAPTION = \"Plant\"; FUNCTION = \"PROJ\"; CONTAINER = TRUE;\n")),
          FDevice(MakeItem("CAPTION = \"Ctrl\"; FUNCTION = \"CTRL\"; LEVEL = DEVICE;"
                           " UNDERLEVEL = PROJECT; CONTAINER = TRUE;\n")),
          FGroup(MakeItem("CAPTION = \"Group\"; FUNCTION = \"GROUP\"; LEVEL = DEVICE;"
                          " UNDERLEVEL = DEVICE; CONTAINER = TRUE;\n"
                          "PARAMETER = X{ IO = INPUT; TYPE = BOOL; }\n")),
          FAdder(MakeItem(kAdderText)),
          Root(FProject.get(), nullptr, true),
          Surface(&Canvas) {
        Root.SetFileName(Folder / "plant.m.ab");
        A = AddContainer(Root, FDevice.get(), "A", 300);
        B = AddContainer(Root, FDevice.get(), "B", 600);
        G = AddContainer(*A, FGroup.get(), "G", 300);
        G->AddChild(FAdder.get(), true)->SetX(400);
        EXPECT_TRUE(Root.SaveAll());
        // The tests count messages exactly, so what the setup may have shown is dropped.
        Ask.Shown.clear();
    }

    // Gives the child a folder named after it beside its owner's file. For G in A, whose file is
    // A/A.ab, that is A/G/G.ab. The owner must already have a file name. The folder is created
    // here, ahead of the save.
    TAlgoBlock* AddContainer(TAlgoBlock& owner, const TLibFunction* item, const std::string& name,
                             int32_t x) {
        TAlgoBlock* child = owner.AddChild(item, true);
        std::string folder = fs::path(owner.GetFileName()).parent_path().string() + "/" + name;
        fs::create_directories(folder);
        child->SetFileName(folder + "/" + name + ".ab");
        child->SetComment(name);
        child->SetX(x);
        return child;
    }
    std::string FileOf(const std::string& relative) const { return Folder / relative; }

    // Members are destroyed in reverse order, so Root goes while the items it uses and the host
    // that hears of freed blocks still exist. Surface follows Canvas because it takes its address.
    TTempFolder Folder;
    TScriptedAsk Ask;
    TClipboardHost Host;
    TScriptedPlacing Placing;
    std::unique_ptr<TLibFunction> FProject, FDevice, FGroup, FAdder;
    TAlgoBlock Root;
    TAlgoBlock *A, *B, *G;
    TRecordingCanvas Canvas;
    TExtImage Surface;
};

TEST_F(BlockClipboard, ACopyIsPastedIntoAFolderOfItsOwn) {
    // False means copy, true means cut.
    Host.Clipboard.Set(G, false);
    Placing.Name = "G2";
    TAlgoBlock* pasted = PasteBlock(*B, Host.Clipboard, {200, 300}, Surface, Placing);
    ASSERT_NE(pasted, nullptr);
    // The folder box comes ticked and locked: a group stored in a folder of its own keeps that
    // form when pasted.
    EXPECT_EQ(Placing.Asked, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_EQ(pasted->GetFileName(), FileOf("B/G2/G2.ab"));
    EXPECT_TRUE(fs::exists(FileOf("B/G2/G2.ab")));
    EXPECT_EQ(pasted->GetComment(), "G2");
    EXPECT_EQ(pasted->GetX(), 200);
    EXPECT_EQ(ChainCount(pasted->GetItems()), 1);
    EXPECT_EQ(Placing.Built, std::vector<TAlgoBlock*>{pasted});
    // The source stays; the clipboard still holds it.
    EXPECT_TRUE(fs::exists(FileOf("A/G/G.ab")));
    EXPECT_TRUE(A->HasChild(G));
    EXPECT_EQ(Host.Clipboard.BufferBlock, G);
    // B's file names the new child: it reads back with it.
    TAlgoBlock again(nullptr, nullptr, false);
    ASSERT_TRUE(again.LoadFromFile(FileOf("B/B.ab")));
    ASSERT_EQ(ChainCount(again.GetItems()), 1);
    EXPECT_EQ(ChainCount(again.GetItems()->GetItems()), 1);
    // Both files hold the new child as it is, named: nothing is left to save.
    EXPECT_TRUE(pasted->IsUnchanged());
    EXPECT_TRUE(B->IsUnchanged());
}

TEST_F(BlockClipboard, ACutIsMovedElsewhereAndTheClipboardThenHoldsTheCopy) {
    Host.Clipboard.Set(G, true);
    Placing.Name = "G";
    TAlgoBlock* moved = PasteBlock(*B, Host.Clipboard, {200, 300}, Surface, Placing);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(fs::exists(FileOf("B/G/G.ab")));
    // The description lies beside the block's folder, not in it, so the move has to handle it
    // apart from the folder.
    EXPECT_TRUE(fs::exists(FileOf("B/G.alg")));
    EXPECT_FALSE(fs::exists(FileOf("A/G")));
    // Its description went with it: the old name is free again.
    EXPECT_FALSE(fs::exists(FileOf("A/G.alg")));
    EXPECT_EQ(A->GetItems(), nullptr);
    // One window and one tree node are taken away, although the group holds a block of its own.
    EXPECT_EQ(Placing.Closed.size(), 1u);
    EXPECT_EQ(Placing.Removed.size(), 1u);
    // The clipboard switches to the moved block and to copy mode. A second paste then copies from
    // the new place instead of looking for the old one.
    EXPECT_EQ(Host.Clipboard.BufferBlock, moved);
    EXPECT_FALSE(Host.Clipboard.BufferCutMode);
    // A's file no longer names the group.
    TAlgoBlock again(nullptr, nullptr, false);
    ASSERT_TRUE(again.LoadFromFile(FileOf("A/A.ab")));
    EXPECT_EQ(again.GetItems(), nullptr);
    EXPECT_TRUE(Ask.Shown.empty());
}

// A file written into the cut block's folder while the copy runs is neither
// copied nor lost: it stays in the old folder, with the folder, and the user
// is told where.
TEST_F(BlockClipboard, ACutKeepsAndNamesWhatWasWrittenIntoItsFolderMeanwhile) {
    Host.Clipboard.Set(G, true);
    Placing.Name = "G";
    const std::string late = FileOf("A/G/late.txt");
    Placing.WhileCopying = [&late] {
        // The hook can run several times during one copy; the check makes it write just once.
        if (!fs::exists(late)) WriteWholeFile(late, "written during the copy");
    };
    TAlgoBlock* moved = PasteBlock(*B, Host.Clipboard, {200, 300}, Surface, Placing);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(fs::exists(FileOf("B/G/G.ab")));
    EXPECT_EQ(ReadWholeFile(late), "written during the copy");
    // The group's own files have left the old folder. What the copy had not seen is not deleted
    // along with them.
    EXPECT_EQ(TreeOf(FileOf("A/G")), std::vector<std::string>{"late.txt"});
    ASSERT_EQ(Ask.Shown.size(), 1u);
    EXPECT_EQ(Ask.Shown[0].Text, "These were not moved and stay in the old folder:\n" + late);
    EXPECT_EQ(Ask.Shown[0].Type, TMsgDlgType::mtWarning);
    // The leftover file keeps the folder on disk, but the move still counts as done and the
    // diagram has lost the group.
    EXPECT_EQ(A->GetItems(), nullptr);
}

TEST_F(BlockClipboard, PastesThatCannotBeDoneLeaveDiagramAndDiskAsTheyWere) {
    // H lies in the tree and on disk below G, as A/G/H. Pasting G there would copy a folder into
    // itself.
    TAlgoBlock* inner = AddContainer(*G, FGroup.get(), "H", 600);
    ASSERT_TRUE(Root.SaveAll());
    fs::create_directories(FileOf("B/Taken"));
    WriteWholeFile(FileOf("B/Solo.alg"), "the user's own");
    // A link to nothing. A test that follows links, as fs::exists does, reports it as absent, so
    // the name counts as taken only if the link itself is looked at.
    fs::create_symlink("nowhere", FileOf("B/Linked.alg"));
    // A diagram kept inside the group's folder that is not below the group.
    TAlgoBlock stray(FGroup.get(), nullptr, false);
    // This block is no child of G, so the tree gives no reason to refuse it. Its file lies in
    // A/G/H, and only the comparison of folders can find that.
    stray.SetFileName(FileOf("A/G/H/stray.ab"));
    const struct {
        const char* Case;
        TAlgoBlock* Block;
        bool Cut;
        std::string Name;
        const char* Message;
    } rows[] = {
        {"into itself", G, true, "X", nullptr},
        {"below itself", inner, false, "X", nullptr},
        {"a target that exists", B, true, "Taken", "Taken already exists"},
        // The save would write the new block's description beside its folder.
        {"a description that exists", B, true, "Solo", "Solo.alg already exists"},
        {"a description that is a link", B, false, "Linked", "Linked.alg already exists"},
        {"a target inside the source", &stray, false, "X", "Unable to locate the file"},
        {"cancelled", B, true, "", nullptr},
    };
    for (const auto& row : rows) {
        // Set anew for each row, so that no row depends on what the one before left in the
        // clipboard.
        Host.Clipboard.Set(G, row.Cut);
        Placing.Name = row.Name;
        Ask.Shown.clear();
        int32_t children = ChainCount(row.Block->GetItems());
        // Taken before the call and compared after it, so a half-made folder or description in B
        // would show up as an extra name.
        std::vector<std::string> before = TreeOf(FileOf("B"));
        EXPECT_EQ(PasteBlock(*row.Block, Host.Clipboard, {200, 300}, Surface, Placing), nullptr)
            << row.Case;
        EXPECT_EQ(ChainCount(row.Block->GetItems()), children) << row.Case;
        EXPECT_EQ(Host.Clipboard.BufferBlock, G) << row.Case;
        EXPECT_TRUE(fs::exists(FileOf("A/G/G.ab"))) << row.Case;
        // X is the folder the paste would have made in the diagrams of G and H; the snapshot of B
        // does not cover those places.
        EXPECT_FALSE(fs::exists(FileOf("A/G/X"))) << row.Case;
        EXPECT_FALSE(fs::exists(FileOf("A/G/H/X"))) << row.Case;
        EXPECT_TRUE(fs::is_empty(FileOf("B/Taken"))) << row.Case;
        EXPECT_EQ(TreeOf(FileOf("B")), before) << row.Case;
        ExpectShown(Ask, row.Message, row.Case);
    }
    // The snapshots compare names alone, so the content of the file and the target of the link are
    // checked here.
    EXPECT_EQ(ReadWholeFile(FileOf("B/Solo.alg")), "the user's own");
    EXPECT_EQ(fs::read_symlink(FileOf("B/Linked.alg")), "nowhere");
    // Into itself and below itself the paste is not even offered.
    EXPECT_FALSE(Host.Clipboard.CanPaste(*G));
    EXPECT_FALSE(Host.Clipboard.CanPaste(*inner));
    EXPECT_TRUE(Host.Clipboard.CanPaste(*B));
    // The group's UNDERLEVEL is DEVICE, and Root is the project.
    EXPECT_FALSE(Host.Clipboard.CanPaste(Root));
}

TEST_F(BlockClipboard, ACopyThatFailsPartWayLeavesNoTarget) {
    // A file the copy cannot write under the file-size limit.
    WriteWholeFile(FileOf("A/G/big.dat"), std::string(64 * 1024, 'x'));
    Host.Clipboard.Set(G, true);
    Placing.Name = "G";
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, so this has to come before the limit is
    // lowered.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes. The hard limit keeps its old value, which is what allows the
    // soft one to be raised again afterwards.
    struct rlimit small = old;
    small.rlim_cur = 32 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The 64 KiB file cannot be written in full under a limit of 32 KiB. No check stands between
    // here and the restoring lines, so no failure can leave the limit in force for later tests.
    TAlgoBlock* pasted = PasteBlock(*B, Host.Clipboard, {200, 300}, Surface, Placing);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(pasted, nullptr);
    // The files copied before the failure are gone too, and the source is still complete although
    // the clipboard was in cut mode.
    EXPECT_FALSE(fs::exists(FileOf("B/G")));
    EXPECT_TRUE(fs::exists(FileOf("A/G/G.ab")));
    EXPECT_TRUE(A->HasChild(G));
    EXPECT_EQ(ChainCount(B->GetItems()), 0);
    ASSERT_EQ(Ask.Shown.size(), 1u);
    EXPECT_EQ(Ask.Shown[0].Text, "Unable to locate the file");
}

TEST_F(BlockClipboard, AFreedSubtreeTakesTheClipboardAlong) {
    Host.Clipboard.Set(G, true);
    // B does not contain the held block, so the clipboard keeps it. A does: freeing A frees G as
    // well, the host hears of it and the clipboard empties itself, cut mode included.
    Root.DeleteChild(B);
    EXPECT_EQ(Host.Clipboard.BufferBlock, G);
    Root.DeleteChild(A);
    EXPECT_EQ(Host.Clipboard.BufferBlock, nullptr);
    EXPECT_FALSE(Host.Clipboard.BufferCutMode);
}

// Relative names keep their folder part, with backslashes turned into slashes. Names with a drive
// or a leading slash keep their last part alone, so C:, Library and Groups vanish and PUMP.ab is
// looked for beside the description.
TEST(LibraryItems, AnAbsoluteFileNameIsLookedForUnderThePath) {
    const struct {
        const char* Stored;
        const char* Found;
    } rows[] = {
        {"PUMP\\\\PUMP.ab", "/PUMP/PUMP.ab"},
        {"PUMP/PUMP.ab", "/PUMP/PUMP.ab"},
        {"C:\\\\Library\\\\Groups\\\\PUMP.ab", "/PUMP.ab"},
        {"c:PUMP.ab", "/PUMP.ab"},
        {"/usr/share/PUMP.ab", "/PUMP.ab"},
    };
    TTempFolder folder;
    for (const auto& row : rows) {
        // The same file is overwritten for each row. A doubled backslash in the stored text comes
        // out as one separator.
        WriteWholeFile(folder / "PUMP.alg", std::string("FILE = \"") + row.Stored + "\";\n");
        TLibFunction item;
        ASSERT_TRUE(item.LoadFromFile(folder / "PUMP.alg"));
        EXPECT_EQ(LibraryItemFile(item), folder.Path() + row.Found) << row.Stored;
    }
}

// A library folder beside the project: the group item stored folder-style,
// one stored as a plain file, and a plain function.
class LibraryDrop : public BlockClipboard {
  protected:
    // The same stored block is saved in both forms: in a folder of its own name and as a single
    // file. Missing names a folder that is not there; Hollow has its folder, but without the block
    // file.
    LibraryDrop() {
        fs::create_directories(FileOf("lib/Groups/MIXER"));
        TAlgoBlock stored(FGroup.get(), nullptr, true);
        stored.AddChild(FAdder.get(), true)->SetX(200);
        EXPECT_TRUE(stored.SaveToFile(FileOf("lib/Groups/MIXER/MIXER.ab")));
        EXPECT_TRUE(stored.SaveToFile(FileOf("lib/Groups/PLAIN.ab")));
        Folded = LibItem("MIXER", "FILE = \"MIXER\\\\MIXER.ab\";");
        Plain = LibItem("PLAIN", "FILE = \"PLAIN.ab\";");
        Missing = LibItem("GONE", "FILE = \"GONE\\\\GONE.ab\";");
        fs::create_directories(FileOf("lib/Groups/HOLLOW"));
        WriteWholeFile(FileOf("lib/Groups/HOLLOW/notes.txt"), "no block file here");
        Hollow = LibItem("HOLLOW", "FILE = \"HOLLOW\\\\HOLLOW.ab\";");
        Ask.Shown.clear();
    }
    // Writes a description named after the function and loads it. The file argument is a whole
    // line of the description, so the caller decides where the block file is said to be.
    std::unique_ptr<TLibFunction> LibItem(const std::string& function, const std::string& file) {
        std::string path = FileOf("lib/Groups/" + function + ".alg");
        WriteWholeFile(path, "CAPTION = \"Group\"; FUNCTION = \"" + function +
                                 "\"; LEVEL = DEVICE; UNDERLEVEL = DEVICE; CONTAINER = TRUE;\n" +
                                 file + "\nPARAMETER = X{ IO = INPUT; TYPE = BOOL; }\n");
        auto item = std::make_unique<TLibFunction>();
        EXPECT_TRUE(item->LoadFromFile(path));
        return item;
    }
    std::unique_ptr<TLibFunction> Folded, Plain, Missing, Hollow;
};

TEST_F(LibraryDrop, AFolderStyleItemIsCopiedIntoAFolderOfItsOwn) {
    Placing.Name = "Mixer";
    TAlgoBlock* child = DropLibraryItem(*B, *Folded, {300, 200}, Surface, Placing);
    ASSERT_NE(child, nullptr);
    // Ticked but not locked: unlike a paste, the drop leaves the user the choice of a folder.
    EXPECT_EQ(Placing.Asked, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_EQ(child->GetFileName(), FileOf("B/Mixer/Mixer.ab"));
    EXPECT_TRUE(fs::exists(FileOf("B/Mixer/Mixer.ab")));
    // The copied block file takes the name from the dialog instead of keeping the one it has in
    // the library.
    EXPECT_FALSE(fs::exists(FileOf("B/Mixer/MIXER.ab")));
    // The function name still says which library item this is; the comment and the device name
    // come from the dialog.
    EXPECT_EQ(child->GetFunctionName(), "MIXER");
    EXPECT_EQ(child->GetComment(), "Mixer");
    EXPECT_EQ(child->GetDeviceName(), "Mixer");
    EXPECT_EQ(ChainCount(child->GetItems()), 1);
    EXPECT_EQ(child->GetX(), 300);
    EXPECT_EQ(Placing.Built, std::vector<TAlgoBlock*>{child});
    TAlgoBlock again(nullptr, nullptr, false);
    ASSERT_TRUE(again.LoadFromFile(FileOf("B/B.ab")));
    EXPECT_EQ(ChainCount(again.GetItems()), 1);
    // Both files hold the new child as it is, named: nothing is left to save.
    EXPECT_TRUE(child->IsUnchanged());
    EXPECT_TRUE(B->IsUnchanged());
}

TEST_F(LibraryDrop, APlainItemIsReadIntoTheDiagramsOwnFile) {
    Placing.Name = "Inline";
    TAlgoBlock* child = DropLibraryItem(*B, *Plain, {300, 200}, Surface, Placing);
    ASSERT_NE(child, nullptr);
    // Neither ticked nor changeable: an item stored as a single file gets no folder.
    EXPECT_EQ(Placing.Asked, (std::vector<std::pair<bool, bool>>{{false, true}}));
    // An empty file name means the block is kept inside the file of the diagram that holds it. Its
    // own child has none either, and no new file appears in B.
    EXPECT_EQ(child->GetFileName(), "");
    EXPECT_EQ(ChainCount(child->GetItems()), 1);
    EXPECT_EQ(ChainItemAt(child->GetItems(), 0)->GetFileName(), "");
    EXPECT_EQ(TreeOf(FileOf("B")), std::vector<std::string>{"B.ab"});
}

TEST_F(LibraryDrop, RefusedDropsLeaveDiagramAndDiskAsTheyWere) {
    const struct {
        const char* Case;
        const TLibFunction* Item;
        std::string Name;
        std::string Message;  // empty: none
    } rows[] = {
        {"cancelled", Folded.get(), "", ""},
        {"a missing block file", Missing.get(), "Gone", "Unable to locate the file"},
        {"a target that exists", Folded.get(), "Taken", "Taken already exists"},
        {"a description that exists", Folded.get(), "Solo", "Solo.alg already exists"},
        // The copy is made, but holds no block file to read: it goes again.
        {"a folder without its block file", Hollow.get(), "Hollow",
         "File not found\n" + FileOf("B/Hollow/Hollow.ab")},
    };
    fs::create_directories(FileOf("B/Taken"));
    WriteWholeFile(FileOf("B/Solo.alg"), "the user's own");
    // One snapshot serves all rows, because each of them has to leave B exactly like this.
    std::vector<std::string> before = TreeOf(FileOf("B"));
    for (const auto& row : rows) {
        Placing.Name = row.Name;
        Ask.Shown.clear();
        EXPECT_EQ(DropLibraryItem(*B, *row.Item, {300, 200}, Surface, Placing), nullptr) << row.Case;
        EXPECT_EQ(B->GetItems(), nullptr) << row.Case;
        EXPECT_EQ(TreeOf(FileOf("B")), before) << row.Case;
        // The rows use an empty text for silence, the helper a null pointer.
        ExpectShown(Ask, row.Message.empty() ? nullptr : row.Message.c_str(), row.Case);
    }
    EXPECT_EQ(ReadWholeFile(FileOf("B/Solo.alg")), "the user's own");
}

TEST_F(LibraryDrop, AFunctionBlockComesWithItsParametersAndNoQuestion) {
    // Name is still empty, so a dialog would have counted as cancelled and returned no block.
    TAlgoBlock* child = DropLibraryItem(*B, *FAdder, {300, 200}, Surface, Placing);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(Placing.Asked.empty());
    EXPECT_EQ(CountVisiblePars(child->GetPars(), ioInput), 2);
    EXPECT_TRUE(Placing.Built.empty());
}

}  // namespace
