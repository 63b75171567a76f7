/*
 * Draws the piggy bank and plays its animations: the fill bar, menu button, popup with
 * explanations, ticket slide-in and the reward sequence. State is pushed in through calls such as
 * Refresh and SetFillState, while presses go out through events or through a callback handed in
 * beforehand. The reward screen's timed steps take a done callback and run it once their
 * animation, flight or press is over, so a caller chains the steps by passing each one the next.
 * Views keep the handles of their running tweens, because those tweens capture the view and have
 * to be killed when it is hidden or destroyed.
 */
#include "game/liveops/piggy/ui/PiggyBankViews.h"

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
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticleSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/config/DatabaseController.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/TimeFormatting.h"
#include "game/ui/AttentionNotification.h"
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

// A name the atlas does not hold leaves the image with the sprite it already had, rather than
// blanking it.
void SetSprite(Engine::Image* image, const Engine::SpriteAtlas* sprites, const std::string& name) {
    if (!image || !sprites) return;
    if (const auto* sprite = sprites->Find(name)) image->SetSprite(sprite);
}

} // namespace

namespace Frostmere::Runtime::Features::Piggybank::UI {

// ---- Fill bar ----

float PiggyBankProgressbar::SliderValue(int current, int max, int threshold, float* fillOut) {
    // Returns the bar's length as a share of its width and, through fillOut, the ratio behind it.
    // A max of zero or less gives a ratio of 0 instead of dividing by it.
    float fill = 0;
    if (max > 0) {
        const float thresholdFill = static_cast<float>(threshold) / static_cast<float>(max);
        fill = static_cast<float>(current) / static_cast<float>(max);
        // The tolerance is relative, so two ratios that differ only by float rounding count as
        // equal; the tiny constant keeps it above zero when both ratios are 0.
        const float tolerance = std::max(0.000001f * std::max(std::fabs(thresholdFill), std::fabs(fill)),
                                         8 * std::numeric_limits<float>::min());
        // Landing on the threshold puts the bar at three quarters, whatever share of max the
        // threshold is. With max 400 and threshold 200, a current of 200 gives 0.5, which becomes
        // 0.75.
        if (thresholdFill > 0 && std::fabs(fill - thresholdFill) < tolerance) fill = 0.75f;
    }
    if (fillOut) *fillOut = fill;
    // An empty bank shows no bar at all, but even one ticket shows at least MinFilling. fillOut
    // has already been written, so it carries the ratio without this minimum.
    return current == 0 ? 0 : std::max(fill, MinFilling);
}

// The bar's length comes from the value with the minimum applied, while the full and above-75
// switches use the plain ratio. With current 500 and max 400 the ratio is 1.25: the width stops at
// the full bar and the full state is on.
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

// ---- Explanations ----

void InfoSectionsAnimation::Reveal(Engine::TweenManager& tweens) {
    // Stop comes first because it puts sections and arrows back at full alpha and scale; run after
    // the lines below, it would undo the hidden starting state.
    Stop();
    const Settings& a = settings;
    for (auto* section : sections) {
        section->GetGameObject().GetTransform().SetLocalScale({a.revealFromScale, a.revealFromScale, 1});
        section->SetAlpha(0);
    }
    for (auto* arrow : arrows) arrow->SetAlpha(0);
    _reveal = tweens.MakeSequence();
    _reveal.AppendInterval(a.revealStartDelay);
    // Each section fades and grows at the same time, and arrow i follows section i before the next
    // section starts. Three sections and two arrows give section, arrow, section, arrow, section;
    // the last section has no arrow, so no stagger follows it.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        _reveal.Append(Frostmere::UI::Tweens::Alpha(tweens, *sections[i], 1, a.revealFadeDuration));
        _reveal.Join(
            Frostmere::UI::Tweens::Scale(tweens, sections[i]->GetGameObject(), Engine::Vector3(1.0f), a.revealScaleDuration)
                .SetEase(a.revealScaleEase));
        if (i < arrows.size()) {
            _reveal.AppendInterval(a.revealStagger);
            _reveal.Append(Frostmere::UI::Tweens::Alpha(tweens, *arrows[i], 1, a.revealFadeDuration));
            _reveal.AppendInterval(a.revealStagger);
        }
    }
    auto* manager = &tweens;
    // The idle wobble starts only when the last section is in, so the two sequences never drive
    // the same scale together.
    _reveal.AppendCallback([this, manager] { Wobble(*manager); });
    _reveal.SetClock(Engine::TweenClock::Real);
}

