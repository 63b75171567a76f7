// The slingshot in the whole game: a bought slingshot upgrade that completes its cycle plays the
// showcase, whose poles burst as they arrive and whose rope sparkles once on; the ticket
// multiplier's sparkles round the rider come with the launch screen and grow with its value.
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/levels/ILevelsManager.h"
#include "game/run/SlingshotLook.h"
#include "game/ui/SlingshotUI.h"
#include "game/ui/ITicketMultiplierService.h"
#include "game/world/MultiplierParticleEffect.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/ui/IGameFlow.h"
#include "WholeGameFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Frostmere;

class SlingshotLookJoins : public CompositionTest::WholeGame {};

TEST_F(SlingshotLookJoins, ANewLookBurstsAtItsPolesAndAlongItsRope) {
    container->Resolve<Currencies>().Coins().SetValue(100000, true, true);
    auto& upgrades = container->Resolve<UpgradesManager>();
    UpgradePrefsInt& slingshot = *upgrades.Slingshot();
    slingshot.SetValue(5, false, true);
    auto* look = game->FindComponent<SlingshotLook>(true);
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(look->Level(), 0);
    auto* next = look->At(1);
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->PoleParticles.size(), 2u);
    ASSERT_EQ(next->RopeParticles.size(), 1u);
    Engine::GameObject* slingshotLook = next->GetGameObject().Parent()->Parent();

    ASSERT_TRUE(slingshot.Purchase(CurrencyType::Soft, {}, "check", "mainMenu"));
    EXPECT_EQ(container->Resolve<UI::IGameFlow>().CurrentState(), GameState::LevelUp);
    auto sparkling = [](const std::vector<Engine::Ref<Engine::ParticleSystem>>& systems) {
        std::size_t n = 0;
        for (auto& s : systems) n += s ? s->ParticleCount() : 0;
        return n;
    };
    ASSERT_TRUE(FramesUntil([&] { return sparkling(next->PoleParticles) > 0; }, 120)) << "the poles never burst";
    for (auto& pole : next->PoleParticles)
        EXPECT_EQ(pole->GetGameObject().Parent(), slingshotLook) << "the bursts show beside the poles that go";
    ASSERT_TRUE(FramesUntil([&] { return sparkling(next->RopeParticles) > 0; }, 120)) << "the rope never sparkled";
    EXPECT_TRUE(next->GetGameObject().ActiveSelf());
}

// The launch screen's ticket widget keeps the sparkles round the rider in step: they show with the
// screen, burst and thicken when the player bets more tickets, and go when the screen does.
TEST_F(SlingshotLookJoins, TheTicketSparklesGrowWithTheMultiplierWhileTheLaunchScreenIsUp) {
    // On level 3, where the tickets come in, after a first run and with tickets enough for a double bet.
    auto& levels = container->Resolve<Runtime::Features::Levels::ILevelsManager>();
    for (int i = 0; i < 2; ++i) levels.SetNextLevel();
    ASSERT_TRUE(FramesUntil([&] { return levels.IsLevelLoaded() && levels.CurrentLevelInfo().SceneName == "level_3"; }, 1200));
    dynamic_cast<AttemptTracker&>(container->Resolve<IAttemptTracker>()).OnRunStarted();
    container->Resolve<Currencies>().Tickets().SetValue(40, true, true);
    auto* sparkles = game->FindComponent<MultiplierParticleEffect>(true);
    ASSERT_NE(sparkles, nullptr);
    auto* widget = game->FindComponent<UI::TicketMultiplierWidget>(true);
    ASSERT_NE(widget, nullptr);
    auto& flow = container->Resolve<UI::IGameFlow>();
    flow.SetState(GameState::Slingshot, false);
    Frames(30);
    ASSERT_TRUE(widget->IsActiveAndEnabled());
    EXPECT_EQ(widget->SelectedEffect(), sparkles) << "the widget keeps its own glow, not the rider's sparkles";
    EXPECT_TRUE(sparkles->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(sparkles->Multiplier(), 1);
    auto* glow = sparkles->particles.at(0).Particle.Get();
    ASSERT_NE(glow, nullptr);
    const float calm = glow->emission.rateOverTime;

    // The widget's plus, by its service (a second whole game in one process has no haptics to press with).
    auto& bets = container->Resolve<UI::ITicketMultiplierService>();
    ASSERT_TRUE(bets.CanIncrease());
    bets.Increase();
    Frames(10);
    EXPECT_EQ(sparkles->Multiplier(), 2);
    EXPECT_EQ(sparkles->UpgradeCount(), 1) << "no burst at the step up";
    EXPECT_GT(glow->emission.rateOverTime, calm);

    flow.SetState(GameState::Menu, false);
    Frames(30);
    EXPECT_FALSE(sparkles->GetGameObject().ActiveInHierarchy()) << "the sparkles stay with the launch screen gone";
    EXPECT_EQ(glow->emission.rateOverTime, calm) << "the made look is not written back";
}

} // namespace
