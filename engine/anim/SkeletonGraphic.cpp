/*
 * Plays a 2D skeleton and draws it as one textured quad per visible slot. Update advances the
 * tracks and calls Refresh to pose the bones; PopulateMesh then reads the world matrices and slot
 * states. _skeleton and _state are set or cleared together, so testing _skeleton covers both. The
 * atlas is not owned and must outlive its use here.
 */
#include "engine/anim/SkeletonGraphic.h"

#include "engine/core/Time.h"
#include "engine/ui/SpriteAtlas.h"

#include <array>
#include <cmath>

namespace Engine {

void SkeletonGraphic::SetSkeletonData(std::shared_ptr<const Skeletal2D::SkeletonData> data, const SpriteAtlas* atlas) {
    _atlas = atlas;
    _skeleton = data ? std::make_unique<Skeletal2D::Skeleton>(data) : nullptr;
    _state = data ? std::make_unique<Skeletal2D::AnimationState>(data) : nullptr;
    SetRaycastTarget(false);
    SetVerticesDirty();
}

void SkeletonGraphic::Refresh() {
    if (!_skeleton) return;
    // Bones are reset first so those without a timeline return to set-up. Slots are not reset, so
    // their attachments and colours carry over between calls.
    _skeleton->SetBonesToSetupPose();
    _state->Apply(*_skeleton);
    _skeleton->UpdateWorldTransform();
    SetVerticesDirty();
}

void SkeletonGraphic::Update() {
    // Track 0 gates playback: with it empty, animations on higher tracks do not advance either.
    if (!_skeleton || !_state->Current(0)) return;
    _state->Update(GetTime().UnscaledDeltaTime());
    Refresh();
}

void SkeletonGraphic::PopulateMesh(UiMesh& mesh, const Rect& rect, float) {
    if (!_skeleton || !_atlas) return;
    const Vector2 origin = rect.Center();
    const Color tint = Multiply(GetColor(), Tint());
    const auto& slots = _skeleton->Data().slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Skeletal2D::Attachment* attachment = _skeleton->ShownAttachment(static_cast<int>(i));
        if (!attachment) continue;
        const Sprite* sprite = _atlas->Find(attachment->sprite);
        if (!sprite) continue;
        const auto& world = _skeleton->Bones()[static_cast<std::size_t>(slots[i].bone)].world;
        const Color c = Multiply(Multiply(tint, _skeleton->Slots()[i].color), attachment->color);
        if (c.a <= 0.001f) continue;
        const float r = attachment->rotation * Math::Pi / 180.0f;
        // Half-extents along the attachment's turned axes: width 4, height 2 and no rotation give
        // ax = (2, 0) and ay = (0, 1).
        const Vector2 ax{std::cos(r) * attachment->width / 2, std::sin(r) * attachment->width / 2};
        const Vector2 ay{-std::sin(r) * attachment->height / 2, std::cos(r) * attachment->height / 2};
        const Vector2 centre{attachment->x, attachment->y};
        const std::array<Vector2, 4> corners{centre - ax - ay, centre + ax - ay, centre + ax + ay, centre - ax + ay};
        // Same corner order as above, so each corner gets its own texture coordinate.
        const std::array<Vector2, 4> uvs{sprite->Uv({0, 0}), sprite->Uv({1, 0}), sprite->Uv({1, 1}), sprite->Uv({0, 1})};
        std::array<UiDrawVertex, 4> quad;
        for (std::size_t k = 0; k < 4; ++k) quad[k] = {origin + world.Apply(corners[k]), uvs[k], Color32::From(c)};
        mesh.AddPolygon(sprite->texture, quad);
    }
}

} // namespace Engine
