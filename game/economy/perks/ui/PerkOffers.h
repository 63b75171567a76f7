/*
 * Declares the components that show a perk for sale and start its purchase. They buy through
 * IPerkPurchaser instead of reaching the store directly, and a store page sees the shop entry as
 * an IPerkOfferBlock, so either side can be replaced. Components are added bare, then get their
 * labels and product from the builder and their services through Construct or Inject, which is why
 * those fields start null. The popup splits its work: PerkPopupController holds the showing rule
 * and buys, PerkPopupView holds the buttons and texts, and PerkOfferPanel shows the offer with
 * help from PerkOfferMotion.
 */
#pragma once
// Perk products on screen: the shop entry that refreshes once a second while its perk runs, the
// offer panel (price, old price, discount badge, countdowns, the idle/active motion) and the
// popup that offers a perk every few sessions.
#include "engine/anim/AnimationClip.h"
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/store/Products.h"
#include "game/ui/PopupBase.h"
#include "game/ui/TweenButton.h"

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {
class ILevelSessionTracker;
class ILevelsProgressionTracker;
} // namespace Frostmere
namespace Frostmere::UI {
class PopupManager;
}
namespace Frostmere::Runtime::Features::Perks::Base {
class PerkManager;
struct PerkChangedEvent;
} // namespace Frostmere::Runtime::Features::Perks::Base

namespace Frostmere::Runtime::Features::Perks::Base::UI {

// Content texts put their values in "{0}", "{1}"…: replaced as plain text, never as a format.
std::string FillSlots(std::string text, std::initializer_list<std::string_view> values);

// How a perk screen takes its product: the store, or a fake in tests.
class IPerkPurchaser {
public:
    virtual ~IPerkPurchaser() = default;
    // The product goes by reference and stays the caller's. The request goes by value, so an
    // implementation may move it on, as the store-backed one does.
    virtual void Purchase(Store::IAPProductData& product, Store::PurchaseRequest request) = 0;
};

// What a store block needs of a perk offer: where its entry is and what it shows now.
class IPerkOfferBlock {
public:
    // A snapshot returned by value: it does not follow the perk, so a block that shows the time
    // left has to ask again. The defaults describe an offer that cannot be bought yet: no price,
    // not running, canBuy false.
    struct State {
        std::string price;       // empty while unknown
        bool running = false;    // the perk has time left: a countdown in place of the buy button
        bool canBuy = false;
        std::chrono::seconds timeLeft{0};
    };
    virtual ~IPerkOfferBlock() = default;
    // Returned by reference, so there is no way to answer "none": an implementation needs a live
    // object whenever it is asked.
    virtual Engine::GameObject& BlockRoot() = 0;
    virtual State CurrentState() const = 0;
    virtual void Purchase() = 0;
};

// The part shop entries share. A subclass names its perk in FeatureId, says in IsOfferEnabled
// whether the offer stands and redraws itself in UpdateView; HasActiveWindow has a default here
// and may be overridden.
class PerkIAPItemBase : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr int UpdateDelay = 1000; // milliseconds
    std::string shopID = "iaps_store", shopName = "IAPs Store", gameLocation = "shop";

    void Construct(PerkManager& perks, IPerkPurchaser& purchaser);
    void Inject(Engine::Container& container) override;

