#pragma once
// The desktop's analytics back end: every call becomes one JSON line in "analytics.jsonl" in the
// logs folder, written with a single append so that a crash loses at most the line being
// written. Every record is also kept in memory, where tests read it.
//
//     {"time":"2026-03-10T18:00:00.123Z","type":"event","name":"shopEntered","params":{...}}
#include "engine/services/IAnalyticsSink.h"

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace Engine {

class AnalyticsSink final : public IAnalyticsSink {
public:
    enum class Kind {
        Event,
        UserProperty,
        Attribution,
        MissionStarted,
        MissionComplete,
        MissionFailed,
        MiniLevelStarted,
        MiniLevelCompleted,
        MiniLevelFailed
    };
    struct Record {
        Kind kind = Kind::Event;
        std::string name;      // event, property or attribution name; empty for progression calls
        std::string value;     // user properties only
        std::int32_t id = 0;   // mission or mini-level id where the call has one
        AnalyticsParams params;
    };

    // No folder: memory only. The installation id is kept in installationIdFile when one is
    // given (made on first use), else a new one is made for the process.
    explicit AnalyticsSink(std::optional<std::filesystem::path> logsFolder = std::nullopt,
                           std::optional<std::filesystem::path> installationIdFile = std::nullopt);
    ~AnalyticsSink() override;
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    static constexpr const char* FileName = "analytics.jsonl";
    static const char* KindName(Kind kind);

    void LogEvent(std::string_view name, const AnalyticsParams& params) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;
    void Attribution(std::string_view name, const AnalyticsParams& params) override;
    void MissionStarted(std::int32_t missionId, const AnalyticsParams& params) override;
    void MissionComplete(const AnalyticsParams& params) override;
    void MissionFailed(const AnalyticsParams& params) override;
    void MiniLevelStarted(std::int32_t miniLevelId, std::shared_ptr<const AnalyticsParams> params) override;
    void MiniLevelCompleted() override;
    void MiniLevelFailed() override;
    int AddInstallationIdListener(InstallationIdListener listener) override;
    void RemoveInstallationIdListener(int id) override;

    // The game keeps no copies in memory; tests do (the default).
    void SetKeepRecords(bool keep) { _keepRecords = keep; }
    const std::vector<Record>& Records() const { return _records; }
    void ClearRecords() { _records.clear(); }
    const std::string& InstallationId() const { return _installationId; }
    // The path of the lines file; empty when memory only.
    const std::filesystem::path& FilePath() const { return _path; }

    // One record as its line (without the time and the newline); tests compare with it.
    static std::string ToLine(const Record& record, std::string_view time = {});

private:
    void Write(Record record);
    void EndMiniLevel(Kind kind);
    void LoadInstallationId(const std::optional<std::filesystem::path>& file);

    std::filesystem::path _path;
    int _fd = -1;
    std::vector<Record> _records;
    std::shared_ptr<const AnalyticsParams> _miniLevelParams;
    std::int32_t _miniLevelId = 0;
    std::string _installationId;
    std::map<int, InstallationIdListener> _listeners;
    int _nextListener = 0;
    bool _keepRecords = true;
};

} // namespace Engine
