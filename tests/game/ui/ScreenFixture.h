/*
 * Builds the full set of game screens on a test scene and lets a test play, click and look at
 * them. The fixture's constructor sets the balances, builds the screens, hands them the fakes and
 * then activates the root, so the screens wake fully wired. FakeGame is the shared centre: it
 * keeps the state and counters, raises the events the screens listen to, and records what they ask
 * of it. A test goes through a loop in order, with a launch, a ride and a stop, and calls Step in
 * between so that the screens can react.
 */
#pragma once
// The game's screens built on a test scene with a fake game manager that plays the run's part:
// states, the launch, the ride's events, the stop with its rewards, and the restart.
#include "UiTestFixture.h"

#include "engine/core/ApplicationPaths.h"
#include "engine/ui/Font.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiTestDriver.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/ui/CurrenciesHUD.h"
#include "game/ui/GameOverScoreWindow.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/GameScreens.h"
#include "game/ui/GameUI.h"
#include "game/ui/ITicketMultiplierService.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/OutOfTicketsPopup.h"
#include "game/ui/PopupButton.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/SlingshotUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"
#include "game/ui/settings/SettingsUI.h"
#include "engine/services/DeviceInfo.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace ScreenTest {

using namespace Frostmere;
using namespace Frostmere::UI;

class FakeGame final : public IGameFlow {
public:
    GameState CurrentState() const override { return state; }
    void SetState(GameState next, bool cut) override {
        const GameState previous = state;
        // The new state is stored and logged before the event goes out, so a listener that asks
        // CurrentState() sees it, and a further state set from a handler is logged after it.
        // Setting the current state again is not filtered: it is logged and raised like a real
        // change.
        state = next;
        states.push_back(next);
        EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(next, previous, cut, false));
    }
    void Restart(bool restartLevel, bool fromGame) override {
        restarts.push_back({restartLevel, fromGame});
        SetState(GameState::Menu, false);
    }
    void Boost() override { ++boosts; }
    CallbackList<bool, Engine::Vector3, Engine::Vector3>& OnStopped() override { return stopped; }
    CallbackList<std::shared_ptr<GameOverRewards>>& OnCoinsThrown() override { return thrown; }

    // The slingshot's release: a launch, then the ride's numbers.
    void Launch() {
        EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(true, {0.3f, -0.8f}));
        // Counted after the launch event and before the change to Play, so listeners of the second
        // see the new number. A launch screen opened before this still had the old one.
        ++attempts;
        SetState(GameState::Play, false);
    }
    void Ride(float distance, float speed) {
        EventBus<ScoreChangedEvent>::Raise(ScoreChangedEvent(distance, distance / 1000));
        EventBus<SpeedChangedEvent>::Raise(SpeedChangedEvent(speed, 0));
    }
    // The run processor's part of a stop: credit silently, GameOver, then the two callbacks.
    void Stop(Currency& coins, Currency& gems, int coinCount, int gemCount, float air) {
        auto info = std::make_shared<GameOverRewards>();
        info->CoinsCount = coinCount;
        info->GemsCount = gemCount;
        info->AirTimeReward = air;
        // The air reward is cut to whole coins and added to the count: 120 coins with 15.0 of air
        // credit 135, while the rewards object keeps the two amounts apart. The credit comes
        // before GameOver, so a screen reacting to the state or the callbacks finds the new
        // balance.
        coins.AddValue(coinCount + static_cast<int>(air), true);
        gems.AddValue(gemCount, true);
        SetState(GameState::GameOver, false);
        stopped(false, {0, 0, 100}, {0, 0, 1});
        thrown(info);
    }

    // Set without an event, so a test's list of states starts with its first change and not with
    // this Menu.
    GameState state = GameState::Menu;
    std::vector<GameState> states;
    std::vector<std::pair<bool, bool>> restarts;
    int boosts = 0;
    int attempts = 0;
    CallbackList<bool, Engine::Vector3, Engine::Vector3> stopped;
    CallbackList<std::shared_ptr<GameOverRewards>> thrown;
};

class Attempts final : public IAttemptTracker {
public:
    explicit Attempts(const FakeGame& game) : _game(game) {}
    int CurrentLevelAttempts() const override { return _game.attempts; }
    int TotalAttempts() const override { return _game.attempts; }

private:
    // A reference and not a copy, so a change to attempts in the game shows at once. The game must
    // outlive this object.
    const FakeGame& _game;
};

class Levels final : public ILevelsProgressionTracker {
public:
    int OverallLevelIndex() const override { return index; }
    const LevelInfo& CurrentLevelInfo() const override { return info; }
    CallbackList<int, int>& OnLevelChanged() override { return changed; }
    // Counted from zero: index 2 is what the screens show as LEVEL 3.
    int index = 2;
    LevelInfo info;
    CallbackList<int, int> changed;
};

// The normal game: no event level is played.
class NoEventLevels final : public Runtime::Features::Levels::ITimeLimitedEventLevelsManager {
public:
    const std::string& CurrentEventRunKey() const override { return key; }
    void LoadEventLevel(const std::string&, const std::vector<UpgradePrefsInt*>&, const std::string&,
                        const std::string&) override {}
    void BackToNormalGame() override {}
    bool IsEventActive() const override { return false; }
    std::string key;
};

