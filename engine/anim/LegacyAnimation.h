#pragma once
// Plays clips directly, without a state machine: one clip at a time, forwards or (with a
// negative speed) backwards, wrapped by the clip's wrap mode.
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct LegacyAnimationState {
    std::string name;
    AnimationClipPtr clip;
    float time = 0;
    float speed = 1;
    float NormalizedTime() const { return clip && clip->Length() > 0 ? time / clip->Length() : 0; }
};

class LegacyAnimation final : public Component {
public:
    void AddClip(AnimationClipPtr clip, std::string name = {});
    LegacyAnimationState* State(std::string_view name);

    // Starts a clip from its start, or from its end when its speed is negative.
    bool Play(std::string_view name);
    void Stop();
    bool IsPlaying() const { return _playing >= 0; }
    bool IsPlaying(std::string_view name) const;
    // Poses the bones at the playing (or last played) clip's present time.
    void Sample();

    void ManualUpdate(float dt);
    void Update() override;
    const char* TypeName() const override { return "LegacyAnimation"; }

private:
    std::vector<LegacyAnimationState> _states;
    int _playing = -1;
    int _last = -1;
};

} // namespace Engine
