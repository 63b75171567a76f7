#include "game/liveops/winter/ui/WinterGiftTrailViews.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/economy/rewards/ui/RewardWidgets.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"
#include "game/ui/layout/SpanGridLayoutGroup.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace Frostmere::Runtime::Features::WinterGiftTrail::UI {

using Rewards::RewardPresentation;
namespace Tweens = Frostmere::UI::Tweens;

namespace {

void SetShown(const Engine::Ref<Engine::GameObject>& object, bool value) {
    if (auto* o = object.Get()) o->SetActive(value);
}

void SetText(const Engine::Ref<Engine::Text>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

// The designer's formats take positional arguments; a format that does not fit shows as it is.
template <typename... Args>
std::string Formatted(const std::string& format, Args... args) {
    try {
        return fmt::vformat(format, fmt::make_format_args(args...));
    } catch (const fmt::format_error&) {
        return format;
    }
}

void SetProgress(Engine::Image* fill, int opened) {
    if (!fill) return;
    fill->GetGameObject().SetActive(opened > 0);
    auto* rect = fill->GetRectTransform();
    rect->SetAnchorMax({static_cast<float>(opened) / WinterGiftTrailCalendar::DoorCount, 1});
}

const Engine::Color Green{0.24f, 0.70f, 0.40f, 1}, Red{0.86f, 0.30f, 0.32f, 1}, Yellow{1.0f, 0.78f, 0.20f, 1};

} // namespace

void PendingDone::Set(Done done) {
    Fire();
    _done = std::move(done);
}

void PendingDone::Fire() {
    if (!_done) return;
    auto done = std::move(_done);
    _done = nullptr;
    done();
}

// ---- Day cell ----

void WinterGiftTrailDayCellWidget::SetParts(const Parts& parts) {
    _parts = parts;
    _button = Engine::Ref<Engine::Button>(parts.button);
    _door = Engine::Ref<Engine::Image>(parts.door);
    _flap = Engine::Ref<Engine::Image>(parts.flap);
    _peel = Engine::Ref<Frostmere::Runtime::UI::MaskPeelCover>(parts.peel);
    _claimedRoot = Engine::Ref<Engine::GameObject>(parts.claimedRoot);
    _readyGlow = Engine::Ref<Engine::GameObject>(parts.readyGlow);
    _missedBadge = Engine::Ref<Engine::GameObject>(parts.missedBadge);
    _specialIcon = Engine::Ref<Engine::GameObject>(parts.specialIcon);
    _headerLabel = Engine::Ref<Engine::Text>(parts.headerLabel);
    _dayLabel = Engine::Ref<Engine::Text>(parts.dayLabel);
    _rewards = Engine::Ref<Rewards::LiveOpsRewardEntryWidget>(parts.rewards);
    _rewardsRow = Engine::Ref<Engine::RectTransform>(parts.rewardsRow);
}

void WinterGiftTrailDayCellWidget::Awake() {
    if (auto* b = _button.Get()) _click = b->OnClick.AddListener([this] { _pressed(_day); });
}

void WinterGiftTrailDayCellWidget::OnEnable() {
    // Only the looks: reordering siblings while the parent is being switched on would skip some.
    ApplyClaimedPresentation();
    ApplyColor();
}

void WinterGiftTrailDayCellWidget::OnDisable() {
    // An open animation cut short still ends: the controller's flow goes on.
    _open.Kill();
    _openDone.Fire();
}

void WinterGiftTrailDayCellWidget::OnDestroy() {
    _click.Release();
    _open.Kill();
    _openDone.Fire();
}

void WinterGiftTrailDayCellWidget::Refresh(const WinterGiftTrailDayDisplayData& data) {
    _day = data.Day;
    _isSpecial = data.IsSpecialDay;
    SetText(_dayLabel, std::to_string(_day));
    SetText(_headerLabel, _isSpecial ? _specialHeader : _header);
    SetShown(_specialIcon, _isSpecial);
    // Days keep their grid cell in day order, whatever their draw order among siblings.
    if (auto* item = GetGameObject().GetComponent<Frostmere::Runtime::UI::SpanGridItem>()) {
        item->SetSpan(ColumnSpan(), 1);
        item->SetLayoutOrder(_day);
    }
    ApplyColor();
    // A chest shows as one chest; any other group entry by entry.
    if (data.Reward.Presentation == RewardPresentation::Chest)
        _preview = LiveOpsReward{
            RewardPresentation::Chest,
            data.Reward.ChestType,
            {RewardEntry{data.Reward.Rewards.empty() ? Rewards::RewardType::Coins : data.Reward.Rewards.front().Type, 1, 0,
                         data.Reward.ChestType}}};
    else _preview = data.Reward;
    _rewardCount = static_cast<int>(_preview.Rewards.size());
    if (auto* rewards = _rewards.Get(); rewards && _rewardGranterService)
        rewards->Setup(&_preview, *_rewardGranterService, false, {}, false);
    FitRewards();
    SetState(data.State);
}

void WinterGiftTrailDayCellWidget::FitRewards() {
    auto* row = _rewardsRow.Get();
    if (!row) return;
    const int n = _rewardCount;
    const float spacing = 6;
    // Before the first layout pass the row has no width yet: it spans the cell less its insets.
    float width = row->LocalRect().width;
    if (width <= 0)
        if (auto* cell = GetGameObject().GetComponent<Engine::RectTransform>()) width = cell->SizeDelta().x + row->SizeDelta().x;
    if (width <= 0) return;
    const float s = std::min(1.0f, (width - spacing * static_cast<float>(std::max(0, n - 1))) /
                                       (_rewardWidth * static_cast<float>(std::max(1, n))));
    for (const auto& child : row->GetGameObject().Children()) child->GetTransform().SetLocalScale({s, s, 1});
}

void WinterGiftTrailDayCellWidget::SetAlternate(bool value) {
    _isAlternate = value;
    ApplyColor();
}

void WinterGiftTrailDayCellWidget::ApplyColor() {
    _color = _isSpecial ? YellowColor : _isAlternate ? RedColor : GreenColor;
    const Engine::Color colour = _color == YellowColor ? Yellow : _color == RedColor ? Red : Green;
    if (auto* door = _door.Get()) door->SetColor(colour);
    // The door's back is a paler face of its colour.
    if (auto* flap = _flap.Get())
        flap->SetColor({0.55f + colour.r * 0.45f, 0.55f + colour.g * 0.45f, 0.55f + colour.b * 0.45f, 1});
}

void WinterGiftTrailDayCellWidget::ApplyClaimedPresentation() {
    const bool claimed = _state == WinterGiftTrailDayState::Claimed;
    SetShown(_claimedRoot, claimed);
    // The door is peeled away once claimed; its rewards show through then.
    if (auto* peel = _peel.Get()) {
        if (!_open.IsActive()) peel->SetProgress(claimed ? 1.0f : 0.0f);
    } else if (auto* door = _door.Get()) {
        door->GetGameObject().SetActive(!claimed);
    }
    SetShown(_readyGlow, _state == WinterGiftTrailDayState::Ready);
    SetShown(_missedBadge, _state == WinterGiftTrailDayState::Missed);
}

void WinterGiftTrailDayCellWidget::ApplyDrawOrder() {
    if (_state == WinterGiftTrailDayState::Missed || _state == WinterGiftTrailDayState::Ready) GetGameObject().SetAsLastSibling();
    else if (_state == WinterGiftTrailDayState::Claimed) GetGameObject().SetAsFirstSibling();
}

void WinterGiftTrailDayCellWidget::SetState(WinterGiftTrailDayState state) {
    _state = state;
    ApplyClaimedPresentation();
    ApplyDrawOrder();
}

void WinterGiftTrailDayCellWidget::PlayOpened(Done done) {
    GetGameObject().SetAsLastSibling();
    _state = WinterGiftTrailDayState::Claimed;
    _open.Kill();
    _openDone.Set(std::move(done));
    auto* tweens = Tweens::Of(*this);
    if (!tweens || !GetGameObject().ActiveInHierarchy()) {
        ApplyClaimedPresentation();
        ApplyDrawOrder();
        _openDone.Fire();
        return;
    }
    // The door peels away from its lower-right corner, uncovering the rewards.
    if (auto* peel = _peel.Get()) {
        SetShown(_readyGlow, false);
        SetShown(_missedBadge, false);
        peel->SetProgress(0);
        _open = tweens
                    ->To<float>([peel] { return peel->Progress(); }, [peel](const float& p) { peel->SetProgress(p); }, 1.0f,
                                _peelDuration)
                    .SetEase(Engine::Ease::InOutSine)
                    .SetClock(Engine::TweenClock::Real)
                    .OnComplete([this] {
                        ApplyClaimedPresentation();
                        ApplyDrawOrder();
                        _openDone.Fire();
                    });
        return;
    }
    // Without a peel the door swings open: a punch of the cell, then the rewards underneath.
    auto& transform = GetTransform();
    _open = tweens
                ->Punch([&transform] { return transform.LocalScale(); },
                        [&transform](const Engine::Vector3& v) { transform.SetLocalScale(v); }, {0.18f, 0.18f, 0}, _openDuration,
                        8, 0.6f)
                .SetClock(Engine::TweenClock::Real)
                .OnComplete([this] {
                    ApplyClaimedPresentation();
                    ApplyDrawOrder();
                    _openDone.Fire();
                });
}

// ---- Calendar popup ----

void WinterGiftTrailCalendarPopup::SetParts(const Parts& parts) {
    _parts = parts;
    _dayCells.clear();
    for (auto* cell : parts.dayCells) _dayCells.emplace_back(cell);
    _grid = Engine::Ref<Engine::RectTransform>(parts.grid);
    _progressFill = Engine::Ref<Engine::Image>(parts.progressFill);
    _progressLabel = Engine::Ref<Engine::Text>(parts.progressLabel);
    _timerLabel = Engine::Ref<Utility::CountdownTimerLabel>(parts.timerLabel);
    _day25AnimationTarget = Engine::Ref<Engine::RectTransform>(parts.day25AnimationTarget);
    _day25LockedRoot = Engine::Ref<Engine::GameObject>(parts.day25LockedRoot);
    _day25ReadyEffects = Engine::Ref<Engine::GameObject>(parts.day25ReadyEffects);
    _day25Button = Engine::Ref<Engine::Button>(parts.day25Button);
    _infoButton = Engine::Ref<Frostmere::UI::TweenButton>(parts.infoButton);
    _closeButton = Engine::Ref<Frostmere::UI::TweenButton>(parts.closeButton);
    _interactionGroup = Engine::Ref<Engine::CanvasGroup>(parts.interactionGroup);
}

void WinterGiftTrailCalendarPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    Bind(container.Resolve<Rewards::RewardGranterService>());
}

