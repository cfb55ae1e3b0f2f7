#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "drawing/line.h"
#include "model/algoblock.h"
#include "model/blockitems.h"
#include "model/blockprop.h"
#include "model/blocktags.h"
#include "model/libfunction.h"
#include "model/link.h"
#include "model/modelhost.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/rowcomment.h"
#include "model/terminal.h"
#include "tests/model/blockbytes.h"
#include "tests/model/blockfixture.h"
#include "tests/model/scriptedask.h"
#include "tests/support/otheruser.h"
#include "tests/support/runprogram.h"
#include "xml/codepage.h"
#include "xml/ptrlist.h"

namespace {


class TFileHost final : public TModelHost {
  public:
    TFileHost() { SetModelHost(this); }
    ~TFileHost() override { SetModelHost(nullptr); }
    int32_t ScreenPPI() override { return Ppi; }
    bool SaveBlockAs(TAlgoBlock&) override { return false; }
    int32_t Ppi = 96;
};

TAlgoBlock* Child(const TAlgoBlock* block, int32_t index) {
    return ChainItemAt(block->GetItems(), index);
}

void Connect(TPars* from, TPars* to, int32_t y) {
    auto* line = new TLine(ssHorizontal);
    line->GetSections()->SetPoints(100, y, 160, y);
    line->AddSection(true)->SetPoints(160, y, 160, y + 40);
    to->SetLine(line);
    line->SetOwner1(from);
}

// A project: a device container stored folder-style with a block of its
// own, and two blocks joined by a line and a link, one of whose pins the
// project names as a property.
class BlockFile : public testing::Test {
  protected:
    void SetUp() override {
        FProject = MakeItem("CAPTION = \"Plant\"; FUNCTION = \"PROJ\"; CONTAINER = TRUE;\n");
        FDevice = MakeItem(
            "CAPTION = \"Boiler\"; FUNCTION = \"BOIL\"; LEVEL = DEVICE; UNDERLEVEL = PROJECT;\n"
            "LIST = TRUE; CONTAINER = TRUE;\n"
            "PARAMETER = EN{ IO = INPUT; TYPE = BOOL; }\n"
            "ARRAY = DI{ IO = INPUT; TYPE = BOOL; DIM = 4; DIMMIN = 1; DIMMAX = 8; }\n"
            "PARAMETER = T{ IO = OUTPUT; TYPE = FLOAT; }\n"
            "TERMINAL = 0{ NAME = \"X1\"; ARRAY = \"DI\"; }\n");
        FAdder = MakeItem(
            "CAPTION = \"Adder\"; FUNCTION = \"ADD\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
            "PARAMETER = A{ IO = INPUT; TYPE = FLOAT; }\n"
            "PARAMETER = B{ IO = INPUT; TYPE = FLOAT; }\n"
            "PARAMETER = Q{ IO = OUTPUT; TYPE = FLOAT; }\n");
        std::filesystem::create_directory(FFolder / "boiler");
    }

    // Builds the project into root and saves it.
    void MakeProject(TAlgoBlock& root) {
        root.SetFileName(Path());
        TAlgoBlock* device = root.AddChild(FDevice.get(), true);
        device->SetFileName(FFolder / "boiler/boiler.ab");
        device->SetX(300);
        device->SetDeviceName("Boiler room");
        device->SetNetNum(3);
        TAlgoBlock* inner = device->AddChild(FAdder.get(), true);
        Connect(Par(device, "EN"), Par(inner, "A"), 40);
        Connect(Par(inner, "Q"), Par(device, "T"), 80);
        ASSERT_TRUE(device->GetTerminals()->SetParameter(Par(device, "DI[2]")));
        TAlgoBlock* a = root.AddChild(FAdder.get(), true);
        TAlgoBlock* b = root.AddChild(FAdder.get(), true);
        a->SetCaption("first");
        b->SetY(200);
        Connect(Par(a, "Q"), Par(b, "A"), 120);
        auto* from = new TLink();
        auto* to = new TLink();
        from->SetID(501);
        to->SetID(502);
        from->SetNumber(1);
        to->SetNumber(1);
        Par(a, "Q")->AddLink(from);
        Par(b, "B")->AddLink(to);
        from->Attach(nullptr, to);
        to->Attach(nullptr, from);
        root.AddParProp(Par(b, "A"))->SetName("flow");
        auto* region = new TRowComment;
        region->Text = "Hot water loop";
        region->RegionLeft = 40;
        root.GetTextRegions().Add(region, &TRowComment::Free);
        ASSERT_TRUE(root.SaveAll());
    }

    std::string Path() const { return FFolder / "plant.m.ab"; }

    // The project as File > Open reads it, the boxes of earlier steps
    // forgotten; nullptr when it does not read.
    std::unique_ptr<TAlgoBlock> Open() {
        FAsk.Shown.clear();
        auto block = std::make_unique<TAlgoBlock>(nullptr, nullptr, false);
        block->SetFileName(Path());
        if (!block->LoadFromFile(Path())) return nullptr;
        return block;
    }

