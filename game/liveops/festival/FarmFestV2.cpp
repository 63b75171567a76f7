/*
 * Decides when the festival is open to the player, from level, counted runs, video skips and the
 * day and week clocks. Remote JSON is checked and becomes settings; the service's Evaluate then
 * moves a stored state through the phases, fed by the controller on a timer, after counted runs
 * and on return to the menu. Reaching the gate starts a week and opens the festival until the day
 * ends; a new day inside a running week asks for the gate again. The controller passes the week's
 * times to the event pass, whose end event acknowledges or completes that week.
 */
#include "game/liveops/festival/FarmFestV2.h"

#include "engine/core/Log.h"
#include "game/config/DataJson.h"
#include "game/config/DatabaseController.h"
#include "game/config/JsonDocument.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/liveops/festival/EventPassController.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/clocks/IDailyResetClock.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/CoreRunCounter.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"
#include "game/ui/TripleItProvider.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2 {

using Json = nlohmann::json;
// Ceiling for the run sums, which are worked out in 64 bits, and for WeekIndex, so they stop here
// instead of overflowing.
constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();

const char* ToString(FarmFestV2Phase phase) {
    switch (phase) {
    case FarmFestV2Phase::Disabled: return "Disabled";
    case FarmFestV2Phase::Hidden: return "Hidden";
    case FarmFestV2Phase::LockedPreview: return "LockedPreview";
    case FarmFestV2Phase::Counting: return "Counting";
    case FarmFestV2Phase::Open: return "Open";
    case FarmFestV2Phase::WeekOver: return "WeekOver";
    case FarmFestV2Phase::Completed: return "Completed";
    }
    // Reached only by a value that is none of the cases above, such as a bad cast.
    return "Unknown";
}

namespace {

// A whole number in [low, high], or the default (and a note) when it is missing from range.
void ReadInt(const Json& j, const char* name, std::int32_t& value, std::int32_t low, std::int32_t high, std::string& problem) {
    const auto it = j.find(name);
    // An absent key is not a problem: the default stays and nothing is noted.
    if (it == j.end()) return;
    // The JSON library keeps 5.0 as a floating-point number, so it is refused here even though its
    // value is whole.
    if (it->is_number_integer()) {
        // Read as 64 bits so that a number too big for 32 bits fails the range test instead of
        // being cut down to one that passes.
        const auto v = it->get<std::int64_t>();
        if (v >= low && v <= high) {
            value = static_cast<std::int32_t>(v);
            return;
        }
    }
    problem += std::string(problem.empty() ? "" : ", ") + name + " is not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high);
}

// Unlike ReadInt, a value of the wrong type keeps the default without a note in the problem text;
// ReadText does the same.
void ReadBool(const Json& j, const char* name, bool& value) {
    if (const auto it = j.find(name); it != j.end() && it->is_boolean()) value = it->get<bool>();
}

void ReadText(const Json& j, const char* name, std::string& value) {
    if (const auto it = j.find(name); it != j.end() && it->is_string()) value = it->get<std::string>();
}

} // namespace

