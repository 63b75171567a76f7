/*
 * Builds and drives the small icon slots and counters that reward displays are assembled from. A
 * slot shows an entry's sprite with an amount, a duration or a chest label, and can forward taps;
 * a counter shows a running total that jumps, bumps or counts up. The live-ops row fills itself
 * with slots from a pool, so a slot's setup has to undo what its previous use left behind:
 * position, size, silhouette colour and tap handler. Animations go through the tween manager, and
 * where there is none the widgets go straight to the end state. Sprites come from a shared set of
 * visuals, and without a sprite library the icons keep the image they have.
 */
#include "game/economy/rewards/ui/RewardWidgets.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/economy/rewards/ui/SpriteLibrary.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/UiTweens.h"

#include <cmath>

namespace Frostmere::Runtime::Features::Rewards {

using Engine::Vector2;
using Engine::Vector3;
namespace Tweens = Frostmere::UI::Tweens;
namespace Sprites = Game::Scripts::Runtime::Core::UI::SpritesLibrary;

// The icon atlas is taken from the owner's runtime and is null when that runtime has no UI system;
// the other two come from the container.
RewardVisuals RewardVisuals::From(Engine::Container& container, const Engine::Component& owner) {
    const auto* ui = owner.GetRuntime().GetSystem<Engine::UiSystem>();
    return {&container.Resolve<SpriteLibraryService>(), &container.Resolve<Customization::SkinsDatabase>(),
            ui ? ui->Icons() : nullptr};
}

// Converts a world point into the anchoredPosition that would put this rect's pivot there. Without
// a parent rect there is no frame to convert into, so world x and y are returned as they are.
Engine::Vector2 AnchoredPositionAt(const Engine::RectTransform& rect, Engine::Vector3 world) {
    const auto* parentObject = rect.GetGameObject().Parent();
    const auto* parent = parentObject ? Engine::RectTransform::Of(*parentObject) : nullptr;
    if (!parent) return {world.x, world.y};
    const Vector2 local = parent->WorldToLocal({world.x, world.y});
    const Engine::Rect& area = parent->LocalRect();
    // The reference point lies between the two anchors, weighted by the pivot. In a 400 by 200
    // parent whose minimum is (-200, -100), anchors at (0, 0.5) give (-200, 0), so a local point
    // (50, 20) becomes the anchored position (250, 20).
    const Vector2 anchor = area.Min() + glm::mix(rect.AnchorMin(), rect.AnchorMax(), rect.Pivot()) * area.Size();
    return local - anchor;
}

// Seconds are cut off, not rounded: 5400 gives "1H 30M", 3600 gives "1H", and 59 gives "0M".
// Negative input counts as zero.
std::string DurationText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = (seconds % 3600) / 60;
    if (hours != 0)
        return minutes != 0 ? std::to_string(hours) + "H " + std::to_string(minutes) + "M" : std::to_string(hours) + "H";
    return std::to_string(minutes) + "M";
}

// ---- RewardWidget ----

RewardWidget& RewardWidget::Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent, float size, bool tappable) {
    // All parts are sized from the slot. At size 100 the icon is 72 square with its centre 10
    // above the middle, and the label is 30 high with its centre 36 below it.
    auto& slot = kit.Rect(parent, "Reward");
    slot.GetComponent<Engine::RectTransform>()->SetSizeDelta({size, size});
    auto& icon = kit.Icon(slot, "Icon", "coin", {size * 0.72f, size * 0.72f});
    icon.GetRectTransform()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, size * 0.1f}, {size * 0.72f, size * 0.72f});
    auto& label = kit.Label(slot, "Amount", "", size * 0.26f);
    label.SetAlignment(Engine::TextAnchor::MiddleCenter);
    label.GetRectTransform()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -size * 0.36f}, {size * 1.1f, size * 0.3f});
    auto& anchor = kit.Rect(slot, "TooltipAnchor");
    anchor.GetComponent<Engine::RectTransform>()->Place({0.5f, 1}, {0.5f, 0}, {0, 0}, {10, 10});
    auto& widget = slot.AddComponent<RewardWidget>();
    widget._icon = &icon;
    widget._amountLabel = &label;
    widget._tooltipAnchor = anchor.GetComponent<Engine::RectTransform>();
    if (tappable) {
        // A fully transparent image spans the slot as the button's hit area. For slots that are
        // not tappable _tapButton stays null, which is why each use of it is checked.
        auto& hit = slot.AddComponent<Engine::Image>();
        hit.SetColor({1, 1, 1, 0});
        widget._tapButton = &slot.AddComponent<Engine::Button>();
    }
    return widget;
}

