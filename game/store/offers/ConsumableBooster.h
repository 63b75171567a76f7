#pragma once
// The double rocket booster sold by the hour: a timed perk that gives the rider's booster a second
// charge. The permanent (legacy) product makes the perk permanent. Its remote record switches the
// consumable variant on, picks the price set and sets how many booster uses come before the popup.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/config/OverrideInfo.h"
#include "game/run/player/modules/PlayerBoosterModule.h"
#include "game/shell/storage/CallbackList.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Frostmere {
class UpgradePrefsInt;
struct BoosterStateChangedEvent;
struct RestartEvent;
struct GameStateChangedEvent;
} // namespace Frostmere
namespace Frostmere::Store {
class IAPProductData;
class ConsumableBoosterProductData;
template <typename T>
T* ProductAs(IAPProductData* product);
} // namespace Frostmere::Store
namespace Frostmere::Runtime::Features::Perks::Base {
class PerkManager;
}
namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
struct RewardTransactionInfo;
} // namespace Frostmere::Runtime::Features::Rewards

namespace Frostmere::Runtime::Features::DoubleRocketBoosterConsumable {

using Store::ConsumableBoosterProductData;
using Store::IAPProductData;

struct ConsumableBoosterRemoteData {
    // The manifest's id of the record; the config's default names the same data set.
    static constexpr const char* DataSetId = "DoubleBooster";
    bool IsEnabled = false;
    std::int32_t PopupFrequency = 25;
    std::string PriceSet;
    float BoosterDurationHours = 12;
    float BundleBoosterDurationHours = 12;
    float BundleAuto3xDurationHours = 12;
    // Members of the wrong type or range keep their defaults (said in `problem`); none for a
    // document that is not an object.
    static std::optional<ConsumableBoosterRemoteData> FromJson(const nlohmann::json& document, std::string* problem = nullptr);
    bool operator==(const ConsumableBoosterRemoteData&) const = default;
};

class ConsumableBoosterPriceSet {
public:
    struct Swap {
        IAPProductData* Authored = nullptr;
        IAPProductData* Use = nullptr;
    };
    ConsumableBoosterPriceSet(std::string id, std::vector<Swap> swaps) : Id(std::move(id)), _swaps(std::move(swaps)) {}
    std::string Id;
    std::vector<IAPProductData*> Products() const;
    template <typename T>
    T* Resolve(T* authored) const {
        if (!authored) return nullptr;
        for (const auto& s : _swaps) {
            if (s.Authored != authored || !s.Use) continue;
            if constexpr (std::is_same_v<T, IAPProductData>) return s.Use;
            else if (auto* use = ProductAs<T>(s.Use)) return use;
        }
        return authored;
    }
    // Every product resolves to itself.
    static ConsumableBoosterPriceSet& Authored();

private:
    std::vector<Swap> _swaps;
};

class IConsumableBoosterSettings {
public:
    virtual ~IConsumableBoosterSettings() = default;
    virtual bool OwnsLegacyProduct() const = 0;
    virtual bool LegacyOfferEnabled() const = 0;
    virtual bool ConsumableVariantEnabled() const = 0;
    virtual bool HasBoosterUpgrade() const = 0;
    virtual void EnsureBoosterUpgrade() = 0;
};

class ConsumableBoosterConfig final : public IConsumableBoosterSettings {
public:
    // The record of a data set by id; null when there is none.
    using LookUp = std::function<const nlohmann::json*(const std::string& dataSetId)>;

    std::string _remoteDataId = "DoubleBooster";
    IAPProductData* _legacyBoosterProduct = nullptr;
    ConsumableBoosterProductData* _doubleBoosterProduct = nullptr;
    ConsumableBoosterProductData* _bundleProduct = nullptr;
    std::vector<ConsumableBoosterPriceSet*> _priceSets;
    Utils::Database::OverrideInfoInt _legacyOfferEnabled{false, 1, {}};
    UpgradePrefsInt* _boosterUpgrade = nullptr;
    Utils::Database::OverrideInfoInt _popupEnabled{false, 1, {}};
    LookUp _lookUp; // the game's data registry unless a test sets one

    // Read anew on every use; without a readable record the consumable variant is off.
    ConsumableBoosterRemoteData RemoteData() const;
    std::int32_t PopupFrequency() const { return RemoteData().PopupFrequency; }
    ConsumableBoosterPriceSet* ActivePriceSet() const;
    std::vector<ConsumableBoosterProductData*> AllConsumableProducts() const;
    ConsumableBoosterProductData* DoubleBoosterProduct() const { return _doubleBoosterProduct; }
    IAPProductData* LegacyBoosterProduct() const { return _legacyBoosterProduct; }
    bool PopupEnabled() const { return _popupEnabled.Get() == 1; }

