#pragma once
// One upgrade (slingshot, sled, income or rocket booster): its persisted level, the price of the
// next level in soft or hard currency or for a rewarded video, and the cycles of levels after
// which its look changes.
#include "game/config/DatabasePath.h"
#include "game/shell/events/UpgradeEvents.h"
#include "game/shell/currencies/CurrencyType.h"
#include "game/shell/storage/PrefsInt.h"
#include "game/shell/types/UpgradeType.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {

class Currency;

namespace Runtime::UI::GameOver {
class IRewardedVideos;
}

enum class UpgradeStrategy : std::int32_t { Upgrades = 0, Boosters = 1 };

// Where the soft prices come from: CSV data sets by id (the data registry in the game).
class IUpgradePriceTables {
public:
    virtual ~IUpgradePriceTables() = default;
    virtual int RowCount(const std::string& file) const = 0;
    virtual std::optional<std::string> Cell(const std::string& file, const std::string& row, const std::string& column) const = 0;
};

class DatabasePriceTables final : public IUpgradePriceTables {
public:
    int RowCount(const std::string& file) const override;
    std::optional<std::string> Cell(const std::string& file, const std::string& row, const std::string& column) const override;
};

class UpgradePrefsInt;

// What all upgrades of the process share: the groups that switch to hard currency together, the
// steps since the last reset and the upgrade raised last.
struct UpgradeGroupState {
    std::map<std::string, UpgradePrefsInt*> groups; // by asset name, never emptied
    int instantUpgradesCounter = 0;
    UpgradePrefsInt* lastUpgraded = nullptr;
    void Reset() {
        lastUpgraded = nullptr;
        instantUpgradesCounter = 0;
    }
};

class UpgradePrefsInt : public PrefsInt {
public:
    struct Settings {
        std::string id;   // the storage key of the level
        std::string name; // the asset's name, in transaction texts
        std::string displayName;
        std::int32_t defaultLevel = 1;
        UpgradeStrategy upgradeStrategy = UpgradeStrategy::Upgrades;
        UpgradeType upgradeType = UpgradeType::Slingshot;
        std::int32_t cycleSize = 5;
        Currency* softCurrency = nullptr;
        Runtime::Utils::Database::DatabasePath upgradesConfig; // file = price table, property = column
        Currency* hardCurrency = nullptr;
        std::int32_t hardBasePrice = 1;
        std::int32_t maxHardPriceMultiplier = 0; // 0 or less: no cap
        bool hasMaxLevel = false;
        std::function<std::int32_t()> maxLevel;
        std::string upgradeGroup;
    };
    using PurchaseCallback = std::function<void(bool success, CurrencyType type)>;

    // Throws std::invalid_argument for settings no upgrade can work with (an authoring error).
    UpgradePrefsInt(Settings settings, UpgradeGroupState& shared, const IUpgradePriceTables& prices);
    ~UpgradePrefsInt() override;

    void SetRewardedVideos(Runtime::UI::GameOver::IRewardedVideos* videos) { _videos = videos; }

    const std::string& Name() const { return _s.name; }
    const std::string& DisplayName() const { return _s.displayName; }
    Currency* SoftCurrency() const { return _s.softCurrency; }
    Currency* HardCurrency() const { return _s.hardCurrency; }
    Currency* IncomeCurrency() const { return _s.softCurrency; }
    UpgradeStrategy Strategy() const { return _s.upgradeStrategy; }
    UpgradeType Type() const { return _s.upgradeType; }
    std::int32_t CycleSize() const { return _s.cycleSize; }
    CurrencyType ActiveCurrencyType() const { return _purchaseCurrencyType; }
    bool IsSoftCurrencySupported() const { return _s.upgradeStrategy == UpgradeStrategy::Upgrades; }
    bool IsSoftCurrencyConfigurable() const { return IsSoftCurrencySupported(); }
    bool IsHardCurrencySupported() const { return _s.upgradeStrategy == UpgradeStrategy::Boosters; }
    bool IsMaxLevelEnabled() const { return _s.hasMaxLevel; }
    bool IsMaxLevel();
    std::int32_t IndexInCycle();
    std::int32_t HardPriceMultiplier() const { return _hardPriceMultiplier; }
    bool IsInitialized() const { return _initialized; }

    // The price of the next step in the active currency; 0 for a soft level without a price.
    std::int32_t Price();
    std::int32_t SoftPrice() { return GetSoftPrice(Value()); }
    std::int32_t GetSoftPrice(std::int32_t level) const { return SoftPriceOf(level).value_or(0); }
    // None when the table, its row or its cell is missing or not a positive whole number.
    std::optional<std::int32_t> SoftPriceOf(std::int32_t level) const;
    // Whether the next step can be bought in soft currency at all (it has a price).
    bool HasSoftPrice() { return SoftPriceOf(Value()).has_value(); }

    void Init();
    bool Purchase(CurrencyType currencyType, PurchaseCallback callback, const std::string& buttonID, const std::string& location);
    void Upgrade();
    bool CanUpgradeInGroup() const;
    void RefreshActiveUpgradePurchasingCurrency();
    // The end of the session (application quit): bindings go and Init may run again.
    void Shutdown();

    static std::int32_t IndexInCycleOf(std::int32_t level, std::int32_t cycleSize);
    static std::int32_t VisualLevelOf(std::int32_t level, std::int32_t cycleSize);
    static bool CompletesCycle(std::int32_t level, std::int32_t cycleSize);

    CallbackList<std::int32_t, std::int32_t, std::int32_t> OnUpgraded; // level, index in cycle, cycle size
    CallbackList<std::shared_ptr<Upgrades::CycleCompleteHandle>> OnCycleComplete;
    CallbackList<> ActivePurchaseCurrencyChanged;
    CallbackList<> OnRestart;
    CallbackList<> OnCurrencyCountRefresh;

protected:
    void OnSessionStart() override;
    void OnSessionEnd() override;

private:
    bool PurchaseWith(Currency& currency, std::int32_t price, CurrencyType type, const std::string& buttonID,
                      const std::string& location);
    void OnRestartEvent();
    void SetPurchaseCurrency(CurrencyType type);

    Settings _s;
    UpgradeGroupState& _shared;
    const IUpgradePriceTables& _prices;
    Runtime::UI::GameOver::IRewardedVideos* _videos = nullptr;
    std::int32_t _hardPriceMultiplier = 1;
    CurrencyType _purchaseCurrencyType = CurrencyType::Soft;
    bool _initialized = false;
    bool _bound = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // Last: released first.
    Engine::Connection _levelBinding, _restartBinding, _softBinding;
};

} // namespace Frostmere
