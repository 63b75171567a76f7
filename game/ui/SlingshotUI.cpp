/*
 * Runs the launch screen while it is open, from two sources: launch events on the event bus and
 * the multiplier service's Changed signal. SlingshotUI decides on enable whether tickets are in
 * play, then shows the widget and binds it to the service, while force events move the
 * speedometer. The widget's buttons change only the service; the new value comes back through
 * Refresh, which passes it to the stack animation, the texts and the sparkle effect. With a stack,
 * the multiplier label waits for the animation's Landed signal. Subscriptions last from OnEnable
 * to OnDisable, and the widget also drops its service there, so it must be bound again after each
 * enable.
 */
#include "game/ui/SlingshotUI.h"
#include "game/ui/MultiplierEffect.h"
#include "game/ui/TicketMultiplierCurrencyAnimation.h"
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/ITicketMultiplierService.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

// maxSpeed must be above zero, since SetSpeed divides by it.
void SpeedometerUI::Setup(Engine::Image* fill, Engine::Text* text, float maxFill, float maxSpeed) {
    _fill = fill;
    _text = text;
    _maxFill = maxFill;
    _maxSpeed = maxSpeed;
}

void SpeedometerUI::SetSpeed(float speed) {
    // The label's first text is the format, and the line below overwrites it with a number, so it
    // is saved once. A later Setup with another label keeps the saved format.
    if (!_formatKnown && _text) {
        _format = _text->GetText();
        _formatKnown = true;
    }
    // The number is not limited but the fill is: with a maximum of 100, a speed of 140 reads "140"
    // on a full gauge, and 62.5 reads "62" with 0.625 of the fill.
    if (auto* text = _text.Get()) text->SetText(UI::FormatNumbers(_format, {UI::Tweens::RoundHalfEven(speed)}));
    if (auto* fill = _fill.Get()) fill->SetFillAmount(_maxFill * std::clamp(speed / _maxSpeed, 0.0f, 1.0f));
}

} // namespace Frostmere

