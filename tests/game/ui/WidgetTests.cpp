// The widget kit's bars, switches and buttons.
#include "UiTestFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/HapticButton.h"
#include "game/ui/PrefsIntLabel.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/TweenButton.h"
#include "game/ui/WidgetKitExtras.h"
#include "game/ui/WidgetAnimations.h"
#include "game/ui/MultiplierEffect.h"
#include "game/ui/SlingshotUI.h"
#include "game/ui/ITicketMultiplierService.h"
#include "game/ui/CurrencyWidgets.h"
#include "game/ui/CurrencySpendAnimation.h"
#include "game/ui/CurrencyLabel.h"
#include "engine/core/Log.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "game/ui/UiTweens.h"
#include "engine/ui/Toggle.h"
#include "game/shell/utility/InteractionTrigger.h"

using namespace Frostmere;
using namespace Frostmere::UI;

namespace {

// The fixture adds nothing of its own. It groups these tests under one name, while the object
// factory Rect, the clock call Step, and the ui and runtime members come from the shared base.
class Widgets : public UiTestFixture {};

// Each row gives the limits, the value pushed in, the value read back and the image fill. The cap
// works on the upper side only: 15 of 10 is stored as 10, but -3 is stored as -3 and just draws an
// empty bar. The last row separates value from fill: a full 10 of 10 stops at 0.8 because the
// bar's fill limit is 0.8.
TEST_F(Widgets, ProgressBarsCapAtTheMaximumAndStopAtTheirFill) {
    struct Case {
        float maxFill, maxValue, value, storedValue, fill;
    };
    for (const Case& c :
         {Case{1, 10, 5, 5, 0.5f}, Case{1, 10, 15, 10, 1}, Case{1, 10, -3, -3, 0}, Case{0.8f, 10, 10, 10, 0.8f}}) {
        auto& o = Rect(nullptr, "Bar");
        auto& image = o.AddComponent<Engine::Image>();
        auto& bar = o.AddComponent<FillProgressBar>();
        bar.SetFillImage(&image);
        // Both limits are in place before SetValue, since the stored value and the fill read below
        // have to reflect them.
        bar._maxFill = c.maxFill;
        bar._maxValue = c.maxValue;
        bar.SetValue(c.value);
        EXPECT_FLOAT_EQ(bar.Value(), c.storedValue);
        EXPECT_FLOAT_EQ(image.FillAmount(), c.fill) << c.value;
    }
}

TEST_F(Widgets, TheWidthBarCountsItsInsetsTwiceAndItsLabelShowsBothNumbers) {
    auto& parent = Rect(nullptr, "Track");
    parent.GetComponent<Engine::RectTransform>()->SetSizeDelta({500, 40});
    auto& fillObject = Rect(&parent, "Fill");
    fillObject.GetComponent<Engine::RectTransform>()->Stretch({5, 5, 0, 0});
    auto& label = Rect(&parent, "Label").AddComponent<Engine::Text>();
    // The label's own text serves as the format, with {0} taking the value and {1} the maximum, so
    // it is written before the bar is given the label.
    label.SetText("{0}/{1}");
    ui.Refresh();
    auto& bar = parent.AddComponent<WidthProgressBar>();
    bar.SetFill(fillObject.GetComponent<Engine::RectTransform>());
    bar.SetLabel(&label);
    bar._maxValue = 4;
    bar.SetValue(4);
    EXPECT_FLOAT_EQ(fillObject.GetComponent<Engine::RectTransform>()->SizeDelta().x, 480) << "both insets count twice";
    // 2.5 lies exactly between two whole numbers, which makes the rounding rule visible: the label
    // reads 2, where rounding halves up would give 3.
    bar.SetValue(2.5f);
    EXPECT_FLOAT_EQ(fillObject.GetComponent<Engine::RectTransform>()->SizeDelta().x, 300);
    EXPECT_EQ(label.GetText(), "2/4") << "halves round to even";
}

TEST_F(Widgets, TheBestScoreMarkerHidesOnceTheValuePassesIt) {
    auto& o = Rect(nullptr, "Progress");
    auto& fill = Rect(&o, "Fill");
    auto& marker = Rect(&o, "Best");
    auto& label = Rect(&o, "Label").AddComponent<Engine::Text>();
    auto& bar = o.AddComponent<BestScoreProgressBar>();
    // The two points are the fill's positions at empty and at full, and the final 10 is an extra
    // offset for the marker along the same axis.
    bar.Setup(fill.GetComponent<Engine::RectTransform>(), nullptr, marker.GetComponent<Engine::RectTransform>(), {0, 0}, {0, 400},
              10);
    bar.SetLabel(&label);
    // A best score of zero counts as having none, so the marker stays hidden even though the bar's
    // value has not passed it.
    bar.SetBestScore(0);
    EXPECT_FALSE(bar.MarkerShown());
    bar.SetBestScore(0.5f);
    EXPECT_TRUE(bar.MarkerShown());
    // Half of the 400 travel is 200, and the marker's offset of 10 brings it to 210.
    EXPECT_EQ(marker.GetComponent<Engine::RectTransform>()->AnchoredPosition(), Engine::Vector2(0, 210));
    bar.SetValue(0.4f);
    EXPECT_TRUE(bar.MarkerShown());
    // The value goes from 0.4, below the best of 0.5, to 1, above it, so the marker's state flips
    // between the two calls. The fill still travels the full 400 although the label stops at 99%.
    bar.SetValue(1);
    EXPECT_FALSE(bar.MarkerShown());
    EXPECT_EQ(label.GetText(), "99%") << "a full bar reads 99";
    EXPECT_EQ(fill.GetComponent<Engine::RectTransform>()->AnchoredPosition(), Engine::Vector2(0, 400));
}

TEST_F(Widgets, ATweenButtonPressesOnlyWhileActiveAndTellsAnInteractablePressFromAnother) {
    auto& o = Rect(nullptr, "Button");
    auto& face = Rect(&o, "Face").AddComponent<Engine::Image>();
    // The face starts with a bottom inset of 12, so its lower corner offset is 12 and its upper
    // one is 0. The drop of -12 set below shifts both by the same amount, to 0 and -12, which
    // moves the face without resizing it.
    face.GetRectTransform()->Stretch({0, 0, 0, 12});
    auto& button = o.AddComponent<TweenButton>();
    button.Setup(&face, nullptr, nullptr, {}, {0, -12});
    int clicks = 0, refused = 0;
    auto onClick = button._onClick.AddListener([&] { ++clicks; });
    auto onRefused = button._onClickUninteractable.AddListener([&] { ++refused; });
    // The same call is made twice with only the interactable flag changed. The first press reaches
    // the click listener alone and the second the refusal listener alone.
    button.Press();
    button.SetInteractable(false);
    button.Press();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(refused, 1);
    // The face moves by tween, so time has to pass before its resting place can be read.
    Step(0.3);
    EXPECT_EQ(face.GetRectTransform()->OffsetMin(), Engine::Vector2(0, 0)) << "a disabled face sits on its drop";
    EXPECT_EQ(face.GetRectTransform()->OffsetMax(), Engine::Vector2(0, -12));
    o.SetActive(false);
    button.Press();
    // The sum covers both counters at once: it stays at 2 only if the press on the inactive object
    // raised neither event.
    EXPECT_EQ(clicks + refused, 2) << "an inactive button does nothing";
}

TEST_F(Widgets, TheImageToggleShowsOneOfItsTwoObjects) {
    auto& o = Rect(nullptr, "Switch");
    auto& on = Rect(&o, "On");
    auto& off = Rect(&o, "Off");
    auto& toggle = o.AddComponent<ImageToggle>();
    toggle.Setup(&on, &off);
    toggle.SetActive(true);
    EXPECT_TRUE(on.ActiveSelf());
    EXPECT_FALSE(off.ActiveSelf());
    // Toggle flips the state last set by SetActive, so both objects change together and exactly
    // one of them stays active.
    toggle.Toggle();
    EXPECT_FALSE(on.ActiveSelf());
    EXPECT_TRUE(off.ActiveSelf());
}

} // namespace

