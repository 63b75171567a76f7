// The whole game headless with a GL context: the skins shop on each tab with its preview, the
// rider in three skins on the slingshot, and a crash mid-ragdoll. The pictures land in the
// build folder for a look; the test checks what it can of them in code.
#include "engine/ui/Text.h"
#include "game/shell/currencies/Currency.h"
#include "engine/ui/SpriteAtlas.h"
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiInstall.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestDriver.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/shop/SkinsShopUI.h"
#include "game/run/GameManager.h"
#include "game/run/player/PlayerController.h"
#include "game/run/rider/Ragdoll.h"
#include "game/run/rider/RiderModules.h"
#include "game/run/rider/Skin.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/ui/IGameFlow.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <set>

namespace {

using namespace Frostmere;

// Builds the game on a headless renderer, drives it by setting game states, and saves pictures at
// chosen moments. SetUp installs the engine's systems, starts the launcher and waits for
// preloading before it takes the game scene's container, which the tests resolve services from.
// Drawing is off except inside Shoot, so the many frames run for settling cost little. On a
// machine without a GL context the tests are skipped.
class RiderShopScreens : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::WindowSettings window;
        window.headless = true;
        window.width = 1280;
        window.height = 720;
        // The renderer comes first because its context decides whether the rest is worth
        // installing; a skip in SetUp also keeps the test body from running.
        renderer = &runtime.AddSystem<Engine::Renderer>(runtime, window);
        if (!renderer->HasContext()) GTEST_SKIP() << "no GL on this machine";
        renderer->SetDrawing(false);  // only the frames that are shot are drawn
        runtime.AddSystem<Engine::CameraSystem>(runtime);
        // Component types are registered before the launcher starts, so they are known by the time
        // the game's scenes are built.
        Engine::RegisterRenderComponents(runtime.Components());
        Engine::RegisterCameraComponents(runtime.Components());
        Engine::InputSettings input;
        input.headless = true;
        Engine::InstallInput(runtime, input);
        Engine::InstallUi(runtime, std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        Engine::AudioSettings audio;
        // The audio system is present for the game to use, but needs no sound device.
        audio.output = Engine::AudioOutput::Null;
        Engine::InstallAudio(runtime, audio);
        Engine::InstallPhysics(runtime);
        Engine::RegisterTerrainComponents(runtime.Components());
        runtime.AddSystem<Engine::TaskScheduler>(runtime);
        runtime.AddSystem<Engine::TweenManager>(runtime);
        runtime.AddSystem<Engine::HttpClient>();
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        ASSERT_TRUE(context.paths.CreateFolders());
        context.headless = true;
        App::AddGameFeatures(context, {});
        bool complete = false;
        // Registered before Start, so a completion raised during the call itself is heard too. It
        // is declared after the flag it captures and is therefore destroyed before it.
        Engine::Connection done = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
        GameLauncher::Start(runtime, context);
        // Allows 900 frames, 15 seconds of game time, for preloading.
        for (int i = 0; i < 900 && !complete; ++i) runtime.Frame(1.0 / 60.0);
        ASSERT_TRUE(complete);
        Engine::Scene* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        container = game->FindComponent<SceneLifetimeScope>()->GetContainer();
        Frames(120);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
    }
    // A shot also moves the game on: two frames are run with drawing on so that the saved picture
    // shows the current state. Tests that depend on timing have to count those two frames in.
    void Shoot(const std::string& name) {
        const auto folder = std::filesystem::path(BRINDLE_SCREENSHOT_DIR);
        std::filesystem::create_directories(folder);
        renderer->SetDrawing(true);
        Frames(2);
        ASSERT_TRUE(renderer->SaveScreenshot(folder / name)) << name;
        renderer->SetDrawing(false);
    }

    // Declared before the runtime, so the folder and the launch context are destroyed after the
    // game that uses them.
    TestSupport::TempDir dir;
    LaunchContext context;
    Engine::Runtime runtime;
    // Points at a system the runtime holds; it is not owned here.
    Engine::Renderer* renderer = nullptr;
    Engine::Container* container = nullptr;
};