namespace Frostmere::UI {

void TicketMultiplierWidget::Setup(TweenButton* plus, TweenButton* minus, std::vector<Engine::GameObject*> states,
                                   Engine::Text* ticketCount, Engine::Text* multiplierLabel) {
    _plusButton = plus;
    _minusButton = minus;
    _states = std::move(states);
    _ticketCount = ticketCount;
    _multiplierLabel = multiplierLabel;
}

float TicketMultiplierWidget::Opacity() {
    auto* group = GetGameObject().GetComponent<Engine::CanvasGroup>();
    // No group means the widget has not been hidden yet, because HideNow adds the group on first
    // use; that counts as fully opaque.
    return group ? group->Alpha() : 1.0f;
}

void TicketMultiplierWidget::Bind(ITicketMultiplierService* service) {
    // Binding the same service again only refreshes, so SlingshotUI can call this at every change.
    // For a new service, -1 marks that no value has been shown, which keeps its first value from
    // animating.
    if (service != _service) {
        Unbind();
        _lastMultiplier = -1;
        _service = service;
        if (_service) _changedConnection = _service->Changed().Add([this] { Refresh(); });
    }
    Refresh();
}

void TicketMultiplierWidget::Unbind() {
    // The connection goes first, as its callback captures this widget and reads _service.
    _changedConnection.Release();
    _service = nullptr;
}

void TicketMultiplierWidget::SetCurrencyAnimation(TicketMultiplierCurrencyAnimation* animation) {
    _currencyAnimation = animation;
}

void TicketMultiplierWidget::Refresh() {
    // Without a service the widget shows 1 and both buttons are disabled.
    const int current = _service ? _service->CurrentMultiplier() : 1;
    auto* animation = _currencyAnimation.Get();
    // The stack moves only if a value was shown before: going from -1 to 3 snaps, going from 2 to
    // 3 animates.
    if (animation) animation->SetMultiplier(current, _lastMultiplier > 0);
    else
        for (std::size_t i = 0; i < _states.size(); ++i) _states[i]->SetActive(current == static_cast<int>(i) + 1);
    if (auto* plus = _plusButton.Get()) plus->SetInteractable(_service && _service->CanIncrease());
    if (auto* minus = _minusButton.Get()) minus->SetInteractable(_service && _service->CanDecrease());
    if (auto* count = _ticketCount.Get()) count->SetText(std::to_string(current));
    // With the stack the label changes when the new ticket lands.
    if (!animation || !IsActiveAndEnabled())
        if (auto* label = _multiplierLabel.Get()) label->SetText("x" + std::to_string(current));
    // The effect animates on a rise only: 2 to 3 does, 3 to 2 and -1 to 3 do not. _lastMultiplier
    // must be updated after this comparison.
    SyncEffect(current, _lastMultiplier > 0 && _lastMultiplier < current);
    _lastMultiplier = current;
}

void TicketMultiplierWidget::SyncEffect(int current, bool animate) {
    bool reselected = false;
    // The selection is redone after each enable and whenever _multiplierEffect points elsewhere,
    // for example after Inject. The outgoing effect is switched off here because it may lie
    // outside the widget, where the search below would not find it.
    if (!_effectSelectionInitialized || _selectedEffect.Get() != _multiplierEffect.Get()) {
        _effectSelectionInitialized = true;
        if (auto* previous = _selectedEffect.Get(); previous && previous != _multiplierEffect.Get())
            previous->GetGameObject().SetActive(false);
        _selectedEffect = _multiplierEffect;
        reselected = true;
        // Any other effect below the widget (not nested in one) is switched off.
        std::vector<IMultiplierEffect*> all;
        GetGameObject().GetComponentsInChildren<IMultiplierEffect>(all, true);
        for (auto* c : all) {
            if (c == _selectedEffect.Get()) continue;
            bool nested = false;
            // Climbs from the effect towards the widget, looking for another effect on the way. A
            // nested one is left as it is: it belongs to the outer effect and is hidden or shown
            // with it.
            for (auto* p = c->GetGameObject().Parent(); p && p != &GetGameObject(); p = p->Parent())
                for (auto* other : all)
                    if (&other->GetGameObject() == p) nested = true;
            if (!nested && c->GetGameObject().ActiveSelf()) c->GetGameObject().SetActive(false);
        }
    }
    IMultiplierEffect* effect = _selectedEffect.Get();
    if (!effect) return;
    // An inactive effect gets its value before it is switched on, so it does not appear with an
    // old one, and it does not animate.
    if (!effect->GetGameObject().ActiveSelf()) {
        effect->SetMultiplier(current, false);
        effect->GetGameObject().SetActive(true);
        return;
    }
    if (!reselected && effect->Multiplier() == current) return;
    // A newly selected effect takes the value even if it already holds it, but without animation,
    // as a change of effect is not a rise.
    effect->SetMultiplier(current, animate && !reselected);
}

void TicketMultiplierWidget::Inject(Engine::Container& container) {
    if (auto* effect = container.TryResolve<IMultiplierEffect>()) _multiplierEffect = effect;
}

void TicketMultiplierWidget::Update() {
    // Catches an effect assigned or destroyed after OnEnable. On other frames this is just a
    // comparison.
    if (!_effectSelectionInitialized || _selectedEffect.Get() != _multiplierEffect.Get())
        SyncEffect(_service ? _service->CurrentMultiplier() : 1, false);
}

void TicketMultiplierWidget::OnLanded(int multiplier) {
    if (auto* label = _multiplierLabel.Get()) label->SetText("x" + std::to_string(multiplier));
}

void TicketMultiplierWidget::StopShake() {
    // The rest position is restored only when a shake is cut short. Otherwise the saved position
    // may be old and would undo a later move of the widget.
    if (!_shakeTween.IsActive()) return;
    _shakeTween.Kill();
    if (auto* rect = Engine::RectTransform::Of(GetGameObject())) rect->SetAnchoredPosition(_shakeRestPosition);
}

// A bigger stack lands harder: the widget shakes from three tickets up.
void TicketMultiplierWidget::OnPunched(int multiplier) {
    if (multiplier < 3) return;
    // The running shake must stop before the position is read below, or a shaken offset would be
    // saved as the rest position and the widget would drift with each punch.
    StopShake();
    auto* rect = Engine::RectTransform::Of(GetGameObject());
    auto* tweens = Tweens::Of(*this);
    if (!rect || !tweens) return;
    _shakeRestPosition = rect->AnchoredPosition();
    // Multiplier 3 gives t = 0 and 4 or more gives t = 1, so with the default fields the strength
    // is 10 or 30 and the duration 0.28 or 0.4 seconds. Vertical strength is 0.7 of that, 7 or 21.
    const float t = std::clamp(static_cast<float>(multiplier - 3), 0.0f, 1.0f);
    const float strength = _shakeStrength.x + (_shakeStrength.y - _shakeStrength.x) * t;
    const float duration = _shakeDuration.x + (_shakeDuration.y - _shakeDuration.x) * t;
    // The tween's callbacks hold a Ref, not the raw pointer, so they do nothing if the rect is
    // destroyed while the tween runs.
    Engine::Ref<Engine::RectTransform> ref(rect);
    _shakeTween = tweens
                      ->Shake([ref] { return ref ? Engine::Vector3(ref->AnchoredPosition(), 0) : Engine::Vector3(0); },
                              [ref](const Engine::Vector3& v) {
                                  if (ref) ref->SetAnchoredPosition({v.x, v.y});
                              },
                              duration, Engine::Vector3(strength, 0.7f * strength, 0),
                              static_cast<int>(std::lround(_shakeFrequency)))
                      .SetClock(Engine::TweenClock::Real);
}

void TicketMultiplierWidget::OnEnable() {
    if (auto* plus = _plusButton.Get())
        _plusClick = plus->_onClick.AddListener([this] {
            // The click does not touch the texts; they follow from the service's Changed signal.
            // The bounce plays whether or not the value moved.
            if (_service) _service->Increase();
            Bounce();
        });
    if (auto* minus = _minusButton.Get())
        _minusClick = minus->_onClick.AddListener([this] {
            if (_service) _service->Decrease();
            Bounce();
        });
    // Clears what the last visit left behind: the shown value, the launched flag that blocks
    // fading in, and an alpha of 0 from the last pull.
    _lastMultiplier = -1;
    _launched = false;
    _fadeTween.Kill();
    if (auto* group = GetGameObject().GetComponent<Engine::CanvasGroup>()) group->SetAlpha(1);
    _subscriptions.push_back(EventBus<SlingshotLaunchForceChangedEvent>::Register(this, &TicketMultiplierWidget::OnForceChanged));
    _subscriptions.push_back(EventBus<SlingshotLaunchedEvent>::Register(this, &TicketMultiplierWidget::OnLaunched));
    if (auto* animation = _currencyAnimation.Get()) {
        // Connect before calling SetMultiplier: a change without animation lands inside that call,
        // and its Landed signal is what writes the label.
        _landedConnection = animation->Landed.Add([this](int m) { OnLanded(m); });
        _punchedConnection = animation->Punched.Add([this](int m) { OnPunched(m); });
        animation->SetMultiplier(_service ? _service->CurrentMultiplier() : 1, false);
    }
    // Forces a new selection, which also switches back on an effect that OnDisable turned off.
    _effectSelectionInitialized = false;
    SyncEffect(_service ? _service->CurrentMultiplier() : 1, false);
    // The launch screen may have bound the widget just before it woke: what it shows now is the
    // first value, so the next change animates.
    if (_service) _lastMultiplier = _service->CurrentMultiplier();
}

void TicketMultiplierWidget::OnDisable() {
    // An effect out in the scene goes with the widget; one below it goes anyway.
    if (auto* effect = _selectedEffect.Get(); effect && !effect->GetGameObject().IsChildOf(GetGameObject()))
        effect->GetGameObject().SetActive(false);
    _plusClick.Release();
    _minusClick.Release();
    _subscriptions.clear();
    _fadeTween.Kill();
    _bounceTween.Kill(true);
    // The shake is undone here so that the next enable starts from the true rest position.
    StopShake();
    _landedConnection.Release();
    _punchedConnection.Release();
    Unbind();
}

void TicketMultiplierWidget::HideNow() {
    // The fade has to die first, or it would go on raising the alpha set to 0 below.
    _fadeTween.Kill();
    auto* group = GetGameObject().GetComponent<Engine::CanvasGroup>();
    if (!group) group = &GetGameObject().AddComponent<Engine::CanvasGroup>();
    group->SetAlpha(0);
}

void TicketMultiplierWidget::FadeIn() {
    auto* group = GetGameObject().GetComponent<Engine::CanvasGroup>();
    // Zero-force events can repeat, so a running fade is left to finish instead of starting over.
    // With no group there is nothing to bring back.
    if (!group || group->Alpha() >= 1 || _fadeTween.IsActive()) return;
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        group->SetAlpha(1);
        return;
    }
    _fadeTween = Tweens::Alpha(*tweens, *group, 1, _fadeInDuration).SetClock(Engine::TweenClock::Real);
}

