/*
 * Prices, sells and raises the persisted level of one upgrade. Purchase picks the way to pay: soft
 * and hard currency go through PurchaseWith, which spends and calls Upgrade inside one storage
 * transaction, while a rewarded video calls Upgrade from its result callback. Upgrade records the
 * step in the shared group state, and RefreshActiveUpgradePurchasingCurrency weighs that state
 * against the group's balances to choose the currency of the next step. Init must run before the
 * upgrade follows its soft balance or joins its group; a restart event sets the shared state and
 * the hard price back.
 */
#include "game/economy/upgrades/UpgradePrefsInt.h"

#include "engine/core/Log.h"
#include "game/config/DatabaseController.h"
#include "game/economy/EconomyMath.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/TripleItProvider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Frostmere {

using Runtime::Database::DatabaseController;

// The count doubles as the last level in the table: SoftPriceOf clamps to it, so keys must run
// "1".."n" without extras.
int DatabasePriceTables::RowCount(const std::string& file) const {
    return static_cast<int>(DatabaseController::GetAllKeys(file).size());
}

std::optional<std::string> DatabasePriceTables::Cell(const std::string& file, const std::string& row,
                                                     const std::string& column) const {
    return DatabaseController::GetString(file, row, column);
}

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative char values; Upper
// does the same.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

// The base reads the id and default level before settings is moved, so the checks below must use
// _s. The shared state and price tables are held by reference and must outlive the upgrade.
UpgradePrefsInt::UpgradePrefsInt(Settings settings, UpgradeGroupState& shared, const IUpgradePriceTables& prices)
    : PrefsInt(settings.id, settings.defaultLevel), _s(std::move(settings)), _shared(shared), _prices(prices) {
    // IndexInCycleOf, VisualLevelOf and CompletesCycle divide by the cycle size, so 0 must never
    // get past here.
    if (_s.cycleSize < 1) throw std::invalid_argument("upgrade " + _s.name + ": the cycle size must be at least 1");
    if (_s.hardBasePrice < 0) throw std::invalid_argument("upgrade " + _s.name + ": a negative hard price");
    if (_s.upgradeStrategy == UpgradeStrategy::Upgrades && !_s.softCurrency)
        throw std::invalid_argument("upgrade " + _s.name + ": a soft-priced upgrade needs its soft currency");
}

UpgradePrefsInt::~UpgradePrefsInt() { Shutdown(); }

// Counts from 1 within a cycle: with size 5, levels 1 to 5 give 1 to 5 and level 6 gives 1 again.
// Level 0, never bought, is the one level that gives 0.
std::int32_t UpgradePrefsInt::IndexInCycleOf(std::int32_t level, std::int32_t cycleSize) {
    if (level == 0) return 0;
    return ((level - 1) % cycleSize) + 1;
}

// Number of full cycles left behind: with size 5, levels 1 to 5 give 0 and level 6 gives 1, so the
// look changes on the step after a full cycle.
std::int32_t UpgradePrefsInt::VisualLevelOf(std::int32_t level, std::int32_t cycleSize) {
    return level <= 0 ? 0 : (level - 1) / cycleSize;
}

bool UpgradePrefsInt::CompletesCycle(std::int32_t level, std::int32_t cycleSize) { return level > 0 && level % cycleSize == 0; }

std::int32_t UpgradePrefsInt::IndexInCycle() { return IndexInCycleOf(Value(), _s.cycleSize); }

// The limit is asked for on every call, so it may change during play; without a maxLevel function
// there is no limit.
bool UpgradePrefsInt::IsMaxLevel() { return _s.hasMaxLevel && _s.maxLevel && Value() >= _s.maxLevel(); }

// Rows are the levels "1".."n" in decimal: row L prices the step from level L. A level past the
// table pays its last row; level 0 (never bought) pays the first. A level with no price is not
// for sale: reading it as 0 would give upgrades away.
std::optional<std::int32_t> UpgradePrefsInt::SoftPriceOf(std::int32_t level) const {
    const auto& table = _s.upgradesConfig;
    const int rows = table.File().empty() ? 0 : _prices.RowCount(table.File());
    std::optional<std::int32_t> price;
    std::string row;
    if (rows > 0) {
        // With 80 rows, level 0 reads row "1" and level 95 reads row "80". The rows > 0 test
        // matters, as std::clamp needs its low bound not above its high one.
        row = std::to_string(std::clamp(level, 1, rows));
        if (auto cell = _prices.Cell(table.File(), row, table.Property())) price = Economy::ParseAmount(*cell, 1);
    }
    if (!price)
        Engine::Log::WarningOnce(fmt::format("Upgrades.noprice:{}:{}", _s.name, row),
                                 "[Upgrades] {} has no price for level {} (table \"{}\", row \"{}\", column \"{}\"): "
                                 "it cannot be bought with {}",
                                 _s.name, level, table.File(), row, table.Property(),
                                 _s.softCurrency ? _s.softCurrency->Name() : std::string("soft currency"));
    return price;
}

