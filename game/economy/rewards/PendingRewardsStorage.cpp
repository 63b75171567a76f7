/*
 * Turns the reward queue into JSON text in local storage and back, checking its numbers on the way
 * in. Load hands the stored text to Parse, which goes through the groups with ReadGroup and their
 * entries with ReadEntry, adding what is left out to one counter. Load then acts on the result:
 * text that is no queue moves to the backup key, a thinned queue is written back and one left
 * empty is deleted. Rewards and Transactions are parallel lists matched by index, so Parse and
 * ToJson must agree on both the field names and the order.
 */
#include "game/economy/rewards/PendingRewardsStorage.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace Frostmere::Runtime::Features::Rewards {

namespace {

using Json = nlohmann::json;

std::optional<std::int32_t> IntField(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    const auto value = it->get<std::int64_t>();
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A missing value counts as out of range, so callers need no separate check before dereferencing.
bool InRange(std::optional<std::int32_t> value, int low, int high) { return value && *value >= low && *value <= high; }

// Missing or wrongly typed text reads as empty, so a damaged transaction field does not cost the
// player the group.
std::string StringField(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An entry of a known kind with every value in range, or none.
std::optional<RewardEntry> ReadEntry(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto type = IntField(json, "Type");
    const auto amount = IntField(json, "Amount");
    const auto chest = IntField(json, "ChestType");
    // Type, Amount and ChestType are required. Amount is bounded by its 32 bits alone: zero and
    // negative amounts pass here.
    if (!type || !IsKnownRewardType(*type) || !amount || !InRange(chest, 0, 6)) return std::nullopt;
    // Percentage may be absent and then counts as 0, but one that is present and not a number
    // rejects the whole entry.
    float percentage = 0;
    if (auto it = json.find("Percentage"); it != json.end()) {
        if (!it->is_number()) return std::nullopt;
        const double value = it->get<double>();
        // A double such as 1e39 is finite yet too large for a float, and converting it would be
        // undefined, so the size is checked before the cast.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
        percentage = static_cast<float>(value);
    }
    return RewardEntry{static_cast<RewardType>(*type), *amount, percentage, static_cast<ChestType>(*chest)};
}

} // namespace

// A bad group header gives none without touching the counter, and the caller counts the group. Bad
// entries are counted here and the rest of the group survives: with three entries and one of an
// unknown kind, two are kept and dropped grows by 1. A group without a Rewards array is returned
// with no entries.
std::optional<LiveOpsReward> PendingRewardsStorage::ReadGroup(const Json& group, int& dropped) {
    const auto presentation = group.is_object() ? IntField(group, "Presentation") : std::nullopt;
    const auto chest = group.is_object() ? IntField(group, "ChestType") : std::nullopt;
    if (!InRange(presentation, 0, 1) || !InRange(chest, 0, 6)) return std::nullopt;
    LiveOpsReward reward{static_cast<RewardPresentation>(*presentation), static_cast<ChestType>(*chest), {}};
    if (auto entries = group.find("Rewards"); entries != group.end() && entries->is_array()) {
        for (const Json& entry : *entries) {
            if (auto read = ReadEntry(entry)) reward.Rewards.push_back(*read);
            else ++dropped;
        }
    }
    return reward;
}

// An empty state means the text is not a queue, while a queue with nothing in it is a state with
// empty lists. Load depends on the difference: the first is backed up, the second is returned as
// it is.
PendingRewardsStorage::Parsed PendingRewardsStorage::Parse(std::string_view text) {
    Parsed result;
    // With exceptions turned off, malformed text comes back as a discarded value, which is tested
    // on the next line.
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return result;
    auto rewards = document.find("Rewards");
    // A missing Rewards field is read as an empty queue; one of another type means the record
    // cannot be understood.
    if (rewards != document.end() && !rewards->is_array()) return result;
    const Json* transactions = nullptr;
    // Transactions are optional: without a usable array each group kept gets blank texts.
    if (auto it = document.find("Transactions"); it != document.end() && it->is_array()) transactions = &*it;

    PendingRewardsState state;
    if (rewards != document.end()) {
        for (std::size_t i = 0; i < rewards->size(); ++i) {
            // The index i is the position in the stored text, not in the result. If group 1 of 0,
            // 1, 2 is left out, group 2 still reads transaction 2, and both land at index 1 of
            // their lists.
            auto reward = ReadGroup((*rewards)[i], result.dropped);
            if (!reward) {
                ++result.dropped;
                continue;
            }
            // A group that had entries and kept none has nothing left to show.
            const auto entries = (*rewards)[i].find("Rewards");
            // Its entries are already in the counter, so the group is not counted again. A group
            // stored with an empty list is kept.
            if (reward->Rewards.empty() && entries != (*rewards)[i].end() && entries->is_array() && !entries->empty()) continue;
            state.Rewards.push_back(std::move(*reward));
            RewardTransactionInfo transaction;
            if (transactions && i < transactions->size() && (*transactions)[i].is_object()) {
                const Json& t = (*transactions)[i];
                transaction = {StringField(t, "Reason"), StringField(t, "Location"), StringField(t, "ButtonId"),
                               StringField(t, "ButtonName")};
            }
            // Pushed for each group kept, even when blank, so that both lists stay the same
            // length.
            state.Transactions.push_back(std::move(transaction));
        }
    }
    result.state = std::move(state);
    return result;
}

// Enums are written as their numbers, which ReadEntry and ReadGroup check on reading. The ordered
// JSON type keeps the fields in the order written here, where the plain one would sort them by
// name.
std::string PendingRewardsStorage::ToJson(const PendingRewardsState& state) {
    nlohmann::ordered_json rewards = nlohmann::ordered_json::array();
    for (const auto& group : state.Rewards) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const auto& e : group.Rewards)
            entries.push_back({{"Type", static_cast<std::int32_t>(e.Type)},
                               {"Amount", e.Amount},
                               {"Percentage", e.Percentage},
                               {"ChestType", static_cast<std::int32_t>(e.ChestType)}});
        rewards.push_back({{"Presentation", static_cast<std::int32_t>(group.Presentation)},
                           {"ChestType", static_cast<std::int32_t>(group.ChestType)},
                           {"Rewards", std::move(entries)}});
    }
    nlohmann::ordered_json transactions = nlohmann::ordered_json::array();
    for (const auto& t : state.Transactions)
        transactions.push_back(
            {{"Reason", t.Reason}, {"Location", t.Location}, {"ButtonId", t.ButtonId}, {"ButtonName", t.ButtonName}});
    nlohmann::ordered_json document;
    document["Rewards"] = std::move(rewards);
    document["Transactions"] = std::move(transactions);
    return document.dump();
}

