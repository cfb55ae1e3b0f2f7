// The link grid: which strokes and dots a point draws, in which colour,
// how rows and points come and go, and how cells keep their nodes in one
// or two grids.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "drawing/dispmatrix.h"
#include "drawing/linesegment.h"
#include "drawing/recordingcanvas.h"

namespace {

// Sources of lines; only their identity matters to the grid.
int sourceA, sourceB;
// The addresses of two separate ints are non-null and differ, which is all a comparison of owners
// needs. No TPars object lives there, so these pointers must not be read through.
const TPars* const A = reinterpret_cast<const TPars*>(&sourceA);
const TPars* const B = reinterpret_cast<const TPars*>(&sourceB);

// Builds a node by value. The grid hands back a pointer to the node it holds, and that pointer is
// what RemoveNode and UpdateNode take.
TDispMatrNode Node(int32_t direction, int32_t x, int32_t y, const TPars* owner,
                   TColor colour = clGreen, bool selected = false) {
    TDispMatrNode node;
    node.Direction = direction;
    node.X = x;
    node.Y = y;
    node.Owner = owner;
    node.Colour = colour;
    node.Selected = selected;
    return node;
}

std::vector<int32_t> Coords(const TCanvasOp& op) { return {op.A[0], op.A[1], op.A[2], op.A[3]}; }

TEST(LinkGridTest, OneCellPutsTwoNodesAndOnlyItsStartDraws) {
    TRecordingCanvas canvas;
    TDispersedMatrix grid(&canvas, 100);
    TLineSegment cell(20, 30, TLineSegment::Horizontal, A, clGreen, false);
    cell.SetMatrix(&grid);
    ASSERT_EQ(grid.GetNodeCount(), 2u);
    const TDispMatrColumn* start = grid.FindPoint(20, 30);
    const TDispMatrColumn* far = grid.FindPoint(30, 30);
    ASSERT_TRUE(start && far);
    EXPECT_EQ(start->Nodes(ndRight).size(), 1u);
    EXPECT_EQ(far->Nodes(ndLeft).size(), 1u);
    // Slot 0 holds the nodes in the grid given to SetMatrix, and the flag picks the far end. The
    // cell must point at the very nodes the grid owns, not at copies.
    EXPECT_EQ(cell.GetNode(0, false), start->Nodes(ndRight)[0].get());
    EXPECT_EQ(cell.GetNode(0, true), far->Nodes(ndLeft)[0].get());
    // The cell is ten units long and puts a rightward node at 20, 30 and a leftward one at 30, 30.
    // The leftward node adds no line of its own, or the same stroke would be drawn twice.
    ASSERT_EQ(canvas.Ops().size(), 1u);
    const TCanvasOp& stroke = canvas.Ops()[0];
    EXPECT_EQ(stroke.Kind, TCanvasOpKind::Line);
    EXPECT_EQ(Coords(stroke), (std::vector<int32_t>{20, 30, 30, 30}));
    EXPECT_EQ(stroke.PenColour, clGreen);
    EXPECT_EQ(stroke.PenWidth, 2);
    EXPECT_EQ(stroke.PenMode, TPenMode::Copy);
}

TEST(LinkGridTest, VerticalCellDrawsDownwardsAtScale) {
    TRecordingCanvas canvas;
    TDispersedMatrix grid(&canvas, 50);
    TLineSegment cell(40, 60, TLineSegment::Vertical, A, clPurple, false);
    cell.SetMatrix(&grid);
    ASSERT_TRUE(grid.FindPoint(40, 70));
    EXPECT_EQ(grid.FindPoint(40, 70)->Nodes(ndUp).size(), 1u);
    ASSERT_EQ(canvas.Ops().size(), 1u);
    // At 50 per cent the cell from 40, 60 to 40, 70 is halved, yet the grid still finds its points
    // by unscaled units.
    EXPECT_EQ(Coords(canvas.Ops()[0]), (std::vector<int32_t>{20, 30, 20, 35}));
    EXPECT_EQ(canvas.Ops()[0].PenColour, clPurple);
}

struct TColourRow {
    const char* Name;
    std::vector<TDispMatrNode> Nodes;  // all rightward at (0, 0)
    TColor Stroke;
};

class StrokeColourTest : public testing::TestWithParam<TColourRow> {};

TEST_P(StrokeColourTest, ColourOfTheRightwardStroke) {
    TRecordingCanvas canvas;
    TDispersedMatrix grid(&canvas, 100);
    for (const TDispMatrNode& node : GetParam().Nodes) grid.AddNode(node);
    const TDispMatrColumn* point = grid.FindPoint(0, 0);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->StubColour(ndRight), GetParam().Stroke);
    // What the canvas got last is the stroke as it stands.
    ASSERT_FALSE(canvas.Ops().empty());
    EXPECT_EQ(canvas.Ops().back().PenColour, GetParam().Stroke);
}

