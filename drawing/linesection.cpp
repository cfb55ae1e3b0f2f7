/*
 * Keeps the axis-parallel sections of a chain joined while their ends move, and mirrors each
 * section as a row of 10-unit cells that the link grids draw. A change of position writes the ends
 * first and then calls UpdateSegments, which reuses the cells that still fit and falls back to
 * RebuildSegments when none do. Joining relies on neighbours having alternate styles. Lookups by
 * number use an index held by the chain's first section, so code that links or unlinks sections
 * has to clear it.
 */
#include "drawing/linesection.h"

#include <algorithm>
#include <cstdlib>

#include "drawing/image.h"
#include "model/partype.h"

TLineSection::TLineSection(bool selected, TPars* owner) : FOwner(owner), FSelected(selected) {}

TLineSection::~TLineSection() = default;

TColor TLineSection::GetColour() const {
    switch (FType) {
        case ptBool: return clGreen;
        case ptInt: return clPurple;
        case ptTime: return clGray;
        case ptDate: return clBlack;
        default: return clBlue;  // FLOAT, STRING
    }
}

void TLineSection::SetCoord(bool y, int32_t end, int32_t value) {
    value = RoundToMultiple(value, 10);
    TLineSection* beyond = nullptr;
    // Along the section, the perpendicular neighbour slides as a whole and the section beyond it
    // stretches. With a horizontal 100 to 200, a vertical at x 200 and a horizontal 200 to 300,
    // SetX1(240) puts the vertical at 240 and starts the last one at 240.
    if (Runs(y)) {
        Coord(y, end) = value;
        TLineSection* across = end == 0 ? FPrevious : FNext;
        if (across) {
            across->Coord(y, 0) = across->Coord(y, 1) = value;
            beyond = end == 0 ? across->FPrevious : across->FNext;
            if (beyond) beyond->Coord(y, end == 0 ? 1 : 0) = value;
        }
    } else {
        // Across the section both ends take the value, or it would no longer be axis-parallel; the
        // neighbours run along this axis, so only their touching ends follow.
        Coord(y, 0) = Coord(y, 1) = value;
        if (FPrevious) FPrevious->Coord(y, 1) = value;
        if (FNext) FNext->Coord(y, 0) = value;
    }
    // Cells are refreshed only once all the ends agree. The section beyond needs its own call
    // because it is not a direct neighbour.
    UpdateSegments();
    if (FPrevious) FPrevious->UpdateSegments();
    if (FNext) FNext->UpdateSegments();
    if (beyond) beyond->UpdateSegments();
}

void TLineSection::SetStart(int32_t x, int32_t y) {
    FX0 = RoundToMultiple(x, 10);
    FY0 = RoundToMultiple(y, 10);
    UpdateSegments();
}

void TLineSection::SetEnd(int32_t x, int32_t y) {
    FX1 = RoundToMultiple(x, 10);
    FY1 = RoundToMultiple(y, 10);
    UpdateSegments();
}

void TLineSection::SetPoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    FX0 = x0;
    FY0 = y0;
    FX1 = x1;
    FY1 = y1;
    UpdateSegments();
}

void TLineSection::SetStyle(int32_t style) {
    if (FStyle == style) return;
    FStyle = style;
    // Cells run along the section: a turned section needs new ones.
    RebuildSegments();
}

TLineSection* TLineSection::FirstOfChain() {
    TLineSection* first = this;
    while (first->FPrevious) first = first->FPrevious;
    return first;
}

TLineSection* TLineSection::LastOfChain() {
    TLineSection* last = this;
    while (last->FNext) last = last->FNext;
    return last;
}

// The index lives in the first section only, so this must run while that section can still be
// reached through the links.
void TLineSection::ClearChainIndex() { FirstOfChain()->FIndex.clear(); }

TLineSection* TLineSection::GetSection(int32_t n) {
    TLineSection* first = FirstOfChain();
    // The index is filled on the first lookup after a change of the chain; later lookups only walk
    // back to the first section.
    if (first->FIndex.empty())
        for (TLineSection* s = first; s; s = s->FNext) first->FIndex.push_back(s);
    if (n < 0 || size_t(n) >= first->FIndex.size()) return nullptr;
    return first->FIndex[n];
}

int32_t TLineSection::GetCount() {
    TLineSection* first = FirstOfChain();
    int32_t count = 0;
    for (TLineSection* s = first; s; s = s->FNext) ++count;
    // The count always comes from the links; an index of another size is stale and is dropped.
    if (size_t(count) != first->FIndex.size()) first->FIndex.clear();
    return count;
}

void TLineSection::LinkAfter(TLineSection* section) {
    section->FPrevious = this;
    section->FNext = FNext;
    if (FNext) FNext->FPrevious = section;
    FNext = section;
    ClearChainIndex();
}

// The new section gets neither ends, grids nor an owner line here, and its style stays horizontal,
// so the caller has to set them.
TLineSection* TLineSection::Insert(bool atEnd) {
    TLineSection* first = FirstOfChain();
    auto* section = new TLineSection(first->FSelected, first->FOwner);
    section->FType = first->FType;
    if (atEnd) {
        first->LastOfChain()->LinkAfter(section);
    } else {
        // Cleared before linking: afterwards the new section would count as first, and the old
        // first one would keep its outdated index.
        first->ClearChainIndex();
        section->FNext = first;
        first->FPrevious = section;
    }
    return section;
}

