/*
 * Shows a won skin on its own screen and waits for the player to choose between wearing it and
 * only keeping it. Build creates the inactive object tree and wires its parts into the component;
 * PlayAsync then activates it, loads the preview, opens the input after a delay and returns the
 * first choice made. The preview is either a model built by the stage or flat shapes from
 * DrawFlat, and both end up in _previewItem. PlayAsync leaves the screen active when it returns,
 * so Clear has to follow to remove the preview and hide it.
 */
#include "game/economy/rewards/ui/SkinRewardReveal.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/economy/customization/Catalogues.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/UiTweens.h"

namespace Frostmere::Runtime::Features::Rewards {

using Engine::Vector2;
using Engine::Vector3;
namespace Tweens = Frostmere::UI::Tweens;
namespace Palette = Frostmere::UI::Palette;

namespace {
Engine::Color Tint(const Customization::Rgb& rgb) { return {rgb[0], rgb[1], rgb[2], 1}; }
} // namespace

SkinRewardReveal& SkinRewardReveal::Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent) {
    auto& root = kit.Stretch(parent, "SkinReveal");
    // The backdrop is the tap-anywhere button.
    auto& backdrop = kit.Builder().CreateImage(root, "TapAnywhere", "white", {0.04f, 0.08f, 0.18f, 1});
    backdrop.GetRectTransform()->Stretch({-400, -400, -400, -400});
    auto& tap = backdrop.GetGameObject().AddComponent<Engine::Button>();
    // The backdrop is also the background, so neither a press nor the disabled state set by
    // SetClaimEnabled should change its look.
    tap.SetTransition(Engine::Selectable::Transition::None);
    auto& title = kit.Label(root, "Title", "NEW SKIN!", 72, Palette::Gold);
    Frostmere::UI::ScreenKit::Place(title.GetGameObject(), {0.5f, 0.5f}, {0, 280}, {700, 100});
    auto& halo = kit.Icon(root, "Halo", "glow", {560, 560}, {1, 0.92f, 0.6f, 0.8f});
    Frostmere::UI::ScreenKit::Place(halo.GetGameObject(), {0.5f, 0.5f}, {0, 20}, {560, 560});
    auto& image = kit.Icon(root, "Preview", "rider", {300, 300});
    Frostmere::UI::ScreenKit::Place(image.GetGameObject(), {0.5f, 0.5f}, {0, 20}, {300, 300});
    // Rig carries the scale computed by FitPreviewRig, and Holder inside it receives the flat
    // rider, so DrawFlat can place its parts in plain local units.
    auto& rig = kit.Rect(image.GetGameObject(), "Rig");
    rig.GetComponent<Engine::RectTransform>()->Stretch();
    auto& holder = kit.Rect(rig, "Holder");
    holder.GetComponent<Engine::RectTransform>()->Stretch();
    auto& model = root.CreateChild("Model");
    model.AddComponent<Engine::RectTransform>();
    Frostmere::UI::ScreenKit::Place(model, {0.5f, 0.5f}, {0, 20}, {420, 420});
    auto& modelImage = model.AddComponent<Engine::RawImage>();
    modelImage.SetFlipVertical(true);
    modelImage.SetRaycastTarget(false); // a tap on the rider is a tap anywhere
    // Stays off until SetModelStage is given a build function.
    model.SetActive(false);
    auto& confettiObject = kit.Rect(root, "Confetti");
    Frostmere::UI::ScreenKit::Place(confettiObject, {0.5f, 0.5f}, {0, 330}, {10, 10});
    auto& confetti = confettiObject.AddComponent<Engine::UiParticleSystem>();
    if (kit.Sprites()) confetti.SetSprite(kit.Sprites()->Find("white"));
    // A burst of 70 plus 40 a second for 1.5 seconds makes about 130 particles. The cap has to
    // stay above that, because each one lives at least 2 seconds and so the early ones are still
    // there when the last appear.
    confetti.settings.maxParticles = 160;
    confetti.settings.burstCount = 70;
    confetti.settings.emissionRate = 40;
    confetti.settings.duration = 1.5f;
    confetti.settings.lifetime = {2.0f, 3.0f};
    confetti.settings.speed = {250, 650};
    confetti.settings.direction = 90;
    confetti.settings.spread = 150;
    confetti.settings.gravity = {0, -500};
    confetti.settings.size = {12, 22};
    confetti.settings.endSize = 1;
    confetti.settings.spin = {-400, 400};
    confetti.settings.fadeFrom = 0.75f;
    confetti.settings.colors = {
        {1, 0.35f, 0.35f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.8f, 1, 1}, {0.4f, 0.9f, 0.4f, 1}, {1, 1, 1, 1}};
    auto& name = kit.Label(root, "Name", "", 44);
    Frostmere::UI::ScreenKit::Place(name.GetGameObject(), {0.5f, 0.5f}, {0, -160}, {700, 60});

    auto& claim = kit.Rect(root, "Claim");
    Frostmere::UI::ScreenKit::Place(claim, {0.5f, 0.5f}, {0, -265}, {700, 170});
    // The button and the hint share this group so that they fade and block input together. The
    // backdrop lies outside it, which is why SetClaimEnabled switches that button separately.
    auto& group = claim.AddComponent<Engine::CanvasGroup>();
    auto& button = kit.Button(claim, "Equip", "CLAIM & WEAR", Palette::Green, Palette::GreenShade, {420, 104}, 44);
    Frostmere::UI::ScreenKit::Place(button.GetGameObject(), {0.5f, 1}, {0, 0}, {420, 104}, {0.5f, 1});
    auto& hint = kit.Label(claim, "Hint", "tap anywhere to keep it for later", 30, {1, 1, 1, 0.8f}, false);
    Frostmere::UI::ScreenKit::Place(hint.GetGameObject(), {0.5f, 0}, {0, 10}, {680, 44}, {0.5f, 0});

    auto& reveal = root.AddComponent<SkinRewardReveal>();
    reveal._kit = &kit;
    reveal._previewRig = &rig;
    reveal._previewHolder = &holder;
    reveal._skinImage = &image;
    reveal._skinName = &name;
    reveal._confetti = &confetti;
    // Only the image is known here. With no build function in the stage, LoadPreview falls back to
    // DrawFlat.
    reveal._stage.image = model.GetComponent<Engine::RawImage>();
    reveal._claimGroup = &group;
    reveal._claimButton = &button;
    reveal._tapAnywhereButton = &tap;
    root.SetActive(false);
    return reveal;
}