// Gives nothing only when the document is not an object. A bad number costs just that field, which
// keeps its default, and the problem text gathers every complaint so that one log line can show
// them together.
std::optional<FarmFestV2RemoteData> FarmFestV2RemoteData::FromJson(const Json& j, std::string& problem) {
    if (!j.is_object()) return std::nullopt;
    FarmFestV2RemoteData d;
    constexpr std::int32_t MaxLevel = 100000, MaxRuns = 100000;
    ReadBool(j, "Enabled", d.Enabled);
    ReadText(j, "Arm", d.Arm);
    ReadText(j, "RewardSet", d.RewardSet);
    ReadInt(j, "IconMinLevel", d.IconMinLevel, 0, MaxLevel, problem);
    ReadInt(j, "IconMinRuns", d.IconMinRuns, 0, MaxRuns, problem);
    ReadInt(j, "TriggerLevel", d.TriggerLevel, 0, MaxLevel, problem);
    ReadInt(j, "TriggerRuns", d.TriggerRuns, 0, MaxRuns, problem);
    ReadInt(j, "ReopenRuns", d.ReopenRuns, 0, MaxRuns, problem);
    ReadBool(j, "SkipEnabled", d.SkipEnabled);
    ReadInt(j, "SkipChunkPercent", d.SkipChunkPercent, 0, 100, problem);
    ReadInt(j, "SkipRuns", d.SkipRuns, 0, MaxRuns, problem);
    ReadInt(j, "SkipDailyCap", d.SkipDailyCap, 0, 1000, problem);
    if (const auto it = j.find("EventPass"); it != j.end()) {
        // The pass gets its own text so that its complaints can be joined to the list with a comma
        // only when there are some.
        std::string passProblem;
        d.EventPass = EventPass::EventPassRemoteData::FromJson(*it, passProblem);
        if (!passProblem.empty()) problem += std::string(problem.empty() ? "" : ", ") + passProblem;
    }
    return d;
}

// The pointer leads into this thread's cache, which a later Load overwrites once the document is
// replaced. Copy what is needed, as FromRemote does, rather than keep the pointer.
const FarmFestV2RemoteData* FarmFestV2RemoteData::Load() {
    using Runtime::Database::DataJson;
    using Runtime::Database::DatabaseController;
    using Runtime::Database::JsonDocument;
    const auto* typed = DatabaseController::TryGetData<DataJson<JsonDocument>>(DataSetId);
    if (!typed) return nullptr;
    // Parsed once per built document; a remote replacement is a new document.
    static thread_local const Json* cachedFor = nullptr;
    static thread_local std::optional<FarmFestV2RemoteData> cached;
    const Json* document = &typed->ParsedData().Value;
    if (cachedFor != document) {
        std::string problem;
        cached = FromJson(*document, problem);
        // Remembered even when the parse failed, so a bad document is parsed and logged once per
        // thread and not on every call.
        cachedFor = document;
        if (!cached) Engine::Log::Error("[FarmFestV2] Data set \"{}\" is not an object; the festival is off", DataSetId);
        else if (!problem.empty()) Engine::Log::Error("[FarmFestV2] Data set \"{}\": {}", DataSetId, problem);
    }
    return cached ? &*cached : nullptr;
}

// Without remote data the festival is off and the other settings keep their defaults. The event
// pass block is not carried over here.
FarmFestV2Settings FarmFestV2Settings::FromRemote(const FarmFestV2RemoteData* r) {
    FarmFestV2Settings s;
    if (!r) {
        s.Enabled = false;
        return s;
    }
    s.Enabled = r->Enabled;
    s.Arm = r->Arm;
    s.RewardSet = r->RewardSet;
    s.IconMinLevel = r->IconMinLevel;
    s.IconMinRuns = r->IconMinRuns;
    s.TriggerLevel = r->TriggerLevel;
    s.TriggerRuns = r->TriggerRuns;
    s.ReopenRuns = r->ReopenRuns;
    s.SkipEnabled = r->SkipEnabled;
    s.SkipChunkPercent = r->SkipChunkPercent;
    s.SkipRuns = r->SkipRuns;
    s.SkipDailyCap = r->SkipDailyCap;
    return s;
}

