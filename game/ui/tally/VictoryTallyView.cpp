/*
 * Builds the tally window in code and carries out the single visual operations its presenter asks
 * for. Build creates the panel, boxes, card row, buttons and effect layers once, while cards and
 * flying chips come from pools that create them later on demand. ResetToOffer has to run before
 * each showing, because stopping or closing leaves objects at whatever scale, position or alpha
 * they had reached. Methods that return a duration start an animation and tell the caller how long
 * to wait, with 0 meaning that there is nothing to wait for. With reduced motion, or without a
 * tween manager, most animations are replaced by their end state.
 */
#include "game/ui/tally/VictoryTallyView.h"

#include "game/ui/layout/UIBadgeOcclusion.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"
#include "game/ui/tally/VictoryTallyWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Frostmere::Runtime::UI::GameOver {

using Frostmere::UI::ScreenKit;
namespace Palette = Frostmere::UI::Palette;
namespace T = Frostmere::UI::Tweens;

namespace {
// Used both for building the pooled cards and, through _cardWidth and _cardSpacing, for laying out
// the row, so a change here keeps the two in step.
constexpr float CardWidth = 190, CardHeight = 150, CardSpacing = 16;
const Engine::Vector2 Center{0.5f, 0.5f}, Top{0.5f, 1}, Bottom{0.5f, 0};
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Puts a tween on the real clock, the same kind of time the presenter waits on, so an animation
// and the wait for it stay together.
Engine::Tween Real(Engine::Tween tween) { return tween.SetClock(Engine::TweenClock::Real); }

// The card faces: one colour per background key.
Engine::Color CardFace(const std::string& key) {
    if (key == "card_gold") return {1.0f, 0.74f, 0.16f, 1};
    if (key == "card_blue") return {0.27f, 0.62f, 1.0f, 1};
    if (key == "card_green") return {0.28f, 0.80f, 0.45f, 1};
    // A key without its own colour gets the orange face.
    return Palette::Orange;
}
} // namespace

// ---- opening reveal ----

VictoryOpeningReveal::VictoryOpeningReveal(std::vector<Engine::GameObject*> targets, const Engine::Component& owner)
    : _owner(const_cast<Engine::Component*>(&owner)) {
    // Null targets keep their place in the list, because Play addresses the targets by position.
    for (auto* t : targets) _targets.emplace_back(t);
}

// Scale of a target over its reveal. It rises from 0 to OvershootScale at OvershootAt, quickly and
// then slower, and settles back to 1 along a smoothstep. Halfway to OvershootAt it has reached
// 0.75 of OvershootScale, and at OvershootAt both branches give the same value, so there is no
// jump.
float VictoryOpeningReveal::Scale(float t) {
    if (t < OvershootAt) {
        const float u = 1 - t / OvershootAt;
        return OvershootScale * Clamp01(1 - u * u);
    }
    const float s = Clamp01((t - OvershootAt) / (1 - OvershootAt));
    return OvershootScale - (OvershootScale - 1) * Clamp01(s * s * (3 - 2 * s));
}

float VictoryOpeningReveal::ContinueRevealAt(const VictoryTallyTimings& timings, int cardCount) {
    return timings.ContinueRevealGap + timings.CardRevealStart +
           timings.CardRevealStagger * static_cast<float>(std::max(0, cardCount - 1)) + 0.5f * timings.CardRevealDuration;
}

void VictoryOpeningReveal::Reveal(Engine::GameObject* target, float delay, float duration) {
    auto* owner = _owner.Get();
    auto* tweens = owner ? T::Of(*owner) : nullptr;
    // Leaves before the scale is touched, so a target that cannot be animated stays visible.
    if (!target || !tweens) return;
    // The tween starts after its delay, so the target is hidden here; otherwise it would show at
    // full size until then.
    target->GetTransform().SetLocalScale({0, 0, 0});
    Engine::Ref<Engine::GameObject> ref(target);
    // The callbacks hold a Ref rather than the bare pointer and test it, because the target may be
    // gone by the time a frame or the end is reached.
    _tweens.push_back(Real(T::Count(
                               *tweens, 0, 1, duration,
                               [ref](float t) {
                                   const float s = Scale(t);
                                   if (auto* o = ref.Get()) o->GetTransform().SetLocalScale({s, s, s});
                               },
                               owner))
                          .SetEase(Engine::Ease::OutQuad)
                          .SetDelay(delay)
                          .OnComplete([ref] {
                              // Leaves the target at exactly 1 whatever the last eased value was.
                              if (auto* o = ref.Get()) o->GetTransform().SetLocalScale({1, 1, 1});
                          }));
}

void VictoryOpeningReveal::CountUp(std::function<void(std::int32_t)> setter, std::int32_t amount, float delay, float duration) {
    auto* owner = _owner.Get();
    auto* tweens = owner ? T::Of(*owner) : nullptr;
    // Shows 0 during the delay, so the base amount does not flash up before the count begins.
    setter(0);
    if (!tweens) {
        // Without tweens the full amount is shown at once instead of leaving the box at 0.
        setter(amount);
        return;
    }
    _tweens.push_back(
        Real(T::Count(
                 *tweens, 0, static_cast<float>(amount), duration, [setter](float v) { setter(T::RoundHalfEven(v)); }, owner))
            .SetEase(Engine::Ease::OutCubic)
            .SetDelay(delay));
}

void VictoryOpeningReveal::Play(const VictoryTallyTimings& timings, std::function<void(std::int32_t)> setCoins,
                                std::int32_t baseCoins, std::function<void(std::int32_t)> setGems, std::int32_t baseGems,
                                bool tripleVisible, bool bonusRowVisible, int cardCount) {
    // Finishes a reveal still under way, so its counters and scales reach their ends before new
    // tweens take over the same objects.
    Complete();
    // Returns before anything is hidden, so the screen stays as ResetToOffer left it, with the
    // base amounts already in the boxes.
    if (VictoryMotion::ReducedMotion) return;
    // A missing or destroyed target gives null, which Reveal ignores.
    auto target = [this](int i) {
        return _targets.size() > static_cast<std::size_t>(i) ? _targets[static_cast<std::size_t>(i)].Get() : nullptr;
    };
    const float s = timings.RewardBoxRevealStart;
    // The positions follow the list made in Opening(): 0 reward panel, 1 coin box, 2 gem box, 3
    // triple slot, 4 bonus row, 5 continue button.
    Reveal(target(0), timings.EarnedRevealStart, timings.EarnedRevealDuration);
    Reveal(target(1), s, timings.RewardBoxRevealDuration);
    Reveal(target(2), s + timings.RewardBoxRevealStagger, timings.RewardBoxRevealDuration);
    // Each count starts together with the reveal of its box, so the gems follow the coins by the
    // same stagger.
    CountUp(std::move(setCoins), baseCoins, s, timings.RewardCountUpDuration);
    CountUp(std::move(setGems), baseGems, s + timings.RewardBoxRevealStagger, timings.RewardCountUpDuration);
    if (tripleVisible) Reveal(target(3), timings.TripleRevealStart, timings.EarnedRevealDuration);
    if (bonusRowVisible) Reveal(target(4), timings.BonusPanelRevealStart, timings.EarnedRevealDuration);
    Reveal(target(5), ContinueRevealAt(timings, cardCount), timings.EarnedRevealDuration);
}

