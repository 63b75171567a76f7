#pragma once
// Put beside a looping ambient source in a level: hands the source to the culling system.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

namespace Engine {
class AudioSource;
}

namespace Frostmere::Runtime::Core::Audio {

class AudioCullingSystem;

class AudioCullingProvider final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "AudioCullingProvider"; }

    void Construct(AudioCullingSystem* cullingSystem) { _cullingSystem = cullingSystem; }
    void Inject(Engine::Container& container) override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Loop on, play-on-awake on and a clip: the sources worth culling.
    bool IsValid() const;

    Engine::AudioSource* _audioSource = nullptr;
    AudioCullingSystem* _cullingSystem = nullptr;
};

} // namespace Frostmere::Runtime::Core::Audio