    virtual std::string FeatureId() const = 0;
    virtual bool HasActiveWindow() const;
    virtual bool IsOfferEnabled() const = 0;
    virtual void UpdateView() = 0;
    // The cancellation source doubles as the running flag, so whatever ends the loop must also
    // reset _cts, or this keeps answering true.
    bool IsRefreshing() const { return _cts.has_value(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnPurchaseComplete(Store::IAPProductData& product);

protected:
    void StartTimer();
    void StopTimer();
    // Borrowed, not owned, and null until the services are handed over.
    PerkManager* perkManager = nullptr;
    IPerkPurchaser* purchaser = nullptr;

private:
    // The token is taken by value and so lives in the coroutine's own frame: a suspended loop can
    // still read it after _cts has been reset.
    Engine::Task<> RefreshLoop(Engine::CancellationToken token);
    std::optional<Engine::CancellationSource> _cts;
};

// Blends between two clips. A new one starts with _active false and a weight of 0; the idle and
// active times are kept apart, so each clip can hold its own place while the other plays.
class PerkOfferMotion final : public Engine::Component {
public:
    const char* TypeName() const override { return "PerkOfferMotion"; }
    Engine::AnimationClipPtr idleClip, activeClip;
    float blendDuration = 0.25f;
    float startPhase = 0;

    void SetActiveState(bool active, bool immediate);
    float Weight() const { return _weight; }
    bool HasGraph() const { return _graph; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool EnsureGraph();
    void Evaluate(float dt);
    bool _graph = false;
    float _idleTime = 0, _activeTime = 0;
    float _weight = 0;
    bool _active = false;
};

// Shows one product's offer. Motions, countdowns and buy buttons are lists because a product may
// cover several perks and a layout several buttons; the perk entries are matched by id.
class PerkOfferPanel final : public Engine::Component {
public:
    static constexpr int MinDiscountPercent = 10;
    static constexpr double ExpiryCheckInterval = 1.0;
    // PerkId ties an icon to its perk. BuildPanel uses the product's FeatureId here and in the
    // matching PerkCountdown; two different ids would make the icon and its countdown follow
    // different perks.
    struct PerkMotion {
        std::string PerkId;
        Engine::Ref<PerkOfferMotion> Motion;
    };
    struct PerkCountdown {
        std::string PerkId;
        Engine::Ref<Utility::CountdownTimerLabel> Timer;
        Engine::Ref<Engine::GameObject> ActiveTag;
    };
    const char* TypeName() const override { return "PerkOfferPanel"; }

    std::vector<PerkMotion> motions;
    Engine::Ref<Engine::Text> descriptionLabel;
    // The colour tag is part of the text and only the slot is replaced: with the value "24h" the
    // label gets FOR <color=#FFD200>24h</color>.
    std::string descriptionText = "FOR <color=#FFD200>{0}</color>";
    Engine::Ref<Engine::GameObject> countdownContent;
    std::vector<PerkCountdown> countdowns;
    Engine::Ref<Engine::GameObject> durationBadge;
    Engine::Ref<Engine::Text> durationLabel;
    std::string durationText = "{0}";
    Engine::Ref<Engine::Text> priceLabel;
    Engine::Ref<Engine::GameObject> priceLoading;
    std::vector<Engine::Ref<Frostmere::UI::TweenButton>> buyButtons;
    std::vector<Engine::Ref<Engine::GameObject>> showWithPrice;
    float priceShiftWithBadge = 60;
    Engine::Ref<Engine::GameObject> oldPriceRoot;
    Engine::Ref<Engine::Text> oldPriceLabel;
    Engine::Ref<Engine::GameObject> discountRoot;
    Engine::Ref<Engine::Text> discountLabel;
    std::string discountText = "{0}% OFF";

    // Throws std::bad_cast for a product that is not sold by perk durations.
    void Bind(Store::IAPProductData& product, PerkManager& perks);
    void Refresh(bool restartTimers);
    bool HasActiveWindow() const;
    const std::vector<Engine::Ref<Frostmere::UI::TweenButton>>& BuyButtons() const { return buyButtons; }
    // The badge's number: 0 (hidden) unless the price is below the reference price.
    static int ShownDiscount(double price, double referencePrice);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnPerkChanged(const PerkChangedEvent& e);
    int RunningCount() const;
    bool IsOurs(const std::string& perkId) const;
    // Borrowed pointers: the product and the manager must stay alive for as long as the panel is
    // bound to them.
    Store::IAPProductData* _product = nullptr;
    const Store::IPerkDurationProduct* _perks = nullptr;
    PerkManager* _perkManager = nullptr;
    std::vector<std::string> _perkIds;
    bool _wasRunning = false;
    int _shownRunningPerks = 0;
    double _nextExpiryCheck = 0;
    bool _motionBound = false;
    float _priceLeft = 0;
    // A separate flag, because 0 is a valid position and so _priceLeft alone cannot say "not read
    // yet".
    bool _priceLeftKnown = false;
    Engine::Connection _changed;
};

// The offer's content; the popup it shows in is the triple coin offer on the same object.
class PerkPopupView final : public Engine::Component {
public:
    const char* TypeName() const override { return "PerkPopupView"; }
    // BuildPopup fills descriptionLabel2 but leaves descriptionLabel unset, since the panel has
    // its own description. Code that writes these labels must accept an empty Ref.
    Engine::Ref<Engine::Text> priceLabel, descriptionLabel, descriptionLabel2;
    std::string descriptionText = "For {0} hours", descriptionText2 = "For {0} hours";
    Engine::Ref<PerkOfferPanel> offerPanel;
    Engine::Ref<Frostmere::UI::TweenButton> buyButton, closeButton;
    std::string shopID = "perk_popup", shopName = "Perk Popup", gameLocation = "mainMenu";

    CallbackList<> OnPurchaseClicked, OnCloseClicked;

    // The duration comes as whole hours, so a perk of 90 minutes could only be shown rounded.
    void UpdateUI(const std::string& price, int durationHours);
    void ShowOffer(Store::IAPProductData& product, PerkManager& perks);
    Engine::GameObject* BuyButtonRect() const;
    const std::string& ShopID() const { return shopID; }
    const std::string& ShopName() const { return shopName; }
    const std::string& GameLocation() const { return gameLocation; }
    Frostmere::UI::PopupBase* Popup() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Engine::Connection> _buttons;
};

// Sits on a different object from the view, so hiding the popup does not switch off the component
// that has to open it again.
class PerkPopupController final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "PerkPopupController"; }
    Store::PerkProductData* productData = nullptr;
    std::string popupAnalyticsName = "auto_triple_coins_offer", sessionTrigger = "session_start";
    int requiredLevel = 2;
    int firstShowAfterSessions = 2;
    int showEveryNthSession = 3;

    // References, so the caller must supply all five services. The members that keep them are
    // pointers, because the component is created before Construct can hand them over.
    struct Services {
        ILevelSessionTracker& sessions;
        ILevelsProgressionTracker& progression;
        PerkManager& perks;
        Frostmere::UI::PopupManager& popups;
        IPerkPurchaser& purchaser;
    };
    void Construct(const Services& services);
    void Inject(Engine::Container& container) override;
    // The popup it shows, built with the interface.
    void SetView(PerkPopupView& view) { _view = Engine::Ref<PerkPopupView>(&view); }

    bool CanShow() const;
    void TryShowPopup();
    void TestShowPopup();
    // Null when no view has been set, so callers need to check.
    PerkPopupView* View() const { return _view.Get(); }

    void Start() override;
    void OnDestroy() override;

private:
    void ShowPopup(bool raiseShown);
    void Purchase();
    void Close();
    ILevelSessionTracker* _sessions = nullptr;
    ILevelsProgressionTracker* _progression = nullptr;
    PerkManager* _perks = nullptr;
    Frostmere::UI::PopupManager* _popups = nullptr;
    IPerkPurchaser* _purchaser = nullptr;
    Engine::Ref<PerkPopupView> _view;
    std::vector<Engine::Connection> _connections;
    Engine::Connection _purchased;
};

} // namespace Frostmere::Runtime::Features::Perks::Base::UI

