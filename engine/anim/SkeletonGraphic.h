#pragma once
// Draws a 2D skeleton on a canvas, its root at the centre of the rectangle, with the sprites of
// one atlas, and plays its animation state in unscaled time (UI motion goes on while the game
// is paused).
#include "engine/anim/Skeleton2D.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace Engine {

class SpriteAtlas;

class SkeletonGraphic final : public Graphic {
public:
    const char* TypeName() const override { return "SkeletonGraphic"; }

    void SetSkeletonData(std::shared_ptr<const Skeletal2D::SkeletonData> data, const SpriteAtlas* atlas);
    bool HasSkeleton() const { return _skeleton != nullptr; }
    Skeletal2D::Skeleton* GetSkeleton() { return _skeleton.get(); }
    Skeletal2D::AnimationState* GetAnimationState() { return _state.get(); }
    // Poses the skeleton from its state now (after a skin switch or a new animation).
    void Refresh();

    void Update() override;

protected:
    void PopulateMesh(UiMesh& mesh, const Rect& rect, float scaleFactor) override;

private:
    std::unique_ptr<Skeletal2D::Skeleton> _skeleton;
    std::unique_ptr<Skeletal2D::AnimationState> _state;
    const SpriteAtlas* _atlas = nullptr;
};

} // namespace Engine
