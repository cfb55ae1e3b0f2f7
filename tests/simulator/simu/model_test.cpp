// The simulation project model: what an export's watch lists become, how
// values are shown, and which documents are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulator/simu/parlist.h"
#include "tests/simulator/simu/modeltext.h"
#include "tests/support/runprogram.h"
#include "tests/support/testname.h"

using namespace simu;

namespace {

// Turns small documents into a model with ReadModelText and checks the tree that comes back, or
// the error text when it is null. Two suites run from tables: one writes a row into a watch item
// and reads back its type, direction and decimals, the other puts a value into a parameter and
// formats it for its item. The remaining tests cover lookups by number and name, the order of
// watch groups, clock texts and documents that are cut short. The project variable owns the tree,
// so the pointers found in it are used only while it lives.
struct TItemCase {
    const char* Label;
    std::string Item;
    bool Readable;
    TParType Type;
    bool Output;
    int32_t Dot;
    const char* Refusal;  // part of the error of a refused project
};

// Adds nothing but the row type; TEST_P needs a class of its own to hang the table on.
class WatchItemTest : public testing::TestWithParam<TItemCase> {};

TEST_P(WatchItemTest, ReadsOrRefuses) {
    const TItemCase& c = GetParam();
    std::string error;
    auto project = ReadModelText(OneListProject("\n<T>\n<N>Probe</N>" + c.Item + "</T>"), &error);
    // One bad item refuses the whole project. The Type, Output and Dot of such a row only fill the
    // struct and are not looked at.
    if (!c.Readable) {
        EXPECT_EQ(project, nullptr);
        EXPECT_NE(error.find(c.Refusal), std::string::npos) << error;
        return;
    }
    ASSERT_NE(project, nullptr) << error;
    TListItem* item = project->FindWatchItem("Probe");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTypeCode(), c.Type);
    EXPECT_EQ(item->IsOutput(), c.Output);
    // An item is one or the other; without a direction it is an input.
    EXPECT_EQ(item->IsInput(), !c.Output);
    EXPECT_EQ(item->GetDot(), c.Dot);
}

// Without any elements an item is a float input with no decimals. Values are read in either case,
// and TYPE, IO and DOT mean the same as t, i and D. Decimals are forced into range: -3 becomes 0,
// and 4000000000, too large for 32 bits, becomes kMaxDot. Refusals quote the text in capitals.
INSTANTIATE_TEST_SUITE_P(
    Items, WatchItemTest,
    testing::Values(
        TItemCase{"NoTypeNoDirection", "", true, ptFloat, false, 0, ""},
        TItemCase{"LowerCaseTime", "\n<t>time</t>\n<i>Output</i>", true, ptTime, true, 0, ""},
        TItemCase{"Bool", "\n<t>bool</t>\n<i>input</i>", true, ptBool, false, 0, ""},
        TItemCase{"Int", "\n<t>INT</t>", true, ptInt, false, 0, ""},
        TItemCase{"Date", "\n<t>date</t>", true, ptDate, false, 0, ""},
        TItemCase{"FullNames", "\n<TYPE>bool</TYPE>\n<IO>output</IO>\n<DOT>4</DOT>", true,
                  ptBool, true, 4, ""},
        TItemCase{"NegativeDot", "\n<D>-3</D>", true, ptFloat, false, 0, ""},
        TItemCase{"HugeDot", "\n<D>4000000000</D>", true, ptFloat, false, kMaxDot, ""},
        TItemCase{"String", "\n<t>string</t>", false, ptFloat, false, 0,
                  "watch item \"Probe\": type \"STRING\""},
        TItemCase{"UnknownDirection", "\n<i>sideways</i>", false, ptFloat, false, 0,
                  "watch item \"Probe\": direction \"SIDEWAYS\""}),
    [](const testing::TestParamInfo<TItemCase>& info) { return info.param.Label; });

