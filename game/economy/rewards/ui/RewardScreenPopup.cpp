/*
 * Shows one granted group at a time as a sequence of coroutines: an optional chest that waits for
 * a tap, a row of rewards whose icons fly to counters, and an optional skin reveal. Show either
 * queues the request or hands it to Begin, which prepares pooled widgets and stores the reveal;
 * OnShow starts it, and Reveal runs the stages and closes the popup. HandleClosed then runs the
 * close callback and begins the next queued group. _phase decides whether a request has to wait,
 * and one cancellation source ends the running stages when the popup hides or is destroyed.
 */
#include "game/economy/rewards/ui/RewardScreenPopup.h"

#include "engine/async/TaskScheduler.h"
#include "engine/async/WhenAll.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/perks/PerkManager.h"
#include "game/economy/rewards/ui/ChestArt.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/economy/rewards/ui/SkinRewardReveal.h"
#include "game/economy/rewards/ui/SpriteLibrary.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cctype>

namespace Frostmere::Runtime::Features::Rewards {

using Engine::Vector2;
using Engine::Vector3;
namespace Tweens = Frostmere::UI::Tweens;
namespace Palette = Frostmere::UI::Palette;
namespace Sprites = Game::Scripts::Runtime::Core::UI::SpritesLibrary;
using Frostmere::UI::ScreenKit;

namespace {
constexpr Vector2 Centre{0.5f, 0.5f};
// With a chest the grid sits 100 higher than without one, and the chest drops by 180 once it
// opens, which leaves room for the rewards above it.
constexpr Vector2 GridAt{0, -20}, GridOverChestAt{0, 80};
constexpr Vector2 ChestWaitingAt{0, -10}, ChestOpenAt{0, -190};

// The row sets the positions of its children but leaves their sizes alone, so icons and counters
// keep the size they were built with.
Engine::HorizontalLayoutGroup& Row(Engine::GameObject& object, float spacing) {
    auto& row = object.AddComponent<Engine::HorizontalLayoutGroup>();
    row.SetSpacing(spacing);
    row.SetChildAlignment(Engine::TextAnchor::MiddleCenter);
    row.SetChildControlSize(false, false);
    row.SetChildForceExpand(false, false);
    return row;
}
} // namespace

RewardScreenPopup& RewardScreenPopup::Build(ScreenKit& kit, Engine::GameObject& parent) {
    auto& root = kit.Stretch(parent, "RewardPopup");
    auto& popup = root.AddComponent<RewardScreenPopup>();
    // The kit is kept because the pools build their widgets later, at the first showing or when
    // they run short; it has to outlive the popup.
    popup._kit = &kit;
    popup.SetPopupId(RewardPopupId);
    popup.SetAllowBackgroundClose(false);
    popup.SetHiddenScale({0.85f, 0.85f});
    // Its own counters count the reward in: the currency bar would show the old balances beside them.
    popup.SetCurrencyOverride({});

    auto& rays = kit.Icon(root, "Glow", "glow", {900, 900}, {1, 0.9f, 0.55f, 0.35f});
    ScreenKit::Place(rays.GetGameObject(), Centre, {0, 0}, {900, 900});
    auto& title = kit.Label(root, "Title", "REWARDS!", 64, Palette::Gold);
    ScreenKit::Place(title.GetGameObject(), Centre, {0, 200}, {700, 90});

    auto& chest = kit.Rect(root, "Chest");
    ScreenKit::Place(chest, Centre, {0, -10}, {440, 440});
    auto& skeleton = chest.AddComponent<Engine::SkeletonGraphic>();
    skeleton.SetSkeletonData(ChestArt::Build(), kit.Sprites());
    auto& tapView = kit.Rect(chest, "Tap");
    tapView.GetComponent<Engine::RectTransform>()->Stretch();
    auto& hit = tapView.AddComponent<Engine::Image>();
    // Fully transparent, but still an image the pointer can hit, so the whole chest area takes the
    // tap without drawing anything over it.
    hit.SetColor({1, 1, 1, 0});
    auto& tap = tapView.AddComponent<Engine::Button>();
    tap.SetTransition(Engine::Selectable::Transition::None);
    auto& hint = kit.Label(tapView, "Hint", "TAP TO OPEN", 44);
    ScreenKit::Place(hint.GetGameObject(), {0.5f, 0}, {0, -40}, {500, 60}, {0.5f, 1});

    // Sparkles round the closed chest, a rush while it opens and a burst as it pops.
    auto particles = [&](Engine::GameObject& under, const char* name, const char* sprite) -> Engine::UiParticleSystem& {
        auto& o = kit.Rect(under, name);
        o.GetComponent<Engine::RectTransform>()->Stretch();
        auto& p = o.AddComponent<Engine::UiParticleSystem>();
        if (kit.Sprites()) p.SetSprite(kit.Sprites()->Find(sprite));
        return p;
    };
    auto& idle = particles(chest, "IdleSparkles", "star");
    idle.settings.emissionRate = 6;
    idle.settings.loop = true;
    idle.settings.speed = {30, 70};
    idle.settings.gravity = {0, 20};
    idle.settings.size = {14, 26};
    idle.settings.lifetime = {0.8f, 1.4f};
    idle.settings.colors = {{1, 0.92f, 0.5f, 0.9f}, {1, 1, 1, 0.9f}};
    auto& ongoing = particles(chest, "OpeningSparkles", "star");
    ongoing.settings.emissionRate = 40;
    ongoing.settings.loop = true;
    ongoing.settings.speed = {80, 180};
    ongoing.settings.gravity = {0, 60};
    ongoing.settings.size = {16, 30};
    ongoing.settings.colors = {{1, 0.85f, 0.35f, 1}, {1, 1, 1, 1}};
    auto& explosion = particles(chest, "Burst", "star");
    // The burst is a single throw of 48, below the cap of 64, so the cap does not cut it short.
    explosion.settings.burstCount = 48;
    explosion.settings.maxParticles = 64;
    explosion.settings.duration = 0.1f;
    explosion.settings.speed = {380, 820};
    explosion.settings.size = {20, 44};
    explosion.settings.colors = {{1, 0.85f, 0.3f, 1}, {1, 1, 1, 1}, {1, 0.6f, 0.2f, 1}};

    auto& grid = kit.Rect(root, "Rewards");
    ScreenKit::Place(grid, Centre, {0, -20}, {1100, 190});
    Row(grid, 36);

    // The counters start at the hidden height; SlideBar moves them in when the grid stage begins.
    auto& bar = kit.Rect(root, "Counters");
    ScreenKit::Place(bar, Centre, {0, popup._currencyBarHiddenY}, {1200, 80});
    Row(bar, 18);

    auto& badge = kit.Icon(root, "RewardsLeft", "badge", {84, 84});
    ScreenKit::Place(badge.GetGameObject(), {1, 0}, {-70, 70}, {84, 84});
    auto& left = kit.Label(badge.GetGameObject(), "Count", "0", 40);
    left.SetAlignment(Engine::TextAnchor::MiddleCenter);
    left.GetRectTransform()->Stretch();

    // The auto-triple's coins, behind the row and again in front of it.
    auto coins = [&](const char* name) -> Engine::UiParticleSystem& {
        auto& o = kit.Rect(root, name);
        ScreenKit::Place(o, Centre, {0, 0}, {10, 10});
        auto& p = o.AddComponent<Engine::UiParticleSystem>();
        if (kit.Sprites()) p.SetSprite(kit.Sprites()->Find("coin"));
        p.settings.burstCount = 14;
        p.settings.emissionRate = 18;
        p.settings.duration = 1.2f;
        p.settings.speed = {300, 620};
        p.settings.spread = 120;
        p.settings.gravity = {0, -1100};
        p.settings.size = {34, 52};
        p.settings.endSize = 0.8f;
        // Inactive until CoinBurst places and starts them; StopCoinBursts returns them to this
        // state.
        o.SetActive(false);
        return p;
    };
    popup._autoTripleCoinBurst = &coins("CoinBurst");
    popup._autoTripleCoinBurstForeground = &coins("CoinBurstFront");
    popup._chestIdleParticle = &idle;
    popup._chestOngoingParticle = &ongoing;
    popup._chestExplosionParticle = &explosion;

    popup._skinReveal = &SkinRewardReveal::Build(kit, root);
    popup._rewardsHolder = &grid;
    popup._currencyBarHolder = bar.GetComponent<Engine::RectTransform>();
    popup._chestObject = &chest;
    popup._chestSkeleton = &skeleton;
    popup._chestButtonView = &tapView;
    popup._chestButton = &tap;
    popup._rewardsLeftView = &badge.GetGameObject();
    popup._rewardsLeftLabel = &left;
    // Hidden until a grant shows it: the layer it lives on wakes with the scene for the flights.
    root.SetActive(false);
    return popup;
}

void RewardScreenPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    Construct(container.Resolve<IRewardFlights>(), container.Resolve<Perks::Base::PerkManager>(),
              RewardVisuals::From(container, *this));
}

