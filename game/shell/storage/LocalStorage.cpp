/*
 * Keeps small saved values in one key-value store and builds richer types on its integers, floats
 * and strings: longs and dates become text, a vector three keys, a timer its end date. Single-key
 * writes go through Write, which logs a store's exception instead of passing it on; reads go to
 * the store directly and give the default for an absent or unusable value. Reading or writing
 * without a store throws, so SetStore comes first. The shared state also joins two sources of save
 * trouble, the store and the record files, into one signal for listeners.
 */
#include "game/shell/storage/LocalStorage.h"

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "game/shell/clocks/GameTime.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace Frostmere {
namespace {

struct State {
    std::shared_ptr<Engine::KeyValueStore> store;
    // Runs a callback after a number of seconds. Without one, timers are still stored but no
    // callback is scheduled.
    LocalStorage::DelayedCaller delayedCaller;
    CallbackList<> cleared;
    // Called with false when saving stops working and with true when it works again.
    CallbackList<bool> savingChanged;
    // A record file could not be saved. It is kept apart from the store's own state and cleared
    // when the store reports saving again or is replaced.
    bool recordsFailing = false;
    // Goes up at each SetStore, so code that caches values can tell that the store behind them has
    // changed.
    std::uint64_t generation = 0;
};

State& GetState() {
    static State state;
    return state;
}

Engine::KeyValueStore& Store() {
    auto& store = GetState().store;
    if (!store) throw std::logic_error("LocalStorage used before a store was set: call LocalStorage::SetStore first.");
    return *store;
}

// The store never throws for a disk that refuses writes (it holds them and says so once); this
// guard keeps anything else from ending play.
template <typename F>
void Write(std::string_view key, F&& write) {
    // Fetched outside the try, so that a missing store reaches the caller as an exception and is
    // not logged as a failed write.
    auto& store = Store();
    try {
        write(store);
    } catch (const std::exception& e) {
        Engine::Log::ErrorOnce("LocalStorage.write", "[LocalStorage] Could not write \"{}\": {}", key, e.what());
    }
}

// Indexed by DayOfWeek, with Sunday as 0. The names are part of the stored format: parsing
// compares them exactly, so they must not be translated.
constexpr std::array<std::string_view, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> MonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                         "July",    "August",   "September", "October", "November", "December"};

// The suffix keeps a timer apart from a value stored under the same key.
std::string TimerKey(std::string_view key) { return std::string(key) + "_timer"; }

// The whole text has to be the number: "12x" is refused, though `out` may already hold 12 by then.
// A minus sign is accepted, a plus sign or a space is not.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "dddd, dd MMMM yyyy"
std::optional<DateTime> ParseLongDate(std::string_view text) {
    // "Tuesday, 05 March 2024" splits into the day name and "05 March 2024", whose first and last
    // spaces, at 2 and 8, cut out the day, the month name and the year.
    const auto comma = text.find(", ");
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view dayName = text.substr(0, comma);
    std::string_view rest = text.substr(comma + 2);
    const auto space1 = rest.find(' ');
    const auto space2 = rest.rfind(' ');
    // Equal positions mean there is just one space, so a part is missing.
    if (space1 == std::string_view::npos || space1 == space2) return std::nullopt;
    int day, year, month = 0;
    if (!ParseInt(rest.substr(0, space1), day) || !ParseInt(rest.substr(space2 + 1), year)) return std::nullopt;
    const std::string_view monthName = rest.substr(space1 + 1, space2 - space1 - 1);
    for (std::size_t i = 0; i < MonthNames.size(); ++i)
        if (MonthNames[i] == monthName) month = static_cast<int>(i) + 1;
    auto date = DateTime::TryFromParts(year, month, day, 0, 0, 0, 0, DateTimeKind::Unspecified);
    // The day name has to agree with the date: "Monday, 05 March 2024" is refused, since that day
    // was a Tuesday.
    if (!date || DayNames[static_cast<std::size_t>(date->DayOfWeek())] != dayName) return std::nullopt;
    return date;
}

