/*
 * Keeps a schedule of local notifications in memory and mirrors it to a JSON record file after
 * each change. The constructor loads that file, drops one-shot entries whose time has passed and
 * moves overdue repeating ones forward, so Poll starts from future times. Poll then compares the
 * pending list with the injected clock, takes out or advances what is due, saves, and only then
 * hands the texts to the presenter or the log. Channels are stored beside the notifications, but
 * nothing here consults them when showing one.
 */
#include "engine/services/DesktopNotificationService.h"

#include "engine/core/Log.h"
#include "engine/storage/RecordFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

namespace Engine {
namespace {

using Json = nlohmann::json;

// Stands in when the constructor gets no clock; whole seconds, the unit that fire times and repeat
// intervals use.
std::int64_t SystemNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

Json ToJson(const NotificationChannel& c) {
    return {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}};
}

Json ToJson(const LocalNotification& n) {
    Json j = {{"id", n.id},
              {"title", n.title},
              {"body", n.body},
              {"smallIcon", n.smallIcon},
              {"largeIcon", n.largeIcon},
              {"channelId", n.channelId},
              {"fireTime", n.fireTimeUnix}};
    // The key is left out for a one-shot, and Parse reads a missing key back as no repeat.
    if (n.repeatIntervalSeconds) j["repeatInterval"] = *n.repeatIntervalSeconds;
    return j;
}

// A field of another kind than its own reads as its default; a malformed entry is skipped.
std::string Text(const Json& o, const char* name) {
    const auto it = o.find(name);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::int64_t> Integer(const Json& o, const char* name) {
    const auto it = o.find(name);
    if (it == o.end() || !it->is_number_integer()) return std::nullopt;
    // An unsigned value above INT64_MAX would turn negative in the signed read, so
    // 9223372036854775808 counts as absent instead.
    return it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
               ? std::nullopt
               : std::optional<std::int64_t>(it->get<std::int64_t>());
}

// Returns a reference, so the fallback is a static array that outlives the call; a missing or
// mistyped list then simply loops zero times.
const Json& List(const Json& o, const char* name) {
    static const Json empty = Json::array();
    const auto it = o.find(name);
    return it != o.end() && it->is_array() ? *it : empty;
}

// Times beyond these are no schedule a player made; they also keep the repeat sums in range.
constexpr std::int64_t LatestTime = std::int64_t{1} << 40, LongestRepeat = std::int64_t{1} << 32;

// Appends to both vectors without clearing them, so the caller passes empty ones. Only a root that
// is not an object gives false; bad entries inside are passed over one by one.
bool Parse(const Json& j, std::vector<NotificationChannel>& channels, std::vector<LocalNotification>& pending) {
    if (!j.is_object()) return false;
    for (const Json& c : List(j, "channels")) {
        if (!c.is_object() || !c.contains("id") || !c["id"].is_string()) continue;
        const auto importance = Integer(c, "importance").value_or(3);
        // A missing importance becomes 3 and others are clamped to 0..5, so 9 is stored as 5. The
        // clamp runs on 64 bits, before the narrowing to int.
        channels.push_back({c["id"].get<std::string>(), Text(c, "name"), Text(c, "description"),
                            static_cast<int>(std::clamp<std::int64_t>(importance, 0, 5))});
    }
    for (const Json& n : List(j, "pending")) {
        if (!n.is_object()) continue;
        const auto id = Integer(n, "id");
        const auto fireTime = Integer(n, "fireTime");
        // The id must fit the int it is cast to below, and the fire time must lie in
        // 0..LatestTime; an entry failing either is skipped whole.
        if (!id || *id < INT32_MIN || *id > INT32_MAX || !fireTime || *fireTime < 0 || *fireTime > LatestTime) continue;
        LocalNotification out;
        out.id = static_cast<int>(*id);
        out.title = Text(n, "title");
        out.body = Text(n, "body");
        out.smallIcon = Text(n, "smallIcon");
        out.largeIcon = Text(n, "largeIcon");
        out.channelId = Text(n, "channelId");
        out.fireTimeUnix = *fireTime;
        // An interval outside 1..LongestRepeat does not cost the entry: it stays as a one-shot.
        if (const auto repeat = Integer(n, "repeatInterval"); repeat && *repeat > 0 && *repeat <= LongestRepeat)
            out.repeatIntervalSeconds = *repeat;
        pending.push_back(std::move(out));
    }
    return true;
}

// The check Load gives to RecordFile::Read. Parsing with exceptions off turns broken text into a
// discarded value, which counts as unreadable.
bool IsJsonObject(std::span<const std::uint8_t> bytes) {
    const Json j = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return !j.is_discarded() && j.is_object();
}

} // namespace

// Load uses both _file and _clock, so it runs in the body, after the members are set. It may also
// write the file, so constructing the service can touch the disk.
DesktopNotificationService::DesktopNotificationService(const std::filesystem::path& dataFolder,
                                                       std::shared_ptr<INotificationPresenter> presenter, Clock clock)
    : _file(dataFolder / FileName), _presenter(std::move(presenter)), _clock(clock ? std::move(clock) : Clock(SystemNow)) {
    Load();
}

void DesktopNotificationService::Load() {
    // The record file has said once that neither copy reads; the schedule starts empty.
    auto read = RecordFile::Read(_file, IsJsonObject);
    if (!read) return;
    const Json j = Json::parse(read->bytes.begin(), read->bytes.end(), nullptr, false);
    Parse(j, _channels, _pending);
    const std::int64_t now = _clock();
    // One-shots due at or before now are gathered for removal without being shown; repeating ones
    // stay and are moved on below.
    const auto stale = std::remove_if(_pending.begin(), _pending.end(), [now](const LocalNotification& n) {
        return n.fireTimeUnix <= now && !n.repeatIntervalSeconds;
    });
    // Must be read before the erase, which invalidates the iterator.
    bool changed = stale != _pending.end();
    _pending.erase(stale, _pending.end());
    // A repeating one keeps its rhythm from its next time after now.
    for (LocalNotification& n : _pending)
        if (n.repeatIntervalSeconds && n.fireTimeUnix <= now) {
            const std::int64_t step = *n.repeatIntervalSeconds;
            // Whole steps are added until the time is strictly after now. With fire time 100, step
            // 60 and now 250, 150 / 60 + 1 = 3 steps give 280; at now 220 the result is also 280,
            // not 220. Parse admits only positive intervals, so the division is defined here.
            n.fireTimeUnix += ((now - n.fireTimeUnix) / step + 1) * step;
            changed = true;
        }
    if (changed) Save();
}

void DesktopNotificationService::Save() const {
    Json channels = Json::array();
    for (const auto& c : _channels) channels.push_back(ToJson(c));
    Json pending = Json::array();
    for (const auto& n : _pending) pending.push_back(ToJson(n));
    const std::string text = Json{{"channels", channels}, {"pending", pending}}.dump(2);
    try {
        std::error_code ec;
        // The error-code overload keeps a folder failure from throwing; the write is attempted
        // either way.
        std::filesystem::create_directories(_file.parent_path(), ec);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        RecordFile::Write(_file, std::span<const std::uint8_t>(bytes, text.size()));
    } catch (const std::exception& e) {
        // An exception while writing ends here, so callers go on with the schedule they hold in
        // memory.
        Log::WarningOnce("notifications-save", "[Notification]: cannot save the schedule: {}", e.what());
    }
}

void DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
    for (auto& c : _channels)
        if (c.id == channel.id) {
            // Registering an identical channel again costs no disk write; a changed one replaces
            // the old entry in its place.
            if (c == channel) return;
            c = channel;
            Save();
            return;
        }
    _channels.push_back(channel);
    Save();
}

