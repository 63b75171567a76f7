#include "game/ui/UiInstaller.h"
#include "game/ui/UiFeature.h"

#include "engine/core/GameObject.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/ui/Font.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/ui/CurrenciesHUD.h"
#include "game/ui/GameManagerFlow.h"
#include "game/ui/GameOverScoreWindow.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/GameScreens.h"
#include "game/ui/GameUI.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/SlingshotUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"
#include "game/ui/settings/SettingsUI.h"
#include "game/ui/tutorials/RunHints.h"

namespace Frostmere::Runtime::UI::GameOver {

void GameOverInstaller::Install(Engine::ContainerBuilder& builder) {
    TripleItConfig config = _tripleItConfig;
    builder
        .Register<TripleItProvider>(Engine::Lifetime::Single,
                                    [config](Engine::Container& c) {
                                        auto& currencies = c.Resolve<Currencies>();
                                        // Optional until the perks and the rewarded videos land: no
                                        // automatic tripling, and no advert to triple with.
                                        return std::make_unique<TripleItProvider>(
                                            c.TryResolve<IAutoTriplePerk>(), c.TryResolve<IRewardedVideos>(), config,
                                            &currencies.Coins(), &currencies.Gems());
                                    })
        .As<ITripleItProvider>()
        .Needs<Currencies>();
    builder.Register<StandardGameOverAnimation>(Engine::Lifetime::Single).As<IGameOverAnimationStrategy>();
}

} // namespace Frostmere::Runtime::UI::GameOver

namespace Frostmere::UI {

namespace {
// Keeps the font and the icon atlas alive as long as the interface that draws with them.
class UiAssets final : public Engine::Component {
public:
    const char* TypeName() const override { return "UiAssets"; }
    std::shared_ptr<Engine::Font> font;
    std::unique_ptr<Engine::SpriteAtlas> sprites;
};
} // namespace

void UiFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    auto& scope = builder.Scope();
    builder.SetInstaller(std::make_unique<Runtime::UI::GameOver::GameOverInstaller>());

    Engine::GameObject& root = builder.CreateRoot("UI");
    auto& assets = root.AddComponent<UiAssets>();
    assets.font = Engine::Font::LoadDefault(context.paths.content);
    assets.sprites = Engine::ProceduralSprites::Build();
    ScreenKit kit(assets.font, assets.sprites.get());

    GameScreenCurrencies currencies;
    if (context.currencies) {
        Currencies& lookup = context.currencies->Lookup();
        currencies = {&lookup.Coins(), &lookup.Gems(), &lookup.Tickets()};
    }
    GameScreens screens = BuildGameScreens(root, kit, currencies);
    BuildRunHints(kit, screens);
    auto eventLevel = [] { return Runtime::Features::Levels::ITimeLimitedEventLevelsManager::IsEventActive(); };
    screens.uiManager->SetEventLevelActive(eventLevel);
    screens.menu->SetEventLevelActive(eventLevel);
    screens.gameOver->SetEventLevelActive(eventLevel);
    // The builder wakes its roots after the scope has injected them.
    root.SetActive(false);

    SettingsLinks links{context.services.supportAddress, context.services.privacyPolicyUrl, context.services.termsUrl};
    scope.AddSceneComponent([screens, links, kit](Engine::ContainerBuilder& b) {
        b.RegisterInstance(std::make_unique<SettingsLinks>(links)).AsSelf();
        // The look, for the features that build their own screens into this interface.
        b.RegisterInstance(std::make_unique<ScreenKit>(kit)).AsSelf();
        // The screens reach the run's game manager through this view of it.
        b.Register<GameManagerFlow>(Engine::Lifetime::Single, [](Engine::Container& c) {
             return std::make_unique<GameManagerFlow>(c.Resolve<GameManager>());
         })
            .As<IGameFlow>()
            .Needs<GameManager>();
        b.RegisterInstance(*screens.uiManager).AsSelf();
        b.RegisterInstance(*screens.popupManager).AsSelf();
        b.RegisterInstance(*screens.windowManager).AsSelf();
        b.RegisterInstance(*screens.currencies).AsSelf();
    });
}

} // namespace Frostmere::UI
