/*
 * Builds small project trees in memory, runs the project checks on them and compares what comes
 * out: message texts, the block a message points at, return values and found sources. Message
 * cases are rows of a table; a row builds its tree, calls the checks and hands back the blocks
 * that its expected lines index. The signal tests start at a parameter and walk back to whatever
 * feeds it, over one tree wired by a fixture, and then break single ends of that tree. The prefix
 * test places blocks at different depths and compares the text put before their names. Trees are
 * never shared between tests or rows, so a case may damage its own freely.
 */
#include "model/checks.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/devicelists.h"
#include "model/messagelist.h"
#include "tests/model/projecttree.h"

namespace {

using P = TProjectTree;

// Text is compared whole, with the leading "Error: " or "Warning: " and any double spaces, so a
// change of wording in a check has to be repeated here.
struct TExpectedLine {
    std::string Text;
    // Index of the block the line leads to among the blocks the case names
    // (-1: none).
    int32_t Object;
};

// One case: builds its tree, runs its checks and names the blocks the
// lines may lead to.
struct TMessageCase {
    const char* Name;
    // The pointers returned lead into the tree passed in and are good only while that tree lives.
    // Their order matters, because Object counts in it: for {5, 0} index 0 is the device numbered
    // 5 and index 1 the device numbered 0.
    std::function<std::vector<TAlgoBlock*>(TProjectTree&, TMessageList&)> Run;
    std::vector<TExpectedLine> Lines;
};

// The checks a written parameter gets, as the exports run them.
void CheckPars(TMessageList& messages, TAlgoBlock& block) {
    // The source is looked up afresh for each parameter and handed to the check, which therefore
    // judges the wiring as it stands at the time of the call. A block whose chain is empty adds no
    // messages.
    for (TPars* par = block.GetPars(); par; par = ChainNext(par))
        CheckParameter(messages, block, *par, FindSignalSource(*par));
}

// The list check of one device, as the compilation export runs it.
void CheckLists(TMessageList& messages, TAlgoBlock& device) {
    // The check reads entries gathered beforehand, so a change to the tree after gathering would
    // go unseen. A new local for each call also keeps entries of an earlier call out.
    TGatheredLists gathered;
    GatherDeviceLists(device, gathered);
    TListWriter::CheckDeviceLists(messages, device, gathered);
}

// Adds the devices straight under the project, in the order given, so a position in the braces is
// also the index a row uses as Object. The addresses are kept while more devices are added, which
// relies on blocks staying where they are in memory. No role is passed, and such devices do not
// count as masters.
std::vector<TAlgoBlock*> Devices(TProjectTree& tree, std::initializer_list<int32_t> numbers) {
    std::vector<TAlgoBlock*> devices;
    for (int32_t number : numbers) devices.push_back(&tree.AddDevice(tree.Project(), number));
    return devices;
}

const TMessageCase kMessageCases[] = {
    {"range below",
     [](TProjectTree& t, TMessageList& m) {
         // 5 is in range and 0 is not, so the line must point at index 1. A check that named the
         // first device of the tree instead of the offending one would fail here.
         auto d = Devices(t, {5, 0});
         CheckNetworkNumbers(m, t.Project());
         return d;
     },
     {{"Error: Error in the device 0. Network number must be greater than 0", 1}}},
    {"range above, a second bad device not reported",
     [](TProjectTree& t, TMessageList& m) {
         // 64 is the highest number that passes and 65 the first that fails. The 0 behind it is
         // bad as well, so a single expected line shows that the check ends at its first finding.
         auto d = Devices(t, {64, 65, 0, 1});
         CheckNetworkNumbers(m, t.Project());
         return d;
     },
     {{"Error: Error in the device 65. Network number must be less or equal than 64", 1}}},
    {"range: 1 and 64 pass, models and devices inside devices are not looked at",
     [](TProjectTree& t, TMessageList& m) {
         auto d = Devices(t, {1, 64});
         // The last argument makes this device a model, which the range check passes over;
         // otherwise its 0 would be reported. The same goes for 99, which sits inside device 1.
         // The 64 in the container is looked at but is in range.
         t.AddDevice(t.Project(), 0, nrSlave, true);
         t.AddDevice(*d[0], 99);
         t.AddDevice(t.AddContainer(t.Project()), 64);
         CheckNetworkNumbers(m, t.Project());
         return d;
     },
     {}},
    {"range: a device inside a plain container is found",
     [](TProjectTree& t, TMessageList& m) {
         // The group is no device, so the walk goes on into it. The vector is filled by hand
         // because Devices adds under the project only.
         TAlgoBlock& group = t.AddContainer(t.Project());
         std::vector<TAlgoBlock*> d{&t.AddDevice(group, 70)};
         CheckNetworkNumbers(m, t.Project());
         return d;
     },
     {{"Error: Error in the device 70. Network number must be less or equal than 64", 0}}},
    {"duplicates: reported once, for the first repeated number in tree order",
     [](TProjectTree& t, TMessageList& m) {
         // Both 7 and 3 occur twice, yet one line is expected. 7 comes first whether one goes by
         // the earliest number that has a twin (position 1 against 2) or by the earliest repeat
         // met (position 3 against 4). The message concerns a number and not one block, hence the
         // -1.
         auto d = Devices(t, {4, 7, 3, 7, 3});
         CheckDuplicateNetworkNumbers(m, t.Project());
         return d;
     },
     {{"Error: Duplicate network number 7", -1}}},
    {"duplicates: a model does not count",
     [](TProjectTree& t, TMessageList& m) {
         auto d = Devices(t, {3, 4});
         // Both numbers are repeated, but out of the check's reach: this 3 belongs to a model, and
         // the 4 below sits inside device 3.
         t.AddDevice(t.Project(), 3, nrSlave, true);
         t.AddDevice(*d[0], 4);
         CheckDuplicateNetworkNumbers(m, t.Project());
         return d;
     },
     {}},
    {"masters: none",
     [](TProjectTree& t, TMessageList& m) {
         auto d = Devices(t, {1, 2});
         CheckMasters(m, t.Project());
         return d;
     },
     {{"Warning: No master device in the project", -1}}},
    {"masters: two, one of them a model",
     [](TProjectTree& t, TMessageList& m) {
         // Models do count here, unlike in the two number checks: one real master and one model
         // make two, which is over the limit.
         t.AddDevice(t.Project(), 1, nrMaster);
         t.AddDevice(t.Project(), 2, nrMaster, true);
         CheckMasters(m, t.Project());
         return std::vector<TAlgoBlock*>{};
     },
     {{"Error: More than 1 master device in the project", -1}}},
    {"masters: one, and one inside a device that is not counted",
     [](TProjectTree& t, TMessageList& m) {
         // The second master lies inside the first. Counting does not go into devices, so the
         // total stays at one and neither message appears.
         TAlgoBlock& master = t.AddDevice(t.Project(), 1, nrMaster);
         t.AddDevice(master, 2, nrMaster);
         CheckMasters(m, t.Project());
         return std::vector<TAlgoBlock*>{};
     },
     {}},
    {"network checks in their order",
     [](TProjectTree& t, TMessageList& m) {
         // 80 is out of range, occurs twice and belongs to no master, so all three checks have
         // something to say. The range error does not stop the checks after it, and it names only
         // the first of the two devices.
         auto d = Devices(t, {80, 80});
         RunNetworkChecks(m, t.Project());
         return d;
     },
     {{"Error: Error in the device 80. Network number must be less or equal than 64", 0},
      {"Error: Duplicate network number 80", -1},
      {"Warning: No master device in the project", -1}}},
    {"signal and const",
     [](TProjectTree& t, TMessageList& m) {
         // Pin A has a line and the const flag, and the two exclude each other. Pin B has the flag
         // alone, which counts as supplied and keeps it from being reported as released. The
         // source block is not passed to CheckPars, so its own unfed inputs add no lines.
         TAlgoBlock& device = t.AddDevice(t.Project(), 3);
         TAlgoBlock& source = t.AddFunction(device);
         TAlgoBlock& block = t.AddFunction(device);
         P::Connect(P::Par(source, "Q"), P::Par(block, "A"));
         P::Par(block, "A").SetConst(true);
         P::Par(block, "B").SetConst(true);
         CheckPars(m, block);
         return std::vector<TAlgoBlock*>{&block};
     },
     {{"Error: /p/Dev3.ab: in block Adder (sums) pin A is both signal and const", 0}}},
    {"released pins: an input whose list exists is supplied, one without is released",
     [](TProjectTree& t, TMessageList& m) {
         // List names are looked up on the device around the block, and this one has just
         // "Setpoints". Pin A of the first block names it and counts as supplied; pin A of the
         // other block names "Elsewhere", which the device lacks, and is released. The const flag
         // keeps the other block's pin B quiet.
         TAlgoBlock& device = t.AddDevice(t.Project(), 3);
         P::AddList(device, "Setpoints");
         TAlgoBlock& block = t.AddFunction(device);
         P::Par(block, "A").SetListName("Setpoints");
         P::Par(block, "B").SetListName("");
         CheckPars(m, block);
         TAlgoBlock& other = t.AddFunction(device);
         P::Par(other, "A").SetListName("Elsewhere");
         P::Par(other, "B").SetConst(true);
         CheckPars(m, other);
         return std::vector<TAlgoBlock*>{&block, &other};
     },
     {{"Warning: /p/Dev3.ab: in block Adder (sums) pin B is released", 0},
      {"Warning: /p/Dev3.ab: in block Adder (sums) pin A is released", 1}}},
    {"released pins: containers, the project block and blocks outside devices",
     [](TProjectTree& t, TMessageList& m) {
         // Nothing feeds the pins of the group, yet neither it nor the project block gives a
         // warning, so both lines come from the loose block. Its pin A names list "L", but that
         // list belongs to device 3 and the block stands outside it, so the name does not supply
         // the pin.
         TAlgoBlock& device = t.AddDevice(t.Project(), 3);
         P::AddList(device, "L");
         TAlgoBlock& group = t.AddContainer(device);
         CheckPars(m, group);
         CheckPars(m, t.Project());
         TAlgoBlock& loose = t.AddFunction(t.Project());
         P::Par(loose, "A").SetListName("L");
         CheckPars(m, loose);
         return std::vector<TAlgoBlock*>{&loose};
     },
     {{"Warning: /p/Plant.m.ab: in block Adder (sums) pin A is released", 0},
      {"Warning: /p/Plant.m.ab: in block Adder (sums) pin B is released", 0}}},
    {"list errors: a duplicate in a parameter list",
     [](TProjectTree& t, TMessageList& m) {
         TAlgoBlock& device = t.AddDevice(t.Project(), 3);
         P::AddList(device, "Setpoints");
         TAlgoBlock& block = t.AddFunction(device);
         // Two different pins enter one list under the same name T1. The check compares names and
         // does not care that the parameters differ.
         for (const char* pin : {"A", "B"}) P::Enter(P::Par(block, pin), "Setpoints", "T1");
         CheckLists(m, device);
         return std::vector<TAlgoBlock*>{};
     },
     {{"Error: Duplicate parameter name \"T1\" in list  Setpoints device 3 (Dev3)", -1}}},
    {"list errors: an unnamed entry",
     [](TProjectTree& t, TMessageList& m) {
         TAlgoBlock& device = t.AddDevice(t.Project(), 9);
         P::AddList(device, "Hours");
         // This puts DI into the list without giving it a parameter name, whereas P::Enter would
         // set both. The entry is gathered all the same, and the check then finds it unnamed.
         P::Par(device, "DI").SetListName("Hours");
         CheckLists(m, device);
         return std::vector<TAlgoBlock*>{};
     },
     {{"Error: Unnamed parameter in list  Hours device 9 (Dev9)", -1}}},
    {"list errors: a renaming extra list is checked, a plain one is not",
     [](TProjectTree& t, TMessageList& m) {
         TAlgoBlock& device = t.AddDevice(t.Project(), 2);
         TAlgoBlock& block = t.AddFunction(device);
         // Each of these three lists now holds "same" twice, and the first CheckLists call must
         // accept that. Repeats on the watch list are the business of a separate check,
         // CheckWatchList.
         for (const char* pin : {"A", "B"}) {
             P::Join(P::Par(block, pin), xArchive, "same");
             P::Join(P::Par(block, pin), xWatch, "same");
             P::Join(P::Par(block, pin), xUpperLevel, "same");
         }
         CheckLists(m, device);
         // Now the alarm list gets a repeat, and the second call reports it. Both calls write to
         // the same messages, so a line from the first one would upset the count too. The text
         // says "Alarms", the label of the list, and not its internal name "_ALARMS".
         P::Join(P::Par(block, "A"), xAlarms, "Overheat");
         P::Join(P::Par(block, "B"), xAlarms, "Overheat");
         CheckLists(m, device);
         return std::vector<TAlgoBlock*>{};
     },
     {{"Error: Duplicate parameter name \"Overheat\" in list  Alarms device 2 (Dev2)", -1}}},
};

TEST(ProjectChecks, MessagesWordForWord) {
    for (const TMessageCase& row : kMessageCases) {
        SCOPED_TRACE(row.Name);
        // The tree has to outlive the blocks and the messages that point into it, so all of them
        // are made anew in each round.
        TProjectTree tree;
        TMessageList messages;
        std::vector<TAlgoBlock*> blocks = row.Run(tree, messages);
        // This must stop the test rather than go on, because the loop below uses one index for
        // both lists and would read past the shorter one. The rows after a failing count are then
        // not run.
        ASSERT_EQ(messages.GetLines().size(), row.Lines.size());
        for (size_t i = 0; i < row.Lines.size(); ++i) {
            const TMessageLine& line = messages.GetLines()[i];
            EXPECT_EQ(line.Text, row.Lines[i].Text);
            int32_t object = row.Lines[i].Object;
            // A negative index expects a message that leads to no block. Otherwise at() throws if
            // a row names an index beyond what its Run returned, where plain indexing would read
            // outside the vector.
            EXPECT_EQ(line.Object, object < 0 ? nullptr : blocks.at(object));
        }
    }
}

TEST(ProjectChecks, CountMastersAddsToTheCounter) {
    TProjectTree tree;
    tree.AddDevice(tree.Project(), 1, nrMaster);
    tree.AddDevice(tree.AddContainer(tree.Project()), 2, nrMaster, true);
    tree.AddDevice(tree.Project(), 3);
    // Starting at 5 tells adding from setting: the master and the model master inside a container
    // bring it to 7, and device 3 has no master role. A function that reset the counter would give
    // 2.
    int32_t counter = 5;
    CountMasters(tree.Project(), counter);
    EXPECT_EQ(counter, 7);
}

TEST(ProjectChecks, ChecksSayWhetherTheyFoundSomething) {
    TProjectTree tree;
    TMessageList messages;
    tree.AddDevice(tree.Project(), 3);
    // True means nothing was found. Afterwards a second 3 breaks the duplicate check and a 0
    // breaks the range check, so each returns false and adds one error, two in total.
    EXPECT_TRUE(CheckNetworkNumbers(messages, tree.Project()));
    EXPECT_TRUE(CheckDuplicateNetworkNumbers(messages, tree.Project()));
    tree.AddDevice(tree.Project(), 3);
    tree.AddDevice(tree.Project(), 0);
    EXPECT_FALSE(CheckNetworkNumbers(messages, tree.Project()));
    EXPECT_FALSE(CheckDuplicateNetworkNumbers(messages, tree.Project()));
    EXPECT_EQ(messages.GetErrorCount(), 2);
}

// Signal and line sources over one tree:
//
//   project
//     D (device 1: DI, DO bound to terminals)
//       F0            plain block
//       C (container) I <- F0.Q by a line; inside: F1.A <- C.I by a line,
//                     F2.A linked to C.I, F3.A <- D.DI by a line,
//                     O <- F1.Q by a line
//       F4            A <- C.O by a line; B linked to F0.Q
//       E (container) I not fed; inside F5.A <- E.I
//       H (container) I not fed; inside F6.A linked to H.I
//     D.DO <- C.O by a line
class SignalSources : public ::testing::Test {
  protected:
    // Members are initialised in the order of their declarations below, whatever the order written
    // here. Tree has to come first because the blocks are made by it, and a container has to come
    // before the functions put into it: C before F1, F2 and F3, E before F5, H before F6. Moving a
    // declaration would use a reference before it is bound.
    SignalSources()
        : D(Tree.AddDevice(Tree.Project(), 1)),
          F0(Tree.AddFunction(D)),
          C(Tree.AddContainer(D)),
          F1(Tree.AddFunction(C)),
          F2(Tree.AddFunction(C)),
          F3(Tree.AddFunction(C)),
          F4(Tree.AddFunction(D)),
          E(Tree.AddContainer(D)),
          F5(Tree.AddFunction(E)),
          H(Tree.AddContainer(D)),
          F6(Tree.AddFunction(H)) {
        // Connect takes the source first and the receiver second. A container pin plays both
        // parts: C.I receives from F0.Q outside and is the source for F1.A inside, and that lets a
        // walk pass through the container.
        P::Connect(P::Par(F0, "Q"), P::Par(C, "I"));
        P::Connect(P::Par(C, "I"), P::Par(F1, "A"));
        P::Link(P::Par(C, "I"), P::Par(F2, "A"));
        P::Connect(P::Par(D, "DI"), P::Par(F3, "A"));
        P::Connect(P::Par(F1, "Q"), P::Par(C, "O"));
        P::Connect(P::Par(C, "O"), P::Par(F4, "A"));
        // Here the reading pin is given first, while for F2.A it is given second. Both rows expect
        // F0.Q, so a link is followed from the reading pin whichever way round it was made.
        P::Link(P::Par(F4, "B"), P::Par(F0, "Q"));
        P::Connect(P::Par(E, "I"), P::Par(F5, "A"));
        P::Link(P::Par(F6, "A"), P::Par(H, "I"));
        P::Connect(P::Par(C, "O"), P::Par(D, "DO"));
    }

