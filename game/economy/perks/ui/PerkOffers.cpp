/*
 * Shows and sells timed perks in three forms: a shop entry, a reusable offer panel with animated
 * parts, and a popup with its controller. They read prices from the product and remaining time
 * from PerkManager, and send purchases to IPerkPurchaser. Grants and clearings reach the panel
 * through PerkChangedEvent, but a perk running out raises nothing, so the panel polls in Update
 * and the shop entry runs a refresh loop. Widget references may be unset; the write helpers skip
 * those. The product and manager are held as plain pointers and must outlive the views using them.
 */
#include "game/economy/perks/ui/PerkOffers.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/perks/PerkManager.h"
#include "game/shell/counters/LevelSessionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/TimeFormatting.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenButton.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Frostmere::Runtime::Features::Perks::Base::UI {

namespace {

// This and the two helpers below do nothing for an unset or vanished reference, so a layout may
// leave out widgets and the callers need no tests of their own.
void Show(const Engine::Ref<Engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}

void Write(const Engine::Ref<Engine::Text>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

void Interactable(const Engine::Ref<Frostmere::UI::TweenButton>& button, bool value) {
    if (auto* b = button.Get()) b->SetInteractable(value);
}

} // namespace

std::string FillSlots(std::string text, std::initializer_list<std::string_view> values) {
    // Slots are numbered by the position of the value: "{0} of {1}" with 3 and 24 gives "3 of 24".
    // The search resumes behind the inserted text, so a value that contains its own slot cannot
    // make the loop endless. Slots without a matching value stay in the text.
    int index = 0;
    for (std::string_view value : values) {
        const std::string slot = "{" + std::to_string(index++) + "}";
        for (auto at = text.find(slot); at != std::string::npos; at = text.find(slot, at + value.size()))
            text.replace(at, slot.size(), value);
    }
    return text;
}

// ---- shop entry ----

void PerkIAPItemBase::Construct(PerkManager& perks, IPerkPurchaser& store) {
    perkManager = &perks;
    purchaser = &store;
}

void PerkIAPItemBase::Inject(Engine::Container& container) {
    Construct(container.Resolve<PerkManager>(), container.Resolve<IPerkPurchaser>());
}

bool PerkIAPItemBase::HasActiveWindow() const { return perkManager && perkManager->HasTimeLeft(FeatureId()); }

// The loop is started even when no perk is running; its first pass then finds no active window and
// ends it.
void PerkIAPItemBase::OnEnable() {
    UpdateView();
    StartTimer();
}

void PerkIAPItemBase::OnDisable() { StopTimer(); }

// The loop has usually stopped itself by the time of a purchase, so it is started again here to
// follow the new window.
void PerkIAPItemBase::OnPurchaseComplete(Store::IAPProductData&) {
    UpdateView();
    StartTimer();
}

void PerkIAPItemBase::StartTimer() {
    // _cts doubles as the sign that a loop is running. Without this test, enabling and then
    // completing a purchase would leave two loops refreshing one view.
    if (_cts) return;
    // RefreshLoop dereferences the scheduler without a test, so it must not be started when there
    // is none.
    if (!GetRuntime().GetSystem<Engine::TaskScheduler>()) return;
    // The token is linked to this object as owner, so the loop is cancelled with the object as
    // well as by StopTimer.
    _cts = Engine::CancellationSource::CreateLinked({Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(this))});
    RefreshLoop(_cts->Token()).Forget();
}

void PerkIAPItemBase::StopTimer() {
    if (!_cts) return;
    _cts->Cancel();
    _cts.reset();
}

Engine::Task<> PerkIAPItemBase::RefreshLoop(Engine::CancellationToken token) {
    auto& scheduler = *GetRuntime().GetSystem<Engine::TaskScheduler>();
    while (!token.IsCancellationRequested()) {
        // UpdateDelay is in milliseconds and the scheduler takes seconds: 500 would wait 0.5 s.
        co_await scheduler.Seconds(UpdateDelay / 1000.0, token);
        // The view is refreshed before the window is tested, so the pass that finds the perk run
        // out has already drawn the finished state.
        UpdateView();
        if (!HasActiveWindow()) {
            // Resets _cts from inside the loop, which lets a later StartTimer begin a new one.
            StopTimer();
            co_return;
        }
    }
}

// ---- offer motion ----

