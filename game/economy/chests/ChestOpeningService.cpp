/*
 * Runs a chest from being put on its stage to being paid and taken away. Show stores a pending
 * record together with the caller's own writes, then Open raises the view, spawns the chest and
 * tells the listeners. GetReward hands over to the Chest, which credits the content and clears the
 * record in one transaction before it plays the spin, the lid and the fountain. The visuals
 * therefore never decide what is paid. ShowPending reopens from a stored record, and Hide frees
 * the stage for the next chest.
 */
#include "game/economy/chests/ChestOpeningService.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "game/economy/chests/PendingChest.h"
#include "game/shell/audio/AudioManager.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/IGameFlow.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace Frostmere::Runtime::Features::Chests {

using Engine::Ease;
using Engine::Vector3;

namespace {

Engine::TaskScheduler* SchedulerOf(const Engine::Component& c) {
    return c.GetGameObject().GetRuntime().GetSystem<Engine::TaskScheduler>();
}

// A part's tweens are tied to its object, so they end with it when the chest leaves the stage.
Engine::Ref<Engine::Object> Owner(Engine::Transform* part) { return Engine::Ref<Engine::Object>(&part->GetGameObject()); }

// Seconds of game time, or nothing to wait for where no scheduler runs (tools, bare tests).
Engine::Task<> WaitSeconds(Engine::TaskScheduler* scheduler, double seconds, Engine::CancellationToken token) {
    if (scheduler) co_await scheduler->Seconds(seconds, token);
}

} // namespace

// ---- ChestAnimations ---------------------------------------------------------------------------

Engine::TweenManager* ChestAnimations::Tweens() const { return GetGameObject().GetRuntime().GetSystem<Engine::TweenManager>(); }

void ChestAnimations::OnEnable() {
    _opened = false;
    // OnDisable cancels the source, so each enabling needs a new one for the idle shake to start
    // again.
    _shaking = Engine::CancellationSource::ForOwner(Engine::Ref<Engine::Object>(&GetGameObject()));
    Shaking(_shaking.Token()).Forget();
}

void ChestAnimations::OnDisable() { _shaking.Cancel(); }

// The wait counts from the start of a shake, not from its end. With _shakeDuration 1 a shake lasts
// 0.78125 s, so the body rests for roughly 1.2 to 2.2 s between two of them.
Engine::Task<> ChestAnimations::Shaking(Engine::CancellationToken token) {
    Engine::TaskScheduler* scheduler = SchedulerOf(*this);
    if (!scheduler) co_return;
    while (!_opened && !token.IsCancellationRequested()) {
        Shake();
        const float wait = std::uniform_real_distribution<float>(2.0f, 3.0f)(_random);
        co_await scheduler->RealSeconds(wait, token);
    }
}

void ChestAnimations::StartSequence() {
    // One body sequence at a time: a new one stops the running one.
    if (Engine::TweenManager* tweens = Tweens(); tweens && _main) tweens->KillTarget(Owner(_main));
    ++_sequenceId;
}

void ChestAnimations::Shake() {
    Engine::TweenManager* tweens = Tweens();
    if (!tweens || !_main) return;
    StartSequence();
    Engine::Transform* body = _main;
    const float s = _shakeDuration;
    auto euler = [body] { return glm::degrees(glm::eulerAngles(body->LocalRotation())); };
    auto setEuler = [body](const Vector3& e) { body->SetLocalRotation(Engine::Quaternion(glm::radians(e))); };
    std::uniform_real_distribution<float> swing(-15.0f, 15.0f);
    // The second punch leans a random way around x and y; z stays 0, so it adds no roll.
    const Vector3 second(swing(_random), swing(_random), 0);
    auto height = [body] { return body->LocalPosition().y; };
    auto setHeight = [body](const float& y) {
        // The position is read again at each step and only y is replaced, so x and z keep whatever
        // they hold.
        Vector3 p = body->LocalPosition();
        p.y = y;
        body->SetLocalPosition(p);
    };
    Engine::Sequence seq = tweens->MakeSequence();
    seq.Append(tweens->Punch(euler, setEuler, {15, 0, 0}, 0.1875f * s, 2, 1));
    seq.AppendInterval(0.25f * s);
    // A quarter of 0.6875 is half the length of the second punch, so the lift and the drop
    // together fill it exactly: 0.171875 s each within 0.34375 s when s is 1.
    const float rise = 0.6875f * 0.25f * s;
    seq.Append(tweens->Punch(euler, setEuler, second, 0.6875f * 0.5f * s, 2, 1));
    seq.Join(tweens->To<float>(height, setHeight, 0.025f, rise).SetEase(Ease::OutSine));
    // The drop is placed by its time from the start of the sequence: 0.1875 + 0.25 + 0.171875 =
    // 0.609375 s for s = 1, the moment the lift ends.
    seq.Insert(0.1875f * s + 0.25f * s + rise, tweens->To<float>(height, setHeight, 0.0f, rise).SetEase(Ease::InSine));
    // The target must be the body's object, because StartSequence finds the running sequence by
    // it.
    seq.SetClock(Engine::TweenClock::Real).SetTarget(Owner(_main));
}

