// Saving, re-reading and property references on a copy of the two-device
// sample project, the way the editor's commands drive the model: every case
// compares the files on disk before and after, bytes and sizes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/algoblock.h"
#include "model/blockprop.h"
#include "model/libfunction.h"
#include "model/modelhost.h"
#include "model/mylist.h"
#include "model/parlist.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "tests/model/blockfixture.h"
#include "tests/model/scriptedask.h"
#include "tests/support/otheruser.h"
#include "tests/support/runprogram.h"

namespace {

namespace fs = std::filesystem;

// Every file below a folder with its bytes; the keys are relative paths.
using TFiles = std::map<std::string, std::string>;

// The names whose bytes (and so sizes) differ between two snapshots, files
// that came or went included.
std::vector<std::string> Changed(const TFiles& before, const TFiles& after) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : after) {
        auto at = before.find(name);
        if (at == before.end() || at->second != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The same without the backups, which a save makes of whatever was there.
std::vector<std::string> ChangedBesideBackups(const TFiles& before, const TFiles& after) {
    std::vector<std::string> names = Changed(before, after);
    std::erase_if(names, [](const std::string& name) { return name.ends_with(".~ab"); });
    return names;
}

// A container dropped from the library has no file until the user names
// one; here the user cancels that question.
class TCancellingHost final : public TModelHost {
  public:
    TCancellingHost() { SetModelHost(this); }
    ~TCancellingHost() override { SetModelHost(nullptr); }
    bool SaveBlockAs(TAlgoBlock&) override {
        ++Asked;
        return false;
    }
    int32_t Asked = 0;
};

TAlgoBlock* ChildWithFile(const TAlgoBlock& block, const std::string& tail) {
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        if (child->GetFileName().size() >= tail.size() &&
            child->GetFileName().compare(child->GetFileName().size() - tail.size(), tail.size(),
                                         tail) == 0)
            return child;
    return nullptr;
}

TAlgoBlock* ChildWithFunction(const TAlgoBlock& block, const std::string& function) {
    for (TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        if (child->GetFunctionName() == function) return child;
    return nullptr;
}

class SampleFiles : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FDescription.LoadFromFile((SourceDir() / "data/MAIN.alg").string()));
        FDescription.SetFunction("MAIN");
        SetProjectDescription(&FDescription);
        fs::copy(SourceDir() / "data/samples/two-devices.m", Folder(), fs::copy_options::recursive);
        fs::copy(SourceDir() / "data/samples/two-devices.m.alg", FTemp / "two-devices.m.alg");
        FProject = Load(ProjectFile());
        ASSERT_NE(FProject, nullptr);
        FOutdoor = ChildWithFile(*FProject, "Outdoor/Outdoor.ab");
        FBoiler = ChildWithFile(*FProject, "Boiler/Boiler.ab");
        ASSERT_NE(FOutdoor, nullptr);
        ASSERT_NE(FBoiler, nullptr);
        FAsk.Shown.clear();
    }
    void TearDown() override {
        FProject.reset();
        SetProjectDescription(nullptr);
    }

    // The project as File > Open reads it; nullptr when it does not read.
    static std::unique_ptr<TAlgoBlock> Load(const std::string& path) {
        auto block = std::make_unique<TAlgoBlock>(nullptr, nullptr, false);
        block->SetFileName(path);
        if (!block->LoadFromFile(path)) return nullptr;
        return block;
    }

    fs::path Folder() const { return fs::path(FTemp.Path()) / "two-devices.m"; }
    std::string ProjectFile() const { return Folder() / "two-devices.m.ab"; }
    TFiles Files() const { return FilesBelow(FTemp.Path()); }

    // Outdoor's property FrostOut for its alarm's output, and the project's
    // OutdoorFrost for that property, as the properties dialog makes them.
    TBlockProp* AddFrostProperties() {
        TAlgoBlock* alarm = ChildWithFunction(*FOutdoor, "ALARM");
        EXPECT_NE(alarm, nullptr);
        TBlockProp* frost = FOutdoor->AddParProp(Par(alarm, "OUT"));
        frost->SetName("FrostOut");
        TBlockProp* above = FProject->AddPropRef(frost);
        above->SetName("OutdoorFrost");
        return above;
    }

    TScriptedAsk FAsk;
    TTempFolder FTemp;
    TLibFunction FDescription;
    std::unique_ptr<TAlgoBlock> FProject;
    TAlgoBlock* FOutdoor = nullptr;
    TAlgoBlock* FBoiler = nullptr;
};

