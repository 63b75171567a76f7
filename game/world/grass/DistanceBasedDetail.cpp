/*
 * Adjusts objects to the camera and the rider's speed: it switches detail levels by distance,
 * turns billboards, scales objects with distance and bends bone chains. Detail objects register
 * with a manager while enabled; before a camera renders, the manager measures its distance to
 * their stored boxes, in parallel when there are many, and then switches levels one by one.
 * Billboards and scaled objects look up the main camera once in Awake and update in LateUpdate.
 * Bone chains take a target lean from speed events, ease each bone towards it and rebuild the pose
 * from captured rest rotations.
 */
#include "game/world/grass/DistanceBasedDetail.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Engine::Camera* MainCamera(Engine::Runtime& runtime) {
    auto* renderer = runtime.GetSystem<Engine::Renderer>();
    return renderer ? renderer->MainCamera() : nullptr;
}

// The first mesh on the object or its active children, as a world box.
bool MeshBounds(Engine::GameObject& object, Engine::Bounds& out) {
    // Own mesh first, then own instances, then active children depth first. The search stops at
    // the first hit and does not merge boxes; out stays untouched when it returns false.
    if (auto* m = object.GetComponent<Engine::MeshRenderer>(); m && m->GetMesh()) {
        out = m->GetMesh()->GetBounds().Transformed(object.GetTransform().LocalToWorld());
        return true;
    }
    if (auto* i = object.GetComponent<Engine::InstancedRenderer>(); i && i->InstanceCount() > 0) {
        out = i->LocalBounds().Transformed(object.GetTransform().LocalToWorld());
        return true;
    }
    for (const auto& child : object.Children())
        if (child->ActiveSelf() && MeshBounds(*child, out)) return true;
    return false;
}

} // namespace

// ---- detail levels -------------------------------------------------------------------------

void DistanceBasedLOD::Inject(Engine::Container& container) { Construct(container.Resolve<DistanceBasedLODManager>()); }

void DistanceBasedLOD::OnEnable() {
    if (_manager) _manager->RegisterLOD(*this);
    // PreRender reuses this box as it stands, so movement after this point does not shift the
    // measured distance.
    MeasureBounds();
    _levelLayersKnown = false;
}

void DistanceBasedLOD::OnDisable() {
    if (_manager) _manager->UnregisterLOD(*this);
}

void DistanceBasedLOD::MeasureBounds() {
    if (MeshBounds(GetGameObject(), Bounds)) return;
    Bounds = Engine::Bounds::FromCenterExtents(GetTransform().Position(), _fallbackExtents);
}

// Expects levels in ascending order of fromDistance. With levels from 0, 20 and 50, a distance of
// 30 gives 1 and 80 gives 2, as the last level has no upper end. Anything nearer than the first
// level gives 0, as does an empty list.
int DistanceBasedLOD::GetLODIndex(float distance) const {
    for (std::size_t i = 0; i < _lods.size(); ++i) {
        const bool above = distance >= _lods[i].fromDistance;
        const bool below = i + 1 >= _lods.size() || distance < _lods[i + 1].fromDistance;
        if (above && below) return static_cast<int>(i);
    }
    return 0;
}

void DistanceBasedLOD::UpdateLOD(float distance) {
    const int index = GetLODIndex(distance);
    // Objects are touched only when the level changes, not for each rendered camera.
    if (index == _currentLOD) return;
    _currentLOD = index;
    for (std::size_t i = 0; i < _lods.size(); ++i)
        if (auto* o = _lods[i].gameObject.Get()) o->SetActive(static_cast<int>(i) == index);
}

