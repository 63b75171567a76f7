// The stored date-time, round-trip date and version texts: each parses or is refused, and what
// parses formats back to a text that parses to the same value.
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/types/Version.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Frostmere;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto date = LocalStorage::ParseDateTime(text)) {
        auto again = LocalStorage::ParseDateTime(LocalStorage::FormatDateTime(*date));
        if (!again || again->Ticks() != date->Ticks()) __builtin_trap();
    }
    (void)DateTime::ParseRoundTrip(text);
    if (auto version = Version::TryParse(text)) {
        auto again = Version::TryParse(version->ToString());
        if (!again || !(*again == *version)) __builtin_trap();
    }
    return 0;
}