class Multiplier final : public ITicketMultiplierService {
public:
    int CurrentMultiplier() const override { return value; }
    bool CanIncrease() const override { return value < 3; }
    bool CanDecrease() const override { return value > 1; }
    void Increase() override {
        // The steps keep the value between 1 and 3. At a limit it is left alone, but changed is
        // still called, so listeners may hear of a step that altered nothing.
        if (CanIncrease()) ++value;
        changed();
    }
    void Decrease() override {
        if (CanDecrease()) --value;
        changed();
    }
    bool IsAvailable() const override { return true; }
    bool IsEndScreenEnabled() const override { return endScreen; }
    CallbackList<>& Changed() override { return changed; }
    int value = 1;
    bool endScreen = false;
    CallbackList<> changed;
};

class ScreenFixture : public UiTestFixture {
protected:
    ScreenFixture() {
        // Tests count on these balances: the two-round loop expects 250 + 135 + 120 = 505 coins
        // and 12 + 6 = 18 gems, so a new number here changes those sums.
        coins.SetValue(250, false, true);
        gems.SetValue(12, false, true);
        tickets.SetValue(5, false, true);
        coins.SetIcon("coin");
        gems.SetIcon("gem");
        tickets.SetIcon("ticket");
        auto& root = scene.CreateObject("UI");
        screens = BuildGameScreens(root, kit, {&coins, &gems, &tickets});
        screens.uiManager->Construct(&game, screens.popupManager);
        screens.popupManager->Construct(game);
        // No data sets here: the shipped switch, which remote data could turn off.
        screens.uiManager->SetShowPopupAfterLastTicket([] { return true; });
        screens.currencies->Construct(&ticketsConfig, &levels, &attempts);
        screens.menu->Construct(&game, screens.windowManager, &attempts, &levels);
        for (auto* window : screens.uiManager->Windows()) window->Construct(screens.uiManager);
        screens.gameOverWindow->Construct(screens.uiManager);
        screens.launch->Construct(&game, &ticketsConfig, &attempts, &levels, &multiplier);
        screens.hud->Construct(&game);
        // The second null leaves out the video offer. A test that wants the offer calls Construct
        // again with a provider.
        screens.scoreWindow->Construct(nullptr, nullptr, &animation, &lookup);
        screens.gameOver->Construct(&game, &levels, &multiplier);
        screens.outOfTickets->Construct(screens.popupManager, screens.uiManager);
        screens.settings.popup->Construct(screens.popupManager, screens.uiManager);
        screens.settings.gear->Construct(*screens.popupManager);
        screens.settings.view->Setup(&levels, nullptr);
        device.SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        screens.settings.view->SetSystem(
            &device, {"help@brindlehop.example", "https://brindlehop.example/privacy", "https://brindlehop.example/terms"},
            nullptr);
        root.SetActive(true);
        Step(0.5);
    }

    // The screens go before the fakes they listen to.
    ~ScreenFixture() override { runtime.DestroyImmediate(*screens.canvas); }

    static std::shared_ptr<Engine::Font> SharedFont() {
        // Loaded on the first call and kept for the whole process, so later fixtures share it. The
        // same goes for the atlas below, whose address the kit holds.
        static auto font = Engine::Font::LoadDefault(Engine::ApplicationPaths::Resolve().content);
        return font;
    }
    static const Engine::SpriteAtlas& Icons() {
        static auto atlas = Engine::ProceduralSprites::Build();
        return *atlas;
    }

    // Draws the interface over a winter sky and saves it beside the test binary.
    Engine::UiSoftwareRasterizer Screenshot(const char* name) {
        Engine::UiSoftwareRasterizer raster(Engine::Color(0.55f, 0.78f, 0.96f, 1));
        ui.SetBackend(&raster);
        ui.Refresh();
        ui.Render(0);
        // The raster is a local, so the interface must let go of it before the function returns.
        // Otherwise the interface would be left pointing at an object that is gone.
        ui.SetBackend(nullptr);
        raster.WritePng(std::filesystem::path(BRINDLE_SCREENSHOT_DIR) / name);
        return raster;
    }
    Engine::GameObject* Find(const char* path) { return scene.Find(path); }
    bool Shown(const char* path) {
        auto* o = Find(path);
        // An object that does not exist counts as not shown, the same as one that is inactive or
        // has an inactive parent.
        return o && o->ActiveInHierarchy();
    }

    // The order of these members counts: lookup takes the currencies and attempts takes the game,
    // so those are declared first. They are destroyed before the runtime in the base class, which
    // is why the destructor has to remove the screens itself.
    Currency coins{"_coins", "Coins"};
    Currency gems{"_diamonds", "gems"};
    Currency tickets{"_sledpass", "Tickets"};
    Currencies lookup{{&coins, &gems, &tickets}};
    FakeGame game;
    Attempts attempts{game};
    Levels levels;
    NoEventLevels eventLevels;
    Multiplier multiplier;
    TicketsFeatureConfig ticketsConfig{[] { return 1; }, [] { return 1; }};
    Runtime::UI::GameOver::StandardGameOverAnimation animation;
    ScreenKit kit{SharedFont(), &Icons()};
    GameScreens screens;
    Engine::DeviceInfo device;
    std::vector<std::string> opened;
    Engine::UiTestDriver driver{ui};
};

} // namespace ScreenTest
