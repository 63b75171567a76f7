/*
 * Holds the cell size, spacing and constraint from which both layout steps derive the grid. The
 * setters only store their values, so a change shows once layout runs again.
 */
#pragma once
// Children in cells of one size, row by row from the top-left.
#include "engine/ui/LayoutGroup.h"

namespace Engine {

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 CellSize() const { return _cellSize; }
    void SetCellSize(Vector2 s) { _cellSize = s; }
    Vector2 Spacing() const { return _spacing; }
    void SetSpacing(Vector2 s) { _spacing = s; }
    // A count below 1 becomes 1, because the fixed row count is used as a divisor.
    void SetConstraint(Constraint c, int count = 2) {
        _constraint = c;
        _constraintCount = count < 1 ? 1 : count;
    }

    void SetLayout(int axis) override;

protected:
    void ComputeSizes(int axis) override;

private:
    void CellCounts(int& columns, int& rows) const;

    Vector2 _cellSize{100, 100};
    Vector2 _spacing{0, 0};
    Constraint _constraint = Constraint::Flexible;
    // Columns or rows depending on the constraint; ignored when flexible.
    int _constraintCount = 2;
};

} // namespace Engine
