/*
 * Gives out times that don't fall behind those given before, even when the device's clock is set
 * back. A reading starts from the adopted server time, or else the device clock, and passes
 * through Guard, which compares it with a mark advanced by a monotonic counter. Marks go to
 * storage so the guard carries over a restart. All state sits in one static, and the public calls
 * that need it run Load first.
 */
#include "game/shell/clocks/TrustedTime.h"

#include "engine/core/Log.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/storage/LocalStorage.h"

#include <chrono>
#include <optional>
#include <utility>

namespace Frostmere {
namespace {

// Marks before this are no game's: a stored value below it is damage, not a time once given.
constexpr std::int64_t EarliestMarkTicks = 630'822'816'000'000'000; // 2000-01-01
// How far the time given may run ahead of the stored mark before it is written again.
constexpr std::int64_t WriteEveryTicks = TimeSpan::TicksPerSecond;

struct Mark {
    std::int64_t ticks = 0; // the highest time given
    double mono = 0;        // the monotonic counter when it was given
    // The ticks last read from or written to storage, which tell Store how far the saved mark
    // lags.
    std::int64_t stored = 0;
};

struct State {
    bool loaded = false;
    // Set by Reset and used up by the next Load that finds a store.
    bool forgetStored = false;
    std::uint64_t storeGeneration = 0;
    // UTC and local time need separate marks because their distance changes with the zone and
    // daylight saving.
    Mark utc, local;
    std::optional<std::int64_t> serverEpoch;
    double serverMono = 0;
    std::function<double()> mono;
};

State& GetState() {
    static State state;
    return state;
}

double Monotonic() {
    auto& state = GetState();
    if (state.mono) return state.mono();
    // A clock held by hand moves only when it is moved.
    if (DeviceClock::HasSource()) return 0;
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Yields zero both for a missing mark and for a damaged one, and Guard takes zero as no mark at
// all.
std::int64_t ReadMark(const char* key) {
    const std::int64_t ticks = LocalStorage::GetLong(key, 0);
    if (ticks == 0) return 0;
    if (ticks < EarliestMarkTicks || !DateTime::IsValidTicks(ticks)) {
        Engine::Log::WarningOnce(std::string("TrustedTime.mark:") + key,
                                 "[TrustedTime] The stored mark \"{}\" is not a date ({}); starting from the clock", key, ticks);
        return 0;
    }
    return ticks;
}

void Load() {
    auto& state = GetState();
    const std::uint64_t generation = LocalStorage::StoreGeneration();
    // A changed store generation forces a reload, so marks from one store aren't applied to
    // another.
    if (state.loaded && state.storeGeneration == generation) return;
    const double now = Monotonic();
    state.loaded = true;
    state.storeGeneration = generation;
    state.serverEpoch.reset();
    state.utc = {};
    state.local = {};
    if (!LocalStorage::HasStore()) return;
    if (std::exchange(state.forgetStored, false)) {
        // The marks stay at zero, so the next reading is accepted whatever its time and then
        // written over the old stored mark.
        state.utc.mono = state.local.mono = now;
        return;
    }
    state.utc.ticks = state.utc.stored = ReadMark(TrustedTime::UtcMarkKey);
    state.local.ticks = state.local.stored = ReadMark(TrustedTime::LocalMarkKey);
    // The counter means nothing across restarts, so a loaded mark is tied to the present reading
    // and advances from here.
    state.utc.mono = state.local.mono = now;
}

void Store(Mark& mark, const char* key, bool force) {
    if (!LocalStorage::HasStore()) return;
    // Spares a write on each reading: a mark 0.4 seconds ahead of the stored one waits, unless
    // Save forces it out.
    if (mark.ticks == mark.stored || (!force && mark.ticks - mark.stored < WriteEveryTicks)) return;
    LocalStorage::SetLong(key, mark.ticks);
    mark.stored = mark.ticks;
}

// The candidate, or the mark carried forward by the counter when the candidate is behind it.
std::int64_t Guard(Mark& mark, std::int64_t candidate, double mono, const char* key) {
    // With a mark of 12:00:00 taken at counter 100, a reading at counter 130 has a floor of
    // 12:00:30. A candidate of 11:00:00 returns that floor and leaves the mark alone, while
    // 12:00:40 is returned and becomes the new mark.
    const std::int64_t floor = mark.ticks == 0
                                   ? 0
                                   : mark.ticks + static_cast<std::int64_t>((mono - mark.mono) * TimeSpan::TicksPerSecond);
    if (candidate < floor) return floor;
    mark.ticks = candidate;
    mark.mono = mono;
    Store(mark, key, false);
    return candidate;
}

} // namespace

DateTime TrustedTime::UtcNow() {
    Load();
    auto& state = GetState();
    const double mono = Monotonic();
    std::int64_t candidate;
    if (state.serverEpoch) {
        // AdoptServerTime has already checked the epoch, so the dereference holds a value. Server
        // time still goes through Guard and can't pull the clock back either.
        candidate = DateTime::FromUnixSeconds(*state.serverEpoch)->AddSeconds(mono - state.serverMono).Ticks();
    } else {
        candidate = DeviceClock::UtcNow().Ticks();
    }
    return DateTime(Guard(state.utc, candidate, mono, UtcMarkKey), DateTimeKind::Utc);
}

DateTime TrustedTime::Now() {
    const DateTime utc = UtcNow();
    auto& state = GetState();
    // A move to a zone further west lowers local time, so this mark holds it at the floor until it
    // catches up.
    const std::int64_t local = Guard(state.local, utc.ToLocalTime().Ticks(), Monotonic(), LocalMarkKey);
    return DateTime(local, DateTimeKind::Local);
}

void TrustedTime::AdoptServerTime(std::int64_t epochSeconds) {
    if (!DateTime::FromUnixSeconds(epochSeconds)) return;
    // Load must come first, because a pending reload would clear the epoch set below.
    Load();
    auto& state = GetState();
    state.serverEpoch = epochSeconds;
    state.serverMono = Monotonic();
}

bool TrustedTime::HasServerTime() {
    Load();
    return GetState().serverEpoch.has_value();
}

void TrustedTime::Save() {
    Load();
    auto& state = GetState();
    Store(state.utc, UtcMarkKey, true);
    Store(state.local, LocalMarkKey, true);
}

// Reads storage directly without touching the loaded state, so the result can trail the time last
// given by up to a second.
std::optional<DateTime> TrustedTime::StoredUtcMark() {
    if (!LocalStorage::HasStore()) return std::nullopt;
    const std::int64_t ticks = ReadMark(UtcMarkKey);
    if (ticks == 0) return std::nullopt;
    return DateTime(ticks, DateTimeKind::Utc);
}

void TrustedTime::SetMonotonicSource(std::function<double()> seconds) {
    GetState().mono = std::move(seconds);
    // Marks tied to the old counter can't be compared with the new one, so they must be loaded
    // again.
    Reset();
}

void TrustedTime::Reset(bool forgetStoredMarks) {
    auto& state = GetState();
    // Only flags are changed here; the next Load does the work and also drops any adopted server
    // time.
    state.loaded = false;
    state.forgetStored = forgetStoredMarks;
}

} // namespace Frostmere