    TFileHost FHost;
    TScriptedAsk FAsk;
    TTempFolder FFolder;
    std::unique_ptr<TLibFunction> FProject, FDevice, FAdder;
};

TEST_F(BlockFile, AProjectReadsBackWithEveryReferenceRepaired) {
    TAlgoBlock root(FProject.get(), nullptr, true);
    MakeProject(root);
    std::string bytes = ReadWholeFile(Path());
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x03WID\x04", 5));
    // A child's file is kept relative to its parent's folder, with "\".
    EXPECT_NE(bytes.find(I("FIL") + I(".\\boiler\\boiler.ab")), std::string::npos);

    TAlgoBlock loaded(nullptr, nullptr, false);
    loaded.SetFileName(Path());
    std::string error;
    ASSERT_TRUE(loaded.LoadFromFile(Path(), &error)) << error;
    EXPECT_TRUE(FAsk.Shown.empty());
    ASSERT_EQ(ChainCount(loaded.GetItems()), 3);
    TAlgoBlock* device = Child(&loaded, 0);
    TAlgoBlock *a = Child(&loaded, 1), *b = Child(&loaded, 2);
    EXPECT_EQ(device->GetFileName(), FFolder / "boiler/boiler.ab");
    EXPECT_EQ(device->GetX(), 300);
    EXPECT_EQ(device->GetNetNum(), 3);
    EXPECT_EQ(a->GetCaption(), "first");
    ASSERT_NE(Par(b, "A")->GetLine(), nullptr);
    EXPECT_EQ(Par(b, "A")->GetLine()->GetOwner1(), Par(a, "Q"));
    ASSERT_EQ(Par(b, "B")->GetLinks().GetCount(), 1);
    auto* end = static_cast<TLink*>(Par(b, "B")->GetLinks().GetFirst()->GetItem());
    ASSERT_NE(end->GetPartner(), nullptr);
    EXPECT_EQ(end->GetPartner()->GetOwner(), Par(a, "Q"));
    ASSERT_EQ(loaded.GetProps().GetCount(), 1);
    EXPECT_EQ(loaded.GetProps().ItemAs<TBlockProp>(0)->GetParameterRef(), Par(b, "A"));
    ASSERT_EQ(loaded.GetTextRegions().GetCount(), 1);
    EXPECT_EQ(loaded.GetTextRegions().ItemAs<TRowComment>(0)->Text, "Hot water loop");

    // The device came from its own file: its diagram, its own pins once.
    ASSERT_EQ(ChainCount(device->GetItems()), 1);
    TAlgoBlock* inner = Child(device, 0);
    EXPECT_EQ(ChainCount(device->GetPars()), 6);
    ASSERT_NE(Par(inner, "A")->GetLine(), nullptr);
    EXPECT_EQ(Par(inner, "A")->GetLine()->GetOwner1(), Par(device, "EN"));
    ASSERT_NE(Par(device, "T")->GetLine(), nullptr);
    EXPECT_EQ(Par(device, "T")->GetLine()->GetOwner1(), Par(inner, "Q"));
    EXPECT_EQ(Par(device, "T")->GetLine()->GetX1(), 160);
    ASSERT_EQ(ChainCount(device->GetParArrays()), 1);
    EXPECT_EQ(device->GetParArrays()->GetParams()[1], Par(device, "DI[2]"));
    EXPECT_EQ(ChainCount(device->GetTerminals()), 1);
    EXPECT_EQ(device->GetTerminals()->GetParameter(), Par(device, "DI[2]"));

    // Written again, both files come out byte for byte.
    EXPECT_TRUE(loaded.IsUnchanged());
    EXPECT_TRUE(device->IsUnchanged());
    device->SetX(310);
    EXPECT_FALSE(loaded.IsUnchanged());
}

// Every item of a block file, as text.
std::set<std::string> ItemsOf(const std::string& bytes) {
    std::set<std::string> items;
    TBlockReader in(bytes);
    std::string_view item;
    while (!in.AtEnd() && in.ReadItem(item)) items.emplace(item);
    return items;
}

// The golden project holds every record and every tag the writer knows:
// built, it comes out as the committed files; read from them and written
// again, byte for byte the same. Run with TOVALIK_REBASE=1 to rewrite the
// golden files; read the diff first.
TEST_F(BlockFile, TheGoldenProjectCarriesEveryTagAndReadsBackByteForByte) {
    auto description = MakeItem("EXTRALIST = _WATCH{ TYPE = ALL; }");
    SetProjectDescription(description.get());
    struct TUnset {
        ~TUnset() { SetProjectDescription(nullptr); }
    } unset;
    auto every = MakeItem(
        "CAPTION = \"Clock\"; FUNCTION = \"CLK\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
        "MODEL = TRUE;\n"
        "PARAMETER = T{ IO = INPUT; TYPE = TIME; }\n"
        "PARAMETER = D{ IO = INPUT; TYPE = DATE; }\n"
        "PARAMETER = I{ IO = INPUT; TYPE = INT; }\n"
        "PARAMETER = S{ IO = OUTPUT; TYPE = STRING; }\n"
        "PARAMETER = H{ IO = OUTPUT; TYPE = BOOL; VISIBLE = FALSE; }\n");
    std::filesystem::path golden = SourceDir() / "tests/model/golden";
    {
        TAlgoBlock root(FProject.get(), nullptr, true);
        MakeProject(root);
        TAlgoBlock* device = Child(&root, 0);
        device->SetDeviceType(nrMaster);
        device->SetModification("rev 2");
        device->SetComment("north wing");
        device->AddParList()->SetListName("AI");
        TTerminal* spare = device->AddTerminal();
        spare->SetTermName("X2");
        spare->SetArrName("DI");
        TBlockProp* gain = device->AddParProp(Par(Child(device, 0), "B"));
        gain->SetName("gain");
        root.AddPropRef(gain)->SetName("boiler gain");
        TAlgoBlock* clock = root.AddChild(every.get(), true);
        clock->SetY(400);
        TPars* count = Par(clock, "I");
        count->SetAlias("count");
        count->SetUnits("pcs");
        count->SetListName("AI");
        count->SetParName("C1");
        count->SetDot(2);
        count->SetConst(true);
        count->SetNonVolatile(true);
        count->SetExtraListInc(0, true);
        count->SetExtraListName(0, "counter");
        Par(clock, "S")->SetStringValue("idle");
        auto* region = root.GetTextRegions().ItemAs<TRowComment>(0);
        region->FontName = "Verdana";
        region->FontBold = region->FontItalic = region->FontStrikeOut = region->FontUnderline = true;
        region->FontSize = 11;
        region->FontColour = int32_t(0xFF000008u);
        region->RegionTop = 500;
        ASSERT_TRUE(root.SaveAll());
    }
    const char* files[] = {"plant.m.ab", "boiler/boiler.ab"};
    std::set<std::string> items;
    for (const char* name : files) {
        std::string written = ReadWholeFile(FFolder / name);
        std::string stored = (golden / std::filesystem::path(name).filename()).string();
        if (RebaseRequested()) WriteWholeFile(stored, written);
        EXPECT_EQ(written, ReadWholeFile(stored)) << name;
        items.merge(ItemsOf(written));
    }
    TBlockTags tags;
    std::vector<std::string> expected = {
        tags.End, tags.Width, tags.Height, tags.Ppi, tags.Algoblock, tags.Pid, tags.Caption,
        tags.Comment, tags.Function, tags.Level, tags.UnderLevel, tags.File, tags.X, tags.Y,
        tags.Container, tags.Model, tags.HasLists, tags.DeviceName, tags.Modification,
        tags.DeviceType, tags.Network, tags.Parameter, tags.Connection, tags.Array, tags.List,
        tags.Terminal, tags.IO, tags.Type, tags.Name, tags.Visible, tags.Value, tags.StringValue,
        tags.Units, tags.ListName, tags.ParName, tags.Dot, tags.Const, tags.Link, tags.Line,
        tags.ExtraList, tags.LinkPid, tags.Number, tags.Section, tags.X0, tags.Y0, tags.X1,
        tags.Y1, tags.DimMin, tags.DimMax, tags.Item, tags.Input, tags.Output, tags.Device,
        tags.Project, tags.Master, tags.Slave, blocktag::NonVolatile, blocktag::Alias,
        blocktag::Prop, blocktag::PropName, blocktag::RefBlockID, blocktag::RefParID,
        blocktag::RefPropName, blocktag::EndProp, blocktag::TextRegion, "FontName", "FontBold",
        "FontItalic", "FontStrikeOut", "FontUnderline", "FontSize", "FontColour", "RegionLeft",
        "RegionTop", "Text", "RegionEnd"};
    for (const std::string& type : tags.TypeNames) expected.push_back(type);
    for (const std::string& tag : expected) EXPECT_TRUE(items.count(tag)) << tag;

    // Read from the golden files in a folder of their own and written again.
    TTempFolder copy;
    std::filesystem::create_directory(copy / "boiler");
    for (const char* name : files)
        std::filesystem::copy_file(golden / std::filesystem::path(name).filename(), copy / name);
    TAlgoBlock loaded(nullptr, nullptr, false);
    loaded.SetFileName(copy / "plant.m.ab");
    std::string error;
    ASSERT_TRUE(loaded.LoadFromFile(copy / "plant.m.ab", &error)) << error;
    EXPECT_TRUE(FAsk.Shown.empty());
    EXPECT_TRUE(loaded.IsUnchanged());
    EXPECT_TRUE(Child(&loaded, 0)->IsUnchanged());
    TBlockWriter again;
    loaded.WriteFileStream(again);
    EXPECT_EQ(again.GetBytes(), ReadWholeFile(golden / "plant.m.ab"));
}

TEST_F(BlockFile, ChildrenAreFoundWithEitherSeparatorAndAMissingOneGoes) {
    {
        TAlgoBlock root(FProject.get(), nullptr, true);
        MakeProject(root);
    }
    std::string bytes = ReadWholeFile(Path());
    std::string stored = I(".\\boiler\\boiler.ab");
    size_t at = bytes.find(stored);
    ASSERT_NE(at, std::string::npos);
    const struct {
        std::string Path;
        int32_t Children;
        bool Told;
    } rows[] = {
        {"./boiler/boiler.ab", 3, false},
        {"boiler\\boiler.ab", 3, false},
        {".\\boiler\\gone.ab", 2, true},
        {"C:\\p\\boiler.ab", 2, true},  // a drive here names nothing
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Path);
        WriteWholeFile(Path(), bytes.substr(0, at) + I(row.Path) + bytes.substr(at + stored.size()));
        FAsk.Shown.clear();
        TAlgoBlock loaded(nullptr, nullptr, false);
        ASSERT_TRUE(loaded.LoadFromFile(Path()));
        EXPECT_EQ(ChainCount(loaded.GetItems()), row.Children);
        if (row.Children == 3) {
            EXPECT_EQ(Child(&loaded, 0)->GetFileName(), FFolder / "boiler/boiler.ab");
        }
        ASSERT_EQ(!FAsk.Shown.empty(), row.Told);
        if (row.Told) {
            EXPECT_NE(FAsk.Shown.back().Text.find("has been deleted"), std::string::npos);
        }
    }
}

