/*
 * Fills the launch context with the game's features: a fixed list first, then a bot when runs are
 * asked for, then the developer tools where they are compiled in. Each feature gets its options as
 * constructor arguments, so those must be final before the call. Application adds the features
 * first and then hands the same context to GameLauncher::Start. The calls stand in composing
 * order, so moving a line changes how the game is put together.
 */
#include "app/GameFeatures.h"

#include "game/analytics/AnalyticsFeature.h"
#include "game/config/ConfigFeature.h"
#include "game/economy/chests/ChestsFeature.h"
#include "game/economy/EconomyFeature.h"
#include "game/economy/RewardsFeature.h"
#include "game/economy/perks/ui/PerkOffersFeature.h"
#include "game/economy/shop/SkinsShopFeature.h"
#include "game/levels/LevelsFeature.h"
#include "game/liveops/LiveOpsFeature.h"
#include "game/liveops/timed/TimedOffersFeature.h"
#include "game/liveops/gifts/GiftsFeature.h"
#include "game/liveops/festival/FestivalFeature.h"
#include "game/notifications/NotificationsFeature.h"
#include "game/run/RunFeature.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/feature/ShellFeature.h"
#include "game/shell/feature/StorageFeature.h"
#include "game/store/StoreFeature.h"
#include "game/store/offers/ConversionOffersFeature.h"
#include "game/tasks/TasksFeature.h"
#include "game/tasks/TasksScreensFeature.h"
#include "game/ui/UiFeature.h"
#include "game/world/WorldFeature.h"
#if BRINDLE_DEV_TOOLS
#include "game/devtools/DevToolsFeature.h"
#include "game/economy/freechests/FreeChestCheats.h"
#include "game/liveops/ScheduledOfferCheats.h"
#else
#include "engine/core/Log.h"
#endif

namespace App {

using namespace Frostmere;

void AddGameFeatures(LaunchContext& context, const FeatureOptions& options) {
    context.Add<Runtime::Database::ConfigFeature>();
    context.Add<Analytics::AnalyticsFeature>();
    context.Add<Notifications::NotificationsFeature>();
    context.Add<ShellFeature>();
    context.Add<StorageFeature>();
    context.Add<Runtime::Features::Economy::EconomyFeature>();
    context.Add<Runtime::Features::Levels::LevelsFeature>();
    context.Add<WorldFeature>();
    // The screens drive the run (menu, launch, HUD, end screens), so its stand-in flow stays off.
    context.Add<RunFeature>(false);
    // The day step counts only together with the bot. With autoplayRuns 20 and autoplayDayEvery 3
    // the feature gets 3; with autoplayRuns 0 it gets 0 whatever the step is, so a player's clock
    // is not moved.
    context.Add<Runtime::Features::Quests::TasksFeature>(options.autoplayRuns > 0 ? options.autoplayDayEvery : 0);
    context.Add<Runtime::Features::Chests::ChestsFeature>();
    context.Add<UI::UiFeature>();
    context.Add<UI::Shop::SkinsShopFeature>();
    context.Add<Store::StoreFeature>();
    context.Add<Runtime::Features::Perks::Base::UI::PerkOffersFeature>();
    context.Add<Runtime::Features::Rewards::RewardsFeature>();
    context.Add<Runtime::Features::LiveOps::FestivalFeature>();
    context.Add<Runtime::Features::TimedOffers::TimedOffersFeature>();
    context.Add<Runtime::Features::LiveOps::LiveOpsFeature>();
    context.Add<Store::ConversionOffersFeature>();
    context.Add<Runtime::Features::Gifts::GiftsFeature>();
    // The tasks' screens join the interface after every other screen is in.
    context.Add<Runtime::Features::Quests::TasksScreensFeature>();
    // With the default of 0 runs no bot is added at all. The seed is the same one that Application
    // gives the runtime.
    if (options.autoplayRuns > 0) context.Add<AutoplayFeature>(options.autoplayRuns, options.seed);
#if BRINDLE_DEV_TOOLS
    // The tools are added even when neither option was given; an empty optional is passed on as it
    // is.
    context.Add<Runtime::Cheats::DevToolsFeature>(options.devPanelPage);
    context.Add<Runtime::Cheats::LiveOpsCheatsFeature>(options.devClock);
    context.Add<Runtime::Cheats::ChestCheatsFeature>();
#else
    // The command line accepts both options in every build, so here a given one is answered in the
    // log instead of being dropped without a word.
    if (options.devPanelPage || options.devClock) Engine::Log::Info("[App] This build has no developer tools");
#endif
}

} // namespace App
