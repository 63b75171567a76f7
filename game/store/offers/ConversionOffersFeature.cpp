#include "game/store/offers/ConversionOffersFeature.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/perks/PerkManager.h"
#include "game/economy/perks/ui/PerkOffers.h"
#include "game/economy/perks/ui/PerkOffersFeature.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/timers/ITimerService.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/StoreScreen.h"
#include "game/store/StoreService.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/LimitedOffer.h"
#include "game/store/offers/LimitedOfferPopUp.h"
#include "game/shell/currencies/Currencies.h"
#include "game/ui/AttentionNotification.h"
#include "game/store/offers/OfferBlocks.h"
#include "game/store/offers/OfferViews.h"
#include "game/store/offers/RepurchaseOffer.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/WindowManager.h"

#include <fmt/format.h>

namespace Frostmere::Store {

using namespace Runtime::Features::DoubleRocketBoosterConsumable;
using Engine::Lifetime;
namespace Palette = UI::Palette;

struct ConversionOffersKeepings {
    ConsumableBoosterConfig booster;
};

namespace {

constexpr const char* LimitedPopupId = "LimitedOffer";
constexpr const char* RepurchasePopupId = "RepurchaseOffer";
constexpr const char* LegacyPopupId = "DoubleRocketBooster";

void RaiseShown(const char* name, const std::string& reason) {
    EventBus<PopupShownEvent>::Raise(PopupShownEvent(name, reason));
}

// The popups and menu buttons, found when asked: they are built when the scope injects the scene.
class OfferScreens {
public:
    OfferScreens(UI::PopupManager& popups, UI::WindowManager& windows, StoreService& store)
        : _popups(popups), _windows(windows), _store(store) {}
    template <typename T = OfferPopupView>
    T* Popup(const char* id) {
        return _popups.GetPopup<T>(UI::PopupId(id));
    }
    template <typename T>
    T* Button() {
        auto* menu = _windows.Get<UI::MenuMainUI>();
        return menu ? menu->GetRightPanelElement<T>() : nullptr;
    }
    void Enqueue(const char* id, const std::string& reason = {}) { _popups.Enqueue(UI::PopupId(id), reason); }
    bool IsCurrent(const UI::PopupBase* popup) const { return popup && _popups.CurrentPopup() == popup; }
    // Bought currency flies from `from`.
    void Buy(IAPProductData& product, Engine::GameObject* from, const char* shopId, const char* shopName) {
        PurchaseRequest request;
        if (from) request.target = Engine::Ref<Engine::GameObject>(from);
        request.shopID = shopId;
        request.shopName = shopName;
        request.gameLocation = "popup";
        _store.Purchase(product, std::move(request));
    }

private:
    UI::PopupManager& _popups;
    UI::WindowManager& _windows;
    StoreService& _store;
};

std::string PerkPitch(IAPProductData& product) {
    std::string text = "Two rocket boosts in every run";
    if (auto* perks = product.AsPerkDurations()) {
        const auto hours = perks->GetDurationLabel(ConsumableBoosterService::PerkId);
        if (!hours.empty()) text += " for " + hours;
    }
    return text + "!";
}

class BoosterScreens final : public IConsumableBoosterScreens, public IConsumableBoosterPopup {
public:
    explicit BoosterScreens(OfferScreens& screens) : _screens(screens) {}
    IConsumableBoosterPopup* FindPopup() override {
        auto* popup = _screens.Popup(PopupId);
        if (!popup) return nullptr;
        if (popup != _bound) {
            _bound = popup;
            _buy = popup->BuyClicked.Add([this] { _purchase(); });
            _close = popup->CloseClicked.Add([this] { _closeClicked(); });
        }
        return this;
    }
    void Enqueue(const std::string& reason) override { _screens.Enqueue(PopupId, reason); }
    bool IsCurrent(const IConsumableBoosterPopup&) const override { return _screens.IsCurrent(_bound); }
    void Purchase(IAPProductData& product) override {
        _screens.Buy(product, _bound ? &_bound->GetGameObject() : nullptr, "double_rocket_booster_consumable", "Double Booster Popup");
    }
    void ShowOffer(IAPProductData& product) override {
        if (!_bound) return;
        _bound->SetTitle("DOUBLE BOOSTER");
        _bound->SetBody(PerkPitch(product));
        _bound->SetTimer({});
        _bound->SetBadge({});
        auto* reference = product.AsReferencePriced();
        auto* old = reference ? reference->ReferencePriceProduct() : nullptr;
        _bound->SetPrices(product.Price(), old ? old->Price() : std::string());
    }
    void Close() override {
        if (_bound) _bound->Close();
    }
    CallbackList<>& OnPurchaseClicked() override { return _purchase; }
    CallbackList<>& OnCloseClicked() override { return _closeClicked; }

private:
    OfferScreens& _screens;
    OfferPopupView* _bound = nullptr;
    CallbackList<> _purchase, _closeClicked;
    Engine::Connection _buy, _close;
};

class LimitedButton final : public ILimitedOfferButton {
public:
    LimitedOfferButton* button = nullptr;
    CallbackList<>& OnClick() override { return _onClick; }
    void SetTimerText(float secondsLeft) override {
        if (button) button->SetTimerText(FormatOfferCountdown(secondsLeft));
    }
    void HighlightLowTimeLeft(bool on, bool force) override {
        if (button) button->HighlightLowTimeLeft(on, force);
    }
    void SetRequestShow(bool value) override {
        if (button) button->SetRequestShow(value);
    }
    void SetRequestHide(bool value) override {
        if (button) button->SetRequestHide(value);
    }
    void Bind(LimitedOfferButton* b) {
        if (b == button) return;
        button = b;
        _click = b ? b->OnClick.Add([this] { _onClick(); }) : Engine::Connection{};
    }

private:
    CallbackList<> _onClick;
    Engine::Connection _click;
};

class LimitedScreens final : public ILimitedOfferScreens, public ILimitedOfferPopUp {
public:
    explicit LimitedScreens(OfferScreens& screens) : _screens(screens) {}
    ILimitedOfferPopUp* FindPopup() override {
        auto* popup = _screens.Popup<LimitedOfferPopUp>(LimitedPopupId);
        if (!popup) return nullptr;
        if (popup != _popup) {
            _popup = popup;
            _buy = popup->BuyClicked.Add([this](LimitedTimeOfferProductData& product) {
                if (_popup) _screens.Buy(product, _popup->EmitTarget(), "cvr_offer", "Limited Offer");
            });
        }
        return this;
    }
    ILimitedOfferButton* FindButton() override {
        _button.Bind(_screens.Button<LimitedOfferButton>());
        return _button.button ? &_button : nullptr;
    }
    void EnqueuePopup() override { _screens.Enqueue(LimitedPopupId); }
    void RaiseShown(const std::string& reason) override { Store::RaiseShown(LimitedOfferController::AnalyticsName, reason); }

