/*
 * Counts the runs that crash or end inside track zones and, once a zone's count reaches its
 * threshold, offers a store product in a popup. The zone raises HillHelperOfferTriggerActivation;
 * the controller hears it, notes that an offer is due and, at the next TryProposeOffer, picks a
 * product and gives the popup the caller's continuation. Hiding the popup runs that continuation.
 * The controller must have started before a zone raises the event, or the offer is not noted.
 * Zones keep their count and passed flag in LocalStorage under their id, so zones with the same id
 * share one saved state.
 */
#include "game/store/HillHelper.h"

#include "engine/core/ComponentRegistry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Text.h"
#include "game/config/DatabaseController.h"
#include "game/run/GameManager.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/utility/InteractionTrigger.h"
#include "game/store/StoreService.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"

#include <fmt/format.h>

namespace Frostmere::Store {

HillsData HillsData::Read() {
    using Runtime::Database::DatabaseController;
    HillsData data;
    data.enabled = DatabaseController::GetBool("Hills", "enabled", "value");
    data.amountOfSlings = std::max(0, DatabaseController::GetInt("Hills", "amountOfSlings", "value"));
    return data;
}

HillHelperController::HillHelperController(ProductCatalog& catalog, std::vector<std::string> availableProducts,
                                           std::string defaultProduct, bool enabled, IHillHelperPopup* popup, float showDelay)
    : _catalog(catalog), _availableProducts(std::move(availableProducts)), _defaultProduct(std::move(defaultProduct)),
      _isEnabled(enabled), _popup(popup), _showDelay(showDelay) {}

void HillHelperController::Start() {
    _activation = EventBus<HillHelperOfferTriggerActivation>::Register(this, std::function<void()>([this] { _canShow = true; }));
}

void HillHelperController::Dispose() { _activation.Release(); }

void HillHelperController::TryProposeOffer(std::function<void()> callback) {
    if (_canShow) {
        TryShowPopup(_showDelay, std::move(callback));
        return;
    }
    if (callback) callback();
}

void HillHelperController::TryShowPopup(float delay, std::function<void()> callback) {
    _productData = _isEnabled ? GetProductData() : nullptr;
    // Without the offer, a product or the popup the stop goes on at once: it never waits for
    // a popup that cannot come.
    if (!_isEnabled || !_productData || !_popup) {
        if (_isEnabled && !_popup)
            Engine::Log::WarningOnce("store.hillhelper.popup", "[HillHelper] No popup to show the offer in");
        if (callback) callback();
        return;
    }
    _popup->Setup(*_productData, [this, callback = std::move(callback)] {
        // The offer stays due until the popup hides, so one that found no product or popup is
        // tried again at the next stop. The flag drops before the callback runs, so a proposal
        // made from inside it goes straight on.
        _canShow = false;
        if (callback) callback();
    });
    _popup->EnqueueAfter(delay);
}

IAPProductData* HillHelperController::GetProductData() const {
    for (const auto& id : _availableProducts)
        if (auto* p = _catalog.FindById(id); p && !p->IsPurchased()) return p;
    // The default is returned even when it is already owned. It may be null, and TryShowPopup then
    // lets the stop go on without an offer.
    return _catalog.FindById(_defaultProduct);
}

void HillHelperController::DebugForceShowOffer() {
    _canShow = true;
    TryShowPopup(0, {});
}

void HillHelperPopUp::Bind(Engine::Text* title, Engine::Text* amount, UI::TweenButton* buy, Engine::GameObject* shakeIcon) {
    _title = title;
    _amount = amount;
    _buy = buy;
    _shakeIcon = shakeIcon;
}

void HillHelperPopUp::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    _store = &container.Resolve<StoreService>();
    _popups = &container.Resolve<UI::PopupManager>();
    _popups->Register(*this);
}