void VictoryOpeningReveal::Complete() {
    // The list is moved out first, so a completion callback that comes back to this object cannot
    // change the list being walked.
    auto tweens = std::move(_tweens);
    _tweens.clear();
    for (auto& t : tweens)
        if (t.IsActive()) t.Complete();
}

void VictoryOpeningReveal::Stop() {
    auto tweens = std::move(_tweens);
    _tweens.clear();
    // Killing leaves the targets at the scale they had reached, possibly 0, so ResetScales has to
    // follow before the screen is shown again.
    for (auto& t : tweens) t.Kill();
}

void VictoryOpeningReveal::ResetScales() {
    for (auto& t : _targets)
        if (auto* o = t.Get()) o->GetTransform().SetLocalScale({1, 1, 1});
}

// ---- building ----

VictoryTallyView& VictoryTallyView::Build(ScreenKit& kit, Engine::GameObject& windowObject, VictoryTallyWindow& window) {
    // The view is a component on the window's object. Its fields are filled as the parts are made,
    // and objects created later lie above earlier ones, so the order of creation below is also the
    // drawing order.
    auto& view = windowObject.AddComponent<VictoryTallyView>();
    view._sprites = kit.Sprites();
    // The pools build their items later, long after this kit's caller has returned.
    auto kept = std::make_shared<ScreenKit>(kit);
    auto& builder = kit.Builder();
    // Taps anywhere hurry the running step; the buttons sit above it.
    auto& tap = builder.CreateImage(windowObject, "TapCatcher", "white", {0, 0, 0, 0});
    tap.GetRectTransform()->Stretch({0, 0, 0, 0});
    auto& tapButton = tap.GetGameObject().AddComponent<Engine::Button>();
    tapButton.SetTransition(Engine::Selectable::Transition::None);
    tapButton.SetNavigable(false); // the screen itself, not a control the keys step to
    // The click handlers keep a reference to the window, so it has to live at least as long as
    // these buttons.
    tapButton.OnClick.AddPersistentListener([&window] { window.OnTap(); });

    auto& panel = kit.Panel(windowObject, "Panel", {760, 620}, "", Palette::Blue);
    ScreenKit::Place(panel, Center, {0, -24}, {760, 620});
    // The group on the whole panel is what PlayClose slides, shrinks and fades, and what
    // HideContent makes invisible.
    view._content = &panel.AddComponent<Engine::CanvasGroup>();
    auto& title = kit.Label(panel, "Title", OfferTitle, 56, Palette::Gold);
    ScreenKit::Place(title.GetGameObject(), Top, {0, -14}, {700, 80}, {0.5f, 1});
    view._title = &title;

    // The boxes on their background; the background resizes between the offer and the tally.
    auto& background = builder.CreateImage(panel, "RewardBackground", "panel", Palette::PaperShade);
    ScreenKit::Place(background.GetGameObject(), Top, {0, -104}, view._rewardBackgroundIdleSize, {0.5f, 1});
    background.SetRaycastTarget(false);
    view._rewardBackground = &background;
    // A layer of its own between background and boxes: ResizeRewardBackground shifts it for the
    // tally while the background itself only changes size. The reward panel inside it is the part
    // that pops.
    auto& rewardContent = kit.Rect(background.GetGameObject(), "RewardContent");
    rewardContent.GetComponent<Engine::RectTransform>()->Stretch();
    view._rewardContent = rewardContent.GetComponent<Engine::RectTransform>();
    auto& rewardPanel = kit.Rect(rewardContent, "RewardPanel");
    rewardPanel.GetComponent<Engine::RectTransform>()->Stretch();
    view._rewardPanel = &rewardPanel;
    auto& glow = kit.Icon(rewardPanel, "FinalGlow", "glow", {760, 220}, {1, 0.9f, 0.4f, 0.75f});
    ScreenKit::Place(glow.GetGameObject(), Center, {0, 0}, {760, 220});
    // Decoration takes no raycasts, so it does not catch taps meant for the buttons or the tap
    // catcher.
    glow.SetRaycastTarget(false);
    glow.GetGameObject().SetActive(false);
    view._finalGlow = &glow;
    // Makes one amount box and returns the pill, which is the target for chips and reveals, with
    // the text that shows its number. Placed at -165 and 165 and 300 wide, the two boxes leave a
    // gap of 30.
    auto box = [&](const char* name, const char* sprite, float x) -> std::pair<Engine::GameObject*, Engine::Text*> {
        auto& pill = kit.Pill(rewardPanel, name, {300, 96});
        ScreenKit::Place(pill, Center, {x, 0}, {300, 96});
        auto& icon = kit.Icon(pill, "Icon", sprite, {72, 72});
        ScreenKit::Place(icon.GetGameObject(), {0, 0.5f}, {52, 0}, {72, 72});
        auto& value = kit.Label(pill, "Value", "0", 52, Palette::Paper);
        ScreenKit::Place(value.GetGameObject(), Center, {36, 0}, {200, 80});
        return {&pill, &value};
    };
    auto [coinBox, coinText] = box("CoinBox", "coin", -165);
    auto [gemBox, gemText] = box("GemBox", "gem", 165);
    view._coinBox = coinBox;
    view._gemBox = gemBox;
    view._coinText = coinText;
    view._gemText = gemText;

    auto& bonusLabel = kit.Label(panel, "BonusLabel", OfferBonusLabel, 34, Palette::Ink, true, false);
    ScreenKit::Place(bonusLabel.GetGameObject(), Top, {0, -238}, {600, 48}, {0.5f, 1});
    view._bonusLabel = &bonusLabel;
    // The row sits low enough that a lifted or slamming card keeps clear of the label.
    auto& row = kit.Rect(panel, "BonusRow");
    // Sized for three cards to begin with; RefreshBonusRow sets the width for the real number.
    ScreenKit::Place(row, Top, {0, -312},
                     {RowWidth(3, CardWidth, CardSpacing, view._bonusRowPadding, view._bonusRowMinWidth), CardHeight}, {0.5f, 1});
    view._row = &row;
    view._cardsParent = &kit.Rect(row, "Cards");
    view._cardsParent->GetComponent<Engine::RectTransform>()->Stretch();
    view._cardWidth = CardWidth;
    view._cardSpacing = CardSpacing;
    const Engine::SpriteAtlas* sprites = kept->Sprites();
    auto cardSprites = [sprites](const std::string& key) -> const Engine::Sprite* {
        // Without an atlas a card simply gets no sprite.
        return sprites ? sprites->Find(key) : nullptr;
    };
    // This factory and the next run whenever a card needs a face or an idle effect. They share
    // ownership of the kit copy, which keeps it alive for as long as the pool holds them.
    auto backgrounds = [kept](const std::string& key, Engine::GameObject& parent) -> Engine::GameObject* {
        auto& face = kept->Builder().CreateImage(parent, "Face", "panel", CardFace(key));
        face.GetRectTransform()->Stretch();
        face.SetRaycastTarget(false);
        face.GetGameObject().AddComponent<Frostmere::Runtime::UI::UIBadgeOcclusion>();
        return &face.GetGameObject();
    };
    auto effects = [kept](const std::string& key, Engine::GameObject& parent) -> Engine::GameObject* {
        auto& sparkle = kept->Icon(parent, "Idle", key, {36, 36}, {1, 1, 1, 0.9f});
        ScreenKit::Place(sparkle.GetGameObject(), Center, {0, 0}, {36, 36});
        sparkle.SetRaycastTarget(false);
        return &sparkle.GetGameObject();
    };
    // Runs when the pool needs a new card, not here. The parts are created from back to front:
    // glow, drop shadow, face, badge and texts, then the dim layer over those, the check mark
    // above the dim, and the timer last.
    view._cards = std::make_unique<VictoryItemPool<BonusCardView>>(
        [kept, cardSprites, backgrounds, effects](Engine::GameObject& parent) -> BonusCardView& {
            auto& root = kept->Rect(parent, "Card");
            ScreenKit::Place(root, Center, {0, 0}, {CardWidth, CardHeight});
            auto& card = root.AddComponent<BonusCardView>();
            BonusCardView::Parts parts;
            auto& visual = kept->Rect(root, "Visual");
            parts.Visual = visual.GetComponent<Engine::RectTransform>();
            parts.Visual->Stretch();
            parts.VisualGroup = &visual.AddComponent<Engine::CanvasGroup>();
            // Starts at zero alpha, like the dim layer below, so neither is seen until the card
            // raises it.
            auto& cardGlow = kept->Builder().CreateImage(visual, "Glow", "glow", {1, 1, 1, 0});
            cardGlow.GetRectTransform()->Stretch({-34, -34, -34, -34});
            cardGlow.SetRaycastTarget(false);
            parts.Glow = &cardGlow;
            auto& drop = kept->Builder().CreateImage(visual, "Drop", "panel", {0.05f, 0.10f, 0.22f, 0.35f});
            drop.GetRectTransform()->Stretch({-2, -2, 8, -10});
            drop.SetRaycastTarget(false);
            parts.BackgroundRoot = &kept->Rect(visual, "Background");
            parts.BackgroundRoot->GetComponent<Engine::RectTransform>()->Stretch();
            auto& badge = kept->Icon(visual, "Badge", "star", {40, 40});
            ScreenKit::Place(badge.GetGameObject(), {0, 1}, {26, -28}, {40, 40});
            parts.BadgeIcon = &badge;
            parts.BadgeGroup = &badge.GetGameObject().AddComponent<Engine::CanvasGroup>();
            auto& label = kept->Label(visual, "Label", "", 22, Palette::Ink, true, false);
            // Narrower than the card and moved to the right, which leaves the upper left corner to
            // the badge.
            ScreenKit::Place(label.GetGameObject(), Top, {22, -12}, {CardWidth - 64, 34}, {0.5f, 1});
            parts.Label = &label;
            auto& tag = kept->Label(visual, "Tag", "", 54, Palette::Paper, true, true);
            ScreenKit::Place(tag.GetGameObject(), Center, {0, -18}, {CardWidth - 16, 72});
            parts.Tag = &tag;
            parts.EffectAnchor = &kept->Rect(visual, "Effect");
            ScreenKit::Place(*parts.EffectAnchor, {1, 0}, {-24, 24}, {10, 10});
            auto& dim = kept->Builder().CreateImage(visual, "Dim", "panel", {0.10f, 0.16f, 0.28f, 0});
            dim.GetRectTransform()->Stretch();
            dim.SetRaycastTarget(false);
            parts.Dim = &dim;
            auto& check = kept->Icon(visual, "Check", "check", {64, 64}, Palette::Green);
            ScreenKit::Place(check.GetGameObject(), Center, {0, -6}, {64, 64});
            parts.Check = &check.GetGameObject();
            auto& timer = kept->Pill(visual, "Timer", {150, 40});
            ScreenKit::Place(timer, Bottom, {0, -14}, {150, 40});
            auto& timerText = kept->Label(timer, "Text", "", 26, Palette::Paper, true, false);
            timerText.GetRectTransform()->Stretch();
            parts.TimerRoot = &timer;
            parts.TimerText = &timerText;
            // Gives the card its parts and the factories for the content that depends on the
            // bonus.
            card.Bind(parts, backgrounds, effects, cardSprites);
            return card;
        },
        *view._cardsParent);

    // The triple slot: the plain button, or the one that names its bonus multiplier.
    auto& slot = kept->Rect(panel, "TripleSlot");
    ScreenKit::Place(slot, Bottom, {-175, 36}, {320, 100}, {0.5f, 0});
    auto& slotGroup = slot.AddComponent<Engine::CanvasGroup>();
    auto& slotLayout = slot.AddComponent<Engine::LayoutElement>();
    slotLayout.SetPreferredSize(320, 100);
    slotLayout.SetMinSize(320, 100);
    // This button and the next fill the same slot, and the slot decides which of them is shown.
    // Both lead to the same click handler.
    auto& triple = kept->Button(slot, "Triple", "x3 WATCH", Palette::Orange, Palette::OrangeShade, {320, 100}, 40);
    ScreenKit::Place(triple.GetGameObject(), Center, {0, 0}, {320, 100});
    triple._onClick.AddPersistentListener([&window] { window.OnClickTripleIt(); });
    view._triple = &triple;
    auto& tripleBonus = kept->Button(slot, "TripleBonus", "", Palette::Orange, Palette::OrangeShade, {320, 100}, 40);
    ScreenKit::Place(tripleBonus.GetGameObject(), Center, {0, 0}, {320, 100});
    tripleBonus._onClick.AddPersistentListener([&window] { window.OnClickTripleIt(); });
    auto& bonusText = kept->Label(tripleBonus.GetGameObject(), "Bonus", "x2", 30, Palette::Gold);
    ScreenKit::Place(bonusText.GetGameObject(), {0, 0.5f}, {56, 0}, {100, 60});
    auto& totalText = kept->Label(tripleBonus.GetGameObject(), "Total", "x6", 44, Palette::Paper);
    ScreenKit::Place(totalText.GetGameObject(), Center, {40, 0}, {200, 70});
    view._tripleBonus = &tripleBonus;
    view._tripleBonusLabel = &bonusText;
    view._tripleTotalLabel = &totalText;
    view._tripleSlotObject = &slot;
    view._tripleSlot = std::make_unique<VictoryTripleButtonSlot>(&slotLayout, slotGroup, &triple, &tripleBonus, false);

    auto& cont = kept->Button(panel, "Continue", "CONTINUE", Palette::Green, Palette::GreenShade, {320, 100}, 40);
    ScreenKit::Place(cont.GetGameObject(), Bottom, {175, 36}, {320, 100}, {0.5f, 0});
    // ShowContinue looks this group up again to make the button opaque and clickable.
    cont.GetGameObject().AddComponent<Engine::CanvasGroup>();
    cont.SetFocusFirst(true); // Enter goes on, never into an advert
    cont._onClick.AddPersistentListener([&window] { window.OnClickContinue(); });
    view._continue = &cont;
    auto& hint = kept->Label(panel, "SkipHint", "TAP TO SKIP", 30, Palette::BlueShade, true, false);
    // Shares the bottom of the panel with the buttons, so it stays inactive until the tally shows
    // it through SetSkipHintVisible.
    ScreenKit::Place(hint.GetGameObject(), Bottom, {0, 60}, {500, 50}, {0.5f, 0});
    view._skipHint = &hint.GetGameObject().AddComponent<Engine::CanvasGroup>();
    hint.GetGameObject().SetActive(false);

    // The effects above everything: the flash, then stamps, sparks and rings, then the chips.
    auto& fxLayer = kept->Stretch(windowObject, "Fx");
    // Fully transparent at rest and not a raycast target, so a layer the size of the window does
    // not block the buttons below it.
    auto& flash = builder.CreateImage(fxLayer, "Flash", "white", {1, 1, 1, 0});
    flash.GetRectTransform()->Stretch();
    flash.SetRaycastTarget(false);
    // Effects scale with the panel they play over.
    auto& stampLayer = kept->Rect(fxLayer, "Stamps");
    ScreenKit::Place(stampLayer, Center, {0, -24}, {760, 620});
    auto& fx = fxLayer.AddComponent<VictoryScreenFx>();
    auto item = [](Engine::Image& image) -> Engine::Image& {
        image.SetRaycastTarget(false);
        return image;
    };
    // The effects get factories for stamps, sparks and rings instead of finished objects. The
    // sparks and rings are made at the template sizes that VictoryScreenFx names, so the two have
    // to agree.
    fx.Setup(
        &flash, panel.GetComponent<Engine::RectTransform>(), *stampLayer.GetComponent<Engine::RectTransform>(),
        [kept](Engine::GameObject& parent) -> Engine::Text& {
            auto& text = kept->Label(parent, "Stamp", "", 30, Palette::Gold);
            ScreenKit::Place(text.GetGameObject(), Center, {0, 0}, {220, 60});
            text.SetRaycastTarget(false);
            return text;
        },
        [kept, item](Engine::GameObject& parent) -> Engine::Image& {
            auto& spark = kept->Icon(parent, "Spark", "star",
                                     {VictoryScreenFx::BurstSparkTemplateSize, VictoryScreenFx::BurstSparkTemplateSize});
            ScreenKit::Place(spark.GetGameObject(), Center, {0, 0},
                             {VictoryScreenFx::BurstSparkTemplateSize, VictoryScreenFx::BurstSparkTemplateSize});
            return item(spark);
        },
        [kept, item](Engine::GameObject& parent) -> Engine::Image& {
            auto& ring = kept->Icon(parent, "Ring", "glow",
                                    {VictoryScreenFx::BurstRingTemplateSize, VictoryScreenFx::BurstRingTemplateSize});
            ScreenKit::Place(ring.GetGameObject(), Center, {0, 0},
                             {VictoryScreenFx::BurstRingTemplateSize, VictoryScreenFx::BurstRingTemplateSize});
            return item(ring);
        });
    view._fx = &fx;
    auto& chipLayer = kept->Rect(fxLayer, "Chips");
    // The same place and size as the panel and the stamp layer, so the three share one coordinate
    // frame.
    ScreenKit::Place(chipLayer, Center, {0, -24}, {760, 620});
    view._chipLayer = chipLayer.GetComponent<Engine::RectTransform>();
    // Builds a chip when the pool has to make one. SpawnChip sets its icon and amount for each
    // flight, so the coin sprite here is just a start value.
    view._chips = std::make_unique<VictoryItemPool<VictoryFlyingChip>>(
        [kept](Engine::GameObject& parent) -> VictoryFlyingChip& {
            auto& pill = kept->Pill(parent, "Chip", {150, 56});
            ScreenKit::Place(pill, Center, {0, 0}, {150, 56});
            auto& group = pill.AddComponent<Engine::CanvasGroup>();
            auto& icon = kept->Icon(pill, "Icon", "coin", {44, 44});
            ScreenKit::Place(icon.GetGameObject(), {0, 0.5f}, {28, 0}, {44, 44});
            auto& label = kept->Label(pill, "Label", "", 30, Palette::Paper);
            ScreenKit::Place(label.GetGameObject(), Center, {22, 0}, {110, 50});
            auto& chip = pill.AddComponent<VictoryFlyingChip>();
            chip.Bind(group, icon, label);
            return chip;
        },
        chipLayer);

    // Handed over last, when the fields above are filled, so the window does not get a half-built
    // view.
    window.SetView(&view);
    return view;
}

