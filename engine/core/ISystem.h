#pragma once
// An engine service driven by the main loop (physics, rendering, input, tasks, tweens...).
// Each hook runs after the components' callbacks of the same phase.
namespace Engine {

class ISystem {
public:
    virtual ~ISystem() = default;
    // Lower runs first within a phase.
    virtual int Order() const { return 0; }
    virtual void EarlyUpdate() {}            // start of frame: input, window events
    virtual void FixedStep(float /*dt*/) {}  // after FixedUpdate: simulation and contact dispatch
    virtual void AfterFixedStep() {}         // flows waiting for the next physics step
    virtual void Update() {}                 // after Update: task resumptions, tweens
    virtual void LateUpdate() {}             // after LateUpdate: cameras
    virtual void Render(float /*interpolation*/) {}
    virtual void EndFrame() {}               // after end-of-frame destruction
};

} // namespace Engine
