// One axis-parallel section of a connection line: its two ends, its link in
// the line's chain, and the 10-unit cells by which the link grids draw it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "drawing/canvas.h"
#include "drawing/linesegment.h"

class TLine;
class TPars;

enum TSectionStyle : int32_t { ssHorizontal = 0, ssVertical = 1 };

// HitTest flags: the point lies near the section's start, near its end.
constexpr int32_t kNearStart = 1;
constexpr int32_t kNearEnd = 16;

class TLineSection {
  public:
    // No cells, ends at 0, not linked, horizontal.
    TLineSection(bool selected, TPars* owner);
    // Frees the cells, which leave their grids; the chain is the caller's.
    ~TLineSection();
    TLineSection(const TLineSection&) = delete;
    TLineSection& operator=(const TLineSection&) = delete;

    int32_t GetX0() const { return FX0; }
    int32_t GetY0() const { return FY0; }
    int32_t GetX1() const { return FX1; }
    int32_t GetY1() const { return FY1; }
    // Each rounds value to 10 and keeps the chain joined: moving an end
    // along the section slides the perpendicular neighbour with it; moving
    // it across slides the whole section and stretches both neighbours.
    void SetX0(int32_t value) { SetCoord(false, 0, value); }
    void SetY0(int32_t value) { SetCoord(true, 0, value); }
    void SetX1(int32_t value) { SetCoord(false, 1, value); }
    void SetY1(int32_t value) { SetCoord(true, 1, value); }
    // Rounded to 10; the neighbours are not touched.
    void SetStart(int32_t x, int32_t y);
    void SetEnd(int32_t x, int32_t y);
    // Exactly these ends, unrounded; the neighbours are not touched.
    void SetPoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // The ends of other, as they are.
    void CopyEnds(const TLineSection& other) { SetPoints(other.FX0, other.FY0, other.FX1, other.FY1); }

    int32_t GetStyle() const { return FStyle; }
    void SetStyle(int32_t style);
    TLineSection* GetPrevious() const { return FPrevious; }
    TLineSection* GetNext() const { return FNext; }
    TLine* GetOwnerLine() const { return FOwnerLine; }
    void SetOwnerLine(TLine* line) { FOwnerLine = line; }
    TPars* GetOwner() const { return FOwner; }
    bool GetSelected() const { return FSelected; }
    int32_t GetType() const { return FType; }
    TColor GetColour() const;

    // The n-th section of this section's chain; nullptr outside it.
    TLineSection* GetSection(int32_t n);
    int32_t GetCount();
    TLineSection* FirstOfChain();
    TLineSection* LastOfChain();
    // A new section with the first section's selection, owner and type,
    // behind the last (atEnd) or in front of the first.
    TLineSection* Insert(bool atEnd);

    void MoveStartToMiddle();
    void MoveEndToMiddle();
    // This section and every later one, by exactly (dx, dy).
    void MoveBy(int32_t dx, int32_t dy);
    // Flags kNearStart and kNearEnd when the point lies within a quarter of
    // the length of that end; false when the section is not hit.
    bool HitTest(int32_t x, int32_t y, int32_t& flags) const;
    bool IsDraggable(int32_t flags) const;
    // Cuts a bend out of the middle: two new sections behind this one.
    void SplitInThree();
    // Removes zero-length sections after the first, from this one onward.
    void RemoveEmpty();

    void SetType(int32_t type);
    void SetSelected(bool selected);
    void SetOwner(TPars* owner);
    void SetMatrix(TDispersedMatrix* grid);
    void SetPrintMatrix(TDispersedMatrix* grid);
    TDispersedMatrix* GetMatrix() const { return FMatrix; }
    TDispersedMatrix* GetPrintMatrix() const { return FPrintMatrix; }

    // Brings the cells in line with the ends, touching only what changed.
    void UpdateSegments();
    void RebuildSegments();
    const std::deque<std::unique_ptr<TLineSegment>>& Cells() const { return FCells; }

  private:
    friend void RemoveSectionFromChain(TLineSection* section, TLineSection*& head);

    int32_t& Coord(bool y, int32_t end) { return end == 0 ? (y ? FY0 : FX0) : (y ? FY1 : FX1); }
    // The axis (x or y) runs along the section.
    bool Runs(bool y) const { return y ? FStyle == ssVertical : FStyle == ssHorizontal; }
    void SetCoord(bool y, int32_t end, int32_t value);
    std::unique_ptr<TLineSegment> MakeCell(int32_t along) const;
    void ClearChainIndex();
    void LinkAfter(TLineSection* section);

    std::deque<std::unique_ptr<TLineSegment>> FCells;
    // Kept in the chain's first section: the sections by index, or empty
    // when it has to be walked again.
    std::vector<TLineSection*> FIndex;
    TPars* FOwner;
    int32_t FType = 2;
    int32_t FX0 = 0, FY0 = 0, FX1 = 0, FY1 = 0;
    bool FSelected;
    TLine* FOwnerLine = nullptr;
    TLineSection* FPrevious = nullptr;
    TLineSection* FNext = nullptr;
    TDispersedMatrix* FMatrix = nullptr;
    TDispersedMatrix* FPrintMatrix = nullptr;
    int32_t FStyle = ssHorizontal;
};

// Unlinks section from the chain that starts at head (moving head when it
// is the first) and frees it. Nothing for nullptr.
void RemoveSectionFromChain(TLineSection* section, TLineSection*& head);
