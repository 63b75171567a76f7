/*
 * Builds the reward tables of three timed offers once, in the feature's constructor, and wires
 * them into a game scene through dependency injection. AddToGameScene hands the same keepings by
 * reference to three installers, builds the screens and the store block straight away, and adds a
 * scene component that registers the views and the products. The installers mostly register
 * factories, which run later, when the container resolves them. Bind then points the shared tables
 * at that scene's products before a service or controller is built on them. The keepings therefore
 * have to outlive the containers that use them.
 */
#include "game/analytics/IGameAnalytics.h"
#include "game/liveops/timed/TimedOffersFeature.h"

#include "game/store/StoreScreen.h"
#include "game/store/ShopBlocks.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "game/config/DatabaseController.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/liveops/ScheduledOfferShopBlocks.h"
#include "game/liveops/StoreOfferProduct.h"
#include "game/liveops/blackfriday/BlackFridayController.h"
#include "game/liveops/chain/ChainOfferController.h"
#include "game/liveops/offers/OfferClock.h"
#include "game/liveops/piggy/PiggyBankController.h"
#include "game/liveops/timed/TimedOfferProducts.h"
#include "game/liveops/timed/TimedOfferScreens.h"
#include "game/liveops/blackfriday/ui/BlackFridayViews.h"
#include "game/liveops/chain/ui/ChainOfferViews.h"
#include "game/liveops/piggy/ui/PiggyBankViews.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/store/Products.h"
#include "game/store/StoreService.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/GameScreens.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::TimedOffers {

using Engine::Lifetime;
using Rewards::ChestType;
using Rewards::LiveOpsReward;
using Rewards::RewardEntry;
using Rewards::RewardPresentation;
using Rewards::RewardType;
using ScheduledOffers::IOfferClock;
using ScheduledOffers::IOfferProduct;
namespace Chain = ChainOffer;
namespace Piggy = Piggybank;
namespace BF = BlackFriday;

namespace {

// Wraps a single entry as a plain, chestless group. An entry is given either by a fixed amount or
// by a percentage: One(Gems, 25) sets amount 25 and percentage 0, while One(Coins, 0, 2) sets
// amount 0 and percentage 2.
LiveOpsReward One(RewardType type, std::int32_t amount, float percentage = 0) {
    return {RewardPresentation::Normal, ChestType::None, {RewardEntry{type, amount, percentage, ChestType::None}}};
}
// The two numbers land in different fields: gems become a fixed amount, coins a percentage.
// Chest(Chest2, 40, 4) gives a coin entry with amount 0 and percentage 4, then a gem entry with
// amount 40. The coin entry comes first, so code that reads the front of the group sees coins.
LiveOpsReward Chest(ChestType chest, std::int32_t gems, float coins) {
    return {RewardPresentation::Chest,
            chest,
            {RewardEntry{RewardType::Coins, 0, coins, ChestType::None}, RewardEntry{RewardType::Gems, gems, 0, ChestType::None}}};
}

// The game clock whose seconds pace the re-evaluations; every game scene has it.
const Engine::Time* GameClock(Engine::Container& c) { return &c.Resolve<Engine::Time>(); }

} // namespace

// The offers' configuration assets, kept for the whole launch like the store's.
struct TimedOffersKeepings {
    // Installers and factories hold references to these members, so they must stay at one address;
    // that is why the feature keeps this struct behind a pointer and never rebuilds it.
    Chain::ChainOfferConfig chain;
    // The default bank and its variants, chosen by the data set's flags.
    Piggy::PiggyBankConfig piggy, piggyReview, piggyBase, piggyLean, piggyHigherPrices;
    BF::BlackFridayConfig blackFriday;

