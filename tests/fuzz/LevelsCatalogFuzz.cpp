// The content catalog and the saved pickups come from outside: neither may crash the game.
#include "engine/assets/AssetCatalog.h"
#include "game/levels/Collectables.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto catalog = Engine::AssetCatalog::Parse(text)) {
        for (const auto& address : catalog->AddressesWithLabel("levels"))
            if (const auto* entry = catalog->Find(address))
                for (const auto& file : entry->files)
                    if (!Engine::AssetCatalog::IsSafePath(file.path)) __builtin_trap();
    }
    (void)Frostmere::LevelCollectablesState::FromJson(text);
    return 0;
}
