/*
 * Runs a multi-day reward cycle for players who return after enough days away. A remote record
 * supplies the switch and the threshold, local storage keeps the progress, the service decides
 * when a cycle starts, advances and pays, and the controller ties it to the popup and the reward
 * queue. Server time must be valid before the service loads its state. Preloading, a return to the
 * menu and a late time sync all lead to one evaluation, which may open the popup. A claim saves
 * first and animates afterwards.
 */
#include "game/liveops/welcomeback/WelcomeBackGift.h"

#include "engine/core/Log.h"
#include "game/config/DataJson.h"
#include "game/config/DatabaseController.h"
#include "game/config/JsonDocument.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/shell/clocks/IServerTimeProvider.h"
#include "game/shell/counters/ILastSessionDateStorage.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Frostmere::Runtime::Features::WelcomeBackGift {

namespace {

using Json = nlohmann::json;
using Rewards::RewardPresentation;
using Rewards::RewardType;

constexpr const char* ThresholdError = "[WBG] InactivityThresholdDays must be > 0.";

bool IsMoment(std::string_view text) { return WelcomeBackGiftService::ParseMoment(text).has_value(); }

// Counts calendar days, not spans of 24 hours: from 23:59 to 00:01 the next morning is 1. The
// result is negative when from lies on a later date.
std::int64_t DaysBetween(DateTime from, DateTime to) { return (to.Date() - from.Date()).ticks / TimeSpan::TicksPerDay; }

} // namespace

// Only a document that is not an object gives nullopt. A field that is absent or of another type
// keeps its default, so a partial record is still accepted.
std::optional<WelcomeBackGiftRemoteData> WelcomeBackGiftRemoteData::FromJson(const Json& document) {
    if (!document.is_object()) return std::nullopt;
    WelcomeBackGiftRemoteData data;
    if (const auto it = document.find("IsEnabled"); it != document.end() && it->is_boolean()) data.IsEnabled = it->get<bool>();
    if (const auto it = document.find("InactivityThresholdDays"); it != document.end() && it->is_number_integer()) {
        const auto days = it->is_number_unsigned()
                              ? std::numeric_limits<std::int32_t>::max()
                              : std::clamp<std::int64_t>(it->get<std::int64_t>(), std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max());
        data.InactivityThresholdDays = static_cast<std::int32_t>(days);
    }
    return data;
}

WelcomeBackGiftRemoteData WelcomeBackGiftConfig::Record() const {
    const Json* document = nullptr;
    // A document source, when set, replaces the database entirely: if it returns null, the
    // database is not asked.
    if (_documentSource) document = _documentSource(_remoteDataId);
    else if (const auto* typed =
                 Runtime::Database::DatabaseController::TryGetData<Runtime::Database::DataJson<Runtime::Database::JsonDocument>>(
                     _remoteDataId))
        document = &typed->ParsedData().Value;
    if (!document) {
        // A missing document and an unusable one both end in a default record, so callers need no
        // error path. The log keys include the data set's id, which keeps warnings for different
        // sets apart.
        Engine::Log::WarningOnce("WBG.missing:" + _remoteDataId, "[WBG] No data set \"{}\"; the gift is off", _remoteDataId);
        return {};
    }
    auto data = WelcomeBackGiftRemoteData::FromJson(*document);
    if (!data) {
        Engine::Log::WarningOnce("WBG.invalid:" + _remoteDataId, "[WBG] Data set \"{}\" is not an object; the gift is off",
                                 _remoteDataId);
        return {};
    }
    return *data;
}

bool WelcomeBackGiftConfig::IsEnabled() const {
    const auto data = Record();
    if (!data.IsEnabled) return false;
    // Caught here, where the record is read, rather than inside an event handler later.
    if (data.InactivityThresholdDays <= 0) {
        Engine::Log::ErrorOnce("WBG.threshold", "{} The gift is off.", ThresholdError);
        return false;
    }
    return true;
}

std::int32_t WelcomeBackGiftConfig::InactivityThresholdDays() const { return Record().InactivityThresholdDays; }

