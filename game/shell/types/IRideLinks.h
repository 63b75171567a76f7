#pragma once
// What the run asks of the world around the ride. The run registers quiet stand-ins; the world
// and the shell register the real ones after it, and the container hands out the last.
namespace Engine {
class GameObject;
class Transform;
} // namespace Engine

namespace Frostmere {

class ISurfaceEffects;

// The camera that frames the ride; the rider steers relative to it.
class IRideCamera {
public:
    virtual ~IRideCamera() = default;
    virtual Engine::Transform& CameraTransform() = 0;
};

// The effects under the sled (snow spray); null when there are none.
class ISledSurfaceEffects {
public:
    virtual ~ISledSurfaceEffects() = default;
    virtual ISurfaceEffects* AttachTo(Engine::GameObject& sled) = 0;
};

// The scene's fog, thinned as the finish comes closer.
class IFogDensity {
public:
    virtual ~IFogDensity() = default;
    virtual void UpdateDensity(float distanceToFinish) = 0;
};

// The device's short haptic taps.
class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual void Light() = 0;
    virtual void Medium() { Light(); }
    virtual void Heavy() = 0;
    // A steady vibration for a while, when the player's haptics option is on; a device without
    // amplitude control ignores it.
    virtual void ConstantPulse(float /*amplitude*/, float /*frequency*/, float /*seconds*/) {}
    // Ends a continuous vibration that is playing, whoever started it.
    virtual void StopContinuous() {}
};

} // namespace Frostmere