void RewardScreenPopup::Construct(IRewardFlights& flights, Perks::Base::PerkManager& perks, RewardVisuals visuals) {
    _flights = &flights;
    _perks = &perks;
    _visuals = visuals;
}

void RewardScreenPopup::Awake() {
    PopupBase::Awake();
    // The handler is tied to the end of the hide, not its start, so the next group begins after
    // this one has left the screen.
    _closedSubscription = OnHideComplete.Add([this] { HandleClosed(); });
}

void RewardScreenPopup::OnDestroy() {
    PopupBase::OnDestroy();
    // Released so that no hide event can reach HandleClosed, and start a queued group, while the
    // popup is being torn down. The pools go last, after the reveal that uses their widgets has
    // been cancelled.
    _closedSubscription.Release();
    _revealCts.Cancel();
    _rewardWidgetPool.reset();
    _currencyWidgetPool.reset();
}

// Bound to the popup as owner, so a reveal that is still waiting does not carry on with an object
// that has been destroyed.
Engine::CancellationToken RewardScreenPopup::LifeToken() {
    return Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(this));
}

// Called at each showing but creates each pool once. The factories read _kit and _visuals when a
// widget is built, so Construct has to come before the first showing.
void RewardScreenPopup::EnsurePools() {
    if (!_rewardWidgetPool)
        _rewardWidgetPool = std::make_unique<Engine::UiObjectPool>(
            *_rewardsHolder, [this](Engine::GameObject& parent) -> Engine::GameObject& {
                auto& widget = RewardWidget::Build(*_kit, parent, 150, false);
                widget.Construct(_visuals);
                return widget.GetGameObject();
            });
    if (!_currencyWidgetPool)
        _currencyWidgetPool = std::make_unique<Engine::UiObjectPool>(_currencyBarHolder->GetGameObject(),
                                                                     [this](Engine::GameObject& parent) -> Engine::GameObject& {
                                                                         auto& widget = CurrencyWidget::Build(*_kit, parent);
                                                                         widget.Construct(_visuals);
                                                                         return widget.GetGameObject();
                                                                     });
}