    TProjectTree Tree;
    TAlgoBlock& D;
    TAlgoBlock& F0;
    TAlgoBlock& C;
    TAlgoBlock& F1;
    TAlgoBlock& F2;
    TAlgoBlock& F3;
    TAlgoBlock& F4;
    TAlgoBlock& E;
    TAlgoBlock& F5;
    TAlgoBlock& H;
    TAlgoBlock& F6;
};

TEST_F(SignalSources, WalkThroughLinesLinksAndContainerPins) {
    // Both walks go backwards. From F4.A a line leads to C.O, the line inside C leads on to F1.Q,
    // and there the walk ends because F1 is a plain block. F3.A ends at D.DI, since a device input
    // bound to a terminal is itself a source.
    const struct {
        const char* Name;
        TPars& Par;
        // What FindSignalSource must return. It is null for the container pins C.I and C.O
        // although lines feed them, while F1.A and F4.A behind them get the source at the far end.
        TPars* Signal;
        // What FindLineSource must return. It follows lines only: F2.A reaches F0.Q by a link
        // first, so Signal is set and this is null.
        TPars* Line;
    } rows[] = {
        {"container input pin", P::Par(C, "I"), nullptr, &P::Par(F0, "Q")},
        {"container output pin", P::Par(C, "O"), nullptr, &P::Par(F1, "Q")},
        {"through a container's input pin", P::Par(F1, "A"), &P::Par(F0, "Q"), &P::Par(F0, "Q")},
        {"link to a container pin fed by a line", P::Par(F2, "A"), &P::Par(F0, "Q"), nullptr},
        {"device input bound to a terminal", P::Par(F3, "A"), &P::Par(D, "DI"), &P::Par(D, "DI")},
        {"through a container's output pin", P::Par(F4, "A"), &P::Par(F1, "Q"), &P::Par(F1, "Q")},
        {"link to a plain block", P::Par(F4, "B"), &P::Par(F0, "Q"), nullptr},
        {"device output bound to a terminal", P::Par(D, "DO"), &P::Par(F1, "Q"), &P::Par(F1, "Q")},
        {"container pin that nothing feeds", P::Par(F5, "A"), nullptr, nullptr},
        {"link to a container pin that nothing feeds", P::Par(F6, "A"), nullptr, nullptr},
        {"unconnected input", P::Par(F0, "A"), nullptr, nullptr},
        {"output of a plain block", P::Par(F1, "Q"), nullptr, nullptr},
        {"device input itself", P::Par(D, "DI"), nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(FindSignalSource(row.Par), row.Signal);
        EXPECT_EQ(FindLineSource(row.Par), row.Line);
    }
}

TEST_F(SignalSources, WithoutItsTerminalAPinOfTheDeviceLeadsNowhere) {
    // The terminals decide whether a device pin counts as an end. Without them D.DO gets no
    // signal, though the line walk still finds F1.Q behind it. F3.A loses both results, because
    // D.DI is no longer accepted as a source by either walk.
    D.ClearTerminals();
    EXPECT_EQ(FindSignalSource(P::Par(D, "DO")), nullptr);
    EXPECT_EQ(FindLineSource(P::Par(D, "DO")), &P::Par(F1, "Q"));
    EXPECT_EQ(FindSignalSource(P::Par(F3, "A")), nullptr);
    EXPECT_EQ(FindLineSource(P::Par(F3, "A")), nullptr);
}

TEST_F(SignalSources, BrokenEndsLeadNowhere) {
    // An end without partner on the device input stops the walk there.
    P::Par(D, "DI").AddLink(new TLink);
    EXPECT_EQ(FindSignalSource(P::Par(F3, "A")), nullptr);
    EXPECT_EQ(FindLineSource(P::Par(F3, "A")), &P::Par(D, "DI"));  // lines only

    // A line that lost its source wins over a good link.
    P::Connect(P::Par(F0, "Q"), P::Par(F4, "B")).SetOwner1(nullptr);
    // The link from F4.B to F0.Q made by the fixture is still there and would give a source. Null
    // shows that the walk takes the line first and does not fall back to the link when that line
    // has no source end.
    EXPECT_EQ(FindSignalSource(P::Par(F4, "B")), nullptr);
    EXPECT_EQ(FindLineSource(P::Par(F4, "B")), nullptr);
}

TEST_F(SignalSources, AFeedbackLoopThroughAContainerEnds) {
    // G passes its input straight to its output inside, and its output is
    // fed back to its input outside: the walk from F7.A goes G.O, G.I, G.O...
    TAlgoBlock& G = Tree.AddContainer(D);
    TAlgoBlock& F7 = Tree.AddFunction(D);
    // These two lines join the same two pins in opposite directions, one inside G and one outside.
    // Going backwards therefore never meets the output of a plain block, and a walk that did not
    // notice the circle would not return. F7.B enters the same circle by a link. The answer has to
    // be null, not the pin where the walk gave up.
    P::Connect(P::Par(G, "I"), P::Par(G, "O"));
    P::Connect(P::Par(G, "O"), P::Par(G, "I"));
    P::Connect(P::Par(G, "O"), P::Par(F7, "A"));
    P::Link(P::Par(F7, "B"), P::Par(G, "O"));
    EXPECT_EQ(FindSignalSource(P::Par(F7, "A")), nullptr);
    EXPECT_EQ(FindLineSource(P::Par(F7, "A")), nullptr);
    EXPECT_EQ(FindSignalSource(P::Par(F7, "B")), nullptr);

    TMessageList messages;
    CheckPars(messages, F7);
    ASSERT_EQ(messages.GetLines().size(), 2u);  // both released: nothing feeds them
}

TEST(SignalSourceWalk, ALongChainOfPassThroughContainers) {
    // Twelve containers in a row, each passing its input to its output; the
    // last one's output feeds F.A. First fed by F0.Q, then fed back from the
    // last output.
    TProjectTree tree;
    TAlgoBlock& device = tree.AddDevice(tree.Project(), 1);
    TAlgoBlock& f0 = tree.AddFunction(device);
    TAlgoBlock& f = tree.AddFunction(device);
    std::vector<TAlgoBlock*> chain;
    // The walk from f.A passes two pins per container, 24 in all, before it reaches f0.Q. A guard
    // against loops that gave up after a small number of steps would wrongly return null here. The
    // first container has no predecessor, so its input stays unfed until the line kept in feed is
    // made.
    for (int i = 0; i < 12; ++i) {
        TAlgoBlock& group = tree.AddContainer(device);
        P::Connect(P::Par(group, "I"), P::Par(group, "O"));
        if (!chain.empty()) P::Connect(P::Par(*chain.back(), "O"), P::Par(group, "I"));
        chain.push_back(&group);
    }
    P::Connect(P::Par(*chain.back(), "O"), P::Par(f, "A"));
    TLine& feed = P::Connect(P::Par(f0, "Q"), P::Par(*chain.front(), "I"));
    EXPECT_EQ(FindSignalSource(P::Par(f, "A")), &P::Par(f0, "Q"));
    EXPECT_EQ(FindLineSource(P::Par(f, "A")), &P::Par(f0, "Q"));

    // Moving the source end of this one line closes the twelve containers into a ring and cuts
    // f0.Q off. f.A still hangs on the ring, so both walks go round it and must end with null.
    feed.SetOwner1(&P::Par(*chain.back(), "O"));
    EXPECT_EQ(FindSignalSource(P::Par(f, "A")), nullptr);
    EXPECT_EQ(FindLineSource(P::Par(f, "A")), nullptr);
}

TEST(DevicePrefix, SlavesNumberTheirAlarmNames) {
    TProjectTree tree;
    TAlgoBlock& master = tree.AddDevice(tree.Project(), 1, nrMaster);
    TAlgoBlock& slave = tree.AddDevice(tree.Project(), 3);
    TAlgoBlock& wide = tree.AddDevice(tree.Project(), 123);
    TAlgoBlock& inSlave = tree.AddFunction(slave);
    TAlgoBlock& deep = tree.AddFunction(tree.AddContainer(tree.AddContainer(slave)));
    TAlgoBlock& inMaster = tree.AddFunction(master);
    TAlgoBlock& holder = tree.AddListHolder(slave);
    TAlgoBlock& inHolder = tree.AddFunction(holder);
    TAlgoBlock& topHolder = tree.AddListHolder(tree.Project());
    TAlgoBlock& underTopHolder = tree.AddFunction(topHolder);
    TAlgoBlock& loose = tree.AddFunction(tree.Project());
    TAlgoBlock& plainDevice = tree.AddDevice(tree.Project(), 4);
    // The device itself keeps its prefix 04_, but a block inside it gets none: for blocks below,
    // the device counts only if it holds lists.
    plainDevice.SetHasLists(false);
    TAlgoBlock& inPlainDevice = tree.AddFunction(plainDevice);

    // The number is filled up to two digits but never cut: 3 gives 03_ and 123 gives 123_. Depth
    // makes no difference, as two containers down still gives 03_. A list holder passes on the
    // prefix of the slave it sits in and has none of its own, so at the top of the project it
    // gives an empty one.
    const struct {
        const char* Name;
        const TAlgoBlock& Block;
        const char* Prefix;
    } rows[] = {
        {"master", master, ""},
        {"slave", slave, "03_"},
        {"three digits", wide, "123_"},
        {"block in a slave", inSlave, "03_"},
        {"deep in a slave", deep, "03_"},
        {"block in the master", inMaster, ""},
        {"list holder without terminals", holder, "03_"},
        {"block in that holder", inHolder, "03_"},
        {"holder at the top", topHolder, ""},
        {"block below it", underTopHolder, ""},
        {"block outside devices", loose, ""},
        {"project", tree.Project(), ""},
        {"device that holds no lists", plainDevice, "04_"},
        {"block in it", inPlainDevice, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(GetDevicePrefix(row.Block), row.Prefix);
    }
}

}  // namespace