namespace {

// A toggle's mark starts in the toggle's state and cross-fades on real time, paused game or not.
TEST_F(Widgets, AToggleEffectStartsInItsTogglesStateAndFadesOnRealTime) {
    auto& toggleObject = Rect(nullptr, "Toggle");
    auto& toggle = toggleObject.AddComponent<Engine::Toggle>();
    // The toggle is switched on before the effect exists, because the effect takes its starting
    // look from the toggle when it is added.
    toggle.SetIsOn(true);
    auto& mark = Rect(&toggleObject, "Mark");
    auto& image = mark.AddComponent<Engine::Image>();
    // An alpha of 0.3 matches neither the on look (1) nor the off look (0), so the 1.0 read below
    // can only come from the effect.
    image.SetColor({1, 1, 1, 0.3f});
    auto& effect = mark.AddComponent<ToggleEffect>();
    EXPECT_FLOAT_EQ(image.GetColor().a, 1.0f) << "shown at once as the toggle is";
    effect._duration = 0.4f;
    // With the time scale at zero, a fade on game time would never move. The later steps therefore
    // show that this one follows real time.
    runtime.GetTime().SetTimeScale(0);
    effect.OnToggle(false);
    // This is halfway through the 0.4 s fade, and the wide bounds leave the easing curve free. The
    // next step brings the total to 0.5 s, past the end.
    Step(0.2);
    EXPECT_GT(image.GetColor().a, 0.2f);
    EXPECT_LT(image.GetColor().a, 0.8f);
    Step(0.3);
    EXPECT_FLOAT_EQ(image.GetColor().a, 0.0f);
    // The second argument skips the fade: the alpha is already 1 with no step in between.
    effect.OnToggle(true, true);
    EXPECT_FLOAT_EQ(image.GetColor().a, 1.0f);
    runtime.GetTime().SetTimeScale(1);
}

// A mask includes a layer when the bit at that index is set, so 0b100 includes layer 2 and not
// layer 1. With every bit set, 30 is included but 31 is not, and the indexes 32 and -1, which have
// no bit in the mask, give false.
TEST(InteractionTriggerTest, LayersCountByTheirBitAndLayer31Never) {
    struct Case {
        std::uint32_t mask;
        int layer;
        bool included;
    };
    const Case cases[] = {{0b100, 2, true}, {0b100, 1, false},        {0xFFFFFFFFu, 30, true}, {0xFFFFFFFFu, 31, false},
                          {0, 0, false},    {0xFFFFFFFFu, 32, false}, {0xFFFFFFFFu, -1, false}};
    for (const auto& c : cases) EXPECT_EQ(::ZorOrodUra::Extensions::Includes(c.mask, c.layer), c.included) << c.layer;
}

} // namespace