// ---- operations ----

Engine::TweenManager* VictoryTallyView::Tweens() const { return T::Of(*this); }

// Created on first use, after Build has set the fields it reads. The order of the list is fixed,
// because VictoryOpeningReveal::Play picks its targets by position.
VictoryOpeningReveal& VictoryTallyView::Opening() {
    if (!_opening) {
        _opening = std::make_unique<VictoryOpeningReveal>(
            std::vector<Engine::GameObject*>{_rewardPanel.Get(), _coinBox.Get(), _gemBox.Get(), _tripleSlotObject.Get(),
                                             _row.Get(), _continue ? &_continue->GetGameObject() : nullptr},
            *this);
    }
    return *_opening;
}

// Made when the first chip or bar landing needs it, and kept for later showings.
VictoryLandingImpact& VictoryTallyView::Landing() {
    if (!_landing)
        _landing = std::make_unique<VictoryLandingImpact>(_fx.Get(), VictoryLandingImpact::Box{_coinBox.Get(), _coinText.Get()},
                                                          VictoryLandingImpact::Box{_gemBox.Get(), _gemText.Get()},
                                                          _coinImpactTint, _gemImpactTint, _lightHaptic);
    return *_landing;
}

// Brings the window back to the state of a fresh offer, whatever the last showing left behind.
// Running tweens are stopped first, because one still alive would overwrite the values set here.
void VictoryTallyView::ResetToOffer(Currency*, Currency*, const VictoryTallyInput& input, const VictoryTallyOffer& offer) {
    StopAnimations();
    ClearCards();
    ClearChips();
    if (_tripleSlot) _tripleSlot->Reset();
    if (auto* content = _content.Get()) {
        auto* rect = Engine::RectTransform::Of(content->GetGameObject());
        // The rest position is read once, at the first reset, before PlayClose has moved the
        // panel. Reading it again later would take the slid position for the rest position.
        if (!_hasContentRest && rect) {
            _contentRestPosition = rect->AnchoredPosition();
            _hasContentRest = true;
        }
        if (rect) rect->SetAnchoredPosition(_contentRestPosition);
        content->GetGameObject().GetTransform().SetLocalScale({1, 1, 1});
        content->SetAlpha(1);
    }
    if (auto* t = _title.Get()) {
        t->SetText(OfferTitle);
        t->GetGameObject().GetTransform().SetLocalScale({1, 1, 1});
    }
    // Must be cleared before the resize below, which would otherwise choose the size for the
    // tally.
    _showingTally = false;
    ResizeRewardBackground(false, 0);
    SetBonusLabel(OfferBonusLabel);
    SetFinalGlow(false);
    // Stopped tweens can leave the panel and the reveal targets at a partial scale, so both are
    // set back to 1 before the opening plays.
    if (auto* p = _rewardPanel.Get()) p->GetTransform().SetLocalScale({1, 1, 1});
    Opening().ResetScales();
    // Needed even though the opening counts up from 0: with reduced motion nothing else puts the
    // base amounts on screen.
    SetCoinValue(input.BaseCoins);
    SetGemValue(input.BaseGems);
    if (auto* hint = _skipHint.Get()) {
        hint->SetAlpha(0);
        hint->GetGameObject().SetActive(false);
    }
    ShowContinue();
    // The multiplier is rounded to a whole number for the label. Without an offer the slot stays
    // as Reset left it.
    if (offer.TripleOffered) ShowTripleButton(offer.TripleBonusMultiplier, T::RoundHalfEven(input.TripleMultiplier));
}

