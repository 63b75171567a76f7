/*
 * Turns the festival's remote record into settings, keeps the gate's saved state and feeds it from
 * the run, attempt and level trackers. The controller copies the settings and owns the service;
 * the service is handed the time and the counts with each Evaluate and saves its state through
 * IFarmFestV2Storage. The resulting phase is cached, so callers see the outcome of the last
 * evaluation and call Refresh first when time may have passed. Menu code reads the gate through
 * IFarmFestV2Gate.
 */
#pragma once
// The farm festival gate: once the player reaches the trigger level it counts core runs; enough of
// them open the festival until the next 08:00 (never past Monday 00:00) and open the week's event
// pass window. Each later day of the week needs its own runs to reopen it.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/liveops/festival/EventPass.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/CallbackList.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {
class IDailyResetClock;
class ICoreRunCounter;
class IAttemptTracker;
class ILevelsProgressionTracker;
struct GameStateChangedEvent;
struct EventPassEndedEvent;
namespace Runtime::Features::Levels {
class ITimeLimitedEventLevelsManager;
}
namespace Runtime::UI::GameOver {
class IRewardedVideos;
}
} // namespace Frostmere

namespace Frostmere::Runtime::Features::LiveOps::EventPass {
class EventPassController;
}

namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2 {

// The initialisers double as fallbacks: FromJson leaves a number that is out of range at the value
// given here, so an edit changes what such a document yields.
struct FarmFestV2RemoteData {
    static constexpr const char* DataSetId = "FarmFestV2";
    bool Enabled = true;
    std::string Arm, RewardSet;
    std::int32_t IconMinLevel = 1, IconMinRuns = 2, TriggerLevel = 2, TriggerRuns = 30, ReopenRuns = 30;
    bool SkipEnabled = true;
    std::int32_t SkipChunkPercent = 25, SkipRuns = 0, SkipDailyCap = 2;
    EventPass::EventPassRemoteData EventPass;

    // None when the document is not an object; numbers out of range keep their defaults (named in problem).
    static std::optional<FarmFestV2RemoteData> FromJson(const nlohmann::json& json, std::string& problem);
    // The built data set's record, parsed once per document; none before the registry is built.
    static const FarmFestV2RemoteData* Load();
};

// Repeats the remote record's gate fields and their defaults, so a new default has to be entered
// in both structs to keep them in step.
struct FarmFestV2Settings {
    bool Enabled = true;
    std::string Arm, RewardSet;
    std::int32_t IconMinLevel = 1, IconMinRuns = 2, TriggerLevel = 2, TriggerRuns = 30, ReopenRuns = 30;
    bool SkipEnabled = true;
    std::int32_t SkipChunkPercent = 25, SkipRuns = 0, SkipDailyCap = 2;

    // Takes a pointer because Load returns null until the registry is built.
    static FarmFestV2Settings FromRemote(const FarmFestV2RemoteData* record);
};

enum class FarmFestV2Phase : std::int32_t {
    Disabled = 0,
    Hidden = 1,
    LockedPreview = 2,
    Counting = 3,
    Open = 4,
    WeekOver = 5,
    Completed = 6
};
// The bot prints this text in its festival lines, so a reworded phase changes the output of a
// seeded week.
const char* ToString(FarmFestV2Phase phase);

namespace Core {

// The record that goes to storage. The phase is not in it: FarmFestV2Service holds that separately
// and starts from Hidden.
struct FarmFestV2State {
    bool GateStarted = false;
    std::int64_t CycleStartTicks = 0;
    std::int32_t RunBaseline = 0;
    std::int32_t SkipCredit = 0;
    std::int32_t SkipsUsedToday = 0;
    std::int64_t OpenUntilTicks = 0;
    // Zero stands for no running week; IsWeekActive tests just this field, so it decides between
    // the trigger and the reopen target.
    std::int64_t WeekStartTicks = 0;
    std::int64_t WeekEndTicks = 0;
    std::int32_t WeekIndex = 0;
    bool WeekOverPending = false;
    bool WeekCompleted = false;
    bool operator==(const FarmFestV2State&) const = default;
};

class IFarmFestV2Storage {
public:
    virtual ~IFarmFestV2Storage() = default;
    virtual std::optional<FarmFestV2State> Load() = 0;
    virtual void Save(const FarmFestV2State& state) = 0;
    virtual void Clear() = 0;
};

class FarmFestV2LocalStorage final : public IFarmFestV2Storage {
public:
    static constexpr const char* STATE_KEY = "FarmFestV2_State";
    static std::optional<FarmFestV2State> Parse(std::string_view text);
    static std::string ToJson(const FarmFestV2State& state);
    std::optional<FarmFestV2State> Load() override;
    void Save(const FarmFestV2State& state) override;
    void Clear() override;

private:
    bool _reportedBadRecord = false;
};

// None() still has milestone number 1 and a fill of 0, so test HasProgress before showing either.
struct MilestoneProgress {
    bool HasProgress = false;
    float Fill = 0;
    std::int32_t MilestoneNumber = 1;
    bool HasClaimableReward = false;
    static MilestoneProgress None() { return {}; }
    static MilestoneProgress Of(const EventPass::Core::IEventPassService& pass);
};

// Settings, storage and clock are held by reference and must outlive the service. The caller
// supplies the time and the counts, so a whole week can be played through without waiting for it.
class FarmFestV2Service {
public:
    FarmFestV2Service(const FarmFestV2Settings& settings, IFarmFestV2Storage& storage, const IDailyResetClock& clock);

    FarmFestV2Phase Phase() const { return _phase; }
    const FarmFestV2State& State() const { return _state; }
    CallbackList<FarmFestV2Phase> PhaseChanged;

    FarmFestV2Phase Evaluate(DateTime now, int playerLevel, int coreRuns, int totalRuns);
    bool TryApplySkip(DateTime now, int playerLevel, int coreRuns, int totalRuns);
    void AcknowledgeWeekOver(int coreRuns);
    void CompleteWeek();

    // The first opening and later reopenings have separate targets: with TriggerRuns 40 and
    // ReopenRuns 10 the gate asks for 40 while WeekStartTicks is 0 and for 10 once a week runs.
    // The built-in defaults are both 30, which hides the switch.
    std::int32_t GateTarget() const { return IsWeekActive() ? _settings.ReopenRuns : _settings.TriggerRuns; }
    std::int32_t GateProgress() const;
    // Runs beyond the target do not go negative: 34 of 30 gives max(0, -4), so 0.
    std::int32_t GateRemaining() const { return std::max(0, GateTarget() - GateProgress()); }
    std::int32_t SkipChunk() const;
    // A cap lowered after skips were used must not go negative: cap 1 with 2 used gives -1, held
    // at 0.
    std::int32_t SkipsRemainingToday() const { return std::max(0, _settings.SkipDailyCap - _state.SkipsUsedToday); }
    // Reads the cached phase, so the answer is as old as the last evaluation. With SkipDailyCap 0
    // it is false even while counting.
    bool CanSkip() const { return _settings.SkipEnabled && _phase == FarmFestV2Phase::Counting && SkipsRemainingToday() > 0; }
    bool IsWeekActive() const { return _state.WeekStartTicks != 0; }
    // Does not check for a running week: with WeekEndTicks at 0 this is the date of tick zero, so
    // ask IsWeekActive first. The ticks are read as local time.
    DateTime WeekEnd() const { return DateTime(_state.WeekEndTicks, DateTimeKind::Local); }

private:
    void SetPhase(FarmFestV2Phase phase);
    void Save() { _storage.Save(_state); }
    void ClearWeek(int coreRuns);

    // A reference, not a copy: when the owner alters its settings, the targets and skip rules here
    // follow at once.
    const FarmFestV2Settings& _settings;
    IFarmFestV2Storage& _storage;
    const IDailyResetClock& _clock;
    FarmFestV2State _state;
    FarmFestV2Phase _phase = FarmFestV2Phase::Hidden;
    int _lastCoreRuns = 0;
};

} // namespace Core

// What the menu button and the intro popup read of the gate.
class IFarmFestV2Gate {
public:
    virtual ~IFarmFestV2Gate() = default;
    virtual CallbackList<>& Updated() = 0;
    virtual FarmFestV2Phase Phase() const = 0;
    virtual std::int32_t GateTarget() const = 0;
    virtual std::int32_t GateProgress() const = 0;
    virtual std::int32_t SkipChunk() const = 0;
    virtual std::int32_t TriggerLevel() const = 0;
    virtual std::int32_t ReopenRuns() const = 0;
    virtual bool CanSkip() const = 0;
    virtual bool IsInFarmFest() const = 0;
    // Seconds until the next 08:00, when the day's opening ends (Monday 08:00 on a Sunday).
    virtual double SecondsUntilReset() const = 0;
    virtual Core::MilestoneProgress GetMilestoneProgress() const = 0;
    virtual bool RequestSkip(std::function<void(bool)> onResult) = 0;
    // Does not wait for the switch to finish: the bot goes on holding its launch until
    // IsInFarmFest turns true or the phase leaves Open.
    virtual bool EnterFarmFest() = 0;
    virtual void LeaveFarmFest() = 0;
};

class FarmFestV2Controller final : public IFarmFestV2Gate,
                                   public Engine::IStartable,
                                   public Engine::ITickable,
                                   public Engine::IDisposable {
public:
    // The bot looks up the pass service and claims tiers by this id, so it has to match the id the
    // pass runs under.
    static constexpr const char* FARM_FEST_EVENT_ID = "farm_fest1";
    static constexpr const char* SKIP_RV_LOCATION = "RV_FARMFEST_SKIP";
    static constexpr double REFRESH_INTERVAL_SECONDS = 1.0;

    FarmFestV2Controller(const FarmFestV2Settings& settings, Core::IFarmFestV2Storage& storage, const IDailyResetClock& clock,
                         ICoreRunCounter& coreRuns, const IAttemptTracker& attempts, const ILevelsProgressionTracker& levels,
                         EventPass::EventPassController& eventPass, std::vector<EventPass::EventPassConfig*> eventConfigs,
                         Levels::ITimeLimitedEventLevelsManager& eventLevels, Runtime::UI::GameOver::IRewardedVideos* videos,
                         std::function<double()> unscaledDeltaTime = {});
    ~FarmFestV2Controller() override;

    void Start() override;
    void Tick() override;
    void Dispose() override;

    CallbackList<>& Updated() override { return _updated; }
    CallbackList<FarmFestV2Phase>& PhaseChanged() { return _service.PhaseChanged; }
    FarmFestV2Phase Phase() const override { return _service.Phase(); }
    std::int32_t WeekIndex() const { return _service.State().WeekIndex; }
    DateTime WeekEnd() const { return _service.WeekEnd(); }
    std::int32_t GateTarget() const override { return _service.GateTarget(); }
    std::int32_t GateProgress() const override { return _service.GateProgress(); }
    std::int32_t GateRemaining() const { return _service.GateRemaining(); }
    std::int32_t SkipChunk() const override { return _service.SkipChunk(); }
    std::int32_t SkipsRemainingToday() const { return _service.SkipsRemainingToday(); }
    std::int32_t TriggerLevel() const override { return _settings.TriggerLevel; }
    std::int32_t IconMinRuns() const { return _settings.IconMinRuns; }
    std::int32_t ReopenRuns() const override { return _settings.ReopenRuns; }
    const std::string& Arm() const { return _settings.Arm; }
    const std::string& RewardSet() const { return _settings.RewardSet; }
    int TotalRuns() const;
    bool CanSkip() const override;
    bool IsInFarmFest() const override;
    double SecondsUntilReset() const override;
    Core::MilestoneProgress GetMilestoneProgress() const override;
    bool RequestSkip(std::function<void(bool)> onResult) override;
    void AcknowledgeWeekOver();
    bool EnterFarmFest() override;
    void LeaveFarmFest() override;
    const Core::FarmFestV2Service& Service() const { return _service; }
    void Refresh();
    // Asked at start: a problem with the festival's content (its popups, its level) keeps it off.
    void SetContentCheck(std::function<std::string()> check) { _contentCheck = std::move(check); }

private:
    void LeaveFarmFestIfClosed();
    void SyncEventPass();
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void OnEventPassEnded(const EventPassEndedEvent& e);

    FarmFestV2Settings _settings; // a copy: a content problem turns it off for this scene
    std::function<std::string()> _contentCheck;
    const IDailyResetClock& _clock;
    ICoreRunCounter& _coreRuns;
    const IAttemptTracker& _attempts;
    const ILevelsProgressionTracker& _levels;
    EventPass::EventPassController& _eventPass;
    EventPass::EventPassConfig* _farmFestConfig = nullptr;
    Levels::ITimeLimitedEventLevelsManager& _eventLevels;
    Runtime::UI::GameOver::IRewardedVideos* _videos;
    std::function<double()> _unscaledDeltaTime;
    // Declared after _settings and so destroyed before it, which matters because the service keeps
    // a reference to the settings it is given.
    Core::FarmFestV2Service _service;
    CallbackList<> _updated;
    double _secondsSinceRefresh = 0;
    bool _isInMenu = false;
    bool _isLeavingFarmFest = false;
    // Dies with the controller, so a callback that holds a weak_ptr to it can notice that and
    // leave the object alone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // Members are destroyed in reverse order, so listeners are cut while the service and _updated
    // still exist.
    std::vector<Engine::Connection> _connections; // last: released first
};

} // namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2
