#pragma once
// A snapshot of every property of one rectangle, and the critically damped glide of one
// snapshot towards another that lets a visible element follow a placeholder.
#include "engine/core/Math.h"

namespace Engine {
class RectTransform;
}

namespace Frostmere::Game::Runtime::UI {

struct RectTransformDataVelocity {
    Engine::Vector3 anchoredPosition{0, 0, 0};
    Engine::Vector2 anchorMin{0, 0};
    Engine::Vector2 anchorMax{0, 0};
    Engine::Vector2 pivot{0, 0};
    Engine::Vector2 size{0, 0};
    Engine::Vector3 localScale{0, 0, 0};
    Engine::Vector3 localRotationEuler{0, 0, 0}; // degrees per second around each axis
};

struct RectTransformData {
    int siblingIndex = 0;
    Engine::Vector3 anchoredPosition{0, 0, 0}; // with the depth of the local position
    Engine::Vector2 anchorMin{0.5f, 0.5f};
    Engine::Vector2 anchorMax{0.5f, 0.5f};
    Engine::Vector2 pivot{0.5f, 0.5f};
    Engine::Vector2 size{0, 0}; // width and height, not the size delta
    Engine::Vector3 localScale{1, 1, 1};
    Engine::Quaternion localRotation{1, 0, 0, 0};

    RectTransformData() = default;
    RectTransformData(int sibling, Engine::Vector3 anchored, Engine::Vector2 min, Engine::Vector2 max, Engine::Vector2 pivotPoint,
                      Engine::Vector2 rectSize, Engine::Vector3 scale, Engine::Quaternion rotation)
        : siblingIndex(sibling), anchoredPosition(anchored), anchorMin(min), anchorMax(max), pivot(pivotPoint), size(rectSize),
          localScale(scale), localRotation(rotation) {}
    explicit RectTransformData(const Engine::RectTransform& rect);

    // Everything but the sibling index, which stays with the hierarchy.
    void ApplyToTransform(Engine::RectTransform& target) const;

    // One frame of glide (the runtime's frame time) from current towards target.
    static RectTransformData SmoothDamp(const RectTransformData& current, const RectTransformData& target,
                                        RectTransformDataVelocity& velocity, float smoothTime, float deltaTime);
    static bool Approximately(const RectTransformData& lhs, const RectTransformData& rhs, float threshold = 0.001f);
    // The same test without the sibling index.
    static bool ApproximatelyInPlace(const RectTransformData& lhs, const RectTransformData& rhs, float threshold = 0.001f);
};

// The critically damped step of one value; a step that would pass the target lands on it.
float SmoothDampStep(float current, float target, float& velocity, float smoothTime, float deltaTime);

} // namespace Frostmere::Game::Runtime::UI
