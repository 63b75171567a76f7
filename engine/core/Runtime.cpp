/*
 * Runs the game frame by frame and decides when components start, tick and die. Enabling a
 * component enters it in the tick lists and the start queue; disabling it leaves a hole that is
 * squeezed out at the end of the frame. Destroy only marks and queues, and the end of Frame
 * empties that queue in batches. Callbacks may change these lists while they are being walked, so
 * the walks go by index or over a separate list of Refs.
 */
#include "engine/core/Runtime.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <typeinfo>

namespace Engine {

namespace {
// A callback that throws is logged and the frame goes on, as players expect of a game.
template <typename F>
void Guarded(Component& c, const char* phase, F&& f) {
    // Only exceptions derived from std::exception stop here; other types pass through to the
    // caller.
    try {
        f();
    } catch (const std::exception& e) {
        // Type, phase and message together form the key, so a component that throws the same error
        // every frame fills one log entry, while a different message is still reported.
        const std::string key = std::string(typeid(c).name()) + phase + e.what();
        Log::ErrorOnce(key, "[Runtime] {} of {} on '{}' threw: {}", phase, typeid(c).name(), c.GetGameObject().Name(), e.what());
    }
}
} // namespace

// The SceneManager receives *this before _systems, the tick lists and the queues are constructed,
// so its constructor must not reach into them.
Runtime::Runtime(RuntimeSettings settings) : _random(settings.seed), _scenes(std::make_unique<SceneManager>(*this)) {
    _time.SetFixedDeltaTime(settings.fixedDeltaTime);
    _time.SetMaximumDeltaTime(settings.maximumDeltaTime);
}

Runtime::~Runtime() {
    // Scenes go first so that OnDisable and OnDestroy callbacks still find the systems. The
    // systems then go from the back, highest order first.
    _scenes->DestroyAll();
    while (!_systems.empty()) _systems.pop_back();
}

void Runtime::AddSystem(std::type_index type, std::unique_ptr<ISystem> system) {
    const int order = system->Order();
    // upper_bound places a new system behind those of equal order, so ties run in the order they
    // were added.
    auto at = std::upper_bound(_systems.begin(), _systems.end(), order,
                               [](int o, const SystemEntry& e) { return o < e.system->Order(); });
    _systems.insert(at, SystemEntry{type, std::move(system)});
}

void Runtime::RemoveSystem(ISystem& system) {
    std::erase_if(_systems, [&](const SystemEntry& e) { return e.system.get() == &system; });
}

template <typename F>
void Runtime::ForEachSystem(F&& f) {
    // Index loop: a system may add another while it runs.
    for (std::size_t i = 0; i < _systems.size(); ++i) f(*_systems[i].system);
}

void Runtime::OnComponentEnabled(Component& c) {
    for (int k = 0; k < TickKindCount; ++k) {
        if (!(c._tickMask & (1u << k))) continue;
        // The index lets OnComponentDisabled find the entry without a search; it has to be kept
        // right whenever the list is rearranged.
        c._tickIndex[k] = static_cast<std::int32_t>(_ticks[k].size());
        _ticks[k].push_back(&c);
    }
    // Queued as a Ref, so a component destroyed before its Start simply reads as null.
    if (!c._started) _pendingStart.emplace_back(&c);
}

void Runtime::OnComponentDisabled(Component& c) {
    for (int k = 0; k < TickKindCount; ++k) {
        if (c._tickIndex[k] < 0) continue;
        // A hole rather than an erase: a walk in progress keeps its positions, and the stored
        // indexes of the other components stay true.
        _ticks[k][static_cast<std::size_t>(c._tickIndex[k])] = nullptr;
        c._tickIndex[k] = -1;
        ++_tickHoles[k];
    }
}

void Runtime::RunPendingStarts() {
    // Start may enable further components, which append to this queue and are started in the same
    // pass; hence the index and the size read anew each time.
    for (std::size_t i = 0; i < _pendingStart.size(); ++i) {
        Component* c = _pendingStart[i].Get();
        if (!c || c->_started || !c->_live) continue; // a disabled one is queued again on enable
        // Set before the call, so a Start that throws is not repeated, and a component queued
        // twice by disable and enable starts once.
        c->_started = true;
        Guarded(*c, "Start", [c] { c->Start(); });
    }
    _pendingStart.clear();
}

void Runtime::Tick(TickKind kind) {
    auto& list = _ticks[static_cast<int>(kind)];
    ++_walkDepth;
    // Components enabled during the walk are appended and first tick next frame.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // Skips holes and components still waiting for Start. One enabled during Update is already
        // in the late list but gets no LateUpdate until its Start has run.
        if (!c || !c->_started) continue;
        switch (kind) {
        case TickKind::Fixed: Guarded(*c, "FixedUpdate", [c] { c->FixedUpdate(); }); break;
        case TickKind::Update: Guarded(*c, "Update", [c] { c->Update(); }); break;
        case TickKind::Late: Guarded(*c, "LateUpdate", [c] { c->LateUpdate(); }); break;
        }
    }
    --_walkDepth;
}

