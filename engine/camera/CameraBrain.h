#pragma once
// Drives a real Camera (on the same object) from the live virtual camera, blending when the
// live one changes. CameraSystem updates every brain after the components' late update, so
// targets have moved for the frame before the cameras follow them.
#include "engine/camera/CameraBlend.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/ISystem.h"
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

namespace Engine {

class Runtime;

class CameraBrain final : public Component {
public:
    CameraBlendDefinition defaultBlend;
    // Picks the blend for a change of camera; the default blend when empty.
    std::function<CameraBlendDefinition(const VirtualCamera* from, const VirtualCamera& to)> blendOverride;
    bool ignoreTimeScale = false;

    void ManualUpdate(float dt);
    VirtualCamera* ActiveVirtualCamera() const { return _active.Get(); }
    bool IsBlending() const { return _blending; }
    // Weight of the incoming camera; 1 when not blending.
    float BlendWeight() const;
    const CameraState& Output() const { return _output; }

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "CameraBrain"; }

private:
    void Apply();

    Ref<VirtualCamera> _active;
    bool _hasOutput = false;
    bool _blending = false;
    CameraBlendDefinition _blend;
    float _elapsed = 0;
    CameraState _from;
    CameraState _output;
};

class CameraSystem final : public ISystem {
public:
    explicit CameraSystem(Runtime& runtime) : _runtime(&runtime) {}
    // After other late-update systems, before rendering.
    int Order() const override { return 900; }
    void LateUpdate() override;

    void Register(VirtualCamera& c);
    void Unregister(VirtualCamera& c);
    void Register(CameraBrain& b);
    void Unregister(CameraBrain& b);
    // The highest priority enabled camera; the most recently enabled wins a tie.
    VirtualCamera* Live() const;
    const std::vector<VirtualCamera*>& Cameras() const { return _cameras; }

private:
    Runtime* _runtime;
    std::vector<VirtualCamera*> _cameras;
    std::vector<CameraBrain*> _brains;
};

} // namespace Engine
