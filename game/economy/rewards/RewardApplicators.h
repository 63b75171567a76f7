/*
 * Declares the common interface for granting a reward entry and the classes behind it. The caller
 * picks an applicator by CanApply, may call Resolve to show what the player will get, and calls
 * Apply with the unresolved entry to grant it. Configs, currencies and catalogues are held by
 * reference, so they must outlive the applicators that use them.
 */
#pragma once
// The five ways an entry reaches the player, tried in this order: currencies, tickets (gems while
// tickets are locked), the auto-triple perk, a skin (diamonds when it cannot be given), the
// booster perk.
#include "game/economy/customization/CataloguesFwd.h"
#include "game/economy/rewards/RewardModel.h"

namespace Frostmere {
// Held by reference here, so a declaration is enough; the source file includes the definitions.
class TicketsFeatureConfig;
class TicketFallbackConfig;
class ILevelsProgressionTracker;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Rewards {

// The number of diamonds paid in place of a skin that cannot be unlocked; zero or less pays
// nothing.
class SkinRewardFallbackConfig {
public:
    explicit SkinRewardFallbackConfig(std::int32_t diamondsAmount = 5) : _diamondsAmount(diamondsAmount) {}
    std::int32_t DiamondsAmount() const { return _diamondsAmount; }

private:
    std::int32_t _diamondsAmount;
};

// The earn event of a grant; an absent string reads as empty.
void RaiseEarnTransaction(Currency& currency, std::int32_t amount, const RewardTransactionInfo* transaction);

namespace Applicators {

// CanApply looks at the kind alone, so an applicator may accept an entry and still pay something
// else for it.
class IRewardApplicator {
public:
    virtual ~IRewardApplicator() = default;
    virtual bool CanApply(RewardType type) const = 0;
    // The transaction may be null; the earn event then carries empty texts.
    virtual void Apply(const RewardEntry& reward, const RewardTransactionInfo* transaction) = 0;
    // Changes nothing for the player. By default an entry is granted just as it stands, which
    // suits the perks.
    virtual RewardEntry Resolve(const RewardEntry& reward) const { return reward; }
};

// Pays any kind that has a currency except tickets, with the amount taken from upgrade prices
// where one is known.
class CurrencyRewardApplicator final : public IRewardApplicator {
public:
    CurrencyRewardApplicator(const Currencies& currencies, const PercentageOfUpgradesConfig& prices)
        : _currencies(currencies), _prices(prices) {}
    bool CanApply(RewardType type) const override;
    void Apply(const RewardEntry& reward, const RewardTransactionInfo* transaction) override;
    RewardEntry Resolve(const RewardEntry& reward) const override;

private:
    const Currencies& _currencies;
    const PercentageOfUpgradesConfig& _prices;
};

// Pays tickets, or gems computed from the ticket amount while the tickets feature is inactive at
// the player's level.
class TicketRewardApplicator final : public IRewardApplicator {
public:
    TicketRewardApplicator(const Currencies& currencies, const TicketsFeatureConfig& tickets,
                           const ILevelsProgressionTracker& levels, TicketFallbackConfig& fallback)
        : _currencies(currencies), _tickets(tickets), _levels(levels), _fallback(fallback) {}
    bool CanApply(RewardType type) const override { return type == RewardType::Tickets; }
    void Apply(const RewardEntry& reward, const RewardTransactionInfo* transaction) override;
    RewardEntry Resolve(const RewardEntry& reward) const override;

private:
    const Currencies& _currencies;
    const TicketsFeatureConfig& _tickets;
    const ILevelsProgressionTracker& _levels;
    TicketFallbackConfig& _fallback;
};

// Needs no collaborators: the perk is handed on as an event.
class AutoTripleRewardApplicator final : public IRewardApplicator {
public:
    bool CanApply(RewardType type) const override { return type == RewardType::AutoTripleRewards; }
    void Apply(const RewardEntry& reward, const RewardTransactionInfo* transaction) override;
};

// Unlocks the skin whose id is in the entry's Amount, or pays diamonds instead.
class SkinRewardApplicator final : public IRewardApplicator {
public:
    SkinRewardApplicator(const Currencies& currencies, const Customization::SkinsDatabase& skins,
                         const SkinRewardFallbackConfig& fallback)
        : _currencies(currencies), _skins(skins), _fallback(fallback) {}
    bool CanApply(RewardType type) const override { return type == RewardType::Skin; }
    void Apply(const RewardEntry& reward, const RewardTransactionInfo* transaction) override;
    RewardEntry Resolve(const RewardEntry& reward) const override;

private:
    // The one test shared by Resolve and Apply, so that what is shown and what is granted follow
    // the same rule.
    Customization::SkinData* Unlockable(std::int32_t id) const;
    const Currencies& _currencies;
    const Customization::SkinsDatabase& _skins;
    const SkinRewardFallbackConfig& _fallback;
};

// Grants in the same way as the auto-triple perk; the kind it accepts is what sets it apart.
class ConsumableBoosterRewardApplicator final : public IRewardApplicator {
public:
    bool CanApply(RewardType type) const override { return type == RewardType::DoubleRocketBoosterConsumableTime; }
    void Apply(const RewardEntry& reward, const RewardTransactionInfo* transaction) override;
};

} // namespace Applicators
} // namespace Frostmere::Runtime::Features::Rewards
