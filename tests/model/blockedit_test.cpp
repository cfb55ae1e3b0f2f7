/*
 * Checks editing of a block diagram on real objects and real files: the geometry of blocks and
 * pins, moving selected blocks with their lines, and deleting or renaming containers stored on
 * disk. A move goes through a buffer block that holds copies of the selected children; the copies
 * are shifted and checked for overlap before the originals change, and the lines are updated last.
 * The file tests work in a temporary folder and answer questions through a scripted ask, whose
 * recorded texts show what was asked and how often. Positions are in units, ten to a cell of half
 * width or half height.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "drawing/line.h"
#include "drawing/linesection.h"
#include "model/algoblock.h"
#include "model/fileutils.h"
#include "model/pars.h"
#include "tests/model/blockfixture.h"
#include "tests/model/scriptedask.h"
#include "tests/support/runprogram.h"

namespace {

// A block with the given numbers of visible inputs and outputs.
std::unique_ptr<TLibFunction> PinItem(int inputs, int outputs) {
    // Inputs come first, then outputs, so in a block with one of each the first parameter is the
    // input and the next the output; the move tests depend on it. The hidden input at the end must
    // not count as a pin.
    std::string text;
    for (int i = 0; i < inputs; ++i) text += "PARAMETER = I" + std::to_string(i) + "{ IO = INPUT; }\n";
    for (int i = 0; i < outputs; ++i)
        text += "PARAMETER = O" + std::to_string(i) + "{ IO = OUTPUT; }\n";
    text += "PARAMETER = HIDDEN{ IO = INPUT; VISIBLE = FALSE; }\n";
    return MakeItem(text);
}

TEST(BlockGeometry, HeightFitsThePins) {
    // The side with more pins decides. Up to three pins fit the least half height of 3; beyond
    // that two further pins take one more cell: 4 pins need 4, 6 need 5, and 8 and 9 both need 6.
    const struct {
        int Inputs, Outputs, Half;
    } rows[] = {{0, 0, 3}, {1, 1, 3}, {3, 3, 3}, {4, 0, 4}, {6, 2, 5}, {2, 8, 6}, {9, 4, 6}};
    for (const auto& row : rows) {
        auto item = PinItem(row.Inputs, row.Outputs);
        TAlgoBlock block(item.get(), nullptr, true);
        // Starts higher than the rows need, so the fit must also shrink.
        block.SetHalfHeight(9);
        block.FitHeightToPins();
        EXPECT_EQ(block.GetHalfHeight(), row.Half) << row.Inputs << " " << row.Outputs;
    }
}

TEST(BlockGeometry, PinsCountUpFromTheStripsBottom) {
    // The last pin lies one pitch above the bottom edge and the others each a pitch higher. Half
    // height 5 with two pins: the bottom is 50 below the centre and the pitch 20, so the pins are
    // at 10 and 30.
    const struct {
        int Half, Count, Pitch;
        std::vector<int32_t> BelowCentre;
    } rows[] = {
        {3, 1, 10, {20}},         {3, 2, 10, {10, 20}},         {3, 3, 10, {0, 10, 20}},
        {4, 1, 20, {20}},         {5, 2, 20, {10, 30}},         {6, 4, 10, {20, 30, 40, 50}},
    };
    for (const auto& row : rows) {
        auto item = PinItem(row.Count, row.Count);
        TAlgoBlock block(item.get(), nullptr, true);
        block.SetX(200);
        block.SetY(100);
        block.SetHalfHeight(row.Half);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(block.GetPinPitch(side), row.Pitch) << row.Half << " " << row.Count;
            for (int i = 0; i < row.Count; ++i) {
                TUnitPoint pin = block.GetPinPosition(i, side);
                // This is the left end of the pin's stub on both sides: the outer end of an input,
                // but for an output the inner one, 10 units short of the outline.
                EXPECT_EQ(pin.X, side ? 240 : 150);
                EXPECT_EQ(pin.Y, 100 + row.BelowCentre[i]) << row.Half << " " << i;
                EXPECT_EQ(block.GetVisiblePar(side, i)->GetParameterName(),
                          (side ? "O" : "I") + std::to_string(i));
                TUnitRect box = block.GetPinCaptionBox(i, side);
                EXPECT_EQ(box, (TUnitRect{side ? 200 : 160, pin.Y - 9, side ? 240 : 200, pin.Y + 9}));
            }
            // One past the last visible pin gives null; for the inputs this also shows that HIDDEN
            // is passed over.
            EXPECT_EQ(block.GetVisiblePar(side, row.Count), nullptr);
        }
    }
}

TEST(BlockGeometry, AreasIncludeTheirEdges) {
    auto item = PinItem(1, 1);
    TAlgoBlock block(item.get(), nullptr, true);
    block.SetX(100);
    block.SetY(100);
    EXPECT_EQ(block.GetOutline(), (TUnitRect{50, 70, 150, 130}));
    EXPECT_EQ(block.GetHeadRect(), (TUnitRect{60, 70, 140, 90}));
    // The body leaves out the 10 units at either side where the pins are, and the strips begin at
    // 90, below the head. Neighbouring areas share their edge: x = 60 counts for the body and for
    // the input strip.
    const struct {
        bool (TAlgoBlock::*Hit)(int32_t, int32_t) const;
        int32_t X, Y;
        bool Expected;
    } rows[] = {
        {&TAlgoBlock::HitBody, 60, 70, true},         {&TAlgoBlock::HitBody, 140, 130, true},
        {&TAlgoBlock::HitBody, 59, 100, false},       {&TAlgoBlock::HitBody, 100, 131, false},
        {&TAlgoBlock::ContainsPoint, 50, 70, true},   {&TAlgoBlock::ContainsPoint, 150, 130, true},
        {&TAlgoBlock::ContainsPoint, 151, 100, false}, {&TAlgoBlock::HitInputStrip, 50, 90, true},
        {&TAlgoBlock::HitInputStrip, 60, 130, true},  {&TAlgoBlock::HitInputStrip, 50, 89, false},
        {&TAlgoBlock::HitInputStrip, 61, 100, false}, {&TAlgoBlock::HitOutputStrip, 140, 90, true},
        {&TAlgoBlock::HitOutputStrip, 150, 130, true}, {&TAlgoBlock::HitOutputStrip, 139, 100, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ((block.*row.Hit)(row.X, row.Y), row.Expected) << row.X << "," << row.Y;

    // The input lies 20 units below the centre: 4 units off finds it, 5 not.
    int32_t index = -1;
    for (int32_t y : {116, 120, 124}) {
        EXPECT_TRUE(block.FindPinNear(y, 0, index)) << y;
        EXPECT_EQ(index, 0);
    }
    for (int32_t y : {115, 125}) EXPECT_FALSE(block.FindPinNear(y, 0, index)) << y;
}

TEST(BlockGeometry, DropsAndOverlaps) {
    TAlgoBlock diagram(nullptr, nullptr, false);
    auto tall = MakeItem("PARAMETER = A{} PARAMETER = B{} PARAMETER = C{} PARAMETER = D{}");
    TAlgoBlock* child = diagram.AddChild(tall.get(), false);
    child->SetX(300);
    child->SetY(300);
    EXPECT_EQ(child->GetDropExtent(), 70);
    // The probe is 100 units wide and as high as the touched child's extent.
    const struct {
        int32_t X, Y;
        bool Refused;
    } drops[] = {{340, 300, true}, {460, 300, false}, {400, 300, true}, {401, 300, false},
                 {300, 400, true}, {300, 401, false}, {300, 200, true}, {300, 199, false}};
    // In these rows a drop is refused up to 100 units from the child's centre either way, that
    // distance included: 400 is refused and 401 is free.
    for (const auto& drop : drops)
        EXPECT_EQ(diagram.FindChildInDropArea(drop.X, drop.Y) == child, drop.Refused)
            << drop.X << "," << drop.Y;

    // Outlines that cross without a corner inside the other do not overlap.
    TAlgoBlock flat(nullptr, nullptr, false), upright(nullptr, nullptr, false);
    for (TAlgoBlock* block : {&flat, &upright}) {
        block->SetX(500);
        block->SetY(500);
    }
    // One covers 400 to 600 by 490 to 510, the other the same turned on its side. They cross in
    // the middle, but no corner of either lies in the other.
    flat.SetHalfWidth(10);
    flat.SetHalfHeight(1);
    upright.SetHalfWidth(1);
    upright.SetHalfHeight(10);
    EXPECT_FALSE(flat.Overlaps(upright));
    // Now the upright one covers 580 to 600, so the flat one's right corners lie on its edge at x
    // = 600, which counts as inside. The upright one has no corner in the flat one, yet both calls
    // must agree, so the corners of both blocks have to be looked at.
    upright.SetX(590);
    EXPECT_TRUE(flat.Overlaps(upright));
    EXPECT_TRUE(upright.Overlaps(flat));
}

// Two blocks with one input and one output each, S at (100, 100) and T at
// (300, 100), and a straight line from S's output to T's input.
struct TMoveDiagram {
    TMoveDiagram() : item(PinItem(1, 1)) {
        s = diagram.AddChild(item.get(), true);
        t = diagram.AddChild(item.get(), true);
        s->SetX(100);
        s->SetY(100);
        t->SetX(300);
        t->SetY(100);
        // The line is held by the parameter it ends at, T's input, and Owner1 names its source,
        // S's output. Its ends are the outer pin ends: 100 + 50 and 300 - 50 across, and 20 below
        // the centres.
        line = new TLine(ssHorizontal);
        line->GetSections()->SetPoints(150, 120, 250, 120);
        t->GetPars()->SetLine(line);
        line->SetOwner1(ChainNext(s->GetPars()));
    }
    // Drags the selected children by (dx, dy) through a move buffer.
    void Move(int32_t dx, int32_t dy) {
        // The order is fixed: commit passes the copies' positions to the originals, and only then
        // can the lines be fitted to the new pins. That last step still takes the buffer, so the
        // buffer must outlive both calls. A failed assertion leaves only this method, so the test
        // goes on with nothing moved.
        TAlgoBlock buffer(nullptr, &diagram, false);
        diagram.CopySelectedTo(buffer);
        buffer.MoveChildrenBy(dx, dy);
        ASSERT_EQ(diagram.FindChildOverlapping(buffer), nullptr);
        buffer.CommitMovedCopies();
        diagram.UpdateMovedLines(buffer);
    }
    // True when each section is level or upright and each begins exactly where the one before it
    // ends.
    bool Orthogonal() const {
        for (TLineSection* s = line->GetSections(); s; s = s->GetNext())
            if (s->GetX0() != s->GetX1() && s->GetY0() != s->GetY1()) return false;
        for (TLineSection* s = line->GetSections(); s && s->GetNext(); s = s->GetNext())
            if (s->GetX1() != s->GetNext()->GetX0() || s->GetY1() != s->GetNext()->GetY0())
                return false;
        return true;
    }

    std::unique_ptr<TLibFunction> item;
    TAlgoBlock diagram{nullptr, nullptr, false};
    TAlgoBlock* s;
    TAlgoBlock* t;
    TLine* line;
};

TEST(BlockMove, BothEndsMovedShiftTheLineWhole) {
    TMoveDiagram d;
    d.s->SetSelected(true);
    d.t->SetSelected(true);
    d.Move(30, 20);
    EXPECT_EQ(d.s->GetX(), 130);
    EXPECT_EQ(d.t->GetY(), 120);
    // Still one section: when both ends move by the same step the whole line shifts, 150 + 30 and
    // 120 + 20, with no new bend.
    EXPECT_EQ(d.line->GetCount(), 1);
    EXPECT_EQ(d.line->GetX0(), 180);
    EXPECT_EQ(d.line->GetY0(), 140);
    EXPECT_EQ(d.line->GetX1(), 280);
    EXPECT_EQ(d.line->GetY1(), 140);
    // The buffer is gone: the blocks are their own prototypes again.
    EXPECT_EQ(d.s->GetPrototypeObj(), d.s);
    EXPECT_EQ(d.t->GetPrototypeObj(), d.t);
}

TEST(BlockMove, MovingTheTargetBendsTheEnd) {
    TMoveDiagram d;
    d.t->SetSelected(true);
    // T's pin goes down from 120 to 160 while S's stays, so one straight section no longer does
    // and others have to be added.
    d.Move(0, 40);
    EXPECT_EQ(d.line->GetX0(), 150);
    EXPECT_EQ(d.line->GetY0(), 120);
    EXPECT_EQ(d.line->GetX1(), 250);
    EXPECT_EQ(d.line->GetY1(), 160);
    EXPECT_TRUE(d.Orthogonal());
    EXPECT_EQ(d.s->GetX(), 100);

    // And moving the source alone moves the start.
    TMoveDiagram e;
    e.s->SetSelected(true);
    e.Move(-20, 0);
    EXPECT_EQ(e.line->GetX0(), 130);
    EXPECT_EQ(e.line->GetX1(), 250);
    EXPECT_TRUE(e.Orthogonal());
}

TEST(BlockMove, ACopyNeverOverlapsItsSourceAndCopiesRefuseCrowding) {
    TMoveDiagram d;
    d.s->SetSelected(true);
    TAlgoBlock buffer(nullptr, &d.diagram, false);
    d.diagram.CopySelectedTo(buffer);
    ASSERT_EQ(ChainCount(buffer.GetItems()), 1);
    // The prototype links tie the buffer to the diagram and a copy to its original, which the
    // overlap search has to leave out.
    EXPECT_EQ(buffer.GetPrototypeObj(), &d.diagram);
    EXPECT_EQ(buffer.GetItems()->GetPrototypeObj(), d.s);
    EXPECT_EQ(d.diagram.FindChildOverlapping(buffer), nullptr);  // still on its source
    // At x = 260 the copy spans 210 to 310 and runs into T, which begins at 250.
    buffer.MoveChildrenBy(160, 0);
    EXPECT_EQ(d.diagram.FindChildOverlapping(buffer), d.t);
    // Shifts add up: the copy is now at 100 + 160 + 200 = 460. Were 200 counted from the original,
    // it would lie right on T.
    buffer.MoveChildrenBy(200, 0);
    EXPECT_EQ(d.diagram.FindChildOverlapping(buffer), nullptr);
}

TEST(BlockMove, LinesFollowPinsAndSourcelessOnesGo) {
    TMoveDiagram d;
    d.t->SetY(200);
    d.s->SetX(50);
    d.diagram.UpdateAllLines();
    EXPECT_EQ(d.line->GetX0(), 100);
    EXPECT_EQ(d.line->GetY0(), 120);
    EXPECT_EQ(d.line->GetX1(), 250);
    EXPECT_EQ(d.line->GetY1(), 220);
    EXPECT_TRUE(d.Orthogonal());
    EXPECT_TRUE(d.s->IsParConnected(ChainNext(d.s->GetPars())));
    // The second argument counts the lines that leave an output; the result is the parameter each
    // ends at, and null past the last one. The output does not hold the line itself, so its
    // connections are found by looking for it as a source.
    EXPECT_EQ(d.s->FindLineFrom(ChainNext(d.s->GetPars()), 0), d.t->GetPars());
    EXPECT_EQ(d.s->FindLineFrom(ChainNext(d.s->GetPars()), 1), nullptr);
    EXPECT_TRUE(d.t->IsParConnected(d.t->GetPars()));
    EXPECT_FALSE(d.s->IsParConnected(d.s->GetPars()));

    d.line->SetOwner1(nullptr);
    // A line without a source cannot be fitted and is taken off the pin. d.line must not be used
    // after this.
    d.t->UpdatePinLines(*d.t);
    EXPECT_EQ(d.t->GetPars()->GetLine(), nullptr);
}

TEST(BlockMove, FindingThingsAtAPoint) {
    TMoveDiagram d;
    EXPECT_EQ(d.diagram.FindChildAt(100, 100), d.s);
    EXPECT_EQ(d.diagram.FindChildAt(200, 100), nullptr);
    int32_t index = -1;
    // Both coordinates count: x must be in the child's pin strip, 250 to 260 here, and y within 4
    // units of the pin at 120.
    EXPECT_EQ(d.diagram.FindChildPinAt(255, 121, 0, index), d.t);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(d.diagram.FindChildPinAt(255, 100, 0, index), nullptr);
    EXPECT_EQ(d.diagram.FindChildPinAt(145, 118, 1, index), d.s);
    int32_t flags = 0;
    EXPECT_NE(d.diagram.FindLineSectionAt(200, 120, flags), nullptr);
    EXPECT_EQ(d.diagram.FindLineSectionAt(200, 160, flags), nullptr);
    EXPECT_TRUE(d.diagram.IsAncestorOrSelf(d.t));
    EXPECT_TRUE(d.diagram.IsAncestorOrSelf(&d.diagram));
    EXPECT_FALSE(d.t->IsAncestorOrSelf(&d.diagram));
    EXPECT_TRUE(d.diagram.HasChild(d.s));
}

// A diagram with container children stored in folders of their own below
// a project folder.
struct TFolderDiagram {
    TFolderDiagram() {
        diagram.SetProjectDir(temp.Path());
        diagram.SetFileName(temp / "P.m.ab");
    }
    // A container counts as stored folder-style when its file has its folder's name, as in A/A.ab;
    // otherwise the file is called other.ab. The folder also gets a description file, to show what
    // a deletion or rename does with it. The child is selected at once, so DeleteSelected takes it
    // without further steps.
    TAlgoBlock* AddContainer(const std::string& name, bool folderStyle) {
        TAlgoBlock* child = diagram.AddChild(nullptr, false);
        child->SetContainer(true);
        child->SetSelected(true);
        std::string folder = temp / name;
        std::filesystem::create_directory(folder);
        std::string file = folder + "/" + (folderStyle ? name : "other") + ".ab";
        WriteWholeFile(file, "block");
        WriteWholeFile(folder + "/" + name + ".alg", "description");
        child->SetFileName(file);
        child->SetProjectDir(folder);
        return child;
    }
    // This follows links, so a link that leads nowhere counts as missing.
    bool Exists(const std::string& name) const { return std::filesystem::exists(temp / name); }

    TTempFolder temp;
    TAlgoBlock diagram{nullptr, nullptr, false};
};

TEST(BlockDelete, TheUserDecidesAboutFiles) {
    TTestHost host;
    TScriptedAsk ask;
    TFolderDiagram d;
    for (const char* name : {"A", "B", "C", "D"}) d.AddContainer(name, true);
    TAlgoBlock* loose = d.AddContainer("E", false);
    TAlgoBlock* kept = d.diagram.AddChild(nullptr, false);
    // A link inside a deleted folder: the file it points at stays.
    WriteWholeFile(d.temp / "outside.txt", "keep");
    ASSERT_EQ(::symlink((d.temp / "outside.txt").c_str(), (d.temp / "A/link").c_str()), 0);
    // Answers are used in order: A goes, B stays, and No to All at C settles C, D and E.
    ask.Answers = {mbYes, mbNo, mbNoToAll};
    d.diagram.DeleteSelected();
    EXPECT_FALSE(d.Exists("A"));
    EXPECT_TRUE(d.Exists("outside.txt"));
    EXPECT_TRUE(d.Exists("B/B.ab"));
    EXPECT_TRUE(d.Exists("C/C.ab"));
    EXPECT_TRUE(d.Exists("D/D.ab"));
    EXPECT_TRUE(d.Exists("E/other.ab"));
    ASSERT_EQ(ask.Shown.size(), 3u);  // no question after No to All
    EXPECT_EQ(ask.Shown[0].Buttons, mbYes | mbNo | mbYesToAll | mbNoToAll);
    EXPECT_EQ(ask.Shown[0].Text, "Remove the file as well?\nFile name:\n" + d.temp / "A/A.ab" +
                                     "\nFolder:\n" + d.temp / "A");
    // The selected blocks leave the diagram whatever the answer; it decides only about files. The
    // unselected one remains.
    EXPECT_EQ(d.diagram.GetItems(), kept);
    EXPECT_EQ(host.Freed.size(), 5u);
    (void)loose;

    TFolderDiagram e;
    for (const char* name : {"A", "B"}) e.AddContainer(name, true);
    e.AddContainer("E", false);
    ask.Shown.clear();
    ask.Answers = {mbYesToAll};
    e.diagram.DeleteSelected();
    EXPECT_EQ(ask.Shown.size(), 1u);
    EXPECT_FALSE(e.Exists("A"));
    EXPECT_FALSE(e.Exists("B"));
    // Not stored folder-style: only its file goes.
    EXPECT_FALSE(e.Exists("E/other.ab"));
    EXPECT_TRUE(e.Exists("E/E.alg"));
    EXPECT_TRUE(e.diagram.HasNoChildren());

    TFolderDiagram f;
    f.AddContainer("E", false);
    ask.Shown.clear();
    ask.Answers = {mbYes};
    f.diagram.DeleteSelected();
    ASSERT_EQ(ask.Shown.size(), 1u);
    EXPECT_EQ(ask.Shown[0].Text, "Remove the file as well?\nFile name:\n" + f.temp / "E/other.ab");
    EXPECT_FALSE(f.Exists("E/other.ab"));
    EXPECT_TRUE(f.Exists("E/E.alg"));
}

// Yes takes, beside the device's folder, the description the device's save
// wrote there, so that a new device may take the name again; nothing else
// beside the folder, never a link in the description's place or what it
// leads to, and nothing while a folder that is a link stays. No keeps both.
TEST(BlockDelete, YesTakesTheDescriptionBesideTheFolderAlong) {
    TTestHost host;
    TScriptedAsk ask;
    enum class TBeside { File, Link, Nothing };
    const struct {
        const char* Name;
        TMsgButton Answer;
        TBeside Description;
        bool FolderIsALink;
        bool Gone;
    } rows[] = {
        {"yes", mbYes, TBeside::File, false, true},
        {"yes_to_all", mbYesToAll, TBeside::File, false, true},
        {"no", mbNo, TBeside::File, false, false},
        {"yes_description_link", mbYes, TBeside::Link, false, false},
        {"yes_no_description", mbYes, TBeside::Nothing, false, false},
        {"yes_folder_link", mbYes, TBeside::File, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TFolderDiagram d;
        // The dot in the name matters: the description is PUMP.2.alg, and code that took .2 for an
        // extension would reach for PUMP.alg instead, one of the files that must stay.
        d.AddContainer("PUMP.2", true);
        if (row.FolderIsALink) {
            std::filesystem::rename(d.temp / "PUMP.2", d.temp / "real");
            std::filesystem::create_directory_symlink("real", d.temp / "PUMP.2");
        }
        WriteWholeFile(d.temp / "elsewhere.alg", "another's");
        if (row.Description == TBeside::File) WriteWholeFile(d.temp / "PUMP.2.alg", "description");
        if (row.Description == TBeside::Link) {
            ASSERT_EQ(::symlink("elsewhere.alg", (d.temp / "PUMP.2.alg").c_str()), 0);
        }
        // What else lies beside the folder stays, whatever the answer.
        for (const char* other : {"PUMP.2.ab", "PUMP.alg", "PUMP.2.alg.txt"})
            WriteWholeFile(d.temp / other, "the user's own");
        ask.Answers = {row.Answer};
        d.diagram.DeleteSelected();
        // This looks through a link, so in the link row it shows that both the link and the folder
        // behind it stayed.
        EXPECT_EQ(d.Exists("PUMP.2"), row.Answer == mbNo || row.FolderIsALink);
        std::error_code none;
        // symlink_status looks at the link itself. A plain existence test would answer for
        // elsewhere.alg, and could not tell a removed link from one with a missing target.
        EXPECT_EQ(std::filesystem::symlink_status(d.temp / "PUMP.2.alg", none).type() ==
                      std::filesystem::file_type::not_found,
                  row.Gone || row.Description == TBeside::Nothing);
        EXPECT_EQ(ReadWholeFile(d.temp / "elsewhere.alg"), "another's");
        for (const char* other : {"PUMP.2.ab", "PUMP.alg", "PUMP.2.alg.txt"})
            EXPECT_EQ(ReadWholeFile(d.temp / other), "the user's own") << other;
    }
}

// A block asked about has already left the host (its tree node and the
// clipboard) when the question about its file shows.
TEST(BlockDelete, TheBlockIsLetGoBeforeItsFileIsAskedAbout) {
    TTestHost host;
    // Registers itself for its own lifetime and notes, at each question, what the host has let go
    // by then. It keeps a reference to the host, which is declared first and so outlives it.
    struct TAskWatch final : TUserAsk {
        explicit TAskWatch(TTestHost& host) : Host(host) { SetUserAsk(this); }
        ~TAskWatch() override { SetUserAsk(nullptr); }
        TMsgButton MessageBox(const std::string&, TMsgDlgType, int32_t) override {
            FreedWhenAsked.push_back(Host.Freed);
            return mbNo;
        }
        TTestHost& Host;
        std::vector<std::vector<TAlgoBlock*>> FreedWhenAsked;
    } ask(host);
    TFolderDiagram d;
    TAlgoBlock* a = d.AddContainer("A", true);
    TAlgoBlock* b = d.AddContainer("B", true);
    d.diagram.DeleteSelected();
    // Each block is let go just before its own question: only a at the first, a and b at the
    // second. The pointers are compared, never followed.
    EXPECT_EQ(ask.FreedWhenAsked, (std::vector<std::vector<TAlgoBlock*>>{{a}, {a, b}}));
    EXPECT_EQ(host.Freed.size(), 2u);
    EXPECT_TRUE(d.Exists("A/A.ab"));
}

TEST(BlockDelete, SelectedLinesGoEvenWhenTheirBlockStays) {
    TMoveDiagram d;
    auto* out = d.diagram.AddPar(PinItem(0, 1)->GetFirstFuncPar(), 0);
    auto* edge = new TLine(ssHorizontal);
    out->SetLine(edge);
    edge->SetOwner1(ChainNext(d.t->GetPars()));
    edge->SetSelected(true);
    d.diagram.DeleteSelected();
    EXPECT_EQ(out->GetLine(), nullptr);
    EXPECT_NE(d.t->GetPars()->GetLine(), nullptr);
    EXPECT_EQ(ChainCount(d.diagram.GetItems()), 2);
    d.line->SetSelected(true);
    d.diagram.DeleteSelected();
    EXPECT_EQ(d.t->GetPars()->GetLine(), nullptr);
}

TEST(BlockLists, MembershipsAreClearedInTheWholeTree) {
    TAlgoBlock device(nullptr, nullptr, false);
    TAlgoBlock* inner = device.AddChild(nullptr, false);
    TPars* mine = device.AddPar(nullptr, 0);
    TPars* deep = inner->AddPar(nullptr, 0);
    for (TPars* par : {mine, deep}) {
        par->SetListName("AI");
        par->SetParName("T1");
    }
    device.ClearListMemberships();
    for (TPars* par : {mine, deep}) {
        EXPECT_EQ(par->GetListName(), "");
        EXPECT_EQ(par->GetEditedListName(), "");
        EXPECT_EQ(par->GetParName(), "");
    }
}

TEST(BlockFolders, FolderStyleAndRenaming) {
    TFolderDiagram d;
    TAlgoBlock* a = d.AddContainer("A", true);
    TAlgoBlock* e = d.AddContainer("E", false);
    EXPECT_TRUE(a->IsFolderBlock());
    EXPECT_FALSE(e->IsFolderBlock());
    // The owner's folder named another way is still the same folder.
    d.diagram.SetProjectDir(d.temp.Path() + "/./");
    EXPECT_TRUE(a->IsFolderBlock());
    // One container inside that is not stored folder-style is enough for the block itself not to
    // count, even though its own files have not changed. The children are cleared again so that
    // the renames below start from a folder block.
    a->AddChild(nullptr, false)->SetContainer(true);  // not stored folder-style
    EXPECT_FALSE(a->IsFolderBlock());
    ChainClear(a->Items());

    // Renaming onto itself or onto an existing folder is refused: no file lost.
    for (const char* target : {"A", "E"}) {
        EXPECT_FALSE(a->RenameFolder(std::string(target) + ".ab", target)) << target;
        EXPECT_EQ(ReadWholeFile(d.temp / "A/A.ab"), "block");
        EXPECT_EQ(a->GetFileName(), d.temp / "A/A.ab");
    }
    ASSERT_TRUE(a->RenameFolder("B.ab", "B"));
    EXPECT_EQ(a->GetFileName(), d.temp / "B/B.ab");
    EXPECT_EQ(a->GetProjectDir(), d.temp / "B");
    EXPECT_EQ(ReadWholeFile(d.temp / "B/B.ab"), "block");
    EXPECT_EQ(ReadWholeFile(d.temp / "B/B.alg"), "description");
    EXPECT_FALSE(d.Exists("A"));
}

// The save after a rename writes the description beside the new folder:
// a name whose folder or description is taken, by a file, a folder or a
// link (one that leads nowhere too), is refused before anything moves,
// and the reason is given.
TEST(BlockFolders, ARenameNeverTakesAFileOrFolderInTheWay) {
    TFolderDiagram d;
    TAlgoBlock* a = d.AddContainer("A", true);
    WriteWholeFile(d.temp / "Solo.alg", "the user's own");
    // Links that lead nowhere: an ordinary existence test calls both names free, so the refusal
    // has to look at the links themselves.
    ASSERT_EQ(::symlink("nowhere.alg", (d.temp / "Linked.alg").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (d.temp / "Dangling").c_str()), 0);
    std::filesystem::create_directory(d.temp / "Taken");
    const struct {
        const char* Name;
        const char* Message;
    } rows[] = {
        {"Solo", "Solo.alg already exists"},       {"Linked", "Linked.alg already exists"},
        {"Taken", "Taken already exists"},         {"Dangling", "Dangling already exists"},
        {"A", "A already exists"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        std::string name = row.Name;
        EXPECT_EQ(a->RenameFolderRefusal(name + ".ab", name), row.Message);
        std::string error;
        EXPECT_FALSE(a->RenameFolder(name + ".ab", name, &error));
        EXPECT_EQ(error, row.Message);
        EXPECT_EQ(a->GetFileName(), d.temp / "A/A.ab");
        EXPECT_EQ(ReadWholeFile(d.temp / "A/A.ab"), "block");
        EXPECT_EQ(ReadWholeFile(d.temp / "Solo.alg"), "the user's own");
        EXPECT_FALSE(d.Exists("Solo"));
        EXPECT_TRUE(std::filesystem::is_empty(d.temp / "Taken"));
    }
    // The description beside the folder goes along, so that the old name
    // is free again.
    WriteWholeFile(d.temp / "A.alg", "A's description");
    EXPECT_EQ(a->RenameFolderRefusal("B.ab", "B"), "");
    std::string error;
    ASSERT_TRUE(a->RenameFolder("B.ab", "B", &error)) << error;
    EXPECT_EQ(a->GetFileName(), d.temp / "B/B.ab");
    EXPECT_EQ(ReadWholeFile(d.temp / "B.alg"), "A's description");
    EXPECT_FALSE(d.Exists("A.alg"));
    EXPECT_EQ(a->RenameFolderRefusal("A.ab", "A"), "");
}

TEST(BlockFolders, ACopyThatFailsLeavesEverythingWhereItWas) {
    TTempFolder temp;
    std::filesystem::create_directories(temp / "A/sub");
    WriteWholeFile(temp / "A/A.ab", "block");
    WriteWholeFile(temp / "A/sub/x", "x");
    // Nothing the copy can take: it fails after copying what came before.
    ASSERT_EQ(::mkfifo((temp / "A/sub/pipe").c_str(), 0600), 0);
    // A rename would have carried the pipe along, so this failure shows that false makes the call
    // copy. No half-made B is left behind, and A keeps its files.
    EXPECT_FALSE(MoveBlockFolder(temp / "A", temp / "B", false));
    EXPECT_FALSE(std::filesystem::exists(temp / "B"));
    EXPECT_EQ(ReadWholeFile(temp / "A/A.ab"), "block");
    EXPECT_EQ(ReadWholeFile(temp / "A/sub/x"), "x");
    ::unlink((temp / "A/sub/pipe").c_str());
    ASSERT_TRUE(MoveBlockFolder(temp / "A", temp / "B", false));
    EXPECT_EQ(ReadWholeFile(temp / "B/B.ab"), "block");
    EXPECT_EQ(ReadWholeFile(temp / "B/sub/x"), "x");
    EXPECT_FALSE(std::filesystem::exists(temp / "A"));
}

TEST(BlockFolders, AFileOpenAboveIsRefusedUnderAnyName) {
    TScriptedAsk ask;
    TFolderDiagram d;
    WriteWholeFile(d.temp / "P.m.ab", "project");
    TAlgoBlock* a = d.AddContainer("A", true);
    TAlgoBlock* leaf = a->AddChild(nullptr, false);
    EXPECT_FALSE(leaf->IsOpenInAncestor(d.temp / "A/B.ab"));
    EXPECT_TRUE(ask.Shown.empty());
    ASSERT_EQ(::symlink((d.temp / "P.m.ab").c_str(), (d.temp / "alias.ab").c_str()), 0);
    // Three names for the diagram's own file: its plain path, one through a folder and back, and a
    // link. Comparing the texts would catch only the first.
    for (const std::string& name : {d.temp / "P.m.ab", d.temp / "A/../P.m.ab", d.temp / "alias.ab"}) {
        ask.Shown.clear();
        std::string reason;
        EXPECT_TRUE(leaf->IsOpenInAncestor(name, &reason)) << name;
        EXPECT_EQ(reason, "cannot contain itself");
        ASSERT_EQ(ask.Shown.size(), 1u);
        // The message names the file of the block above leaf, not the name that was asked about.
        EXPECT_EQ(ask.Shown[0].Text, a->GetFileName() + "\ncannot contain itself");
        EXPECT_EQ(ask.Shown[0].Type, TMsgDlgType::mtError);
    }
    EXPECT_TRUE(leaf->IsOpenInAncestor(a->GetFileName()));

    // However the files are named, nesting stops at a fixed depth.
    TAlgoBlock* deep = leaf;
    // new.ab belongs to no block above, so only the depth can refuse it here.
    for (int i = 0; i < 100; ++i) deep = deep->AddChild(nullptr, false);
    ask.Shown.clear();
    std::string reason;
    EXPECT_TRUE(deep->IsOpenInAncestor(d.temp / "new.ab", &reason));
    EXPECT_EQ(reason, "Blocks are nested too deeply");
    ASSERT_EQ(ask.Shown.size(), 1u);
    EXPECT_EQ(ask.Shown[0].Text, (d.temp / "new.ab") + "\nBlocks are nested too deeply");
}

TEST(BlockTexts, PropertiesTitle) {
    TTestHost host;
    auto described = MakeItem("FUNCTION = \"PID\"; COMMENT = \"Controller\";");
    auto bare = MakeItem("FUNCTION = \"NOTE\"; COMMENT = \"\";");
    host.Items["PID"] = described.get();
    host.Items["NOTE"] = bare.get();
    // COMPLEX takes the block's own comment; the other functions here take the library item's. An
    // empty comment and a function the host does not know both leave the bare title.
    const struct {
        const char* Function;
        const char* Title;
    } rows[] = {{"COMPLEX", "Properties for my group"},
                {"PID", "Properties for Controller"},
                {"NOTE", "Properties"},
                {"MISSING", "Properties"}};
    for (const auto& row : rows) {
        TAlgoBlock block(nullptr, nullptr, false);
        block.SetFunctionName(row.Function);
        block.SetComment("my group");
        EXPECT_EQ(block.GetPropertiesTitle(), row.Title) << row.Function;
    }
}

}  // namespace
