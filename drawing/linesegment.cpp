/*
 * Keeps a cell's two end nodes in step with its data in up to two grids. Each setter returns early
 * when nothing changes and otherwise registers both nodes again in every grid held. The node
 * pointers are only meaningful together with their slot's grid, so a cell must leave a grid, or be
 * detached from it, before that grid goes.
 */
#include "drawing/linesegment.h"

TLineSegment::TLineSegment(int32_t x, int32_t y, int32_t orientation, const TPars* owner,
                           TColor colour, bool selected)
    : FX(x), FY(y), FOrientation(orientation), FOwner(owner), FColour(colour),
      FSelected(selected) {}

TLineSegment::~TLineSegment() {
    for (TSlot& slot : FSlots)
        if (slot.Grid) {
            slot.Grid->RemoveNode(slot.Start);
            slot.Grid->RemoveNode(slot.Far);
        }
}

// The two nodes point at each other: a horizontal cell at (100, 50) gives one at (100, 50) facing
// right and one at (110, 50) facing left.
TDispMatrNode TLineSegment::NodeData(bool far) {
    TDispMatrNode node;
    bool vertical = FOrientation == Vertical;
    node.Direction = far ? (vertical ? ndUp : ndLeft) : (vertical ? ndDown : ndRight);
    node.X = far && !vertical ? FX + 10 : FX;
    node.Y = far && vertical ? FY + 10 : FY;
    node.Owner = FOwner;
    node.Colour = FColour;
    node.Selected = FSelected;
    node.Cell = this;
    return node;
}

void TLineSegment::Register(TSlot& slot) {
    // The returned pointer replaces the stored one, which is nullptr on first registration.
    slot.Start = slot.Grid->UpdateNode(slot.Start, NodeData(false));
    slot.Far = slot.Grid->UpdateNode(slot.Far, NodeData(true));
}

void TLineSegment::Reregister() {
    for (TSlot& slot : FSlots)
        if (slot.Grid) Register(slot);
}

void TLineSegment::SetGrid(int32_t index, TDispersedMatrix* grid) {
    TSlot& slot = FSlots[index];
    // Nodes left behind in the old grid would draw a line nobody holds.
    if (slot.Grid && slot.Grid != grid) {
        slot.Grid->RemoveNode(slot.Start);
        slot.Grid->RemoveNode(slot.Far);
        slot.Start = slot.Far = nullptr;
    }
    slot.Grid = grid;
    if (grid) Register(slot);
}

// Only the pointers are dropped, without calling the grid, so the destructor won't reach into it
// later.
void TLineSegment::Detach(const TDispersedMatrix* grid) {
    for (TSlot& slot : FSlots)
        if (slot.Grid == grid) slot = TSlot();
}

void TLineSegment::SetCross(int32_t value) {
    int32_t& cross = FOrientation == Vertical ? FX : FY;
    if (cross == value) return;
    cross = value;
    Reregister();
}

void TLineSegment::SetSelected(bool value) {
    if (FSelected == value) return;
    FSelected = value;
    Reregister();
}

void TLineSegment::SetOwner(const TPars* value) {
    if (FOwner == value) return;
    FOwner = value;
    Reregister();
}

void TLineSegment::SetColour(TColor value) {
    if (FColour == value) return;
    FColour = value;
    Reregister();
}