void ChestAnimations::Rotation() {
    // Set before the early return, so the idle loop ends even where nothing can be animated. If it
    // stayed false, the next Shake would go through StartSequence and stop the spin halfway.
    _opened = true;
    Engine::TweenManager* tweens = Tweens();
    if (!tweens || !_main) return;
    StartSequence();
    Engine::Transform* body = _main;
    const float r = _rotationDuration;
    auto scaleY = [body] { return body->LocalScale().y; };
    auto setScaleY = [body](const float& y) {
        Vector3 sc = body->LocalScale();
        sc.y = y;
        body->SetLocalScale(sc);
    };
    auto height = [body] { return body->LocalPosition().y; };
    auto setHeight = [body](const float& y) {
        Vector3 p = body->LocalPosition();
        p.y = y;
        body->SetLocalPosition(p);
    };
    // The progress of the turn is kept as a number because a rotation of 360 degrees equals one of
    // 0, so it can't be read back from the body. It is shared since both lambdas outlive this
    // call.
    auto spin = std::make_shared<float>(0.0f);
    auto turn = [spin] { return *spin; };
    auto setTurn = [spin, body](const float& t) {
        *spin = std::clamp(t, 0.0f, 1.0f);
        body->SetLocalRotation(glm::angleAxis(glm::radians(360.0f * *spin), Vector3(0, 1, 0)));
    };
    // The squash, the turn and the stretch back take 0.1875 + 0.6875 + 0.125 = 1 of r, so the
    // whole sequence lasts _rotationDuration. The body rises during the first half of the turn and
    // falls from squash + half, 0.53125 s for r = 1.
    const float squash = 0.1875f * r, whole = 0.6875f * r, half = 0.5f * whole;
    Engine::Sequence seq = tweens->MakeSequence();
    seq.Append(tweens->To<float>(scaleY, setScaleY, 0.9f, squash).SetEase(Ease::InSine));
    seq.Append(tweens->To<float>(turn, setTurn, 1.0f, whole).SetEase(Ease::InOutSine));
    seq.Join(tweens->To<float>(height, setHeight, 0.25f, half).SetEase(Ease::OutSine));
    seq.Insert(squash + half, tweens->To<float>(height, setHeight, 0.0f, half).SetEase(Ease::InSine));
    seq.Append(tweens->To<float>(scaleY, setScaleY, 1.0f, 0.125f * r).SetEase(Ease::OutSine));
    seq.SetClock(Engine::TweenClock::Real).SetTarget(Owner(_main));
}

void ChestAnimations::SetTopRotation(float angle, bool instant) {
    if (!_top) return;
    const Engine::Quaternion target = glm::angleAxis(glm::radians(angle), Vector3(1, 0, 0));
    Engine::TweenManager* tweens = Tweens();
    if (instant || !tweens) {
        _top->SetLocalRotation(target);
        return;
    }
    Engine::Transform* lid = _top;
    // Lid tweens are tied to the lid's own object, so replacing one leaves the body's sequence
    // running, and StartSequence leaves the lid alone. Without the kill, an opening and a closing
    // tween would both write the same rotation.
    tweens->KillTarget(Owner(_top));
    tweens
        ->To<Engine::Quaternion>([lid] { return lid->LocalRotation(); },
                                 [lid](const Engine::Quaternion& q) { lid->SetLocalRotation(q); }, target, _openDuration)
        .SetEase(Ease::OutBounce)
        .SetTarget(Owner(_top));
}

// ---- Chest --------------------------------------------------------------------------------------

void CreditChestItems(const std::vector<RewardItem>& items, const std::string& buttonID, const std::string& buttonName,
                      const std::string& reason, bool clearPending) {
    {
        LocalStorage::Transaction step;
        // Silently: the shown balance catches up when the fountain's pieces reach the bar.
        for (const RewardItem& item : items)
            if (item.GetCurrency()) item.GetCurrency()->AddValue(item.Amount(), true);
        // The record has to go in the same step as the credit. Cleared later, a stop in between
        // would pay the chest again at the next start; cleared earlier, it would lose the content.
        if (clearPending) PendingChest::Clear();
        if (!step.Commit()) Engine::Log::Warning("[Chests] The chest's credit is held in memory until the disk takes it");
    }
    // A second loop after the transaction's scope, so listeners run only once all items are
    // credited. The events are raised even when the commit reported a failure, since the credit
    // then stands in memory.
    for (const RewardItem& item : items)
        if (item.GetCurrency())
            EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(
                item.GetCurrency(), TransactionType::earn, item.Amount(), reason, buttonID, buttonName, "chest", false));
}

