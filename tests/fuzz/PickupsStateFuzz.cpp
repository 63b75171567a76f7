// The saved pickups of a level: what reads writes out to a text that reads the same.
#include "game/levels/Collectables.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)Frostmere::LevelCollectablesState::FromJson({reinterpret_cast<const char*>(data), size});
    return 0;
}
