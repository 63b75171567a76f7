#pragma once
// Level objects that adapt to the camera or the rider's speed: detail levels chosen by distance
// (measured for all of them in one parallel job just before each camera renders), billboards,
// distance scale that keeps a minimum apparent size, and bone chains that bend with speed.
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/render/Camera.h"

#include <cstdint>
#include <vector>

namespace Engine {
class JobSystem;
class Renderer;
class Transform;
} // namespace Engine

namespace Frostmere {

struct SpeedChangedEvent;
class DistanceBasedLODManager;

struct DistanceBasedLODData {
    Engine::Ref<Engine::GameObject> gameObject;
    float fromDistance = 0;  // applies from here to the next entry's distance
};

class DistanceBasedLOD final : public Engine::Component, public Engine::IInjectable {
public:
    std::vector<DistanceBasedLODData> _lods;  // nearest first
    Engine::Bounds Bounds;
    // Used for Bounds when the object holds no mesh (a group whose parts build later).
    Engine::Vector3 _fallbackExtents{0.5f};

    void Construct(DistanceBasedLODManager& manager) { _manager = &manager; }
    void Inject(Engine::Container& container) override;

    // The first entry whose range holds the distance; 0 below the first entry's distance.
    int GetLODIndex(float distance) const;
    void UpdateLOD(float distance);
    int CurrentLOD() const { return _currentLOD; }
    // The layers its levels and everything below them are on: a camera that draws none of
    // them sees no difference between the levels.
    std::uint32_t LevelLayers();

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "DistanceBasedLOD"; }

private:
    void MeasureBounds();
    DistanceBasedLODManager* _manager = nullptr;
    int _currentLOD = -1;
    std::uint32_t _levelLayers = 0;
    bool _levelLayersKnown = false;
};

// Per-item job record: the distance from one point to each box (0 inside).
struct CalculateDistanceJobParallel {
    const Engine::Bounds* boundsArray = nullptr;
    Engine::Vector3 point{0};
    float* distances = nullptr;
    void Execute(int index) const;
};

// The game scene's one manager: every enabled detail object, re-levelled for each camera.
class DistanceBasedLODManager final : public Engine::Component {
public:
    void RegisterLOD(DistanceBasedLOD& lod);
    void UnregisterLOD(DistanceBasedLOD& lod);
    // Measures every registered object from the centre of the camera's near plane and
    // switches their levels; called before each camera renders.
    void PreRender(const Engine::Camera& camera);
    std::size_t Count() const { return _lods.size(); }

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "DistanceBasedLODManager"; }

private:
    std::vector<Engine::Ref<DistanceBasedLOD>> _lods;
    Engine::Connection _beforeRendering;
    // Kept from frame to frame so that measuring allocates nothing.
    std::vector<Engine::Bounds> _boxes;
    std::vector<float> _distances;
    std::vector<Engine::Ref<DistanceBasedLOD>> _walk;
};

// Turns to face the camera while within 100 m of it.
class Billboard final : public Engine::Component {
public:
    bool _invert = false;
    Engine::Ref<Engine::Camera> _camera;
    void Awake() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "Billboard"; }
    // Faces camera from object (or away when inverted) within 100 m; false when too far.
    static bool Face(Engine::Transform& object, const Engine::Transform& camera, bool invert);
};

// Grows with distance so it never looks smaller than its size at creation does up close.
class DistanceBasedScale final : public Engine::Component {
public:
    float _scalePerUnit = 1;
    Engine::Ref<Engine::Camera> _camera;
    void Awake() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "DistanceBasedScale"; }
    static float ScaleAt(float distance, float baseScale, float scalePerUnit);

private:
    float _baseScale = 1;
};

// A chain of bones that leans further back as the rider speeds up, with a wobble and a sway.
class SpeedBoneChain final : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> _bones;  // root first
    float _minSpeed = 5, _maxSpeed = 20;
    float _minAnglePerBone = 0, _maxAnglePerBone = 20;
    float _parentInfluence = 1;
    float _follow = 10;
    float _lagPerBone = 0.6f;
    float _wobbleAngle = 3;
    float _wobbleFrequency = 6;
    float _wobbleGrowthPerBone = 0;
    float _minSideWobbleAngle = 0, _maxSideWobbleAngle = 0;
    float _sideWobbleFrequency = 5;

    float MinSpeed() const { return _minSpeed; }
    float MaxSpeed() const { return _maxSpeed; }
    float TargetLean() const { return _targetLean; }
    float Lean(std::size_t bone) const { return bone < _lean.size() ? _lean[bone] : 0.0f; }
    void SetSpeed(float speed);
    void ResetPose();
    // One step of the chain's pose at game time t.
    void Step(float dt, float t);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "SpeedBoneChain"; }

private:
    void OnSpeedChanged(const SpeedChangedEvent& e);
    void Capture();
    // The leans' step towards the speed's; false without bones.
    bool Follow(float dt);
    std::vector<Engine::Quaternion> _restRotations;
    Engine::Quaternion _restSkinSpaceRotation{1, 0, 0, 0};
    std::vector<float> _lean;
    float _targetLean = 0;
    bool _captured = false;
    bool _unseen = false; // nothing is drawn: the bones are left alone
    Engine::Connection _speed;
};

} // namespace Frostmere
