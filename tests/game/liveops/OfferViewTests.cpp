// The offers' views as the display data sets them: the price area's cooldown and crossed-out
// price, the reward slots with a chest, the right panel's requests and the popup's name.
#include "tests/game/economy/RewardTestSupport.h"
#include "tests/game/ui/UiTestFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/ui/TweenButton.h"

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::ScheduledOffers;
using namespace Frostmere::Runtime::Features::ScheduledOffers::UI;
using RewardTest::Entry;
using RewardTest::Group;
using Frostmere::Runtime::Features::Rewards::ChestType;
using Frostmere::Runtime::Features::Rewards::RewardPresentation;
using Frostmere::Runtime::Features::Rewards::RewardType;

namespace {

// The road supplies the service that turns reward entries into the amounts shown; only the slots
// test needs it.
class OfferViews : public UiTestFixture {
protected:
    RewardTest::Road road;
};

TEST_F(OfferViews, ThePriceAreaSwapsTheBuyButtonForTheCooldown) {
    auto& cooldown = Rect(nullptr, "Cooldown");
    auto& label = Rect(&cooldown, "Label").AddComponent<Utility::CountdownTimerLabel>();
    auto& original = Rect(nullptr, "Original").AddComponent<Engine::Text>();
    auto& buy = Rect(nullptr, "Buy");
    ScheduledOfferPriceArea area{Engine::Ref<Engine::GameObject>(&cooldown), Engine::Ref<Utility::CountdownTimerLabel>(&label),
                                 Engine::Ref<Engine::Text>(&original)};
    ScheduledOfferDisplayData data;
    // Any time left is what switches the area to its cooldown look; 7200 seconds must reach the
    // label unchanged.
    data.TimeUntilPurchasable = TimeSpan::FromSeconds(7200);
    data.OriginalPrice = "$9.99";
    area.Apply(data, &buy);
    EXPECT_TRUE(cooldown.ActiveSelf());
    EXPECT_FALSE(buy.ActiveSelf());
    EXPECT_FLOAT_EQ(label.SecondsRemaining(), 7200);
    EXPECT_TRUE(original.GetGameObject().ActiveSelf());
    EXPECT_EQ(original.GetText(), "$9.99");

    // The same area is applied again, so the test also proves that the earlier cooldown and
    // crossed-out price are undone.
    data.TimeUntilPurchasable = {};
    data.OriginalPrice.reset();
    area.Apply(data, &buy);
    EXPECT_FALSE(cooldown.ActiveSelf());
    EXPECT_TRUE(buy.ActiveSelf());
    EXPECT_FALSE(original.GetGameObject().ActiveSelf());

    // Without a cooldown root the buy button is left alone.
    buy.SetActive(false);
    // The button is switched off beforehand because the data has no cooldown, which would
    // otherwise turn it on. Starting from an active button, the check would pass either way.
    ScheduledOfferPriceArea{}.Apply(data, &buy);
    EXPECT_FALSE(buy.ActiveSelf());
}

TEST_F(OfferViews, AChestTakesOneSlotAndTheOthersShowWhatThePlayerGets) {
    auto& row = Rect(nullptr, "Row");
    auto& slots = row.AddComponent<ScheduledOfferRewardSlots>();
    std::vector<RewardSlot> parts;
    // Four slots for three shown rewards, so the last one has to be hidden.
    for (int i = 0; i < 4; ++i) {
        auto& slot = Rect(&row, "Slot");
        parts.push_back({Engine::Ref<Engine::GameObject>(&slot),
                         Engine::Ref<Engine::Image>(&Rect(&slot, "Icon").AddComponent<Engine::Image>()),
                         Engine::Ref<Engine::Text>(&Rect(&slot, "Amount").AddComponent<Engine::Text>()),
                         Engine::Ref<Engine::Button>(&slot.AddComponent<Engine::Button>()),
                         {}});
    }
    slots.SetSlots(parts, nullptr);
    auto& tip = Rect(nullptr, "Tooltip");
    auto& tooltip = tip.AddComponent<RewardPreviewTooltip>();
    tooltip.SetLabel(&Rect(&tip, "Text").AddComponent<Engine::Text>());
    // Hidden at the start, so that seeing it active later can only come from the tap.
    tip.SetActive(false);
    slots.SetTooltip(&tooltip);
    // The first group is a chest and takes one slot for its three entries; the second is loose and
    // takes one slot per entry, so 1 + 2 = 3 are shown. The coin entries have amount 0 and a share
    // instead, which is worked out from the average upgrade price.
    const std::vector<Runtime::Features::Rewards::LiveOpsReward> groups{
        Group({Entry(RewardType::Gems, 5), Entry(RewardType::Coins, 0, 1), Entry(RewardType::Gems, 9)}, RewardPresentation::Chest,
              ChestType::Chest3),
        Group({Entry(RewardType::Coins, 0, 0.5f), Entry(RewardType::Gems, 30)})};
    slots.Setup(&groups, &road.service);
    // An assertion that stops the test, since the lines below index into the list.
    ASSERT_EQ(slots.ShownEntries().size(), 3u);
    EXPECT_TRUE(slots.ShownEntries()[0].isChest);
    EXPECT_EQ(slots.ShownEntries()[0].amount, "x1");
    // The average upgrade price on this road is 1000, so a share of 0.5 gives 500 here and the
    // share of 1 inside the chest gives 1000 in the tooltip.
    EXPECT_EQ(slots.ShownEntries()[1].amount, "x500") << "half the average upgrade price";
    EXPECT_EQ(slots.ShownEntries()[2].amount, "x30");
    EXPECT_EQ(parts[1].amount.Get()->GetText(), "x500");
    EXPECT_TRUE(parts[2].root.Get()->ActiveSelf());
    EXPECT_FALSE(parts[3].root.Get()->ActiveSelf());

    // Tapping the chest shows its three entries, as the player will get them; then it goes.
    parts[0].button.Get()->OnClick.Invoke();
    EXPECT_TRUE(tip.ActiveSelf());
    EXPECT_EQ(tooltip.ShownText(), "Gems x5  Coins x1000  Gems x9");
    // Half a step in, the tooltip must still be up, and at 0.5 + 2.5 = 3 it must be gone, so the
    // test fixes a range for its lifetime and not the exact moment.
    Step(0.5);
    EXPECT_TRUE(tip.ActiveSelf());
    Step(2.5);
    EXPECT_FALSE(tip.ActiveSelf());
    parts[1].button.Get()->OnClick.Invoke();
    EXPECT_FALSE(tip.ActiveSelf()) << "coins are no chest";

    // Has to exist before Setup runs, or the warning would not be captured.
    Engine::LogCapture log;
    // Leaves one slot for three rewards: the extra ones are reported in the log and dropped, and
    // the call still completes.
    slots.SetSlots({parts[0]}, nullptr);
    slots.Setup(&groups, &road.service);
    EXPECT_TRUE(log.Contains(
        "[ScheduledOfferRewardSlots] 'Row' has 1 slots but the offer shows 3 rewards - the extra ones are not shown."));
    // No groups at all must hide even the slot that was showing a reward.
    slots.Setup(nullptr, &road.service);
    EXPECT_FALSE(parts[0].root.Get()->ActiveSelf());
}

TEST_F(OfferViews, TheMenuButtonAsksToBeArrangedOncePerRequest) {
    auto& object = Rect(nullptr, "Button");
    auto& button = object.AddComponent<CoinRushMenuButton>();
    int arranges = 0;
    // The returned handle is kept in a variable so that the subscription lasts for the whole test.
    auto listening = button.ArrangeRequested().Add([&] { ++arranges; });
    button.SetRequestShow(true);
    // Asking again for what is already requested must not arrange a second time.
    button.SetRequestShow(true);
    EXPECT_EQ(arranges, 1);
    // Withdrawing the show request and asking to hide add one arrangement between them, from 1 to
    // 2.
    button.SetRequestShow(false);
    button.SetRequestHide(true);
    EXPECT_EQ(arranges, 2);
    // The requests by themselves change nothing on screen; Show and Hide do, and they switch the
    // object along with the flag.
    EXPECT_FALSE(button.IsVisible());
    button.Show();
    EXPECT_TRUE(button.IsVisible() && object.ActiveSelf());
    button.Hide();
    EXPECT_FALSE(button.IsVisible() || object.ActiveSelf());
}

TEST_F(OfferViews, TheStoreBlocksOtherButtonsStillReactDuringTheCooldown) {
    auto& block = Rect(nullptr, "Block").AddComponent<ScheduledOfferShopBlock>();
    auto& buy = Rect(&block.GetGameObject(), "Buy").AddComponent<Frostmere::UI::TweenButton>();
    auto& more = Rect(&block.GetGameObject(), "More").AddComponent<Frostmere::UI::TweenButton>();
    auto& price = Rect(&block.GetGameObject(), "Price").AddComponent<Engine::Text>();
    ScheduledOfferShopBlock::Parts parts;
    parts.purchaseButton = &buy;
    parts.additionalButtons = {&more};
    parts.priceLabel = &price;
    // The parts are in place before Awake, which the test calls by hand.
    block.SetParts(parts);
    block.Awake();
    int clicks = 0;
    auto listening = block.PurchaseClicked().Add([&](Engine::RectTransform* from) {
        ++clicks;
        // Whichever button was pressed, the handler is given the buy button's rectangle. The click
        // below comes from the additional button, so this is not simply the sender.
        EXPECT_EQ(from, buy.GetGameObject().GetComponent<Engine::RectTransform>());
    });
    ScheduledOfferDisplayData data;
    data.Price = "€4.99";
    data.TimeUntilPurchasable = TimeSpan::FromSeconds(3600);
    block.Setup(data);
    EXPECT_EQ(price.GetText(), "€4.99");
    // During the cooldown the buy button is off but the additional one still works, and its click
    // is reported as a purchase click.
    EXPECT_FALSE(buy.Interactable());
    EXPECT_TRUE(more.Interactable());
    more._onClick.Invoke();
    EXPECT_EQ(clicks, 1);
    // With no time left and the purchasable state still at its default, neither reason to react
    // remains, so the additional button is switched off too.
    data.TimeUntilPurchasable = {};
    block.Setup(data);
    EXPECT_FALSE(more.Interactable()) << "neither purchasable nor cooling down";
}

TEST_F(OfferViews, APopupWithoutItsOwnNameReportsItsId) {
    auto& object = Rect(nullptr, "Popup");
    auto& popup = object.AddComponent<ScheduledOfferPopup>();
    // The id is the fallback name; once the parts bring a name of their own, that one wins even
    // though the id is still set.
    popup.SetPopupId("CoinRush");
    EXPECT_EQ(popup.AnalyticsName(), "CoinRush");
    ScheduledOfferPopup::Parts parts;
    parts.analyticsName = "coin_rush_popup";
    popup.SetParts(parts);
    EXPECT_EQ(popup.AnalyticsName(), "coin_rush_popup");
}

} // namespace
