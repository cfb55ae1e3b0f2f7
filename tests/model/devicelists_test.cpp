/*
 * Collects the entries of a device's lists from its tree, checks their names and writes them as
 * XML or text, comparing the output exactly. Gathering comes first, because checking and writing
 * work on the gathered lists together with the device's own list chains. Gathered lists stand in a
 * fixed order, parameter lists before extra lists, and the writer's tabs refer to them by that
 * index. After a change to the tree the lists are gathered again into an empty object. The
 * ListWriting fixture supplies a device with known entries and a folder for the files a master
 * takes in.
 */
#include "model/devicelists.h"

#include <gtest/gtest.h>

#include <sstream>

#include "model/checks.h"
#include "model/exportids.h"
#include "model/extralist.h"
#include "model/messagelist.h"
#include "tests/model/projecttree.h"
#include "tests/support/runprogram.h"

namespace {

using P = TProjectTree;

// Drops the parameter pointers, so that names and their order can be compared as plain strings.
std::vector<std::string> EntryNames(const TNamedPars& list) {
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry.first);
    return names;
}

TEST(DeviceLists, EntriesComeInWalkOrder) {
    TProjectTree tree;
    TAlgoBlock& device = tree.AddDevice(tree.Project(), 2);
    P::AddList(device, "L");
    TAlgoBlock& c1 = tree.AddContainer(device);
    TAlgoBlock& g1 = tree.AddFunction(c1);
    TAlgoBlock& g2 = tree.AddFunction(c1);
    TAlgoBlock& c2 = tree.AddFunction(device);
    // Entered in a mixed-up order, so that the result can only come from the walk. The walk takes
    // the contents of a block before its own pins: g1 and g2 inside c1, then c1 itself, then c2,
    // and the device's DI last. Within g2, A comes before B although B was entered first.
    const struct {
        TPars& Par;
        const char* Name;
    } entries[] = {
        {P::Par(device, "DI"), "d"}, {P::Par(c2, "A"), "c2"}, {P::Par(c1, "I"), "c1"},
        {P::Par(g2, "B"), "g2b"},    {P::Par(g2, "A"), "g2a"}, {P::Par(g1, "Q"), "g1"},
    };
    for (const auto& entry : entries) P::Enter(entry.Par, "L", entry.Name);

    TGatheredLists gathered;
    GatherDeviceLists(device, gathered);
    EXPECT_EQ(gathered.Names, (std::vector<std::string>{"L", "_WATCH", "_WEBPANEL", "_ALARMS",
                                                        "_ARCHIVE", "_UPPERLEVEL"}));
    ASSERT_EQ(gathered.Lists.size(), 6u);
    EXPECT_EQ(EntryNames(gathered.Lists[0]),
              (std::vector<std::string>{"g1", "g2a", "g2b", "c1", "c2", "d"}));
    EXPECT_EQ(gathered.Lists[0][0].second, &P::Par(g1, "Q"));
    for (size_t i = 1; i < gathered.Lists.size(); ++i) EXPECT_TRUE(gathered.Lists[i].empty());

    // Every parameter passed knows its block by the block's header text.
    EXPECT_EQ(P::Par(g2, "Q").GetBlockName(), "ALGOBLOCK.ADD._0_0_0_1");
    // c1.O, device.S and g2.Q are in no list and still get their block's name, because gathering
    // sets it on whatever it passes. The digits are a path: the device is _0_0, c1 inside it
    // _0_0_0, and g2, the second block in c1, adds _1.
    EXPECT_EQ(P::Par(c1, "O").GetBlockName(), "ALGOBLOCK.GROUP._0_0_0");
    EXPECT_EQ(P::Par(device, "S").GetBlockName(), "DEVICE.CTRL._0_0");
    EXPECT_EQ(GetBlockHeaderText(g2), "ALGOBLOCK.ADD._0_0_0_1");
}

