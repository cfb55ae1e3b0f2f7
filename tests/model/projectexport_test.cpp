/*
 * Compares project exports with expected texts: the compilation export, the simulation export and
 * the plain-text description. The fixture builds a block tree in a temporary folder and gathers
 * messages and device rows, so a test can check the written file, what was reported and which
 * files remain. A compilation export goes through temporary list files that bring web-panel and
 * alarm entries to the master, and some tests put obstacles in their way. The date and the decimal
 * separator are fixed because they show up in the output, and the separator is shared state that a
 * test must put back.
 */
#include "model/projectexport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "model/checks.h"
#include "model/devicetable.h"
#include "model/exportids.h"
#include "model/messagelist.h"
#include "model/valuetext.h"
#include "tests/model/projecttree.h"
#include "tests/model/testenvironment.h"
#include "tests/support/runprogram.h"

namespace {

using P = TProjectTree;

const char* const kHeader = "<?xml version='1.0' encoding='Windows-1251' ?>\n";

// Takes the names of files and folders alike, not below the top level; a set makes the order in
// which the system lists them irrelevant.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A tree in a temporary folder, the date fixed at 17 June 2024 and a comma
// as the decimal separator, as the editor has it after start-up.
class Exports : public ::testing::Test {
  protected:
    // 1718625600 is noon UTC on that day. With the zone at UTC0 the local date does not depend on
    // the machine, and it is exported as 170624.
    Exports() : Epoch("SOURCE_DATE_EPOCH", "1718625600"), Zone("TZ", "UTC0") {
        SetDecimalSeparator(',');
        Tree.Project().SetProjectDir(Folder.Path());
        Tree.Project().SetFunctionName("MAIN");
    }

    // Master 1 with F (A a constant 2.5, B fed by the device input DI, Q
    // feeding the device output DO); slave 2 with G, whose Q is on the web
    // panel and the alarms; a model device 3.
    void MakeTwoDevices() {
        Tree.Project().SetDeviceName("Plant");
        TAlgoBlock& master = Tree.AddDevice(Tree.Project(), 1, nrMaster);
        master.SetDeviceName("Boiler <1> & co");
        master.SetModification("M2");
        TAlgoBlock& f = Tree.AddFunction(master);
        P::Par(f, "A").SetConst(true);
        // A point is accepted here although the separator is a comma; the value is exported as
        // 2,5.
        ASSERT_TRUE(P::Par(f, "A").SetValueText("2.5"));
        P::Connect(P::Par(master, "DI"), P::Par(f, "B"));
        P::Connect(P::Par(f, "Q"), P::Par(master, "DO"));
        P::AddList(master, "Settings");
        P::Enter(P::Par(f, "Q"), "Settings", "Out & more");
        P::Join(P::Par(f, "Q"), xWebPanel, "Sum");
        P::Join(P::Par(f, "Q"), xAlarms, "Sum high");

        TAlgoBlock& slave = Tree.AddDevice(Tree.Project(), 2);
        TAlgoBlock& g = Tree.AddFunction(slave);
        // The device's web-panel list, which is checked, names it by ParName.
        P::Par(g, "Q").SetParName("Flow");
        P::Join(P::Par(g, "Q"), xWebPanel, "Flow");
        P::Join(P::Par(g, "Q"), xAlarms, "Low flow");

        TAlgoBlock& model = Tree.AddDevice(Tree.Project(), 3, nrSlave, true);
        Tree.AddFunction(model);
    }

    // The result of the export is checked with EXPECT, so the file is read back even after a
    // failure and the caller's comparison reports too.
    std::string CompileExport(const std::string& name = "X0.des") {
        std::string error;
        EXPECT_TRUE(WriteCompilationExport(Tree.Project(), emCompilation, Folder / name,
                                           {Messages, Devices}, &error))
            << error;
        return ReadWholeFile(Folder / name);
    }

