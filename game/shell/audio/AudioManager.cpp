/*
 * Plays one-shot sounds through pooled players and passes volume fades to the configured mixers.
 * The state is a single static object: SetEnvironment fills in the runtime and loader, Initialize
 * builds the template, configuration and pool from them, and Shutdown clears it all. Play takes a
 * player from the pool, writes the asset's settings to its source and hands the player a callback
 * that returns it. Before Initialize and after Shutdown, Play returns null and the volume calls do
 * nothing.
 */
#include "game/shell/audio/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/shell/audio/AudioClipAsset.h"
#include "game/shell/audio/AudioManagerConfig.h"
#include "game/shell/audio/AudioSourcePoolable.h"
#include "engine/audio/ObjectPool.h"
#include "engine/core/Ref.h"

namespace Frostmere {
namespace {

constexpr std::size_t PoolCapacity = 10;
constexpr std::size_t PoolMaxSize = 10000;

AudioSourcePoolable& MakePlayer(Engine::GameObject& object) {
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.SetPlayOnAwake(false);
    source.SetLoop(false);
    auto& player = object.AddComponent<AudioSourcePoolable>();
    player.Init(source);
    return player;
}

} // namespace

// The scene owns the player and pool objects, so they are held as references that can be tested
// once the scene has destroyed them; the pool and configuration are owned here.
struct AudioManager::State {
    Environment environment;
    std::unique_ptr<Engine::ObjectPool<Engine::Ref<AudioSourcePoolable>>> pool;
    Engine::Ref<AudioSourcePoolable> prefab;
    Engine::Transform* poolTransform = nullptr;
    Engine::Ref<Engine::GameObject> poolObject;
    std::unique_ptr<Audio::AudioManagerConfig> config;
};

AudioManager::State& AudioManager::Get() {
    static State state;
    return state;
}

// The pool is made as the last step of Initialize, so its presence means that the earlier steps
// have finished.
bool AudioManager::IsInitialized() { return Get().pool != nullptr; }
Audio::AudioManagerConfig* AudioManager::Config() { return Get().config.get(); }

void AudioManager::SetEnvironment(Environment environment) { Get().environment = std::move(environment); }

void AudioManager::Initialize() {
    State& st = Get();
    Engine::Runtime* runtime = st.environment.runtime;
    // Thrown before anything is created, so a failed call leaves the manager uninitialised.
    if (!runtime) throw std::logic_error("AudioManager: set the environment (runtime) before Initialize");
    Engine::Scene& persistent = runtime->Scenes().PersistentScene();

    // The template stays hidden for the whole process; players are made like it.
    auto& prefabObject = persistent.CreateObject("audio_source_poolable");
    prefabObject.SetActive(false);
    st.prefab = &MakePlayer(prefabObject);

    if (st.environment.loadConfigs) {
        auto configs = st.environment.loadConfigs();
        // Only the first configuration is kept; the others are destroyed with the local list.
        if (!configs.empty()) st.config = std::move(configs.front());
    }
    // Start-up goes on without one: sounds still play, with no output group, and the volume calls
    // have no effect.
    if (!st.config) Engine::Log::ErrorOnce("audio-config-missing", "[AudioManager] No AudioManagerConfig was found");

    auto& poolObject = persistent.CreateObject("audio_source_pool");
    st.poolObject = &poolObject;
    st.poolTransform = &poolObject.GetTransform();

    st.pool = std::make_unique<Engine::ObjectPool<Engine::Ref<AudioSourcePoolable>>>(
        []() -> Engine::Ref<AudioSourcePoolable> {
            // Looked up at each creation instead of captured, so a destroyed pool object yields an
            // empty reference, which Play turns into null.
            Engine::GameObject* parent = Get().poolObject.Get();
            if (!parent) return {};
            auto& object = parent->CreateChild("audio_source_poolable");
            object.SetActive(false);
            return &MakePlayer(object);
        },
        nullptr, nullptr, nullptr, true, PoolCapacity, PoolMaxSize);
}

Engine::AudioSource* AudioManager::Play(AudioClipAsset* clip) {
    State& st = Get();
    if (!clip) {
        Engine::Log::Error("No clip to play.");
        return nullptr;
    }
    if (!st.pool) return nullptr;
    Engine::Ref<AudioSourcePoolable> handle = st.pool->Take();
    AudioSourcePoolable* player = handle.Get();
    if (!player || !player->AudioSource()) return nullptr; // the pool's object went with its scene
    Engine::AudioSource& source = *player->AudioSource();
    // An existing pool stands for a runtime here, since Initialize demands one first. While the
    // pool lives, the environment must not be replaced by one without a runtime.
    Engine::Runtime& runtime = *st.environment.runtime;
    source.SetOutputGroup(st.config ? st.config->GetGroup(clip->OutputGroup()) : nullptr);
    source.SetClip(clip->PickClip(runtime.GetRandom()));
    // The time scale is sampled once, at this call; nothing here adjusts the pitch if the scale
    // changes while the sound plays.
    source.SetPitch(clip->Pitch(runtime.GetRandom(), runtime.GetTime().TimeScale()));
    source.SetVolume(clip->Volume(runtime.GetRandom()));
    source.SetPlayOnAwake(false);
    source.SetLoop(false);
    // A reused player still carries what its last caller set, such as the full spatial blend of a
    // positional sound, so these values are written again for each play.
    source.SetSpatialBlend(clip->SpatialBlend());
    source.SetStereoPan(clip->StereoPan());
    source.SetMinDistance(clip->Distance().min);
    source.SetMaxDistance(clip->Distance().max);
    // The handle is captured by value and the pool is looked up again when the callback runs,
    // because Shutdown may have removed the pool in the meantime.
    player->Play([handle] {
        if (auto& pool = Get().pool) pool->Return(handle);
    });
    // The caller only borrows this source: once the callback has returned the player, a later Play
    // may hand the same source to another sound.
    return &source;
}

void AudioManager::SetMasterVolume(float volume, float duration, float delay) {
    if (auto* config = Config()) config->MasterMixer().SetVolume(volume, duration, delay);
}
void AudioManager::SetMusicVolume(float volume, float duration, float delay) {
    if (auto* config = Config()) config->MusicMixer().SetVolume(volume, duration, delay);
}
void AudioManager::SetSoundVolume(float volume, float duration, float delay) {
    if (auto* config = Config()) config->SFXMixer().SetVolume(volume, duration, delay);
}
void AudioManager::SetAmbientVolume(float volume, float duration, float delay) {
    if (auto* config = Config()) config->AmbientMixer().SetVolume(volume, duration, delay);
}

// Both counts read 0 while there is no pool, so they can be asked at any time.
std::size_t AudioManager::PoolCountAll() { return Get().pool ? Get().pool->CountAll() : 0; }
std::size_t AudioManager::PoolCountInactive() { return Get().pool ? Get().pool->CountInactive() : 0; }

void AudioManager::Shutdown() {
    State& st = Get();
    // Once the pool is gone, return callbacks that are still pending find null and do nothing.
    st.pool.reset();
    st.config.reset();
    st.prefab.Reset();
    st.poolObject.Reset();
    st.poolTransform = nullptr;
    // The runtime and loader are dropped too, so SetEnvironment must be called again before
    // another Initialize, which would otherwise throw.
    st.environment = {};
}

} // namespace Frostmere
