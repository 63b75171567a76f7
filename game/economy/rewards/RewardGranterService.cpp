/*
 * Grants reward entries through applicators and keeps a stored queue of rewards waiting to be
 * claimed. Granting and resolving both pick their applicator through Find, so the order of the
 * applicator list decides who handles a type. Saving splits mixed groups, then appends to the
 * queue's two lists, rewards and transactions, which are paired by position. ClaimHead works from
 * the front: it loads the queue, grants the first group and drops it from both lists. The queue is
 * loaded afresh from storage for every edit and not cached here.
 */
#include "game/economy/rewards/RewardGranterService.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"

#include <stdexcept>

namespace Frostmere::Runtime::Features::Rewards {

// The first applicator that accepts the type wins, so an earlier one hides a later one for the
// same type. Callers treat null differently: Grant logs and carries on, ResolveForPlayer throws.
Applicators::IRewardApplicator* RewardGranterService::Find(RewardType type) const {
    for (auto* applicator : _applicators)
        if (applicator->CanApply(type)) return applicator;
    return nullptr;
}

void RewardGranterService::Grant(const LiveOpsReward& reward, const RewardTransactionInfo* transaction) {
    for (const auto& entry : reward.Rewards) Grant(entry, transaction);
}

void RewardGranterService::Grant(const RewardEntry& reward, const RewardTransactionInfo* transaction) {
    // Judged on the unresolved entry, where coins and event currency count by Percentage: Coins
    // with Amount 500 and Percentage 0 stops here.
    if (!reward.HasPositiveAmount()) return;
    if (auto* applicator = Find(reward.Type)) {
        applicator->Apply(reward, transaction);
        return;
    }
    // An unhandled type is logged, not thrown, so the rest of its group is still granted and
    // ClaimHead can still take the group off the queue.
    Engine::Log::Info("[RewardGranterService] No grant handling for reward type {} (reason {}).", RewardTypeName(reward.Type),
                      transaction ? transaction->Reason : "");
}

RewardEntry RewardGranterService::ResolveForPlayer(const RewardEntry& reward) const {
    auto* applicator = Find(reward.Type);
    if (!applicator)
        throw std::logic_error("[RewardGranterService] No applicator resolves reward type " + RewardTypeName(reward.Type));
    return applicator->Resolve(reward);
}

// Entries that resolve to nothing are left out, so the result can be shorter than the input and
// indexes need not match. One type without an applicator throws and loses the whole list.
std::vector<RewardEntry> RewardGranterService::ResolveRewardsForPlayer(const std::vector<RewardEntry>& rewards) const {
    std::vector<RewardEntry> resolved;
    for (const auto& entry : rewards)
        if (auto r = ResolveForPlayer(entry); r.HasResolvedAmount()) resolved.push_back(r);
    return resolved;
}

Currency* RewardGranterService::ResolveCurrency(RewardType type) const {
    Currency* currency = nullptr;
    RewardExtensions::TryGet(_currencies, type, currency);
    return currency;
}

// Keeps one slot per entry, null where the type has no currency (a skin, say), so index i here
// belongs to rewards[i].
std::vector<Currency*> RewardGranterService::ResolveCurrencies(const std::vector<RewardEntry>& rewards) const {
    std::vector<Currency*> currencies;
    for (const auto& entry : rewards) currencies.push_back(ResolveCurrency(entry.Type));
    return currencies;
}

void RewardGranterService::SavePendingRewards(const LiveOpsReward& reward, const RewardTransactionInfo* transaction) {
    SavePendingRewards(std::vector<LiveOpsReward>{reward}, transaction);
}

void RewardGranterService::SavePendingRewards(const std::vector<LiveOpsReward>& rewards,
                                              const RewardTransactionInfo* transaction) {
    const auto split = SplitSkinsIntoOwnRewards(rewards);
    // Opened before the load so that reading the queue, extending it and saving it form one step,
    // ended by Commit.
    LocalStorage::Transaction step;
    const auto existing = _pendingRewardsStorage.Load();
    // A stored state without rewards counts as no queue: its leftover transactions are not carried
    // over, as they would shift the pairing of the new ones.
    const bool hasExisting = existing && !existing->Rewards.empty();
    PendingRewardsState state;
    if (hasExisting) state.Rewards = existing->Rewards;
    state.Rewards.insert(state.Rewards.end(), split.begin(), split.end());
    // Uses the size after splitting, because each split group needs a transaction of its own.
    state.Transactions = MergeTransactions(existing ? &existing->Transactions : nullptr, hasExisting, split.size(), transaction);
    _pendingRewardsStorage.Save(state);
    step.Commit();
}

// Gives each skin of a mixed group its own reward. {Coins, skin A, Gems, skin B} becomes {Coins,
// Gems}, {A}, {B}; the first keeps the presentation and chest, the skins get Normal and None.
// Groups that are empty, all skins or without skins pass unchanged.
std::vector<LiveOpsReward> RewardGranterService::SplitSkinsIntoOwnRewards(const std::vector<LiveOpsReward>& rewards) {
    std::vector<LiveOpsReward> result;
    for (const auto& group : rewards) {
        bool hasSkin = false, hasOther = false;
        for (const auto& e : group.Rewards) (e.Type == RewardType::Skin ? hasSkin : hasOther) = true;
        if (!hasSkin || !hasOther) {
            result.push_back(group);
            continue;
        }
        LiveOpsReward rest{group.Presentation, group.ChestType, {}};
        for (const auto& e : group.Rewards)
            if (e.Type != RewardType::Skin) rest.Rewards.push_back(e);
        result.push_back(std::move(rest));
        for (const auto& e : group.Rewards)
            if (e.Type == RewardType::Skin) result.push_back({RewardPresentation::Normal, ChestType::None, {e}});
    }
    return result;
}

// Repeats the transaction once per added reward: 2 stored and 3 added give 5. A null transaction
// still adds default entries, since skipping them would break the pairing by position.
std::vector<RewardTransactionInfo> RewardGranterService::MergeTransactions(const std::vector<RewardTransactionInfo>* existing,
                                                                           bool hasExisting, std::size_t addedCount,
                                                                           const RewardTransactionInfo* transaction) {
    std::vector<RewardTransactionInfo> merged;
    if (hasExisting && existing) merged = *existing;
    for (std::size_t i = 0; i < addedCount; ++i) merged.push_back(transaction ? *transaction : RewardTransactionInfo{});
    return merged;
}

// Drops the front of both lists and returns what is left, or nullopt once the queue is empty.
std::optional<PendingRewardsState> RewardGranterService::RemoveClaimedFromPendingRewards() {
    auto state = _pendingRewardsStorage.Load();
    if (state && !state->Rewards.empty()) {
        state->Rewards.erase(state->Rewards.begin());
        if (!state->Transactions.empty()) state->Transactions.erase(state->Transactions.begin());
        if (!state->Rewards.empty()) {
            _pendingRewardsStorage.Save(*state);
            return state;
        }
    }
    // Reached when nothing was stored and also when the last reward was just removed.
    _pendingRewardsStorage.Clear();
    return std::nullopt;
}

std::optional<RewardGranterService::Claim> RewardGranterService::ClaimHead() {
    LocalStorage::Transaction step;
    auto state = _pendingRewardsStorage.Load();
    if (!state || state->Rewards.empty()) return std::nullopt;
    // Copied out before the removal erases the originals. With no stored transaction a default one
    // is used, so Grant gets a valid pointer either way.
    Claim claim{state->Rewards.front(), state->Transactions.empty() ? RewardTransactionInfo{} : state->Transactions.front(),
                std::nullopt};
    Grant(claim.reward, &claim.transaction);
    claim.remaining = RemoveClaimedFromPendingRewards();
    // False only while the disk refuses writes: the claim is held with the rest and saved later.
    step.Commit();
    return claim;
}

} // namespace Frostmere::Runtime::Features::Rewards