// Writes whole seconds, so a stored moment is never later than the one it came from. The
// 20-character form is the one ParseMoment demands; change the two together or saved dates stop
// parsing.
std::string WelcomeBackGiftService::FormatMoment(DateTime utc) {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.Year(), utc.Month(), utc.Day(), utc.Hour(), utc.Minute(),
                       utc.Second());
}

std::optional<DateTime> WelcomeBackGiftService::ParseMoment(std::string_view text) {
    // Pins the exact shape, 'T' at index 10 and 'Z' at index 19, before the wider round-trip
    // parser sees the text. A cleared date has length 0 and ends here as "no date".
    if (text.size() != 20 || text[10] != 'T' || text[19] != 'Z') return std::nullopt;
    auto value = DateTime::ParseRoundTrip(text);
    if (!value) return std::nullopt;
    // Keeps the ticks but marks them as UTC, the same kind that Now() returns.
    return DateTime(value->Ticks(), DateTimeKind::Utc);
}

// A day index out of range is repaired by the service, which also saves the repair.
const RecordCodec<WelcomeBackGiftState>& WelcomeBackGiftLocalStorage::Codec() {
    using S = WelcomeBackGiftState;
    // Built once, on the first call. The quoted names are the keys of the saved record, so
    // renaming one loses that field from existing saves. The three dates share IsMoment, which
    // accepts just what ParseMoment can read.
    static const RecordCodec<S> codec = std::move(RecordCodec<S>()
                                                      .Flag("IsCycleActive", &S::IsCycleActive)
                                                      .Number("CurrentDayIndex", &S::CurrentDayIndex, -1000, 1000, 0)
                                                      .Text("CycleStartDate", &S::CycleStartDate, IsMoment)
                                                      .Text("LastClaimDate", &S::LastClaimDate, IsMoment)
                                                      .Text("LastCompletedDate", &S::LastCompletedDate, IsMoment)
                                                      .Flags("ClaimedDays", &S::ClaimedDays, 64));
    return codec;
}

std::optional<WelcomeBackGiftState> WelcomeBackGiftLocalStorage::Parse(std::string_view text) { return Codec().Read(text); }

std::string WelcomeBackGiftLocalStorage::ToJson(const WelcomeBackGiftState& state) { return Codec().Write(state); }

// Nullopt means either nothing stored or text that does not parse; Initialize answers both with a
// fresh state.
std::optional<WelcomeBackGiftState> WelcomeBackGiftLocalStorage::Load() {
    if (!LocalStorage::HasKey(WbgStateKey)) return std::nullopt;
    const std::string text = LocalStorage::GetString(WbgStateKey);
    auto state = Parse(text);
    if (!state) {
        // The copy must be made here, because Initialize then saves a new state over the original
        // key.
        LocalStorage::SetString(BackupKey, text);
        Engine::Log::WarningOnce("WBG.badState", "[WBG] The stored state does not parse: kept under \"{}\", starting afresh",
                                 BackupKey);
    }
    return state;
}

void WelcomeBackGiftLocalStorage::Save(const WelcomeBackGiftState& state) { LocalStorage::SetString(WbgStateKey, ToJson(state)); }

void WelcomeBackGiftLocalStorage::Clear() { LocalStorage::DeleteKey(WbgStateKey); }

bool WelcomeBackGiftService::IsTimeValid() const { return _time.IsServerTimeValid(); }

DateTime WelcomeBackGiftService::Now() const { return _time.UtcNow().WithKind(DateTimeKind::Utc); }

// Does nothing while server time is invalid, leaving the state unset so that a later call can try
// again. Otherwise it loads or creates the state and brings it within the bounds that the other
// methods index by.
void WelcomeBackGiftService::Initialize() {
    if (!IsTimeValid()) return;
    _state = _storage.Load();
    if (!_state) {
        _state = WelcomeBackGiftState{};
        _state->ClaimedDays = std::vector<bool>(CycleDaysCount, false);
        Save();
        return;
    }
    bool repaired = false;
    // Claimed flags keep their positions when the length is wrong: surplus ones are cut and absent
    // ones become false, so a shorter save does not lose its claimed days.
    if (!_state->ClaimedDays || _state->ClaimedDays->size() != CycleDaysCount) {
        std::vector<bool> flags(CycleDaysCount, false);
        if (_state->ClaimedDays)
            std::copy_n(_state->ClaimedDays->begin(), std::min<std::size_t>(CycleDaysCount, _state->ClaimedDays->size()),
                        flags.begin());
        _state->ClaimedDays = std::move(flags);
        repaired = true;
    }
    // An index of -3 becomes 0, and one past the end becomes the last day.
    const int clamped = std::clamp(_state->CurrentDayIndex, 0, CycleDaysCount - 1);
    if (clamped != _state->CurrentDayIndex) {
        _state->CurrentDayIndex = clamped;
        repaired = true;
    }
    if (repaired) Save();
}

