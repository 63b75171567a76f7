// The readers of the conversion offers' remote and stored records, apart from everything else so
// that their fuzz target needs nothing but JSON.
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/RepurchaseOffer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::DoubleRocketBoosterConsumable {

namespace {

// A year: the longest a perk is granted for.
constexpr double MaxHours = 24.0 * 365;

// Keeps the first problem and drops later ones: with both IsEnabled and PriceSet wrong, the caller
// hears of IsEnabled. A null `problem` means the reason is not wanted.
void Note(std::string* problem, std::string text) {
    if (problem && problem->empty()) *problem = std::move(text);
}

// Hours of a timed perk from data: a number from 0 to a year, else the default.
void ReadHours(const nlohmann::json& document, const char* name, float& value, std::string* problem) {
    const auto it = document.find(name);
    if (it == document.end()) return;
    // Tested as a double, before the narrowing to float. NaN would slip past both range
    // comparisons, hence the finiteness test. 0 and 8760 are accepted; -1 and 8761 keep the
    // default.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 || it->get<double>() > MaxHours)
        return Note(problem, std::string(name) + " is not a number of hours");
    value = it->get<float>();
}

} // namespace

// Reads field by field over the defaults: a field of the wrong type or range keeps its default and
// leaves a note, and the others still load. A document that is not an object gives nullopt, with
// no note.
std::optional<ConsumableBoosterRemoteData> ConsumableBoosterRemoteData::FromJson(const nlohmann::json& document,
                                                                                 std::string* problem) {
    if (!document.is_object()) return std::nullopt;
    ConsumableBoosterRemoteData data;
    if (const auto it = document.find("IsEnabled"); it != document.end()) {
        if (it->is_boolean()) data.IsEnabled = it->get<bool>();
        else Note(problem, "IsEnabled is not true or false");
    }
    if (const auto it = document.find("PopupFrequency"); it != document.end()) {
        // An unsigned value too large for int64 turns negative in the conversion and fails the
        // lower bound.
        if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() <= 1'000'000)
            data.PopupFrequency = static_cast<std::int32_t>(it->get<std::int64_t>());
        else Note(problem, "PopupFrequency is not a count from 0 to 1000000");
    }
    // A null PriceSet counts as unset: the default stays and nothing is noted.
    if (const auto it = document.find("PriceSet"); it != document.end()) {
        if (it->is_string()) data.PriceSet = it->get<std::string>();
        else if (!it->is_null()) Note(problem, "PriceSet is not text");
    }
    ReadHours(document, "BoosterDurationHours", data.BoosterDurationHours, problem);
    ReadHours(document, "BundleBoosterDurationHours", data.BundleBoosterDurationHours, problem);
    ReadHours(document, "BundleAuto3xDurationHours", data.BundleAuto3xDurationHours, problem);
    return data;
}

} // namespace Frostmere::Runtime::Features::DoubleRocketBoosterConsumable

namespace Frostmere {

// Exceptions are off, so malformed text comes back as a discarded value and gives nullopt. A field
// of the wrong type is skipped silently.
std::optional<DiscountOfferData> DiscountOfferData::Parse(std::string_view text) {
    auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    DiscountOfferData data;
    auto text_ = [&json](const char* name, std::string& out) {
        if (auto it = json.find(name); it != json.end() && it->is_string()) out = it->get<std::string>();
    };
    text_("offerProductId", data.offerProductId);
    text_("originalProductId", data.originalProductId);
    if (auto it = json.find("discountPercent"); it != json.end() && it->is_number_integer()) {
        // A number above the int64 range would turn negative in a plain cast and clamp to 0, so
        // unsigned values are capped at 100 first. 250 gives 100; -5 takes the signed path and
        // gives 0.
        const auto v = it->is_number_unsigned()
                           ? static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), 100))
                           : it->get<std::int64_t>();
        data.discountPercent = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 100));
    }
    if (auto it = json.find("hasBeenShown"); it != json.end() && it->is_boolean()) data.hasBeenShown = it->get<bool>();
    // Half a running offer is no offer.
    if (data.offerProductId.empty() || data.originalProductId.empty()) {
        // hasBeenShown is left as read, so dropping half an offer does not make the one-time offer
        // available again.
        data.offerProductId.clear();
        data.originalProductId.clear();
        data.discountPercent = 0;
    }
    return data;
}

// The field names must match those Parse looks up, or a saved record would read back as defaults.
std::string DiscountOfferData::ToJson() const {
    return nlohmann::json{{"offerProductId", offerProductId},
                          {"originalProductId", originalProductId},
                          {"discountPercent", discountPercent},
                          {"hasBeenShown", hasBeenShown}}
        .dump();
}

} // namespace Frostmere
