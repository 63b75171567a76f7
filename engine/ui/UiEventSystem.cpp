/*
 * Turns pointer samples into enter, exit, down, up, click, drag and scroll calls on components.
 * For each sample it raycasts once, updates the hover chain, then advances that pointer's press
 * and drag state, which lives in _pointers between frames. Targets are found by walking from the
 * hit object up its parents, so a control receives events that land on its children. Handlers may
 * change the scene at nearly every step, so objects are held by Ref and looked up again.
 */
#include "engine/ui/UiEventSystem.h"

#include "engine/ui/PointerHandlers.h"

#include <algorithm>

namespace Engine {

namespace {

template <typename Handler>
bool HasHandler(GameObject& object) {
    for (auto& c : object.Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
    return false;
}

// The first object from `from` upwards with an enabled handler of the kind.
template <typename Handler>
GameObject* FindHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent())
        if (o->ActiveInHierarchy() && HasHandler<Handler>(*o)) return o;
    return nullptr;
}

// Calls each enabled component of the target that implements Handler, and returns whether there
// was one. Components added by a handler are not called this time; ones destroyed or disabled by
// an earlier handler are skipped.
template <typename Handler, typename Call>
bool Execute(GameObject* target, Call call) {
    if (!target || !target->ActiveInHierarchy()) return false;
    // Copy first: a handler may add or remove components.
    std::vector<Ref<Component>> components;
    for (auto& c : target->Components()) components.emplace_back(c.get());
    bool any = false;
    for (auto& ref : components) {
        Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<Handler*>(c)) {
            call(*h);
            any = true;
        }
    }
    return any;
}

} // namespace

void UiEventSystem::Process(const std::vector<PointerSample>& samples, double time) {
    for (const PointerSample& s : samples) {
        ProcessSample(s, time);
        // A lifted finger is gone: it leaves what it hovered.
        if (s.id >= 0 && !s.pressed) Forget(s.id);
    }
    // Touches no sample reported as still down are released.
    auto reported = [&samples](int id) {
        return std::any_of(samples.begin(), samples.end(), [id](const PointerSample& s) { return s.id == id && s.pressed; });
    };
    for (auto it = _pointers.begin(); it != _pointers.end();) {
        const int id = it->first;
        if (id < 0 || reported(id)) {
            ++it;
            continue;
        }
        Forget(id);
        // Forget erased the entry it pointed at, so the walk restarts from the key: with ids 0, 2
        // and 5, forgetting 2 continues at 5.
        it = _pointers.upper_bound(id); // a handler may have changed the map
    }
}

void UiEventSystem::Forget(int id) {
    auto it = _pointers.find(id);
    if (it == _pointers.end()) return;
    PointerEventData& data = it->second;
    // Without a hit object the press ends with pointer-up and end-drag but no click. A finger
    // lifted normally was already released by ProcessSample, with its real hit.
    if (data.pressed) Release(data, nullptr);
    UpdateHover(data, nullptr);
    _pointers.erase(id);
    _hoverChains.erase(id);
}

// Compares the old and new chains from the hit object up to the root, and notifies only where they
// differ. Moving between two buttons of one panel exits the first and enters the second; the panel
// hears nothing. Exits come first, while data.hovered still names the old object.
void UiEventSystem::UpdateHover(PointerEventData& data, GameObject* hit) {
    // The chain's buffer is kept between frames; a handler that hovers again gets a new one.
    std::vector<Ref<GameObject>> chain;
    chain.swap(_spareChain);
    chain.clear();
    for (GameObject* o = hit; o; o = o->Parent()) chain.emplace_back(o);
    auto& old = _hoverChains[data.pointerId];
    auto contains = [](const std::vector<Ref<GameObject>>& list, const Ref<GameObject>& r) {
        return std::find(list.begin(), list.end(), r) != list.end();
    };
    for (auto& r : old)
        if (!contains(chain, r)) Execute<IPointerExitHandler>(r.Get(), [&](auto& h) { h.OnPointerExit(data); });
    data.hovered = hit;
    for (auto& r : chain)
        if (!contains(old, r)) Execute<IPointerEnterHandler>(r.Get(), [&](auto& h) { h.OnPointerEnter(data); });
    old.swap(chain);
    chain.clear();
    if (chain.capacity() > _spareChain.capacity()) _spareChain.swap(chain);
}