// True means a cycle is active after the call, whether it was already running or has just started.
// It does not mean that a reward can be claimed.
bool WelcomeBackGiftService::CheckAndTryTriggerCycle(std::optional<DateTime> previousSessionDate) {
    if (!IsTimeValid()) return false;
    if (!_state) Initialize();
    if (!_state) return false;
    if (_state->IsCycleActive) {
        TryAdvanceToNextDayIfUnlocked();
        return true;
    }
    const std::int32_t threshold = _config.InactivityThresholdDays();
    // The threshold is read afresh from the config here, so an earlier enabled check does not
    // vouch for it. With 0, the test below would pass on the very day of the last session.
    if (threshold <= 0) {
        Engine::Log::ErrorOnce("WBG.threshold", "{}", ThresholdError);
        return false;
    }
    std::optional<DateTime> reference;
    if (const auto completed = ParseMoment(_state->LastCompletedDate)) {
        // Absence is counted from the later of the last completion and the previous session. With
        // a threshold of 7, a completion 10 days ago and a session 3 days ago give 3, so no cycle
        // starts.
        reference = completed;
        if (previousSessionDate && *previousSessionDate > *completed) reference = previousSessionDate;
    } else {
        reference = previousSessionDate;
    }
    // With neither date there is no absence to measure, as for a player with no earlier session.
    if (!reference) return false;
    if (DaysBetween(*reference, Now()) < threshold) return false;
    StartNewCycle();
    return true;
}

// Needs a loaded state. LastCompletedDate is kept, while LastClaimDate is cleared so that an old
// claim cannot hold back the first day.
void WelcomeBackGiftService::StartNewCycle() {
    _state->IsCycleActive = true;
    _state->CurrentDayIndex = 0;
    _state->CycleStartDate = FormatMoment(Now());
    _state->LastClaimDate.clear();
    _state->ClaimedDays = std::vector<bool>(CycleDaysCount, false);
    Save();
    Engine::Log::Info("[WBG] A welcome-back cycle started");
    _onStateChanged();
}

// Moves on by one day once the current day is claimed and a later UTC date has begun. Missed days
// are not skipped: after claiming index 0 on Monday and returning on Thursday, the player gets
// index 1. Repeated calls stop there, since index 1 is still unclaimed.
void WelcomeBackGiftService::TryAdvanceToNextDayIfUnlocked() {
    if (!_state || !_state->IsCycleActive || !_state->ClaimedDays) return;
    const int index = _state->CurrentDayIndex;
    // CycleDaysCount - 2 is the last index with a day after it; the final day ends the cycle in
    // ClaimCurrentDayReward instead.
    if (index < 0 || index > CycleDaysCount - 2 || !(*_state->ClaimedDays)[static_cast<std::size_t>(index)]) return;
    const auto last = ParseMoment(_state->LastClaimDate);
    if (!last || Now().Date() <= last->Date()) return;
    // The index moves before listeners run, so one that asks about claimability from its handler
    // does not advance it a second time.
    ++_state->CurrentDayIndex;
    Save();
    _onStateChanged();
}

