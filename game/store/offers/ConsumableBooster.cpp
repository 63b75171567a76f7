/*
 * Sells a consumable booster and offers it in a popup after enough booster uses. The config reads
 * a remote record, finds the price set it names and gathers the products that can be sold; the
 * service answers questions about the booster by asking the perk manager about a single perk. The
 * controller joins them: Initialize puts an owner check and a purchase handler on each product and
 * listens to game events and popup clicks, and Dispose takes these away again. Its use counter
 * decides when a retry may bring up the popup.
 */
#include "game/store/offers/ConsumableBooster.h"

#include "engine/core/Log.h"
#include "game/config/DataJson.h"
#include "game/config/DatabaseController.h"
#include "game/config/JsonDocument.h"
#include "game/economy/perks/PerkManager.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/store/Products.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::DoubleRocketBoosterConsumable {

// Swaps without a replacement product are left out. Repeats are kept here and removed by
// AllConsumableProducts.
std::vector<IAPProductData*> ConsumableBoosterPriceSet::Products() const {
    std::vector<IAPProductData*> products;
    for (const auto& s : _swaps)
        if (s.Use) products.push_back(s.Use);
    return products;
}

// One shared object, built on the first call and kept until the program ends. It is returned as a
// mutable reference, so a change made by one caller is seen by the others.
ConsumableBoosterPriceSet& ConsumableBoosterPriceSet::Authored() {
    static ConsumableBoosterPriceSet authored("Authored prices", {});
    return authored;
}

// Looks the record up and parses it on each call, so a caller sees the current data and pays for
// the parsing. A missing or unreadable record gives the default one.
ConsumableBoosterRemoteData ConsumableBoosterConfig::RemoteData() const {
    const nlohmann::json* document = nullptr;
    // A look-up function replaces the database completely: if it finds nothing, the database is
    // not tried.
    if (_lookUp) {
        document = _lookUp(_remoteDataId);
    } else if (const auto* data = Database::DatabaseController::TryGetData<Database::DataJson<Database::JsonDocument>>(
                   _remoteDataId)) {
        document = &data->ParsedData().Value;
    }
    if (!document) {
        Engine::Log::WarningOnce("DoubleBooster.missing:" + _remoteDataId,
                                 "[DoubleBooster] No data set \"{}\"; the consumable double booster is off", _remoteDataId);
        return {};
    }
    std::string problem;
    auto data = ConsumableBoosterRemoteData::FromJson(*document, &problem);
    if (!data) {
        Engine::Log::WarningOnce("DoubleBooster.unreadable:" + _remoteDataId,
                                 "[DoubleBooster] The data set \"{}\" is not a record; the consumable double booster is off",
                                 _remoteDataId);
        return {};
    }
    // A problem in a single field does not reject the record. The problem's text is part of the
    // key, so different problems in one data set are each reported.
    if (!problem.empty())
        Engine::Log::WarningOnce("DoubleBooster.problem:" + _remoteDataId + problem,
                                 "[DoubleBooster] {}: {}; its default is kept", _remoteDataId, problem);
    return *data;
}

// Null when the record names no set or names one that is not in the list; the first set with a
// matching id wins.
ConsumableBoosterPriceSet* ConsumableBoosterConfig::ActivePriceSet() const {
    const auto id = RemoteData().PriceSet;
    if (id.empty()) return nullptr;
    for (auto* set : _priceSets)
        if (set && set->Id == id) return set;
    return nullptr;
}