    bool OwnsLegacyProduct() const override;
    bool LegacyOfferEnabled() const override { return _legacyOfferEnabled.Get() == 1; }
    bool ConsumableVariantEnabled() const override { return RemoteData().IsEnabled; }
    bool HasBoosterUpgrade() const override;
    void EnsureBoosterUpgrade() override;
};

class IConsumableBoosterService : public Player::Modules::IConsumableBoosterService {
public:
    virtual bool OwnsPermanent() const = 0;
    virtual bool IsConsumableActive() const = 0;
    virtual bool ConsumableOfferEnabled() const = 0;
    virtual bool ConsumablePopupEnabled() const = 0;
    virtual bool ConsumableVariantEnabled() const = 0;
    virtual bool PermanentOfferEnabled() const = 0;
    virtual std::chrono::duration<double> TimeLeft() const = 0;
    virtual void EnsureBoosterUpgrade() = 0;
    virtual void EnsureBoosterUpgradeIfOwned() = 0;
};

class ConsumableBoosterService final : public IConsumableBoosterService {
public:
    static constexpr const char* PerkId = "double_rocket_booster_consumable";
    ConsumableBoosterService(Perks::Base::PerkManager& perks, IConsumableBoosterSettings& settings);
    bool OwnsPermanent() const override;
    bool IsConsumableActive() const override;
    bool HasDoubleCharge() const override;
    bool ConsumableOfferEnabled() const override { return ConsumableVariantEnabled() && !OwnsPermanent(); }
    bool ConsumablePopupEnabled() const override { return ConsumableOfferEnabled() && _settings.HasBoosterUpgrade(); }
    bool ConsumableVariantEnabled() const override { return _settings.ConsumableVariantEnabled(); }
    bool PermanentOfferEnabled() const override {
        return _settings.LegacyOfferEnabled() && !ConsumableVariantEnabled() && !OwnsPermanent();
    }
    std::chrono::duration<double> TimeLeft() const override;
    void EnsureBoosterUpgrade() override { _settings.EnsureBoosterUpgrade(); }
    void EnsureBoosterUpgradeIfOwned() override {
        if (OwnsPermanent() || IsConsumableActive()) EnsureBoosterUpgrade();
    }

private:
    Perks::Base::PerkManager& _perks;
    IConsumableBoosterSettings& _settings;
};

struct ConsumableBoosterAnalytics {
    static constexpr const char* Id = "double_rocket_booster_consumable";
    static Rewards::RewardTransactionInfo CreateRewardInfo();
};

// The offer's popup as the controller sees it, built with the interface.
class IConsumableBoosterPopup {
public:
    virtual ~IConsumableBoosterPopup() = default;
    virtual void ShowOffer(IAPProductData& product) = 0;
    // Waits its turn in the popup queue.
    virtual void Enqueue(const std::string& reason) = 0;
    virtual bool IsCurrent() const = 0;
    virtual void Close() = 0;
    // The store's purchase of the product, taken from the popup's buy button.
    virtual void Purchase(IAPProductData& product) = 0;
    virtual CallbackList<>& OnPurchaseClicked() = 0;
    virtual CallbackList<>& OnCloseClicked() = 0;
};

class ConsumableBoosterController final : public Engine::IInitializable, public Engine::IDisposable {
public:
    ConsumableBoosterController(const ConsumableBoosterConfig& config, const ConsumableBoosterPriceSet& priceSet,
                                IConsumableBoosterService& service, IConsumableBoosterPopup& popup,
                                Rewards::RewardGranterController& rewardGranter);
    ~ConsumableBoosterController() override { Dispose(); }
    void Initialize() override;
    void Dispose() override;

    ConsumableBoosterProductData* SoldBooster() const;
    bool CanShowPopup() const;
    void TryShowPopup(const std::string& reason) {
        if (CanShowPopup()) ShowPopup(reason);
    }
    int BoosterUses() const { return _boosterUses; }

    void OnBoosterStateChanged(const BoosterStateChangedEvent& e);
    void OnRestart(const RestartEvent& e);
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void OnPurchased(ConsumableBoosterProductData& product);

private:
    void ShowPopup(const std::string& reason);

    const ConsumableBoosterConfig& _config;
    const ConsumableBoosterPriceSet& _priceSet;
    IConsumableBoosterService& _service;
    IConsumableBoosterPopup& _popup;
    Rewards::RewardGranterController& _rewardGranter;
    int _boosterUses = 0;
    bool _initialized = false;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::DoubleRocketBoosterConsumable