    void SetProductData(LimitedTimeOfferProductData& product) override {
        if (_popup) _popup->SetProductData(product);
    }
    void SetStoreReviewMode(bool on) override {
        if (_popup) _popup->SetStoreReviewMode(on);
    }
    void SetNormalMode() override {
        if (_popup) _popup->SetNormalMode();
    }
    void SetLastChanceMode(bool animated) override {
        if (_popup) _popup->SetLastChanceMode(animated);
    }
    void SetTimerText(float secondsLeft) override {
        if (_popup) _popup->SetTimerText(secondsLeft);
    }
    void SetPurchased() override {
        if (_popup) _popup->SetPurchased();
    }
    void Close() override {
        if (_popup) _popup->Close();
    }
    bool IsLastChanceOpen() const override {
        return _popup && _popup->LastChanceMode() && !_popup->IsPurchased() && _popup->GetGameObject().ActiveInHierarchy();
    }

private:
    OfferScreens& _screens;
    LimitedOfferPopUp* _popup = nullptr;
    LimitedButton _button;
    Engine::Connection _buy;
};

class RepurchaseScreens final : public IRepurchaseOfferScreens {
public:
    explicit RepurchaseScreens(OfferScreens& screens) : _screens(screens) {}
    void SetupPopup(DiscountedIAPProductData& product, IAPProductData& original, int discountPercent,
                    float secondsRemaining) override {
        auto* popup = Bind();
        if (!popup) return;
        _product = &product;
        popup->SetTitle("COMEBACK DEAL");
        popup->SetIcon(product.Icon());
        popup->SetBody(original.TitleName());
        popup->SetBadge(fmt::format("-{}%", discountPercent));
        popup->SetPrices(product.Price(), original.Price());
        popup->SetBuyInteractable(product.CanBePurchased());
        popup->SetTimer(FormatOfferCountdown(secondsRemaining));
    }
    void EnqueuePopup() override { _screens.Enqueue(RepurchasePopupId); }
    void ClosePopup() override {
        if (auto* popup = Bind()) popup->Close();
    }
    void RaiseShown(const std::string& reason) override { Store::RaiseShown(RepurchaseOfferController::AnalyticsName, reason); }
    CallbackList<>* ButtonClick() override {
        auto* button = _screens.Button<RepurchaseOfferButton>();
        return button ? &button->OnClick : nullptr;
    }
    void StartCountdown(float secondsLeft) override {
        if (auto* button = _screens.Button<RepurchaseOfferButton>()) button->SetTimerText(FormatOfferCountdown(secondsLeft));
        if (auto* popup = Bind()) popup->SetTimer(FormatOfferCountdown(secondsLeft));
    }
    void SetOfferImage(const std::string& image) override {
        if (auto* button = _screens.Button<RepurchaseOfferButton>()) button->SetOfferImage(image);
    }
    void SetRequestShow(bool value) override {
        if (auto* button = _screens.Button<RepurchaseOfferButton>()) button->SetRequestShow(value);
    }
    void SetRequestHide(bool value) override {
        if (auto* button = _screens.Button<RepurchaseOfferButton>()) button->SetRequestHide(value);
    }

private:
    OfferPopupView* Bind() {
        auto* popup = _screens.Popup(RepurchasePopupId);
        if (popup && popup != _popup) {
            _popup = popup;
            _buy = popup->BuyClicked.Add([this] {
                if (_product && _popup) _screens.Buy(*_product, &_popup->GetGameObject(), "repurchase_offer", "menu");
            });
            _close = popup->CloseClicked.Add([this] {
                if (_popup) _popup->Close();
            });
        }
        return popup;
    }
    OfferScreens& _screens;
    OfferPopupView* _popup = nullptr;
    DiscountedIAPProductData* _product = nullptr;
    Engine::Connection _buy, _close;
};

template <typename T>
T* Product(ProductCatalog& catalog, const char* id) {
    return dynamic_cast<T*>(catalog.FindById(id));
}

// The legacy double booster's popup content, set once the popup exists.
void FillLegacyPopup(OfferPopupView& popup, IAPProductData* product) {
    popup.SetTitle("DOUBLE BOOSTER");
    popup.SetBody("Two rocket boosts in every run, forever!");
    popup.SetTimer({});
    popup.SetBadge("FOREVER");
    popup.SetPrices(product ? product->Price() : std::string());
}

// Builds the popups under the popup manager and the buttons on the menu when the scope injects it.
class ConversionOfferScreens final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "ConversionOfferScreens"; }
    void Inject(Engine::Container& container) override;

private:
    OfferPopupView& BuildPopup(UI::ScreenKit& kit, Engine::GameObject& layer, const char* id, Engine::Color band);
    template <typename T>
    T& BuildButton(UI::ScreenKit& kit, Engine::GameObject& panel, const char* name, const char* caption, int prio);
    bool _built = false;
    std::vector<Engine::Connection> _connections;
};

