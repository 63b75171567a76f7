/*
 * Builds the hints shown during a run: steering and booster hints over the HUD, and an ice panel
 * on the popup layer. The two HUD hints share one TutorialGroup, and each keeps its visuals in a
 * child that starts hidden while its tutorial component sits on the parent. The ice panel is a
 * window listed with the tutorial manager under a key and closed by its own button.
 */
#include "game/ui/tutorials/RunHints.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/GameScreens.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/TweenWindow.h"
#include "game/ui/WindowBase.h"
#include "game/ui/tutorials/Tutorials.h"

namespace Frostmere::UI {

namespace {

using Engine::Vector2;
constexpr Vector2 Center{0.5f, 0.5f}, Bottom{0.5f, 0}, BottomRight{1, 0};

Engine::GameObject& HintPill(ScreenKit& kit, Engine::GameObject& parent, const char* name, const char* text, Vector2 anchor,
                             Vector2 at, Vector2 size) {
    auto& pill = kit.Pill(parent, name, size);
    // The last pair takes its x from the anchor, so Bottom gives {0.5, 0} and BottomRight gives
    // {1, 0}.
    ScreenKit::Place(pill, anchor, at, size, {anchor.x, 0});
    auto& label = kit.Label(pill, "Text", text, 38, Palette::Gold);
    label.GetRectTransform()->Stretch({20, 20, 6, 8});
    return pill;
}

} // namespace

// The HUD window and popup manager must exist already, as both are dereferenced unchecked. Each
// call adds a new set of hints, so call it once per screen set.
void BuildRunHints(ScreenKit& kit, const GameScreens& screens) {
    using namespace Tutorials;
    auto& hud = screens.hudWindow->GetGameObject();
    auto& hints = kit.Stretch(hud, "Hints");
    auto& group = hints.AddComponent<TutorialGroup>();

    // First among the siblings: steering wins over the booster.
    auto& move = kit.Stretch(hints, "MoveHint");
    auto& moveContent = kit.Rect(move, "Content");
    moveContent.GetComponent<Engine::RectTransform>()->Stretch();
    auto& fade = moveContent.AddComponent<Engine::CanvasGroup>();
    // The content stretches over the whole HUD, so without this it could catch the very drag it
    // asks for.
    fade.SetBlocksRaycasts(false);
    HintPill(kit, moveContent, "Pill", "DRAG LEFT OR RIGHT TO STEER", Bottom, {0, 190}, {640, 76});
    auto& hand = kit.Icon(moveContent, "Hand", "circle", {84, 84}, {1, 1, 1, 0.85f});
    ScreenKit::Place(hand.GetGameObject(), Bottom, {0, 290}, {84, 84});
    auto& arrows = kit.Rect(moveContent, "Arrows");
    ScreenKit::Place(arrows, Bottom, {0, 290}, {340, 84});
    // The arrows mirror each other from the strip's ends, each offset by 32, half its width of 64.
    ScreenKit::Place(kit.Icon(arrows, "Left", "arrow_left", {64, 64}).GetGameObject(), {0, 0.5f}, {32, 0}, {64, 64});
    ScreenKit::Place(kit.Icon(arrows, "Right", "arrow_right", {64, 64}).GetGameObject(), {1, 0.5f}, {-32, 0}, {64, 64});
    auto& moveHint = move.AddComponent<MoveTutorial>();
    moveHint._group = &group;
    moveHint._content = &moveContent;
    moveHint._canvasGroup = &fade;
    moveHint._hand = Engine::RectTransform::Of(hand.GetGameObject());
    // Only the content is switched off; the object with MoveTutorial stays active.
    moveContent.SetActive(false);

    auto& boost = kit.Stretch(hints, "BoosterHint");
    auto& boostContent = kit.Rect(boost, "Content");
    boostContent.GetComponent<Engine::RectTransform>()->Stretch();
    HintPill(kit, boostContent, "Pill", "TAP BOOST TO FLY!", BottomRight, {-40, 420}, {420, 76});
    auto& boostHint = boost.AddComponent<BoosterTutorial>();
    boostHint._group = &group;
    boostHint._content = &boostContent;
    boostContent.SetActive(false);

    // The ice hint: the game slows and goes quiet until the player goes on.
    auto& layer = screens.popupManager->GetGameObject();
    auto& panel = kit.Panel(layer, "IceHint", {620, 380}, "ICE AHEAD!", Palette::Blue);
    auto& window = panel.AddComponent<TweenWindow>();
    // Set before the first hide below, so that hide already has this scale.
    window.SetHiddenScale({0.7f, 0.7f});
    auto& text = kit.Label(panel, "Text", "STEER GENTLY ON THE ICE", 36, Palette::Ink, true, false);
    ScreenKit::Place(text.GetGameObject(), Center, {0, 10}, {560, 60});
    auto& ok = kit.Button(panel, "Ok", "GOT IT", Palette::Green, Palette::GreenShade, {260, 90}, 40);
    ScreenKit::Place(ok.GetGameObject(), Bottom, {0, 28}, {260, 90}, {0.5f, 0});
    // The capture refers to the window component itself, not to the local name, so it stays valid
    // after this function returns.
    ok._onClick.AddPersistentListener([&window] { window.SetActive(false); });
    window.SetActive(false, true);
    // The manager sits on the layer, not on the panel, so hiding the panel does not switch it off.
    auto& manager = layer.AddComponent<TutorialManagerUI>();
    manager._window = {{&window, "ice_tutor"}};
}

} // namespace Frostmere::UI
