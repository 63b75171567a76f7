/*
 * Keeps a system pointer only while enabled. The system clears it too when it goes first, so the
 * destructor never calls into a destroyed system.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"

namespace Engine {

AudioListener::~AudioListener() {
    if (_system) _system->SetListener(*this, false);
}

void AudioListener::OnEnable() {
    _system = GetRuntime().GetSystem<AudioSystem>();
    if (_system) _system->SetListener(*this, true);
}

void AudioListener::OnDisable() {
    if (_system) _system->SetListener(*this, false);
    _system = nullptr;
}

} // namespace Engine