void DesktopNotificationService::Send(const LocalNotification& notification) {
    // An id names one pending notification: sending it again replaces the earlier entry, including
    // its time and repeat. A fire time already past is accepted and shown at the next Poll.
    std::erase_if(_pending, [&](const LocalNotification& n) { return n.id == notification.id; });
    _pending.push_back(notification);
    Save();
}

void DesktopNotificationService::Cancel(int id) {
    // An unknown id changes nothing and so writes nothing.
    if (std::erase_if(_pending, [id](const LocalNotification& n) { return n.id == id; }) > 0) Save();
}

void DesktopNotificationService::RequestPermission(std::function<void(NotificationPermissionResult)> done) {
    // The callback runs before this method returns, so the caller must not hold state that the
    // callback needs released.
    if (done) done(NotificationPermissionResult::Granted);
}

void DesktopNotificationService::Present(const LocalNotification& n) {
    if (_presenter && _presenter->Show(n.title, n.body)) return;
    Log::Info("[Notification]: {} - {}", n.title, n.body);
}

void DesktopNotificationService::Poll() {
    // Runs before the early return, so the presenter gets its housekeeping even when nothing is
    // pending.
    if (_presenter) _presenter->Update();
    if (_pending.empty()) return;
    const std::int64_t now = _clock();
    std::vector<LocalNotification> due;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->fireTimeUnix > now) {
            ++it;
            continue;
        }
        // Copied before the entry is advanced or erased, so due holds its own texts and the
        // original fire time.
        due.push_back(*it);
        if (it->repeatIntervalSeconds) {
            const std::int64_t step = *it->repeatIntervalSeconds;
            // Same step rule as in Load, so several missed beats give one showing: fire time 1000,
            // step 300 and now 1700 add 3 steps and give 1900.
            it->fireTimeUnix += ((now - it->fireTimeUnix) / step + 1) * step;
            ++it;
        } else {
            it = _pending.erase(it);
        }
    }
    if (due.empty()) return;
    // Saved before showing, so a run that ends during Present does not find the same entries due
    // again in the file. Since due is a separate list, showing does not depend on _pending staying
    // unchanged.
    Save();
    for (const auto& n : due) Present(n);
}

} // namespace Engine
