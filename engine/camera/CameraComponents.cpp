/*
 * Tells the registry how to read the two camera components from scene JSON. Numbers and flags use
 * the component's current value as the fallback, so a missing or wrongly typed field keeps the
 * default, and several are then limited to a usable range. Follow and look-at targets are only
 * names at this stage and are looked up by a callback queued for after the load.
 */
#include "engine/camera/CameraComponents.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"

#include <algorithm>

namespace Engine {
namespace {

// The match is exact and case-sensitive; an unknown or empty name gives the fallback. Custom isn't
// in the table, as its curve is a function that has to be set in code.
CameraBlendStyle ReadStyle(const std::string& name, CameraBlendStyle fallback) {
    static const std::pair<const char*, CameraBlendStyle> styles[] = {
        {"Cut", CameraBlendStyle::Cut},       {"EaseInOut", CameraBlendStyle::EaseInOut},
        {"EaseIn", CameraBlendStyle::EaseIn}, {"EaseOut", CameraBlendStyle::EaseOut},
        {"HardIn", CameraBlendStyle::HardIn}, {"HardOut", CameraBlendStyle::HardOut},
        {"Linear", CameraBlendStyle::Linear},
    };
    for (const auto& [n, s] : styles)
        if (name == n) return s;
    return fallback;
}

} // namespace

void RegisterCameraComponents(ComponentRegistry& registry) {
    registry.Register<VirtualCamera>("VirtualCamera", [](VirtualCamera& v, const nlohmann::json& j, SceneReadContext& ctx) {
        v.priority = Fields::Int(j, "priority", v.priority);
        v.lens.fieldOfView = std::clamp(Fields::Float(j, "fieldOfView", v.lens.fieldOfView), 1.0f, 179.0f);
        v.lens.nearClipPlane = std::max(Fields::Float(j, "nearClipPlane", v.lens.nearClipPlane), 1e-3f);
        // Uses the near plane just read, so the order matters: near 5 with far 2 gives far 5.001.
        v.lens.farClipPlane = std::max(Fields::Float(j, "farClipPlane", v.lens.farClipPlane), v.lens.nearClipPlane + 1e-3f);
        v.followOffset = Fields::Vec3(j, "followOffset", v.followOffset);
        v.followSpace = Fields::String(j, "followSpace") == "Target" ? FollowSpace::Target : FollowSpace::World;
        v.positionDamping = std::max(Fields::Float(j, "positionDamping", v.positionDamping), 0.0f);
        v.rotationDamping = std::max(Fields::Float(j, "rotationDamping", v.rotationDamping), 0.0f);
        v.noise.amplitudeGain = Fields::Float(j, "amplitudeGain", v.noise.amplitudeGain);
        v.noise.frequencyGain = Fields::Float(j, "frequencyGain", v.noise.frequencyGain);
        const std::string follow = Fields::String(j, "follow"), lookAt = Fields::String(j, "lookAt");
        // A named object may not exist yet while fields are being read. The names are captured by
        // copy because these locals end with the reader; v and ctx are captured by reference and
        // must outlive the callback.
        ctx.AfterLoad([&v, &ctx, follow, lookAt] {
            if (!follow.empty()) v.follow = ctx.FindObject(follow);
            if (!lookAt.empty()) v.lookAt = ctx.FindObject(lookAt);
        });
    });
    registry.Register<CameraBrain>("CameraBrain", [](CameraBrain& b, const nlohmann::json& j, SceneReadContext&) {
        b.defaultBlend.style = ReadStyle(Fields::String(j, "blendStyle"), b.defaultBlend.style);
        // A negative time becomes 0, which IsCut treats as a cut.
        b.defaultBlend.time = std::max(Fields::Float(j, "blendTime", b.defaultBlend.time), 0.0f);
        b.ignoreTimeScale = Fields::Bool(j, "ignoreTimeScale", b.ignoreTimeScale);
    });
}

} // namespace Engine