// Not a plain query: it may advance the day, save and raise the state-changed event before it
// answers. Read CurrentDayIndex after this call, not before.
bool WelcomeBackGiftService::IsRewardClaimableToday() {
    if (!IsTimeValid() || !_state || !_state->IsCycleActive || !_state->ClaimedDays) return false;
    TryAdvanceToNextDayIfUnlocked();
    const int index = _state->CurrentDayIndex;
    if (index < 0 || index >= CycleDaysCount || (*_state->ClaimedDays)[static_cast<std::size_t>(index)]) return false;
    const auto last = ParseMoment(_state->LastClaimDate);
    // Refuses while the clock reads earlier than the last claim.
    if (last && Now() < *last) return false;
    // The first day has no date to wait for, and an absent claim date does not block a later one.
    // Otherwise the date must have changed since the last claim, so two days cannot be paid on one
    // date.
    return index == 0 || !last || Now().Date() > last->Date();
}

// Time left to the next UTC midnight: 22:30 gives 1 h 30 min, and midnight itself gives a full 24
// hours. Without valid server time the result is a default TimeSpan.
TimeSpan WelcomeBackGiftService::GetTimeUntilNextDayUnlock() const {
    if (!IsTimeValid()) return {};
    const DateTime now = Now();
    return now.Date().AddDays(1) - now;
}

const WelcomeBackGiftDayReward& WelcomeBackGiftService::GetRewardForDay(int dayIndex) const {
    const auto& track = _config.RewardTrack().Rewards();
    // The track's length comes from the config and may differ from CycleDaysCount, so a valid
    // cycle day can still throw here. HandleClaimPressed catches it.
    if (dayIndex < 0 || static_cast<std::size_t>(dayIndex) >= track.size())
        throw std::out_of_range(
            fmt::format("[WBG] dayIndex {} is out of range [0, {}].", dayIndex, static_cast<int>(track.size()) - 1));
    return track[static_cast<std::size_t>(dayIndex)];
}

// Records the claim but grants nothing; the caller queues the rewards. The state is saved before
// any event is raised, so listeners see the finished claim. On the last day they hear claimed,
// completed, then changed.
void WelcomeBackGiftService::ClaimCurrentDayReward() {
    if (!IsRewardClaimableToday()) return;
    const int index = _state->CurrentDayIndex;
    (*_state->ClaimedDays)[static_cast<std::size_t>(index)] = true;
    _state->LastClaimDate = FormatMoment(Now());
    if (index == CycleDaysCount - 1) {
        // The completion date becomes a starting point for measuring the next absence.
        _state->LastCompletedDate = _state->LastClaimDate;
        _state->IsCycleActive = false;
        Save();
        _onRewardClaimed(index);
        _onCycleCompleted();
    } else {
        Save();
        _onRewardClaimed(index);
    }
    _onStateChanged();
}

// Forgets the last completion too, so the next trigger depends on the previous session date alone.
// Unlike Initialize, it does not wait for server time.
void WelcomeBackGiftService::ResetState() {
    _state = WelcomeBackGiftState{};
    _state->ClaimedDays = std::vector<bool>(CycleDaysCount, false);
    Save();
    _onStateChanged();
}

// Merges all non-chest groups into one Normal group placed first, and keeps each chest as its own
// group after it, in track order. Empty groups are dropped, so the result can be empty.
std::vector<LiveOpsReward> WelcomeBackGiftClaimRewards::ToPendingQueue(const std::vector<LiveOpsReward>& dayRewards) {
    std::vector<LiveOpsReward> chests;
    std::vector<RewardEntry> combined;
    for (const auto& group : dayRewards) {
        if (group.Rewards.empty()) continue;
        if (group.Presentation == RewardPresentation::Chest) chests.push_back(group);
        else combined.insert(combined.end(), group.Rewards.begin(), group.Rewards.end());
    }
    const auto autoTriples = std::count_if(combined.begin(), combined.end(),
                                           [](const RewardEntry& e) { return e.Type == RewardType::AutoTripleRewards; });
    // Two or more AutoTripleRewards entries become one at the first one's position: A, 30 min, B,
    // 60 min turns into A, 1.5 h, B. A single entry stays as it is, and those inside chests are
    // not counted.
    if (autoTriples >= 2) {
        std::int64_t minutes = 0;
        std::vector<RewardEntry> folded;
        // combined.size() stands for "none found yet". A real position cannot equal it, because
        // folded is still shorter than combined when the first match is added.
        std::size_t first = combined.size();
        for (const auto& e : combined) {
            if (e.Type != RewardType::AutoTripleRewards) {
                folded.push_back(e);
                continue;
            }
            minutes += e.Duration().count();
            if (first == combined.size()) {
                first = folded.size();
                folded.push_back(e);
            }
        }
        // Replaces the first match, which only held the place, with the total: 90 minutes / 60 =
        // 1.5 hours.
        folded[first] = RewardEntry{RewardType::AutoTripleRewards, 0, static_cast<float>(minutes) / 60.0f,
                                    Rewards::ChestType::None};
        combined = std::move(folded);
    }
    std::vector<LiveOpsReward> result;
    if (!combined.empty())
        result.push_back(LiveOpsReward{RewardPresentation::Normal, Rewards::ChestType::None, std::move(combined)});
    result.insert(result.end(), chests.begin(), chests.end());
    return result;
}