// Names on disk are UTF-8 and the file keeps them in the code page: a child
// in the folder "Насос" is stored in code page 1251 and found again, and the
// file reads back unchanged. A child whose name the code page cannot hold
// cannot be kept in the record: the save names it and writes nothing.
TEST_F(BlockFile, ChildNamesAreUtf8OnDiskAndInTheCodePageInTheFile) {
    const int32_t oldCodePage = GetCodePage();
    SetCodePage(1251);
    const std::string pump = "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81";
    const std::string cpPump = "\xCD\xE0\xF1\xEE\xF1";
    const std::string omega = "\xCE\xA9mega";
    for (const std::string& name : {pump, omega}) std::filesystem::create_directory(FFolder / name);
    TAlgoBlock root(FProject.get(), nullptr, true);
    root.SetFileName(Path());
    TAlgoBlock* device = root.AddChild(FDevice.get(), true);
    device->SetFileName(FFolder / (pump + "/" + pump + ".ab"));
    ASSERT_TRUE(root.SaveAll());
    const std::string bytes = ReadWholeFile(Path());
    EXPECT_NE(bytes.find(I(".\\" + cpPump + "\\" + cpPump + ".ab")), std::string::npos);
    EXPECT_NE(
        ReadWholeFile(FFolder / (pump + ".alg")).find("\"" + cpPump + "\\\\" + cpPump + ".ab\""),
        std::string::npos);
    {
        TAlgoBlock loaded(nullptr, nullptr, false);
        ASSERT_TRUE(loaded.LoadFromFile(Path()));
        ASSERT_EQ(ChainCount(loaded.GetItems()), 1);
        EXPECT_EQ(Child(&loaded, 0)->GetFileName(), FFolder / (pump + "/" + pump + ".ab"));
        EXPECT_EQ(Child(&loaded, 0)->GetName(), cpPump);
        loaded.SetFileName(Path());
        EXPECT_TRUE(loaded.IsUnchanged());
    }

    device->SetFileName(FFolder / (omega + "/" + omega + ".ab"));
    FAsk.Shown.clear();
    EXPECT_FALSE(root.SaveToFile(Path()));
    EXPECT_EQ(ReadWholeFile(Path()), bytes);
    EXPECT_EQ(root.GetFileName(), Path());
    ASSERT_EQ(FAsk.Shown.size(), 1u);
    EXPECT_NE(FAsk.Shown[0].Text.find(
                  "The code page cannot hold a character of the name\n.\\?mega\\?mega.ab"),
              std::string::npos)
        << FAsk.Shown[0].Text;
    SetCodePage(oldCodePage);
}