TEST_F(RiderShopScreens, TheShopOnEachTabTheRiderInThreeSkinsAndACrash) {
    auto& flow = container->Resolve<UI::IGameFlow>();
    flow.SetState(GameState::Shop, false);
    Frames(90);
    auto* shop = UI::Shop::SkinsShopUI::Instance();
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->PreviewedModel(), nullptr) << "the worn skin is previewed";
    // One cell for each catalogue entry: a skin left out or shown twice would change the count.
    EXPECT_EQ(shop->Tab(0)->Items().size(), container->Resolve<Customization::SkinsDatabase>().Data().size());
    for (auto* cell : shop->Tab(0)->Items()) EXPECT_TRUE(cell->HasPicture()) << "each skin is drawn from its own model";
    for (auto* cell : shop->Tab(1)->Items()) EXPECT_TRUE(cell->HasPicture()) << "each sled is drawn from its own model";
    Shoot("shop_skins.png");
    // A price wears the gem it is paid in.
    const Customization::ItemData* priced = nullptr;
    // Looks for the first skin that is neither owned nor exclusive and has a price above zero, the
    // kind whose buy button should carry a price. It stops at the first match because the checks
    // below need that skin to be the previewed one.
    for (auto* cell : shop->Tab(0)->Items())
        if (cell->Data() && !cell->Data()->IsPurchased() && !cell->Data()->IsExclusive() && cell->Data()->Price() > 0) {
            shop->Preview(*cell, false);
            priced = cell->Data();
            break;
        }
    ASSERT_NE(priced, nullptr);
    auto* buy = shop->GetGameObject().FindChild("Main/Buy");
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(buy->ActiveSelf()) << "a priced skin shows its price";
    auto* price = buy->GetComponentInChildren<Engine::Text>(true);
    ASSERT_NE(price, nullptr);
    // Exactly one sprite, which also makes the index below valid.
    ASSERT_EQ(price->SpriteSet().size(), 1u);
    const auto* atlas = runtime.GetSystem<Engine::UiSystem>()->Icons();
    ASSERT_NE(atlas, nullptr);
    // The expected sprite is looked up from the previewed skin's own currency, so the check holds
    // whichever currency that skin is priced in.
    EXPECT_EQ(price->SpriteSet()[0], atlas->Find(priced->GetCurrency()->Icon())) << "the icon of the currency it is paid in";
    shop->SetTab(1);
    Frames(60);
    EXPECT_EQ(shop->Tab(1)->Items().size(), container->Resolve<Customization::SledsDatabase>().Data().size());
    Shoot("shop_sleds.png");

    flow.SetState(GameState::Menu, false);
    Frames(30);
    auto& skins = container->Resolve<Customization::SkinsDatabase>();
    PlayerController* player = container->Resolve<GameManager>().GetPlayerController();
    ASSERT_NE(player, nullptr);
    std::vector<Player::Modules::PlayerSkinModule*> modules;
    player->GetGameObject().GetComponentsInChildren(modules, true);
    // A single skin module under the player means that modules[0] is the one whose skin is seen
    // and checked from here on.
    ASSERT_EQ(modules.size(), 1u);
    // The second skin, the middle one and the last: with 12 skins these are indices 1, 6 and 11.
    // With fewer than four skins some picks would coincide.
    const std::size_t picks[] = {1, skins.Data().size() / 2, skins.Data().size() - 1};
    int shot = 0;
    for (std::size_t index : picks) {
        // The skin is chosen while the menu is up and the slingshot entered afterwards. The return
        // to the menu at the end of the pass gives the next skin the same start.
        skins.Data()[index]->Select();
        flow.SetState(GameState::Slingshot, false);
        Frames(60);
        ASSERT_NE(modules[0]->CurrentSkin(), nullptr);
        EXPECT_TRUE(modules[0]->CurrentSkin()->IsRiding());
        Shoot("rider_skin_" + std::to_string(++shot) + ".png");
        flow.SetState(GameState::Menu, false);
        Frames(20);
    }
    flow.SetState(GameState::Slingshot, false);
    Frames(30);
    // The launch is given a zero vector; the motion seen in the picture is set on the ragdoll
    // after the crash.
    player->Launch(Engine::Vector3(0));
    flow.SetState(GameState::Play, false);
    player->Crash();
    // Thrown forward and up, as a crash at speed throws the rider.
    modules[0]->CurrentSkin()->GetRagdoll()->SetVelocity({0, 4, 6});
    // 24 frames are 0.4 seconds, short enough to find the ragdoll still active. Shoot adds two
    // more before the picture is saved.
    Frames(24);
    EXPECT_TRUE(modules[0]->CurrentSkin()->GetRagdoll()->IsActive());
    Shoot("crash_ragdoll.png");
}

