#pragma once
// Owns the game's popups: registers those placed under it by id, shows one at a time with the
// others waiting in order, lets a popup pre-empt the current one, dims the screen behind the
// current popup (a tap on the dim closes it) and reports popups shown for a reason. A popup the
// game opens by itself (not in answer to the player's press) while the menu shows is paced: one
// such popup a visit of the menu, the others wait, in order, for the next visits. Whether the
// menu shows is asked of the game's flow at each request, so a listener of the state change
// that opens a popup before this manager heard of the change is paced all the same.
#include "engine/ui/Image.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "game/ui/PopupBase.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

namespace Engine {
class Image;
}

namespace Frostmere {
struct GameStateChangedEvent;
}

namespace Frostmere::UI {

// A popup asked for as a class it is not.
class InvalidPopupCast final : public std::bad_cast {
public:
    InvalidPopupCast(const PopupId& id, std::string_view actual, std::string_view expected);
    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

// The class name without its namespaces ("OutOfTicketsPopup").
std::string ShortTypeName(const std::type_info& type);

class IGameFlow;

class PopupManager final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "PopupManager"; }

    // The game's state, for the pacing in the menu; without a flow nothing is paced.
    void Construct(IGameFlow& flow) { _flow = &flow; }
    void Inject(Engine::Container& container) override;

    // The backdrop; its object gets a canvas of its own so it draws right under the current popup.
    void SetDim(Engine::Image* dim) { _dim = dim; }
    void SetDimAlpha(float alpha) { _dimAlpha = alpha; }
    void SetDimDuration(float seconds) { _dimDuration = seconds; }

    void Enqueue(const PopupId& id) { Enqueue(id, ""); }
    void Enqueue(const PopupId& id, const std::string& from);
    void ShowOnTop(const PopupId& id, bool keepUnderlyingPopupVisible);
    template <typename T>
    T* GetPopup(const PopupId& id) {
        PopupBase* popup = Find(id, true);
        if (!popup) return nullptr;
        auto* typed = dynamic_cast<T*>(popup);
        if (!typed) throw InvalidPopupCast(id, popup->TypeName(), ShortTypeName(typeid(T)));
        return typed;
    }
    void Close(PopupBase& popup);
    void CloseTop();
    void ClearQueue() { _queue.clear(); }
    PopupBase* CurrentPopup() const { return _current.Get(); }
    std::size_t QueueLength() const { return _queue.size(); }

    // A popup that lives outside this object's children (a feature's own canvas) joins the registry.
    void Register(PopupBase& popup);
    void EnqueueInstance(PopupBase& popup);
    void ShowOnTopInstance(PopupBase& popup, bool keepUnderlyingPopupVisible);
    void OnPopupHidden(PopupBase& popup);
    void OnPopupDestroyed(PopupBase& popup);

    // Popups the game opened by itself that wait for a later visit of the menu.
    std::size_t HeldLength() const { return _held.size(); }
    // Something the game puts before the player by itself that is no popup (an advert, a
    // screen's own prompt) takes the one automatic place of this visit of the menu, or of the
    // coming one when the menu does not show. False when that place is taken: leave it out.
    bool TakeAutomaticTurn();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Admit(PopupBase& popup);
    void AdmitOnTop(PopupBase& popup, bool keepUnderlyingPopupVisible);
    // True when the request waits for a later visit of the menu (and is kept for it).
    bool HoldsBack(PopupBase& popup);
    bool PlayerActing() const;
    // Catches up with the flow's state: a return to the menu starts a visit.
    void FollowState();
    void OnGameStateChanged(const GameStateChangedEvent& e);
    PopupBase* Find(const PopupId& id, bool error);
    void ShowImmediate(PopupBase& popup);
    void TryShowNext();
    void ShowDim();
    void HideDim();
    bool Queued(const PopupBase& popup) const;
    void RemoveFromQueue(const PopupBase& popup);

    Engine::Ref<Engine::Image> _dim;
    float _dimAlpha = 0.75f;
    float _dimDuration = 0.25f;
    Engine::Tween _dimTween;
    std::unordered_map<PopupId, Engine::Ref<PopupBase>> _idRegistry;
    std::deque<Engine::Ref<PopupBase>> _queue;
    Engine::Ref<PopupBase> _current;
    int _sortOrder = 0;
    std::deque<Engine::Ref<PopupBase>> _held;
    bool _inMenu = false;
    bool _automaticShown = false; // this visit of the menu has had its popup
    bool _comingVisitTaken = false; // the next visit's place went to something on the way there
    bool _followingState = false;
    IGameFlow* _flow = nullptr;
    Engine::Connection _stateChanged;
};

} // namespace Frostmere::UI
