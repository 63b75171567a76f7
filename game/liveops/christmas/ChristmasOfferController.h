#pragma once
// The Christmas offer: on sale between two calendar dates, bought again and again with a purchase
// cooldown between, during which it stays on screen counting down; it pops up by itself at most
// once a day, and only for a player who has launched a run.
#include "game/liveops/offers/ScheduledOfferControllerBase.h"

namespace Frostmere {
class IAttemptTracker;
class ITimerService;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::ChristmasOffer {

struct ChristmasOfferConfig : ScheduledOffers::ScheduledOfferConfig {
    static constexpr std::int32_t DefaultCooldownHours = 24;
    ScheduledOffers::IOfferProduct* _originalPriceProduct = nullptr;
    ScheduledOffers::IOfferProduct* OriginalPriceProduct() const { return _originalPriceProduct; }
    std::optional<std::string> ScheduleStart() const;
    std::optional<std::string> ScheduleEnd() const;
    std::int32_t CooldownHours() const;
};

class ChristmasOfferController final : public ScheduledOffers::ScheduledOfferControllerBase {
public:
    static constexpr const char* PopupId = "ChristmasOffer";
    static constexpr const char* PurchaseTimerKey = "ChristmasOffer_PurchaseCooldown";
    static constexpr const char* PopupTimerKey = "ChristmasOffer_PopupCooldown";
    // The cooldown's end on the game clock, written in the purchase's own step: a crash before the
    // timers file is saved cannot lose the cooldown.
    static constexpr const char* PurchaseCooldownEndKey = "ChristmasOffer_PurchaseCooldown_EndTicks";
    static constexpr float AutoPopupIntervalSeconds = 86400.0f;

    ChristmasOfferController(const ChristmasOfferConfig& config, const ScheduledOffers::IOfferClock& clock,
                             ScheduledOffers::ScheduledOfferViews views,
                             Rewards::RewardGranterController& rewardGranterController,
                             const ILevelsProgressionTracker& levelsTracker, const Engine::Time* time,
                             const IAttemptTracker& attemptTracker, ITimerService& timers, Analytics::IGameAnalytics& analytics);

    float PurchaseCooldownSeconds() const { return _purchaseCooldownSeconds; }

protected:
    std::string OfferPopupId() const override { return PopupId; }
    bool TryLoadSchedule(std::unique_ptr<RecurringSchedules::ISchedule>& schedule) override;
    bool IsPurchaseBlocked() const override;
    bool StaysVisibleWhenBlocked() const override { return true; }
    TimeSpan TimeUntilPurchasable() const override;
    void OnPurchaseCompleted() override;
    bool HasShownPopup() const override;
    void MarkPopupShown() override;
    bool CanAutoShowPopup() const override;
    bool PresentRewardsOnTopOfPopup() const override { return true; }
    std::optional<std::string> OriginalPrice() const override;
    void OnInitialize() override;
    void ResetExtraStateForCheats() override;

private:
    void StartCooldown(const std::string& key, float seconds);
    float Remaining(const char* key) const;

    const ChristmasOfferConfig& _christmas;
    const IAttemptTracker& _attemptTracker;
    ITimerService& _timers;
    float _purchaseCooldownSeconds = ChristmasOfferConfig::DefaultCooldownHours * 3600.0f;
};

} // namespace Frostmere::Runtime::Features::ChristmasOffer