// Each product appears once even if several price sets use it. Initialize adds a purchase handler
// per entry, so a repeat would grant one purchase twice. Products of another type are dropped as
// null by the add helper.
std::vector<ConsumableBoosterProductData*> ConsumableBoosterConfig::AllConsumableProducts() const {
    std::vector<ConsumableBoosterProductData*> all;
    auto add = [&all](ConsumableBoosterProductData* p) {
        if (p && std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
    };
    add(_doubleBoosterProduct);
    add(_bundleProduct);
    for (const auto* set : _priceSets)
        if (set)
            for (auto* p : set->Products()) add(ProductAs<ConsumableBoosterProductData>(p));
    return all;
}

bool ConsumableBoosterConfig::OwnsLegacyProduct() const { return _legacyBoosterProduct && _legacyBoosterProduct->IsPurchased(); }

bool ConsumableBoosterConfig::HasBoosterUpgrade() const { return _boosterUpgrade && _boosterUpgrade->Value() > 0; }

void ConsumableBoosterConfig::EnsureBoosterUpgrade() {
    // Only raises a level of zero or less to 1; a level of 3 stays 3, so repeated calls do no
    // harm.
    if (_boosterUpgrade && _boosterUpgrade->Value() <= 0) _boosterUpgrade->SetValue(1, false, true);
}

ConsumableBoosterService::ConsumableBoosterService(Perks::Base::PerkManager& perks, IConsumableBoosterSettings& settings)
    : _perks(perks), _settings(settings) {
    // The perk manager keeps this function and asks it later, so settings must outlive that use.
    // It captures settings and not the service itself.
    _perks.RegisterPermanentSource(PerkId, [&settings] { return settings.OwnsLegacyProduct(); });
}

// These getters pass the question on under the same PerkId. The service keeps no copy of the
// ownership or the time left, so there is nothing here to bring up to date.
bool ConsumableBoosterService::OwnsPermanent() const { return _perks.IsPermanent(PerkId); }
bool ConsumableBoosterService::IsConsumableActive() const { return _perks.HasTimeLeft(PerkId); }
bool ConsumableBoosterService::HasDoubleCharge() const { return _perks.IsActive(PerkId); }
std::chrono::duration<double> ConsumableBoosterService::TimeLeft() const { return _perks.GetTimeLeft(PerkId); }

Rewards::RewardTransactionInfo ConsumableBoosterAnalytics::CreateRewardInfo() {
    return {Id, Id, "double_rocket_booster_consumable_purchase", Id};
}

ConsumableBoosterController::ConsumableBoosterController(const ConsumableBoosterConfig& config,
                                                         const ConsumableBoosterPriceSet& priceSet,
                                                         IConsumableBoosterService& service, IConsumableBoosterPopup& popup,
                                                         Rewards::RewardGranterController& rewardGranter)
    : _config(config), _priceSet(priceSet), _service(service), _popup(popup), _rewardGranter(rewardGranter) {}

// The price set may put another product in place of the configured one. The result can be null,
// and callers check for that before they offer or buy.
ConsumableBoosterProductData* ConsumableBoosterController::SoldBooster() const {
    return _priceSet.Resolve(_config.DoubleBoosterProduct());
}

void ConsumableBoosterController::Initialize() {
    // A second call would connect the handlers again and grant each purchase twice.
    if (_initialized) return;
    _initialized = true;
    _connections.push_back(
        EventBus<BoosterStateChangedEvent>::Register(this, &ConsumableBoosterController::OnBoosterStateChanged));
    _connections.push_back(EventBus<RestartEvent>::Register(this, &ConsumableBoosterController::OnRestart));
    for (auto* product : _config.AllConsumableProducts()) {
        // Sold while the consumable offer is on; the grant is made here.
        product->SetOwnerCheck([this] { return _service.ConsumableOfferEnabled(); });
        // The handler captures its product because the same method serves all of them.
        _connections.push_back(product->OnPurchased.Add([this, product] { OnPurchased(*product); }));
    }
    // The product is resolved at the click and not at start-up.
    _connections.push_back(_popup.OnPurchaseClicked().Add([this] {
        if (auto* product = SoldBooster()) _popup.Purchase(*product);
    }));
    _connections.push_back(_popup.OnCloseClicked().Add([this] { _popup.Close(); }));
    // Covers players who already own the booster at start-up; OnGameStateChanged repeats it
    // whenever the menu state is announced.
    _service.EnsureBoosterUpgradeIfOwned();
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &ConsumableBoosterController::OnGameStateChanged));
}

void ConsumableBoosterController::Dispose() {
    if (!_initialized) return;
    _initialized = false;
    _connections.clear();
    // The checks capture this, so they must not stay on products that outlive the controller. The
    // empty function also leaves the products without an owner check.
    for (auto* product : _config.AllConsumableProducts()) product->SetOwnerCheck({});
}

void ConsumableBoosterController::OnGameStateChanged(const GameStateChangedEvent& e) {
    if (e.state == GameState::Menu) _service.EnsureBoosterUpgradeIfOwned();
}

void ConsumableBoosterController::OnBoosterStateChanged(const BoosterStateChangedEvent& e) {
    // Only the change to Active counts as a use; other booster states leave the counter alone.
    if (e.state == BoosterState::Active) ++_boosterUses;
}

void ConsumableBoosterController::OnRestart(const RestartEvent& e) {
    // Only a retry can bring up the popup automatically; other ways to start a level do not,
    // however high the counter is.
    if (e.startType == LevelStartType::Retry && CanShowPopup()) ShowPopup("auto");
}

// With a frequency of 3 the popup is held back at two uses and allowed from the third on, provided
// both switches are on and a product is there to sell.
bool ConsumableBoosterController::CanShowPopup() const {
    return _service.ConsumablePopupEnabled() && SoldBooster() && _config.PopupEnabled() &&
           _boosterUses >= _config.PopupFrequency();
}

void ConsumableBoosterController::ShowPopup(const std::string& reason) {
    auto* sold = SoldBooster();
    if (!sold) return;
    // The count starts over with each popup, so a frequency of 3 needs three more uses. With
    // nothing to sell the method has already returned and the count is kept.
    _boosterUses = 0;
    // The product is set before the popup is queued, so it has its offer by the time it can open.
    _popup.ShowOffer(*sold);
    _popup.Enqueue(reason);
}

void ConsumableBoosterController::OnPurchased(ConsumableBoosterProductData& product) {
    // Inside the purchase's committed step: the booster level and the queued reward go with it.
    _service.EnsureBoosterUpgrade();
    const auto info = ConsumableBoosterAnalytics::CreateRewardInfo();
    _rewardGranter.GrantAndShow(product.Reward(), &info);
    // A purchase can also complete without this popup in front, for example when an unfinished
    // transaction is replayed, so it is closed only if it is the current one.
    if (_popup.IsCurrent()) _popup.Close();
}

} // namespace Frostmere::Runtime::Features::DoubleRocketBoosterConsumable
