/*
 * Keeps a run count for each UTC day and derives the average from it. The stored text is parsed in
 * the constructor, so the average is available before Start. After Start, each run announced by
 * the counter raises today's entry, prunes old days and saves the whole list again. The average
 * reads the same list but leaves today out.
 */
#include "game/shell/counters/DailyCoreRunsService.h"

#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace Frostmere {
namespace {

// The parts are views into the text, which must outlive them. Empty parts are kept: "a;" gives "a"
// and an empty one.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

std::optional<int> ParseCount(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so it is removed here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int: "12x" and an overflowing value both give
    // nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::string DailyCoreRunsLocalStorage::Load() { return LocalStorage::GetString(Key); }
void DailyCoreRunsLocalStorage::Save(const std::string& serializedRuns) { LocalStorage::SetString(Key, serializedRuns); }

DailyCoreRunsService::DailyCoreRunsService(ICoreRunCounter& runs, const ITimeProvider& time, IDailyCoreRunsStorage& storage)
    : _runs(runs), _time(time), _storage(storage), _days(Parse(storage.Load())) {}

DailyCoreRunsService::~DailyCoreRunsService() { Dispose(); }

void DailyCoreRunsService::Start() {
    // The check keeps a repeated Start from counting each run twice.
    if (!_subscription.Connected()) _subscription = _runs.RunRegistered().Add([this] { OnRunRegistered(); });
}

void DailyCoreRunsService::Dispose() { _subscription.Release(); }

DailyCoreRunsService::Entries DailyCoreRunsService::Parse(const std::string& text) {
    Entries days;
    if (text.empty()) return days;
    for (std::string_view entry : Split(text, ENTRY_SEPARATOR)) {
        const auto parts = Split(entry, VALUE_SEPARATOR);
        // Ten characters is the length of yyyy-MM-dd, so a date with a time part is skipped.
        if (parts.size() != 2 || parts[0].size() != 10) continue;
        auto day = DateTime::ParseRoundTrip(parts[0]);
        auto count = ParseCount(parts[1]);
        if (!day || !count) continue;
        auto it = std::find_if(days.begin(), days.end(), [&](const auto& d) { return d.first == *day; });
        if (it != days.end()) it->second = *count;
        else days.emplace_back(*day, *count);
    }
    return days;
}

std::string DailyCoreRunsService::Serialize(const Entries& days) {
    std::string text;
    for (const auto& [day, count] : days) {
        if (!text.empty()) text += ENTRY_SEPARATOR;
        // Zero padding keeps each date at the ten characters Parse demands; 4 runs on 5 March 2024
        // become "2024-03-05:4".
        text += fmt::format("{:04}-{:02}-{:02}{}{}", day.Year(), day.Month(), day.Day(), VALUE_SEPARATOR, count);
    }
    return text;
}

// Stored days carry no zone, so today is given the Unspecified kind to match them.
DateTime DailyCoreRunsService::Today() const { return _time.UtcNow().Date().WithKind(DateTimeKind::Unspecified); }

std::vector<std::pair<DateTime, int>> DailyCoreRunsService::RecentCompletedDays(DateTime today) const {
    std::vector<std::pair<DateTime, int>> recent;
    for (const auto& entry : _days)
        if (entry.second > 0 && entry.first < today) recent.push_back(entry);
    // Newest first, so the cut below drops the oldest. With runs on each of 1 to 9 March and today
    // the 10th, the 9th back to the 3rd remain.
    std::sort(recent.begin(), recent.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (recent.size() > static_cast<std::size_t>(WINDOW_DAYS)) recent.resize(WINDOW_DAYS);
    return recent;
}

void DailyCoreRunsService::OnRunRegistered() {
    const DateTime today = Today();
    auto it = std::find_if(_days.begin(), _days.end(), [&](const auto& d) { return d.first == today; });
    if (it != _days.end()) ++it->second;
    else _days.emplace_back(today, 1);
    // Keep today and the recent active days; older, empty and future days go.
    const auto recent = RecentCompletedDays(today);
    // Pruning at each run keeps the stored text to eight entries at most: today and seven earlier
    // days.
    std::erase_if(_days, [&](const auto& d) {
        if (d.first == today) return false;
        return std::none_of(recent.begin(), recent.end(), [&](const auto& r) { return r.first == d.first; });
    });
    _storage.Save(Serialize(_days));
}

float DailyCoreRunsService::AverageRunsPerActiveDay() const {
    const auto recent = RecentCompletedDays(Today());
    // Avoids dividing by zero when no earlier day had runs.
    if (recent.empty()) return 0;
    long long sum = 0;
    for (const auto& entry : recent) sum += entry.second;
    // Days without runs do not lower the result: 4, 6 and 5 runs give 15 / 3 = 5.
    return static_cast<float>(sum) / static_cast<float>(recent.size());
}

} // namespace Frostmere
