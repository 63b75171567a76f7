#pragma once
// Entry points: a service registered under one of these keys is driven by its scope.
// Within one kind they run in registration order.
namespace Engine {

// Once, right after the scope is built and its scene components have been injected.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

// Once, before the first frame after the build.
class IStartable {
public:
    virtual ~IStartable() = default;
    virtual void Start() = 0;
};

// Every frame, with the components' Update.
class ITickable {
public:
    virtual ~ITickable() = default;
    virtual void Tick() = 0;
};

// Every physics step, with the components' FixedUpdate.
class IFixedTickable {
public:
    virtual ~IFixedTickable() = default;
    virtual void FixedTick() = 0;
};

// Every frame, with the components' LateUpdate.
class ILateTickable {
public:
    virtual ~ILateTickable() = default;
    virtual void LateTick() = 0;
};

// When the scope ends, before the scope destroys what it owns.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

} // namespace Engine
