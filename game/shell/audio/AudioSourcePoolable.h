#pragma once
// A pooled one-shot player: activated to play, it starts its source one frame later (so the
// caller can still adjust the source), and when the sound has ended it runs its completion,
// stops the source and deactivates itself.
#include "engine/core/Component.h"

#include <cstdint>
#include <functional>

namespace Engine {
class AudioSource;
}

namespace Frostmere {

class AudioSourcePoolable final : public Engine::Component {
public:
    void Init(Engine::AudioSource& source) { _source = &source; }
    Engine::AudioSource* AudioSource() const { return _source; }
    void SetAudioSource(Engine::AudioSource* source) { _source = source; }

    void Play(std::function<void()> onComplete = {});

    void OnEnable() override;
    void Update() override;

private:
    void Release();

    Engine::AudioSource* _source = nullptr;
    std::function<void()> _onComplete;
    std::int64_t _enabledFrame = -1;
    bool _started = false;
};

} // namespace Frostmere