// The constant time-span form: [d.]hh:mm:ss[.fffffff]
std::optional<TimeSpan> ParseTimeSpan(std::string_view text) {
    std::int64_t days = 0;
    const auto colon = text.find(':');
    const auto dot = text.find('.');
    // A dot can end the days or start the fraction; only one before the first colon belongs to the
    // days. "1.02:03:04.5" gives 1 day and goes on with "02:03:04.5".
    if (dot != std::string_view::npos && dot < colon) {
        int d;
        if (!ParseInt(text.substr(0, dot), d) || d < 0) return std::nullopt;
        days = d;
        text = text.substr(dot + 1);
    }
    // The size check comes first because the fixed positions below are read without further
    // checks.
    if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    int h, m, s;
    // The tests for negative numbers are needed because ParseInt takes a two-character "-1" as a
    // number.
    if (!ParseInt(text.substr(0, 2), h) || !ParseInt(text.substr(3, 2), m) || !ParseInt(text.substr(6, 2), s) || h > 23 ||
        m > 59 || s > 59 || h < 0 || m < 0 || s < 0)
        return std::nullopt;
    std::int64_t fraction = 0;
    if (text.size() > 8) {
        const std::string_view digits = text.substr(9);
        // Seven digits reach down to a single tick; a longer fraction is refused, not rounded.
        if (text[8] != '.' || digits.empty() || digits.size() > 7) return std::nullopt;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            fraction = fraction * 10 + (c - '0');
        }
        // Fills up to seven digits: ".5" becomes 5,000,000 ticks, half a second.
        for (std::size_t i = digits.size(); i < 7; ++i) fraction *= 10;
    }
    return TimeSpan{days * TimeSpan::TicksPerDay + h * TimeSpan::TicksPerHour + m * TimeSpan::TicksPerMinute +
                    s * TimeSpan::TicksPerSecond + fraction};
}

} // namespace

void LocalStorage::SetStore(std::shared_ptr<Engine::KeyValueStore> store) {
    auto& state = GetState();
    // The old store may live on in a Transaction, so it is detached first and can no longer report
    // into this state.
    if (state.store) state.store->SetSavingListener({});
    state.store = std::move(store);
    ++state.generation;
    state.recordsFailing = false;
    if (state.store)
        state.store->SetSavingListener([](bool saving) {
            auto& s = GetState();
            // Cleared before the listeners are called, so one that asks IsSaving is not answered
            // from the old failure.
            if (saving) s.recordsFailing = false;
            // A record file that failed first has already been announced.
            if (saving || !s.recordsFailing) s.savingChanged(saving);
        });
}
bool LocalStorage::HasStore() { return GetState().store != nullptr; }
std::uint64_t LocalStorage::StoreGeneration() { return GetState().generation; }

// Holding the shared pointer keeps the store alive for the transaction even if SetStore replaces
// it meanwhile. Without a store the transaction does nothing.
LocalStorage::Transaction::Transaction() : _store(GetState().store) {
    if (_store) _transaction.emplace(*_store);
}

bool LocalStorage::IsSaving() {
    const auto& state = GetState();
    // Having no store does not count as a failure; only a record failure or the store's own answer
    // makes this false.
    return !state.recordsFailing && (!state.store || state.store->IsSaving());
}

void LocalStorage::ReportSaveFailed(std::string_view what, std::string_view error) {
    auto& state = GetState();
    if (state.recordsFailing) return;
    // Has to be read before the flag is set, because IsSaving looks at that flag. If the store
    // failed first, listeners have already heard false, so the record failure is noted without a
    // second signal.
    const bool announced = !IsSaving();
    state.recordsFailing = true;
    if (announced) return;
    Engine::Log::Error("[LocalStorage] Progress cannot be saved ({}: {}); it is kept in memory and saved again later", what,
                       error);
    state.savingChanged(false);
}
Engine::Connection LocalStorage::AddOnSavingChanged(std::function<void(bool)> callback) {
    return GetState().savingChanged.Add(std::move(callback));
}