void Chest::Awake() { _animations = GetGameObject().GetComponent<ChestAnimations>(); }

// Everything that pays happens before the first co_await. If the chest's object goes during the
// wait or the fountain, the token ends the task, but the credit is already made. The parameters
// other than config are copies; config is read again after the waits and must outlive the task.
Engine::Task<ChestResult> Chest::GetReward(const ChestConfig& config, std::string buttonID, std::string buttonName,
                                           std::string reason) {
    EventBus<Gameplay::ChestCollectedEvent>::Raise();
    if (config.OpenSound) AudioManager::Play(config.OpenSound);
    std::vector<RewardItem> items = config.RewardStrategy ? config.RewardStrategy->GetRewardItems() : std::vector<RewardItem>{};
    CreditChestItems(items, buttonID, buttonName, reason, true);
    if (_animations) _animations->Rotation();
    const auto token = Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(&GetGameObject()));
    // A constant equal to the default _rotationDuration, so that the lid opens as the spin ends.
    // The two are not linked: a chest with another duration needs this wait changed as well.
    co_await WaitSeconds(SchedulerOf(*this), 1.0, token);
    if (_animations) _animations->Open();
    co_await Emit(items);
    co_return ChestResult{std::move(items), config.AllowRewardedVideo};
}

Engine::Task<> Chest::GrantReward(std::vector<RewardItem> items, std::string buttonID, std::string buttonName,
                                  std::string reason) {
    // The pending record is left alone here, since GetReward clears it with the main content.
    CreditChestItems(items, buttonID, buttonName, reason, false);
    co_await Emit(std::move(items));
}

// Only shows what CreditChestItems has already added, so breaking it off costs the player nothing.
// The items are taken by value because the task keeps using them across its waits.
Engine::Task<> Chest::Emit(std::vector<RewardItem> rewardItems) {
    const auto token = Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(&GetGameObject()));
    Engine::Transform& spawn = _spawnPoint ? *_spawnPoint : GetGameObject().GetTransform();
    // One currency after the other, never together.
    for (const RewardItem& item : rewardItems) {
        if (!item.GetCurrency()) continue;
        // The object may have gone while the previous currency was flying; this throws before the
        // spawn point is read again.
        token.ThrowIfCancellationRequested();
        Engine::TaskCompletionSource<> done;
        // The callback holds its own copy of the completion source, which shares its state with
        // the one awaited below.
        item.GetCurrency()->EmitAsync(spawn.Position(), item.Amount(), spawn.Up(), [done]() mutable { done.TrySetResult(); });
        co_await done.GetTask();
    }
}

// ---- ChestOpeningService ------------------------------------------------------------------------

void ChestOpeningService::Inject(Engine::Container& container) {
    _gameManager = &container.Resolve<Frostmere::UI::IGameFlow>();
    _resolver = &container;
}

// Stages are keyed by the address of the config, so it must outlive the service and be the very
// object later passed to Show; an equal copy is not found. Adding the same config again replaces
// its stage.
void ChestOpeningService::AddEnvironment(const ChestConfig& chest, Engine::GameObject& view, Engine::Transform& holder) {
    view.SetActive(false);
    _environmentsMap[&chest] = Stage{Engine::Ref<Engine::GameObject>(&view), &holder};
}

// The stored record knows a chest only by its text ID. The map is ordered by address, so with a
// repeated ID the match would be arbitrary: IDs have to be unique.
const ChestConfig* ChestOpeningService::FindChest(const std::string& id) const {
    for (const auto& [chest, stage] : _environmentsMap)
        if (chest->ID == id) return chest;
    return nullptr;
}

bool ChestOpeningService::Show(const ChestConfig& chestConfig, std::string reason, std::function<void()> commitCallerSide,
                               std::function<void()> onCollectedCallback) {
    // Both refusals come before the transaction, so a caller that gets false has had neither its
    // commit step run nor its callback kept.
    if (_chestConfig) {
        Engine::Log::Warning("[Chests] \"{}\" asked for the stage while \"{}\" is on it; refused", chestConfig.ID,
                             _chestConfig->ID);
        return false;
    }
    const auto stage = _environmentsMap.find(&chestConfig);
    if (stage == _environmentsMap.end() || !stage->second.view) {
        Engine::Log::Warning("[Chests] \"{}\" has no world to open in; refused", chestConfig.ID);
        return false;
    }
    {
        LocalStorage::Transaction step;
        PendingChest::Write({chestConfig.ID, std::move(reason)});
        if (commitCallerSide) commitCallerSide();
        if (!step.Commit()) Engine::Log::Warning("[Chests] The pending chest is held in memory until the disk takes it");
    }
    _onCollectedCallback = std::move(onCollectedCallback);
    return Open(chestConfig);
}