void RewardScreenPopup::Show(RewardScreenRequest request) {
    // One showing at a time: the next waits for the close instead of replacing this one.
    if (_phase != Phase::Hidden) {
        _queued.push_back(std::move(request));
        return;
    }
    Begin(std::move(request));
}

// Turns a request into a prepared but still hidden popup: widgets are taken from the pools, filled
// and hidden, positions go back to their start, and the reveal is stored for OnShow. The order
// matters, because the old reveal has to be cancelled before the widgets it uses go back to the
// pools.
void RewardScreenPopup::Begin(RewardScreenRequest request) {
    Showing showing;
    showing.isChest = request.isChest;
    showing.chestType = request.chestType;
    showing.skin = request.skin;
    // Skins are left out of the grid because the skin stage shows them. Both lists are filled
    // together so that they stay parallel: rewards {coins, skin, gems} with currencies {A, B, C}
    // become {coins, gems} with {A, C}. A currency list that is too short is filled up with null.
    for (std::size_t i = 0; i < request.rewards.size(); ++i) {
        if (request.rewards[i].Type == RewardType::Skin) continue;
        showing.rewards.push_back(request.rewards[i]);
        showing.currencies.push_back(i < request.currencies.size() ? request.currencies[i] : nullptr);
    }
    _revealCts.Cancel();
    _celebrateAutoTripleRewards = request.celebrateAutoTripleRewards;
    _onClosed = std::move(request.onClosed);
    _onGrantedAnimationFinished = std::move(request.onGrantedAnimationFinished);

    EnsurePools();
    // Counters are stopped while they are still listed as in use; a pooled counter that kept
    // animating would disturb its next showing.
    for (auto* counter : _spawnedCurrencies) counter->StopBeforeReturnToPool();
    _rewardWidgetPool->ReleaseAll();
    _currencyWidgetPool->ReleaseAll();
    _spawnedRewards.clear();
    _spawnedCurrencies.clear();
    // A skin left from an earlier reveal is removed, and the holder is switched on again because
    // the skin stage switches it off.
    if (_skinReveal) _skinReveal->Clear();
    _rewardsHolder->SetActive(true);

    for (std::size_t i = 0; i < showing.rewards.size(); ++i) {
        const RewardEntry& entry = showing.rewards[i];
        auto& iconObject = _rewardWidgetPool->Get();
        // A pool need not hand objects back in their old order, and the row lays its children out
        // by sibling index, so the index is set for each one.
        iconObject.SetSiblingIndex(static_cast<int>(i));
        auto& icon = *iconObject.GetComponent<RewardWidget>();
        icon.Setup(entry, false);
        icon.Hide();
        auto& counterObject = _currencyWidgetPool->Get();
        counterObject.SetSiblingIndex(static_cast<int>(i));
        auto& counter = *counterObject.GetComponent<CurrencyWidget>();
        std::string perkId;
        // Perk counters show time and start from what is left of the perk; the others start from
        // the currency's value, or 0 without a currency. The flight later adds the granted amount
        // on top.
        if (PerkRewards::TryGetFeatureId(entry.Type, perkId)) {
            const double left = _perks ? _perks->GetTimeLeft(perkId).count() : 0.0;
            counter.Setup(entry.Type, Tweens::RoundHalfEven(left), true);
        } else {
            Currency* currency = showing.currencies[i];
            counter.Setup(entry.Type, currency ? currency->Value() : 0, false);
        }
        counter.Hide();
        _spawnedRewards.push_back(&icon);
        _spawnedCurrencies.push_back(&counter);
    }

    _chestObject->SetActive(showing.isChest);
    _chestButtonView->SetActive(false);
    // A chest waits in the middle; once open it sits under the grid.
    _chestObject->GetTransform().SetLocalScale(Vector3(1));
    if (auto* chestRect = Engine::RectTransform::Of(*_chestObject)) chestRect->SetAnchoredPosition(ChestWaitingAt);
    if (auto* gridRect = Engine::RectTransform::Of(*_rewardsHolder))
        gridRect->SetAnchoredPosition(showing.isChest ? GridOverChestAt : GridAt);
    // The badge appears when groups remain after this one; zero or less hides it.
    _rewardsLeftView->SetActive(request.remainingCount > 0);
    if (request.remainingCount > 0) _rewardsLeftLabel->SetText(std::to_string(request.remainingCount));
    // A slide still running from the last showing would move the bar away from the hidden height
    // set next.
    _barTween.Kill();
    _currencyBarHolder->SetAnchoredPosition({_currencyBarHolder->AnchoredPosition().x, _currencyBarHiddenY});

    // The reveal is stored instead of started, so its delays count from the moment the popup is on
    // screen. The lambda is mutable because the showing is moved out of it when it runs.
    _onShownStartReveal = [this, showing = std::move(showing)]() mutable {
        Engine::Ref<RewardScreenPopup> self(this);
        // This coroutine lambda captures nothing and gets all it needs as parameters. Parameters
        // live in the coroutine's frame, while captures live in the lambda object, which is gone
        // by the time the first wait ends.
        auto guarded = [](Engine::Ref<RewardScreenPopup> popup, Showing s,
                          Engine::CancellationToken token) -> Engine::Task<void> {
            // Cancelling is the ordinary way for a reveal to end early, so it passes silently; any
            // other standard exception is logged here because nobody awaits the task.
            try {
                co_await popup->Reveal(std::move(s), token);
            } catch (const Engine::OperationCancelledException&) {
            } catch (const std::exception& e) {
                Engine::Log::Error("[RewardScreenPopup] The reveal stopped: {}", e.what());
            }
        };
        guarded(self, std::move(showing), _revealCts.Restart(LifeToken())).Forget();
    };
    // Set before the popup is shown, so a Show call made in the meantime is queued.
    _phase = Phase::WaitingToShow;
    if (request.showOnTop) {
        ShowOnTop(request.keepUnderlyingPopupVisible);
    } else {
        PopupBase::Show();
    }
}

