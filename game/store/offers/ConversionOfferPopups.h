#pragma once
// The double booster's and the comeback deal's popups as their offers see them: each sits beside
// the shared popup view on its object, fills it from the offer's product and buys through the store.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "engine/di/IInjectable.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/RepurchaseOffer.h"

#include <vector>

namespace Frostmere::Store {

class IAPProductData;
class IAPStoreUI;
class OfferPopupView;
class StoreService;

class BoosterOfferPopup final : public Engine::Component,
                                public Engine::IInjectable,
                                public Runtime::Features::DoubleRocketBoosterConsumable::IConsumableBoosterPopup {
public:
    const char* TypeName() const override { return "BoosterOfferPopup"; }
    void SetView(OfferPopupView& view) { _view = &view; }
    void Inject(Engine::Container& container) override;
    void ShowOffer(IAPProductData& product) override;
    void Enqueue(const std::string& reason) override;
    bool IsCurrent() const override;
    void Close() override;
    void Purchase(IAPProductData& product) override;
    CallbackList<>& OnPurchaseClicked() override;
    CallbackList<>& OnCloseClicked() override;

private:
    OfferPopupView* _view = nullptr;
    StoreService* _store = nullptr;
};

class RepurchaseOfferPopup final : public Engine::Component, public Engine::IInjectable, public IRepurchaseOfferPopup {
public:
    const char* TypeName() const override { return "RepurchaseOfferPopup"; }
    void SetView(OfferPopupView& view);
    void Inject(Engine::Container& container) override;
    void Setup(DiscountedIAPProductData& product, IAPProductData& original, int discountPercent, float secondsRemaining) override;
    void SetTimerText(float secondsLeft) override;
    void Enqueue() override;
    void Close() override;

private:
    OfferPopupView* _view = nullptr;
    DiscountedIAPProductData* _product = nullptr;
    Engine::Connection _buy, _close;
};

// The legacy double booster's popup: its buy goes to the store screen's purchase.
class LegacyBoosterPopup final : public Engine::IStartable, public Engine::IDisposable {
public:
    LegacyBoosterPopup(OfferPopupView& popup, IAPStoreUI& store, IAPProductData* product);
    void Start() override;
    void Dispose() override { _connections.clear(); }

private:
    OfferPopupView& _popup;
    IAPStoreUI& _store;
    IAPProductData* _product;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Store