// A device whose own file does not load leaves the diagram, not the
// project's file: its record, the lines from and to it and the link to it
// are written back by every save, so that mending the file brings it back
// whole.
TEST_F(BlockFile, AChildWhoseFileFailsStaysInTheParentsFile) {
    int32_t devicePID = -1;
    {
        TAlgoBlock root(FProject.get(), nullptr, true);
        root.SetFileName(Path());
        TAlgoBlock* a = root.AddChild(FAdder.get(), true);
        TAlgoBlock* device = root.AddChild(FDevice.get(), true);
        TAlgoBlock* b = root.AddChild(FAdder.get(), true);
        device->SetFileName(FFolder / "boiler/boiler.ab");
        device->SetX(300);
        devicePID = device->GetPID();
        Connect(Par(a, "Q"), Par(device, "EN"), 40);
        Connect(Par(device, "T"), Par(b, "A"), 80);
        auto* from = new TLink();
        auto* to = new TLink();
        from->SetID(601);
        to->SetID(602);
        Par(device, "T")->AddLink(from);
        Par(b, "B")->AddLink(to);
        from->Attach(nullptr, to);
        to->Attach(nullptr, from);
        ASSERT_TRUE(root.SaveAll());
    }
    const std::string project = ReadWholeFile(Path());
    const std::string device = ReadWholeFile(FFolder / "boiler/boiler.ab");
    WriteWholeFile(FFolder / "boiler/boiler.ab", device.substr(0, device.size() / 2));

    {
        TAlgoBlock loaded(nullptr, nullptr, false);
        loaded.SetFileName(Path());
        ASSERT_TRUE(loaded.LoadFromFile(Path()));
        ASSERT_EQ(FAsk.Shown.size(), 1u);
        const std::string& told = FAsk.Shown[0].Text;
        EXPECT_EQ(told.substr(0, told.find('\n')),
                  "Block " + FFolder / "boiler/boiler.ab" + " (Boiler - )");
        EXPECT_NE(told.find("\nhas been deleted\n" + FFolder / "boiler/boiler.ab" +
                            ": the block file is damaged at byte "),
                  std::string::npos)
            << told;
        ASSERT_EQ(ChainCount(loaded.GetItems()), 2);
        TAlgoBlock* b = Child(&loaded, 1);
        EXPECT_EQ(Par(b, "A")->GetLine(), nullptr);
        // Nothing was changed, so nothing is to be saved.
        EXPECT_TRUE(loaded.IsUnchanged());
        TBlockWriter again;
        loaded.WriteFileStream(again);
        EXPECT_EQ(again.GetBytes(), project);

        // A new block takes neither the device's PID nor its link's identity.
        TAlgoBlock* added = loaded.AddChild(FAdder.get(), true);
        EXPECT_NE(added->GetPID(), devicePID);
        EXPECT_TRUE(loaded.IsLinkIdFree(603));
        EXPECT_FALSE(loaded.IsLinkIdFree(601));
        Child(&loaded, 0)->SetX(400);
        ASSERT_TRUE(loaded.SaveAll());
    }

    WriteWholeFile(FFolder / "boiler/boiler.ab", device);
    std::unique_ptr<TAlgoBlock> mended = Open();
    ASSERT_NE(mended, nullptr);
    EXPECT_TRUE(FAsk.Shown.empty());
    ASSERT_EQ(ChainCount(mended->GetItems()), 4);
    TAlgoBlock *a = Child(mended.get(), 0), *back = Child(mended.get(), 1),
               *b = Child(mended.get(), 2);
    EXPECT_EQ(a->GetX(), 400);
    EXPECT_EQ(back->GetPID(), devicePID);
    EXPECT_EQ(back->GetFileName(), FFolder / "boiler/boiler.ab");
    EXPECT_EQ(back->GetX(), 300);
    ASSERT_NE(Par(back, "EN")->GetLine(), nullptr);
    EXPECT_EQ(Par(back, "EN")->GetLine()->GetOwner1(), Par(a, "Q"));
    ASSERT_NE(Par(b, "A")->GetLine(), nullptr);
    EXPECT_EQ(Par(b, "A")->GetLine()->GetOwner1(), Par(back, "T"));
    EXPECT_EQ(Par(b, "A")->GetLine()->GetSections()->GetY1(), 80);
    ASSERT_EQ(Par(b, "B")->GetLinks().GetCount(), 1);
    auto* end = static_cast<TLink*>(Par(b, "B")->GetLinks().GetFirst()->GetItem());
    ASSERT_NE(end->GetPartner(), nullptr);
    EXPECT_EQ(end->GetPartner()->GetOwner(), Par(back, "T"));
}