OfferPopupView& ConversionOfferScreens::BuildPopup(UI::ScreenKit& kit, Engine::GameObject& layer, const char* id, Engine::Color band) {
    using UI::ScreenKit;
    auto& panel = kit.Panel(layer, id, {680, 520}, "", band);
    ScreenKit::Place(panel, {0.5f, 0.5f}, {0, -10}, {680, 520});
    panel.SetActive(false);
    auto& popup = panel.AddComponent<OfferPopupView>();
    popup.SetPopupId(UI::PopupId(id));
    popup.SetHiddenScale({0.7f, 0.7f});
    OfferPopupView::Parts parts;
    parts.sprites = kit.Sprites();
    // The title sits on the popup's coloured band.
    auto& header = kit.Builder().CreateImage(panel, "Header", "panel", band);
    header.SetRaycastTarget(false);
    ScreenKit::Place(header.GetGameObject(), {0.5f, 1}, {0, 0}, {680, 96}, {0.5f, 1});
    auto& icon = kit.Icon(panel, "Icon", "white", {120, 120});
    ScreenKit::Place(icon.GetGameObject(), {1, 1}, {-40, -96}, {120, 120}, {1, 1});
    icon.GetGameObject().SetActive(false);
    parts.icon = &icon;
    parts.title = &kit.Label(panel, "Title", "", 44, Palette::Paper);
    ScreenKit::Place(parts.title->GetGameObject(), {0.5f, 1}, {0, -18}, {560, 64}, {0.5f, 1});
    parts.timer = &kit.Label(panel, "Timer", "", 34, Palette::RedShade);
    ScreenKit::Place(parts.timer->GetGameObject(), {0.5f, 1}, {0, -112}, {560, 48}, {0.5f, 1});
    parts.body = &kit.Label(panel, "Body", "", 34, Palette::Ink, true, false);
    ScreenKit::Place(parts.body->GetGameObject(), {0.5f, 0.5f}, {0, 20}, {600, 120}, {0.5f, 0.5f});
    auto& badge = kit.Pill(panel, "Badge", {170, 56});
    ScreenKit::Place(badge, {0, 1}, {24, -100}, {170, 56}, {0, 1});
    parts.badgeRoot = &badge;
    parts.badge = &kit.Label(badge, "Text", "", 28, Palette::Gold);
    parts.badge->GetRectTransform()->Stretch({4, 4, 4, 4});
    parts.oldPrice = &kit.Label(panel, "OldPrice", "", 30, Palette::RedShade);
    ScreenKit::Place(parts.oldPrice->GetGameObject(), {0.5f, 0}, {-170, 50}, {200, 44}, {0.5f, 0});
    auto& strike = kit.Builder().CreateImage(parts.oldPrice->GetGameObject(), "Strike", "white", Palette::RedShade);
    ScreenKit::Place(strike.GetGameObject(), {0.5f, 0.5f}, {0, 2}, {120, 4});
    strike.SetRaycastTarget(false);
    parts.buy = &kit.Button(panel, "Buy", "...", Palette::Green, Palette::GreenShade, {280, 88}, 38);
    ScreenKit::Place(parts.buy->GetGameObject(), {0.5f, 0}, {80, 28}, {280, 88}, {0.5f, 0});
    parts.close = &kit.RoundButton(panel, "Close", "close", Palette::Red, Palette::RedShade, 76);
    ScreenKit::Place(parts.close->GetGameObject(), {1, 1}, {14, 14}, {76, 76}, {1, 1});
    popup.SetParts(parts);
    return popup;
}

