// The reward screen and its pieces on a headless canvas: flights, counters, the chest, the skin
// reveal, the queue of showings, and screenshots of a chest and a skin reveal.
#include "engine/anim/Skeleton2D.h"
#include "engine/async/TaskScheduler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/core/ApplicationPaths.h"
#include "game/economy/perks/PerkManager.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/ui/ChestArt.h"
#include "game/economy/rewards/ui/PickUpNotices.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/economy/rewards/ui/RewardProcessingScreen.h"
#include "game/economy/rewards/ui/RewardPreviewTooltip.h"
#include "game/economy/rewards/ui/RewardScreenPopup.h"
#include "game/economy/rewards/ui/SpriteLibrary.h"
#include "game/shell/timers/ITimerService.h"
#include "game/shell/types/IRideLinks.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "tests/game/ui/UiTestFixture.h"

#include "RewardTestSupport.h"

#include <map>

using namespace Frostmere;
using namespace RewardTest;
using Frostmere::Runtime::Features::Perks::PerkId;
using Frostmere::Runtime::Features::Perks::Base::PerkManager;
namespace Sprites = Frostmere::Game::Scripts::Runtime::Core::UI::SpritesLibrary;
namespace Skel = Engine::Skeletal2D;

namespace {

// Time here stands still: an entry changes only through Start, AddTime and Remove, and frames
// never run it down. The perk counter texts can therefore be compared exactly, such as "30M" after
// a grant of 30 minutes.
class Timers final : public ITimerService {
public:
    bool TryGetSecondsRemaining(const std::string& key, float& seconds) override {
        // A key that was never started and one whose value has reached zero or less both return
        // false. Only the missing key has its seconds forced to 0; the other hands back what is
        // stored.
        auto it = left.find(key);
        seconds = it == left.end() ? 0 : it->second;
        return it != left.end() && it->second > 0;
    }
    void Start(const std::string& key, float seconds) override { left[key] = seconds; }
    // The map's index operator creates a missing key at 0, so adding time to a timer that was
    // never started sets it to exactly that time.
    void AddTime(const std::string& key, float seconds) override { left[key] += seconds; }
    void Remove(const std::string& key) override { left.erase(key); }
    void Save() override {}
    std::map<std::string, float> left;
};

// Stands in for the fly-up animation by reporting success inside Play itself. A caller gets its
// callback before Play returns, and it must pass a callable one, as an empty std::function would
// throw here.
struct NoFlyUp final : Runtime::Features::Rewards::IRewardFlyUpFade {
    void Play(const std::vector<RewardEntry>&, const Runtime::Features::Rewards::FlyUpRequest&,
              std::function<void(bool)> onFinished) override {
        onFinished(true);
    }
};

// Only light taps are counted, which lets a test match them one to one with icon landings.
struct Haptics final : IHaptics {
    int light = 0;
    void Light() override { ++light; }
    void Heavy() override {}
};

// The reward screen over a popup manager, with the flights above it, on a 1280×720 canvas.
class RewardScreen : public UiTestFixture {
protected:
    // The initialisers lean on the order of the fields below: the kit takes the font and the atlas
    // pointer, and the library is built from the atlas, so both must exist first. The body then
    // builds the tree from the root down and wires the popup last, when flights, perks and visuals
    // are ready.
    RewardScreen()
        : scheduler(runtime.AddSystem<Engine::TaskScheduler>(runtime)), atlas(Engine::ProceduralSprites::Build()),
          font(Engine::Font::LoadDefault(Engine::ApplicationPaths::Resolve().content)), kit(font, atlas.get()),
          library(Sprites::ShippedSpriteLibrary(*atlas)) {
        // A start balance other than zero tells a counter that starts from the player's holdings
        // apart from one that starts at 0: a reward of 10 coins has to end at 260.
        road.coins.SetValue(250, false, true);
        road.coins.SetIcon("coin");
        road.gems.SetIcon("gem");
        auto& root = Rect(nullptr, "UI");
        root.AddComponent<Engine::Canvas>();
        auto& scaler = root.AddComponent<Engine::CanvasScaler>();
        scaler.SetReferenceResolution({1280, 720});
        auto& popups = kit.Stretch(root, "Popups");
        auto& dim = kit.Builder().CreateImage(popups, "Dim", "white", {0.05f, 0.08f, 0.16f, 1});
        dim.GetRectTransform()->Stretch({-400, -400, -400, -400});
        popup = &Runtime::Features::Rewards::RewardScreenPopup::Build(kit, popups);
        manager = &popups.AddComponent<UI::PopupManager>();
        manager->SetDim(&dim);
        auto& layer = kit.Stretch(root, "Flights");
        // A nested canvas with its own sort order keeps the flying icons over the popups whatever
        // the order of the siblings in the tree.
        auto& canvas = layer.AddComponent<Engine::Canvas>();
        canvas.SetOverrideSorting(true);
        canvas.SetSortOrder(900);
        flights = &layer.AddComponent<Runtime::Features::Rewards::RewardFeedbackManager>();
        flights->Construct(&haptics);
        // The popup's own Construct hides the base one of the same name, so the base call has to
        // be qualified. Both are needed: this one gives it the manager, the next one the flights,
        // perks and visuals.
        popup->PopupBase::Construct(manager, nullptr);
        popup->Construct(*flights, perks, visuals);
        tooltip = &Runtime::Features::Rewards::RewardPreviewTooltipWidget::Build(kit, root);
        tooltip->Construct(road.service, visuals);
        // Two small rectangles away from each other serve as start and end of the flights. Several
        // tests also use the source's parent as the UI root to hang further widgets on.
        source = &kit.Rect(root, "Source");
        UI::ScreenKit::Place(*source, {0.5f, 0.5f}, {-300, 0}, {10, 10});
        target = &kit.Rect(root, "Target");
        UI::ScreenKit::Place(*target, {0.5f, 0.5f}, {300, 200}, {10, 10});
        ui.Refresh();
    }

