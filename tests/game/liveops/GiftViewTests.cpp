// The gifts' popups as built for the game: the calendar's colours, spans, progress and day-25
// tile, the missed-days offer's texts and merged rewards, and the welcome-back pads; each is
// drawn to a screenshot beside the test binary.
#include "tests/game/economy/RewardTestSupport.h"
#include "tests/game/ui/ScreenFixture.h"

#include <gmock/gmock.h>

#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "game/economy/rewards/ui/SpriteLibrary.h"
#include "game/liveops/gifts/GiftsScreens.h"
#include "game/liveops/welcomeback/ui/WelcomeBackGiftViews.h"
#include "game/liveops/winter/ui/WinterGiftTrailViews.h"
#include "game/ui/layout/MaskPeelCover.h"
#include "game/ui/layout/SpanGridLayoutGroup.h"

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using namespace Frostmere::Runtime::Features::WinterGiftTrail;
using Rewards::ChestType;
using Rewards::RewardType;
using State = WinterGiftTrailDayState;

namespace {

// The interface's default: no income currency of the economy's.
struct NoIncomeCurrency final : Frostmere::UI::IIncomeCurrencySource {
    Currency* IncomeSoftCurrency() const override { return nullptr; }
};

// The popups are built outside the container, so the fixture registers the services they may ask
// for and injects them afterwards. The tests pass a popup through Injected before its first
// Refresh or Setup.
class GiftViews : public ScreenTest::ScreenFixture {
protected:
    GiftViews() : sprites(Frostmere::Game::Scripts::Runtime::Core::UI::SpritesLibrary::ShippedSpriteLibrary(Icons())) {
        Engine::ContainerBuilder builder;
        builder.RegisterInstance(*screens.popupManager).AsSelf();
        builder.RegisterInstance(*screens.uiManager).AsSelf();
        builder.RegisterInstance(income).As<Frostmere::UI::IIncomeCurrencySource>();
        builder.RegisterInstance(game).As<Frostmere::UI::IGameFlow>();
        builder.RegisterInstance(eventLevels).As<Levels::ITimeLimitedEventLevelsManager>();
        builder.RegisterInstance(sprites).AsSelf();
        builder.RegisterInstance(*road.skins).AsSelf();
        builder.RegisterInstance(road.service).AsSelf();
        container = builder.Build();
    }
    template <typename T>
    T& Injected(T& popup) {
        container->Inject(popup.GetGameObject());
        return popup;
    }
    Engine::GameObject& Layer() { return screens.popupManager->GetGameObject(); }

    // Doors 1 to opened are claimed and the rest lie ahead; days 4, 10 and 17 are special. Fields
    // not set here, the day-25 ones among them, keep their defaults.
    static WinterGiftTrailDisplayData Calendar(int opened) {
        WinterGiftTrailDisplayData data;
        for (int day = 1; day <= 24; ++day)
            data.Days.push_back({day, day <= opened ? State::Claimed : State::Future, day == 4 || day == 10 || day == 17,
                                 RewardTest::Group({RewardTest::Entry(RewardType::Gems, day)})});
        data.TimeUntilClose = TimeSpan::FromDays(3);
        data.OpenedCount = opened;
        return data;
    }

