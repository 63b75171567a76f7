#pragma once
// Builds the gifts' views into the game's interface when the scope injects it: the calendar's
// three popups and its right-panel button, and the welcome-back popup.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

namespace Engine {
class GameObject;
}
namespace Frostmere::UI {
class ScreenKit;
}
namespace Frostmere::Runtime::Features::WinterGiftTrail::UI {
class WinterGiftTrailCalendarPopup;
class WinterGiftTrailMissedDaysPopup;
} // namespace Frostmere::Runtime::Features::WinterGiftTrail::UI
namespace Frostmere::Runtime::Features::WelcomeBackGift::UI {
class WelcomeBackGiftPopup;
}

namespace Frostmere::Runtime::Features::Gifts {

// The popups, built under the popup manager's layer (the screens' tests build them alone).
WinterGiftTrail::UI::WinterGiftTrailCalendarPopup& BuildCalendarPopup(Frostmere::UI::ScreenKit& kit, Engine::GameObject& layer);
WinterGiftTrail::UI::WinterGiftTrailMissedDaysPopup& BuildMissedDaysPopup(Frostmere::UI::ScreenKit& kit, Engine::GameObject& layer);
WelcomeBackGift::UI::WelcomeBackGiftPopup& BuildWelcomeBackPopup(Frostmere::UI::ScreenKit& kit, Engine::GameObject& layer);

class GiftsScreens final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "GiftsScreens"; }
    void Inject(Engine::Container& container) override;

private:
    bool _built = false;
};

} // namespace Frostmere::Runtime::Features::Gifts