    // Members are initialized in this order and destroyed in reverse, so the environment is fixed
    // before the tree exists and outlives it.
    TEnvironment Epoch;
    TEnvironment Zone;
    TTempFolder Folder;
    TProjectTree Tree;
    TMessageList Messages;
    TDeviceTable Devices;
};

// The name must be given already escaped. p is the parameter's number and b that of the block
// holding it, as in 6 and 3 for Q of F.
std::string Item(const std::string& name, int p, int b, const char* type, const char* io) {
    return "\n<T>\n<N>" + name + "</N>\n<P>" + std::to_string(p) + "</P>\n<B>" +
           std::to_string(b) + "</B>\n<D>0</D>\n<t>" + type + "</t>\n<i>" + io + "</i></T>";
}

TEST_F(Exports, CompilationExportOfMasterAndSlave) {
    MakeTwoDevices();
    // Numbers follow the tree: project 1, master 2, F 3 with its pins 4 to 6, then the master's
    // own pins 7 to 9, and the slave from 10. B names DI as 7 before Q appears as 6, so the
    // numbers cannot be handed out at first mention. The master carries the web-panel and alarm
    // entries of both devices, and an alarm from the slave gets its network number in front, 02_;
    // the slave's own alarm list has no such prefix.
    std::string expected = std::string(kHeader) +
        "\n<A>\n<I>1</I>\n<T>FUNCTION</T>\n<F>MAIN</F>"
        "\n<A>\n<I>2</I>\n<T>DEVICE</T>\n<F>CTRL</F>"
        "\n<A>\n<I>3</I>\n<T>FUNCTION</T>\n<F>ADD</F>"
        "\n<P>\n<I>4</I>\n<N>A</N>\n<C>TRUE</C>\n<V>2,5</V></P>"
        "\n<P>\n<I>5</I>\n<N>B</N>\n<V>0</V>\n<P>7</P>\n<B>2</B></P>"
        "\n<P>\n<I>6</I>\n<N>Q</N>\n<V>0</V></P></A>"
        "\n<P>\n<I>7</I>\n<N>DI</N>\n<V>FALSE</V></P>"
        "\n<P>\n<I>8</I>\n<N>DO</N>\n<V>FALSE</V>\n<P>6</P>\n<B>3</B></P>"
        "\n<P>\n<I>9</I>\n<N>S</N></P>"
        "\n<N>Boiler &lt;1&gt; &amp; co\tPlant</N>\n<M>M2</M>\n<Y>MASTER</Y>\n<D>170624</D>"
        "\n<U>1</U>\n<K>TRUE</K>"
        "\n<L>\n<N>Settings</N>" + Item("Out &amp; more", 6, 3, "float", "output") + "</L>"
        "\n<L>\n<N>__WEBPANEL</N>" + Item("Sum", 6, 3, "float", "output") +
        Item("Flow", 14, 11, "float", "output") + "</L>"
        "\n<L>\n<N>__ALARMS</N>" + Item("Sum high", 6, 3, "float", "output") +
        Item("02_Low flow", 14, 11, "float", "output") + "</L>"
        "\n<E>\n<L>DI</L>\n<D>0</D>\n<P>7</P></E>\n<E>\n<L>DO</L>\n<D>1</D>\n<P>8</P></E></A>"
        "\n<A>\n<I>10</I>\n<T>DEVICE</T>\n<F>CTRL</F>"
        "\n<A>\n<I>11</I>\n<T>FUNCTION</T>\n<F>ADD</F>"
        "\n<P>\n<I>12</I>\n<N>A</N>\n<V>0</V></P>"
        "\n<P>\n<I>13</I>\n<N>B</N>\n<V>0</V></P>"
        "\n<P>\n<I>14</I>\n<N>Q</N>\n<V>0</V></P></A>"
        "\n<P>\n<I>15</I>\n<N>DI</N>\n<V>FALSE</V></P>"
        "\n<P>\n<I>16</I>\n<N>DO</N>\n<V>FALSE</V></P>"
        "\n<P>\n<I>17</I>\n<N>S</N></P>"
        "\n<N>Dev2\tPlant</N>\n<Y>SLAVE</Y>\n<D>170624</D>\n<U>2</U>\n<K>TRUE</K>"
        "\n<L>\n<N>__ALARMS</N>" + Item("Low flow", 14, 11, "float", "output") + "</L>"
        "\n<E>\n<L>DI</L>\n<D>0</D>\n<P>15</P></E>\n<E>\n<L>DO</L>\n<D>1</D>\n<P>16</P></E></A>"
        "</A>";
    EXPECT_EQ(CompileExport(), expected);

    // G's open inputs are released; the model device is not looked at.
    ASSERT_EQ(Messages.GetLines().size(), 2u);
    // F adds no warning: its A is constant and its B is connected.
    EXPECT_EQ(Messages.GetWarningCount(), 2);
    EXPECT_EQ(Messages.GetLines()[0].Text,
              "Warning: /p/Dev2.ab: in block Adder (sums) pin A is released");
    EXPECT_EQ(Devices.GetProjectFileName(), Folder / "X0.des");
    ASSERT_EQ(Devices.GetRows().size(), 2u);
    EXPECT_EQ(Devices.GetRows()[0].FileName, "Dev1.ab");
    EXPECT_EQ(Devices.GetRows()[1].NetNum, 2);
    // The list files are gone.
    EXPECT_EQ(FilesIn(Folder.Path()), std::set<std::string>{"X0.des"});
}

TEST_F(Exports, NetworkChecksFollowThePinLines) {
    // Network number 0 is out of range and the default role is slave, so the one device gives both
    // an error and the missing-master warning, after the two open pins.
    Tree.AddFunction(Tree.AddDevice(Tree.Project(), 0));
    CompileExport();
    std::vector<std::string> lines;
    for (const auto& line : Messages.GetLines()) lines.push_back(line.Text);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Warning: /p/Dev0.ab: in block Adder (sums) pin A is released",
                         "Warning: /p/Dev0.ab: in block Adder (sums) pin B is released",
                         "Error: Error in the device 0. Network number must be greater than 0",
                         "Warning: No master device in the project"}));
    EXPECT_FALSE(Messages.CanContinue());
}

