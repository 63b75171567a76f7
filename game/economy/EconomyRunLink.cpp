/*
 * Links the upgrades manager and the catalogues to the run, the analytics and the autoplay bot.
 * Level changes arrive as manager events: EconomyRunUpgrades passes them on with the active level,
 * and UpgradeLooks raises a level-up event when the visual level has risen. A cycle completion
 * must reach UpgradeLooks before that level change, which takes the held handle along.
 * UpgradeShowcaseController plays a new look step by step and restores the camera and its blend
 * afterwards.
 */
#include "game/economy/EconomyRunLink.h"

#include "engine/async/OperationCancelledException.h"
#include "engine/async/TaskScheduler.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/run/rider/Upgradable.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::Economy {

EconomyRunUpgrades::EconomyRunUpgrades(UpgradesManager& manager, Customization::SledsDatabase& sleds)
    : _manager(manager), _sleds(sleds) {
    // Upgrades of a set not in use report too: the run hears the level of the slot's active one.
    _relay = _manager.OnUpgradeUpdated.Add(
        [this](UpgradeType type, std::int32_t, bool immediately) { _updated(type, Level(type), immediately); });
}

int EconomyRunUpgrades::Level(UpgradeType type) const {
    UpgradePrefsInt* upgrade = _manager.GetUpgradeByType(type);
    return upgrade ? upgrade->Value() : 1;
}

int EconomyRunUpgrades::CycleSize(UpgradeType type) const {
    UpgradePrefsInt* upgrade = _manager.GetUpgradeByType(type);
    // Five is also the cycle size in DefaultUpgradeSettings, so an empty slot counts like a
    // shipped upgrade.
    return upgrade ? upgrade->CycleSize() : 5;
}

void EconomyRunUpgrades::SelectSled(int id) {
    auto* sled = _sleds.Find(id);
    if (!sled) return;
    // The level gave this sled: the shop shows it owned, not at a price.
    if (!sled->IsPurchased()) sled->Unlock();
    if (!sled->IsSelected()) sled->Select();
}

UpgradeLooks::UpgradeLooks(UpgradesManager& manager) : _manager(manager) {
    // Starts from the levels already reached, before subscribing. Otherwise a player at level 12
    // (look 2) would seem to rise from look 0 at the next update.
    for (UpgradeType type : UpgradesManager::Types) _looks[type].visualLevel = VisualLevel(type);
    _updatedId = _manager.OnUpgradeUpdated.Add(
        [this](UpgradeType type, std::int32_t level, bool immediately) { OnUpdated(type, level, immediately); });
    _cycleId = _manager.OnUpgradeCycleComplete.Add(
        [this](UpgradeType type, std::shared_ptr<Upgrades::CycleCompleteHandle> handle) { OnCycleComplete(type, handle); });
}

int UpgradeLooks::VisualLevel(UpgradeType type) const {
    UpgradePrefsInt* upgrade = _manager.GetUpgradeByType(type);
    return upgrade ? UpgradePrefsInt::VisualLevelOf(upgrade->Value(), upgrade->CycleSize()) : 0;
}

void UpgradeLooks::OnCycleComplete(UpgradeType type, std::shared_ptr<Upgrades::CycleCompleteHandle> handle) {
    Look& look = _looks[type];
    // Looks run from 0 to 3, so at look 3 no higher one can follow and nothing is held.
    if (type == UpgradeType::Income || type == UpgradeType::Booster || look.visualLevel >= AvailableVisualLevels - 1) return;
    look.handle = handle;
    look.lease = handle->Acquire();
}

void UpgradeLooks::OnUpdated(UpgradeType type, std::int32_t, bool immediately) {
    // The income has no look; the rockets announce their own levels.
    if (type == UpgradeType::Income || type == UpgradeType::Booster) return;
    Look& look = _looks[type];
    // The look stops at the top: with a cycle of 5, level 16 gives 3, while level 21 gives 4 and
    // is cut to 3, so it doesn't count as a rise.
    const int visual = std::min(VisualLevel(type), AvailableVisualLevels - 1);
    const bool rose = visual > look.visualLevel;
    look.visualLevel = visual;
    // Taken out of the look before the early return, so the hold ends on either path. On a rise
    // the lease lasts until Raise has returned, which gives listeners time to use the handle.
    auto handle = std::move(look.handle);
    auto lease = std::move(look.lease);
    if (!rose || immediately) return;
    UpgradePrefsInt* upgrade = _manager.GetUpgradeByType(type);
    Upgrades::UpgradeInfo info{type, visual, upgrade ? upgrade->DisplayName() : std::string()};
    EventBus<Upgrades::UpgradeLevelUpEvent>::Raise(Upgrades::UpgradeLevelUpEvent(info, handle));
}

Analytics::UpgradeLevels EconomyAnalyticsSource::CurrentUpgradeLevels() const {
    const UpgradesInfo info = UpgradesInfo::Generate(_manager);
    return {info.Slingshot, info.Sled, info.Income, info.Booster};
}

