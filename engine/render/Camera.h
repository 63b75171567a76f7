#pragma once
// A camera that renders the scenes' renderers whose layer is in its culling mask, to the
// screen or into a target texture. Looks along its transform's forward (+z).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <cstdint>

namespace Engine {

enum class CameraClear : std::uint8_t { SolidColor, DepthOnly, Nothing };

class Camera final : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    CameraClear clearFlags = CameraClear::SolidColor;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    TexturePtr targetTexture;
    float depth = 0;  // lower draws first
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height

    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix(float aspect) const;
    bool Renders(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "Camera"; }
};

// The view matrix for a camera pose: GL looks down -z, our cameras look down +z.
Matrix4 CameraViewMatrix(const Vector3& position, const Quaternion& rotation);

} // namespace Engine
