// The whole loop with the real run: the menu's play button, a pull and release of the
// slingshot, the ride under the HUD, the score window and its continue, and again.
#include "tests/game/run/RunWorld.h"

#include "engine/tween/TweenManager.h"
#include "engine/ui/Font.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/core/ApplicationPaths.h"
#include "game/run/GameManager.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/ui/GameManagerFlow.h"
#include "game/ui/GameOverScoreWindow.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/GameScreens.h"
#include "game/ui/GameUI.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/OutOfTicketsPopup.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/SlingshotUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::UI;

namespace {

// The run pays into the game's own currencies, as the composition root wires it.
class CurrencyForRun final : public IRunCurrency {
public:
    explicit CurrencyForRun(Currency& currency) : _currency(currency) {}
    const std::string& ID() const override { return _currency.ID(); }
    int Value() const override { return _currency.Value(); }
    void AddValue(int amount, bool silent) override { _currency.AddValue(amount, silent); }
    void SubValue(int amount) override { _currency.SubValue(amount, false); }
    bool HasFountain() const override { return false; }
    // With no fountain to wait for, done is called within this same call. A caller that goes on
    // from done would otherwise never continue. An empty done is skipped, because calling an empty
    // std::function throws.
    void EmitAsync(const Engine::Vector3&, int, const Engine::Vector3&, std::function<void()> done) override {
        if (done) done();
    }

private:
    Currency& _currency;
};

class WalletForRun final : public IRunWallet {
public:
    WalletForRun(Currency& coins, Currency& gems, Currency& tickets) : _coins(coins), _gems(gems), _tickets(tickets) {}
    IRunCurrency& Coins() override { return _coins; }
    IRunCurrency& Gems() override { return _gems; }
    IRunCurrency& Tickets() override { return _tickets; }
    IRunCurrency* IncomeCurrency() override { return nullptr; }
    void ReportSpend(IRunCurrency&, int, const RunTransaction&) override {}

private:
    // Held by value, but each wraps a reference to a Currency owned by the test, so the run and
    // the currency bar work on one balance. The getters hand out references to these members, so
    // the wallet has to outlive the run that uses them.
    CurrencyForRun _coins, _gems, _tickets;
};

struct StateLog {
    std::vector<GameState> states;
    StateLog() {
        // The handler captures this, so a log must stay where it was built: a copy would leave the
        // events going to the first one. The test builds it before the runtime, which is how the
        // opening Menu state gets into the list.
        heard = EventBus<GameStateChangedEvent>::Register(this,
                                                          [this](const GameStateChangedEvent& e) { states.push_back(e.state); });
    }
    Engine::Connection heard;
};

TEST(RunLoop, TheMenuThePullTheRideAndTheScoreWindowTwiceOver) {
    RunTesting::StoreFolder store;
    Currency coins{"_coins", "Coins"}, gems{"_diamonds", "gems"}, tickets{"_sledpass", "Tickets"};
    Currencies lookup{{&coins, &gems, &tickets}};
    WalletForRun wallet(coins, gems, tickets);
    auto font = Engine::Font::LoadDefault(Engine::ApplicationPaths::Resolve().content);
    auto atlas = Engine::ProceduralSprites::Build();
    Runtime::UI::GameOver::StandardGameOverAnimation animation;
    StateLog log;
    {
        Engine::RuntimeSettings settings;
        settings.seed = 3;
        auto owned = std::make_unique<Engine::Runtime>(settings);
        Engine::Runtime& runtime = *owned;
        Engine::InstallPhysics(runtime);
        Engine::InputSettings inputSettings;
        inputSettings.headless = true;
        auto& input = Engine::InstallInput(runtime, inputSettings);
        runtime.AddSystem<Engine::TweenManager>(runtime);
        auto& ui = runtime.AddSystem<Engine::UiSystem>(runtime);
        ui.SetScreen({1280, 720});
        RunTesting::RunFakes defaults(&input);
        Engine::ContainerBuilder builder;
        defaults.Register(builder);
        builder.RegisterInstance<IRunWallet>(wallet);
        auto container = builder.Build();
        Engine::Scene& scene = runtime.Scenes().CreateScene("Game");
        Engine::GameObject& runRoot = scene.CreateObject("Run");
        // The root stays inactive while its components are added and injected, so that nothing on
        // it wakes before it has its services. It is activated after that, and level 0 is loaded
        // last.
        runRoot.SetActive(false);
        auto& host = runRoot.AddComponent<RunLevelHost>();
        RunScene run = RunSceneBuilder::Build(runRoot);
        container->Inject(runRoot);
        runRoot.SetActive(true);
        host.LoadNow(0);

        GameManagerFlow flow(*run.gameManager);
        ScreenKit kit(font, atlas.get());
        Engine::GameObject& uiRoot = scene.CreateObject("UI");
        GameScreens screens = BuildGameScreens(uiRoot, kit, {&coins, &gems, &tickets});
        screens.uiManager->Construct(&flow, screens.popupManager);
        screens.menu->Construct(&flow, screens.windowManager, nullptr, nullptr);
        for (auto* window : screens.uiManager->Windows()) window->Construct(screens.uiManager);
        screens.launch->Construct(&flow, nullptr, nullptr, nullptr, nullptr);
        screens.hud->Construct(&flow);
        // The second null leaves out the video offer, so the window shows the Continue button that
        // the loop clicks below.
        screens.scoreWindow->Construct(nullptr, nullptr, &animation, &lookup);
        screens.gameOver->Construct(&flow, nullptr, nullptr);
        uiRoot.SetActive(true);
        Engine::UiTestDriver driver(ui);
        // At 60 frames a second, 30 frames are half a second of game time and 90 are one and a
        // half.
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
        };
        auto framesUntil = [&](auto done, int max) {
            // The condition is tried before each frame and once more after the loop, so one that
            // comes true on the last allowed frame still counts. With max at 0 no frame is run and
            // the present answer is returned.
            for (int i = 0; i < max && !done(); ++i) runtime.Frame(1.0 / 60.0);
            return done();
        };
        auto text = [&](const char* path) { return scene.Find(path)->GetComponent<Engine::Text>()->GetText(); };
        frames(30);

        int paid = 0;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(run.gameManager->GetGameState(), GameState::Menu);
            ASSERT_TRUE(driver.Click("UI/Safe/Screens/Menu/Play"));
            frames(20);
            ASSERT_TRUE(scene.Find("UI/Safe/Screens/Launch")->ActiveInHierarchy());
            input.Scripted().Set("Player/Move", {0, -1}); // pull back
            frames(5);
            input.Scripted().Release("Player/Move"); // and let go
            frames(2);
            ASSERT_EQ(run.gameManager->GetGameState(), GameState::Play);
            frames(60);
            EXPECT_TRUE(scene.Find("UI/Safe/Screens/Hud")->ActiveInHierarchy());
            EXPECT_NE(text("UI/Safe/Screens/Hud/Distance/Value"), "0m") << "the HUD follows the ride";

            // Taken while the ride is still on, so the difference further down is what this round
            // pays at its end. Say the first round earned 40 and the second earns 25: before is
            // 40, the score line counts up to 25, and the bar stays at 40 until Continue, then
            // shows 65.
            const int before = coins.Value();
            ASSERT_TRUE(framesUntil([&] { return run.gameManager->GetGameState() == GameState::GameOver; }, 60 * 120));
            ASSERT_TRUE(framesUntil([&] { return scene.Find("UI/Safe/Screens/GameOver/Score")->ActiveInHierarchy(); }, 120));
            const int earned = coins.Value() - before;
            EXPECT_GT(earned, 0);
            // Three seconds let the numbers finish counting; read earlier, the line could show a
            // value still on its way up.
            frames(60 * 3);
            EXPECT_EQ(text("UI/Safe/Screens/GameOver/Score/Lines/Coins/Value"), std::to_string(earned)) << "counted up";
            EXPECT_EQ(text("UI/Safe/Currencies/Coins/Value"), std::to_string(before)) << "the bar waits for the collect";
            ASSERT_TRUE(driver.Click("UI/Safe/Screens/GameOver/Score/Continue"));
            frames(90);
            EXPECT_EQ(run.gameManager->GetGameState(), GameState::Menu);
            EXPECT_EQ(text("UI/Safe/Currencies/Coins/Value"), std::to_string(coins.Value()));
            paid += earned;
        }
        // Menu comes first because the real game manager announces its opening state. Four states
        // follow for each round, which makes 1 + 2 * 4 = 9 entries.
        EXPECT_EQ(log.states, (std::vector<GameState>{GameState::Menu, GameState::Slingshot, GameState::Play, GameState::GameOver,
                                                      GameState::Menu, GameState::Slingshot, GameState::Play, GameState::GameOver,
                                                      GameState::Menu}));
        // This holds when the balance starts at zero and no coins are spent: what the two rounds
        // earned is then the whole balance.
        EXPECT_EQ(coins.Value(), paid);
        EXPECT_EQ(screens.popupManager->CurrentPopup(), nullptr) << "no popup on an ordinary loop";
        // The screens, then the run, go before the services they use.
        runtime.DestroyImmediate(uiRoot);
        // Declared near the top of this block, owned would otherwise be destroyed after the flow,
        // the container and the fakes that live beside it. Resetting it here ends the runtime
        // while those are still alive.
        owned.reset();
    }
}

} // namespace
