/*
 * Shows scheduled offers in three places, a menu button, a popup and a store block, and reports
 * taps back through signals without buying anything itself. The popup's and the block's owner
 * passes display data to Setup, which can be called again whenever the data changes; both share
 * the price area and the reward slots. The slots turn reward groups into icons and amounts, and
 * keep copies of chest contents so that a later tap can open the tooltip. Parts are optional and
 * checked before use. For the menu button and the popup, parts must be set before Awake, which is
 * where their taps are bound.
 */
#include "game/liveops/ui/ScheduledOfferViews.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"

#include <chrono>
#include <fmt/format.h>

namespace Frostmere::Runtime::Features::ScheduledOffers::UI {

using Rewards::RewardEntry;
using Rewards::RewardPresentation;
using Rewards::RewardType;

namespace {

std::chrono::duration<double> Seconds(TimeSpan span) { return std::chrono::duration<double>(span.TotalSeconds()); }

// Accepts null, so callers can pass optional buttons without a check.
void SetInteractable(TweenButton* button, bool value) {
    if (button) button->SetInteractable(value);
}

} // namespace

// The names are looked up in the sprite atlas by the reward slots, so they have to match its
// entries. Types without a case of their own fall back to the badge.
std::string RewardSpriteName(RewardType type) {
    switch (type) {
    case RewardType::Coins: return "coin";
    case RewardType::Gems: return "gem";
    case RewardType::Diamonds: return "diamond";
    case RewardType::Tickets: return "ticket";
    case RewardType::Skin: return "star";
    default: return "badge";
    }
}

// ---- Menu button ----

void ScheduledOfferMenuButton::Setup(TweenButton* button, Engine::RectTransform* container,
                                     Utility::CountdownTimerLabel* countdown, Utils::Database::OverrideInfoInt prio) {
    // Must run before Awake, which reads _button once to bind the click; a button set afterwards
    // would never report taps.
    _button = Engine::Ref<TweenButton>(button);
    _container = Engine::Ref<Engine::RectTransform>(container);
    _countdownTimerLabel = Engine::Ref<Utility::CountdownTimerLabel>(countdown);
    _prio = std::move(prio);
}

void ScheduledOfferMenuButton::Awake() {
    // Forwards to _onClick when the tap happens, so handlers added after Awake are reached too.
    // The listener captures this, which is why OnDestroy releases it.
    if (auto* button = _button.Get()) _click = button->_onClick.AddListener([this] { _onClick(); });
}

void ScheduledOfferMenuButton::OnDestroy() { _click.Release(); }

void ScheduledOfferMenuButton::SetRemainingTime(TimeSpan timeRemaining) {
    if (auto* label = _countdownTimerLabel.Get()) label->StartCountdown(Seconds(timeRemaining));
}

// Only a change from false to true raises _arrangeRequested; clearing is silent. The calls true,
// true, false, true raise it twice. The button isn't shown here: whoever listens decides that.
void ScheduledOfferMenuButton::SetRequestShow(bool value) {
    if (!value) {
        _requestShow = false;
        return;
    }
    if (_requestShow) return;
    // Set before the signal, so a listener that reads the flag already sees the request.
    _requestShow = true;
    _arrangeRequested();
}

// Works like SetRequestShow but with its own flag. Neither request clears the other, so both can
// be set at once.
void ScheduledOfferMenuButton::SetRequestHide(bool value) {
    if (!value) {
        _requestHide = false;
        return;
    }
    if (_requestHide) return;
    _requestHide = true;
    _arrangeRequested();
}

void ScheduledOfferMenuButton::Show() {
    _isVisible = true;
    TransitionIn(0, false);
}

// Activates the object even when there is no container to slide. It leaves _isVisible alone; Show
// and Hide set that.
void ScheduledOfferMenuButton::TransitionIn(float delay, bool instant) {
    GetGameObject().SetActive(true);
    auto* container = _container.Get();
    if (!container) return;
    // A slide still running would keep moving the container and fight the position set below.
    _slide.Kill();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (instant || !tweens) {
        container->SetAnchoredPosition({0, 0});
        return;
    }
    // Used when there is no UI system to ask. The container starts one screen width to the right,
    // for example at x 1080, and slides to 0. It is placed there before the delay starts, so it
    // waits off screen.
    float width = 1080;
    if (auto* ui = GetRuntime().GetSystem<Engine::UiSystem>()) width = ui->ScreenSize().x;
    container->SetAnchoredPosition({width, 0});
    _slide = Frostmere::UI::Tweens::Anchored(*tweens, *container, {0, 0}, 0.5f).SetEase(Engine::Ease::OutBack).SetDelay(delay);
}

// Takes effect at once, without a slide out. The container may stop partway, which is harmless
// because TransitionIn sets its position again.
void ScheduledOfferMenuButton::Hide() {
    _isVisible = false;
    _slide.Kill();
    GetGameObject().SetActive(false);
}

// ---- Price area ----

void ScheduledOfferPriceArea::Apply(const ScheduledOfferDisplayData& data, Engine::GameObject* purchaseButton) const {
    auto* cooldownRoot = _cooldownRoot.Get();
    // Without a cooldown root this is false whatever the data says, and the purchase button's
    // active state is left untouched. With one, exactly one of the two is active: the root during
    // a cooldown, the button otherwise.
    const bool onCooldown = cooldownRoot && IsOnCooldown(data);
    if (cooldownRoot) {
        cooldownRoot->SetActive(onCooldown);
        if (purchaseButton) purchaseButton->SetActive(!onCooldown);
    }
    if (onCooldown)
        if (auto* label = _cooldownTimerLabel.Get()) label->StartCountdown(Seconds(data.TimeUntilPurchasable));
    if (auto* original = _originalPriceLabel.Get()) {
        // A missing price and an empty one are treated alike: the label is hidden and its text
        // cleared.
        const bool shown = data.OriginalPrice && !data.OriginalPrice->empty();
        original->GetGameObject().SetActive(shown);
        original->SetText(shown ? *data.OriginalPrice : std::string());
    }
}

// ---- Chest tooltip ----

void RewardPreviewTooltip::Show(Engine::RectTransform& target, const LiveOpsReward& group,
                                const Rewards::RewardGranterService* granterService) {
    std::vector<RewardEntry> entries = group.Rewards;
    // Without the service the entries keep their raw amounts, so one given only as a percentage
    // would read x0.
    if (granterService) entries = granterService->ResolveRewardsForPlayer(entries);
    _text.clear();
    for (const RewardEntry& entry : entries) {
        if (!_text.empty()) _text += "  ";
        _text += fmt::format("{} x{}", Rewards::RewardTypeName(entry.Type), entry.Amount);
    }
    if (auto* label = _label.Get()) label->SetText(_text);
    GetGameObject().GetTransform().SetPosition(target.GetGameObject().GetTransform().Position());
    GetGameObject().SetActive(true);
    // One handle holds whichever step is current: growing, waiting or shrinking. Killing it stops
    // the whole sequence, so an earlier tap's pending close can't hide the tooltip just opened.
    _pop.Kill();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    // With no tween manager there is no timed close either; the tooltip stays up until Hide.
    if (!tweens) return;
    GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(0.0f));
    // The shrinking step and the final deactivation test this reference first, because the object
    // may have been destroyed while they were waiting.
    Engine::Ref<Engine::GameObject> self(&GetGameObject());
    _pop = Frostmere::UI::Tweens::Scale(*tweens, GetGameObject(), Engine::Vector3(1.0f), 0.2f)
               .SetEase(Engine::Ease::OutBack)
               .OnComplete([this, tweens, self] {
                   // Replaces the finished grow tween in _pop, so Hide or another Show can still
                   // cancel the wait.
                   _pop = tweens->DelayedCall(HoldSeconds, [this, tweens, self] {
                       if (!self) return;
                       _pop = Frostmere::UI::Tweens::Scale(*tweens, GetGameObject(), Engine::Vector3(0.0f), 0.15f)
                                  .OnComplete([self] {
                                      if (self) self->SetActive(false);
                                  });
                   });
               });
}