void RemoveSectionFromChain(TLineSection* section, TLineSection*& head) {
    if (!section) return;
    // The head moves on while the section's link is still intact, and becomes nullptr when the
    // only section goes.
    if (head == section) head = section->FNext;
    if (section->FPrevious) section->FPrevious->FNext = section->FNext;
    if (section->FNext) section->FNext->FPrevious = section->FPrevious;
    // Every unlink drops the index, or a lookup could hand out the freed
    // section.
    section->FIndex.clear();
    if (head) head->ClearChainIndex();
    section->FPrevious = section->FNext = nullptr;
    delete section;
}

// Going through the coordinate setters rounds the middle to 10 and takes the neighbours along: a
// start at 100 with the end at 200 moves to 150.
void TLineSection::MoveStartToMiddle() {
    if (FStyle == ssVertical)
        SetY0(FY0 + (FY1 - FY0) / 2);
    else
        SetX0(FX0 + (FX1 - FX0) / 2);
}

void TLineSection::MoveEndToMiddle() {
    if (FStyle == ssVertical)
        SetY1(FY1 - (FY1 - FY0) / 2);
    else
        SetX1(FX1 - (FX1 - FX0) / 2);
}

// Nothing is rounded and earlier sections stay where they are, so a whole line has to be moved
// from its first section.
void TLineSection::MoveBy(int32_t dx, int32_t dy) {
    for (TLineSection* s = this; s; s = s->FNext) {
        s->FX0 += dx;
        s->FX1 += dx;
        s->FY0 += dy;
        s->FY1 += dy;
        s->UpdateSegments();
    }
}

bool TLineSection::HitTest(int32_t x, int32_t y, int32_t& flags) const {
    flags = 0;
    bool vertical = FStyle == ssVertical;
    int32_t cross = vertical ? x : y, along = vertical ? y : x;
    int32_t line = vertical ? FX0 : FY0;
    int32_t start = vertical ? FY0 : FX0, end = vertical ? FY1 : FX1;
    // A point may lie up to 5 units beside the line, but not beyond its ends.
    if (cross < line - 5 || cross > line + 5) return false;
    if (along < std::min(start, end) || along > std::max(start, end)) return false;
    // On a section from 100 to 200 the quarter is 25: 120 is near the start, 150 near neither end.
    // Distances are absolute, so a section running backwards works alike. One of zero length sets
    // both flags.
    int32_t quarter = std::abs(end - start) / 4;
    if (std::abs(along - start) <= quarter) flags |= kNearStart;
    if (std::abs(end - along) <= quarter) flags |= kNearEnd;
    return true;
}

// An inner section can be dragged anywhere. The first and last only react near the end that joins
// the chain, which leaves the line's outer ends alone; a lone section reacts near either end.
bool TLineSection::IsDraggable(int32_t flags) const {
    return (FPrevious && FNext) || (!FPrevious && (flags & kNearEnd)) ||
           (!FNext && (flags & kNearStart));
}

// A horizontal section from 100 to 200 becomes 100 to 150, a vertical of zero length at 150, and
// 150 to 200. The vertical has no cells until one of the halves is moved across.
void TLineSection::SplitInThree() {
    auto* across = new TLineSection(FSelected, FOwner);
    auto* rest = new TLineSection(FSelected, FOwner);
    for (TLineSection* made : {across, rest}) {
        made->FType = FType;
        made->FMatrix = FMatrix;
        made->FPrintMatrix = FPrintMatrix;
        made->FOwnerLine = FOwnerLine;
    }
    across->FStyle = FStyle == ssVertical ? ssHorizontal : ssVertical;
    rest->FStyle = FStyle;
    // Both go directly behind this section, so the later call puts the crossing piece in front of
    // the rest.
    LinkAfter(rest);
    LinkAfter(across);
    bool vertical = FStyle == ssVertical;
    int32_t& end = vertical ? FY1 : FX1;
    int32_t start = vertical ? FY0 : FX0;
    int32_t oldX1 = FX1, oldY1 = FY1;
    // This shortens the section itself through the reference, so the old end had to be saved
    // above, and the new sections read the cut point from FX1 and FY1.
    end -= RoundToMultiple((end - start) / 2, 10);
    across->FX0 = across->FX1 = FX1;
    across->FY0 = across->FY1 = FY1;
    rest->FX0 = FX1;
    rest->FY0 = FY1;
    rest->FX1 = oldX1;
    rest->FY1 = oldY1;
    UpdateSegments();
    across->UpdateSegments();
    rest->UpdateSegments();
}

