/*
 * Keeps one pending reward as a small JSON record in local storage and pays it into two
 * currencies. Store writes the record; Grant reads it back, adds the amounts and deletes it inside
 * one storage transaction, so payment and removal belong together. GrantLeftover serves callers
 * that do not know the coin currency: it finds it by the recorded id and then goes through Grant.
 * Reading goes through Parse, so a malformed record gives no reward instead of a partial one.
 */
#include "game/ui/tally/RunRewardLedger.h"

#include "engine/core/Log.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace Frostmere::Runtime::UI::GameOver {

namespace {

// Leaves out untouched on failure. A number written as 5.0 is a float to the JSON library and is
// refused too.
bool ReadAmount(const nlohmann::json& document, const char* name, std::int32_t& out) {
    auto it = document.find(name);
    if (it == document.end() || !it->is_number_integer()) return false;
    const auto value = it->get<std::int64_t>();
    // An unsigned number beyond the 64-bit signed range turns negative in the conversion above, so
    // the first test refuses it as well.
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// Stops at the 32-bit maximum instead of wrapping: with 2147483600 held and 100 to add, the room
// is 47 and 47 is added. The sum is done in 64 bits because subtracting a negative balance would
// overflow 32.
void AddSaturated(Currency& currency, std::int32_t amount) {
    if (amount <= 0) return;
    const std::int64_t room = std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(currency.Value());
    currency.AddValue(static_cast<std::int32_t>(std::min<std::int64_t>(amount, std::max<std::int64_t>(0, room))), true);
}

} // namespace

std::optional<PendingRunReward> RunRewardLedger::Parse(std::string_view text) {
    // The false turns exceptions off; bad text comes back as a discarded value, tested next.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    PendingRunReward reward;
    auto id = document.find("currency");
    if (id == document.end() || !id->is_string() || id->get_ref<const std::string&>().size() > 64) return std::nullopt;
    reward.CoinsCurrencyId = id->get<std::string>();
    if (!ReadAmount(document, "coins", reward.Coins) || !ReadAmount(document, "gems", reward.Gems)) return std::nullopt;
    return reward;
}

std::string RunRewardLedger::ToJson(const PendingRunReward& reward) {
    // The ordered variant keeps the keys in the order written here. dump throws on text that is
    // not UTF-8, so the currency id must be valid UTF-8.
    nlohmann::ordered_json document;
    document["currency"] = reward.CoinsCurrencyId;
    document["coins"] = reward.Coins;
    document["gems"] = reward.Gems;
    return document.dump();
}

std::optional<PendingRunReward> RunRewardLedger::Load() {
    if (!LocalStorage::HasKey(KEY)) return std::nullopt;
    const std::string text = LocalStorage::GetString(KEY, "");
    auto reward = Parse(text);
    if (!reward) {
        // Just the first 120 characters are logged, which keeps a huge broken record out of the
        // log.
        Engine::Log::Warning("[VictoryTally] The waiting run reward does not parse; it is dropped: {}", text.substr(0, 120));
        LocalStorage::DeleteKey(KEY);
    }
    return reward;
}

bool RunRewardLedger::Store(const PendingRunReward& reward) {
    LocalStorage::Transaction step;
    LocalStorage::SetString(KEY, ToJson(reward));
    return step.Commit();
}

std::optional<PendingRunReward> RunRewardLedger::Grant(Currency& coins, Currency& gems) {
    // Opened before the read so that the additions and the deletion fall into the same step.
    // Moving the deletion outside would let an interruption pay the reward twice or lose it.
    LocalStorage::Transaction step;
    auto reward = Load();
    if (!reward) return std::nullopt;
    AddSaturated(coins, reward->Coins);
    AddSaturated(gems, reward->Gems);
    LocalStorage::DeleteKey(KEY);
    step.Commit();
    return reward;
}

std::optional<PendingRunReward> RunRewardLedger::GrantLeftover(const Currencies& currencies) {
    auto reward = Load();
    if (!reward) return std::nullopt;
    // A pointer, because the target may change below; coins stay the fallback when the id is
    // unknown.
    Currency* coins = &currencies.Coins();
    try {
        coins = &currencies.Get(reward->CoinsCurrencyId);
    } catch (const std::logic_error&) {
        Engine::Log::Warning("[VictoryTally] The waiting run reward names the unknown currency '{}'; granted as coins.",
                             reward->CoinsCurrencyId);
    }
    // Grant loads the record again within its own transaction; the load above serves to find the
    // currency.
    auto granted = Grant(*coins, currencies.Gems());
    if (granted)
        Engine::Log::Info("[VictoryTally] Granted a run reward left by an interrupted tally: {} coins, {} gems.", granted->Coins,
                          granted->Gems);
    return granted;
}

} // namespace Frostmere::Runtime::UI::GameOver
