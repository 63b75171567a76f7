/*
 * Turns one progress number into the placement of a sliding mask, the picture under it and a
 * mirrored flap. SetProgress, enabling and a change of size all lead to Apply, which takes its
 * numbers from Measure. Apply works from the outside in: the mask is placed first, then the
 * surface in the mask's frame, then the flap, whose position is read back through the mask's fresh
 * transform. The last applied size and progress are kept so that repeated calls cost little, and a
 * progress of -1 there means that nothing valid is applied.
 */
#include "game/ui/layout/MaskPeelCover.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::UI {

namespace {
// Sine and cosine of 45 degrees, used to project onto the diagonal and to split a diagonal move
// into x and y.
constexpr float HalfSqrt2 = 0.70710677f;

Engine::Quaternion AboutViewAxis(float degrees) { return Engine::Math::EulerDegrees({0, 0, degrees}); }

// Places a rectangle at once from its parent's last rectangle, so what follows reads it fresh.
void Recompute(Engine::RectTransform& rect) {
    if (auto* parent = rect.GetGameObject().Parent())
        if (auto* parentRect = Engine::RectTransform::Of(*parent)) rect.ComputeRect(parentRect->LocalRect());
}
} // namespace

void MaskPeelCover::SetParts(const Parts& parts) {
    _mask = Engine::Ref<Engine::Mask>(parts.mask);
    _bounds = Engine::Ref<Engine::RectTransform>(parts.bounds);
    _surface = Engine::Ref<Engine::RectTransform>(parts.surface);
    _fold = Engine::Ref<Engine::RectTransform>(parts.fold);
    _foldSource = Engine::Ref<Engine::RectTransform>(parts.foldSource);
    _foldAlpha = Engine::Ref<Engine::CanvasGroup>(parts.foldAlpha);
    _content = Engine::Ref<Engine::GameObject>(parts.content);
    _surfaceGroup = {};
    _surfaceGroupLooked = false;
    // The clamped progress is never negative, so -1 cannot match it and the next Apply does the
    // full work. SetParts places nothing itself; LateUpdate picks the mark up.
    _appliedProgress = -1;
}

void MaskPeelCover::SetProgress(float progress) {
    _progress = std::clamp(progress, 0.0f, 1.0f);
    Apply();
}

// The mask's lower edge lies at distance - maskSize / 2 = radius * (2p - 1) along the diagonal, so
// it sweeps from -radius to +radius and crosses the middle at p = 0.5. For a 100 by 100 cover with
// padding 64, radius is about 134.7, maskSize 397.4, and distance runs from 64 to 333.4.
MaskPeelCover::Geometry MaskPeelCover::Measure(Engine::Vector2 size, float padding, float progress) {
    Geometry g;
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // Half the bounds' extent along a 45 degree diagonal, plus the margin.
    g.radius = (size.x + size.y) * HalfSqrt2 * 0.5f + padding;
    g.maskSize = 2 * g.radius + 2 * padding;
    g.distance = 2 * g.radius * p + padding;
    // Stays at 1 up to FadeStartProgress, then falls linearly to 0: at p = 0.859 it is 0.141 /
    // 0.282 = 0.5.
    g.fade = std::clamp((1 - p) / (1 - FadeStartProgress), 0.0f, 1.0f);
    return g;
}

void MaskPeelCover::OnEnable() {
    _appliedProgress = -1;
    Apply();
}

void MaskPeelCover::LateUpdate() {
    // Until one application has run (parts or bounds were missing), try again every frame.
    if (_appliedProgress < 0) Apply();
}