// --- controller -------------------------------------------------------------------------------

WelcomeBackGiftController::WelcomeBackGiftController(const WelcomeBackGiftConfig& config, IWelcomeBackGiftService& service,
                                                     IServerTimeProvider& serverTimeProvider,
                                                     ILastSessionDateProvider& lastSessionDateProvider,
                                                     WelcomeBackGiftViews views,
                                                     Rewards::RewardGranterController& rewardGranterController)
    : _config(config), _service(service), _serverTimeProvider(serverTimeProvider),
      _lastSessionDateProvider(lastSessionDateProvider), _views(views), _rewardGranterController(rewardGranterController) {}

WelcomeBackGiftController::~WelcomeBackGiftController() = default;

// The enabled flag is read once and kept. Start and Dispose depend on it, so this must run before
// them.
void WelcomeBackGiftController::Initialize() {
    _isEnabled = _config.IsEnabled();
    if (_isEnabled && _serverTimeProvider.IsServerTimeValid()) _service.Initialize();
}

void WelcomeBackGiftController::Start() {
    if (!_isEnabled) return;
    _popup = &_views.popup;
    _connections.push_back(_popup->OnClaimPressed().Add([this] { HandleClaimPressed(); }));
    // Needed only when time is not yet valid; otherwise Initialize has already set up the service.
    if (!_serverTimeProvider.IsServerTimeValid())
        _serverTimeValid = _serverTimeProvider.OnServerTimeValidChanged().Add(
            [this](bool valid) { HandleServerTimeValidChanged(valid); });
    _connections.push_back(_service.OnStateChanged().Add([this] { HandleServiceStateChanged(); }));
    _connections.push_back(EventBus<PreloadingCompleteEvent>::Register(this, &WelcomeBackGiftController::OnPreloadingComplete));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &WelcomeBackGiftController::OnGameStateChanged));
}

void WelcomeBackGiftController::Dispose() {
    if (!_isEnabled) return;
    // Dropping the old flag makes every callback wrapped by Guard a no-op, so an animation or
    // reward screen that finishes later does not touch this controller.
    _alive = std::make_shared<bool>(false);
    _serverTimeValid.Release();
    _connections.clear();
    _popup = nullptr;
}

// Wraps a callback so that it runs only while this controller is alive and not disposed. The weak
// pointer does not prolong the flag's life, so destruction disarms it as well.
Done WelcomeBackGiftController::Guard(Done done) {
    return [alive = std::weak_ptr<bool>(_alive), done = std::move(done)] {
        if (auto a = alive.lock(); a && *a) done();
    };
}

void WelcomeBackGiftController::HandleServerTimeValidChanged(bool isValid) {
    // Another trigger may have initialized the service since time became valid; that trigger has
    // then done the evaluation too.
    if (!isValid || !_isEnabled || _service.IsInitialized()) return;
    _serverTimeValid.Release();
    _service.Initialize();
    EvaluateCycleAndShowPopup();
}

void WelcomeBackGiftController::OnPreloadingComplete(const PreloadingCompleteEvent&) { EvaluateCycleAndShowPopup(); }

void WelcomeBackGiftController::OnGameStateChanged(const GameStateChangedEvent& e) {
    if (e.state == GameState::Menu) EvaluateCycleAndShowPopup();
}