TEST_F(Widgets, TheWiggleFillsItsDurationAndTheEnableAnimationsStartWhereTheySay) {
    // A wiggle of two seconds at half strength peaks at 10 degrees after 0.4 s and ends upright.
    auto& badge = Rect(nullptr, "Badge");
    auto& wiggle = badge.AddComponent<Frostmere::UI::WiggleTween>();
    wiggle._duration = 2;
    wiggle._amplitudeMultiplier = 0.5f;
    wiggle.Play();
    // Small frames of 0.02 s land close to the peak, and the tolerance of 0.3 degrees absorbs what
    // the sampling misses.
    Step(0.4, 0.02);
    EXPECT_NEAR(Frostmere::UI::Tweens::AngleZ(badge), 10.0f, 0.3f);
    // Together with the first 0.4 s this makes 2.02 s, one frame past the two-second duration, so
    // the wiggle has ended.
    Step(1.62, 0.02);
    EXPECT_NEAR(Frostmere::UI::Tweens::AngleZ(badge), 0.0f, 0.05f);

    // A move from (0, -100) starts two offsets below its rest and eases home.
    auto& panel = Rect(nullptr, "Panel");
    // The object is switched off before the component is added, so that enabling happens after the
    // fields are set. The glow and the star below follow the same order.
    panel.SetActive(false);
    panel.GetTransform().SetLocalPosition({0, 50, 0});
    auto& move = panel.AddComponent<Frostmere::ZorOrodUra::UIAnimationHelpers::UIEnableMoveAnimation>();
    move.moveFromLocalOffset = {0, -100, 0};
    move.moveDuration = 0.5f;
    move.moveDelay = 0.1f;
    panel.SetActive(true);
    // At 0.05 s the move is still inside its 0.1 s delay, so the panel sits at its start: 50 + 2 ×
    // -100 = -150. The next step reaches 0.75 s, beyond the 0.6 s that delay and move take
    // together.
    Step(0.05, 0.05);
    EXPECT_NEAR(panel.GetTransform().LocalPosition().y, -150.0f, 1e-3f);
    Step(0.7, 0.05);
    EXPECT_NEAR(panel.GetTransform().LocalPosition().y, 50.0f, 1e-3f);

    // The glow breathes in real time and gives the graphic its alpha back when hidden.
    auto& glowObject = Rect(nullptr, "Glow");
    glowObject.SetActive(false);
    auto& image = glowObject.AddComponent<Engine::Image>();
    // The authored alpha of 0.8 lies outside the glow's range of 0.2 to 0.6, so reading 0.8 after
    // hiding proves a restore and not a chance glow value.
    image.SetColor({1, 1, 1, 0.8f});
    auto& glow = glowObject.AddComponent<Frostmere::UI::IdleGlowTween>();
    glow._minAlpha = 0.2f;
    glow._maxAlpha = 0.6f;
    glowObject.SetActive(true);
    runtime.GetTime().SetTimeScale(0);
    Step(0.5, 0.05);
    EXPECT_GT(image.GetColor().a, 0.3f);
    EXPECT_LT(image.GetColor().a, 0.6f);
    runtime.GetTime().SetTimeScale(1);
    glowObject.SetActive(false);
    EXPECT_FLOAT_EQ(image.GetColor().a, 0.8f);

    // A pop-in grows from nothing to the authored scale.
    auto& star = Rect(nullptr, "Star");
    star.SetActive(false);
    star.GetTransform().SetLocalScale({2, 2, 1});
    star.AddComponent<Frostmere::Runtime::UI::AppearOnEnable>();
    star.SetActive(true);
    // No frame has run since the object was enabled, so the zero scale is set during enabling
    // itself and the star is never drawn at full size first.
    EXPECT_FLOAT_EQ(star.GetTransform().LocalScale().x, 0.0f);
    Step(0.3, 0.05);
    // The target is the scale of 2 found on the object, not a fixed 1.
    EXPECT_NEAR(star.GetTransform().LocalScale().x, 2.0f, 1e-3f);
}

