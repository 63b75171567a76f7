#pragma once
// The shared definition of an animator's state machine: parameters, states with clips, and
// transitions with conditions, exit times and cross-fade durations.
#include "engine/anim/AnimationClip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

enum class AnimatorParameterType : std::uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // bools and triggers: non-zero is set
};

enum class AnimatorConditionMode : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;   // normalised time of the source state
    float duration = 0.25f;  // seconds of cross-fade
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;  // may be empty: a state that only waits
    float speed = 1;
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // the first state when empty
};

} // namespace Engine
