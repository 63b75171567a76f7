/*
 * Drives the festival's interface from the pass's service: the tier track with its two lanes, the
 * intro, the last-chance offer, the menu's points panel and the gate button. Views read state
 * afresh on a refresh and send presses to the controller or gate, whose state events bring them
 * round to refresh again. When a festival ends, the track popup claims what is left, may hand over
 * to the last-chance popup, and acknowledges the finish once that is answered. The points panel
 * holds its own displayed total, which trails the live one until flying icons land. Parts and
 * dependencies must be set before a view is shown, and listeners and tweens are dropped when it
 * goes.
 */
#include "game/liveops/festival/ui/FestivalViews.h"

#include "engine/ui/RawImage.h"
#include "game/ui/ISkinPictures.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticleSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/economy/rewards/ui/RewardPreviewTooltip.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/MetaEvents.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/liveops/festival/EventPassController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/utility/TimeFormatting.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/TripleItProvider.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::LiveOps::EventPass::UI {

using Rewards::RewardEntry;
using Rewards::RewardType;
namespace Tweens = Frostmere::UI::Tweens;

namespace {

// Tolerates a missing part, and leaves an object alone when it is already in the wanted state, so
// the frequent refreshes make no needless SetActive calls.
void SetShown(Engine::GameObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

// The fill grows by its right anchor, so its width is a share of its parent: 0.4 ends it at 40
// percent of the bar. Values outside 0 to 1 are clamped and keep the fill inside the bar.
void SetFillFraction(Engine::RectTransform* fill, float fraction) {
    if (!fill) return;
    auto max = fill->AnchorMax();
    max.x = std::clamp(fraction, 0.0f, 1.0f);
    fill->SetAnchorMax(max);
}

// A waiting chest's endless wiggle: a shake, then a rest.
Engine::Tween ChestWiggle(Engine::TweenManager& tweens, Engine::GameObject& chest) {
    // One round lasts 2 seconds: half a second of shake and 1.5 of rest. It loops without end, so
    // whoever starts it must keep the tween and kill it.
    auto sequence = tweens.MakeSequence();
    sequence.Append(Tweens::PunchRotation(tweens, chest, 12, 0.5f)).Append(tweens.DelayedCall(1.5f, [] {}));
    return sequence.SetLoops(-1).SetClock(Engine::TweenClock::Real);
}

// The template is only known at run time, so a malformed placeholder throws here instead of
// failing the build. The raw template is shown then, and the popup still opens.
std::string Format(const std::string& format, const std::string& value) {
    try {
        return fmt::format(fmt::runtime(format), value);
    } catch (const fmt::format_error&) {
        return format;
    }
}

} // namespace

// --- reward rows ---

void RewardRow::SetParts(std::vector<Engine::Image*> icons, std::vector<Engine::Text*> amounts,
                         const Engine::SpriteAtlas* sprites) {
    // Clearing first lets the parts be set again without doubling. Icons and amounts are paired by
    // their index, so both lists must come in the same order.
    _icons.clear();
    _amounts.clear();
    for (auto* i : icons) _icons.emplace_back(i);
    for (auto* a : amounts) _amounts.emplace_back(a);
    _sprites = sprites;
}

// The chest type is asked before the reward type, so an entry that carries a chest shows the chest
// whatever it holds.
std::string RewardRow::SpriteOf(const RewardEntry& e) {
    if (e.ChestType != Rewards::ChestType::None) return "chest";
    switch (e.Type) {
    case RewardType::Coins: return "coin";
    case RewardType::Gems: return "gem";
    case RewardType::Diamonds: return "diamond";
    case RewardType::Tickets: return "ticket";
    case RewardType::EventCurrency: return "snowflake";
    case RewardType::AutoTripleRewards: return "triple_coins";
    case RewardType::Skin: return "rider";
    case RewardType::DoubleRocketBoosterConsumableTime: return "rocket";
    }
    // Reward types without a case above fall back to the star rather than to an empty name.
    return "star";
}

// The order of the checks decides the label: a skin, then a perk's duration, then a share, then a
// count. Coins and event currency are told by their share times ten, rounded: 1.5 gives "x15", and
// a share of zero gives no text at all. Other types show their plain amount, so 3 gives "x3".
std::string RewardRow::AmountOf(const RewardEntry& e) {
    if (e.Type == RewardType::Skin) return "SKIN";
    if (e.IsPerkReward()) return e.DurationLabel();
    if (e.Type == RewardType::Coins || e.Type == RewardType::EventCurrency)
        return e.Percentage > 0 ? "x" + std::to_string(static_cast<int>(std::lround(e.Percentage * 10))) : "";
    return "x" + std::to_string(e.Amount);
}

// Does nothing while a wiggle is still running, so enabling the row again cannot lay a second
// endless shake over the first.
void RewardRow::OnEnable() {
    auto* tweens = Tweens::Of(*this);
    if (!_wiggles || !tweens || _wiggle.IsActive()) return;
    _wiggle = ChestWiggle(*tweens, GetGameObject());
}

void RewardRow::ShowPlusSign(bool shown) {
    if (_plus) _plus->SetActive(shown);
}

bool RewardRow::PlusSignShown() const { return _plus && _plus->ActiveSelf(); }

// Killing the tween can stop it in mid-shake, so the angle is put back to zero; otherwise the row
// would come back tilted.
void RewardRow::OnDisable() {
    if (!_wiggles) return;
    _wiggle.Kill();
    Tweens::SetAngleZ(GetGameObject(), 0);
}

// Fills the row's fixed set of icons from the group and can be called again on a reused row: every
// live icon is either given an entry or hidden. A group presented as a chest becomes a single
// chest icon with an empty amount, whatever its entries are.
void RewardRow::Setup(const Rewards::LiveOpsReward& group) {
    // A chest shows as one chest; otherwise one icon an entry.
    std::vector<std::pair<std::string, std::string>> shown;
    if (group.Presentation == Rewards::RewardPresentation::Chest) shown.emplace_back("chest", "");
    else
        for (const auto& e : group.Rewards) shown.emplace_back(SpriteOf(e), AmountOf(e));
    for (std::size_t i = 0; i < _icons.size(); ++i) {
        auto* icon = _icons[i].Get();
        if (!icon) continue;
        // With three icons and two entries, indexes 0 and 1 are filled, and index 2 is hidden with
        // its amount cleared. This keeps an earlier, longer group from showing through.
        const bool on = i < shown.size();
        SetShown(&icon->GetGameObject(), on);
        if (on && _sprites) icon->SetSprite(_sprites->Find(shown[i].first));
        if (i < _amounts.size())
            if (auto* amount = _amounts[i].Get()) amount->SetText(on ? shown[i].second : "");
    }
}

// --- tier cells ---

void EventPassMilestoneWidget::SetParts(const Parts& parts) { _parts = parts; }

void EventPassMilestoneWidget::Awake() {
    if (auto* b = _parts.free.button) _connections.push_back(b->OnClick.AddListener([this] { PressFree(); }));
    if (auto* b = _parts.premium.button) _connections.push_back(b->OnClick.AddListener([this] { PressPremium(); }));
    // The icon's own colour is read before the not-ready tint can touch it; RefreshReadiness and
    // OnDisable later put this colour back.
    if (_parts.rvIcon) _rvIconReadyColor = _parts.rvIcon->GetColor();
}

void EventPassMilestoneWidget::OnEnable() { RefreshReadiness(); }

// Only the not-ready pulse stops here. OnEnable calls RefreshReadiness, which starts it again if
// the badge still waits for a video.
void EventPassMilestoneWidget::OnDisable() {
    _notReadyPulse.Kill();
    if (_parts.rvIcon) _parts.rvIcon->SetColor(_rvIconReadyColor);
}

// The advert service tells no change of readiness: the shown badge watches it.
void EventPassMilestoneWidget::Update() {
    // Costs nothing for cells without a badge. For the rest it compares the present readiness with
    // the last one seen and refreshes only when they differ. A missing video service counts as
    // ready, as it does in RefreshReadiness.
    if (!_shown.rvBadge) return;
    const auto* videos = _controller ? _controller->Videos() : nullptr;
    if ((!videos || videos->HasVideo()) != _lastVideoReady) RefreshReadiness();
}

// The button listeners capture this cell and the wiggles loop without end, so both have to be
// dropped before the cell is gone.
void EventPassMilestoneWidget::OnDestroy() {
    _connections.clear();
    _freeWiggle.Kill();
    _premiumWiggle.Kill();
    _punch.Kill();
    _notReadyPulse.Kill();
}

// Called once for each cell, when the popup builds its track. It writes what stays fixed for the
// tier (threshold, reward rows, whether the premium lane holds a skin) and leaves everything that
// changes to Refresh, which runs last because it reads all the fields set here.
void EventPassMilestoneWidget::Setup(std::string instanceId, int tierIndex, const MilestoneReward& milestone,
                                     Core::IEventPassService* service, EventPassController* controller,
                                     std::function<void()> requestPremiumHighlight, const EventPassConfig* config,
                                     const Rewards::RewardGranterService* granterService,
                                     Rewards::RewardPreviewTooltipWidget* tooltip) {
    _granterService = granterService;
    _instanceId = std::move(instanceId);
    _tierIndex = tierIndex;
    _milestone = milestone;
    _service = service;
    _controller = controller;
    _requestPremiumHighlight = std::move(requestPremiumHighlight);
    _config = config;
    _tooltip = tooltip;
    if (_parts.threshold) _parts.threshold->SetText(std::to_string(milestone.Threshold));
    if (_parts.free.rewards) _parts.free.rewards->Setup(milestone.FreeRewards);
    if (_parts.premium.rewards) _parts.premium.rewards->Setup(milestone.PremiumRewards);
    const auto& premium = milestone.PremiumRewards.Rewards;
    const auto isSkin = [](const RewardEntry& e) { return e.Type == RewardType::Skin; };
    // all_of is true for an empty list, so an empty premium lane has to be ruled out first. A lane
    // of coins and a skin sets only the flag below, while a lane with nothing but a skin sets
    // both.
    _premiumIsSkinOnly = !premium.empty() && std::all_of(premium.begin(), premium.end(), isSkin);
    _hasPremiumSkinEntry = std::any_of(premium.begin(), premium.end(), isSkin);
    Refresh();
}

// Points a cell that is already built at the service of this showing; its threshold and reward
// rows stay as Setup wrote them. Dropping the baseline makes the next Refresh record the video
// count quietly, so a count that went from 1 to 2 while the popup was closed plays no punch.
void EventPassMilestoneWidget::Rebind(Core::IEventPassService* service) {
    _service = service;
    _hasRvBaseline = false;
    Refresh();
}

// Each lane passes its own tween, so the two chests wiggle independently. Asking for a wiggle that
// already runs changes nothing, which keeps repeated refreshes from restarting it. Switching off
// also straightens the chest, since the kill may catch it tilted.
void EventPassMilestoneWidget::Wiggle(Engine::GameObject* chest, Engine::Tween& tween, bool on) {
    if (!on) {
        if (tween.IsActive()) tween.Kill();
        if (chest) Tweens::SetAngleZ(*chest, 0);
        return;
    }
    auto* tweens = Tweens::Of(*this);
    if (!chest || !tweens || tween.IsActive()) return;
    tween = ChestWiggle(*tweens, *chest);
}

// The cell keeps one punch tween, so a running one is killed before the new shake takes its place.
void EventPassMilestoneWidget::Shake(Engine::GameObject* target, float degrees, float duration, Engine::TweenClock clock) {
    auto* tweens = Tweens::Of(*this);
    if (!target || !tweens) return;
    _punch.Kill();
    _punch = Tweens::PunchRotation(*tweens, *target, degrees, duration).SetClock(clock);
}

// Reads the tier's whole state from the service into a fresh record, shows the parts by it, then
// compares the video count and unlock with the previous refresh to decide which punches to play.
// Calling it again with nothing changed leaves the cell as it is.
void EventPassMilestoneWidget::Refresh() {
    if (!_service) return;
    const auto& s = *_service;
    // A tier counts as reached when the service's current index is at or past its own: with the
    // index at 4, tiers 0 to 4 are reached and tier 5 is not.
    const bool reached = s.CurrentTierIndex() >= _tierIndex;
    Shown now;
    now.freeClaimed = s.IsFreeClaimed(_tierIndex);
    now.freeReached = reached && !now.freeClaimed;
    now.premiumLocked = !s.IsPremiumTierUnlocked(_tierIndex);
    now.premiumClaimed = s.IsPremiumClaimed(_tierIndex);
    // The reached look and the chest's wiggle ignore the lock, so a reached tier draws the eye
    // even before its premium lane is open. The collect mark is stricter and asks the service
    // whether the lane can be claimed.
    now.premiumReached = reached && !now.premiumClaimed;
    now.premiumCollect = s.IsPremiumClaimable(_tierIndex);
    now.rvBadge = s.CanWatchPremiumRv(_tierIndex);
    const int target = s.GetPremiumRvTarget(_tierIndex);
    const int watched = s.GetPremiumRvWatched(_tierIndex);
    // The count is capped for the text, so 4 videos watched out of 3 still read "3/3". The bar
    // below needs no cap of its own because SetFillFraction clamps it.
    now.rvText = fmt::format("{0}/{1}", std::min(watched, target), target);

    SetShown(_parts.free.reached, now.freeReached);
    SetShown(_parts.free.collect, now.freeReached);
    SetShown(_parts.free.claimed, now.freeClaimed);
    Wiggle(_parts.free.chest, _freeWiggle, now.freeReached);
    SetShown(_parts.lock, now.premiumLocked);
    SetShown(_parts.premium.reached, now.premiumReached);
    SetShown(_parts.premium.claimed, now.premiumClaimed);
    SetShown(_parts.premium.collect, now.premiumCollect);
    Wiggle(_parts.premium.chest, _premiumWiggle, now.premiumReached);
    // RefreshSkin works on the stored record and needs premiumCollect from it, so the record is
    // stored first. It is then copied back into the local one, or the last store below would wipe
    // out the skin fields.
    _shown = now;
    RefreshSkin();
    now = _shown;
    SetShown(_parts.rvBadge, now.rvBadge);
    if (now.rvBadge) {
        if (_parts.rvText) _parts.rvText->SetText(now.rvText);
        SetFillFraction(_parts.rvFill, target > 0 ? static_cast<float>(watched) / static_cast<float>(target) : 0.0f);
        // The badge punches only when the count rose since the last refresh of the same binding,
        // so opening the popup on a tier with videos already watched stays quiet.
        if (_hasRvBaseline && watched > _lastRvWatched && _parts.rvBadge)
            if (auto* tweens = Tweens::Of(*this))
                _punch = Tweens::PunchScale(*tweens, *_parts.rvBadge, Engine::Vector3(0.25f), 0.35f);
    }
    // Tells a lane opened by videos from one opened by buying the pass. Only the change to
    // opened-by-video is celebrated, and only once a baseline exists.
    const bool unlockedByRv = !s.PremiumUnlocked() && !now.premiumLocked;
    if (unlockedByRv && _hasRvBaseline && !_lastUnlockedByRv && _parts.premium.chest)
        if (auto* tweens = Tweens::Of(*this))
            _punch = Tweens::PunchScale(*tweens, *_parts.premium.chest, Engine::Vector3(0.3f), 0.5f);
    // The baseline is written on every refresh, with or without a badge, so the next comparison is
    // always against the state just shown.
    _lastUnlockedByRv = unlockedByRv;
    _lastRvWatched = watched;
    _hasRvBaseline = true;
    _shown = now;
    // Comes last because it reads rvBadge from the record stored just above and adds the not-ready
    // flag to it.
    RefreshReadiness();
}

// Moves a part by a relative step exactly once. The applied flag remembers that the step is in, so
// with a step of (10, -5) a part at (0, 0) goes to (10, -5), stays there on the next refreshes and
// returns to (0, 0) when switched off.
void EventPassMilestoneWidget::Offset(Engine::GameObject* object, Engine::Vector2 by, bool on, bool& applied) {
    if (!object || on == applied) return;
    auto* rect = object->GetComponent<Engine::RectTransform>();
    if (!rect) return;
    // The flag changes only after the transform is found; an object without one would otherwise
    // count as moved and be shifted the wrong way later.
    applied = on;
    const float sign = on ? 1.0f : -1.0f;
    auto at = rect->AnchoredPosition();
    rect->SetAnchoredPosition({at.x + sign * by.x, at.y + sign * by.y});
}

// Settles how the premium lane shares its space between chest and skin. It must run after Refresh
// has stored the new record, because the skin label depends on whether the lane can be collected.
void EventPassMilestoneWidget::RefreshSkin() {
    auto& now = _shown;
    // A skin the player already owned from elsewhere is not offered again.
    const bool offered = !_config || _config->PremiumGrantsUnownedSkin(_tierIndex);
    // A skin granted by this tier stays in view even when the config no longer offers it as
    // unowned; without this test it could vanish from the cell after being won.
    const bool granted = _service && _service->IsPremiumSkinGranted(_tierIndex);
    now.skin = _hasPremiumSkinEntry && (offered || granted);
    now.skinSilhouette = now.skin && !granted;
    now.skinOnly = now.skin && _premiumIsSkinOnly;
    _premiumShowsSkinOnly = now.skinOnly;
    SetShown(_parts.skinRoot, now.skin);
    if (auto* icon = _parts.skinIcon) {
        // The icon starts out in its silhouette colour, which is read once before the first write.
        // Reading it later could pick up the white used for a granted skin, and the silhouette
        // would be lost.
        if (!_capturedSilhouette) {
            _capturedSilhouette = true;
            _premiumSkinSilhouetteColor = icon->GetColor();
        }
        icon->SetColor(now.skinSilhouette ? _premiumSkinSilhouetteColor : Engine::Color{1, 1, 1, 1});
    }
    // The label steps aside while the lane can be collected, so it does not share the cell with
    // the collect mark.
    SetShown(_parts.skinLabel, now.skin && !now.premiumCollect);
    SetShown(_parts.premium.chest, !now.skinOnly);
    // The two offsets exclude each other: the chest moves over only when it shares the lane with a
    // skin, and the skin moves only when it has the lane to itself.
    Offset(_parts.premium.chest, _premiumChestOffsetWithSkin, now.skin && !now.skinOnly, _chestOffsetApplied);
    Offset(_parts.skinRoot, _premiumSkinOnlyOffset, now.skinOnly, _skinOffsetApplied);
}

// Shared by Refresh, OnEnable, Update and a refused press, so the icon's tint and the stored
// readiness change together. Without a video service the badge counts as ready and never pulses.
void EventPassMilestoneWidget::RefreshReadiness() {
    const auto* videos = _controller ? _controller->Videos() : nullptr;
    _lastVideoReady = !videos || videos->HasVideo();
    _shown.rvNotReady = _shown.rvBadge && !_lastVideoReady;
    auto* icon = _parts.rvIcon;
    if (!icon) return;
    if (!_shown.rvNotReady) {
        _notReadyPulse.Kill();
        icon->SetColor(_rvIconReadyColor);
        return;
    }
    // A pulse that already runs is left alone. Writing the colour again on every refresh would
    // overwrite the alpha the pulse is driving.
    if (_notReadyPulse.IsActive()) return;
    icon->SetColor(_rvNotReadyColor);
    if (auto* tweens = Tweens::Of(*this))
        _notReadyPulse = Tweens::GraphicAlpha(*tweens, *icon, _rvNotReadyPulseAlpha, _rvNotReadyPulseDuration)
                             .SetLoops(-1, Engine::LoopType::Yoyo)
                             .SetClock(Engine::TweenClock::Real);
}

void EventPassMilestoneWidget::Preview(bool premium) {
    // The lane is recorded before the checks below, so it names the last lane asked for even when
    // no tooltip appears.
    _lastPreview = premium ? "premium" : "free";
    // A lane that shows only its skin previews nothing: the skin is the preview.
    if (premium && _premiumShowsSkinOnly) return;
    auto* anchor = premium ? _parts.premiumAnchor : _parts.freeAnchor;
    auto* rect = anchor ? anchor->GetComponent<Engine::RectTransform>() : nullptr;
    if (_tooltip && rect && _granterService)
        _tooltip->Show(*rect, premium ? _milestone.PremiumRewards : _milestone.FreeRewards, *_granterService);
}

// A press first tries to claim; only when that is refused does it show what the tier holds. The
// same press thus serves reached and unreached tiers.
void EventPassMilestoneWidget::PressFree() {
    if (!_controller || _controller->TryClaimFree(_instanceId, _tierIndex, true)) return;
    Preview(false);
}

// Tries the outcomes in order and stops at the first that applies: claim the lane, start a video
// for it, shake the badge when a video is allowed but could not start, and otherwise preview the
// reward. Claiming must come first, so that a lane already open is never spent on a video.
void EventPassMilestoneWidget::PressPremium() {
    if (!_controller || !_service) return;
    if (_controller->TryClaimPremium(_instanceId, _tierIndex, true)) return;
    if (_controller->RequestPremiumRv(_instanceId, _tierIndex)) return;
    if (_service->CanWatchPremiumRv(_tierIndex)) {
        Shake(_parts.rvBadge, 20, 0.4f, Engine::TweenClock::Real); // no video ready yet
        RefreshReadiness();
        return;
    }
    Preview(true);
    // The lock shakes and the buy button is highlighted only for a tier that is reached but still
    // locked. For an unreached tier or an open lane the preview is the whole answer.
    if (_service->CurrentTierIndex() < _tierIndex || _service->IsPremiumTierUnlocked(_tierIndex)) return;
    Shake(_parts.lock, 35, 0.6f, Engine::TweenClock::Game);
    if (_requestPremiumHighlight) _requestPremiumHighlight();
}

// --- the festival popup ---

void FarmFestPopup::SetParts(Parts parts) { _parts = std::move(parts); }

void FarmFestPopup::Construct(EventPassController* controller, const EventPassConfig* config,
                              Levels::ITimeLimitedEventLevelsManager* eventLevels, Rewards::RewardGranterController* granter,
                              Frostmere::UI::PopupManager* popups, IPremiumLaneStore* premium) {
    _controller = controller;
    _config = config;
    _eventLevels = eventLevels;
    _granter = granter;
    _popups = popups;
    _premium = premium;
}

void FarmFestPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    Construct(&container.Resolve<EventPassController>(), &container.Resolve<EventPassConfig>(),
              &container.Resolve<Levels::ITimeLimitedEventLevelsManager>(),
              &container.Resolve<Rewards::RewardGranterController>(), &container.Resolve<Frostmere::UI::PopupManager>(),
              &container.Resolve<IPremiumLaneStore>());
    SetFestivalPopups(&container.Resolve<IFestivalPopups>());
    SetPreviews(&container.Resolve<Rewards::RewardPreviewTooltipWidget>(), &container.Resolve<Rewards::RewardGranterService>());
}

