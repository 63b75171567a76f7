/*
 * Turns keyed timelines into bone transforms and slot looks. AnimationState::Update advances the
 * track times, Apply writes local bone values and slot states into a Skeleton, and
 * UpdateWorldTransform must follow before the world matrices show the new pose. Skeleton and
 * AnimationState share ownership of the data and keep raw pointers into its skins and animations,
 * so those vectors must not change while either is in use.
 */
#include "engine/anim/Skeleton2D.h"

#include <algorithm>
#include <cmath>

namespace Engine::Skeletal2D {

namespace {

template <typename T>
int IndexByName(const std::vector<T>& items, const std::string& name) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

// The last key at or before t, or the first.
std::size_t KeyAt(const std::vector<Key>& keys, float t) {
    // Steps on while the next key is due, so among keys of equal time the last wins. Keys at 0, 1
    // and 3 with t = 2 give index 1; a t before the first key gives 0.
    std::size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
    return i;
}

// Linear blend of the keys around t (held before the first and after the last).
Key Sample(const std::vector<Key>& keys, float t) {
    if (t <= keys.front().time) return keys.front();
    if (t >= keys.back().time) return keys.back();
    // The two returns above leave t strictly between the first and last key times, so a key after
    // i exists. They also need at least one key, which callers check.
    const std::size_t i = KeyAt(keys, t);
    const Key& k0 = keys[i];
    const Key& k1 = keys[i + 1];
    const float span = k1.time - k0.time;
    // Keys at times 1 and 3 with a = 10 and 20, sampled at 1.5, give f = 0.25 and a = 12.5.
    const float f = span > 0 ? (t - k0.time) / span : 1;
    Key k = k0;
    k.a = k0.a + (k1.a - k0.a) * f;
    k.b = k0.b + (k1.b - k0.b) * f;
    k.c = k0.c + (k1.c - k0.c) * f;
    k.d = k0.d + (k1.d - k0.d) * f;
    return k;
}

} // namespace

int SkeletonData::FindBone(const std::string& name) const { return IndexByName(bones, name); }
int SkeletonData::FindSlot(const std::string& name) const { return IndexByName(slots, name); }
const SkinData* SkeletonData::FindSkin(const std::string& name) const {
    const int i = IndexByName(skins, name);
    return i < 0 ? nullptr : &skins[static_cast<std::size_t>(i)];
}
const AnimationData* SkeletonData::FindAnimation(const std::string& name) const {
    const int i = IndexByName(animations, name);
    return i < 0 ? nullptr : &animations[static_cast<std::size_t>(i)];
}

// The data must not be null. Without a "default" skin _skin stays null, and the skeleton shows no
// attachments until SetSkin succeeds.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {
    _bones.resize(_data->bones.size());
    _slots.resize(_data->slots.size());
    _skin = _data->FindSkin("default");
    SetToSetupPose();
    UpdateWorldTransform();
}

bool Skeleton::SetSkin(const std::string& name) {
    const SkinData* skin = _data->FindSkin(name);
    if (!skin) return false;
    _skin = skin;
    return true;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (std::size_t i = 0; i < _bones.size(); ++i) {
        const BoneData& d = _data->bones[i];
        _bones[i].x = d.x;
        _bones[i].y = d.y;
        _bones[i].rotation = d.rotation;
        _bones[i].scaleX = d.scaleX;
        _bones[i].scaleY = d.scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        _slots[i].attachment = _data->slots[i].attachment;
        _slots[i].color = _data->slots[i].color;
    }
}

void Skeleton::UpdateWorldTransform() {
    // One forward pass is enough because a parent stands before its children, so its world matrix
    // is already fresh when they read it.
    for (std::size_t i = 0; i < _bones.size(); ++i) {
        Bone& bone = _bones[i];
        const float r = bone.rotation * Math::Pi / 180.0f;
        const float cr = std::cos(r), sr = std::sin(r);
        Affine local{cr * bone.scaleX, -sr * bone.scaleY, sr * bone.scaleX, cr * bone.scaleY, bone.x, bone.y};
        const int parent = _data->bones[i].parent;
        // A parent index at or after the bone itself would read a matrix not yet computed in this
        // pass, so such a bone is treated as a root.
        if (parent < 0 || parent >= static_cast<int>(i)) {
            bone.world = local;
            continue;
        }
        const Affine& p = _bones[static_cast<std::size_t>(parent)].world;
        // Parent times local: a child at (5, 0) under a parent at (10, 0) turned by 90 degrees
        // lands at (10, 5).
        bone.world = {p.a * local.a + p.b * local.c,
                      p.a * local.b + p.b * local.d,
                      p.c * local.a + p.d * local.c,
                      p.c * local.b + p.d * local.d,
                      p.a * local.worldX + p.b * local.worldY + p.worldX,
                      p.c * local.worldX + p.d * local.worldY + p.worldY};
    }
}

