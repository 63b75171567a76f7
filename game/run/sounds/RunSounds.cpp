/*
 * Builds the objects that carry a rider's ride sounds and crash haptic, and wires their clips and
 * settings. The two slide loops share one object with the SleddingSounds that controls them, while
 * the cheer and the haptic each get a child under the modules object. The returned component lets
 * the caller reach the slide sounds afterwards.
 */
#include "game/run/sounds/RunSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthSounds.h"
#include "engine/core/GameObject.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/run/sounds/RiderCheer.h"
#include "game/run/sounds/SleddingSounds.h"
#include "game/shell/audio/AudioManager.h"
#include "game/shell/audio/AudioManagerConfig.h"

namespace Frostmere {

namespace {

Engine::AudioSource& SlideLoop(Engine::GameObject& object, const char* clip) {
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.SetClip(Engine::SynthSounds::Make(clip));
    source.SetLoop(true);
    source.SetPlayOnAwake(true);
    // The loop begins silent, and SleddingSounds raises its volume once the sled is on the ground.
    source.SetVolume(0);
    source.SetSpatialBlend(0);
    source.SetClipName(clip);
    // The sound-effects switch silences the slide too.
    if (auto* config = AudioManager::Config()) source.SetOutputGroup(config->GetGroup("SFX"));
    return source;
}

} // namespace

SleddingSounds& AddRunSounds(Engine::GameObject& rider, Engine::GameObject& modules, GroundChecker& checker) {
    using Runtime::Features::Collectables::CollectableSounds;
    Engine::GameObject& object = rider.CreateChild("SleddingSounds");
    // Order matters: SleddingSounds takes the first source on the object as the surface loop and
    // the second as the ice loop.
    SlideLoop(object, "slide_snow");
    SlideLoop(object, "slide_ice");
    auto& sounds = object.AddComponent<SleddingSounds>();
    sounds._groundChecker = &checker;
    sounds._land = CollectableSounds::Get("land_thump");
    // Grass under the runners: the same loop, softer and a little lower.
    EnvironmentSlideSound grass;
    // No clip is set here, so the loops keep their authored ones and moving onto grass changes
    // levels without a swap fade.
    grass.type = EnvironmentType::Grass;
    grass.surfaceVolumeScale = 0.6f;
    grass.iceVolumeScale = 0.6f;
    grass.pitchScale = 0.85f;
    sounds._environments = {EnvironmentSlideSound{}, grass};

    auto& cheer = modules.CreateChild("AirSound").AddComponent<Player::Modules::PlayerAirSound>();
    cheer._airSounds = {CollectableSounds::Get("whoosh")};
    cheer._woohooSound = CollectableSounds::Get("cheer");
    // The same clip serves twice: by default a flight of seven seconds or more takes it directly,
    // while a shorter one draws between it and the whoosh.
    cheer._longSound = CollectableSounds::Get("cheer");
    modules.CreateChild("Haptic").AddComponent<Player::Modules::PlayerHapticModule>();
    return sounds;
}

} // namespace Frostmere
