// The universal purchase button: free, currency and video ways, its validity, and its outcomes.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/store/Adverts.h"
#include "game/store/UniversalPurchaseButton.h"
#include "game/ui/UIManager.h"

#include "../shell/ShellTestSupport.h"
#include "AdvertFakes.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Store;
using Type = UniversalPurchaseButton::PurchaseType;

namespace {

class PurchaseButton : public ::testing::Test {
protected:
    ShellTest::TempStorage storage;
    Engine::Runtime runtime;
    Currency coins{"_coins", "Coins"};
    InstantAdverts adverts;
    // The video manager is built from adverts, so adverts has to be declared before it. Tests
    // change the fake's fields and the manager sees the change.
    RewardedVideosManager videos{adverts, {}};
    UI::UIManager* ui = nullptr;
    UniversalPurchaseButton* button = nullptr;
    std::vector<std::string> storeOpened;
    std::vector<std::pair<bool, Type>> outcomes;
    std::vector<CurrencyTransactionEvent> spends;
    Engine::GameObject* loading = nullptr;
    Engine::GameObject* available = nullptr;
    Engine::Connection heard = EventBus<CurrencyTransactionEvent>::Register(
        this,
        std::function<void(const CurrencyTransactionEvent&)>([this](const CurrencyTransactionEvent& e) { spends.push_back(e); }));

    void SetUp() override {
        auto& scene = runtime.Scenes().CreateScene("Game");
        ui = &scene.CreateObject("UI").AddComponent<UI::UIManager>();
        ui->SetStoreActivation([this](const std::string& source) { storeOpened.push_back(source); });
        auto& o = scene.CreateObject("Upgrade");
        loading = &scene.CreateObject("Loading");
        available = &scene.CreateObject("Available");
        button = &o.AddComponent<UniversalPurchaseButton>();
        button->Construct(ui, &videos);
        // Left at its defaults, this entry is the free way. It is also the type a button has
        // before SetCurrencyType is called, as the last test shows by tapping straight away.
        UniversalPurchaseButton::PriceInfo free;
        UniversalPurchaseButton::PriceInfo currency;
        currency.purchaseType = Type::Currency;
        currency.currency = &coins;
        currency.price = 100;
        // Only the currency entry asks for the store on failure. That is why a failed video
        // further down leaves storeOpened empty, while a failed payment records one opening.
        currency.showStoreOnFail = true;
        UniversalPurchaseButton::PriceInfo rv;
        rv.purchaseType = Type::Rv;
        rv.rvAvailableContent = available;
        rv.rvLoadingContent = loading;
        // The video entry has to stay last: the test for a missing way removes it with pop_back.
        button->priceInfos = {free, currency, rv};
        button->OnPurchaseSucceed.AddPersistentListener([this](Type t) { outcomes.push_back({true, t}); });
        button->OnPurchaseFailed.AddPersistentListener([this](Type t) { outcomes.push_back({false, t}); });
        runtime.Frame(1.0 / 60);
    }
};

} // namespace

TEST_F(PurchaseButton, ACurrencyButtonFollowsTheBalanceAndPaysOnce) {
    button->SetCurrencyType(Type::Currency);
    EXPECT_FALSE(button->ValidatePrice());
    // Exactly the price is enough: 100 coins against a price of 100 turn the button valid, and
    // paying leaves 0.
    coins.AddValue(100, false);
    EXPECT_TRUE(button->ValidatePrice());
    button->Tap(nullptr);
    EXPECT_EQ(coins.Value(), 0);
    // An ASSERT, because the lines below index the first spend and must not run on an empty list.
    ASSERT_EQ(spends.size(), 1u);
    EXPECT_EQ(spends[0].transactionType, TransactionType::spend);
    EXPECT_EQ(spends[0].transactionReason, "Purchase");
    EXPECT_EQ(spends[0].buttonName, "PurchaseButton");
    EXPECT_EQ(spends[0].location, "Purchase");
    // Cannot pay: the failure, no spend, and the store opens as asked.
    button->Tap(nullptr);
    // The balance was 0 against a price of 100, so the second tap must not take the coins below
    // zero or report a transaction. The spend count stays at the 1 from the first tap.
    EXPECT_EQ(spends.size(), 1u);
    EXPECT_EQ(outcomes, (std::vector<std::pair<bool, Type>>{{true, Type::Currency}, {false, Type::Currency}}));
    EXPECT_EQ(storeOpened, std::vector<std::string>{"button_click"});
}

TEST_F(PurchaseButton, AVideoButtonWaitsForAVideoAndARefusalStaysSilent) {
    // Adverts go off before the type is chosen, so the button shows its loading content from the
    // moment it becomes a video button.
    adverts.SetOn(false);
    button->SetCurrencyType(Type::Rv);
    EXPECT_TRUE(loading->ActiveSelf());
    EXPECT_FALSE(available->ActiveSelf());
    button->Tap(nullptr);
    EXPECT_TRUE(outcomes.empty()) << "a refused video: no event at all";
    // The field is written directly, so no call tells the button about it. It has to notice the
    // ready video by itself in the next frame.
    adverts.on = true;
    runtime.Frame(1.0 / 60);
    EXPECT_TRUE(available->ActiveSelf()) << "turns valid by itself once a video is ready";
    button->Tap(nullptr);
    // The video still starts but is not watched to its end, and that does count as a failure. Of
    // the three taps the refused one leaves no outcome, the watched one a success and this one a
    // failure.
    adverts.watched = false;
    button->Tap(nullptr);
    EXPECT_EQ(outcomes, (std::vector<std::pair<bool, Type>>{{true, Type::Rv}, {false, Type::Rv}}));
    EXPECT_TRUE(storeOpened.empty());
}

TEST_F(PurchaseButton, FreeSucceedsAndAMissingWayChangesNothing) {
    button->Tap(nullptr);
    // Removes the video entry from the list. Choosing that type must then keep the current one and
    // raise no outcome, so the only record is the free success from the first tap.
    button->priceInfos.pop_back();
    button->SetCurrencyType(Type::Rv);
    EXPECT_EQ(button->CurrentType(), Type::Free);
    EXPECT_EQ(outcomes, (std::vector<std::pair<bool, Type>>{{true, Type::Free}}));
}