namespace Core {

namespace {
// Parse and ToJson share this one codec, so a state field that is not listed here is neither saved
// nor restored. It is built on first use.
const RecordCodec<FarmFestV2State>& StateCodec() {
    using S = FarmFestV2State;
    static const RecordCodec<S> codec = std::move(RecordCodec<S>()
                                                      .Flag("GateStarted", &S::GateStarted)
                                                      .Ticks("CycleStartTicks", &S::CycleStartTicks)
                                                      .Int("RunBaseline", &S::RunBaseline)
                                                      .Int("SkipCredit", &S::SkipCredit)
                                                      .Int("SkipsUsedToday", &S::SkipsUsedToday)
                                                      .Ticks("OpenUntilTicks", &S::OpenUntilTicks)
                                                      .Ticks("WeekStartTicks", &S::WeekStartTicks)
                                                      .Ticks("WeekEndTicks", &S::WeekEndTicks)
                                                      .Int("WeekIndex", &S::WeekIndex)
                                                      .Flag("WeekOverPending", &S::WeekOverPending)
                                                      .Flag("WeekCompleted", &S::WeekCompleted));
    return codec;
}
} // namespace

// Repairs a record that reads but contradicts itself. The order matters: the week is settled
// first, because the opening and both flags are then judged against it.
std::optional<FarmFestV2State> FarmFestV2LocalStorage::Parse(std::string_view text) {
    auto s = StateCodec().Read(text);
    if (!s) return std::nullopt;
    // A week is a pair: half of one is no week at all.
    if (s->WeekStartTicks == 0 || s->WeekEndTicks <= s->WeekStartTicks) s->WeekStartTicks = s->WeekEndTicks = 0;
    // An opening never outlasts its week.
    if (s->OpenUntilTicks > s->WeekEndTicks) s->OpenUntilTicks = s->WeekEndTicks;
    s->WeekOverPending = s->WeekOverPending && s->WeekStartTicks != 0;
    // Over and completed exclude each other; if a record claims both, the week counts as over and
    // still waits to be acknowledged.
    s->WeekCompleted = s->WeekCompleted && s->WeekStartTicks != 0 && !s->WeekOverPending;
    return s;
}

std::string FarmFestV2LocalStorage::ToJson(const FarmFestV2State& s) { return StateCodec().Write(s); }

std::optional<FarmFestV2State> FarmFestV2LocalStorage::Load() {
    const std::string text = LocalStorage::GetString(STATE_KEY);
    // No record yet is normal for a new player and passes without a warning; a record that does
    // not parse is warned about once per storage object.
    if (text.empty()) return std::nullopt;
    auto state = Parse(text);
    if (!state && !_reportedBadRecord) {
        _reportedBadRecord = true;
        Engine::Log::Warning("[FarmFestV2LocalStorage] The stored state does not parse: starting from a fresh one");
    }
    return state;
}

void FarmFestV2LocalStorage::Save(const FarmFestV2State& state) { LocalStorage::SetString(STATE_KEY, ToJson(state)); }
void FarmFestV2LocalStorage::Clear() { LocalStorage::DeleteKey(STATE_KEY); }

// The bar runs from the previous threshold to that of the first tier whose free reward is
// unclaimed. With thresholds 10 and 30, the first tier claimed and 15 points, it shows (15 - 10) /
// (30 - 10) = 0.25. Points beyond an unclaimed tier leave the bar full until that tier is claimed.
MilestoneProgress MilestoneProgress::Of(const EventPass::Core::IEventPassService& pass) {
    const auto& m = pass.Milestones();
    if (m.empty()) return None();
    const int n = static_cast<int>(m.size());
    // Stays on the last tier when every free reward has been claimed.
    int next = n - 1;
    for (int i = 0; i < n; ++i)
        if (!pass.IsFreeClaimed(i)) {
            next = i;
            break;
        }
    const std::int64_t lo = next == 0 ? 0 : m[static_cast<std::size_t>(next - 1)].Threshold;
    const std::int64_t hi = m[static_cast<std::size_t>(next)].Threshold;
    MilestoneProgress p;
    // Equal or falling thresholds leave no span to divide by, so the bar is shown full.
    p.Fill = hi - lo < 1 ? 1.0f : std::clamp(static_cast<float>(pass.Points() - lo) / static_cast<float>(hi - lo), 0.0f, 1.0f);
    // Looks at reached tiers alone; a negative current index makes no pass through the loop.
    for (int i = 0; i <= std::min(pass.CurrentTierIndex(), n - 1); ++i)
        if (!pass.IsFreeClaimed(i) || pass.IsPremiumClaimable(i)) p.HasClaimableReward = true;
    p.HasProgress = pass.Points() > 0;
    p.MilestoneNumber = pass.CurrentTierIndexPlusOne();
    return p;
}

FarmFestV2Service::FarmFestV2Service(const FarmFestV2Settings& settings, IFarmFestV2Storage& storage,
                                     const IDailyResetClock& clock)
    : _settings(settings), _storage(storage), _clock(clock) {
    _state = _storage.Load().value_or(FarmFestV2State{});
}

// Runs since the baseline plus skip credit: 12 counted, baseline 5 and credit 3 give 10. A counter
// below its baseline adds 0 rather than eating into the credit. The run count is the one given to
// the latest Evaluate.
std::int32_t FarmFestV2Service::GateProgress() const {
    const std::int64_t progress = std::max<std::int64_t>(0, static_cast<std::int64_t>(_lastCoreRuns) - _state.RunBaseline) +
                                  _state.SkipCredit;
    return static_cast<std::int32_t>(std::min<std::int64_t>(progress, IntMax));
}

// A fixed SkipRuns wins over the percentage. Otherwise the share is rounded up: a target of 7 at
// 30 percent is 2.1, so one skip is worth 3 runs.
std::int32_t FarmFestV2Service::SkipChunk() const {
    if (_settings.SkipRuns > 0) return _settings.SkipRuns;
    const std::int64_t product = static_cast<std::int64_t>(GateTarget()) * _settings.SkipChunkPercent;
    return static_cast<std::int32_t>(std::ceil(static_cast<double>(product) / 100.0));
}

void FarmFestV2Service::SetPhase(FarmFestV2Phase phase) {
    if (phase == _phase) return;
    // Stored before the signal, so a listener that asks for the phase gets the new one. An
    // unchanged phase raises nothing.
    _phase = phase;
    PhaseChanged(phase);
}

// Ends the week and starts the count again from the current runs. WeekIndex and today's used skips
// are kept, and saving is left to the caller.
void FarmFestV2Service::ClearWeek(int coreRuns) {
    _state.WeekOverPending = false;
    _state.WeekCompleted = false;
    _state.WeekStartTicks = _state.WeekEndTicks = _state.OpenUntilTicks = 0;
    _state.RunBaseline = coreRuns;
    _state.SkipCredit = 0;
}

// The one place where the phase is worked out. The early returns leave the stored state untouched,
// so a week that runs out while the festival is hidden is dealt with by the first call that gets
// past them. Past those checks it settles the week's end, then the new day, then the phase.
FarmFestV2Phase FarmFestV2Service::Evaluate(DateTime now, int playerLevel, int coreRuns, int totalRuns) {
    _lastCoreRuns = coreRuns;
    if (!_settings.Enabled) {
        SetPhase(FarmFestV2Phase::Disabled);
        return _phase;
    }
    if (playerLevel < _settings.IconMinLevel || totalRuns < _settings.IconMinRuns) {
        SetPhase(FarmFestV2Phase::Hidden);
        return _phase;
    }
    if (playerLevel < _settings.TriggerLevel) {
        SetPhase(FarmFestV2Phase::LockedPreview);
        return _phase;
    }
    DateTime cycleStart, cycleEnd;
    _clock.GetCycle(now, cycleStart, cycleEnd);
    bool changed = false;
    // The first call at the trigger level sets the baseline, so runs played before that do not
    // count towards the gate.
    if (!_state.GateStarted) {
        _state.GateStarted = true;
        _state.CycleStartTicks = cycleStart.Ticks();
        _state.RunBaseline = coreRuns;
        _state.SkipCredit = 0;
        changed = true;
    }
    // Comes before the day change, so that a week which ended overnight is closed as a week and
    // not treated as one more day in it. A completed week is cleared at once; any other waits for
    // an acknowledgement.
    if (IsWeekActive() && !_state.WeekOverPending && now.Ticks() >= _state.WeekEndTicks) {
        if (_state.WeekCompleted) ClearWeek(coreRuns);
        else {
            _state.OpenUntilTicks = 0;
            _state.WeekOverPending = true;
        }
        changed = true;
    }
    if (cycleStart.Ticks() != _state.CycleStartTicks) {
        _state.CycleStartTicks = cycleStart.Ticks();
        _state.SkipsUsedToday = 0;
        // Inside a running week a new day shuts the festival and restarts the count. Before a week
        // has begun, runs and credit carry over from day to day, and only the used skips are
        // reset.
        if (IsWeekActive() && !_state.WeekOverPending && !_state.WeekCompleted) {
            _state.OpenUntilTicks = 0;
            _state.RunBaseline = coreRuns;
            _state.SkipCredit = 0;
        }
        changed = true;
    }
    FarmFestV2Phase phase;
    // The order is the priority: an unacknowledged or completed week blocks a new opening, however
    // many runs have been counted.
    if (_state.WeekOverPending) phase = FarmFestV2Phase::WeekOver;
    else if (_state.WeekCompleted) phase = FarmFestV2Phase::Completed;
    else if (now.Ticks() < _state.OpenUntilTicks) phase = FarmFestV2Phase::Open;
    else if (GateProgress() >= GateTarget()) {
        // The week is taken from the clock at its first opening. Later openings in the same week
        // keep its dates and its index.
        if (!IsWeekActive()) {
            DateTime weekStart, weekEnd;
            _clock.GetWeek(now, weekStart, weekEnd);
            _state.WeekStartTicks = weekStart.Ticks();
            _state.WeekEndTicks = weekEnd.Ticks();
            if (_state.WeekIndex < IntMax) ++_state.WeekIndex;
        }
        // The earlier end wins: with the day ending at tick 900 and the week at 700, the festival
        // opens until 700.
        _state.OpenUntilTicks = std::min(cycleEnd.Ticks(), _state.WeekEndTicks);
        changed = true;
        phase = FarmFestV2Phase::Open;
    } else phase = FarmFestV2Phase::Counting;
    // Saved before SetPhase, so listeners react to a state that is already stored; frequent calls
    // that change nothing write nothing.
    if (changed) Save();
    SetPhase(phase);
    return _phase;
}

bool FarmFestV2Service::TryApplySkip(DateTime now, int playerLevel, int coreRuns, int totalRuns) {
    // Brings the day and phase up to date first, so a skip after the daily reset is judged against
    // the new day's count.
    Evaluate(now, playerLevel, coreRuns, totalRuns);
    if (!CanSkip()) return false;
    const std::int64_t credit = static_cast<std::int64_t>(_state.SkipCredit) + SkipChunk();
    _state.SkipCredit = static_cast<std::int32_t>(std::min<std::int64_t>(credit, IntMax));
    ++_state.SkipsUsedToday;
    Save();
    // The added credit may have reached the gate, so the phase is worked out again and can become
    // Open within this call.
    Evaluate(now, playerLevel, coreRuns, totalRuns);
    return true;
}

// Changes the state but not the phase, which moves at the next Evaluate; CompleteWeek works the
// same way.
void FarmFestV2Service::AcknowledgeWeekOver(int coreRuns) {
    if (!_state.WeekOverPending) return;
    ClearWeek(coreRuns);
    Save();
}

// Keeps the week's dates on purpose: they hold the phase at Completed until the week runs out,
// when Evaluate clears it.
void FarmFestV2Service::CompleteWeek() {
    if (!IsWeekActive() || _state.WeekOverPending || _state.WeekCompleted) return;
    _state.OpenUntilTicks = 0;
    _state.WeekCompleted = true;
    Save();
}

} // namespace Core