void FarmFestPopup::Awake() {
    PopupBase::Awake();
    if (auto* b = _parts.collectAll) _connections.push_back(b->_onClick.AddListener([this] { CollectAll(); }));
    if (auto* b = _parts.buyPremium) _connections.push_back(b->_onClick.AddListener([this] { BuyPremium(); }));
    if (auto* b = _parts.info) _connections.push_back(b->_onClick.AddListener([this] { ShowInfo(); }));
    if (auto* b = _parts.close) _connections.push_back(b->_onClick.AddListener([this] { Close(); }));
    // A real scroll of the track takes the preview away.
    if (auto* scroll = _parts.scroll)
        _connections.push_back(scroll->OnValueChanged.AddListener([this](Engine::Vector2) {
            const float y = _parts.content ? _parts.content->AnchoredPosition().y : 0;
            // The distance is measured from where the last real scroll was noticed, not from the
            // previous event, so slow drift adds up. If the threshold were 20, steps of 8, 8 and 8
            // would hide the preview on the third, at 24.
            if (std::abs(y - _lastScrollY) <= _hardScrollThreshold) return;
            _lastScrollY = y;
            if (_tooltip) _tooltip->Hide();
        }));
    // Leaving the event level waits for two things, the end of this hide animation and
    // FinishWindow, which may come in either order. Each one notes its part and then asks
    // TryReturnToNormalGame.
    _connections.push_back(OnHideComplete.Add([this] {
        _hasFinishedHideAnimation = true;
        TryReturnToNormalGame();
    }));
}