    // Declared before road, so the temporary storage is in place when road is constructed and
    // still there when it is destroyed.
    ShellTest::TempStorage store;
    NoIncomeCurrency income;
    RewardTest::Road road;
    Frostmere::Game::Scripts::Runtime::Core::UI::SpritesLibrary::SpriteLibraryService sprites;
    // Declared last, so it is destroyed before the members registered in it.
    std::unique_ptr<Engine::Container> container;
};

TEST_F(GiftViews, CalendarCellsAlternateAroundSpecialDaysAndTheTileFollowsTheDay) {
    auto& popup = Injected(Gifts::BuildCalendarPopup(kit, Layer()));
    popup.Refresh(Calendar(0));
    using Color = WinterGiftTrail::UI::WinterGiftTrailDayCellWidget::Color;
    // The two colours alternate over the plain days and a special day takes no turn: day 3 is
    // green, day 4 yellow and day 5 red, where a rule of odd and even days would make it green.
    const std::vector<Color> expected{Color::GreenColor,  Color::RedColor, Color::GreenColor,
                                      Color::YellowColor, Color::RedColor, Color::GreenColor};
    for (int day = 1; day <= 6; ++day)
        EXPECT_EQ(popup.Cell(day)->ShownColor(), expected[static_cast<std::size_t>(day - 1)]) << day;
    EXPECT_EQ(popup.Cell(4)->ColumnSpan(), 2);
    EXPECT_EQ(popup.Cell(5)->ColumnSpan(), 1);
    EXPECT_EQ(popup.ProgressText(), "0/24");
    EXPECT_FALSE(popup.GetGameObject().FindChild("Side/Progress/Fill")->ActiveSelf()) << "no fill at 0 doors";

    // Index 7 is day 8 and index 8 is day 9, so this calendar has seven opened doors, a missed one
    // and a ready one. It goes to the same popup, so nothing of the first calendar may linger.
    auto data = Calendar(7);
    data.Days[7].State = State::Missed;
    data.Days[8].State = State::Ready;
    data.IsDay25Reached = false;
    popup.Refresh(data);
    EXPECT_EQ(popup.ProgressText(), "7/24");
    EXPECT_EQ(popup.Cell(9)->ShownState(), State::Ready);
    // The places and rectangles below are read after the popup is active and has been stepped, so
    // that the layout has run.
    popup.GetGameObject().SetActive(true);
    Step(0.5);
    // Special days span two columns; a row that cannot hold one wraps it whole.
    using Frostmere::Runtime::UI::GridCell;
    auto cellOf = [&](int day) {
        return popup.Cell(day)->GetGameObject().GetComponent<Frostmere::Runtime::UI::SpanGridItem>()->Cell();
    };
    // Cells are column, then row, in rows of seven columns. Days 1 to 3 take columns 0 to 2, day 4
    // takes 3 and 4, and days 5 and 6 take 5 and 6, so day 7 opens row 1. There days 7 to 9 take 0
    // to 2 and day 10 starts at 3.
    EXPECT_EQ(cellOf(3), (GridCell{2, 0}));
    EXPECT_EQ(cellOf(4), (GridCell{3, 0}));
    EXPECT_EQ(cellOf(5), (GridCell{5, 0}));
    EXPECT_EQ(cellOf(7), (GridCell{0, 1}));
    EXPECT_EQ(cellOf(10), (GridCell{3, 1}));
    const auto special = popup.Cell(4)->GetGameObject().GetComponent<Engine::RectTransform>()->WorldRect();
    const auto plain = popup.Cell(5)->GetGameObject().GetComponent<Engine::RectTransform>()->WorldRect();
    // A double cell also covers the gap of 8 between its two columns.
    EXPECT_NEAR(special.width, 2 * plain.width + 8, 0.5f);
    // A claimed door has peeled away; a claim moving the cell last among its siblings keeps its place.
    auto* peel = popup.Cell(1)->GetGameObject().FindChild("Cover")->GetComponent<Frostmere::Runtime::UI::MaskPeelCover>();
    EXPECT_FLOAT_EQ(peel->Progress(), 1);
    bool claimed = false;
    popup.PlayDayClaimed(9, [&claimed] { claimed = true; });
    // A quarter of a second lands in the middle of the peel; the loose bounds of 0.2 and 0.8 show
    // that the cover is moving without fixing its exact pace.
    Step(0.25);
    EXPECT_EQ(cellOf(9), (GridCell{2, 1}));
    auto* peeling = popup.Cell(9)->GetGameObject().FindChild("Cover")->GetComponent<Frostmere::Runtime::UI::MaskPeelCover>();
    EXPECT_GT(peeling->Progress(), 0.2f);
    EXPECT_LT(peeling->Progress(), 0.8f);
    Screenshot("winter-calendar.png");
    Step(0.5);
    EXPECT_TRUE(claimed);
    EXPECT_FLOAT_EQ(peeling->Progress(), 1);
}

TEST_F(GiftViews, MissedDaysShowTheirCountPriceAndMergedRewards) {
    auto& popup = Injected(Gifts::BuildMissedDaysPopup(kit, Layer()));
    WinterGiftTrailMissedDaysDisplayData data;
    data.MissedCount = 3;
    data.OpenedCount = 21;
    data.Price = 3;
    // The chest's 2 gems stay apart from the loose 10, so three entries give three widgets and the
    // last one reads "x2".
    data.MissedRewards = {RewardTest::Entry(RewardType::Coins, 1500), RewardTest::Entry(RewardType::Gems, 10),
                          Rewards::RewardEntry{RewardType::Gems, 2, 0, ChestType::Chest2}};
    popup.Refresh(data);
    auto* open = popup.GetGameObject().FindChild("Open");
    ASSERT_TRUE(open);
    std::vector<Engine::Text*> texts;
    open->GetComponentsInChildren(texts, true);
    std::vector<std::string> shown;
    for (auto* t : texts) shown.push_back(t->GetText());
    EXPECT_THAT(shown, testing::UnorderedElementsAre("OPEN 3 DAYS", "3")) << "the caption and the price";
    const auto* missing = popup.GetGameObject().FindChild("Missing")->GetComponent<Engine::Text>();
    // Searching backwards from position 0 can match at the start alone, so this checks the
    // beginning of the text and leaves the rest open.
    EXPECT_EQ(missing->GetText().rfind("<color=#3E82E6>3 DAYS MISSING!</color>", 0), 0u);
    ASSERT_EQ(popup.ShownRewardCount(), 3u);
    EXPECT_EQ(popup.RewardAt(2)->AmountLabel().GetText(), "x2");
    data.MissedRewards.resize(1);
    popup.Refresh(data);
    EXPECT_EQ(popup.ShownRewardCount(), 1u) << "widgets beyond the list are hidden";
    // The full list comes back after the short one, so the hidden widgets are needed again and the
    // screenshot shows all three.
    data.MissedRewards = {RewardTest::Entry(RewardType::Coins, 1500), RewardTest::Entry(RewardType::Gems, 10),
                          Rewards::RewardEntry{RewardType::Gems, 2, 0, ChestType::Chest2}};
    popup.Refresh(data);
    popup.GetGameObject().SetActive(true);
    Step(0.5);
    Screenshot("winter-missed-days.png");
}

TEST_F(GiftViews, WelcomeBackPadsShowTheirDayAndTheAutoTripleBadge) {
    using namespace Frostmere::Runtime::Features::WelcomeBackGift;
    struct Server final : IServerTimeProvider {
        CallbackList<bool> changed;
        DateTime UtcNow() const override { return At("2026-12-13T10:00:00Z"); }
        bool IsServerTimeValid() const override { return true; }
        CallbackList<bool>& OnServerTimeValidChanged() override { return changed; }
        static DateTime At(const char* t) { return DateTime::ParseRoundTrip(t).value_or(DateTime{}); }
    } server;
    // Holds the state in memory, so the service starts from the cycle prepared below and its saves
    // stay out of the disk store.
    struct Memory final : IWelcomeBackGiftStorage {
        std::optional<WelcomeBackGiftState> state;
        std::optional<WelcomeBackGiftState> Load() override { return state; }
        void Save(const WelcomeBackGiftState& s) override { state = s; }
        void Clear() override { state.reset(); }
    } memory;
    WelcomeBackGiftConfig config;
    const LiveOpsReward chest{Rewards::RewardPresentation::Chest, ChestType::Chest2, {RewardTest::Entry(RewardType::Gems, 5)}};
    // Day 2 holds nothing but the auto-triple reward, so its pad depends on the badge; the other
    // days hold a chest and coins.
    for (int d = 1; d <= 7; ++d)
        config._rewardTrack._rewards.emplace_back(
            d, d == 2 ? std::vector<LiveOpsReward>{RewardTest::Group({RewardTest::Entry(RewardType::AutoTripleRewards, 2)})}
                      : std::vector<LiveOpsReward>{chest, RewardTest::Group({RewardTest::Entry(RewardType::Coins, 100)})});
    // Set before Initialize, so the service can find it. Day 1 was claimed on December 12 at 09:00
    // and the clock reads December 13 at 10:00, so a new UTC day has begun and day 2 is open.
    memory.state = WelcomeBackGiftState{true,
                                        1,
                                        "2026-12-12T09:00:00Z",
                                        "2026-12-12T09:00:00Z",
                                        "",
                                        std::vector<bool>{true, false, false, false, false, false, false}};
    WelcomeBackGiftService service(config, server, memory);
    service.Initialize();

    auto& popup = Injected(Gifts::BuildWelcomeBackPopup(kit, Layer()));
    popup.Setup(service);
    auto* tracker = popup.Tracker();
    EXPECT_TRUE(tracker->Slot(0)->IsClaimed());
    EXPECT_TRUE(tracker->Slot(1)->IsClaimable());
    EXPECT_TRUE(tracker->Slot(1)->AutoTripleShown());
    // Slots count from 0, so slot 1 is day 2, and its amount of 2 reads "2H". The badge counts as
    // a reward, which keeps the no-reward mark hidden.
    EXPECT_EQ(tracker->Slot(1)->AutoTripleLabel(), "2H");
    EXPECT_FALSE(tracker->Slot(1)->NoRewardShown());
    EXPECT_EQ(tracker->Slot(2)->ShownRewardCount(), 2u) << "a chest and 100 coins";
    EXPECT_TRUE(popup.HintShown());
    popup.SetInteractable(false);
    // This tap comes while interaction is off; no expectation follows it, and the popup is then
    // drawn in that state.
    popup.HandleTap();
    popup.GetGameObject().SetActive(true);
    Step(0.5);
    Screenshot("welcome-back.png");
}

} // namespace
