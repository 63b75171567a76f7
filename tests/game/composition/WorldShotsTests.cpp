// The world drawn headless in the whole game: the far ridges that the backdrop camera draws
// behind the hill, a level's blade grass and the ticket sparkles round the rider on the launch
// screen. Each is seen by what the frame loses when it is switched off.
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/levels/ILevelsManager.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/ITicketMultiplierService.h"
#include "game/world/MultiplierParticleEffect.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupManager.h"
#include "game/world/ParallaxCamera.h"
#include "game/world/grass/GrassRenderers.h"
#include "WholeGameShots.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace Frostmere;

class WorldShots : public CompositionTest::WholeGameShots {
protected:
    void SetUp() override {
        width = 960, height = 540;
        Launch();
    }
    void LoadLevel(const char* name) {
        auto& levels = container->Resolve<Runtime::Features::Levels::ILevelsManager>();
        levels.LoadLevel(name);
        for (int i = 0; i < 1200 && !(levels.IsLevelLoaded() && levels.CurrentLevelInfo().SceneName == name); ++i) Frames(1);
        ASSERT_TRUE(levels.IsLevelLoaded() && levels.CurrentLevelInfo().SceneName == name) << name;
        Frames(60);
    }
    // The menu's view of the slingshot, with no popup in front.
    void MenuView() {
        auto& popups = container->Resolve<UI::PopupManager>();
        for (int i = 0; i < 10 && popups.CurrentPopup(); ++i) {
            popups.ClearQueue();
            popups.Close(*popups.CurrentPopup());
            Frames(40);
        }
        Frames(30);
    }
    std::vector<std::uint8_t> Pixels() {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadPixels(rgba, w, h));
        return rgba;
    }
    // The share of the frame that changes when `off` switches a piece off.
    double ShareDrawnBy(const std::function<void(bool)>& show) {
        const auto with = Pixels();
        show(false);
        Frames(2);
        const auto without = Pixels();
        show(true);
        Frames(2);
        if (with.size() != without.size() || with.empty()) return 0;
        std::size_t changed = 0;
        for (std::size_t i = 0; i + 3 < with.size(); i += 4)
            if (std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) + std::abs(with[i + 2] - without[i + 2]) >
                24)
                ++changed;
        return static_cast<double>(changed) / static_cast<double>(with.size() / 4);
    }
};

TEST_F(WorldShots, TheFarRidgesStandBehindTheHillAndBarelyMove) {
    LoadLevel("level_1");
    MenuView();
    auto* parallax = game->FindComponent<ParallaxCamera>(true);
    ASSERT_NE(parallax, nullptr);
    auto* main = parallax->_referenceCamera.Get();
    ASSERT_NE(main, nullptr);
    // It follows the main camera at its share of the travel, looking the same way.
    const auto& from = main->GetTransform();
    const auto& to = parallax->GetTransform();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(to.Position()[axis], from.Position()[axis] * parallax->_parallax[axis], 0.01f) << axis;
    EXPECT_GT(glm::dot(to.Forward(), from.Forward()), 0.999f);
    // The main camera keeps the backdrop's sky and draws the hill over it.
    EXPECT_EQ(main->clearFlags, Engine::CameraClear::DepthOnly);
    auto* backdrop = game->Find("Cameras/Backdrop");
    ASSERT_NE(backdrop, nullptr);
    Shot("backdrop-ridges.png");
    EXPECT_GT(ShareDrawnBy([&](bool on) { backdrop->SetActive(on); }), 0.002) << "no ridge shows over the hill";
}

TEST_F(WorldShots, ALevelWithBladeGrassDrawsItsBlades) {
    LoadLevel("level_3");
    std::vector<GrassBladeRenderer*> blades;
    for (const auto& root : runtime.Scenes().GetSceneByName("level_3")->RootObjects())
        root->GetComponentsInChildren(blades, true);
    ASSERT_FALSE(blades.empty()) << "level 3 has no blade grass";
    int count = 0;
    for (auto* b : blades) count += b->BladeCount();
    EXPECT_GT(count, 1000);
    MenuView();
    Shot("level-blade-grass.png");
    EXPECT_GT(ShareDrawnBy([&](bool on) {
                  for (auto* b : blades) b->SetEnabled(on);
              }),
              0.005)
        << "no blade shows";
}

TEST_F(WorldShots, TheTicketSparklesShowRoundTheRiderOnTheLaunchScreen) {
    // Level 3, where the tickets come in, after a first run, betting four tickets' worth.
    LoadLevel("level_3");
    MenuView();
    dynamic_cast<AttemptTracker&>(container->Resolve<IAttemptTracker>()).OnRunStarted();
    container->Resolve<Currencies>().Tickets().SetValue(90, true, true);
    container->Resolve<UI::IGameFlow>().SetState(GameState::Slingshot, false);
    Frames(30);
    auto& bets = container->Resolve<UI::ITicketMultiplierService>();
    while (bets.CanIncrease()) bets.Increase();
    Frames(90);
    auto* sparkles = game->FindComponent<MultiplierParticleEffect>(true);
    ASSERT_NE(sparkles, nullptr);
    ASSERT_TRUE(sparkles->GetGameObject().ActiveInHierarchy());
    EXPECT_GE(sparkles->Multiplier(), 3);
    Shot("launch-ticket-sparkles.png");
    EXPECT_GT(ShareDrawnBy([&](bool on) { sparkles->GetGameObject().SetActive(on); }), 0.0005) << "no sparkle shows";
}

} // namespace