void FarmFestPopup::OnDestroy() {
    _connections.clear();
    _stateChanged.Release();
    _premiumUnlocked.Release();
    _timeLeft.Kill();
    _highlight.Kill();
    _scroll.Kill();
    PopupBase::OnDestroy();
}

// The mode has to be set before Show, because OnShow and Refresh read it. Whether the player was
// in the event level is noted now, since it is needed only after the window has closed and the
// last chance has been answered.
void FarmFestPopup::ShowEnded() {
    _isEndedMode = true;
    _wasEventActiveWhenEnded = _eventLevels && _eventLevels->IsEventActive();
    Show("auto");
}

// Only leaves a note; OnShown plays the particles once the popup has fully appeared, and clears
// the note.
void FarmFestPopup::ShowCompleted() {
    _playCompletedParticleOnShown = true;
    Show("auto");
}

// Prepares one showing: picks the service, decides whether this is an ended window, builds or
// rebinds the track, then subscribes, refreshes and scrolls. The mode must be settled before
// Refresh, which dresses the collect button by it.
void FarmFestPopup::OnShow() {
    PopupBase::OnShow();
    _hasFinishedHideAnimation = false;
    // The labels and colour are read on the first showing only, before Refresh replaces them with
    // a price or the continue look. They are what Refresh later goes back to.
    if (!_capturedDefaults) {
        _capturedDefaults = true;
        if (_parts.buyPremiumLabel) _defaultBuyLabel = _parts.buyPremiumLabel->GetText();
        if (_parts.collectAllLabel) _defaultCollectLabel = _parts.collectAllLabel->GetText();
        if (_parts.collectAllFace) _defaultCollectColor = _parts.collectAllFace->GetColor();
    }
    _service = _controller && _config ? _controller->GetService(_config->EventId()) : nullptr;
    if (!_service) return;
    // A pass that finished early without ShowEnded being called is turned into an ended window
    // here, with the same two fields set as there.
    if (!_isEndedMode && _controller->TryTakeOverEarlyFinish(_config->EventId())) {
        _isEndedMode = true;
        _wasEventActiveWhenEnded = _eventLevels && _eventLevels->IsEventActive();
    }
    const auto& milestones = _service->Milestones();
    // The track is built once and kept. Later showings take the other branch, which gives the
    // cells the current service but does not rebuild their rewards or thresholds.
    if (!_isBuilt && _parts.holder && _parts.makeCell) {
        _isBuilt = true;
        if (auto* group = _parts.holder->GetComponent<Engine::VerticalLayoutGroup>(); group && _firstRewardSpacer > 0) {
            auto padding = group->Padding();
            // The spacer is added to the group's own top padding. It belongs in the branch that
            // runs once, as a second pass would push the rows down again. ScrollPosition reads the
            // same padding back.
            padding.top += Tweens::RoundHalfEven(_firstRewardSpacer);
            group->SetPadding(padding);
        }
        for (int i = 0; i < static_cast<int>(milestones.size()); ++i) {
            auto& cell = _parts.makeCell(*_parts.holder, i);
            cell.Setup(
                _config->EventId(), i, milestones[static_cast<std::size_t>(i)], _service, _controller, [this] { Highlight(); },
                _config, _granterService, _tooltip);
            _cells.push_back(&cell);
        }
    } else {
        // The service is fetched anew on each showing, so the kept cells must be handed it before
        // the refresh below reads from them.
        for (auto* cell : _cells) cell->Rebind(_service);
    }
    SetShown(_parts.endedBanner, _isEndedMode);
    if (_parts.info) SetShown(&_parts.info->GetGameObject(), !_isEndedMode);
    _stateChanged = _service->OnStateChanged().Add([this] { Refresh(); });
    Refresh();
    ScrollToFirstReward();
    // Written at once because the repeating call below first fires after a second; until then the
    // label would show the text of the last showing.
    WriteTimeLeft();
    if (auto* tweens = Tweens::Of(*this)) {
        _timeLeft.Kill();
        _timeLeft = tweens->DelayedCall(1.0f, [this] { WriteTimeLeft(); }).SetLoops(-1);
    }
}

void FarmFestPopup::OnShown() {
    PopupBase::OnShown();
    if (!_playCompletedParticleOnShown) return;
    // Cleared before playing, so the next ordinary opening does not celebrate again.
    _playCompletedParticleOnShown = false;
    for (auto* particles : _parts.completedParticles) {
        if (!particles) continue;
        // Stopped and emptied first, so a system that is still running starts over instead of
        // playing on from where it was.
        particles->Stop(true);
        particles->Clear();
        particles->Play();
    }
}

// Works out the scroll offset that brings the target row near the top. With a top padding of 40,
// rows of 200 and a margin of 20, row 3 gives 40 + 600 - 20 = 620. With ten rows and a viewport of
// 1000 the furthest offset is 2040 - 1000 = 1040, so row 9 at 1820 is held to 1040.
float FarmFestPopup::ScrollPosition() const {
    if (!_parts.content || _cells.empty()) return 0;
    // The rows are fixed-height and laid out top first, under the spacer.
    auto* padding = _parts.holder ? _parts.holder->GetComponent<Engine::VerticalLayoutGroup>() : nullptr;
    const float top = padding ? static_cast<float>(padding->Padding().top) : 0;
    const float target = top + static_cast<float>(ScrollTarget()) * _parts.rowHeight - _scrollToRewardTopMargin;
    // The rows' computed height is the lower bound, so a content rect that is still shorter than
    // its rows does not cut the scroll short.
    const float contentHeight = std::max(_parts.content->LocalRect().height,
                                         top + static_cast<float>(_cells.size()) * _parts.rowHeight);
    auto* viewport = _parts.content->GetGameObject().GetTransform().Parent();
    auto* viewRect = viewport ? viewport->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
    const float viewHeight = viewRect ? viewRect->LocalRect().height : 0;
    // The inner max keeps the upper bound from falling below zero when the content is shorter than
    // the viewport; clamp must not be given a high bound under its low one.
    return std::clamp(target, 0.0f, std::max(0.0f, contentHeight - viewHeight));
}

// Starts each showing at the top and glides to the target, resetting the mark from which a hard
// scroll is measured. Without a tween manager it jumps to the same place.
void FarmFestPopup::ScrollToFirstReward() {
    if (!_parts.content || _cells.empty()) return;
    _scroll.Kill();
    auto pos = _parts.content->AnchoredPosition();
    pos.y = 0;
    _parts.content->SetAnchoredPosition(pos);
    _lastScrollY = 0;
    auto to = pos;
    to.y = ScrollPosition();
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        _parts.content->SetAnchoredPosition(to);
        return;
    }
    _scroll = Tweens::Anchored(*tweens, *_parts.content, to, _scrollToRewardDuration)
                  .SetEase(_scrollToRewardEase)
                  .SetDelay(_scrollToRewardDelay)
                  .SetClock(Engine::TweenClock::Game);
}

void FarmFestPopup::WriteTimeLeft() {
    if (!_parts.timeLeft || !_controller || !_config) return;
    const double seconds = _controller->GetTimeRemainingSeconds(_config->EventId());
    _parts.timeLeft->SetText(seconds > 0 ? Utility::TimeFormatting::FormatTopTwoDHM(std::chrono::duration<double>(seconds))
                                         : "Finished");
}

