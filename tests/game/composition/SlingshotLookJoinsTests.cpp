// The slingshot's new look coming in, in the whole game: a bought slingshot upgrade that completes
// its cycle plays the showcase, whose poles burst as they arrive and whose rope sparkles once on.
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/run/SlingshotLook.h"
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

} // namespace