TEST_F(Exports, ListErrorOfADevice) {
    TAlgoBlock& device = Tree.AddDevice(Tree.Project(), 1, nrMaster);
    P::AddList(device, "L");
    TAlgoBlock& f = Tree.AddFunction(device);
    P::Enter(P::Par(f, "Q"), "L", "x");
    P::Enter(P::Par(device, "DO"), "L", "x");
    CompileExport();
    ASSERT_EQ(Messages.GetErrorCount(), 1);
    EXPECT_EQ(Messages.GetLines().back().Text,
              "Error: Duplicate parameter name \"x\" in list  L device 1 (Dev1)");
}

TEST_F(Exports, SecondExportTakesTheNextNumberAndListFilesTheirOwn) {
    Tree.AddDevice(Tree.Project(), 1, nrMaster);
    // A file of the user's under the first web-panel name stays as it is.
    WriteWholeFile(Folder / "X0.ses", "mine");
    const TExportReport report{Messages, Devices};
    // X0.des is taken after the first call, so the second goes on to X1.des. X0.ses does not push
    // the export to another number: the list files look for a free name of their own.
    EXPECT_EQ(ExportForCompilation(Tree.Project(), emCompilation, report), Folder / "X0.des");
    EXPECT_EQ(ExportForCompilation(Tree.Project(), emCompilation, report), Folder / "X1.des");
    EXPECT_EQ(FilesIn(Folder.Path()), (std::set<std::string>{"X0.des", "X0.ses", "X1.des"}));
    EXPECT_EQ(ReadWholeFile(Folder / "X0.ses"), "mine");
    // Equal contents show that the first export changed nothing in the tree that reaches the
    // second.
    EXPECT_EQ(ReadWholeFile(Folder / "X0.des"), ReadWholeFile(Folder / "X1.des"));
    EXPECT_TRUE(Messages.CanContinue());
}

