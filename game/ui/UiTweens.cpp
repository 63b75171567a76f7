/*
 * Builds the tweens that view code shares, as pairs of a getter and a setter handed to the tween
 * manager. The object helpers capture a Ref and test it on each use, so an empty one reads as a
 * neutral value and writes nothing. They also set that object as the tween's target and return the
 * tween, so the caller can add ease, delay or clock. PunchRotation goes through the two angle
 * helpers at the end.
 */
#include "game/ui/UiTweens.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <climits>
#include <cmath>

namespace Frostmere::UI::Tweens {

using Engine::Ref;
using Engine::Vector3;

Engine::TweenManager* Of(const Engine::Component& component) { return component.GetRuntime().GetSystem<Engine::TweenManager>(); }

// The start comes from the getter, so a caller that wants another start sets the scale first, as
// AppearOnEnable does with zero.
Engine::Tween Scale(Engine::TweenManager& tweens, Engine::GameObject& object, Vector3 to, float duration) {
    Ref<Engine::GameObject> ref(&object);
    return tweens
        .To<Vector3>([ref] { return ref ? ref->GetTransform().LocalScale() : Vector3(1); },
                     [ref](const Vector3& v) {
                         if (ref) ref->GetTransform().SetLocalScale(v);
                     },
                     to, duration)
        .SetTarget(Ref<Engine::Object>(&object));
}

Engine::Tween Alpha(Engine::TweenManager& tweens, Engine::CanvasGroup& group, float to, float duration) {
    Ref<Engine::CanvasGroup> ref(&group);
    return tweens
        .To<float>([ref] { return ref ? ref->Alpha() : 0.0f; },
                   [ref](const float& a) {
                       if (ref) ref->SetAlpha(a);
                   },
                   to, duration)
        .SetTarget(Ref<Engine::Object>(&group));
}

Engine::Tween GraphicAlpha(Engine::TweenManager& tweens, Engine::Graphic& graphic, float to, float duration) {
    Ref<Engine::Graphic> ref(&graphic);
    return tweens
        .To<float>([ref] { return ref ? ref->GetColor().a : 0.0f; },
                   [ref](const float& a) {
                       if (!ref) return;
                       // The colour is read afresh at each step and only its alpha replaced, so a
                       // tint changed during the fade is kept.
                       auto c = ref->GetColor();
                       c.a = a;
                       ref->SetColor(c);
                   },
                   to, duration)
        .SetTarget(Ref<Engine::Object>(&graphic));
}

Engine::Tween Anchored(Engine::TweenManager& tweens, Engine::RectTransform& rect, Engine::Vector2 to, float duration) {
    Ref<Engine::RectTransform> ref(&rect);
    return tweens
        .To<Engine::Vector2>([ref] { return ref ? ref->AnchoredPosition() : Engine::Vector2(0); },
                             [ref](const Engine::Vector2& v) {
                                 if (ref) ref->SetAnchoredPosition(v);
                             },
                             to, duration)
        .SetTarget(Ref<Engine::Object>(&rect));
}

Engine::Tween PunchScale(Engine::TweenManager& tweens, Engine::GameObject& object, Vector3 punch, float duration, int vibrato) {
    Ref<Engine::GameObject> ref(&object);
    return tweens
        .Punch([ref] { return ref ? ref->GetTransform().LocalScale() : Vector3(1); },
               [ref](const Vector3& v) {
                   if (ref) ref->GetTransform().SetLocalScale(v);
               },
               punch, duration, vibrato, 1.0f)
        .SetTarget(Ref<Engine::Object>(&object));
}

// Punch works on a Vector3, so the angle travels in z while x and y stay zero and are ignored by
// the setter.
Engine::Tween PunchRotation(Engine::TweenManager& tweens, Engine::GameObject& object, float degrees, float duration,
                            int vibrato) {
    Ref<Engine::GameObject> ref(&object);
    return tweens
        .Punch([ref] { return Vector3(0, 0, ref ? AngleZ(*ref) : 0.0f); },
               [ref](const Vector3& v) {
                   if (ref) SetAngleZ(*ref, v.z);
               },
               Vector3(0, 0, degrees), duration, vibrato, 1.0f)
        .SetTarget(Ref<Engine::Object>(&object));
}

Engine::Tween Count(Engine::TweenManager& tweens, float from, float to, float duration, std::function<void(float)> step,
                    const Engine::Component* owner) {
    // Getter and setter are separate closures that need the same number, so they share it on the
    // heap, where it outlives this call.
    auto value = std::make_shared<float>(from);
    auto tween = tweens.To<float>([value] { return *value; },
                                  [value, step = std::move(step)](const float& v) {
                                      *value = v;
                                      // `step` is called without a test, so it must not be an
                                      // empty function.
                                      step(v);
                                  },
                                  to, duration);
    // The owner may be null; the tween then has no target.
    if (owner) tween.SetTarget(Ref<Engine::Object>(const_cast<Engine::Component*>(owner)));
    return tween;
}

int RoundHalfEven(double value) {
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    // Tested before the cast, because converting a double outside int's range is undefined; a
    // value past either end gives INT_MAX.
    if (r >= static_cast<double>(INT_MAX) || r < static_cast<double>(INT_MIN)) return INT_MAX;
    return static_cast<int>(r);
}

float AngleZ(const Engine::GameObject& object) {
    const auto& q = object.GetTransform().LocalRotation();
    // The result lies between -180 and 180, so an angle set as 270 reads back as about -90.
    return glm::degrees(glm::eulerAngles(q).z);
}

void SetAngleZ(Engine::GameObject& object, float degrees) {
    // Replaces the whole local rotation, so a tilt about x or y is lost.
    object.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(degrees), Vector3(0, 0, 1)));
}

} // namespace Frostmere::UI::Tweens