void LocalStorage::Checkpoint() {
    auto& store = GetState().store;
    if (!store) return;
    // Held writes are retried first, so that the backup taken next can include them.
    store->RetryHeldWrites();
    store->Backup();
}
void LocalStorage::SetDelayedCaller(DelayedCaller caller) { GetState().delayedCaller = std::move(caller); }

void LocalStorage::SetInt(std::string_view key, std::int32_t value) {
    Write(key, [&](Engine::KeyValueStore& s) { s.SetInt(key, value); });
}
void LocalStorage::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }
void LocalStorage::SetFloat(std::string_view key, float value) {
    Write(key, [&](Engine::KeyValueStore& s) { s.SetFloat(key, value); });
}
void LocalStorage::SetString(std::string_view key, std::string_view value) {
    Write(key, [&](Engine::KeyValueStore& s) { s.SetString(key, value); });
}
// Stored as decimal text, so it has to be read back with GetLong and not GetInt.
void LocalStorage::SetLong(std::string_view key, std::int64_t value) { SetString(key, std::to_string(value)); }

std::int32_t LocalStorage::GetInt(std::string_view key, std::int32_t defaultValue) {
    auto value = Store().GetInt(key);
    // The store's integers can be wider than 32 bits. 3,000,000,000 gives the default instead of
    // being cut to a wrong number.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(*value);
}

bool LocalStorage::GetBool(std::string_view key, bool defaultValue) {
    auto value = Store().GetInt(key);
    // Only 1 reads as true. Any other stored integer is false; the default is for an absent value.
    return value ? *value == 1 : defaultValue;
}

float LocalStorage::GetFloat(std::string_view key, float defaultValue) {
    auto value = Store().GetFloat(key);
    return value ? static_cast<float>(*value) : defaultValue;
}

std::string LocalStorage::GetString(std::string_view key, std::string_view defaultValue) {
    auto value = Store().GetString(key);
    return value ? *value : std::string(defaultValue);
}

std::string LocalStorage::GetString(std::string_view key) { return GetString(key, ""); }

std::int64_t LocalStorage::GetLong(std::string_view key, std::int64_t defaultValue) {
    auto text = Store().GetString(key);
    if (!text || text->empty()) return defaultValue;
    // A decimal integer with an optional sign and surrounding white space.
    std::string_view view = *text;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!view.empty() && space(view.front())) view.remove_prefix(1);
    while (!view.empty() && space(view.back())) view.remove_suffix(1);
    // from_chars takes a minus sign but no plus sign, so the plus is removed by hand. Without the
    // second test "+-5" would then pass as -5.
    if (!view.empty() && view.front() == '+') {
        view.remove_prefix(1);
        if (!view.empty() && view.front() == '-') return defaultValue;
    }
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    // Trailing characters, a number beyond 64 bits and text of white space alone all give the
    // default; " +42 " gives 42.
    if (ec != std::errc() || end != view.data() + view.size()) return defaultValue;
    return value;
}

bool LocalStorage::HasKey(std::string_view key) { return Store().HasKey(key); }

void LocalStorage::DeleteKey(std::string_view key) {
    Write(key, [&](Engine::KeyValueStore& s) { s.DeleteKey(key); });
}

void LocalStorage::SetVector3(std::string_view key, const Engine::Vector3& value) {
    // Nothing is stored under the plain key, so HasKey and DeleteKey have to be given the suffixed
    // keys.
    SetFloat(std::string(key) + "_x", value.x);
    SetFloat(std::string(key) + "_y", value.y);
    SetFloat(std::string(key) + "_z", value.z);
}

Engine::Vector3 LocalStorage::GetVector3(std::string_view key) {
    return {GetFloat(std::string(key) + "_x", 0), GetFloat(std::string(key) + "_y", 0), GetFloat(std::string(key) + "_z", 0)};
}