// Kills only the previous wobble, not the reveal, since the reveal's own last callback calls this
// method.
void InfoSectionsAnimation::Wobble(Engine::TweenManager& tweens) {
    _wobble.Kill();
    const Settings& a = settings;
    _wobble = tweens.MakeSequence();
    _wobble.AppendInterval(a.wobbleCycleDelay);
    for (auto* section : sections) {
        auto& object = section->GetGameObject();
        _wobble.Append(Frostmere::UI::Tweens::PunchScale(tweens, object, Engine::Vector3(a.wobblePunchScale), a.wobbleDuration));
        _wobble.Join(Frostmere::UI::Tweens::PunchRotation(tweens, object, a.wobblePunchRotation, a.wobbleDuration));
        _wobble.AppendInterval(a.wobbleStagger);
    }
    // The loop has no end of its own, so whoever starts it must call Stop when the sections go
    // away.
    _wobble.SetLoops(-1).SetClock(Engine::TweenClock::Real);
}

// Killing a tween can leave a section half faded, scaled or tilted, so the resting look is written
// back by hand after both sequences are dead.
void InfoSectionsAnimation::Stop() {
    _reveal.Kill();
    _wobble.Kill();
    for (auto* section : sections) {
        section->SetAlpha(1);
        section->GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(1.0f));
        Frostmere::UI::Tweens::SetAngleZ(section->GetGameObject(), 0);
    }
    for (auto* arrow : arrows) arrow->SetAlpha(1);
}

void GenericInfoPopupAnimation::OnEnable() {
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens) return;
    // The flag is read at the moment of enabling, so it has to be set before the object is
    // switched on, as OpenOverlay does.
    if (_shouldPlayReveal) animation.Reveal(*tweens);
    else animation.Wobble(*tweens);
}

void PiggyBankInfoScreen::Setup(TweenButton* gotItButton, Frostmere::UI::UIManager* uiManager) {
    _uiManager = uiManager;
    if (gotItButton) _gotIt = gotItButton->_onClick.AddListener([this] { SetActive(false); });
}

// The animation is stopped before the base class tears down, because its sequences capture this
// window's member and touch its sections.
void PiggyBankInfoScreen::OnDestroy() {
    animation.Stop();
    _gotIt.Release();
    TweenWindow::OnDestroy();
}

// Goes off and then on again, with the flag set in between, because OnShow reads it to choose
// between the reveal and the plain wobble.
void PiggyBankInfoScreen::ShowWith(bool reveal) {
    SetActive(false, true);
    _playRevealOnShow = reveal;
    SetActive(true);
}

void PiggyBankInfoScreen::OnShow() {
    TweenWindow::OnShow();
    // Changes the currency display for as long as the window is up; OnHide calls
    // RestoreWindowCurrencies as the counterpart.
    if (_uiManager) _uiManager->UpdateCurrencies(nullptr, true);
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens) return;
    // The window's reveal always grows from 0.85 with an overshoot.
    animation.settings.revealFromScale = 0.85f;
    animation.settings.revealScaleEase = Engine::Ease::OutBack;
    if (_playRevealOnShow) animation.Reveal(*tweens);
    else animation.Wobble(*tweens);
}

void PiggyBankInfoScreen::OnHide() {
    TweenWindow::OnHide();
    // Without this the endless wobble would go on behind a hidden window.
    animation.Stop();
    if (_uiManager) _uiManager->RestoreWindowCurrencies();
}

// ---- Popup ----

std::string PiggyBankPopup::TimerText(double secondsRemaining) {
    // A moment already past counts as 0. Anything above 0 and under a minute reads "1m", so 59
    // seconds and 1 second look the same, while exactly 0 and times from 60 seconds up go to the
    // formatter.
    const double remaining = std::max(0.0, secondsRemaining);
    if (remaining > 0 && remaining < 60) return "1m";
    return Utility::TimeFormatting::FormatTopTwoDHM(std::chrono::duration<double>(remaining));
}

void PiggyBankPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    _uiManager = &container.Resolve<Frostmere::UI::UIManager>();
    _parts.time = &container.Resolve<ITimeProvider>();
}

void PiggyBankMenuButton::Inject(Engine::Container& container) { _parts.time = &container.Resolve<ITimeProvider>(); }

