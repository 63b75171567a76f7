#include "game/economy/EconomyRunLink.h"

#include "engine/async/TaskScheduler.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::Economy {

EconomyRunUpgrades::EconomyRunUpgrades(UpgradesManager& manager, Customization::SledsDatabase& sleds)
    : _manager(manager), _sleds(sleds) {
    // Upgrades of a set not in use report too: the run hears the level of the slot's active one.
    _relay = _manager.OnUpgradeUpdated.Add([this](UpgradeType type, std::int32_t, bool immediately) {
        _updated(type, Level(type), immediately);
    });
}

int EconomyRunUpgrades::Level(UpgradeType type) const {
    UpgradePrefsInt* upgrade = _manager.GetUpgradeByType(type);
    return upgrade ? upgrade->Value() : 1;
}

int EconomyRunUpgrades::CycleSize(UpgradeType type) const {
    UpgradePrefsInt* upgrade = _manager.GetUpgradeByType(type);
    return upgrade ? upgrade->CycleSize() : 5;
}

void EconomyRunUpgrades::SelectSled(int id) {
    if (auto* sled = _sleds.Find(id); sled && !sled->IsSelected()) sled->Select();
}

UpgradeLooks::UpgradeLooks(UpgradesManager& manager) : _manager(manager) {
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
    if (type == UpgradeType::Income || type == UpgradeType::Booster || look.visualLevel >= AvailableVisualLevels - 1) return;
    look.handle = handle;
    look.lease = handle->Acquire();
}

void UpgradeLooks::OnUpdated(UpgradeType type, std::int32_t, bool immediately) {
    if (type == UpgradeType::Income) return;
    Look& look = _looks[type];
    const int visual = std::min(VisualLevel(type), AvailableVisualLevels - 1);
    const bool rose = visual > look.visualLevel;
    look.visualLevel = visual;
    auto handle = std::move(look.handle);
    auto lease = std::move(look.lease);
    if (!rose || immediately) return;
    UpgradePrefsInt* upgrade = _manager.GetUpgradeByType(type);
    Upgrades::UpgradeInfo info{type, visual, upgrade ? upgrade->DisplayName() : std::string()};
    // The rocket look has no cycle to hold.
    EventBus<Upgrades::UpgradeLevelUpEvent>::Raise(
        Upgrades::UpgradeLevelUpEvent(info, type == UpgradeType::Booster ? nullptr : handle));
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
        auto price = upgrade->SoftPriceOf(upgrade->Value());
        if (!price || *price > upgrade->SoftCurrency()->Value()) continue;
        if (!cheapest || *price < best) cheapest = upgrade, best = *price;
    }
    if (!cheapest || !cheapest->Purchase(CurrencyType::Soft, {}, "autoplay", "mainMenu")) return {};
    return fmt::format("bought {} level {} for {} coins", cheapest->Name(), cheapest->Value(), best);
}

Engine::Task<> UpgradeShowcaseController::Play(const Upgrades::UpgradeInfo& info, Engine::CancellationToken cancellation) {
    if (_setText) _setText(fmt::format("{} LEVEL {}!", info.displayName, info.visualLevel + 1));
    co_await _scheduler.RealSeconds(ShowSeconds, cancellation);
}

} // namespace Frostmere::Runtime::Features::Economy
