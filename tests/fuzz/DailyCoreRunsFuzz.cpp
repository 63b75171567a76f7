// "daily_core_runs": the stored days and counts read as far as they are sound; what reads writes
// out to a text that reads the same.
#include "game/shell/counters/DailyCoreRunsService.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Frostmere::DailyCoreRunsService;
    const auto days = DailyCoreRunsService::Parse(std::string(reinterpret_cast<const char*>(data), size));
    const std::string text = DailyCoreRunsService::Serialize(days);
    if (DailyCoreRunsService::Serialize(DailyCoreRunsService::Parse(text)) != text) __builtin_trap();
    return 0;
}
