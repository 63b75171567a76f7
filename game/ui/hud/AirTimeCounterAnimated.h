#pragma once
// The lively air-time counter: the flight's coins between four arrows that slide in, pulse and
// shake, coloured by tier, punched as the reward grows, and a burst when it reaches the top tier.
// It stays a while after the landing, so a quick next flight carries on in the same display.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <array>
#include <utility>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
struct AirTimeUpdatedEvent;
struct AirTimeEndedEvent;
} // namespace Frostmere

namespace Frostmere::UI {

class AirTimeCounterUI_B final : public Engine::Component {
public:
    struct Parts {
        Engine::Text* Label = nullptr;
        Engine::Image* TitleLogo = nullptr;
        Engine::CanvasGroup* Arrows = nullptr;
        Engine::Image *LeftInner = nullptr, *LeftOuter = nullptr, *RightInner = nullptr, *RightOuter = nullptr;
    };
    const char* TypeName() const override { return "AirTimeCounterUI_B"; }
    void Setup(const Parts& parts, std::vector<std::string> timeLabels);

    float _fadeDuration = 0.5f, _fadedScale = 0.75f, _minShowDuration = 2;
    float _labelPunchStrength = 15, _labelPunchDuration = 0.5f, _arrowPunchScale = 0.2f, _titlePunchScale = 0.1f;
    float _punchBaseDuration = 0.25f, _arrowSlideOffset = 200, _arrowSlideDuration = 0.35f, _arrowStagger = 0.05f;
    float _softIntroSlide = 20, _softIntroDuration = 0.18f, _arrowShakeStrength = 10, _arrowShakeDuration = 0.25f;
    float _arrowPulseScale = 0.05f, _arrowPulseInterval = 0.6f, _arrowPulseDuration = 0.25f;
    int _tier1 = 50, _tier2 = 100, _tier3 = 150;
    // The label's colour per tier; none draws it opaque white.
    std::array<std::optional<Engine::Color>, 4> _tierColors{};
    float _crazyBurstExtra = 0.35f, _crazyBurstDuration = 0.3f;

    int TierOf(int reward) const;
    void UpdateLabel(int reward);
    void FadeNow();
    bool Shown() const { return _shown; }
    bool WaitingToHide() const { return _waitingToHide; }
    int CurrentTier() const { return _currentTier; }
    int Bursts() const { return _bursts; }
    int IncrementPunches() const { return _incrementPunches; }
    int FullIntros() const { return _fullIntros; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnAirTimeUpdate(const AirTimeUpdatedEvent& e);
    void OnAirTimeEnded(const AirTimeEndedEvent& e);
    void ShowFullIntro();
    void PlaySoftIntro();
    void StartArrowPulse();
    void ApplyTierColor(int tier);
    void PlayCrazyBurst();
    void PlayIncrementPunch();
    void FadeOut();
    void ResetVisualState();
    void PunchScale(Engine::GameObject* target, float strength, float duration);
    void Shake(Engine::GameObject* target, float degrees, float duration);
    void SlideArrow(int arrow, float offset, int index);
    void SoftSlide(int arrow);
    float Now() const;
    std::array<Engine::Image*, 4> ArrowImages() const;

    Engine::Ref<Engine::Text> _label;
    Engine::Ref<Engine::Image> _titleLogo;
    Engine::Ref<Engine::CanvasGroup> _arrowsGroup;
    // Left outer, left inner, right inner, right outer: the order they slide in.
    std::array<Engine::Ref<Engine::Image>, 4> _arrows;
    std::array<Engine::Vector2, 4> _arrowEnds{};
    std::vector<std::string> _timeLabels{"+{0}"};
    float _showTimestamp = 0;
    bool _waitingToHide = false, _shown = false;
    int _currentTier = 0, _lastReward = 0, _bursts = 0, _incrementPunches = 0, _fullIntros = 0;
    Engine::Sequence _sequence;
    Engine::Tween _pulse, _hideCheck;
    std::vector<std::pair<Engine::Ref<Engine::GameObject>, Engine::Tween>> _shakes;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::UI
