// The link grid: connection lines are drawn from a sparse grid of points,
// not as polylines. Every 10-unit cell of a line puts a node at both of its
// ends; each point draws the strokes that leave it rightwards and downwards
// in a colour that tells the line's type, its selection or a clash of two
// sources, and a dot where one net branches. A point repaints itself when a
// node comes or goes, so an edit redraws only the points it touches. Rows
// and points sit in ordered maps, so a node costs the same on any diagram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "drawing/canvas.h"

class TPars;
class TLineSegment;

enum TNodeDirection : int32_t { ndLeft = 0, ndRight = 1, ndUp = 2, ndDown = 3 };

// A node says that a cell leaves its point in its direction.
struct TDispMatrNode {
    int32_t Direction = ndRight;
    int32_t X = 0;
    int32_t Y = 0;
    const TPars* Owner = nullptr;  // the line's source parameter
    TColor Colour = clBlack;
    bool Selected = false;
    TLineSegment* Cell = nullptr;  // the cell that holds the node, told when the grid goes
};

class TDispMatrColumn {
  public:
    TDispMatrColumn(int32_t x, int32_t y) : FX(x), FY(y) {}

    int32_t GetX() const { return FX; }
    int32_t GetY() const { return FY; }
    // The nodes leaving the point in one direction, in the order added.
    const std::vector<std::unique_ptr<TDispMatrNode>>& Nodes(int32_t direction) const {
        return FNodes[direction & 3];
    }
    bool IsEmpty() const;

    // Each erases the point, changes its nodes and draws it again.
    TDispMatrNode* AddNode(const TDispMatrNode& data, TCanvas* canvas, int32_t scale);
    // false (and nothing erased) when the node is not at this point.
    bool RemoveNode(const TDispMatrNode* node, TCanvas* canvas, int32_t scale);
    // false (and nothing changed) when the node is not at this point.
    bool Replace(TDispMatrNode* node, const TDispMatrNode& data, TCanvas* canvas, int32_t scale);

    void Paint(TCanvas* canvas, int32_t scale, bool erase) const;
    // The colour of the stroke of one direction's nodes.
    TColor StubColour(int32_t direction) const;
    // Three or four directions hold nodes of one source: the net branches here.
    bool IsJunction() const;

  private:
    int32_t FX, FY;
    std::vector<std::unique_ptr<TDispMatrNode>> FNodes[4];
};

class TDispMatrRow {
  public:
    explicit TDispMatrRow(int32_t y) : FY(y) {}
    int32_t GetY() const { return FY; }
    // Sorted by x.
    std::map<int32_t, TDispMatrColumn>& Points() { return FPoints; }
    const std::map<int32_t, TDispMatrColumn>& Points() const { return FPoints; }
    // Finds or makes the point at x.
    TDispMatrColumn& GetColumn(int32_t x);

  private:
    int32_t FY;
    std::map<int32_t, TDispMatrColumn> FPoints;
};

class TDispersedMatrix {
  public:
    // canvas may be nullptr: the grid then only keeps its nodes.
    TDispersedMatrix(TCanvas* canvas, int32_t scale);
    // Cells still registered are detached first, so none keeps a freed node.
    ~TDispersedMatrix();
    TDispersedMatrix(const TDispersedMatrix&) = delete;
    TDispersedMatrix& operator=(const TDispersedMatrix&) = delete;

    TCanvas* GetCanvas() const { return FCanvas; }
    int32_t GetScale() const { return FScale; }

    // A copy of data stored at its point; the node it became.
    TDispMatrNode* AddNode(const TDispMatrNode& data);
    // Rewrites node in place when data keeps its point and direction, else
    // removes it (when given) and adds data anew; the node that holds data.
    TDispMatrNode* UpdateNode(TDispMatrNode* node, const TDispMatrNode& data);
    // Nothing for nullptr or a node this grid does not hold.
    void RemoveNode(const TDispMatrNode* node);

    // Erases every stroke, then draws it again at the new scale.
    void SetScale(int32_t scale);
    void Paint(bool erase) const;

    // Sorted by y.
    const std::map<int32_t, TDispMatrRow>& Rows() const { return FRows; }
    TDispMatrRow& GetRow(int32_t y);
    // nullptr when no node lies at (x, y).
    const TDispMatrColumn* FindPoint(int32_t x, int32_t y) const;
    size_t GetNodeCount() const { return FNodeCount; }
    template <class F>
    void ForEachNode(F&& visit) const {
        for (const auto& [y, row] : FRows)
            for (const auto& [x, point] : row.Points())
                for (int32_t d = 0; d < 4; ++d)
                    for (const auto& node : point.Nodes(d)) visit(*node);
    }

  private:
    TCanvas* FCanvas;
    int32_t FScale;
    std::map<int32_t, TDispMatrRow> FRows;
    size_t FNodeCount = 0;
};
