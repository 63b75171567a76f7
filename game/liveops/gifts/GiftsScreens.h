#pragma once
// The gifts' views, built into the game's interface while the scene is assembled.

namespace Engine {
class GameObject;
}
namespace Frostmere::UI {
class ScreenKit;
}
namespace Frostmere::Runtime::Features::WinterGiftTrail::UI {
class WinterGiftTrailCalendarPopup;
class WinterGiftTrailIntroPopup;
class WinterGiftTrailMenuButton;
class WinterGiftTrailMissedDaysPopup;
} // namespace Frostmere::Runtime::Features::WinterGiftTrail::UI
namespace Frostmere::Runtime::Features::WelcomeBackGift::UI {
class WelcomeBackGiftPopup;
}

namespace Frostmere::Runtime::Features::Gifts {

// The popups, built under the popup manager's layer (the screens' tests build them alone).
WinterGiftTrail::UI::WinterGiftTrailCalendarPopup& BuildCalendarPopup(Frostmere::UI::ScreenKit& kit, Engine::GameObject& layer);
WinterGiftTrail::UI::WinterGiftTrailMissedDaysPopup& BuildMissedDaysPopup(Frostmere::UI::ScreenKit& kit,
                                                                          Engine::GameObject& layer);
WelcomeBackGift::UI::WelcomeBackGiftPopup& BuildWelcomeBackPopup(Frostmere::UI::ScreenKit& kit, Engine::GameObject& layer);

struct GiftsViews {
    WinterGiftTrail::UI::WinterGiftTrailIntroPopup& intro;
    WinterGiftTrail::UI::WinterGiftTrailCalendarPopup& calendar;
    WinterGiftTrail::UI::WinterGiftTrailMissedDaysPopup& missedDays;
    WinterGiftTrail::UI::WinterGiftTrailMenuButton& menuButton;
    WelcomeBackGift::UI::WelcomeBackGiftPopup& welcomeBack;
};

// The calendar's three popups and the welcome-back popup under the popup layer, the calendar's
// button on the main menu's right panel.
GiftsViews BuildGiftsScreens(Frostmere::UI::ScreenKit& kit, Engine::GameObject& popupLayer, Engine::GameObject& offersArea);

} // namespace Frostmere::Runtime::Features::Gifts
