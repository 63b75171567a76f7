/*
 * Assembles the launch screen in one pass: child objects come first, then the component that
 * drives them, which receives them through Setup or its fields. SlingshotUI ends up in control: it
 * switches the tickets block and the multiplier widget on or off, feeds the gauge with the pull's
 * force and answers the back button. The widget in turn drives the ticket stack and the sparkle
 * effect. Object names are part of the wiring, because the stack's clips find their targets by
 * path below the tickets block.
 */
#include "game/ui/GameScreenBuilders.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticleSystem.h"
#include "game/ui/MultiplierEffect.h"
#include "game/ui/SlingshotUI.h"
#include "game/ui/TicketMultiplierCurrencyAnimation.h"
#include "game/ui/TweenTranslate.h"
#include "game/ui/WidgetAnimations.h"

namespace Frostmere::UI {

using namespace Anchor;
using Engine::Vector2;

// The launch screen: the hint, back, the power gauge and the tickets with the multiplier.
void BuildLaunchScreen(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency, GameScreens& s) {
    auto& launchWindow = ScreenWindow<WindowBase>(kit, screens, "Launch", GameState::Slingshot);
    launchWindow.SetVisibleCurrencies({currency.coins, currency.tickets});
    s.launchWindow = &launchWindow;
    {
        auto& l = launchWindow.GetGameObject();
        auto& hint = kit.PillAt(l, "Hint", {Top, {0, -110}, {620, 72}});
        auto& hintText = kit.Label(hint, "Text", "PULL BACK AND LET GO!", 38);
        hintText.GetRectTransform()->Stretch({16, 16, 4, 6});
        // The hint drops in with the screen and breathes until the pull.
        auto& drop = hint.AddComponent<ZorOrodUra::UIAnimationHelpers::UIEnableMoveAnimation>();
        drop.moveFromLocalOffset = {0, 30, 0};
        drop.moveDuration = 0.4f;
        auto& glow = hintText.GetGameObject().AddComponent<IdleGlowTween>();
        glow._minAlpha = 0.6f;

        auto& back = kit.RoundButton(l, "Back", "arrow_left", Palette::Red, Palette::RedShade, 100);
        ScreenKit::Place(back.GetGameObject(), TopLeft, {32, -32}, {100, 100}, {0, 1});

        auto& gauge = kit.Rect(l, "Speedometer");
        ScreenKit::Place(gauge, BottomRight, {-40, 40}, {220, 220}, {1, 0});
        auto& ring = kit.Icon(gauge, "Ring", "circle", {220, 220}, Palette::Chip);
        ring.GetRectTransform()->Stretch();
        auto& fill = kit.Icon(gauge, "Fill", "circle", {220, 220}, Palette::Orange);
        fill.GetRectTransform()->Stretch({14, 14, 14, 14});
        fill.SetType(Engine::Image::Type::Filled);
        fill.SetFillMethod(Engine::Image::FillMethod::Radial360);
        fill.SetFillAmount(0);
        // The smaller disc leaves a band of the fill visible: inset by 14 a side the fill is 192
        // across, inset by 36 the hole is 148, so a full gauge shows 22 units of orange all round.
        auto& hole = kit.Icon(gauge, "Hole", "circle", {150, 150}, {0.12f, 0.18f, 0.30f, 1});
        hole.GetRectTransform()->Stretch({36, 36, 36, 36});
        auto& power = kit.Label(gauge, "Value", "{0}", 56);
        power.GetRectTransform()->Stretch({40, 40, 60, 70});
        auto& caption = kit.Label(gauge, "Caption", "POWER", 24, Palette::Gold);
        caption.GetRectTransform()->Stretch({40, 40, 130, 48});
        auto& speedometer = gauge.AddComponent<SpeedometerUI>();
        // A speed of 100 gives a fill of 1. SpeedometerUI takes the label's "{0}" as its format on
        // the first SetSpeed, so that text must be in place before then.
        speedometer.Setup(&fill, &power, 1, 100);

        // The tickets block: what the next launch costs. The multiplier widget sits above it
        // and fades away while the player pulls.
        auto& tickets = kit.Rect(l, "Tickets");
        ScreenKit::Place(tickets, BottomLeft, {40, 40}, {360, 230}, {0, 0});
        auto& cost = kit.PillAt(tickets, "Cost", {BottomLeft, {0, 0}, {220, 84}});
        auto& ticketIcon = kit.IconAt(cost, "Ticket", "ticket", {Left, {14, 0}, {72, 72}});
        auto& bob = ticketIcon.GetGameObject().AddComponent<IdleWiggleTween>();
        bob._positionOffset = {0, 4};
        bob._scaleAmount = 0.04f;
        auto& count = kit.LabelAt(cost, "Count", "1", 44, {Left, {96, 0}, {110, 70}});
        // The fade works through a canvas group on this object alone, so the cost and the stack,
        // which are its siblings, stay visible during the pull.
        auto& widgetObject = kit.PillAt(tickets, "Multiplier", {BottomLeft, {0, 110}, {360, 110}});
        auto& minus = kit.RoundButton(widgetObject, "Minus", {}, Palette::Blue, Palette::BlueShade, 84, "-");
        ScreenKit::Place(minus.GetGameObject(), Left, {14, 0}, {84, 84}, {0, 0.5f});
        auto& plus = kit.RoundButton(widgetObject, "Plus", {}, Palette::Blue, Palette::BlueShade, 84, "+");
        ScreenKit::Place(plus.GetGameObject(), Right, {-14, 0}, {84, 84}, {1, 0.5f});
        auto& multiplierLabel = kit.LabelAt(widgetObject, "Value", "x1", 52, {Center, {0, 0}, {150, 80}}, Palette::Gold);
        auto& widget = widgetObject.AddComponent<TicketMultiplierWidget>();
        // The state list is empty because the stack shows the value: Refresh looks at the states
        // only when there is no currency animation.
        widget.Setup(&plus, &minus, {}, &count, &multiplierLabel);
        {
            // Sparkles round the widget that grow with the multiplier, with a burst at each rise.
            auto& effectObject = kit.Stretch(widgetObject, "MultiplierEffect");
            auto& effect = effectObject.AddComponent<UiMultiplierEffect>();
            // Glow and burst share the sprite, gravity and colours set here; the burst then gets
            // its own count, duration and speed.
            auto particles = [&](const char* name) -> Engine::UiParticleSystem& {
                auto& o = kit.Stretch(effectObject, name);
                auto& p = o.AddComponent<Engine::UiParticleSystem>();
                if (kit.Sprites()) p.SetSprite(kit.Sprites()->Find("star"));
                p.settings.gravity = {0, 40};
                p.settings.colors = {{1, 0.86f, 0.35f, 0.9f}, {1, 1, 1, 0.9f}};
                return p;
            };
            effect._glow = &particles("Glow");
            auto& burst = particles("Burst");
            burst.settings.burstCount = 18;
            burst.settings.duration = 0.1f;
            burst.settings.speed = {200, 420};
            effect._burst = &burst;
            // This effect is the default. The widget's Inject replaces it when the container holds
            // an IMultiplierEffect, and SyncEffect then switches this one off.
            widget._multiplierEffect = &effect;
        }
        s.ticketMultiplier = &widget;
        // The stack beside the cost: one ticket per step of the multiplier.
        auto& stack = kit.Rect(tickets, "Stack");
        ScreenKit::Place(stack, BottomLeft, {236, 4}, {120, 100}, {0, 0});
        std::vector<std::string> stackPaths;
        std::vector<TicketMultiplierCurrencyAnimation::Pose> rests;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "Ticket" + std::to_string(i + 1);
            auto& ticket = kit.Icon(stack, name, "ticket", {72, 72});
            TicketMultiplierCurrencyAnimation::Pose rest;
            // Each ticket sits 9 across and 11 up from the one before, with alternating tilt: i =
            // 0 gives (-12, -14) at 5 degrees, i = 3 gives (15, 19) at -7.
            rest.Position = {static_cast<float>(i) * 9 - 12, static_cast<float>(i) * 11 - 14};
            rest.Angle = i % 2 ? -7.0f : 5.0f;
            ticket.GetRectTransform()->SetAnchoredPosition(rest.Position);
            rests.push_back(rest);
            // The path starts below the tickets block, the animation root. Sample skips a track
            // whose path finds no object, so a renamed ticket would simply stop moving.
            stackPaths.push_back("Stack/" + name);
        }
        // The component sits on the stack because it gathers the pieces to blend from its own
        // children. The label lies outside the stack and is reached through _labelTarget.
        auto& stackAnimation = stack.AddComponent<TicketMultiplierCurrencyAnimation>();
        stackAnimation._animationRoot = &tickets;
        stackAnimation._labelTarget = &multiplierLabel.GetGameObject();
        // The clips are keyed to the component's own boundaries, and SetMultiplier later plays the
        // sections between those same boundaries. Changing the boundaries afterwards means
        // building the clips again.
        const auto clips = TicketMultiplierCurrencyAnimation::MakeStackClips(
            stackPaths, rests, "Multiplier/Value", stackAnimation._increaseBoundaries, stackAnimation._decreaseBoundaries,
            stackAnimation._increaseImpactTime);
        stackAnimation._increase = clips.increase;
        stackAnimation._decrease = clips.decrease;
        // The widget subscribes to Landed and Punched in its OnEnable, so an animation set after
        // that moves the stack but is not listened to until the next enable.
        widget.SetCurrencyAnimation(&stackAnimation);

        auto& launch = l.AddComponent<SlingshotUI>();
        launch.Setup(&tickets, &widget, &speedometer);
        // Both ways back make the same call. The lambdas hold a reference to the component, so it
        // must live as long as the button and the window can call them.
        OnClick(back, [&launch] { launch.onClickBack(); });
        launchWindow.SetBackAction([&launch] { launch.onClickBack(); });
        s.launch = &launch;
    }
}

} // namespace Frostmere::UI
