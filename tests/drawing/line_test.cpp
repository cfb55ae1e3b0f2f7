// Connection lines: the edits of the diagram window as a table of chains
// before and after, the cells a section keeps in the link grid, and a long
// seeded run of random edits after each of which the chain must still be
// joined, alternate, carry exactly the cells a rebuild would give and leave
// exactly those cells' nodes in the grids.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "drawing/dispmatrix.h"
#include "drawing/line.h"
#include "drawing/recordingcanvas.h"

namespace {

// Builds chains of sections from plain end coordinates, edits them through the setters of the line
// and its sections, and compares the outcome with values worked out here from the ends alone.
// Build puts TEnds into a line and Chain reads them back, so an edit is judged by comparing two
// vectors. CheckLine then looks below the chain: at its links, at its cells against ExpectedCells,
// and at the nodes in the grids against the nodes the cells hold. The table and the random run
// share it, while the smaller tests look at single rules such as cell identity, hit flags and
// colours.
int sourceA, sourceB;
// Two distinct addresses are all the tests need to tell owners apart. No TPars stands behind them,
// so code reached from here may compare and hand on the owner but must not dereference it.
TPars* const A = reinterpret_cast<TPars*>(&sourceA);
TPars* const B = reinterpret_cast<TPars*>(&sourceB);

struct TEnds {
    int32_t X0, Y0, X1, Y1;
    bool operator==(const TEnds&) const = default;
};

// gtest finds this through the namespace of TEnds and prints chains as coordinates; without it a
// failed comparison would show raw bytes.
std::ostream& operator<<(std::ostream& out, const TEnds& e) {
    return out << "(" << e.X0 << "," << e.Y0 << ")-(" << e.X1 << "," << e.Y1 << ")";
}

// A line of the given sections, placed exactly.
void Build(TLine& line, const std::vector<TEnds>& sections) {
    // A fresh line already has its first section, so row 0 places that one and AddSection is
    // called from row 1 on. The line passed in must therefore still have its single section.
    TLineSection* section = line.GetSections();
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i > 0) section = line.AddSection(true);
        const TEnds& e = sections[i];
        section->SetPoints(e.X0, e.Y0, e.X1, e.Y1);
    }
}

// Each joint shows up twice, as the end of one section and the start of the next, so a chain that
// has come apart differs from the expected one.
std::vector<TEnds> Chain(const TLine& line) {
    std::vector<TEnds> chain;
    for (TLineSection* s = line.GetSections(); s; s = s->GetNext())
        chain.push_back({s->GetX0(), s->GetY0(), s->GetX1(), s->GetY1()});
    return chain;
}

// The cells of a section as worked out from its ends: one per 10 units from
// the smaller end, none when an end lies at 0 (not placed) or it has no length.
std::vector<std::tuple<int32_t, int32_t, int32_t>> ExpectedCells(const TLineSection& s) {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> cells;
    bool vertical = s.GetStyle() == ssVertical;
    // From here on only the coordinate along the section matters: X for a horizontal one, Y for a
    // vertical one.
    int32_t a = vertical ? s.GetY0() : s.GetX0(), b = vertical ? s.GetY1() : s.GetX1();
    // The coordinate across is not looked at, so (10,0)-(50,0) has cells although its Y is 0,
    // while (0,40)-(50,40) has none.
    if (a == 0 || b == 0 || a == b) return cells;
    // Going from the smaller end gives a section drawn backwards the same cells in the same order:
    // 50 to 20 yields 20, 30 and 40. The length need not be a multiple of 10; 10 to 35 yields 10,
    // 20 and 30, the last cell reaching past the end.
    for (int32_t along = std::min(a, b); along < std::max(a, b); along += 10)
        cells.emplace_back(vertical ? s.GetX0() : along, vertical ? along : s.GetY0(),
                           vertical ? TLineSegment::Vertical : TLineSegment::Horizontal);
    return cells;
}

