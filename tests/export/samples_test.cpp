// The sample projects: the block files in the tree are what the builder
// makes of them, and the export program turns each into its hand-written
// export byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "drawing/dispmatrix.h"
#include "drawing/line.h"
#include "drawing/linesection.h"
#include "model/libfunction.h"
#include "model/modelhost.h"
#include "model/pars.h"
#include "tests/export/exportenvironment.h"
#include "tests/export/samplebuilder.h"
#include "tests/support/runprogram.h"
#include "tests/support/testname.h"

namespace fs = std::filesystem;

namespace {

// Every file below folder, by its path relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// The sample library, and the main project description in force.
template <class Row>
class WithSampleLibrary : public testing::TestWithParam<Row> {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(FLibrary.Load((SourceDir() / "data/LIBRARY").string(), &error)) << error;
        ASSERT_TRUE(AddSimulationItems(FLibrary));
        ASSERT_TRUE(FDescription.LoadFromFile((SourceDir() / "data/MAIN.alg").string()));
        FDescription.SetFunction("MAIN");
        SetProjectDescription(&FDescription);
    }
    void TearDown() override { SetProjectDescription(nullptr); }

    TSampleLibrary FLibrary;
    TLibFunction FDescription;
};

using SampleProject = WithSampleLibrary<TSampleDefinition>;

// The project's two entries in its folder: the description and the folder.
std::vector<std::string> ProjectEntries(const std::string& name) {
    return {name + ".m.alg", name + ".m"};
}

TEST_P(SampleProject, IsStoredAsTheBuilderMakesIt) {
    const TSampleDefinition& sample = GetParam();
    TTempFolder built;
    {
        TSampleProject project(FLibrary, FDescription, sample.ProjectName);
        sample.Build(project);
        ASSERT_EQ(project.Faults(), std::vector<std::string>());
        std::string error;
        ASSERT_TRUE(project.Save(built.Path(), sample.Name, &error)) << error;
    }
    for (const std::string& file : sample.Removed) ASSERT_TRUE(fs::remove(built / file)) << file;
    const fs::path stored = SourceDir() / sample.Folder;
    if (RebaseRequested()) {
        for (const std::string& entry : ProjectEntries(sample.Name)) {
            fs::remove_all(stored / entry);
            fs::copy(fs::path(built.Path()) / entry, stored / entry, fs::copy_options::recursive);
        }
        return;
    }
    const std::vector<std::string> files = FilesBelow(built.Path());
    std::vector<std::string> storedFiles;
    for (const std::string& entry : ProjectEntries(sample.Name)) {
        if (fs::is_regular_file(stored / entry)) storedFiles.push_back(entry);
        for (const std::string& file : FilesBelow(stored / entry))
            storedFiles.push_back((fs::path(entry) / file).string());
    }
    std::sort(storedFiles.begin(), storedFiles.end());
    ASSERT_EQ(storedFiles, files) << "rebuild with TOVALIK_REBASE=1";
    for (const std::string& file : files)
        EXPECT_TRUE(ReadWholeFile((stored / file).string()) ==
                    ReadWholeFile(built / file))
            << file << " differs; rebuild with TOVALIK_REBASE=1";
}

// What a new device of a library type starts from: the block file in the
// folder named like the type, and the type's description beside that
// folder, which is what the library reads. Both are what the editor stores
// for a device made from the item, so that a dropped device has a file and a
// diagram of its own.
// The project's record of a dropped device, not its file, gives its role
// and network number: the block file holds what a new block has.
using DeviceTemplate = WithSampleLibrary<std::string>;

TEST_P(DeviceTemplate, IsWhatTheEditorStoresForANewDevice) {
    const std::string& type = GetParam();
    const TLibFunction* item = FLibrary.Find(type);
    ASSERT_NE(item, nullptr);
    TTempFolder built;
    const std::string file = built / (type + "/" + type + ".ab");
    fs::create_directories(fs::path(file).parent_path());
    {
        TAlgoBlock device(item, nullptr, true);
        device.SetFileName(file);
        device.SetProjectDir(fs::path(file).parent_path().string());
        ASSERT_TRUE(device.SaveToFile(file));
    }
    const fs::path stored = SourceDir() / "data/LIBRARY/Devices";
    const std::string files[] = {type + ".alg", type + "/" + type + ".ab"};
    for (const std::string& name : files) {
        if (RebaseRequested()) {
            fs::create_directories((stored / name).parent_path());
            fs::copy_file(built / name, stored / name, fs::copy_options::overwrite_existing);
            continue;
        }
        EXPECT_TRUE(ReadWholeFile((stored / name).string()) == ReadWholeFile(built / name))
            << name << " differs; rebuild with TOVALIK_REBASE=1";
    }
    EXPECT_TRUE(item->GetContainer());
    EXPECT_EQ(item->GetFileName(), type + "\\" + type + ".ab");
}

INSTANTIATE_TEST_SUITE_P(Library, DeviceTemplate, testing::Values("CTRL51", "IOX8"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return TestName(info.param);
                         });