void RewardScreenPopup::OnShow() {
    PopupBase::OnShow();
    // The stored reveal is taken out before it runs, so another OnShow without a new Begin does
    // not play it again.
    if (auto start = std::exchange(_onShownStartReveal, {})) start();
}

void RewardScreenPopup::StopChestParticles() {
    for (auto* p : {_chestIdleParticle.Get(), _chestOngoingParticle.Get(), _chestExplosionParticle.Get()})
        if (p) p->Stop(true);
}

void RewardScreenPopup::StopCoinBursts() {
    for (auto* p : {_autoTripleCoinBurst.Get(), _autoTripleCoinBurstForeground.Get()})
        if (p) {
            p->Stop(true);
            p->GetGameObject().SetActive(false);
        }
}

void RewardScreenPopup::OnHide() {
    // The reveal is cancelled as soon as hiding starts. A cancelled CoinBurst never reaches its
    // own clean-up, so the coins are stopped here.
    _revealCts.Cancel();
    StopCoinBursts();
    _phase = Phase::Closing;
    PopupBase::OnHide();
}

void RewardScreenPopup::HandleClosed() {
    if (_skinReveal) _skinReveal->Clear();
    // The popup counts as hidden before the close callback runs, so a Show made from that callback
    // begins at once instead of being queued.
    _phase = Phase::Hidden;
    // A popup closed before ReportGrant drops this callback without calling it.
    _onGrantedAnimationFinished = {};
    // The callback is taken out first because it may lead to Begin, which stores a new _onClosed
    // that must survive this call.
    if (auto closed = std::exchange(_onClosed, {})) closed();
    // A caller may have shown the next group from its close callback; the queued ones follow.
    if (_phase == Phase::Hidden && !_queued.empty()) {
        auto next = std::move(_queued.front());
        _queued.pop_front();
        Begin(std::move(next));
    }
}