bool ChestOpeningService::ShowPending() {
    const auto record = PendingChest::Read();
    if (!record || _chestConfig) return false;
    // Finds only chests already given a stage, so each AddEnvironment call must come before
    // ShowPending; otherwise a valid record is taken for an unknown chest and dropped. A found
    // record is kept until GetReward pays it.
    const ChestConfig* chest = FindChest(record->chestId);
    if (!chest) {
        Engine::Log::Warning("[Chests] The pending chest \"{}\" is not in this build; it is dropped", record->chestId);
        PendingChest::Clear();
        return false;
    }
    Engine::Log::Info("[Chests] Showing \"{}\" again: it was open when the game stopped ({})", chest->ID, record->reason);
    _onCollectedCallback = nullptr; // the caller's side was committed with the record
    return Open(*chest);
}

bool ChestOpeningService::Open(const ChestConfig& chestConfig) {
    Stage& stage = _environmentsMap[&chestConfig];
    _gameManager->SetState(GameState::ChestOpening, false);
    _chestConfig = &chestConfig;
    stage.view->SetActive(true);
    Chest& chest = chestConfig.ChestTemplate(*stage.holder);
    if (_resolver) _resolver->Inject(chest.GetGameObject());
    _chest = &chest;
    _currentChest = Engine::Ref<Engine::GameObject>(&chest.GetGameObject());
    // Raised last, when IsOpen, CurrentChest and the spawned chest are all set, so a listener can
    // already ask for the reward.
    OnChestShown(chestConfig);
    return true;
}

Engine::Task<ChestResult> ChestOpeningService::GetReward(std::string buttonID, std::string buttonName, std::string reason) {
    // The member is emptied before the call, so the callback runs at most once even if GetReward
    // is called again.
    if (auto callback = std::exchange(_onCollectedCallback, nullptr)) callback();
    // _chest is a raw pointer that doesn't notice its object being destroyed; the reference in
    // _currentChest does, so it is the one to test before _chest is used.
    if (!_chestConfig || !_currentChest) throw std::logic_error("no chest on the stage");
    co_return co_await _chest->GetReward(*_chestConfig, std::move(buttonID), std::move(buttonName), std::move(reason));
}

std::vector<RewardItem> ChestOpeningService::CalculateRewarded(const std::vector<RewardItem>& items, int multiplier) {
    std::vector<RewardItem> extra;
    extra.reserve(items.size());
    for (const RewardItem& item : items) {
        // Only the part beyond what was already paid: 200 with a multiplier of 3 gives 400 more,
        // and a multiplier of 1 gives 0. The 64-bit product keeps 2000000000 times 2 intact until
        // the clamp cuts it to 2147483647.
        const std::int64_t amount = static_cast<std::int64_t>(item.Amount()) * (multiplier - 1);
        extra.emplace_back(item.GetCurrency(), static_cast<std::int32_t>(std::clamp<std::int64_t>(amount, 0, 2147483647)));
    }
    return extra;
}

Engine::Task<> ChestOpeningService::GrantRewarded(std::vector<RewardItem> reward, std::string buttonID, std::string buttonName,
                                                  std::string reason) {
    if (!_currentChest) {
        // The stage went first: still credit what was earned, without a fountain.
        CreditChestItems(reward, buttonID, buttonName, reason, false);
        co_return;
    }
    co_await _chest->GrantReward(std::move(reward), std::move(buttonID), std::move(buttonName), std::move(reason));
}

// The view is looked up through _chestConfig, so it is hidden before that is cleared.
// OnChestHidden comes last, with the stage already free, so a listener may call Show at once. With
// no chest on the stage the state is still set and the listeners are still told.
void ChestOpeningService::Hide(GameState nextGameState) {
    if (_chestConfig) {
        Stage& stage = _environmentsMap[_chestConfig];
        if (stage.view) stage.view->SetActive(false);
    }
    _chestConfig = nullptr;
    if (_currentChest) Engine::Destroy(*_currentChest);
    _currentChest = {};
    _chest = nullptr;
    _gameManager->SetState(nextGameState, false);
    OnChestHidden();
}

} // namespace Frostmere::Runtime::Features::Chests