    // Fills in everything except the products, which stay null until Bind. The list lengths set
    // here are the lengths Bind indexes the products by, so adding a level or a card needs a
    // matching product.
    TimedOffersKeepings() {
        // Seven steps, gates on the third and sixth, a chest to end.
        const std::vector<std::pair<Chain::ChainOfferStepColor, LiveOpsReward>> steps = {
            {Chain::ChainOfferStepColor::Yellow, One(RewardType::Coins, 0, 2)},
            {Chain::ChainOfferStepColor::Blue, One(RewardType::Tickets, 5)},
            {Chain::ChainOfferStepColor::Purple, Chest(ChestType::Chest2, 40, 4)},
            {Chain::ChainOfferStepColor::Yellow, One(RewardType::Gems, 25)},
            {Chain::ChainOfferStepColor::Blue, One(RewardType::Coins, 0, 3)},
            {Chain::ChainOfferStepColor::Purple, Chest(ChestType::Chest4, 120, 8)},
            {Chain::ChainOfferStepColor::Yellow, Chest(ChestType::Chest5, 60, 6)},
        };
        // Ids count from 1 and follow the position: index 0 becomes chain_step_1 and index 6
        // chain_step_7. Inserting a step in the middle renumbers those after it, and also moves
        // the gates that Bind finds by index.
        for (std::size_t i = 0; i < steps.size(); ++i) {
            Chain::OfferEntry entry;
            entry._id = fmt::format("chain_step_{}", i + 1);
            entry._color = steps[i].first;
            entry._rewards = {steps[i].second};
            chain._entries.push_back(entry);
        }
        chain._minFeatureLevel = Utils::Database::OverrideInfoInt{false, 2, {}};

        // Each call returns a separate config with three levels. The scale multiplies only the two
        // whole numbers of a level: bank(2) turns 40 and 30 into 80 and 60, while the durations
        // and texts stay the same.
        auto bank = [](std::int32_t scale) {
            Piggy::PiggyBankConfig config;
            config._minRunsToUnlock = Utils::Database::OverrideInfoInt{false, 3, {}};
            config._levels = {
                Piggy::PiggyBankLevelData{nullptr, 40 * scale, 30 * scale, 3 * 86400.0f, "A bigger bank is open!", "chest"},
                Piggy::PiggyBankLevelData{nullptr, 80 * scale, 60 * scale, 3 * 86400.0f, "The golden bank is open!", "star"},
                Piggy::PiggyBankLevelData{nullptr, 150 * scale, 110 * scale, 4 * 86400.0f, "", "badge"}};
            return config;
        };
        piggy = bank(1);
        piggyReview = bank(1);
        piggyBase = bank(1);
        piggyLean = bank(1);
        // Dropping the last level leaves two, so Bind gives this bank only the first two piggy
        // products.
        piggyLean._levels.pop_back();
        piggyHigherPrices = bank(2);

        // One inner list is one card, and a card may hold several groups: the second has a chest
        // and a separate ticket reward. Bind pairs cards with products by this order.
        const std::vector<LiveOpsReward> cards[3] = {{One(RewardType::Gems, 80)},
                                                     {Chest(ChestType::Chest3, 60, 5), One(RewardType::Tickets, 10)},
                                                     {Chest(ChestType::Chest6, 200, 12)}};
        for (const auto& rewards : cards) blackFriday._offers.push_back({nullptr, rewards});
    }

    // The products come with the scene's store; the assets point at them while it lives.
    void Bind(TimedProducts& products) {
        // The gate counter moves on only at a gated step, so index 2 takes gates[0] and index 5
        // takes gates[1]. The other entries are not touched. These indexes must stay in step with
        // the purple entries in the constructor.
        for (std::size_t i = 0, gate = 0; i < chain._entries.size(); ++i)
            if (i == 2 || i == 5) chain._entries[i]._iapProduct = products.gates[gate++].get();
        // Variants share products by level: level 0 of each bank points at piggy[0]. The products
        // must cover the longest bank, which has three levels, while a shorter one just stops
        // early. All five are filled, so it doesn't matter which one was chosen.
        for (auto* config : {&piggy, &piggyReview, &piggyBase, &piggyLean, &piggyHigherPrices})
            for (std::size_t i = 0; i < config->_levels.size(); ++i) config->_levels[i].IapProduct = products.piggy[i].get();
        // Raw pointers are stored and products keeps ownership. Bind only overwrites, so the three
        // offers can each call it in any order within a scene, and the next scene's call replaces
        // the pointers left by the last.
        for (std::size_t i = 0; i < blackFriday._offers.size(); ++i) blackFriday._offers[i]._product = products.cards[i].get();
        blackFriday._buyAllProduct = products.buyAll.get();
        blackFriday._buyAllOriginalPriceProduct = products.buyAllOriginal.get();
    }