void WinterGiftTrailCalendarPopup::Bind(const Rewards::RewardGranterService& rewardGranterService) {
    for (auto& cell : _dayCells)
        if (auto* c = cell.Get()) c->Bind(rewardGranterService);
}

void WinterGiftTrailCalendarPopup::Awake() {
    PopupBase::Awake();
    for (auto& cell : _dayCells)
        if (auto* c = cell.Get())
            _connections.push_back(c->Pressed().Add([this](int day) {
                if (!_dayPressed.Empty()) _dayPressed(day);
            }));
    if (auto* b = _day25Button.Get())
        _connections.push_back(b->OnClick.AddListener([this] {
            if (!_day25Pressed.Empty()) _day25Pressed();
        }));
    if (auto* b = _infoButton.Get())
        _connections.push_back(b->_onClick.AddListener([this] {
            if (!_infoPressed.Empty()) _infoPressed();
        }));
    if (auto* b = _closeButton.Get()) _connections.push_back(b->_onClick.AddListener([this] { Close(); }));
}

void WinterGiftTrailCalendarPopup::OnDestroy() {
    _connections.clear();
    _punch.Kill();
    _punchDone.Fire();
    PopupBase::OnDestroy();
}

bool WinterGiftTrailCalendarPopup::IsShowing() const { return GetGameObject().ActiveInHierarchy(); }

