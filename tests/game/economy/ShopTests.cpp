// The skins shop's rules and the rider's wardrobe: the cells' order, the menu's badge, the
// scroll maths, a slow preview that must not replace a newer one, and the worn skin across a
// restart.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/economy/EconomyRunLink.h"
#include "game/economy/customization/CatalogueContent.h"
#include "game/economy/shop/ShopLogic.h"
#include "game/economy/shop/SkinsShopUI.h"
#include "game/run/rider/IKController.h"
#include "game/run/rider/RiderModels.h"
#include "game/run/rider/RiderModules.h"
#include "game/run/rider/Sled.h"
#include "game/shell/events/EventBus.h"
#include "game/run/rider/Skin.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/storage/LocalStorage.h"

#include "game/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Customization;
using namespace Frostmere::UI::Shop;

namespace {

// Keeps the callback of each load until the test answers it, so the test decides in which order
// loads finish.
template <typename T>
struct ManualLoader final : ITemplateLoader<T> {
    void Load(const std::string& address, std::function<void(const T*)> done) override {
        pending.emplace_back(address, std::move(done));
    }
    // The index is the order of the Load calls and must be below pending.size(). Answered entries
    // stay in the list, so later indices do not shift.
    void Answer(std::size_t i) {
        // The look lives on this stack frame, so the pointer given to the callback is valid only
        // until Answer returns.
        T look;
        look.id = pending[i].first;
        pending[i].second(&look);
    }
    std::vector<std::pair<std::string, std::function<void(const T*)>>> pending;
};

// The id also serves as the catalogue index and is part of the template name, which is the address
// a loader receives. A test can therefore tell from any of them which skin it has.
std::unique_ptr<SkinData> MakeSkin(int id, int price, Currency* currency, bool exclusive = false) {
    ItemData::Fields f;
    f.ID = id;
    f.Index = id;
    f.Price = price;
    f.currency = currency;
    f.IsExclusive = exclusive;
    f.Name = "skin " + std::to_string(id);
    f.Template = "look_" + std::to_string(id);
    return std::make_unique<SkinData>(std::move(f));
}

// The currencies are members and the skins only point at them, so they outlive the databases made
// inside each test.
class Shop : public ::testing::Test {
protected:
    ShellTest::TempStorage storage;
    Currency coins{"_coins", "Coins"}, gems{"_diamonds", "Gems"}, hard{"_hard"}, tickets{"_sledpass"},
        event{"_event_income_currency"};
    Currencies currencies{{&coins, &gems, &hard, &tickets, &event}};
};

std::vector<int> Ids(const std::vector<ItemData*>& items) {
    std::vector<int> ids;
    for (auto* item : items) ids.push_back(item->ID());
    return ids;
}

} // namespace

TEST_F(Shop, CellsPutUnlockedItemsFirstAndLockedExclusivesLastInCatalogueOrder) {
    std::vector<std::unique_ptr<SkinData>> items;
    items.push_back(MakeSkin(1, 0, &gems, true));   // exclusive, not owned: last
    items.push_back(MakeSkin(2, 50, &gems));
    items.push_back(MakeSkin(3, 0, &gems, true));   // exclusive but owned: stays with the unlocked
    items.push_back(MakeSkin(4, 10, &gems, true));
    items.push_back(MakeSkin(5, 0, &gems));
    SkinsDatabase skins(std::move(items));
    // Owning item 3 is what separates it from 1 and 4, the other exclusives.
    skins.Find(3)->Unlock();
    std::vector<ItemData*> all(skins.Data().begin(), skins.Data().end());
    // Only exclusives that are not owned move to the back. Item 2 has a price and is not bought,
    // yet it stays in front. Both halves keep the catalogue order: 2, 3, 5, then 1, 4.
    EXPECT_EQ(Ids(OrderForShop(all)), (std::vector<int>{2, 3, 5, 1, 4}));
}