// Stops the animations where they are instead of finishing them, so a reset has to follow before
// the window is shown again. Flying chips are not included; ClearChips handles those.
void VictoryTallyView::StopAnimations() {
    if (_opening) _opening->Stop();
    _bonusRowWidthTween.Kill();
    StopNudge();
    _skipBlink.Kill();
    _titleTween.Kill();
    _rewardBackgroundTween.Kill();
    if (_landing) _landing->Stop();
    if (_cards)
        for (auto* card : _cards->Active()) card->StopAll();
}

void VictoryTallyView::ClearCards() {
    if (_cards) _cards->ReleaseAll([](BonusCardView& card) { card.StopAll(); });
    // Emptied together with the pool, since these pointers refer to cards that the pool may now
    // hand out for another bonus.
    _order.clear();
}

void VictoryTallyView::ClearChips() {
    // The flights are killed before the chips go back to the pool, so an old tween cannot move a
    // chip that is already in use again.
    for (auto& f : _chipFlights) f.Kill();
    _chipFlights.clear();
    if (_chips) _chips->ReleaseAll();
}

void VictoryTallyView::ShowContinue() {
    if (auto* c = _continue.Get()) {
        c->GetGameObject().SetActive(true);
        // The group is reset as well as the object, so the button is opaque and takes clicks
        // again.
        if (auto* group = c->GetGameObject().GetComponent<Engine::CanvasGroup>()) {
            group->SetAlpha(1);
            group->SetInteractable(true);
            group->SetBlocksRaycasts(true);
        }
    }
}