// Selection comes before a clash, and a clash before the colour of the first node. In sameSource
// both nodes belong to A, so blue, the first, wins over green; once B joins, even third in the
// list and in the same blue, the stroke turns clClash.
INSTANTIATE_TEST_SUITE_P(
    Lists, StrokeColourTest,
    testing::Values(
        TColourRow{"type", {Node(ndRight, 0, 0, A, clPurple)}, clPurple},
        TColourRow{"sameSource",
                   {Node(ndRight, 0, 0, A, clBlue), Node(ndRight, 0, 0, A, clGreen)},
                   clBlue},
        TColourRow{"twoSources",
                   {Node(ndRight, 0, 0, A, clGreen), Node(ndRight, 0, 0, B, clGreen)},
                   clClash},
        TColourRow{"selected", {Node(ndRight, 0, 0, A, clGreen, true)}, clSelection},
        TColourRow{"selectionWinsOverClash",
                   {Node(ndRight, 0, 0, A, clGreen), Node(ndRight, 0, 0, B, clBlue, true)},
                   clSelection},
        TColourRow{"clashAfterSameSource",
                   {Node(ndRight, 0, 0, A, clBlue), Node(ndRight, 0, 0, A, clBlue),
                    Node(ndRight, 0, 0, B, clBlue)},
                   clClash}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LinkGridTest, EmptyListStrokesInWhiteAndErasingDrawsWhite) {
    TRecordingCanvas canvas;
    TDispersedMatrix grid(&canvas, 100);
    TDispMatrNode* node = grid.AddNode(Node(ndDown, 10, 10, A, clBlue));
    EXPECT_EQ(grid.FindPoint(10, 10)->StubColour(ndRight), clWhite);
    canvas.Clear();
    // The list is empty once its last node is out, so the same stroke from 10, 10 to 10, 20 is
    // drawn over in white. Clearing the canvas first leaves that one operation to look at.
    grid.RemoveNode(node);
    ASSERT_EQ(canvas.Ops().size(), 1u);
    EXPECT_EQ(canvas.Ops()[0].PenColour, clWhite);
    EXPECT_EQ(Coords(canvas.Ops()[0]), (std::vector<int32_t>{10, 10, 10, 20}));
}

struct TJunctionRow {
    const char* Name;
    std::vector<TDispMatrNode> Nodes;  // at (50, 50)
    bool Dot;
};

class JunctionTest : public testing::TestWithParam<TJunctionRow> {};

TEST_P(JunctionTest, DotWhereOneNetBranches) {
    TRecordingCanvas canvas;
    TDispersedMatrix grid(&canvas, 100);
    for (const TDispMatrNode& node : GetParam().Nodes) grid.AddNode(node);
    const TDispMatrColumn* point = grid.FindPoint(50, 50);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->IsJunction(), GetParam().Dot);
    // Adding the nodes has already drawn on the canvas, so it is emptied first and the dots
    // counted come from this one Paint.
    canvas.Clear();
    grid.Paint(false);
    int dots = 0;
    for (const TCanvasOp& op : canvas.Ops())
        if (op.Kind == TCanvasOpKind::Ellipse) {
            ++dots;
            EXPECT_EQ(Coords(op), (std::vector<int32_t>{47, 47, 53, 53}));
        }
    EXPECT_EQ(dots, GetParam().Dot ? 1 : 0);
}

