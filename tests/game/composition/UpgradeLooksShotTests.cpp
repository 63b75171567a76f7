// The upgrades' looks in the whole game, drawn headless: the menu's cards with their pictures, a
// completed slingshot cycle filmed on its way to the new poles, the slingshot at its second look
// and the booster's second look on the rider. The pictures land in the build folder.
#include "WholeGameShots.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

#include "game/economy/ui/UpgradeCardIcons.h"
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/run/GameManager.h"
#include "game/run/SlingshotLook.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/booster/RocketBoosterUpgradable.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/IGameFlow.h"

#include <functional>

namespace {

using namespace Frostmere;

class UpgradeLooksShots : public CompositionTest::WholeGameShots {
protected:
    void SetUp() override {
        width = 1280, height = 720;
        Launch();
        if (renderer && renderer->HasContext()) renderer->SetDrawing(false);
    }
    void Shoot(const char* name) {
        renderer->SetDrawing(true);
        Frames(2);
        Shot(name);
        renderer->SetDrawing(false);
    }
    void Until(const std::function<bool()>& done) {
        for (int i = 0; i < 1200 && !done(); ++i) Frames(1);
        EXPECT_TRUE(done()) << "still waiting after twenty seconds";
    }
    template <typename T>
    T* Find() {
        std::vector<T*> all;
        game->FindComponents(all, true);
        return all.empty() ? nullptr : all.front();
    }
};

TEST_F(UpgradeLooksShots, TheCardsAShowcaseAndTheSecondLooks) {
    auto& flow = container->Resolve<UI::IGameFlow>();
    auto& upgrades = container->Resolve<UpgradesManager>();
    container->Resolve<Currencies>().Coins().SetValue(100000, true, true);
    std::vector<UI::UpgradeCardIcons*> pictures;
    game->FindComponents(pictures, true);
    EXPECT_EQ(pictures.size(), 4u) << "one on each card of the row";
    // After the first launch the menu shows its cards.
    auto* attempts = dynamic_cast<AttemptTracker*>(&container->Resolve<IAttemptTracker>());
    ASSERT_NE(attempts, nullptr);
    attempts->OnRunStarted();
    flow.SetState(GameState::Shop, false);
    Frames(30);
    flow.SetState(GameState::Menu, false);
    Frames(60);
    Shoot("menu_cards.png");

    // A completed slingshot cycle: the view blends to the new poles, which appear with their effects.
    UpgradePrefsInt& slingshot = *upgrades.Slingshot();
    slingshot.SetValue(5, false, true);
    auto* look = Find<SlingshotLook>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->Level(), 0);
    ASSERT_TRUE(slingshot.Purchase(CurrencyType::Soft, {}, "shots", "mainMenu"));
    EXPECT_EQ(flow.CurrentState(), GameState::LevelUp);
    EXPECT_EQ(look->Level(), 1);
    Frames(45); // the new poles are in and the window is about to show
    EXPECT_TRUE(look->CurrentInfo()->GetGameObject().ActiveSelf());
    Shoot("showcase_slingshot.png");
    Until([&] { return flow.CurrentState() == GameState::Menu; });
    UI::UpgradeCardIcons* card = nullptr;
    for (auto* p : pictures)
        if (p->upgradeType == UpgradeType::Slingshot) card = p;
    ASSERT_NE(card, nullptr);
    Frames(120); // the menu is back and its card has changed its picture
    EXPECT_EQ(card->Level(), 1);
    EXPECT_FALSE(card->HoldsCycle());
    Shoot("menu_cards_after.png");

    flow.SetState(GameState::Slingshot, false);
    Frames(60);
    Shoot("slingshot_level_2.png");

    // The booster's second look is announced and filmed too; the rockets ride on the rider's back.
    flow.SetState(GameState::Menu, false);
    Frames(60);
    UpgradePrefsInt& booster = *upgrades.Booster();
    ASSERT_TRUE(booster.Purchase(CurrencyType::Soft, {}, "shots", "mainMenu"));
    auto* rockets = Find<RocketBoosterUpgradable>();
    ASSERT_NE(rockets, nullptr);
    EXPECT_EQ(rockets->Level(), 2);
    EXPECT_EQ(flow.CurrentState(), GameState::LevelUp);
    Frames(45);
    EXPECT_EQ(rockets->CurrentUpgrade()->rockets.size(), 4u);
    Shoot("showcase_rockets.png");
    Until([&] { return flow.CurrentState() == GameState::Menu; });
}

} // namespace