void TLineSection::RemoveEmpty() {
    TLineSection* head = FirstOfChain();
    // The first section stays even when empty, as it has no previous one to merge into.
    TLineSection* section = this == head ? FNext : this;
    while (section) {
        bool vertical = section->FStyle == ssVertical;
        bool empty = vertical ? section->FY0 == section->FY1 : section->FX0 == section->FX1;
        TLineSection* previous = section->FPrevious;
        if (!empty || !previous) {
            section = section->FNext;
            continue;
        }
        // Horizontals 100 to 150 and 150 to 200 around an empty vertical become one from 100 to
        // 200, which keeps the styles alternating.
        if (TLineSection* next = section->FNext) {
            // The previous section reaches on to where the next one ended
            // and takes over its successor. Exactly there: rounding would
            // part it from the successor of a line moved by a few units.
            previous->SetPoints(previous->FX0, previous->FY0, vertical ? next->FX1 : previous->FX1,
                                vertical ? previous->FY1 : next->FY1);
            RemoveSectionFromChain(next, head);
        }
        RemoveSectionFromChain(section, head);
        // Both removed sections are freed by now, so the walk resumes from the one that was kept.
        section = previous->FNext;
    }
}

// Cells hold their own copy of the colour, so existing ones must be told.
void TLineSection::SetType(int32_t type) {
    FType = type;
    TColor colour = GetColour();
    for (auto& cell : FCells) cell->SetColour(colour);
}

void TLineSection::SetSelected(bool selected) {
    FSelected = selected;
    for (auto& cell : FCells) cell->SetSelected(selected);
}

void TLineSection::SetOwner(TPars* owner) {
    FOwner = owner;
    for (auto& cell : FCells) cell->SetOwner(owner);
}

void TLineSection::SetMatrix(TDispersedMatrix* grid) {
    FMatrix = grid;
    for (auto& cell : FCells) cell->SetMatrix(grid);
}

void TLineSection::SetPrintMatrix(TDispersedMatrix* grid) {
    FPrintMatrix = grid;
    for (auto& cell : FCells) cell->SetPrintMatrix(grid);
}

std::unique_ptr<TLineSegment> TLineSection::MakeCell(int32_t along) const {
    bool vertical = FStyle == ssVertical;
    auto cell = std::make_unique<TLineSegment>(
        vertical ? FX0 : along, vertical ? along : FY0,
        vertical ? TLineSegment::Vertical : TLineSegment::Horizontal, FOwner, GetColour(),
        FSelected);
    if (FMatrix) cell->SetMatrix(FMatrix);
    if (FPrintMatrix) cell->SetPrintMatrix(FPrintMatrix);
    return cell;
}

void TLineSection::RebuildSegments() {
    // The old cells go first, taking their nodes out of the grids before new ones register at the
    // same places.
    FCells.clear();
    bool vertical = FStyle == ssVertical;
    int32_t start = vertical ? FY0 : FX0, end = vertical ? FY1 : FX1;
    // A coordinate of 0 is an end not placed yet.
    if (start == 0 || end == 0 || start == end) return;
    // Cells are stored by rising coordinate whichever way the section runs, and UpdateSegments
    // relies on that. From 100 to 200 they start at 100, 110 and so on up to 190.
    for (int32_t along = std::min(start, end); along < std::max(start, end); along += 10)
        FCells.push_back(MakeCell(along));
}

void TLineSection::UpdateSegments() {
    if (FCells.empty()) return RebuildSegments();
    bool vertical = FStyle == ssVertical;
    int32_t start = vertical ? FY0 : FX0, end = vertical ? FY1 : FX1;
    if (start == 0 || end == 0 || start == end) {
        FCells.clear();
        return;
    }
    auto alongOf = [vertical](const TLineSegment& cell) {
        return vertical ? cell.GetY() : cell.GetX();
    };
    int32_t lo = std::min(start, end), hi = std::max(start, end);
    // Taken before trimming, these bounds show which stretch was covered. When a section from 100
    // to 200 grows to 230, behind is 200 and cells are added at 200, 210 and 220.
    int32_t first = alongOf(*FCells.front());
    int32_t behind = alongOf(*FCells.back()) + 10;
    int32_t orientation = vertical ? TLineSegment::Vertical : TLineSegment::Horizontal;
    // Cells that share no stretch with the section, lie off its 10-unit
    // steps (after a move by a few units) or run the other way are of no use.
    if (hi <= first || lo >= behind || (first - lo) % 10 != 0 ||
        FCells.front()->GetOrientation() != orientation)
        return RebuildSegments();
    // Cells that fell off either end go first, so only the ones kept move.
    while (!FCells.empty() && alongOf(*FCells.front()) < lo) FCells.pop_front();
    if (FCells.empty()) return RebuildSegments();
    while (!FCells.empty() && alongOf(*FCells.back()) >= hi) FCells.pop_back();
    if (FCells.empty()) return RebuildSegments();
    int32_t cross = vertical ? FX0 : FY0;
    // All cells of a section share this coordinate, so the first one speaks for the rest.
    if ((vertical ? FCells.front()->GetX() : FCells.front()->GetY()) != cross)
        for (auto& cell : FCells) cell->SetCross(cross);
    for (int32_t along = first - 10; along >= lo; along -= 10) FCells.push_front(MakeCell(along));
    for (int32_t along = behind; along < hi; along += 10) FCells.push_back(MakeCell(along));
}