// Follows the active currency. A hard price is base times multiplier, so base 10 at multiplier 3
// costs 30, and it saturates instead of overflowing.
std::int32_t UpgradePrefsInt::Price() {
    switch (_purchaseCurrencyType) {
    case CurrencyType::Soft: return SoftPrice();
    case CurrencyType::Hard: return Economy::SaturatingMultiply(_s.hardBasePrice, _hardPriceMultiplier);
    case CurrencyType::Ads: return 0;
    }
    return 0;
}

void UpgradePrefsInt::OnSessionStart() {
    if (_bound) return;
    _bound = true;
    _levelBinding = OnUpdated.Add([this](std::int32_t level, bool) { OnUpgraded(level, IndexInCycle(), _s.cycleSize); });
    _restartBinding = EventBus<RestartEvent>::Register(this, &UpgradePrefsInt::OnRestartEvent);
}

void UpgradePrefsInt::OnSessionEnd() { Shutdown(); }

// The soft binding is released outside the _bound test because Init makes it, independently of
// OnSessionStart. Clearing _initialized lets Init subscribe again.
void UpgradePrefsInt::Shutdown() {
    if (_bound) {
        _levelBinding.Release();
        _restartBinding.Release();
        _bound = false;
    }
    _softBinding.Release();
    _initialized = false;
}

void UpgradePrefsInt::Init() {
    if (_initialized) return;
    // Set before the work so that a nested call returns at once and cannot subscribe twice.
    _initialized = true;
    EnsureLoaded();
    // The key is the asset name, not the group, so the map mixes groups and CanUpgradeInGroup has
    // to filter.
    if (!_s.upgradeGroup.empty()) _shared.groups[_s.name] = this;
    if (_s.upgradeStrategy == UpgradeStrategy::Upgrades && _s.softCurrency) {
        _softBinding = _s.softCurrency->OnUpdated.Add([this](std::int32_t, bool) {
            // The currency is chosen again before the listeners run, so they see the choice that
            // fits the new balance.
            RefreshActiveUpgradePurchasingCurrency();
            OnCurrencyCountRefresh();
        });
    }
    // Assigned directly, without ActivePurchaseCurrencyChanged; UpgradesManager::BroadcastToUI
    // announces the currency after Init.
    _purchaseCurrencyType = _s.upgradeStrategy == UpgradeStrategy::Upgrades ? CurrencyType::Soft : CurrencyType::Hard;
}

// True as soon as one upgrade of the group can pay for its next step from its own soft currency. A
// level without a price is passed over, since counting it as 0 would make the group look
// affordable at any balance.
bool UpgradePrefsInt::CanUpgradeInGroup() const {
    if (_s.upgradeGroup.empty()) return false;
    for (const auto& [name, upgrade] : _shared.groups) {
        if (upgrade->_s.upgradeGroup != _s.upgradeGroup || !upgrade->_s.softCurrency) continue;
        auto price = upgrade->SoftPriceOf(upgrade->Value());
        if (price && upgrade->_s.softCurrency->Value() >= *price) return true;
    }
    return false;
}

void UpgradePrefsInt::SetPurchaseCurrency(CurrencyType type) {
    if (type == _purchaseCurrencyType) return;
    _purchaseCurrencyType = type;
    ActivePurchaseCurrencyChanged();
}

void UpgradePrefsInt::RefreshActiveUpgradePurchasingCurrency() {
    switch (_s.upgradeStrategy) {
    case UpgradeStrategy::Boosters: SetPurchaseCurrency(CurrencyType::Hard); break;
    case UpgradeStrategy::Upgrades:
        // Hard needs all three: a step since the last reset, nobody in the group able to pay in
        // soft currency, and this upgrade raised last. With 20 coins left and group prices of 30
        // and 50, just the upgrade raised last turns to hard; the others stay soft.
        SetPurchaseCurrency(_shared.instantUpgradesCounter != 0 && !CanUpgradeInGroup() && _shared.lastUpgraded == this
                                ? CurrencyType::Hard
                                : CurrencyType::Soft);
        break;
    }
}