// The callback is emptied before it is called, so it runs at most once for each showing.
void RewardScreenPopup::ReportGrant() {
    _phase = Phase::Reported;
    if (auto granted = std::exchange(_onGrantedAnimationFinished, {})) granted();
}

// Replaces a slide in progress with one to height y and keeps the bar's x. It runs on the real
// clock, like the waits of the reveal, so the two stay in step when game time is slowed or paused.
// Without a tween manager the bar jumps to its place.
void RewardScreenPopup::SlideBar(float y, Engine::Ease ease) {
    _barTween.Kill();
    auto* tweens = Tweens::Of(*this);
    const Vector2 to{_currencyBarHolder->AnchoredPosition().x, y};
    if (!tweens) {
        _currencyBarHolder->SetAnchoredPosition(to);
        return;
    }
    _barTween = Tweens::Anchored(*tweens, *_currencyBarHolder, to, _topBarAppearDuration);
    _barTween.SetEase(ease).SetClock(Engine::TweenClock::Real);
}

// Runs the stages in order and owns the showing for all of them: GridSequence takes it by
// reference, which holds because this frame waits for it. Each wait takes the token, so a hide
// stops the sequence at its current wait and neither ReportGrant nor Close follows.
Engine::Task<void> RewardScreenPopup::Reveal(Showing showing, Engine::CancellationToken token) {
    auto* waits = GetRuntime().GetSystem<Engine::TaskScheduler>();
    // Gone at shutdown: nothing is revealed then, and the group stays queued for the next start.
    if (!waits) co_return;
    auto& scheduler = *waits;
    const bool hasGrid = !showing.rewards.empty();
    _phase = Phase::Revealing;
    bool chestShown = false;
    if (showing.isChest) chestShown = co_await ChestSequence(showing.chestType, token);
    // An opened chest has already had its own delay, so this pause is for groups without a chest
    // and for chests that could not be shown.
    if (!chestShown && hasGrid) co_await scheduler.RealSeconds(_grantDelayAfterOpen, token);
    _phase = Phase::Revealing;
    if (hasGrid) co_await GridSequence(showing, token);
    if (showing.skin) {
        // The skin stage needs an empty stage: the earlier parts stay for the closing delay and
        // are then removed. A skin on its own has nothing to clear and starts at once.
        if (hasGrid || showing.isChest) {
            co_await scheduler.RealSeconds(_closeDelayAfterGrant, token);
            SlideBar(_currencyBarHiddenY, Engine::Ease::InBack);
            _rewardsHolder->SetActive(false);
            _chestObject->SetActive(false);
            StopChestParticles();
        }
        _phase = Phase::SkinReveal;
        co_await _skinReveal->PlayAsync(showing.skin, token);
        // The report has to come before Close, since the close drops a callback that has not run.
        // After a skin the popup closes at once; the grid stays for a further delay.
        ReportGrant();
        Close();
        co_return;
    }
    ReportGrant();
    co_await scheduler.RealSeconds(_closeDelayAfterGrant, token);
    Close();
}

