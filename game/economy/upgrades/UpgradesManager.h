#pragma once
// The four active upgrades, one per type: the default set, or an event level's set while one is
// played. Every upgrade it has seen reports through it under its type, so listeners follow a
// slot whatever asset fills it.
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/levels/EventLevelSeams.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Frostmere {

class UpgradesManager final : public IUpgradesSwitch {
public:
    static constexpr std::array<UpgradeType, 4> Types = {UpgradeType::Slingshot, UpgradeType::Sled, UpgradeType::Income,
                                                         UpgradeType::Booster};

    UpgradesManager() = default;
    ~UpgradesManager() override = default;
    UpgradesManager(const UpgradesManager&) = delete;
    UpgradesManager& operator=(const UpgradesManager&) = delete;

    // The default set, in list order (a later entry of a type replaces an earlier one).
    void Init(const std::vector<UpgradePrefsInt*>& main);

    UpgradePrefsInt* GetUpgradeByType(UpgradeType type) const;
    UpgradePrefsInt* Slingshot() const { return GetUpgradeByType(UpgradeType::Slingshot); }
    UpgradePrefsInt* Sled() const { return GetUpgradeByType(UpgradeType::Sled); }
    UpgradePrefsInt* Income() const { return GetUpgradeByType(UpgradeType::Income); }
    UpgradePrefsInt* Booster() const { return GetUpgradeByType(UpgradeType::Booster); }

    // An event set must fill all four slots; one that does not is refused and the current set stays.
    void SetUpgrades(const std::vector<UpgradePrefsInt*>& upgrades) override;
    void ResetUpgrades() override;
    void BroadcastToUI();

    UpgradeGroupState& Shared() { return _shared; }

    CallbackList<UpgradeType, std::int32_t, bool> OnUpgradeUpdated;
    CallbackList<UpgradeType> OnUpgradeSoftCurrencyUpdated;
    CallbackList<UpgradeType> OnUpgradeActiveCurrencyChanged;
    CallbackList<UpgradeType> OnUpgradeRestart;
    CallbackList<UpgradeType, std::shared_ptr<Upgrades::CycleCompleteHandle>> OnUpgradeCycleComplete;

private:
    using Set = std::map<UpgradeType, UpgradePrefsInt*>;
    Set Build(const std::vector<UpgradePrefsInt*>& list);
    void SetupUpgradeCallbacks(UpgradePrefsInt& upgrade);

    UpgradeGroupState _shared;
    Set _defaultUpgrades;
    Set _activeUpgrades;
    std::set<UpgradePrefsInt*> _wiredUpgrades;
    std::vector<Engine::Connection> _relays; // last: released first
};

// The four active levels at one moment, for analytics.
struct UpgradesInfo {
    std::int32_t Slingshot = 0, Sled = 0, Income = 0, Booster = 0;

    static UpgradesInfo Generate(const UpgradesManager& manager);
    // "slingshot_level", "sled_level", "income_level", "rocket_level", in that order.
    std::vector<std::pair<std::string, std::int32_t>> ToDictionary() const;
    static std::vector<std::pair<std::string, std::int32_t>> GenerateDictionary(const UpgradesManager& manager) {
        return Generate(manager).ToDictionary();
    }
};

} // namespace Frostmere
