/*
 * Keeps the nodes of connection lines in ordered maps, by y and then by x, and keeps the canvas in
 * step with them. A change runs from the grid to one point, which paints its old strokes white,
 * alters one of its four direction lists and paints again from what the lists now hold. Points and
 * rows are made on demand, and a removal drops those it leaves empty. A node belongs to its
 * point's list, so its pointer holds until it is removed or the grid is destroyed.
 */
#include "drawing/dispmatrix.h"

#include <algorithm>

#include "drawing/linesegment.h"

bool TDispMatrColumn::IsEmpty() const {
    return std::all_of(std::begin(FNodes), std::end(FNodes),
                       [](const auto& list) { return list.empty(); });
}

TDispMatrNode* TDispMatrColumn::AddNode(const TDispMatrNode& data, TCanvas* canvas,
                                        int32_t scale) {
    Paint(canvas, scale, true);
    auto& list = FNodes[data.Direction & 3];
    // The node has its own allocation, so growth of the vector leaves pointers handed out earlier
    // valid.
    TDispMatrNode* node = list.emplace_back(std::make_unique<TDispMatrNode>(data)).get();
    node->Direction &= 3;
    Paint(canvas, scale, false);
    return node;
}

bool TDispMatrColumn::RemoveNode(const TDispMatrNode* node, TCanvas* canvas, int32_t scale) {
    auto& list = FNodes[node->Direction & 3];
    auto at = std::find_if(list.begin(), list.end(),
                           [node](const auto& held) { return held.get() == node; });
    if (at == list.end()) return false;
    // Erased while the node is still listed: once it is gone its direction may be empty, and Paint
    // would skip the stroke that has to vanish.
    Paint(canvas, scale, true);
    list.erase(at);
    Paint(canvas, scale, false);
    return true;
}

// The node stays in its present list, so data must keep the direction; UpdateNode checks that
// before calling.
bool TDispMatrColumn::Replace(TDispMatrNode* node, const TDispMatrNode& data, TCanvas* canvas,
                              int32_t scale) {
    const auto& list = FNodes[node->Direction & 3];
    if (std::none_of(list.begin(), list.end(),
                     [node](const auto& held) { return held.get() == node; }))
        return false;
    Paint(canvas, scale, true);
    *node = data;
    node->Direction &= 3;
    Paint(canvas, scale, false);
    return true;
}

TColor TDispMatrColumn::StubColour(int32_t direction) const {
    const auto& list = FNodes[direction & 3];
    if (list.empty()) return clWhite;
    const TDispMatrNode& first = *list.front();
    bool clash = false;
    // Selection outranks a clash, so the loop goes on after finding one: owners A, B, A give
    // clClash, but clSelection if the third node is selected.
    for (const auto& node : list) {
        if (node->Selected) return clSelection;
        clash = clash || node->Owner != first.Owner;
    }
    return clash ? clClash : first.Colour;
}

// Counts directions per source, not nodes. A source with nodes left, right and down makes 3 and a
// junction; two sources crossing, one left and right, one up and down, make 2 each and no
// junction.
bool TDispMatrColumn::IsJunction() const {
    auto directionsOf = [this](const TPars* owner) {
        int32_t count = 0;
        for (const auto& list : FNodes)
            count += std::any_of(list.begin(), list.end(),
                                 [owner](const auto& node) { return node->Owner == owner; });
        return count;
    };
    for (const auto& list : FNodes) {
        const TDispMatrNode* previous = nullptr;
        for (const auto& node : list) {
            // A run of one source's nodes asks the same question once.
            if (previous && previous->Owner == node->Owner) continue;
            previous = node.get();
            if (directionsOf(node->Owner) >= 3) return true;
        }
    }
    return false;
}

void TDispMatrColumn::Paint(TCanvas* canvas, int32_t scale, bool erase) const {
    if (!canvas) return;
    auto px = [scale](int32_t unit) { return static_cast<int32_t>(int64_t(unit) * scale / 100); };
    int32_t x = px(FX), y = px(FY);
    bool drew = false;
    auto stroke = [&](int32_t direction, int32_t toX, int32_t toY) {
        if (FNodes[direction].empty()) return;
        canvas->SetPen(erase ? clWhite : StubColour(direction), 2, TPenMode::Copy);
        canvas->Line(x, y, toX, toY);
        drew = true;
    };
    // Left and up nodes draw nothing here: the node at the cell's other end draws the same stroke
    // as right or down.
    stroke(ndRight, px(FX + 10), y);
    stroke(ndDown, x, px(FY + 10));
    if (drew && IsJunction()) canvas->Ellipse(px(FX - 3), px(FY - 3), px(FX + 3), px(FY + 3));
}

TDispMatrColumn& TDispMatrRow::GetColumn(int32_t x) {
    return FPoints.try_emplace(x, x, FY).first->second;
}

TDispersedMatrix::TDispersedMatrix(TCanvas* canvas, int32_t scale)
    : FCanvas(canvas), FScale(scale) {}

TDispersedMatrix::~TDispersedMatrix() {
    ForEachNode([this](const TDispMatrNode& node) {
        if (node.Cell) node.Cell->Detach(this);
    });
}

TDispMatrRow& TDispersedMatrix::GetRow(int32_t y) { return FRows.try_emplace(y, y).first->second; }

const TDispMatrColumn* TDispersedMatrix::FindPoint(int32_t x, int32_t y) const {
    auto row = FRows.find(y);
    if (row == FRows.end()) return nullptr;
    auto point = row->second.Points().find(x);
    return point == row->second.Points().end() ? nullptr : &point->second;
}

TDispMatrNode* TDispersedMatrix::AddNode(const TDispMatrNode& data) {
    TDispMatrNode* node = GetRow(data.Y).GetColumn(data.X).AddNode(data, FCanvas, FScale);
    ++FNodeCount;
    return node;
}

TDispMatrNode* TDispersedMatrix::UpdateNode(TDispMatrNode* node, const TDispMatrNode& data) {
    if (node && node->X == data.X && node->Y == data.Y &&
        (node->Direction & 3) == (data.Direction & 3)) {
        auto row = FRows.find(node->Y);
        if (row != FRows.end()) {
            auto point = row->second.Points().find(node->X);
            if (point != row->second.Points().end() &&
                point->second.Replace(node, data, FCanvas, FScale))
                return node;
        }
    }
    // A node held by the grid is freed here, so callers must go on with the returned pointer.
    RemoveNode(node);
    return AddNode(data);
}

void TDispersedMatrix::RemoveNode(const TDispMatrNode* node) {
    if (!node) return;
    auto row = FRows.find(node->Y);
    if (row == FRows.end()) return;
    auto& points = row->second.Points();
    auto point = points.find(node->X);
    if (point == points.end() || !point->second.RemoveNode(node, FCanvas, FScale)) return;
    --FNodeCount;
    if (!point->second.IsEmpty()) return;
    points.erase(point);
    if (points.empty()) FRows.erase(row);
}

void TDispersedMatrix::SetScale(int32_t scale) {
    // Erased at the old scale, which fixes where the strokes are now; after the change they would
    // be missed.
    Paint(true);
    FScale = scale;
    Paint(false);
}

void TDispersedMatrix::Paint(bool erase) const {
    for (const auto& [y, row] : FRows)
        for (const auto& [x, point] : row.Points()) point.Paint(FCanvas, FScale, erase);
}
