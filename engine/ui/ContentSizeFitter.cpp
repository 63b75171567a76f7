/*
 * Sets the element's own size on one axis from the layout sizes its RectTransform holds, so those
 * must be computed before SetLayout runs.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void ContentSizeFitter::SetLayout(int axis) {
    auto* rect = RectTransform::Of(GetGameObject());
    if (!rect || _fit[axis] == FitMode::Unconstrained) return;
    const auto& sizes = rect->Layout(axis);
    rect->SetSizeWithCurrentAnchors(axis, _fit[axis] == FitMode::MinSize ? sizes.min : sizes.preferred);
}

} // namespace Engine
