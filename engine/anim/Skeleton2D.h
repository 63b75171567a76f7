#pragma once
// A small 2D skeletal animation runtime: bones in a tree, slots that draw one attachment each
// in draw order, skins that choose the attachments by name, and animations of keyed timelines
// (bone rotation, translation and scale, slot attachment and colour) played on tracks.
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Skeletal2D {

struct BoneData {
    std::string name;
    int parent = -1; // index of a bone before this one, or -1 for the root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1; // rotation in degrees
};

// A sprite placed in its slot's bone space, centred at (x, y).
struct Attachment {
    std::string sprite;
    float x = 0, y = 0, rotation = 0, width = 0, height = 0;
    Color color{1, 1, 1, 1};
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment; // the set-up attachment's name; empty for none
    Color color{1, 1, 1, 1};
};

struct SkinData {
    std::string name;
    std::map<std::pair<int, std::string>, Attachment> attachments; // (slot, name) → attachment
};

enum class TimelineKind { Rotate, Translate, Scale, Attachment, Color };

// Keys in time order. Rotate uses a; Translate and Scale a and b; Color rgba in a, b, c, d;
// Attachment the name (empty hides the slot). Values are offsets from the set-up pose for
// Rotate and Translate, factors of it for Scale; attachment keys step, the others blend
// linearly.
struct Key {
    float time = 0;
    float a = 0, b = 0, c = 0, d = 0;
    std::string name;
};

struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    int target = 0; // bone or slot index
    std::vector<Key> keys;
};

struct AnimationData {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
};

class SkeletonData {
public:
    std::vector<BoneData> bones;
    std::vector<SlotData> slots; // in draw order
    std::vector<SkinData> skins; // a skin named "default" backs every other skin
    std::vector<AnimationData> animations;

    int FindBone(const std::string& name) const;
    int FindSlot(const std::string& name) const;
    const SkinData* FindSkin(const std::string& name) const;
    const AnimationData* FindAnimation(const std::string& name) const;
};

// A world transform: x' = a x + b y + worldX, y' = c x + d y + worldY.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *_data; }
    // False (and the skin unchanged) for a skin the data does not have.
    bool SetSkin(const std::string& name);
    const SkinData* Skin() const { return _skin; }
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void UpdateWorldTransform();

    struct Bone {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
        Affine world;
    };
    struct Slot {
        std::string attachment;
        Color color{1, 1, 1, 1};
    };
    std::vector<Bone>& Bones() { return _bones; }
    const std::vector<Bone>& Bones() const { return _bones; }
    std::vector<Slot>& Slots() { return _slots; }
    const std::vector<Slot>& Slots() const { return _slots; }
    // The slot's shown attachment in the current skin (then the default skin), or null.
    const Attachment* ShownAttachment(int slot) const;

private:
    std::shared_ptr<const SkeletonData> _data;
    const SkinData* _skin = nullptr;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
};

// Poses a skeleton from the animations set on its tracks.
class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {}
    // False for an animation the data does not have (the track keeps what it played).
    bool SetAnimation(int track, const std::string& name, bool loop);
    void ClearTrack(int track);
    void Update(float deltaSeconds);
    // Sets the bones and slots the tracks' timelines touch, in track order.
    void Apply(Skeleton& skeleton) const;
    // The animation on the track, or null.
    const AnimationData* Current(int track) const;
    float TrackTime(int track) const;
    // A one-shot animation that has reached its end (a looping one never completes).
    bool IsComplete(int track) const;

    static void ApplyAnimation(const AnimationData& animation, float time, Skeleton& skeleton);

private:
    struct Track {
        const AnimationData* animation = nullptr;
        bool loop = false;
        float time = 0;
    };
    std::shared_ptr<const SkeletonData> _data;
    std::vector<Track> _tracks;
};

} // namespace Engine::Skeletal2D
