#pragma once
// Resolves entries into what the player really receives, grants them through the first
// applicator that takes their kind, and edits the stored queue.
#include "game/economy/rewards/PendingRewardsStorage.h"
#include "game/economy/rewards/RewardApplicators.h"

#include <optional>
#include <vector>

namespace Frostmere::Runtime::Features::Rewards {

class RewardGranterService {
public:
    RewardGranterService(const Currencies& currencies, std::vector<Applicators::IRewardApplicator*> applicators,
                         PendingRewardsStorage& storage)
        : _currencies(currencies), _applicators(std::move(applicators)), _pendingRewardsStorage(storage) {}

    void Grant(const LiveOpsReward& reward, const RewardTransactionInfo* transaction);
    void Grant(const RewardEntry& reward, const RewardTransactionInfo* transaction);

    // Throws std::logic_error for a kind no applicator takes.
    RewardEntry ResolveForPlayer(const RewardEntry& reward) const;
    std::vector<RewardEntry> ResolveRewardsForPlayer(const std::vector<RewardEntry>& rewards) const;
    Currency* ResolveCurrency(RewardType type) const;
    std::vector<Currency*> ResolveCurrencies(const std::vector<RewardEntry>& rewards) const;

    std::optional<PendingRewardsState> LoadPendingRewards() const { return _pendingRewardsStorage.Load(); }
    void SavePendingRewards(const LiveOpsReward& reward, const RewardTransactionInfo* transaction);
    void SavePendingRewards(const std::vector<LiveOpsReward>& rewards, const RewardTransactionInfo* transaction);
    static std::vector<LiveOpsReward> SplitSkinsIntoOwnRewards(const std::vector<LiveOpsReward>& rewards);
    static std::vector<RewardTransactionInfo> MergeTransactions(const std::vector<RewardTransactionInfo>* existing,
                                                                bool hasExisting, std::size_t addedCount,
                                                                const RewardTransactionInfo* transaction);
    std::optional<PendingRewardsState> RemoveClaimedFromPendingRewards();

    // The head granted and taken off the queue in one committed step, so a crash anywhere leaves
    // it either queued and ungranted or granted and gone. None when nothing waits.
    struct Claim {
        LiveOpsReward reward;
        RewardTransactionInfo transaction;
        std::optional<PendingRewardsState> remaining;
    };
    std::optional<Claim> ClaimHead();

private:
    Applicators::IRewardApplicator* Find(RewardType type) const;
    const Currencies& _currencies;
    std::vector<Applicators::IRewardApplicator*> _applicators;
    PendingRewardsStorage& _pendingRewardsStorage;
};

} // namespace Frostmere::Runtime::Features::Rewards
