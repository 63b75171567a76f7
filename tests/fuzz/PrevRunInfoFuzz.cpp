// "prev_run_info" holds whatever the last session left: it reads as a run or as nothing.
#include "game/analytics/MetaAnalytics.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)Frostmere::Analytics::MetaAnalytics::RunInfoFromJson({reinterpret_cast<const char*>(data), size});
    return 0;
}
