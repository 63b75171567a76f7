#include "game/ui/UiInstaller.h"
#include "game/ui/UiFeature.h"

#include "engine/core/GameObject.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/ui/Font.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiInstall.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"
#include "game/ui/OutOfTicketsPopup.h"
#include "game/ui/CurrenciesHUD.h"
#include "game/ui/GameManagerFlow.h"
#include "game/ui/GameOverScoreWindow.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/GameScreens.h"
#include "game/ui/hud/AirTimeCounterUI.h"
#include "game/ui/GameUI.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/SlingshotUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"
#include "game/ui/settings/SettingsUI.h"
#include "game/ui/tutorials/RunHints.h"
#include "game/run/AutoplayDriver.h"
#include "game/ui/tally/VictoryTally.h"
#include "game/ui/tally/VictoryTallyWindow.h"
#include "game/config/DatabaseController.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/AdAnalytics.h"
#include "engine/core/Log.h"
#include "game/ui/hud/LevelProgressBar.h"

#include <cstdlib>
#include <utility>

namespace Frostmere::Runtime::UI::GameOver {

void GameOverInstaller::Install(Engine::ContainerBuilder& builder) {
    TripleItConfig config = _tripleItConfig;
    builder
        .Register<TripleItProvider>(Engine::Lifetime::Single,
                                    [config](Engine::Container& c) {
                                        auto& currencies = c.Resolve<Currencies>();
                                        // Optional: the perks and the rewarded videos are the economy's and
                                        // the store's; without them no automatic tripling, and no advert to
                                        // triple with. The income currency is the economy's, or none.
                                        auto& income = c.Resolve<Frostmere::UI::IIncomeCurrencySource>();
                                        return std::make_unique<TripleItProvider>(
                                            c.TryResolve<IAutoTriplePerk>(), c.TryResolve<IRewardedVideos>(), config,
                                            &currencies.Coins(), &currencies.Gems(),
                                            [&income]() -> Currency* { return income.IncomeSoftCurrency(); });
                                    })
        .As<ITripleItProvider>()
        .Needs<Currencies, Frostmere::UI::IIncomeCurrencySource>();
    builder.Register<StandardGameOverAnimation>(Engine::Lifetime::Single).As<IGameOverAnimationStrategy>();
    builder.Register<VictoryTallyDebugHub>(Engine::Lifetime::Single).AsSelf();
}

} // namespace Frostmere::Runtime::UI::GameOver

namespace Frostmere::UI {

namespace {
// The tally's offer report goes to the game's analytics once they are set up.
class TallyOfferAnalytics final : public Runtime::UI::GameOver::IRewardedOfferAnalytics {
public:
    explicit TallyOfferAnalytics(Analytics::IGameAnalytics& analytics) : _analytics(analytics) {}
    void RewardedOffer(const std::string& location, const std::string& type, const std::string& variant) override {
        if (!_analytics.IsReady()) return;
        try {
            _analytics.AD().RewardedOffer(location, type, variant, "No");
        } catch (const std::exception& e) {
            Engine::Log::WarningOnce("tally.analytics", "[VictoryTally] The offer report failed: {}", e.what());
        }
    }

private:
    Analytics::IGameAnalytics& _analytics;
};

class AutoplayLevelEnd final : public IAutoplayLevelEnd {
public:
    explicit AutoplayLevelEnd(GameOverUI& ui) : _ui(ui) {}
    bool ContinueLevelEnd() override { return _ui.ContinueLevelEnd(); }

private:
    GameOverUI& _ui;
};

// The additional end-level multiplier, read at every use from "Economy" / "additional_end_level_multiplier":
// remote data may raise it (2 makes the triple x6, with the gems tripled too). A missing or
// unreadable cell, or one outside 1 to 10, reads as 1; a bad value is said once.
int AdditionalEndLevelMultiplier() {
    using Runtime::Database::DatabaseController;
    if (!DatabaseController::IsInitialized()) return 1;
    const auto cell = DatabaseController::GetString("Economy", "additional_end_level_multiplier", "value");
    if (!cell) return 1;
    char* end = nullptr;
    const long value = std::strtol(cell->c_str(), &end, 10);
    if (end == cell->c_str() || *end != '\0' || value < 1 || value > 10) {
        static bool said = false;
        if (!std::exchange(said, true))
            Engine::Log::Warning(
                "[TripleItConfig] additional_end_level_multiplier \"{}\" is not a whole number from 1 to 10; 1 is used", *cell);
        return 1;
    }
    return static_cast<int>(value);
}
// The popup is shown when it is the current one; its OK closes it.
class AutoplayOutOfTickets final : public IAutoplayOutOfTickets {
public:
    AutoplayOutOfTickets(PopupManager& popups, OutOfTicketsPopup& popup, RestorableCurrency* tickets)
        : _popups(popups), _popup(&popup), _tickets(tickets) {}
    bool IsShown() const override { return _popup.Get() && _popups.CurrentPopup() == _popup.Get(); }
    void Close() override {
        if (auto* popup = _popup.Get()) popup->Close();
    }
    double SecondsToRefill() const override {
        if (!_tickets || _tickets->Value() >= _tickets->MaxValue()) return 0;
        // A refill that has not ticked yet still takes its whole period.
        return _tickets->TimerRemaining() > 0 ? _tickets->TimerRemaining() : _tickets->RestoreDuration();
    }

private:
    PopupManager& _popups;
    Engine::Ref<OutOfTicketsPopup> _popup;
    RestorableCurrency* _tickets;
};

class NoIncomeCurrency final : public IIncomeCurrencySource {
public:
    Currency* IncomeSoftCurrency() const override { return nullptr; }
};

// Keeps the font, the icon atlas and the kit alive as long as the interface that draws with them,
// and the screens' parts the later features build on.
class UiAssets final : public Engine::Component {
public:
    const char* TypeName() const override { return "UiAssets"; }
    std::shared_ptr<Engine::Font> font;
    std::unique_ptr<Engine::SpriteAtlas> sprites;
    std::unique_ptr<ScreenKit> kit;
    GameScreens screens;
};
} // namespace

void UiFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    auto& scope = builder.Scope();
    // The tickets switch and the income upgrade's currency are the economy's; a game without it
    // keeps tickets off and pays the coins.
    scope.AddDefault([](Engine::ContainerBuilder& b) {
        b.RegisterInstance(std::make_unique<TicketsFeatureConfig>(nullptr, nullptr)).AsSelf();
        b.RegisterInstance(std::make_unique<NoIncomeCurrency>()).As<IIncomeCurrencySource>();
    });
    builder.SetInstaller(std::make_unique<Runtime::UI::GameOver::GameOverInstaller>(
        Runtime::UI::GameOver::TripleItConfig(&AdditionalEndLevelMultiplier)));