WinterGiftTrailDayCellWidget* WinterGiftTrailCalendarPopup::Cell(int day) const {
    return day >= 1 && static_cast<std::size_t>(day) <= _dayCells.size() ? _dayCells[static_cast<std::size_t>(day - 1)].Get()
                                                                         : nullptr;
}

const std::string& WinterGiftTrailCalendarPopup::ProgressText() const {
    static const std::string none;
    return _progressLabel.Get() ? _progressLabel.Get()->GetText() : none;
}

void WinterGiftTrailCalendarPopup::Refresh(const WinterGiftTrailDisplayData& data) {
    int ordinaryBefore = 0;
    for (std::size_t i = 0; i < _dayCells.size() && i < data.Days.size(); ++i) {
        auto* cell = _dayCells[i].Get();
        if (!cell) continue;
        cell->Refresh(data.Days[i]);
        // Ordinary cells alternate in day order; special days do not break the alternation.
        cell->SetAlternate(ordinaryBefore % 2 == 1);
        if (!data.Days[i].IsSpecialDay) ++ordinaryBefore;
    }
    SetProgress(_progressFill.Get(), data.OpenedCount);
    SetText(_progressLabel, fmt::format("{}/{}", data.OpenedCount, WinterGiftTrailCalendar::DoorCount));
    if (auto* timer = _timerLabel.Get())
        timer->StartCountdown(std::chrono::duration<double>(std::max(0.0, data.TimeUntilClose.TotalSeconds())));
    SetShown(_day25LockedRoot, !data.IsDay25Reached);
    SetShown(_day25ReadyEffects, data.CanClaimDay25);
    if (auto* b = _day25Button.Get()) b->SetInteractable(data.IsDay25Reached && !data.Day25Claimed);
}

