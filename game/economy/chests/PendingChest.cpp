/*
 * Keeps a single chest record as a small JSON object under one local storage key. Writing replaces
 * the earlier record, and reading hands one back only after every field has passed its checks.
 */
#include "game/economy/chests/PendingChest.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Features::Chests::PendingChest {

std::string Serialize(const PendingChestRecord& record) {
    return nlohmann::json{{"chest", record.chestId}, {"reason", record.reason}}.dump();
}

std::optional<PendingChestRecord> Parse(std::string_view text) {
    // With exceptions turned off, broken text comes back as a discarded value, which is not an
    // object and fails the next check.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto chest = json.find("chest");
    const auto reason = json.find("reason");
    if (chest == json.end() || !chest->is_string() || reason == json.end() || !reason->is_string()) return std::nullopt;
    PendingChestRecord record{chest->get<std::string>(), reason->get<std::string>()};
    // An empty reason is accepted, an empty chest id is not. The 128 limit counts bytes, not
    // letters.
    if (record.chestId.empty() || record.chestId.size() > 128 || record.reason.size() > 128) return std::nullopt;
    return record;
}

void Write(const PendingChestRecord& record) { LocalStorage::SetString(Key, Serialize(record)); }

void Clear() { LocalStorage::DeleteKey(Key); }

std::optional<PendingChestRecord> Read() {
    if (!LocalStorage::HasKey(Key)) return std::nullopt;
    const std::string text = LocalStorage::GetString(Key);
    auto record = Parse(text);
    if (!record) {
        Engine::Log::WarningOnce("Chests.pending", "[Chests] The stored pending chest does not parse; it is dropped");
        // With the key gone, the next Read returns at the HasKey check.
        Clear();
    }
    return record;
}

} // namespace Frostmere::Runtime::Features::Chests::PendingChest
