// The installed sample projects as a new user meets them: in the projects
// folder, listed on the Projects page and opened from it through the real
// main window, every diagram shown. Showing them changes nothing: closing
// asks nothing, and Save All writes every file back byte for byte.
#include <QCoreApplication>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawing/image.h"
#include "editor/windows/childwin.h"
#include "editor/windows/editorforms.h"
#include "model/algoblock.h"
#include "model/pars.h"
#include "tests/editor/windows/editorfixture.h"
#include "tests/support/testname.h"

namespace fs = std::filesystem;

namespace {

// The sample projects of the source tree, by name; each must be installed.
std::vector<std::string> SampleProjects() {
    std::vector<std::string> names;
    const fs::path folder = SourceDir() / "data/samples";
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            const std::string suffix = ".m.alg";
            if (file.size() > suffix.size() &&
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(file.substr(0, file.size() - suffix.size()));
        }
    std::sort(names.begin(), names.end());
    return names;
}

class InstalledSampleTest : public TEditorTest,
                            public testing::WithParamInterface<std::string> {
  protected:
    InstalledSampleTest() {
        // The library too, so that blocks wear its pictures as installed.
        fs::copy(fs::path(StagedProgramFolder()) / "LIBRARY",
                 fs::path(ProgramFolder()) / "LIBRARY", fs::copy_options::recursive);
        const fs::path samples = fs::path(StagedProgramFolder()) / "SAMPLES";
        fs::create_directories(Projects());
        fs::copy(samples / (GetParam() + ".m"), Projects() / (GetParam() + ".m"),
                 fs::copy_options::recursive);
        fs::copy_file(samples / (GetParam() + ".m.alg"), Projects() / (GetParam() + ".m.alg"));
    }
    ~InstalledSampleTest() override {
        if (!Form) return;
        User.Buttons.clear();
        User.Buttons.push_back(mbNoToAll);
        Form.reset();
    }

    // The default projects folder of a user without a documents folder.
    fs::path Projects() const { return fs::path(Home()) / "Tovalik/Projects"; }

    // The sample's item on the Projects page released, as a click opens it.
    void OpenFromProjectsPage() {
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < Form->ProjectsList->topLevelItemCount(); ++i)
            if (Form->ProjectsList->topLevelItem(i)->text(0).toStdString() == GetParam())
                item = Form->ProjectsList->topLevelItem(i);
        ASSERT_NE(item, nullptr) << GetParam() << " is not on the Projects page";
        QTest::mouseClick(Form->ProjectsList->viewport(), Qt::LeftButton, {},
                          Form->ProjectsList->visualItemRect(item).center());
        ASSERT_NE(Form->GetBlock(), nullptr);
    }
    // A window on the root and on every container below it, each drawn,
    // and every block in it legible.
    void ShowEveryDiagram() {
        std::vector<TAlgoBlock*> diagrams{Form->GetBlock()};
        for (size_t at = 0; at < diagrams.size(); ++at)
            for (TAlgoBlock* child = diagrams[at]->GetItems(); child; child = ChainNext(child))
                if (child->GetContainer()) diagrams.push_back(child);
        for (TAlgoBlock* block : diagrams) {
            Form->OpenBlockWindow(block);
            TMDIChild* window = Form->BlockWindow(block);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(Settled(*window));
            ExpectLegible(*window, *block);
        }
    }
    // Each child shows its caption through its head picture: text darker
    // than the head around it, clear of the picture's outline. Its caption
    // fits the head, and each pin caption the room the surface leaves it in
    // its box: the text starts 2 pixels in, is aligned 2 pixels short of
    // the far edge and is cut 1 pixel inside it.
    static void ExpectLegible(TMDIChild& window, TAlgoBlock& diagram) {
        const QImage page = window.Image->grab().toImage();
        TExtImage& surface = window.GetSurface();
        const std::string where = diagram.GetTitle() + ": ";
        for (TAlgoBlock* child = diagram.GetItems(); child; child = ChainNext(child)) {
            const std::string name = where + child->GetDisplayCaption();
            // A block in a project diagram has its caption above its head.
            if (child->GetUnderLevel() == blDevice) ExpectCaptionInHead(page, surface, *child, name);
            TAlgoBlock::SetCaptionFont(surface, 0, 1);
            int32_t inputs = 0, outputs = 0;
            for (TPars* par = child->GetPars(); par; par = ChainNext(par)) {
                if (!par->GetVisible()) continue;
                const bool input = par->GetIOType() == ioInput;
                const TUnitRect box = child->GetPinCaptionBox(input ? inputs++ : outputs++, !input);
                EXPECT_LE(surface.GetCanvas()->TextExtent(par->GetLabel()).Width,
                          surface.ToScreen(box.Right - box.Left - 3) - 4)
                    << name << ": the caption " << par->GetLabel() << " is cut";
            }
        }
    }
    static void ExpectCaptionInHead(const QImage& page, TExtImage& surface, TAlgoBlock& child,
                                    const std::string& name) {
        const TUnitRect head = child.GetHeadRect();
        std::vector<int> shades;
        for (int32_t y = surface.ToScreen(head.Top + 9); y < surface.ToScreen(head.Top + 18); ++y)
            for (int32_t x = surface.ToScreen(head.Left + 6); x < surface.ToScreen(head.Right - 6);
                 ++x)
                shades.push_back(qGray(page.pixel(x, y)));
        ASSERT_FALSE(shades.empty()) << name;
        std::vector<int> sorted = shades;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const int background = sorted[sorted.size() / 2];
        EXPECT_GT(std::count_if(shades.begin(), shades.end(),
                                [&](int shade) { return shade < background - 60; }),
                  20)
            << name << ": no caption shows in the head";
        TAlgoBlock::SetCaptionFont(surface, 0, 0);
        EXPECT_LE(surface.GetCanvas()->TextExtent(child.GetDisplayCaption()).Width,
                  surface.ToScreen(head.Right - head.Left) - 4)
            << name << ": the caption is cut";
    }