bool PerkOfferMotion::EnsureGraph() {
    if (_graph) return true;
    // With either clip missing the graph stays off, Update does nothing and the object keeps its
    // own transform.
    if (!idleClip || !activeClip) return false;
    _graph = true;
    // startPhase is a fraction of the clip's length: 0.25 of a 2 s clip starts at 0.5 s. Objects
    // given different phases do not move in unison.
    _idleTime = startPhase * idleClip->Length();
    _activeTime = startPhase * activeClip->Length();
    // Starts at full weight for the current state, so an object that becomes enabled while its
    // perk is active does not blend in from idle.
    _weight = _active ? 1.0f : 0.0f;
    Evaluate(0);
    return true;
}

void PerkOfferMotion::Evaluate(float dt) {
    // Both clips advance whatever the weight is, so a blend fades between two moving poses and
    // neither clip starts over when the state changes.
    _idleTime += dt;
    _activeTime += dt;
    Engine::Transform& t = GetTransform();
    // Both poses begin as the current transform. If neither clip has a track for the object
    // itself, they stay equal and the mix leaves the object where it is.
    Engine::BonePose idle{t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    Engine::BonePose active = idle;
    // The clips move the object itself: the track with the empty path.
    const auto sample = [](const Engine::AnimationClip& clip, float time, Engine::BonePose& pose) {
        for (const auto& track : clip.Tracks())
            if (track.path.empty()) Engine::AnimationClip::Sample(track, clip.WrapTime(time), pose);
    };
    sample(*idleClip, _idleTime, idle);
    sample(*activeClip, _activeTime, active);
    const float w = _weight;
    t.SetLocalPosition(glm::mix(idle.position, active.position, w));
    t.SetLocalRotation(glm::slerp(idle.rotation, active.rotation, w));
    t.SetLocalScale(glm::mix(idle.scale, active.scale, w));
}

void PerkOfferMotion::OnEnable() { EnsureGraph(); }

// Dropping the graph makes the next enable begin again from startPhase with the weight set
// directly to the state.
void PerkOfferMotion::OnDisable() { _graph = false; }

void PerkOfferMotion::Update() {
    if (!_graph) return;
    // Unscaled time keeps the offer moving while the game's time scale is at zero.
    const float dt = GetTime().UnscaledDeltaTime();
    const float target = _active ? 1.0f : 0.0f;
    // The weight moves linearly and crosses the full range in blendDuration: at 0.5 s, a frame of
    // 0.1 s moves it by 0.2, so five frames finish the blend. The lower bound of 0.01 avoids a
    // division by zero.
    const float step = dt / std::max(blendDuration, 0.01f);
    // Lands exactly on the target once it is within one step; otherwise the weight would swing
    // around it.
    _weight = std::abs(target - _weight) <= step ? target : _weight + (target > _weight ? step : -step);
    Evaluate(dt);
}

void PerkOfferMotion::SetActiveState(bool active, bool immediate) {
    _active = active;
    // The state is stored before this exit. Without immediate, Update blends towards it; on a
    // disabled object, the next enable picks it up through EnsureGraph.
    if (!immediate || !IsActiveAndEnabled() || !EnsureGraph()) return;
    _weight = active ? 1.0f : 0.0f;
    Evaluate(0);
}

// ---- offer panel ----

int PerkOfferPanel::ShownDiscount(double price, double referencePrice) {
    // A positive saving smaller than MinDiscountPercent is raised to it, while 0 tells Refresh to
    // hide the badge.
    const int d = Store::ReferencePriceDiscount::StepPercent(price, referencePrice, 10);
    // A price that is not below its reference (or whose saving rounds to nothing) is no discount.
    return d > 0 ? std::max(d, MinDiscountPercent) : 0;
}

void PerkOfferPanel::Bind(Store::IAPProductData& product, PerkManager& perks) {
    const Store::IPerkDurationProduct* durations = product.AsPerkDurations();
    // Thrown before any field is changed, so a failed Bind leaves the earlier binding in place.
    if (!durations) throw std::bad_cast();
    _product = &product;
    _perks = durations;
    _perkManager = &perks;
    _perkIds = durations->PerkIds();
    _wasRunning = false;
    _shownRunningPerks = 0;
    // Makes the next Refresh set the motions directly to their state, so a newly bound product
    // does not blend over from the previous one.
    _motionBound = false;
    Refresh(true);
}

bool PerkOfferPanel::IsOurs(const std::string& perkId) const {
    return std::find(_perkIds.begin(), _perkIds.end(), perkId) != _perkIds.end();
}

int PerkOfferPanel::RunningCount() const {
    if (!_perkManager) return 0;
    return static_cast<int>(
        std::count_if(_perkIds.begin(), _perkIds.end(), [this](const std::string& id) { return _perkManager->HasTimeLeft(id); }));
}

bool PerkOfferPanel::HasActiveWindow() const { return RunningCount() > 0; }

void PerkOfferPanel::OnEnable() { _changed = EventBus<PerkChangedEvent>::Register(this, &PerkOfferPanel::OnPerkChanged); }

void PerkOfferPanel::OnDisable() { _changed.Release(); }

void PerkOfferPanel::OnPerkChanged(const PerkChangedEvent& e) {
    // Events for perks outside the bound product are ignored. A grant restarts the countdowns,
    // since the time left has jumped.
    if (_product && IsOurs(e.PerkId)) Refresh(true);
}

void PerkOfferPanel::Update() {
    if (!_wasRunning) return;
    const double now = GetTime().UnscaledSeconds();
    if (now < _nextExpiryCheck) return;
    _nextExpiryCheck = now + ExpiryCheckInterval;
    // Compares counts and not just running or not: when one of two perks runs out, the count goes
    // from 2 to 1 while the panel as a whole is still running. Refresh(false) updates the tags
    // without restarting the other countdown.
    if (_product && _perkManager && RunningCount() != _shownRunningPerks) Refresh(false);
}

void PerkOfferPanel::Refresh(bool restartTimers) {
    if (!_product) return;
    const std::string price = _product->Price();
    const bool running = HasActiveWindow();

    Write(priceLabel, price);
    Show(priceLoading, price.empty());
    for (auto& o : showWithPrice) Show(o, !price.empty());

    const Store::IReferencePriceProduct* referenced = _product ? _product->AsReferencePriced() : nullptr;
    const Store::IAPProductData* reference = referenced ? referenced->ReferencePriceProduct() : nullptr;
    const std::string oldPrice = reference ? reference->Price() : std::string();
    Write(oldPriceLabel, oldPrice);
    Show(oldPriceRoot, !price.empty() && !oldPrice.empty());

    // A non-empty old price implies that reference is set, which is what allows it to be
    // dereferenced here.
    const int discount = !price.empty() && !oldPrice.empty() ? ShownDiscount(_product->PriceValue(), reference->PriceValue()) : 0;
    Write(discountLabel, FillSlots(discountText, {std::to_string(discount)}));
    Show(discountRoot, discount != 0);

    for (auto& button : buyButtons) Interactable(button, _product->CanBePurchased());

    // A product with one perk leaves the second label empty, so slot {1} of the description
    // disappears.
    const std::string first = !_perkIds.empty() ? _perks->GetDurationLabel(_perkIds[0]) : std::string();
    const std::string second = _perkIds.size() > 1 ? _perks->GetDurationLabel(_perkIds[1]) : std::string();
    Write(descriptionLabel, FillSlots(descriptionText, {first, second}));
    if (auto* d = descriptionLabel.Get()) d->GetGameObject().SetActive(!running);
    Show(countdownContent, running);

    bool restart = restartTimers;
    // Without a request to restart, countdowns are started only on the change from not running to
    // running; those already counting are left alone.
    if (!restartTimers && running) restart = !_wasRunning;
    for (auto& countdown : countdowns) {
        if (!IsOurs(countdown.PerkId)) continue;
        const auto left = _perkManager ? _perkManager->GetTimeLeft(countdown.PerkId) : Seconds(0);
        if (running && restart)
            if (auto* timer = countdown.Timer.Get()) timer->StartCountdown(left);
        Show(countdown.ActiveTag, left.count() > 0);
    }

    Show(durationBadge, running);
    Write(durationLabel, FillSlots(durationText, {first}));

    if (auto* label = priceLabel.Get())
        if (auto* rect = label->GetGameObject().GetComponent<Engine::RectTransform>()) {
            // The label's own left edge is where 0 is: the badge pushes it right by the shift.
            if (!_priceLeftKnown) _priceLeft = rect->OffsetMin().x, _priceLeftKnown = true;
            // The offset is computed from the remembered edge and not from the current one, so
            // repeated refreshes do not push the label further right each time.
            rect->SetOffsetMin({_priceLeft + (running ? priceShiftWithBadge : 0.0f), rect->OffsetMin().y});
        }

    for (auto& motion : motions)
        if (auto* m = motion.Motion.Get()) {
            const bool active = IsOurs(motion.PerkId) && _perkManager && _perkManager->HasTimeLeft(motion.PerkId);
            // The first refresh after Bind sets the motion at once; later ones let it blend.
            m->SetActiveState(active, !_motionBound);
        }

    // Written at the end, because the restart test above needs the value from the previous
    // refresh.
    _wasRunning = running;
    _motionBound = true;
    _shownRunningPerks = RunningCount();
}

// ---- popup ----

void PerkPopupView::OnEnable() {
    // Listeners are added on each enable and dropped on disable, so reopening the popup does not
    // make one click fire twice.
    if (auto* b = buyButton.Get()) _buttons.push_back(b->_onClick.AddListener([this] { OnPurchaseClicked(); }));
    if (auto* b = closeButton.Get()) _buttons.push_back(b->_onClick.AddListener([this] { OnCloseClicked(); }));
}

void PerkPopupView::OnDisable() { _buttons.clear(); }

Frostmere::UI::PopupBase* PerkPopupView::Popup() const { return GetGameObject().GetComponent<Frostmere::UI::PopupBase>(); }

void PerkPopupView::UpdateUI(const std::string& price, int durationHours) {
    const std::string hours = std::to_string(durationHours);
    Write(priceLabel, price);
    Write(descriptionLabel, FillSlots(descriptionText, {hours}));
    Write(descriptionLabel2, FillSlots(descriptionText2, {hours}));
}

void PerkPopupView::ShowOffer(Store::IAPProductData& product, PerkManager& perks) {
    // Bind throws std::bad_cast for a product without perk durations, and that passes through to
    // the caller.
    if (auto* panel = offerPanel.Get()) panel->Bind(product, perks);
}

Engine::GameObject* PerkPopupView::BuyButtonRect() const {
    auto* b = buyButton.Get();
    return b ? &b->GetGameObject() : nullptr;
}

void PerkPopupController::Construct(const Services& s) {
    _sessions = &s.sessions;
    _progression = &s.progression;
    _perks = &s.perks;
    _popups = &s.popups;
    _purchaser = &s.purchaser;
}

void PerkPopupController::Inject(Engine::Container& c) {
    Construct({c.Resolve<ILevelSessionTracker>(), c.Resolve<ILevelsProgressionTracker>(), c.Resolve<PerkManager>(),
               c.Resolve<Frostmere::UI::PopupManager>(), c.Resolve<IPerkPurchaser>()});
}

void PerkPopupController::Start() {
    // Without services from Construct nothing is connected and the popup is not offered.
    if (!_popups) return;
    if (auto* view = _view.Get()) {
        _connections.push_back(view->OnPurchaseClicked.Add([this] { Purchase(); }));
        _connections.push_back(view->OnCloseClicked.Add([this] { Close(); }));
    }
    if (CanShow()) ShowPopup(true);
}

void PerkPopupController::OnDestroy() {
    _connections.clear();
    _purchased.Release();
}

bool PerkPopupController::CanShow() const {
    if (!productData || !_perks || !_sessions || !_progression) return false;
    // The popup is not offered while its perk still has time left or when its product is switched
    // off.
    if (_perks->HasTimeLeft(productData->FeatureId()) || !productData->IsEnabled()) return false;
    if (_progression->OverallLevelNumber() < requiredLevel) return false;
    const int s = _sessions->GetSessionsFromLevel(requiredLevel);
    if (s < firstShowAfterSessions) return false;
    // -1 shows the popup in every session from firstShowAfterSessions on; 0 and other negative
    // values show it only in the session that equals it.
    if (showEveryNthSession == -1) return true;
    if (showEveryNthSession <= 0) return s == firstShowAfterSessions;
    // Counts from the first showing: with firstShowAfterSessions 2 and showEveryNthSession 3, it
    // appears at sessions 2, 5 and 8.
    return (s - firstShowAfterSessions) % showEveryNthSession == 0;
}

void PerkPopupController::TryShowPopup() {
    if (CanShow()) ShowPopup(true);
}

// Skips the conditions of CanShow and raises no PopupShownEvent, so a test showing is not
// announced as a real one.
void PerkPopupController::TestShowPopup() { ShowPopup(false); }

void PerkPopupController::ShowPopup(bool raiseShown) {
    auto* view = _view.Get();
    if (!view || !productData || !_popups) return;
    // The texts and the offer are filled in before the popup is queued, so it does not appear with
    // old contents.
    view->UpdateUI(productData->Price(), productData->DurationHours());
    if (_perks) view->ShowOffer(*productData, *_perks);
    if (auto* popup = view->Popup()) _popups->EnqueueInstance(*popup);
    if (raiseShown) EventBus<PopupShownEvent>::Raise(PopupShownEvent(popupAnalyticsName, sessionTrigger));
}

void PerkPopupController::Close() {
    if (auto* view = _view.Get())
        if (auto* popup = view->Popup()) popup->Close();
}

void PerkPopupController::Purchase() {
    auto* view = _view.Get();
    if (!view || !productData || !_purchaser) return;
    // Connected before the purchase is started, so a purchase that completes within the call is
    // noticed too.
    _purchased = productData->OnPurchased.Add([this] {
        // The reward screen shows the perk: the popup makes way for it.
        if (productData->GrantsThroughRewards()) Close();
    });
    Store::PurchaseRequest request;
    request.target = Engine::Ref<Engine::GameObject>(view->BuyButtonRect());
    request.shopID = view->ShopID();
    request.shopName = view->ShopName();
    request.gameLocation = view->GameLocation();
    request.onRewardScreenOpening = [this](Store::IAPProductData&) { Close(); };
    _purchaser->Purchase(*productData, std::move(request));
}

} // namespace Frostmere::Runtime::Features::Perks::Base::UI

