/*
 * Keeps at most one popup current and the others in a queue, and paces popups that open without
 * player input in the menu to one a visit. A request passes the duplicate checks and HoldsBack,
 * then Admit or AdmitOnTop shows or queues it. ShowImmediate makes it current and brings up the
 * dim. Once its hide completes, OnPopupHidden clears _current and the next in the queue follows,
 * or the dim fades out. Popups held back wait in _held until FollowState sees the menu entered
 * again.
 */
#include "game/ui/PopupManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/UiTweens.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Frostmere::UI {

InvalidPopupCast::InvalidPopupCast(const PopupId& id, std::string_view actual, std::string_view expected)
    : _message(fmt::format("[PopupManager] Popup '{}' is {}, expected {}.", id.ToString(), actual, expected)) {}

// Frostmere::UI::PopupBase becomes PopupBase. The demangler returns malloc memory, hence the free
// deleter; when it fails, the mangled name is used.
std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

namespace {
std::string ClassName(const Engine::Component& c) { return c.TypeName(); }

// Draws the object in its own order above what came before it in the popup layer.
void BringToFront(Engine::GameObject& object, int order) {
    auto* canvas = object.GetComponent<Engine::Canvas>();
    if (!canvas) canvas = &object.AddComponent<Engine::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortOrder(order);
}

// The component or an object above it is being destroyed (a scene's teardown marks its roots).
bool GoingAway(const Engine::Component& c) {
    if (c.IsDestroyRequested()) return true;
    for (const Engine::GameObject* o = &c.GetGameObject(); o; o = o->Parent())
        if (o->IsDestroyRequested()) return true;
    return false;
}

int ParentSortOrder(const Engine::GameObject& object) {
    for (auto* o = object.Parent(); o; o = o->Parent())
        if (auto* canvas = o->GetComponent<Engine::Canvas>(); canvas && canvas->IsRootCanvas()) return canvas->SortOrder();
    return 0;
}
} // namespace

// Registering the same popup again does nothing. A popup with no id or a taken one is refused, and
// is then neither attached nor hidden here.
void PopupManager::Register(PopupBase& popup) {
    const PopupId& id = popup.GetPopupId();
    if (auto it = _idRegistry.find(id); it != _idRegistry.end() && it->second.Get() == &popup) return;
    if (id.IsNone() || _idRegistry.contains(id)) {
        Engine::Log::Error("[PopupManager] Cannot register {} under id {}.", ClassName(popup), id.ToString());
        return;
    }
    _idRegistry.emplace(id, Engine::Ref<PopupBase>(&popup));
    popup.AttachManager(*this);
    popup.SetActive(false, true);
}

void PopupManager::Awake() {
    std::vector<PopupBase*> popups;
    GetGameObject().GetComponentsInChildren<PopupBase>(popups, true);
    for (auto* popup : popups) {
        const PopupId& id = popup->GetPopupId();
        if (id.IsNone()) {
            Engine::Log::Warning("[PopupManager] {} has no PopupId set.", ClassName(*popup));
        } else if (_idRegistry.contains(id)) {
            Engine::Log::Error("[PopupManager] Duplicated PopupId {} also found on {}.", id.ToString(), ClassName(*popup));
        } else {
            _idRegistry.emplace(id, Engine::Ref<PopupBase>(popup));
        }
        // Popups left out of the registry are attached and hidden as well: they cannot be found by
        // id, but their own Show still reaches this manager.
        popup->AttachManager(*this);
        popup->SetActive(false, true);
    }
    // With a dim, each showing takes two orders: from a root canvas at 0, the first dim gets 1 and
    // its popup 2, the next pair 3 and 4.
    _sortOrder = ParentSortOrder(GetGameObject()) + 1;
    if (auto* dim = _dim.Get()) {
        dim->SetColor(Engine::WithAlpha(dim->GetColor(), 0));
        dim->GetGameObject().SetActive(false);
    }
}

PopupBase* PopupManager::Find(const PopupId& id, bool error) {
    auto it = _idRegistry.find(id);
    // A registered popup that has since been destroyed counts as missing too.
    PopupBase* popup = it == _idRegistry.end() ? nullptr : it->second.Get();
    if (!popup) {
        if (error) Engine::Log::Error("[PopupManager] No popup registered with id {}.", id.ToString());
        else Engine::Log::Warning("[PopupManager] No popup registered with id {}.", id.ToString());
    }
    return popup;
}

void PopupManager::Enqueue(const PopupId& id, const std::string& from) {
    PopupBase* popup = Find(id, false);
    if (!popup) return;
    popup->SetShownReason(from);
    EnqueueInstance(*popup);
}

void PopupManager::ShowOnTop(const PopupId& id, bool keepUnderlyingPopupVisible) {
    if (PopupBase* popup = Find(id, false)) ShowOnTopInstance(*popup, keepUnderlyingPopupVisible);
}

