#pragma once
// The store's offer blocks: one block per live feature, shown while its offer runs. A feature
// that sells through a block implements IShopBlockSource and attaches it to its slot; the store
// shows the slot's block only while a source is attached and says it is visible.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "engine/di/IInjectable.h"
#include "game/config/OverrideInfo.h"
#include "game/shell/storage/CallbackList.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class ContainerBuilder;
class GameObject;
class RectTransform;
class Text;
} // namespace Engine
namespace Frostmere {
class ILevelsProgressionTracker;
class TicketsFeatureConfig;
class UpgradePrefsInt;
struct BoosterStateChangedEvent;
struct RestartEvent;
} // namespace Frostmere
namespace Frostmere::UI {
class PopupManager;
class TweenButton;
} // namespace Frostmere::UI
namespace Frostmere::Runtime::Features::DoubleRocketBoosterConsumable {
class IConsumableBoosterService;
}
namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
}

namespace Frostmere::Store {

class IAPProductData;
class IAPStoreUI;
class IPerkDurationProduct;
class PerkProductData;
class StoreService;

// What a block shows.
struct ShopBlockState {
    bool visible = false;
    std::string title;
    std::string countdown;          // empty: no countdown
    std::string price;              // the buy button's caption; empty shows "..."
    std::vector<std::string> cards; // short lines under the title (a bundle's content, offer cards)
    bool operator==(const ShopBlockState&) const = default;
};

// A feature's side of its block.
class IShopBlockSource {
public:
    virtual ~IShopBlockSource() = default;
    virtual ShopBlockState BlockState() = 0;
    // The block's tap; `source` is the tapped block (icons fly from it).
    virtual void OpenFromShop(Engine::RectTransform* source) = 0;
    // Raised when what BlockState answers may have changed (availability, price, cards).
    virtual CallbackList<>& BlockChanged() = 0;
};

enum class ShopBlockSlot : int { Perk, Count };
const char* ShopBlockId(ShopBlockSlot slot);

// Where features attach their block sources; the store registers it in the game scene.
class ShopBlockSlots {
public:
    // One source a slot: a later one replaces the earlier. Dropping the connection detaches.
    [[nodiscard]] Engine::Connection Attach(ShopBlockSlot slot, IShopBlockSource& source);
    IShopBlockSource* Source(ShopBlockSlot slot) const { return _sources[static_cast<std::size_t>(slot)]; }
    CallbackList<>& Changed() { return _changed; }
    static bool ShowsBlock(IShopBlockSource* source, ShopBlockState* state = nullptr);

private:
    std::array<IShopBlockSource*, static_cast<std::size_t>(ShopBlockSlot::Count)> _sources{};
    CallbackList<> _changed;
    Engine::ConnectionToken _token;
};

// One block in the store's list: title, countdown, lines and a button.
class ShopOfferBlockView final : public Engine::Component {
public:
    const char* TypeName() const override { return "ShopOfferBlockView"; }
    void Bind(Engine::Text* title, Engine::Text* countdown, Engine::Text* cards, UI::TweenButton* button);
    void Apply(const ShopBlockState& state);
    const ShopBlockState& Shown() const { return _shown; }
    Engine::RectTransform* Rect() const;
    UI::TweenButton* Button() const { return _button; }
    CallbackList<Engine::RectTransform*> Clicked;

private:
    Engine::Text *_title = nullptr, *_countdown = nullptr, *_cards = nullptr;
    UI::TweenButton* _button = nullptr;
    ShopBlockState _shown;
};

// The rules by which the product blocks show.
struct ShopBlockRules {
    // The no-ads block hides for good once any no-ads product is owned.
    static bool ShowsNoAds(const std::vector<IAPProductData*>& noAdsProducts);
    static bool ShowsTickets(const TicketsFeatureConfig& config, int overallLevelNumber);
    // A consumable booster block: its perk product enabled, and by the perk it sells.
    static bool ShowsConsumableBlock(const IPerkDurationProduct& perks,
                                     const Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterService& service,
                                     bool replacesSmallPlanks);
};

// The auto-triple perk's block: shown while its own offer says so and the consumable booster's
// variant is off. With the variant on, the product taken elsewhere grants its perk through the
// reward screen instead of its own grant.
class AutoTripleCoinsOfferController final : public IShopBlockSource, public Engine::IStartable, public Engine::IDisposable {
public:
    AutoTripleCoinsOfferController(ShopBlockSlots& slots,
                                   Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterService& doubleBooster,
                                   Runtime::Features::Rewards::RewardGranterController& rewardGranter,
                                   PerkProductData* autoTripleProduct, std::function<ShopBlockState()> offerState,
                                   std::function<void(Engine::RectTransform*)> open)
        : _slots(slots), _doubleBooster(doubleBooster), _rewardGranter(rewardGranter), autoTriple(autoTripleProduct),
          _offerState(std::move(offerState)), _open(std::move(open)) {}
    ~AutoTripleCoinsOfferController() override { Dispose(); }
    void Start() override;
    void Dispose() override;
    ShopBlockState BlockState() override;
    void OpenFromShop(Engine::RectTransform* source) override {
        if (_open) _open(source);
    }
    CallbackList<>& BlockChanged() override { return _changed; }
    void OnPurchased();

private:
    ShopBlockSlots& _slots;
    Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterService& _doubleBooster;
    Runtime::Features::Rewards::RewardGranterController& _rewardGranter;
    PerkProductData* autoTriple;
    std::function<ShopBlockState()> _offerState;
    std::function<void(Engine::RectTransform*)> _open;
    CallbackList<> _changed;
    bool _started = false;
    Engine::Connection _attached, _purchased;
};

// Drives a slot's block from the source attached to the slot; the feature that owns the slot
// builds the block and registers this beside it.
class SourcedShopBlockController final : public Engine::IStartable, public Engine::ITickable, public Engine::IDisposable {
public:
    SourcedShopBlockController(IAPStoreUI& store, ShopBlockSlots& slots, ShopBlockSlot slot, ShopOfferBlockView& view);
    void Start() override;
    void Tick() override;
    void Dispose() override {
        _connections.clear();
        _sourceChanged.Release();
    }
    void Refresh();

private:
    IAPStoreUI& _store;
    ShopBlockSlots& _slots;
    ShopBlockSlot _slot;
    ShopOfferBlockView& _view;
    IShopBlockSource* _attachedTo = nullptr;
    Engine::Connection _sourceChanged;
    std::vector<Engine::Connection> _connections;
};

// A slot's block in the game scene: the block joins the store's list and its controller follows
// the slot's source (for AddSceneComponent).
std::function<void(Engine::ContainerBuilder&)> SlotBlockRegistration(ShopOfferBlockView& view, ShopBlockSlot slot);

// The consumable double booster's blocks (the booster and the bundle).
class ConsumableOffersShopController final : public Engine::IStartable, public Engine::ITickable, public Engine::IDisposable {
public:
    struct Block {
        ShopOfferBlockView* view = nullptr;
        IAPProductData* product = nullptr; // the authored product
        bool replacesSmallPlanks = false;
    };
    ConsumableOffersShopController(IAPStoreUI& store,
                                   Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterService& service,
                                   std::function<IAPProductData*(IAPProductData*)> resolve, std::vector<Block> blocks);
    void Start() override;
    void Tick() override;
    void Dispose() override { _connections.clear(); }
    void Refresh();

private:
    IAPStoreUI& _store;
    int _wait = 0; // frames to the next refresh while the store is open
    Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterService& _service;
    std::function<IAPProductData*(IAPProductData*)> _resolve;
    std::vector<Block> _blocks;
    std::vector<Engine::Connection> _connections;
};

// The permanent double booster: its block while its offer is on, and a popup on a retry after
// enough booster uses.
class DoubleRocketBoosterOfferController final : public Engine::IStartable, public Engine::IDisposable {
public:
    static constexpr const char* BlockId = "double_booster";
    std::string _popupId = "DoubleRocketBooster";
    ShopOfferBlockView* _shopBlock = nullptr;
    IAPProductData* _doubleBoosterData = nullptr;
    UpgradePrefsInt* _boosterPrefs = nullptr;
    // The popup's switch (exactly 1 shows it) and the booster uses between two popups, from the
    // "Economy" data set's "double_booster_*" rows; a missing row reads 0 and keeps the popup away.
    Runtime::Utils::Database::OverrideInfoInt _offerEnabledMainscreen{true, 1, {"Economy", "double_booster_mainscreen", "value"}};
    Runtime::Utils::Database::OverrideInfoInt _offerFrequency{true, 15, {"Economy", "double_booster_frequency", "value"}};