// Counts lanes, not tiers. With the current index at 1, tier 0 with only its premium lane
// claimable and tier 1 with both lanes open to claim give 3. An index below zero gives 0.
int FarmFestPopup::CollectableCount() const {
    if (!_service) return 0;
    int n = 0;
    for (int i = 0; i <= _service->CurrentTierIndex(); ++i)
        n += (_service->IsFreeClaimed(i) ? 0 : 1) + (_service->IsPremiumClaimable(i) ? 1 : 0);
    return n;
}

// Picks the row worth seeing first: the lowest reached tier with something to claim, then the
// lowest tier that can be opened by a video, then the next tier to reach. With tiers up to 6
// reached, all claimed and no video to watch, that is row 7. A finished pass goes back to row 0.
int FarmFestPopup::ScrollTarget() const {
    if (!_service || _cells.empty()) return 0;
    int target = -1;
    for (int i = 0; i <= _service->CurrentTierIndex() && target < 0; ++i)
        if (!_service->IsFreeClaimed(i) || _service->IsPremiumClaimable(i)) target = i;
    for (int i = 0; i < static_cast<int>(_cells.size()) && target < 0; ++i)
        if (_service->CanWatchPremiumRv(i)) target = i;
    if (target < 0) target = _service->IsFullyCompleted() ? 0 : std::max(0, _service->CurrentTierIndexPlusOne());
    // The next tier may lie past the last built row, so the result is held within the cells. The
    // early return on an empty track keeps the upper bound from being -1.
    return std::clamp(target, 0, static_cast<int>(_cells.size()) - 1);
}

// The single place that rewrites the open popup. The cells do not listen to the service
// themselves; this popup's one subscription reaches them through the loop at the end.
void FarmFestPopup::Refresh() {
    if (!_service) return;
    const auto points = std::to_string(_service->Points());
    for (auto* text : _parts.progressTexts)
        if (text) text->SetText(points);
    SetFillFraction(_parts.progressFill, _service->ProgressFraction());
    const int n = CollectableCount();
    if (_parts.collectAll) {
        // In an ended window the button stays even with nothing left to collect, because it then
        // serves as the continue button that closes the window.
        SetShown(&_parts.collectAll->GetGameObject(), n > 0 || _isEndedMode);
        _parts.collectAll->SetInteractable(n > 0 || _isEndedMode);
    }
    const bool continueLook = _isEndedMode && n == 0;
    if (_parts.collectAllLabel) _parts.collectAllLabel->SetText(continueLook ? _continueLabel : _defaultCollectLabel);
    if (_parts.collectAllFace) _parts.collectAllFace->SetColor(continueLook ? _continueButtonColor : _defaultCollectColor);
    if (_parts.description) {
        const auto& m = _service->Milestones();
        // The test for a finished pass also protects the index below: past the last tier there is
        // no next milestone to read. Otherwise the text tells the points still missing, so a
        // threshold of 500 with 420 points gives 80, and never less than 0.
        if (m.empty() || _service->IsFullyCompleted()) _parts.description->SetText(_descriptionAllUnlocked);
        else
            _parts.description->SetText(Format(
                _descriptionFormat,
                std::to_string(std::max<std::int64_t>(
                    0, static_cast<std::int64_t>(m[static_cast<std::size_t>(_service->CurrentTierIndexPlusOne())].Threshold) -
                           _service->Points()))));
    }
    // The controller needs no check here: the service was obtained through it, so a set service
    // means a set controller.
    const bool premiumLeft = _controller->HasPremiumLeftToBuy(_config->EventId());
    if (_parts.buyPremium) {
        SetShown(&_parts.buyPremium->GetGameObject(), premiumLeft);
        _parts.buyPremium->SetInteractable(premiumLeft);
    }
    if (premiumLeft && _parts.buyPremiumLabel) {
        // An empty price means the store has none to give, and the label found on the first
        // showing is used instead.
        const std::string price = _premium ? _premium->PriceText() : std::string();
        _parts.buyPremiumLabel->SetText(price.empty() ? _defaultBuyLabel : price);
    }
    for (auto* cell : _cells) cell->Refresh();
}

// Claims every reached lane without asking the granter in between; the callers have it check the
// pending rewards once, after the whole batch. Lanes already claimed are passed over, so calling
// it twice in one closing is harmless.
void FarmFestPopup::ClaimAllQueued() {
    if (!_service || !_controller) return;
    const std::string& id = _config->EventId();
    // Read once, so both passes cover the same tiers even though the claims change the service's
    // state.
    const int reached = _service->CurrentTierIndex();
    for (int i = 0; i <= reached; ++i)
        if (!_service->IsFreeClaimed(i)) _controller->TryClaimFree(id, i, false);
    for (int i = 0; i <= reached; ++i)
        if (_service->IsPremiumClaimable(i)) _controller->TryClaimPremium(id, i, false);
}

void FarmFestPopup::CollectAll() {
    ClaimAllQueued();
    // An ended window leaves the granter to the closing path: OnHide goes through EndedClose to
    // FinishWindow, which does that check itself.
    if (_isEndedMode) {
        Close();
        return;
    }
    if (_granter) _granter->CheckPendingRewards({}, {}, true, false);
}

void FarmFestPopup::BuyPremium() {
    // The tag tells a purchase from this popup apart from one made in the last-chance popup, which
    // uses its own.
    if (_premium) _premium->Buy("farmfest_rewards_lane");
}

void FarmFestPopup::ShowInfo() {
    if (!_festivalPopups || !_config) return;
    if (auto* intro = _festivalPopups->Intro(_config->GetIntroPopupId())) intro->ShowOnTop("main_screen_button", false);
}

// Handed to each cell as its answer to a press on a locked tier that is already reached. An
// earlier punch is killed first, so quick presses do not pile up on the button.
void FarmFestPopup::Highlight() {
    auto* tweens = Tweens::Of(*this);
    if (!tweens || !_parts.buyPremium) return;
    _highlight.Kill();
    _highlight = Tweens::PunchRotation(*tweens, _parts.buyPremium->GetGameObject(), 15, 0.5f);
}

// Stops what only a visible popup needs. The ended path runs last, because it may open the
// last-chance popup on top of a window that has already let go of its own subscription.
void FarmFestPopup::OnHide() {
    PopupBase::OnHide();
    if (_tooltip) _tooltip->Hide();
    _stateChanged.Release();
    _timeLeft.Kill();
    if (_isEndedMode) EndedClose();
}

// Ends the festival once the window is closed: claims what is left, then offers the premium
// rewards the player is about to lose if the lane was never bought. FinishWindow follows at once,
// or waits for the player's answer.
void FarmFestPopup::EndedClose() {
    // Cleared first, so one ended showing runs this path only once and the next opening is an
    // ordinary one.
    _isEndedMode = false;
    if (!_service || !_controller) return;
    ClaimAllQueued();
    if (!_service->PremiumUnlocked()) {
        std::vector<Rewards::LiveOpsReward> left;
        // Lists the premium rewards of reached tiers that are still unclaimed. With tiers 0 to 3
        // reached and tier 1 opened by videos and claimed, the offer holds tiers 0, 2 and 3.
        for (int i = 0; i <= _service->CurrentTierIndex(); ++i)
            if (!_service->IsPremiumClaimed(i))
                left.push_back(_service->Milestones()[static_cast<std::size_t>(i)].PremiumRewards);
        if (!left.empty()) {
            auto* leaving = _festivalPopups ? _festivalPopups->Leaving(_config->LeavingPopupId()) : nullptr;
            if (!leaving) {
                Engine::Log::Warning("[FarmFestPopup] LeavingPopupId '{}' didn't resolve to a registered FarmFestLeavingPopup - "
                                     "skipping the last-chance upsell.",
                                     _config->LeavingPopupId());
            } else {
                _waitingForLastChance = true;
                // Buying and declining are the two answers, and each ends the wait and goes on to
                // FinishWindow. The purchase has one step more: it claims the lanes it has just
                // opened, and must do so before the finish is acknowledged.
                _premiumUnlocked = _service->OnPremiumUnlocked().Add([this, leaving] {
                    _premiumUnlocked.Release();
                    _waitingForLastChance = false;
                    ClaimAllQueued();
                    leaving->Close();
                    FinishWindow();
                });
                leaving->ShowLastChance(left, [this] {
                    _premiumUnlocked.Release();
                    _waitingForLastChance = false;
                    FinishWindow();
                });
                // Leaves without finishing; until one of the two answers arrives, the festival
                // stays unacknowledged.
                return;
            }
        }
    }
    FinishWindow();
}

// Acknowledges the finish, arranges the way back to the normal game, and only then lets the
// granter look at the pending rewards, so everything claimed while closing is covered by that one
// check.
void FarmFestPopup::FinishWindow() {
    if (!_controller || !_config) return;
    _controller->AcknowledgeFinish(_config->EventId());
    // The note taken when the window was shown becomes a pending return and is cleared, so a later
    // window cannot reuse it.
    _returnToNormalGamePending = _wasEventActiveWhenEnded;
    _wasEventActiveWhenEnded = false;
    TryReturnToNormalGame();
    if (_granter) _granter->CheckPendingRewards({}, {}, false, false);
}

// Runs from two sides and acts on whichever comes second. Without a last chance, FinishWindow
// comes during the hide and the animation's end triggers the return; with one, the animation is
// long over and the answer triggers it. Clearing both flags makes the return happen once.
void FarmFestPopup::TryReturnToNormalGame() {
    if (!_returnToNormalGamePending || !_hasFinishedHideAnimation) return;
    _returnToNormalGamePending = false;
    _hasFinishedHideAnimation = false;
    if (_eventLevels) _eventLevels->BackToNormalGame();
}

// --- the intro ---

void FarmFestIntroPopup::SetParts(const Parts& parts) { _parts = parts; }

void FarmFestIntroPopup::Construct(EventPassController* controller, const EventPassConfig* config,
                                   Levels::ITimeLimitedEventLevelsManager* eventLevels, FarmFestV2::IFarmFestV2Gate* gate,
                                   const ::Frostmere::Customization::SkinsDatabase* skins) {
    _controller = controller;
    _config = config;
    _eventLevels = eventLevels;
    _gate = gate;
    _skins = skins;
}

void FarmFestIntroPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    Construct(&container.Resolve<EventPassController>(), &container.Resolve<EventPassConfig>(),
              &container.Resolve<Levels::ITimeLimitedEventLevelsManager>(), &container.Resolve<FarmFestV2::IFarmFestV2Gate>(),
              container.TryResolve<::Frostmere::Customization::SkinsDatabase>());
    // Pictures are optional, like the skins' catalogue: without them the intro shows its built-in
    // art, as OnShow does for a prize with no picture.
    _pictures = container.TryResolve<Frostmere::UI::ISkinPictures>();
}