void RewardScreenPopup::SetChestSkin(const std::string& skinName) {
    if (!_chestSkeleton || !_chestSkeleton->HasSkeleton()) {
        Engine::Log::Warning("[RewardScreenPopup] _chestSkeleton is not assigned — cannot set chest skin.");
        return;
    }
    auto& skeleton = *_chestSkeleton->GetSkeleton();
    if (!skeleton.SetSkin(skinName)) {
        Engine::Log::Error("[RewardScreenPopup] The chest has no skin \"{}\".", skinName);
        return;
    }
    // The slots keep the attachments of the former skin until they are reset to the setup pose, so
    // this has to follow SetSkin.
    skeleton.SetSlotsToSetupPose();
    _chestSkeleton->Refresh();
}

void RewardScreenPopup::PlayChestAnimation(const std::string& animationName, bool loop) {
    if (!_chestSkeleton || !_chestSkeleton->HasSkeleton()) {
        Engine::Log::Warning("[RewardScreenPopup] _chestSkeleton is not assigned — cannot play chest animation.");
        return;
    }
    // Track 0 is shared by the idle and the open animation, so starting one replaces the other.
    if (!_chestSkeleton->GetAnimationState()->SetAnimation(0, animationName, loop)) {
        Engine::Log::Error("[RewardScreenPopup] The chest has no animation \"{}\".", animationName);
        return;
    }
    _chestSkeleton->Refresh();
}

