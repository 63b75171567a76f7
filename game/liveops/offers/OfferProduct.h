#pragma once
// The store product an offer sells, as the offer sees it: its identity and price, whether it can
// be taken now, the take, and the notice that it was taken.
#include "game/shell/storage/CallbackList.h"

#include <functional>
#include <string>

namespace Engine {
class RectTransform;
}

namespace Frostmere::Runtime::Features::ScheduledOffers {

class IOfferProduct {
public:
    virtual ~IOfferProduct() = default;
    virtual const std::string& ID() const = 0;
    // Empty until the store knows it.
    virtual std::string Price() const = 0;
    bool HasPrice() const { return !Price().empty(); }
    // The price as a number, for discounts; 0 while unknown.
    virtual double PriceValue() const { return 0; }
    virtual bool CanBePurchased() const = 0;
    // Refused while the product's sale rule says no. A take that goes through raises OnPurchased
    // (inside the store's committed step) before `done` hears true; `done` hears false otherwise.
    virtual void Purchase(Engine::RectTransform* source, const std::string& shopId, const std::string& shopName,
                          const std::string& location, std::function<void(bool taken)> done = {}) = 0;
    virtual CallbackList<>& OnPurchased() = 0;
    // The offer's own rule for selling the product; the store asks it before every take.
    virtual void SetSaleRule(std::function<bool()> mayBeSold) = 0;
};

} // namespace Frostmere::Runtime::Features::ScheduledOffers