    Engine::GameObject& root = builder.CreateRoot("UI");
    auto& assets = root.AddComponent<UiAssets>();
    assets.font = Engine::SharedDefaultFont(builder.Scene().GetRuntime(), context.paths.content);
    assets.sprites = Engine::ProceduralSprites::Build();
    assets.kit = std::make_unique<ScreenKit>(assets.font, assets.sprites.get());
    ScreenKit& kit = *assets.kit;

    GameScreenCurrencies currencies;
    RestorableCurrency* refillingTickets = nullptr;
    if (context.currencies) {
        refillingTickets = &context.currencies->Tickets();
        Currencies& lookup = context.currencies->Lookup();
        currencies = {&lookup.Coins(), &lookup.Gems(), &lookup.Tickets(), &lookup.EventIncomeCurrency()};
    }
    assets.screens = BuildGameScreens(root, kit, currencies);
    GameScreens& screens = assets.screens;
    BuildRunHints(kit, screens);
    {
        auto& bar = screens.progressBar->AddComponent<Runtime::Core::UI::LevelProgressBar>();
        bar.Setup(Engine::RectTransform::Of(*screens.progressBar), screens.progressFill, screens.progressBest,
                  screens.progressMarkers, assets.sprites.get(),
                  {{"Coins", "coin"},
                   {"Gems", "gem"},
                   {"Diamonds", "diamond"},
                   {Runtime::Core::UI::LevelProgressBar::RocketBoosterIconKey, "arrow_up"}});
        bar.SetLabel(screens.progressLabel);
    }
    // The builder wakes its roots after the scope has injected them.
    root.SetActive(false);
    // The features after this one build their own screens into this interface with its look.
    builder.Share(kit);
    builder.Share(assets.screens);

    SettingsLinks links{context.services.supportAddress, context.services.privacyPolicyUrl, context.services.termsUrl};
    scope.AddSceneComponent([screens, links, &kit, refillingTickets](Engine::ContainerBuilder& b) {
        b.RegisterInstance(std::make_unique<SettingsLinks>(links)).AsSelf();
        // The look, for the features that build their own screens into this interface.
        b.RegisterInstance(kit).AsSelf();
        // The screens reach the run's game manager through this view of it.
        // clang-format off
        b.Register<GameManagerFlow>(Engine::Lifetime::Single, [](Engine::Container& c) {
             return std::make_unique<GameManagerFlow>(c.Resolve<GameManager>());
         })
            .As<IGameFlow>()
            .Needs<GameManager>();
        b.RegisterInstance(*screens.uiManager).AsSelf();
        b.RegisterInstance(*screens.popupManager).AsSelf();
        b.RegisterInstance(*screens.windowManager).AsSelf();
        b.RegisterInstance(*screens.currencies).AsSelf();
        b.RegisterInstance(std::make_unique<AutoplayLevelEnd>(*screens.gameOver)).As<IAutoplayLevelEnd>();
        b.RegisterInstance(std::make_unique<AutoplayOutOfTickets>(*screens.popupManager, *screens.outOfTickets, refillingTickets))
            .As<IAutoplayOutOfTickets>();
        b.Register<TallyOfferAnalytics>(Engine::Lifetime::Single,
                                        [](Engine::Container& c) {
                                            return std::make_unique<TallyOfferAnalytics>(c.Resolve<Analytics::IGameAnalytics>());
                                        })
            .As<Runtime::UI::GameOver::IRewardedOfferAnalytics>();
        // clang-format on
    });
}

} // namespace Frostmere::UI