void VictoryTallyView::HideContinueNow() {
    if (auto* c = _continue.Get()) c->GetGameObject().SetActive(false);
}

void VictoryTallyView::ShowTripleButton(std::int32_t bonusMultiplier, std::int32_t totalMultiplier) {
    if (!_tripleSlot) return;
    // Remembered so that RestoreOfferButtons brings back the same button after an aborted advert.
    // A bonus of 2 with a total of 6 shows the labels "x2" and "x6"; a bonus of 1 uses the plain
    // button.
    _tripleUsesBonusButton = bonusMultiplier > 1;
    if (_tripleUsesBonusButton) {
        if (auto* l = _tripleBonusLabel.Get()) l->SetText("x" + std::to_string(bonusMultiplier));
        if (auto* l = _tripleTotalLabel.Get()) l->SetText("x" + std::to_string(totalMultiplier));
    }
    _tripleSlot->Show(_tripleUsesBonusButton);
    // With a duration of 0 the background jumps to the offer size. The nudge starts after the slot
    // is shown, because StartNudge does nothing for a hidden button.
    ResizeRewardBackground(true, 0);
    StartNudge();
}

// Undoes what BeginAd hid and locked. The continue button always returns, the triple only if it
// was part of the offer.
void VictoryTallyView::RestoreOfferButtons(bool tripleOffered) {
    ShowContinue();
    if (!tripleOffered || !_tripleSlot) return;
    _tripleSlot->Show(_tripleUsesBonusButton);
    ResizeRewardBackground(true, 0);
    StartNudge();
}

void VictoryTallyView::HideTripleNow() {
    // The nudge is stopped first, while the slot still has its active button, so that button's
    // scale and angle are put back before it is hidden.
    StopNudge();
    if (_tripleSlot) _tripleSlot->Hide();
    ResizeRewardBackground(false, 0);
}

void VictoryTallyView::LockTripleButton() {
    StopNudge();
    if (_tripleSlot) _tripleSlot->Lock();
}

