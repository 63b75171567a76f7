/*
 * Keeps one upgrade per type and passes the upgrades' events on under that type. Init and
 * SetUpgrades build a set and wire its callbacks; the upgrades themselves are initialised in
 * BroadcastToUI, which then replays level and currency to the listeners. SetUpgrades and
 * ResetUpgrades broadcast on their own, but Init does not, so a broadcast has to follow it.
 */
#include "game/economy/upgrades/UpgradesManager.h"

#include "engine/core/Log.h"
#include "game/shell/currencies/Currency.h"

namespace Frostmere {

// Null entries are skipped. Wiring happens here, so even the upgrades of a set that SetUpgrades
// then refuses stay wired.
UpgradesManager::Set UpgradesManager::Build(const std::vector<UpgradePrefsInt*>& list) {
    Set set;
    for (UpgradePrefsInt* entry : list) {
        if (!entry) continue;
        set[entry->Type()] = entry;
        SetupUpgradeCallbacks(*entry);
    }
    return set;
}

void UpgradesManager::Init(const std::vector<UpgradePrefsInt*>& main) {
    _defaultUpgrades = Build(main);
    _activeUpgrades = _defaultUpgrades;
    if (_defaultUpgrades.empty()) Engine::Log::Warning("[UpgradesManager] No default upgrades");
}

UpgradePrefsInt* UpgradesManager::GetUpgradeByType(UpgradeType type) const {
    auto it = _activeUpgrades.find(type);
    return it == _activeUpgrades.end() ? nullptr : it->second;
}

void UpgradesManager::SetupUpgradeCallbacks(UpgradePrefsInt& upgrade) {
    // An upgrade may come back in a later set; wiring it twice would deliver its events twice.
    if (!_wiredUpgrades.insert(&upgrade).second) return;
    const UpgradeType type = upgrade.Type();
    _relays.push_back(upgrade.OnUpdated.Add(
        [this, type](std::int32_t value, bool immediately) { OnUpgradeUpdated(type, value, immediately); }));
    _relays.push_back(upgrade.OnCycleComplete.Add(
        [this, type](std::shared_ptr<Upgrades::CycleCompleteHandle> handle) { OnUpgradeCycleComplete(type, handle); }));
    if (upgrade.Strategy() == UpgradeStrategy::Upgrades && upgrade.SoftCurrency())
        _relays.push_back(
            upgrade.SoftCurrency()->OnUpdated.Add([this, type](std::int32_t, bool) { OnUpgradeSoftCurrencyUpdated(type); }));
    _relays.push_back(upgrade.ActivePurchaseCurrencyChanged.Add([this, type] { OnUpgradeActiveCurrencyChanged(type); }));
    _relays.push_back(upgrade.OnRestart.Add([this, type] { OnUpgradeRestart(type); }));
}

void UpgradesManager::SetUpgrades(const std::vector<UpgradePrefsInt*>& upgrades) {
    Set set = Build(upgrades);
    // Checked before _activeUpgrades is touched, so a refusal leaves the current set and the
    // shared state as they were.
    for (UpgradeType type : Types)
        if (!set.contains(type)) {
            Engine::Log::Error("[UpgradesManager] The event's upgrade set lacks the {} upgrade; keeping the current set",
                               static_cast<int>(type));
            return;
        }
    _activeUpgrades = std::move(set);
    BroadcastToUI();
}

void UpgradesManager::ResetUpgrades() {
    _activeUpgrades = _defaultUpgrades;
    BroadcastToUI();
}

void UpgradesManager::BroadcastToUI() {
    // Comes first: lastUpgraded may point into the set just left, and the counter would carry its
    // steps over to the new one.
    _shared.Reset();
    for (UpgradeType type : Types) {
        UpgradePrefsInt* upgrade = GetUpgradeByType(type);
        if (!upgrade) continue;
        // Returns at once for an upgrade already initialised, so repeated broadcasts are fine; it
        // must precede the replay, which reports the loaded level and starting currency.
        upgrade->Init();
        OnUpgradeUpdated(type, upgrade->Value(), true);
        OnUpgradeActiveCurrencyChanged(type);
        if (upgrade->Strategy() == UpgradeStrategy::Upgrades) OnUpgradeSoftCurrencyUpdated(type);
    }
}

UpgradesInfo UpgradesInfo::Generate(const UpgradesManager& manager) {
    auto level = [&](UpgradeType type) {
        UpgradePrefsInt* upgrade = manager.GetUpgradeByType(type);
        // An empty slot reports level 0.
        return upgrade ? upgrade->Value() : 0;
    };
    return UpgradesInfo{level(UpgradeType::Slingshot), level(UpgradeType::Sled), level(UpgradeType::Income),
                        level(UpgradeType::Booster)};
}

std::vector<std::pair<std::string, std::int32_t>> UpgradesInfo::ToDictionary() const {
    return {{"slingshot_level", Slingshot}, {"sled_level", Sled}, {"income_level", Income}, {"rocket_level", Booster}};
}

} // namespace Frostmere
