#pragma once
// The run HUD's count of the coins the current flight is earning: it pops in when the flight's
// reward turns positive, follows it, and fades after the landing.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace Frostmere {
struct AirTimeUpdatedEvent;
struct AirTimeEndedEvent;
} // namespace Frostmere

namespace Frostmere::UI {

class AirTimeCounterUI final : public Engine::Component {
public:
    const char* TypeName() const override { return "AirTimeCounterUI"; }
    // The icon beside the label is the income currency's, drawn by the screen.
    void Setup(Engine::Text* label, Engine::CanvasGroup* root, std::vector<std::string> timeLabels);

    float _fadeDuration = 0.5f;
    float _fadeDelay = 1.0f;
    float _fadedScale = 0.75f;
    float _punchDuration = 0.5f;
    float _punchStrength = 15.0f;

    // The colour tier of a flight's reward: 0 below tier1, 1 from tier1, 2 from tier2, 3 from tier3.
    static int Tier(int reward, int tier1 = 50, int tier2 = 100, int tier3 = 150);
    void UpdateLabel(int reward);
    void FadeNow();
    bool Shown() const { return _shown; }
    int Punches() const { return _punches; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnAirTimeUpdate(const AirTimeUpdatedEvent& e);
    void OnAirTimeEnded(const AirTimeEndedEvent& e);
    void Show();
    void StartSequence(float alpha, float scale, float delay);

    Engine::Ref<Engine::Text> _label;
    Engine::Ref<Engine::CanvasGroup> _root;
    std::vector<std::string> _timeLabels{"+{0}"};
    bool _shown = false;
    int _prevFormatIndex = -1;
    int _punches = 0;
    Engine::Sequence _sequence;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

// Which air-time counter the run HUD holds: the plain one on the event levels, the animated one
// everywhere else; chosen each time the HUD shows.
class AirTimeCounterChoice final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "AirTimeCounterChoice"; }
    void Inject(Engine::Container& container) override;
    void Setup(Engine::GameObject* animated, Engine::GameObject* plain);
    void SetEventLevelActive(std::function<bool()> query) { _isEventLevelActive = std::move(query); }
    void OnEnable() override;

private:
    // Children of the HUD, which lives as long as they do.
    Engine::GameObject* _animated = nullptr;
    Engine::GameObject* _plain = nullptr;
    std::function<bool()> _isEventLevelActive;
};

} // namespace Frostmere::UI
