/*
 * Builds a list of remote files with their status and text when the data registry reports that it
 * is initialised, and draws that list as the page. OnInitialized wraps the registry's data sets,
 * remote values and download folder in a Sources; CollectRemoteFileStatus works from that alone,
 * so it can also be called with other sources. Drawing reads only the stored entries. Which files
 * are expanded is kept apart, by file name, so rebuilding the list leaves it alone.
 */
#include "game/devtools/DatabaseControllerCheats.h"

#include "engine/core/Log.h"
#include "engine/remoteconfig/IRemoteConfig.h"
#include "game/config/DataSetConfig.h"
#include "game/config/DatabaseController.h"
#include "game/devtools/CheatManager.h"
#include "game/devtools/RemoteFileReader.h"

#include <nlohmann/json.hpp>

#include <map>
#include <unordered_set>

namespace Frostmere::Runtime::CheatsAB {

using Cheats::CheatManager;
using Database::DatabaseController;

DatabaseControllerCheats::DatabaseControllerCheats() {
    Engine::Log::Info("[DatabaseControllerCheats] Normal Launch Applied.");
    _subscription = DatabaseController::SubscribeInitialized([this] { OnInitialized(); });
}

void DatabaseControllerCheats::OnInitialized() {
    // Dropping the subscription here makes this a one-time callback: the log keeps the state found
    // at start-up.
    _subscription.Release();
    Sources sources;
    sources.dataSets = []() -> const std::vector<std::shared_ptr<Database::DataSetConfig>>& {
        return DatabaseController::DataSets();
    };
    const Engine::IRemoteConfig* remote = DatabaseController::RemoteConfig();
    // Without a remote config every name reads as empty, which the collector takes as nothing
    // listed.
    sources.remoteValue = [remote](const std::string& name) { return remote ? remote->GetValue(name) : std::string(); };
    if (remote) sources.downloadFolder = remote->DownloadFolder();
    CollectRemoteFileStatus(sources);
}

void DatabaseControllerCheats::CollectRemoteFileStatus(const Sources& sources) {
    _remoteFileLog.clear();
    const auto& dataSets = sources.dataSets();
    std::vector<std::string> features;
    std::unordered_set<std::string> seen;
    for (const auto& dataSet : dataSets) {
        const std::string& feature = dataSet->RemoteFeatureName();
        // Several data sets may name the same feature; its value is fetched and parsed once, in
        // the order of first appearance.
        if (!feature.empty() && seen.insert(feature).second) features.push_back(feature);
    }
    std::map<std::string, std::string> paths;
    for (const std::string& feature : features) {
        const std::string value = sources.remoteValue("fileConfig_" + feature);
        if (value.empty()) continue;
        std::string error;
        const auto parsed = RemoteFileReader::ParseFileConfig(value, error);
        if (!parsed) {
            // A value that does not parse costs only its own feature; the files of the others are
            // still collected.
            Engine::Log::Warning("[DatabaseControllerCheats] Failed to parse remote config for {}: {}", feature, error);
            continue;
        }
        // When two features list the same file name, the later one's path wins.
        for (const auto& [fileName, path] : *parsed) paths.insert_or_assign(fileName, path);
    }
    for (const auto& dataSet : dataSets) {
        const std::string& fileName = dataSet->RemoteFileName();
        if (fileName.empty()) continue;
        RemoteFileEntry entry{fileName, "", std::nullopt};
        // An override is tested before the response, so it is reported even when the file is
        // listed too. Without parsed data the entry has no content and is drawn without a button.
        if (dataSet->IsCheatOverride()) {
            entry.Status = "Cheat override";
            if (const nlohmann::json* parsed = dataSet->ParsedDataBoxed())
                entry.Content = RemoteFileReader::Printable(parsed->dump(2));
        } else if (const auto listed = paths.find(fileName); listed == paths.end()) {
            entry.Status = "Not in response";
        } else {
            RemoteFileReader::Refusal refusal = RemoteFileReader::Refusal::None;
            // Any refusal shows as "File not found", but only one other than Missing is logged,
            // since a file that is simply absent needs no explanation.
            if (!RemoteFileReader::Resolve(sources.downloadFolder, listed->second, refusal)) {
                entry.Status = "File not found";
                if (refusal != RemoteFileReader::Refusal::Missing)
                    Engine::Log::Warning("[DatabaseControllerCheats] Not reading '{}' for {}: {}", listed->second, fileName,
                                         RemoteFileReader::Describe(refusal));
            } else {
                entry.Status = "Applied";
                // A failed read keeps the status "Applied" and puts the reason where the text
                // would be.
                const auto read = RemoteFileReader::Read(sources.downloadFolder, listed->second);
                entry.Content = read.refusal == RemoteFileReader::Refusal::None
                                    ? read.text
                                    : "<Failed to read file: " + std::string(RemoteFileReader::Describe(read.refusal)) + ">";
            }
        }
        _remoteFileLog.push_back(std::move(entry));
    }
}

void DatabaseControllerCheats::ToggleExpanded(const std::string& fileName) {
    // erase returns how many names it removed: 1 means the file was expanded and is now collapsed,
    // 0 means it must be added.
    if (!_expandedRemoteFiles.erase(fileName)) _expandedRemoteFiles.insert(fileName);
}

void DatabaseControllerCheats::DrawCategory() {
    if (_remoteFileLog.empty()) return;
    CheatManager::SectionHeader("Remote Files:");
    CheatManager::Space(6);
    for (const RemoteFileEntry& entry : _remoteFileLog) {
        const bool good = entry.Status == "Applied" || entry.Status == "Cheat override";
        const std::string title = std::string(good ? "\xE2\x9C\x93" : "\xE2\x9C\x97") + "  " + entry.FileName; // ✓ ✗
        CheatManager::CardBegin();
        if (!entry.Content) {
            CheatManager::Label(title);
            CheatManager::Label(entry.Status);
        } else {
            // Read before the button, so a click changes what is drawn from the next pass on.
            const bool expanded = IsExpanded(entry.FileName);
            if (CheatManager::Button(title, 44)) ToggleExpanded(entry.FileName);
            CheatManager::Label(entry.Status);
            if (expanded) {
                CheatManager::Space(5);
                CheatManager::Label(*entry.Content);
                CheatManager::Space(5);
                if (CheatManager::Button("Log Data", 44))
                    Engine::Log::Info("[DatabaseControllerCheats] {}:\n{}", entry.FileName, *entry.Content);
            }
        }
        CheatManager::CardEnd();
        CheatManager::Space(4);
    }
}

} // namespace Frostmere::Runtime::CheatsAB