void TicketMultiplierWidget::Bounce() {
    auto* tweens = Tweens::Of(*this);
    if (!tweens) return;
    _bounceTween.Kill(true);
    Engine::GameObject* target = _bounceTarget.Get() ? _bounceTarget.Get() : &GetGameObject();
    _bounceTween = Tweens::PunchScale(*tweens, *target, Engine::Vector3(_bounceStrength), _bounceDuration)
                       .SetClock(Engine::TweenClock::Real);
}

void TicketMultiplierWidget::OnForceChanged(const SlingshotLaunchForceChangedEvent& e) {
    // After a successful launch the widget stays hidden whatever the force does, until the next
    // enable or a failed launch resets the flag.
    if (_launched) return;
    // Any force hides the widget at once; a force back at zero means the pull was given up, so it
    // fades in.
    if (glm::length(e.launchForce) > 0) HideNow();
    else FadeIn();
}

void TicketMultiplierWidget::OnLaunched(const SlingshotLaunchedEvent& e) {
    _launched = e.isSuccess;
    if (e.isSuccess) HideNow();
    else FadeIn();
}

void SlingshotUI::Construct(IGameFlow* gameManager, const TicketsFeatureConfig* ticketsFeatureConfig,
                            const IAttemptTracker* attemptTracker, const ILevelsProgressionTracker* levelsProgressionTracker,
                            ITicketMultiplierService* ticketMultiplierService) {
    _gameManager = gameManager;
    _ticketsFeatureConfig = ticketsFeatureConfig;
    _attemptTracker = attemptTracker;
    _levelsProgressionTracker = levelsProgressionTracker;
    _ticketMultiplierService = ticketMultiplierService;
}