// Spend and level are one committed step: a crash leaves either both or neither.
bool UpgradePrefsInt::PurchaseWith(Currency& currency, std::int32_t price, CurrencyType type, const std::string& buttonID,
                                   const std::string& location) {
    if (currency.Value() < price) return false;
    LocalStorage::Transaction step;
    const std::int32_t before = currency.Value();
    // Cleared before the balance drops: a refresh during the spend then settles on soft, and the
    // final choice waits for Upgrade to name this upgrade.
    if (type == CurrencyType::Soft) _shared.lastUpgraded = nullptr;
    currency.SubValue(price, false);
    EventBus<CurrencyTransactionEvent>::Raise(
        CurrencyTransactionEvent(&currency, TransactionType::spend, price, Lower(_s.name) + "_upgrade", buttonID,
                                 fmt::format("{} upgrade for {} {}", Lower(_s.name), price, currency.Name()), location, false));
    if (type == CurrencyType::Hard) {
        // The caller computed the price already, so the rise counts from the next purchase: base
        // 10 costs 10, 20, 30, and a cap of 3 holds it at 30. A free step does not raise it.
        if (price > 0) ++_hardPriceMultiplier;
        if (_s.maxHardPriceMultiplier > 0) _hardPriceMultiplier = std::clamp(_hardPriceMultiplier, 1, _s.maxHardPriceMultiplier);
    }
    const std::int32_t level = Value();
    Upgrade();
    if (step.Commit()) return true;
    // Not saved: put the balance and the level back as the disk still has them.
    Engine::Log::Error("[Upgrades] The purchase of {} could not be saved; nothing was spent", _s.name);
    currency.SetValue(before, false, true);
    SetValue(level, false, true);
    return false;
}

// Soft and hard purchases are settled before the return, and the callback hears the same result.
// For a video the return value is just what Show answers; the outcome comes through the callback.
bool UpgradePrefsInt::Purchase(CurrencyType currencyType, PurchaseCallback callback, const std::string& buttonID,
                               const std::string& location) {
    switch (currencyType) {
    case CurrencyType::Soft: {
        bool ok = false;
        // A level without a price fails the purchase instead of going through for nothing.
        if (auto price = SoftPriceOf(Value()); price && _s.softCurrency)
            ok = PurchaseWith(*_s.softCurrency, *price, CurrencyType::Soft, buttonID, location);
        if (callback) callback(ok, CurrencyType::Soft);
        return ok;
    }
    case CurrencyType::Hard: {
        const bool ok = _s.hardCurrency && PurchaseWith(*_s.hardCurrency, Price(), CurrencyType::Hard, buttonID, location);
        if (callback) callback(ok, CurrencyType::Hard);
        return ok;
    }
    case CurrencyType::Ads: {
        if (!_videos) return false;
        // The video may end after this upgrade is gone. _alive dies with the object, so an expired
        // pointer means that this must not be touched.
        std::weak_ptr<bool> alive = _alive;
        return _videos->Show("RV" + Upper(ID()), [this, alive, callback](bool success) {
            if (alive.expired()) return;
            if (success) Upgrade();
            else RefreshActiveUpgradePurchasingCurrency();
            if (callback) callback(success, CurrencyType::Ads);
        });
    }
    }
    throw std::out_of_range(fmt::format("currencyType: {} is not a currency type", static_cast<int>(currencyType)));
}

void UpgradePrefsInt::Upgrade() {
    const std::int32_t level = Value();
    ++_shared.instantUpgradesCounter;
    // Tests the level being left: with size 5 the event comes on the step from 5 to 6, not on
    // reaching 5. It is raised before SetValue, so listeners still read the old level.
    if (CompletesCycle(level, _s.cycleSize)) OnCycleComplete(Upgrades::CycleCompleteHandle::Create());
    // Must precede the refresh below, which compares lastUpgraded with this.
    _shared.lastUpgraded = this;
    SetValue(Economy::SaturatingAdd(level, 1), false, false);
    RefreshActiveUpgradePurchasingCurrency();
}

// State is reset before the refresh, so a counter of 0 brings soft-priced upgrades back to soft
// currency, and OnRestart listeners find the first hard price.
void UpgradePrefsInt::OnRestartEvent() {
    _shared.lastUpgraded = nullptr;
    _hardPriceMultiplier = 1;
    _shared.instantUpgradesCounter = 0;
    RefreshActiveUpgradePurchasingCurrency();
    OnRestart();
}

} // namespace Frostmere