// The diagrams of the project: the root's and every container's below it.
std::vector<TAlgoBlock*> Diagrams(TAlgoBlock& root) {
    std::vector<TAlgoBlock*> diagrams{&root};
    for (size_t at = 0; at < diagrams.size(); ++at)
        for (TAlgoBlock* child = diagrams[at]->GetItems(); child; child = ChainNext(child))
            if (child->GetContainer()) diagrams.push_back(child);
    return diagrams;
}

// The lines a diagram holds: into its children's inputs and its own outputs.
std::vector<const TLine*> LinesOf(const TAlgoBlock& diagram) {
    std::vector<const TLine*> lines;
    for (const TAlgoBlock* child = diagram.GetItems(); child; child = ChainNext(child))
        for (const TPars* par = child->GetPars(); par; par = ChainNext(par))
            if (par->IsVisibleAs(ioInput) && par->GetLine()) lines.push_back(par->GetLine());
    for (const TPars* par = diagram.GetPars(); par; par = ChainNext(par))
        if (par->IsVisibleAs(ioOutput) && par->GetLine()) lines.push_back(par->GetLine());
    return lines;
}

// Every line of every diagram is drawn apart from the others: no cell of the
// window's grid carries lines of two sources (the window would draw it as a
// clash), and no line runs through a block.
TEST_P(SampleProject, DrawsEveryLineApart) {
    const TSampleDefinition& sample = GetParam();
    TTempFolder built;
    TSampleProject project(FLibrary, FDescription, sample.ProjectName);
    sample.Build(project);
    std::string error;
    ASSERT_TRUE(project.Save(built.Path(), sample.Name, &error)) << error;
    for (TAlgoBlock* diagram : Diagrams(project.Root())) {
        const std::string name = diagram->GetDeviceName() + " " + diagram->GetFunctionName();
        TDispersedMatrix grid(nullptr, 100);
        diagram->RegisterLines(&grid);
        for (const auto& [y, row] : grid.Rows())
            for (const auto& [x, point] : row.Points())
                for (int32_t direction = 0; direction < 4; ++direction) {
                    const auto& nodes = point.Nodes(direction);
                    for (const auto& node : nodes)
                        EXPECT_EQ(node->Owner, nodes.front()->Owner)
                            << name << ": two sources at " << x << "," << y;
                }
        diagram->RegisterLines(nullptr);
        for (const TLine* line : LinesOf(*diagram))
            for (TLineSection* s = line->GetSections(); s; s = s->GetNext())
                for (const TAlgoBlock* child = diagram->GetItems(); child; child = ChainNext(child)) {
                    TUnitRect box = child->GetOutline();
                    bool across = std::max(s->GetX0(), s->GetX1()) > box.Left &&
                                  std::min(s->GetX0(), s->GetX1()) < box.Right &&
                                  std::max(s->GetY0(), s->GetY1()) > box.Top &&
                                  std::min(s->GetY0(), s->GetY1()) < box.Bottom;
                    EXPECT_FALSE(across) << name << ": a line from (" << s->GetX0() << ","
                                         << s->GetY0() << ") to (" << s->GetX1() << ","
                                         << s->GetY1() << ") crosses "
                                         << child->GetFunctionName();
                }
    }
}

class SampleExport : public testing::TestWithParam<TSampleDefinition> {
  protected:
    void SetUp() override { PinExportEnvironment(FSettings.Path()); }
    TTempFolder FSettings;
};

// The program's export of the stored project is the stored sample (the
// simulation exports, of simulation and heating, no hand wrote), and nothing in it
// keeps a compile or a simulation from going on.
TEST_P(SampleExport, IsTheHandWrittenExport) {
    const TSampleDefinition& sample = GetParam();
    const fs::path folder = SourceDir() / sample.Folder;
    const fs::path project = folder / (sample.Name + ".m") / (sample.Name + ".m.ab");
    TTempFolder out;
    const TProgramRun run =
        RunProgram({(StageDir() / "TOVALIK/tovalik-export").string(),
                    sample.Simulation ? "simulate" : "compile", project.string(), out / "x.xml"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr, "");
    EXPECT_EQ(run.Stdout.find("Error: "), std::string::npos) << run.Stdout;
    EXPECT_TRUE(ReadWholeFile(out / "x.xml") ==
                ReadWholeFile((folder / (sample.Name + ".xml")).string()))
        << "the export of " << project << " is not " << sample.Name << ".xml";
}

std::vector<TSampleDefinition> HandWrittenSamples() {
    std::vector<TSampleDefinition> samples;
    for (const TSampleDefinition& sample : SampleDefinitions())
        if (sample.Folder == "data/samples") samples.push_back(sample);
    return samples;
}

std::string SampleName(const testing::TestParamInfo<TSampleDefinition>& info) {
    return TestName(info.param.Folder + "/" + info.param.Name);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleProject, testing::ValuesIn(SampleDefinitions()), SampleName);
INSTANTIATE_TEST_SUITE_P(Samples, SampleExport, testing::ValuesIn(HandWrittenSamples()), SampleName);

}  // namespace
