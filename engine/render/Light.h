#pragma once
// A directional light shining along its transform's forward. The renderer lights with the
// brightest enabled one.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class Light final : public Component {
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "Light"; }
};

} // namespace Engine
