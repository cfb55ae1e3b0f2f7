// The editor's test bench: a program folder made from the staged one, a
// per-user area and documents folder of each test's own, and the user's
// answers scripted.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include "drawing/image.h"
#include "editor/windows/errorrep.h"
#include "editor/windows/mainform.h"
#include "tests/support/runprogram.h"
#include "tests/support/scripteduser.h"

// The main window with the commands of later windows observed instead.
class TTestMainForm : public TMainForm {
  public:
    using TMainForm::TMainForm;

    bool OpenFile(const std::string& fileName) override {
        Opened.push_back(fileName);
        return true;
    }
    bool CloseProject() override { return MayClose; }
    bool OfferFolderMove(const std::string& folder, const std::string&, bool& dontAsk,
                         TFolderKind kind) override {
        Offers.push_back({folder, kind});
        dontAsk = OfferSetsDontAsk;
        return OfferMoves;
    }
    void BuildLibraryTree() override {
        ++LibraryBuilds;
        TMainForm::BuildLibraryTree();
    }
    void ShowLibFunctionHelp(const TLibFunction* item) override { HelpShown.push_back(item); }
    void Compile() override {
        ++Compiles;
        if (!CompileDetails.empty()) ErrorRepForm->SetDetails(CompileDetails);
    }
    void ShowFoundBlock(TOneDirect* object) override { Found.push_back(object); }
    // A project of the test's own taken as the open one; nullptr gives it
    // back before the test frees it.
    void HoldProject(TAlgoBlock* project) { Block = project; }

    struct TOffer {
        std::string Folder;
        TFolderKind Kind;
    };
    std::vector<std::string> Opened;
    std::vector<TOffer> Offers;
    int LibraryBuilds = 0;
    std::vector<const TLibFunction*> HelpShown;
    int Compiles = 0;
    std::string CompileDetails;
    std::vector<TOneDirect*> Found;
    bool MayClose = true;
    bool OfferMoves = false;
    bool OfferSetsDontAsk = false;
};

class TEditorTest : public testing::Test {
  protected:
    TEditorTest();
    ~TEditorTest() override;

    // The folders the editor sees: the program folder below, this test's
    // per-user area and home.
    TEditorFolders Folders() const;
    // A main window made and shown as the program does, its deferred
    // start-up step run (or the window closed); TMainForm for the
    // program's own window, commands of later windows and all.
    template <class TForm = TTestMainForm>
    std::unique_ptr<TForm> Start(const std::string& commandLine = "") {
        auto form = std::make_unique<TForm>(Folders(), commandLine);
        MainForm = form.get();
        CreateForms(form.get());
        Show(*form);
        return form;
    }
    // Options of the window before it is shown.
    void Show(TMainForm& form);

    // Inside an installed tree of its own, so the tree's root is Installed().
    std::string Installed() const { return Temp / "inst"; }
    std::string ProgramFolder() const { return Temp / "inst/TOVALIK"; }
    std::string ConfigData() const { return ProgramFolder() + "/CONFIG"; }
    std::string PerUserConfig() const { return Temp / "config/Tovalik/Config"; }
    std::string Home() const { return Temp / "home"; }

    TTempFolder Temp;
    TScriptedUser User;

  private:
    std::filesystem::path FStartFolder;
};

// Processes events until the condition holds; false when it does not within
// a generous safety time.
bool WaitFor(const std::function<bool()>& condition);
// Runs the event loop until the window's deferred redraw has fired and
// every paint it caused has been shown; false when the redraw never came.
[[nodiscard]] bool Settled(TMDIChild& window);
// A file's bytes as a C++ literal would show them, for readable failures.
std::string Shown(const std::string& bytes);
// A program's path found on PATH; the tests run programs by path only.
std::string Tool(const char* name);
// The control a user would hit at a paint box pixel of the window (a block
// picture, a text region or the paint box), and the point there.
std::pair<QWidget*, QPoint> ControlUnder(TMDIChild& window, QPoint inBox);
// A point of the diagram in drawing units as a paint box pixel.
QPoint PagePixel(TMDIChild& window, TUnitPoint unit);
// The middle of a child on the window's page, as a paint box pixel.
QPoint BlockMiddle(TMDIChild& window, const TAlgoBlock& child);
// Drags the library item of function by the mouse from the main window's
// library tree onto the window's page at the paint box pixel at; fails the
// test when the tree has no such item or the press arms no drag.
void DragFromLibrary(TMainForm& form, const std::string& function, TMDIChild& window, QPoint at);
// A copy of the source tree's sample project, its folder and its
// description, in folder; the path of its project file.
std::string CopySample(const std::filesystem::path& folder, const std::string& name = "two-devices");

// Pixels that differ by more than step in some channel; images of another
// size differ in every pixel.
int64_t CountDifferent(const QImage& a, const QImage& b, int step);
// Pixels of either picture that no pixel of the other matches within step,
// at the same place or one pixel beside it: smoothing and a glyph moved by a
// pixel are no difference, a stroke that one picture lacks is.
int64_t CountUnmatched(const QImage& a, const QImage& b, int step);
// Success when no pixel of the two pictures differs by more than a small
// step; otherwise both are saved under the test temporary folder, by name,
// and the failure says where.
testing::AssertionResult SamePicture(const QImage& actual, const QImage& expected,
                                     const std::string& name);
