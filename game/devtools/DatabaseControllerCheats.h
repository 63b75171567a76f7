#pragma once
// The panel's page "AB": for every data set that a remote file can replace, whether that file
// was applied at start-up, with the file's text on demand. The status is taken once, when the
// data registry has built every data set.
#include "game/devtools/ICheatCategory.h"

#include "engine/core/Connection.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Frostmere::Runtime::Database {
class DataSetConfig;
}

namespace Frostmere::Runtime::CheatsAB {

class DatabaseControllerCheats final : public Cheats::ICheatCategory {
public:
    struct RemoteFileEntry {
        std::string FileName;
        std::string Status;
        std::optional<std::string> Content;
    };
    // What the page reads: the registry's data sets, remote values and download folder.
    struct Sources {
        std::function<const std::vector<std::shared_ptr<Database::DataSetConfig>>&()> dataSets;
        std::function<std::string(const std::string& name)> remoteValue;
        std::filesystem::path downloadFolder;
    };

    // Subscribes to the registry's initialisation (see DatabaseControllerCheats.cpp).
    DatabaseControllerCheats();
    DatabaseControllerCheats(const DatabaseControllerCheats&) = delete;
    DatabaseControllerCheats& operator=(const DatabaseControllerCheats&) = delete;

    const std::string& Name() const override { return _name; }
    void Begin() override {}
    void End() override {}
    void DrawCategory() override;

    void CollectRemoteFileStatus(const Sources& sources);
    const std::vector<RemoteFileEntry>& RemoteFileLog() const { return _remoteFileLog; }
    bool IsExpanded(const std::string& fileName) const { return _expandedRemoteFiles.count(fileName) != 0; }
    void ToggleExpanded(const std::string& fileName);

private:
    void OnInitialized();

    std::string _name = "AB";
    std::vector<RemoteFileEntry> _remoteFileLog;
    std::set<std::string> _expandedRemoteFiles;
    Engine::Connection _subscription;
};

} // namespace Frostmere::Runtime::CheatsAB