    // The data set's flags pick the bank, the first true one deciding.
    const Piggy::PiggyBankConfig& ChoosePiggyBank() const {
        using Runtime::Database::DatabaseController;
        // Order is priority. With both economy_segmented and economy_segmented_lean true, the base
        // bank wins because it is listed first; review_mode beats the other three.
        const std::pair<const char*, const Piggy::PiggyBankConfig*> variants[] = {
            {"review_mode", &piggyReview},
            {"economy_segmented", &piggyBase},
            {"economy_segmented_lean", &piggyLean},
            {"economy_segmented_high_prices", &piggyHigherPrices}};
        for (const auto& [flag, config] : variants)
            if (DatabaseController::GetBool("PiggyBank", flag, "value")) return *config;
        // No flag was true. Like the variants, this is a reference to a member, so it stays valid
        // as long as the keepings do.
        return piggy;
    }
};

namespace {

// Registers the chain offer's storage, service and controller, in that line of dependence: the
// controller resolves the service, and the service resolves the storage.
class ChainOfferInstaller final : public Engine::IInstaller {
public:
    explicit ChainOfferInstaller(TimedOffersKeepings& keepings) : _k(keepings) {}
    void Install(Engine::ContainerBuilder& builder) override {
        // The factories capture this local reference instead of the installer. It refers to the
        // keepings themselves, so a factory can still run after Install has returned.
        TimedOffersKeepings& k = _k;
        // When the chain is switched off nothing of it is registered, not even its config, so
        // other code can't count on resolving these types.
        if (!k.chain.IsEnabled()) return;
        builder.RegisterInstance(k.chain).AsSelf();
        builder.Register<Chain::ChainOfferLocalStorage>(Lifetime::Single).As<Chain::IChainOfferStorage>();
        builder
            .Register<Chain::ChainOfferService>(Lifetime::Single,
                                                [&k](Engine::Container& c) {
                                                    // The service is told only the number of steps,
                                                    // seven here, and doesn't see the entries. That is
                                                    // why this factory has no need to call Bind.
                                                    return std::make_unique<Chain::ChainOfferService>(
                                                        static_cast<int>(k.chain.Entries().size()),
                                                        c.Resolve<Chain::IChainOfferStorage>());
                                                })
            .AsSelf()
            .As<Chain::IChainOfferService>();
        builder
            .Register<Chain::ChainOfferController>(Lifetime::Single,
                                                   [&k](Engine::Container& c) {
                                                       // Must come before the controller is built, since
                                                       // the controller is given the chain whose gated
                                                       // entries would otherwise still have null or
                                                       // outdated products.
                                                       k.Bind(c.Resolve<TimedProducts>());
                                                       return std::make_unique<Chain::ChainOfferController>(
                                                           k.chain, c.Resolve<Chain::ChainOfferService>(),
                                                           c.Resolve<IOfferClock>(), c.Resolve<Chain::ChainOfferViews>(),
                                                           c.Resolve<Rewards::RewardGranterController>(),
                                                           c.Resolve<ILevelsProgressionTracker>(), c.Resolve<IAttemptTracker>(),
                                                           GameClock(c), c.Resolve<Analytics::IGameAnalytics>());
                                                   })
            .AsSelf()
            .As<Engine::IInitializable, Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<Chain::ChainOfferViews>();
    }

private:
    TimedOffersKeepings& _k;
};

// Registers the piggy bank around one config, chosen once per Install. The service, the controller
// and the registered instance all refer to that same config, so they can't disagree about the
// levels.
class PiggyBankInstaller final : public Engine::IInstaller {
public:
    explicit PiggyBankInstaller(TimedOffersKeepings& keepings) : _k(keepings) {}
    void Install(Engine::ContainerBuilder& builder) override {
        TimedOffersKeepings& k = _k;
        // The flags are read here, while the scene is being composed. A flag that changes later
        // has no effect until Install runs again.
        const Piggy::PiggyBankConfig& config = k.ChoosePiggyBank();
        // The cast only removes the const added by ChoosePiggyBank. The config is a member of the
        // non-const keepings, so access through the plain reference is well defined.
        builder.RegisterInstance(const_cast<Piggy::PiggyBankConfig&>(config)).AsSelf();
        builder.Register<Piggy::PiggyBankLocalStorage>(Lifetime::Single).As<Piggy::IPiggyBankStorage>();
        builder.Register<Piggy::PiggyBankRunGateLocalStorage>(Lifetime::Single).As<Piggy::IPiggyBankRunGateStorage>();
        builder
            .Register<Piggy::PiggyBankService>(Lifetime::Single,
                                               [&k, &config](Engine::Container& c) {
                                                   // Binding before Levels() is read means the levels
                                                   // reach the service with their products set. The
                                                   // controller's factory below doesn't bind, because
                                                   // it resolves this service, whose creation has
                                                   // already done so.
                                                   k.Bind(c.Resolve<TimedProducts>());
                                                   return std::make_unique<Piggy::PiggyBankService>(
                                                       config.Levels(), c.Resolve<ITimeProvider>(),
                                                       c.Resolve<Piggy::IPiggyBankStorage>());
                                               })
            .AsSelf()
            .As<Piggy::IPiggyBankService>();
        builder
            .Register<Piggy::PiggyBankRewardScreenController>(Lifetime::Single,
                                                              [](Engine::Container& c) {
                                                                  return std::make_unique<Piggy::PiggyBankRewardScreenController>(
                                                                      c.Resolve<Piggy::PiggyBankViews>());
                                                              })
            .AsSelf()
            .As<Engine::IStartable, Engine::IDisposable>()
            .Needs<Piggy::PiggyBankViews>();
        builder
            .Register<Piggy::PiggyBankController>(
                Lifetime::Single,
                [&config](Engine::Container& c) {
                    return std::make_unique<Piggy::PiggyBankController>(
                        config, c.Resolve<Piggy::PiggyBankService>(), c.Resolve<ITimeProvider>(),
                        c.Resolve<Piggy::PiggyBankViews>(), c.Resolve<Currencies>(),
                        c.Resolve<Piggy::PiggyBankRewardScreenController>(), c.Resolve<ILevelsProgressionTracker>(),
                        c.Resolve<Piggy::IPiggyBankRunGateStorage>(), GameClock(c), c.Resolve<Analytics::IGameAnalytics>());
                })
            .AsSelf()
            .As<Engine::IInitializable, Engine::IStartable, Engine::ITickable, Engine::IDisposable>();
    }

private:
    TimedOffersKeepings& _k;
};

// Registers the Black Friday controller and a second controller for its store block. The block's
// controller reaches the offer only through IBlackFridayOffer.
class BlackFridayInstaller final : public Engine::IInstaller {
public:
    explicit BlackFridayInstaller(TimedOffersKeepings& keepings) : _k(keepings) {}
    void Install(Engine::ContainerBuilder& builder) override {
        TimedOffersKeepings& k = _k;
        builder.RegisterInstance(k.blackFriday).AsSelf();
        builder
            .Register<BF::BlackFridayController>(
                Lifetime::Single,
                [&k](Engine::Container& c) {
                    // Repeats the binding done for the other offers, so this one doesn't depend on
                    // the chain being enabled or on which factory runs first.
                    k.Bind(c.Resolve<TimedProducts>());
                    return std::make_unique<BF::BlackFridayController>(
                        k.blackFriday, c.Resolve<IOfferClock>(), c.Resolve<BF::BlackFridayViews>(),
                        c.Resolve<Rewards::RewardGranterController>(), c.Resolve<ILevelsProgressionTracker>(),
                        c.Resolve<IAttemptTracker>(), GameClock(c));
                })
            .AsSelf()
            .As<BF::IBlackFridayOffer, Engine::IInitializable, Engine::IStartable, Engine::ITickable, Engine::IDisposable>()
            .Needs<BF::BlackFridayViews>();
        // Its block in the store: the time and the takes left; a tap opens the cards.
        builder
            .Register<LiveOps::BlackFridayShopOfferController>(
                Lifetime::Single,
                [](Engine::Container& c) {
                    // Takes the offer by its interface, so the first registration above must keep
                    // listing IBlackFridayOffer among its services.
                    return std::make_unique<LiveOps::BlackFridayShopOfferController>(c.Resolve<Store::IAPStoreUI>(),
                                                                                     c.Resolve<BF::IBlackFridayOffer>(),
                                                                                     c.Resolve<BF::UI::BlackFridayShopBlock>());
                })
            .As<Engine::IStartable, Engine::IDisposable>()
            .Needs<Store::IAPStoreUI, BF::IBlackFridayOffer, BF::UI::BlackFridayShopBlock>();
    }

private:
    TimedOffersKeepings& _k;
};

} // namespace

