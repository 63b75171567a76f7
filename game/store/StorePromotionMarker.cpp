/*
 * Hangs a red dot on the menu's store button and gives that button the component that shows or
 * hides the dot according to the currency packs.
 */
#include "game/store/StorePromotionMarker.h"

#include "game/store/PromotionAttentionNotification.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/WindowManager.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/ui/Image.h"

namespace Frostmere::Store {

void StorePromotionMarker::Inject(Engine::Container& container) {
    if (_built) return;
    // Set before the button is looked up, so a menu without one is not tried again on a later
    // call.
    _built = true;
    auto* menu = container.Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    Engine::GameObject* button = menu ? menu->StoreButton() : nullptr;
    if (!button) return;
    auto& kit = container.Resolve<UI::ScreenKit>();
    auto& dot = kit.Icon(*button, "Promotion", "circle", {34, 34}, UI::Palette::Red);
    UI::ScreenKit::Place(dot.GetGameObject(), {1, 1}, {-6, -2}, {34, 34}, {1, 1});
    auto& marker = dot.GetGameObject().AddComponent<UI::AttentionNotification>();
    marker.doRepeat = true;
    // The dot starts hidden. Refresh has the first say on it, after the component has its marker
    // and packs.
    dot.GetGameObject().SetActive(false);
    // On the button itself: it looks again each time the menu shows it.
    auto& promotion = button->AddComponent<Runtime::UI::PromotionAttentionNotification>();
    promotion._notification = &marker;
    promotion._packs = packs;
    promotion.Refresh();
}

} // namespace Frostmere::Store