// The skins grid holds more skins than its view: the wheel scrolls it, and Tab brings each cell
// into view as the focus reaches it, the ninth and the last among them.
TEST_F(RiderShopScreens, TheSkinsGridScrollsByWheelAndByKeyboardFocus) {
    auto& flow = container->Resolve<UI::IGameFlow>();
    flow.SetState(GameState::Shop, false);
    Frames(90);
    auto* shop = UI::Shop::SkinsShopUI::Instance();
    ASSERT_NE(shop, nullptr);
    const auto& cells = shop->Tab(0)->Items();
    // The ninth cell, index 8, is measured and looked for below.
    ASSERT_GE(cells.size(), 9u);
    auto* scroll = shop->Tab(0)->GetGameObject().GetComponent<Engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    auto& ui = *runtime.GetSystem<Engine::UiSystem>();
    const auto viewRect = [&] { return Engine::RectTransform::Of(shop->Tab(0)->GetGameObject())->WorldRect(); };
    const auto cellRect = [&](std::size_t i) { return Engine::RectTransform::Of(cells[i]->GetGameObject())->WorldRect(); };
    // The layout is refreshed first, so the rectangles are current. Only the vertical extent is
    // compared, with one unit of slack at each edge: in a view from 100 to 500, a cell from 99.5
    // to 180 counts as in view and one from 450 to 530 does not.
    const auto inView = [&](std::size_t i) {
        ui.Refresh();
        const Engine::Rect view = viewRect(), cell = cellRect(i);
        return cell.y >= view.y - 1 && cell.YMax() <= view.YMax() + 1;
    };
    // If the grid fitted its view, there would be nothing to scroll and the rest of the test would
    // prove nothing.
    ASSERT_FALSE(inView(cells.size() - 1)) << "the last skin starts below the view";

    // The wheel over the grid moves it up and back.
    Engine::UiTestDriver pointer(ui);
    // The ninth cell stands for the whole grid. The layout was refreshed by the check just above,
    // so this is its resting position.
    const float before = cellRect(8).y;
    for (int i = 0; i < 6; ++i) {
        pointer.Scroll(viewRect().Center(), {0, -1});
        Frames(2);
    }
    Frames(30);
    ui.Refresh();
    // World y grows upwards, so a grid that has moved up gives the cell a larger y.
    EXPECT_GT(cellRect(8).y, before + 20) << "the wheel scrolls the grid";
    // Twice as many steps back as there were down: the grid has to stop at its top, not run past
    // it, to end within two units of where it began.
    for (int i = 0; i < 12; ++i) {
        pointer.Scroll(viewRect().Center(), {0, 1});
        Frames(2);
    }
    Frames(30);
    ui.Refresh();
    EXPECT_NEAR(cellRect(8).y, before, 2) << "and back to the top";

    // Tab walks the cells; each one the focus lands on is in view.
    auto* input = runtime.GetSystem<Engine::InputSystem>();
    // The key events go straight to the input system. Down and up are both sent, so the next call
    // is a new press and not a held key, and the frames after them give the grid time to scroll to
    // the new focus.
    const auto tab = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_TAB;
        input->HandleEvent(e);
        e.type = SDL_KEYUP;
        input->HandleEvent(e);
        Frames(20);
    };
    std::set<std::size_t> reached;
    // Ends once the focus has been on each cell, or after 80 presses. Controls other than cells
    // may take the focus on the way; they use up a press and match nothing below.
    for (int i = 0; i < 80 && reached.size() < cells.size(); ++i) {
        tab();
        const Engine::GameObject* focus = ui.Navigation().VisibleFocus();
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (focus == &cells[c]->GetGameObject()) {
                reached.insert(c);
                EXPECT_TRUE(inView(c)) << "the focused skin " << c + 1 << " is scrolled into view";
                // Indices start at zero, so index 8 is the skin reported as 9 in the message
                // above.
                if (c == 8) Shoot("shop_skins_ninth.png");
            }
    }
    EXPECT_TRUE(reached.count(8)) << "Tab reaches the ninth skin";
    EXPECT_TRUE(reached.count(cells.size() - 1)) << "Tab reaches the last skin";
}

} // namespace
