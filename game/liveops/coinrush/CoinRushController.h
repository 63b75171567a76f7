#pragma once
// The coin rush: a recurring offer that comes back every few days and can be bought once per
// window. Every rule is the base's; it only names its popup.
#include "game/liveops/offers/ScheduledOfferControllerBase.h"

namespace Frostmere::Runtime::Features::CoinRush {

struct CoinRushConfig : ScheduledOffers::ScheduledOfferConfig {};

class CoinRushController final : public ScheduledOffers::ScheduledOfferControllerBase {
public:
    using ScheduledOfferControllerBase::ScheduledOfferControllerBase;
    static constexpr const char* PopupId = "CoinRush";

protected:
    std::string OfferPopupId() const override { return PopupId; }
};

} // namespace Frostmere::Runtime::Features::CoinRush