void PiggyBankTicketAnimation::Inject(Engine::Container& container) {
    Construct(container.Resolve<IPiggyBankService>(), Database::DatabaseController::GetBool("PiggyBank", "enabled", "value"));
}

void PiggyBankPopup::Awake() {
    PopupBase::Awake();
    if (auto* buy = _parts.buyButton)
        _buttons.push_back(buy->_onClick.AddListener([this] {
            // Tests the availability from the latest Refresh as well, so a press does not depend
            // on the button's interactable state alone.
            if (_isPurchaseAvailable) _onBuyClicked();
        }));
    if (auto* info = _parts.infoButton) _buttons.push_back(info->_onClick.AddListener([this] { OpenOverlay(false); }));
    if (auto* how = _parts.howItWorksButton)
        _buttons.push_back(how->_onClick.AddListener([this] {
            if (_parts.infoWindow) _parts.infoWindow->ShowWithReveal();
        }));
    if (auto* close = _parts.closeButton) _buttons.push_back(close->_onClick.AddListener([this] { Close(); }));
    if (auto* closeInfo = _parts.infoScreenCloseButton)
        _buttons.push_back(closeInfo->_onClick.AddListener([this] { CloseOverlay(); }));
    // The popup may be hidden while the first-time delay is still pending. Killing the delay keeps
    // the overlay from opening afterwards, and unlocking the input means the next showing does not
    // start with dead info and close buttons.
    _buttons.push_back(OnHideComplete.Add([this] {
        _infoDelay.Kill();
        SetGuardedInput(true);
        // CloseOverlay also restores the currency display, so it runs only when an overlay is open
        // and has changed it.
        if (IsInfoOpen()) CloseOverlay();
    }));
}

void PiggyBankPopup::OnDestroy() {
    // The delayed call captures this popup, so it must not outlive it.
    _infoDelay.Kill();
    _buttons.clear();
    PopupBase::OnDestroy();
}

// Copies one snapshot into the widgets and keeps the end time and availability for later: Update
// works out the timer text from the first, and the buy listener checks the second.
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
    // Set before the base call because OnShow reads it. Each Show overwrites it, so a later
    // ordinary showing does not open the explanations again.
    _pendingInfoFirstTime = isFirstTime;
    PopupBase::Show();
}

// Covers the info and close buttons only; the buy button's state belongs to Refresh.
void PiggyBankPopup::SetGuardedInput(bool on) {
    if (_parts.infoButton) _parts.infoButton->SetInteractable(on);
    if (_parts.closeButton) _parts.closeButton->SetInteractable(on);
}

void PiggyBankPopup::OnShow() {
    PopupBase::OnShow();
    if (!_pendingInfoFirstTime) return;
    // On a first showing the player can neither close the popup nor open the overlay by hand until
    // it opens by itself. Both ways below unlock the input before opening it.
    SetGuardedInput(false);
    _infoDelay.Kill();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    // With no tween manager there is nothing to time the delay, so the overlay opens at once
    // instead of leaving the input locked.
    if (!tweens) {
        SetGuardedInput(true);
        OpenOverlay(true);
        return;
    }
    _infoDelay = tweens->DelayedCall(
        _parts.infoOverlayDelay,
        [this] {
            SetGuardedInput(true);
            OpenOverlay(true);
        },
        Engine::TweenClock::Real);
}

bool PiggyBankPopup::IsInfoOpen() const { return _parts.infoScreen && _parts.infoScreen->GetGameObject().ActiveSelf(); }

void PiggyBankPopup::OpenOverlay(bool withReveal) {
    if (!_parts.infoScreen) return;
    if (_uiManager) _uiManager->UpdateCurrencies(nullptr, true);
    // The choice between reveal and wobble goes in before activation, since the animation picks
    // one as it is enabled.
    _parts.infoScreen->SetShouldPlayReveal(withReveal);
    _parts.infoScreen->GetGameObject().SetActive(true);
}

void PiggyBankPopup::CloseOverlay() {
    if (_uiManager) _uiManager->RestoreWindowCurrencies();
    if (_parts.infoScreen) _parts.infoScreen->GetGameObject().SetActive(false);
}

void PiggyBankPopup::Update() {
    if (!_parts.timerText || !_parts.time) return;
    // Recomputed from the clock on each update rather than counted down, so the text follows the
    // clock even after a pause in updates.
    _parts.timerText->SetText(TimerText((_eventEndUtc - _parts.time->UtcNow()).TotalSeconds()));
}

