#pragma once
// The launch screen of the Slingshot state: the speedometer shows the pull's force, the tickets
// block and the ticket multiplier widget show once the tickets feature is active, and the back
// button returns to the menu.
#include "game/ui/TicketMultiplierCurrencyAnimation.h"
#include "game/ui/TweenButton.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/vfx/IMultiplierEffect.h"

#include <string>
#include <vector>

namespace Engine {
class Button;
class CanvasGroup;
} // namespace Engine

namespace Frostmere {
class IAttemptTracker;
class ILevelsProgressionTracker;
class TicketsFeatureConfig;
struct SlingshotLaunchForceChangedEvent;
struct SlingshotLaunchedEvent;

// A gauge with a number: the launch speedometer, and the HUD's speed gauge.
class SpeedometerUI final : public Engine::Component {
public:
    const char* TypeName() const override { return "SpeedometerUI"; }
    void Setup(Engine::Image* fill, Engine::Text* text, float maxFill, float maxSpeed);
    void SetSpeed(float speed);

private:
    Engine::Ref<Engine::Image> _fill;
    Engine::Ref<Engine::Text> _text;
    float _maxFill = 1;
    float _maxSpeed = 100;
    std::string _format;
    bool _formatKnown = false;
};

} // namespace Frostmere

namespace Frostmere::UI {

class IGameFlow;
class ITicketMultiplierService;

class TicketMultiplierWidget final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "TicketMultiplierWidget"; }
    // The scene's own multiplier effect, where the world has one, takes the place of the widget's.
    void Inject(Engine::Container& container) override;
    void Setup(TweenButton* plus, TweenButton* minus, std::vector<Engine::GameObject*> states, Engine::Text* ticketCount,
               Engine::Text* multiplierLabel);
    // The animated ticket stack; without it the state objects show the value.
    void SetCurrencyAnimation(TicketMultiplierCurrencyAnimation* animation);
    float _fadeInDuration = 0.25f;
    Engine::Ref<Engine::GameObject> _bounceTarget; // the widget itself when empty
    float _bounceStrength = 0.25f;
    float _bounceDuration = 0.35f;
    Engine::Vector2 _shakeStrength{10, 30};   // at multiplier 3, and at 4 or more
    Engine::Vector2 _shakeDuration{0.28f, 0.4f};
    float _shakeFrequency = 22;
    bool IsShaking() const { return _shakeTween.IsActive(); }
    // The effect kept in step with the value: below the widget or a scene instance elsewhere
    // (shown only while the widget is).
    Engine::Ref<IMultiplierEffect> _multiplierEffect;
    IMultiplierEffect* SelectedEffect() const { return _selectedEffect.Get(); }

    void Bind(ITicketMultiplierService* service);
    void Refresh();
    float Opacity();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SyncEffect(int current, bool animate);
    void OnForceChanged(const SlingshotLaunchForceChangedEvent& e);
    void OnLaunched(const SlingshotLaunchedEvent& e);
    void FadeIn();
    void HideNow();
    void Bounce();
    void Unbind();
    void OnLanded(int multiplier);
    void OnPunched(int multiplier);
    void StopShake();

    Engine::Ref<TweenButton> _plusButton, _minusButton;
    std::vector<Engine::GameObject*> _states;
    Engine::Ref<Engine::Text> _ticketCount, _multiplierLabel;
    ITicketMultiplierService* _service = nullptr;
    Engine::Connection _changedConnection;
    Engine::Connection _plusClick, _minusClick;
    int _lastMultiplier = -1;
    bool _launched = false;
    Engine::Ref<IMultiplierEffect> _selectedEffect;
    bool _effectSelectionInitialized = false;
    Engine::Ref<TicketMultiplierCurrencyAnimation> _currencyAnimation;
    Engine::Connection _landedConnection, _punchedConnection;
    Engine::Vector2 _shakeRestPosition{0, 0};
    Engine::Tween _fadeTween, _bounceTween, _shakeTween;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

class SlingshotUI final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "SlingshotUI"; }
    void Construct(IGameFlow* gameManager, const TicketsFeatureConfig* ticketsFeatureConfig,
                   const IAttemptTracker* attemptTracker, const ILevelsProgressionTracker* levelsProgressionTracker,
                   ITicketMultiplierService* ticketMultiplierService);
    void Inject(Engine::Container& container) override;
    void Setup(Engine::GameObject* ticketsBlock, TicketMultiplierWidget* widget, SpeedometerUI* speedometer);

    void onClickBack();
    bool IsTicketsFeatureActive() const { return _isTicketsFeatureActive; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void RefreshWidgetSlot();
    void OnForceChanged(const SlingshotLaunchForceChangedEvent& e);

    Engine::GameObject* _ticketsGO = nullptr;
    TicketMultiplierWidget* _ticketMultiplierWidget = nullptr;
    SpeedometerUI* _launchSpeedometer = nullptr;
    IGameFlow* _gameManager = nullptr;
    const TicketsFeatureConfig* _ticketsFeatureConfig = nullptr;
    const IAttemptTracker* _attemptTracker = nullptr;
    const ILevelsProgressionTracker* _levelsProgressionTracker = nullptr;
    ITicketMultiplierService* _ticketMultiplierService = nullptr;
    bool _isTicketsFeatureActive = false;
    Engine::Connection _changedConnection;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::UI