std::uint32_t DistanceBasedLOD::LevelLayers() {
    if (_levelLayersKnown) return _levelLayers;
    std::uint32_t layers = 0;
    bool complete = true;
    // The lambda receives itself as an argument because it cannot name itself to recurse. Inactive
    // children are included, so the mask does not depend on which level is showing.
    const auto add = [&layers](const auto& self, const Engine::GameObject& o) -> void {
        // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, hence the
        // range test. Layers 3 and 8 together give 0x108.
        if (o.Layer() >= 0 && o.Layer() < 32) layers |= 1u << o.Layer();
        for (const auto& child : o.Children()) self(self, *child);
    };
    for (const auto& level : _lods) {
        if (const auto* o = level.gameObject.Get()) add(add, *o);
        else complete = false;  // not bound yet while its scene loads: ask again next time
    }
    _levelLayers = layers;
    _levelLayersKnown = complete;
    return layers;
}

void CalculateDistanceJobParallel::Execute(int index) const {
    const Engine::Bounds& b = boundsArray[index];
    // Clamping the point to the box gives its nearest point, so the distance is 0 inside. Each
    // index writes only its own slot, which lets batches run side by side without locks.
    const Engine::Vector3 nearest = glm::clamp(point, b.min, b.max);
    distances[index] = glm::length(nearest - point);
}

void DistanceBasedLODManager::RegisterLOD(DistanceBasedLOD& lod) { _lods.emplace_back(&lod); }

void DistanceBasedLODManager::UnregisterLOD(DistanceBasedLOD& lod) {
    auto it = std::find_if(_lods.begin(), _lods.end(), [&](const auto& r) { return r.Get() == &lod; });
    if (it != _lods.end()) _lods.erase(it);
}

void DistanceBasedLODManager::OnEnable() {
    // The callback captures this, so the handle has to be released in OnDisable before the manager
    // can go away.
    if (auto* renderer = GetRuntime().GetSystem<Engine::Renderer>())
        _beforeRendering = renderer->AddBeginCameraRendering([this](Engine::Camera& camera) { PreRender(camera); });
}

void DistanceBasedLODManager::OnDisable() { _beforeRendering.Release(); }

void DistanceBasedLODManager::PreRender(const Engine::Camera& camera) {
    // Dead references have to go first, because the loop below dereferences each entry unchecked.
    std::erase_if(_lods, [](const auto& r) { return !r; });
    // Only what this camera draws is levelled for it: a camera for another layer (the area
    // camera's trail marks) would otherwise switch the hill's trees back and forth every frame.
    _walk.clear();
    for (const auto& lod : _lods)
        if (camera.cullingMask & lod->LevelLayers()) _walk.push_back(lod);
    const std::size_t n = _walk.size();
    if (n == 0) return;
    _boxes.resize(n);
    _distances.assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) _boxes[i] = _walk[i]->Bounds;
    const auto& t = camera.GetTransform();
    // The job holds raw pointers into the two vectors, so neither may be resized until it has
    // finished. Distances start at the centre of the near plane, not at the camera's position.
    CalculateDistanceJobParallel job{_boxes.data(), t.Position() + t.Forward() * camera.nearClipPlane, _distances.data()};
    constexpr int batch = 64;
    auto* jobs = GetRuntime().GetSystem<Engine::JobSystem>();
    if (jobs && n > static_cast<std::size_t>(batch)) {
        // Complete blocks until all batches are done; the distances are read straight afterwards.
        jobs->ScheduleParallelFor(static_cast<int>(n), batch, [job](int i) { job.Execute(i); }).Complete();
    } else {
        // One batch is not worth waking a worker for.
        for (std::size_t i = 0; i < n; ++i) job.Execute(static_cast<int>(i));
    }
    // A level switch may disable objects and so unregister them: the walk is a copy.
    for (std::size_t i = 0; i < n; ++i)
        if (auto* lod = _walk[i].Get()) lod->UpdateLOD(_distances[i]);
}

// ---- billboards and distance scale --------------------------------------------------------

void Billboard::Awake() { _camera = MainCamera(GetRuntime()); }