void HillHelperPopUp::Setup(IAPProductData& product, std::function<void()> onHidden) {
    _productData = &product;
    if (_amount) {
        auto* currency = product.AsCurrency();
        // A product that is not a currency clears the text, so the amount of an earlier product
        // does not stay on screen.
        _amount->SetText(currency ? fmt::format("{}", currency->CurrencyCount()) : std::string());
    }
    if (_title) _title->SetText(product.TitleName());
    if (_buy) {
        _buy->SetText(product.HasPrice() ? product.Price() : "...");
        _buy->SetInteractable(product.CanBePurchased());
    }
    // One subscription for the product shown now, however often the popup is set up.
    _purchased = product.OnPurchased.Add([this] { OnProductPurchase(); });
    // A continuation still waiting is handed on, never dropped.
    if (_onComplete) std::exchange(_onComplete, nullptr)();
    // Stored only after the waiting continuation has been taken out and run; assigning it sooner
    // would overwrite that one and leave its stop hanging.
    _onComplete = std::move(onHidden);
}

void HillHelperPopUp::EnqueueAfter(float seconds) {
    auto* tweens = UI::Tweens::Of(*this);
    auto enqueue = [this] {
        if (_popups) _popups->Enqueue(GetPopupId());
    };
    // Without a tween manager or a positive delay the popup is queued at once, so the continuation
    // is not left waiting on a timer that does not exist.
    if (tweens && seconds > 0) tweens->DelayedCall(seconds, enqueue).SetTarget(Engine::Ref<Engine::Object>(this));
    else enqueue();
}

void HillHelperPopUp::Buy() {
    // Does nothing before both Inject and Setup have run. The outcome is not read here; it comes
    // back through the product's OnPurchased.
    if (!_store || !_productData) return;
    PurchaseRequest request;
    request.target = _buy ? Engine::Ref<Engine::GameObject>(&_buy->GetGameObject()) : Engine::Ref<Engine::GameObject>();
    request.shopID = "hill_helper";
    request.shopName = "Hill Helper";
    request.gameLocation = "hill_helper_offer";
    _store->Purchase(*_productData, std::move(request));
}

void HillHelperPopUp::OnProductPurchase() {
    // Disabled at once, because the popup stays open for the hide delay, 2 seconds by default, and
    // a second press must not buy again.
    if (_buy) _buy->SetInteractable(false);
    auto* tweens = UI::Tweens::Of(*this);
    if (tweens) tweens->DelayedCall(_purchaseHideDelay, [this] { Close(); }).SetTarget(Engine::Ref<Engine::Object>(this));
    else Close();
}

void HillHelperPopUp::OnShow() {
    PopupBase::OnShow();
    // Set before the call, since Shake returns at once while the flag is off.
    _shaking = true;
    Shake();
    EventBus<PopupShownEvent>::Raise(PopupShownEvent("hill_helper_offer", "fail_amount_trigger"));
}

// A punch of the icon's scale, a pause, a punch of its rotation, a longer pause; again while shown.
void HillHelperPopUp::Shake() {
    auto* tweens = UI::Tweens::Of(*this);
    if (!_shaking || !tweens || !_shakeIcon) return;
    const Engine::Ref<Engine::Object> owner(this);
    UI::Tweens::PunchScale(*tweens, *_shakeIcon, {0.1f, 0.1f, 0.1f}, 1.0f);
    tweens
        ->DelayedCall(
            1.5f,
            [this, tweens] {
                // Checked again because the popup may have been hidden during the 1.5 seconds
                // before this call.
                if (_shaking && _shakeIcon) UI::Tweens::PunchRotation(*tweens, *_shakeIcon, 5.0f, 1.0f);
            },
            Engine::TweenClock::Real)
        .SetTarget(owner);
    // One round punches the scale at 0 s and the rotation at 1.5 s, and the next begins at 4.5 s.
    // After a hide, the pending call finds the flag off and schedules nothing more. Both delays
    // run on the real clock rather than on game time.
    tweens->DelayedCall(4.5f, [this] { Shake(); }, Engine::TweenClock::Real).SetTarget(owner);
}