TEST_F(Shop, TheBadgeShowsOnlyWhenTheBalanceGrewPastTheBestSeenAndSomethingThatPricedBecameAffordable) {
    std::vector<std::unique_ptr<SkinData>> items;
    items.push_back(MakeSkin(1, 100, &gems));
    items.push_back(MakeSkin(2, 300, &gems, true));  // exclusives never count
    items.push_back(MakeSkin(3, 0, &gems));          // free items never count
    SkinsDatabase skins(std::move(items));
    std::vector<ItemData*> all(skins.Data().begin(), skins.Data().end());
    // maxCurrency is the best balance seen so far. The badge needs a balance above it and an item
    // not yet owned whose price lies between the two, ends included. With 50 and 120 the 100 item
    // qualifies; with 101 and 150 it was affordable before, so it is no news.
    struct Case {
        int maxCurrency, balance;
        bool owned;
        bool badge;
    } cases[] = {
        {0, 0, false, false},     // nothing grew
        {0, 99, false, false},    // grew, nothing affordable at or above 1 but 100
        {0, 100, false, true},    // the 100 item became affordable
        {100, 100, false, false}, // the balance is no higher than the best seen
        {50, 120, false, true},   // priced at or above the old best and affordable
        {101, 150, false, false}, // the 100 item is below the old best
        {0, 200, true, false},    // already owned
    };
    for (const Case& c : cases) {
        gems.SetValue(c.balance, true, true);
        // The same skin serves all the cases, so its ownership is set both ways instead of being
        // carried over from the case before.
        if (c.owned) skins.Find(1)->Unlock();
        else skins.Find(1)->Lock();
        EXPECT_EQ(ShopHasNotification(all, {}, c.maxCurrency, c.balance), c.badge) << c.maxCurrency << " / " << c.balance;
    }
}

TEST(ShopScroll, TargetsStartsAndEase) {
    // The result is 1 at the top and 0 at the bottom. With content 1400 and view 400 there are
    // 1000 units to scroll. A target at -150, 100 high with a pivot of 0.5, has its top edge 100
    // units down, which gives 1 - 100 / 1000 = 0.9. With a pivot of 1 the position is already the
    // top edge, so -550 gives 0.45.
    struct Case {
        ScrollGeometry g;
        float target;
    } cases[] = {
        {{400, 500, -100, 100, 0.5f}, 0},     // all fits: nothing to scroll
        {{1400, 400, 0, 100, 0.5f}, 1},       // a target above the top: the top
        {{1400, 400, -150, 100, 0.5f}, 0.9f}, // its top edge at 100 of 1000
        {{1400, 400, -1350, 100, 0.5f}, 0},   // past the bottom: clamped
        {{1400, 400, -550, 100, 1.0f}, 0.45f},
    };
    for (const Case& c : cases) EXPECT_NEAR(NormalizedScrollTarget(c.g), c.target, 1e-5f) << c.g.targetY;
    EXPECT_NEAR(NormalizedScrollTarget({400.5f, 400, -10, 0, 0}, true), 0.0f, 1e-5f)
        << "a floored divisor keeps tiny scrolls finite";
    // A scroll that starts and ends at the top is started a little lower so that the player sees
    // movement.
    EXPECT_FLOAT_EQ(ScrollStart(1, 1), 0.9f) << "to the top from the top still moves";
    // Away from the top a short distance is left alone, and the start stays at the current
    // position.
    EXPECT_FLOAT_EQ(ScrollStart(0.5f, 0.55f), 0.5f);
    EXPECT_FLOAT_EQ(ScrollPosition(0.2f, 0.8f, 0, 0.3f), 0.2f);
    // Half of the duration has passed, and the ease follows a sine quarter wave: 0.2 + 0.6 * 0.707
    // is about 0.624, already beyond the midpoint of 0.5.
    EXPECT_NEAR(ScrollPosition(0.2f, 0.8f, 0.15f, 0.3f), 0.2f + 0.6f * std::sin(3.14159265f / 4), 1e-5f);
    // Time past the duration holds the end value and does not overshoot.
    EXPECT_FLOAT_EQ(ScrollPosition(0.2f, 0.8f, 1.0f, 0.3f), 0.8f);
    // The signed values are 1.95 apart but their magnitudes differ by 0.05, so this comparison
    // ignores the sign.
    EXPECT_TRUE(Approximately(-0.95f, 1.0f, 0.1f));
}