TEST_F(Exports, AnExportThatCannotBeWrittenSaysSoAndLeavesNothing) {
    MakeTwoDevices();
    // A folder in the export's place: everything is written, the last step
    // fails.
    std::filesystem::create_directory(Folder / "X0.des");
    std::string error;
    EXPECT_FALSE(WriteCompilationExport(Tree.Project(), emCompilation, Folder / "X0.des",
                                        {Messages, Devices}, &error));
    EXPECT_NE(error.find("X0.des"), std::string::npos) << error;
    EXPECT_FALSE(Messages.CanContinue());
    EXPECT_EQ(Messages.GetLines().back().Kind, svError);
    // X0.des here is the folder made above; the temporary files written before the failure have
    // been removed.
    EXPECT_EQ(FilesIn(Folder.Path()), std::set<std::string>{"X0.des"});

    // Into a folder that does not exist: no path.
    Tree.Project().SetProjectDir(Folder / "none");
    // These functions return the path they wrote, so an empty text means failure.
    EXPECT_EQ(ExportForCompilation(Tree.Project(), emCompilation, {Messages, Devices}), "");
    EXPECT_EQ(ExportForSimulation(Tree.Project(), {Messages, Devices}), "");
}

// A folder in which no free name can be looked up (a file where the folder
// should be, a name longer than the system takes): an error line, no path
// and nothing written, instead of a search without end.
TEST_F(Exports, AFolderWhoseNamesCannotBeLookedUpStopsTheExport) {
    MakeTwoDevices();
    WriteWholeFile(Folder / "plain", "x");
    // The second name has 300 letters, more than the usual limit of 255 for one path part.
    for (const std::string& folder : {Folder / "plain", Folder / std::string(300, 'n')}) {
        Tree.Project().SetProjectDir(folder);
        TMessageList messages;
        EXPECT_EQ(ExportForCompilation(Tree.Project(), emCompilation, {messages, Devices}), "");
        ASSERT_FALSE(messages.GetLines().empty()) << folder;
        EXPECT_EQ(messages.GetLines().back().Kind, svError);
        EXPECT_NE(messages.GetLines().back().Text.find("X0.des"), std::string::npos)
            << messages.GetLines().back().Text;
        std::string error;
        EXPECT_FALSE(WriteCompilationExport(Tree.Project(), emCompilation, folder + "/out.des",
                                            {messages, Devices}, &error));
        // The export's name is given this time, so the first lookup that fails is for the
        // web-panel list file: the error names X0.ses and not out.des.
        EXPECT_NE(error.find("X0.ses"), std::string::npos) << error;
    }
    EXPECT_EQ(FilesIn(Folder.Path()), std::set<std::string>{"plain"});
    EXPECT_EQ(ReadWholeFile(Folder / "plain"), "x");
}

TEST_F(Exports, AListFileThatCannotBeWrittenIsAnErrorButTheExportIsWritten) {
    MakeTwoDevices();
    // X0.sesA is the name the alarm list file would take. The folder inside keeps the obstacle
    // from being removed as an empty folder.
    std::filesystem::create_directories(Folder / "X0.sesA/keep");
    std::string written = CompileExport();
    EXPECT_NE(written.find("<N>__ALARMS</N>\n<T>\n<N>Sum high</N>"), std::string::npos);
    // The slave's alarms reach the master through the list file and are lost with it; the master's
    // own, Sum high, are written directly. The export itself succeeds, but the error makes
    // CanContinue false.
    EXPECT_EQ(written.find("02_Low flow"), std::string::npos);
    EXPECT_FALSE(Messages.CanContinue());
    EXPECT_EQ(Messages.GetErrorCount(), 1);
    // The folder in the way is no temporary file of the export's.
    EXPECT_EQ(FilesIn(Folder.Path()), (std::set<std::string>{"X0.des", "X0.sesA"}));
}

