// One 10-unit cell of a line section, registered in up to two link grids
// (the diagram window's and the one a print is drawn from) by a node at
// each of its ends.
#pragma once

#include <cstdint>

#include "drawing/dispmatrix.h"

class TLineSegment {
  public:
    static constexpr int32_t Horizontal = ndRight;  // runs to x + 10
    static constexpr int32_t Vertical = ndDown;     // runs to y + 10

    // Registered nowhere.
    TLineSegment(int32_t x, int32_t y, int32_t orientation, const TPars* owner, TColor colour,
                 bool selected);
    // Takes its nodes out of both grids.
    ~TLineSegment();
    TLineSegment(const TLineSegment&) = delete;
    TLineSegment& operator=(const TLineSegment&) = delete;

    int32_t GetX() const { return FX; }
    int32_t GetY() const { return FY; }
    int32_t GetOrientation() const { return FOrientation; }
    const TPars* GetOwner() const { return FOwner; }
    TColor GetColour() const { return FColour; }
    bool GetSelected() const { return FSelected; }

    // Moves the nodes into grid (out of the one held before); nullptr takes
    // them out.
    void SetMatrix(TDispersedMatrix* grid) { SetGrid(0, grid); }
    void SetPrintMatrix(TDispersedMatrix* grid) { SetGrid(1, grid); }
    TDispersedMatrix* GetMatrix() const { return FSlots[0].Grid; }
    TDispersedMatrix* GetPrintMatrix() const { return FSlots[1].Grid; }
    // The node at the cell's start (far: at its other end) in grid slot 0
    // (display) or 1 (print); nullptr when not registered.
    const TDispMatrNode* GetNode(int32_t slot, bool far) const {
        return far ? FSlots[slot & 1].Far : FSlots[slot & 1].Start;
    }

    // Across its direction: the y of a horizontal cell, the x of a vertical one.
    void SetCross(int32_t value);
    void SetSelected(bool value);
    void SetOwner(const TPars* value);
    void SetColour(TColor value);

    // A grid that is going away forgets this cell's nodes through here.
    void Detach(const TDispersedMatrix* grid);

  private:
    struct TSlot {
        TDispersedMatrix* Grid = nullptr;
        TDispMatrNode* Start = nullptr;
        TDispMatrNode* Far = nullptr;
    };

    void SetGrid(int32_t slot, TDispersedMatrix* grid);
    void Register(TSlot& slot);
    void Reregister();
    TDispMatrNode NodeData(bool far);

    int32_t FX, FY;
    int32_t FOrientation;
    const TPars* FOwner;
    TColor FColour;
    bool FSelected;
    TSlot FSlots[2];
};