void Runtime::Frame(double realDeltaSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    const auto frameStart = Clock::now();
    FrameProfile profile;
    _time.BeginFrame(realDeltaSeconds);
    ForEachSystem([](ISystem& s) { s.EarlyUpdate(); });
    RunPendingStarts();
    const auto inputDone = Clock::now();
    profile.input = seconds(frameStart, inputDone);

    // Read once, so a callback that changes the fixed step does not alter the length of the steps
    // still due in this frame.
    const double fixed = _time.FixedDeltaTime();
    _accumulator += _time.DeltaTime();
    // With the default settings this is ceil(0.333 / 0.02) = 17 steps; max keeps at least one step
    // possible when the maximum delta is tiny.
    const int maxSteps = std::max(1, static_cast<int>(std::ceil(_time.MaximumDeltaTime() / fixed)));
    int steps = 0;
    // The small tolerance keeps rounding from putting off a step that is due. From an empty
    // accumulator, a delta of 0.05 with a step of 0.02 runs two steps and leaves 0.01, so
    // Interpolation gives 0.5.
    while (_accumulator + 1e-7 >= fixed && steps < maxSteps) {
        _time.BeginFixedStep();
        Tick(TickKind::Fixed);
        ForEachSystem([&](ISystem& s) { s.FixedStep(static_cast<float>(fixed)); });
        ForEachSystem([](ISystem& s) { s.AfterFixedStep(); });
        _time.EndFixedStep();
        _accumulator -= fixed;
        ++steps;
        // Components enabled by this step are started here, so they can take part in the next step
        // of the same frame.
        RunPendingStarts();
    }
    // Past the catch-up limit the backlog is dropped rather than spiralling.
    if (_accumulator >= fixed) _accumulator = std::fmod(_accumulator, fixed);
    // The tolerance can let a step take slightly more than was there, which leaves a tiny negative
    // rest.
    if (_accumulator < 0) _accumulator = 0;
    const auto physicsDone = Clock::now();
    profile.physics = seconds(inputDone, physicsDone);
    profile.fixedSteps = steps;

    RunPendingStarts();
    Tick(TickKind::Update);
    ForEachSystem([](ISystem& s) { s.Update(); });
    Tick(TickKind::Late);
    ForEachSystem([](ISystem& s) { s.LateUpdate(); });
    const auto updateDone = Clock::now();
    profile.update = seconds(physicsDone, updateDone);
    const float alpha = Interpolation();
    ForEachSystem([alpha](ISystem& s) { s.Render(alpha); });
    profile.render = seconds(updateDone, Clock::now());

    // Destruction comes after rendering, so systems may use doomed objects all through the frame.
    // Compaction follows it, when the disabled components have left their holes.
    FlushDestroyed();
    _scenes->ProcessUnloads();
    CompactTickLists();
    ForEachSystem([](ISystem& s) { s.EndFrame(); });
    _time.EndFrame();
    profile.total = seconds(frameStart, Clock::now());
    // Stored only when complete; code that asks during a frame sees the profile of the one before.
    // The total also covers the cleanup, which none of the parts include.
    _profile = profile;
}

float Runtime::Interpolation() const { return static_cast<float>(std::clamp(_accumulator / _time.FixedDeltaTime(), 0.0, 1.0)); }

void Runtime::Destroy(GameObject& object) {
    // The mark keeps a second request in the same frame from queueing the object twice.
    if (object.IsDestroyRequested()) return;
    object.MarkDestroyRequested();
    _destroyQueue.emplace_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component.IsDestroyRequested()) return;
    component.MarkDestroyRequested();
    _destroyQueue.emplace_back(&component);
}

void Runtime::DestroyImmediate(GameObject& object) {
    object.MarkDestroyRequested();
    DestroyNow(object);
}

void Runtime::FlushDestroyed() {
    // OnDestroy may ask for more destruction; keep going until the queue is empty.
    while (!_destroyQueue.empty()) {
        std::vector<Ref<Object>> batch;
        // Swapped out first, so requests made by callbacks land in a fresh queue and not in the
        // batch being walked.
        batch.swap(_destroyQueue);
        DestroyBatch(batch);
    }
}