void HillHelperPopUp::OnHide() {
    PopupBase::OnHide();
    _shaking = false;
    _purchased.Release();
    // The member is emptied before the call, so the continuation runs once, and a Setup made from
    // inside it keeps its own new continuation.
    if (_onComplete) std::exchange(_onComplete, nullptr)();
}

void RegisterHillHelperComponents(Engine::ComponentRegistry& registry) {
    using namespace Engine::Fields;
    using Ctx = Engine::SceneReadContext;
    using ZorOrodUra::InteractionTrigger;
    registry.Register<InteractionTrigger>("InteractionTrigger", [](InteractionTrigger& t, const nlohmann::json& j, Ctx& ctx) {
        t.interactionMask = static_cast<std::uint32_t>(Int(j, "interactionMask", 0));
        const std::string collider = String(j, "trigger");
        // The collider is looked up by name after loading, as its object may not exist yet while
        // this component is being read. An empty or unknown name leaves the trigger unset.
        ctx.AfterLoad([&t, &ctx, collider] {
            if (auto* o = collider.empty() ? nullptr : ctx.FindObject(collider)) t.trigger = o->GetComponent<Engine::Collider>();
        });
    });
    registry.Register<HillHelperTriggerZone>(
        "HillHelperTriggerZone", [](HillHelperTriggerZone& z, const nlohmann::json& j, Ctx& ctx) {
            z.id = std::max(Int(j, "id", z.id), -1);
            // A scene value of 0 or less becomes 1, so at least one failed run is needed.
            z.activationsForOffer = std::max(Int(j, "activationsForOffer", z.activationsForOffer), 1);
            const std::string trigger = String(j, "trigger"), marker = String(j, "meshRenderer");
            ctx.AfterLoad([&z, &ctx, trigger, marker] {
                if (auto* o = trigger.empty() ? nullptr : ctx.FindObject(trigger))
                    z.trigger = o->GetComponent<ZorOrodUra::InteractionTrigger>();
                if (auto* o = marker.empty() ? nullptr : ctx.FindObject(marker)) z.meshRenderer = o;
            });
        });
}

void HillHelperTriggerZone::Inject(Engine::Container& container) {
    Construct(&container.Resolve<GameManager>(), &container.Resolve<IRunLevel>());
}

void HillHelperTriggerZone::Start() {
    if (auto* mesh = meshRenderer.Get()) mesh->SetActive(false);
    const auto hills = HillsData::Read();
    // When enabled, the data set's amount replaces the scene's for each zone. An amount of 0 acts
    // like 1, because the counter is raised to 1 before it is compared.
    if (hills.enabled) activationsForOffer = hills.amountOfSlings;
    Load();
    _menu = EventBus<GameStateChangedEvent>::Register(this, &HillHelperTriggerZone::OnMenu);
    // A zone passed in an earlier session is attached as well; TryActivate turns its runs away.
    AttachTrigger();
    Engine::Log::Info("Level scope: {} start", GetGameObject().Name());
    if (_gameManager)
        _stopped = _gameManager->OnStopped.Add(
            [this](bool, Engine::Vector3 position, Engine::Vector3) { OnLevelStopped(position); });
    // If the level is already loaded, its loading event may have gone by, so the index is read
    // now. Otherwise the first such event sets it and the subscription is dropped.
    if (_level && _level->HasLoadedLevel()) {
        SetMiniMission();
    } else {
        _levelLoaded = EventBus<LevelLoadingEndEvent>::Register(
            this, std::function<void(const LevelLoadingEndEvent&)>([this](const LevelLoadingEndEvent&) {
                _levelLoaded.Release();
                SetMiniMission();
            }));
    }
}

void HillHelperTriggerZone::SetMiniMission() {
    if (_level) _currentMiniMission = _level->GetMinimissionIndex(GetGameObject().GetTransform().Position().z);
}

void HillHelperTriggerZone::AttachTrigger() {
    if (auto* t = trigger.Get()) {
        _enter = t->OnTriggerEnterE.Add([this](Engine::Collider&) { OnPlayerWithinTrigger(); });
        _exit = t->OnTriggerExitE.Add([this](Engine::Collider&) { OnPlayerOutOfTrigger(); });
    }
}