// The service is built from the _settings member, not from the parameter, so _settings must be
// declared before _service.
FarmFestV2Controller::FarmFestV2Controller(const FarmFestV2Settings& settings, Core::IFarmFestV2Storage& storage,
                                           const IDailyResetClock& clock, ICoreRunCounter& coreRuns,
                                           const IAttemptTracker& attempts, const ILevelsProgressionTracker& levels,
                                           EventPass::EventPassController& eventPass,
                                           std::vector<EventPass::EventPassConfig*> eventConfigs,
                                           Levels::ITimeLimitedEventLevelsManager& eventLevels,
                                           Runtime::UI::GameOver::IRewardedVideos* videos,
                                           std::function<double()> unscaledDeltaTime)
    : _settings(settings), _clock(clock), _coreRuns(coreRuns), _attempts(attempts), _levels(levels), _eventPass(eventPass),
      _eventLevels(eventLevels), _videos(videos), _unscaledDeltaTime(std::move(unscaledDeltaTime)),
      _service(_settings, storage, clock) {
    // The first matching config is used. If there is none, the pass is never synced and
    // EnterFarmFest refuses.
    for (auto* config : eventConfigs)
        if (config && config->EventId() == FARM_FEST_EVENT_ID) {
            _farmFestConfig = config;
            break;
        }
}

