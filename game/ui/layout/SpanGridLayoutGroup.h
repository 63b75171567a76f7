#pragma once
// A grid whose children may cover several columns and rows, be pinned to a cell or be placed in
// an order of their own. Cells are as wide as the inner width allows; their height follows the
// width by a ratio. Column 0 is the leftmost, row 0 the top one.
#include "engine/core/Component.h"
#include "engine/ui/LayoutGroup.h"

#include <set>
#include <utility>
#include <vector>

namespace Frostmere::Runtime::UI {

struct GridCell {
    int column = 0, row = 0;
    auto operator<=>(const GridCell&) const = default;
};

// A rectangle of cells: where it starts and how many columns and rows it covers.
struct GridPlacement {
    GridCell cell;
    int width = 1, height = 1;
    bool operator==(const GridPlacement&) const = default;
};

// On a child of the grid: its span, an optional pinned cell and its place in the placement order.
class SpanGridItem final : public Engine::Component {
public:
    const char* TypeName() const override { return "SpanGridItem"; }

    int ColumnSpan() const { return _columnSpan; }
    int RowSpan() const { return _rowSpan; }
    int LayoutOrder() const { return _layoutOrder; }
    bool IsPinned() const { return _column >= 0 && _row >= 0; }
    GridCell PinnedCell() const { return {_column, _row}; }
    GridCell Cell() const { return _cell; }

    // Values below 1 become 1. The grid lays itself out again on the next pass.
    void SetSpan(int columnSpan, int rowSpan);
    // -1 on either axis lets the grid choose.
    void SetPinned(int column, int row);
    void SetLayoutOrder(int order) { _layoutOrder = order; }
    void SetCell(GridCell cell) { _cell = cell; }

private:
    int _columnSpan = 1, _rowSpan = 1;
    int _column = -1, _row = -1;
    int _layoutOrder = 0;
    GridCell _cell{};
};

class SpanGridLayoutGroup final : public Engine::LayoutGroup {
public:
    const char* TypeName() const override { return "SpanGridLayoutGroup"; }

    int Columns() const { return _columns; }
    void SetColumns(int columns) { _columns = columns < 1 ? 1 : columns; }
    Engine::Vector2 Spacing() const { return _spacing; }
    void SetSpacing(Engine::Vector2 spacing) { _spacing = spacing; }
    float CellHeightRatio() const { return _cellHeightRatio; }
    void SetCellHeightRatio(float ratio) { _cellHeightRatio = ratio < 0.01f ? 0.01f : ratio; }

    int RowCount() const { return _rowCount; }
    float CellWidth() const;
    float CellHeight() const { return CellWidth() * _cellHeightRatio; }
    // Per layout child, in child order, from the last pass.
    const std::vector<GridPlacement>& Placements() const { return _placements; }

    static float GetSpanSize(int cellCount, float cellSize, float spacing);

    void SetLayout(int axis) override;

protected:
    void ComputeSizes(int axis) override;

private:
    void PlaceChildren();
    GridPlacement PlaceChild(Engine::RectTransform& child);
    GridCell FirstFreeCell(int width, int height) const;
    bool Occupied(GridCell at, int width, int height) const;
    float GridHeight() const;

    int _columns = 5;
    Engine::Vector2 _spacing{0, 0};
    float _cellHeightRatio = 1;
    std::vector<GridPlacement> _placements;
    std::vector<int> _placementOrder;
    std::set<GridCell> _occupied;
    int _rowCount = 0;
};

} // namespace Frostmere::Runtime::UI