template <typename T>
T& ConversionOfferScreens::BuildButton(UI::ScreenKit& kit, Engine::GameObject& panel, const char* name, const char* caption,
                                       int prio) {
    using UI::ScreenKit;
    auto& root = kit.Rect(panel, name);
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({150, 170});
    auto& button = kit.RoundButton(root, "Button", "gem", Palette::Blue, Palette::BlueShade, 130);
    ScreenKit::Place(button.GetGameObject(), {0.5f, 1}, {0, 0}, {130, 130}, {0.5f, 1});
    auto& label = kit.Label(root, "Caption", caption, 22, Palette::Paper);
    ScreenKit::Place(label.GetGameObject(), {0.5f, 1}, {0, -88}, {150, 30}, {0.5f, 1});
    auto& pill = kit.Pill(root, "Time", {150, 44});
    ScreenKit::Place(pill, {0.5f, 0}, {0, 0}, {150, 44}, {0.5f, 0});
    auto& time = kit.Label(pill, "Value", "", 26, Palette::Gold);
    time.GetRectTransform()->Stretch({6, 6, 4, 4});
    auto& menuButton = root.AddComponent<T>();
    menuButton.Bind(&button, &time, pill.GetComponent<Engine::Image>(), prio);
    root.SetActive(false);
    return menuButton;
}