// Two cells tapped one after the other while their models load: whichever load ends last, the
// preview shows the second choice.
TEST_F(Shop, APreviewThatLoadsLateNeverReplacesTheNewerChoice) {
    // Runs both finishing orders. The load of the older choice is outdated in each, whether it
    // arrives before or after the newer one.
    for (bool olderAnswersLast : {false, true}) {
        // A new runtime for each pass, so that a model left on the stage by the first cannot be
        // counted in the second.
        Engine::Runtime runtime;
        Engine::InstallPhysics(runtime);
        Engine::Scene& scene = runtime.Scenes().CreateScene("shop");
        // Declared before the skins database, which is given its address.
        ManualLoader<SkinLook> loader;
        std::vector<std::unique_ptr<SkinData>> items;
        items.push_back(MakeSkin(1, 0, &gems));
        items.push_back(MakeSkin(2, 0, &gems));
        SkinsDatabase skins(std::move(items), &loader);
        SledsDatabase sleds({});
        Engine::GameObject& window = scene.CreateObject("Shop");
        Engine::GameObject& holder = scene.CreateObject("Holder");
        auto& shop = window.AddComponent<SkinsShopUI>();
        SkinsShopUI::Parts parts;
        parts.previewHolder = &holder;
        shop.Configure(std::move(parts));
        shop.Construct(nullptr, skins, sleds, gems);
        auto& first = scene.CreateObject("A").AddComponent<ShopItemUI>();
        first.SetData(*skins.Find(1), {1, 1, 1, 1}, {1, 1, 1, 1});
        auto& second = scene.CreateObject("B").AddComponent<ShopItemUI>();
        second.SetData(*skins.Find(2), {1, 1, 1, 1}, {1, 1, 1, 1});
        // Both previews are requested before either load is answered, so two loads are under way
        // at once.
        shop.Preview(first, false);
        shop.Preview(second, false);
        // Stops the test if a request was merged or skipped, because Answer indexes the list
        // without a check.
        ASSERT_EQ(loader.pending.size(), 2u);
        // On the first pass the loads finish in the order they were asked for, and on the second
        // in reverse.
        loader.Answer(olderAnswersLast ? 1 : 0);
        loader.Answer(olderAnswersLast ? 0 : 1);
        runtime.Frame(0.02);
        // The count catches an old model that was added beside the new one, which a check of the
        // previewed model alone would miss.
        EXPECT_EQ(holder.Children().size(), 1u) << "one model on the stage";
        ASSERT_NE(shop.PreviewedModel(), nullptr);
        // The cell tells which choice won, since a non-null model could belong to either.
        EXPECT_EQ(shop.PreviewedCell(), &second);
    }
}

// The worn skin is what the store remembers: a new session dresses the rider in it.
TEST_F(Shop, TheSkinOnTheRiderSurvivesARestart) {
    // The loaders are built once because they hold only the shipped look tables. The databases,
    // the wardrobe and the rider are made anew in each session.
    TableTemplateLoader<SkinLook> skinLooks(ShippedSkinLooks());
    TableTemplateLoader<SledLook> sledLooks(ShippedSledLooks());
    // Kept across the sessions only to compare with; it is not passed to the second one.
    std::string chosen;
    for (int session = 0; session < 2; ++session) {
        Engine::Runtime runtime;
        Engine::InstallPhysics(runtime);
        Engine::Scene& scene = runtime.Scenes().CreateScene("run");
        SkinsDatabase skins(ShippedSkins(currencies), &skinLooks);
        SledsDatabase sleds(ShippedSleds(currencies), &sledLooks);
        // Only the first session chooses. The second gets the skin from the fixture's storage, the
        // one thing that carries the choice over.
        if (session == 0) {
            // Taken from the middle of the catalogue, so falling back to the first of several
            // skins would not pass for a remembered choice.
            SkinData* pick = skins.Data()[skins.Data().size() / 2];
            pick->Unlock();
            pick->Select();
            // The template name is what the rider's module reports as its current skin id, so this
            // is the value to remember, not the numeric id.
            chosen = pick->Template();
        }
        Runtime::Features::Economy::EconomyRiderWardrobe wardrobe(skins, sleds);
        Engine::GameObject& rider = scene.CreateObject("Rider");
        auto& module = rider.CreateChild("Skin").AddComponent<Player::Modules::PlayerSkinModule>();
        module.SetHolder(rider.CreateChild("SkinHolder"), 2);
        module.Construct(wardrobe);
        runtime.Frame(0.02);
        ASSERT_NE(module.CurrentSkin(), nullptr) << "session " << session;
        EXPECT_EQ(module.CurrentSkinId(), chosen) << "session " << session;
    }
}

