/*
 * Gives the editor's window tests their surroundings and the helpers they share. One application
 * serves the whole run, while each test gets its own copy of the program folder and its own home,
 * set up before any form is made. The helpers wait by running the event loop until a condition
 * holds, turn page units into pixels and controls for simulated mouse events, and compare pictures
 * with a tolerance. Environment variables, the working folder and the translation table belong to
 * the process, so tests sharing it cannot run side by side.
 */
#include "tests/editor/windows/editorfixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "editor/windows/application.h"
#include "editor/windows/childwin.h"
#include "editor/windows/dragcontroller.h"
#include "editor/windows/libbrowser.h"
#include "model/algoblock.h"
#include "model/libfunction.h"
#include "tests/support/qtenvironment.h"
#include "tests/support/translationrecord.h"
#include "xml/i18n.h"

namespace fs = std::filesystem;

namespace {

// One application for every test, in the pinned environment, with a record
// of every text the translation table is asked for.
class TEditorEnvironment : public testing::Environment {
  public:
    // The environment is pinned first because Qt reads it while the application is constructed.
    // TearDown goes the other way round and removes the folder last, once the application is gone.
    void SetUp() override {
        FBase = PinWindowTestEnvironment();
        FApp = std::make_unique<TEditorApplication>(FArgc, FArgv);
        FRecord = std::make_unique<TTranslationRecord>();
    }
    void TearDown() override {
        FRecord.reset();
        FApp.reset();
        std::error_code ignored;
        fs::remove_all(FBase, ignored);
    }

  private:
    // Qt refers to argc and argv for the application's whole life, so they are members, declared
    // ahead of FApp to be destroyed after it.
    int FArgc = 1;
    char FName[16] = "editor_test";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<TEditorApplication> FApp;
    std::string FBase;
    std::unique_ptr<TTranslationRecord> FRecord;
};

// Registered during static initialisation, before the tests run; googletest owns the object and
// deletes it.
testing::Environment* const EditorEnvironment =
    testing::AddGlobalTestEnvironment(new TEditorEnvironment);

}  // namespace

TEditorTest::TEditorTest() {
    // Commands that run programs move into the program folder, which this
    // test removes; the next test starts where this one did.
    std::error_code ignored;
    FStartFolder = fs::current_path(ignored);
    fs::path staged = StagedProgramFolder();
    fs::create_directories(ProgramFolder());
    // Copied, so that a test may change its files without touching the staged ones. These calls
    // throw on failure, which keeps a test from running on half a folder.
    for (const char* folder : {"CONFIG", "METAS"})
        fs::copy(staged / folder, fs::path(ProgramFolder()) / folder, fs::copy_options::recursive);
    fs::copy_file(staged / "MAIN.alg", fs::path(ProgramFolder()) / "MAIN.alg");
    fs::create_directories(Home());
    setenv("XDG_CONFIG_HOME", (Temp / "config").c_str(), 1);
    setenv("HOME", Home().c_str(), 1);
    // The desktop's recently-used list the editor adds to.
    setenv("XDG_DATA_HOME", (Temp / "data").c_str(), 1);
    // Every test starts in English, as the program does.
    I18N.Clear();
}

TEditorTest::~TEditorTest() {
    I18N.Clear();
    std::error_code failed;
    // The error code keeps the destructor from throwing; a failure is reported against the test
    // instead.
    fs::current_path(FStartFolder, failed);
    if (failed) ADD_FAILURE() << "cannot return to " << FStartFolder;
}

TEditorFolders TEditorTest::Folders() const {
    return TEditorFolders::ForProgramFolder(ProgramFolder());
}

void TEditorTest::Show(TMainForm& form) {
    form.show();
    EXPECT_TRUE(WaitFor([&form] { return !form.Timer1->isActive(); }));
    // The deferred step and a requested close run from the event loop.
    QTest::qWait(0);
    QCoreApplication::processEvents();
}

// A sample "x" is the folder x.m with the file x.m.alg beside it, and the result is the path
// folder/x.m/x.m.ab. Existing files are not overwritten: copying the same sample twice into one
// folder throws.
std::string CopySample(const fs::path& folder, const std::string& name) {
    const fs::path samples = SourceDir() / "data/samples";
    fs::create_directories(folder);
    fs::copy(samples / (name + ".m"), folder / (name + ".m"), fs::copy_options::recursive);
    fs::copy_file(samples / (name + ".m.alg"), folder / (name + ".m.alg"));
    return folder / (name + ".m") / (name + ".m.ab");
}

// A simulated event goes to exactly the widget it is given, so the control on top must be found
// first. With a control at (100, 50) in Image, the point (120, 80) becomes (20, 30) in that
// control.
std::pair<QWidget*, QPoint> ControlUnder(TMDIChild& window, QPoint inBox) {
    QWidget* control = window.Image->childAt(inBox);
    if (!control) return {window.Image, inBox};
    return {control, control->mapFrom(window.Image, inBox)};
}

QPoint PagePixel(TMDIChild& window, TUnitPoint unit) {
    TUnitPoint pixel = window.GetSurface().ToScreen(unit.X, unit.Y);
    return {pixel.X, pixel.Y};
}

QPoint BlockMiddle(TMDIChild& window, const TAlgoBlock& child) {
    TUnitRect box = child.GetOutline();
    return PagePixel(window, {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
}

bool Settled(TMDIChild& window) {
    if (!WaitFor([&] { return !window.IsTimer1Armed(); })) return false;
    // Handling one event may post another, so a few rounds are run after the timer has stopped.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return true;
}

// The condition is tested before the limit, so one that already holds returns at once without
// running any events. Otherwise qWait keeps the event loop going, which lets timers fire; false
// means 30 seconds have passed.
bool WaitFor(const std::function<bool()>& condition) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QTest::qWait(5);
    }
    return true;
}

