#pragma once
// The shipped skins and sleds: their shop data and the procedural look each one is built from.
#include "game/economy/customization/Catalogues.h"

namespace Frostmere {
class Currencies;
}

namespace Frostmere::Customization {

std::vector<SkinLook> ShippedSkinLooks();
std::vector<SledLook> ShippedSledLooks();
std::vector<std::unique_ptr<SkinData>> ShippedSkins(const Currencies& currencies);
std::vector<std::unique_ptr<SledData>> ShippedSleds(const Currencies& currencies);

} // namespace Frostmere::Customization
