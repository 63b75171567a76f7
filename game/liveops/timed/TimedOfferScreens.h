#pragma once
// The chain offer's, the piggy bank's and Black Friday's views, built into the game's interface
// while the scene is assembled: popups under the popup layer, buttons on the main menu's right
// panel, the bank's ticket at the menu's edge and Black Friday's block in the store.
#include "game/liveops/blackfriday/BlackFriday.h"
#include "game/liveops/chain/ChainOffer.h"
#include "game/liveops/piggy/PiggyBank.h"

namespace Engine {
class GameObject;
}
namespace Frostmere {
class Currency;
}
namespace Frostmere::Store {
class ShopBlockKit;
}
namespace Frostmere::UI {
class MenuMainUI;
class ScreenKit;
class UIManager;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::Features::BlackFriday::UI {
class BlackFridayShopBlock;
}

namespace Frostmere::Runtime::Features::TimedOffers {

struct TimedOfferScreenViews {
    ChainOffer::ChainOfferViews chain;
    Piggybank::PiggyBankViews piggy;
    BlackFriday::BlackFridayViews blackFriday;
};

TimedOfferScreenViews BuildTimedOfferScreens(Frostmere::UI::ScreenKit& kit, Engine::GameObject& popupLayer,
                                             Frostmere::UI::MenuMainUI& menu, Frostmere::UI::UIManager& ui, Currency& tickets);
// Black Friday's block among the store's offers, after the scheduled offers'.
BlackFriday::UI::BlackFridayShopBlock& BuildBlackFridayShopBlock(Store::ShopBlockKit& blocks);

} // namespace Frostmere::Runtime::Features::TimedOffers