TEST_F(Exports, ModelDevicesAreSimulatedButNotCompiled) {
    TAlgoBlock& model = Tree.AddDevice(Tree.Project(), 3, nrMaster, true);
    model.SetFunctionName("MODEL");
    CompileExport();
    std::string path = ExportForSimulation(Tree.Project(), {Messages, Devices});
    // The simulation export has one fixed name, so a later one takes the place of an earlier one.
    EXPECT_EQ(path, Folder / "!simu!.tmp");
    EXPECT_EQ(ReadWholeFile(Folder / "X0.des").find("MODEL"), std::string::npos);
    EXPECT_NE(ReadWholeFile(path).find("<F>MODEL</F>"), std::string::npos);
}

TEST_F(Exports, SimulationExportWithTheWatchPart) {
    TAlgoBlock& device = Tree.AddDevice(Tree.Project(), 2);
    // Without a device name the file path is written as the name: /p/Dev2.ab instead of Dev2.
    device.SetDeviceName("");
    TAlgoBlock& f = Tree.AddFunction(device);
    P::Par(f, "A").SetConst(true);
    ASSERT_TRUE(P::Par(f, "A").SetValueText("2.5"));
    P::Connect(P::Par(f, "Q"), P::Par(device, "DO"));
    P::Par(device, "S").SetStringValue("a<b");
    P::Join(P::Par(f, "A"), xWatch, "Gain");
    P::Join(P::Par(f, "Q"), xWatch, "Sum");
    // The simulator refuses a STRING on the watch list.
    P::Join(P::Par(device, "S"), xWatch, "Text");
    Tree.AddDevice(Tree.Project(), 3, nrSlave, true);

    std::string error;
    ASSERT_TRUE(WriteSimulationExport(Tree.Project(), Folder / "sim", {Messages, Devices}, &error))
        << error;
    // The model device is written here, from number 10 on. Role, date and network number, which
    // the compilation export gives, do not appear, and the watch list stands ahead of the device's
    // name with A as Gain and Q as Sum.
    EXPECT_EQ(ReadWholeFile(Folder / "sim"),
              std::string(kHeader) +
                  "\n<A>\n<I>1</I>\n<T>FUNCTION</T>\n<F>MAIN</F>"
                  "\n<A>\n<I>2</I>\n<T>DEVICE</T>\n<F>CTRL</F>"
                  "\n<A>\n<I>3</I>\n<T>FUNCTION</T>\n<F>ADD</F>"
                  "\n<P>\n<I>4</I>\n<N>A</N>\n<C>TRUE</C>\n<V>2,5</V></P>"
                  "\n<P>\n<I>5</I>\n<N>B</N>\n<V>0</V></P>"
                  "\n<P>\n<I>6</I>\n<N>Q</N>\n<V>0</V></P></A>"
                  "\n<P>\n<I>7</I>\n<N>DI</N>\n<V>FALSE</V></P>"
                  "\n<P>\n<I>8</I>\n<N>DO</N>\n<V>FALSE</V>\n<P>6</P>\n<B>3</B></P>"
                  "\n<P>\n<I>9</I>\n<N>S</N>\n<V>a&lt;b</V></P>"
                  "\n<L>\n<N>__WATCH</N>" + Item("Gain", 4, 3, "float", "input") +
                  Item("Sum", 6, 3, "float", "output") + "</L>"
                  "\n<N>/p/Dev2.ab</N></A>"
                  "\n<A>\n<I>10</I>\n<T>DEVICE</T>\n<F>CTRL</F>"
                  "\n<P>\n<I>11</I>\n<N>DI</N>\n<V>FALSE</V></P>"
                  "\n<P>\n<I>12</I>\n<N>DO</N>\n<V>FALSE</V></P>"
                  "\n<P>\n<I>13</I>\n<N>S</N></P>"
                  "\n<N>Dev3</N></A></A>");
    // One warning, for the open B. No missing master is reported, although there is none: the
    // network checks belong to the compilation export.
    ASSERT_EQ(Messages.GetLines().size(), 1u);
    EXPECT_EQ(Messages.GetLines()[0].Text,
              "Warning: /p/Dev2.ab: in block Adder (sums) pin B is released");
    EXPECT_TRUE(Devices.GetRows().empty());
    EXPECT_EQ(Devices.GetProjectFileName(), Folder / "sim");
}

