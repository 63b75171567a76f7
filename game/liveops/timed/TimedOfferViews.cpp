#include "game/liveops/timed/TimedOfferViews.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/TimeFormatting.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <stdexcept>

namespace {

std::chrono::duration<double> Seconds(Frostmere::TimeSpan span) { return std::chrono::duration<double>(span.TotalSeconds()); }

Engine::RectTransform* RectOf(Engine::Component* component) {
    return component ? component->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
}

void SetSprite(Engine::Image* image, const Engine::SpriteAtlas* sprites, const std::string& name) {
    if (!image || !sprites) return;
    if (const auto* sprite = sprites->Find(name)) image->SetSprite(sprite);
}

} // namespace

namespace Frostmere::Runtime::Features::ChainOffer::UI {

// ---- Step card ----

const ChainOfferStepWidget::BackgroundPalette& ChainOfferStepWidget::PaletteFor(ChainOfferStepColor color) {
    switch (color) {
    case ChainOfferStepColor::Yellow: return Yellow;
    case ChainOfferStepColor::Purple: return Purple;
    case ChainOfferStepColor::Blue: return Blue;
    case ChainOfferStepColor::None:
        throw std::logic_error("OfferEntry.Color is not set - assign a color in the ChainOfferConfig entry.");
    }
    throw std::out_of_range("color");
}

void ChainOfferStepWidget::Awake() {
    if (auto* button = _parts.button)
        _click = button->_onClick.AddListener([this] {
            if (_onClicked) _onClicked(_index, RectOf(this));
        });
}

void ChainOfferStepWidget::Setup(const OfferEntry& entry, const std::string& buttonLabel, int index,
                                 std::function<void(int, Engine::RectTransform*)> onClicked) {
    _index = index;
    _onClicked = std::move(onClicked);
    if (_parts.buttonLabel) _parts.buttonLabel->SetText(buttonLabel);
    if (_parts.rewards) _parts.rewards->Setup(&entry.Rewards(), _parts.granter);
    const BackgroundPalette& palette = PaletteFor(entry.Color());
    if (_parts.background) _parts.background->SetColor(palette.Rim);
    if (_parts.upperFill) _parts.upperFill->SetColor(palette.UpperFill);
    if (_parts.lowerFill) _parts.lowerFill->SetColor(palette.LowerFill);
    if (_parts.lowerHighlight) _parts.lowerHighlight->SetColor(palette.LowerHighlight);
}

void ChainOfferStepWidget::SetState(ChainOfferStepState state) {
    GetGameObject().SetActive(state != ChainOfferStepState::Claimed);
    if (state == ChainOfferStepState::Claimed) return;
    if (_parts.lockedOverlay) _parts.lockedOverlay->SetActive(state == ChainOfferStepState::Locked);
    SetInteractable(state == ChainOfferStepState::Available);
}

void ChainOfferStepWidget::SetInteractable(bool interactable) {
    if (_parts.button) _parts.button->SetInteractable(interactable);
}

void ChainOfferStepWidget::ResetFade() {
    if (auto* group = _parts.canvasGroup) {
        group->SetAlpha(1);
        group->SetInteractable(true);
        group->SetBlocksRaycasts(true);
    }
}

void ChainOfferStepWidget::Fade(float to, std::function<void()> done) {
    _fade.Kill();
    auto* group = _parts.canvasGroup;
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!group || !tweens) {
        if (group) group->SetAlpha(to);
        if (done) done();
        return;
    }
    _fade = Frostmere::UI::Tweens::Alpha(*tweens, *group, to, _parts.fadeDuration)
                .SetClock(Engine::TweenClock::Real)
                .OnComplete([done = std::move(done)] {
                    if (done) done();
                });
}

void ChainOfferStepWidget::FadeOut(std::function<void()> done) {
    if (auto* group = _parts.canvasGroup) {
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
    }
    Fade(0, std::move(done));
}

void ChainOfferStepWidget::FadeIn(std::function<void()> done) {
    Fade(1, [this, done = std::move(done)] {
        if (auto* group = _parts.canvasGroup) {
            group->SetInteractable(true);
            group->SetBlocksRaycasts(true);
        }
        if (done) done();
    });
}

