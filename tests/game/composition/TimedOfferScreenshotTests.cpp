// The chain offer's, the piggy bank's and Black Friday's popups in the whole game, drawn headless
// on a Friday inside all three windows. The pictures land in the build folder for a look; the
// checks keep what the pictures need.
#include "WholeGameShots.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/liveops/blackfriday/BlackFridayController.h"
#include "game/liveops/chain/ChainOfferController.h"
#include "game/liveops/piggy/PiggyBankController.h"
#include "game/liveops/blackfriday/ui/BlackFridayViews.h"
#include "game/liveops/chain/ui/ChainOfferViews.h"
#include "game/liveops/piggy/ui/PiggyBankViews.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/ui/PopupManager.h"

namespace {

using namespace Frostmere::Runtime::Features;

class TimedOfferShots : public CompositionTest::WholeGameShots {
protected:
    void SetUp() override {
        // Friday 27 November 2026: Black Friday's first day, a chain weekend, a piggy bank week.
        Frostmere::DeviceClock::SetSource([] { return *Frostmere::DateTime::ParseRoundTrip("2026-11-27T10:00:00Z"); });
        CompositionTest::WholeGameShots::SetUp();
    }
    void TearDown() override {
        CompositionTest::WholeGameShots::TearDown();
        Frostmere::DeviceClock::SetSource({});
    }
    Frostmere::UI::PopupManager& Popups() { return container->Resolve<Frostmere::UI::PopupManager>(); }
    template <typename T>
    T& Popup(const char* id) {
        T* popup = Popups().GetPopup<T>(id);
        EXPECT_NE(popup, nullptr) << id;
        return *popup;
    }
    void CloseAll() {
        for (int i = 0; i < 8 && Popups().CurrentPopup(); ++i) {
            Popups().Close(*Popups().CurrentPopup());
            Frames(30);
        }
        ASSERT_EQ(Popups().CurrentPopup(), nullptr);
    }
};

TEST_F(TimedOfferShots, EachOffersPopupOnScreen) {
    auto& chain = container->Resolve<ChainOffer::ChainOfferController>();
    EXPECT_TRUE(chain.IsScheduleActive());
    auto& chainPopup = Popup<ChainOffer::UI::ChainOfferPopup>("ChainOffer");
    AsPlayer([&] { chain.OnMenuButtonClick(); });
    Frames(40);
    EXPECT_TRUE(chainPopup.IsShownInScene());
    ASSERT_EQ(chainPopup.SlotOrder().size(), 3u);
    Shot("chain-offer-popup.png");
    CloseAll();

    auto& bank = container->Resolve<Piggybank::PiggyBankController>();
    ASSERT_TRUE(bank.IsActive());
    container->Resolve<Piggybank::PiggyBankService>().AddTickets(24);
    AsPlayer([&] { bank.OnMenuButtonClick(); });
    Frames(300); // past the first-time explanation's delay and its reveal
    auto& piggyPopup = Popup<Piggybank::UI::PiggyBankPopup>("PiggyBank");
    EXPECT_TRUE(piggyPopup.IsInfoOpen());
    Shot("piggy-bank-info.png");
    CloseAll();
    AsPlayer([&] { bank.OnMenuButtonClick(); });
    Frames(40);
    EXPECT_FALSE(piggyPopup.IsInfoOpen());
    Shot("piggy-bank-popup.png");
    CloseAll();

    // The bank's reward follows the player's purchase of it.
    AsPlayer([&] {
        container->Resolve<Piggybank::PiggyBankRewardScreenController>().Show(40, "chest", true, "star",
                                                                              "The golden bank is open!");
    });
    Frames(40);
    Shot("piggy-bank-reward.png");
    auto& reward = Popup<Piggybank::UI::PiggyBankRewardScreen>("PiggyBankReward");
    auto* tap = reward.GetGameObject().FindChild("Tap");
    ASSERT_NE(tap, nullptr);
    AsPlayer([&] { tap->GetComponent<Engine::Button>()->Press(); });
    Frames(50); // the penguin shakes
    Shot("piggy-bank-reward-shake.png");
    Frames(215); // it bursts, the tickets go home, the next bank pops up
    EXPECT_TRUE(reward.GetGameObject().FindChild("NextLevel")->ActiveSelf());
    Shot("piggy-bank-reward-next-level.png");
    CloseAll();

    auto& blackFriday = container->Resolve<BlackFriday::BlackFridayController>();
    auto& bfPopup = Popup<BlackFriday::UI::BlackFridayPopup>("BlackFriday");
    // A new player is below the offer's level: the picture shows the cards as they sell.
    auto data = blackFriday.GetDisplayData();
    EXPECT_FALSE(data.BuyAllPrice.empty());
    data.Offers[0].PurchaseCount = 1;
    data.RemainingPurchases = 2;
    for (auto& card : data.Offers) card.CanPurchase = true;
    data.CanBuyAll = true;
    bfPopup.Setup(data);
    AsPlayer([&] { bfPopup.Show("test"); }); // as its menu button would
    Frames(40);
    EXPECT_TRUE(bfPopup.GetGameObject().ActiveInHierarchy());
    const auto text = [&](const char* path) {
        auto* o = bfPopup.GetGameObject().FindChild(path);
        auto* label = o ? o->GetComponent<Engine::Text>() : nullptr;
        return label ? label->GetText() : std::string("(no label ") + path + ")";
    };
    // The percent as a plain number beside its sign, and the takes left in words.
    ASSERT_GT(data.BuyAllDiscountPercent, 0);
    EXPECT_EQ(text("BuyAll/Discount"), std::to_string(data.BuyAllDiscountPercent));
    EXPECT_EQ(text("Remaining"), "Available to purchase 2 times.");
    Shot("black-friday-popup.png");
    data.RemainingPurchases = 0;
    data.IsOutOfStock = true;
    bfPopup.Setup(data);
    Frames(10);
    Shot("black-friday-sold-out.png");
    EXPECT_EQ(text("Remaining"), "No purchases left in this offer.");
    // Without a price from the store, the buy-all card shows its placeholder.
    data.BuyAllPrice.clear();
    data.IsOutOfStock = false;
    data.RemainingPurchases = 1;
    bfPopup.Setup(data);
    EXPECT_EQ(bfPopup.GetGameObject().FindChild("BuyAll")->GetComponentInChildren<Engine::Text>(true)->GetText(), "$24.99");
    EXPECT_EQ(text("Remaining"), "Available to purchase 1 time.");
}

} // namespace