// The handlers hold this object, so they are released here even if Dispose was not called.
FarmFestV2Controller::~FarmFestV2Controller() { _connections.clear(); }

void FarmFestV2Controller::Start() {
    // The content check runs before the first Refresh, and just for an enabled festival; an empty
    // answer means no problem was found.
    if (_settings.Enabled && _contentCheck)
        if (const std::string problem = _contentCheck(); !problem.empty()) {
            Engine::Log::Error("[FarmFestV2Controller] {}; the festival stays off", problem);
            _settings.Enabled = false;
        }
    _connections.push_back(_coreRuns.CoreRunCounted().Add([this](int) { Refresh(); }));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &FarmFestV2Controller::OnGameStateChanged));
    _connections.push_back(EventBus<EventPassEndedEvent>::Register(this, &FarmFestV2Controller::OnEventPassEnded));
    Refresh();
}

void FarmFestV2Controller::Dispose() { _connections.clear(); }

void FarmFestV2Controller::Tick() {
    // Refresh sets this back to 0, so a refresh caused by an event also puts off the timed one.
    // Without a time source nothing is added.
    _secondsSinceRefresh += _unscaledDeltaTime ? _unscaledDeltaTime() : 0.0;
    if (_secondsSinceRefresh >= REFRESH_INTERVAL_SECONDS) Refresh();
}

