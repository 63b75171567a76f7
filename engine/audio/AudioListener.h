#pragma once
// The ears of the scene, put on the camera's object: positional sounds are heard from its
// transform. The most recently enabled listener is the one in use.
#include "engine/core/Component.h"

namespace Engine {

class AudioSystem;

class AudioListener final : public Component {
public:
    ~AudioListener() override;
    const char* TypeName() const override { return "AudioListener"; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    AudioSystem* _system = nullptr;
};

} // namespace Engine