TEST_F(Widgets, ALoopingShineCrossesFromTheLeftEdgeEachTime) {
    auto& button = Rect(nullptr, "Button");
    // The button's width of 200 sets the sweep: the shine starts at -200 and stays below 200 on
    // its way across.
    Engine::RectTransform::Of(button)->SetRootRect({200, 80}, {0, 0}, 1);
    auto& shineObject = Rect(&button, "Shine");
    auto& shine = button.AddComponent<Frostmere::UI::ShineTween>();
    shine._shineRect = Engine::RectTransform::Of(shineObject);
    shine._loop = true;
    shine._loopDelay = 0.5f;
    shine.Play();
    const auto x = [&] { return Engine::RectTransform::Of(shineObject)->AnchoredPosition().x; };
    EXPECT_FLOAT_EQ(x(), -200.0f);
    // The first crossing is over by now and the 0.5 s loop delay is running. The sweep's own
    // length is left at its default, so these step times depend on it.
    Step(1.0, 0.05);
    EXPECT_FLOAT_EQ(x(), -200.0f) << "back at the left edge, waiting";
    Step(0.5, 0.05);
    // At 2.25 s in total the second crossing is under way, which shows that the loop starts again
    // after its delay.
    Step(0.75, 0.05);
    EXPECT_GT(x(), -200.0f);
    EXPECT_LT(x(), 200.0f);
}

