/*
 * Shows and hides one-time hints by switching their content objects, and passes the legacy
 * tutorial manager's requests on to hint windows. Tutorial::SetActive is the hub: it flips the
 * content, asks the group, if there is one, for the slot, then runs the hook in which the hints
 * take or release their subscriptions. Completing a hint stores a flag under its Key, which
 * OnEnable reads back so that the hint is not raised again. Hooks and the group call SetActive
 * from inside SetActive; the nesting ends because a value already in effect returns at once.
 */
#include "game/ui/tutorials/Tutorials.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/run/RunInterfaces.h"
#include "game/run/player/TutorialManagerLegacy.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/input/InputManager.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/TweenWindow.h"

#include <cmath>

namespace Frostmere::Tutorials {

bool Tutorial::Shown() const {
    auto* content = _content.Get();
    return content && content->ActiveSelf();
}

// Content left active gets its hook run again here, which renews the subscriptions that OnDisable
// dropped.
void Tutorial::OnEnable() {
    if (Shown()) OnSetActive();
}

void Tutorial::OnDisable() {
    // The content keeps its state for the next enable.
    if (Shown()) OnSetDeactive();
}

void Tutorial::SetActive(bool value) {
    auto* content = _content.Get();
    if (!content || content->ActiveSelf() == value) return;
    content->SetActive(value);
    if (_group) {
        if (value) {
            // A refusal has already hidden this hint again.
            if (!_group->SetActive(this)) return;
        } else {
            _group->SetDeactive(this);
        }
    }
    // Under an inactive parent the show hook waits for OnEnable, while the hide hook runs
    // regardless so that subscriptions are released.
    if (GetGameObject().ActiveInHierarchy() || !value) {
        if (value) OnSetActive();
        else OnSetDeactive();
    }
}

// With the current hint at sibling index 0, a request from index 2 is refused; with the indexes
// swapped, the newcomer takes over. Equal indexes also favour the newcomer.
bool TutorialGroup::SetActive(Tutorial* tutorial) {
    if (tutorial == _current) return true;
    if (_current) {
        // The hint placed first among the siblings has priority.
        if (_current->GetGameObject().SiblingIndex() < tutorial->GetGameObject().SiblingIndex()) {
            tutorial->SetActive(false);
            return false;
        }
        // This call comes back through SetDeactive and clears _current, so the new hint must be
        // stored after it.
        _current->SetActive(false);
    }
    _current = tutorial;
    return true;
}

void TutorialGroup::SetDeactive(Tutorial* tutorial) {
    if (tutorial == _current) _current = nullptr;
}

void TutorialGroup::OnDisable() {
    Tutorial* current = _current;
    _current = nullptr;
    if (current) current->SetActive(false);
}

void MoveTutorial::Inject(Engine::Container& container) { Construct(&container.Resolve<InputManager>()); }

void MoveTutorial::OnEnable() {
    Tutorial::OnEnable();
    _completed = LocalStorage::GetBool(Key, false);
    if (_completed) return;
    SetActive(true);
    RestartAnimation();
}

void MoveTutorial::OnSetActive() {
    // Without an input manager the hint stays visible but cannot complete, since nothing reports
    // the stick.
    if (_completed || !_inputManager) return;
    _moved = _inputManager->OnStickMoved.Add([this](Engine::Vector2 v) { OnMove(v); });
    _pressed = _inputManager->OnStickPressed.Add([this](bool pressed) { OnStick(pressed); });
    SetActive(true);
}

void MoveTutorial::OnSetDeactive() {
    if (auto* group = _canvasGroup.Get()) group->SetAlpha(1);
    _moved.Release();
    _pressed.Release();
}

void MoveTutorial::OnMove(Engine::Vector2 v) {
    if (glm::length(v) == 0) return;
    // Set before hiding, and saved at once, so neither a later show nor the next enable subscribes
    // again.
    _completed = true;
    LocalStorage::SetBool(Key, true);
    SetActive(false);
}

void MoveTutorial::OnStick(bool pressed) {
    if (pressed) return;
    if (auto* group = _canvasGroup.Get()) group->SetAlpha(1);
    RestartAnimation();
}

void MoveTutorial::RestartAnimation() {
    _animationTime = 0;
    // Centre matches the sine at time 0, so the swing resumes without a jump. With the defaults
    // the hand reaches 90 at 0.35 s, 0 at 0.7 s and -90 at 1.05 s.
    if (auto* hand = _hand.Get()) hand->SetAnchoredPosition({0, hand->AnchoredPosition().y});
}

void MoveTutorial::Update() {
    if (!Shown()) return;
    // Real time: the hint keeps swinging while the ice hint slows the game.
    _animationTime += GetTime().UnscaledDeltaTime();
    if (auto* hand = _hand.Get())
        hand->SetAnchoredPosition({_swing * std::sin(6.2831853f * _animationTime / _period), hand->AnchoredPosition().y});
}

void BoosterTutorial::Inject(Engine::Container& container) { Construct(&container.Resolve<IRunUpgrades>()); }

void BoosterTutorial::OnEnable() {
    Tutorial::OnEnable();
    _completed = LocalStorage::GetBool(Key, false);
    if (!_completed) Refresh();
}

void BoosterTutorial::Refresh() {
    if (_completed) {
        SetActive(false);
        return;
    }
    // The level is read only at this moment, and missing upgrades count as not owned.
    SetActive(_booster && _booster->Level(UpgradeType::Booster) > 0);
}

void BoosterTutorial::OnSetActive() {
    if (_completed || !_featureEnabled) {
        SetActive(false);
        return;
    }
    // Registered before Refresh, because Refresh may hide the hint again and the hide hook must
    // find this connection to release it.
    _boosterState = EventBus<BoosterStateChangedEvent>::Register(this, &BoosterTutorial::OnBoosterStateChange);
    Refresh();
}

void BoosterTutorial::OnSetDeactive() { _boosterState.Release(); }

void BoosterTutorial::OnBoosterStateChange(const BoosterStateChangedEvent& e) {
    if (e.state != BoosterState::Active) return;
    _completed = true;
    LocalStorage::SetBool(Key, true);
    Refresh();
}

} // namespace Frostmere::Tutorials

namespace Frostmere::UI {

void TutorialManagerUI::Awake() {
    _connections.push_back(TutorialManagerLegacy::OnShowed.Add([this](const std::string& id) { Show(id); }));
    for (auto& entry : _window)
        if (entry.window) _connections.push_back(entry.window->OnHideBegan.Add([] { TutorialManagerLegacy::Continue(); }));
}

// An id that matches no entry closes all the windows.
void TutorialManagerUI::Show(const std::string& id) {
    for (auto& entry : _window)
        if (entry.window) entry.window->SetActive(entry.ID == id);
}

void TutorialManagerUI::Continue() { TutorialManagerLegacy::Continue(); }

} // namespace Frostmere::UI
