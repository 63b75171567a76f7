#pragma once
// The impact squash of the rider's and the sled's models: squashed on landing by the impact
// force, springing back to the rest scale.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Engine {
class TweenManager;
}

namespace Frostmere {

class Squish {
public:
    Engine::Ref<Engine::GameObject> target;
    Engine::TweenManager* tweens = nullptr;
    float horizontalFactor = -100;
    float verticalFactor = -2;
    float restoreTime = 2;
    Engine::Ease restoreEase = Engine::Ease::OutElastic;
    float maxMagnitude = 0.5f;

    void Do(float impactForce);
    const Engine::Vector3& BaseScale() const { return _baseScale; }

private:
    Engine::Tween _tween;
    Engine::Vector3 _baseScale{0, 0, 0};
};

} // namespace Frostmere
