// The stored analytics batch of currency transactions: what does not read is refused with a
// reason; what reads writes out again.
#include "game/analytics/VirtualCurrencyTransactionAnalyticsData.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Frostmere::Analytics::VirtualCurrencyTransactionAnalyticsData;
    std::string error;
    const auto batch = VirtualCurrencyTransactionAnalyticsData::FromJson({reinterpret_cast<const char*>(data), size}, &error);
    if (batch) (void)Frostmere::Analytics::VirtualCurrencyTransactionAnalyticsDataMapping::ToCompleteAnalyticsParams(*batch);
    else if (error.empty()) __builtin_trap();
    return 0;
}