// ---- Claim animation ----

void ChainOfferClaimAnimator::SetParts(Parts parts) {
    _parts = std::move(parts);
    PlayIdle();
}

void ChainOfferClaimAnimator::PlayIdle() {
    auto* skeleton = _parts.skeleton;
    if (!skeleton || !skeleton->HasSkeleton()) return;
    skeleton->GetAnimationState()->SetAnimation(0, _parts.idleAnimation, true);
    skeleton->Refresh();
}

void ChainOfferClaimAnimator::SetShown(bool shown) {
    if (auto* skeleton = _parts.skeleton) skeleton->SetColor({1, 1, 1, shown ? 1.0f : 0.0f});
}

void ChainOfferClaimAnimator::PlayClaim(std::function<void()> done) {
    if (_done) Finish();
    _done = done ? std::move(done) : [] {};
    auto* skeleton = _parts.skeleton;
    _progressRunning = skeleton && skeleton->HasSkeleton() &&
                       skeleton->GetAnimationState()->SetAnimation(0, _parts.progressAnimation, false);
    if (_progressRunning) skeleton->Refresh();
    _background = Background::Done;
    if (auto* background = _parts.background) {
        _previousState = background->GetCurrentStateInfo().name;
        background->SetTrigger(MoveTrigger);
        _backgroundClock = 0;
        _background = Background::Leaving;
    }
    Update();
}

void ChainOfferClaimAnimator::Update() {
    if (!_done) return;
    auto* skeleton = _parts.skeleton;
    if (_progressRunning && skeleton && skeleton->GetAnimationState()->IsComplete(0)) {
        // The idle loop follows the burst.
        _progressRunning = false;
        PlayIdle();
    }
    const float dt = GetTime().DeltaTime();
    if (_background == Background::Leaving) {
        const auto state = _parts.background->GetCurrentStateInfo();
        if (state.name != _previousState) {
            _background = Background::Holding;
            _backgroundClock = state.length;
        } else if ((_backgroundClock += dt) >= TransitionTimeoutSeconds) {
            Engine::Log::Warning("{}: '{}' trigger did not leave its starting state within {}s.", "ChainOfferClaimAnimator",
                                 MoveTrigger, TransitionTimeoutSeconds);
            _background = Background::Done;
        }
    } else if (_background == Background::Holding && (_backgroundClock -= dt) <= 0) {
        _parts.background->Play(_previousState, 0);
        _background = Background::Done;
    }
    if (!_progressRunning && _background == Background::Done) Finish();
}

void ChainOfferClaimAnimator::Finish() {
    if (auto done = std::exchange(_done, {})) done();
}

// ---- Popup ----

void ChainOfferPopup::SetParts(Parts parts) { _parts = std::move(parts); }

void ChainOfferPopup::InitSlots() {
    if (!_slotOrder.empty() || _parts.stepWidgets.empty()) return;
    _slotOrder = _parts.stepWidgets;
    for (auto* widget : _slotOrder) {
        auto* rect = RectOf(widget);
        _slotPositions.push_back(rect ? rect->AnchoredPosition() : Engine::Vector2{});
    }
}

void ChainOfferPopup::Awake() {
    PopupBase::Awake();
    InitSlots();
    if (auto* close = _parts.closeButton) _buttons.push_back(close->_onClick.AddListener([this] { Close(); }));
}

void ChainOfferPopup::OnDestroy() {
    for (auto& tween : _tweens) tween.Kill();
    _buttons.clear();
    PopupBase::OnDestroy();
}

