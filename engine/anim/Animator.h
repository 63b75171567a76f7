#pragma once
// Runs an AnimatorController on the bones under its object: parameters set by the game,
// transitions taken when their conditions hold (consuming the triggers they used), and
// cross-fades between the clips of two states.
#include "engine/anim/AnimatorController.h"
#include "engine/anim/BonePoses.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // 1 per pass through the clip
    float length = 0;          // seconds
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator final : public Component {
public:
    float speed = 1;
    // Off, the object's own position track is not applied (the game moves the object).
    bool applyRootMotion = false;

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }

    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const { return GetBool(name); }

    bool HasState(std::string_view name) const { return FindState(name) >= 0; }
    // Jumps to a state at once.
    void Play(std::string_view state, float normalizedTime = 0);
    // Fades to a state over seconds.
    void CrossFade(std::string_view state, float seconds, float normalizedTime = 0);

    AnimatorStateInfo GetCurrentStateInfo() const;
    AnimatorStateInfo GetNextStateInfo() const;  // empty name when not in a transition
    bool IsInTransition() const { return _next >= 0; }
    // Weight of the next state in the running transition, 0…1.
    float TransitionWeight() const;

    // Advances by dt seconds and poses the bones; Update calls it with the frame's time.
    void ManualUpdate(float dt);
    void Update() override;
    const char* TypeName() const override { return "Animator"; }

private:
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    float NormalizedTime(int state, float time) const;
    void TryTransitions();
    void StartTransition(int to, float seconds, float normalizedTime);
    void Pose();

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<float> _values;
    int _current = -1;
    float _currentTime = 0;
    int _next = -1;
    float _nextTime = 0;
    float _fadeElapsed = 0;
    float _fadeDuration = 0;
    ClipBinding _currentBones, _nextBones;
};

} // namespace Engine