void RewardWidget::Awake() {
    if (_tapButton) {
        Engine::Ref<RewardWidget> self(this);
        // The listener looks up _onTapped at click time, so SetTappable can swap or clear the
        // handler without registering again. The weak self check covers a click that arrives after
        // the widget is gone.
        _tapButton->OnClick.AddPersistentListener([self] {
            if (self && self->_onTapped) self->_onTapped();
        });
    }
}

void RewardWidget::OnDestroy() {
    if (_tapButton) _tapButton->OnClick.RemoveAllListeners();
}

Engine::RectTransform& RewardWidget::IconRect() const { return *_icon->GetRectTransform(); }
Engine::RectTransform& RewardWidget::TooltipAnchor() const { return *_tooltipAnchor; }
bool RewardWidget::IsTappable() const { return _tapButton && _tapButton->Interactable() && _onTapped; }

// Skins show no amount, perks show their duration, and everything else shows a shortened number.
// The silhouette applies to skins alone, whatever the caller asks for. Clearing the tap handler at
// the end matters because a pooled slot may have been a chest before.
void RewardWidget::Setup(const RewardEntry& entry, bool skinAsSilhouette) {
    const bool skin = entry.Type == RewardType::Skin;
    if (_visuals.sprites) {
        _icon->SetSprite(skin ? Sprites::GetIcon(entry, *_visuals.sprites, _visuals.skins, _visuals.atlas)
                              : _visuals.sprites->GetRewardSprite(entry.Type));
    }
    if (skin) _amountLabel->SetText("");
    else if (PerkRewards::IsPerk(entry.Type)) _amountLabel->SetText(entry.DurationLabel());
    else _amountLabel->SetText(Extensions::FormatIdleNumber(entry.Amount));
    PlaceIcon(skin);
    SetSilhouette(skinAsSilhouette && skin);
    SetTappable({});
}

void RewardWidget::SetupChest(ChestType chestType, const std::string& label, std::function<void()> onTapped) {
    SetSilhouette(false);
    if (_visuals.sprites) _icon->SetSprite(_visuals.sprites->GetChestSprite(chestType));
    _amountLabel->SetText(label);
    PlaceIcon(false);
    SetTappable(std::move(onTapped));
}

// An empty function makes the slot untappable: the button is disabled along with the handler.
void RewardWidget::SetTappable(std::function<void()> onTapped) {
    _onTapped = std::move(onTapped);
    if (_tapButton) _tapButton->SetInteractable(static_cast<bool>(_onTapped));
}

void RewardWidget::PlaceIcon(bool centerWithoutLabel) {
    auto& icon = *_icon->GetRectTransform();
    // The template position is captured on the first call, before anything here has moved the
    // icon. Later calls start from it, so shifts from earlier setups do not add up.
    if (!_iconTemplatePosition) _iconTemplatePosition = icon.AnchoredPosition();
    icon.SetAnchoredPosition(*_iconTemplatePosition);
    // The template size is recorded just before the first enlargement, so an empty value means the
    // icon was never resized and there is nothing to restore.
    if (_iconTemplateSize) icon.SetSizeDelta(*_iconTemplateSize);
    if (!centerWithoutLabel) return;
    auto* slot = GetGameObject().GetComponent<Engine::RectTransform>();
    if (!slot) return;
    // Icon and label hang from the slot's centre, so their centres are their anchored positions.
    const float scaleY = icon.GetGameObject().GetTransform().LocalScale().y;
    if (_skinIconScale > 1) {
        if (!_iconTemplateSize) _iconTemplateSize = icon.SizeDelta();
        // Scaling from the template and not from the current size keeps repeated skin setups from
        // growing the icon further: 72 at a scale of 1.5 is 108 each time.
        icon.SetSizeDelta(*_iconTemplateSize * _skinIconScale);
        icon.SetAnchoredPosition({0, SkinCharacterCenterOffset * icon.SizeDelta().y * scaleY});
        return;
    }
    const auto& label = *_amountLabel->GetRectTransform();
    const float iconLow = icon.AnchoredPosition().y - icon.SizeDelta().y * scaleY / 2;
    const float iconHigh = icon.AnchoredPosition().y + icon.SizeDelta().y * scaleY / 2;
    const float labelLow = label.AnchoredPosition().y - label.SizeDelta().y / 2;
    const float labelHigh = label.AnchoredPosition().y + label.SizeDelta().y / 2;
    // Centres the icon on the span that icon and label cover together. At slot size 100 and scale
    // 1 the icon spans -26 to 46 and the label -51 to -21, so the shared centre is -2.5 and the
    // icon moves down by 12.5.
    const float shared = (std::min(iconLow, labelLow) + std::max(iconHigh, labelHigh)) / 2;
    icon.SetAnchoredPosition(icon.AnchoredPosition() + Vector2(0, shared - (iconLow + iconHigh) / 2));
}

