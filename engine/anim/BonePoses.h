#pragma once
// Bone poses on Transforms: capture a set of bones, put them back, blend towards a pose, and
// apply a clip at a weight. Bones are plain objects, so a rider built from primitives poses
// the same way as any other hierarchy.
#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Engine {

BonePose CaptureBone(const Transform& bone);
// bone = lerp(bone, pose, weight), rotations by slerp.
void BlendBone(Transform& bone, const BonePose& pose, float weight, bool position = true);

// A named set of bone poses (an "idle pose", a "ride pose").
class PoseSnapshot {
public:
    void Capture(const std::vector<GameObject*>& bones);
    // Moves each captured bone that still exists towards its captured pose.
    void Apply(float weight = 1) const;
    std::size_t Size() const { return _bones.size(); }

private:
    std::vector<std::pair<Ref<GameObject>, BonePose>> _bones;
};

// Applies a clip at a time under root. With skipRootPosition the root's own position track
// is left out (root motion off).
void ApplyClip(const AnimationClip& clip, float time, GameObject& root, float weight, bool skipRootPosition = false);

// The bones of a clip's tracks under a root, looked up again only when the hierarchy changed.
class ClipBinding {
public:
    void Apply(const AnimationClip& clip, float time, GameObject& root, float weight, bool skipRootPosition = false);

private:
    const AnimationClip* _clip = nullptr;
    const GameObject* _root = nullptr;
    std::uint64_t _stamp = 0;
    std::vector<GameObject*> _bones; // per track; null where the bone is missing
};

} // namespace Engine
