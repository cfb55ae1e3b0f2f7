/*
 * Tests three small model classes on hand-built chains: arrays that group parameters, terminals
 * that are bound to parameters, and named parameter lists. A test links heap objects from a head
 * pointer, changes them and compares what the chain or the array then holds. Arrays and terminals
 * refer to parameters that live elsewhere, so the chains are cleared explicitly at the end, while
 * objects made on the stack stay out of them.
 */
#include "model/mylist.h"

#include <gtest/gtest.h>

#include "model/funcpar.h"
#include "model/link.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"

namespace {

TPars* NamedPar(const std::string& name) {
    auto* par = new TPars(nullptr, 0, 0);
    par->SetParameterName(name);
    return par;
}

TEST(MyList, ElementNamesFillGaps) {
    TFuncPar decl("OUT", true);
    decl.SetDimMin(1);
    decl.SetDimMax(6);
    decl.SetIOType(ioOutput);
    TMyList array(&decl);
    EXPECT_EQ(array.GetDimMin(), 1);
    EXPECT_EQ(array.GetDimMax(), 6);
    EXPECT_EQ(array.GetIOType(), ioOutput);
    EXPECT_EQ(array.NextElementName(), "OUT[1]");

    TPars* pars = nullptr;
    for (const char* name : {"OUT[1]", "OUT[2]", "OUT[3]"}) {
        TPars* par = NamedPar(name);
        // The head starts as null and is passed by reference, so the first append sets it and the
        // later ones leave it alone.
        ChainAppendTo(par, pars);
        array.AddItem(par);
        EXPECT_TRUE(par->GetArrayEl());
    }
    EXPECT_EQ(array.NextElementName(), "OUT[4]");
    TPars* second = ChainItemAt(pars, 1);
    // Removal takes the parameter out of the array but does not free it: the chain still holds
    // second, which is why the pointer can be used in the checks below.
    EXPECT_TRUE(array.RemoveItem(second));
    EXPECT_FALSE(array.RemoveItem(second));
    EXPECT_EQ(array.IndexOf(second), -1);
    EXPECT_EQ(array.IndexOf(ChainItemAt(pars, 2)), 1);  // the gap is closed
    // The lowest free number is taken, not the count plus one: with OUT[1] and OUT[3] left, the
    // count would give OUT[3], which is in use.
    EXPECT_EQ(array.NextElementName(), "OUT[2]");

    // Removing from an empty array changes nothing.
    TMyList empty(nullptr);
    EXPECT_FALSE(empty.RemoveItem(second));
    EXPECT_TRUE(empty.GetParams().empty());
    ChainClear(pars);
}

TEST(MyList, PlaceholdersTakeTheirParametersAndOrphansGo) {
    // Parameters with PIDs 10, 11, 12; array A waits for 11 and 12, array B
    // for 12 (a second time), 99 (nobody) and 10.
    TPars* pars = nullptr;
    for (int32_t pid : {10, 11, 12}) {
        TPars* par = NamedPar("P" + std::to_string(pid));
        par->SetPID(pid);
        ChainAppendTo(par, pars);
    }
    TMyList* arrays = new TMyList(nullptr);
    TMyList* b = TMyList::AppendToChain(arrays, nullptr);
    arrays->AddPlaceholder(11);
    arrays->AddPlaceholder(12);
    b->AddPlaceholder(12);
    b->AddPlaceholder(99);
    b->AddPlaceholder(10);
    // PID 12 is wanted twice and goes to the array that comes first in the chain, so b is left
    // with 10 once its placeholders for 12 and 99 are dropped.
    ResolveArrayElements(pars, arrays);

    auto names = [](const TMyList* array) {
        std::string text;
        for (const TPars* par : array->GetParams()) text += par->GetParameterName() + " ";
        return text;
    };
    EXPECT_EQ(names(arrays), "P11 P12 ");
    // Each parameter replaces one placeholder only; 99 stands for nothing.
    EXPECT_EQ(names(b), "P10 ");
    for (TPars* par = pars; par; par = ChainNext(par)) EXPECT_TRUE(par->GetArrayEl());
    ChainClear(arrays);
    ChainClear(pars);
}

TEST(MyList, ArraysWithUnresolvedPlaceholdersFreeThem) {
    TMyList array(nullptr);
    array.AddPlaceholder(5);
    EXPECT_EQ(array.GetParams().size(), 1u);
}  // the sanitizer build shows a leak if the placeholder is not freed

TEST(Terminal, BindingAndPositions) {
    TTerminal* terminals = new TTerminal;
    terminals->SetArrName("DI");
    terminals->SetTermName("A");
    const struct {
        const char* Term;
        const char* Array;
    } more[] = {{"B", "DO"}, {"C", "DI"}, {"D", "DI"}};
    for (const auto& row : more) {
        TTerminal* terminal = TTerminal::AppendToChain(terminals);
        terminal->SetTermName(row.Term);
        terminal->SetArrName(row.Array);
    }
    // A position counts the earlier terminals with the same array name: the order is DI, DO, DI,
    // DI, so B starts DO at 0 and D is third in DI at 2.
    const int32_t positions[] = {0, 0, 1, 2};
    int32_t index = 0;
    for (TTerminal* t = terminals; t; t = ChainNext(t), ++index)
        EXPECT_EQ(t->IndexInArray(terminals), positions[index]) << t->GetTermName();

    TPars unlinked(nullptr, 0, 0);
    TPars linked(nullptr, 0, 0);
    TPars other(nullptr, 0, 0);
    auto* end = new TLink;
    auto* partner = new TLink;
    linked.AddLink(end);
    other.AddLink(partner);
    // A null owner leaves the one that AddLink set, so this fills in the partner alone.
    end->Attach(nullptr, partner);
    partner->Attach(nullptr, end);

    EXPECT_TRUE(terminals->SetParameter(&unlinked));
    EXPECT_EQ(terminals->GetParameter(), &unlinked);
    EXPECT_FALSE(terminals->SetParameter(&linked));
    EXPECT_EQ(terminals->GetParameter(), nullptr);  // refused: left unbound
    EXPECT_TRUE(terminals->SetParameter(nullptr));

    // Resolving by the loaded name: the first match; no match keeps the binding.
    TPars* pars = NamedPar("DI[1]");
    ChainAppendTo(NamedPar("DI[2]"), pars);
    ChainAppendTo(NamedPar("DI[2]"), pars);
    TTerminal* c = ChainItemAt(terminals, 2);
    c->SetLoadedParName("DI[2]");
    c->ResolveParameter(pars);
    EXPECT_EQ(c->GetParameter(), ChainItemAt(pars, 1));
    c->SetLoadedParName("DI[9]");
    c->ResolveParameter(pars);
    EXPECT_EQ(c->GetParameter(), ChainItemAt(pars, 1));

    TTerminal copy;
    copy.CopyFrom(*c);
    EXPECT_EQ(copy.GetTermName(), "C");
    EXPECT_EQ(copy.GetArrName(), "DI");
    EXPECT_EQ(copy.GetParameter(), nullptr);
    EXPECT_EQ(copy.GetPrototypeObj(), c);

    EXPECT_TRUE(c->DeleteFromChain(terminals));
    EXPECT_EQ(ChainCount(terminals), 3);
    // With C gone, D moves to index 2 of the chain and is second in DI, after A.
    EXPECT_EQ(ChainItemAt(terminals, 2)->IndexInArray(terminals), 1);
    ChainClear(terminals);
    ChainClear(pars);
}

TEST(ParList, DeletingAListLeavesItsEntriesNamed) {
    TParList* lists = new TParList;
    lists->SetListName("HEAT");
    TParList* cool = TParList::AppendToChain(lists);
    cool->SetListName("COOL");
    EXPECT_EQ(TParList::AppendToChain(nullptr), nullptr);
    TPars entry(nullptr, 0, 0);
    entry.SetListName("COOL");
    EXPECT_TRUE(cool->Delete(lists));
    EXPECT_EQ(ChainCount(lists), 1);
    // The entry knows its list by name, as text of its own, so deleting the list does not reach
    // it.
    EXPECT_EQ(entry.GetListName(), "COOL");
    ChainClear(lists);
}

}  // namespace