void SlingshotUI::Inject(Engine::Container& container) {
    // The economy's tickets switch, or the interface's default that keeps tickets off. Optional: the
    // multiplier is the economy's; without it the launch has none.
    Construct(&container.Resolve<IGameFlow>(), &container.Resolve<TicketsFeatureConfig>(), &container.Resolve<IAttemptTracker>(),
              &container.Resolve<ILevelsProgressionTracker>(), container.TryResolve<ITicketMultiplierService>());
}

void SlingshotUI::Setup(Engine::GameObject* ticketsBlock, TicketMultiplierWidget* widget, SpeedometerUI* speedometer) {
    // These are raw pointers, each tested for null before use, and the objects must outlive this
    // component's use of them.
    _ticketsGO = ticketsBlock;
    _ticketMultiplierWidget = widget;
    _launchSpeedometer = speedometer;
}

void SlingshotUI::onClickBack() {
    if (_gameManager) _gameManager->SetState(GameState::Menu, false);
}

void SlingshotUI::OnEnable() {
    const int level = _levelsProgressionTracker ? _levelsProgressionTracker->OverallLevelNumber() : 1;
    // The flag is worked out once per enable, so a change of level shows only when the screen is
    // opened again. With no tracker the level counts as 1.
    _isTicketsFeatureActive = _ticketsFeatureConfig && _ticketsFeatureConfig->IsTicketsFeatureActive(level);
    const int attempts = _attemptTracker ? _attemptTracker->TotalAttempts() : 0;
    // The block stays hidden until one attempt has been made, even with the feature active. The
    // widget sits below this block, so it is hidden along with it.
    if (_ticketsGO) _ticketsGO->SetActive(attempts > 0 && _isTicketsFeatureActive);
    RefreshWidgetSlot();
    if (_ticketMultiplierService) _changedConnection = _ticketMultiplierService->Changed().Add([this] { RefreshWidgetSlot(); });
    if (_launchSpeedometer) _launchSpeedometer->SetSpeed(0);
    _subscriptions.push_back(EventBus<SlingshotLaunchForceChangedEvent>::Register(this, &SlingshotUI::OnForceChanged));
}

void SlingshotUI::OnDisable() {
    _changedConnection.Release();
    _subscriptions.clear();
}

void SlingshotUI::RefreshWidgetSlot() {
    if (!_ticketMultiplierWidget) return;
    const bool shown = _isTicketsFeatureActive && _ticketMultiplierService && _ticketMultiplierService->IsAvailable();
    // Activate before binding: hiding runs the widget's OnDisable, which drops its service, so
    // each showing needs a new Bind. With the same service still bound, Bind only refreshes.
    _ticketMultiplierWidget->GetGameObject().SetActive(shown);
    if (shown) _ticketMultiplierWidget->Bind(_ticketMultiplierService);
}

void SlingshotUI::OnForceChanged(const SlingshotLaunchForceChangedEvent& e) {
    const float x = e.launchForce.x;
    // Upward force is ignored: (0.3, -0.4) gives a speed of 50, while (0.3, 0.4) counts only the
    // sideways part and gives 30.
    const float y = e.launchForce.y > 0 ? 0 : e.launchForce.y;
    if (_launchSpeedometer) _launchSpeedometer->SetSpeed(std::max(0.0f, 100.0f * std::sqrt(x * x + y * y)));
}

} // namespace Frostmere::UI