void ConversionOfferScreens::Inject(Engine::Container& container) {
    if (_built) return;
    _built = true;
    auto& kit = container.Resolve<UI::ScreenKit>();
    auto& popups = container.Resolve<UI::PopupManager>();
    auto* menu = container.Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    auto& catalog = container.Resolve<ProductCatalog>();
    for (const auto& [id, band] : {std::pair{IConsumableBoosterScreens::PopupId, Palette::Blue}, std::pair{LegacyPopupId, Palette::Blue},
                                   std::pair{RepurchasePopupId, Palette::Green}}) {
        auto& popup = BuildPopup(kit, popups.GetGameObject(), id, band);
        container.Inject(popup.GetGameObject());
        if (std::string_view(id) == LegacyPopupId) {
            auto* product = catalog.FindById(ShippedProductIds::DoubleBooster);
            FillLegacyPopup(popup, product);
            auto* store = &container.Resolve<IAPStoreUI>();
            _connections.push_back(popup.BuyClicked.Add([store, product, &popup] {
                if (product) store->BuyProduct(*product, &popup.GetGameObject(), "post_game_offer");
                popup.Close();
            }));
            _connections.push_back(popup.CloseClicked.Add([&popup] { popup.Close(); }));
        }
    }
    {
        const auto& currencies = container.Resolve<Currencies>();
        std::vector<LimitedTimeOfferProductData*> tiers;
        for (const char* id : ShippedProductIds::LimitedOffers) tiers.push_back(Product<LimitedTimeOfferProductData>(catalog, id));
        auto& limited = BuildLimitedOfferPopUp(kit, popups.GetGameObject(), LimitedPopupId,
                                               {{&currencies.Gems(), "gem"}, {&currencies.Coins(), "coin"}, {&currencies.Tickets(), "ticket"}},
                                               tiers);
        container.Inject(limited.GetGameObject());
    }
    if (Engine::GameObject* panel = menu ? menu->OffersArea() : nullptr) {
        auto& limited = BuildButton<LimitedOfferButton>(kit, *panel, "LimitedOfferButton", "LIMITED", 40);
        limited.textDefaultColor = Palette::Gold;
        limited.underlayDefaultColor = Palette::Chip;
        limited.textLastChanceColor = Palette::Paper;
        limited.underlayLastChanceColor = Palette::RedShade;
        // The marker over the button's corner, punching while time runs short.
        auto& marker = kit.Icon(limited.GetGameObject(), "Notification", "badge", {44, 44}, Palette::Red);
        UI::ScreenKit::Place(marker.GetGameObject(), {1, 1}, {4, 4}, {44, 44}, {1, 1});
        limited.notification = &marker.GetGameObject().AddComponent<UI::AttentionNotification>();
        limited.notification->doRepeat = true;
        marker.GetGameObject().SetActive(false);
        auto& deal = BuildButton<RepurchaseOfferButton>(kit, *panel, "RepurchaseOfferButton", "DEAL", 35);
        deal.sprites = kit.Sprites();
        // The button's icon shows the offered pack.
        auto* icon = deal.GetGameObject().FindChild("Button/Face/Icon");
        deal.offerImage = icon ? icon->GetComponent<Engine::Image>() : nullptr;
    }
}

// The config's products and the booster upgrade, from the scene's catalogue and upgrades.
void Fill(ConsumableBoosterConfig& config, Engine::Container& c) {
    if (config._doubleBoosterProduct) return;
    auto& catalog = c.Resolve<ProductCatalog>();
    config._legacyBoosterProduct = catalog.FindById(ShippedProductIds::DoubleBooster);
    config._doubleBoosterProduct = Product<ConsumableBoosterProductData>(catalog, ShippedProductIds::DoubleBoosterConsumable);
    config._bundleProduct = Product<ConsumableBoosterProductData>(catalog, ShippedProductIds::DoubleBoosterBundle);
    config._boosterUpgrade = c.Resolve<UpgradesManager>().Booster();
}

