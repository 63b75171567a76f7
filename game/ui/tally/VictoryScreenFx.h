#pragma once
// The tally's punch: full-screen flashes, screen shakes, spark-and-ring bursts and rising
// multiplier stamps; the chip that arcs from a card into a box; and the box's answer when a chip
// lands. They decide nothing about the flow, and everything runs on real time. Under reduced
// motion only the haptics remain.
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/ui/tally/VictoryItemPool.h"
#include "game/ui/tally/VictoryTally.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Frostmere::Runtime::UI::GameOver {

// What one bonus step's impact plays: the flash, the shake and whether a burst and stamp follow.
struct VictoryImpactPlan {
    float FlashAlpha = 0, FlashDuration = 0, ShakeMagnitude = 0, ShakeDuration = 0;
    bool Burst = false, Stamp = false;
};

class VictoryScreenFx final : public Engine::Component {
public:
    static constexpr float DesignWidth = 360, StampDuration = 0.9f, ShakeFrequency = 20, StampMinExtra = 1;
    static constexpr float StrongFlashAlpha = 0.85f, StrongFlashDuration = 0.34f, SoftFlashAlpha = 0.15f;
    static constexpr float SoftFlashPerExtra = 0.05f, SoftFlashDuration = 0.22f, StrongShake = 9, StrongShakeDuration = 0.46f;
    static constexpr float SoftShake = 2, SoftShakePerExtra = 1.2f, SoftShakeDuration = 0.3f;
    static constexpr float PopFlashAlpha = 0.25f, PopFlashDuration = 0.18f, PopShake = 3, PopShakeDuration = 0.25f;
    static constexpr float BurstSparkTemplateSize = 40, BurstRingTemplateSize = 100, BurstSparkGrowPortion = 0.2f;
    static constexpr float BurstSparkPeakScale = 1.15f, BurstFadeStart = 0.5f, BurstRingStartScale = 0.3f;

    struct Spark {
        Engine::Ref<Engine::Image> Image;
        Engine::Vector2 Direction{1, 0};
        float Distance = 0, Size = 1, Spin = 0;
    };
    using ImageFactory = std::function<Engine::Image&(Engine::GameObject& parent)>;
    using TextFactory = std::function<Engine::Text&(Engine::GameObject& parent)>;

    const char* TypeName() const override { return "VictoryScreenFx"; }
    void Setup(Engine::Image* flash, Engine::RectTransform* shakeTarget, Engine::RectTransform& stampLayer,
               TextFactory stampTemplate, ImageFactory sparkTemplate, ImageFactory ringTemplate);

    static VictoryImpactPlan PlanImpact(const VictoryBonusConfig& config, const VictoryBonusStep& step, bool strong);
    void PlayImpact(const VictoryBonusConfig& config, Engine::RectTransform* card, const VictoryBonusStep& step, bool strong);
    void PlayPop(const VictoryBonusConfig& config);
    void Flash(Engine::Color color, float alpha, float duration);
    void Shake(float magnitude, float duration);
    void StopShake();
    void PlayBurst(Engine::Vector2 worldPosition, Engine::Color sparkColor, Engine::Color ringColor, float intensity, float scale,
                   float countScale);
    void Stamp(const std::string& text, Engine::Color color, Engine::Vector2 worldAnchor);

    // Screen units per design unit: the stamp layer's width over 360, at least 1.
    float Unit() const;
    static float UnitFor(float width) { return width > DesignWidth ? width / DesignWidth : 1.0f; }
    static int SparkCount(int sparkCount, float intensity, float countScale);
    int ActiveSparks() const { return static_cast<int>(_sparkPool ? _sparkPool->Active().size() : 0); }
    int ActiveStamps() const { return static_cast<int>(_stampPool ? _stampPool->Active().size() : 0); }

    int _burstSparkCount = 18;
    float _burstDistance = 150, _burstDuration = 0.6f, _burstSparkSize = 42, _burstRingSize = 360;

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::TweenManager* Tweens() const;