void WinterGiftTrailCalendarPopup::PlayDayClaimed(int day, Done done) {
    if (auto* cell = Cell(day)) cell->PlayClaimed(std::move(done));
    else if (done) done();
}

void WinterGiftTrailCalendarPopup::PlayDayOpened(int day, Done done) {
    if (auto* cell = Cell(day)) cell->PlayOpened(std::move(done));
    else if (done) done();
}

void WinterGiftTrailCalendarPopup::PlayDay25Claimed(Done done) {
    _punch.Kill();
    _punchDone.Set(std::move(done));
    auto* target = _day25AnimationTarget.Get();
    auto* tweens = Tweens::Of(*this);
    if (!target || !tweens || !GetGameObject().ActiveInHierarchy()) {
        _punchDone.Fire();
        return;
    }
    auto& transform = target->GetGameObject().GetTransform();
    const float s = _day25PunchScale;
    _punch = tweens
                 ->Punch([&transform] { return transform.LocalScale(); },
                         [&transform](const Engine::Vector3& v) { transform.SetLocalScale(v); }, {s, s, s}, _day25PunchDuration,
                         10, 1.0f)
                 .SetClock(Engine::TweenClock::Real)
                 .OnComplete([this] { _punchDone.Fire(); });
}

void WinterGiftTrailCalendarPopup::SetInteractable(bool value) {
    if (auto* group = _interactionGroup.Get()) group->SetInteractable(value);
}

// ---- Intro popup ----

void WinterGiftTrailIntroPopup::SetParts(Frostmere::UI::TweenButton* letsGoButton, Frostmere::UI::TweenButton* closeButton) {
    _letsGoButton = Engine::Ref<Frostmere::UI::TweenButton>(letsGoButton);
    _closeButton = Engine::Ref<Frostmere::UI::TweenButton>(closeButton);
}

void WinterGiftTrailIntroPopup::Awake() {
    PopupBase::Awake();
    if (auto* b = _letsGoButton.Get())
        _connections.push_back(b->_onClick.AddListener([this] {
            if (!_letsGoPressed.Empty()) _letsGoPressed();
            else Close();
        }));
    if (auto* b = _closeButton.Get()) _connections.push_back(b->_onClick.AddListener([this] { Close(); }));
}

void WinterGiftTrailIntroPopup::OnDestroy() {
    _connections.clear();
    PopupBase::OnDestroy();
}

// ---- Missed-days popup ----

void WinterGiftTrailMissedDaysPopup::SetParts(const Parts& parts) { _parts = parts; }

void WinterGiftTrailMissedDaysPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    _resolver = &container;
}

void WinterGiftTrailMissedDaysPopup::Awake() {
    PopupBase::Awake();
    if (auto* b = _parts.openButton)
        _connections.push_back(b->_onClick.AddListener([this] {
            if (!_openPressed.Empty()) _openPressed();
        }));
    if (auto* b = _parts.closeButton) _connections.push_back(b->_onClick.AddListener([this] { Close(); }));
}

void WinterGiftTrailMissedDaysPopup::OnDestroy() {
    _connections.clear();
    PopupBase::OnDestroy();
}

bool WinterGiftTrailMissedDaysPopup::IsShowing() const { return GetGameObject().ActiveInHierarchy(); }

std::size_t WinterGiftTrailMissedDaysPopup::ShownRewardCount() const {
    return static_cast<std::size_t>(std::count_if(_rewardWidgets.begin(), _rewardWidgets.end(), [](const auto& w) {
        return w.Get() && w.Get()->GetGameObject().ActiveSelf();
    }));
}

Rewards::RewardWidget* WinterGiftTrailMissedDaysPopup::RewardAt(std::size_t i) const {
    return i < _rewardWidgets.size() ? _rewardWidgets[i].Get() : nullptr;
}

