/*
 * Keeps an image's vertex coordinates and occluder in step with a badge. ModifyMesh writes the
 * coordinates whenever the mesh is built, while Refresh compares the current mapping with the
 * stored matrix after each frame's updates and asks for a new mesh only when they differ. The
 * occluder texture is set on the image separately, through ApplyOcclusion.
 */
#include "game/ui/layout/UIBadgeOcclusion.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiMesh.h"

#include <cmath>

namespace Frostmere::Runtime::UI {

namespace {
// The tolerance keeps rounding noise in the matrices from causing a mesh rebuild every frame.
bool Differs(const Engine::Matrix4& a, const Engine::Matrix4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) >= 1e-5f) return true;
    return false;
}
} // namespace

void UIBadgeOcclusion::SetBadge(Engine::Image* badge) {
    if (badge == _badge.Get()) return;
    _badge = Engine::Ref<Engine::Image>(badge);
    // Without this reset, an empty new badge would make ModifyMesh fall back on the old badge's
    // matrix.
    _hasMapping = false;
    if (auto* image = _image.Get()) image->SetVerticesDirty();
    ApplyOcclusion();
}

std::optional<Engine::Matrix4> UIBadgeOcclusion::Mapping() const {
    auto* badge = _badge.Get();
    auto* badgeRect = badge ? badge->GetRectTransform() : nullptr;
    if (!badgeRect) return std::nullopt;
    const Engine::Rect r = badgeRect->LocalRect();
    // An empty rectangle has no unit square, and the scale below would divide by zero.
    if (r.width <= 0 || r.height <= 0) return std::nullopt;
    const Engine::Matrix4 unit = glm::scale(Engine::Matrix4(1), Engine::Vector3(1 / r.width, 1 / r.height, 1)) *
                                 glm::translate(Engine::Matrix4(1), Engine::Vector3(-r.x, -r.y, 0));
    // Read from right to left: image space to world, world to badge space, then to the unit
    // square. For a badge rectangle with x -50 and width 100, a badge-space x of 25 becomes (25 +
    // 50) / 100 = 0.75.
    return unit * badge->GetGameObject().GetTransform().WorldToLocal() * GetGameObject().GetTransform().LocalToWorld();
}

bool UIBadgeOcclusion::CanOcclude() const {
    auto* badge = _badge.Get();
    return IsActiveAndEnabled() && badge && badge->GetSprite() && badge->GetSprite()->texture;
}

void UIBadgeOcclusion::ModifyMesh(Engine::UiMesh& mesh) {
    if (!CanOcclude()) return;
    // An empty badge keeps the coordinates of the last mapping.
    auto m = Mapping();
    if (!m && _hasMapping) m = _imageToBadge;
    if (!m) return;
    mesh.EnableExtraChannel();
    auto& extra = mesh.Extra();
    const auto& vertices = mesh.Vertices();
    for (std::size_t i = 0; i < vertices.size(); ++i)
        extra[i] = Engine::Vector2(*m * Engine::Vector4(vertices[i].position, 0, 1));
    // Records what the mesh now holds, so that the next Refresh sees no difference unless
    // something moved.
    _imageToBadge = *m;
    _hasMapping = true;
}

void UIBadgeOcclusion::ApplyOcclusion() {
    auto* image = _image.Get();
    if (!image) return;
    if (!CanOcclude()) {
        image->ClearOcclusion();
        return;
    }
    const Engine::Sprite& sprite = *_badge.Get()->GetSprite();
    // The sprite's own corners in its texture, so a picture that fills only part of the texture is
    // still addressed correctly.
    const Engine::Vector2 lo = sprite.Uv({0, 0}), hi = sprite.Uv({1, 1});
    image->SetOcclusion({sprite.texture, {lo.x, lo.y, hi.x, hi.y}});
}

void UIBadgeOcclusion::Refresh() {
    auto* image = _image.Get();
    if (!image || !CanOcclude()) return;
    // The badge moved against the image: the coordinates are written afresh with the next mesh.
    if (const auto m = Mapping(); m && (!_hasMapping || Differs(*m, _imageToBadge))) {
        _imageToBadge = *m;
        _hasMapping = true;
        image->SetVerticesDirty();
    }
    ApplyOcclusion();
}

void UIBadgeOcclusion::OnEnable() {
    _image = Engine::Ref<Engine::Image>(GetGameObject().GetComponent<Engine::Image>());
    _hasMapping = false;
    if (auto* image = _image.Get()) image->SetVerticesDirty();
    ApplyOcclusion();
}

void UIBadgeOcclusion::OnDisable() {
    if (auto* image = _image.Get()) {
        image->ClearOcclusion();
        // The mesh still carries the badge coordinates, so it has to be built again.
        image->SetVerticesDirty();
    }
    _hasMapping = false;
}

} // namespace Frostmere::Runtime::UI
