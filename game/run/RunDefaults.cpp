/*
 * Simple implementations of the run's interfaces, which RegisterRunDefaults binds in the
 * container. Best distances and attempts go to local storage, upgrade levels stay in memory, and
 * analytics go to the log. StoredRunProgress asks the level for its key on each access, so it
 * follows a change of level or event by itself. ActionMapStickInput is not bound here: it merges
 * move actions and pointer drags into one stick value, reported through SetValue.
 */
#include "game/run/RunDefaults.h"
#include "game/run/rider/IRiderWardrobe.h"

#include "engine/core/Time.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

// The index counts from 0 and the shown number from 1: index 4 gives number 5 and the name
// "Level5".
LevelInfo DefaultRunLevel::CurrentLevelInfo() const {
    const int index = LevelIndex();
    return LevelInfo(index, index + 1, "Level" + std::to_string(index + 1), "1.0.0");
}

// Counts from 1 and needs ascending checkpoints. With 100, 200 and 300, a distance of 150 gives 2,
// exactly 200 gives 3, and anything past 300 stays at 3. An empty list gives 0.
int DefaultRunLevel::GetMinimissionIndex(float distance) const {
    const auto& c = _description.checkpoints;
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i] > distance) return static_cast<int>(i) + 1;
    return static_cast<int>(c.size());
}

void DefaultRunLevel::LoadLevel() {
    // Without a loader the call does nothing.
    if (_loader) _loader(_overallIndex);
}

std::string StoredRunProgress::Key() const {
    // Event and normal runs on the same level index keep separate bests, such as
    // "run_best_event_2" and "run_best_2".
    return (_level.IsEventActive() ? "run_best_event_" : "run_best_") + std::to_string(_level.LevelIndex());
}

float StoredRunProgress::BestDistance() const { return LocalStorage::GetFloat(Key(), 0.0f); }

void StoredRunProgress::GameOver(float distance) {
    // A shorter or equal run leaves the stored best alone.
    if (distance > BestDistance()) LocalStorage::SetFloat(Key(), distance);
}

void StoredRunProgress::Finish(float distance) {
    // A finished normal level starts its next visit from nothing.
    LocalStorage::SetFloat(Key(), _level.IsEventActive() ? std::max(distance, BestDistance()) : 0.0f);
}

void MemoryRunUpgrades::SetLevel(UpgradeType type, int level, bool immediately) {
    // Stored before the callback, so a listener that asks for the level gets the new one.
    _levels[static_cast<int>(type)] = level;
    _updated(type, level, immediately);
}

StoredRunAttempts::StoredRunAttempts() {
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &StoredRunAttempts::OnGameStateChanged));
}

StoredRunAttempts::~StoredRunAttempts() { _subscriptions.clear(); }

int StoredRunAttempts::TotalAttempts() const { return LocalStorage::GetInt("o_try", 0); }

void StoredRunAttempts::OnGameStateChanged(const GameStateChangedEvent& e) {
    // Counted on entering Play, so a run that is given up early counts as well.
    if (e.state == GameState::Play) LocalStorage::SetInt("o_try", TotalAttempts() + 1);
}

void LoggedRunAnalytics::LevelStart(const RunInfo& info) {
    // Logged from 1, so overall index 0 shows as level 1.
    Engine::Log::Info("[Run] Level start {} ({})", info.OverallLevelIndex + 1, ToString(info.StartedType));
}

void LoggedRunAnalytics::LevelCompleted(const RunInfo& info) {
    Engine::Log::Info("[Run] Level completed {} at {}%", info.OverallLevelIndex + 1, info.Progress);
}

void LoggedRunAnalytics::LevelFail(const RunInfo& info) {
    Engine::Log::Info("[Run] Level failed {} at {}%", info.OverallLevelIndex + 1, info.Progress);
}