bool PopupManager::Queued(const PopupBase& popup) const {
    return std::any_of(_queue.begin(), _queue.end(), [&](const auto& ref) { return ref.Get() == &popup; });
}

void PopupManager::RemoveFromQueue(const PopupBase& popup) {
    std::erase_if(_queue, [&](const auto& ref) { return ref.Get() == &popup || !ref; });
}

void PopupManager::OnEnable() {
    _stateChanged = EventBus<GameStateChangedEvent>::Register(this, &PopupManager::OnGameStateChanged);
}

void PopupManager::OnDisable() { _stateChanged.Release(); }

bool PopupManager::PlayerActing() const {
    auto* ui = GetRuntime().GetSystem<Engine::UiSystem>();
    return ui && ui->Events().HandlingPlayerInput();
}

void PopupManager::Inject(Engine::Container& container) { Construct(container.Resolve<IGameFlow>()); }

// Tells whether a request must wait for a later visit of the menu. Outside the menu, for unpaced
// popups and during player input it lets the popup through. Otherwise the first request takes the
// visit's single turn and later ones join _held, each once. If A, B and C ask in one visit, A
// shows while B and C wait; B comes on the next visit if that turn is still free, and C stays
// held.
bool PopupManager::HoldsBack(PopupBase& popup) {
    // Brings _inMenu up to date, since a request may arrive before the state event does.
    FollowState();
    const bool held = std::any_of(_held.begin(), _held.end(), [&](const auto& ref) { return ref.Get() == &popup; });
    if (!_inMenu || !popup.PacedWhenAutomatic() || PlayerActing()) {
        // The player asked for it: it shows now, wherever it waited.
        if (held) std::erase_if(_held, [&](const auto& ref) { return ref.Get() == &popup || !ref; });
        return false;
    }
    if (held) return true;
    if (!_automaticShown) {
        _automaticShown = true;
        return false;
    }
    _held.emplace_back(&popup);
    Engine::Log::Info("[PopupManager] {} waits for the next visit of the menu.", ClassName(popup));
    return true;
}

// Acts only on the step into the menu; calls made during the same visit change nothing, so both
// the event and the requests may call it.
void PopupManager::FollowState() {
    // Admitting the waiting popup below may ask for more popups: those see the visit begun.
    if (_followingState || !_flow) return;
    const bool wasInMenu = _inMenu;
    _inMenu = _flow->CurrentState() == GameState::Menu;
    if (!_inMenu || wasInMenu) return;
    // A turn claimed before the menu was entered counts against the visit that starts now, and
    // then no held popup is let in.
    _automaticShown = _comingVisitTaken;
    _comingVisitTaken = false;
    std::erase_if(_held, [](const auto& ref) { return !ref; });
    if (_held.empty() || _automaticShown) return;
    // The oldest waiting popup is this visit's one.
    Engine::Ref<PopupBase> next = _held.front();
    _held.pop_front();
    _automaticShown = true;
    _followingState = true;
    // Goes past HoldsBack on purpose: the turn is already marked as taken, so the popup would land
    // in _held again unless the player was acting.
    Admit(*next);
    _followingState = false;
}

void PopupManager::OnGameStateChanged(const GameStateChangedEvent&) { FollowState(); }

// Claims the automatic turn without showing a popup: this visit's while in the menu, the coming
// visit's elsewhere. True means the caller got the turn; a second claim on the same visit gets
// false.
bool PopupManager::TakeAutomaticTurn() {
    if (!_flow) return true; // nothing is paced
    FollowState();
    bool& taken = _inMenu ? _automaticShown : _comingVisitTaken;
    if (taken) return false;
    taken = true;
    return true;
}

void PopupManager::EnqueueInstance(PopupBase& popup) {
    if (_current.Get() == &popup || Queued(popup) || GoingAway(*this)) return;
    if (HoldsBack(popup)) return;
    Admit(popup);
}

void PopupManager::Admit(PopupBase& popup) {
    // Checked here as well, because FollowState comes straight to this method and may have
    // admitted the same popup during HoldsBack.
    if (_current.Get() == &popup || Queued(popup)) return;
    if (!_current) ShowImmediate(popup);
    else _queue.emplace_back(&popup);
}

void PopupManager::ShowOnTopInstance(PopupBase& popup, bool keepUnderlyingPopupVisible) {
    if (_current.Get() == &popup || GoingAway(*this)) return;
    // A popup already waiting in the queue was let in before.
    if (!Queued(popup) && HoldsBack(popup)) return;
    AdmitOnTop(popup, keepUnderlyingPopupVisible);
}