TEST(DeviceLists, AParameterListAndAnExtraListOfOneNameFillOneList) {
    TProjectTree tree;
    TAlgoBlock& device = tree.AddDevice(tree.Project(), 2);
    P::AddList(device, "_ARCHIVE");
    TAlgoBlock& block = tree.AddFunction(device);
    P::Enter(P::Par(block, "A"), "_ARCHIVE", "fromList");
    P::Join(P::Par(block, "B"), xArchive, "fromExtra");
    // B now has two names, and the archive must show the one given to P::Join, not this one.
    P::Par(block, "B").SetParName("parName");
    // The web panel names its members by their list name.
    P::Join(P::Par(block, "Q"), xWebPanel, "panelName");
    P::Par(block, "Q").SetParName("Flow");

    TGatheredLists gathered;
    GatherDeviceLists(device, gathered);
    ASSERT_EQ(gathered.Lists.size(), 6u);
    const std::vector<std::string> both{"fromList", "fromExtra"};
    // Index 0 is the parameter list, and behind it come watch, web panel, alarms, archive and
    // upper level, so the archive is index 4. Lists are filled by name, so both "_ARCHIVE" lists
    // get both entries. The web panel at index 2 shows Flow, the name set by SetParName, and not
    // "panelName".
    EXPECT_EQ(EntryNames(gathered.Lists[0]), both);
    EXPECT_EQ(EntryNames(gathered.Lists[4]), both);
    EXPECT_EQ(EntryNames(gathered.Lists[2]), std::vector<std::string>{"Flow"});
}

TEST(DeviceLists, WatchListOnlyWhenTheBlockHasOne) {
    TProjectTree tree;
    TAlgoBlock& device = tree.AddDevice(tree.Project(), 2);
    TAlgoBlock& block = tree.AddFunction(device);
    P::Join(P::Par(block, "A"), xWatch, "a");
    P::Join(P::Par(device, "DI"), xWatch, "di");
    TGatheredLists gathered;
    GatherWatchList(device, gathered);
    EXPECT_EQ(gathered.Names, std::vector<std::string>{"_WATCH"});
    ASSERT_EQ(gathered.Lists.size(), 1u);
    EXPECT_EQ(EntryNames(gathered.Lists[0]), (std::vector<std::string>{"a", "di"}));

    // This block has no extra lists at all. Gathering must cope with the null and add nothing, not
    // even an empty list called _WATCH.
    TAlgoBlock bare(nullptr, nullptr, false);
    bare.SetExtraLists(nullptr);
    TGatheredLists none;
    GatherWatchList(bare, none);
    EXPECT_EQ(none.size(), 0u);
}

TEST(DeviceLists, CheckFindsTheFirstEmptyOrRepeatedName) {
    // Names are taken from front to back and the first fault wins. In a, b, a, b the second a
    // comes before the second b; in a, "", a the empty name comes before the repeat; in x, y, y,
    // "" it is the other way round. Case counts, so A and a differ. When the list is good, the
    // caller's string is left as it was.
    const struct {
        std::vector<std::string> Names;
        bool Good;
        const char* Offending;
    } rows[] = {
        {{}, true, ""},
        {{"a", "b", "c"}, true, ""},
        {{"a", "b", "a", "b"}, false, "a"},
        {{"a", "", "a"}, false, ""},
        {{"x", "y", "y", ""}, false, "y"},
        {{"A", "a"}, true, ""},
    };
    // One parameter serves for all entries, since the check looks at names only.
    TPars par(nullptr, 0, 0);
    for (const auto& row : rows) {
        TNamedPars list;
        for (const std::string& name : row.Names) list.emplace_back(name, &par);
        std::string name = "unchanged";
        EXPECT_EQ(CheckGatheredList(list, name), row.Good);
        EXPECT_EQ(name, row.Good ? "unchanged" : row.Offending);
    }
}