bool Billboard::Face(Engine::Transform& object, const Engine::Transform& camera, bool invert) {
    const Engine::Vector3 d = object.Position() - camera.Position();
    // Beyond 100 units the object keeps its last rotation, and practically on top of the camera
    // there is no direction to face.
    if (glm::length(d) > 100.0f || glm::length(d) < 1e-5f) return false;
    object.SetRotation(Engine::Math::LookRotation(invert ? -d : d, camera.Up()));
    return true;
}

void Billboard::LateUpdate() {
    if (auto* camera = _camera.Get()) Face(GetTransform(), camera->GetTransform(), _invert);
}

void DistanceBasedScale::Awake() {
    _camera = MainCamera(GetRuntime());
    // Only x is remembered, and LateUpdate writes one value to all three axes, so the object ends
    // up uniformly scaled. Working from this stored base keeps the scaling from compounding frame
    // after frame.
    _baseScale = GetTransform().LocalScale().x;
}

// Constant up to a distance of 1 / scalePerUnit, then proportional, which holds the apparent size
// roughly steady. With base 2 and 0.1 per unit, distance 5 gives 2 and distance 20 gives 4.
float DistanceBasedScale::ScaleAt(float distance, float baseScale, float scalePerUnit) {
    return std::max(baseScale, distance * baseScale * scalePerUnit);
}

void DistanceBasedScale::LateUpdate() {
    auto* camera = _camera.Get();
    if (!camera) return;
    const float s = ScaleAt(glm::length(camera->GetTransform().Position() - GetTransform().Position()), _baseScale,
                            _scalePerUnit);
    GetTransform().SetLocalScale({s, s, s});
}

// ---- speed bone chains ---------------------------------------------------------------------

void SpeedBoneChain::Awake() { Capture(); }

// Whatever pose the bones have now becomes the rest pose. Leans and target drop to zero, so the
// chain stays at its minimum bend until the next SetSpeed.
void SpeedBoneChain::Capture() {
    _restRotations.clear();
    // A missing bone still gets an identity entry, so indices keep matching _bones.
    for (const auto& bone : _bones)
        _restRotations.push_back(bone ? bone->GetTransform().LocalRotation() : Engine::Quaternion(1, 0, 0, 0));
    _lean.assign(_bones.size(), 0.0f);
    if (!_bones.empty() && _bones[0])
        _restSkinSpaceRotation = glm::inverse(GetTransform().Rotation()) * _bones[0]->GetTransform().Rotation();
    _targetLean = 0;
    _captured = true;
}

void SpeedBoneChain::OnEnable() { _speed = EventBus<SpeedChangedEvent>::Register(this, &SpeedBoneChain::OnSpeedChanged); }
// While disabled, speed changes are not heard and the last target lean stays.
void SpeedBoneChain::OnDisable() { _speed.Release(); }
void SpeedBoneChain::OnSpeedChanged(const SpeedChangedEvent& e) { SetSpeed(e.speed); }

void SpeedBoneChain::SetSpeed(float speed) {
    // Equal limits would divide by zero, so they mean no lean. With limits 10 and 30, speed 20
    // gives 0.5 and speed 40 is held at 1.
    _targetLean = _minSpeed == _maxSpeed ? 0.0f : Clamp01((speed - _minSpeed) / (_maxSpeed - _minSpeed));
}

void SpeedBoneChain::ResetPose() {
    for (std::size_t i = 0; i < _bones.size() && i < _restRotations.size(); ++i)
        if (auto* b = _bones[i].Get()) b->GetTransform().SetLocalRotation(_restRotations[i]);
}

void SpeedBoneChain::Start() {
    const auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    // Decided once here; LateUpdate does not ask the renderer again.
    _unseen = renderer && !renderer->IsDrawing();
}

void SpeedBoneChain::LateUpdate() {
    // When nothing is drawn the leans still follow the speed; only the bones wait.
    if (_unseen) Follow(GetTime().DeltaTime());
    else Step(GetTime().DeltaTime(), static_cast<float>(GetTime().GameSeconds()));
}