    // Builds what the popup expects without touching a balance. Amounts are resolved by the same
    // service the game uses, so a fraction becomes a number first: with an average price of 1000,
    // 0.01 turns into 10 coins. The callbacks add to the fixture's two counters, which sum over
    // all requests of a test.
    RewardScreenRequest Request(std::vector<RewardEntry> entries, bool chest = false, ChestType type = ChestType::None) {
        RewardScreenRequest r;
        r.rewards = road.service.ResolveRewardsForPlayer(entries);
        r.currencies = road.service.ResolveCurrencies(r.rewards);
        r.isChest = chest;
        r.chestType = type;
        r.onGrantedAnimationFinished = [this] { ++granted; };
        r.onClosed = [this] { ++closed; };
        return r;
    }
    // Draws the present state once without advancing time, writes it as a PNG and returns the
    // raster so that a test can also read pixels from it.
    Engine::UiSoftwareRasterizer Screenshot(const char* name) {
        Engine::UiSoftwareRasterizer raster(Engine::Color(0.55f, 0.78f, 0.96f, 1));
        ui.SetBackend(&raster);
        ui.Refresh();
        ui.Render(0);
        // The raster is a local object, so the UI must let go of its address before the function
        // returns; a later render would otherwise draw into a dead object.
        ui.SetBackend(nullptr);
        raster.WritePng(std::filesystem::path(BRINDLE_SCREENSHOT_DIR) / name);
        return raster;
    }
    // Clicks the middle of the object as a player would; false when something else takes it.
    bool ClickObject(Engine::GameObject& object) {
        // Brings the layout up to date first, since a widget that was just shown or moved could
        // still have its old rectangle.
        ui.Refresh();
        const auto r = Engine::RectTransform::Of(object)->WorldRect();
        const Engine::Vector2 point = r.Center();
        Engine::UiTestDriver driver(ui);
        Engine::GameObject* hit = driver.HitAt(point);
        // A hit on a child counts as well, because a button's picture or label may be the topmost
        // thing under the point. Anything else means the object is covered, and the click is not
        // sent.
        if (!hit || (hit != &object && !hit->IsChildOf(object))) {
            ADD_FAILURE() << "the click lands on " << (hit ? hit->Name() : std::string("nothing"));
            return false;
        }
        driver.Click(point);
        return true;
    }

    Engine::TaskScheduler& scheduler;
    // Keep the atlas and the font ahead of the kit and the library: members are initialised in the
    // order of declaration, not in that of the constructor's list.
    std::unique_ptr<Engine::SpriteAtlas> atlas;
    std::shared_ptr<Engine::Font> font;
    UI::ScreenKit kit;
    Road road;
    Sprites::SpriteLibraryService library;
    // Holds plain pointers into the library, the road and the atlas, so it has to be declared
    // after all three; it is then also destroyed before them.
    Runtime::Features::Rewards::RewardVisuals visuals{&library, road.skins.get(), atlas.get()};
    Timers timers;
    // Built on the timers above, which must come first for the same reason.
    PerkManager perks{timers};
    Haptics haptics;
    // These pointers are null until the constructor's body fills them. They refer to objects in
    // the UI tree, which the fixture does not own through them.
    Runtime::Features::Rewards::RewardScreenPopup* popup = nullptr;
    UI::PopupManager* manager = nullptr;
    Runtime::Features::Rewards::RewardFeedbackManager* flights = nullptr;
    Runtime::Features::Rewards::RewardPreviewTooltipWidget* tooltip = nullptr;
    Engine::GameObject* source = nullptr;
    Engine::GameObject* target = nullptr;
    // Tests reset neither counter, so a value of 3 means three showings have reported since the
    // test began.
    int granted = 0, closed = 0;
};

using Phase = Runtime::Features::Rewards::RewardScreenPopup::Phase;
namespace FlightMath = Runtime::Features::Rewards::FlightMath;

} // namespace

// Checks the pure arithmetic behind the flights, with no canvas or frames. The tables below give
// the gap between icon starts, the split of a time into equal legs, and the counter's share per
// landing.
TEST(RewardFlightMath, StaggerLegsAndCounterSteps) {
    struct StaggerCase {
        // An override of -1 stands for none. Without one the gap is 0.1 s up to ten icons and 1 s
        // divided by the count beyond that, so 20 icons start 0.05 s apart. A given override wins:
        // 0.3 stays 0.3 for five icons.
        int count;
        float override_, expected;
    } staggers[] = {{1, -1, 0.1f}, {10, -1, 0.1f}, {20, -1, 0.05f}, {100, -1, 0.01f}, {300, -1, 1.0f / 300}, {5, 0.3f, 0.3f}};
    for (auto c : staggers) EXPECT_FLOAT_EQ(FlightMath::Stagger(c.count, c.override_), c.expected) << c.count;
    // A hundred icons have 99 gaps between them, and 99 × 0.01 s is 0.99 s, so the whole volley
    // starts within a second.
    EXPECT_NEAR(FlightMath::Stagger(100, -1) * 99, 0.99f, 1e-5) << "the last of 100 starts at 0.99 s";

    // The number of legs is even in each row. One second at a preferred 0.22 s would be 4.5 legs
    // and becomes 6, each then 1/6 s long. The last row must stay at 10, although neither 2.2 nor
    // 0.22 is exact in binary.
    struct LegCase {
        float total, preferred;
        int count;
    } legs[] = {{1, 0.5f, 2}, {1, 0.22f, 6}, {0.3f, 0.5f, 2}, {0.3f, 0.22f, 2}, {2.2f, 0.22f, 10}};
    for (auto c : legs) {
        const auto fit = FlightMath::Fit(c.total, c.preferred);
        EXPECT_EQ(fit.count, c.count) << c.total << "/" << c.preferred;
        // The preferred length gives way, never the total: the legs together must fill the given
        // time exactly.
        EXPECT_FLOAT_EQ(fit.duration * fit.count, c.total);
    }

    // Each landing bumps the counter by its share; the last lands on the amount exactly.
    auto bumps = [](std::int32_t amount, int icons) {
        // CounterStep returns the running total after a landing, not the share of one icon. The
        // shares come from subtracting the previous total, and the last total is returned beside
        // them.
        std::vector<std::int32_t> out;
        std::int32_t previous = 0;
        for (int landed = 1; landed <= icons; ++landed) {
            const std::int32_t step = FlightMath::CounterStep(landed, amount, icons);
            out.push_back(step - previous);
            previous = step;
        }
        return std::pair{out, previous};
    };
    // The running totals are 3.33, 6.67 and 10, rounded to 3, 7 and 10, which makes shares of 3, 4
    // and 3. Rounding down would give 3, 3 and 4 instead.
    EXPECT_EQ(bumps(10, 3).first, (std::vector<std::int32_t>{3, 4, 3}));
    EXPECT_EQ(bumps(1'000'000, 100).second, 1'000'000);
    EXPECT_EQ(bumps(7, 7).first, std::vector<std::int32_t>(7, 1));
}