// The nodes of every cell of line in the grids of those slots.
void AddNodesOf(const TLine& line, int32_t slots, std::set<const TDispMatrNode*>& nodes) {
    // A cell has a near and a far node in the grid of each slot. A missing one would go into the
    // set as null and fail the later comparison, since no node found in a grid has a null address.
    for (TLineSection* s = line.GetSections(); s; s = s->GetNext())
        for (const auto& cell : s->Cells())
            for (int32_t slot = 0; slot < slots; ++slot)
                for (bool far : {false, true}) nodes.insert(cell->GetNode(slot, far));
}

// Everything a line must keep after any edit; failures name the step. The
// grids hold the cells of line and of the other lines, nothing else.
void CheckLine(TLine& line, const std::vector<TDispersedMatrix*>& grids, const std::string& step,
               const std::vector<const TLine*>& others = {}) {
    SCOPED_TRACE(step);
    int32_t index = 0;
    std::set<const TDispMatrNode*> cellNodes;
    // The other lines share the grids, so their nodes have to be expected too, or they would look
    // like leftovers of the edited line.
    for (const TLine* other : others) AddNodesOf(*other, static_cast<int32_t>(grids.size()), cellNodes);
    for (TLineSection* s = line.GetSections(); s; s = s->GetNext(), ++index) {
        // Sections alternate, so the style follows from the index being even or odd. The 1 - style
        // flip relies on the two styles being 0 and 1.
        int32_t style = index % 2 == 0 ? line.GetFirstSectionStyle() : 1 - line.GetFirstSectionStyle();
        ASSERT_EQ(s->GetStyle(), style) << "section " << index;
        if (style == ssVertical)
            ASSERT_EQ(s->GetX0(), s->GetX1()) << "section " << index;
        else
            ASSERT_EQ(s->GetY0(), s->GetY1()) << "section " << index;
        // Both directions of the link are checked as well as the shared point, since an edit that
        // inserts or removes sections has to mend all of them.
        if (TLineSection* next = s->GetNext()) {
            ASSERT_EQ(next->GetPrevious(), s);
            ASSERT_EQ(s->GetX1(), next->GetX0()) << "joint after section " << index;
            ASSERT_EQ(s->GetY1(), next->GetY0()) << "joint after section " << index;
        }
        // Lookup by index must agree with the walk along the links, also right after an edit that
        // changed the number of sections.
        ASSERT_EQ(line.GetSections()->GetSection(index), s);
        std::vector<std::tuple<int32_t, int32_t, int32_t>> cells;
        for (const auto& cell : s->Cells()) {
            cells.emplace_back(cell->GetX(), cell->GetY(), cell->GetOrientation());
            // Cells report colour, selection and owner themselves, so those made by a later edit
            // must carry the same values as the ones that were there when the line was given them.
            EXPECT_EQ(cell->GetColour(), s->GetColour());
            EXPECT_EQ(cell->GetSelected(), line.GetSelected());
            EXPECT_EQ(cell->GetOwner(), line.GetOwner1());
            for (int32_t slot = 0; slot < static_cast<int32_t>(grids.size()); ++slot)
                for (bool far : {false, true}) {
                    const TDispMatrNode* node = cell->GetNode(slot, far);
                    ASSERT_TRUE(node);
                    cellNodes.insert(node);
                }
        }
        // The vectors are compared in order, so the cells must also be sorted from the smaller
        // end, with none missing, doubled or left over.
        ASSERT_EQ(cells, ExpectedCells(*s)) << "cells of section " << index;
    }
    // After the loop index is the number of sections walked, hence also the first index that must
    // find nothing.
    ASSERT_EQ(line.GetSections()->GetCount(), index);
    ASSERT_EQ(line.GetSections()->GetSection(index), nullptr);
    // Comparing both sets catches both kinds of error: a node left behind by a dropped cell is
    // surplus in the grid, and a cell that was not registered has nodes the grid lacks.
    std::set<const TDispMatrNode*> gridNodes;
    for (TDispersedMatrix* grid : grids) {
        grid->ForEachNode([&](const TDispMatrNode& node) {
            gridNodes.insert(&node);
            // A node sits where its cell says.
            const TLineSegment* cell = node.Cell;
            // A failed ASSERT returns from the lambda and not from CheckLine: it keeps the lines
            // below from using a null cell, and the walk goes on with the next node.
            ASSERT_TRUE(cell);
            // A cell is 10 long, and its far node points back towards the near one. The horizontal
            // cell at (50,40) thus has its near node at (50,40) and its far node, with direction
            // ndLeft, at (60,40).
            bool far = node.Direction == ndLeft || node.Direction == ndUp;
            ASSERT_EQ(node.X, cell->GetX() + (far && node.Direction == ndLeft ? 10 : 0));
            ASSERT_EQ(node.Y, cell->GetY() + (far && node.Direction == ndUp ? 10 : 0));
        });
    }
    ASSERT_EQ(gridNodes, cellNodes);
}

