/*
 * Checks how a block is built from library text, how it numbers, places and names its parts, and
 * how it takes them down again. MakeItem turns the text into an item, the constructor copies or
 * links what the item offers, and the assertions walk the resulting chains. A test host plays the
 * surrounding program: it answers library and picture lookups and records freed blocks. TDiagram
 * ties a small tree together with lines, links and exposed properties, so the removal tests can
 * take one piece out and look for references left elsewhere. The project description is global
 * state, set before a block is built and reset afterwards.
 */
#include "model/algoblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "drawing/line.h"
#include "model/blockprop.h"
#include "model/extralist.h"
#include "model/link.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "tests/model/blockfixture.h"

namespace {

// Has no content of its own, because the picture test tells instances apart by pointer.
struct TTestPicture final : TPicture {};

// Follows the chain from the first parameter to its null end, so one vector comparison covers
// count, names and order together. A block without parameters gives an empty vector.
std::vector<std::string> ParNames(const TAlgoBlock& block) {
    std::vector<std::string> names;
    for (TPars* par = block.GetPars(); par; par = ChainNext(par))
        names.push_back(par->GetParameterName());
    return names;
}

TEST(AlgoBlock, MadeFromALibraryItem) {
    auto project = MakeItem("EXTRALIST = _WATCH{ TYPE = ALL; } EXTRALIST = _ALARMS{ TYPE = BOOL; }");
    // The item names no extra lists; the block picks them up from the project description, which
    // therefore has to be set before the constructor runs. The block keeps the project's own
    // pointer, so project is declared first and outlives it.
    SetProjectDescription(project.get());
    auto item = MakeItem(
        "CAPTION = \"Boiler\"; COMMENT = \"Hot water\"; FUNCTION = \"BOIL\";\n"
        "LEVEL = DEVICE; UNDERLEVEL = PROJECT; LIST = TRUE; CONTAINER = TRUE;\n"
        "PARAMETER = EN{ IO = INPUT; TYPE = BOOL; }\n"
        "ARRAY = DI{ IO = INPUT; TYPE = BOOL; DIM = 4; DIMMIN = 1; DIMMAX = 8; }\n"
        "PARAMETER = T{ IO = OUTPUT; TYPE = FLOAT; }\n"
        "TERMINAL = 0{ NAME = \"X1\"; ARRAY = \"DI\"; }\n"
        "TERMINAL = 1{ NAME = \"X2\"; ARRAY = \"DI\"; }\n");
    // The last argument asks for parameters, arrays and terminals to be built too; the bare block
    // further down passes false and gets none of them.
    TAlgoBlock block(item.get(), nullptr, true);
    // The block holds its lists by now, and resetting the global here keeps it from pointing at a
    // project that dies with this test.
    SetProjectDescription(nullptr);

    EXPECT_EQ(block.GetCaption(), "Boiler");
    EXPECT_EQ(block.GetComment(), "Hot water");
    EXPECT_EQ(block.GetFunctionName(), "BOIL");
    EXPECT_EQ(block.GetLevel(), blDevice);
    EXPECT_EQ(block.GetUnderLevel(), blProject);
    EXPECT_TRUE(block.GetHasLists());
    EXPECT_TRUE(block.GetContainer());
    EXPECT_FALSE(block.GetModel());
    EXPECT_EQ(block.GetNetNum(), 1);
    EXPECT_EQ(block.GetDropExtent(), item->GetBlockHeight());
    EXPECT_EQ(block.GetPID(), 0);
    EXPECT_EQ(block.GetExtraLists(), project->GetExtraLists());

    // Library order; an array's elements take its place, numbered from 1.
    EXPECT_EQ(ParNames(block), (std::vector<std::string>{"EN", "DI[1]", "DI[2]", "DI[3]",
                                                         "DI[4]", "T"}));
    // PIDs run from 0 in chain order without gaps, array elements included: EN is 0, DI[1] to
    // DI[4] are 1 to 4, and T is 5.
    int32_t pid = 0;
    for (TPars* par = block.GetPars(); par; par = ChainNext(par), ++pid) {
        EXPECT_EQ(par->GetPID(), pid);
        EXPECT_EQ(par->GetOwner(), &block);
        // The count follows the number of project lists, not their types: T is FLOAT and still has
        // 2, although _ALARMS is declared for BOOL.
        EXPECT_EQ(par->GetExtraListCount(), 2);
    }
    ASSERT_EQ(ChainCount(block.GetParArrays()), 1);
    const TMyList* array = block.GetParArrays();
    // DIM = 4 decides how many elements are made, while DIMMAX = 8 is merely kept as a limit.
    EXPECT_EQ(array->GetDimMax(), 8);
    ASSERT_EQ(array->GetParams().size(), 4u);
    for (int32_t k = 0; k < 4; ++k) {
        // The array refers to the same parameter objects as the block's chain and has no copies.
        // EN sits at position 0, so entry k is at k + 1: DI[1] is entry 0 and position 1.
        EXPECT_EQ(array->GetParams()[k], ChainItemAt(block.GetPars(), k + 1));
        EXPECT_TRUE(array->GetParams()[k]->GetArrayEl());
    }
    ASSERT_EQ(ChainCount(block.GetTerminals()), 2);
    EXPECT_EQ(ChainItemAt(block.GetTerminals(), 1)->GetTermName(), "X2");
    EXPECT_EQ(block.GetTerminals()->GetArrName(), "DI");
    // The prototype is the item's own terminal, compared by address, so the item must live as long
    // as the prototype is used.
    EXPECT_EQ(block.GetTerminals()->GetPrototypeObj(), item->GetTerminals());

    // Without parameters the texts and flags still come from the item.
    TAlgoBlock bare(item.get(), nullptr, false);
    EXPECT_EQ(bare.GetCaption(), "Boiler");
    EXPECT_EQ(bare.GetPars(), nullptr);
    EXPECT_EQ(bare.GetParArrays(), nullptr);
    EXPECT_EQ(bare.GetTerminals(), nullptr);
}

TEST(AlgoBlock, WithoutAnItemOrAsAModel) {
    TAlgoBlock empty(nullptr, nullptr, true);
    EXPECT_EQ(empty.GetCaption(), "NONAME");
    EXPECT_FALSE(empty.GetModel());
    EXPECT_EQ(empty.GetNetNum(), 1);
    EXPECT_EQ(empty.GetDropExtent(), 0);
    EXPECT_EQ(empty.GetExtraLists(), nullptr);
    EXPECT_EQ(empty.GetHalfWidth(), 5);
    EXPECT_EQ(empty.GetHalfHeight(), 3);
    EXPECT_EQ(empty.GetPPI(), -1);
    EXPECT_EQ(empty.GetFileAge(), -1);
    // A new block starts out marked, which is why tests of the mark clear it first.
    EXPECT_TRUE(empty.GetRedrawMark());
    EXPECT_TRUE(empty.HasNoChildren());

    auto model = MakeItem("CAPTION = \"Sim\"; MODEL = TRUE;");
    TAlgoBlock simulated(model.get(), nullptr, true);
    EXPECT_TRUE(simulated.GetModel());
    // A model starts with net number 0, where an ordinary block, with or without an item, starts
    // with 1.
    EXPECT_EQ(simulated.GetNetNum(), 0);
}

TEST(AlgoBlock, ChildAndParameterPIDsMoveAboveTheLargest) {
    TAlgoBlock root(nullptr, nullptr, false);
    // Numbering starts at 0 in a parent that has no children yet.
    EXPECT_EQ(root.AddChild(nullptr, false)->GetPID(), 0);
    EXPECT_EQ(root.AddChild(nullptr, false)->GetPID(), 1);

    // As a block file leaves them: stored PIDs applied after creation.
    TAlgoBlock read(nullptr, nullptr, false);
    // With 4 and 9 stored, the next child must get 10. Counting children would give 2, a number
    // that could later meet a stored one.
    read.AddChild(nullptr, false)->SetPID(4);
    read.AddChild(nullptr, false)->SetPID(9);
    TAlgoBlock* third = read.AddChild(nullptr, false);
    TAlgoBlock* fourth = read.AddChild(nullptr, false);
    EXPECT_EQ(third->GetPID(), 10);
    EXPECT_EQ(fourth->GetPID(), 11);
    EXPECT_EQ(third->GetOwner(), &read);
    // The search goes by PID and not by position: PID 9 belongs to the child at index 1. An unused
    // PID gives null.
    EXPECT_EQ(read.FindChildByPID(9), ChainItemAt(read.GetItems(), 1));
    EXPECT_EQ(read.FindChildByPID(5), nullptr);

    // Parameters count on their own.
    read.AddPar(nullptr, 0)->SetPID(7);
    // The parameter counter goes from 7 to 8 without touching the children's, which continues from
    // 11 to 12.
    EXPECT_EQ(read.AddPar(nullptr, 0)->GetPID(), 8);
    EXPECT_EQ(read.AddChild(nullptr, false)->GetPID(), 12);
    // A counter never goes back, even when the largest member goes.
    read.DeleteChild(ChainItemAt(read.GetItems(), 4));
    // The children now held 4, 9, 10, 11 and 12, so index 4 was the one with 12. Handing out 12
    // again would let an old reference by PID land on a new block.
    EXPECT_EQ(read.AddChild(nullptr, false)->GetPID(), 13);
}

TEST(AlgoBlock, PositionSnapsToTheGrid) {
    // Positions go to the nearest multiple of 10, and a half goes down: 15 gives 10 and 105 gives
    // 100, while 16 gives 20. Negative input ends at 0, so -16 does not become -20.
    const struct {
        int32_t In, Out;
    } rows[] = {{14, 10}, {15, 10}, {16, 20}, {-7, 0}, {-16, 0}, {0, 0}, {105, 100}, {96, 100}};
    for (const auto& row : rows) {
        TAlgoBlock block(nullptr, nullptr, false);
        // Without this the check below would prove nothing, as the mark is set from the start. The
        // row with 0 shows that setting the position marks the block even when it does not move.
        block.ClearRedrawMark();
        block.SetX(row.In);
        block.SetY(row.In);
        EXPECT_EQ(block.GetX(), row.Out) << row.In;
        EXPECT_EQ(block.GetY(), row.Out) << row.In;
        EXPECT_TRUE(block.GetRedrawMark());
    }
}

TEST(AlgoBlock, DraggingKeepsTheExactPlace) {
    TAlgoBlock block(nullptr, nullptr, false);
    block.SetX(100);
    const struct {
        int32_t Move, X, Dx;
    } steps[] = {{3, 100, 3}, {3, 110, -4}, {3, 110, -1}, {-20, 90, -1}, {-6, 80, 3}};
    // Setdx adds a movement to the remainder left by the last snap. From 100, moving 3 gives 103,
    // so X stays 100 with 3 over; another 3 gives 106, so X becomes 110 with -4 over. Dropping the
    // remainder would lose small mouse steps, and the block would lag behind the drag.
    int32_t exact = 100;
    for (const auto& step : steps) {
        block.Setdx(step.Move);
        block.Setdy(step.Move);
        exact += step.Move;
        EXPECT_EQ(block.GetX(), step.X);
        EXPECT_EQ(block.Getdx(), step.Dx);
        EXPECT_EQ(block.GetX() + block.Getdx(), exact);
        // Y starts at 0, so its exact place runs 3, 6, 9, -11, -17. The sum has to hold below zero
        // as well, where SetY alone would have stopped at 0.
        EXPECT_EQ(block.GetY() + block.Getdy(), exact - 100);
    }
}

TEST(AlgoBlock, WorkspaceSize) {
    TAlgoBlock block(nullptr, nullptr, false);
    EXPECT_EQ(block.GetWorkspWidth(), 297);
    EXPECT_EQ(block.GetWorkspHeight(), 210);
    block.SetWorkspWidth(420);
    EXPECT_EQ(block.GetWorkspWidth(), 420);
    // The raw value is in thousandths of the unit used by the plain setter.
    EXPECT_EQ(block.GetRawWorkspWidth(), 420000);
    // What a file leaves before rescaling reads back as it is.
    block.SetRawWorkspHeight(500);
    EXPECT_EQ(block.GetWorkspHeight(), 500);
    // This one is large enough to be taken as thousandths, and the division drops the fraction:
    // 1500 / 1000 gives 1.
    block.SetRawWorkspHeight(1500);
    EXPECT_EQ(block.GetWorkspHeight(), 1);
}

// A side whose thousandths do not fit 32 bits is refused and the page
// stays; the last ones that fit are taken.
TEST(AlgoBlock, WorkspaceSizeThatDoesNotFitIsRefused) {
    // The limit comes from INT32_MAX, 2147483647: 2147483 * 1000 is 2147483000 and fits, 2147484 *
    // 1000 does not. The sign plays no part, so -2147483 is accepted.
    const struct {
        int32_t Units;
        bool Fits;
    } rows[] = {{-3000000, false}, {-2147484, false}, {-2147483, true},
                {2147483, true},   {2147484, false},  {INT32_MAX, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Units);
        TAlgoBlock block(nullptr, nullptr, false);
        EXPECT_EQ(TAlgoBlock::WorkspFits(row.Units), row.Fits);
        EXPECT_EQ(block.SetWorkspWidth(row.Units), row.Fits);
        EXPECT_EQ(block.SetWorkspHeight(row.Units), row.Fits);
        // The product is evaluated just for rows that fit, so the test does not overflow itself. A
        // refused size must leave the default page of 297 by 210.
        EXPECT_EQ(block.GetRawWorkspWidth(), row.Fits ? row.Units * 1000 : 297000);
        EXPECT_EQ(block.GetRawWorkspHeight(), row.Fits ? row.Units * 1000 : 210000);
    }
}

TEST(AlgoBlock, NamesAndTitles) {
    // The name is the last path part up to its first dot, so Plant.m.ab gives Plant. A dot in a
    // folder, as in a.b, does not cut anything. Both slash and backslash separate parts, and a
    // path without either has an empty location.
    const struct {
        const char* File;
        const char* Name;
        const char* Location;
    } rows[] = {
        {"/p/Plant/Plant.m.ab", "Plant", "/p/Plant"},
        {"/p/Pump/Pump.ab", "Pump", "/p/Pump"},
        {"C:\\p\\Pump.ab", "Pump", "C:\\p"},
        {"Pump.ab", "Pump", ""},
        {"/p/a.b/Mix", "Mix", "/p/a.b"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        TAlgoBlock block(nullptr, nullptr, false);
        block.SetFileName(row.File);
        EXPECT_EQ(block.GetName(), row.Name) << row.File;
        EXPECT_EQ(block.GetLocation(), row.Location) << row.File;
    }
    TAlgoBlock block(nullptr, nullptr, false);
    block.SetFileName("/p/Pump.ab");
    block.SetCaption("Pump");
    block.SetComment("Main circuit");
    EXPECT_EQ(block.GetTitle(), "/p/Pump.ab (Pump - Main circuit)");
    block.SetNetNum(12);
    block.SetDeviceName("Boiler room");
    // Two spaces stand between the net number and the device name.
    EXPECT_EQ(block.GetDeviceCaption(), "12  Boiler room");
}

TEST(AlgoBlock, DisplayCaptionFromTheLibrary) {
    TTestHost host;
    auto item = MakeItem(kAdderText);
    TAlgoBlock root(nullptr, nullptr, false);
    TAlgoBlock* adder = root.AddChild(item.get(), true);
    adder->SetCaption("my adder");
    // Not in the library: the block's own caption.
    EXPECT_EQ(adder->GetDisplayCaption(), "my adder");
    // The miss above must not have been remembered, or this new entry would go unseen. The entry
    // is found by the block's function name.
    host.Items["ADD"] = item.get();
    EXPECT_EQ(adder->GetDisplayCaption(), "Adder");
    // Kept until the cache is emptied (after a language change).
    int lookups = host.Lookups;
    auto renamed = MakeItem("CAPTION = \"Summer\"; FUNCTION = \"ADD\";");
    host.Items["ADD"] = renamed.get();
    EXPECT_EQ(adder->GetDisplayCaption(), "Adder");
    // An unchanged count shows that the answer came from the cache and not from a second lookup.
    EXPECT_EQ(host.Lookups, lookups);
    // Called on the root, it has to reach the caption kept for the adder below it.
    root.ClearCaptionCache();
    EXPECT_EQ(adder->GetDisplayCaption(), "Summer");
    // A container shows its own caption.
    adder->SetContainer(true);
    EXPECT_EQ(adder->GetDisplayCaption(), "my adder");
}

TEST(AlgoBlock, HeadPicturesPreferTheLibraryFolders) {
    TTestHost host;
    auto given = std::make_shared<TTestPicture>();
    auto folder = std::make_shared<TTestPicture>();
    auto folderSelected = std::make_shared<TTestPicture>();
    TAlgoBlock block(nullptr, nullptr, false);
    // The folder lookup goes by function name, so the name is set before the pictures.
    block.SetFunctionName("ADD");
    block.SetHead(given);
    block.SetSHead(given);
    EXPECT_EQ(block.GetHead(), given);
    EXPECT_EQ(block.GetSHead(), given);
    // Entries are keyed by function name and by whether the selected picture is wanted. Both
    // setters are called again afterwards, and now the given picture loses to the folder's.
    host.FolderPictures[{"ADD", false}] = folder;
    host.FolderPictures[{"ADD", true}] = folderSelected;
    block.SetHead(given);
    block.SetSHead(given);
    EXPECT_EQ(block.GetHead(), folder);
    EXPECT_EQ(block.GetSHead(), folderSelected);
    // The body keeps what it is given, even with folder pictures present for this function.
    block.SetBody(given);
    EXPECT_EQ(block.GetBody(), given);
}

TEST(AlgoBlock, TreeWalks) {
    auto device = MakeItem("LIST = TRUE; LEVEL = PROJECT; UNDERLEVEL = PROJECT;");
    TAlgoBlock root(nullptr, nullptr, false);
    TAlgoBlock* holder = root.AddChild(device.get(), false);
    TAlgoBlock* group = holder->AddChild(nullptr, false);
    TAlgoBlock* leaf = group->AddChild(nullptr, false);
    TAlgoBlock* other = root.AddChild(nullptr, false);
    // The search starts at the block itself and climbs through the owners, so the leaf passes its
    // group and reaches the holder, while the holder finds itself. Reaching the top without a list
    // block gives null.
    EXPECT_EQ(leaf->FindListHolder(), holder);
    EXPECT_EQ(holder->FindListHolder(), holder);
    EXPECT_EQ(other->FindListHolder(), nullptr);
    EXPECT_EQ(root.FindListHolder(), nullptr);

    for (TAlgoBlock* block : {&root, holder, group, leaf, other})
        block->SetFileName("/p/x.ab");
    // Works downwards from the block it is called on, that block included; the owners keep their
    // names.
    group->ClearFileNames();
    EXPECT_EQ(root.GetFileName(), "/p/x.ab");
    EXPECT_EQ(holder->GetFileName(), "/p/x.ab");
    EXPECT_EQ(group->GetFileName(), "");
    EXPECT_EQ(leaf->GetFileName(), "");

    TExtraList lists("_WATCH");
    holder->SetExtraLists(&lists);
    // The leaf sees lists set two levels above it, while a block in another branch does not.
    EXPECT_EQ(leaf->GetExtraLists(), &lists);
    EXPECT_EQ(other->GetExtraLists(), nullptr);

    for (TAlgoBlock* block : {holder, other}) block->ClearRedrawMark();
    root.MarkChildrenForRedraw();
    EXPECT_TRUE(holder->GetRedrawMark());
    EXPECT_TRUE(other->GetRedrawMark());
}

// A diagram of two adders inside a container, a line from the first adder's
// output to the second's input, one from the container's input to the
// first, one to the container's output, a link between the two adders, a
// property of the container exposing a parameter, and one in the root
// exposing that property.
struct TDiagram {
    // The adder needs at least three parameters, used by position: 0 receives a line, 1 carries
    // the link and 2 is the result. Both adders are created with their parameters, since the
    // wiring below looks them up in the chain.
    explicit TDiagram(const TLibFunction* adder) {
        container = root.AddChild(nullptr, false);
        container->SetContainer(true);
        in = container->AddPar(nullptr, 0);
        out = container->AddPar(nullptr, 0);
        first = container->AddChild(adder, true);
        second = container->AddChild(adder, true);
        Connect(ChainItemAt(first->GetPars(), 2), ChainItemAt(second->GetPars(), 0));
        Connect(in, ChainItemAt(first->GetPars(), 0));
        Connect(ChainItemAt(second->GetPars(), 2), out);
        // The links go to the parameters they are added to; nothing here deletes them.
        auto* a = new TLink;
        auto* b = new TLink;
        ChainItemAt(first->GetPars(), 1)->AddLink(a);
        ChainItemAt(second->GetPars(), 1)->AddLink(b);
        // Both ends name each other, so that when one parameter is deleted the link on the other
        // can be found and removed.
        a->Attach(nullptr, b);
        b->Attach(nullptr, a);
        // The exposing properties form a chain: the outer one refers to this one, which refers to
        // the first adder's result. Removing that result must therefore clear two levels.
        inner = container->AddParProp(ChainItemAt(first->GetPars(), 2));
        inner->SetName("Result");
        outer = root.AddPropRef(inner);
        outer->SetName("PlantResult");
        terminal = first->AddTerminal();
        terminal->SetParameter(ChainItemAt(first->GetPars(), 0));
    }
    // The line belongs to the parameter it ends in, which SetLine records as its second owner. The
    // source does not own it and just lists it among its sourced lines.
    static void Connect(TPars* source, TPars* holder) {
        auto* line = new TLine(0);
        holder->SetLine(line);
        line->SetOwner1(source);
    }

    // The root is the one member held by value, and it frees the whole tree. The pointers below
    // look into that tree and are dead as soon as the thing they point to is removed.
    TAlgoBlock root{nullptr, nullptr, false};
    TAlgoBlock* container;
    TAlgoBlock* first;
    TAlgoBlock* second;
    TPars* in;
    TPars* out;
    TBlockProp* inner;
    TBlockProp* outer;
    TTerminal* terminal;
};

TEST(AlgoBlock, FreeingABlockReportsItsSubtreeOnce) {
    TTestHost host;
    auto adder = MakeItem(kAdderText);
    // Kept beyond the diagram's life for comparing addresses; it must not be dereferenced after
    // the inner scope ends. That scope makes the diagram go while the host is still there to
    // record it.
    const TAlgoBlock* root;
    {
        TDiagram diagram(adder.get());
        root = &diagram.root;
        TAlgoBlock* spare = diagram.root.AddChild(nullptr, false);
        // Collected while the blocks are alive; later the addresses are compared and not followed.
        std::set<TAlgoBlock*> subtree = {diagram.container, diagram.first, diagram.second};
        ASSERT_TRUE(diagram.root.DeleteChild(diagram.container));
        EXPECT_EQ(host.Freed.size(), 3u);
        // Three entries that form a set of three cannot contain a repeat, so this together with
        // the size shows that no block was reported twice.
        EXPECT_EQ(std::set<TAlgoBlock*>(host.Freed.begin(), host.Freed.end()), subtree);
        // The property that exposed a parameter below went with it.
        EXPECT_EQ(diagram.root.GetProps().GetCount(), 0);
        // A block that is no child of it is left alone.
        auto* stranger = new TAlgoBlock(nullptr, nullptr, false);
        // A refused block is not freed, so the test still owns it and deletes it below.
        EXPECT_FALSE(diagram.root.DeleteChild(stranger));
        EXPECT_EQ(host.Freed.size(), 3u);
        delete stranger;
        // A plain delete is reported as well, so the report does not depend on going through
        // DeleteChild.
        EXPECT_EQ(host.Freed.size(), 4u);
        host.Freed.clear();
        diagram.root.Clear();
        // The second call finds nothing to free. The root is not reported either, because clearing
        // empties it but leaves it alive.
        diagram.root.Clear();
        EXPECT_EQ(host.Freed, std::vector<TAlgoBlock*>{spare});
        host.Freed.clear();
    }
    // The root itself, when it goes.
    EXPECT_EQ(host.Freed, std::vector<TAlgoBlock*>{const_cast<TAlgoBlock*>(root)});
}

TEST(AlgoBlock, ClearLeavesNothingBehind) {
    // LeakSanitizer and AddressSanitizer decide in the sanitizer build.
    auto adder = MakeItem(kAdderText);
    TDiagram diagram(adder.get());
    diagram.root.Clear();
    diagram.root.Clear();
    EXPECT_TRUE(diagram.root.HasNoChildren());
    // Its property exposed a parameter below, which went.
    EXPECT_EQ(diagram.root.GetProps().GetCount(), 0);

    TDiagram twice(adder.get());
    // Unlike ClearDiagram, this also takes the container's own parameters.
    twice.container->Clear();
    EXPECT_EQ(twice.container->GetPars(), nullptr);
    EXPECT_EQ(twice.container->GetTerminals(), nullptr);
    // The root's property referred into the cleared diagram.
    EXPECT_EQ(twice.root.GetProps().GetCount(), 0);
    twice.container->Clear();
}

TEST(AlgoBlock, ClearDiagramKeepsTheBlocksOwnParameters) {
    auto adder = MakeItem(kAdderText);
    TDiagram diagram(adder.get());
    // Gives the container a list, an array and a terminal, so that their removal can be seen. The
    // two parameters from the diagram are what should remain.
    diagram.container->AddParList()->SetListName("L");
    diagram.container->AddArray(nullptr);
    diagram.container->AddTerminal();
    // The second pass clears a diagram that is already empty apart from a new unresolved property,
    // as happens when a file is read again.
    for (int pass = 0; pass < 2; ++pass) {
        // As a file leaves one before it is resolved: bound to nothing yet.
        diagram.container->AddParProp(nullptr)->SetLoadedBlockID(7);
        diagram.container->ClearDiagram();
        EXPECT_TRUE(diagram.container->HasNoChildren());
        EXPECT_EQ(ChainCount(diagram.container->GetPars()), 2);
        // Two lines crossed the container's border and are held differently: this one belonged to
        // the surviving output, whereas the one from the input belonged to the first adder. Both
        // must go without leaving a pointer in the parameters that stay.
        EXPECT_EQ(diagram.out->GetLine(), nullptr);
        EXPECT_EQ(diagram.in->GetSourcedLines().size(), 0u);
        EXPECT_EQ(diagram.container->GetParLists(), nullptr);
        EXPECT_EQ(diagram.container->GetParArrays(), nullptr);
        EXPECT_EQ(diagram.container->GetTerminals(), nullptr);
        // Read again, the file brings its references back; none may stay.
        EXPECT_EQ(diagram.container->GetProps().GetCount(), 0);
    }
}

TEST(AlgoBlock, DeletingAParameterTakesWhatRefersToIt) {
    auto adder = MakeItem(kAdderText);
    TDiagram diagram(adder.get());
    TPars* result = ChainItemAt(diagram.first->GetPars(), 2);
    TPars* fed = ChainItemAt(diagram.second->GetPars(), 0);
    ASSERT_NE(fed->GetLine(), nullptr);
    ASSERT_EQ(result->GetSourcedLines().size(), 1u);
    ASSERT_TRUE(diagram.first->DeletePar(result));
    // The line it fed, the property exposing it and the one above that.
    EXPECT_EQ(fed->GetLine(), nullptr);
    EXPECT_EQ(diagram.container->GetProps().GetCount(), 0);
    EXPECT_EQ(diagram.root.GetProps().GetCount(), 0);
    EXPECT_EQ(ChainCount(diagram.first->GetPars()), 2);

    // Its line and its terminal binding; the linked one loses the partner.
    TPars* a = diagram.first->GetPars();
    // Fetched before the first parameter is deleted, because its chain link cannot be read
    // afterwards.
    TPars* b = ChainNext(a);
    TPars* partnerPar = ChainItemAt(diagram.second->GetPars(), 1);
    ASSERT_EQ(partnerPar->GetLinks().GetCount(), 1);
    ASSERT_TRUE(diagram.first->DeletePar(a));
    // The terminal itself stays and loses just its binding.
    EXPECT_EQ(diagram.terminal->GetParameter(), nullptr);
    // The deleted parameter owned the line coming from the container's input, so the line must
    // also leave that input's index.
    EXPECT_EQ(diagram.in->GetSourcedLines().size(), 0u);
    ASSERT_TRUE(diagram.first->DeletePar(b));
    EXPECT_EQ(partnerPar->GetLinks().GetCount(), 0);
    // Not a parameter of this block.
    EXPECT_FALSE(diagram.first->DeletePar(partnerPar));
    EXPECT_FALSE(diagram.first->DeletePar(nullptr));
}

TEST(AlgoBlock, AParameterThatGoesLeavesItsLinesWithoutSource) {
    TPars holder(nullptr, 0, 0);
    // Created on the heap so that it can be deleted while the line it feeds still exists.
    auto* source = new TPars(nullptr, 0, 0);
    auto* line = new TLine(0);
    holder.SetLine(line);
    line->SetOwner1(source);
    EXPECT_EQ(line->GetOwner2(), &holder);
    delete source;
    // The line survives, since the holder owns it; only its source is cleared.
    EXPECT_EQ(line->GetOwner1(), nullptr);
    // And a line that goes leaves its source's index.
    TPars other(nullptr, 0, 0);
    line->SetOwner1(&other);
    // Frees the line, so the local pointer to it must not be used from here on.
    holder.FreeLine();
    EXPECT_TRUE(other.GetSourcedLines().empty());
}

TEST(AlgoBlock, AnOutputTakesACopyOfAnotherLine) {
    TPars from(nullptr, 0, 0);
    auto* line = new TLine(0);
    line->AddSection(true);
    from.SetLine(line);
    // The stored connection IDs travel with the line and are checked on the copy below.
    from.SetConBlockID(4);
    from.SetConParID(2);
    TPars input(nullptr, 0, 0);  // an INPUT takes nothing
    EXPECT_FALSE(input.TakeLineFrom(from));

    TAlgoBlock block(nullptr, nullptr, false);
    auto output = MakeItem("PARAMETER = Q{ IO = OUTPUT; }");
    TPars* q = block.AddPar(output->GetFirstFuncPar(), 0);
    ASSERT_TRUE(q->TakeLineFrom(from));
    ASSERT_NE(q->GetLine(), nullptr);
    // Both parameters own their line, so the copy must be a separate object; a shared one would be
    // freed twice.
    EXPECT_NE(q->GetLine(), line);
    EXPECT_EQ(q->GetLine()->GetCount(), 2);
    EXPECT_EQ(q->GetConBlockID(), 4);
    EXPECT_EQ(q->GetConParID(), 2);
    EXPECT_FALSE(q->TakeLineFrom(from));  // already has one
}

}  // namespace