    DoubleRocketBoosterOfferController(UI::PopupManager* popupManager, IAPStoreUI& store,
                                       Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterService& service);
    void Start() override;
    void Dispose() override { _connections.clear(); }
    void Refresh();
    int BoosterUses() const { return _boosterUses; }
    void OnBoosterStateChanged(const BoosterStateChangedEvent& e);
    void OnRestart(const RestartEvent& e);

private:
    UI::PopupManager* _popupManager;
    IAPStoreUI& _store;
    Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterService& _service;
    int _boosterUses = 0;
    std::vector<Engine::Connection> _connections;
};

// The tickets pack's row: shown once the tickets feature is on for the player.
class TicketsStoreOfferBlockController final : public Engine::IStartable, public Engine::IDisposable {
public:
    static constexpr const char* ProductId = "tickets_pack";
    TicketsStoreOfferBlockController(const ILevelsProgressionTracker& progression, IAPStoreUI& store,
                                     const TicketsFeatureConfig& tickets);
    void Start() override;
    void Dispose() override { _connections.clear(); }
    void Refresh();

private:
    const ILevelsProgressionTracker& _progression;
    IAPStoreUI& _store;
    const TicketsFeatureConfig& _tickets;
    std::vector<Engine::Connection> _connections;
};

// The no-ads row: hidden once no-ads is owned, and from then on.
class NoAdsBlock final : public Engine::IStartable, public Engine::IDisposable {
public:
    static constexpr const char* ProductId = "no_ads";
    NoAdsBlock(IAPStoreUI& store, StoreService& purchases, std::vector<IAPProductData*> noAdsProducts);
    void Start() override;
    void Dispose() override { _connections.clear(); }
    void Refresh();

private:
    IAPStoreUI& _store;
    StoreService& _purchases;
    std::vector<IAPProductData*> _noAdsProducts;
    bool _hidden = false;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Store