// Input switches at once in both directions, while the alpha may take _claimFadeDuration to
// follow, so the controls already react during the fade in. The backdrop button has no fade.
void SkinRewardReveal::SetClaimEnabled(bool value, bool instant) {
    if (_claimGroup) {
        _claimGroup->SetInteractable(value);
        _claimGroup->SetBlocksRaycasts(value);
    }
    if (_tapAnywhereButton) _tapAnywhereButton->SetInteractable(value);
    // A fade still running would keep writing the alpha and undo the value set below, so it ends
    // first, even for an instant change.
    _claimFade.Kill();
    if (!_claimGroup) return;
    auto* tweens = Tweens::Of(*this);
    if (instant || !tweens) {
        _claimGroup->SetAlpha(value ? 1.0f : 0.0f);
        return;
    }
    _claimFade = Tweens::Alpha(*tweens, *_claimGroup, value ? 1.0f : 0.0f, _claimFadeDuration);
    // Real time keeps the fade going when game time is slowed or paused.
    _claimFade.SetClock(Engine::TweenClock::Real);
}

// Gives the rig the same world scale whatever its parents are scaled to, by dividing the wanted
// scale by the parent's. With a parent at 0.5 the local scale becomes 0.53 / 0.5 = 1.06. A parent
// scale of zero or below on any axis leaves the rig as it was, which also avoids a division by
// zero.
void SkinRewardReveal::FitPreviewRig() {
    if (!_previewRig) return;
    auto* parent = _previewRig->Parent();
    if (!parent) return;
    const Vector3 lossy = parent->GetTransform().LossyScale();
    if (lossy.x <= 0 || lossy.y <= 0 || lossy.z <= 0) return;
    _previewRig->GetTransform().SetLocalScale(Vector3(_previewWorldScale) / lossy);
}

