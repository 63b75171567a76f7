#pragma once
// A camera placement the brain can show: a lens, an optional target to follow at an offset
// and one to look at, and handheld noise. The highest-priority enabled one is live.
#include "engine/camera/CameraBlend.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace Engine {

struct CameraLens {
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
};

enum class FollowSpace : std::uint8_t { World, Target };

// Smooth pseudo-random shake; amplitudeGain scales it (0 turns it off).
struct CameraNoise {
    float amplitudeGain = 0;
    float frequencyGain = 1;
    Vector3 positionAmplitude{0.05f, 0.05f, 0.02f};  // metres
    Vector3 rotationAmplitude{0.6f, 0.6f, 0.3f};     // degrees
    float frequency = 1.5f;                          // cycles a second
};

class VirtualCamera final : public Component {
public:
    int priority = 10;
    CameraLens lens;
    Ref<GameObject> follow;
    Ref<GameObject> lookAt;
    Vector3 followOffset{0, 3, -8};
    FollowSpace followSpace = FollowSpace::World;
    // Seconds to close most of the gap to the wanted position or aim; 0 snaps.
    float positionDamping = 0;
    float rotationDamping = 0;
    CameraNoise noise;

    // Puts the camera here now; following and aiming carry on from this pose.
    void ForceCameraPosition(const Vector3& position, const Quaternion& rotation);
    // Moves the camera's own transform towards its targets for this frame.
    void UpdateCamera(float dt);
    // The pose and lens the brain shows, noise included.
    CameraState State() const;

    std::uint64_t ActivationStamp() const { return _stamp; }

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "VirtualCamera"; }

private:
    std::uint64_t _stamp = 0;
    float _noiseTime = 0;
    bool _forced = false;
};

} // namespace Engine
