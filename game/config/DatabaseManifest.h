#pragma once
// Builds the registry's data set list from the shipped data: content/data/manifest.json lists
// every data set with its file, kind and remote identity.
//
//   { "dataSets": [
//     { "id": "Levels", "kind": "csv", "file": "Levels.csv", "separator": "comma",
//       "keys": ["SceneName", "AddedInVersion"], "remoteFileName": "Levels", "remoteFeatureName": "levels" },
//     { "id": "ReviewMode", "kind": "json", "file": "ReviewMode.json", "recordType": "ReviewModeRemoteData" } ] }
//
// "separator" is "comma", "tab" or "semicolon"; without it the header line decides.
#include "game/config/DatabaseDataSets.h"
#include "game/config/JsonDataSetTypes.h"

#include <filesystem>
#include <string_view>

namespace Frostmere::Runtime::Database {

class DatabaseManifest {
public:
    static constexpr std::string_view FileName = "manifest.json";

    // Every entry that can be read, in manifest order; a broken entry is logged and left out, and
    // a missing or broken manifest gives an empty list.
    static DatabaseDataSets Load(const std::filesystem::path& dataFolder, const JsonDataSetTypes& types = {});
    // The same from a manifest text (files still read from `dataFolder`).
    static DatabaseDataSets Parse(std::string_view manifest, const std::filesystem::path& dataFolder,
                                  const JsonDataSetTypes& types = {});
};

} // namespace Frostmere::Runtime::Database