int FarmFestV2Controller::TotalRuns() const { return _attempts.TotalAttempts(); }

bool FarmFestV2Controller::CanSkip() const { return _service.CanSkip() && _videos && _videos->HasVideo(); }

bool FarmFestV2Controller::IsInFarmFest() const { return _eventLevels.IsEventActive(); }

double FarmFestV2Controller::SecondsUntilReset() const {
    DateTime start, end;
    const DateTime now = GameTime::Now();
    _clock.GetCycle(now, start, end);
    return std::max(0.0, (end - now).TotalSeconds());
}

Core::MilestoneProgress FarmFestV2Controller::GetMilestoneProgress() const {
    if (!_farmFestConfig) return Core::MilestoneProgress::None();
    const auto* pass = _eventPass.GetService(_farmFestConfig->EventId());
    return pass ? Core::MilestoneProgress::Of(*pass) : Core::MilestoneProgress::None();
}

// The order counts: the phase is worked out first, then leaving and the pass act on it, and the
// listeners hear last.
void FarmFestV2Controller::Refresh() {
    _secondsSinceRefresh = 0;
    // Two counters go in: core runs fill the gate, while total attempts decide whether the icon
    // shows.
    _service.Evaluate(GameTime::Now(), _levels.OverallLevelNumber(), _coreRuns.TotalCoreRuns(), _attempts.TotalAttempts());
    LeaveFarmFestIfClosed();
    SyncEventPass();
    _updated();
}

