/*
 * Carries a chest from the first tap to the return to the menu, and runs the two menu views that
 * lead to one. The controller raises a chest's screen when the service reports it; RegularRewardUI
 * then drives the run through its windows' callbacks: open, show the result, perhaps multiply it,
 * collect, perhaps ask about notifications, go on. The _chestOpened flag spans that run and only
 * Continue clears it, so each way through has to end there. The timed chest polls a countdown kept
 * in local storage, while the free chest's card listens to a timer its service hands over.
 */
#include "game/economy/chests/ui/ChestScreens.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "game/economy/freechests/FreeChestService.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/Timer.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UiTweens.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::Chests::UI {

namespace Tweens = Frostmere::UI::Tweens;
using Analytics::LocalNotificationStatus;

// Only the first {0} is replaced: "x{0}" keeps its x and gets the number after it. A format
// without the mark is returned unchanged, so the amount does not appear at all.
std::string ChestCountText(const std::string& format, std::int32_t amount) {
    const std::string number = Extensions::FormatIdleNumber(amount < 0 ? 2147483647 : amount);
    if (format.empty()) return number;
    const auto at = format.find("{0}");
    return at == std::string::npos ? format : format.substr(0, at) + number + format.substr(at + 3);
}

std::string CountdownText(float secondsLeft) {
    const int total = std::max(0, static_cast<int>(std::ceil(secondsLeft)));
    return fmt::format("{:02}:{:02}", (total / 60) % 60, total % 60); // hours are not shown
}

// ---- RegularRewardResultWindow -----------------------------------------------------------------

void RegularRewardResultWindow::Show(std::int32_t amount, bool isAllowedRewardedVideo) {
    // The text object starts out holding the format, so it has to be read before SetCoinsText
    // overwrites it with a number.
    if (_coinsTextFormat.empty() && _countText) _coinsTextFormat = _countText->GetText();
    _coinsCount = amount;
    SetCoinsText(amount);
    const bool offered = isAllowedRewardedVideo && _adverts && _adverts->HasRewardedVideo();
    // The offer is reported only when its buttons really appear. The same flag picks either the
    // video pair or the plain continue button, never both.
    if (offered) _adverts->RewardedOffer("chest", "rvTripleCoins", "chest", "No");
    ShowPart(_rvButton, offered);
    ShowPart(_rvContinueButton, offered);
    ShowPart(_continueButton, !offered);
    ShowPart(_rvFx, false);
    ShowPart(_autoTripleCoinsTimer, false);
    TweenWindow::SetActive(true);
}