TEST_F(Widgets, TheCurrencyBarCentresItsFullSetOnTheMenuAndLevelEndOnly) {
    auto& bar = Rect(nullptr, "Bar");
    auto& row = bar.AddComponent<Engine::HorizontalLayoutGroup>();
    row.SetChildAlignment(Engine::TextAnchor::MiddleLeft);
    // The left padding of 20 belongs to the left-aligned look. Centring must drop it to 0, or the
    // row would sit off centre, and leaving the centred state must bring it back.
    row.SetPadding({20, 0, 0, 0});
    std::vector<Engine::GameObject*> chips;
    for (const char* name : {"Coins", "Gems", "Tickets"}) chips.push_back(&Rect(&bar, name));
    auto& controller = bar.AddComponent<Frostmere::UI::CurrenciesHUDLayoutController>();
    controller.SetLayout(&row);
    // Centring needs both conditions. Play with all three chips fails on the state, and Menu with
    // two chips fails on the count. The uncentred rows come after centred ones, so they also check
    // that alignment and padding are restored.
    struct Case {
        Frostmere::GameState state;
        int shown;
        bool centred;
    } cases[] = {{Frostmere::GameState::Menu, 3, true},    {Frostmere::GameState::GameOver, 3, true},
                 {Frostmere::GameState::LevelUp, 3, true}, {Frostmere::GameState::Play, 3, false},
                 {Frostmere::GameState::Menu, 2, false},   {Frostmere::GameState::Slingshot, 2, false}};
    for (const Case& c : cases) {
        // The chips are switched before the event is raised, and one frame runs before the checks,
        // so the layout is judged on the new count.
        for (int i = 0; i < 3; ++i) chips[static_cast<std::size_t>(i)]->SetActive(i < c.shown);
        Frostmere::EventBus<Frostmere::GameStateChangedEvent>::Raise(
            Frostmere::GameStateChangedEvent(c.state, Frostmere::GameState::Menu, false, false));
        runtime.Frame(1.0 / 30);
        EXPECT_EQ(row.ChildAlignment() == Engine::TextAnchor::MiddleCenter, c.centred) << static_cast<int>(c.state);
        EXPECT_FLOAT_EQ(row.Padding().left, c.centred ? 0.0f : 20.0f);
    }
}

TEST_F(Widgets, AWindowsCurrenciesSwapForTheOverrideAndBack) {
    Frostmere::Currency coins("coins"), gems("gems");
    auto& windowObject = Rect(nullptr, "Window");
    auto& window = windowObject.AddComponent<Frostmere::UI::WindowBase>();
    window.SetVisibleCurrencies({&coins});
    auto& swap = windowObject.AddComponent<Frostmere::UI::WindowBaseCurrencyOverride>();
    swap._target = &window;
    // The override lists the same coins again but in second place, so the comparison checks the
    // order as well as the contents. Revert has to bring back the single-entry list the window had
    // before Apply.
    swap._overrideCurrencies = {&gems, &coins};
    swap.Apply();
    EXPECT_EQ(window.Currencies(), (std::vector<Frostmere::Currency*>{&gems, &coins}));
    swap.Revert();
    EXPECT_EQ(window.Currencies(), (std::vector<Frostmere::Currency*>{&coins}));
}

TEST_F(Widgets, ASpendDropsUpToEightIconsFromTheLabelAndNoneWithoutIt) {
    Engine::LogCapture log;
    Frostmere::Currency gems("gems_spend", "Gems");
    gems.SetValue(100, false, true);
    auto& bar = Rect(nullptr, "Bar");
    auto& spend = bar.AddComponent<Frostmere::CurrencySpendAnimation>();
    spend.Setup(&gems, &bar);
    // No label has registered an icon yet, so the spend has nowhere to start from: nothing flies,
    // and one log line says so.
    gems.SubValue(5, false);
    EXPECT_EQ(spend.Flying(), 0);
    // This check is fatal on failure, because the next line indexes the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "[CurrencySpendAnimation] IconRectTransform is null for Gems, skipping spend animation.");

    auto& chip = Rect(&bar, "Chip");
    auto& text = Rect(&chip, "Value").AddComponent<Engine::Text>();
    auto& icon = Rect(&chip, "Icon").AddComponent<Engine::Image>();
    auto& label = chip.AddComponent<Frostmere::UI::CurrencyLabel>();
    label.Setup(&gems, &text, &icon, &icon.GetGameObject());
    // The label was added to an active object before Setup gave it a currency, so it is switched
    // off and on to run its enabling again with the currency known.
    chip.SetActive(false);
    chip.SetActive(true); // registers the icon as the currency's target
    // Spending 30 asks for more than the limit, so the count of icons is set by the cap of eight
    // and not by the amount.
    gems.SubValue(30, false);
    EXPECT_EQ(spend.Flying(), 1) << "the first at once";
    // The first icon leaves at once and the other seven follow at 0.07 s each, so the last leaves
    // at 0.49 s. At 0.6 s all eight are out and none has landed yet.
    Step(0.6, 0.02);
    EXPECT_EQ(spend.Flying(), 8) << "one every 0.07 s, eight at most";
    Step(1.2, 0.02);
    EXPECT_EQ(spend.Flying(), 0) << "all back in the pool";
    gems.SubValue(1, false);
    EXPECT_EQ(spend.Flying(), 1);
    runtime.DestroyScenes(); // the label lets go of the currency while it still exists
}

