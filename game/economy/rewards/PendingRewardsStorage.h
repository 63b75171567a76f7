#pragma once
// The queue of reward groups waiting to be shown and granted. The stored record is the queue:
// nothing is cached, every reader loads it again.
#include "game/economy/rewards/RewardModel.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Frostmere::Runtime::Features::Rewards {

class PendingRewardsStorage {
public:
    static constexpr const char* STATE_KEY = "PendingRewards_State";
    // Text that does not parse is kept here, so it can be looked at rather than lost.
    static constexpr const char* BACKUP_KEY = "PendingRewards_State_backup";
    static constexpr std::int32_t REMOVED_EVENT_TICKETS_TYPE = 5;

    // Bad text, a group or entry of unknown kinds and out-of-range values are left out and counted.
    struct Parsed {
        std::optional<PendingRewardsState> state; // none: the text is not a queue at all
        int dropped = 0;                          // entries and groups left out, the removed kind included
    };
    static Parsed Parse(std::string_view text);
    // One group as stored (or shipped in a data set): none when its presentation or chest type is
    // out of range; entries of unknown kinds or out-of-range values are left out and counted.
    static std::optional<LiveOpsReward> ReadGroup(const nlohmann::json& group, int& dropped);
    static std::string ToJson(const PendingRewardsState& state);

    std::optional<PendingRewardsState> Load() const;
    void Save(const PendingRewardsState& state) const;
    void Clear() const;
};

} // namespace Frostmere::Runtime::Features::Rewards
