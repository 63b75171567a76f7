// The whole game rendered headless: a chest opened from the menu with its coins in the air and
// its notification prompt, and coins thrown on the hill flying to the counter. The pictures land
// in the build folder for a look; the checks keep the pieces where the pictures need them.
#include "WholeGameShots.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraComponents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/jobs/JobSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiInstall.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/economy/chests/ui/ChestScreens.h"
#include "game/economy/fountain/ItemFountainController.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/ui/PopupManager.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/counters/PlayerProvider.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;

class WholeGameShots : public CompositionTest::WholeGameShots {
protected:
    ItemFountain::ItemFountainController* FountainOf(const char* name) {
        std::vector<ItemFountain::ItemFountainController*> all;
        game->FindComponents(all, true);
        for (auto* fountain : all)
            if (fountain->GetGameObject().Name() == name) return fountain;
        return nullptr;
    }
};

TEST_F(WholeGameShots, AChestOpensWithItsCoinsInTheAir) {
    auto& service = container->Resolve<Chests::ChestOpeningService>();
    const auto* chest = service.FindChest("RegularChest");
    ASSERT_NE(chest, nullptr);
    auto& coins = container->Resolve<Currencies>().Coins();
    coins.m_countToSpawn = 3; // a generous fountain for the picture (the count is the currency's authored value)
    const int before = coins.Value();
    ASSERT_TRUE(service.Show(*chest, "menu_chest", {}, {}));
    Frames(30);
    Shot("chest-stage.png");
    auto* screen = [&]() -> Chests::UI::RegularRewardUI* { return game->FindComponent<Chests::UI::RegularRewardUI>(); }();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->GetGameObject().ActiveInHierarchy());
    screen->GetReward();
    EXPECT_GT(coins.Value(), before);
    Frames(60 + 24); // the spin, the lid, and the first pieces of the stream
    auto* fountain = FountainOf("CoinsFountain");
    ASSERT_NE(fountain, nullptr);
    EXPECT_GT(fountain->ActiveItemCount(), 5);
    // The lid stands open: its front edge, with the lock, has swung up above the hinge.
    auto* opened = game->FindComponent<Chests::Chest>();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened->Animations(), nullptr);
    EXPECT_TRUE(opened->Animations()->IsOpened());
    Engine::Transform* hinge = opened->Animations()->_top;
    ASSERT_NE(hinge, nullptr);
    Engine::GameObject* lock = hinge->GetGameObject().FindChild("Lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_GT(lock->GetTransform().Position().y, hinge->Position().y + 0.5f) << "the lid swings up, not into the chest";
    Shot("chest-fountain.png");
    Frames(150);
    Shot("chest-result.png");
    // Collected, the first chest asks for notifications over the stage, the coins in the bar.
    ASSERT_NE(screen->_resultWindow, nullptr);
    screen->_resultWindow->onClickContinue();
    Frames(240);
    auto* prompt = container->Resolve<UI::PopupManager>().CurrentPopup();
    ASSERT_NE(prompt, nullptr) << "the first chest asked nothing";
    EXPECT_EQ(prompt->GetPopupId().ToString(), UI::EnableNotificationsPopup::Id);
    Shot("chest-prompt.png");
}

TEST_F(WholeGameShots, CoinsOnTheHillFlyToTheCounter) {
    auto& coins = container->Resolve<Currencies>().Coins();
    Engine::GameObject* player = container->Resolve<IPlayerProvider>().Player().Get();
    ASSERT_NE(player, nullptr);
    const Engine::Vector3 at = player->GetTransform().Position() + Engine::Vector3(0, 1.5f, 0);
    coins.AddValue(4000, true);
    bool thrown = false;
    coins.EmitAsync(at, 4000, {0, 1, 0}, [&thrown] { thrown = true; });
    Frames(150);
    EXPECT_TRUE(thrown);
    Shot("run-coins-landed.png");
    const float seconds = coins.Collect(true);
    EXPECT_GT(seconds, 0);
    Frames(26);
    Shot("run-coins-flying.png");
    Frames(38);
    auto* fountain = FountainOf("CoinsFountain");
    ASSERT_NE(fountain, nullptr);
    EXPECT_EQ(fountain->ActiveItemCount(), 0);
}

} // namespace
