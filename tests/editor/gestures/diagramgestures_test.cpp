/*
 * Feeds presses, moves and releases in pixels to the diagram's gesture code and checks the lines,
 * links, selection and drags that result. A view without a real window supplies the surface and
 * the line grid, answers menus from prepared choices and records what is asked of it. Helpers
 * convert drawing units to pixels, so the same expectations hold at both zooms the fixture runs
 * with. The gesture code keeps a mode between events, so their order matters: a press starts a
 * line and a fitting pin ends it, while a link starts from a menu choice and ends with a press.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "drawing/dispmatrix.h"
#include "drawing/line.h"
#include "drawing/linesection.h"
#include "drawing/recordingcanvas.h"
#include "editor/gestures/diagramgestures.h"
#include "model/algoblock.h"
#include "model/link.h"
#include "model/pars.h"
#include "model/terminal.h"
#include "tests/model/blockfixture.h"
#include "tests/support/runprogram.h"

namespace {

// The window as the gestures see it: a recording surface at a zoom, and a
// record of what the gestures asked of the window.
class TTestView final : public TDiagramView {
  public:
    // Zoom takes a factor, so scale 200 becomes 2.0. The grid gets the surface's scale before the
    // block enters its lines, because lines and grid have to agree on it.
    TTestView(TAlgoBlock* block, int32_t scale) : Block(block), Surface(&Canvas), Grid(&Canvas, 100) {
        Surface.SetControlSize(1123, 794);
        if (scale != 100) Surface.Zoom(scale / 100.0f);
        Grid.SetScale(Surface.GetScale());
        if (Block) Block->RegisterLines(&Grid);
    }
    ~TTestView() override {
        // The diagram outlives this view and its grid. Without this its lines would keep a pointer
        // to a destroyed grid.
        if (Block) Block->RegisterLines(nullptr);
    }

    TAlgoBlock* GetBlock() override { return Block; }
    TExtImage& GetSurface() override { return Surface; }
    TDispersedMatrix* GetLinkGrid() override { return &Grid; }
    void Repaint() override { ++Repaints; }
    void SetContextMenuEnabled(bool enabled) override { ContextMenu = enabled; }
    void ArmContextMenuTimer() override { ++TimerArmed; }
    void SetImageCursor(TGestureCursor cursor) override { Cursor = cursor; }
    void SetScreenCursor(TGestureCursor cursor) override { ScreenCursor = cursor; }
    void BeginBlockDrag() override { ++DragsBegun; }
    void OpenBlock(TAlgoBlock& child) override { Opened = &child; }
    void ShowBlockProperties(TAlgoBlock& child) override { Properties = &child; }
    void ShowBlockMenu(TAlgoBlock& child, int32_t, int32_t) override { BlockMenu = &child; }
    void ShowIOForm(TAlgoBlock&, TPars& par, bool onDiagram) override {
        IOForms.push_back(&par);
        IOFormsOnDiagram.push_back(onDiagram);
    }
    // Takes the place of the number dialog: the prepared text goes through the parser and then to
    // the setter.
    void EditLinkNumber(TLink& link) override {
        SetOutputLinkNumber(link, Surface, LinkNumberFromText(NumberText));
    }
    // Keeps a copy of the menu as it was offered and answers with the prepared choice.
    TLinkMenuChoice PopupLinkMenu(const std::vector<TLinkMenuItem>& items, int32_t,
                                  int32_t) override {
        Menus.push_back(items);
        return Choice;
    }

    TAlgoBlock* Block;
    // Surface and Grid take the address of Canvas, so it is declared before them.
    TRecordingCanvas Canvas;
    TExtImage Surface;
    TDispersedMatrix Grid;
    int Repaints = 0;
    bool ContextMenu = true;
    int TimerArmed = 0;
    TGestureCursor Cursor = TGestureCursor::Default;
    TGestureCursor ScreenCursor = TGestureCursor::Default;
    int DragsBegun = 0;
    TAlgoBlock* Opened = nullptr;
    TAlgoBlock* Properties = nullptr;
    TAlgoBlock* BlockMenu = nullptr;
    std::vector<TPars*> IOForms;
    std::vector<bool> IOFormsOnDiagram;
    std::vector<std::vector<TLinkMenuItem>> Menus;
    TLinkMenuChoice Choice;
    std::string NumberText;
};

const char* const kDiagramText =
    "CAPTION = \"Loop\"; FUNCTION = \"LOOP\"; LEVEL = DEVICE; UNDERLEVEL = PROJECT;\n"
    "CONTAINER = TRUE;\n"
    "PARAMETER = IN{ IO = INPUT; TYPE = FLOAT; }\n"
    "PARAMETER = OUT{ IO = OUTPUT; TYPE = FLOAT; }\n";
// The pin numbers in the tests follow this order: inputs I1, I2 and EN are 0, 1 and 2, and O is
// output 0. EN is BOOL while the others are FLOAT, which makes it the pin that does not fit.
const char* const kFunctionText =
    "CAPTION = \"Mix\"; FUNCTION = \"MIX\"; LEVEL = PROJECT; UNDERLEVEL = DEVICE;\n"
    "PARAMETER = I1{ IO = INPUT; TYPE = FLOAT; }\n"
    "PARAMETER = I2{ IO = INPUT; TYPE = FLOAT; }\n"
    "PARAMETER = EN{ IO = INPUT; TYPE = BOOL; }\n"
    "PARAMETER = O{ IO = OUTPUT; TYPE = FLOAT; }\n";

// A device diagram with its own input and output and three function
// blocks: A and C in one column, B to the right of A.
class Gestures : public testing::TestWithParam<int32_t> {
  protected:
    // The children are placed before the view registers the diagram with its grid, and the
    // gestures come last because they work on the view.
    Gestures()
        : FDiagramItem(MakeItem(kDiagramText)),
          FFunction(MakeItem(kFunctionText)),
          FDiagram(FDiagramItem.get(), nullptr, true) {
        A = Add(300, 200, "A");
        B = Add(600, 200, "B");
        C = Add(300, 500, "C");
        FView = std::make_unique<TTestView>(&FDiagram, GetParam());
        FGestures = std::make_unique<TDiagramGestures>(*FView);
    }
    // Taken down in reverse: the gestures refer to the view, and the view's destructor still needs
    // the diagram.
    ~Gestures() override {
        FGestures.reset();
        FView.reset();
    }

    TAlgoBlock* Add(int32_t x, int32_t y, const std::string& name) {
        TAlgoBlock* child = FDiagram.AddChild(FFunction.get(), true);
        child->SetX(x);
        child->SetY(y);
        child->FitHeightToPins();
        // Each pin is commented with its block and name, such as "B.I1". The link menu shows this
        // text for the far end of a link.
        for (TPars* par = child->GetPars(); par; par = ChainNext(par))
            par->SetComment(name + "." + par->GetParameterName());
        return child;
    }
    // A point in drawing units as the window reports it, in pixels.
    TUnitPoint Px(TUnitPoint unit) const { return FView->Surface.ToScreen(unit.X, unit.Y); }
    // Where to press to hit a child's pin.
    TUnitPoint Pin(const TAlgoBlock* child, int32_t index, int32_t side) const {
        // Side 0 is the inputs, side 1 the outputs. A pin is 10 units wide, so 5 units in is its
        // middle, and a rounding in the conversion to pixels cannot miss it.
        TUnitPoint pin = child->GetPinPosition(index, side);
        return Px({pin.X + 5, pin.Y});
    }
    TUnitPoint In(const TAlgoBlock* child, int32_t index) const { return Pin(child, index, 0); }
    TUnitPoint Out(const TAlgoBlock* child) const { return Pin(child, 0, 1); }
    // A pin of the diagram itself, on the frame of the page. The surface gives its two ends for
    // the first of one pin, and the point halfway between them is pressed.
    TUnitPoint FramePin(bool output) const {
        int32_t xFrom = 0, xTo = 0, y = 0;
        FView->Surface.GetFramePinPos(output, TExtImage::PinFraction(0, 1), xFrom, xTo, y);
        return Px({(xFrom + xTo) / 2, y});
    }
    void Press(TUnitPoint at, bool shift = false) { FGestures->LeftPress(at.X, at.Y, shift, false); }
    void Release(TUnitPoint at) { FGestures->LeftRelease(at.X, at.Y); }
    void Move(TUnitPoint at) { FGestures->MouseMove(at.X, at.Y); }
    // The move comes first, as with a real mouse, so an unfinished line follows the pointer before
    // the press fixes it.
    void Click(TUnitPoint at) {
        Move(at);
        Press(at);
        Release(at);
    }
    // Press on one pin, release on the other.
    void Draw(TUnitPoint from, TUnitPoint to) {
        Press(from);
        Move(to);
        Release(to);
    }
    // Opens the link menu on the pin and picks choice.
    void PickLinkMenu(TUnitPoint at, TLinkMenuChoice choice) {
        // The choice is set for this one menu and cleared again, so a later right press that
        // merely cancels something cannot pick an entry by accident.
        FView->Choice = choice;
        FGestures->RightPress(at.X, at.Y);
        FView->Choice = {};
    }
    void Link(TUnitPoint from, TUnitPoint to) {
        // The index -1 says that no existing link is meant. After the choice the gesture code
        // waits for a press on the far pin, and that press alone completes the link.
        PickLinkMenu(from, {TLinkMenuKind::NewLink, -1});
        Press(to);
    }

    std::unique_ptr<TLibFunction> FDiagramItem, FFunction;
    TAlgoBlock FDiagram;
    TAlgoBlock *A, *B, *C;
    std::unique_ptr<TTestView> FView;
    std::unique_ptr<TDiagramGestures> FGestures;
};

// The line runs from its source pin to its holder's pin in joined,
// alternately horizontal and vertical sections.
void ExpectPinToPin(const TLine* line, TUnitPoint from, TUnitPoint to) {
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetX0(), from.X);
    EXPECT_EQ(line->GetY0(), from.Y);
    EXPECT_EQ(line->GetX1(), to.X);
    EXPECT_EQ(line->GetY1(), to.Y);
    // A vertical section keeps its X and any other its Y. A section must end where the next begins
    // and differ from it in direction, or the line would have a gap or a needless joint.
    for (TLineSection* at = line->GetSections(); at; at = at->GetNext()) {
        EXPECT_TRUE(at->GetStyle() == ssVertical ? at->GetX0() == at->GetX1()
                                                 : at->GetY0() == at->GetY1());
        if (TLineSection* next = at->GetNext()) {
            EXPECT_EQ(at->GetX1(), next->GetX0());
            EXPECT_EQ(at->GetY1(), next->GetY0());
            EXPECT_NE(at->GetStyle(), next->GetStyle());
        }
    }
}

// A line leaves an output at the outer edge of the pin, 10 units to the right of its position. At
// an input it ends at the pin position itself.
TUnitPoint OutputAnchor(const TAlgoBlock* child) {
    TUnitPoint pin = child->GetPinPosition(0, 1);
    return {pin.X + 10, pin.Y};
}

TEST_P(Gestures, PressOnAnInputAndReleaseOnAnOutputDrawsTheLine) {
    TPars* input = Par(B, "I1");
    Press(In(B, 0));
    EXPECT_EQ(FGestures->GetDrawMode(), dmLineFromChildInput);
    EXPECT_FALSE(FView->ContextMenu);
    Move(Px({450, 300}));
    Release(Out(A));
    ASSERT_NE(input->GetLine(), nullptr);
    // The line was drawn from the input, yet its first owner is the output. The direction of
    // drawing does not matter: the source is owner 1 and the input holding the line is owner 2.
    EXPECT_EQ(input->GetLine()->GetOwner1(), Par(A, "O"));
    EXPECT_EQ(input->GetLine()->GetOwner2(), input);
    EXPECT_EQ(input->GetLine()->GetMatrix(), &FView->Grid);
    ExpectPinToPin(input->GetLine(), OutputAnchor(A), B->GetPinPosition(0, 0));
    EXPECT_EQ(FGestures->GetRubberLine(), nullptr);
    EXPECT_EQ(FGestures->GetDrawMode(), dmIdle);
    EXPECT_TRUE(FView->ContextMenu);
    EXPECT_GT(FView->Grid.GetNodeCount(), 0u);
}

TEST_P(Gestures, ClickByClickAddsCornersUntilAPinEndsTheLine) {
    Click(Out(A));
    EXPECT_EQ(FGestures->GetDrawMode(), dmLineFromChildOutput);
    TLine* line = FGestures->GetRubberLine();
    ASSERT_NE(line, nullptr);
    int32_t sections = line->GetCount();
    Click(Px({450, 400}));
    // A click on paper fixes a corner and adds two sections, so that the line can go on in both
    // directions from there.
    EXPECT_EQ(line->GetCount(), sections + 2);
    Click(Px({200, 400}));
    EXPECT_EQ(line->GetCount(), sections + 4);
    Click(In(C, 1));
    EXPECT_EQ(FGestures->GetDrawMode(), dmIdle);
    // The finished line is the very object that was being drawn: it is handed to the input, not
    // copied.
    EXPECT_EQ(Par(C, "I2")->GetLine(), line);
    ExpectPinToPin(line, OutputAnchor(A), C->GetPinPosition(1, 0));
}

TEST_P(Gestures, ReleasingOnTheStartPinKeepsTheLineInProgress) {
    for (TUnitPoint start : {In(B, 0), Out(A), FramePin(false)}) {
        Press(start);
        TLine* line = FGestures->GetRubberLine();
        ASSERT_NE(line, nullptr);
        int32_t sections = line->GetCount();
        TDrawMode mode = FGestures->GetDrawMode();
        // The release of the first click lands on the pin just pressed. If it ended the line
        // there, drawing click by click could not begin.
        Release(start);
        EXPECT_EQ(FGestures->GetRubberLine(), line);
        EXPECT_EQ(FGestures->GetDrawMode(), mode);
        EXPECT_EQ(line->GetCount(), sections);
        // Discards the line so that the next start pin finds the gestures idle.
        FGestures->RightPress(0, 0);
    }
}

TEST_P(Gestures, RefusedStartsChangeNothing) {
    // The order of the setup matters: A's output has to feed its line before it gets a terminal,
    // since from then on it refuses to start one.
    Draw(In(B, 0), Out(A));
    Draw(FramePin(false), FramePin(true));
    Link(Out(C), In(B, 1));
    C->AddTerminal()->SetParameter(Par(C, "I1"));
    A->AddTerminal()->SetParameter(Par(A, "O"));
    size_t nodes = FView->Grid.GetNodeCount();
    const struct {
        const char* Case;
        TUnitPoint At;
    } rows[] = {
        {"input with a line", In(B, 0)},      {"input with a link", In(B, 1)},
        {"input on a terminal", In(C, 0)},    {"output on a terminal", Out(A)},
        {"own output with a line", FramePin(true)}, {"empty paper", Px({800, 600})},
        {"a block's caption column", Px({310, 200})},
    };
    for (const auto& row : rows) {
        Press(row.At);
        EXPECT_EQ(FGestures->GetDrawMode(), dmIdle) << row.Case;
        EXPECT_EQ(FGestures->GetRubberLine(), nullptr) << row.Case;
        // An unchanged node count shows that no piece of a line was entered in the grid and left
        // there.
        EXPECT_EQ(FView->Grid.GetNodeCount(), nodes) << row.Case;
        Release(row.At);
    }
}

TEST_P(Gestures, FarEndsThatDoNotFitAreNotTaken) {
    Draw(In(B, 0), Out(A));
    // From an output: a BOOL input, an input that has a line, an input that
    // has a link, and the diagram's own input do not end the line.
    Link(Out(C), In(B, 1));
    // This output already has a link and still starts a line.
    Press(Out(C));
    TLine* line = FGestures->GetRubberLine();
    ASSERT_NE(line, nullptr);
    for (TUnitPoint at : {In(A, 2), In(B, 0), In(B, 1), FramePin(false)}) {
        int32_t sections = line->GetCount();
        Click(at);
        EXPECT_EQ(FGestures->GetRubberLine(), line);
        // A pin that refuses ends the click; only the diagram's own input,
        // which a target end never looks at, takes a corner.
        EXPECT_LE(line->GetCount(), sections + 2);
    }
    // After four refusals the same line can still be finished at a pin that fits.
    Click(In(A, 0));
    EXPECT_EQ(Par(A, "I1")->GetLine(), line);
    EXPECT_EQ(line->GetOwner1(), Par(C, "O"));
}

TEST_P(Gestures, TheDiagramsOwnInputReachesItsOwnOutput) {
    TPars* in = Par(&FDiagram, "IN");
    TPars* out = Par(&FDiagram, "OUT");
    // Inside the diagram the roles turn round: its own input is a source and becomes owner 1, and
    // its own output holds the line as a child's input would.
    Draw(FramePin(false), FramePin(true));
    ASSERT_NE(out->GetLine(), nullptr);
    EXPECT_EQ(out->GetLine()->GetOwner1(), in);
    EXPECT_EQ(FGestures->GetDrawMode(), dmIdle);
    // And back the other way: from an own output (now taken) nothing starts.
    Press(FramePin(true));
    EXPECT_EQ(FGestures->GetRubberLine(), nullptr);
    // The own input feeds any number of lines.
    Draw(FramePin(false), In(B, 0));
    EXPECT_EQ(Par(B, "I1")->GetLine()->GetOwner1(), in);
}

TEST_P(Gestures, ARightPressDiscardsTheUnfinishedLine) {
    // An unfinished line is already in the grid. Discarding it has to take out exactly its nodes,
    // which brings the count back to this value.
    size_t nodes = FView->Grid.GetNodeCount();
    Click(Out(A));
    Click(Px({450, 400}));
    EXPECT_GT(FView->Grid.GetNodeCount(), nodes);
    int repaints = FView->Repaints;
    TUnitPoint at = Px({700, 600});
    FGestures->RightPress(at.X, at.Y);
    EXPECT_EQ(FGestures->GetDrawMode(), dmIdle);
    EXPECT_EQ(FGestures->GetRubberLine(), nullptr);
    EXPECT_EQ(FView->Grid.GetNodeCount(), nodes);
    EXPECT_GT(FView->Repaints, repaints);
    // The press is remembered in drawing units, not pixels, so the value is the same at both
    // zooms.
    EXPECT_EQ(FGestures->GetLastRightPress(), (TUnitPoint{700, 600}));
    // The press after it starts afresh.
    Draw(In(B, 0), Out(A));
    EXPECT_NE(Par(B, "I1")->GetLine(), nullptr);
}

TEST_P(Gestures, CancellingBringsTheContextMenuBack) {
    Press(Out(A));
    EXPECT_FALSE(FView->ContextMenu);
    // Drawing switches the context menu off. Cancelling without a right press has to switch it on
    // again too, or the menu would stay dead.
    FGestures->Cancel();
    EXPECT_EQ(FGestures->GetRubberLine(), nullptr);
    EXPECT_TRUE(FView->ContextMenu);
}

// A line of three sections held by C's input, bent as the row says.
TLine* AddBentLine(TAlgoBlock* holder, TPars* source, TDispersedMatrix* grid, bool vertical) {
    // The vertical shape runs 350,220 to 350,300 to 450,300 to 450,500. These are fixed points and
    // not pin positions, so tests can aim at a section by its numbers. The holder's input owns the
    // line until FreeLine.
    auto* line = new TLine(vertical ? ssVertical : ssHorizontal);
    if (vertical) {
        line->GetSections()->SetPoints(350, 220, 350, 300);
        line->AddSection(true)->SetPoints(350, 300, 450, 300);
        line->AddSection(true)->SetPoints(450, 300, 450, 500);
    } else {
        line->GetSections()->SetPoints(350, 220, 450, 220);
        line->AddSection(true)->SetPoints(450, 220, 450, 400);
        line->AddSection(true)->SetPoints(450, 400, 550, 400);
    }
    Par(holder, "I1")->SetLine(line);
    line->SetOwner1(source);
    line->SetMatrix(grid);
    return line;
}

// The inner section of the vertical shape runs from X 350 to 450 at Y 300. At 400, its middle, it
// can be dragged up and down; at 360, ten units from its end, it would be split. The first section
// hangs on a pin, so its middle at 350,260 offers nothing.
TEST_P(Gestures, TheCursorTellsWhatAPressOnASectionWouldDo) {
    const struct {
        bool VerticalFirst;
        TUnitPoint At;
        TGestureCursor Cursor;
    } rows[] = {
        {true, {400, 300}, TGestureCursor::SizeNS},  {true, {360, 300}, TGestureCursor::VSplit},
        {true, {350, 260}, TGestureCursor::Default}, {false, {450, 310}, TGestureCursor::SizeWE},
        {false, {450, 230}, TGestureCursor::HSplit}, {false, {800, 700}, TGestureCursor::Default},
        // The first section is draggable only near its far end.
        {false, {440, 220}, TGestureCursor::VSplit},
    };
    for (const auto& row : rows) {
        TLine* line = AddBentLine(C, Par(A, "O"), &FView->Grid, row.VerticalFirst);
        // A cursor that no row expects, so the rows with Default pass only if the move really set
        // it.
        FView->Cursor = TGestureCursor::HandPoint;
        Move(Px(row.At));
        EXPECT_EQ(FView->Cursor, row.Cursor) << row.At.X << "," << row.At.Y;
        EXPECT_EQ(line->GetCount(), 3);
        // The next row gives the same input a new line, so this one must go.
        Par(C, "I1")->FreeLine();
    }
}

TEST_P(Gestures, APressNearASectionsEndSplitsIt) {
    TLine* line = AddBentLine(C, Par(A, "O"), &FView->Grid, true);
    Press(Px({360, 300}));
    // A split adds two sections, making five of three, and leaves both ends of the line where they
    // were.
    EXPECT_EQ(line->GetCount(), 5);
    EXPECT_TRUE(line->GetSelected());
    ExpectPinToPin(line, {350, 220}, {450, 500});
    EXPECT_EQ(FGestures->GetRubberLine(), nullptr);
}

TEST_P(Gestures, AnInnerSectionIsDraggedUntilTheRelease) {
    TLine* line = AddBentLine(C, Par(A, "O"), &FView->Grid, true);
    TLineSection* inner = line->GetSections()->GetNext();
    Press(Px({400, 300}));
    EXPECT_EQ(FGestures->GetDraggedSection(), inner);
    EXPECT_TRUE(line->GetSelected());
    // 352 comes out as 350, because the dragged section snaps. Its neighbours stretch with it, so
    // the line stays joined and its ends stay on their points.
    Move(Px({400, 352}));
    EXPECT_EQ(inner->GetY0(), 350);
    EXPECT_EQ(inner->GetY1(), 350);
    ExpectPinToPin(line, {350, 220}, {450, 500});
    int repaints = FView->Repaints;
    Release(Px({400, 352}));
    EXPECT_EQ(FGestures->GetDraggedSection(), nullptr);
    // The release repaints once, and only after a real move, as the second half of the test shows.
    EXPECT_EQ(FView->Repaints, repaints + 1);
    // Moving after the release drags nothing.
    Move(Px({400, 420}));
    EXPECT_EQ(inner->GetY0(), 350);

    // A press and release without a move repaints nothing.
    Press(Px({400, 350}));
    repaints = FView->Repaints;
    Release(Px({400, 350}));
    EXPECT_EQ(FView->Repaints, repaints);
}

TEST_P(Gestures, ShiftTogglesSelectionOfBlocksAndLines) {
    Draw(In(B, 0), Out(A));
    TLine* line = Par(B, "I1")->GetLine();
    Press(Px({300, 200}), true);
    Press(Px({300, 500}), true);
    EXPECT_TRUE(A->IsSelected());
    EXPECT_TRUE(C->IsSelected());
    // With Shift a press on a block selects and does not begin to drag it.
    EXPECT_EQ(FView->DragsBegun, 0);
    // A point on the first section, two units before its end, which is clear of the pin the line
    // starts from.
    Press(Px({line->GetSections()->GetX1() - 2, line->GetY0()}), true);
    EXPECT_TRUE(line->GetSelected());
    Press(Px({300, 500}), true);
    EXPECT_FALSE(C->IsSelected());
    // A plain press on paper clears every selection.
    Press(Px({800, 600}));
    EXPECT_FALSE(A->IsSelected());
    EXPECT_FALSE(line->GetSelected());
}

TEST_P(Gestures, DoubleClicksOpenContainersAndShowPropertiesOfOthers) {
    A->SetContainer(true);
    TUnitPoint at = Px({300, 200});
    // The last argument marks a double click. A is a container now and opens; B is not and shows
    // its properties.
    FGestures->LeftPress(at.X, at.Y, false, true);
    EXPECT_EQ(FView->Opened, A);
    at = Px({600, 200});
    FGestures->LeftPress(at.X, at.Y, false, true);
    EXPECT_EQ(FView->Properties, B);
    // Not while a line is drawn.
    FView->Properties = nullptr;
    // The double click that follows hits B again, which worked a moment ago, so the unfinished
    // line is what holds it back.
    Press(Out(A));
    FGestures->LeftPress(at.X, at.Y, false, true);
    EXPECT_EQ(FView->Properties, nullptr);
}

TEST_P(Gestures, ARightReleaseOnABlockSelectsItAloneForItsMenu) {
    Press(Px({300, 200}), true);
    Press(Px({300, 500}), true);
    TUnitPoint at = Px({600, 200});
    // The menu acts on the block under the pointer, so that block replaces whatever was selected
    // before.
    FGestures->OtherRelease(at.X, at.Y);
    EXPECT_EQ(FView->BlockMenu, B);
    EXPECT_EQ(FGestures->GetPopupBlock(), B);
    EXPECT_TRUE(B->IsSelected());
    EXPECT_FALSE(A->IsSelected());
    EXPECT_FALSE(C->IsSelected());
    EXPECT_EQ(FView->TimerArmed, 1);
    at = Px({800, 700});
    FGestures->OtherRelease(at.X, at.Y);
    // On paper the remembered block is cleared, so a menu opened there cannot act on the block of
    // the previous one. The timer is armed in both cases.
    EXPECT_EQ(FGestures->GetPopupBlock(), nullptr);
    EXPECT_EQ(FView->TimerArmed, 2);
}

// The number of one link end. The index must be below the pin's link count.
int32_t Number(const TPars* par, int32_t index) {
    return par->GetLinks().ItemAs<TLink>(index)->GetNumber();
}

TEST_P(Gestures, LinksOfOneOutputShareItsNumber) {
    TPars* out = Par(A, "O");
    Link(Out(A), In(B, 0));
    EXPECT_EQ(FGestures->GetDrawMode(), dmIdle);
    ASSERT_EQ(out->GetLinks().GetCount(), 1);
    TLink* first = out->GetLinks().ItemAs<TLink>(0);
    ASSERT_NE(first->GetPartner(), nullptr);
    EXPECT_EQ(first->GetPartner()->GetOwner(), Par(B, "I1"));
    // A link is a pair of ends, one at each pin. They point to each other, have IDs of their own
    // and carry the same number.
    EXPECT_EQ(first->GetPartner()->GetPartner(), first);
    EXPECT_NE(first->GetID(), first->GetPartner()->GetID());
    EXPECT_EQ(first->GetNumber(), 1);
    Link(Out(A), In(B, 1));
    ASSERT_EQ(out->GetLinks().GetCount(), 2);
    // The number belongs to the output: its second link takes 1 again, and so does the far end at
    // B.
    EXPECT_EQ(Number(out, 1), 1);
    EXPECT_EQ(Number(Par(B, "I2"), 0), 1);
    // From an input to an output: the next output takes the next number.
    Link(In(A, 0), Out(C));
    EXPECT_EQ(Number(Par(C, "O"), 0), 2);
    EXPECT_EQ(Number(Par(A, "I1"), 0), 2);
    EXPECT_EQ(FView->ScreenCursor, TGestureCursor::Default);
}

TEST_P(Gestures, ALinkModeWaitsForAFittingPin) {
    Draw(In(B, 0), Out(C));
    // Together with the line above this makes two FLOAT inputs of B unfit: one has a line and the
    // other sits on a terminal.
    B->AddTerminal()->SetParameter(Par(B, "I2"));
    PickLinkMenu(Out(A), {TLinkMenuKind::NewLink, -1});
    EXPECT_EQ(FGestures->GetDrawMode(), dmLinkToInput);
    EXPECT_EQ(FView->ScreenCursor, TGestureCursor::HandPoint);
    // A BOOL input, an input with a line, one on a terminal, an output, paper.
    for (TUnitPoint at : {In(B, 2), In(B, 0), In(B, 1), Out(C), Px({800, 600})}) {
        Press(at);
        // A press that does not fit neither makes a link nor ends the mode, so the user can aim
        // again. A right press is the way out.
        EXPECT_EQ(FGestures->GetDrawMode(), dmLinkToInput);
    }
    EXPECT_EQ(Par(A, "O")->GetLinks().GetCount(), 0);
    FGestures->RightPress(0, 0);
    EXPECT_EQ(FGestures->GetDrawMode(), dmIdle);
    EXPECT_EQ(FView->ScreenCursor, TGestureCursor::Default);
}

TEST_P(Gestures, NumberTwelveRenumbersAnOutputAndItsPartners) {
    Link(Out(A), In(B, 0));
    Link(Out(A), In(B, 1));
    Link(Out(C), In(A, 0));
    FView->NumberText = "12";
    // The entry is picked on the second link, yet both links of the output and both far ends
    // become 12. C's output keeps its 2.
    PickLinkMenu(Out(A), {TLinkMenuKind::Number, 1});
    for (const TPars* par : {Par(A, "O"), Par(B, "I1"), Par(B, "I2")})
        for (int32_t i = 0; i < par->GetLinks().GetCount(); ++i) EXPECT_EQ(Number(par, i), 12);
    EXPECT_EQ(Number(Par(C, "O"), 0), 2);
    // A text that is no number reads as 0. It is picked on the first link and checked on the far
    // end of the second, so it spreads just as 12 did.
    FView->NumberText = "x";
    PickLinkMenu(Out(A), {TLinkMenuKind::Number, 0});
    EXPECT_EQ(Number(Par(B, "I2"), 0), 0);
}

// Leading blanks and a sign are accepted, and reading stops at the first other character, so
// "12abc" is 12. The two limits of a 32-bit integer are still read; one step beyond either gives
// 0.
TEST(LinkNumber, TextsReadAsTheCLibraryReadsADecimalButNeverOverflow) {
    const struct {
        const char* Text;
        int32_t Number;
    } rows[] = {
        {"12", 12},          {" 7", 7},       {"-3", -3},          {"+5", 5},
        {"12abc", 12},       {"abc", 0},      {"", 0},             {"-", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"2147483648", 0},
        {"-2147483649", 0},  {"99999999999999999999", 0},
    };
    for (const auto& row : rows) EXPECT_EQ(LinkNumberFromText(row.Text), row.Number) << row.Text;
}

TEST_P(Gestures, TheLinkMenuOffersWhatThePinAllows) {
    Link(Out(A), In(B, 0));
    Draw(In(B, 1), Out(C));
    // Right-clicks a pin and picks nothing, so the menu can be looked at without changing the
    // diagram. An empty result means that no menu came up.
    auto menuOf = [&](TUnitPoint at) {
        FView->Menus.clear();
        PickLinkMenu(at, {});
        return FView->Menus;
    };
    auto menus = menuOf(Out(A));
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].size(), 2u);
    EXPECT_TRUE(menus[0][0].Visible);
    EXPECT_EQ(menus[0][1].Kind, TLinkMenuKind::Link);
    EXPECT_EQ(menus[0][1].Caption, "B.I1");
    // At the output a link has three entries, the second of them for its number. At the input end
    // there are two, since the number is set from the output.
    ASSERT_EQ(menus[0][1].SubItems.size(), 3u);
    EXPECT_EQ(menus[0][1].SubItems[1].Kind, TLinkMenuKind::Number);

    // An input with a link: no second link, and no number from this end.
    menus = menuOf(In(B, 0));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_FALSE(menus[0][0].Visible);
    EXPECT_EQ(menus[0][1].Caption, "A.O");
    EXPECT_EQ(menus[0][1].SubItems.size(), 2u);
    // An input with a line: no menu.
    EXPECT_TRUE(menuOf(In(B, 1)).empty());
    // A pin on a terminal: only its I/O connection.
    C->AddTerminal()->SetParameter(Par(C, "I2"));
    menus = menuOf(In(C, 1));
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].size(), 1u);
    EXPECT_EQ(menus[0][0].Kind, TLinkMenuKind::IOConnection);
    PickLinkMenu(In(C, 1), {TLinkMenuKind::IOConnection, -1});
    ASSERT_EQ(FView->IOForms.size(), 1u);
    EXPECT_EQ(FView->IOForms[0], Par(C, "I2"));
    // The child is drawn anew on the diagram it sits in.
    EXPECT_EQ(FView->IOFormsOnDiagram, std::vector<bool>{true});
    // A free pin of a block with terminals offers the I/O connection last.
    menus = menuOf(In(C, 0));
    ASSERT_EQ(menus[0].size(), 2u);
    EXPECT_EQ(menus[0][1].Kind, TLinkMenuKind::IOConnection);
}

TEST_P(Gestures, GoToMarksBothEndsAndDeleteRemovesThem) {
    Link(Out(A), In(B, 0));
    // The second link shows that marking and deleting act on the picked one and leave its
    // neighbour alone.
    Link(Out(A), In(C, 0));
    TLink* toB = Par(A, "O")->GetLinks().ItemAs<TLink>(0);
    PickLinkMenu(Out(A), {TLinkMenuKind::GoTo, 0});
    EXPECT_TRUE(toB->GetMark());
    EXPECT_TRUE(toB->GetPartner()->GetMark());
    // Any press clears the marks.
    Press(Px({800, 600}));
    EXPECT_FALSE(toB->GetMark());
    // Both ends of the picked link go, at A and at B, so no end is left without its partner.
    PickLinkMenu(Out(A), {TLinkMenuKind::Delete, 0});
    EXPECT_EQ(Par(A, "O")->GetLinks().GetCount(), 1);
    EXPECT_EQ(Par(B, "I1")->GetLinks().GetCount(), 0);
    EXPECT_EQ(Par(C, "I1")->GetLinks().GetCount(), 1);
}

TEST_P(Gestures, ABrokenLinkIsRepairedWithItsPartnersAndShowsNoMenu) {
    Link(Out(A), In(B, 0));
    Link(Out(A), In(C, 0));
    // An end whose partner is gone, as no gesture leaves it.
    Par(A, "O")->AddLink(new TLink);
    FView->Menus.clear();
    // The right press finds the lone end before it builds a menu. It clears the links of the pin,
    // the two good ones and their far ends included, so the prepared choice is not used and the
    // mode stays idle.
    PickLinkMenu(Out(A), {TLinkMenuKind::NewLink, -1});
    EXPECT_TRUE(FView->Menus.empty());
    EXPECT_EQ(FGestures->GetDrawMode(), dmIdle);
    EXPECT_EQ(Par(A, "O")->GetLinks().GetCount(), 0);
    EXPECT_EQ(Par(B, "I1")->GetLinks().GetCount(), 0);
    EXPECT_EQ(Par(C, "I1")->GetLinks().GetCount(), 0);
}

TEST_P(Gestures, LinkNumbersSurviveSavingAndLoading) {
    TTempFolder folder;
    Link(Out(A), In(B, 0));
    Link(Out(A), In(B, 1));
    Link(Out(C), In(A, 0));
    FView->NumberText = "12";
    PickLinkMenu(Out(C), {TLinkMenuKind::Number, 0});
    // A line besides the links, so that one file holds both kinds of connection.
    Draw(In(C, 0), Out(A));
    FDiagram.SetFileName(folder / "loop.ab");
    ASSERT_TRUE(FDiagram.SaveToFile(folder / "loop.ab"));

    TAlgoBlock loaded(nullptr, nullptr, false);
    ASSERT_TRUE(loaded.LoadFromFile(folder / "loop.ab"));
    // The children come back in the order they were added, so the index tells which is which.
    TAlgoBlock* a = ChainItemAt(loaded.GetItems(), 0);
    TAlgoBlock* b = ChainItemAt(loaded.GetItems(), 1);
    TAlgoBlock* c = ChainItemAt(loaded.GetItems(), 2);
    ASSERT_EQ(Par(a, "O")->GetLinks().GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        TLink* end = Par(a, "O")->GetLinks().ItemAs<TLink>(i);
        EXPECT_EQ(end->GetNumber(), 1);
        ASSERT_NE(end->GetPartner(), nullptr);
        // Partners have to be found again after loading. The order of the output's links is kept
        // as well: the first leads to I1, the second to I2.
        EXPECT_EQ(end->GetPartner()->GetOwner(), Par(b, i ? "I2" : "I1"));
    }
    EXPECT_EQ(Number(Par(c, "O"), 0), 12);
    EXPECT_EQ(Number(Par(a, "I1"), 0), 12);
    ASSERT_NE(Par(c, "I1")->GetLine(), nullptr);
    EXPECT_EQ(Par(c, "I1")->GetLine()->GetOwner1(), Par(a, "O"));
}

TEST_P(Gestures, ABlockDraggedAndDroppedTakesItsLinesAlong) {
    Draw(In(B, 0), Out(A));
    TPars* input = Par(B, "I1");
    // The press falls on A's own position, so the point of the drop becomes the new position
    // without any offset.
    Press(Px({300, 200}));
    EXPECT_TRUE(A->IsSelected());
    EXPECT_EQ(FView->DragsBegun, 1);
    ASSERT_NE(FGestures->GetMoveBuffer(), nullptr);
    TDragObject move{TDragKind::BlockMove, FGestures.get()};
    TUnitPoint over = Px({350, 260});
    EXPECT_TRUE(FGestures->DragOver(move, over.X, over.Y));
    over = Px({400, 300});
    EXPECT_TRUE(FGestures->DragOver(move, over.X, over.Y));
    FGestures->DragDrop(move, over.X, over.Y);
    // The drop moves the blocks; this call ends the drag and gives up the buffer. It is also
    // needed when no drop took place.
    FGestures->EndBlockDrag();
    EXPECT_EQ(A->GetX(), 400);
    EXPECT_EQ(A->GetY(), 300);
    EXPECT_EQ(FGestures->GetMoveBuffer(), nullptr);
    EXPECT_EQ(A->GetPrototypeObj(), A);
    // The line was laid anew from the moved output to the input that stayed.
    ExpectPinToPin(input->GetLine(), OutputAnchor(A), B->GetPinPosition(0, 0));
}

TEST_P(Gestures, DropsThatWouldOverlapOrComeFromElsewhereAreRefused) {
    Press(Px({300, 200}));
    TDragObject move{TDragKind::BlockMove, FGestures.get()};
    // Twenty units to the left of B's position: A would not lie on the same spot, but would still
    // overlap it.
    TUnitPoint onB = Px({580, 220});
    EXPECT_FALSE(FGestures->DragOver(move, onB.X, onB.Y));
    TAlgoBlock other(nullptr, nullptr, false);
    TTestView otherView(&other, 100);
    // Gestures of another diagram. A block drag names the gestures it began in, and that is how a
    // foreign one is recognised.
    TDiagramGestures otherGestures(otherView);
    TDragObject foreign{TDragKind::BlockMove, &otherGestures};
    TUnitPoint free = Px({300, 350});
    EXPECT_FALSE(FGestures->DragOver(foreign, free.X, free.Y));
    // The drop is refused as well as the hover, so it does not rely on DragOver having been asked
    // first.
    FGestures->DragDrop(foreign, free.X, free.Y);
    EXPECT_EQ(A->GetX(), 300);
    // The drag ends without a drop: the buffer goes, the blocks stay.
    FGestures->EndBlockDrag();
    EXPECT_EQ(FGestures->GetMoveBuffer(), nullptr);
    EXPECT_EQ(A->GetPrototypeObj(), A);
    EXPECT_EQ(A->GetY(), 200);
}

// The function's UNDERLEVEL is DEVICE, like this diagram, so it is taken on free paper and refused
// on top of A at 340,220. The device item belongs under a project and is refused even where there
// is room, and so is a drag without an item.
TEST_P(Gestures, LibraryItemsAreTakenOnFreePaperOfTheirLevel) {
    auto function = MakeItem(kFunctionText);
    auto device = MakeItem(kDiagramText);
    const struct {
        const TLibFunction* Item;
        TUnitPoint At;
        bool Accepted;
    } rows[] = {
        {function.get(), {800, 500}, true},
        {function.get(), {340, 220}, false},
        {device.get(), {800, 500}, false},
        {nullptr, {800, 500}, false},
    };
    for (const auto& row : rows) {
        TUnitPoint at = Px(row.At);
        EXPECT_EQ(FGestures->DragOver({TDragKind::LibraryItem, nullptr, row.Item}, at.X, at.Y),
                  row.Accepted);
    }
}

// A line from the diagram's own input to a child offers the I/O connection
// of that input, whose terminal is free; the diagram's own block is not
// drawn on its own diagram for it.
TEST(LineFinishing, TheOwnPinsIOConnectionDrawsNothingOnTheDiagram) {
    auto diagramItem = MakeItem(
        "CAPTION = \"Module\"; FUNCTION = \"IOM\"; LEVEL = DEVICE; UNDERLEVEL = PROJECT;\n"
        "CONTAINER = TRUE;\n"
        "ARRAY = IN{ IO = INPUT; TYPE = FLOAT; DIM = 1; DIMMIN = 1; DIMMAX = 4; }\n"
        "TERMINAL = 0{ NAME = \"AI1\"; ARRAY = \"IN\"; }\n");
    auto function = MakeItem(kFunctionText);
    TAlgoBlock diagram(diagramItem.get(), nullptr, true);
    TAlgoBlock* child = diagram.AddChild(function.get(), true);
    child->SetX(300);
    child->SetY(200);
    child->FitHeightToPins();
    TTestView view(&diagram, 100);
    TDiagramGestures gestures(view);
    TPars* own = diagram.GetVisiblePar(0, 0);
    ASSERT_NE(own, nullptr);
    // Without a free terminal there would be no connection to offer, and the test would check
    // nothing.
    ASSERT_TRUE(diagram.HasFreeTerminalFor(own));
    // The points are worked out by hand because this test needs a diagram with a terminal and does
    // not use the fixture and its helpers.
    int32_t xFrom = 0, xTo = 0, y = 0;
    view.Surface.GetFramePinPos(false, TExtImage::PinFraction(0, 1), xFrom, xTo, y);
    TUnitPoint from = view.Surface.ToScreen((xFrom + xTo) / 2, y);
    TUnitPoint pin = child->GetPinPosition(0, 0);
    TUnitPoint to = view.Surface.ToScreen(pin.X + 5, pin.Y);
    gestures.LeftPress(from.X, from.Y, false, false);
    gestures.MouseMove(to.X, to.Y);
    gestures.LeftRelease(to.X, to.Y);
    ASSERT_NE(Par(child, "I1")->GetLine(), nullptr);
    // The form is asked for once, for the diagram's own input and not for the child's pin where
    // the line ended.
    EXPECT_EQ(view.IOForms, std::vector<TPars*>{own});
    EXPECT_EQ(view.IOFormsOnDiagram, std::vector<bool>{false});
}

// The parameter is the scale in percent. The names end in At100 and At200, so a failure shows at
// which zoom it happened.
INSTANTIATE_TEST_SUITE_P(Zoom, Gestures, testing::Values(100, 200),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "At" + std::to_string(info.param);
                         });

}  // namespace