// Returns true once the chest has been tapped and its opening delay has passed, or false if the
// skeleton lacks a skin for this type. Reveal uses the result to choose its delay before the grid.
Engine::Task<bool> RewardScreenPopup::ChestSequence(ChestType chestType, Engine::CancellationToken token) {
    std::string look = Sprites::KeyOf(chestType);
    // The key is put in lower case to match the skin names. The parameter is an unsigned char
    // because std::tolower is undefined for negative values other than EOF.
    std::transform(look.begin(), look.end(), look.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (_chestSkeleton && _chestSkeleton->HasSkeleton() && !_chestSkeleton->GetSkeleton()->Data().FindSkin(look)) {
        // A chest group without a look of its own is shown without the chest, not left hanging.
        Engine::Log::Error("[RewardScreenPopup] The chest has no skin \"{}\"; the group is shown without the chest.", look);
        _chestObject->SetActive(false);
        co_return false;
    }
    SetChestSkin(look);
    PlayChestAnimation(_chestIdleAnimation, true);
    if (_chestIdleParticle) _chestIdleParticle->Play();
    _chestButtonView->SetActive(true);
    _phase = Phase::ChestWaitingForTap;
    // The flag is shared by the listener and the condition of the wait, so it lives as long as
    // either of them does.
    auto tapped = std::make_shared<bool>(false);
    {
        // The connection belongs to this inner block: once the wait ends, by a tap or by
        // cancellation, later clicks no longer reach the listener.
        Engine::Connection click = _chestButton->OnClick.AddListener([tapped] { *tapped = true; });
        std::function<bool()> wasTapped = [tapped] { return *tapped; };
        co_await GetRuntime().GetSystem<Engine::TaskScheduler>()->Until(std::move(wasTapped), token);
    }
    _chestButtonView->SetActive(false);
    if (_chestIdleParticle) _chestIdleParticle->Stop(true);
    if (_chestOngoingParticle) _chestOngoingParticle->Play();
    PlayChestAnimation(_chestOpenAnimation, false);
    // The move and the shrink are not awaited; they run beside the sound, the burst and the delay
    // below.
    if (auto* tweens = Tweens::Of(*this)) {
        Tweens::Anchored(*tweens, *Engine::RectTransform::Of(*_chestObject), ChestOpenAt, 0.45f)
            .SetEase(Engine::Ease::InOutSine)
            .SetClock(Engine::TweenClock::Real);
        Tweens::Scale(*tweens, *_chestObject, Vector3(0.7f), 0.45f)
            .SetEase(Engine::Ease::InOutSine)
            .SetClock(Engine::TweenClock::Real);
    }
    _phase = Phase::Revealing;
    // Chest types are compared by their order in the enum, so this type and those after it count
    // as premium. Without a premium sound the ordinary one is used.
    const bool premium = static_cast<int>(chestType) >= static_cast<int>(_premiumChestType) && _premiumChestOpenSound;
    _lastChestSound = premium ? _premiumChestOpenSound : _chestOpenSound;
    if (_lastChestSound) AudioExtension::Play(_lastChestSound);
    // The burst has its own delay, counted from the same moment as the rewards delay below, so
    // neither holds up the other. Both use the same token.
    ChestBurst(token).Forget();
    co_await GetRuntime().GetSystem<Engine::TaskScheduler>()->RealSeconds(_rewardsDelayAfterChestOpen, token);
    co_return true;
}

Engine::Task<void> RewardScreenPopup::ChestBurst(Engine::CancellationToken token) {
    auto wait = GetRuntime().GetSystem<Engine::TaskScheduler>()->RealSeconds(_chestExplosionParticleDelay, token);
    co_await wait;
    if (_chestOngoingParticle) _chestOngoingParticle->Stop(true);
    if (_chestExplosionParticle) _chestExplosionParticle->Play();
}

// Brings the counters in and starts the entries one after another, then waits for all of them. It
// therefore returns after the flights have ended, and the grant is reported only then.
Engine::Task<void> RewardScreenPopup::GridSequence(const Showing& showing, Engine::CancellationToken token) {
    auto& scheduler = *GetRuntime().GetSystem<Engine::TaskScheduler>();
    SlideBar(_currencyBarShownY, Engine::Ease::OutBack);
    for (auto* counter : _spawnedCurrencies) counter->PlayAppear(_topBarAppearDuration);
    co_await scheduler.RealSeconds(_firstRewardDelay, token);
    std::vector<Engine::Task<void>> reveals;
    // The waits below let other code run, and Begin clears the member lists; the copies keep the
    // indexes valid for this showing.
    const auto icons = _spawnedRewards;
    const auto counters = _spawnedCurrencies;
    for (std::size_t i = 0; i < showing.rewards.size(); ++i) {
        reveals.push_back(EntryReveal(showing.rewards[i], showing.currencies[i], *icons[i], *counters[i], token));
        // The pause falls between entries and not after the last, so three entries give two
        // pauses.
        if (i + 1 < showing.rewards.size()) co_await scheduler.RealSeconds(_rewardStagger, token);
    }
    co_await Engine::WhenAll(std::move(reveals));
}

Engine::Task<void> RewardScreenPopup::EntryReveal(const RewardEntry& entry, Currency* currency, RewardWidget& icon,
                                                  CurrencyWidget& counter, Engine::CancellationToken token) {
    const RewardEntry shown = entry; // the caller's list may move on while this waits
    co_await icon.PlayAppearAsync(token);
    // The coins and the flight run side by side, and the entry is finished when both are. Other
    // entries, or a request that did not ask for the celebration, just fly.
    if (_celebrateAutoTripleRewards && shown.Type == RewardType::AutoTripleRewards) {
        std::vector<Engine::Task<void>> both;
        both.push_back(Flight(shown, currency, icon, counter, token));
        both.push_back(CoinBurst(icon, token));
        co_await Engine::WhenAll(std::move(both));
    } else {
        co_await Flight(shown, currency, icon, counter, token);
    }
}

// Sends an entry's icons to its counter, and the counter rises as they land. Perks add time and
// currencies add amounts. Without a flight service, or for an ordinary reward with no currency, it
// ends at once and the counter keeps its value.
Engine::Task<void> RewardScreenPopup::Flight(const RewardEntry& entry, Currency* currency, RewardWidget& icon,
                                             CurrencyWidget& counter, Engine::CancellationToken token) {
    if (!_flights) co_return;
    // The landing callbacks hold a Ref, so an icon that lands after the counter is gone changes
    // nothing.
    Engine::Ref<CurrencyWidget> target(&counter);
    if (PerkRewards::IsPerk(entry.Type)) {
        // The duration is converted to seconds, and that whole figure is added at each landing.
        const std::int32_t seconds = Tweens::RoundHalfEven(std::chrono::duration<double>(entry.Duration()).count());
        FlightOptions options;
        options.callbackPerObject = [target, seconds] {
            if (target) target->BumpAndIncrement(seconds);
        };
        const Engine::Sprite* sprite = _visuals.sprites
                                           ? Sprites::GetIcon(entry, *_visuals.sprites, _visuals.skins, _visuals.atlas)
                                           : nullptr;
        auto flight = _flights->LaunchFlightAsync(sprite, icon.IconRect(), counter.IconRect(), AutoTripleFlightIconCount,
                                                  std::move(options), token);
        co_await flight; // started first: GCC 12 destroys a co_await operand's temporaries twice
        co_return;
    }
    if (!currency) co_return;
    // The currency suggests how many icons suit the amount, and the popup caps it so that the row
    // stays readable.
    const int count = std::min(currency->GetCountToSpawn(entry.Amount), _maxFlightIcons);
    struct Steps {
        int landed = 0;
        std::int32_t previous = 0;
    };
    auto steps = std::make_shared<Steps>();
    const std::int32_t amount = entry.Amount;
    FlightOptions options;
    // CounterStep gives a running total, so each landing adds the difference from the previous
    // one. If it gave 3, 6 and 10 for three icons carrying 10, the counter would rise by 3, 3 and
    // 4, and the steps add up to the last total. The state is shared because it has to last until
    // the final landing.
    options.callbackPerObject = [target, steps, amount, count] {
        ++steps->landed;
        const std::int32_t step = FlightMath::CounterStep(steps->landed, amount, count);
        if (target) target->BumpAndIncrement(step - steps->previous);
        steps->previous = step;
    };
    // The atlas is asked first by the currency's icon name; the sprite library is used when that
    // finds nothing.
    const Engine::Sprite* sprite = _visuals.atlas ? _visuals.atlas->Find(currency->Icon()) : nullptr;
    if (!sprite && _visuals.sprites) sprite = _visuals.sprites->GetRewardSprite(entry.Type);
    auto flight = _flights->LaunchFlightAsync(sprite, icon.IconRect(), counter.IconRect(), count, std::move(options), token);
    co_await flight; // started first: GCC 12 destroys a co_await operand's temporaries twice
}

Engine::Task<void> RewardScreenPopup::CoinBurst(RewardWidget& icon, Engine::CancellationToken token) {
    if (!_autoTripleCoinBurst) co_return;
    // Read before the wait and used for both bursts, so they start from the same point on the
    // icon.
    const Vector3 at = icon.IconRect().GetTransform().Position();
    auto start = [&](Engine::UiParticleSystem& burst) {
        auto& o = burst.GetGameObject();
        o.SetAsLastSibling();
        o.GetTransform().SetPosition(at);
        o.SetActive(true);
        burst.Play();
    };
    start(*_autoTripleCoinBurst);
    if (auto* front = _autoTripleCoinBurstForeground.Get()) {
        // The front burst goes under the grid's parent and is started second, so among the
        // children there it becomes the last sibling and is drawn over the row.
        if (auto* holderParent = _rewardsHolder ? _rewardsHolder->Parent() : nullptr)
            front->GetGameObject().SetParent(holderParent, false);
        start(*front);
    }
    auto wait = GetRuntime().GetSystem<Engine::TaskScheduler>()->RealSeconds(_autoTripleCoinBurstDuration, token);
    co_await wait;
    // Stops both bursts and switches their objects off, ready for the next celebration.
    StopCoinBursts();
}

} // namespace Frostmere::Runtime::Features::Rewards