// The device added last has the largest PID. While its file does not load
// it stays in the project's file, and a block added meanwhile must not take
// its PID: once the file is mended, both come back as two blocks.
TEST_F(BlockFile, ABlockAddedWhileAChildIsDroppedTakesANewPID) {
    {
        TAlgoBlock root(FProject.get(), nullptr, true);
        root.SetFileName(Path());
        root.AddChild(FAdder.get(), true);
        TAlgoBlock* device = root.AddChild(FDevice.get(), true);
        device->SetFileName(FFolder / "boiler/boiler.ab");
        ASSERT_TRUE(root.SaveAll());
    }
    const std::string device = ReadWholeFile(FFolder / "boiler/boiler.ab");
    WriteWholeFile(FFolder / "boiler/boiler.ab", device + "damage");
    // Opened twice with the device dropped, a block added each time.
    for (int32_t children : {1, 2}) {
        std::unique_ptr<TAlgoBlock> loaded = Open();
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(FAsk.Shown.size(), 1u);
        ASSERT_EQ(ChainCount(loaded->GetItems()), children);
        loaded->AddChild(FAdder.get(), true);
        ASSERT_TRUE(loaded->SaveAll());
    }
    WriteWholeFile(FFolder / "boiler/boiler.ab", device);
    std::unique_ptr<TAlgoBlock> mended = Open();
    ASSERT_NE(mended, nullptr);
    EXPECT_TRUE(FAsk.Shown.empty());
    ASSERT_EQ(ChainCount(mended->GetItems()), 4);
    std::set<int32_t> pids;
    for (const TAlgoBlock* child = mended->GetItems(); child; child = ChainNext(child))
        EXPECT_TRUE(pids.insert(child->GetPID()).second) << "PID " << child->GetPID() << " twice";
}

// A file with one block record, built by hand.
std::string TopRecord(const std::string& extra = "") {
    return I("ALG") + I("PID") + N4(0) + I("CAP") + I("Plant") + I("COM") + I("") + I("FUN") +
           I("PROJ") + I("LEV") + I("PROJECT") + I("UNDLEV") + I("PROJECT") + I("X") + N4(0) +
           I("Y") + N4(0) + I("CONT") + N1(1) + I("MODEL") + N1(0) + I("LIST") + N1(0) +
           I("DEVNAM") + I("") + I("MOD") + I("") + I("DEVTYP") + I("SLAVE") + I("NET") + N4(1) +
           extra + I("END");
}
std::string ChildRecord(const std::string& deviceType) {
    return I("ALG") + I("PID") + N4(4) + I("CAP") + I("Pump") + I("DEVTYP") + I(deviceType) +
           I("END");
}
std::string AddPar(const char* io, const char* name, int32_t pid) {
    return I("PAR") + I("IO") + I(io) + I("TYP") + I("INT") + I("NAM") + I(name) + I("PID") +
           N4(pid) + I("END");
}

