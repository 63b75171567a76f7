#pragma once
// A product that is taken at once with a fixed price text: what an offer sells until the store's
// catalogue names its product, and what tests sell.
#include "game/liveops/offers/OfferProduct.h"

#include <utility>

namespace Frostmere::Runtime::Features::ScheduledOffers {

class StandInOfferProduct final : public IOfferProduct {
public:
    StandInOfferProduct(std::string id, std::string price) : _id(std::move(id)), _price(std::move(price)) {}
    const std::string& ID() const override { return _id; }
    std::string Price() const override { return _price; }
    void SetPrice(std::string price) { _price = std::move(price); }
    double PriceValue() const override { return HasPrice() ? priceValue : 0; }
    double priceValue = 0;
    bool CanBePurchased() const override { return HasPrice(); }
    void Purchase(Engine::RectTransform*, const std::string&, const std::string&, const std::string&,
                  std::function<void(bool)> done) override {
        const bool sold = !_mayBeSold || _mayBeSold();
        if (sold) {
            ++takes;
            _onPurchased();
        }
        if (done) done(sold);
    }
    // A take from elsewhere that passes no sale rule (a store row, a cheat).
    void TakeIgnoringRule() {
        ++takes;
        _onPurchased();
    }
    CallbackList<>& OnPurchased() override { return _onPurchased; }
    void SetSaleRule(std::function<bool()> mayBeSold) override { _mayBeSold = std::move(mayBeSold); }
    int takes = 0;

private:
    std::string _id, _price;
    std::function<bool()> _mayBeSold;
    CallbackList<> _onPurchased;
};

} // namespace Frostmere::Runtime::Features::ScheduledOffers