// The radius is at least one pixel because OnPointer divides by it. With a null input nothing is
// bound and the stick never reports.
ActionMapStickInput::ActionMapStickInput(Engine::InputSystem* input, float dragRadiusPixels)
    : _input(input), _dragRadius(std::max(dragRadiusPixels, 1.0f)) {
    if (!_input) return;
    _inputLifetime = _input->Lifetime();
    // Performed and cancelled share one callback, which tells them apart by the phase. An action
    // that the input system does not have is skipped.
    auto bind = [this](const char* path, auto callback) {
        Engine::InputAction* action = _input->FindAction(path);
        if (!action) return;
        _callbacks.push_back(action->OnPerformed(callback));
        _callbacks.push_back(action->OnCanceled(callback));
    };
    bind("Player/Move", [this](const Engine::InputCallbackContext& c) {
        // A held pointer takes precedence, so move actions cannot disturb a drag.
        if (!_pointerDown) SetValue(c.phase == Engine::InputActionPhase::Canceled ? Engine::Vector2(0) : c.ReadVector2(), false);
    });
    bind("Player/PointerPress", [this](const Engine::InputCallbackContext& c) {
        const bool down = c.phase != Engine::InputActionPhase::Canceled && c.ReadButton();
        Engine::Vector2 at{0, 0};
        if (Engine::InputAction* position = _input->FindAction("Player/PointerPosition")) at = position->ReadVector2();
        // A press on a blocked spot never starts a drag; it is remembered so that its release is
        // used up here too.
        if (down && !_pointerDown && _blocked && _blocked(at)) {
            _pressIgnored = true;
            return;
        }
        if (!down && _pressIgnored) {
            _pressIgnored = false;
            return;
        }
        // A repeated press without a change must not pass, or it would move the drag's start point
        // in the middle of the drag.
        if (down == _pointerDown) return;
        _pointerDown = down;
        _pointerStart = at;
        // Forced, because a touch that has not moved yet has a zero value and would otherwise
        // report no press.
        if (down) SetValue({0, 0}, true);
        else SetValue({0, 0}, false);
    });
    bind("Player/PointerPosition", [this](const Engine::InputCallbackContext&) { OnPointer(); });
}

ActionMapStickInput::~ActionMapStickInput() {
    // The input system may already be gone at shutdown, and its actions with it.
    if (_inputLifetime.expired()) return;
    _callbacks.clear();
}

void ActionMapStickInput::OnPointer() {
    if (!_pointerDown) return;
    Engine::InputAction* position = _input->FindAction("Player/PointerPosition");
    if (!position) return;
    // Screen y grows downwards: dragging down pulls the stick back.
    const Engine::Vector2 delta = position->ReadVector2() - _pointerStart;
    // With a radius of 100, a drag of 50 right and 25 down gives (0.5, -0.25). The result is not
    // clamped here: 200 right gives 2.
    SetValue({delta.x / _dragRadius, -delta.y / _dragRadius}, false);
}

// Reports a press when the value leaves zero and a release when it returns. Both come before the
// new value is stored and the move is reported. A forced press reports only itself and leaves the
// value unchanged.
void ActionMapStickInput::SetValue(const Engine::Vector2& v, bool forcePress) {
    const bool wasZero = glm::length(_value) < 1e-6f;
    const bool isZero = glm::length(v) < 1e-6f;
    if (forcePress) {
        _pressed(true);
        return;
    }
    if (!isZero && wasZero) _pressed(true);
    if (isZero && !wasZero) _pressed(false);
    _value = v;
    _moved(v);
}

void RegisterRunDefaults(Engine::ContainerBuilder& builder) {
    using Engine::Lifetime;
    // Can be resolved as itself or as IRunLevel; the single lifetime makes both the same instance,
    // so a change made through one is seen through the other.
    builder.Register<DefaultRunLevel>(Lifetime::Single).AsSelf().As<IRunLevel>();
    builder.Register<StoredRunProgress>(Lifetime::Single).As<IRunProgress>();
    builder.Register<MemoryRunUpgrades>(Lifetime::Single).As<IRunUpgrades>();
    builder.Register<FixedTicketMultiplier>(Lifetime::Single).As<ITicketMultiplier>();
    builder.Register<FixedTicketsFeature>(Lifetime::Single).As<ITicketsFeature>();
    builder.Register<StoredRunAttempts>(Lifetime::Single).As<IRunAttempts>();
    builder.Register<LoggedRunAnalytics>(Lifetime::Single).As<IRunAnalytics>();
    builder.Register<QuietRunFeedback>(Lifetime::Single).As<IRunFeedback>();
    builder.Register<NoRunOffers>(Lifetime::Single).As<IRunOffers>();
    builder.Register<DefaultRiderWardrobe>(Lifetime::Single).As<IRiderWardrobe>();
}

} // namespace Frostmere
