#pragma once
// The procedural looks of the catalogue items: what the rider and sled models are built from.
#include <array>
#include <cstdint>
#include <string>

namespace Frostmere::Customization {

using Rgb = std::array<float, 3>;

enum class HatShape : std::int32_t { Beanie, Bobble, Cone, TopHat, Helmet, Crown, Ears, Hood };
enum class Accessory : std::int32_t { None, Scarf, Goggles, Cape, Backpack, Headphones, Antlers, Wings };

struct SkinLook {
    std::string id; // the template address
    Rgb coat{}, trim{}, face{}, hat{};
    HatShape hatShape = HatShape::Beanie;
    Accessory accessory = Accessory::None;
    float bodyScale = 1.0f; // a stockier or slimmer rider
};

enum class SledShape : std::int32_t { Classic, Toboggan, Racer, Saucer, Bobsled, Rocket };

struct SledLook {
    std::string id;
    Rgb deck{}, runners{}, accent{};
    SledShape shape = SledShape::Classic;
    float length = 1.6f, width = 0.8f;
    bool curledFront = true;
    bool hasPropeller = false;
    std::int32_t stripes = 0;
};

} // namespace Frostmere::Customization