void RewardPreviewTooltip::Hide() {
    _pop.Kill();
    GetGameObject().SetActive(false);
}

// ---- Reward slots ----

void ScheduledOfferRewardSlots::Tap(std::size_t slot) {
    // _chests covers only the filled slots and is empty for plain rewards. With two rewards shown,
    // a tap on slot 2 or on a coin slot does nothing.
    if (slot >= _chests.size() || !_chests[slot]) return;
    auto* tooltip = _rewardTooltip.Get();
    if (!tooltip) return;
    Engine::RectTransform* at = _slots[slot].tooltipAnchor.Get();
    // Falls back to the icon's own rectangle; with neither an anchor nor an icon, no tooltip
    // opens.
    if (!at)
        if (auto* icon = _slots[slot].icon.Get()) at = icon->GetGameObject().GetComponent<Engine::RectTransform>();
    if (at) tooltip->Show(*at, *_chests[slot], _granterService);
}

// The order matters: perks show a duration whatever their amount, and skins show nothing. Other
// rewards show the short number format or the full count, so 1500 becomes x1500 in the long form.
std::string ScheduledOfferRewardSlots::AmountText(const RewardEntry& entry, bool shortAmounts) {
    if (entry.IsPerkReward()) return entry.DurationLabel();
    if (entry.Type == RewardType::Skin) return {};
    return shortAmounts ? Extensions::FormatIdleNumber(entry.Amount) : fmt::format("x{}", entry.Amount);
}