// Has to follow Show, which hides the timer and brings up the continue button. That button stays
// hidden here until OnRewardedThrown, so the player cannot leave before the extra reward is
// granted. 3725 seconds read "01:02:05".
void RegularRewardResultWindow::ShowAutoTripleTimer(std::chrono::seconds timeLeft) {
    ShowPart(_autoTripleCoinsTimer, true);
    if (_autoTripleCoinsCountdown) {
        const long long s = timeLeft.count();
        _autoTripleCoinsCountdown->SetText(fmt::format("{:02}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60));
    }
    ShowPart(_continueButton, false);
}

// All three buttons go before the callback is raised, so a second tap cannot start another video
// or a collection beside it. Without a provider the multiplier is 3.
void RegularRewardResultWindow::onClickRewarded() {
    ShowPart(_rvButton, false);
    ShowPart(_rvContinueButton, false);
    ShowPart(_continueButton, false);
    OnRewardedClicked(_tripleItProvider ? _tripleItProvider->Multiplier() : 3);
}

void RegularRewardResultWindow::OnGrantRewarded(int multiplier, std::int32_t newCount) {
    if (_rvFxText) _rvFxText->SetText("x" + std::to_string(multiplier));
    if (_rvFx) {
        _rvFx->SetActive(true);
        _rvFx->GetTransform().SetLocalScale({0, 0, 0});
    }
    // Without tweens the new count is written at once, and the badge stays at scale zero.
    Engine::TweenManager* tweens = Tweens::Of(*this);
    if (!tweens) {
        _coinsCount = newCount;
        SetCoinsText(newCount);
        return;
    }
    Tweens::PunchScale(*tweens, GetGameObject(), {0.25f, 0.25f, 0.25f}, 0.3f, 5);
    if (_rvFx) {
        Engine::GameObject& badge = *_rvFx;
        // The badge swells, settles and holds for 0.65 s in all, then shrinks away by 0.9 s. The
        // count below starts at 0.85 s, just as the badge leaves.
        Engine::Sequence seq = tweens->MakeSequence();
        seq.Append(Tweens::Scale(*tweens, badge, {1.25f, 1.25f, 1.25f}, 0.15f));
        seq.Append(Tweens::Scale(*tweens, badge, {0.9f, 0.9f, 0.9f}, 0.15f));
        seq.Append(Tweens::Scale(*tweens, badge, {1, 1, 1}, 0.2f));
        seq.AppendInterval(0.15f);
        seq.Append(Tweens::Scale(*tweens, badge, {0, 0, 0}, 0.25f).SetEase(Engine::Ease::InQuart));
        seq.SetClock(Engine::TweenClock::Real);
    }
    const float from = static_cast<float>(_coinsCount);
    // The old value is saved in from first, because the count runs from it. From here CoinsCount
    // already gives the final number while the text is still climbing.
    _coinsCount = newCount;
    Tweens::Count(*tweens, from, static_cast<float>(newCount), 1.0f, [this](float v) { SetCoinsText(v); }, this).SetDelay(0.85f);
    if (_countText) Tweens::PunchScale(*tweens, _countText->GetGameObject(), {0.2f, 0.2f, 0.2f}, 1.0f, 5).SetDelay(0.85f);
}

// Last step of the rewarded path: the video buttons stay away and the plain continue button is the
// one way on, so a reward cannot be multiplied twice.
void RegularRewardResultWindow::OnRewardedThrown() {
    ShowPart(_rvButton, false);
    ShowPart(_rvContinueButton, false);
    ShowPart(_continueButton, true);
}

void RegularRewardResultWindow::SetCoinsText(std::int32_t amount) {
    if (_countText) _countText->SetText(ChestCountText(_coinsTextFormat, amount));
}

// Serves the running count, whose values fall between whole numbers. Halves go to the even
// neighbour: 2.5 shows as 2 and 3.5 as 4.
void RegularRewardResultWindow::SetCoinsText(float amount) { SetCoinsText(Tweens::RoundHalfEven(amount)); }

// ---- RegularRewardNotificationsWindow ----------------------------------------------------------

bool RegularRewardNotificationsWindow::TryShow() {
    // Here n is the number of chests collected before this one. It goes up ahead of every exit, so
    // a chest collected while notifications are already on still uses up its turn.
    const int n = LocalStorage::GetInt(COLLECTED_COUNT_KEY, 0);
    LocalStorage::SetInt(COLLECTED_COUNT_KEY, n + 1);
    if (n != 0 && n != 3) return false; // the first and the fourth collected chest only
    const char* key = n == 3 ? NOTIFICATION_REQUEST_KEY_2 : NOTIFICATION_REQUEST_KEY_1;
    // The key is stored only when the prompt is really going to show. It keeps each of the two
    // prompts from coming back even if the count were to start again.
    if (LocalStorage::GetBool(key, false) || !_notificationsManager || _notificationsManager->Enabled()) return false;
    LocalStorage::SetBool(key, true);
    _permissionRequested = false;
    _asking = true;
    if (auto* popup = _popup.Get()) {
        SetActive(true, true); // the popup brings it in
        popup->Show();
    } else {
        SetActive(true);
    }
    _notificationsManager->Track(LocalNotificationStatus::InGamePopupShown);
    return true;
}

void RegularRewardNotificationsWindow::SetPopup(Frostmere::UI::PopupBase& popup) {
    _popup = Engine::Ref<Frostmere::UI::PopupBase>(&popup);
    // A button's answer clears _asking before the popup closes, so a hide that still finds it set
    // was not answered by a button and is handled as a refusal.
    _popupHidden = popup.OnHideComplete.Add([this] {
        if (_asking) onClickContinue();
    });
}

void RegularRewardNotificationsWindow::RequestNotifications() {
    // Set before onClickContinue runs below, which would otherwise record a denial on top of the
    // answer the system prompt gives.
    _permissionRequested = true;
    if (_notificationsManager) {
        // Allowed or denied is known only once the player has answered the system's own prompt.
        std::weak_ptr<bool> alive = _alive;
        IChestNotifications* notifications = _notificationsManager;
        notifications->RequestPermissions([notifications, alive](bool granted) {
            notifications->Track(granted ? LocalNotificationStatus::InGamePopupAllowed
                                         : LocalNotificationStatus::InGamePopupDenied);
        });
    }
    // The screen goes on without waiting for the system's answer; the callback above records it
    // whenever it comes.
    onClickContinue();
}

void RegularRewardNotificationsWindow::onClickContinue() {
    if (!_permissionRequested && _notificationsManager) _notificationsManager->Track(LocalNotificationStatus::InGamePopupDenied);
    _permissionRequested = false;
    // Cleared before Close, because the hide handler from SetPopup calls this method while the
    // flag is set, and OnContinueClicked would then be raised twice.
    _asking = false;
    if (auto* popup = _popup.Get()) popup->Close();
    else SetActive(false);
    OnContinueClicked();
}

// ---- RegularRewardUI ---------------------------------------------------------------------------

void RegularRewardUI::Inject(Engine::Container& container) {
    WindowBase::Inject(container);
    Construct(&container.Resolve<ChestOpeningService>(), &container.Resolve<ITripleItProvider>(),
              &container.Resolve<IChestAdverts>());
    // Passes on the members that Construct has just filled, so it cannot move above that call.
    if (_resultWindow) _resultWindow->Construct(_tripleItProvider, _interstitialAdsService);
    if (_notificationsWindow) _notificationsWindow->Construct(&container.Resolve<IChestNotifications>());
    _popups = container.TryResolve<Frostmere::UI::PopupManager>(); // the chest screens also stand alone
}

void RegularRewardUI::Init() {
    // OnEnable runs on every showing, but the callbacks may be connected only once; a second
    // connection would collect the same chest twice.
    _init = true;
    if (_isRegular && _notificationsWindow)
        _connections.push_back(_notificationsWindow->OnContinueClicked.Add([this] { Continue(); }));
    if (_resultWindow) {
        _connections.push_back(_resultWindow->OnCollectClicked.Add([this] { Collect(); }));
        _connections.push_back(_resultWindow->OnRewardedClicked.Add([this](int m) { OnClickRewarded(m); }));
    }
}

void RegularRewardUI::OnEnable() {
    WindowBase::OnEnable();
    if (!_init) Init();
    if (_chestOpened) return; // back in the middle of an opening: leave the panels as they are
    if (_tapToOpenWindow) _tapToOpenWindow->SetActive(true, true);
    if (_resultWindow) _resultWindow->SetActive(false, true);
    if (_notificationsWindow) _notificationsWindow->SetActive(false, true);
}

void RegularRewardUI::GetReward() {
    if (_chestOpened || !_chestOpeningService || !_chestOpeningService->IsOpen()) return;
    // Set before the opening starts, so a second tap during the wait for the reward returns at the
    // check above. It stays set through result, collection and prompt.
    _chestOpened = true;
    _rewardTripled = false;
    Open().Forget();
    if (_tapToOpenWindow) _tapToOpenWindow->SetActive(false);
}

Engine::Task<> RegularRewardUI::Open() {
    ChestResult result = co_await _chestOpeningService->GetReward("btn_continue", "Regular Chest", EVENT_KEY);
    OnEmitted(std::move(result));
}

// Chooses between three results: a plain one with continue, one with a video offer, and an
// automatic multiplication that plays without a tap. In the last case Show is told not to offer a
// video, since the reward is multiplied anyway.
void RegularRewardUI::OnEmitted(ChestResult result) {
    _rewardItems = std::move(result.Items);
    const auto availability = _tripleItProvider ? _tripleItProvider->GetAvailability() : TripleCoinsAvailability::None;
    const std::int32_t amount = Rewards::RewardExtensions::Sum(_rewardItems);
    if (_resultWindow)
        _resultWindow->Show(amount, result.AllowRewardedVideo && availability != TripleCoinsAvailability::AutoTriple);
    // This value can only have come from the provider, as a missing one gives None above; that is
    // why the provider is used below without a check.
    if (availability == TripleCoinsAvailability::AutoTriple) {
        _rewardTripled = true;
        if (_resultWindow) _resultWindow->ShowAutoTripleTimer(_tripleItProvider->GetAutoTripleTimeLeft());
        GetRewarded(_tripleItProvider->Multiplier()).Forget();
    }
}

// A finished video multiplies the reward and leaves the result open for its continue button. A
// failed video, or one that did not start, collects the plain reward straight away, because the
// buttons are already hidden and the player would be stuck.
void RegularRewardUI::OnClickRewarded(int multiplier) {
    // The video can end after this screen is destroyed. The weak pointer expires together with
    // _alive, and the callback then leaves without touching this.
    std::weak_ptr<bool> alive = _alive;
    const bool started = _interstitialAdsService &&
                         _interstitialAdsService->ShowRewardedVideo(RV_LOCATION, [this, alive, multiplier](bool success) {
                             if (alive.expired()) return;
                             if (success) {
                                 _rewardTripled = true;
                                 GetRewarded(multiplier).Forget();
                             } else {
                                 CollectAsync().Forget();
                             }
                         });
    if (!started) CollectAsync().Forget();
}

Engine::Task<> RegularRewardUI::GetRewarded(int multiplier) {
    EventBus<TripleItCollectedEvent>::Raise();
    std::vector<RewardItem> extra = ChestOpeningService::CalculateRewarded(_rewardItems, multiplier);
    // Added in 64 bits and capped before narrowing: 1,500,000,000 plus 1,000,000,000 would wrap to
    // a negative number in 32 bits, but shows as 2,147,483,647.
    const std::int64_t total = std::int64_t{Rewards::RewardExtensions::Sum(_rewardItems)} + Rewards::RewardExtensions::Sum(extra);
    if (_resultWindow)
        _resultWindow->OnGrantRewarded(multiplier, static_cast<std::int32_t>(std::min<std::int64_t>(total, 2147483647)));
    // The copy has to come before extra is moved into the service below. CollectAsync later walks
    // this list, so the currencies of the extra part are collected too.
    for (const RewardItem& item : extra) _rewardItems.push_back(item); // collected with the rest
    co_await _chestOpeningService->GrantRewarded(std::move(extra), "btn_continue", "Regular Chest", EVENT_RV_KEY);
    // Brings the continue button back only after the grant has finished, so collection cannot
    // overtake it.
    if (_resultWindow) _resultWindow->OnRewardedThrown();
}

void RegularRewardUI::Collect() { CollectAsync().Forget(); }

Engine::Task<> RegularRewardUI::CollectAsync() {
    if (_resultWindow) _resultWindow->SetActive(false);
    float longest = 0;
    std::vector<Currency*> seen;
    for (const RewardItem& item : _rewardItems) {
        Currency* currency = item.GetCurrency();
        // Collect works on a whole currency, not on one item. A base item and an extra item in
        // coins therefore lead to one call, and items without a currency are skipped.
        if (!currency || std::find(seen.begin(), seen.end(), currency) != seen.end()) continue;
        seen.push_back(currency);
        // The currencies are collected side by side, so the wait is the longest of them and not
        // their sum: 1.2 s and 0.8 s give 1.2 s. With zero, or without a scheduler, the screen
        // goes on at once.
        longest = std::max(longest, currency->Collect(true));
    }
    auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    // Real time: the pieces fly on real time too, so a paused game still gets back to the menu.
    if (scheduler && longest > 0)
        co_await scheduler->RealSeconds(longest,
                                        Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(&GetGameObject())));
    OnCollected();
}

void RegularRewardUI::OnCollected() {
    // TryShow also counts the chest, so it has to run exactly once for each collected regular
    // chest, and not at all for the others. The order of the conditions sees to that.
    if (_isRegular && _notificationsWindow && _notificationsWindow->TryShow()) {
        // The prompt is the popup this return to the menu brings: it shows on the stage, before
        // the menu, so it takes the coming visit's one place; no advert, no other popup follows it.
        if (_popups) _popups->TakeAutomaticTurn();
        return; // its continue goes on
    }
    Continue();
}

void RegularRewardUI::Continue() {
    // Cleared before the screen goes away; if it stayed set, the next OnEnable would take the
    // chest for one in mid-opening and leave the old panels up, and GetReward would refuse the
    // tap.
    _chestOpened = false;
    TweenWindow::SetActive(false);
    TryShowChestInterstitial();
    if (_chestOpeningService) _chestOpeningService->Hide(GameState::Menu);
}

// A chest that was multiplied, by a video or automatically, is not followed by an interstitial.
// The flag is used up here, so it spares the player just this one.
void RegularRewardUI::TryShowChestInterstitial() {
    if (_rewardTripled) {
        _rewardTripled = false;
        return;
    }
    if (_interstitialAdsService) _interstitialAdsService->ShowInterstitial(INTERSTITIAL_PLACEMENT);
}

// ---- ChestOpeningWindowsController -------------------------------------------------------------

void ChestOpeningWindowsController::Construct(ChestOpeningService& service) {
    _shown = service.OnChestShown.Add([this](const ChestConfig& chest) { ShowActualWindow(chest); });
}

void ChestOpeningWindowsController::ShowActualWindow(const ChestConfig& chest) {
    // The lookup is built from the list on the first chest shown, so pairs added to the list later
    // are not seen. If a chest is listed twice, the later window wins.
    if (!_built) {
        _built = true;
        for (auto& [config, window] : _chestsToWindowsMap) _windows[config] = Engine::Ref<TweenWindow>(window);
    }
    // Chests are matched by the address of their config, not by ID: an equal copy would not be
    // found. A window that has since been destroyed is treated like a missing one.
    const auto found = _windows.find(&chest);
    if (found == _windows.end() || !found->second) {
        Engine::Log::Warning("[Chests] \"{}\" has no screen", chest.ID);
        return;
    }
    found->second->SetActive(true, true);
}

// ---- RegularReward -----------------------------------------------------------------------------

void RegularReward::OnEnable() {
    // A new player starts with a full countdown. Without this step the missing timer would read as
    // zero below, and the chest would be ready on the very first start.
    if (!LocalStorage::GetBool(INIT_KEY, false)) {
        LocalStorage::SetBool(INIT_KEY, true);
        StoreCountdown(); // the very first start of the game
    }
    float left = 0;
    // Taken from storage on every enable, so the time left is right however long the button was
    // disabled.
    _timerLeft = LocalStorage::TryGetTimer(TIMER_KEY, left) ? left : 0;
    if (_timerLeft > 0) RunCountdown();
    UpdateLooks();
}

void RegularReward::OnDisable() {
    _countdownRoutine.Cancel();
    ++_punches; // the pending punches no longer fire
}

// Writes only the stored timer and touches no looks, because OnClick hands it over to run inside
// the step that opens the chest.
void RegularReward::StoreCountdown() { LocalStorage::SetTimer(TIMER_KEY, _countdownDuration); }

// Expects the timer to be stored already. It starts only the looks and the loop; without a stored
// timer the first poll, half a second later, would read zero and show the chest as ready.
void RegularReward::StartCountdown() {
    _timerLeft = _countdownDuration;
    WriteText();
    UpdateLooks();
    RunCountdown();
}

void RegularReward::RunCountdown() {
    // The earlier loop has to stop first, or two of them would poll and write the text side by
    // side.
    _countdownRoutine.Cancel();
    _countdownRoutine = Engine::CancellationSource::ForOwner(Engine::Ref<Engine::Object>(&GetGameObject()));
    CountdownRoutine(_countdownRoutine.Token()).Forget();
}

Engine::Task<> RegularReward::CountdownRoutine(Engine::CancellationToken token) {
    auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    if (!scheduler) co_return;
    while (_timerLeft > 0) {
        co_await scheduler->RealSeconds(0.5, token);
        float left = 0;
        // The time is read again rather than reduced by 0.5, so late frames add no error. A timer
        // missing from storage reads as zero and ends the loop, and UpdateLooks then shows the
        // chest as ready.
        _timerLeft = LocalStorage::TryGetTimer(TIMER_KEY, left) ? left : 0;
        WriteText();
    }
    UpdateLooks();
}

void RegularReward::WriteText() {
    if (_timerText) _timerText->SetText(CountdownText(_timerLeft));
}

// Called when the state may have changed, not on each poll. Going back to counting raises
// _punches, which silences the punches still waiting from the ready look.
void RegularReward::UpdateLooks() {
    const bool ready = _timerLeft <= 0;
    if (!ready) WriteText();
    if (_timerView) _timerView->SetActive(!ready);
    if (_rewardView) _rewardView->SetActive(ready);
    if (ready) ReadyPunch();
    else ++_punches;
}

// Keeps itself going: each round punches after 1 s and starts the next after 3 s, so the punches
// come at 1, 4 and 7 s. It ends when the object is inactive or a countdown runs.
void RegularReward::ReadyPunch() {
    if (!GetGameObject().ActiveInHierarchy() || _timerLeft > 0) return;
    Engine::TweenManager* tweens = Tweens::Of(*this);
    if (!tweens) return;
    // Each round takes a new number, and a delayed call acts only while its number is the latest.
    // Calling this again therefore replaces the running chain instead of adding a second one.
    const std::uint64_t id = ++_punches;
    const Engine::Ref<Engine::Object> self(&GetGameObject());
    // clang-format off
    tweens->DelayedCall(1.0f, [this, id, self] {
        if (self && id == _punches) Punch();
    }).SetTarget(self);
    tweens->DelayedCall(3.0f, [this, id, self] {
        if (self && id == _punches) ReadyPunch();
    }).SetTarget(self);
    // clang-format on
}

void RegularReward::Punch() {
    if (Engine::TweenManager* tweens = Tweens::Of(*this)) Tweens::PunchRotation(*tweens, GetGameObject(), 12, 0.5f);
}

void RegularReward::OnClick() {
    if (_timerLeft > 0 || !_onReward) return;
    if (_haptic) _haptic();
    // The next countdown is stored in the step that puts the chest on the stage.
    if (!_onReward([this] { StoreCountdown(); })) return;
    StartCountdown();
}

// ---- FreeChestView -----------------------------------------------------------------------------

void FreeChestView::Awake() {
    // Registered in Awake and kept through OnDisable, because RefreshVisibility may switch off
    // this very object. Connections dropped on disable could not bring the card back on the return
    // to the menu.
    _bus.push_back(EventBus<TimeLimitedEventLevelStartedEvent>::Register(this, [this] { RefreshVisibility(); }));
    _bus.push_back(EventBus<GameStateChangedEvent>::Register(this, [this](const GameStateChangedEvent& e) {
        if (e.state == GameState::Menu) RefreshVisibility();
    }));
}

// Without the callback no event level counts as active, and the card stays visible.
void FreeChestView::RefreshVisibility() { GetGameObject().SetActive(!(_eventLevelActive && _eventLevelActive())); }

void FreeChestView::OnEnable() {
    if (!_freeChestsService) return;
    Follow(_freeChestsService->GetActiveTimer());
    // The service may replace its timer while the card is showing. The new one has to be followed
    // first, since both calls after it read _activeTimer.
    _timerChanged = _freeChestsService->OnTimerChanged.Add([this](const std::shared_ptr<Timer>& t) {
        Follow(t);
        UpdateState();
        WriteTime();
    });
    const bool wasReady = _isReady;
    _isReady = false;
    UpdateState();
    WriteTime();
    if (wasReady && _isReady) Punch();
}

void FreeChestView::OnDisable() {
    _timerChanged.Release();
    if (_activeTimer) WriteTime();
    _timerConnections.clear();
}

void FreeChestView::Follow(const std::shared_ptr<Timer>& timer) {
    // The old timer's callbacks go first, so it can no longer write into a card that follows
    // another one. With no new timer the card then follows nothing.
    _timerConnections.clear();
    _activeTimer = timer;
    if (!timer) return;
    _timerConnections.push_back(timer->OnUpdated.Add([this](float) { WriteTime(); }));
    _timerConnections.push_back(timer->OnCompleted.Add([this](float) { UpdateState(); }));
    _timerConnections.push_back(timer->OnProgressUpdated.Add([this](float p) {
        if (_timerProgress) _timerProgress(p);
    }));
}

// A missing timer counts as not ready: the timer view shows and the button is off. The punch marks
// only the change to ready, so _isReady is updated after that check.
void FreeChestView::UpdateState() {
    const bool ready = _activeTimer && _activeTimer->IsCompleted();
    if (_timerView) _timerView->SetActive(!ready);
    if (_rewardView) _rewardView->SetActive(ready);
    if (ready && !_isReady) Punch();
    _isReady = ready;
    if (_cardButton) _cardButton(ready);
}

void FreeChestView::WriteTime() {
    if (!_activeTimer) return;
    if (_timerText) _timerText->SetText(CountdownText(_activeTimer->SecondsRemaining()));
    if (_timerProgress) _timerProgress(_activeTimer->Progress());
}

void FreeChestView::Punch() {
    if (Engine::TweenManager* tweens = Tweens::Of(*this)) Tweens::PunchRotation(*tweens, GetGameObject(), 10, 0.5f);
}

// Changes no looks itself; the card follows when the service or its timer reports a change.
void FreeChestView::onClickOpen() {
    if (_freeChestsService) _freeChestsService->Claim();
}

} // namespace Frostmere::Runtime::Features::Chests::UI
