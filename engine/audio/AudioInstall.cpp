/*
 * Connects the audio module to a runtime in three steps: component types, then the system, then
 * the built-in sounds. Scene reading only stores clip and output names on a source, and the source
 * looks them up in the system when it wakes.
 */
#include "engine/audio/AudioInstall.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthSounds.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Runtime.h"

namespace Engine {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource", [](AudioSource& s, const nlohmann::json& j, SceneReadContext&) {
        s.SetClipName(Fields::String(j, "clip"));
        s.SetOutputName(Fields::String(j, "output"));
        // Each current value is passed as the fallback, so the defaults live in AudioSource alone.
        // Going through the setters also applies their range limits to scene data.
        s.SetVolume(Fields::Float(j, "volume", s.Volume()));
        s.SetPitch(Fields::Float(j, "pitch", s.Pitch()));
        s.SetLoop(Fields::Bool(j, "loop", s.Loop()));
        s.SetPlayOnAwake(Fields::Bool(j, "playOnAwake", s.PlayOnAwake()));
        s.SetSpatialBlend(Fields::Float(j, "spatialBlend", s.SpatialBlend()));
        s.SetMinDistance(Fields::Float(j, "minDistance", s.MinDistance()));
        s.SetMaxDistance(Fields::Float(j, "maxDistance", s.MaxDistance()));
        s.SetDopplerLevel(Fields::Float(j, "dopplerLevel", s.DopplerLevel()));
        s.SetStereoPan(Fields::Float(j, "stereoPan", s.StereoPan()));
        s.SetPriority(Fields::Int(j, "priority", s.Priority()));
    });
    registry.Register<AudioListener>("AudioListener");
}

AudioSystem& InstallAudio(Runtime& runtime, AudioSettings settings) {
    RegisterAudioComponents(runtime.Components());
    auto& system = runtime.AddSystem<AudioSystem>(runtime, settings);
    // Needs the system to exist, since it owns the library being filled.
    SynthSounds::Register(system.Clips());
    return system;
}

} // namespace Engine
