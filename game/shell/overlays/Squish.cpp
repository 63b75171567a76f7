/*
 * Sets a squashed scale at once and tweens it back to the rest scale, which is read from the
 * target on the first call.
 */
#include "game/shell/overlays/Squish.h"

#include "engine/tween/TweenManager.h"

namespace Frostmere {

void Squish::Do(float impactForce) {
    Engine::GameObject* object = target.Get();
    if (!object) return;
    Engine::Transform& transform = object->GetTransform();
    // Zero means not read yet. Reading it once keeps a call in mid-spring from taking the squashed
    // scale for the rest scale.
    if (_baseScale == Engine::Vector3(0, 0, 0)) _baseScale = transform.LocalScale();
    if (impactForce * impactForce < 0.01f) return;
    // With the default factors an impact of 10 gives h = -0.1 and v = 0.2, so a rest scale of 1
    // becomes 1.1 wide and 0.8 high.
    const float h = impactForce / horizontalFactor;
    const float v = h * verticalFactor;
    Engine::Vector3 s{h, v, h};
    const float length = glm::length(s);
    if (length > maxMagnitude) s *= maxMagnitude / length;
    _tween.Kill();
    transform.SetLocalScale(_baseScale - s * _baseScale.x);
    if (!tweens) {
        transform.SetLocalScale(_baseScale);
        return;
    }
    Engine::Ref<Engine::GameObject> ref = target;
    _tween = tweens
                 ->To<Engine::Vector3>([ref] { return ref->GetTransform().LocalScale(); },
                                       [ref](const Engine::Vector3& scale) { ref->GetTransform().SetLocalScale(scale); },
                                       _baseScale, restoreTime)
                 .SetEase(restoreEase)
                 .SetTarget(Engine::Ref<Engine::Object>(object));
}

} // namespace Frostmere
