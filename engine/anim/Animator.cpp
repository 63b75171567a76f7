/*
 * Advances a state machine over a shared, read-only controller and writes the resulting pose to
 * the bones. Each update moves the clip times on, finishes a fade that has run out, looks for a
 * new transition and then poses. The states are held as indexes into the controller, with -1 for
 * none, and a fade is running exactly while _next is set. Parameter values of every type are kept
 * as floats, parallel to the controller's parameter list.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/BonePoses.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <cmath>

namespace Engine {

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    // Bindings, values and indexes all belong to the old controller, so they are reset before the
    // new one is read, even when it is null.
    _currentBones = _nextBones = {};
    _values.clear();
    _current = _next = -1;
    _currentTime = _nextTime = _fadeElapsed = _fadeDuration = 0;
    if (!_controller) return;
    for (const auto& p : _controller->parameters) _values.push_back(p.defaultValue);
    // A default name that matches no state gives -1 here, and the next line falls back to the
    // first state.
    _current = _controller->defaultState.empty() ? (_controller->states.empty() ? -1 : 0) : FindState(_controller->defaultState);
    if (_current < 0 && !_controller->states.empty()) _current = 0;
}

int Animator::FindState(std::string_view name) const {
    if (!_controller) return -1;
    for (std::size_t i = 0; i < _controller->states.size(); ++i)
        if (_controller->states[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::FindParameter(std::string_view name) const {
    if (_controller)
        for (std::size_t i = 0; i < _controller->parameters.size(); ++i)
            if (_controller->parameters[i].name == name) return static_cast<int>(i);
    // The name is part of the key, so a misspelt parameter used every frame is logged once, while
    // another one still gets its own warning.
    Log::WarningOnce(std::string("animator-parameter-") + std::string(name), "[Anim] The animator has no parameter \"{}\"", name);
    return -1;
}

void Animator::SetFloat(std::string_view name, float value) {
    // An unknown name changes nothing beyond the warning.
    if (const int i = FindParameter(name); i >= 0) _values[static_cast<std::size_t>(i)] = value;
}
void Animator::SetInteger(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
void Animator::SetBool(std::string_view name, bool value) { SetFloat(name, value ? 1.0f : 0.0f); }
void Animator::SetTrigger(std::string_view name) { SetBool(name, true); }
void Animator::ResetTrigger(std::string_view name) { SetBool(name, false); }

float Animator::GetFloat(std::string_view name) const {
    const int i = FindParameter(name);
    return i >= 0 ? _values[static_cast<std::size_t>(i)] : 0.0f;
}
// Rounds to the nearest integer instead of truncating, so a float parameter of 2.6 reads as 3.
int Animator::GetInteger(std::string_view name) const { return static_cast<int>(std::lround(GetFloat(name))); }
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0; }

void Animator::Play(std::string_view state, float normalizedTime) {
    const int s = FindState(state);
    if (s < 0) {
        Log::WarningOnce(std::string("animator-state-") + std::string(state), "[Anim] The animator has no state \"{}\"", state);
        return;
    }
    _current = s;
    // A jump drops any running fade.
    _next = -1;
    const auto& clip = _controller->states[static_cast<std::size_t>(s)].clip;
    // Normalised time becomes seconds: 0.5 in a 2 s clip starts at 1 s. A state without a clip
    // starts at 0.
    _currentTime = normalizedTime * (clip ? clip->Length() : 0);
    // Posing here shows the new state at once; CrossFade leaves the bones alone until the next
    // update.
    Pose();
}

void Animator::CrossFade(std::string_view state, float seconds, float normalizedTime) {
    const int s = FindState(state);
    if (s < 0) {
        Log::WarningOnce(std::string("animator-state-") + std::string(state), "[Anim] The animator has no state \"{}\"", state);
        return;
    }
    StartTransition(s, seconds, normalizedTime);
}

void Animator::StartTransition(int to, float seconds, float normalizedTime) {
    const auto& clip = _controller->states[static_cast<std::size_t>(to)].clip;
    const float time = normalizedTime * (clip ? clip->Length() : 0);
    // With no duration, or nothing to fade from, the target becomes current directly and no fade
    // is left running.
    if (seconds <= 0 || _current < 0) {
        _current = to;
        _currentTime = time;
        _next = -1;
        return;
    }
    // A fade started during another replaces its target. The current state stays the source, so
    // the earlier target's share of the pose is dropped.
    _next = to;
    _nextTime = time;
    _fadeElapsed = 0;
    _fadeDuration = seconds;
}

float Animator::NormalizedTime(int state, float time) const {
    if (state < 0) return 0;
    const auto& clip = _controller->states[static_cast<std::size_t>(state)].clip;
    // Without a clip of some length, the plain seconds are returned, so exit times of a state that
    // only waits count in seconds.
    return clip && clip->Length() > 0 ? time / clip->Length() : time;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    if (!_controller || _current < 0) return {};
    const auto& s = _controller->states[static_cast<std::size_t>(_current)];
    return {s.name, NormalizedTime(_current, _currentTime), s.clip ? s.clip->Length() : 0};
}

AnimatorStateInfo Animator::GetNextStateInfo() const {
    if (!_controller || _next < 0) return {};
    const auto& s = _controller->states[static_cast<std::size_t>(_next)];
    return {s.name, NormalizedTime(_next, _nextTime), s.clip ? s.clip->Length() : 0};
}

float Animator::TransitionWeight() const {
    return _next >= 0 && _fadeDuration > 0 ? Math::Clamp01(_fadeElapsed / _fadeDuration) : 0.0f;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // Every condition must hold, and an empty list holds. Parameters are looked up here without
    // FindParameter, so a missing one makes the transition fail without a warning.
    for (const auto& c : t.conditions) {
        int index = -1;
        for (std::size_t i = 0; i < _controller->parameters.size(); ++i)
            if (_controller->parameters[i].name == c.parameter) index = static_cast<int>(i);
        if (index < 0) return false;
        const float v = _values[static_cast<std::size_t>(index)];
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If: ok = v != 0; break;
        case AnimatorConditionMode::IfNot: ok = v == 0; break;
        case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
        case AnimatorConditionMode::Less: ok = v < c.threshold; break;
        case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
        case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::TryTransitions() {
    // A trigger set during a fade is not consumed here; it stays set and can act once the fade is
    // over.
    if (_current < 0 || _next >= 0) return;  // one transition at a time
    const auto& current = _controller->states[static_cast<std::size_t>(_current)];
    const float normalized = NormalizedTime(_current, _currentTime);
    // Transitions from any state come first, as they usually mean "whatever it is doing".
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : _controller->transitions) {
            const bool anyState = t.from.empty();
            // The first pass takes only transitions from any state, the second only those naming a
            // source. Within a pass, the controller's list order decides.
            if ((pass == 0) != anyState) continue;
            if (!anyState && t.from != current.name) continue;
            const int to = FindState(t.to);
            if (to < 0 || (to == _current && !t.canTransitionToSelf)) continue;
            if (!t.hasExitTime && t.conditions.empty()) continue;  // would fire every frame
            if (t.hasExitTime) {
                const bool loops = current.clip && current.clip->IsLooping();
                // For a looping clip, an exit time below 1 is tested in each pass: at 3.2 with
                // exit time 0.9 the phase is 0.2, so it waits until 3.9. An exit time of 1 or more
                // counts from the start, so 2 means after two passes.
                const float phase = loops && t.exitTime < 1 ? normalized - std::floor(normalized) : normalized;
                if (phase < t.exitTime) continue;
            }
            // Checked last, and triggers are cleared only after it succeeds, so a transition still
            // waiting for its exit time does not use them up.
            if (!ConditionsHold(t)) continue;
            // The triggers a transition used are spent.
            for (const auto& c : t.conditions)
                for (std::size_t i = 0; i < _controller->parameters.size(); ++i)
                    if (_controller->parameters[i].name == c.parameter &&
                        _controller->parameters[i].type == AnimatorParameterType::Trigger)
                        _values[i] = 0;
            StartTransition(to, t.duration, 0);
            return;
        }
    }
}

void Animator::ManualUpdate(float dt) {
    if (!_controller || _current < 0) return;
    const auto stateSpeed = [&](int s) { return _controller->states[static_cast<std::size_t>(s)].speed * speed; };
    _currentTime += dt * stateSpeed(_current);
    if (_next >= 0) {
        _nextTime += dt * stateSpeed(_next);
        // The fade runs on plain dt, so neither the state's speed nor the animator's changes how
        // long it lasts.
        _fadeElapsed += dt;
        if (_fadeElapsed >= _fadeDuration) {
            // The target keeps the time it has already played, so its clip does not restart. This
            // comes before TryTransitions so that a follow-up transition can begin in the same
            // update.
            _current = _next;
            _currentTime = _nextTime;
            _next = -1;
        }
    }
    TryTransitions();
    Pose();
}

void Animator::Pose() {
    if (!_controller || _current < 0) return;
    GameObject& root = GetGameObject();
    const auto& current = _controller->states[static_cast<std::size_t>(_current)];
    // The current clip is written at full weight first, and the next is blended over that result.
    // At transition weight 0.25 a bone in both clips ends up a quarter of the way to the next
    // pose.
    if (current.clip) _currentBones.Apply(*current.clip, _currentTime, root, 1, !applyRootMotion);
    if (_next >= 0) {
        const auto& next = _controller->states[static_cast<std::size_t>(_next)];
        if (next.clip) _nextBones.Apply(*next.clip, _nextTime, root, TransitionWeight(), !applyRootMotion);
    }
}

void Animator::Update() { ManualUpdate(GetTime().DeltaTime()); }

} // namespace Engine
