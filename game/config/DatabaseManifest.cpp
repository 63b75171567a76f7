/*
 * Turns a manifest into data sets: Load reads the text and hands it to Parse, which asks MakeEntry
 * for one data set per entry of the "dataSets" array. MakeEntry reads the entry's file from the
 * data folder and builds a CSV or a JSON data set according to its kind. An entry it cannot use
 * comes back as null and Parse drops it, so the other entries still load.
 */
#include "game/config/DatabaseManifest.h"

#include "engine/core/Log.h"
#include "game/config/DataSetConfigCSV.h"
#include "game/config/TextFile.h"

#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Database {
namespace {

// A missing member and one of another type both read as empty text: "id": 5 gives "" where a bare
// get would throw.
std::string Text(const nlohmann::json& entry, const char* name) {
    const auto it = entry.find(name);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Judges the spelling alone. "sub/Levels.csv" passes, while "a/../b.csv" fails because any ".."
// part is refused, even one that would stay in the folder.
bool IsPlainFileName(const std::string& file) {
    const std::filesystem::path path(file);
    // Joining the data folder with an absolute path would drop the folder and use that path by
    // itself.
    if (file.empty() || path.is_absolute()) return false;
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

std::shared_ptr<DataSetConfig> MakeEntry(const nlohmann::json& entry, const std::filesystem::path& dataFolder,
                                         const JsonDataSetTypes& types) {
    if (!entry.is_object()) {
        Engine::Log::Error("[DatabaseManifest] An entry is not an object; skipped.");
        return nullptr;
    }
    const std::string id = Text(entry, "id");
    const std::string kind = Text(entry, "kind");
    const std::string file = Text(entry, "file");
    if (!IsPlainFileName(file)) {
        Engine::Log::Error("[DatabaseManifest] Data set '{}' names no usable file; skipped.", id);
        return nullptr;
    }
    std::string error;
    const auto text = TextFile::Read(dataFolder / file, error);
    if (!text) {
        Engine::Log::Error("[DatabaseManifest] Cannot read '{}' for data set '{}': {}; skipped.", file, id, error);
        return nullptr;
    }
    const std::string remoteFileName = Text(entry, "remoteFileName");
    const std::string remoteFeatureName = Text(entry, "remoteFeatureName");

    std::shared_ptr<DataSetConfig> dataSet;
    if (kind == "csv") {
        std::vector<std::string> keys;
        if (const auto it = entry.find("keys"); it != entry.end() && it->is_array())
            for (const auto& key : *it)
                if (key.is_string()) keys.push_back(key.get<std::string>());
        const std::string separator = Text(entry, "separator");
        EDataSetSeparatorType type;
        // Without a known separator name only the header line is examined: "a;b\r\n1;2" passes on
        // "a;b". Text with no line break is passed whole, since substr accepts npos as a length.
        if (separator == "tab") type = EDataSetSeparatorType::Tsv;
        else if (separator == "semicolon") type = EDataSetSeparatorType::Semicolon;
        else if (separator == "comma") type = EDataSetSeparatorType::Csv;
        else type = DataSetConfigCSV::DetectSeparator(std::string_view(*text).substr(0, text->find_first_of("\r\n")));
        dataSet = std::make_shared<DataSetConfigCSV>(id, remoteFileName, remoteFeatureName, *text, type, std::move(keys));
    } else if (kind == "json") {
        // The braces fill JsonDataSetIdentity in member order. All three are strings, so a swapped
        // pair would still compile.
        dataSet = types.Create(Text(entry, "recordType"), {id, remoteFileName, remoteFeatureName}, *text);
    } else {
        Engine::Log::Error("[DatabaseManifest] Data set '{}' has an unknown kind '{}'; skipped.", id, kind);
        return nullptr;
    }
    // The name comes from the file and not from the id: "sub/Levels.csv" gives "Levels".
    dataSet->SetName(std::filesystem::path(file).stem().string());
    return dataSet;
}

} // namespace

DatabaseDataSets DatabaseManifest::Load(const std::filesystem::path& dataFolder, const JsonDataSetTypes& types) {
    std::string error;
    const auto text = TextFile::Read(dataFolder / FileName, error);
    if (!text) {
        Engine::Log::Error("[DatabaseManifest] Cannot read the data set manifest in '{}': {}", dataFolder.string(), error);
        return {};
    }
    return Parse(*text, dataFolder, types);
}

DatabaseDataSets DatabaseManifest::Parse(std::string_view manifest, const std::filesystem::path& dataFolder,
                                         const JsonDataSetTypes& types) {
    DatabaseDataSets dataSets;
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the test below.
    const nlohmann::json json = nlohmann::json::parse(manifest, nullptr, false);
    const auto list = json.is_object() ? json.find("dataSets") : json.end();
    // The object test comes first so that the iterator is compared and dereferenced only when it
    // belongs to this object.
    if (!json.is_object() || list == json.end() || !list->is_array()) {
        Engine::Log::Error("[DatabaseManifest] The data set manifest is not valid; no data sets.");
        return dataSets;
    }
    for (const auto& entry : *list)
        if (auto dataSet = MakeEntry(entry, dataFolder, types)) dataSets.Add(std::move(dataSet));
    return dataSets;
}

} // namespace Frostmere::Runtime::Database
