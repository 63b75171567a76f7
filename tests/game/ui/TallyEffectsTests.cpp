// The tally's moving parts: the impact of each step, bursts and stamps from their pools, the
// chip's flight, the card's entrances, lift and done look, the pool itself and the row width.
#include "UiTestFixture.h"

#include "game/ui/layout/UIBadgeOcclusion.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/tally/BonusCardView.h"
#include "game/ui/tally/VictoryScreenFx.h"
#include "game/ui/tally/VictoryTallyView.h"

using namespace Frostmere::Runtime::UI::GameOver;

namespace {

// Sets only the entrance style and the background, and leaves the other fields of the config at
// their defaults.
VictoryBonusConfig Config(VictoryRevealStyle style = VictoryRevealStyle::Pop, std::string background = {}) {
    VictoryBonusConfig c;
    c._revealStyle = style;
    c._backgroundPrefab = std::move(background);
    return c;
}

// Builds small object trees by hand, with just the parts that the effects and cards are bound to,
// so no real screen has to be loaded.
class TallyEffects : public UiTestFixture {
protected:
    // Reduced motion is a static flag that some of these tests turn on. It is cleared at both
    // ends, so a test neither inherits it nor leaves it behind.
    TallyEffects() { VictoryMotion::ReducedMotion = false; }
    ~TallyEffects() override { VictoryMotion::ReducedMotion = false; }

