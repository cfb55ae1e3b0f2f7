/*
 * Drives a translator of XML block exports from reading to address layout and checks what each
 * stage leaves behind. Reading tests parse text straight into a block tree. Most others hand a
 * standard library and a small project to a translation object that runs the passes at once, then
 * look blocks, parameters and lists up by the numeric ids in the XML. Expected addresses follow
 * from area bases and type sizes, so changing the shared library fixture shifts many of them. One
 * portability test calls the passes by hand instead, because it inspects the project between them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/testname.h"
#include "tests/translator/fixture.h"
#include "translator/layout.h"
#include "xml/xmlreader.h"

namespace {

using gorlixtest::Document;
using gorlixtest::StandardLibrary;
using gorlixtest::TFiles;
using gorlixtest::TTranslation;

// Parses the text as an export and hands the tree to the caller; a refused export gives a null
// pointer. The name "export" passed to Load comes back as the "export: " prefix of error messages,
// which the keyword test checks. Pass a result only when the error matters.
std::unique_ptr<TAlgoBlock> Read(const std::string& text, TResult* result = nullptr) {
    std::istringstream in(text);
    std::unique_ptr<TAlgoBlock> root;
    TResult read = TAlgoBlock::Load(in, "export", root);
    if (result) *result = read;
    return root;
}

// One keyword case: the body is wrapped by Document before reading, and the refusal is a fragment
// that must occur somewhere in the error, not the whole message.
struct ReadCase {
    const char* name;
    const char* body;
    const char* refusal;  // nullptr: the export reads
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// Only the TEST_P cases use this fixture. They run under the prefix Keywords/, so the plain TESTs
// that share the suite name stay separate from them.
class GorlixExportRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(GorlixExportRead, RefusesTheWholeProjectOnABadKeyword) {
    const auto& c = GetParam();
    TResult result;
    auto root = Read(Document(c.body), &result);
    if (c.refusal == nullptr) {
        EXPECT_TRUE(result.Ok()) << result.Error;
        EXPECT_NE(root, nullptr);
    } else {
        EXPECT_FALSE(result.Ok());
        // A single bad keyword yields no tree at all, rather than one with the offending block
        // left out.
        EXPECT_EQ(root, nullptr);
        EXPECT_NE(result.Error.find(c.refusal), std::string::npos) << result.Error;
        // Searching backwards from position 0 can only match at the start, so this demands the
        // prefix and not just an occurrence.
        EXPECT_EQ(result.Error.rfind("export: ", 0), 0u) << result.Error;
    }
}

// Accepted and refused spellings come in pairs: keywords match in either case, while an unknown
// word is refused with the word quoted in the error. FullNames shows that the long element names
// are read as well as the one-letter ones used elsewhere. Unknown elements, unlike unknown keyword
// values, are skipped.
INSTANTIATE_TEST_SUITE_P(
    Keywords, GorlixExportRead,
    ::testing::Values(
        ReadCase{"TypeLowerCase", "<A><A><I>2</I><T>device</T></A></A>", nullptr},
        ReadCase{"TypeUnknown", "<A><A><I>2</I><T>MODULE</T></A></A>", "block 2: TYPE \"MODULE\""},
        ReadCase{"NetTypeLowerCase", "<A><A><T>DEVICE</T><Y>master</Y></A></A>", nullptr},
        ReadCase{"NetTypeUnknown", "<A><A><T>DEVICE</T><Y>BOSS</Y></A></A>", "NETTYPE \"BOSS\""},
        ReadCase{"TerminalLowerCase", "<A><E><L>do</L><D>0</D></E></A>", nullptr},
        ReadCase{"TerminalUnknown", "<A><E><L>DX</L><D>0</D></E></A>", "LIBNAME \"DX\""},
        ReadCase{"TerminalWithoutLibName", "<A><E><D>0</D></E></A>", "without LIBNAME"},
        ReadCase{"TerminalWithoutIndex", "<A><E><L>AI</L></E></A>", "AI without INDEX"},
        ReadCase{"FlagWords",
                 "<A><K>false</K><P><C>1</C><L>TRUE</L></P><P><C>0</C><L>False</L></P></A>",
                 nullptr},
        ReadCase{"FlagTranslated", "<A><P><C>ИСТИНА</C></P></A>",
                 "a flag is not TRUE, FALSE, 1 or 0"},
        ReadCase{"FlagYes", "<A><K>yes</K></A>", "a flag is not TRUE, FALSE, 1 or 0"},
        ReadCase{"UnknownElementsSkipped",
                 "<A><M>mod</M><S>x</S><L><N>l</N><T><t>int</t><i>input</i><Z/></T></L></A>",
                 nullptr},
        ReadCase{"FullNames",
                 "<PROJECT><ALGOBLOCK><ID>4</ID><TYPE>DEVICE</TYPE><NETTYPE>MASTER</NETTYPE>"
                 "<TERMINAL><LIBNAME>DI</LIBNAME><INDEX>1</INDEX></TERMINAL></ALGOBLOCK></PROJECT>",
                 nullptr}),
    NameFrom<&ReadCase::name>);

// The first inner block sets a date and the second leaves nearly everything out, so the second one
// shows the defaults.
TEST(GorlixExportRead, DefaultsAndTheEncodingOfTheFile) {
    auto root = Read(
        Document("<A><A><I>5</I><T>DEVICE</T><D>311226</D></A><A><I>6</I><T>DEVICE</T></A></A>"));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetEncoding(), "Windows-1251");
    // The outermost element has no id of its own, and -1 stands for that.
    EXPECT_EQ(root->GetID(), -1);
    EXPECT_TRUE(root->IsFunction());
    TAlgoBlock* dated = root->Blocks().At(0);
    // The six decimal digits are taken over as hexadecimal digits, two to a byte: 311226 becomes
    // 0x31, 0x12, 0x26. Reading it as a decimal number would give a different value.
    EXPECT_EQ(dated->GetDate(), 0x311226);
    TAlgoBlock* plain = root->Blocks().At(1);
    EXPECT_EQ(plain->GetDate(), 0x010102);
    EXPECT_EQ(plain->GetNetNum(), -1);
    EXPECT_TRUE(plain->IsSlave());
    EXPECT_TRUE(plain->IsMake());
    EXPECT_EQ(plain->GetParentBlock(), root.get());
    // A device counts as its own owner, so a lookup that starts at the device itself ends there
    // and does not go on to the parent.
    EXPECT_EQ(plain->OwningDevice(), plain);
    // Only the range is fixed here: zero is allowed and 65535 is not.
    EXPECT_GE(plain->GetBuildStamp(), 0);
    EXPECT_LT(plain->GetBuildStamp(), 65535);
}

TEST(GorlixExportRead, TerminalKindsAndListParents) {
    auto root =
        Read(Document("<A><E><L>di</L><D>1</D></E><E><L>Do</L><D>2</D></E><E><L>AI</L><D>3</D></E>"
                      "<E><L>ao</L><D>4</D></E><L><N>V</N><T><N>e</N></T></L></A>"));
    ASSERT_NE(root, nullptr);
    // Same order as the terminals in the document; the loop pairs them by position, so a new
    // terminal needs its kind inserted at the same place.
    const TTerminalKind kinds[] = {TTerminalKind::DI, TTerminalKind::DO, TTerminalKind::AI,
                                   TTerminalKind::AO};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(root->Terminals().At(i)->Kind(), kinds[i]);
        EXPECT_EQ(root->Terminals().At(i)->GetBlock(), root.get());
    }
    // Back pointers are set while reading, before any pass runs: the list knows its block and the
    // entry knows its list.
    TParList* list = root->Lists().At(0);
    EXPECT_EQ(list->GetBlock(), root.get());
    EXPECT_EQ(list->Items().At(0)->GetList(), list);
}

// Opens the given number of blocks, each inside the one before, and then closes them all. Ids run
// from 0 at the outside to depth - 1 at the inside, so Nested(900) has block 899 innermost. Each
// names function F, which lets binding keep it.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<A><I>" + std::to_string(i) + "</I><F>F</F>";
    for (int i = 0; i < depth; ++i) text += "</A>";
    return Document(text);
}

// The limit lies between the 900 levels accepted in the next test and the 5000 used here.
// Exceeding it has to come back as an ordinary read error with no tree.
TEST(GorlixExportRead, ADeeplyNestedExportFailsCleanly) {
    TResult result;
    auto root = Read(Nested(5000), &result);
    EXPECT_EQ(root, nullptr);
    EXPECT_NE(result.Error.find("nested deeper"), std::string::npos) << result.Error;
}

TEST(GorlixExportRead, ANestedExportWithinTheLimitRunsThroughEveryPass) {
    TTranslation run(StandardLibrary(), Nested(900));
    EXPECT_TRUE(run.RunResult().Ok());
    // Finding the innermost block shows that binding and the later passes went all the way down
    // without losing the chain.
    EXPECT_TRUE(run.HasBlock(899));
}

// Cuts one export at every byte, so the text packs in nested blocks, an entity, flags, a decimal
// comma, a list and a terminal. A construct added to the reader is covered here only if it is
// added to this text.
TEST(GorlixExportRead, EveryPrefixOfAnExportFailsOrReadsCleanly) {
    std::string text = Document(
        "<A><I>1</I><A><I>10</I><T>DEVICE</T><F>PLC-M</F><A><I>11</I><F>F</F>"
        "<P><I>111</I><N>IN</N><C>TRUE</C><V>1,5</V><P>7</P><B>8</B></P></A>"
        "<N>dev &amp; co</N><Y>MASTER</Y><D>010126</D><U>1</U><K>TRUE</K>"
        "<L><N>V</N><T><N>e</N><P>111</P><B>11</B><U>C</U><D>1</D><t>int</t></T></L>"
        "<E><L>DI</L><D>0</D><N>x</N><P>111</P></E></A></A>");
    int read = 0;
    // Both ends are included: length 0 is empty input and the last round is the complete document.
    for (std::size_t length = 0; length <= text.size(); ++length) {
        TResult result;
        auto root = Read(text.substr(0, length), &result);
        // The tree and the result have to agree for every cut: no tree beside an error, and no
        // success without a tree.
        EXPECT_EQ(root != nullptr, result.Ok());
        read += root != nullptr;
    }
    // Exactly one readable length also means that the document ends with its closing tag. Trailing
    // white space from Document could make a shorter prefix readable too.
    EXPECT_EQ(read, 1) << "only the whole document reads";
}

// Binding keeps what the library knows and what holds something it knows.
TEST(GorlixBinding, DropsUnknownLeavesAndBindsDevicesToDeviceTypes) {
    TTranslation run(StandardLibrary(), Document(R"(<A><I>1</I>
<A><I>2</I><F>NOSUCH</F></A>
<A><I>3</I><F>NOSUCH</F><A><I>4</I><F>F</F></A><A><I>5</I><F>NOSUCH</F></A></A>
<A><I>6</I><T>DEVICE</T><F>PLC-M</F><P><I>61</I><N>DI</N></P><P><I>62</I><N>XX</N></P></A>
<A><I>7</I><T>DEVICE</T><F>NODEV</F></A>
<A><I>8</I><T>DEVICE</T><F>PLC-S</F><P><I>81</I><N>DI</N></P></A>
</A>)"));
    // Blocks 2 and 3 name the same unknown function. Block 2 is a leaf and goes; block 3 stays
    // with a null entry because it contains block 4, which is known. Block 5, an unknown leaf
    // inside block 3, goes as well.
    EXPECT_FALSE(run.HasBlock(2));
    ASSERT_TRUE(run.HasBlock(3));
    EXPECT_EQ(run.Block(3).GetEntry(), nullptr);
    EXPECT_STREQ(run.Block(4).GetEntry()->GetName(), "F");
    EXPECT_FALSE(run.HasBlock(5));
    // A device whose type is unknown is dropped just like an unknown function leaf.
    EXPECT_FALSE(run.HasBlock(7));

    TLibrary& library = run.Library();
    // The name PLC-M is looked up in two separate lists, and a device has to be bound to the entry
    // of the device list.
    EXPECT_EQ(run.Block(6).GetEntry(), library.FindEntry("PLC-M", TLibList::Devices));
    EXPECT_NE(run.Block(6).GetEntry(), library.FindEntry("PLC-M", TLibList::Functions));
    // A device keeps the parameters that a function entry of its type declares.
    EXPECT_NE(run.Block(6).FindParameter(61), nullptr);
    EXPECT_EQ(run.Block(6).FindParameter(62), nullptr);
    // The same parameter name DI survives on the PLC-M device and is dropped on the PLC-S one, so
    // what is kept depends on the device type.
    EXPECT_EQ(run.Block(8).FindParameter(81), nullptr);

    // No block of this project uses either name, and neither can be found in the library after the
    // run.
    EXPECT_EQ(library.FindEntry("UNUSED", TLibList::Functions), nullptr);
    EXPECT_EQ(library.FindEntry("PLC-X", TLibList::Devices), nullptr);
    EXPECT_NE(library.FunctionInterface("F"), nullptr);

    // Devices keep their document order, and the dropped device 7 leaves no gap.
    ASSERT_EQ(run.Project().GetDevices().size(), 2u);
    EXPECT_EQ(run.Project().GetDevices()[0], &run.Block(6));
    EXPECT_EQ(run.Project().GetDevices()[1], &run.Block(8));
}

// A master (1) and a slave (2): the master reads a slave output through a
// link, shows a slave output in its list, and exposes channels.
const char* kMasterSlave = R"(<A><I>1</I>
<A><I>10</I><T>DEVICE</T><F>PLC-M</F>
  <A><I>11</I><F>F</F>
    <P><I>111</I><N>IN</N><P>211</P><B>21</B></P>
    <P><I>112</I><N>OUT</N></P>
    <P><I>113</I><N>FIN</N><V>2,5</V></P>
    <P><I>114</I><N>BOUT</N></P>
    <P><I>115</I><N>UNDECLARED</N></P>
  </A>
  <A><I>12</I><F>F</F><P><I>121</I><N>IN</N><P>112</P><B>11</B></P></A>
  <P><I>101</I><N>DI</N></P>
  <P><I>102</I><N>AO</N><P>112</P><B>11</B></P>
  <N>Master</N><Y>MASTER</Y><U>1</U>
  <L><N>VIEW</N>
    <T><N>in</N><P>113</P><B>11</B></T>
    <T><N>remote</N><P>212</P><B>21</B></T>
    <T><N>gone</N><P>999</P><B>11</B></T>
    <T><N>noblock</N><P>113</P></T>
  </L>
  <E><L>DI</L><D>3</D><P>101</P></E>
  <E><L>AO</L><D>2</D><P>102</P></E>
  <E><L>DO</L><D>1</D></E>
  <E><L>AI</L><D>0</D><P>555</P></E>
</A>
<A><I>20</I><T>DEVICE</T><F>PLC-S</F>
  <A><I>21</I><F>F</F><P><I>211</I><N>OUT</N></P><P><I>212</I><N>FOUT</N></P></A>
  <Y>SLAVE</Y><U>2</U>
</A>
</A>)";

// Follows links in both directions. In the XML the inner P of a parameter names the source
// parameter and B the block that holds it, so 111 reads 211 of block 21, which belongs to the
// other device.
TEST(GorlixResolution, LinksAcrossDevicesGetTheNetworkClass) {
    TTranslation run(StandardLibrary(), Document(kMasterSlave));
    TPars& fromSlave = run.Par(11, 111);
    TPars& slaveOut = run.Par(21, 211);
    EXPECT_EQ(fromSlave.Class(), TMemoryClass::N);
    ASSERT_EQ(fromSlave.Sources().size(), 1u);
    EXPECT_EQ(fromSlave.FirstSource(), &slaveOut);
    EXPECT_EQ(slaveOut.Targets(), std::vector<TPars*>{&fromSlave});
    EXPECT_FALSE(slaveOut.IsUnusedOutput());

    TPars& local = run.Par(12, 121);
    EXPECT_FALSE(local.HasClass()) << "a link within one device needs no variable of its own";
    EXPECT_EQ(local.FirstSource(), &run.Par(11, 112));
    // The two readers are input 121 and the device parameter 102; a device's own parameter counts
    // as a target like that of a block.
    EXPECT_EQ(run.Par(11, 112).Targets().size(), 2u) << "read by block 12 and by the device";

    // The library does not declare this name for F, so the parameter is gone before links are
    // resolved.
    EXPECT_EQ(run.Block(11).FindParameter(115), nullptr);
    // Nothing links to 114 and no list shows it, which is what makes an output unused.
    EXPECT_TRUE(run.Par(11, 114).IsUnusedOutput());
    EXPECT_EQ(run.Project().FindMaster(), &run.Block(10));
}

TEST(GorlixResolution, ListEntriesBindNumberAndMarkRemoteOnes) {
    TTranslation run(StandardLibrary(), Document(kMasterSlave));
    TParList& view = run.List(10, "VIEW");
    // Four entries were written. One names a missing parameter and one has no block id; both are
    // removed, and the remaining two move up to positions 0 and 1.
    ASSERT_EQ(view.Items().GetCount(), 2);
    TListItem* local = view.Items().At(0);
    TListItem* remote = view.Items().At(1);
    EXPECT_EQ(local->GetPar(), &run.Par(11, 113));
    EXPECT_FALSE(local->IsRemote());
    EXPECT_EQ(remote->GetPar(), &run.Par(21, 212));
    EXPECT_TRUE(remote->IsRemote());

    EXPECT_EQ(run.Par(11, 113).Class(), TMemoryClass::P)
        << "an unlinked input in a list is settable";
    // No link reads 212, so being shown in a list is enough to count as use. The parameter keeps
    // class O on its own device; only the entry on the master is marked remote.
    EXPECT_FALSE(run.Par(21, 212).IsUnusedOutput());
    EXPECT_EQ(run.Par(21, 212).Class(), TMemoryClass::O);
    EXPECT_EQ(run.Par(11, 113).GetListPosition(), 0);
    EXPECT_EQ(run.Par(21, 212).GetListPosition(), 1);
    EXPECT_EQ(run.Par(11, 112).GetListPosition(), -1);
}

TEST(GorlixResolution, TerminalsPutParametersOnChannels) {
    TTranslation run(StandardLibrary(), Document(kMasterSlave));
    const auto& terminals = run.Block(10).Terminals();
    // Of four terminals, only the one that names a missing parameter is removed. The one that
    // names none stays, so a null parameter is a valid state for later code.
    ASSERT_EQ(terminals.GetCount(), 3) << "the terminal of a missing parameter goes";
    EXPECT_EQ(terminals.At(0)->GetPar(), &run.Par(10, 101));
    EXPECT_EQ(terminals.At(1)->GetPar(), &run.Par(10, 102));
    EXPECT_EQ(terminals.At(2)->GetPar(), nullptr) << "a terminal without PARID stays unbound";

    TPars& input = run.Par(10, 101);
    EXPECT_EQ(input.GetIOIndex(), 3);
    EXPECT_EQ(input.Address(), 0x10 + 1 * 3) << "DILOC + BOOL size x channel";
    TPars& output = run.Par(10, 102);
    EXPECT_EQ(output.GetIOIndex(), 2);
    EXPECT_EQ(output.Address(), 0x40 + 4 * 2) << "AOLOC + FLOAT size x channel";

    std::ostringstream reference;
    EXPECT_TRUE(output.WriteReference(reference));
    // A parameter on a channel is written by kind and channel number, not as an element of a class
    // array.
    EXPECT_EQ(reference.str(), "AO(2)");
}

TEST(GorlixLayout, MasterAndSlaveAddressesByHand) {
    TTranslation run(StandardLibrary(), Document(kMasterSlave));
    ASSERT_TRUE(run.RunResult().Ok());
    TDeviceLayout* master = run.Block(10).GetLayout();
    ASSERT_NE(master, nullptr);
    // Temporary area from 0x100: class O INT (112), class N INT (111), one
    // FLOAT cell for the slave's output, then two timers of each F block.
    EXPECT_EQ(run.Par(11, 112).Address(), 0x100);
    EXPECT_EQ(run.Par(11, 111).Address(), 0x102);
    // The master keeps its own cell for the slave's output, so the entry's address differs from
    // that of the parameter, which lies at 0x202 on the slave.
    EXPECT_EQ(run.List(10, "VIEW").Items().At(1)->Address(), 0x104);
    EXPECT_EQ(master->TempSpanEnd, 0x108);
    // Blocks 11 and 12 are both of type F, with two timers each.
    EXPECT_EQ(master->TimerCount, 4);
    EXPECT_EQ(master->TimerAddress, 0x108);
    // The variables span 8 bytes, from 0x100 to 0x108, and four timers of 5 bytes follow, 28 bytes
    // in all.
    EXPECT_EQ(master->TempSize(), 8 + 4 * 5);
    // Saved area from 0x400: the settable FLOAT input.
    EXPECT_EQ(run.Par(11, 113).Address(), 0x400);
    // A local entry has no cell of its own and reports the address of its parameter.
    EXPECT_EQ(run.List(10, "VIEW").Items().At(0)->Address(), 0x400);
    EXPECT_EQ(master->StaticsTotal, 4);
    EXPECT_EQ(master->SavedSize(), 4);
    EXPECT_EQ(master->ClockSize(), 0);
    // A parameter read through a link within the device points at its source.
    EXPECT_EQ(run.Par(12, 121).Address(), 0x100);
    // Address follows the link to the source, while the own address is empty because the linked
    // input has no variable. Code that reserves storage has to tell the two apart.
    EXPECT_EQ(run.Par(12, 121).GetOwnAddress(), std::nullopt);

    TDeviceLayout* slave = run.Block(20).GetLayout();
    ASSERT_NE(slave, nullptr);
    // The slave is laid out on its own from 0x200: an INT of 2 bytes, a FLOAT of 4 bytes at 0x202,
    // then the timers at 0x206. Its single F block brings two timers, so the area takes 6 + 10 =
    // 16 bytes.
    EXPECT_EQ(run.Par(21, 211).Address(), 0x200);
    EXPECT_EQ(run.Par(21, 212).Address(), 0x202);
    EXPECT_EQ(slave->TimerAddress, 0x206);
    EXPECT_EQ(slave->TempSize(), 6 + 2 * 5);

    std::ostringstream reference;
    EXPECT_TRUE(run.Par(11, 111).WriteReference(reference));
    // The array name joins the type INT and the class N, and the index counts within that array
    // alone. That is why it is 0 although another INT, of class O, lies before it in memory.
    EXPECT_EQ(reference.str(), "INTARRN[0]");
}

// Having a class does not imply having a place: this unused output is of class O, yet it gets
// neither an address nor an index.
TEST(GorlixLayout, AParameterWithoutVariableHasNoAddress) {
    TTranslation run(StandardLibrary(), Document(kMasterSlave));
    TPars& unused = run.Par(11, 114);
    EXPECT_EQ(unused.Class(), TMemoryClass::O);
    EXPECT_EQ(unused.Address(), std::nullopt);
    EXPECT_EQ(unused.GetIndex(), -1);
    std::ostringstream reference;
    // A failed reference returns false and leaves the stream untouched, so the caller has nothing
    // to undo.
    EXPECT_FALSE(unused.WriteReference(reference));
    EXPECT_EQ(reference.str(), "");
}

// Expected addresses of the three plain outputs and of the alarm output. The last is compared only
// when the case has an alarm, so its 0 is a filler otherwise.
struct PlacementCase {
    const char* name;
    bool withAlarm;
    int out11, out12, fout11, alarmOut;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class GorlixLayoutOrder : public ::testing::TestWithParam<PlacementCase> {};

// Arrays of one class come before those of the next; within a class the
// types follow their numbers.
TEST_P(GorlixLayoutOrder, ClassesThenTypesInTreeOrder) {
    const auto& c = GetParam();
    // The alarm block comes last in the document on purpose: its array still has to come first,
    // which shows that class outweighs tree order.
    std::string alarm = c.withAlarm ? "<A><I>13</I><F>F</F><P><I>131</I><N>OUT</N></P></A>" : "";
    std::string alarmList = c.withAlarm ? "<L><N>ALARMS</N><T><P>131</P><B>13</B></T></L>" : "";
    TTranslation run(StandardLibrary(), Document(R"(<A><I>1</I><A><I>10</I><T>DEVICE</T><F>PLC-M</F>
<A><I>11</I><F>F</F><P><I>111</I><N>OUT</N></P><P><I>112</I><N>FOUT</N></P></A>
<A><I>12</I><F>F</F><P><I>121</I><N>OUT</N></P></A>)" +
                                                 alarm + R"(
<L><N>VIEW</N><T><P>111</P><B>11</B></T><T><P>112</P><B>11</B></T><T><P>121</P><B>12</B></T></L>
)" + alarmList + "</A></A>"));
    EXPECT_EQ(run.Par(11, 111).Address(), c.out11);
    EXPECT_EQ(run.Par(12, 121).Address(), c.out12);
    EXPECT_EQ(run.Par(11, 112).Address(), c.fout11);
    std::vector<TArrayDecl> expected;
    if (c.withAlarm) {
        EXPECT_EQ(run.Par(13, 131).Address(), c.alarmOut);
        EXPECT_EQ(run.Par(13, 131).Class(), TMemoryClass::A);
        expected.push_back({TMemoryClass::A, TLibParType::INT, 1, 0x100});
    }
    // The two INT outputs share one array although the list names the FLOAT between them; list
    // order does not decide placement.
    expected.push_back({TMemoryClass::O, TLibParType::INT, 2, c.out11});
    expected.push_back({TMemoryClass::O, TLibParType::FLOAT, 1, c.fout11});
    const auto& arrays = run.Block(10).GetLayout()->Arrays;
    // Comparing the sizes first also rules out declarations for classes or types without members,
    // and keeps the loop within both vectors.
    ASSERT_EQ(arrays.size(), expected.size());
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        EXPECT_EQ(arrays[i].Class, expected[i].Class) << i;
        EXPECT_EQ(arrays[i].Type, expected[i].Type) << i;
        EXPECT_EQ(arrays[i].Count, expected[i].Count) << i;
        EXPECT_EQ(arrays[i].Address, expected[i].Address) << i;
    }
}

// The alarm INT takes 2 bytes at 0x100, so each address of the first case reappears in the second
// one 2 higher.
INSTANTIATE_TEST_SUITE_P(
    Cases, GorlixLayoutOrder,
    ::testing::Values(PlacementCase{"OutputsOnly", false, 0x100, 0x102, 0x104, 0},
                      PlacementCase{"AlarmFirst", true, 0x102, 0x104, 0x106, 0x100}),
    NameFrom<&PlacementCase::name>);

// Lists nearly everything in VIEW so that a parameter without an address is missing one for its
// own reason and not because nobody uses it.
TEST(GorlixLayout, SavedAndClockAreasAndWhatIsNeverPlaced) {
    TTranslation run(StandardLibrary(), Document(R"(<A><I>1</I><A><I>10</I><T>DEVICE</T><F>PLC-M</F>
<A><I>11</I><F>F</F>
  <P><I>111</I><N>KEEP</N></P>
  <P><I>112</I><N>OUT</N><L>TRUE</L></P>
  <P><I>113</I><N>IN</N></P>
  <P><I>114</I><N>BIN</N></P>
  <P><I>115</I><N>FOUT</N><C>TRUE</C></P>
  <P><I>116</I><N>NOTAKE</N></P>
  <P><I>117</I><N>SOUT</N></P>
</A>
<A><I>12</I><F>F</F>
  <P><I>121</I><N>FIN</N><P>115</P><B>11</B></P>
  <P><I>122</I><N>IN</N><P>116</P><B>11</B></P>
  <P><I>123</I><N>SIN</N><P>117</P><B>11</B></P>
</A>
<L><N>VIEW</N><T><P>111</P><B>11</B></T><T><P>112</P><B>11</B></T><T><P>113</P><B>11</B></T>
<T><P>114</P><B>11</B></T><T><P>117</P><B>11</B></T></L>
</A></A>)"));
    // Saved area from 0x400: settable inputs (class P: BOOL, then INT), then
    // retained outputs (class R).
    EXPECT_EQ(run.Par(11, 114).Address(), 0x400);
    // The INT starts right behind the single BOOL byte, so no padding is inserted for alignment.
    EXPECT_EQ(run.Par(11, 113).Address(), 0x401);
    // Nothing on this parameter in the export asks for it to be retained; the class comes from
    // what the library declares for KEEP.
    EXPECT_EQ(run.Par(11, 111).Class(), TMemoryClass::R);
    EXPECT_EQ(run.Par(11, 111).Address(), 0x403);
    // Clock area from 0x500.
    EXPECT_EQ(run.Par(11, 112).Class(), TMemoryClass::L);
    // The L flag on this parameter is what moves a plain INT output out of the temporary area into
    // the clock area.
    EXPECT_EQ(run.Par(11, 112).Address(), 0x500);
    const TDeviceLayout& layout = *run.Block(10).GetLayout();
    EXPECT_EQ(layout.StaticsTotal, 3);
    EXPECT_EQ(layout.RetainsTotal, 2);
    // Settable inputs take 1 + 2 bytes and the retained output takes 2; the saved size is the sum
    // of both totals.
    EXPECT_EQ(layout.SavedSize(), 5);
    EXPECT_EQ(layout.ClockSize(), 2);
    // A constant, an output that is no argument, a text: read, but without
    // a variable, and so without an address for anyone who reads them.
    for (int id : {115, 116, 117}) EXPECT_EQ(run.Par(11, id).Address(), std::nullopt) << id;
    for (int id : {121, 122, 123}) EXPECT_EQ(run.Par(12, id).Address(), std::nullopt) << id;
    EXPECT_EQ(run.List(10, "VIEW").Items().At(4)->Address(), std::nullopt);
    EXPECT_EQ(layout.TempSize(), 2 * 2 * 5) << "only the timers of the two blocks";
}

// The list order differs from the type order on purpose, so the expected addresses show that cells
// are grouped by type: BOOL, then INT, then FLOAT.
TEST(GorlixLayout, CellsOfRemoteEntriesByBaseTypeArraysFollowingTheirBase) {
    TTranslation run(StandardLibrary(), Document(R"(<A><I>1</I>
<A><I>10</I><T>DEVICE</T><F>PLC-M</F><Y>MASTER</Y>
<L><N>VIEW</N>
  <T><P>212</P><B>21</B></T><T><P>211</P><B>21</B></T><T><P>213</P><B>21</B></T>
  <T><P>214</P><B>21</B></T><T><P>215</P><B>21</B></T>
</L></A>
<A><I>20</I><T>DEVICE</T><F>PLC-S</F><A><I>21</I><F>F</F>
  <P><I>211</I><N>BOUT</N></P><P><I>212</I><N>BAOUT</N></P><P><I>213</I><N>OUT</N></P>
  <P><I>214</I><N>SOUT</N></P><P><I>215</I><N>FOUT</N></P>
</A></A></A>)"));
    const auto& view = run.List(10, "VIEW").Items();
    ASSERT_EQ(view.GetCount(), 5);
    EXPECT_EQ(view.At(1)->GetCellAddress(), 0x100) << "BOOL first";
    EXPECT_EQ(view.At(0)->GetCellAddress(), 0x101) << "BOOLARR behind the BOOL cells";
    EXPECT_EQ(view.At(2)->GetCellAddress(), 0x102);
    EXPECT_EQ(view.At(4)->GetCellAddress(), 0x104);
    EXPECT_EQ(view.At(3)->GetCellAddress(), std::nullopt) << "a text has no cell";
    EXPECT_EQ(view.At(3)->Address(), std::nullopt);
    const TDeviceLayout& layout = *run.Block(10).GetLayout();
    ASSERT_EQ(layout.Cells.size(), 3u);
    EXPECT_EQ(layout.Cells[0].Type, TLibParType::BOOL);
    // The BOOLARR entry is counted in the BOOL group, which therefore holds two one-byte cells at
    // 0x100 and 0x101, and INT starts at 0x102.
    EXPECT_EQ(layout.Cells[0].Count, 2);
    EXPECT_EQ(layout.Cells[1].Type, TLibParType::INT);
    EXPECT_EQ(layout.Cells[2].Type, TLibParType::FLOAT);
    EXPECT_EQ(layout.Cells[2].Address, 0x104);
    EXPECT_EQ(layout.TempSpanEnd, 0x108);
    // The master contains no blocks and so has no timers; the timer address is still set and
    // equals the end of the cells.
    EXPECT_EQ(layout.TimerCount, 0);
    EXPECT_EQ(layout.TimerAddress, 0x108);
}

TEST(GorlixLayout, ADeviceWithoutDefaultSourceGetsNoAddresses) {
    TFiles library = StandardLibrary();
    TTranslation run(library, Document(R"(<A><I>1</I><A><I>30</I><T>DEVICE</T><F>PLC-X</F>
<A><I>31</I><F>F</F><P><I>311</I><N>OUT</N></P><P><I>312</I><N>IN</N></P></A>
<L><N>VIEW</N><T><P>311</P><B>31</B></T><T><P>312</P><B>31</B></T></L></A>
<A><I>40</I><F>F</F><P><I>401</I><N>OUT</N><P>1</P><B>1</B></P></A></A>)"));
    // A null layout is a normal outcome, even with blocks and lists present, so code that walks
    // the devices has to test for it.
    EXPECT_EQ(run.Block(30).GetLayout(), nullptr);
    for (const auto& entry : run.List(30, "VIEW").Items())
        EXPECT_EQ(entry->Address(), std::nullopt);
    EXPECT_EQ(run.Par(40, 401).Address(), std::nullopt) << "a block outside every device";
}

// The session list sits in a nested block and the alarm list on the device, so special lists are
// found at either level.
TEST(GorlixClasses, AlarmAndSessionListsAdjustClassesBeforeLayout) {
    TTranslation run(StandardLibrary(), Document(R"(<A><I>1</I><A><I>10</I><T>DEVICE</T><F>PLC-M</F>
<A><I>11</I><F>F</F>
  <P><I>111</I><N>OUT</N></P><P><I>112</I><N>FOUT</N></P><P><I>113</I><N>BOUT</N></P>
  <P><I>114</I><N>IN</N></P><P><I>115</I><N>KEEP</N></P>
  <A><I>12</I><F>F</F>
    <L><N>SESSION</N><T><P>112</P><B>11</B></T><T><P>113</P><B>11</B></T>
    <T><P>114</P><B>11</B></T><T><P>115</P><B>11</B></T></L>
  </A>
</A>
<L><N>ALARMS</N><T><P>111</P><B>11</B></T><T><P>113</P><B>11</B></T></L>
</A></A>)"));
    // Both lists claim 113 and the alarm list wins. The session list still changes plain outputs
    // such as 112 to class S, but leaves the retained 115 in class R.
    EXPECT_EQ(run.Par(11, 111).Class(), TMemoryClass::A);
    EXPECT_EQ(run.Par(11, 112).Class(), TMemoryClass::S);
    EXPECT_EQ(run.Par(11, 113).Class(), TMemoryClass::A) << "the alarm list is taken first";
    EXPECT_EQ(run.Par(11, 114).Class(), TMemoryClass::P);
    EXPECT_EQ(run.Par(11, 115).Class(), TMemoryClass::R);
    const auto& session = run.List(12, "SESSION").Items();
    ASSERT_EQ(session.GetCount(), 3) << "the settable input leaves the session list";
    // The retained output moves from position 3 to 2 once the settable input is gone; it stays
    // listed although its class did not change.
    EXPECT_EQ(session.At(2)->GetPar(), &run.Par(11, 115));
    EXPECT_EQ(run.Par(11, 112).GetListPosition(), -1) << "special lists are not numbered";
    // S before A before the saved classes.
    EXPECT_EQ(run.Par(11, 112).Address(), 0x100);
    // Within class A the BOOL comes before the INT, although the INT is first in both the document
    // and the alarm list.
    EXPECT_EQ(run.Par(11, 113).Address(), 0x104);
    EXPECT_EQ(run.Par(11, 111).Address(), 0x105);
    EXPECT_EQ(run.Par(11, 114).Address(), 0x400);
    EXPECT_EQ(run.Par(11, 115).Address(), 0x402);
}

TEST(GorlixPortability, RefusedBlocksGoWithTheDevicesBelowThem) {
    // Only the library is prepared here, so that the test can call the passes one by one and look
    // at the project in between.
    gorlixtest::TLibraryFixture fixture(StandardLibrary());
    ASSERT_TRUE(fixture.LoadResult().Ok());
    auto root = Read(Document(R"(<A><I>1</I>
<A><I>10</I><T>DEVICE</T><F>PLC-S</F>
  <A><I>11</I><F>LOCAL</F><P><I>111</I><N>OUT</N></P></A>
  <A><I>12</I><F>USESNEVER</F></A>
  <A><I>13</I><F>NEVER</F>
    <A><I>14</I><T>DEVICE</T><F>PLC-M</F><A><I>16</I><F>F</F></A></A>
    <A><I>15</I><F>LOCAL</F></A>
  </A>
  <A><I>17</I><F>F</F><P><I>171</I><N>IN</N><P>111</P><B>11</B></P></A>
</A>
<A><I>20</I><T>DEVICE</T><F>PLC-M</F><A><I>21</I><F>LOCAL</F></A></A>
</A>)"));
    ASSERT_NE(root, nullptr);
    gorlixtest::TTempDir out;
    // The project works on the tree and the library through plain pointers. Both are declared
    // before it and so outlive it.
    TProject project(root.get(), out.Path() + "x", &fixture.Library());
    // The order matters: blocks are bound before interfaces are loaded, and devices are collected
    // before unportable blocks are refused, since each refusal is recorded under a device.
    project.BindFunctions();
    project.BindDevices();
    project.LoadFunctionInterfaces();
    project.LoadDeviceInterfaces();
    project.CollectDevices();
    // Blocks 10, 14 and 20. Device 14 is nested in a block of device 10 and is still collected as
    // a device of its own.
    ASSERT_EQ(project.GetDevices().size(), 3u);

    project.RefuseUnportableBlocks();
    // One name per refused block, repeats included, with children before their parent: LOCAL (11),
    // USESNEVER (12), LOCAL (15), NEVER (13). Block 16 is not among them because it belongs to
    // device 14.
    EXPECT_EQ(project.RefusedBlocks(0),
              (std::vector<std::string>{"LOCAL", "USESNEVER", "LOCAL", "NEVER"}));
    ASSERT_EQ(project.GetDevices().size(), 2u) << "device 14 went with block 13";
    EXPECT_EQ(project.GetDevices()[1]->GetID(), 20);
    EXPECT_EQ(project.FindBlock(14), nullptr);
    // The index counts the devices that are left, so 1 now means block 20. An index past the end
    // gives an empty list.
    EXPECT_TRUE(project.RefusedBlocks(1).empty()) << "LOCAL is accepted by its own device type";
    EXPECT_TRUE(project.RefusedBlocks(2).empty()) << "no third device is left";

    // The rest of the passes run on what is left; the link to the refused
    // block's output finds nothing.
    project.ResolveParameters();
    project.ResolveLinks();
    EXPECT_EQ(project.FindParameter(17, 171)->FirstSource(), nullptr);
}

// Device 14 has a used output and a list, so it would be laid out if it were still there when
// addresses are assigned.
TEST(GorlixPortability, TheWholeRunDropsRefusedDevicesBeforeTheyAreLaidOut) {
    TTranslation run(StandardLibrary(), Document(R"(<A><I>1</I>
<A><I>10</I><T>DEVICE</T><F>PLC-S</F>
  <A><I>13</I><F>NEVER</F><A><I>14</I><T>DEVICE</T><F>PLC-M</F>
    <A><I>16</I><F>F</F><P><I>161</I><N>OUT</N></P></A>
    <L><N>VIEW</N><T><P>161</P><B>16</B></T></L></A></A>
</A>
<A><I>20</I><T>DEVICE</T><F>PLC-M</F></A></A>)"));
    ASSERT_TRUE(run.RunResult().Ok());
    ASSERT_EQ(run.Project().GetDevices().size(), 2u);
    EXPECT_EQ(run.Project().GetDevices()[1], &run.Block(20));
    EXPECT_FALSE(run.HasBlock(14));
}

// One value as written in the export and what parsing should make of it. The text is the stored
// form, which can differ from the input.
struct ValueCase {
    const char* par;
    const char* value;
    bool has;
    int32_t word;
    const char* text;
};

// These cases have no name field, so the parameter and its value identify them.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.par << "=" << c.value;
}

class GorlixValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(GorlixValues, ParsedByTheDeclaredType) {
    const auto& c = GetParam();
    TTranslation run(StandardLibrary(),
                     Document(std::string("<A><A><I>10</I><T>DEVICE</T><F>PLC-M</F><A><I>11</I>"
                                          "<F>F</F><P><I>111</I><N>") +
                              c.par + "</N><V>" + c.value + "</V></P></A></A></A>"));
    TPars& par = run.Par(11, 111);
    EXPECT_EQ(par.HasValue(), c.has);
    // The word is compared only where a value is expected, so the zeros in the failing cases
    // assert nothing.
    if (c.has) {
        EXPECT_EQ(par.GetValueWord(), c.word);
    }
    EXPECT_STREQ(par.GetValueText(), c.text);
}

// Booleans are stored in upper case and a decimal comma becomes a point. Integers use the leading
// digits ("12abc" gives 12) and stop at the largest 32-bit value, while the text keeps what was
// written. A float is held as its IEEE 754 bits: 1.5 is 0x3FC00000. TIN takes the digits as
// hexadecimal, and a text has a value although its word is 0. The cast is needed because
// 0xBE800000 does not fit int32_t and braces forbid narrowing.
INSTANTIATE_TEST_SUITE_P(
    Types, GorlixValues,
    ::testing::Values(
        ValueCase{"BIN", "true", true, 1, "TRUE"}, ValueCase{"BIN", "0", true, 0, "0"},
        ValueCase{"BIN", "False", true, 0, "FALSE"}, ValueCase{"BIN", "yes", false, 0, "YES"},
        ValueCase{"IN", "12abc", true, 12, "12abc"}, ValueCase{"IN", "-7", true, -7, "-7"},
        ValueCase{"IN", "abc", false, 0, "abc"},
        ValueCase{"IN", "99999999999", true, 2147483647, "99999999999"},
        ValueCase{"FIN", "1,5", true, 0x3FC00000, "1.5"},
        ValueCase{"FIN", "-0.25", true, static_cast<int32_t>(0xBE800000u), "-0.25"},
        ValueCase{"FIN", "x", false, 0, "x"}, ValueCase{"TIN", "0730", true, 0x730, "0730"},
        ValueCase{"TIN", "zz", false, 0, "zz"}, ValueCase{"SIN", "a text", true, 0, "a text"}),
    [](const auto& info) {
        // Test names have to be unique and made of letters, digits and underscores, which raw
        // values such as "-7" or "1,5" are not.
        return TestName(info.param.par) + "_" + SpelledName(info.param.value);
    });

// A missing element gives a null text, whereas a value that fails to parse keeps its text; both
// report no value.
TEST(GorlixValues, NoValueElementMeansNoValue) {
    TTranslation run(StandardLibrary(),
                     Document("<A><A><I>11</I><F>F</F><P><I>111</I><N>IN</N></P></A></A>"));
    EXPECT_FALSE(run.Par(11, 111).HasValue());
    EXPECT_EQ(run.Par(11, 111).GetValueText(), nullptr);
}

}  // namespace

namespace {

// One export whose outcome depends on the order of the passes: a link into
// a block the device type refuses, a settable input on the session list, an
// alarm output among plain ones.
TEST(GorlixPassOrder, EachPassSeesWhatTheOneBeforeLeft) {
    TTranslation run(StandardLibrary(), Document(R"(<A><I>1</I>
<A><I>10</I><T>DEVICE</T><F>PLC-S</F>
  <A><I>11</I><F>LOCAL</F><P><I>111</I><N>OUT</N></P></A>
  <A><I>12</I><F>F</F>
    <P><I>121</I><N>IN</N><P>111</P><B>11</B></P>
    <P><I>122</I><N>FIN</N></P>
    <P><I>123</I><N>OUT</N></P>
    <P><I>124</I><N>BOUT</N></P>
  </A>
  <L><N>SESSION</N><T><P>122</P><B>12</B></T><T><P>123</P><B>12</B></T></L>
  <L><N>ALARMS</N><T><P>124</P><B>12</B></T></L>
</A></A>)"));
    ASSERT_TRUE(run.RunResult().Ok());
    // Refused blocks go before links are resolved.
    EXPECT_FALSE(run.HasBlock(11));
    // The input outlives its source block, and its link simply ends up empty.
    EXPECT_EQ(run.Par(12, 121).FirstSource(), nullptr);
    // Lists are resolved before the session list is cleaned of settable inputs.
    EXPECT_EQ(run.Par(12, 122).Class(), TMemoryClass::P);
    // Only 123 is left. Input 122 is in no other list, so it owes class P to the very list that
    // then drops it.
    ASSERT_EQ(run.List(10, "SESSION").Items().GetCount(), 1);
    // Classes are final before addresses: S, then A, then the saved input.
    EXPECT_EQ(run.Par(12, 123).Class(), TMemoryClass::S);
    // The INT of class S fills 0x200 and 0x201, so the BOOL of class A follows at 0x202, and the
    // saved input goes to this device type's own saved area at 0x600.
    EXPECT_EQ(run.Par(12, 123).Address(), 0x200);
    EXPECT_EQ(run.Par(12, 124).Class(), TMemoryClass::A);
    EXPECT_EQ(run.Par(12, 124).Address(), 0x202);
    EXPECT_EQ(run.Par(12, 122).Address(), 0x600);
}

}  // namespace

namespace {

// Channel numbers and library bases are outside input: an address that
// does not fit 32 bits wraps instead of overflowing.
TEST(GorlixLayout, AddressesWrapAtThirtyTwoBits) {
    TTranslation run(StandardLibrary(),
                     Document("<A><A><I>10</I><T>DEVICE</T><F>PLC-M</F><P><I>101</I><N>AO</N></P>"
                              "<E><L>AO</L><D>2147483647</D><P>101</P></E></A></A>"));
    // 4 x 0x7FFFFFFF is 0x1FFFFFFFC; adding 0x40 gives 0x20000003C, and dropping everything above
    // 32 bits leaves 0x3C. The LL suffixes keep the expected value itself in 64-bit arithmetic.
    EXPECT_EQ(run.Par(10, 101).Address(), 0x40 + 4 * 0x7FFFFFFFLL - 0x200000000LL);
}

}  // namespace
