/*
 * Adapts finished popups and buttons to the interfaces the offers use, so offer logic needs no
 * knowledge of view types. OfferScreens is built first and held by reference in the booster,
 * limited and comeback presenters, so it must outlive them. Each presenter keeps its click
 * connections as members, and their callbacks capture the presenter's address. The legacy popup
 * stands apart: it takes its view, store screen and product directly and follows the Start and
 * Dispose cycle.
 */
#pragma once
// Between the conversion offers and their views: each presenter takes its offer's calls to the
// built popup and button, and the popup's buy to the store.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/ConversionOfferScreens.h"
#include "game/store/offers/LimitedOffer.h"
#include "game/store/offers/RepurchaseOffer.h"

#include <vector>

namespace Engine {
class GameObject;
}
namespace Frostmere::UI {
class PopupBase;
class PopupManager;
} // namespace Frostmere::UI

namespace Frostmere::Store {

class IAPProductData;
class IAPStoreUI;
class StoreService;

// What the presenters share: the built views, the popup queue and the store.
class OfferScreens {
public:
    OfferScreens(const ConversionOfferViews& built, UI::PopupManager& popups, StoreService& store)
        : views(built), _popups(popups), _store(store) {}
    // A constant copy of the struct passed in, so the presenters can bind to its entries for as
    // long as this object lives.
    const ConversionOfferViews views;
    bool IsCurrent(const UI::PopupBase& popup) const;
    // Bought currency flies from `from`.
    void Buy(IAPProductData& product, Engine::GameObject* from, const char* shopId, const char* shopName);

private:
    // Neither the queue nor the store is owned; both must outlive this object.
    UI::PopupManager& _popups;
    StoreService& _store;
};

// Plays both roles, the screens and the popup they find, so FindPopup returns this same object and
// never null.
class BoosterScreens final : public Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterScreens,
                             public Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterPopup {
public:
    explicit BoosterScreens(OfferScreens& screens);
    IConsumableBoosterPopup* FindPopup() override;
    void Enqueue(const std::string& reason) override;
    bool IsCurrent(const IConsumableBoosterPopup&) const override;
    void Purchase(IAPProductData& product) override;
    void ShowOffer(IAPProductData& product) override;
    void Close() override;
    CallbackList<>& OnPurchaseClicked() override { return _purchase; }
    CallbackList<>& OnCloseClicked() override { return _closeClicked; }

private:
    OfferScreens& _screens;
    OfferPopupView& _popup;
    // Relays for the view's clicks. Listeners attach to these lists instead of the view's, and an
    // empty list makes a click do nothing.
    CallbackList<> _purchase, _closeClicked;
    // Declared after the lists their callbacks raise, so they are destroyed before them.
    Engine::Connection _buy, _close;
};

// Wraps the menu button for the limited offer: it relays the click and turns seconds into
// countdown text.
class LimitedButton final : public ILimitedOfferButton {
public:
    explicit LimitedButton(LimitedOfferButton& button);
    CallbackList<>& OnClick() override { return _onClick; }
    void SetTimerText(float secondsLeft) override;
    void HighlightLowTimeLeft(bool on, bool force) override;
    void SetRequestShow(bool value) override;
    void SetRequestHide(bool value) override;

private:
    LimitedOfferButton& _button;
    CallbackList<> _onClick;
    Engine::Connection _click;
};

// Serves as both screens and popup, and holds the button's wrapper as a member, so both lookups
// return non-null pointers tied to this object's lifetime.
class LimitedScreens final : public ILimitedOfferScreens, public ILimitedOfferPopUp {
public:
    explicit LimitedScreens(OfferScreens& screens);
    ILimitedOfferPopUp* FindPopup() override;
    ILimitedOfferButton* FindButton() override;
    void EnqueuePopup() override;
    void RaiseShown(const std::string& reason) override;
    void SetProductData(LimitedTimeOfferProductData& product) override;
    void SetStoreReviewMode(bool on) override;
    void SetNormalMode() override;
    void SetLastChanceMode(bool animated) override;
    void SetTimerText(float secondsLeft) override;
    void SetPurchased() override;
    void Close() override;
    bool IsLastChanceOpen() const override;

private:
    OfferScreens& _screens;
    LimitedOfferPopUp& _popup;
    LimitedButton _button;
    Engine::Connection _buy;
};

// Unlike the other two, it has no separate popup object to hand out; the offer drives popup and
// button through this one interface.
class RepurchaseScreens final : public IRepurchaseOfferScreens {
public:
    explicit RepurchaseScreens(OfferScreens& screens);
    void SetupPopup(DiscountedIAPProductData& product, IAPProductData& original, int discountPercent, float secondsRemaining) override;
    void EnqueuePopup() override;
    void ClosePopup() override;
    void RaiseShown(const std::string& reason) override;
    CallbackList<>* ButtonClick() override;
    void StartCountdown(float secondsLeft) override;
    void SetOfferImage(const std::string& image) override;
    void SetRequestShow(bool value) override;
    void SetRequestHide(bool value) override;

private:
    OfferScreens& _screens;
    OfferPopupView& _popup;
    RepurchaseOfferButton& _button;
    // Not owned, and null until SetupPopup. The buy click reads it at click time, so it follows
    // the latest setup.
    DiscountedIAPProductData* _product = nullptr;
    Engine::Connection _buy, _close;
};

// The legacy double booster's popup: its buy goes to the store screen's purchase.
class LegacyBoosterPopup final : public Engine::IStartable, public Engine::IDisposable {
public:
    LegacyBoosterPopup(OfferPopupView& popup, IAPStoreUI& store, IAPProductData* product);
    void Start() override;
    // Drops both click connections; it may be called twice or before Start, as clearing an empty
    // list does nothing.
    void Dispose() override { _connections.clear(); }

private:
    OfferPopupView& _popup;
    IAPStoreUI& _store;
    // May be null, in which case the buy click only closes the popup.
    IAPProductData* _product;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Store