TimedOffersFeature::TimedOffersFeature() : _keepings(std::make_unique<TimedOffersKeepings>()) {}
// Defined here because the header only forward-declares TimedOffersKeepings, and unique_ptr needs
// the complete type to delete it.
TimedOffersFeature::~TimedOffersFeature() = default;

// Called with the builder of one scene; the keepings carry over between calls, while views, block
// and products are made anew for that scene.
void TimedOffersFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    TimedOffersKeepings& k = *_keepings;
    // This call names no slot: the chain offer is the one reported by Slot(). The other two offers
    // name their slots explicitly.
    builder.SetInstaller(std::make_unique<ChainOfferInstaller>(k));
    builder.Scope().SetInstaller(FeatureInstaller::PiggyBank, std::make_unique<PiggyBankInstaller>(k));
    builder.Scope().SetInstaller(FeatureInstaller::BlackFriday, std::make_unique<BlackFridayInstaller>(k));
    const auto& screens = builder.Shared<Frostmere::UI::GameScreens>();
    // The screens are built now, not inside the component's callback, so the callback has finished
    // views to register.
    const TimedOfferScreenViews views = BuildTimedOfferScreens(builder.Shared<Frostmere::UI::ScreenKit>(),
                                                               screens.popupManager->GetGameObject(), *screens.menu,
                                                               *screens.uiManager, context.currencies->Lookup().Tickets());
    auto& blackFridayBlock = BuildBlackFridayShopBlock(builder.Shared<Store::ShopBlockKit>());
    // The views struct is copied into the callback, as this function's local is gone when it runs
    // later. The block is captured by reference, so it has to exist until then.
    builder.Scope().AddSceneComponent([views, &blackFridayBlock](Engine::ContainerBuilder& b) {
        // The block must carry a ShopBlockEntry on the same object, since the result is
        // dereferenced directly. The entry is registered as the store's block, and the block
        // itself on the next line for its controller.
        b.RegisterInstance(*blackFridayBlock.GetGameObject().GetComponent<Store::ShopBlockEntry>()).As<Store::IShopBlock>();
        b.RegisterInstance(blackFridayBlock).AsSelf();
        // clang-format off
        b.Register<TimedProducts>(Lifetime::Single, [](Engine::Container& c) {
             // One instance serves the whole scene, so the repeated Bind calls all hand out the
             // same product pointers.
             return std::make_unique<TimedProducts>(c.Resolve<Store::ProductCatalog>(), c.Resolve<Store::StoreService>());
         }).AsSelf();
        // clang-format on
        b.RegisterInstance(std::make_unique<Chain::ChainOfferViews>(views.chain)).AsSelf();
        b.RegisterInstance(std::make_unique<Piggy::PiggyBankViews>(views.piggy)).AsSelf();
        b.RegisterInstance(std::make_unique<BF::BlackFridayViews>(views.blackFriday)).AsSelf();
    });
}

} // namespace Frostmere::Runtime::Features::TimedOffers