// Reading Outdoor's diagram again must not cost the project its reference
// to Outdoor's property: the file brings the property back.
TEST_F(SampleFiles, ReloadKeepsTheReferencesAboveThatStillFindTheirProperty) {
    AddFrostProperties();
    ASSERT_TRUE(FProject->SaveAll());
    const TFiles saved = Files();

    ASSERT_TRUE(FOutdoor->Reload());
    ASSERT_EQ(FProject->GetProps().GetCount(), 1);
    TBlockProp* above = FProject->FindPropByName("OutdoorFrost");
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->GetPropertyRef(), FOutdoor->FindPropByName("FrostOut"));
    EXPECT_EQ(above->ResolveParameter(true), Par(ChildWithFunction(*FOutdoor, "ALARM"), "OUT"));
    EXPECT_TRUE(FAsk.Shown.empty());

    // Save All writes what was there: the block files and descriptions are
    // the same bytes.
    ASSERT_TRUE(FProject->SaveAll());
    EXPECT_EQ(ChangedBesideBackups(saved, Files()), std::vector<std::string>{});

    // A file that no longer has the property: the reference to it goes.
    {
        std::unique_ptr<TAlgoBlock> other = Load(FOutdoor->GetFileName());
        ASSERT_NE(other, nullptr);
        other->RemoveProp(other->FindPropByName("FrostOut"));
        ASSERT_TRUE(other->SaveToFile(FOutdoor->GetFileName()));
    }
    ASSERT_TRUE(FOutdoor->Reload());
    EXPECT_EQ(FOutdoor->GetProps().GetCount(), 0);
    EXPECT_EQ(FProject->GetProps().GetCount(), 0);
}

// Two references to one target, as only a damaged or hand-made file holds
// them: deleting the target takes both, and the next save reads neither.
TEST_F(SampleFiles, EveryReferenceToADeletedTargetGoes) {
    TBlockProp* above = AddFrostProperties();
    FOutdoor->AddParProp(Par(ChildWithFunction(*FOutdoor, "ALARM"), "OUT"))->SetName("FrostTwice");
    FProject->AddPropRef(above->GetPropertyRef())->SetName("OutdoorFrostTwice");
    ASSERT_TRUE(FProject->SaveAll());

    std::unique_ptr<TAlgoBlock> loaded = Load(ProjectFile());
    ASSERT_NE(loaded, nullptr);
    TAlgoBlock* outdoor = ChildWithFile(*loaded, "Outdoor/Outdoor.ab");
    ASSERT_EQ(outdoor->GetProps().GetCount(), 2);
    ASSERT_EQ(loaded->GetProps().GetCount(), 2);
    ASSERT_TRUE(outdoor->DeleteChild(ChildWithFunction(*outdoor, "ALARM")));
    EXPECT_EQ(outdoor->GetProps().GetCount(), 0);
    EXPECT_EQ(loaded->GetProps().GetCount(), 0);
    ASSERT_TRUE(loaded->SaveAll());

    std::unique_ptr<TAlgoBlock> again = Load(ProjectFile());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetProps().GetCount(), 0);
    EXPECT_EQ(ChildWithFile(*again, "Outdoor/Outdoor.ab")->GetProps().GetCount(), 0);
}