float VictoryTallyView::CollapseTripleButton(float duration) {
    StopNudge();
    // Resized before the early return below, so the background gives up the offer size even when
    // there is no button to collapse.
    ResizeRewardBackground(false, duration);
    // The presenter waits for the returned time, so 0 keeps it from waiting for an animation that
    // does not run.
    if (!_tripleSlot || !_tripleSlot->IsVisible()) return 0;
    _tripleSlot->Collapse(Tweens(), duration);
    return duration;
}

float VictoryTallyView::FadeTripleButton(float duration) {
    StopNudge();
    ResizeRewardBackground(false, duration);
    // As in the collapse, nothing to fade means nothing to wait for.
    if (!_tripleSlot || !_tripleSlot->IsVisible()) return 0;
    _tripleSlot->Fade(Tweens(), duration);
    return duration;
}

bool VictoryTallyView::IsTripleButtonVisible() const { return _tripleSlot && _tripleSlot->IsVisible(); }

// Scale and angle of the attention nudge at point t of a cycle. It rests until 0.7, then grows to
// 1.06 while turning to -1, swings to 1 at a scale of 1.03, and returns to scale 1 and angle 0. At
// 0.75 the result is 1.03 and -0.5. Neighbouring pieces meet at the same values, so the motion has
// no jump.
std::pair<float, float> VictoryTallyView::NudgeAt(float t) {
    if (t < 0.7f) return {1, 0};
    if (t < 0.8f) {
        const float u = Clamp01((t - 0.7f) / 0.1f);
        return {1 + 0.06f * u, -u};
    }
    if (t < 0.9f) {
        const float u = Clamp01((t - 0.8f) / 0.1f);
        return {1.06f - 0.03f * u, 2 * u - 1};
    }
    const float u = Clamp01((t - 0.9f) / 0.1f);
    return {1.03f - 0.03f * u, 1 - u};
}

void VictoryTallyView::StartNudge() {
    // Ends a nudge already running, so two loops do not work on the same button.
    StopNudge();
    auto* tweens = Tweens();
    // No nudge without motion or a visible button, nor for a button that has an animation of its
    // own.
    if (VictoryMotion::ReducedMotion || !tweens || !_tripleSlot || !_tripleSlot->IsVisible() || _tripleSlot->AnimatesItself())
        return;
    Engine::GameObject* button = _tripleSlot->ActiveTransform();
    if (!button) return;
    Engine::Ref<Engine::GameObject> ref(button);
    // Repeats until StopNudge kills it. The ease bends the cycle: OutQuad reaches 0.7 after about
    // 45% of the time, so the button rests for a little less than half of each cycle.
    _nudge = Real(T::Count(
                      *tweens, 0, 1, NudgeCycle,
                      [ref](float t) {
                          auto* b = ref.Get();
                          if (!b) return;
                          const auto [scale, angle] = NudgeAt(t);
                          b->GetTransform().SetLocalScale({scale, scale, 1});
                          T::SetAngleZ(*b, angle);
                      },
                      this))
                 .SetEase(Engine::Ease::OutQuad)
                 .SetLoops(-1);
}

void VictoryTallyView::StopNudge() {
    _nudge.Kill();
    // Killing the loop can leave the button tilted or enlarged, so its transform is reset here.
    if (_tripleSlot) _tripleSlot->ResetActiveTransform();
}

// Moves the background to the size for the current state, at once or over the duration. During the
// tally withOffer has no effect, because _showingTally is tested first.
void VictoryTallyView::ResizeRewardBackground(bool withOffer, float duration) {
    auto* background = _rewardBackground.Get();
    auto* content = _rewardContent.Get();
    auto* rect = background ? Engine::RectTransform::Of(background->GetGameObject()) : nullptr;
    if (!rect || !content) return;
    Engine::Vector2 size = _showingTally ? _rewardBackgroundTallySize
                           : withOffer   ? _rewardBackgroundOfferSize
                                         : _rewardBackgroundIdleSize;
    // The tally keeps the idle width when one is set, so then only its height differs from the
    // idle size.
    if (_showingTally && _rewardBackgroundIdleSize.x > 0) size.x = _rewardBackgroundIdleSize.x;
    // A size that is not positive is taken as not configured and leaves the background as it is.
    if (size.x <= 0 || size.y <= 0) return;
    const Engine::Vector2 position = _showingTally ? Engine::Vector2(_rewardTallyOffsetX, 0) : Engine::Vector2(0, 0);
    // Killed ahead of both paths; otherwise an older resize would go on and overwrite a size set
    // directly.
    _rewardBackgroundTween.Kill();
    auto* tweens = Tweens();
    if (duration <= 0 || VictoryMotion::ReducedMotion || !tweens) {
        rect->SetSizeDelta(size);
        content->SetAnchoredPosition(position);
        return;
    }
    // Starts from the present size and position, so a resize that interrupts another one continues
    // without a jump.
    const Engine::Vector2 fromSize = rect->SizeDelta(), fromPosition = content->AnchoredPosition();
    Engine::Ref<Engine::RectTransform> r(rect), c(content);
    _rewardBackgroundTween = Real(T::Count(
                                      *tweens, 0, 1, duration,
                                      [r, c, fromSize, size, fromPosition, position](float t) {
                                          if (auto* b = r.Get()) b->SetSizeDelta(fromSize + (size - fromSize) * t);
                                          if (auto* p = c.Get())
                                              p->SetAnchoredPosition(fromPosition + (position - fromPosition) * t);
                                      },
                                      this))
                                 .SetEase(Engine::Ease::OutQuad);
}

void VictoryTallyView::SetBonusRowVisible(bool visible) {
    if (auto* r = _row.Get()) r->SetActive(visible);
    if (auto* l = _bonusLabel.Get()) l->GetGameObject().SetActive(visible);
}

IVictoryBonusCard* VictoryTallyView::AddCard(const VictoryBonusConfig& config, const VictoryBonusStep& step, bool inFront,
                                             const std::optional<std::string>& label) {
    BonusCardView* card = _cards ? _cards->Get() : nullptr;
    // Nothing has been placed in the row yet, so returning here leaves the order unchanged.
    if (!card) return nullptr;
    card->Setup(config, step, label);
    // The sibling order and _order are changed alike, so the order of the objects matches the
    // order from left to right. The presenter puts the triple card in front.
    if (inFront) card->GetGameObject().SetAsFirstSibling();
    else card->GetGameObject().SetAsLastSibling();
    if (inFront) _order.insert(_order.begin(), card);
    else _order.push_back(card);
    LayoutRow();
    return card;
}

