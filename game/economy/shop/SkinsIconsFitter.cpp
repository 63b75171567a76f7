/*
 * A request to fit stays pending until a LateUpdate finds a grid, a rectangle and a positive
 * width; only then is the cell size worked out and written to the grid.
 */
#include "game/economy/shop/SkinsIconsFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Frostmere::UI {

Engine::Vector2 SkinsIconsFitter::CellFor(float width, float padding, float spacing, int countInRow) {
    // At least one column keeps the division valid. A row 600 wide with four cells and 12 between
    // them gives (600 - 36) / 4 = 141, so the cell is 141 by 211.5.
    const int count = std::max(1, countInRow);
    const float cell = std::max(0.0f, (width - padding - spacing * static_cast<float>(count - 1)) / static_cast<float>(count));
    return {cell, 1.5f * cell};
}

Engine::Vector2 SkinsIconsFitter::CellSize() const {
    const auto* grid = _gridLayout.Get();
    return grid ? grid->CellSize() : Engine::Vector2(0, 0);
}

void SkinsIconsFitter::LateUpdate() {
    if (!_pending) return;
    auto* grid = _gridLayout.Get() ? _gridLayout.Get() : GetGameObject().GetComponent<Engine::GridLayoutGroup>();
    auto* rect = Engine::RectTransform::Of(GetGameObject());
    if (!grid || !rect) return;
    _gridLayout = grid;
    const float width = rect->LocalRect().width;
    // Not laid out yet: try again at the end of the next frame.
    if (width <= 0) return;
    _pending = false;
    grid->SetCellSize(CellFor(width, grid->Padding().left, grid->Spacing().x, countInRow));
}

} // namespace Frostmere::UI
