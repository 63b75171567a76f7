#pragma once
// The rider and sled shop's screen, drawn by code: the tabs, the grid of cells, the preview of the
// chosen look on its stage and the buy buttons.
namespace Engine {
class GameObject;
class UiSystem;
} // namespace Engine

namespace Frostmere::UI {
class ScreenKit;
}

namespace Frostmere::UI::Shop {

class SkinsShopUI;

// Builds the shop under the screens' layer; its preview camera looks at `stage`.
SkinsShopUI& BuildSkinsShop(ScreenKit& kit, Engine::GameObject& layer, Engine::GameObject& stage, Engine::UiSystem* ui);

} // namespace Frostmere::UI::Shop
