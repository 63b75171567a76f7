/*
 * Decides which special offers the store screen shows, fills their blocks and turns taps into
 * purchases. Most controllers work alike: they build a ShopBlockState from a product and a
 * service, hand it to a ShopOfferBlockView, and ask the store for a new layout when visibility has
 * changed. One slot's content comes from whichever source is attached to it at the time. The last
 * two controllers build no block and only switch off existing store rows. Opening the store is the
 * common trigger for a refresh, and two controllers also refresh on ticks while it is open.
 */
#include "game/store/offers/OfferBlocks.h"

#include "engine/core/GameObject.h"
#include "engine/di/ContainerBuilder.h"
#include "game/store/ShopBlocks.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/store/Products.h"
#include "game/store/StoreScreen.h"
#include "game/store/StoreService.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenButton.h"

#include <algorithm>

namespace Frostmere::Store {

using Runtime::Features::DoubleRocketBoosterConsumable::ConsumableBoosterService;
using Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterService;

namespace {
// Joins a perk's name and its duration label: "auto_triple_coins" with "30m" gives "AUTO 3X COINS
// 30m". An unknown perk is called "PERK", and an empty duration leaves no trailing space.
std::string PerkLine(const std::string& perkId, const std::string& duration) {
    const char* name = perkId == ConsumableBoosterService::PerkId ? "DOUBLE BOOSTER"
                       : perkId == "auto_triple_coins"            ? "AUTO 3X COINS"
                                                                  : "PERK";
    return duration.empty() ? name : std::string(name) + " " + duration;
}
} // namespace

// Count is no real slot, so it gives an empty id, as does a value outside the enum.
const char* ShopBlockId(ShopBlockSlot slot) {
    switch (slot) {
    case ShopBlockSlot::Perk: return "perk";
    case ShopBlockSlot::Count: break;
    }
    return "";
}

// A slot holds one source and the newest wins. The source is kept as a plain pointer, so it must
// stay alive until the returned connection is released. A slot out of range gets an empty
// connection and changes nothing.
Engine::Connection ShopBlockSlots::Attach(ShopBlockSlot slot, IShopBlockSource& source) {
    const auto i = static_cast<std::size_t>(slot);
    if (i >= _sources.size()) return {};
    _sources[i] = &source;
    _changed();
    return _token.Make([this, i, s = &source] {
        // Releasing clears the slot only if it still holds this source. If A is attached and then
        // B takes its place, A's later release must not remove B.
        if (_sources[i] != s) return;
        _sources[i] = nullptr;
        _changed();
    });
}

// With no source the caller's state is left as it was, so it should be passed in with its
// defaults. A null state asks for visibility alone.
bool ShopBlockSlots::ShowsBlock(IShopBlockSource* source, ShopBlockState* state) {
    if (!source) return false;
    auto s = source->BlockState();
    const bool visible = s.visible;
    if (state) *state = std::move(s);
    return visible;
}

// Each part may be null, and Apply then skips it. Call this once for a view: the click listener is
// persistent, so a second call would report each tap twice.
void ShopOfferBlockView::Bind(Engine::Text* title, Engine::Text* countdown, Engine::Text* cards, UI::TweenButton* button) {
    _title = title;
    _countdown = countdown;
    _cards = cards;
    _button = button;
    if (_button) _button->_onClick.AddPersistentListener([this] { Clicked(Rect()); });
}

Engine::RectTransform* ShopOfferBlockView::Rect() const { return Engine::RectTransform::Of(GetGameObject()); }

void ShopOfferBlockView::Apply(const ShopBlockState& state) {
    // Kept so that the controllers can compare a new state with this one and skip the work when
    // nothing differs.
    _shown = state;
    if (_title) _title->SetText(state.title);
    if (_countdown) {
        _countdown->GetGameObject().SetActive(!state.countdown.empty());
        _countdown->SetText(state.countdown);
    }
    if (_cards) {
        std::string lines;
        // The break goes before each line but the first, so two cards give "A\nB" with no empty
        // line at the end.
        for (const auto& c : state.cards) lines += (lines.empty() ? "" : "\n") + c;
        _cards->SetText(lines);
    }
    if (_button) _button->SetText(state.price.empty() ? "..." : state.price);
    GetGameObject().SetActive(state.visible);
}

// One owned product is enough to say no. Null entries are passed over, and an empty list says yes,
// since nothing in it has been bought.
bool ShopBlockRules::ShowsNoAds(const std::vector<IAPProductData*>& noAdsProducts) {
    return std::none_of(noAdsProducts.begin(), noAdsProducts.end(), [](IAPProductData* p) { return p && p->IsPurchased(); });
}

bool ShopBlockRules::ShowsTickets(const TicketsFeatureConfig& config, int overallLevelNumber) {
    return config.IsTicketsFeatureActive(overallLevelNumber);
}

// Whether the product includes the double booster decides which switch counts. With it, the block
// follows the consumable offer alone; without it, the variant must be on and the block's own flag
// has a say.
bool ShopBlockRules::ShowsConsumableBlock(const IPerkDurationProduct& perks, const IConsumableBoosterService& service,
                                          bool replacesSmallPlanks) {
    if (!perks.IsEnabled()) return false;
    const auto ids = perks.PerkIds();
    if (std::find(ids.begin(), ids.end(), ConsumableBoosterService::PerkId) != ids.end()) return service.ConsumableOfferEnabled();
    if (!service.ConsumableVariantEnabled()) return false;
    // Of two such blocks, one with the flag and one without, exactly one passes. With the offer on
    // it is the block without the flag; with the offer off it is the block that replaces the small
    // planks.
    return service.ConsumableOfferEnabled() != replacesSmallPlanks;
}

void AutoTripleCoinsOfferController::Start() {
    if (_started) return;
    _started = true;
    // The slot is taken even when there is no product, because the block's content comes from the
    // offer state and not from the product.
    _attached = _slots.Attach(ShopBlockSlot::Perk, *this);
    if (!autoTriple) return;
    autoTriple->SetRewardGrantCondition([this] { return _doubleBooster.ConsumableVariantEnabled(); });
    _purchased = autoTriple->OnPurchased.Add([this] { OnPurchased(); });
}

// The grant condition holds a pointer to this controller, so it has to be taken off the product
// before the controller goes. Clearing the started flag lets Start run again later.
void AutoTripleCoinsOfferController::Dispose() {
    if (!_started) return;
    _started = false;
    _attached.Release();
    _purchased.Release();
    if (autoTriple) autoTriple->SetRewardGrantCondition({});
}

ShopBlockState AutoTripleCoinsOfferController::BlockState() {
    ShopBlockState state = _offerState ? _offerState() : ShopBlockState{};
    // The variant can only hide the block, never show it: an offer state that is already invisible
    // stays so. Title, price and the rest pass through unchanged.
    state.visible = state.visible && !_doubleBooster.ConsumableVariantEnabled();
    return state;
}

void AutoTripleCoinsOfferController::OnPurchased() {
    // Inside the purchase's committed step, as the product's own grant would be.
    if (!autoTriple || !_doubleBooster.ConsumableVariantEnabled()) return;
    const auto info = Runtime::Features::DoubleRocketBoosterConsumable::ConsumableBoosterAnalytics::CreateRewardInfo();
    // The reward info is a local that ends with this function, so the pointer is good for the
    // length of the call.
    _rewardGranter.GrantAndShow(autoTriple->CreateReward(), &info);
}

SourcedShopBlockController::SourcedShopBlockController(IAPStoreUI& store, ShopBlockSlots& slots, ShopBlockSlot slot,
                                                       ShopOfferBlockView& view)
    : _store(store), _slots(slots), _slot(slot), _view(view) {}

void SourcedShopBlockController::Start() {
    // The kept connections double as the started mark, so a second Start adds no second set of
    // listeners.
    if (!_connections.empty()) return;
    _connections.push_back(_store.StoreOpened.Add([this] { Refresh(); }));
    _connections.push_back(_slots.Changed().Add([this] { Refresh(); }));
    _connections.push_back(_view.Clicked.Add([this](Engine::RectTransform* rect) {
        // The source is looked up on each tap, so one attached after Start is the one opened. An
        // empty slot ignores the tap.
        if (auto* source = _slots.Source(_slot)) source->OpenFromShop(rect);
    }));
    // Forgetting the last source makes the refresh below subscribe to the current one.
    _attachedTo = nullptr;
    Refresh();
}

void SourcedShopBlockController::Tick() {
    // Countdowns move while the store is open.
    if (_store.IsOpen()) Refresh();
}

void SourcedShopBlockController::Refresh() {
    // A source's own changes refresh the block too.
    if (_attachedTo != _slots.Source(_slot)) {
        // Noted only when the slot's source has changed, so a refresh on every tick doesn't
        // subscribe over and over. An emptied slot replaces the old connection with an empty one.
        _attachedTo = _slots.Source(_slot);
        _sourceChanged = _attachedTo ? _attachedTo->BlockChanged().Add([this] { Refresh(); }) : Engine::Connection{};
    }
    ShopBlockState state;
    ShopBlockSlots::ShowsBlock(_slots.Source(_slot), &state);
    const bool wasShown = _view.GetGameObject().ActiveSelf();
    // The object's own active flag is compared as well as the state, because a view that has never
    // been applied can match the state and still be switched the wrong way.
    if (state == _view.Shown() && wasShown == state.visible) return;
    _view.Apply(state);
    // New text or a moving countdown leaves the block where it is; only its coming or going shifts
    // its neighbours.
    if (wasShown != state.visible) _store.Relayout();
}

// The returned function runs later, when the container is built, and keeps the view by reference,
// so the view must outlive both. Its object has to carry a ShopBlockEntry, which is used without a
// check.
std::function<void(Engine::ContainerBuilder&)> SlotBlockRegistration(ShopOfferBlockView& view, ShopBlockSlot slot) {
    return [&view, slot](Engine::ContainerBuilder& b) {
        b.RegisterInstance(*view.GetGameObject().GetComponent<ShopBlockEntry>()).As<IShopBlock>();
        // clang-format off
        b.Register<SourcedShopBlockController>(Engine::Lifetime::Single, [&view, slot](Engine::Container& c) {
             return std::make_unique<SourcedShopBlockController>(c.Resolve<IAPStoreUI>(), c.Resolve<ShopBlockSlots>(), slot, view);
         })
            .As<Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<IAPStoreUI, ShopBlockSlots>();
        // clang-format on
    };
}

ConsumableOffersShopController::ConsumableOffersShopController(IAPStoreUI& store, IConsumableBoosterService& service,
                                                               std::function<IAPProductData*(IAPProductData*)> resolve,
                                                               std::vector<Block> blocks)
    : _store(store), _service(service), _resolve(std::move(resolve)), _blocks(std::move(blocks)) {}

void ConsumableOffersShopController::Start() {
    if (!_connections.empty()) return;
    _connections.push_back(_store.StoreOpened.Add([this] { Refresh(); }));
    for (auto& b : _blocks) {
        auto* view = b.view;
        if (!view) continue;
        // The handler keeps a reference to an element of the block list, so the list must not grow
        // or be replaced after Start.
        _connections.push_back(view->Clicked.Add([this, &b](Engine::RectTransform* rect) {
            // The product is resolved at the tap and again on each refresh, so the one sold
            // follows whatever the resolver returns at that moment. A null result sells nothing.
            if (auto* sold = _resolve ? _resolve(b.product) : b.product)
                _store.BuyProduct(*sold, rect ? &rect->GetGameObject() : nullptr, "double_rocket_booster_consumable");
        }));
    }
    Refresh();
}

void ConsumableOffersShopController::Refresh() {
    bool changed = false;
    for (auto& b : _blocks) {
        auto* view = b.view;
        auto* sold = _resolve ? _resolve(b.product) : b.product;
        // A block with no view or no resolved product is left exactly as it was; it isn't hidden.
        if (!view || !sold) continue;
        auto* perks = sold->AsPerkDurations();
        ShopBlockState state;
        // A product without perk durations gives a null here, which hides its block but still
        // fills in title and price.
        state.visible = perks && ShopBlockRules::ShowsConsumableBlock(*perks, _service, b.replacesSmallPlanks);
        state.title = sold->TitleName();
        state.price = sold->Price();
        if (perks)
            for (const auto& id : perks->PerkIds()) state.cards.push_back(PerkLine(id, perks->GetDurationLabel(id)));
        // The running time is added only to blocks that are visible, so a hidden one doesn't
        // differ from its last state each second and is skipped by the comparison below.
        if (_service.IsConsumableActive() && state.visible) {
            const auto left = static_cast<float>(_service.TimeLeft().count());
            state.countdown = "ACTIVE " + IAPStoreUI::FormatCountdown(left);
        }
        const bool wasShown = view->GetGameObject().ActiveSelf();
        if (state == view->Shown() && wasShown == state.visible) continue;
        view->Apply(state);
        // Changes are gathered over the loop, so several blocks coming or going together cost one
        // layout.
        changed = changed || wasShown != state.visible;
    }
    if (changed) _store.Relayout();
}

// The counter moves only while the store is open, since a closed store ends the test before the
// subtraction. From 60, the sixtieth open tick brings it to 0 and refreshes.
void ConsumableOffersShopController::Tick() {
    // While a perk runs or a price is still unknown, the blocks keep up about once a second.
    if (!_store.IsOpen() || (_wait -= 1) > 0) return;
    _wait = 60;
    Refresh();
}

DoubleRocketBoosterOfferController::DoubleRocketBoosterOfferController(UI::PopupManager* popupManager, IAPStoreUI& store,
                                                                       IConsumableBoosterService& service)
    : _popupManager(popupManager), _store(store), _service(service) {
    // Counted from the scene's start, before the store has started.
    _connections.push_back(
        EventBus<BoosterStateChangedEvent>::Register(this, &DoubleRocketBoosterOfferController::OnBoosterStateChanged));
    _connections.push_back(EventBus<RestartEvent>::Register(this, &DoubleRocketBoosterOfferController::OnRestart));
}

// The constructor has already put two connections in the list, so an empty list can't mark the
// first start here as it does elsewhere. Start must therefore be called once.
void DoubleRocketBoosterOfferController::Start() {
    _connections.push_back(_store.StoreOpened.Add([this] { Refresh(); }));
    if (_doubleBoosterData)
        _connections.push_back(_doubleBoosterData->OnPurchased.Add([this] {
            // The upgrade comes before the refresh, so that the block is drawn from the service's
            // state after the purchase.
            _service.EnsureBoosterUpgrade();
            Refresh();
        }));
    if (auto* view = _shopBlock)
        _connections.push_back(view->Clicked.Add([this](Engine::RectTransform* rect) {
            if (_doubleBoosterData)
                _store.BuyProduct(*_doubleBoosterData, rect ? &rect->GetGameObject() : nullptr, "double_rocket_booster");
        }));
    Refresh();
}

// The block needs both a product and the permanent offer switched on. Without a product the texts
// stay empty and the block is hidden.
void DoubleRocketBoosterOfferController::Refresh() {
    auto* view = _shopBlock;
    if (!view) return;
    ShopBlockState state;
    state.visible = _doubleBoosterData && _service.PermanentOfferEnabled();
    if (_doubleBoosterData) {
        state.title = _doubleBoosterData->TitleName();
        state.price = _doubleBoosterData->Price();
        state.cards = {"2 BOOSTS EVERY RUN, FOREVER"};
    }
    const bool wasShown = view->GetGameObject().ActiveSelf();
    view->Apply(state);
    if (wasShown != state.visible) _store.Relayout();
}

void DoubleRocketBoosterOfferController::OnBoosterStateChanged(const BoosterStateChangedEvent& e) {
    // Counts only changes into the active state, so the other states of one booster use don't add
    // to it.
    if (e.state == BoosterState::Active) ++_boosterUses;
}

// Offers the booster after a retry, once it has been used often enough. The count isn't touched
// when a check fails, so uses made while the offer was off still count when it comes on.
void DoubleRocketBoosterOfferController::OnRestart(const RestartEvent& e) {
    if (e.startType != LevelStartType::Retry) return;
    if (!_service.PermanentOfferEnabled() || _offerEnabledMainscreen.Get() != 1) return;
    // A frequency of 0 or less would queue the popup on every retry: one use at least.
    if (!_boosterPrefs || _boosterPrefs->Value() <= 0 || _boosterUses < std::max(1, _offerFrequency.Get())) return;
    // Starts the next round of counting: with a frequency of 3, the popup comes on the first retry
    // after three uses and then waits for three more.
    _boosterUses = 0;
    if (_popupManager) _popupManager->Enqueue(UI::PopupId(_popupId));
    EventBus<PopupShownEvent>::Raise(PopupShownEvent("double_rocket_booster", "post_game_offer"));
}

TicketsStoreOfferBlockController::TicketsStoreOfferBlockController(const ILevelsProgressionTracker& progression,
                                                                   IAPStoreUI& store, const TicketsFeatureConfig& tickets)
    : _progression(progression), _store(store), _tickets(tickets) {}

void TicketsStoreOfferBlockController::Start() {
    if (!_connections.empty()) return;
    _connections.push_back(_store.StoreOpened.Add([this] { Refresh(); }));
}

// Only ever hides the row. A missing or already hidden row ends it early, so opening the store
// again causes no needless layout.
void TicketsStoreOfferBlockController::Refresh() {
    auto* row = _store.RowFor(ProductId);
    if (!row || !row->object || !row->object->ActiveSelf()) return;
    if (ShopBlockRules::ShowsTickets(_tickets, _progression.OverallLevelNumber())) return;
    row->object->SetActive(false);
    _store.Relayout();
}

NoAdsBlock::NoAdsBlock(IAPStoreUI& store, StoreService& purchases, std::vector<IAPProductData*> noAdsProducts)
    : _store(store), _purchases(purchases), _noAdsProducts(std::move(noAdsProducts)) {}

void NoAdsBlock::Start() {
    if (!_connections.empty()) return;
    _connections.push_back(_store.StoreOpened.Add([this] { Refresh(); }));
    // Any completed purchase may be the one that brings no-ads (owned once its step has committed).
    _connections.push_back(_purchases.Completed.Add([this](IAPProductData&) { Refresh(); }));
}

// Once a no-ads product has been seen as owned, the flag stays set for this object's life. It is
// updated before the row is looked up, so a row that isn't there yet is still hidden by a later
// refresh.
void NoAdsBlock::Refresh() {
    _hidden = _hidden || !ShopBlockRules::ShowsNoAds(_noAdsProducts);
    auto* row = _store.RowFor(ProductId);
    if (!_hidden || !row || !row->object || !row->object->ActiveSelf()) return;
    row->object->SetActive(false);
    _store.Relayout();
}

} // namespace Frostmere::Store