// FirstStyle must fit the first section of Before, and the sections of Before must meet, as Build
// places them as they are. After is written out by hand and not computed.
struct TEditRow {
    // Becomes part of the test's name, for which gtest accepts letters, digits and underscores and
    // which must be unique in the table.
    const char* Name;
    int32_t FirstStyle;
    std::vector<TEnds> Before;
    std::function<void(TLine&)> Edit;
    std::vector<TEnds> After;
};

class LineEditTest : public testing::TestWithParam<TEditRow> {};

TEST_P(LineEditTest, ChainAfterTheEdit) {
    const TEditRow& row = GetParam();
    // The grid has no canvas, since these rows are about the chain and its nodes and not about
    // drawing.
    TDispersedMatrix grid(nullptr, 100);
    TLine line(row.FirstStyle);
    line.SetOwner1(A);
    // The grid is set before the sections are built, so cells are registered as they come into
    // being. The copy test covers the other order.
    line.SetMatrix(&grid);
    Build(line, row.Before);
    // Checking the chain before the edit keeps a badly written row from being blamed on the edit.
    CheckLine(line, {&grid}, "before");
    row.Edit(line);
    EXPECT_EQ(Chain(line), row.After);
    CheckLine(line, {&grid}, "after");
}

// Gives null past the last section, so rows that go on through the result must stay within the
// chain they start from.
TLineSection* Nth(TLine& line, int32_t n) { return line.GetSections()->GetSection(n); }

const std::vector<TEnds> kVHV = {{10, 10, 10, 50}, {10, 50, 60, 50}, {60, 50, 60, 100}};
const std::vector<TEnds> kHVH = {{10, 10, 50, 10}, {50, 10, 50, 60}, {50, 60, 100, 60}};