class ConversionOffersInstaller final : public Engine::IInstaller {
public:
    explicit ConversionOffersInstaller(ConsumableBoosterConfig& config) : _config(config) {}
    void Install(Engine::ContainerBuilder& b) override {
        ConsumableBoosterConfig& config = _config;
        b.RegisterInstance(config).AsSelf().As<IConsumableBoosterSettings>();
        // Chosen once, when the scene is built, from the remote data then.
        auto* set = config.ActivePriceSet();
        b.RegisterInstance(set ? *set : ConsumableBoosterPriceSet::Authored()).AsSelf();
        b.Register<ConsumableBoosterService>(Lifetime::Single, [&config](Engine::Container& c) {
             Fill(config, c);
             return std::make_unique<ConsumableBoosterService>(c.Resolve<Runtime::Features::Perks::Base::PerkManager>(),
                                                               c.Resolve<IConsumableBoosterSettings>());
         })
            .AsSelf()
            .As<IConsumableBoosterService>()
            .As<Player::Modules::IConsumableBoosterService>()
            .Needs<Runtime::Features::Perks::Base::PerkManager, IConsumableBoosterSettings, ProductCatalog, UpgradesManager>();
        b.Register<OfferScreens>(Lifetime::Single, [](Engine::Container& c) {
             return std::make_unique<OfferScreens>(c.Resolve<UI::PopupManager>(), c.Resolve<UI::WindowManager>(),
                                                   c.Resolve<StoreService>());
         }).AsSelf();
        b.Register<BoosterScreens>(Lifetime::Single, [](Engine::Container& c) {
             return std::make_unique<BoosterScreens>(c.Resolve<OfferScreens>());
         }).AsSelf();
        b.Register<ConsumableBoosterController>(Lifetime::Single, [&config](Engine::Container& c) {
             Fill(config, c);
             return std::make_unique<ConsumableBoosterController>(
                 c.Resolve<ConsumableBoosterConfig>(), c.Resolve<ConsumableBoosterPriceSet>(), c.Resolve<IConsumableBoosterService>(),
                 c.Resolve<BoosterScreens>(), c.Resolve<Runtime::Features::Rewards::RewardGranterController>());
         })
            .AsSelf()
            .As<Engine::IInitializable, Engine::IDisposable>();

        b.Register<LimitedScreens>(Lifetime::Single, [](Engine::Container& c) {
             return std::make_unique<LimitedScreens>(c.Resolve<OfferScreens>());
         }).AsSelf();
        b.Register<LimitedOfferController>(Lifetime::Single, [](Engine::Container& c) {
             auto& catalog = c.Resolve<ProductCatalog>();
             // The game clock times the popup's delays; a scene without one shows it at once.
             auto offer = std::make_unique<LimitedOfferController>(c.Resolve<ILevelsProgressionTracker>(), c.Resolve<IAttemptTracker>(),
                                                                   c.Resolve<LimitedScreens>(), c.Resolve<ITimerService>(),
                                                                   c.TryResolve<Engine::Time>());
             offer->cheapOffer = Product<LimitedTimeOfferProductData>(catalog, ShippedProductIds::LimitedOffers[0]);
             offer->midOffer = Product<LimitedTimeOfferProductData>(catalog, ShippedProductIds::LimitedOffers[1]);
             offer->expensiveOffer = Product<LimitedTimeOfferProductData>(catalog, ShippedProductIds::LimitedOffers[2]);
             offer->LoadRemoteConfigs(LimitedOfferRemote::Read());
             return offer;
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::ITickable, Engine::IDisposable>();

        b.Register<RepurchaseScreens>(Lifetime::Single, [](Engine::Container& c) {
             return std::make_unique<RepurchaseScreens>(c.Resolve<OfferScreens>());
         }).AsSelf();
        b.Register<RepurchaseOfferController>(Lifetime::Single, [](Engine::Container& c) {
             auto& catalog = c.Resolve<ProductCatalog>();
             auto offer = std::make_unique<RepurchaseOfferController>(c.Resolve<RepurchaseScreens>(), c.Resolve<IAttemptTracker>(),
                                                                      c.Resolve<ITimerService>());
             offer->_fallbackProduct = Product<DiscountedIAPProductData>(catalog, ShippedProductIds::RepurchaseFallback);
             for (const char* id : ShippedProductIds::RepurchaseOffers)
                 offer->_discountedProducts.push_back(Product<DiscountedIAPProductData>(catalog, id));
             auto* clock = &c.Resolve<ITimeProvider>();
             offer->_utcNow = [clock] { return clock->UtcNow(); };
             offer->LoadRemoteConfigs(RepurchaseOfferRemote::Read());
             return offer;
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::ITickable, Engine::IDisposable>();

        // The booster's store blocks.
        b.Register<ConsumableOffersShopController>(Lifetime::Single, [](Engine::Container& c) {
             auto& catalog = c.Resolve<ProductCatalog>();
             const auto* priceSet = &c.Resolve<ConsumableBoosterPriceSet>();
             return std::make_unique<ConsumableOffersShopController>(
                 c.Resolve<IAPStoreUI>(), c.Resolve<IConsumableBoosterService>(),
                 [priceSet](IAPProductData* p) { return priceSet->Resolve(p); },
                 std::vector<ConsumableOffersShopController::Block>{
                     {"double_booster_consumable", catalog.FindById(ShippedProductIds::DoubleBoosterConsumable), false},
                     {"double_booster_bundle", catalog.FindById(ShippedProductIds::DoubleBoosterBundle), false}});
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::ITickable, Engine::IDisposable>();
        // The auto-triple perk's block: its price, or the time left while it runs.
        b.Register<AutoTripleCoinsOfferController>(Lifetime::Single, [](Engine::Container& c) {
             using Runtime::Features::Perks::Base::UI::IPerkOfferBlock;
             auto* blocks = &c.Resolve<Runtime::Features::Perks::Base::UI::IPerkOfferBlocks>();
             auto first = [blocks]() -> IPerkOfferBlock* {
                 auto all = blocks->Blocks();
                 return all.empty() ? nullptr : all.front();
             };
             auto state = [first] {
                 ShopBlockState s;
                 IPerkOfferBlock* block = first();
                 if (!block) return s;
                 const auto now = block->CurrentState();
                 s.visible = now.canBuy || now.running;
                 s.title = "AUTO TRIPLE COINS";
                 if (now.running) s.countdown = "ACTIVE " + IAPStoreUI::FormatCountdown(static_cast<float>(now.timeLeft.count()));
                 s.price = now.canBuy ? now.price : std::string("ACTIVE");
                 s.cards.push_back("EVERY RUN'S COINS x3");
                 return s;
             };
             return std::make_unique<AutoTripleCoinsOfferController>(
                 c.Resolve<ShopBlockSlots>(), c.Resolve<IConsumableBoosterService>(),
                 c.Resolve<Runtime::Features::Rewards::RewardGranterController>(),
                 Product<PerkProductData>(c.Resolve<ProductCatalog>(), ShippedProductIds::AutoTripleCoins), state,
                 [first](Engine::RectTransform*) {
                     if (IPerkOfferBlock* block = first(); block && block->CurrentState().canBuy) block->Purchase();
                 });
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::IDisposable>()
            .Needs<Runtime::Features::Perks::Base::UI::IPerkOfferBlocks, ShopBlockSlots>();
        b.Register<DoubleRocketBoosterOfferController>(Lifetime::Single, [](Engine::Container& c) {
             auto offer = std::make_unique<DoubleRocketBoosterOfferController>(&c.Resolve<UI::PopupManager>(), c.Resolve<IAPStoreUI>(),
                                                                               c.Resolve<IConsumableBoosterService>());
             offer->_popupId = LegacyPopupId;
             offer->_doubleBoosterData = c.Resolve<ProductCatalog>().FindById(ShippedProductIds::DoubleBooster);
             offer->_boosterPrefs = c.Resolve<UpgradesManager>().Booster();
             return offer;
         })
            .AsSelf()
            .As<Engine::IStartable, Engine::IDisposable>();
    }

private:
    ConsumableBoosterConfig& _config;
};

} // namespace

ConversionOffersFeature::ConversionOffersFeature() : _keepings(std::make_unique<ConversionOffersKeepings>()) {}
ConversionOffersFeature::~ConversionOffersFeature() = default;

void ConversionOffersFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    builder.SetInstaller(std::make_unique<ConversionOffersInstaller>(_keepings->booster));
    builder.CreateRoot("ConversionOffers").AddComponent<ConversionOfferScreens>();
}

} // namespace Frostmere::Store
