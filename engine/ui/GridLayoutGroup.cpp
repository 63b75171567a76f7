/*
 * Arranges children in equal cells, with columns settled first and rows following from them. The
 * horizontal size has to be estimated from the child count, while the vertical size and the
 * placement use CellCounts, which in flexible mode reads the actual width. The width must
 * therefore be set before axis 1 is computed.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void GridLayoutGroup::ComputeSizes(int axis) {
    int count = static_cast<int>(_children.size());
    if (axis == 0) {
        int minColumns = 1, preferredColumns = 1;
        if (_constraint == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = _constraintCount;
        } else if (_constraint == Constraint::FixedRowCount) {
            // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
            minColumns = preferredColumns = std::max(1, (count + _constraintCount - 1) / _constraintCount);
        } else {
            // Prefers a roughly square grid, so 10 children ask for 4 columns; the minimum stays
            // at one.
            preferredColumns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
        }
        auto width = [&](int columns) {
            return _padding.Horizontal() + _cellSize.x * columns + _spacing.x * std::max(columns - 1, 0);
        };
        SetSizes(0, width(minColumns), width(preferredColumns), -1);
        return;
    }
    int columns, rows;
    CellCounts(columns, rows);
    float height = _padding.Vertical() + _cellSize.y * rows + _spacing.y * std::max(rows - 1, 0);
    SetSizes(1, height, height, -1);
}

void GridLayoutGroup::CellCounts(int& columns, int& rows) const {
    int count = static_cast<int>(_children.size());
    if (_constraint == Constraint::FixedColumnCount) {
        columns = _constraintCount;
    } else if (_constraint == Constraint::FixedRowCount) {
        columns = std::max(1, (count + _constraintCount - 1) / _constraintCount);
    } else {
        float width = OwnRect().Size().x - _padding.Horizontal();
        // n columns have n - 1 gaps, so one extra spacing makes the division come out even: width
        // 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps rounding from
        // losing an exact fit.
        columns = std::max(1, static_cast<int>(std::floor((width + _spacing.x + 0.001f) / (_cellSize.x + _spacing.x))));
    }
    // Columns beyond the child count would stay empty and throw off the alignment of the block.
    columns = std::clamp(columns, 1, std::max(1, count));
    rows = std::max(1, (count + columns - 1) / columns);
}

void GridLayoutGroup::SetLayout(int axis) {
    int columns, rows;
    CellCounts(columns, rows);
    float required = axis == 0 ? columns * _cellSize.x + (columns - 1) * _spacing.x
                               : rows * _cellSize.y + (rows - 1) * _spacing.y;
    float start = StartOffset(axis, required);
    for (std::size_t i = 0; i < _children.size(); ++i) {
        // With 3 columns, child 4 lands in column 4 % 3 = 1 and row 4 / 3 = 1.
        int cell = axis == 0 ? static_cast<int>(i) % columns : static_cast<int>(i) / columns;
        SetChildAlongAxis(*_children[i], axis, start + (_cellSize[axis] + _spacing[axis]) * cell, _cellSize[axis]);
    }
}

} // namespace Engine
