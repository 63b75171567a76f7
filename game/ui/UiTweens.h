#pragma once
// Small helpers over the tween manager for view code: the manager of a component's runtime and
// the tweens the screens use again and again (scale, alpha, anchored position, punches).
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace Engine {
class CanvasGroup;
class Component;
class GameObject;
class Graphic;
class RectTransform;
class Text;
class TweenManager;
} // namespace Engine

namespace Frostmere::UI::Tweens {

// Null when the runtime has no tween manager (then the callers change values at once).
Engine::TweenManager* Of(const Engine::Component& component);

Engine::Tween Scale(Engine::TweenManager& tweens, Engine::GameObject& object, Engine::Vector3 to, float duration);
Engine::Tween Alpha(Engine::TweenManager& tweens, Engine::CanvasGroup& group, float to, float duration);
Engine::Tween GraphicAlpha(Engine::TweenManager& tweens, Engine::Graphic& graphic, float to, float duration);
Engine::Tween Anchored(Engine::TweenManager& tweens, Engine::RectTransform& rect, Engine::Vector2 to, float duration);
// The library's punch, always with frequency 10 and fall-off as the screens use it.
Engine::Tween PunchScale(Engine::TweenManager& tweens, Engine::GameObject& object, Engine::Vector3 punch, float duration,
                         int vibrato = 10);
Engine::Tween PunchRotation(Engine::TweenManager& tweens, Engine::GameObject& object, float degrees, float duration,
                            int vibrato = 10);
// A number counted from one value to another, each step handed to the setter.
Engine::Tween Count(Engine::TweenManager& tweens, float from, float to, float duration, std::function<void(float)> step,
                    const Engine::Component* owner);

// Rounds half to even, as the game's numbers do.
int RoundHalfEven(double value);
// Local rotation about the view axis in degrees.
float AngleZ(const Engine::GameObject& object);
void SetAngleZ(Engine::GameObject& object, float degrees);

} // namespace Frostmere::UI::Tweens
