/*
 * Arranges children in a grid where one child may cover several cells. The horizontal size pass
 * places the children and counts the rows, the vertical size pass turns that count into a height,
 * and SetLayout only reads the stored placements, so the horizontal size pass has to come first.
 * Cell height derives from cell width, which makes the vertical numbers depend on the rectangle's
 * current width too.
 */
#include "game/ui/layout/SpanGridLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Frostmere::Runtime::UI {

void SpanGridItem::SetSpan(int columnSpan, int rowSpan) {
    _columnSpan = std::max(1, columnSpan);
    _rowSpan = std::max(1, rowSpan);
}

// A pin counts only when both axes are 0 or more: (2, -1) leaves the whole cell to the grid,
// column 2 included.
void SpanGridItem::SetPinned(int column, int row) {
    _column = std::max(-1, column);
    _row = std::max(-1, row);
}

// Gaps lie only between cells: 3 cells of 100 with spacing 10 give 300 + 20 = 320. The max keeps 0
// cells at size 0.
float SpanGridLayoutGroup::GetSpanSize(int cellCount, float cellSize, float spacing) {
    return static_cast<float>(cellCount) * cellSize + static_cast<float>(std::max(cellCount - 1, 0)) * spacing;
}

float SpanGridLayoutGroup::CellWidth() const {
    // With width 540, padding 10 on each side, 5 columns and spacing 5, the inner width is 540 -
    // 20 - 20 = 500 and a cell is 100 wide.
    const float inner = OwnRect().Size().x - _padding.Horizontal() - _spacing.x * static_cast<float>(_columns - 1);
    return inner / static_cast<float>(_columns);
}

float SpanGridLayoutGroup::GridHeight() const {
    return CellHeight() * static_cast<float>(_rowCount) + _spacing.y * static_cast<float>(std::max(_rowCount - 1, 0));
}

void SpanGridLayoutGroup::ComputeSizes(int axis) {
    if (axis == 0) {
        PlaceChildren();
        SetSizes(0, _padding.Horizontal(), _padding.Horizontal(), -1);
        return;
    }
    const float height = GridHeight() + _padding.Vertical();
    SetSizes(1, height, height, -1);
}

void SpanGridLayoutGroup::PlaceChildren() {
    _placements.assign(_children.size(), GridPlacement{});
    _placementOrder.clear();
    _occupied.clear();
    _rowCount = 0;
    for (std::size_t i = 0; i < _children.size(); ++i) _placementOrder.push_back(static_cast<int>(i));
    auto orderOf = [this](int index) {
        auto* item = _children[static_cast<std::size_t>(index)]->GetGameObject().GetComponent<SpanGridItem>();
        return item ? item->LayoutOrder() : 0;
    };
    // Equal orders keep the child order. A child without a SpanGridItem counts as 0, so a negative
    // order goes ahead of it.
    std::stable_sort(_placementOrder.begin(), _placementOrder.end(), [&](int a, int b) { return orderOf(a) < orderOf(b); });
    for (int index : _placementOrder) {
        const GridPlacement placed = PlaceChild(*_children[static_cast<std::size_t>(index)]);
        // Stored by child index, not by placement order, because SetLayout pairs each child with
        // the placement at the same index.
        _placements[static_cast<std::size_t>(index)] = placed;
        _rowCount = std::max(_rowCount, placed.cell.row + placed.height);
    }
}

GridPlacement SpanGridLayoutGroup::PlaceChild(Engine::RectTransform& child) {
    GridPlacement placed;
    auto* item = child.GetGameObject().GetComponent<SpanGridItem>();
    if (item) {
        placed.width = std::min(item->ColumnSpan(), _columns);
        placed.height = item->RowSpan();
    }
    // A pinned item takes its cells as they are, even over earlier items or past the last column.
    placed.cell = item && item->IsPinned() ? item->PinnedCell() : FirstFreeCell(placed.width, placed.height);
    for (int r = 0; r < placed.height; ++r)
        for (int c = 0; c < placed.width; ++c) _occupied.insert({placed.cell.column + c, placed.cell.row + r});
    if (item) item->SetCell(placed.cell);
    return placed;
}

bool SpanGridLayoutGroup::Occupied(GridCell at, int width, int height) const {
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (_occupied.contains({at.column + c, at.row + r})) return true;
    return false;
}

// Each search restarts at the top left, so a small child can fill a gap left by earlier ones. In 3
// columns, widths 2, 2 and 1 land at column 0 of row 0, column 0 of row 1 and column 2 of row 0.
GridCell SpanGridLayoutGroup::FirstFreeCell(int width, int height) const {
    GridCell at{0, 0};
    // Rows have no limit, so the walk always ends.
    while (Occupied(at, width, height)) {
        // In 5 columns a width of 2 can start at column 3 at the latest: 3 + 1 + 2 is 6, so the
        // walk goes on to the next row.
        if (at.column + 1 + width > _columns) at = {0, at.row + 1};
        else ++at.column;
    }
    return at;
}

void SpanGridLayoutGroup::SetLayout(int axis) {
    const float cellWidth = CellWidth(), cellHeight = CellHeight();
    const float start = axis == 0 ? _padding.left : StartOffset(1, GridHeight());
    for (std::size_t i = 0; i < _children.size() && i < _placements.size(); ++i) {
        const GridPlacement& p = _placements[i];
        if (axis == 0)
            SetChildAlongAxis(*_children[i], 0, start + (cellWidth + _spacing.x) * static_cast<float>(p.cell.column),
                              GetSpanSize(p.width, cellWidth, _spacing.x));
        else
            SetChildAlongAxis(*_children[i], 1, start + (cellHeight + _spacing.y) * static_cast<float>(p.cell.row),
                              GetSpanSize(p.height, cellHeight, _spacing.y));
    }
}

} // namespace Frostmere::Runtime::UI