    Engine::GameObject& Sized(Engine::GameObject& parent, const char* name, Engine::Vector2 size) {
        auto& o = Rect(&parent, name);
        o.GetComponent<Engine::RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        return o;
    }
    // The layer's width is the parameter because the effects take their unit of size from it: 720
    // gives 2.
    VictoryScreenFx& Fx(float layerWidth) {
        auto& root = Rect(nullptr, "Screen");
        root.AddComponent<Engine::Canvas>();
        auto& layer = Sized(root, "Stamps", {layerWidth, 600});
        auto& fx = root.AddComponent<VictoryScreenFx>();
        // The factories capture just the fixture, not locals of Fx, because the pools can call
        // them after Fx has returned.
        auto image = [this](Engine::GameObject& parent) -> Engine::Image& {
            return Sized(parent, "Item", {40, 40}).AddComponent<Engine::Image>();
        };
        fx.Setup(
            nullptr, nullptr, *layer.GetComponent<Engine::RectTransform>(),
            [this](Engine::GameObject& parent) -> Engine::Text& {
                return Sized(parent, "Stamp", {100, 40}).AddComponent<Engine::Text>();
            },
            image, image);
        runtime.Frame(1.0 / 30);
        return fx;
    }
    // The card takes its unit from the height of its root, which is why a test can pass 0 to reach
    // the lower limit.
    BonusCardView& Card(float height = 82) {
        auto& root = Sized(Rect(nullptr, "Row"), "Card", {120, height});
        auto& card = root.AddComponent<BonusCardView>();
        BonusCardView::Parts parts;
        auto& visual = Rect(&root, "Visual");
        parts.Visual = visual.GetComponent<Engine::RectTransform>();
        parts.VisualGroup = &visual.AddComponent<Engine::CanvasGroup>();
        parts.BackgroundRoot = &Rect(&visual, "Background");
        parts.Tag = &Rect(&visual, "Tag").AddComponent<Engine::Text>();
        parts.Dim = &Rect(&visual, "Dim").AddComponent<Engine::Image>();
        parts.Check = &Rect(&visual, "Check");
        auto& badge = Rect(&visual, "Badge");
        parts.BadgeGroup = &badge.AddComponent<Engine::CanvasGroup>();
        parts.BadgeIcon = &badge.AddComponent<Engine::Image>();
        card.Bind(parts,
                  [this](const std::string&, Engine::GameObject& parent) {
                      // Counts how often a background is built, which lets a test prove that a
                      // second Setup with the same name keeps the first one.
                      ++backgroundsMade;
                      auto& face = Rect(&parent, "Face");
                      face.AddComponent<Engine::Image>();
                      face.AddComponent<Frostmere::Runtime::UI::UIBadgeOcclusion>();
                      // This child is switched off on purpose. A search that passes over inactive
                      // objects would miss it and leave its image without the badge.
                      auto& hidden = Rect(&face, "Hidden");
                      hidden.AddComponent<Engine::Image>();
                      hidden.AddComponent<Frostmere::Runtime::UI::UIBadgeOcclusion>();
                      hidden.SetActive(false);
                      return &face;
                  },
                  {}, {});
        return card;
    }
    // Reads x alone, which stands for the whole scale as long as cards and marks are scaled
    // evenly.
    static float Scale(const Engine::GameObject& o) { return o.GetTransform().LocalScale().x; }
    int backgroundsMade = 0;
};

TEST(VictoryImpactPlanTest, EachStepFlashesAndShakesByItsMultiplier) {
    VictoryBonusConfig config;
    // The soft rows follow a line above multiplier 1: flash 0.15 plus 0.05 per unit, shake 2 plus
    // 1.2 per unit. At 3 that is 0.25 and 4.4, at 1.5 it is 0.175 and 2.6. A multiplier of 0 gets
    // the base values and does not fall below them. The strong row has fixed, larger values.
    const struct {
        const char* id;
        float multiplier;
        bool strong;
        float alpha, shake, duration;
        // Burst and stamp depend on the bonus and on the strength: a soft triple has both, air
        // only the burst, energy neither, and the strong hit drops both even for the triple.
        bool burst, stamp;
    } cases[] = {
        {"triple", 3, false, 0.25f, 4.4f, 0.3f, true, true},
        {"energy", 1.5f, false, 0.175f, 2.6f, 0.3f, false, false},
        {"air", 0, false, 0.15f, 2, 0.3f, true, false},
        {"triple", 3, true, 0.85f, 9, 0.46f, false, false},
    };
    for (const auto& c : cases) {
        const auto plan = VictoryScreenFx::PlanImpact(config, {c.id, 10, 0, c.multiplier}, c.strong);
        // Names the row in a failure message; the id alone would not do, since "triple" appears
        // twice.
        SCOPED_TRACE(std::string(c.id) + (c.strong ? " strong" : " soft"));
        EXPECT_NEAR(plan.FlashAlpha, c.alpha, 1e-5);
        EXPECT_NEAR(plan.ShakeMagnitude, c.shake, 1e-5);
        EXPECT_NEAR(plan.ShakeDuration, c.duration, 1e-5);
        EXPECT_EQ(plan.Burst, c.burst);
        EXPECT_EQ(plan.Stamp, c.stamp);
    }
    // Twice the intensity would make the strong flash 2 times 0.85, or 1.7, so it is cut to 1.
    config._fxIntensity = 2;
    EXPECT_EQ(VictoryScreenFx::PlanImpact(config, {"triple", 1, 0, 3}, true).FlashAlpha, 1.0f) << "the flash saturates";
}

TEST_F(TallyEffects, BurstsAndStampsComeFromPoolsAndGoBack) {
    // Half of 18 is 9. A share of 0.01 would give 0.18 sparks, which is raised to 1 so that a weak
    // burst still shows something.
    EXPECT_EQ(VictoryScreenFx::SparkCount(18, 1, 0.5f), 9);
    EXPECT_EQ(VictoryScreenFx::SparkCount(18, 1, 0.01f), 1);
    auto& fx = Fx(720);
    EXPECT_EQ(fx.Unit(), 2) << "a 720-wide layer doubles every size";
    // A layer of 200 is narrower than the 360 that corresponds to a unit of 1, and the unit does
    // not shrink below 1.
    EXPECT_EQ(VictoryScreenFx::UnitFor(200), 1);

    fx.PlayBurst({640, 360}, {1, 0, 0, 1}, {1, 1, 1, 1}, 1, 1, 0.5f);
    fx.Stamp("x3", {1, 1, 0, 1}, {640, 360});
    EXPECT_EQ(fx.ActiveSparks(), 9);
    EXPECT_EQ(fx.ActiveStamps(), 1);
    // One second is longer than both effects last, so sparks and stamps have to be back in their
    // pools.
    Step(1.0);
    EXPECT_EQ(fx.ActiveSparks(), 0);
    EXPECT_EQ(fx.ActiveStamps(), 0);
    // Released images stay in the layer as children, so their number is a measure of how many were
    // ever made. An equal count after the second burst means that none was added.
    const auto childrenAfterOne = scene.Find("Screen/Stamps")->Children().size();
    fx.PlayBurst({640, 360}, {1, 0, 0, 1}, {1, 1, 1, 1}, 1, 1, 0.5f);
    Step(1.0);
    EXPECT_EQ(scene.Find("Screen/Stamps")->Children().size(), childrenAfterOne) << "the second burst reuses the pooled images";

    // Switched on with the pools already filled, so the zero below comes from the flag and not
    // from a lack of items.
    VictoryMotion::ReducedMotion = true;
    fx.PlayBurst({640, 360}, {1, 0, 0, 1}, {1, 1, 1, 1}, 1, 1, 1);
    fx.Stamp("x3", {1, 1, 0, 1}, {640, 360});
    EXPECT_EQ(fx.ActiveSparks() + fx.ActiveStamps(), 0) << "reduced motion plays none";
}

TEST_F(TallyEffects, AChipArcsIntoTheBoxAndStartsItsLandingOnce) {
    using Chip = VictoryFlyingChip;
    const Engine::Vector2 from{0, 0}, mid{0, 34}, to{100, 200};
    // The three moments are the start, the peak and the end. The chip appears at half size and
    // fully transparent, swells to 1.12 at 28% of the way, then shrinks to nothing exactly on the
    // target.
    const auto start = Chip::Evaluate(0, from, mid, to), top = Chip::Evaluate(0.28f, from, mid, to),
               end = Chip::Evaluate(1, from, mid, to);
    EXPECT_EQ(start.Scale, 0.5f);
    EXPECT_EQ(start.Alpha, 0);
    EXPECT_NEAR(top.Scale, 1.12f, 1e-5);
    EXPECT_NEAR(end.Scale, 0, 1e-5);
    EXPECT_EQ(end.Alpha, 0);
    EXPECT_EQ(end.Position, to);

    auto& layer = Rect(nullptr, "Chips");
    layer.AddComponent<Engine::Canvas>();
    auto& pill = Sized(layer, "Chip", {100, 40});
    auto& chip = pill.AddComponent<VictoryFlyingChip>();
    chip.Bind(pill.AddComponent<Engine::CanvasGroup>(), Rect(&pill, "Icon").AddComponent<Engine::Image>(),
              Rect(&pill, "Label").AddComponent<Engine::Text>());
    chip.Setup(nullptr, 1245);
    // Only the sign is checked here.
    EXPECT_EQ(scene.Find("Chips/Chip/Label")->GetComponent<Engine::Text>()->GetText().front(), '+');
    runtime.Frame(1.0 / 60);
    std::vector<float> landings;
    double landedAt = -1;
    // The time before the flight is subtracted, because the runtime clock has already moved on by
    // the frame above.
    const double started = runtime.GetTime().RealSeconds();
    // The callback receives the time left for the landing. A flight of 0.9 seconds calls it at
    // 80%, after 0.72 seconds, and hands over the remaining 0.18.
    chip.Fly(*layer.GetComponent<Engine::RectTransform>(), {100, 100}, {600, 500}, 0.9f, [&](float seconds) {
        landings.push_back(seconds);
        landedAt = runtime.GetTime().RealSeconds() - started;
    });
    // Runs past the end of the flight, so that a second call of the callback would be caught too.
    // Steps of 1/60 second keep the measured moment well inside the tolerance of 0.04.
    Step(1.2, 1.0 / 60);
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_NEAR(landings[0], 0.18f, 1e-5);
    EXPECT_NEAR(landedAt, 0.72, 0.04) << "the landing starts at 80% of the flight";
}

TEST(BonusCardFrames, EntrancesPassTheirKeyPoses) {
    using Card = BonusCardView;
    // The entrances overshoot before they settle. The reveal turns from -10 to 3 degrees while it
    // grows to 1.2, then comes to rest at 1.
    EXPECT_NEAR(Card::RevealFrame(0.6f).Scale, 1.2f, 1e-5);
    EXPECT_NEAR(Card::RevealFrame(0.6f).Rotation, 3, 1e-5);
    EXPECT_NEAR(Card::RevealFrame(1).Scale, 1, 1e-5);
    EXPECT_NEAR(Card::RevealFrame(0).Rotation, -10, 1e-5);
    // The zap peaks early, at 30% of its time, and ends level at its normal size.
    EXPECT_NEAR(Card::ZapFrame(0.3f).Scale, 1.4f, 1e-5);
    EXPECT_NEAR(Card::ZapFrame(1).Scale, 1, 1e-5);
    EXPECT_NEAR(Card::ZapFrame(1).Rotation, 0, 1e-5);
    // The slam runs the other way: it starts at 2.8, is squeezed to 0.82 at the halfway point,
    // bounces to 1.12 at 78% and settles at 1.
    EXPECT_NEAR(Card::SlamFrame(0).Scale, 2.8f, 1e-5);
    EXPECT_NEAR(Card::SlamFrame(0.5f).Scale, 0.82f, 1e-5);
    EXPECT_NEAR(Card::SlamFrame(0.78f).Scale, 1.12f, 1e-5);
    EXPECT_NEAR(Card::SlamFrame(1).Scale, 1, 1e-5);
    EXPECT_NEAR(Card::SlamFrame(1).Rotation, 0, 1e-5);
    // With a multiplier of 0 the tag shows the amount, with a comma between thousands. Otherwise
    // it shows the factor without needless decimals, so 3 gives "x3" and 1.5 gives "x1.5".
    EXPECT_EQ(Card::TagText({"air", 1245, 0, 0}), "+1,245");
    EXPECT_EQ(Card::TagText({"triple", 0, 0, 3}), "x3");
    EXPECT_EQ(Card::TagText({"energy", 0, 0, 1.5f}), "x1.5");
}

TEST_F(TallyEffects, ACardLiftsIsDoneOnceAndKeepsItsBackground) {
    auto& card = Card();
    card.Setup(Config(VictoryRevealStyle::Zap, "card_blue"), {"energy", 10, 0, 2}, std::nullopt);
    auto* background = card.BackgroundInstance();
    // The same setup again, as when a card is reused. The background must be the same object, not
    // an equal one built anew.
    card.Setup(Config(VictoryRevealStyle::Zap, "card_blue"), {"energy", 10, 0, 2}, std::nullopt);
    EXPECT_EQ(card.BackgroundInstance(), background);
    EXPECT_EQ(backgroundsMade, 1);
    // Every occluded image of the background, hidden ones too, is cut by the card's badge.
    auto* badge = scene.Find("Row/Card/Visual/Badge")->GetComponent<Engine::Image>();
    std::vector<Frostmere::Runtime::UI::UIBadgeOcclusion*> occluded;
    // The true includes inactive objects, so the hidden child is counted and the result is 2.
    background->GetComponentsInChildren(occluded, true);
    ASSERT_EQ(occluded.size(), 2u);
    for (auto* o : occluded) EXPECT_EQ(o->Badge(), badge);

    card.PlayReveal(0, 0.5f, 0.56f);
    // Looks very early in the entrance, while the card is still fading in. The second look, at
    // 0.54 seconds, finds it fully visible.
    Step(0.04);
    EXPECT_LT(scene.Find("Row/Card/Visual")->GetComponent<Engine::CanvasGroup>()->Alpha(), 1) << "the zap fades in";
    Step(0.5);
    EXPECT_EQ(scene.Find("Row/Card/Visual")->GetComponent<Engine::CanvasGroup>()->Alpha(), 1);
    card.SetLifted(true);
    Step(0.4);
    EXPECT_NEAR(card.Lift(), 1, 1e-4);
    // A full lift of 1 corresponds to a scale of 1.12.
    EXPECT_NEAR(Scale(*scene.Find("Row/Card/Visual")), 1.12f, 1e-4);
    // The card is still lifted at this point, so marking it done also has to bring it down.
    // Lifting it again afterwards has no effect.
    card.MarkDone();
    Step(0.4);
    card.SetLifted(true);
    Step(0.4);
    EXPECT_EQ(card.Lift(), 0) << "a done card stays down";
    EXPECT_NEAR(scene.Find("Row/Card/Visual/Dim")->GetComponent<Engine::Image>()->GetColor().a, BonusCardView::DoneDimAlpha,
                1e-4);
    EXPECT_NEAR(Scale(*scene.Find("Row/Card/Visual/Check")), 1, 1e-4);
}

TEST_F(TallyEffects, UnderReducedMotionACardShowsItsEndStatesAtOnce) {
    auto& card = Card(0);
    // A height of 0 gives a unit of 0.01 instead of 0, so sizes derived from it never become zero.
    EXPECT_EQ(card.Unit(), 0.01f);
    // Set before Setup and PlayReveal. No time is stepped in this test, so the end states have to
    // be in place when each call returns.
    VictoryMotion::ReducedMotion = true;
    card.Setup(Config(VictoryRevealStyle::Pop), {"air", 20, 0, 0}, std::string("AIR"));
    card.PlayReveal(0, 0.4f, 0.56f);
    EXPECT_EQ(scene.Find("Row/Card/Visual")->GetComponent<Engine::CanvasGroup>()->Alpha(), 1);
    EXPECT_EQ(Scale(*scene.Find("Row/Card/Visual")), 1);
    card.MarkDone();
    EXPECT_NEAR(scene.Find("Row/Card/Visual/Badge")->GetComponent<Engine::CanvasGroup>()->Alpha(), BonusCardView::DoneBadgeAlpha,
                1e-5);
    EXPECT_EQ(Scale(*scene.Find("Row/Card/Visual/Check")), 1);
}

TEST_F(TallyEffects, ThePoolHandsBackTheLastReleasedItem) {
    auto& parent = Rect(nullptr, "Pool");
    int made = 0;
    VictoryItemPool<Engine::Image> pool(
        [&](Engine::GameObject& p) -> Engine::Image& {
            ++made;
            return Rect(&p, "Item").AddComponent<Engine::Image>();
        },
        parent);
    auto* a = pool.Get();
    auto* b = pool.Get();
    // Only the first item goes back while the second stays in use, so the next Get can return the
    // first without making a new one.
    pool.Release(a);
    EXPECT_FALSE(a->GetGameObject().ActiveSelf());
    EXPECT_EQ(pool.Get(), a) << "last in, first out";
    int seen = 0;
    // The callback sees each active item once, here both of them, and afterwards nothing is
    // active.
    pool.ReleaseAll([&](Engine::Image&) { ++seen; });
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(pool.Active().empty());
    auto& stray = Rect(&parent, "Stray").AddComponent<Engine::Image>();
    // This image was not made by the pool. It joins the two released ones, so three are free
    // although the factory ran twice.
    pool.Release(&stray);
    EXPECT_FALSE(stray.GetGameObject().ActiveSelf()) << "an item that was not active still goes on the free stack";
    EXPECT_EQ(pool.FreeCount(), 3u);
    EXPECT_EQ(made, 2);
    (void)b;
}

TEST(VictoryTallyViewMath, TheRowWidthContinueRevealAndNudgeFollowTheirCurves) {
    // Five cards of 120, four gaps of 20 and a margin of 40 on both sides make 600 + 80 + 80 =
    // 760. Two cards would need 340 and are widened to the minimum of 560. No cards give 0, not
    // the minimum.
    EXPECT_EQ(VictoryTallyView::RowWidth(5, 120, 20, 40, 560), 760);
    EXPECT_EQ(VictoryTallyView::RowWidth(2, 120, 20, 40, 560), 560);
    EXPECT_EQ(VictoryTallyView::RowWidth(0, 120, 20, 40, 560), 0);
    VictoryTallyTimings t;
    // The button starts a fixed gap after the card entrance is half done. Going from one card to
    // three moves it by two staggers.
    EXPECT_NEAR(VictoryOpeningReveal::ContinueRevealAt(t, 0),
                t.ContinueRevealGap + t.CardRevealStart + 0.5f * t.CardRevealDuration, 1e-6);
    EXPECT_NEAR(VictoryOpeningReveal::ContinueRevealAt(t, 3) - VictoryOpeningReveal::ContinueRevealAt(t, 1),
                2 * t.CardRevealStagger, 1e-6);
    EXPECT_NEAR(VictoryOpeningReveal::Scale(0.6f), 1.15f, 1e-5);
    EXPECT_NEAR(VictoryOpeningReveal::Scale(1), 1, 1e-5);
    // The nudge rests for the first half of its cycle. At 80% it reaches 1.06 and -1, and just
    // before the end it is back near 1, so the cycle closes without a jump.
    EXPECT_EQ(VictoryTallyView::NudgeAt(0.5f), std::make_pair(1.0f, 0.0f));
    EXPECT_NEAR(VictoryTallyView::NudgeAt(0.8f).first, 1.06f, 1e-5);
    EXPECT_NEAR(VictoryTallyView::NudgeAt(0.8f).second, -1, 1e-5);
    EXPECT_NEAR(VictoryTallyView::NudgeAt(0.9999f).first, 1, 1e-3);
}

} // namespace
