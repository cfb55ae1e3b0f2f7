/*
 * Checks how link ends and block properties turn from stored numbers and names into pointers, how
 * they are found, and what disappears with them. Link ends go in as bare identities and pair up
 * only when ResolveLinks runs on the root, which drops those that do not match; Ends() then
 * flattens what is left for comparison. Properties follow the same order: loaded PIDs and names
 * are set first, then ResolveProps makes references of them or removes the property. Each test
 * builds its own trees, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "model/algoblock.h"
#include "model/blockprop.h"
#include "model/link.h"
#include "model/pars.h"
#include "tests/model/blockfixture.h"

namespace {

// A diagram of three children with two parameters each.
struct TLinkDiagram {
    TLinkDiagram() {
        for (int c = 0; c < 3; ++c) {
            TAlgoBlock* child = root.AddChild(nullptr, false);
            child->AddPar(nullptr, 0);
            child->AddPar(nullptr, 0);
        }
    }
    // Both indices count from zero along the current chains, so after a child or parameter is
    // deleted the same pair reaches its successor.
    TPars* Par(int child, int par) const {
        return ChainItemAt(ChainItemAt(root.GetItems(), child)->GetPars(), par);
    }
    // An end as a block file leaves it: identity, partner identity, number.
    TLink* AddStored(int child, int par, int32_t id, int32_t partnerID, int32_t number = 1) {
        // The end is handed to the parameter's list and is not deleted here. Its partner stays
        // unset until ResolveLinks, so both ends of a pair can be stored in either order.
        auto* link = new TLink;
        link->SetID(id);
        link->SetPartnerID(partnerID);
        link->SetNumber(number);
        Par(child, par)->AddLink(link);
        return link;
    }
    // Every end left, by identity, with its partner's identity (0 unpaired).
    std::multimap<int32_t, int32_t> Ends() const {
        // A multimap, because stored ends may repeat an identity and a plain map would hide the
        // second one.
        std::multimap<int32_t, int32_t> ends;
        for (TAlgoBlock* child = root.GetItems(); child; child = ChainNext(child))
            for (TPars* par = child->GetPars(); par; par = ChainNext(par))
                for (TListNode* node = par->GetLinks().GetFirst(); node; node = node->GetNext()) {
                    auto* link = static_cast<TLink*>(node->GetItem());
                    // The back pointer must agree with the list that holds the end.
                    EXPECT_EQ(link->GetOwner(), par);
                    ends.emplace(link->GetID(),
                                 link->GetPartner() ? link->GetPartner()->GetID() : 0);
                }
        return ends;
    }

    // Built before the constructor body runs, so children can be added there.
    TAlgoBlock root{nullptr, nullptr, false};
};

// Fields stand in the order of AddStored's arguments, with Child and Par as zero-based positions
// rather than PIDs.
struct TStoredEnd {
    int Child, Par;
    int32_t ID, PartnerID;
};

// A pair survives only if each end names the other and they sit on different parameters. In the
// one-sided row 11 names 12 but 12 names 13, so both go; in the third-end row 13 names 12, which
// already names 11, so only 13 goes.
TEST(BlockLinks, ResolvingKeepsOnlyEndsThatNameEachOther) {
    const struct {
        const char* Case;
        std::vector<TStoredEnd> Stored;
        std::multimap<int32_t, int32_t> Kept;
    } rows[] = {
        {"mutual", {{0, 0, 11, 12}, {1, 0, 12, 11}}, {{11, 12}, {12, 11}}},
        {"one-sided", {{0, 0, 11, 12}, {1, 0, 12, 13}}, {}},
        {"a third end naming a taken one",
         {{0, 0, 11, 12}, {1, 0, 12, 11}, {2, 0, 13, 12}},
         {{11, 12}, {12, 11}}},
        {"duplicate identity",
         {{0, 0, 11, 12}, {1, 0, 12, 11}, {2, 1, 11, 12}},
         {{11, 12}, {12, 11}}},
        {"both ends on one parameter", {{0, 0, 11, 12}, {0, 0, 12, 11}}, {}},
        {"ends on two parameters of one block", {{0, 0, 11, 12}, {0, 1, 12, 11}},
         {{11, 12}, {12, 11}}},
        {"partner missing", {{0, 0, 11, 99}, {1, 1, 21, 22}, {2, 1, 22, 21}},
         {{21, 22}, {22, 21}}},
        {"naming itself", {{0, 0, 11, 11}}, {}},
        {"an output feeding two inputs",
         {{0, 1, 1, 2}, {1, 0, 2, 1}, {0, 1, 3, 4}, {2, 0, 4, 3}},
         {{1, 2}, {2, 1}, {3, 4}, {4, 3}}},
    };
    for (const auto& row : rows) {
        TLinkDiagram diagram;
        for (const TStoredEnd& end : row.Stored)
            diagram.AddStored(end.Child, end.Par, end.ID, end.PartnerID);
        // Runs once after the whole row is stored, since an end may name one that comes later in
        // the tree.
        diagram.root.ResolveLinks();
        EXPECT_EQ(diagram.Ends(), row.Kept) << row.Case;
        // Every kept end is its partner's partner.
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 2; ++p)
                for (TListNode* node = diagram.Par(c, p)->GetLinks().GetFirst(); node;
                     node = node->GetNext()) {
                    auto* link = static_cast<TLink*>(node->GetItem());
                    // Asserted rather than expected, because the next line dereferences the
                    // partner.
                    ASSERT_NE(link->GetPartner(), nullptr) << row.Case;
                    EXPECT_EQ(link->GetPartner()->GetPartner(), link) << row.Case;
                }
    }
}

TEST(BlockLinks, DeletingALinkedParameterTakesThePartnerEnd) {
    TLinkDiagram diagram;
    diagram.AddStored(0, 1, 1, 2);
    diagram.AddStored(1, 0, 2, 1);
    diagram.AddStored(1, 1, 3, 4);  // a duplicate would have shared this pair
    diagram.AddStored(2, 0, 4, 3);
    // Repeats identity 2 from the second child. Resolving keeps the earlier one, so four of the
    // five stored ends remain, and the deletion below would leave 1 and 2 standing if the later
    // one had been paired instead.
    diagram.AddStored(2, 1, 2, 1);
    diagram.root.ResolveLinks();
    ASSERT_EQ(diagram.Ends().size(), 4u);
    TAlgoBlock* second = ChainItemAt(diagram.root.GetItems(), 1);
    ASSERT_TRUE(second->DeletePar(diagram.Par(1, 0)));
    // End 1 sat here, and went although only its partner's parameter was deleted.
    EXPECT_EQ(diagram.Par(0, 1)->GetLinks().GetCount(), 0);
    EXPECT_EQ(diagram.Ends(), (std::multimap<int32_t, int32_t>{{3, 4}, {4, 3}}));
    // A whole child going takes its partners too.
    diagram.root.DeleteChild(second);
    // The former third child is now at position 1. Its first parameter held end 4, whose partner 3
    // went with the deleted child.
    EXPECT_EQ(diagram.Par(1, 0)->GetLinks().GetCount(), 0);
}

TEST(BlockLinks, DetachingAndClearing) {
    TLinkDiagram diagram;
    diagram.AddStored(0, 0, 1, 2);
    diagram.AddStored(1, 0, 2, 1);
    diagram.AddStored(0, 1, 3, 4);
    diagram.AddStored(2, 0, 4, 3);
    diagram.root.ResolveLinks();
    // The first child holds ends 1 and 3 only; 2 and 4 lie in the other two children and must go
    // as well.
    ChainItemAt(diagram.root.GetItems(), 0)->DetachAllLinks();
    EXPECT_TRUE(diagram.Ends().empty());

    TLinkDiagram fresh;
    fresh.AddStored(0, 0, 1, 2);
    fresh.AddStored(0, 1, 3, 4);
    // These ends were never resolved, so clearing has to cope with ends that have no partner.
    ChainItemAt(fresh.root.GetItems(), 0)->ClearParLinks();
    EXPECT_TRUE(fresh.Ends().empty());
}

// The next number is the lowest free one from 1 up, whatever the storage order: 1, 2, 4 gives 3,
// and 2, 3 gives 1. Repeated numbers count once, so 1, 1, 2 gives 3.
TEST(BlockLinks, NumbersAndIdentities) {
    const struct {
        std::vector<int32_t> Numbers;
        int32_t Next;
    } rows[] = {{{1, 2, 4}, 3}, {{}, 1}, {{2, 3}, 1}, {{1, 1, 2}, 3}, {{3, 2, 1}, 4}};
    for (const auto& row : rows) {
        TLinkDiagram diagram;
        int32_t id = 100;
        for (int32_t number : row.Numbers) {
            // The remainder spreads the ends over the children (100 goes to child 1, 101 to 2, 102
            // to 0), so the search has to cover the whole diagram.
            diagram.AddStored(id % 3, 0, id, 0, number);
            ++id;
        }
        EXPECT_EQ(diagram.root.NextFreeLinkNumber(), row.Next);
        for (int32_t number : row.Numbers) EXPECT_FALSE(diagram.root.IsLinkNumberFree(number));
        EXPECT_TRUE(diagram.root.IsLinkNumberFree(row.Next));
    }

    TLinkDiagram diagram;
    TLink* first = diagram.AddStored(1, 1, 5, 0);
    diagram.AddStored(2, 0, 6, 0);
    diagram.AddStored(0, 0, -1, 0);
    diagram.AddStored(2, 1, 5, 0);
    EXPECT_EQ(diagram.root.FindLinkByID(5), first);  // children in order
    EXPECT_EQ(diagram.root.FindLinkByID(7), nullptr);
    EXPECT_FALSE(diagram.root.IsLinkIdFree(6));
    // Zero is free although these ends carry it as partner identity; only an end's own identity
    // counts.
    EXPECT_TRUE(diagram.root.IsLinkIdFree(0));
    // A free identity is kept and a taken one moves up to the next free: 5 passes 6 and becomes 7,
    // while -1 is taken and becomes 0. Nothing is stored in the loop, so the rows do not affect
    // each other.
    const struct {
        int32_t In, Out;
    } ids[] = {{7, 7}, {5, 7}, {6, 7}, {-1, 0}, {0, 0}};
    for (const auto& row : ids) {
        int32_t id = row.In;
        diagram.root.MakeUniqueLinkId(id);
        EXPECT_EQ(id, row.Out) << row.In;
    }
    // New ends are numbered apart from each other.
    TLink a, b;
    EXPECT_NE(a.GetID(), b.GetID());

    // The two marked ends sit in different children, so clearing must reach beyond one block.
    diagram.root.FindLinkByID(6)->SetMark(true);
    first->SetMark(true);
    diagram.root.ClearLinkMarks();
    EXPECT_FALSE(first->GetMark());
    EXPECT_FALSE(diagram.root.FindLinkByID(6)->GetMark());
}

// project -> device (container, PID 3) -> function (PID 5), and a plain
// child of the project (PID 8).
struct TPropTree {
    TPropTree() {
        device = project.AddChild(nullptr, false);
        device->SetPID(3);
        device->SetContainer(true);
        device->AddPar(nullptr, 0)->SetPID(4);
        function = device->AddChild(nullptr, false);
        function->SetPID(5);
        // These parameters get no PID here; the tests reach them by position.
        for (int i = 0; i < 3; ++i) function->AddPar(nullptr, 0);
        plain = project.AddChild(nullptr, false);
        plain->SetPID(8);
        plain->AddPar(nullptr, 0)->SetPID(2);
        plain->AddPar(nullptr, 0)->SetPID(6);
    }
    TAlgoBlock project{nullptr, nullptr, false};
    TAlgoBlock* device;
    TAlgoBlock* function;
    TAlgoBlock* plain;
};

TEST(BlockProps, ResolvedByPIDAndByName) {
    TPropTree tree;
    // The property belongs to the device but points at a parameter one level below, which lets the
    // project refer to it by name.
    TBlockProp* flow = tree.device->AddParProp(ChainItemAt(tree.function->GetPars(), 1));
    flow->SetName("Flow");
    const struct {
        const char* Case;
        int32_t Block, Par;
        const char* Prop;
        bool Kept;
    } rows[] = {
        {"parameter by PID", 8, 6, "", true},
        {"property by name", 3, -1, "Flow", true},
        {"missing parameter", 8, 9, "", false},
        {"missing child", 7, 2, "", false},
        {"no child", -1, 2, "", false},
        {"property name differs in case", 3, -1, "flow", false},
        {"container named by a missing pin", 3, 0, "", false},
        {"container pin by PID", 3, 4, "", true},
        // A name decides alone, as it always did.
        {"container named by a missing property and a pin", 3, 4, "Other", false},
        {"plain child named by property", 8, -1, "Flow", false},
        {"second by PID", 8, 2, "", true},
    };
    for (const auto& row : rows) {
        TBlockProp* property = tree.project.AddParProp(nullptr);
        // The case text doubles as the property's name, so the survivors can be matched to their
        // rows afterwards.
        property->SetName(row.Case);
        property->SetLoadedBlockID(row.Block);
        property->SetLoadedParID(row.Par);
        property->SetLoadedPropName(row.Prop);
    }
    // One call handles the whole table, so dropping one property must not skip its neighbour or
    // change the order of the rest.
    tree.project.ResolveProps();
    std::vector<std::string> kept;
    for (TListNode* node = tree.project.GetProps().GetFirst(); node; node = node->GetNext())
        kept.push_back(static_cast<TBlockProp*>(node->GetItem())->GetName());
    EXPECT_EQ(kept, (std::vector<std::string>{"parameter by PID", "property by name",
                                              "container pin by PID", "second by PID"}));
    EXPECT_EQ(tree.project.FindPropByName("container pin by PID")->GetParameterRef(),
              tree.device->GetPars());
    EXPECT_EQ(tree.project.FindPropByName("parameter by PID")->GetParameterRef(),
              tree.plain->FindParByPID(6));
    TBlockProp* byName = tree.project.FindPropByName("property by name");
    EXPECT_EQ(byName->GetPropertyRef(), flow);
    // A property found by name sets the property reference alone; the parameter is reached by
    // following it.
    EXPECT_EQ(byName->GetParameterRef(), nullptr);
    EXPECT_EQ(byName->GetOwner(), &tree.project);
    EXPECT_EQ(tree.project.FindPropByName("second by PID")->GetParameterRef(),
              tree.plain->GetPars());
}

TEST(BlockProps, FollowingAndFinding) {
    TPropTree tree;
    TPars* target = ChainItemAt(tree.function->GetPars(), 2);
    TBlockProp* inner = tree.device->AddParProp(target);
    inner->SetName("T");
    TBlockProp* outer = tree.project.AddPropRef(inner);
    outer->SetName("DeviceT");
    EXPECT_EQ(inner->ResolveParameter(false), target);
    // With false only a direct parameter reference counts; true follows the chain from outer
    // through inner to the target.
    EXPECT_EQ(outer->ResolveParameter(false), nullptr);
    EXPECT_EQ(outer->ResolveParameter(true), target);
    // The lookup follows references too, since outer points at inner and not at the parameter
    // itself.
    EXPECT_EQ(tree.project.FindPropByParameter(target), outer);
    EXPECT_EQ(tree.project.FindPropByProp(inner), outer);
    EXPECT_EQ(tree.project.FindPropByName("DeviceT"), outer);
    EXPECT_EQ(tree.project.FindPropByName("devicet"), nullptr);
    EXPECT_EQ(tree.project.FindPropByParameter(tree.function->GetPars()), nullptr);

    // Switching the kind of reference clears the other.
    outer->SetParameterRef(target);
    EXPECT_EQ(outer->GetPropertyRef(), nullptr);
    outer->SetPropertyRef(inner);
    EXPECT_EQ(outer->GetParameterRef(), nullptr);
    TBlockProp dangling(&tree.project, static_cast<TBlockProp*>(nullptr));
    EXPECT_EQ(dangling.ResolveParameter(true), nullptr);
}

TEST(BlockProps, RemovingCascadesUpward) {
    TAlgoBlock top(nullptr, nullptr, false);
    TAlgoBlock* project = top.AddChild(nullptr, false);
    TAlgoBlock* device = project->AddChild(nullptr, false);
    TAlgoBlock* function = device->AddChild(nullptr, false);
    TPars* par = function->AddPar(nullptr, 0);
    TPars* other = function->AddPar(nullptr, 0);
    TBlockProp* p1 = device->AddParProp(par);
    TBlockProp* keep = device->AddParProp(other);
    TBlockProp* p2 = project->AddPropRef(p1);
    TBlockProp* keepAbove = project->AddPropRef(keep);
    top.AddPropRef(p2);
    top.AddPropRef(keepAbove);

    // Takes p1, then p2 that refers to it, then the top reference to p2. The parallel chain
    // through keep loses nothing, so one property is left on each level.
    device->RemovePropOfParameter(par);
    EXPECT_EQ(device->GetProps().GetCount(), 1);
    EXPECT_EQ(project->GetProps().GetCount(), 1);
    EXPECT_EQ(top.GetProps().GetCount(), 1);
    EXPECT_EQ(top.FindPropByParameter(other)->GetPropertyRef(), keepAbove);

    // A reference held elsewhere is not this block's to remove.
    project->RemoveProp(keep);
    EXPECT_EQ(device->GetProps().GetCount(), 1);
    EXPECT_EQ(project->GetProps().GetCount(), 1);
    // Removing in the middle leaves the one below.
    project->RemoveProp(keepAbove);
    // The cascade runs upward only: the top reference goes with keepAbove, while keep in the
    // device stays.
    EXPECT_EQ(project->GetProps().GetCount(), 0);
    EXPECT_EQ(top.GetProps().GetCount(), 0);
    EXPECT_EQ(device->GetProps().GetCount(), 1);
    device->RemovePropOfParameter(nullptr);
    EXPECT_EQ(device->GetProps().GetCount(), 1);
}

// Two references to one target (only a damaged or hand-made file holds
// them): removing the target's references takes both, or the second would
// point at freed memory.
TEST(BlockProps, RemovingTakesEveryReferenceToTheTarget) {
    TPropTree tree;
    TPars* par = tree.function->GetPars();
    TBlockProp* first = tree.device->AddParProp(par);
    tree.device->AddParProp(par);
    TBlockProp* kept = tree.device->AddParProp(ChainNext(par));
    tree.project.AddPropRef(first);
    tree.project.AddPropRef(first);
    tree.project.AddPropRef(kept);

    // Both device properties on this parameter go, and with the first of them both project
    // references to it.
    tree.device->RemovePropOfParameter(par);
    EXPECT_EQ(tree.device->GetProps().GetCount(), 1);
    ASSERT_EQ(tree.project.GetProps().GetCount(), 1);
    EXPECT_EQ(tree.project.FindPropByProp(kept), tree.project.GetProps().GetItem(0));

    tree.project.AddPropRef(kept);
    // Only the project's two references go; kept itself belongs to the device and stays.
    tree.project.RemovePropOfProp(kept);
    EXPECT_EQ(tree.project.GetProps().GetCount(), 0);
    EXPECT_EQ(tree.device->GetProps().GetCount(), 1);
}

}  // namespace