void ChainOfferPopup::BindSlot(ChainOfferStepWidget& widget, const std::vector<OfferEntry>& entries,
                               const std::vector<std::string>& buttonLabels, int entryIndex, Engine::Vector2 position,
                               bool isCurrent) {
    if (auto* rect = RectOf(&widget)) rect->SetAnchoredPosition(position);
    const bool exists = entryIndex >= 0 && entryIndex < static_cast<int>(entries.size());
    widget.GetGameObject().SetActive(exists);
    if (!exists) return;
    const auto i = static_cast<std::size_t>(entryIndex);
    widget.Setup(entries[i], i < buttonLabels.size() ? buttonLabels[i] : std::string(), entryIndex,
                 [this](int index, Engine::RectTransform* rect) { _clicked(index, rect); });
    widget.SetState(isCurrent ? ChainOfferStepState::Available : ChainOfferStepState::Locked);
}

void ChainOfferPopup::Setup(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                            int currentStepIndex) {
    InitSlots();
    for (std::size_t i = 0; i < _slotOrder.size(); ++i) {
        _slotOrder[i]->ResetFade();
        BindSlot(*_slotOrder[i], entries, buttonLabels, currentStepIndex + static_cast<int>(i), _slotPositions[i], i == 0);
    }
    if (_parts.claimAnimator) _parts.claimAnimator->SetShown(currentStepIndex + 1 < static_cast<int>(entries.size()));
}

void ChainOfferPopup::Refresh(const ChainOfferDisplayData& data) {
    if (_parts.countdown) _parts.countdown->StartCountdown(Seconds(data.TimeRemaining));
}

void ChainOfferPopup::PlayClaimSequence(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                                        int newCurrentStepIndex, std::function<void()> done) {
    InitSlots();
    if (_slotOrder.empty()) {
        if (done) done();
        return;
    }
    auto alive = Engine::Ref<Engine::Component>(this);
    _slotOrder.front()->FadeOut([this, alive, entries, buttonLabels, newCurrentStepIndex, done = std::move(done)]() mutable {
        if (alive) SlideOn(entries, buttonLabels, newCurrentStepIndex, std::move(done));
    });
}

void ChainOfferPopup::SlideOn(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                              int newCurrentStepIndex, std::function<void()> done) {
    // The claimed card goes to the back and the others slide one place on.
    ChainOfferStepWidget* claimed = _slotOrder.front();
    _slotOrder.erase(_slotOrder.begin());
    _slotOrder.push_back(claimed);
    const std::size_t n = _slotOrder.size() - 1;
    const int recycledStep = static_cast<int>(n) + newCurrentStepIndex;
    BindSlot(*claimed, entries, buttonLabels, recycledStep, _slotPositions[n], false);
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    for (auto& tween : _tweens) tween.Kill();
    _tweens.clear();
    // Everything below runs together; the last to end finishes the step.
    auto pending = std::make_shared<int>(1);
    auto finish = [this, pending, steps = static_cast<int>(entries.size()), newCurrentStepIndex, done = std::move(done)] {
        if (--*pending > 0) return;
        if (newCurrentStepIndex < steps && !_slotOrder.empty()) _slotOrder.front()->SetState(ChainOfferStepState::Available);
        if (done) done();
    };
    for (std::size_t i = 0; i < n; ++i) {
        auto* rect = RectOf(_slotOrder[i]);
        if (!rect || !_slotOrder[i]->GetGameObject().ActiveSelf()) continue;
        if (!tweens) {
            rect->SetAnchoredPosition(_slotPositions[i]);
            continue;
        }
        ++*pending;
        _tweens.push_back(Frostmere::UI::Tweens::Anchored(*tweens, *rect, _slotPositions[i], _parts.slideDuration)
                              .SetEase(Engine::Ease::InOutSine)
                              .OnComplete(finish));
    }
    if (recycledStep < static_cast<int>(entries.size())) {
        ++*pending;
        claimed->FadeIn(finish);
    }
    finish();
}

void ChainOfferPopup::PlayClaimAnimation(std::function<void()> done) {
    if (auto* animator = _parts.claimAnimator) return animator->PlayClaim(std::move(done));
    if (done) done();
}

void ChainOfferPopup::SetInteractable(bool interactable) {
    _isBusy = !interactable;
    if (_parts.closeButton) _parts.closeButton->SetInteractable(interactable);
    for (auto* widget : _slotOrder) widget->SetInteractable(interactable && widget == _slotOrder.front());
}

