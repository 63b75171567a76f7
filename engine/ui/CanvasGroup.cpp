/*
 * Combines the canvas groups from an object up to its root: alphas multiply, so 0.5 and 0.8 scale
 * by 0.4, and one false flag is enough to turn that flag off.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject& object) {
    Effect effect;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        RectTransform* rect = RectTransform::Of(*o);
        auto* group = rect ? rect->GetParts().group : o->GetComponent<CanvasGroup>();
        if (!group || !group->IsActiveAndEnabled()) continue;
        effect.alpha *= group->_alpha;
        effect.interactable = effect.interactable && group->_interactable;
        effect.blocksRaycasts = effect.blocksRaycasts && group->_blocksRaycasts;
        // The group that ignores its parents has already been counted; only those above it are
        // left out.
        if (group->_ignoreParentGroups) break;
    }
    return effect;
}

} // namespace Engine
