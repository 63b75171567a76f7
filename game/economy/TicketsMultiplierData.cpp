/*
 * Turns the multiplier's JSON document into typed data, keeping whatever can be read. Helpers read
 * one field each; FromJson combines them and drops a tier as a whole when either of its numbers
 * fails. Only the first problem is kept, as text for the caller to log.
 */
#include "game/economy/EconomyMath.h"
#include "game/economy/TicketMultiplier.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace Frostmere::Runtime::Features::Economy {

namespace {

// A missing field is a plain false, while one of the wrong type is false and also noted as a
// problem.
bool ReadBool(const nlohmann::json& document, const char* name, std::string& problem) {
    auto it = document.find(name);
    if (it == document.end()) return false;
    if (!it->is_boolean()) {
        if (problem.empty()) problem = std::string(name) + " is not true or false";
        return false;
    }
    return it->get<bool>();
}

// Accepts whole numbers only: 5 passes, while 5.0 and "5" give none. The bounds must fit 32 bits,
// since the result is narrowed after the range check.
std::optional<std::int32_t> ReadInt(const nlohmann::json& tier, const char* name, std::int64_t low, std::int64_t high) {
    auto it = tier.find(name);
    if (it == tier.end() || !it->is_number_integer()) return std::nullopt;
    // An unsigned value above the signed 64-bit maximum would turn negative in the cast. It is cut
    // to that maximum first and then fails the upper bound.
    const auto value = it->is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                      it->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
                                                : it->get<std::int64_t>();
    if (value < low || value > high) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<TicketsMultiplierRemoteData> TicketsMultiplierRemoteData::FromJson(const nlohmann::json& document,
                                                                                 std::string* problemOut) {
    if (!document.is_object()) return std::nullopt;
    std::string problem;
    TicketsMultiplierRemoteData data;
    data.Enabled = ReadBool(document, "Enabled", problem);
    data.EndScreenEnabled = ReadBool(document, "EndScreenEnabled", problem);
    // A missing or null list means no tiers and is not a problem.
    if (auto tiers = document.find("Tiers"); tiers != document.end() && !tiers->is_null()) {
        if (!tiers->is_array()) {
            if (problem.empty()) problem = "Tiers is not a list";
        } else {
            for (const auto& tier : *tiers) {
                auto tickets = tier.is_object() ? ReadInt(tier, "Tickets", 0, ::Frostmere::Economy::MaxAmount) : std::nullopt;
                auto multiplier = tier.is_object() ? ReadInt(tier, "Multiplier", 1, MaxMultiplier) : std::nullopt;
                // A tier of 5 tickets with a multiplier of 0 is dropped, and its neighbours are
                // still read.
                if (!tickets || !multiplier) {
                    if (problem.empty())
                        problem = "a tier without Tickets of 0 or more and a Multiplier of 1 to 100: " + tier.dump();
                    continue;
                }
                data.Tiers.push_back({*tickets, *multiplier});
            }
        }
    }
    // Written even when empty, which clears old text; a document that is not an object returns
    // earlier and leaves the caller's string untouched.
    if (problemOut) *problemOut = problem;
    return data;
}

} // namespace Frostmere::Runtime::Features::Economy