void WelcomeBackGiftController::EvaluateCycleAndShowPopup() {
    if (!_isEnabled || !_serverTimeProvider.IsServerTimeValid()) return;
    if (!_service.IsInitialized()) _service.Initialize();
    // The cycle check stands first so that it runs on each trigger, even after the popup was
    // shown, and can still start or advance a cycle.
    if (_service.CheckAndTryTriggerCycle(_lastSessionDateProvider.PreviousSessionDate()) && !_popupShownThisSession &&
        _service.IsRewardClaimableToday())
        ShowPopup("auto");
}

void WelcomeBackGiftController::ShowPopup(const std::string& reason) {
    _popupShownThisSession = true;
    if (!_popup) return;
    _popup->Setup(_service);
    _popup->Show(reason);
}

void WelcomeBackGiftController::HandleServiceStateChanged() {
    // Claiming changes the state before the animations play. A redraw then would show the claimed
    // day too early, so FinishClaim does it at the end.
    if (_popup && _popup->IsShowing() && !_isClaiming) _popup->Setup(_service);
}

void WelcomeBackGiftController::HandleClaimPressed() {
    if (_isClaiming || !_service.IsRewardClaimableToday()) return;
    // Taken after the claimable check, which may advance the day, and kept for the animations and
    // the transaction name.
    const int dayIndex = _service.CurrentDayIndex();
    std::vector<LiveOpsReward> groups;
    // Rewards are resolved before anything changes, so a day absent from the track leaves the
    // claim unmade and the popup usable.
    try {
        groups = WelcomeBackGiftClaimRewards::ToPendingQueue(_service.GetCurrentDayReward().Rewards());
    } catch (const std::out_of_range& e) {
        Engine::Log::Error("{}", e.what());
        return;
    }
    // Blocks further presses until FinishClaim, which the callbacks below must therefore reach on
    // each path.
    _isClaiming = true;
    if (_popup) _popup->SetInteractable(false);
    // Names count from 1: index 0 gives "welcome_back_gift_day_1".
    const Rewards::RewardTransactionInfo transaction(fmt::format("welcome_back_gift_day_{}", dayIndex + 1), "wbg_popup",
                                                     "wbg_claim", "Welcome Back Gift");
    {
        // The day's mark and its queued rewards are one step: a kill never leaves the day
        // claimable with its reward already queued.
        LocalStorage::Transaction step;
        // A day with no rewards queues nothing but is still marked as claimed.
        if (!groups.empty()) _rewardGranterController.SavePendingRewards(groups, &transaction);
        _service.ClaimCurrentDayReward();
        // A failed commit is only logged; the claim goes on with the state in memory.
        if (!step.Commit()) Engine::Log::Warning("[WBG] The claim is held in memory until the disk takes it");
    }
    Engine::Log::Info("[WBG] Day {} claimed", dayIndex + 1);
    const bool hasRewards = !groups.empty();
    // The steps are built last to first: tap animation, reward screens, closing animation,
    // FinishClaim. Each is guarded by itself, since the controller may be disposed between any
    // two. Without a popup the animations are skipped and the rest still runs.
    auto afterScreens = Guard([this, dayIndex] {
        auto finish = Guard([this] { FinishClaim(); });
        if (_popup) _popup->PlayAfterRewardScreenAnimation(dayIndex, finish);
        else finish();
    });
    auto afterTap = Guard([this, hasRewards, afterScreens] {
        if (hasRewards) _rewardGranterController.CheckPendingRewards(afterScreens, {}, true, true);
        else afterScreens();
    });
    if (_popup) _popup->PlayAfterTapAnimation(dayIndex, afterTap);
    else afterTap();
}

void WelcomeBackGiftController::FinishClaim() {
    // Cleared even when the popup is gone, so that a later claim is not blocked.
    _isClaiming = false;
    if (!_popup) return;
    _popup->SetInteractable(true);
    // Draws the claimed state that HandleServiceStateChanged held back during the claim, before
    // the popup starts its delayed close.
    _popup->Setup(_service);
    _popup->CloseAfterDelay();
}

} // namespace Frostmere::Runtime::Features::WelcomeBackGift