// Single coordinates go to the nearest ten (81 to 80, 147 to 150), but MoveBy keeps odd ends and
// joining after it must not round them. A straight line is split before its end moves: 100 to 300
// bends at 200 even when the start goes to 150. Splitting puts the joint at half the length,
// rounded down to tens, before the far end: 0 to 50 has half 25, so 20, and the joint is at 30; 10
// to 60 gives 40. An empty section goes unless it is the first.
INSTANTIATE_TEST_SUITE_P(
    Edits, LineEditTest,
    testing::Values(
        TEditRow{"straightLineBendsWhenItsStartMoves", ssHorizontal, {{100, 50, 300, 50}},
                 [](TLine& l) { l.SetX0(150); },
                 {{150, 50, 200, 50}, {200, 50, 200, 50}, {200, 50, 300, 50}}},
        TEditRow{"thenTheStartMovesDown", ssHorizontal, {{100, 50, 300, 50}},
                 [](TLine& l) { l.SetX0(150), l.SetY0(80); },
                 {{150, 80, 200, 80}, {200, 80, 200, 50}, {200, 50, 300, 50}}},
        TEditRow{"straightLineBendsWhenItsEndMoves", ssHorizontal, {{100, 50, 300, 50}},
                 [](TLine& l) { l.SetY1(90); },
                 {{100, 50, 200, 50}, {200, 50, 200, 90}, {200, 90, 300, 90}}},
        TEditRow{"endSetToWhereItIsKeepsOneSection", ssHorizontal, {{100, 50, 300, 50}},
                 [](TLine& l) { l.SetY1(50), l.SetX0(100); }, {{100, 50, 300, 50}}},
        TEditRow{"lastVerticalMovesTheHorizontalAndTheFirstEnd", ssVertical, kVHV,
                 [](TLine& l) { Nth(l, 2)->SetY0(70); },
                 {{10, 10, 10, 70}, {10, 70, 60, 70}, {60, 70, 60, 100}}},
        TEditRow{"dragHorizontalSection", ssVertical, kVHV,
                 [](TLine& l) { Nth(l, 1)->SetY0(80), Nth(l, 1)->SetY1(80); },
                 {{10, 10, 10, 80}, {10, 80, 60, 80}, {60, 80, 60, 100}}},
        TEditRow{"dragVerticalSectionRounds", ssHorizontal, kHVH,
                 [](TLine& l) { Nth(l, 1)->SetX0(81), Nth(l, 1)->SetX1(81); },
                 {{10, 10, 80, 10}, {80, 10, 80, 60}, {80, 60, 100, 60}}},
        TEditRow{"lineEndAlongRounds", ssHorizontal, kHVH, [](TLine& l) { l.SetX1(147); },
                 {{10, 10, 50, 10}, {50, 10, 50, 60}, {50, 60, 150, 60}}},
        TEditRow{"lineStartAcrossMovesTheNeighbour", ssHorizontal, kHVH,
                 [](TLine& l) { l.SetY0(30); },
                 {{10, 30, 50, 30}, {50, 30, 50, 60}, {50, 60, 100, 60}}},
        TEditRow{"splitRoundsTheHalfDown", ssHorizontal, {{0, 40, 50, 40}},
                 [](TLine& l) { l.GetSections()->SplitInThree(); },
                 {{0, 40, 30, 40}, {30, 40, 30, 40}, {30, 40, 50, 40}}},
        TEditRow{"splitEvenLength", ssHorizontal, {{0, 40, 60, 40}},
                 [](TLine& l) { l.GetSections()->SplitInThree(); },
                 {{0, 40, 30, 40}, {30, 40, 30, 40}, {30, 40, 60, 40}}},
        TEditRow{"splitInnerVertical", ssHorizontal, kHVH, [](TLine& l) { Nth(l, 1)->SplitInThree(); },
                 {{10, 10, 50, 10}, {50, 10, 50, 40}, {50, 40, 50, 40}, {50, 40, 50, 60},
                  {50, 60, 100, 60}}},
        TEditRow{"splitBackwards", ssHorizontal, {{60, 40, 0, 40}},
                 [](TLine& l) { l.GetSections()->SplitInThree(); },
                 {{60, 40, 30, 40}, {30, 40, 30, 40}, {30, 40, 0, 40}}},
        TEditRow{"emptyMiddleJoinsItsNeighbours", ssHorizontal,
                 {{0, 20, 100, 20}, {100, 20, 100, 20}, {100, 20, 200, 20}},
                 [](TLine& l) { l.RemoveEmptySections(); }, {{0, 20, 200, 20}}},
        TEditRow{"emptyMiddleKeepsWhatFollows", ssHorizontal,
                 {{10, 20, 100, 20}, {100, 20, 100, 20}, {100, 20, 200, 20}, {200, 20, 200, 90}},
                 [](TLine& l) { l.RemoveEmptySections(); },
                 {{10, 20, 200, 20}, {200, 20, 200, 90}}},
        TEditRow{"twoEmptiesInARow", ssHorizontal,
                 {{10, 20, 100, 20}, {100, 20, 100, 20}, {100, 20, 100, 20}, {100, 20, 100, 70},
                  {100, 70, 150, 70}},
                 [](TLine& l) { l.RemoveEmptySections(); },
                 {{10, 20, 100, 20}, {100, 20, 100, 70}, {100, 70, 150, 70}}},
        TEditRow{"emptyLastIsDropped", ssHorizontal, {{10, 20, 100, 20}, {100, 20, 100, 20}},
                 [](TLine& l) { l.RemoveEmptySections(); }, {{10, 20, 100, 20}}},
        TEditRow{"emptyFirstStays", ssVertical, {{10, 10, 10, 10}, {10, 10, 50, 10}},
                 [](TLine& l) { l.RemoveEmptySections(); }, {{10, 10, 10, 10}, {10, 10, 50, 10}}},
        TEditRow{"moveByKeepsUnroundedEnds", ssVertical, kVHV,
                 [](TLine& l) { l.GetSections()->MoveBy(3, -4); },
                 {{13, 6, 13, 46}, {13, 46, 63, 46}, {63, 46, 63, 96}}},
        TEditRow{"emptyAfterAMoveByJoinsExactly", ssHorizontal,
                 {{10, 20, 100, 20}, {100, 20, 100, 20}, {100, 20, 200, 20}, {200, 20, 200, 90}},
                 [](TLine& l) { l.GetSections()->MoveBy(3, 0), l.RemoveEmptySections(); },
                 {{13, 20, 203, 20}, {203, 20, 203, 90}}},
        TEditRow{"moveToMiddle", ssVertical, {{10, 10, 10, 90}},
                 [](TLine& l) { l.GetSections()->MoveStartToMiddle(); }, {{10, 50, 10, 90}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LineSectionTest, CellsFollowTheirSectionWithoutRebuilding) {
    TDispersedMatrix grid(nullptr, 100);
    TLine line(ssHorizontal);
    line.SetMatrix(&grid);
    TLineSection* section = line.GetSections();
    section->SetPoints(10, 40, 60, 40);
    ASSERT_EQ(section->Cells().size(), 5u);
    std::vector<const TLineSegment*> kept;
    // The addresses are remembered because equal coordinates would not show whether a cell was
    // kept or made anew.
    for (const auto& cell : section->Cells()) kept.push_back(cell.get());
    EXPECT_EQ(section->Cells().front()->GetX(), 10);
    EXPECT_EQ(section->Cells().back()->GetX(), 50);

    // Going from 60 to 80 adds the cells at 60 and 70 behind the five old ones, which stay the
    // same objects.
    section->SetX1(80);
    ASSERT_EQ(section->Cells().size(), 7u);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(section->Cells()[i].get(), kept[i]);
    EXPECT_EQ(section->Cells()[5]->GetX(), 60);
    EXPECT_EQ(section->Cells()[6]->GetX(), 70);

    // Moving a section across its direction shifts its cells instead of replacing them, and
    // setting one end is enough to take all of them along.
    section->SetY0(50);
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(section->Cells()[i].get(), kept[i]);
        EXPECT_EQ(section->Cells()[i]->GetY(), 50);
    }
    // The grid is searched by position, so a moved cell must leave its old place as well as turn
    // up at the new one.
    EXPECT_FALSE(grid.FindPoint(10, 40));
    EXPECT_TRUE(grid.FindPoint(10, 50));
    // Seven cells with two nodes each; more would mean nodes left over from before the move.
    EXPECT_EQ(grid.GetNodeCount(), 14u);
}

TEST(LineSectionTest, ShorteningDropsOnlyTheCellsBeyond) {
    TLine line(ssVertical);
    TLineSection* section = line.GetSections();
    section->SetPoints(20, 10, 20, 90);
    // The section has eight cells, at 10 to 80, and this is the one at 30. Moving the start to 30
    // drops the two before it, moving the end to 60 drops those at 60, 70 and 80, so it must end
    // up first of three.
    const TLineSegment* third = section->Cells()[2].get();
    section->SetY0(30);
    section->SetY1(60);
    ASSERT_EQ(section->Cells().size(), 3u);
    EXPECT_EQ(section->Cells()[0].get(), third);
    EXPECT_EQ(section->Cells()[0]->GetY(), 30);
}

TEST(LineSectionTest, EndsAtZeroAreNotPlacedAndGetNoCells) {
    struct Row {
        int32_t Style;
        TEnds Ends;
        size_t Cells;
    } rows[] = {{ssHorizontal, {0, 40, 50, 40}, 0},  {ssHorizontal, {10, 0, 50, 0}, 4},
                {ssVertical, {30, 0, 30, 50}, 0},    {ssVertical, {0, 10, 0, 50}, 4},
                {ssHorizontal, {50, 40, 0, 40}, 0},  {ssHorizontal, {20, 40, 20, 40}, 0},
                {ssHorizontal, {-30, 40, 10, 40}, 4}};
    for (const Row& row : rows) {
        TLine line(row.Style);
        line.GetSections()->SetPoints(row.Ends.X0, row.Ends.Y0, row.Ends.X1, row.Ends.Y1);
        EXPECT_EQ(line.GetSections()->Cells().size(), row.Cells) << row.Ends;
    }
}

// Across the section a point may be 5 units off, not 6; along it, 1 unit past the end already
// misses. On a section 200 long, 20 from the start and 10 from the end count as near, the middle
// does not. The point (11,50) lies on both sections of the last row, and the earlier one must be
// found.
TEST(LineSectionTest, HitTestAndDragging) {
    struct Row {
        std::vector<TEnds> Sections;
        int32_t FirstStyle;
        int32_t X, Y;
        int32_t Section;  // -1: none
        int32_t Flags;
        bool Draggable;
    } rows[] = {
        // A one-section line: only near one of its ends.
        {{{100, 50, 300, 50}}, ssHorizontal, 200, 50, 0, 0, false},
        {{{100, 50, 300, 50}}, ssHorizontal, 120, 55, 0, kNearStart, true},
        {{{100, 50, 300, 50}}, ssHorizontal, 290, 45, 0, kNearEnd, true},
        {{{100, 50, 300, 50}}, ssHorizontal, 200, 56, -1, 0, false},
        {{{100, 50, 300, 50}}, ssHorizontal, 301, 50, -1, 0, false},
        // Inner sections whatever the flags; the first only near its far end.
        {kVHV, ssVertical, 30, 52, 1, 0, true},
        {kVHV, ssVertical, 12, 20, 0, kNearStart, false},
        {kVHV, ssVertical, 8, 45, 0, kNearEnd, true},
        // A short section is near both ends at once.
        {{{10, 10, 10, 50}, {10, 50, 12, 50}}, ssVertical, 11, 50, 0, kNearEnd, true},
    };
    for (const auto& row : rows) {
        TLine line(row.FirstStyle);
        Build(line, row.Sections);
        // Starts at a value no row expects, so a miss has to write 0 itself to pass.
        int32_t flags = -1;
        TLineSection* hit = line.FindSectionAt(row.X, row.Y, flags);
        SCOPED_TRACE(testing::Message() << "(" << row.X << "," << row.Y << ")");
        EXPECT_EQ(hit, row.Section < 0 ? nullptr : Nth(line, row.Section));
        EXPECT_EQ(flags, row.Flags);
        // Without a hit there is no section to ask, so Draggable means nothing in the rows that
        // expect none.
        if (hit) {
            EXPECT_EQ(hit->IsDraggable(flags), row.Draggable);
        }
    }
}

TEST(LineSectionTest, SectionWithoutLengthIsNearBothEnds) {
    TLine line(ssHorizontal);
    line.GetSections()->SetPoints(10, 10, 10, 10);
    int32_t flags = 0;
    ASSERT_TRUE(line.GetSections()->HitTest(10, 12, flags));
    // The flags are bits of one value, and with both ends in one point neither may shut out the
    // other.
    EXPECT_EQ(flags, kNearStart | kNearEnd);
}

TEST(LineSectionTest, IndexForgetsRemovedSections) {
    TLine line(ssHorizontal);
    Build(line, {{0, 20, 100, 20}, {100, 20, 100, 20}, {100, 20, 200, 20}});
    ASSERT_TRUE(Nth(line, 2));  // the index now holds all three
    // Removing the empty middle section joins the outer two into one, so indexes 1 and 2 would
    // lead to sections that are gone if the index were not renewed.
    line.RemoveEmptySections();
    EXPECT_EQ(Nth(line, 1), nullptr);
    EXPECT_EQ(Nth(line, 2), nullptr);
    EXPECT_EQ(line.GetCount(), 1);
    // The two lookups just found nothing at index 1; that answer must not stick once a section is
    // added there.
    line.AddSection(true);
    EXPECT_EQ(Nth(line, 1), line.GetSections()->GetNext());
}

TEST(LineTest, CopyGivesAsManySectionsAsTheOther) {
    // The copy starts with two sections, so these counts make it drop one, add one and add three.
    for (size_t count : {1u, 3u, 5u}) {
        TLine other(ssVertical);
        std::vector<TEnds> ends = {{10, 10, 10, 50}, {10, 50, 60, 50}, {60, 50, 60, 100},
                                   {60, 100, 90, 100}, {90, 100, 90, 150}};
        ends.resize(count);
        Build(other, ends);
        TLine copy(ssHorizontal);
        // First style and places differ from the other line as well, so nothing can match by
        // having been equal before.
        Build(copy, {{0, 0, 0, 0}, {0, 0, 0, 0}});
        copy.CopySections(other);
        EXPECT_EQ(Chain(copy), Chain(other)) << count << " sections";
        EXPECT_EQ(copy.GetFirstSectionStyle(), ssVertical);
        TDispersedMatrix grid(nullptr, 100);
        // The cells exist before the grid is set here, so setting it must register them
        // afterwards.
        copy.SetMatrix(&grid);
        CheckLine(copy, {&grid}, "copy");
    }
}

TEST(LineTest, OwnerTypeAndSelectionReachEveryCell) {
    TRecordingCanvas canvas;
    TDispersedMatrix grid(&canvas, 100);
    TLine line(ssVertical);
    line.SetMatrix(&grid);
    Build(line, kVHV);
    // Owner, type and selection are set after the cells were made and must reach those already in
    // the grid.
    line.SetOwner1(B);
    line.SetType(0);
    CheckLine(line, {&grid}, "typed");
    // The first section leaves (10,10) downwards, so its colour is found on the down stub of that
    // node.
    EXPECT_EQ(grid.FindPoint(10, 10)->StubColour(ndDown), clGreen);
    line.SetSelected(true);
    CheckLine(line, {&grid}, "selected");
    EXPECT_EQ(grid.FindPoint(10, 10)->StubColour(ndDown), clSelection);
    // The grid must also have drawn the change: the last operation on the canvas uses the
    // selection colour.
    EXPECT_EQ(canvas.Ops().back().PenColour, clSelection);
}

TEST(LineTest, ColourByType) {
    struct Row {
        int32_t Type;
        TColor Colour;
    } rows[] = {{0, clGreen}, {1, clPurple}, {2, clBlue}, {3, clGray}, {4, clBlack}, {5, clBlue}};
    for (const Row& row : rows) {
        TLine line(ssHorizontal);
        line.SetType(row.Type);
        EXPECT_EQ(line.GetSections()->GetColour(), row.Colour) << row.Type;
    }
}

TEST(LineTest, FreedLineLeavesNoNodes) {
    TDispersedMatrix grid(nullptr, 100), print(nullptr, 300);
    {
        TLine line(ssVertical);
        line.SetMatrix(&grid);
        line.SetPrintMatrix(&print);
        Build(line, kVHV);
        // Makes sure there was something to clean up; otherwise the zeros below would prove
        // nothing.
        EXPECT_GT(grid.GetNodeCount(), 0u);
        EXPECT_EQ(print.GetNodeCount(), grid.GetNodeCount());
    }
    EXPECT_EQ(grid.GetNodeCount(), 0u);
    EXPECT_EQ(print.GetNodeCount(), 0u);
}

// Random edits as the diagram window makes them, on a line registered in a
// display and a print grid beside a second line of another source.
TEST(LineTest, RandomEditsKeepEveryRule) {
    // Fixed seeds make a failure repeatable with the same standard library; the distribution used
    // by pick may give other numbers with another one.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        std::mt19937 random(seed);
        auto pick = [&random](int32_t lo, int32_t hi) {
            return std::uniform_int_distribution<int32_t>(lo, hi)(random);
        };
        TRecordingCanvas canvas;
        TDispersedMatrix grid(&canvas, 100), print(nullptr, 300);
        TLine neighbour(ssHorizontal);
        neighbour.SetOwner1(B);
        neighbour.SetMatrix(&grid);
        neighbour.SetPrintMatrix(&print);
        // Lies inside the range of the random values, so the edited line can meet and cross it in
        // the grids.
        Build(neighbour, {{50, 100, 300, 100}});
        TLine line(pick(0, 1));
        line.SetOwner1(A);
        line.SetMatrix(&grid);
        line.SetPrintMatrix(&print);
        Build(line, {line.GetFirstSectionStyle() == ssHorizontal ? TEnds{20, 60, 200, 60}
                                                                 : TEnds{40, 20, 40, 200}});
        for (int step = 0; step < 400; ++step) {
            int32_t count = line.GetCount();
            // Read anew in each step, as the edit before may have added or removed sections; the
            // index stays below the count, so a section is found.
            TLineSection* any = Nth(line, pick(0, count - 1));
            // Tens from 0 to 400, and about one time in four up to 6 to either side. That brings
            // in ends at 0, which have no cells, negative ends and values that need rounding.
            int32_t value = pick(0, 40) * 10 + (pick(0, 3) == 0 ? pick(-6, 6) : 0);
            std::string what;
            switch (pick(0, 9)) {
                case 0: what = "X0"; line.SetX0(value); break;
                case 1: what = "Y0"; line.SetY0(value); break;
                case 2: what = "X1"; line.SetX1(value); break;
                case 3: what = "Y1"; line.SetY1(value); break;
                case 4:
                    what = "drag";
                    // A drag moves both ends across the section's own direction, as in the drag
                    // rows of the table.
                    if (any->GetStyle() == ssVertical)
                        any->SetX0(value), any->SetX1(value);
                    else
                        any->SetY0(value), any->SetY1(value);
                    break;
                case 5: what = "split"; any->SplitInThree(); break;
                case 6: what = "empties"; line.RemoveEmptySections(); break;
                case 7:
                    what = "moveBy";
                    // Small odd offsets take the whole chain off the tens, so later edits meet
                    // unrounded joints.
                    line.GetSections()->MoveBy(pick(-7, 7), pick(-7, 7));
                    break;
                case 8:
                    what = "type and selection";
                    line.SetType(pick(0, 5));
                    line.SetSelected(pick(0, 1) == 1);
                    break;
                // Removing empties has two of the ten choices, which works against the two
                // sections each split adds.
                default: what = "empties"; line.RemoveEmptySections(); break;
            }
            CheckLine(line, {&grid, &print},
                      "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what,
                      {&neighbour});
            // A failed ASSERT leaves only CheckLine, so the loop has to stop by itself; going on
            // would edit a chain already known to be broken.
            if (testing::Test::HasFatalFailure()) return;
            // Keep the chain short enough to stay readable in a failure.
            if (line.GetCount() > 40) line.RemoveEmptySections();
        }
    }
}

}  // namespace