void MaskPeelCover::Apply() {
    auto* mask = _mask.Get();
    auto* bounds = _bounds.Get();
    auto* surface = _surface.Get();
    auto* fold = _fold.Get();
    auto* foldAlpha = _foldAlpha.Get();
    if (!mask || !bounds || !surface || !fold || !foldAlpha) return;
    const Engine::Vector2 size = bounds->Size();
    // Before the first layout the bounds may be empty. Returning ahead of the bookkeeping keeps
    // the -1 mark, so LateUpdate tries again.
    if (size.x <= 0 || size.y <= 0) return;
    const float p = std::clamp(_progress, 0.0f, 1.0f);
    const Engine::Vector2 d = size - _appliedSize;
    if (glm::dot(d, d) < 1e-10f && p == _appliedProgress) return;
    _appliedSize = size;
    _appliedProgress = p;

    const Geometry g = Measure(size, _padding, p);
    auto* maskRect = Engine::RectTransform::Of(mask->GetGameObject());
    if (!maskRect) return;
    maskRect->SetSizeDelta({g.maskSize, g.maskSize});
    maskRect->SetAnchoredPosition({-HalfSqrt2 * g.distance, HalfSqrt2 * g.distance});
    maskRect->GetTransform().SetLocalRotation(AboutViewAxis(45));
    // The flap's matrices below are read from this transform, so it has to be placed now and not
    // at the next layout.
    Recompute(*maskRect);

    // The picture undoes the mask's slide in the mask's turned frame, so it stays put on screen.
    surface->SetSizeDelta(size);
    // Cancels the mask's 45 degrees, so the picture stands upright.
    surface->GetTransform().SetLocalRotation(AboutViewAxis(-45));
    surface->SetAnchoredPosition({0, -g.distance});
    Recompute(*surface);

    if (auto* source = _foldSource.Get()) {
        // Takes the source's local space into the mask's. The centre is a point (w = 1) and moves
        // with translation; the axes are directions (w = 0) and carry only turn and scale.
        const Engine::Matrix4 toMask = maskRect->GetTransform().WorldToLocal() * source->GetTransform().LocalToWorld();
        const Engine::Rect r = source->LocalRect();
        const Engine::Vector2 centre(toMask * Engine::Vector4(r.Min() + r.Size() * 0.5f, 0, 1));
        const Engine::Vector2 right(toMask * Engine::Vector4(1, 0, 0, 0));
        const Engine::Vector2 up(toMask * Engine::Vector4(0, 1, 0, 0));
        // Mirrored across the mask's lower edge (y = -S/2 in its frame); the negative y scale flips it.
        fold->SetSizeDelta(r.Size());
        // A mirror at -S/2 sends y to -S - y: with S = 400, a centre at -150 goes to -250, both 50
        // away from the edge at -200.
        fold->SetAnchoredPosition({centre.x, -g.maskSize - centre.y});
        // Mirroring negates the y of the source's right axis, and the flap's angle is that of the
        // mirrored axis.
        fold->GetTransform().SetLocalRotation(AboutViewAxis(glm::degrees(std::atan2(-right.y, right.x))));
        fold->GetTransform().SetLocalScale({glm::length(right), -glm::length(up), 1});
        Recompute(*fold);
    }

    foldAlpha->SetAlpha(g.fade);
    // The surface's canvas group is optional. The flag remembers that the search was made, so a
    // surface without one is not searched again until SetParts.
    if (!_surfaceGroupLooked) {
        _surfaceGroup = Engine::Ref<Engine::CanvasGroup>(surface->GetGameObject().GetComponent<Engine::CanvasGroup>());
        _surfaceGroupLooked = true;
    }
    if (auto* group = _surfaceGroup.Get()) group->SetAlpha(g.fade);

    // At 0 the mask is off and the picture is not clipped. At 1 mask and flap are off again, the
    // fade has reached 0 and the content object is switched off.
    const bool active = p > 0 && p < 1;
    mask->SetEnabled(active);
    if (auto* graphic = mask->GetGameObject().GetComponent<Engine::Graphic>()) graphic->SetEnabled(active);
    if (fold->GetGameObject().ActiveSelf() != active) fold->GetGameObject().SetActive(active);
    if (auto* content = _content.Get(); content && content->ActiveSelf() != (p < 1)) content->SetActive(p < 1);
}

} // namespace Frostmere::Runtime::UI
