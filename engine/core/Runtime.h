#pragma once
// The engine's main loop and the home of everything one running game shares: time, scenes,
// the component registry, the systems, and the tick lists of live components.
//
// Frame order: early update (input) → Start for new components → fixed steps from an
// accumulator (FixedUpdate, then each system's FixedStep and AfterFixedStep) → Update →
// systems' Update (tasks, tweens) → LateUpdate → systems' LateUpdate → Render with the
// interpolation factor → end-of-frame destruction and scene unloads.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/ISystem.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

#include <array>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <vector>

namespace Engine {

// Where the last frame's CPU time went, in seconds: for the developer tools' counters.
struct FrameProfile {
    double input = 0;    // early update: events and input
    double physics = 0;  // every fixed step of the frame: fixed ticks, physics, contacts
    int fixedSteps = 0;
    double update = 0;   // Update and LateUpdate of components and systems
    double render = 0;   // every system's Render
    double total = 0;
};

struct RuntimeSettings {
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::uint64_t seed = 0;
};

class Runtime {
public:
    explicit Runtime(RuntimeSettings settings = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }
    SceneManager& Scenes() { return *_scenes; }
    ComponentRegistry& Components() { return _registry; }
    Random& GetRandom() { return _random; }

    // Systems are owned by the runtime and found by their concrete type.
    template <typename T, typename... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        AddSystem(std::type_index(typeid(T)), std::move(system));
        return ref;
    }
    template <typename T>
    T* GetSystem() const {
        for (auto& entry : _systems)
            if (entry.type == std::type_index(typeid(T))) return static_cast<T*>(entry.system.get());
        return nullptr;
    }
    void RemoveSystem(ISystem& system);

    // One frame with the given real time since the previous one.
    void Frame(double realDeltaSeconds);
    // Fraction of a fixed step that scaled time has run ahead of physics.
    float Interpolation() const;

    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Destroys now; for shutdown and for tools, never from inside a walk.
    void DestroyImmediate(GameObject& object);

    void RequestQuit(int exitCode = 0) {
        _quitRequested = true;
        if (exitCode != 0) _exitCode = exitCode;
    }
    // Non-zero once anything asked to quit because the session cannot go on.
    int ExitCode() const { return _exitCode; }
    bool IsQuitRequested() const { return _quitRequested; }
    // Application state, passed to every live component.
    void SetFocus(bool hasFocus);
    void SetPaused(bool paused);
    bool HasFocus() const { return _hasFocus; }
    bool IsPaused() const { return _paused; }
    // Sends OnApplicationQuit once; the caller then destroys the runtime.
    void NotifyQuit();
    // Destroys every scene now, while the systems still run; for shutdown, so that what outlives
    // the scenes but not the systems can go in between.
    void DestroyScenes() { _scenes->DestroyAll(); }

    std::size_t LiveComponentCount(TickKind kind) const;
    const FrameProfile& LastFrameProfile() const { return _profile; }

private:
    friend class Component;
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<ISystem> system;
    };

    void AddSystem(std::type_index type, std::unique_ptr<ISystem> system);
    void OnComponentEnabled(Component& component);
    void OnComponentDisabled(Component& component);
    void RunPendingStarts();
    void Tick(TickKind kind);
    void FlushDestroyed();
    void DestroyBatch(const std::vector<Ref<Object>>& batch);
    // Destroys these objects now, in one batch (scene teardown).
    void DestroyAllOf(std::vector<GameObject*> roots);
    friend class SceneManager;
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    static void CallOnDestroy(GameObject& object);
    void CompactTickLists();
    template <typename F>
    void ForEachLiveComponent(F&& f);
    template <typename F>
    void ForEachSystem(F&& f);

    Time _time;
    ComponentRegistry _registry;
    Random _random;
    std::unique_ptr<SceneManager> _scenes;
    std::vector<SystemEntry> _systems;
    std::array<std::vector<Component*>, TickKindCount> _ticks;
    std::array<std::size_t, TickKindCount> _tickHoles{};
    std::vector<Ref<Component>> _pendingStart;
    std::vector<Ref<Object>> _destroyQueue;
    double _accumulator = 0;
    int _walkDepth = 0;
    bool _quitRequested = false;
    int _exitCode = 0;
    FrameProfile _profile;
    bool _quitNotified = false;
    bool _hasFocus = true;
    bool _paused = false;
};

} // namespace Engine