// Reading can also write: the record is backed up, cleaned or deleted here when it needs it. The
// result may be a state with no groups, so callers test for that as well as for none.
std::optional<PendingRewardsState> PendingRewardsStorage::Load() const {
    const std::string text = LocalStorage::GetString(STATE_KEY, "");
    if (text.empty()) return std::nullopt;
    Parsed parsed = Parse(text);
    if (!parsed.state) {
        // Kept aside in one step with the key's removal, so the queue starts empty and nothing is lost.
        Engine::Log::Warning("[PendingRewardsStorage] The stored queue does not parse; kept under \"{}\" and started empty.",
                             BACKUP_KEY);
        LocalStorage::Transaction step;
        LocalStorage::SetString(BACKUP_KEY, text);
        LocalStorage::DeleteKey(STATE_KEY);
        step.Commit();
        return std::nullopt;
    }
    if (parsed.dropped == 0) return parsed.state;
    Engine::Log::Warning("[PendingRewardsStorage] Left out {} stored reward entries or groups of unknown kinds or values.",
                         parsed.dropped);
    // Nothing usable is left, so the key goes too and the next load finds no record.
    if (parsed.state->Rewards.empty()) {
        Clear();
        return std::nullopt;
    }
    // Writing the thinned queue back means the next load has nothing to drop and does not warn
    // again.
    Save(*parsed.state);
    return parsed.state;
}

// Replaces the whole record; adding a group therefore means loading, appending and saving.
void PendingRewardsStorage::Save(const PendingRewardsState& state) const { LocalStorage::SetString(STATE_KEY, ToJson(state)); }

void PendingRewardsStorage::Clear() const { LocalStorage::DeleteKey(STATE_KEY); }

} // namespace Frostmere::Runtime::Features::Rewards