namespace Frostmere::Runtime::Features::Perks::Items {

using namespace Base::UI;

void AutoTripleCoinsIAPItem::Awake() {
    // Refreshes the view as soon as the purchase is reported; the refresh loop is started later,
    // by OnPurchaseComplete, when the reward screen has closed.
    if (productData) _purchased = productData->OnPurchased.Add([this] { UpdateView(); });
    for (auto* button : {buyButton1.Get(), buyButton2.Get()})
        if (button) button->_onClick.AddPersistentListener([this] { Purchase(); });
}

IPerkOfferBlock::State AutoTripleCoinsIAPItem::CurrentState() const {
    State state;
    if (!productData) return state;
    state.price = productData->Price();
    const auto left = perkManager ? perkManager->GetTimeLeft(FeatureId()) : Base::Seconds(0);
    // The cast drops fractions, so 0.4 s is given as 0 s while running, which tests the uncut
    // value, can still be true.
    state.timeLeft = std::chrono::duration_cast<std::chrono::seconds>(left);
    // Time left alone is not enough: a product that is disabled or cannot be bought counts as not
    // running, and UpdateView then shows the buy content.
    state.running = productData->IsEnabled() && productData->CanBePurchased() && left.count() > 0;
    state.canBuy = !state.running && productData->CanBePurchased();
    return state;
}

void AutoTripleCoinsIAPItem::UpdateView() {
    if (!productData) return;
    const State state = CurrentState();
    Write(priceLabel, state.price);
    Show(priceLoading, state.price.empty());
    Show(buyButtonContent, !state.running);
    Show(countdownContent, state.running);
    Interactable(buyButton1, state.canBuy);
    Interactable(buyButton2, state.canBuy);
    const std::string hours = std::to_string(productData->DurationHours());
    Write(descriptionLabel, FillSlots(descriptionText, {hours}));
    // Read again from the manager because the state holds whole seconds only.
    const auto left = perkManager ? perkManager->GetTimeLeft(FeatureId()) : Base::Seconds(0);
    Write(timeLeftLabel, Utility::TimeFormatting::FormatTimeLeft(left));
    Write(bottomLabel, FillSlots(bottomLabelText, {hours}));
}

void AutoTripleCoinsIAPItem::Purchase() {
    if (!productData || !purchaser) return;
    Store::PurchaseRequest request;
    request.target = Engine::Ref<Engine::GameObject>(&GetGameObject());
    request.shopID = shopID;
    request.shopName = shopName;
    request.gameLocation = gameLocation;
    // The view is refreshed and its loop started after the reward screen closes, when the perk's
    // countdown is in sight again.
    request.onRewardScreenClosed = [this](Store::IAPProductData& product) { OnPurchaseComplete(product); };
    purchaser->Purchase(*productData, std::move(request));
}

} // namespace Frostmere::Runtime::Features::Perks::Items