void HillHelperTriggerZone::OnDestroy() {
    // These callbacks hold this zone, so they must all be released before it goes away.
    for (auto* c : {&_menu, &_crush, &_stopInZone, &_enter, &_exit, &_stopped, &_levelLoaded}) c->Release();
}

void HillHelperTriggerZone::OnPlayerWithinTrigger() {
    if (_isPlayerInside) return;
    _isPlayerInside = true;
    // Crashes and stops are listened for only while the player is inside, so those elsewhere on
    // the track do not count for this zone.
    _crush = EventBus<PlayerCrushEvent>::Register(this, &HillHelperTriggerZone::OnCrushedInZone);
    _stopInZone = EventBus<GameStateChangedEvent>::Register(this, &HillHelperTriggerZone::OnStoppedInZone);
}

void HillHelperTriggerZone::OnPlayerOutOfTrigger() {
    if (!_isPlayerInside) return;
    _isPlayerInside = false;
    _crush.Release();
    _stopInZone.Release();
}

void HillHelperTriggerZone::OnCrushedInZone(const PlayerCrushEvent&) { TryActivate(); }

void HillHelperTriggerZone::OnStoppedInZone(const GameStateChangedEvent& e) {
    if (e.state == GameState::GameOver) TryActivate();
}

void HillHelperTriggerZone::TryActivate() {
    // The ready flag limits a zone to one count between menu visits: a crash that is followed by
    // GameOver counts once, not twice. With a threshold of 3 and a saved count of 2, the next
    // failed run makes 3 and activates the zone.
    if (_isPassed || !_isPlayerInside || !_isReady) return;
    _isReady = false;
    ++_activationsCounter;
    OnPlayerOutOfTrigger();
    if (_activationsCounter >= activationsForOffer) Activate();
    Save();
}

void HillHelperTriggerZone::Activate() {
    _isPassed = true;
    _enter.Release();
    _exit.Release();
    // Saved before the event goes out, so the zone is already stored as passed when listeners
    // react.
    Save();
    EventBus<HillHelperOfferTriggerActivation>::Raise();
}

void HillHelperTriggerZone::OnMenu(const GameStateChangedEvent& e) {
    if (e.state != GameState::Menu) return;
    _isReady = true;
    // A player still marked inside is put out here; otherwise the next run's entry would be
    // ignored as a repeat.
    OnPlayerOutOfTrigger();
}

void HillHelperTriggerZone::OnLevelStopped(const Engine::Vector3& position) {
    if (_isPassed || !_level) return;
    // Stopping in a later mini-mission retires the zone without an offer: a zone in 2 is passed by
    // a stop in 3, but not by one in 2.
    if (_currentMiniMission < _level->GetMinimissionIndex(position.z)) {
        _isPassed = true;
        Save();
    }
}

void HillHelperTriggerZone::Load() {
    // A negative saved count is read as 0, and only a stored 1 means passed.
    _activationsCounter = std::max(0, LocalStorage::GetInt(CounterSaveKey(), 0));
    _isPassed = LocalStorage::GetInt(PassedSaveKey(), 0) == 1;
}

void HillHelperTriggerZone::Save() {
    // Both keys are written in one transaction, so the count and the passed flag are stored
    // together.
    LocalStorage::Transaction step;
    LocalStorage::SetInt(CounterSaveKey(), _activationsCounter);
    LocalStorage::SetInt(PassedSaveKey(), _isPassed ? 1 : 0);
    step.Commit();
}

void HillHelperTriggerZone::ShowTriggerZones(bool on) {
    if (auto* mesh = meshRenderer.Get()) mesh->SetActive(on);
}

void HillHelperTriggerZone::ResetProgress() {
    _activationsCounter = 0;
    _isPassed = false;
    Save();
    // Released before attaching again so that a zone not yet passed does not hold two
    // subscriptions; a passed one lost its own in Activate and needs new ones to count again.
    _enter.Release();
    _exit.Release();
    AttachTrigger();
}

} // namespace Frostmere::Store