// The misnamed list sits in an inner block and the outer one has a proper list, yet nothing of the
// project is returned. A list with no name at all is refused as well.
TEST(SimulationModel, ListWithOneUnderscoreMakesTheProjectUnreadable) {
    std::string error;
    std::string text = kExportHeader +
                       "<A>\n<I>1</I>\n<A>\n<I>2</I>\n<L>\n<N>_WATCH</N></L></A>\n<L>\n<N>__WATCH</N>"
                       "</L></A>";
    EXPECT_EQ(ReadModelText(text, &error), nullptr);
    EXPECT_NE(error.find("list \"_WATCH\""), std::string::npos) << error;
    EXPECT_EQ(ReadModelText(kExportHeader + "<A>\n<L>\n<U>x</U></L></A>", &error), nullptr);
    EXPECT_NE(error.find("list without a name"), std::string::npos) << error;
}

// The second list is accepted but its items are neither counted nor found. The last lookup shows
// that item names are compared with their case.
TEST(SimulationModel, OnlyTheFirstListOfABlockIsShown) {
    auto project = ReadModelText(
        kExportHeader +
        "<A>\n<I>1</I>\n<L>\n<N>__WATCH</N>\n<T>\n<N>First</N></T></L>\n<L>\n<N>__WATCH</N>\n<T>\n"
        "<N>Second</N></T>\n<T>\n<N>Third</N></T></L></A>");
    ASSERT_NE(project, nullptr);
    ASSERT_NE(project->GetWatchItems(), nullptr);
    EXPECT_EQ(project->GetWatchItems()->GetCount(), 1);
    EXPECT_NE(project->FindWatchItem("First"), nullptr);
    EXPECT_EQ(project->FindWatchItem("Second"), nullptr);
    EXPECT_EQ(project->FindWatchItem("first"), nullptr);
}

// Value is the raw text as the document holds it, Shown the text the parameter must hold after
// formatting.
struct TFormatCase {
    TParType Type;
    int32_t Dot;
    const char* Value;
    const char* Shown;
};

class FormatValueTest : public testing::TestWithParam<TFormatCase> {};

// An item of the type and decimals, and a parameter holding value.
std::unique_ptr<TAlgoBlock> ItemAndValue(const TFormatCase& c) {
    // Indexed by the TParType value itself, so the order must follow the enum: bool, int, float,
    // time, date. A type added there needs its name at the same place here.
    static const char* names[] = {"bool", "int", "float", "time", "date"};
    return ReadModelText(kExportHeader + "<A>\n<I>1</I>\n<P>\n<I>2</I>\n<V>" + c.Value +
                         "</V></P>\n<L>\n<N>__WATCH</N>\n<T>\n<N>X</N>\n<P>2</P>\n<B>1</B>\n<D>" +
                         std::to_string(c.Dot) + "</D>\n<t>" + names[c.Type] + "</t></T></L></A>");
}

// FormatValue overwrites the parameter's text, so a second call gets its own result as input. That
// must change nothing: "2,5" becomes "2.50" and stays so, and 815 becomes "08:15", whose colon
// must not upset the next round.
TEST_P(FormatValueTest, ShowsTheValueAndKeepsItWhenShownAgain) {
    const TFormatCase& c = GetParam();
    auto project = ItemAndValue(c);
    ASSERT_NE(project, nullptr);
    TPars* par = project->FindPar(2);
    ASSERT_NE(par, nullptr);
    par->FormatValue(*project->FindWatchItem("X"));
    EXPECT_STREQ(par->GetValue(), c.Shown);
    par->FormatValue(*project->FindWatchItem("X"));
    EXPECT_STREQ(par->GetValue(), c.Shown);
}