TEST_F(Exports, ABlockBelowTheDevicesWritesItsOwnWatchPart) {
    TAlgoBlock& device = Tree.AddDevice(Tree.Project(), 2);
    TAlgoBlock& group = Tree.AddContainer(device);
    group.SetFileName("/p/Group.ab");
    P::Join(P::Par(Tree.AddFunction(group), "Q"), xWatch, "Sum");
    group.SetProjectDir(Folder.Path());
    const struct {
        bool ExtraLists;
        const char* Tail;
    } rows[] = {
        {true, "\n<L>\n<N>__WATCH</N>\n<T>\n<N>Sum</N>\n<P>5</P>\n<B>2</B>\n<D>0</D>"
               "\n<t>float</t>\n<i>output</i></T></L>\n<N>/p/Group.ab</N></A>"},
        {false, "\n<P>\n<I>7</I>\n<N>O</N>\n<V>0</V></P></A>"},
    };
    for (const auto& row : rows) {
        // The lists are not put back, so this row has to stay last.
        if (!row.ExtraLists) group.SetExtraLists(nullptr);
        std::string path = ExportForSimulation(group, {Messages, Devices});
        ASSERT_EQ(path, Folder / "!simu!.tmp");
        std::string written = ReadWholeFile(path);
        // Without this, a text shorter than the tail would make the unsigned subtraction wrap and
        // substr throw.
        ASSERT_GE(written.size(), std::strlen(row.Tail));
        EXPECT_EQ(written.substr(written.size() - std::strlen(row.Tail)), row.Tail);
    }
}

TEST_F(Exports, ADeviceBelowTheExportedBlockHoldsTheOnlyWatchPart) {
    TAlgoBlock& group = Tree.AddContainer(Tree.Project());
    Tree.AddDevice(group, 2);
    group.SetProjectDir(Folder.Path());
    std::string written = ReadWholeFile(ExportForSimulation(group, {Messages, Devices}));
    // The device writes its name though its watch list is empty; the group
    // then writes nothing.
    EXPECT_EQ(written.find("<L>"), std::string::npos);
    ASSERT_NE(written.find("<N>Dev2</N></A>"), std::string::npos);
    // The group is 1, the device 2 and its pins 3 to 5, so number 6 is the group's first pin. It
    // follows the device at once, with no watch part of the group's in between.
    EXPECT_EQ(written.find("<N>Dev2</N></A>") + std::strlen("<N>Dev2</N></A>"),
              written.find("\n<P>\n<I>6</I>"));
}

TEST_F(Exports, WatchListWithARepeatedNameIsAnError) {
    TAlgoBlock& device = Tree.AddDevice(Tree.Project(), 2);
    TAlgoBlock& f = Tree.AddFunction(device);
    P::Join(P::Par(f, "A"), xWatch, "T");
    P::Join(P::Par(f, "Q"), xWatch, "T");
    ExportForSimulation(Tree.Project(), {Messages, Devices});
    EXPECT_EQ(Messages.GetLines().back().Text,
              "Error: Duplicate parameter name \"T\" in list  Watch list device 2 (Dev2)");
}

TEST_F(Exports, ListFileItems) {
    MakeTwoDevices();
    TAlgoBlock& master = *Tree.Project().GetItems();
    // On the web panel only, the master's own output is no alarm.
    P::Join(P::Par(master, "DI"), xWebPanel, "Input");
    // One ids object serves both texts: Flow and its block get 5 and 6 from the panel, and the
    // alarms find the same numbers again.
    TExportIds ids;
    std::ostringstream panel, alarms, none;
    WriteWebPanelItems(Tree.Project(), panel, Tree.Project().GetExtraLists(), ids);
    WriteAlarmItems(Tree.Project(), alarms, Tree.Project().GetExtraLists(), ids);
    WriteWebPanelItems(Tree.Project(), none, nullptr, ids);
    // Numbers in the order asked for: the web panel first names DI and its
    // block; the model device's block is visited too.
    EXPECT_EQ(panel.str(), Item("Input", 1, 2, "bool", "input") + Item("Sum", 3, 4, "float", "output") +
                               Item("Flow", 5, 6, "float", "output"));
    // Sum high is missing because the alarm items are gathered from devices other than the master.
    EXPECT_EQ(alarms.str(), Item("02_Low flow", 5, 6, "float", "output"));
    EXPECT_EQ(none.str(), "");
}