// The first part uses a tiny library with awkward entries: a repeated key, an empty key and a key
// without a picture. The second part goes through the real lists.
TEST(SpriteLibrary, LookUpsByKindName) {
    Engine::Sprite a, b, chest, open;
    Sprites::SpriteLibraryStore store{
        std::make_shared<Sprites::SpriteLibraryConfig>(
            std::vector<Sprites::SpriteEntry>{{"Gems", &a}, {"", &b}, {"Gems", &b}, {"Coins", nullptr}}),
        std::make_shared<Sprites::SpriteLibraryConfig>(std::vector<Sprites::SpriteEntry>{{"Chest3", &chest}}),
        std::make_shared<Sprites::SpriteLibraryConfig>(std::vector<Sprites::SpriteEntry>{{"Chest3", &open}})};
    Sprites::SpriteLibraryService service(store);
    EXPECT_EQ(service.GetRewardSprite(RewardType::Gems), &b) << "the later entry wins";
    EXPECT_EQ(store.RewardSprites->GetSprite(""), nullptr) << "an empty key is never returned";
    // A kind listed with a null picture and a kind that is not listed at all look the same to the
    // caller: both return null, so callers have to cope with it.
    EXPECT_EQ(service.GetRewardSprite(RewardType::Coins), nullptr);
    EXPECT_EQ(service.GetRewardSprite(RewardType::Tickets), nullptr);
    EXPECT_EQ(service.GetChestSprite(ChestType::Chest3), &chest);
    EXPECT_EQ(service.GetChestOpenSprite(ChestType::Chest3), &open);
    // A value without a name in the enum falls back to its number as text, so a key exists even
    // for a kind the library does not know.
    EXPECT_EQ(Sprites::KeyOf(static_cast<ChestType>(9)), "9");
    EXPECT_EQ(Sprites::KeyOf(static_cast<RewardType>(5)), "5");

    // The shipped lists have a picture for every reward kind and every chest.
    auto atlas = Engine::ProceduralSprites::Build();
    Sprites::SpriteLibraryService shipped(Sprites::ShippedSpriteLibrary(*atlas));
    for (auto type : {RewardType::Coins, RewardType::Gems, RewardType::Diamonds, RewardType::Tickets, RewardType::EventCurrency,
                      RewardType::AutoTripleRewards, RewardType::Skin, RewardType::DoubleRocketBoosterConsumableTime})
        EXPECT_NE(shipped.GetRewardSprite(type), nullptr) << Sprites::KeyOf(type);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NE(shipped.GetChestSprite(static_cast<ChestType>(i)), nullptr);
        // The open look has to differ from the closed one, or opening a chest would not change its
        // picture.
        EXPECT_NE(shipped.GetChestOpenSprite(static_cast<ChestType>(i)), shipped.GetChestSprite(static_cast<ChestType>(i)));
    }
}

// Skeleton and animation state share one data object but stay apart: Update only moves the state's
// clock, and the pose changes when Apply writes it into the skeleton. The order Update, Apply,
// read is therefore needed before each check of a bone or slot.
TEST(ChestSkeleton, SkinsAnimationsAndTimelines) {
    auto data = Runtime::Features::Rewards::ChestArt::Build();
    Skel::Skeleton skeleton(data);
    Skel::AnimationState state(data);
    // The loop leaves the last skin, chest6, in place, which is what the refused change below is
    // compared against.
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(skeleton.SetSkin("chest" + std::to_string(i)));
    EXPECT_FALSE(skeleton.SetSkin("none")) << "a look the art lacks is refused";
    EXPECT_EQ(skeleton.Skin()->name, "chest6") << "and the skin stays";
    // An unknown animation name is reported by the return value, so code that plays one can test
    // it instead of failing later.
    EXPECT_FALSE(state.SetAnimation(0, "wobble", true));
    const int lid = data->FindBone("lid"), glow = data->FindSlot("glow");
    EXPECT_EQ(skeleton.ShownAttachment(glow), nullptr) << "no glow in the set-up pose";

    ASSERT_TRUE(state.SetAnimation(0, Runtime::Features::Rewards::ChestArt::OpenAnimation, false));
    // At 0.45 s the opening is under way: the lid stands 80 units over its set-up height and the
    // glow is visible, yet the animation has not ended. The further 1.0 s below takes it past its
    // end.
    state.Update(0.45f);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.Bones()[lid].y, data->bones[lid].y + 80, 1e-3) << "the lid is up";
    ASSERT_NE(skeleton.ShownAttachment(glow), nullptr);
    EXPECT_FALSE(state.IsComplete(0));
    state.Update(1.0f);
    EXPECT_TRUE(state.IsComplete(0)) << "a one-shot completes";
    // The finished animation leaves the glow on the skeleton; only going back to the set-up pose
    // removes it.
    skeleton.SetToSetupPose();
    EXPECT_EQ(skeleton.ShownAttachment(glow), nullptr);

    ASSERT_TRUE(state.SetAnimation(0, Runtime::Features::Rewards::ChestArt::IdleAnimation, true));
    // Lands at 5.6 s, three times 1.6 s after the 0.8 s mark. The root must be at the same height
    // of 7 as on the first pass, and a looping track never counts as complete.
    state.Update(0.8f + 1.6f * 3);
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.Bones()[0].y, 7, 1e-3) << "a loop wraps";
    EXPECT_FALSE(state.IsComplete(0));

    // A child bone follows its parent's rotation and scale.
    skeleton.Bones()[0].rotation = 90;
    // Takes out the height the idle animation left on the root, so that the body's world position
    // depends on the parent's turn and scale and not on a leftover offset.
    skeleton.Bones()[0].y = 0;
    // Local values of a bone do not reach the world transforms by themselves; without this call
    // the body would still be read at its old place.
    skeleton.UpdateWorldTransform();
    const auto body = skeleton.Bones()[static_cast<std::size_t>(data->FindBone("body"))].world;
    EXPECT_NEAR(body.worldX, 40, 1e-3);
    EXPECT_NEAR(body.worldY, 0, 1e-3);
}

