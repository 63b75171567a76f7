#pragma once
// The offers' views, built into the game's interface while the scene is assembled: a popup for
// each offer under the popup manager, a block for each scheduled offer at the head of the store's specials and a button
// for each on the main menu's right panel.
namespace Engine {
class GameObject;
}
namespace Frostmere::UI {
class ScreenKit;
}
namespace Frostmere::Store {
class IShopBlock;
class ShopBlockKit;
} // namespace Frostmere::Store
namespace Frostmere::Runtime::Features::DailyLoginReward {
struct DailyLoginRewardConfig;
namespace UI {
class DailyLoginRewardPopup;
}
} // namespace Frostmere::Runtime::Features::DailyLoginReward
namespace Frostmere::Runtime::Features::ScheduledOffers::UI {
class ChristmasOfferMenuButton;
class CoinRushMenuButton;
class DailyLoginRewardMenuButton;
class ScheduledOfferPopup;
class ScheduledOfferShopBlock;
} // namespace Frostmere::Runtime::Features::ScheduledOffers::UI

namespace Frostmere::Runtime::Features::LiveOps {

struct LiveOpsViews {
    ScheduledOffers::UI::ScheduledOfferPopup& christmasPopup;
    ScheduledOffers::UI::ScheduledOfferPopup& coinRushPopup;
    DailyLoginReward::UI::DailyLoginRewardPopup& dailyPopup;
    ScheduledOffers::UI::ScheduledOfferShopBlock& christmasBlock;
    ScheduledOffers::UI::ScheduledOfferShopBlock& coinRushBlock;
    Store::IShopBlock& christmasEntry; // the blocks in the store's list
    Store::IShopBlock& coinRushEntry;
    ScheduledOffers::UI::ChristmasOfferMenuButton& christmasButton;
    ScheduledOffers::UI::CoinRushMenuButton& coinRushButton;
    ScheduledOffers::UI::DailyLoginRewardMenuButton& dailyButton;
};

LiveOpsViews BuildLiveOpsScreens(Frostmere::UI::ScreenKit& kit, Engine::GameObject& popupLayer, Engine::GameObject& offersArea,
                                 Store::ShopBlockKit& blocks, const DailyLoginReward::DailyLoginRewardConfig& config);

} // namespace Frostmere::Runtime::Features::LiveOps
