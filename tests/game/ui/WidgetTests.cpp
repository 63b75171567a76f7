// The widget kit's bars, switches and buttons.
#include "UiTestFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/HapticButton.h"
#include "game/ui/PrefsIntLabel.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/TweenButton.h"
#include "game/ui/WidgetKitExtras.h"
#include "engine/ui/Toggle.h"
#include "game/shell/utility/InteractionTrigger.h"

using namespace Frostmere;
using namespace Frostmere::UI;

namespace {

class Widgets : public UiTestFixture {};

TEST_F(Widgets, ProgressBarsCapAtTheMaximumAndStopAtTheirFill) {
    struct Case {
        float maxFill, maxValue, value, storedValue, fill;
    };
    for (const Case& c : {Case{1, 10, 5, 5, 0.5f}, Case{1, 10, 15, 10, 1}, Case{1, 10, -3, -3, 0},
                          Case{0.8f, 10, 10, 10, 0.8f}}) {
        auto& o = Rect(nullptr, "Bar");
        auto& image = o.AddComponent<Engine::Image>();
        auto& bar = o.AddComponent<FillProgressBar>();
        bar.SetFillImage(&image);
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
    label.SetText("{0}/{1}");
    ui.Refresh();
    auto& bar = parent.AddComponent<WidthProgressBar>();
    bar.SetFill(fillObject.GetComponent<Engine::RectTransform>());
    bar.SetLabel(&label);
    bar._maxValue = 4;
    bar.SetValue(4);
    EXPECT_FLOAT_EQ(fillObject.GetComponent<Engine::RectTransform>()->SizeDelta().x, 490) << "the insets come off once";
    bar.SetValue(2.5f);
    EXPECT_FLOAT_EQ(fillObject.GetComponent<Engine::RectTransform>()->SizeDelta().x, 306.25f);
    EXPECT_EQ(label.GetText(), "2/4") << "halves round to even";
}

TEST_F(Widgets, TheBestScoreMarkerHidesOnceTheValuePassesIt) {
    auto& o = Rect(nullptr, "Progress");
    auto& fill = Rect(&o, "Fill");
    auto& marker = Rect(&o, "Best");
    auto& label = Rect(&o, "Label").AddComponent<Engine::Text>();
    auto& bar = o.AddComponent<BestScoreProgressBar>();
    bar.Setup(fill.GetComponent<Engine::RectTransform>(), nullptr, marker.GetComponent<Engine::RectTransform>(), {0, 0},
              {0, 400}, 10);
    bar.SetLabel(&label);
    bar.SetBestScore(0);
    EXPECT_FALSE(bar.MarkerShown());
    bar.SetBestScore(0.5f);
    EXPECT_TRUE(bar.MarkerShown());
    EXPECT_EQ(marker.GetComponent<Engine::RectTransform>()->AnchoredPosition(), Engine::Vector2(0, 210));
    bar.SetValue(0.4f);
    EXPECT_TRUE(bar.MarkerShown());
    bar.SetValue(1);
    EXPECT_FALSE(bar.MarkerShown());
    EXPECT_EQ(label.GetText(), "99%") << "a full bar reads 99";
    EXPECT_EQ(fill.GetComponent<Engine::RectTransform>()->AnchoredPosition(), Engine::Vector2(0, 400));
}

TEST_F(Widgets, ATweenButtonPressesOnlyWhileActiveAndTellsAnInteractablePressFromAnother) {
    auto& o = Rect(nullptr, "Button");
    auto& face = Rect(&o, "Face").AddComponent<Engine::Image>();
    face.GetRectTransform()->Stretch({0, 0, 0, 12});
    auto& button = o.AddComponent<TweenButton>();
    button.Setup(&face, nullptr, nullptr, {}, {0, -12});
    int clicks = 0, refused = 0;
    auto onClick = button._onClick.AddListener([&] { ++clicks; });
    auto onRefused = button._onClickUninteractable.AddListener([&] { ++refused; });
    button.Press();
    button.SetInteractable(false);
    button.Press();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(refused, 1);
    Step(0.3);
    EXPECT_EQ(face.GetRectTransform()->OffsetMin(), Engine::Vector2(0, 0)) << "a disabled face sits on its drop";
    EXPECT_EQ(face.GetRectTransform()->OffsetMax(), Engine::Vector2(0, -12));
    o.SetActive(false);
    button.Press();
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
    toggle.SetIsOn(true);
    auto& mark = Rect(&toggleObject, "Mark");
    auto& image = mark.AddComponent<Engine::Image>();
    image.SetColor({1, 1, 1, 0.3f});
    auto& effect = mark.AddComponent<ToggleEffect>();
    EXPECT_FLOAT_EQ(image.GetColor().a, 1.0f) << "shown at once as the toggle is";
    effect._duration = 0.4f;
    runtime.GetTime().SetTimeScale(0);
    effect.OnToggle(false);
    Step(0.2);
    EXPECT_GT(image.GetColor().a, 0.2f);
    EXPECT_LT(image.GetColor().a, 0.8f);
    Step(0.3);
    EXPECT_FLOAT_EQ(image.GetColor().a, 0.0f);
    effect.OnToggle(true, true);
    EXPECT_FLOAT_EQ(image.GetColor().a, 1.0f);
    runtime.GetTime().SetTimeScale(1);
}

TEST(InteractionTriggerTest, LayersCountByTheirBitAndLayer31Never) {
    struct Case {
        std::uint32_t mask;
        int layer;
        bool included;
    };
    const Case cases[] = {{0b100, 2, true}, {0b100, 1, false}, {0xFFFFFFFFu, 30, true}, {0xFFFFFFFFu, 31, false},
                          {0, 0, false}, {0xFFFFFFFFu, 32, false}, {0xFFFFFFFFu, -1, false}};
    for (const auto& c : cases) EXPECT_EQ(ZorOrodUra::Extensions::Includes(c.mask, c.layer), c.included) << c.layer;
}

} // namespace