TEST(RewardWidgetTexts, DurationsAndShortAmounts) {
    using Runtime::Features::Rewards::DurationText;
    // Only whole minutes count, so 59 s is still "0M". 5400 s is one hour and 1800 s, giving "1H
    // 30M", while a full hour drops the minutes part. Negative time is shown as zero.
    const std::pair<std::int64_t, const char*> cases[] = {{0, "0M"},        {59, "0M"},       {3600, "1H"},
                                                          {5400, "1H 30M"}, {9000, "2H 30M"}, {-5, "0M"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(DurationText(seconds), text) << seconds;
}

// Follows icons through launch, landing, pooling and cancelling. The per-icon callback runs at
// each landing, the final one when the flight as a whole is done.
TEST_F(RewardScreen, OneIconLandsAfterPopAndFlightAndEachLandingReports) {
    int perIcon = 0, final = 0;
    Runtime::Features::Rewards::FlightOptions options;
    options.callbackPerObject = [&] { ++perIcon; };
    options.finalCallback = [&] { ++final; };
    // With a count of 0 not even a sprite is needed: the task is complete on return and the final
    // callback has already run, so a caller waiting on it never hangs.
    auto none = flights->LaunchFlightAsync(nullptr, *Engine::RectTransform::Of(*source), *Engine::RectTransform::Of(*target), 0,
                                           options);
    EXPECT_TRUE(none.IsCompleted());
    EXPECT_EQ(final, 1) << "nothing to fly reports at once";
    // Clears the report of the empty flight, so that the 1 expected below can only come from the
    // real one.
    final = 0;
    auto one = flights->LaunchFlightAsync(atlas->Find("coin"), *Engine::RectTransform::Of(*source),
                                          *Engine::RectTransform::Of(*target), 1, options);
    // Brackets the landing: after 0.58 s the icon is still on its way, and 0.1 s later it has
    // arrived, so pop and flight together take between 0.58 and 0.68 s.
    Step(0.58, 0.02);
    EXPECT_EQ(perIcon, 0);
    Step(0.1, 0.02);
    EXPECT_EQ(perIcon, 1);
    EXPECT_EQ(final, 1);
    EXPECT_EQ(haptics.light, 1) << "a tap per landing";
    EXPECT_TRUE(one.IsCompleted());
    EXPECT_EQ(flights->IconsInFlight(), 0u);

    // Fly-up icons end transparent; the next flight takes the same icon and shows it opaque.
    auto up = flights->LaunchFlyUpFadeAsync(atlas->Find("coin"), *Engine::RectTransform::Of(*source), 1, {});
    Step(0.5, 0.02);
    EXPECT_TRUE(up.IsCompleted());
    auto again = flights->LaunchFlightAsync(atlas->Find("coin"), *Engine::RectTransform::Of(*source),
                                            *Engine::RectTransform::Of(*target), 1, {});
    EXPECT_EQ(flights->PooledIcons(), 0u) << "the pooled icon was taken again";
    Step(0.05, 0.02);
    std::vector<Engine::Image*> images;
    flights->GetGameObject().GetComponentsInChildren<Engine::Image>(images);
    // One image under the flights, with none in the pool, shows that the second launch made no new
    // icon. The alpha check then proves that the fade of the previous use was undone.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_FLOAT_EQ(images[0]->GetColor().a, 1);

    // Cancelling ends the wait only: the icon in the air still lands and reports.
    Engine::CancellationSource cancel;
    perIcon = final = 0;
    // Two icons start 0.1 s apart, so both have landed within the one second stepped below. The
    // token is cancelled before any of that: the per-icon callback still runs twice, while the
    // final callback is dropped with the wait.
    auto cancelled = flights->LaunchFlightAsync(atlas->Find("coin"), *Engine::RectTransform::Of(*source),
                                                *Engine::RectTransform::Of(*target), 2, options, cancel.Token());
    cancel.Cancel();
    Step(1.0, 0.02);
    EXPECT_TRUE(cancelled.IsCancelled());
    EXPECT_EQ(perIcon, 2);
    EXPECT_EQ(final, 0);
}

TEST_F(RewardScreen, ThreeCoinRewardsRevealInTurnAndCountToTheirAmounts) {
    // With the average price of 1000 the fractions become 10 and 500 coins. Two entries of the
    // same currency are used on purpose here, to see whether their counters influence each other.
    popup->Show(Request({Entry(RewardType::Coins, 0, 0.01f), Entry(RewardType::Coins, 0, 0.5f), Entry(RewardType::Gems, 3)}));
    ASSERT_EQ(popup->SpawnedRewards().size(), 3u);
    ASSERT_EQ(popup->SpawnedCurrencies().size(), 3u) << "one counter per entry, also for the same currency";
    EXPECT_EQ(popup->SpawnedCurrencies()[0]->DisplayedValue(), 250);
    EXPECT_FALSE(popup->RewardsLeftView()->ActiveSelf());
    // The grid waits 0.75 s, then the icons pop in 0.1 s after the bar and 0.2 s apart.
    Step(0.75 + 0.1 + 0.05, 0.01);
    auto scale = [&](int i) {
        return popup->SpawnedRewards()[static_cast<std::size_t>(i)]->GetGameObject().GetTransform().LocalScale().x;
    };
    EXPECT_GT(scale(0), 0);
    EXPECT_EQ(scale(1), 0);
    // The clock now stands at 1.1 s. The icons are due at 0.85, 1.05 and 1.25 s, so the second has
    // begun to grow and the third must still be at scale 0.
    Step(0.2, 0.01);
    EXPECT_GT(scale(1), 0);
    EXPECT_EQ(scale(2), 0);
    Step(3, 0.02);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(popup->SpawnedCurrencies()[0]->DisplayedValue(), 250 + 10);
    // Each counter runs from the balance on its own: the second ends at 750, not at 760 on top of
    // the first one's 10 coins.
    EXPECT_EQ(popup->SpawnedCurrencies()[1]->DisplayedValue(), 250 + 500);
    EXPECT_EQ(popup->SpawnedCurrencies()[2]->DisplayedValue(), road.gems.Value() + 3) << road.gems.GetCountToSpawn(3);
    EXPECT_EQ(road.coins.Value(), 250) << "the screen shows, it never grants";
    Step(1.5, 0.02);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(popup->CurrentPhase(), Phase::Hidden);
}

TEST_F(RewardScreen, APerkCounterStartsAtTheTimeLeftAndAddsTheGrant) {
    // The grant goes through the perk manager into the fixture's timers, which is where the
    // counter has to find its starting value.
    perks.Grant(PerkId::AutoTripleCoins, std::chrono::minutes(30));
    // The amount of this kind counts in hours: 2 on top of the 30 minutes left has to read "2H
    // 30M".
    popup->Show(Request({Entry(RewardType::AutoTripleRewards, 2)}));
    EXPECT_EQ(popup->SpawnedCurrencies()[0]->ShownText(), "30M");
    Step(3, 0.02);
    EXPECT_EQ(popup->SpawnedCurrencies()[0]->ShownText(), "2H 30M");
}

TEST_F(RewardScreen, AChestWaitsForItsTapThenOpensAndTheScreenshotShowsIt) {
    auto request = Request({Entry(RewardType::Coins, 0, 0.12f), Entry(RewardType::Gems, 5), Entry(RewardType::Diamonds, 2)}, true,
                           ChestType::Chest5);
    // A count above zero brings up the view of the rewards left, which stays hidden in the showing
    // without a chest above.
    request.remainingCount = 2;
    popup->Show(std::move(request));
    // Far longer than any animation of the screen, so a chest that opened by itself would be
    // caught here.
    Step(5, 0.05);
    EXPECT_EQ(popup->CurrentPhase(), Phase::ChestWaitingForTap) << "no time-out";
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(popup->RewardsLeftView()->ActiveSelf());
    EXPECT_EQ(popup->ChestSkeleton()->GetSkeleton()->Skin()->name, "chest5");
    EXPECT_EQ(popup->ChestSkeleton()->GetAnimationState()->Current(0)->name, "closed_static");
    EXPECT_GT(popup->ChestIdleParticle()->ParticleCount(), 0u) << "the closed chest sparkles";
    Screenshot("reward-chest-closed.png");
    ASSERT_TRUE(ClickObject(popup->ChestButton()->GetGameObject()));
    // One frame lets the screen react to the click and switch the animation; the idle sparkle must
    // be gone by then and the burst must not have begun.
    Step(0.02, 0.02);
    EXPECT_EQ(popup->ChestSkeleton()->GetAnimationState()->Current(0)->name, "next_reward");
    EXPECT_EQ(popup->ChestIdleParticle()->ParticleCount(), 0u);
    EXPECT_EQ(popup->ChestExplosionParticle()->ParticleCount(), 0u) << "the burst waits for the lid";
    Step(0.35, 0.01);
    EXPECT_GT(popup->ChestExplosionParticle()->ParticleCount(), 20u);
    Screenshot("reward-chest-burst.png");
    // Open, the grid revealed and the icons in the air.
    Step(0.6 + 0.1 + 0.2 + 0.2 + 0.25 - 0.35, 0.01);
    EXPECT_GT(flights->IconsInFlight(), 0u);
    auto image = Screenshot("reward-chest-open.png");
    // Three counters slid in along the top, each a dark pill with its amount.
    for (int x : {360, 610, 860}) EXPECT_LT(image.PixelAt(x, 88).b, 0.35f) << x;
    Step(3, 0.02);
    EXPECT_EQ(granted, 1);
    Step(1, 0.02);
    EXPECT_EQ(closed, 1);
}

// Without a look there is nothing to tap, so the showing must run to its end without a click.
// Waiting for one would keep the rewards from ever being reported.
TEST_F(RewardScreen, AChestWithoutALookIsShownWithoutTheChestAndStillGranted) {
    popup->Show(Request({Entry(RewardType::Gems, 5)}, true, ChestType::None));
    Step(4, 0.02);
    EXPECT_EQ(granted, 1);
    EXPECT_FALSE(popup->ChestSkeleton()->GetGameObject().ActiveSelf());
    Step(1, 0.02);
    EXPECT_EQ(closed, 1);
}

TEST_F(RewardScreen, ASkinIsRevealedAndClaimedThenTheScreenReportsAndCloses) {
    auto request = Request({Entry(RewardType::Skin, PricedSkin)});
    // The entry alone names the skin; the reveal needs the skin object itself, so it is looked up
    // and put into the request separately.
    request.skin = road.skins->Find(PricedSkin);
    popup->Show(std::move(request));
    EXPECT_TRUE(popup->SpawnedRewards().empty()) << "a skin is not a grid icon";
    Step(0.1, 0.02);
    auto& reveal = *popup->SkinReveal();
    EXPECT_EQ(popup->CurrentPhase(), Phase::SkinReveal) << "no grid wait";
    EXPECT_FALSE(reveal.TapAnywhereButton().Interactable()) << "no claim in the first 0.8 s";
    // Brings the reveal to about 1.3 s, past the 0.8 s in which the tap is locked.
    Step(1.2, 0.02);
    Screenshot("reward-skin-reveal.png");
    EXPECT_TRUE(reveal.TapAnywhereButton().Interactable());
    // Remembered before the click, because the claim and the choice to wear a skin are separate
    // steps and only the first may happen here.
    const auto selectedBefore = Customization::SkinData::GetSelected();
    ASSERT_TRUE(ClickObject(reveal.TapAnywhereButton().GetGameObject()));
    Step(0.05, 0.02);
    EXPECT_EQ(granted, 1) << "reported right after the claim";
    EXPECT_EQ(Customization::SkinData::GetSelected(), selectedBefore) << "a tap anywhere does not wear it";
    Step(1, 0.02);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(reveal.GetGameObject().ActiveSelf()) << "cleared after the close";
}

// One popup serves all three requests: the first is on screen at once and the other two wait,
// hence a queue of 2 and not 3.
TEST_F(RewardScreen, ShowsArrivingDuringAShowingWaitForItsCloseAndAllCallbacksFire) {
    popup->Show(Request({Entry(RewardType::Gems, 1)}));
    popup->Show(Request({Entry(RewardType::Gems, 2)}));
    popup->Show(Request({Entry(RewardType::Coins, 3)}));
    EXPECT_EQ(popup->QueuedShows(), 2u);
    // The limit of 600 frames, 12 s of game time, makes a queue that got stuck fail the checks
    // below instead of running forever.
    for (int i = 0; i < 600 && closed < 3; ++i) runtime.Frame(0.02);
    EXPECT_EQ(granted, 3);
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(popup->QueuedShows(), 0u);
}

// Runs the real controller against the real popup, with only the fly-up replaced. Unlike the tests
// that call Show directly, this one does change the balance: 4 and 6 gems make 10.
TEST_F(RewardScreen, TwoGrantsInOneFrameThroughTheControllerAreBothShownAndGranted) {
    NoFlyUp flyUp;
    Runtime::Features::Rewards::RewardGranterController controller(road.service, *popup, flyUp, *road.skins);
    int firstClosed = 0, secondClosed = 0;
    controller.GrantAndShow(Group({Entry(RewardType::Gems, 4)}), nullptr, [&] { ++firstClosed; });
    controller.GrantAndShow(Group({Entry(RewardType::Gems, 6)}), nullptr, [&] { ++secondClosed; });
    // Waits for both closes, as the second showing can only begin after the first has ended.
    for (int i = 0; i < 600 && (firstClosed == 0 || secondClosed == 0); ++i) runtime.Frame(0.02);
    EXPECT_EQ(road.gems.Value(), 10);
    EXPECT_EQ(firstClosed, 1);
    EXPECT_EQ(secondClosed, 1);
    EXPECT_FALSE(controller.HasPendingRewards());
}

TEST_F(RewardScreen, TheTooltipLaysItemsInCentredRowsPopsAndHidesByItself) {
    // A target of its own, so that the source can later play the part of a different target.
    auto& tapped = kit.Rect(*source->Parent(), "Tapped");
    UI::ScreenKit::Place(tapped, {0.5f, 0.5f}, {120, -120}, {10, 10});
    ui.Refresh();
    auto& at = *Engine::RectTransform::Of(tapped);
    const auto five = Group({Entry(RewardType::Gems, 5), Entry(RewardType::Diamonds, 2), Entry(RewardType::Tickets, 3),
                             Entry(RewardType::Coins, 0, 0.2f), Entry(RewardType::AutoTripleRewards, 1)});
    // Five items at three per row make a row of three and a row of two. The shorter row is the
    // interesting one: it must be centred on its own and not lined up with the first.
    tooltip->_maxItemsPerRow = 3;
    tooltip->Show(at, five, road.service);
    ASSERT_EQ(tooltip->RowItems().size(), 5u);
    auto position = [&](int i) { return tooltip->RowItems()[static_cast<std::size_t>(i)]->AnchoredPosition(); };
    EXPECT_FLOAT_EQ(position(0).y, position(2).y) << "three on top";
    EXPECT_GT(position(0).y, position(3).y) << "two below";
    const float width = Engine::RectTransform::Of(tooltip->GetGameObject())->SizeDelta().x;
    // The middle between the outer items of a row has to be half the balloon's width, here from
    // items 0 and 2 and in the row below from items 3 and 4.
    EXPECT_NEAR((position(0).x + position(2).x) / 2, width / 2, 0.5f) << "the top row is centred";
    EXPECT_NEAR((position(3).x + position(4).x) / 2, width / 2, 0.5f) << "the bottom row is centred";
    Step(0.3, 0.02);
    Screenshot("reward-tooltip.png");
    EXPECT_NEAR(tooltip->GetGameObject().GetTransform().LocalScale().x, 1, 1e-3) << "open after its pop-in";
    // Together with the 0.3 s above this reaches 2.7 s, past the 2.5 s after which the tooltip
    // closes, with room for its closing animation.
    Step(2.4, 0.02);
    EXPECT_NEAR(tooltip->GetGameObject().GetTransform().LocalScale().x, 0, 1e-3) << "gone by itself at 2.5 s";

    // One row under the layout group at the default height when the row is long enough.
    tooltip->_maxItemsPerRow = 0;
    tooltip->Show(at, five, road.service);
    EXPECT_TRUE(tooltip->GetGameObject().GetComponent<Engine::HorizontalLayoutGroup>()->Enabled());

    // Skins only: no balloon, black shapes; another target snaps it shut first.
    auto& other = *Engine::RectTransform::Of(*source);
    Step(0.3, 0.02);
    // The old showing is fully open at this point. The scale of 0 right after the call shows that
    // it was cut off and the new one starts its pop-in from nothing.
    tooltip->Show(other, Group({Entry(RewardType::Skin, PricedSkin)}), road.service);
    EXPECT_EQ(tooltip->GetGameObject().GetTransform().LocalScale().x, 0);
    EXPECT_EQ(tooltip->CurrentTarget(), &other);
    ASSERT_EQ(tooltip->Content().ActiveWidgets().size(), 1u);
    EXPECT_TRUE(tooltip->Content().ActiveWidgets()[0]->SilhouetteApplied());
    EXPECT_FALSE(tooltip->GetGameObject().FindChild("Arrow")->ActiveSelf());
    tooltip->Hide();
    EXPECT_EQ(tooltip->CurrentTarget(), nullptr);
}

TEST_F(RewardScreen, ARewardRowRecordsTheFirstWidgetOfAKindAndShowsClosedChests) {
    auto& row = tooltip->Content();
    auto chest = Entry(RewardType::Skin, PricedSkin);
    // The chest type on the entry takes precedence over its kind: a skin with Chest2 set is drawn
    // as that closed chest with "x1" and not as the skin.
    chest.ChestType = ChestType::Chest2;
    const auto group = Group({Entry(RewardType::Gems, 1), Entry(RewardType::Gems, 2), chest});
    int taps = 0;
    row.Setup(
        &group, road.service, false,
        [&](Engine::RectTransform&, const RewardEntry& e) { taps += e.ChestType == ChestType::Chest2; }, false);
    ASSERT_EQ(row.ActiveWidgets().size(), 3u);
    Engine::RectTransform* icon = nullptr;
    ASSERT_TRUE(row.TryGetIconRect(RewardType::Gems, icon));
    // Two gem entries share one kind, and the lookup by kind must give the first widget; the later
    // one may not overwrite the record.
    EXPECT_EQ(icon, &row.ActiveWidgets()[0]->IconRect());
    EXPECT_EQ(row.ActiveWidgets()[2]->AmountLabel().GetText(), "x1");
    EXPECT_EQ(row.ActiveWidgets()[2]->Icon().GetSprite(), library.GetChestSprite(ChestType::Chest2));
    EXPECT_TRUE(row.ActiveWidgets()[2]->IsTappable());
    // The same row is set up again without a callback. Its widgets must lose the tap they had
    // before, or a reused row would keep calling an old callback.
    row.Setup(&group, road.service, false, {}, false);
    EXPECT_FALSE(row.ActiveWidgets()[2]->IsTappable()) << "no callback, no tap";
}

// Each Show hands out a hold that is given back either by Dispose or by assigning over it. The
// dimmer counts these holds and begins to fade out only when the count reaches zero.
TEST_F(RewardScreen, TheDimmerStaysWhileAnyoneHoldsIt) {
    auto& shadow = ShadowScreen::Build(kit, *source->Parent());
    EXPECT_FALSE(shadow.IsShown()) << "starts hidden";
    auto first = shadow.Show();
    auto second = shadow.Show();
    EXPECT_EQ(shadow.HandlesCount(), 2);
    Step(0.6, 0.02);
    EXPECT_NEAR(shadow._content->Alpha(), 0.75f, 1e-3);
    first.Dispose();
    // If the second call counted again, it would use up the other holder's share and the dimmer
    // would vanish under it; the count of 1 below rules that out.
    first.Dispose(); // once only
    Step(0.6, 0.02);
    EXPECT_TRUE(shadow.IsShown());
    EXPECT_EQ(shadow.HandlesCount(), 1);
    // Moving an empty handle over this one gives its hold back, so a holder need not call Dispose
    // by name.
    second = ShadowScreen::ActionDisposable();
    Step(0.6, 0.02);
    EXPECT_FALSE(shadow.IsShown()) << "gone once the last hold is given back and the fade has ended";
}

// The notices listen to the currency itself: the test only changes the balance and never asks for
// a notice.
TEST_F(RewardScreen, PickupsBeyondTwoNoticesWaitInOrderAndAFallIsNotCountedBack) {
    auto& holder = kit.Rect(*source->Parent(), "PickUps");
    auto& notices = holder.AddComponent<UI::PickUpNotifierManager>();
    notices.Setup(kit, {&road.coins}, atlas.get());
    // Five separate rises of 10 are not merged: two are shown and three wait, and with each pair
    // that finishes the next ones move up.
    for (int i = 0; i < 5; ++i) road.coins.AddValue(10, false);
    EXPECT_EQ(notices.ActiveCount(), 2);
    EXPECT_EQ(notices.Pending(), 3u);
    Step(1.0, 0.02); // the first two return, the next two show
    EXPECT_EQ(notices.ActiveCount(), 2);
    EXPECT_EQ(notices.Pending(), 1u);
    Step(2.0, 0.02);
    EXPECT_EQ(notices.ActiveCount(), 0);
    road.coins.AddValue(-40, false);
    // The balance goes from 300 to 260 and then to 265. The notice must compare with 260 and say
    // "+5"; measured from the old 300 there would be no rise at all.
    road.coins.AddValue(5, false);
    std::vector<UI::PickUpNotifier*> shown;
    holder.GetComponentsInChildren<UI::PickUpNotifier>(shown);
    bool five = false;
    // Returned notices stay in the tree as inactive objects with their old text, so only the
    // active ones may be looked at.
    for (auto* n : shown) five |= n->GetGameObject().ActiveSelf() && n->ShownText() == "+5";
    EXPECT_TRUE(five) << "the rise after a fall counts only itself";
}

TEST_F(RewardScreen, TheFlyToSpreadsItsIconsOverASecondAndSkipsWhatItCannotShow) {
    // The same rule as for the other flights: 0.1 s at most, and 1 s shared by the icons when
    // there are more than ten. With 300 icons the gaps add up to one second.
    EXPECT_FLOAT_EQ(RewardProcessingScreen::Stagger(20), 0.05f);
    EXPECT_FLOAT_EQ(RewardProcessingScreen::Stagger(5), 0.1f);
    EXPECT_FLOAT_EQ(RewardProcessingScreen::Stagger(1), 0.1f);
    EXPECT_FLOAT_EQ(RewardProcessingScreen::Stagger(300) * 300, 1.0f);
    auto& flyTo = flights->GetGameObject().AddComponent<RewardProcessingScreen>();
    flyTo.Construct(*flights, atlas.get());
    int done = 0;
    flyTo.EmitCurrencyReceive(road.coins, 0, *Engine::RectTransform::Of(*source), 0.05f, 1, [&] { ++done; }, true);
    EXPECT_EQ(done, 1) << "nothing to fly";
    flyTo.EmitCurrencyReceive(road.coins, 40, *Engine::RectTransform::Of(*source), 0.05f, 1, [&] { ++done; }, true);
    // The completion callback has to run even when no flight is possible, because the caller may
    // be waiting for it to carry on.
    EXPECT_EQ(done, 2) << "no label to fly to: skipped, still called back";
    EXPECT_EQ(flights->IconsInFlight(), 0u);
}

TEST_F(RewardScreen, QuickTicketRisesStackAStepHigherAndAFadedStackStartsAgainAtTheBase) {
    auto& holder = kit.Rect(*source->Parent(), "TicketNotices");
    auto& notices = holder.AddComponent<UI::PickUpNotifier_B>();
    notices.Setup(kit, road.coins, atlas.get());
    std::vector<float> offsets;
    // The rises come 0.1 s apart, while the earlier notices are still visible, so each is put 20
    // units over the last: 0, 20 and 40.
    for (int i = 0; i < 3; ++i) {
        road.coins.AddValue(1, false);
        offsets.push_back(notices.VerticalOffset());
        Step(0.1, 0.02);
    }
    EXPECT_EQ(offsets, (std::vector<float>{0, 20, 40}));
    EXPECT_EQ(notices.ActiveCount(), 3u);
    road.coins.AddValue(-2, false); // a spend is not a pickup, and the next rise counts only itself
    // Long enough for all three to fade out, which is what sets the next notice back to offset 0.
    Step(2.0, 0.02);
    EXPECT_EQ(notices.ActiveCount(), 0u) << "each notice rises, fades and goes back to the pool";
    road.coins.AddValue(4, false);
    EXPECT_EQ(notices.VerticalOffset(), 0);
    std::vector<Engine::Text*> texts;
    holder.GetComponentsInChildren<Engine::Text>(texts);
    bool four = false;
    // Pooled texts remain in the tree, hence the check for activity. The balance went from 253 to
    // 251 to 255, so "+4" proves the spend moved the starting point; otherwise it would read "+2".
    for (auto* t : texts) four |= t->GetGameObject().ActiveInHierarchy() && t->GetText() == "+4<sprite=0>";
    EXPECT_TRUE(four);
}

// The dimmer's count of holds is watched throughout: it may never exceed one, however often a
// reveal is started, and must be zero after the close.
TEST_F(RewardScreen, AnItemRevealHoldsTheDimmerUntilItsCloseAndNeedsATitle) {
    auto& shadow = ShadowScreen::Build(kit, *source->Parent());
    auto& reveal = flights->GetGameObject().AddComponent<RewardProcessingScreen>();
    reveal.Construct(*flights, atlas.get(), &shadow);
    reveal.BuildItemWindow(kit, *source->Parent());
    int opened = 0, completed = 0;
    // The refusal happens before the dimmer is taken. A hold taken here would have no close to
    // give it back, and the screen would stay dark.
    reveal.StartShowItemPurchase({"", "star"}, [&] { ++opened; }, [&] { ++completed; });
    EXPECT_FALSE(reveal.IsRevealing());
    EXPECT_EQ(shadow.HandlesCount(), 0);
    EXPECT_EQ(opened + completed, 0) << "an item without a title shows nothing and calls neither";

    reveal.StartShowItemPurchase({"No Ads", "close"}, [&] { ++opened; }, [&] { ++completed; });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shadow.HandlesCount(), 1);
    auto* window = source->Parent()->FindChild("ItemPurchase");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->ActiveSelf()) << "fills in two frames later";
    Step(0.5, 0.02);
    EXPECT_TRUE(window->ActiveSelf());
    // A second reveal gives the first one's hold back before taking its own.
    reveal.StartShowItemPurchase({"Booster", "rocket"}, nullptr, [&] { completed += 10; });
    EXPECT_EQ(shadow.HandlesCount(), 1);
    Step(0.5, 0.02);
    Screenshot("reward-item-reveal.png");
    ASSERT_TRUE(ClickObject(*window->FindChild("Close")));
    Step(0.6, 0.02);
    EXPECT_EQ(completed, 10) << "the kept callback is the latest reveal's, run once";
    EXPECT_EQ(shadow.HandlesCount(), 0);
    EXPECT_FALSE(reveal.IsRevealing());
    // Finishing again after the close has no effect, since the callback was used up by the first
    // finish.
    reveal.FinishShowItemPurchase();
    EXPECT_EQ(completed, 10);
}