// ---- Menu button ----

void PiggyBankMenuButton::SetEventEndTime(DateTime endUtc) {
    // Starts with the countdown hidden whatever the time left; the next Update shows it if the end
    // is near enough.
    _eventEndUtc = endUtc;
    ShowCountdown(false);
}

void PiggyBankMenuButton::ClearEventEndTime() {
    _eventEndUtc.reset();
    ShowCountdown(false);
}

bool PiggyBankMenuButton::IsCountdownShown() const { return _parts.timerContainer && _parts.timerContainer->ActiveSelf(); }

// The button takes a different layout size with and without the timer, and minimum and preferred
// size are set to the same value.
void PiggyBankMenuButton::ShowCountdown(bool shown) {
    if (_parts.timerContainer) _parts.timerContainer->SetActive(shown);
    if (auto* layout = _parts.layout) {
        const Engine::Vector2 size = shown ? _parts.withTimerLayoutSize : _parts.noTimerLayoutSize;
        layout->SetMinSize(size.x, size.y);
        layout->SetPreferredSize(size.x, size.y);
    }
}

void PiggyBankMenuButton::Update() {
    if (!_eventEndUtc || !_parts.time) return;
    const double remaining = (*_eventEndUtc - _parts.time->UtcNow()).TotalSeconds();
    // Once the end is reached the stored time is dropped, so later updates return at the first
    // line until a new end time is set.
    if (remaining <= 0) {
        _eventEndUtc.reset();
        ShowCountdown(false);
        return;
    }
    // The countdown shows only in the window's last day.
    if (remaining < TimerShowThresholdSeconds && !IsCountdownShown()) {
        // The remaining time is handed over at the moment the countdown appears; while it is
        // showing, later updates skip this block.
        ShowCountdown(true);
        SetRemainingTime(TimeSpan::FromSeconds(remaining));
    }
}

void PiggyBankMenuButton::SetIcon(const std::string& sprite) { SetSprite(_parts.icon, _parts.sprites, sprite); }

void PiggyBankMenuButton::SetFillState(int current, int max, int threshold) {
    if (_parts.progressBar) _parts.progressBar->SetData(current, max, threshold);
    // Reaching the threshold is enough. With threshold 50, going from 49 to 50 starts the call to
    // action, 51 changes nothing, and dropping back to 0 stops it.
    const bool attention = current >= threshold;
    // Refreshes keep a running call to action going rather than restarting it.
    if (attention == _attention) return;
    _attention = attention;
    if (attention) {
        if (_parts.notification) _parts.notification->Play();
        if (_parts.wobble) _parts.wobble->Play();
    } else {
        if (_parts.notification) _parts.notification->Stop();
        if (_parts.wobble) _parts.wobble->Stop();
    }
}

// ---- Ticket slide-in ----

float PiggyBankTicketAnimation::OffScreenX() const {
    // Parks the object one screen width to the left. The 1080 stands in for the width when there
    // is no UI system to ask.
    float width = 1080;
    if (auto* ui = GetRuntime().GetSystem<Engine::UiSystem>()) width = ui->ScreenSize().x;
    return -width;
}

// Meant to run once: the resting x is recorded before the object is moved off screen, and a second
// call would take the parked position for the resting one.
void PiggyBankTicketAnimation::Construct(IPiggyBankService& piggyBankService, bool featureEnabled) {
    _piggyBankService = &piggyBankService;
    if (!featureEnabled) {
        SetEnabled(false);
        return;
    }
    if (auto* rect = GetGameObject().GetComponent<Engine::RectTransform>()) {
        _restX = rect->AnchoredPosition().x;
        rect->SetAnchoredPosition({OffScreenX(), rect->AnchoredPosition().y});
    }
    // If the object was enabled before the service arrived, OnEnable returned without subscribing,
    // so it is run again here.
    if (Enabled() && GetGameObject().ActiveInHierarchy()) OnEnable();
}

void PiggyBankTicketAnimation::OnEnable() {
    if (!_piggyBankService) return;
    _added = _piggyBankService->OnTicketsAdded().Add([this] { SlideIn(); });
}

void PiggyBankTicketAnimation::OnDisable() {
    _added.Release();
    // Stops the slide wherever it stands; the next drop starts from that position.
    _sequence.Kill();
}