std::string CheapestUpgradeBuyer::BuyBetweenRuns() {
    UpgradePrefsInt* cheapest = nullptr;
    std::int32_t best = 0;
    for (UpgradeType type : UpgradesManager::Types) {
        UpgradePrefsInt* upgrade = _manager.GetUpgradeByType(type);
        if (!upgrade || upgrade->IsMaxLevel() || !upgrade->SoftCurrency()) continue;
        // An upgrade without a price for its current level is skipped, as is one that costs more
        // than its own currency holds. On equal prices the earlier type wins: with 25 coins and
        // prices 30, 20, 20 the second is bought.
        auto price = upgrade->SoftPriceOf(upgrade->Value());
        if (!price || *price > upgrade->SoftCurrency()->Value()) continue;
        if (!cheapest || *price < best) cheapest = upgrade, best = *price;
    }
    if (!cheapest || !cheapest->Purchase(CurrencyType::Soft, {}, "autoplay", "mainMenu")) return {};
    // The level is read after the purchase, while the price is the one remembered from before it.
    return fmt::format("bought {} level {} for {} coins", cheapest->Name(), cheapest->Value(), best);
}

void UpgradeShowcaseController::ShowWindow(bool shown, bool immediately) const {
    if (_window.show) _window.show(shown, immediately);
}

Engine::Task<> UpgradeShowcaseController::Play(const Upgrades::UpgradeInfo& info, Engine::CancellationToken cancellation) {
    // A speed of 2 halves the delays: 0.125 s before PreApply, a blend of 0.5 s and a hold of 0.7
    // s. WindowDelay is not scaled, so the default steps add up to 0.125 + 0.375 + 0.3 + 0.7 + 0.5
    // = 2 s.
    const float k = _settings.speedMultiplier > 0 ? 1.0f / _settings.speedMultiplier : 1.0f;
    const double preApply = _settings.preApplyDelay * k, blend = _settings.blendTime * k, hold = _settings.showcaseHold * k;
    // The look, camera and brain are held through Refs and read again after each wait, as they may
    // be destroyed in between.
    Engine::Ref<UpgradeInfo> upgrade(_stage ? _stage->LevelOf(info.type, info.visualLevel) : nullptr);
    Engine::CameraBrain* brain = _stage ? _stage->Brain() : nullptr;
    Engine::Ref<Engine::CameraBrain> brainRef(brain);
    const Engine::CameraBlendDefinition savedBlend = brain ? brain->defaultBlend : Engine::CameraBlendDefinition{};
    Engine::Ref<Engine::GameObject> camera = upgrade ? upgrade->Camera : Engine::Ref<Engine::GameObject>();

    // The fallback counts from one: visual level 1 of "SLED" reads "SLED LEVEL 2!".
    const std::string name = upgrade && !upgrade->Name.empty()
                                 ? upgrade->Name
                                 : fmt::format("{} LEVEL {}!", info.displayName, info.visualLevel + 1);
    if (_window.setText) _window.setText(name);
    ShowWindow(false, true);
    if (brain) brain->defaultBlend = {Engine::CameraBlendStyle::EaseInOut, static_cast<float>(blend), {}};
    if (auto* c = camera.Get()) {
        c->SetParent(nullptr, true);
        c->SetActive(true);
    }
    // A look that is not in the scene leaves the window alone on screen; one destroyed meanwhile ends it.
    const bool hadUpgrade = upgrade.Get() != nullptr;
    const auto gone = [&] { return hadUpgrade && upgrade.Get() == nullptr; };
    const double start = _clock ? _clock->GameSeconds() : 0;
    double planned = 0;
    // Waits until a planned moment counted from the start, so a late wake-up is made good by the
    // next step: waking at 0.14 s instead of 0.125 s leaves 0.36 s, not 0.375 s, until 0.5 s.
    const auto wait = [&](double seconds) {
        planned += seconds;
        return _scheduler.Seconds(_clock ? std::max(0.0, start + planned - _clock->GameSeconds()) : seconds, cancellation);
    };
    bool cancelled = false;
    try {
        co_await wait(preApply);
        // A vanished look leaves by the same route as a cancellation, so both get the cleanup
        // below.
        if (gone()) throw Engine::OperationCancelledException();
        if (auto* u = upgrade.Get()) u->PreApply();
        co_await wait(std::max(0.0, blend - preApply));
        if (gone()) throw Engine::OperationCancelledException();
        if (auto* u = upgrade.Get()) u->SetActive(true, true);
        co_await wait(WindowDelay);
        ShowWindow(true, false);
        co_await wait(hold);
        if (gone()) throw Engine::OperationCancelledException();
        if (auto* c = camera.Get(); c && upgrade) {
            c->SetParent(&upgrade->GetGameObject(), true);
            c->SetActive(false);
        }
        if (auto* menu = _stage ? _stage->MenuCamera() : nullptr) {
            // Activated again, it is the newest camera of its priority and the view blends to it.
            menu->GetGameObject().SetActive(false);
            menu->GetGameObject().SetActive(true);
        }
        ShowWindow(false, false);
        co_await wait(blend);
    } catch (const Engine::OperationCancelledException&) {
        cancelled = true;
    }
    // However it ended: the camera back under its level, the level shown, the blend as it was.
    if (auto* u = upgrade.Get()) {
        if (auto* c = camera.Get()) {
            c->SetActive(false);
            c->SetParent(&u->GetGameObject(), true);
        }
        // On cancellation the level may not have been applied yet, so it is shown here, with false
        // where the normal path passes true.
        if (cancellation.IsCancellationRequested()) u->SetActive(true, false);
    }
    ShowWindow(false, false);
    if (auto* b = brainRef.Get()) b->defaultBlend = savedBlend;
    // Thrown again only after the cleanup, so the caller still learns that the showcase was cut
    // short.
    if (cancelled) throw Engine::OperationCancelledException();
}

} // namespace Frostmere::Runtime::Features::Economy
