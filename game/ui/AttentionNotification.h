#pragma once
// A badge that pops in and then punches for attention, once or over and over.
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "game/shell/storage/CallbackList.h"

namespace Frostmere::UI {

class AttentionNotification final : public Engine::Component {
public:
    const char* TypeName() const override { return "AttentionNotification"; }
    bool _playOnEnable = false;
    bool doRepeat = false;
    CallbackList<bool> OnStateUpdated;

    void Play();
    void Stop();
    void OnEnable() override;
    void OnDisable() override;

private:
    void Reset();
    Engine::Sequence _sequence;
};

// An endless call to action on a button: a scale punch, a pause, a rotation punch, a pause.
class ButtonCTAAnimation final : public Engine::Component {
public:
    const char* TypeName() const override { return "ButtonCTAAnimation"; }
    Engine::GameObject* _target = nullptr;
    bool _playOnEnable = false;
    float _punchScaleStrength = 0.07f;
    float _punchScaleDuration = 0.6f;
    float _delayAfterScale = 0.3f;
    float _punchRotationStrength = 12;
    float _punchRotationDuration = 0.6f;
    float _delayAfterRotation = 2;

    Engine::GameObject& Target() { return _target ? *_target : GetGameObject(); }
    void Play();
    void Stop();
    bool IsPlaying() const { return _isPlaying; }
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResetTarget();
    Engine::Sequence _sequence;
    bool _isPlaying = false;
};

} // namespace Frostmere::UI