Engine::RectTransform* ChainOfferPopup::CurrentClaimedRect() { return _slotOrder.empty() ? nullptr : RectOf(_slotOrder.front()); }

void ChainOfferPopup::Close() {
    if (_isBusy) return;
    PopupBase::Close();
}

} // namespace Frostmere::Runtime::Features::ChainOffer::UI

namespace Frostmere::Runtime::Features::Piggybank::UI {

// ---- Fill bar ----

float PiggyBankProgressbar::SliderValue(int current, int max, int threshold, float* fillOut) {
    float fill = 0;
    if (max > 0) {
        const float thresholdFill = static_cast<float>(threshold) / static_cast<float>(max);
        fill = static_cast<float>(current) / static_cast<float>(max);
        const float tolerance = std::max(0.000001f * std::max(std::fabs(thresholdFill), std::fabs(fill)),
                                         8 * std::numeric_limits<float>::min());
        if (thresholdFill > 0 && std::fabs(fill - thresholdFill) < tolerance) fill = 0.75f;
    }
    if (fillOut) *fillOut = fill;
    return current == 0 ? 0 : std::max(fill, MinFilling);
}

void PiggyBankProgressbar::SetData(int current, int max, int threshold) {
    if (_parts.maxLabel) _parts.maxLabel->SetText(std::to_string(max));
    if (_parts.thresholdLabel) _parts.thresholdLabel->SetText(std::to_string(threshold));
    float fill = 0;
    _value = SliderValue(current, max, threshold, &fill);
    if (_parts.fill) {
        auto size = _parts.fill->SizeDelta();
        size.x = _parts.width * std::min(_value, 1.0f);
        _parts.fill->SetSizeDelta(size);
    }
    for (auto* o : _parts.showWhenFull) o->SetActive(fill >= 1);
    for (auto* o : _parts.hideWhenFull) o->SetActive(fill < 1);
    for (auto* o : _parts.showWhenAbove75) o->SetActive(fill >= 0.75f);
}

// ---- Popup ----

std::string PiggyBankPopup::TimerText(double secondsRemaining) {
    const double remaining = std::max(0.0, secondsRemaining);
    if (remaining > 0 && remaining < 60) return "1m";
    return Utility::TimeFormatting::FormatTopTwoDHM(std::chrono::duration<double>(remaining));
}

void PiggyBankPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    _uiManager = &container.Resolve<Frostmere::UI::UIManager>();
}

void PiggyBankPopup::Awake() {
    PopupBase::Awake();
    if (auto* buy = _parts.buyButton)
        _buttons.push_back(buy->_onClick.AddListener([this] {
            if (_isPurchaseAvailable) _onBuyClicked();
        }));
    if (auto* info = _parts.infoButton) _buttons.push_back(info->_onClick.AddListener([this] { OpenOverlay(); }));
    if (auto* close = _parts.closeButton) _buttons.push_back(close->_onClick.AddListener([this] { Close(); }));
    if (auto* closeInfo = _parts.infoScreenCloseButton) _buttons.push_back(closeInfo->_onClick.AddListener([this] { CloseOverlay(); }));
    _buttons.push_back(OnHideComplete.Add([this] {
        _infoDelay.Kill();
        SetGuardedInput(true);
        if (IsInfoOpen()) CloseOverlay();
    }));
}

void PiggyBankPopup::OnDestroy() {
    _infoDelay.Kill();
    _buttons.clear();
    PopupBase::OnDestroy();
}

void PiggyBankPopup::Refresh(const PiggyBankDisplayData& data) {
    _eventEndUtc = data.EventEndUtc;
    _isPurchaseAvailable = data.IsPurchaseAvailable;
    if (_parts.progressBar) _parts.progressBar->SetData(data.TicketsFilled, data.MaxTicketAmount, data.UnlockThreshold);
    if (_parts.rewardLabel) _parts.rewardLabel->SetText(std::to_string(data.TicketsFilled));
    SetSprite(_parts.productIcon, _parts.sprites, data.ProductIcon);
    if (_parts.buyButton) _parts.buyButton->SetInteractable(data.IsPurchaseAvailable);
    if (_parts.buyLockedOverlay) _parts.buyLockedOverlay->SetActive(!data.IsPurchaseAvailable);
    if (_parts.buyButtonLabel) _parts.buyButtonLabel->SetText(data.LocalizedPrice);
}