// Floats keep the number at the front of the text, or 0 if there is none. The value 0.25 lies
// exactly between two results and goes to the even digit, 0.2; 1e39 is beyond the range of a float
// and gives inf. The row with 25 decimals shows the limit, as 20 appear. Only TRUE and FALSE in
// capitals become 1 and 0, and an int ignores its decimals.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatValueTest,
    testing::Values(TFormatCase{ptFloat, 2, "2,5", "2.50"},  // the editor's decimal comma
                    TFormatCase{ptFloat, 2, "3.14159", "3.14"},
                    TFormatCase{ptFloat, 0, "3.14159", "3"},
                    TFormatCase{ptFloat, 1, "-0.25", "-0.2"},
                    TFormatCase{ptFloat, 3, "12abc", "12.000"},
                    TFormatCase{ptFloat, 1, "abc", "0.0"},
                    TFormatCase{ptFloat, 25, "0.1", "0.10000000149011611938"},
                    TFormatCase{ptFloat, 2, "1e39", "inf"},
                    TFormatCase{ptFloat, 0, "16777217", "16777216"},  // a 32-bit float
                    TFormatCase{ptTime, 0, "815", "08:15"},
                    TFormatCase{ptTime, 0, "12:30", "12:30"},
                    TFormatCase{ptDate, 0, "3112", "31/12"},
                    TFormatCase{ptDate, 0, "5/11", "05/11"},
                    TFormatCase{ptBool, 0, "FALSE", "0"},
                    TFormatCase{ptBool, 0, "TRUE", "1"},
                    TFormatCase{ptBool, 0, "true", "true"},
                    TFormatCase{ptInt, 3, "-42", "-42"}),
    [](const auto& info) {
        const TFormatCase& c = info.param;
        const char* type = c.Type == ptFloat  ? "float"
                           : c.Type == ptTime ? "time"
                           : c.Type == ptDate ? "date"
                           : c.Type == ptBool ? "bool"
                                              : "int";
        // googletest wants names that are unique and made of letters, digits and underscores. The
        // decimals keep the two rows with 3.14159 apart. The inner brackets build a std::string
        // first, as two plain character pointers cannot be added.
        return type + ("_" + SpelledName(c.Value)) +
               (c.Dot ? RowName("_places", c.Dot) : "");
    });

// A missing value must not turn into "00:00", which is what the clock text of an empty string
// would be.
TEST(SimulationModel, ValueLessParameterStaysValueLess) {
    auto project = ReadModelText(kExportHeader +
                                 "<A>\n<I>1</I>\n<P>\n<I>2</I></P>\n<L>\n<N>__WATCH</N>\n<T>\n"
                                 "<N>X</N>\n<t>time</t></T></L></A>");
    ASSERT_NE(project, nullptr);
    project->FindPar(2)->FormatValue(*project->FindWatchItem("X"));
    EXPECT_EQ(project->FindPar(2)->GetValue(), nullptr);
}

// The last two characters are the right half, a separator before them is skipped, and the next two
// are the left half; gaps are filled with zeros and the rest is dropped. So 123456 gives "34:56".
TEST(SimulationModel, ClockTextsAreRebuiltFromTheRight) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"930", "09:30"}, {"1230", "12:30"}, {"12:30", "12:30"}, {"5", "00:05"},
        {"", "00:00"},    {"1:30", "01:30"}, {"123456", "34:56"}, {":30", "00:30"}};
    for (const auto& [text, shown] : cases) EXPECT_EQ(RebuildClockText(text, ':'), shown) << text;
    EXPECT_EQ(RebuildClockText(nullptr, '/'), "00/00");
    EXPECT_EQ(RebuildClockText("31/12", '/'), "31/12");
    EXPECT_EQ(RebuildClockText("3112", '/'), "31/12");
    EXPECT_EQ(RebuildClockText("1/05", '/'), "01/05");
    // Only the given separator is skipped. Here the colon counts as a character: the right half is
    // "12" and the left half "1:".
    EXPECT_EQ(RebuildClockText("31:12", '/'), "1:/12");
}

