#pragma once
// Wiring of the audio module into a runtime.
#include "engine/audio/AudioSystem.h"

namespace Engine {

class ComponentRegistry;
class Runtime;

// "AudioSource" (clip, volume, pitch, loop, playOnAwake, spatialBlend, minDistance, maxDistance,
// dopplerLevel, stereoPan, priority, output) and "AudioListener".
void RegisterAudioComponents(ComponentRegistry& registry);

// Adds the audio system with the synthesised sounds in its library and registers the components.
// Headless runs pass AudioOutput::Null.
AudioSystem& InstallAudio(Runtime& runtime, AudioSettings settings = {});

} // namespace Engine