void FarmFestV2Controller::LeaveFarmFestIfClosed() {
    if (!IsInFarmFest()) {
        _isLeavingFarmFest = false;
        return;
    }
    if (_service.Phase() == FarmFestV2Phase::Open || _isLeavingFarmFest) return;
    // Refresh can come again while the event level is still active; the flag keeps it from asking
    // for the normal game a second time, and drops once the event level is gone.
    _isLeavingFarmFest = true;
    _eventLevels.BackToNormalGame();
}

// Runs on every refresh in the menu, so StartWindow gets the same week again and again. The stored
// ticks are local time and StartWindow takes UTC: at two hours ahead of UTC, Monday 00:00 is sent
// as Sunday 22:00.
void FarmFestV2Controller::SyncEventPass() {
    if (!_isInMenu || !_farmFestConfig) return;
    const auto& s = _service.State();
    if (!_service.IsWeekActive() || s.WeekOverPending || s.WeekCompleted) return;
    _eventPass.StartWindow(FARM_FEST_EVENT_ID, DateTime(s.WeekStartTicks, DateTimeKind::Local).ToUniversalTime(),
                           DateTime(s.WeekEndTicks, DateTimeKind::Local).ToUniversalTime());
}

// When no skip is possible it returns false and onResult is not called. Otherwise the callback
// reports whether the skip was applied, which can be false even after a watched video if the state
// changed meanwhile.
bool FarmFestV2Controller::RequestSkip(std::function<void(bool)> onResult) {
    if (!CanSkip()) return false;
    std::weak_ptr<bool> alive = _alive;
    return _videos->Show(SKIP_RV_LOCATION, [this, alive, onResult = std::move(onResult)](bool success) {
        // The video can outlast the controller, so this must come before any use of its members.
        if (alive.expired()) return;
        bool applied = false;
        if (success)
            applied = _service.TryApplySkip(GameTime::Now(), _levels.OverallLevelNumber(), _coreRuns.TotalCoreRuns(),
                                            _attempts.TotalAttempts());
        // TryApplySkip has already evaluated the phase, so just the remaining steps of Refresh are
        // done here.
        if (applied) {
            LeaveFarmFestIfClosed();
            SyncEventPass();
        }
        _updated();
        if (onResult) onResult(applied);
    });
}

void FarmFestV2Controller::AcknowledgeWeekOver() {
    _service.AcknowledgeWeekOver(_coreRuns.TotalCoreRuns());
    Refresh();
}

bool FarmFestV2Controller::EnterFarmFest() {
    if (_service.Phase() != FarmFestV2Phase::Open || !_farmFestConfig || IsInFarmFest()) return false;
    // Makes sure the week's window has been handed over before its service is looked up; without a
    // service there is no cycle number for the run key, and entry is refused.
    SyncEventPass();
    const auto* pass = _eventPass.GetService(_farmFestConfig->EventId());
    if (!pass) return false;
    _eventLevels.LoadEventLevel(EventPass::EventPassController::RunKey(_farmFestConfig->EventId(), pass->EventCycleNumber()),
                                _farmFestConfig->EventUpgrades(), _farmFestConfig->EventSceneName(),
                                _farmFestConfig->EventMusic());
    return true;
}

void FarmFestV2Controller::LeaveFarmFest() { _eventLevels.BackToNormalGame(); }

void FarmFestV2Controller::OnGameStateChanged(const GameStateChangedEvent& e) {
    // Set before Refresh, because SyncEventPass reads it and does nothing outside the menu.
    _isInMenu = e.state == GameState::Menu;
    if (_isInMenu) Refresh();
}

// A pass that ends while the week waits to be acknowledged closes that week; any other end marks
// it completed. If the pass ends on time before Evaluate has noticed the week's end, the week is
// marked completed and the Refresh below clears it at once.
void FarmFestV2Controller::OnEventPassEnded(const EventPassEndedEvent& e) {
    if (!_farmFestConfig || e.instanceId != _farmFestConfig->EventId()) return;
    if (_service.State().WeekOverPending) _service.AcknowledgeWeekOver(_coreRuns.TotalCoreRuns());
    else _service.CompleteWeek();
    Refresh();
}

} // namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2