// Flattens the groups into one item per slot, then fills the slots from the first on. A chest
// group with two rewards followed by a normal group with two gives three items: the chest as one,
// then each plain reward. Null groups give no items and hide every slot. The result counts all
// items, even those beyond the last slot.
std::size_t ScheduledOfferRewardSlots::Setup(const std::vector<LiveOpsReward>* groups,
                                             const Rewards::RewardGranterService* granterService, bool logOverflow) {
    struct Item {
        RewardEntry entry;
        bool chest = false;
        const LiveOpsReward* group = nullptr;
    };
    _granterService = granterService;
    std::vector<Item> items;
    if (groups)
        for (const LiveOpsReward& group : *groups) {
            // Also protects the front() call below, which needs at least one reward.
            if (group.Rewards.empty()) continue;
            if (group.Presentation == RewardPresentation::Chest) {
                // The entry is only a placeholder: a chest is drawn with the chest sprite and
                // ChestLabel, and its contents are read from the group.
                items.push_back({RewardEntry{group.Rewards.front().Type, 1, 0, group.ChestType}, true, &group});
                continue;
            }
            // An entry that is itself a chest shows as one and opens the whole group.
            for (const RewardEntry& entry : group.Rewards)
                items.push_back({entry, entry.ChestType != Rewards::ChestType::None,
                                 entry.ChestType != Rewards::ChestType::None ? &group : nullptr});
        }
    if (logOverflow && items.size() > _slots.size())
        Engine::Log::Error("[{}] '{}' has {} slots but the offer shows {} rewards - the extra ones are not shown.",
                           "ScheduledOfferRewardSlots", GetGameObject().Name(), _slots.size(), items.size());
    _shown.clear();
    _chests.clear();
    // Bound once, so repeated Setup calls don't stack listeners and raise one tap several times.
    // Tap reads _chests at the moment of the tap, so the old listeners work with the new rewards.
    if (_taps.empty())
        for (std::size_t i = 0; i < _slots.size(); ++i)
            if (auto* button = _slots[i].button.Get()) _taps.push_back(button->OnClick.AddListener([this, i] { Tap(i); }));
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        auto* root = _slots[i].root.Get();
        const bool active = i < items.size();
        if (root) root->SetActive(active);
        if (!active) continue;
        Shown shown;
        if (items[i].chest) {
            shown = {"chest", ChestLabel, true};
        } else {
            RewardEntry entry = items[i].entry;
            if (granterService) {
                // If resolving throws, the slot still shows the unresolved entry and the remaining
                // slots are filled as usual.
                try {
                    entry = granterService->ResolveForPlayer(entry);
                } catch (const std::exception& e) {
                    Engine::Log::WarningOnce(std::string("ScheduledOfferRewardSlots:") + e.what(),
                                             "[ScheduledOfferRewardSlots] {}", e.what());
                }
            }
            shown = {RewardSpriteName(entry.Type), AmountText(entry, _shortAmounts), false};
        }
        // A copy, because the caller's groups may be gone when the chest is tapped. One element is
        // added per active slot, so the index matches the slot number.
        _chests.push_back(items[i].chest ? std::optional<LiveOpsReward>(*items[i].group) : std::nullopt);
        if (auto* amount = _slots[i].amount.Get()) amount->SetText(shown.amount);
        // If the atlas lacks the name, the icon keeps the sprite it had before.
        if (auto* icon = _slots[i].icon.Get(); icon && _sprites)
            if (const auto* sprite = _sprites->Find(shown.sprite)) icon->SetSprite(sprite);
        _shown.push_back(std::move(shown));
    }
    return items.size();
}

// ---- Popup ----

void ScheduledOfferPopup::SetParts(Parts parts) {
    // The references below are taken from _parts, since the parameter has been moved from. They
    // are what Awake binds, so this has to run before it.
    _parts = std::move(parts);
    _purchaseButton = Engine::Ref<TweenButton>(_parts.purchaseButton);
    _closeButton = Engine::Ref<TweenButton>(_parts.closeButton);
    _priceLabel = Engine::Ref<Engine::Text>(_parts.priceLabel);
    _countdownTimerLabel = Engine::Ref<Utility::CountdownTimerLabel>(_parts.countdown);
    _rewardSlots = Engine::Ref<ScheduledOfferRewardSlots>(_parts.rewardSlots);
}

void ScheduledOfferPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    _rewardGranterService = &container.Resolve<Rewards::RewardGranterService>();
}

void ScheduledOfferPopup::Awake() {
    PopupBase::Awake();
    if (auto* buy = _purchaseButton.Get()) _buttons.push_back(buy->_onClick.AddListener([this] { OnBuy(); }));
    if (auto* close = _closeButton.Get()) _buttons.push_back(close->_onClick.AddListener([this] { Close(); }));
}

void ScheduledOfferPopup::OnDestroy() {
    _buttons.clear();
    PopupBase::OnDestroy();
}

void ScheduledOfferPopup::OnBuy() {
    // Two signals go out, this plain one first. The second carries the button's rectangle, or null
    // if the button is gone, so its handlers must accept null.
    _onPurchaseClicked();
    auto* buy = _purchaseButton.Get();
    _purchaseClicked(buy ? buy->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr);
}

std::string ScheduledOfferPopup::AnalyticsName() const {
    return _parts.analyticsName.empty() ? PopupBase::AnalyticsName() : _parts.analyticsName;
}

bool ScheduledOfferPopup::IsShownInScene() const { return GetGameObject().ActiveInHierarchy(); }

void ScheduledOfferPopup::Setup(const ScheduledOfferDisplayData& data) {
    if (auto* countdown = _countdownTimerLabel.Get()) countdown->StartCountdown(Seconds(data.TimeRemaining));
    if (auto* price = _priceLabel.Get()) price->SetText(data.Price);
    auto* buy = _purchaseButton.Get();
    // Set apart from the price area, which may hide the same button altogether during a cooldown.
    SetInteractable(buy, data.CanPurchase);
    _parts.priceArea.Apply(data, buy ? &buy->GetGameObject() : nullptr);
    if (auto* slots = _rewardSlots.Get()) slots->Setup(&data.Rewards, _rewardGranterService);
}

void ScheduledOfferPopup::OnHide() {
    PopupBase::OnHide();
    // Stops the tooltip's timers and deactivates it, so it isn't still open when the popup is
    // shown again.
    if (auto* slots = _rewardSlots.Get())
        if (auto* tooltip = slots->Tooltip()) tooltip->Hide();
}

// ---- Store block ----

void ScheduledOfferShopBlock::Inject(Engine::Container& container) {
    _rewardGranterService = &container.Resolve<Rewards::RewardGranterService>();
}

void ScheduledOfferShopBlock::Awake() {
    _awake = true;
    BindButtons();
}

void ScheduledOfferShopBlock::SetParts(Parts parts) {
    _parts = std::move(parts);
    // Before Awake the parts are only stored, and Awake binds them. After it, new parts are bound
    // at once, so either order works here.
    if (_awake) BindButtons();
}

void ScheduledOfferShopBlock::BindButtons() {
    // Drops the listeners on the previous parts first; otherwise a replaced button would go on
    // raising purchases.
    _buttons.clear();
    // Shared by the main and the additional buttons. It always sends the main button's rectangle,
    // whichever one was tapped, and null when there is none.
    auto raise = [this] {
        _purchaseClicked(_parts.purchaseButton ? _parts.purchaseButton->GetGameObject().GetComponent<Engine::RectTransform>()
                                               : nullptr);
    };
    if (_parts.purchaseButton) _buttons.push_back(_parts.purchaseButton->_onClick.AddListener(raise));
    for (auto* button : _parts.additionalButtons)
        if (button) _buttons.push_back(button->_onClick.AddListener(raise));
}

void ScheduledOfferShopBlock::Setup(const ScheduledOfferDisplayData& data) {
    if (_parts.countdown) _parts.countdown->StartCountdown(Seconds(data.TimeRemaining));
    if (_parts.priceLabel) _parts.priceLabel->SetText(data.Price);
    SetInteractable(_parts.purchaseButton, data.CanPurchase);
    // Additional buttons stay tappable during a cooldown, unlike the main one. With CanPurchase
    // false and a cooldown running, the main button is disabled but these still raise
    // _purchaseClicked, so its handlers can't assume that the offer can be bought.
    for (auto* button : _parts.additionalButtons)
        SetInteractable(button, data.CanPurchase || ScheduledOfferPriceArea::IsOnCooldown(data));
    _parts.priceArea.Apply(data, _parts.purchaseButton ? &_parts.purchaseButton->GetGameObject() : nullptr);
    if (_parts.rewardSlots) _parts.rewardSlots->Setup(&data.Rewards, _rewardGranterService);
}

} // namespace Frostmere::Runtime::Features::ScheduledOffers::UI