void PiggyBankPopup::Show(bool isFirstTime) {
    _pendingInfoFirstTime = isFirstTime;
    PopupBase::Show();
}

void PiggyBankPopup::SetGuardedInput(bool on) {
    if (_parts.infoButton) _parts.infoButton->SetInteractable(on);
    if (_parts.closeButton) _parts.closeButton->SetInteractable(on);
}

void PiggyBankPopup::OnShow() {
    PopupBase::OnShow();
    if (!_pendingInfoFirstTime) return;
    SetGuardedInput(false);
    _infoDelay.Kill();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens) {
        SetGuardedInput(true);
        OpenOverlay();
        return;
    }
    _infoDelay = tweens->DelayedCall(_parts.infoOverlayDelay, [this] {
        SetGuardedInput(true);
        OpenOverlay();
    }, Engine::TweenClock::Real);
}

bool PiggyBankPopup::IsInfoOpen() const { return _parts.infoScreen && _parts.infoScreen->ActiveSelf(); }

void PiggyBankPopup::OpenOverlay() {
    if (!_parts.infoScreen) return;
    if (_uiManager) _uiManager->UpdateCurrencies(nullptr, true);
    _parts.infoScreen->SetActive(true);
}

void PiggyBankPopup::CloseOverlay() {
    if (_uiManager) _uiManager->RestoreWindowCurrencies();
    if (_parts.infoScreen) _parts.infoScreen->SetActive(false);
}

void PiggyBankPopup::Update() {
    if (!_parts.timerText || !_parts.time) return;
    _parts.timerText->SetText(TimerText((_eventEndUtc - _parts.time->UtcNow()).TotalSeconds()));
}

// ---- Menu button ----

void PiggyBankMenuButton::SetEventEndTime(DateTime endUtc) {
    _eventEndUtc = endUtc;
    if (_parts.timerContainer) _parts.timerContainer->SetActive(false);
}

void PiggyBankMenuButton::ClearEventEndTime() {
    _eventEndUtc.reset();
    if (_parts.timerContainer) _parts.timerContainer->SetActive(false);
}

void PiggyBankMenuButton::Update() {
    if (!_eventEndUtc || !_parts.time || !_parts.timerContainer) return;
    const double remaining = (*_eventEndUtc - _parts.time->UtcNow()).TotalSeconds();
    if (remaining <= 0) {
        _eventEndUtc.reset();
        _parts.timerContainer->SetActive(false);
        return;
    }
    // The countdown shows only in the window's last day.
    if (remaining < TimerShowThresholdSeconds && !_parts.timerContainer->ActiveSelf()) {
        _parts.timerContainer->SetActive(true);
        SetRemainingTime(TimeSpan::FromSeconds(remaining));
    }
}

void PiggyBankMenuButton::SetIcon(const std::string& sprite) { SetSprite(_parts.icon, _parts.sprites, sprite); }

void PiggyBankMenuButton::SetFillState(int current, int max, int threshold) {
    if (_parts.progressBar) _parts.progressBar->SetData(current, max, threshold);
    if (_parts.notification) _parts.notification->SetActive(current >= threshold);
}

// ---- Reward sequence ----

void PiggyBankRewardScreen::Awake() {
    PopupBase::Awake();
    if (auto* tap = _parts.tapButton)
        _buttons.push_back(tap->OnClick.AddListener([this] {
            if (auto done = std::exchange(_onTap, {})) {
                if (_parts.hand) _parts.hand->SetActive(false);
                _parts.tapButton->GetGameObject().SetActive(false);
                done();
            }
        }));
    if (auto* confirm = _parts.confirmButton)
        _buttons.push_back(confirm->_onClick.AddListener([this] {
            if (auto done = std::exchange(_onConfirm, {})) done();
        }));
    _buttons.push_back(OnHideComplete.Add([this] {
        if (auto done = std::exchange(_onHidden, {})) done();
    }));
}

