// Printing a diagram window and starting its simulation, end to end: the
// real main window opens a sample project from its block files, the project
// tree opens a device's diagram, and the main window's commands act on it.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "editor/windows/childwin.h"
#include "editor/windows/errorrep.h"
#include "editor/windows/shellcommands.h"
#include "model/algoblock.h"
#include "tests/editor/windows/editorfixture.h"

namespace fs = std::filesystem;

namespace {

class DiagramPrint : public TEditorTest {
  protected:
    DiagramPrint() {
        const char* path = getenv("PATH");
        FPath = path ? path : "";
        const char* tmp = getenv("TMPDIR");
        FTmp = tmp ? tmp : "";
        // The library the sample's blocks come from.
        fs::copy(fs::path(StagedProgramFolder()) / "LIBRARY", ProgramFolder() + "/LIBRARY",
                 fs::copy_options::recursive);
        fs::create_directories(Temp / "bin");
        // lp keeps what it was given.
        WriteWholeFile(Temp / "bin/lp", "#!/bin/sh\ncp \"$1\" \"$0.pdf\" && echo \"$1\" > \"$0.log\"\n");
        chmod((Temp / "bin/lp").c_str(), 0755);
        setenv("PATH", (Temp / "bin:" + FPath).c_str(), 1);
        setenv("TMPDIR", (Temp / "tmp").c_str(), 1);
        fs::create_directories(Temp / "tmp");
    }
    ~DiagramPrint() override {
        if (Form) {
            // Nothing to save is asked at the end of a test.
            User.Buttons = {mbNoToAll};
            Form.reset();
        }
        setenv("PATH", FPath.c_str(), 1);
        if (FTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", FTmp.c_str(), 1);
    }

    // The real main window with a copy of the two-device sample opened as
    // the project, and its first device's diagram opened from the project
    // tree; nullptr when any step failed.
    TMDIChild* OpenSampleDevice() {
        fs::copy(SourceDir() / "data/samples/two-devices.m", Temp / "proj",
                 fs::copy_options::recursive);
        Form = std::make_unique<TMainForm>(Folders(), "");
        MainForm = Form.get();
        CreateForms(Form.get());
        Show(*Form);
        if (!Form->OpenFile(Temp / "proj/two-devices.m.ab")) {
            ADD_FAILURE() << "the sample did not open";
            return nullptr;
        }
        QTreeWidgetItem* root = Form->ChildrenTree->topLevelItem(0);
        if (!root || root->childCount() == 0) {
            ADD_FAILURE() << "the project tree shows no device";
            return nullptr;
        }
        QTreeWidgetItem* device = root->child(0);
        Form->ChildrenTree->scrollToItem(device);
        QTest::mouseClick(Form->ChildrenTree->viewport(), Qt::LeftButton, {},
                          Form->ChildrenTree->visualItemRect(device).center());
        TMDIChild* window = Form->ActiveDiagram();
        if (!window || window->GetBlock() != Form->GetBlock()->GetItems()) {
            ADD_FAILURE() << "the device's diagram is not the active window";
            return nullptr;
        }
        return window;
    }
    std::string PrintFolder() const { return Temp / ("tmp/tovalik-" + std::to_string(getuid())); }

    std::unique_ptr<TMainForm> Form;

  private:
    std::string FPath;
    std::string FTmp;
};

TEST_F(DiagramPrint, TheBitmapFollowsTheZoomAndTheWindowGoesToItsTopLeft) {
    TMDIChild* window = OpenSampleDevice();
    ASSERT_TRUE(window);
    window->SetWorkspaceSizeMm(297, 210);
    window->parentWidget()->resize(300, 200);
    const struct {
        float Zoom;
        QSize Size;
    } rows[] = {{1.0f, {1123, 794}}, {0.5f, {561, 397}}};
    for (const auto& row : rows) {
        window->Zoom(row.Zoom);
        QScrollBar* across = window->GetScrollArea()->horizontalScrollBar();
        QScrollBar* down = window->GetScrollArea()->verticalScrollBar();
        across->setValue(across->maximum());
        down->setValue(down->maximum());
        ASSERT_GT(across->value(), 0);
        QImage bitmap = window->PaintDiagramBitmap();
        EXPECT_EQ(bitmap.size(), row.Size);
        EXPECT_EQ(across->value(), 0);
        EXPECT_EQ(down->value(), 0);
        // The diagram is drawn on it: not every pixel is white.
        bool drawn = false;
        for (int y = 0; y < bitmap.height() && !drawn; ++y)
            for (int x = 0; x < bitmap.width() && !drawn; ++x)
                drawn = bitmap.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_TRUE(drawn);
    }
}

TEST_F(DiagramPrint, PrintReportAndSimulatorWorkOnTheActiveDiagram) {
    TMDIChild* window = OpenSampleDevice();
    ASSERT_TRUE(window);
    // Without an active diagram neither does anything.
    Form->MdiArea->setActiveSubWindow(nullptr);
    ASSERT_EQ(Form->ActiveDiagram(), nullptr);
    Form->PrintReport1->trigger();
    Form->Simu1->trigger();
    EXPECT_TRUE(User.Shown.empty());
    EXPECT_FALSE(fs::exists(PrintFolder()));

    Form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    ASSERT_EQ(Form->ActiveDiagram(), window);
    Form->PrintReport1->trigger();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Temp / "bin/lp.log"); }));
    EXPECT_EQ(ReadWholeFile(Temp / "bin/lp.log"), PrintFolder() + "/$rep-tmp$.pdf\n");
    EXPECT_TRUE(fs::exists(PrintFolder() + "/$rep-tmp$.bmp"));
    TProgramRun info = RunProgram({Tool("pdfinfo"), Temp / "bin/lp.pdf"});
    ASSERT_EQ(info.ExitCode, 0) << info.Stderr;
    EXPECT_NE(info.Stdout.find("Pages:           1\n"), std::string::npos) << info.Stdout;
    EXPECT_TRUE(User.Shown.empty());

    const std::string launcher = LauncherPath(ProgramFolder());
    fs::create_directories(fs::path(launcher).parent_path());
    WriteWholeFile(launcher, "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.log\"\n");
    chmod(launcher.c_str(), 0755);
    // A line left from before is no reason to start nothing.
    ErrorRepForm->AddMessage(svError, "left from before");
    Form->Simu1->trigger();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(launcher + ".log"); }));
    const std::string exported = window->GetBlock()->GetProjectDir() + "/!simu!.tmp";
    std::string recorded = ReadWholeFile(launcher + ".log");
    EXPECT_NE(recorded.find("\n" + exported + "\n" + Form->GetSimuResourceLocation() + "\n"),
              std::string::npos)
        << recorded;
    EXPECT_EQ(ReadWholeFile(exported).rfind("<?xml version='1.0' encoding='Windows-1251' ?>", 0), 0u);
}

TEST_F(DiagramPrint, APrintThatCannotStartShowsAnErrorBox) {
    TMDIChild* window = OpenSampleDevice();
    ASSERT_TRUE(window);
    // A file in the place of the user's temporary folder.
    WriteWholeFile(PrintFolder(), "");
    Form->PrintReport1->trigger();
    ASSERT_EQ(User.Shown.size(), 1u);
    EXPECT_EQ(User.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_NE(User.Shown[0].Text.find("Cannot print"), std::string::npos) << User.Shown[0].Text;
    EXPECT_FALSE(fs::exists(Temp / "bin/lp.log"));
}

}  // namespace