std::string Tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

std::string Shown(const std::string& bytes) {
    std::string text;
    // Unsigned, since a negative char would index before the digits. The byte 0xE9 comes out as
    // \xe9 and a tab as \x09.
    for (unsigned char c : bytes) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c < 32 || c > 126)
            text += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            text += char(c);
    }
    return text;
}

namespace {

// Whether two pixels differ by more than step in any channel.
bool Differs(QRgb p, QRgb q, int step) {
    // A gap of exactly step still counts as equal: with step 8, red 100 matches 108 but not 109.
    // Alpha is ignored.
    return std::abs(qRed(p) - qRed(q)) > step || std::abs(qGreen(p) - qGreen(q)) > step ||
           std::abs(qBlue(p) - qBlue(q)) > step;
}

}  // namespace

int64_t CountDifferent(const QImage& a, const QImage& b, int step) {
    // Pictures of different sizes count as wholly different: 100x50 against 80x60 gives 100 * 60 =
    // 6000.
    if (a.size() != b.size()) return int64_t(std::max(a.width(), b.width())) *
                                      std::max(a.height(), b.height());
    int64_t count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (Differs(a.pixel(x, y), b.pixel(x, y), step)) ++count;
    return count;
}

namespace {

// Whether some pixel of b within one pixel of (x, y) is within step of a's
// pixel there.
bool MatchedNearby(const QImage& a, const QImage& b, int x, int y, int step) {
    const QRgb p = a.pixel(x, y);
    for (int v = std::max(y - 1, 0); v <= std::min(y + 1, b.height() - 1); ++v)
        for (int u = std::max(x - 1, 0); u <= std::min(x + 1, b.width() - 1); ++u)
            if (!Differs(p, b.pixel(u, v), step)) return true;
    return false;
}

}  // namespace

// Forgives shapes shifted by one pixel. A thin black line one column further right counts nothing,
// but two columns further its pixels count in both places. Looking both ways matters: a line found
// only in b has its background matched in a, and only the search from b to a notices it.
int64_t CountUnmatched(const QImage& a, const QImage& b, int step) {
    if (a.size() != b.size()) return CountDifferent(a, b, step);
    int64_t count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (Differs(a.pixel(x, y), b.pixel(x, y), step) &&
                (!MatchedNearby(a, b, x, y, step) || !MatchedNearby(b, a, x, y, step)))
                ++count;
    return count;
}

testing::AssertionResult SamePicture(const QImage& actual, const QImage& expected,
                                     const std::string& name) {
    // Both come from the same drawing code in one process: only rounding in
    // the pictures' smoothing may differ.
    constexpr int kRounding = 8;
    int64_t different = CountDifferent(actual, expected, kRounding);
    if (different == 0) return testing::AssertionSuccess();
    std::string base = testing::TempDir() + "tovalik-" + name;
    actual.save(QString::fromStdString(base + "-actual.png"), "PNG");
    expected.save(QString::fromStdString(base + "-expected.png"), "PNG");
    // The differing pixels in red over a faded copy of the expected picture.
    if (actual.size() == expected.size()) {
        QImage marks = expected.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < marks.height(); ++y)
            for (int x = 0; x < marks.width(); ++x) {
                QRgb q = expected.pixel(x, y);
                // Maps black to 192 and white to 255, so the red marks stand out.
                int grey = 192 + qGray(q) / 4;
                marks.setPixel(x, y, Differs(actual.pixel(x, y), q, kRounding) ? qRgb(255, 0, 0)
                                                                       : qRgb(grey, grey, grey));
            }
        marks.save(QString::fromStdString(base + "-diff.png"), "PNG");
    }
    return testing::AssertionFailure()
           << different << " pixels of " << name << " differ (" << actual.width() << "x"
           << actual.height() << " against " << expected.width() << "x" << expected.height()
           << "); see " << base << "-actual.png, -expected.png and -diff.png";
}

void DragFromLibrary(TMainForm& form, const std::string& function, TMDIChild& window, QPoint at) {
    QTreeWidgetItem* node = nullptr;
    // The iterator still advances after a match, so the node itself is kept. Nodes without a
    // function are passed over.
    for (QTreeWidgetItemIterator it(form.LibTree); *it && !node; ++it)
        if (TLibFunction* item = NodeFunction(*it); item && item->GetFunction() == function)
            node = *it;
    // A failed ASSERT returns from this helper only; the calling test goes on unless it checks for
    // the failure.
    ASSERT_NE(node, nullptr) << function << " is not in the library tree";
    QTreeWidget* tree = form.LibTree;
    // Scrolling comes before the rectangle is taken, since that is in viewport pixels and changes
    // with the scroll position.
    tree->scrollToItem(node);
    tree->setCurrentItem(node);
    QPoint from = tree->visualItemRect(node).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
    ASSERT_TRUE(TDragController::Instance().IsArmed()) << function;
    QTest::mouseMove(tree->viewport(), from + QPoint(8, 0));
    // The moves and the release all go to the tree's viewport, where the press was, so the target
    // is mapped through global pixels and may lie outside the tree.
    QPoint target = tree->viewport()->mapFromGlobal(window.Image->mapToGlobal(at));
    QTest::mouseMove(tree->viewport(), target);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, target);
}
