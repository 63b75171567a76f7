#pragma once
// Replaces a prop's triangle-mesh collider by a few fitted box colliders (or hand-placed ones).
// The boxes live under one "GeneratedColliders" root of the prop's scene, in an object named by
// the component's stable id, so generating again, or loading the level again, replaces them.
#include "game/world/colliders/MeshBoxFitter.h"

#include "engine/core/Component.h"
#include "engine/core/Fwd.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class PhysicMaterial;
}

namespace Frostmere {

struct BoxOverride {
    Engine::Vector3 Center{0, 0, 0};      // prop's local space
    Engine::Vector3 EulerAngles{0, 0, 0}; // degrees, relative to the prop
    Engine::Vector3 Size{1, 1, 1};        // not scaled by the prop
};

class MeshToBoxColliderGenerator final : public Engine::Component {
public:
    static constexpr const char* SharedContainerName = "GeneratedColliders";

    float _padding = 0.02f;
    float _minBoxExtent = 0.02f;
    float _normalDotThreshold = 0.5f;
    float _faceThickness = 0.1f;
    bool _fitTop = true, _fitLeft = true, _fitRight = true;
    bool _showDebugGizmos = false;
    std::shared_ptr<Engine::PhysicMaterial> _physicsMaterial;
    std::vector<BoxOverride> _boxOverrides;
    // Stable across loads (the level generator writes one); the object's path when empty.
    std::string _stableId;

    std::string GeneratedRootName() const;
    void GenerateBoxes(bool disable);
    void ResetGenerated();
    MeshBoxFitSettings BuildSettings() const;
    std::vector<BoxSpec> FromOverrides() const;
    std::vector<BoxSpec> FromMeshFit() const;

    static Engine::GameObject* FindSharedContainer(Engine::Scene& scene);
    static Engine::GameObject& GetOrCreateSharedContainer(Engine::Scene& scene);
    Engine::GameObject* FindGeneratedRoot() const;

    void OnEnable() override;
    const char* TypeName() const override { return "MeshToBoxColliderGenerator"; }

private:
    bool _created = false;
};

} // namespace Frostmere