void FarmFestIntroPopup::Awake() {
    PopupBase::Awake();
    if (auto* b = _parts.play) _connections.push_back(b->_onClick.AddListener([this] { Play(); }));
    if (auto* b = _parts.close) _connections.push_back(b->_onClick.AddListener([this] { Close(); }));
}

void FarmFestIntroPopup::OnDestroy() {
    _connections.clear();
    ReleasePicture();
    PopupBase::OnDestroy();
}

// The prize is the first skin in the last milestone's premium lane, and for a skin entry the
// amount carries the skin's id. Ids start at 0, so -1 stands for no prize and callers test for
// zero or more.
std::int32_t FarmFestIntroPopup::PrizeSkinId() const {
    if (!_config || _config->Milestones().empty()) return -1;
    for (const auto& e : _config->Milestones().back().PremiumRewards.Rewards)
        if (e.Type == RewardType::Skin) return e.Amount;
    return -1;
}

// Balances the Show made in OnShow. Resetting the id makes a second call do nothing, which matters
// because both hiding and destroying the popup come here.
void FarmFestIntroPopup::ReleasePicture() {
    if (_shownPicture >= 0 && _pictures) _pictures->Release(_shownPicture);
    _shownPicture = -1;
}

void FarmFestIntroPopup::OnHide() {
    PopupBase::OnHide();
    ReleasePicture();
}

void FarmFestIntroPopup::OnShow() {
    PopupBase::OnShow();
    const int reopen = _gate ? _gate->ReopenRuns() : 0;
    // Without a run count to tell of, the texts and the bar keep what they were built with; the
    // test also keeps the division below away from zero.
    if (reopen > 0) {
        if (_parts.reopenRuns) _parts.reopenRuns->SetText(Format(_reopenRunsFormat, std::to_string(reopen)));
        // The bar is an illustration, not the player's progress, and its example count is capped
        // by the real requirement: an example of 3 with only 2 runs needed reads "2/2" on a full
        // bar.
        const int done = std::min(_exampleRunsDone, reopen);
        if (_parts.runsCounter) _parts.runsCounter->SetText(fmt::format("{0}/{1}", done, reopen));
        SetFillFraction(_parts.runsFill, static_cast<float>(done) / static_cast<float>(reopen));
    }
    const std::int32_t prize = PrizeSkinId();
    if (_parts.skinName && prize >= 0) {
        const auto* skin = _skins ? _skins->Find(prize) : nullptr;
        _parts.skinName->SetText(skin ? skin->Name() : std::string("A NEW RIDER"));
    }
    // The prize skin's own picture; the rider icon stays for a skin without one.
    if (_parts.skinPicture) {
        // The picture of an earlier showing is let go before a new one is asked for, so the popup
        // holds at most one.
        ReleasePicture();
        auto texture = prize >= 0 && _pictures ? _pictures->Show(prize) : nullptr;
        // Remembered only when a texture came back, so ReleasePicture gives back nothing that was
        // not received.
        if (texture) _shownPicture = prize;
        _parts.skinPicture->SetTexture(texture);
        _parts.skinPicture->GetGameObject().SetActive(texture != nullptr);
        // Art and picture take turns in the same place: exactly one of the two is active,
        // depending on whether the prize has a texture.
        if (_parts.art) _parts.art->SetActive(texture == nullptr);
    }
}

// Closes in every case, but loads the level only when the player is not already in the event, so
// replaying the intro from inside the festival is just a way to read it.
void FarmFestIntroPopup::Play() {
    Close();
    if (!_config || !_eventLevels || _eventLevels->IsEventActive()) return;
    // The cycle number is part of the run's key; when the pass has no service yet, cycle 0 is
    // used.
    const auto* service = _controller ? _controller->GetService(_config->EventId()) : nullptr;
    _eventLevels->LoadEventLevel(EventPassController::RunKey(_config->EventId(), service ? service->EventCycleNumber() : 0),
                                 _config->EventUpgrades(), _config->EventSceneName(), _config->EventMusic());
}

// --- the last chance ---

void FarmFestLeavingPopup::SetParts(const Parts& parts) { _parts = parts; }

void FarmFestLeavingPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    Construct(&container.Resolve<IPremiumLaneStore>());
}

void FarmFestLeavingPopup::Wire(const Panel& panel, std::string& defaultLabel) {
    // Read on waking, before OnShow can put a price over it, so the built label is still there for
    // a store that gives no price.
    if (panel.buyPremiumLabel) defaultLabel = panel.buyPremiumLabel->GetText();
    if (auto* b = panel.buyPremium)
        _connections.push_back(b->_onClick.AddListener([this] {
            if (_premium) _premium->Buy("farmfest_last_chance");
        }));
    if (auto* b = panel.noThanks) _connections.push_back(b->_onClick.AddListener([this] { NoThanks(); }));
}

void FarmFestLeavingPopup::Awake() {
    PopupBase::Awake();
    if (_parts.singleRow) _parts.singleRow->SetWiggle(true);
    Wire(_parts.single, _defaultSingleBuyLabel);
    Wire(_parts.multi, _defaultMultiBuyLabel);
}

void FarmFestLeavingPopup::OnDestroy() {
    _connections.clear();
    PopupBase::OnDestroy();
}

// Grows the pool until the index exists and then hands out the kept row: with two rows in the
// pool, asking for index 3 makes two more. Returns null when there is no holder or factory, and
// the caller stops filling there.
RewardRow* FarmFestLeavingPopup::TakeRow(std::size_t index) {
    while (_pool.size() <= index) {
        if (!_parts.rowsHolder || !_parts.makeRow) return nullptr;
        RewardRow& row = _parts.makeRow(*_parts.rowsHolder);
        row.SetWiggle(true);
        _pool.emplace_back(&row);
    }
    return _pool[index].Get();
}

// One group shows on the single panel; several fill the multi panel's list, every one of them.
void FarmFestLeavingPopup::ShowLastChance(const std::vector<Rewards::LiveOpsReward>& groups, std::function<void()> onNoThanks) {
    // Fills one of the two panels, then shows the popup. The callback replaces any earlier one and
    // runs when the player declines. An empty list would take the multi panel, but EndedClose
    // calls this only with at least one group.
    _onNoThanks = std::move(onNoThanks);
    _shownRows = 0;
    _single = groups.size() == 1;
    SetShown(_parts.single.container, _single);
    SetShown(_parts.multi.container, !_single);
    // The pool keeps the rows of earlier offers, so all are hidden first; a list of two after a
    // list of five would otherwise leave three old rows standing.
    for (auto& row : _pool)
        if (row) SetShown(&row->GetGameObject(), false);
    if (_single) {
        if (auto* row = _parts.singleRow) {
            row->Setup(groups.front());
            row->ShowPlusSign(false);
            ++_shownRows;
        }
    } else {
        for (std::size_t i = 0; i < groups.size(); ++i) {
            RewardRow* row = TakeRow(i);
            if (!row) break;
            // Sending each row to the end in turn puts the rows in the order of the groups,
            // whatever order the pool left them in.
            row->GetGameObject().SetAsLastSibling();
            SetShown(&row->GetGameObject(), true);
            row->Setup(groups[i]);
            // The plus sign joins a row to the one above it, so the first row goes without.
            row->ShowPlusSign(i > 0);
            ++_shownRows;
        }
    }
    const Panel& panel = _single ? _parts.single : _parts.multi;
    if (panel.description) panel.description->SetText(Format(_descriptionFormat, std::to_string(groups.size())));
    Show("auto");
}

void FarmFestLeavingPopup::OnShow() {
    PopupBase::OnShow();
    const std::string price = _premium ? _premium->PriceText() : std::string();
    if (_parts.single.buyPremiumLabel) _parts.single.buyPremiumLabel->SetText(price.empty() ? _defaultSingleBuyLabel : price);
    if (_parts.multi.buyPremiumLabel) _parts.multi.buyPremiumLabel->SetText(price.empty() ? _defaultMultiBuyLabel : price);
}

// The callback is taken out and cleared before anything else runs, so a second press finds none
// and the festival cannot be finished twice. Closing comes first, so the callback starts with this
// popup already on its way out.
void FarmFestLeavingPopup::NoThanks() {
    auto done = std::move(_onNoThanks);
    _onNoThanks = {};
    Close();
    if (done) done();
}

// --- the festival panel on the event hill ---

void FarmFestMiniMilestoneWidget::Setup(int tierIndex, const MilestoneReward& milestone, Core::IEventPassService* service) {
    _tierIndex = tierIndex;
    _milestone = milestone;
    _service = service;
    if (_parts.threshold) _parts.threshold->SetText(std::to_string(milestone.Threshold));
}

// Goes by the reached flag set from ShowPoints rather than by the live index, so a marker lights
// up only when the displayed points pass it.
void FarmFestMiniMilestoneWidget::ApplyState() {
    State state = State::Unreached;
    if (_isReached && _service) {
        const bool freeLeft = !_service->IsFreeClaimed(_tierIndex);
        // A locked premium lane does not hold the marker open: with the free reward claimed and
        // the lane locked the tier counts as claimed, and it can be claimed again once the lane is
        // opened.
        const bool premiumLeft = _service->IsPremiumTierUnlocked(_tierIndex) && !_service->IsPremiumClaimed(_tierIndex);
        state = freeLeft || premiumLeft ? State::CanClaim : State::Claimed;
    }
    _state = state;
    SetShown(_parts.unreached, state == State::Unreached);
    SetShown(_parts.canClaim, state == State::CanClaim);
    SetShown(_parts.claimed, state == State::Claimed);
}

