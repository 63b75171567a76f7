#pragma once
// Copies a reference camera with its position scaled per axis, for distant backdrops.
#include "engine/render/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Frostmere {

class ParallaxCamera final : public Engine::Component {
public:
    Engine::Ref<Engine::Camera> _referenceCamera;
    Engine::Vector3 _parallax{1, 1, 1};

    void Awake() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "ParallaxCamera"; }

private:
    Engine::Camera* _camera = nullptr;
};

} // namespace Frostmere