// Only a whole block file loads; anything else fails, leaves the block as it
// was and names the first byte that does not fit.
TEST_F(BlockFile, OddFilesLoadOrFailAsAWhole) {
    const std::string area = I("WID") + N4(800) + I("HEI") + N4(600) + I("PPI") + N4(96);
    const std::string file = area + TopRecord() + ChildRecord("SLAVE") + I("END");
    const std::string blank = area + TopRecord() + ChildRecord("SLAVE ") + I("END");
    const std::string connection = I("CON") + I("ALG") + N4(-1) + I("PAR") + N4(0) + I("END");
    const size_t npos = std::string::npos;
    const struct {
        const char* Name;
        std::string Bytes;
        bool Ok;
        int32_t Children;
        // The byte the failure names.
        size_t At = npos;
    } rows[] = {
        {"plain", file, true, 1},
        {"only the header", area + TopRecord() + I("END"), true, 0},
        {"connection before a parameter",
         area + TopRecord(connection + AddPar("OUTPUT", "Q", 0)) + I("END"), true, 0},
        {"unknown tag before the header", I("ZZZ") + N4(5) + area + TopRecord() + I("END"), false,
         0, 0},
        {"height first", I("HEI") + N4(600) + area + TopRecord() + I("END"), false, 0, 0},
        {"unknown tag in the file", area + I("ZZZ") + N4(5) + TopRecord() + I("END"), false, 0,
         area.size()},
        {"end in lower case", area + I("end") + I("END") + TopRecord() + I("END"), false, 0,
         area.size()},
        {"unknown field in the top record", area + TopRecord(I("ZZZ") + N4(5)) + I("END"), false, 0,
         area.size() + TopRecord().size() - I("END").size()},
        {"width of 8 bytes",
         I("WID") + std::string("\x08\x20\x03\0\0\0\0\0\0", 9) + TopRecord() + I("END"), false, 0,
         I("WID").size()},
        {"device type with a blank", blank, false, 0, blank.find(I("SLAVE "))},
        {"no block record", area + I("END"), false, 0, area.size()},
        {"no end", area + TopRecord() + ChildRecord("SLAVE"), false, 0, file.size() - 4},
        {"a byte after the end", file + std::string(1, '\0'), false, 0, file.size()},
        {"an end after the end", file + I("END"), false, 0, file.size()},
        {"a child after the end", file + ChildRecord("SLAVE"), false, 0, file.size()},
        {"empty", "", false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteWholeFile(Path(), row.Bytes);
        TAlgoBlock block(nullptr, nullptr, false);
        block.SetCaption("before");
        std::string error;
        EXPECT_EQ(block.LoadFromFile(Path(), &error), row.Ok);
        EXPECT_EQ(ChainCount(block.GetItems()), row.Children);
        EXPECT_EQ(block.GetCaption(), row.Ok ? "Plant" : "before");
        if (!row.Ok) {
            EXPECT_EQ(error,
                      Path() + ": the block file is damaged at byte " + std::to_string(row.At));
        }
    }
}

// A file that does not open is shown to the user by the reader, which says
// so; one that opens and does not read is left to the caller to show.
TEST_F(BlockFile, AFailedLoadSaysWhetherTheUserWasShownWhy) {
    const std::string plain = I("WID") + N4(800) + TopRecord() + I("END");
    const struct {
        const char* Name;
        // Makes what stands at Path().
        std::function<void(const std::string& path)> Make;
        bool Told;
        const char* Reason;
        bool AsAnotherUser = false;
    } rows[] = {
        {"missing", [](const std::string&) {}, true, "File not found"},
        {"damaged", [](const std::string& path) { WriteWholeFile(path, "damaged"); }, false,
         "damaged at byte"},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         false, "damaged at byte 0"},
        // Last: a run that cannot become another user skips the rest.
        {"unreadable",
         [&](const std::string& path) {
             WriteWholeFile(path, plain);
             ASSERT_EQ(::chmod(path.c_str(), 0), 0);
         },
         true, "File not found", true},
    };
    ASSERT_EQ(::chmod(FFolder.Path().c_str(), 0755), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        std::filesystem::remove_all(Path());
        row.Make(Path());
        auto load = [&] {
            FAsk.Shown.clear();
            TAlgoBlock block(nullptr, nullptr, false);
            std::string error;
            bool told = !row.Told;
            bool failed = !block.LoadFromFile(Path(), &error, &told);
            EXPECT_TRUE(failed);
            EXPECT_EQ(told, row.Told);
            EXPECT_EQ(FAsk.Shown.size(), row.Told ? 1u : 0u);
            EXPECT_EQ(error.rfind(Path() + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(row.Reason), std::string::npos) << error;
            return failed && told == row.Told && FAsk.Shown.size() == (row.Told ? 1u : 0u) &&
                   error.find(row.Reason) != std::string::npos;
        };
        if (!row.AsAnotherUser) {
            load();
            continue;
        }
        const int result = RunAsAnotherUser(load);
        if (result == 2) GTEST_SKIP() << "root could not become another user";
        EXPECT_EQ(result, 0);
    }
}

TEST_F(BlockFile, EveryPrefixFailsAndLeavesTheBlockAsItWas) {
    {
        TAlgoBlock root(FProject.get(), nullptr, true);
        MakeProject(root);
    }
    std::string bytes = ReadWholeFile(Path());
    for (size_t length = 0; length < bytes.size(); ++length) {
        WriteWholeFile(Path(), bytes.substr(0, length));
        TAlgoBlock block(FAdder.get(), nullptr, true);
        EXPECT_FALSE(block.LoadFromFile(Path())) << length;
        EXPECT_EQ(ChainCount(block.GetItems()), 0) << length;
        EXPECT_EQ(ChainCount(block.GetPars()), 3) << length;
        EXPECT_EQ(block.GetProps().GetCount(), 0) << length;
        EXPECT_EQ(block.GetCaption(), "Adder") << length;
        EXPECT_EQ(block.GetRawWorkspWidth(), 297000) << length;
    }
}

// Reading the file again replaces the diagram (nothing doubled), and a file
// that no longer reads leaves the diagram as it was, so the next save cannot
// write a half-read block.
TEST_F(BlockFile, ReloadReplacesTheDiagramOrKeepsItWhenTheFileFails) {
    TAlgoBlock root(FProject.get(), nullptr, true);
    MakeProject(root);
    root.AddChild(FAdder.get(), true);
    ASSERT_EQ(ChainCount(root.GetItems()), 4);
    ASSERT_TRUE(root.Reload());
    EXPECT_EQ(ChainCount(root.GetItems()), 3);
    EXPECT_EQ(root.GetTextRegions().GetCount(), 1);
    EXPECT_EQ(root.GetProps().GetCount(), 1);
    EXPECT_TRUE(root.IsUnchanged());

    std::string bytes = ReadWholeFile(Path());
    WriteWholeFile(Path(), bytes.substr(0, bytes.size() / 2));
    root.AddChild(FAdder.get(), true);
    EXPECT_FALSE(root.Reload());
    EXPECT_EQ(ChainCount(root.GetItems()), 4);
    EXPECT_EQ(root.GetTextRegions().GetCount(), 1);
    EXPECT_EQ(root.GetProps().GetCount(), 1);
    ASSERT_NE(Par(Child(&root, 2), "A")->GetLine(), nullptr);
}

TEST_F(BlockFile, TheWorkAreaKeepsTheResolutionItWasStoredWith) {
    WriteWholeFile(Path(), I("WID") + N4(800) + I("HEI") + N4(600) + I("PPI") + N4(120) +
                               TopRecord() + I("END"));
    TAlgoBlock block(nullptr, nullptr, false);
    block.SetFileName(Path());
    ASSERT_TRUE(block.LoadFromFile(Path()));
    EXPECT_EQ(block.GetRawWorkspWidth(), 1000000);
    EXPECT_EQ(block.GetRawWorkspHeight(), 750000);
    EXPECT_EQ(block.GetPPI(), 120);
    TBlockWriter out;
    block.WriteFileStream(out);
    EXPECT_EQ(out.GetBytes().substr(0, 27), I("WID") + N4(800) + I("HEI") + N4(600) + I("PPI") + N4(120));
    EXPECT_TRUE(block.IsUnchanged());

    TAlgoBlock fresh(nullptr, nullptr, false);
    TBlockWriter never;
    fresh.WriteFileStream(never);
    EXPECT_EQ(never.GetBytes().substr(0, 27), I("WID") + N4(297) + I("HEI") + N4(210) + I("PPI") + N4(96));
}

TEST_F(BlockFile, SavingKeepsTheOldFileAsBackupAndPlacesTheDescription) {
    TAlgoBlock root(FProject.get(), nullptr, true);
    MakeProject(root);
    std::string first = ReadWholeFile(Path());
    EXPECT_TRUE(std::filesystem::exists(FFolder / "plant.m.alg"));
    // A folder's block has its description beside its folder.
    EXPECT_TRUE(std::filesystem::exists(FFolder / "boiler.alg"));
    EXPECT_FALSE(std::filesystem::exists(FFolder / "boiler/boiler.alg"));

    ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
    Child(&root, 1)->SetX(500);
    ASSERT_TRUE(root.SaveToFile(Path()));
    EXPECT_EQ(ReadWholeFile(FFolder / "plant.m.~ab"), first);
    struct stat backup {};
    ASSERT_EQ(::stat((FFolder / "plant.m.~ab").c_str(), &backup), 0);
    EXPECT_TRUE(backup.st_mode & S_IWUSR);
    EXPECT_TRUE(root.GetSaved());
    EXPECT_TRUE(root.IsUnchanged());

    std::string second = ReadWholeFile(Path());
    Child(&root, 1)->SetX(600);
    ASSERT_TRUE(root.SaveToFile(Path()));
    EXPECT_EQ(ReadWholeFile(FFolder / "plant.m.~ab"), second);
}

// A write error part-way through: nothing the user had is touched.
TEST_F(BlockFile, AFailedSaveLeavesEveryOldFileAndTheFileName) {
    TAlgoBlock root(FProject.get(), nullptr, true);
    MakeProject(root);
    Child(&root, 1)->SetX(500);
    ASSERT_TRUE(root.SaveToFile(Path()));
    std::string file = ReadWholeFile(Path()), backup = ReadWholeFile(FFolder / "plant.m.~ab");
    Child(&root, 1)->SetX(700);
    FAsk.Shown.clear();

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = root.SaveToFile(FFolder / "other.m.ab");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_EQ(root.GetFileName(), Path());
    EXPECT_EQ(ReadWholeFile(Path()), file);
    EXPECT_EQ(ReadWholeFile(FFolder / "plant.m.~ab"), backup);
    EXPECT_FALSE(std::filesystem::exists(FFolder / "other.m.ab"));
    ASSERT_EQ(FAsk.Shown.size(), 1u);
    EXPECT_EQ(FAsk.Shown[0].Type, TMsgDlgType::mtError);
}

// A folder the saving user cannot write: run as another user when the
// tests run as root, whom permissions do not stop.
TEST_F(BlockFile, AFolderThatCannotBeWrittenLeavesEveryOldFile) {
    TAlgoBlock root(FProject.get(), nullptr, true);
    MakeProject(root);
    TAlgoBlock* device = Child(&root, 0);
    Child(device, 0)->SetX(500);
    ASSERT_TRUE(root.SaveAll());  // the device's backup exists now
    const std::string files[] = {"plant.m.ab", "plant.m.~ab", "boiler/boiler.ab",
                                 "boiler/boiler.~ab", "boiler.alg"};
    std::map<std::string, std::string> before;
    for (const std::string& name : files) before[name] = ReadWholeFile(FFolder / name);
    Child(device, 0)->SetX(700);
    Child(&root, 1)->SetX(700);

    ASSERT_EQ(::chmod(FFolder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((FFolder / "boiler").c_str(), 0555), 0);
    const int result = RunAsAnotherUser([&] {
        FAsk.Shown.clear();
        bool saved = root.SaveAll();
        bool told = FAsk.Shown.size() == 1 && FAsk.Shown[0].Type == TMsgDlgType::mtError;
        bool kept = device->GetFileName() == FFolder / "boiler/boiler.ab";
        return !saved && told && kept;
    });
    ::chmod((FFolder / "boiler").c_str(), 0755);
    if (result == 2) GTEST_SKIP() << "root could not become another user";
    EXPECT_EQ(result, 0);
    // The device failed first, so the project was not written either.
    for (const std::string& name : files) EXPECT_EQ(ReadWholeFile(FFolder / name), before[name]) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FFolder / "boiler"),
                            std::filesystem::directory_iterator()),
              2);
}