// Choosing another skin while on the slingshot dresses the rider at once, seated, with its
// limbs on the current sled's holds, and tells the game.
TEST_F(Shop, ASkinChosenOnTheSlingshotIsSeatedAtOnceOnTheCurrentSled) {
    TableTemplateLoader<SkinLook> skinLooks(ShippedSkinLooks());
    TableTemplateLoader<SledLook> sledLooks(ShippedSledLooks());
    Engine::Runtime runtime;
    Engine::InstallPhysics(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("run");
    SkinsDatabase skins(ShippedSkins(currencies), &skinLooks);
    SledsDatabase sleds(ShippedSleds(currencies), &sledLooks);
    Runtime::Features::Economy::EconomyRiderWardrobe wardrobe(skins, sleds);
    Engine::GameObject& rider = scene.CreateObject("Rider");
    Engine::GameObject& holder = rider.CreateChild("SkinHolder");
    // The holder is placed where the game puts it, because the last check measures a world
    // position on the rider's body.
    holder.GetTransform().SetLocalPosition(SkinHolderPosition);
    auto& skinModule = rider.CreateChild("Skin").AddComponent<Player::Modules::PlayerSkinModule>();
    skinModule.SetHolder(holder, 2);
    auto& sledModule = rider.CreateChild("Sled").AddComponent<Player::Modules::PlayerSledModule>();
    sledModule.SetHolder(rider.CreateChild("BoardHolder"));
    // Links the two modules, which the seated pose depends on: the skin's hands have to follow
    // holds that belong to the sled.
    sledModule.SetSkinModule(&skinModule);
    skinModule.Construct(wardrobe);
    sledModule.Construct(wardrobe);
    skinModule.OnGameStateSwitch(GameState::Slingshot);
    // 40 frames of 0.02 give the first skin and the sled 0.8 seconds to settle, so what follows
    // tests a change of skin and not the first dressing.
    for (int i = 0; i < 40; ++i) runtime.Frame(0.02);
    // Listening starts only now, so the announcement can come only from the choice made below.
    const SkinLook* announced = nullptr;
    Engine::Connection heard = EventBus<SkinChangedEvent>::Register(&announced,
                                                                    [&](const SkinChangedEvent& e) { announced = e.skin; });
    // The last entry of the catalogue, taken as the one to change to.
    SkinData* other = skins.Data().back();
    other->Unlock();
    other->Select();
    // No frame runs between Select and these checks: the event, the new model and the seated pose
    // must all be in place when Select returns.
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->id, other->Template());
    // Fetched after the choice, because the change puts another skin in place of the earlier one.
    Frostmere::Skin* skin = skinModule.CurrentSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skinModule.CurrentSkinId(), other->Template());
    EXPECT_TRUE(skin->IsRiding());
    EXPECT_TRUE(skin->GetIKController()->IsActive());
    EXPECT_FLOAT_EQ(skin->GetIKController()->HandsWeight(), 1.0f) << "at once, not faded in";
    // The limbs are checked after ten more frames, once the hand targets have had time to follow
    // the sled.
    for (int i = 0; i < 10; ++i) runtime.Frame(0.02);
    Frostmere::Sled* sled = sledModule.CurrentSled();
    ASSERT_NE(sled, nullptr);
    const Engine::GameObject* hand = nullptr;
    // The hand target is looked up by name among the direct children of the skin. If none matches,
    // the assertion below stops the test before the pointer is used.
    for (auto& child : skin->GetGameObject().Children())
        if (child->Name() == "LeftHandTarget") hand = child.get();
    ASSERT_NE(hand, nullptr);
    // Compares world positions, since the hand target and the sled's hold sit under different
    // parents.
    EXPECT_LT(glm::length(hand->GetTransform().Position() - sled->LeftHandIK->GetTransform().Position()), 1e-4f);
}