void PiggyBankTicketAnimation::SlideIn() {
    _sequence.Kill();
    auto* rect = GetGameObject().GetComponent<Engine::RectTransform>();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!rect || !tweens) return;
    // From wherever it is: a new drop during the slide starts it again.
    const float y = rect->AnchoredPosition().y;
    _sequence = tweens->MakeSequence();
    // Half a second in, a hold of 0.75 and half a second out, 1.75 seconds in all. Only x travels,
    // as both ends use the current y.
    _sequence.Append(Frostmere::UI::Tweens::Anchored(*tweens, *rect, {_restX, y}, 0.5f).SetEase(Engine::Ease::OutBack));
    _sequence.AppendInterval(0.75f);
    _sequence.Append(Frostmere::UI::Tweens::Anchored(*tweens, *rect, {OffScreenX(), y}, 0.5f).SetEase(Engine::Ease::InBack));
    _sequence.SetClock(Engine::TweenClock::Real).SetTarget(Engine::Ref<Engine::Object>(this));
}

// ---- Reward sequence ----

Engine::Vector2 PiggyBankRewardAnimations::ShakeOffset(float u) const {
    constexpr float Pi = 3.14159265f;
    const float t = u * collectBuildUpDuration * Pi;
    const float d = collectShakeEndDistance, f = collectShakeFrequency;
    // Over the build-up x makes frequency times duration full swings and y 1.37 times as many, so
    // the two drift out of step and the path is not a plain line or circle. With frequency 10 and
    // duration 0.5 that is 5 swings against 6.85. The offset starts at (0, d) and need not end at
    // zero.
    return {d * std::sin(2 * f * t), d * std::cos(2 * 1.37f * f * t)};
}

void PiggyBankRewardScreen::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    _flights = &container.Resolve<Rewards::IRewardFlights>();
    _uiManager = &container.Resolve<Frostmere::UI::UIManager>();
}

void PiggyBankRewardScreen::Awake() {
    PopupBase::Awake();
    if (auto* tap = _parts.tapButton)
        _buttons.push_back(tap->OnClick.AddListener([this] {
            // Later taps find no waiter.
            if (auto done = std::exchange(_onTap, {})) {
                if (_parts.hand) _parts.hand->SetActive(false);
                _parts.tapButton->GetGameObject().SetActive(false);
                OnCollectClicked();
                done();
            }
        }));
    if (auto* confirm = _parts.confirmButton)
        _buttons.push_back(confirm->_onClick.AddListener([this] {
            // The waiter is moved out before it is called, so it can register another one, and a
            // second press finds none.
            if (auto done = std::exchange(_onConfirm, {})) done();
        }));
    _buttons.push_back(OnHideComplete.Add([this] {
        if (auto done = std::exchange(_onHidden, {})) done();
    }));
    // Remembers where the penguin rests, because the shake writes absolute positions and
    // ResetPenguin needs a place to return to.
    if (auto* rect = _parts.penguin ? _parts.penguin->GetRectTransform() : nullptr) _penguinRest = rect->AnchoredPosition();
}

void PiggyBankRewardScreen::OnDisable() {
    // The kill has to precede the reset, or a running step could move the penguin away again.
    _step.Kill();
    ResetPenguin();
    PopupBase::OnDisable();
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

// Undoes what the steps leave behind: the pop's scale, the shake's offset and the faded glow,
// whose colour is kept while its alpha returns to 1.
void PiggyBankRewardScreen::ResetPenguin() {
    if (!_parts.penguin) return;
    _parts.penguin->GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(1.0f));
    _parts.penguin->GetRectTransform()->SetAnchoredPosition(_penguinRest);
    if (auto* glow = _parts.illustration) {
        auto c = glow->GetColor();
        glow->SetColor({c.r, c.g, c.b, 1});
    }
}

void PiggyBankRewardScreen::SetPenguin(const std::string& icon) {
    if (!_parts.penguin) return;
    SetSprite(_parts.penguin, _parts.sprites, icon);
    // EnterRewardState hides the penguin, so it is switched on again here for the next state that
    // shows it.
    _parts.penguin->GetGameObject().SetActive(true);
}