namespace {
struct Multipliers final : ITicketMultiplierService {
    int value = 1;
    CallbackList<> changed;
    int CurrentMultiplier() const override { return value; }
    bool CanIncrease() const override { return value < 4; }
    bool CanDecrease() const override { return value > 1; }
    void Increase() override { ++value, changed(); }
    void Decrease() override { --value, changed(); }
    bool IsAvailable() const override { return true; }
    bool IsEndScreenEnabled() const override { return true; }
    CallbackList<>& Changed() override { return changed; }
};
} // namespace

TEST_F(Widgets, TheTicketWidgetKeepsItsEffectInStepAndSwitchesOffEveryOther) {
    auto& root = Rect(nullptr, "Widget");
    root.SetActive(false);
    // Builds a child of the widget with its own burst and glow particle systems. The scene object
    // owns the effect, so the returned reference holds as long as that object does.
    auto effectAt = [&](const char* name) -> UiMultiplierEffect& {
        auto& o = Rect(&root, name);
        auto& e = o.AddComponent<UiMultiplierEffect>();
        e._burst = &Rect(&o, "Burst").AddComponent<Engine::UiParticleSystem>();
        e._glow = &Rect(&o, "Glow").AddComponent<Engine::UiParticleSystem>();
        return e;
    };
    auto& chosen = effectAt("Chosen");
    auto& other = effectAt("Other");
    // The two effects start the wrong way round, the chosen one off and the other on, so the
    // widget has to change both.
    chosen.GetGameObject().SetActive(false);
    auto& widget = root.AddComponent<TicketMultiplierWidget>();
    // The widget runs here without its optional parts, so only the effect is under test.
    widget.Setup(nullptr, nullptr, {}, nullptr, nullptr);
    widget._multiplierEffect = &chosen;
    Multipliers service;
    service.value = 2;
    widget.Bind(&service);
    // The service is bound and the effect chosen while the root is still inactive, so the widget
    // finds both when it is enabled.
    root.SetActive(true);
    Step(0.1, 0.02);
    EXPECT_EQ(widget.SelectedEffect(), &chosen);
    EXPECT_TRUE(chosen.GetGameObject().ActiveSelf()) << "an inactive chosen effect is shown with the value";
    EXPECT_FALSE(other.GetGameObject().ActiveSelf()) << "every other effect below is switched off";
    EXPECT_EQ(chosen.Multiplier(), 2);
    EXPECT_EQ(chosen.Bursts(), 0) << "the first value shows without a burst";
    // No step follows this call: the effect is updated from within the service's change callback,
    // not on the next frame.
    service.Increase();
    EXPECT_EQ(chosen.Multiplier(), 3);
    EXPECT_EQ(chosen.Bursts(), 1) << "a rise bursts";
    service.Decrease();
    EXPECT_EQ(chosen.Multiplier(), 2);
    EXPECT_EQ(chosen.Bursts(), 1) << "a fall does not";
    // A new effect chosen later is picked up on the next frame, without a burst.
    widget._multiplierEffect = &other;
    // The field was assigned directly, which notifies nobody, so the widget only sees the new
    // choice when a frame runs. The value of 2 carries over to the new effect, and since it has
    // not risen there is no burst.
    Step(0.05, 0.02);
    EXPECT_EQ(widget.SelectedEffect(), &other);
    EXPECT_TRUE(other.GetGameObject().ActiveSelf());
    EXPECT_FALSE(chosen.GetGameObject().ActiveSelf());
    EXPECT_EQ(other.Multiplier(), 2);
    EXPECT_EQ(other.Bursts(), 0);
}