TEST_F(RewardScreen, WithAStageTheSkinStandsAsAModelThatIsSelectedOnceClaimableAndGoesWithTheReveal) {
    auto& reveal = *popup->SkinReveal();
    auto& stageHolder = kit.Rect(*source->Parent(), "Stage");
    int built = 0, selected = 0;
    // The stage is given as functions: the reveal decides when a model is built and selected, the
    // test only counts the calls and supplies a plain child object as the model.
    Runtime::Features::Rewards::SkinRewardReveal::ModelStage stage;
    stage.holder = &stageHolder;
    stage.build = [&](Engine::GameObject& holder, const Customization::SkinLook&) {
        ++built;
        return &holder.CreateChild("Model");
    };
    stage.select = [&](Engine::GameObject&) { ++selected; };
    reveal.SetModelStage(std::move(stage));
    // Answers at once with its own look, inside Load, so the test does not depend on real assets
    // or their loading time.
    struct Looks final : Customization::ITemplateLoader<Customization::SkinLook> {
        Customization::SkinLook look;
        void Load(const std::string&, std::function<void(const Customization::SkinLook*)> done) override { done(&look); }
    } looks;
    auto request = Request({Entry(RewardType::Skin, PricedSkin)});
    // Skin, loader and stage must all be in place before Show, as the reveal asks for the look
    // while it is opening.
    request.skin = road.skins->Find(PricedSkin);
    request.skin->SetLoader(&looks);
    popup->Show(std::move(request));
    // Steps frame by frame and stops as soon as the model exists, so that the checks below see the
    // reveal before the claim opens. After 40 frames it gives up and the count fails.
    for (int i = 0; i < 40 && built == 0; ++i) Step(0.02, 0.02);
    EXPECT_EQ(built, 1);
    ASSERT_NE(stageHolder.FindChild("Model"), nullptr);
    EXPECT_EQ(reveal.ModelImage()->GetColor().a, 1.0f);
    EXPECT_EQ(selected, 0) << "selected once the claim opens";
    EXPECT_GT(popup->SkinReveal()->_confetti->ParticleCount(), 0u) << "confetti with the reveal";
    // Passes the 0.8 s lock on the claim; the model is selected at that point and only once.
    Step(0.9, 0.02);
    EXPECT_EQ(selected, 1);
    ASSERT_TRUE(ClickObject(reveal.TapAnywhereButton().GetGameObject()));
    Step(2, 0.02);
    EXPECT_EQ(closed, 1);
    // Allows a few more frames after the close for the model to be taken out of the tree before it
    // is looked up.
    Step(0.1, 0.02);
    EXPECT_EQ(stageHolder.FindChild("Model"), nullptr) << "the model goes with the reveal";
    EXPECT_EQ(reveal._confetti->ParticleCount(), 0u);
}
