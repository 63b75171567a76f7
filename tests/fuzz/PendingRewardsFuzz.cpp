// Any text as the stored reward queue: the reader never crashes, keeps only known kinds and
// in-range looks, and what it keeps is written and read back unchanged.
#include "game/economy/rewards/PendingRewardsStorage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Frostmere::Runtime::Features::Rewards;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = PendingRewardsStorage::Parse(text);
    if (!parsed.state) return 0;
    const auto& state = *parsed.state;
    if (state.Transactions.size() != state.Rewards.size()) std::abort();
    for (const auto& group : state.Rewards) {
        const auto chest = static_cast<std::int32_t>(group.ChestType);
        const auto presentation = static_cast<std::int32_t>(group.Presentation);
        if (chest < 0 || chest > 6 || presentation < 0 || presentation > 1) std::abort();
        for (const auto& entry : group.Rewards) {
            const auto entryChest = static_cast<std::int32_t>(entry.ChestType);
            if (!IsKnownRewardType(static_cast<std::int32_t>(entry.Type)) || entryChest < 0 || entryChest > 6) std::abort();
        }
    }
    const auto again = PendingRewardsStorage::Parse(PendingRewardsStorage::ToJson(state));
    if (!again.state || again.dropped != 0 || !(*again.state == state)) std::abort();
    return 0;
}
