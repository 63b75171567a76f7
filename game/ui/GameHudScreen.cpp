/*
 * Builds the HUD for the play state from kit widgets, then adds the components that drive them and
 * hands their pointers out through the screens struct. Later siblings draw over earlier ones, so
 * creation order is also layer order. Each component is set up after the widgets it needs exist,
 * and the main HUD component comes last because it takes the boost button, the gauge, the unit
 * label and the distance label. The two air-time counters share one place, and a separate
 * component gets both roots to choose between them.
 */
#include "game/ui/GameScreenBuilders.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "game/ui/GameUI.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/hud/AirTimeCounterUI.h"
#include "game/ui/hud/AirTimeCounterAnimated.h"

namespace Frostmere::UI {

using namespace Anchor;
using Engine::Vector2;

// The run's HUD: the stick, the distance, the speed, boost and retry, the air time and the level's progress.
void BuildRunHud(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency, GameScreens& s) {
    auto& hudWindow = ScreenWindow<WindowBase>(kit, screens, "Hud", GameState::Play);
    hudWindow.SetVisibleCurrencies({currency.coins});
    s.hudWindow = &hudWindow;
    {
        auto& h = hudWindow.GetGameObject();
        // The stick's area comes first so every button draws and takes touches above it.
        auto& stickArea = kit.Rect(h, "StickArea");
        // With zero offsets the area equals its anchors: the left half and the lower three
        // quarters of the window. A window of 1000 by 2000 gives an area of 500 by 1500.
        stickArea.GetComponent<Engine::RectTransform>()->SetAnchors({0, 0}, {0.5f, 0.75f});
        stickArea.GetComponent<Engine::RectTransform>()->SetOffsetMin({0, 0});
        stickArea.GetComponent<Engine::RectTransform>()->SetOffsetMax({0, 0});
        // The image is fully transparent: it shows nothing but gives the area a graphic that
        // touches can hit.
        stickArea.AddComponent<Engine::Image>().SetColor({1, 1, 1, 0});
        auto& base = kit.IconAt(stickArea, "Base", "circle", {Center, {0, 0}, {220, 220}}, {1, 1, 1, 0.25f});
        // The knob is a child of the base, so an offset of zero is the base's centre and moving
        // the base carries the knob along.
        auto& knob = kit.IconAt(base.GetGameObject(), "Knob", "circle", {Center, {0, 0}, {110, 110}}, {1, 1, 1, 0.85f});
        auto& stick = stickArea.AddComponent<OnScreenStick>();
        stick.Setup(base.GetRectTransform(), knob.GetRectTransform());
        s.stick = &stick;

        auto& distancePill = kit.PillAt(h, "Distance", {Top, {0, -100}, {300, 90}});
        auto& distance = kit.Label(distancePill, "Value", "0m", 60);
        distance.GetRectTransform()->Stretch({12, 12, 4, 8});

        auto& speedPill = kit.PillAt(h, "Speed", {BottomRight, {-40, 40}, {290, 100}});
        auto& track = kit.Icon(speedPill, "Track", "white", {230, 24}, {1, 1, 1, 0.2f});
        // The track and the fill are stretched to 230 by 24; keeping the sprite's own aspect would
        // leave them smaller than that box.
        track.SetPreserveAspect(false);
        ScreenKit::Place(track.GetGameObject(), Left, {30, -20}, {230, 24}, {0, 0.5f});
        auto& fill = kit.Icon(speedPill, "Fill", "white", {230, 24}, Palette::Green);
        fill.SetPreserveAspect(false);
        // Same anchor, offset, size and pivot as the track, so a full bar covers it exactly.
        ScreenKit::Place(fill.GetGameObject(), Left, {30, -20}, {230, 24}, {0, 0.5f});
        fill.SetType(Engine::Image::Type::Filled);
        fill.SetFillMethod(Engine::Image::FillMethod::Horizontal);
        // The bar starts empty. The amount cuts the image from the side without resizing it, so
        // 0.5 shows 115 of the 230 units.
        fill.SetFillAmount(0);
        auto& speedValue = kit.Label(speedPill, "Value", "{0}", 40);
        speedValue.SetAlignment(Engine::TextAnchor::MiddleLeft);
        // The left pivot makes x the label's left edge: the number covers 30 to 140 and the unit
        // starts at 150. A wider number box has to push the unit along.
        ScreenKit::Place(speedValue.GetGameObject(), Left, {30, 16}, {110, 50}, {0, 0.5f});
        auto& unit = kit.Label(speedPill, "Unit", "km/h", 28, Palette::Gold);
        unit.SetAlignment(Engine::TextAnchor::MiddleLeft);
        ScreenKit::Place(unit.GetGameObject(), Left, {150, 16}, {110, 50}, {0, 0.5f});
        auto& gauge = speedPill.AddComponent<FillProgressBar>();
        gauge.SetFillImage(&fill);
        // The gauge's maximum is expressed in km/h, so the full mark follows either constant when
        // it changes.
        gauge._maxValue = GameUI::GaugeFullSpeed * GameUI::MetresPerSecondToKmh;
        gauge.SetLabel(&speedValue);

        auto& boost = kit.RoundButton(h, "Boost", "arrow_up", Palette::Orange, Palette::OrangeShade, 170, "");
        ScreenKit::Place(boost.GetGameObject(), BottomRight, {-70, 230}, {170, 170}, {1, 0});
        // The pivot is the caption's top edge, so it hangs 8 units below the button's bottom edge
        // instead of covering the arrow.
        auto& boostCaption = kit.LabelAt(boost.GetGameObject(), "Caption", "BOOST", 30, {Bottom, {0, -8}, {170, 40}, {0.5f, 1}});
        // White on snow needs an edge to read, as the title has.
        auto& captionEdge = boostCaption.GetGameObject().AddComponent<Engine::Outline>();
        captionEdge.SetEffectColor({0.14f, 0.20f, 0.31f, 0.9f});
        captionEdge.SetEffectDistance({2, -2});
        // Hidden at the start; the HUD component receives this object in its setup below.
        boost.GetGameObject().SetActive(false);

        auto& restart = kit.ButtonAt(h, "Restart", "RETRY", Palette::Blue, Palette::BlueShade, {TopRight, {-32, -32}, {170, 84}},
                                     34);

        // The flight's coins, under the distance while in the air, between arrows that slide in.
        auto& airRoot = kit.Rect(h, "AirTime");
        ScreenKit::Place(airRoot, Top, {0, -206}, {260, 80}, {0.5f, 1});
        auto& arrows = kit.Stretch(airRoot, "Arrows");
        // This group holds the arrows and the pill but not the icon and the value, which are
        // children of the root. Fading it therefore leaves the coin and the number visible, and
        // both draw above the pill.
        auto& arrowsGroup = arrows.AddComponent<Engine::CanvasGroup>();
        auto& airPill = kit.Pill(arrows, "Back", {260, 80});
        airPill.GetComponent<Engine::RectTransform>()->Stretch();
        auto arrow = [&](const char* name, const char* sprite, float x, float size) -> Engine::Image& {
            auto& a = kit.Icon(arrows, name, sprite, {size, size}, Palette::Gold);
            ScreenKit::Place(a.GetGameObject(), Center, {x, 0}, {size, size});
            return a;
        };
        AirTimeCounterUI_B::Parts airParts;
        // The pill reaches 130 units from the centre, so 160 and 196 put the arrows outside it.
        // The left ones use the right-pointing sprite and the right ones the left-pointing sprite,
        // so both pairs point inwards.
        airParts.LeftOuter = &arrow("LeftOuter", "arrow_right", -196, 40);
        airParts.LeftInner = &arrow("LeftInner", "arrow_right", -160, 48);
        airParts.RightInner = &arrow("RightInner", "arrow_left", 160, 48);
        airParts.RightOuter = &arrow("RightOuter", "arrow_left", 196, 40);
        airParts.Arrows = &arrowsGroup;
        auto& airIcon = kit.IconAt(airRoot, "Icon", "coin", {Left, {44, 0}, {56, 56}});
        airParts.TitleLogo = &airIcon;
        auto& airLabel = kit.LabelAt(airRoot, "Value", "", 46, {Center, {30, 0}, {170, 70}}, Palette::Paper);
        airParts.Label = &airLabel;
        auto& airTime = airRoot.AddComponent<AirTimeCounterUI_B>();
        airTime._tierColors = {Engine::Color(1, 1, 1, 1), Palette::Gold, Palette::Orange, Engine::Color(1, 0.45f, 0.75f, 1)};
        // The parts are passed as one struct, so all the pointers must be filled in before this
        // call.
        airTime.Setup(airParts, {"+{0}"});
        s.airTime = &airTime;
        // The event levels' counter: one fading pill with the income currency's icon in the same place.
        auto& plainRoot = kit.PillAt(h, "AirTimePlain", {Top, {0, -210}, {220, 72}});
        // Here the group sits on the root itself, so the pill, the icon and the number fade as
        // one.
        auto& plainGroup = plainRoot.AddComponent<Engine::CanvasGroup>();
        kit.IconAt(plainRoot, "Icon", "coin", {Left, {14, 0}, {52, 52}});
        auto& plainLabel = kit.LabelAt(plainRoot, "Value", "", 40, {Center, {30, 0}, {140, 64}}, Palette::Paper);
        auto& plain = plainRoot.AddComponent<AirTimeCounterUI>();
        plain.Setup(&plainLabel, &plainGroup, {"+{0}"});
        // Starts hidden, so the two counters don't overlap before a choice is made.
        plainRoot.SetActive(false);
        // The chooser sits on the window and not on either root, so switching a root off doesn't
        // deactivate the chooser with it.
        auto& counters = h.AddComponent<AirTimeCounterChoice>();
        counters.Setup(&airRoot, &plainRoot);
        s.airTimeChoice = &counters;

        // The level's progress up the left edge, with the best distance and the pickups ahead.
        auto& progress = kit.PillAt(h, "Progress", {Left, {40, 0}, {44, 420}});
        auto& progressFill = kit.Icon(progress, "Fill", "white", {28, 0}, Palette::Green);
        progressFill.SetPreserveAspect(false);
        // Anchor and pivot are both at the bottom, so changing the height moves only the top edge.
        // A height of 210 fills the lower half of the 420 unit pill.
        ScreenKit::Place(progressFill.GetGameObject(), Bottom, {0, 0}, {28, 0}, {0.5f, 0});
        auto& markers = kit.Rect(progress, "Markers");
        // Zero insets make this rectangle match the pill, so positions of markers inside it are
        // measured along the same 420 units.
        markers.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 0, 0});
        // The centre pivot puts the middle of the star on the mark: a y of 210 is exactly halfway
        // up.
        auto& best = kit.IconAt(progress, "Best", "star", {Bottom, {0, 0}, {40, 40}, {0.5f, 0.5f}}, Palette::Gold);
        best.GetGameObject().SetActive(false);
        // The percentage sits over the snow: on a dark chip of its own, white on white never reads.
        auto& percentChip = kit.PillAt(progress, "ValueChip", {Top, {0, 36}, {84, 40}, {0.5f, 0}});
        auto& percent = kit.LabelAt(percentChip, "Value", "0%", 28, {Center, {0, 0}, {84, 40}});
        s.progressBar = &progress;
        s.progressFill = progressFill.GetRectTransform();
        s.progressBest = best.GetRectTransform();
        s.progressMarkers = markers.GetComponent<Engine::RectTransform>();
        s.progressLabel = &percent;

        auto& hud = h.AddComponent<GameUI>();
        hud.Setup(&boost.GetGameObject(), &gauge, &unit, {"mph", "km/h"}, &distance);
        // The handlers refer to the component itself, not to a local, so they stay valid after
        // this function returns. It lives on the window that also holds the buttons.
        OnClick(boost, [&hud] { hud.onClickBoost(); });
        OnClick(restart, [&hud] { hud.onClickRestart(); });
        s.hud = &hud;
    }
}

} // namespace Frostmere::UI
