/*
 * Turns each analytics call into a Record, which Write sends as one JSON line to the open file
 * and, unless switched off, adds to the list in memory. A file that cannot be opened or written
 * costs only the lines: records are still kept. A mini-level's parameters are stored at its start
 * and repeated when it ends, so the start has to come first. The constructor also settles the
 * installation id, read from its file or newly made, before any listener can ask for it.
 */
#include "engine/services/AnalyticsSink.h"

#include "engine/core/Log.h"
#include "engine/storage/RecordFile.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <system_error>
#include <unistd.h>

namespace Engine {
namespace {

std::string NowText() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // time_t is formatted in whole seconds, so the milliseconds are added by hand and padded: 7 ms
    // is written as .007.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03d}Z", fmt::gmtime(system_clock::to_time_t(now)), static_cast<int>(ms.count()));
}

std::string NewInstallationId() {
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
    return fmt::format("{:016x}{:016x}", random(), random());
}

// Accepts just the form NewInstallationId makes, 32 lowercase hex digits. A trailing newline would
// make 33 characters and is refused.
bool IsInstallationId(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// MissionComplete and MissionFailed are given no id and store 0, so their lines leave it out.
bool HasId(AnalyticsSink::Kind kind) {
    return kind == AnalyticsSink::Kind::MissionStarted || kind == AnalyticsSink::Kind::MiniLevelStarted ||
           kind == AnalyticsSink::Kind::MiniLevelCompleted || kind == AnalyticsSink::Kind::MiniLevelFailed;
}

} // namespace

AnalyticsSink::AnalyticsSink(std::optional<std::filesystem::path> logsFolder,
                             std::optional<std::filesystem::path> installationIdFile) {
    if (logsFolder) {
        _path = *logsFolder / FileName;
        std::error_code ec;
        std::filesystem::create_directories(*logsFolder, ec);
        // O_APPEND puts each write at the file's end, keeping earlier lines; O_CLOEXEC keeps
        // programs started from this process from inheriting the descriptor.
        _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (_fd < 0)
            Log::Warning("[Analytics] Cannot open {} ({}); analytics stay in memory.", _path.string(), std::strerror(errno));
    }
    LoadInstallationId(installationIdFile);
}

AnalyticsSink::~AnalyticsSink() {
    if (_fd >= 0) ::close(_fd);
}

const char* AnalyticsSink::KindName(Kind kind) {
    switch (kind) {
    case Kind::Event: return "event";
    case Kind::UserProperty: return "user_property";
    case Kind::Attribution: return "attribution";
    case Kind::MissionStarted: return "mission_started";
    case Kind::MissionComplete: return "mission_complete";
    case Kind::MissionFailed: return "mission_failed";
    case Kind::MiniLevelStarted: return "minilevel_started";
    case Kind::MiniLevelCompleted: return "minilevel_completed";
    case Kind::MiniLevelFailed: return "minilevel_failed";
    }
    return "event";
}

// Empty time and name are left out. Mission 7 started without parameters gives
// {"type":"mission_started","id":7,"params":{}}.
std::string AnalyticsSink::ToLine(const Record& record, std::string_view time) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    if (!time.empty()) line["time"] = time;
    line["type"] = KindName(record.kind);
    if (!record.name.empty()) line["name"] = record.name;
    if (HasId(record.kind)) line["id"] = record.id;
    if (record.kind == Kind::UserProperty) {
        line["value"] = record.value;
    } else {
        // Parsed back so that params nests as an object; as a string it would be quoted and
        // escaped.
        line["params"] = nlohmann::ordered_json::parse(record.params.ToJson());
    }
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void AnalyticsSink::Write(Record record) {
    if (_fd >= 0) {
        const std::string line = ToLine(record, NowText()) + "\n";
        // One write per line: the kernel has the whole line or none of it once we return.
        std::size_t done = 0;
        // A write may take only part of the line, so the loop goes on from done. An interrupted
        // call is repeated, while 0 counts as a failure, since retrying it could loop forever.
        while (done < line.size()) {
            const ssize_t n = ::write(_fd, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                Log::WarningOnce("analytics-write", "[Analytics] Cannot write {} ({}); analytics stay in memory.", _path.string(),
                                 std::strerror(errno));
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    // Comes after the line is built, because the record is moved from.
    if (_keepRecords) _records.push_back(std::move(record));
}

void AnalyticsSink::LogEvent(std::string_view name, const AnalyticsParams& params) {
    Write({Kind::Event, std::string(name), {}, 0, params});
}

void AnalyticsSink::SetUserProperty(std::string_view name, std::string_view value) {
    Write({Kind::UserProperty, std::string(name), std::string(value), 0, {}});
}

void AnalyticsSink::Attribution(std::string_view name, const AnalyticsParams& params) {
    Write({Kind::Attribution, std::string(name), {}, 0, params});
}

void AnalyticsSink::MissionStarted(std::int32_t missionId, const AnalyticsParams& params) {
    Write({Kind::MissionStarted, {}, {}, missionId, params});
}

void AnalyticsSink::MissionComplete(const AnalyticsParams& params) { Write({Kind::MissionComplete, {}, {}, 0, params}); }

void AnalyticsSink::MissionFailed(const AnalyticsParams& params) { Write({Kind::MissionFailed, {}, {}, 0, params}); }

void AnalyticsSink::MiniLevelStarted(std::int32_t miniLevelId, std::shared_ptr<const AnalyticsParams> params) {
    // A null pointer stands for no parameters, so the dereference below holds. A second start
    // replaces the first, which then gets no end record.
    _miniLevelParams = params ? std::move(params) : std::make_shared<const AnalyticsParams>();
    _miniLevelId = miniLevelId;
    Write({Kind::MiniLevelStarted, {}, {}, miniLevelId, *_miniLevelParams});
}

// Copies the parameters kept at the start, then drops them. Without a start the record has empty
// parameters and the last id used, 0 at first.
void AnalyticsSink::EndMiniLevel(Kind kind) {
    AnalyticsParams params = _miniLevelParams ? *_miniLevelParams : AnalyticsParams{};
    Write({kind, {}, {}, _miniLevelId, std::move(params)});
    _miniLevelParams.reset();
}

void AnalyticsSink::MiniLevelCompleted() { EndMiniLevel(Kind::MiniLevelCompleted); }

void AnalyticsSink::MiniLevelFailed() { EndMiniLevel(Kind::MiniLevelFailed); }

int AnalyticsSink::AddInstallationIdListener(InstallationIdListener listener) {
    const int id = ++_nextListener;
    // The constructor has already set the id, so a listener hears it at once, before its own
    // number is returned to the caller.
    if (listener && !_installationId.empty()) listener(_installationId);
    _listeners.emplace(id, std::move(listener));
    return id;
}

void AnalyticsSink::RemoveInstallationIdListener(int id) { _listeners.erase(id); }

void AnalyticsSink::LoadInstallationId(const std::optional<std::filesystem::path>& file) {
    if (file) {
        const auto isGood = [](std::span<const std::uint8_t> bytes) {
            return IsInstallationId(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        };
        if (auto read = RecordFile::Read(*file, isGood)) {
            _installationId.assign(read->bytes.begin(), read->bytes.end());
            return;
        }
    }
    // Set before storing: if the write throws, the exception is caught below and the id still
    // serves this process, though the next run may make another.
    _installationId = NewInstallationId();
    if (!file) return;
    try {
        std::error_code ec;
        std::filesystem::create_directories(file->parent_path(), ec);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(_installationId.data());
        RecordFile::Write(*file, std::span<const std::uint8_t>(bytes, _installationId.size()));
    } catch (const std::exception& e) {
        Log::Warning("[Analytics] Cannot store the installation id: {}", e.what());
    }
}

} // namespace Engine
