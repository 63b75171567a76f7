#pragma once
// Copies a reference camera with its position scaled per axis, for distant backdrops.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace Frostmere {

class ParallaxCamera final : public Engine::Component {
public:
    Engine::Ref<Engine::Camera> _referenceCamera;
    Engine::Vector3 _parallax{1, 1, 1};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { Follow(); }
    const char* TypeName() const override { return "ParallaxCamera"; }

private:
    void Follow();

    Engine::Camera* _camera = nullptr;
    Engine::Connection _beforeRendering;
};

} // namespace Frostmere
