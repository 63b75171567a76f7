#pragma once
// The conversion offers' views, built into the game's interface while the scene is assembled: the
// booster's, the legacy booster's, the comeback deal's and the limited offer's popups under the
// popup layer, the limited offer's and the deal's buttons on the main menu's right panel.
namespace Engine {
class GameObject;
}
namespace Frostmere {
class Currencies;
class LimitedOfferPopUp;
} // namespace Frostmere
namespace Frostmere::UI {
class ScreenKit;
}

namespace Frostmere::Store {

class BoosterOfferPopup;
class LimitedOfferButton;
class OfferPopupView;
class RepurchaseOfferPopup;
class ProductCatalog;
class RepurchaseOfferButton;

struct ConversionOfferViews {
    static constexpr const char* BoosterPopupId = "DoubleBoosterConsumable";
    static constexpr const char* LegacyPopupId = "DoubleRocketBooster";
    static constexpr const char* RepurchasePopupId = "RepurchaseOffer";
    static constexpr const char* LimitedPopupId = "LimitedOffer";
    BoosterOfferPopup& boosterPopup;
    OfferPopupView& legacyPopup;
    RepurchaseOfferPopup& repurchasePopup;
    LimitedOfferPopUp& limitedPopup;
    LimitedOfferButton& limitedButton;
    RepurchaseOfferButton& dealButton;
};

ConversionOfferViews BuildConversionOfferScreens(UI::ScreenKit& kit, Engine::GameObject& popupLayer,
                                                 Engine::GameObject& offersArea, const Currencies& currencies,
                                                 ProductCatalog& catalog);

} // namespace Frostmere::Store