// Both buttons must be wired before this runs, since they are used without a null check. A null
// skin still plays the reveal and returns a choice, but with an empty name, no new preview and
// nothing to select.
Engine::Task<bool> SkinRewardReveal::PlayAsync(Customization::SkinData* skin, Engine::CancellationToken cancellation) {
    _skin = skin;
    GetGameObject().SetActive(true);
    // Closes the controls left open by an earlier state, so that no tap counts before the delay
    // below has passed.
    SetClaimEnabled(false, true);
    // Hides the placeholder sprite from Build until LoadPreview decides what to show.
    if (_skinImage) _skinImage->SetColor({1, 1, 1, 0});
    auto& scheduler = *GetRuntime().GetSystem<Engine::TaskScheduler>();
    Engine::Ref<SkinRewardReveal> self(this);
    // The object can be active while a parent is not, so the sound, the confetti and the delay
    // wait until the reveal is really on screen. The Ref lets the check notice that the component
    // has been destroyed.
    std::function<bool()> visible = [self] { return self && self->GetGameObject().ActiveInHierarchy() && self->Enabled(); };
    co_await scheduler.Until(std::move(visible), cancellation);
    FitPreviewRig();
    if (_skinName) _skinName->SetText(skin ? skin->Name() : "");
    if (skin) LoadPreview(*skin);
    if (_revealSound) AudioExtension::Play(_revealSound);
    if (_confetti) _confetti->Play();
    co_await scheduler.RealSeconds(_claimInputDelay, cancellation);
    SetClaimEnabled(true, false);
    if (_previewItem && _stage.select) _stage.select(*_previewItem);

    // Empty means that nothing was pressed yet, which keeps "no choice" apart from false. The
    // listeners and the wait share the value, and each listener writes only into an empty one, so
    // the first press wins.
    auto choice = std::make_shared<std::optional<bool>>();
    auto claimed = _claimButton->_onClick.AddListener([choice] {
        if (!*choice) *choice = true;
    });
    auto tapped = _tapAnywhereButton->OnClick.AddListener([choice] {
        if (!*choice) *choice = false;
    });
    std::function<bool()> chosen = [choice] { return choice->has_value(); };
    co_await scheduler.Until(std::move(chosen), cancellation);
    claimed.Release();
    tapped.Release();

    // Closes the input at once, so further presses do nothing while the reveal finishes.
    SetClaimEnabled(false, true);
    if (_claimSound) AudioExtension::Play(_claimSound);
    if (_previewItem && Tweens::Of(*this))
        Tweens::PunchScale(*Tweens::Of(*this), *_previewItem, Vector3(0.15f), 0.3f).SetClock(Engine::TweenClock::Real);
    const bool equip = **choice;
    if (equip && skin) skin->Select();
    co_return equip;
}