TEST(DeviceLists, ChecksStopAtTheFirstFailingList) {
    TProjectTree tree;
    TAlgoBlock& device = tree.AddDevice(tree.Project(), 2);
    P::AddList(device, "First");
    P::AddList(device, "Second");
    TAlgoBlock& block = tree.AddFunction(device);
    // Three lists are faulty from here on: Second has an unnamed entry, the alarms hold x twice
    // and the watch list holds w twice. First is empty, which is no fault.
    P::Par(block, "A").SetListName("Second");  // unnamed
    P::Join(P::Par(block, "A"), xAlarms, "x");
    P::Join(P::Par(block, "B"), xAlarms, "x");
    P::Join(P::Par(block, "A"), xWatch, "w");
    P::Join(P::Par(block, "B"), xWatch, "w");

    TGatheredLists gathered;
    GatherDeviceLists(device, gathered);
    // name starts as "?" so that the empty string expected below can only have been written by the
    // check.
    std::string label, name = "?";
    EXPECT_FALSE(TListWriter::CheckLists(device.GetParLists(), device.GetExtraLists(), gathered,
                                         label, name));
    EXPECT_EQ(label, "Second");
    EXPECT_EQ(name, "");

    // Naming the entry removes the first fault, and the next check gets as far as the alarms. The
    // lists are gathered again because the old ones still hold the entry without its name.
    P::Par(block, "A").SetParName("named");
    gathered = TGatheredLists();
    GatherDeviceLists(device, gathered);
    EXPECT_FALSE(TListWriter::CheckLists(device.GetParLists(), device.GetExtraLists(), gathered,
                                         label, name));
    EXPECT_EQ(label, "Alarms");
    EXPECT_EQ(name, "x");

    TGatheredLists watch;
    GatherWatchList(device, watch);
    EXPECT_FALSE(TListWriter::CheckWatchList(device.GetExtraLists(), watch, label, name));
    EXPECT_EQ(label, "Watch list");
    EXPECT_EQ(name, "w");
}

// A master or slave with one function block F:
//   parameter lists "Empty" (no entries) and "Setpoints": F.A as T1 (units
//   C, one decimal) and the device's output DO as Out, fed by F.Q inside;
//   F.B (Flow) on the web panel and the alarm list (as Hot); F.A on the watch
//   list; the device's string S on the watch list.
class ListWriting : public ::testing::Test {
  protected:
    // The role also sets the network number: 1 for a master, 2 for a slave.
    TAlgoBlock& MakeDevice(TNetRole role) {
        TAlgoBlock& device = Tree.AddDevice(Tree.Project(), role == nrMaster ? 1 : 2, role);
        P::AddList(device, "Empty");
        P::AddList(device, "Setpoints");
        TAlgoBlock& f = Tree.AddFunction(device);
        TPars& a = P::Enter(P::Par(f, "A"), "Setpoints", "T1");
        a.SetUnits("C");
        a.SetDot(1);
        // P::Enter returns the parameter it entered, so DO becomes both the entry Out and the
        // receiver of the line. The entry and its source then differ: the list names DO, while the
        // value comes from F.Q.
        P::Connect(P::Par(f, "Q"), P::Enter(P::Par(device, "DO"), "Setpoints", "Out"));
        P::Par(f, "B").SetParName("Flow");
        P::Join(P::Par(f, "B"), xWebPanel, "panel");
        P::Join(P::Par(f, "B"), xAlarms, "Hot");
        P::Join(a, xWatch, "watchA");
        P::Join(P::Par(device, "S"), xWatch, "text");
        return device;
    }

    std::string WriteXml(TAlgoBlock& device, const std::string& webPanelPath, bool* read = nullptr) {
        TGatheredLists gathered;
        GatherDeviceLists(device, gathered);
        std::ostringstream out;
        // New ids for each call, so that numbering starts at 1 again and the expected texts can
        // hold fixed numbers.
        TExportIds ids;
        bool ok = Writer.WriteListsXml(device.GetParLists(), device.GetExtraLists(), gathered, out,
                                       webPanelPath, ids);
        if (read) *read = ok;
        return out.str();
    }

    TProjectTree Tree;
    TTempFolder Folder;
    TListWriter Writer;
};

// P and B are ids handed out in the order they are first asked for: F.A gets 1, block F gets 2,
// F.Q gets 3, and F.B in the alarm list gets 4. Out carries the number and block of its source
// F.Q, not those of DO. A change in the order of writing therefore changes these texts.
const char* const kSetpoints =
    "\n<L>\n<N>Setpoints</N>"
    "\n<T>\n<N>T1</N>\n<P>1</P>\n<B>2</B>\n<U>C</U>\n<D>1</D>\n<t>float</t>\n<i>input</i></T>"
    "\n<T>\n<N>Out</N>\n<P>3</P>\n<B>2</B>\n<D>0</D>\n<t>bool</t>\n<i>output</i></T></L>";
