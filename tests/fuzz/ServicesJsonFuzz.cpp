// services.json is the player's own file: anything in it gives settings, never a crash.
#include "game/shell/composition/ServiceSettings.h"

#include <cmath>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto settings = Frostmere::ServiceSettings::Parse({reinterpret_cast<const char*>(data), size}, "services.json");
    if (!std::isfinite(settings.startupTimeoutSeconds) || settings.startupTimeoutSeconds < 0) __builtin_trap();
    return 0;
}