std::string LocalStorage::FormatDateTime(DateTime value) {
    const TimeSpan time = value.TimeOfDay();
    const std::int64_t fraction = time.ticks % TimeSpan::TicksPerSecond;
    // Gives for example "Tuesday, 05 March 2024|14:07:09". ParseDateTime relies on this layout, so
    // both have to change together. The date's kind is not stored.
    std::string text = fmt::format("{}, {:02} {} {:04}|{:02}:{:02}:{:02}", DayNames[static_cast<std::size_t>(value.DayOfWeek())],
                                   value.Day(), MonthNames[static_cast<std::size_t>(value.Month() - 1)], value.Year(),
                                   value.Hour(), value.Minute(), value.Second());
    // Padded to seven digits to keep each digit's place: 1,234 ticks become ".0001234".
    if (fraction != 0) text += fmt::format(".{:07}", fraction);
    return text;
}

std::optional<DateTime> LocalStorage::ParseDateTime(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto bar = text.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    std::string_view timeText = text.substr(bar + 1);
    // Text after a second bar is ignored.
    if (const auto next = timeText.find('|'); next != std::string_view::npos) timeText = timeText.substr(0, next);
    auto date = ParseLongDate(text.substr(0, bar));
    auto time = ParseTimeSpan(timeText);
    if (!date || !time) return std::nullopt;
    return *date + *time;
}

void LocalStorage::SetDateTime(std::string_view key, DateTime value) { SetString(key, FormatDateTime(value)); }

bool LocalStorage::TryGetDateTime(std::string_view key, DateTime& value) {
    // Reset first, so a failed read leaves a default date and not the caller's old one.
    value = DateTime();
    const std::string text = GetString(key);
    // Absent text, or text without a bar, is a quiet false; the warning below is for text that
    // looks like a stored date but does not parse.
    if (text.empty() || text.find('|') == std::string::npos) return false;
    auto parsed = ParseDateTime(text);
    if (!parsed) {
        Engine::Log::WarningOnce(fmt::format("LocalStorage.date:{}", key),
                                 "[LocalStorage] Stored date-time under \"{}\" does not parse; read as absent", key);
        return false;
    }
    value = *parsed;
    return true;
}

void LocalStorage::SetTimer(std::string_view key, float duration, std::function<void()> callback) {
    // The end is stored rather than the duration, so the timer keeps running while the game is
    // closed: 90 seconds set at 14:00:00 store 14:01:30. The callback is not stored, so after a
    // restart it has to be given again through TryGetTimer.
    const DateTime end = GameTime::Now().AddSeconds(duration);
    SetDateTime(TimerKey(key), end);
    if (callback && GetState().delayedCaller) GetState().delayedCaller(duration, std::move(callback));
}

bool LocalStorage::TryGetTimer(std::string_view key, float& secondsLeft, std::function<void()> callback) {
    // False means there is no readable timer. True with zero or less means it has run out: an end
    // 10 seconds ago gives -10.
    secondsLeft = 0;
    DateTime end;
    if (!TryGetDateTime(TimerKey(key), end)) return false;
    // The parsed end has an unspecified kind, so the current time is given the same one before the
    // two are subtracted.
    const DateTime now = GameTime::Now().WithKind(DateTimeKind::Unspecified);
    secondsLeft = static_cast<float>((end - now).TotalSeconds());
    if (secondsLeft <= 0) {
        // The entry is removed before the callback runs, so a callback that starts the same timer
        // again keeps its new entry.
        DeleteTimer(key);
        if (callback) callback();
    } else if (callback && GetState().delayedCaller) {
        // The view may no longer be valid when the delayed call comes, so the key is copied for
        // it.
        std::string owned(key);
        GetState().delayedCaller(secondsLeft, [owned, callback = std::move(callback)] {
            callback();
            DeleteTimer(owned);
        });
    }
    return true;
}

void LocalStorage::DeleteTimer(std::string_view key) { DeleteKey(TimerKey(key)); }

Engine::Connection LocalStorage::AddOnCleared(std::function<void()> callback) {
    return GetState().cleared.Add(std::move(callback));
}
void LocalStorage::RaiseCleared() { GetState().cleared(); }

void LocalStorage::DeleteAllAndRaiseCleared() {
    // Deleting comes first, so listeners that reload their values find the store empty. It does
    // not go through Write: if it throws, the caller sees the exception and the listeners are not
    // called.
    Store().DeleteAll();
    RaiseCleared();
}

} // namespace Frostmere