void PiggyBankRewardScreen::OnDestroy() {
    _step.Kill();
    _buttons.clear();
    PopupBase::OnDestroy();
}

void PiggyBankRewardScreen::OnShow() {
    PopupBase::OnShow();
    _onShown();
}

void PiggyBankRewardScreen::After(float seconds, std::function<void()> done) {
    _step.Kill();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens) return done();
    _step = tweens->DelayedCall(seconds, std::move(done), Engine::TweenClock::Real);
}

void PiggyBankRewardScreen::SetPenguin(const std::string& icon) {
    if (!_parts.penguin) return;
    SetSprite(_parts.penguin, _parts.sprites, icon);
    _parts.penguin->GetGameObject().SetActive(true);
}

void PiggyBankRewardScreen::EnterCollectState(const std::string& penguinIcon) {
    SetPenguin(penguinIcon);
    if (_parts.title) _parts.title->SetActive(true);
    if (_parts.hand) _parts.hand->SetActive(true);
    if (_parts.nextLevelGroup) _parts.nextLevelGroup->SetActive(false);
    if (_parts.rewardLabel) _parts.rewardLabel->GetGameObject().SetActive(false);
}

void PiggyBankRewardScreen::WaitForTap(std::function<void()> done) {
    if (!_parts.tapButton) return done();
    _onTap = std::move(done);
    _parts.tapButton->GetGameObject().SetActive(true);
}

void PiggyBankRewardScreen::EnterRewardState(std::int32_t reward, std::function<void()> done) {
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    // The picture shakes and bursts, then the tickets land and the balance catches up.
    if (tweens && _parts.penguin)
        _step = Frostmere::UI::Tweens::PunchScale(*tweens, _parts.penguin->GetGameObject(), Engine::Vector3(0.2f), 0.6f);
    After(0.6f, [this, reward, done = std::move(done)] {
        if (_parts.penguin) _parts.penguin->GetGameObject().SetActive(false);
        if (_parts.title) _parts.title->SetActive(false);
        if (_parts.rewardLabel) {
            _parts.rewardLabel->SetText(fmt::format("+{}", reward));
            _parts.rewardLabel->GetGameObject().SetActive(true);
        }
        if (_parts.tickets) _parts.tickets->Update();
        After(0.5f, done);
    });
}

void PiggyBankRewardScreen::EnterNextLevelState(const std::string& icon, const std::string& levelName, std::function<void()> done) {
    SetPenguin(icon);
    if (_parts.title) _parts.title->SetActive(true);
    if (_parts.rewardLabel) _parts.rewardLabel->GetGameObject().SetActive(false);
    if (_parts.nextLevelLabel) _parts.nextLevelLabel->SetText(levelName);
    if (_parts.nextLevelGroup) _parts.nextLevelGroup->SetActive(true);
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (tweens && _parts.penguin) {
        auto& penguin = _parts.penguin->GetGameObject();
        penguin.GetTransform().SetLocalScale(Engine::Vector3(0.0f));
        _step = Frostmere::UI::Tweens::Scale(*tweens, penguin, Engine::Vector3(1.0f), 0.35f).SetEase(Engine::Ease::OutBack);
    }
    After(0.35f, std::move(done));
}

void PiggyBankRewardScreen::WaitForConfirm(std::function<void()> done) {
    if (!_parts.confirmButton) return done();
    _onConfirm = std::move(done);
}

void PiggyBankRewardScreen::CloseAndWait(std::function<void()> done) {
    _onHidden = std::move(done);
    PopupBase::Close();
}

} // namespace Frostmere::Runtime::Features::Piggybank::UI

