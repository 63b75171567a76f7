/*
 * Holds named clips and poses the component's object from one of them at full weight. Play chooses
 * the clip and its starting time; Update hands the frame time to ManualUpdate, which moves the
 * clip's time by its speed and calls Sample. _playing is -1 when nothing runs, while _last keeps
 * the index of the latest clip so Sample can still pose from it after a stop.
 */
#include "engine/anim/LegacyAnimation.h"

#include "engine/anim/BonePoses.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

void LegacyAnimation::AddClip(AnimationClipPtr clip, std::string name) {
    if (!clip) return;
    if (name.empty()) name = clip->Name();
    if (auto* s = State(name)) {
        // A known name swaps the clip but keeps the state's time and speed.
        s->clip = std::move(clip);
        return;
    }
    // Growing the vector can move the states, so a pointer from State must not be held across
    // this.
    _states.push_back({std::move(name), std::move(clip), 0, 1});
}

LegacyAnimationState* LegacyAnimation::State(std::string_view name) {
    for (auto& s : _states)
        if (s.name == name) return &s;
    return nullptr;
}

bool LegacyAnimation::Play(std::string_view name) {
    for (std::size_t i = 0; i < _states.size(); ++i) {
        if (_states[i].name != name) continue;
        auto& s = _states[i];
        s.time = s.speed < 0 ? s.clip->Length() : 0;
        _playing = _last = static_cast<int>(i);
        Sample();
        return true;
    }
    Log::WarningOnce(std::string("legacy-clip-") + std::string(name), "[Anim] No clip \"{}\" to play", name);
    return false;
}

void LegacyAnimation::Stop() { _playing = -1; }

bool LegacyAnimation::IsPlaying(std::string_view name) const {
    return _playing >= 0 && _states[static_cast<std::size_t>(_playing)].name == name;
}

void LegacyAnimation::Sample() {
    if (_last < 0) return;
    const auto& s = _states[static_cast<std::size_t>(_last)];
    ApplyClip(*s.clip, s.time, GetGameObject(), 1);
}

void LegacyAnimation::ManualUpdate(float dt) {
    if (_playing < 0) return;
    auto& s = _states[static_cast<std::size_t>(_playing)];
    s.time += dt * s.speed;
    const float length = s.clip->Length();
    // A clip played once ends at its far end, whichever way it runs, and holds that pose.
    if (s.clip->Wrap() == WrapMode::Once && (s.time >= length || s.time <= 0)) {
        // With length 2, a time of 2.1 becomes 2, and -0.1 played backwards becomes 0.
        s.time = std::clamp(s.time, 0.0f, length);
        Sample();
        _playing = -1;
        return;
    }
    Sample();
}

void LegacyAnimation::Update() { ManualUpdate(GetTime().DeltaTime()); }

} // namespace Engine
