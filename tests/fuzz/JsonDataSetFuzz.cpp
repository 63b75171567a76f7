// Any text as a JSON data set's remote document, as a generic document and as the remote
// configuration: the readers never crash and a bad document leaves the shipped record.
#include "engine/core/Log.h"
#include "engine/remoteconfig/RemoteConfigService.h"
#include "game/config/DataSetConfigJson.h"
#include "game/config/JsonDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Frostmere::Runtime::Database;

namespace {

// One input is decoded once and the resulting text goes to a typed record reader, a generic
// document reader and the remote configuration parser in turn. Entry and Record give the typed
// reader a nested shape, so wrong types and missing keys can turn up at two depths.
struct Entry {
    int Type = 0;
    int Amount = 0;
    float Percentage = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Entry, Type, Amount, Percentage)

struct Record {
    static constexpr const char* TypeName = "Record";
    bool IsEnabled = false;
    int MinLevel = 2;
    std::string StartDate;
    std::vector<Entry> Rewards;
    std::vector<int> SpecialDays{4, 10, 17};
};
// A key missing from the JSON takes its value from a default-constructed Record: without MinLevel
// the result is 2, without SpecialDays it is 4, 10, 17.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Record, IsEnabled, MinLevel, StartDate, Rewards, SpecialDays)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Engine::Log::SetConsole(false);
        return true;
    }();
    (void)quiet;
    const std::string text = TextFile::Decode(std::string_view(reinterpret_cast<const char*>(data), size));

    if (auto record = DataSetConfigJson<Record>::Parse("Fuzz", text)) {
        // dump() throws on a string that is not valid UTF-8 and nothing here catches it, so broken
        // bytes surviving in StartDate would end the run.
        const nlohmann::json back = *record;
        (void)back.dump();
    }
    if (auto document = DataSetConfigJson<JsonDocument>::Parse("Fuzz", text)) {
        if (!document->Value.is_object()) std::abort();
    }
    std::string error;
    if (auto values = Engine::RemoteConfigService::ParseDocument(text, error))
        for (const auto& [name, value] : *values) (void)name, (void)value;
    return 0;
}
