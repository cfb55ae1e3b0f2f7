/*
 * Exercises a parameter through its life: made from a declaration, named, put on extra lists,
 * linked to others, copied and freed. Two kinds of relation run through the tests. A parameter's
 * extra-list slots are matched by position to a chain of lists built by the fixture, and a link is
 * two ends, held by two parameters, that point at each other. The order in which lists and links
 * are added therefore decides the indexes that the checks use.
 */
#include "model/pars.h"

#include <gtest/gtest.h>

#include "model/extralist.h"
#include "model/funcpar.h"
#include "model/link.h"

namespace {

TEST(Pars, ArrayDeclarationGivesNumberedElements) {
    TFuncPar in("IN", true);
    in.SetType(ptFloat);
    in.SetIOType(ioInput);
    in.SetComment("measured");
    in.SetUnits("K");
    // The value word holds the bits of a float: 0x3fc00000 is 1.5, which is read back below as
    // text with a comma.
    in.SetValue(0x3fc00000);
    in.SetNonVolatile(true);
    TPars* head = new TPars(&in, 0, 2);
    // The index counts from 0 and the name from 1, so k = 2 gives IN[3]. The last argument is the
    // number of extra-list slots.
    for (int32_t k = 1; k < 3; ++k) ASSERT_NE(TPars::AppendToChain(head, &in, k, 2), nullptr);
    TFuncPar single("OUT", false);
    single.SetIOType(ioOutput);
    single.SetVisible(false);
    // The declaration is no array, so index 7 is left out of the name.
    TPars* out = TPars::AppendToChain(head, &single, 7, 2);

    const char* names[] = {"IN[1]", "IN[2]", "IN[3]", "OUT"};
    int32_t index = 0;
    for (TPars* par = head; par; par = ChainNext(par), ++index) {
        EXPECT_EQ(par->GetParameterName(), names[index]);
        bool element = index < 3;
        EXPECT_EQ(par->GetArrayEl(), element) << names[index];
        EXPECT_EQ(par->GetNonVolatile(), element) << names[index];
        EXPECT_EQ(par->GetExtraListCount(), 2);
        EXPECT_EQ(par->GetListItemID(), -1);
        EXPECT_EQ(par->GetConBlockID(), -3);
        EXPECT_EQ(par->GetConParID(), -3);
    }
    EXPECT_EQ(index, 4);
    EXPECT_EQ(head->GetType(), ptFloat);
    EXPECT_EQ(head->GetComment(), "measured");
    EXPECT_EQ(head->GetUnits(), "K");
    EXPECT_EQ(head->GetValueText(), "1,5");
    EXPECT_EQ(CountVisiblePars(head, ioInput), 3);
    EXPECT_EQ(CountVisiblePars(head, ioOutput), 0);
    EXPECT_EQ(FindVisiblePar(head, ioOutput), nullptr);
    EXPECT_EQ(FindVisiblePar(ChainItemAt(head, 1), ioInput), ChainItemAt(head, 1));
    out->SetVisible(true);
    EXPECT_EQ(FindVisiblePar(head, ioOutput), out);

    EXPECT_EQ(TPars::AppendToChain(nullptr, &in, 0, 0), nullptr);
    TPars* second = ChainItemAt(head, 1);
    EXPECT_TRUE(second->DeleteFromChain(head));
    EXPECT_EQ(ChainCount(head), 3);
    TPars stranger(nullptr, 0, 0);
    EXPECT_FALSE(stranger.DeleteFromChain(head));
    ChainClear(head);
}

TEST(Pars, EmptyParameterAndItsLabel) {
    TPars par(nullptr, 3, 0);
    EXPECT_EQ(par.GetParameterName(), "");
    EXPECT_FALSE(par.GetArrayEl());
    EXPECT_FALSE(par.GetVisible());
    par.SetParameterName("SET");
    // The label falls back to the parameter name until an alias is set, and the alias leaves the
    // name itself alone.
    EXPECT_EQ(par.GetLabel(), "SET");
    par.SetAlias("Setpoint");
    EXPECT_EQ(par.GetLabel(), "Setpoint");
    EXPECT_EQ(par.GetParameterName(), "SET");
}

// Three extra lists in chain order: a watch list, a renaming archive list
// and the web panel.
class ExtraListsTest : public testing::Test {
  protected:
    // The order of appending fixes the slots: a parameter's slot 0 belongs to _WATCH, 1 to
    // _ARCHIVE and 2 to _WEBPANEL. The tests below pass these numbers directly, so a list inserted
    // earlier would shift them.
    void SetUp() override {
        lists = new TExtraList("_WATCH");
        lists->SetComment("Watch");
        TExtraList* archive = new TExtraList("_ARCHIVE");
        archive->SetComment("Archive");
        archive->SetRename(true);
        ChainAppendTo(archive, lists);
        TExtraList* web = new TExtraList("_WEBPANEL");
        web->SetComment("Web panel");
        web->SetRename(true);
        ChainAppendTo(web, lists);
    }
    void TearDown() override { ChainClear(lists); }
    TExtraList* lists = nullptr;
};

TEST_F(ExtraListsTest, LookupsByListName) {
    TPars par(nullptr, 0, 3);
    par.SetParName("T_out");
    par.SetExtraListInc(1, true);
    par.SetExtraListName(1, "outdoor");
    par.SetExtraListInc(2, true);
    par.SetExtraListName(2, "web name");

    // Membership and name are separate answers: _WATCH does not hold the parameter, yet a name is
    // given, and as that list does not rename, it is ParName.
    const struct {
        const char* List;
        bool Member;
        const char* Name;  // nullptr: not given
    } rows[] = {
        {"_WATCH", false, "T_out"},
        {"_ARCHIVE", true, "outdoor"},  // a renaming list gives the member's own name
        {"_WEBPANEL", true, "web name"},
        {"_ALARMS", false, nullptr},    // no such list
        {"", false, nullptr},
    };
    for (const auto& row : rows) {
        // The preset text shows whether the call wrote a name, since an unknown list must leave it
        // as it was.
        std::string name = "untouched";
        EXPECT_EQ(par.IsInExtraList(row.List, lists, &name), row.Member) << row.List;
        EXPECT_EQ(name, row.Name ? row.Name : "untouched") << row.List;
    }
    EXPECT_TRUE(par.IsInAnyExtraList());
    EXPECT_EQ(par.GetExtraListsText(lists), "Archive, Web panel");
    par.SetExtraListInc(1, false);
    par.SetExtraListInc(2, false);
    EXPECT_FALSE(par.IsInAnyExtraList());
    EXPECT_EQ(par.GetExtraListsText(lists), "");
    // Positions beyond the slots store nothing and read clear.
    par.SetExtraListInc(3, true);
    par.SetExtraListName(-1, "x");
    EXPECT_FALSE(par.GetExtraListInc(3));
    EXPECT_EQ(par.GetExtraListName(-1), "");
    // A parameter made before a list was added has fewer slots than lists.
    TPars older(nullptr, 0, 1);
    EXPECT_FALSE(older.IsInExtraList("_ARCHIVE", lists, nullptr));
}

TEST_F(ExtraListsTest, GatheredIntoTheDeviceLists) {
    TPars par(nullptr, 0, 3);
    par.SetListName("HEAT");
    par.SetParName("T_flow");
    par.SetExtraListInc(0, true);
    par.SetExtraListName(0, "flow watch");
    par.SetExtraListInc(2, true);
    par.SetExtraListName(2, "flow web");
    std::vector<std::string> names = {"HEAT", "COOL", "_WATCH", "_ARCHIVE", "_WEBPANEL"};
    std::vector<TNamedPars> gathered(names.size());
    par.AddToDeviceLists(gathered, names, lists);

    // HEAT comes from the parameter's own list name, the others from the slots. _WATCH takes the
    // slot's name here although it does not rename, and slot 1 was not set, so _ARCHIVE stays
    // empty.
    const std::vector<std::string> expected[] = {
        {"T_flow"}, {}, {"flow watch"}, {}, {"T_flow"}};  // the web panel shows ParName
    for (size_t i = 0; i < names.size(); ++i) {
        std::vector<std::string> got;
        for (const auto& [name, member] : gathered[i]) {
            got.push_back(name);
            EXPECT_EQ(member, &par);
        }
        EXPECT_EQ(got, expected[i]) << names[i];
    }
}

TEST(Pars, ListNamesAndTheirEditedCopy) {
    TPars par(nullptr, 0, 0);
    par.SetListName("A");
    EXPECT_EQ(par.GetEditedListName(), "A");
    par.RenameEditedListName("B", "C");
    EXPECT_EQ(par.GetEditedListName(), "A");
    // The new name goes to the edited copy alone; the sync call then either drops it, with false,
    // or writes it to the list name, with true.
    par.RenameEditedListName("A", "C");
    EXPECT_EQ(par.GetListName(), "A");
    par.SyncEditedListName(false);  // discarded
    EXPECT_EQ(par.GetEditedListName(), "A");
    par.RenameEditedListName("A", "C");
    par.SyncEditedListName(true);  // applied
    EXPECT_EQ(par.GetListName(), "C");
}

TEST(Pars, SupplyAndListFeeding) {
    TFuncPar inputDecl("I", false);
    TFuncPar outputDecl("O", false);
    outputDecl.SetIOType(ioOutput);
    TPars source(&outputDecl, 0, 0);
    // An input is list fed when it has a list name, is not constant and has no source: the fourth
    // row passes, the third fails on Const and the fifth on its source. The outputs are supplied
    // with or without a list, and a constant output is no constant input.
    const struct {
        bool Output, Const, HasSource, MustSupply;
        const char* List;
        bool Supplied, ListFed, ConstInput;
    } rows[] = {
        {false, false, false, true, "", false, false, false},
        {false, false, true, true, "", true, false, false},
        {false, true, false, true, "L", true, false, true},
        {false, false, false, false, "L", true, true, false},
        {false, false, true, true, "L", true, false, false},
        {true, false, false, true, "L", true, false, false},
        {true, true, false, true, "", true, false, false},
    };
    for (const auto& row : rows) {
        TPars par(row.Output ? &outputDecl : &inputDecl, 0, 0);
        par.SetConst(row.Const);
        par.SetListName(row.List);
        const TPars* from = row.HasSource ? &source : nullptr;
        // The rows share the same check lines, so the flags are added to a failure to tell which
        // row it was.
        SCOPED_TRACE(testing::Message() << row.Output << row.Const << row.HasSource
                                        << row.MustSupply << row.List);
        EXPECT_EQ(par.IsSupplied(from, row.MustSupply), row.Supplied);
        EXPECT_EQ(par.IsListFedInput(row.HasSource), row.ListFed);
        EXPECT_EQ(par.IsConstInput(), row.ConstInput);
    }
}

// Two ends, one held by each parameter, pointing at each other.
void LinkPair(TPars& a, TPars& b, int32_t number) {
    // AddLink comes first and makes the two parameters the owners; the null passed to Attach then
    // leaves them alone.
    auto* end = new TLink;
    auto* other = new TLink;
    a.AddLink(end);
    b.AddLink(other);
    end->Attach(nullptr, other);
    other->Attach(nullptr, end);
    end->SetNumber(number);
    other->SetNumber(number);
}

TEST(Pars, FreeingALinkedParameterTakesThePartnerEnds) {
    TPars output(nullptr, 0, 0);
    TPars keptInput(nullptr, 0, 0);
    auto* freedInput = new TPars(nullptr, 0, 0);
    LinkPair(output, *freedInput, 4);
    LinkPair(output, keptInput, 4);
    LinkPair(*freedInput, keptInput, 5);
    ASSERT_EQ(output.GetLinks().GetCount(), 2);
    ASSERT_EQ(keptInput.GetLinks().GetCount(), 2);
    // Kept by pointer because its index changes: the end at 0 goes with freedInput and this one
    // moves from 1 to 0.
    TLink* surviving = output.GetLinks().ItemAs<TLink>(1);

    delete freedInput;
    ASSERT_EQ(output.GetLinks().GetCount(), 1);
    EXPECT_EQ(output.GetLinks().ItemAs<TLink>(0), surviving);
    ASSERT_EQ(keptInput.GetLinks().GetCount(), 1);
    // The link numbered 5 went with freedInput, which leaves keptInput its end of link 4 to
    // output.
    TLink* partner = keptInput.GetLinks().ItemAs<TLink>(0);
    EXPECT_EQ(partner->GetPartner(), surviving);
    EXPECT_EQ(partner->GetOwner(), &keptInput);
    EXPECT_EQ(partner->GetNumber(), 4);
}

TEST(Pars, LinkEndsByIdentity) {
    TPars a(nullptr, 0, 0);
    TPars b(nullptr, 0, 0);
    LinkPair(a, b, 1);
    LinkPair(a, b, 1);
    TLink* first = a.GetLinks().ItemAs<TLink>(0);
    TLink* second = a.GetLinks().ItemAs<TLink>(1);
    TLink* third = b.GetLinks().ItemAs<TLink>(0);
    // Fresh ends never share an identity.
    EXPECT_NE(first->GetID(), second->GetID());
    EXPECT_NE(first->GetID(), third->GetID());
    EXPECT_EQ(a.FindLinkByID(second->GetID()), second);
    // The search covers the parameter's own ends; third is held by b, so for a its identity is
    // free.
    EXPECT_EQ(a.FindLinkByID(third->GetID()), nullptr);
    EXPECT_FALSE(a.IsLinkIDFree(first->GetID()));
    EXPECT_TRUE(a.IsLinkIDFree(third->GetID()));
    first->SetMark(true);
    second->SetMark(true);
    a.ClearLinkMarks();
    EXPECT_FALSE(first->GetMark());
    EXPECT_FALSE(second->GetMark());
    // Attach leaves a field alone when it is not given.
    first->Attach(nullptr, nullptr);
    EXPECT_EQ(first->GetOwner(), &a);
    EXPECT_EQ(first->GetPartner(), third);
}

TEST(Pars, CopyTakesTheValueAndRemembersTheSource) {
    TFuncPar decl("SP", false);
    decl.SetType(ptTime);
    decl.SetValue(0x0730);
    decl.SetValueText("7:30");
    decl.SetVisible(true);
    TPars source(&decl, 0, 0);
    source.SetCaption("c");
    TPars copy(nullptr, 0, 0);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetType(), ptTime);
    // The value word 0x0730 is formatted as hours and minutes, while the text set on the
    // declaration is kept apart and copied unformatted.
    EXPECT_EQ(copy.GetValueText(), "07:30");
    EXPECT_EQ(copy.GetStringValue(), "7:30");
    EXPECT_EQ(copy.GetParameterName(), "SP");
    EXPECT_TRUE(copy.GetVisible());
    EXPECT_EQ(copy.GetCaption(), "c");
    EXPECT_EQ(copy.GetPrototypeObj(), &source);
}

}  // namespace