// Number 5 occurs twice: inside block 2, and later as a direct child of the root. The search goes
// down into block 2 first, so the deeper one wins. The document also mixes long and short element
// names, which must read alike.
TEST(SimulationModel, BlocksAreFoundDepthFirstAndElementsWithoutIdNever) {
    auto project = ReadModelText(
        "<ALGOBLOCK><ID>1</ID><ALGOBLOCK><ID>2</ID><A><I>5</I><P><I>1</I><V>deep</V></P></A>"
        "</ALGOBLOCK><A><I>5</I><PARAMETER><ID>1</ID><VALUE>late</VALUE></PARAMETER>"
        "<P><V>no id</V></P></A><A><P><I>-1</I></P></A></ALGOBLOCK>");
    ASSERT_NE(project, nullptr);
    TAlgoBlock* five = project->FindById(5);
    ASSERT_NE(five, nullptr);
    EXPECT_STREQ(five->FindPar(1)->GetValue(), "deep");
    EXPECT_EQ(project->FindById(kNoIdentity), nullptr);
    EXPECT_EQ(project->FindById(-1), nullptr);
    // Taken by its place, counted from 0, because a search by number stops at the other block 5.
    TAlgoBlock* second5 = ObjectAt<TAlgoBlock>(project->GetBlocks(), 1);
    // This block has a parameter without a number, which must not match the value that stands for
    // none.
    EXPECT_EQ(second5->FindPar(kNoIdentity), nullptr);
    EXPECT_EQ(second5->FindPar(-1), nullptr);
    EXPECT_STREQ(second5->FindPar(1)->GetValue(), "late");
}

// The root's list comes last in the text and the root is still first in the result. Block b has no
// list and is left out, but the search goes on into it and finds b1.
TEST(SimulationModel, WatchGroupsAreCollectedBeforeTheirChildren) {
    auto project = ReadModelText(
        "<A><N>root</N><A><N>a</N><L><N>__WATCH</N></L><A><N>a1</N><L><N>__WATCH</N></L></A>"
        "</A><A><N>b</N><A><N>b1</N><L><N>__WATCH</N></L></A></A><L><N>__WATCH</N></L></A>");
    ASSERT_NE(project, nullptr);
    TPtrList groups;
    project->CollectWatchGroups(groups);
    std::vector<std::string> names;
    // The cast relies on CollectWatchGroups having put only blocks into the list.
    for (TListNode* node = groups.GetFirst(); node; node = node->GetNext())
        names.push_back(static_cast<TAlgoBlock*>(node->GetItem())->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"root", "a", "a1", "b1"}));
}

TEST(SimulationModel, FixtureExportReadsAsTheEditorWroteIt) {
    std::string error;
    auto project = ReadModelText(ReadWholeFile(FixturePath("project.xml")), &error);
    ASSERT_NE(project, nullptr) << error;
    TAlgoBlock* boiler = project->FindById(2);
    ASSERT_NE(boiler, nullptr);
    EXPECT_STREQ(boiler->GetName(), "Boiler");
    TListItem* count = boiler->FindWatchItem("Count & more");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetTypeCode(), ptInt);
    // The item is listed in block 2 but its value belongs to parameter 13 of block 7: the block
    // that shows an item need not be the one that holds its value.
    EXPECT_EQ(count->GetBlockId(), 7);
    EXPECT_EQ(count->GetParId(), 13);
    EXPECT_TRUE(count->IsOutput());
    EXPECT_STREQ(boiler->FindWatchItem("Filter in")->GetUnits(), "C");
}

// Every prefix of a valid export, and the export with its last byte changed,
// must be refused without leaking or crashing; the whole one reads.
void ExpectPrefixesFail(const std::string& text) {
    // Without this check a text that is broken anyway would pass all that follows.
    ASSERT_NE(ReadModelText(text), nullptr);
    // Line ends after the last tag do not count: without them the document is already complete.
    // The longest prefix tried lacks just the final ">", the shortest is empty.
    size_t end = text.rfind('>');
    for (size_t n = 0; n < end + 1; ++n) {
        // New in each round, so that the message of an earlier prefix cannot stand in for a
        // missing one.
        std::string error;
        EXPECT_EQ(ReadModelText(text.substr(0, n), &error), nullptr) << n;
        EXPECT_FALSE(error.empty());
    }
    std::string cut = text.substr(0, end) + "<";
    EXPECT_EQ(ReadModelText(cut), nullptr);
}

TEST(SimulationModel, EveryPrefixOfTheFixtureFailsCleanly) {
    ExpectPrefixesFail(ReadWholeFile(FixturePath("project.xml")));
}

TEST(SimulationModel, EveryPrefixOfTheSampleExportFailsCleanly) {
    ExpectPrefixesFail(ReadWholeFile((SourceDir() / "data/samples/simulation.xml").string()));
}

}  // namespace