bool SpeedBoneChain::Follow(float dt) {
    if (_bones.empty()) return false;
    // Bones handed over after the component woke (a builder adds them after it) are taken now.
    if (!_captured || _restRotations.size() != _bones.size()) Capture();
    for (std::size_t i = 0; i < _bones.size(); ++i) {
        if (!_bones[i].Get()) continue;
        const float fi = static_cast<float>(i);
        // The exponential makes the easing independent of frame rate: two half steps land where
        // one full step does. Later bones follow more slowly: with _follow 5 and _lagPerBone 0.5,
        // bone 0 closes at rate 5 and bone 2 at 2.5, so the bend runs down the chain.
        _lean[i] += Clamp01(1 - std::exp(-_follow / (_lagPerBone * fi + 1) * dt)) * (_targetLean - _lean[i]);
    }
    return true;
}

void SpeedBoneChain::Step(float dt, float t) {
    if (!Follow(dt)) return;
    const Engine::Quaternion R = GetTransform().Rotation();
    const Engine::Quaternion invR = glm::inverse(R);
    const std::size_t n = _bones.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto* bone = _bones[i].Get();
        if (!bone) continue;
        const float fi = static_cast<float>(i);
        // Wobble grows geometrically along the chain: at 0.1 per bone, bone 3 swings 1.331 times
        // as far as bone 0.
        const float growth = std::pow(1 + _wobbleGrowthPerBone, fi);
        // Degrees. The bracket is the steady bend, from the minimum angle at no lean to the
        // maximum at full lean. Adding fi puts each bone one radian ahead of the one before, so
        // the wobble travels as a wave.
        const float bend = _lean[i] * growth * _wobbleAngle * std::sin(_wobbleFrequency * t + fi) -
                           (_minAnglePerBone + Clamp01(_lean[i]) * (_maxAnglePerBone - _minAnglePerBone));
        const Engine::Quaternion Q = glm::angleAxis(glm::radians(bend), Engine::Vector3(1, 0, 0));
        auto& transform = bone->GetTransform();
        // Back to rest before the world rotation is read; otherwise last frame's bend would be
        // added again.
        transform.SetLocalRotation(_restRotations[i]);
        Engine::Quaternion relative = invR * transform.Rotation();
        // At influence 0 the first bone holds its captured orientation relative to this object; at
        // 1 it follows its parent fully.
        if (i == 0) relative = glm::slerp(_restSkinSpaceRotation, relative, _parentInfluence);
        // Q sits between R and the relative rotation, so the bend turns about this object's X
        // axis, not the bone's own.
        transform.SetRotation(R * Q * relative);

        const float sway = growth * std::sin(_sideWobbleFrequency * t + fi) *
                           (_minSideWobbleAngle + (_maxSideWobbleAngle - _minSideWobbleAngle) * Clamp01(_lean[i]));
        // Skips only the sway, as the bend is already applied. A single bone has no neighbour to
        // give it a direction.
        if (std::abs(sway) < 1e-6f || n < 2) continue;
        // The last bone has no successor, so it borrows the segment that leads to it.
        auto* a = i + 1 < n ? bone : _bones[i - 1].Get();
        auto* b = i + 1 < n ? _bones[i + 1].Get() : bone;
        if (!a || !b) continue;
        const Engine::Vector3 direction = b->GetTransform().Position() - a->GetTransform().Position();
        // Perpendicular to both the segment and the object's X axis, so turning about it swings
        // the segment sideways. It vanishes when the segment itself runs along X, which the next
        // test catches.
        Engine::Vector3 axis = glm::cross(R * Engine::Vector3(1, 0, 0), direction);
        if (glm::dot(axis, axis) < 1e-12f) continue;
        axis = glm::normalize(axis);
        // Multiplying from the left applies the sway in world space, on top of the bend.
        transform.SetRotation(glm::angleAxis(glm::radians(sway), axis) * transform.Rotation());
    }
}

} // namespace Frostmere