// Width of the row for a number of cards, with padding on both sides and never below the minimum.
// Three cards of 190 with a spacing of 16 take 602 before the padding. An empty row has width 0
// and ignores the minimum.
float VictoryTallyView::RowWidth(int cards, float cardWidth, float spacing, float padding, float minWidth) {
    if (cards <= 0) return 0;
    return std::max(minWidth, cardWidth * static_cast<float>(cards) + spacing * static_cast<float>(cards - 1) + 2 * padding);
}

float VictoryTallyView::BonusRowWidth() const {
    auto* row = _row.Get();
    auto* rect = row ? Engine::RectTransform::Of(*row) : nullptr;
    return rect ? rect->SizeDelta().x : 0;
}

void VictoryTallyView::LayoutRow() {
    const float n = static_cast<float>(_order.size());
    // Centre of the first card when the whole row is centred on 0. For three cards of 190 with a
    // spacing of 16 it is -301 + 95 = -206, and the others follow at 0 and 206.
    float x = -(n * _cardWidth + std::max(0.0f, n - 1) * _cardSpacing) / 2 + _cardWidth / 2;
    for (auto* card : _order) {
        if (auto* rect = card->Rect()) rect->SetAnchoredPosition({x, 0});
        x += _cardWidth + _cardSpacing;
    }
}

void VictoryTallyView::RefreshBonusRow(bool animated) {
    LayoutRow();
    const int n = static_cast<int>(_order.size());
    auto* row = _row.Get();
    auto* rect = row ? Engine::RectTransform::Of(*row) : nullptr;
    // With no cards the old width is kept; the presenter hides the row in that case.
    if (n == 0 || !rect) return;
    const float width = RowWidth(n, _cardWidth, _cardSpacing, _bonusRowPadding, _bonusRowMinWidth);
    // Stopped before either path, so an earlier resize cannot undo the new width.
    _bonusRowWidthTween.Kill();
    auto* tweens = Tweens();
    if (!animated || VictoryMotion::ReducedMotion || !tweens) {
        rect->SetSizeDelta({width, rect->SizeDelta().y});
        return;
    }
    Engine::Ref<Engine::RectTransform> ref(rect);
    _bonusRowWidthTween = Real(T::Count(
                                   *tweens, rect->SizeDelta().x, width, _bonusRowResizeDuration,
                                   [ref](float w) {
                                       // The height is read anew on each update, so this tween
                                       // changes the width and nothing else.
                                       if (auto* r = ref.Get()) r->SetSizeDelta({w, r->SizeDelta().y});
                                   },
                                   this))
                              .SetEase(Engine::Ease::OutQuad);
}

// Gives the first card in row order with this id, or null. The presenter relies on null for steps
// that have no card.
IVictoryBonusCard* VictoryTallyView::CardFor(const std::string& bonusId) {
    for (auto* card : _order)
        if (card->BonusId() == bonusId) return card;
    return nullptr;
}

void VictoryTallyView::PlayOpeningReveal(const VictoryTallyTimings& timings, std::int32_t baseCoins, std::int32_t baseGems,
                                         bool tripleVisible, bool bonusRowVisible) {
    // The card count sets when the continue button appears, so the cards have to be in the row
    // before this call.
    Opening().Play(
        timings, [this](std::int32_t v) { SetCoinValue(v); }, baseCoins, [this](std::int32_t v) { SetGemValue(v); }, baseGems,
        tripleVisible, bonusRowVisible, static_cast<int>(_order.size()));
}

void VictoryTallyView::CompleteOpening() {
    // Before the first opening there is nothing to complete, and none is created for it.
    if (_opening) _opening->Complete();
}

void VictoryTallyView::SetSkipHintVisible(bool visible) {
    // The old blink has to go first; left alive it would keep changing the alpha of a hint that is
    // shown again.
    _skipBlink.Kill();
    auto* hint = _skipHint.Get();
    if (!hint) return;
    if (!visible) {
        hint->GetGameObject().SetActive(false);
        return;
    }
    hint->GetGameObject().SetActive(true);
    // A blink that was killed can leave the hint half faded, so it starts again from full alpha.
    hint->SetAlpha(1);
    auto* tweens = Tweens();
    if (VictoryMotion::ReducedMotion || !tweens) return;
    // Fades down to 0.55 and back without end, until the next call or StopAnimations kills it.
    _skipBlink = Real(T::Alpha(*tweens, *hint, 0.55f, SkipHintBlinkDuration))
                     .SetEase(Engine::Ease::InOutSine)
                     .SetLoops(-1, Engine::LoopType::Yoyo);
}

// Flips the title to zero height, changes the text there and flips it open again.
void VictoryTallyView::SetTitle(const std::string& title, float flipOut, float flipIn) {
    _titleTween.Kill();
    // The title also decides the layout: any text other than the offer title means the tally. It
    // has to be set before the resize on the next line, which reads it.
    _showingTally = title != OfferTitle;
    ResizeRewardBackground(false, flipOut + flipIn);
    auto* text = _title.Get();
    if (!text) return;
    auto* tweens = Tweens();
    if (VictoryMotion::ReducedMotion || !tweens) {
        text->SetText(title);
        return;
    }
    Engine::Ref<Engine::Text> ref(text);
    Engine::Ref<VictoryTallyView> self(this);
    _titleTween = Real(T::Scale(*tweens, text->GetGameObject(), {1, 0, 1}, flipOut))
                      .SetEase(Engine::Ease::OutQuad)
                      .OnComplete([ref, self, title, flipIn] {
                          // The title and the view are looked up again here, since either may have
                          // gone while the first half was playing.
                          auto* t = ref.Get();
                          auto* view = self.Get();
                          if (!t || !view) return;
                          t->SetText(title);
                          auto* tw = view->Tweens();
                          if (!tw) return;
                          // Stored in the same field as the first half, so StopAnimations and a
                          // later SetTitle can stop this half too.
                          view->_titleTween = Real(T::Count(
                                                       *tw, 0, 1, flipIn,
                                                       [ref](float u) {
                                                           // The height passes 1 on its way: 1.25 at the
                                                           // midpoint and back to 1 at the end.
                                                           const float y = u < 0.5f ? 1.25f * Clamp01(2 * u)
                                                                                    : 1.25f - 0.25f * Clamp01(2 * (u - 0.5f));
                                                           if (auto* x = ref.Get())
                                                               x->GetGameObject().GetTransform().SetLocalScale({1, y, 1});
                                                       },
                                                       view))
                                                  .SetEase(Engine::Ease::OutQuad)
                                                  .OnComplete([ref] {
                                                      if (auto* x = ref.Get())
                                                          x->GetGameObject().GetTransform().SetLocalScale({1, 1, 1});
                                                  });
                      });
}

void VictoryTallyView::SetBonusLabel(const std::string& label) {
    if (auto* t = _bonusLabel.Get()) t->SetText(label);
}