namespace Frostmere::Runtime::Features::Perks::Items {

using Base::UI::IPerkOfferBlock;

// One entry seen from two sides: the base class handles the refresh and the redraw, while a store
// page uses IPerkOfferBlock to place it, read its state and buy.
class AutoTripleCoinsIAPItem final : public Base::UI::PerkIAPItemBase, public IPerkOfferBlock {
public:
    const char* TypeName() const override { return "AutoTripleCoinsIAPItem"; }
    Store::PerkProductData* productData = nullptr;
    Engine::Ref<Engine::Text> descriptionLabel, priceLabel, timeLeftLabel, bottomLabel;
    std::string descriptionText = "For {0} hours";
    std::string bottomLabelText = "{0} left";
    // Two ways to buy: BuildShopEntry makes the first the price button and the second the coin
    // icon.
    Engine::Ref<Frostmere::UI::TweenButton> buyButton1, buyButton2;
    Engine::Ref<Engine::GameObject> buyButtonContent, countdownContent, priceLoading;

    // Without a product the id is an empty string, so a caller can ask before the entry is filled
    // in.
    std::string FeatureId() const override { return productData ? productData->FeatureId() : std::string(); }
    // Also false without a product: an entry that is not filled in counts as a disabled offer.
    bool IsOfferEnabled() const override { return productData && productData->IsEnabled(); }
    void UpdateView() override;

    // The component's own object, which BuildShopEntry makes the whole panel, so moving it takes
    // the labels and buttons along.
    Engine::GameObject& BlockRoot() override { return GetGameObject(); }
    State CurrentState() const override;
    void Purchase() override;

    void Awake() override;

private:
    Engine::Connection _purchased;
};

} // namespace Frostmere::Runtime::Features::Perks::Items
