#pragma once
// The ticket multiplier: once unlocked by the ticket balance, a launch may stake m tickets for
// m times the run's coins and gems. The tiers come from a remote data set; the unlock and the
// highest multiplier reached are kept on the device; the choice is frozen for the running run.
#include "game/shell/storage/CallbackList.h"
#include "game/ui/ITicketMultiplierService.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
class Currency;
class IAttemptTracker;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Economy {

struct TicketsMultiplierTier {
    std::int32_t Tickets = 0;
    std::int32_t Multiplier = 1;
};

struct TicketsMultiplierRemoteData {
    static constexpr const char* TypeName = "TicketsMultiplierRemoteData";
    static constexpr std::int32_t MaxMultiplier = 100;
    bool Enabled = false;
    bool EndScreenEnabled = false;
    std::vector<TicketsMultiplierTier> Tiers;

    // Reads a document, dropping tiers whose numbers are out of range (tickets 0 and up,
    // multiplier 1 to MaxMultiplier) and logging the first reason; none when it is not an object.
    static std::optional<TicketsMultiplierRemoteData> FromJson(const nlohmann::json& document, std::string* problem = nullptr);
};

class TicketsMultiplierConfig {
public:
    using Source = std::function<std::optional<TicketsMultiplierRemoteData>()>;
    // The data set of that id in the data registry.
    explicit TicketsMultiplierConfig(std::string dataSetId);
    explicit TicketsMultiplierConfig(Source source) : _source(std::move(source)) {}

    // None when the data set is missing or not built yet: the multiplier is off then.
    std::optional<TicketsMultiplierRemoteData> RemoteData() const { return _source ? _source() : std::nullopt; }
    bool IsEnabled() const;
    bool IsEndScreenEnabled() const;
    std::vector<TicketsMultiplierTier> Tiers() const;
    std::int32_t UnlockTickets() const;
    std::int32_t MaxMultiplierFor(std::int32_t tickets) const;

private:
    Source _source;
};

class TicketMultiplierState {
public:
    static constexpr const char* UnlockedKey = "ticket_multiplier_unlocked";
    static constexpr const char* ReachedMultiplierKey = "ticket_multiplier_reached";
    bool Unlocked() const;
    void SetUnlocked(bool value);
    std::int32_t ReachedMultiplier() const;
    void SetReachedMultiplier(std::int32_t value);
};

class TicketMultiplierService final : public ::Frostmere::UI::ITicketMultiplierService {
public:
    static constexpr std::int32_t MinMultiplier = 1;

    TicketMultiplierService(const TicketsMultiplierConfig& config, Currency& tickets, const IAttemptTracker* attempts,
                            TicketMultiplierState& state, std::function<bool()> isEventLevelActive = {});
    ~TicketMultiplierService() override;
    TicketMultiplierService(const TicketMultiplierService&) = delete;
    TicketMultiplierService& operator=(const TicketMultiplierService&) = delete;

    bool IsAvailable() const override;
    bool IsEligible() const;
    std::int32_t MaxMultiplier() const;
    int CurrentMultiplier() const override;
    bool CanIncrease() const override { return CurrentMultiplier() < MaxMultiplier(); }
    bool CanDecrease() const override { return CurrentMultiplier() > MinMultiplier; }
    void Increase() override;
    void Decrease() override;
    void SetSelected(std::int32_t value);
    void BeginRun();
    void ResetRun() { _runMultiplier = 1; }
    std::int32_t RunMultiplier() const { return _runMultiplier; }
    bool IsActiveForRun() const { return _isActiveForRun; }
    bool IsEndScreenEnabled() const override;
    static std::int32_t BonusAmount(std::int32_t baseAmount, std::int32_t multiplier);
    CallbackList<>& Changed() override { return _changed; }

private:
    void RefreshUnlock() const;
    void SetUnlocked(bool value) const;
    std::int32_t Balance() const;

    const TicketsMultiplierConfig& _config;
    Currency& _tickets;
    const IAttemptTracker* _attemptTracker;
    TicketMultiplierState& _state;
    std::function<bool()> _isEventLevelActive;
    mutable std::int32_t _selected = 1;
    std::int32_t _runMultiplier = 1;
    bool _isActiveForRun = false;
    CallbackList<> _changed;
    Engine::Connection _balanceConnection; // last: released first
};

} // namespace Frostmere::Runtime::Features::Economy