void PiggyBankRewardScreen::EnterCollectState(const std::string& penguinIcon) {
    if (_uiManager) _uiManager->UpdateCurrencies(nullptr, true);
    SetPenguin(penguinIcon);
    if (_parts.title) _parts.title->SetActive(true);
    if (_parts.hand) _parts.hand->SetActive(true);
    if (_parts.nextLevelGroup) _parts.nextLevelGroup->SetActive(false);
    if (_parts.rewardLabel) _parts.rewardLabel->GetGameObject().SetActive(false);
}

void PiggyBankRewardScreen::WaitForTap(std::function<void()> done) {
    // Without a button no tap could ever come, so the sequence moves on at once. Otherwise the
    // callback is stored before the button appears; a new waiter replaces an older one.
    if (!_parts.tapButton) return done();
    _onTap = std::move(done);
    _parts.tapButton->GetGameObject().SetActive(true);
}

void PiggyBankRewardScreen::BurstPenguin(std::function<void()> done) {
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    auto* penguin = _parts.penguin;
    if (!tweens || !penguin) return done();
    const auto& a = _parts.animations;
    // Second half of the burst, run after the shake or directly when there is no build-up. It owns
    // the done callback and passes it on to the sequence's completion.
    auto pop = [this, tweens, penguin, done = std::move(done)]() mutable {
        const auto& an = _parts.animations;
        // The shake can end off centre, so position and scale are restored before the resting
        // scale is read.
        ResetPenguin();
        auto& object = penguin->GetGameObject();
        const Engine::Vector3 rest = object.GetTransform().LocalScale();
        auto sequence = tweens->MakeSequence();
        sequence.Append(Frostmere::UI::Tweens::Scale(*tweens, object, rest * an.collectPopScale, an.collectPopUpDuration)
                            .SetEase(an.collectPopUpEase));
        sequence.Append(
            Frostmere::UI::Tweens::Scale(*tweens, object, rest, an.collectPopDownDuration).SetEase(an.collectPopDownEase));
        // Inserted at time 0, the fade runs alongside the whole pop: with 0.1 up and 0.2 down it
        // lasts 0.3.
        if (auto* glow = _parts.illustration)
            sequence.Insert(
                0, Frostmere::UI::Tweens::GraphicAlpha(*tweens, *glow, 0, an.collectPopUpDuration + an.collectPopDownDuration));
        sequence.SetClock(Engine::TweenClock::Real);
        sequence.OnComplete([penguin, done = std::move(done)] {
            penguin->GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(1.0f));
            done();
        });
        // Takes the place of the shake's handle, so OnDisable can kill the pop as well.
        _step = sequence;
    };
    if (a.collectBuildUpDuration <= 0) return pop();
    auto* rect = penguin->GetRectTransform();
    const Engine::Vector2 rest = _penguinRest;
    // Each frame places the penguin at rest plus offset, not at its last position plus offset, so
    // the shake cannot wander off.
    _step = Frostmere::UI::Tweens::Count(
                *tweens, 0, 1, a.collectBuildUpDuration,
                [this, rect, rest](float u) { rect->SetAnchoredPosition(rest + _parts.animations.ShakeOffset(u)); }, this)
                .SetEase(Engine::Ease::Linear)
                .SetClock(Engine::TweenClock::Real)
                .OnComplete(std::move(pop));
}

void PiggyBankRewardScreen::FlyTickets(std::int32_t reward, std::function<void()> done) {
    Currency* tickets = _parts.tickets;
    const int count = tickets ? tickets->GetCountToSpawn(reward) : 0;
    const auto* label = tickets ? tickets->IconRectTransform() : nullptr;
    const Engine::Image* target = label ? label->Icon() : nullptr;
    if (count <= 0 || !_flights || !target || !_parts.dooberSource) {
        // Nothing flies: the balance shows at once.
        if (tickets) tickets->Update();
        return done();
    }
    Rewards::FlightOptions options;
    // Shared because the counter must outlive this call and be the same one for every icon that
    // lands.
    auto landed = std::make_shared<int>(0);
    auto* targetObject = &target->GetGameObject();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    options.callbackPerObject = [tickets, landed, targetObject, tweens] {
        // The ticket label jumps to the new balance with the first icon home.
        if ((*landed)++ == 0) tickets->Update();
        if (!tweens) return;
        // Landings can come faster than the punch lasts, so the icon returns to full size first
        // and the punches do not build on one another.
        targetObject->GetTransform().SetLocalScale(Engine::Vector3(1.0f));
        Frostmere::UI::Tweens::PunchScale(*tweens, *targetObject, Engine::Vector3(0.2f), 0.35f)
            .SetClock(Engine::TweenClock::Real);
    };
    // The flight is not held in _step and may end after this screen is gone; the reference then
    // reads as empty and done is not called.
    auto alive = Engine::Ref<Engine::Component>(this);
    options.finalCallback = [alive, done = std::move(done)] {
        if (alive) done();
    };
    _flights
        ->LaunchFlightAsync(_parts.sprites ? _parts.sprites->Find(tickets->Icon()) : nullptr, *_parts.dooberSource,
                            *target->GetRectTransform(), count, std::move(options))
        .Forget();
}