const char* const kHot =
    "\n<T>\n<N>Hot</N>\n<P>4</P>\n<B>2</B>\n<D>0</D>\n<t>float</t>\n<i>input</i></T>";

TEST_F(ListWriting, MasterTakesTheWebPanelAndAlarmFiles) {
    TAlgoBlock& device = MakeDevice(nrMaster);
    std::string panel = Folder / "X0.ses";
    // A master takes the web panel from this file alone, so its own entry Flow does not appear in
    // the XML. The alarm file has the same path with an A at the end, and its contents follow the
    // master's own alarms.
    WriteWholeFile(panel, "\n<T>\n<N>panel</N></T>");
    WriteWholeFile(panel + "A", "\n<T>\n<N>02_Cold</N></T>");
    bool read = false;
    EXPECT_EQ(WriteXml(device, panel, &read),
              std::string(kSetpoints) +
                  "\n<L>\n<N>__WEBPANEL</N>\n<T>\n<N>panel</N></T></L>"
                  "\n<L>\n<N>__ALARMS</N>" + kHot + "\n<T>\n<N>02_Cold</N></T></L>");
    EXPECT_TRUE(read);

    // Tabs: the parameter lists, then the extra lists but watch and upper level.
    ASSERT_EQ(Writer.GetTabs().size(), 5u);
    EXPECT_EQ(Writer.GetTabs()[1].ParList, ChainItemAt(device.GetParLists(), 1));
    // Tab and gathered index part ways after the parameter lists. Gathered are Empty 0, Setpoints
    // 1, watch 2, web panel 3, alarms 4, archive 5 and upper level 6. Watch gets no tab, so tab 2
    // leads to index 3. Empty has a tab although the XML leaves it out.
    EXPECT_EQ(Writer.GetTabs()[1].Gathered, 1u);
    EXPECT_EQ(Writer.GetTabs()[2].ExtraList->GetListName(), "_WEBPANEL");
    EXPECT_EQ(Writer.GetTabs()[2].Gathered, 3u);
    EXPECT_EQ(Writer.GetTabs()[4].ExtraList->GetListName(), "_ARCHIVE");
    EXPECT_EQ(Writer.GetWebPanelPath(), panel);
}

TEST_F(ListWriting, MasterWritesBothListsFromEmptyFiles) {
    TAlgoBlock& device = Tree.AddDevice(Tree.Project(), 1, nrMaster);
    std::string panel = Folder / "X0.ses";
    WriteWholeFile(panel, "");
    WriteWholeFile(panel + "A", "");
    // A master writes these two lists even with nothing in them, whereas a parameter list without
    // entries is dropped.
    EXPECT_EQ(WriteXml(device, panel),
              "\n<L>\n<N>__WEBPANEL</N></L>\n<L>\n<N>__ALARMS</N></L>");
}

TEST_F(ListWriting, SlaveNeverWritesItsWebPanel) {
    TAlgoBlock& device = MakeDevice(nrSlave);
    EXPECT_EQ(WriteXml(device, ""), std::string(kSetpoints) + "\n<L>\n<N>__ALARMS</N>" + kHot + "</L>");
}

TEST_F(ListWriting, AMissingListFileIsReported) {
    TAlgoBlock& device = MakeDevice(nrMaster);
    std::string panel = Folder / "X0.ses";
    // Starts as true, so the false below must come from the writer. A file that cannot be read
    // does not stop the writing: the web panel list still appears, just without entries.
    bool read = true;
    std::string written = WriteXml(device, panel, &read);
    EXPECT_FALSE(read);
    EXPECT_NE(written.find("<N>__WEBPANEL</N></L>"), std::string::npos);
    WriteWholeFile(panel, "");
    WriteXml(device, panel, &read);
    EXPECT_FALSE(read);  // the alarm file is missing still
}