// The festival's panel on the event hill's menu, beside the store button.
FarmFestMainWidget& FarmFestMainWidget::Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& m) {
    using Frostmere::UI::ScreenKit;
    namespace Palette = Frostmere::UI::Palette;
    constexpr Engine::Vector2 Top{0.5f, 1}, Center{0.5f, 0.5f}, TopRight{1, 1}, TopLeft{0, 1}, Left{0, 0.5f}, BottomRight{1, 0};
    auto& root = kit.Rect(m, "FarmFestPanel");
    ScreenKit::Place(root, Top, {110, -250}, {440, 200}, {0.5f, 1});
    FarmFestMainWidget::Parts parts;
    auto& panel = kit.Pill(root, "Panel", {440, 200});
    panel.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 0, 0});
    if (auto* face = panel.GetComponent<Engine::Image>()) face->SetColor(Palette::Chip);
    parts.panel = &panel;
    auto& title = kit.Label(panel, "Title", "FARM FEST", 28, Palette::Gold);
    ScreenKit::Place(title.GetGameObject(), TopLeft, {20, -10}, {200, 36}, {0, 1});
    auto& time = kit.Label(panel, "TimeLeft", "", 24, Palette::Paper);
    ScreenKit::Place(time.GetGameObject(), TopRight, {-20, -12}, {180, 32}, {1, 1});
    parts.timeLeftText = &time;
    auto& icon = kit.Icon(panel, "Icon", "snowflake", {54, 54}, Palette::Gold);
    ScreenKit::Place(icon.GetGameObject(), Left, {46, 6}, {54, 54});
    parts.currencyIconRect = icon.GetRectTransform();
    auto& points = kit.Label(panel, "Points", "0", 30, Palette::Paper);
    ScreenKit::Place(points.GetGameObject(), Left, {46, -40}, {90, 34});
    parts.progressText = &points;
    auto& back = kit.Icon(panel, "Bar", "pill", {300, 18}, Palette::PaperShade);
    back.SetPreserveAspect(false);
    ScreenKit::Place(back.GetGameObject(), Center, {40, 6}, {300, 18});
    auto& fill = kit.Icon(back.GetGameObject(), "Fill", "pill", {300, 18}, Palette::Gold);
    fill.SetPreserveAspect(false);
    // With both anchors at the left edge and zero offsets, the fill starts with no width. From
    // then on the right anchor alone sets it, which is what SetFillFraction relies on.
    fill.GetRectTransform()->SetAnchorMin({0, 0});
    fill.GetRectTransform()->SetAnchorMax({0, 1});
    fill.GetRectTransform()->SetOffsetMin({0, 0});
    fill.GetRectTransform()->SetOffsetMax({0, 0});
    parts.progressFill = fill.GetRectTransform();
    // One marker a tier at its end of the bar; every fifth says its points.
    constexpr int Markers = 25;
    for (int i = 0; i < Markers; ++i) {
        auto& marker = kit.Rect(back.GetGameObject(), "Tier" + std::to_string(i + 1));
        auto* rect = marker.GetComponent<Engine::RectTransform>();
        // An even first spacing: marker 5 of 25 sits at 0.2. Bind spaces them again by the pass's
        // real number of tiers.
        const float x = static_cast<float>(i + 1) / static_cast<float>(Markers);
        rect->SetAnchorMin({x, 0.5f});
        rect->SetAnchorMax({x, 0.5f});
        rect->SetSizeDelta({14, 14});
        FarmFestMiniMilestoneWidget::Parts mp;
        mp.unreached = &kit.Icon(marker, "Unreached", "circle", {12, 12}, Palette::Ink).GetGameObject();
        mp.canClaim = &kit.Icon(marker, "CanClaim", "circle", {16, 16}, Palette::Orange).GetGameObject();
        mp.claimed = &kit.Icon(marker, "Claimed", "circle", {14, 14}, Palette::Green).GetGameObject();
        if ((i + 1) % 5 == 0) {
            auto& label = kit.Label(marker, "Threshold", "", 18, Palette::PaperShade);
            ScreenKit::Place(label.GetGameObject(), Center, {0, -24}, {60, 24});
            mp.threshold = &label;
        }
        auto& widget = marker.AddComponent<FarmFestMiniMilestoneWidget>();
        widget.SetParts(mp);
        // A marker's place in this list is its tier index; Bind pairs it with the milestone at the
        // same position.
        parts.markers.push_back(&widget);
    }
    auto& open = kit.Button(panel, "Rewards", "Rewards", Palette::Green, Palette::GreenShade, {170, 56}, 26);
    ScreenKit::Place(open.GetGameObject(), BottomRight, {-20, 14}, {170, 56}, {1, 0});
    parts.openPopupButton = &open;
    parts.rewardsButtonText = open.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    parts.canvasRoot = &m;
    parts.sprites = kit.Sprites();
    // Only the inner panel is hidden. The widget sits on the root, which stays active, so it can
    // go on hearing events and show the panel when the festival starts.
    panel.SetActive(false);
    auto& widget = root.AddComponent<FarmFestMainWidget>();
    widget.SetParts(std::move(parts));
    return widget;
}

void FarmFestMainWidget::Construct(EventPassController* controller, const EventPassConfig* config,
                                   Frostmere::UI::PopupManager* popups, Rewards::IRewardFlights* flights,
                                   const Levels::ITimeLimitedEventLevelsManager* eventLevels) {
    _controller = controller;
    _config = config;
    _popups = popups;
    _flights = flights;
    _eventLevels = eventLevels;
    // The event may already be running when the dependencies arrive, and no started event would
    // follow, so the state is checked right away.
    Evaluate();
}

void FarmFestMainWidget::Inject(Engine::Container& container) {
    Construct(&container.Resolve<EventPassController>(), &container.Resolve<EventPassConfig>(),
              &container.Resolve<Frostmere::UI::PopupManager>(), &container.Resolve<Rewards::IRewardFlights>(),
              &container.Resolve<Levels::ITimeLimitedEventLevelsManager>());
    SetFestivalPopups(&container.Resolve<IFestivalPopups>());
}

void FarmFestMainWidget::Awake() {
    if (auto* b = _parts.openPopupButton) _connections.push_back(b->_onClick.AddListener([this] { OpenPopup(); }));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(
        this, std::function<void(const GameStateChangedEvent&)>([this](const GameStateChangedEvent& e) {
            // Points are earned in runs, so coming back to the menu is the moment to show the
            // gain. A first bind already checks for it; the call below serves a panel that stayed
            // bound, and does nothing while a flight is under way.
            if (e.state != GameState::Menu) return;
            Evaluate();
            if (_isBound) CheckPendingFeedback();
        })));
    auto ofMine = [this](const std::string& id) { return _config && id == _config->EventId(); };
    _connections.push_back(EventBus<EventPassStartedEvent>::Register(
        this, std::function<void(const EventPassStartedEvent&)>([this, ofMine](const EventPassStartedEvent& e) {
            if (ofMine(e.instanceId)) Evaluate();
        })));
    _connections.push_back(EventBus<EventPassEndedEvent>::Register(
        this, std::function<void(const EventPassEndedEvent&)>([this, ofMine](const EventPassEndedEvent& e) {
            if (ofMine(e.instanceId)) Evaluate();
        })));
}

void FarmFestMainWidget::OnDestroy() {
    _connections.clear();
    Unbind();
}

// The panel shows only while the pass is active and the player is in the event levels. Binding
// follows the change of that answer, so repeated calls neither subscribe twice nor release twice.
void FarmFestMainWidget::Evaluate() {
    const bool visible = _controller && _config && _controller->IsEventActive(_config->EventId()) && _eventLevels &&
                         _eventLevels->IsEventActive();
    SetShown(_parts.panel, visible);
    if (visible && !_isBound) Bind();
    else if (!visible && _isBound) Unbind();
}

void FarmFestMainWidget::Bind() {
    _service = _controller->GetService(_config->EventId());
    // Leaves the widget unbound, so the next Evaluate tries again.
    if (!_service) return;
    _isBound = true;
    const auto& milestones = _service->Milestones();
    // The markers built and the tiers configured may differ in number: with 25 markers and 10
    // tiers, the last 15 are hidden.
    const std::size_t markers = std::min(milestones.size(), _parts.markers.size());
    for (std::size_t i = 0; i < _parts.markers.size(); ++i) {
        auto* marker = _parts.markers[i];
        if (!marker) continue;
        SetShown(&marker->GetGameObject(), i < markers);
        if (i >= markers) continue;
        marker->Setup(static_cast<int>(i), milestones[i], _service);
        // The bar is one equal segment a tier: each marker sits at its segment's end.
        if (auto* rect = marker->GetGameObject().GetComponent<Engine::RectTransform>()) {
            // Dividing by the number of tiers puts a marker where its equal segment ends: of 10
            // tiers, the third sits at 0.3.
            const float x = static_cast<float>(i + 1) / static_cast<float>(milestones.size());
            rect->SetAnchorMin({x, rect->AnchorMin().y});
            rect->SetAnchorMax({x, rect->AnchorMax().y});
        }
    }
    // The first bind shows the live points at once. A later one starts from the total last
    // displayed, so the check below finds the difference and lets it fly in.
    ShowPoints(_hasBoundOnce ? _displayedPoints : _service->Points());
    _hasBoundOnce = true;
    // Redraws with the displayed points, not the live ones. A claim thus updates marks and button
    // immediately, while newly earned points wait for their flight.
    _stateChanged = _service->OnStateChanged().Add([this] { ShowPoints(_displayedPoints); });
    CheckPendingFeedback();
    WriteTimeLeft();
    if (auto* tweens = Tweens::Of(*this)) {
        _timeLeft.Kill();
        _timeLeft = tweens->DelayedCall(1.0f, [this] { WriteTimeLeft(); }).SetLoops(-1);
    }
}

// Keeps the displayed total, from which the next Bind carries on. Cancelling the feedback makes
// the callbacks of icons still in the air do nothing.
void FarmFestMainWidget::Unbind() {
    _isBound = false;
    _stateChanged.Release();
    CancelFeedback();
    _timeLeft.Kill();
}

void FarmFestMainWidget::WriteTimeLeft() {
    if (!_parts.timeLeftText || !_controller || !_config) return;
    const double seconds = _controller->GetTimeRemainingSeconds(_config->EventId());
    _parts.timeLeftText->SetText(seconds > 0 ? Utility::TimeFormatting::FormatTopTwoDHM(std::chrono::duration<double>(seconds))
                                             : "Finished");
}

const std::string& FarmFestMainWidget::RewardsButtonLabel() const {
    static const std::string none;
    return _parts.rewardsButtonText ? _parts.rewardsButtonText->GetText() : none;
}

// Draws the whole panel as it would stand at the given points, asking the service for the fraction
// and tier of that total. This lets the flight step the bar and markers up gradually.
void FarmFestMainWidget::ShowPoints(std::int32_t points) {
    _displayedPoints = points;
    if (!_service) return;
    if (_parts.progressText) _parts.progressText->SetText(std::to_string(points));
    SetFillFraction(_parts.progressFill, _service->CalculateProgressFraction(points));
    const int reachedTier = _service->CalculateTierIndex(points);
    for (auto* marker : _parts.markers) {
        if (!marker || !marker->GetGameObject().ActiveSelf()) continue;
        // The reached flag must be set before the state is applied, because ApplyState reads it.
        marker->SetReached(reachedTier >= marker->TierIndex());
        marker->ApplyState();
    }
    bool collect = false;
    // The button says there is something to collect only for tiers reached at the displayed total,
    // so its label does not run ahead of the markers.
    for (int i = 0; i <= reachedTier && !collect; ++i) collect = !_service->IsFreeClaimed(i) || _service->IsPremiumClaimable(i);
    if (_parts.rewardsButtonText) _parts.rewardsButtonText->SetText(collect ? "Collect" : "Rewards");
}

