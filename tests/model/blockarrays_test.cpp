/*
 * Builds blocks from item text and checks how a block's parameter arrays, terminals and list names
 * act on one another. Three tests read the same module text, so their expected names and PIDs hang
 * on it; adding or removing an array element touches both the array's own order and the block's
 * parameter chain, and terminals point at those same parameters. The list test instead builds a
 * tree through TProjectTree, because a list rename must reach parameters in nested blocks. The
 * last test covers the text shown for a block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/line.h"
#include "model/algoblock.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "tests/model/blockfixture.h"
#include "tests/model/projecttree.h"

namespace {

// The text yields five parameters, IN[1] to IN[3], EN and OUT[1], and each of the two arrays has
// one terminal. The third terminal names an array that does not exist, for the lookup that must
// fail.
const char* const kModuleText =
    "CAPTION = \"Module\"; FUNCTION = \"IOM\"; LIST = TRUE;\n"
    "ARRAY = IN{ IO = INPUT; TYPE = FLOAT; DIM = 3; DIMMIN = 1; DIMMAX = 6; }\n"
    "PARAMETER = EN{ IO = INPUT; TYPE = BOOL; }\n"
    "ARRAY = OUT{ IO = OUTPUT; TYPE = BOOL; DIM = 1; }\n"
    "TERMINAL = 0{ NAME = \"AI1\"; ARRAY = \"IN\"; }\n"
    "TERMINAL = 1{ NAME = \"DO1\"; ARRAY = \"OUT\"; }\n"
    "TERMINAL = 2{ NAME = \"XX\"; ARRAY = \"NONE\"; }\n";

// Names come in the array's own order, which is not always the order of the indices.
std::vector<std::string> Names(const TMyList& array) {
    std::vector<std::string> names;
    for (const TPars* par : array.GetParams()) names.push_back(par->GetParameterName());
    return names;
}

TEST(BlockArrays, ElementsAddedFillGapsAndTakeTheArraysKind) {
    auto item = MakeItem(kModuleText);
    TAlgoBlock block(item.get(), nullptr, true);
    TMyList* in = block.GetParArrays();
    ASSERT_EQ(Names(*in), (std::vector<std::string>{"IN[1]", "IN[2]", "IN[3]"}));
    TPars* second = in->GetParams()[1];
    second->SetComment("gone");
    ASSERT_TRUE(block.RemoveArrayElement(in, second));
    EXPECT_EQ(ChainIndexOf(block.GetPars(), second), -1);

    // Index 2 is free again and is the lowest gap, so it is used before 4, yet the element goes to
    // the end of the array: the order becomes 1, 3, 2.
    TPars* added = block.AddArrayElement(in);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Names(*in), (std::vector<std::string>{"IN[1]", "IN[3]", "IN[2]"}));
    EXPECT_EQ(added->GetType(), ptFloat);
    EXPECT_EQ(added->GetIOType(), ioInput);
    EXPECT_TRUE(added->GetArrayEl());
    EXPECT_EQ(added->GetPrototypeObj(), in);
    EXPECT_EQ(added->GetOwner(), &block);
    // A new parameter of the block: the next PID, behind the others.
    EXPECT_EQ(added->GetPID(), 5);
    EXPECT_EQ(ChainIndexOf(block.GetPars(), added), ChainCount(block.GetPars()) - 1);

    // Without an element the last one goes, with its terminal binding.
    ASSERT_TRUE(block.GetTerminals()->SetParameter(added));
    // Last means last in array order, so IN[2] goes and IN[3], with the higher index, stays.
    ASSERT_TRUE(block.RemoveArrayElement(in));
    EXPECT_EQ(Names(*in), (std::vector<std::string>{"IN[1]", "IN[3]"}));
    EXPECT_EQ(block.GetTerminals()->GetParameter(), nullptr);
    // Nothing to remove: an element of another array, an empty array.
    TMyList* out = ChainNext(in);
    EXPECT_FALSE(block.RemoveArrayElement(out, in->GetParams()[0]));
    EXPECT_TRUE(block.RemoveArrayElement(out));
    EXPECT_FALSE(block.RemoveArrayElement(out));
    EXPECT_EQ(block.AddArrayElement(nullptr), nullptr);
}

TEST(BlockArrays, TerminalsFindTheirArrayAndBoundElement) {
    auto item = MakeItem(kModuleText);
    TAlgoBlock block(item.get(), nullptr, true);
    TMyList* in = block.GetParArrays();
    TTerminal* ai1 = block.GetTerminals();
    TTerminal* do1 = ChainNext(ai1);
    EXPECT_EQ(block.FindArrayOfTerminal(ai1), in);
    EXPECT_EQ(block.FindArrayOfTerminal(do1), ChainNext(in));
    EXPECT_EQ(block.FindArrayOfTerminal(ChainNext(do1)), nullptr);
    TPars* en = &TProjectTree::Par(block, "EN");
    EXPECT_EQ(block.FindArrayOfPar(en), nullptr);
    EXPECT_EQ(block.FindArrayOfPar(in->GetParams()[2]), in);

    TPars* first = in->GetParams()[0];
    ASSERT_TRUE(ai1->SetParameter(first));
    // Binding does not look at the array: DO1 belongs to OUT and still accepts an element of IN.
    // With two terminals on one parameter the search returns the first in the chain, and unbinding
    // must clear both.
    ASSERT_TRUE(do1->SetParameter(first));
    EXPECT_EQ(block.FindTerminalOfPar(first), ai1);
    block.UnbindTerminals(first);
    EXPECT_EQ(ai1->GetParameter(), nullptr);
    EXPECT_EQ(do1->GetParameter(), nullptr);
    EXPECT_EQ(block.FindTerminalOfPar(first), nullptr);
}

TEST(BlockArrays, AFreeTerminalOfItsOwnArray) {
    auto item = MakeItem(kModuleText);
    TAlgoBlock block(item.get(), nullptr, true);
    TMyList* in = block.GetParArrays();
    TPars* in1 = in->GetParams()[0];
    TPars* in2 = in->GetParams()[1];
    TPars* in3 = in->GetParams()[2];
    TPars* out1 = ChainNext(in)->GetParams()[0];
    TTerminal* ai1 = block.GetTerminals();
    TPars source(nullptr, 0, 0);
    // A line into IN[3] makes it connected. source is declared after block and so is destroyed
    // before it, which is why the line is freed at the end of the test, while both parameters
    // still exist.
    TProjectTree::Connect(source, *in3);

    EXPECT_TRUE(block.HasFreeTerminalFor(in1));
    EXPECT_TRUE(block.HasFreeTerminalFor(out1));
    EXPECT_FALSE(block.HasFreeTerminalFor(&TProjectTree::Par(block, "EN")));  // in no array
    EXPECT_FALSE(block.HasFreeTerminalFor(in3));                              // connected
    ASSERT_TRUE(ai1->SetParameter(in1));
    EXPECT_FALSE(block.HasFreeTerminalFor(in1));  // bound already
    EXPECT_FALSE(block.HasFreeTerminalFor(in2));  // its array's one terminal is taken
    block.ClearTerminals();
    EXPECT_FALSE(block.HasFreeTerminalFor(out1));
    in3->FreeLine();
}

TEST(BlockArrays, ListRenamingWaitsForTheApply) {
    TProjectTree tree;
    TAlgoBlock& device = tree.AddDevice(tree.Project(), 3);
    TAlgoBlock& inner = tree.AddFunction(tree.AddContainer(device));
    TParList& heat = TProjectTree::AddList(device, "HEAT");
    TProjectTree::AddList(device, "COOL");
    TPars& a = TProjectTree::Enter(TProjectTree::Par(inner, "A"), "HEAT", "a");
    TPars& di = TProjectTree::Enter(TProjectTree::Par(device, "DI"), "HEAT", "di");
    TPars& b = TProjectTree::Enter(TProjectTree::Par(inner, "B"), "COOL", "b");

    // The second argument is a list to leave out of the search, so a list being renamed does not
    // clash with itself: HEAT counts as taken only when heat is not excluded.
    EXPECT_TRUE(device.HasParList("COOL", &heat));
    EXPECT_FALSE(device.HasParList("HEAT", &heat));
    EXPECT_TRUE(device.HasParList("HEAT", nullptr));
    EXPECT_FALSE(device.HasParList("WARM", nullptr));

    tree.Project().RenameEditedListRefs("HEAT", "WARM");
    EXPECT_EQ(a.GetListName(), "HEAT");
    EXPECT_EQ(a.GetEditedListName(), "WARM");
    EXPECT_EQ(di.GetEditedListName(), "WARM");
    EXPECT_EQ(b.GetEditedListName(), "COOL");
    // Discarding brings the stored names back; applying takes the edited.
    tree.Project().SyncEditedListNames(false);
    EXPECT_EQ(a.GetEditedListName(), "HEAT");
    tree.Project().RenameEditedListRefs("HEAT", "WARM");
    tree.Project().SyncEditedListNames(true);
    EXPECT_EQ(a.GetListName(), "WARM");
    EXPECT_EQ(di.GetListName(), "WARM");
    EXPECT_EQ(b.GetListName(), "COOL");
}

TEST(BlockArrays, CaptionAndCommentAsTreesShowThem) {
    TAlgoBlock block(nullptr, nullptr, false);
    block.SetCaption("Pump");
    block.SetComment("");
    // The separator stays even when the comment is empty.
    EXPECT_EQ(FormatCaptionComment(block), "Pump - ");
    block.SetComment("north");
    EXPECT_EQ(FormatCaptionComment(block), "Pump - north");
}

}  // namespace