const Attachment* Skeleton::ShownAttachment(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(_slots.size())) return nullptr;
    const std::string& name = _slots[static_cast<std::size_t>(slot)].attachment;
    if (name.empty()) return nullptr;
    // Attachments are keyed by slot and name together, so two slots can use the same name for
    // different sprites.
    const auto key = std::make_pair(slot, name);
    if (_skin)
        if (auto it = _skin->attachments.find(key); it != _skin->attachments.end()) return &it->second;
    // The fallback is searched when another skin is set; if the default skin is current, it has
    // just been searched.
    if (const SkinData* fallback = _data->FindSkin("default"); fallback && fallback != _skin)
        if (auto it = fallback->attachments.find(key); it != fallback->attachments.end()) return &it->second;
    return nullptr;
}

bool AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
    const AnimationData* animation = _data->FindAnimation(name);
    if (!animation || track < 0) return false;
    // Setting track 2 on an empty state makes three tracks; 0 and 1 have no animation and are
    // passed over by Update and Apply.
    if (static_cast<std::size_t>(track) >= _tracks.size()) _tracks.resize(static_cast<std::size_t>(track) + 1);
    _tracks[static_cast<std::size_t>(track)] = {animation, loop, 0};
    return true;
}

void AnimationState::ClearTrack(int track) {
    if (track >= 0 && static_cast<std::size_t>(track) < _tracks.size()) _tracks[static_cast<std::size_t>(track)] = {};
}

void AnimationState::Update(float deltaSeconds) {
    // Negative steps count as zero. The stored time is not wrapped or clamped, so TrackTime runs
    // on past the duration.
    for (auto& track : _tracks)
        if (track.animation) track.time += std::max(0.0f, deltaSeconds);
}

// Tracks are written in index order without mixing, so where two touch the same bone property the
// higher track wins. Properties with no timeline keep their earlier values, so a caller who wants
// them back at the set-up pose must reset them first.
void AnimationState::Apply(Skeleton& skeleton) const {
    for (const auto& track : _tracks) {
        if (!track.animation) continue;
        const float duration = track.animation->duration;
        float t = track.time;
        // With duration 2 and time 5, a looping track samples at 1 and a one-shot at 2. A zero
        // duration skips this, as fmod by zero would give NaN.
        if (duration > 0) t = track.loop ? std::fmod(t, duration) : std::min(t, duration);
        ApplyAnimation(*track.animation, t, skeleton);
    }
}

const AnimationData* AnimationState::Current(int track) const {
    return track >= 0 && static_cast<std::size_t>(track) < _tracks.size() ? _tracks[static_cast<std::size_t>(track)].animation
                                                                          : nullptr;
}

float AnimationState::TrackTime(int track) const { return Current(track) ? _tracks[static_cast<std::size_t>(track)].time : 0; }

bool AnimationState::IsComplete(int track) const {
    const AnimationData* animation = Current(track);
    if (!animation) return false;
    const auto& t = _tracks[static_cast<std::size_t>(track)];
    // Works because Update leaves the time unclamped; a one-shot of zero duration is complete at
    // once.
    return !t.loop && t.time >= animation->duration;
}

void AnimationState::ApplyAnimation(const AnimationData& animation, float time, Skeleton& skeleton) {
    const SkeletonData& data = skeleton.Data();
    for (const Timeline& timeline : animation.timelines) {
        if (timeline.keys.empty()) continue;
        const auto target = static_cast<std::size_t>(timeline.target);
        // The target indexes bones for these three kinds and slots for the rest, so the range
        // check below must pick the matching list.
        const bool bone = timeline.kind == TimelineKind::Rotate || timeline.kind == TimelineKind::Translate ||
                          timeline.kind == TimelineKind::Scale;
        if (timeline.target < 0 || (bone ? target >= data.bones.size() : target >= data.slots.size())) continue;
        switch (timeline.kind) {
        case TimelineKind::Rotate:
            // Built from the set-up value, not the current one, so repeated calls do not add up:
            // set-up 30 and key 15 give 45 each time.
            skeleton.Bones()[target].rotation = data.bones[target].rotation + Sample(timeline.keys, time).a;
            break;
        case TimelineKind::Translate: {
            const Key k = Sample(timeline.keys, time);
            skeleton.Bones()[target].x = data.bones[target].x + k.a;
            skeleton.Bones()[target].y = data.bones[target].y + k.b;
            break;
        }
        case TimelineKind::Scale: {
            const Key k = Sample(timeline.keys, time);
            skeleton.Bones()[target].scaleX = data.bones[target].scaleX * k.a;
            skeleton.Bones()[target].scaleY = data.bones[target].scaleY * k.b;
            break;
        }
        case TimelineKind::Attachment:
            // Before its first key an attachment or colour timeline leaves the slot alone, whereas
            // bone timelines hold their first key's value.
            if (time >= timeline.keys.front().time)
                skeleton.Slots()[target].attachment = timeline.keys[KeyAt(timeline.keys, time)].name;
            break;
        case TimelineKind::Color: {
            if (time < timeline.keys.front().time) break;
            const Key s = Sample(timeline.keys, time);
            skeleton.Slots()[target].color = Color(s.a, s.b, s.c, s.d);
            break;
        }
        }
    }
}

} // namespace Engine::Skeletal2D