// When no anchor was given, makes one at the centre of the canvas root and keeps it for later
// flights. Null means there is no root to put it under.
Engine::RectTransform* FarmFestMainWidget::FlightSource() {
    if (!_parts.flightSource && _parts.canvasRoot) {
        auto& rect = _parts.canvasRoot->CreateChild("FarmFestFlightSourceAnchor").AddComponent<Engine::RectTransform>();
        rect.SetAnchorMin({0.5f, 0.5f});
        rect.SetAnchorMax({0.5f, 0.5f});
        rect.SetSizeDelta({0, 0});
        rect.SetAnchoredPosition({0, 0});
        _parts.flightSource = &rect;
    }
    return _parts.flightSource;
}

// Each flight remembers the number it started with; raising the number turns all earlier callbacks
// into strangers that return at once.
void FarmFestMainWidget::CancelFeedback() {
    ++_flight;
    _isFeedbackPlaying = false;
}

// Compares the live points with the displayed ones and flies icons for a gain. A total that fell
// has nothing to fly and snaps into place, as does a gain when an anchor or the flight service is
// absent.
void FarmFestMainWidget::CheckPendingFeedback() {
    if (!_isBound || !_service || _isFeedbackPlaying) return;
    const std::int32_t live = _service->Points();
    if (live == _displayedPoints) return;
    if (live < _displayedPoints) {
        ShowPoints(live);
        return;
    }
    auto* source = FlightSource();
    if (!source || !_parts.currencyIconRect || !_flights) {
        Engine::Log::Warning(
            "[FarmFestMainWidget] Flight anchors not assigned - skipping feedback animation, snapping to live state.");
        ShowPoints(live);
        return;
    }
    // Must come before the flight number is read below: it raises the number, and a number read
    // earlier would make this flight's own callbacks return without doing anything.
    CancelFeedback();
    const std::int32_t start = _displayedPoints, difference = live - start;
    Currency* currency = _config ? _config->EventCurrency() : nullptr;
    // At least one icon flies and at most the set limit, unless that limit is itself below one:
    // with a limit of 12, a wish for 40 gives 12 and a wish for 0 gives 1.
    const int icons = std::max(1, std::min(currency ? currency->GetCountToSpawn(difference) : 1, _maxFlightIcons));
    const int flight = _flight;
    _isFeedbackPlaying = true;
    // Shared by the copies of the callback, so every landing icon counts on the same number.
    auto landed = std::make_shared<int>(0);
    Rewards::FlightOptions options;
    options.iconScale = _flightIconScale;
    options.holdDuration = _flightHoldDuration;
    options.callbackPerObject = [this, alive = std::weak_ptr<bool>(_alive), flight, landed, start, difference, icons] {
        // The life token is asked first, because reading the flight number already needs this
        // widget. The number then turns away icons of a flight that was cancelled.
        if (alive.expired() || flight != _flight) return;
        ++*landed;
        ShowPoints(start + Rewards::FlightMath::CounterStep(*landed, difference, icons));
        auto* tweens = Tweens::Of(*this);
        if (!tweens) return;
        if (_parts.progressText) {
            auto& label = _parts.progressText->GetGameObject();
            // Scale is set back to one before each punch, so icons landing in quick succession do
            // not build on a label that is still enlarged.
            label.GetTransform().SetLocalScale(Engine::Vector3(1.0f));
            Tweens::PunchScale(*tweens, label, Engine::Vector3(0.2f), 0.15f)
                .SetClock(Engine::TweenClock::Real)
                .SetTarget(Engine::Ref<Engine::Object>(&label));
        }
        auto& icon = _parts.currencyIconRect->GetGameObject();
        icon.GetTransform().SetLocalScale(Engine::Vector3(1.0f));
        Tweens::PunchScale(*tweens, icon, Engine::Vector3(0.25f), 0.3f)
            .SetClock(Engine::TweenClock::Real)
            .SetTarget(Engine::Ref<Engine::Object>(&icon));
    };
    options.finalCallback = [this, alive = std::weak_ptr<bool>(_alive), flight] {
        if (alive.expired() || flight != _flight) return;
        // Has to be cleared before the last call below, which returns at once while feedback is
        // marked as playing.
        _isFeedbackPlaying = false;
        // Settles on the live total, taking in points earned during the flight. The check that
        // follows finds work only if the points have changed again since.
        if (_service) ShowPoints(_service->Points());
        CheckCompletion();
        CheckPendingFeedback();
    };
    const Engine::Sprite* sprite = _parts.sprites && currency
                                       ? _parts.sprites->Find(currency->Icon().empty() ? "snowflake" : currency->Icon())
                                       : nullptr;
    _flights
        ->LaunchFlightAsync(sprite, *source, *_parts.currencyIconRect, icons, std::move(options),
                            Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(this)))
        .Forget();
}

void FarmFestMainWidget::CheckCompletion() {
    // The service remembers that the popup was shown, so completion is celebrated once and not
    // after each later flight.
    if (!_service || !_controller || !_config || _service->HasShownCompletionPopup() || !_service->IsFullyCompleted()) return;
    auto* popup = _festivalPopups ? _festivalPopups->Festival(FarmFestPopup::Id) : nullptr;
    if (popup) popup->ShowCompleted();
    else {
        Engine::Log::Warning("[FarmFestMainWidget] PopupIds.FarmFest didn't resolve to a registered FarmFestPopup - opening "
                             "without the completion particle.");
        if (_popups) _popups->Enqueue(FarmFestPopup::Id, "main_screen_button");
    }
    // Marked on the fallback path too, where the popup is queued without its particles.
    _controller->MarkCompletionPopupShown(_config->EventId());
}

void FarmFestMainWidget::OpenPopup() {
    if (_popups) _popups->Enqueue(FarmFestPopup::Id, "main_screen_button");
}

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass::UI

namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2::UI {

namespace Tweens = Frostmere::UI::Tweens;

namespace {
void SetShown(Engine::GameObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}
// The search goes on behind the inserted text, so a replacement that contains the placeholder
// itself is not replaced again. The text searched for must not be empty.
void Replace(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
} // namespace

void FarmFestV2MenuButton::SetParts(Parts parts) { _parts = std::move(parts); }
// Wired as soon as it has its gate: the button sleeps inactive until the right panel shows it.
void FarmFestV2MenuButton::Inject(Engine::Container& container) { Construct(&container.Resolve<IFarmFestV2Gate>()); }

void FarmFestV2MenuButton::Construct(IFarmFestV2Gate* controller) {
    _controller = controller;
    // Everything below is wired once; a later call only exchanges the gate.
    if (_started) return;
    if (auto* b = _parts.eventButton) _connections.push_back(b->_onClick.AddListener([this] { Tap(); }));
    if (auto* b = _parts.homeButton)
        _connections.push_back(b->_onClick.AddListener([this] {
            if (_controller) _controller->LeaveFarmFest();
        }));
    if (auto* b = _parts.skipButton)
        _connections.push_back(b->_onClick.AddListener([this] {
            if (_controller) _controller->RequestSkip({});
        }));
    if (_controller) _connections.push_back(_controller->Updated().Add([this] { Refresh(); }));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(
        this, std::function<void(const GameStateChangedEvent&)>([this](const GameStateChangedEvent& e) {
            if (e.state == GameState::Menu) OnReturnToMenu();
        })));
    // The colours and the badge's position are read before the first Refresh can tint or move
    // them. A missing image still takes a place in the list, so both lists keep the same indexes.
    _tintOriginals.clear();
    for (auto* image : _parts.tintTargets) _tintOriginals.push_back(image ? image->GetColor() : Engine::Color{1, 1, 1, 1});
    if (auto* rect = _parts.lockBadge ? _parts.lockBadge->GetComponent<Engine::RectTransform>() : nullptr)
        _lockBadgeOriginalPosition = rect->AnchoredPosition();
    SetShown(_parts.bubble, false);
    _started = true;
    Refresh();
}

void FarmFestV2MenuButton::Start() {}

void FarmFestV2MenuButton::OnEnable() {
    if (!_started) return;
    // The disabled phase is not one in which the button shows, so the next Refresh sees a change
    // of phase and puts away a bubble left from before.
    _shownPhase = FarmFestV2Phase::Disabled;
    Refresh();
}

void FarmFestV2MenuButton::OnApplicationFocus(bool focus) {
    if (focus) OnEnable();
}

void FarmFestV2MenuButton::OnDisable() { StopBubble(); }

void FarmFestV2MenuButton::OnDestroy() {
    StopBubble();
    _connections.clear();
}

void FarmFestV2MenuButton::StopBubble() {
    // A killed sequence never reaches its last step, which hides the bubble, so it has to be
    // hidden here.
    _bubbleTween.Kill();
    SetShown(_parts.bubble, false);
}

bool FarmFestV2MenuButton::BubbleShown() const { return _parts.bubble && _parts.bubble->ActiveSelf(); }

const std::string& FarmFestV2MenuButton::BubbleText() const {
    static const std::string none;
    return _parts.bubbleText ? _parts.bubbleText->GetText() : none;
}

// Chooses a message by progress and fills in its placeholders. With one run left or none the
// last-run message wins, if there is one; otherwise the message with the highest starting share
// not above the current one is taken, whatever the order of the list. At 7 of 10, messages
// starting at 0, 0.5 and 0.8 give the one at 0.5.
std::string FarmFestV2MenuButton::ProgressText(int progress, int target) const {
    const int left = target - progress;
    std::string text;
    if (left <= 1 && !_lastRunMessage.empty()) text = _lastRunMessage;
    else {
        const float ratio = target < 1 ? 1.0f : static_cast<float>(progress) / static_cast<float>(target);
        const ProgressMessage* best = nullptr;
        for (const auto& m : _progressMessages)
            if (m.FromPercent <= ratio && (!best || m.FromPercent > best->FromPercent)) best = &m;
        if (best) text = best->Text;
    }
    Replace(text, "{progress}", std::to_string(progress));
    Replace(text, "{target}", std::to_string(target));
    Replace(text, "{left}", std::to_string(left));
    Replace(text, "{runs}", left == 1 ? "run" : "runs");
    Replace(text, "{level}", std::to_string(_controller ? _controller->TriggerLevel() : 0));
    return text;
}

void FarmFestV2MenuButton::Refresh() {
    if (!_controller) return;
    const FarmFestV2Phase phase = _controller->Phase();
    const bool visible = phase == FarmFestV2Phase::LockedPreview || phase == FarmFestV2Phase::Counting ||
                         phase == FarmFestV2Phase::Open || phase == FarmFestV2Phase::WeekOver ||
                         phase == FarmFestV2Phase::Completed;
    // The button does not show or hide itself here; it raises a request and waits until Show or
    // Hide is called. Those set the flag tested here, so an unanswered request is not raised a
    // second time.
    if (visible && !_isVisible) SetRequestShow(true);
    if (!visible && _isVisible) SetRequestHide(true);
    const bool inEvent = _controller->IsInFarmFest();
    SetShown(_parts.homeButtonRoot, inEvent);
    SetShown(_parts.eventButtonRoot, !inEvent);
    // Inside the festival only the home button shows, so the event side is left as it was until
    // the player is back.
    if (!inEvent) {
        SetShown(_parts.lockBadge, phase == FarmFestV2Phase::LockedPreview || phase == FarmFestV2Phase::Counting ||
                                       phase == FarmFestV2Phase::Completed);
        if (auto* rect = _parts.lockBadge ? _parts.lockBadge->GetComponent<Engine::RectTransform>() : nullptr)
            rect->SetAnchoredPosition(phase == FarmFestV2Phase::Completed ? _completedLockPosition : _lockBadgeOriginalPosition);
        for (std::size_t i = 0; i < _parts.tintTargets.size() && i < _tintOriginals.size(); ++i)
            if (auto* image = _parts.tintTargets[i]) {
                // The tint multiplies the original colour, not the current one: 0.8 under a tint
                // of 0.5 stays 0.4 however often this runs, and leaving the completed phase
                // restores 0.8.
                auto c = _tintOriginals[i];
                if (phase == FarmFestV2Phase::Completed)
                    c = {c.r * _greyedOutTint.r, c.g * _greyedOutTint.g, c.b * _greyedOutTint.b, c.a * _greyedOutTint.a};
                image->SetColor(c);
            }
        // A bubble still open speaks of the old phase, so it is closed before the new phase's text
        // is written below.
        if (phase != _shownPhase) StopBubble();
        SetShown(_parts.levelStrip, phase == FarmFestV2Phase::LockedPreview);
        SetShown(_parts.counterPill, phase == FarmFestV2Phase::Counting);
        SetShown(_parts.timeStrip, phase == FarmFestV2Phase::Open);
        const auto progress = _controller->GetMilestoneProgress();
        SetShown(_parts.progressSlider, progress.HasProgress);
        if (auto* fill = _parts.progressFill) {
            auto max = fill->AnchorMax();
            max.x = std::clamp(progress.Fill, 0.0f, 1.0f);
            fill->SetAnchorMax(max);
        }
        SetShown(_parts.milestoneCircle, progress.HasProgress);
        SetShown(_parts.notification, progress.HasProgress && progress.HasClaimableReward);
        if (_parts.milestoneText) _parts.milestoneText->SetText(std::to_string(progress.MilestoneNumber));
        // Stays false in every phase but counting, so the button disappears again by itself once
        // the phase moves on.
        bool skip = false;
        if (phase == FarmFestV2Phase::Completed) {
            if (_parts.bubbleText) _parts.bubbleText->SetText(_completedMessage);
        } else if (phase == FarmFestV2Phase::Counting) {
            const int target = _controller->GateTarget();
            // Capped at the target, so 12 runs of 10 read "10/10". A target of zero or less counts
            // as full and is kept out of the division.
            const int done = std::min(_controller->GateProgress(), target);
            const float fill = target <= 0 ? 1.0f : std::clamp(static_cast<float>(done) / static_cast<float>(target), 0.0f, 1.0f);
            if (_parts.counterFill) {
                auto max = _parts.counterFill->AnchorMax();
                max.x = fill;
                _parts.counterFill->SetAnchorMax(max);
            }
            if (_parts.counterText) _parts.counterText->SetText(fmt::format("{0}/{1}", done, target));
            if (_parts.bubbleText) _parts.bubbleText->SetText(ProgressText(done, target));
            skip = _controller->CanSkip();
            if (skip && _parts.skipText) _parts.skipText->SetText(fmt::format("SKIP x{0}", _controller->SkipChunk()));
        } else if (phase == FarmFestV2Phase::LockedPreview) {
            std::string text = _lockedPreviewMessage;
            Replace(text, "{level}", std::to_string(_controller->TriggerLevel()));
            if (_parts.bubbleText) _parts.bubbleText->SetText(text);
            if (_parts.levelStripText) _parts.levelStripText->SetText(fmt::format("LEVEL {0}", _controller->TriggerLevel()));
        }
        if (_parts.skipButton) SetShown(&_parts.skipButton->GetGameObject(), skip);
        // The panel's column makes room for the skip button instead of letting it cover the next.
        if (auto* rect = Engine::RectTransform::Of(GetGameObject()); rect && _parts.skipHeight > 0) {
            // The height is read once, before any room is added; a negative value means it has not
            // been read yet. With a base of 160 and 48 for the skip button the height goes to 208
            // and back to 160, instead of growing each time.
            if (_baseHeight < 0) _baseHeight = rect->SizeDelta().y;
            const float height = _baseHeight + (skip ? _parts.skipHeight : 0);
            if (rect->SizeDelta().y != height) rect->SetSizeDelta({rect->SizeDelta().x, height});
        }
        // The countdown runs to the next 08:00, when the day's opening ends: on a Sunday that is
        // Monday 08:00, although the week itself closes at Monday 00:00.
        if (phase == FarmFestV2Phase::Open && _parts.timeText)
            _parts.timeText->SetText(
                Utility::TimeFormatting::FormatTopTwoDHM(std::chrono::duration<double>(_controller->SecondsUntilReset())));
    }
    _shownPhase = phase;
}

// Decides whether coming back to the menu deserves a bubble. Refresh runs first, since it writes
// the progress text the bubble shows and closes a bubble of an earlier phase.
void FarmFestV2MenuButton::OnReturnToMenu() {
    if (!_controller) return;
    Refresh();
    const FarmFestV2Phase previous = _lastMenuPhase;
    const FarmFestV2Phase phase = _controller->Phase();
    // Remembered before the early return, so each visit to the menu is compared with the one just
    // before it, even if that one showed nothing.
    _lastMenuPhase = phase;
    if (!GetGameObject().ActiveInHierarchy() || _controller->IsInFarmFest()) return;
    if (phase == FarmFestV2Phase::Counting) {
        const int target = _controller->GateTarget();
        const float ratio = target <= 0 ? 1.0f : static_cast<float>(_controller->GateProgress()) / static_cast<float>(target);
        // The tier is the number of shares already passed: at 0.6, marks of 0.25, 0.5 and 0.75
        // give 2.
        const int tier = static_cast<int>(
            std::count_if(_autoOpenAtPercents.begin(), _autoOpenAtPercents.end(), [ratio](float p) { return ratio >= p; }));
        const int stored = LocalStorage::GetInt(AnnouncedTierKey, 0);
        // The stored tier also follows a drop, so when a new count starts from zero its marks can
        // be announced afresh. Being in local storage, it keeps a restart from repeating a bubble
        // already seen.
        if (tier != stored) LocalStorage::SetInt(AnnouncedTierKey, tier);
        if (tier > stored) PopBubble();
    } else if (phase == FarmFestV2Phase::Open &&
               (previous == FarmFestV2Phase::LockedPreview || previous == FarmFestV2Phase::Counting)) {
        // Refresh writes no bubble text for the open phase, so the unlocked message is set here,
        // just before it pops.
        if (_parts.bubbleText) _parts.bubbleText->SetText(_unlockedMessage);
        PopBubble();
    }
}

void FarmFestV2MenuButton::PopBubble() {
    _bubbleTween.Kill();
    if (!_parts.bubble) return;
    // Shrunk before it is activated, so it does not flash at full size before the pop begins.
    _parts.bubble->GetTransform().SetLocalScale(Engine::Vector3(0.0f));
    SetShown(_parts.bubble, true);
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        // Without tweens nothing would close the bubble on a timer; it stays at full size until
        // StopBubble is called.
        _parts.bubble->GetTransform().SetLocalScale(Engine::Vector3(1.0f));
        return;
    }
    auto sequence = tweens->MakeSequence();
    sequence
        .Append(Tweens::Scale(*tweens, *_parts.bubble, Engine::Vector3(1.0f), _bubblePopDuration).SetEase(Engine::Ease::OutBack))
        .Append(tweens->DelayedCall(_bubbleHoldDuration, [] {}))
        .Append(Tweens::Scale(*tweens, *_parts.bubble, Engine::Vector3(0.0f), _bubblePopDuration).SetEase(Engine::Ease::InBack))
        .Append(tweens->DelayedCall(0, [this] {
            // The sequence ends at scale zero, so the bubble is hidden and then given its normal
            // scale back for whoever shows it next.
            SetShown(_parts.bubble, false);
            if (_parts.bubble) _parts.bubble->GetTransform().SetLocalScale(Engine::Vector3(1.0f));
        }));
    _bubbleTween = sequence.SetClock(Engine::TweenClock::Real);
}

// A phase that cannot be entered answers with the bubble explaining why; only the open phase goes
// into the festival. In the remaining phases a tap does nothing.
void FarmFestV2MenuButton::Tap() {
    if (!_controller) return;
    switch (_controller->Phase()) {
    case FarmFestV2Phase::LockedPreview:
    case FarmFestV2Phase::Counting:
    case FarmFestV2Phase::Completed: PopBubble(); break;
    case FarmFestV2Phase::Open: _controller->EnterFarmFest(); break;
    default: break;
    }
}

void FarmFestV2MenuButton::SetRequestShow(bool value) {
    // Only a change from false to true asks for an arrangement; passing false merely lowers the
    // flag, so that a later request counts as new. SetRequestHide works the same way.
    const bool raise = value && !_requestShow;
    _requestShow = value;
    if (raise) _arrangeRequested();
}

void FarmFestV2MenuButton::SetRequestHide(bool value) {
    const bool raise = value && !_requestHide;
    _requestHide = value;
    if (raise) _arrangeRequested();
}

void FarmFestV2MenuButton::Show() {
    // Set before the object is activated: OnEnable runs a Refresh, which would otherwise still
    // find the button hidden and ask for it to be shown again.
    _isVisible = true;
    GetGameObject().SetActive(true);
}

void FarmFestV2MenuButton::Hide() {
    _isVisible = false;
    GetGameObject().SetActive(false);
}

} // namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2::UI