TEST_F(ListWriting, AnEntryWhoseLineLeadsNowhereIsLeftOut) {
    TAlgoBlock& device = Tree.AddDevice(Tree.Project(), 2);
    P::AddList(device, "Only");
    P::AddList(device, "Mixed");
    TAlgoBlock& group = Tree.AddContainer(device);
    // Nothing feeds the group's output.
    P::Connect(P::Par(group, "O"), P::Enter(P::Par(device, "DO"), "Only", "lost"));
    // The entry "lost" goes by its line to the group's output, finds nothing there and is dropped,
    // which leaves list Only empty and so unwritten. It uses up no id either: kept gets 1, the
    // group 2 and fine 3.
    P::Enter(P::Par(group, "I"), "Mixed", "kept");
    P::Enter(P::Par(group, "O"), "Mixed", "fine");  // an output without a line names itself
    EXPECT_EQ(WriteXml(device, ""),
              "\n<L>\n<N>Mixed</N>"
              "\n<T>\n<N>kept</N>\n<P>1</P>\n<B>2</B>\n<D>0</D>\n<t>float</t>\n<i>input</i></T>"
              "\n<T>\n<N>fine</N>\n<P>3</P>\n<B>2</B>\n<D>0</D>\n<t>float</t>\n<i>output</i></T></L>");
}

TEST_F(ListWriting, WatchListLeavesOutStrings) {
    TAlgoBlock& device = MakeDevice(nrSlave);
    TGatheredLists gathered;
    GatherWatchList(device, gathered);
    ASSERT_EQ(gathered.Lists.size(), 1u);
    // Gathering keeps the string S; it is the writer that leaves it out.
    ASSERT_EQ(gathered.Lists[0].size(), 2u);
    std::ostringstream out;
    TExportIds ids;
    // Taking an id for the device first shows that numbering goes on from what is already handed
    // out: the device has 1, so F.A gets 2 and block F gets 3.
    ids.IdOf(&device);
    Writer.WriteWatchListXml(device.GetExtraLists(), gathered, out, ids);
    EXPECT_EQ(out.str(),
              "\n<L>\n<N>__WATCH</N>"
              "\n<T>\n<N>watchA</N>\n<P>2</P>\n<B>3</B>\n<U>C</U>\n<D>1</D>\n<t>float</t>\n<i>input</i></T></L>");
    ASSERT_EQ(Writer.GetTabs().size(), 1u);
    EXPECT_EQ(Writer.GetTabs()[0].ExtraList->GetListName(), "_WATCH");

    // Only strings: nothing to write.
    P::Par(*device.GetItems(), "A").SetExtraListInc(xWatch, false);
    // With F.A taken off, S is the one entry left, and it is not written. The list must then
    // vanish completely, heading included.
    gathered = TGatheredLists();
    GatherWatchList(device, gathered);
    std::ostringstream empty;
    Writer.WriteWatchListXml(device.GetExtraLists(), gathered, empty, ids);
    EXPECT_EQ(empty.str(), "");
}

TEST_F(ListWriting, TextBlocksForListsWithEntries) {
    TAlgoBlock& device = MakeDevice(nrMaster);
    TGatheredLists gathered;
    GatherDeviceLists(device, gathered);
    std::ostringstream out;
    // The writer calls this once per entry with the name in the list, the parameter entered and
    // the parameter that feeds it. An input is its own source, hence A<A, while the output DO is
    // traced back to Q.
    Writer.WriteListsText(device.GetParLists(), device.GetExtraLists(), gathered, out,
                          [](std::ostream& o, const std::string& name, const TPars& entry,
                             const TPars& source) {
                              o << "\t\t" << name << ' ' << entry.GetParameterName() << '<'
                                << source.GetParameterName() << '\n';
                          });
    // LIST = 1 is the position among the parameter lists: Empty is 0 and is skipped, but the
    // numbers do not close up. Extra lists are given by name instead. The web panel shows the
    // device's own Flow here, unlike in a master's XML, and the watch list is left out although it
    // has entries.
    EXPECT_EQ(out.str(),
              "\tLIST = 1\n\t{\n\t\tNAME = \"Setpoints\";\n"
              "\t\tT1 A<A\n\t\tOut DO<Q\n\t}\n"
              "\tLIST = _WEBPANEL\n\t{\n\t\tFlow B<B\n\t}\n"
              "\tLIST = _ALARMS\n\t{\n\t\tHot B<B\n\t}\n");
}

}  // namespace
