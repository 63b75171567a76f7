#pragma once
// Turns pointer samples into UI events: enter and exit along the hovered hierarchy, down, up,
// click (only when the press and the release land on the same handler), begin drag, drag and
// end drag once the pointer has moved past a threshold, and the wheel. A drag taken by a
// parent (a scroll view) cancels the press of the control under it.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/IPointerSource.h"
#include "engine/ui/PointerEventData.h"

#include <functional>
#include <map>
#include <vector>

namespace Engine {

class UiEventSystem {
public:
    using Raycaster = std::function<GameObject*(Vector2 screenPoint)>;

    explicit UiEventSystem(Raycaster raycaster) : _raycast(std::move(raycaster)) {}

    // Pixels a pressed pointer must travel before a drag begins.
    void SetDragThreshold(float pixels) { _dragThreshold = pixels; }
    // While blocked (a developer panel has the pointer), pointers only leave what they hover.
    void SetBlocked(bool blocked) { _blocked = blocked; }
    bool IsBlocked() const { return _blocked; }

    // One frame's pointers from a source: touches not reported any more are released.
    void Process(const std::vector<PointerSample>& samples, double timeSeconds);
    // One pointer's state; the test driver calls it directly.
    void ProcessSample(const PointerSample& sample, double timeSeconds);
    void Forget(int pointerId);

    // The focused control: the last one pressed, or one set by a screen.
    void SetSelected(GameObject* object) { _selected = object; }
    GameObject* Selected() const { return _selected.Get(); }
    // Sends a submit to the focused control; false when nothing took it.
    bool Submit();

    // True while a player's press, click or submit is being handled (and inside a
    // PlayerInputScope, for input that reaches the game past this system): what opens then is
    // the player's doing, not the game's.
    bool HandlingPlayerInput() const { return _playerInput > 0; }
    class PlayerInputScope {
    public:
        explicit PlayerInputScope(UiEventSystem& events) : _events(events) { ++_events._playerInput; }
        ~PlayerInputScope() { --_events._playerInput; }
        PlayerInputScope(const PlayerInputScope&) = delete;
        PlayerInputScope& operator=(const PlayerInputScope&) = delete;

    private:
        UiEventSystem& _events;
    };

    const PointerEventData* Pointer(int id) const;
    GameObject* Hovered(int pointerId) const;

private:
    void UpdateHover(PointerEventData& data, GameObject* hit);
    void Release(PointerEventData& data, GameObject* hit);

    Raycaster _raycast;
    std::map<int, PointerEventData> _pointers;
    std::map<int, std::vector<Ref<GameObject>>> _hoverChains;
    std::vector<Ref<GameObject>> _spareChain;
    Ref<GameObject> _selected;
    float _dragThreshold = 10;
    bool _blocked = false;
    int _playerInput = 0;
};

} // namespace Engine
