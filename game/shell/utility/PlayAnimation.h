#pragma once
// Plays an animation clip on an animator with an optional cross-fade, and calls back when it has
// played through: onComplete only if the clip's state is still the current one at the end, and
// independentCallback after the clip's remaining time whatever happens to the waiting flow.
#include "engine/core/Ref.h"

#include <functional>
#include <string>

namespace Engine {
class Object;
class Runtime;
} // namespace Engine

namespace Frostmere {

// What clip playback needs of an animator; the animation module supplies it.
class IAnimator {
public:
    virtual ~IAnimator() = default;
    // transition is a fraction of the state's length.
    virtual void CrossFade(const std::string& stateName, float normalizedTransition) = 0;
    virtual void Play(const std::string& stateName) = 0;
    // Layer 0.
    virtual std::string CurrentStateName() const = 0;
    virtual float CurrentStateSpeedMultiplier() const = 0;
    virtual float Speed() const = 0;
};

struct AnimationClipInfo {
    std::string name;
    float length = 0; // seconds
};

// host: the object whose life the waiting flow follows (the animator's own object).
void PlayAnimation(Engine::Runtime& runtime, IAnimator& animator, const AnimationClipInfo& clip, Engine::Ref<Engine::Object> host,
                   float transitionDuration = 0.15f, std::function<void()> onComplete = {},
                   std::function<void()> independentCallback = {});

} // namespace Frostmere
