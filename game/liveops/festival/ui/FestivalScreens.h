#pragma once
// The festival's views, built into the game's interface while the scene is assembled: the pass's
// popup, its two introductions and the last-chance popup under the popup layer, the gate's button
// on the main menu's right panel and the pass's panel on the menu.
#include "game/liveops/festival/EventPassController.h"
#include "game/liveops/festival/ui/FestivalViews.h"

#include <string>

namespace Engine {
class GameObject;
}
namespace Frostmere::UI {
class MenuMainUI;
class PopupBase;
class PopupManager;
class ScreenKit;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::Features::LiveOps {

struct FestivalViews {
    EventPass::UI::FarmFestPopup& main;
    EventPass::UI::FarmFestIntroPopup& introRewards;
    EventPass::UI::FarmFestIntroPopup& introWithSkin;
    EventPass::UI::FarmFestLeavingPopup& leaving;
    FarmFestV2::UI::FarmFestV2MenuButton& menuButton;
    EventPass::UI::FarmFestMainWidget& mainWidget;
};

FestivalViews BuildFestivalScreens(Frostmere::UI::ScreenKit& kit, Engine::GameObject& popupLayer,
                                   Frostmere::UI::MenuMainUI& menu);

// The festival's popups under the names its remote data gives them (which introduction, which
// last-chance popup): a name that names none of them finds nothing.
class FestivalPopupsByName final : public EventPass::UI::IFestivalPopups {
public:
    explicit FestivalPopupsByName(const FestivalViews& views) : _views(views) {}
    EventPass::UI::FarmFestPopup* Festival(const std::string& id) const override;
    EventPass::UI::FarmFestIntroPopup* Intro(const std::string& id) const override;
    EventPass::UI::FarmFestLeavingPopup* Leaving(const std::string& id) const override;

private:
    const FestivalViews _views;
};

// The festival's popups as the event pass shows them.
EventPass::EventPassViews PassViewsOf(const FestivalViews& views);

} // namespace Frostmere::Runtime::Features::LiveOps