    std::unique_ptr<TMainForm> Form;
};

TEST_P(InstalledSampleTest, OpensUnchangedAndSavesBackByteForByte) {
    const std::map<std::string, std::string> installed = FilesBelow(Projects());
    Form = std::make_unique<TMainForm>(Folders(), "");
    MainForm = Form.get();
    CreateForms(Form.get());
    Show(*Form);

    OpenFromProjectsPage();
    ShowEveryDiagram();
    // Should it ask, the answer leaves the files as they are.
    User.Buttons.push_back(mbNoToAll);
    Form->CloseAllItem->trigger();
    EXPECT_TRUE(User.Shown.empty()) << User.Shown.front().Text;
    ASSERT_EQ(Form->GetBlock(), nullptr);
    User.Shown.clear();
    User.Buttons.clear();

    OpenFromProjectsPage();
    ShowEveryDiagram();
    Form->SaveAll1->trigger();
    EXPECT_TRUE(User.Shown.empty()) << User.Shown.front().Text;
    std::map<std::string, std::string> saved = FilesBelow(Projects());
    // Saving keeps each block file's former version beside it.
    std::erase_if(saved, [](const auto& file) { return file.first.ends_with(".~ab"); });
    ASSERT_EQ(saved.size(), installed.size());
    for (const auto& [file, bytes] : installed) {
        const std::string& now = saved[file];
        size_t at = 0;
        while (at < now.size() && at < bytes.size() && now[at] == bytes[at]) ++at;
        EXPECT_TRUE(now == bytes) << file << " changed on Save All, first at byte " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, InstalledSampleTest, testing::ValuesIn(SampleProjects()),
                         [](const auto& info) { return TestName(info.param); });

}  // namespace
