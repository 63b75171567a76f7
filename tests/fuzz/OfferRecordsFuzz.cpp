// Any text as the double booster's remote record and as the stored repurchase offer: the readers
// never crash, keep values in range, and what the stored record reads is written and read back
// unchanged.
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/RepurchaseOffer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    using Frostmere::Runtime::Features::DoubleRocketBoosterConsumable::ConsumableBoosterRemoteData;
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_discarded())
        if (const auto remote = ConsumableBoosterRemoteData::FromJson(json)) {
            if (remote->PopupFrequency < 0) std::abort();
            for (float hours :
                 {remote->BoosterDurationHours, remote->BundleBoosterDurationHours, remote->BundleAuto3xDurationHours})
                if (!(hours >= 0 && hours <= 24.0f * 365)) std::abort();
        }
    if (const auto offer = Frostmere::DiscountOfferData::Parse(text)) {
        if (offer->discountPercent < 0 || offer->discountPercent > 100) std::abort();
        if (offer->IsActive() && offer->originalProductId.empty()) std::abort();
        if (Frostmere::DiscountOfferData::Parse(offer->ToJson()) != offer) std::abort();
    }
    return 0;
}
