#include "engine/anim/BonePoses.h"

namespace Engine {

BonePose CaptureBone(const Transform& bone) {
    return {bone.LocalPosition(), bone.LocalRotation(), bone.LocalScale()};
}

void BlendBone(Transform& bone, const BonePose& pose, float weight, bool position) {
    weight = Math::Clamp01(weight);
    if (weight <= 0) return;
    if (position) bone.SetLocalPosition(glm::mix(bone.LocalPosition(), pose.position, weight));
    bone.SetLocalRotation(glm::normalize(glm::slerp(bone.LocalRotation(), pose.rotation, weight)));
    bone.SetLocalScale(glm::mix(bone.LocalScale(), pose.scale, weight));
}

void PoseSnapshot::Capture(const std::vector<GameObject*>& bones) {
    _bones.clear();
    for (auto* b : bones)
        if (b) _bones.emplace_back(Ref<GameObject>(b), CaptureBone(b->GetTransform()));
}

void PoseSnapshot::Apply(float weight) const {
    for (const auto& [bone, pose] : _bones)
        if (auto* b = bone.Get()) BlendBone(b->GetTransform(), pose, weight);
}

void ApplyClip(const AnimationClip& clip, float time, GameObject& root, float weight, bool skipRootPosition) {
    const float t = clip.WrapTime(time);
    for (const auto& track : clip.Tracks()) {
        GameObject* bone = track.path.empty() ? &root : root.FindChild(track.path);
        if (!bone) continue;  // a missing bone is left out, as a model without it would show
        auto& transform = bone->GetTransform();
        BonePose pose = CaptureBone(transform);
        AnimationClip::Sample(track, t, pose);
        BlendBone(transform, pose, weight, !(skipRootPosition && bone == &root));
    }
}

} // namespace Engine
