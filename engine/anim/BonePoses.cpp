/*
 * Samples clips and blends the results into the local transforms of an object's bones. Each track
 * goes through the same steps: find the bone, capture its present pose, overwrite the channels the
 * track has, then blend back by weight. Successive clips therefore layer, each starting from what
 * the one before left.
 */
#include "engine/anim/BonePoses.h"

namespace Engine {

BonePose CaptureBone(const Transform& bone) { return {bone.LocalPosition(), bone.LocalRotation(), bone.LocalScale()}; }

void BlendBone(Transform& bone, const BonePose& pose, float weight, bool position) {
    weight = Math::Clamp01(weight);
    if (weight <= 0) return;
    // The blend starts from the bone's present values, so applying the same weight twice moves it
    // further: 0.5 twice covers three quarters of the way.
    bone.SetLocal(position ? glm::mix(bone.LocalPosition(), pose.position, weight) : bone.LocalPosition(),
                  glm::normalize(glm::slerp(bone.LocalRotation(), pose.rotation, weight)),
                  glm::mix(bone.LocalScale(), pose.scale, weight));
}

void PoseSnapshot::Capture(const std::vector<GameObject*>& bones) {
    _bones.clear();
    for (auto* b : bones)
        if (b) _bones.emplace_back(Ref<GameObject>(b), CaptureBone(b->GetTransform()));
}

void PoseSnapshot::Apply(float weight) const {
    // Bones are held through Ref, and one that no longer resolves is skipped.
    for (const auto& [bone, pose] : _bones)
        if (auto* b = bone.Get()) BlendBone(b->GetTransform(), pose, weight);
}

namespace {
void PoseTrack(const BoneTrack& track, float t, GameObject* bone, GameObject& root, float weight, bool skipRootPosition) {
    if (!bone) return;  // a missing bone is left out, as a model without it would show
    auto& transform = bone->GetTransform();
    // Starting from the bone's own pose means channels the track lacks blend to themselves and
    // stay unchanged.
    BonePose pose = CaptureBone(transform);
    AnimationClip::Sample(track, t, pose);
    BlendBone(transform, pose, weight, !(skipRootPosition && bone == &root));
}
GameObject* FindBone(const BoneTrack& track, GameObject& root) { return track.path.empty() ? &root : root.FindChild(track.path); }
} // namespace

void ApplyClip(const AnimationClip& clip, float time, GameObject& root, float weight, bool skipRootPosition) {
    const float t = clip.WrapTime(time);
    for (const auto& track : clip.Tracks()) PoseTrack(track, t, FindBone(track, root), root, weight, skipRootPosition);
}

void ClipBinding::Apply(const AnimationClip& clip, float time, GameObject& root, float weight, bool skipRootPosition) {
    const auto& tracks = clip.Tracks();
    // Finding bones by path is done again only when the clip, root, hierarchy stamp or track count
    // differs. The kept pointers, including null for a missing bone, rely on that stamp changing
    // with the hierarchy.
    if (_clip != &clip || _root != &root || _stamp != GameObject::HierarchyStamp() || _bones.size() != tracks.size()) {
        _clip = &clip;
        _root = &root;
        _stamp = GameObject::HierarchyStamp();
        _bones.resize(tracks.size());
        for (std::size_t i = 0; i < tracks.size(); ++i) _bones[i] = FindBone(tracks[i], root);
    }
    const float t = clip.WrapTime(time);
    for (std::size_t i = 0; i < tracks.size(); ++i) PoseTrack(tracks[i], t, _bones[i], root, weight, skipRootPosition);
}

} // namespace Engine