// A dot needs one owner with nodes in at least three directions. crossingOfTwoSources has four
// directions but two for each owner, so it gets none. In teeBehindAnotherSource A counts right,
// left and up, although B stands first in the rightward list.
INSTANTIATE_TEST_SUITE_P(
    Shapes, JunctionTest,
    testing::Values(
        TJunctionRow{"teeOfOneSource",
                     {Node(ndRight, 50, 50, A), Node(ndLeft, 50, 50, A), Node(ndDown, 50, 50, A)},
                     true},
        TJunctionRow{"crossOfOneSource",
                     {Node(ndRight, 50, 50, A), Node(ndLeft, 50, 50, A), Node(ndDown, 50, 50, A),
                      Node(ndUp, 50, 50, A)},
                     true},
        TJunctionRow{"straightLine", {Node(ndRight, 50, 50, A), Node(ndLeft, 50, 50, A)}, false},
        TJunctionRow{"bend", {Node(ndRight, 50, 50, A), Node(ndUp, 50, 50, A)}, false},
        TJunctionRow{"crossingOfTwoSources",
                     {Node(ndRight, 50, 50, A), Node(ndLeft, 50, 50, A), Node(ndDown, 50, 50, B),
                      Node(ndUp, 50, 50, B)},
                     false},
        TJunctionRow{"teeOfTwoSources",
                     {Node(ndRight, 50, 50, A), Node(ndLeft, 50, 50, A), Node(ndDown, 50, 50, B)},
                     false},
        TJunctionRow{"teeBehindAnotherSource",
                     {Node(ndRight, 50, 50, B), Node(ndRight, 50, 50, A), Node(ndLeft, 50, 50, A),
                      Node(ndUp, 50, 50, A)},
                     true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LinkGridTest, RowsAndPointsComeAndGoInOrder) {
    TDispersedMatrix grid(nullptr, 100);
    TDispMatrNode* n50 = grid.AddNode(Node(ndRight, 30, 50, A));
    TDispMatrNode* n10 = grid.AddNode(Node(ndRight, 30, 10, A));
    TDispMatrNode* n30a = grid.AddNode(Node(ndRight, 70, 30, A));
    TDispMatrNode* n30b = grid.AddNode(Node(ndRight, 20, 30, A));
    TDispMatrNode* n30c = grid.AddNode(Node(ndLeft, 20, 30, B));
    std::vector<int32_t> ys;
    for (const auto& [y, row] : grid.Rows()) ys.push_back(y);
    EXPECT_EQ(ys, (std::vector<int32_t>{10, 30, 50}));
    std::vector<int32_t> xs;
    for (const auto& [x, point] : grid.Rows().at(30).Points()) xs.push_back(x);
    EXPECT_EQ(xs, (std::vector<int32_t>{20, 70}));

    grid.RemoveNode(n30b);  // the point keeps its leftward node
    EXPECT_TRUE(grid.FindPoint(20, 30));
    // The last node at 20, 30 takes its point with it, but row 30 stays until the point at x 70
    // goes too.
    grid.RemoveNode(n30c);
    EXPECT_FALSE(grid.FindPoint(20, 30));
    EXPECT_EQ(grid.Rows().count(30), 1u);
    grid.RemoveNode(n30a);
    EXPECT_EQ(grid.Rows().count(30), 0u);
    grid.RemoveNode(n10);
    grid.RemoveNode(n50);
    EXPECT_TRUE(grid.Rows().empty());
    EXPECT_EQ(grid.GetNodeCount(), 0u);
}

// Removal goes by the identity of the node, not its content: the foreign node has the same
// direction, point and owner as the grid's own, yet the grid keeps its node. A null pointer is
// ignored too.
TEST(LinkGridTest, RemovingANodeTheGridDoesNotHoldChangesNothing) {
    TDispersedMatrix grid(nullptr, 100), other(nullptr, 100);
    grid.AddNode(Node(ndRight, 10, 10, A));
    TDispMatrNode* foreign = other.AddNode(Node(ndRight, 10, 10, A));
    grid.RemoveNode(foreign);
    grid.RemoveNode(nullptr);
    EXPECT_EQ(grid.GetNodeCount(), 1u);
    EXPECT_EQ(grid.FindPoint(10, 10)->Nodes(ndRight).size(), 1u);
}

TEST(LinkGridTest, UpdateRewritesInPlaceOnlyAtTheSamePointAndDirection) {
    TRecordingCanvas canvas;
    TDispersedMatrix grid(&canvas, 100);
    TDispMatrNode* node = grid.AddNode(Node(ndRight, 10, 10, A, clGreen));
    // Same point and direction: the node keeps its address, so pointers held elsewhere stay good,
    // and the stroke is drawn again in the new colour.
    EXPECT_EQ(grid.UpdateNode(node, Node(ndRight, 10, 10, A, clBlue)), node);
    EXPECT_EQ(node->Colour, clBlue);
    EXPECT_EQ(canvas.Ops().back().PenColour, clBlue);

    // A new direction means another list, so the node leaves the rightward one for the downward
    // one. Callers must go on with the returned pointer.
    TDispMatrNode* turned = grid.UpdateNode(node, Node(ndDown, 10, 10, A, clBlue));
    EXPECT_TRUE(grid.FindPoint(10, 10)->Nodes(ndRight).empty());
    ASSERT_EQ(grid.FindPoint(10, 10)->Nodes(ndDown).size(), 1u);
    EXPECT_EQ(grid.FindPoint(10, 10)->Nodes(ndDown)[0].get(), turned);

    // The move empties the point at y 10, which vanishes, while the count stays at one. A null
    // node, as in the next call, means that one is added.
    TDispMatrNode* moved = grid.UpdateNode(turned, Node(ndDown, 10, 40, A, clBlue));
    EXPECT_FALSE(grid.FindPoint(10, 10));
    EXPECT_EQ(moved->Y, 40);
    EXPECT_EQ(grid.GetNodeCount(), 1u);
    TDispMatrNode* fresh = grid.UpdateNode(nullptr, Node(ndUp, 0, 0, B));
    EXPECT_EQ(fresh->Owner, B);
    EXPECT_EQ(grid.GetNodeCount(), 2u);
}

TEST(LinkGridTest, SetScaleErasesAtTheOldScaleAndDrawsAtTheNew) {
    TRecordingCanvas canvas;
    TDispersedMatrix grid(&canvas, 100);
    TLineSegment cell(20, 30, TLineSegment::Horizontal, A, clGreen, false);
    cell.SetMatrix(&grid);
    canvas.Clear();
    // The old strokes must be drawn in white while the old scale still holds, or they would stay
    // on the canvas where they were. After that, 20, 30 to 30, 30 becomes 40, 60 to 60, 60 at 200
    // per cent.
    grid.SetScale(200);
    ASSERT_EQ(canvas.Ops().size(), 2u);
    EXPECT_EQ(canvas.Ops()[0].PenColour, clWhite);
    EXPECT_EQ(Coords(canvas.Ops()[0]), (std::vector<int32_t>{20, 30, 30, 30}));
    EXPECT_EQ(canvas.Ops()[1].PenColour, clGreen);
    EXPECT_EQ(Coords(canvas.Ops()[1]), (std::vector<int32_t>{40, 60, 60, 60}));
    EXPECT_EQ(grid.GetScale(), 200);
}

TEST(LineSegmentTest, ChangesReachTheNodesOfBothGrids) {
    TDispersedMatrix screen(nullptr, 100), print(nullptr, 300);
    TLineSegment cell(20, 30, TLineSegment::Horizontal, A, clGreen, false);
    cell.SetMatrix(&screen);
    cell.SetPrintMatrix(&print);
    // For a horizontal cell the cross coordinate is y, so both nodes move from 30 to 50. The
    // scales make no difference, since points are found by drawing units.
    cell.SetCross(50);
    for (TDispersedMatrix* grid : {&screen, &print}) {
        EXPECT_FALSE(grid->FindPoint(20, 30));
        ASSERT_TRUE(grid->FindPoint(20, 50));
        ASSERT_TRUE(grid->FindPoint(30, 50));
        EXPECT_EQ(grid->GetNodeCount(), 2u);
    }
    cell.SetSelected(true);
    cell.SetOwner(B);
    cell.SetColour(clBlue);
    for (int32_t slot : {0, 1})
        for (bool far : {false, true}) {
            const TDispMatrNode* node = cell.GetNode(slot, far);
            ASSERT_TRUE(node);
            EXPECT_TRUE(node->Selected);
            EXPECT_EQ(node->Owner, B);
            EXPECT_EQ(node->Colour, clBlue);
        }
}

TEST(LineSegmentTest, MovingToAnotherGridLeavesNothingBehind) {
    TDispersedMatrix first(nullptr, 100), second(nullptr, 100);
    TLineSegment cell(0, 0, TLineSegment::Vertical, A, clGreen, false);
    cell.SetMatrix(&first);
    // A change of grid takes the two nodes out of the old one and puts two into the new; a null
    // grid does the first half alone, and GetNode then returns null.
    cell.SetMatrix(&second);
    EXPECT_EQ(first.GetNodeCount(), 0u);
    EXPECT_EQ(second.GetNodeCount(), 2u);
    cell.SetMatrix(nullptr);
    EXPECT_EQ(second.GetNodeCount(), 0u);
    EXPECT_FALSE(cell.GetNode(0, false));
}

TEST(LineSegmentTest, CellTakesItsNodesAlongWhenFreed) {
    TDispersedMatrix grid(nullptr, 100);
    auto cell = std::make_unique<TLineSegment>(0, 0, TLineSegment::Horizontal, A, clGreen, false);
    cell->SetMatrix(&grid);
    // One grid may serve both slots: each puts in two nodes at the same points, and freeing the
    // cell must take out all four.
    cell->SetPrintMatrix(&grid);
    EXPECT_EQ(grid.GetNodeCount(), 4u);
    cell.reset();
    EXPECT_EQ(grid.GetNodeCount(), 0u);
    EXPECT_TRUE(grid.Rows().empty());
}

TEST(LineSegmentTest, GridFreedFirstDetachesItsCells) {
    // The cell is declared before keep, so keep too is destroyed while the cell is still attached
    // to it.
    TLineSegment cell(0, 0, TLineSegment::Horizontal, A, clGreen, false);
    TDispersedMatrix keep(nullptr, 100);
    cell.SetMatrix(&keep);
    {
        TRecordingCanvas canvas;
        TDispersedMatrix print(&canvas, 300);
        cell.SetPrintMatrix(&print);
    }
    // Freeing the print grid clears slot 1 of the cell and leaves slot 0 as it was; otherwise
    // SetCross below would reach for freed nodes.
    EXPECT_EQ(cell.GetPrintMatrix(), nullptr);
    EXPECT_FALSE(cell.GetNode(1, false));
    EXPECT_EQ(cell.GetMatrix(), &keep);
    // Changing and freeing the cell now touch only the grid that is left.
    cell.SetCross(10);
    EXPECT_TRUE(keep.FindPoint(0, 10));
}

}  // namespace