bool UiEventSystem::Submit() {
    if (_blocked) return false;
    PlayerInputScope player(*this);
    return Execute<ISubmitHandler>(FindHandler<ISubmitHandler>(_selected.Get()), [](auto& h) { h.OnSubmit(); });
}

void UiEventSystem::ProcessSample(const PointerSample& sample, double time) {
    auto [it, created] = _pointers.try_emplace(sample.id);
    PointerEventData& data = it->second;
    data.pointerId = sample.id;
    // A new pointer has no earlier position, so its first delta is zero rather than a jump.
    data.delta = created ? Vector2(0, 0) : sample.position - data.position;
    data.position = sample.position;
    data.scrollDelta = sample.scrollDelta;
    data.used = false;

    // While blocked nothing is hit: hovered objects get their exit, and a release makes no click.
    GameObject* hit = _blocked ? nullptr : _raycast(sample.position);
    UpdateHover(data, hit);
    PlayerInputScope player(*this);

    if (sample.pressed && !data.pressed && !_blocked) {
        data.pressed = true;
        data.button = sample.button;
        data.pressPosition = sample.position;
        data.eligibleForClick = true;
        data.pressTime = time;
        GameObject* down = FindHandler<IPointerDownHandler>(hit);
        Execute<IPointerDownHandler>(down, [&](auto& h) { h.OnPointerDown(data); });
        // Falls back to the click handler, so an object that handles only clicks can still be
        // pressed.
        data.press = down ? down : FindHandler<IPointerClickHandler>(hit);
        data.drag = FindHandler<IDragHandler>(hit);
        data.dragging = false;
        // A press focuses what it pressed, so a keyboard or gamepad can press it again.
        if (GameObject* submit = FindHandler<ISubmitHandler>(hit)) _selected = submit;
    }

    if (data.pressed && sample.pressed) {
        GameObject* drag = data.drag.Get();
        // Measured from the press position, not per sample: with a threshold of 10, two moves of 6
        // in one direction start the drag on the second, at 12. The first move is never reported
        // as a drag.
        if (drag && !data.dragging && glm::length(sample.position - data.pressPosition) >= _dragThreshold) {
            Execute<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(data); });
            data.dragging = true;
            // When the drag belongs to another object, such as a scroll view around a button, the
            // pressed one gets its pointer-up now and loses the click. If both are the same
            // object, a click may still follow the drag.
            if (data.press.Get() && data.press.Get() != drag) {
                Execute<IPointerUpHandler>(data.press.Get(), [&](auto& h) { h.OnPointerUp(data); });
                data.eligibleForClick = false;
                data.press = nullptr;
            }
        }
        if (data.dragging && drag && data.delta != Vector2(0, 0)) Execute<IDragHandler>(drag, [&](auto& h) { h.OnDrag(data); });
    }

    if (!sample.pressed && data.pressed) Release(data, hit);

    if (sample.scrollDelta != Vector2(0, 0) && hit)
        Execute<IScrollHandler>(FindHandler<IScrollHandler>(hit), [&](auto& h) { h.OnScroll(data); });
}

// The order is up, click, end-drag, and the state is cleared last so that the handlers still see
// the press they are ending. A click needs the release to find the same object that was pressed,
// as the nearest click handler.
void UiEventSystem::Release(PointerEventData& data, GameObject* hit) {
    GameObject* press = data.press.Get();
    Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(data); });
    GameObject* clickHandler = FindHandler<IPointerClickHandler>(hit);
    if (press && press == clickHandler && data.eligibleForClick) {
        // Starts over for each touch, because a lifted finger's entry is erased.
        ++data.clickCount;
        Execute<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(data); });
    }
    if (data.dragging) Execute<IEndDragHandler>(data.drag.Get(), [&](auto& h) { h.OnEndDrag(data); });
    data.pressed = false;
    data.dragging = false;
    data.eligibleForClick = false;
    data.press = nullptr;
    data.drag = nullptr;
}

// The result points into the map and dies with the entry, so it should not be kept across calls to
// Process.
const PointerEventData* UiEventSystem::Pointer(int id) const {
    auto it = _pointers.find(id);
    return it == _pointers.end() ? nullptr : &it->second;
}

GameObject* UiEventSystem::Hovered(int id) const {
    auto* p = Pointer(id);
    return p ? p->hovered.Get() : nullptr;
}

} // namespace Engine
