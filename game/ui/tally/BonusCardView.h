/*
 * Declares a card component that a tally drives through the IVictoryBonusCard interface. Bind
 * takes the scene pieces and the lookups for backgrounds, effects and sprites, and Setup takes one
 * bonus step to show. The entrance frames are static functions from a progress value to a Pose, so
 * they can be computed without a card or a scene. Lift and done are plain state that callers can
 * read back, and the running tweens are held together in one list.
 */
#pragma once
// One card of the tally's bonus row: a badge, the bonus name and its tag (x3, +245). It makes its
// entrance as a pop, a slam or a zap, lifts while its bonus is counted, dims with a check mark
// when done, and can count down the auto-triple perk's time.
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/ui/tally/VictoryTallyPresenter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class CanvasGroup;
class Image;
class RectTransform;
struct Sprite;
class Text;
class TweenManager;
} // namespace Engine
namespace Frostmere::Utility {
class CountdownTimerLabel;
class UiTextLabel;
} // namespace Frostmere::Utility

namespace Frostmere::Runtime::UI::GameOver {

class BonusCardView final : public Engine::Component, public IVictoryBonusCard {
public:
    static constexpr float DesignCardHeight = 82, LiftDistance = 10, LiftScale = 0.12f, LiftDuration = 0.28f;
    static constexpr float DoneDuration = 0.3f, CheckDuration = 0.32f, DoneBadgeAlpha = 0.4f, DoneDimAlpha = 0.62f;
    static constexpr float RevealOvershootAt = 0.6f, RevealOvershootScale = 1.2f, RevealStartRotation = -10;
    static constexpr float RevealFadeInPortion = 0.3f, ZapSnapAt = 0.3f, ZapOvershootScale = 1.4f;
    static constexpr int ZapWobbles = 5;
    static constexpr float ZapWobbleDegrees = 12, ZapFadeInPortion = 0.15f;

    // A scale, a turn about the view axis in degrees and an opacity.
    struct Pose {
        // The defaults are the resting look: full size, upright and opaque. A frame function
        // therefore has to set just what differs from rest.
        float Scale = 1, Rotation = 0, Alpha = 1;
    };
    // Builds a background or idle effect from its key under the given parent (null: none).
    using Templates = std::function<Engine::GameObject*(const std::string& key, Engine::GameObject& parent)>;
    // Plain pointers that own nothing and start out null. The card's own fields are Engine::Ref
    // instead, which read as null once their object is gone.
    struct Parts {
        Engine::RectTransform* Visual = nullptr;
        Engine::CanvasGroup* VisualGroup = nullptr;
        Engine::GameObject* BackgroundRoot = nullptr;
        Engine::Image* Glow = nullptr;
        Engine::Image* BadgeIcon = nullptr;
        Engine::CanvasGroup* BadgeGroup = nullptr;
        Engine::Text* Tag = nullptr;
        Engine::Text* Label = nullptr;
        Engine::Image* Dim = nullptr;
        Engine::GameObject* Check = nullptr;
        Engine::GameObject* EffectAnchor = nullptr;
        Engine::GameObject* TimerRoot = nullptr;
        Engine::Text* TimerText = nullptr;
    };

    BonusCardView();
    ~BonusCardView() override;
    const char* TypeName() const override { return "BonusCardView"; }
    // Backgrounds and effects have the same type, so swapping the two arguments still compiles;
    // keep the order. The functions are taken by value, and whatever they capture has to live as
    // long as the card may call them.
    void Bind(const Parts& parts, Templates backgrounds, Templates effects,
              std::function<const Engine::Sprite*(const std::string&)> sprites);

    // The optional keeps "no override" apart from an override that is an empty text.
    void Setup(const VictoryBonusConfig& config, const VictoryBonusStep& step, const std::optional<std::string>& labelOverride);
    // The reference points into the card, so copy the id if it must outlast the card or its next
    // setup.
    const std::string& BonusId() const override { return _bonusId; }
    VictoryRevealStyle RevealStyle() const override { return _revealStyle; }
    void PlayReveal(float delay, float duration, float slamDuration) override;
    void PlaySlam(float duration, float delay) override;
    void CompleteAnimations() override;
    // Takes whole seconds as a chrono type, unlike the float seconds of the animation calls.
    void ShowTimer(std::chrono::seconds timeLeft) override;
    void HideTimer();
    void SetLifted(bool lifted) override;
    void MarkDone() override;
    void StopAll();

    bool Done() const { return _done; }
    float Lift() const { return _lift; }
    // The lift is a fraction, so the card counts as lifted past the midpoint: 0.5 is still down,
    // 0.51 is up.
    bool Lifted() const { return _lift > 0.5f; }
    float Unit() const;
    Engine::RectTransform* Rect() const override;
    Engine::GameObject* BackgroundInstance() const { return _backgroundInstance.Get(); }
    const std::string& Tag() const;

    // Smoothstep, flat at both ends so that motion starts and stops without a jerk: 0.25 gives
    // 0.0625 * 2.5 = 0.156, and 0.5 gives 0.5. It does not clamp, and 2 would give -4, so pass
    // values from 0 to 1.
    static float Smooth(float u) { return u * u * (3 - 2 * u); }
    static Pose RevealFrame(float t);
    static Pose ZapFrame(float t);
    static Pose SlamFrame(float t);
    static std::string TagText(const VictoryBonusStep& step);

    void OnDisable() override;

private:
    void SetupBackground(const std::string& key);
    void ApplyIdleEffect(const std::string& key);
    void HideIdleEffect();
    void ApplyLift();
    void ApplyGlow();
    void ApplyPose(const Pose& pose);
    void SetVisualAlpha(float alpha);
    Engine::Tween Keep(Engine::Tween tween);
    Engine::TweenManager* Tweens() const;

    Engine::Ref<Engine::RectTransform> _visual;
    Engine::Ref<Engine::CanvasGroup> _visualGroup, _badgeGroup;
    Engine::Ref<Engine::GameObject> _backgroundRoot, _check, _effectAnchor, _timerRoot;
    Engine::Ref<Engine::Image> _glow, _badgeIcon, _dim;
    Engine::Ref<Engine::Text> _tag, _label;
    Engine::Ref<Frostmere::Utility::CountdownTimerLabel> _timer;
    // UiTextLabel is forward declared above, and a unique_ptr needs the full type where it
    // deletes. Keeping the constructor and destructor out of the class body leaves that to the
    // source that defines them.
    std::unique_ptr<Frostmere::Utility::UiTextLabel> _timerLabel;
    std::vector<Engine::Tween> _tweens;
    std::string _backgroundSource, _effectSource;
    Engine::Ref<Engine::GameObject> _backgroundInstance, _effectInstance;
    Templates _backgrounds, _effects;
    std::function<const Engine::Sprite*(const std::string&)> _sprites;
    float _lift = 0;
    bool _done = false;
    std::string _bonusId;
    VictoryRevealStyle _revealStyle = VictoryRevealStyle::Pop;
};

} // namespace Frostmere::Runtime::UI::GameOver