// Sends one chip from a card to its amount box. It returns false when something it needs is
// missing, and the presenter then does not wait for a flight.
bool VictoryTallyView::SpawnChip(IVictoryBonusCard* cardView, bool isGem, std::int32_t amount, float duration) {
    auto* layer = _chipLayer.Get();
    auto* box = isGem ? _gemBox.Get() : _coinBox.Get();
    auto* boxRect = box ? Engine::RectTransform::Of(*box) : nullptr;
    // Tested before a chip is taken, so a refused call leaves the pool untouched.
    if (!cardView || !layer || !boxRect || !_chips || !cardView->Rect()) return false;
    VictoryFlyingChip* chip = _chips->Get();
    if (!chip) return false;
    chip->Setup(_sprites ? _sprites->Find(isGem ? "gem" : "coin") : nullptr, amount);
    Engine::Ref<VictoryTallyView> self(this);
    Engine::Ref<VictoryFlyingChip> chipRef(chip);
    // The end points are taken as centres in world space, because the card and the box have
    // different parents from the chip layer.
    auto flight = chip->Fly(*layer, VictoryFlyingChip::WorldCenter(*cardView->Rect()), VictoryFlyingChip::WorldCenter(*boxRect),
                            duration, [self, isGem](float landing) {
                                if (auto* v = self.Get()) v->Landing().PlayChip(isGem, landing);
                            });
    // The chip goes back to the pool when its flight completes. Both references are checked
    // through self, because the view may be gone by then.
    flight.OnComplete([self, chipRef] {
        if (auto* v = self.Get(); v && v->_chips) v->_chips->Release(chipRef.Get());
    });
    // Finished flights are dropped whenever a new one starts, which keeps the list short during a
    // long tally.
    std::erase_if(_chipFlights, [](const Engine::Tween& t) { return !t.IsActive(); });
    _chipFlights.push_back(flight);
    return true;
}

void VictoryTallyView::CompleteChips() {
    // Moved out before the loop, since completing a flight runs callbacks that reach back into
    // this view. Completing rather than killing lets them run, so the chips return to the pool.
    auto flights = std::move(_chipFlights);
    _chipFlights.clear();
    for (auto& f : flights)
        if (f.IsActive()) f.Complete();
}

void VictoryTallyView::SetCoinValue(std::int32_t value) {
    if (auto* t = _coinText.Get()) t->SetText(Extensions::FormatIdleNumber(value));
}

void VictoryTallyView::SetGemValue(std::int32_t value) {
    if (auto* t = _gemText.Get()) t->SetText(Extensions::FormatIdleNumber(value));
}

void VictoryTallyView::SetFinalGlow(bool visible) {
    if (auto* g = _finalGlow.Get()) g->GetGameObject().SetActive(visible);
}

void VictoryTallyView::Pop(Engine::GameObject& target, float duration) {
    auto* tweens = Tweens();
    if (VictoryMotion::ReducedMotion || !tweens) return;
    // A pop that interrupts another starts from normal size instead of building on a partial
    // scale.
    target.GetTransform().SetLocalScale({1, 1, 1});
    Engine::Ref<Engine::GameObject> ref(&target);
    Real(T::Count(
             *tweens, 0, 1, duration,
             [ref](float t) {
                 // Half a sine wave, which starts at 1, reaches PopScale at the midpoint and is
                 // back at 1 at the end.
                 const float s = 1 + (PopScale - 1) * std::sin(std::numbers::pi_v<float> * t);
                 if (auto* o = ref.Get()) o->GetTransform().SetLocalScale({s, s, s});
             },
             this))
        .SetEase(Engine::Ease::OutQuad);
}

void VictoryTallyView::PopRewardPanel(float duration) {
    if (auto* p = _rewardPanel.Get()) Pop(*p, duration);
}

// Slides the panel down while it shrinks and fades, and returns the time to wait. ResetToOffer
// later restores the position, scale and alpha changed here.
float VictoryTallyView::PlayClose(float duration, float slide, float scale) {
    auto* content = _content.Get();
    auto* rect = content ? Engine::RectTransform::Of(content->GetGameObject()) : nullptr;
    auto* tweens = Tweens();
    if (!rect || !tweens) {
        // Without tweens the panel is hidden at once and 0 tells the presenter not to wait.
        HideContent();
        return 0;
    }
    const Engine::Vector2 from = rect->AnchoredPosition(), to = from - Engine::Vector2(0, slide);
    const float startScale = content->GetGameObject().GetTransform().LocalScale().x;
    Engine::Ref<Engine::CanvasGroup> ref(content);
    Real(T::Count(
             *tweens, 0, 1, duration,
             [ref, from, to, startScale, scale](float t) {
                 auto* c = ref.Get();
                 if (!c) return;
                 if (auto* r = Engine::RectTransform::Of(c->GetGameObject())) r->SetAnchoredPosition(from + (to - from) * t);
                 // The target is relative to the scale at the start: from 1 with a factor of 0.9
                 // the halfway value is 0.95.
                 const float s = startScale + (startScale * scale - startScale) * t;
                 c->GetGameObject().GetTransform().SetLocalScale({s, s, s});
                 c->SetAlpha(1 - t);
             },
             this))
        .SetEase(Engine::Ease::InQuad);
    return duration;
}

void VictoryTallyView::HideContent() {
    // Only the alpha changes; the object stays active, and ResetToOffer makes it visible again.
    if (auto* c = _content.Get()) c->SetAlpha(0);
}

void VictoryTallyView::PlayImpact(const VictoryBonusConfig& config, IVictoryBonusCard* card, const VictoryBonusStep& step,
                                  bool strong) {
    // The presenter may have no card for a bonus, in which case the effect is called with a null
    // rect.
    if (auto* fx = _fx.Get()) fx->PlayImpact(config, card ? card->Rect() : nullptr, step, strong);
}

void VictoryTallyView::PlayPop(const VictoryBonusConfig& config) {
    if (auto* fx = _fx.Get()) fx->PlayPop(config);
}

const Engine::RectTransform* VictoryTallyView::BoxRect(bool isGem) const {
    auto* box = (isGem ? _gemBox : _coinBox).Get();
    return box ? Engine::RectTransform::Of(*box) : nullptr;
}

void VictoryTallyView::PlayHudLanding(bool isGem) {
    // Without a target provider, or when it has no icon for this currency, the landing has no
    // effect on the bar.
    if (!_hudTargets) return;
    if (auto* target = _hudTargets(isGem)) Landing().PlayHud(*target, isGem);
}

} // namespace Frostmere::Runtime::UI::GameOver
