// Any text, as a shipped table or a remote replacement, with remote field values on top: the
// reader never crashes and always leaves a table behind.
#include "engine/core/Log.h"
#include "engine/remoteconfig/IRemoteConfig.h"
#include "game/config/DataSetConfigCSV.h"
#include "game/config/TextFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Frostmere::Runtime::Database;

namespace {

// Answers every field override with the same text, so overrides of every cell are exercised.
class EchoRemoteConfig final : public Engine::IRemoteConfig {
public:
    std::string value;
    std::filesystem::path folder;
    bool IsReady() const override { return true; }
    Engine::Connection SubscribeReady(ReadyCallback) override { return {}; }
    std::string GetValue(std::string_view) const override { return value; }
    const std::filesystem::path& DownloadFolder() const override { return folder; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Engine::Log::SetConsole(false);
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    const auto separator = static_cast<EDataSetSeparatorType>(data[0] % 4);
    const std::string text = TextFile::Decode(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    // Keys come from the text's own header so that cells map to columns.
    const auto lines = TextFile::SplitLines(text);
    std::vector<std::string> keys;
    if (!lines.empty()) {
        auto header = DataSetConfigCSV::Split(lines.front(), DataSetConfigCSV::SeparatorChar(separator));
        for (size_t i = 1; i < header.size() && keys.size() < 8; ++i) keys.push_back(header[i]);
    }
    DataSetConfigCSV csv("Fuzz", "Fuzz", "fuzz", text, separator, keys);
    EchoRemoteConfig remote;
    remote.value = lines.size() > 1 ? lines[1] : "";
    csv.InitData(&remote);
    const DataCSV* table = csv.GetCsvData();
    if (!table) std::abort();
    for (const auto& item : table->GetAllKeys())
        for (const auto& key : keys) {
            (void)table->GetInt(item, key);
            (void)table->GetFloat(item, key);
            (void)table->GetBool(item, key);
            (void)table->GetString(item, key);
        }
    return 0;
}