// With A current and B queued, putting C on top makes the queue C, A, B and hides A; when that
// hide completes, C is taken from the front, and A returns after C. If A is to stay visible, the
// queue becomes A, B and C shows at once.
void PopupManager::AdmitOnTop(PopupBase& popup, bool keepUnderlyingPopupVisible) {
    RemoveFromQueue(popup);
    if (PopupBase* current = _current.Get()) {
        _queue.emplace_front(current);
        if (!keepUnderlyingPopupVisible) {
            _queue.emplace_front(&popup);
            // Comes after both entries are in the queue, so that they are found even if the hide
            // completes within this call.
            current->SetActive(false);
            return;
        }
        // Still visible but no longer clickable; ShowImmediate turns this back on when the popup's
        // turn returns.
        current->SetBlocksRaycasts(false);
    }
    ShowImmediate(popup);
}

void PopupManager::ShowImmediate(PopupBase& popup) {
    // Nothing opens while the scene is torn down: a popup shown then would start flows that
    // outlive the systems they wait on.
    if (GoingAway(*this)) {
        _queue.clear();
        return;
    }
    // Skipped in favour of the next one, so a popup on its way out does not stall the queue.
    if (GoingAway(popup)) {
        TryShowNext();
        return;
    }
    // Set before the event and the activation below, so that a popup requested by either joins the
    // queue instead of showing beside this one.
    _current = &popup;
    if (auto* dim = _dim.Get()) {
        // The dim moves to just below the new popup, and so also covers one kept visible
        // underneath.
        BringToFront(dim->GetGameObject(), _sortOrder++);
        BringToFront(popup.GetGameObject(), _sortOrder++);
    }
    ShowDim();
    // Used up by this showing: a popup that comes back from beneath another does not raise the
    // event again.
    std::string reason = popup.TakeShownReason();
    if (!reason.empty()) EventBus<PopupShownEvent>::Raise(PopupShownEvent(popup.AnalyticsName(), reason));
    popup.SetActive(true);
    popup.SetBlocksRaycasts(true);
    popup.ApplyCurrencyOverride();
}

// Withdraws the popup wherever it is: a held or queued one goes without showing, an active one
// starts to hide. _current stays set until OnPopupHidden, which keeps the next popup from opening
// during the hide.
void PopupManager::Close(PopupBase& popup) {
    std::erase_if(_held, [&](const auto& ref) { return ref.Get() == &popup || !ref; });
    if (_current.Get() != &popup) {
        RemoveFromQueue(popup);
        // A popup kept visible under another is not current but still active, so it has to be
        // hidden as well.
        if (!popup.IsActive()) return;
    }
    popup.SetActive(false);
}

void PopupManager::OnPopupHidden(PopupBase& popup) {
    // A popup closed beneath another also finishes hiding, and must not end the current one's
    // turn.
    if (_current.Get() != &popup) return;
    _current = nullptr;
    TryShowNext();
}

void PopupManager::OnPopupDestroyed(PopupBase& popup) {
    // Removed first, so that TryShowNext cannot pick the popup being destroyed.
    RemoveFromQueue(popup);
    if (_current.Get() == &popup) OnPopupHidden(popup);
}

void PopupManager::TryShowNext() {
    if (GoingAway(*this)) {
        _queue.clear();
        return;
    }
    std::erase_if(_queue, [](const auto& ref) { return !ref; }); // popups destroyed while waiting
    if (_queue.empty()) {
        HideDim();
        return;
    }
    // Copied before the pop, which destroys the element that front() refers to.
    Engine::Ref<PopupBase> next = _queue.front();
    _queue.pop_front();
    ShowImmediate(*next);
}

void PopupManager::CloseTop() {
    if (PopupBase* current = _current.Get(); current && current->AllowBackgroundClose()) current->Close();
}

void PopupManager::ShowDim() {
    auto* dim = _dim.Get();
    if (!dim) return;
    // A fade-out left running would switch the dim off under the new popup when it completes.
    _dimTween.Kill();
    dim->GetGameObject().SetActive(true);
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        dim->SetColor(Engine::WithAlpha(dim->GetColor(), _dimAlpha));
        return;
    }
    _dimTween = Tweens::GraphicAlpha(*tweens, *dim, _dimAlpha, _dimDuration).SetEase(Engine::Ease::OutQuad);
}

void PopupManager::HideDim() {
    auto* dim = _dim.Get();
    if (!dim) return;
    _dimTween.Kill();
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        dim->SetColor(Engine::WithAlpha(dim->GetColor(), 0));
        dim->GetGameObject().SetActive(false);
        return;
    }
    // The image may be destroyed before the fade ends, so the callback checks a Ref instead of
    // using the raw pointer.
    Engine::Ref<Engine::Image> ref(dim);
    _dimTween = Tweens::GraphicAlpha(*tweens, *dim, 0, _dimDuration).SetEase(Engine::Ease::OutQuad).OnComplete([ref] {
        if (ref) ref->GetGameObject().SetActive(false);
    });
}

} // namespace Frostmere::UI