// The properties dialog names a container's own pin for the project when
// the container has no property for it: the reference is stored by the
// pin's PID and must come back as the same reference.
TEST_F(SampleFiles, AReferenceToAContainersPinLoadsBack) {
    TPars* pin = FOutdoor->GetPars();
    ASSERT_NE(pin, nullptr);
    const std::string pinName = pin->GetParameterName();
    FProject->AddParProp(pin)->SetName("OutdoorPin");
    ASSERT_TRUE(FProject->SaveAll());
    const TFiles saved = Files();

    std::unique_ptr<TAlgoBlock> loaded = Load(ProjectFile());
    ASSERT_NE(loaded, nullptr);
    TBlockProp* back = loaded->FindPropByName("OutdoorPin");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetParameterRef(), Par(ChildWithFile(*loaded, "Outdoor/Outdoor.ab"), pinName));
    ASSERT_TRUE(loaded->SaveAll());
    EXPECT_EQ(ChangedBesideBackups(saved, Files()), std::vector<std::string>{});
}

// File > Open offers the backup: saving it writes the edit into it, as it
// would into any other file, and leaves the project's own file alone.
TEST_F(SampleFiles, SavingTheBackupWritesTheEdit) {
    const std::string backup = Folder() / "two-devices.m.~ab";
    fs::copy_file(ProjectFile(), backup);
    const TFiles before = Files();
    ASSERT_EQ(before.at("two-devices.m/two-devices.m.~ab").size(), 13608u);

    std::unique_ptr<TAlgoBlock> opened = Load(backup);
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->GetItems()->GetX(), 200);
    opened->GetItems()->SetX(300);
    FAsk.Shown.clear();
    ASSERT_TRUE(opened->SaveToFile(backup));
    EXPECT_TRUE(FAsk.Shown.empty());
    EXPECT_EQ(Changed(before, Files()), std::vector<std::string>{"two-devices.m/two-devices.m.~ab"});
    EXPECT_TRUE(opened->IsUnchanged());
    std::unique_ptr<TAlgoBlock> reopened = Load(backup);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetItems()->GetX(), 300);
}

// The description cannot be written: either nothing changes, or the user
// is told that the block file is new and its description is not.
TEST_F(SampleFiles, ASaveWhoseDescriptionFailsLeavesBothFilesOrSaysWhichIsNew) {
    const std::string description = Folder() / "Outdoor.alg";
    TAlgoBlock* alarm = ChildWithFunction(*FOutdoor, "ALARM");
    alarm->SetX(alarm->GetX() + 100);

    // The folder of the description is read-only, the block's own folder not.
    const TFiles before = Files();
    ASSERT_EQ(::chmod(FTemp.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Folder().c_str(), 0555), 0);
    ASSERT_EQ(::chmod((Folder() / "Outdoor").c_str(), 0777), 0);
    int result = RunAsAnotherUser([&] {
        FAsk.Shown.clear();
        bool saved = FOutdoor->SaveToFile(FOutdoor->GetFileName());
        return !saved && FAsk.Shown.size() == 1 && FAsk.Shown[0].Type == TMsgDlgType::mtError &&
               FAsk.Shown[0].Text.find(description) != std::string::npos;
    });
    ::chmod(Folder().c_str(), 0755);
    if (result == 2) GTEST_SKIP() << "root could not become another user";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Changed(before, Files()), std::vector<std::string>{});

    // A folder in the description's place: only the last rename fails.
    fs::remove(description);
    fs::create_directory(description);
    const TFiles second = Files();
    FAsk.Shown.clear();
    EXPECT_FALSE(FOutdoor->SaveToFile(FOutdoor->GetFileName()));
    EXPECT_EQ(Changed(second, Files()),
              (std::vector<std::string>{"two-devices.m/Outdoor/Outdoor.ab",
                                        "two-devices.m/Outdoor/Outdoor.~ab"}));
    ASSERT_EQ(FAsk.Shown.size(), 1u);
    EXPECT_EQ(FAsk.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_NE(FAsk.Shown[0].Text.find(description), std::string::npos) << FAsk.Shown[0].Text;
    EXPECT_NE(FAsk.Shown[0].Text.find(FOutdoor->GetFileName() + " has been saved"),
              std::string::npos)
        << FAsk.Shown[0].Text;
}