namespace Frostmere::Runtime::Features::BlackFriday::UI {

void BlackFridayOfferCard::Awake() {
    if (auto* buy = _parts.purchaseButton)
        _click = buy->_onClick.AddListener([this] { _purchaseClicked(_parts.offerIndex, RectOf(_parts.purchaseButton)); });
}

void BlackFridayOfferCard::Setup(const BlackFridayOfferDisplayData& data, bool soldOut) {
    if (_parts.purchaseButton) _parts.purchaseButton->SetInteractable(data.CanPurchase && !soldOut);
    if (_parts.priceLabel) {
        if (soldOut) _parts.priceLabel->SetText("SOLD");
        else if (!data.Price.empty()) _parts.priceLabel->SetText(data.Price);
    }
    if (auto* count = _parts.purchaseCountLabel) {
        const bool shown = !soldOut && data.PurchaseCount > 0;
        count->GetGameObject().SetActive(shown);
        if (shown) count->SetText(fmt::format("BOUGHT x{}", data.PurchaseCount));
    }
    auto* rewards = _parts.rewards;
    if (!rewards) return;
    const std::size_t count = rewards->Setup(&data.Rewards, _parts.granter, false);
    const std::size_t views = rewards->SlotCount();
    if (count > views)
        Engine::Log::Warning("[{}] Offer {} resolves to {} rewards but the card has {} slots - the last {} are not shown.",
                             "BlackFridayOfferCard", _parts.offerIndex + 1, count, views, count - views);
}

void BlackFridayPopup::SetParts(Parts parts) { _parts = std::move(parts); }

void BlackFridayPopup::Awake() {
    PopupBase::Awake();
    if (auto* close = _parts.closeButton) _buttons.push_back(close->_onClick.AddListener([this] { Close(); }));
    if (auto* buyAll = _parts.buyAllButton)
        _buttons.push_back(buyAll->_onClick.AddListener([this] { _buyAllClicked(RectOf(_parts.buyAllButton)); }));
    for (auto* card : _parts.offerCards)
        _buttons.push_back(card->PurchaseClicked().Add([this](int index, Engine::RectTransform* rect) { _offerPurchaseClicked(index, rect); }));
}

void BlackFridayPopup::OnDestroy() {
    _buttons.clear();
    PopupBase::OnDestroy();
}

void BlackFridayPopup::OnHide() {
    PopupBase::OnHide();
    if (_parts.tooltip) _parts.tooltip->Hide();
}

std::string BlackFridayPopup::AnalyticsName() const {
    return _parts.analyticsName.empty() ? PopupBase::AnalyticsName() : _parts.analyticsName;
}

std::string BlackFridayPopup::RemainingText(int remaining, bool soldOut) {
    if (soldOut) return "No purchases left in this offer.";
    return fmt::format("Available to purchase {} {}.", remaining, remaining == 1 ? "time" : "times");
}

void BlackFridayPopup::Setup(const BlackFridayDisplayData& data) {
    if (_parts.countdown) _parts.countdown->StartCountdown(Seconds(data.TimeRemaining));
    for (std::size_t i = 0; i < _parts.offerCards.size() && i < data.Offers.size(); ++i)
        _parts.offerCards[i]->Setup(data.Offers[i], data.IsOutOfStock);
    if (auto* buyAll = _parts.buyAllButton) {
        buyAll->SetInteractable(data.CanBuyAll && !data.IsOutOfStock);
        buyAll->GetGameObject().SetActive(!data.IsOutOfStock);
    }
    // No price from the store shows no price: the button stays off until one comes.
    if (_parts.buyAllPriceLabel) _parts.buyAllPriceLabel->SetText(data.BuyAllPrice);
    if (_parts.originalPriceLabel && data.BuyAllOriginalPrice && !data.BuyAllOriginalPrice->empty())
        _parts.originalPriceLabel->SetText(*data.BuyAllOriginalPrice);
    if (_parts.discountPercentLabel && data.BuyAllDiscountPercent > 0)
        _parts.discountPercentLabel->SetText(fmt::format("-{}%", data.BuyAllDiscountPercent));
    if (_parts.soldOutBanner) _parts.soldOutBanner->SetActive(data.IsOutOfStock);
    if (_parts.remainingPurchasesLabel) _parts.remainingPurchasesLabel->SetText(RemainingText(data.RemainingPurchases, data.IsOutOfStock));
}

} // namespace Frostmere::Runtime::Features::BlackFriday::UI
