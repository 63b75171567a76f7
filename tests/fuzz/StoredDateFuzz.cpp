// Whatever a saved date text holds, reading it in any culture gives a date on the calendar or none.
#include "game/shell/clocks/CultureDateTime.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view culture : {"", "en-US", "de-DE", "ja-JP"}) {
        const auto value = Frostmere::ParseCultureDateTime(text, culture);
        if (value && !Frostmere::DateTime::IsValidTicks(value->Ticks())) std::abort();
    }
    if (const auto value = Frostmere::DateTime::ParseRoundTrip(text); value && !Frostmere::DateTime::IsValidTicks(value->Ticks()))
        std::abort();
    return 0;
}