void Runtime::DestroyBatch(const std::vector<Ref<Object>>& batch) {
    // In phases over the whole batch: everything is disabled, then told it is destroyed, and
    // only then freed, so a callback may still reach any other object that goes with it.
    for (const auto& ref : batch) {
        // Each phase resolves the Ref again, because a callback or an earlier entry may have freed
        // the object. A child queued along with its parent goes with the parent and then reads as
        // null, which both casts pass over.
        Object* o = ref.Get();
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            // Needed for objects that come from DestroyAllOf, which did not pass through Destroy.
            go->MarkDestroyRequested();
            go->RefreshHierarchy();
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            c->MarkDestroyRequested();
            c->RefreshActivity();
        }
    }
    for (const auto& ref : batch) {
        Object* o = ref.Get();
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            CallOnDestroy(*go);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            if (c->_destroyed) continue;
            // Set before the callback so that OnDestroy runs at most once, even if destruction is
            // asked for again from inside it. A component that never awoke gets no OnDestroy.
            c->_destroyed = true;
            if (c->_awoken) Guarded(*c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }
    for (const auto& ref : batch) {
        Object* o = ref.Get();
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            std::unique_ptr<GameObject> owned = go->Detach();
            owned.reset();
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            // The game object owns its components, so erasing the entry is what frees this one.
            auto& list = c->_gameObject->_components;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
    }
}

void Runtime::DestroyAllOf(std::vector<GameObject*> roots) {
    std::vector<Ref<Object>> batch;
    for (GameObject* root : roots) batch.emplace_back(root);
    DestroyBatch(batch);
}

void Runtime::CallOnDestroy(GameObject& object) {
    // Goes by index and live size because OnDestroy may add components. An object's own components
    // are told before those of its children.
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
        Component& c = *object.Components()[i];
        if (c._destroyed) continue;
        c._destroyed = true;
        if (c._awoken) Guarded(c, "OnDestroy", [&c] { c.OnDestroy(); });
    }
    for (std::size_t i = 0; i < object.Children().size(); ++i) CallOnDestroy(*object.Children()[i]);
}

void Runtime::DestroyNow(GameObject& object) {
    // OnDisable and OnDestroy may themselves destroy this object, so the handle is checked after
    // each round of callbacks before the reference is used again.
    Ref<GameObject> self(&object);
    object.MarkDestroyRequested();
    object.RefreshHierarchy(); // OnDisable for the whole subtree
    if (!self) return;
    CallOnDestroy(object);
    if (!self) return;
    std::unique_ptr<GameObject> owned = object.Detach();
    owned.reset();
}

void Runtime::DestroyNow(Component& component) {
    Ref<Component> self(&component);
    component.MarkDestroyRequested();
    component.RefreshActivity();
    // _destroyed is already true when this is reached from within the component's own OnDestroy;
    // the outer call then finishes the removal.
    if (!self || component._destroyed) return;
    component._destroyed = true;
    if (component._awoken) Guarded(component, "OnDestroy", [&component] { component.OnDestroy(); });
    if (!self) return;
    auto& list = component._gameObject->_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == &component; });
    if (it != list.end()) list.erase(it);
}

void Runtime::CompactTickLists() {
    // Moving entries under a running Tick would make it skip some components.
    if (_walkDepth > 0) return;
    for (int k = 0; k < TickKindCount; ++k) {
        if (_tickHoles[k] == 0) continue;
        auto& list = _ticks[k];
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            // Entries slide down in order and learn their new place: in [A, hole, C], C moves from
            // index 2 to 1 and the list shrinks to 2.
            list[i]->_tickIndex[k] = static_cast<std::int32_t>(out);
            list[out++] = list[i];
        }
        list.resize(out);
        _tickHoles[k] = 0;
    }
}

std::size_t Runtime::LiveComponentCount(TickKind kind) const {
    const auto& list = _ticks[static_cast<int>(kind)];
    return list.size() - _tickHoles[static_cast<int>(kind)];
}

template <typename F>
void Runtime::ForEachLiveComponent(F&& f) {
    // Gathered before the first call, since a callback may destroy objects or alter the hierarchy.
    // One destroyed meanwhile is skipped, but one merely disabled meanwhile is still called.
    std::vector<Ref<Component>> live;
    auto collect = [&](auto& self, GameObject& o) -> void {
        for (auto& c : o.Components())
            if (c->IsActiveAndEnabled()) live.emplace_back(c.get());
        for (auto& child : o.Children()) self(self, *child);
    };
    for (std::size_t i = 0; i < _scenes->SceneCount(); ++i)
        for (auto& root : _scenes->SceneAt(i).RootObjects()) collect(collect, *root);
    for (auto& ref : live)
        if (Component* c = ref.Get()) f(*c);
}

void Runtime::SetFocus(bool hasFocus) {
    if (_hasFocus == hasFocus) return;
    // Changed before the callbacks, so HasFocus already gives the new value inside them.
    _hasFocus = hasFocus;
    ForEachLiveComponent([&](Component& c) { Guarded(c, "OnApplicationFocus", [&] { c.OnApplicationFocus(hasFocus); }); });
}

void Runtime::SetPaused(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    ForEachLiveComponent([&](Component& c) { Guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); }); });
}

void Runtime::NotifyQuit() {
    if (_quitNotified) return;
    // Set first, so a call from inside OnApplicationQuit does not start a second round.
    _quitNotified = true;
    ForEachLiveComponent([](Component& c) { Guarded(c, "OnApplicationQuit", [&c] { c.OnApplicationQuit(); }); });
}

} // namespace Engine
