#pragma once
// What the run needs from the features around it: the level in play, progress, upgrades,
// tickets, currencies, analytics, feedback and input. Each is a small interface that the run's
// components resolve from the container; RunDefaults.h has the stand-ins the run registers first,
// and the feature behind each registers the real one after them.
#include "engine/core/Math.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/LevelInfo.h"
#include "game/shell/types/RunInfo.h"
#include "game/shell/types/UpgradeType.h"

#include <functional>
#include <string>

namespace Frostmere {

// The level manager and the loaded level controller, as the run sees them.
class IRunLevel {
public:
    virtual ~IRunLevel() = default;
    virtual int OverallLevelIndex() const = 0;
    virtual int LevelIndex() const = 0;
    virtual LevelInfo CurrentLevelInfo() const = 0;
    // False before the first level has loaded; the level length is 1 then.
    virtual bool HasLoadedLevel() const = 0;
    virtual Engine::Vector3 SlingshotPosition() const = 0;
    virtual float FinishPosition() const = 0;
    virtual int GetMinimissionIndex(float distance) const = 0;
    virtual void Restart() = 0;
    virtual void Finish(const Engine::Vector3& position) = 0;
    virtual void SetNextLevel() = 0;
    virtual void SetPreviousLevel() = 0;
    virtual void LoadLevel() = 0;
    // A time-limited event level is being played.
    virtual bool IsEventActive() const = 0;
    // The event pass's active run number, the mission id of event runs.
    virtual int EventActiveRunNumber() const { return 0; }
};

// The level's best distance and its bookkeeping at the end of a run.
class IRunProgress {
public:
    virtual ~IRunProgress() = default;
    virtual float BestDistance() const = 0;
    // The run's distance from the level's start; keeps the larger of it and the best.
    virtual void GameOver(float distance) = 0;
    virtual void Finish(float distance) = 0;
};

class IRunUpgrades {
public:
    virtual ~IRunUpgrades() = default;
    virtual int Level(UpgradeType type) const = 0;
    virtual int CycleSize(UpgradeType type) const = 0;
    // (type, level, immediately) after every level change.
    virtual CallbackList<UpgradeType, int, bool>& OnUpgradeUpdated() = 0;
    // The sled catalogue: its size, and selecting a sled by id.
    virtual int SledCount() const = 0;
    virtual void SelectSled(int id) = 0;
};

class ITicketMultiplier {
public:
    virtual ~ITicketMultiplier() = default;
    virtual int CurrentMultiplier() const = 0;
    virtual void BeginRun() = 0;
    virtual int RunMultiplier() const = 0;
    virtual void ResetRun() = 0;
    virtual bool IsEndScreenEnabled() const = 0;
};

class ITicketsFeature {
public:
    virtual ~ITicketsFeature() = default;
    virtual bool IsTicketsFeatureEnabled() const = 0;
    virtual int TicketsFeatureActivationLevel() const = 0;
};

class IRunAttempts {
public:
    virtual ~IRunAttempts() = default;
    // Runs ever started on this device; rises when the state becomes Play.
    virtual int TotalAttempts() const = 0;
};

// A currency as the run uses it: balances, and the world fountain that throws its pieces.
class IRunCurrency {
public:
    virtual ~IRunCurrency() = default;
    virtual const std::string& ID() const = 0;
    virtual int Value() const = 0;
    virtual void AddValue(int amount, bool silent) = 0;
    virtual void SubValue(int amount) = 0;
    virtual bool HasFountain() const = 0;
    // Throws the pieces of `amount` from the position; `done` runs once they have been emitted.
    virtual void EmitAsync(const Engine::Vector3& position, int amount, const Engine::Vector3& up,
                           std::function<void()> done) = 0;
};

// The fields of a currency transaction, reported with every ticket spend.
struct RunTransaction {
    std::string reason;
    std::string buttonId;
    std::string buttonName;
    std::string location;
    bool batched = true;
};

class IRunWallet {
public:
    virtual ~IRunWallet() = default;
    virtual IRunCurrency& Coins() = 0;
    virtual IRunCurrency& Gems() = 0;
    virtual IRunCurrency& Tickets() = 0;
    // The income upgrade's soft currency; null when there is none (the coins are paid then).
    virtual IRunCurrency* IncomeCurrency() = 0;
    virtual void ReportSpend(IRunCurrency& currency, int amount, const RunTransaction& transaction) = 0;
};

class IRunAnalytics {
public:
    virtual ~IRunAnalytics() = default;
    virtual void LevelStart(const RunInfo& info) = 0;
    virtual void LevelCompleted(const RunInfo& info) = 0;
    virtual void LevelFail(const RunInfo& info) = 0;
};

// The run's one-shot sounds and the rating prompt.
class IRunFeedback {
public:
    virtual ~IRunFeedback() = default;
    virtual void PlaySound(const std::string& id) = 0;
    // A sound at a world position at `volume` (0..1), full up to `minDistance` and silent beyond
    // `maxDistance`; a feedback without positional sound plays it flat.
    virtual void PlaySoundAt(const std::string& id, const Engine::Vector3& /*position*/, float /*volume*/, float /*minDistance*/,
                             float /*maxDistance*/) {
        PlaySound(id);
    }
    virtual void ShowRatingPrompt() = 0;
};

// The hill-helper offer and the interstitial after a run.
class IRunOffers {
public:
    virtual ~IRunOffers() = default;
    // Runs `done` when the offer's popup closes, or at once when there is no offer.
    virtual void TryProposeOffer(std::function<void()> done) = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;
};

// The steering stick of the input manager.
class IRunStickInput {
public:
    virtual ~IRunStickInput() = default;
    virtual CallbackList<bool>& OnStickPressed() = 0;
    virtual CallbackList<Engine::Vector2>& OnStickMoved() = 0;
};

} // namespace Frostmere
