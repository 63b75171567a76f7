#pragma once
// Sizes the shop grid's cells to the grid's width: `countInRow` a row, each half as tall again as
// it is wide, settled at the end of the frame it is asked in.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/GridLayoutGroup.h"

namespace Frostmere::UI {

class SkinsIconsFitter final : public Engine::Component {
public:
    const char* TypeName() const override { return "SkinsIconsFitter"; }
    int countInRow = 4;
    void SetGrid(Engine::GridLayoutGroup* grid) { _gridLayout = grid; }
    void Fit() { _pending = true; }
    Engine::Vector2 CellSize() const;
    // The cell of a grid `width` wide, `padding` on its left, `spacing` between cells.
    static Engine::Vector2 CellFor(float width, float padding, float spacing, int countInRow);

    void OnEnable() override { Fit(); }
    void LateUpdate() override;

private:
    Engine::Ref<Engine::GridLayoutGroup> _gridLayout;
    bool _pending = false;
};

} // namespace Frostmere::UI