void SkinRewardReveal::LoadPreview(Customization::SkinData& skin) {
    if (_previewItem) Engine::Destroy(*_previewItem);
    _previewItem = nullptr;
    // Replacing the pointer frees the old one, which expires the weak pointers held by earlier
    // requests. Only its lifetime matters; the bool is never read.
    _generation = std::make_shared<bool>(true);
    std::weak_ptr<bool> generation = _generation;
    Engine::Ref<SkinRewardReveal> self(this);
    Customization::SkinData* asked = &skin;
    skin.GetTemplate([self, generation, asked](const Customization::SkinLook& look) {
        // A late answer for a skin the reveal has moved on from is dropped.
        if (!self || generation.expired() || self->_skin != asked) return;
        // A stage without a build function or holder, or a build that returns null, falls through
        // to the flat drawing.
        if (self->_stage.build && self->_stage.holder) {
            self->_previewItem = self->_stage.build(*self->_stage.holder, look);
            if (self->_previewItem) {
                if (self->_skinImage) self->_skinImage->SetColor({1, 1, 1, 0});
                if (auto* image = self->_stage.image.Get()) image->SetColor({1, 1, 1, 1});
                return;
            }
        }
        self->DrawFlat(look);
    });
    // If the callback has already run inside GetTemplate, the preview exists and the icon stays
    // hidden. Otherwise the flat icon fills the gap until the look arrives.
    if (!_previewItem && _skinImage) _skinImage->SetColor({1, 1, 1, 1});
}

void SkinRewardReveal::SetModelStage(ModelStage stage) {
    // A stage that brings no image keeps the current one, normally the one made by Build. This
    // must happen before the move replaces _stage.
    if (!stage.image) stage.image = _stage.image;
    _stage = std::move(stage);
    if (auto* image = _stage.image.Get()) {
        // Transparent until LoadPreview has a model to show, so an empty picture is not seen.
        image->SetColor({1, 1, 1, 0});
        image->GetGameObject().SetActive(static_cast<bool>(_stage.build));
    }
}

void SkinRewardReveal::DrawFlat(const Customization::SkinLook& look) {
    if (!_previewHolder || !_kit) return;
    {
        auto* self = this;
        auto& kit = *_kit;
        auto& holder = *_previewHolder;
        auto& item = kit.Rect(holder, "Rider");
        item.GetComponent<Engine::RectTransform>()->Stretch();
        // The rider drawn in its look's colours: coat, scarf, face and hat.
        auto part = [&](const char* name, const char* sprite, Vector2 at, Vector2 size, Engine::Color c) {
            auto& image = kit.Icon(item, name, sprite, size, c);
            // Lets a sprite stretch to the given size, as the scarf needs at 170 by 34.
            image.SetPreserveAspect(false);
            Frostmere::UI::ScreenKit::Place(image.GetGameObject(), {0.5f, 0.5f}, at, size);
        };
        // Later parts are drawn over earlier ones, so the order matters: the band spans 46 to 66
        // in height and covers the hat's lower edge at 49.
        part("Coat", "panel", {0, -95}, {200, 120}, Tint(look.coat));
        part("Face", "circle", {0, 10}, {130, 130}, Tint(look.face));
        part("Scarf", "pill", {0, -48}, {170, 34}, Tint(look.trim));
        part("Hat", "panel", {0, 80}, {140, 62}, Tint(look.hat));
        part("HatBand", "pill", {0, 56}, {150, 20}, Tint(look.trim));
        part("EyeL", "circle", {-24, 16}, {16, 16}, {0.14f, 0.2f, 0.31f, 1});
        part("EyeR", "circle", {24, 16}, {16, 16}, {0.14f, 0.2f, 0.31f, 1});
        self->_previewItem = &item;
        // The drawn rider stands in for the flat icon.
        if (self->_skinImage) self->_skinImage->SetColor({1, 1, 1, 0});
    }
}

void SkinRewardReveal::Clear() {
    _skin = nullptr;
    // Expires any request still under way, so a late look cannot build a preview on the hidden
    // screen.
    _generation = std::make_shared<bool>(true);
    if (_previewItem) Engine::Destroy(*_previewItem);
    _previewItem = nullptr;
    if (_confetti) _confetti->Stop(true);
    if (auto* image = _stage.image.Get()) image->SetColor({1, 1, 1, 0});
    _claimFade.Kill();
    GetGameObject().SetActive(false);
}

} // namespace Frostmere::Runtime::Features::Rewards