void WinterGiftTrailMissedDaysPopup::Refresh(const WinterGiftTrailMissedDaysDisplayData& data) {
    if (_parts.missedCountLabel) _parts.missedCountLabel->SetText(std::to_string(data.MissedCount));
    if (_parts.missingLabel)
        _parts.missingLabel->SetText(Formatted(_missingFormat, data.MissedCount, WinterGiftTrailCalendar::DoorCount));
    SetProgress(_parts.progressFill, data.OpenedCount);
    if (_parts.progressLabel)
        _parts.progressLabel->SetText(fmt::format("{}/{}", data.OpenedCount, WinterGiftTrailCalendar::DoorCount));
    if (_parts.offerLabel) _parts.offerLabel->SetText(Formatted(_offerFormat, data.MissedCount));
    if (_parts.openLabel) _parts.openLabel->SetText(Formatted(_openFormat, data.MissedCount));
    if (_parts.priceLabel) _parts.priceLabel->SetText(std::to_string(data.Price));

    auto* content = _parts.rewardsContent;
    const std::size_t n = data.MissedRewards.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= _rewardWidgets.size()) {
            if (!content || !_parts.kit) break;
            auto& widget = Rewards::RewardWidget::Build(*_parts.kit, content->GetGameObject(), _rewardSize, false);
            if (_resolver) _resolver->Inject(widget.GetGameObject());
            _rewardWidgets.emplace_back(&widget);
        }
        auto* widget = _rewardWidgets[i].Get();
        if (!widget) continue;
        widget->GetGameObject().SetActive(true);
        const auto& entry = data.MissedRewards[i];
        if (entry.ChestType != Rewards::ChestType::None)
            widget->SetupChest(entry.ChestType, fmt::format("x{}", entry.Amount), {});
        else widget->Setup(entry, false);
        auto* rect = widget->GetGameObject().GetComponent<Engine::RectTransform>();
        rect->SetAnchors({0, 0.5f}, {0, 0.5f});
        rect->SetPivot({0, 0.5f});
        rect->SetAnchoredPosition({_rewardPadding + static_cast<float>(i) * (_rewardSize + _rewardSpacing), 0});
    }
    for (std::size_t i = n; i < _rewardWidgets.size(); ++i)
        if (auto* w = _rewardWidgets[i].Get()) w->GetGameObject().SetActive(false);
    if (!content) return;
    const float count = static_cast<float>(n);
    const float width = _rewardSize * count + _rewardSpacing * std::max(0.0f, count - 1) + 2 * _rewardPadding;
    content->SetSizeDelta({width, content->SizeDelta().y});
    const float viewport = _parts.rewardsViewport ? _parts.rewardsViewport->SizeDelta().x : width;
    // Centred on the viewport while it fits; a longer row starts at its first reward.
    content->SetAnchoredPosition({std::max(0.0f, (width - viewport) / 2), content->AnchoredPosition().y});
}

// ---- Menu button ----

void WinterGiftTrailMenuButton::SetParts(Engine::Text* dayLabel, Engine::GameObject* notificationDot) {
    _dayLabel = Engine::Ref<Engine::Text>(dayLabel);
    _notificationDot = Engine::Ref<Engine::GameObject>(notificationDot);
}

void WinterGiftTrailMenuButton::SetDay(int day) { SetText(_dayLabel, fmt::format("DAY {}", day)); }

double WinterGiftTrailMenuButton::RealSeconds() const { return GetRuntime().GetTime().RealSeconds(); }

void WinterGiftTrailMenuButton::StartCountdown(TimeSpan timeUntilClose) {
    _closeTime = RealSeconds() + timeUntilClose.TotalSeconds();
    RestartCountdown();
}

void WinterGiftTrailMenuButton::RestartCountdown() {
    if (_closeTime < 0) return;
    SetRemainingTime(TimeSpan::FromSeconds(std::max(0.0, _closeTime - RealSeconds())));
}

void WinterGiftTrailMenuButton::OnEnable() { RestartCountdown(); }

void WinterGiftTrailMenuButton::SetNotification(bool value) { SetShown(_notificationDot, value); }

bool WinterGiftTrailMenuButton::NotificationShown() const {
    return _notificationDot.Get() && _notificationDot.Get()->ActiveSelf();
}

} // namespace Frostmere::Runtime::Features::WinterGiftTrail::UI