// Save All stops at a dropped container whose file name the user does not
// give: the user learns what was saved before, or that nothing was.
TEST_F(SampleFiles, SaveAllThatStopsSaysWhatWasSaved) {
    TCancellingHost host;
    const struct {
        const char* Case;
        bool InBoiler;
        const char* Told;
        std::vector<std::string> Written;
    } rows[] = {
        {"dropped into Boiler", true, "Save All stopped: nothing was saved", {}},
        {"dropped into the project", false, "Save All stopped; only these files were saved:",
         {"two-devices.m/Boiler/Boiler.ab", "two-devices.m/Boiler/Boiler.~ab",
          "two-devices.m/Outdoor/Outdoor.ab", "two-devices.m/Outdoor/Outdoor.~ab"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TAlgoBlock* dropped = (row.InBoiler ? FBoiler : FProject.get())->AddChild(nullptr, false);
        dropped->SetContainer(true);
        FBoiler->GetItems()->SetX(FBoiler->GetItems()->GetX() + 100);
        FOutdoor->GetItems()->SetX(FOutdoor->GetItems()->GetX() + 100);
        FProject->GetItems()->SetX(FProject->GetItems()->GetX() + 100);
        const TFiles before = Files();
        FAsk.Shown.clear();
        EXPECT_FALSE(FProject->SaveAllAndReport());
        EXPECT_EQ(host.Asked, 1);
        host.Asked = 0;
        ASSERT_EQ(FAsk.Shown.size(), 1u);
        std::string told = row.Told;
        for (const std::string& name : row.Written)
            if (name.find("~") == std::string::npos) told += "\n" + (FTemp / name);
        EXPECT_EQ(FAsk.Shown[0].Text, told);
        EXPECT_EQ(Changed(before, Files()), row.Written);
        ASSERT_TRUE(dropped->GetOwnerBlock()->DeleteChild(dropped));
    }
}

// How many children each block of a tree has, depth first: a block that is
// missing shortens the list or changes a count.
std::vector<int32_t> BlockTree(const TAlgoBlock& block) {
    std::vector<int32_t> counts{ChainCount(block.GetItems())};
    for (const TAlgoBlock* child = block.GetItems(); child; child = ChainNext(child))
        for (int32_t count : BlockTree(*child)) counts.push_back(count);
    return counts;
}

// Where the records of a block file start and end: before each record tag
// and after each record's end, read from the items' length bytes.
std::vector<size_t> RecordBoundaries(const std::string& bytes) {
    static const std::set<std::string_view> records = {"ALG",  "PAR",    "CON",        "ARR", "LIS",
                                                       "TER",  "prop",   "TextRegion", "LIN", "SEC",
                                                       "LINK", "EXTLIS", "ITE"};
    static const std::set<std::string_view> ends = {"END", "RegionEnd", "endProp"};
    std::vector<size_t> boundaries;
    for (size_t at = 0; at < bytes.size();) {
        const size_t next = at + 1 + static_cast<unsigned char>(bytes[at]);
        const std::string_view item = std::string_view(bytes).substr(at + 1, next - at - 1);
        if (records.count(item)) boundaries.push_back(at);
        if (ends.count(item) && next < bytes.size()) boundaries.push_back(next);
        at = next;
    }
    return boundaries;
}

// The byte a box names as where a block file is damaged; npos when the box
// says no such thing about path.
size_t DamagedAt(const std::string& told, const std::string& path) {
    const std::string words = path + ": the block file is damaged at byte ";
    const size_t at = told.find(words);
    if (at == std::string::npos) return std::string::npos;
    return std::stoul(told.substr(at + words.size()));
}

// A device's file damaged anywhere: bytes inverted, the file cut at a
// record's edge, bytes after its end. Each copy either loads with every
// block of the sound file, or the project opens without the device and one
// box names the byte where its file stops making sense; then Save All
// changes no file of the project.
TEST_F(SampleFiles, ADamagedDeviceFileIsReportedOrLoadsWhole) {
    const std::string boiler = FBoiler->GetFileName();
    const std::string sound = ReadWholeFile(boiler);
    const std::vector<int32_t> whole = BlockTree(*FProject);
    const int32_t projectChildren = ChainCount(FProject->GetItems());
    FProject.reset();
    enum TKind { kInverted, kCut, kAppended };
    struct TCopy {
        TKind Kind;
        std::string Case;
        std::string Bytes;
        // The byte the box must name; npos where any byte of the file will do.
        size_t At;
    };
    std::vector<TCopy> copies;
    // Eight bytes inverted in every twelve: a length, a tag or a value hit
    // at every kind of place, in a time the sanitizer runs can afford.
    for (size_t at = 0; at < sound.size(); at += 12) {
        std::string bytes = sound;
        for (size_t i = at; i < std::min(at + 8, bytes.size()); ++i)
            bytes[i] = static_cast<char>(~bytes[i]);
        copies.push_back(
            {kInverted, "inverted at " + std::to_string(at), bytes, std::string::npos});
    }
    for (size_t at : RecordBoundaries(sound))
        copies.push_back({kCut, "cut at " + std::to_string(at), sound.substr(0, at), at});
    for (const std::string& tail : {std::string(1, '\0'),
                                    std::string("\x03"
                                                "END"),
                                    std::string(22, '\x55'), sound.substr(sound.size() / 2)})
        copies.push_back({kAppended, std::to_string(tail.size()) + " bytes appended", sound + tail,
                          sound.size()});

    int32_t reported[3] = {0, 0, 0};
    for (const TCopy& copy : copies) {
        SCOPED_TRACE(copy.Case);
        // A new file each time, not one cut and written again, which the
        // file system would flush to the disk.
        fs::remove(boiler);
        WriteWholeFile(boiler, copy.Bytes);
        FAsk.Shown.clear();
        std::unique_ptr<TAlgoBlock> project = Load(ProjectFile());
        ASSERT_NE(project, nullptr);
        if (FAsk.Shown.empty()) {
            ASSERT_EQ(copy.Kind, kInverted) << "a file cut or lengthened loads";
            ASSERT_EQ(BlockTree(*project), whole) << "blocks went without a word";
            continue;
        }
        ASSERT_EQ(FAsk.Shown.size(), 1u);
        const std::string& told = FAsk.Shown[0].Text;
        EXPECT_NE(told.find("has been deleted"), std::string::npos) << told;
        const size_t at = DamagedAt(told, boiler);
        ASSERT_NE(at, std::string::npos) << told;
        if (copy.At != std::string::npos)
            EXPECT_EQ(at, copy.At);
        else
            EXPECT_LE(at, sound.size());
        EXPECT_EQ(ChainCount(project->GetItems()), projectChildren - 1);
        // The first copy of each kind is saved: the project's file keeps the
        // device's record, and no file changes.
        if (reported[copy.Kind]++ > 0) continue;
        const TFiles before = Files();
        ASSERT_TRUE(project->SaveAllAndReport());
        EXPECT_EQ(ChangedBesideBackups(before, Files()), std::vector<std::string>{});
    }
    // Most damage is found; the rest changed only what the format cannot
    // tell from a sound value.
    const auto inverted = std::count_if(copies.begin(), copies.end(),
                                        [](const TCopy& copy) { return copy.Kind == kInverted; });
    EXPECT_GT(reported[kInverted], inverted / 2);
}

}  // namespace
