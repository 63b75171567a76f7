#pragma once
// The standard Penner easing curves over t in [0, 1]: each starts at 0 and ends at 1.
namespace Engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr float DefaultOvershoot = 1.70158f;

// overshoot is used by the Back curves only (1.70158 gives the classic 10% overshoot).
float EvaluateEase(Ease ease, float t, float overshoot = DefaultOvershoot);

} // namespace Engine