// The text from the first [ to the first ] is cut, once, and not unless the ] comes after: A[1][2]
// keeps [2], and A]1[2] stays whole because its first ] precedes the [.
TEST(ExportTexts, BracketedPartOfANameIsLeftOut) {
    const struct {
        const char* Name;
        const char* Exported;
    } rows[] = {
        {"IN[3]", "IN"}, {"A[1]B", "AB"},   {"A[1", "A[1"},   {"A]1[", "A]1["},
        {"[x]", ""},     {"A[1][2]", "A[2]"}, {"PLAIN", "PLAIN"}, {"A]1[2]", "A]1[2]"},
    };
    for (const auto& row : rows) EXPECT_EQ(StripBracketedPart(row.Name), row.Exported) << row.Name;
}

// A parameter of one type, as a block would hold it.
class TTypedPar : public TPars {
  public:
    explicit TTypedPar(TParType type) : TPars(nullptr, 0, 0) { SetType(type); }
};

// A float is widened to double and written with 15 significant digits, so 0.1f shows its rounding
// as 0,100000001490116, and 2^50, which has 16 digits, turns to an exponent. Times and dates hold
// their decimal digits as hex digits: 0x0930 is 09:30. An impossible one is replaced, 24:00 by
// 0000 and 31 February by 0101, and the corrected word is stored back into the parameter.
TEST(ExportTexts, ValueTexts) {
    const struct {
        TParType Type;
        int32_t Value;
        char Separator;
        const char* Text;
        int32_t Kept;  // the value word afterwards
    } rows[] = {
        {ptBool, 1, ',', "TRUE", 1},
        {ptBool, 0x100, ',', "FALSE", 0x100},  // the lowest byte decides
        {ptInt, -20, ',', "-20", -20},
        {ptFloat, 0x40200000, ',', "2,5", 0x40200000},    // 2.5
        {ptFloat, 0x3F000000, '.', "0.5", 0x3F000000},    // 0.5
        {ptFloat, 0x3DCCCCCD, ',', "0,100000001490116", 0x3DCCCCCD},  // 0.1f
        {ptFloat, 0x58800000, ',', "1,12589990684262E+15", 0x58800000},  // 2^50
        {ptFloat, 0x38D1B717, ',', "9,99999974737875E-05", 0x38D1B717},  // 1e-4f
        {ptFloat, static_cast<int32_t>(0xC1A40000), ',', "-20,5", static_cast<int32_t>(0xC1A40000)},
        {ptTime, 0x0930, ',', "0930", 0x0930},
        {ptTime, 0x2400, ',', "0000", 0},
        {ptTime, 0x1260, ',', "0000", 0},
        {ptDate, 0x3102, ',', "0101", 0x0101},
        {ptDate, 0x2902, ',', "2902", 0x2902},
        {ptDate, 0x150A, ',', "150A", 0x150A},  // month bytes 0x0A..0x0F pass
        {ptDate, 0x0013, ',', "0101", 0x0101},
    };
    for (const auto& row : rows) {
        SetDecimalSeparator(row.Separator);
        TTypedPar par(row.Type);
        par.SetValue(row.Value);
        EXPECT_EQ(ExportValueText(par), row.Text) << std::hex << row.Value;
        EXPECT_EQ(par.GetValue(), row.Kept) << std::hex << row.Value;
    }
    // Other tests expect the comma, and the separator outlives this one.
    SetDecimalSeparator(',');
    TTypedPar text(ptString);
    text.SetStringValue("x & y");
    // The text comes back unescaped; replacing markup characters is left to the code that writes
    // the file.
    EXPECT_EQ(ExportValueText(text), "x & y");
}

