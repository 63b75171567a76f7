// Whatever the time server answers, a parsed value is a usable date.
#include "game/shell/clocks/DateTime.h"
#include "game/shell/clocks/DefaultServerTimeFetcher.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto epoch = Frostmere::DefaultServerTimeFetcher::TryParseEpoch(body);
    if (epoch && (*epoch < 0 || !Frostmere::DateTime::FromUnixSeconds(*epoch))) std::abort();
    return 0;
}
