#pragma once
// The pickups' scene-file types: "CurrencyCollectable", "GiftCurrencyCollectable",
// "BoosterCollectable" and "MagnetCollectable".
namespace Engine {
class ComponentRegistry;
}

namespace Frostmere::Runtime::Features::Collectables {

void RegisterCollectables(Engine::ComponentRegistry& registry);

} // namespace Frostmere::Runtime::Features::Collectables