TEST_F(Exports, PlainTextDescription) {
    TAlgoBlock& device = Tree.AddDevice(Tree.Project(), 1, nrMaster);
    device.SetDeviceName("Boiler");
    TAlgoBlock& f = Tree.AddFunction(device);
    Tree.AddContainer(device);
    P::Par(f, "A").SetConst(true);
    ASSERT_TRUE(P::Par(f, "A").SetValueText("2.5"));
    P::Connect(P::Par(device, "DI"), P::Par(f, "B"));
    P::Connect(P::Par(f, "Q"), P::Par(device, "DO"));
    P::AddList(device, "Settings");
    P::Enter(P::Par(f, "Q"), "Settings", "Out \"1\"").SetUnits("C");

    std::string error;
    ASSERT_TRUE(WriteCompilationExport(Tree.Project(), emPlainText, Folder / "X0.des",
                                       {Messages, Devices}, &error))
        << error;
    // Blocks come before the device that holds them and are named by a path of indexes, one longer
    // per level: device _0_0, its block _0_0_0. Values have a point although a comma is set,
    // quotes are escaped with a backslash, and S has no VALUE because its text is empty.
    EXPECT_EQ(ReadWholeFile(Folder / "X0.des"),
              "ALGOBLOCK.ADD._0_0_0\n{\n"
              "\tPARAMETER = A\n\t{\n\t\tIO = INPUT;\n\t\tTYPE = FLOAT;\n\t\tCONST = TRUE;\n"
              "\t\tVALUE = \"2.5\";\n\t}\n"
              "\tPARAMETER = B\n\t{\n\t\tIO = INPUT;\n\t\tTYPE = FLOAT;\n\t\tVALUE = \"0\";\n"
              "\t\tSOURCE = DEVICE.CTRL._0_0.DI;\n\t}\n"
              "\tPARAMETER = Q\n\t{\n\t\tIO = OUTPUT;\n\t\tTYPE = FLOAT;\n\t\tVALUE = \"0\";\n\t}\n"
              "\tDEVICE = DEVICE.CTRL._0_0;\n}\n"
              "DEVICE.CTRL._0_0\n{\n"
              "\tNAME = \"Boiler\";\n\tTYPE = MASTER;\n\tDATE = 170624;\n\tNETNUM = 1;\n"
              "\tPARAMETER = DI\n\t{\n\t\tIO = INPUT;\n\t\tTYPE = BOOL;\n\t\tVALUE = \"FALSE\";\n\t}\n"
              "\tPARAMETER = DO\n\t{\n\t\tIO = OUTPUT;\n\t\tTYPE = BOOL;\n\t\tVALUE = \"FALSE\";\n"
              "\t\tSOURCE = ALGOBLOCK.ADD._0_0_0.Q;\n\t}\n"
              "\tPARAMETER = S\n\t{\n\t\tIO = INPUT;\n\t\tTYPE = STRING;\n\t}\n"
              "\tLIST = 0\n\t{\n\t\tNAME = \"Settings\";\n"
              "\t\tITEM = \"Out \\\"1\\\"\"\n\t\t{\n\t\t\tSOURCE = ALGOBLOCK.ADD._0_0_0.Q;\n"
              "\t\t\tUNITS = \"C\";\n\t\t\tDOT = 0;\n\t\t\tTYPE = FLOAT;\n\t\t\tIO = OUTPUT;\n\t\t}\n"
              "\t}\n"
              "}\n");
    // No checks, no list files; the device is listed and a comma is in
    // force again.
    EXPECT_TRUE(Messages.GetLines().empty());
    EXPECT_EQ(FilesIn(Folder.Path()), std::set<std::string>{"X0.des"});
    ASSERT_EQ(Devices.GetRows().size(), 1u);
    EXPECT_EQ(GetDecimalSeparator(), ',');
}

}  // namespace
