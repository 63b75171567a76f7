#pragma once
// The chest on the stage right now, stored before the stage shows: whoever opened it committed
// its side (a cooldown, an allowance, a countdown) in the same step, and the chest's credit
// removes it in the step that pays. A start-up that finds it shows the chest again.
#include <optional>
#include <string>
#include <string_view>

namespace Frostmere::Runtime::Features::Chests {

struct PendingChestRecord {
    std::string chestId;
    std::string reason;
    bool operator==(const PendingChestRecord&) const = default;
};

namespace PendingChest {
inline constexpr const char* Key = "pending_chest";

std::string Serialize(const PendingChestRecord& record);
// Nothing for text that is not a record (the reason is logged once by the caller).
std::optional<PendingChestRecord> Parse(std::string_view text);

// Inside the caller's transaction.
void Write(const PendingChestRecord& record);
void Clear();
// The stored record; a record that does not parse is dropped (logged once).
std::optional<PendingChestRecord> Read();
} // namespace PendingChest

} // namespace Frostmere::Runtime::Features::Chests