// A child that cannot be saved stops the whole save: its parent keeps the
// file that still names the child where it was.
TEST_F(BlockFile, SaveAllStopsAtTheFirstChildThatFails) {
    TAlgoBlock root(FProject.get(), nullptr, true);
    MakeProject(root);
    std::string project = ReadWholeFile(Path());
    std::filesystem::rename(FFolder / "boiler", FFolder / "moved");
    Child(&root, 1)->SetX(900);
    FAsk.Shown.clear();
    EXPECT_FALSE(root.SaveAll());
    EXPECT_EQ(ReadWholeFile(Path()), project);
    EXPECT_FALSE(std::filesystem::exists(FFolder / "plant.m.~ab"));
    EXPECT_EQ(Child(&root, 0)->GetFileName(), FFolder / "boiler/boiler.ab");
    ASSERT_EQ(FAsk.Shown.size(), 1u);
    EXPECT_EQ(FAsk.Shown[0].Type, TMsgDlgType::mtError);
}

// Texts cut to one item: the save says so once, however many there were,
// and the block still compares unchanged with what was written.
TEST_F(BlockFile, LongTextsAreCutWithOneWarningAndCompareUnchanged) {
    TAlgoBlock root(FProject.get(), nullptr, true);
    MakeProject(root);
    root.SetComment(std::string(300, 'c'));
    Child(&root, 1)->SetCaption(std::string(256, 'a'));
    root.GetTextRegions().ItemAs<TRowComment>(0)->Text = std::string(400, 't');
    FAsk.Shown.clear();
    ASSERT_TRUE(root.SaveToFile(Path()));
    ASSERT_EQ(FAsk.Shown.size(), 1u);
    EXPECT_EQ(FAsk.Shown[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(FAsk.Shown[0].Text, "Texts longer than 255 characters were cut");
    EXPECT_TRUE(root.IsUnchanged());

    TAlgoBlock loaded(nullptr, nullptr, false);
    loaded.SetFileName(Path());
    ASSERT_TRUE(loaded.LoadFromFile(Path()));
    EXPECT_EQ(loaded.GetComment(), std::string(255, 'c'));
    EXPECT_EQ(Child(&loaded, 1)->GetCaption(), std::string(255, 'a'));
    EXPECT_EQ(loaded.GetTextRegions().ItemAs<TRowComment>(0)->Text, std::string(255, 't'));
}

// A device stored in its parent's file keeps its terminal bindings; a file
// an ancestor holds is refused before it is read.
TEST_F(BlockFile, TerminalsOfAChildInItsParentsFileStayBound) {
    auto module = MakeItem(
        "CAPTION = \"Inputs\"; FUNCTION = \"DI8\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
        "ARRAY = DI{ IO = INPUT; TYPE = BOOL; DIM = 4; DIMMIN = 1; DIMMAX = 8; }\n"
        "TERMINAL = 0{ NAME = \"X1\"; ARRAY = \"DI\"; }\n"
        "TERMINAL = 1{ NAME = \"X2\"; ARRAY = \"DI\"; }\n");
    TAlgoBlock root(FProject.get(), nullptr, true);
    MakeProject(root);
    TAlgoBlock* inputs = root.AddChild(module.get(), true);
    ASSERT_TRUE(inputs->GetTerminals()->SetParameter(Par(inputs, "DI[3]")));
    ASSERT_TRUE(root.SaveToFile(Path()));

    TAlgoBlock loaded(nullptr, nullptr, false);
    loaded.SetFileName(Path());
    ASSERT_TRUE(loaded.LoadFromFile(Path()));
    TAlgoBlock* back = Child(&loaded, 3);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(ChainCount(back->GetTerminals()), 2);
    EXPECT_EQ(back->GetTerminals()->GetParameter(), Par(back, "DI[3]"));
    EXPECT_EQ(ChainNext(back->GetTerminals())->GetParameter(), nullptr);
    EXPECT_TRUE(loaded.IsUnchanged());

    std::string error;
    bool told = false;
    FAsk.Shown.clear();
    EXPECT_FALSE(
        Child(Child(&loaded, 0), 0)->LoadFromFile(FFolder / "./plant.m.ab", &error, &told));
    EXPECT_NE(error.find("cannot contain itself"), std::string::npos);
    EXPECT_TRUE(told);
    EXPECT_EQ(FAsk.Shown.size(), 1u);
    EXPECT_EQ(ChainCount(loaded.GetItems()), 4);
}

TEST_F(BlockFile, AskSaveChangesAsksChildrenFirstAndStopsOnCancel) {
    TAlgoBlock root(FProject.get(), nullptr, true);
    MakeProject(root);
    TAlgoBlock* device = Child(&root, 0);
    bool yes = false, no = false;
    EXPECT_TRUE(root.AskSaveChanges(yes, no));
    EXPECT_TRUE(FAsk.Shown.empty());

    Child(device, 0)->SetX(200);
    Child(&root, 1)->SetX(200);
    FAsk.Answers = {mbCancel};
    EXPECT_FALSE(root.AskSaveChanges(yes, no));
    EXPECT_EQ(FAsk.Shown.size(), 1u);
    EXPECT_FALSE(device->IsUnchanged());

    FAsk.Shown.clear();
    FAsk.Answers = {mbYesToAll};
    EXPECT_TRUE(root.AskSaveChanges(yes, no));
    EXPECT_TRUE(yes);
    ASSERT_EQ(FAsk.Shown.size(), 1u);  // the project is saved without a question
    EXPECT_NE(FAsk.Shown[0].Text.find("boiler.ab"), std::string::npos);
    EXPECT_TRUE(device->IsUnchanged());
    EXPECT_TRUE(root.IsUnchanged());
}

}  // namespace