void RewardWidget::SetSilhouette(bool silhouette) {
    // Without this early return, a second request for the silhouette would save the silhouette
    // colour as the one to restore.
    if (silhouette == _silhouetteApplied) return;
    _silhouetteApplied = silhouette;
    if (silhouette) {
        _iconColorBeforeSilhouette = _icon->GetColor();
        _icon->SetColor(_skinSilhouetteColor);
    } else {
        _icon->SetColor(_iconColorBeforeSilhouette);
    }
}

void RewardWidget::Hide() {
    // A running appear tween would scale the slot up again after it was hidden.
    _appear.Kill();
    GetGameObject().GetTransform().SetLocalScale(Vector3(0));
}

Engine::Task<void> RewardWidget::PlayAppearAsync(Engine::CancellationToken cancellation) {
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        GetGameObject().GetTransform().SetLocalScale(Vector3(1));
        co_return;
    }
    _appear.Kill();
    _appear = Tweens::Scale(*tweens, GetGameObject(), Vector3(1), _appearDuration);
    _appear.SetEase(Engine::Ease::OutBack).SetClock(Engine::TweenClock::Real);
    // The wait holds its own handle, because a later call replaces _appear. It ends once this
    // tween is no longer active, or through the cancellation token.
    auto tween = _appear;
    std::function<bool()> done = [tween] { return !tween.IsActive(); };
    co_await GetRuntime().GetSystem<Engine::TaskScheduler>()->Until(std::move(done), cancellation);
}

// ---- CurrencyWidget ----

CurrencyWidget& CurrencyWidget::Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent) {
    auto& pill = kit.Pill(parent, "Counter", {230, 72});
    auto& icon = kit.Icon(pill, "Icon", "coin", {76, 76});
    icon.GetRectTransform()->Place({0, 0.5f}, {0.5f, 0.5f}, {24, 4}, {76, 76});
    auto& label = kit.Label(pill, "Amount", "0", 40);
    label.SetAlignment(Engine::TextAnchor::MiddleCenter);
    label.GetRectTransform()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {22, 0}, {160, 56});
    auto& widget = pill.AddComponent<CurrencyWidget>();
    widget._icon = &icon;
    widget._amountLabel = &label;
    return widget;
}

Engine::RectTransform& CurrencyWidget::IconRect() const { return *_icon->GetRectTransform(); }
const std::string& CurrencyWidget::ShownText() const { return _amountLabel->GetText(); }

// A double holds every 32-bit integer exactly, so whole amounts pass through unchanged. The
// duration flag must be set before this is called, as Setup does.
std::string CurrencyWidget::ValueText(double value) const {
    if (_isDurationFormat) return DurationText(static_cast<std::int64_t>(value));
    return Extensions::FormatIdleNumber(static_cast<int>(value));
}

void CurrencyWidget::Setup(RewardType type, std::int32_t startAmount, bool isDurationAmount) {
    // A count still running from the previous use would overwrite the new start amount.
    _counterTween.Kill();
    if (_visuals.sprites) _icon->SetSprite(_visuals.sprites->GetRewardSprite(type));
    _isDurationFormat = isDurationAmount;
    _displayedValue = startAmount;
    _currentVisualValue = static_cast<float>(startAmount);
    _amountLabel->SetText(ValueText(startAmount));
}

// Adds to the target value, not to the number on screen. If a count from 100 to 150 is showing
// 125, a bump of 10 stops it and shows 160.
void CurrencyWidget::BumpAndIncrement(std::int32_t amount) {
    _counterTween.Kill();
    // The sum is formed in 64 bits and then clamped, so a total near the 32-bit limit stays at the
    // limit instead of wrapping round.
    const std::int64_t sum = static_cast<std::int64_t>(_displayedValue) + amount;
    _displayedValue = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
    _currentVisualValue = static_cast<float>(_displayedValue);
    _amountLabel->SetText(ValueText(_displayedValue));
    // Back to full scale first, so the new punch does not start from the swollen size an earlier
    // bump may have left.
    _icon->GetGameObject().GetTransform().SetLocalScale(Vector3(1));
    if (auto* tweens = Tweens::Of(*this)) {
        Tweens::PunchScale(*tweens, GetGameObject(), Vector3(0.2f), 0.15f).SetClock(Engine::TweenClock::Real);
        Tweens::PunchScale(*tweens, _icon->GetGameObject(), Vector3(0.25f), 0.3f).SetClock(Engine::TweenClock::Real);
    }
}

void CurrencyWidget::AnimateTo(std::int32_t targetAmount) {
    _counterTween.Kill();
    // The target is recorded at once, while _currentVisualValue follows the animation. A new count
    // therefore starts from what the player sees, and a bump builds on the final amount.
    _displayedValue = targetAmount;
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        SetAmount(static_cast<float>(targetAmount));
        return;
    }
    Engine::Ref<CurrencyWidget> self(this);
    _counterTween = Tweens::Count(
        *tweens, _currentVisualValue, static_cast<float>(targetAmount), _counterDuration,
        [self](float v) {
            if (self) self->SetAmount(v);
        },
        this);
    _counterTween.SetEase(Engine::Ease::InOutSine);
}

