#include "engine/services/DesktopNotificationService.h"

#include "engine/core/Log.h"
#include "engine/storage/RecordFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace Engine {
namespace {

using Json = nlohmann::json;

std::int64_t SystemNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

Json ToJson(const NotificationChannel& c) {
    return {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}};
}

Json ToJson(const LocalNotification& n) {
    Json j = {{"id", n.id},           {"title", n.title},         {"body", n.body},
              {"smallIcon", n.smallIcon}, {"largeIcon", n.largeIcon}, {"channelId", n.channelId},
              {"fireTime", n.fireTimeUnix}};
    if (n.repeatIntervalSeconds) j["repeatInterval"] = *n.repeatIntervalSeconds;
    return j;
}

bool Parse(const Json& j, std::vector<NotificationChannel>& channels, std::vector<LocalNotification>& pending) {
    if (!j.is_object()) return false;
    for (const Json& c : j.value("channels", Json::array())) {
        if (!c.is_object() || !c.contains("id") || !c["id"].is_string()) continue;
        channels.push_back({c["id"].get<std::string>(), c.value("name", ""), c.value("description", ""),
                            c.value("importance", 3)});
    }
    for (const Json& n : j.value("pending", Json::array())) {
        if (!n.is_object() || !n.contains("id") || !n["id"].is_number_integer() || !n.contains("fireTime") ||
            !n["fireTime"].is_number_integer())
            continue; // a malformed entry is skipped
        LocalNotification out;
        out.id = n["id"].get<int>();
        out.title = n.value("title", "");
        out.body = n.value("body", "");
        out.smallIcon = n.value("smallIcon", "");
        out.largeIcon = n.value("largeIcon", "");
        out.channelId = n.value("channelId", "");
        out.fireTimeUnix = n["fireTime"].get<std::int64_t>();
        if (n.contains("repeatInterval") && n["repeatInterval"].is_number_integer() &&
            n["repeatInterval"].get<std::int64_t>() > 0)
            out.repeatIntervalSeconds = n["repeatInterval"].get<std::int64_t>();
        pending.push_back(std::move(out));
    }
    return true;
}

bool IsJsonObject(std::span<const std::uint8_t> bytes) {
    const Json j = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return !j.is_discarded() && j.is_object();
}

} // namespace

DesktopNotificationService::DesktopNotificationService(const std::filesystem::path& dataFolder,
                                                       std::shared_ptr<INotificationPresenter> presenter, Clock clock)
    : _file(dataFolder / FileName), _presenter(std::move(presenter)), _clock(clock ? std::move(clock) : Clock(SystemNow)) {
    Load();
}

void DesktopNotificationService::Load() {
    auto read = RecordFile::Read(_file, IsJsonObject);
    if (!read) {
        if (RecordFile::Exists(_file))
            Log::WarningOnce("notifications-file", "[Notification]: {} cannot be read; starting with no schedule",
                             _file.string());
        return;
    }
    const Json j = Json::parse(read->bytes.begin(), read->bytes.end(), nullptr, false);
    Parse(j, _channels, _pending);
    const std::int64_t now = _clock();
    const auto stale = std::remove_if(_pending.begin(), _pending.end(), [now](const LocalNotification& n) {
        return n.fireTimeUnix <= now && !n.repeatIntervalSeconds;
    });
    bool changed = stale != _pending.end();
    _pending.erase(stale, _pending.end());
    // A repeating one keeps its rhythm from its next time after now.
    for (LocalNotification& n : _pending)
        if (n.repeatIntervalSeconds && n.fireTimeUnix <= now) {
            const std::int64_t step = *n.repeatIntervalSeconds;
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
        std::filesystem::create_directories(_file.parent_path(), ec);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        RecordFile::Write(_file, std::span<const std::uint8_t>(bytes, text.size()));
    } catch (const std::exception& e) {
        Log::WarningOnce("notifications-save", "[Notification]: cannot save the schedule: {}", e.what());
    }
}

void DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
    for (auto& c : _channels)
        if (c.id == channel.id) {
            if (c == channel) return;
            c = channel;
            Save();
            return;
        }
    _channels.push_back(channel);
    Save();
}

void DesktopNotificationService::Send(const LocalNotification& notification) {
    std::erase_if(_pending, [&](const LocalNotification& n) { return n.id == notification.id; });
    _pending.push_back(notification);
    Save();
}

void DesktopNotificationService::Cancel(int id) {
    if (std::erase_if(_pending, [id](const LocalNotification& n) { return n.id == id; }) > 0) Save();
}

void DesktopNotificationService::RequestPermission(std::function<void(NotificationPermissionResult)> done) {
    if (done) done(NotificationPermissionResult::Granted);
}

void DesktopNotificationService::Present(const LocalNotification& n) {
    if (_presenter && _presenter->Show(n.title, n.body)) return;
    Log::Info("[Notification]: {} - {}", n.title, n.body);
}

void DesktopNotificationService::Poll() {
    if (_presenter) _presenter->Update();
    if (_pending.empty()) return;
    const std::int64_t now = _clock();
    std::vector<LocalNotification> due;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->fireTimeUnix > now) {
            ++it;
            continue;
        }
        due.push_back(*it);
        if (it->repeatIntervalSeconds) {
            const std::int64_t step = *it->repeatIntervalSeconds;
            it->fireTimeUnix += ((now - it->fireTimeUnix) / step + 1) * step;
            ++it;
        } else {
            it = _pending.erase(it);
        }
    }
    if (due.empty()) return;
    Save();
    for (const auto& n : due) Present(n);
}

} // namespace Engine
