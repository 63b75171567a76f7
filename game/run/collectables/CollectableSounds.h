#pragma once
// The pickups' sounds, made once from the game's synthesised clips and shared by every pickup.
#include <string_view>

namespace Frostmere {
class AudioClipAsset;
}

namespace Frostmere::Runtime::Features::Collectables {

class CollectableSounds {
public:
    // Null for a name the synthesiser does not know.
    static AudioClipAsset* Get(std::string_view name);
};

} // namespace Frostmere::Runtime::Features::Collectables