    Engine::Ref<Engine::Image> _flash;
    Engine::Ref<Engine::RectTransform> _shakeTarget, _stampLayer;
    TextFactory _stampTemplate;
    ImageFactory _sparkTemplate, _ringTemplate;
    std::unique_ptr<VictoryItemPool<Engine::Image>> _sparkPool, _ringPool;
    std::unique_ptr<VictoryItemPool<Engine::Text>> _stampPool;
    Engine::Tween _flashTween, _shakeTween;
    Engine::Vector2 _shakeRestPosition{0, 0};
    bool _hasShakeRest = false;
    Engine::Random _random{0x51a4u};
};

// The chip template of the view: "+amount" with an icon, flown from a card into a box.
class VictoryFlyingChip final : public Engine::Component {
public:
    static constexpr float DesignWidth = 360, LiftOffset = 34, ArcPortion = 0.28f, ApproachExponent = 2.4f;
    static constexpr float LandingStart = 0.8f, ApproachEndScale = 0.85f, LandingFadeStart = 0.55f, BackOvershoot = 1.70158f;

    struct Frame {
        Engine::Vector2 Position{0, 0};
        float Scale = 0, Alpha = 0;
    };

    const char* TypeName() const override { return "VictoryFlyingChip"; }
    void Bind(Engine::CanvasGroup& group, Engine::Image& icon, Engine::Text& label);
    void Setup(const Engine::Sprite* icon, std::int32_t amount);
    // onLandingStart gets the landing's length in seconds, once.
    Engine::Tween Fly(Engine::RectTransform& space, Engine::Vector2 fromWorld, Engine::Vector2 toWorld, float duration,
                      std::function<void(float)> onLandingStart);
    static Engine::Vector2 WorldCenter(const Engine::RectTransform& rect);
    static float EaseInBack(float u);
    static Frame Evaluate(float t, Engine::Vector2 from, Engine::Vector2 mid, Engine::Vector2 to);

private:
    void Apply(const Frame& frame);

    Engine::Ref<Engine::CanvasGroup> _group;
    Engine::Ref<Engine::Image> _icon;
    Engine::Ref<Engine::Text> _label;
};

// Owned by the view: a box's punch when a chip lands, and a burst where a total arrives.
class VictoryLandingImpact {
public:
    static constexpr float PunchDuration = 0.38f, TextPunch = 0.35f, TextFlashDuration = 0.35f, BurstDelayPortion = 0.6f;
    static constexpr float BurstScale = 0.5f, BurstCountScale = 0.5f, Shake = 2, ShakeDuration = 0.14f;
    static constexpr float HudBurstScale = 0.6f, HudBurstCountScale = 0.6f;
    static inline const Engine::Vector3 BoxPunch{0.2f, -0.13f, 0};

    // The box (punched) and its number (punched and flashed) for coins and gems.
    struct Box {
        Engine::GameObject* Root = nullptr;
        Engine::Text* Number = nullptr;
    };
    VictoryLandingImpact(VictoryScreenFx* fx, Box coinBox, Box gemBox, Engine::Color coinTint, Engine::Color gemTint,
                         std::function<void()> lightHaptic = {});
    void PlayChip(bool isGem, float landingSeconds);
    void PlayHud(const Engine::RectTransform& target, bool isGem);
    void Stop();

private:
    Engine::Ref<VictoryScreenFx> _fx;
    std::array<Engine::Ref<Engine::GameObject>, 2> _boxes;
    std::array<Engine::Ref<Engine::Text>, 2> _numbers;
    std::array<Engine::Color, 2> _tints;
    std::array<Engine::Tween, 2> _boxPunch, _textPunch, _textFlash;
    std::array<Engine::Color, 2> _textBaseColor{};
    std::array<bool, 2> _hasTextBaseColor{false, false};
    std::function<void()> _haptic;
};

} // namespace Frostmere::Runtime::UI::GameOver