void CurrencyWidget::SetAmount(float value) {
    // The unrounded value is kept for the next count to start from; just the label gets the
    // rounded one.
    _currentVisualValue = value;
    _amountLabel->SetText(ValueText(Tweens::RoundHalfEven(value)));
}

// Stops a count from writing to the label after the counter has gone back to the pool.
void CurrencyWidget::StopBeforeReturnToPool() { _counterTween.Kill(); }
void CurrencyWidget::Hide() { GetGameObject().GetTransform().SetLocalScale(Vector3(0)); }

void CurrencyWidget::PlayAppear(float duration) {
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        GetGameObject().GetTransform().SetLocalScale(Vector3(1));
        return;
    }
    Tweens::Scale(*tweens, GetGameObject(), Vector3(1), duration)
        .SetEase(Engine::Ease::OutBack)
        .SetClock(Engine::TweenClock::Real);
}

// ---- LiveOpsRewardEntryWidget ----

void LiveOpsRewardEntryWidget::Setup(const LiveOpsReward* reward, const RewardGranterService& granterService,
                                     bool showChestContent, ChestTapped onChestTapped, bool skinAsSilhouette) {
    // The pool is made on first use, and _kit must be set before a slot is built. Slots take
    // _slotSize and _visuals at that moment, so later changes do not reach slots already in the
    // pool.
    if (!_pool) {
        _pool = std::make_unique<Engine::UiObjectPool>(GetGameObject(),
                                                       [this](Engine::GameObject& parent) -> Engine::GameObject& {
                                                           auto& widget = RewardWidget::Build(*_kit, parent, _slotSize, true);
                                                           widget.Construct(_visuals);
                                                           return widget.GetGameObject();
                                                       });
    }
    // The old slots are released and both lookups cleared before the empty check, so a null or
    // empty reward leaves an empty row.
    _pool->ReleaseAll();
    _activeWidgets.clear();
    _activeWidgetsByRewardType.clear();
    if (!reward || reward->Rewards.empty()) return;
    for (const RewardEntry& entry : reward->Rewards) {
        const RewardEntry resolved = granterService.ResolveForPlayer(entry);
        auto& object = _pool->Get();
        auto& widget = *object.GetComponent<RewardWidget>();
        // A reused slot may still have the zero scale that Hide gives it.
        object.GetTransform().SetLocalScale(Vector3(1));
        if (showChestContent || entry.ChestType == ChestType::None) {
            widget.Setup(resolved, skinAsSilhouette);
            // The first slot of a type wins: with two entries of the same type, lookups find the
            // earlier one. The key is the type after resolving for the player, which may differ
            // from the authored entry's.
            _activeWidgetsByRewardType.try_emplace(resolved.Type, &widget);
        } else {
            std::function<void()> tapped;
            if (onChestTapped) {
                Engine::Ref<RewardWidget> ref(&widget);
                // The entry is copied into the handler, so a tap does not depend on the reward
                // object still existing. The handler passes on the entry as authored, not the
                // resolved one.
                tapped = [ref, onChestTapped, entry] {
                    if (ref) onChestTapped(ref->TooltipAnchor(), entry);
                };
            }
            widget.SetupChest(entry.ChestType, ChestLabel, std::move(tapped));
        }
        // The pool may hand slots back in a different order, so each is moved to the end to keep
        // the row in the order of the rewards.
        object.SetAsLastSibling();
        _activeWidgets.push_back(&widget);
    }
}

// Slots shown as closed chests are not registered, so their contents are not found here. On a miss
// iconRect is set to null. A rect that is found belongs to a pooled slot, which the next Setup may
// give to another reward.
bool LiveOpsRewardEntryWidget::TryGetIconRect(RewardType type, Engine::RectTransform*& iconRect) const {
    const auto it = _activeWidgetsByRewardType.find(type);
    iconRect = it == _activeWidgetsByRewardType.end() ? nullptr : &it->second->IconRect();
    return iconRect != nullptr;
}

// ---- RewardPadStateTint ----

void RewardPadStateTint::SetClaimable(bool claimable) {
    if (_background) _background->SetColor(claimable ? _claimableColor : _upcomingColor);
}

// Works both ways, so a reused pad can go back to unclaimed: the content returns to full alpha and
// the checkmark is hidden. Either part may be absent.
void RewardPadStateTint::SetClaimed(bool claimed) {
    if (_claimedContent) _claimedContent->SetAlpha(claimed ? _claimedAlpha : 1);
    if (_checkmark) _checkmark->SetActive(claimed);
}

} // namespace Frostmere::Runtime::Features::Rewards