void PiggyBankRewardScreen::EnterRewardState(std::int32_t reward, std::function<void()> done) {
    BurstPenguin([this, reward, done = std::move(done)]() mutable {
        // The ticket display is brought up before FlyTickets runs, since the flight aims at that
        // currency's icon.
        if (_uiManager && _parts.tickets) {
            const std::vector<Currency*> own{_parts.tickets};
            _uiManager->UpdateCurrencies(&own, true);
        }
        if (_parts.penguin) _parts.penguin->GetGameObject().SetActive(false);
        if (_parts.title) _parts.title->SetActive(false);
        if (_parts.rewardLabel) {
            _parts.rewardLabel->SetText(fmt::format("+{}", reward));
            _parts.rewardLabel->GetGameObject().SetActive(true);
        }
        FlyTickets(reward, std::move(done));
    });
}

void PiggyBankRewardScreen::EnterNextLevelState(const std::string& icon, const std::string& levelName,
                                                std::function<void()> done) {
    if (_uiManager) _uiManager->UpdateCurrencies(nullptr, true);
    SetPenguin(icon);
    if (_parts.title) _parts.title->SetActive(true);
    if (_parts.rewardLabel) _parts.rewardLabel->GetGameObject().SetActive(false);
    if (_parts.nextLevelLabel) _parts.nextLevelLabel->SetText(levelName);
    if (_parts.nextLevelGroup) _parts.nextLevelGroup->SetActive(true);
    auto finish = [this, done = std::move(done)] {
        // The event goes out before done, so listeners hear of the penguin before the caller moves
        // on.
        OnPenguinShownAgain();
        done();
    };
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens || !_parts.penguin) return finish();
    // Position and glow are put right first. The reset also sets the scale to 1, so the zero from
    // which the penguin grows has to be written after it.
    ResetPenguin();
    auto& penguin = _parts.penguin->GetGameObject();
    penguin.GetTransform().SetLocalScale(Engine::Vector3(0.0f));
    const auto& a = _parts.animations;
    _step = Frostmere::UI::Tweens::Scale(*tweens, penguin, Engine::Vector3(1.0f), a.popUpDuration)
                .SetEase(a.popUpEase)
                .SetClock(Engine::TweenClock::Real)
                .OnComplete(std::move(finish));
}

void PiggyBankRewardScreen::WaitForConfirm(std::function<void()> done) {
    // As with the tap, a missing button counts as confirmed, so the sequence cannot hang.
    if (!_parts.confirmButton) return done();
    _onConfirm = std::move(done);
}

void PiggyBankRewardScreen::CloseAndWait(std::function<void()> done) {
    // Stored before closing, so that even a popup that finishes hiding during the call finds its
    // waiter.
    _onHidden = std::move(done);
    PopupBase::Close();
}

void PiggyBankVFXController::OnEnable() {
    // Enabling may happen repeatedly; dropping the old connections first keeps each effect from
    // being triggered twice.
    _listeners.clear();
    auto* screen = _parts.rewardScreen ? _parts.rewardScreen : GetGameObject().GetComponent<PiggyBankRewardScreen>();
    if (!screen) return;
    _listeners.push_back(screen->Shown().Add([this] { Play(_parts.onScreenVisible); }));
    _listeners.push_back(screen->OnCollectClicked.Add([this] { Play(_parts.onCollect); }));
    _listeners.push_back(screen->OnPenguinShownAgain.Add([this] { Play(_parts.onNextLevel); }));
}

void PiggyBankVFXController::Play(const std::vector<Engine::UiParticleSystem*>& effects) {
    for (auto* effect : effects) {
        if (!effect) continue;
        // Stopping first makes an effect that is still running start over.
        effect->Stop(true);
        effect->Play();
    }
}

} // namespace Frostmere::Runtime::Features::Piggybank::UI
